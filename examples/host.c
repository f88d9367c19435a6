/*
 * A small host program: walks the library's main road using only the
 * exported header.
 */
#include <stdio.h>
#include <string.h>

#include <qvcorrector.h>

static void print_value(const char* label, const MeasuredValue* v)
{
    printf("%s X=%.4f Y=%.4f Z=%.4f x=%.4f y=%.4f\n", label, v->X, v->Y, v->Z, v->x, v->y);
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
    print_value("measured:       ", &measured);
    print_value("plain corrected:", &corrected);
    return 0;
}
