#include <gtest/gtest.h>

#include "process.h"
#include "temp_folder.h"

#include <sqlite3.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "correlation/correlation_database.h"
#include "correlation/writer_queue.h"

namespace {

// The identifiers of the rows the threads and the limit tests add.
const CorrelationKey kKey{QVDeviceID(5), "S", QVDeviceID(1), "R", "Monitor", "M"};

// Writers here wait up to a minute: the turns bound each wait by the adds
// queued before it, and the minute covers a machine whose disk stalls for
// seconds, so no test depends on how fast the machine is.
constexpr int kPatientMs = 60000;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Several processes add to one database at once, beside the sqlite3 shell
// writing rows of its own with SQLite's locking alone. Each add is one
// transaction, and the writers take turns.
TEST(Concurrency, ProcessesSharingTheDatabaseTakeTurns)
{
    constexpr int kWorkers = 6;
    constexpr int kAdds = 200;
    constexpr int kShellRows = 20;
    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
    {
        CorrelationDatabase made(path);
    }

    std::ofstream script(folder.File("shell.sql"));
    script << ".timeout " << kPatientMs << "\n";
    for (int i = 0; i < kShellRows; ++i)
        script << "BEGIN IMMEDIATE; INSERT INTO description VALUES (NULL, 'shell', " << i
               << "); COMMIT;\n";
    script.close();
    ProcessOptions shellOptions;
    shellOptions.standardInput = folder.File("shell.sql");
    shellOptions.standardOutput = folder.File("shell.out");
    // Every process started is waited for, also when another did not start.
    const pid_t shell = StartProcess({SQLITE3_SHELL, path}, shellOptions);
    EXPECT_NE(shell, -1);
    std::vector<pid_t> workers;
    for (int w = 0; w < kWorkers; ++w) {
        const std::string worker = std::to_string(w);
        ProcessOptions options;
        options.standardOutput = folder.File("out" + worker);
        workers.push_back(StartProcess(
            {ADD_WORKER_PATH, path, worker, std::to_string(kAdds), std::to_string(kPatientMs)},
            options));
        EXPECT_NE(workers.back(), -1);
    }
    workers.push_back(shell);
    for (pid_t pid : workers)
        EXPECT_EQ(WaitForExit(pid), 0);
    ASSERT_FALSE(HasFailure());

    // Every add succeeded, with an id of its own, and names its own row.
    std::set<uint32_t> ids;
    std::map<int, uint32_t> lastOfSet;
    std::map<uint32_t, std::string> dataOfId;
    for (int w = 0; w < kWorkers; ++w) {
        const std::string all = ReadAll(folder.File("out" + std::to_string(w)));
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
    EXPECT_EQ(ReadAll(folder.File("shell.out")), "");
    EXPECT_EQ(look.Exec("SELECT count(*) FROM description WHERE key = 'shell';").rows[0][0],
              std::to_string(kShellRows));
    // The adds committed one after another, so the last add of each set is
    // the one with the highest id.
    const auto pointers =
        look.Exec("SELECT sensorSerial, correlationID FROM correlation_latest;").rows;
    ASSERT_EQ(pointers.size(), 3u);
    for (const auto& row : pointers)
        EXPECT_EQ(row[1], std::to_string(lastOfSet[row[0][1] - '0'])) << row[0];
}

// Threads of one process, each with a connection of its own, take turns too.
TEST(Concurrency, ThreadsWithConnectionsOfTheirOwnTakeTurns)
{
    constexpr int kThreads = 4;
    constexpr int kAdds = 50;
    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
    std::vector<std::vector<uint32_t>> idsOfThread(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            CorrelationDatabase database(path, kPatientMs);
            for (int i = 0; i < kAdds; ++i) {
                uint32_t id = 0;
                if (database.AddCorrelation(kKey, 1, std::to_string(t), nullptr, &id))
                    idsOfThread[t].push_back(id);
            }
        });
    for (auto& thread : threads)
        thread.join();
    std::set<uint32_t> ids;
    for (const auto& list : idsOfThread) {
        EXPECT_EQ(list.size(), std::size_t{kAdds});
        ids.insert(list.begin(), list.end());
    }
    EXPECT_EQ(ids.size(), std::size_t{kThreads * kAdds});
}

// A plain connection that holds the write lock beyond the limit makes the
// add fail with SQLite's message and leave nothing behind; the turn it took
// is given back, so the next add succeeds once the lock is free.
TEST(Concurrency, LockHeldBeyondTheLimitFailsTheAddAndWritesNothing)
{
    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
    CorrelationDatabase database(path, 100);
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &plain), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(plain, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);

    uint32_t id = 77;
    testing::internal::CaptureStdout();
    const bool added = database.AddCorrelation(kKey, 1, "data", nullptr, &id);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "database is locked");
    EXPECT_FALSE(added);
    EXPECT_EQ(id, 77u);
    std::thread([&] {
        vorq_qv::WriterQueue queue(path);
        EXPECT_TRUE(queue.Enter(vorq_qv::WriterQueue::Clock::now() + std::chrono::minutes(1)))
            << "the failed add kept its turn";
        queue.Leave();
    }).join();

    ASSERT_EQ(sqlite3_exec(plain, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto count = [&](const char* table) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(plain, (std::string("SELECT count(*) FROM ") + table).c_str(), -1,
                           &statement, nullptr);
        sqlite3_step(statement);
        const int rows = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return rows;
    };
    EXPECT_EQ(count("correlation"), 0);
    EXPECT_EQ(count("correlation_latest"), 0);
    EXPECT_TRUE(database.AddCorrelation(kKey, 1, "data", nullptr, &id));
    EXPECT_EQ(count("correlation"), 1);
    sqlite3_close(plain);
}

}  // namespace
