/*
 * A small host program: walks the library's main road using only the
 * exported header.
 */
#define _POSIX_C_SOURCE 200809L /* readlink */

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <qvcorrector.h>

static void print_value(const char* label, const MeasuredValue* v)
{
    printf("%s X=%.4f Y=%.4f Z=%.4f x=%.4f y=%.4f\n", label, v->X, v->Y, v->Z, v->x, v->y);
}

/* The name of a result code that the exports return. */
static const char* result_name(QVError result)
{
    switch (result) {
    case QVSuccess:
        return "QVSuccess";
    case QVErrorFailed:
        return "QVErrorFailed";
    case QVErrorNullPointer:
        return "QVErrorNullPointer";
    case QVErrorOutOfRange:
        return "QVErrorOutOfRange";
    default:
        return "another code";
    }
}

/* Prints what a corrector holds (its matrix or its shift), then corrects *in
 * with it into *out. Returns 0 when there is no corrector. */
static int show_and_correct(const char* name, QVCorrector* corrector, const MeasuredValue* in,
                            MeasuredValue* out)
{
    double m[9];
    double shift_x, shift_y;
    if (corrector == NULL) {
        fprintf(stderr, "no %s\n", name);
        return 0;
    }
    printf("%s:\n", name);
    if (QVGetMatrix(corrector, m))
        printf("  matrix %.6f %.6f %.6f / %.6f %.6f %.6f / %.6f %.6f %.6f\n", m[0], m[1], m[2],
               m[3], m[4], m[5], m[6], m[7], m[8]);
    if (QVGetShift(corrector, &shift_x, &shift_y))
        printf("  shift x=%+.6f y=%+.6f\n", shift_x, shift_y);
    if (QVCorrectMeasuredValue(corrector, in, out) != QVSuccess)
        return 0;
    print_value("  corrected:", out);
    return 1;
}

/*
 * The correlation store keeps its database beside the host executable when a
 * file `qvcorrelation_data` exists there, else in the per-machine data
 * folder. This host keeps its records in its own folder: it creates the file
 * when it is missing (an empty file is an empty database), before its first
 * correlation call, and writes its path to path. Returns 0 when the file
 * cannot be made.
 */
static int make_database_beside_executable(char (*path)[4096])
{
    static const char name[] = "qvcorrelation_data";
    const ssize_t length = readlink("/proc/self/exe", *path, sizeof *path);
    char* slash;
    FILE* file;

    if (length <= 0 || (size_t)length >= sizeof *path)
        return 0;
    (*path)[length] = '\0';
    slash = strrchr(*path, '/');
    if (slash == NULL || (size_t)(slash + 1 - *path) + sizeof name > sizeof *path)
        return 0;
    memcpy(slash + 1, name, sizeof name);
    file = fopen(*path, "ab");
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
    char path[4096];

    if (!make_database_beside_executable(&path)) {
        printf("cannot create qvcorrelation_data beside the host\n");
        return;
    }
    printf("correlation database: %s (beside the host, so the per-machine store is not used)\n",
           path);

    memset(&record, 0, sizeof record);
    record.scalar1 = 0.5;
    record.scalar2 = 2500000.0;
    record.integer1 = -3;
    record.series[0] = 1.0 / 3.0;
    record.extraWord = 65535;
    result = QVAddPeltaCorrelationDataWithDateEx((QVDeviceID)5, "S-0001", (QVDeviceID)1, "R-0001",
                                                 "Monitor", "M-0001", 1, record, date, &id);
    printf("Pelta add: %s, id %u\n", result_name(result), (unsigned)id);

    memset(&read, 0, sizeof read);
    result = QVGetPeltaCorrelationDataEx(id, &read);
    printf("Pelta read: %s, scalar1 %g, scalar2 %g, integer1 %d, series[0] %g, extraWord %u\n",
           result_name(result), read.scalar1, read.scalar2, (int)read.integer1, read.series[0],
           (unsigned)read.extraWord);

    result = QVGetLatestCorrelationID((QVDeviceID)5, "S-0001", (QVDeviceID)1, "R-0001", "Monitor",
                                      "M-0001", 1, &latest);
    printf("latest correlation id: %s, id %u\n", result_name(result), (unsigned)latest);
    result = QVGetCorrelationDataDate(latest, &stored);
    printf("correlation date: %s, %04u-%02u-%02u %02u:%02u\n", result_name(result),
           (unsigned)stored.year, (unsigned)stored.month, (unsigned)stored.day,
           (unsigned)stored.hour, (unsigned)stored.minute);

    result = QVAddPeltaCorrelationDataWithDateEx((QVDeviceID)5, "S-0001", (QVDeviceID)1, "R-0001",
                                                 "Monitor", "M-0001", 1, record, date, &second);
    printf(
        "second add in the same minute: %s, %s\n", result_name(result),
        result == QVErrorFailed ? "refused: an add must be dated in a later minute" : "accepted");
}

int main(void)
{
    const uint32_t version = QVCorrectorVersion();
    printf("libqvcorrector %u.%u.%u.%u\n", (unsigned)(version >> 24),
           (unsigned)((version >> 16) & 0xFFu), (unsigned)((version >> 8) & 0xFFu),
           (unsigned)(version & 0xFFu));

    /* The first call that needs correction data loads it. */
    printf("correction data: source \"%s\", version \"%s\"\n", QVGetCorrectionDataSrc(),
           QVGetCorrectionDataVersionStr());

    MeasuredValue measured;
    memset(&measured, 0, sizeof measured);
    measured.X = 95.05;
    measured.Y = 100.0;
    measured.Z = 108.9;
    MeasuredValue corrected;
    if (QVCorrectMeasuredValue(QVGetPlainCorrector(), &measured, &corrected) != QVSuccess) {
        fprintf(stderr, "the plain correction failed\n");
        return 1;
    }
    /* A measurement gives X, Y and Z; the correctors compute x and y. */
    printf("measured:        X=%.4f Y=%.4f Z=%.4f\n", measured.X, measured.Y, measured.Z);
    print_value("plain corrected:", &corrected);

    /* The correctors of one sample row: sensor 5 on a QM-2710 monitor,
     * revision 2, for the 2-degree observer (kind 0). */
    const QVDeviceID sensor = (QVDeviceID)5;
    const char* const model = "QM-2710";
    const uint16_t rev = 2;
    MeasuredValue emission2, paper_white, carried, emission10;
    if (!show_and_correct("2-degree emission corrector",
                          QVGetEmissionCorrector(sensor, 0, model, rev), &measured, &emission2) ||
        !show_and_correct("2-degree paper-white corrector", QVGetPaperWhiteCorrector(sensor, 0),
                          &measured, &paper_white))
        return 1;

    /* A value already corrected for the 2-degree observer carried over to
     * the 10-degree observer: the same as the 10-degree emission corrector
     * gives for the measured value. */
    if (!show_and_correct("10-degree corrector for 2-degree-corrected values",
                          QVGet10DegCorrectorFor2DegCorrectedMeasurement(sensor, model, rev),
                          &emission2, &carried) ||
        !show_and_correct("10-degree emission corrector",
                          QVGetEmissionCorrector(sensor, 1, model, rev), &measured, &emission10))
        return 1;
    printf(
        "The last two corrected values agree: with M2 and M10 the 2- and 10-degree\n"
        "emission matrices, the carrying matrix is M10 x inverse(M2), so applied to the\n"
        "2-degree-corrected value it gives M10's correction of the measured value.\n");

    correlation_add();
    return 0;
}
