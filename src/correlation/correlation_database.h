// The process-wide correlation database and the frame of the correlation
// exports.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <qvcorrector.h>

#include "correlation/correlation_id_pair.h"
#include "correlation/sqlite_database.h"

// The directory of the host executable (GetDirectoryName of its path),
// or the empty text when the path cannot be read or is longer than 1039
// bytes.
std::string GetProcessImageDirectory();

// The library's shared data folder, QV_COMMON_DATA_DIR followed by "/Vorq"
// and "/db", each created when missing; the empty text when the root folder
// cannot be had.
std::string GetCommonDataDirectory();

// Owns the one connection to `qvcorrelation_data`. The file beside the host
// executable is used when one exists there and can be read, else the one in
// the shared data folder, created when missing. Every operation runs its
// statements through ExecFormat and catches its own vorq_qv::exception.
class CorrelationDatabase {
public:
    // The process-wide database, constructed (file chosen, opened, tables
    // created) on the first call; concurrent first calls wait for it.
    static CorrelationDatabase& Instance();

    // Opens the database at path and creates the missing tables, as the
    // process-wide one does with the path it chooses. The connection waits
    // up to busyTimeoutMs for a lock or a turn that another one holds.
    explicit CorrelationDatabase(const std::string& path,
                                 int busyTimeoutMs = SqliteDatabase::kBusyTimeoutMs);
    CorrelationDatabase(const CorrelationDatabase&) = delete;
    CorrelationDatabase& operator=(const CorrelationDatabase&) = delete;
    // Closes the connection, once.
    ~CorrelationDatabase();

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

    // The `correlationID` of the pointer row of the six identifiers and rev,
    // written through correlationID when it is not null. False, nothing
    // written, when there is no such row or the query fails.
    bool GetLatestCorrelationID(QVDeviceID sensorID, const std::string& sensorSerial,
                                QVDeviceID referenceSensorID,
                                const std::string& referenceSensorSerial,
                                const std::string& monitorProduct,
                                const std::string& monitorSerial, uint16_t rev,
                                uint32_t* correlationID);

    // Whether a dated add may proceed: true when there is no pointer row for
    // the six identifiers and rev; false when the row it names is missing;
    // otherwise true only when date falls in a later minute than that row's.
    bool IsNewerThanLatestCorrelation(QVDeviceID sensorID, const std::string& sensorSerial,
                                      QVDeviceID referenceSensorID,
                                      const std::string& referenceSensorSerial,
                                      const std::string& monitorProduct,
                                      const std::string& monitorSerial, uint16_t rev,
                                      const Pelta_Date* date);

    // Adds a `correlation` row holding data, dated date (or now, UTC, when
    // date is null; a dated add must pass IsNewerThanLatestCorrelation), and
    // points the pointer row of the six identifiers at it, all in one
    // transaction. The new id is written through correlationID (may be null)
    // once the add has committed. On failure prints the message to standard
    // output (no newline), leaves nothing behind and returns false.
    bool AddCorrelation(QVDeviceID sensorID, const std::string& sensorSerial,
                        QVDeviceID referenceSensorID, const std::string& referenceSensorSerial,
                        const std::string& monitorProduct, const std::string& monitorSerial,
                        uint16_t rev, const std::string& data, const Pelta_Date* date,
                        uint32_t* correlationID);

    // Pelta and Orvix records

    // Adds a Pelta record as the 178-field text of SerializePeltaData, as
    // AddCorrelation adds a row, with its own date rule: a dated add is
    // refused only when the latest record of the six identifiers and rev
    // exists, its date reads, and date does not fall in a later minute
    // (IsNewerThanLatestCorrelation). A latest record that cannot be read lets
    // the add proceed. One transaction; the id is written once it committed.
    bool AddPeltaCorrelation(QVDeviceID sensorID, const std::string& sensorSerial,
                             QVDeviceID referenceSensorID,
                             const std::string& referenceSensorSerial,
                             const std::string& monitorProduct, const std::string& monitorSerial,
                             uint16_t rev, const QVPeltaCorrelationDataEx& data,
                             const Pelta_Date* date, uint32_t* correlationID);

    // Reads the Pelta record of row correlationID into *data. True, nothing
    // written, when no row has that id or data is null. False, data
    // untouched, when the text has fewer than 176 fields or the query fails
    // (its message printed to standard output).
    bool GetPeltaCorrelation(uint32_t correlationID, QVPeltaCorrelationDataEx* data);

    // Adds an Orvix record as its tagged 172-field text through AddCorrelation.
    bool AddOrvixCorrelation(QVDeviceID sensorID, const std::string& sensorSerial,
                             QVDeviceID referenceSensorID,
                             const std::string& referenceSensorSerial,
                             const std::string& monitorProduct, const std::string& monitorSerial,
                             uint16_t rev, const QVOrvixCorrelationData& data,
                             const Pelta_Date* date, uint32_t* correlationID);

    // Reads the Orvix record of row correlationID into *data. False when no
    // row has that id, data is null, field 0 is not "Orvix" (data untouched),
    // a field is missing (the complete segments before it stored) or the
    // query fails (its message printed to standard output).
    bool GetOrvixCorrelation(uint32_t correlationID, QVOrvixCorrelationData* data);

    // Look-ups, info and enumeration

    // Ids of the `correlation` rows of the six identifiers whose date lies in
    // the minute of date: from datetime() of FormatDate's text, inclusive, to
    // datetime() of it with "+1 minutes", exclusive, both computed by SQLite
    // and compared as text. rev and data take no part. Ascending id; empty
    // when nothing matches, date is null or the query fails.
    std::vector<uint32_t> FindCorrelationIDsInMinute(
        QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
        const std::string& referenceSensorSerial, const std::string& monitorProduct,
        const std::string& monitorSerial, const Pelta_Date* date);

