/*
 * Fills the QSO entry when its call is left, or when another field that depends on the lookup
 * changes, from the call list, the background data, the prefix, IOTA, DOK and LDK tables and
 * earlier QSOs. CallFieldLeft drives the path for a new call: clear and preset, fill from call
 * list and earlier QSOs, run LookUpCallData, then set the marks for values new to the logbook. The
 * routines share the host's fields and state, the record buffers of the open files and
 * DbShellStatus, so a status must be tested right after its read. Many steps fill only empty
 * fields, which makes their order a ranking of the sources.
 */
#include "entry/calllookup.h"

#include "components/autoqsl.h"
#include "components/locator.h"
#include "components/tagfields.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/keyparts.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixdate.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "entry/calllist.h"
#include "entry/fieldchecks.h"
#include "platform/vcl/beep.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Logbook options of the current project record, by byte offset.
constexpr size_t OptDateOnNewCall = 3533;
constexpr size_t OptTimeOnNewCall = 3534;
constexpr size_t OptDuration = 3535;
constexpr size_t OptOwnLocator = 3418;
constexpr size_t OptPrefixLocator = 3616;
constexpr size_t OptAutoQslSent = 4231;

// Sort choices of the logbook access layer.
constexpr uint32_t SortCall = 4;
constexpr uint32_t SortDok = 8;
constexpr uint32_t SortDxcc = 16;
constexpr uint32_t SortState = 64;
constexpr uint32_t SortLocator = 128;
constexpr uint32_t SortCounty = 256;
constexpr uint32_t SortIota = 2048;
constexpr uint32_t SortLdk = 0x8000;

// Serves the LDK buffer as well, because LookUpArea uses it for both tables.
constexpr int DokRecordSize = 624;
constexpr int IotaRecordSize = 587;
// Field 22 holding exactly this character means the DXCC was fixed by hand; the prefix steps then
// leave fields 3, 4, 5, 11 and 21 alone.
const std::string DxccFixedMark(1, '\x01');

// Reads the project record as raw bytes, so the offsets above must match its layout and lie inside
// it.
uint8_t ProjectByte(size_t offset) {
    return reinterpret_cast<const uint8_t*>(&ProjectRecord())[offset];
}

std::string ProjectText(size_t offset, int maxChars) {
    return GetShortStr(reinterpret_cast<const uint8_t*>(&ProjectRecord()) + offset, maxChars);
}

std::string F(const TEntryHost& host, TQsoFieldNo field) {
    return host.GetEntryField(field);
}

void Set(TEntryHost& host, TQsoFieldNo field, const std::string& text) {
    host.SetEntryField(field, text);
}

std::string HomeCall(const std::string& call) {
    std::string part;
    GetCallsignPart(call, CallPartHome, part);
    return part;
}

std::string PrefixPart(const std::string& call) {
    std::string part;
    GetCallsignPart(call, CallPartPrefix, part);
    return part;
}

