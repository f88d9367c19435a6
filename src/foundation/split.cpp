/*
 * Cuts text into fields at a one-character delimiter, either as strings of their own or as views
 * into the caller's text.
 */
#include "foundation/split.h"

#include <algorithm>

std::vector<std::string> Split(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> fields;
    // One allocation for the list: n delimiters give n + 1 fields.
    fields.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), delimiter[0])) + 1);
    std::string::size_type start = 0;
    for (auto at = text.find(delimiter, start); at != std::string::npos;
         at = text.find(delimiter, start)) {
        fields.emplace_back(text, start, at - start);
        start = at + 1;
    }
    // What follows the last delimiter is a field too: "a,b," ends with an empty one.
    fields.emplace_back(text, start);
    return fields;
}

void SplitInto(std::string_view text, char delimiter, std::vector<std::string_view>& fields)
{
    fields.clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == delimiter) {
            fields.push_back(text.substr(start, i - start));
            // After a trailing delimiter this equals text.size(), a position substr accepts,
            // giving an empty view.
            start = i + 1;
        }
    }
    fields.push_back(text.substr(start));
}
