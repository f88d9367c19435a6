/*
 * Converts between tristimulus values and chromaticity, each function editing its own copy of the
 * record.
 */
#include "tinvex.h"

#include <stddef.h>

/* The record crosses the interface by value: its layout is the ABI. */
_Static_assert(sizeof(TinvexValue) == 144, "TinvexValue is 144 bytes");
_Static_assert(offsetof(TinvexValue, X) == 56, "X at byte 56");
_Static_assert(offsetof(TinvexValue, y) == 88, "y at byte 88");

TinvexValue Tinvex_XYZ2xy(TinvexValue value)
{
    const double sum = value.X + value.Y + value.Z;
    /* Black (all zeros) would otherwise give 0/0, a NaN. */
    if (sum == 0.0) {
        value.x = 0.0;
        value.y = 0.0;
    } else {
        value.x = value.X / sum;
        value.y = value.Y / sum;
    }
    return value;
}

TinvexValue Tinvex_Yxy2XZ(TinvexValue value)
{
    if (value.y == 0.0) {
        value.X = 0.0;
        value.Z = 0.0;
    } else {
        /* With x = 0.25, y = 0.5 and Y = 10, X and Z both become 5; Y itself stays 10. */
        value.X = value.x * value.Y / value.y;
        value.Z = (1.0 - value.x - value.y) * value.Y / value.y;
    }
    return value;
}
