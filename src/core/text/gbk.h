#pragma once

// GBK text. The program keeps text as UTF-8; GBK bytes are needed only where
// the bytes themselves matter: pinyin initials, the SMS message encoding and
// signature, and fields limited to a number of GBK bytes.
//
// The conversions run through the C library's iconv with the "GBK" code page
// (code page 936 with the euro sign at 0x80). Each thread keeps its own
// converters, so the functions are safe to call from several threads.
//
// None of the functions throws on any input. The only exception they raise is
// std::runtime_error when the C library has no GBK converter at all (a broken
// installation), besides std::bad_alloc.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// UTF-8 to GBK. A character that GBK cannot hold becomes one '?'; every byte
// that is not part of a well-formed UTF-8 sequence becomes one '?'.
std::string utf8ToGbk(std::string_view utf8);

// GBK to UTF-8. A byte sequence that is no GBK character becomes U+FFFD: a
// lead byte with a trail byte of 0x80 or more counts as one bad character,
// otherwise only the single byte is replaced and the next byte is read anew.
std::string gbkToUtf8(std::string_view gbk);

// Number of bytes of utf8ToGbk(utf8).
std::size_t gbkByteLength(std::string_view utf8);

// The longest prefix of utf8 whose GBK form has at most maxBytes bytes. The
// cut never falls inside a character; the prefix is returned as UTF-8.
std::string cutToGbkBytes(std::string_view utf8, std::size_t maxBytes);

} // namespace korvane
