// Correlation rows: the generic add with its pointer row, the latest-id
// look-up, the date test and the date conversions.
#include <cstdio>

#include "correlation/correlation_database.h"
#include "foundation/from_string.h"
#include "foundation/split.h"

// Gives the text form that SQLite's datetime() reads and GetRecordDate splits again. Zero padding
// is needed because SQLite accepts only full-width fields, and the seconds are fixed at 00: 2024,
// 3, 7, 9, 5 becomes "2024-03-07 09:05:00".
std::string CorrelationDatabase::FormatDate(const Pelta_Date& date)
{
    // The widest text, year 65535 and every other field 255, is 24 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:00", static_cast<int>(date.year),
                  static_cast<int>(date.month), static_cast<int>(date.day),
                  static_cast<int>(date.hour), static_cast<int>(date.minute));
    return text;
}

// Returns an SQL expression to splice into an INSERT. For a null date SQLite's clock supplies the
// time, in UTC and with real seconds; a given date passes through datetime(), which yields NULL
// for text it cannot read, such as month 13.
SqlStatement CorrelationDatabase::DateValue(const Pelta_Date* date)
{
    if (date == nullptr)
        return SqlStatement("datetime('now')");
    return SqlStatement("datetime('%q')", FormatDate(*date));
}

// False means that the query failed or gave no value. A stored text that does not split still
// returns true and leaves *date unchanged, which NamedRecord relies on. The table name goes in
// unquoted by %s, so it must be a fixed name.
bool CorrelationDatabase::GetRecordDate(const char* table, uint32_t id, Pelta_Date* date)
{
    const auto result = Query(SqlStatement("SELECT date FROM %s WHERE id = %ld;", table, id));
    const std::string* stored = result ? FirstValue(*result) : nullptr;
    if (stored == nullptr)
        return false;
    // "YYYY-MM-DD HH:MM:SS": each half is written only when it has its three
    // fields; the seconds are read by nothing.
    const auto parts = Split(*stored, " ");
    if (parts.size() < 2)
        return true;
    const auto day = Split(parts[0], "-");
    const auto time = Split(parts[1], ":");
    // Starts from the caller's date, so a half that is not read keeps its old fields: "2024-03-07
    // 09:05" sets the day but leaves hour and minute, as the time has only two fields.
    Pelta_Date read = *date;
    if (day.size() >= 3) {
        read.year = FromString<unsigned short>(day[0]);
        read.month = static_cast<uint8_t>(FromString<unsigned short>(day[1]));
        read.day = static_cast<uint8_t>(FromString<unsigned short>(day[2]));
    }
    if (time.size() >= 3) {
        read.hour = static_cast<uint8_t>(FromString<unsigned short>(time[0]));
        read.minute = static_cast<uint8_t>(FromString<unsigned short>(time[1]));
    }
    *date = read;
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

// Follows the pointer table instead of searching correlation itself. When it returns false,
// *correlationID keeps its value; with a null correlationID the call only tells whether a pointer
// row exists.
bool CorrelationDatabase::GetLatestCorrelationID(const CorrelationKey& key, uint16_t rev,
                                                 uint32_t* correlationID)
{
    const auto result = Query(SqlStatement("SELECT correlationID FROM correlation_latest WHERE ") +
                              key.Condition() + SqlStatement(" AND rev = %d ORDER BY id;", rev));
    const std::string* latest = result ? FirstValue(*result) : nullptr;
    if (latest == nullptr)
        return false;
    if (correlationID != nullptr)
        *correlationID = FromString<uint32_t>(*latest);
    return true;
}

LatestRecord CorrelationDatabase::NamedRecord(const char* table, uint32_t id)
{
    // A stored date that is NULL or does not read leaves the zero date.
    LatestRecord latest{LatestRecord::Kind::Dated, Pelta_Date{}};
    // The kind stays Dated when the row exists but its date does not read; the zero date then lets
    // a dated add with a nonzero day number pass.
    if (!GetRecordDate(table, id, &latest.date))
        latest.kind = LatestRecord::Kind::MissingRow;
    return latest;
}

LatestRecord CorrelationDatabase::LatestCorrelation(const CorrelationKey& key, uint16_t rev)
{
    uint32_t id = 0;
    // A failed look-up counts as an absent pointer: the default record is NoPointer, which Admits
    // accepts under either rule.
    if (!GetLatestCorrelationID(key, rev, &id))
        return LatestRecord{};
    return NamedRecord("correlation", id);
}

bool CorrelationDatabase::IsNewerThanLatestCorrelation(const CorrelationKey& key, uint16_t rev,
                                                       const Pelta_Date* date)
{
    // Here date must not be null, unlike in AddCorrelationRow.
    return LatestCorrelation(key, rev).Admits(*date, DateRule::AnyLatest);
}

// Call this right after the INSERT: it takes the highest id among rows with the same identifiers,
// which is the new row only while no other add comes between. It throws when no row matches, so no
// pointer is written without an id.
uint32_t CorrelationDatabase::AddedRowID(const char* table, const CorrelationKey& key)
{
    const SqliteResult added =
        ExecFormat(*database_, SqlStatement(std::string("SELECT id FROM ") + table + " WHERE ") +
                                   key.Condition() + SqlStatement(" ORDER BY id DESC LIMIT 1;"));
    const std::string* id = FirstValue(added);
    if (id == nullptr)
        throw vorq_qv::exception(std::string("the added ") + table + " row was not found.");
    return FromString<uint32_t>(*id);
}

// Updates the pointer row that condition finds, or inserts one when there is none. The rowValues
// fill the columns between the row's own id and the id pointed to, and serve the insert only; an
// update changes nothing but column.
void CorrelationDatabase::PointLatestRow(const char* table, const char* column,
                                         const SqlStatement& condition,
                                         const SqlStatement& rowValues, uint32_t id)
{
    // Should an older file hold two matching rows, the first in id order is
    // the one kept up to date.
    const SqliteResult pointer =
        ExecFormat(*database_, SqlStatement(std::string("SELECT id FROM ") + table + " WHERE ") +
                                   condition + SqlStatement(" ORDER BY id;"));
    const std::string* pointerID = FirstValue(pointer);
    if (pointerID == nullptr)
        ExecFormat(*database_, SqlStatement(std::string("INSERT INTO ") + table + " VALUES(NULL,") +
                                   rowValues + SqlStatement(",%ld);", id));
    else
        ExecFormat(*database_, SqlStatement(std::string("UPDATE ") + table + " SET " + column +
                                                " = %ld WHERE id = %ld ;",
                                            id, FromString<uint32_t>(*pointerID)));
}

uint32_t CorrelationDatabase::InsertCorrelation(const CorrelationKey& key, uint16_t rev,
                                                const std::string& data, const Pelta_Date* date)
{
    // The row has to be inserted before its id can be read back and the pointer moved to it. %q
    // doubles single quotes, so a quote inside data does not end the SQL literal.
    ExecFormat(*database_, SqlStatement("INSERT INTO correlation VALUES(NULL,") + DateValue(date) +
                               SqlStatement(",") + key.Values() +
                               SqlStatement(",%d,'%q');", rev, data));
    const uint32_t id = AddedRowID("correlation", key);
    // One pointer row per six identifiers, found without rev; its rev stays
    // that of the add that created it.
    PointLatestRow("correlation_latest", "correlationID", key.Condition(),
                   key.Values() + SqlStatement(",%d", rev), id);
    return id;
}

bool CorrelationDatabase::AddCorrelation(const CorrelationKey& key, uint16_t rev,
                                         const std::string& data, const Pelta_Date* date,
                                         uint32_t* correlationID)
{
    // Under this rule a pointer to a missing row refuses a dated add, whereas AddPeltaCorrelation
    // passes ReadableLatest and is let through.
    return AddCorrelationRow(key, rev, data, date, DateRule::AnyLatest, correlationID);
}

bool CorrelationDatabase::AddCorrelationRow(const CorrelationKey& key, uint16_t rev,
                                            const std::string& data, const Pelta_Date* date,
                                            DateRule rule, uint32_t* correlationID)
{
    // The date test must come before the insert, because InsertCorrelation moves the pointer to
    // the new row; tested afterwards, the date would be compared with itself and refused as not
    // later. A null date skips the test.
    return AddInTransaction(correlationID, [&] {
        // A refused date has the empty message: nothing visible is printed.
        if (date != nullptr && !LatestCorrelation(key, rev).Admits(*date, rule))
            throw vorq_qv::exception("");
        return InsertCorrelation(key, rev, data, date);
    });
}