    // One pair (its correlationID, its id) for each `emulation` row matched
    // as above, in ascending id; empty when nothing matches or on failure.
    std::vector<CorrelationIDPair> FindEmulationIDsInMinute(
        QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
        const std::string& referenceSensorSerial, const std::string& monitorProduct,
        const std::string& monitorSerial, const Pelta_Date* date);

    // The correlation matches as (id, 0), then the matrix matches. Both
    // queries always run, and a failed one leaves the other's matches.
    std::vector<CorrelationIDPair> GetCorrelationIDs(
        QVDeviceID sensorID, const std::string& sensorSerial, QVDeviceID referenceSensorID,
        const std::string& referenceSensorSerial, const std::string& monitorProduct,
        const std::string& monitorSerial, const Pelta_Date* date);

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
    bool EnumCorrelationInfo(QVDeviceID sensorID, const std::string& sensorSerial,
                             uint32_t index, QVCorrelationInfo* info, uint32_t* correlationID);

    // Correlation matrices

    // Adds the matrix (nine doubles) as an `emulation` row through
    // AddEmulation, with its data text and an empty opt.
    bool AddCorrelationMatrix(QVDeviceID sensorID, const std::string& sensorSerial,
                              QVDeviceID referenceSensorID,
                              const std::string& referenceSensorSerial,
                              const std::string& monitorProduct,
                              const std::string& monitorSerial, uint16_t rev, uint32_t dueState,
                              uint32_t correlationID, const double* matrix,
                              const Pelta_Date* date, uint32_t* emulationID);

    // Adds an `emulation` row dated date (or now, UTC, when date is null)
    // and points the pointer row of sensorID, referenceSensorID,
    // referenceSensorSerial, monitorProduct and rev at it, all in one
    // transaction. A dated add is refused with "data is old" unless there is
    // no pointer row or date falls in a later minute than the row it names
    // (a missing row refuses). dueState and correlationID are stored as the
    // signed 32-bit integers of their bits. The new id is written through
    // emulationID (may be null) once the add has committed. On failure prints
    // the message to standard output (no newline), leaves nothing behind and
    // returns false.
    bool AddEmulation(QVDeviceID sensorID, const std::string& sensorSerial,
                      QVDeviceID referenceSensorID, const std::string& referenceSensorSerial,
                      const std::string& monitorProduct, const std::string& monitorSerial,
                      uint16_t rev, uint32_t dueState, uint32_t correlationID,
                      const std::string& opt, const std::string& data, const Pelta_Date* date,
                      uint32_t* emulationID);

    // Points the first (lowest id) pointer row of the five values at
    // emulationID, or inserts one. Throws vorq_qv::exception.
    void UpdateLatestEmulation(QVDeviceID sensorID, QVDeviceID referenceSensorID,
                               const std::string& referenceSensorSerial,
                               const std::string& monitorProduct, uint16_t rev,
                               uint32_t emulationID);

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

    // The emulationID of the first pointer row of the five values, written
    // through emulationID when not null. False, nothing written, when there
    // is no such row or the query fails.
    bool GetLatestCorrelationMatrixID(QVDeviceID sensorID, QVDeviceID referenceSensorID,
                                      const std::string& referenceSensorSerial,
                                      const std::string& monitorProduct, uint16_t rev,
                                      uint32_t* emulationID);

private:
    CorrelationDatabase();

    // Runs the five CREATE TABLE statements in order, stopping silently at
    // the first that fails.
    void CreateTables();

    // Inserts the `correlation` row (date as FormatDate's text, or now when
    // date is null), reads its id back and inserts or re-points the pointer
    // row of the six identifiers (its `rev` kept). Runs inside the caller's
    // SqliteTransaction; returns the new id; throws vorq_qv::exception.
    uint32_t InsertCorrelation(QVDeviceID sensorID, const std::string& sensorSerial,
                               QVDeviceID referenceSensorID,
                               const std::string& referenceSensorSerial,
                               const std::string& monitorProduct,
                               const std::string& monitorSerial, uint16_t rev,
                               const std::string& data, const Pelta_Date* date);

    // Which latest record may refuse a dated add.
    enum class DateRule {
        AnyLatest,       // any pointer row: a latest date that does not read is the zero date
        ReadableLatest,  // only a latest record whose date reads
    };

    // The one-transaction add of both record kinds: the date test by rule,
    // then InsertCorrelation, then the commit; only then is the id written.
    // False, with the message printed and nothing left behind, on refusal or
    // failure.
    bool AddCorrelationRow(QVDeviceID sensorID, const std::string& sensorSerial,
                           QVDeviceID referenceSensorID, const std::string& referenceSensorSerial,
                           const std::string& monitorProduct, const std::string& monitorSerial,
                           uint16_t rev, const std::string& data, const Pelta_Date* date,
                           DateRule rule, uint32_t* correlationID);

    std::unique_ptr<SqliteDatabase> database_;
};

// The frame of every correlation-family export. Returns failure, running
// nothing, when any of the required pointers (the export's texts and the
// records and out pointers its operation needs) is null. Otherwise obtains
// the process-wide database and runs operation on it: true gives QVSuccess,
// false gives failure. The texts are copied into owned strings by the
// operation's std::string parameters.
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
    return operation(CorrelationDatabase::Instance()) ? QVSuccess : failure;
}
