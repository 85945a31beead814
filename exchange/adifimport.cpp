#include "exchange/adifimport.h"

#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/fieldpos.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixlookup.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/dbwrites.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "exchange/importassist3.h"
#include "platform/os/codepage.h"
#include "platform/os/utf8check.h"
#include "stats/statupkeep.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int MaxValue = 255;
constexpr int MaxWidth = 30;
// The row holds a column past the 52 of the stored column table for each QSO field no column of the
// table feeds: its field's slot names it, which needs no entry of the table. The QSO fields number
// fewer than 70.
constexpr int RowColumnMax = ImportColumnCount + 70;

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Files mostly repeat a name as they first wrote it.
    if (std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// Position of the first byte c at or after from, npos when none. Tags are a few bytes apart, too
// close for a library search to pay its call: eight bytes are looked at in one step.
template <char C> size_t FindByte(std::string_view text, size_t from) {
    static_assert(std::endian::native == std::endian::little);
    constexpr uint64_t ones = 0x0101010101010101ULL;
    constexpr uint64_t pattern = ones * static_cast<uint8_t>(C);
    const char* p = text.data();
    const size_t n = text.size();
    size_t i = from;
    for (; i + 8 <= n; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, p + i, 8);
        const uint64_t x = word ^ pattern;
        // The lowest marked byte is the first that equals c.
        const uint64_t hit = (x - ones) & ~x & (ones << 7);
        if (hit != 0) return i + static_cast<size_t>(std::countr_zero(hit) >> 3);
    }
    for (; i < n; ++i)
        if (p[i] == C) return i;
    return std::string_view::npos;
}

// Looks from `from` for the first "<EOH>" (when eoh is wanted) and the first "<EOR>" (when eor is
// wanted) in any letter case, in one walk over the tags; each stays npos when there is none.
void FindEndTags(std::string_view text, size_t from, size_t* eoh, size_t* eor) {
    if (eoh != nullptr) *eoh = std::string_view::npos;
    if (eor != nullptr) *eor = std::string_view::npos;
    for (size_t at = FindByte<'<'>(text, from); at != std::string_view::npos;
         at = FindByte<'<'>(text, at + 1)) {
        if (text.size() - at < 5 || text[at + 4] != '>' || AsciiUpper(text[at + 1]) != 'E' ||
            AsciiUpper(text[at + 2]) != 'O')
            continue;
        const char kind = AsciiUpper(text[at + 3]);
        if (kind == 'H' && eoh != nullptr && *eoh == std::string_view::npos) {
            *eoh = at;
            if (eor == nullptr || *eor != std::string_view::npos) return;
        } else if (kind == 'R' && eor != nullptr && *eor == std::string_view::npos) {
            *eor = at;
            if (eoh == nullptr || *eoh != std::string_view::npos) return;
        }
    }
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
    std::string_view Text;     // between "<" and ">"
    std::string_view Name;     // trimmed, at most 11 characters
    std::string_view FullName; // trimmed, as the file writes it
    bool HasLength = false; // a ":" stands in the tag
    bool LengthValid = false;
    int64_t Length = 0;
};

void ParseTag(std::string_view text, TAdifTag& tag) {
    tag = TAdifTag{};
    tag.Text = text;
    const size_t colon = FindByte<':'>(text, 0);
    std::string_view name = colon == std::string_view::npos ? text : text.substr(0, colon);
    name = Trimmed(name);
    tag.FullName = name;
    if (name.size() > 11) name = Trimmed(name.substr(0, 11));
    tag.Name = name;
    if (colon == std::string_view::npos) return;
    tag.HasLength = true;
    std::string_view digits = text.substr(colon + 1);
    const size_t next = FindByte<':'>(digits, 0);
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
    // Mostly the tag follows its predecessor's value at once.
    const size_t open = !rest.empty() && rest[0] == '<' ? 0 : FindByte<'<'>(rest, 0);
    if (open == std::string_view::npos) return false;
    const size_t close = FindByte<'>'>(rest, open + 1);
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
    const size_t next = FindByte<'<'>(rest, 0);
    std::string_view value = rest.substr(0, next);
    rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
    return value;
}

// Walks the tags of a line from `at`, each value by its byte count. The position of the first <EOR>
// or <EOH> that is no part of a value, npos when none; `owed` gets the bytes a value still takes past
// the line's end. A count that does not end before a tag is not trusted: the value then ends at the
// next "<", and so does a value of the line that ends its record.
size_t WalkTags(std::string_view line, size_t at, int64_t& owed) {
    owed = 0;
    for (;;) {
        const size_t open = FindByte<'<'>(line, at);
        if (open == std::string_view::npos) return open;
        const size_t close = FindByte<'>'>(line, open + 1);
        if (close == std::string_view::npos) return close;
        if (close - open == 4 && AsciiUpper(line[open + 1]) == 'E' && AsciiUpper(line[open + 2]) == 'O') {
            const char kind = AsciiUpper(line[open + 3]);
            if (kind == 'R' || kind == 'H') return open;
        }
        TAdifTag tag;
        ParseTag(line.substr(open + 1, close - open - 1), tag);
        at = close + 1;
        if (!tag.LengthValid || tag.Length == 0) continue;
        const size_t left = line.size() - at;
        if (static_cast<uint64_t>(tag.Length) <= left) {
            if (TagFollows(line, at + static_cast<size_t>(tag.Length))) at += static_cast<size_t>(tag.Length);
            continue;
        }
        size_t eoh = 0;
        size_t eor = 0;
        FindEndTags(line, at, &eoh, &eor);
        if (eoh == std::string_view::npos && eor == std::string_view::npos) {
            owed = tag.Length - static_cast<int64_t>(left);
            return std::string_view::npos;
        }
    }
}

// Collects the text of one record from the file, line by line. A record that stands on one line is
// handed out as a view of that line; only a record spread over lines is copied together. Further
// records on the same line are taken from the same line buffer, so a whole file on one line is not
// copied again for every record.
class TAdifRecordReader {
public:
    explicit TAdifRecordReader(TImportTextFile& file) : File(file) {
        Line.reserve(4096);
        Record.reserve(4096);
    }

