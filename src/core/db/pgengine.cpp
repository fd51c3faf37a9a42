// The server book: a PostgreSQL database reached through libpq. Statements
// keep the program's ? placeholders; they are numbered here. Names order by
// the collation GBK on both engines: here an ICU collation of that name
// (pinyin order for Chinese, digits and Latin letters before it).
#include "core/db/engine.h"

#include <libpq-fe.h>

#include <atomic>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace korvane::detail {

namespace {

// Rows a streaming statement asks the server for at a time.
constexpr int kFetchRows = 1000;

// Type numbers of the server's catalogue.
constexpr Oid kBoolOid = 16, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kFloat4Oid = 700, kFloat8Oid = 701,
              kNumericOid = 1700;

// Incremented once for each PgStatement made, so every prepared statement and cursor gets a name
// no other statement of the process uses.
std::atomic<unsigned long> statementCounter{0};

// A number taken at the same moment (unique index), a serialisation
// failure, a deadlock or a lock that did not come free: running the
// transaction again may succeed.
bool isConflict(const char* state) {
    // A null state, as for a missing result, is never a conflict.
    if (!state)
        return false;
    const std::string s(state);
    return s == "23505" || s == "40001" || s == "40P01" || s == "55P03";
}

// Server messages end in a newline; a null text becomes an empty string.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// The program's ? placeholders as $1, $2 ... (outside quoted text and
// quoted names); the number of them.
std::pair<std::string, int> numberPlaceholders(const std::string& sql) {
    // A quote opens a quoted stretch that only the same quote character closes, and ? is not
    // numbered inside it. A doubled quote closes and reopens the stretch, so its text passes
    // through unchanged. Example: a = ? AND b = '?' AND c = ? gives a = $1 AND b = '?' AND c = $2,
    // with a count of 2.
    std::string out;
    out.reserve(sql.size() + 8);
    int n = 0;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            out += c;
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + std::to_string(++n);
        } else {
            out += c;
        }
    }
    return {out, n};
}

// Owns one PGresult and clears it when destroyed or replaced; it can be moved but not copied, so
// each result is cleared once.
class Result {
public:
    Result() = default;
    explicit Result(PGresult* r) : r_(r) {}
    Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    // The self-check keeps a result from being cleared while it is still being taken over.
    Result& operator=(Result&& o) noexcept {
        if (this != &o) {
            PQclear(r_);
            r_ = o.r_;
            o.r_ = nullptr;
        }
        return *this;
    }
    ~Result() { PQclear(r_); }
    PGresult* get() const { return r_; }

private:
    PGresult* r_ = nullptr;
};

// Throws the failure a result carries, if any.
Result checked(PGconn* conn, PGresult* raw, const std::string& sql) {
    Result r(raw);
    // A missing result is treated as a fatal failure.
    const auto status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY)
        return r;
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    // Only the primary message: the server's detail may quote the values of
    // the row ("Key (pass)=(...) already exists"), which are never shown
    // or logged.
    std::string message = trimmed(raw ? PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
    // When the result carries no primary message, as with a missing result, the connection's last
    // error text is used instead.
    if (message.empty())
        message = trimmed(PQerrorMessage(conn));
    // The five-character SQLSTATE as a number: digits stay digits
    // (23505), letters count on from 10 (40P01 -> 40 25 01).
    int code = 0;
    // Worked example: for 40P01, the steps are 4, then 40, then P gives 40*100+25 = 4025, then
    // 40250, then 402501. 23505 stays 23505. With no state the code is 0.
    if (state)
        for (const char* c = state; *c; ++c)
            code = code * (*c >= 'A' ? 100 : 10) + (*c >= 'A' ? *c - 'A' + 10 : *c - '0');
    throw DbError(message, code, sql, isConflict(state));
}

// The connection the long lists are read on. A cursor the server reads a
// batch at a time lives in a transaction; on the connection that saves, that
// transaction would hold every later save. So the lists have a connection
// of their own, opened at the first list, whose read-only transaction stays
// open while any list cursor is open (the lists see the book as it was
// when their query ran, as on the file book).
class Reader {
public:
    explicit Reader(std::string conninfo) : conninfo_(std::move(conninfo)) {}
    ~Reader() { PQfinish(conn_); }

