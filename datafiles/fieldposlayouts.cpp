// Field positions and row access of the older and imported layouts.
#include "datafiles/fieldpos.h"

#include "datafiles/foreignlog.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Positions are counted from 1, so position p is entry p - 1 of FieldTable. Position 0 stands for
// "no such column" throughout.
constexpr int ColumnCount = 52;

// The first byte holds the length. It is capped at capacity, so a damaged length byte cannot make
// the read run past the field.
std::string ShortText(const uint8_t* stored, int capacity) {
    return std::string(reinterpret_cast<const char*>(stored + 1), std::min<int>(stored[0], capacity));
}

// The format name is stored in ten characters, so "WIN-ZALIX32" is kept as its first ten.
bool FormatNameIs(const TLogbookDefinition& definition, const std::string& name) {
    return ShortText(definition.FormatName, 10) == name.substr(0, 10);
}

// Gives 0 for a null record and for offsets outside it. The loops below rely on this and follow
// stored lengths without checking bounds themselves.
uint8_t ByteAt(const uint8_t* record, int recordLength, long offset) {
    return record != nullptr && offset >= 0 && offset < recordLength ? record[offset] : 0;
}

// Clamped to 0..ImportedRowMax, so a damaged count cannot become negative or oversized. A record
// too short to hold the count gives 0, which means an empty row.
int32_t UsedLength(const uint8_t* record, int recordLength) {
    int32_t used = 0;
    if (record != nullptr && recordLength >= ImportedUsedLengthOffset + 4)
        std::memcpy(&used, record + ImportedUsedLengthOffset, 4);
    return std::clamp<int32_t>(used, 0, ImportedRowMax);
}

// The length-prefixed row text at byte 23. A line longer than its length byte tells (255) is as long
// as the used length counts it with that byte.
std::string RowText(const uint8_t* record, int recordLength) {
    int length = ByteAt(record, recordLength, ImportedRowOffset);
    // With 255 in the length byte and a used length of 301, the row has 300 characters. The lower
    // bound of 255 keeps the length byte's own count when the used length is smaller.
    if (length == 255) length = std::clamp<int>(UsedLength(record, recordLength) - 1, 255, ImportedRowMax);
    std::string text;
    for (int i = 1; i <= length; ++i)
        text += static_cast<char>(ByteAt(record, recordLength, ImportedRowOffset + i));
    return text;
}

// Row character at which a fixed column starts (1-based): 1 + the lengths of the columns before it.
long ColumnStart(const TLogbookDefinition& definition, int32_t position) {
    // With widths 5 and 3 for the first two columns, column 3 starts at 1 + 5 + 3 = 9.
    long start = 1;
    for (int32_t i = 1; i < position; ++i)
        start += ImportedColumnWidth(definition, i);
    return start;
}

// The length-prefixed texts of layouts 6 and 8 within the used length: start offset of each.
std::vector<long> TextStarts(const uint8_t* record, int recordLength) {
    std::vector<long> starts;
    const long end = ImportedRowOffset +
                     std::min<long>(UsedLength(record, recordLength), recordLength - ImportedRowOffset);
    // Each step adds at least 1, so the loop ends even over empty texts. The row bytes 2 'A' 'B' 0
    // 1 'C' with used length 6 give starts at 0, 3 and 4 from the row offset; the middle text is
    // empty but still counts as a position.
    for (long at = ImportedRowOffset; at < end; at += 1 + ByteAt(record, recordLength, at))
        starts.push_back(at);
    return starts;
}

// The text at a start found by TextStarts. If its length byte reaches past the record, the missing
// characters come back as NUL, so the result still has the stated length.
std::string TextAt(const uint8_t* record, int recordLength, long at) {
    const int length = ByteAt(record, recordLength, at);
    std::string text;
    for (int i = 1; i <= length; ++i)
        text += static_cast<char>(ByteAt(record, recordLength, at + i));
    return text;
}

