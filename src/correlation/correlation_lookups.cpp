// Look-ups of correlation and matrix ids by the minute of their date and of
// correlation ids by their Pelta data text.
#include "correlation/correlation_database.h"
#include "correlation/pelta_codec.h"
#include "foundation/from_string.h"

std::vector<uint32_t> CorrelationDatabase::FindCorrelationIDsInMinute(
    QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
    const std::string& referenceSensorSerial, const std::string& monitorProduct,
    const std::string& monitorSerial, const Pelta_Date* date)
{
    std::vector<uint32_t> ids;
    if (date == nullptr)
        return ids;
    // SQLite computes both bounds, carrying "+1 minutes" into the hour, day,
    // month and year; the stored texts have fixed-width fields, so text order
    // is time order. A date datetime() refuses gives NULL bounds: no match.
    const std::string minute = FormatDate(*date);
    SqliteResult result;
    try {
        result = ExecFormat(
            *database_,
            "SELECT id FROM correlation WHERE date >= datetime('%q') AND "
            "date < datetime('%q','+1 minutes') AND sensorID = %d AND sensorSerial = '%q' AND "
            "referenceSensorID = %d AND referenceSensorSerial = '%q' AND monitorProduct = '%q' "
            "AND monitorSerial = '%q' ORDER BY id;",
            minute, minute, sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
            monitorProduct, monitorSerial);
    } catch (const vorq_qv::exception&) {
        return ids;
    }
    ids.reserve(result.rows.size());
    for (const auto& row : result.rows)
        ids.push_back(FromString<uint32_t>(row[0]));
    return ids;
}

std::vector<CorrelationIDPair> CorrelationDatabase::FindEmulationIDsInMinute(
    QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
    const std::string& referenceSensorSerial, const std::string& monitorProduct,
    const std::string& monitorSerial, const Pelta_Date* date)
{
    std::vector<CorrelationIDPair> pairs;
    if (date == nullptr)
        return pairs;
    const std::string minute = FormatDate(*date);
    SqliteResult result;
    try {
        result = ExecFormat(
            *database_,
            "SELECT id, correlationID FROM emulation WHERE date >= datetime('%q') AND "
            "date < datetime('%q','+1 minutes') AND sensorID = %d AND sensorSerial = '%q' AND "
            "referenceSensorID = %d AND referenceSensorSerial = '%q' AND monitorProduct = '%q' "
            "AND monitorSerial = '%q' ORDER BY id;",
            minute, minute, sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
            monitorProduct, monitorSerial);
    } catch (const vorq_qv::exception&) {
        return pairs;
    }
    pairs.reserve(result.rows.size());
    for (const auto& row : result.rows)
        pairs.push_back({FromString<uint32_t>(row[1]), FromString<uint32_t>(row[0])});
    return pairs;
}

std::vector<CorrelationIDPair> CorrelationDatabase::GetCorrelationIDs(
    QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
    const std::string& referenceSensorSerial, const std::string& monitorProduct,
    const std::string& monitorSerial, const Pelta_Date* date)
{
    std::vector<CorrelationIDPair> pairs;
    for (uint32_t id :
         FindCorrelationIDsInMinute(sensorID, sensorSerial, referenceSensorID,
                                    referenceSensorSerial, monitorProduct, monitorSerial, date))
        pairs.push_back({id, 0});
    const auto matrices =
        FindEmulationIDsInMinute(sensorID, sensorSerial, referenceSensorID,
                                 referenceSensorSerial, monitorProduct, monitorSerial, date);
    pairs.insert(pairs.end(), matrices.begin(), matrices.end());
    return pairs;
}

std::vector<uint32_t> CorrelationDatabase::FindCorrelationIDsByPeltaData(
    QVDeviceID sensorID, const std::string& sensorSerial, const std::string& monitorProduct,
    const std::string& monitorSerial, const QVPeltaCorrelationDataEx* data)
{
    std::vector<uint32_t> ids;
    if (data == nullptr)
        return ids;
    // Equality of text: values that print alike at the text's six significant
    // digits find the same rows.
    SqliteResult result;
    try {
        result = ExecFormat(*database_,
                            "SELECT id FROM correlation WHERE sensorID = %d AND "
                            "sensorSerial = '%q' AND monitorProduct = '%q' AND "
                            "monitorSerial = '%q' AND data = '%q' ORDER BY id;",
                            sensorID, sensorSerial, monitorProduct, monitorSerial,
                            SerializePeltaData(*data));
    } catch (const vorq_qv::exception&) {
        return ids;
    }
    ids.reserve(result.rows.size());
    for (const auto& row : result.rows)
        ids.push_back(FromString<uint32_t>(row[0]));
    return ids;
}
