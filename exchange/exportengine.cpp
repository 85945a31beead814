#include "exchange/exportengine.h"

#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/callrec.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/fieldpos.h"
#include "datafiles/fieldtable.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/dbwrites.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "exchange/exportdialog.h"
#include "exchange/noroom.h"
#include "platform/os/codepage.h"
#include "platform/os/osclock.h"
#include "platform/os/osfile.h"
#include "platform/os/oswholefile.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

constexpr int ExportColumnCount = 72;
constexpr const char* ProgramVersion = "3.0";
constexpr int32_t ProgressEvery = 64;
// At most so often a shown window is repainted: each repaint costs as much as hundreds of lines.
constexpr uint32_t ProgressIntervalMs = 50;

const uint8_t* ProjectBytes() {
    return reinterpret_cast<const uint8_t*>(CurrentProject);
}

int32_t ProjectLong(int offset) {
    int32_t value;
    std::memcpy(&value, ProjectBytes() + offset, 4);
    return value;
}

struct TRoleTag {
    int Offset;
    bool Wide;
    const char* Tag; // nullptr: the area 1 name
};

// First match wins, in this order.
const TRoleTag RoleTags[] = {
    {2386, true, "CALL"},      {2390, true, "MODE"},         {2531, true, "QSO_DATE"},
    {2535, true, "TIME_ON"},   {2394, true, "FREQ"},         {2398, true, "BAND"},
    {2511, true, "QSL_RCVD"},  {2515, true, "DXCC_PREF"},    {2519, true, nullptr},
    {2523, true, "IOTA"},      {2527, true, "GRIDSQUARE"},   {2591, false, "CQZ"},
    {2592, false, "CONT"},     {2593, false, "STATE"},       {2594, false, "CNTY"},
    {2595, false, "WAE"},      {2596, false, "QSL_SENT"},    {2811, false, "ITUZ"},
    {2812, false, "NAME"},     {3003, false, "CALLCOMMENT"}, {3025, false, "CALLNOTIZ"},
    {3024, false, "LOGNOTIZ"}, {2813, false, "QTH"},
};

// What a tag's value goes through before it is written.
enum class TAdifValueKind : uint8_t {
    Plain,
    Frequency,   // a tag holding FREQ: decimal comma to point
    Mode,        // PACTOR, AMTOR, PSK32 under their ADIF names
    Iota,        // the dash after the continent
    QslMark,     // J, j, y and n as Y and N
    DxccPrefix,  // DXCC_PFX, DXCC_PREF: the DXCC number before the prefix
    DxccAsPrefix // DXCC: the same, written as DXCC_PFX
};

TAdifValueKind AdifValueKindOf(const std::string& upperTag) {
    if (upperTag.find("FREQ") != std::string::npos) return TAdifValueKind::Frequency;
    if (upperTag == "MODE") return TAdifValueKind::Mode;
    if (upperTag == "IOTA") return TAdifValueKind::Iota;
    if (upperTag == "QSL_RCVD" || upperTag == "QSL_SENT") return TAdifValueKind::QslMark;
    if (upperTag == "DXCC_PFX" || upperTag == "DXCC_PREF") return TAdifValueKind::DxccPrefix;
    if (upperTag == "DXCC") return TAdifValueKind::DxccAsPrefix;
    return TAdifValueKind::Plain;
}

// One export column as the run prepares it once: heading, picture and tag do not change per QSO.
struct TExportColumn {
    int32_t Field = 0;     // the field as listed
    int32_t ReadField = 0; // the field read (start time hh:mm is read as hh:mm:ss in the own format)
    std::string Name;      // heading (semicolon, fixed width) or ADIF name
    std::string Picture;   // ADIF date and time pictures
    std::string Tag;       // ADIF tag
    std::string UpperTag;  // the tag upper-cased
    bool Band = false;     // upper-cased heading "BAND": blanks removed
    bool AdifBand = false; // ADIF: the value as an ADIF band name
    bool County = false;   // ADIF tag CNTY
    bool TimeOn = false;   // ADIF tag TIME_ON
    TAdifValueKind Kind = TAdifValueKind::Plain;
};

