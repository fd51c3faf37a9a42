// The failure log: every failure a user was shown, with what the office's
// administrator (or we) need to find its cause — for a database failure the
// statement text and the engine's extended code, never a bound value (so no
// password, key or typed text reaches the file), never the database key.
// Logs/korvane.log in the home folder, capped in size; when full it becomes
// korvane.log.1 (one older file kept) and a new file starts.
#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvane {

class FailureLog {
public:
    static constexpr std::size_t kDefaultMaxBytes = 1024 * 1024;

    explicit FailureLog(std::filesystem::path file, std::size_t maxBytes = kDefaultMaxBytes);

    // Appends one entry (time, kind, text on one line; a multi-line text is
    // kept on that line) and returns its line number in the current file,
    // or 0 when the file cannot be written (the failure is still shown).
    long write(std::string_view kind, std::string_view text);

    // The entry for a caught exception: a database failure with its code and
    // statement, any other with its type's kind.
    long write(const std::exception& e);

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::size_t maxBytes_;
};

} // namespace korvane
