/*
 * Writes and reads bytes, flags, integers, doubles, strings and condition lists at a running
 * position in a label stream buffer. The position counts from 1 and moves on only when a call
 * succeeds, so calls can be chained in stream order and a failed one leaves it in place. With
 * measureOnly the writers just add up sizes. Readers are bounded by the chunk length as well as by
 * LabelStreamMax and must follow the order of the writers, since the stream carries no type marks.
 */
#include "labels/labelstream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Shared by all reads until TakeRefusedStreamDoubles fetches and clears it.
int32_t RefusedDoubles = 0;

// Room for size bytes from pos when writing.
bool FitsWrite(int32_t pos, int64_t size) {
    // pos is the first byte to be used, so the last one is pos + size - 1: at pos = LabelStreamMax
    // one byte still fits, two do not. The 64-bit size keeps the sum from overflowing.
    return pos >= 1 && pos + size - 1 <= LabelStreamMax;
}

// Room for size bytes from pos when reading a chunk of that stream length.
bool FitsRead(int32_t pos, int64_t size, int32_t length) {
    const int64_t limit = std::min<int64_t>(LabelStreamMax, length);
    return pos >= 1 && pos + size - 1 <= limit;
}

bool WriteBytes(uint8_t* buffer, int32_t& pos, const void* data, int32_t size, bool measureOnly) {
    // Measuring neither touches the buffer nor checks the limit, so pos may run past
    // LabelStreamMax and show the size needed.
    if (measureOnly) {
        pos += size;
        return true;
    }
    if (!FitsWrite(pos, size)) return false;
    std::memcpy(buffer + pos - 1, data, static_cast<std::size_t>(size));
    pos += size;
    return true;
}

bool ReadBytes(const uint8_t* buffer, int32_t& pos, int32_t length, void* data, int32_t size) {
    if (!FitsRead(pos, size, length)) return false;
    std::memcpy(data, buffer + pos - 1, static_cast<std::size_t>(size));
    pos += size;
    return true;
}

} // namespace

bool WriteStreamByte(uint8_t* buffer, int32_t& pos, uint8_t value, bool measureOnly) {
    return WriteBytes(buffer, pos, &value, 1, measureOnly);
}

bool WriteStreamFlag(uint8_t* buffer, int32_t& pos, bool value, bool measureOnly) {
    // Written as 0xFF, but ReadStreamFlag takes any byte other than 0 as true.
    return WriteStreamByte(buffer, pos, value ? 0xFF : 0x00, measureOnly);
}

bool WriteStreamInt(uint8_t* buffer, int32_t& pos, int32_t value, bool measureOnly) {
    return WriteBytes(buffer, pos, &value, 4, measureOnly);
}

bool WriteStreamDouble(uint8_t* buffer, int32_t& pos, long double value, bool measureOnly) {
    // The stream holds 8-byte doubles, so the extra precision of a long double is lost here.
    const double stored = static_cast<double>(value);
    return WriteBytes(buffer, pos, &stored, 8, measureOnly);
}

bool WriteStreamString(uint8_t* buffer, int32_t& pos, const std::string& value, bool measureOnly) {
    // Longer strings are cut to 255 characters, the most that the one-byte length can hold.
    const std::size_t n = std::min<std::size_t>(value.size(), 255);
    const int32_t size = StreamStringSize(n);
    if (measureOnly) {
        pos += size;
        return true;
    }
    if (!FitsWrite(pos, size)) return false;
    uint8_t* out = buffer + pos - 1;
    out[0] = static_cast<uint8_t>(n);
    if (n > 0) {
        // The length is written twice, so "AB" becomes 2, 2, 'A', 'B'. The reader compares both
        // bytes. An empty string has a single 0 byte.
        out[1] = static_cast<uint8_t>(n);
        std::memcpy(out + 2, value.data(), n);
    }
    pos += size;
    return true;
}

bool WriteConditionList(uint8_t* buffer, int32_t& pos, const TConditionList& list, bool measureOnly) {
    const int32_t size = ConditionListSize(list.size());
    if (measureOnly) {
        pos += size;
        return true;
    }
    if (!FitsWrite(pos, size)) return false;
    const int32_t count = static_cast<int32_t>(list.size());
    std::memcpy(buffer + pos - 1, &count, 4);
    // The entries follow the 4-byte count: pos - 1 + 4 gives pos + 3.
    if (!list.empty()) std::memcpy(buffer + pos + 3, list.data(), list.size() * sizeof(TFilterCondition));
    pos += size;
    return true;
}

bool ReadStreamByte(const uint8_t* buffer, int32_t& pos, int32_t length, uint8_t& value) {
    return ReadBytes(buffer, pos, length, &value, 1);
}

bool ReadStreamFlag(const uint8_t* buffer, int32_t& pos, int32_t length, bool& value) {
    uint8_t byte = 0;
    if (!ReadStreamByte(buffer, pos, length, byte)) return false;
    value = byte != 0;
    return true;
}

bool ReadStreamInt(const uint8_t* buffer, int32_t& pos, int32_t length, int32_t& value) {
    return ReadBytes(buffer, pos, length, &value, 4);
}

bool ReadStreamDouble(const uint8_t* buffer, int32_t& pos, int32_t length, long double& value) {
    double stored = 0;
    if (!ReadBytes(buffer, pos, length, &stored, 8)) return false;
    // A value no design can hold would overflow every pixel computation after it.
    if (!std::isfinite(stored) || std::fabs(stored) > MaxStreamDouble) {
        ++RefusedDoubles;
        // The refused value becomes 0 and the call still succeeds, so the rest of the stream can
        // be read; the counter is the only trace. NaN and infinity are refused as well.
        stored = 0;
    }
    value = stored;
    return true;
}

int32_t TakeRefusedStreamDoubles() {
    const int32_t refused = RefusedDoubles;
    RefusedDoubles = 0;
    return refused;
}

bool ReadStreamString(const uint8_t* buffer, int32_t& pos, int32_t length, std::string& value) {
    if (!FitsRead(pos, 1, length)) return false;
    const uint8_t n = buffer[pos - 1];
    if (n == 0) {
        value.clear();
        pos += 1;
        return true;
    }
    // A damaged length must not let the next read start inside the string's characters.
    if (!FitsRead(pos, n + 2, length) || buffer[pos] != n) return false;
    value.assign(reinterpret_cast<const char*>(buffer + pos + 1), n);
    pos += n + 2;
    return true;
}

bool ReadConditionList(const uint8_t* buffer, int32_t& pos, int32_t length, TConditionList& list) {
    // Works on a copy of the position, so a failure leaves pos at the count and the list
    // unchanged.
    int32_t p = pos;
    int32_t count = 0;
    if (!ReadStreamInt(buffer, p, length, count)) return false;
    // The whole list must fit before any entry is read: a count of 2 needs 614 bytes. The 64-bit
    // product keeps a huge count from overflowing and passing the check, and reserve from being
    // asked for room on its account.
    if (count < 0 || !FitsRead(p, static_cast<int64_t>(count) * 307, length)) return false;
    list.reserve(list.size() + static_cast<std::size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        TFilterCondition condition;
        std::memcpy(&condition, buffer + p - 1, sizeof condition);
        // Entries are appended; whatever the list already held stays in front.
        list.push_back(condition);
        p += 307;
    }
    pos = p;
    return true;
}
