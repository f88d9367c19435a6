// Exports of the correlation-matrix family.
#include <qvcorrector.h>

#include "correlation/correlation_database.h"

QV_API QVError QVEnumCorrelationMatrixInfo(QVDeviceID sensorID, const char* monitorProduct,
                                           uint16_t rev, uint32_t index,
                                           QVCorrelationMatrixInfo* info, uint32_t* emulationID)
{
    // The index counts from 0 through the pointer rows of one sensor, product and rev. With two
    // such rows, 2 is the first index to fail; a failed query returns false as well.
    return RunCorrelationExport(
        {monitorProduct},
        [&](CorrelationDatabase& database) {
            return database.EnumCorrelationMatrixInfo(sensorID, monitorProduct, rev, index, info,
                                                      emulationID);
        },
        QVErrorOutOfRange);
}

QV_API QVError QVGetCorrelationMatrixInfo(uint32_t emulationID, QVCorrelationMatrixInfo* info)
{
    // Reads the matrix row itself and not a pointer row, so a matrix that is no longer the latest
    // is found too. A null info only asks whether the row can be read.
    return RunCorrelationExport({}, [&](CorrelationDatabase& database) {
        return database.GetCorrelationMatrixInfo(emulationID, info);
    });
}

QV_API QVError QVGetLatestCorrelationMatrixID(QVDeviceID sensorID, QVDeviceID referenceSensorID,
                                              const char* referenceSensorSerial,
                                              const char* monitorProduct, uint16_t rev,
                                              uint32_t* emulationID)
{
    return RunCorrelationExport(
        {referenceSensorSerial, monitorProduct}, [&](CorrelationDatabase& database) {
            // Answers from the pointer row alone: the matrix row it names is not looked up, so the
            // id does not prove that this row exists.
            return database.GetLatestCorrelationMatrixID(
                CorrelationMatrixKey{sensorID, referenceSensorID, referenceSensorSerial,
                                     monitorProduct, rev},
                emulationID);
        });
}

QV_API QVError QVGetCorrelationMatrixDate(uint32_t emulationID, Pelta_Date* date)
{
    return RunCorrelationExport({date}, [&](CorrelationDatabase& database) {
        return database.GetEmulationDate(emulationID, date);
    });
}

QV_API QVError QVAddCorrelationMatrix(QVDeviceID sensorID, const char* sensorSerial,
                                      QVDeviceID referenceSensorID,
                                      const char* referenceSensorSerial, const char* monitorProduct,
                                      const char* monitorSerial, uint16_t rev, uint32_t dueState,
                                      uint32_t correlationID, const double* matrix,
                                      const Pelta_Date* date, uint32_t* emulationID)
{
    // date stays out of the list because null is a valid value: it skips the test against the
    // latest matrix. A date which that test refuses makes the add throw before anything is
    // inserted.
    return RunCorrelationExport(
        {sensorSerial, referenceSensorSerial, monitorProduct, monitorSerial, matrix},
        [&](CorrelationDatabase& database) {
            // correlationID goes into the new row without a check that such a correlation row
            // exists.
            return database.AddCorrelationMatrix(
                CorrelationKey{sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                               monitorProduct, monitorSerial},
                rev, dueState, correlationID, matrix, date, emulationID);
        });
}

QV_API QVError QVGetCorrelationMatrix(uint32_t emulationID, double* matrix, uint32_t* correlationID)
{
    // matrix needs room for nine doubles, copied together once the whole text has been parsed. A
    // missing row counts as success and leaves both outputs as they were, so a caller can notice
    // it only by presetting them.
    return RunCorrelationExport({matrix}, [&](CorrelationDatabase& database) {
        return database.GetCorrelationMatrix(emulationID, matrix, correlationID);
    });
}
