// Correlation info: the identifiers of a correlation row by its id, and the
// latest-record pointers of a sensor by position.
#include <cstring>

#include "correlation/correlation_database.h"
#include "correlation/text_field.h"
#include "foundation/from_string.h"

namespace {

// Columns of the identifiers and rev: 2 to 8 in a `correlation` row, 1 to 7
// in a `correlation_latest` row.
constexpr std::size_t kRecordFirstColumn = 2;
constexpr std::size_t kPointerFirstColumn = 1;
constexpr std::size_t kRecordColumns = 10;
constexpr std::size_t kPointerColumns = 9;
constexpr std::size_t kPointerCorrelationIDColumn = 8;

// The info of seven consecutive columns starting at first, zero elsewhere:
// sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
// monitorProduct, monitorSerial, rev.
QVCorrelationInfo CorrelationInfoOf(const std::vector<std::string>& row, std::size_t first)
{
    QVCorrelationInfo info;
    std::memset(&info, 0, sizeof info);
    info.sensorID = static_cast<QVDeviceID>(FromString<int>(row[first]));
    CopyTextField(info.sensorSerial, row[first + 1]);
    info.referenceSensorID = static_cast<QVDeviceID>(FromString<int>(row[first + 2]));
    CopyTextField(info.referenceSensorSerial, row[first + 3]);
    CopyTextField(info.monitorProduct, row[first + 4]);
    CopyTextField(info.monitorSerial, row[first + 5]);
    info.rev = FromString<unsigned short>(row[first + 6]);
    return info;
}

}  // namespace

bool CorrelationDatabase::GetCorrelationInfo(uint32_t correlationID, QVCorrelationInfo* info)
{
    const auto result =
        Query(SqlStatement("SELECT * FROM correlation WHERE id = %ld;", correlationID));
    if (!result || result->rows.empty() || result->rows[0].size() < kRecordColumns)
        return false;
    if (info != nullptr)
        *info = CorrelationInfoOf(result->rows[0], kRecordFirstColumn);
    return true;
}

bool CorrelationDatabase::EnumCorrelationInfo(QVDeviceID sensorID, const std::string& sensorSerial,
                                              uint32_t index, QVCorrelationInfo* info,
                                              uint32_t* correlationID)
{
    // Pointer rows are only ever added, so in ascending id the positions
    // already visited stay where they are while an enumeration goes on. Only
    // the row at the index is fetched, and the scan stops there; the index
    // enters as a signed 32-bit number, and the mask gives SQLite its
    // unsigned value back (a negative OFFSET would count as 0).
    const auto result =
        Query(SqlStatement("SELECT * FROM correlation_latest WHERE sensorID = %d AND "
                           "sensorSerial = '%q' ORDER BY id LIMIT 1 OFFSET (%ld & 4294967295);",
                           sensorID, sensorSerial, index));
    if (!result || result->rows.empty() || result->rows[0].size() < kPointerColumns)
        return false;
    // Both are read before either is written.
    const auto& row = result->rows[0];
    const QVCorrelationInfo read = CorrelationInfoOf(row, kPointerFirstColumn);
    const uint32_t id = FromString<uint32_t>(row[kPointerCorrelationIDColumn]);
    if (info != nullptr)
        *info = read;
    if (correlationID != nullptr)
        *correlationID = id;
    return true;
}
