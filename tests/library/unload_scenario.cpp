// A host that loads the library with dlopen, uses both families, unloads it
// with dlclose and loads it again. Run as a scenario, in a folder that holds
// an empty `qvcorrelation_data` and a correction-data file `beside.cd`; the
// program is not linked with the library, whose path it is built with.
//
// After each dlclose the library must be unmapped and the database closed;
// the second load must choose its files anew: a fresh database put beside
// the program in place of the first, and the `correction_data` copied there
// in between.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <qvcorrector.h>

namespace {

int failures = 0;

void Expect(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        ++failures;
    }
}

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

template <class Function>
void Find(Library& library, Function& function, const char* name)
{
    function = reinterpret_cast<Function>(dlsym(library.handle, name));
    Expect(function != nullptr, std::string("the library exports ") + name);
}

// False when the library does not load or lacks an export.
bool Load(Library& library)
{
    const int failuresBefore = failures;
    library.handle = dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    Expect(library.handle != nullptr, std::string("dlopen: ") + (library.handle ? "" : dlerror()));
    if (library.handle == nullptr)
        return false;
    Find(library, library.getSource, "QVGetCorrectionDataSrc");
    Find(library, library.getPlainFor2Deg, "QVGetPlainCorrectorFor2DegCorrectedMeasurement");
    Find(library, library.correct, "QVCorrectMeasuredValue");
    Find(library, library.addPelta, "QVAddPeltaCorrelationDataEx");
    Find(library, library.getLatest, "QVGetLatestCorrelationID");
    Find(library, library.getPelta, "QVGetPeltaCorrelationDataEx");
    return failures == failuresBefore;
}

// Both families, from this thread and from one that ends before the unload:
// a derived corrector and a correction, then an add and the reads of a
// number. Returns the id the add gave, or 0.
uint32_t Use(const Library& library, const std::string& round, double scalar)
{
    uint32_t added = 0;
    auto body = [&] {
        QVCorrector* corrector = library.getPlainFor2Deg(QVDeviceID(5), "QM-2710", 2);
        Expect(corrector != nullptr, round + ": a derived corrector");
        MeasuredValue value;
        std::memset(&value, 0, sizeof value);
        value.X = 95.05;
        value.Y = 100.0;
        value.Z = 108.9;
        Expect(library.correct(corrector, &value, &value) == QVSuccess, round + ": a correction");

        QVPeltaCorrelationDataEx data{};
        data.scalar1 = scalar;
        uint32_t id = 0;
        Expect(library.addPelta(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1", 1, data,
                                &id) == QVSuccess,
               round + ": the add");
        uint32_t latest = 0;
        Expect(library.getLatest(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1", 1,
                                 &latest) == QVSuccess &&
                   latest == id,
               round + ": the latest pointer names the add");
        QVPeltaCorrelationDataEx read{};
        Expect(library.getPelta(id, &read) == QVSuccess && read.scalar1 == scalar,
               round + ": the record reads back");
        added = id;
    };
    std::thread(body).join();
    body();
    return added;
}

// dlclose, then the library is neither loaded nor mapped and no descriptor
// is open on the database.
void Unload(Library& library, const std::string& round, const std::string& database)
{
    Expect(dlclose(library.handle) == 0, round + ": dlclose");
    void* still = dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    Expect(still == nullptr, round + ": the library is unloaded");
    if (still != nullptr)
        dlclose(still);
    const std::string name = std::filesystem::path(QV_LIBRARY_PATH).filename().string();
    Expect(!Mapped(name), round + ": " + name + " is unmapped");
    Expect(!DescriptorOpenOn(database), round + ": the database is closed");
}

}  // namespace

int main()
{
    const std::string directory = Directory();
    const std::string database = directory + "/qvcorrelation_data";

    Library first;
    if (!Load(first))
        return 1;
    Expect(std::string(first.getSource()) == "embedded:", "first: the built-in data load");
    // Each thread's add names the record it added; the two adds are 1 and 2.
    Expect(Use(first, "first", 1.5) == 2, "first: the second add is record 2");
    Unload(first, "first", database);

    // Between the loads: the first database moves away, a fresh one takes
    // its place, and correction data appear beside the program.
    std::filesystem::rename(database, directory + "/first_database");
    MakeEmptyFile(database);
    std::filesystem::copy_file(directory + "/beside.cd", directory + "/correction_data");

    Library second;
    if (!Load(second))
        return 1;
    Expect(std::string(second.getSource()) == directory + "/correction_data",
           "second: the correction data beside the program load");
    Expect(Use(second, "second", 2.5) == 2, "second: the fresh database numbers from 1 again");
    Unload(second, "second", database);

    Expect(std::filesystem::file_size(directory + "/first_database") > 0,
           "the first database kept its records");
    if (failures == 0)
        std::printf("unload scenario: every check held\n");
    return failures == 0 ? 0 : 1;
}
