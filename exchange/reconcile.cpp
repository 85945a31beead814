#include "exchange/reconcile.h"

#include "components/locator.h"
#include "components/lookhelpers.h"
#include "components/tagfields.h"
#include "core/messages.h"
#include "core/progress.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/fieldpos.h"
#include "datafiles/cataloglists.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixdate.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/dbwrites.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "entry/calllist.h"
#include "exchange/importdef.h"
#include "exchange/keptcallrecords.h"
#include "exchange/noroom.h"
#include "exchange/oldinstallcopy.h"
#include "platform/os/codepage.h"
#include "platform/os/osfile.h"
#include "stats/statupkeep.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>
#include <unordered_map>
#include <vector>

const char* const ReconciliationLogName = "Abgleichprotokoll.txt";

namespace {

std::string F(TQsoFieldNo field) {
    std::string text;
    GetQsoField(1, field, 1, text);
    return text;
}

void Put(TQsoFieldNo field, const std::string& text) {
    SetQsoField(1, field, 1, text);
}

bool StartsWith(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

bool EndsWith(const std::string& text, const char* end) {
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

std::string Fit(const std::string& text, size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

std::string JaNein(bool on) {
    return on ? "ja" : "nein";
}

bool IsDefaultLocator(const std::string& locator) {
    return locator == "JO51" || locator == "JO51CN";
}

bool IsClubCall(const std::string& call) {
    return StartsWith(call, "DL0") || StartsWith(call, "DK0") || StartsWith(call, "DN");
}

std::string PrefixText(const uint8_t* field, int max) {
    return TrimWhite(GetShortStr(field, max));
}

std::string LogPath() {
    const std::string exact = DataDirectory + ReconciliationLogName;
    return OsResolveFileName(exact);
}

// The protocol. The lines of one QSO are written together, in one write, before the QSO they record
// is rewritten. Lines the disk takes no more end the run before their QSO changes.
class TProtocol {
public:
    bool Open(bool create) {
        const std::string path = create ? DataDirectory + ReconciliationLogName : LogPath();
        if (create) {
            // A protocol of another spelling would stand beside the new one and be found by the undo.
            const std::string other = LogPath();
            if (other != path) OsDeleteFile(other);
        }
        if ((create || !OsOpenFile(path, false, Handle)) && !OsCreateFile(path, Handle)) {
            NoRoom = OsLastError() == OsErrDiskFull;
            Failed = true;
            return false;
        }
        if (!OsFileSize(Handle, Position)) Position = 0;
        return true;
    }
    void Line(const std::string& text) { Waiting += text + "\r\n"; }
    // Writes the lines given since the last write.
    bool Write() {
        const std::string lines = std::move(Waiting);
        Waiting.clear();
        if (Handle == OsInvalidHandle || Failed) return false;
        if (lines.empty()) return true;
        uint32_t done = 0;
        if (!OsWriteAt(Handle, Position, lines.data(), static_cast<uint32_t>(lines.size()), done) ||
            done != lines.size()) {
            NoRoom = OsLastError() == OsErrDiskFull;
            // Cut lines are no lines: the undo reads none of them.
            OsTruncateFile(Handle, Position);
            Failed = true;
            return false;
        }
        Position += done;
        return true;
    }
    bool Whole() const { return !Failed; }
    int64_t Size() const { return Position; }
    // Takes back the lines after size: their QSO was not rewritten.
    void TakeBack(int64_t size) {
        if (Handle == OsInvalidHandle || size > Position) return;
        if (OsTruncateFile(Handle, size)) Position = size;
    }
    bool NoRoomLeft() const { return NoRoom; }
    ~TProtocol() {
        if (Handle != OsInvalidHandle) OsCloseFile(Handle);
    }

private:
    int32_t Handle = OsInvalidHandle;
    int64_t Position = 0;
    std::string Waiting;
    bool Failed = false;
    bool NoRoom = false;
};

// Block drawing of the graphic display.
struct TBlockCursor {
    TReconcileDisplay* Display = nullptr;
    int32_t Size = 1;
    int32_t Index = 0;
    void Position(int32_t index, int32_t& left, int32_t& top) const {
        const int32_t perRow = std::max<int32_t>(1, Display->DisplayWidth() / Size);
        left = (index % perRow) * Size;
        top = (index / perRow) * Size;
    }
    void Draw(int32_t colour) {
        if (Display == nullptr) return;
        int32_t left = 0, top = 0;
        Position(Index, left, top);
        Display->FillBlock(left, top, Size, colour);
        ++Index;
        Position(Index, left, top);
        Display->FillBlock(left, top, Size, 0x00FFFF); // the next place in yellow
    }
};

struct TQsoValues {
    std::string Call, Locator, Name, Qth, Dok, Ldk, Date, Time, Dxcc, Iota, Wae, Cq, Itu, Continent;
    bool Fixed = false;
};

TQsoValues ReadValues(uint8_t pass) {
    TQsoValues v;
    v.Call = F(2);
    v.Locator = F(6);
    v.Name = F(19);
    v.Qth = F(20);
    v.Dok = F(7);
    v.Ldk = F(69);
    v.Date = F(1);
    v.Time = F(44);
    v.Fixed = !F(22).empty();
    v.Dxcc = F(3);
    if (pass == 1) {
        v.Iota = F(10);
        v.Wae = F(11);
        v.Cq = F(4);
        v.Itu = F(21);
        v.Continent = F(5);
    }
    return v;
}

TDayNumber DayOf(const std::string& date) {
    return date.empty() ? BadDayNumber : ParseDayNumber("dd.mm.yyyy", date);
}

// Zones, continent, WAE and (four-digit rule) locator of an entry; everything else when whole.
void TakeEntry(TQsoValues& v, const TPrefixRecord& e, bool whole, const TReconcileChoices& o) {
    if (whole) v.Dxcc = PrefixText(e.DxccPrefix, 6);
    v.Cq = PrefixText(e.CqZone, 2);
    v.Itu = PrefixText(e.ItuZone, 2);
    v.Continent = PrefixText(e.Continent, 2);
    v.Wae = PrefixText(e.WaePrefix, 6);
    if (o.FourCharLocators && v.Locator.size() == 4) v.Locator = PrefixText(e.Locator, 6);
}

// The prefix entries of the DXCC prefixes met in a run: the table does not change meanwhile, and a
// logbook holds few prefixes in many QSOs.
class TDxccEntries {
public:
    // FindPrefixEntry's answer for the prefix: true and its entry when there is one.
    bool Find(const std::string& dxccPrefix, TPrefixRecord& entry) {
        const auto [it, made] = Known.try_emplace(dxccPrefix);
        if (made) it->second.first = FindPrefixEntry(dxccPrefix, &it->second.second) == 0;
        if (it->second.first) entry = it->second.second;
        return it->second.first;
    }

private:
    std::map<std::string, std::pair<bool, TPrefixRecord>> Known;
};

// The uniform form of each frequency text met in a run: most logbooks hold few frequencies in many
// QSOs, and a QSO logged with its band alone holds that band's frequency.
class TFrequencyForms {
public:
    // False when the text is no number.
    bool Form(const std::string& text, std::string& formatted) {
        if (Known.size() > 65536) Known.clear();
        const auto [it, made] = Known.try_emplace(text);
        if (made) {
            // A stored frequency is in MHz already; only its form is made uniform, its value stays:
            // five decimals at least, and every further decimal it was written with.
            double mhz = 0;
            int code = 0;
            ValReal(text, mhz, code);
            it->second.first = code == 0;
            const int decimals = std::clamp(FrequencyTextDecimals(text), 5, MaxFrequencyDecimals);
            if (code == 0)
                it->second.second =
                    TrimWhite(FormatRealPicture("##########." + std::string(size_t(decimals), '#'), mhz));
        }
        if (it->second.first) formatted = it->second.second;
        return it->second.first;
    }

private:
    std::unordered_map<std::string, std::pair<bool, std::string>> Known;
};

// The forms pass 1 makes uniform whatever is ticked: the IOTA reference loses its hyphen, the
// frequencies (written at once) get five decimals or more.
void UniformForms(TQsoValues& v, TFrequencyForms& forms) {
    const size_t hyphen = v.Iota.find('-');
    if (hyphen != std::string::npos) v.Iota.erase(hyphen, 1);
    std::string formatted;
    for (TQsoFieldNo field : {TQsoFieldNo(18), TQsoFieldNo(41)}) {
        const std::string text = F(field);
        if (!text.empty() && forms.Form(text, formatted) && formatted != text) Put(field, formatted);
    }
}

void PrefixPart(TQsoValues& v, const TReconcileChoices& o, TDxccEntries& entries, TPrefixAnswers& answers,
                TFrequencyForms& forms) {
    UniformForms(v, forms);
    const bool suffixOn = GetCallsignSuffixFlag(v.Call) != 0;
    const bool lookup = !v.Fixed && suffixOn;
    std::string oldCountry = "???";
    TPrefixRecord oldEntry{};
    const bool oldKnown = !v.Dxcc.empty() && entries.Find(v.Dxcc, oldEntry);
    if (oldKnown) oldCountry = OemToAnsiUmlauts(PrefixText(oldEntry.CountryName, 30));
    bool found = false;
    TPrefixRecord entry{};
    if (lookup && PrefixFile != nullptr) {
        const TDayNumber day = DayOf(v.Date);
        // Without the question an answer holds for every QSO of the call: it is looked up once.
        const auto resolve = [&](const std::string& text) {
            int answered = 0;
            return o.DxccMenu ? ResolveCallPrefix(text, day, 1, answered) : answers.Resolve(text, day);
        };
        const bool saved = AskForAmbiguousDxcc;
        AskForAmbiguousDxcc = o.DxccMenu;
        // Calls without a "/" find their whole-call entry in the prefix lookup's own exception step.
        const int result = ResolveLoggedCallBy(
            v.Call,
            [&](const std::string& call) {
                return call.find('/') != std::string::npos && answers.WholeCall(call);
            },
            resolve);
        AskForAmbiguousDxcc = saved;
        found = result == 0 && PrefixBuffer != nullptr;
        if (found) entry = *PrefixBuffer;
    }
    if (!found) {
        // A DXCC fixed by hand is never cleared, whatever the call's suffix says.
        if (!v.Fixed) v.Dxcc = v.Wae = v.Cq = v.Itu = "";
    } else {
        const std::string proposed = PrefixText(entry.DxccPrefix, 6);
        if (!v.Dxcc.empty() && v.Dxcc != proposed) {
            bool takeAll = false;
            if (o.DxccQuestion) {
                takeAll = AskYesNo("Zu folgendem QSO schl\xE4gt das Programm ein anderes DXCC vor:\r\n" + v.Date +
                                   " - " + v.Call + " - " + v.Qth + "\r\nDXCC bisher:" + v.Dxcc + "(" + oldCountry +
                                   ")  --> Vorschlag:" + proposed + "(" +
                                   OemToAnsiUmlauts(PrefixText(entry.CountryName, 30)) + ")");
            } else {
                takeAll = o.Dxcc;
            }
            if (takeAll)
                TakeEntry(v, entry, true, o);
            else if (oldKnown)
                TakeEntry(v, oldEntry, false, o);
        } else {
            TakeEntry(v, entry, true, o);
        }
    }
    if (IsDefaultLocator(v.Locator)) v.Locator.clear();
    v.Dok = UpperCaseDe(v.Dok);
    v.Ldk = UpperCaseDe(v.Ldk);
}

// Base letters of U+0100..U+017F, '?' where there is none.
constexpr char LatinExtendedABase[] = "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKk?LlLlLlLlLl"
                                      "NnNnNnn??OoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz?";
static_assert(sizeof(LatinExtendedABase) == 0x80 + 1);

// Name and QTH as the logbook keeps them, in Windows-1252. A text that is UTF-8 (it has a multibyte
// sequence and nothing malformed) is decoded; a letter Windows-1252 lacks keeps its base letter.
// Anything else is left alone: it is Windows-1252 already.
std::string StoredText(const std::string& text) {
    std::string out;
    bool multibyte = false;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const int extra = lead < 0x80             ? 0
                          : (lead & 0xE0) == 0xC0 ? 1
                          : (lead & 0xF0) == 0xE0 ? 2
                          : (lead & 0xF8) == 0xF0 ? 3
                                                  : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return text;
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) return text;
            cp = (cp << 6) | (c & 0x3F);
        }
        multibyte = multibyte || extra > 0;
        uint8_t byte = UnicodeToCp1252(cp);
        if (byte == '?' && cp >= 0x100 && cp < 0x180)
            byte = static_cast<uint8_t>(LatinExtendedABase[cp - 0x100]);
        out += static_cast<char>(byte);
        i += 1 + static_cast<size_t>(extra);
    }
    return multibyte ? out : text;
}

// Pass 1's changes to the call-list record in the buffer.
void CallListPass1(const TQsoValues& v, const std::string& home, const std::string& prefixPart) {
    if (!v.Dok.empty() && ListExtraField(6).empty()) ListExtraFieldPut(6, v.Dok);
    if (!v.Ldk.empty() && ListExtraField(14).empty()) ListExtraFieldPut(14, v.Ldk);
    if (!v.Name.empty()) ListExtraFieldPut(4, IsClubCall(v.Call) ? std::string() : StoredText(v.Name));
    if (home == prefixPart && !EndsWith(v.Call, "/M") && !EndsWith(v.Call, "/MM") && !EndsWith(v.Call, "/P")) {
        if (!v.Qth.empty()) ListExtraFieldPut(15, StoredText(v.Qth));
        if (!v.Locator.empty() && !IsDefaultLocator(v.Locator)) ListExtraFieldPut(7, v.Locator);
    }
}

// The bytes of the record in the buffer, valid until the buffer changes.
std::string_view CallListBufferBytes() {
    return {reinterpret_cast<const char*>(CallListBuffer),
            static_cast<size_t>(TaggedRecordLength(*CallListBuffer))};
}

// The call-list records pass 1 starts for calls the list lacks. A new record with its fourteen keys
// added per new call while the logbook is walked cost more than the rest of the pass: the records are
// kept here and added when the pass ends, in the order of their calls, without index work where
// that pays (see AddAll) and indexed in one sorted pass. Nothing reads them from the file before.
// Those added at the end serve the second pass as well (ParkedCallList), which then finds their calls
// here, not in the file.
class TNewCallListRecords {
public:
    // Puts the record kept for the call into the buffer.
    bool Load(const std::string& home) {
        std::string_view bytes;
        if (!Records.Find(PadStr(home, 10), bytes)) return false;
        CallListFile->ClearRecord();
        std::memcpy(CallListBuffer, bytes.data(), bytes.size());
        return true;
    }
    void Keep(const std::string& home) {
        const std::string_view bytes = CallListBufferBytes();
        if (!Records.Put(PadStr(home, 10), bytes)) {
            // Not to be kept: added now, as the pass's end adds the others.
            CallListFile->SetVarRecLength(static_cast<uint16_t>(bytes.size()));
            CallListFile->AddRecord();
            DbShellStatus = 0;
            return;
        }
        // Bounds the memory of a longer run (about 200 bytes a call); the records added early are
        // found in the file.
        if (Records.Size() >= MaxKept) AddAll();
    }

