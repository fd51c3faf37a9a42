#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

// Typed text that is not an amount, or an amount beyond the range of Money.
class MoneyParseError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// An amount of money as a signed count of ten-thousandths of the currency unit,
// stored in the database as INTEGER. Text enters through parse() (exact, never
// through double) and leaves through format() (two decimals) or formatPlain().
// Arithmetic that would leave the 64-bit range throws std::overflow_error.
class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;

    static constexpr Money fromRaw(std::int64_t raw) { return Money(raw); }
    // Throws std::overflow_error when wholeUnits * kScale does not fit.
    static Money fromUnits(std::int64_t wholeUnits);

    // Optional blanks around, optional '+' or '-', digits, optional '.', digits,
    // at least one digit. More than four decimals round half away from zero.
    static Money parse(std::string_view text);
    // As parse(), but blank text and a lone "-" are 0 (empty fee fields).
    static Money parseOrZero(std::string_view text);

    constexpr std::int64_t raw() const { return raw_; }
    constexpr bool isZero() const { return raw_ == 0; }

    // Two decimals, half away from zero; "," between groups of three integer
    // digits when thousands is set. A value that rounds to zero has no sign.
    std::string format(bool thousands = false) const;
    // The stored value exactly, with no trailing zero decimals: "12.5", "3", "0.0001".
    std::string formatPlain() const;

    Money operator-() const;
    Money& operator+=(Money other);
    Money& operator-=(Money other);
    Money& operator*=(std::int64_t factor);

    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    friend Money operator*(Money a, std::int64_t factor) { return a *= factor; }
    friend Money operator*(std::int64_t factor, Money a) { return a *= factor; }

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t raw) : raw_(raw) {}

    std::int64_t raw_ = 0;
};

// Writes formatPlain(); lets test failures show the amount.
std::ostream& operator<<(std::ostream& out, Money value);

} // namespace korvane
