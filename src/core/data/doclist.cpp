/*
 * Builds and runs the SQL behind a DocKind description. openingFilterValues gives a window's
 * starting filter values. buildFilter turns the ticked ones into a Filter. The list, grouped,
 * totals, count and detail statements are then built on that Filter, and their parameters are
 * bound when they run. ListCursor reads result rows in batches under the description's captions,
 * and softDelete flags a document in a transaction after its guard. Parts of a description refer
 * to one another by expression, so the position orders produced by resultColumns and groupedSql
 * must agree.
 */
#include "core/data/doclist.h"

#include <algorithm>
#include <stdexcept>

#include "core/schema/schema.h"
#include "core/text/money.h"

namespace korvane {

namespace {

// Only a document of a document table is flagged as deleted; the table
// name never comes from outside.
std::string checkedTable(const DocKind& kind) {
    // The table name is concatenated into the UPDATE, so only a document table whose id column is
    // ID gets through; anything else throws before any SQL runs.
    if (!isDocumentTable(kind.source.from) || kind.source.idColumn != "ID")
        throw std::invalid_argument("不是单据表：" + std::string(kind.source.from));
    return std::string(kind.source.from);
}

// " FROM <from> WHERE (<live>) AND (...)": the live rule first, then the
// filter's pieces; without either there is no WHERE.
std::string fromWhere(const DocKind& kind, const Filter& filter) {
    std::string sql = " FROM " + std::string(kind.source.from);
    if (!kind.source.liveCondition.empty())
        return sql + " WHERE (" + std::string(kind.source.liveCondition) + ")" + filter.sql();
    if (filter.empty())
        return sql;
    constexpr std::string_view kAnd = " AND ";
    return sql + " WHERE " + filter.sql().substr(kAnd.size());
}

} // namespace

std::vector<std::string> descriptionFaults(const DocKind& kind) {
    // Every broken reference is collected rather than stopping at the first, and each is checked
    // by expression, never by caption.
    std::vector<std::string> faults;
    auto isColumn = [&](std::string_view expr) {
        return std::any_of(kind.columns.begin(), kind.columns.end(),
                           [&](const ListColumn& c) { return c.expr == expr; });
    };
    auto isTotal = [&](std::string_view expr) {
        return std::any_of(kind.totals.begin(), kind.totals.end(),
                           [&](const TotalColumn& t) { return t.expr == expr; });
    };
    for (const TotalColumn& t : kind.totals)
        if (!isColumn(t.expr))
            faults.push_back("total of no list column: " + std::string(t.expr));
    for (const ExportColumn& c : kind.exportColumns) {
        // A grouped kind's export columns are checked against the grouped result columns further
        // down instead.
        if (!kind.grouping && !isColumn(c.column))
            faults.push_back("export of no list column: " + std::string(c.column));
        // The document count of a grouping that counts documents may be marked as a total even
        // though no TotalColumn names it.
        const bool countTotal = c.column == kGroupCount && kind.grouping && kind.grouping->countsDocuments;
        if (c.total && !isTotal(c.column) && !countTotal)
            faults.push_back("export total without a total: " + std::string(c.column));
    }
    if (kind.source.from.empty())
        faults.push_back("list without a source");
    if (kind.grouping) {
        const Grouping& g = *kind.grouping;
        if (g.keys.empty())
            faults.push_back("grouping without a key");
        for (std::string_view key : g.keys)
            if (!isColumn(key))
                faults.push_back("grouping by no list column: " + std::string(key));
        // Unless the rows are ordered by the keys, orderByTotal must name one of the totals,
        // because groupedSql sorts on its Sum.
        if (!g.orderByKeys && !isTotal(g.orderByTotal))
            faults.push_back("grouping ordered by no total: " + std::string(g.orderByTotal));
        // The grouped rows carry the keys, the count and the totals only.
        for (const ExportColumn& c : kind.exportColumns)
            if (resultColumnOf(kind, c.column) < 0)
                faults.push_back("export of no grouped column: " + std::string(c.column));
        // A grouped row is no document: nothing acts on it.
        if (kind.detail)
            faults.push_back("detail pane on grouped rows");
        // Every action on a grouped kind is a fault, whether or not the source has a row id.
        for (const ListAction& a : kind.actions)
            faults.push_back("action on grouped rows: " + std::string(a.id));
    }
    // This block is skipped for grouped kinds because their detail pane and actions were already
    // reported above.
    if (!kind.hasRowId() && !kind.grouping) {
        // What acts on the current row needs its id.
        if (kind.detail)
            faults.push_back("detail pane without a row id");
        for (const ListAction& a : kind.actions)
            faults.push_back("action without a row id: " + std::string(a.id));
    }
    return faults;
}

// The kind is taken by value, so one shared description yields a separate copy for each window
// that offers different things.
DocKind offering(DocKind kind, ListOffers offers) {
    kind.offers = offers;
    return kind;
}

// The first filter row on the column wins.
int filterRowOf(const DocKind& kind, std::string_view column) {
    for (std::size_t i = 0; i < kind.filters.size(); ++i)
        if (kind.filters[i].column == column)
            return static_cast<int>(i);
    return -1;
}

// Values pair with filter rows by position: extra values are ignored, and rows without a value
// stay unticked. Fixed conditions always come first.
Filter buildFilter(const DocKind& kind, const std::vector<FilterValue>& values) {
    Filter f;
    for (std::string_view condition : kind.conditions)
        f.add(condition);
    for (std::size_t i = 0; i < kind.filters.size() && i < values.size(); ++i) {
        const FilterRow& row = kind.filters[i];
        const FilterValue& v = values[i];
        if (!v.ticked)
            continue;
        // A ticked option box replaces the row's own test only when the row has an option
        // condition; otherwise the value is tested as usual.
        if (v.option && !row.optionCondition.empty()) {
            f.add(row.optionCondition);
            continue;
        }
        switch (row.kind) {
        case FilterKind::DateRange:
            f.between(row.column, v.from, v.to);
            break;
        case FilterKind::Date:
        case FilterKind::Lookup:
        case FilterKind::Choice:
        case FilterKind::Radio:
            f.equals(row.column, v.text);
            break;
        case FilterKind::Text:
            f.contains(row.column, v.text);
            break;
        case FilterKind::NameOrInitials:
            f.nameOrInitials(row.column, row.column2, v.text);
            break;
        }
    }
    return f;
}

std::string listSql(const DocKind& kind, const Filter& filter) {
    std::string sql = "SELECT ";
    // Each list column is aliased by its caption, for example "M_CZ AS 储值金额", and the row id
    // follows last without an alias, matching resultColumns' order.
    for (std::size_t i = 0; i < kind.columns.size(); ++i)
        sql += (i ? ", " : "") + std::string(kind.columns[i].expr) + " AS " + std::string(kind.columns[i].caption);
    if (kind.hasRowId())
        sql += ", " + std::string(kind.source.idColumn);
    return sql + fromWhere(kind, filter) + " ORDER BY " + std::string(kind.order);
}

std::string totalsSql(const DocKind& kind, const Filter& filter) {
    // The groups of a list that counts documents split the documents of
    // the filter: their totals are the documents' own, summed in one pass
    // over the table without grouping it again. Any other grouped list
    // counts its rows and sums the groups' totals by their captions.
    const bool overGroups = kind.grouping && !kind.grouping->countsDocuments;
    // Sum column i + 1 belongs to kind.totals[i]; listTotals reads the result by that position.
    std::string sql = "SELECT count(*)";
    for (const auto& t : kind.totals)
        sql += ", Sum(" + std::string(overGroups ? t.caption : t.expr) + ")";
    if (overGroups)
        return sql + " FROM (" + groupedSql(kind, filter) + ") grouped";
    return sql + fromWhere(kind, filter);
}

std::vector<ResultColumn> resultColumns(const DocKind& kind) {
    std::vector<ResultColumn> out;
    if (kind.grouping) {
        // Keys come in the grouping's order, then the count, then the totals, which is exactly
        // groupedSql's SELECT order, since the export and cursors index result values by these
        // positions.
        for (std::string_view key : kind.grouping->keys)
            for (const ListColumn& c : kind.columns)
                if (c.expr == key)
                    out.push_back({c.expr, c.caption, c.type, false, c.width});
        out.push_back({kGroupCount, kind.grouping->countCaption, ValueType::Int, false, kind.grouping->countWidth});
        for (const TotalColumn& t : kind.totals)
            out.push_back({t.expr, t.caption, t.type, false, t.width});
        return out;
    }
    for (const ListColumn& c : kind.columns)
        out.push_back({c.expr, c.caption, c.type, c.hidden, c.width});
    if (kind.hasRowId())
        out.push_back({kind.source.idColumn, kind.source.idColumn, ValueType::Int, true});
    return out;
}

int resultColumnOf(const DocKind& kind, std::string_view expr) {
    // The column list is rebuilt on every call.
    const auto columns = resultColumns(kind);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].expr == expr)
            return static_cast<int>(i);
    return -1;
}

