/*
 * Turns the choices of an import into a logbook definition, reads the foreign file with the reader
 * that fits it, and sums up what went wrong. BuildImportDefinition fills the definition, a record
 * whose parts are partly reached by byte offset; ReadImportFile then picks a reader by LayoutType
 * and hands it the text file or byte file and a progress display. StoreImportRow puts one finished
 * row into the logbook and counts success or failure in LastImportReport, from which
 * ImportReportText composes the closing message. That report and DbShellStatus are global, so the
 * report has to be reset before an import, and the functions here clear or restore the status
 * around their database calls.
 */
#include "exchange/importdef.h"

#include "core/messages.h"
#include "components/untypedfiles.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/fieldpos.h"
#include "datafiles/catalogreference.h"
#include "datafiles/keyparts.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/dbwrites.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "exchange/adifimport.h"
#include "exchange/fieldassign.h"
#include "exchange/foreignformats.h"
#include "exchange/importformats.h"
#include "exchange/importreaders.h"
#include "platform/os/codepage.h"
#include "platform/os/osfile.h"
#include "platform/vcl/forms.h"
#include "stats/statupkeep.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The offsets below count from a base 29 bytes before the definition, so offset 29 is its byte 0
// and offset 2132 its byte 2103. At does the subtraction; an offset must not be added to the
// address directly.
constexpr int DefinitionStart = 29;
constexpr int SourceNameOffset = 29;
// The maxima count characters without the length byte in front: a name of 234 characters fills
// offsets 29 to 263.
constexpr int SourceNameMax = 234;
constexpr int CollapseOffset = 2127;
constexpr int FirstLineOffset = 2128;
constexpr int QualifierOffset = 2132;
constexpr int FormatNameOffset = 2133;
constexpr int FormatNameMax = 20;
constexpr int DataFlagOffset = 2402;
constexpr int ApiNumberOffset = 2810;
// The last offset that is cleared, itself included: 3101 - 29 + 1 gives 3073 bytes.
constexpr int ClearedEnd = 3101;

// Works on raw bytes, so the offsets hold as long as the layout of TLogbookDefinition stays the
// same. A member inserted or resized before one of them would make the accessors below read and
// write the wrong bytes without a compiler error.
uint8_t* At(TLogbookDefinition& definition, int projectOffset) {
    return reinterpret_cast<uint8_t*>(&definition) + (projectOffset - DefinitionStart);
}
const uint8_t* At(const TLogbookDefinition& definition, int projectOffset) {
    return reinterpret_cast<const uint8_t*>(&definition) + (projectOffset - DefinitionStart);
}

// Reads a text whose first byte is its length. The length is limited to max, so a damaged length
// byte of 255 in a field of 20 gives 20 characters and does not read into the neighbouring field.
std::string ShortText(const uint8_t* field, int max) {
    const int n = std::min<int>(field[0], max);
    return std::string(reinterpret_cast<const char*>(field + 1), static_cast<size_t>(n));
}

// Counterpart of ShortText: writes max + 1 bytes in all, the length byte included. Longer text is
// cut, and the rest is zeroed so that nothing of an earlier, longer text stays in the record.
void PutText(uint8_t* field, int max, const std::string& text) {
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(max));
    field[0] = static_cast<uint8_t>(n);
    std::memcpy(field + 1, text.data(), n);
    std::memset(field + 1 + n, 0, static_cast<size_t>(max) - n);
}

// Keeps the first three examples and drops later ones, so the list stays small however many rows
// fail; the full number is counted separately.
void AddExample(std::vector<std::string>& examples, const std::string& example) {
    if (examples.size() < 3) examples.push_back(example);
}

std::string JoinExamples(const std::vector<std::string>& examples) {
    std::string text;
    for (const std::string& e : examples) {
        if (!text.empty()) text += ", ";
        text += e;
    }
    return text;
}

} // namespace

// ---- fields of the definition ----

std::string ImportSourceFileName(const TLogbookDefinition& definition) {
    return ShortText(At(definition, SourceNameOffset), SourceNameMax);
}
void SetImportSourceFileName(TLogbookDefinition& definition, const std::string& name) {
    PutText(At(definition, SourceNameOffset), SourceNameMax, name);
}
std::string ImportFormatName(const TLogbookDefinition& definition) {
    return ShortText(At(definition, FormatNameOffset), FormatNameMax);
}
void SetImportFormatName(TLogbookDefinition& definition, const std::string& name) {
    PutText(At(definition, FormatNameOffset), FormatNameMax, name);
}
bool ImportCollapseFlag(const TLogbookDefinition& definition) {
    return *At(definition, CollapseOffset) != 0;
}
// Writes 255 for true, while ImportCollapseFlag accepts every value but 0, so a record that holds
// 1 is read as true as well.
void SetImportCollapseFlag(TLogbookDefinition& definition, bool collapse) {
    *At(definition, CollapseOffset) = collapse ? 255 : 0;
}
// Copied with memcpy because the number lies 2099 bytes into the definition, which is no multiple
// of four; reading it through an int32_t pointer could be a misaligned access.
int32_t ImportFirstLine(const TLogbookDefinition& definition) {
    int32_t line = 0;
    std::memcpy(&line, At(definition, FirstLineOffset), 4);
    return line;
}
void SetImportFirstLine(TLogbookDefinition& definition, int32_t line) {
    std::memcpy(At(definition, FirstLineOffset), &line, 4);
}
char ImportTextQualifier(const TLogbookDefinition& definition) {
    return static_cast<char>(*At(definition, QualifierOffset));
}
void SetImportTextQualifier(TLogbookDefinition& definition, char qualifier) {
    *At(definition, QualifierOffset) = static_cast<uint8_t>(qualifier);
}
bool ImportDataFlag(const TLogbookDefinition& definition) {
    return *At(definition, DataFlagOffset) != 0;
}
void SetImportDataFlag(TLogbookDefinition& definition, bool data) {
    *At(definition, DataFlagOffset) = data ? 255 : 0;
}
uint8_t ImportApiLogbookNumber(const TLogbookDefinition& definition) {
    return *At(definition, ApiNumberOffset);
}
void SetImportApiLogbookNumber(TLogbookDefinition& definition, uint8_t number) {
    *At(definition, ApiNumberOffset) = number;
}

