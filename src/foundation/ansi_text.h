// Text in the narrow (ANSI) encoding as UTF-8.
#pragma once

#include <string>

// The narrow text (UTF-8 on Linux) as UTF-8, by way of UTF-16 as the system
// the layout comes from converts it; the empty text when it is not valid
// UTF-8.
std::string AnsiToUtf8(const std::string& text);