    // The next record's text, valid until the next call; false when the file holds no further
    // record text.
    bool Next(std::string_view& out) {
        Record.clear();
        bool collected = false;
        int64_t owed = 0; // bytes a value still takes past the collected text
        for (;;) {
            std::string joint; // what ended the line before this one
            if (HasPending) {
                // The rest of a line whose bytes were checked with the line.
                HasPending = false;
            } else {
                joint = File.LineEnd();
                if (!File.ReadLine(Line)) {
                    out = Record;
                    return collected;
                }
                Off = 0;
                if (First) {
                    First = false;
                    if (Line.size() >= 3 && Line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                        Off = 3;
                        Bom = true;
                    }
                }
                // Once a byte fits no UTF-8 sequence the answer stands: the rest need not be checked.
                if (CheckEncoding && !InvalidUtf8)
                    CheckUtf8(std::string_view(Line).substr(Off), SawMultibyte, InvalidUtf8);
            }
            // A value that runs over lines keeps its line ends where its byte count says so.
            bool exact = false;
            size_t from = Off;
            if (owed > 0) {
                const std::string_view line = Rest();
                const int64_t need = owed - static_cast<int64_t>(joint.size());
                if (need >= 0 && static_cast<size_t>(need) > line.size()) {
                    size_t eoh = 0;
                    size_t eor = 0;
                    FindEndTags(line, 0, &eoh, &eor);
                    exact = eoh == std::string_view::npos && eor == std::string_view::npos;
                    if (exact) {
                        Record += joint;
                        Record.append(line);
                        owed = need - static_cast<int64_t>(line.size());
                        continue;
                    }
                } else if (need >= 0 && TagFollows(line, static_cast<size_t>(need))) {
                    exact = true;
                    from = Off + static_cast<size_t>(need);
                }
            }
            size_t end = WalkTags(Line, from, owed);
            // The header ends at <EOH>; tags before it on that line belong to the header.
            bool blank = false;
            while (end != std::string::npos && AsciiUpper(Line[end + 3]) == 'H') {
                // What came before <EOH> is the header's, also from earlier lines.
                Record.clear();
                collected = false;
                Off = end + 5;
                blank = IsBlankText(Rest());
                end = WalkTags(Line, Off, owed);
            }
            if (blank) continue;
            const std::string_view text = Rest();
            if (exact) {
                Record += joint;
            } else {
                // Header text and continuation lines without a tag carry nothing of a record. Both
                // passes collect the same text, so the scan meets every name the read pass stores.
                if (text.find('<') == std::string_view::npos) continue;
                if (!Record.empty()) KeepNoteLineBreak(text);
            }
            if (end != std::string::npos) {
                const std::string_view head = text.substr(0, end - Off);
                Off = end + 5;
                // A further record on the same line is the next one, not lost.
                HasPending = !IsBlankText(Rest());
                if (Record.empty()) {
                    out = head;
                } else {
                    Record.append(head);
                    out = Record;
                }
                return true;
            }
            Record.append(text);
            collected = true;
        }
    }

    bool Utf8() const { return Bom || (SawMultibyte && !InvalidUtf8); }
    bool CheckEncoding = false;

private:
    std::string_view Rest() const { return std::string_view(Line).substr(Off); }

    // Log and call notes keep their line breaks, which count in their declared length.
    void KeepNoteLineBreak(std::string_view line) {
        if (Record.back() == '>' || Record.find('>') == std::string::npos) return;
        if (!line.empty() && line[0] == '<') return;
        const size_t open = Record.rfind('<');
        if (open == std::string::npos) return;
        const size_t close = Record.find('>', open);
        if (close == std::string::npos) return;
        const std::string tag = UpperAscii(std::string_view(Record).substr(open + 1, close - open - 1));
        if (tag.find("LOGNOTIZ") == std::string::npos && tag.find("CALLNOTIZ") == std::string::npos &&
            tag.find("NOTES") == std::string::npos)
            return;
        TAdifTag parsed;
        ParseTag(std::string_view(Record).substr(open + 1, close - open - 1), parsed);
        if (!parsed.LengthValid) return;
        if (static_cast<int64_t>(Record.size() - close - 1) < parsed.Length) Record += "\r\n";
    }

    TImportTextFile& File;
    bool First = true;
    bool HasPending = false;
    bool Bom = false;
    bool SawMultibyte = false;
    bool InvalidUtf8 = false;
    std::string Line;
    size_t Off = 0; // where the line's unread text starts
    std::string Record;
};

// A name as its column holds it: ";" separates the values of a row.
std::string_view AsColumnName(std::string_view name, std::string& own) {
    if (FindByte<';'>(name, 0) == std::string_view::npos) return name;
    own.assign(name);
    std::replace(own.begin(), own.end(), ';', ',');
    return own;
}

// The first 11 characters of a name, as a column keeps it.
std::string_view CutName(std::string_view name) {
    return name.size() > 11 ? Trimmed(name.substr(0, 11)) : name;
}

bool NameIsShadowed(std::string_view name);

// A name the scan met, with the text of its first tag.
struct TSeenName {
    std::string Name;
    std::string Text;
};

// The working columns of one run. A column is found by the whole name the file writes, so that two
// names that differ only past the 11 characters a column keeps are not taken for one another.
struct TColumns {
    TLogbookDefinition& D;
    int Count = 0;
    int Next = 0; // where the search for the next tag starts: files repeat their order
    std::array<std::string, RowColumnMax> Names;
    std::array<int, RowColumnMax> Widths{};
    int Stored = 0; // the first columns, taken from the definition with their names as it keeps them
    std::vector<std::pair<uint8_t, int32_t>> PastTable; // field and column of the columns past the table

    explicit TColumns(TLogbookDefinition& definition) : D(definition) { Load(); }

    // Takes the columns the definition holds.
    void Load() {
        Count = ImportColumnsInUse(D);
        Stored = Count;
        Next = 0;
        Widths.fill(0);
        for (int i = 0; i < Count; ++i)
            Names[static_cast<size_t>(i)] = ImportColumnName(D.FieldTable[i]);
    }

    // The column (0-based) of the name in any letter case; -1 when none. A stored name may be the
    // first 11 characters of a longer one, unless the longer one is a field of its own.
    int Find(std::string_view name) {
        std::string own;
        name = AsColumnName(name, own);
        for (int k = 0; k < Count; ++k) {
            const int i = (Next + k) % Count;
            const std::string& column = Names[static_cast<size_t>(i)];
            if (EqualNoCase(column, name) || (i < Stored && name.size() > 11 &&
                                              EqualNoCase(column, CutName(name)) && !NameIsShadowed(name))) {
                Next = i + 1 < Count ? i + 1 : 0;
                return i;
            }
        }
        return -1;
    }
};

const std::pair<const char*, uint8_t> FieldsByName[] = {
    {"CALL", 2},  {"MODE", 16}, {"FREQ", 18},     {"FREQ_TX", 18},   {"BAND", 17},     {"BAND_TX", 17},
    {"DXCC", 3},  {"DOK", 7},   {"IOTA", 10},     {"GRIDSQUARE", 6}, {"QSL_RCVD", 12}, {"QSL_SENT", 13},
    {"CQZ", 4},   {"CONT", 5},  {"STATE", 8},     {"CNTY", 9},       {"WAE", 11},      {"ITUZ", 21},
    {"NAME", 19}, {"QTH", 20},  {"RST_SENT", 30}, {"RST_RCVD", 31},  {"SAT_NAME", 35}, {"QSL_VIA", 36},
};

bool SynonymHasField(const std::string& upper);
int SynonymField(const std::string& upper);
constexpr int QsoNumberField = 59;

// The QSO field a column of that name feeds, 0 when none (or when only its tag's time notation
// would make it a time). The name is looked at as a column keeps it.
int FieldOfName(const std::string& name) {
    const std::string upper = UpperCaseDe(std::string(CutName(name)));
    if (upper == "QSO_DATE" || upper == "DATE") return 1;
    if (const int field = SynonymField(upper); field != 0) return field;
    for (const auto& [n, field] : FieldsByName)
        if (upper == n) return field;
    return 0;
}

// The QSO field of a column in the table, where its tag's time notation makes it a time: the
// start time (as 44) unless it is an end time.
int TableField(const std::string& name, std::string_view tagText) {
    const std::string upper = UpperCaseDe(std::string(CutName(name)));
    int field = FieldOfName(upper);
    const std::string text = UpperAscii(tagText);
    if (field == 0 && text.find("TIME") != std::string::npos &&
        (text.find('4') != std::string::npos || text.find('6') != std::string::npos))
        field = upper.find("OFF") == std::string::npos ? 44 : 37;
    return field == 28 ? 44 : field;
}

