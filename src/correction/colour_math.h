// The colour-math library's two conversions, called on MeasuredValue records.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include <qvcorrector.h>
#include <tinvex.h>

// libtinvex works on a record of its own, laid out as MeasuredValue field for
// field, so a MeasuredValue can cross to it and back as it is.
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

// Tinvex_XYZ2xy and Tinvex_Yxy2XZ under the record type of this library:
// the same symbols, bound to MeasuredValue in place of TinvexValue, so that a
// correction hands its record over and takes the result back without a copy
// in each direction. The assertions above and below keep the two bindings
// the same call.
extern "C" TINVEX_API MeasuredValue
TinvexChromaticityOf(MeasuredValue value) __asm__("Tinvex_XYZ2xy");
extern "C" TINVEX_API MeasuredValue
TinvexTristimulusOf(MeasuredValue value) __asm__("Tinvex_Yxy2XZ");
static_assert(std::is_same_v<decltype(Tinvex_XYZ2xy), TinvexValue(TinvexValue)>);
static_assert(std::is_same_v<decltype(Tinvex_Yxy2XZ), TinvexValue(TinvexValue)>);
