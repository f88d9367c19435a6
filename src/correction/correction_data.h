// The process-wide correction-data store.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include <qvcorrector.h>

#include "correction/corrector.h"

// The path that QVSetExternalCorrectionDataFilePath last set; empty at load.
// The store reads it once, when it loads.
extern std::string ExternalCorrectionDataFilePath;

// Loads the correction data once, from the first of three sources that yields
// valid data (the external path, `correction_data` beside the host executable,
// the built-in block), and owns every corrector it builds or derives until the
// library unloads.
class QVCorrectionData {
public:
    // The one store, constructed (and so loaded) on first use.
    static QVCorrectionData& Instance();

    QVCorrectionData(const QVCorrectionData&) = delete;
    QVCorrectionData& operator=(const QVCorrectionData&) = delete;
    ~QVCorrectionData();

    // Lookups in the data lists and the derived correctors.
    static QVCorrector* FindCorrector(const std::vector<QVCorrector*>& list, QVDeviceID id,
                                      const std::string& model, uint16_t rev);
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

    QVCorrector plainCorrector;
    std::vector<QVCorrector*> emission2DegCorrectors;
    std::vector<QVCorrector*> emission10DegCorrectors;
    std::vector<QVCorrector*> paperWhite2DegCorrectors;
    std::vector<QVCorrector*> paperWhite10DegCorrectors;
    std::vector<QVCorrector*> cached10DegFor2Deg;
    std::vector<QVCorrector*> cachedPlainFor2Deg;
    std::vector<QVCorrector*> cached2DegFor10Deg;
    std::vector<QVCorrector*> cachedPlainFor10Deg;
    std::string source;
    std::string version;

private:
    // Tests, benchmarks and the fuzzer build stores of their own through it.
    friend struct QVCorrectionDataAccess;

    // Selects the constructor that builds the members and loads nothing.
    struct Unloaded {};

    QVCorrectionData();
    explicit QVCorrectionData(Unloaded);

    void Load();
    bool LoadFrom(const std::string& source);
    static std::vector<unsigned char> ReadSource(const std::string& source);
    // Deciphers the bytes of one source and parses them: LoadFrom after the
    // read. Each buffer is released as soon as the next step has its copy, so
    // that the next allocations reuse its memory: in a fresh process every
    // page of new memory costs a page fault, and the buffers are large.
    bool LoadFromCiphertext(std::vector<unsigned char> ciphertext);
    // Parses deciphered data up to its first NUL byte; false when a check fails.
    bool ParseText(std::vector<unsigned char> plaintext);

    // The text format: the meta line, the header line, then one corrector per row.
    void ParseMetaData(std::istream& text);
    void ParseHeader(std::istream& text);
    void ParseRows(std::istream& text);
};

// The largest source that ReadSource reads: 16 MiB, two hundred times the size
// of real correction data. A larger file is treated as one that cannot be read.
constexpr uint64_t kMaxCorrectionDataSize = 16ull << 20;

// The directory followed by "/correction_data".
std::string MakeCorrectionDataPath(const std::string& directory);

// Deletes each corrector of the range through its virtual destructor.
template <class Iterator>
void DeleteCorrectors(Iterator first, Iterator last)
{
    for (; first != last; ++first)
        delete *first;
}