// Sets up a column past the table for its field; a field the operator gave a column of the table
// keeps it, and so does a field another column feeds already (both get the same value).
void NewRowColumn(TColumns& columns, const std::string& name, int field, bool reread, bool fed) {
    const int index = columns.Count++;
    columns.Names[static_cast<size_t>(index)] = name;
    columns.Widths[static_cast<size_t>(index)] = 0;
    if (fed) return;
    const auto f = static_cast<uint8_t>(field);
    const int32_t now = ImportPosition(columns.D, f);
    if (!reread || now == 0 || now > ImportColumnCount) SetImportPosition(columns.D, f, index + 1);
    columns.PastTable.emplace_back(f, index + 1);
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
    const std::string upper = UpperCaseDe(std::string(CutName(name)));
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
    for (const auto& [n, field] : FieldsByName)
        if (upper == n) SetImportPosition(columns.D, field, number);
    columns.Widths[static_cast<size_t>(index)] = std::min<int>(static_cast<int>(name.size()), MaxWidth);
}

// The DXCC prefixes of the ADIF entity numbers met in a run. The entities added to the ADIF list
// after the program's number table have the prefix the prefix table gives them, which differs from
// their main prefix where an older entity holds that (St. Barthelemy "FJ/516", St. Martin "FJ").
class TEntityPrefixes {
public:
    const std::string& Of(std::string_view number) {
        const auto [it, made] = Known.try_emplace(std::string(number));
        if (made) {
            std::string prefix;
            AdifDxccCodeToPrefix(it->first, prefix);
            const int code = number.size() <= 4 ? std::stoi(it->first) : 0;
            if (code > 512) {
                const std::string fromTable = DxccPrefixOfEntityNumber(code);
                if (!fromTable.empty()) prefix = fromTable;
            }
            it->second = TrimWhite(prefix);
        }
        return it->second;
    }

private:
    std::map<std::string, std::string> Known;
};

// A value as it is stored: an ADIF DXCC entity number becomes its prefix, the QSL states
// "requested", "queued" and "ignore" count as not received. A changed value is kept in own.
// Returns the QSL state that was taken as not received, 0 when none.
char MendValue(std::string_view& value, std::string& own, bool dxccColumn, bool qslReceivedColumn,
               TEntityPrefixes& entities) {
    if (dxccColumn && !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos) {
        own = entities.Of(value);
        value = own;
    } else if (qslReceivedColumn && value.size() == 1) {
        const char c = AsciiUpper(value[0]);
        if (c == 'R' || c == 'Q' || c == 'I') {
            value = {};
            return c;
        }
    }
    return 0;
}

// A QSO as the report names it: "call dd.mm.yyyy" (the date as the file writes it when it is no ADIF
// date). A column of -1 gives nothing.
std::string QsoNamed(const std::array<std::string_view, RowColumnMax>& values, int callColumn,
                     int dateColumn) {
    const auto at = [&](int column) {
        return column < 0 ? std::string() : std::string(values[static_cast<size_t>(column)]);
    };
    std::string date = at(dateColumn);
    if (date.size() == 8 && date.find_first_not_of("0123456789") == std::string::npos)
        date = date.substr(6, 2) + "." + date.substr(4, 2) + "." + date.substr(0, 4);
    return at(callColumn) + " " + date;
}

// Names that feed the same QSO field, the program's own first. ADIF names the own station's locator,
// rig and antenna MY_GRIDSQUARE, MY_RIG and MY_ANTENNA, the program OWN_GRIDSQUARE, OWN_TRX and
// OWN_ANT, and a file may hold both; so may one with NOTES beside the program's LOGNOTIZ. Whichever
// column the field is then read from holds the same value: the first that is not empty, or for
// the notes all of them that are not empty, joined by a line break.
struct TMergeGroup {
    std::array<const char*, 8> Names; // upper case as a column keeps them (11 characters)
    bool Join;
};
const TMergeGroup MergeGroups[] = {
    {{"OWN_GRIDSQU", "OGRIDSQUARE", "MYLOC", "EIGLOC", "MY_GRIDSQUA"}, false},
    {{"OWN_TRX", "MYTRX", "TRX", "OWN TRX", "OWNTRX", "MY_TRX", "MY TRX", "MY_RIG"}, false},
    {{"OWN_ANT", "MYANT", "ANT", "OWN ANT", "OWNANT", "MY_ANT", "MY ANT", "MY_ANTENNA"}, false},
    {{"LOGNOTIZ", "NOTES"}, true},
    // The program's export writes the entity's DXCC prefix beside its number.
    {{"DXCC", "DXCC_PFX", "DXCC_PREF"}, false},
};