// The own format's fields whose ADIF tag is not their heading: the own station's locator, rig and
// antenna and the log note under their ADIF names (the import reads the program's OWN_ names and
// LOGNOTIZ as well), and the LDK under the name the import reads rather than its column heading
// ("LDK/Gebiet2").
std::string OwnFormatAdifTag(int32_t field, const std::string& tag) {
    switch (field) {
    case 66:
        return "NOTES";
    case 33:
        return "MY_ANTENNA";
    case 34:
        return "MY_RIG";
    case 42:
        return "MY_GRIDSQUARE";
    case 69:
        return "LDK";
    default:
        return tag;
    }
}

std::vector<TExportColumn> PrepareColumns(const TExportRun& run) {
    std::vector<TExportColumn> columns;
    const bool own = CurrentProject->Logbook.LayoutType == LayoutOwnFormat;
    for (int i = 1; i <= ExportColumnCount; ++i) {
        const int32_t field = QsoListColumnField(1, i, ColumnOrderExport);
        if (field < 1) continue;
        // A field listed twice (lists stored with the call-note mark twice) is written once.
        if (std::any_of(columns.begin(), columns.end(), [&](const TExportColumn& e) { return e.Field == field; }))
            continue;
        TExportColumn c;
        c.Field = field;
        QsoFieldHeading(1, field, false, false, run.Kind == ExportAdif, run.Source == 1, true, c.Name);
        if (run.Kind == ExportFixedWidth) {
            std::string picture;
            QsoFieldPicture(1, field, picture);
            // The own format's start time is read with its seconds: its column is as wide as they need.
            if (own && (field == 28 || field == 44)) picture = TimePictureHMS;
            if (!picture.empty()) c.Name = PadStr(c.Name, static_cast<int>(picture.size()));
        } else {
            c.Name = TrimWhite(c.Name);
        }
        if (c.Name.empty()) continue;
        if (run.Kind == ExportAdif) {
            const std::string upper = UpperCaseDe(c.Name);
            if (upper == "TIME_ON" || upper == "TIME_OFF")
                c.Picture = "hhmm";
            else if (upper == "QSO_DATE")
                c.Picture = "yyyymmdd";
            c.Tag = AdifTagName(field, c.Name);
            if (own && c.Tag == c.Name) c.Tag = OwnFormatAdifTag(field, c.Tag);
            c.UpperTag = UpperCaseDe(c.Tag);
            // Each tag once in a record: start time hh:mm and hh:mm:ss are both TIME_ON.
            if (std::any_of(columns.begin(), columns.end(),
                            [&](const TExportColumn& e) { return e.UpperTag == c.UpperTag; }))
                continue;
        }
        if (run.Kind == ExportFixedWidth && c.Name == "Call") c.Name = "Call" + std::string(10, ' ');
        c.ReadField = (own && field == 28) ? 44 : field;
        c.Band = UpperCaseDe(c.Name) == "BAND";
        if (run.Kind == ExportAdif) {
            c.AdifBand = c.Band || c.UpperTag == "BAND";
            c.County = c.UpperTag == "CNTY";
            c.TimeOn = c.UpperTag == "TIME_ON";
            c.Kind = AdifValueKindOf(c.UpperTag);
        }
        columns.push_back(std::move(c));
    }
    return columns;
}

// The own format's start time keeps its seconds when they were logged: hhmmss then.
const std::string& TimePictureOf(const TExportColumn& c, bool own, const TQsoFieldReader& fields,
                                 std::string& stored) {
    static const std::string withSeconds = "hhmmss";
    if (!own || c.ReadField != 44 || c.Picture != "hhmm") return c.Picture;
    fields.Get(44, stored);
    return TrimWhite(stored).size() == 8 ? withSeconds : c.Picture;
}

// The own format's end time as it is stored, hh:mm or, where it kept its seconds, hh:mm:ss, in the
// digits the ADIF time takes; false for any other text (the picture's read then decides). 00:00:00
// is no end time (the older logbooks' conversion stored it for none).
bool EndTimeDigits(const std::string& stored, std::string& digits) {
    digits.clear();
    if (stored.empty() || stored == "00:00:00") return true;
    if ((stored.size() != 5 && stored.size() != 8) || stored[2] != ':' ||
        (stored.size() == 8 && stored[5] != ':'))
        return false;
    for (size_t i = 0; i < stored.size(); i += 3)
        digits.append(stored, i, 2);
    return true;
}

