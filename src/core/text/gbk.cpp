#include "core/text/gbk.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>

#include <iconv.h>

namespace korvane {

namespace {

const iconv_t kInvalidConverter = reinterpret_cast<iconv_t>(-1);
const std::size_t kIconvFailed = static_cast<std::size_t>(-1);

// One iconv handle, opened on first use in a thread and closed when the
// thread ends.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == kInvalidConverter) {
            throw std::runtime_error(std::string("no iconv converter from ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The handle in its initial shift state.
    iconv_t reset() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    iconv_t cd_;
};

iconv_t utf8ToGbkConverter() {
    thread_local Converter converter("GBK", "UTF-8");
    return converter.reset();
}

iconv_t gbkToUtf8Converter() {
    thread_local Converter converter("UTF-8", "GBK");
    return converter.reset();
}

// Length of the well-formed UTF-8 sequence at p (at most avail bytes), or 0
// when the bytes there are not one: overlong forms, surrogates and code
// points above U+10FFFF are rejected.
std::size_t utf8SequenceLength(const unsigned char* p, std::size_t avail) {
    const unsigned char c = p[0];
    std::size_t len = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (c < 0x80) {
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) {
            lo = 0xA0;
        } else if (c == 0xED) {
            hi = 0x9F;
        }
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) {
            lo = 0x90;
        } else if (c == 0xF4) {
            hi = 0x8F;
        }
    } else {
        return 0;
    }
    if (avail < len || p[1] < lo || p[1] > hi) {
        return 0;
    }
    for (std::size_t k = 2; k < len; ++k) {
        if (p[k] < 0x80 || p[k] > 0xBF) {
            return 0;
        }
    }
    return len;
}

// Appends the GBK form of utf8 to out, but never lets out grow beyond
// maxBytes; stops before the first character that would not fit. Returns the
// number of UTF-8 bytes consumed, which always ends on a character boundary
// (an ill-formed byte counts as a character of its own).
std::size_t encodeGbk(std::string_view utf8, std::size_t maxBytes, std::string& out) {
    iconv_t cd = utf8ToGbkConverter();
    char buffer[1024];
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t room = maxBytes - out.size();
        if (room == 0) {
            break;
        }
        const std::size_t limit = std::min(room, sizeof buffer);
        char* in = const_cast<char*>(utf8.data()) + pos;
        std::size_t inLeft = utf8.size() - pos;
        char* outPtr = buffer;
        std::size_t outLeft = limit;
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        out.append(buffer, limit - outLeft);
        const std::size_t before = pos;
        pos = static_cast<std::size_t>(in - utf8.data());
        if (result != kIconvFailed) {
            continue;
        }
        if (error == E2BIG) {
            if (limit == room) {
                break; // the next character does not fit into maxBytes
            }
            if (pos != before) {
                continue; // only the buffer was full
            }
        }
        // EILSEQ or EINVAL: an ill-formed sequence or a character GBK lacks.
        if (out.size() >= maxBytes) {
            break;
        }
        out.push_back('?');
        const std::size_t len =
            utf8SequenceLength(reinterpret_cast<const unsigned char*>(utf8.data()) + pos, utf8.size() - pos);
        pos += len == 0 ? 1 : len;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return pos;
}

} // namespace

std::string utf8ToGbk(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    encodeGbk(utf8, std::numeric_limits<std::size_t>::max(), out);
    return out;
}

std::string gbkToUtf8(std::string_view gbk) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    iconv_t cd = gbkToUtf8Converter();
    char buffer[4096];
    std::size_t pos = 0;
    while (pos < gbk.size()) {
        char* in = const_cast<char*>(gbk.data()) + pos;
        std::size_t inLeft = gbk.size() - pos;
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        out.append(buffer, sizeof buffer - outLeft);
        const std::size_t before = pos;
        pos = static_cast<std::size_t>(in - gbk.data());
        if (result != kIconvFailed || (error == E2BIG && pos != before)) {
            continue;
        }
        // EILSEQ or EINVAL: no GBK character starts at pos. A lead byte whose
        // trail byte is not ASCII forms one bad character; otherwise the
        // next byte is read again on its own.
        out.append(kReplacement);
        const auto lead = static_cast<unsigned char>(gbk[pos]);
        const auto trail = pos + 1 < gbk.size() ? static_cast<unsigned char>(gbk[pos + 1]) : 0;
        pos += (lead >= 0x81 && lead <= 0xFE && trail >= 0x80 && trail <= 0xFE) ? 2 : 1;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::size_t gbkByteLength(std::string_view utf8) {
    return utf8ToGbk(utf8).size();
}

std::string cutToGbkBytes(std::string_view utf8, std::size_t maxBytes) {
    std::string gbk;
    gbk.reserve(std::min(maxBytes, utf8.size()));
    const std::size_t consumed = encodeGbk(utf8, maxBytes, gbk);
    return std::string(utf8.substr(0, consumed));
}

} // namespace korvane
