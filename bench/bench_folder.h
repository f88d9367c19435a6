// A folder of its own under the temporary folder for one benchmark program,
// removed with its files.
#pragma once

#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <system_error>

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
        std::filesystem::remove_all(path_, ignored);
    }

    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace bench
