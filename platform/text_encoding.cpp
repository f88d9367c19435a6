/*
 * Converts between UTF-8 and UTF-16 one code point at a time: each function decodes a sequence,
 * checks it and appends it in the other form. The first malformed sequence ends the conversion
 * with nullopt, so no partial text is returned. The two functions share no state.
 */
#include "platform/text_encoding.h"

#include <cstdint>

namespace platform {

std::optional<std::u16string> NarrowToUtf16(const std::string& text)
{
    std::u16string wide;
    // Enough for any input, since no UTF-8 sequence yields more UTF-16 units than it has bytes.
    wide.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The sequence length and the smallest code point it may carry, so
        // that overlong forms are refused.
        std::size_t length;
        uint32_t point;
        uint32_t least;
        if (lead < 0x80) {
            length = 1, point = lead, least = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, point = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, point = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, point = lead & 0x07, least = 0x10000;
        } else {
            return std::nullopt;
        }
        // This keeps text[i + k] below within the text when its end cuts a sequence short.
        if (text.size() - i < length)
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            point = (point << 6) | (next & 0x3F);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return std::nullopt;
        // Above the basic plane: the pair 0xD800 + high ten bits, 0xDC00 + low ten bits
        // of point - 0x10000.
        if (point >= 0x10000) {
            // U+1F600 leaves 0xF600, whose high bits 0x3D and low bits 0x200 give 0xD83D 0xDE00.
            point -= 0x10000;
            wide.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            wide.push_back(static_cast<char16_t>(point));
        }
        i += length;
    }
    return wide;
}

std::optional<std::string> Utf16ToUtf8(const std::u16string& text)
{
    std::string narrow;
    // A first estimate only: a unit from 0x800 up can take three bytes, so the string may grow.
    narrow.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t point = text[i];
        if (point >= 0xD800 && point <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return std::nullopt;
            // ++i takes the low surrogate, so the loop's own step passes the pair: 0xD83D 0xDE00
            // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            point = 0x10000 + ((point - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (point >= 0xDC00 && point <= 0xDFFF) {
            return std::nullopt;
        }
        if (point < 0x80) {
            narrow.push_back(static_cast<char>(point));
        } else if (point < 0x800) {
            narrow.push_back(static_cast<char>(0xC0 | (point >> 6)));
            narrow.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else if (point < 0x10000) {
            // 0x20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
            narrow.push_back(static_cast<char>(0xE0 | (point >> 12)));
            narrow.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            narrow.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else {
            narrow.push_back(static_cast<char>(0xF0 | (point >> 18)));
            narrow.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
            narrow.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            narrow.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        }
    }
    return narrow;
}

}  // namespace platform
