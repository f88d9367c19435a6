// Corrector-family exports of the correction-data store: the external path,
// the source and version of the loaded data, and the plain corrector.
#include <mutex>
#include <new>

#include <qvcorrector.h>

#include "correction/correction_data.h"

QV_API void QVSetExternalCorrectionDataFilePath(const char* path)
{
    if (path == nullptr)
        return;
    try {
        const std::lock_guard<std::mutex> lock(CorrectionDataLock);
        ExternalCorrectionDataFilePath = path;
    } catch (const std::bad_alloc&) {
        // An assignment that cannot allocate leaves the earlier path.
    }
}

QV_API const char* QVGetCorrectionDataSrc(void)
{
    return QVCorrectionData::Instance().Source().c_str();
}

QV_API const char* QVGetCorrectionDataVersionStr(void)
{
    return QVCorrectionData::Instance().Version().c_str();
}

QV_API QVCorrector* QVGetPlainCorrector(void)
{
    return QVCorrectionData::Instance().PlainCorrector();
}
