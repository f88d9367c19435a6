/*
 * libqvcorrector: correctors for colour measurements and a per-machine
 * correlation store.
 *
 * This header is the library's whole published interface. It is usable from
 * C (C99 and later) and from C++.
 *
 * Strings are narrow, NUL-terminated byte strings (UTF-8 on Linux); their
 * bytes are passed through unchanged and compared byte for byte. Strings the
 * library returns point into storage that it owns. Pointers are required
 * unless an export says that one may be null.
 */
#ifndef QVCORRECTOR_H
#define QVCORRECTOR_H

#include <stdint.h>

/* ======================================================================
 * Version
 * ====================================================================== */

#define QV_VERSION_MAJOR 1
#define QV_VERSION_MINOR 11
#define QV_VERSION_PATCH 0
#define QV_VERSION_BUILD 0

/* One byte per part, the major part in the highest byte: 0x010B0000. */
#define QV_VERSION_NUMBER                                                     \
    (((uint32_t)QV_VERSION_MAJOR << 24) | ((uint32_t)QV_VERSION_MINOR << 16) | \
     ((uint32_t)QV_VERSION_PATCH << 8) | (uint32_t)QV_VERSION_BUILD)

#define QV_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define QV_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define QV_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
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
#ifdef __cplusplus
enum QVError : uint32_t {
    QVSuccess             = 0x00000000u, /* success */
    QVErrorFailed         = 0x80000000u, /* not found, refused, database error */
    QVErrorNullPointer    = 0x80000001u, /* a required pointer is null */
    QVErrorBufferTooSmall = 0x80000003u, /* the caller's buffer is too small */
    QVErrorOutOfRange     = 0x8000000Bu, /* enumeration index out of range, or it failed */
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
#define QVErrorOutOfRange     ((QVError)0x8000000Bu) /* enumeration index out of range, or it failed */
#define QVErrorCipherLength   ((QVError)0x8000001Bu) /* ciphertext length not a multiple of 16 */
#define QVErrorCipherPadding  ((QVError)0x8000001Cu) /* padding invalid after deciphering */
#define QVErrorCipherKeySize  ((QVError)0x8000001Du) /* key length other than 16, 24 or 32 */
#endif

/*
 * QVDeviceID: the 32-bit identifier of a measuring device (a sensor or a
 * reference sensor). It has no named values. Correction-data lookups treat
 * 7 as 5, 13 as 12 and 18 as 17; the correlation store keeps every value
 * unchanged, written as a signed 32-bit integer.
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
    double lead[7];   /* bytes 0 to 55: carried through */
    double X;         /* tristimulus X */
    double Y;         /* tristimulus Y */
    double Z;         /* tristimulus Z */
    double x;         /* chromaticity x */
    double y;         /* chromaticity y */
    double trail[6];  /* bytes 96 to 143: carried through */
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
 * Copies *in, applies the corrector (clamping X, Y, Z at zero, applying a
 * matrix or a chromaticity shift according to the corrector's kind, and
 * computing the chromaticity) and writes the whole corrected record to *out.
 * `in` and `out` may point to the same record. Never loads correction data,
 * never allocates; any number of threads may use one handle at once.
 *
 * Returns:
 *   QVSuccess           the corrected record was written to *out.
 *   QVErrorNullPointer  corrector, in or out is null; nothing is written.
 */
QV_API QVError QVCorrectMeasuredValue(QVCorrector* corrector,
                                      const MeasuredValue* in,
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
 * built-in data; a relative path is taken from the current directory. Not
 * safe while another thread is inside the library.
 *
 * Returns nothing. A null path is ignored and the earlier path stays; an
 * empty text removes the path, so that the file beside the executable is
 * tried first.
 */
QV_API void QVSetExternalCorrectionDataFilePath(const char* path);

/*
 * QVGetCorrectionDataSrc: where the correction data came from.
 *
 * Loads the correction data on the first call. Files larger than 64 MiB, and
 * paths that name a directory, are passed over like files that do not open.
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
 * again. These four exports share their caches unlocked: a host calls them
 * from one thread at a time.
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
QV_API QVCorrector* QVGet10DegCorrectorFor2DegCorrectedMeasurement(QVDeviceID id,
                                                                   const char* model,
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
QV_API QVCorrector* QVGetPlainCorrectorFor2DegCorrectedMeasurement(QVDeviceID id,
                                                                   const char* model,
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
QV_API QVCorrector* QVGet2DegCorrectorFor10DegCorrectedMeasurement(QVDeviceID id,
                                                                   const char* model,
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

/* ---- Records: Pelta and Orvix correlation data ----------------------- */

/* ---- Records: correlation info and correlation-matrix info ----------- */

/* ---- Latest correlation id and correlation date ---------------------- */

/* ---- Pelta correlation records --------------------------------------- */

/* ---- Orvix correlation records --------------------------------------- */

/* ---- Correlation look-ups by minute and by data ---------------------- */

/* ---- Correlation info and enumeration -------------------------------- */

/* ---- Correlation matrices -------------------------------------------- */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* QVCORRECTOR_H */
