/*
 * Pins down Money, a fixed-point amount held as a 64-bit raw count with kScale of 10000 per unit,
 * so "12" parses to 120000. parse and parseOrZero turn text into that raw value without going
 * through floating point. format prints two rounded decimals, with optional thousands grouping.
 * formatPlain prints the exact stored value, which parse reads back. Every arithmetic operator
 * refuses to overflow.
 */
#include "core/text/money.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {
namespace {

// The raw extremes stand for the widest amounts, ±922337203685477.5807 (the minimum ends in 5808),
// and mark the edge of the parse range.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Pairs a text with its expected raw value, scaled by 10000.
struct ParseCase {
    std::string_view text;
    std::int64_t raw;
};

TEST(MoneyParse, ValidTextGivesExactRawValue) {
    const ParseCase cases[] = {
        {"0", 0},
        {"12", 120000},
        {".5", 5000},
        {"12.", 120000},
        {"12.5", 125000},
        {"-3.25", -32500},
        {"+7", 70000},
        {"-0", 0},
        {"0012.50", 125000},
        {"  42.10 \t", 421000},
        {"0.0001", 1},
        {"-.0001", -1},
        // A fifth decimal rounds half away from zero; later digits do not matter.
        {"1.23454", 12345},
        {"1.23455", 12346},
        {"-1.23455", -12346},
        {"1.234549999", 12345},
        {"0.00004", 0},
        {"-0.00005", -1},
        {"1.99995", 20000},
        {"1.00000000000000000000009", 10000},
        // 0.1 and 0.7 are not exact in binary; the parse must not go through double.
        {"0.7", 7000},
        {"1234567.89", 12345678900},
        {"922337203685477.5807", kMax},
        {"922337203685477.58074", kMax},
        {"-922337203685477.5808", kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // Comparing raw() exactly means any parse that drifts through double would fail on values
        // like 0.7.
        EXPECT_EQ(Money::parse(c.text).raw(), c.raw);
    }
}

// A text can fail only after rounding: "922337203685477.58075" rounds its fifth decimal up to
// ...5808, which is one past kMax, so it throws.
TEST(MoneyParse, MalformedOrOutOfRangeTextThrows) {
    const std::string_view cases[] = {
        "1.2.3", ".", "-", "+", "", "   ", "1a", "a1", "1,000", "--1", "+-1", "- 1", "1 2", "1e3", "0x10",
        "1.-5", "１２",
        // Just beyond the range, also when only the rounding pushes it over.
        "922337203685477.5808", "922337203685477.58075", "-922337203685477.5809",
        "-922337203685477.58085",
        // Far beyond: the integer part alone overflows 64 bits.
        "18446744073709551616", "99999999999999999999999999.5", "-100000000000000000000",
    };
    for (const auto text : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_THROW(Money::parse(text), MoneyParseError);
    }
}

// Catching std::invalid_argument shows that MoneyParseError can be caught as one. The message is a
// fixed prefix followed by the rejected text.
TEST(MoneyParse, ErrorIsInvalidArgumentNamingTheText) {
    try {
        Money::parse("1.2.3");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "金额格式不正确：1.2.3");
    }
}

// parseOrZero turns a blank text or a lone minus, with or without spaces, into zero. Every other
// text goes through the same rules as parse, so "+", "--" and "-." still throw.
TEST(MoneyParse, OrZeroTreatsBlankAndLoneMinusAsZero) {
    const ParseCase accepted[] = {
        {"", 0}, {"   ", 0}, {"-", 0}, {" - ", 0}, {"12.5", 125000}, {" -3.25 ", -32500}, {"0", 0},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(Money::parseOrZero(c.text).raw(), c.raw);
    }
    const std::string_view rejected[] = {"1.2.3", ".", "+", "--", "-.", "1a", "1,000"};
    for (const auto text : rejected) {
        SCOPED_TRACE(std::string(text));
        EXPECT_THROW(Money::parseOrZero(text), MoneyParseError);
    }
}

struct FormatCase {
    std::int64_t raw;
    std::string_view plain;
    std::string_view grouped;
};

// Rounding is half away from zero at the third decimal. 10050 is 1.005 and becomes "1.01". -40 is
// -0.004, rounds to zero and prints without a sign. 9999950 is 999.995, which carries to "1000.00"
// and gains a group separator.
TEST(MoneyFormat, TwoDecimalsRoundedHalfAwayFromZero) {
    const FormatCase cases[] = {
        {0, "0.00", "0.00"},
        {10050, "1.01", "1.01"},     // 1.005
        {-10050, "-1.01", "-1.01"},  // -1.005
        {10049, "1.00", "1.00"},     // 1.0049
        {49, "0.00", "0.00"},        // 0.0049
        {-40, "0.00", "0.00"},       // -0.004 has no sign
        {-50, "-0.01", "-0.01"},     // -0.005
        {123456, "12.35", "12.35"},  // 12.3456
        {9990000, "999.00", "999.00"},
        {10000000, "1000.00", "1,000.00"},
        {9999950, "1000.00", "1,000.00"}, // 999.995 carries into a new group
        {-12345000, "-1234.50", "-1,234.50"},
        {12345678900, "1234567.89", "1,234,567.89"},
        {-1234567890000, "-123456789.00", "-123,456,789.00"},
        {kMax, "922337203685477.58", "922,337,203,685,477.58"},
        {kMin, "-922337203685477.58", "-922,337,203,685,477.58"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const Money m = Money::fromRaw(c.raw);
        EXPECT_EQ(m.format(), c.plain);
        EXPECT_EQ(m.format(true), c.grouped);
    }
}

// formatPlain drops trailing zeros but keeps every stored digit: 30000 prints as "3", 10010 as
// "1.001". Its output must parse back to an equal Money.
TEST(MoneyFormat, PlainShowsStoredValueAndParsesBack) {
    const ParseCase cases[] = {
        {"0", 0},
        {"3", 30000},
        {"12.5", 125000},
        {"0.0001", 1},
        {"-0.0001", -1},
        {"-3.25", -32500},
        {"1.001", 10010},
        {"100.05", 1000500},
        {"922337203685477.5807", kMax},
        {"-922337203685477.5808", kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const Money m = Money::fromRaw(c.raw);
        EXPECT_EQ(m.formatPlain(), c.text);
        EXPECT_EQ(Money::parse(m.formatPlain()), m);
    }
}

TEST(MoneyArithmetic, OperatorsWorkOnScaledValues) {
    const Money a = Money::parse("12.3456");
    const Money b = Money::parse("0.6544");

    // fromUnits multiplies whole units by kScale.
    EXPECT_EQ(Money::fromUnits(3).raw(), 3 * Money::kScale);
    EXPECT_EQ(Money::fromUnits(-2).raw(), -2 * Money::kScale);
    // 12.3456 + 0.6544 is exactly 13 units, a sum that needs all four stored decimals.
    EXPECT_EQ(a + b, Money::fromUnits(13));
    EXPECT_EQ(a - b, Money::parse("11.6912"));
    EXPECT_EQ(b - a, Money::parse("-11.6912"));
    EXPECT_EQ(-a, Money::parse("-12.3456"));
    EXPECT_EQ(a * 3, Money::parse("37.0368"));
    // Multiplying by an int works with the int on either side.
    EXPECT_EQ(-2 * b, Money::parse("-1.3088"));

    // A default Money is zero, so it can start a running total.
    Money sum;
    sum += a;
    sum += b;
    sum -= Money::fromUnits(1);
    EXPECT_EQ(sum, Money::fromUnits(12));

    EXPECT_LT(b, a);
    EXPECT_GT(a, b);
    EXPECT_LT(-a, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(Money(), Money::fromRaw(0));
}

// Every overflowing operation throws std::overflow_error. The compound forms leave their target
// unchanged when they throw.
TEST(MoneyArithmetic, OverflowThrowsAndLeavesValueUnchanged) {
    const Money max = Money::fromRaw(kMax);
    const Money min = Money::fromRaw(kMin);
    const Money one = Money::fromRaw(1);

    EXPECT_THROW(max + one, std::overflow_error);
    EXPECT_THROW(min - one, std::overflow_error);
    EXPECT_THROW(one - min, std::overflow_error);
    // The minimum has no positive counterpart in 64 bits, so negating it overflows, while negating
    // the maximum gives kMin + 1.
    EXPECT_THROW(-min, std::overflow_error);
    EXPECT_THROW(max * 2, std::overflow_error);
    EXPECT_THROW(min * -1, std::overflow_error);
    // fromUnits checks its multiplication: one unit more than kMax / kScale already overflows.
    EXPECT_THROW(Money::fromUnits(kMax / Money::kScale + 1), std::overflow_error);
    EXPECT_THROW(Money::fromUnits(kMin / Money::kScale - 1), std::overflow_error);

    // The last values that still fit.
    EXPECT_EQ((max - one + one).raw(), kMax);
    EXPECT_EQ((-max).raw(), kMin + 1);
    EXPECT_EQ(Money::fromUnits(kMax / Money::kScale).raw(), kMax / Money::kScale * Money::kScale);

    Money total = max;
    EXPECT_THROW(total += one, std::overflow_error);
    EXPECT_EQ(total, max);
    EXPECT_THROW(total *= 3, std::overflow_error);
    EXPECT_EQ(total, max);
}

} // namespace
} // namespace korvane
