/*
 * Turns a matrix of nine doubles into one text and back, counting the fields before the first
 * write so that a short text leaves the caller's matrix alone.
 */
#include "correlation/matrix_codec.h"

#include <vector>

#include "correlation/number_text.h"
#include "foundation/split.h"

namespace {
constexpr int kMatrixElements = 9;
}  // namespace

std::string SerializeCorrelationMatrix(const double* matrix)
{
    std::string text;
    // Only a starting size; longer numbers make the string grow.
    text.reserve(kMatrixElements * 12);
    vorq_qv::AppendFixed8(text, matrix[0]);
    for (int i = 1; i < kMatrixElements; ++i) {
        text += '|';
        vorq_qv::AppendFixed8(text, matrix[i]);
    }
    return text;
}

bool ParseCorrelationMatrix(const std::string& text, double* matrix)
{
    const std::vector<std::string> fields = Split(text, "|");
    if (fields.size() < kMatrixElements) {
        return false;
    }
    for (int i = 0; i < kMatrixElements; ++i) {
        matrix[i] = vorq_qv::ReadDouble(fields[i]);
    }
    return true;
}
