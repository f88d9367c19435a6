// FromStringFast<T>: the value FromString<T> gives, without a stream for the
// plain forms that correction data write.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/from_string.h"

namespace pvl {

// True for the white space that stream extraction skips in the classic locale.
inline bool IsClassicSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// True when the digits of the number text [start, stop) before any exponent
// are all zeros.
inline bool ZeroDigits(const char* start, const char* stop)
{
    for (const char* q = start; q != stop && *q != 'e' && *q != 'E'; ++q) {
        if (*q >= '1' && *q <= '9')
            return false;
    }
    return true;
}

// Clinger's fast path: the value of the decimal number at [p, end),
//   [-]digits[.digits][(e|E)[+|-]digits]   (also [-].digits...),
// when it is m x 10^e with an integer m <= 2^53 and -22 <= e <= 22. Then m
// and 10^|e| are both doubles, and the one multiplication or division that
// joins them rounds the exact value correctly, as the stream and from_chars
// do. What follows the number is ignored. Returns false, with value unset,
// for any other text: more significant digits, a larger power, an exponent
// mark without digits after it, no digits at all.
inline bool TryExactDouble(const char* p, const char* end, double& value)
{
    static constexpr double kPowersOfTen[] = {
        1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kMaxPower = 22;
    constexpr uint64_t kMaxMantissa = uint64_t(1) << 53;
    constexpr int kMaxSignificant = 19;  // any 19 digits fit 64 bits

    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    uint64_t m = 0;
    int significant = 0;   // digits from the first that is not 0
    int64_t fraction = 0;  // digits after the point
    bool any_digit = false;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        any_digit = true;
        if (m != 0 || *p != '0') {
            m = m * 10 + static_cast<uint64_t>(*p - '0');
            ++significant;
        }
    }
    if (p != end && *p == '.') {
        for (++p; p != end && *p >= '0' && *p <= '9'; ++p) {
            any_digit = true;
            ++fraction;
            if (m != 0 || *p != '0') {
                m = m * 10 + static_cast<uint64_t>(*p - '0');
                ++significant;
            }
        }
    }
    if (!any_digit || significant > kMaxSignificant)
        return false;
    int64_t power = 0;
    bool huge_power = false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative_power = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        if (p == end || *p < '0' || *p > '9')
            return false;
        for (; p != end && *p >= '0' && *p <= '9'; ++p) {
            if (power < 100000000)
                power = power * 10 + (*p - '0');
            else
                huge_power = true;
        }
        if (negative_power)
            power = -power;
    }
    if (m == 0) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    power -= fraction;
    if (huge_power || m > kMaxMantissa || power < -kMaxPower || power > kMaxPower)
        return false;
    // The sign goes into m first, so that the one rounding is that of the
    // signed value in whatever rounding mode is set.
    const double signed_m = negative ? -static_cast<double>(m) : static_cast<double>(m);
    value = power >= 0 ? signed_m * kPowersOfTen[power] : signed_m / kPowersOfTen[-power];
    return true;
}

}  // namespace pvl

// Returns exactly what FromString<T>(text) returns, for every text. Texts of
// the plain forms, after leading white space,
//   double:         [-]digits[.digits][(e|E)[+|-]digits]   (also [-].digits...)
//   int:            [-]digits
//   unsigned types: digits
// whose value is in range (for a double: normal, or zero written with zeros)
// are read with std::from_chars, which rounds as the stream does (both round
// correctly). Every other text, such as one with a plus sign, an incomplete
// exponent ("1e"), "inf" or a value out of range, goes to FromString<T>.
template <class T>
T FromStringFast(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && pvl::IsClassicSpace(*p))
        ++p;
    const char* const start = p;
    if constexpr (std::is_floating_point_v<T> || std::is_signed_v<T>) {
        if (p != end && *p == '-')
            ++p;
    }
    const bool plain_start =
        p != end && ((*p >= '0' && *p <= '9') || (std::is_floating_point_v<T> && *p == '.'));
    if (plain_start) {
        T value{};
        if constexpr (std::is_same_v<T, double>) {
            if (pvl::TryExactDouble(start, end, value))
                return value;
        }
        const auto [stop, error] = std::from_chars(start, end, value);
        if (error == std::errc()) {
            if constexpr (std::is_floating_point_v<T>) {
                // The stream takes "1e" or "1e+" whole and then fails; from_chars
                // would stop before the 'e'.
                const bool exponent_left = stop != end && (*stop == 'e' || *stop == 'E');
                // Subnormal and underflowing values are left to the stream,
                // whatever from_chars reports for them: a zero counts only
                // when it is written with zeros.
                const bool exact_kind =
                    std::isnormal(value) || (value == 0 && pvl::ZeroDigits(start, stop));
                if (!exponent_left && exact_kind)
                    return value;
            } else {
                return value;
            }
        }
    }
    return FromString<T>(std::string(text));
}
