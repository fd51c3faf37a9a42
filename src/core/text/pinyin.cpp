/*
 * Turns GBK text into Latin pinyin pieces, with at most one piece per character, for the name
 * initials described in pinyin.h. ChineseToPinyinGbk walks the bytes. A byte below 0x81, or one
 * without a valid trail byte after it, is a single-byte character, and every other pair is a
 * double-byte code. Rows 0xA2, 0xA3 and 0xA6 are answered from small local tables, and every other
 * pair goes through readingOf, which finds a syllable number in the generated reading table and
 * maps it into kSyllables. ChineseToPinyin wraps the GBK version with UTF-8 to GBK conversion on
 * both sides, and the flags choose whole syllables or initials, "?" for unknown codes, and whether
 * other bytes are kept.
 */
#include "core/text/pinyin.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/text/gbk.h"

namespace korvane {

namespace pinyin_data {
// One syllable number per double-byte GBK code (0 = no reading), defined in
// the generated pinyin_table.cpp.
inline constexpr int kLeadCount = 126;  // lead bytes 0x81..0xFE
// With 191 trail bytes per lead byte, each lead byte owns one row of 191 entries, and the table
// holds 126 × 191 = 24066 numbers.
inline constexpr int kTrailCount = 191; // trail bytes 0x40..0xFE
// Read only through readingOf, which checks both bytes against these ranges before it indexes.
extern const std::uint16_t kReadingTable[kLeadCount * kTrailCount];
} // namespace pinyin_data

namespace {

// Toneless Mandarin syllables, numbered from 1 (entry k is syllable k + 1):
// 1..393 a to zuo in alphabetical order, 394 empty, 395..405 rarer readings.
// The vowel ü is written v. tools/gen_pinyin_table.py reads this list to
// number the syllables of the reading table; change both together.
constexpr std::string_view kSyllables[] = {
    "a",     "ai",    "an",     "ang",  "ao",    "ba",    "bai",   "ban",    "bang",  "bao",    "bei",
    "ben",   "beng",  "bi",     "bian", "biao",  "bie",   "bin",   "bing",   "bo",    "bu",     "ca",
    "cai",   "can",   "cang",   "cao",  "ce",    "ceng",  "cha",   "chai",   "chan",  "chang",  "chao",
    "che",   "chen",  "cheng",  "chi",  "chong", "chou",  "chu",   "chuai",  "chuan", "chuang", "chui",
    "chun",  "chuo",  "ci",     "cong", "cou",   "cu",    "cuan",  "cui",    "cun",   "cuo",    "da",
    "dai",   "dan",   "dang",   "dao",  "de",    "deng",  "di",    "dian",   "diao",  "die",    "ding",
    "diu",   "dong",  "dou",    "du",   "duan",  "dui",   "dun",   "duo",    "e",     "en",     "er",
    "fa",    "fan",   "fang",   "fei",  "fen",   "feng",  "fou",   "fu",     "ga",    "gai",    "gan",
    "gang",  "gao",   "ge",     "gei",  "gen",   "geng",  "gong",  "gou",    "gu",    "gua",    "guai",
    "guan",  "guang", "gui",    "gun",  "guo",   "ha",    "hai",   "han",    "hang",  "hao",    "he",
    "hei",   "hen",   "heng",   "hong", "hou",   "hu",    "hua",   "huai",   "huan",  "huang",  "hui",
    "hun",   "huo",   "ji",     "jia",  "jian",  "jiang", "jiao",  "jie",    "jin",   "jing",   "jiong",
    "jiu",   "ju",    "juan",   "jue",  "jun",   "ka",    "kai",   "kan",    "kang",  "kao",    "ke",
    "ken",   "keng",  "kong",   "kou",  "ku",    "kua",   "kuai",  "kuan",   "kuang", "kui",    "kun",
    "kuo",   "la",    "lai",    "lan",  "lang",  "lao",   "le",    "lei",    "leng",  "li",     "lian",
    "liang", "liao",  "lie",    "lin",  "ling",  "liu",   "long",  "lou",    "lu",    "luan",   "lue",
    "lun",   "luo",   "ma",     "mai",  "man",   "mang",  "mao",   "me",     "mei",   "men",    "meng",
    "mi",    "mian",  "miao",   "mie",  "min",   "ming",  "miu",   "mo",     "mou",   "mu",     "na",
    "nai",   "nan",   "nang",   "nao",  "ne",    "nei",   "nen",   "neng",   "ni",    "nian",   "niang",
    "niao",  "nie",   "nin",    "ning", "niu",   "nong",  "nu",    "nuan",   "nue",   "nuo",    "o",
    "ou",    "pa",    "pai",    "pan",  "pang",  "pao",   "pei",   "pen",    "peng",  "pi",     "pian",
    "piao",  "pie",   "pin",    "ping", "po",    "pou",   "pu",    "qi",     "qia",   "qian",   "qiang",
    "qiao",  "qie",   "qin",    "qing", "qiong", "qiu",   "qu",    "quan",   "que",   "qun",    "ran",
    "rang",  "rao",   "re",     "ren",  "reng",  "ri",    "rong",  "rou",    "ru",    "ruan",   "rui",
    "run",   "ruo",   "sa",     "sai",  "san",   "sang",  "sao",   "se",     "sen",   "seng",   "sha",
    "shai",  "shan",  "shang",  "shao", "she",   "shen",  "sheng", "shi",    "shou",  "shu",    "shua",
    "shuai", "shuan", "shuang", "shui", "shun",  "shuo",  "si",    "song",   "sou",   "su",     "suan",
    "sui",   "sun",   "suo",    "ta",   "tai",   "tan",   "tang",  "tao",    "te",    "teng",   "ti",
    "tian",  "tiao",  "tie",    "ting", "tong",  "tou",   "tu",    "tuan",   "tui",   "tun",    "tuo",
    "wa",    "wai",   "wan",    "wang", "wei",   "wen",   "weng",  "wo",     "wu",    "xi",     "xia",
    "xian",  "xiang", "xiao",   "xie",  "xin",   "xing",  "xiong", "xiu",    "xu",    "xuan",   "xue",
    "xun",   "ya",    "yan",    "yang", "yao",   "ye",    "yi",    "yin",    "ying",  "yo",     "yong",
    "you",   "yu",    "yuan",   "yue",  "yun",   "za",    "zai",   "zan",    "zang",  "zao",    "ze",
    "zei",   "zen",   "zeng",   "zha",  "zhai",  "zhan",  "zhang", "zhao",   "zhe",   "zhen",   "zheng",
    "zhi",   "zhong", "zhou",   "zhu",  "zhua",  "zhuai", "zhuan", "zhuang", "zhui",  "zhun",   "zhuo",
    "zi",    "zong",  "zou",    "zu",   "zuan",  "zui",   "zun",   "zuo",    "",      "ei",     "m",
    "n",     "dia",   "cen",    "nou",  "jv",    "qv",    "xv",    "lv",     "nv",
};
// Syllable numbers from the table run from 1 to kSyllableCount, and readingOf rejects any larger
// number instead of indexing past this array.
constexpr std::size_t kSyllableCount = sizeof kSyllables / sizeof kSyllables[0];
// Pins the list to the numbering the generator relies on: adding or removing a syllable fails here
// at compile time instead of shifting every reading.
static_assert(kSyllableCount == 405);
static_assert(kSyllables[0] == "a" && kSyllables[392] == "zuo" && kSyllables[393].empty());

// Row 0xA2 holds numbers drawn as symbols: each range of trail bytes stands
// for the numbers 1, 2, 3, ... in order; all other trail bytes give nothing.
struct NumberRange {
    // Both bounds are inclusive trail bytes, and last - first + 1 must not exceed the 20 entries
    // of kNumbers.
    unsigned char first;
    unsigned char last;
};
constexpr NumberRange kNumberForms[] = {
    {0xA1, 0xAA}, // small Roman numerals i..x
    {0xB1, 0xC4}, // 1. .. 20. (digit with full stop)
    {0xC5, 0xD8}, // (1) .. (20)
    {0xD9, 0xE2}, // circled 1..10
    {0xE5, 0xEE}, // parenthesised ideographs one..ten
    {0xF1, 0xFC}, // Roman numerals I..XII
};
// Shared by every range, because the offset of a trail byte within its range picks the number; the
// longest range, 20 trail bytes, sets the length of this list.
constexpr std::string_view kNumbers[] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                         "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};

// Example: trail 0xB3 lies 0xB3 - 0xB1 = 2 into its range and gives "3". A trail outside every
// range gives the empty view, so the caller appends nothing even when unknown characters are
// marked.
std::string_view numberFormPiece(unsigned char trail) {
    for (const NumberRange& range : kNumberForms) {
        if (trail >= range.first && trail <= range.last) {
            return kNumbers[trail - range.first];
        }
    }
    return {};
}

// Row 0xA6: Greek capitals at 0xA1..0xB8 and small letters at 0xC1..0xD8,
// both in alphabetical order alpha..omega, written in Latin letters.
constexpr std::string_view kGreek[] = {"A", "B", "G", "D", "E", "Z", "E", "TH", "I",  "K",  "L",  "M",
                                       "N", "X", "O", "P", "R", "S", "T", "U",  "PH", "KH", "PS", "O"};
// 24 names match the 24 trail bytes of each range, 0xA1..0xB8 and 0xC1..0xD8, so both indexings
// stay in bounds.
static_assert(sizeof kGreek / sizeof kGreek[0] == 24);

// Decides which single bytes survive when other characters are not kept: ASCII letters and digits
// only.
bool isAsciiLetterOrDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Only a..z change; every other byte, including those at 0x80 and above, passes through as it is.
char asciiUpper(unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// Returns the 1-based syllable number of a double-byte code, or 0. Example: lead 0x82 and trail
// 0x41 read entry (0x82 - 0x81) * 191 + (0x41 - 0x40) = 192.
unsigned readingOf(unsigned char lead, unsigned char trail) {
    // The table covers only these byte ranges, so any other pair has no entry.
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) {
        return 0;
    }
    const unsigned number =
        pinyin_data::kReadingTable[(lead - 0x81) * pinyin_data::kTrailCount + (trail - 0x40)];
    // 0 marks a code without a reading, and a number beyond the list or the empty syllable 394 is
    // treated the same way. Callers can therefore take kSyllables[number - 1] and its front()
    // without further checks.
    if (number == 0 || number > kSyllableCount || kSyllables[number - 1].empty()) {
        return 0;
    }
    return number;
}

} // namespace

// Each pass of the loop consumes one byte or one pair and appends at most one piece.
std::string ChineseToPinyinGbk(std::string_view gbkBytes, int flags, int maxLength) {
    std::string result;
    // A negative flags value or a non-positive length gives the empty text before any byte is
    // read.
    if (flags < 0 || maxLength <= 0) {
        return result;
    }
    const bool wholeSyllables = (flags & kPinyinWholeSyllables) != 0;
    const bool keepOthers = (flags & kPinyinKeepOthers) != 0;
    // The piece for a double-byte code without a reading: "?" with kPinyinMarkUnknown, and nothing
    // otherwise.
    const std::string_view noReading = (flags & kPinyinMarkUnknown) != 0 ? "?" : "";
    const auto limit = static_cast<std::size_t>(maxLength);

    const auto* bytes = reinterpret_cast<const unsigned char*>(gbkBytes.data());
    const std::size_t size = gbkBytes.size();
    std::size_t pos = 0;
    // Pieces appended after the result reached maxLength would be cut off.
    while (pos < size && result.size() < limit) {
        const unsigned char c = bytes[pos];
        // At the end of the text next is 0, which is below 0x40, so a lead byte in the last
        // position is taken as a single byte instead of being read past the end.
        const unsigned char next = pos + 1 < size ? bytes[pos + 1] : 0;
        // A single-byte character is kept only when other characters are kept or it is an ASCII
        // letter or digit, and it is upper-cased, so "ab1" gives "AB1".
        if (c < 0x81 || next < 0x40) {
            if (keepOthers || isAsciiLetterOrDigit(c)) {
                result.push_back(asciiUpper(c));
            }
            ++pos;
            continue;
        }
        if (c == 0xA2) {
            // Trails up to 0xA0 have no number form in this row and count as unknown.
            result += next > 0xA0 ? numberFormPiece(next) : noReading;
        } else if (c == 0xA3) {
            // Full-width ASCII: the piece keeps its case.
            const auto ascii = static_cast<unsigned char>(next - 0x80);
            if (keepOthers || isAsciiLetterOrDigit(ascii)) {
                result.push_back(static_cast<char>(ascii));
            }
        } else if (c == 0xA6) {
            // Capitals and small letters index the same list, so both cases of a Greek letter give
            // the same upper-case piece.
            if (next >= 0xA1 && next <= 0xB8) {
                result += kGreek[next - 0xA1];
            } else if (next >= 0xC1 && next <= 0xD8) {
                result += kGreek[next - 0xC1];
            } else {
                result += noReading;
            }
        } else if (const unsigned number = readingOf(c, next); number != 0) {
            const std::string_view syllable = kSyllables[number - 1];
            // Whole syllables upper-case every letter, so "zhang" gives "ZHANG"; otherwise only
            // the first letter, "Z", is kept.
            if (wholeSyllables) {
                for (const char letter : syllable) {
                    result.push_back(asciiUpper(static_cast<unsigned char>(letter)));
                }
            } else {
                result.push_back(asciiUpper(static_cast<unsigned char>(syllable.front())));
            }
        } else {
            result += noReading;
        }
        // Every branch above handled a two-byte code, so the pair is consumed even when it gave
        // nothing.
        pos += 2;
    }
    // Pieces longer than one character can overshoot the limit. With maxLength 3 and whole
    // syllables, "ZHANG" appended at size 0 leaves 5 characters, and this cuts them to "ZHA".
    if (result.size() > limit) {
        result.resize(limit);
    }
    return result;
}

// The cut to maxLength counts GBK bytes before the result is converted back to UTF-8.
std::string ChineseToPinyin(std::string_view text, int flags, int maxLength) {
    return gbkToUtf8(ChineseToPinyinGbk(utf8ToGbk(text), flags, maxLength));
}

} // namespace korvane