// The merge groups a run's columns form: the columns of each group (two or more), in its order.
// Beyond the groups above, all columns that feed one field form a group in the order of the file:
// one QSO may give its DOK as DOK, the next as DARC_DOK. Not the date and the times, whose columns
// each read their values through their own picture.
class TColumnMerges {
public:
    explicit TColumnMerges(const std::array<std::string, RowColumnMax>& names, int count) {
        std::vector<std::string> upper(static_cast<size_t>(count));
        std::vector<bool> grouped(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            upper[static_cast<size_t>(i)] = UpperAscii(CutName(names[static_cast<size_t>(i)]));
        const auto add = [&](TActive& active, int i) {
            active.Columns.push_back(i);
            active.Name += (active.Name.empty() ? "" : "/") + names[static_cast<size_t>(i)];
        };
        for (const TMergeGroup& group : MergeGroups) {
            TActive active{{}, group.Join, {}, {}};
            for (const char* name : group.Names)
                for (int i = 0; name != nullptr && i < count; ++i)
                    if (upper[static_cast<size_t>(i)] == name && !grouped[static_cast<size_t>(i)])
                        add(active, i);
            if (active.Columns.size() < 2) continue;
            for (int i : active.Columns)
                grouped[static_cast<size_t>(i)] = true;
            Active.push_back(std::move(active));
        }
        std::map<int, TActive> byField;
        for (int i = 0; i < count; ++i) {
            if (grouped[static_cast<size_t>(i)]) continue;
            const int field = FieldOfName(names[static_cast<size_t>(i)]);
            if (field == 0 || field == 1 || field == 28 || field == 37 || field == 44 ||
                field == QsoNumberField)
                continue;
            add(byField.try_emplace(field, TActive{{}, false, {}, {}}).first->second, i);
        }
        for (auto& [field, active] : byField)
            if (active.Columns.size() >= 2) Active.push_back(std::move(active));
    }
    // Gives every column of a group the group's value; a joined value that had to be cut adds the
    // group's names to cuts.
    void Apply(std::array<std::string_view, RowColumnMax>& values, std::vector<std::string>& cuts) {
        for (TActive& group : Active) {
            std::string_view chosen;
            if (group.Join) {
                group.Joined.clear();
                std::vector<std::string_view> seen;
                for (int i : group.Columns) {
                    const std::string_view v = values[static_cast<size_t>(i)];
                    if (v.empty() || std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
                    seen.push_back(v);
                    if (!group.Joined.empty()) group.Joined += "\r\n";
                    group.Joined.append(v);
                }
                if (group.Joined.size() > static_cast<size_t>(MaxValue)) {
                    group.Joined.resize(static_cast<size_t>(MaxValue));
                    cuts.push_back(group.Name);
                }
                chosen = group.Joined;
            } else {
                for (int i : group.Columns)
                    if (!values[static_cast<size_t>(i)].empty()) {
                        chosen = values[static_cast<size_t>(i)];
                        break;
                    }
            }
            for (int i : group.Columns)
                values[static_cast<size_t>(i)] = chosen;
        }
    }
    // True when the column's value also reaches the field through another column of its group.
    bool Merged(int column, const std::vector<bool>& taken) const {
        for (const TActive& group : Active)
            if (std::find(group.Columns.begin(), group.Columns.end(), column) != group.Columns.end())
                return std::any_of(group.Columns.begin(), group.Columns.end(),
                                   [&](int i) { return taken[static_cast<size_t>(i)]; });
        return false;
    }

private:
    struct TActive {
        std::vector<int> Columns;
        bool Join;
        std::string Joined;
        std::string Name; // the names of its columns, for the report
    };
    std::vector<TActive> Active;
};

// The QSOs whose band does not fit their frequency: the logbook keeps the frequency and derives
// the band from it, so such a band cannot be kept. Each QSO is named in the report.
class TBandChecks {
public:
    TBandChecks(const std::array<std::string, RowColumnMax>& names, int count) {
        const auto find = [&](const char* name) {
            for (int i = 0; i < count; ++i)
                if (UpperAscii(names[static_cast<size_t>(i)]) == name) return i;
            return -1;
        };
        Call = find("CALL");
        Date = find("QSO_DATE");
        for (const auto& [band, frequency] : {std::pair{"BAND", "FREQ"}, std::pair{"BAND_RX", "FREQ_RX"}})
            if (find(band) >= 0 && find(frequency) >= 0) Pairs.emplace_back(find(band), find(frequency));
    }
    void Check(const std::array<std::string_view, RowColumnMax>& values) {
        for (const auto& [bandColumn, frequencyColumn] : Pairs) {
            const std::string_view band = values[static_cast<size_t>(bandColumn)];
            const std::string_view frequency = values[static_cast<size_t>(frequencyColumn)];
            if (band.empty() || frequency.empty()) continue;
            const TBandCode code = CodeOf(band);
            if (code == 0 || code == '0' || code == ' ') continue;
            std::string f(frequency);
            if (const size_t comma = f.find(','); comma != std::string::npos) f[comma] = '.';
            const double mhz = StrToReal(FrequencyTextWithLeadingZero(f));
            if (mhz <= 0 || LogFrequencyToBandCode(mhz) == code) continue;
            TImportReport& r = LastImportReport;
            if (r.BandsNotKept.size() < MaxBandsNamed)
                r.BandsNotKept.push_back(QsoNamed(values, Call, Date) + " " + std::string(band) + " " +
                                         std::string(frequency));
            ++r.BandsNotKeptCount;
        }
    }

private:
    TBandCode CodeOf(std::string_view band) {
        // A file names few bands: each is looked up once.
        auto it = Codes.find(band);
        if (it == Codes.end()) it = Codes.emplace(std::string(band), AdifBandToBandCode(std::string(band))).first;
        return it->second;
    }
    int Call = -1;
    int Date = -1;
    std::vector<std::pair<int, int>> Pairs;
    std::map<std::string, TBandCode, std::less<>> Codes;
};

// A DXCC prefix column while the file names the entity number too: both feed the same field.
bool BesideEntityNumber(const std::string& name, bool entityNumber) {
    return entityNumber && (EqualNoCase(name, "DXCC_PFX") || EqualNoCase(name, "DXCC_PREF"));
}

// A tag's whole name, as the report names it (a column keeps the first 11 characters only).
std::string FullTagName(std::string_view tagText) {
    std::string name(Trimmed(tagText.substr(0, tagText.find(':'))));
    std::replace(name.begin(), name.end(), ';', ',');
    return name;
}

// Counts a value of a name that has no column (beyond the 52), each name once. A file may name
// a hundred thousand fields: the names are found by their upper-case text, not by a walk.
class TCountsWithoutColumn {
public:
    void Count(std::string_view name) {
        const auto [it, made] = Index.try_emplace(UpperAscii(name), Counts.size());
        if (made)
            Counts.emplace_back(std::string(name), 1);
        else
            ++Counts[it->second].second;
    }
    std::vector<std::pair<std::string, int32_t>> Counts;

private:
    std::unordered_map<std::string, size_t> Index;
};

// Tags of one record between two looks at Stop and the window: a record may hold the whole file.
constexpr uint32_t TagsBetweenLooks = 4096;

// Names every column no QSO field is read from, with the number of QSOs that gave it a value, and
// then the names beyond the 52 columns.
void ReportNotTaken(const TLogbookDefinition& definition, const TColumns& columns,
                    const std::vector<std::string>& fullNames, const std::vector<int32_t>& filled,
                    const TColumnMerges& merges, const std::vector<std::pair<std::string, int32_t>>& withoutColumn) {
    std::vector<bool> taken(static_cast<size_t>(columns.Count));
    // The fields the transfer into the logbook takes over, and the QSO number, which the logbook
    // gives each QSO anew.
    static constexpr uint8_t Transferred[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 16, 17,
                                              18, 19, 20, 21, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                              34, 35, 36, 37, 38, 40, 41, 42, 44, 45, 48, 51, 52, 53, 54,
                                              55, 56, 57, 59, 60, 61, 62, 63, 64, 65, 66, 69};
    for (const uint8_t field : Transferred) {
        int32_t column = ImportPosition(definition, field);
        if (const int32_t byName = ImportedColumnPosition(definition, field); byName != 0) column = byName;
        if (column >= 1 && column <= columns.Count) taken[static_cast<size_t>(column - 1)] = true;
    }
    for (int i = 0; i < columns.Count; ++i) {
        // Hours and minutes of a time in columns of their own are joined into the time; the distance
        // and the note marks the logbook makes itself.
        const std::string name = UpperAscii(i < ImportColumnCount ? ImportColumnName(definition.FieldTable[i])
                                                                  : columns.Names[static_cast<size_t>(i)]);
        if (name == "TIME_ON_H" || name == "TIME_ON_M" || name == "TIME_OFF_H" || name == "TIME_OFF_M" ||
            AdifNameIsDerived(name))
            taken[static_cast<size_t>(i)] = true;
    }
    std::vector<std::pair<std::string, int32_t>>& out = LastImportReport.NotTaken;
    for (int i = 0; i < columns.Count; ++i)
        if (!taken[static_cast<size_t>(i)] && !merges.Merged(i, taken) && filled[static_cast<size_t>(i)] > 0)
            out.emplace_back(fullNames[static_cast<size_t>(i)], filled[static_cast<size_t>(i)]);
    for (const auto& entry : withoutColumn)
        out.push_back(entry);
}

// Names the QSO in the report for each value that was cut and for a QSL state taken as not received.
void NoteForReport(const std::string& qso, const std::vector<std::string>& cuts, char qslState) {
    TImportReport& r = LastImportReport;
    for (const std::string& field : cuts) {
        ++r.CutValues;
        if (r.CutExamples.size() < MaxBandsNamed) r.CutExamples.push_back(qso + " " + field);
    }
    if (qslState != 0) {
        ++r.QslStatesNotReceived;
        if (r.QslStatesNamed.size() < MaxBandsNamed)
            r.QslStatesNamed.push_back(qso + " " + std::string(1, qslState));
    }
}

bool HasHighByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
}

} // namespace

