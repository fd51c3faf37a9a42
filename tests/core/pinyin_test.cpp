/*
 * Tests the two pinyin converters against tables of cases: UTF-8 text goes through ChineseToPinyin
 * and raw GBK bytes through ChineseToPinyinGbk, and each case gives flags and a maximum output
 * length. The cases show flags 2 giving capital initials, 3 giving whole syllables, an added 4
 * keeping blanks, hyphens and other symbols, and a character with no reading showing as ? unless
 * flags are 0. The last test sweeps the GB2312 code space: every Chinese character there must
 * yield one capital letter, and the symbol rows must yield ?.
 */
#include "core/text/pinyin.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/text/gbk.h"

namespace korvane {
namespace {

// Builds long inputs, such as 300 copies of one character, for the length cut.
std::string repeat(const std::string& piece, int count) {
    std::string result;
    for (int k = 0; k < count; ++k) {
        result += piece;
    }
    return result;
}

// flags and maxLength go straight to the converter, and expected is compared with the whole
// result.
struct Case {
    const char* label;
    std::string input;
    int flags;
    int maxLength;
    std::string expected;
};

// Both converters share this signature, so one runner serves both tables; the label tags any
// failure.
void runCases(const std::vector<Case>& cases, std::string (*convert)(std::string_view, int, int)) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.expected, convert(c.input, c.flags, c.maxLength));
    }
}

// UTF-8 text as the forms pass it; flags 2 and maxLength 255 are what every
// form uses.
TEST(ChineseToPinyin, ConvertsUtf8Text) {
    // maxLength counts output bytes and may cut inside a syllable, so 张三李四 with whole syllables
    // and maxLength 3 gives ZHA; a maxLength of 0 or below, or negative flags, gives an empty
    // result.
    const std::vector<Case> cases = {
        {"initials", "张三", 2, 255, "ZS"},
        {"whole syllables", "张三", 3, 255, "ZHANGSAN"},
        {"plate: letters and digits kept", "京A12345", 2, 255, "JA12345"},
        {"ASCII letters upper-cased", "abc", 2, 255, "ABC"},
        {"blank and hyphen dropped", "王 小-明", 2, 255, "WXM"},
        {"blank and hyphen kept with flag 4", "王 小-明", 6, 255, "W X-M"},
        {"ASCII symbols upper-cased when kept", "a-b", 4, 255, "A-B"},
        {"role name", "系统管理员", 2, 255, "XTGLY"},
        {"unit name", "本单位", 2, 255, "BDW"},
        {"common reading of che and liang", "车辆", 3, 255, "CHELIANG"},
        {"lue written with u", "略", 3, 255, "LUE"},
        {"u with diaeresis written v", "吕女", 3, 255, "LVNV"},
        {"rarer syllables at the end of the list", "诶岑耨嗯", 3, 255, "EICENNOUN"},
        {"everyday reading of chang", "长安", 3, 255, "CHANGAN"},
        {"first and last GB2312 characters", "啊齄", 3, 255, "AZHA"},
        {"GBK extension (lead 0x81..0xA0)", "丂們張", 3, 255, "KAOMENZHANG"},
        {"GBK extension (lead 0xAA..0xFD)", "車輛", 2, 255, "CL"},
        {"compatibility ideograph at 0xFD9C", "\xEF\xA4\xAC", 2, 255, "L"},
        {"ideographic comma (row 0xA1) has no reading", "、", 2, 255, "?"},
        {"no reading gives nothing with flags 0", "、", 0, 255, ""},
        {"symbols of rows 0xA1..0xA9", "§ā─〇", 2, 255, "????"},
        {"circled one and hao", "①号", 2, 255, "1H"},
        {"Roman numeral twelve", "Ⅻ", 2, 255, "12"},
        {"first and last of every number-form range", "ⅰⅹ⒈⒛⑴⒇①⑩㈠㈩ⅠⅫ", 2, 255, "110120120110110112"},
        {"full-width letter and digit keep their case", "ａ１", 2, 255, "a1"},
        {"full-width comma dropped", "，", 2, 255, ""},
        {"full-width comma kept with flag 4", "，", 4, 255, ","},
        {"theta is whole in initials mode", "θ", 2, 255, "TH"},
        {"small Greek letters in order", "αβγδεζηθικλμνξοπρστυφχψω", 2, 255, "ABGDEZETHIKLMNXOPRSTUPHKHPSO"},
        {"capital Greek letters", "ΑΘΩ", 2, 255, "ATHO"},
        {"character outside GBK is the ASCII '?': dropped", "张😀三", 2, 255, "ZS"},
        {"character outside GBK is the ASCII '?': kept", "张😀三", 6, 255, "Z?S"},
        {"300 characters cut to 255", repeat("张", 300), 2, 255, repeat("Z", 255)},
        {"cut inside a syllable", "张三李四", 3, 3, "ZHA"},
        {"maxLength 0", "张三", 2, 0, ""},
        {"negative maxLength", "张三", 2, -1, ""},
        {"negative flags", "张三", -1, 255, ""},
        {"negative flags with other bits", "张三", -2, 255, ""},
        {"empty text", "", 7, 255, ""},
    };
    runCases(cases, ChineseToPinyin);
}

