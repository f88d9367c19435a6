// Correlation rows: the generic add with its pointer row, the latest-id
// look-up, the date test and the date conversions.
#include <cstdio>

#include "correlation/correlation_database.h"
#include "foundation/from_string.h"
#include "foundation/split.h"

std::string CorrelationDatabase::FormatDate(const Pelta_Date& date)
{
    // The widest text, year 65535 and every other field 255, is 24 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:00", static_cast<int>(date.year),
                  static_cast<int>(date.month), static_cast<int>(date.day),
                  static_cast<int>(date.hour), static_cast<int>(date.minute));
    return text;
}

bool CorrelationDatabase::GetRecordDate(const char* table, uint32_t id, Pelta_Date* date)
{
    SqliteResult result;
    try {
        result = ExecFormat(*database_, "SELECT date FROM %s WHERE id = %ld;", table, id);
    } catch (const vorq_qv::exception&) {
        return false;
    }
    if (result.rows.empty() || result.rows[0].empty())
        return false;
    // "YYYY-MM-DD HH:MM:SS": each half is written only when it has its three
    // fields; the seconds are read by nothing.
    const auto parts = Split(result.rows[0][0], " ");
    if (parts.size() < 2)
        return true;
    const auto day = Split(parts[0], "-");
    const auto time = Split(parts[1], ":");
    if (day.size() >= 3) {
        date->year = FromString<unsigned short>(day[0]);
        date->month = static_cast<uint8_t>(FromString<unsigned short>(day[1]));
        date->day = static_cast<uint8_t>(FromString<unsigned short>(day[2]));
    }
    if (time.size() >= 3) {
        date->hour = static_cast<uint8_t>(FromString<unsigned short>(time[0]));
        date->minute = static_cast<uint8_t>(FromString<unsigned short>(time[1]));
    }
    return true;
}

bool CorrelationDatabase::GetCorrelationDate(uint32_t correlationID, Pelta_Date* date)
{
    return GetRecordDate("correlation", correlationID, date);
}

bool CorrelationDatabase::GetEmulationDate(uint32_t emulationID, Pelta_Date* date)
{
    return GetRecordDate("emulation", emulationID, date);
}

bool CorrelationDatabase::GetLatestCorrelationID(
    QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
    const std::string& referenceSensorSerial, const std::string& monitorProduct,
    const std::string& monitorSerial, uint16_t rev, uint32_t* correlationID)
{
    SqliteResult result;
    try {
        result = ExecFormat(*database_,
                            "SELECT correlationID FROM correlation_latest WHERE sensorID = %d AND "
                            "sensorSerial = '%q' AND referenceSensorID = %d AND "
                            "referenceSensorSerial = '%q' AND monitorProduct = '%q' AND "
                            "monitorSerial = '%q' AND rev = %d ORDER BY id;",
                            sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                            monitorProduct, monitorSerial, rev);
    } catch (const vorq_qv::exception&) {
        return false;
    }
    if (result.rows.empty() || result.rows[0].empty())
        return false;
    if (correlationID != nullptr)
        *correlationID = FromString<uint32_t>(result.rows[0][0]);
    return true;
}

bool CorrelationDatabase::IsNewerThanLatestCorrelation(
    QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
    const std::string& referenceSensorSerial, const std::string& monitorProduct,
    const std::string& monitorSerial, uint16_t rev, const Pelta_Date* date)
{
    uint32_t latestID = 0;
    if (!GetLatestCorrelationID(sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                                monitorProduct, monitorSerial, rev, &latestID))
        return true;
    // A stored date that is NULL or does not read compares as the zero date.
    Pelta_Date latest{};
    if (!GetCorrelationDate(latestID, &latest))
        return false;
    // Day number (year * 100 + month) * 100 + day; within a day, the seconds
    // (hour * 60 + minute) * 60 of the minute, so the new date must fall in a
    // later minute.
    const auto dayNumber = [](const Pelta_Date& d) {
        return (static_cast<uint32_t>(d.year) * 100 + d.month) * 100 + d.day;
    };
    const auto secondOfDay = [](const Pelta_Date& d) {
        return (static_cast<uint32_t>(d.hour) * 60 + d.minute) * 60;
    };
    if (dayNumber(*date) != dayNumber(latest))
        return dayNumber(*date) > dayNumber(latest);
    return secondOfDay(*date) > secondOfDay(latest);
}

