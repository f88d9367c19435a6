/*
 * libqvcorrector: correctors for colour measurements and a per-machine
 * correlation store.
 *
 * This header is the library's whole published interface. It is usable from
 * C (C99 and later) and from C++ (C++11 and later), with GCC or Clang (or a
 * compiler that accepts their extensions: visibility attributes,
 * __builtin_offsetof, __COUNTER__); it stops with #error on any other.
 *
 * Strings are narrow, NUL-terminated byte strings (UTF-8 on Linux); their
 * bytes are passed through unchanged and compared byte for byte. Strings the
 * library returns point into storage that it owns. Pointers are required
 * unless an export says that one may be null.
 *
 * Threads: a host may call any export from any thread, and from any number
 * of threads at once, from the first call on. The correction data load once,
 * on the thread that needs them first, while other threads that need them
 * wait. Correctors never change once built, so threads may share a handle;
 * two threads that ask for the same new derived corrector get the same one.
 * The correlation exports share the process's one database connection and
 * use it one call at a time: a thread's call waits while another thread's
 * call runs, as processes that share the file take turns.
 *
 * Unloading: dlclose, once no other handle holds the library, unloads it and
 * closes its database; every handle and text it returned is then invalid. A
 * later dlopen loads the correction data and chooses the database file anew.
 */
#ifndef QVCORRECTOR_H
#define QVCORRECTOR_H

#if !defined(__GNUC__)
#error "qvcorrector.h needs GCC or Clang, or a compiler that accepts their extensions"
#endif
#if defined(__cplusplus)
#if __cplusplus < 201103L
#error "qvcorrector.h needs C++11 or later"
#endif
#elif !defined(__STDC_VERSION__) || __STDC_VERSION__ < 199901L
#error "qvcorrector.h needs C99 or later"
#endif

#include <stdint.h>

/* ======================================================================
 * Version
 * ====================================================================== */

#define QV_VERSION_MAJOR 1
#define QV_VERSION_MINOR 11
#define QV_VERSION_PATCH 0
#define QV_VERSION_BUILD 0

/* One byte per part, the major part in the highest byte: 0x010B0000. */
#define QV_VERSION_NUMBER                                                      \
    (((uint32_t)QV_VERSION_MAJOR << 24) | ((uint32_t)QV_VERSION_MINOR << 16) | \
     ((uint32_t)QV_VERSION_PATCH << 8) | (uint32_t)QV_VERSION_BUILD)

#define QV_API __attribute__((visibility("default")))

/* Layout checks: C++11 and C11 have static assertions; C99 gets a typedef
 * of an array whose size is negative when the condition fails. */
#if defined(__cplusplus)
#define QV_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define QV_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
#define QV_STATIC_ASSERT_JOIN_(a, b) a##b
#define QV_STATIC_ASSERT_JOIN(a, b)  QV_STATIC_ASSERT_JOIN_(a, b)
#define QV_STATIC_ASSERT(cond, msg) \
    typedef char QV_STATIC_ASSERT_JOIN(qv_static_assert_, __COUNTER__)[(cond) ? 1 : -1]
#endif

/* ======================================================================
 * Result codes and shared types
 * ====================================================================== */

/*
 * QVError: the 32-bit result code of the exports. Failure codes have the top
 * bit set. Only QVSuccess, QVErrorFailed, QVErrorNullPointer and
 * QVErrorOutOfRange are returned by an export; the others name internal
 * outcomes and are listed so that the values stay reserved.
 */
/* The codes stand aligned, as a table. */
/* clang-format off */
#ifdef __cplusplus
enum QVError : uint32_t {
    QVSuccess             = 0x00000000u, /* success */
    QVErrorFailed         = 0x80000000u, /* not found, refused, database error */
    QVErrorNullPointer    = 0x80000001u, /* a required pointer is null */
    QVErrorBufferTooSmall = 0x80000003u, /* the caller's buffer is too small */
    QVErrorOutOfRange     = 0x8000000Bu, /* enumeration index out of range, or failed */
    QVErrorCipherLength   = 0x8000001Bu, /* ciphertext length not a multiple of 16 */
    QVErrorCipherPadding  = 0x8000001Cu, /* padding invalid after deciphering */
    QVErrorCipherKeySize  = 0x8000001Du  /* key length other than 16, 24 or 32 */
};
#else
typedef uint32_t QVError;
#define QVSuccess             ((QVError)0x00000000u) /* success */
#define QVErrorFailed         ((QVError)0x80000000u) /* not found, refused, database error */
#define QVErrorNullPointer    ((QVError)0x80000001u) /* a required pointer is null */
#define QVErrorBufferTooSmall ((QVError)0x80000003u) /* the caller's buffer is too small */
#define QVErrorOutOfRange     ((QVError)0x8000000Bu) /* enumeration index out of range, or failed */
#define QVErrorCipherLength   ((QVError)0x8000001Bu) /* ciphertext length not a multiple of 16 */
#define QVErrorCipherPadding  ((QVError)0x8000001Cu) /* padding invalid after deciphering */
#define QVErrorCipherKeySize  ((QVError)0x8000001Du) /* key length other than 16, 24 or 32 */
#endif
/* clang-format on */

/*
 * QVDeviceID: the 32-bit identifier of a measuring device (a sensor or a
 * reference sensor). It has no named values. Correction-data lookups treat
 * 7 as 5, 13 as 12 and 18 as 17; the correlation store keeps every value
 * unchanged, written as a signed 32-bit integer.
 *
 * In C++ it is an enumeration, which an int does not convert to: write
 * QVGetPaperWhiteCorrector(QVDeviceID(5), 0), not QVGetPaperWhiteCorrector(5, 0).
 * In C it is an integer type and takes a plain 5.
 */
#ifdef __cplusplus
enum QVDeviceID : int32_t {};
#else
typedef int32_t QVDeviceID;
#endif

/*
 * MeasuredValue: one measurement, eighteen 8-byte fields. The library reads
 * and writes only the tristimulus values X, Y, Z and the chromaticity x, y;
 * the other thirteen fields belong to the host and are carried through.
 */
