// Exports of the latest correlation id and of a correlation's date.
#include <qvcorrector.h>

#include "correlation/correlation_database.h"

QV_API QVError QVGetLatestCorrelationID(QVDeviceID sensorID, const char* sensorSerial,
                                        QVDeviceID referenceSensorID,
                                        const char* referenceSensorSerial,
                                        const char* monitorProduct, const char* monitorSerial,
                                        uint16_t rev, uint32_t* correlationID)
{
    // The list holds the four identifier strings but not correlationID, which may be null:
    // GetLatestCorrelationID then reports only whether a pointer row exists.
    return RunCorrelationExport(
        {sensorSerial, referenceSensorSerial, monitorProduct, monitorSerial},
        [&](CorrelationDatabase& database) {
            return database.GetLatestCorrelationID(
                CorrelationKey{sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                               monitorProduct, monitorSerial},
                rev, correlationID);
        });
}

QV_API QVError QVGetCorrelationDataDate(uint32_t correlationID, Pelta_Date* date)
{
    // Here date belongs in the list, because GetRecordDate dereferences it without a test of its
    // own once a stored date is found.
    return RunCorrelationExport({date}, [&](CorrelationDatabase& database) {
        return database.GetCorrelationDate(correlationID, date);
    });
}
