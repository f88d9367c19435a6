// Stand-ins for the Windows conversions between the narrow encoding and
// UTF-16. On Linux the narrow encoding is UTF-8.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The narrow text as UTF-16 (MultiByteToWideChar with the ANSI code page).
// Empty when the text is not valid UTF-8: a stray or missing continuation
// byte, an overlong form, a surrogate or a value above U+10FFFF.
std::optional<std::u16string> NarrowToUtf16(const std::string& text);

// The UTF-16 text as UTF-8 (WideCharToMultiByte with CP_UTF8). Empty when
// the text holds an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(const std::u16string& text);

}  // namespace platform