typedef struct MeasuredValue {
    double lead[7];  /* bytes 0 to 55: carried through */
    double X;        /* tristimulus X */
    double Y;        /* tristimulus Y */
    double Z;        /* tristimulus Z */
    double x;        /* chromaticity x */
    double y;        /* chromaticity y */
    double trail[6]; /* bytes 96 to 143: carried through */
} MeasuredValue;

QV_STATIC_ASSERT(sizeof(MeasuredValue) == 144, "MeasuredValue is 144 bytes");
QV_STATIC_ASSERT(__builtin_offsetof(MeasuredValue, X) == 56, "X at byte 56");
QV_STATIC_ASSERT(__builtin_offsetof(MeasuredValue, Y) == 64, "Y at byte 64");
QV_STATIC_ASSERT(__builtin_offsetof(MeasuredValue, Z) == 72, "Z at byte 72");
QV_STATIC_ASSERT(__builtin_offsetof(MeasuredValue, x) == 80, "x at byte 80");
QV_STATIC_ASSERT(__builtin_offsetof(MeasuredValue, y) == 88, "y at byte 88");

/*
 * QVCorrector: the handle of a corrector. The library owns every corrector it
 * hands out; a handle stays valid, and its corrector unchanged, until the
 * library unloads. The host never frees one. Null means no corrector.
 */
#ifdef __cplusplus
class QVCorrector;
#else
typedef struct QVCorrector QVCorrector;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Corrector family
 * ====================================================================== */

/*
 * QVCorrectorVersion: the library's version.
 *
 * Returns QV_VERSION_NUMBER, 0x010B0000 for version 1.11.0.0: one byte per
 * part, the major part in the highest byte. Never loads correction data.
 */
QV_API uint32_t QVCorrectorVersion(void);

/*
 * QVCorrectMeasuredValue: correct one measured value.
 *
 * Copies *in, applies the corrector and writes the whole corrected record to
 * *out. A matrix corrector (emission or derived) multiplies X, Y, Z by its
 * matrix, then clamps them at zero and computes the chromaticity. A
 * paper-white corrector clamps X, Y, Z at zero, computes the chromaticity,
 * adds its shift to x and y, and recomputes X and Z from Y and the shifted
 * x, y. The plain corrector clamps and computes the chromaticity. The
 * chromaticity of X = Y = Z = 0 is x = y = 0.
 * `in` and `out` may point to the same record. Never loads correction data,
 * never allocates; any number of threads may use one handle at once.
 *
 * Returns:
 *   QVSuccess           the corrected record was written to *out.
 *   QVErrorNullPointer  corrector, in or out is null; nothing is written.
 */
QV_API QVError QVCorrectMeasuredValue(QVCorrector* corrector, const MeasuredValue* in,
                                      MeasuredValue* out);

/*
 * QVGetMatrix: the 3x3 matrix of a matrix corrector.
 *
 * For an emission corrector or a derived corrector, writes its nine elements
 * in row order: the element of row i and column j goes to matrix[3 * i + j].
 *
 * Returns 1 when the matrix was written; 0, writing nothing, when corrector
 * is null or not a matrix corrector (the plain corrector, a paper-white
 * corrector), or when matrix is null.
 */
QV_API int QVGetMatrix(QVCorrector* corrector, double* matrix);

/*
 * QVGetShift: the chromaticity shift of a paper-white corrector.
 *
 * Writes the x shift to *x and the y shift to *y.
 *
 * Returns 1 when both were written; 0, writing nothing, when corrector is
 * null or not a paper-white corrector, or when x or y is null.
 */
QV_API int QVGetShift(QVCorrector* corrector, double* x, double* y);

/* ---- Correction data: source, version and the plain corrector ------- */

/*
 * QVSetExternalCorrectionDataFilePath: choose a correction-data file.
 *
 * Sets the path of the file tried first when the correction data load, before
 * `correction_data` beside the host executable and the built-in data. The
 * data load once, on the first call that needs them; a path set after that
 * changes nothing the library reports. The text "embedded:" names the
 * built-in data; a relative path is taken from the current directory. A
 * path set while another thread's call is loading the data may come too late
 * for that load.
 *
 * Returns nothing. A null path is ignored and the earlier path stays; an
 * empty text removes the path, so that the file beside the executable is
 * tried first.
 */
QV_API void QVSetExternalCorrectionDataFilePath(const char* path);

/*
 * QVGetCorrectionDataSrc: where the correction data came from.
 *
 * Loads the correction data on the first call. Files larger than 16 MiB, and
 * paths that name no regular file (a directory, a FIFO), are passed over like
 * files that do not open.
 *
 * Returns the source that loaded: the external path as it was set, the path
 * of `correction_data` beside the host executable, or "embedded:" for the
 * built-in data; "" when no source held valid data (every lookup then finds
 * nothing). Never null; the text stays valid until the library unloads.
 */
QV_API const char* QVGetCorrectionDataSrc(void);

/*
 * QVGetCorrectionDataVersionStr: the version text of the correction data.
 *
 * Loads the correction data on the first call.
 *
 * Returns the version field of the loaded data's meta line. When no source
 * loaded, the version of the last source whose meta line was valid, or "".
 * Never null; the text stays valid until the library unloads.
 */
QV_API const char* QVGetCorrectionDataVersionStr(void);

/*
 * QVGetPlainCorrector: the plain corrector.
 *
 * Loads the correction data on the first call. The plain corrector clamps X,
 * Y and Z at zero and computes the chromaticity; it applies no matrix and no
 * shift, and exists whether or not any correction data loaded.
 *
 * Returns the same non-null handle on every call.
 */
QV_API QVCorrector* QVGetPlainCorrector(void);

/* ---- Emission, paper-white and derived correctors -------------------- */

/*
 * The lookups below take `kind` where they need one: 0 for the 2-degree
 * observer, 1 for the 10-degree observer; any other kind finds nothing.
 * They search the correction data under the device id the request gives,
 * except that 7 is searched as 5, 13 as 12 and 18 as 17; a data row whose
 * sensor id is 7, 13 or 18 is never found. The model must match the row's
 * byte for byte (case and spaces count). Each export loads
 * the correction data on its first call, before it looks at any argument.
 */

