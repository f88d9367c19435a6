#include "correlation/writer_queue.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>

namespace vorq_qv {

// The semaphore set holds one semaphore: 1 while the turn is free, 0 while a
// writer has it. Every operation on it carries SEM_UNDO, so the kernel gives
// a killed holder's turn back when the holder exits.
//
// No state of the queue lives in memory that another process can write: a
// user allowed to alter the semaphore, or one who made a set of that key
// first, can at worst set its value, so that
// waits run out and writers fall back on SQLite's lock, or let two writers
// hold a turn at once, which SQLite's lock still orders. Two database files
// whose keys collide share one queue, which only makes them take turns
// together. Processes in different IPC namespaces do not share the queue and
// meet at SQLite's lock alone.
namespace {

// The turns held in this process: which queue holds the turn keyed by key,
// taken by which thread.
struct HeldTurn {
    key_t key;
    std::thread::id thread;
    const WriterQueue* queue;
};

std::mutex heldMutex;
std::vector<HeldTurn> held;

// Whether this thread holds the turn keyed by key, through any queue.
bool HeldByThisThread(key_t key)
{
    const std::lock_guard<std::mutex> lock(heldMutex);
    const auto self = std::this_thread::get_id();
    return std::any_of(held.begin(), held.end(), [&](const HeldTurn& turn) {
        return turn.key == key && turn.thread == self;
    });
}

// A set whose maker died between making it and freeing the turn would stay
// taken for good: no operation has ever completed on it (sem_otime 0), its
// value is 0, and it was made more than a second ago. Such a set is freed.
void RepairIfNeverFreed(int set)
{
    semid_ds status{};
    if (semctl(set, 0, IPC_STAT, &status) != 0 || status.sem_otime != 0 ||
        semctl(set, 0, GETVAL) != 0 || std::time(nullptr) - status.sem_ctime < 2)
        return;
    semctl(set, 0, SETVAL, 1);
}

// The semaphore set keyed by key: made with mode and initialized free when
// missing, else the one there. A set just made by another process whose
// initialization is still to come only makes waiters wait. Returns -1 when
// it can be neither made nor found.
int FindOrMakeSet(key_t key, mode_t mode)
{
    for (;;) {
        const int made = semget(key, 1, IPC_CREAT | IPC_EXCL | static_cast<int>(mode));
        if (made >= 0) {
            if (semctl(made, 0, SETVAL, 1) != 0)
                return -1;
            return made;
        }
        if (errno != EEXIST)
            return -1;
        const int found = semget(key, 1, 0);
        if (found >= 0) {
            RepairIfNeverFreed(found);
            return found;
        }
        // Removed between the two calls: make it again.
        if (errno != ENOENT)
            return -1;
    }
}

}  // namespace

WriterQueue::WriterQueue(const std::string& databasePath)
{
    struct stat database;
    if (databasePath.empty() || stat(databasePath.c_str(), &database) != 0)
        return;
    const key_t key = ftok(databasePath.c_str(), kKeyProject);
    if (key == -1)
        return;
    set_ = FindOrMakeSet(key, database.st_mode & 0666);
    key_ = key;
}

WriterQueue::~WriterQueue() { Leave(); }

bool WriterQueue::Enter(Clock::time_point deadline)
{
    if (set_ < 0 || HeldByThisThread(key_))
        return false;
    sembuf take{0, -1, SEM_UNDO};
    for (;;) {
        const auto left =
            std::max(std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()),
                     std::chrono::nanoseconds(0));
        timespec timeout{};
        timeout.tv_sec = static_cast<time_t>(left.count() / 1000000000);
        timeout.tv_nsec = static_cast<long>(left.count() % 1000000000);
        if (semtimedop(set_, &take, 1, &timeout) == 0)
            break;
        // EAGAIN: the deadline passed; EIDRM: the set was removed.
        if (errno != EINTR)
            return false;
    }
    sembuf give{0, 1, SEM_UNDO};
    try {
        const std::lock_guard<std::mutex> lock(heldMutex);
        held.push_back({key_, std::this_thread::get_id(), this});
    } catch (const std::bad_alloc&) {
        // Unrecorded, the turn could be neither refused to this thread again
        // nor ended by Leave: give it back.
        semop(set_, &give, 1);
        return false;
    }
    return true;
}

void WriterQueue::Leave()
{
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        const auto turn = std::find_if(held.begin(), held.end(),
                                       [&](const HeldTurn& each) { return each.queue == this; });
        if (turn == held.end())
            return;
        held.erase(turn);
    }
    // The kernel completes the oldest waiter's take within this give, so a
    // take that this process asks for next queues behind the waiters.
    sembuf give{0, 1, SEM_UNDO};
    semop(set_, &give, 1);
}

}  // namespace vorq_qv
