// The process-wide correlation database and the frame of the correlation
// exports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <qvcorrector.h>

#include "correlation/correlation_id_pair.h"
#include "correlation/correlation_key.h"
#include "correlation/latest_record.h"
#include "correlation/sqlite_database.h"

// Owns the one connection to `qvcorrelation_data`. The file beside the host
// executable is used when one exists there and can be read, else the one in
// the shared data folder, created when missing. Every operation runs its
// statements through ExecFormat and catches its own vorq_qv::exception, and
// the std::bad_alloc of the statements it runs. What an operation writes
// through its pointers it writes only once all of it has been read, so that
// running out of memory elsewhere in it (which passes out as std::bad_alloc,
// for the export frame to turn into the failure code) leaves them untouched.
//
// The operations themselves take no lock: the exports run each one through
// RunInTurn, so the threads of a process use the connection one operation at
// a time, as processes take turns at the file.
class CorrelationDatabase {
public:
    // The process-wide database, constructed (file chosen, opened, tables
    // and indexes created) on the first call; concurrent first calls wait
    // for it.
    static CorrelationDatabase& Instance();

    // Opens the database at path and creates the missing tables and
    // indexes, as the process-wide one does with the path it chooses. The
    // connection waits up to busyTimeoutMs for a lock or a turn that another
    // one holds.
    explicit CorrelationDatabase(const std::string& path,
                                 int busyTimeoutMs = SqliteDatabase::kBusyTimeoutMs);
    CorrelationDatabase(const CorrelationDatabase&) = delete;
    CorrelationDatabase& operator=(const CorrelationDatabase&) = delete;
    // Closes the connection, once.
    ~CorrelationDatabase();

    // Runs operation(*this) while no other thread runs one through RunInTurn,
    // and returns what it returns. A thread waits here before its operation
    // starts any statement, so it holds no lock of the database file while
    // it waits.
    template <class Operation>
    bool RunInTurn(Operation&& operation)
    {
        const std::lock_guard<std::mutex> turn(turn_);
        return operation(*this);
    }

    // The path the process-wide database opens: "qvcorrelation_data" beside
    // the host executable when it can be read there, else in the shared data
    // folder.
    static std::string ChoosePath();

    // ---- Correlation rows, latest pointers and dates ----

    // The date as "%04d-%02d-%02d %02d:%02d:00", the text SQLite's datetime()
    // takes. Nothing is range-tested.
    static std::string FormatDate(const Pelta_Date& date);

    // Reads the `date` of row id of table ("correlation" or "emulation") into
    // *date: year, month and day when the date part has three fields, hour
    // and minute when the time part has three; the rest stays as it was.
    // False, nothing written, when the row is missing or the query fails.
    bool GetRecordDate(const char* table, uint32_t id, Pelta_Date* date);
    bool GetCorrelationDate(uint32_t correlationID, Pelta_Date* date);
    bool GetEmulationDate(uint32_t emulationID, Pelta_Date* date);

    // The `correlationID` of the pointer row of key and rev, written through
    // correlationID when it is not null. False, nothing written, when there
    // is no such row or the query fails.
    bool GetLatestCorrelationID(const CorrelationKey& key, uint16_t rev, uint32_t* correlationID);

    // Whether a dated add may proceed: true when there is no pointer row for
    // key and rev; false when the row it names is missing; otherwise true
    // only when date falls in a later minute than that row's.
    bool IsNewerThanLatestCorrelation(const CorrelationKey& key, uint16_t rev,
                                      const Pelta_Date* date);

    // Adds a `correlation` row holding data, dated date (or now, UTC, when
    // date is null; a dated add must pass IsNewerThanLatestCorrelation), and
    // points the pointer row of key at it, all in one transaction. The new id
    // is written through correlationID (may be null) once the add has
    // committed. On failure prints the message to standard output (no
    // newline), leaves nothing behind and returns false.
    bool AddCorrelation(const CorrelationKey& key, uint16_t rev, const std::string& data,
                        const Pelta_Date* date, uint32_t* correlationID);

    // Pelta and Orvix records

