#pragma once

#include <string>

// The matrix data text of an emulation row: the nine elements in array order,
// element 0 first, joined by "|", each in the fixed style with eight decimals
// (printf's %.8f: every integer digit, "." and exactly eight decimals,
// rounded to nearest). A negative element that rounds to zero keeps its sign:
// -1e-9 gives -0.00000000. Infinities and NaNs are written "inf", "-inf" and
// "nan" and read back as such.
std::string SerializeCorrelationMatrix(const double* matrix);

// Reads a matrix data text into matrix[0] to matrix[8], field i into element
// i; fields after the ninth are ignored. Returns false, writing nothing, when
// the text has fewer than nine fields.
bool ParseCorrelationMatrix(const std::string& text, double* matrix);
