#include "core/db/database.h"
#include "core/db/textrules.h"

#include <sqlite3.h>

#include <cassert>
#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace korvane {

namespace {

// The cipher settings are written down here, not left to the library's
// defaults, so that a later library version opens the file with the same
// settings: 4096-byte pages (the library's old default of 1024 makes grouped
// queries several times slower) and 64000 key-derivation rounds.
constexpr const char* kCipherPageSize = "PRAGMA cipher_page_size = 4096";
constexpr const char* kKdfIter = "PRAGMA kdf_iter = 64000";
// Page cache of about 64 MiB (negative = KiB).
constexpr const char* kCacheSize = "PRAGMA cache_size = -65536";
// Statements built from filters vary; the cache keeps the ones used last.
constexpr std::size_t kMaxCachedStatements = 256;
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

} // namespace

// ---------------------------------------------------------------- Value

std::string Value::toText() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.15g", v);
            return buf;
        }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, v_);
}

std::int64_t Value::toInt() const {
    struct Visitor {
        std::int64_t operator()(std::monostate) const { return 0; }
        std::int64_t operator()(std::int64_t v) const { return v; }
        std::int64_t operator()(double v) const { return static_cast<std::int64_t>(v); }
        std::int64_t operator()(const std::string& v) const {
            try {
                return std::stoll(v);
            } catch (const std::exception&) {
                return 0;
            }
        }
    };
    return std::visit(Visitor{}, v_);
}

// ---------------------------------------------------------------- Query

Query::Query(Database& db, sqlite3_stmt* stmt, bool cached, std::string sql)
    : db_(&db), stmt_(stmt), cached_(cached), sql_(std::move(sql)) {}

Query::Query(Query&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), cached_(other.cached_), done_(other.done_),
      sql_(std::move(other.sql_)) {
    other.stmt_ = nullptr;
}