bool ReadAdifFile(bool reread, TLogbookDefinition& definition, TImportTextFile& file,
                  TImportProgress& progress) {
    ResetImportReport();
    if (!OpenLogbookQsoFile()) {
        // The scratch logbook could not even be made: the import says why.
        LastImportReport.NoRoom = DbNoRoomOnDisk();
        return false;
    }
    LogbookFile->Erase();
    DbShellStatus = 0;
    // The file is the import's scratch copy, erased just now: it needs no sync after every row,
    // only the one its close makes.
    const bool autoFlush = LogbookFile->GetAutoFlush();
    LogbookFile->SetAutoFlush(false);
    BeginImportRows();
    progress.Start("Einlesen Logbuch", 1000);

    // Without room for every name, the names a QSO field takes get their columns first.
    const TLogbookDefinition before = definition;
    TColumns columns(definition);
    const int firstNew = columns.Count;
    std::vector<TSeenName> seen; // the names the scan added, in the order they first appear
    std::unordered_set<std::string> seenBeyond; // upper case, the names met once the columns were full
    std::string_view record;
    uint32_t tags = 0;
    // Within a long record: false once Stop was pressed.
    const auto goOn = [&tags, &progress] {
        if (++tags % TagsBetweenLooks == 0) progress.Look();
        return !ImportCancelFlag;
    };

    // Scan pass: the columns in the order the names first appear.
    int32_t scanned = 0;
    bool utf8 = false;
    if (file.Reset()) {
        TAdifRecordReader reader(file);
        reader.CheckEncoding = true;
        while (!ImportCancelFlag && reader.Next(record)) {
            std::string_view rest(record);
            TAdifTag tag;
            while (goOn() && NextTag(rest, tag, false)) {
                if (tag.Name.empty()) {
                    TakeValue(rest, tag, true, false);
                    continue;
                }
                // A reread keeps the table; names past a full one may still have a field to feed. A
                // name that shares its first 11 characters with a field's name without being it gets
                // no column: the read pass names it among the fields not taken.
                if ((!reread || columns.Count == ImportColumnCount) && columns.Find(tag.FullName) < 0 &&
                    !NameIsShadowed(tag.FullName)) {
                    if (!reread && columns.Count < ImportColumnCount) {
                        NewColumn(columns, tag, std::string(tag.FullName));
                        seen.push_back(
                            {columns.Names[static_cast<size_t>(columns.Count - 1)], std::string(tag.Text)});
                    } else {
                        std::string name(tag.FullName);
                        std::replace(name.begin(), name.end(), ';', ',');
                        if (seenBeyond.insert(UpperAscii(name)).second)
                            seen.push_back({name, std::string(tag.Text)});
                    }
                }
                TakeValue(rest, tag, true, false);
            }
            progress.Step((scanned + 1) % 1000);
            ++scanned;
        }
        // A file in UTF-16 arrives as UTF-8, as does one that marks its UTF-8 by a byte order mark.
        utf8 = reader.Utf8() || file.Utf8;
    }
    if (scanned > 0) progress.SetMax(scanned);
    bool entityNumber = false; // a DXCC column beside the prefix columns dropped
    // Names met past a full table: in a reread only those the table lacks. After Stop nothing is read.
    if (!ImportCancelFlag &&
        (reread ? !seen.empty() : firstNew + static_cast<int>(seen.size()) > ImportColumnCount)) {
        std::vector<bool> taken(seen.size());
        // A DXCC prefix beside the entity number feeds the field the number feeds already.
        const auto named = [&](const char* wanted) {
            for (int i = 0; i < firstNew; ++i)
                if (EqualNoCase(columns.Names[static_cast<size_t>(i)], wanted)) return true;
            return std::any_of(seen.begin(), seen.end(),
                               [&](const TSeenName& n) { return EqualNoCase(n.Name, wanted); });
        };
        entityNumber = named("DXCC");
        // The field each name feeds (TableField), 0 for a name without a place; worked out once, as
        // a file may name a hundred thousand fields, and with an eye on Stop.
        std::vector<int> placedField(seen.size());
        for (size_t i = 0; i < seen.size() && !ImportCancelFlag; ++i) {
            if ((i + 1) % TagsBetweenLooks == 0) progress.Look();
            const TSeenName& n = seen[i];
            if (!BesideEntityNumber(n.Name, entityNumber) && AdifNameHasFieldPlace(n.Name, n.Text))
                placedField[i] = TableField(n.Name, n.Text);
        }
        const auto placed = [&](size_t i) { return placedField[i] != 0; };
        if (ImportCancelFlag) seen.clear();
        if (!reread && !ImportCancelFlag) {
            // The table's room goes first to the date and the times, which need their entry in it
            // (the first name of each), then to the other names with a place, then to the rest.
            std::vector<int> rank(seen.size(), 2);
            std::array<bool, 256> timed{};
            for (int i = 0; i < firstNew; ++i)
                timed[static_cast<size_t>(TableField(columns.Names[static_cast<size_t>(i)], {}))] = true;
            for (size_t i = 0; i < seen.size(); ++i) {
                if (!placed(i)) continue;
                const int field = placedField[i];
                const bool entry = field == 1 || field == 37 || field == 44;
                rank[i] = entry && !timed[static_cast<size_t>(field)] ? 0 : 1;
                if (entry) timed[static_cast<size_t>(field)] = true;
            }
            int room = ImportColumnCount - firstNew;
            for (const int wanted : {0, 1, 2})
                for (size_t i = 0; i < seen.size() && room > 0; ++i)
                    if (!taken[i] && rank[i] == wanted) {
                        taken[i] = true;
                        --room;
                    }
            definition = before;
            columns.Load();
            for (size_t i = 0; i < seen.size(); ++i)
                if (taken[i]) {
                    TAdifTag tag;
                    ParseTag(seen[i].Text, tag);
                    NewColumn(columns, tag, seen[i].Name);
                }
        }
        // A name with a place the table had no room for gets a column past it; where a column feeds
        // its field already, both hold the QSO's value from whichever of them it has.
        std::array<bool, 256> fed{};
        for (int i = 0; i < columns.Count; ++i)
            fed[static_cast<size_t>(FieldOfName(columns.Names[static_cast<size_t>(i)]))] = true;
        for (size_t i = 0; i < seen.size(); ++i) {
            if (taken[i]) continue;
            // Not the date and the times, which need their column's entry in the table for its picture.
            const int field =
                placedField[i] == 1 || placedField[i] == 37 || placedField[i] == 44 ? 0 : placedField[i];
            if (field != 0 && columns.Count < RowColumnMax) {
                NewRowColumn(columns, seen[i].Name, field, reread, fed[static_cast<size_t>(field)]);
                fed[static_cast<size_t>(field)] = true;
            } else if (!reread && !AdifNameIsDerived(seen[i].Name) &&
                       !BesideEntityNumber(seen[i].Name, entityNumber)) {
                // What the logbook makes itself is no loss, nor a prefix beside its entity number (the
                // QSOs without that number are named by the read pass).
                ++LastImportReport.DroppedColumns;
                LastImportReport.DroppedNames.push_back(seen[i].Name);
            }
        }
    }

    // Read pass: one row per record with at least one value. A value that needs no change is a view
    // of the record text; one that does is built in its column's own string.
    columns.Next = 0; // however the columns came about
    int dxccColumn = -1;
    int qslReceivedColumn = -1;
    int callColumn = -1;
    int dateColumn = -1;
    int countyColumn = -1;
    int stateColumn = -1;
    std::vector<bool> bandColumn(static_cast<size_t>(columns.Count));
    for (int i = 0; i < columns.Count; ++i) {
        const std::string upper = UpperAscii(columns.Names[static_cast<size_t>(i)]);
        if (upper == "DXCC") dxccColumn = i;
        if (upper == "QSL_RCVD") qslReceivedColumn = i;
        if (upper == "CALL") callColumn = i;
        if (upper == "QSO_DATE") dateColumn = i;
        if (upper == "CNTY") countyColumn = i;
        if (upper == "STATE") stateColumn = i;
        bandColumn[static_cast<size_t>(i)] = upper == "BAND" || upper == "BAND_TX" || upper == "BAND_RX";
    }
    // Bands the table lacks are named in the report; a file mostly repeats the band it named last.
    std::string knownBand;
    const auto checkBand = [&knownBand](std::string_view band) {
        if (band.empty() || band == knownBand) return;
        std::vector<std::string>& unknown = LastImportReport.UnknownBands;
        if (AdifBandToBandCode(std::string(band)) != 0)
            knownBand = band;
        else if (std::find(unknown.begin(), unknown.end(), band) == unknown.end())
            unknown.emplace_back(band);
    };
    // Counties the county table lacks (by their whole name) arrive as the file writes them and are
    // named in the report. ADIF writes a county with its state ("VA,Charlottesville City"); a QSO
    // without a STATE takes the state from there.
    bool countiesOpen = countyColumn >= 0 && OpenUsCountyFile();
    // An empty table is none: it knows no county.
    if (countiesOpen && UsCountyFile->RecordCount() == 0) {
        CloseUsCountyFile();
        countiesOpen = false;
    }
    std::unordered_set<std::string> countiesChecked;
    const auto checkCounty = [&countiesChecked](std::string_view county, std::string_view state) {
        const size_t comma = county.find(',');
        const std::string name(Trimmed(comma == std::string_view::npos ? county : county.substr(comma + 1)));
        std::string st(Trimmed(state));
        if (st.empty() && comma != std::string_view::npos) st = UpperAscii(Trimmed(county.substr(0, comma)));
        if (name.empty()) return;
        const std::string both = st.empty() ? name : st + "," + name;
        if (!countiesChecked.insert(UpperCaseDe(both)).second) return;
        if (UsCountyCodeOfName(st, name).empty()) LastImportReport.UnknownCounties.push_back(both);
    };
    TEntityPrefixes entityPrefixes;
    // The names the report gives the columns: the whole names of the tags the scan met.
    const std::vector<std::string> fullNames(columns.Names.begin(), columns.Names.begin() + columns.Count);
    TColumnMerges merges(columns.Names, columns.Count);
    TBandChecks bandChecks(columns.Names, columns.Count);
    // For the report: the QSOs that gave each column a value, and the names without a column.
    std::vector<int32_t> filled(static_cast<size_t>(columns.Count));
    TCountsWithoutColumn withoutColumn;
    std::array<std::string_view, RowColumnMax> values;
    std::array<std::string, RowColumnMax> owned;
    std::string row;
    row.reserve(1024);
    // What the report names of the current record: the fields cut, the QSL state not taken.
    std::vector<std::string> cuts;
    char qslState = 0;
    int32_t collected = 0;
    if (file.Reset()) {
        TAdifRecordReader reader(file);
        while (ImportRowsGoOn() && reader.Next(record)) {
            std::fill_n(values.begin(), columns.Count, std::string_view());
            cuts.clear();
            qslState = 0;
            bool any = false;
            std::string_view rest(record);
            TAdifTag tag;
            std::string prefixWithoutColumn; // a prefix beside the entity number, without a column
            while (goOn() && NextTag(rest, tag, true)) {
                if (tag.Name.empty() || (tag.HasLength && !tag.LengthValid)) ReportMalformed(tag);
                std::string_view value = TakeValue(rest, tag, utf8, true);
                if (tag.Name.empty()) continue;
                const int column = columns.Find(tag.FullName);
                if (column < 0) {
                    if (Trimmed(value).empty() || AdifNameIsDerived(std::string(tag.FullName))) continue;
                    if (BesideEntityNumber(std::string(tag.Name), entityNumber && dxccColumn >= 0))
                        prefixWithoutColumn = FullTagName(tag.Text);
                    else
                        withoutColumn.Count(FullTagName(tag.Text));
                    continue;
                }
                value = Trimmed(value);
                std::string& own = owned[static_cast<size_t>(column)];
                // Plain ASCII reads the same in both character sets.
                if (utf8 && HasHighByte(value)) {
                    own = Utf8ToCp1252(value);
                    const auto marks = [](std::string_view t) { return std::count(t.begin(), t.end(), '?'); };
                    LastImportReport.UnmappedCharacters += static_cast<int32_t>(marks(own) - marks(value));
                    value = own;
                }
                if (value.size() > MaxValue) {
                    value = value.substr(0, MaxValue);
                    cuts.push_back(FullTagName(tag.Text));
                }
                if (FindByte<';'>(value, 0) != std::string_view::npos) {
                    if (value.data() == own.data())
                        own.resize(value.size());
                    else
                        own.assign(value);
                    std::replace(own.begin(), own.end(), ';', ',');
                    value = own;
                }
                if (const char state = MendValue(value, own, column == dxccColumn,
                                                 column == qslReceivedColumn, entityPrefixes))
                    qslState = state;
                values[static_cast<size_t>(column)] = value;
                if (bandColumn[static_cast<size_t>(column)]) checkBand(value);
                if (!value.empty()) any = true;
            }
            // Stopped within the record: what was read of it is no QSO.
            if (ImportCancelFlag) break;
            // The prefix is lost only where the entity number does not give it.
            if (!prefixWithoutColumn.empty() && values[static_cast<size_t>(dxccColumn)].empty())
                withoutColumn.Count(prefixWithoutColumn);
            ++collected;
            for (int i = 0; i < columns.Count; ++i)
                if (!values[static_cast<size_t>(i)].empty()) ++filled[static_cast<size_t>(i)];
            merges.Apply(values, cuts);
            bandChecks.Check(values);
            if (countiesOpen && !values[static_cast<size_t>(countyColumn)].empty())
                checkCounty(values[static_cast<size_t>(countyColumn)],
                            stateColumn >= 0 ? values[static_cast<size_t>(stateColumn)] : std::string_view());
            if (any) {
                row.clear();
                for (int i = 0; i < columns.Count; ++i) {
                    const std::string_view value = values[static_cast<size_t>(i)];
                    if (i > 0) row += ';';
                    row += value;
                    if (!reread) {
                        int& width = columns.Widths[static_cast<size_t>(i)];
                        width = std::max(width, std::min<int>(static_cast<int>(value.size()), MaxWidth));
                    }
                }
                if (row.size() > static_cast<size_t>(ImportedRowMax)) {
                    row.resize(static_cast<size_t>(ImportedRowMax));
                    cuts.push_back(LangStr("Datensatz", "record"));
                }
                if (!cuts.empty() || qslState != 0)
                    NoteForReport(QsoNamed(values, callColumn, dateColumn), cuts, qslState);
                StoreImportRow(row.data(), row.size(), std::string_view(row).substr(0, row.find(';')));
            }
            progress.Step(scanned > 0 ? collected : collected % 1000);
        }
    }
    if (countiesOpen) CloseUsCountyFile();
    EndImportRows();
    LogbookFile->SetAutoFlush(autoFlush);
    CloseLogbookQsoFile();
    definition.QsoCount = LastImportReport.Stored;
    definition.Separator = ';';
    if (!reread) {
        for (int i = 0; i < std::min(columns.Count, ImportColumnCount); ++i) {
            TImportColumn& c = definition.FieldTable[i];
            c.FieldLength =
                static_cast<uint8_t>(std::max<int>(c.FieldLength, columns.Widths[static_cast<size_t>(i)]));
        }
        ApplyColumnNameSynonyms(definition);
        // A reading the disk stopped goes no further: nothing to assign.
        // Nor after Stop: the import ends there.
        if (ImportFieldAssignmentHook != nullptr && !LastImportReport.NoRoom && !ImportCancelFlag) {
            ImportFieldAssignmentHook();
            // The assignment lists the table's columns only: a field it left without a column keeps
            // its column past the table.
            for (const auto& [field, column] : columns.PastTable)
                if (ImportPosition(definition, field) == 0) SetImportPosition(definition, field, column);
        }
    }
    ReportNotTaken(definition, columns, fullNames, filled, merges, withoutColumn.Counts);
    return true;
}

