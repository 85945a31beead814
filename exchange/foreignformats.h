// The catalogue of import formats ("QVIH" with one record per format, "QVIN" with one record per
// field of a format) and the detection of which logging program wrote a file: one file, every file of
// a directory, or every file below a directory the operator names as the "drive" to search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#pragma pack(push, 1)

// "QVIH", 141 bytes. Positions are 1-based numbers of the foreign field, 0 = not in the file.
struct TImportFormatRec {
    int32_t DeleteMark;        // 0
    int32_t RecordNumber;      // 4: automatic number of key 1
    uint8_t Name[31];          // 8: at most 30 characters
    uint8_t DbfFlag;           // 39: not 0 = dBase files
    char Separator;            // 40: '0' stands for a blank
    int32_t CallPosition;      // 41: field 2
    int32_t ModePosition;      // 45: field 16
    int32_t FrequencyPosition; // 49: field 18
    int32_t BandPosition;      // 53: field 17
    uint8_t BytePositions[52]; // 57: the one-byte positions, see ImportFormatBytePositionFields
    uint8_t Unused109[32];     // 109
};

// "QVIN", 54 bytes; key 2 is the owning format's number and the record's own.
struct TImportFieldRec {
    int32_t DeleteMark;    // 0
    int32_t RecordNumber;  // 4
    int32_t FormatNumber;  // 8
    uint8_t FieldName[21]; // 12: at most 20 characters
    uint8_t FieldLength;   // 33: compared for dBase formats only
    uint8_t Unused34[20];  // 34
};

#pragma pack(pop)

static_assert(sizeof(TImportFormatRec) == 141);
static_assert(offsetof(TImportFormatRec, BytePositions) == 57);
static_assert(sizeof(TImportFieldRec) == 54);
static_assert(offsetof(TImportFieldRec, FieldLength) == 33);

// The QSO fields (TQsoFieldNo) of TImportFormatRec::BytePositions, from byte 57 to byte 108.
extern const uint8_t ImportFormatBytePositionFields[52];

// Every position of the format that is not 0, as (QSO field, position) pairs; positions outside
// 1..52 are left out, so a damaged record cannot point beyond a foreign record.
std::vector<std::pair<uint8_t, int32_t>> ImportFormatPositions(const TImportFormatRec& format);

// Request and result of one detection. The caller clears it (a fresh value) and fills it.
struct TLogbookSearch {
    // Input of the single-file test; output: the path of the (last) hit. At most 255 characters.
    std::string FileName;
    // Input of the directory scan; changed while a drive search descends.
    std::string Directory;
    // 1 = a format was found, 3 = nothing was found; left as it was when nothing could be tested.
    uint8_t ResultCode = 0;
    // Output of the single-file test and the directory scan; input of a drive search. At most 30.
    std::string FormatName;
    // Working storage: the expected dBase field lengths, 1-based, and their count.
    uint8_t DbfSignature[101] = {};
    uint8_t DbfSignatureCount = 0;
    // Each hit of a single-file test or directory scan as format name + ":" + path.
    std::vector<std::string> HitList;
    // Not empty = drive search: the whole tree below this directory (the "drive" on this system).
    std::string DriveRoot;
    // Set by the search window's stop button; polled after every file.
    bool StopFlag = false;
    // Set by the question dialog when the operator says the file is no logbook; not used here.
    bool NoLogbookProgram = false;
    // Drive search: receives every hit (format + ":" + path) and the directory being searched.
    std::function<void(const std::string& hit)> OnDriveHit;
    std::function<void(const std::string& directory)> OnDriveDirectory;
};

// Runs one detection; the mode follows from the request: drive root set: drive search for the one
// format named; else directory set: directory scan over all formats; else file name set: single-file
// test over all formats; else nothing.
void DetectLogbookFormat(TLogbookSearch& search);

// QVIH then QVIN; true only when both are open. Close releases QVIN then QVIH.
bool OpenImportFormatFiles();
void CloseImportFormatFiles();

// "DAT", "DBF", "LGF", "CSV", "DA1", "ADI", "QDT" (any case); with dbfOnly only "DBF".
bool IsLogbookFileExtension(const std::string& extension, bool dbfOnly = false);
// The 23 format names the program knows by their file names and signatures (exact, case-sensitive),
// in the order the supplied catalogue holds them.
constexpr int BuiltInLogFormatCount = 23;
extern const char* const BuiltInLogFormatNames[BuiltInLogFormatCount];
bool IsBuiltInLogFormat(const std::string& formatName);

// The dBase signature of the current QVIH record (ImportFormatBuffer) for a file of that extension;
// setting one also sets the dBase flag in the record buffer. Clear empties it.
void SetDbfSignature(const std::string& extension, TLogbookSearch& search);
void ClearDbfSignature(TLogbookSearch& search);

// True when the file matches the structure of the current QVIH record (dBase field layout or the
// number of separated fields of the first line), against the request's signature or the format's
// QVIN records.
bool MatchFormatStructure(const std::string& path, TLogbookSearch& search);

// The field lengths of a dBase file's header (at most 52 fields); false when the file cannot be read
// or its header is no dBase header the import understands.
bool ReadDbfFieldLengths(const std::string& path, std::vector<uint8_t>& lengths);
// The number of fields of the first line of a text file; false when the file cannot be read, the line
// is empty, no second line follows, or there are more than 52 fields.
bool CountTextFields(const std::string& path, char separator, int& fields);