// Raw GBK bytes, including sequences no converter would produce.
TEST(ChineseToPinyin, ConvertsGbkBytes) {
    // The bytes are passed unconverted, so single bytes, lone lead bytes and codes outside the
    // table can be tested; the cut counts bytes, so with maxLength 4 the whole-syllable output
    // stops at ZHAN.
    const std::vector<Case> cases = {
        {"zhang san", "\xD5\xC5\xC8\xFD", 2, 255, "ZS"},
        {"lone trailing lead byte dropped", "AB\x81", 2, 255, "AB"},
        {"lone trailing lead byte kept with flag 4", "AB\x81", 6, 255, "AB\x81"},
        {"lead byte before a byte below 0x40 is single", "\x81\x31", 2, 255, "1"},
        {"euro sign 0x80 is single-byte", "\x80", 2, 255, ""},
        {"euro sign 0x80 kept with flag 4", "\x80", 4, 255, "\x80"},
        {"lead byte 0xFE has no reading", "\xFE\x40", 2, 255, "?"},
        {"trail byte 0xFF has no reading", "\xB0\xFF", 2, 255, "?"},
        {"lead byte 0xFF has no reading", "\xFF\xFF", 2, 255, "?"},
        {"row 0xA2 below 0xA1 has no reading", "\xA2\xA0", 2, 255, "?"},
        {"row 0xA2 between the number ranges is empty", "\xA2\xB0", 2, 255, ""},
        {"row 0xA6 outside the letters has no reading", "\xA6\xB9", 2, 255, "?"},
        {"full-width capital", "\xA3\xC1", 2, 255, "A"},
        {"unassigned GBK code has no reading", "\xD7\xFA", 2, 255, "?"},
        {"cut counts bytes", "\xD5\xC5\xC8\xFD", 3, 4, "ZHAN"},
    };
    runCases(cases, ChineseToPinyinGbk);
}

// Every GB2312 Chinese character has a reading and every symbol in rows
// 0xA1..0xA9 outside the number forms, full-width ASCII and Greek has none.
TEST(ChineseToPinyin, ReadingTableCoversChineseRowsOnly) {
    std::string withoutReading;
    // Lead bytes B0..F7 with trails A1..FE cover the Chinese rows of GB2312.
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA) {
                continue; // the five unassigned codes at the end of row 0xD7
            }
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string piece = ChineseToPinyinGbk(code, 2, 255);
            // In initials mode a character with a reading gives exactly one capital letter;
            // anything else counts as missing.
            if (piece.size() != 1 || piece[0] < 'A' || piece[0] > 'Z') {
                // Failures are gathered as UTF-8 so the failure message shows the characters
                // themselves.
                withoutReading += gbkToUtf8(code) + " ";
            }
        }
    }
    EXPECT_EQ("", withoutReading);

    std::string symbolsWithPiece;
    // Trails start at 0x40, so the GBK codes of each symbol row are swept too, and each code must
    // give ? in initials mode.
    for (int lead : {0xA1, 0xA4, 0xA5, 0xA7, 0xA8, 0xA9}) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            if (ChineseToPinyinGbk(code, 2, 255) != "?") {
                symbolsWithPiece += gbkToUtf8(code) + " ";
            }
        }
    }
    EXPECT_EQ("", symbolsWithPiece);
}

} // namespace
} // namespace korvane
