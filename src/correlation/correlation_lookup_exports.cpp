// Exports of the look-ups by minute and by Pelta data.
#include <qvcorrector.h>

#include "correlation/correlation_database.h"

QV_API QVError QVGetCorrelationID(QVDeviceID sensorID, const char* sensorSerial,
                                  QVDeviceID referenceSensorID, const char* referenceSensorSerial,
                                  const char* monitorProduct, const char* monitorSerial,
                                  const Pelta_Date* date, uint32_t* correlationID,
                                  uint32_t* emulationID)
{
    // Both outputs are in the list because the body writes through them without a test.
    return RunCorrelationExport(
        {sensorSerial, referenceSensorSerial, monitorProduct, monitorSerial, date, correlationID,
         emulationID},
        [&](CorrelationDatabase& database) {
            // The key is built inside the body, after the pointers have gone into the list,
            // because a std::string must not be made from a null pointer. Matches {4,0}, {7,0} and
            // {7,2} give correlationID 7 and emulationID 2; without the matrix row the answer is 7
            // and 0.
            const auto pairs = database.GetCorrelationIDs(
                CorrelationKey{sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                               monitorProduct, monitorSerial},
                date);
            // A failed query adds no pairs, just like a minute without rows. With no pairs at all,
            // neither output is written.
            if (pairs.empty())
                return false;
            // Matrix matches come after the correlation matches, each in
            // ascending id: the last pair is the newest matrix of the minute,
            // else the newest correlation record.
            *correlationID = pairs.back().correlationID;
            *emulationID = pairs.back().emulationID;
            return true;
        });
}

QV_API QVError QVGetCorrelationIDFromPeltaData(QVDeviceID sensorID, const char* sensorSerial,
                                               const char* monitorProduct,
                                               const char* monitorSerial,
                                               const QVPeltaCorrelationDataEx* data,
                                               uint32_t* correlationID)
{
    // The reference sensor is no part of this search, so records made against different ones can
    // match together.
    return RunCorrelationExport({sensorSerial, monitorProduct, monitorSerial, data, correlationID},
                                [&](CorrelationDatabase& database) {
                                    const auto ids = database.FindCorrelationIDsByPeltaData(
                                        sensorID, sensorSerial, monitorProduct, monitorSerial,
                                        data);
                                    // The ids come in ascending order, so of 3, 8 and 12 the
                                    // answer is 12. A failed query also gives an empty list.
                                    if (ids.empty())
                                        return false;
                                    *correlationID = ids.back();
                                    return true;
                                });
}
