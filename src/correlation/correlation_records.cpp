// Pelta and Orvix correlation records: their adds and reads by id.
#include "correlation/correlation_database.h"
#include "correlation/orvix_codec.h"
#include "correlation/pelta_codec.h"
#include "foundation/split.h"

template <class Record, class Parse>
bool CorrelationDatabase::ReadRecordData(uint32_t id, Record* record, bool whenAbsent, Parse parse)
{
    const auto result = Query(SqlStatement("SELECT id, data FROM correlation WHERE id = %ld ;", id),
                              OnFailure::PrintMessage);
    if (!result)
        return false;
    // Both tests come after the statement has run.
    if (result->rows.empty() || record == nullptr)
        return whenAbsent;
    const auto& row = result->rows[0];
    static const std::string kEmpty;
    // Parsed into a copy, so that the record is written whole or, when memory
    // runs out, not at all; a parse that refuses the text writes what it
    // wrote to the copy.
    Record read = *record;
    const bool parsed = parse(Split(row.size() > 1 ? row[1] : kEmpty, "|"), read);
    *record = read;
    return parsed;
}

bool CorrelationDatabase::AddPeltaCorrelation(const CorrelationKey& key, uint16_t rev,
                                              const QVPeltaCorrelationDataEx& data,
                                              const Pelta_Date* date, uint32_t* correlationID)
{
    return AddCorrelationRow(key, rev, SerializePeltaData(data), date, DateRule::ReadableLatest,
                             correlationID);
}

bool CorrelationDatabase::GetPeltaCorrelation(uint32_t correlationID,
                                              QVPeltaCorrelationDataEx* data)
{
    // A missing row or a null record reads as success.
    return ReadRecordData(correlationID, data, true, ParsePeltaData);
}

bool CorrelationDatabase::AddOrvixCorrelation(const CorrelationKey& key, uint16_t rev,
                                              const QVOrvixCorrelationData& data,
                                              const Pelta_Date* date, uint32_t* correlationID)
{
    return AddCorrelation(key, rev, SerializeOrvixData(data), date, correlationID);
}

bool CorrelationDatabase::GetOrvixCorrelation(uint32_t correlationID, QVOrvixCorrelationData* data)
{
    return ReadRecordData(correlationID, data, false, ParseOrvixData);
}
