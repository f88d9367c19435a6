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

/* Pelta and Orvix records: undated adds (never refused) read back by id, and
 * the null pointers that fail without touching anything. */
static void correlation_records(void)
{
    QVPeltaCorrelationDataEx pelta, peltaRead;
    QVOrvixCorrelationData orvix, orvixRead;
    Pelta_Date date = {2026, 3, 7, 9, 5};
    uint32_t id = 0, untouched = 77;

    memset(&pelta, 0, sizeof pelta);
    pelta.scalar1 = 0.5;
    pelta.extraWord = 65535;
    CHECK(QVAddPeltaCorrelationDataEx((QVDeviceID)5, "C1", (QVDeviceID)1, "R1", "Monitor",
                                      "c_header_test", 1, pelta, &id) == QVSuccess);
    memset(&peltaRead, 0x5A, sizeof peltaRead);
    CHECK(QVGetPeltaCorrelationDataEx(id, &peltaRead) == QVSuccess);
    CHECK(peltaRead.scalar1 == 0.5 && peltaRead.extraWord == 65535);
    CHECK(QVGetPeltaCorrelationDataEx(id, NULL) == QVSuccess);
    CHECK(QVAddPeltaCorrelationDataWithDateEx((QVDeviceID)5, NULL, (QVDeviceID)1, "R1", "Monitor",
                                              "c_header_test", 1, pelta, date,
                                              &untouched) == QVErrorFailed);

    memset(&orvix, 0, sizeof orvix);
    orvix.header4 = 2.75;
    orvix.groupTable[6][2][5] = 0.5;
    CHECK(QVAddOrvixCorrelationData((QVDeviceID)5, "C1", (QVDeviceID)1, "R1", "Monitor",
                                    "c_header_test", 1, &orvix, NULL, &id) == QVSuccess);
    memset(&orvixRead, 0x5A, sizeof orvixRead);
    CHECK(QVGetOrvixCorrelationData(id, &orvixRead) == QVSuccess);
    CHECK(orvixRead.header4 == 2.0 && orvixRead.groupTable[6][2][5] == 0.5);
    CHECK(QVGetOrvixCorrelationData(id, NULL) == QVErrorFailed);
    CHECK(QVAddOrvixCorrelationData((QVDeviceID)5, "C1", (QVDeviceID)1, "R1", "Monitor",
                                    "c_header_test", 1, NULL, &date, &untouched) == QVErrorFailed);
    CHECK(untouched == 77);
}

int main(void)
{
    corrector_family();
    correlation_records();
    if (failures == 0)
        printf("C header test passed\n");
    return failures == 0 ? 0 : 1;
}
