#include "tinvex.h"

MeasuredValue Tinvex_XYZ2xy(MeasuredValue value)
{
    const double sum = value.X + value.Y + value.Z;
    if (sum == 0.0) {
        value.x = 0.0;
        value.y = 0.0;
    } else {
        value.x = value.X / sum;
        value.y = value.Y / sum;
    }
    return value;
}

MeasuredValue Tinvex_Yxy2XZ(MeasuredValue value)
{
    if (value.y == 0.0) {
        value.X = 0.0;
        value.Z = 0.0;
    } else {
        value.X = value.x * value.Y / value.y;
        value.Z = (1.0 - value.x - value.y) * value.Y / value.y;
    }
    return value;
}
