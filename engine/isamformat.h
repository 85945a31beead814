// On-disk layout of the engine's files. All integers little-endian; LongInt = int32_t, word = uint16_t.
// Files written by the earlier Windows program open here and the other way round, so every byte counts.
//
// Data file (.DAT): an array of slots of length L (record length, or section length for variable
// records). Slot 0 holds the data header, the rest of slot 0 zero at creation; slot n lies at n * L;
// file length = (slots in use + 1) * L.
//
//   Data header (21 bytes at 0)
//   OFFSET SIZE  MEANING
//   0      4     first free slot (head of the free chain), -1 when none
//   4      4     number of free (deleted) slots
//   8      4     slots in use: highest slot number ever allocated
//   12     4     slot length L
//   16     4     number of keys K (0..110; readers use the low byte)
//   20     1     in-use flag: 1 from the first change after an open until the close (durable before
//                 that change is written, so that any open after a cut rebuilds)
//
//   Fixed record slot: LongInt delete mark (0 in use; in a deleted slot the next free slot, -1 at the
//   end of the chain; never 0), then the caller's L - 4 bytes.
//
//   Variable records (section length S): main section = record bytes 0..S-7, word count at S-6,
//   LongInt first continuation at S-4 (0 none). Continuation = byte 1, S-7 record bytes, word count
//   at S-6, LongInt next continuation at S-4 (0 in the last).
//
// Index file (.IX): for key k (1..K) with key length Lk and m items per page (62 at creation) the
// page size is Pk = 6 + m * (Lk + 9). Rows of width W = P1 + ... + PK; key k owns bytes Ok..Ok+Pk-1
// of every row, Ok = P1 + ... + P(k-1). Row 0 holds the key headers; page r of key k is at r*W + Ok.
// File length = (rows + 1) * W, rows = largest "pages in use" of all keys.
//
//   Key header (28 bytes at Ok of row 0)
//   OFFSET SIZE  MEANING
//   0      4     first free page, -1 when none
//   4      4     number of free pages
//   8      4     pages in use: highest page number ever allocated
//   12     4     page size Pk
//   16     4     root page, 0 when the index is empty
//   20     1     duplicates allowed (1/0)
//   21     1     reserved, 0
//   22     4     number of entries in this index
//   26     2     items per page m; 0 reads as 62
//
//   Index page: word item count at 0, LongInt leftmost child at 2 (0 in a leaf), then items of
//   Lk + 9 bytes from 6: LongInt reference (data slot), LongInt child (keys between this item and
//   the next; 0 in a leaf), byte key length, Lk key bytes. A free page holds the next free page of
//   the same key in its first four bytes.
//
// Consistency stamp, in bytes no reader of the format uses, so that an index is never trusted unless
// it was written together with the data file as it is now (an older copy, a half-built index or a
// crash would otherwise go unnoticed):
//   .IX, row 0 at offset 28 (inside key 1's area, when its page size leaves room): TIndexStamp.
//   .DAT, slot 0 at offset 21 (when L >= 23): word generation, the same as in the index stamp.
// Both are written at the close that follows a change (the index synced before its stamp, the stamp
// before the data header); a file without them is rebuilt once.
//
// Journal (.DIA): byte 0 a marker; length 1 is a finished journal. Then records starting with a word
// kind: 1000 header image (36 bytes: kind, key number (0 = data header), 28-byte header image,
// LongInt link taken from the free chain or -2); 1..62 page image (kind = item count, key number,
// page bytes from offset 4 up to the end of the last item, LongInt page number, LongInt leftmost
// child); 2000 end of the journal. Nothing ties such a journal to the file and moment it was written
// for, so an open sets it aside like any journal it cannot trust, and the file is rebuilt instead.
// The engine's own journal of in-place changes of durable files has the marker 'D', then a tie of kind
// 4000 (TJournalTie: the data file's generation, slot length and size when the journal was written),
// records of kind 3000 (TJournalRecordHead: word kind, word length n, int64 position in the data file,
// LongWord check over the head's first 12 bytes and the n bytes; then the n bytes), then 2000. It is
// written and synced before the data file is touched and emptied to its marker (and synced) once the
// data file holds the bytes; an open replays one only when it is whole and its tie, checks, positions
// and lengths fit the data file as it is, marks the data file in use (so that it is rebuilt) and
// empties it. Any other journal (an earlier kind among them) is renamed aside, never applied.
#pragma once

