// Own-format QSO files: opening and closing with their keys, the key builders, and the dispatch of
// the open, close, handle and count operations over the formats.
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/catalog.h"
#include "datafiles/fieldpos.h"
#include "datafiles/foreignlog.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/real48.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

TDbFile* LogbookFile = nullptr;
TQsoRecord* LogbookQso = nullptr;
TDbFile* SelectedQsoFile = nullptr;
TQsoRecord* SelectedQso = nullptr;
TDbFile* SecondLogbookFile = nullptr;
TQsoRecord* SecondLogbookQso = nullptr;
TQsoRecord QsoBackupBuffer{};
TDbFile* LabelLogbookFile = nullptr;
TQsoRecord* LabelLogbookQso = nullptr;
TDbFile* LabelSelectedQsoFile = nullptr;
TQsoRecord* LabelSelectedQso = nullptr;
bool LabelSlotOnCurrentLogbook = false;

TOlderFormatQsoFiles Zalix98QsoFiles;
TOlderFormatQsoFiles Zalix99QsoFiles;
TOlderFormatQsoFiles Zalix2000QsoFiles;

namespace {

constexpr int OwnLayoutKeys = 30;

std::string D(const std::string& v) {
    return DayNumberKey(ParseDayNumber("dd.mm.yyyy", v));
}
std::string T(const std::string& v) {
    return SecondsKey(ParseTimeSeconds("hh:mm:ss", v));
}

// The fields of the record whose keys are being built, each taken from it once: an add builds its 30
// keys one after the other from the same bytes, a rewrite those of the old and the new record in
// turn. Valid only while the bytes are the same and the key numbers rise, so a record built again
// later (another call, changed definitions) is read anew.
struct TKeyFields {
    const void* Record = nullptr;
    uint16_t Kind = 0;
    uint16_t LastKey = 0;
    std::vector<uint8_t> Bytes;
    // Each field's value once read; the texts keep their room from record to record.
    std::bitset<256> Have;
    std::array<std::string, 256> Values;
    // The date and time parts that most keys end with, parsed once.
    bool HaveDay = false, HaveTime = false;
    std::string Day, Time;
    // The catalogue entry of each key 5..30 (-1: no column has that key), found in one pass.
    bool HaveEntries = false;
    std::array<int8_t, OwnLayoutKeys + 1> Entries{};
    // The mode's statistics group as keys 2 and 3 (index 1) and key 4 (index 0) take it; 0: not yet.
    char Groups[2] = {};
};

TKeyFields KeyFieldSets[2];
int NextKeyFieldSet = 0;

TKeyFields& KeyFieldsFor(const TQsoRecord* r, uint16_t keyNr, uint16_t kind) {
    const size_t length = std::min<size_t>(QsoRecordLength(*r), sizeof(TQsoRecord));
    const auto* bytes = reinterpret_cast<const uint8_t*>(r);
    for (TKeyFields& set : KeyFieldSets) {
        if (set.Record == r && set.Kind == kind && keyNr > set.LastKey && set.Bytes.size() == length &&
            std::memcmp(set.Bytes.data(), bytes, length) == 0) {
            set.LastKey = keyNr;
            return set;
        }
    }
    TKeyFields* set = &KeyFieldSets[NextKeyFieldSet];
    for (TKeyFields& s : KeyFieldSets)
        if (s.Record == r) set = &s;
    if (set == &KeyFieldSets[NextKeyFieldSet]) NextKeyFieldSet = (NextKeyFieldSet + 1) % 2;
    set->Record = r;
    set->Kind = kind;
    set->LastKey = keyNr;
    set->Bytes.assign(bytes, bytes + length);
    set->Have.reset();
    set->HaveDay = set->HaveTime = set->HaveEntries = false;
    set->Groups[0] = set->Groups[1] = 0;
    return *set;
}

const std::string& KeyField(TKeyFields& set, uint8_t field) {
    std::string& value = set.Values[field];
    if (!set.Have[field]) {
        QsoFieldByNumber(1, field, set.Kind, value, static_cast<const TQsoRecord*>(set.Record));
        set.Have.set(field);
    }
    return value;
}

using TCatalogueKeyEntries = std::array<int8_t, OwnLayoutKeys + 1>;

// The catalogue entry of each key 5..30 (-1: no column has that key): the columns with a key length,
// in catalogue order.
TCatalogueKeyEntries CatalogueKeyEntries() {
    TCatalogueKeyEntries entries;
    entries.fill(-1);
    const TProjectRecord& project = ProjectRecord();
    int next = 5;
    for (int i = 0; i < 50 && next <= OwnLayoutKeys; ++i)
        if (project.FieldCatalogue[i].KeyLength != 0)
            entries[static_cast<size_t>(next++)] = static_cast<int8_t>(i);
    return entries;
}

// The catalogue entry of a key of the record, the entries found once per record.
int KeyEntryOf(TKeyFields& set, uint16_t keyNr) {
    if (!set.HaveEntries) {
        set.Entries = CatalogueKeyEntries();
        set.HaveEntries = true;
    }
    return keyNr <= OwnLayoutKeys ? set.Entries[keyNr] : -1;
}

void AppendFirst(std::string& key, const std::string& v) {
    key += v.empty() ? '\0' : v[0];
}

void OwnLayoutKey(const void* record, uint16_t keyNr, uint16_t kind, std::string& key) {
    const auto* r = static_cast<const TQsoRecord*>(record);
    TKeyFields& fields = KeyFieldsFor(r, keyNr, kind);
    auto Field = [&fields](uint8_t field) -> const std::string& { return KeyField(fields, field); };
    auto Day = [&fields]() -> const std::string& {
        if (!fields.HaveDay) fields.Day = D(KeyField(fields, 1));
        fields.HaveDay = true;
        return fields.Day;
    };
    auto Time = [&fields]() -> const std::string& {
        if (!fields.HaveTime) fields.Time = T(KeyField(fields, 44));
        fields.HaveTime = true;
        return fields.Time;
    };
    auto Group = [&fields](bool flag) {
        char& group = fields.Groups[flag ? 1 : 0];
        if (group == 0) group = ModeClassToStatGroup(KeyField(fields, 16), flag);
        return group;
    };
    switch (keyNr) {
    case 1:
        key = LongToKey5(r->QsoNumber);
        return;
    case 2:
        key.clear();
        AppendPadStr(key, Field(3), 6);
        AppendFirst(key, Field(12));
        AppendFirst(key, Field(15));
        key += Group(true);
        key += Day();
        return;
    case 3:
        key.clear();
        AppendPadStr(key, Field(3), 6);
        AppendFirst(key, Field(12));
        key += Group(true);
        AppendFirst(key, Field(15));
        key += Day();
        return;
    case 4:
        key.clear();
        AppendPadStr(key, Field(7), 8);
        AppendFirst(key, Field(12));
        AppendFirst(key, Field(15));
        key += Group(false);
        key += Day();
        return;
    default:
        break;
    }
    if (keyNr > OwnLayoutKeys) return;
    key = " ";
    int entry = KeyEntryOf(fields, keyNr);
    if (entry < 0) return;
    const TFieldCatalogueEntry& e = ProjectRecord().FieldCatalogue[entry];
    const uint8_t f = e.FieldNo;
    key.clear();
    if (f == 1) {
        key = Day();
    } else if (f == 2) {
        std::string home;
        GetCallsignPart(Field(2), CallPartHome, home);
        AppendPadStr(key, home, e.KeyLength);
        key += Day();
    } else {
        AppendPadStr(key, Field(f), e.KeyLength);
        key += Day();
    }
    key += Time();
}

// The entries each key of the own layout is read from (key 1: the fixed part alone), found again
// only when the catalogue or the logbook definition changed.
struct TOwnKeySources {
    std::string Made; // what they were found for
    bool Known = false; // false: any byte of the record can change any key
    std::array<std::bitset<256>, OwnLayoutKeys + 1> Sources;
};

const TOwnKeySources& OwnKeySources() {
    static TOwnKeySources kept;
    const TProjectRecord& project = ProjectRecord();
    const TLogbookDefinition& d = project.Logbook;
    std::string made(reinterpret_cast<const char*>(d.FormatName), sizeof d.FormatName);
    made += static_cast<char>(d.LayoutType);
    for (const TFieldCatalogueEntry& e : project.FieldCatalogue) {
        made += static_cast<char>(e.FieldNo);
        made += static_cast<char>(e.KeyLength);
    }
    for (uint8_t f : {8, 9, 17}) {
        const int32_t p = FieldMapValue(d, f);
        made.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    if (made == kept.Made) return kept;
    kept.Made = std::move(made);
    kept.Known = d.LayoutType == 9;
    const TCatalogueKeyEntries entries = CatalogueKeyEntries();
    const auto read = [](size_t k, std::initializer_list<uint8_t> fields) {
        for (uint8_t f : fields)
            if (!OwnFieldSources(f, kept.Sources[k])) kept.Known = false;
    };
    for (size_t k = 0; k < kept.Sources.size(); ++k) {
        kept.Sources[k].reset();
        if (k == 2 || k == 3)
            read(k, {3, 12, 15, 16, 1});
        else if (k == 4)
            read(k, {7, 12, 15, 16, 1});
        else if (k >= 5 && entries[k] >= 0)
            read(k, {project.FieldCatalogue[entries[k]].FieldNo, 1, 44});
    }
    return kept;
}

// The keys of the own layout that a rewrite from one record to the other can change: those whose
// fields, as OwnLayoutKey reads them, come from entries that differ.
void OwnLayoutKeyChanges(const void* oldRecord, const void* newRecord, std::vector<char>& mayChange) {
    const TOwnKeySources& keys = OwnKeySources();
    if (!keys.Known) return;
    const auto* a = static_cast<const TQsoRecord*>(oldRecord);
    const auto* b = static_cast<const TQsoRecord*>(newRecord);
    // The fixed part holds the QSO number of key 1; a record without entries reads no field at all.
    if (a->DeleteMark != b->DeleteMark || a->QsoNumber != b->QsoNumber ||
        std::memcmp(a->Reserved12, b->Reserved12, sizeof a->Reserved12) != 0 ||
        (a->UsedLength > 0) != (b->UsedLength > 0))
        return;
    const std::bitset<256> changed = QsoChangedEntries(*a, *b);
    for (size_t k = 1; k <= mayChange.size(); ++k)
        mayChange[k - 1] = k < keys.Sources.size() && (keys.Sources[k] & changed).any() ? 1 : 0;
}

int ClampedWidth(const TLogFieldTableEntry& e) {
    return std::clamp<int>(e.FieldLength, 1, 30);
}

// Start of column b of the fixed-column layouts: record offset 22 + s.
int FixedColumnStart(const TLogbookDefinition& d, int b) {
    int s = 2;
    for (int i = 1; i < b; ++i)
        s += ImportedColumnWidth(d, i);
    return 22 + s;
}

std::string RowShortStr(const uint8_t* bytes) {
    return std::string(reinterpret_cast<const char*>(bytes + QsoFixedLength + 1), bytes[QsoFixedLength]);
}

// Piece b (from 1) of a separated text; a text without any separator is the value of every piece.
bool SeparatedPiece(const std::string& text, char separator, int b, std::string& piece) {
    if (text.find(separator) == std::string::npos) {
        piece = text;
        return true;
    }
    size_t start = 0;
    for (int i = 1; i < b; ++i) {
        size_t pos = text.find(separator, start);
        if (pos == std::string::npos) return false;
        start = pos + 1;
    }
    size_t end = text.find(separator, start);
    piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

// The used length of a record as a walk may trust it: a damaged one (negative, or beyond the tagged
// part) must not lead the walk outside the 8023-byte buffer.
int UsedLengthOf(const void* record) {
    return std::clamp<int32_t>(static_cast<const TQsoRecord*>(record)->UsedLength, 0, QsoTaggedMax);
}

// The b-th length-prefixed text from offset 23. The walk ends at a text that would reach beyond
// the used length: bytes past it are left from an earlier record and must key nothing.
std::string NthShortStr(const uint8_t* bytes, int b) {
    const int end = QsoFixedLength + UsedLengthOf(bytes);
    int pos = QsoFixedLength;
    for (int i = 1; pos < end; ++i) {
        const int n = bytes[pos];
        if (pos + 1 + n > end) break;
        if (i == b) return CharArrayToStr(reinterpret_cast<const char*>(bytes + pos + 1), n);
        pos += 1 + n;
    }
    return {};
}

// ---- keys of other loggers' records (layout 4) ----

enum class TForeignKeyFormat { None, Qw, Swisslog, Winlog, Dxlog };

TForeignKeyFormat ForeignKeyFormatOf(const TLogbookDefinition& d) {
    if (LogbookFormatNameIs(d, "QW")) return TForeignKeyFormat::Qw;
    if (LogbookFormatNameIs(d, "SWISSLOG (DOS)")) return TForeignKeyFormat::Swisslog;
    if (LogbookFormatNameIs(d, "WINLOG 2")) return TForeignKeyFormat::Winlog;
    if (LogbookFormatNameIs(d, "DXLOG 6.8")) return TForeignKeyFormat::Dxlog;
    return TForeignKeyFormat::None;
}

// Key length of column b; 0 where the layout keys nothing. The numbers of "QW" columns 1, 7 and 8
// are keyed with LongToKey5 and so take 5 characters.
uint8_t ForeignKeyLength(TForeignKeyFormat format, int b) {
    static const uint8_t qw[] = {5, 3, 4, 4, 4, 12, 5, 5, 6, 12, 3, 6, 6};
    static const uint8_t swisslog[] = {13, 4, 4, 4, 5, 25, 7, 7, 5, 5, 1, 1, 6, 4, 30};
    static const uint8_t winlog[] = {20, 12, 6, 3, 3, 3, 3};
    static const uint8_t dxlog[] = {4, 4, 4, 13, 10, 6, 1, 6, 6, 6, 15};
    const auto pick = [b](const auto& table) -> uint8_t {
        return b >= 1 && b <= static_cast<int>(std::size(table)) ? table[b - 1] : 0;
    };
    switch (format) {
    case TForeignKeyFormat::Qw:
        return pick(qw);
    case TForeignKeyFormat::Swisslog:
        return pick(swisslog);
    case TForeignKeyFormat::Winlog:
        return pick(winlog);
    case TForeignKeyFormat::Dxlog:
        return pick(dxlog);
    case TForeignKeyFormat::None:
        break;
    }
    return 0;
}

// The foreign record from offset 23 of the record buffer (its records are at most 128 bytes).
class TForeignBytes {
public:
    explicit TForeignBytes(const void* record) : At(static_cast<const uint8_t*>(record) + QsoFixedLength) {}
    uint8_t Byte(int o) const { return At[o]; }
    uint16_t Word(int o) const { return static_cast<uint16_t>(At[o] | At[o + 1] << 8); }
    int32_t Long(int o) const {
        uint32_t v = 0;
        std::memcpy(&v, At + o, 4);
        return static_cast<int32_t>(v);
    }
    // A length-prefixed text of at most n characters, in the program's code page.
    std::string Text(int o, int n) const {
        return OemToAnsiUmlauts(
            std::string(reinterpret_cast<const char*>(At + o + 1), std::min<int>(At[o], n)));
    }
    std::string Chars(int o, int n) const {
        return OemToAnsiUmlauts(CharArrayToStr(reinterpret_cast<const char*>(At + o), n));
    }
    std::string Raw(int o, int n) const { return std::string(reinterpret_cast<const char*>(At + o), n); }
    double Real(int o) const { return Real48ToDouble(At + o); }

private:
    const uint8_t* At;
};

std::string DateKey(const std::string& decoded) {
    return DayNumberKey(ParseDayNumber(DatePictureLong, decoded));
}
std::string TimeKey(const std::string& decoded) {
    return SecondsKey(ParseTimeSeconds(TimePictureHM, decoded));
}

// The key text of column b of a foreign record; false where the layout keys nothing.
bool ForeignLayoutKey(TForeignKeyFormat format, const void* record, int b, std::string& key) {
    const TForeignBytes r(record);
    switch (format) {
    case TForeignKeyFormat::Qw:
        switch (b) {
        case 1:
            key = LongToKey5(r.Long(0));
            return true;
        case 2:
            key = FormatLongPicture("###", r.Byte(4));
            return true;
        case 3:
            key = DateKey(DecodeYmdDate(r.Long(5)));
            return true;
        case 4:
        case 5:
            key = TimeKey(DecodeHhmmTime(r.Word(b == 4 ? 9 : 11)));
            return true;
        case 6:
            key = PadStr(r.Text(13, 12), 12);
            return true;
        case 7:
        case 8:
            key = LongToKey5(r.Word(b == 7 ? 26 : 28));
            return true;
        case 9:
            key = PadStr(DecodeModeCode1(r.Byte(30)), 6);
            return true;
        case 10:
            key = FormatRealPicture("########.###", r.Real(31));
            return true;
        case 11:
            key = FormatLongPicture("###", r.Byte(37));
            return true;
        case 12:
        case 13:
            key = FormatLongPicture("######", r.Long(b == 12 ? 38 : 42));
            return true;
        default:
            return false;
        }
    case TForeignKeyFormat::Swisslog:
        switch (b) {
        case 1:
            key = PadStr(r.Text(0, 13), 13);
            return true;
        case 2:
            key = DateKey(DecodePackedDate1(r.Word(14)));
            return true;
        case 3:
        case 4:
            key = TimeKey(DecodePackedTime1(r.Word(b == 3 ? 16 : 18)));
            return true;
        case 5:
            key = FormatLongPicture("#####", static_cast<int16_t>(r.Word(20)));
            return true;
        case 6:
            key = PadStr(UpperCaseDe(r.Text(22, 25)), 25);
            return true;
        case 7:
        case 8:
            key = PadStr(r.Text(b == 7 ? 48 : 56, 7), 7);
            return true;
        case 9:
        case 10:
            key = PadStr(r.Text(b == 9 ? 64 : 70, 5), 5);
            return true;
        case 11:
        case 12:
            key = r.Raw(b == 11 ? 76 : 77, 1);
            return true;
        case 13:
            key = PadStr(r.Text(78, 6), 6);
            return true;
        case 14:
            key = r.Raw(85, 4);
            return true;
        case 15:
            key = PadStr(UpperCaseDe(r.Text(89, 38)), 30);
            return true;
        default:
            return false;
        }
    case TForeignKeyFormat::Winlog:
        switch (b) {
        case 1:
            key = PadStr("", 20); // the stored number is never shown, so it keys as blanks
            return true;
        case 2:
            key = PadStr(r.Text(4, 12), 12);
            return true;
        case 3:
            key = PadStr(DecodeModeCode2(r.Byte(17)), 6);
            return true;
        case 4:
        case 7:
            key = FormatLongPicture("###", r.Byte(b == 4 ? 18 : 27));
            return true;
        case 5:
        case 6:
            key = PadStr(r.Text(b == 5 ? 19 : 23, 3), 3);
            return true;
        default:
            return false;
        }
    case TForeignKeyFormat::Dxlog:
        switch (b) {
        case 1:
            key = DateKey(DecodePackedDate2(r.Word(1)));
            return true;
        case 2:
        case 3:
            key = TimeKey(DecodePackedTime2(r.Word(b == 2 ? 3 : 5)));
            return true;
        case 4:
            key = PadStr(r.Chars(7, 13), 13);
            return true;
        case 5:
            key = PadStr(DecodeFrequencyBytes(r.Byte(20), r.Byte(21), r.Byte(22)), 10);
            return true;
        case 6:
            key = PadStr(DecodeModeCode3(r.Byte(23)), 6);
            return true;
        case 7: {
            static const char letters[16] = {0, 'R', 'S', 'B', 'N', 0, '-', 0, 0, 0, 0, 0, 0, 0, 0, 'X'};
            const char c = letters[r.Byte(23) >> 4];
            key = c == 0 ? std::string(" ") : std::string(1, c);
            return true;
        }
        case 8:
        case 9:
            key = PadStr(DecodeRst(r.Word(b == 8 ? 24 : 26)), 6);
            return true;
        case 10:
            key = PadStr(r.Chars(28, 6), 6);
            return true;
        case 11:
            key = PadStr(UpperCaseDe(r.Chars(34, 15)), 15);
            return true;
        default:
            return false;
        }
    case TForeignKeyFormat::None:
        break;
    }
    return false;
}

void ImportedLayoutKey(const void* record, uint16_t keyNr, const uint8_t* keyFields, std::string& key) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    if (keyNr == 1) {
        key = LongToKey5(static_cast<const TQsoRecord*>(record)->QsoNumber);
        return;
    }
    if (keyNr < 2 || keyNr > 53) return;
    const TLogbookDefinition& d = ProjectRecord().Logbook;
    const int b = keyFields[keyNr - 2];
    if (b < 1 || b > 52) return;
    if (d.LayoutType == 4) {
        ForeignLayoutKey(ForeignKeyFormatOf(d), record, b, key);
        return;
    }
    const int w = ClampedWidth(d.FieldTable[b - 1]);
    std::string value;
    switch (d.LayoutType) {
    case 1: {
        int at = FixedColumnStart(d, b);
        if (at + w <= QsoBufferSize) value = CharArrayToStr(reinterpret_cast<const char*>(bytes + at), w);
        break;
    }
    case 2:
        if (!SeparatedPiece(RowShortStr(bytes), d.Separator, b, value)) value.clear();
        break;
    case 3: {
        const std::string row = RowShortStr(bytes);
        int s = FixedColumnStart(d, b) - 22;
        if (static_cast<int>(row.size()) >= s - 1 && s >= 2)
            value = row.substr(static_cast<size_t>(s - 2), w);
        break;
    }
    case 7: {
        std::string text(reinterpret_cast<const char*>(bytes + QsoFixedLength),
                         static_cast<size_t>(UsedLengthOf(record)));
        if (!SeparatedPiece(text, d.Separator, b, value)) value.clear();
        break;
    }
    case 6:
        // Layout 6 keeps its rows as layout 8 does; its keys are declared 20 long.
        key = PadStr(UpperCaseDe(NthShortStr(bytes, b)), 20);
        return;
    case 8:
        value = NthShortStr(bytes, b);
        break;
    default:
        return; // foreign-logger records are keyed with their decoders
    }
    key = PadStr(UpperCaseDe(value), w);
}

uint8_t ImportedKeyLength(const TLogbookDefinition& d, const uint8_t* keyFields, uint16_t keyNr) {
    if (d.LayoutType == 6) return 20;
    int b = keyFields[keyNr - 2];
    if (b < 1 || b > 52) return 1;
    if (d.LayoutType == 4) {
        // A column the layout keys nothing on keeps a one-character key.
        const uint8_t length = ForeignKeyLength(ForeignKeyFormatOf(d), b);
        return length == 0 ? 1 : length;
    }
    return static_cast<uint8_t>(ClampedWidth(d.FieldTable[b - 1]));
}

bool Attach(TDbFile*& file, TQsoRecord*& buffer, const std::string& name) {
    void* untyped = nullptr;
    bool found = AttachOpenDataFile(file, untyped, name);
    buffer = static_cast<TQsoRecord*>(untyped);
    if (found) DbShellStatus = 0;
    return found;
}

void Release(TDbFile*& file, TQsoRecord*& buffer) {
    void* untyped = buffer;
    ReleaseDataFile(file, untyped, QsoBufferSize);
    buffer = static_cast<TQsoRecord*>(untyped);
}

// Depth of the label logbook scopes; above 0 the current logbook's names stand for the label logbook.
int LabelScopeDepth = 0;
void LabelLogbookKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void LabelSelectedKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void LabelKeyChanges(const void* oldRecord, const void* newRecord, std::vector<char>& mayChange);

enum class TQsoFileRole { Logbook, CopyView, Selected };

bool OpenOwnFile(TQsoFileRole role, TDbFile*& file, TQsoRecord*& buffer) {
    const bool selected = role == TQsoFileRole::Selected;
    const std::string name = LogbookQsoFileName(selected ? "QSO" : "LB3");
    if (Attach(file, buffer, name)) return true;
    if (CurrentProject == nullptr) return false; // the keys follow the current project's definition
    TLogbookDefinition& d = ProjectRecord().Logbook;
    // Packed members: read and written by value.
    int32_t keyCount = selected ? d.WorkKeyCount : d.LogKeyCount;
    if (keyCount == 0) keyCount = 1;
    if (selected && d.LayoutType == 9) keyCount = OwnLayoutKeys;
    if (selected)
        d.WorkKeyCount = keyCount;
    else
        d.LogKeyCount = keyCount;
    void* untyped = nullptr;
    if (!AllocRecordBuffer(untyped, QsoBufferSize, static_cast<uint16_t>(keyCount), QsoFixedLength))
        return false;
    buffer = static_cast<TQsoRecord*>(untyped);
    // The label logbook's files key their records by its own project record, whoever writes them.
    const bool label = LabelScopeDepth > 0;
    TDbKeyBuilder builder = selected ? TDbKeyBuilder(label ? LabelSelectedKeyBuilder : SelectedQsoKeyBuilder)
                                     : TDbKeyBuilder(label ? LabelLogbookKeyBuilder : LogbookQsoKeyBuilder);
    file = TDbFile::ConstructInDataDir(name, name, 0, 0, 1, 1, QsoFixedLength,
                                       static_cast<uint16_t>(std::clamp<int32_t>(keyCount, 1, 110)), buffer,
                                       QsoBufferSize, builder, 32);
    if (file == nullptr) {
        delete[] static_cast<uint8_t*>(untyped);
        buffer = nullptr;
        return false;
    }
    if (d.LayoutType == 9) {
        file->DefineKey(1, 5, false);
        file->DefineKey(2, 13, true);
        file->DefineKey(3, 13, true);
        file->DefineKey(4, 15, true);
        const TCatalogueKeyEntries entries = CatalogueKeyEntries();
        for (uint16_t k = 5; k <= OwnLayoutKeys; ++k) {
            const int entry = entries[k];
            uint8_t length = 1;
            if (entry >= 0) {
                const TFieldCatalogueEntry& e = ProjectRecord().FieldCatalogue[entry];
                length = e.FieldNo == 1 ? 8 : static_cast<uint8_t>(std::min(e.KeyLength + 8, 255));
            }
            file->DefineKey(k, length, true);
        }
        if (DbShellStatus == 0 && !selected) file->DefineAutoNumber(1, &buffer->QsoNumber);
    } else {
        const uint8_t* keyFields = selected ? d.WorkKeyFields : d.LogKeyFields;
        if (DbShellStatus == 0) file->DefineKey(1, 5, false);
        if (DbShellStatus == 0) file->DefineAutoNumber(1, &buffer->QsoNumber);
        for (int32_t k = 2; k <= keyCount && k <= 53 && DbShellStatus == 0; ++k)
            file->DefineKey(static_cast<uint16_t>(k),
                            ImportedKeyLength(d, keyFields, static_cast<uint16_t>(k)), true);
    }
    if (DbShellStatus == 0) file->SetProgressHandler(ShowIndexRebuildProgress);
    // The logbook's QSOs carry their numbers: a rebuild leaves out what a power cut left of an add.
    if (DbShellStatus == 0 && !selected)
        file->SetRecordCheck([own = d.LayoutType == 9](const void* record, uint16_t length) {
            return LogbookRecordWhole(record, length, own);
        });
    if (DbShellStatus == 0) file->SetKeyChangeFilter(label ? LabelKeyChanges : OwnLayoutKeyChanges);
    file->ReadFirst(1);
    if (DbShellStatus != 0) buffer->QsoNumber = 0;
    // A rebuilt index (the program ended during bulk adds, which count only at their end) holds one
    // number key per QSO: the counter follows it.
    if (file->TakeRebuiltOnOpen() && role != TQsoFileRole::CopyView) {
        const int32_t status = DbShellStatus;
        const int32_t count = file->KeyCount(1);
        if (DbShellStatus == 0 && count >= 0) WriteQsoCount(selected ? 2 : 1, count);
        DbShellStatus = status;
    }
    return true;
}

// A new logbook whose "LB3" name was taken by a file left from before is named "LBQV3" + three
// digits; its project record holds that name. Only that name of this very number is taken from the
// record: any other stored text (a path, another logbook's file, the placeholder LB300000) would
// open a file that is not this logbook's, and deleting the logbook would erase it.
bool StoredAlternativeName(std::string& base) {
    if (CurrentProject == nullptr || CurrentProject->ProjectNumber != CurrentLogbookNumber) return false;
    if (CurrentLogbookNumber < 0 || CurrentLogbookNumber > 999) return false;
    std::string stored = UpperCaseDe(GetShortStr(CurrentProject->Logbook.FileName, 12));
    if (stored.size() > 4 && stored.compare(stored.size() - 4, 4, ".DAT") == 0)
        stored.resize(stored.size() - 4);
    const std::string alternative = "LBQV3" + FormatLongPicture("@@@", CurrentLogbookNumber);
    if (stored != alternative) return false;
    base = alternative;
    return true;
}

// ---- the label logbook of another logbook ----

// That logbook's project record, read when its files are first opened and kept while one is open.
std::unique_ptr<TProjectRecord> LabelProject;
std::string LabelProjectFile; // the file name it was found for; empty: none read yet
bool LabelProjectFound = false;

std::string DefinitionFileName(const TLogbookDefinition& d) {
    return UpperCaseDe(TrimWhite(GetShortStr(d.FileName, 12)));
}

// Finds the project whose logbook is that file; the project file's buffer and position are those of
// the current project again afterwards, unsaved bytes included.
void ReadLabelProject(const std::string& fileName) {
    LabelProjectFile = fileName;
    LabelProjectFound = false;
    if (ProjectFile == nullptr || CurrentProject == nullptr) return;
    if (!LabelProject) LabelProject = std::make_unique<TProjectRecord>();
    auto kept = std::make_unique<TProjectRecord>();
    std::memcpy(kept.get(), CurrentProject, sizeof(TProjectRecord));
    const int32_t status = DbShellStatus;
    for (ProjectFile->ReadFirst(1); DbShellStatus == 0; ProjectFile->ReadNext(1)) {
        if (DefinitionFileName(CurrentProject->Logbook) != fileName) continue;
        std::memcpy(LabelProject.get(), CurrentProject, sizeof(TProjectRecord));
        LabelProjectFound = true;
        break;
    }
    ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
    std::memcpy(CurrentProject, kept.get(), sizeof(TProjectRecord));
    DbShellStatus = status;
}

// The key caches hold fields read under one project's catalogue.
void ForgetKeyFields() {
    for (TKeyFields& set : KeyFieldSets)
        set.Record = nullptr;
}

void LabelLogbookKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    TLabelLogbookScope scope(2);
    LogbookQsoKeyBuilder(record, keyNr, key);
}

void LabelSelectedKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    TLabelLogbookScope scope(2);
    SelectedQsoKeyBuilder(record, keyNr, key);
}