std::string querySql(const DocKind& kind, const Filter& filter) {
    return kind.grouping ? groupedSql(kind, filter) : listSql(kind, filter);
}

std::string groupedSql(const DocKind& kind, const Filter& filter) {
    if (!kind.grouping)
        throw std::invalid_argument("list without a grouping");
    const Grouping& g = *kind.grouping;
    std::string select = "SELECT ", keys;
    // Example: key CarNum captioned 车号, count caption 次数 and one total M_CZ as 金额 give "SELECT
    // CarNum AS 车号, count(*) AS 次数, Sum(M_CZ) AS 金额 … GROUP BY CarNum ORDER BY Sum(M_CZ) DESC,
    // CarNum".
    for (std::string_view key : g.keys) {
        auto column = std::find_if(kind.columns.begin(), kind.columns.end(),
                                   [&](const ListColumn& c) { return c.expr == key; });
        if (column == kind.columns.end())
            throw std::invalid_argument("grouping by no list column: " + std::string(key));
        select += std::string(key) + " AS " + std::string(column->caption) + ", ";
        keys += (keys.empty() ? "" : ", ") + std::string(key);
    }
    select += "count(*) AS " + std::string(g.countCaption);
    for (const TotalColumn& t : kind.totals)
        select += ", Sum(" + std::string(t.expr) + ") AS " + std::string(t.caption);
    const std::string order = g.orderByKeys ? keys : "Sum(" + std::string(g.orderByTotal) + ") DESC, " + keys;
    return select + fromWhere(kind, filter) + " GROUP BY " + keys + " ORDER BY " + order;
}

