/*
 * Turns dBase records, text lines, fixed records of foreign loggers and QSOs from the logbook API
 * into raw rows of the logbook's QSO file. A reader begins with StartReader, which empties that
 * file, hands its records to StoreImportRow while ImportRowsGoOn agrees, and normally ends with
 * EndReader, which takes the stored count into the definition. The readers share the open
 * LogbookFile and LastImportReport, so two of them cannot run at once. A true result does not
 * promise rows: a source that cannot be positioned or opened leaves an empty logbook and still
 * gives true.
 */
#include "exchange/importreaders.h"

#include "datafiles/callparts.h"
#include "datafiles/fieldpos.h"
#include "datafiles/logbuch.h"
#include "datafiles/logbuchapi.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "exchange/foreignformats.h"
#include "exchange/textviewer.h"
#include "logapi/zalix32api.h"
#include "platform/os/codepage.h"
#include "stats/statupkeep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int MaxLine = 255;

std::string ReadingText(const TLogbookDefinition& definition) {
    return ImportDataFlag(definition) ? "Einlesen Daten" : "Einlesen Logbuch";
}

// Opens and empties the logbook QSO file; false when it cannot be opened.
bool StartReader(const TLogbookDefinition&) {
    // The report is cleared first because EndReader later takes the row count from it. When
    // opening fails, nothing has been erased and EndReader is not due.
    ResetImportReport();
    if (!OpenLogbookQsoFile()) return false;
    LogbookFile->Erase();
    DbShellStatus = 0;
    BeginImportRows();
    return true;
}

// Counterpart of StartReader, also run when the source gave no rows, so that QsoCount matches the
// emptied file instead of keeping an earlier count.
void EndReader(TLogbookDefinition& definition) {
    EndImportRows();
    CloseLogbookQsoFile();
    definition.QsoCount = LastImportReport.Stored;
}

std::string ExampleOf(int32_t number) {
    return "#" + std::to_string(number);
}

// The length-prefixed row of a line (at most 255 characters).
// A line as a row: its length byte (255 for a longer line, whose length the row's used length then
// gives), then the text.
void StoreLine(const std::string& line, int32_t number) {
    std::string row;
    row.reserve(line.size() + 1);
    // The byte saturates while the text stays whole: a line of 300 characters gets 255 here and
    // makes a row of 301 bytes.
    row += static_cast<char>(std::min<size_t>(line.size(), MaxLine));
    row += line;
    std::string example = line.substr(0, std::min<size_t>(line.size(), 20));
    StoreImportRow(row.data(), row.size(), example.empty() ? ExampleOf(number) : example);
}

// Appends a length byte and the text cut to 255 characters: "DL1" adds four bytes, 3 and the
// letters. An empty text still adds a 0, which keeps the later columns in place.
void AppendShort(std::string& row, const std::string& text) {
    const size_t n = std::min<size_t>(text.size(), 255);
    row += static_cast<char>(n);
    row.append(text, 0, n);
}

// The field's first byte is its length. It is capped at the room, so a length of 30 in a
// 20-character field yields 20 characters and does not run into the next field.
std::string Trim(const unsigned char* field, size_t room) {
    const size_t n = std::min<size_t>(field[0], room);
    return TrimWhite(std::string(reinterpret_cast<const char*>(field + 1), n));
}

std::string LongTextOf(const char* text) {
    if (text == nullptr) return {};
    std::string value = TrimWhite(std::string(text, strnlen(text, 65535)));
    if (value.size() > 255) value.resize(255);
    return value;
}

// Civil date and time of a date-time counting days from 30 December 1899; false for none.
bool SplitDateTime(double value, int& year, int& month, int& day, int& hour, int& minute, int& second) {
    // The negated comparison refuses NaN along with negative values. The upper bound 2958465 is 31
    // December 9999, which keeps the year at the four digits DateText prints.
    if (!(value >= 0) || value > 2958465.0) return false;
    const auto days = static_cast<int64_t>(std::floor(value));
    int64_t seconds = std::llround((value - static_cast<double>(days)) * 86400.0);
    // Days from 1 January of year 1 (day 0, proleptic) to 30 December 1899.
    int64_t z = days + 693593;
    // A fraction just under a day, such as .999999, rounds to 86400 seconds. It becomes 00:00:00
    // of the next day; otherwise the hour would come out as 24.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++z;
    }
    // Civil from days since 0001-01-01 via the March-based era algorithm.
    int64_t d = z + 306; // days from 0000-03-01
    // An era is 400 years or 146097 days, and its years start on 1 March so that a leap day comes
    // last. For the value 45292, d is 739191, era 5, doe 8706, yoe 23 and doy 306.
    const int64_t era = d / 146097;
    const int64_t doe = d - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and five of them span 153 days. With doy 306, mp is 10, which
    // gives day 1, month 1 and, as January belongs to the March-based year before, 23 + 2000 + 1 =
    // 2024.
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    hour = static_cast<int>(seconds / 3600);
    minute = static_cast<int>(seconds / 60 % 60);
    second = static_cast<int>(seconds % 60);
    return true;
}

