// Feeds arbitrary bytes through the correction-data load: once as a source
// (decipher, then parse), once as deciphered text (parse alone). Each input
// runs on stores of its own, which are destroyed afterwards, so that leaks
// and bad frees show. The number reader of the parser must also agree with
// FromString on every field of the input, and the views that SplitInto gives
// the parser must be the fields of Split.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "correction/correction_data.h"
#include "foundation/from_string.h"
#include "foundation/from_string_fast.h"
#include "foundation/split.h"

namespace {

template <class T>
void CheckAgrees(const std::string& field)
{
    const T slow = FromString<T>(field);
    const T fast = FromStringFast<T>(field);
    if (std::memcmp(&slow, &fast, sizeof slow) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    {
        auto store = QVCorrectionData::MakeUnloaded();
        store->LoadFromCiphertext(bytes);
    }
    {
        auto store = QVCorrectionData::MakeUnloaded();
        store->ParseText(bytes);
    }
    const std::string text(bytes.begin(), bytes.end());
    const std::vector<std::string> fields = Split(text, ",");
    for (const std::string& field : fields) {
        CheckAgrees<double>(field);
        CheckAgrees<int>(field);
        CheckAgrees<unsigned short>(field);
    }
    // The parser splits rows into views; they must be the fields of Split.
    std::vector<std::string_view> views;
    SplitInto(text, ',', views);
    if (!std::equal(views.begin(), views.end(), fields.begin(), fields.end()))
        std::abort();
    return 0;
}
