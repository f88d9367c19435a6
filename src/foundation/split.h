#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits text at each occurrence of a one-character delimiter. Empty fields
// are kept, a leading and a trailing one included: n delimiters give n + 1
// fields, and the empty text gives one empty field.
std::vector<std::string> Split(const std::string& text, const std::string& delimiter);

// The fields that Split gives, as views of text, written over fields: a list
// reused line after line allocates nothing once it has room for the fields.
// The views are valid as long as the text they view.
void SplitInto(std::string_view text, char delimiter, std::vector<std::string_view>& fields);
