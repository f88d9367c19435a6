// The two folders where the correlation database file is looked for.
#pragma once

#include <string>

// The directory of the host executable (GetDirectoryName of its path),
// or the empty text when the path cannot be read or is longer than 1039
// bytes.
std::string GetProcessImageDirectory();

// The library's shared data folder, QV_COMMON_DATA_DIR followed by "/Vorq"
// and "/db", each created when missing; the empty text when the root folder
// cannot be had.
std::string GetCommonDataDirectory();
