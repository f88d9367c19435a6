// Exports of correlation info and of the enumeration of a sensor's pointers.
#include <qvcorrector.h>

#include "correlation/correlation_database.h"

// info is left out of the pointer list because GetCorrelationInfo accepts null and then only tells
// whether the row could be read.
QV_API QVError QVGetCorrelationInfo(uint32_t correlationID, QVCorrelationInfo* info)
{
    return RunCorrelationExport({}, [&](CorrelationDatabase& database) {
        return database.GetCorrelationInfo(correlationID, info);
    });
}

QV_API QVError QVEnumCorrelationInfo(QVDeviceID sensorID, const char* sensorSerial, uint32_t index,
                                     QVCorrelationInfo* info, uint32_t* correlationID)
{
    // Only sensorSerial is listed, since both outputs are optional. With three pointer rows,
    // indexes 0 to 2 succeed and 3 returns false.
    return RunCorrelationExport(
        {sensorSerial},
        [&](CorrelationDatabase& database) {
            return database.EnumCorrelationInfo(sensorID, sensorSerial, index, info, correlationID);
        },
        QVErrorOutOfRange);
}
