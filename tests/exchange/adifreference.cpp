// The ADIF reader as it was first written: a line copied into a record string, every value into a
// string of its own, the end tags looked for in every line from its start. Slow, but plain enough to
// judge the faster reader by; the differential test holds them to the same rows, bytes and report.
#include "tests/exchange/adifreference.h"

#include "exchange/adifimport.h"

#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/fieldpos.h"
#include "datafiles/logbuch.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "platform/os/codepage.h"
#include "stats/statupkeep.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr int MaxValue = 255;
constexpr int MaxWidth = 30;

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// Position of a tag such as "<EOR>" in any letter case, npos when none.
size_t FindTagNoCase(std::string_view text, std::string_view tag) {
    size_t at = text.find('<');
    while (at != std::string_view::npos) {
        if (text.size() - at >= tag.size() && EqualNoCase(text.substr(at, tag.size()), tag)) return at;
        at = text.find('<', at + 1);
    }
    return std::string_view::npos;
}

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsBlankChar(text[b]))
        ++b;
    while (e > b && IsBlankChar(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

bool IsBlankText(std::string_view text) {
    for (char c : text)
        if (!IsBlankChar(c) && c != '\r' && c != '\n') return false;
    return true;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that starts none.
int Utf8SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

// Checks a line for UTF-8: sawMultibyte when it holds a sequence, invalid when a byte fits none.
void CheckUtf8(std::string_view line, bool& sawMultibyte, bool& invalid) {
    for (size_t i = 0; i < line.size();) {
        // Plain ASCII, the bulk of a file, eight bytes at a time.
        if (i + 8 <= line.size()) {
            uint64_t eight = 0;
            std::memcpy(&eight, line.data() + i, 8);
            if ((eight & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const auto lead = static_cast<uint8_t>(line[i]);
        const int n = Utf8SequenceLength(lead);
        if (n == 1) {
            ++i;
            continue;
        }
        if (n == 0 || i + static_cast<size_t>(n) > line.size()) {
            invalid = true;
            return;
        }
        for (int k = 1; k < n; ++k)
            if ((static_cast<uint8_t>(line[i + static_cast<size_t>(k)]) & 0xc0) != 0x80) {
                invalid = true;
                return;
            }
        sawMultibyte = true;
        i += static_cast<size_t>(n);
    }
}

// Byte length of the first `characters` UTF-8 characters of the text (all of it when shorter).
size_t Utf8Prefix(std::string_view text, int64_t characters) {
    size_t i = 0;
    for (int64_t k = 0; k < characters && i < text.size(); ++k) {
        const int n = Utf8SequenceLength(static_cast<uint8_t>(text[i]));
        i += static_cast<size_t>(n == 0 ? 1 : n);
    }
    return std::min(i, text.size());
}

// True when the text after `at` begins, past blanks and line ends, with a tag or is at its end.
bool TagFollows(std::string_view text, size_t at) {
    while (at < text.size() && (IsBlankChar(text[at]) || text[at] == '\r' || text[at] == '\n'))
        ++at;
    return at >= text.size() || text[at] == '<';
}

// One tag of a record text.
struct TAdifTag {
    std::string_view Text;  // between "<" and ">"
    std::string_view Name;  // trimmed, at most 11 characters
    bool HasLength = false; // a ":" stands in the tag
    bool LengthValid = false;
    int64_t Length = 0;
};

void ParseTag(std::string_view text, TAdifTag& tag) {
    tag = TAdifTag{};
    tag.Text = text;
    const size_t colon = text.find(':');
    std::string_view name = colon == std::string_view::npos ? text : text.substr(0, colon);
    name = Trimmed(name);
    if (name.size() > 11) name = Trimmed(name.substr(0, 11));
    tag.Name = name;
    if (colon == std::string_view::npos) return;
    tag.HasLength = true;
    std::string_view digits = text.substr(colon + 1);
    const size_t next = digits.find(':');
    if (next != std::string_view::npos) digits = digits.substr(0, next);
    digits = Trimmed(digits);
    if (digits.empty()) return;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return;
        value = value * 10 + (c - '0');
        if (value > 100000000) return;
    }
    tag.Length = value;
    tag.LengthValid = true;
}

// The next tag of the remaining text; false when no complete tag is left. A "<" without ">" is
// reported as malformed.
bool NextTag(std::string_view& rest, TAdifTag& tag, bool report) {
    const size_t open = rest.find('<');
    if (open == std::string_view::npos) return false;
    const size_t close = rest.find('>', open + 1);
    if (close == std::string_view::npos) {
        if (report) {
            ++LastImportReport.MalformedTags;
            if (LastImportReport.MalformedExamples.size() < 3)
                LastImportReport.MalformedExamples.push_back(std::string(Trimmed(rest.substr(open, 20))));
        }
        return false;
    }
    ParseTag(rest.substr(open + 1, close - open - 1), tag);
    rest.remove_prefix(close + 1);
    return true;
}

void ReportMalformed(const TAdifTag& tag) {
    ++LastImportReport.MalformedTags;
    if (LastImportReport.MalformedExamples.size() < 3)
        LastImportReport.MalformedExamples.push_back("<" + std::string(tag.Text.substr(0, 20)) + ">");
}

// The value of a tag: with a usable length that many bytes (or UTF-8 characters where the writer
// counted characters), else the text up to the next "<". The remaining text moves past it.
std::string_view TakeValue(std::string_view& rest, const TAdifTag& tag, bool utf8, bool report) {
    if (tag.HasLength && tag.LengthValid) {
        size_t n = static_cast<size_t>(tag.Length);
        if (n > rest.size()) {
            if (report) ++LastImportReport.LengthsPastEnd;
            n = rest.size();
        } else if (utf8 && std::any_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n),
                                       [](char c) { return static_cast<uint8_t>(c) >= 0x80; })) {
            const size_t byChars = Utf8Prefix(rest, tag.Length);
            if (byChars != n && !TagFollows(rest, n) && TagFollows(rest, byChars)) n = byChars;
        }
        std::string_view value = rest.substr(0, n);
        rest.remove_prefix(n);
        return value;
    }
    const size_t next = rest.find('<');
    std::string_view value = rest.substr(0, next);
    rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
    return value;
}

// The first <EOR> or <EOH> of the line from `at` outside the values, npos when none. A value is
// skipped by its byte count when a tag or the line's end follows it; when it runs past the line's
// end and no end tag follows in the line, `owed` gets the bytes it still takes.
size_t EndOfRecord(std::string_view line, size_t at, int64_t& owed) {
    owed = 0;
    while (true) {
        const size_t open = line.find('<', at);
        if (open == std::string_view::npos) return open;
        const size_t close = line.find('>', open + 1);
        if (close == std::string_view::npos) return close;
        const std::string_view text = line.substr(open, close - open + 1);
        if (EqualNoCase(text, "<EOR>") || EqualNoCase(text, "<EOH>")) return open;
        TAdifTag tag;
        ParseTag(line.substr(open + 1, close - open - 1), tag);
        at = close + 1;
        if (!tag.LengthValid || tag.Length == 0) continue;
        const auto length = static_cast<size_t>(tag.Length);
        if (length <= line.size() - at) {
            if (TagFollows(line, at + length)) at += length;
        } else if (FindTagNoCase(line.substr(at), "<EOR>") == std::string_view::npos &&
                   FindTagNoCase(line.substr(at), "<EOH>") == std::string_view::npos) {
            owed = tag.Length - static_cast<int64_t>(line.size() - at);
            return std::string_view::npos;
        }
    }
}

// Collects the text of one record from the file, line by line.
class TAdifRecordReader {
public:
    explicit TAdifRecordReader(TImportTextFile& file) : File(file) {}

    // The next record's text; false when the file holds no further record text.
    bool Next(std::string& record) {
        record.clear();
        bool collected = false;
        int64_t owed = 0; // bytes a value still takes past the collected text
        for (;;) {
            std::string joint; // the line end before this line
            if (HasPending) {
                Line.swap(Pending);
                HasPending = false;
            } else {
                joint = File.LineEnd();
                if (!File.ReadLine(Line)) return collected;
                if (First) {
                    First = false;
                    if (Line.size() >= 3 && Line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                        Line.erase(0, 3);
                        Bom = true;
                    }
                }
                // Once a byte fits no UTF-8 sequence the answer stands: the rest need not be checked.
                if (CheckEncoding && !InvalidUtf8) CheckUtf8(Line, SawMultibyte, InvalidUtf8);
            }
            // A value over lines keeps the line ends its byte count takes.
            bool exact = false;
            size_t from = 0;
            if (owed > 0) {
                const int64_t need = owed - static_cast<int64_t>(joint.size());
                if (need >= 0 && static_cast<size_t>(need) > Line.size() &&
                    FindTagNoCase(Line, "<EOR>") == std::string::npos &&
                    FindTagNoCase(Line, "<EOH>") == std::string::npos) {
                    record += joint + Line;
                    owed = need - static_cast<int64_t>(Line.size());
                    continue;
                }
                if (need >= 0 && static_cast<size_t>(need) <= Line.size() &&
                    TagFollows(Line, static_cast<size_t>(need))) {
                    exact = true;
                    from = static_cast<size_t>(need);
                }
            }
            size_t end = EndOfRecord(Line, from, owed);
            // The header ends at <EOH>; tags before it on that line belong to the header.
            bool blank = false;
            while (end != std::string::npos && AsciiUpper(Line[end + 3]) == 'H') {
                Line.erase(0, end + 5);
                blank = IsBlankText(Line);
                end = EndOfRecord(Line, 0, owed);
            }
            if (blank) continue;
            if (exact) {
                record += joint;
            } else {
                // Header text and continuation lines without a tag carry nothing of a record. Both
                // passes collect the same text, so the scan meets every name the read pass stores.
                if (Line.find('<') == std::string::npos) continue;
                if (!record.empty()) KeepNoteLineBreak(record);
            }
            if (end != std::string::npos) {
                record.append(Line, 0, end);
                // A further record on the same line is the next one, not lost.
                if (!IsBlankText(std::string_view(Line).substr(end + 5))) {
                    Pending.assign(Line, end + 5, std::string::npos);
                    HasPending = true;
                }
                return true;
            }
            record += Line;
            collected = true;
        }
    }

    bool Utf8() const { return Bom || (SawMultibyte && !InvalidUtf8); }
    bool CheckEncoding = false;

private:
    // Log and call notes keep their line breaks, which count in their declared length.
    void KeepNoteLineBreak(std::string& record) {
        if (record.back() == '>' || record.find('>') == std::string::npos) return;
        if (!Line.empty() && Line[0] == '<') return;
        const size_t open = record.rfind('<');
        if (open == std::string::npos) return;
        const size_t close = record.find('>', open);
        if (close == std::string::npos) return;
        const std::string tag = UpperAscii(std::string_view(record).substr(open + 1, close - open - 1));
        if (tag.find("LOGNOTIZ") == std::string::npos && tag.find("CALLNOTIZ") == std::string::npos) return;
        TAdifTag parsed;
        ParseTag(std::string_view(record).substr(open + 1, close - open - 1), parsed);
        if (!parsed.LengthValid) return;
        if (static_cast<int64_t>(record.size() - close - 1) < parsed.Length) record += "\r\n";
    }

    TImportTextFile& File;
    bool First = true;
    bool HasPending = false;
    bool Bom = false;
    bool SawMultibyte = false;
    bool InvalidUtf8 = false;
    std::string Line;
    std::string Pending;
};

// The working columns of one run.
struct TColumns {
    TLogbookDefinition& D;
    int Count = 0;
    int Next = 0; // where the search for the next tag starts: files repeat their order
    std::array<std::string, ImportColumnCount> Names;
    std::array<int, ImportColumnCount> Widths{};

    explicit TColumns(TLogbookDefinition& definition) : D(definition) {
        Count = ImportColumnsInUse(definition);
        for (int i = 0; i < Count; ++i)
            Names[static_cast<size_t>(i)] = ImportColumnName(definition.FieldTable[i]);
    }

    // The column (0-based) of the name in any letter case; -1 when none.
    int Find(std::string_view name) {
        for (int k = 0; k < Count; ++k) {
            const int i = (Next + k) % Count;
            if (EqualNoCase(Names[static_cast<size_t>(i)], name)) {
                Next = i + 1 < Count ? i + 1 : 0;
                return i;
            }
        }
        return -1;
    }
};

// The name a tag's column gets: ";" separates the values of a row.
std::string ColumnName(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), ';', ',');
    return out;
}

// Sets up a column the scan met for the first time.
void NewColumn(TColumns& columns, const TAdifTag& tag, std::string name) {
    std::replace(name.begin(), name.end(), ';', ',');
    const int index = columns.Count++;
    const int32_t number = index + 1;
    columns.Names[static_cast<size_t>(index)] = name;
    TImportColumn& c = columns.D.FieldTable[index];
    std::memset(&c, 0, sizeof c);
    SetImportColumnName(c, name);
    const std::string text = UpperAscii(tag.Text);
    char timeKind = 0;
    if (text.find("TIME") != std::string::npos) {
        if (text.find('4') != std::string::npos)
            timeKind = 't';
        else if (text.find('6') != std::string::npos)
            timeKind = 'T';
    }
    c.FieldType = timeKind;
    const std::string upper = UpperCaseDe(name);
    if (upper == "QSO_DATE" || upper == "DATE") {
        c.FieldType = 'D';
        SetImportColumnPicture(c, "yyyymmdd");
        SetImportPosition(columns.D, 1, number);
    }
    if (timeKind != 0) {
        SetImportColumnPicture(c, timeKind == 't' ? "hhmm" : "hhmmss");
        // An end time is no start time, whatever its picture.
        if (upper.find("OFF") == std::string::npos) SetImportPosition(columns.D, 28, number);
    }
    static const std::pair<const char*, uint8_t> byName[] = {
        {"CALL", 2},  {"MODE", 16}, {"FREQ", 18},     {"FREQ_TX", 18},   {"BAND", 17},     {"BAND_TX", 17},
        {"DXCC", 3},  {"DOK", 7},   {"IOTA", 10},     {"GRIDSQUARE", 6}, {"QSL_RCVD", 12}, {"QSL_SENT", 13},
        {"CQZ", 4},   {"CONT", 5},  {"STATE", 8},     {"CNTY", 9},       {"WAE", 11},      {"ITUZ", 21},
        {"NAME", 19}, {"QTH", 20},  {"RST_SENT", 30}, {"RST_RCVD", 31},  {"SAT_NAME", 35}, {"QSL_VIA", 36},
    };
    for (const auto& [n, field] : byName)
        if (upper == n) SetImportPosition(columns.D, field, number);
    columns.Widths[static_cast<size_t>(index)] = std::min<int>(static_cast<int>(name.size()), MaxWidth);
}

// A value as it is stored: an ADIF DXCC entity number becomes its prefix, the QSL states
// "requested", "queued" and "ignore" count as not received.
void MendValue(std::string& value, bool dxccColumn, bool qslReceivedColumn) {
    if (dxccColumn && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos) {
        std::string prefix;
        DxccNumberTextToPrefix(value, prefix);
        value = TrimWhite(prefix);
    } else if (qslReceivedColumn && value.size() == 1) {
        const char c = AsciiUpper(value[0]);
        if (c == 'R' || c == 'Q' || c == 'I') value.clear();
    }
}

} // namespace

