#include "correlation/pelta_codec.h"

#include "correlation/number_text.h"
#include "foundation/from_string.h"

namespace {

// Calls visit(first[3k + i]) for i = 0..2, then visit(second[3k + i]), for
// each triple k: the interleaved order of two triple members in the text.
template <class Double, class Visit>
void VisitTriplePairs(Double (&first)[27], Double (&second)[27], Visit& visit)
{
    for (int k = 0; k < 27; k += 3) {
        for (int i = 0; i < 3; ++i)
            visit(first[k + i]);
        for (int i = 0; i < 3; ++i)
            visit(second[k + i]);
    }
}

// Calls visit(member) for the members behind fields 0 to 175, in field order.
// One order for writer and reader, so the two cannot drift apart.
template <class Record, class Visit>
void VisitPeltaFields(Record& data, Visit&& visit)
{
    visit(data.scalar1);
    visit(data.scalar2);
    visit(data.integer1);
    for (auto& value : data.series)
        visit(value);
    VisitTriplePairs(data.triplesA, data.triplesB, visit);
    for (auto& value : data.singles)
        visit(value);
    VisitTriplePairs(data.triplesC, data.triplesD, visit);
    visit(data.tail1);
    visit(data.tail2);
}

void AppendField(std::string& text, double value) { vorq_qv::AppendDefault(text, value); }
void AppendField(std::string& text, int32_t value) { vorq_qv::AppendInteger(text, value); }

void ReadField(const std::string& field, double& value) { value = vorq_qv::ReadDouble(field); }
void ReadField(const std::string& field, int32_t& value) { value = FromString<int>(field); }

}  // namespace

std::string SerializePeltaData(const QVPeltaCorrelationDataEx& data)
{
    std::string text;
    text.reserve(kPeltaFieldCount * 14);
    VisitPeltaFields(data, [&text](auto value) {
        AppendField(text, value);
        text += '|';
    });
    vorq_qv::AppendDefault(text, data.extraValue);
    text += '|';
    vorq_qv::AppendInteger(text, data.extraWord);
    return text;
}

bool ParsePeltaData(const std::vector<std::string>& fields, QVPeltaCorrelationDataEx& data)
{
    if (fields.size() < kPeltaMinimumFieldCount)
        return false;
    std::size_t at = 0;
    VisitPeltaFields(data, [&](auto& member) { ReadField(fields[at++], member); });
    if (fields.size() >= kPeltaFieldCount) {
        data.extraValue = vorq_qv::ReadDouble(fields[176]);
        data.extraWord = FromString<unsigned short>(fields[177]);
    } else {
        data.extraValue = 0.0;
        data.extraWord = 0;
    }
    return true;
}
