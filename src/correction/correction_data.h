// The process-wide correction-data store.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <qvcorrector.h>

#include "correction/corrector.h"

// The path that QVSetExternalCorrectionDataFilePath last set; empty at load.
// The store reads it once, when it loads. Read and written only under
// CorrectionDataLock.
extern std::string ExternalCorrectionDataFilePath;

// The one lock of the corrector family: held to read or write
// ExternalCorrectionDataFilePath, and by every derived lookup for its whole
// search and extension of a cache, so that two threads asking for the same
// new request get the same corrector. The data lists, the source and the
// version need none: they are only read once the store is built.
extern std::mutex CorrectionDataLock;

// Loads the correction data once, from the first of three sources that yields
// valid data (the external path, `correction_data` beside the host executable,
// the built-in block), and owns every corrector it builds or derives until the
// library unloads. A corrector never moves once it is in a list, so the
// handles the exports give out stay valid as the lists grow.
//
// The exports use the one store of Instance. Tests, benchmarks and the fuzzer
// build stores of their own with MakeUnloaded, then fill them through the
// load steps or Append and query them like the instance.
class QVCorrectionData {
public:
    // The lists the store keeps, each in the order it was filled. The first
    // four are the data lists, one per row type of the correction data; the
    // other four cache the derived correctors of one lookup each.
    enum class List : uint8_t {
        kEmission2Deg,         // "2deg" rows, QVMatrixCorrector (emission2DegCorrectors)
        kEmission10Deg,        // "10deg" rows, QVMatrixCorrector (emission10DegCorrectors)
        kPaperWhite2Deg,       // "pw2deg" rows, QVShiftCorrector (paperWhite2DegCorrectors)
        kPaperWhite10Deg,      // "pw10deg" rows, QVShiftCorrector (paperWhite10DegCorrectors)
        kCached10DegFor2Deg,   // Get10DegCorrectorFor2DegCorrectedMeasurement
        kCachedPlainFor2Deg,   // GetPlainCorrectorFor2DegCorrectedMeasurement
        kCached2DegFor10Deg,   // Get2DegCorrectorFor10DegCorrectedMeasurement
        kCachedPlainFor10Deg,  // GetPlainCorrectorFor10DegCorrectedMeasurement
    };
    static constexpr size_t kDataListCount = static_cast<size_t>(List::kPaperWhite10Deg) + 1;
    static constexpr size_t kListCount = static_cast<size_t>(List::kCachedPlainFor10Deg) + 1;

    using Correctors = std::vector<std::unique_ptr<QVCorrector>>;

    // The one store, constructed (and so loaded) on first use.
    static QVCorrectionData& Instance();
    // A store of its own with nothing loaded and empty lists; the instance is
    // neither built nor touched.
    static std::unique_ptr<QVCorrectionData> MakeUnloaded();

    QVCorrectionData(const QVCorrectionData&) = delete;
    QVCorrectionData& operator=(const QVCorrectionData&) = delete;

    // The source that loaded: the external path as set, the path of
    // `correction_data` beside the host executable, or "embedded:"; empty
    // when no source loaded.
    const std::string& Source() const { return source_; }
    // The version text of the last meta line that passed its checks.
    const std::string& Version() const { return version_; }
    // Clamps and computes the chromaticity only; never null.
    QVCorrector* PlainCorrector() { return &plainCorrector_; }
    // The correctors of a list, in the order they were appended.
    const Correctors& Contents(List list) const { return lists_[Index(list)]; }

    // Appends a corrector to the end of a list, which owns it from then on:
    // the rows of the parser, the derived correctors of the lookups, and
    // whatever tests and benchmarks place in a store from MakeUnloaded.
    // Takes no lock: a cache is appended to under CorrectionDataLock.
    void Append(List list, std::unique_ptr<QVCorrector> corrector)
    {
        lists_[Index(list)].push_back(std::move(corrector));
    }