    // Connects on the first call only. If the connection fails it is finished and reset to null,
    // so the next list tries again.
    PGconn* open() {
        if (!conn_) {
            conn_ = PQconnectdb(conninfo_.c_str());
            if (PQstatus(conn_) != CONNECTION_OK) {
                std::string why = trimmed(PQerrorMessage(conn_));
                PQfinish(conn_);
                conn_ = nullptr;
                throw DbError("无法连接数据库服务器：" + why);
            }
            PQsetClientEncoding(conn_, "UTF8");
        }
        // Only the first open cursor begins the read-only transaction; later cursors join it.
        // cursors_ counts the cursors that have not yet been closed.
        if (cursors_ == 0)
            checked(conn_, PQexec(conn_, "BEGIN READ ONLY"), "BEGIN READ ONLY");
        ++cursors_;
        return conn_;
    }

    // Each open that succeeds must be matched by one close. It never throws, so destructors can
    // call it.
    void close(const std::string& cursor) noexcept {
        if (!conn_ || cursors_ == 0)
            return;
        // CLOSE is sent only inside a working transaction. In a failed one, the ROLLBACK below
        // ends the cursor with the transaction.
        if (PQtransactionStatus(conn_) == PQTRANS_INTRANS)
            PQclear(PQexec(conn_, ("CLOSE " + cursor).c_str()));
        // The last cursor to close ends the transaction; a read-only transaction has nothing to
        // commit.
        if (--cursors_ == 0)
            PQclear(PQexec(conn_, "ROLLBACK"));
    }

private:
    std::string conninfo_;
    PGconn* conn_ = nullptr;
    int cursors_ = 0;
};

class PgStatement final : public EngineStatement {
public:
    // A statement streams exactly when it is given a Reader.
    PgStatement(PGconn* conn, std::string sql, std::shared_ptr<Reader> reader)
        : conn_(conn), sql_(std::move(sql)), streaming_(reader != nullptr), reader_(std::move(reader)) {
        auto [text, count] = numberPlaceholders(sql_);
        pgsql_ = std::move(text);
        count_ = count;
        const auto number = ++statementCounter;
        // The c and s prefixes keep cursor names apart from prepared-statement names.
        name_ = (streaming_ ? "korvane_c" : "korvane_s") + std::to_string(number);
        // Only statements that do not stream are prepared on the saving connection. A streaming
        // statement sends its text again with every DECLARE on the reading connection.
        if (!streaming_)
            checked(conn_, PQprepare(conn_, name_.c_str(), pgsql_.c_str(), 0, nullptr), sql_);
    }

    // DEALLOCATE is skipped when the connection is down or its transaction has failed, where the
    // server would reject it.
    ~PgStatement() override {
        closeCursor();
        if (!streaming_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_INERROR)
            PQclear(PQexec(conn_, ("DEALLOCATE " + name_).c_str()));
    }

    int parameterCount() const override { return count_; }