    // keep: the records stay here as the file holds them (those not added are dropped), for the
    // second pass to find without a look-up in the file.
    void AddAll(bool keep = false) {
        if (Records.Empty() || CallListFile == nullptr) return;
        // Without index work also into a list that holds records (the transfer adds some, and a long
        // pass adds early) while the new ones are at least a quarter of them: one sorted build of the
        // whole index then costs less than their fourteen keys added one by one.
        const int32_t held = CallListFile->RecordCount();
        DbShellStatus = 0;
        const bool keyless = held >= 0 && 4 * Records.Size() >= static_cast<size_t>(held) &&
                             CallListFile->BeginKeylessAdds(true);
        std::vector<std::string> refused;
        Records.InKeyOrder([&](const std::string& key, std::string_view bytes) {
            CallListFile->ClearRecord();
            std::memcpy(CallListBuffer, bytes.data(), bytes.size());
            CallListFile->SetVarRecLength(static_cast<uint16_t>(bytes.size()));
            CallListFile->AddRecord();
            if (DbShellStatus != 0 && keep) refused.push_back(key);
            DbShellStatus = 0;
        });
        bool whole = true;
        if (keyless) {
            CallListFile->EndKeylessAdds();
            whole = DbShellStatus == 0;
        }
        DbShellStatus = 0;
        if (!keep || !whole) {
            Records.Clear();
            return;
        }
        for (const std::string& key : refused)
            Records.Erase(key);
    }