std::string detailSql(const DetailPane& pane) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < pane.columns.size(); ++i)
        sql += (i ? ", " : "") + std::string(pane.columns[i].expr) + " AS " + std::string(pane.columns[i].caption);
    // The condition's single ? is bound to the current row's id by openDetail.
    return sql + " FROM " + std::string(pane.from) + " WHERE (" + std::string(pane.condition) + ") ORDER BY " +
           std::string(pane.order);
}

std::int64_t listCount(Database& db, const DocKind& kind, const Filter& filter) {
    // A grouped list counts its groups by wrapping the grouped statement, not the matching
    // documents; an absent result reads as 0.
    auto n = db.scalar(kind.grouping ? "SELECT count(*) FROM (" + groupedSql(kind, filter) + ") grouped"
                                     : "SELECT count(*)" + fromWhere(kind, filter),
                       filter.params());
    return n ? n->toInt() : 0;
}

Totals listTotals(Database& db, const DocKind& kind, const Filter& filter) {
    Query q = db.query(totalsSql(kind, filter), filter.params());
    Totals totals;
    // If the statement returns no row, the count stays 0 and sums stays empty; footerTexts and the
    // export then show no sums.
    if (q.next()) {
        totals.count = q.getInt(0);
        for (std::size_t i = 0; i < kind.totals.size(); ++i) {
            int col = static_cast<int>(i) + 1;
            // A Sum over no rows is NULL and is kept as an empty optional, so the footer and the
            // export can each decide how to show it.
            if (q.isNull(col))
                totals.sums.emplace_back(std::nullopt);
            else
                totals.sums.emplace_back(q.getInt(col));
        }
    }
    return totals;
}

std::string rateText(Money rate) {
    std::string text = rate.formatPlain();
    const auto dot = text.find('.');
    // Examples: "0.8" has one decimal and gains one zero, giving "0.80"; "0" has no dot, gains "."
    // and two zeros, giving "0.00"; "0.125" is left unchanged.
    const std::size_t decimals = dot == std::string::npos ? 0 : text.size() - dot - 1;
    if (dot == std::string::npos)
        text += '.';
    text.append(decimals < 2 ? 2 - decimals : 0, '0');
    return text;
}

std::string displayValue(const Value& v, ValueType type, bool thousands) {
    if (v.isNull())
        return {};
    switch (type) {
    case ValueType::Money:
        return Money::fromRaw(v.toInt()).format(thousands);
    case ValueType::Rate:
        return rateText(Money::fromRaw(v.toInt()));
    case ValueType::Int:
    case ValueType::Text:
        break;
    }
    // Int and Text are shown as the value's own text.
    return v.toText();
}

std::vector<std::string> footerTexts(const DocKind& kind, const Totals& totals) {
    // The count always comes first, even when no total is in the footer.
    std::vector<std::string> texts{std::string(kind.countCaption) + std::to_string(totals.count)};
    for (std::size_t i = 0; i < kind.totals.size() && i < totals.sums.size(); ++i) {
        const TotalColumn& t = kind.totals[i];
        if (!t.inFooter)
            continue;
        const auto& sum = totals.sums[i];
        // A missing sum is shown as a zero of the total's type, with thousands separators.
        texts.push_back(std::string(t.caption) + "：" +
                        displayValue(Value(static_cast<long long>(sum ? *sum : 0)), t.type, true));
    }
    return texts;
}

