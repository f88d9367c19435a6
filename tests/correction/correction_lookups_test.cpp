// The derived lookups on a store whose lists the tests fill themselves: what
// a derived corrector carries, and when nothing is cached.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "case_name.h"
#include "correction/correction_data.h"
#include "correction_data_access.h"

namespace {

using Elements = std::array<double, 9>;

constexpr Elements kM2 = {0.9, 0.1, 0.02, 0.05, 1.1, 0.0, 0.01, 0.03, 0.95};
constexpr Elements kM10 = {1.02, 0.04, 0.0, 0.02, 0.97, 0.01, 0.0, 0.05, 1.08};
// Rank two: the second row is twice the first.
constexpr Elements kSingular = {1, 2, 3, 2, 4, 6, 0, 0, 1};

QVCorrector* Emission(int id, const std::string& model, uint16_t rev, const Elements& m)
{
    return new QVMatrixCorrector(QVDeviceID(id), "sensor", QVDeviceID(1), "reference", model,
                                 "monitor", rev, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7],
                                 m[8]);
}

Elements ElementsOf(const QVCorrector* c)
{
    const Matrix m = dynamic_cast<const QVMatrixCorrector&>(*c).GetMatrix();
    Elements e;
    for (int i = 0; i < 9; ++i)
        e[i] = m(i / 3, i % 3);
    return e;
}

using Lookup = QVCorrector* (QVCorrectionData::*)(QVDeviceID, const std::string&, uint16_t);

struct DerivedCase {
    const char* id;
    Lookup lookup;
    std::vector<QVCorrector*> QVCorrectionData::*cache;
    bool needs2;
    bool needs10;
    bool inverts2;  // inverts M2, else M10

    friend void PrintTo(const DerivedCase& c, std::ostream* os) { *os << c.id; }
};

const DerivedCase kDerived[] = {
    {"TenFor2", &QVCorrectionData::Get10DegCorrectorFor2DegCorrectedMeasurement,
     &QVCorrectionData::cached10DegFor2Deg, true, true, true},
    {"PlainFor2", &QVCorrectionData::GetPlainCorrectorFor2DegCorrectedMeasurement,
     &QVCorrectionData::cachedPlainFor2Deg, true, false, true},
    {"TwoFor10", &QVCorrectionData::Get2DegCorrectorFor10DegCorrectedMeasurement,
     &QVCorrectionData::cached2DegFor10Deg, true, true, false},
    {"PlainFor10", &QVCorrectionData::GetPlainCorrectorFor10DegCorrectedMeasurement,
     &QVCorrectionData::cachedPlainFor10Deg, false, true, false},
};

// Each test fills a store of its own, with nothing loaded.
class DerivedLookupTest : public testing::TestWithParam<DerivedCase> {
protected:
    QVCorrector* Get(QVDeviceID id, const std::string& model, uint16_t rev)
    {
        return (data.*GetParam().lookup)(id, model, rev);
    }
    std::vector<QVCorrector*>& Cache() { return data.*GetParam().cache; }

    std::unique_ptr<QVCorrectionData> store = QVCorrectionDataAccess::MakeUnloaded();
    QVCorrectionData& data = *store;
};

TEST_P(DerivedLookupTest, CarriesTheRequestNotTheRows)
{
    data.emission2DegCorrectors.push_back(Emission(5, "M", 2, kM2));
    data.emission10DegCorrectors.push_back(Emission(5, "M", 3, kM10));

    const QVCorrector* c = Get(QVDeviceID(7), "M", 5);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->sensor_id, 7);
    EXPECT_EQ(c->ref_sensor_id, 7);
    EXPECT_EQ(c->sensor_serial, "");
    EXPECT_EQ(c->ref_sensor_serial, "");
    EXPECT_EQ(c->model, "M");
    EXPECT_EQ(c->serial, "");
    EXPECT_EQ(c->rev, 5);
    EXPECT_EQ(Cache(), std::vector<QVCorrector*>{const_cast<QVCorrector*>(c)});
}

TEST_P(DerivedLookupTest, CacheHitNeedsNoDataRow)
{
    data.emission2DegCorrectors.push_back(Emission(5, "M", 3, kM2));
    data.emission10DegCorrectors.push_back(Emission(5, "M", 3, kM10));
    QVCorrector* first = Get(QVDeviceID(5), "M", 3);
    ASSERT_NE(first, nullptr);

    // A hit returns at once, without searching the data lists.
    DeleteCorrectors(data.emission2DegCorrectors.begin(), data.emission2DegCorrectors.end());
    DeleteCorrectors(data.emission10DegCorrectors.begin(), data.emission10DegCorrectors.end());
    data.emission2DegCorrectors.clear();
    data.emission10DegCorrectors.clear();
    EXPECT_EQ(Get(QVDeviceID(5), "M", 3), first);
    EXPECT_EQ(Get(QVDeviceID(7), "M", 3), nullptr);
    EXPECT_EQ(Cache().size(), 1u);
}

TEST_P(DerivedLookupTest, MissingRowCachesNothing)
{
    // A shift corrector in an emission list is not a matrix corrector; the
    // plain lookup for 10-degree values finds no 10-degree row at all.
    data.emission2DegCorrectors.push_back(
        new QVShiftCorrector(QVDeviceID(5), "", QVDeviceID(1), "", "M", "", 3, 0.1, 0.2));
    if (GetParam().needs2)
        data.emission10DegCorrectors.push_back(Emission(5, "M", 3, kM10));

    EXPECT_EQ(Get(QVDeviceID(5), "M", 3), nullptr);
    EXPECT_TRUE(Cache().empty());

    // The next request searches again and finds the rows added since.
    data.emission2DegCorrectors.insert(data.emission2DegCorrectors.begin(),
                                       Emission(5, "M", 3, kM2));
    if (data.emission10DegCorrectors.empty())
        data.emission10DegCorrectors.push_back(Emission(5, "M", 3, kM10));
    EXPECT_NE(Get(QVDeviceID(5), "M", 3), nullptr);
    EXPECT_EQ(Cache().size(), 1u);
}

TEST_P(DerivedLookupTest, SingularMatrixGivesNoCorrectorAndCachesNothing)
{
    const bool inverts2 = GetParam().inverts2;
    data.emission2DegCorrectors.push_back(Emission(5, "M", 3, inverts2 ? kSingular : kM2));
    data.emission10DegCorrectors.push_back(Emission(5, "M", 3, inverts2 ? kM10 : kSingular));

    EXPECT_EQ(Get(QVDeviceID(5), "M", 3), nullptr);
    EXPECT_EQ(Get(QVDeviceID(5), "M", 3), nullptr);
    EXPECT_TRUE(Cache().empty());

    // An invertible row of the same key, earlier in row order, is found next time.
    auto& list = inverts2 ? data.emission2DegCorrectors : data.emission10DegCorrectors;
    list.insert(list.begin(), Emission(5, "M", 3, inverts2 ? kM2 : kM10));
    EXPECT_NE(Get(QVDeviceID(5), "M", 3), nullptr);
}

TEST_P(DerivedLookupTest, SeparateCorrectorsPerRequestedIdAndRevision)
{
    data.emission2DegCorrectors.push_back(Emission(5, "M", 3, kM2));
    data.emission10DegCorrectors.push_back(Emission(5, "M", 3, kM10));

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

}  // namespace
