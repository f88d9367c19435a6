// Stand-ins for the Windows shell's per-machine data folder and for
// CreateDirectoryA.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The per-machine application-data folder: the QV_COMMON_DATA_DIR build
// setting, its missing folders created. Empty when it is not a folder and
// cannot be made one.
std::optional<std::string> GetCommonAppDataFolder();

// Creates the folder path with mode 0777 (the umask applies). True when it
// was created or is a folder already.
bool CreateDirectory(const std::string& path);

}  // namespace platform
