// The streams that FromString borrows.
#include "foundation/from_string.h"

#include <locale>
#include <memory>
#include <mutex>
#include <utility>

struct pvl::NumberStream::Entry {
    std::stringstream stream;
    Entry* next = nullptr;
};

namespace {

// The streams not lent out, as a list linked through the entries, so that
// giving one back allocates nothing and cannot fail. One object of static
// storage: the library's exit-time destructors (run at exit or dlclose)
// delete what it keeps.
class StreamPool {
public:
    constexpr StreamPool() = default;
    StreamPool(const StreamPool&) = delete;
    StreamPool& operator=(const StreamPool&) = delete;
    ~StreamPool()
    {
        while (kept_ != nullptr)
            delete std::exchange(kept_, kept_->next);
    }

    // A kept entry, else a new one; throws std::bad_alloc when it cannot be
    // made.
    pvl::NumberStream::Entry* Take()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (kept_ != nullptr)
                return std::exchange(kept_, kept_->next);
        }
        auto entry = std::make_unique<pvl::NumberStream::Entry>();
        entry->stream.imbue(std::locale::classic());
        entry->stream.exceptions(std::ios::badbit);
        return entry.release();
    }

    void Give(pvl::NumberStream::Entry* entry)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        entry->next = kept_;
        kept_ = entry;
    }

private:
    std::mutex mutex_;
    pvl::NumberStream::Entry* kept_ = nullptr;
};

StreamPool pool;

}  // namespace

pvl::NumberStream::NumberStream() : entry_(pool.Take()) {}

pvl::NumberStream::~NumberStream() { pool.Give(entry_); }

std::stringstream& pvl::NumberStream::Stream() const { return entry_->stream; }