    // Hands the records over (the pass that kept them ends) and takes those of another.
    TKeptCallRecords TakeRecords() { return std::move(Records); }
    void SetRecords(TKeptCallRecords records) { Records = std::move(records); }
    // The record of the call was written from the buffer (true), or its write failed and the file
    // is to be read for it again.
    void Rewritten(const std::string& home, bool written) {
        const std::string key = PadStr(home, 10);
        std::string_view bytes;
        if (!Records.Find(key, bytes)) return;
        if (written)
            Records.Put(key, CallListBufferBytes());
        else
            Records.Erase(key);
    }

private:
    // A file of a million distinct calls adds them in one go.
    static constexpr size_t MaxKept = size_t{1} << 20;
    TKeptCallRecords Records;
};

// Finds or starts the call-list record of the home call in the buffer: Found, or Started for a new
// record that is only in the buffer yet, or None.
enum class TCallListStart { None, Found, Started };

TCallListStart FindOrStartCallListRecord(const std::string& home, TNewCallListRecords& started) {
    if (CallListFile == nullptr || CallListBuffer == nullptr) return TCallListStart::None;
    if (started.Load(home)) return TCallListStart::Started;
    CallListFile->ReadFind(1, PadStr(home, 10));
    if (DbShellStatus == 0) return TCallListStart::Found;
    if (DbShellStatus != 1) return TCallListStart::None;
    CallListFile->ClearRecord();
    PutShortStr(CallListBuffer->Callsign, 14, home);
    if (CallListBufferHolds(home)) return TCallListStart::Started;
    // A call too long for its key is added as ever.
    return ReadOrAddCallListRecord(home) ? TCallListStart::Found : TCallListStart::None;
}

// Pass 1 on the call list: a new record is kept for the pass's end, a found one rewritten only when
// the QSO changed it.
void CallListOfQsoPass1(const TQsoValues& v, const std::string& home, const std::string& prefixPart,
                        TNewCallListRecords& started) {
    const TCallListStart start = FindOrStartCallListRecord(home, started);
    if (start == TCallListStart::None) return;
    const std::string before(start == TCallListStart::Found ? CallListBufferBytes() : std::string_view());
    CallListPass1(v, home, prefixPart);
    if (start == TCallListStart::Started)
        started.Keep(home);
    else if (CallListBufferBytes() != before)
        WriteCallListRecord(home);
}

void FillCallListFromBackground(const std::string& call) {
    struct TPair {
        uint8_t List, Data;
        bool Trim;
    };
    static const TPair pairs[] = {{1, 1, true},    {2, 2, true},    {3, 3, true},    {5, 6, true},
                                  {6, 7, true},    {14, 21, true},  {8, 15, false},  {9, 16, false},
                                  {10, 17, false}, {11, 18, false}, {12, 19, false}, {13, 20, false},
                                  {18, 11, false}, {19, 12, false}, {20, 13, false}, {21, 14, false}};
    for (const TPair& p : pairs) {
        const std::string list = ListExtraField(p.List);
        if (!(p.Trim ? TrimWhite(list) : list).empty()) continue;
        const std::string text = ExtraField(p.Data);
        if (!text.empty()) ListExtraFieldPut(p.List, text);
    }
    if (IsClubCall(call)) {
        ListExtraFieldPut(4, "");
    } else if (TrimWhite(ListExtraField(4)).empty()) {
        const std::string text = ExtraField(5);
        if (!text.empty()) ListExtraFieldPut(4, text);
    }
    const std::string locator = ExtraField(10);
    if (!locator.empty() && TrimWhite(ListExtraField(7)).size() < 6 && !IsDefaultLocator(TrimWhite(locator)))
        ListExtraFieldPut(7, locator);
}

// Returns 1 when the call-list record was rewritten, -1 when that failed, else 0.
int CallListPass2(TQsoValues& v, const std::string& home, const std::string& prefixPart,
                  const TReconcileChoices& o) {
    int rewritten = 0;
    if (CallDataFile != nullptr) {
        CallDataFile->ReadFind(1, PadStr(home, 10));
        if (DbShellStatus == 0) {
            FillCallListFromBackground(v.Call);
            rewritten = WriteCallListRecord(home) ? 1 : -1;
        }
        DbShellStatus = 0;
    }
    if ((TrimWhite(v.Locator).empty() || TrimWhite(v.Qth).empty()) && v.Call.find('/') == std::string::npos &&
        home == prefixPart && v.Call.size() > 2) {
        const std::string locator = ListExtraField(7);
        if (!IsDefaultLocator(TrimWhite(locator))) {
            if (TrimWhite(v.Locator).empty()) v.Locator = locator;
            if (TrimWhite(v.Qth).empty()) v.Qth = ListExtraField(15);
        }
    }
    if (v.Dok.empty()) v.Dok = FilterDokByCountry(ListExtraField(6), v.Dxcc, v.Call);
    if (o.DeleteDokOutsideDl && !v.Dxcc.empty() && v.Dxcc != OwnDxccPrefix) v.Dok.clear();
    if (v.Ldk.empty()) v.Ldk = ListExtraField(14);
    if (v.Name.empty()) v.Name = ListExtraField(4);
    const std::pair<TQsoFieldNo, uint8_t> numbers[] = {{23, 3}, {24, 1}, {25, 2}, {26, 5}, {27, 17}};
    const TLogbookDefinition& d = LogbookDefinition(1);
    const bool own = d.LayoutType == LayoutOwnFormat && LogbookFormatNameView(d) == OwnFormatName;
    for (const auto& [field, tag] : numbers) {
        // Without a column of its own the QSO's number is this very record's: nothing to copy.
        if (own && !HasCatalogueColumn(field)) continue;
        if (!F(field).empty()) continue;
        const std::string text = ListExtraField(tag);
        if (!text.empty()) Put(field, text);
    }
    return rewritten;
}

// The changes of one QSO: each goes into the protocol before the QSO is rewritten, and counts only
// once the rewrite took it.
struct TWriter {
    TProtocol& Protocol;
    const TQsoValues& Old;
    int32_t Pending = 0;
    void operator()(bool option, TQsoFieldNo field, const std::string& label, const std::string& oldValue,
                    const std::string& newValue) {
        if (!option || oldValue == newValue) return;
        // The line goes first: a QSO rewritten later is always in the protocol.
        Protocol.Line(ReconciliationLine(Old.Date, Old.Time, Old.Call, label, oldValue, newValue));
        if (oldValue.size() > 30) Protocol.Line(ReconciliationLongValueLine(oldValue));
        ++Pending;
        Put(field, newValue);
    }
};

void WriteDistance() {
    std::string locator = F(6).substr(0, 6);
    if (locator.empty()) locator = F(49);
    double km = 0;
    if (TrimWhite(locator) != "JO51") {
        std::string own = F(42);
        if (own.empty()) own = GetShortStr(reinterpret_cast<const uint8_t*>(&ProjectRecord()) + 3418, 6);
        if (own.empty()) own = OwnLocator;
        double bearing = 0, lon = 0;
        if (!LocatorDistance(own, locator, km, bearing, lon)) km = 0;
    }
    Put(68, FormatLongPicture("######", static_cast<int32_t>(std::lround(km))));
}

void ShowResult(int32_t changes) {
    if (changes < 1) {
        ShowInfo("Programm-Datenbestand aktualisiert.\r\n"
                 "Durch den Datenabgleich wurden keine \xC4nderungen im\r\n"
                 "QSO-Datenbestand durchgef\xFChrt.");
    } else {
        ShowInfo("Programm-Datenbestand aktualisiert.\r\n"
                 "Ein Protokoll der \xC4nderungen in den QSO befindet sich\r\n"
                 "im Quorvante-Verzeichnis in der Datei " +
                 std::string(ReconciliationLogName) +
                 ".\r\n"
                 "\xDC"
                 "ber die Funktion \"Datenabgleich\" k\xF6nnen diese \xC4nderungen\r\n"
                 "bei Bedarf r\xFC"
                 "ckg\xE4ngig gemacht werden.");
    }
}

// A run cut by a write that failed: what was done and what was not; never the end message.
void ShowCut(bool noRoom, const std::string& what) {
    ShowInfo(noRoom ? NoRoomOnDiskText(DataDirectory) + "\r\n" + what : what);
    // The refusal the engine noted is told with it.
    if (noRoom) ClearDbNoRoom();
}

int32_t BlockColour(uint8_t pass, const TReconcileFieldCount& first, const TReconcileFieldCount& second) {
    if (first.Empty == second.Empty) return pass == 1 ? 43520 : 65280;
    const int32_t percent = second.LookedAt > 0 ? second.Empty * 100 / second.LookedAt : 0;
    return ShadeColor(255, percent);
}

// The prefix answers of the import's preparation, kept for the first pass of the reconciliation the
// import starts next on the logbook it filled: it then looks up only the calls the preparation
// skipped. The import's runs on the other logbooks marked for an update (they come first when their
// numbers are lower) leave them; a run outside the import drops them, as does the import's end.
struct TParkedAnswers {
    std::unique_ptr<TPrefixAnswers> Answers;
    int32_t Logbook = 0;
};
TParkedAnswers ParkedAnswers;
bool ImportRunning = false;

// The call-list records the first pass started, as it added them, for the second pass that follows
// it on the same logbook: their calls are not looked up in the file again. Any other run drops them.
struct TParkedCallList {
    TKeptCallRecords Records;
    int32_t Logbook = 0;
};
TParkedCallList ParkedCallList;

} // namespace

