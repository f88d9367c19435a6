// Correlation matrices: the add with its date rule and pointer row, the read
// of a matrix, and the info, enumeration and latest id of matrix rows.
#include <cstdio>
#include <cstring>

#include "correlation/correlation_database.h"
#include "correlation/matrix_codec.h"
#include "correlation/text_field.h"
#include "foundation/from_string.h"

namespace {

constexpr std::size_t kPointerColumns = 7;
constexpr std::size_t kPointerEmulationIDColumn = 6;
constexpr std::size_t kEmulationColumns = 13;

// Columns of sensorID, referenceSensorID, referenceSensorSerial,
// monitorProduct and rev in a row of each table.
struct InfoColumns {
    std::size_t sensorID, referenceSensorID, referenceSensorSerial, monitorProduct, rev;
};
constexpr InfoColumns kPointerInfoColumns{1, 2, 3, 4, 5};
constexpr InfoColumns kEmulationInfoColumns{2, 4, 5, 6, 8};

void FillMatrixInfo(QVCorrelationMatrixInfo& info, const std::vector<std::string>& row,
                    const InfoColumns& columns)
{
    std::memset(&info, 0, sizeof info);
    info.sensorID = static_cast<QVDeviceID>(FromString<int>(row[columns.sensorID]));
    info.referenceSensorID =
        static_cast<QVDeviceID>(FromString<int>(row[columns.referenceSensorID]));
    CopyTextField(info.referenceSensorSerial, row[columns.referenceSensorSerial]);
    CopyTextField(info.monitorProduct, row[columns.monitorProduct]);
    info.rev = FromString<unsigned short>(row[columns.rev]);
}

// Whether date falls in a later minute than latest. Day numbers
// (year * 100 + month) * 100 + day decide; on the same day the seconds
// (hour * 60 + minute) * 60 of the minute must be greater.
bool IsLaterMinute(const Pelta_Date& date, const Pelta_Date& latest)
{
    const auto dayNumber = [](const Pelta_Date& d) {
        return (static_cast<uint32_t>(d.year) * 100 + d.month) * 100 + d.day;
    };
    const auto secondOfDay = [](const Pelta_Date& d) {
        return (static_cast<uint32_t>(d.hour) * 60 + d.minute) * 60;
    };
    if (dayNumber(date) != dayNumber(latest))
        return dayNumber(date) > dayNumber(latest);
    return secondOfDay(date) > secondOfDay(latest);
}

}  // namespace

bool CorrelationDatabase::AddCorrelationMatrix(
    QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
    const std::string& referenceSensorSerial, const std::string& monitorProduct,
    const std::string& monitorSerial, uint16_t rev, uint32_t dueState, uint32_t correlationID,
    const double* matrix, const Pelta_Date* date, uint32_t* emulationID)
{
    return AddEmulation(sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                        monitorProduct, monitorSerial, rev, dueState, correlationID, "",
                        SerializeCorrelationMatrix(matrix), date, emulationID);
}

bool CorrelationDatabase::AddEmulation(QVDeviceID sensorID, const std::string& sensorSerial,
                                       QVDeviceID referenceSensorID,
                                       const std::string& referenceSensorSerial,
                                       const std::string& monitorProduct,
                                       const std::string& monitorSerial, uint16_t rev,
                                       uint32_t dueState, uint32_t correlationID,
                                       const std::string& opt, const std::string& data,
                                       const Pelta_Date* date, uint32_t* emulationID)
{
    try {
        // The date test, the insert, the read-back and the pointer row form
        // one transaction: two adds for the same five values take turns, a
        // failure leaves nothing behind, and the id is handed out only once
        // the add has committed.
        SqliteTransaction transaction(*database_);
        if (date != nullptr) {
            // No pointer row (or a failed look-up): the test passes. A
            // pointer to a missing row refuses; a stored date that is NULL or
            // does not read compares as the zero date.
            uint32_t latestID = 0;
            if (GetLatestCorrelationMatrixID(sensorID, referenceSensorID, referenceSensorSerial,
                                             monitorProduct, rev, &latestID)) {
                Pelta_Date latest{};
                if (!GetEmulationDate(latestID, &latest) || !IsLaterMinute(*date, latest))
                    throw vorq_qv::exception("data is old");
            }
            ExecFormat(*database_,
                       "INSERT INTO emulation VALUES(NULL,datetime('%q'),%d,'%q',%d,'%q','%q',"
                       "'%q',%d,%ld,%ld,'%q','%q');",
                       FormatDate(*date), sensorID, sensorSerial, referenceSensorID,
                       referenceSensorSerial, monitorProduct, monitorSerial, rev, dueState,
                       correlationID, opt, data);
        } else {
            ExecFormat(*database_,
                       "INSERT INTO emulation VALUES(NULL,datetime('now'),%d,'%q',%d,'%q','%q',"
                       "'%q',%d,%ld,%ld,'%q','%q');",
                       sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                       monitorProduct, monitorSerial, rev, dueState, correlationID, opt, data);
        }

        // Inside the transaction the highest id of these identifiers is the
        // row just inserted.
        const SqliteResult added = ExecFormat(
            *database_,
            "SELECT id FROM emulation WHERE sensorID = %d AND sensorSerial = '%q' AND "
            "referenceSensorID = %d AND referenceSensorSerial = '%q' AND monitorProduct = '%q' "
            "AND monitorSerial = '%q' ORDER BY id DESC LIMIT 1;",
            sensorID, sensorSerial, referenceSensorID, referenceSensorSerial, monitorProduct,
            monitorSerial);
        if (added.rows.empty() || added.rows[0].empty())
            throw vorq_qv::exception("the added emulation row was not found.");
        const uint32_t id = FromString<uint32_t>(added.rows[0][0]);

        UpdateLatestEmulation(sensorID, referenceSensorID, referenceSensorSerial, monitorProduct,
                              rev, id);
        transaction.Commit();
        if (emulationID != nullptr)
            *emulationID = id;
        return true;
    } catch (const vorq_qv::exception& failure) {
        std::printf("%s", failure.message.c_str());
        return false;
    }
}

