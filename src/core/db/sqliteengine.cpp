// The file book: one SQLCipher file.
#include "core/db/engine.h"
#include "core/db/textrules.h"

#include <sqlite3.h>

#include <system_error>
#include <unistd.h>

namespace korvane::detail {

namespace {

// The cipher settings are written down here, not left to the library's
// defaults, so that a later library version opens the file with the same
// settings: 4096-byte pages (the library's old default of 1024 makes grouped
// queries several times slower) and 64000 key-derivation rounds.
constexpr const char* kCipherPageSize = "PRAGMA cipher_page_size = 4096";
constexpr const char* kKdfIter = "PRAGMA kdf_iter = 64000";
// Page cache of about 64 MiB (negative = KiB).
constexpr const char* kCacheSize = "PRAGMA cache_size = -65536";
// How long a statement waits for another connection's lock on the file.
constexpr int kBusyTimeoutMs = 5000;

// Blank keys would leave the file unencrypted.
bool isBlank(std::string_view key) { return key.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string errorText(sqlite3* db, int rc) {
    if (db) {
        const char* msg = sqlite3_errmsg(db);
        if (msg && *msg)
            return msg;
    }
    return sqlite3_errstr(rc);
}

// A lock another connection held too long, or a number taken at the same
// moment: the transaction may succeed when run again.
bool isConflict(int extended) {
    const int primary = extended & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || extended == SQLITE_CONSTRAINT_UNIQUE;
}

[[noreturn]] void fail(sqlite3* db, int rc, std::string_view what) {
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    throw DbError(errorText(db, rc), code, std::string(what), isConflict(code));
}

class SqliteStatement final : public EngineStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, std::string sql) : db_(db), stmt_(stmt), sql_(std::move(sql)) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    int parameterCount() const override { return sqlite3_bind_parameter_count(stmt_); }

    void bind(const Params& params) override {
        for (int i = 0; i < static_cast<int>(params.size()); ++i) {
            const auto& v = params[static_cast<std::size_t>(i)].variant();
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::monostate>(v))
                rc = sqlite3_bind_null(stmt_, i + 1);
            else if (auto p = std::get_if<std::int64_t>(&v))
                rc = sqlite3_bind_int64(stmt_, i + 1, *p);
            else if (auto d = std::get_if<double>(&v))
                rc = sqlite3_bind_double(stmt_, i + 1, *d);
            else {
                const auto& s = std::get<std::string>(v);
                rc = sqlite3_bind_text(stmt_, i + 1, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                fail(db_, rc, "bind");
        }
    }

    bool step() override {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE) {
            changes_ = sqlite3_changes(db_);
            return false;
        }
        // The error text is taken before the reset clears it.
        std::string text = errorText(db_, rc);
        const int code = sqlite3_extended_errcode(db_);
        sqlite3_reset(stmt_);
        throw DbError(text, code, sql_, isConflict(code));
    }

    void reset() override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    std::int64_t changes() const override { return changes_; }
    int columnCount() const override { return sqlite3_column_count(stmt_); }
    std::string columnName(int col) const override {
        const char* name = sqlite3_column_name(stmt_, col);
        return name ? name : "";
    }
    bool isNull(int col) const override { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::int64_t getInt(int col) const override { return sqlite3_column_int64(stmt_, col); }
    double getDouble(int col) const override { return sqlite3_column_double(stmt_, col); }
    std::string getText(int col) const override {
        const unsigned char* text = sqlite3_column_text(stmt_, col);
        if (!text)
            return {};
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
    }
    Value getValue(int col) const override {
        switch (sqlite3_column_type(stmt_, col)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return Value(static_cast<long long>(sqlite3_column_int64(stmt_, col)));
        case SQLITE_FLOAT:
            return Value::real(sqlite3_column_double(stmt_, col));
        default:
            return Value(getText(col));
        }
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    std::string sql_;
    std::int64_t changes_ = 0;
};

class SqliteEngine final : public Engine {
public:
    SqliteEngine(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}
    ~SqliteEngine() override { sqlite3_close_v2(db_); }

    void configure(std::string_view key, Database::Opening how) {
        registerNameCollation(db_);
        // Another connection to the same file (korvane-admin check or a backup
        // beside the program) makes a writer wait a moment, not fail.
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        int rc = sqlite3_key(db_, key.data(), static_cast<int>(key.size()));
        if (rc != SQLITE_OK)
            fail(db_, rc, "key");
        executeScript(kCipherPageSize);
        executeScript(kKdfIter);
        // The library accepts any key; only the first read tells whether it fits.
        rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
                throw WrongKeyError(kWrongKeyMessage, rc);
            fail(db_, rc, "sqlite_master");
        }
        // A file the process may not write would open read-only and fail at the
        // first save with the engine's English text: refuse it now.
        // The folder must take the journal of every save too.
        const auto folder = file_.parent_path().empty() ? std::filesystem::path(".") : file_.parent_path();
        if (how == Database::Opening::Existing &&
            (sqlite3_db_readonly(db_, "main") == 1 || ::access(folder.c_str(), W_OK) != 0))
            throw DbError(kReadOnlyMessage + file_.string(), SQLITE_READONLY);
        // The book is one file at rest: rollback journal, full sync.
        if (how != Database::Opening::ForReading) {
            executeScript("PRAGMA journal_mode = DELETE");
            executeScript("PRAGMA synchronous = FULL");
        }
        executeScript(kCacheSize);
        executeScript("PRAGMA temp_store = MEMORY");
    }

    Database::Kind kind() const override { return Database::Kind::SqlCipher; }

    std::unique_ptr<EngineStatement> prepare(const std::string& sql, bool) override {
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            fail(db_, rc, sql);
        }
        return std::make_unique<SqliteStatement>(db_, stmt, sql);
    }

