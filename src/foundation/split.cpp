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
    fields.emplace_back(text, start);
    return fields;
}

void SplitInto(std::string_view text, char delimiter, std::vector<std::string_view>& fields)
{
    fields.clear();
    const char* start = text.data();
    const char* const end = start + text.size();
    for (;;) {
        const char* const stop = std::find(start, end, delimiter);
        fields.emplace_back(start, static_cast<size_t>(stop - start));
        if (stop == end)
            return;
        start = stop + 1;
    }
}
