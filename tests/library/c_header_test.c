/*
 * The exported header compiled as C11 and used against the shared object.
 * Every C export is called at least once.
 */
#include <stdio.h>
#include <string.h>

#include <qvcorrector.h>

static int failures = 0;

#define CHECK(cond)                                                    \
    do {                                                               \
        if (!(cond)) {                                                 \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__,    \
                    __LINE__, #cond);                                  \
            ++failures;                                                \
        }                                                              \
    } while (0)

static void corrector_family(void)
{
    MeasuredValue in, out;
    double matrix[9] = {0};
    double x = 0, y = 0;

    CHECK(QVCorrectorVersion() == QV_VERSION_NUMBER);
    CHECK(QVCorrectorVersion() == 0x010B0000u);

    memset(&in, 0, sizeof in);
    memset(&out, 0x5A, sizeof out);
    CHECK(QVCorrectMeasuredValue(NULL, &in, &out) == QVErrorNullPointer);
    CHECK(((unsigned char*)&out)[0] == 0x5A);
    CHECK(QVGetMatrix(NULL, matrix) == 0);
    CHECK(QVGetShift(NULL, &x, &y) == 0);
}

int main(void)
{
    corrector_family();
    if (failures == 0)
        printf("C header test passed\n");
    return failures == 0 ? 0 : 1;
}
