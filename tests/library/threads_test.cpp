// A host that calls the library from many threads at once, from its very
// first call on: run as a scenario, in a folder of its own that holds an
// empty `qvcorrelation_data` and no `correction_data`, so that the threads
// load the built-in data and open that database together.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <qvcorrector.h>

namespace {

constexpr int kThreads = 8;
// Revisions 3 to 402 of the sample rows of sensor 5: each is a request of its
// own, served by the rows of revision 3.
constexpr int kRequests = 400;
constexpr uint16_t kFirstRev = 3;
const char kModel[] = "QM-2710";
// One correlation add, read back, after every kAddEvery requests.
constexpr int kAddEvery = 8;
constexpr int kAdds = kRequests / kAddEvery;

using DerivedLookup = QVCorrector* (*)(QVDeviceID, const char*, uint16_t);
constexpr DerivedLookup kLookups[] = {
    QVGet10DegCorrectorFor2DegCorrectedMeasurement,
    QVGetPlainCorrectorFor2DegCorrectedMeasurement,
    QVGet2DegCorrectorFor10DegCorrectedMeasurement,
    QVGetPlainCorrectorFor10DegCorrectedMeasurement,
};
constexpr int kLookupCount = sizeof kLookups / sizeof kLookups[0];

// What one thread saw.
struct Seen {
    QVCorrector* derived[kLookupCount][kRequests] = {};
    bool correctionsAgree = true;
    std::vector<uint32_t> addedIDs;
    std::vector<std::string> failures;
};

// Holds every thread until all have arrived, so that their first calls into
// the library coincide.
class StartLine {
public:
    void ArriveAndWait()
    {
        arrived_.fetch_add(1);
        while (arrived_.load() < kThreads)
            std::this_thread::yield();
    }

private:
    std::atomic<int> arrived_{0};
};

MeasuredValue Measurement()
{
    MeasuredValue value;
    std::memset(&value, 0, sizeof value);
    value.X = 95.05;
    value.Y = 100.0;
    value.Z = 108.9;
    return value;
}

bool SameCorrection(const MeasuredValue& a, const MeasuredValue& b)
{
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.x == b.x && a.y == b.y;
}

// Adds a Pelta record under the thread's own serial, reads it back and looks
// up the thread's latest pointer; a failure is noted in seen.
void AddAndRead(int thread, int add, Seen& seen)
{
    const std::string serial = "T" + std::to_string(thread);
    QVPeltaCorrelationDataEx data{};
    data.scalar1 = thread * 1000 + add;
    data.integer1 = add;
    uint32_t id = 0;
    if (QVAddPeltaCorrelationDataEx(QVDeviceID(5), serial.c_str(), QVDeviceID(1), "R1", "Monitor",
                                    "M1", 1, data, &id) != QVSuccess) {
        seen.failures.push_back("add " + std::to_string(add) + " failed");
        return;
    }
    seen.addedIDs.push_back(id);
    QVPeltaCorrelationDataEx read{};
    if (QVGetPeltaCorrelationDataEx(id, &read) != QVSuccess || read.scalar1 != data.scalar1 ||
        read.integer1 != add)
        seen.failures.push_back("record " + std::to_string(id) + " does not read back");
    uint32_t latest = 0;
    if (QVGetLatestCorrelationID(QVDeviceID(5), serial.c_str(), QVDeviceID(1), "R1", "Monitor",
                                 "M1", 1, &latest) != QVSuccess ||
        latest != id)
        seen.failures.push_back("the latest pointer does not name record " + std::to_string(id));
}

// Each thread walks the same requests in an order of its own, asking every
// derived lookup and correcting with what it gets, with adds in between.
// Thread 0 also sets the external path while the others start.
void RunHost(int thread, StartLine& start, Seen& seen)
{
    start.ArriveAndWait();
    if (thread == 0) {
        QVSetExternalCorrectionDataFilePath("missing.correction_data");
        QVSetExternalCorrectionDataFilePath("");
    }
    const MeasuredValue measured = Measurement();
    for (int step = 0; step < kRequests; ++step) {
        const int request = (step + thread * 53) % kRequests;
        const uint16_t rev = static_cast<uint16_t>(kFirstRev + request);
        for (int lookup = 0; lookup < kLookupCount; ++lookup) {
            QVCorrector* corrector = kLookups[lookup](QVDeviceID(5), kModel, rev);
            seen.derived[lookup][request] = corrector;
            MeasuredValue first;
            MeasuredValue second;
            if (QVCorrectMeasuredValue(corrector, &measured, &first) != QVSuccess ||
                QVCorrectMeasuredValue(corrector, &measured, &second) != QVSuccess ||
                !SameCorrection(first, second))
                seen.correctionsAgree = false;
        }
        if (QVGetEmissionCorrector(QVDeviceID(5), step % 2, kModel, rev) == nullptr)
            seen.failures.push_back("an emission lookup found nothing");
        if (step % kAddEvery == 0)
            AddAndRead(thread, step / kAddEvery, seen);
    }
}

TEST(Threads, EveryExportMayBeCalledFromManyThreadsAtOnce)
{
    StartLine start;
    std::vector<Seen> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(RunHost, t, std::ref(start), std::ref(seen[t]));
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_STREQ(QVGetCorrectionDataSrc(), "embedded:");
    // Each request gave one corrector, the same to every thread, and
    // different requests different ones.
    for (int lookup = 0; lookup < kLookupCount; ++lookup) {
        std::set<QVCorrector*> distinct;
        for (int request = 0; request < kRequests; ++request) {
            QVCorrector* const handle = seen[0].derived[lookup][request];
            ASSERT_NE(handle, nullptr) << "lookup " << lookup << ", request " << request;
            for (int t = 1; t < kThreads; ++t)
                ASSERT_EQ(seen[t].derived[lookup][request], handle)
                    << "lookup " << lookup << ", request " << request << ", thread " << t;
            distinct.insert(handle);
        }
        EXPECT_EQ(distinct.size(), std::size_t{kRequests}) << "lookup " << lookup;
    }
    // Every add succeeded and got an id of its own.
    std::set<uint32_t> ids;
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_TRUE(seen[t].correctionsAgree);
        EXPECT_TRUE(seen[t].failures.empty()) << seen[t].failures.front();
        EXPECT_EQ(seen[t].addedIDs.size(), std::size_t{kAdds});
        ids.insert(seen[t].addedIDs.begin(), seen[t].addedIDs.end());
    }
    EXPECT_EQ(ids.size(), std::size_t{kThreads * kAdds});
}

}  // namespace
