#include "platform/common_data_folder.h"

#include <cerrno>

#include <sys/stat.h>

#ifndef QV_COMMON_DATA_DIR
#error "QV_COMMON_DATA_DIR must name the per-machine data folder"
#endif

namespace platform {

bool CreateDirectory(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    struct stat status;
    return errno == EEXIST && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<std::string> GetCommonAppDataFolder()
{
    const std::string folder = QV_COMMON_DATA_DIR;
    if (folder.empty())
        return std::nullopt;
    // Each folder along the path, from the root down; only the last result
    // matters, since a missing parent makes the last mkdir fail too.
    for (std::size_t at = folder.find('/', 1); at != std::string::npos;
         at = folder.find('/', at + 1))
        CreateDirectory(folder.substr(0, at));
    if (!CreateDirectory(folder))
        return std::nullopt;
    return folder;
}

}  // namespace platform
