// The writers' semaphores that tests leave behind: the library never removes
// one, since other processes may be using it, so a test removes those keyed
// by the files it made.
#pragma once

#include <sys/ipc.h>
#include <sys/sem.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "correlation/writer_queue.h"

// Removes the writers' semaphore keyed by the file at path, if there is one.
inline void RemoveWriterQueue(const std::string& path)
{
    const key_t key = ftok(path.c_str(), vorq_qv::WriterQueue::kKeyProject);
    const int set = key == -1 ? -1 : semget(key, 1, 0);
    if (set >= 0)
        semctl(set, 0, IPC_RMID);
}

// Removes the writers' semaphores keyed by the files under folder.
inline void RemoveWriterQueuesUnder(const std::string& folder)
{
    std::error_code ignored;
    for (std::filesystem::recursive_directory_iterator file(folder, ignored), end; file != end;
         file.increment(ignored))
        RemoveWriterQueue(file->path().string());
}
