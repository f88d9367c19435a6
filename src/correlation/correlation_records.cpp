// Pelta and Orvix correlation records: their adds and reads by id.
#include <cstdio>

#include "correlation/correlation_database.h"
#include "correlation/orvix_codec.h"
#include "correlation/pelta_codec.h"
#include "foundation/split.h"

namespace {

// The `data` text of the first row of a "SELECT id, data" result.
const std::string& DataColumn(const SqliteResult& result)
{
    static const std::string kEmpty;
    const auto& row = result.rows[0];
    return row.size() > 1 ? row[1] : kEmpty;
}

}  // namespace

bool CorrelationDatabase::AddPeltaCorrelation(
    QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
    const std::string& referenceSensorSerial, const std::string& monitorProduct,
    const std::string& monitorSerial, uint16_t rev, const QVPeltaCorrelationDataEx& data,
    const Pelta_Date* date, uint32_t* correlationID)
{
    // Only a latest record whose date reads can refuse the add; given one,
    // IsNewerThanLatestCorrelation compares with that date.
    return AddCorrelationRow(sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                             monitorProduct, monitorSerial, rev, SerializePeltaData(data), date,
                             DateRule::ReadableLatest, correlationID);
}

bool CorrelationDatabase::GetPeltaCorrelation(uint32_t correlationID,
                                              QVPeltaCorrelationDataEx* data)
{
    SqliteResult result;
    try {
        result = ExecFormat(*database_, "SELECT id, data FROM correlation WHERE id = %ld ;",
                            correlationID);
    } catch (const vorq_qv::exception& failure) {
        std::printf("%s", failure.message.c_str());
        return false;
    }
    if (result.rows.empty() || data == nullptr)
        return true;
    return ParsePeltaData(Split(DataColumn(result), "|"), *data);
}

bool CorrelationDatabase::AddOrvixCorrelation(
    QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
    const std::string& referenceSensorSerial, const std::string& monitorProduct,
    const std::string& monitorSerial, uint16_t rev, const QVOrvixCorrelationData& data,
    const Pelta_Date* date, uint32_t* correlationID)
{
    return AddCorrelation(sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                          monitorProduct, monitorSerial, rev, SerializeOrvixData(data), date,
                          correlationID);
}

bool CorrelationDatabase::GetOrvixCorrelation(uint32_t correlationID,
                                              QVOrvixCorrelationData* data)
{
    SqliteResult result;
    try {
        result = ExecFormat(*database_, "SELECT id, data FROM correlation WHERE id = %ld ;",
                            correlationID);
    } catch (const vorq_qv::exception& failure) {
        std::printf("%s", failure.message.c_str());
        return false;
    }
    if (result.rows.empty() || data == nullptr)
        return false;
    return ParseOrvixData(Split(DataColumn(result), "|"), *data);
}