bool EndsWith(const std::string& text, const char* end) {
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// Home QTH and locator belong to a call only when it is the station's plain home call, not worked
// mobile, maritime mobile or portable.
bool SignsHomeCall(const std::string& call) {
    const std::string c = TrimWhite(call);
    if (c.size() < 2) return false;
    // "/MM" needs a test of its own, since its last two characters are "MM" and not "/M". The
    // comparison is case-sensitive.
    if (EndsWith(c, "/M") || EndsWith(c, "/MM") || EndsWith(c, "/P")) return false;
    // A call whose prefix part differs from its home part fails too, so home QTH and locator are
    // not given to a station signing with another prefix.
    return HomeCall(c) == PrefixPart(c);
}

bool DxccFixedByHand(const TEntryHost& host) {
    return F(host, 22) == DxccFixedMark;
}

// The byte at the offset is the text's length and the text follows it. The length is capped at
// maxChars: a length byte of 200 read with maxChars 10 gives 10 characters.
std::string RecordText(const uint8_t* record, int offset, int maxChars) {
    const int length = record[offset] < maxChars ? record[offset] : maxChars;
    return std::string(reinterpret_cast<const char*>(record) + offset + 1, length);
}

std::string PrefixText(const uint8_t* field, int maxChars) {
    return GetShortStr(field, maxChars);
}

TDayNumber QsoDay(const TEntryHost& host) {
    // A result that is not above 0 becomes 0, so the prefix search gets either a positive day
    // number or 0.
    const TDayNumber day = ParseDayNumber(DatePictureLong, F(host, 1));
    return day > 0 ? day : 0;
}

std::string NewMarkText(const TEntryHost& host) {
    if (host.State.LayoutVariant == 1) return LangStr("NEU", "NEW");
    return LangStr("<NEU>", "<NEW>");
}

// Whether the logbook has no QSO with this value: the first QSO whose sort key is not below it must
// carry it (both compared at the given width). The work record and the file position on the edited
// QSO are kept.
bool NewInLogbook(const TEntryHost& host, uint32_t sortChoice, TQsoFieldNo field, const std::string& value,
                  int width) {
    const uint16_t kind = host.State.FileKind;
    // The search moves the file and reads other QSOs, so the edited record is put aside first. No
    // return may come between this and the restore below.
    TempSaveQsoRecord(kind);
    SeekQsoBySort(1, sortChoice, PadStr(value, width), kind);
    // Stays true when the seek finds nothing, as in an empty logbook or when the value sorts
    // behind the last key.
    bool isNew = true;
    if (DbShellStatus == 0) {
        std::string found;
        GetQsoField(1, field, kind, found);
        // Both sides are padded alike, so a stored "DL" with trailing blanks still equals the
        // typed "DL".
        isNew = PadStr(found, width) != PadStr(value, width);
    }
    // Position first, record second: the restore comes last so that the edited values, not what
    // the repositioning read, end up in the work record. A QSO without a reference key has no
    // position to return to.
    if (!host.State.CurrentRefKey.empty()) FindQsoByRefKey(1, kind, host.State.CurrentRefKey);
    TempRestoreQsoRecord(kind);
    return isNew;
}

// One mark: empty field clears it; a new value sets it and beeps.
void CheckMark(TEntryHost& host, std::string& mark, uint32_t sortChoice, TQsoFieldNo field, int valueChars,
               int width, bool referenceKnown = true) {
    const std::string value = F(host, field).substr(0, static_cast<size_t>(valueChars));
    if (value.empty()) {
        mark.clear();
        return;
    }
    // A false referenceKnown sets the mark even when the logbook already has the value. DXCC
    // leaves it at the default, true.
    if (NewInLogbook(host, sortChoice, field, value, width) || !referenceKnown) {
        mark = NewMarkText(host);
        MessageBeep();
    } else {
        mark.clear();
    }
}

// The boolean counterpart of CheckMark for locator, state and county: no reference table has a
// say, and the field text is handed on uncut.
void CheckFlag(TEntryHost& host, bool& flag, uint32_t sortChoice, TQsoFieldNo field, int width) {
    const std::string value = F(host, field);
    if (value.empty()) {
        flag = false;
        return;
    }
    flag = NewInLogbook(host, sortChoice, field, value, width);
    if (flag) MessageBeep();
}

// A reference table (DOK, LDK) buffer that holds an entry.
bool AreaBufferHolds(const uint8_t* buffer) {
    return buffer != nullptr && !RecordText(buffer, 4, 10).empty();
}

// The manager call a RMZQW route text names: the word after "via" (or "VIA").
std::string ManagerOfViaText(const std::string& text) {
    // "QSL via CALL pse" gives "CALL": the text behind "via" is trimmed and cut at its next blank.
    // Lower case is tried first, and a text with neither spelling gives an empty string.
    size_t p = text.find("via");
    if (p == std::string::npos) p = text.find("VIA");
    if (p == std::string::npos) return std::string();
    std::string rest = TrimWhite(text.substr(p + 3));
    const size_t blank = rest.find(' ');
    if (blank != std::string::npos) rest.resize(blank);
    return rest;
}

// QslManagerFromViaText on the buffered QVQSLO record.
std::string QslManagerFromViaText() {
    if (QslManager2Buffer == nullptr) return std::string();
    return ManagerOfViaText(RecordText(QslManager2Buffer, 17, 80));
}

// Reads a manager list by the call, then by its base call.
bool FindInManagerList(TDbFile* file, const std::string& call, const std::string& base) {
    if (file == nullptr) return false;
    // The full call goes first, so an entry for exactly this form of the call wins over the one
    // for its base call. On success the file's buffer holds the match, which the caller must read
    // before closing the file.
    for (const std::string& key : {PadStr(call, 12), PadStr(base, 12)}) {
        file->ReadFind(1, key);
        if (DbShellStatus == 0) return true;
    }
    return false;
}

// The area-table lookup of steps DOK and LDK of LookUpCallData.
void LookUpArea(TEntryHost& host, int kind, TDbFile* file, uint8_t* buffer, TQsoFieldNo field,
                std::string& name, bool convertUmlauts) {
    if (file == nullptr || buffer == nullptr) return;
    const std::string value = F(host, field);
    std::string dxcc = TrimWhite(F(host, 3));
    // Only the search key changes here; field 3 keeps "DLDM".
    if (dxcc == "DLDM") dxcc = "DL";
    // With a country, index 3 takes both parts, "DL" padded to 6 followed by the value padded to
    // 8, so equal names in different countries stay apart. Without one, index 1 searches by the
    // value alone.
    if (!dxcc.empty())
        file->ReadFind(3, PadStr(dxcc, 6) + PadStr(value, 8));
    else
        file->ReadFind(1, PadStr(value, 8));
    if (DbShellStatus != 0) {
        // The other kinds, such as loading, keep a name that the state already has.
        if (kind == LookupCallChanged || kind == LookupDokLeft) name.clear();
        file->ClearRecord();
        PutRecordText(buffer, DokRecordSize, 4, 10, value.substr(0, 10));
        return;
    }
    if (name.empty() || kind == LookupCallChanged || kind == LookupDokLeft) {
        // The caller chooses the conversion: DOK names are converted from OEM umlauts, LDK names
        // are taken as stored.
        const std::string text = RecordText(buffer, 15, 255);
        name = ApplyNameCase(convertUmlauts ? OemToAnsiUmlauts(text) : text);
    }
}

// Keeps the prefix table open while a lookup works on its current record.
struct TPrefixFileUse {
    // Remembers whether opening succeeded, so the destructor closes the table only then, whichever
    // return LookUpPrefix takes.
    bool Open = OpenPrefixFile();
    ~TPrefixFileUse() {
        if (Open) ClosePrefixFile();
    }
};

void TakePrefixRecord(TEntryHost& host, int kind, bool overwrite, const std::string& call) {
    if (PrefixBuffer == nullptr) return;
    TEntryState& s = host.State;
    // A copy, so that the values below come from one record even if a host call moves the shared
    // buffer on.
    const TPrefixRecord record = *PrefixBuffer;
    host.SetMainPrefixRecord(record);
    const bool fixed = DxccFixedByHand(host);
    // A new date forces replacement without the overwrite flag, because the country of a call is
    // resolved for the QSO's day and may differ on another one.
    const bool always = (kind == LookupCallChanged && overwrite) || kind == LookupDateChanged;
    auto replace = [&](TQsoFieldNo field, const std::string& text) {
        if (always || F(host, field).empty()) Set(host, field, text);
    };
    if (!fixed) {
        replace(3, PrefixText(record.DxccPrefix, 6));
        // The second prefix, the zones and the continent depend on the country, so they are not
        // filled while field 3 is empty.
        if (!F(host, 3).empty()) {
            replace(11, PrefixText(record.WaePrefix, 6));
            replace(4, PrefixText(record.CqZone, 2));
            replace(21, PrefixText(record.ItuZone, 2));
            replace(5, PrefixText(record.Continent, 2));
        }
    }
    // The hand-fixed mark does not hold this back: for a fixed DXCC the record was looked up by
    // that DXCC, so the name still fits it.
    if (s.CountryName.empty() || always)
        s.CountryName = ApplyNameCase(OemToAnsiUmlauts(PrefixText(record.CountryName, 30)));
    if (!call.empty()) s.AreaPrefix = AreaPrefixOf(call);
    const std::string locator = PrefixText(record.Locator, 6);
    replace(49, locator);
    // Field 6 is filled only when empty, even on a forced replacement, and gets just the first
    // four characters: "JO51AB" becomes "JO51". The full text goes to field 49, which
    // ComputeDistanceAndBearing uses when field 6 is empty.
    if (F(host, 6).empty() && ProjectByte(OptPrefixLocator) != 0) Set(host, 6, locator.substr(0, 4));
}

// The prefix step of LookUpCallData.
void LookUpPrefix(TEntryHost& host, int kind, bool overwrite, bool noCountrySuffix, const std::string& call,
                  const std::string& base) {
    TEntryState& s = host.State;
    const TPrefixFileUse use;
    const std::string dxcc = F(host, 3);
    // Cases in which the country in field 3 stands and only its prefix record is fetched for the
    // host: a suffix flag of 0, leaving IOTA or DOK with a country present, or a changed call that
    // must not overwrite one. No QSO field is written on this path.
    const bool direct = noCountrySuffix ||
                        (!dxcc.empty() && (kind == LookupIotaLeft || kind == LookupDokLeft)) ||
                        (!dxcc.empty() && kind == LookupCallChanged && !overwrite);
    if (direct) {
        if (PrefixFile == nullptr) return;
        PrefixFile->ReadFind(1, PadStr(dxcc, 6));
        // Second try when index 1 has no such entry: the key of index 2 begins with the country,
        // as the "GM/SH" read below shows.
        if (DbShellStatus != 0) PrefixFile->ReadSearch(2, PadStr(dxcc, 6));
        if (DbShellStatus == 0) host.SetMainPrefixRecord(*PrefixBuffer);
        return;
    }
    const bool fixed = DxccFixedByHand(host);
    // 0 means found, 1 not found, and ShowPrefixProblem words other values as a deleted entity.
    // Starting at 1 makes the "GM/SH" branch end as not found when the prefix file is not open.
    int result = 1;
    if (fixed) {
        // "GM" alone would not tell this entry from the plain "GM" one, so the key joins both
        // prefixes, each padded to 6.
        if (dxcc == "GM" && F(host, 11) == "GM/SH") {
            if (PrefixFile != nullptr) {
                PrefixFile->ReadFind(2, PadStr("GM", 6) + PadStr("GM/SH", 6));
                result = DbShellStatus == 0 ? 0 : 1;
            }
        } else {
            TPrefixRecord entry{};
            result = FindPrefixEntry(dxcc, &entry);
            // TakePrefixRecord reads the shared buffer, so the entry found has to be put there.
            if (result == 0 && PrefixBuffer != nullptr) *PrefixBuffer = entry;
        }
    } else {
        int answered = 0;
        // An entity that ended before the QSO date: say so for the prefix the operator typed, then
        // let the home call decide.
        result = ResolveLoggedCall(call, QsoDay(host), s.FileKind, answered,
                                   [&](const std::string& prefixPart) { ShowPrefixProblem(host, 2, prefixPart); });
    }
    if (result == 0) {
        TakePrefixRecord(host, kind, overwrite, call);
        return;
    }
    // Only a changed call or date reports the failure; the other kinds end silently with the
    // fields as they are.
    if (kind == LookupCallChanged || kind == LookupDateChanged) {
        // A call without a home call part is named as typed, not as empty brackets.
        ShowPrefixProblem(host, result, TrimWhite(base).empty() ? call : base);
        // The country data still shown would be those of the former call or date, so they are
        // dropped, except for a DXCC fixed by hand.
        if (overwrite && !fixed) {
            s.AreaPrefix.clear();
            s.CountryName.clear();
            for (TQsoFieldNo f : {3, 4, 21, 5, 11})
                Set(host, f, "");
        }
    }
}

// Step 3 of the call branch: a new base call starts from its own call-list data.
void StartFromCallList(TEntryHost& host, const std::string& call, const std::string& base,
                       const std::string& oldCall) {
    TEntryState& s = host.State;
    s.AreaPrefix.clear();
    s.CountryName.clear();
    if (!DxccFixedByHand(host))
        for (TQsoFieldNo f : {3, 4, 21, 11, 5})
            Set(host, f, "");
    // The first call of an entry: what the operator typed before it stays. The three area names go
    // only when IOTA, DOK and LDK are all empty, and FillFromCallList fills the gaps afterwards.
    if (TrimWhite(oldCall).empty()) {
        if (F(host, 7).empty() && F(host, 10).empty() && F(host, 69).empty()) {
            s.IotaName.clear();
            s.DokName.clear();
            s.LdkName.clear();
        }
        return;
    }
    // Station data of the former call must go, because the later steps mostly fill empty fields
    // only. Field 36 is among them, as FillQslVia would otherwise keep the old QSL route.
    for (TQsoFieldNo f : {9, 7, 69, 60, 61, 62, 63, 64, 65, 36, 10, 20, 19, 6, 49})
        Set(host, f, "");
    if (CallListFile != nullptr) {
        CallListFile->ClearRecord();
        CallListFile->ReadFind(1, PadStr(base, 10));
        if (DbShellStatus == 0) {
            Set(host, 7, FilterDokByCountry(ListExtraField(6), F(host, 3), call));
            Set(host, 69, ListExtraField(14));
            Set(host, 19, OemToAnsiUmlauts(ListExtraField(4)));
            if (SignsHomeCall(call)) {
                Set(host, 20, OemToAnsiUmlauts(ListExtraField(15)));
                Set(host, 6, ListExtraField(7));
                Set(host, 49, F(host, 6));
            }
        }
    }
    s.IotaName.clear();
    s.DokName.clear();
    s.LdkName.clear();
}

// Step 4: date and start time of a new call, and the end time from the QSO duration.
void PresetDateAndTime(TEntryHost& host) {
    if (ProjectByte(OptDateOnNewCall) != 0) Set(host, 1, FormatUtcToday(DatePictureLong));
    if (ProjectByte(OptTimeOnNewCall) != 0) {
        const std::string start = FormatUtcNowTime(TimePictureHM);
        Set(host, 28, start);
        const int duration = ProjectByte(OptDuration);
        // Only 1 to 98 minutes give an end time; 0, 99 and above leave field 37 alone, as does net
        // list mode. A start at 14:50 with a duration of 15 ends at 15:05.
        if (!host.NetListMode() && duration >= 1 && duration <= 98) {
            const TTimeOfDay t = ParseTimeSeconds(TimePictureHM, start);
            if (t >= 0) Set(host, 37, FormatTimePicture(TimePictureHM, AddHoursMinutes(t, 0, duration)));
        }
    }
}

// Step 5: the call-list data fill what is still empty.
void FillFromCallList(TEntryHost& host, const std::string& call, const std::string& base) {
    if (CallListFile == nullptr) return;
    CallListFile->ReadFind(1, PadStr(base, 10));
    if (DbShellStatus != 0) {
        // Emptied so that the buffer does not go on holding the record of a call looked up before.
        CallListFile->ClearRecord();
        return;
    }
    // This step also runs while a stored QSO is edited, so filling only empty fields is what
    // protects its saved values.
    auto fill = [&](TQsoFieldNo field, const std::string& text) {
        if (F(host, field).empty()) Set(host, field, text);
    };
    fill(7, FilterDokByCountry(ListExtraField(6), F(host, 3), call));
    fill(69, ListExtraField(14));
    if (SignsHomeCall(call)) {
        fill(6, ListExtraField(7));
        fill(49, ListExtraField(7));
        fill(20, OemToAnsiUmlauts(ListExtraField(15)));
    }
    fill(19, OemToAnsiUmlauts(ListExtraField(4)));
}

// Step 6: earlier QSOs of the base call, the lower list, and what the last of them leaves.
void TakeEarlierQsos(TEntryHost& host, const std::string& call, const std::string& base) {
    TEntryState& s = host.State;
    const uint16_t kind = s.FileKind;
    if (s.ListKind != 4) host.CallbookLookupForEntry();
    // While a stored QSO is edited nothing is counted, and PreviousQsoFound is still false from
    // CallFieldLeft. The routine then ends at the test below, and an earlier QSO's IOTA, state and
    // county do not replace the edited ones.
    if (!s.UpdateMode && TrimWhite(host.LowerListLowKey()) != base) {
        auto backToEditedQso = [&] {
            if (!s.CurrentRefKey.empty()) FindQsoByRefKey(1, kind, s.CurrentRefKey);
            TempRestoreQsoRecord(kind);
        };
        TempSaveQsoRecord(kind);
        CountPreviousQsos(host, base);
        backToEditedQso();
        // Saved a second time because restricting the list can move the file again after the first
        // restore.
        TempSaveQsoRecord(kind);
        if (s.PreviousQsoCount > 0)
            host.RestrictLowerList(base);
        else if (!TrimWhite(host.LowerListLowKey()).empty())
            host.RestrictLowerList("");
        backToEditedQso();
    }
    if (!s.PreviousQsoFound) return;
    if (F(host, 19).empty()) Set(host, 19, OemToAnsiUmlauts(s.PreviousName));
    if (SignsHomeCall(call) && F(host, 20).empty()) Set(host, 20, s.PreviousQth);
    Set(host, 20, ApplyNameCase(F(host, 20)));
    Set(host, 19, ApplyNameCase(F(host, 19)));
    Set(host, 49, F(host, 6));
    // Unlike name and QTH, these three replace what the fields hold, even with an empty text.
    Set(host, 10, s.PreviousIota);
    Set(host, 8, s.PreviousState);
    Set(host, 9, s.PreviousCounty);
}

// Step 10: DOK and LDK only for calls the logbook's DOK check lets have one.
void ApplyDokCheck(TEntryHost& host, const std::string& base) {
    // Mode 1 goes by the first letter of the base call, mode 2 by the country in field 3, and
    // other modes drop nothing. A base call starting with "D" but logged under "OE" keeps its DOK
    // in mode 1 and loses it in mode 2.
    const uint8_t mode = ProjectByte(ProjectDokCheckModeOffset);
    bool drop = false;
    if (mode == 1) {
        drop = base.empty() || (base[0] != 'D' && base[0] != 'Y');
    } else if (mode == 2) {
        const std::string dxcc = F(host, 3);
        drop = dxcc != "DL" && dxcc != "DLDM";
    }
    if (!drop) return;
    Set(host, 7, "");
    host.State.DokName.clear();
    Set(host, 69, "");
    host.State.LdkName.clear();
}

void ApplyAutoQslMark(TEntryHost& host) {
    if (ProjectByte(OptAutoQslSent) == 0) return;
    const std::string mark = F(host, 13);
    // An empty, blank or automatically set mark may be replaced; a different mark stays as it is.
    if (!(mark.empty() || mark == " " || mark == std::string(1, AutoQslSentChar))) return;
    const char c = AutoQslSendMark();
    // A zero character stands for no mark, so an earlier automatic mark is then taken away again.
    Set(host, 13, c != 0 ? std::string(1, c) : std::string());
}

} // namespace

