// Feeds arbitrary bytes through the correction-data load: once as a source
// (decipher, then parse), once as deciphered text (parse alone). Each input
// runs on stores of its own, which are destroyed afterwards, so that leaks
// and bad frees show; scripts/fuzz.sh caps each allocation and the resident
// memory, so that a load that needs far more than its input shows too. The
// number reader of the parser must also agree with FromString on every field
// of the input, and the views that SplitInto gives the parser must be the
// fields of Split.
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
    // The number readers and the views are checked piece by piece, so that
    // the check needs no more memory than the fields of one piece, and the
    // peak of the process is that of the loads. Any text is a fair input for
    // both, a piece cut inside a field too.
    constexpr size_t kPiece = 4096;
    for (size_t at = 0; at == 0 || at < size; at += kPiece) {
        const std::string text(reinterpret_cast<const char*>(data) + at,
                               std::min(kPiece, size - at));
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
    }
    return 0;
}
