// QSO fields by number: mapping a field number to its position in the logbook's layout, reading and
// writing the own format's tagged entries, the call-list fields, and the values derived on reading.
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/keyparts.h"
#include "datafiles/oldlogfields.h"
#include "datafiles/fieldpos.h"
#include "datafiles/logbuch.h"
#include "datafiles/placeholders.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

bool (*LogbookLocatorDistanceHook)(const std::string& from, const std::string& to, double& km) = nullptr;
bool CallNoteLookupsSkipped = false;
std::string (*LogbookCallListFieldHook)(const std::string& homeCall, uint8_t tag) = nullptr;
bool (*LogbookCallListFieldPutHook)(const std::string& homeCall, uint8_t tag,
                                    const std::string& text) = nullptr;

namespace {

// The county name (record byte 7) of a county code (key 3).
bool UsCountyNameOfCode(const std::string& code, std::string& name) {
    if (!OpenUsCountyFile()) return false;
    UsCountyFile->ReadFind(3, PadStr(code, 6));
    const bool found = DbShellStatus == 0;
    if (found) name = TKeyRecord(UsCountyBuffer, 40).Text(7);
    CloseUsCountyFile();
    return found;
}

// The county code (record byte 33) of a state followed by a county name padded to 9 (key 1).
bool UsCountyCodeOfState(const std::string& key, std::string& code) {
    if (!OpenUsCountyFile()) return false;
    UsCountyFile->ReadFind(1, key);
    const bool found = DbShellStatus == 0;
    if (found) code = TKeyRecord(UsCountyBuffer, 40).Text(33);
    CloseUsCountyFile();
    return found;
}

constexpr uint16_t WorkLogbookBits = 0x02 | 0x08 | 0x80;

const TQsoRecord* ReadBuffer(uint16_t selector) {
    if ((selector & 0x0800) != 0) return &QsoBackupBuffer;
    if ((selector & WorkLogbookBits) != 0) return SelectedQso;
    if ((selector & 0x10) != 0) return SecondLogbookQso;
    return LogbookQso;
}

TQsoRecord* WriteBuffer(uint16_t kind) {
    return (kind & WorkLogbookBits) != 0 ? SelectedQso : LogbookQso;
}

} // namespace

// Whether a field has a column in the catalogue. A field read asks for it every time, and the catalogue
// may change at any moment: a remembered column only counts while it still holds that field, and the
// table of all fields only while the catalogue's field numbers are those it was made from.
bool HasCatalogueColumn(int32_t field) {
    static int8_t foundAt[256] = {};
    struct TColumns {
        std::array<uint8_t, 50> FieldNo{};
        std::array<int8_t, 256> At{}; // 1 + the first column of the field, 0 none
        bool Made = false;
    };
    static TColumns columns;
    if (field < 0 || field > 255) return false;
    const TFieldCatalogueEntry* catalogue = ProjectRecord().FieldCatalogue;
    const int at = foundAt[field] - 1;
    if (at >= 0 && catalogue[at].FieldNo == field) return true;
    unsigned changed = 0;
    for (size_t i = 0; i < columns.FieldNo.size(); ++i)
        changed |= static_cast<unsigned>(catalogue[i].FieldNo ^ columns.FieldNo[i]);
    if (changed != 0 || !columns.Made) {
        columns.Made = true;
        columns.At.fill(0);
        for (size_t i = columns.FieldNo.size(); i-- > 0;) {
            columns.FieldNo[i] = catalogue[i].FieldNo;
            columns.At[catalogue[i].FieldNo] = static_cast<int8_t>(i + 1);
        }
    }
    foundAt[field] = columns.At[field];
    return foundAt[field] != 0;
}

