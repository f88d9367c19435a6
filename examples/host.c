/*
 * A small host program: walks the library's main road using only the
 * exported header.
 */
#define _POSIX_C_SOURCE 200809L /* readlink */

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <qvcorrector.h>

/*
 * The correlation store keeps its database beside the host executable when a
 * file `qvcorrelation_data` exists there, else in the per-machine data
 * folder. This host keeps its records in its own folder: it creates the file
 * when it is missing (an empty file is an empty database), before its first
 * correlation call. Returns 0 when the file cannot be made.
 */
static int make_database_beside_executable(void)
{
    static const char name[] = "qvcorrelation_data";
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    char* slash;
    FILE* file;

    if (length <= 0 || (size_t)length >= sizeof path)
        return 0;
    path[length] = '\0';
    slash = strrchr(path, '/');
    if (slash == NULL || (size_t)(slash + 1 - path) + sizeof name > sizeof path)
        return 0;
    memcpy(slash + 1, name, sizeof name);
    file = fopen(path, "ab");
    if (file == NULL)
        return 0;
    fclose(file);
    return 1;
}

/*
 * The road of a correlation add: a dated Pelta record is added, read back,
 * found as the latest record of its sensor, reference sensor and monitor,
 * and a second add in the same minute is refused.
 */
static void correlation_add(void)
{
    const Pelta_Date date = {2026, 3, 7, 9, 5};
    QVPeltaCorrelationDataEx record, read;
    Pelta_Date stored = {0, 0, 0, 0, 0};
    uint32_t id = 0, latest = 0, second = 0;
    QVError result;

    if (!make_database_beside_executable()) {
        printf("cannot create qvcorrelation_data beside the host\n");
        return;
    }

    memset(&record, 0, sizeof record);
    record.scalar1 = 0.5;
    record.scalar2 = 2500000.0;
    record.integer1 = -3;
    record.series[0] = 1.0 / 3.0;
    record.extraWord = 65535;
    result = QVAddPeltaCorrelationDataWithDateEx((QVDeviceID)5, "S-0001", (QVDeviceID)1, "R-0001",
                                                 "Monitor", "M-0001", 1, record, date, &id);
    printf("Pelta add: 0x%08X, id %u\n", (unsigned)result, (unsigned)id);

    memset(&read, 0, sizeof read);
    result = QVGetPeltaCorrelationDataEx(id, &read);
    printf("Pelta read: 0x%08X, scalar1 %g, scalar2 %g, integer1 %d, series[0] %g, extraWord %u\n",
           (unsigned)result, read.scalar1, read.scalar2, (int)read.integer1, read.series[0],
           (unsigned)read.extraWord);

    result = QVGetLatestCorrelationID((QVDeviceID)5, "S-0001", (QVDeviceID)1, "R-0001", "Monitor",
                                      "M-0001", 1, &latest);
    printf("latest correlation id: 0x%08X, id %u\n", (unsigned)result, (unsigned)latest);
    result = QVGetCorrelationDataDate(latest, &stored);
    printf("correlation date: 0x%08X, %04u-%02u-%02u %02u:%02u\n", (unsigned)result,
           (unsigned)stored.year, (unsigned)stored.month, (unsigned)stored.day,
           (unsigned)stored.hour, (unsigned)stored.minute);

    result = QVAddPeltaCorrelationDataWithDateEx((QVDeviceID)5, "S-0001", (QVDeviceID)1, "R-0001",
                                                 "Monitor", "M-0001", 1, record, date, &second);
    printf("second add in the same minute: 0x%08X, %s\n", (unsigned)result,
           result == QVErrorFailed ? "refused" : "accepted");
}

int main(void)
{
    const uint32_t version = QVCorrectorVersion();
    printf("libqvcorrector %u.%u.%u.%u\n", (unsigned)(version >> 24),
           (unsigned)((version >> 16) & 0xFFu), (unsigned)((version >> 8) & 0xFFu),
           (unsigned)(version & 0xFFu));
    correlation_add();
    return 0;
}
