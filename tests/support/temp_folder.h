// A temporary folder for one test, removed with everything in it, the
// writers' semaphores keyed by its files included.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "writer_queues.h"

class TempFolder {
public:
    TempFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "qvtest.XXXXXX").string();
        // Without a folder every file would land in the root folder.
        if (mkdtemp(name.data()) == nullptr)
            std::abort();
        path_ = name;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        std::error_code ignored;
        RemoveWriterQueuesUnder(path_);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
