#include <gtest/gtest.h>

#include "process.h"
#include "temp_folder.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "correlation/correlation_database.h"

namespace {

// Several processes add to one database at once. Each add is one
// transaction, and the busy timeout makes the processes take turns.
TEST(Concurrency, ProcessesSharingTheDatabaseTakeTurns)
{
    constexpr int kWorkers = 6;
    constexpr int kAdds = 200;
    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
    { CorrelationDatabase made(path); }

    std::vector<pid_t> workers;
    for (int w = 0; w < kWorkers; ++w) {
        const std::string worker = std::to_string(w);
        ProcessOptions options;
        options.standardOutput = folder.File("out" + worker);
        const pid_t pid =
            StartProcess({ADD_WORKER_PATH, path, worker, std::to_string(kAdds)}, options);
        ASSERT_NE(pid, -1);
        workers.push_back(pid);
    }
    for (pid_t pid : workers)
        EXPECT_EQ(WaitForExit(pid), 0);

    // Every add succeeded, with an id of its own, and names its own row.
    std::set<uint32_t> ids;
    std::map<int, uint32_t> lastOfSet;
    std::map<uint32_t, std::string> dataOfId;
    for (int w = 0; w < kWorkers; ++w) {
        std::ifstream out(folder.File("out" + std::to_string(w)));
        std::string all((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all.find("locked"), std::string::npos) << all;
        std::istringstream lines(all);
        std::string word;
        int i = 0;
        while (lines >> word) {
            ASSERT_EQ(word, "ok") << all;
            int set = 0;
            uint32_t id = 0;
            lines >> set >> id;
            EXPECT_TRUE(ids.insert(id).second) << "id " << id << " handed out twice";
            lastOfSet[set] = std::max(lastOfSet[set], id);
            dataOfId[id] = std::to_string(w) + "-" + std::to_string(i++);
        }
        EXPECT_EQ(i, kAdds);
    }
    ASSERT_EQ(ids.size(), std::size_t{kWorkers * kAdds});

    SqliteDatabase look;
    ASSERT_EQ(look.Open(path), QVSuccess);
    for (const auto& row : look.Exec("SELECT id, data FROM correlation;").rows)
        EXPECT_EQ(dataOfId[static_cast<uint32_t>(std::stoul(row[0]))], row[1]);
    // The adds committed one after another, so the last add of each set is
    // the one with the highest id.
    const auto pointers =
        look.Exec("SELECT sensorSerial, correlationID FROM correlation_latest;").rows;
    ASSERT_EQ(pointers.size(), 3u);
    for (const auto& row : pointers)
        EXPECT_EQ(row[1], std::to_string(lastOfSet[row[0][1] - '0'])) << row[0];
}

}  // namespace
