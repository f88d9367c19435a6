// One first load of a correction-data source in a process of its own, for
// correction_data_bench: prints the nanoseconds that the load (read,
// decipher, parse) took, and exits 0 when the source loaded, 1 when not.
#include <chrono>
#include <cstdio>

#include "correction/correction_data.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SOURCE\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const auto start = std::chrono::steady_clock::now();
    auto store = QVCorrectionData::MakeUnloaded();
    const bool loaded = store->LoadFrom(path);
    const auto stop = std::chrono::steady_clock::now();
    std::printf("%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count()));
    return loaded ? 0 : 1;
}
