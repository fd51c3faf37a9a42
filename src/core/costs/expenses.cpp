/*
 * Covers entry and import of expense documents stored in UFY. checkExpense refuses the first empty
 * required field, then checks that the reading and the amount parse. saveExpense repeats that
 * check, parses the numbers again for their values, and then updates the row with the given ID or
 * inserts a new one inside a transaction. insertExpense is shared with the sheet import, which
 * numbers either through NewNum or through a series the caller keeps for the whole sheet. The
 * import converts the date and the numbers, skips rows whose car is not registered, and adds new
 * expense names and payment methods to their look-up tables before inserting.
 */
#include "core/costs/expenses.h"

#include "core/data/services.h"
#include "core/text/textchecks.h"

namespace korvane {

namespace {

long long asParam(std::int64_t v) { return static_cast<long long>(v); }

// The parsed reading and amount; the form keeps them as text.
struct Numbers {
    long long reading = 0;
    Money amount;
};

// The reading and amount of a form whose fields are filled.
Saved<Numbers> readNumbers(const std::string& reading, const std::string& amount) {
    Saved<Numbers> out;
    // The reading is parsed first, so a form where both values are bad is refused for the reading.
    auto r = costReading(reading);
    if (!r) {
        // Saved carries its refusal as its Refusal base. Assigning through the cast sets the
        // refusal and leaves row default.
        static_cast<Refusal&>(out) = {"里程表数 不是有效的整数：" + reading, "CarLC"};
        return out;
    }
    ReadAmount a = readAmount(amount, "费用金额", "M_FY");
    if (a.refusal.refused()) {
        static_cast<Refusal&>(out) = a.refusal;
        return out;
    }
    out.row = {*r, a.value};
    return out;
}

// Inserts a new expense document with the next number of the login date.
CostRow insertExpense(Database& db, const Session& session, const std::string& date, const ExpenseForm& f,
                      const Numbers& n, NewNumSeries* numbers = nullptr) {
    CostRow row;
    // A sheet import passes its own series so that consecutive rows get consecutive numbers.
    // Otherwise NewNum gives the next number for the login date.
    row.number = numbers ? numbers->next() : NewNum(db, "UFY", session.loginDate);
    // theDate holds the login date, not the expense date, and UName holds the current user. theDel
    // gets the live value that the delete guard and the proposals look for.
    row.id = db.insert("INSERT INTO UFY (theDate, theNum, FYDate, CarNum, DName, FYName, M_FY, MType, Remark, "
                       "theDel, UName, CarLC, FName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '否', ?, ?, ?)",
                       {session.loginDateText(), row.number, date, f.car, f.driver, f.expense, n.amount,
                        f.payMethod, f.remark, session.currentUser, n.reading, f.fleet});
    return row;
}

} // namespace

// Maps each sheet heading to the ExpenseImportRow member its cell is read into.
const std::array<ExpenseHeading, 9> kExpenseHeadings{{
    {"费用日期", &ExpenseImportRow::date},
    {"车队名称", &ExpenseImportRow::fleet},
    {"车牌号", &ExpenseImportRow::car},
    {"驾驶员", &ExpenseImportRow::driver},
    {"里程表数", &ExpenseImportRow::reading},
    {"费用名称", &ExpenseImportRow::expense},
    {"付费金额", &ExpenseImportRow::amount},
    {"付费方式", &ExpenseImportRow::payMethod},
    {"备注", &ExpenseImportRow::remark},
}};

Refusal checkExpense(const ExpenseForm& f) {
    const struct {
        const std::string& value;
        const char* name;
        bool typed;
        const char* column;
    } required[] = {
        {f.fleet, "车队名称", false, "FName"},  {f.car, "车牌号", false, "CarNum"},
        {f.driver, "驾驶员", false, "DName"},   {f.reading, "里程表数", true, "CarLC"},
        {f.expense, "费用名称", false, "FYName"}, {f.amount, "费用金额", true, "M_FY"},
        {f.payMethod, "付费方式", false, "MType"},
    };
    // Fields are tested in the listed order and the first empty one wins. Typed fields get the
    // emptyTyped wording, chosen fields the emptyChoice wording; the remark is never required.
    for (const auto& r : required)
        if (r.value.empty())
            return {r.typed ? emptyTyped(r.name) : emptyChoice(r.name), r.column};
    // Only the Refusal part of the Saved<Numbers> is returned; the parsed values are dropped.
    return readNumbers(f.reading, f.amount);
}

Saved<CostRow> saveExpense(Database& db, const Session& session, const ExpenseForm& f, std::int64_t id) {
    Saved<CostRow> saved;
    if (Refusal r = checkExpense(f); r.refused()) {
        static_cast<Refusal&>(saved) = r;
        return saved;
    }
    // checkExpense has already shown that both texts parse, so this second read cannot refuse and
    // its row is used directly.
    const Numbers n = readNumbers(f.reading, f.amount).row;
    const std::string date = formatDate(f.date);
    return runTransaction(db, [&] {
        Saved<CostRow> out;
        // An update rewrites only the form's fields; theNum, theDate, UName and theDel stay as
        // stored. The returned row carries the ID and an empty number.
        if (id != 0) {
            db.execute("UPDATE UFY SET FYDate = ?, CarNum = ?, DName = ?, FYName = ?, M_FY = ?, MType = ?, "
                       "Remark = ?, CarLC = ?, FName = ? WHERE ID = ?",
                       {date, f.car, f.driver, f.expense, n.amount, f.payMethod, f.remark, n.reading, f.fleet,
                        asParam(id)});
            out.row.id = id;
            return out;
        }
        out.row = insertExpense(db, session, date, f, n);
        return out;
    });
}

std::optional<ExpenseForm> loadExpense(Database& db, std::int64_t id) {
    Query q = db.query("SELECT FYDate, FName, CarNum, DName, CarLC, FYName, M_FY, MType, Remark FROM UFY "
                       "WHERE ID = ?",
                       {asParam(id)});
    if (!q.next())
        return std::nullopt;
    ExpenseForm f;
    // A stored date that does not parse loads as a default Date instead of failing the load.
    f.date = parseDate(q.getText(0)).value_or(Date{});
    f.fleet = q.getText(1);
    f.car = q.getText(2);
    f.driver = q.getText(3);
    f.reading = q.getText(4);
    f.expense = q.getText(5);
    f.amount = amountText(q.getMoney(6));
    f.payMethod = q.getText(7);
    f.remark = q.getText(8);
    return f;
}

std::string myRetLC(Database& db, std::string_view car) {
    // The live document with the highest ID counts as the latest. No such document, or a NULL
    // reading, gives "0".
    auto v = db.scalar("SELECT CarLC FROM UFY WHERE theDel = '否' AND CarNum = ? ORDER BY ID DESC LIMIT 1",
                       {std::string(car)});
    return v && !v->isNull() ? v->toText() : "0";
}

ExpenseProposal proposeForExpenseCar(Database& db, const std::string& car) {
    return {myRetLC(db, car), myRetCarD(db, "UFY", car)};
}

Saved<ImportedRow> importExpenseRow(Database& db, const Session& session, const ExpenseImportRow& row,
                                   NewNumSeries* numbers) {
    Saved<ImportedRow> out;
    auto date = sheetDate(row.date);
    if (!date) {
        static_cast<Refusal&>(out) = {"费用日期 不是有效的日期：" + row.date, "FYDate"};
        return out;
    }
    Saved<Numbers> n = readNumbers(row.reading, row.amount);
    if (n.refused()) {
        static_cast<Refusal&>(out) = n;
        return out;
    }
    // A car that does not match exactly one SCar row skips the row. out carries no refusal and
    // imported stays false, so the sheet goes on.
    if (myRetCount(db, "SELECT theNum FROM SCar WHERE theNum = ?", {row.car}) != 1)
        return out;
    // The names of the tables that actually received a new name are recorded, so the caller can
    // report them.
    if (addLookupNameIfNew(db, "SFY", row.expense))
        out.row.addedTo.push_back("SFY");
    if (addLookupNameIfNew(db, "SType", row.payMethod))
        out.row.addedTo.push_back("SType");
    // The texts go into the form for its fields, but the stored numbers come from n.row, which was
    // already parsed.
    ExpenseForm f{*date, row.fleet, row.car, row.driver, row.reading, row.expense, row.amount, row.payMethod,
                  row.remark};
    out.row.imported = true;
    out.row.number = insertExpense(db, session, formatDate(*date), f, n.row, numbers).number;
    return out;
}

} // namespace korvane
