// The correction-data store: its one instance, its sources and their loading.
#include "correction/correction_data.h"

#include <array>
#include <cstddef>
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
    // The runtime constructs it once, under its thread-safe initialisation;
    // a construction that throws is retried by the next call.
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

QVCorrectionData::QVCorrectionData() : QVCorrectionData(Unloaded{})
{
    Load();
}

void QVCorrectionData::Load()
{
    const std::string directory = TryGetProcessImageDirectory().ValueOr(std::string());
    const std::string external = [] {
        const std::lock_guard<std::mutex> lock(CorrectionDataLock);
        return ExternalCorrectionDataFilePath;
    }();
    const std::string candidates[] = {
        external,
        MakeCorrectionDataPath(directory),
        kEmbeddedSource,
    };
    for (const std::string& candidate : candidates) {
        if (candidate.empty())
            continue;
        if (LoadFrom(candidate)) {
            source_ = candidate;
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
{
    const CorrectionDataKey key = BuildCorrectionDataKey();
    auto plaintext = AesCbcDecryptToVector(ciphertext, key.key, key.iv.data());
    std::vector<unsigned char>().swap(ciphertext);
    if (!plaintext.IsOk())
        return false;
    return ParseText(std::move(plaintext.Value()));
}

bool QVCorrectionData::ParseText(std::vector<unsigned char> plaintext)
{
    // The correctors this source adds, taken back when it runs out of memory.
    std::array<size_t, kDataListCount> counts;
    for (size_t i = 0; i < kDataListCount; ++i)
        counts[i] = lists_[i].size();
    try {
        // The text ends at the first NUL byte, or with the data. Each copy is
        // released once the next holds the text, so the parse reuses its pages.
        std::string text(plaintext.begin(), plaintext.end());
        std::vector<unsigned char>().swap(plaintext);
        text.resize(std::char_traits<char>::length(text.c_str()));
        std::stringstream stream(text);
        std::string().swap(text);
        ParseMetaData(stream);
        ParseHeader(stream);
        ParseRows(stream);
    } catch (const std::invalid_argument&) {
        return false;
    } catch (const std::bad_alloc&) {
        // A line of millions of empty fields can need far more memory than
        // the source's size: such a source is passed over like one that does
        // not parse, and leaves no corrector behind.
        for (size_t i = 0; i < kDataListCount; ++i)
            lists_[i].erase(lists_[i].begin() + static_cast<std::ptrdiff_t>(counts[i]),
                            lists_[i].end());
        return false;
    }
    return true;
}

std::vector<unsigned char> QVCorrectionData::ReadSource(const std::string& candidate)
{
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
}

std::string MakeCorrectionDataPath(const std::string& directory)
{
    static const char kName[] = "/correction_data";
    std::string path;
    path.reserve(directory.size() + sizeof kName - 1);
    path.append(directory).append(kName);
    return path;
}