std::vector<FilterValue> openingFilterValues(const DocKind& kind, const Date& login) {
    std::vector<FilterValue> values;
    // One value per filter row, in the kind's order, so buildFilter can pair them by position.
    for (const FilterRow& f : kind.filters) {
        FilterValue v;
        v.ticked = f.tickedAtOpen || f.alwaysOn;
        // With DateStart::Login a range runs from the login date to three months later; otherwise
        // it runs from a month before the login date to the login date.
        const bool ahead = f.start == DateStart::Login;
        switch (f.kind) {
        case FilterKind::DateRange:
            v.from = formatDate(ahead ? login : rangeStart(login));
            v.to = formatDate(ahead ? addMonths(login, 3) : login);
            break;
        case FilterKind::Date:
            v.text = formatDate(ahead ? login : rangeStart(login));
            break;
        case FilterKind::Choice:
        case FilterKind::Radio:
            v.text = std::string(f.startValue);
            break;
        case FilterKind::Lookup:
        case FilterKind::Text:
        case FilterKind::NameOrInitials:
            // These rows start with empty text.
            break;
        }
        values.push_back(std::move(v));
    }
    return values;
}

Refusal modifyRefusal(Database& db, const DocKind& kind, std::int64_t id) {
    // Without a guard the default Refusal is returned, which is not refused.
    return kind.modifyGuard ? kind.modifyGuard(db, id) : Refusal{};
}

Refusal deleteRefusal(Database& db, const DocKind& kind, std::int64_t id) {
    return kind.deleteGuard ? kind.deleteGuard(db, id) : Refusal{};
}

Refusal softDelete(Database& db, const DocKind& kind, std::int64_t id) {
    Transaction tx(db);
    // The guard is asked again inside the transaction, because the answer given before the delete
    // question may no longer hold. A refusal returns before the commit.
    if (Refusal refusal = deleteRefusal(db, kind, id); refusal.refused())
        return refusal;
    // The row stays and only its flag changes; checkedTable throws here for a kind that is not a
    // document table.
    db.execute("UPDATE " + checkedTable(kind) + " SET theDel = '是' WHERE ID = ?", {static_cast<long long>(id)});
    // Side effects run after the flag is set and before the commit, inside the same transaction.
    if (kind.onDelete)
        kind.onDelete(db, id);
    tx.commit();
    return {};
}

ListCursor::ListCursor(Database& db, std::string_view sql, const Params& params) : query_(db.cursor(sql, params)) {
    // Column names start as the server reports them; nameColumns can replace them.
    for (int i = 0; i < query_.columnCount(); ++i)
        columns_.push_back(query_.columnName(i));
}

std::vector<std::vector<Value>> ListCursor::fetch(std::size_t n) {
    std::vector<std::vector<Value>> rows;
    const int cols = static_cast<int>(columns_.size());
    // Once the query reports no more rows, atEnd_ makes later calls return an empty batch without
    // touching the query again.
    while (!atEnd_ && rows.size() < n) {
        if (!query_.next()) {
            atEnd_ = true;
            break;
        }
        std::vector<Value> row;
        row.reserve(static_cast<std::size_t>(cols));
        for (int c = 0; c < cols; ++c)
            row.push_back(query_.getValue(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

void ListCursor::nameColumns(std::vector<std::string> names) {
    // The names must match the query's column count one for one, or a logic_error is thrown.
    if (names.size() != columns_.size())
        throw std::logic_error("list cursor: " + std::to_string(names.size()) + " names for " +
                               std::to_string(columns_.size()) + " columns");
    columns_ = std::move(names);
}

std::unique_ptr<ListCursor> openList(Database& db, const DocKind& kind, const Filter& filter) {
    auto cursor = std::make_unique<ListCursor>(db, querySql(kind, filter), filter.params());
    std::vector<std::string> names;
    // The captions come from resultColumns, whose order matches the SELECT that querySql builds.
    for (const ResultColumn& c : resultColumns(kind))
        names.emplace_back(c.caption);
    cursor->nameColumns(std::move(names));
    return cursor;
}

std::unique_ptr<ListCursor> openDetail(Database& db, const DocKind& kind, std::int64_t id) {
    if (!kind.detail)
        throw std::invalid_argument("list without a detail pane");
    // The id is the single parameter, bound to the pane condition's ?.
    auto cursor = std::make_unique<ListCursor>(db, detailSql(*kind.detail), Params{static_cast<long long>(id)});
    std::vector<std::string> names;
    for (const ListColumn& c : kind.detail->columns)
        names.emplace_back(c.caption);
    cursor->nameColumns(std::move(names));
    return cursor;
}

Filter currentOnlyFilter(const DocKind& kind, std::int64_t id) {
    if (!kind.hasRowId())
        throw std::invalid_argument("list without a row id");
    Filter one;
    // Only the id test is added, with no fixed conditions; whoever builds the statement still adds
    // the source's live condition.
    one.add(std::string(kind.source.idColumn) + " = ?", {static_cast<long long>(id)});
    return one;
}

// The default range start is the login date moved back one month by addMonths.
Date rangeStart(const Date& login) { return addMonths(login, -1); }

} // namespace korvane
