// The one connection to the book — an encrypted database file, or in the
// server edition a PostgreSQL database — reached through prepared
// statements with bound values (? placeholders on both engines), cached
// statements, transactions and schema versions. What differs between the
// engines lives behind the seam of core/db/engine.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/db/serveraddress.h"
#include "core/text/money.h"

namespace korvane {

// Any failure of the database engine; what() is the text shown to the user.
// code() is the engine's extended result code and statement() the SQL text
// that failed (never its bound values), for the failure log.
// conflict() tells a failure that another connection's change caused (a
// number or name taken at the same moment, a serialisation failure, a
// deadlock, a lock that did not come free): running the whole transaction
// again may succeed.
class DbError : public std::runtime_error {
public:
    DbError(const std::string& message, int code = 0, std::string statement = {}, bool conflict = false)
        : std::runtime_error(message), code_(code), statement_(std::move(statement)), conflict_(conflict) {}
    int code() const { return code_; }
    const std::string& statement() const { return statement_; }
    bool conflict() const { return conflict_; }

private:
    int code_;
    std::string statement_;
    bool conflict_;
};

// The key does not open the file, or the file is not a book at all.
class WrongKeyError : public DbError {
public:
    using DbError::DbError;
};

// The text shown when a key does not open the file or the file is not a book.
inline constexpr const char* kWrongKeyMessage = "数据库密码错误或数据库文件已损坏";
// A blank key would leave the file unencrypted: it is never accepted.
inline constexpr const char* kBlankKeyMessage =
    "数据库密码不能为空：请在 korvane.ini 的 [Database] Password 中设置数据库密码";
// The start of the refusal of a file the program may not write (its path follows).
inline constexpr const char* kReadOnlyMessage = "数据库文件只读，无法保存数据，请检查文件及其文件夹的写权限：";

// A value travelling to or from the database. Money travels as its raw count
// of ten-thousandths.
class Value {
public:
    using Variant = std::variant<std::monostate, std::int64_t, double, std::string>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(long v) : v_(std::int64_t{v}) {}
    Value(long long v) : v_(std::int64_t{v}) {}
    // An amount must never travel as a real number: a double does not bind
    // (Money or an integer does). A real read back from the file is made
    // by name.
    Value(double) = delete;
    Value(float) = delete;
    static Value real(double v) {
        Value out;
        out.v_ = v;
        return out;
    }
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(Money m) : v_(m.raw()) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    const Variant& variant() const { return v_; }
    // The value as text: integers in decimal, null as empty text.
    std::string toText() const;
    std::int64_t toInt() const;

    bool operator==(const Value&) const = default;

private:
    Variant v_;
};

using Params = std::vector<Value>;

class Database;
namespace detail {
class Engine;
class EngineStatement;
} // namespace detail

// One running statement. It borrows a prepared statement from the
// connection's cache and gives it back, reset, when it goes out of scope.
class Query {
public:
    Query(Query&& other) noexcept;
    Query& operator=(Query&&) = delete;
    Query(const Query&) = delete;
    ~Query();

    // Steps to the next row; false when there are no more rows.
    bool next();
    // Steps until done (for statements that return no rows).
    void run();

    int columnCount() const;
    std::string columnName(int col) const;
    bool isNull(int col) const;
    std::int64_t getInt(int col) const;
    double getDouble(int col) const;
    std::string getText(int col) const;
    Money getMoney(int col) const;
    Value getValue(int col) const;

private:
    friend class Database;
    Query(Database& db, std::unique_ptr<detail::EngineStatement> stmt, bool cached, std::string sql);

    Database* db_;
    std::unique_ptr<detail::EngineStatement> stmt_;
    bool cached_;
    bool done_ = false;
    std::string sql_;
};

class Database {
public:
    enum class Kind { SqlCipher, PostgreSql };