std::string DateText(double value) {
    int y, mo, d, h, mi, s;
    if (!SplitDateTime(value, y, mo, d, h, mi, s)) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", y, mo, d);
    return text;
}

// Without seconds the time is cut, not rounded: 18:30:59 gives 18:30, so it cannot spill into the
// next hour or day.
std::string TimeText(double value, bool withSeconds) {
    int y, mo, d, h, mi, s;
    if (!SplitDateTime(value, y, mo, d, h, mi, s)) return {};
    char text[16];
    if (withSeconds)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, mi, s);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", h, mi);
    return text;
}

std::string FrequencyText(const TExtended80& value) {
    long double khz = 0;
    // The ten bytes are taken as an x87 extended number, so this needs a long double with that
    // layout. Zero, negative and NaN values then count as no frequency, and 14025 is divided down
    // to 14.025.
    std::memcpy(&khz, value.Bytes, 10);
    if (!(khz > 0)) return {};
    return FormatRealPicture("#######.####", khz / 1000.0L);
}

std::string NumberOrEmpty(int value) {
    return value == 0 ? std::string() : std::to_string(value);
}

// The 45 texts of one API QSO.
std::string ApiRow(const TQSO& q, int32_t number) {
    // The order of the add calls is the row format: call k fills the column ApiColumnNames[k - 1],
    // and ChooseApiLogbook places QSO fields by the same numbers. A moved, added or removed call
    // has to be matched in both. Columns without a source get an empty text to hold their place.
    std::string row;
    const auto add = [&row](const std::string& text) { AppendShort(row, text); };
    add(Trim(q.Call, 20));
    add(DateText(q.StartTime));
    add(TimeText(q.StartTime, false));
    add(TimeText(q.EndTime, false));
    add(Trim(q.RstSent, 10));
    add(Trim(q.RstRcvd, 10));
    add(Trim(q.Name, 255));
    add(Trim(q.Qth, 255));
    add(Trim(q.Locator, 6));
    add(FrequencyText(q.Frequency));
    add(FrequencyText(q.FrequencyRx));
    add(Trim(q.Mode, 30));
    add(Trim(q.Dok, 16));
    add(Trim(q.Iota, 255));
    add(q.QslSent == 0 ? std::string() : std::string(1, q.QslSent));
    add(q.QslRcvd == 0 ? std::string() : std::string(1, q.QslRcvd));
    std::string prefix;
    DxccNumberTextToPrefix(std::to_string(q.DxccNumber), prefix);
    add(TrimWhite(prefix));
    // The earlier product kept the band index in the byte after the statistics column.
    add(ApiBandText(q.ExtraByte));
    add(NumberOrEmpty(q.ItuZone));
    add(NumberOrEmpty(q.CqZone));
    add(Trim(q.Continent, 2));
    add(Trim(q.QslVia, 20));
    add(Trim(q.Satellite, 255));
    add(Trim(q.State, 255));
    add(Trim(q.County, 255));
    add(Trim(q.Dig, 255));
    add(Trim(q.Agcw, 255));
    add(Trim(q.Mf, 255));
    add(Trim(q.ExCall, 20));
    add({});
    add(Trim(q.OwnGrid, 6));
    add(Trim(q.ExtraText2, 255));
    add(Trim(q.OwnAntenna, 255));
    add(Trim(q.TxPower, 255));
    add(LongTextOf(q.Comment));
    add(LongTextOf(q.Comment2));
    add(LongTextOf(q.CallComment));
    add(Trim(q.ExtraText1, 20));
    add(std::to_string(q.DxccNumber));
    // Packs two values into one decimal number, the column above the flag's eight bits: flag 1 and
    // column 2 give 513.
    add(std::to_string(q.ExtraFlag | (q.StatColumn << 8)));
    add(std::to_string(number));
    add({});
    add(DateText(q.StartTime));
    add(TimeText(q.StartTime, true));
    add(Trim(q.Call, 20));
    return row;
}

} // namespace