// ---- columns ----

std::string ImportColumnName(const TImportColumn& column) {
    return ShortText(column.FieldName, 11);
}
void SetImportColumnName(TImportColumn& column, const std::string& name) {
    PutText(column.FieldName, 11, name);
}
std::string ImportColumnPicture(const TImportColumn& column) {
    return ShortText(column.Picture, 8);
}
void SetImportColumnPicture(TImportColumn& column, const std::string& picture) {
    PutText(column.Picture, 8, picture);
}
// Counts the named columns up to the first one without a name, judged by the length byte. Names in
// columns 1, 2 and 4 therefore give 2.
int ImportColumnsInUse(const TLogbookDefinition& definition) {
    int n = 0;
    while (n < ImportColumnCount && definition.FieldTable[n].FieldName[0] != 0)
        ++n;
    return n;
}

// ---- positions ----

const uint8_t ImportPositionFields[ImportPositionCount] = {
    // the 24 field lists of the assistant
    2, 16, 1, 28, 18, 17, 12, 3, 7, 10, 6, 4, 5, 8, 9, 11, 13, 21, 19, 20, 30, 31, 35, 36,
    // the 32 further fields
    37, 41, 40, 59, 29, 48, 45, 42, 34, 33, 32, 38, 60, 61, 62, 63, 64, 65, 69, 51, 52, 53, 54, 55, 56, 25,
    24, 26, 23, 27, 57, 66};

// Columns count from 1 here, and 0 stands for a field without a column.
void SetImportPosition(TLogbookDefinition& definition, uint8_t field, int32_t column) {
    SetImportFieldPosition(definition, field, column);
}

int32_t ImportPosition(const TLogbookDefinition& definition, uint8_t field) {
    return FieldMapValue(definition, field);
}

// ---- text file ----

TImportTextFile::~TImportTextFile() {
    Close();
}

// Opens the file at its start and forgets everything a former reading left behind, so one object
// can read a file twice. Close comes first because it sets FEnd, which has to be false again
// before the first Fill.
bool TImportTextFile::Reset() {
    Close();
    IoError = false;
    // DetectEncoding sets this to true but never back to false, so it has to be cleared here.
    Utf8 = false;
    FHandle = OsOpenRegularForReading(DataFilePath(Name));
    if (FHandle < 0) {
        IoError = true;
        return false;
    }
    // Blocks of 64 KB. FillUtf16 may enlarge the buffer, and this brings it back to the normal
    // size.
    FBuffer.resize(1 << 16);
    FPos = FLength = 0;
    FEnd = false;
    FEncoding = TEncoding::Bytes;
    FFirst = true;
    FRaw.clear();
    FHighSurrogate = 0;
    return true;
}

// May be called repeatedly, since the handle becomes -1. With FEnd set and the buffer empty, Eof
// on a closed file answers true and does not touch the handle.
void TImportTextFile::Close() {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
    FPos = FLength = 0;
    FEnd = true;
}

// Returns false both at the end of the file and on an error; IoError tells the two apart. A read
// interrupted by a signal is repeated, as it says nothing about the file.
bool TImportTextFile::ReadRaw(char* into, size_t size, size_t& got) {
    ssize_t n = 0;
    do {
        n = ::read(FHandle, into, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) IoError = true;
    got = n > 0 ? static_cast<size_t>(n) : 0;
    return n > 0;
}

// The first block read tells the encoding by its first bytes.
void TImportTextFile::DetectEncoding() {
    // A position past the block gives 0x100, a value no byte can have, so a file of one or two
    // bytes fails the comparisons below instead of matching on old buffer contents.
    const auto byte = [this](size_t i) { return i < FLength ? static_cast<uint8_t>(FBuffer[i]) : 0x100u; };
    const auto ascii = [](unsigned c) { return c >= 0x09 && c < 0x80; };
    size_t skip = 0;
    // The mark is skipped and FEncoding stays Bytes: the text is UTF-8 already, and the lines can
    // be cut straight from the buffer.
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        Utf8 = true;
        FPos = 3;
        return;
    }
    // A byte order mark settles UTF-16 at once. Without one, two characters in a row must look
    // like ASCII with a zero byte at the same side: 43 00 41 00 is taken as little endian, 00 43
    // 00 41 as big endian.
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
        FEncoding = TEncoding::Utf16Le;
        skip = 2;
    } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
        FEncoding = TEncoding::Utf16Be;
        skip = 2;
    } else if (ascii(byte(0)) && byte(1) == 0 && ascii(byte(2)) && byte(3) == 0) {
        FEncoding = TEncoding::Utf16Le;
    } else if (byte(0) == 0 && ascii(byte(1)) && byte(2) == 0 && ascii(byte(3))) {
        FEncoding = TEncoding::Utf16Be;
    } else {
        // Without any of these signs the bytes are passed on as they are, and Utf8 stays false to
        // tell the caller so.
        return;
    }
    Utf8 = true;
    // The undecoded bytes move to FRaw because FBuffer holds the decoded text from now on.
    // Emptying the line buffer afterwards keeps ReadLine from seeing raw UTF-16.
    FRaw.assign(FBuffer.begin() + static_cast<std::ptrdiff_t>(skip),
                FBuffer.begin() + static_cast<std::ptrdiff_t>(FLength));
    FPos = FLength = 0;
}

