// Writes a copy of the shared library whose built-in correction data no
// longer loads: the first byte of the block is inverted, which garbles the
// first 16 bytes of its text, and so the data-format UUID.
//
//   qv_damage_block LIBRARY BLOCK OUTPUT
//
// BLOCK is the built-in block as a file (the sample data enciphered the same
// way); it must occur in LIBRARY exactly once.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<char> ReadAll(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qv_damage_block LIBRARY BLOCK OUTPUT\n");
        return 2;
    }
    std::vector<char> library = ReadAll(argv[1]);
    const std::vector<char> block = ReadAll(argv[2]);
    if (block.empty()) {
        std::fprintf(stderr, "qv_damage_block: %s is empty\n", argv[2]);
        return 1;
    }
    const auto at = std::search(library.begin(), library.end(), block.begin(), block.end());
    if (at == library.end() ||
        std::search(at + 1, library.end(), block.begin(), block.end()) != library.end()) {
        std::fprintf(stderr, "qv_damage_block: the block is not in %s exactly once\n", argv[1]);
        return 1;
    }
    *at = static_cast<char>(~*at);
    {
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(library.data(), static_cast<std::streamsize>(library.size()));
        if (!out) {
            std::fprintf(stderr, "qv_damage_block: cannot write %s\n", argv[3]);
            return 1;
        }
    }
    std::filesystem::permissions(argv[3],
                                 std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    return 0;
}