const char* const ApiColumnNames[45] = {
    "CALL",       "QSO_DATE", "TIME_ON",  "TIME_OFF",   "RST_SENT",    "RST_RCVD", "NAME",        "QTH",
    "GRIDSQUARE", "FREQ",     "FREQ_RX",  "MODE",       "DOK",         "IOTA",     "QSL_SENT",    "QSL_RCVD",
    "DXCC",       "BAND",     "ITUZ",     "CQZ",        "CONT",        "QSL_VIA",  "SAT_NAME",    "STATE",
    "CNTY",       "DIG",      "AGCW",     "MF",         "EXCALL",      "WAE",      "OGRIDSQUARE", "STATION",
    "OWN_ANT",    "TX_PWR",   "COMMENT",  "QSLCOMMENT", "CALLCOMMENT", "OPERATOR", "DXCC_NR",     "DXCC2",
    "NR",         "CHANGED",  "ORIGDATE", "ORIGTIME",   "ORIGCALL"};

std::string ApiBandText(int index) {
    static const char* const bands[] = {"160 m", "80 m", "40 m", "30 m", "20 m", "17 m",
                                        "15 m",  "12 m", "10 m", "6 m",  "2 m",  "70cm",
                                        "23cm",  "13cm", "9cm",  "6cm",  "3cm"};
    if (index < 1 || index > 17) return {};
    return bands[index - 1];
}

// The reader steps through the file by this number, so it must cover the whole record. For 0,
// ReadForeignLogRecords falls back to the record length in the header it was given.
int32_t ForeignRecordLength(const std::string& formatName) {
    if (formatName == "QW") return 58;
    if (formatName == "SWISSLOG (DOS)") return 128;
    if (formatName == "WINLOG 2") return 28;
    if (formatName == "DXLOG 6.8") return 49;
    return 0;
}

// C:\Zalix\Data\log.dat becomes C:/Zalix/Data/; "/data/" is found at position 8, so nine
// characters remain, C:/Zalix/. A name without a directory gives an empty path.
std::string ApiLibraryPath(const std::string& chosenFile) {
    std::string path = chosenFile;
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // Names on this system keep their letter case; only the search for "data" ignores it.
    const std::string lower = LowerCaseDe(path);
    // The position comes from the lower-case copy but is applied to path, so LowerCaseDe has to
    // keep the byte length.
    const size_t data = lower.find("/data/");
    if (data != std::string::npos) path.resize(data + 1);
    return path;
}

bool ReadDbfRecords(TLogbookDefinition& definition, TImportByteFile& file, const TDbfHeader& header,
                    TImportProgress& progress) {
    if (!StartReader(definition)) return false;
    if (!file.Seek(header.HeaderLength)) {
        EndReader(definition);
        return true;
    }
    const size_t length = header.RecordLength;
    std::vector<char> buffer;
    try {
        buffer.resize(std::max<size_t>(length, 1));
    } catch (const std::bad_alloc&) {
        CloseLogbookQsoFile();
        return false;
    }
    const int32_t declared = header.RecordCount;
    progress.Start(ReadingText(definition), std::max<int32_t>(declared, 0));
    int32_t read = 0;
    // A short read also ends the loop, as when the file holds fewer records than its header
    // declares. A record length of 0 would not advance in the file and is therefore excluded here.
    while (length > 0 && read < header.RecordCount && ImportRowsGoOn()) {
        if (!file.ReadAll(buffer.data(), length)) break;
        ++read;
        if (buffer[0] == '*') {
            // a record the owner deleted
            ++LastImportReport.DeletedRecords;
        } else {
            // The row keeps its leading mark byte, so the field data inside it starts at offset 1.
            // Deleted records are counted in read too, so the example number is the record's place
            // in the file.
            StoreImportRow(buffer.data(), length, ExampleOf(read));
        }
        progress.Step(read);
    }
    EndReader(definition);
    return true;
}