// ---- synonyms ----

namespace {

struct TSynonymGroup {
    const char* Names; // '|'-separated, upper case
    const char* NewName;
    char Type;
    const char* Picture;
    uint8_t Field;
};

constexpr int DateGroupRow = 6;
constexpr const char* LabelsOfL = "\x01L";
constexpr const char* LabelsOfM = "\x01M";

const TSynonymGroup SynonymGroups[] = {
    {"CALL|RUFZEICHEN|QSL_CALL|CALLSIGN", "CALL", 0, nullptr, 2},
    {"DATE DD.MM.YY", "QSO_DATE", 'D', "dd.mm.yy", 1},
    {"DATE MM/DD/YY", "QSO_DATE", 'D', "mm/dd/yy", 1},
    {"DATE DD.MM.YYYY", "QSO_DATE", 'D', "ddmmyyyy", 1},
    {"DATE MM/DD/YYYY", "QSO_DATE", 'D', "mmddyyyy", 1},
    {"DATUM|QSLDATUM|DATE|QSO_DATE|QSL_DATUM", "QSO_DATE", 'D', "dd.mm.yy", 1},
    {"UTC HH:MM|AZEIT|ZEIT|UTC|UTCA|VON", "TIME_ON", 't', "hh:mm", 44},
    {"H|UTC HH", "TIME_ON_H", 0, nullptr, 0},
    {"MIN|UTC MM", "TIME_ON_M", 0, nullptr, 0},
    {"UTC HH:MM:SS", "TIME_ON", 'T', "hh:mm:ss", 44},
    {"TIME_ON", nullptr, 0, nullptr, 44},
    {"DOK|DARC_DOK|ADL|KANTON|GEBIET1", nullptr, 0, nullptr, 7},
    {"QRG2|FREQ2", "FREQ_RX", 0, nullptr, 41},
    {"QRG (MHZ)|FREQ|FREQUENZ|QRG|QRG1|MHZ", "FREQ", 0, nullptr, 18},
    {"QSL READ|QSLAN|EQSL|QSLR|QSL_RCVD|QSLRCVD|QR|RESPONSE|RESPONS|REC|QSL_R", "QSL_RCVD", 0, nullptr, 12},
    {"QSL WRITE|QSLAB|QSL_W|QSLW|GQSL|QS|QW|QSLS|QSL_SENT|QSLSENT|QSL_SEND|QSLSEND|SEND|QSL_S", "QSL_SENT", 0,
     nullptr, 13},
    {"MODE|ART|BETR_ART", "MODE", 0, nullptr, 16},
    {"LOCATOR|LOC|GRIDSQUARE", "GRIDSQUARE", 0, nullptr, 6},
    {"SAT|SAT_NAME|SATNAME", "SAT_NAME", 0, nullptr, 35},
    {"IOTA", nullptr, 0, nullptr, 10},
    {"RSTR|ERST|RSTAN|RRX|ERHALTEN|ERPT|RST_RCVD|RSTRCVD|RPTE", "RST_RCVD", 0, nullptr, 31},
    {"RSTS|GRST|RSTAB|RTX|GRPT|GEGEBEN|RST_SENT|RSTSENT|RST_SEND|RSTSEND|RPTG", "RST_SENT", 0, nullptr, 30},
    {"QSL VIA|VIA|QSL_VIA|MANAGER|QSLMGR|QSLVIA", "QSL_VIA", 0, nullptr, 36},
    {"NOTIZ", "LOGNOTE", 0, nullptr, 0},
    {"SPECIAL|SPEZIAL|SPEC|SPEZ", "SPECIAL", 0, nullptr, 38},
    {"REMARKS|BEM|BEMERKUNG", "COMMENT", 0, nullptr, 29},
    {"UTCEND|UTC_END|UTCE|END|EZEIT|END HH:MM|ZENDE|BIS|ENDZEIT", "TIME_OFF", 't', "hh:mm", 37},
    {"END HH:MM:SS", "TIME_OFF", 'T', "hh:mm:ss", 37},
    {"TIME_OFF", nullptr, 0, nullptr, 37},
    {"EH|END HH", "TIME_OFF_H", 0, nullptr, 0},
    {"EMIN|END MM", "TIME_OFF_M", 0, nullptr, 0},
    {"MYLOC|OGRIDSQUARE", "OGRIDSQUARE", 0, nullptr, 42},
    {"MYANT|OWN_ANT|ANT", "OWN_ANT", 0, nullptr, 33},
    {"MYTRX|OWN_TRX|TRX", "OWN_TRX", 0, nullptr, 34},
    {"MYPWR|PWR|POW|POWER|TX_PWR|WATT", "TX_PWR", 0, nullptr, 32},
    {"CALLREM|CALLBEM|CALL-BEM|CALL-REM|CALLREMARKS|CALLCOMMENT", "CALLCOMMENT", 0, nullptr, 27},
    {"CALLNOTIZ", nullptr, 0, nullptr, 57},
    {"LOGNOTIZ|NOTES", nullptr, 0, nullptr, 66},
    {"USSTATE|STATE", "STATE", 0, nullptr, 8},
    {"USCOUNTY|COUNTY", "CNTY", 0, nullptr, 9},
    {"WAZ|CQ", "CQZ", 0, nullptr, 4},
    {"NAME|OP_NAME", "NAME", 0, nullptr, 19},
    {"QTH|ORT", "QTH", 0, nullptr, 20},
    {"AGCW", nullptr, 0, nullptr, 25},
    {"FREQ_RX|FREQ 2|FREQRX|FREQ RX|FREQ_2", "FREQ_RX", 0, nullptr, 41},
    {"BAND_RX|BANDRX|BAND RX|BAND 2|BAND_2|BAND2", "BAND_RX", 0, nullptr, 40},
    {"NUMMER|NUMBER|NO|QSO_NR|QSO_NO|QSO_NUMMER|QSO_NUMBER|QSONUMMER|QSONUMBER|QSO NR|QSO NO|QSO NUMMER|"
     "QSO NUMBER|NR",
     "NUMBER", 0, nullptr, 59},
    {"COMMENT", nullptr, 0, nullptr, 29},
    {"RST_WKD|RSTWKD", nullptr, 0, nullptr, 48},
    {"WKD", nullptr, 0, nullptr, 45},
    {"EIGLOC|MY_GRIDSQUA|OWN_GRIDSQU", nullptr, 0, nullptr, 42},
    {"OWN TRX|OWNTRX|MY_TRX|MY TRX|MY_RIG", nullptr, 0, nullptr, 34},
    {"OWN ANT|OWNANT|MY_ANT|MY ANT|MY_ANTENNA", nullptr, 0, nullptr, 33},
    {"TX PWR|MY_PWR|MY PWR|OWN_PWR|OWN PWR|OWNPWR", nullptr, 0, nullptr, 32},
    {LabelsOfL, nullptr, 0, nullptr, 60},
    {LabelsOfM, nullptr, 0, nullptr, 51},
    {"LDK|AREA|LDK/GEBIET2|GEBIET2", nullptr, 0, nullptr, 69},
    {"DIG", nullptr, 0, nullptr, 24},
    {"DXCC_PFX|DXCC_PREF", nullptr, 0, nullptr, 3},
    {"MF", nullptr, 0, nullptr, 26},
    {"EXCALL", nullptr, 0, nullptr, 23},
};

constexpr std::array<const char*, 6> DefaultL = {"L1", "L2", "L3", "L4", "L5", "L6"};
constexpr std::array<const char*, 6> DefaultM = {"M1", "M2", "M3", "M4", "M5", "M6"};

bool InNameList(const char* names, const std::string& upper) {
    std::string_view list(names);
    while (!list.empty()) {
        const size_t bar = list.find('|');
        if (list.substr(0, bar) == upper) return true;
        if (bar == std::string_view::npos) break;
        list.remove_prefix(bar + 1);
    }
    return false;
}

// The index (0..5) of the user-field label equal to the name, -1 when none.
int LabelIndex(const std::array<std::string, 6>& labels, const std::array<const char*, 6>& defaults,
               const std::string& upper) {
    for (int i = 0; i < 6; ++i) {
        const std::string& label = labels[static_cast<size_t>(i)];
        const std::string name = label.empty() ? defaults[static_cast<size_t>(i)] : label;
        if (UpperCaseDe(name) == upper) return i;
    }
    return -1;
}

// The groups' names, each with the index of the first group naming it; made once, since a file may
// name a hundred thousand fields, each of which is looked up here.
const std::unordered_map<std::string, size_t>& SynonymGroupOfName() {
    static const std::unordered_map<std::string, size_t> groups = [] {
        std::unordered_map<std::string, size_t> made;
        for (size_t g = 0; g < std::size(SynonymGroups); ++g) {
            const char* names = SynonymGroups[g].Names;
            if (names == LabelsOfL || names == LabelsOfM) continue;
            std::string_view list(names);
            for (;;) {
                const size_t bar = list.find('|');
                made.try_emplace(std::string(list.substr(0, bar)), g);
                if (bar == std::string_view::npos) break;
                list.remove_prefix(bar + 1);
            }
        }
        return made;
    }();
    return groups;
}

// The labels of the user fields in upper case, made again only when the settings change them.
const std::array<std::string, 6>& UpperLabels(bool logFields) {
    struct TKept {
        std::array<std::string, 6> From, Upper;
        bool Made = false;
    };
    static TKept kept[2];
    TKept& k = kept[logFields ? 0 : 1];
    const std::array<std::string, 6>& labels = logFields ? LogFieldNames : MemberFieldNames;
    if (!k.Made || k.From != labels) {
        k.From = labels;
        for (size_t i = 0; i < 6; ++i)
            k.Upper[i] = UpperCaseDe(labels[i].empty() ? (logFields ? DefaultL : DefaultM)[i] : labels[i]);
        k.Made = true;
    }
    return k.Upper;
}

// The QSO field the first group naming it gives a column of that name, 0 for none.
int SynonymField(const std::string& upper) {
    const auto& groups = SynonymGroupOfName();
    const auto it = groups.find(upper);
    const size_t named = it == groups.end() ? std::size(SynonymGroups) : it->second;
    for (size_t g = 0; g < named; ++g) {
        const char* names = SynonymGroups[g].Names;
        if (names != LabelsOfL && names != LabelsOfM) continue;
        const std::array<std::string, 6>& labels = UpperLabels(names == LabelsOfL);
        for (size_t i = 0; i < 6; ++i)
            if (labels[i] == upper) return SynonymGroups[g].Field + static_cast<int>(i);
    }
    return named < std::size(SynonymGroups) ? SynonymGroups[named].Field : 0;
}

bool SynonymHasField(const std::string& upper) {
    return SynonymField(upper) != 0;
}

// A name longer than the 11 characters a column keeps whose first 11 are a field's name, while it is
// not a name of that field: ADIF's MY_GRIDSQUARE_EXT is no own locator. It is not taken.
bool NameIsShadowed(std::string_view name) {
    if (name.size() <= 11) return false;
    const std::string upper = UpperCaseDe(std::string(name));
    if (upper == "MY_GRIDSQUARE" || upper == "OWN_GRIDSQUARE") return false;
    return FieldOfName(upper) != 0;
}

} // namespace

