#pragma once
// Calendar dates and days since 1970-01-01 (proleptic Gregorian), both ways. Header only, so the
// sample generator and the CLI use the same arithmetic as the telemetry code.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace korvane {

struct CivilDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
};

// Days from 1970-01-01 to the date; a day past the month's end runs on into the next month.
inline std::int64_t DaysFromCivil(int year, int month, int day)
{
    using namespace std::chrono;
    const sys_days first = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{1}};
    return first.time_since_epoch().count() + (day - 1);
}

inline CivilDate CivilFromDays(std::int64_t days)
{
    using namespace std::chrono;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// Days since 1970-01-01 of a second count, rounding towards the past.
inline std::int64_t DayOfSeconds(std::int64_t seconds)
{
    return seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
}

// Days in a month (1..12) of the proleptic Gregorian calendar.
inline int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Whether the fields name a moment that exists: year 1..9999, a day of its month, hours 0..23,
// minutes and seconds 0..59.
inline bool ValidDateTime(int year, int month, int day, int hour, int minute, int second)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// "YYYY/MM/DD hh:mm:ss" of a second count (fields counted as UTC); empty outside years 1..9999.
inline std::string SlashClockText(std::int64_t seconds)
{
    constexpr std::int64_t kFirst = -62135596800;  // 0001-01-01 00:00:00
    constexpr std::int64_t kEnd = 253402300800;    // 10000-01-01 00:00:00
    if (seconds < kFirst || seconds >= kEnd)
        return {};
    const std::int64_t days = DayOfSeconds(seconds);
    const std::int64_t rest = seconds - days * 86400;
    const CivilDate date = CivilFromDays(days);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", date.year, date.month, date.day,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return buf;
}

} // namespace korvane