    // Values are kept as text: a null is recorded in null_ and later passed as a null pointer. A
    // double is written with 17 significant digits so the server reads back the same number.
    // Clearing started_ makes the next step or column query run the statement again.
    void bind(const Params& params) override {
        values_.clear();
        null_.clear();
        for (const auto& p : params) {
            null_.push_back(p.isNull());
            if (auto d = std::get_if<double>(&p.variant())) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.17g", *d);
                values_.emplace_back(buf);
            } else {
                values_.push_back(p.toText());
            }
        }
        started_ = false;
        result_ = Result();
        row_ = -1;
    }

    // row_ starts at -1, so the first step moves to row 0 of the first result.
    bool step() override {
        ensureStarted();
        ++row_;
        if (row_ < PQntuples(result_.get()))
            return true;
        // Only a full batch can have more rows behind it. Example: 2500 rows come as 1000, 1000
        // and 500, and the short batch ends the list. With exactly 2000 rows, a third fetch
        // returns none and step returns false.
        if (streaming_ && declared_ && PQntuples(result_.get()) == kFetchRows) {
            fetch();
            row_ = 0;
            if (PQntuples(result_.get()) > 0)
                return true;
        }
        return false;
    }

    // Leaves changes_ as it was; the next step runs with no values until bind is called again.
    void reset() override {
        closeCursor();
        result_ = Result();
        started_ = false;
        values_.clear();
        null_.clear();
    }

    std::int64_t changes() const override { return changes_; }
    // The columns are known once the statement ran (the server tells them
    // with the first rows).
    int columnCount() const override {
        // The statement runs lazily, so asking for columns may run it; const_cast allows that from
        // a const method.
        const_cast<PgStatement*>(this)->ensureStarted();
        return PQnfields(result_.get());
    }
    std::string columnName(int col) const override {
        const_cast<PgStatement*>(this)->ensureStarted();
        const char* name = PQfname(result_.get(), col);
        return name ? name : "";
    }
    // Reads row_, so it is only meaningful after step has returned true.
    bool isNull(int col) const override { return PQgetisnull(result_.get(), row_, col) == 1; }
    std::int64_t getInt(int col) const override {
        const char* v = PQgetvalue(result_.get(), row_, col);
        if (!v || !*v)
            return 0;
        // Results come as text; a boolean arrives as t or f.
        if (PQftype(result_.get(), col) == kBoolOid)
            return *v == 't' ? 1 : 0;
        return std::strtoll(v, nullptr, 10);
    }
    double getDouble(int col) const override { return std::strtod(PQgetvalue(result_.get(), row_, col), nullptr); }
    std::string getText(int col) const override {
        if (isNull(col))
            return {};
        return std::string(PQgetvalue(result_.get(), row_, col),
                           static_cast<std::size_t>(PQgetlength(result_.get(), row_, col)));
    }
    Value getValue(int col) const override {
        if (isNull(col))
            return {};
        // The server's column type picks the kind of Value; any type not listed stays text.
        switch (PQftype(result_.get(), col)) {
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kBoolOid:
            return Value(static_cast<long long>(getInt(col)));
        case kFloat4Oid:
        case kFloat8Oid:
            return Value::real(getDouble(col));
        case kNumericOid: {
            // A sum of whole numbers comes back as a numeric.
            const std::string text = getText(col);
            // Example: 42 becomes the integer 42, while 4.50 or 1e3 becomes a real.
            if (text.find_first_of(".eE") == std::string::npos)
                return Value(static_cast<long long>(std::strtoll(text.c_str(), nullptr, 10)));
            return Value::real(getDouble(col));
        }
        default:
            return Value(getText(col));
        }
    }

private:
    // The pointers in raw point into values_, which lives on in the statement while the query
    // runs.
    void ensureStarted() {
        if (started_)
            return;
        started_ = true;
        std::vector<const char*> raw;
        for (std::size_t i = 0; i < values_.size(); ++i)
            raw.push_back(null_[i] ? nullptr : values_[i].c_str());
        if (streaming_) {
            // Any cursor left from an earlier run is closed first, because the new DECLARE reuses
            // the same name.
            closeCursor();
            PGconn* reading = reader_->open();
            // declared_ is set before DECLARE runs, so if DECLARE throws, closeCursor still gives
            // back the count that open took.
            declared_ = true;
            const std::string declare = "DECLARE " + name_ + " NO SCROLL CURSOR FOR " + pgsql_;
            checked(reading,
                    PQexecParams(reading, declare.c_str(), static_cast<int>(raw.size()), nullptr, raw.data(), nullptr,
                                 nullptr, 0),
                    sql_);
            readingConn_ = reading;
            // The first batch is fetched at once, so step and the column queries find rows and
            // column names in result_.
            fetch();
        } else {
            result_ = checked(conn_,
                              PQexecPrepared(conn_, name_.c_str(), static_cast<int>(raw.size()), raw.data(), nullptr,
                                             nullptr, 0),
                              sql_);
            const char* tuples = PQcmdTuples(result_.get());
            // PQcmdTuples is empty for commands that report no row count, which gives 0.
            changes_ = tuples && *tuples ? std::atoll(tuples) : 0;
        }
        row_ = -1;
    }

    // A failing FETCH is reported against the program's statement text, not the FETCH text.
    void fetch() {
        const std::string sql = "FETCH FORWARD " + std::to_string(kFetchRows) + " FROM " + name_;
        result_ = checked(readingConn_, PQexec(readingConn_, sql.c_str()), sql_);
    }
    // Does nothing unless a cursor was declared, so it can be called any number of times.
    void closeCursor() noexcept {
        if (!declared_)
            return;
        declared_ = false;
        readingConn_ = nullptr;
        reader_->close(name_);
    }

    // The saving connection is not owned here; PgEngine finishes it. readingConn_ is set only
    // while a cursor is declared.
    PGconn* conn_;
    std::string sql_;
    std::string pgsql_;
    std::string name_;
    int count_ = 0;
    bool streaming_;
    std::shared_ptr<Reader> reader_;
    PGconn* readingConn_ = nullptr;
    bool started_ = false;
    bool declared_ = false;
    std::vector<std::string> values_;
    std::vector<bool> null_;
    Result result_;
    int row_ = -1;
    std::int64_t changes_ = 0;
};