// The file, written in blocks; every write and the close are checked. The export is written under a
// scratch name and takes its name only whole: a kill, a full disk or a failed write leaves nothing
// under the name (a file of that name from before stays as it was).
class TExportFile {
public:
    bool Create(const std::string& name) {
        FinalPath = Cp1252ToUtf8(name);
        return FFile.Create(FinalPath);
    }
    void Line(const std::string& text) {
        FPending += text;
        FPending += "\r\n";
    }
    bool Flush() {
        if (FPending.empty()) return true;
        if (!FFile.Append(FPending)) return false;
        FPending.clear();
        return true;
    }
    bool FlushWhenFull() { return FPending.size() < 65536 || Flush(); }
    // Writes what is left, closes the file and puts it under its name.
    bool Close() { return Flush() && FFile.Commit(); }
    // Removes what an export that did not come whole wrote.
    void Discard() { FFile.Discard(); }
    bool NoRoom() const { return FFile.NoRoom(); }
    std::string FinalPath; // UTF-8

private:
    TWholeFile FFile;
    std::string FPending;
};

// Marks the current QSO of the source as QSL sent; for the work logbook also the logbook QSO it was
// taken from.
bool MarkQslSent(uint16_t kind) {
    SetQsoField(1, 13, kind, std::string(1, EqslSentChar));
    UpdateQso(1, kind);
    if (DbShellStatus != 0) return false;
    if (kind != 2) return true;
    if (!OpenQsoFile(1, 1)) return true;
    std::string key;
    QsoRefKey(1, 2, key);
    if (!FindQsoByRefKey(1, 1, key))
        ShowInfo("Originaleintrag nicht gefunden");
    else if (!CopyWorkQsoToLogbook(1, false))
        ShowInfo("\xC4nderung im Originallogbuch nicht erfolgt");
    CloseQsoFile(1, 1);
    return true;
}

// The first day of an entity added to the ADIF list after the program's number table (513..522), 0
// where it is not known. Before it, its prefix stood for the entity it was split from (PJ2 for the
// Netherlands Antilles, 85, until Curacao, 517, began).
int32_t LaterEntityStartDay(int code) {
    struct TStart {
        int Code, Day, Month, Year;
    };
    // The days ADIF's entity list gives them.
    static constexpr TStart Starts[] = {{514, 28, 6, 2006},  {516, 14, 12, 2007}, {517, 10, 10, 2010},
                                        {518, 10, 10, 2010}, {519, 10, 10, 2010}, {520, 10, 10, 2010},
                                        {521, 14, 7, 2011},  {522, 21, 1, 2018}};
    for (const TStart& s : Starts)
        if (s.Code == code) return EncodeDayNumber(s.Day, s.Month, s.Year);
    return 0;
}

// The entity numbers of the QSOs of a run. The logbook keeps the DXCC prefix; its number is that of
// the prefix table's entity under the prefix on the QSO's date (Curacao's PJ2 is 517, not the deleted
// Netherlands Antilles' 85), and a prefix the table lacks (a deleted entity) has the number the
// program's list gives it. A logbook that keeps the file's number beside the prefix exports that
// one. A look-up opens the prefix tables, far too slow to repeat for every QSO: each prefix is looked
// up once.
class TDxccNumbers {
public:
    TDxccNumbers(uint16_t kind, bool keepsNumber) : Kind(kind), KeepsNumber(keepsNumber) {}

    // The number of the current QSO, whose DXCC prefix is prefix.
    std::string Of(const std::string& prefix) {
        if (KeepsNumber) {
            std::string kept;
            GetQsoField(1, 39, Kind, kept);
            kept = TrimWhite(kept);
            if (!kept.empty() && kept.size() <= 3 &&
                kept.find_first_not_of("0123456789") == std::string::npos && std::stoi(kept) > 0)
                return kept;
        }
        std::string number = OfTable(prefix);
        // A later entity before its first day: the prefix then stood for the entity it was split
        // from (a 2009 QSO with PJ2 is the Netherlands Antilles', 85, not Curacao's, 517).
        const int code = number.size() == 3 ? std::atoi(number.c_str()) : 0;
        if (code > 512) {
            const int32_t start = LaterEntityStartDay(code);
            const int32_t day = start > 0 ? QsoDay() : 0;
            if (day > 0 && day < start)
                if (const int before = DxccTableNumberOf(TrimWhite(prefix)); before != 0)
                    number = std::to_string(before);
        }
        return number;
    }

private:
    // The entity the prefix table gives the prefix at the QSO's date.
    std::string OfTable(const std::string& prefix) {
        const TKnown& known = Prefix(prefix);
        if (known.Entities.empty()) return known.Listed;
        if (!known.Only.empty()) return known.Only;
        // Entities with dates of validity: the one of the QSO's date. Where the table leaves several
        // (an edited table), the program's list decides, else the first.
        const int32_t day = QsoDay();
        std::vector<int> numbers;
        for (const TDxccEntity& e : known.Entities)
            if (e.ValidAt(day) && std::find(numbers.begin(), numbers.end(), e.Number) == numbers.end())
                numbers.push_back(e.Number);
        if (numbers.empty()) return known.Listed;
        for (int n : numbers)
            if (std::to_string(n) == known.Listed) return known.Listed;
        return std::to_string(numbers[0]);
    }