// Decodes the UTF-16 read so far (reading more where a block held only half a character) into the
// line buffer as UTF-8. A half pair without its other half becomes U+FFFD.
bool TImportTextFile::FillUtf16() {
    std::string out;
    for (;;) {
        // Reads on when less than one unit is left. A single byte kept from the last block stays
        // in front, and the new bytes are appended behind it, so a unit split between two blocks
        // is put together again.
        if (FRaw.size() < 2) {
            const size_t had = FRaw.size();
            FRaw.resize(had + (1 << 16));
            size_t got = 0;
            const bool more = ReadRaw(FRaw.data() + had, FRaw.size() - had, got);
            FRaw.resize(had + got);
            if (!more && FRaw.size() < 2) break;
        }
        const size_t units = FRaw.size() / 2;
        out.reserve(units * 3 / 2 + 4);
        for (size_t i = 0; i < units; ++i) {
            const auto a = static_cast<uint8_t>(FRaw[2 * i]);
            const auto b = static_cast<uint8_t>(FRaw[2 * i + 1]);
            // The shift binds tighter than the "or": the bytes 41 00 give 0x0041 in little endian
            // and 0x4100 in big endian.
            const auto unit =
                static_cast<char16_t>(FEncoding == TEncoding::Utf16Le ? a | b << 8 : b | a << 8);
            // The first half of a pair is kept in a member, not a local variable, because its
            // second half may come with the next block. For D83D DE00 the sum below is 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600.
            if (unit >= 0xD800 && unit < 0xDC00) {
                if (FHighSurrogate != 0) AppendUtf8(out, 0xFFFD);
                FHighSurrogate = unit;
                continue;
            }
            if (unit >= 0xDC00 && unit < 0xE000) {
                if (FHighSurrogate != 0)
                    AppendUtf8(out, 0x10000 + ((char32_t(FHighSurrogate) - 0xD800) << 10) + (unit - 0xDC00));
                else
                    AppendUtf8(out, 0xFFFD);
                FHighSurrogate = 0;
                continue;
            }
            if (FHighSurrogate != 0) AppendUtf8(out, 0xFFFD);
            FHighSurrogate = 0;
            AppendUtf8(out, unit);
        }
        // Removes the decoded units, which leaves no byte or one odd byte for the next call.
        FRaw.erase(FRaw.begin(), FRaw.begin() + static_cast<std::ptrdiff_t>(units * 2));
        // A block may yield no text yet, for instance when it held just the first half of a pair.
        // Reading on in that case lets an empty result below mean the end of the file and nothing
        // else.
        if (!out.empty()) break;
    }
    if (out.empty()) {
        FEnd = true;
        FPos = FLength = 0;
        return false;
    }
    // UTF-8 can be longer than its UTF-16 source: the 32768 units of one block may need three
    // bytes each, which is 98304 bytes and more than the 65536 of the buffer.
    if (FBuffer.size() < out.size()) FBuffer.resize(out.size());
    std::memcpy(FBuffer.data(), out.data(), out.size());
    FPos = 0;
    FLength = out.size();
    return true;
}

// Replaces the buffer with the next stretch of text and returns false at the end, on an error or
// without an open file. It must be called when the buffer is used up, because whatever is still
// unread in it is lost. After true there is at least one byte at FPos.
bool TImportTextFile::Fill() {
    if (FEnd || FHandle < 0) return false;
    if (FEncoding != TEncoding::Bytes) return FillUtf16();
    size_t got = 0;
    if (!ReadRaw(FBuffer.data(), FBuffer.size(), got)) {
        FEnd = true;
        FPos = FLength = 0;
        return false;
    }
    FPos = 0;
    FLength = got;
    // The encoding is looked for in the first block alone; later the same bytes would be ordinary
    // text.
    if (FFirst) {
        FFirst = false;
        DetectEncoding();
        if (FEncoding != TEncoding::Bytes) return FillUtf16();
        // A file may begin with a read that holds nothing but the UTF-8 mark. The second call
        // keeps the promise that true means a readable byte; as FFirst is false by then, it does
        // not come back here.
        if (FPos >= FLength) return Fill();
    }
    return true;
}

// Ctrl-Z ends the text just as the end of the file does. The question may read the next block, but
// it consumes no character, so it can be asked any number of times.
bool TImportTextFile::Eof() {
    if (FPos < FLength) return FBuffer[FPos] == '\x1a';
    return !Fill() || FBuffer[FPos] == '\x1a';
}

// Gives the next line without its line end, which FLineEnd keeps: LF, CR, CR LF, or empty when the
// text stopped without one. False means that no line was left or that a read failed; after a
// failure the line may hold the part read before it.
bool TImportTextFile::ReadLine(std::string& line) {
    line.clear();
    FLineEnd = "";
    if (Eof()) return false;
    for (;;) {
        // Running out of text inside a line is the normal case for a last line without a line end,
        // and it counts as a line. A read error ends up here too, hence the look at IoError.
        if (FPos >= FLength && !Fill()) return !IoError;
        const char* start = FBuffer.data() + FPos;
        const size_t available = FLength - FPos;
        // The line end found with memchr, which scans many bytes at a time; CR and Ctrl-Z are rare,
        // so each is looked for only up to the LF.
        size_t i = available;
        // Each hit shortens the range for the next search, so the earliest of the three wins: in
        // "ab", CR, "cd", LF the LF is found at 5, then the CR at 2.
        for (const char end : {'\n', '\r', '\x1a'})
            if (const void* at = std::memchr(start, end, i))
                i = static_cast<size_t>(static_cast<const char*>(at) - start);
        line.append(start, i);
        FPos += i;
        // No end in this block: its text is already in the line, and the loop goes on with the
        // next block. A line may thus be longer than the buffer.
        if (i == available) continue;
        const char end = FBuffer[FPos];
        if (end == '\x1a') {
            // Marks the end for good: FEnd stops Fill, and the shortened FLength hides what
            // follows the Ctrl-Z. The text before it is still returned as a line.
            FEnd = true;
            FLength = FPos;
            return true;
        }
        ++FPos;
        FLineEnd = "\n";
        if (end == '\r') {
            FLineEnd = "\r";
            // The CR was the last byte of the block, so the next block must be fetched to see
            // whether an LF belongs to it. Otherwise a CR LF split between two blocks would give
            // an extra empty line. The character was copied to end beforehand, as Fill overwrites
            // the buffer.
            if (FPos >= FLength) Fill();
            if (FPos < FLength && FBuffer[FPos] == '\n') {
                ++FPos;
                FLineEnd = "\r\n";
            }
        }
        return true;
    }
}