// Positions above 52 are possible in fixed lines but have no table entry. They get an all-zero
// one, with no type and no picture; it is static so that the returned reference stays valid.
const TLogFieldTableEntry& EntryOf(const TLogbookDefinition& definition, int32_t position) {
    static const TLogFieldTableEntry none{};
    return position >= 1 && position <= ColumnCount ? definition.FieldTable[position - 1] : none;
}

bool IsImported(uint8_t layout) {
    return layout >= 1 && layout <= 8 && layout != LayoutOlderFormat;
}

// A column read as the field reader reads it, without a fieldSpec.
std::string ColumnValue(const TLogbookDefinition& definition, const uint8_t* record, int recordLength,
                        int32_t column) {
    // Callers pass the result of FindLogColumn straight in, so a column that the table lacks reads
    // as an empty value.
    if (column == 0) return {};
    std::string fieldSpec;
    bool dateFlag = false;
    TDayNumber day = BadDayNumber;
    return ReadImportedLayoutField(definition, record, recordLength, column, fieldSpec, dateFlag, day);
}

// Hours and minutes kept as bare numbers get their leading zero here: "9" and "5" become "09:05"
// in TimeFromColumns. An empty part stays empty.
std::string TwoDigits(const std::string& part) {
    return part.size() == 1 ? "0" + part : part;
}

std::string TimeFromColumns(const TLogbookDefinition& definition, const uint8_t* record, int recordLength,
                            const char* hourName, const char* minuteName) {
    const int32_t hourColumn = FindLogColumn(definition, hourName, true);
    const int32_t minuteColumn = FindLogColumn(definition, minuteName, true);
    if (hourColumn == 0 && minuteColumn == 0) return {};
    return TwoDigits(ColumnValue(definition, record, recordLength, hourColumn)) + ":" +
           TwoDigits(ColumnValue(definition, record, recordLength, minuteColumn));
}

// Replaces the n-th length-prefixed text (appending empty ones up to it) and moves the rest.
bool ReplaceText(uint8_t* record, int capacity, int32_t n, const std::string& text) {
    // Here n counts from 1 and must be at least 1, because starts[n - 1] is read below. The new
    // row is built in a copy, so a false return leaves the record unchanged.
    if (record == nullptr || capacity < ImportedRowOffset) return false;
    // The length prefix is a single byte, so a longer text is cut to 255 characters.
    const std::string value = text.substr(0, 255);
    std::vector<long> starts = TextStarts(record, capacity);
    const int32_t used = UsedLength(record, capacity);
    long end = ImportedRowOffset + used;
    std::vector<uint8_t> row(record + ImportedRowOffset, record + std::min<long>(end, capacity));
    // An empty text is just a zero length byte. Writing text 4 of a row holding two texts
    // therefore appends two zero bytes first, and the second of them is then replaced.
    while (static_cast<int32_t>(starts.size()) < n) {
        starts.push_back(ImportedRowOffset + static_cast<long>(row.size()));
        row.push_back(0);
    }
    const long at = starts[n - 1] - ImportedRowOffset;
    const long oldLength = 1 + row[at];
    std::vector<uint8_t> replaced(row.begin(), row.begin() + at);
    replaced.push_back(static_cast<uint8_t>(value.size()));
    replaced.insert(replaced.end(), value.begin(), value.end());
    // The minimum is needed when the old text claims more bytes than the row has; the iterator
    // would otherwise pass the end. In that case nothing follows the new text.
    replaced.insert(replaced.end(),
                    row.begin() + std::min<long>(at + oldLength, static_cast<long>(row.size())), row.end());
    const long newUsed = static_cast<long>(replaced.size());
    // Both limits are checked before the first byte is stored: the largest row the layout allows
    // and the room in this record.
    if (newUsed > ImportedRowMax || ImportedRowOffset + newUsed > capacity) return false;
    std::memcpy(record + ImportedRowOffset, replaced.data(), replaced.size());
    const int32_t stored = static_cast<int32_t>(newUsed);
    // The used length must change together with the row, because TextStarts stops there. After a
    // shorter text, old bytes may remain behind the new end, and they are no longer read as texts.
    std::memcpy(record + ImportedUsedLengthOffset, &stored, 4);
    return true;
}

} // namespace

