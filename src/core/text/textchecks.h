// Small checks of typed text shared by the editors.
#pragma once

#include <string_view>

namespace korvane {

// Empty, or only blanks, tabs and line breaks: a required field left empty.
inline bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Characters of a UTF-8 text (continuation bytes are not counted): what a
// column's width limits.
inline int characterCount(std::string_view text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace korvane