std::string AreaPrefixOf(const std::string& call) {
    if (call.empty()) return std::string();
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Starting behind the first character lets a leading digit count as part of the prefix:
    // "9A1AA" gives "9A1", "DL1ABC" gives "DL1". A call without a later digit comes back whole.
    size_t i = 1;
    while (i < call.size() && !digit(call[i]))
        ++i;
    while (i < call.size() && digit(call[i]))
        ++i;
    return call.substr(0, i);
}

bool CallNeedsLookup(const TEntryHost& host) {
    // CallFieldLeft makes the same comparison itself, so calling it without asking here starts no
    // second lookup.
    return F(host, 2) != host.State.LastLookedUpCall;
}

void CallFieldLeft(TEntryHost& host) {
    TEntryState& s = host.State;
    const std::string call = F(host, 2);
    if (call == s.LastLookedUpCall) return;
    const std::string oldCall = s.LastLookedUpCall;
    const std::string oldBase = HomeCall(oldCall), base = HomeCall(call);
    const bool baseChanged = oldBase != base;
    if (!baseChanged) {
        // With the same home call, the flag tells whether the prefix part is unchanged too. If so,
        // the lookup below runs without overwrite and a country already entered stands; if not,
        // the country is resolved again.
        s.PreviousQsoFound = PrefixPart(oldCall) == PrefixPart(call);
    } else {
        s.PreviousQsoFound = false;
        // A stored QSO being edited keeps its data, date and times; only its gaps are filled
        // below.
        if (!s.UpdateMode) {
            StartFromCallList(host, call, base, oldCall);
            PresetDateAndTime(host);
        }
        FillFromCallList(host, call, base);
        TakeEarlierQsos(host, call, base);
    }

    LookUpCallData(host, LookupCallChanged, !s.PreviousQsoFound, baseChanged);
    s.LastLookedUpCall = call;

    // These steps need the finished lookup: the country in field 3, the QSL route in the call-list
    // buffer and the locators in fields 6 and 49.
    CheckNewDxcc(host);
    FillQslVia(host);
    ComputeDistanceAndBearing(host);

    // Skips the fields just preset: to the sent report when the start time was preset as well,
    // else to the start time. A field the operator picked keeps the focus.
    if (!s.UpdateMode && ProjectByte(OptDateOnNewCall) != 0 && !host.OperatorChoseField()) {
        const int tag = ProjectByte(OptTimeOnNewCall) != 0 ? EntryRstSent : EntryStart;
        if (host.EntryFieldUsable(tag)) host.FocusEntryField(tag);
    }
    // Runs after the prefix lookup, since mode 2 reads the country, and before the DOK and LDK
    // marks, so a dropped value is not reported as new.
    ApplyDokCheck(host, base);
    CheckNewDok(host);
    CheckNewLdk(host);
    CheckNewIota(host);
    CheckNewLocator(host);
    CheckNewState(host);
    CheckNewCounty(host);
    ApplyAutoQslMark(host);
    // Shown once more, because the DOK check and the QSL mark have changed fields since
    // LookUpCallData showed them.
    host.ShowRecordInFields();
    host.UpdateSidePanels(true);
}