    struct TKnown {
        std::vector<TDxccEntity> Entities;
        std::string Listed; // the number the program's list gives the prefix
        std::string Only;   // the number of the one entity, valid at any date; empty when the date decides
    };
    const TKnown& Prefix(const std::string& prefix) {
        const auto [it, made] = Known.try_emplace(prefix);
        if (made) {
            it->second.Entities = DxccEntitiesOfPrefix(prefix);
            DxccPrefixToNumberText(prefix, it->second.Listed);
            it->second.Listed = TrimWhite(it->second.Listed);
            const std::vector<TDxccEntity>& e = it->second.Entities;
            if (e.size() == 1 && e[0].ValidFrom <= 0 && e[0].ValidUntil <= 0)
                it->second.Only = std::to_string(e[0].Number);
            DbShellStatus = 0;
        }
        return it->second;
    }
    int32_t QsoDay() const {
        uint8_t isDate = 0;
        int32_t day = BadDayNumber;
        std::string date;
        ReadQsoFieldText(1, 1, "", Kind, isDate, day, nullptr, date);
        return isDate != 0 ? day : 0;
    }

    uint16_t Kind;
    bool KeepsNumber; // the logbook keeps the number beside the prefix (field 39)
    std::map<std::string, TKnown> Known;
};

// The numbers of the run in progress; none outside a run.
TDxccNumbers* DxccNumbers = nullptr;

std::string DxccNumberText(const std::string& prefix) {
    if (DxccNumbers != nullptr) return DxccNumbers->Of(prefix);
    std::string number;
    DxccPrefixToNumberText(prefix, number);
    return TrimWhite(number);
}

// The call list does not change while a run lasts: a call it does not hold is looked up once for
// the call-list columns of its QSO, not once for each of them (a logbook's calls are mostly not in
// it, and every such look-up searched the index in vain).
class TCallListLookupsOnce {
public:
    TCallListLookupsOnce() : Inner(LogbookCallListFieldHook) {
        if (Inner == nullptr) return;
        Active = this;
        LogbookCallListFieldHook = Field;
    }
    ~TCallListLookupsOnce() {
        if (Inner == nullptr) return;
        LogbookCallListFieldHook = Inner;
        Active = nullptr;
    }
    TCallListLookupsOnce(const TCallListLookupsOnce&) = delete;
    TCallListLookupsOnce& operator=(const TCallListLookupsOnce&) = delete;

private:
    static std::string Field(const std::string& homeCall, uint8_t tag) {
        TCallListLookupsOnce& self = *Active;
        if (homeCall == self.Missing) return {};
        std::string value = self.Inner(homeCall, tag);
        // A call that was found stays in the buffer; one that was not leaves it another call's.
        if (CallListBuffer != nullptr && PadStr(GetShortStr(CallListBuffer->Callsign, 14), 10) != homeCall)
            self.Missing = homeCall;
        return value;
    }
    static inline TCallListLookupsOnce* Active = nullptr;
    std::string (*Inner)(const std::string& homeCall, uint8_t tag);
    std::string Missing;
};

// Holds call-note look-ups off while the run lasts.
struct TCallNoteLookupsSkipped {
    explicit TCallNoteLookupsSkipped(bool skip) { CallNoteLookupsSkipped = skip; }
    ~TCallNoteLookupsSkipped() { CallNoteLookupsSkipped = false; }
    TCallNoteLookupsSkipped(const TCallNoteLookupsSkipped&) = delete;
    TCallNoteLookupsSkipped& operator=(const TCallNoteLookupsSkipped&) = delete;
};

bool ReadFirst(const TExportRun& run, uint16_t kind) {
    if (run.KeyNr >= 1) {
        FirstQsoByKey(1, static_cast<uint8_t>(run.KeyNr), kind);
    } else {
        FirstQsoBySort(1, 1, kind);
    }
    return DbShellStatus == 0;
}

