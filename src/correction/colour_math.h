// The colour-math library's two conversions on MeasuredValue records.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include <qvcorrector.h>
#include <tinvex.h>

// libtinvex works on a record of its own, laid out as MeasuredValue field for
// field, so a record crosses to it and back byte for byte.
static_assert(sizeof(TinvexValue) == sizeof(MeasuredValue));
static_assert(offsetof(TinvexValue, lead) == offsetof(MeasuredValue, lead));
static_assert(offsetof(TinvexValue, X) == offsetof(MeasuredValue, X));
static_assert(offsetof(TinvexValue, Y) == offsetof(MeasuredValue, Y));
static_assert(offsetof(TinvexValue, Z) == offsetof(MeasuredValue, Z));
static_assert(offsetof(TinvexValue, x) == offsetof(MeasuredValue, x));
static_assert(offsetof(TinvexValue, y) == offsetof(MeasuredValue, y));
static_assert(offsetof(TinvexValue, trail) == offsetof(MeasuredValue, trail));
static_assert(std::is_trivially_copyable_v<TinvexValue> &&
              std::is_trivially_copyable_v<MeasuredValue>);

// The same 144 bytes as the other record type.
template <class To, class From>
inline To SameRecord(const From& from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Tinvex_XYZ2xy: the record with x and y computed from X, Y and Z.
inline MeasuredValue ChromaticityFromXYZ(const MeasuredValue& value)
{
    return SameRecord<MeasuredValue>(Tinvex_XYZ2xy(SameRecord<TinvexValue>(value)));
}

// Tinvex_Yxy2XZ: the record with X and Z computed from Y, x and y.
inline MeasuredValue XZFromYxy(const MeasuredValue& value)
{
    return SameRecord<MeasuredValue>(Tinvex_Yxy2XZ(SameRecord<TinvexValue>(value)));
}
