// Exports of the emission, paper-white and derived-corrector lookups. Each
// obtains the store first, so that even a call with a bad argument loads the
// correction data, then runs one lookup and returns its result unchanged.
#include <new>
#include <string>

#include <qvcorrector.h>

#include "correction/correction_data.h"

namespace {

using DerivedLookup = QVCorrector* (QVCorrectionData::*)(QVDeviceID, const std::string&, uint16_t);

// What lookup returns, or notFound when memory runs out in it (copying the
// model or a search key, building a derived corrector, which then is not
// cached): no exception leaves an export.
template <class Result, class Lookup>
Result UnlessOutOfMemory(Result notFound, Lookup&& lookup)
{
    try {
        return lookup();
    } catch (const std::bad_alloc&) {
        return notFound;
    }
}

// The frame of the four derived-corrector exports: the store, then the model.
QVCorrector* FindDerived(DerivedLookup lookup, QVDeviceID id, const char* model, uint16_t rev)
{
    QVCorrectionData& data = QVCorrectionData::Instance();
    if (model == nullptr)
        return nullptr;
    return UnlessOutOfMemory<QVCorrector*>(
        nullptr, [&] { return (data.*lookup)(id, std::string(model), rev); });
}

}  // namespace

QV_API QVCorrector* QVGetEmissionCorrector(QVDeviceID id, int kind, const char* model, uint16_t rev)
{
    QVCorrectionData& data = QVCorrectionData::Instance();
    if (model == nullptr)
        return nullptr;
    return UnlessOutOfMemory<QVCorrector*>(
        nullptr, [&] { return data.GetEmissionCorrector(id, kind, std::string(model), rev); });
}

QV_API int QVEmissionCorrectorExists(QVDeviceID id, int kind, const char* model, uint16_t rev)
{
    QVCorrectionData& data = QVCorrectionData::Instance();
    if (model == nullptr)
        return 0;
    return UnlessOutOfMemory(
        0, [&] { return data.EmissionCorrectorExists(id, kind, std::string(model), rev) ? 1 : 0; });
}

QV_API QVCorrector* QVGetPaperWhiteCorrector(QVDeviceID id, int kind)
{
    return QVCorrectionData::Instance().GetPaperWhiteCorrector(id, kind);
}

QV_API QVCorrector* QVGet10DegCorrectorFor2DegCorrectedMeasurement(QVDeviceID id, const char* model,
                                                                   uint16_t rev)
{
    return FindDerived(&QVCorrectionData::Get10DegCorrectorFor2DegCorrectedMeasurement, id, model,
                       rev);
}

QV_API QVCorrector* QVGetPlainCorrectorFor2DegCorrectedMeasurement(QVDeviceID id, const char* model,
                                                                   uint16_t rev)
{
    return FindDerived(&QVCorrectionData::GetPlainCorrectorFor2DegCorrectedMeasurement, id, model,
                       rev);
}

QV_API QVCorrector* QVGet2DegCorrectorFor10DegCorrectedMeasurement(QVDeviceID id, const char* model,
                                                                   uint16_t rev)
{
    return FindDerived(&QVCorrectionData::Get2DegCorrectorFor10DegCorrectedMeasurement, id, model,
                       rev);
}

QV_API QVCorrector* QVGetPlainCorrectorFor10DegCorrectedMeasurement(QVDeviceID id,
                                                                    const char* model, uint16_t rev)
{
    return FindDerived(&QVCorrectionData::GetPlainCorrectorFor10DegCorrectedMeasurement, id, model,
                       rev);
}
