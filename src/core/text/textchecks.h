// Small checks of typed text shared by the editors.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/text/refusal.h"

namespace korvane {

// Empty, or only blanks, tabs and line breaks: a required field left empty.
inline bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Characters of a UTF-8 text (continuation bytes are not counted): what a
// column's width limits.
inline int characterCount(std::string_view text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The refusal of a required field left empty: a list ("请选择") or a typed
// field ("请录入"), named twice ("车牌号 不能为空！请选择 车牌号！").
inline std::string emptyChoice(std::string_view name) {
    return std::string(name) + " 不能为空！请选择 " + std::string(name) + "！";
}
inline std::string emptyTyped(std::string_view name) {
    return std::string(name) + " 不能为空！请录入 " + std::string(name) + "！";
}

// A required field of an entry form: its value, its name in the refusal,
// typed (请录入) or chosen from a list (请选择), and the column whose field
// then takes the focus.
struct RequiredField {
    const std::string& value;
    const char* name;
    bool typed;
    const char* column;
};

// The refusal of the first empty field, in the order given; none when all
// are filled.
inline Refusal firstEmpty(std::initializer_list<RequiredField> fields) {
    for (const RequiredField& f : fields)
        if (f.value.empty())
            return {f.typed ? emptyTyped(f.name) : emptyChoice(f.name), f.column};
    return {};
}

} // namespace korvane
