/*
 * Tests the GBK helpers. UTF-8 is converted to GBK and back, with '?' written for what GBK lacks
 * or for broken UTF-8, and U+FFFD for GBK bytes that decode to nothing. Text is also measured and
 * cut by the number of bytes it would take in GBK, without splitting a character.
 */
#include "core/text/gbk.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace korvane {
namespace {

std::string repeat(const std::string& piece, std::size_t count) {
    std::string result;
    for (std::size_t k = 0; k < count; ++k) {
        result += piece;
    }
    return result;
}

TEST(Gbk, EncodesAndDecodesChineseAndAscii) {
    const std::string text = "车辆管理 No.12 京A12345 张三";
    const std::string gbk = utf8ToGbk(text);
    // ASCII passes through byte for byte, while each Chinese character becomes two bytes.
    EXPECT_EQ(std::string("\xB3\xB5\xC1\xBE\xB9\xDC\xC0\xED No.12 \xBE\xA9") + "A12345 \xD5\xC5\xC8\xFD",
              gbk);
    EXPECT_EQ(text, gbkToUtf8(gbk));

    // Longer than the conversion buffers.
    const std::string longText = repeat("张z", 5000);
    // Each "张z" takes three GBK bytes, so the result is 15000 bytes long.
    EXPECT_EQ(repeat("\xD5\xC5z", 5000), utf8ToGbk(longText));
    EXPECT_EQ(longText, gbkToUtf8(utf8ToGbk(longText)));
}

TEST(Gbk, ReplacesWhatCannotBeEncoded) {
    struct Case {
        const char* label;
        std::string utf8;
        std::string gbk;
    };
    const std::vector<Case> cases = {
        {"emoji outside GBK", "a\xF0\x9F\x98\x80z", "a?z"},
        {"Latin letter outside GBK", "\xC5\x93", "?"},
        {"stray continuation byte", "a\x80z", "a?z"},
        {"bytes that never occur in UTF-8", "\xFF\xFE", "??"},
        {"truncated sequence before ASCII", "\xE5\xBCz", "??z"},
        {"truncated sequence at the end", "a\xE5\xBC", "a??"},
        {"GBK bytes are no UTF-8", "\xD5\xC5\xC8\xFD", "????"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"encoded surrogate", "\xED\xA0\x80", "???"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"many bad bytes", repeat("\xFF", 3000), repeat("?", 3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.gbk, utf8ToGbk(c.utf8));
    }
}

TEST(Gbk, ReplacesWhatCannotBeDecoded) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* label;
        std::string gbk;
        std::string utf8;
    };
    // A pair whose trail byte is in the high range is consumed as one unknown character. An ASCII
    // or control byte after a lead byte is kept, and only the lead becomes U+FFFD.
    const std::vector<Case> cases = {
        {"lone lead byte at the end", "a\x81", "a" + fffd},
        {"byte 0xFF", "\xFFz", fffd + "z"},
        {"unassigned code with a high trail byte is one character", "\xAA\xA1z", fffd + "z"},
        {"unassigned code with an ASCII trail byte keeps the ASCII", "\xA2\x41", fffd + "A"},
        {"lead byte before a control byte", "\x81\x0A", fffd + "\n"},
        {"many bad bytes", repeat("\xFF", 3000), repeat(fffd, 3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.utf8, gbkToUtf8(c.gbk));
    }
}

TEST(Gbk, MeasuresAndCutsByGbkBytes) {
    EXPECT_EQ(5u, gbkByteLength("张三a"));
    EXPECT_EQ(0u, gbkByteLength(""));
    EXPECT_EQ(3u, gbkByteLength("张\xF0\x9F\x98\x80")); // the emoji counts as its '?'

    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::string expected;
    };
    // Cuts keep whole characters. At 3 bytes, "张三abc" stops after "张" because "三" would need bytes
    // 3 and 4. The emoji counts one byte for its '?', so "张" plus the emoji fills 3. Three
    // thousand "张" cut at 2049 bytes keep 1024 characters, or 2048 bytes.
    const std::vector<Case> cases = {
        {"张三abc", 0, ""},
        {"张三abc", 1, ""},
        {"张三abc", 3, "张"},
        {"张三abc", 4, "张三"},
        {"张三abc", 5, "张三a"},
        {"张三abc", 7, "张三abc"},
        {"张三abc", 100, "张三abc"},
        {"a张", 2, "a"},
        {"张\xF0\x9F\x98\x80三", 3, "张\xF0\x9F\x98\x80"},
        {"张\xE5\xBCz", 4, "张\xE5\xBC"},
        {repeat("张", 3000), 2049, repeat("张", 1024)},
        {repeat("张", 3000), 5000, repeat("张", 2500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20) + " at " + std::to_string(c.maxBytes));
        EXPECT_EQ(c.expected, cutToGbkBytes(c.text, c.maxBytes));
    }
}

} // namespace
} // namespace korvane