bool ReferenceReadAdifFile(bool reread, TLogbookDefinition& definition, TImportTextFile& file,
                           TImportProgress& progress) {
    ResetImportReport();
    if (!OpenLogbookQsoFile()) return false;
    LogbookFile->Erase();
    DbShellStatus = 0;
    // The file is the import's scratch copy, erased just now: it needs no sync after every row,
    // only the one its close makes.
    const bool autoFlush = LogbookFile->GetAutoFlush();
    LogbookFile->SetAutoFlush(false);
    // The rows are stored as the reader stores them; only the parsing is the reference.
    BeginImportRows();
    progress.Start("Einlesen Logbuch", 1000);

    TColumns columns(definition);
    std::vector<std::pair<std::string, std::string>> seen; // new names and their first tag texts
    std::string record;
    record.reserve(4096);

    // Scan pass: the columns in the order the names first appear.
    int32_t scanned = 0;
    bool utf8 = false;
    if (file.Reset()) {
        TAdifRecordReader reader(file);
        reader.CheckEncoding = true;
        while (!ImportCancelFlag && reader.Next(record)) {
            std::string_view rest(record);
            TAdifTag tag;
            while (NextTag(rest, tag, false)) {
                if (tag.Name.empty()) {
                    TakeValue(rest, tag, true, false);
                    continue;
                }
                if (!reread && columns.Find(tag.Name) < 0 &&
                    std::none_of(seen.begin(), seen.end(),
                                 [&](const auto& n) { return EqualNoCase(n.first, tag.Name); }))
                    seen.emplace_back(ColumnName(tag.Name), std::string(tag.Text));
                TakeValue(rest, tag, true, false);
            }
            progress.Step((scanned + 1) % 1000);
            ++scanned;
        }
        utf8 = reader.Utf8();
    }
    if (scanned > 0) progress.SetMax(scanned);
    // Names a QSO field takes come first when not all fit.
    const int room = ImportColumnCount - columns.Count;
    std::vector<bool> taken(seen.size(), static_cast<int>(seen.size()) <= room);
    int left = room;
    for (const bool placed : {true, false})
        for (size_t i = 0; i < seen.size(); ++i)
            if (left > 0 && !taken[i] && AdifNameHasFieldPlace(seen[i].first, seen[i].second) == placed) {
                taken[i] = true;
                --left;
            }
    for (size_t i = 0; i < seen.size(); ++i) {
        if (taken[i]) {
            TAdifTag tag;
            tag.Text = seen[i].second;
            NewColumn(columns, tag, seen[i].first);
        } else {
            ++LastImportReport.DroppedColumns;
            LastImportReport.DroppedNames.push_back(seen[i].first);
        }
    }

    // Read pass: one row per record with at least one value.
    int dxccColumn = -1;
    int qslReceivedColumn = -1;
    for (int i = 0; i < columns.Count; ++i) {
        const std::string upper = UpperAscii(columns.Names[static_cast<size_t>(i)]);
        if (upper == "DXCC") dxccColumn = i;
        if (upper == "QSL_RCVD") qslReceivedColumn = i;
    }
    std::array<std::string, ImportColumnCount> values;
    std::string row;
    row.reserve(1024);
    int32_t collected = 0;
    if (file.Reset()) {
        TAdifRecordReader reader(file);
        while (!ImportCancelFlag && reader.Next(record)) {
            for (int i = 0; i < columns.Count; ++i)
                values[static_cast<size_t>(i)].clear();
            bool any = false;
            std::string_view rest(record);
            TAdifTag tag;
            while (NextTag(rest, tag, true)) {
                if (tag.Name.empty() || (tag.HasLength && !tag.LengthValid)) ReportMalformed(tag);
                std::string_view raw = TakeValue(rest, tag, utf8, true);
                if (tag.Name.empty()) continue;
                const int column = columns.Find(tag.Name);
                if (column < 0) continue;
                raw = Trimmed(raw);
                std::string& value = values[static_cast<size_t>(column)];
                if (utf8) {
                    value = Utf8ToCp1252(raw);
                    const auto marks = [](std::string_view t) { return std::count(t.begin(), t.end(), '?'); };
                    LastImportReport.UnmappedCharacters += static_cast<int32_t>(marks(value) - marks(raw));
                } else {
                    value.assign(raw);
                }
                if (value.size() > MaxValue) {
                    value.resize(MaxValue);
                    ++LastImportReport.CutValues;
                }
                std::replace(value.begin(), value.end(), ';', ',');
                MendValue(value, column == dxccColumn, column == qslReceivedColumn);
                if (!value.empty()) any = true;
            }
            ++collected;
            if (any) {
                row.clear();
                for (int i = 0; i < columns.Count; ++i) {
                    const std::string& value = values[static_cast<size_t>(i)];
                    if (i > 0) row += ';';
                    row += value;
                    if (!reread) {
                        int& width = columns.Widths[static_cast<size_t>(i)];
                        width = std::max(width, std::min<int>(static_cast<int>(value.size()), MaxWidth));
                    }
                }
                if (row.size() > static_cast<size_t>(ImportedRowMax)) {
                    row.resize(static_cast<size_t>(ImportedRowMax));
                    ++LastImportReport.CutValues;
                }
                StoreImportRow(row.data(), row.size(), std::string_view(row).substr(0, row.find(';')));
            }
            progress.Step(scanned > 0 ? collected : collected % 1000);
        }
    }
    EndImportRows();
    LogbookFile->SetAutoFlush(autoFlush);
    CloseLogbookQsoFile();
    definition.QsoCount = LastImportReport.Stored;
    definition.Separator = ';';
    if (!reread) {
        for (int i = 0; i < columns.Count; ++i) {
            TImportColumn& c = definition.FieldTable[i];
            c.FieldLength =
                static_cast<uint8_t>(std::max<int>(c.FieldLength, columns.Widths[static_cast<size_t>(i)]));
        }
        ApplyColumnNameSynonyms(definition);
        if (ImportFieldAssignmentHook != nullptr) ImportFieldAssignmentHook();
    }
    return true;
}
