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
    return 0;
}
