// A folder of its own under the temporary folder for one benchmark program,
// removed with its files and the writers' semaphores keyed by them.
#pragma once

#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/sem.h>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <system_error>

#include "correlation/writer_queue.h"

namespace bench {

class BenchFolder {
public:
    BenchFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "qvbench.XXXXXX").string();
        // Without a folder every file would land in the root folder.
        if (mkdtemp(name.data()) == nullptr)
            std::abort();
        path_ = name;
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    ~BenchFolder()
    {
        std::error_code ignored;
        if (path_.empty())
            return;
        // The library never removes a semaphore, since other processes may be
        // using it.
        for (std::filesystem::directory_iterator file(path_, ignored), end; file != end;
             file.increment(ignored)) {
            const key_t key = ftok(file->path().c_str(), vorq_qv::WriterQueue::kKeyProject);
            const int set = key == -1 ? -1 : semget(key, 1, 0);
            if (set >= 0)
                semctl(set, 0, IPC_RMID);
        }
        std::filesystem::remove_all(path_, ignored);
    }

    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace bench
