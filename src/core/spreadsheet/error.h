#pragma once

#include <stdexcept>

namespace korvane {

// A spreadsheet file could not be written or read. The text is for the user:
// Chinese, naming the file, saying what went wrong.
class SpreadsheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace korvane
