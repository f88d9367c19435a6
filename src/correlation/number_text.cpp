#include "correlation/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/from_string_fast.h"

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
    if (field == "inf")
        return std::numeric_limits<double>::infinity();
    if (field == "-inf")
        return -std::numeric_limits<double>::infinity();
    if (field == "nan" || field == "-nan")
        return std::numeric_limits<double>::quiet_NaN();

    return FromStringFast<double>(field);
}

}  // namespace vorq_qv
