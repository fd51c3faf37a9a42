// Expense documents (费用单): one payment a car caused. The entry form's
// checks, save and proposals, and the rules of one imported sheet row.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/access/session.h"
#include "core/costs/costfields.h"
#include "core/data/services.h"
#include "core/db/database.h"
#include "core/text/dates.h"

namespace korvane {

struct ExpenseForm {
    Date date{};           // FYDate
    std::string fleet;     // FName
    std::string car;       // CarNum
    std::string driver;    // DName
    std::string reading;   // CarLC
    std::string expense;   // FYName
    std::string amount;    // M_FY
    std::string payMethod; // MType
    std::string remark;
};

// The seven emptiness checks in their order, then the reading and the
// amount as numbers: the first refusal, its field named by column.
Refusal checkExpense(const ExpenseForm& form);

// Saves the form: a new document (numbered with NewNum) when id is 0, else
// the document with that ID, whose number, entry date and user stay.
Saved<CostRow> saveExpense(Database& db, const Session& session, const ExpenseForm& form, std::int64_t id);

// The stored document, or nothing when no row has the ID.
std::optional<ExpenseForm> loadExpense(Database& db, std::int64_t id);

// The reading of the car's latest live expense document, else "0".
std::string myRetLC(Database& db, std::string_view car);

struct ExpenseProposal {
    std::string reading; // myRetLC
    std::string driver;  // myRetCarD("UFY", car)
};
ExpenseProposal proposeForExpenseCar(Database& db, const std::string& car);

// One row of an expense sheet, its cells as read.
struct ExpenseImportRow {
    std::string date, fleet, car, driver, reading, expense, amount, payMethod, remark;
};

// The headings an expense sheet is read by, each with its member.
struct ExpenseHeading {
    std::string_view heading;
    std::string ExpenseImportRow::*member;
};
extern const std::array<ExpenseHeading, 9> kExpenseHeadings;

// What importing one row did.
struct ImportedRow {
    bool imported = false; // false: the car is not in the register, the row was skipped
    std::string number;
    std::vector<std::string_view> addedTo; // the look-up tables a new name went into
};

// Imports one sheet row inside the caller's transaction (the whole sheet is
// one): a row whose car is not in the register is skipped; a new expense
// name or payment method is added with its initials; the document is
// numbered after the login date's documents. A date that does not convert,
// a reading or amount that is no number, is refused naming the column; the
// caller then rolls the sheet back.
// numbers, when given, numbers the documents of the whole sheet.
Saved<ImportedRow> importExpenseRow(Database& db, const Session& session, const ExpenseImportRow& row,
                                   NewNumSeries* numbers = nullptr);

} // namespace korvane
