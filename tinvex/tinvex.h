/*
 * tinvex: chromaticity conversions on measurement records.
 *
 * Both functions take a record by value and return it with some fields
 * recomputed; every other field comes back unchanged. They keep no state and
 * may be called from any thread.
 */
#ifndef TINVEX_H
#define TINVEX_H

/* The library's version: its SONAME is libtinvex.so.TINVEX_VERSION. */
#define TINVEX_VERSION 1

#define TINVEX_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/*
 * TinvexValue: one measurement, eighteen doubles (144 bytes, no padding). The
 * conversions read and write only the tristimulus values X, Y, Z and the
 * chromaticity x, y; lead and trail come back as they were given.
 */
typedef struct TinvexValue {
    double lead[7];  /* bytes 0 to 55 */
    double X;        /* tristimulus X, byte 56 */
    double Y;        /* tristimulus Y, byte 64 */
    double Z;        /* tristimulus Z, byte 72 */
    double x;        /* chromaticity x, byte 80 */
    double y;        /* chromaticity y, byte 88 */
    double trail[6]; /* bytes 96 to 143 */
} TinvexValue;

/*
 * Chromaticity from tristimulus values (CIE 15):
 *
 *     x = X / (X + Y + Z)        y = Y / (X + Y + Z)
 *
 * Returns the record with x and y replaced. When X + Y + Z compares equal to
 * zero, x and y are +0.0. NaN or infinite inputs propagate by IEEE rules.
 */
TINVEX_API TinvexValue Tinvex_XYZ2xy(TinvexValue value);

/*
 * Tristimulus X and Z from luminance Y and chromaticity x, y (CIE 15):
 *
 *     X = x * Y / y              Z = (1 - x - y) * Y / y
 *
 * Returns the record with X and Z replaced. When y compares equal to zero,
 * X and Z are +0.0 (no finite colour has y = 0). NaN or infinite inputs
 * propagate by IEEE rules.
 */
TINVEX_API TinvexValue Tinvex_Yxy2XZ(TinvexValue value);

#ifdef __cplusplus
}
#endif

#endif
