// A stored record under construction for key and file tests: exactly the record's bytes on the heap,
// so that the sanitizers see every read beyond its end.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class TRecordBytes {
public:
    explicit TRecordBytes(size_t size) : Bytes(size, 0) {}
    TRecordBytes& Text(size_t offset, const std::string& text) {
        Bytes.at(offset) = static_cast<uint8_t>(text.size());
        std::memcpy(&Bytes.at(offset + 1), text.data(), text.size());
        return *this;
    }
    TRecordBytes& Byte(size_t offset, uint8_t value) {
        Bytes.at(offset) = value;
        return *this;
    }
    TRecordBytes& Long(size_t offset, int32_t value) {
        std::memcpy(&Bytes.at(offset + 3) - 3, &value, 4);
        return *this;
    }
    TRecordBytes& Word(size_t offset, uint16_t value) {
        std::memcpy(&Bytes.at(offset + 1) - 1, &value, 2);
        return *this;
    }
    TRecordBytes& Raw(size_t offset, const void* data, size_t n) {
        std::memcpy(&Bytes.at(offset + n - 1) - (n - 1), data, n);
        return *this;
    }
    const void* Data() const { return Bytes.data(); }
    void* Data() { return Bytes.data(); }
    std::vector<uint8_t> Bytes;
};

// Runs a key builder and returns the key.
template <typename TBuilder> std::string KeyOf(TBuilder builder, const TRecordBytes& record, uint16_t keyNr) {
    std::string key = "untouched";
    builder(record.Data(), keyNr, key);
    return key;
}
