// Pelta_Date compared and printed by the tests. Both are found by
// argument-dependent lookup, so they stand beside Pelta_Date.
#pragma once

#include <ostream>

#include "correlation/correlation_database.h"

inline bool operator==(const Pelta_Date& a, const Pelta_Date& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute;
}

inline void PrintTo(const Pelta_Date& d, std::ostream* os)
{
    *os << CorrelationDatabase::FormatDate(d);
}