// Fields may share a position: 28 and 44 both give 3, and 40 and 41 both give 12. The result is 0
// for fields without a position and for numbers outside the table, so a new field needs its entry
// at exactly its own index.
int32_t Zlx2000DefaultFieldPosition(int32_t field) {
    // Index = field number.
    static const int8_t positions[] = {
        0,  2,  1,  24, 29, 31, 15, 18, 26, 25, //  0..9
        27, 32, 22, 23, 0,  0,  5,  0,  4,  8,  // 10..19
        21, 30, 52, 0,  0,  0,  0,  0,  3,  10, // 20..29
        6,  7,  14, 16, 17, 13, 9,  11, 19, 0,  // 30..39
        12, 12, 20, 0,  3,  6,  46, 51, 28, 50, // 40..49
        53,                                     // 50
    };
    return field >= 0 && field < static_cast<int32_t>(std::size(positions)) ? positions[field] : 0;
}

// Only these six fields have a position here; every other field gives 0.
int32_t WinZalix32FieldPosition(int32_t field) {
    switch (field) {
    case 23:
        return 29;
    case 24:
        return 26;
    case 25:
        return 27;
    case 26:
        return 28;
    case 27:
        return 37;
    case 39:
        return 42;
    default:
        return 0;
    }
}

// Names must be in upper case and at most eleven characters long, since FindLogColumn compares
// them exactly with upper-cased names cut to eleven. An empty result means that the field is not
// looked up by name.
std::string ImportedColumnName(int32_t field) {
    switch (field) {
    case 12:
        return "QSL_RCVD";
    case 13:
        return "QSL_SENT";
    case 23:
        return "EXCALL";
    case 24:
        return "DIG";
    case 25:
        return "AGCW";
    case 26:
        return "MF";
    case 27:
        return "CALLCOMMENT";
    case 28:
    case 44:
        return "TIME_ON";
    case 29:
        return "COMMENT";
    case 30:
        return "RST_SENT";
    case 31:
        return "RST_RCVD";
    case 32:
        return "TX_PWR";
    case 33:
        return "OWN_ANT";
    case 34:
        return "OWN_TRX";
    case 35:
        return "SAT_NAME";
    case 36:
        return "QSL_VIA";
    case 37:
        return "TIME_OFF";
    case 38:
        return "SPECIAL";
    case 40:
        return "BAND_RX";
    case 41:
        return "FREQ_RX";
    case 42:
        return "OGRIDSQUARE";
    default:
        return {};
    }
}

