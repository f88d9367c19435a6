// The derived lookups on a store whose lists the tests fill themselves: what
// a derived corrector carries, and when nothing is cached.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "case_name.h"
#include "correction/correction_data.h"
#include "support/correctors.h"

namespace {

using List = QVCorrectionData::List;

constexpr Elements kM2 = {0.9, 0.1, 0.02, 0.05, 1.1, 0.0, 0.01, 0.03, 0.95};
constexpr Elements kM10 = {1.02, 0.04, 0.0, 0.02, 0.97, 0.01, 0.0, 0.05, 1.08};
constexpr Elements kOther = {2, 0, 0, 0, 2, 0, 0, 0, 2};
// Rank two: the second row is twice the first.
constexpr Elements kSingular = {1, 2, 3, 2, 4, 6, 0, 0, 1};

using Lookup = QVCorrector* (QVCorrectionData::*)(QVDeviceID, const std::string&, uint16_t);

struct DerivedCase {
    const char* id;
    Lookup lookup;
    List cache;
    bool needs2;
    bool needs10;
    bool inverts2;  // inverts M2, else M10

    friend void PrintTo(const DerivedCase& c, std::ostream* os) { *os << c.id; }
};

const DerivedCase kDerived[] = {
    {"TenFor2", &QVCorrectionData::Get10DegCorrectorFor2DegCorrectedMeasurement,
     List::kCached10DegFor2Deg, true, true, true},
    {"PlainFor2", &QVCorrectionData::GetPlainCorrectorFor2DegCorrectedMeasurement,
     List::kCachedPlainFor2Deg, true, false, true},
    {"TwoFor10", &QVCorrectionData::Get2DegCorrectorFor10DegCorrectedMeasurement,
     List::kCached2DegFor10Deg, true, true, false},
    {"PlainFor10", &QVCorrectionData::GetPlainCorrectorFor10DegCorrectedMeasurement,
     List::kCachedPlainFor10Deg, false, true, false},
};

// Each test fills a store of its own, with nothing loaded.
class DerivedLookupTest : public testing::TestWithParam<DerivedCase> {
protected:
    QVCorrector* Get(QVDeviceID id, const std::string& model, uint16_t rev)
    {
        return (data.*GetParam().lookup)(id, model, rev);
    }
    const QVCorrectionData::Correctors& Cache() { return data.Contents(GetParam().cache); }
    void AddEmission(List list, int32_t sensor, uint16_t rev, const Elements& m)
    {
        data.Append(list, MakeMatrixCorrector(sensor, "M", rev, m));
    }

    std::unique_ptr<QVCorrectionData> store = QVCorrectionData::MakeUnloaded();
    QVCorrectionData& data = *store;
};

TEST_P(DerivedLookupTest, CarriesTheRequestNotTheRows)
{
    AddEmission(List::kEmission2Deg, 5, 2, kM2);
    AddEmission(List::kEmission10Deg, 5, 3, kM10);

    const QVCorrector* c = Get(QVDeviceID(7), "M", 5);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->sensor_id, 7);
    EXPECT_EQ(c->ref_sensor_id, 7);
    EXPECT_EQ(c->sensor_serial, "");
    EXPECT_EQ(c->ref_sensor_serial, "");
    EXPECT_EQ(c->model, "M");
    EXPECT_EQ(c->serial, "");
    EXPECT_EQ(c->rev, 5);
    ASSERT_EQ(Cache().size(), 1u);
    EXPECT_EQ(Cache()[0].get(), c);
}

TEST_P(DerivedLookupTest, CacheHitSearchesNoDataRow)
{
    AddEmission(List::kEmission2Deg, 5, 3, kM2);
    AddEmission(List::kEmission10Deg, 5, 3, kM10);
    QVCorrector* first = Get(QVDeviceID(5), "M", 4);
    ASSERT_NE(first, nullptr);
    const Elements matrix = ElementsOf(first);

    // Rows of exactly revision 4 now win every search; a hit returns the
    // corrector made before them, with its matrix, while a new request for
    // the same rows gets a matrix of its own.
    AddEmission(List::kEmission2Deg, 5, 4, kOther);
    AddEmission(List::kEmission10Deg, 5, 4, kOther);
    EXPECT_EQ(Get(QVDeviceID(5), "M", 4), first);
    EXPECT_EQ(ElementsOf(first), matrix);
    QVCorrector* seven = Get(QVDeviceID(7), "M", 4);
    ASSERT_NE(seven, nullptr);
    EXPECT_NE(ElementsOf(seven), matrix);
    EXPECT_EQ(Cache().size(), 2u);
}

