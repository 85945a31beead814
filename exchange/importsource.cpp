/*
 * Finds out what to import and opens it. ChooseImportSource fills a choice with file and format
 * name, or sets reread for the current source; OpenImportSource turns the format name into a
 * layout number, lets the matching opener fill the columns and field positions in the results, and
 * leaves the file ready for its reader. Without a known format name, the file's content and the
 * import assistant decide the layout. CloseImportSource must get the same layout number, because
 * that tells which of the two file objects was opened.
 */
#include "exchange/importsource.h"

#include "components/untypedfiles.h"
#include "core/messages.h"
#include "core/responder.h"
#include "engine/opstring.h"
#include "exchange/foreignformats.h"
#include "exchange/importassist.h"
#include "exchange/importformats.h"
#include "exchange/importreaders.h"
#include "exchange/logbuchfrage.h"
#include "logapi/zalix32api.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/stdctrls3.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <sys/stat.h>

// Called for the kinds 16 and 17, and may stay null. ChooseImportSource gives false afterwards in
// either case, since the hook delivers no source to open.
void (*ImportFloppyRestoreHook)(int choice) = nullptr;

namespace {

std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

// Gives -1 when the file cannot be examined, which makes the size test in IsImportDbfHeader fail.
int64_t FileSizeOf(const std::string& name) {
    struct stat st {};
    if (::stat(DataFilePath(name).c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

void SetColumn(TImportColumn& column, const std::string& name, uint8_t width, char type = 0,
               const std::string& picture = {}) {
    std::memset(&column, 0, sizeof column);
    SetImportColumnName(column, name);
    column.FieldLength = width;
    column.FieldType = type;
    SetImportColumnPicture(column, picture);
}

// Looks up the field's slot in ImportPositionFields and stores the 1-based column there. A field
// without a slot is ignored silently.
void SetPosition(TImportOpenResults& results, uint8_t field, int32_t column) {
    for (int i = 0; i < ImportPositionCount; ++i)
        if (ImportPositionFields[i] == field) results.Positions[static_cast<size_t>(i)] = column;
}

} // namespace

// An exception counts as 0, the same as no choice: ChooseImportSource falls into its default
// branch and gives false.
int AskImportSourceKind() {
    try {
        return AskImportWay();
    } catch (const std::exception&) {
        return 0;
    }
}

bool ChooseImportFile(TImportSourceChoice& choice, TOpenDialog* dialog) {
    if (dialog == nullptr || !dialog->Execute()) return false;
    choice.FileName = Cut(dialog->FileName, 255);
    TLogbookSearch search;
    search.FileName = choice.FileName;
    DetectLogbookFormat(search);
    choice.FormatName = search.ResultCode == 1 ? search.FormatName : std::string();
    // When detection finds no format, the user names the program or says that the file is no
    // logbook. That answer is final and skips the variant question below.
    if (choice.FormatName.empty()) {
        TLogbookSearch answer;
        if (AskLogbookProgram(answer) != mrOk) return false;
        if (answer.NoLogbookProgram)
            choice.NoLogbook = true;
        else
            choice.FormatName = answer.FormatName;
        return true;
    }
    // For these three names the detected format is just a starting point: the variant the user
    // picks replaces it, and cancelling drops the whole choice.
    if (choice.FormatName == "ZALIX99" || choice.FormatName == "ZALIX2000" ||
        choice.FormatName == "QUORVANTE") {
        TLogbookSearch answer;
        if (AskZalixVariant(answer) != mrOk) return false;
        choice.FormatName = answer.FormatName;
    }
    return true;
}

bool SearchLogbookInDirectory(TImportSourceChoice& choice) {
    try {
        TSelectDirectoryDialog dialog;
        dialog.Directory = choice.Directory;
        if (!dialog.Execute()) return false;
        choice.Directory = Cut(dialog.Directory, 255);
        TLogbookSearch search;
        search.Directory = choice.Directory;
        DetectLogbookFormat(search);
        choice.Found = search.ResultCode == 1;
        choice.Candidates = search.HitList;
        bool chosen = false;
        // One hit is taken without asking, several are offered for selection. Cancelling that
        // selection gives false without a message; the message is for a search that found nothing
        // usable.
        if (choice.Found && !search.FormatName.empty() && !choice.Candidates.empty()) {
            if (choice.Candidates.size() == 1) {
                SplitHitEntry(choice.Candidates.front(), choice.FormatName, choice.FileName);
                chosen = true;
            } else if (ChooseFoundLogbook(search) == mrOk) {
                choice.FormatName = search.FormatName;
                choice.FileName = search.FileName;
                chosen = true;
            }
        } else {
            ShowInfo("im angegebenen Verzeichnis wurde keine Logbuchdatei gefunden!");
        }
        choice.Candidates.clear();
        return chosen;
    } catch (const std::exception&) {
        choice.Candidates.clear();
        return false;
    }
}

bool SearchLogbookByProgram(TImportSourceChoice& choice) {
    TLogbookSearch search;
    if (SearchLogbookOnDrive(search) == mrCancel) return false;
    if (search.FileName.empty()) return false;
    choice.FormatName = Cut(search.FormatName, 30);
    choice.FileName = Cut(search.FileName, 255);
    return true;
}

// A preset of 0 asks the user, 1 means kind 14, the re-read, and other values are taken as the
// kind itself, so 12 goes straight to the directory search. The choice is reset first, so nothing
// from an earlier call survives a cancelled one.
bool ChooseImportSource(bool& reread, TImportSourceChoice& choice, const std::string& currentSource,
                        uint8_t preset, uint8_t, TOpenDialog* dialog) {
    choice = TImportSourceChoice{};
    reread = false;
    int kind = preset;
    if (preset == 0)
        kind = AskImportSourceKind();
    else if (preset == 1)
        kind = 14;
    switch (kind) {
    case 11:
        return ChooseImportFile(choice, dialog);
    case 12:
        return SearchLogbookInDirectory(choice);
    case 13:
        return SearchLogbookByProgram(choice);
    case 16:
    case 17:
        if (ImportFloppyRestoreHook != nullptr) ImportFloppyRestoreHook(kind);
        return false;
    case 14:
        reread = true;
        choice.FileName = currentSource;
        return true;
    default:
        return false;
    }
}

// Gives the layout number that OpenImportSource switches on; 0 means that the content must be
// analysed. ZALIX99 and ZALIX2000 match by prefix and give 5, whereas WIN-ZALIX32 does not start
// with ZALIX and reaches the 8 further down.
uint8_t ImportKindFromFormatName(const std::string& formatName) {
    if (formatName == "QUORVANTE3") return 9;
    if (formatName.rfind("ZALIX", 0) == 0 || formatName == "QUORVANTE") return 5;
    if (formatName.empty()) return 0;
    if (FindPredefinedImportFormat(formatName) > 0) return 4;
    if (formatName == "ADIF") return 7;
    if (formatName == "WIN-ZALIX32") return 8;
    return 0;
}

// Some of these values are printable too, such as 0x32 for the digit 2 and 0x43 for C, so a match
// alone does not prove a dBase file.
bool IsDbaseVersionByte(uint8_t version) {
    // dBase II to V, FoxBase and FoxPro, Visual FoxPro, with and without memo files.
    static const uint8_t versions[] = {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43,
                                       0x63, 0x7B, 0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB};
    return std::find(std::begin(versions), std::end(versions), version) != std::end(versions);
}

bool IsImportDbfHeader(const TDbfHeader& header, int64_t fileSize) {
    // Any text file has twelve bytes that look like some header: only one whose records all lie inside
    // the file is a dBase file. A byte order mark never starts one.
    const auto version = static_cast<uint8_t>(header.VersionDate & 0xFF);
    // Widened to 64 bits before multiplying, so large counts cannot overflow. With a header of 193
    // bytes and 100 records of 80, the file must have at least 8193 bytes; extra bytes at the end
    // are accepted.
    const int64_t records = static_cast<int64_t>(header.RecordCount) * header.RecordLength;
    return IsDbaseVersionByte(version) && header.RecordLength <= 64000 && header.RecordCount >= 0 &&
           header.HeaderLength >= 64 && header.HeaderLength <= 1727 &&
           (header.RecordCount == 0 || header.RecordLength > 0) && fileSize >= header.HeaderLength + records;
}

bool AnalyseTextImportFile(const std::string& fileName, TImportOpenResults& results) {
    results.FirstLine = 1;
    TImportByteFile file;
    file.Assign(fileName);
    TDbfHeader header;
    if (file.Reset() && file.ReadAll(&header, sizeof header) &&
        IsImportDbfHeader(header, FileSizeOf(fileName))) {
        results.LayoutType = 1;
        results.DbfHeader = header;
        return true;
    }
    // Closed before the same file is read again by name, this time as text. The assistant's guess
    // gets two lines, with an empty text for one that does not exist.
    file.Close();
    std::vector<std::string> lines;
    ReadTextFileLines(fileName, lines, 2);
    TImportAssistResult assist;
    assist.FileName = fileName;
    assist.Separator = GuessImportSeparator(lines.size() > 0 ? lines[0] : std::string(),
                                            lines.size() > 1 ? lines[1] : std::string());
    assist.TextQualifier = 0;
    assist.Collapse = false;
    assist.FirstLine = 1;
    // Stays 0 when the assistant is cancelled, so CloseImportSource then has nothing to close.
    results.LayoutType = 0;
    if (RunImportAssistant(assist) != mrOk) return false;
    results.LayoutType = assist.Separated ? 2 : 3;
    results.Separator = assist.Separated ? assist.Separator : ';';
    results.Collapse = assist.Collapse;
    results.TextQualifier = assist.TextQualifier;
    results.FirstLine = assist.FirstLine;
    std::memcpy(results.Columns, assist.Columns, sizeof results.Columns);
    results.FixedLineWidthsAfterTable = assist.WidthsAfterTable;
    results.Positions = assist.Positions;
    results.NoLogbook = assist.NoLogbook;
    return true;
}

bool ReadDbfHeader(TImportByteFile& file, TImportOpenResults& results) {
    if (!file.Reset()) return false;
    TDbfHeader header;
    if (!file.ReadAll(&header, sizeof header)) return false;
    results.DbfHeader = header;
    if (header.HeaderLength < 64 || header.HeaderLength >= 1728) return false;
    if (!file.Seek(32)) return false;
    // The descriptors of 32 bytes each follow a 32-byte file header: a header length of 193 gives
    // 161 / 32 = 5 fields. The limits above allow 1 to 52 fields, so the column table cannot be
    // overrun.
    const int fields = std::min((header.HeaderLength - 32) / 32, ImportColumnCount);
    for (int i = 0; i < fields; ++i) {
        uint8_t descriptor[32];
        if (!file.ReadAll(descriptor, sizeof descriptor)) return false;
        // A descriptor starting with the header's end mark ends the field list early.
        if (descriptor[0] == 0x0d) break;
        // A name that fills all 11 bytes has no terminator, hence the bounded length.
        const size_t nameLength = strnlen(reinterpret_cast<const char*>(descriptor), 11);
        TImportColumn& column = results.Columns[i];
        std::memset(&column, 0, sizeof column);
        SetImportColumnName(column, std::string(reinterpret_cast<const char*>(descriptor), nameLength));
        column.FieldType = static_cast<char>(descriptor[11]);
        column.FieldLength = descriptor[16];
        column.ImportData18 = descriptor[17];
    }
    // Leaves the file at the first record, past whatever follows the descriptors.
    return file.Seek(header.HeaderLength);
}

bool OpenImportTextFile(TImportTextFile& file, const std::string& fileName) {
    file.Assign(fileName);
    return file.Reset();
}

// The caller has to assign the file name first, and FillPredefinedImportFormats must have run. The
// file is left at DataStart, where ReadForeignLogRecords begins.
bool OpenPredefinedFormatFile(TImportByteFile& file, const std::string& formatName,
                              TImportOpenResults& results) {
    if (!file.Reset()) return false;
    const int index = FindPredefinedImportFormat(formatName);
    if (index <= 0) return false;
    const TPredefinedImportFormat& format = PredefinedImportFormats[index - 1];
    if (!file.Seek(format.DataStart)) return false;
    // A raw copy sized by the target, so format slots and import columns must keep the same byte
    // layout and number.
    std::memcpy(results.Columns, format.Slots, sizeof results.Columns);
    for (int p = 0; p < ppCount; ++p)
        SetPosition(results, PredefinedPositionFields[p], format.Positions[p]);
    return true;
}

bool ChooseApiLogbook(const std::string& fileName, TImportOpenResults& results) {
    const std::string path = ApiLibraryPath(fileName);
    auto infos = std::make_unique<TLogbuchInfos>();
    if (GetLogbuchInfos(path.c_str(), infos.get()) != ZalixResultOk) return false;
    std::vector<std::string> names;
    std::vector<int> numbers;
    for (const TLogbuchInfo& entry : infos->Entries) {
        if (entry.LogbuchStatus != ZalixLogbuchInUse) continue;
        const std::string name = TrimWhite(
            std::string(reinterpret_cast<const char*>(entry.Name + 1), std::min<size_t>(entry.Name[0], 80)));
        if (name.empty()) continue;
        names.push_back(name);
        numbers.push_back(entry.LogNr);
    }
    int number = 0;
    // A single logbook is taken without asking, and none leaves number at 0, which fails below.
    // names and numbers run in parallel, so index i means the same logbook in both.
    if (names.size() < 2) {
        if (!numbers.empty()) number = numbers.back();
    } else {
        std::string chosen;
        if (ChooseZx32Logbook(names, chosen) != mrOk) return false;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == chosen) number = numbers[i];
    }
    if (number <= 0) return false;
    TLogbuchHandle handle = nullptr;
    // Opened and closed at once just to find out whether it can be opened; ReadApiLogbook opens it
    // again for the import.
    if (OpenLogbuch(path.c_str(), static_cast<uint16_t>(number), &handle) != ZalixResultOk) return false;
    CloseLogbuch(handle);
    for (int i = 0; i < 45; ++i) {
        const std::string name = ApiColumnNames[i];
        uint8_t width = 10;
        char type = 0;
        std::string picture;
        // The width of 5 fits the hh:mm that ApiRow writes here, while ORIGTIME further down has
        // seconds and gets 8.
        if (name == "TIME_ON" || name == "TIME_OFF") {
            width = 5;
            picture = "hh:mm";
        } else if (name == "QSO_DATE") {
            type = 'D';
        } else if (name == "GRIDSQUARE" || name == "MODE" || name == "DOK" || name == "DIG" ||
                   name == "AGCW" || name == "OGRIDSQUARE" || name == "NR") {
            width = 6;
        } else if (name == "ITUZ" || name == "CQZ") {
            width = 4;
        } else if (name == "MF") {
            width = 2;
        } else if (name == "CHANGED" || name == "ORIGDATE" || name == "ORIGTIME" || name == "ORIGCALL") {
            width = 8;
        } else if (name == "QSL_SENT" || name == "QSL_RCVD") {
            width = 0;
        }
        SetColumn(results.Columns[i], name, width, type, picture);
    }
    // Pairs of QSO field number and 1-based column in ApiColumnNames: {2, 1} reads field 2 from
    // CALL. TIME_OFF (4) and FREQ_RX (11) are among the columns that get no position. The numbers
    // depend on the order in which ApiRow writes.
    const std::pair<uint8_t, int32_t> positions[] = {
        {2, 1},   {1, 2},   {28, 3}, {30, 5},  {31, 6},  {19, 7},  {20, 8}, {6, 9},
        {18, 10}, {16, 12}, {7, 13}, {10, 14}, {13, 15}, {12, 16}, {3, 17}, {17, 18},
        {21, 19}, {4, 20},  {5, 21}, {36, 22}, {35, 23}, {8, 24},  {9, 25}, {11, 30},
    };
    for (const auto& [field, column] : positions)
        SetPosition(results, field, column);
    results.LayoutType = 8;
    results.ApiLogbookNumber = static_cast<uint8_t>(number);
    return true;
}

// Works from the definition alone and asks nothing. Column table and positions in the results are
// not filled, so for a re-read they have to come from the definition.
bool ReopenImportSource(const TLogbookDefinition& definition, TImportByteFile& byteFile,
                        TImportTextFile& textFile, TImportOpenResults& results) {
    const std::string name = ImportSourceFileName(definition);
    results.LayoutType = definition.LayoutType;
    switch (definition.LayoutType) {
    case 1:
        byteFile.Assign(name);
        return byteFile.Reset() && byteFile.ReadAll(&results.DbfHeader, sizeof results.DbfHeader);
    case 4: {
        byteFile.Assign(name);
        const int index = FindPredefinedImportFormat(ImportFormatName(definition));
        // The seek is needed again because ReadForeignLogRecords starts wherever the file stands.
        return byteFile.Reset() && index > 0 && byteFile.Seek(PredefinedImportFormats[index - 1].DataStart);
    }
    case 2:
    case 3:
    case 7:
        return OpenImportTextFile(textFile, name);
    case 5:
    case 6:
    case 8:
        return true;
    default:
        return false;
    }
}

bool OpenImportSource(bool reread, TImportByteFile& byteFile, TImportTextFile& textFile,
                      const TLogbookDefinition& definition, TImportSourceChoice& choice,
                      TImportOpenResults& results) {
    std::memset(results.Columns, 0, sizeof results.Columns);
    if (reread) return ReopenImportSource(definition, byteFile, textFile, results);
    results.LayoutType = ImportKindFromFormatName(choice.FormatName);
    // AnalyseTextImportFile replaces the 0 with 1, 2 or 3, and the switch below then works on that
    // new value.
    if (results.LayoutType == 0 && !AnalyseTextImportFile(choice.FileName, results)) return false;
    // ReadDbfHeader and OpenPredefinedFormatFile just reset the file, so the name must be set
    // before they run.
    byteFile.Assign(choice.FileName);
    switch (results.LayoutType) {
    case 1:
        return ReadDbfHeader(byteFile, results);
    case 4:
        return OpenPredefinedFormatFile(byteFile, choice.FormatName, results);
    case 8:
        return ChooseApiLogbook(choice.FileName, results);
    case 5:
    case 9:
        return true;
    case 2:
    case 3:
    case 7:
        return OpenImportTextFile(textFile, choice.FileName);
    default:
        return false;
    }
}

// Layouts 1 and 4 use the byte file, 2, 3 and 7 the text file. For other numbers nothing was
// opened here, and the call does nothing.
void CloseImportSource(uint8_t layoutType, TImportByteFile& byteFile, TImportTextFile& textFile) {
    if (layoutType == 1 || layoutType == 4) byteFile.Close();
    if (layoutType == 2 || layoutType == 3 || layoutType == 7) textFile.Close();
}