bool ReadNext(const TExportRun& run, uint16_t kind) {
    if (run.KeyNr >= 1) {
        NextQsoByKey(1, static_cast<uint8_t>(run.KeyNr), kind);
    } else {
        NextQsoBySort(1, 1, kind);
    }
    return DbShellStatus == 0;
}

} // namespace

std::string AdifHeaderLine() {
    // No web address: the header names the program and its version only.
    return std::string(AdifHeaderStart) + " (" + ProgramVersion + ")";
}

std::string ExportFrequencyText(const std::string& value) {
    const std::string text = FrequencyTextWithLeadingZero(TrimWhite(value));
    const double mhz = StrToReal(text);
    if (mhz == 0) return {};
    // The decimals of the settings, and every further one the logbook holds.
    const int decimals =
        std::max<int>(FrequencyDecimals, std::min(FrequencyTextDecimals(text), MaxFrequencyDecimals));
    return FormatRealPicture("#########." + std::string(size_t(decimals), '#'), mhz);
}

std::string AdifBandName(const std::string& band) {
    return BandTextToAdifBand(band);
}

std::string ExportBandOfFrequency(const std::string& frequency) {
    std::string f = TrimWhite(frequency);
    if (f.empty()) return {};
    if (size_t comma = f.find(','); comma != std::string::npos) f[comma] = '.';
    return BandMetresToText(true, LogFrequencyToBandMetres(StrToReal(f)));
}

std::string AdifTagName(int32_t field, const std::string& adifName) {
    if (CurrentProject == nullptr || field < 1) return adifName;
    for (const TRoleTag& role : RoleTags) {
        const int32_t roleField = role.Wide ? ProjectLong(role.Offset) : ProjectBytes()[role.Offset];
        if (roleField != field) continue;
        return role.Tag != nullptr ? std::string(role.Tag) : Area1Name;
    }
    return adifName;
}

namespace {

// AppendAdifField with the tag's kind worked out by the caller (once per export column).
void AppendAdifFieldAs(std::string& line, const std::string& tagName, TAdifValueKind kind,
                       const std::string& value, bool keepZeroTime) {
    if (value.empty()) return;
    if ((value == "0000" && !keepZeroTime) || value == "00000000") return;
    const std::string* tag = &tagName;
    const std::string* v = &value;
    std::string changed;
    const auto change = [&]() -> std::string& {
        if (v != &changed) changed = value;
        v = &changed;
        return changed;
    };
    switch (kind) {
    case TAdifValueKind::Plain:
        break;
    case TAdifValueKind::Frequency:
        if (size_t comma = value.find(','); comma != std::string::npos) change()[comma] = '.';
        break;
    case TAdifValueKind::Mode: {
        const std::string mode = UpperCaseDe(value);
        if (mode == "PACTOR" || mode == "AMTOR")
            change() = "TOR";
        else if (mode == "PSK32" || mode == "PSK-32")
            change() = "PSK";
        break;
    }
    case TAdifValueKind::Iota:
        if (value.size() >= 3 && value[2] != '-') change().insert(2, "-");
        break;
    case TAdifValueKind::QslMark:
        if (value == "J" || value == "j" || value == "y")
            change() = "Y";
        else if (value == "n")
            change() = "N";
        break;
    case TAdifValueKind::DxccPrefix:
    case TAdifValueKind::DxccAsPrefix: {
        const std::string number = DxccNumberText(value);
        if (!number.empty()) line += "<DXCC:" + std::to_string(number.size()) + ">" + number;
        static const std::string prefixTag = "DXCC_PFX";
        if (kind == TAdifValueKind::DxccAsPrefix) tag = &prefixTag;
        break;
    }
    }
    // Texts are written as their Windows-1252 bytes: the length counts bytes.
    char length[24];
    length[0] = ':';
    char* lengthEnd = std::to_chars(length + 1, length + sizeof length - 1, v->size()).ptr;
    *lengthEnd++ = '>';
    line += '<';
    line += *tag;
    line.append(length, lengthEnd);
    line += *v;
}

} // namespace

void AppendAdifField(std::string& line, const std::string& tagName, const std::string& value,
                     bool keepZeroTime) {
    AppendAdifFieldAs(line, tagName, AdifValueKindOf(UpperCaseDe(tagName)), value, keepZeroTime);
}