#include <cstdint>

static_assert(sizeof(void*) >= 4 && (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__), "little-endian host assumed");

#pragma pack(push, 1)
struct TDataHeader {
    int32_t FirstFree;
    int32_t FreeCount;
    int32_t InUse;
    int32_t SlotLength;
    int32_t KeyCount;
    uint8_t InUseFlag;
};
static_assert(sizeof(TDataHeader) == 21);

struct TKeyHeader {
    int32_t FirstFree;
    int32_t FreeCount;
    int32_t InUse;
    int32_t PageSize;
    int32_t Root;
    uint8_t Duplicates;
    uint8_t Reserved;
    int32_t EntryCount;
    uint16_t ItemsPerPage;
};
static_assert(sizeof(TKeyHeader) == 28);

struct TJournalHeaderImage {
    uint16_t Kind;
    uint16_t KeyNr;
    uint8_t Image[28];
    int32_t SavedLink;
};
static_assert(sizeof(TJournalHeaderImage) == 36);

struct TIndexStamp {
    char Magic[4];         // "QvIx"
    uint8_t Version;       // IndexFormatVersion when the keys were built
    uint8_t Complete;      // 1: every key was built from the data file described below
    uint16_t Generation;   // equals the data file's, counted up at the first change after each flush
    int32_t DataFirstFree; // the data header as it was when the stamp was written
    int32_t DataFreeCount;
    int32_t DataInUse;
    uint32_t Check;        // sum over the bytes before it, so stray bytes are not taken for a stamp
};
static_assert(sizeof(TIndexStamp) == 24);

struct TJournalTie {
    uint16_t Kind;       // JournalTieKind
    uint16_t Generation; // the data file's stamp (0 where its slots leave no room for one)
    int32_t SlotLength;
    int64_t DataSize;
    uint32_t Check;      // over the bytes before it
};
static_assert(sizeof(TJournalTie) == 20);

struct TJournalRecordHead {
    uint16_t Kind; // JournalDataKind
    uint16_t Length;
    int64_t Position;
    uint32_t Check; // over the bytes before it and the record's bytes
};
static_assert(sizeof(TJournalRecordHead) == 16);
#pragma pack(pop)

constexpr int32_t IndexStampOffset = 28;
constexpr int32_t DataStampOffset = 21;
// Raised when the keys of existing files must be built anew (2: keys built only from their record).
constexpr uint8_t IndexFormatVersion = 2;

constexpr uint32_t FileBlockSignature = 0x11195851;
constexpr int MaxKeys = 110;
constexpr int MaxKeyLength = 50;
constexpr int MaxItemsPerPage = 62;
constexpr int MaxTreeDepth = 8;
constexpr int MinPageBuffers = 8;
constexpr int MinSlotLength = 21;
constexpr int32_t MaxFixedRecordLength = 65535;
constexpr int32_t MaxVarRecordLength = 65520;
constexpr uint16_t JournalHeaderKind = 1000;
constexpr uint16_t JournalEndKind = 2000;
constexpr uint16_t JournalDataKind = 3000;
constexpr uint16_t JournalTieKind = 4000;
constexpr uint8_t DataJournalMarker = 'D';
constexpr int IndexItemOverhead = 9;
constexpr int IndexPageOverhead = 6;

inline int32_t PageSizeFor(int keyLength, int itemsPerPage) {
    return IndexPageOverhead + itemsPerPage * (keyLength + IndexItemOverhead);
}
