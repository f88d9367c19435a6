// Values filled, compared and marked byte by byte: all zeros to start from,
// or a marker byte to show afterwards which bytes an operation wrote and
// which it left alone.
#pragma once

#include <cstring>
#include <type_traits>

// The byte Marked fills a value with; no field the library writes holds it by
// chance in the tests.
constexpr unsigned char kMarkerByte = 0x5A;

template <class T>
T FilledWith(unsigned char byte)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memset(&value, byte, sizeof value);
    return value;
}

template <class T>
T Zeroed()
{
    return FilledWith<T>(0);
}

template <class T>
T Marked()
{
    return FilledWith<T>(kMarkerByte);
}

// True when a and b hold the same bytes, padding included: tells -0.0 from
// +0.0, and compares NaNs by their bits.
template <class T>
bool SameBytes(const T& a, const T& b)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether a call left every byte of a Marked value as it was.
template <class T>
bool IsMarked(const T& value)
{
    return SameBytes(value, Marked<T>());
}