bool ReadTextLines(bool reread, TLogbookDefinition& definition, TImportTextFile& file,
                   TImportProgress& progress) {
    if (!StartReader(definition)) return false;
    progress.Start("Einlesen Logbuch", 1000);
    const bool separated = definition.LayoutType == 2;
    const char separator = definition.Separator;
    const bool collapse = ImportCollapseFlag(definition);
    const char qualifier = ImportTextQualifier(definition);
    int widths[ImportColumnCount] = {};
    int32_t lines = 0;
    if (file.Reset()) {
        std::string line;
        for (int32_t skip = ImportFirstLine(definition) - 1; skip > 0; --skip)
            if (!file.ReadLine(line)) break;
        while (ImportRowsGoOn() && file.ReadLine(line)) {
            // A file in UTF-16 or marked as UTF-8 comes in UTF-8: the logbook keeps Windows-1252.
            if (file.Utf8) line = Utf8ToCp1252(line);
            // Empty lines, also in the middle of a file, carry nothing: they do not end the import.
            if (TrimWhite(line).empty()) continue;
            if (separated) {
                if (collapse) line = MergeSeparators(line, separator);
                if (qualifier != 0) line = RemoveQualifier(line, qualifier);
            }
            // A line is kept as long as a row holds it: separated ones are read by their separators,
            // fixed columns by their places.
            const size_t maxLine = static_cast<size_t>(ImportedRowMax) - 1;
            if (line.size() > maxLine) {
                ++LastImportReport.CutLines;
                LastImportReport.CutLineLength = static_cast<int32_t>(maxLine);
            }
            const std::string stored = line.substr(0, maxLine);
            // Finds the longest text per column: DL1ABC;599 raises the first two widths to at
            // least 6 and 3. The cleaned and cut line is measured, so the widths fit what the row
            // holds. Fields beyond ImportColumnCount stay in the row unmeasured.
            if (separated && !reread) {
                size_t start = 0;
                for (int k = 0; k < ImportColumnCount; ++k) {
                    const size_t at = stored.find(separator, start);
                    const size_t end = at == std::string::npos ? stored.size() : at;
                    widths[k] = std::max(widths[k], static_cast<int>(end - start));
                    if (at == std::string::npos) break;
                    start = at + 1;
                }
            }
            ++lines;
            StoreLine(stored, lines);
            progress.Step(lines % 1000);
        }
    }
    EndReader(definition);
    if (separated && !reread)
        for (int k = 0; k < ImportColumnCount; ++k) {
            TImportColumn& c = definition.FieldTable[k];
            // A width can grow here but not shrink below the one already in the table. FieldLength
            // is one byte, hence the limit of 255.
            c.FieldLength = static_cast<uint8_t>(std::clamp(std::max<int>(c.FieldLength, widths[k]), 0, 255));
        }
    return true;
}

bool ReadForeignLogRecords(bool reread, TLogbookDefinition& definition, TImportByteFile& file,
                           const TDbfHeader& header, TImportProgress& progress) {
    if (!StartReader(definition)) return false;
    // Nothing here seeks, so the file must already stand at the first record;
    // OpenPredefinedFormatFile and ReopenImportSource move it there.
    int32_t length = ForeignRecordLength(ImportFormatName(definition));
    if (length == 0) length = header.RecordLength;
    std::vector<char> buffer;
    try {
        buffer.resize(static_cast<size_t>(std::max(length, 1)));
    } catch (const std::bad_alloc&) {
        CloseLogbookQsoFile();
        return false;
    }
    progress.Start("Einlesen Logbuch", 1000);
    int32_t read = 0;
    while (length > 0 && ImportRowsGoOn()) {
        if (!file.ReadAll(buffer.data(), static_cast<size_t>(length))) break;
        ++read;
        StoreImportRow(buffer.data(), static_cast<size_t>(length), ExampleOf(read));
        progress.Step(read % 1000);
    }
    if (!reread) definition.FixedRowLength = static_cast<uint16_t>(length);
    EndReader(definition);
    return true;
}

bool ReadApiLogbook(TLogbookDefinition& definition, TImportProgress& progress) {
    if (!StartReader(definition)) return false;
    const std::string path = ApiLibraryPath(ImportSourceFileName(definition));
    TLogbuchHandle handle = nullptr;
    if (OpenLogbuch(path.c_str(), ImportApiLogbookNumber(definition), &handle) == ZalixResultOk) {
        // ReadApiQsoByNr is given just a number, so the open logbook has to be set here before the
        // loop; it is reset after closing so that no stale handle remains.
        ApiLogbookHandle = handle;
        int32_t count = 0;
        if (GetNumQSOs(handle, &count) != ZalixResultOk) count = 0;
        progress.Start(ReadingText(definition), count);
        for (int32_t n = 1; n <= count && ImportRowsGoOn(); ++n) {
            if (!ReadApiQsoByNr(n)) continue; // a QSO the library cannot deliver is skipped
            const std::string row = ApiRow(ApiQsoRecord, n);
            StoreImportRow(row.data(), row.size(), Trim(ApiQsoRecord.Call, 20));
            progress.Step(n);
        }
        // ApiRow has copied the texts into rows by now; they are released while the logbook is
        // still open.
        ReleaseApiQsoTexts();
        CloseLogbuch(handle);
        ApiLogbookHandle = nullptr;
    }
    EndReader(definition);
    return true;
}
