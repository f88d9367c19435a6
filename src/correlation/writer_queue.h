// The order in which this library's connections write to one database file.
//
// SQLite's own busy wait polls in growing sleeps (1, 2, 5, ... 100 ms), while
// the process that has just committed asks for the lock again within
// microseconds; with many writers a waiting process can lose every round
// until its busy timeout runs out. The queue is a side file, the database
// file's name followed by "-writers", holding one process-shared, robust
// mutex with priority inheritance: the kernel queues its waiters and hands it
// on release straight to the one that has waited longest, so the library's
// writers take turns. A writer still takes SQLite's lock after its turn,
// which is how it meets every other program writing the file.
#pragma once

#include <chrono>
#include <string>

namespace vorq_qv {

class WriterQueue {
public:
    using Clock = std::chrono::steady_clock;
    struct Shared;  // the side file's contents

    // Maps the side file of the database file at databasePath, making it
    // when missing with the database file's permission bits. The queue is
    // unusable (Enter returns false) when the side file cannot be made,
    // opened for writing or mapped, or holds anything but a queue.
    explicit WriterQueue(const std::string& databasePath);
    WriterQueue(const WriterQueue&) = delete;
    WriterQueue& operator=(const WriterQueue&) = delete;
    ~WriterQueue();

    // Waits until deadline for the turn. Returns true holding it (also when
    // its last holder died during its turn); false without it when the queue
    // is unusable, the deadline passed, this thread holds the turn already
    // through another connection, or the mutex fails.
    bool Enter(Clock::time_point deadline);

    // Ends the turn that Enter gave.
    void Leave();

private:
    Shared* shared_ = nullptr;
};

}  // namespace vorq_qv