namespace {

// The column names of the layout asked about last, upper-cased, and the columns found by name in it:
// an import asks for every field of every QSO, and upper-casing and searching all names on each
// question was most of a field read. Any change of the column table starts afresh.
struct TColumnNames {
    // Copy of the table bytes that the cached names were made from; ColumnNamesOf compares against
    // it to notice a change.
    std::array<uint8_t, sizeof(TLogbookDefinition::FieldTable)> Raw{};
    std::array<std::string, ColumnCount> Upper;
    // Column by name, for the first and the last match separately. A name that was not found is
    // kept too, as 0, so that it is not searched again.
    std::unordered_map<std::string, int32_t> First, Last;
    // ImportedColumnPosition by field number, -1 while not asked yet.
    std::array<int32_t, 256> Positions{};
    // Raw starts as zeros, so without this flag an all-zero table would look already cached on the
    // first call.
    bool Filled = false;
    // The definition compared since the outermost TColumnTableHeld began, null when none.
    const TLogbookDefinition* Checked = nullptr;
};

// Nesting depth of the living TColumnTableHeld objects. While it is above 0, a definition already
// compared is taken as unchanged.
int ColumnTablesHeld = 0;

TColumnNames& Names() {
    static TColumnNames names;
    return names;
}

// There is one cache for all definitions, so a call with a different table refills it, and the
// returned reference then shows the new table.
TColumnNames& ColumnNamesOf(const TLogbookDefinition& definition) {
    TColumnNames& names = Names();
    // Skips the comparison of the whole table by going on the address alone. The column table of a
    // definition must therefore not be altered while a TColumnTableHeld exists, or the old names
    // would go on being used.
    if (ColumnTablesHeld > 0 && names.Checked == &definition) return names;
    const auto* table = reinterpret_cast<const uint8_t*>(definition.FieldTable);
    if (ColumnTablesHeld > 0) names.Checked = &definition;
    if (!names.Filled || std::memcmp(names.Raw.data(), table, names.Raw.size()) != 0) {
        std::memcpy(names.Raw.data(), table, names.Raw.size());
        for (int32_t c = 0; c < ColumnCount; ++c)
            names.Upper[c] = UpperCaseDe(ShortText(definition.FieldTable[c].FieldName, 11));
        names.First.clear();
        names.Last.clear();
        // The positions were found through the old names, so they have to be dropped together with
        // the two maps.
        names.Positions.fill(-1);
        names.Filled = true;
    }
    return names;
}

} // namespace

// Hold one of these around a run of reads with an unchanging column table. Objects may be nested;
// only the end of the outermost one brings the comparison back.
TColumnTableHeld::TColumnTableHeld() {
    ++ColumnTablesHeld;
}

TColumnTableHeld::~TColumnTableHeld() {
    // The remembered address must not outlive the hold: the same definition may be changed
    // afterwards, or another one may come to lie at that address.
    if (--ColumnTablesHeld == 0) Names().Checked = nullptr;
}

// The name has to be given in upper case. If columns 3 and 7 are both called COMMENT, the result
// is 3, or 7 with last set; 0 means that there is none.
int32_t FindLogColumn(const TLogbookDefinition& definition, const std::string& name, bool last) {
    TColumnNames& names = ColumnNamesOf(definition);
    std::unordered_map<std::string, int32_t>& known = last ? names.Last : names.First;
    if (const auto it = known.find(name); it != known.end()) return it->second;
    int32_t found = 0;
    for (int32_t column = 1; column <= ColumnCount; ++column) {
        if (names.Upper[column - 1] != name) continue;
        found = column;
        if (!last) break;
    }
    known.emplace(name, found);
    return found;
}

namespace {

int32_t FindImportedColumn(const TLogbookDefinition& definition, int32_t field) {
    const std::string name = ImportedColumnName(field);
    if (name.empty()) return 0;
    const int32_t column = FindLogColumn(definition, name);
    // The own locator's column name had to fit eleven characters.
    if (column == 0 && field == 42) return FindLogColumn(definition, "OWN_GRIDSQU");
    return column;
}

} // namespace

int32_t ImportedColumnPosition(const TLogbookDefinition& definition, int32_t field) {
    // Worked out once, so that a field without a column name is answered without building a string
    // or comparing the table.
    static const std::array<bool, 256> named = [] {
        std::array<bool, 256> all{};
        for (int32_t f = 0; f < 256; ++f)
            all[static_cast<size_t>(f)] = !ImportedColumnName(f).empty();
        return all;
    }();
    if (field < 0 || field > 255) return FindImportedColumn(definition, field);
    if (!named[static_cast<size_t>(field)]) return 0;
    // The reference stays good through the search below, since that asks for the same definition
    // and so does not refill the cache. A stored 0 is a final answer; only -1 leads to a search.
    int32_t& known = ColumnNamesOf(definition).Positions[static_cast<size_t>(field)];
    if (known < 0) known = FindImportedColumn(definition, field);
    return known;
}

