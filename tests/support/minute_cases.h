// The minutes a dated add is tested against: the latest record's date, the
// new date, and whether the new one falls in a later minute. Seconds never
// take part, so only a later minute is later.
#pragma once

#include <ostream>

#include <qvcorrector.h>

struct MinuteCase {
    const char* id;
    Pelta_Date latest;
    Pelta_Date next;
    bool later;

    friend void PrintTo(const MinuteCase& c, std::ostream* os) { *os << c.id; }
};

constexpr Pelta_Date kLatestMinute{2024, 3, 7, 10, 30};

constexpr MinuteCase kMinuteCases[] = {
    {"same_minute", kLatestMinute, {2024, 3, 7, 10, 30}, false},
    {"next_minute", kLatestMinute, {2024, 3, 7, 10, 31}, true},
    {"earlier_minute", kLatestMinute, {2024, 3, 7, 10, 29}, false},
    {"next_hour_earlier_minute", kLatestMinute, {2024, 3, 7, 11, 0}, true},
    {"earlier_day_later_time", kLatestMinute, {2024, 3, 6, 23, 59}, false},
    {"later_day_earlier_time", kLatestMinute, {2024, 3, 8, 0, 0}, true},
    {"earlier_year", kLatestMinute, {2023, 12, 31, 23, 59}, false},
    {"later_year_earlier_month", kLatestMinute, {2025, 1, 1, 0, 0}, true},
};
