/*
 * Covers entry, proposals, live arithmetic and import for refuel documents stored in UJY.
 * checkRefuel validates the form, and saveRefuel then, in one transaction, locks the card, checks
 * its balance and lowers the card's and the car's balances before insertRefuel stores the numbered
 * document. proposeForRefuelCar fills the form from the car's bound card and its latest live
 * refuel. refuelAmount and refuelQuantity parse the typed amounts and divide in 128-bit arithmetic
 * through cents. importRefuelRow runs inside the caller's transaction and lowers card balances
 * without checking them.
 */
#include "core/costs/refuels.h"

#include "core/costs/cardbalance.h"
#include "core/data/services.h"
#include "core/text/textchecks.h"

namespace korvane {

namespace {

// Products of two amounts in ten-thousandths need more than 64 bits.
__extension__ typedef __int128 Wide;

// The parsed reading, unit price, quantity and amount of one refuel.
struct Numbers {
    long long reading = 0;
    Money price, quantity, amount;
};

Saved<Numbers> readNumbers(const std::string& reading, const std::string& price, const std::string& quantity,
                           const std::string& amount) {
    Saved<Numbers> out;
    // The reading is parsed first, then price, quantity and amount in that order; the first
    // failure is returned. This order differs from checkRefuel's emptiness order, which tests
    // quantity before price.
    auto r = costReading(reading);
    if (!r) {
        static_cast<Refusal&>(out) = {"里程表数 不是有效的整数：" + reading, "CarLC"};
        return out;
    }
    out.row.reading = *r;
    const struct {
        const std::string& text;
        const char* caption;
        const char* column;
        Money Numbers::*member;
    } amounts[] = {
        {price, "单价", "M_Price", &Numbers::price},
        {quantity, "数量", "M_Count", &Numbers::quantity},
        {amount, "金额", "M_JY", &Numbers::amount},
    };
    for (const auto& a : amounts) {
        ReadAmount read = readAmount(a.text, a.caption, a.column);
        if (read.refusal.refused()) {
            static_cast<Refusal&>(out) = read.refusal;
            return out;
        }
        // Writes the value through the member pointer into the matching Numbers field.
        out.row.*a.member = read.value;
    }
    return out;
}

CostRow insertRefuel(Database& db, const Session& session, const std::string& date, const RefuelForm& f,
                     const Numbers& n, NewNumSeries* numbers = nullptr) {
    CostRow row;
    // Same numbering rule as for expenses: the sheet's series when given, else NewNum for the
    // login date.
    row.number = numbers ? numbers->next() : NewNum(db, "UJY", session.loginDate);
    // kind and card are stored exactly as given, so a cash refuel stores whatever card text the
    // form holds.
    row.id = db.insert("INSERT INTO UJY (theDate, theNum, JYDate, CarNum, DName, JYType, CarLC, M_JY, MType, Remark, "
               "theDel, UName, M_Count, M_Price, theJYZ, theType, YNum, FName) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '否', ?, ?, ?, ?, ?, ?, ?)",
               {session.loginDateText(), row.number, date, f.car, f.driver, f.grade, n.reading, n.amount, f.payMethod,
                f.remark, session.currentUser, n.quantity, n.price, f.station, f.kind, f.card, f.fleet});
    return row;
}

// numerator ÷ denominator, a count of cents, rounded half away from zero,
// as text with two decimals; empty beyond the range of Money.
std::string cents(Wide numerator, Wide denominator) {
    // Works on magnitudes and reapplies the sign at the end, so negative values round away from
    // zero just as positive ones do.
    const bool negative = (numerator < 0) != (denominator < 0);
    if (numerator < 0)
        numerator = -numerator;
    if (denominator < 0)
        denominator = -denominator;
    // This is floor(n/d + 1/2) on magnitudes. For example, 1,099,500,000 ÷ 1,000,000 gives
    // (2,199,000,000 + 1,000,000) ÷ 2,000,000 = 1100 cents, so 1099.5 cents rounds up to 11.00.
    Wide c = (2 * numerator + denominator) / (2 * denominator);
    // c cents become c × kScale/100 raw units; keeping c at or below INT64_MAX/kScale makes that
    // product fit in 64 bits.
    if (c > static_cast<Wide>(INT64_MAX / Money::kScale))
        return {};
    Money m = Money::fromRaw(static_cast<std::int64_t>(c) * (Money::kScale / 100));
    return (negative ? -m : m).format();
}

std::optional<Money> typed(std::string_view text) {
    try {
        // Empty text counts as zero; text that is not a number becomes nothing rather than an
        // exception.
        return Money::parseOrZero(text);
    } catch (const MoneyParseError&) {
        return std::nullopt;
    }
}

} // namespace

// Maps each refuel sheet heading to the RefuelImportRow member its cell fills.
const std::array<RefuelHeading, 14> kRefuelHeadings{{
    {"加油日期", &RefuelImportRow::date},
    {"车队名称", &RefuelImportRow::fleet},
    {"车牌号", &RefuelImportRow::car},
    {"驾驶员", &RefuelImportRow::driver},
    {"里程表数", &RefuelImportRow::reading},
    {"油品", &RefuelImportRow::grade},
    {"单价", &RefuelImportRow::price},
    {"数量", &RefuelImportRow::quantity},
    {"金额", &RefuelImportRow::amount},
    {"类型", &RefuelImportRow::kind},
    {"加油卡号", &RefuelImportRow::card},
    {"付费方式", &RefuelImportRow::payMethod},
    {"加油站", &RefuelImportRow::station},
    {"备注", &RefuelImportRow::remark},
}};

Refusal checkRefuel(const RefuelForm& f) {
    const struct {
        const std::string& value;
        const char* name;
        bool typed;
        const char* column;
    } required[] = {
        {f.fleet, "车队名称", false, "FName"}, {f.car, "车牌号", false, "CarNum"},
        {f.driver, "驾驶员", false, "DName"},  {f.reading, "里程表数", true, "CarLC"},
        {f.grade, "油品", false, "JYType"},    {f.quantity, "数量", true, "M_Count"},
        {f.price, "单价", true, "M_Price"},    {f.amount, "金额", true, "M_JY"},
    };
    for (const auto& r : required)
        if (r.value.empty())
            return {r.typed ? emptyTyped(r.name) : emptyChoice(r.name), r.column};
    // An empty kind matches neither constant, so such a form needs neither a card nor a payment
    // method.
    if (f.kind == kCardPayment && f.card.empty())
        return {emptyChoice("加油卡号"), "YNum"};
    if (f.kind == kCashPayment && f.payMethod.empty())
        return {emptyChoice("付费方式"), "MType"};
    return readNumbers(f.reading, f.price, f.quantity, f.amount);
}

Saved<CostRow> saveRefuel(Database& db, const Session& session, const RefuelForm& f) {
    Saved<CostRow> saved;
    if (Refusal r = checkRefuel(f); r.refused()) {
        static_cast<Refusal&>(saved) = r;
        return saved;
    }
    // Parsed again for the values, which checkRefuel has already shown to be valid.
    const Numbers n = readNumbers(f.reading, f.price, f.quantity, f.amount).row;
    const std::string date = formatDate(f.date);
    const bool card = f.kind == kCardPayment;
    return runTransaction(db, [&] {
        Saved<CostRow> out;
        if (card) {
            // Read under the card's lock: a clerk refuelling from the same
            // card waits, then sees this balance lowered.
            lockCard(db, f.card);
            // A card with no readable balance is refused like a short one. An equal balance
            // passes: 300.00 against a 300.00 refuel leaves 0.00.
            auto balance = cardBalance(db, f.card);
            if (!balance || *balance < n.amount) {
                // Refused before anything has been written for this document.
                static_cast<Refusal&>(out) = {kCardBalanceShort, "YNum"};
                return out;
            }
            // Lowers the card and the car by the same amount before the document is stored, both
            // within this transaction.
            changeRefuelBalances(db, f.card, f.car, -n.amount);
        }
        out.row = insertRefuel(db, session, date, f, n);
        return out;
    });
}

RefuelProposal proposeForRefuelCar(Database& db, const std::string& car) {
    RefuelProposal p;
    // The car's card is taken from its SCar row with the lowest ID; a NULL leaves the card empty,
    // which means cash.
    if (auto v = db.scalar("SELECT YNum FROM SCar WHERE theNum = ? ORDER BY ID LIMIT 1", {car}); v && !v->isNull())
        p.card = v->toText();
    // The balance is read only when the car has a card.
    if (!p.card.empty())
        p.balance = cardBalance(db, p.card);
    // The live refuel with the highest ID fills the proposal; when there is none, fromLatest stays
    // false.
    Query q = db.query("SELECT DName, M_Price, CarLC, theJYZ, JYType FROM UJY WHERE theDel = '否' AND CarNum = ? "
                       "ORDER BY ID DESC LIMIT 1",
                       {car});
    if (q.next()) {
        p.fromLatest = true;
        p.driver = q.getText(0);
        p.price = amountText(q.getMoney(1));
        p.reading = q.getText(2);
        p.station = q.getText(3);
        p.grade = q.getText(4);
    }
    return p;
}

std::optional<std::string> refuelAmount(std::string_view price, std::string_view quantity) {
    auto p = typed(price), q = typed(quantity);
    if (!p || !q)
        return std::nullopt;
    // ten-thousandths × ten-thousandths: cents are the product ÷ 10^6.
    std::string text = cents(static_cast<Wide>(p->raw()) * q->raw(), 1000000);
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> refuelQuantity(std::string_view amount, std::string_view price) {
    auto a = typed(amount), p = typed(price);
    if (!a || !p)
        return std::nullopt;
    // A zero or empty price gives 0.00 instead of dividing by zero.
    if (p->isZero())
        return std::string("0.00");
    // amount.raw × 100 ÷ price.raw gives cents. For example, 300.00 ÷ 7.50 is 300,000,000 ÷ 75,000
    // = 4,000 cents, shown as 40.00.
    std::string text = cents(static_cast<Wide>(a->raw()) * 100, p->raw());
    if (text.empty())
        return std::nullopt;
    return text;
}

Saved<ImportedRow> importRefuelRow(Database& db, const Session& session, const RefuelImportRow& row,
                                   NewNumSeries* numbers) {
    Saved<ImportedRow> out;
    auto date = sheetDate(row.date);
    if (!date) {
        static_cast<Refusal&>(out) = {"加油日期 不是有效的日期：" + row.date, "JYDate"};
        return out;
    }
    Saved<Numbers> n = readNumbers(row.reading, row.price, row.quantity, row.amount);
    if (n.refused()) {
        static_cast<Refusal&>(out) = n;
        return out;
    }
    // A car that does not match exactly one SCar row skips the row without a refusal, and no
    // balance is touched.
    if (myRetCount(db, "SELECT theNum FROM SCar WHERE theNum = ?", {row.car}) != 1)
        return out;
    // Unlike saveRefuel, this neither locks nor checks the balance, so it can go negative. The
    // decrease uses the row's card and car as written.
    if (row.kind == kCardPayment)
        changeRefuelBalances(db, row.card, row.car, -n.row.amount);
    RefuelForm f{*date,     row.fleet, row.car,  row.driver, row.reading,   row.grade,   row.price,
                 row.quantity, row.amount, row.kind, row.card, row.payMethod, row.station, row.remark};
    out.row.imported = true;
    out.row.number = insertRefuel(db, session, formatDate(*date), f, n.row, numbers).number;
    return out;
}

} // namespace korvane