/*
 * QVGetEmissionCorrector: the emission corrector of a device, monitor model
 * and revision.
 *
 * Searches the 2-degree rows (kind 0) or the 10-degree rows (kind 1) of the
 * device and model, in row order. The first row with exactly revision rev
 * wins; when there is none, the last row, in row order, with a lower
 * revision (not the highest one).
 *
 * Returns the handle of a matrix corrector; null when no row matches, when
 * kind is neither 0 nor 1, or when model is null.
 */
QV_API QVCorrector* QVGetEmissionCorrector(QVDeviceID id, int kind, const char* model,
                                           uint16_t rev);

/*
 * QVEmissionCorrectorExists: whether the correction data hold an emission
 * row for exactly this device, monitor model and revision.
 *
 * Unlike QVGetEmissionCorrector, a lower revision does not count: this can
 * answer 0 for a request for which QVGetEmissionCorrector gives a corrector.
 *
 * Returns 1 when such a row exists; 0 when none does, when kind is neither
 * 0 nor 1, or when model is null.
 */
QV_API int QVEmissionCorrectorExists(QVDeviceID id, int kind, const char* model, uint16_t rev);

/*
 * QVGetPaperWhiteCorrector: the paper-white corrector of a device.
 *
 * The first 2-degree (kind 0) or 10-degree (kind 1) paper-white row of the
 * device, in row order; monitor model and revision play no part. Its shift
 * is read with QVGetShift.
 *
 * Returns the handle of a paper-white corrector; null when the device has no
 * such row or when kind is neither 0 nor 1.
 */
QV_API QVCorrector* QVGetPaperWhiteCorrector(QVDeviceID id, int kind);

/*
 * The four derived correctors. With M2 and M10 the matrices of the 2-degree
 * and the 10-degree emission correctors that QVGetEmissionCorrector gives for
 * the same device, model and revision:
 *
 *   export                                           matrix             for values corrected with
 *   QVGet10DegCorrectorFor2DegCorrectedMeasurement   M10 x inverse(M2)  M2, giving M10's result
 *   QVGetPlainCorrectorFor2DegCorrectedMeasurement   inverse(M2)        M2, giving the raw value
 *   QVGet2DegCorrectorFor10DegCorrectedMeasurement   M2 x inverse(M10)  M10, giving M2's result
 *   QVGetPlainCorrectorFor10DegCorrectedMeasurement  inverse(M10)       M10, giving the raw value
 *
 * (The identities hold for values that no correction clamped at zero.)
 * Each derived corrector is built once per request (the device id as given,
 * 7 and 5 being separate requests; the model; the revision) and then returned
 * again: the same request gives the same handle. It carries the requested
 * id and revision, even when a row of a lower revision was used. A request
 * that finds a needed emission row missing, or whose matrix to invert is
 * singular, gives null and is not remembered, so a later call searches
 * again. Singular means that the elimination (Gauss-Jordan, exchanging a
 * zero pivot with the first lower row that is not zero in its column) meets
 * a column without a nonzero pivot; a matrix that is singular only in exact
 * arithmetic can still invert, to very large elements. Any number of
 * threads may call these four exports at once: one lock guards their caches.
 */

/*
 * QVGet10DegCorrectorFor2DegCorrectedMeasurement: carries a value corrected
 * with the 2-degree emission corrector to the value the 10-degree one gives.
 *
 * Needs both emission correctors of the request; the matrix is
 * M10 x inverse(M2).
 *
 * Returns the handle of a matrix corrector; null when either emission
 * corrector is missing, when M2 is singular, or when model is null.
 */
QV_API QVCorrector* QVGet10DegCorrectorFor2DegCorrectedMeasurement(QVDeviceID id, const char* model,
                                                                   uint16_t rev);

/*
 * QVGetPlainCorrectorFor2DegCorrectedMeasurement: carries a value corrected
 * with the 2-degree emission corrector back to the raw measurement.
 *
 * Needs the 2-degree emission corrector of the request; the matrix is
 * inverse(M2).
 *
 * Returns the handle of a matrix corrector; null when the 2-degree emission
 * corrector is missing, when M2 is singular, or when model is null.
 */
QV_API QVCorrector* QVGetPlainCorrectorFor2DegCorrectedMeasurement(QVDeviceID id, const char* model,
                                                                   uint16_t rev);

/*
 * QVGet2DegCorrectorFor10DegCorrectedMeasurement: carries a value corrected
 * with the 10-degree emission corrector to the value the 2-degree one gives.
 *
 * Needs both emission correctors of the request; the matrix is
 * M2 x inverse(M10).
 *
 * Returns the handle of a matrix corrector; null when either emission
 * corrector is missing, when M10 is singular, or when model is null.
 */
QV_API QVCorrector* QVGet2DegCorrectorFor10DegCorrectedMeasurement(QVDeviceID id, const char* model,
                                                                   uint16_t rev);

/*
 * QVGetPlainCorrectorFor10DegCorrectedMeasurement: carries a value corrected
 * with the 10-degree emission corrector back to the raw measurement.
 *
 * Needs the 10-degree emission corrector of the request; the matrix is
 * inverse(M10).
 *
 * Returns the handle of a matrix corrector; null when the 10-degree emission
 * corrector is missing, when M10 is singular, or when model is null.
 */
QV_API QVCorrector* QVGetPlainCorrectorFor10DegCorrectedMeasurement(QVDeviceID id,
                                                                    const char* model,
                                                                    uint16_t rev);

/* ======================================================================
 * Correlation family
 * ====================================================================== */

/* ---- Records: dates ------------------------------------------------- */

/*
 * Pelta_Date: a date to the minute (no seconds), as the correlation store
 * keeps it. The store writes it as SQLite's datetime() text, UTC when the
 * store takes the current time itself.
 */
