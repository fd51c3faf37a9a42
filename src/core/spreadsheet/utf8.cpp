/*
 * Checks and cleans UTF-8 text: sequenceLength measures the well-formed sequence at one position,
 * and both isValidUtf8 and xmlSafeText walk the text with it, stepping by each sequence's length.
 * quotedText only wraps text for messages.
 */
#include "core/spreadsheet/utf8.h"

#include <cstdint>

namespace korvane::spreadsheet_detail {

namespace {

// Added whole for each bad byte and each forbidden control character; it counts as one character
// toward maxChars.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at text[pos], 0 when there is none.
std::size_t sequenceLength(std::string_view text, std::size_t pos) {
    // The cast keeps bytes 0x80 and above from comparing as negative where char is signed.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong form
        if (lead == 0xED)
            high = 0x9F; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // at most U+10FFFF
    } else {
        // Continuation bytes 0x80–0xBF and the leads 0xC0, 0xC1 and 0xF5 upward start no sequence.
        return 0;
    }
    // This is checked before any byte past the lead is read, so a sequence cut off by the end of
    // the text counts as invalid.
    if (pos + length > text.size())
        return 0;
    if (byte(pos + 1) < low || byte(pos + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    // Empty text is valid; the first byte that starts no sequence ends the walk.
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = sequenceLength(text, pos);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

std::string xmlSafeText(std::string_view text, std::size_t maxChars) {
    std::string out;
    out.reserve(text.size());
    std::size_t chars = 0;
    // chars counts output characters. A bad byte yields one replacement and advances one byte, so
    // the next byte is tried as a fresh lead.
    for (std::size_t pos = 0; pos < text.size() && chars < maxChars; ++chars) {
        std::size_t length = sequenceLength(text, pos);
        if (length == 0) {
            out += kReplacement;
            ++pos;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[pos]);
        std::string_view sequence = text.substr(pos, length);
        if (length == 1 && c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            out += kReplacement;
        else if (sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF")
            --chars; // U+FFFE and U+FFFF are no characters at all: dropped
        else
            out.append(sequence);
        pos += length;
    }
    return out;
}

std::string quotedText(std::string_view text) {
    std::string out = "“";
    out.append(text);
    out += "”";
    return out;
}

} // namespace korvane::spreadsheet_detail
