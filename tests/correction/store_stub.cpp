// Temporary: an empty store until the loading store is merged.
#include "correction/correction_data.h"

QVCorrectionData::QVCorrectionData() : plainCorrector(QVDeviceID{}, "", QVDeviceID{}, "", "", "", 0) {}
QVCorrectionData::~QVCorrectionData() = default;
QVCorrectionData& QVCorrectionData::Instance()
{
    static QVCorrectionData data;
    return data;
}
