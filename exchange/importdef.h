// The logbook definition an import fills (inside the current project record, from byte 29), the
// results that opening an import source hands over to it, the source files the readers read, and
// the report of what a reader could not take.
//
// Offsets of the import's fields that the record struct keeps as reserved bytes (project record
// offsets; the definition starts at 29):
//   29    length byte + up to 234 characters   source file name with path
//   2126  character                            separator of the stored rows
//   2127  byte                                 255 = consecutive separators count as one
//   2128  32-bit                               first line of a text file (0 or 1 = the first)
//   2132  character                            text qualifier (0 = none)
//   2133  length byte + up to 20 characters    format name ("ADIF", "QW", ...)
//   2402  byte                                 255 = the file holds other data than a logbook
//   2810  byte                                 logbook number inside a 32-bit logbook set
#pragma once

#include "core/progress.h"
#include "datafiles/records.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---- fields of the definition ----
std::string ImportSourceFileName(const TLogbookDefinition& definition);
void SetImportSourceFileName(TLogbookDefinition& definition, const std::string& name);
// The format name with up to 20 characters (the access layer compares the first 10).
std::string ImportFormatName(const TLogbookDefinition& definition);
void SetImportFormatName(TLogbookDefinition& definition, const std::string& name);
bool ImportCollapseFlag(const TLogbookDefinition& definition);
void SetImportCollapseFlag(TLogbookDefinition& definition, bool collapse);
int32_t ImportFirstLine(const TLogbookDefinition& definition);
void SetImportFirstLine(TLogbookDefinition& definition, int32_t line);
char ImportTextQualifier(const TLogbookDefinition& definition);
void SetImportTextQualifier(TLogbookDefinition& definition, char qualifier);
bool ImportDataFlag(const TLogbookDefinition& definition);
void SetImportDataFlag(TLogbookDefinition& definition, bool data);
uint8_t ImportApiLogbookNumber(const TLogbookDefinition& definition);
void SetImportApiLogbookNumber(TLogbookDefinition& definition, uint8_t number);

// ---- columns (TImportColumn, 33 bytes: name, type, width, decimals, picture) ----
using TImportColumn = TLogFieldTableEntry;
constexpr int ImportColumnCount = 52;
std::string ImportColumnName(const TImportColumn& column);
void SetImportColumnName(TImportColumn& column, const std::string& name); // cut to 11
std::string ImportColumnPicture(const TImportColumn& column);
void SetImportColumnPicture(TImportColumn& column, const std::string& picture); // cut to 8
// Columns in use: those with a name, counted from column 1 up to the first without.
int ImportColumnsInUse(const TLogbookDefinition& definition);

// ---- the 56 field positions an opened source hands over ----
// The QSO fields (TQsoFieldNo) of the 56 positions, in the assistant's order: the 24 of its field
// lists, then the 32 further ones (end time ... call comment, call note, log note).
constexpr int ImportPositionCount = 56;
extern const uint8_t ImportPositionFields[ImportPositionCount];
// Writes a field's column number into its slot of the field-position table (32-bit or byte wide).
void SetImportPosition(TLogbookDefinition& definition, uint8_t field, int32_t column);
int32_t ImportPosition(const TLogbookDefinition& definition, uint8_t field);

#pragma pack(push, 1)
// The first 12 bytes of a dBase file.
struct TDbfHeader {
    int32_t VersionDate = 0;
    int32_t RecordCount = 0;
    uint16_t HeaderLength = 0;
    uint16_t RecordLength = 0;
};
#pragma pack(pop)
static_assert(sizeof(TDbfHeader) == 12);

// What opening a source found, handed on to BuildImportDefinition.
struct TImportOpenResults {
    uint8_t LayoutType = 0;
    TImportColumn Columns[ImportColumnCount] = {};
    TDbfHeader DbfHeader;
    char Separator = ';';
    bool Collapse = false;
    char TextQualifier = 0;
    int32_t FirstLine = 1;
    std::array<int32_t, ImportPositionCount> Positions{};
    bool NoLogbook = false;
    uint8_t ApiLogbookNumber = 0;
    // Fixed columns in one text: the widths of the columns after the 52nd (53 to 72).
    std::array<uint16_t, 20> FixedLineWidthsAfterTable{};
};

