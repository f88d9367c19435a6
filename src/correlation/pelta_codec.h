// The Pelta data text: a QVPeltaCorrelationDataEx as 178 fields joined by "|".
#pragma once

#include <qvcorrector.h>

#include <cstddef>
#include <string>
#include <vector>

// Fields of a Pelta text as written, and the fewest that read.
constexpr std::size_t kPeltaFieldCount = 178;
constexpr std::size_t kPeltaMinimumFieldCount = 176;

// The Pelta text of data, field by field:
//   0, 1     scalar1, scalar2
//   2        integer1 (signed decimal)
//   3-56     series
//   57-110   triple k of triplesA at 57 + 6k, then triple k of triplesB at 60 + 6k
//   111-119  singles
//   120-173  triple k of triplesC at 120 + 6k, then triple k of triplesD at 123 + 6k
//   174-176  tail1, tail2, extraValue
//   177      extraWord (unsigned decimal)
// Doubles take the default stream style (six significant digits).
std::string SerializePeltaData(const QVPeltaCorrelationDataEx& data);

// Reads the fields of a Pelta text into data. Fewer than 176 fields: false,
// data untouched. With 176 or 177 fields extraValue and extraWord read as
// zero; fields after 177 are ignored.
bool ParsePeltaData(const std::vector<std::string>& fields, QVPeltaCorrelationDataEx& data);