    // Lookups in the data lists and the derived correctors. A kind picks the
    // observer: 0 the 2-degree lists, 1 the 10-degree lists; any other kind
    // finds nothing. Each returns null (or false) when nothing matches. The
    // four derived lookups take CorrectionDataLock; any number of threads may
    // call any of them at once.
    static QVCorrector* FindCorrector(const Correctors& list, QVDeviceID id,
                                      const std::string& model, uint16_t rev);
    QVCorrector* GetEmissionCorrector(QVDeviceID id, int kind, const std::string& model,
                                      uint16_t rev) const;
    bool EmissionCorrectorExists(QVDeviceID id, int kind, const std::string& model,
                                 uint16_t rev) const;
    QVCorrector* GetPaperWhiteCorrector(QVDeviceID id, int kind) const;
    QVCorrector* Get10DegCorrectorFor2DegCorrectedMeasurement(QVDeviceID id,
                                                              const std::string& model,
                                                              uint16_t rev);
    QVCorrector* GetPlainCorrectorFor2DegCorrectedMeasurement(QVDeviceID id,
                                                              const std::string& model,
                                                              uint16_t rev);
    QVCorrector* Get2DegCorrectorFor10DegCorrectedMeasurement(QVDeviceID id,
                                                              const std::string& model,
                                                              uint16_t rev);
    QVCorrector* GetPlainCorrectorFor10DegCorrectedMeasurement(QVDeviceID id,
                                                               const std::string& model,
                                                               uint16_t rev);

    // The steps of the load, in the order the instance runs them for each
    // candidate source. Each passes over a source that runs out of memory at
    // any step as one that does not read: it returns false (or nothing) and
    // the store holds nothing of that source.

    // Tries the candidates in order, passing over empty ones, until one loads,
    // and makes that one the Source; Source stays empty when none loads. The
    // load of the instance calls it with its three; the strings may be
    // emptied.
    void LoadFirstOf(std::string* candidates, size_t count);
    // True when the source was read, deciphered and parsed. Leaves Source to
    // LoadFirstOf.
    bool LoadFrom(const std::string& source);
    // The source's bytes: the built-in block for "" and "embedded:", else the
    // file at that path whole; empty when it cannot be read or memory runs
    // out.
    static std::vector<unsigned char> ReadSource(const std::string& source);
    // Deciphers the bytes of one source and parses them: LoadFrom after the
    // read; false when either fails. Each buffer is released as soon as the
    // next step has its copy, so that the next allocations reuse its memory:
    // in a fresh process every page of new memory costs a page fault, and the
    // buffers are large.
    bool LoadFromCiphertext(std::vector<unsigned char> ciphertext);
    // Parses deciphered data up to its first NUL byte; false when a check
    // fails (only the version of a meta line that passed then stays) or
    // memory runs out (then the source leaves no corrector and no version).
    bool ParseText(std::vector<unsigned char> plaintext);
    // The text format: the meta line (sets Version), the header line, then one
    // corrector per row, appended to its data list. The first two throw
    // std::invalid_argument when their check fails.
    void ParseMetaData(std::istream& text);
    void ParseHeader(std::istream& text);
    void ParseRows(std::istream& text);

private:
    // Selects the constructor that builds the members and loads nothing.
    struct Unloaded {};

    QVCorrectionData();
    explicit QVCorrectionData(Unloaded);

    static constexpr size_t Index(List list) { return static_cast<size_t>(list); }

    void Load();
    // The procedure the four derived lookups share, for the lookup whose
    // cache is `cache`; runs under CorrectionDataLock.
    QVCorrector* GetDerivedCorrector(List cache, QVDeviceID id, const std::string& model,
                                     uint16_t rev);

    QVCorrector plainCorrector_;
    std::array<Correctors, kListCount> lists_;
    std::string source_;
    std::string version_;
};

// The largest source that ReadSource reads: 16 MiB, two hundred times the size
// of real correction data. A larger file is treated as one that cannot be read.
constexpr uint64_t kMaxCorrectionDataSize = 16ull << 20;

// The directory followed by "/correction_data".
std::string MakeCorrectionDataPath(const std::string& directory);