void LabelKeyChanges(const void* oldRecord, const void* newRecord, std::vector<char>& mayChange) {
    TLabelLogbookScope scope(2);
    OwnLayoutKeyChanges(oldRecord, newRecord, mayChange);
}

} // namespace

bool LabelLogbookIsAnother() {
    if (LabelSlotOnCurrentLogbook || CurrentLabelRecord == nullptr) return false;
    if (LabelScopeDepth > 0) return true;
    const TLogbookDefinition& label = LogbookDefinition(2);
    if (LogFormatOf(label) != TLogFormat::OwnFiles) return false;
    const std::string name = DefinitionFileName(label);
    if (name.empty()) return false;
    return CurrentProject == nullptr || name != DefinitionFileName(CurrentProject->Logbook);
}

TLabelLogbookScope::TLabelLogbookScope(uint8_t slot) {
    if (LabelScopeDepth > 0) {
        FNested = true;
        ++LabelScopeDepth;
        return;
    }
    if ((slot & 1) != 0 || !LabelLogbookIsAnother()) return;
    const std::string name = DefinitionFileName(LogbookDefinition(2));
    // Read anew for each use of the files, kept while they are open.
    if (name != LabelProjectFile || (LabelLogbookFile == nullptr && LabelSelectedQsoFile == nullptr))
        ReadLabelProject(name);
    FSwapped = true;
    ++LabelScopeDepth;
    FProject = CurrentProject;
    FNumber = CurrentLogbookNumber;
    FLogFile = LogbookFile;
    FLogQso = LogbookQso;
    FWorkFile = SelectedQsoFile;
    FWorkQso = SelectedQso;
    CurrentProject = LabelProjectFound ? LabelProject.get() : nullptr;
    CurrentLogbookNumber = LabelProjectFound ? LabelProject->ProjectNumber : -1;
    LogbookFile = LabelLogbookFile;
    LogbookQso = LabelLogbookQso;
    SelectedQsoFile = LabelSelectedQsoFile;
    SelectedQso = LabelSelectedQso;
    ForgetKeyFields();
}

