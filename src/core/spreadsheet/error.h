#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// A spreadsheet file could not be written or read. The text is for the user:
// Chinese, naming the file, saying what went wrong.
class SpreadsheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The export file itself could not be made, written or closed (a full disk,
// no permission, a folder gone): errnum is the system's error number, 0 when
// the cause is not known.
class SpreadsheetFileError : public SpreadsheetError {
public:
    SpreadsheetFileError(const std::string& what, int errnum) : SpreadsheetError(what), errnum_(errnum) {}
    int errnum() const { return errnum_; }

private:
    int errnum_;
};

} // namespace korvane
