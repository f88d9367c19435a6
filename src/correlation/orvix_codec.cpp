/*
 * Writes an Orvix record as one flat text and reads it back from the split fields. The writers
 * nest: the table joins triples, triples join groups, and a group joins six numbers. No piece
 * starts or ends with a bar, so whoever joins pieces adds the bars between them. The readers go by
 * absolute field number instead, each filling a local copy before it touches the record.
 * ParseOrvixData runs them in field order and stops at the first that fails.
 */
#include "correlation/orvix_codec.h"

#include <cstring>

#include "correlation/number_text.h"
#include "foundation/from_string.h"

namespace {

using Fields = std::vector<std::string>;

template <std::size_t N>
void AppendFixed8(std::string& text, const double (&values)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (i != 0)
            text += '|';
        // The qualified name selects the one-number function of number_text rather than this
        // template.
        vorq_qv::AppendFixed8(text, values[i]);
    }
}

template <std::size_t N>
std::string JoinGroups(const OrvixGroup (&groups)[N])
{
    std::string text;
    for (std::size_t g = 0; g < N; ++g) {
        if (g != 0)
            text += '|';
        text += SerializeGroup(groups[g]);
    }
    return text;
}

// Reads N doubles from fields first to first + N - 1 into values; false,
// values untouched, when the text ends before the last of them.
template <std::size_t N>
bool ReadDoubles(const Fields& fields, std::size_t first, double (&values)[N])
{
    double read[N] = {};
    for (std::size_t i = 0; i < N; ++i) {
        if (first + i >= fields.size())
            return false;
        read[i] = vorq_qv::ReadDouble(fields[first + i]);
    }
    // Arrays cannot be assigned, so the finished copy goes over in one memcpy, reached only when
    // all N fields were there.
    std::memcpy(values, read, sizeof read);
    return true;
}

// Group g starts at field first + 6g: with first = 22, group 3 covers fields 40 to 45. One
// incomplete group discards the groups read before it as well.
template <std::size_t N>
bool ParseGroups(const Fields& fields, std::size_t first, OrvixGroup (&groups)[N])
{
    OrvixGroup read[N] = {};
    for (std::size_t g = 0; g < N; ++g) {
        if (!ParseGroup(fields, first + 6 * g, read[g]))
            return false;
    }
    std::memcpy(groups, read, sizeof read);
    return true;
}

}  // namespace

std::string SerializeGroup(const OrvixGroup& group)
{
    std::string text;
    AppendFixed8(text, group);
    return text;
}

std::string SerializeGroupTriple(const OrvixGroup (&groups)[3]) { return JoinGroups(groups); }

std::string SerializeGroupQuad(const OrvixGroup (&groups)[4]) { return JoinGroups(groups); }

std::string SerializeOrvixHeader(const QVOrvixCorrelationData& data)
{
    std::string text;
    vorq_qv::AppendDefault(text, data.header1);
    text += '|';
    vorq_qv::AppendDefault(text, data.header2);
    text += '|';
    vorq_qv::AppendInteger(text, data.header3);
    // These three are written as doubles although they are read back as integers: 2.75 is stored
    // as "2.75" and returns as 2.
    for (double value : {data.header4, data.header5, data.header6}) {
        text += '|';
        vorq_qv::AppendDefault(text, value);
    }
    return text;
}

std::string SerializeOrvixValues(const double (&values)[15])
{
    std::string text;
    AppendFixed8(text, values);
    return text;
}

std::string SerializeOrvixGroupSet(const OrvixGroup (&groupSet)[4])
{
    return SerializeGroupQuad(groupSet);
}

std::string SerializeOrvixGroupTable(const OrvixGroup (&groupTable)[7][3])
{
    std::string text;
    for (std::size_t e = 0; e < 7; ++e) {
        if (e != 0)
            text += '|';
        text += SerializeGroupTriple(groupTable[e]);
    }
    return text;
}

std::string SerializeOrvixData(const QVOrvixCorrelationData& data)
{
    // The tag must become a std::string first, since adding a char to a const char* would move the
    // pointer. The segments add up to 1 + 6 + 15 + 24 + 126 = 172 fields, and their order must
    // match the field numbers in the readers.
    return std::string(kOrvixTag) + '|' + SerializeOrvixHeader(data) + '|' +
           SerializeOrvixValues(data.values) + '|' + SerializeOrvixGroupSet(data.groupSet) + '|' +
           SerializeOrvixGroupTable(data.groupTable);
}

bool ParseGroup(const Fields& fields, std::size_t first, OrvixGroup& group)
{
    return ReadDoubles(fields, first, group);
}

bool ParseOrvixHeader(const Fields& fields, QVOrvixCorrelationData& data)
{
    if (fields.size() <= 6)
        return false;  // field 6, the last, is missing
    // Fields 4 to 6 read as integers and widen to double: each member comes
    // back as the integer at the head of its six-digit text.
    data.header1 = vorq_qv::ReadDouble(fields[1]);
    data.header2 = vorq_qv::ReadDouble(fields[2]);
    data.header3 = FromString<int>(fields[3]);
    data.header4 = FromString<int>(fields[4]);
    data.header5 = FromString<int>(fields[5]);
    data.header6 = FromString<int>(fields[6]);
    return true;
}

bool ParseOrvixValues(const Fields& fields, double (&values)[15])
{
    return ReadDoubles(fields, 7, values);
}

bool ParseOrvixGroupSet(const Fields& fields, OrvixGroup (&groupSet)[4])
{
    return ParseGroups(fields, 22, groupSet);
}

bool ParseOrvixGroupTable(const Fields& fields, OrvixGroup (&groupTable)[7][3])
{
    OrvixGroup read[7][3] = {};
    for (std::size_t e = 0; e < 7; ++e) {
        // An entry is three groups of six, hence the step of 18: entry 6 starts at field 154 and
        // ends at 171, the last of the text.
        if (!ParseGroups(fields, 46 + 18 * e, read[e]))
            return false;
    }
    std::memcpy(groupTable, read, sizeof read);
    return true;
}

bool ParseOrvixData(const Fields& fields, QVOrvixCorrelationData& data)
{
    // The empty test has to come first, as fields[0] does not exist in an empty vector.
    if (fields.empty() || fields[0] != kOrvixTag)
        return false;
    // Each && stops the chain, but segments already stored remain. With 30 fields, header and
    // values are stored, groupSet fails for want of field 30, and groupTable is not tried.
    return ParseOrvixHeader(fields, data) && ParseOrvixValues(fields, data.values) &&
           ParseOrvixGroupSet(fields, data.groupSet) &&
           ParseOrvixGroupTable(fields, data.groupTable);
}