TEST_P(DerivedLookupTest, MissingRowCachesNothing)
{
    // A shift corrector in an emission list is not a matrix corrector; the
    // plain lookup for 10-degree values finds no 10-degree row at all.
    data.Append(List::kEmission2Deg,
                std::make_unique<QVShiftCorrector>(QVDeviceID(5), "", QVDeviceID(1), "", "M", "", 2,
                                                   0.1, 0.2));
    if (GetParam().needs2)
        AddEmission(List::kEmission10Deg, 5, 3, kM10);

    EXPECT_EQ(Get(QVDeviceID(5), "M", 3), nullptr);
    EXPECT_TRUE(Cache().empty());

    // The next request searches again and finds the rows added since: an
    // exact revision comes before a lower one.
    AddEmission(List::kEmission2Deg, 5, 3, kM2);
    if (data.Contents(List::kEmission10Deg).empty())
        AddEmission(List::kEmission10Deg, 5, 3, kM10);
    EXPECT_NE(Get(QVDeviceID(5), "M", 3), nullptr);
    EXPECT_EQ(Cache().size(), 1u);
}

TEST_P(DerivedLookupTest, SingularMatrixGivesNoCorrectorAndCachesNothing)
{
    const bool inverts2 = GetParam().inverts2;
    AddEmission(List::kEmission2Deg, 5, 2, inverts2 ? kSingular : kM2);
    AddEmission(List::kEmission10Deg, 5, 2, inverts2 ? kM10 : kSingular);

    EXPECT_EQ(Get(QVDeviceID(5), "M", 3), nullptr);
    EXPECT_EQ(Get(QVDeviceID(5), "M", 3), nullptr);
    EXPECT_TRUE(Cache().empty());

    // An invertible row of the exact revision is found next time.
    AddEmission(inverts2 ? List::kEmission2Deg : List::kEmission10Deg, 5, 3, inverts2 ? kM2 : kM10);
    EXPECT_NE(Get(QVDeviceID(5), "M", 3), nullptr);
}

TEST_P(DerivedLookupTest, SeparateCorrectorsPerRequestedIdAndRevision)
{
    AddEmission(List::kEmission2Deg, 5, 3, kM2);
    AddEmission(List::kEmission10Deg, 5, 3, kM10);

    QVCorrector* five = Get(QVDeviceID(5), "M", 4);
    QVCorrector* seven = Get(QVDeviceID(7), "M", 4);
    QVCorrector* rev5 = Get(QVDeviceID(5), "M", 5);
    ASSERT_NE(five, nullptr);
    EXPECT_NE(five, seven);
    EXPECT_NE(five, rev5);
    EXPECT_NE(seven, rev5);
    EXPECT_EQ(ElementsOf(five), ElementsOf(seven));
    EXPECT_EQ(ElementsOf(five), ElementsOf(rev5));
    EXPECT_EQ(rev5->rev, 5);
    EXPECT_EQ(Get(QVDeviceID(7), "M", 4), seven);
    EXPECT_EQ(Cache().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Lookups, DerivedLookupTest, testing::ValuesIn(kDerived), CaseName());

// Handles stay valid until the store goes: a corrector never moves while
// the lists that hold it grow.
TEST(StoreOwnership, HandlesOutliveTheGrowthOfTheirLists)
{
    const auto data = QVCorrectionData::MakeUnloaded();
    data->Append(List::kEmission2Deg, MakeMatrixCorrector(5, "M", 1, kM2));
    const QVCorrector* row = data->Contents(List::kEmission2Deg)[0].get();
    QVCorrector* derived =
        data->GetPlainCorrectorFor2DegCorrectedMeasurement(QVDeviceID(5), "M", 1);
    ASSERT_NE(derived, nullptr);

    for (uint16_t rev = 2; rev < 1000; ++rev) {
        data->Append(List::kEmission2Deg, MakeMatrixCorrector(5, "M", rev, kM2));
        ASSERT_NE(data->GetPlainCorrectorFor2DegCorrectedMeasurement(QVDeviceID(5), "M", rev),
                  nullptr);
    }
    EXPECT_EQ(data->Contents(List::kEmission2Deg)[0].get(), row);
    EXPECT_EQ(row->rev, 1);
    EXPECT_EQ(data->GetPlainCorrectorFor2DegCorrectedMeasurement(QVDeviceID(5), "M", 1), derived);
    EXPECT_EQ(derived->rev, 1);
    EXPECT_EQ(derived->GetModel(), "M");
}

}  // namespace
