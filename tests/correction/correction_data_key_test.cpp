/*
 * Compares the key and vector that the library rebuilds with the settings in the build's key file.
 * Each test reads that file afresh through ReadSettings, which turns two lines of hex into bytes
 * with FromHex. The tests then check the rebuilt values, the stored pieces, and the bytes of the
 * built library itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "correction/correction_data_key.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes FromHex(const std::string& hex)
{
    Bytes out;
    // Testing i + 1 keeps each pair whole, so an odd last digit is dropped: "0AF" gives the single
    // byte 0x0A.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The build settings, from the key file that the build hands the encipher tool.
struct Settings {
    Bytes key, iv;
};

Settings ReadSettings()
{
    std::ifstream file(QV_CORRECTION_DATA_KEY_FILE);
    std::string key, iv;
    std::getline(file, key);
    std::getline(file, iv);
    return {FromHex(key), FromHex(iv)};
}

TEST(CorrectionDataKeyTest, RebuildsTheSettings)
{
    const Settings s = ReadSettings();
    // A missing file or a short line gives short vectors, which stop the test here.
    ASSERT_EQ(s.key.size(), 32u);
    ASSERT_EQ(s.iv.size(), 16u);
    const CorrectionDataKey k = BuildCorrectionDataKey();
    EXPECT_EQ(k.key, s.key);
    EXPECT_EQ(Bytes(k.iv.begin(), k.iv.end()), s.iv);
}

// Every mask byte is non-zero, so no byte of a piece is stored as it is.
TEST(CorrectionDataKeyTest, StoresNoByteOfAPieceUnmasked)
{
    const Settings s = ReadSettings();
    // The 32-byte key makes two pieces, so piece 1 starts at key byte 16; the vector is piece 2.
    const unsigned char* pieces[3] = {s.key.data(), s.key.data() + 16, s.iv.data()};
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 16; ++i)
            EXPECT_NE(CorrectionDataKeyPieces[p][i], pieces[p][i])
                << "piece " << p << " byte " << i;
}

TEST(CorrectionDataKeyTest, SharedObjectHoldsNeitherKeyNorVector)
{
    std::ifstream file(QV_LIBRARY_FILE, std::ios::binary);
    const Bytes library(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>{});
    // A file that failed to open would give no bytes, and the searches below would then pass
    // without testing anything.
    ASSERT_GT(library.size(), 10000u);
    const Settings s = ReadSettings();
    // The halves are searched for separately, because a key stored as two parts lying apart would
    // not match the full run.
    const Bytes runs[] = {s.key, Bytes(s.key.begin(), s.key.begin() + 16),
                          Bytes(s.key.begin() + 16, s.key.end()), s.iv};
    for (const Bytes& run : runs)
        EXPECT_EQ(std::search(library.begin(), library.end(), run.begin(), run.end()),
                  library.end());
}

}  // namespace