    // Adds a Pelta record as the 178-field text of SerializePeltaData, as
    // AddCorrelation adds a row, with its own date rule: a dated add is
    // refused only when the latest record of key and rev exists and date
    // does not fall in a later minute. A latest record that cannot be read
    // lets the add proceed. One transaction; the id is written once it
    // committed.
    bool AddPeltaCorrelation(const CorrelationKey& key, uint16_t rev,
                             const QVPeltaCorrelationDataEx& data, const Pelta_Date* date,
                             uint32_t* correlationID);

    // Reads the Pelta record of row correlationID into *data. True, nothing
    // written, when no row has that id or data is null. False, data
    // untouched, when the text has fewer than 176 fields or the query fails
    // (its message printed to standard output).
    bool GetPeltaCorrelation(uint32_t correlationID, QVPeltaCorrelationDataEx* data);

    // Adds an Orvix record as its tagged 172-field text through AddCorrelation.
    bool AddOrvixCorrelation(const CorrelationKey& key, uint16_t rev,
                             const QVOrvixCorrelationData& data, const Pelta_Date* date,
                             uint32_t* correlationID);

    // Reads the Orvix record of row correlationID into *data. False when no
    // row has that id, data is null, field 0 is not "Orvix" (data untouched),
    // a field is missing (the complete segments before it stored) or the
    // query fails (its message printed to standard output).
    bool GetOrvixCorrelation(uint32_t correlationID, QVOrvixCorrelationData* data);

    // Look-ups, info and enumeration

    // Ids of the `correlation` rows of key whose date lies in the minute of
    // date: from datetime() of FormatDate's text, inclusive, to datetime() of
    // it with "+1 minutes", exclusive, both computed by SQLite and compared as
    // text. rev and data take no part. Ascending id; empty when nothing
    // matches, date is null or the query fails.
    std::vector<uint32_t> FindCorrelationIDsInMinute(const CorrelationKey& key,
                                                     const Pelta_Date* date);

    // One pair (its correlationID, its id) for each `emulation` row matched
    // as above, in ascending id; empty when nothing matches or on failure.
    std::vector<CorrelationIDPair> FindEmulationIDsInMinute(const CorrelationKey& key,
                                                            const Pelta_Date* date);

    // The correlation matches as (id, 0), then the matrix matches. Both
    // queries always run, and a failed one leaves the other's matches.
    std::vector<CorrelationIDPair> GetCorrelationIDs(const CorrelationKey& key,
                                                     const Pelta_Date* date);

    // Ids of the `correlation` rows of the sensor and the monitor whose data
    // text equals SerializePeltaData of data, byte for byte; the reference
    // sensor, rev and date take no part. Ascending id; empty when nothing
    // matches, data is null or the query fails.
    std::vector<uint32_t> FindCorrelationIDsByPeltaData(QVDeviceID sensorID,
                                                        const std::string& sensorSerial,
                                                        const std::string& monitorProduct,
                                                        const std::string& monitorSerial,
                                                        const QVPeltaCorrelationDataEx* data);

    // Fills *info (when not null) with the identifiers and rev of
    // `correlation` row correlationID. False, nothing written, when there is
    // no such row (or it has fewer than 10 columns) or the query fails.
    bool GetCorrelationInfo(uint32_t correlationID, QVCorrelationInfo* info);

    // The index-th (from 0, in ascending id) `correlation_latest` row of the
    // sensor and its serial: fills *info with its identifiers and rev and
    // writes its correlationID, each when the pointer is not null. False,
    // nothing written, when index is not below the row count or on failure.
    bool EnumCorrelationInfo(QVDeviceID sensorID, const std::string& sensorSerial, uint32_t index,
                             QVCorrelationInfo* info, uint32_t* correlationID);

    // Correlation matrices

    // Adds the matrix (nine doubles) as an `emulation` row through
    // AddEmulation, with its data text and an empty opt.
    bool AddCorrelationMatrix(const CorrelationKey& key, uint16_t rev, uint32_t dueState,
                              uint32_t correlationID, const double* matrix, const Pelta_Date* date,
                              uint32_t* emulationID);

