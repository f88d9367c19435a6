// Files and folders of the per-machine store that every local user may use,
// whatever the umask of the process that makes them.
#pragma once

#include <string>

#include <sys/types.h>

namespace platform {

// Creates the folder path with exactly mode: mkdir, then chmod, since mkdir
// narrows the mode by the umask. A folder that exists keeps its mode. True
// when it was created or is a folder already.
bool CreateDirectoryWithMode(const std::string& path, mode_t mode);

// Creates path as an empty file that every local user may read and write
// (0666), when nothing is there. The file is made under a temporary name in
// the same folder, given its mode, then linked to path, so that no process
// ever opens it with a narrower mode. True when this call created it; false
// when something is there already or it cannot be made (a later open then
// creates it with the umask's mode).
bool CreateSharedFile(const std::string& path);

}  // namespace platform