    // Opens an existing book for reading and writing. Throws DbError when the
    // key is blank, the file is missing or may not be written, and
    // WrongKeyError when the key does not open it; the file is left untouched.
    static Database open(const std::filesystem::path& file, std::string_view key);
    // Opens a book only to read it (a check, a print, a backup on read-only
    // media): a file that may not be written is no refusal then.
    static Database openForReading(const std::filesystem::path& file, std::string_view key);
    // Creates a new, empty encrypted file (no tables) at a path that must not
    // exist yet. A blank key is refused: there is never an unencrypted book.
    static Database createEmpty(const std::filesystem::path& file, std::string_view key);
    // Connects to a server book. Throws DbError when the server cannot be
    // reached or refuses the login (the password never appears in the text).
    static Database connect(const ServerAddress& address);

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Prepares (or takes from the cache) a statement and binds the values in
    // order to its ? placeholders.
    Query query(std::string_view sql, const Params& params = {});
    // Runs a statement that returns no rows; returns the number of changed rows.
    std::int64_t execute(std::string_view sql, const Params& params = {});
    // Runs several statements given as literal SQL text (schema scripts only).
    void executeScript(std::string_view sql);
    // The first column of the first row, if there is a row.
    std::optional<Value> scalar(std::string_view sql, const Params& params = {});
    // Runs an INSERT into a table with an ID column and returns the new
    // row's ID.
    std::int64_t insert(std::string_view sql, const Params& params = {});
    // Like query(), for a result that may be very long (a list window): the
    // server engine reads it a batch at a time. Not cached.
    Query cursor(std::string_view sql, const Params& params = {});

    Kind kind() const;
    int userVersion();
    void setUserVersion(int version);
    bool inTransaction() const;
    // Refreshes the planner's statistics (after bulk loads).
    void analyze();
    // The file of a file book (empty for a server book).
    const std::filesystem::path& file() const { return file_; }
    // The book for the login dialog and the status bar: the file's path or
    // the server and database, never a password.
    std::string describe() const;
    // Inside a transaction: waits for, and holds until it ends, the lock of
    // the key, so that two connections drawing numbers of one table take
    // turns (the file book's writers take turns anyway).
    void lockUntilCommit(std::string_view key);
    // The other programs on a server book: listen on a channel, tell them
    // something (delivered at the commit when a transaction is open), take
    // what they told since the last look (never what this program told).
    // A file book has one program at a time: nothing is sent or received.
    void listen(std::string_view channel);
    void notify(std::string_view channel, std::string_view message);
    std::vector<std::string> takeNotifications(std::string_view channel);
    // Tests only: every later change of the operation (INSERT, UPDATE,
    // DELETE) on the table fails with the message.
    void injectFailure(std::string_view table, std::string_view operation, std::string_view message);
    void removeFailure(std::string_view table, std::string_view operation);
    // Tests only: while on, every step of a running statement fails.
    void interruptSteps(bool on);

    // Number of statements kept prepared.
    std::size_t cachedStatements() const { return cache_.size(); }
    // Whether a statement of this text is kept prepared.
    bool caches(std::string_view sql) const { return cache_.find(sql) != cache_.end(); }

    // How a file is opened (the engine's business).
    enum class Opening { Existing, Fresh, ForReading };

private:
    friend class Query;
    friend class Transaction;
    Database(std::unique_ptr<detail::Engine> engine, std::filesystem::path file);
    static Database openFile(const std::filesystem::path& file, std::string_view key, Opening how);
    void giveBack(const std::string& sql, std::unique_ptr<detail::EngineStatement> stmt);
    Query start(std::unique_ptr<detail::EngineStatement> stmt, bool cached, std::string sql, const Params& params);
    void close() noexcept;

    std::unique_ptr<detail::Engine> engine_;
    std::filesystem::path file_;
    // Cached statements by SQL text; a null statement is one that is lent
    // out. When the cache is full, the statement used longest ago that is
    // not lent out makes room for a new one.
    struct CachedStatement {
        std::unique_ptr<detail::EngineStatement> stmt;
        std::uint64_t lastUse = 0;
    };
    void makeRoomInCache();
    std::map<std::string, CachedStatement, std::less<>> cache_;
    std::uint64_t useCounter_ = 0;
    int transactionDepth_ = 0;
};

// All statements between construction and commit() stand or fall together.
// Without commit(), the destructor rolls everything back. Transactions nest:
// an inner one is a savepoint of the outer one.
class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Database& db_;
    int depth_;
    bool done_ = false;
};

// Runs fn in one transaction and commits it. When the transaction fails
// because of another connection's change at the same moment (conflict()),
// it runs the whole of it again, a few times, before the failure is
// reported; fn must therefore read what it decides on inside it. Inside an
// outer transaction it is one savepoint, without retries (the outer one
// decides).
template <class F> auto runTransaction(Database& db, F&& fn, int attempts = 10) {
    for (int attempt = 1;; ++attempt) {
        const bool outer = !db.inTransaction();
        try {
            Transaction tx(db);
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                tx.commit();
                return;
            } else {
                auto result = fn();
                tx.commit();
                return result;
            }
        } catch (const DbError& e) {
            if (!outer || !e.conflict() || attempt >= attempts)
                throw;
        }
    }
}

} // namespace korvane
