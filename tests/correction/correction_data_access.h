// Reaches the private steps of the correction-data store, so that tests,
// benchmarks and the fuzzer can run them on stores of their own.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "correction/correction_data.h"

struct QVCorrectionDataAccess {
    // A store with nothing loaded, apart from the process's one instance.
    static std::unique_ptr<QVCorrectionData> MakeUnloaded()
    {
        return std::unique_ptr<QVCorrectionData>(
            new QVCorrectionData(QVCorrectionData::Unloaded{}));
    }
    static void ParseMetaData(QVCorrectionData& d, std::istream& s) { d.ParseMetaData(s); }
    static void ParseHeader(QVCorrectionData& d, std::istream& s) { d.ParseHeader(s); }
    static void ParseRows(QVCorrectionData& d, std::istream& s) { d.ParseRows(s); }
    static bool ParseText(QVCorrectionData& d, const std::vector<unsigned char>& plain)
    {
        return d.ParseText(plain);
    }
    static bool LoadFromCiphertext(QVCorrectionData& d, const std::vector<unsigned char>& bytes)
    {
        return d.LoadFromCiphertext(bytes);
    }
    static bool LoadFrom(QVCorrectionData& d, const std::string& source)
    {
        return d.LoadFrom(source);
    }
    static std::vector<unsigned char> ReadSource(const std::string& source)
    {
        return QVCorrectionData::ReadSource(source);
    }
};