std::vector<std::string> ReconciliationHeader(const TReconcileChoices& o) {
    std::vector<std::string> lines = {"Datenabgleich-Protokoll", "", "", "Datum: " + FormatToday("dd.mm.yyyy"),
                                      "Zeit : " + FormatNowTime("hh:mm"), "", "", "Einstellungen:"};
    lines.push_back("Name: " + JaNein(o.Name));
    lines.push_back("QTH : " + JaNein(o.Qth));
    lines.push_back("Loc : " + JaNein(o.Locator));
    lines.push_back(Area1Label + " : " + JaNein(o.Dok));
    lines.push_back("DXCC: " + JaNein(o.Dxcc));
    lines.push_back("ITU : " + JaNein(o.Itu));
    lines.push_back("WAZ : " + JaNein(o.Waz));
    lines.push_back("WAE : " + JaNein(o.Wae));
    lines.push_back(Area2Label + " : " + JaNein(o.Ldk));
    lines.push_back("vierstellige Locator ersetzen: " + JaNein(o.FourCharLocators));
    lines.push_back("DXCC-Abfrage: " + JaNein(o.DxccQuestion));
    lines.push_back("");
    lines.push_back("#");
    return lines;
}

std::string ReconciliationLine(const std::string& dateText, const std::string& timeText, const std::string& call,
                               const std::string& label, const std::string& oldValue,
                               const std::string& newValue) {
    const std::string time = timeText.size() >= 5 ? timeText.substr(0, 5) : std::string();
    std::string line = Fit(dateText, 10) + "  " + Fit(time, 5) + "     " + Fit(call, 14) + "  " + Fit(label, 9) +
                       "  alt: " + Fit(oldValue, 30) + "neu: " + newValue;
    if (line.size() > 255) line.resize(255);
    return line;
}

