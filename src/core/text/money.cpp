/*
 * Implements Money, a signed amount held as a 64-bit count of ten-thousandths, kScale per whole
 * unit. Text comes in through parse and parseOrZero, which keep four decimals and round on the
 * fifth. It goes out through format, rounded to two decimals, or formatPlain, which is exact and
 * drops trailing zeros. The arithmetic checks every step with compiler overflow builtins and
 * throws std::overflow_error instead of wrapping, and malformed or out-of-range text throws
 * MoneyParseError.
 */
#include "core/text/money.h"

#include <cstddef>
#include <limits>
#include <ostream>

namespace korvane {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void throwBadFormat(std::string_view text) {
    throw MoneyParseError("金额格式不正确：" + std::string(text));
}

[[noreturn]] void throwOutOfRange(std::string_view text) {
    throw MoneyParseError("金额超出范围：" + std::string(text));
}

[[noreturn]] void throwOverflow() { throw std::overflow_error("金额计算溢出"); }

// Magnitude of a possibly negative raw value; exact for INT64_MIN too.
std::uint64_t magnitude(std::int64_t raw) {
    return raw < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
}

std::string digitsOf(std::uint64_t value) { return std::to_string(value); }

// Example: "1234567" has seven digits, so separators go before indices 1 and 4, giving
// "1,234,567".
std::string groupThousands(const std::string& digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before every digit that starts a group of three from the right.
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace

Money Money::fromUnits(std::int64_t wholeUnits) {
    std::int64_t raw = 0;
    // Overflow is checked on the scaled value, so a unit count near the int64 limit throws instead
    // of wrapping.
    if (__builtin_mul_overflow(wholeUnits, kScale, &raw))
        throwOverflow();
    return Money(raw);
}

Money Money::parse(std::string_view text) {
    const std::string_view body = trimBlanks(text);
    std::size_t pos = 0;
    bool negative = false;
    // At most one leading sign; a '+' is accepted and gives a positive value.
    if (pos < body.size() && (body[pos] == '-' || body[pos] == '+')) {
        negative = body[pos] == '-';
        ++pos;
    }

    // The magnitude is built in ten-thousandths; the limit is 2^63 for a
    // negative value and 2^63 - 1 for a positive one.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t whole = 0;
    std::size_t digitCount = 0;
    // Overflow is only noted here, so a malformed tail is still reported as a format error instead
    // of a range error.
    bool overflow = false;
    // The count includes the decimals, so ".5" is accepted while "", "-" and "." are format
    // errors.
    for (; pos < body.size() && isDigit(body[pos]); ++pos, ++digitCount) {
        const auto digit = static_cast<std::uint64_t>(body[pos] - '0');
        if (__builtin_mul_overflow(whole, std::uint64_t{10}, &whole) ||
            __builtin_add_overflow(whole, digit, &whole))
            overflow = true;
    }

    std::uint64_t fraction = 0; // first four decimals, in ten-thousandths
    bool roundUp = false;       // fifth decimal is 5 or more
    // Example: "12.34567" gives whole 12, fraction 3456 and roundUp from the 7, so total is
    // 123457. Decimals after the fifth do not affect the result.
    if (pos < body.size() && body[pos] == '.') {
        ++pos;
        std::uint64_t weight = static_cast<std::uint64_t>(kScale) / 10;
        std::size_t decimals = 0;
        for (; pos < body.size() && isDigit(body[pos]); ++pos, ++decimals, ++digitCount) {
            const auto digit = static_cast<std::uint64_t>(body[pos] - '0');
            if (decimals < 4) {
                fraction += digit * weight;
                weight /= 10;
            } else if (decimals == 4) {
                roundUp = digit >= 5;
            }
        }
    }
    if (digitCount == 0 || pos != body.size())
        throwBadFormat(text);

    std::uint64_t total = 0;
    // The sum of whole and fraction is compared with the sign-dependent limit, so
    // "-922337203685477.5808" fits but the same digits without the sign do not.
    if (overflow || __builtin_mul_overflow(whole, static_cast<std::uint64_t>(kScale), &total) ||
        __builtin_add_overflow(total, fraction + (roundUp ? 1 : 0), &total) || total > limit)
        throwOutOfRange(text);

    // Negating in unsigned arithmetic reaches -2^63 without a signed overflow.
    const std::int64_t raw = negative ? static_cast<std::int64_t>(std::uint64_t{0} - total)
                                      : static_cast<std::int64_t>(total);
    return Money(raw);
}

Money Money::parseOrZero(std::string_view text) {
    const std::string_view body = trimBlanks(text);
    // Blank text or a lone '-' is zero. The untrimmed text is passed on, so an error message shows
    // what was typed.
    if (body.empty() || body == "-")
        return Money();
    return parse(text);
}

std::string Money::format(bool thousands) const {
    // Ten-thousandths to hundredths: drop two digits, half away from zero.
    std::uint64_t cents = magnitude(raw_) / 100;
    if (magnitude(raw_) % 100 >= 50)
        ++cents;

    const std::string whole = digitsOf(cents / 100);
    const auto part = static_cast<unsigned>(cents % 100);
    std::string out;
    // A negative amount that rounds to zero prints "0.00" without a sign.
    if (raw_ < 0 && cents != 0)
        out += '-';
    out += thousands ? groupThousands(whole) : whole;
    out += '.';
    out += static_cast<char>('0' + part / 10);
    out += static_cast<char>('0' + part % 10);
    return out;
}

// Exact, with no rounding: raw 12500 gives "1.25", raw 50000 gives "5", and raw -3 gives
// "-0.0003".
std::string Money::formatPlain() const {
    const std::uint64_t mag = magnitude(raw_);
    const auto scale = static_cast<std::uint64_t>(kScale);
    std::string out;
    if (raw_ < 0)
        out += '-';
    out += digitsOf(mag / scale);
    std::uint64_t fraction = mag % scale;
    if (fraction != 0) {
        std::string decimals(4, '0');
        // Fills from the right, so the fraction keeps its leading zeros: 3 becomes "0003" before
        // the trailing zeros are dropped.
        for (int i = 3; i >= 0; --i) {
            decimals[static_cast<std::size_t>(i)] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        while (decimals.back() == '0')
            decimals.pop_back();
        out += '.';
        out += decimals;
    }
    return out;
}

Money Money::operator-() const {
    std::int64_t result = 0;
    // Only the most negative raw value has no positive counterpart, so only it throws.
    if (__builtin_sub_overflow(std::int64_t{0}, raw_, &result))
        throwOverflow();
    return Money(result);
}

// The result is computed aside so that a throwing operation leaves the value unchanged.
Money& Money::operator+=(Money other) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(raw_, other.raw_, &result))
        throwOverflow();
    raw_ = result;
    return *this;
}

Money& Money::operator-=(Money other) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(raw_, other.raw_, &result))
        throwOverflow();
    raw_ = result;
    return *this;
}

Money& Money::operator*=(std::int64_t factor) {
    std::int64_t result = 0;
    // The factor scales the raw value directly, so a factor of 3 triples the amount, and an
    // overflowing product leaves the value unchanged.
    if (__builtin_mul_overflow(raw_, factor, &result))
        throwOverflow();
    raw_ = result;
    return *this;
}

// Streams the exact form, so a test failure shows every stored decimal.
std::ostream& operator<<(std::ostream& out, Money value) { return out << value.formatPlain(); }

} // namespace korvane
