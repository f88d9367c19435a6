#include "foundation/split.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

std::vector<std::string> Split(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> fields;
    // One allocation for the list: n delimiters give n + 1 fields.
    fields.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), delimiter[0])) + 1);
    std::string::size_type start = 0;
    for (auto at = text.find(delimiter, start); at != std::string::npos;
         at = text.find(delimiter, start)) {
        fields.emplace_back(text, start, at - start);
        start = at + 1;
    }
    fields.emplace_back(text, start);
    return fields;
}

namespace {

// The delimiters among the 8 bytes at p, as the high bit of each such byte:
// a byte x ^ d is zero exactly where x is d, and for each byte v the high
// bit of ((v & 0x7F) + 0x7F) | v is clear exactly when v is zero.
inline uint64_t DelimiterBits(const char* p, uint64_t repeated)
{
    constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    v ^= repeated;
    return ~(((v & kLow7) + kLow7) | v) & ~kLow7;
}

}  // namespace

void SplitInto(std::string_view text, char delimiter, std::vector<std::string_view>& fields)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte must be the lowest");
    fields.clear();
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* start = begin;
    const uint64_t repeated = 0x0101010101010101u * static_cast<unsigned char>(delimiter);
    // Eight bytes at a time, then byte by byte.
    const char* p = begin;
    for (; end - p >= 8; p += 8) {
        for (uint64_t bits = DelimiterBits(p, repeated); bits != 0; bits &= bits - 1) {
            const char* const stop = p + __builtin_ctzll(bits) / 8;
            fields.emplace_back(start, static_cast<size_t>(stop - start));
            start = stop + 1;
        }
    }
    for (; p != end; ++p) {
        if (*p == delimiter) {
            fields.emplace_back(start, static_cast<size_t>(p - start));
            start = p + 1;
        }
    }
    fields.emplace_back(start, static_cast<size_t>(end - start));
}