void LookUpCallData(TEntryHost& host, int kind, bool overwrite, bool baseChanged) {
    TEntryState& s = host.State;
    const std::string call = F(host, 2);
    // A suffix flag of 0 keeps the call from being resolved to a country and skips the IOTA, DOK
    // and LDK tables.
    const bool noCountrySuffix = GetCallsignSuffixFlag(call) == 0;
    // Narrower than overwrite: if only the prefix part changed, the operator is still the same, so
    // name, DOK and LDK are kept when present.
    const bool overwriteAll = kind == LookupCallChanged && overwrite && baseChanged;
    auto replace = [&](TQsoFieldNo field, const std::string& text) {
        if (overwriteAll || F(host, field).empty()) Set(host, field, text);
    };
    const std::string base = HomeCall(call).substr(0, 14);

    // A new date does not change the station's data; the background record is read here only for
    // the birthday check.
    if (kind == LookupDateChanged && CallDataFile != nullptr) {
        CallDataFile->ReadFind(1, PadStr(base, 10));
        if (DbShellStatus == 0) CheckBirthdayQso(host);
    } else if ((kind == LookupLoading || kind == LookupCallChanged) && !TrimWhite(base).empty()) {
        // An empty entry (a new one being loaded) has no call to keep a record for.
        ReadOrAddCallListRecord(base);
        if (CallDataFile != nullptr) {
            CallDataFile->ReadFind(1, PadStr(base, 10));
            if (DbShellStatus != 0) {
                // CheckBirthdayQso takes an empty callsign in this buffer as no record, so the
                // former call's birthday is not used.
                CallDataFile->ClearRecord();
                if (overwriteAll) {
                    Set(host, 7, FilterDokByCountry(ListExtraField(6), F(host, 3), call));
                    Set(host, 69, ListExtraField(14));
                }
            } else {
                // Must come before the replacements below, which read the call-list tags. Since
                // only empty tags are filled, the call list's own entries win over the background
                // data.
                CopyCallDataIntoCallList();
                replace(19, OemToAnsiUmlauts(ListExtraField(4)));
                replace(7, FilterDokByCountry(ListExtraField(6), F(host, 3), call));
                replace(69, ListExtraField(14));
                // Read straight from the background record, as the copy above leaves the locator
                // out.
                const std::string locator = ExtraField(10);
                if (!locator.empty() && SignsHomeCall(call)) replace(6, locator);
                if (kind == LookupCallChanged && (overwrite || baseChanged)) CheckBirthdayQso(host);
            }
        }
    }

    // Comes before the area tables, because LookUpArea builds its key from the country that this
    // step may set.
    LookUpPrefix(host, kind, overwrite, noCountrySuffix, call, base);

    // The comparison relies on the order of the lookup kinds; a kind inserted before
    // LookupIotaLeft would take this step too.
    if (!noCountrySuffix && kind <= LookupIotaLeft && IotaFile != nullptr && IotaBuffer != nullptr) {
        IotaFile->ReadFind(1, PadStr(F(host, 10), 6));
        if (DbShellStatus != 0) {
            if (kind == LookupCallChanged || kind == LookupIotaLeft) s.IotaName.clear();
        } else if (s.IotaName.empty() || kind == LookupCallChanged || kind == LookupIotaLeft) {
            s.IotaName = ApplyNameCase(OemToAnsiUmlauts(RecordText(IotaBuffer, 25, 255)));
        }
    }
    if (!noCountrySuffix && kind != LookupIotaLeft && kind != LookupDateChanged) {
        LookUpArea(host, kind, DokFile, DokBuffer, 7, s.DokName, true);
        LookUpArea(host, kind, LdkFile, LdkBuffer, 69, s.LdkName, false);
    }
    host.UpdateNoteButtonColour();
    host.ShowRecordInFields();
}

