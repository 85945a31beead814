// The flag records: the entity flags of "QVF" and "QVFK", the user map flags of "QVFD" and the last
// flag-dialog settings kept in the second setup record. Header only, below the maps and the lists, so
// that every list that shows a flag shares this one reader.
//
// QVF / QVFK (2524 / 1624 bytes fixed part, at most 32024):
//   OFFSET  SIZE  MEANING
//   0       4     record header of the data file
//   4       4     entity number (key 1 = LongToKey5); 10000 portable/mobile, 10001 aeronautical,
//                 10002 maritime mobile
//   8       4     length L of the picture
//   12      12    not read
//   24      L     the picture: a complete BMP file image
//
// QVFD, TMapFlagRecord (120 bytes fixed part, at most 32120), offsets in the struct below; the
// latitude is stored north NEGATIVE (the map engine's sign).
#pragma once

#include "platform/vcl/graphics.h"

#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)

struct TFlagPictureRecord {
    int32_t DeleteMark;     // 0
    int32_t EntityNumber;   // 4
    int32_t PictureLength;  // 8
    uint8_t Unused[12];     // 12
    uint8_t Picture[32000]; // 24
};

struct TMapFlagRecord {
    int32_t DeleteMark;      // 0
    int32_t Number;          // 4, auto-number of key 1
    uint8_t Animated;        // 8
    uint8_t FlagType;        // 9: 1 rectangle, 2 swallow-tail, 3 pointed pennant, 4 triangle
    uint8_t Inscription[21]; // 10, String[20]
    TColor InnerColour;      // 31
    TColor FrameColour;      // 35
    TColor FontColour;       // 39
    uint8_t FontName[21];    // 43, String[20]
    int32_t FontSize;        // 64, points; 0 = the font's default
    uint8_t FontStyle;       // 68, fsBold | fsItalic | fsUnderline | fsStrikeOut
    int32_t Width;           // 69, 5..130
    int32_t Height;          // 73, 5..50
    double ReferenceZoom;    // 77, the view's zoom when the flag was placed
    uint8_t ScaleWithZoom;   // 85
    uint8_t Shaded;          // 86, kept and shown in the dialog only
    float Longitude;         // 87, degrees east
    float Latitude;          // 91, degrees, north negative
    uint8_t DlFlag;          // 95, 1: placed on the DL map
    int32_t NoteLength;      // 96, N + 1 (the text and its 0 byte), at most 32000
    uint8_t Unused[20];      // 100
    uint8_t Note[32000];     // 120
};

#pragma pack(pop)

static_assert(sizeof(TFlagPictureRecord) == 32024);
static_assert(offsetof(TFlagPictureRecord, Picture) == 24);
static_assert(sizeof(TMapFlagRecord) == 32120);
static_assert(offsetof(TMapFlagRecord, InnerColour) == 31);
static_assert(offsetof(TMapFlagRecord, FontName) == 43);
static_assert(offsetof(TMapFlagRecord, Width) == 69);
static_assert(offsetof(TMapFlagRecord, ReferenceZoom) == 77);
static_assert(offsetof(TMapFlagRecord, Longitude) == 87);
static_assert(offsetof(TMapFlagRecord, DlFlag) == 95);
static_assert(offsetof(TMapFlagRecord, NoteLength) == 96);
static_assert(offsetof(TMapFlagRecord, Note) == 120);

constexpr int FlagPictureOffset = 24;
constexpr int FlagRecordMax = 32024;
constexpr int MapFlagFixedPart = 120;
constexpr int MapFlagNoteMax = 32000;
// The pseudo entities of portable, aeronautical and maritime mobile calls.
constexpr int32_t PortableFlagNumber = 10000;
constexpr int32_t AeronauticalFlagNumber = 10001;
constexpr int32_t MaritimeFlagNumber = 10002;

// FlagDialogDefaults inside TSetup2Record ("QVSETUP2"): the last settings of the flag dialog.
//   OFFSET  SIZE  MEANING
//   2057    1     animated (0 / 255)
//   2058    1     type
//   2059    4     inner colour
//   2063    4     frame colour
//   2067    4     font colour
//   2071    21    font name, String[20]
//   2092    2     font size; above 0 marks the block as filled
//   2094    2     width
//   2096    2     height
//   2098    1     scale with the zoom (0 / 255)
//   2099    1     shaded (0 / 255)
constexpr int FlagDefaultsAnimated = 2057;
constexpr int FlagDefaultsType = 2058;
constexpr int FlagDefaultsInner = 2059;
constexpr int FlagDefaultsFrame = 2063;
constexpr int FlagDefaultsFontColour = 2067;
constexpr int FlagDefaultsFontName = 2071;
constexpr int FlagDefaultsFontSize = 2092;
constexpr int FlagDefaultsWidth = 2094;
constexpr int FlagDefaultsHeight = 2096;
constexpr int FlagDefaultsScale = 2098;
constexpr int FlagDefaultsShaded = 2099;

// The picture bytes of a flag record of recordLength bytes: the stored length is never trusted
// beyond what the record holds.
inline int32_t FlagPictureLength(const uint8_t* record, int recordLength) {
    int32_t length = 0;
    std::memcpy(&length, record + 8, 4);
    return std::clamp(length, 0, std::max(0, std::min(recordLength, FlagRecordMax) - FlagPictureOffset));
}

// Decodes the picture of a flag record from memory; a null image when it holds none or no BMP.
inline QImage DecodeFlagPicture(const uint8_t* record, int recordLength) {
    QImage picture;
    const int32_t length = FlagPictureLength(record, recordLength);
    if (length > 0) picture.loadFromData(record + FlagPictureOffset, length, "BMP");
    return picture;
}