int AdifNameField(const std::string& name) {
    return FieldOfName(name);
}

bool AdifNameIsDerived(const std::string& name) {
    const std::string upper = UpperCaseDe(std::string(CutName(name)));
    return upper == "KM" || upper == "CN" || upper == "LN" || SynonymField(upper) == QsoNumberField;
}

bool AdifNameHasFieldPlace(const std::string& name, std::string_view tagText) {
    if (NameIsShadowed(name)) return false;
    const std::string upper = UpperCaseDe(std::string(CutName(name)));
    if (AdifNameIsDerived(upper)) return false;
    if (upper == "QSO_DATE" || upper == "DATE" || SynonymHasField(upper)) return true;
    const std::string text = UpperAscii(tagText);
    if (text.find("TIME") != std::string::npos &&
        (text.find('4') != std::string::npos || text.find('6') != std::string::npos))
        return true;
    return std::any_of(std::begin(FieldsByName), std::end(FieldsByName),
                       [&](const auto& entry) { return upper == entry.first; });
}

void ApplyColumnNameSynonyms(TLogbookDefinition& definition) {
    for (int column = 1; column <= ImportColumnCount; ++column) {
        TImportColumn& c = definition.FieldTable[column - 1];
        const std::string upper = UpperCaseDe(ImportColumnName(c));
        if (upper.empty()) continue;
        int row = 0;
        for (const TSynonymGroup& group : SynonymGroups) {
            ++row;
            uint8_t field = group.Field;
            if (group.Names == LabelsOfL || group.Names == LabelsOfM) {
                const bool l = group.Names == LabelsOfL;
                const int i =
                    LabelIndex(l ? LogFieldNames : MemberFieldNames, l ? DefaultL : DefaultM, upper);
                if (i < 0) continue;
                field = static_cast<uint8_t>(field + i);
            } else if (!InNameList(group.Names, upper)) {
                continue;
            }
            // Only a date column of 8 or 10 characters is known to be a dotted date.
            if (row == DateGroupRow && c.FieldLength != 8 && c.FieldLength != 10) break;
            if (group.NewName != nullptr) SetImportColumnName(c, group.NewName);
            // The time notation the operator chose for the column wins over the one its heading
            // suggests.
            const bool chosen = (group.Type == 't' || group.Type == 'T') &&
                                AssistFormatIndexOf(ImportColumnPicture(c)) >= AssistFirstTimeFormat;
            if (group.Type != 0 && !chosen) c.FieldType = group.Type;
            if (group.Picture != nullptr && !chosen) SetImportColumnPicture(c, group.Picture);
            if (field != 0) SetImportPosition(definition, field, column);
            break;
        }
    }
}
