/*
 * Tests the date and time helpers: strict parsing and formatting of YYYY-MM-DD and HH:MM text, the
 * entry-date parser limited to years 1900 to 2099, leap-year and month-length rules, month and
 * year shifts that clamp to month end, day arithmetic over years 1 to 9999, and minute differences
 * across day boundaries. Most tests run tables of input and expected output under SCOPED_TRACE, so
 * a failure names its input. Shifts leaving years 1 to 9999 must throw std::out_of_range.
 */
#include "core/text/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {
namespace {

TEST(Dates, ParseAcceptsRealDatesAndFormatsBack) {
    struct Case {
        std::string_view text;
        Date date;
    };
    // Each case parses and formats back to identical text, including both range ends 0001-01-01
    // and 9999-12-31.
    const Case cases[] = {
        {"2024-02-29", {2024, 2, 29}}, {"2000-02-29", {2000, 2, 29}}, {"2023-12-31", {2023, 12, 31}},
        {"2024-04-30", {2024, 4, 30}}, {"2024-03-09", {2024, 3, 9}},  {"0001-01-01", {1, 1, 1}},
        {"9999-12-31", {9999, 12, 31}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parseDate(c.text), c.date);
        EXPECT_EQ(formatDate(c.date), c.text);
    }
}

TEST(Dates, ParseRejectsMalformedOrImpossibleDates) {
    // Rejects impossible days such as 2023-02-29 and 1900-02-29, year 0, unpadded fields, other
    // separators, surrounding spaces, a sign, stray characters, extra digits and empty text.
    const std::string_view cases[] = {
        "2023-02-29", "1900-02-29", "2024-02-30", "2024-04-31", "2024-13-01", "2024-00-10", "2024-01-00",
        "0000-01-01", "2024-2-9",   "2024-02-9",  "24-03-15",   "2024/03/15", "2024-03-15 ", " 2024-03-15",
        "2024-0a-15", "+024-03-15", "2024-03-1x", "2024-03--1", "",           "2024-03-150",
    };
    for (const auto text : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(parseDate(text), std::nullopt);
    }
}

TEST(Dates, EntryDatesAreRealDatesOf1900To2099AsTyped) {
    struct Case {
        std::string_view text;
        std::optional<Date> date;
    };
    // Entry dates accept the dashed form and eight bare digits; years 1899 and 2100 fall outside
    // the range, and short or non-digit input fails.
    const Case cases[] = {
        {"2025-11-20", Date{2025, 11, 20}}, {"20251120", Date{2025, 11, 20}}, {"1900-01-01", Date{1900, 1, 1}},
        {"2099-12-31", Date{2099, 12, 31}}, {"2030-01-01", Date{2030, 1, 1}}, {"2024-02-29", Date{2024, 2, 29}},
        {"2026-02-30", std::nullopt},       {"20260230", std::nullopt},       {"1899-12-31", std::nullopt},
        {"2100-01-01", std::nullopt},       {"2026-2-3", std::nullopt},       {"2026-02-", std::nullopt},
        {"202611", std::nullopt},           {"2026111a", std::nullopt},       {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseEntryDate(c.text), c.date) << c.text;
}

TEST(Dates, LeapYearsAndMonthLengths) {
    struct Case {
        int year;
        int month;
        int days;
    };
    // Century years are leap only when divisible by 400: 1900 and 2100 give 28 days, 2000 and 2400
    // give 29; months 0 and 13 give 0 instead of throwing.
    const Case cases[] = {
        {2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28}, {2400, 2, 29},
        {2023, 1, 31}, {2023, 4, 30}, {2023, 12, 31}, {2023, 0, 0},  {2023, 13, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        EXPECT_EQ(daysInMonth(c.year, c.month), c.days);
        if (c.month == 2) {
            EXPECT_EQ(isLeapYear(c.year), c.days == 29);
        }
    }
    EXPECT_FALSE(isValid(Date{2023, 2, 29}));
    EXPECT_TRUE(isValid(Date{2024, 2, 29}));
    // Year 10000 lies beyond the supported range.
    EXPECT_FALSE(isValid(Date{10000, 1, 1}));
}

TEST(Dates, FormatYYMMDDForDocumentNumbers) {
    struct Case {
        Date date;
        std::string_view text;
    };
    // The year part is the year modulo 100, zero padded: 2000 gives 00 and 2009-11-09 gives
    // 091109.
    const Case cases[] = {
        {{2024, 3, 15}, "240315"},
        {{2000, 1, 5}, "000105"},
        {{1999, 12, 31}, "991231"},
        {{2009, 11, 9}, "091109"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatYYMMDD(c.date), c.text) << c.date;
}

TEST(Dates, TextOrderOfFormattedDatesIsDateOrder) {
    // Ascending; every pair must compare the same way as dates and as stored text.
    const Date dates[] = {
        {999, 12, 31}, {1000, 1, 1},   {2023, 12, 31}, {2024, 1, 1},  {2024, 1, 10},
        {2024, 2, 9},  {2024, 3, 9},   {2024, 3, 10},  {2024, 9, 30}, {2024, 10, 1},
        {2024, 11, 9}, {2024, 11, 10}, {2024, 12, 31},
    };
    for (const auto& a : dates) {
        for (const auto& b : dates) {
            SCOPED_TRACE(formatDate(a) + " vs " + formatDate(b));
            // All 13 × 13 = 169 pairs are checked, the diagonal included.
            EXPECT_EQ(a < b, formatDate(a) < formatDate(b));
            EXPECT_EQ(a == b, formatDate(a) == formatDate(b));
        }
    }
}

TEST(Dates, AddMonthsClampsToMonthEnd) {
    struct Case {
        Date from;
        int months;
        Date expected;
    };
    // Clamping example: 2024-01-31 plus one month lands in a 29-day February, giving 2024-02-29;
    // 2024-11-30 plus 27 months is February 2027, clamped to the 28th.
    const Case cases[] = {
        {{2024, 3, 31}, -1, {2024, 2, 29}},  {{2023, 3, 31}, -1, {2023, 2, 28}},
        {{2024, 1, 31}, 1, {2024, 2, 29}},   {{2023, 1, 31}, 1, {2023, 2, 28}},
        {{2024, 5, 31}, 1, {2024, 6, 30}},   {{2024, 3, 15}, 0, {2024, 3, 15}},
        {{2024, 12, 15}, 1, {2025, 1, 15}},  {{2024, 1, 15}, -1, {2023, 12, 15}},
        {{2024, 1, 31}, -2, {2023, 11, 30}}, {{2024, 1, 1}, -13, {2022, 12, 1}},
        {{2024, 11, 30}, 27, {2027, 2, 28}}, {{2024, 2, 29}, 12, {2025, 2, 28}},
        {{2024, 12, 31}, -12, {2023, 12, 31}}, {{2024, 12, 31}, 14, {2026, 2, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formatDate(c.from) + " + " + std::to_string(c.months) + " months");
        EXPECT_EQ(addMonths(c.from, c.months), c.expected);
    }
}

TEST(Dates, AddYearsTurnsLeapDayIntoFebruary28) {
    struct Case {
        Date from;
        int years;
        Date expected;
    };
    // 2024-02-29 plus 4 years stays the 29th because 2028 is leap; plus 1 year, or 2096 plus 4
    // into 2100, gives the 28th.
    const Case cases[] = {
        {{2024, 2, 29}, 1, {2025, 2, 28}},   {{2024, 2, 29}, 4, {2028, 2, 29}},
        {{2024, 2, 29}, -1, {2023, 2, 28}},  {{2024, 2, 29}, -4, {2020, 2, 29}},
        {{2096, 2, 29}, 4, {2100, 2, 28}},   {{2023, 3, 31}, 1, {2024, 3, 31}},
        {{2024, 12, 31}, -10, {2014, 12, 31}}, {{2023, 2, 28}, 1, {2024, 2, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formatDate(c.from) + " + " + std::to_string(c.years) + " years");
        EXPECT_EQ(addYears(c.from, c.years), c.expected);
    }
}

TEST(Dates, ShiftsBeyondYearsOneTo9999Throw) {
    // Each call steps just one unit past the first or last supported day.
    EXPECT_THROW(addMonths(Date{9999, 12, 1}, 1), std::out_of_range);
    EXPECT_THROW(addMonths(Date{1, 1, 1}, -1), std::out_of_range);
    EXPECT_THROW(addYears(Date{9999, 1, 1}, 1), std::out_of_range);
    EXPECT_THROW(addYears(Date{1, 1, 1}, -1), std::out_of_range);
    EXPECT_THROW(addDays(Date{9999, 12, 31}, 1), std::out_of_range);
    EXPECT_THROW(addDays(Date{1, 1, 1}, -1), std::out_of_range);
}

TEST(Dates, DaysBetweenAndAddDaysAgree) {
    struct Case {
        Date from;
        Date to;
        std::int64_t days;
    };
    // 1970-01-01 to 2000-01-01 spans 30 × 365 days plus 7 leap days (1972 to 1996) = 10957.
    const Case cases[] = {
        {{2024, 3, 15}, {2024, 3, 15}, 0},       {{2024, 2, 28}, {2024, 3, 1}, 2},
        {{2023, 2, 28}, {2023, 3, 1}, 1},        {{2023, 12, 31}, {2024, 1, 1}, 1},
        {{2023, 1, 1}, {2024, 1, 1}, 365},       {{2024, 1, 1}, {2025, 1, 1}, 366},
        {{2024, 3, 15}, {2024, 3, 10}, -5},      {{1970, 1, 1}, {2000, 1, 1}, 10957},
        {{1, 1, 1}, {9999, 12, 31}, 3652058},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formatDate(c.from) + " .. " + formatDate(c.to));
        EXPECT_EQ(daysBetween(c.from, c.to), c.days);
        EXPECT_EQ(daysBetween(c.to, c.from), -c.days);
        // The int cast holds, since the largest span is 3652058 days.
        EXPECT_EQ(addDays(c.from, static_cast<int>(c.days)), c.to);
        EXPECT_EQ(addDays(c.to, static_cast<int>(-c.days)), c.from);
    }
}

TEST(Dates, EveryDayFromYear1To9999FollowsTheCalendar) {
    // Walk the calendar one day at a time with month lengths only and compare
    // with the day arithmetic; stop at the first disagreement.
    const Date first{1, 1, 1};
    Date walk = first;
    for (int n = 0;; ++n) {
        // At each step n both addDays and daysBetween must match the walked date.
        if (addDays(first, n) != walk || daysBetween(first, walk) != n) {
            ADD_FAILURE() << "day " << n << ": walked to " << walk << ", addDays gives " << addDays(first, n);
            break;
        }
        if (walk == Date{9999, 12, 31})
            break;
        // Rolls over day, month and year using month lengths alone.
        if (++walk.day > daysInMonth(walk.year, walk.month)) {
            walk.day = 1;
            if (++walk.month > 12) {
                walk.month = 1;
                ++walk.year;
            }
        }
    }
    // Confirms the loop stopped at the last day, not at a mismatch.
    EXPECT_EQ(walk, (Date{9999, 12, 31}));
}

TEST(Dates, TodayIsWithinADayOfTheUtcDate) {
    // Flooring the system clock to days gives today's UTC date; the local date may differ from it
    // by at most one day.
    const auto utcDays = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day ymd{utcDays};
    const Date utc{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day()))};
    const Date local = today();
    EXPECT_TRUE(isValid(local)) << local;
    EXPECT_LE(std::abs(daysBetween(utc, local)), 1) << "utc " << utc << ", local " << local;
}

TEST(Times, ParseIsStrictHhMm) {
    struct Case {
        std::string_view text;
        TimeOfDay time;
    };
    const Case valid[] = {{"00:00", {0, 0}}, {"09:05", {9, 5}}, {"12:30", {12, 30}}, {"23:59", {23, 59}}};
    for (const auto& c : valid) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parseTime(c.text), c.time);
        EXPECT_EQ(formatTime(c.time.hour, c.time.minute), c.text);
        EXPECT_EQ(formatTime(c.time), c.text);
    }
    // Rejects hour 24, minute 60, single-digit fields, a missing or wrong separator, spaces, a
    // sign and stray letters.
    const std::string_view invalid[] = {"24:00", "12:60", "9:05",  "09:5",   "0905",  "09-05",
                                        "ab:cd", "",      "09:05 ", " 09:05", "-1:00", "09:0x"};
    for (const auto text : invalid) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(parseTime(text), std::nullopt);
    }
}

