// A host that loads the library with dlopen, uses both families, unloads it
// with dlclose and loads it again. Run as a scenario, in a folder that holds
// an empty `qvcorrelation_data` and a correction-data file `beside.cd`; the
// program is not linked with the library, whose path it is built with.
//
// After each dlclose the library must be unmapped and the database closed;
// the second load must choose its files anew: a fresh database put beside
// the program in place of the first, and the `correction_data` copied there
// in between.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <qvcorrector.h>

namespace {

std::string Directory()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
}

bool Mapped(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

bool DescriptorOpenOn(const std::string& path)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.string().rfind(path, 0) == 0)  // the file or its journal
            return true;
    }
    return false;
}

void MakeEmptyFile(const std::string& path) { std::ofstream(path, std::ios::trunc); }

// The exports the host calls, found by name in the loaded library.
struct Library {
    void* handle = nullptr;
    decltype(&QVGetCorrectionDataSrc) getSource = nullptr;
    decltype(&QVGetPlainCorrectorFor2DegCorrectedMeasurement) getPlainFor2Deg = nullptr;
    decltype(&QVCorrectMeasuredValue) correct = nullptr;
    decltype(&QVAddPeltaCorrelationDataEx) addPelta = nullptr;
    decltype(&QVGetLatestCorrelationID) getLatest = nullptr;
    decltype(&QVGetPeltaCorrelationDataEx) getPelta = nullptr;
};

// Sets function to the export of that name; false when the library has none.
template <class Function>
bool Find(Library& library, Function& function, const char* name)
{
    function = reinterpret_cast<Function>(dlsym(library.handle, name));
    return function != nullptr;
}

// False when the library does not load or lacks an export.
bool Load(Library& library)
{
    library.handle = dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library.handle == nullptr) {
        ADD_FAILURE() << "dlopen: " << dlerror();
        return false;
    }
    return Find(library, library.getSource, "QVGetCorrectionDataSrc") &&
           Find(library, library.getPlainFor2Deg,
                "QVGetPlainCorrectorFor2DegCorrectedMeasurement") &&
           Find(library, library.correct, "QVCorrectMeasuredValue") &&
           Find(library, library.addPelta, "QVAddPeltaCorrelationDataEx") &&
           Find(library, library.getLatest, "QVGetLatestCorrelationID") &&
           Find(library, library.getPelta, "QVGetPeltaCorrelationDataEx");
}

// Both families, from this thread and from one that ends before the unload:
// a derived corrector and a correction, then an add and the reads of a
// number. Returns the id the add gave, or 0.
uint32_t Use(const Library& library, double scalar)
{
    uint32_t added = 0;
    auto body = [&] {
        QVCorrector* corrector = library.getPlainFor2Deg(QVDeviceID(5), "QM-2710", 2);
        EXPECT_NE(corrector, nullptr);
        MeasuredValue value;
        std::memset(&value, 0, sizeof value);
        value.X = 95.05;
        value.Y = 100.0;
        value.Z = 108.9;
        EXPECT_EQ(library.correct(corrector, &value, &value), QVSuccess);

        QVPeltaCorrelationDataEx data{};
        data.scalar1 = scalar;
        uint32_t id = 0;
        EXPECT_EQ(library.addPelta(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1", 1,
                                   data, &id),
                  QVSuccess);
        uint32_t latest = 0;
        EXPECT_EQ(library.getLatest(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1", 1,
                                    &latest),
                  QVSuccess);
        EXPECT_EQ(latest, id) << "the latest pointer names the add";
        QVPeltaCorrelationDataEx read{};
        EXPECT_EQ(library.getPelta(id, &read), QVSuccess);
        EXPECT_EQ(read.scalar1, scalar) << "the record reads back";
        added = id;
    };
    std::thread(body).join();
    body();
    return added;
}

// dlclose, then the library is neither loaded nor mapped and no descriptor
// is open on the database.
void Unload(Library& library, const std::string& database)
{
    EXPECT_EQ(dlclose(library.handle), 0);
    void* still = dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "the library is still loaded";
    if (still != nullptr)
        dlclose(still);
    const std::string name = std::filesystem::path(QV_LIBRARY_PATH).filename().string();
    EXPECT_FALSE(Mapped(name)) << name << " is still mapped";
    EXPECT_FALSE(DescriptorOpenOn(database)) << "the database is still open";
}

TEST(Unload, DlcloseUnloadsTheLibraryAndTheNextLoadChoosesItsFilesAnew)
{
    const std::string directory = Directory();
    const std::string database = directory + "/qvcorrelation_data";

    Library first;
    ASSERT_TRUE(Load(first));
    EXPECT_STREQ(first.getSource(), "embedded:");
    // Each thread's add names the record it added; the two adds are 1 and 2.
    EXPECT_EQ(Use(first, 1.5), 2u);
    {
        SCOPED_TRACE("first unload");
        Unload(first, database);
    }

    // Between the loads: the first database moves away, a fresh one takes
    // its place, and correction data appear beside the program.
    std::filesystem::rename(database, directory + "/first_database");
    MakeEmptyFile(database);
    std::filesystem::copy_file(directory + "/beside.cd", directory + "/correction_data");

    Library second;
    ASSERT_TRUE(Load(second));
    EXPECT_EQ(second.getSource(), directory + "/correction_data");
    EXPECT_EQ(Use(second, 2.5), 2u) << "the fresh database numbers from 1 again";
    {
        SCOPED_TRACE("second unload");
        Unload(second, database);
    }
}

}  // namespace