typedef struct Pelta_Date {
    uint16_t year;  /* e.g. 2024 */
    uint8_t month;  /* 1 to 12 */
    uint8_t day;    /* 1 to 31 */
    uint8_t hour;   /* 0 to 23 */
    uint8_t minute; /* 0 to 59 */
} Pelta_Date;

QV_STATIC_ASSERT(sizeof(Pelta_Date) == 6, "Pelta_Date is 6 bytes");
QV_STATIC_ASSERT(__builtin_offsetof(Pelta_Date, year) == 0, "year at byte 0");
QV_STATIC_ASSERT(__builtin_offsetof(Pelta_Date, month) == 2, "month at byte 2");
QV_STATIC_ASSERT(__builtin_offsetof(Pelta_Date, day) == 3, "day at byte 3");
QV_STATIC_ASSERT(__builtin_offsetof(Pelta_Date, hour) == 4, "hour at byte 4");
QV_STATIC_ASSERT(__builtin_offsetof(Pelta_Date, minute) == 5, "minute at byte 5");

/* ---- Records: Pelta and Orvix correlation data ----------------------- */

/*
 * QVPeltaCorrelationData: a correlation record of the Pelta kind, 176
 * numbers. The library gives no member a meaning; it stores the record as a
 * text of "|"-separated fields and reads it back. Doubles keep six significant
 * digits through the store, integer1 is kept exactly.
 *
 * Non-finite doubles are stored as "inf", "-inf" and "nan" and read back as
 * positive or negative infinity and as a quiet NaN (the sign and payload of a
 * NaN are not kept).
 *
 * A triple is three consecutive doubles: triple k of a member is its
 * elements 3k, 3k+1 and 3k+2. Members scalar1 to series form the first block,
 * triplesA to tail2 the second.
 */
typedef struct QVPeltaCorrelationData {
    double scalar1;
    double scalar2;
    int32_t integer1;
    double series[54];
    double triplesA[27]; /* 9 triples */
    double triplesB[27]; /* 9 triples */
    double singles[9];
    double triplesC[27]; /* 9 triples */
    double triplesD[27]; /* 9 triples */
    double tail1;
    double tail2;
} QVPeltaCorrelationData;

/*
 * QVPeltaCorrelationDataEx: the long form of the Pelta record. Its first
 * members are those of QVPeltaCorrelationData, in the same layout; two more
 * follow. extraWord is kept exactly, extraValue to six significant digits.
 * The short-form exports store both as zero.
 */
typedef struct QVPeltaCorrelationDataEx {
    double scalar1;
    double scalar2;
    int32_t integer1;
    double series[54];
    double triplesA[27]; /* 9 triples */
    double triplesB[27]; /* 9 triples */
    double singles[9];
    double triplesC[27]; /* 9 triples */
    double triplesD[27]; /* 9 triples */
    double tail1;
    double tail2;
    double extraValue;
    uint16_t extraWord;
} QVPeltaCorrelationDataEx;

