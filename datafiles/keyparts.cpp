/*
 * Cuts typed pieces out of a stored record for building index keys, and writes length-prefixed
 * text into one. Text, Byte, Word, Long and Real48 check the range with Inside before touching the
 * data. The key pieces call these and pass the result on to padding, upper-casing or the
 * number-key helpers, so they inherit the same limits and defaults.
 */
#include "datafiles/keyparts.h"

#include "datafiles/real48.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>

std::string TKeyRecord::Text(int offset) const {
    if (!Inside(offset, 1)) return std::string();
    // With Size 30, offset 20 and a length byte of 200, min(200, 9) keeps 9 characters.
    const int length = std::min<int>(Data[offset], Size - offset - 1);
    return std::string(reinterpret_cast<const char*>(Data + offset + 1), static_cast<size_t>(length));
}

std::string TKeyRecord::P(int offset, int n) const {
    return PadStr(Text(offset), n);
}

std::string TKeyRecord::UP(int offset, int n) const {
    return PadStr(UpperCaseDe(Text(offset)), n);
}

std::string TKeyRecord::C(int offset) const {
    return std::string(1, static_cast<char>(Byte(offset)));
}

uint8_t TKeyRecord::Byte(int offset) const {
    return Inside(offset, 1) ? Data[offset] : 0;
}

int16_t TKeyRecord::Short(int offset) const {
    return static_cast<int16_t>(Word(offset));
}

uint16_t TKeyRecord::Word(int offset) const {
    uint16_t value = 0;
    // memcpy, because a field may start at an odd address; a value half outside stays 0.
    if (Inside(offset, 2)) std::memcpy(&value, Data + offset, 2);
    return value;
}

int32_t TKeyRecord::Long(int offset) const {
    int32_t value = 0;
    if (Inside(offset, 4)) std::memcpy(&value, Data + offset, 4);
    return value;
}

double TKeyRecord::Real48(int offset) const {
    return Inside(offset, 6) ? Real48ToDouble(Data + offset) : 0.0;
}

std::string TKeyRecord::N(int offset) const {
    return LongToKey5(Long(offset));
}

std::string TKeyRecord::NDown(int offset) const {
    return DescendingKey5(Long(offset));
}

std::string TKeyRecord::Nb(int offset) const {
    return LongToKey5(Byte(offset));
}

std::string TKeyRecord::D(int offset) const {
    return DayNumberKey(Long(offset));
}

std::string TKeyRecord::T(int offset) const {
    return SecondsKey(Long(offset));
}

std::string DescendingKey5(int32_t value) {
    // Larger values give smaller numbers: 1 becomes 99999998, 2 becomes 99999997. Unsigned
    // arithmetic keeps an extreme negative value from overflowing.
    const uint32_t wrapped = static_cast<uint32_t>(99999999) - static_cast<uint32_t>(value);
    return LongToKey5(static_cast<int32_t>(wrapped));
}

void PutRecordText(void* record, int recordSize, int offset, int maxChars, const std::string& text) {
    if (offset < 0 || offset >= recordSize) return;
    // maxChars must not be negative, as the length becomes a size_t below.
    const int length = std::min({static_cast<int>(text.size()), maxChars, 255, recordSize - offset - 1});
    uint8_t* bytes = static_cast<uint8_t*>(record) + offset;
    bytes[0] = static_cast<uint8_t>(length);
    std::memcpy(bytes + 1, text.data(), static_cast<size_t>(length));
}
