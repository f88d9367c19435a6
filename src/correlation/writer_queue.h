// The order in which this library's connections write to one database file.
//
// SQLite's own busy wait polls in growing sleeps (1, 2, 5, ... 100 ms), while
// the process that has just committed asks for the lock again within
// microseconds; with many writers a waiting process can lose every round
// until its busy timeout runs out. The queue is a System V semaphore keyed by
// the database file itself, held entirely by the kernel: it queues the
// waiters and, on release, completes the oldest one's wait first, so the
// library's writers take turns. A writer still takes SQLite's lock after its
// turn, which is how it meets every other program writing the file.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace vorq_qv {

class WriterQueue {
public:
    using Clock = std::chrono::steady_clock;

    // The project byte that, with the database file, makes the semaphore's
    // key (ftok).
    static constexpr int kKeyProject = 'q';

    // Finds the semaphore of the database file at databasePath, making it
    // when missing with the database file's permission bits. The queue is
    // unusable (Enter returns false) when the file cannot be keyed (it does
    // not exist) or the semaphore can be neither found nor made.
    explicit WriterQueue(const std::string& databasePath);
    WriterQueue(const WriterQueue&) = delete;
    WriterQueue& operator=(const WriterQueue&) = delete;
    // Ends a turn still held.
    ~WriterQueue();

    // Waits until deadline for the turn. Returns true holding it (also when
    // its last holder died during its turn); false without it when the queue
    // is unusable, the deadline passed, this thread holds the turn already
    // through another connection, or the semaphore fails or is removed.
    bool Enter(Clock::time_point deadline);

    // Ends the turn that Enter gave; nothing when this queue holds none.
    void Leave();

private:
    key_t key_ = -1;
    int set_ = -1;
};

}  // namespace vorq_qv