TLabelLogbookScope::~TLabelLogbookScope() {
    if (FNested) {
        --LabelScopeDepth;
        return;
    }
    if (!FSwapped) return;
    LabelLogbookFile = LogbookFile;
    LabelLogbookQso = LogbookQso;
    LabelSelectedQsoFile = SelectedQsoFile;
    LabelSelectedQso = SelectedQso;
    CurrentProject = FProject;
    CurrentLogbookNumber = FNumber;
    LogbookFile = FLogFile;
    LogbookQso = FLogQso;
    SelectedQsoFile = FWorkFile;
    SelectedQso = FWorkQso;
    --LabelScopeDepth;
    ForgetKeyFields();
}

std::string LogbookQsoFileName(const char* prefix) {
    const std::string name(prefix);
    std::string base;
    if (name == "LB3" && StoredAlternativeName(base)) return base;
    return name + FormatLongPicture("@@@@@", CurrentLogbookNumber);
}

void LogbookQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (ProjectRecord().Logbook.LayoutType == 9)
        OwnLayoutKey(record, keyNr, 1, key);
    else
        ImportedLayoutKey(record, keyNr, ProjectRecord().Logbook.LogKeyFields, key);
}

void SelectedQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (ProjectRecord().Logbook.LayoutType == 9)
        OwnLayoutKey(record, keyNr, 2, key);
    else
        ImportedLayoutKey(record, keyNr, ProjectRecord().Logbook.WorkKeyFields, key);
}

