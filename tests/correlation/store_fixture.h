// A correlation database in a folder of its own, with a second connection
// that writes and reads rows as the tests need them.
#pragma once

#include <gtest/gtest.h>

#include "temp_folder.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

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

using Rows = std::vector<std::vector<std::string>>;

// The current UTC minute.
inline Pelta_Date UtcMinuteNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return Pelta_Date{static_cast<uint16_t>(utc.tm_year + 1900),
                      static_cast<uint8_t>(utc.tm_mon + 1), static_cast<uint8_t>(utc.tm_mday),
                      static_cast<uint8_t>(utc.tm_hour), static_cast<uint8_t>(utc.tm_min)};
}

class StoreTest : public testing::Test {
protected:
    StoreTest() : database(folder.File("qvcorrelation_data"))
    {
        look.Open(folder.File("qvcorrelation_data"));
    }

    Rows Select(const std::string& sql) { return look.Exec(sql).rows; }
    void Sql(const std::string& sql) { look.Exec(sql); }

    TempFolder folder;
    CorrelationDatabase database;
    SqliteDatabase look;
};