std::string CommentMarkerValue(int32_t field, const std::string& comment) {
    // The order matters: the first marker of the list that occurs wins, wherever it stands in the
    // comment. "IOTA:" must come before "IOTA", or the colon would end up in the value. Capitals
    // must match.
    static const std::vector<const char*> dok = {"DOK:"}, state = {"STATE:", "S:"}, county = {"COUNTY:"},
                                          iota = {"IOTA:", "I:", "IOTA"}, excall = {"EXCALL:", "E:"},
                                          sat = {"SAT:"},
                                          via = {"QSL:", "Q:", "M:", "QSL VIA:", "QSL VIA", "VIA:", "VIA"};
    const std::vector<const char*>* chosen = nullptr;
    bool iotaPrefixes = false;
    switch (field) {
    case 7:
        chosen = &dok;
        break;
    case 8:
        chosen = &state;
        break;
    case 9:
        chosen = &county;
        break;
    case 10:
        chosen = &iota;
        iotaPrefixes = true;
        break;
    case 23:
        chosen = &excall;
        break;
    case 35:
        chosen = &sat;
        break;
    case 36:
        chosen = &via;
        break;
    default:
        return {};
    }
    const std::vector<const char*>& markers = *chosen;
    std::string value;
    bool found = false;
    // A marker counts only at a word start: "CQ: Ken" holds no "Q:".
    const auto atWordStart = [&comment](const char* marker) {
        // A hit inside a word does not end the search: in "CQ: Ken Q: bureau" the first "Q:"
        // follows a letter and is passed over, and the second one is taken.
        for (size_t at = comment.find(marker); at != std::string::npos; at = comment.find(marker, at + 1))
            if (at == 0 || !std::isalnum(static_cast<unsigned char>(comment[at - 1]))) return at;
        return std::string::npos;
    };
    for (const char* marker : markers) {
        const size_t at = atWordStart(marker);
        if (at == std::string::npos) continue;
        value = comment.substr(at + std::strlen(marker));
        found = true;
        break;
    }
    if (!found && iotaPrefixes) {
        static const char* const prefixes[] = {"NA-", "OC-", "EU-", "SA-", "AF-", "AS-"};
        // Without a marker, a reference counts only at the very beginning of the comment: "EU-005
        // tnx" gives "EU-005", but "tnx EU-005" gives nothing.
        for (const char* prefix : prefixes)
            if (comment.compare(0, 3, prefix) == 0) {
                value = comment; // the reference keeps its continent
                found = true;
                break;
            }
    }
    if (!found) return {};
    // Trimming comes first, because a blank after the marker would otherwise make the cut at the
    // first blank leave nothing. From "B12, tnx" the blank cuts to "B12," and the comma then to
    // "B12".
    value = TrimWhite(value);
    value = value.substr(0, value.find(' '));
    return value.substr(0, value.find(','));
}

