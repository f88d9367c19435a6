/*
 * The exported header compiled as C11 and used against the shared object.
 * Every C export is called at least once.
 */
#include <stdio.h>
#include <string.h>

#include <qvcorrector.h>

/* Raised by CHECK; main turns it into the exit status. */
static int failures = 0;

/* A failed check is reported and counted, and the function goes on. The do-while wrapper makes the
   macro a single statement, so it also works before an else. */
#define CHECK(cond)                                                                  \
    do {                                                                             \
        if (!(cond)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                              \
        }                                                                            \
    } while (0)

static void corrector_family(void)
{
    MeasuredValue in, out;
    double matrix[9] = {0};
    double x = 0, y = 0;

    CHECK(QVCorrectorVersion() == QV_VERSION_NUMBER);
    /* The check above passes whenever header and library agree; this one fixes the number itself,
       so a version change has to be made here too. */
    CHECK(QVCorrectorVersion() == 0x010B0000u);

    memset(&in, 0, sizeof in);
    /* The 0x5A fill is a marker: the call with a null corrector must return its error before it
       writes to out, so the first byte still holds it. */
    memset(&out, 0x5A, sizeof out);
    CHECK(QVCorrectMeasuredValue(NULL, &in, &out) == QVErrorNullPointer);
    CHECK(((unsigned char*)&out)[0] == 0x5A);
    /* For a null corrector these two return 0, not an error code. */
    CHECK(QVGetMatrix(NULL, matrix) == 0);
    CHECK(QVGetShift(NULL, &x, &y) == 0);
}

/* The correction data: the built-in block loads (nothing lies beside this
 * program), and the correctors of one of its rows are found. */
static void correction_data(void)
{
    const char model[] = "QM-2710";
    QVCorrector* plain;

    QVSetExternalCorrectionDataFilePath(NULL); /* ignored */
    QVSetExternalCorrectionDataFilePath("");   /* no external file */
    /* The path calls have to come before this one, because the first query loads the data. */
    CHECK(strcmp(QVGetCorrectionDataSrc(), "embedded:") == 0);
    CHECK(QVGetCorrectionDataVersionStr()[0] != '\0');
    plain = QVGetPlainCorrector();
    /* Repeated calls give the same handle. */
    CHECK(plain != NULL && plain == QVGetPlainCorrector());

    CHECK(QVGetEmissionCorrector((QVDeviceID)5, 0, model, 2) != NULL);
    /* The second argument selects a corrector: 0 and 1 exist for this row, 2 does not and gives
       null, as does a null model below. */
    CHECK(QVGetEmissionCorrector((QVDeviceID)5, 2, model, 2) == NULL);
    CHECK(QVGetEmissionCorrector((QVDeviceID)5, 0, NULL, 2) == NULL);
    CHECK(QVEmissionCorrectorExists((QVDeviceID)5, 1, model, 2) == 1);
    CHECK(QVGetPaperWhiteCorrector((QVDeviceID)5, 0) != NULL);
    CHECK(QVGet10DegCorrectorFor2DegCorrectedMeasurement((QVDeviceID)5, model, 2) != NULL);
    CHECK(QVGetPlainCorrectorFor2DegCorrectedMeasurement((QVDeviceID)5, model, 2) != NULL);
    CHECK(QVGet2DegCorrectorFor10DegCorrectedMeasurement((QVDeviceID)5, model, 2) != NULL);
    CHECK(QVGetPlainCorrectorFor10DegCorrectedMeasurement((QVDeviceID)5, model, 2) != NULL);
}

/* Pelta and Orvix records: undated adds (never refused) read back by id, and
 * the null pointers that fail without touching anything. */
static void correlation_records(void)
{
    QVPeltaCorrelationDataEx pelta, peltaRead;
    QVOrvixCorrelationData orvix, orvixRead;
    Pelta_Date date = {2026, 3, 7, 9, 5};
    /* Both failing adds below get untouched as their id output; the last check shows that neither
       wrote to it. */
    uint32_t id = 0, untouched = 77;

    memset(&pelta, 0, sizeof pelta);
    pelta.scalar1 = 0.5;
    pelta.extraWord = 65535;
    CHECK(QVAddPeltaCorrelationDataEx((QVDeviceID)5, "C1", (QVDeviceID)1, "R1", "Monitor",
                                      "c_header_test", 1, pelta, &id) == QVSuccess);
    /* Filling the target first proves that the values compared below came from the store and not
       from earlier memory contents. */
    memset(&peltaRead, 0x5A, sizeof peltaRead);
    CHECK(QVGetPeltaCorrelationDataEx(id, &peltaRead) == QVSuccess);
    CHECK(peltaRead.scalar1 == 0.5 && peltaRead.extraWord == 65535);
    /* A null target is accepted here, whereas the Orvix read below fails on one. */
    CHECK(QVGetPeltaCorrelationDataEx(id, NULL) == QVSuccess);
    /* The null second argument makes this add fail, although record and date are given. */
    CHECK(QVAddPeltaCorrelationDataWithDateEx((QVDeviceID)5, NULL, (QVDeviceID)1, "R1", "Monitor",
                                              "c_header_test", 1, pelta, date,
                                              &untouched) == QVErrorFailed);

    memset(&orvix, 0, sizeof orvix);
    orvix.header4 = 2.75;
    orvix.groupTable[6][2][5] = 0.5;
    /* The null before &id is the date, which makes this an undated add. */
    CHECK(QVAddOrvixCorrelationData((QVDeviceID)5, "C1", (QVDeviceID)1, "R1", "Monitor",
                                    "c_header_test", 1, &orvix, NULL, &id) == QVSuccess);
    memset(&orvixRead, 0x5A, sizeof orvixRead);
    CHECK(QVGetOrvixCorrelationData(id, &orvixRead) == QVSuccess);
    /* header4 loses its fraction on the way through the store, 2.75 coming back as 2.0, while the
       table entry keeps its 0.5. Both values are exact in binary, so == is enough. */
    CHECK(orvixRead.header4 == 2.0 && orvixRead.groupTable[6][2][5] == 0.5);
    CHECK(QVGetOrvixCorrelationData(id, NULL) == QVErrorFailed);
    CHECK(QVAddOrvixCorrelationData((QVDeviceID)5, "C1", (QVDeviceID)1, "R1", "Monitor",
                                    "c_header_test", 1, NULL, &date, &untouched) == QVErrorFailed);
    CHECK(untouched == 77);
}

