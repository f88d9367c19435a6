// Exports of the Pelta and Orvix correlation records.
#include <cstring>

#include <qvcorrector.h>

#include "correlation/correlation_database.h"

namespace {

// The short form is the first part of the long form: both blocks, members
// scalar1 to tail2, lie at the same offsets in both.
static_assert(offsetof(QVPeltaCorrelationDataEx, extraValue) >= sizeof(QVPeltaCorrelationData));

// Widens a short record to a long one: the shared leading members keep their values, and what
// follows them, extraValue included, is zero.
QVPeltaCorrelationDataEx LongForm(const QVPeltaCorrelationData& data)
{
    QVPeltaCorrelationDataEx ex;
    // Must come before the copy, which fills only the leading part; the rest would otherwise hold
    // indeterminate bytes.
    std::memset(&ex, 0, sizeof ex);
    // The size is that of the short form; the size of ex would read past the end of data.
    std::memcpy(&ex, &data, sizeof data);
    return ex;
}

}  // namespace

QV_API QVError QVAddPeltaCorrelationDataEx(QVDeviceID sensorID, const char* sensorSerial,
                                           QVDeviceID referenceSensorID,
                                           const char* referenceSensorSerial,
                                           const char* monitorProduct, const char* monitorSerial,
                                           uint16_t rev, QVPeltaCorrelationDataEx data,
                                           uint32_t* correlationID)
{
    // data comes by value and so needs no place in the list.
    return RunCorrelationExport(
        {sensorSerial, referenceSensorSerial, monitorProduct, monitorSerial},
        [&](CorrelationDatabase& database) {
            // The null pointer takes the place of the date, which this form does not receive; the
            // dated form passes an address there.
            return database.AddPeltaCorrelation(
                CorrelationKey{sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                               monitorProduct, monitorSerial},
                rev, data, nullptr, correlationID);
        });
}

QV_API QVError QVAddPeltaCorrelationDataWithDateEx(
    QVDeviceID sensorID, const char* sensorSerial, QVDeviceID referenceSensorID,
    const char* referenceSensorSerial, const char* monitorProduct, const char* monitorSerial,
    uint16_t rev, QVPeltaCorrelationDataEx data, Pelta_Date date, uint32_t* correlationID)
{
    return RunCorrelationExport(
        {sensorSerial, referenceSensorSerial, monitorProduct, monitorSerial},
        [&](CorrelationDatabase& database) {
            // The address is that of this function's own copy of the date, so it is valid only
            // until the function returns.
            return database.AddPeltaCorrelation(
                CorrelationKey{sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                               monitorProduct, monitorSerial},
                rev, data, &date, correlationID);
        });
}

QV_API QVError QVGetPeltaCorrelationDataEx(uint32_t correlationID, QVPeltaCorrelationDataEx* data)
{
    // The record is read straight into the caller's struct with no zeroing first, while the short
    // form goes through a zeroed local record.
    return RunCorrelationExport({}, [&](CorrelationDatabase& database) {
        return database.GetPeltaCorrelation(correlationID, data);
    });
}

QV_API QVError QVAddPeltaCorrelationData(QVDeviceID sensorID, const char* sensorSerial,
                                         QVDeviceID referenceSensorID,
                                         const char* referenceSensorSerial,
                                         const char* monitorProduct, const char* monitorSerial,
                                         uint16_t rev, QVPeltaCorrelationData data,
                                         uint32_t* correlationID)
{
    // The widened record takes the same path as a long one, so both forms share one insert, and a
    // record added here has an extraValue of 0.
    return QVAddPeltaCorrelationDataEx(sensorID, sensorSerial, referenceSensorID,
                                       referenceSensorSerial, monitorProduct, monitorSerial, rev,
                                       LongForm(data), correlationID);
}

QV_API QVError QVAddPeltaCorrelationDataWithDate(
    QVDeviceID sensorID, const char* sensorSerial, QVDeviceID referenceSensorID,
    const char* referenceSensorSerial, const char* monitorProduct, const char* monitorSerial,
    uint16_t rev, QVPeltaCorrelationData data, Pelta_Date date, uint32_t* correlationID)
{
    // The date is passed by value once more, so the address used for the insert is that of the
    // callee's copy.
    return QVAddPeltaCorrelationDataWithDateEx(sensorID, sensorSerial, referenceSensorID,
                                               referenceSensorSerial, monitorProduct, monitorSerial,
                                               rev, LongForm(data), date, correlationID);
}

QV_API QVError QVGetPeltaCorrelationData(uint32_t correlationID, QVPeltaCorrelationData* data)
{
    // A missing row reads as true without touching the local record, so the
    // caller then receives all zeros.
    QVPeltaCorrelationDataEx ex;
    // Needed because the copy at the end runs on success even when the read left ex untouched.
    std::memset(&ex, 0, sizeof ex);
    // data is listed although the body does not use it: the copy after the call writes through it
    // without a test.
    const QVError result = RunCorrelationExport({data}, [&](CorrelationDatabase& database) {
        return database.GetPeltaCorrelation(correlationID, &ex);
    });
    // On failure the caller's record keeps its contents. On success only the leading part of ex,
    // as long as the short form, is copied, so a stored extraValue is dropped and the caller is
    // not told.
    if (result == QVSuccess)
        std::memcpy(data, &ex, sizeof *data);
    return result;
}

QV_API QVError QVAddOrvixCorrelationData(QVDeviceID sensorID, const char* sensorSerial,
                                         QVDeviceID referenceSensorID,
                                         const char* referenceSensorSerial,
                                         const char* monitorProduct, const char* monitorSerial,
                                         uint16_t rev, const QVOrvixCorrelationData* data,
                                         const Pelta_Date* date, uint32_t* correlationID)
{
    // Unlike in the Pelta adds, the record comes as a pointer, so it is listed before the body
    // dereferences it. date is passed on as it came and is not listed.
    return RunCorrelationExport(
        {sensorSerial, referenceSensorSerial, monitorProduct, monitorSerial, data},
        [&](CorrelationDatabase& database) {
            return database.AddOrvixCorrelation(
                CorrelationKey{sensorID, sensorSerial, referenceSensorID, referenceSensorSerial,
                               monitorProduct, monitorSerial},
                rev, *data, date, correlationID);
        });
}

QV_API QVError QVGetOrvixCorrelationData(uint32_t correlationID, QVOrvixCorrelationData* data)
{
    // data is listed here, whereas the long Pelta read hands its pointer on unlisted.
    return RunCorrelationExport({data}, [&](CorrelationDatabase& database) {
        return database.GetOrvixCorrelation(correlationID, data);
    });
}
