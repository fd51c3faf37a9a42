// What the cost documents' forms and imports share: typed numbers read
// exactly or refused naming their field, the dates of a sheet row, and the
// names an import adds to a look-up table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/database.h"
#include "core/text/dates.h"
#include "core/text/money.h"
#include "core/text/refusal.h"

namespace korvane {

// The id and number of a saved cost document (the number empty for a
// modification).
struct CostRow {
    std::int64_t id = 0;
    std::string number;
};

// An odometer reading: digits only, within 32 bits; empty is 0.
std::optional<long long> costReading(std::string_view text);

// A typed amount read exactly, empty as 0; a text that is no amount
// ("1.2.3", ".") is refused naming the field's caption and column.
struct ReadAmount {
    Money value;
    Refusal refusal;
};
ReadAmount readAmount(std::string_view text, std::string_view caption, std::string_view column);

// A sheet's date: "yyyy-MM-dd", "yyyyMMdd" or "yyyy/M/d" (how spreadsheet
// programs write dates as text), else nothing.
std::optional<Date> sheetDate(std::string_view text);

// Adds the name to a look-up table named by DName (SFY, SType) with its
// pinyin initials, unless a row of that name is there already. Inside the
// caller's transaction. True when it was added.
bool addLookupNameIfNew(Database& db, std::string_view table, const std::string& name);

// Shows a stored amount in an entry field: two decimals, more only when the
// amount has them.
std::string amountText(Money m);

} // namespace korvane