bool OpenLogbookQsoFile() {
    return OpenOwnFile(TQsoFileRole::Logbook, LogbookFile, LogbookQso);
}
void CloseLogbookQsoFile() {
    Release(LogbookFile, LogbookQso);
}
bool OpenCopyViewQsoFile() {
    return OpenOwnFile(TQsoFileRole::CopyView, SecondLogbookFile, SecondLogbookQso);
}
void CloseCopyViewQsoFile() {
    Release(SecondLogbookFile, SecondLogbookQso);
}
bool OpenSelectedQsoFile() {
    return OpenOwnFile(TQsoFileRole::Selected, SelectedQsoFile, SelectedQso);
}
void CloseSelectedQsoFile() {
    Release(SelectedQsoFile, SelectedQso);
}

namespace {

const TOlderFormatQsoFiles* OlderFiles(TLogFormat format) {
    switch (format) {
    case TLogFormat::Zalix98:
        return &Zalix98QsoFiles;
    case TLogFormat::Zalix99:
        return &Zalix99QsoFiles;
    case TLogFormat::Zalix2000:
        return &Zalix2000QsoFiles;
    default:
        return nullptr;
    }
}

} // namespace

bool OpenQsoFile(uint8_t slot, uint16_t kind) {
    TLabelLogbookScope scope(slot);
    const TOlderFormatQsoFiles* older = OlderFiles(LogFormatOf(LogbookDefinition(slot)));
    if (older == nullptr) return kind == 1 ? OpenLogbookQsoFile() : OpenSelectedQsoFile();
    bool (*open)() = kind == 1 ? older->OpenLog : older->OpenSelected;
    return open != nullptr && open();
}

