/*
 * Chains two platform conversions; a failure of either one comes back as empty text.
 */
#include "foundation/ansi_text.h"

#include "platform/text_encoding.h"

std::string AnsiToUtf8(const std::string& text)
{
    const auto wide = platform::NarrowToUtf16(text);
    if (!wide)
        return std::string();
    return platform::Utf16ToUtf8(*wide).value_or(std::string());
}
