/*
 * Checks that text is well-formed UTF-8 and notes whether it holds characters beyond ASCII,
 * stopping at the first bad sequence. Both flags are only ever set to true, so the caller clears
 * them first. A character cut off at the end counts as invalid, so text must not be split inside
 * one.
 */
#include "platform/os/utf8check.h"

#include <cstdint>
#include <cstring>

void CheckUtf8(std::string_view text, bool& sawMultibyte, bool& invalid) {
    for (size_t i = 0; i < text.size();) {
        // Plain ASCII, the bulk of a file, eight bytes at a time.
        if (i + 8 <= text.size()) {
            uint64_t eight = 0;
            std::memcpy(&eight, text.data() + i, 8);
            if ((eight & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const auto lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t code = 0;
        // C0 and C1 are left out because they could only encode values below 0x80 in two bytes.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            invalid = true;
            return;
        }
        if (i + length > text.size()) {
            invalid = true;
            return;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                invalid = true;
                return;
            }
            // E2 82 AC gives 2, then 0x82, then 0x20AC.
            code = code << 6 | (next & 0x3F);
        }
        // Refuses overlong forms such as E0 80 80, surrogates such as ED A0 80 (0xD800), and F4 90
        // 80 80, which is 0x110000.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            invalid = true;
            return;
        }
        sawMultibyte = true;
        i += length;
    }
}
