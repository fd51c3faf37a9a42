// The engine seam: what a database engine must do for `Database`. Everything
// that differs between the file book (SQLCipher) and the server book
// (PostgreSQL) lives behind these two interfaces; `Database` and `Query`
// above them are the same for both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/database.h"

namespace korvane::detail {

// One prepared statement of an engine.
class EngineStatement {
public:
    virtual ~EngineStatement() = default;
    virtual int parameterCount() const = 0;
    // Binds every value in order to the ? placeholders; the next step()
    // starts the statement anew.
    virtual void bind(const Params& params) = 0;
    // Steps to the next row; false when done. Throws DbError.
    virtual bool step() = 0;
    // Forgets the run and the bound values, so that the statement can be lent again.
    virtual void reset() = 0;
    // Rows changed by the last run of an INSERT, UPDATE or DELETE.
    virtual std::int64_t changes() const = 0;

    virtual int columnCount() const = 0;
    virtual std::string columnName(int col) const = 0;
    virtual bool isNull(int col) const = 0;
    virtual std::int64_t getInt(int col) const = 0;
    virtual double getDouble(int col) const = 0;
    virtual std::string getText(int col) const = 0;
    virtual Value getValue(int col) const = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual Database::Kind kind() const = 0;
    // A statement of the program's SQL text (with ? placeholders). A
    // streaming one reads a long result a batch at a time.
    virtual std::unique_ptr<EngineStatement> prepare(const std::string& sql, bool streaming) = 0;
    virtual void executeScript(const std::string& sql) = 0;
    virtual std::int64_t lastInsertId() const = 0;
    virtual bool inTransaction() const = 0;
    // The statement that opens an outer transaction.
    virtual const char* beginStatement() const = 0;
    // Runs a rollback statement, ignoring any failure (destructors).
    virtual void runQuietly(const std::string& sql) noexcept = 0;
    virtual int userVersion() = 0;
    virtual void setUserVersion(int version) = 0;
    virtual void analyze() = 0;
    virtual std::string describe() const = 0;
    // Holds, until the transaction ends, the lock that serialises the
    // writers of one key (a document table's numbers).
    virtual void lockUntilCommit(std::string_view key) = 0;
    // Messages between the programs on one book: a program listens on a
    // channel, tells the others (at the commit of the transaction, if one
    // is open), and takes what the others told since it last looked.
    virtual void listen(std::string_view channel) = 0;
    virtual void notify(std::string_view channel, std::string_view message) = 0;
    virtual std::vector<std::string> takeNotifications(std::string_view channel) = 0;
    // A trigger that refuses every change of the operation on the table
    // with the message (tests make a later statement of a change fail).
    virtual void injectFailure(std::string_view table, std::string_view operation, std::string_view message) = 0;
    virtual void removeFailure(std::string_view table, std::string_view operation) = 0;
    // Tests only: while on, every step of a statement is interrupted.
    virtual void interruptSteps(bool on) = 0;
};

std::unique_ptr<Engine> openSqliteEngine(const std::filesystem::path& file, std::string_view key, int how);
std::unique_ptr<Engine> openPostgresEngine(const ServerAddress& address);

} // namespace korvane::detail
