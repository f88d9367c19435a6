#include <gtest/gtest.h>

#include "temp_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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
    WriterQueueTest() { std::ofstream{path}; }

    // A child process that takes the turn, reports it on a pipe and then
    // only sleeps. Returns its pid once it holds the turn.
    pid_t ChildHoldingTheTurn()
    {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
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

    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
};

TEST_F(WriterQueueTest, SideFileTakesTheDatabaseFilesPermissionsWhateverTheUmask)
{
    for (const mode_t mode : {0666, 0640, 0600}) {
        const std::string database = folder.File("db" + std::to_string(mode));
        std::ofstream(database).put('\0');
        ASSERT_EQ(chmod(database.c_str(), mode), 0);
        const mode_t umask = ::umask(0077);
        WriterQueue queue(database);
        ::umask(umask);
        struct stat side;
        ASSERT_EQ(stat((database + "-writers").c_str(), &side), 0) << mode;
        EXPECT_EQ(side.st_mode & 07777, mode);
        EXPECT_TRUE(queue.Enter(Clock::now()));
        queue.Leave();
    }
}

// The side file is made at the first transaction, so it takes the
// permissions the database file has been given since it was opened.
TEST_F(WriterQueueTest, ConnectionMakesTheSideFileAtItsFirstTransaction)
{
    const mode_t umask = ::umask(0022);
    SqliteDatabase database;
    ASSERT_EQ(database.Open(path), QVSuccess);
    ::umask(umask);
    struct stat side;
    EXPECT_NE(stat((path + "-writers").c_str(), &side), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    SqliteTransaction(database).Commit();
    ASSERT_EQ(stat((path + "-writers").c_str(), &side), 0);
    EXPECT_EQ(side.st_mode & 07777, 0666u);
}

// A side path that holds a folder, or a file that is no queue, leaves the
// queue unusable and the file as it was; transactions wait on SQLite alone.
TEST_F(WriterQueueTest, SideFileThatCannotBeHadLeavesSqlitesLockAlone)
{
    const std::string side = path + "-writers";
    for (const bool asFolder : {true, false}) {
        std::filesystem::remove_all(side);
        if (asFolder)
            std::filesystem::create_directory(side);
        else
            std::ofstream(side) << std::string(256, 'x');
        WriterQueue queue(path);
        EXPECT_FALSE(queue.Enter(Clock::now() + 1s));

        SqliteDatabase database;
        ASSERT_EQ(database.Open(path), QVSuccess);
        database.Exec("CREATE TABLE IF NOT EXISTS t (v);");
        SqliteTransaction transaction(database);
        database.Exec("INSERT INTO t VALUES (1);");
        EXPECT_NO_THROW(transaction.Commit());
        if (!asFolder) {
            std::ifstream in(side);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(256, 'x'));
        }
    }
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
    // Made consistent, the turn goes on being taken and given.
    holder = ChildHoldingTheTurn();
    EXPECT_FALSE(queue.Enter(Clock::now()));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(queue.Enter(Clock::now() + 60s));
    queue.Leave();
}

}  // namespace
