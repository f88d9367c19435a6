// FromStringFast<T>: the value FromString<T> gives, without a stream for the
// plain forms that correction data write.
#pragma once

#include <charconv>
#include <cmath>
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