class PgEngine final : public Engine {
public:
    // The Reader is built from the same address but connects only when the first list is read.
    PgEngine(PGconn* conn, ServerAddress address)
        : conn_(conn), address_(std::move(address)), reader_(std::make_shared<Reader>(address_.conninfo())) {}
    // Only the saving connection is finished here. The Reader closes its own connection when the
    // last shared pointer to it goes, and statements may still hold one.
    ~PgEngine() override { PQfinish(conn_); }

    void configure() {
        executeScript("SET client_min_messages = warning");
        // The order of names: created once per database (a second clerk's
        // program finds it there).
        Result have(PQexec(conn_, "SELECT 1 FROM pg_collation WHERE collname = 'gbk'"));
        // The collation is created only when the catalogue lacks it. The result of CREATE is
        // discarded, so a failure to create it does not stop the opening.
        if (!have.get() || PQntuples(have.get()) == 0) {
            Result made(PQexec(conn_, "CREATE COLLATION IF NOT EXISTS gbk "
                                      "(provider = icu, locale = 'zh-u-kr-digit-latn-hani')"));
            (void)made;
        }
    }

    Database::Kind kind() const override { return Database::Kind::PostgreSql; }

    std::unique_ptr<EngineStatement> prepare(const std::string& sql, bool streaming) override {
        // Only streaming statements get the Reader, and so read through a cursor on its
        // connection.
        return std::make_unique<PgStatement>(conn_, sql, streaming ? reader_ : nullptr);
    }

    void executeScript(const std::string& sql) override { checked(conn_, PQexec(conn_, sql.c_str()), sql); }

    std::int64_t lastInsertId() const override {
        throw DbError("服务器数据库的新编号由新增语句返回", 0, "lastInsertId");
    }
    // Any status except idle counts as inside a transaction, including a failed one.
    bool inTransaction() const override { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }
    const char* beginStatement() const override { return "BEGIN"; }
    void runQuietly(const std::string& sql) noexcept override { PQclear(PQexec(conn_, sql.c_str())); }

