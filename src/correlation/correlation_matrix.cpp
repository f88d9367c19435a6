// Correlation matrices: the add with its date rule and pointer row, the read
// of a matrix, and the info, enumeration and latest id of matrix rows.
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

// The info of the columns of a row, zero elsewhere.
QVCorrelationMatrixInfo MatrixInfoOf(const std::vector<std::string>& row,
                                     const InfoColumns& columns)
{
    QVCorrelationMatrixInfo info;
    std::memset(&info, 0, sizeof info);
    info.sensorID = static_cast<QVDeviceID>(FromString<int>(row[columns.sensorID]));
    info.referenceSensorID =
        static_cast<QVDeviceID>(FromString<int>(row[columns.referenceSensorID]));
    CopyTextField(info.referenceSensorSerial, row[columns.referenceSensorSerial]);
    CopyTextField(info.monitorProduct, row[columns.monitorProduct]);
    info.rev = FromString<unsigned short>(row[columns.rev]);
    return info;
}

}  // namespace

bool CorrelationDatabase::AddCorrelationMatrix(const CorrelationKey& key, uint16_t rev,
                                               uint32_t dueState, uint32_t correlationID,
                                               const double* matrix, const Pelta_Date* date,
                                               uint32_t* emulationID)
{
    return AddEmulation(key, rev, dueState, correlationID, "", SerializeCorrelationMatrix(matrix),
                        date, emulationID);
}

LatestRecord CorrelationDatabase::LatestEmulation(const CorrelationMatrixKey& key)
{
    uint32_t id = 0;
    if (!GetLatestCorrelationMatrixID(key, &id))
        return LatestRecord{};
    return NamedRecord("emulation", id);
}

bool CorrelationDatabase::AddEmulation(const CorrelationKey& key, uint16_t rev, uint32_t dueState,
                                       uint32_t correlationID, const std::string& opt,
                                       const std::string& data, const Pelta_Date* date,
                                       uint32_t* emulationID)
{
    // Two adds for the same five values take turns inside the transaction.
    return AddInTransaction(emulationID, [&] {
        const CorrelationMatrixKey pointerKey = CorrelationMatrixKey::Of(key, rev);
        // No pointer row (or a failed look-up): the test passes. A pointer
        // to a missing row refuses.
        if (date != nullptr && !LatestEmulation(pointerKey).Admits(*date, DateRule::AnyLatest))
            throw vorq_qv::exception("data is old");
        ExecFormat(*database_, SqlStatement("INSERT INTO emulation VALUES(NULL,") +
                                   DateValue(date) + SqlStatement(",") + key.Values() +
                                   SqlStatement(",%d,%ld,%ld,'%q','%q');", rev, dueState,
                                                correlationID, opt, data));
        const uint32_t id = AddedRowID("emulation", key);
        UpdateLatestEmulation(pointerKey, id);
        return id;
    });
}

void CorrelationDatabase::UpdateLatestEmulation(const CorrelationMatrixKey& key,
                                                uint32_t emulationID)
{
    // One pointer row per five values, rev included; sensorSerial and
    // monitorSerial take no part.
    PointLatestRow("emulation_latest", "emulationID", key.Condition(), key.Values(), emulationID);
}

bool CorrelationDatabase::GetCorrelationMatrix(uint32_t emulationID, double* matrix,
                                               uint32_t* correlationID)
{
    return Guarded(OnFailure::PrintMessage, [&] {
        const SqliteResult result =
            ExecFormat(*database_, "SELECT id, correlationID, data FROM emulation WHERE id = %ld ;",
                       emulationID);
        // A missing row counts as success and leaves everything untouched.
        if (result.rows.empty())
            return true;
        const auto& row = result.rows[0];
        // A short text fails with the empty message: nothing visible printed.
        // Both are read before either is written.
        double read[9];
        if (!ParseCorrelationMatrix(row[2], read))
            throw vorq_qv::exception("");
        const uint32_t id = FromString<uint32_t>(row[1]);
        std::memcpy(matrix, read, sizeof read);
        if (correlationID != nullptr)
            *correlationID = id;
        return true;
    });
}

bool CorrelationDatabase::EnumCorrelationMatrixInfo(QVDeviceID sensorID,
                                                    const std::string& monitorProduct, uint16_t rev,
                                                    uint32_t index, QVCorrelationMatrixInfo* info,
                                                    uint32_t* emulationID)
{
    // Ascending id is the order of creation; re-pointing a row does not move
    // it. Only the row at the index is fetched (see EnumCorrelationInfo).
    const auto result =
        Query(SqlStatement("SELECT * FROM emulation_latest WHERE sensorID = %d AND "
                           "monitorProduct = '%q' AND rev = %d ORDER BY id "
                           "LIMIT 1 OFFSET (%ld & 4294967295);",
                           sensorID, monitorProduct, rev, index));
    if (!result || result->rows.empty() || result->rows[0].size() < kPointerColumns)
        return false;
    // Both are read before either is written.
    const auto& row = result->rows[0];
    const QVCorrelationMatrixInfo read = MatrixInfoOf(row, kPointerInfoColumns);
    const uint32_t id = FromString<uint32_t>(row[kPointerEmulationIDColumn]);
    if (info != nullptr)
        *info = read;
    if (emulationID != nullptr)
        *emulationID = id;
    return true;
}

bool CorrelationDatabase::GetCorrelationMatrixInfo(uint32_t emulationID,
                                                   QVCorrelationMatrixInfo* info)
{
    const auto result = Query(SqlStatement("SELECT * FROM emulation WHERE id = %d;", emulationID));
    if (!result || result->rows.empty() || result->rows[0].size() < kEmulationColumns)
        return false;
    if (info != nullptr)
        *info = MatrixInfoOf(result->rows[0], kEmulationInfoColumns);
    return true;
}

bool CorrelationDatabase::GetLatestCorrelationMatrixID(const CorrelationMatrixKey& key,
                                                       uint32_t* emulationID)
{
    const auto result = Query(SqlStatement("SELECT emulationID FROM emulation_latest WHERE ") +
                              key.Condition() + SqlStatement(" ORDER BY id;"));
    const std::string* latest = result ? FirstValue(*result) : nullptr;
    if (latest == nullptr)
        return false;
    if (emulationID != nullptr)
        *emulationID = FromString<uint32_t>(*latest);
    return true;
}
