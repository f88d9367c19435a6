#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "correction_data_access.h"

#include "correction/correction_data.h"
#include "correction/embedded_correction_data.h"

namespace {

using Access = QVCorrectionDataAccess;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

Bytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A folder of its own under the test temporary folder, removed afterwards.
class StoreFiles : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(testing::TempDir()) /
               (std::string("qv_store_") + info->name() + "_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST(StoreTest, TheBuiltInBlockIsTheEncipheredSample)
{
    const Bytes block = Access::ReadSource("embedded:");
    EXPECT_EQ(block, ReadFile(QV_SAMPLE_CORRECTION_DATA));
    EXPECT_EQ(block.size(), EmbeddedCorrectionDataSize);
    EXPECT_EQ(block.size() % 16, 0u);
    EXPECT_EQ(Access::ReadSource(""), block);
}

TEST(StoreTest, LoadsTheSampleFromTheBlockAndFromAFile)
{
    for (const std::string& source : {std::string("embedded:"),
                                     std::string(QV_SAMPLE_CORRECTION_DATA)}) {
        auto d = Access::MakeUnloaded();
        EXPECT_TRUE(Access::LoadFrom(*d, source)) << source;
        EXPECT_EQ(d->version, "1.0.0-sample");
        EXPECT_EQ(d->emission2DegCorrectors.size(), 24u);
        EXPECT_EQ(d->emission10DegCorrectors.size(), 24u);
        EXPECT_EQ(d->paperWhite2DegCorrectors.size(), 5u);
        EXPECT_EQ(d->paperWhite10DegCorrectors.size(), 5u);
        // LoadFrom leaves source to Load.
        EXPECT_EQ(d->source, "");
    }
}

// The sample rows are plausible: every emission matrix can be inverted, so
// that every derived corrector of the sample can be built.
TEST(StoreTest, SampleMatricesAreInvertible)
{
    auto d = Access::MakeUnloaded();
    ASSERT_TRUE(Access::LoadFrom(*d, "embedded:"));
    for (const auto* list : {&d->emission2DegCorrectors, &d->emission10DegCorrectors})
        for (const QVCorrector* c : *list) {
            const auto* m = dynamic_cast<const QVMatrixCorrector*>(c);
            ASSERT_NE(m, nullptr);
            EXPECT_TRUE(m->GetMatrix().Inverse().has_value()) << c->model << " rev " << c->rev;
        }
}

TEST(StoreTest, RefusesBytesThatDoNotDecipher)
{
    const Bytes sample = ReadFile(QV_SAMPLE_CORRECTION_DATA);
    const Bytes cut(sample.begin(), sample.end() - 16);  // padding block gone
    Bytes first_block_changed = sample;
    first_block_changed[0] ^= 0x01;                       // garbles the UUID
    for (const Bytes& bytes : {Bytes(15, 0x41), Bytes(16, 0), Bytes(sample.begin(), sample.end() - 1),
                               cut, first_block_changed}) {
        auto d = Access::MakeUnloaded();
        EXPECT_FALSE(Access::LoadFromCiphertext(*d, bytes)) << bytes.size() << " bytes";
        EXPECT_TRUE(d->emission2DegCorrectors.empty());
        EXPECT_EQ(d->version, "");
    }
}

TEST_F(StoreFiles, ReadSourceReadsAFileWhole)
{
    const Bytes bytes = {0, 1, 2, '\r', '\n', 0xFF, 0};
    std::ofstream(Path("data"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(Access::ReadSource(Path("data")), bytes);
}

TEST_F(StoreFiles, ReadSourceFindsNothingToRead)
{
    std::ofstream(Path("empty"));
    EXPECT_TRUE(Access::ReadSource(Path("empty")).empty());
    EXPECT_TRUE(Access::ReadSource(Path("missing")).empty());
    // A directory opens as a stream on Linux; it is no source.
    EXPECT_TRUE(Access::ReadSource(dir_.string()).empty());
    EXPECT_TRUE(Access::ReadSource(dir_.string() + "/").empty());
    // Opening a FIFO would wait for a writer: it is no source either.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    EXPECT_TRUE(Access::ReadSource(Path("fifo")).empty());
}

TEST_F(StoreFiles, ReadSourceRefusesFilesOverTheBound)
{
    std::ofstream(Path("at_bound"));
    fs::resize_file(Path("at_bound"), kMaxCorrectionDataSize);  // sparse
    EXPECT_EQ(Access::ReadSource(Path("at_bound")).size(), kMaxCorrectionDataSize);
    fs::resize_file(Path("at_bound"), kMaxCorrectionDataSize + 1);
    EXPECT_TRUE(Access::ReadSource(Path("at_bound")).empty());
}

TEST(StoreTest, MakeCorrectionDataPathAppendsTheFileName)
{
    EXPECT_EQ(MakeCorrectionDataPath("/opt/host"), "/opt/host/correction_data");
    EXPECT_EQ(MakeCorrectionDataPath(""), "/correction_data");
    EXPECT_EQ(MakeCorrectionDataPath("C:\\host"), "C:\\host/correction_data");
}

TEST(StoreTest, DeleteCorrectorsPassesOverNull)
{
    std::vector<QVCorrector*> list = {
        nullptr, new QVCorrector(QVDeviceID{}, "", QVDeviceID{}, "", "m", "", 1), nullptr};
    DeleteCorrectors(list.begin(), list.end());
}

}  // namespace