uint32_t CorrelationDatabase::InsertCorrelation(
    QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
    const std::string& referenceSensorSerial, const std::string& monitorProduct,
    const std::string& monitorSerial, uint16_t rev, const std::string& data,
    const Pelta_Date* date)
{
    if (date != nullptr)
        ExecFormat(*database_,
                   "INSERT INTO correlation VALUES(NULL,datetime('%q'),%d,'%q',%d,'%q','%q','%q',"
                   "%d,'%q');",
                   FormatDate(*date), sensorID, sensorSerial, referenceSensorID,
                   referenceSensorSerial, monitorProduct, monitorSerial, rev, data);
    else
        ExecFormat(*database_,
                   "INSERT INTO correlation VALUES(NULL,datetime('now'),%d,'%q',%d,'%q','%q','%q',"
                   "%d,'%q');",
                   sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                   monitorProduct, monitorSerial, rev, data);

    // Inside the add's transaction the highest id of these identifiers is
    // the row just inserted.
    const SqliteResult added = ExecFormat(
        *database_,
        "SELECT id FROM correlation WHERE sensorID = %d AND sensorSerial = '%q' AND "
        "referenceSensorID = %d AND referenceSensorSerial = '%q' AND monitorProduct = '%q' AND "
        "monitorSerial = '%q' ORDER BY id DESC LIMIT 1;",
        sensorID, sensorSerial, referenceSensorID, referenceSensorSerial, monitorProduct,
        monitorSerial);
    if (added.rows.empty() || added.rows[0].empty())
        throw vorq_qv::exception("the added correlation row was not found.");
    const uint32_t id = FromString<uint32_t>(added.rows[0][0]);

    // One pointer row per six identifiers, found without rev; its rev stays
    // that of the add that created it.
    const SqliteResult pointer = ExecFormat(
        *database_,
        "SELECT id FROM correlation_latest WHERE sensorID = %d AND sensorSerial = '%q' AND "
        "referenceSensorID = %d AND referenceSensorSerial = '%q' AND monitorProduct = '%q' AND "
        "monitorSerial = '%q' ORDER BY id;",
        sensorID, sensorSerial, referenceSensorID, referenceSensorSerial, monitorProduct,
        monitorSerial);
    if (pointer.rows.empty() || pointer.rows[0].empty())
        ExecFormat(*database_,
                   "INSERT INTO correlation_latest VALUES(NULL,%d,'%q',%d,'%q','%q','%q',%d,%ld);",
                   sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                   monitorProduct, monitorSerial, rev, id);
    else
        ExecFormat(*database_, "UPDATE correlation_latest SET correlationID = %ld WHERE id = %ld ;",
                   id, FromString<uint32_t>(pointer.rows[0][0]));
    return id;
}

bool CorrelationDatabase::AddCorrelation(QVDeviceID sensorID, const std::string& sensorSerial,
                                         QVDeviceID referenceSensorID,
                                         const std::string& referenceSensorSerial,
                                         const std::string& monitorProduct,
                                         const std::string& monitorSerial, uint16_t rev,
                                         const std::string& data, const Pelta_Date* date,
                                         uint32_t* correlationID)
{
    return AddCorrelationRow(sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                             monitorProduct, monitorSerial, rev, data, date, DateRule::AnyLatest,
                             correlationID);
}

bool CorrelationDatabase::AddCorrelationRow(
    QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
    const std::string& referenceSensorSerial, const std::string& monitorProduct,
    const std::string& monitorSerial, uint16_t rev, const std::string& data,
    const Pelta_Date* date, DateRule rule, uint32_t* correlationID)
{
    try {
        // The date test, the insert and the pointer row form one transaction:
        // a failure leaves nothing behind, and the id is handed out only once
        // the add has committed.
        SqliteTransaction transaction(*database_);
        if (date != nullptr) {
            bool tested = true;
            if (rule == DateRule::ReadableLatest) {
                uint32_t latestID = 0;
                Pelta_Date latest{};
                tested = GetLatestCorrelationID(sensorID, sensorSerial, referenceSensorID,
                                                referenceSensorSerial, monitorProduct,
                                                monitorSerial, rev, &latestID) &&
                         GetCorrelationDate(latestID, &latest);
            }
            if (tested &&
                !IsNewerThanLatestCorrelation(sensorID, sensorSerial, referenceSensorID,
                                              referenceSensorSerial, monitorProduct,
                                              monitorSerial, rev, date))
                throw vorq_qv::exception("");
        }
        const uint32_t id = InsertCorrelation(sensorID, sensorSerial, referenceSensorID,
                                              referenceSensorSerial, monitorProduct,
                                              monitorSerial, rev, data, date);
        transaction.Commit();
        if (correlationID != nullptr)
            *correlationID = id;
        return true;
    } catch (const vorq_qv::exception& failure) {
        std::printf("%s", failure.message.c_str());
        return false;
    }
}