std::string ReconciliationLongValueLine(const std::string& oldValue) {
    return "+alt: " + oldValue;
}

TReconcileFieldCount CountReconciledFields(const TReconcileChoices& o) {
    TReconcileFieldCount count;
    auto look = [&count](bool on, TQsoFieldNo field) {
        if (!on) return;
        ++count.LookedAt;
        if (TrimWhite(F(field)).empty()) ++count.Empty;
    };
    look(true, 5);
    look(o.Dxcc, 3);
    look(o.Wae, 11);
    look(o.Waz, 4);
    look(o.Itu, 21);
    look(o.Locator, 6);
    look(o.Dok, 7);
    look(o.Ldk, 69);
    look(o.Name, 19);
    look(o.Qth, 20);
    return count;
}

namespace {

struct TReconcileFile {
    bool (*Open)();
    void (*Close)();
};

const TReconcileFile ReconcileFiles[] = {
    {[] { return OpenQsoFile(1, 1); }, [] { CloseQsoFile(1, 1); }},
    {OpenDokFile, CloseDokFile},
    {OpenLdkFile, CloseLdkFile},
    {OpenIotaFile, CloseIotaFile},
    {OpenPrefixFile, ClosePrefixFile},
    {OpenCallDataFile, CloseCallDataFile},
    {OpenCallListFile, CloseCallListFile},
    {OpenOwnPrefixFile, CloseOwnPrefixFile},
    {OpenSpecialPrefixFile, CloseSpecialPrefixFile},
};
constexpr int ReconcileFileCount = static_cast<int>(std::size(ReconcileFiles));

} // namespace

bool OpenReconciliationFiles() {
    for (int i = 0; i < ReconcileFileCount; ++i) {
        if (ReconcileFiles[i].Open()) continue;
        for (int j = i - 1; j >= 0; --j)
            ReconcileFiles[j].Close();
        return false;
    }
    return true;
}

void CloseReconciliationFiles() {
    for (int i = ReconcileFileCount - 1; i >= 0; --i)
        ReconcileFiles[i].Close();
}