TEST(Times, MinutesBetweenCrossesMidnightMonthAndYear) {
    struct Case {
        Date d1;
        int h1, m1;
        Date d2;
        int h2, m2;
        std::int64_t minutes;
    };
    // Across February: 2024-02-29 22:00 to 03-01 02:30 is 2 hours plus 2.5 hours = 270 minutes;
    // 2024-01-31 to 03-01 is 29 + 1 = 30 days.
    const Case cases[] = {
        {{2024, 3, 15}, 8, 30, {2024, 3, 15}, 8, 30, 0},
        {{2024, 3, 15}, 8, 30, {2024, 3, 15}, 17, 15, 525},
        {{2024, 3, 15}, 23, 50, {2024, 3, 16}, 0, 10, 20},
        {{2024, 3, 16}, 0, 10, {2024, 3, 15}, 23, 50, -20},
        {{2024, 2, 29}, 22, 0, {2024, 3, 1}, 2, 30, 270},
        {{2023, 2, 28}, 22, 0, {2023, 3, 1}, 2, 30, 270},
        {{2024, 4, 30}, 23, 0, {2024, 5, 1}, 1, 0, 120},
        {{2023, 12, 31}, 23, 59, {2024, 1, 1}, 0, 1, 2},
        {{2024, 1, 31}, 12, 0, {2024, 3, 1}, 12, 0, 30 * 1440},
        {{2024, 3, 15}, 10, 0, {2024, 3, 14}, 12, 0, -22 * 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formatDate(c.d1) + " " + formatTime(c.h1, c.m1) + " -> " + formatDate(c.d2) + " " +
                     formatTime(c.h2, c.m2));
        EXPECT_EQ(minutesBetween(c.d1, c.h1, c.m1, c.d2, c.h2, c.m2), c.minutes);
    }
}

} // namespace
} // namespace korvane