    // Adds an `emulation` row dated date (or now, UTC, when date is null)
    // and points the pointer row of CorrelationMatrixKey::Of(key, rev) at it,
    // all in one transaction. A dated add is refused with "data is old"
    // unless there is no pointer row or date falls in a later minute than
    // the row it names (a missing row refuses). dueState and correlationID
    // are stored as the signed 32-bit integers of their bits. The new id is
    // written through emulationID (may be null) once the add has committed.
    // On failure prints the message to standard output (no newline), leaves
    // nothing behind and returns false.
    bool AddEmulation(const CorrelationKey& key, uint16_t rev, uint32_t dueState,
                      uint32_t correlationID, const std::string& opt, const std::string& data,
                      const Pelta_Date* date, uint32_t* emulationID);

    // Points the first (lowest id) pointer row of key at emulationID, or
    // inserts one. Throws vorq_qv::exception.
    void UpdateLatestEmulation(const CorrelationMatrixKey& key, uint32_t emulationID);

    // Reads the nine elements of `emulation` row emulationID into matrix and
    // its correlationID through correlationID (may be null). True, nothing
    // written, when there is no such row. False when the data text has fewer
    // than nine fields (nothing written, nothing visible printed) or the
    // query fails (its message printed, no newline).
    bool GetCorrelationMatrix(uint32_t emulationID, double* matrix, uint32_t* correlationID);

    // The index-th (from 0, in ascending id) `emulation_latest` row of
    // sensorID, monitorProduct and rev: fills *info and writes its
    // emulationID, each when the pointer is not null. False, nothing written,
    // when index is not below the row count or on failure.
    bool EnumCorrelationMatrixInfo(QVDeviceID sensorID, const std::string& monitorProduct,
                                   uint16_t rev, uint32_t index, QVCorrelationMatrixInfo* info,
                                   uint32_t* emulationID);

    // Fills *info (when not null) from `emulation` row emulationID. False,
    // nothing written, when there is no such row or the query fails.
    bool GetCorrelationMatrixInfo(uint32_t emulationID, QVCorrelationMatrixInfo* info);

    // The emulationID of the first pointer row of key, written through
    // emulationID when not null. False, nothing written, when there is no
    // such row or the query fails.
    bool GetLatestCorrelationMatrixID(const CorrelationMatrixKey& key, uint32_t* emulationID);

private:
    // Whether the open follows a symbolic link at the path: always, or only
    // when the path is not in the per-machine store.
    enum class Links { Followed, NotFollowedInStore };

    CorrelationDatabase();
    CorrelationDatabase(const std::string& path, int busyTimeoutMs, Links links);

    // Runs the five CREATE TABLE statements, then the CREATE INDEX
    // statements of the store's look-ups, in order and in one transaction,
    // stopping silently at the first that fails; the ones before it are
    // committed. When the transaction cannot begin (a file that can only be
    // read, a lock held past the busy timeout) nothing runs. Throws
    // std::bad_alloc when memory runs out.
    void CreateTables();

    // Whether an operation's failure shows on standard output.
    enum class OnFailure { Silent, PrintMessage };

    // Runs body, which returns the operation's outcome. A vorq_qv::exception
    // from it gives false, its message written to standard output with
    // printf("%s"), no newline, when onFailure is PrintMessage. Running out of
    // memory is no failed statement: std::bad_alloc passes on, so that a
    // look-up inside an operation cannot read as "no such row" (a date test
    // would then let an old record in), and the export frame gives the
    // failure code.
    template <class Body>
    bool Guarded(OnFailure onFailure, Body&& body)
    {
        try {
            return body();
        } catch (const vorq_qv::exception& failure) {
            if (onFailure == OnFailure::PrintMessage)
                std::printf("%s", failure.message.c_str());
            return false;
        }
    }

    // The result of the statement; nullopt when it fails, reported as
    // Guarded reports.
    std::optional<SqliteResult> Query(const SqlStatement& statement,
                                      OnFailure onFailure = OnFailure::Silent);

