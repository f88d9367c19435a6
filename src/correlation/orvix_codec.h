// The Orvix data text: the tag "Orvix" and a QVOrvixCorrelationData, 172
// fields joined by "|".
//
//   0        the tag "Orvix"
//   1-6      the header: header1, header2 (default style), header3 (integer),
//            header4 to header6 (default style, read back as integers)
//   7-21     values
//   22-45    groupSet: element j of group g at 22 + 6g + j
//   46-171   groupTable: element j of group g of entry e at 46 + 18e + 6g + j
//
// Default style is six significant digits (printf "%g"), fixed style is eight
// decimals (printf "%.8f"); every field from 7 on is in fixed style.
//
// Writers return their fields joined by "|". Readers take the whole field
// vector of a text (field 0 being the tag) and absolute field numbers; each
// reads its segment into an all-zero copy, testing every field number against
// the number of fields, and stores it only when the segment is complete. A
// reader that lacks a field returns false and leaves its segment untouched.
#pragma once

#include <qvcorrector.h>

#include <cstddef>
#include <string>
#include <vector>

constexpr const char* kOrvixTag = "Orvix";
constexpr std::size_t kOrvixFieldCount = 172;

using OrvixGroup = double[6];

std::string SerializeGroup(const OrvixGroup& group);
std::string SerializeGroupTriple(const OrvixGroup (&groups)[3]);
std::string SerializeGroupQuad(const OrvixGroup (&groups)[4]);
std::string SerializeOrvixHeader(const QVOrvixCorrelationData& data);
std::string SerializeOrvixValues(const double (&values)[15]);
std::string SerializeOrvixGroupSet(const OrvixGroup (&groupSet)[4]);
std::string SerializeOrvixGroupTable(const OrvixGroup (&groupTable)[7][3]);

// The whole Orvix text of data.
std::string SerializeOrvixData(const QVOrvixCorrelationData& data);

bool ParseGroup(const std::vector<std::string>& fields, std::size_t first, OrvixGroup& group);
// Reads header1 to header6 of data; the other members stay as they are.
bool ParseOrvixHeader(const std::vector<std::string>& fields, QVOrvixCorrelationData& data);
bool ParseOrvixValues(const std::vector<std::string>& fields, double (&values)[15]);
bool ParseOrvixGroupSet(const std::vector<std::string>& fields, OrvixGroup (&groupSet)[4]);
bool ParseOrvixGroupTable(const std::vector<std::string>& fields, OrvixGroup (&groupTable)[7][3]);

// Reads a whole Orvix text: false when field 0 is not exactly the tag (data
// untouched) or when a field is missing (the segments before the first
// incomplete one stored, that one and the later ones untouched).
bool ParseOrvixData(const std::vector<std::string>& fields, QVOrvixCorrelationData& data);
