#pragma once

// Pinyin initials of a name, stored beside it (column thePY) so that a user
// can find a person, department, part or lookup entry by typing a few Latin
// letters: 张三 gives ZS.

#include <string>
#include <string_view>

namespace korvane {

// Flag bits of ChineseToPinyin.
inline constexpr int kPinyinWholeSyllables = 1; // ZHANG instead of Z
inline constexpr int kPinyinMarkUnknown = 2;    // a character without a reading gives "?"
inline constexpr int kPinyinKeepOthers = 4;     // keep blanks, punctuation and other symbols

// Pinyin of a UTF-8 text, as UTF-8. The text is taken in its GBK form (a
// character GBK lacks counts as the single-byte '?'), each character gives
// one piece, and the result is cut to its first maxLength characters.
// A negative flags value gives the empty text. Names are saved with
// flags 2 (kPinyinMarkUnknown) and maxLength 255.
std::string ChineseToPinyin(std::string_view text, int flags, int maxLength);

// The same on GBK bytes: input and result are GBK byte strings. Every byte of
// the result is one character; the cut to maxLength counts bytes.
std::string ChineseToPinyinGbk(std::string_view gbkBytes, int flags, int maxLength);

} // namespace korvane
