// Refuel documents (加油单): one filling of a car, paid by fuel card or in
// cash. A card payment spends the card's balance and the car's; the entry
// form's checks, the balance check and both decreases stand in one
// transaction with the document. Refuels are never modified: a wrong one is
// deleted (which gives the amount back) and entered again.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/access/session.h"
#include "core/costs/costfields.h"
#include "core/costs/expenses.h"
#include "core/data/services.h"
#include "core/db/database.h"
#include "core/text/dates.h"

namespace korvane {

inline constexpr std::string_view kCardPayment = "加油卡";
inline constexpr std::string_view kCashPayment = "现金";

struct RefuelForm {
    Date date{};           // JYDate
    std::string fleet;     // FName
    std::string car;       // CarNum
    std::string driver;    // DName
    std::string reading;   // CarLC
    std::string grade;     // JYType
    std::string price;     // M_Price
    std::string quantity;  // M_Count
    std::string amount;    // M_JY
    std::string kind;      // theType: kCardPayment, kCashPayment or empty (neither chosen)
    std::string card;      // YNum
    std::string payMethod; // MType
    std::string station;   // theJYZ
    std::string remark;
};

inline constexpr const char* kCardBalanceShort = "油卡余额 不足！请先充值或选择现金！";

// The checks a form passes before the balance is read, in their order:
// the emptiness checks, a card payment without a card, a cash payment
// without a method, then the numbers. The balance check comes at the save.
Refusal checkRefuel(const RefuelForm& form);

// Saves a new document. A card payment reads the card's balance under the
// card's lock and is refused when it is below the amount (equal is enough);
// otherwise the card and the car lose the amount, the document is numbered
// and stored, all in one transaction.
Saved<CostRow> saveRefuel(Database& db, const Session& session, const RefuelForm& form);

// What choosing a car proposes: its bound card (then a card payment and the
// card's balance, else cash), and from its latest live refuel the reading,
// unit price, driver, fuel grade and station.
struct RefuelProposal {
    std::string card;             // empty: the car has no card, cash is proposed
    std::optional<Money> balance; // the card's
    bool fromLatest = false;      // false: the fields below are cleared
    std::string reading, price, driver, grade, station;
};
RefuelProposal proposeForRefuelCar(Database& db, const std::string& car);

// The amount arithmetic while a clerk types: unit price × quantity, and
// amount ÷ unit price (0.00 when the price is 0 or empty), exactly and
// rounded half away from zero to two decimals. Empty counts as 0; nothing
// when a text is no number.
std::optional<std::string> refuelAmount(std::string_view price, std::string_view quantity);
std::optional<std::string> refuelQuantity(std::string_view amount, std::string_view price);

// One row of a refuel sheet, its cells as read.
struct RefuelImportRow {
    std::string date, fleet, car, driver, reading, grade, price, quantity, amount, kind, card, payMethod, station,
        remark;
};
struct RefuelHeading {
    std::string_view heading;
    std::string RefuelImportRow::*member;
};
extern const std::array<RefuelHeading, 14> kRefuelHeadings;

// Imports one sheet row inside the caller's transaction: a row whose car is
// not in the register is skipped; a card row (类型 加油卡) lowers the row's
// card and the row's car by its amount, unchecked (the balance may go
// negative); kind and card are stored as they stand; no look-up table is
// extended. A date, reading or number that does not convert is refused
// naming the column.
// numbers, when given, numbers the documents of the whole sheet.
Saved<ImportedRow> importRefuelRow(Database& db, const Session& session, const RefuelImportRow& row,
                                   NewNumSeries* numbers = nullptr);

} // namespace korvane