namespace {

uint8_t CallListTag(int32_t position) {
    switch (position) {
    case 23:
        return 3;
    case 24:
        return 1;
    case 25:
        return 2;
    case 26:
        return 5;
    case 27:
        return 17;
    default:
        return (position >= 51 && position <= 56) ? static_cast<uint8_t>(position - 43) : 0;
    }
}

bool IsImportedLayout(const TLogbookDefinition& d) {
    return d.LayoutType != LayoutOwnFormat && d.LayoutType != LayoutOlderFormat;
}

// The position of a field in a layout other than the own one.
int32_t PositionOf(const TLogbookDefinition& d, uint8_t f) {
    int32_t p = FieldMapValue(d, f);
    const std::string_view name = LogbookFormatNameView(d);
    if (p == 0 && (name == "QUORVANTE" || name == "ZALIX2000")) p = Zlx2000DefaultFieldPosition(f);
    if (LogbookFormatNameIs(d, "WIN-ZALIX32")) {
        if (int32_t w = WinZalix32FieldPosition(f); w != 0) p = w;
    } else if (IsImportedLayout(d)) {
        if (int32_t c = ImportedColumnPosition(d, f); c != 0) p = c;
    }
    return p;
}

// The callsign of the record: character 0 read as a blank, trailing blanks removed.
bool RecordCallsign(const TQsoRecord& record, std::string& call) {
    std::string_view entry;
    const bool found = QsoEntryView(record, 2, entry);
    call.assign(entry);
    if (!found) return false;
    for (char& c : call)
        if (c == '\0') c = ' ';
    while (!call.empty() && call.back() == ' ')
        call.pop_back();
    return true;
}

// The text without leading and trailing blanks and tabs, as TrimWhite leaves it.
void AssignTrimmed(std::string_view text, std::string& out) {
    const auto white = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && white(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && white(text.front()))
        text.remove_prefix(1);
    out.assign(text);
}

std::string HomeCallKey(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    return PadStr(home, 10);
}

std::string FieldSpec(const std::string& picture, const std::string& value) {
    return picture.empty() ? TrimWhite(value) : ApplyFieldSpec(value, picture);
}

// Whether a field of the own format without a column in the catalogue is read: the call-list and
// call-note fields are; the others stay empty.
bool ReadsWithoutColumn(int32_t p) {
    return CallListTag(p) != 0 || p == 57 || p == 58;
}

// Such a field.
void ReadOwnWithoutColumn(int32_t p, const std::string& picture, uint16_t selector, const TQsoRecord* record,
                          std::string& out) {
    if (record == nullptr || p <= 0 || p > 255 || record->UsedLength <= 0) return;
    if (!ReadsWithoutColumn(p)) return;
    const uint8_t tag = CallListTag(p);
    std::string call;
    if (!RecordCallsign(*record, call)) return;
    std::string v;
    if (tag != 0) {
        DbShellStatus = 0;
        if (LogbookCallListFieldHook != nullptr) v = LogbookCallListFieldHook(HomeCallKey(call), tag);
    } else if (p == 57) {
        if (!CallNoteLookupsSkipped) v = CallNoteText(call, selector);
    } else {
        if (!CallNoteLookupsSkipped) v = CallNoteMark(call);
    }
    out = FieldSpec(picture, v);
}

void ReadOwnPosition(int32_t p, const std::string& picture, uint16_t selector, uint8_t& dateFlag,
                     int32_t& dayNumber, const TQsoRecord* record, std::string& out) {
    if (record == nullptr || p <= 0 || p > 255 || record->UsedLength <= 0) return;
    const auto field = static_cast<uint8_t>(p);
    if (HasCatalogueColumn(p)) {
        std::string_view entry;
        QsoEntryView(*record, field, entry);
        if (picture.empty() && p != 1) {
            AssignTrimmed(entry, out);
            return;
        }
        const std::string v(entry);
        if (p == 1) {
            dateFlag = 1;
            if (picture.empty()) {
                dayNumber = ParseDayNumber("dd.mm.yyyy", v);
                out = TrimWhite(v);
                return;
            }
            // Reads in date order meet the same date many times in a row: its day and text are kept.
            struct TDateRead {
                std::string Stored, Picture, Text;
                int32_t Day = 0;
                bool Made = false;
            };
            static TDateRead last;
            if (!last.Made || last.Stored != v || last.Picture != picture) {
                last.Made = true;
                last.Day = ParseDayNumber("dd.mm.yyyy", v);
                last.Text = FormatDatePicture(picture, last.Day);
                last.Stored = v;
                last.Picture = picture;
            }
            dayNumber = last.Day;
            out = last.Text;
        } else if (p == 44 || (p == 37 && !v.empty() && v != "00:00:00")) {
            const bool hm = v.size() == 5 && v[2] == ':';
            out = FormatTimePicture(picture, ParseTimeSeconds(hm ? "hh:mm" : "hh:mm:ss", v));
        } else {
            out = ApplyFieldSpec(v, picture);
        }
        // Own-format texts are stored as Windows-1252 and read back unchanged.
        return;
    }
    ReadOwnWithoutColumn(p, picture, selector, record, out);
}

void WriteOwnPosition(int32_t p, uint16_t kind, const std::string& t) {
    TQsoRecord* buffer = WriteBuffer(kind);
    if (buffer == nullptr || p <= 0 || p > 255) return;
    if (HasCatalogueColumn(p)) {
        PutQsoEntry(*buffer, static_cast<uint8_t>(p), t);
        return;
    }
    uint8_t tag = CallListTag(p);
    if (tag == 0) return;
    std::string call;
    if (!RecordCallsign(*buffer, call)) return;
    if (LogbookCallListFieldPutHook != nullptr) LogbookCallListFieldPutHook(HomeCallKey(call), tag, t);
}

// ReadQsoFieldText after its picture placeholders, for the slot's definition d: a field read looks
// the definition up once.
void ReadDefinedPosition(const TLogbookDefinition& d, uint8_t slot, int32_t position,
                         const std::string& picture, uint16_t selector, uint8_t& dateFlag, int32_t& dayNumber,
                         const TQsoRecord* record, std::string& out) {
    const TQsoRecord* r = record != nullptr ? record : ReadBuffer(selector);
    if (d.LayoutType == LayoutOwnFormat) {
        ReadOwnPosition(position, picture, selector, dateFlag, dayNumber, r, out);
    } else if (d.LayoutType == LayoutOlderFormat) {
        // The earlier formats are read from the chosen file's buffer, never from a passed record.
        TDbFile* file = QsoFileHandle(slot, (selector & WorkLogbookBits) != 0 ? 2 : 1);
        const auto* bytes = file != nullptr ? static_cast<const uint8_t*>(file->RecordBuffer()) : nullptr;
        if (bytes == nullptr) return;
        bool flag = false;
        TDayNumber day = 0;
        switch (LogFormatOf(d)) {
        case TLogFormat::Zalix98:
            out = ReadZlx98Field(bytes, position, picture, flag, day);
            break;
        case TLogFormat::Zalix99:
            out = ReadZlx99Field(bytes, position, picture, flag, day, selector);
            break;
        case TLogFormat::Zalix2000:
            out = ReadZlx2000Field(bytes, position, picture, flag, day, selector);
            break;
        default:
            break;
        }
        if (flag) {
            dateFlag = 1;
            dayNumber = day;
        }
    } else if (r != nullptr) {
        std::string fieldSpec = picture;
        bool flag = false;
        TDayNumber day = 0;
        out = ReadImportedLayoutField(d, reinterpret_cast<const uint8_t*>(r), QsoBufferSize, position,
                                      fieldSpec, flag, day);
        if (flag) {
            dateFlag = 1;
            dayNumber = day;
        }
    }
    // The earlier formats' records are read by their own readers.
}

const std::string NoPicture;

void ReadPositionInto(const TLogbookDefinition& d, uint8_t slot, int32_t p, uint16_t selector,
                      const TQsoRecord* record, std::string& v) {
    v.clear();
    uint8_t flag = 0;
    int32_t day = 0;
    ReadDefinedPosition(d, slot, p, NoPicture, selector, flag, day, record, v);
}

std::string ReadPosition(const TLogbookDefinition& d, uint8_t slot, int32_t p, uint16_t selector,
                         const TQsoRecord* record) {
    std::string v;
    ReadPositionInto(d, slot, p, selector, record, v);
    return v;
}

std::string ReadPosition(uint8_t slot, int32_t p, uint16_t selector, const TQsoRecord* record) {
    return ReadPosition(LogbookDefinition(slot), slot, p, selector, record);
}

std::string BandTextOfFrequencyText(std::string frequency) {
    if (TrimWhite(frequency).empty()) return {};
    if (size_t comma = frequency.find(','); comma != std::string::npos) frequency[comma] = '.';
    return BandMetresToText(false, LogFrequencyToBandMetres(StrToReal(TrimWhite(frequency))));
}

// Field 68 after a change of one of the two locators; without the distance service it stays.
void UpdateDistance(uint8_t slot, uint16_t kind, const std::string& from, const std::string& to) {
    if (LogbookLocatorDistanceHook == nullptr) return;
    double km = 0;
    if (!LogbookLocatorDistanceHook(TrimWhite(from), TrimWhite(to), km)) {
        WriteQsoFieldText(slot, 68, kind, "");
        return;
    }
    WriteQsoFieldText(slot, 68, kind, FormatLongPicture("######", static_cast<int32_t>(std::lround(km))));
}

// FormatLongPicture("######", number): a key of every QSO holds it, and the picture's general work
// costs more than the rest of the field's read. Numbers of six digits at most are simply right-aligned.
std::string QsoNumberText(int32_t number) {
    if (number < 0 || number > 999999) return FormatLongPicture("######", number);
    std::string text(6, ' ');
    size_t at = text.size();
    do {
        text[--at] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    return text;
}

// A start or end time of the own format as the fields give it: 00:00 is midnight; a blank time
// picture is no time. Only an end time stored as 00:00:00 reads as none: the conversion of the older
// logbooks stored that for their end time 0, which stood for no end time as well; the own writers
// keep the end time as hh:mm.
void OwnTimeAsRead(TQsoFieldNo f, std::string& out) {
    if (out == ":" || (f == 37 && out == "00:00:00")) {
        out.clear();
        return;
    }
    if (f == 28 && out.size() > 1 && out[1] == ':') out.insert(out.begin(), '0');
    if (f != 44 && out.size() > 5) out.resize(5);
}

// The own-format fields whose read is more than their stored text: derived from other fields or
// files, or reshaped (times, distance, QSO number, classes). QsoFieldByNumber below handles them.
bool OwnFieldIsDerived(TQsoFieldNo f) {
    switch (f) {
    case 9:
    case 14:
    case 15:
    case 17:
    case 18:
    case 28:
    case 37:
    case 40:
    case 44:
    case 50:
    case 59:
    case 68:
        return true;
    default:
        return false;
    }
}

bool IsOwnLayout(const TLogbookDefinition& d) {
    return d.LayoutType == LayoutOwnFormat && LogbookFormatNameView(d) == std::string_view(OwnFormatName);
}

// The read of such a field: its entry trimmed, at most 255 characters.
void StoredFieldText(std::string_view entry, std::string& out) {
    AssignTrimmed(entry, out);
    if (out.size() > 255) {
        out.resize(255);
        TrimWhiteInPlace(out);
    }
}

} // namespace

void ReadQsoFieldText(uint8_t slot, int32_t position, const std::string& picture, uint16_t selector,
                      uint8_t& dateFlag, int32_t& dayNumber, const TQsoRecord* record, std::string& out) {
    TLabelLogbookScope scope(slot);
    out.clear();
    dateFlag = 0;
    if (!picture.empty() && (picture == "__QSLManager__" || ResolveOwnStationPlaceholder(picture, out, 255)))
        return;
    ReadDefinedPosition(LogbookDefinition(slot), slot, position, picture, selector, dateFlag, dayNumber,
                        record, out);
}

void WriteQsoFieldText(uint8_t slot, int32_t position, uint16_t kind, const std::string& text) {
    TLabelLogbookScope scope(slot);
    if (position == 0) return;
    std::string t = text;
    for (char& c : t)
        if (c == ';') c = ',';
    const TLogbookDefinition& d = LogbookDefinition(slot);
    if (d.LayoutType == LayoutOwnFormat) {
        WriteOwnPosition(position, kind, t);
    } else if (d.LayoutType == LayoutOlderFormat) {
        TDbFile* file = QsoFileHandle(slot, (kind & WorkLogbookBits) != 0 ? 2 : 1);
        auto* bytes = file != nullptr ? static_cast<uint8_t*>(file->RecordBuffer()) : nullptr;
        if (bytes == nullptr) return;
        switch (LogFormatOf(d)) {
        case TLogFormat::Zalix98:
            WriteZlx98Field(bytes, position, t);
            break;
        case TLogFormat::Zalix99:
            WriteZlx99Field(bytes, position, t);
            break;
        case TLogFormat::Zalix2000:
            WriteZlx2000Field(bytes, position, t);
            break;
        default:
            break;
        }
    } else {
        if (TQsoRecord* buffer = WriteBuffer(kind))
            WriteImportedLayoutField(d, reinterpret_cast<uint8_t*>(buffer), QsoBufferSize, position, t);
    }
}

void QsoFieldByNumber(uint8_t slot, TQsoFieldNo f, uint16_t selector, std::string& out,
                      const TQsoRecord* record) {
    TLabelLogbookScope scope(slot);
    out.clear();
    const TLogbookDefinition& d = LogbookDefinition(slot);
    if (f >= 1 && !OwnFieldIsDerived(f) && IsOwnLayout(d)) {
        // Nothing is derived for these: the stored text, or the call list's or call notes' text for
        // a field without a column.
        const TQsoRecord* r = record != nullptr ? record : ReadBuffer(selector);
        if (!HasCatalogueColumn(f)) {
            ReadOwnWithoutColumn(f, NoPicture, selector, r, out);
            if (out.size() > 255) out.resize(255);
            TrimWhiteInPlace(out);
            return;
        }
        std::string_view entry;
        if (r != nullptr && r->UsedLength > 0) QsoEntryView(*r, f, entry);
        StoredFieldText(entry, out);
        return;
    }
    const std::string_view formatName = LogbookFormatNameView(d);
    const bool own = formatName == std::string_view(OwnFormatName);
    int32_t p = own ? f : PositionOf(d, f);
    if (own) {
        if (f == 28) p = 44;
        if (f == 14) p = 16;
    }
    ReadPositionInto(d, slot, p, selector, record, out);
    if (out.size() > 255) out.resize(255);
    // Only the call and empty values are ever derived.
    if (IsImportedLayout(d) && (f == 2 || out.empty())) {
        if (const TQsoRecord* r = record != nullptr ? record : ReadBuffer(selector))
            out = DeriveImportedField(d, reinterpret_cast<const uint8_t*>(r), QsoBufferSize, f, out);
    }
    // The own name is none of the earlier formats' names.
    const TLogFormat format = own ? TLogFormat::OwnFiles : LogFormatOf(d);
    if (format != TLogFormat::OwnFiles) {
        if (f == 40 && IsWhiteOnly(out) && formatName == "QUORVANTE")
            out = BandTextOfFrequencyText(ReadPosition(d, slot, 12, selector, record));
        if (f == 44) {
            // The start time in seconds of the file's own record.
            TDbFile* file = QsoFileHandle(slot, selector == 1 ? 1 : 2);
            const void* bytes = file != nullptr ? file->RecordBuffer() : nullptr;
            if (bytes != nullptr)
                out =
                    FormatTimePicture("hh:mm:ss", TKeyRecord(bytes, format == TLogFormat::Zalix98 ? 721 : 293)
                                                      .Long(format == TLogFormat::Zalix98 ? 55 : 44));
        }
    }

    if (f == 3 && !own && formatName != "QUORVANTE") {
        std::string prefix;
        DxccNumberTextToPrefix(out, prefix);
        if (!prefix.empty()) out = TrimWhite(prefix);
    }

    if (IsWhiteOnly(out)) {
        if (f == 15 || f == 17) {
            out = BandTextOfFrequencyText(
                ReadPosition(d, slot, own ? 18 : FieldMapValue(d, 18), selector, record));
        } else if (f == 40 && own) {
            out = BandTextOfFrequencyText(ReadPosition(d, slot, 41, selector, record));
        } else if (f == 18) {
            std::string band = ReadPosition(d, slot, FieldMapValue(d, 17), selector, record);
            if (!IsWhiteOnly(band)) out = BandTextToFrequencyText(band);
        } else if (f == 50) {
            std::string state = ReadPosition(d, slot, FieldMapValue(d, 8), selector, record);
            std::string county = ReadPosition(d, slot, FieldMapValue(d, 9), selector, record);
            std::string code;
            if (UsCountyCodeOfState(TrimWhite(state) + PadStr(county, 9), code)) out = code;
        } else if (f == 9 && own) {
            out = ReadPosition(d, slot, 50, selector, record);
            std::string name9;
            if (!IsWhiteOnly(out) && UsCountyNameOfCode(out, name9)) out = name9;
        }
    }
    TrimWhiteInPlace(out);
    // Other loggers' records keep the end time as a number, 0 also where none was logged (the older
    // formats' reader says so itself).
    if (f == 37 && out == "00:00" && d.LayoutType == LayoutForeignLogger) out.clear();

    if (own) {
        if (f == 28 || f == 37 || f == 44) {
            OwnTimeAsRead(f, out);
        } else if (f == 68) {
            if (out == "0") out.clear();
            out = PadLeft(out, 6);
        } else if (f == 59) {
            // A key is built from the record it is handed, which during a rebuild or a delete is not
            // the file's buffer; only a read without a record takes the buffer's number.
            const TQsoRecord* source = record;
            if (source == nullptr) source = (selector & WorkLogbookBits) != 0 ? SelectedQso : LogbookQso;
            out = source != nullptr ? QsoNumberText(source->QsoNumber) : std::string();
        }
    }
    if (f == 14) {
        char c = ModeToModeClass(out);
        out = c == '\0' ? std::string() : std::string(1, c);
    } else if (f == 15) {
        char c = BandTextToBandCode(out);
        out = c == '\0' ? std::string() : std::string(1, c);
    }
}

bool OwnFieldSources(TQsoFieldNo f, std::bitset<256>& sources) {
    const TLogbookDefinition& d = LogbookDefinition(1);
    if (!IsOwnLayout(d)) return false;
    const auto add = [&sources](int32_t p) {
        if (p >= 1 && p <= 255) sources.set(static_cast<size_t>(p));
    };
    // A field without a column is read from the call list or the call notes by the call.
    add(2);
    if (f >= 1 && !OwnFieldIsDerived(f)) {
        add(f);
        return true;
    }
    // As QsoFieldByNumber derives them.
    add(f == 28 ? 44 : f == 14 ? 16 : f);
    switch (f) {
    case 9:
        add(50);
        break;
    case 15:
    case 17:
        add(18);
        break;
    case 18:
        add(FieldMapValue(d, 17));
        break;
    case 40:
        add(41);
        break;
    case 50:
        add(FieldMapValue(d, 8));
        add(FieldMapValue(d, 9));
        break;
    default:
        break;
    }
    return true;
}

void GetQsoField(uint8_t slot, TQsoFieldNo field, uint16_t kind, std::string& out) {
    QsoFieldByNumber(slot, field, kind, out, nullptr);
}

TQsoFieldReader::TQsoFieldReader(uint8_t slot, uint16_t kind) : FSlot(slot), FKind(kind) {
    // As QsoFieldByNumber reads them: derived fields and those of the call list and the call notes
    // by field, every other field without a column as empty.
    for (int f = 0; f < 256; ++f) {
        const auto field = static_cast<TQsoFieldNo>(f);
        FOwnBase[field] =
            f == 0 || OwnFieldIsDerived(field) || ReadsWithoutColumn(field) ? ReadByField : ReadEmpty;
    }
}

void TQsoFieldReader::Next() {
    TLabelLogbookScope scope(FSlot);
    if (!IsOwnLayout(LogbookDefinition(FSlot))) {
        FRead.fill(ReadByField);
        return;
    }
    FRead = FOwnBase;
    // A field with a column that nothing is derived for reads as its stored text.
    for (const TFieldCatalogueEntry& e : ProjectRecord().FieldCatalogue)
        if (e.FieldNo >= 1 && !OwnFieldIsDerived(e.FieldNo)) FRead[e.FieldNo] = ReadStored;
    const TQsoRecord* r = ReadBuffer(FKind);
    if (r != nullptr && r->UsedLength > 0)
        QsoEntryViews(*r, FEntries);
    else
        FEntries.fill({});
}

void TQsoFieldReader::Get(TQsoFieldNo field, std::string& out) const {
    TLabelLogbookScope scope(FSlot);
    switch (FRead[field]) {
    case ReadStored:
        StoredFieldText(FEntries[field], out);
        return;
    case ReadEmpty:
        out.clear();
        return;
    case ReadByField:
        GetQsoField(FSlot, field, FKind, out);
        return;
    }
}

void SetQsoField(uint8_t slot, TQsoFieldNo field, uint16_t kind, const std::string& text) {
    TLabelLogbookScope scope(slot);
    const TLogbookDefinition& d = LogbookDefinition(slot);
    const std::string_view formatName = LogbookFormatNameView(d);
    const bool own = LogbookFormatNameIs(d, OwnFormatName);
    uint8_t f = field;
    std::string t = text;
    // A blank time picture ("  :  ") is no time, not a time of blanks.
    if ((f == 28 || f == 37 || f == 44) && t.find_first_not_of(" :") == std::string::npos) t.clear();
    if (f == 44 && t.size() == 5) f = 28;
    if (f == 28 && t.size() == 8) f = 44;
    if (own && f == 28) {
        if (t.size() == 5) t += ":00";
        f = 44;
    }
    // The end time keeps its seconds where they are not zero: 00:00:00 must not be stored (see
    // OwnTimeAsRead), and hh:mm:00 is the same time as hh:mm.
    if (own && f == 37 && t.size() == 8 && t[2] == ':' && t[5] == ':' && t.compare(6, 2, "00") == 0)
        t.resize(5);
    int32_t p = own ? f : PositionOf(d, f);
    if (own && f == 50) {
        std::string name;
        if (UsCountyNameOfCode(t, name)) {
            t = name;
            p = 9;
        }
    }
    const TLogFormat format = LogFormatOf(d);
    if (p == 0 && f == 17 && format == TLogFormat::Zalix2000) {
        // These formats keep no band: the band's frequency stands in the frequency position.
        p = Zlx2000DefaultFieldPosition(18);
        t = BandTextToFrequencyText(t);
    }
    const bool always = f == 36 && formatName == "QUORVANTE";
    if (always || ReadPosition(slot, p, kind, nullptr) != t) WriteQsoFieldText(slot, p, kind, t);

    if (f == 44 && format != TLogFormat::OwnFiles) {
        TDbFile* file = QsoFileHandle(slot, kind == 1 ? 1 : 2);
        if (auto* bytes = file != nullptr ? static_cast<uint8_t*>(file->RecordBuffer()) : nullptr) {
            const int32_t seconds = ParseTimeSeconds("hh:mm:ss", t);
            std::memcpy(bytes + (format == TLogFormat::Zalix98 ? 55 : 44), &seconds, 4);
        }
    }
    if (f == 3 && LogbookFormatNameIs(d, "WIN-ZALIX32")) {
        // These logbooks keep the DXCC number beside the prefix.
        std::string number;
        DxccPrefixToNumberText(t, number);
        if (ReadPosition(slot, 39, kind, nullptr) != number) WriteQsoFieldText(slot, 39, kind, number);
    }
    if (!own) return;
    if (f == 6 || f == 49) {
        if (f == 49) {
            std::string partner;
            GetQsoField(slot, 6, kind, partner);
            if (!partner.empty()) return;
        }
        // JO51 is the placeholder the locator option writes, not a station's square: it has no distance.
        if (TrimWhite(t).empty() || TrimWhite(t) == "JO51") {
            WriteQsoFieldText(slot, 68, kind, "");
            return;
        }
        std::string ownLocator;
        GetQsoField(slot, 42, kind, ownLocator);
        if (!ownLocator.empty()) UpdateDistance(slot, kind, ownLocator, t);
    } else if (f == 42) {
        if (TrimWhite(t).empty()) {
            WriteQsoFieldText(slot, 68, kind, "");
            return;
        }
        std::string partner;
        GetQsoField(slot, 6, kind, partner);
        if (partner.empty()) GetQsoField(slot, 49, kind, partner);
        // Nor does the own locator give a distance to the placeholder.
        if (TrimWhite(partner) == "JO51") {
            WriteQsoFieldText(slot, 68, kind, "");
            return;
        }
        if (!partner.empty()) UpdateDistance(slot, kind, t, partner);
    }
}
