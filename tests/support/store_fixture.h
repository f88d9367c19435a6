// A correlation database in a folder of its own, with a second connection
// that writes and reads rows as the tests need them.
#pragma once

#include <gtest/gtest.h>

#include "pelta_date.h"
#include "temp_folder.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "correlation/correlation_database.h"

using Rows = std::vector<std::vector<std::string>>;

// The six identifiers most tests add under: a serial with a quote in it and
// a reference device id with its top bit set.
inline CorrelationKey TestKey()
{
    return CorrelationKey{QVDeviceID(5), "S'1", QVDeviceID(-1), "R1", "Monitor", "M1"};
}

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
    StoreTest() : database(File()) { look.Open(File()); }

    std::string File() const { return folder.File("qvcorrelation_data"); }
    Rows Select(const std::string& sql) { return look.Exec(sql).rows; }
    void Sql(const std::string& sql) { look.Exec(sql); }

    TempFolder folder;
    CorrelationDatabase database;
    SqliteDatabase look;
};
