#pragma once

#include <string>
#include <vector>

// Splits text at each occurrence of a one-character delimiter. Empty fields
// are kept, a leading and a trailing one included: n delimiters give n + 1
// fields, and the empty text gives one empty field.
std::vector<std::string> Split(const std::string& text, const std::string& delimiter);
