// Scanned QSL cards inside "QV3QSL" (and the sibling atlas program's "FNQSL", same layout): a picture
// is the JPEG file cut into records of at most 64000 bytes, keyed by picture and chunk number; only
// the first chunk carries the title (the call) and the remark. A card is a front picture whose
// OtherSide names its back picture, and a back picture whose OtherSide names the front.
//
// Keys: 1 ident + picture + chunk, 2 picture + chunk, 3 title upper case padded to 30 + chunk,
// 4 ident + chunk + picture, 5 remark upper case padded to 20 (each number as LongToKey5).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TDbFile;

#pragma pack(push, 1)
struct TQslScanRecord {
    int32_t DeleteMark;    // 0
    int32_t Ident;         // 4: 0 for scans stored here
    int32_t PictureNumber; // 8
    uint8_t Chunk;         // 12: 0 = first chunk
    int32_t ByteCount;     // 13: picture bytes in this record, 1 .. 64000
    uint8_t Title[51];     // 17: first chunk only
    uint8_t Remark[256];   // 68: first chunk only
    int32_t OtherSide;     // 324: picture number of the card's other side, 0 = none
    uint8_t FrontMark;     // 328: 255 on every chunk of a front side
    uint8_t Unused[100];   // 329
    uint8_t Data[64000];   // 429
};
#pragma pack(pop)
static_assert(sizeof(TQslScanRecord) == 64429);
static_assert(offsetof(TQslScanRecord, OtherSide) == 324);

constexpr int32_t QslScanHeadLength = 429;
constexpr int32_t QslScanChunkSize = 64000;

// The record buffer of an open QSL image file.
TQslScanRecord* QslScanBuffer(TDbFile* file);

// Stores one card from picture bytes: the front (nothing is stored when it is empty) and, when not
// empty, the back. Returns the front's picture number, 0 when nothing was stored.
int32_t StoreQslScanData(TDbFile* file, const std::string& front, const std::string& back,
                         const std::string& title, const std::string& remark);
// The same from files on "QV3QSL": a missing front file stores nothing, a back file is stored only
// when given and present.
int32_t StoreQslScans(const std::string& frontFile, const std::string& backFile, const std::string& title,
                      const std::string& remark);

// The bytes of the picture of the current record (its chunks in order, from the current one on); the
// file is then on the picture's first chunk again. A chunk that cannot be read ends the picture.
std::string ReadQslPicture(TDbFile* file);
// Reads the first chunk of that picture (exact search by key 2).
bool ReadQslPictureStart(TDbFile* file, int32_t pictureNumber);
// Reads the first chunk of the first picture titled with the call (key 3).
bool FindQslPictureOfCall(TDbFile* file, const std::string& call);
// Whether "QV3QSL" or "FNQSL" holds a picture of the call; opens and closes them as needed.
bool QslPictureOfCallExists(const std::string& call);

// Deletes every picture titled with the call, with all its chunks and the card's other side.
// Returns the number of records deleted.
int DeleteQslScansOfCall(TDbFile* file, const std::string& call);

// The next (forward) or previous front picture after / before the given one; its first chunk is
// then current. False, and the file left alone, when there is none.
bool QslStepFront(TDbFile* file, int32_t pictureNumber, bool forward);

// Where a picture of that size goes in a panel: scaled to fit when larger (for a square panel its
// longer side always fills the panel), in its own size when smaller, centred.
struct TPictureFit {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};
TPictureFit FitQslPicture(int pictureWidth, int pictureHeight, int panelWidth, int panelHeight);
