/*
 * Checks where a store gets its enciphered bytes and what a load makes of them. ReadSource fetches
 * the bytes from the built-in block or from a file, LoadFromCiphertext takes them directly, and
 * LoadFrom goes from a source name to filled lists. The file tests work in a temporary folder and
 * cover sources that must yield nothing, such as directories, pipes and files over the size bound.
 * A failed read shows up as an empty vector, a failed load as false.
 */
#include <gtest/gtest.h>

#include "temp_folder.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "correction/correction_data.h"
#include "correction/embedded_correction_data.h"

namespace {

using List = QVCorrectionData::List;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

// Reads without ReadSource, so that the expected bytes do not come from the code under test. A
// file that cannot be opened gives an empty vector.
Bytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A folder of its own under the test temporary folder, removed afterwards.
class StoreFiles : public testing::Test {
protected:
    std::string Path(const char* name) const { return folder_.File(name); }

    // GoogleTest builds a new fixture for each test, so no test sees the files of another.
    TempFolder folder_;
};

TEST(StoreTest, TheBuiltInBlockIsTheEncipheredSample)
{
    const Bytes block = QVCorrectionData::ReadSource("embedded:");
    EXPECT_EQ(block, ReadFile(QV_SAMPLE_CORRECTION_DATA));
    EXPECT_EQ(block.size(), EmbeddedCorrectionDataSize);
    // The block is a whole number of 16-byte cipher blocks.
    EXPECT_EQ(block.size() % 16, 0u);
    EXPECT_EQ(QVCorrectionData::ReadSource(""), block);
}

TEST(StoreTest, LoadsTheSampleFromTheBlockAndFromAFile)
{
    for (const std::string& source :
         {std::string("embedded:"), std::string(QV_SAMPLE_CORRECTION_DATA)}) {
        // Each source gets a new store, so the counts below come from one load alone.
        auto d = QVCorrectionData::MakeUnloaded();
        EXPECT_TRUE(d->LoadFrom(source)) << source;
        EXPECT_EQ(d->Version(), "1.0.0-sample");
        EXPECT_EQ(d->Contents(List::kEmission2Deg).size(), 24u);
        EXPECT_EQ(d->Contents(List::kEmission10Deg).size(), 24u);
        EXPECT_EQ(d->Contents(List::kPaperWhite2Deg).size(), 5u);
        EXPECT_EQ(d->Contents(List::kPaperWhite10Deg).size(), 5u);
        // LoadFrom leaves the source to the load of the instance.
        EXPECT_EQ(d->Source(), "");
    }
}

// The sample rows are plausible: every emission matrix can be inverted, so
// that every derived corrector of the sample can be built.
TEST(StoreTest, SampleMatricesAreInvertible)
{
    auto d = QVCorrectionData::MakeUnloaded();
    ASSERT_TRUE(d->LoadFrom("embedded:"));
    for (List list : {List::kEmission2Deg, List::kEmission10Deg})
        for (const auto& c : d->Contents(list)) {
            const auto* m = dynamic_cast<const QVMatrixCorrector*>(c.get());
            ASSERT_NE(m, nullptr);
            // Inverse returns an empty optional for a singular matrix.
            EXPECT_TRUE(m->GetMatrix().Inverse().has_value()) << c->model << " rev " << c->rev;
        }
}

TEST(StoreTest, RefusesBytesThatDoNotDecipher)
{
    const Bytes sample = ReadFile(QV_SAMPLE_CORRECTION_DATA);
    const Bytes cut(sample.begin(), sample.end() - 16);  // padding block gone
    Bytes first_block_changed = sample;
    first_block_changed[0] ^= 0x01;  // garbles the UUID
    // The 15 bytes and the sample less one byte are not whole 16-byte blocks. The other three
    // inputs are, so their length alone does not give them away and the refusal must come from a
    // later check.
    for (const Bytes& bytes : {Bytes(15, 0x41), Bytes(16, 0),
                               Bytes(sample.begin(), sample.end() - 1), cut, first_block_changed}) {
        auto d = QVCorrectionData::MakeUnloaded();
        EXPECT_FALSE(d->LoadFromCiphertext(bytes)) << bytes.size() << " bytes";
        EXPECT_TRUE(d->Contents(List::kEmission2Deg).empty());
        // A refused load leaves no version behind, just as it leaves no rows.
        EXPECT_EQ(d->Version(), "");
    }
}

TEST_F(StoreFiles, ReadSourceReadsAFileWhole)
{
    // The zeros, the line end and 0xFF would expose a read that stops at a NUL, translates line
    // ends or takes a byte for the end of the file.
    const Bytes bytes = {0, 1, 2, '\r', '\n', 0xFF, 0};
    std::ofstream(Path("data"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(QVCorrectionData::ReadSource(Path("data")), bytes);
}

TEST_F(StoreFiles, ReadSourceFindsNothingToRead)
{
    // The unnamed stream creates the file and closes it at the end of the statement, so it exists
    // with no bytes when it is read.
    std::ofstream(Path("empty"));
    EXPECT_TRUE(QVCorrectionData::ReadSource(Path("empty")).empty());
    EXPECT_TRUE(QVCorrectionData::ReadSource(Path("missing")).empty());
    // A directory opens as a stream on Linux; it is no source.
    EXPECT_TRUE(QVCorrectionData::ReadSource(folder_.Path()).empty());
    EXPECT_TRUE(QVCorrectionData::ReadSource(folder_.Path() + "/").empty());
    // Opening a FIFO would wait for a writer: it is no source either.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    EXPECT_TRUE(QVCorrectionData::ReadSource(Path("fifo")).empty());
}

TEST_F(StoreFiles, ReadSourceRefusesFilesOverTheBound)
{
    // The file must exist before resize_file can set its size. The bound itself is still allowed:
    // a file of exactly kMaxCorrectionDataSize bytes is read, and one byte more gives nothing.
    std::ofstream(Path("at_bound"));
    fs::resize_file(Path("at_bound"), kMaxCorrectionDataSize);  // sparse
    EXPECT_EQ(QVCorrectionData::ReadSource(Path("at_bound")).size(), kMaxCorrectionDataSize);
    fs::resize_file(Path("at_bound"), kMaxCorrectionDataSize + 1);
    EXPECT_TRUE(QVCorrectionData::ReadSource(Path("at_bound")).empty());
}

TEST(StoreTest, MakeCorrectionDataPathAppendsTheFileName)
{
    EXPECT_EQ(MakeCorrectionDataPath("/opt/host"), "/opt/host/correction_data");
    // The slash is added even after an empty folder, which puts the path at the root. The
    // backslash in the next case stays as it is.
    EXPECT_EQ(MakeCorrectionDataPath(""), "/correction_data");
    EXPECT_EQ(MakeCorrectionDataPath("C:\\host"), "C:\\host/correction_data");
}

}  // namespace
