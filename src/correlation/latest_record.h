// The date test of a dated add: what the pointer row of the add's
// identifiers names, and whether the add's date is later than that.
#pragma once

#include <qvcorrector.h>

// Which latest record may refuse a dated add.
enum class DateRule {
    AnyLatest,       // any pointer row: one naming a missing row refuses
    ReadableLatest,  // only a pointer row whose record exists
};

// What one look-up of a pointer row and of the date of the row it names
// found. A stored date that is NULL or does not read is the zero date.
struct LatestRecord {
    enum class Kind {
        NoPointer,   // no pointer row, or its look-up failed
        MissingRow,  // the named row does not exist, or its date look-up failed
        Dated,       // the named row exists; date holds its minute
    };

    Kind kind = Kind::NoPointer;
    Pelta_Date date{};

    // Whether an add dated next may proceed under rule: always without a
    // pointer row; for a missing row as the rule says; otherwise only when
    // next falls in a later minute than date.
    bool Admits(const Pelta_Date& next, DateRule rule) const;
};

// Whether date falls in a later minute than latest: day numbers
// (year * 100 + month) * 100 + day decide, and on the same day the seconds
// (hour * 60 + minute) * 60 of the minute.
bool IsLaterMinute(const Pelta_Date& date, const Pelta_Date& latest);