int ReconcileLogbook(uint8_t pass, TProgressBarControl* bar, TProgressLabelControl* label, int32_t blockSize,
                     TReconcileDisplay* display, bool report, int32_t& changes, const TReconcileChoices& options) {
    TParkedCallList parked = std::move(ParkedCallList);
    ParkedCallList = TParkedCallList{};
    if (!OpenReconciliationFiles()) return 0;
    TProtocol protocol;
    if (protocol.Open(pass == 1) && pass == 1) {
        for (const std::string& line : ReconciliationHeader(options))
            protocol.Line(line);
        protocol.Write();
    }
    const std::string passText = std::to_string(pass);
    if (label != nullptr) {
        label->SetCaption("Datenabgleich (" + passText + ")");
        label->SetVisible(true);
        label->Repaint();
    }
    const int32_t total = QsoCount(1, 1);
    if (bar != nullptr) {
        bar->SetMax(std::max<int32_t>(1, total));
        bar->SetPosition(0);
        bar->SetVisible(true);
    }
    TBlockCursor blocks{display, std::max<int32_t>(1, blockSize), 0};
    TDxccEntries dxccEntries;
    TFrequencyForms frequencyForms;
    TPrefixAnswers prefixAnswers;
    if (pass == 1 && (!ImportRunning || ParkedAnswers.Logbook == CurrentProject->ProjectNumber)) {
        if (ImportRunning && ParkedAnswers.Answers != nullptr) prefixAnswers = std::move(*ParkedAnswers.Answers);
        ForgetImportPrefixAnswers();
    }
    TProgressPace pace;
    TNewCallListRecords newCallListRecords;
    if (pass == 2 && parked.Logbook == CurrentProject->ProjectNumber)
        newCallListRecords.SetRecords(std::move(parked.Records));
    int32_t counter = 0;
    int32_t failed = 0; // QSOs whose rewrite failed for another reason than a full disk
    bool cut = !protocol.Whole(), noRoom = protocol.NoRoomLeft();
    // A write refused before the run (the logbook's close on the way here) stops it before any change.
    if (DbNoRoomNoted()) cut = noRoom = true;
    bool currentStored = false; // the QSO counted last was stored before the run stopped
    FirstQsoBySort(1, 2, 1);
    while (!cut && DbShellStatus == 0 && !ImportCancelFlag) {
        ++counter;
        // The counts only colour the block display.
        const TReconcileFieldCount first =
            display != nullptr ? CountReconciledFields(options) : TReconcileFieldCount{};
        TQsoValues v = ReadValues(pass);
        const TQsoValues old = v;
        if (counter % 10 == 0 && pace.Due()) {
            if (bar != nullptr) bar->SetPosition(counter);
            if (label != nullptr)
                label->SetCaption("Datenabgleich (" + passText + "): " + FormatLongPicture("########", counter));
            LetImportMessagesThrough();
        }
        if (pass == 1) PrefixPart(v, options, dxccEntries, prefixAnswers, frequencyForms);
        std::string home, prefixPart;
        GetCallsignPart(v.Call, CallPartHome, home);
        GetCallsignPart(v.Call, CallPartPrefix, prefixPart);
        if (!home.empty()) {
            if (pass == 1) {
                CallListOfQsoPass1(v, home, prefixPart, newCallListRecords);
            } else if (newCallListRecords.Load(home)) {
                if (const int rewritten = CallListPass2(v, home, prefixPart, options); rewritten != 0)
                    newCallListRecords.Rewritten(home, rewritten > 0);
            } else if (ReadOrAddCallListRecord(home)) {
                CallListPass2(v, home, prefixPart, options);
            }
        }
        DbShellStatus = 0;
        const int64_t protocolBefore = protocol.Size();
        TWriter write{protocol, old};
        if (pass == 1) {
            write(options.Dxcc, 3, "DXCC", old.Dxcc, v.Dxcc);
            write(options.Wae, 11, "WAE", old.Wae, v.Wae);
            // After an import a continent the file gave stays: the prefix table knows a call's
            // usual entity only (a KC4 station in Antarctica is no North American one).
            write(!ImportRunning || old.Continent.empty(), 5, "Continent", old.Continent, v.Continent);
            write(options.Waz, 4, "WAZ", old.Cq, v.Cq);
            write(options.Itu, 21, "ITU", old.Itu, v.Itu);
            if (old.Iota != v.Iota) Put(10, v.Iota);
            write(options.Locator, 6, "Loc", old.Locator, v.Locator);
        } else {
            v.Name = StoredText(v.Name);
            v.Qth = StoredText(v.Qth);
            write(options.Dok, 7, Area1Label, old.Dok, v.Dok);
            write(options.Ldk, 69, Area2Label, old.Ldk, v.Ldk);
            write(options.Name, 19, "Name", old.Name, v.Name);
            write(options.Qth, 20, "QTH", old.Qth, v.Qth);
            write(options.Locator, 6, "Loc", old.Locator, v.Locator);
        }
        WriteDistance();
        // A change the protocol could not take is not made: the undo would not know it.
        if (!protocol.Write()) {
            protocol.TakeBack(protocolBefore);
            cut = true;
            noRoom = protocol.NoRoomLeft();
            break;
        }
        UpdateQso(1, 1);
        if (DbShellStatus != 0) {
            const bool full = DbNoRoomOnDisk();
            DbShellStatus = 0;
            // The protocol lists what was stored, nothing else.
            protocol.TakeBack(protocolBefore);
            if (full) {
                cut = true;
                noRoom = true;
                break;
            }
            ++failed;
        } else {
            changes += write.Pending;
            // Stored, but the disk refused a write on the way (a page the update pushed out): no
            // further QSO goes onto it.
            if (DbNoRoomNoted()) {
                cut = noRoom = currentStored = true;
                break;
            }
        }
        DbShellStatus = 0;
        if (display != nullptr) {
            const TReconcileFieldCount second = CountReconciledFields(options);
            blocks.Draw(BlockColour(pass, first, second));
            if (counter % 2 == 0) display->DisplayRepaint();
        }
        NextQsoBySort(1, 2, 1);
    }
    DbShellStatus = 0;
    if (pass == 1) {
        newCallListRecords.AddAll(true);
        ParkedCallList.Records = newCallListRecords.TakeRecords();
        ParkedCallList.Logbook = CurrentProject->ProjectNumber;
    }
    // Every change the run made is on the disk before any message counts it: a list that holds the
    // logbook open keeps the close below from writing what the run left in memory.
    if (bool full = false; !SettleAllDbFiles(&full)) {
        if (!cut) currentStored = true;
        cut = true;
        noRoom = noRoom || full;
    }
    DbShellStatus = 0;
    CloseReconciliationFiles();
    // The close could not write what the run left in the buffers.
    if (!cut && DbNoRoomNoted()) cut = noRoom = currentStored = true;
    if (label != nullptr) label->SetVisible(false);
    if (bar != nullptr) bar->SetVisible(false);
    if (cut || failed > 0) {
        // Never "aktualisiert". Cut at the QSO counted last: it and every QSO after it are as they were,
        // unless it was stored.
        const int32_t notDone =
            failed + (!cut             ? 0
                      : currentStored ? std::max<int32_t>(0, total - counter)
                                      : std::min<int32_t>(std::max<int32_t>(0, total),
                                                          std::max<int32_t>(1, total - std::max<int32_t>(counter, 1) + 1)));
        const std::string done = std::to_string(changes), notDoneText = std::to_string(notDone);
        ShowCut(noRoom, LangStr(std::string(cut ? "Der Datenabgleich wurde abgebrochen: "
                                                : "Der Datenabgleich ist nicht vollst\xE4ndig: ") +
                                    done +
                                    " \xC4nderungen wurden gespeichert, " + notDoneText +
                                    " QSOs wurden nicht aktualisiert.\r\nDie gespeicherten \xC4nderungen "
                                    "stehen im Protokoll " + std::string(ReconciliationLogName) + ".",
                                std::string(cut ? "The reconciliation was stopped: "
                                                : "The reconciliation is incomplete: ") +
                                    done + " changes were stored, " +
                                    notDoneText + " QSOs were not updated.\r\nThe stored changes are in the "
                                    "protocol " + std::string(ReconciliationLogName) + "."));
        return 0;
    }
    if (report && pass == 2) ShowResult(changes);
    return 1;
}

struct TReconcileAhead::TState {
    bool PrefixesOpen = false, OwnOpen = false, SpecialOpen = false;
    TDxccEntries Entries;
    TFrequencyForms Forms;
    TPrefixAnswers Answers;
    int32_t Logbook = 0;
};

