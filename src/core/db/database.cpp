/*
 * Implements the layer above the engine seam that both engines share: Value conversions, Query
 * stepping over a borrowed engine statement, the connection's statement cache, and nested
 * transactions. Database::query looks up the SQL text in cache_. A stored statement is lent to the
 * Query and its slot is left null. When the Query is destroyed, giveBack resets the statement and
 * puts it back in the slot. A new text gets an empty slot reserved at once, so its statement fills
 * that slot on return. Transaction and Database share transactionDepth_: depth 0 runs the engine's
 * begin statement, and deeper levels use numbered savepoints.
 */
#include "core/db/database.h"
#include "core/db/engine.h"

#include <cassert>
#include <cstdio>

namespace korvane {

namespace {

// Statements built from filters vary; the cache keeps the ones used last.
constexpr std::size_t kMaxCachedStatements = 256;

} // namespace

// ---------------------------------------------------------------- Value

std::string Value::toText() const {
    // Null becomes empty text. Reals use %.15g, which drops trailing zeros: 0.1 gives "0.1" and
    // 1e20 gives "1e+20".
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
    // Reals are cast, so they truncate toward zero: -2.7 gives -2. Text goes through stoll, so
    // "42abc" gives 42, while "abc" or an out-of-range number gives 0 instead of throwing.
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

Query::Query(Database& db, std::unique_ptr<detail::EngineStatement> stmt, bool cached, std::string sql)
    : db_(&db), stmt_(std::move(stmt)), cached_(cached), sql_(std::move(sql)) {}

// After the move, the source's stmt_ is null, so its destructor gives nothing back.
Query::Query(Query&& other) noexcept
    : db_(other.db_), stmt_(std::move(other.stmt_)), cached_(other.cached_), done_(other.done_),
      sql_(std::move(other.sql_)) {}

// Only a cached Query returns its statement. A cursor's statement, or a second copy prepared while
// the text was on loan, is destroyed here with stmt_.
Query::~Query() {
    if (stmt_ && cached_)
        db_->giveBack(sql_, std::move(stmt_));
}

// done_ latches after the last row or after a step that throws, so later calls return false
// without stepping the statement again.
bool Query::next() {
    if (done_)
        return false;
    try {
        if (stmt_->step())
            return true;
    } catch (...) {
        done_ = true;
        throw;
    }
    done_ = true;
    return false;
}

void Query::run() {
    while (next()) {
    }
}

int Query::columnCount() const { return stmt_->columnCount(); }
std::string Query::columnName(int col) const { return stmt_->columnName(col); }
bool Query::isNull(int col) const { return stmt_->isNull(col); }
std::int64_t Query::getInt(int col) const { return stmt_->getInt(col); }
double Query::getDouble(int col) const { return stmt_->getDouble(col); }
std::string Query::getText(int col) const { return stmt_->getText(col); }
// Reads the raw integer count, the same form Value(Money) binds, so amounts round-trip without a
// real number.
Money Query::getMoney(int col) const { return Money::fromRaw(stmt_->getInt(col)); }
Value Query::getValue(int col) const { return stmt_->getValue(col); }

// ---------------------------------------------------------------- Database

Database::Database(std::unique_ptr<detail::Engine> engine, std::filesystem::path file)
    : engine_(std::move(engine)), file_(std::move(file)) {}

// The source's cache is cleared explicitly because a moved-from map is only guaranteed valid, not
// empty.
Database::Database(Database&& other) noexcept
    : engine_(std::move(other.engine_)), file_(std::move(other.file_)), cache_(std::move(other.cache_)),
      useCounter_(other.useCounter_), transactionDepth_(other.transactionDepth_) {
    other.cache_.clear();
}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        // Releases this connection's own statements and engine before taking over the other's.
        close();
        engine_ = std::move(other.engine_);
        file_ = std::move(other.file_);
        cache_ = std::move(other.cache_);
        useCounter_ = other.useCounter_;
        transactionDepth_ = other.transactionDepth_;
        other.cache_.clear();
    }
    return *this;
}

Database::~Database() { close(); }

// Statements are cleared before the engine is reset because each statement belongs to the
// connection.
void Database::close() noexcept {
    // Statements go before the connection they belong to.
    cache_.clear();
    engine_.reset();
}

Database Database::open(const std::filesystem::path& file, std::string_view key) {
    return openFile(file, key, Opening::Existing);
}

Database Database::openForReading(const std::filesystem::path& file, std::string_view key) {
    return openFile(file, key, Opening::ForReading);
}

Database Database::createEmpty(const std::filesystem::path& file, std::string_view key) {
    return openFile(file, key, Opening::Fresh);
}

Database Database::openFile(const std::filesystem::path& file, std::string_view key, Opening how) {
    // The Opening value reaches the engine as a plain int, so the engine depends on the order of
    // the enum's members.
    return Database(detail::openSqliteEngine(file, key, static_cast<int>(how)), file);
}

Database Database::connect(const ServerAddress& address) {
    return Database(detail::openPostgresEngine(address), {});
}

Database::Kind Database::kind() const { return engine_->kind(); }

Query Database::start(std::unique_ptr<detail::EngineStatement> stmt, bool cached, std::string sql,
                      const Params& params) {
    // The Query is built before the count check so that, if it throws, its destructor still
    // returns a cached statement. For example, a statement with two ? and one value fails with "1
    // / 2".
    Query q(*this, std::move(stmt), cached, std::move(sql));
    const int expected = q.stmt_->parameterCount();
    if (expected != static_cast<int>(params.size()))
        throw DbError("参数个数不符：" + std::to_string(params.size()) + " / " + std::to_string(expected), 0, q.sql_);
    q.stmt_->bind(params);
    return q;
}