void CountPreviousQsos(TEntryHost& host, const std::string& baseCall) {
    TEntryState& s = host.State;
    const uint16_t kind = s.FileKind;
    // The count moves the file and overwrites the work record, so the caller has to save and
    // restore both, as TakeEarlierQsos does.
    s.PreviousQsoCount = 0;
    s.PreviousQsoFound = false;
    const std::string base = TrimWhite(HomeCall(TrimWhite(baseCall)));
    // The call key starts with the home call: every QSO of the base call lies in one run of keys.
    // Sought unpadded, so that a call key shorter than 14 still finds the plain home call.
    SeekQsoBySort(1, SortCall, base, kind);
    std::string text;
    while (DbShellStatus == 0) {
        GetQsoField(1, 2, kind, text);
        // The first QSO of another base call ends the run; without this the loop would go on to
        // the end of the logbook.
        if (TrimWhite(HomeCall(TrimWhite(text))) != base) break;
        ++s.PreviousQsoCount;
        s.PreviousQsoFound = true;
        GetQsoField(1, 19, kind, text);
        // Each match overwrites the one before, so the last QSO in call order supplies the name,
        // QTH, IOTA, county and state.
        s.PreviousName = text.substr(0, 20);
        GetQsoField(1, 20, kind, text);
        s.PreviousQth = text.substr(0, 20);
        GetQsoField(1, 10, kind, text);
        s.PreviousIota = text.substr(0, 6);
        GetQsoField(1, 9, kind, text);
        s.PreviousCounty = text.substr(0, 30);
        GetQsoField(1, 8, kind, text);
        s.PreviousState = text.substr(0, 2);
        NextQsoBySort(1, SortCall, kind);
    }
    if (s.ListKind == 4 || s.PreviousQsoCount > 0) host.ShowPreviousQsoCount(s.PreviousQsoCount);
}