TReconcileAhead::TReconcileAhead() : State(std::make_unique<TState>()) {
    ForgetImportPrefixAnswers();
    State->PrefixesOpen = OpenPrefixFile();
    State->OwnOpen = OpenOwnPrefixFile();
    State->SpecialOpen = OpenSpecialPrefixFile();
}

TReconcileAhead::~TReconcileAhead() {
    ParkedAnswers.Answers = std::make_unique<TPrefixAnswers>(std::move(State->Answers));
    ParkedAnswers.Logbook = State->Logbook;
    if (State->SpecialOpen) CloseSpecialPrefixFile();
    if (State->OwnOpen) CloseOwnPrefixFile();
    if (State->PrefixesOpen) ClosePrefixFile();
}

void TReconcileAhead::Prepare() {
    TQsoValues v = ReadValues(1);
    const TQsoValues old = v;
    State->Logbook = CurrentProject->ProjectNumber;
    // A continent the QSO brings is left to the reconciliation, which writes it into its protocol;
    // then nothing here needs the call's entry.
    if (old.Continent.empty())
        PrefixPart(v, TReconcileChoices{}, State->Entries, State->Answers, State->Forms);
    else
        UniformForms(v, State->Forms);
    if (old.Iota != v.Iota) Put(10, v.Iota);
    if (old.Continent.empty() && !v.Continent.empty()) Put(5, v.Continent);
    WriteDistance();
}

void ShowReconciliationResult(int32_t changes) {
    ShowResult(changes);
}

namespace {
int32_t ImportRunChanges = 0;
}

int32_t LastImportReconciliationChanges() {
    return ImportRunChanges;
}

bool ReconcileLogbookForImport(uint8_t pass, TProgressBarControl* bar, TProgressLabelControl* label,
                               uint8_t option, uint8_t& stop, const TReconcileChoices& choices) {
    int32_t& changes = ImportRunChanges;
    if (pass == 1) changes = 0;
    if (stop != 0) ImportCancelFlag = true;
    ImportRunning = true;
    const int result = ReconcileLogbook(pass, bar, label, 1, nullptr, option != 0, changes, choices);
    ImportRunning = false;
    if (ImportCancelFlag) stop = 1;
    return result == 1;
}

void ForgetImportPrefixAnswers() {
    ParkedAnswers = TParkedAnswers{};
}

// ---- undo ----

namespace {

std::string Column(const std::string& line, size_t from, size_t to) {
    if (line.size() < from) return std::string();
    return TrimWhite(line.substr(from - 1, to - from + 1));
}

int FieldOfLabel(const std::string& label) {
    static const std::pair<const char*, int> labels[] = {{"DXCC", 3}, {"WAE", 11}, {"Continent", 5}, {"WAZ", 4},
                                                         {"ITU", 21}, {"Loc", 6},  {"Name", 19},     {"QTH", 20}};
    for (const auto& [text, field] : labels)
        if (label == text) return field;
    if (label == TrimWhite(Area1Label.substr(0, 9))) return 7;
    return 0;
}

// Call, date and hh:mm of every QSO -> its QSO numbers in walk order.
using TQsoIndex = std::map<std::tuple<std::string, std::string, std::string>, std::vector<int32_t>>;

TQsoIndex IndexLogbook() {
    TQsoIndex index;
    if (LogbookFile == nullptr) return index;
    LogbookFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const std::string time = F(44);
        index[{TrimWhite(F(2)), TrimWhite(F(1)), TrimWhite(time.substr(0, std::min<size_t>(5, time.size())))}]
            .push_back(LogbookQso->QsoNumber);
        LogbookFile->ReadNext(1);
    }
    DbShellStatus = 0;
    return index;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return true;
}

} // namespace

TUndoResult UndoReconciliation(TProgressBarControl* bar, TProgressLabelControl* label) {
    TUndoResult result;
    const std::string path = LogPath();
    std::vector<std::string> lines;
    if (!OsFileExists(path) || !ReadLines(path, lines)) {
        ShowInfo("Kein Abgleichprotokoll vorhanden.");
        return result;
    }
    result.Found = true;
    if (!OpenQsoFile(1, 1)) return result;
    if (label != nullptr) {
        label->SetCaption("R\xFC"
                          "cknahme");
        label->SetVisible(true);
    }
    if (bar != nullptr) {
        bar->SetMax(1000);
        bar->SetPosition(0);
        bar->SetVisible(true);
    }
    const TQsoIndex index = IndexLogbook();
    size_t i = 0;
    while (i < lines.size() && lines[i] != "#")
        ++i;
    // The change lines with their whole old values, in protocol order.
    struct TChange {
        std::string Line, Old;
    };
    std::vector<TChange> changes;
    for (++i; i < lines.size() && !lines[i].empty(); ++i) {
        if (lines[i][0] == '+') continue; // a whole old value, taken with its change line
        TChange change{lines[i], Column(lines[i], 55, 84)};
        if (i + 1 < lines.size() && StartsWith(lines[i + 1], "+alt: ")) change.Old = lines[i + 1].substr(6);
        changes.push_back(std::move(change));
    }
    // Last change first: a field that both passes changed ends with the value it had before pass 1.
    // A write refused on the way here (the logbook's close) stops the undo before any change.
    result.NoRoom = DbNoRoomNoted();
    for (auto it = changes.rbegin(); it != changes.rend() && !result.NoRoom; ++it) {
        const std::string& line = it->Line;
        ++result.Lines;
        if (result.Lines % 10 == 0) {
            if (bar != nullptr) bar->SetPosition(result.Lines % 1000);
            if (label != nullptr)
                label->SetCaption("R\xFC"
                                  "cknahme: " +
                                  FormatLongPicture("########", result.Lines));
            LetImportMessagesThrough();
        }
        const int field = FieldOfLabel(Column(line, 39, 47));
        const auto found = index.find({Column(line, 23, 36), Column(line, 1, 10), Column(line, 13, 17)});
        if (found == index.end()) {
            ++result.NotFound;
            continue;
        }
        if (field == 0) continue;
        LogbookFile->ReadFind(1, LongToKey5(found->second.front()));
        if (DbShellStatus != 0) {
            DbShellStatus = 0;
            ++result.NotFound;
            continue;
        }
        Put(static_cast<TQsoFieldNo>(field), it->Old);
        UpdateQso(1, 1);
        if (DbShellStatus == 0) {
            ++result.Restored;
            // Taken back, but the disk refused a write on the way.
            result.NoRoom = DbNoRoomNoted();
        } else {
            ++result.Failed;
            result.NoRoom = DbNoRoomOnDisk();
        }
        DbShellStatus = 0;
        // A full disk takes no further change back.
        if (result.NoRoom) break;
    }
    // The changes taken back are on the disk before the protocol goes and the message says so.
    bool full = false;
    const bool settled = SettleAllDbFiles(&full);
    if (full) result.NoRoom = true;
    DbShellStatus = 0;
    CloseQsoFile(1, 1);
    // The close could not write what the undo left in the buffers.
    if (DbNoRoomNoted()) result.NoRoom = true;
    if (bar != nullptr) bar->SetPosition(1000);
    if (result.Failed > 0 || result.NoRoom || !settled) {
        // The protocol stays: the undo runs again from it once there is room, and ends where it would
        // have ended.
        const int32_t notDone = static_cast<int32_t>(changes.size()) - result.Restored;
        const std::string done = std::to_string(result.Restored), notDoneText = std::to_string(notDone);
        ShowCut(result.NoRoom, LangStr("Die R\xFC"
                                       "cknahme wurde abgebrochen: " + done + " \xC4nderungen wurden "
                                       "zur\xFC"
                                       "ckgenommen, " + notDoneText + " nicht.\r\nDas Abgleichprotokoll "
                                       "bleibt erhalten; die R\xFC"
                                       "cknahme kann wiederholt werden.",
                                       "The undo was stopped: " + done + " changes were taken back, " +
                                           notDoneText + " were not.\r\nThe protocol is kept; the undo "
                                           "can be run again."));
        return result;
    }
    (void)unlink(path.c_str());
    ShowInfo("R\xFC"
             "cknahme ist erfolgt.");
    return result;
}

