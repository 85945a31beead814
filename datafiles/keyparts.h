// The pieces the key builders take from a stored record, read by byte offset. Reads are bounded by
// the number of bytes every record of the file has (the record length, or the fixed part of a
// variable-length record): a text whose length byte points beyond it is cut there, a number beyond it
// reads as 0, so a damaged record gives a key but never a read outside the record.
#pragma once

#include <cstdint>
#include <string>

class TKeyRecord {
public:
    TKeyRecord(const void* record, int size) : Data(static_cast<const uint8_t*>(record)), Size(size) {}

    // The length-prefixed text at the offset.
    std::string Text(int offset) const;
    // P(o, n): the text padded with blanks or cut to exactly n characters.
    std::string P(int offset, int n) const;
    // U(P(o, n)): the same in upper case (a..z and ä ö ü).
    std::string UP(int offset, int n) const;
    // C(o): the byte as a one-character text, also when it is 0.
    std::string C(int offset) const;
    uint8_t Byte(int offset) const;
    int16_t Short(int offset) const;
    uint16_t Word(int offset) const;
    int32_t Long(int offset) const;
    double Real48(int offset) const;
    // N(o), N(99999999 - o), Nb(o): the 5-character number keys.
    std::string N(int offset) const;
    std::string NDown(int offset) const;
    std::string Nb(int offset) const;
    // D(o), T(o): the 4-character day-number and time keys.
    std::string D(int offset) const;
    std::string T(int offset) const;

    const uint8_t* Bytes() const { return Data; }
    int Length() const { return Size; }

private:
    bool Inside(int offset, int width) const { return offset >= 0 && width >= 0 && offset + width <= Size; }
    const uint8_t* Data;
    int Size;
};

// Writes a length-prefixed text of at most maxChars characters at the offset, cut at the record's end.
void PutRecordText(void* record, int recordSize, int offset, int maxChars, const std::string& text);

// LongToKey5 of 99999999 minus the value, wrapping like 32-bit arithmetic.
std::string DescendingKey5(int32_t value);