Query::~Query() {
    if (!stmt_)
        return;
    if (cached_) {
        db_->giveBack(sql_, stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
}

void Query::check(int rc) const {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        db_->fail(rc, sql_);
}

bool Query::next() {
    if (done_)
        return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    done_ = true;
    if (rc != SQLITE_DONE) {
        // The error text is taken before the reset clears it.
        std::string text = errorText(db_->db_, rc);
        int code = sqlite3_extended_errcode(db_->db_);
        sqlite3_reset(stmt_);
        throw DbError(text, code, sql_);
    }
    return false;
}

void Query::run() {
    while (next()) {
    }
}

int Query::columnCount() const { return sqlite3_column_count(stmt_); }

std::string Query::columnName(int col) const {
    const char* name = sqlite3_column_name(stmt_, col);
    return name ? name : "";
}

bool Query::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

std::int64_t Query::getInt(int col) const { return sqlite3_column_int64(stmt_, col); }

double Query::getDouble(int col) const { return sqlite3_column_double(stmt_, col); }

std::string Query::getText(int col) const {
    const unsigned char* text = sqlite3_column_text(stmt_, col);
    if (!text)
        return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
}

Money Query::getMoney(int col) const { return Money::fromRaw(sqlite3_column_int64(stmt_, col)); }

Value Query::getValue(int col) const {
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

// ---------------------------------------------------------------- Database

Database::Database(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

Database::Database(Database&& other) noexcept
    : db_(other.db_), file_(std::move(other.file_)), cache_(std::move(other.cache_)),
      useCounter_(other.useCounter_), transactionDepth_(other.transactionDepth_) {
    other.db_ = nullptr;
    other.cache_.clear();
}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        db_ = other.db_;
        file_ = std::move(other.file_);
        cache_ = std::move(other.cache_);
        useCounter_ = other.useCounter_;
        transactionDepth_ = other.transactionDepth_;
        other.db_ = nullptr;
        other.cache_.clear();
    }
    return *this;
}

Database::~Database() { close(); }

void Database::close() noexcept {
    for (auto& [sql, entry] : cache_)
        if (entry.stmt)
            sqlite3_finalize(entry.stmt);
    cache_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Database::fail(int rc, std::string_view what) const {
    throw DbError(errorText(db_, rc), db_ ? sqlite3_extended_errcode(db_) : rc, std::string(what));
}

void Database::configure(std::string_view key, Opening how) {
    registerNameCollation(db_);
    // Another connection to the same file (korvane-admin check or a backup
    // beside the program) makes a writer wait a moment, not fail.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    int rc = sqlite3_key(db_, key.data(), static_cast<int>(key.size()));
    if (rc != SQLITE_OK)
        fail(rc, "key");
    executeScript(kCipherPageSize);
    executeScript(kKdfIter);
    // The library accepts any key; only the first read tells whether it fits.
    rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
            throw WrongKeyError(kWrongKeyMessage, rc);
        fail(rc, "sqlite_master");
    }
    // A file the process may not write would open read-only and fail at the
    // first save with the engine's English text: refuse it now.
    // The folder must take the journal of every save too.
    const auto folder = file_.parent_path().empty() ? std::filesystem::path(".") : file_.parent_path();
    if (how == Opening::Existing && (sqlite3_db_readonly(db_, "main") == 1 || ::access(folder.c_str(), W_OK) != 0))
        throw DbError(kReadOnlyMessage + file_.string(), SQLITE_READONLY);
    // The book is one file at rest: rollback journal, full sync.
    if (how != Opening::ForReading) {
        executeScript("PRAGMA journal_mode = DELETE");
        executeScript("PRAGMA synchronous = FULL");
    }
    executeScript(kCacheSize);
    executeScript("PRAGMA temp_store = MEMORY");
}

Database Database::open(const std::filesystem::path& file, std::string_view key) {
    return openFile(file, key, Opening::Existing);
}

Database Database::openForReading(const std::filesystem::path& file, std::string_view key) {
    return openFile(file, key, Opening::ForReading);
}

Database Database::openFile(const std::filesystem::path& file, std::string_view key, Opening how) {
    if (isBlank(key))
        throw DbError(kBlankKeyMessage);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw DbError("数据库文件不存在：" + file.string());
    // An empty file would silently become a new book; it is a damaged one.
    if (std::filesystem::file_size(file, ec) == 0 || ec)
        throw WrongKeyError(kWrongKeyMessage);
    sqlite3* raw = nullptr;
    const int flags = (how == Opening::ForReading ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    Database db(raw, file);
    if (rc != SQLITE_OK)
        db.fail(rc, "open");
    db.configure(key, how);
    return db;
}

Database Database::createEmpty(const std::filesystem::path& file, std::string_view key) {
    if (isBlank(key))
        throw DbError(kBlankKeyMessage);
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        throw DbError("数据库文件已存在：" + file.string());
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw, file);
    if (rc != SQLITE_OK)
        db.fail(rc, "create");
    db.configure(key, Opening::Fresh);
    return db;
}

Query Database::query(std::string_view sql, const Params& params) {
    sqlite3_stmt* stmt = nullptr;
    bool cached = false;
    auto it = cache_.find(sql);
    std::string text(sql);
    if (it != cache_.end() && it->second.stmt) {
        // Take it out of the cache while it is lent.
        stmt = it->second.stmt;
        it->second.stmt = nullptr;
        it->second.lastUse = ++useCounter_;
        cached = true;
    } else {
        int rc = sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            fail(rc, sql);
        }
        // A statement already lent out is prepared anew and not cached, so
        // that a caller may run the same statement while iterating it.
        if (it == cache_.end()) {
            if (cache_.size() >= kMaxCachedStatements)
                makeRoomInCache();
            if (cache_.size() < kMaxCachedStatements) {
                cache_.emplace(text, CachedStatement{nullptr, ++useCounter_});
                cached = true;
            }
        }
    }
    Query q(*this, stmt, cached, std::move(text));
    int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(params.size()))
        throw DbError("参数个数不符：" + std::to_string(params.size()) + " / " + std::to_string(expected));
    for (int i = 0; i < expected; ++i) {
        const auto& v = params[static_cast<std::size_t>(i)].variant();
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(v))
            rc = sqlite3_bind_null(stmt, i + 1);
        else if (auto p = std::get_if<std::int64_t>(&v))
            rc = sqlite3_bind_int64(stmt, i + 1, *p);
        else if (auto d = std::get_if<double>(&v))
            rc = sqlite3_bind_double(stmt, i + 1, *d);
        else {
            const auto& s = std::get<std::string>(v);
            rc = sqlite3_bind_text(stmt, i + 1, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fail(rc, "bind");
    }
    return q;
}

void Database::giveBack(const std::string& sql, sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    auto it = cache_.find(sql);
    if (it != cache_.end() && it->second.stmt == nullptr)
        it->second.stmt = stmt;
    else
        sqlite3_finalize(stmt);
}

void Database::makeRoomInCache() {
    auto oldest = cache_.end();
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->second.stmt && (oldest == cache_.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    // When every cached statement is lent out, the new one is not cached.
    if (oldest == cache_.end())
        return;
    sqlite3_finalize(oldest->second.stmt);
    cache_.erase(oldest);
}

std::int64_t Database::execute(std::string_view sql, const Params& params) {
    Query q = query(sql, params);
    q.run();
    return sqlite3_changes(db_);
}

void Database::executeScript(std::string_view sql) {
    std::string text(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string message = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw DbError(message, sqlite3_extended_errcode(db_), text);
    }
}

std::optional<Value> Database::scalar(std::string_view sql, const Params& params) {
    Query q = query(sql, params);
    if (!q.next())
        return std::nullopt;
    return q.getValue(0);
}

std::int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Database::userVersion() {
    auto v = scalar("PRAGMA user_version");
    return v ? static_cast<int>(v->toInt()) : 0;
}

void Database::setUserVersion(int version) {
    // A pragma takes no bound value; the version is a number of our own.
    executeScript("PRAGMA user_version = " + std::to_string(version));
}

bool Database::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void Database::analyze() { executeScript("ANALYZE"); }

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db) : db_(db), depth_(db.transactionDepth_) {
    if (depth_ == 0)
        db_.executeScript("BEGIN IMMEDIATE");
    else
        db_.executeScript("SAVEPOINT korvane_" + std::to_string(depth_));
    ++db_.transactionDepth_;
}

void Transaction::commit() {
    assert(!done_);
    if (depth_ == 0)
        db_.executeScript("COMMIT");
    else
        db_.executeScript("RELEASE korvane_" + std::to_string(depth_));
    done_ = true;
    --db_.transactionDepth_;
}

Transaction::~Transaction() {
    if (done_)
        return;
    --db_.transactionDepth_;
    if (!db_.db_)
        return;
    if (depth_ == 0) {
        sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        std::string name = "korvane_" + std::to_string(depth_);
        sqlite3_exec(db_.db_, ("ROLLBACK TO " + name + "; RELEASE " + name).c_str(), nullptr, nullptr,
                     nullptr);
    }
}

} // namespace korvane
