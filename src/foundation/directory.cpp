/*
 * Finds the host executable's directory by reading its path into growing buffers and cutting it at
 * the last slash. The copying function answers a size query when given no buffer, and the Result
 * variant calls it twice, first for the size and then for the text.
 */
#include "foundation/directory.h"

#include <cstring>
#include <vector>

#include "platform/process_image_path.h"

std::string GetDirectoryName(const std::string& path)
{
    // On Linux "/" is the only separator: a backslash is an ordinary character
    // of a file name, and cutting at one would name another directory.
    const auto at = path.rfind('/');
    // "/opt/app" gives "/opt", while "/app" gives the empty text because its slash is at 0.
    return at == std::string::npos ? path : path.substr(0, at);
}

std::string ReadProcessImagePath(ImagePathBuffers buffers)
{
    uint32_t size = buffers.firstSize;
    for (int call = 0; call < buffers.calls; ++call, size *= 2) {
        std::vector<char> buffer(size, '\0');
        // A result equal to size may mean a cut path, so the next pass retries with double the
        // room.
        if (platform::GetModuleFileName(buffer.data(), size) < size)
            return std::string(buffer.data());
    }
    return std::string();
}

QVError CopyProcessImageDirectory(char* buffer, uint32_t* size)
{
    if (size == nullptr)
        return QVErrorNullPointer;
    // Buffers of 1024 bytes doubling up to 65536.
    constexpr ImagePathBuffers kBuffers{1024, 7};
    const std::string directory = GetDirectoryName(ReadProcessImagePath(kBuffers));
    if (buffer == nullptr) {
        *size = static_cast<uint32_t>(directory.size() + 1);
        return QVSuccess;
    }
    // Equality fails too, since the NUL needs a byte: a length of 8 needs a *size of 9.
    if (*size <= directory.size())
        return QVErrorBufferTooSmall;
    std::memcpy(buffer, directory.c_str(), directory.size() + 1);
    return QVSuccess;
}

pvl::Result<std::string, pvl::Error> TryGetProcessImageDirectory()
{
    using Result = pvl::Result<std::string, pvl::Error>;
    uint32_t size = 0;
    QVError code = CopyProcessImageDirectory(nullptr, &size);
    if (static_cast<int32_t>(code) < 0)
        return Result::Failure(pvl::Error(code));
    std::vector<char> buffer(size, '\0');
    code = CopyProcessImageDirectory(buffer.data(), &size);
    if (static_cast<int32_t>(code) < 0)
        return Result::Failure(pvl::Error(code));
    return Result::Success(std::string(buffer.data()));
}
