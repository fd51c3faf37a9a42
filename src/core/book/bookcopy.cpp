#include "core/book/bookcopy.h"

#include <algorithm>
#include <cctype>

#include "core/schema/schema.h"

namespace korvane {

namespace {

// Serialises whoever creates or migrates the tables of a server book (the
// same key the migrations take): a second administrator waits and then finds
// the book there.
void lockServerBook(Database& server) { server.scalar("SELECT pg_advisory_xact_lock(7306)"); }

void refuseExistingBook(Database& server) {
    if (server.userVersion() > 0)
        throw BookExistsError("数据库服务器上已有账本：" + server.describe() +
                              "\n账本不会被覆盖；请换一个空的数据库。");
}

void requireServer(const Database& db) {
    if (db.kind() != Database::Kind::PostgreSql)
        throw DbError("目标不是服务器数据库");
}

std::string columnList(const TableDef& t) {
    std::string out;
    for (const auto& c : t.columns) {
        if (!out.empty())
            out += ", ";
        out += c.name;
    }
    return out;
}

// INSERT of `rows` rows at once; a batch spares the round trip per row.
std::string insertSql(const TableDef& t, std::size_t rows) {
    std::string one = "(";
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        one += i ? ", ?" : "?";
    one += ")";
    std::string sql = "INSERT INTO " + std::string(t.name) + " (" + columnList(t) + ") VALUES ";
    for (std::size_t r = 0; r < rows; ++r) {
        if (r)
            sql += ", ";
        sql += one;
    }
    return sql;
}

// Rows per INSERT: many, within the server's limit of bound values per
// statement (65 535).
std::size_t batchRows(const TableDef& t) {
    return std::clamp<std::size_t>(20000 / std::max<std::size_t>(t.columns.size(), 1), 1, 500);
}

std::int64_t copyRows(Database& source, Database& target, const TableDef& t) {
    const std::size_t width = t.columns.size();
    const std::size_t batch = batchRows(t);
    const std::string full = insertSql(t, batch);
    Params params;
    params.reserve(width * batch);
    std::int64_t copied = 0;
    auto flush = [&] {
        const std::size_t rows = params.size() / width;
        if (rows == 0)
            return;
        target.execute(rows == batch ? full : insertSql(t, rows), params);
        params.clear();
    };
    Query rows = source.cursor("SELECT " + columnList(t) + " FROM " + std::string(t.name) + " ORDER BY ID");
    while (rows.next()) {
        for (std::size_t c = 0; c < width; ++c)
            params.push_back(rows.getValue(static_cast<int>(c)));
        ++copied;
        if (params.size() == width * batch)
            flush();
    }
    flush();
    return copied;
}

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The server gives the next id after the highest one the file book ever
// gave: its sequence table remembers ids of rows deleted since, which are
// never given again. Unquoted names are lower case on the server.
void moveIdSequence(Database& source, Database& target, const TableDef& t) {
    std::int64_t high = source.scalar("SELECT COALESCE(MAX(ID), 0) FROM " + std::string(t.name))->toInt();
    if (auto seq = source.scalar("SELECT seq FROM sqlite_sequence WHERE name = ?", {t.name}))
        high = std::max(high, seq->toInt());
    const std::string table = lowerCase(t.name);
    if (high > 0)
        target.scalar("SELECT setval(pg_get_serial_sequence(?, 'id'), ?)", {table, static_cast<long long>(high)});
    else
        target.scalar("SELECT setval(pg_get_serial_sequence(?, 'id'), 1, false)", {table});
}

// Row count and the sums of the money columns, as text, in column order.
std::vector<std::string> tally(Database& db, const TableDef& t) {
    std::string sql = "SELECT count(*)";
    for (const auto& c : t.columns)
        if (c.type == ColumnType::Money)
            sql += ", COALESCE(SUM(" + std::string(c.name) + "), 0)";
    sql += " FROM " + std::string(t.name);
    Query q = db.query(sql);
    std::vector<std::string> out;
    if (q.next())
        for (int i = 0; i < q.columnCount(); ++i)
            out.push_back(q.getValue(i).toText());
    return out;
}

void compare(Database& source, Database& target, const TableDef& t) {
    const auto want = tally(source, t), got = tally(target, t);
    if (want == got)
        return;
    std::string what = "行数 " + want.at(0) + " / " + got.at(0);
    std::size_t i = 1;
    for (const auto& c : t.columns)
        if (c.type == ColumnType::Money) {
            if (want.at(i) != got.at(i))
                what += "，" + std::string(c.name) + " 合计 " + want.at(i) + " / " + got.at(i);
            ++i;
        }
    throw DbError("复制后核对不符，已全部撤销：表 " + std::string(t.name) + "（源 / 目标）" + what);
}

bool hasId(const TableDef& t) {
    return std::any_of(t.columns.begin(), t.columns.end(), [](const ColumnDef& c) { return c.type == ColumnType::Id; });
}

} // namespace

void createServerBook(Database& server) {
    requireServer(server);
    Transaction tx(server);
    lockServerBook(server);
    refuseExistingBook(server);
    migrate(server);
    tx.commit();
}

void copyBookToServer(Database& source, Database& target, const std::function<void(const CopiedTable&)>& progress) {
    if (source.kind() != Database::Kind::SqlCipher)
        throw DbError("只能从文件账本复制");
    requireServer(target);
    const int version = source.userVersion();
    if (version != latestSchemaVersion())
        throw DbError("源账本的版本是 " + std::to_string(version) + "，本程序的是 " +
                      std::to_string(latestSchemaVersion()) + "：请先用本程序打开一次源账本，再复制");
    {
        Transaction tx(target);
        lockServerBook(target);
        refuseExistingBook(target);
        // The tables come with the initial content of a new book; the copy
        // brings the office's own instead.
        migrate(target);
        for (const auto& t : schemaTables())
            target.execute("DELETE FROM " + std::string(t.name));
        for (const auto& t : schemaTables()) {
            const std::int64_t rows = copyRows(source, target, t);
            if (hasId(t))
                moveIdSequence(source, target, t);
            if (progress)
                progress({std::string(t.name), rows});
        }
        for (const auto& t : schemaTables())
            compare(source, target, t);
        tx.commit();
    }
    // The planner learns the sizes of the freshly filled tables.
    std::string tables;
    for (const auto& t : schemaTables())
        tables += (tables.empty() ? "" : ", ") + std::string(t.name);
    target.executeScript("ANALYZE " + tables);
}

} // namespace korvane
