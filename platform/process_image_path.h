// Stand-in for the Windows query of the host executable's path.
#pragma once

#include <cstdint>

namespace platform {

// Writes the path of the running executable (not of this library) into
// buffer, NUL-terminated, and returns its length. When the path does not fit,
// writes its first size - 1 bytes and a NUL and returns size, so a result
// equal to size means the path may be cut. Returns 0 when the path cannot be
// read or size is 0.
uint32_t GetModuleFileName(char* buffer, uint32_t size);

}  // namespace platform
