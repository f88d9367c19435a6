#include "correlation/database_location.h"

#include "foundation/directory.h"
#include "platform/common_data_folder.h"
#include "platform/shared_file.h"

std::string GetProcessImageDirectory()
{
    // Buffers of 260, 520 and 1040 bytes; a path that still fills the last
    // one may be cut and gives no directory.
    constexpr ImagePathBuffers kBuffers{260, 3};
    return GetDirectoryName(ReadProcessImagePath(kBuffers));
}

std::string GetCommonDataDirectory()
{
    const auto root = platform::GetCommonAppDataFolder();
    if (!root)
        return std::string();
    // A folder that cannot be made shows later as a failed open. The modes
    // are those the install gives: every local user reaches db and writes
    // there, where SQLite makes and removes the journal.
    std::string folder = *root + "/Vorq";
    platform::CreateDirectoryWithMode(folder, 0755);
    folder += "/db";
    platform::CreateDirectoryWithMode(folder, 0777);
    return folder;
}