// ---- source files ----
// A text file read line by line. CR LF, LF and a lone CR end a line; a Ctrl-Z ends the text. Lines
// are read whole, however long. Relative names are taken from the data directory.
// A file in UTF-16 (by its byte order mark, or by the zero bytes of its first character where it has
// none) is read as the same text in UTF-8; the byte order mark of a UTF-8 file is left out. Both then
// set Utf8: the lines are UTF-8.
class TImportTextFile {
public:
    TImportTextFile() = default;
    ~TImportTextFile();
    TImportTextFile(const TImportTextFile&) = delete;
    TImportTextFile& operator=(const TImportTextFile&) = delete;

    void Assign(const std::string& name) { Name = name; }
    // Opens (or reopens) the file at its start; false on an I/O error.
    bool Reset();
    void Close();
    bool IsOpen() const { return FHandle >= 0; }
    // True at the end of the text (or when the file is not open).
    bool Eof();
    // The next line without its end; false at the end of the text or on a read error (IoError).
    bool ReadLine(std::string& line);
    // The bytes that ended the line read last: CR LF, LF or CR; empty at the end of the text.
    std::string_view LineEnd() const { return FLineEnd; }
    bool IoError = false;
    bool Utf8 = false;
    std::string Name;

private:
    enum class TEncoding : uint8_t { Bytes, Utf16Le, Utf16Be };
    bool Fill();
    bool ReadRaw(char* into, size_t size, size_t& got);
    void DetectEncoding();
    bool FillUtf16();
    int FHandle = -1;
    TEncoding FEncoding = TEncoding::Bytes;
    bool FFirst = true;
    std::vector<char> FRaw;      // UTF-16 bytes not yet decoded
    char16_t FHighSurrogate = 0; // the first half of a pair whose second half is still to come
    std::vector<char> FBuffer;
    size_t FPos = 0;
    size_t FLength = 0;
    bool FEnd = false;
    const char* FLineEnd = "";
};

// A file read as raw bytes with a position.
class TImportByteFile {
public:
    TImportByteFile() = default;
    ~TImportByteFile();
    TImportByteFile(const TImportByteFile&) = delete;
    TImportByteFile& operator=(const TImportByteFile&) = delete;

    void Assign(const std::string& name) { Name = name; }
    bool Reset();
    void Close();
    bool IsOpen() const { return FHandle >= 0; }
    bool Seek(int64_t position);
    // Reads up to count bytes; the number read (0 at the end), -1 on an error.
    int64_t Read(void* buffer, size_t count);
    // True only when all count bytes were read.
    bool ReadAll(void* buffer, size_t count) { return Read(buffer, count) == static_cast<int64_t>(count); }
    std::string Name;

private:
    int FHandle = -1;
};

// ---- what a reader could not take ----
struct TImportReport {
    int32_t Stored = 0;
    int32_t FailedAdds = 0;
    bool NoRoom = false; // the disk took no further row: the reading stopped there
    std::vector<std::string> FailedExamples; // the first three
    int32_t MalformedTags = 0;
    std::vector<std::string> MalformedExamples; // the first three
    int32_t LengthsPastEnd = 0;
    int32_t UnmappedCharacters = 0;
    int32_t CutValues = 0;
    int32_t CutLines = 0;
    int32_t CutLineLength = 255; // the length lines were cut to
    int32_t DeletedRecords = 0;
    int32_t DroppedColumns = 0;
    std::vector<std::string> DroppedNames;    // all of them, in the order the file names them
    std::vector<std::string> UnknownBands;    // bands the band table lacks, each once, as the file names them
    std::vector<std::string> UnknownCounties; // "state,county" the county table lacks, each once
    // The file's fields no QSO field takes (those beyond 52 columns among them), each once, in the
    // order the file names them, with the number of QSOs that gave it a value.
    std::vector<std::pair<std::string, int32_t>> NotTaken;
    // The QSOs whose band the logbook could not keep beside their frequency ("call date band
    // frequency"), the first MaxBandsNamed of them; BandsNotKeptCount counts them all.
    std::vector<std::string> BandsNotKept;
    int32_t BandsNotKeptCount = 0;
    // The values cut ("call date field"), the first MaxBandsNamed of them; CutValues counts them all.
    std::vector<std::string> CutExamples;
    // The QSOs whose QSL_RCVD "R", "Q" or "I" was taken as not received ("call date value"), the
    // first MaxBandsNamed of them; QslStatesNotReceived counts them all.
    std::vector<std::string> QslStatesNamed;
    int32_t QslStatesNotReceived = 0;
};
constexpr size_t MaxBandsNamed = 200;
// The field names the report lists at most; the rest are counted.
constexpr size_t MaxNamesListed = 200;
// The report of the last reader run; every reader clears it at its start.
extern TImportReport LastImportReport;
void ResetImportReport();
// The text of what was not taken, empty when everything was.
std::string ImportReportText(const TImportReport& report);
// Shows ImportReportText when it is not empty.
void ShowImportReport();

