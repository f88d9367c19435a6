// The first load under allocation failures. With the n-th allocation failing,
// for every n until a load completes, no exception leaves the load, the
// source hit by the failure leaves nothing in the store, and the next source
// loads as it loads alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "temp_folder.h"
#include "correction/correction_data.h"
#include "enciphered_text.h"

namespace {

using List = QVCorrectionData::List;

const std::string kSecondText =
    "3F92AF09-00AB-4CB6-80A2-C92DAD3493A2,second\n"
    "model,serial,rev,type,sensor_id,sensor_serial,ref_sensor_id,ref_sensor_serial,"
    "m00,m01,m02,m10,m11,m12,m20,m21,m22,desc\n"
    "QM-9,S9,2,pw10deg,5,C05,1,RS1,0.25,0.5,0,0,0,0,0,0,0,second row\n";

// Everything a load leaves in the store, as text: the source, the version
// and every corrector of the data lists with its values.
std::string StateOf(const QVCorrectionData& d)
{
    std::ostringstream out;
    out.precision(17);
    out << "source " << d.Source() << "\nversion " << d.Version() << "\n";
    for (List list : {List::kEmission2Deg, List::kEmission10Deg, List::kPaperWhite2Deg,
                      List::kPaperWhite10Deg}) {
        out << "list " << static_cast<int>(list) << "\n";
        for (const auto& c : d.Contents(list)) {
            out << c->model << "|" << c->serial << "|" << c->rev << "|" << c->sensor_id << "|"
                << c->sensor_serial << "|" << c->ref_sensor_id << "|" << c->ref_sensor_serial;
            if (const auto* m = dynamic_cast<const QVMatrixCorrector*>(c.get()))
                for (int i = 0; i < 9; ++i)
                    out << "|" << m->GetMatrix()(i / 3, i % 3);
            if (const auto* s = dynamic_cast<const QVShiftCorrector*>(c.get()))
                out << "|" << s->shift_x << "|" << s->shift_y;
            out << "\n";
        }
    }
    return out.str();
}

class LoadUnderFailure : public testing::Test {
protected:
    void SetUp() override
    {
        second_ = folder_.File("second");
        const auto bytes = EncipherCorrectionText(
            std::vector<unsigned char>(kSecondText.begin(), kSecondText.end()));
        ASSERT_FALSE(bytes.empty());
        std::ofstream(second_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // A store of its own with nothing loaded, and the candidates it loads
    // from: the sample file first.
    void Prepare()
    {
        store_ = QVCorrectionData::MakeUnloaded();
        candidates_[0] = QV_SAMPLE_CORRECTION_DATA;
        candidates_[1] = second_;
    }
    void Load() { store_->LoadFirstOf(candidates_, 2); }
    std::string LoadedAlone(const std::string& source)
    {
        auto d = QVCorrectionData::MakeUnloaded();
        std::string candidates[] = {source};
        d->LoadFirstOf(candidates, 1);
        return StateOf(*d);
    }

    TempFolder folder_;
    std::string second_;
    std::unique_ptr<QVCorrectionData> store_;
    std::string candidates_[2];
};

TEST_F(LoadUnderFailure, TheSourceHitIsPassedOverForTheNext)
{
    const std::string first = LoadedAlone(QV_SAMPLE_CORRECTION_DATA);
    const std::string second = LoadedAlone(second_);
    ASSERT_NE(first, second);
    Prepare();
    qvtest::ForEachAllocationFailure([&] { Load(); },
                                     [&](size_t n, bool injected) {
                                         EXPECT_EQ(StateOf(*store_), injected ? second : first)
                                             << "allocation " << n;
                                         Prepare();
                                     });
}

// With every allocation from the n-th on failing, the second source cannot
// load either: the store is left as it was made.
TEST_F(LoadUnderFailure, NothingStaysWhenEverySourceRunsOut)
{
    const std::string first = LoadedAlone(QV_SAMPLE_CORRECTION_DATA);
    const std::string none = StateOf(*QVCorrectionData::MakeUnloaded());
    Prepare();
    qvtest::ForEachAllocationFailure([&] { Load(); },
                                     [&](size_t n, bool injected) {
                                         EXPECT_EQ(StateOf(*store_), injected ? none : first)
                                             << "allocation " << n;
                                         Prepare();
                                     },
                                     true);
}

// A derived corrector that cannot be built for want of memory is not cached,
// and the corrector or its place in the cache is released.
TEST(DerivedUnderFailure, ACorrectorThatCannotBeBuiltLeavesTheCacheAsItWas)
{
    std::unique_ptr<QVCorrectionData> store;
    const auto prepare = [&] {
        store = QVCorrectionData::MakeUnloaded();
        for (List list : {List::kEmission2Deg, List::kEmission10Deg})
            store->Append(list, std::make_unique<QVMatrixCorrector>(
                                    QVDeviceID(5), "", QVDeviceID(1), "", "QM", "", 1, 2.0, 0.0,
                                    0.0, 0.0, 4.0, 0.0, 0.0, 0.0, 8.0));
    };
    prepare();
    QVCorrector* handle = nullptr;
    bool threw = false;
    qvtest::ForEachAllocationFailure(
        [&] {
            try {
                handle =
                    store->Get10DegCorrectorFor2DegCorrectedMeasurement(QVDeviceID(5), "QM", 1);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
        },
        [&](size_t n, bool injected) {
            const auto& cache = store->Contents(List::kCached10DegFor2Deg);
            EXPECT_EQ(threw, injected) << "allocation " << n;
            if (injected)
                EXPECT_TRUE(cache.empty()) << "allocation " << n;
            else
                EXPECT_TRUE(cache.size() == 1 && cache[0].get() == handle);
            threw = false;
            prepare();
        });
}

// The one load of the process runs out of memory: the store stays empty,
// and later calls neither fail nor start the load again.
TEST(InstanceUnderFailure, ALoadThatRunsOutOfMemoryIsNotRunAgain)
{
    QVSetExternalCorrectionDataFilePath(QV_SAMPLE_CORRECTION_DATA);
    qvtest::FailAllocation(1, true);
    const std::string source = QVGetCorrectionDataSrc();
    ASSERT_TRUE(qvtest::StopFailingAllocations());
    EXPECT_EQ(source, "");
    EXPECT_STREQ(QVGetCorrectionDataSrc(), "");
    EXPECT_STREQ(QVGetCorrectionDataVersionStr(), "");
    EXPECT_EQ(QVGetPaperWhiteCorrector(QVDeviceID(5), 0), nullptr);
    EXPECT_NE(QVGetPlainCorrector(), nullptr);

    // A model too long for a string's own buffer takes an allocation to copy:
    // each export that copies one gives its "nothing found" when that fails.
    const std::string model(100, 'M');
    const char* m = model.c_str();
    const auto id = QVDeviceID(5);
    const std::vector<std::function<bool()>> exports = {
        [=] { return QVGetEmissionCorrector(id, 0, m, 1) == nullptr; },
        [=] { return QVEmissionCorrectorExists(id, 0, m, 1) == 0; },
        [=] { return QVGet10DegCorrectorFor2DegCorrectedMeasurement(id, m, 1) == nullptr; },
        [=] { return QVGetPlainCorrectorFor2DegCorrectedMeasurement(id, m, 1) == nullptr; },
        [=] { return QVGet2DegCorrectorFor10DegCorrectedMeasurement(id, m, 1) == nullptr; },
        [=] { return QVGetPlainCorrectorFor10DegCorrectedMeasurement(id, m, 1) == nullptr; },
    };
    for (size_t i = 0; i < exports.size(); ++i) {
        qvtest::FailAllocation(1);
        const bool notFound = exports[i]();
        EXPECT_TRUE(qvtest::StopFailingAllocations()) << "export " << i;
        EXPECT_TRUE(notFound) << "export " << i;
    }

    // A path that cannot be copied leaves the earlier one.
    const std::string longer(300, 'p');
    qvtest::FailAllocation(1);
    QVSetExternalCorrectionDataFilePath(longer.c_str());
    EXPECT_TRUE(qvtest::StopFailingAllocations());
    EXPECT_EQ(ExternalCorrectionDataFilePath, QV_SAMPLE_CORRECTION_DATA);
}

}  // namespace
