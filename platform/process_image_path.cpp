/*
 * Resolves the /proc/self/exe link into the caller's buffer.
 */
#include "platform/process_image_path.h"

#include <unistd.h>

namespace platform {

uint32_t GetModuleFileName(char* buffer, uint32_t size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    const ssize_t length = readlink("/proc/self/exe", buffer, size);
    if (length < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // readlink adds no NUL, so a path of exactly size bytes also loses its last one.
    if (static_cast<uint32_t>(length) >= size) {
        buffer[size - 1] = '\0';
        return size;
    }
    buffer[length] = '\0';
    return static_cast<uint32_t>(length);
}

}  // namespace platform
