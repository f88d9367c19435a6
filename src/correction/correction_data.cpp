// The correction-data store: its one instance, its sources and their loading.
#include "correction/correction_data.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "correction/aes.h"
#include "correction/correction_data_key.h"
#include "correction/embedded_correction_data.h"
#include "foundation/directory.h"

std::string ExternalCorrectionDataFilePath;
std::mutex CorrectionDataLock;

namespace {

const char kEmbeddedSource[] = "embedded:";

}  // namespace

QVCorrectionData& QVCorrectionData::Instance()
{
    // The runtime constructs it once, under its thread-safe initialisation.
    // The construction does not throw (a load that runs out of memory passes
    // its source over), so the load runs once whatever happens.
    static QVCorrectionData store;
    return store;
}

std::unique_ptr<QVCorrectionData> QVCorrectionData::MakeUnloaded()
{
    return std::unique_ptr<QVCorrectionData>(new QVCorrectionData(Unloaded{}));
}

QVCorrectionData::QVCorrectionData(Unloaded)
    : plainCorrector_(QVDeviceID{}, std::string(), QVDeviceID{}, std::string(), std::string(),
                      std::string(), 0)
{
}

QVCorrectionData::QVCorrectionData() : QVCorrectionData(Unloaded{}) { Load(); }

void QVCorrectionData::Load()
{
    // A candidate that cannot be formed for want of memory stays empty and is
    // passed over, as a source that does not read is.
    std::string candidates[3];
    try {
        candidates[1] =
            MakeCorrectionDataPath(TryGetProcessImageDirectory().ValueOr(std::string()));
    } catch (const std::bad_alloc&) {
    }
    try {
        const std::lock_guard<std::mutex> lock(CorrectionDataLock);
        candidates[0] = ExternalCorrectionDataFilePath;
    } catch (const std::bad_alloc&) {
    }
    // Short enough for the string's own buffer: nothing is allocated.
    candidates[2] = kEmbeddedSource;
    LoadFirstOf(candidates, 3);
}

void QVCorrectionData::LoadFirstOf(std::string* candidates, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (candidates[i].empty())
            continue;
        if (LoadFrom(candidates[i])) {
            // A swap, not a copy, so that nothing can fail once the data loaded.
            source_.swap(candidates[i]);
            return;
        }
    }
}

bool QVCorrectionData::LoadFrom(const std::string& candidate)
{
    std::vector<unsigned char> bytes = ReadSource(candidate);
    if (bytes.empty())
        return false;
    return LoadFromCiphertext(std::move(bytes));
}

bool QVCorrectionData::LoadFromCiphertext(std::vector<unsigned char> ciphertext)
try {
    const CorrectionDataKey key = BuildCorrectionDataKey();
    auto plaintext = AesCbcDecryptToVector(ciphertext, key.key, key.iv.data());
    std::vector<unsigned char>().swap(ciphertext);
    if (!plaintext.IsOk())
        return false;
    return ParseText(std::move(plaintext.Value()));
} catch (const std::bad_alloc&) {
    return false;
}

bool QVCorrectionData::ParseText(std::vector<unsigned char> plaintext)
{
    // What the store held before this source, put back when the source runs
    // out of memory: the size of each data list, and the version text, which
    // waits here while the meta line sets the new one (and comes back when
    // the meta line fails its checks).
    std::array<size_t, kDataListCount> counts;
    for (size_t i = 0; i < kDataListCount; ++i)
        counts[i] = lists_[i].size();
    std::string earlierVersion;
    earlierVersion.swap(version_);
    bool metaPassed = false;
    try {
        // The text ends at the first NUL byte, or with the data. Each copy is
        // released once the next holds the text, so the parse reuses its pages.
        const char* bytes = reinterpret_cast<const char*>(plaintext.data());
        std::string text(bytes, plaintext.empty() ? 0 : strnlen(bytes, plaintext.size()));
        std::vector<unsigned char>().swap(plaintext);
        std::stringstream stream(text);
        std::string().swap(text);
        // Memory that runs out inside a line read comes out as the exception:
        // the stream would otherwise mark itself bad, and the rows would then
        // neither parse nor reach the end of the text.
        stream.exceptions(std::ios::badbit);
        ParseMetaData(stream);
        metaPassed = true;
        ParseHeader(stream);
        ParseRows(stream);
        return true;
    } catch (const std::invalid_argument&) {
        // A failed header line leaves the version of its meta line.
        if (!metaPassed)
            version_.swap(earlierVersion);
    } catch (const std::bad_alloc&) {
        // Passed over like a source that does not parse: nothing of it stays.
        version_.swap(earlierVersion);
        for (size_t i = 0; i < kDataListCount; ++i)
            lists_[i].erase(lists_[i].begin() + static_cast<std::ptrdiff_t>(counts[i]),
                            lists_[i].end());
    }
    return false;
}

std::vector<unsigned char> QVCorrectionData::ReadSource(const std::string& candidate)
try {
    if (candidate.empty() || candidate == kEmbeddedSource)
        return std::vector<unsigned char>(EmbeddedCorrectionData,
                                          EmbeddedCorrectionData + EmbeddedCorrectionDataSize);

    // Only a regular file is a source: on Linux a directory opens as a stream
    // (and seeking to its end can report a huge size), and opening a FIFO
    // would block the load until a writer comes.
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidate, error))
        return {};
    std::ifstream file(candidate, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return {};

    uint64_t size = 0;
    std::ifstream measure(candidate, std::ios::in | std::ios::binary);
    if (measure.is_open()) {
        const std::streamoff start = measure.tellg();
        measure.seekg(0, std::ios::end);
        const std::streamoff end = measure.tellg();
        if (start >= 0 && end > start)
            size = static_cast<uint64_t>(end - start);
    }
    if (size > kMaxCorrectionDataSize)
        return {};

    // A short read leaves zeros at the end; the decipher or the parse then
    // refuses the data.
    std::vector<unsigned char> bytes(static_cast<size_t>(size), 0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    return bytes;
} catch (const std::bad_alloc&) {
    return {};
}

std::string MakeCorrectionDataPath(const std::string& directory)
{
    static const char kName[] = "/correction_data";
    std::string path;
    path.reserve(directory.size() + sizeof kName - 1);
    path.append(directory).append(kName);
    return path;
}