std::string SemicolonValue(const std::string& value) {
    std::string v = value;
    for (char& c : v) {
        if (c == ';')
            c = ',';
        else if (c == '\r' || c == '\n')
            c = ' ';
    }
    return v;
}

std::string FixedWidthValue(const std::string& value, int width) {
    std::string v = value;
    size_t lead = 0;
    while (static_cast<int>(v.size() - lead) > width && lead < v.size() && v[lead] == ' ')
        ++lead;
    return PadStr(v.substr(lead), width);
}

namespace {

// "Export beendet.", and how many QSOs the date range left out when there were any.
std::string ExportEndMessage(int32_t outsideRange) {
    std::string text = "Export beendet.";
    if (outsideRange == 1)
        text += "\n" + LangStr("1 QSO lag au\xDF" "erhalb des gew\xE4hlten Zeitraums und wurde nicht exportiert.",
                               "1 QSO lay outside the chosen date range and was not exported.");
    else if (outsideRange > 1)
        text += "\n" + LangStr(std::to_string(outsideRange) +
                                   " QSOs lagen au\xDF" "erhalb des gew\xE4hlten Zeitraums und wurden nicht "
                                   "exportiert.",
                               std::to_string(outsideRange) +
                                   " QSOs lay outside the chosen date range and were not exported.");
    return text;
}

} // namespace

