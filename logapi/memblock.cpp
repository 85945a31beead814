/*
 * Builds and reads back serialised blocks in memory. The writing methods end in Append, which puts
 * bytes behind Used and enlarges the buffer; the reading methods move Position forward once Need
 * has compared the wanted count with Used. Both share one buffer but keep separate places, so
 * appending does not move Position.
 */
#include "logapi/memblock.h"

#include <cstring>

TMemBlock TMemBlock::FromFile(const TZalixFile& file, int64_t pos) {
    uint8_t len[4];
    file.ReadAt(pos, len, 4);
    int64_t count = GetUInt32(len);
    // The test comes before the allocation, so a length field of 4294967295 in a small file fails
    // instead of asking for 4 GB.
    if (count > file.Size() - pos - 4)
        throw EZalixIoError(ZalixReadPastEnd, "block past the end: " + file.FileName());
    // The spare byte keeps Bytes[Position] a real element when Position equals Used, as in
    // ReadBlock for an empty nested block at the end.
    TMemBlock block(size_t(count) + 1);
    if (count > 0) file.ReadAt(pos + 4, block.Bytes.data(), size_t(count));
    block.Used = size_t(count);
    return block;
}

TMemBlock TMemBlock::FromBytes(const uint8_t* data, size_t count) {
    TMemBlock block(count + 1);
    if (count > 0) std::memcpy(block.Bytes.data(), data, count);
    block.Used = count;
    return block;
}

void TMemBlock::Append(const void* data, size_t count) {
    // The new size is a multiple of 1000 with at least one byte to spare: Used 995 plus 10 bytes
    // needs 1006 and gives 2000.
    if (Bytes.size() < Used + count + 1) Bytes.resize((Used + count + 1) / 1000 * 1000 + 1000, 0);
    if (count > 0) std::memcpy(Bytes.data() + Used, data, count);
    Used += count;
}

void TMemBlock::AppendWord(uint16_t v) {
    uint8_t b[2];
    PutUInt16(b, v);
    Append(b, 2);
}

void TMemBlock::AppendInt(int32_t v) {
    uint8_t b[4];
    PutInt32(b, v);
    Append(b, 4);
}

void TMemBlock::AppendShortStr(const std::string& s) {
    // A longer text is cut without an error: 300 characters are stored as 255.
    size_t n = s.size() > 255 ? 255 : s.size();
    AppendByte(uint8_t(n));
    Append(s.data(), n);
}

void TMemBlock::AppendLongStr(const std::string& s) {
    if (s.size() > 65535)
        ZalixFail("Bereichs\xFC"
                  "berpr\xFC"
                  "fung: Text l\xE4nger als 65535 Zeichen");
    AppendWord(uint16_t(s.size()));
    Append(s.data(), s.size());
}

void TMemBlock::AppendBlock(const TMemBlock& block) {
    AppendInt(int32_t(block.Used));
    Append(block.Bytes.data(), block.Used);
}

void TMemBlock::Need(size_t count) const {
    // Position is public and may stand beyond Used; testing that first keeps Used - Position from
    // wrapping round to a huge unsigned number.
    if (Position > Used || count > Used - Position) ZalixFail("Lesen hinter dem Ende des Blocks");
}

uint8_t TMemBlock::ReadByte() {
    Need(1);
    return Bytes[Position++];
}

uint16_t TMemBlock::ReadWord() {
    Need(2);
    uint16_t v = GetUInt16(&Bytes[Position]);
    Position += 2;
    return v;
}

int32_t TMemBlock::ReadInt() {
    Need(4);
    int32_t v = GetInt32(&Bytes[Position]);
    Position += 4;
    return v;
}

double TMemBlock::ReadDouble() {
    double v;
    ReadRaw(&v, 8);
    return v;
}

TExtended80 TMemBlock::ReadExtended() {
    TExtended80 v;
    ReadRaw(v.Bytes, 10);
    return v;
}

std::string TMemBlock::ReadShortStr() {
    size_t n = ReadByte();
    std::string s(n, '\0');
    ReadRaw(s.data(), n);
    return s;
}

std::string TMemBlock::ReadLongStr() {
    size_t n = ReadWord();
    std::string s(n, '\0');
    ReadRaw(s.data(), n);
    return s;
}

TMemBlock TMemBlock::ReadBlock() {
    uint32_t n = uint32_t(ReadInt());
    Need(n);
    TMemBlock block = FromBytes(&Bytes[Position], n);
    Position += n;
    return block;
}

void TMemBlock::ReadRaw(void* out, size_t count) {
    Need(count);
    if (count > 0) std::memcpy(out, &Bytes[Position], count);
    Position += count;
}
