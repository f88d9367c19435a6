// Values compared and marked byte for byte: records, arrays, numbers.
#pragma once

#include <cstring>
#include <type_traits>

// True when a and b hold the same bytes: tells -0.0 from +0.0, and compares
// NaNs by their bits.
template <class T>
bool SameBytes(const T& a, const T& b)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A T whose every byte is 0xA5, a pattern no call writes by chance (as a
// double it is about -3e-106): IsMarked then shows whether a call wrote into
// it.
template <class T>
T Marked()
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memset(&value, 0xA5, sizeof value);
    return value;
}

template <class T>
bool IsMarked(const T& value)
{
    return SameBytes(value, Marked<T>());
}