void CorrelationDatabase::UpdateLatestEmulation(QVDeviceID sensorID,
                                                QVDeviceID referenceSensorID,
                                                const std::string& referenceSensorSerial,
                                                const std::string& monitorProduct, uint16_t rev,
                                                uint32_t emulationID)
{
    // One pointer row per five values, rev included; sensorSerial and
    // monitorSerial take no part. Should an older file hold two, the first
    // in id order is the one kept up to date.
    const SqliteResult pointer =
        ExecFormat(*database_,
                   "SELECT id FROM emulation_latest WHERE sensorID = %d AND "
                   "referenceSensorID = %d AND referenceSensorSerial = '%q' AND "
                   "monitorProduct = '%q' AND rev = %d ORDER BY id;",
                   sensorID, referenceSensorID, referenceSensorSerial, monitorProduct, rev);
    if (pointer.rows.empty() || pointer.rows[0].empty())
        ExecFormat(*database_, "INSERT INTO emulation_latest VALUES(NULL,%d,%d,'%q','%q',%d,%ld);",
                   sensorID, referenceSensorID, referenceSensorSerial, monitorProduct, rev,
                   emulationID);
    else
        ExecFormat(*database_, "UPDATE emulation_latest SET emulationID = %ld WHERE id = %ld ;",
                   emulationID, FromString<uint32_t>(pointer.rows[0][0]));
}

bool CorrelationDatabase::GetCorrelationMatrix(uint32_t emulationID, double* matrix,
                                               uint32_t* correlationID)
{
    try {
        const SqliteResult result = ExecFormat(
            *database_, "SELECT id, correlationID, data FROM emulation WHERE id = %ld ;",
            emulationID);
        // A missing row counts as success and leaves everything untouched.
        if (result.rows.empty())
            return true;
        const auto& row = result.rows[0];
        if (!ParseCorrelationMatrix(row[2], matrix))
            throw vorq_qv::exception("");
        if (correlationID != nullptr)
            *correlationID = FromString<uint32_t>(row[1]);
        return true;
    } catch (const vorq_qv::exception& failure) {
        std::printf("%s", failure.message.c_str());
        return false;
    }
}

bool CorrelationDatabase::EnumCorrelationMatrixInfo(QVDeviceID sensorID,
                                                    const std::string& monitorProduct,
                                                    uint16_t rev, uint32_t index,
                                                    QVCorrelationMatrixInfo* info,
                                                    uint32_t* emulationID)
{
    // Ascending id is the order of creation; re-pointing a row does not move
    // it. Only the row at the index is fetched (see EnumCorrelationInfo).
    SqliteResult result;
    try {
        result = ExecFormat(*database_,
                            "SELECT * FROM emulation_latest WHERE sensorID = %d AND "
                            "monitorProduct = '%q' AND rev = %d ORDER BY id "
                            "LIMIT 1 OFFSET (%ld & 4294967295);",
                            sensorID, monitorProduct, rev, index);
    } catch (const vorq_qv::exception&) {
        return false;
    }
    if (result.rows.empty() || result.rows[0].size() < kPointerColumns)
        return false;
    const auto& row = result.rows[0];
    if (info != nullptr)
        FillMatrixInfo(*info, row, kPointerInfoColumns);
    if (emulationID != nullptr)
        *emulationID = FromString<uint32_t>(row[kPointerEmulationIDColumn]);
    return true;
}

bool CorrelationDatabase::GetCorrelationMatrixInfo(uint32_t emulationID,
                                                   QVCorrelationMatrixInfo* info)
{
    SqliteResult result;
    try {
        result = ExecFormat(*database_, "SELECT * FROM emulation WHERE id = %d;", emulationID);
    } catch (const vorq_qv::exception&) {
        return false;
    }
    if (result.rows.empty() || result.rows[0].size() < kEmulationColumns)
        return false;
    if (info != nullptr)
        FillMatrixInfo(*info, result.rows[0], kEmulationInfoColumns);
    return true;
}

bool CorrelationDatabase::GetLatestCorrelationMatrixID(QVDeviceID sensorID,
                                                       QVDeviceID referenceSensorID,
                                                       const std::string& referenceSensorSerial,
                                                       const std::string& monitorProduct,
                                                       uint16_t rev, uint32_t* emulationID)
{
    SqliteResult result;
    try {
        result = ExecFormat(*database_,
                            "SELECT emulationID FROM emulation_latest WHERE sensorID = %d AND "
                            "referenceSensorID = %d AND referenceSensorSerial = '%q' AND "
                            "monitorProduct = '%q' AND rev = %d ORDER BY id;",
                            sensorID, referenceSensorID, referenceSensorSerial, monitorProduct,
                            rev);
    } catch (const vorq_qv::exception&) {
        return false;
    }
    if (result.rows.empty() || result.rows[0].empty())
        return false;
    if (emulationID != nullptr)
        *emulationID = FromString<uint32_t>(result.rows[0][0]);
    return true;
}
