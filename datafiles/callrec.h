// Records of the call list "QV3CBUCH", the call background data "QV3CALL" (same layout, other tags)
// and the call notes "QVCNOTE".
//
// TCallListRecord, variable length 23 .. 2023 bytes (written as 23 + used length):
//   offset  size  content
//        0     4  delete mark of the engine
//        4    15  base call, length byte + up to 14 characters
//       19     4  used length of the tagged area, signed 32-bit
//       23  2000  tagged area: entries of (length = text length + 2, tag, text), zeros behind the last
// The entries are read and written only through components/tagfields.h.
//
// TCallNoteRecord, fixed 298 bytes:
//        0     4  delete mark
//        4    11  base call, length byte + up to 10 characters
//       15   283  note text up to the first byte 0 or 26 (written with a byte 26 behind it); byte 297
//                 is 'A' when the callbook lookup created the record
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct TCallListRecord {
    int32_t DeleteMark;
    uint8_t Callsign[15];
    int32_t TagUsedLength;
    uint8_t TagArea[2000];
};

// The call background data share the layout.
using TCallDataRecord = TCallListRecord;

struct TCallNoteRecord {
    int32_t DeleteMark;
    uint8_t Callsign[11];
    uint8_t NoteText[283];
};

#pragma pack(pop)

constexpr int32_t TagAreaSize = 2000;
constexpr int32_t CallListFixedLength = 23;

static_assert(sizeof(TCallListRecord) == 2023);
static_assert(offsetof(TCallListRecord, Callsign) == 4);
static_assert(offsetof(TCallListRecord, TagUsedLength) == 19);
static_assert(offsetof(TCallListRecord, TagArea) == CallListFixedLength);
static_assert(sizeof(TCallNoteRecord) == 298);
static_assert(offsetof(TCallNoteRecord, NoteText) == 15);

// The record buffers of "QV3CALL" and "QV3CBUCH" while their files are open (nullptr otherwise);
// the open and close routines of the catalogue set them. The tagged-field operations without a
// record work on these.
extern TCallDataRecord* CallDataBuffer;
extern TCallListRecord* CallListBuffer;
