// The per-machine store serves every local user. Run as root, the test forks
// processes that take the ids of two unprivileged users (nobody and daemon)
// and a umask of 077, and each one adds through the exports of the shared
// library to the store in QV_COMMON_DATA_DIR.
#include <gtest/gtest.h>

#include "process.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <qvcorrector.h>

#include "writer_queues.h"

namespace {

namespace fs = std::filesystem;

const std::string kStore = std::string(QV_COMMON_DATA_DIR) + "/Vorq";
const std::string kFolder = kStore + "/db";
const std::string kFile = kFolder + "/qvcorrelation_data";
const std::string kJournal = kFile + "-journal";

struct User {
    const char* name;
    uid_t uid;
    gid_t gid;
};

// The ids of the user of that name; false when there is none.
bool FindUser(const char* name, User& user)
{
    const passwd* entry = getpwnam(name);
    if (entry == nullptr)
        return false;
    user = User{name, entry->pw_uid, entry->pw_gid};
    return true;
}

// Starts body in a child process as user, with umask 077; the child exits
// with body's result. Returns the child's id, or -1.
pid_t Start(const User& user, const std::function<int()>& body)
{
    std::fflush(stdout);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        umask(077);
        if (user.uid != 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(user.gid, user.gid, user.gid) != 0 ||
             setresuid(user.uid, user.uid, user.uid) != 0))
            _exit(100);
        DieWithParent(parent);
        const int status = body();
        std::fflush(stdout);
        _exit(status);
    }
    return pid;
}

// Runs body as Start does and returns its result; -1 when the child did not
// exit by itself.
int RunAs(const User& user, const std::function<int()>& body)
{
    const pid_t pid = Start(user, body);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A dated Pelta add through the process-wide store; 0 when it succeeded.
int Add(uint8_t minute)
{
    QVPeltaCorrelationDataEx record{};
    record.scalar1 = minute;
    const Pelta_Date date{2026, 1, 2, 9, minute};
    uint32_t id = 0;
    return QVAddPeltaCorrelationDataWithDateEx(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor",
                                               "M1", 1, record, date, &id) == QVSuccess
               ? 0
               : 1;
}

// Takes the write lock, changes the database past what the page cache holds
// (so that the file itself holds uncommitted pages and the journal their old
// contents), tells the parent through ready and waits to be killed.
int WriteUntilKilled(int ready)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(kFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA cache_size = 1; BEGIN IMMEDIATE;"
                     "INSERT INTO correlation (data) VALUES (zeroblob(200000));",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    const char byte = 1;
    if (write(ready, &byte, 1) != 1)
        return 1;
    for (;;)
        pause();
}

// What stat tells of path; all zero when it cannot.
struct stat Stat(const std::string& path)
{
    struct stat status {};
    stat(path.c_str(), &status);
    return status;
}

// The permission bits of path in octal, as ls and chmod write them.
std::string ModeOf(const std::string& path)
{
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(Stat(path).st_mode & 07777));
    return text;
}

uid_t OwnerOf(const std::string& path) { return Stat(path).st_uid; }

// The store's rows: their count, and whether the file is whole.
std::string Check()
{
    sqlite3* db = nullptr;
    std::string result;
    sqlite3_open_v2(kFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(
        db,
        "SELECT count(*) || ' rows, ' || (SELECT * FROM pragma_integrity_check) FROM correlation;",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] != nullptr ? values[0] : "";
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

// Whether every folder from the root down to path may be passed by others.
bool OthersReach(fs::path path)
{
    for (; path != path.root_path(); path = path.parent_path())
        if ((Stat(path.string()).st_mode & S_IXOTH) == 0)
            return false;
    return true;
}

TEST(SharedStore, EveryUserAddsWhoeverMadeTheStoreAndAfterAWriterWasKilled)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "skipped: needs root, to run processes as two other users";
    User root{"root", 0, 0}, nobody{}, daemon{};
    if (!FindUser("nobody", nobody) || !FindUser("daemon", daemon))
        GTEST_SKIP() << "skipped: the users nobody and daemon do not both exist";
    fs::create_directories(QV_COMMON_DATA_DIR);
    if (!OthersReach(QV_COMMON_DATA_DIR))
        GTEST_SKIP() << "skipped: other users cannot reach " << QV_COMMON_DATA_DIR;

    // Root's program makes the folders and the file; or the install makes
    // the folders (as root, with the modes the library gives them) and an
    // unprivileged user's program the file.
    for (const User& creator : {root, nobody}) {
        SCOPED_TRACE(std::string("file made by ") + creator.name);
        RemoveWriterQueuesUnder(kStore);
        fs::remove_all(kStore);
        if (creator.uid != 0) {
            fs::create_directories(kFolder);
            fs::permissions(kStore, fs::perms(0755));
            fs::permissions(kFolder, fs::perms(0777));
        }

        // The first add makes what is missing, whatever the umask.
        ASSERT_EQ(RunAs(creator, [] { return Add(1); }), 0);
        EXPECT_EQ(ModeOf(kStore), "755");
        EXPECT_EQ(ModeOf(kFolder), "777");
        EXPECT_EQ(ModeOf(kFile), "666");
        EXPECT_EQ(OwnerOf(kFile), creator.uid);
        EXPECT_EQ(RunAs(daemon, [] { return Add(2); }), 0);

        // A writer of another user killed inside its transaction leaves a hot
        // journal, which the next writer rolls back and removes.
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        const pid_t writer = Start(nobody, [&] {
            close(pipe_ends[0]);
            return WriteUntilKilled(pipe_ends[1]);
        });
        close(pipe_ends[1]);
        char byte = 0;
        const bool ready = read(pipe_ends[0], &byte, 1) == 1;
        close(pipe_ends[0]);
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        ASSERT_TRUE(ready) << "the writer did not take the lock";
        ASSERT_TRUE(fs::exists(kJournal));
        EXPECT_EQ(OwnerOf(kJournal), nobody.uid);

        EXPECT_EQ(RunAs(daemon, [] { return Add(3); }), 0);
        EXPECT_FALSE(fs::exists(kJournal));
        EXPECT_EQ(RunAs(nobody, [] { return Add(4); }), 0);
        EXPECT_EQ(Check(), "4 rows, ok");
    }
}

}  // namespace
