#include <gtest/gtest.h>

#include "process.h"
#include "temp_folder.h"

#include <signal.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "correlation/sqlite_database.h"
#include "correlation/writer_queue.h"

namespace {

using vorq_qv::WriterQueue;
using Clock = WriterQueue::Clock;
using namespace std::chrono_literals;

class WriterQueueTest : public testing::Test {
protected:
    // A new file whose key no semaphore holds yet. Keys keep only part of
    // the inode, and the sets of other database files on the machine stay
    // in the kernel, so a file can share its key with one of them; such a
    // file is kept, so that its inode is not given out again, and another
    // is made.
    std::string FileWithFreeKey(const std::string& name)
    {
        for (int attempt = 0;; ++attempt) {
            const std::string file = folder.File(name + "." + std::to_string(attempt));
            std::ofstream{file};
            if (SemaphoreMode(file) == -1)
                return file;
        }
    }

    // A child process that takes the turn, reports it on a pipe and then
    // only sleeps. Returns its pid once it holds the turn.
    pid_t ChildHoldingTheTurn()
    {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            DieWithParent(parent);
            WriterQueue queue(path);
            const char held = queue.Enter(Clock::now() + 10s) ? 'y' : 'n';
            if (write(ready[1], &held, 1) != 1)
                _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char held = 0;
        EXPECT_EQ(read(ready[0], &held, 1), 1);
        close(ready[0]);
        EXPECT_EQ(held, 'y');
        return pid;
    }

    // The permission bits of the semaphore keyed by the file at file; -1
    // when there is none.
    static int SemaphoreMode(const std::string& file)
    {
        const int set = semget(ftok(file.c_str(), WriterQueue::kKeyProject), 1, 0);
        semid_ds status{};
        if (set < 0 || semctl(set, 0, IPC_STAT, &status) != 0)
            return -1;
        return status.sem_perm.mode & 0777;
    }

    TempFolder folder;
    const std::string path = FileWithFreeKey("qvcorrelation_data");
};

TEST_F(WriterQueueTest, SemaphoreTakesTheDatabaseFilesPermissionsWhateverTheUmask)
{
    for (const mode_t mode : {0666, 0640, 0600}) {
        const std::string database = FileWithFreeKey("db" + std::to_string(mode));
        ASSERT_EQ(chmod(database.c_str(), mode), 0);
        const mode_t umask = ::umask(0077);
        WriterQueue queue(database);
        ::umask(umask);
        EXPECT_EQ(SemaphoreMode(database), static_cast<int>(mode)) << mode;
        EXPECT_TRUE(queue.Enter(Clock::now()));
        queue.Leave();
    }
}

// The semaphore is made at the first transaction, so it takes the
// permissions the database file has been given since it was opened; nothing
// is left beside the database file.
TEST_F(WriterQueueTest, ConnectionMakesTheSemaphoreAtItsFirstTransaction)
{
    const auto files = [&] {
        std::set<std::string> names;
        for (const auto& file : std::filesystem::directory_iterator(folder.Path()))
            names.insert(file.path().filename().string());
        return names;
    };
    const auto before = files();
    SqliteDatabase database;
    ASSERT_EQ(database.Open(path), QVSuccess);
    EXPECT_EQ(SemaphoreMode(path), -1);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    SqliteTransaction(database).Commit();
    EXPECT_EQ(SemaphoreMode(path), 0640);
    EXPECT_EQ(files(), before);
}

// A path that cannot be keyed leaves the queue unusable, and refused at once.
TEST_F(WriterQueueTest, PathThatCannotBeKeyedLeavesSqlitesLockAlone)
{
    for (const std::string& missing : {std::string(), folder.File("missing")}) {
        WriterQueue queue(missing);
        const auto start = Clock::now();
        EXPECT_FALSE(queue.Enter(Clock::now() + 60s)) << missing;
        EXPECT_LT(Clock::now() - start, 30s) << missing;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
}

// Whatever another process does to the semaphore, emptying it for good or
// removing it, a transaction only waits out its busy timeout for the turn
// and then SQLite's lock decides.
TEST_F(WriterQueueTest, DisturbedSemaphoreLeavesSqlitesLockToDecide)
{
    for (const int command : {SETVAL, IPC_RMID}) {
        SqliteDatabase database;
        ASSERT_EQ(database.Open(path, 100), QVSuccess);
        {
            SqliteTransaction made(database);
            database.Exec("CREATE TABLE IF NOT EXISTS t (v);");
            made.Commit();
        }
        const int set = semget(ftok(path.c_str(), WriterQueue::kKeyProject), 1, 0);
        ASSERT_GE(set, 0);
        ASSERT_EQ(semctl(set, 0, command, 0), 0);
        SqliteTransaction transaction(database);
        database.Exec("INSERT INTO t VALUES (1);");
        EXPECT_NO_THROW(transaction.Commit()) << command;
        RemoveWriterQueue(path);
    }
}

// A maker that died before it freed the turn of the set it made leaves the
// set taken with no operation ever done on it: the next queue frees it.
TEST_F(WriterQueueTest, SetWhoseMakerDiedBeforeFreeingItIsFreed)
{
    const int set = semget(ftok(path.c_str(), WriterQueue::kKeyProject), 1, IPC_CREAT | 0666);
    ASSERT_GE(set, 0);
    ASSERT_EQ(semctl(set, 0, GETVAL), 0);
    // Younger than two seconds, it may still be freed by its maker.
    {
        WriterQueue queue(path);
    }
    EXPECT_EQ(semctl(set, 0, GETVAL), 0);
    std::this_thread::sleep_for(2100ms);
    WriterQueue queue(path);
    EXPECT_EQ(semctl(set, 0, GETVAL), 1);
    EXPECT_TRUE(queue.Enter(Clock::now() + 1s));
    queue.Leave();
}

// Connections of one thread cannot wait for each other's turn; a thread of
// its own waits until the holder leaves.
TEST_F(WriterQueueTest, TurnHeldInThisThreadIsRefusedAndAnotherThreadWaits)
{
    WriterQueue holding(path);
    WriterQueue other(path);
    ASSERT_TRUE(holding.Enter(Clock::now()));
    const auto start = Clock::now();
    EXPECT_FALSE(other.Enter(Clock::now() + 60s));
    EXPECT_LT(Clock::now() - start, 30s) << "waited for its own thread";

    bool waited = false;
    std::thread waiter([&] {
        waited = other.Enter(Clock::now() + 60s);
        other.Leave();
    });
    std::this_thread::sleep_for(10ms);
    holding.Leave();
    waiter.join();
    EXPECT_TRUE(waited);
}

// A holder that is killed hands the turn on; one that only stops keeps it,
// and a waiter gives up at its deadline.
TEST_F(WriterQueueTest, KilledHolderHandsTheTurnOnAndAStoppedOneOnlyDelays)
{
    WriterQueue queue(path);
    pid_t holder = ChildHoldingTheTurn();
    EXPECT_FALSE(queue.Enter(Clock::now() + 50ms));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    ASSERT_TRUE(queue.Enter(Clock::now() + 60s));
    queue.Leave();
    // The turn given back goes on being taken and given.
    holder = ChildHoldingTheTurn();
    EXPECT_FALSE(queue.Enter(Clock::now()));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(queue.Enter(Clock::now() + 60s));
    queue.Leave();
}

}  // namespace
