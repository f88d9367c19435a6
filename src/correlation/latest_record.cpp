/*
 * Decides whether a dated add may follow the latest stored record: the kind and the rule settle
 * the cases without a date, and IsLaterMinute settles the rest, refusing an equal minute.
 */
#include "correlation/latest_record.h"

#include <cstdint>

bool LatestRecord::Admits(const Pelta_Date& next, DateRule rule) const
{
    switch (kind) {
    case Kind::NoPointer:
        return true;
    case Kind::MissingRow:
        return rule == DateRule::ReadableLatest;
    case Kind::Dated:
        break;
    }
    return IsLaterMinute(next, date);
}

bool IsLaterMinute(const Pelta_Date& date, const Pelta_Date& latest)
{
    // dayNumber = (year * 100 + month) * 100 + day, unsigned 32-bit
    const auto dayNumber = [](const Pelta_Date& d) {
        // 2024-03-07 gives 20240307, so comparing the numbers orders by year, then month, then
        // day.
        return (static_cast<uint32_t>(d.year) * 100 + d.month) * 100 + d.day;
    };
    // secondOfDay = (hour * 60 + minute) * 60; seconds never take part
    const auto secondOfDay = [](const Pelta_Date& d) {
        return (static_cast<uint32_t>(d.hour) * 60 + d.minute) * 60;
    };
    if (dayNumber(date) != dayNumber(latest))
        return dayNumber(date) > dayNumber(latest);
    return secondOfDay(date) > secondOfDay(latest);
}
