// The number styles of the correlation data texts, all in the classic locale.
#pragma once

#include <string>

namespace vorq_qv {

// Appends value as a string stream with untouched settings inserts it: the
// printf "%g" form at precision 6 (six significant digits, trailing zeros and
// point dropped, exponent form below 1e-4 and from 1e6 on).
void AppendDefault(std::string& text, double value);

// Appends value as a stream set to fixed notation and precision 8 inserts it:
// the printf "%.8f" form.
void AppendFixed8(std::string& text, double value);

// Appends the plain decimal form of an integer, with "-" when negative.
void AppendInteger(std::string& text, long value);

// Both styles write infinities as "inf" and "-inf" and every NaN as "nan".
// ReadDouble reads those three texts back as the values they name (a NaN
// comes back quiet and positive); any other text reads as FromString<double>
// reads it.
double ReadDouble(const std::string& field);

}  // namespace vorq_qv
