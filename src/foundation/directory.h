// The directory of the host executable.
#pragma once

#include <cstdint>
#include <string>

#include <qvcorrector.h>

#include "foundation/result.h"

// The directory part of path, without a trailing separator: the text before
// the last "/", or the whole path when it holds none.
std::string GetDirectoryName(const std::string& path);

// How the host executable's path is read: into a zero-filled buffer of
// firstSize bytes, then, while the path fills its buffer, into one of twice
// the size, at most `calls` reads in all.
struct ImagePathBuffers {
    uint32_t firstSize;
    int calls;
};

// The host executable's path, read by the buffer rules; the empty text when
// the read fails or the path still fills the last buffer (it may be cut).
std::string ReadProcessImagePath(ImagePathBuffers buffers);

// Copies the host executable's directory with its terminating NUL into buffer.
// With a null buffer, sets *size to the length plus one and returns QVSuccess.
// Returns QVErrorNullPointer for a null size, and QVErrorBufferTooSmall,
// changing nothing, when *size is not greater than the length. A path that
// cannot be read, or is longer than 65535 bytes, reads as the empty directory.
QVError CopyProcessImageDirectory(char* buffer, uint32_t* size);

// The host executable's directory, or a failure result with the code of
// CopyProcessImageDirectory.
pvl::Result<std::string, pvl::Error> TryGetProcessImageDirectory();