/* The latest pointers, dates, look-ups, info records and matrices of one
 * undated record (undated adds are never refused, so the test can run again
 * on the same database). */
static void correlation_queries(void)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double matrix[9];
    QVPeltaCorrelationDataEx pelta;
    QVCorrelationInfo info;
    QVCorrelationMatrixInfo matrixInfo;
    Pelta_Date date;
    uint32_t id = 0, latest = 0, found = 0, emulation = 0, matrixID = 0, linked = 0;

    memset(&pelta, 0, sizeof pelta);
    pelta.scalar1 = 0.25;
    /* These key values differ from those in correlation_records, so its records do not get in the
       way of the latest look-up below. */
    CHECK(QVAddPeltaCorrelationDataEx((QVDeviceID)-9, "C2", (QVDeviceID)1, "R2", "Monitor",
                                      "c_header_queries", 2, pelta, &id) == QVSuccess);
    CHECK(QVGetLatestCorrelationID((QVDeviceID)-9, "C2", (QVDeviceID)1, "R2", "Monitor",
                                   "c_header_queries", 2, &latest) == QVSuccess);
    CHECK(latest == id);
    CHECK(QVGetCorrelationDataDate(id, &date) == QVSuccess);
    /* The date just read from the record serves as the key here. Only the status is checked, since
       the next look-up overwrites found. */
    CHECK(QVGetCorrelationID((QVDeviceID)-9, "C2", (QVDeviceID)1, "R2", "Monitor",
                             "c_header_queries", &date, &found, &emulation) == QVSuccess);
    /* Looks the record up by its contents, so pelta must be unchanged since the add. On a database
       used before, equal records already exist, and the id of the newest is expected. */
    CHECK(QVGetCorrelationIDFromPeltaData((QVDeviceID)-9, "C2", "Monitor", "c_header_queries",
                                          &pelta, &found) == QVSuccess);
    CHECK(found == id);
    CHECK(QVGetCorrelationInfo(id, &info) == QVSuccess);
    CHECK(info.sensorID == (QVDeviceID)-9 && strcmp(info.monitorSerial, "c_header_queries") == 0);
    CHECK(QVEnumCorrelationInfo((QVDeviceID)-9, "C2", 0, &info, &found) == QVSuccess);
    /* The third argument is a position: 0 finds an entry, and one past the end gives
       QVErrorOutOfRange, which can end a loop over the entries. */
    CHECK(QVEnumCorrelationInfo((QVDeviceID)-9, "C2", 0xFFFFFFFFu, &info, &found) ==
          QVErrorOutOfRange);

    /* The matrix is tied to the record added above through id, which the read below returns in
       linked. */
    CHECK(QVAddCorrelationMatrix((QVDeviceID)-9, "C2", (QVDeviceID)1, "R2", "Monitor",
                                 "c_header_queries", 2, 0, id, identity, NULL,
                                 &matrixID) == QVSuccess);
    CHECK(QVGetCorrelationMatrix(matrixID, matrix, &linked) == QVSuccess);
    /* Element 4 lies on the diagonal and element 5 beside it, so the pair tells the identity from
       a matrix filled with one value. */
    CHECK(matrix[4] == 1.0 && matrix[5] == 0.0 && linked == id);
    CHECK(QVGetCorrelationMatrixDate(matrixID, &date) == QVSuccess);
    CHECK(QVGetCorrelationMatrixInfo(matrixID, &matrixInfo) == QVSuccess);
    CHECK(matrixInfo.referenceSensorID == (QVDeviceID)1 && matrixInfo.rev == 2);
    CHECK(QVGetLatestCorrelationMatrixID((QVDeviceID)-9, (QVDeviceID)1, "R2", "Monitor", 2,
                                         &latest) == QVSuccess);
    /* latest held the record's id until now; from here it is the matrix's id, numbered by its own
       add. */
    CHECK(latest == matrixID);
    CHECK(QVEnumCorrelationMatrixInfo((QVDeviceID)-9, "Monitor", 2, 0, &matrixInfo, &latest) ==
          QVSuccess);
}

int main(void)
{
    /* All four groups run even if an earlier one fails, so one run reports every failed check. */
    corrector_family();
    correction_data();
    correlation_records();
    correlation_queries();
    if (failures == 0)
        printf("C header test passed\n");
    /* The count itself would not do as exit status: only its low 8 bits reach the parent, so 256
       failures would look like success. */
    return failures == 0 ? 0 : 1;
}