TExportOutcome RunExport(const TExportRun& run, TProgressBar* bar, TLabel* label) {
    const uint16_t kind = run.Source == 1 ? 2 : 1;
    if (CurrentProject == nullptr || !OpenQsoFile(1, kind)) return TExportOutcome::NotOpened;
    TExportFile file;
    if (!file.Create(run.FileName)) {
        ShowInfo("Kann Datei nicht anlegen!");
        CloseQsoFile(1, kind);
        return TExportOutcome::NotCreated;
    }
    const std::string progressText = ProjectBytes()[2402] != 0 ? "Export Daten" : "Export Logbuch";
    if (label != nullptr) {
        label->SetCaption(progressText);
        label->SetVisible(true);
    }
    if (bar != nullptr) {
        bar->SetMin(0);
        bar->SetMax(1000);
        bar->SetVisible(true);
    }
    const std::vector<TExportColumn> columns = PrepareColumns(run);
    TDxccNumbers dxccNumbers(kind, LogbookFormatNameIs(CurrentProject->Logbook, "WIN-ZALIX32"));
    DxccNumbers = &dxccNumbers;
    // The call-note columns open the note file for every QSO; held open here, each of those opens
    // only counts a reference.
    const bool notesOpen = OpenCallNoteFile();
    // So do the columns an own-format logbook reads from the call list.
    const bool callListOpen = OpenCallListFile();
    TCallListLookupsOnce callListOnce;
    // Without a note in the file every call-note column is empty: no look-up per QSO then. A note left
    // in the buffer is still found by its call, so only an empty one lets them go.
    const TCallNoteLookupsSkipped skipNotes(
        notesOpen && CallNoteFile->RecordCount() == 0 &&
        (CallNoteBuffer->NoteText[0] == 0 || CallNoteBuffer->NoteText[0] == 26));
    const bool own = CurrentProject->Logbook.LayoutType == LayoutOwnFormat;
    const bool olderFormat = CurrentProject->Logbook.LayoutType == LayoutOlderFormat;
    bool ok = true;
    if (run.Kind == ExportAdif) {
        file.Line(AdifHeaderLine());
        file.Line("<EOH>");
    }
    // Without a date range every QSO of the own format is in range (its day is -1 at worst).
    const bool fullRange = own && run.From <= BadDayNumber && run.To < 1;
    // A logbook of digital modes holds many thousand different frequencies: a cache that is emptied
    // every few thousand texts converted most of them again and again.
    std::unordered_map<std::string, std::string> frequencyTexts, bandTexts, adifBands;
    const auto cached = [](std::unordered_map<std::string, std::string>& cache, const std::string& key,
                           auto make) -> const std::string& {
        if (cache.size() > 65536) cache.clear();
        auto found = cache.find(key);
        if (found == cache.end()) found = cache.emplace(key, make(key)).first;
        return found->second;
    };
    int32_t counter = 1;
    uint32_t progressShown = 0;
    // QSOs left out by the date range: the end message says how many, so that a QSO dated after "bis"
    // (a typing slip, a wrong clock) is not missing without a word.
    int32_t outsideRange = 0;
    std::string line, header, dateText, value, frequency, stored;
    std::vector<std::string> toMark; // the QSOs to mark as QSL sent, by their reference keys
    TQsoFieldReader fields(1, kind);
    for (bool read = ReadFirst(run, kind); read && ok; read = ReadNext(run, kind)) {
        line.clear();
        header.clear();
        dateText.clear();
        fields.Next();
        for (const TExportColumn& c : columns) {
            uint8_t isDate = 0;
            int32_t day = BadDayNumber;
            value.clear();
            if (own && c.ReadField == 37 && c.Picture == "hhmm") {
                ReadQsoFieldText(1, 37, "", kind, isDate, day, nullptr, stored);
                if (!EndTimeDigits(stored, value))
                    ReadQsoFieldText(1, 37, c.Picture, kind, isDate, day, nullptr, value);
            } else if (!c.Picture.empty() || c.Field == 1)
                ReadQsoFieldText(1, c.ReadField, TimePictureOf(c, own, fields, stored), kind, isDate, day,
                                 nullptr, value);
            else if (c.Field == 17) {
                // The band of the frequency; a frequency outside every band of the table (or none)
                // leaves the band the logbook keeps.
                fields.Get(18, frequency);
                const std::string* derived = nullptr;
                if (!TrimWhite(frequency).empty()) derived = &cached(bandTexts, frequency, ExportBandOfFrequency);
                if (derived != nullptr && !derived->empty())
                    value = *derived;
                else
                    fields.Get(17, value);
            } else
                fields.Get(static_cast<TQsoFieldNo>(c.ReadField), value);
            // A logbook holds few different frequencies: each text is converted once per run.
            if (c.Field == 18 || c.Field == 41) value = cached(frequencyTexts, value, ExportFrequencyText);
            if (c.Band) value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
            if (c.AdifBand) value = cached(adifBands, value, AdifBandName);
            // Stored texts are Windows-1252 already (the readers of DOS-coded layouts convert), so
            // no second umlaut conversion here: it would turn characters like š or á into others.
            if (run.Kind != ExportFixedWidth && value.size() <= 255) TrimWhiteInPlace(value);
            if (isDate != 0) dateText = value;
            // ADIF CNTY is "state,county"; the logbook keeps the county name apart from its state.
            if (c.County && !value.empty() && value.find(',') == std::string::npos) {
                std::string state;
                GetQsoField(1, 8, kind, state);
                state = TrimWhite(state);
                if (!state.empty()) value = state + "," + value;
            }
            if (counter == 1) {
                if (run.Kind == ExportSemicolon) header += c.Name + ";";
                if (run.Kind == ExportFixedWidth) header += c.Name + " ";
            }
            if (run.Kind == ExportSemicolon) {
                line += SemicolonValue(value) + ";";
            } else if (run.Kind == ExportFixedWidth) {
                line += FixedWidthValue(SemicolonValue(value), static_cast<int>(c.Name.size())) + " ";
            } else {
                // A time stored as 00:00 is a real time, not an empty one. The earlier formats store
                // the start time in seconds, and their lists show 0 as 00:00: so does the export.
                bool keepZeroTime = false;
                if (value == "0000" && c.Picture == "hhmm" && own) {
                    fields.Get(static_cast<TQsoFieldNo>(c.ReadField), stored);
                    keepZeroTime = !TrimWhite(stored).empty();
                } else if (value == "0000" && c.TimeOn && olderFormat) {
                    keepZeroTime = true;
                }
                AppendAdifFieldAs(line, c.Tag, c.Kind, value, keepZeroTime);
            }
        }
        // The progress and the window's messages every few QSOs and at most every few hundredths of
        // a second: per QSO they cost more than the line itself.
        if (counter % ProgressEvery == 1 &&
            (counter == 1 || OsTickCount() - progressShown >= ProgressIntervalMs)) {
            if (bar != nullptr) bar->SetPosition(counter % 1000);
            if (label != nullptr) label->SetCaption(progressText + "  " + dateText);
            Application.ProcessMessages();
            progressShown = OsTickCount();
        }
        ++counter;

        bool inRange = true;
        if (!fullRange) {
            uint8_t isDate = 0;
            int32_t day = BadDayNumber;
            std::string dateValue;
            ReadQsoFieldText(1, 1, "", kind, isDate, day, nullptr, dateValue);
            inRange = !(day < run.From || (run.To >= 1 && day > run.To));
            if (!inRange) ++outsideRange;
        }
        if (!header.empty() && run.Kind != ExportAdif) file.Line(header);
        if (inRange && !line.empty()) {
            if (run.Kind == ExportAdif) line += "<EOR>";
            file.Line(line);
        }
        // A QSO is marked once the whole file is there: an export that fails marks none.
        if (inRange && run.MarkQslSent) {
            toMark.emplace_back();
            QsoRefKey(1, kind, toMark.back());
        }
        ok = file.FlushWhenFull();
    }
    DxccNumbers = nullptr;
    if (callListOpen) CloseCallListFile();
    if (notesOpen) CloseCallNoteFile();
    if (ok) ok = file.Close();
    if (!ok) file.Discard();
    int32_t notMarked = 0;
    bool markNoRoom = false;
    if (ok)
        for (const std::string& key : toMark) {
            if (markNoRoom || !FindQsoByRefKey(1, kind, key)) {
                ++notMarked;
                continue;
            }
            if (!MarkQslSent(kind)) {
                ++notMarked;
                markNoRoom = DbNoRoomOnDisk();
            }
            DbShellStatus = 0;
        }
    // The marks are on the disk before the end message says so: a list that holds the logbook open
    // keeps its close from writing them.
    if (ok && !toMark.empty()) {
        bool noRoom = false;
        if (!SettleAllDbFiles(&noRoom)) {
            notMarked = static_cast<int32_t>(toMark.size());
            markNoRoom = markNoRoom || noRoom;
        }
        DbShellStatus = 0;
    }
    CloseQsoFile(1, kind);
    if (label != nullptr) {
        label->SetCaption("");
        label->SetVisible(false);
    }
    if (bar != nullptr) bar->SetVisible(false);
    if (!ok) {
        const std::string failed = LangStr("Fehler beim Schreiben der Exportdatei! Der Export wurde abgebrochen.",
                                           "Error writing the export file! The export was stopped.");
        ShowInfo(file.NoRoom() ? NoRoomOnDiskText(FolderOfPath(file.FinalPath)) + "\r\n" + failed : failed);
        return TExportOutcome::WriteFailed;
    }
    if (!toMark.empty() && notMarked < static_cast<int32_t>(toMark.size()) && run.OnMarked) run.OnMarked();
    std::string end = ExportEndMessage(outsideRange);
    if (notMarked > 0)
        end += "\n" + (markNoRoom ? NoRoomOnDiskText(DataDirectory) + "\n" : std::string()) +
               LangStr(std::to_string(notMarked) + " QSOs konnten nicht als QSL gesendet markiert werden.",
                       std::to_string(notMarked) + " QSOs could not be marked as QSL sent.");
    ShowInfo(end);
    return TExportOutcome::Done;
}