namespace {

// The pieces of the separated row split last. A transfer reads some forty fields of every row, and
// copying and splitting the whole row for each of them was most of a field read; the split is kept
// for the same bytes, whichever buffer they are read from.
struct TRowSplit {
    uint8_t Layout = 0;
    char Separator = 0;
    std::string Row;
    // Offsets into Row, counted from 0, so they depend on Row and must be rebuilt whenever it is
    // assigned.
    std::vector<std::pair<size_t, size_t>> Pieces; // start and length of each piece
};

// The stored row of a separated layout: the length-prefixed text of layout 2, the used length of
// layout 7. A row running past the record (a damaged one) is read into spill, the missing bytes as 0.
bool SeparatedRowBytes(uint8_t layout, const uint8_t* record, int recordLength, const uint8_t*& bytes,
                       size_t& length, std::string& spill) {
    long size = 0;
    if (layout == LayoutSeparatedText) {
        size = ByteAt(record, recordLength, ImportedRowOffset);
        // A line longer than its length byte tells: the used length counts it with that byte.
        if (size == 255) size = std::clamp<long>(UsedLength(record, recordLength) - 1, 255, ImportedRowMax);
    } else if (layout == LayoutSeparatedVariable)
        size = UsedLength(record, recordLength);
    else
        return false;
    // Layout 2 has its length byte in front of the text, so the characters begin one byte later
    // than in layout 7.
    const long start = layout == LayoutSeparatedText ? ImportedRowOffset + 1 : ImportedRowOffset;
    if (start + size > recordLength) {
        spill.clear();
        for (long i = 0; i < size; ++i)
            spill += static_cast<char>(ByteAt(record, recordLength, start + i));
        // From here on bytes points into the caller's spill, which must live as long as bytes is
        // used. In the other branch it points into the record and nothing is copied.
        bytes = reinterpret_cast<const uint8_t*>(spill.data());
    } else {
        bytes = record + start;
    }
    length = static_cast<size_t>(size);
    return true;
}

// Null means that the layout is not a separated one. Otherwise the result points to the single
// kept split and holds only until a call with another row, separator or layout.
const TRowSplit* SplitRow(const TLogbookDefinition& definition, const uint8_t* record, int recordLength) {
    static TRowSplit split;
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    std::string spill;
    if (!SeparatedRowBytes(definition.LayoutType, record, recordLength, bytes, length, spill)) return nullptr;
    // The contents are compared, not the buffer address, so a buffer reused for the next row is
    // noticed. The layout and separator must match too, since the same bytes could split
    // differently.
    if (split.Layout == definition.LayoutType && split.Separator == definition.Separator &&
        split.Row.size() == length && std::memcmp(split.Row.data(), bytes, length) == 0)
        return &split;
    split.Layout = definition.LayoutType;
    split.Separator = definition.Separator;
    split.Row.assign(reinterpret_cast<const char*>(bytes), length);
    split.Pieces.clear();
    size_t begin = 0;
    // "A;;B" split at ';' gives the pieces (0,1), (2,0) and (3,1). Empty pieces are kept so that
    // later columns do not move up, and an empty row still gives one empty piece.
    for (;;) {
        const size_t end = split.Row.find(split.Separator, begin);
        if (end == std::string::npos) {
            split.Pieces.emplace_back(begin, length - begin);
            break;
        }
        split.Pieces.emplace_back(begin, end - begin);
        begin = end + 1;
    }
    return &split;
}

} // namespace

int ImportedColumnWidth(const TLogbookDefinition& definition, int32_t position) {
    if (definition.LayoutType == LayoutFixedColumnsInText && position > ColumnCount &&
        position <= FixedLineColumnMax)
        return definition.FixedLineWidths53To72[position - ColumnCount - 1];
    if (position < 1 || position > ColumnCount) return 0;
    const TLogFieldTableEntry& column = definition.FieldTable[position - 1];
    if (definition.LayoutType != LayoutFixedColumnsInText) return column.FieldLength;
    // Columns of a fixed line can be wider than 255, so ImportData18 holds the high byte: 44 and 1
    // give 44 + 256 = 300. SetFixedLineColumnWidth stores the two bytes the same way, and both
    // must change together.
    return column.FieldLength | column.ImportData18 << 8;
}

void SetFixedLineColumnWidth(TLogFieldTableEntry& column, int width) {
    width = std::clamp(width, 0, 0xFFFF);
    column.FieldLength = static_cast<uint8_t>(width & 0xFF);
    column.ImportData18 = static_cast<uint8_t>(width >> 8);
}

