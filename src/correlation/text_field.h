#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

// Copies the first min(length, N) bytes of text into a fixed-width text field
// of an info record that has been zeroed: a shorter text stays terminated
// inside the field, a text of N bytes or more fills it without a terminator.
// Nothing past the field is written.
template <std::size_t N>
void CopyTextField(char (&field)[N], const std::string& text)
{
    std::memcpy(field, text.data(), std::min(text.size(), N));
}