void ExportLogbook(uint8_t source, TProgressBar* bar, TLabel* label, int32_t keyNr,
                   std::function<void()> onMarked) {
    if (CurrentProject == nullptr) return;
    uint8_t* project = reinterpret_cast<uint8_t*>(CurrentProject);
    TExportRun run;
    {
        TExportfrage dialog;
        dialog.eArt.SetItemIndex(project[3114] <= 2 ? project[3114] : 0);
        const std::string stored = GetShortStr(project + 10942, 255);
        dialog.FileName = stored;
        dialog.eExportdatei.SetText(stored.empty() ? std::string(ExportFileHint) : stored);
        dialog.checkqslsent.SetChecked(project[11432] != 0);
        dialog.btnStart.SetEnabled(!stored.empty());
        dialog.checkqslsent.SetCaption(std::string("QSL sent auf \"") + EqslSentChar + "\" setzen?");
        if (dialog.ShowModal() != mrOk) return;
        if (dialog.eArt.ItemIndex() >= 0) project[3114] = static_cast<uint8_t>(dialog.eArt.ItemIndex());
        PutShortStr(project + 10942, 255, dialog.FileName);
        project[11432] = dialog.checkqslsent.Checked() ? 255 : 0;
        run.Kind = project[3114];
        run.FileName = dialog.FileName;
        run.From = dialog.StartDay;
        run.To = dialog.EndDay;
        run.MarkQslSent = dialog.checkqslsent.Checked();
    }
    WriteCurrentProject();
    if (run.FileName.empty()) return;
    run.Source = source;
    run.KeyNr = keyNr;
    run.OnMarked = std::move(onMarked);
    RunExport(run, bar, label);
}
