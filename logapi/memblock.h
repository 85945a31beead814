// TMemBlock: the growable byte buffer behind every serialised block of the library's files.
//
// Values are little-endian: byte, character and Boolean 1 byte; 16-bit 2; 32-bit 4; date-time the
// 8-byte double; extended its 10 bytes; short text a length byte and the characters; long text a
// 16-bit length and the characters; a nested block a 32-bit length and the bytes.
// Every read is checked against the used size: a value running past it fails (-1).
#pragma once

#include "logapi/zalix32api.h"
#include "logapi/zalixfile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TMemBlock {
public:
    TMemBlock() : TMemBlock(1000) {}
    explicit TMemBlock(size_t capacity) : Bytes(capacity, 0) {}

    // A 32-bit length at pos followed by that many bytes; the length must lie within the file.
    static TMemBlock FromFile(const TZalixFile& file, int64_t pos);
    // The bytes of another buffer (for reading a stored image).
    static TMemBlock FromBytes(const uint8_t* data, size_t count);

    size_t Size() const { return Used; }
    size_t Capacity() const { return Bytes.size(); }
    const uint8_t* Data() const { return Bytes.data(); }
    size_t Position = 0;
    size_t Remaining() const { return Used - Position; }

    void Append(const void* data, size_t count);
    void AppendByte(uint8_t v) { Append(&v, 1); }
    void AppendWord(uint16_t v);
    void AppendInt(int32_t v);
    void AppendDouble(double v) { Append(&v, 8); }
    void AppendExtended(const TExtended80& v) { Append(v.Bytes, 10); }
    void AppendShortStr(const std::string& s);
    void AppendLongStr(const std::string& s); // more than 65535 characters fail (-1)
    void AppendBlock(const TMemBlock& block);

    uint8_t ReadByte();
    uint16_t ReadWord();
    int32_t ReadInt();
    double ReadDouble();
    TExtended80 ReadExtended();
    std::string ReadShortStr();
    std::string ReadLongStr();
    TMemBlock ReadBlock();
    void ReadRaw(void* out, size_t count);

private:
    void Need(size_t count) const;
    std::vector<uint8_t> Bytes; // capacity bytes, the first Used of them written
    size_t Used = 0;
};
