// Feeds arbitrary bytes through the correction-data load: once as a source
// (decipher, then parse), once as deciphered text (parse alone). Each input
// runs on stores of its own, which are destroyed afterwards, so that leaks
// and bad frees show.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/correction/correction_data_access.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    {
        auto store = QVCorrectionDataAccess::MakeUnloaded();
        QVCorrectionDataAccess::LoadFromCiphertext(*store, bytes);
    }
    {
        auto store = QVCorrectionDataAccess::MakeUnloaded();
        QVCorrectionDataAccess::ParseText(*store, bytes);
    }
    return 0;
}
