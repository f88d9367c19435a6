// The process-wide correlation database and the frame of the correlation
// exports.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include <qvcorrector.h>

#include "correlation/sqlite_database.h"

// The directory of the host executable without its trailing "/", or the
// empty text when the path cannot be read or is longer than 1039 bytes.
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
    // process-wide one does with the path it chooses.
    explicit CorrelationDatabase(const std::string& path);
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

    // Look-ups, info and enumeration

    // Correlation matrices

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
