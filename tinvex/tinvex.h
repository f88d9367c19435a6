/*
 * tinvex: chromaticity conversions on MeasuredValue records.
 *
 * Both functions take a record by value and return it with some fields
 * recomputed; every other field comes back unchanged. They keep no state and
 * may be called from any thread.
 */
#ifndef TINVEX_H
#define TINVEX_H

#include <qvcorrector.h>

/* The library's version: its SONAME is libtinvex.so.TINVEX_VERSION. */
#define TINVEX_VERSION 1

#define TINVEX_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Chromaticity from tristimulus values (CIE 15):
 *
 *     x = X / (X + Y + Z)        y = Y / (X + Y + Z)
 *
 * Returns the record with x and y replaced. When X + Y + Z compares equal to
 * zero, x and y are +0.0. NaN or infinite inputs propagate by IEEE rules.
 */
TINVEX_API MeasuredValue Tinvex_XYZ2xy(MeasuredValue value);

/*
 * Tristimulus X and Z from luminance Y and chromaticity x, y (CIE 15):
 *
 *     X = x * Y / y              Z = (1 - x - y) * Y / y
 *
 * Returns the record with X and Z replaced. When y compares equal to zero,
 * X and Z are +0.0 (no finite colour has y = 0). NaN or infinite inputs
 * propagate by IEEE rules.
 */
TINVEX_API MeasuredValue Tinvex_Yxy2XZ(MeasuredValue value);

#ifdef __cplusplus
}
#endif

#endif
