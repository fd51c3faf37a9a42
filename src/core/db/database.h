// The one connection to the book: an encrypted database file reached through
// prepared statements with bound values, cached statements, transactions and
// schema migrations.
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
#include <variant>
#include <vector>

#include "core/text/money.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korvane {

// Any failure of the database engine; what() is the text shown to the user.
// code() is the engine's extended result code and statement() the SQL text
// that failed (never its bound values), for the failure log.
class DbError : public std::runtime_error {
public:
    DbError(const std::string& message, int code = 0, std::string statement = {})
        : std::runtime_error(message), code_(code), statement_(std::move(statement)) {}
    int code() const { return code_; }
    const std::string& statement() const { return statement_; }

private:
    int code_;
    std::string statement_;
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
    Query(Database& db, sqlite3_stmt* stmt, bool cached, std::string sql);
    void check(int rc) const;

    Database* db_;
    sqlite3_stmt* stmt_;
    bool cached_;
    bool done_ = false;
    std::string sql_;
};

class Database {
public:
    enum class Mode { OpenExisting, CreateNew };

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

    std::int64_t lastInsertId() const;
    int userVersion();
    void setUserVersion(int version);
    bool inTransaction() const;
    // Refreshes the planner's statistics (after bulk loads).
    void analyze();
    // Changes the key of the open file in place (used on copies only).
    const std::filesystem::path& file() const { return file_; }
    sqlite3* handle() const { return db_; }

    // Number of statements kept prepared.
    std::size_t cachedStatements() const { return cache_.size(); }
    // Whether a statement of this text is kept prepared.
    bool caches(std::string_view sql) const { return cache_.find(sql) != cache_.end(); }

private:
    friend class Query;
    friend class Transaction;
    Database(sqlite3* db, std::filesystem::path file);
    enum class Opening { Existing, Fresh, ForReading };
    static Database openFile(const std::filesystem::path& file, std::string_view key, Opening how);
    void configure(std::string_view key, Opening how);
    void giveBack(const std::string& sql, sqlite3_stmt* stmt);
    [[noreturn]] void fail(int rc, std::string_view what) const;
    void close() noexcept;

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    // Cached statements by SQL text; a null statement is one that is lent
    // out. When the cache is full, the statement used longest ago that is
    // not lent out makes room for a new one.
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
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

} // namespace korvane
