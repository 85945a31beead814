// The value encodings of the label object stream. Every drawing object writes its own part and the
// base part through these routines, so the stored bytes of every class follow one set of rules.
//
// Positions count from 1 within a chunk of at most 60000 bytes: `buffer` points at position 1 (the
// record's byte 3317). Encodings:
//   byte   1        the value
//   flag   1        0xFF true, 0x00 false; any non-zero byte reads as true
//   int32  4        little-endian two's complement
//   double 8        IEEE 754; values held as long double are rounded when written, widened when read
//   string 1        empty: one byte 0
//          n + 2    n characters (1..255): the byte n, then the length-prefixed string again
//   conditions      int32 count, then count TFilterCondition records of 307 bytes
//
// Writing: with measureOnly set a routine only advances the position by the size it would write;
// otherwise it writes and advances, but writes nothing and keeps the position when the value would
// end after position 60000 (the result then is false).
// Reading: a routine fails (false, position unchanged) when the value would end after position
// 60000 or after the chunk's stream length. A string whose stored length reaches past those bounds,
// or whose two length bytes differ, fails the same way; a condition count that is negative or larger
// than the bytes left fails before anything is read or allocated.
#pragma once

#include "labels/labelrec.h"

#include <cstdint>
#include <string>
#include <vector>

using TConditionList = std::vector<TFilterCondition>;

bool WriteStreamByte(uint8_t* buffer, int32_t& pos, uint8_t value, bool measureOnly);
bool WriteStreamFlag(uint8_t* buffer, int32_t& pos, bool value, bool measureOnly);
bool WriteStreamInt(uint8_t* buffer, int32_t& pos, int32_t value, bool measureOnly);
bool WriteStreamDouble(uint8_t* buffer, int32_t& pos, long double value, bool measureOnly);
// Texts longer than 255 characters are cut to 255.
bool WriteStreamString(uint8_t* buffer, int32_t& pos, const std::string& value, bool measureOnly);
// A list is written only as a whole.
bool WriteConditionList(uint8_t* buffer, int32_t& pos, const TConditionList& list, bool measureOnly);

bool ReadStreamByte(const uint8_t* buffer, int32_t& pos, int32_t length, uint8_t& value);
bool ReadStreamFlag(const uint8_t* buffer, int32_t& pos, int32_t length, bool& value);
bool ReadStreamInt(const uint8_t* buffer, int32_t& pos, int32_t length, int32_t& value);
// A stored double that is not finite or lies beyond +-MaxStreamDouble (damage) reads as 0 and is
// counted for TakeRefusedStreamDoubles.
bool ReadStreamDouble(const uint8_t* buffer, int32_t& pos, int32_t length, long double& value);
// The doubles refused since the last call; the count starts again at 0.
int32_t TakeRefusedStreamDoubles();
bool ReadStreamString(const uint8_t* buffer, int32_t& pos, int32_t length, std::string& value);
// Appends the records read to list.
bool ReadConditionList(const uint8_t* buffer, int32_t& pos, int32_t length, TConditionList& list);

// Millimetres, points, degrees and counts of a design all lie far inside 100 metres.
constexpr double MaxStreamDouble = 100000.0;

// Stream sizes, for measuring without a buffer.
constexpr int32_t StreamStringSize(std::size_t n) {
    return n == 0 ? 1 : static_cast<int32_t>((n > 255 ? 255 : n) + 2);
}
constexpr int32_t ConditionListSize(std::size_t count) {
    return static_cast<int32_t>(4 + 307 * count);
}
