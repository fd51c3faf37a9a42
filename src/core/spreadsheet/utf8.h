#pragma once

// UTF-8 helpers of the spreadsheet code (not part of its public interface).

#include <string>
#include <string_view>

namespace korvane::spreadsheet_detail {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, at
// most U+10FFFF).
bool isValidUtf8(std::string_view text);

// Text fit for an XML cell: every byte that is not part of a well-formed
// UTF-8 sequence and every control character XML 1.0 forbids (all below 0x20
// but tab, line feed and carriage return) becomes U+FFFD; the noncharacters
// U+FFFE and U+FFFF, which XML 1.0 forbids too, are dropped; at most maxChars
// characters are kept.
std::string xmlSafeText(std::string_view text, std::size_t maxChars);

// Quoted for a message: “text”.
std::string quotedText(std::string_view text);

} // namespace korvane::spreadsheet_detail
