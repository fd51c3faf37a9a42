/*
 * Converts between Date values, their database text "yyyy-MM-dd" and the forms a clerk types, and
 * does calendar arithmetic on them. Month and year steps work on the fields and clamp the day,
 * while day steps go through a count of days since 1970-01-01 and back, so they cross month and
 * year ends exactly. Every arithmetic result passes checkYear, which throws std::out_of_range
 * outside years 1..9999. The parsers never throw and return nothing for any text that is not a
 * real date.
 */
#include "core/text/dates.h"

#include <cstdio>
#include <ctime>
#include <ostream>
#include <stdexcept>

namespace korvane {

namespace {

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Value of the digits text[first, first + count); -1 if any is not a digit.
int digitsValue(std::string_view text, std::size_t first, std::size_t count) {
    int value = 0;
    // There is no bounds check, so callers check the text length first; the -1 for a non-digit
    // then fails every later range check.
    for (std::size_t i = first; i < first + count; ++i) {
        if (!isDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t daysFromCivil(const Date& date) {
    // Years are counted from March, so a leap day is the last day of its year and January and
    // February belong to the year before. For 1970-01-01: y = 1969, era = 4, yoe = 369, mp = 10,
    // doy = 306, doe = 135080, and 4 * 146097 + 135080 - 719468 = 0.
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    // Floor division, so negative years land in the era below; an era is 400 years of 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (date.month + 9) % 12;
    // Day of the year counted from 1 March, since mp is 0 for March and 10 for January.
    const std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil: it splits the shifted day count into a 400-year era, the year within
// it and the day from March, then maps the month back to 1..12.
Date civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return Date{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

// Takes the 64-bit value, so a year is checked before any narrowing cast to int.
void checkYear(std::int64_t year) {
    if (year < kMinYear || year > kMaxYear)
        throw std::out_of_range("日期超出范围：年份 " + std::to_string(year));
}

} // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && isLeapYear(year))
        return 29;
    return kDays[month - 1];
}

bool isValid(const Date& date) {
    // A month outside 1..12 has 0 days, so no day passes and the month needs no test of its own.
    return date.year >= kMinYear && date.year <= kMaxYear && date.day >= 1 &&
           date.day <= daysInMonth(date.year, date.month);
}

std::optional<Date> parseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // Example: "2024-02-30" reads as {2024, 2, 30}, and February 2024 has 29 days, so the result
    // is nothing.
    const Date date{digitsValue(text, 0, 4), digitsValue(text, 5, 2), digitsValue(text, 8, 2)};
    if (!isValid(date))
        return std::nullopt;
    return date;
}

std::optional<Date> parseEntryDate(std::string_view text) {
    std::optional<Date> date;
    // Eight digits get dashes inserted, so "20240315" is read as "2024-03-15"; any other text must
    // be strict "yyyy-MM-dd".
    if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string_view::npos) {
        const std::string dashed =
            std::string(text.substr(0, 4)) + '-' + std::string(text.substr(4, 2)) + '-' + std::string(text.substr(6, 2));
        date = parseDate(dashed);
    } else {
        date = parseDate(text);
    }
    if (!date || *date < kFirstEntryDate || *date > kLastEntryDate)
        return std::nullopt;
    return date;
}

std::string formatDate(const Date& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

std::string formatYYMMDD(const Date& date) {
    char buffer[32];
    // Only the last two digits of the year are kept, so 1999 and 2099 both give "99".
    std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", date.year % 100, date.month, date.day);
    return buffer;
}

Date today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the POSIX reentrant form and fills the local struct, not shared storage.
    localtime_r(&now, &local);
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Date addMonths(const Date& date, int months) {
    // Months since year 0. Example: 2024-01-31 plus 1 gives 24289, which is year 2024, month 2,
    // and the day is clamped to 29.
    const std::int64_t index = std::int64_t{date.year} * 12 + (date.month - 1) + months;
    // Floor division, so that months before January step back a year.
    const std::int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
    // Checked before daysInMonth and the int casts use the year.
    checkYear(year);
    const int month = static_cast<int>(index - year * 12) + 1;
    const int lastDay = daysInMonth(static_cast<int>(year), month);
    return Date{static_cast<int>(year), month, date.day < lastDay ? date.day : lastDay};
}

Date addYears(const Date& date, int years) {
    const std::int64_t year = std::int64_t{date.year} + years;
    checkYear(year);
    const int lastDay = daysInMonth(static_cast<int>(year), date.month);
    return Date{static_cast<int>(year), date.month, date.day < lastDay ? date.day : lastDay};
}

Date addDays(const Date& date, int days) {
    const Date result = civilFromDays(daysFromCivil(date) + days);
    // The range check runs on the converted date, since only the resulting year shows whether the
    // step left 1..9999.
    checkYear(result.year);
    return result;
}

std::int64_t daysBetween(const Date& from, const Date& to) { return daysFromCivil(to) - daysFromCivil(from); }

std::optional<TimeOfDay> parseTime(std::string_view text) {
    if (text.size() != 5 || text[2] != ':')
        return std::nullopt;
    const int hour = digitsValue(text, 0, 2);
    const int minute = digitsValue(text, 3, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return TimeOfDay{hour, minute};
}

std::string formatTime(int hour, int minute) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", hour, minute);
    return buffer;
}

std::string formatTime(const TimeOfDay& time) { return formatTime(time.hour, time.minute); }

std::int64_t minutesBetween(const Date& d1, int h1, int m1, const Date& d2, int h2, int m2) {
    // Example: from 23:30 on one day to 00:15 on the next is 1440 + 15 - 1410 = 45 minutes.
    return daysBetween(d1, d2) * 1440 + (std::int64_t{h2} * 60 + m2) - (std::int64_t{h1} * 60 + m1);
}

std::ostream& operator<<(std::ostream& out, const Date& date) { return out << formatDate(date); }

std::ostream& operator<<(std::ostream& out, const TimeOfDay& time) { return out << formatTime(time); }

} // namespace korvane