#define QV_PELTA_LAYOUT(type)                                                                  \
    QV_STATIC_ASSERT(__builtin_offsetof(type, scalar1) == 0, #type ": scalar1 at byte 0");     \
    QV_STATIC_ASSERT(__builtin_offsetof(type, scalar2) == 8, #type ": scalar2 at byte 8");     \
    QV_STATIC_ASSERT(__builtin_offsetof(type, integer1) == 16, #type ": integer1 at byte 16"); \
    QV_STATIC_ASSERT(__builtin_offsetof(type, series) == 24, #type ": series at byte 24");     \
    QV_STATIC_ASSERT(__builtin_offsetof(type, triplesA) == 456, #type ": triplesA at 456");    \
    QV_STATIC_ASSERT(__builtin_offsetof(type, triplesB) == 672, #type ": triplesB at 672");    \
    QV_STATIC_ASSERT(__builtin_offsetof(type, singles) == 888, #type ": singles at 888");      \
    QV_STATIC_ASSERT(__builtin_offsetof(type, triplesC) == 960, #type ": triplesC at 960");    \
    QV_STATIC_ASSERT(__builtin_offsetof(type, triplesD) == 1176, #type ": triplesD at 1176");  \
    QV_STATIC_ASSERT(__builtin_offsetof(type, tail1) == 1392, #type ": tail1 at 1392");        \
    QV_STATIC_ASSERT(__builtin_offsetof(type, tail2) == 1400, #type ": tail2 at 1400")
QV_PELTA_LAYOUT(QVPeltaCorrelationData);
QV_PELTA_LAYOUT(QVPeltaCorrelationDataEx);
#undef QV_PELTA_LAYOUT
QV_STATIC_ASSERT(sizeof(QVPeltaCorrelationData) == 1408, "QVPeltaCorrelationData is 1408 bytes");
QV_STATIC_ASSERT(__builtin_offsetof(QVPeltaCorrelationDataEx, extraValue) == 1408,
                 "QVPeltaCorrelationDataEx: extraValue at byte 1408");
QV_STATIC_ASSERT(__builtin_offsetof(QVPeltaCorrelationDataEx, extraWord) == 1416,
                 "QVPeltaCorrelationDataEx: extraWord at byte 1416");
QV_STATIC_ASSERT(sizeof(QVPeltaCorrelationDataEx) == 1424,
                 "QVPeltaCorrelationDataEx is 1424 bytes");

/*
 * QVOrvixCorrelationData: a correlation record of the Orvix kind, 171
 * numbers. The library gives no member a meaning; it stores the record as a
 * text of "|"-separated fields, after the tag "Orvix", and reads it back.
 * Through the store header1 and header2 keep six significant digits and
 * header3 is kept exactly; header4 to header6 come back as the integer at the
 * head of their six-digit text (2.75 as 2, 2.5e+06 as 2, 250 as 250); the
 * doubles from values to groupTable keep eight decimals.
 *
 * Non-finite doubles are stored as "inf", "-inf" and "nan" and read back as
 * positive or negative infinity and as a quiet NaN; in header4 to header6,
 * which read back as integers, they come back as 0.
 *
 * A group is six consecutive doubles.
 */
typedef struct QVOrvixCorrelationData {
    double header1;
    double header2;
    int32_t header3;
    double header4;
    double header5;
    double header6;
    double values[15];
    double groupSet[4][6];      /* 4 groups */
    double groupTable[7][3][6]; /* 7 entries of 3 groups */
} QVOrvixCorrelationData;

QV_STATIC_ASSERT(sizeof(QVOrvixCorrelationData) == 1368, "QVOrvixCorrelationData is 1368 bytes");
QV_STATIC_ASSERT(__builtin_offsetof(QVOrvixCorrelationData, header1) == 0, "header1 at byte 0");
QV_STATIC_ASSERT(__builtin_offsetof(QVOrvixCorrelationData, header2) == 8, "header2 at byte 8");
QV_STATIC_ASSERT(__builtin_offsetof(QVOrvixCorrelationData, header3) == 16, "header3 at byte 16");
QV_STATIC_ASSERT(__builtin_offsetof(QVOrvixCorrelationData, header4) == 24, "header4 at byte 24");
QV_STATIC_ASSERT(__builtin_offsetof(QVOrvixCorrelationData, header5) == 32, "header5 at byte 32");
QV_STATIC_ASSERT(__builtin_offsetof(QVOrvixCorrelationData, header6) == 40, "header6 at byte 40");
QV_STATIC_ASSERT(__builtin_offsetof(QVOrvixCorrelationData, values) == 48, "values at byte 48");
QV_STATIC_ASSERT(__builtin_offsetof(QVOrvixCorrelationData, groupSet) == 168,
                 "groupSet at byte 168");
QV_STATIC_ASSERT(__builtin_offsetof(QVOrvixCorrelationData, groupTable) == 360,
                 "groupTable at byte 360");

/* ---- Records: correlation info and correlation-matrix info ----------- */

/*
 * QVCorrelationInfo: the six identifiers and the revision of one correlation
 * record (a row of the store) or of one latest-record pointer of a sensor.
 * The library sets every byte of the record to zero before it writes a field.
 * A text field holds the first min(length, width) bytes of its text: a text
 * shorter than the field is terminated inside it, a text as long as the field
 * or longer fills it and has no terminator there, so read at most the
 * field's width.
 */
typedef struct QVCorrelationInfo {
    QVDeviceID sensorID;            /* the sensor's device id */
    char sensorSerial[33];          /* the sensor's serial */
    QVDeviceID referenceSensorID;   /* the reference sensor's device id */
    char referenceSensorSerial[33]; /* the reference sensor's serial */
    char monitorProduct[33];        /* the monitor's product name */
    char monitorSerial[18];         /* the monitor's serial */
    uint16_t rev;                   /* the revision */
} QVCorrelationInfo;

QV_STATIC_ASSERT(sizeof(QVCorrelationInfo) == 132, "QVCorrelationInfo is 132 bytes");
QV_STATIC_ASSERT(__builtin_offsetof(QVCorrelationInfo, sensorID) == 0, "sensorID at byte 0");
QV_STATIC_ASSERT(__builtin_offsetof(QVCorrelationInfo, sensorSerial) == 4,
                 "sensorSerial at byte 4");
QV_STATIC_ASSERT(__builtin_offsetof(QVCorrelationInfo, referenceSensorID) == 40,
                 "referenceSensorID at byte 40");
QV_STATIC_ASSERT(__builtin_offsetof(QVCorrelationInfo, referenceSensorSerial) == 44,
                 "referenceSensorSerial at byte 44");
QV_STATIC_ASSERT(__builtin_offsetof(QVCorrelationInfo, monitorProduct) == 77,
                 "monitorProduct at byte 77");
QV_STATIC_ASSERT(__builtin_offsetof(QVCorrelationInfo, monitorSerial) == 110,
                 "monitorSerial at byte 110");
QV_STATIC_ASSERT(__builtin_offsetof(QVCorrelationInfo, rev) == 128, "rev at byte 128");

/*
 * QVCorrelationMatrixInfo: the identifiers and the revision of one
 * correlation matrix or of one latest-matrix pointer. It carries neither the
 * sensor's serial, the monitor serial, the date nor the matrix. Zeroed and
 * filled by the same rules as QVCorrelationInfo: at most 33 bytes per text
 * field, terminated inside the field only when the text is shorter.
 */
typedef struct QVCorrelationMatrixInfo {
    QVDeviceID sensorID;            /* the sensor's device id */
    QVDeviceID referenceSensorID;   /* the reference sensor's device id */
    char referenceSensorSerial[33]; /* the reference sensor's serial */
    char monitorProduct[33];        /* the monitor's product name */
    uint16_t rev;                   /* the revision */
} QVCorrelationMatrixInfo;

QV_STATIC_ASSERT(sizeof(QVCorrelationMatrixInfo) == 76, "QVCorrelationMatrixInfo is 76 bytes");
QV_STATIC_ASSERT(__builtin_offsetof(QVCorrelationMatrixInfo, sensorID) == 0, "sensorID at byte 0");
QV_STATIC_ASSERT(__builtin_offsetof(QVCorrelationMatrixInfo, referenceSensorID) == 4,
                 "referenceSensorID at byte 4");
QV_STATIC_ASSERT(__builtin_offsetof(QVCorrelationMatrixInfo, referenceSensorSerial) == 8,
                 "referenceSensorSerial at byte 8");
QV_STATIC_ASSERT(__builtin_offsetof(QVCorrelationMatrixInfo, monitorProduct) == 41,
                 "monitorProduct at byte 41");
QV_STATIC_ASSERT(__builtin_offsetof(QVCorrelationMatrixInfo, rev) == 74, "rev at byte 74");

/* ---- Latest correlation id and correlation date ---------------------- */

/*
 * QVGetLatestCorrelationID: the id of the correlation record added last for
 * six identifiers and a revision.
 *
 * Looks up the latest pointer of the sensor, the reference sensor and the
 * monitor (texts compared byte for byte) created under revision rev, and
 * writes the id of the record it names to *correlationID. The pointer keeps
 * the revision of the first add for the six identifiers and names the last
 * add whatever its revision, so a later revision finds no pointer.
 *
 * Returns:
 *   QVSuccess      the pointer exists; its id was written when correlationID
 *                  is not null.
 *   QVErrorFailed  no such pointer, the database failed, or a text is null;
 *                  nothing is written.
 *
 * correlationID may be null: the call then only asks whether the pointer
 * exists. The four texts are required.
 */
QV_API QVError QVGetLatestCorrelationID(QVDeviceID sensorID, const char* sensorSerial,
                                        QVDeviceID referenceSensorID,
                                        const char* referenceSensorSerial,
                                        const char* monitorProduct, const char* monitorSerial,
                                        uint16_t rev, uint32_t* correlationID);

/*
 * QVGetCorrelationDataDate: the date of a correlation record.
 *
 * Reads the stored date of record correlationID into *date, to the minute.
 * A stored date without a time (none was stored, or only the day) leaves
 * *date as it was; a time without its seconds leaves the hour and minute
 * as they were.
 *
 * Returns:
 *   QVSuccess      the record exists.
 *   QVErrorFailed  no record has that id, the database failed, or date is
 *                  null; nothing is written.
 *
 * date is required.
 */
QV_API QVError QVGetCorrelationDataDate(uint32_t correlationID, Pelta_Date* date);

/* ---- Pelta correlation records --------------------------------------- */

/*
 * The Pelta and Orvix adds and reads print the message of a failure (SQLite's
 * error text, or nothing for a refused date) to standard output, without a
 * newline. Threads of one process take turns at the database connection, one
 * call at a time, as processes that share the file do.
 */

/*
 * QVAddPeltaCorrelationDataEx: add a Pelta correlation record, dated now.
 *
 * Stores data as a Pelta text with the six identifiers and rev, dated with
 * the current UTC time, and points the latest record of the six identifiers
 * at it. No date test takes place. The add is one transaction: when it fails,
 * no row is left behind and nothing is written through correlationID.
 *
 * Returns:
 *   QVSuccess      the record was added; its id written to *correlationID.
 *   QVErrorFailed  a text is null, or the database failed; nothing written.
 *
 * sensorSerial, referenceSensorSerial, monitorProduct and monitorSerial are
 * required. correlationID may be null: the new id is then not reported.
 */
QV_API QVError QVAddPeltaCorrelationDataEx(QVDeviceID sensorID, const char* sensorSerial,
                                           QVDeviceID referenceSensorID,
                                           const char* referenceSensorSerial,
                                           const char* monitorProduct, const char* monitorSerial,
                                           uint16_t rev, QVPeltaCorrelationDataEx data,
                                           uint32_t* correlationID);

/*
 * QVAddPeltaCorrelationDataWithDateEx: add a Pelta correlation record with
 * its date.
 *
 * As QVAddPeltaCorrelationDataEx, but the row carries the minute of date.
 * When the latest record of the six identifiers and rev exists and its date
 * can be read, date must fall in a later minute, else the add is refused.
 * When the latest record no longer exists, or its date cannot be looked up,
 * the add proceeds; a stored date that does not parse counts as the earliest
 * date.
 *
 * Returns:
 *   QVSuccess      the record was added; its id written to *correlationID.
 *   QVErrorFailed  refused (date not later), a text is null, or the database
 *                  failed; nothing is added or written.
 *
 * The four texts are required. correlationID may be null.
 */
QV_API QVError QVAddPeltaCorrelationDataWithDateEx(
    QVDeviceID sensorID, const char* sensorSerial, QVDeviceID referenceSensorID,
    const char* referenceSensorSerial, const char* monitorProduct, const char* monitorSerial,
    uint16_t rev, QVPeltaCorrelationDataEx data, Pelta_Date date, uint32_t* correlationID);

/*
 * QVGetPeltaCorrelationDataEx: read a Pelta correlation record by its id.
 *
 * Reads the record stored under correlationID into *data. A text of 176 or
 * 177 fields (stored without the two last members) reads with extraValue and
 * extraWord zero.
 *
 * Returns:
 *   QVSuccess      the record was read, or no row has that id (then *data is
 *                  left as it was).
 *   QVErrorFailed  the row is not a Pelta record (fewer than 176 fields, as an
 *                  Orvix record), or the database failed; *data untouched.
 *
 * data may be null: nothing is written, and the result is QVSuccess unless
 * the database failed.
 */
QV_API QVError QVGetPeltaCorrelationDataEx(uint32_t correlationID, QVPeltaCorrelationDataEx* data);

#ifdef __cplusplus
} /* extern "C" */

/*
 * The short forms of the three Pelta exports above. They have C++ linkage:
 * their exported names are decorated with their parameter types.
 */

/*
 * QVAddPeltaCorrelationData: add a Pelta correlation record of the short
 * form, dated now.
 *
 * As QVAddPeltaCorrelationDataEx with the long form of data whose extraValue
 * and extraWord are zero.
 *
 * Returns:
 *   QVSuccess      the record was added; its id written to *correlationID.
 *   QVErrorFailed  a text is null, or the database failed; nothing is added
 *                  or written.
 *
 * The four texts are required. correlationID may be null.
 */
QV_API QVError QVAddPeltaCorrelationData(QVDeviceID sensorID, const char* sensorSerial,
                                         QVDeviceID referenceSensorID,
                                         const char* referenceSensorSerial,
                                         const char* monitorProduct, const char* monitorSerial,
                                         uint16_t rev, QVPeltaCorrelationData data,
                                         uint32_t* correlationID);

/*
 * QVAddPeltaCorrelationDataWithDate: add a Pelta correlation record of the
 * short form with its date.
 *
 * As QVAddPeltaCorrelationDataWithDateEx with the long form of data whose
 * extraValue and extraWord are zero; the same date rule applies.
 *
 * Returns:
 *   QVSuccess      the record was added; its id written to *correlationID.
 *   QVErrorFailed  refused (date not later), a text is null, or the database
 *                  failed; nothing is added or written.
 *
 * The four texts are required. correlationID may be null.
 */
QV_API QVError QVAddPeltaCorrelationDataWithDate(
    QVDeviceID sensorID, const char* sensorSerial, QVDeviceID referenceSensorID,
    const char* referenceSensorSerial, const char* monitorProduct, const char* monitorSerial,
    uint16_t rev, QVPeltaCorrelationData data, Pelta_Date date, uint32_t* correlationID);

/*
 * QVGetPeltaCorrelationData: read a Pelta correlation record by its id, in
 * the short form.
 *
 * Reads the record stored under correlationID and writes its first members
 * (scalar1 to tail2) to *data. When no row has that id, *data is set to all
 * zeros.
 *
 * Returns:
 *   QVSuccess      the record was read, or no row has that id (all zeros).
 *   QVErrorFailed  data is null, the row is not a Pelta record (fewer than
 *                  176 fields), or the database failed; *data untouched.
 */
QV_API QVError QVGetPeltaCorrelationData(uint32_t correlationID, QVPeltaCorrelationData* data);

extern "C" {
#endif

/* ---- Orvix correlation records --------------------------------------- */

/*
 * QVAddOrvixCorrelationData: add an Orvix correlation record.
 *
 * Stores *data as an Orvix text with the six identifiers and rev and points
 * the latest record of the six identifiers at it. With a date, the row
 * carries its minute, and the add is refused unless date falls in a later
 * minute than the latest record of the six identifiers and rev; a latest
 * record that no longer exists refuses the add too. Without a date the row
 * is dated now (UTC) and no date test takes place. The add is one
 * transaction: when it fails, no row is left behind and nothing is written
 * through correlationID.
 *
 * Returns:
 *   QVSuccess      the record was added; its id written to *correlationID.
 *   QVErrorFailed  refused, a text or data is null, or the database failed;
 *                  nothing is added or written.
 *
 * The four texts and data are required. date may be null (dated now).
 * correlationID may be null: the new id is then not reported.
 */
QV_API QVError QVAddOrvixCorrelationData(QVDeviceID sensorID, const char* sensorSerial,
                                         QVDeviceID referenceSensorID,
                                         const char* referenceSensorSerial,
                                         const char* monitorProduct, const char* monitorSerial,
                                         uint16_t rev, const QVOrvixCorrelationData* data,
                                         const Pelta_Date* date, uint32_t* correlationID);

/*
 * QVGetOrvixCorrelationData: read an Orvix correlation record by its id.
 *
 * Reads the record stored under correlationID into *data.
 *
 * Returns:
 *   QVSuccess      the record was read.
 *   QVErrorFailed  no row has that id, data is null, the row is not an Orvix
 *                  record (its first field is not exactly "Orvix"), or the
 *                  database failed; *data untouched. A text that ends early
 *                  fails too, after its complete parts (the header, values,
 *                  groupSet) were stored.
 *
 * data is required.
 */
QV_API QVError QVGetOrvixCorrelationData(uint32_t correlationID, QVOrvixCorrelationData* data);

/* ---- Correlation look-ups by minute and by data ---------------------- */

/*
 * QVGetCorrelationID: the record taken in a given minute.
 *
 * Finds the correlation records and the correlation matrices of the six
 * identifiers (texts compared byte for byte, any revision) whose date lies in
 * the minute of *date, from second 00 to second 59 (UTC for records added
 * without a date). A matrix wins over every correlation record of the minute,
 * and among several the one added last wins. For a matrix, writes the
 * correlation id stored with it (unchecked) and its own id; for a correlation
 * record, its id and an emulation id of 0.
 *
 * Returns:
 *   QVSuccess      a match was found; *correlationID and *emulationID written.
 *   QVErrorFailed  nothing matches (a month of 0 or 13 matches nothing), the
 *                  database failed, or a pointer is null; nothing is written.
 *
 * All pointers are required.
 */
QV_API QVError QVGetCorrelationID(QVDeviceID sensorID, const char* sensorSerial,
                                  QVDeviceID referenceSensorID, const char* referenceSensorSerial,
                                  const char* monitorProduct, const char* monitorSerial,
                                  const Pelta_Date* date, uint32_t* correlationID,
                                  uint32_t* emulationID);

/*
 * QVGetCorrelationIDFromPeltaData: the stored Pelta record that holds given
 * data.
 *
 * Writes the id of the correlation record, added last, of the sensor and the
 * monitor (any reference sensor, revision and date) whose stored text equals
 * the text of *data. The text keeps six significant digits of each value, so
 * values that agree to that precision match; extraValue and extraWord take
 * part (records added in the short form stored them as zero).
 *
 * Returns:
 *   QVSuccess      a record matches; its id was written to *correlationID.
 *   QVErrorFailed  none matches, the database failed, or a pointer is null;
 *                  nothing is written.
 *
 * All pointers are required.
 */
QV_API QVError QVGetCorrelationIDFromPeltaData(QVDeviceID sensorID, const char* sensorSerial,
                                               const char* monitorProduct,
                                               const char* monitorSerial,
                                               const QVPeltaCorrelationDataEx* data,
                                               uint32_t* correlationID);

/* ---- Correlation info and enumeration -------------------------------- */

/*
 * QVGetCorrelationInfo: the identifiers of a correlation record.
 *
 * Zeroes *info and fills it with the six identifiers and the revision of
 * record correlationID (texts cut to their fields, see QVCorrelationInfo).
 *
 * Returns:
 *   QVSuccess      the record exists; *info was filled when info is not null.
 *   QVErrorFailed  no record has that id, or the database failed; nothing is
 *                  written.
 *
 * info may be null: the call then only asks whether the record exists.
 */
QV_API QVError QVGetCorrelationInfo(uint32_t correlationID, QVCorrelationInfo* info);

/*
 * QVEnumCorrelationInfo: the latest-record pointers of a sensor, one by one.
 *
 * The sensor and its serial have one pointer for each combination of
 * reference sensor and monitor that records were added for, in the order the
 * first add created them. Zeroes and fills *info with the identifiers and the
 * revision of pointer number index (from 0; the revision of the add that
 * created it) and writes the id of the record it names to *correlationID.
 * Call with index 0, 1, 2 ... until QVErrorOutOfRange.
 *
 * Returns:
 *   QVSuccess          the pointer exists; the outputs given were written.
 *   QVErrorOutOfRange  index is not below the number of pointers, the
 *                      database failed, or sensorSerial is null; nothing is
 *                      written.
 *
 * info and correlationID may each be null: that output is then not written.
 */
QV_API QVError QVEnumCorrelationInfo(QVDeviceID sensorID, const char* sensorSerial, uint32_t index,
                                     QVCorrelationInfo* info, uint32_t* correlationID);

/* ---- Correlation matrices -------------------------------------------- */

/*
 * QVAddCorrelationMatrix: store a correlation matrix.
 *
 * Adds the nine elements of matrix (kept to eight decimals) with the six
 * identifiers, the revision, dueState and correlationID (stored as given,
 * unchecked), dated *date or, when date is null, the current UTC time. The
 * latest-matrix pointer of sensorID, referenceSensorID,
 * referenceSensorSerial, monitorProduct and rev (the serials of sensor and
 * monitor take no part) then names the new matrix. A dated add must fall in
 * a later minute than the matrix that pointer names; otherwise it is refused
 * and "data is old" is printed. The add is atomic: a failure leaves nothing
 * behind, and adds from other processes take turns. A failure prints its message to
 * standard output without a newline.
 *
 * Returns:
 *   QVSuccess      the matrix was added; its id was written to *emulationID
 *                  when emulationID is not null.
 *   QVErrorFailed  the date is refused, the database failed, or a text or
 *                  matrix is null; nothing is added or written.
 *
 * date and emulationID may be null; the texts and matrix are required.
 */
QV_API QVError QVAddCorrelationMatrix(QVDeviceID sensorID, const char* sensorSerial,
                                      QVDeviceID referenceSensorID,
                                      const char* referenceSensorSerial, const char* monitorProduct,
                                      const char* monitorSerial, uint16_t rev, uint32_t dueState,
                                      uint32_t correlationID, const double* matrix,
                                      const Pelta_Date* date, uint32_t* emulationID);

/*
 * QVGetCorrelationMatrix: read a stored correlation matrix.
 *
 * Writes the nine elements of matrix emulationID to matrix[0] to matrix[8]
 * and the correlation id stored with it to *correlationID. An id that names
 * no matrix is not a failure: nothing is written. A failed query prints its
 * message to standard output without a newline.
 *
 * Returns:
 *   QVSuccess      the matrix was written, or no matrix has that id.
 *   QVErrorFailed  the stored text holds fewer than nine elements, the
 *                  database failed, or matrix is null; nothing is written.
 *
 * correlationID may be null; matrix is required (room for nine doubles).
 */
QV_API QVError QVGetCorrelationMatrix(uint32_t emulationID, double* matrix,
                                      uint32_t* correlationID);

/*
 * QVGetCorrelationMatrixDate: the date of a correlation matrix.
 *
 * Reads the stored date of matrix emulationID into *date, to the minute. A
 * stored date without a time (none was stored, or only the day) leaves
 * *date as it was; a time without its seconds leaves the hour and minute as
 * they were.
 *
 * Returns:
 *   QVSuccess      the matrix exists.
 *   QVErrorFailed  no matrix has that id, the database failed, or date is
 *                  null; nothing is written.
 *
 * date is required.
 */
QV_API QVError QVGetCorrelationMatrixDate(uint32_t emulationID, Pelta_Date* date);

/*
 * QVGetLatestCorrelationMatrixID: the matrix added last for five values.
 *
 * Writes the id that the latest-matrix pointer of sensorID,
 * referenceSensorID, referenceSensorSerial, monitorProduct and rev names.
 * Each revision has a pointer of its own.
 *
 * Returns:
 *   QVSuccess      the pointer exists; its id was written when emulationID is
 *                  not null.
 *   QVErrorFailed  no such pointer, the database failed, or a text is null;
 *                  nothing is written.
 *
 * emulationID may be null: the call then only asks whether the pointer
 * exists. The two texts are required.
 */
QV_API QVError QVGetLatestCorrelationMatrixID(QVDeviceID sensorID, QVDeviceID referenceSensorID,
                                              const char* referenceSensorSerial,
                                              const char* monitorProduct, uint16_t rev,
                                              uint32_t* emulationID);

/*
 * QVGetCorrelationMatrixInfo: the identifiers of a correlation matrix.
 *
 * Zeroes *info and fills it with the device ids, the reference sensor's
 * serial, the monitor product and the revision of matrix emulationID.
 *
 * Returns:
 *   QVSuccess      the matrix exists; *info was filled when info is not null.
 *   QVErrorFailed  no matrix has that id, or the database failed; nothing is
 *                  written.
 *
 * info may be null: the call then only asks whether the matrix exists.
 */
QV_API QVError QVGetCorrelationMatrixInfo(uint32_t emulationID, QVCorrelationMatrixInfo* info);

/*
 * QVEnumCorrelationMatrixInfo: the latest-matrix pointers of a sensor id,
 * monitor product and revision, one by one.
 *
 * Pointers come in the order the first add for each created them; a later
 * add re-points one without moving it. Zeroes and fills *info from pointer
 * number index (from 0) and writes the id of the matrix it names to
 * *emulationID. Call with index 0, 1, 2 ... until QVErrorOutOfRange.
 *
 * Returns:
 *   QVSuccess          the pointer exists; the outputs given were written.
 *   QVErrorOutOfRange  index is not below the number of pointers, the
 *                      database failed, or monitorProduct is null; nothing
 *                      is written.
 *
 * info and emulationID may each be null: that output is then not written.
 */
QV_API QVError QVEnumCorrelationMatrixInfo(QVDeviceID sensorID, const char* monitorProduct,
                                           uint16_t rev, uint32_t index,
                                           QVCorrelationMatrixInfo* info, uint32_t* emulationID);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* QVCORRECTOR_H */