void CheckNewDxcc(TEntryHost& host) {
    CheckMark(host, host.State.NewDxccMark, SortDxcc, 3, 6, 6);
}

void CheckNewDok(TEntryHost& host) {
    CheckMark(host, host.State.NewDokMark, SortDok, 7, 8, 8, AreaBufferHolds(DokBuffer));
}

void CheckNewLdk(TEntryHost& host) {
    CheckMark(host, host.State.NewLdkMark, SortLdk, 69, 8, 6, AreaBufferHolds(LdkBuffer));
}

void CheckNewIota(TEntryHost& host) {
    CheckMark(host, host.State.NewIotaMark, SortIota, 10, 8, 6,
              IotaBuffer != nullptr && !RecordText(IotaBuffer, 4, 20).empty());
}

void CheckNewLocator(TEntryHost& host) {
    // Width 4 compares the square only: "JO51AB" is not new once a QSO with "JO51XY" is logged.
    CheckFlag(host, host.State.LocatorNew, SortLocator, 6, 4);
}

void CheckNewState(TEntryHost& host) {
    CheckFlag(host, host.State.StateNew, SortState, 8, 2);
}

void CheckNewCounty(TEntryHost& host) {
    // With field 50 empty the county is not checked at all, so there is neither a flag nor a beep.
    if (F(host, 50).empty()) {
        host.State.CountyNew = false;
        return;
    }
    CheckFlag(host, host.State.CountyNew, SortCounty, 9, 6);
}

