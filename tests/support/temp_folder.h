// A temporary folder for one test, removed with everything in it, the
// writers' semaphores keyed by its files included.
#pragma once

#include <sys/ipc.h>
#include <sys/sem.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "correlation/writer_queue.h"

// Removes the writers' semaphore keyed by the file at path, if there is one.
// The library never removes one, since other processes may be using it.
inline void RemoveWriterQueue(const std::string& path)
{
    const key_t key = ftok(path.c_str(), vorq_qv::WriterQueue::kKeyProject);
    const int set = key == -1 ? -1 : semget(key, 1, 0);
    if (set >= 0)
        semctl(set, 0, IPC_RMID);
}

class TempFolder {
public:
    TempFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "qvtest.XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr)
            path_ = name;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        std::error_code ignored;
        if (path_.empty())
            return;
        for (std::filesystem::recursive_directory_iterator file(path_, ignored), end;
             file != end; file.increment(ignored))
            RemoveWriterQueue(file->path().string());
        std::filesystem::remove_all(path_, ignored);
    }

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
