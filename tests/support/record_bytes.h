// Records filled byte by byte: all zeros to start from, or a marker byte to
// show afterwards which bytes an operation wrote and which it left alone.
#pragma once

#include <cstring>

// The byte Marked fills a record with; no field the library writes holds it
// by chance in the tests.
constexpr unsigned char kMarkerByte = 0x5A;

template <class Record>
Record FilledWith(unsigned char byte)
{
    Record record;
    std::memset(&record, byte, sizeof record);
    return record;
}

template <class Record>
Record Zeroed()
{
    return FilledWith<Record>(0);
}

template <class Record>
Record Marked()
{
    return FilledWith<Record>(kMarkerByte);
}

// Whether the two records hold the same bytes, padding included.
template <class Record>
bool SameBytes(const Record& a, const Record& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