    int userVersion() override {
        Result have = checked(conn_, PQexec(conn_, "SELECT to_regclass('korvane_schema') IS NOT NULL"), "korvane_schema");
        // With no schema table the version is 0.
        if (PQntuples(have.get()) == 0 || *PQgetvalue(have.get(), 0, 0) != 't')
            return 0;
        Result r = checked(conn_, PQexec(conn_, "SELECT max(version) FROM korvane_schema"), "korvane_schema");
        // An empty table gives a null maximum, which is also version 0.
        if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0))
            return 0;
        return std::atoi(PQgetvalue(r.get(), 0, 0));
    }

    void setUserVersion(int version) override {
        // The table keeps a single row: all old rows are deleted before the new version is
        // inserted. The version is a number, so it goes into the text directly.
        executeScript("CREATE TABLE IF NOT EXISTS korvane_schema (version BIGINT NOT NULL); "
                      "DELETE FROM korvane_schema; INSERT INTO korvane_schema (version) VALUES (" +
                      std::to_string(version) + ")");
    }

    void analyze() override { executeScript("ANALYZE"); }

    std::string describe() const override { return address_.display(); }

    // Channel names are the program's own words, never typed text.
    void listen(std::string_view channel) override { executeScript("LISTEN " + std::string(channel)); }

    void notify(std::string_view channel, std::string_view message) override {
        const std::string c(channel), m(message);
        const char* values[] = {c.c_str(), m.c_str()};
        // The channel and message are bound as values, so the message text never becomes part of
        // the SQL.
        checked(conn_, PQexecParams(conn_, "SELECT pg_notify($1, $2)", 2, nullptr, values, nullptr, nullptr, 0),
                "notify");
    }

    std::vector<std::string> takeNotifications(std::string_view channel) override {
        std::vector<std::string> out;
        // Reads whatever has arrived from the server without waiting; a failure here means the
        // connection is broken.
        if (PQconsumeInput(conn_) == 0)
            throw DbError(trimmed(PQerrorMessage(conn_)), 0, "takeNotifications");
        const int self = PQbackendPID(conn_);
        while (PGnotify* n = PQnotifies(conn_)) {
            // Notifications sent by this same connection, and those on other channels, are
            // dropped, but every one is still freed.
            if (n->be_pid != self && channel == n->relname)
                out.emplace_back(n->extra ? n->extra : "");
            PQfreemem(n);
        }
        return out;
    }

    void lockUntilCommit(std::string_view key) override {
        const std::string k(key);
        const char* values[] = {k.c_str()};
        // The lock is released when the current transaction ends. The key text is hashed to the
        // integer that the advisory lock takes.
        checked(conn_,
                PQexecParams(conn_, "SELECT pg_advisory_xact_lock(hashtext($1))", 1, nullptr, values, nullptr,
                             nullptr, 0),
                "lockUntilCommit");
    }

    void injectFailure(std::string_view table, std::string_view operation, std::string_view message) override {
        const std::string t(table), op(operation), name = "korvane_refuse_" + std::string(table) + "_" + op;
        std::string quoted;
        for (char c : message)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        executeScript("CREATE FUNCTION " + name + "() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RAISE EXCEPTION '" +
                      quoted + "'; END $f$; CREATE TRIGGER " + name + " BEFORE " + op + " ON " + t +
                      " FOR EACH ROW EXECUTE FUNCTION " + name + "()");
    }

    void removeFailure(std::string_view table, std::string_view operation) override {
        const std::string name = "korvane_refuse_" + std::string(table) + "_" + std::string(operation);
        // The name is built the same way as in injectFailure. The trigger is dropped first because
        // it depends on the function.
        executeScript("DROP TRIGGER " + name + " ON " + std::string(table) + "; DROP FUNCTION " + name + "()");
    }

    void interruptSteps(bool) override { throw DbError("服务器数据库不支持中断测试", 0, "interruptSteps"); }

private:
    PGconn* conn_;
    ServerAddress address_;
    std::shared_ptr<Reader> reader_;
};

} // namespace

std::unique_ptr<Engine> openPostgresEngine(const ServerAddress& address) {
    PGconn* conn = PQconnectdb(address.conninfo().c_str());
    // A null connection is checked as well as the status; either way the connection is finished
    // before the throw.
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        std::string why = trimmed(conn ? PQerrorMessage(conn) : "");
        PQfinish(conn);
        throw DbError("无法连接数据库服务器 " + address.display() + "：" + why);
    }
    // Every text the program sends and reads is UTF-8, so a server that refuses this encoding is
    // not used.
    if (PQsetClientEncoding(conn, "UTF8") != 0) {
        PQfinish(conn);
        throw DbError("数据库服务器不接受 UTF8 编码：" + address.display());
    }
    auto engine = std::make_unique<PgEngine>(conn, address);
    // The collation and message settings are applied before the engine is handed out.
    engine->configure();
    return engine;
}

} // namespace korvane::detail