// The code of a US county in the county table, found by its state and its whole name (the table's
// key holds only the first nine letters, which another county may share); empty when the table does
// not know it or is not installed.
std::string UsCountyCodeOfName(const std::string& state, const std::string& county);

// ---- the frame every reader shares ----
// The pace of a long run's progress: due at its first call and then at most every 40 ms. A shown bar
// or label repaints at once when it changes, and painting them every few records cost more than
// the records; a click on "Stop" waits no longer than that either.
class TProgressPace {
public:
    bool Due();

private:
    bool Started = false;
    std::chrono::steady_clock::time_point Last;
};

// Progress on the bar and label the dispatcher chose; messages are let through as the bar moves.
struct TImportProgress {
    TProgressBarControl* Bar = nullptr;
    TProgressLabelControl* Label = nullptr;
    TProgressPace Pace;
    int32_t Max = 0;
    void Start(const std::string& text, int32_t max);
    void SetMax(int32_t max);
    void Step(int32_t position);
    // Within a long record: lets messages through, so that Stop is seen.
    void Look();
    // Called at every look (tests press Stop there).
    std::function<void()> Looked;
};
// Lets pending window messages through (nothing while no application runs).
void LetImportMessagesThrough();
// Stores one row into the open logbook QSO file: record buffer cleared, used length, the row from
// byte 23, variable length row + 23, added. A failed add is counted in the report with `example`.
bool StoreImportRow(const char* row, size_t length, std::string_view example);
// Whether a reader goes on with its next row: not after Stop, nor once the disk took no more.
bool ImportRowsGoOn();
// Around the rows of one reading of the emptied logbook QSO file: the rows are added without index
// work, and the end builds the file's index in one pass (a program ended in between leaves the
// index to be rebuilt at the next open). Nothing reads the file in between.
void BeginImportRows();
void EndImportRows();

// Opens the field assignment of the current definition; the import calls it after reading an ADIF
// file and before reading a dBase file of no known format. Tests replace it.
extern void (*ImportFieldAssignmentHook)();

// ---- building the definition and dispatching the readers ----
// Clears the definition (project bytes 29 to 3101) and fills it from the opening's results; then
// the format's stored positions and column names from "QVIH" / "QVIN" where the format is there,
// and the column-name synonyms.
void BuildImportDefinition(TLogbookDefinition& definition, uint8_t layoutType,
                           const std::string& sourceFileName, const std::string& formatName,
                           const TImportOpenResults& results, int32_t foreignRecordLength);

class TImportTextFile;
class TImportByteFile;
// Reads the opened source with the reader of the definition's layout type; true when the reader ran.
bool ReadImportFile(bool reread, TLogbookDefinition& definition, TImportByteFile& byteFile,
                    TProgressBarControl* firstBar, TProgressLabelControl* firstLabel,
                    TProgressBarControl* secondBar, TProgressLabelControl* secondLabel, bool useFirst,
                    TImportTextFile& textFile, const TDbfHeader& dbfHeader);
