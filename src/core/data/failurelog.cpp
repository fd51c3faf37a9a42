/*
 * Appends one-line, time-stamped entries to a size-capped log file and turns caught exceptions
 * into such entries. Each write makes the folder, renames the file to the same name plus .1 when
 * the new entry would push it past the cap, counts the lines of the current file to get the
 * entry's number, and then appends.
 */
#include "core/data/failurelog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <typeinfo>

#include "core/db/database.h"
#include "core/spreadsheet/error.h"

namespace korvane {

namespace {

// Newlines and carriage returns become spaces so that one entry is always one line and the line
// number returned by write stays true.
std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        out += (c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

// Local time to the second; the 32-byte buffer holds the 19 characters this format yields.
std::string now() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

long countLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    long n = 0;
    for (char c; in.get(c);)
        n += c == '\n';
    return n;
}

} // namespace

FailureLog::FailureLog(std::filesystem::path file, std::size_t maxBytes)
    : file_(std::move(file)), maxBytes_(maxBytes) {}

long FailureLog::write(std::string_view kind, std::string_view text) {
    std::error_code ec;
    // The error is ignored here; a folder that cannot be made shows up later as a failed append
    // and a return of 0.
    std::filesystem::create_directories(file_.parent_path(), ec);
    const std::string entry = now() + " [" + std::string(kind) + "] " + oneLine(text) + "\n";
    auto size = std::filesystem::file_size(file_, ec);
    // A missing file sets ec and skips the size check. Example: with a 1048576-byte cap, a
    // 1048500-byte file and an 80-byte entry, 1048580 passes the cap, so the file becomes .1 and
    // the entry starts a new file.
    if (!ec && size + entry.size() > maxBytes_) {
        auto older = file_;
        older += ".1";
        std::filesystem::rename(file_, older, ec);
    }
    // Counted after any rename, so the number refers to the file the entry actually lands in.
    const long line = countLines(file_) + 1;
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    out << entry;
    out.flush();
    // The flush makes a failed write show in the stream state before it is tested.
    return out ? line : 0;
}

// The database error is tested first because it adds its code and statement; the other kinds carry
// only what() under a kind name.
long FailureLog::write(const std::exception& e) {
    if (auto db = dynamic_cast<const DbError*>(&e)) {
        std::string text = std::string(db->what()) + " (code " + std::to_string(db->code()) + ")";
        if (!db->statement().empty())
            text += " statement: " + db->statement();
        return write("database", text);
    }
    if (dynamic_cast<const SpreadsheetError*>(&e))
        return write("spreadsheet", e.what());
    if (dynamic_cast<const std::filesystem::filesystem_error*>(&e) || dynamic_cast<const std::ios_base::failure*>(&e))
        return write("file", e.what());
    // Other runtime errors carry a text for the user (a file that cannot be
    // written ...); anything else is a fault of the program.
    const char* kind = dynamic_cast<const std::runtime_error*>(&e) ? "failure" : "internal";
    // The type name from typeid has an implementation-defined form.
    return write(kind, std::string(typeid(e).name()) + ": " + e.what());
}

} // namespace korvane
