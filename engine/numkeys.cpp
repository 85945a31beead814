/*
 * Packs a 32-bit number into five bytes that sort as the number does and unpacks it again, each
 * function undoing the other.
 */
#include "engine/numkeys.h"

std::string LongToKey5(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    std::string key(5, '\0');
    // Flipping the sign bit puts negatives first: -1 begins with 0x71, 0 with 0x81.
    key[0] = static_cast<char>((((v >> 28) ^ 0x8u) << 4) | 0x1u);
    key[1] = static_cast<char>(0x80u | ((v >> 21) & 0x7Fu));
    key[2] = static_cast<char>(0x80u | ((v >> 14) & 0x7Fu));
    key[3] = static_cast<char>(0x80u | ((v >> 7) & 0x7Fu));
    key[4] = static_cast<char>(0x80u | (v & 0x7Fu));
    return key;
}

int32_t Key5ToLong(const std::string& key) {
    const auto byte = [&key](size_t i) -> uint32_t {
        return i < key.size() ? static_cast<unsigned char>(key[i]) : 0u;
    };
    const uint32_t v = (((byte(0) >> 4) ^ 0x8u) << 28) | ((byte(1) & 0x7Fu) << 21) |
                       ((byte(2) & 0x7Fu) << 14) | ((byte(3) & 0x7Fu) << 7) | (byte(4) & 0x7Fu);
    return static_cast<int32_t>(v);
}
