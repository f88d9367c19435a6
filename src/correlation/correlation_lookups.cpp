// Look-ups of correlation and matrix ids by the minute of their date and of
// correlation ids by their Pelta data text.
#include <algorithm>

#include "correlation/correlation_database.h"
#include "correlation/pelta_codec.h"
#include "foundation/from_string.h"

namespace {

// The first value of each row as an id, in the order of the rows; empty when
// the query failed.
std::vector<uint32_t> IDsOfRows(const std::optional<SqliteResult>& result)
{
    std::vector<uint32_t> ids;
    if (!result)
        return ids;
    ids.reserve(result->rows.size());
    for (const auto& row : result->rows)
        ids.push_back(FromString<uint32_t>(row[0]));
    return ids;
}

}  // namespace

std::optional<SqliteResult> CorrelationDatabase::RowsInMinute(const char* head,
                                                              const CorrelationKey& key,
                                                              const Pelta_Date* date)
{
    if (date == nullptr)
        return std::nullopt;
    // SQLite computes both bounds, carrying "+1 minutes" into the hour, day,
    // month and year; the stored texts have fixed-width fields, so text order
    // is time order. A date datetime() refuses gives NULL bounds: no match.
    // The rows come from the index of the key and the date, in date order;
    // sorted here into ascending id, the order of the matches. (Asked of
    // SQLite, the order would make it walk every row of the key by id.)
    const std::string minute = FormatDate(*date);
    auto result = Query(SqlStatement(std::string(head) + " WHERE date >= datetime('%q') AND "
                                                         "date < datetime('%q','+1 minutes') AND ",
                                     minute, minute) +
                        key.Condition() + SqlStatement(";"));
    if (result) {
        const auto idOf = [](const std::vector<std::string>& row) {
            return FromString<uint32_t>(row[0]);
        };
        std::sort(result->rows.begin(), result->rows.end(),
                  [&](const auto& a, const auto& b) { return idOf(a) < idOf(b); });
    }
    return result;
}

std::vector<uint32_t> CorrelationDatabase::FindCorrelationIDsInMinute(const CorrelationKey& key,
                                                                      const Pelta_Date* date)
{
    return IDsOfRows(RowsInMinute("SELECT id FROM correlation", key, date));
}

std::vector<CorrelationIDPair> CorrelationDatabase::FindEmulationIDsInMinute(
    const CorrelationKey& key, const Pelta_Date* date)
{
    std::vector<CorrelationIDPair> pairs;
    if (const auto result = RowsInMinute("SELECT id, correlationID FROM emulation", key, date)) {
        pairs.reserve(result->rows.size());
        for (const auto& row : result->rows)
            pairs.push_back({FromString<uint32_t>(row[1]), FromString<uint32_t>(row[0])});
    }
    return pairs;
}

std::vector<CorrelationIDPair> CorrelationDatabase::GetCorrelationIDs(const CorrelationKey& key,
                                                                      const Pelta_Date* date)
{
    std::vector<CorrelationIDPair> pairs;
    for (uint32_t id : FindCorrelationIDsInMinute(key, date))
        pairs.push_back({id, 0});
    const auto matrices = FindEmulationIDsInMinute(key, date);
    pairs.insert(pairs.end(), matrices.begin(), matrices.end());
    return pairs;
}

std::vector<uint32_t> CorrelationDatabase::FindCorrelationIDsByPeltaData(
    QVDeviceID sensorID, const std::string& sensorSerial, const std::string& monitorProduct,
    const std::string& monitorSerial, const QVPeltaCorrelationDataEx* data)
{
    if (data == nullptr)
        return {};
    // Equality of text: values that print alike at the text's six significant
    // digits find the same rows.
    return IDsOfRows(Query(SqlStatement(
        "SELECT id FROM correlation WHERE sensorID = %d AND "
        "sensorSerial = '%q' AND monitorProduct = '%q' AND "
        "monitorSerial = '%q' AND data = '%q' ORDER BY id;",
        sensorID, sensorSerial, monitorProduct, monitorSerial, SerializePeltaData(*data))));
}
