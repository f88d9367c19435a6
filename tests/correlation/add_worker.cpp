// Adds correlation rows to one database, for the concurrency test:
//   add_worker DATABASE WORKER COUNT BUSY_TIMEOUT_MS
// Add i goes to identifier set i % 3 with the data text "WORKER-i". Prints one
// line per add: "ok SET ID" or "fail MESSAGE".
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "correlation/correlation_database.h"

int main(int argc, char** argv)
{
    // A worker dies with the test that started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 5)
        return 2;
    CorrelationDatabase database(argv[1], std::atoi(argv[4]));
    const std::string worker = argv[2];
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        const int set = i % 3;
        uint32_t id = 0;
        const CorrelationKey key{
            QVDeviceID(5), "S" + std::to_string(set), QVDeviceID(1), "R", "Monitor", "M"};
        const bool added =
            database.AddCorrelation(key, 1, worker + "-" + std::to_string(i), nullptr, &id);
        // A failed add has printed its message; the line break keeps it apart.
        if (added)
            std::printf("ok %d %u\n", set, id);
        else
            std::printf("\nfail\n");
    }
    return 0;
}