// ---- renumbering ----

namespace {

std::string LogbookBaseName() {
    return LogbookQsoFileName("LB3");
}

void RemoveScratch(const std::string& base) {
    for (const char* ext : {".DAT", ".IX"}) {
        const std::string path = OsResolveFileName(DataDirectory + base + ext);
        (void)unlink(path.c_str());
    }
}

void SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    ::close(fd);
}

void SyncDirectory() {
    const int fd = ::open(DataDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    ::close(fd);
}

// Opens the copy-view pair on the scratch logbook: the logbook's keys under another file name.
bool OpenScratchLogbook() {
    const int32_t saved = CurrentLogbookNumber;
    CurrentLogbookNumber = 99999;
    const bool ok = OpenCopyViewQsoFile();
    CurrentLogbookNumber = saved;
    return ok && SecondLogbookFile != nullptr;
}

} // namespace

std::string RenumberScratchName() {
    return "LB399999";
}

bool RenumberQsos(TProgressBarControl* bar, TProgressLabelControl* label) {
    if (LogFormatOf(LogbookDefinition(1)) != TLogFormat::OwnFiles) return false;
    const std::string base = LogbookBaseName();
    const std::string scratch = RenumberScratchName();
    if (base == scratch || SecondLogbookFile != nullptr) return false;
    if (!OpenQsoFile(1, 1)) return false;
    const int32_t count = QsoCount(1, 1);
    if (label != nullptr) {
        label->SetCaption("Nummerierung");
        label->SetVisible(true);
        label->Repaint();
    }
    if (bar != nullptr) {
        bar->SetMax(std::max<int32_t>(1, 2 * count));
        bar->SetPosition(0);
        bar->SetVisible(true);
    }
    RemoveScratch(scratch); // left by a run that died
    if (!OpenScratchLogbook()) {
        CloseQsoFile(1, 1);
        return false;
    }
    SecondLogbookFile->SetAutoFlush(false);
    int32_t read = 0, added = 0;
    bool ok = true;
    LogbookFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        ++read;
        std::memcpy(SecondLogbookQso, LogbookQso, sizeof(TQsoRecord));
        SecondLogbookQso->DeleteMark = 0;
        SecondLogbookQso->QsoNumber = 0;
        SecondLogbookFile->SetVarRecLength(QsoRecordLength(*SecondLogbookQso));
        SecondLogbookFile->AddRecord();
        if (DbShellStatus != 0) {
            ok = false;
            break;
        }
        ++added;
        if (read % 100 == 0) {
            if (bar != nullptr) bar->SetPosition(read);
            LetImportMessagesThrough();
        }
        LogbookFile->ReadNext(1);
    }
    DbShellStatus = 0;
    // The new logbook is counted by its index before it may replace the old one.
    int32_t built = 0;
    SecondLogbookFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        ++built;
        SecondLogbookFile->ReadNext(1);
    }
    DbShellStatus = 0;
    ok = ok && added == read && built == read;
    CloseCopyViewQsoFile();
    if (!ok) {
        CloseQsoFile(1, 1);
        RemoveScratch(scratch);
        return false;
    }
    // Every user of the logbook lets go while the files are swapped (the main window's lists first),
    // and opens it again afterwards.
    if (CloseDataFilesHook != nullptr) CloseDataFilesHook();
    int users = 0;
    while (LogbookFile != nullptr && users < 256) {
        CloseLogbookQsoFile();
        ++users;
    }
    const std::string scratchDat = OsResolveFileName(DataDirectory + scratch + ".DAT");
    const std::string scratchIx = OsResolveFileName(DataDirectory + scratch + ".IX");
    const std::string dat = OsResolveFileName(DataDirectory + base + ".DAT");
    const std::string ix = OsResolveFileName(DataDirectory + base + ".IX");
    SyncFile(scratchDat);
    SyncFile(scratchIx);
    // Old index first: until the data file is replaced, the old one without an index is rebuilt whole.
    (void)unlink(ix.c_str());
    SyncDirectory();
    ok = ::rename(scratchDat.c_str(), dat.c_str()) == 0;
    if (ok) (void)::rename(scratchIx.c_str(), (DataDirectory + base + ".IX").c_str());
    SyncDirectory();
    for (int i = 0; i < users; ++i)
        OpenLogbookQsoFile();
    CloseQsoFile(1, 1); // the use this run took
    if (OpenDataFilesHook != nullptr) OpenDataFilesHook();
    if (bar != nullptr) bar->SetPosition(2 * count);
    // The work logbook served the old way as the store; it is left empty as before.
    if (OpenQsoFile(1, 2)) {
        EraseQsoFile(1, 2);
        CloseQsoFile(1, 2);
    }
    DbShellStatus = 0;
    return ok;
}
