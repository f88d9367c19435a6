#include "correlation/matrix_codec.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

#include "foundation/from_string.h"
#include "foundation/split.h"

namespace {
constexpr int kMatrixElements = 9;
}  // namespace

std::string SerializeCorrelationMatrix(const double* matrix)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(8) << matrix[0];
    for (int i = 1; i < kMatrixElements; ++i) {
        text << '|' << matrix[i];
    }
    return text.str();
}

bool ParseCorrelationMatrix(const std::string& text, double* matrix)
{
    const std::vector<std::string> fields = Split(text, "|");
    if (fields.size() < kMatrixElements) {
        return false;
    }
    for (int i = 0; i < kMatrixElements; ++i) {
        matrix[i] = FromString<double>(fields[i]);
    }
    return true;
}
