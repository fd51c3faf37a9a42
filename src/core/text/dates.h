#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// A calendar date. In the database it is the text "yyyy-MM-dd", which sorts
// in date order. Valid years are 1..9999.
struct Date {
    int year = 0;
    int month = 0;
    int day = 0;

    auto operator<=>(const Date&) const = default;
};

// A time of day, "hh:mm" in the database.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;

    auto operator<=>(const TimeOfDay&) const = default;
};

bool isLeapYear(int year);
// Days of the month, 0 for a month outside 1..12.
int daysInMonth(int year, int month);
bool isValid(const Date& date);

// Strict "yyyy-MM-dd": ten characters, two-digit month and day, a real date.
std::optional<Date> parseDate(std::string_view text);
std::string formatDate(const Date& date);

// The dates a clerk may type or pick in a date field.
inline constexpr Date kFirstEntryDate{1900, 1, 1};
inline constexpr Date kLastEntryDate{2099, 12, 31};
// A date as a clerk types it, "yyyy-MM-dd" or "yyyyMMdd": a real date from
// kFirstEntryDate to kLastEntryDate, else nothing (never a corrected date).
std::optional<Date> parseEntryDate(std::string_view text);
// "yymmdd" for document numbers: 2024-03-15 -> "240315".
std::string formatYYMMDD(const Date& date);

// The local calendar date.
Date today();

// The functions below expect a valid date and throw std::out_of_range when
// the result would leave the years 1..9999.

// Same day of the month, clamped to the last day of the target month.
Date addMonths(const Date& date, int months);
// 29 February becomes 28 February in a year that is not a leap year.
Date addYears(const Date& date, int years);
Date addDays(const Date& date, int days);
// Days from `from` to `to`; negative when `to` is earlier.
std::int64_t daysBetween(const Date& from, const Date& to);

// Strict "hh:mm", 00..23 and 00..59.
std::optional<TimeOfDay> parseTime(std::string_view text);
std::string formatTime(int hour, int minute);
std::string formatTime(const TimeOfDay& time);

// Minutes from (d1, h1:m1) to (d2, h2:m2); negative when the second moment is earlier.
std::int64_t minutesBetween(const Date& d1, int h1, int m1, const Date& d2, int h2, int m2);

// Write formatDate() / formatTime(); let test failures show the value.
std::ostream& operator<<(std::ostream& out, const Date& date);
std::ostream& operator<<(std::ostream& out, const TimeOfDay& time);

} // namespace korvane
