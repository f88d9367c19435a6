/*
 * Checks how a path is cut to its directory and how the running program's own directory is found
 * and copied out. The expected paths come from /proc/self/exe, so the tests hold wherever the
 * program lies.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "foundation/directory.h"

namespace {

struct DirectoryCase {
    const char* id;
    const char* path;
    const char* directory;

    friend void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << c.id; }
};

class GetDirectoryNameTest : public testing::TestWithParam<DirectoryCase> {};

TEST_P(GetDirectoryNameTest, CutsAtTheLastSeparator)
{
    EXPECT_EQ(GetDirectoryName(GetParam().path), GetParam().directory);
}

// Without a slash the whole text comes back. The slash itself is dropped, so a file directly under
// the root gives an empty directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetDirectoryNameTest,
    testing::Values(DirectoryCase{"backslash_is_no_separator", "/a/b\\c/e\\f", "/a/b\\c"},
                    DirectoryCase{"slashes", "/usr/local/bin/host", "/usr/local/bin"},
                    DirectoryCase{"bare_name", "host", "host"},
                    DirectoryCase{"only_backslashes", "C:\\host\\x", "C:\\host\\x"},
                    DirectoryCase{"leading_slash", "/host", ""}, DirectoryCase{"empty", "", ""}),
    CaseName());

std::string ExecutableDirectory()
{
    char path[PATH_MAX + 1] = {};
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    EXPECT_GT(n, 0);
    // readlink writes no terminating NUL, so the string is built from the returned length.
    return GetDirectoryName(std::string(path, static_cast<size_t>(n)));
}

TEST(ReadProcessImagePath, DoublesTheBufferUpToTheLastCall)
{
    char path[PATH_MAX + 1] = {};
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    ASSERT_GT(n, 0);
    const auto length = static_cast<uint32_t>(n);
    // The path and its NUL fit a buffer of length + 1 bytes, not one of length.
    EXPECT_EQ(ReadProcessImagePath({length + 1, 1}), path);
    EXPECT_EQ(ReadProcessImagePath({length, 1}), "");
    EXPECT_EQ(ReadProcessImagePath({length, 2}), path);
    // A third call has four times the first size: enough only from a quarter
    // of length + 1 up.
    EXPECT_EQ(ReadProcessImagePath({(length + 4) / 4, 3}), path);
    // For a path of 21 characters, 22 bytes are needed: a first size of 6 grows to 24 and is
    // enough, 5 grows only to 20.
    EXPECT_EQ(ReadProcessImagePath({length / 4, 3}), "");
    EXPECT_EQ(ReadProcessImagePath({length + 1, 0}), "");
}

TEST(CopyProcessImageDirectory, AnswersASizeQueryAndCopiesOnlyWhenItFits)
{
    const std::string expected = ExecutableDirectory();
    const auto length = static_cast<uint32_t>(expected.size());

    uint32_t size = 0;
    EXPECT_EQ(CopyProcessImageDirectory(nullptr, &size), QVSuccess);
    EXPECT_EQ(size, length + 1);

    std::string buffer(length + 8, '#');
    // The size counts the NUL, so this is one byte short. The call then leaves both the buffer and
    // the size as they were; the needed size comes only from the query with a null buffer.
    size = length;
    EXPECT_EQ(CopyProcessImageDirectory(buffer.data(), &size), QVErrorBufferTooSmall);
    EXPECT_EQ(size, length);
    EXPECT_EQ(buffer, std::string(length + 8, '#'));

    size = length + 1;
    EXPECT_EQ(CopyProcessImageDirectory(buffer.data(), &size), QVSuccess);
    EXPECT_EQ(size, length + 1);
    EXPECT_STREQ(buffer.c_str(), expected.c_str());

    EXPECT_EQ(CopyProcessImageDirectory(buffer.data(), nullptr), QVErrorNullPointer);
}

TEST(TryGetProcessImageDirectory, GivesWhatCopyProcessImageDirectoryCopies)
{
    const auto result = TryGetProcessImageDirectory();
    ASSERT_TRUE(result.IsOk());
    EXPECT_EQ(result.GetError().Code(), 0);
    EXPECT_EQ(result.Value(), ExecutableDirectory());
}

}  // namespace