// Returns the text as stored, before any date or umlaut conversion. Positions beyond the row or
// the layout's last column give an empty text.
std::string ImportedRowText(const TLogbookDefinition& definition, const uint8_t* record, int recordLength,
                            int32_t position) {
    if (position < 1 || record == nullptr) return {};
    if (const TRowSplit* split = SplitRow(definition, record, recordLength)) {
        if (static_cast<size_t>(position) > split->Pieces.size()) return {};
        const auto& [start, length] = split->Pieces[static_cast<size_t>(position) - 1];
        return split->Row.substr(start, length);
    }
    switch (definition.LayoutType) {
    case LayoutFixedColumns: {
        if (position > ColumnCount) return {};
        // ColumnStart counts from 1, so column 1 begins one byte after ImportedRowOffset.
        const long start = ImportedRowOffset + ColumnStart(definition, position);
        const int length = ImportedColumnWidth(definition, position);
        std::string bytes;
        for (int i = 0; i < length; ++i)
            bytes += static_cast<char>(ByteAt(record, recordLength, start + i));
        return CharArrayToStr(bytes.data(), length);
    }
    case LayoutFixedColumnsInText: {
        if (position > FixedLineColumnMax) return {};
        const std::string row = RowText(record, recordLength);
        const long start = ColumnStart(definition, position);
        // A short line simply lacks its last columns. The test also protects substr, which throws
        // when the start lies beyond the end; a column cut off by the end of the line returns what
        // is there.
        if (start > static_cast<long>(row.size())) return {};
        return row.substr(start - 1, ImportedColumnWidth(definition, position));
    }
    case LayoutTexts:
    case LayoutTexts8: {
        const std::vector<long> starts = TextStarts(record, recordLength);
        return position <= static_cast<int32_t>(starts.size())
                   ? TextAt(record, recordLength, starts[position - 1])
                   : std::string();
    }
    default:
        return {};
    }
}

// The stored text is fetched first and then passed through the date and time conversion, which
// also receives the three reference parameters. The foreign logger layout has its own reader and
// takes no part in these steps.
std::string ReadImportedLayoutField(const TLogbookDefinition& definition, const uint8_t* record,
                                    int recordLength, int32_t position, std::string& fieldSpec,
                                    bool& dateFlag, TDayNumber& dayNumber) {
    if (position == 0 || !IsImported(definition.LayoutType)) return {};
    if (definition.LayoutType == LayoutForeignLogger)
        return ReadForeignLogField(definition, record, recordLength, position, fieldSpec, dateFlag,
                                   dayNumber);
    const std::string stored = ImportedRowText(definition, record, recordLength, position);
    std::string value =
        ForeignLogConvertDateTime(EntryOf(definition, position), fieldSpec, stored, dateFlag, dayNumber);
    // ADIF rows are stored in Windows-1252 already; the DOS umlaut step would turn "á" into "ß".
    if (definition.LayoutType == LayoutSeparatedVariable) return value;
    return OemToAnsiUmlauts(value);
}

// Only an empty value or the call is ever changed here; the field reader relies on that and passes
// nothing else.
std::string DeriveImportedField(const TLogbookDefinition& definition, const uint8_t* record, int recordLength,
                                int32_t field, const std::string& value) {
    const uint8_t layout = definition.LayoutType;
    if (!IsImported(layout)) return value;
    std::string result = value;
    if (result.empty() && (field == 28 || field == 44)) {
        result = TimeFromColumns(definition, record, recordLength, "TIME_ON_H", "TIME_ON_M");
        // Field 44 carries seconds and field 28 does not, so the same columns give "09:05:00" for
        // one and "09:05" for the other.
        if (!result.empty() && field == 44) result += ":00";
    } else if (result.empty() && field == 37) {
        result = TimeFromColumns(definition, record, recordLength, "TIME_OFF_H", "TIME_OFF_M");
    }
    // Only these fields have markers in the comment, so the others need not read it.
    const bool marked =
        field == 7 || field == 8 || field == 9 || field == 10 || field == 23 || field == 35 || field == 36;
    if (result.empty() && marked && (layout <= LayoutForeignLogger || layout == LayoutSeparatedVariable)) {
        const int32_t comment = FindLogColumn(definition, "COMMENT");
        if (comment != 0)
            result = CommentMarkerValue(field, ColumnValue(definition, record, recordLength, comment));
    }
    if (field == 2) {
        const std::string prefix =
            ColumnValue(definition, record, recordLength, FindLogColumn(definition, "CALLPREFIX"));
        // The last column of any of the three names.
        int32_t suffixColumn = 0;
        for (const char* name : {"SUFFIX", "CALLSUFFIX", "BESONDERES"})
            suffixColumn = std::max(suffixColumn, FindLogColumn(definition, name, true));
        const std::string suffix = ColumnValue(definition, record, recordLength, suffixColumn);
        // With "EA8" in the prefix column and "P" in the suffix column, N0CALL becomes
        // "EA8/N0CALL/P". A missing or empty column adds no slash.
        if (!prefix.empty()) result = prefix + "/" + result;
        if (!suffix.empty()) result += "/" + suffix;
    }
    return result;
}