    void executeScript(const std::string& sql) override {
        char* err = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string message = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            const int code = sqlite3_extended_errcode(db_);
            throw DbError(message, code, sql, isConflict(code));
        }
    }

    std::int64_t lastInsertId() const override { return sqlite3_last_insert_rowid(db_); }
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
    // A writer takes the file's write lock at once, so that two connections
    // never both read and then both fail to write.
    const char* beginStatement() const override { return "BEGIN IMMEDIATE"; }
    void runQuietly(const std::string& sql) noexcept override {
        sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    }

    int userVersion() override {
        sqlite3_stmt* stmt = nullptr;
        int version = 0;
        if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            version = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return version;
    }

    void setUserVersion(int version) override {
        // A pragma takes no bound value; the version is a number of our own.
        executeScript("PRAGMA user_version = " + std::to_string(version));
    }

    void analyze() override { executeScript("ANALYZE"); }

    std::string describe() const override { return file_.string(); }

    // A transaction holds the file's write lock from its start.
    void lockUntilCommit(std::string_view) override {}

    void listen(std::string_view) override {}
    void notify(std::string_view, std::string_view) override {}
    std::vector<std::string> takeNotifications(std::string_view) override { return {}; }

    void injectFailure(std::string_view table, std::string_view operation, std::string_view message) override {
        const std::string t(table), op(operation);
        std::string quoted;
        for (char c : message)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        executeScript("CREATE TEMP TRIGGER korvane_refuse_" + t + "_" + op + " BEFORE " + op + " ON " + t +
                      " BEGIN SELECT RAISE(ABORT, '" + quoted + "'); END");
    }

    void removeFailure(std::string_view table, std::string_view operation) override {
        executeScript("DROP TRIGGER temp.korvane_refuse_" + std::string(table) + "_" + std::string(operation));
    }

    void interruptSteps(bool on) override {
        if (on)
            sqlite3_progress_handler(db_, 1, [](void*) { return 1; }, nullptr);
        else
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }

private:
    sqlite3* db_;
    std::filesystem::path file_;
};

} // namespace

std::unique_ptr<Engine> openSqliteEngine(const std::filesystem::path& file, std::string_view key, int how) {
    const auto opening = static_cast<Database::Opening>(how);
    if (isBlank(key))
        throw DbError(kBlankKeyMessage);
    std::error_code ec;
    int flags = SQLITE_OPEN_NOMUTEX;
    if (opening == Database::Opening::Fresh) {
        if (std::filesystem::exists(file, ec))
            throw DbError("数据库文件已存在：" + file.string());
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    } else {
        if (!std::filesystem::is_regular_file(file, ec))
            throw DbError("数据库文件不存在：" + file.string());
        // An empty file would silently become a new book; it is a damaged one.
        if (std::filesystem::file_size(file, ec) == 0 || ec)
            throw WrongKeyError(kWrongKeyMessage);
        flags |= opening == Database::Opening::ForReading ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    auto engine = std::make_unique<SqliteEngine>(raw, file);
    if (rc != SQLITE_OK)
        fail(raw, rc, "open");
    engine->configure(key, opening);
    return engine;
}

} // namespace korvane::detail
