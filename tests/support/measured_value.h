// MeasuredValue records for the correction tests.
#pragma once

#include <cstring>

#include <qvcorrector.h>

// A record whose eighteen fields, in memory order, are first, first + 1, ...,
// first + 17: every field differs, so a field written or moved shows.
inline MeasuredValue Filled(double first)
{
    MeasuredValue value;
    double* fields = &value.lead[0];
    for (int i = 0; i < 18; ++i)
        fields[i] = first + i;
    return value;
}

// Filled(100) with the tristimulus values X, Y and Z.
inline MeasuredValue Measured(double X, double Y, double Z)
{
    MeasuredValue value = Filled(100);
    value.X = X;
    value.Y = Y;
    value.Z = Z;
    return value;
}

// The thirteen fields that corrections carry through, all but X, Y, Z, x and
// y, hold the same bytes in a and b.
inline bool SameCarriedFields(const MeasuredValue& a, const MeasuredValue& b)
{
    return std::memcmp(a.lead, b.lead, sizeof a.lead) == 0 &&
           std::memcmp(a.trail, b.trail, sizeof a.trail) == 0;
}
