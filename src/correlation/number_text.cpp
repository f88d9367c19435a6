#include "correlation/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/from_string.h"

namespace vorq_qv {
namespace {

// std::to_chars writes exactly what printf writes for the same conversion and
// precision in the C locale, which is what the stream's num_put produces; it
// only differs in being much cheaper and in the texts of non-finite values,
// which are written here.
template <class Format>
void Append(std::string& text, double value, Format format)
{
    if (std::isnan(value)) {
        text += "nan";
        return;
    }
    if (std::isinf(value)) {
        text += value < 0 ? "-inf" : "inf";
        return;
    }
    // The longest fixed text: 309 integer digits, a sign, a point, 8 decimals.
    char buffer[330];
    const auto result = format(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void AppendDefault(std::string& text, double value)
{
    Append(text, value, [](char* first, char* last, double v) {
        return std::to_chars(first, last, v, std::chars_format::general, 6);
    });
}

void AppendFixed8(std::string& text, double value)
{
    Append(text, value, [](char* first, char* last, double v) {
        return std::to_chars(first, last, v, std::chars_format::fixed, 8);
    });
}

void AppendInteger(std::string& text, long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

double ReadDouble(const std::string& field)
{
    if (field == "inf") return std::numeric_limits<double>::infinity();
    if (field == "-inf") return -std::numeric_limits<double>::infinity();
    if (field == "nan" || field == "-nan") return std::numeric_limits<double>::quiet_NaN();

    // A field that is one whole decimal number, as the writers produce, reads
    // through std::from_chars: both it and the stream's strtod round
    // correctly, so they give the same double. Everything else (blanks, a
    // "+", trailing text, a range error) takes the stream's own road.
    const char* first = field.data();
    const char* last = first + field.size();
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    if (digits != last && (IsDigit(*digits) || *digits == '.')) {
        double value = 0.0;
        const auto result = std::from_chars(first, last, value, std::chars_format::general);
        if (result.ec == std::errc() && result.ptr == last) return value;
    }
    return FromString<double>(field);
}

}  // namespace vorq_qv
