#include "correlation/writer_queue.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace vorq_qv {

// The side file's contents. The magic and the size tell a queue of this
// layout from any other file of that name.
struct WriterQueue::Shared {
    uint32_t magic;
    uint32_t size;
    pthread_mutex_t turn;
};

namespace {

constexpr uint32_t kMagic = 0x71767772;
constexpr const char* kSuffix = "-writers";

// Opens the side file read-write, never through a symbolic link; -1 on
// failure.
int OpenSideFile(const std::string& path)
{
    return open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
}

// The turn's mutex, initialized in place: shared between processes, robust
// (a holder's death hands it on marked), with priority inheritance (the
// kernel passes it to the longest waiter, so the releaser cannot take it
// back first) and error-checking (a thread that holds it gets EDEADLK).
// Returns false when an attribute or the initialization fails.
bool InitTurn(pthread_mutex_t* turn)
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return false;
    const bool made = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                      pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                      pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT) == 0 &&
                      pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK) == 0 &&
                      pthread_mutex_init(turn, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return made;
}

// Makes the side file at path: a temporary file beside it receives the
// initialized queue and the permission bits mode, then is linked into place,
// so no process ever maps a half-made queue. When another process links its
// file first, that one stays. Failures are not reported: opening the side
// file then fails.
void MakeSideFile(const std::string& path, mode_t mode)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    bool made = fchmod(fd, mode) == 0 && ftruncate(fd, sizeof(WriterQueue::Shared)) == 0;
    if (made) {
        void* mapped =
            mmap(nullptr, sizeof(WriterQueue::Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        made = mapped != MAP_FAILED;
        if (made) {
            auto* shared = static_cast<WriterQueue::Shared*>(mapped);
            made = InitTurn(&shared->turn);
            shared->magic = kMagic;
            shared->size = sizeof(WriterQueue::Shared);
            munmap(mapped, sizeof(WriterQueue::Shared));
        }
    }
    if (made)
        link(temporary.c_str(), path.c_str());
    unlink(temporary.c_str());
    close(fd);
}

}  // namespace

WriterQueue::WriterQueue(const std::string& databasePath)
{
    if (databasePath.empty())
        return;
    const std::string path = databasePath + kSuffix;
    int fd = OpenSideFile(path);
    if (fd < 0 && errno == ENOENT) {
        struct stat database;
        if (stat(databasePath.c_str(), &database) == 0)
            MakeSideFile(path, database.st_mode & 0666);
        fd = OpenSideFile(path);
    }
    if (fd < 0)
        return;
    // A file shorter than the queue would fault when its pages are touched.
    struct stat status;
    void* mapped = MAP_FAILED;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size >= static_cast<off_t>(sizeof(Shared)))
        mapped = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED)
        return;
    auto* shared = static_cast<Shared*>(mapped);
    if (shared->magic != kMagic || shared->size != sizeof(Shared)) {
        munmap(mapped, sizeof(Shared));
        return;
    }
    shared_ = shared;
}

WriterQueue::~WriterQueue()
{
    if (shared_ != nullptr)
        munmap(shared_, sizeof(Shared));
}

bool WriterQueue::Enter(Clock::time_point deadline)
{
    if (shared_ == nullptr)
        return false;
    // The mutex takes its deadline on the realtime clock, which every kernel
    // supports for this kind of mutex.
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    const long long nanoseconds = until.tv_nsec + std::max<long long>(left.count(), 0);
    until.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
    until.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    const int result = pthread_mutex_timedlock(&shared_->turn, &until);
    // A holder that died mid-add left nothing behind: SQLite rolls its
    // transaction back.
    if (result == EOWNERDEAD) {
        pthread_mutex_consistent(&shared_->turn);
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer counts a timed lock as taken only when it returns
        // 0; tell it that this one is held too.
        __tsan_mutex_pre_lock(&shared_->turn, __tsan_mutex_try_lock);
        __tsan_mutex_post_lock(&shared_->turn, __tsan_mutex_try_lock, 0);
#endif
        return true;
    }
    return result == 0;
}

void WriterQueue::Leave() { pthread_mutex_unlock(&shared_->turn); }

}  // namespace vorq_qv