// ---- byte file ----

TImportByteFile::~TImportByteFile() {
    Close();
}

bool TImportByteFile::Reset() {
    Close();
    FHandle = OsOpenRegularForReading(DataFilePath(Name));
    return FHandle >= 0;
}

void TImportByteFile::Close() {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
}

// A position past the end is accepted by lseek; it shows only in the next Read, which then returns
// 0.
bool TImportByteFile::Seek(int64_t position) {
    if (FHandle < 0 || position < 0) return false;
    return ::lseek(FHandle, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
}

// Collects short reads until count bytes are there, so a result below count means that the file
// ended. An error gives -1 even when part of the buffer has been filled.
int64_t TImportByteFile::Read(void* buffer, size_t count) {
    if (FHandle < 0) return -1;
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(FHandle, out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

// ---- report ----

TImportReport LastImportReport;

// Starts the counts anew; without it the numbers and examples of the previous import would be
// added to the next one.
void ResetImportReport() {
    LastImportReport = TImportReport{};
}

// Each remark is added only when its count or list is not empty. The German texts are written in
// the single-byte character set, not in UTF-8, which is why their umlauts stand as hex escapes.
std::string ImportReportText(const TImportReport& r) {
    std::vector<std::string> lines;
    const auto n = [](int32_t v) { return std::to_string(v); };
    if (r.FailedAdds > 0)
        lines.push_back(LangStr(n(r.FailedAdds) + " Datens\xE4tze konnten nicht gespeichert werden (z.B. " +
                                    JoinExamples(r.FailedExamples) + ").",
                                n(r.FailedAdds) + " records could not be stored (e.g. " +
                                    JoinExamples(r.FailedExamples) + ")."));
    // The literals are split after \xFC because a hex escape takes in all hex digits that follow:
    // with "bergangen" directly behind it, the letters "be" would become part of the number.
    if (r.MalformedTags > 0)
        lines.push_back(LangStr(n(r.MalformedTags) +
                                    " fehlerhafte Felder wurden \xFC"
                                    "bergangen (z.B. " +
                                    JoinExamples(r.MalformedExamples) + ").",
                                n(r.MalformedTags) + " malformed fields were skipped (e.g. " +
                                    JoinExamples(r.MalformedExamples) + ")."));
    if (r.LengthsPastEnd > 0)
        lines.push_back(LangStr(n(r.LengthsPastEnd) + " Feldl\xE4ngen reichten \xFC"
                                                      "ber das Ende des Datensatzes hinaus.",
                                n(r.LengthsPastEnd) + " field lengths ran past the end of their record."));
    if (r.DroppedColumns > 0)
        lines.push_back(LangStr(n(r.DroppedColumns) + " Feldnamen \xFC"
                                                      "ber 52 Spalten hinaus wurden nicht \xFC"
                                                      "bernommen.",
                                n(r.DroppedColumns) + " field names beyond 52 columns were not taken."));
    // A file may name a hundred thousand fields: the message names the first ones.
    const auto more = [&n](size_t all) {
        // How many names lie beyond the limit: with MaxNamesListed + 3 names this is 3, and up to
        // the limit it is 0, which adds no text.
        const auto rest = static_cast<int32_t>(all - std::min(all, MaxNamesListed));
        return rest == 0 ? std::string()
                         : LangStr(" und " + n(rest) + " weitere", " and " + n(rest) + " more");
    };
    // The list with QSO counts says more than the bare names, so DroppedNames is used only when
    // NotTaken is empty.
    if (!r.NotTaken.empty()) {
        std::string names;
        for (size_t i = 0; i < r.NotTaken.size() && i < MaxNamesListed; ++i)
            names += (names.empty() ? "" : ", ") + r.NotTaken[i].first + " (" + n(r.NotTaken[i].second) + ")";
        names += more(r.NotTaken.size());
        lines.push_back(LangStr("Nicht \xFC"
                                "bernommene Felder (Anzahl der QSOs): " +
                                    names + ".",
                                "Fields not taken (number of QSOs): " + names + "."));
    } else if (!r.DroppedNames.empty()) {
        const std::string names =
            JoinExamples(std::vector<std::string>(
                r.DroppedNames.begin(),
                r.DroppedNames.begin() +
                    static_cast<std::ptrdiff_t>(std::min(r.DroppedNames.size(), MaxNamesListed)))) +
            more(r.DroppedNames.size());
        lines.push_back(LangStr("Nicht \xFC"
                                "bernommen: " +
                                    names + ".",
                                "Not taken: " + names + "."));
    }
    if (r.BandsNotKeptCount > 0) {
        std::string qsos;
        for (const std::string& q : r.BandsNotKept)
            qsos += "\n" + q;
        // The count may exceed the QSOs kept by name; the difference is given as a number instead.
        const int32_t more = r.BandsNotKeptCount - static_cast<int32_t>(r.BandsNotKept.size());
        if (more > 0) qsos += "\n" + LangStr("und " + n(more) + " weitere", "and " + n(more) + " more");
        const bool one = r.BandsNotKeptCount == 1;
        lines.push_back(LangStr(one ? std::string("1 QSO, dessen Band nicht zur Frequenz passt, wurde ohne dieses Band "
                                                  "\xFC" "bernommen (Call, Datum, Band, Frequenz):") + qsos
                                    : n(r.BandsNotKeptCount) +
                                          " QSOs, deren Band nicht zur Frequenz passt, wurden ohne dieses Band "
                                          "\xFC" "bernommen (Call, Datum, Band, Frequenz):" + qsos,
                                one ? "1 QSO whose band does not fit its frequency was taken without that band "
                                      "(call, date, band, frequency):" + qsos
                                    : n(r.BandsNotKeptCount) +
                                          " QSOs whose band does not fit their frequency were taken without that "
                                          "band (call, date, band, frequency):" + qsos));
    }
    if (!r.UnknownBands.empty()) {
        const std::string bands = JoinExamples(r.UnknownBands);
        lines.push_back(LangStr("B\xE4nder, die die Bandtabelle nicht kennt (ohne Band \xFC"
                                "bernommen): " +
                                    bands + ".",
                                "Bands the band table does not know (taken without band): " + bands + "."));
    }
    if (!r.UnknownCounties.empty()) {
        const std::string counties = JoinExamples(r.UnknownCounties);
        lines.push_back(
            LangStr("Counties, die die County-Tabelle nicht kennt (als Text \xFC"
                    "bernommen): " +
                        counties + ".",
                    "Counties the county table does not know (taken as text): " + counties + "."));
    }
    if (r.UnmappedCharacters > 0)
        lines.push_back(LangStr(
            n(r.UnmappedCharacters) + " Zeichen ohne Entsprechung im Zeichensatz wurden durch \"?\" ersetzt.",
            n(r.UnmappedCharacters) + " characters without a code were replaced by \"?\"."));
    // The QSOs named one on a line, the rest counted.
    const auto listed = [&n](const std::vector<std::string>& named, int32_t all) {
        std::string qsos;
        for (const std::string& q : named)
            qsos += "\n" + q;
        const int32_t rest = all - static_cast<int32_t>(named.size());
        if (rest > 0) qsos += "\n" + LangStr("und " + n(rest) + " weitere", "and " + n(rest) + " more");
        return qsos;
    };
    if (r.QslStatesNotReceived > 0) {
        const std::string qsos = listed(r.QslStatesNamed, r.QslStatesNotReceived);
        lines.push_back(LangStr(n(r.QslStatesNotReceived) +
                                    " QSOs mit QSL_RCVD \"R\" (angefordert), \"Q\" (in Warteschlange) oder "
                                    "\"I\" (ignorieren) wurden als nicht erhalten \xFC"
                                    "bernommen (Call, Datum, Wert):" +
                                    qsos,
                                n(r.QslStatesNotReceived) +
                                    " QSOs with QSL_RCVD \"R\" (requested), \"Q\" (queued) or \"I\" (ignore) "
                                    "were taken as not received (call, date, value):" +
                                    qsos));
    }
    if (r.CutValues > 0) {
        if (r.CutExamples.empty())
            lines.push_back(LangStr(n(r.CutValues) + " zu lange Werte wurden gek\xFCrzt.",
                                    n(r.CutValues) + " values that were too long were cut."));
        else
            lines.push_back(
                LangStr(n(r.CutValues) + " zu lange Werte wurden gek\xFCrzt (Call, Datum, Feld):",
                        n(r.CutValues) + " values that were too long were cut (call, date, field):") +
                listed(r.CutExamples, r.CutValues));
    }
    if (r.CutLines > 0)
        lines.push_back(LangStr(
            n(r.CutLines) + " Zeilen mit mehr als " + n(r.CutLineLength) + " Zeichen wurden gek\xFCrzt.",
            n(r.CutLines) + " lines of more than " + n(r.CutLineLength) + " characters were cut."));
    if (r.DeletedRecords > 0)
        lines.push_back(LangStr(n(r.DeletedRecords) + " gel\xF6schte Datens\xE4tze wurden \xFC"
                                                      "bergangen.",
                                n(r.DeletedRecords) + " deleted records were skipped."));
    // Without a remark the text stays empty although rows were stored, and ShowImportReport then
    // shows nothing. The number of stored rows is added just as a heading for remarks.
    if (lines.empty()) return {};
    std::string text =
        LangStr(n(r.Stored) + " Datens\xE4tze wurden eingelesen.", n(r.Stored) + " records were read.");
    for (const std::string& line : lines)
        text += "\n" + line;
    return text;
}

// Looks a county up by state and name and returns the code from its record, or an empty string
// when the name is empty, the file cannot be opened or nothing fits.
std::string UsCountyCodeOfName(const std::string& state, const std::string& county) {
    std::string code;
    const std::string name = UpperCaseDe(TrimWhite(county));
    if (name.empty() || !OpenUsCountyFile()) return code;
    UsCountyFile->ReadFind(1, UpperCaseDe(TrimWhite(state)) + PadStr(name, 9));
    if (DbShellStatus == 0) {
        const TKeyRecord record(UsCountyBuffer, 40);
        // Finding a key is not enough: the name in the record must equal the whole name, both
        // trimmed and in capitals, before its code is taken.
        if (UpperCaseDe(TrimWhite(record.Text(7))) == name) code = record.Text(33);
    }
    CloseUsCountyFile();
    // A county that is not found is no database error for the caller, so the status is cleared in
    // either case.
    DbShellStatus = 0;
    return code;
}

void ShowImportReport() {
    const std::string text = ImportReportText(LastImportReport);
    if (!text.empty()) ShowInfo(text);
}

// ---- reader frame ----

void TImportProgress::Start(const std::string& text, int32_t max) {
    if (Label != nullptr) {
        Label->SetCaption(text);
        Label->SetVisible(true);
        Label->Repaint();
    }
    // Kept even when there is no bar, because Step compares the position with it.
    Max = max;
    if (Bar != nullptr) {
        Bar->SetMin(0);
        Bar->SetMax(max);
        Bar->SetPosition(0);
        Bar->SetVisible(true);
    }
    LetImportMessagesThrough();
}

void TImportProgress::SetMax(int32_t max) {
    Max = max;
    if (Bar == nullptr) return;
    // Goes back to 0 before the maximum changes, so the position cannot lie beyond a smaller new
    // maximum.
    Bar->SetPosition(0);
    Bar->SetMax(max);
}

// True on the first call and then at most once in 40 ms. The time is noted only when the answer is
// true, so frequent questions do not push the next update further away. The steady clock is not
// affected when the system time is set.
bool TProgressPace::Due() {
    const auto now = std::chrono::steady_clock::now();
    if (Started && now - Last < std::chrono::milliseconds(40)) return false;
    Started = true;
    Last = now;
    return true;
}

void TImportProgress::Step(int32_t position) {
    // The clock is asked every 64 records only; the last steps show whatever the clock says, so the
    // bar ends full.
    if ((position & 0x3f) != 0) return;
    // With a Max of 1000, position 896 still depends on the clock (896 + 64 = 960), while 960 is
    // shown in any case (960 + 64 = 1024).
    if (!Pace.Due() && position + 0x40 < Max) return;
    if (Bar != nullptr) Bar->SetPosition(position);
    LetImportMessagesThrough();
}

// The callback runs after the messages, so it already sees what their handlers changed.
void TImportProgress::Look() {
    LetImportMessagesThrough();
    if (Looked) Looked();
}

// Event handlers run inside this call, in the middle of an import; state they can change has to be
// looked at again afterwards. Without an application object there are no events to process, and
// the call does nothing.
void LetImportMessagesThrough() {
    if (QCoreApplication::instance() != nullptr) Application.ProcessMessages();
}

// Switches the logbook to keyless adding until EndImportRows ends it; the two belong around the
// rows of one import. The caller's DbShellStatus is put back, so an outcome of the switch does not
// show there.
void BeginImportRows() {
    const int32_t status = DbShellStatus;
    if (LogbookFile != nullptr) LogbookFile->BeginKeylessAdds();
    DbShellStatus = status;
}

// Does nothing when keyless adding is not active, so it can also be called on a path where it was
// never begun.
void EndImportRows() {
    if (LogbookFile == nullptr || !LogbookFile->KeylessAdds()) return;
    const int32_t status = DbShellStatus;
    // Cleared first so that a value found afterwards comes from EndKeylessAdds alone. A failure
    // stays in DbShellStatus for the caller; after success the former status returns.
    DbShellStatus = 0;
    LogbookFile->EndKeylessAdds();
    if (DbShellStatus != 0 && DbNoRoomOnDisk()) LastImportReport.NoRoom = true;
    if (DbShellStatus == 0) DbShellStatus = status;
}

// For the loops of the readers: a cancel or a full disk ends the reading, whereas a single row
// that could not be stored does not.
bool ImportRowsGoOn() {
    return !ImportCancelFlag && !LastImportReport.NoRoom;
}

// Adds one row to the logbook and returns whether it was stored. A failure is noted in the report
// and not left in DbShellStatus; example names the row there.
bool StoreImportRow(const char* row, size_t length, std::string_view example) {
    if (LogbookFile == nullptr || LogbookQso == nullptr) return false;
    // Bounds the copy into Tagged: a longer row is stored with its first QsoTaggedMax bytes.
    length = std::min<size_t>(length, QsoTaggedMax);
    LogbookFile->ClearRecord();
    LogbookQso->UsedLength = static_cast<int32_t>(length);
    std::memcpy(LogbookQso->Tagged, row, length);
    // The record is the fixed part plus the bytes in use, so the length must be set for each row
    // before AddRecord.
    LogbookFile->SetVarRecLength(static_cast<uint16_t>(length + QsoFixedLength));
    LogbookFile->AddRecord();
    if (DbShellStatus == 0) {
        ++LastImportReport.Stored;
        return true;
    }
    // A full disk takes no further row: the reading stops, and the import says why.
    if (DbNoRoomOnDisk()) {
        LastImportReport.NoRoom = true;
        DbShellStatus = 0;
        return false;
    }
    ++LastImportReport.FailedAdds;
    // A row without an example gets its running number. FailedAdds has been raised already, so
    // after 5 stored rows the first failure is called "#6".
    AddExample(LastImportReport.FailedExamples,
               example.empty() ? "#" + std::to_string(LastImportReport.FailedAdds + LastImportReport.Stored)
                               : std::string(example));
    // The failure is in the report now; left standing, the status could be taken for an error of a
    // later step.
    DbShellStatus = 0;
    return false;
}

// Called through a pointer so that another function can be put in the place of the dialog.
void (*ImportFieldAssignmentHook)() = ShowFieldAssignment;

// ---- building the definition ----

namespace {

// What to change in a column when its heading matches one of the names. Null and 0 leave the
// respective part alone, so a rule can set a position without renaming the column, or rename it
// without setting a position.
struct TQvinRule {
    const char* Names; // '|'-separated
    bool AnyCase;
    const char* NewName; // nullptr: unchanged
    char Type;
    const char* Picture;
    uint8_t Field; // 0: no position
};

// What a column name of the field-assignment file says about that column.
const TQvinRule QvinRules[] = {
    {"CALL|RUFZEICHEN|CALLSIGN", true, nullptr, 0, nullptr, 2},
    {"DATE DD.MM.YY", false, "QSO_DATE", 'D', "dd.mm.yy", 1},
    {"DATE MM/DD/YY", false, "QSO_DATE", 'D', "mm/dd/yy", 1},
    {"DATE DD.MM.YYYY", false, "QSO_DATE", 'D', "ddmmyyyy", 1},
    {"DATE MM/DD/YYYY", false, "QSO_DATE", 'D', "mmddyyyy", 1},
    {"UTC HH:MM", false, "TIME_ON", 't', "hh:mm", 28},
    {"UTC HH:MM:SS", false, "TIME_ON", 'T', "hh:mm:ss", 28},
    {"DOK", false, nullptr, 0, nullptr, 7},
    {"QRG (MHz)|FREQ|QRG|MHZ", true, "FREQ", 0, nullptr, 18},
    {"QSL READ|QSLAN|EQSL|QSLR|QSL_R", true, "QSL_RCVD", 0, nullptr, 12},
    {"QSL WRITE|QSLAB|GQSL|QSLS|QSL_S", true, "QSL_SENT", 0, nullptr, 13},
    {"MODE", true, nullptr, 0, nullptr, 16},
    {"LOCATOR|LOC", true, "GRIDSQUARE", 0, nullptr, 6},
    {"SAT", false, "SAT_NAME", 0, nullptr, 0},
    {"IOTA", false, nullptr, 0, nullptr, 10},
    {"RSTR|ERST|RSTAN|ERPT|RPTE", true, "RST_RCVD", 0, nullptr, 0},
    {"RSTS|GRST|RSTAB|GRPT|RPTG", true, "RST_SENT", 0, nullptr, 0},
    {"QSL via|QSLMGR", true, "QSL_VIA", 0, nullptr, 0},
    {"Notiz", false, "LOGNOTE", 0, nullptr, 0},
    {"SPECIAL", false, "SPECIAL", 0, nullptr, 0},
    {"REMARKS", false, "COMMENT", 0, nullptr, 0},
    {"UTCend", false, "TIME_OFF", 't', "hh:mm", 0},
    {"END HH:MM:SS", false, "TIME_OFF", 'T', "hh:mm:ss", 0},
    {"MyLoc", false, "OGRIDSQUARE", 0, nullptr, 0},
    {"MyAnt", false, "OWN_ANT", 0, nullptr, 0},
    {"MyTRX", false, "OWN_TRX", 0, nullptr, 0},
    {"MyPWR", false, "TX_PWR", 0, nullptr, 0},
    {"CallRem", false, "CALLCOMMENT", 0, nullptr, 0},
    {"USState", false, "STATE", 0, nullptr, 8},
    {"USCounty", false, "CNTY", 0, nullptr, 9},
    {"WAZ", false, "CQZ", 0, nullptr, 4},
    {"NAME", true, nullptr, 0, nullptr, 19},
    {"QTH", true, nullptr, 0, nullptr, 20},
};

// Compares whole names, not beginnings: "loc" fails against "LOCATOR" and then matches "LOC",
// while "LO" matches neither. For AnyCase both sides are put in capitals, because the table itself
// has mixed case such as "QRG (MHz)".
bool RuleNames(const TQvinRule& rule, const std::string& name) {
    const std::string compared = rule.AnyCase ? UpperCaseDe(name) : name;
    const char* p = rule.Names;
    while (*p != 0) {
        const char* end = std::strchr(p, '|');
        const size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        std::string candidate(p, n);
        if (rule.AnyCase) candidate = UpperCaseDe(candidate);
        if (candidate == compared) return true;
        p += n;
        if (*p == '|') ++p;
    }
    return false;
}

// Applies the first rule that matches and stops; a name without a rule leaves the column
// untouched. "UTC HH:MM" in column 3 renames it to TIME_ON, gives it type 't' and picture "hh:mm",
// and puts field 28 on column 3. The column counts from 1, the table from 0.
void ApplyQvinName(TLogbookDefinition& definition, int column, const std::string& name) {
    for (const TQvinRule& rule : QvinRules) {
        if (!RuleNames(rule, name)) continue;
        TImportColumn& c = definition.FieldTable[column - 1];
        if (rule.NewName != nullptr) SetImportColumnName(c, rule.NewName);
        if (rule.Type != 0) c.FieldType = rule.Type;
        if (rule.Picture != nullptr) SetImportColumnPicture(c, rule.Picture);
        if (rule.Field != 0) SetImportPosition(definition, rule.Field, column);
        return;
    }
}

// Steps 2 to 4: the stored positions and column names of a format of the catalogue.
void ApplyCatalogueFormat(TLogbookDefinition& definition, const std::string& formatName) {
    if (!OpenImportFormatFile()) return;
    ImportFormatFile->ReadFind(2, PadStr(formatName, 30));
    if (DbShellStatus != 0) {
        // A format name the catalogue does not have is no error: the definition simply keeps what
        // it holds.
        DbShellStatus = 0;
        CloseImportFormatFile();
        return;
    }
    TImportFormatRec format{};
    std::memcpy(&format, ImportFormatBuffer, sizeof format);
    // The stored positions go in before the column names are looked at, so a position that a name
    // rule sets below replaces the stored one.
    for (const auto& [field, position] : ImportFormatPositions(format))
        SetImportPosition(definition, field, position);
    if (!OpenImportFieldMapFile()) {
        CloseImportFormatFile();
        return;
    }
    ImportFieldMapFile->ReadSearch(2, LongToKey5(format.RecordNumber));
    int column = 0;
    while (DbShellStatus == 0 && column < ImportColumnCount) {
        TImportFieldRec field{};
        std::memcpy(&field, ImportFieldMapBuffer, sizeof field);
        // The key order runs on into the rows of the next format, so the number is checked on each
        // row, the first one included.
        if (field.FormatNumber != format.RecordNumber) break;
        // A column gets its number from the order in which the rows are read; rows without a
        // matching rule count too.
        ++column;
        ApplyQvinName(definition, column, ShortText(field.FieldName, 20));
        ImportFieldMapFile->ReadNext(2);
    }
    // The loop may end with a status because no row followed, which is an ordinary end here.
    DbShellStatus = 0;
    CloseImportFieldMapFile();
    CloseImportFormatFile();
}

} // namespace

// Builds the definition in layers, each of which may replace parts of the one before: the results
// of the opening step, the catalogue format, the synonyms of column names, and last the date
// notations that were chosen. Moving a layer changes which one wins.
void BuildImportDefinition(TLogbookDefinition& definition, uint8_t layoutType,
                           const std::string& sourceFileName, const std::string& formatName,
                           const TImportOpenResults& results, int32_t foreignRecordLength) {
    std::memset(&definition, 0, static_cast<size_t>(ClearedEnd - DefinitionStart + 1));
    definition.LayoutType = layoutType;
    SetImportSourceFileName(definition, sourceFileName);
    definition.LogKeyCount = 1;
    definition.WorkKeyCount = 1;
    definition.Separator = results.Separator;
    SetImportCollapseFlag(definition, results.Collapse);
    SetImportFirstLine(definition, results.FirstLine);
    SetImportTextQualifier(definition, results.TextQualifier);
    // The field has 16 bits: a length of 70000 becomes 65535 and a negative one 0, where a plain
    // cast would wrap round to 4464.
    definition.FixedRowLength = static_cast<uint16_t>(std::clamp<int32_t>(foreignRecordLength, 0, 65535));
    std::memcpy(definition.FieldTable, results.Columns, sizeof definition.FieldTable);
    static_assert(sizeof definition.FixedLineWidths53To72 == sizeof results.FixedLineWidthsAfterTable);
    // The column table ends at 52, so the widths of columns 53 to 72 are kept apart. For other
    // layouts they stay zero from the clearing above.
    if (layoutType == LayoutFixedColumnsInText)
        std::memcpy(definition.FixedLineWidths53To72, results.FixedLineWidthsAfterTable.data(),
                    sizeof definition.FixedLineWidths53To72);
    SetImportFormatName(definition, formatName);
    // Entry i of the results belongs to field ImportPositionFields[i], so both must keep the same
    // order: a 3 in Positions[0] puts field 2 on column 3.
    for (int i = 0; i < ImportPositionCount; ++i)
        SetImportPosition(definition, ImportPositionFields[i], results.Positions[static_cast<size_t>(i)]);
    SetImportDataFlag(definition, results.NoLogbook);
    SetImportApiLogbookNumber(definition, results.ApiLogbookNumber);
    if (!formatName.empty()) ApplyCatalogueFormat(definition, formatName);
    // The date notation the operator chose for a column wins over the one its heading suggests.
    TImportColumn chosen[ImportColumnCount];
    // The copy must be made before ApplyColumnNameSynonyms, which may change type and picture of
    // the columns.
    std::memcpy(chosen, definition.FieldTable, sizeof chosen);
    ApplyColumnNameSynonyms(definition);
    int32_t dateColumn = 0;
    for (int i = 0; i < ImportColumnCount; ++i)
        if (chosen[i].FieldType == 'd' && !ImportColumnPicture(chosen[i]).empty()) {
            definition.FieldTable[i].FieldType = 'd';
            std::memcpy(definition.FieldTable[i].Picture, chosen[i].Picture, sizeof chosen[i].Picture);
            // With several chosen date columns the leftmost one is remembered; the others keep
            // their notation but do not become the QSO date.
            if (dateColumn == 0) dateColumn = i + 1;
        }
    // A column the operator gave a date notation holds the QSO date when no column was named for it:
    // a heading such as "Datum" names it only in a column of 8 or 10 characters, and a separated
    // column has no width yet.
    if (ImportPosition(definition, 1) == 0 && dateColumn != 0) SetImportPosition(definition, 1, dateColumn);
}

// Passes the definition to the reader for its layout and returns that reader's result, or false
// for a layout without one. The second bar and label also serve when the first was asked for but
// does not exist.
bool ReadImportFile(bool reread, TLogbookDefinition& definition, TImportByteFile& byteFile,
                    TProgressBarControl* firstBar, TProgressLabelControl* firstLabel,
                    TProgressBarControl* secondBar, TProgressLabelControl* secondLabel, bool useFirst,
                    TImportTextFile& textFile, const TDbfHeader& dbfHeader) {
    TImportProgress progress;
    if (useFirst && firstBar != nullptr) {
        progress.Bar = firstBar;
        progress.Label = firstLabel;
    } else {
        progress.Bar = secondBar;
        progress.Label = secondLabel;
    }
    bool ran = false;
    switch (definition.LayoutType) {
    case 1:
        ran = ReadDbfRecords(definition, byteFile, dbfHeader, progress);
        break;
    case 2:
    case 3:
        ran = ReadTextLines(reread, definition, textFile, progress);
        break;
    case 4:
        ran = ReadForeignLogRecords(reread, definition, byteFile, dbfHeader, progress);
        break;
    case 5:
    case 9:
        // These layouts read no rows here: the first pass sets the field map, and a reread does
        // nothing and returns false.
        if (!reread) {
            SetLogFormatFieldMap(definition);
            ran = true;
        }
        break;
    case 7:
        ran = ReadAdifFile(reread, definition, textFile, progress);
        break;
    case 8:
        ran = ReadApiLogbook(definition, progress);
        break;
    default:
        break;
    }
    // Handles what is still waiting, such as repaints, before the caller goes on.
    LetImportMessagesThrough();
    return ran;
}