Query Database::query(std::string_view sql, const Params& params) {
    std::unique_ptr<detail::EngineStatement> stmt;
    bool cached = false;
    auto it = cache_.find(sql);
    std::string text(sql);
    // There are three cases. A stored statement is lent. An entry whose slot is null (on loan)
    // gets a fresh statement that is not cached. A text with no entry is prepared and an empty
    // slot is reserved for it.
    if (it != cache_.end() && it->second.stmt) {
        // Take it out of the cache while it is lent.
        stmt = std::move(it->second.stmt);
        it->second.lastUse = ++useCounter_;
        cached = true;
    } else {
        stmt = engine_->prepare(text, false);
        // A statement already lent out is prepared anew and not cached, so
        // that a caller may run the same statement while iterating it.
        if (it == cache_.end()) {
            if (cache_.size() >= kMaxCachedStatements)
                makeRoomInCache();
            // makeRoomInCache may erase nothing when every entry is on loan, so the size is
            // checked again; if the cache is still full, the new statement goes uncached.
            if (cache_.size() < kMaxCachedStatements) {
                cache_.emplace(text, CachedStatement{nullptr, ++useCounter_});
                cached = true;
            }
        }
    }
    return start(std::move(stmt), cached, std::move(text), params);
}

Query Database::cursor(std::string_view sql, const Params& params) {
    std::string text(sql);
    auto stmt = engine_->prepare(text, true);
    return start(std::move(stmt), false, std::move(text), params);
}

void Database::giveBack(const std::string& sql, std::unique_ptr<detail::EngineStatement> stmt) {
    auto it = cache_.find(sql);
    // The statement is destroyed when its entry was evicted while it was lent, or when the slot
    // already holds a statement.
    if (it == cache_.end() || it->second.stmt)
        return; // dropped
    try {
        stmt->reset();
        it->second.stmt = std::move(stmt);
    } catch (...) {
        // A statement that cannot be reset is not lent again.
        cache_.erase(it);
    }
}

void Database::makeRoomInCache() {
    // Picks the entry with the smallest lastUse among those not on loan. useCounter_ rises with
    // every use, so a smaller value means older.
    auto oldest = cache_.end();
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->second.stmt && (oldest == cache_.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    // When every cached statement is lent out, the new one is not cached.
    if (oldest == cache_.end())
        return;
    cache_.erase(oldest);
}

std::int64_t Database::execute(std::string_view sql, const Params& params) {
    Query q = query(sql, params);
    q.run();
    // The change count is read while q is alive, because q's destructor resets the statement and
    // gives it back.
    return q.stmt_->changes();
}

void Database::executeScript(std::string_view sql) { engine_->executeScript(std::string(sql)); }

std::optional<Value> Database::scalar(std::string_view sql, const Params& params) {
    Query q = query(sql, params);
    // No row gives nullopt. A row whose first column is NULL gives a Value for which isNull() is
    // true.
    if (!q.next())
        return std::nullopt;
    return q.getValue(0);
}

std::int64_t Database::insert(std::string_view sql, const Params& params) {
    // On PostgreSQL the new ID comes from appending RETURNING ID. On the file engine it comes from
    // lastInsertId after execute.
    if (kind() == Kind::PostgreSql) {
        auto id = scalar(std::string(sql) + " RETURNING ID", params);
        if (!id)
            throw DbError("新增记录没有返回编号", 0, std::string(sql));
        return id->toInt();
    }
    execute(sql, params);
    return engine_->lastInsertId();
}

int Database::userVersion() { return engine_->userVersion(); }

void Database::setUserVersion(int version) { engine_->setUserVersion(version); }

bool Database::inTransaction() const { return engine_ && engine_->inTransaction(); }

void Database::analyze() { engine_->analyze(); }

std::string Database::describe() const { return engine_->describe(); }

void Database::lockUntilCommit(std::string_view key) { engine_->lockUntilCommit(key); }

void Database::listen(std::string_view channel) { engine_->listen(channel); }

void Database::notify(std::string_view channel, std::string_view message) { engine_->notify(channel, message); }

std::vector<std::string> Database::takeNotifications(std::string_view channel) {
    return engine_->takeNotifications(channel);
}

void Database::injectFailure(std::string_view table, std::string_view operation, std::string_view message) {
    engine_->injectFailure(table, operation, message);
}

void Database::removeFailure(std::string_view table, std::string_view operation) {
    engine_->removeFailure(table, operation);
}

void Database::interruptSteps(bool on) { engine_->interruptSteps(on); }

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db) : db_(db), depth_(db.transactionDepth_) {
    // depth_ is read before the increment: the outer transaction is 0, the first nested one is
    // savepoint korvane_1, and so on.
    if (depth_ == 0)
        db_.executeScript(db_.engine_->beginStatement());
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
    // done_ and the depth change only after COMMIT or RELEASE succeeds. If that statement throws,
    // the destructor still decrements the depth and rolls back.
    done_ = true;
    --db_.transactionDepth_;
}

Transaction::~Transaction() {
    if (done_)
        return;
    // The depth drops even when the connection has been closed, which keeps the counter matched
    // with construction.
    --db_.transactionDepth_;
    if (!db_.engine_)
        return;
    if (depth_ == 0) {
        db_.engine_->runQuietly("ROLLBACK");
    } else {
        std::string name = "korvane_" + std::to_string(depth_);
        // ROLLBACK TO undoes the savepoint's changes but leaves the savepoint open, so RELEASE
        // follows to remove it. The outer transaction continues.
        db_.engine_->runQuietly("ROLLBACK TO " + name + "; RELEASE " + name);
    }
}

} // namespace korvane