void ComputeDistanceAndBearing(TEntryHost& host) {
    TEntryState& s = host.State;
    std::string target = F(host, 6).substr(0, 6);
    // Without a locator for the QSO, the one in field 49 serves, which comes from the call list or
    // the prefix table.
    if (target.empty()) target = F(host, 49);
    if (TrimWhite(target) == "JO51") {
        s.DxDistance = 0;
        s.DxBearing = 0;
        return;
    }
    // The most specific source wins: the QSO's own field, then the project's locator, then the
    // general setting.
    std::string own = F(host, 42);
    if (own.empty()) own = ProjectText(OptOwnLocator, 6);
    if (own.empty()) own = OwnLocator;
    double km = 0, bearing = 0, third = 0;
    LocatorDistance(own, target, km, bearing, third);
    s.DxDistance = km;
    s.DxBearing = bearing;
    s.DxThird = third;
}

void FillQslVia(TEntryHost& host) {
    // A route already present is kept, so a new call gets its own only because StartFromCallList
    // has emptied the field.
    if (!F(host, 36).empty()) return;
    if (CallListBuffer != nullptr) {
        // Relies on LookUpCallData having read this call's record into the call-list buffer
        // before.
        const std::string via = ListExtraField(16);
        if (!via.empty()) {
            Set(host, 36, via);
            return;
        }
    }
    const std::string call = F(host, 2);
    const std::string base = HomeCall(call);
    if (OpenQslManagerFile()) {
        const bool found = FindInManagerList(QslManagerFile, call, base);
        if (found) Set(host, 36, RecordText(QslManagerBuffer, 17, 10));
        CloseQslManagerFile();
        // A hit ends the search, even when the manager text in it is empty.
        if (found) return;
    }
    // The entries here are route texts rather than plain manager calls, so the call is picked out
    // of the text; one without "via" leaves field 36 empty.
    if (OpenQslManager2File()) {
        if (FindInManagerList(QslManager2File, call, base))
            Set(host, 36, QslManagerFromViaText().substr(0, 10));
        CloseQslManager2File();
    }
}

void ShowPrefixProblem(TEntryHost& host, int problem, const std::string& call) {
    if (TrimWhite(F(host, 2)).empty()) return;
    // Takes the result codes of LookUpPrefix: 1 is not found, anything else is worded as deleted.
    // The German literal is split behind \xE4 because a hex escape swallows all hex digits that
    // follow, and the "f" of "fix" is one.
    if (problem == 1)
        ShowInfo(LangStr("Pr\xE4"
                         "fix (" +
                             call + ") nicht gefunden",
                         "prefix (" + call + ") not found"));
    else
        ShowInfo(LangStr("DXCC von " + call + " ist \"deleted\"", "deleted dxcc (" + call + ") "));
}

void CheckBirthdayQso(TEntryHost& host) {
    // Works on the background record read just before; an empty callsign means that there was
    // none, and no greeting is tried.
    if (CallDataBuffer == nullptr || GetShortStr(CallDataBuffer->Callsign, 14).empty()) return;
    GreetBirthdayQso(HomeCall(F(host, 2)), ExtraFieldGet(11), F(host, 1));
}
