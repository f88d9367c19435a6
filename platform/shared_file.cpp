/*
 * Makes folders and empty files whose final modes do not depend on the umask, by setting the mode
 * again after creation.
 */
#include "platform/shared_file.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool CreateDirectoryWithMode(const std::string& path, mode_t mode)
{
    if (mkdir(path.c_str(), mode) == 0)
        return chmod(path.c_str(), mode) == 0;
    struct stat status;
    return errno == EEXIST && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool CreateSharedFile(const std::string& path)
{
    constexpr mode_t kShared = 0666;
    std::string temporary = path + ".new-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // link() never replaces: a file that another process made first stays.
    const bool created = fchmod(fd, kShared) == 0 && link(temporary.c_str(), path.c_str()) == 0;
    close(fd);
    // After a successful link the file lives on under path; otherwise this removes its only name.
    unlink(temporary.c_str());
    return created;
}

}  // namespace platform