bool OpenQsoFileChecked(uint8_t slot, uint16_t kind) {
    return OpenQsoFile(slot, kind);
}

void CloseQsoFile(uint8_t slot, uint16_t kind) {
    TLabelLogbookScope scope(slot);
    const TOlderFormatQsoFiles* older = OlderFiles(LogFormatOf(LogbookDefinition(slot)));
    if (older == nullptr) {
        if (kind == 1)
            CloseLogbookQsoFile();
        else
            CloseSelectedQsoFile();
        return;
    }
    void (*close)() = kind == 1 ? older->CloseLog : older->CloseSelected;
    if (close != nullptr) close();
}

void CloseQsoFileChecked(uint8_t slot, uint16_t kind) {
    CloseQsoFile(slot, kind);
}

TDbFile* QsoFileHandle(uint8_t slot, uint16_t kind) {
    TLabelLogbookScope scope(slot);
    const TOlderFormatQsoFiles* older = OlderFiles(LogFormatOf(LogbookDefinition(slot)));
    if (older == nullptr) return kind == 1 ? LogbookFile : SelectedQsoFile;
    TDbFile* (*handle)() = kind == 1 ? older->LogFile : older->SelectedFile;
    return handle != nullptr ? handle() : nullptr;
}

TDbFile* SecondLogbookFileHandle() {
    return SecondLogbookFile;
}

int32_t QsoCount(uint8_t slot, uint16_t kind) {
    const TLogbookDefinition& d = LogbookDefinition(slot);
    const TOlderFormatQsoFiles* older = OlderFiles(LogFormatOf(d));
    if (older == nullptr) return kind == 2 ? d.WorkQsoCount : d.QsoCount;
    TDbFile* (*handle)() = kind == 2 ? older->SelectedFile : older->LogFile;
    TDbFile* file = handle != nullptr ? handle() : nullptr;
    return file != nullptr ? file->RecordCount() : -1;
}
