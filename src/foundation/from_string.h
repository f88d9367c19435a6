#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>

namespace pvl {

// A stream in the classic locale, lent to one reader for as long as it lives
// and then given back. Constructing a stream per number costs far more than
// the extraction itself, so given-back streams are kept for the next reader,
// in a pool that the library frees when it is unloaded or the process exits.
// (A thread_local stream would register a thread-exit destructor, which keeps
// the library mapped after dlclose.) Throws std::bad_alloc when no stream is
// kept and a new one cannot be made.
class NumberStream {
public:
    NumberStream();
    ~NumberStream();
    NumberStream(const NumberStream&) = delete;
    NumberStream& operator=(const NumberStream&) = delete;

    std::stringstream& Stream() const;

    // A kept stream and the link to the next one.
    struct Entry;

private:
    Entry* entry_;
};

}  // namespace pvl

// Reads one T from the start of text by formatted stream extraction in the
// classic locale: leading white space is skipped, the longest prefix that forms
// a number of type T is converted and the rest is ignored. T is double, int,
// uint32_t (the 32-bit unsigned long of the data texts) or unsigned short.
//
// Text that holds no number of type T (empty, starting with anything but white
// space and a number, out of the range of T, an overflowing double) yields 0.
// Nothing else is reported. Unsigned numbers are read as the 32-bit unsigned
// long of the data texts' origin was: a minus sign negates modulo 2^32, so
// "-1" is 4294967295 as a uint32_t and, being above 65535, 0 as an unsigned
// short.
template <class T>
T FromString(std::string text)
{
    static_assert(std::is_same_v<T, double> || std::is_same_v<T, int> ||
                      std::is_same_v<T, uint32_t> || std::is_same_v<T, unsigned short>,
                  "FromString reads double, int, uint32_t or unsigned short");

    // A lent stream, reset for this call. Memory that runs out inside the
    // extraction comes out as the exception (the lent streams throw on
    // badbit): a stream would otherwise mark itself bad and yield 0 as for a
    // text without a number.
    const pvl::NumberStream lent;
    std::stringstream& stream = lent.Stream();
    stream.clear();
    stream.str(std::move(text));

    if constexpr (std::is_same_v<T, unsigned short>) {
        // Read as a wider unsigned number, then held to the range of T, so
        // that a negated number is out of range rather than wrapped to 16 bits.
        unsigned long wide = 0;
        stream >> wide;
        return stream.fail() || wide > 65535u ? T{} : static_cast<T>(wide);
    } else {
        T value{};
        stream >> value;
        return stream.fail() ? T{} : value;
    }
}