// Turns a date in DatePictureLong form or an hour and minute text into the column's own notation,
// for writing. Without a picture the text is stored as it is, unless the type is 'D', which is
// handled first for that reason.
std::string ConvertBackForColumn(const TLogFieldTableEntry& entry, const std::string& text) {
    const std::string picture = ShortText(entry.Picture, 13);
    // A 'D' column holds its date in digits only, so the parts keep their leading zeros.
    if (entry.FieldType == 'D')
        return FormatDatePicture(entry.FieldLength == 6 ? "yymmdd" : "yyyymmdd",
                                 ParseDayNumber(DatePictureLong, text));
    if (picture.empty()) return text;
    if (entry.FieldType == 'T' || entry.FieldType == 't') {
        std::string writing = picture;
        // A column described by an example is written in the example's form.
        if (picture == "01:23")
            writing = "hh:mm";
        else if (picture == "1:23")
            writing = "HH:mm";
        else if (picture == "0123")
            writing = "hhmm";
        // A time column whose picture has no hour letter is not formatted as a time and falls
        // through to the date conversion below.
        if (writing.find_first_of("hH") != std::string::npos)
            return FormatTimePicture(writing, ParseTimeSeconds(TimePictureHM, text));
    }
    return FormatDatePicture(picture, ParseDayNumber(DatePictureLong, text));
}

// Only fixed columns and the two layouts of length-prefixed texts can be written; all others
// return false.
bool WriteImportedLayoutField(const TLogbookDefinition& definition, uint8_t* record, int capacity,
                              int32_t position, const std::string& text) {
    if (position < 1 || record == nullptr) return false;
    std::string value = text;
    std::replace(value.begin(), value.end(), ';', ',');
    const uint8_t layout = definition.LayoutType;
    if (layout == LayoutFixedColumns) {
        if (position > ColumnCount) return false;
        const int length = ImportedColumnWidth(definition, position);
        const long start = ImportedRowOffset + ColumnStart(definition, position);
        // Checked before writing, so a column that would reach past the record is refused whole
        // and not stored in part.
        if (start + length > capacity) return false;
        StrToCharArray(reinterpret_cast<char*>(record + start), length,
                       ConvertBackForColumn(definition.FieldTable[position - 1], value));
        return true;
    }
    if (layout != LayoutTexts && layout != LayoutTexts8) return false;
    // In this format text 42 collects the numbers of the written positions, each followed by a
    // comma: writing position 12 appends "12,". Positions 42 and 30 are not recorded. ReplaceText
    // creates text 42 if the row is shorter, and finds all starts anew for the second call.
    if (FormatNameIs(definition, "WIN-ZALIX32") && position != 42 && position != 30) {
        const std::string written =
            ImportedRowText(definition, record, capacity, 42) + FormatLongPicture("##", position) + ",";
        if (!ReplaceText(record, capacity, 42, written)) return false;
    }
    return ReplaceText(record, capacity, position,
                       ConvertBackForColumn(EntryOf(definition, position), value));
}