    // The frame of every add: body (the date test, the insert and the
    // pointer row) runs in one transaction and returns the new id, which is
    // written through id (may be null) once the add has committed. False,
    // with the message printed and nothing left behind, on refusal or
    // failure.
    template <class Body>
    bool AddInTransaction(uint32_t* id, Body&& body)
    {
        return Guarded(OnFailure::PrintMessage, [&] {
            SqliteTransaction transaction(*database_);
            const uint32_t added = body();
            transaction.Commit();
            if (id != nullptr)
                *id = added;
            return true;
        });
    }

    // "datetime('%q')" of FormatDate's text, or "datetime('now')" when date
    // is null: the `date` value of an inserted row.
    static SqlStatement DateValue(const Pelta_Date* date);

    // What the pointer row of key and rev names (one look-up of the pointer
    // and of the named row's date), and the same for a matrix pointer row.
    LatestRecord LatestCorrelation(const CorrelationKey& key, uint16_t rev);
    LatestRecord LatestEmulation(const CorrelationMatrixKey& key);
    // The date of row id of table, named by a pointer row that exists.
    LatestRecord NamedRecord(const char* table, uint32_t id);

    // The highest id of the rows of key in table ("correlation" or
    // "emulation"): inside the add's transaction, the row just inserted.
    // Throws vorq_qv::exception, also when there is no such row.
    uint32_t AddedRowID(const char* table, const CorrelationKey& key);

    // Points the first (lowest id) row of the pointer table that matches
    // condition at id, setting its column, or inserts a row of NULL,
    // rowValues and id when none matches. Throws vorq_qv::exception.
    void PointLatestRow(const char* table, const char* column, const SqlStatement& condition,
                        const SqlStatement& rowValues, uint32_t id);

    // Inserts the `correlation` row (dated as DateValue says), reads its id
    // back and inserts or re-points the pointer row of key (its `rev` kept).
    // Runs inside the caller's transaction; returns the new id; throws
    // vorq_qv::exception.
    uint32_t InsertCorrelation(const CorrelationKey& key, uint16_t rev, const std::string& data,
                               const Pelta_Date* date);

    // The add of both record kinds: the date test by rule, then
    // InsertCorrelation, in the frame of AddInTransaction.
    bool AddCorrelationRow(const CorrelationKey& key, uint16_t rev, const std::string& data,
                           const Pelta_Date* date, DateRule rule, uint32_t* correlationID);

    // The rows of statement head (its SELECT ... FROM) whose date lies in the
    // minute of date and whose identifiers are key's, in ascending id;
    // nullopt when date is null or the query fails.
    std::optional<SqliteResult> RowsInMinute(const char* head, const CorrelationKey& key,
                                             const Pelta_Date* date);

    // Reads the `data` text of `correlation` row id, split at "|", with
    // parse into *record. A failing query prints its message and gives false;
    // a missing row or a null record gives whenAbsent; otherwise what parse
    // returns.
    template <class Record, class Parse>
    bool ReadRecordData(uint32_t id, Record* record, bool whenAbsent, Parse parse);

    std::unique_ptr<SqliteDatabase> database_;
    std::mutex turn_;
};

// The frame of every correlation-family export. Returns failure, running
// nothing, when any of the required pointers (the export's texts and the
// records and out pointers its operation needs) is null. Otherwise obtains
// the process-wide database and runs operation on it in turn with the other
// threads (RunInTurn): true gives QVSuccess, false gives failure, and so does
// running out of memory anywhere in it (a failed first construction of the
// database is tried again by the next call). The texts are copied into owned
// strings by the operation's std::string parameters and the CorrelationKey it
// builds, inside the frame.
//   return RunCorrelationExport({serial}, [&](CorrelationDatabase& db) {
//       return db.GetLatestCorrelationID(...);
//   });
template <class Operation>
QVError RunCorrelationExport(std::initializer_list<const void*> required, Operation&& operation,
                             QVError failure = QVErrorFailed)
{
    for (const void* pointer : required)
        if (pointer == nullptr)
            return failure;
    try {
        return CorrelationDatabase::Instance().RunInTurn(operation) ? QVSuccess : failure;
    } catch (const std::bad_alloc&) {
        return failure;
    }
}
