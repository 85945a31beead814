/*
 * Runs the logging session of one contest, from opening its log to the final score. The QSO being
 * worked on lives in the record buffer that ContestQsoRec() returns, which log reads also
 * overwrite, so methods save and restore it around searches; DbShellStatus tells how the last
 * database call ended. Open must succeed first and ends in PrepareNewQso. After that, leaving a
 * field moves Entry into the buffer, resolves prefix and multipliers, and may save the QSO, after
 * which PrepareNewQso sets up the next. Close renumbers the log, recounts it and works out the
 * score, in that order.
 */
#include "contest/contestlogger.h"
#include "contest/contestrenumber.h"

#include "components/locator.h"
#include "components/tagfields.h"
#include "contest/contestedition.h"
#include "contest/contestexport.h"
#include "contest/contestlayout.h"
#include "contest/morvikcalls.h"
#include "contest/contestpoints.h"
#include "core/messages.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/callrec.h"
#include "datafiles/catalog.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/keybuild.h"
#include "datafiles/prefixdate.h"
#include "engine/dbwrites.h"
#include "engine/diskroom.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>

// The hooks are optional: each call is guarded by a null test, so a program without a user
// interface can leave them unset.
void (*TContestLogger::BeepHook)() = nullptr;
void (*TContestLogger::RigPollHook)(TContestLogger& logger) = nullptr;
// During a renumbering the position runs up to the maximum, twice when both passes are reached; a
// position of -1 means the work has ended, whether it succeeded or failed.
void (*TContestLogger::RenumberProgressHook)(int32_t position, int32_t maximum) = nullptr;

namespace {

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

// Searches by station and the duplicate check go by this part of the call, so both sides of a
// comparison have to pass through here.
std::string HomeCall(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    return home;
}

// A record with a QsyBand marks a band change and is no contact. Both zero and a blank mean that
// no band is set.
bool IsQsy(const TContestQsoRec& qso) {
    return qso.QsyBand != 0 && qso.QsyBand != ' ';
}

bool IsNumberKind(int32_t kind) {
    return kind == ExchSerial || kind == ExchSerialPerMode || kind == ExchSerialPerBand;
}

// The blank in "59 " matters: SplitExchangeParts takes the first three characters as the report,
// so a report of two characters would swallow the first one of the next part.
std::string ProposedRst(const std::string& mode) {
    return mode == "CW" ? "599" : "59 ";
}

void Progress(int32_t position, int32_t maximum) {
    if (TContestLogger::RenumberProgressHook != nullptr)
        TContestLogger::RenumberProgressHook(position, maximum);
}

} // namespace

// ---- plain helpers ----

std::string AdjustRstForMode(const std::string& rst, const std::string& mode) {
    // The result needs three characters, because the third is read and written below. In CW "59"
    // becomes "599", while "5" stays as it is since its second place is blank. In SSB, PR and FM
    // "599" becomes "59 ". Other modes are only padded.
    std::string r = PadStr(rst, 3);
    if (mode == "CW") {
        if (r[2] == ' ' && r[1] != ' ') r[2] = '9';
    } else if (mode == "SSB" || mode == "PR" || mode == "FM") {
        r[2] = ' ';
    }
    return r;
}

// Joins the parts so that SplitExchangeParts can take them apart again, which needs a report of
// exactly three characters. An empty third part still gets its slash when a fourth follows: "599",
// "001", "" and "X" give "599001//X", and X comes back as the fourth part. Text beyond 20
// characters is dropped without notice.
std::string ComposeExchange(const std::string& rst, const std::string& part2, const std::string& part3,
                            const std::string& part4) {
    std::string text = rst + part2;
    if (!part3.empty() || !part4.empty()) text += "/" + part3;
    if (!part4.empty()) text += "/" + part4;
    return Cut(text, 20);
}

// Takes the report by position and the rest by slashes: "59 B12/JO31" gives "59 ", "B12", "JO31"
// and an empty fourth part. Slashes after the second one stay in the fourth part, so "599A/B/C/D"
// ends with "C/D".
std::array<std::string, 4> SplitExchangeParts(const std::string& exchange) {
    std::array<std::string, 4> parts;
    parts[0] = Cut(exchange, 3);
    // The length test is needed because substr throws when its start lies beyond the end of the
    // text.
    const std::string rest = exchange.size() > 3 ? exchange.substr(3) : std::string();
    const size_t slash = rest.find('/');
    parts[1] = rest.substr(0, slash);
    if (slash == std::string::npos) return parts;
    const std::string remainder = rest.substr(slash + 1);
    const size_t slash2 = remainder.find('/');
    parts[2] = remainder.substr(0, slash2);
    if (slash2 != std::string::npos) parts[3] = remainder.substr(slash2 + 1);
    return parts;
}

// Finds which running number, if any, goes out in the sent exchange. The first two positions are
// looked at and the first number kind wins; two-call contests have none.
int32_t SentNumberKind(const TContestDefinition& definition) {
    if (definition.TwoCallMode != 0) return ExchNone;
    for (size_t i = 0; i < 2; ++i)
        if (IsNumberKind(definition.SentKinds[i])) return definition.SentKinds[i];
    return ExchNone;
}

// Open and StoreHighestSentNumber walk these record arrays with SentSequenceSlots as the limit, so
// a change of size on one side alone must stop the build.
static_assert(sizeof(TContestConfigRec::HighestSentInBand) == SentSequenceSlots * sizeof(int32_t));
static_assert(sizeof(TContestConfigRec::HighestSentInModeClass) == SentSequenceSlots * sizeof(int32_t));

// Turns a band or mode class code into an array index: 'a' gives 1, 'z' gives 26, and every other
// code shares slot 0.
size_t SentSequenceSlot(char code) {
    return code >= 'a' && code <= 'z' ? static_cast<size_t>(code - 'a' + 1) : 0;
}

// Reads the number back out of the sent exchange text. The whole part must be digits: "007" gives
// 7, while "12A" leaves characters over and gives 0. Callers take 0 as "no number sent", so zero,
// negative and overflowing values end up there too.
int32_t SentRunningNumber(const TContestDefinition& definition, const TContestQsoRec& qso) {
    const int32_t kind = SentNumberKind(definition);
    if (kind == ExchNone) return 0;
    const std::array<std::string, 4> parts = SplitExchangeParts(GetSentExchange(qso));
    const std::string text = TrimWhite(definition.SentKinds[0] == kind ? parts[1] : parts[2]);
    int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && number > 0 ? number : 0;
}

// Cuts the prefix out of the call's own letters, without any prefix table. The first character is
// taken whatever it is, then everything up to and including the first digit, then the digits
// directly after it: "DL1ABC" gives "DL1", "2E0XYZ" gives "2E0" and "DL50AB" gives "DL50". A call
// without a later digit is taken whole, up to six characters.
std::string OwnCallPrefix(const std::string& call) {
    if (call.empty()) return std::string();
    std::string prefix(1, call[0]);
    size_t i = 1;
    auto digit = [&](size_t at) { return call[at] >= '0' && call[at] <= '9'; };
    while (i < call.size() && !digit(i))
        prefix += call[i++];
    if (i < call.size()) prefix += call[i++];
    while (i < call.size() && digit(i))
        prefix += call[i++];
    return Cut(prefix, 6);
}

// Accepts a time without seconds: five characters such as "12:34" are read as "12:34:00". Every
// failure comes back as -1, which ShowQsoInEntry displays as an empty time.
TTimeOfDay ContestTimeOfText(const std::string& text) {
    const TTimeOfDay seconds = ParseTimeSeconds("hh:mm:ss", text.size() == 5 ? text + ":00" : text);
    return seconds < 0 ? -1 : seconds;
}

std::string ExchangeNumber(int32_t number) {
    return FormatLongPicture("@@@", number);
}

// Zero, a blank, N and n count as not sent; any other mark reads as sent.
std::string QslSentLabel(char mark) {
    const bool no = mark == 0 || mark == ' ' || mark == 'N' || mark == 'n';
    return no ? "&QSL senden: nein" : "&QSL senden: ja";
}

// ---- TContestLogger ----

TContestLogger::TContestLogger(const TContestDefinition& definition, const TContestHeaderRec& header)
    : Definition(definition), Header(header), Mults(Definition, Header, Totals.MultsByBand) {}

// Only releases files. The last renumbering and the score belong to Close, so a session that
// should end with both has to call it before the object goes away.
TContestLogger::~TContestLogger() {
    CloseOldCallFiles();
    if (Opened) CloseContestQsoFile();
}

// The flags remember which files this object opened, so files opened elsewhere are left alone.
// Resetting them makes a second call, as from Close and then the destructor, do nothing.
void TContestLogger::CloseOldCallFiles() {
    if (FCallListOpened) CloseMorvikCallListFile();
    if (FCallDataOpened) CloseMorvikCallDataFile();
    if (FPrefixOpened) ClosePrefixFile();
    FCallListOpened = FCallDataOpened = FPrefixOpened = false;
}

void TContestLogger::Beep() const {
    if (BeepHook != nullptr) BeepHook();
}

// Counts the points of whatever the shared buffer holds, so the QSO has to be complete there
// before the call.
int64_t TContestLogger::QsoPoints() const {
    return ContestQsoPoints(Definition, Header, ContestQsoRec());
}

bool TContestLogger::Open() {
    if (!OpenContestQsoFile(Header.LogNumber)) return false;
    // Set right after the file opens, so that the destructor closes it even if the rest of the
    // preparation is not finished.
    Opened = true;
    TDbFile& f = *ContestLogFile;
    // QSY markers carry no multiplier data.
    HighestSentNumber = 0;
    HighestSentInBand = {};
    HighestSentInModeClass = {};
    if (ContestConfigFile != nullptr) {
        // The config buffer is shared as well, so its contents are put back after the lookup. A
        // missing record leaves all the highest numbers at zero, and negative stored values count
        // as zero.
        const TContestConfigRec kept = ContestConfigRec();
        ContestConfigFile->ReadFind(1, LongToKey5(Header.LogNumber));
        if (DbShellStatus == 0) {
            const TContestConfigRec& config = ContestConfigRec();
            HighestSentNumber = std::max<int32_t>(0, config.HighestSentNumber);
            for (size_t i = 0; i < SentSequenceSlots; ++i) {
                HighestSentInBand[i] = std::max<int32_t>(0, config.HighestSentInBand[i]);
                HighestSentInModeClass[i] = std::max<int32_t>(0, config.HighestSentInModeClass[i]);
            }
        }
        ContestConfigRec() = kept;
    }
    // One pass over the log does two jobs: it raises the highest sent numbers from the exchanges
    // and empties the multiplier fields of QSY markers. It comes after the config values are
    // loaded, since NoteSentNumber only ever raises them; the larger of config and log wins.
    f.ReadFirst(4);
    while (DbShellStatus == 0) {
        TContestQsoRec& r = ContestQsoRec();
        NoteSentNumber(r);
        if (IsQsy(r)) {
            for (auto* field : {&r.DxccPrefix, &r.Prefix, &r.Dok, &r.Locator})
                SetFieldStr(*field, "");
            SetFieldStr(r.Continent, "");
            SetFieldStr(r.DokTail, "");
            SetFieldStr(r.Mult3, "");
            SetFieldStr(r.CqZone, "");
            f.UpdateRecord();
        }
        f.ReadNext(4);
    }
    // If the last record of this index lacks one of its multiplier fields, or nothing can be read,
    // the log is rebuilt, which determines the multipliers of every QSO anew.
    f.ReadLast(19);
    if (DbShellStatus != 0 || FieldStr(ContestQsoRec().Mult1).empty() ||
        FieldStr(ContestQsoRec().Mult2).empty())
        RenumberLog();
    if (IsStandAloneContestProgram()) {
        // The stand-alone program has its prefix and call files open only while it logs.
        FPrefixOpened = OpenPrefixFile();
        FCallDataOpened = OpenMorvikCallDataFile();
        FCallListOpened = OpenMorvikCallListFile();
    }
    // The starting band is found in steps, each overruling the one before: the first band of the
    // definition, the automatic band for the current time, and further down the band of the last
    // log record.
    CurrentBand = Definition.Bands.empty() ? 'a' : Definition.Bands[0];
    if (Header.AutoBand != 0) {
        const char band = AutoBandOf(Definition, CurrentBand, UtcTodayDayNumber(), UtcNowSeconds());
        if (band != 0) CurrentBand = band;
    }
    ApplyLayoutToEntry(ContestLayoutOf(Definition, Header), Entry);
    // The first mode of the definition is the fallback. Of the start flags the last match wins, so
    // PR beats FM and FM beats SSB. CW is preferred only when no flag is set, and a mode the
    // contest does not have is never chosen.
    CurrentMode = Definition.ModeNames.empty() ? std::string() : Cut(Definition.ModeNames[0], 6);
    auto hasMode = [&](const char* mode) {
        return std::find(Definition.ModeNames.begin(), Definition.ModeNames.end(), mode) !=
               Definition.ModeNames.end();
    };
    if (Header.StartSsb != 0 && hasMode("SSB")) CurrentMode = "SSB";
    if (Header.StartFm != 0 && hasMode("FM")) CurrentMode = "FM";
    if (Header.StartPr != 0 && hasMode("PR")) CurrentMode = "PR";
    if (Header.StartSsb == 0 && Header.StartFm == 0 && Header.StartPr == 0 && hasMode("CW"))
        CurrentMode = "CW";
    // The full count also finds LastLogBand. If that differs from the band chosen above, logging
    // goes on where the log stopped, and the shorter rebuild fetches the figures of that band.
    RebuildTotals(true);
    if (LastLogBand != 0 && LastLogBand != CurrentBand) {
        CurrentBand = LastLogBand;
        RebuildTotals(false);
    }
    // Has to come last, because it proposes numbers and exchange from the band, the mode and the
    // highest sent numbers settled above.
    PrepareNewQso();
    return true;
}

// The order matters: the totals are counted from the renumbered log, the score is worked out from
// the totals, and both need the log file still open. A second call returns at once.
void TContestLogger::Close() {
    if (!Opened) return;
    CloseOldCallFiles();
    RenumberLog();
    RebuildTotals(true);
    RecalculateScore();
    CloseContestQsoFile();
    Opened = false;
}

// ---- entry check ----

void TContestLogger::TakeEntry() {
    // Moves the entry fields into the shared buffer. Band and mode are not read from Entry; they
    // stay as PrepareNewQso, SwitchBand or CheckCallOnExit set them.
    TContestQsoRec& q = ContestQsoRec();
    std::string call = Entry.Call;
    // A hyphen or blank inside a call is taken as a slash, so "DL1ABC-P" is stored as "DL1ABC/P".
    std::replace(call.begin(), call.end(), '-', '/');
    std::replace(call.begin(), call.end(), ' ', '/');
    // In two-call contests Mult3 carries the second call. In the others it is written back
    // unchanged.
    SetFieldStr(q.Mult3, IsTwoCall() ? Entry.Call2 : FieldStr(q.Mult3));
    // An unreadable date becomes -1, which CanSaveQso refuses.
    const TDayNumber day = ParseDayNumber("dd.mm.yyyy", Entry.Date);
    q.QsoDate = day < 0 ? -1 : day;
    q.QsoTime = ContestTimeOfText(Entry.Time);
    SetFieldStr(q.Call, Cut(TrimWhite(call), 12));
    const bool standAlone = IsStandAloneContestProgram();
    LastName = Cut(standAlone ? MorvikNameCase(Entry.Name) : ApplyNameCase(Entry.Name), 20);
    const std::string qth = Cut(standAlone ? MorvikNameCase(Entry.Qth) : ApplyNameCase(Entry.Qth), 20);
    // The stand-alone program never remembers a QTH.
    if (standAlone)
        LastQth.clear();
    else
        LastQth = qth;
    // Name and QTH share one field of 30 characters with a semicolon between them. A name of 20
    // characters leaves room for 9 characters of QTH; LastName and LastQth keep the longer texts
    // for display.
    SetFieldStr(q.NameQth, Cut(LastName + ";" + qth, 30));
    q.Frequency = static_cast<float>(Entry.Frequency);
    const std::string mode = FieldStr(q.Mode);
    // Two-call contests show the exchanges the other way round, so the rows change places here.
    // ShowQsoInEntry, EditOfBufferedQso and ApplyLoggedQsoChange make the same exchange and have
    // to stay in step.
    const auto& sentRow = IsTwoCall() ? Entry.RcvdRow : Entry.SentRow;
    const auto& rcvdRow = IsTwoCall() ? Entry.SentRow : Entry.RcvdRow;
    PutSentExchange(q,
                    ComposeExchange(AdjustRstForMode(sentRow[0], mode), sentRow[1], sentRow[2], sentRow[3]));
    PutRcvdExchange(q,
                    ComposeExchange(AdjustRstForMode(rcvdRow[0], mode), rcvdRow[1], rcvdRow[2], rcvdRow[3]));
    // Reads the received exchange back from the buffer, so it must follow PutRcvdExchange.
    CheckReceivedParts(false);
}

void TContestLogger::CheckReceivedParts(bool fromEditDialog) {
    TContestQsoRec& q = ContestQsoRec();
    // Spreads the received parts over the record's DOK, locator and zone fields, according to what
    // the contest expects in each position. Kind i belongs to part i + 1, because part 0 is the
    // report.
    const std::array<std::string, 4> parts = SplitExchangeParts(GetRcvdExchange(q));
    const std::string call = FieldStr(q.Call);
    static const TContestField rcvdFields[] = {TContestField::Rstr2, TContestField::Rstr3,
                                               TContestField::Rstr4};
    static const TContestField sentFields[] = {TContestField::Rsts2, TContestField::Rsts3,
                                               TContestField::Rsts4};
    for (size_t i = 0; i < 3; ++i) {
        const std::string& part = parts[i + 1];
        // TakeEntry runs whenever any field is left, so a faulty part is reported only while the
        // cursor is in its own field, or when the edit dialog asks.
        const bool focus =
            fromEditDialog || Entry.Focus == rcvdFields[i] || (IsTwoCall() && Entry.Focus == sentFields[i]);
        const ContestCode code = Header.ContestCode;
        switch (Definition.RcvdKinds[i]) {
        case ExchDok:
            // For calls that are not German the part is not looked at, and the DOK fields keep
            // what they hold.
            if (!IsGermanCall(call)) break;
            if (!IsValidDokOrArea(part, code)) {
                SetFieldStr(q.Dok, "");
                SetFieldStr(q.DokTail, "");
            } else if (part.size() == 3 && part[0] == 'J') {
                if (focus) ShowInfo("Fehler bei DOK-Angabe");
            } else {
                // Up to eight characters are kept, six in Dok and two in DokTail. Code that
                // compares a DOK has to join the two again, as CanSaveQso does.
                SetFieldStr(q.Dok, Cut(part, 6));
                SetFieldStr(q.DokTail, part.size() > 6 ? part.substr(6, 2) : std::string());
            }
            break;
        case ExchLocator:
        case ExchLocator6:
            if (fromEditDialog && part.size() <= 3) break;
            // A part that is valid but shorter than four characters meets neither branch: it is
            // not stored and gives no message, so a locator can be typed step by step.
            if (IsValidLocator(part) && part.size() >= 4) {
                SetFieldStr(q.Locator, Cut(part, 6));
                q.Distance = ContestDistanceKm(FieldStr(q.Locator));
            } else if (!IsValidLocator(part) && focus) {
                ShowInfo("Fehler bei Locator-Angabe");
                q.Distance = 0;
            }
            break;
        case ExchArea:
            if (IsValidDokOrArea(part, code)) {
                SetFieldStr(q.Dok, Cut(part, 6));
                SetFieldStr(q.DokTail, part.size() > 6 ? part.substr(6, 2) : std::string());
            } else {
                SetFieldStr(q.Dok, "");
                SetFieldStr(q.DokTail, "");
            }
            break;
        case ExchUsState:
            // CqZone serves as the store for the US state here and for the postcode area below,
            // depending on the contest. ApplyLoggedQsoChange relies on this when it compares the
            // field.
            SetFieldStr(q.CqZone, UsStateOrEmpty(part));
            break;
        case ExchPostcode:
            // Only the first two characters count, and a blank part does not wipe out a value
            // stored earlier.
            if (!TrimWhite(Cut(part, 2)).empty()) SetFieldStr(q.CqZone, Cut(part, 2));
            break;
        default:
            break;
        }
    }
}

void TContestLogger::FillDokFromCallData() {
    // Proposes a known DOK, but only while the record has none, so a typed one is not replaced.
    // The text goes into the received exchange; ShowQsoInEntry brings it to the screen, and the
    // next TakeEntry carries it on into Dok.
    TContestQsoRec& q = ContestQsoRec();
    if (!FieldStr(q.Dok).empty()) return;
    const std::string key = PadStr(HomeCall(FieldStr(q.Call)), 10);
    // Takes the exchange apart, replaces the part whose kind matches and joins it again, so the
    // report and the other parts survive.
    auto putInto = [&](int32_t kind, const std::string& dok) {
        std::array<std::string, 4> parts = SplitExchangeParts(GetRcvdExchange(q));
        for (size_t i = 0; i < 3; ++i)
            if (Definition.RcvdKinds[i] == kind) parts[i + 1] = dok;
        PutRcvdExchange(q, ComposeExchange(parts[0], parts[1], parts[2], parts[3]));
    };
    const bool standAlone = IsStandAloneContestProgram();
    auto fromCallList = [&]() {
        if (standAlone) return std::string();
        if (CallListFile == nullptr) return std::string();
        CallListFile->ReadFind(1, key);
        return DbShellStatus == 0 ? Cut(ListExtraField(6), 8) : std::string();
    };
    const auto& k = Definition.RcvdKinds;
    if (k[0] == ExchDok || k[1] == ExchDok) {
        std::string dok = fromCallList();
        if (standAlone) {
            // The call list's DOK, else the call data's DOK field taken whole.
            dok = MorvikLookUpDok(TrimWhite(key));
        } else if (dok.empty() && CallDataFile != nullptr) {
            // The second source is asked only when the call list had no DOK.
            CallDataFile->ReadFind(1, key);
            if (DbShellStatus == 0) dok = Cut(ExtraField(7), 8);
        }
        if (!dok.empty()) putInto(ExchDok, dok);
    }
    if (k[0] == ExchArea || k[1] == ExchArea) {
        const std::string dok = standAlone ? Cut(MorvikLookUpDok(TrimWhite(key)), 8) : fromCallList();
        if (!dok.empty()) putInto(ExchArea, dok);
    }
}

bool TContestLogger::ResolveQsoPrefix() {
    // Fills prefix, continent and points for the call in the buffer. False means that the prefix
    // is unknown, which CheckCallOnExit reports with a beep.
    TContestQsoRec& q = ContestQsoRec();
    if (q.NoPrefixLookup != 0) return true;
    const std::string call = FieldStr(q.Call);
    const bool prefixMult = Definition.MultFlags.test(MfPrefix);
    // Once PrefixFixed is set, the lookup is skipped and the values come from what PrefixBuffer
    // already holds. PrepareNewQso clears the flag for the next QSO.
    bool resolved = PrefixFixed;
    if (!PrefixFixed && PrefixFile != nullptr && !call.empty()) {
        std::string part;
        GetCallsignPart(call, CallPartPrefix, part);
        int answered = 0;
        // The lookup goes from special to general: an exception for the whole call, then its
        // prefix part, then the home call if that is a different text. The QSO's own date is
        // passed along, since prefixes can change owner over time.
        int result = FindWholeCallException(call) ? 0 : ResolveCallPrefix(part, q.QsoDate, 0, answered);
        if (result != 0 && HomeCall(call) != part)
            result = ResolveCallPrefix(HomeCall(call), q.QsoDate, 0, answered);
        PrefixFixed = answered != 0;
        resolved = result == 0;
    }
    bool ok;
    // A DXCC prefix already present is kept, so whoever wants a new one empties the field first,
    // as CheckCallOnExit does. Where prefixes are multipliers, the field is written each time.
    if ((resolved || prefixMult) && (FieldStr(q.DxccPrefix).empty() || prefixMult)) {
        std::string dxcc;
        if (Definition.MultFlags.test(MfWae) && resolved) {
            dxcc = FieldStr(PrefixBuffer->WaePrefix);
            // Not every country has a separate WAE entry; an empty one falls back to the DXCC
            // prefix.
            if (dxcc.empty()) dxcc = FieldStr(PrefixBuffer->DxccPrefix);
        } else if (prefixMult) {
            // This prefix comes from the call's own letters and needs no table entry. The
            // continent does, so it stays empty when the lookup failed.
            dxcc = OwnCallPrefix(call);
        } else {
            dxcc = FieldStr(PrefixBuffer->DxccPrefix);
        }
        SetFieldStr(q.DxccPrefix, Cut(dxcc, 6));
        SetFieldStr(q.Continent, resolved ? FieldStr(PrefixBuffer->Continent) : std::string());
        q.WagFlag = 0;
        ok = true;
    } else if (!resolved && !prefixMult) {
        SetFieldStr(q.DxccPrefix, "");
        SetFieldStr(q.Continent, "");
        q.WagFlag = 0;
        // One or two characters are accepted without complaint, so an unfinished call raises no
        // warning.
        ok = call.size() < 3;
    } else {
        ok = true;
    }
    // Points come last, worked out from the prefix and continent just stored. After a failure the
    // old points stay.
    if (ok) q.Points = ContestPointsField(QsoPoints());
    return ok;
}

bool TContestLogger::FieldExit(TContestField sender) {
    using F = TContestField;
    // Runs before TakeEntry, so anything the hook puts into the entry fields is picked up in the
    // same pass.
    if (CatOn && sender == F::Call && RigPollHook != nullptr && !IsStandAloneContestProgram())
        RigPollHook(*this);
    TakeEntry();
    DuplicateCleared = false;
    bool saved = false;
    const auto& v = Entry.RcvdVisible;
    // CanSaveQso is called before EnterPressed is tested, so a duplicate is announced on leaving
    // the field even without Enter. Saving needs all three: a valid QSO, Enter, and no visible
    // field still to come.
    auto saveWhen = [&](bool noFieldsLeft) {
        const bool can = CanSaveQso();
        if (can && EnterPressed && noFieldsLeft) saved = btnSpeichernClick();
    };
    switch (sender) {
    // The prefix must be settled before the multipliers are determined from it, and the DOK
    // proposal comes after both. The save condition then lists every field that could follow the
    // call.
    case F::Call: {
        CheckCallOnExit();
        RedetermineMultipliers();
        const std::string call = FieldStr(ContestQsoRec().Call);
        if (call.size() >= 2 && IsGermanCall(call)) FillDokFromCallData();
        if (Definition.MultFlags.test(MfArea)) FillDokFromCallData();
        saveWhen(!Entry.QthVisible && !v[0] && !v[1] && !v[2] && !v[3] && !Entry.TimeVisible && !IsTwoCall());
        break;
    }
    case F::Rstr2:
        RedetermineMultipliers();
        saveWhen(!Entry.QthVisible && !v[2] && !v[3] && !Entry.TimeVisible);
        break;
    case F::Rstr3:
        RedetermineMultipliers();
        saveWhen(!Entry.QthVisible && !v[3] && !Entry.TimeVisible);
        break;
    case F::Rstr4:
        RedetermineMultipliers();
        saveWhen(!Entry.QthVisible && !Entry.TimeVisible);
        break;
    case F::Time:
    case F::Qth:
        saveWhen(true);
        break;
    // A frequency outside all known bands is replaced by the one belonging to the current band.
    // One inside another band takes the logger to that band.
    case F::Freq: {
        TContestQsoRec& q = ContestQsoRec();
        const double f = FrequencyOfInput(false, q.Frequency);
        q.Frequency = static_cast<float>(f);
        if (LogFrequencyToBandMetres(f) == 0) {
            q.Frequency = static_cast<float>(FrequencyOfBandText(BandCodeToText(CurrentBand, false)));
        } else if (LogFrequencyToBandCode(f) != CurrentBand) {
            SwitchBand(LogFrequencyToBandCode(f));
        }
        break;
    }
    default:
        break;
    }
    // Shows what was really stored, such as the changed call or padded report. EnterPressed is
    // good for one exit only, so it is cleared whether or not a save took place.
    ShowQsoInEntry();
    EnterPressed = false;
    return saved;
}

bool TContestLogger::CanSaveQso() {
    const TContestQsoRec q = ContestQsoRec();
    // The plain field checks come first, so the duplicate search with its beep and message runs
    // only for an entry that is otherwise complete.
    if (q.QsoDate <= 0 || q.QsoTime <= 0 || CallsignFault(FieldStr(q.Call)) != 0) return false;
    if (IsTwoCall() && FieldStr(q.Mult3).empty()) return false;
    if (IsDuplicate(true)) return false;
    const std::string dok = FieldStr(q.Dok) + FieldStr(q.DokTail);
    // A first element that is empty means the list is not in use. With both lists set, either
    // match will do: the complete DOK in DokList or its first letter in DokLetters. With only one
    // set, that one must match, and with none the QSO passes.
    const bool listInUse = !Definition.DokList.empty() && !Definition.DokList[0].empty();
    const bool lettersInUse = !Definition.DokLetters.empty() && Definition.DokLetters[0] != 0;
    if (listInUse) {
        for (const std::string& e : Definition.DokList)
            if (!e.empty() && e == dok) return true;
    }
    if (lettersInUse) {
        const std::string first = FieldStr(q.Dok);
        for (const char c : Definition.DokLetters)
            if (c != 0 && !first.empty() && first[0] == c) return true;
        return false;
    }
    return !listInUse;
}

// ---- duplicates ----

bool TContestLogger::DupeSearch(const TContestQsoRec& qso, std::string& message) const {
    if (ContestLogFile == nullptr) return false;
    const std::string call = FieldStr(qso.Call);
    if (call.empty()) return false;
    TDbFile& f = *ContestLogFile;
    const std::string home = HomeCall(call);
    const std::string band(1, qso.Band);
    const std::string mode = FieldStr(qso.Mode);
    // The searches below load log records into the shared buffer, so the QSO in work is saved here
    // and put back at the end. DbShellStatus is not restored.
    const TContestQsoRec keep = ContestQsoRec();
    bool dupe = false;
    // Rule 1 compares station, band and mode, rule 2 station and band, rule 3 station and kind of
    // mode. Any other value finds no duplicates.
    switch (Definition.DupeRule) {
    case 1:
        f.ReadFind(9, band + PadStr(home, 14) + PadStr(mode, 6));
        dupe = DbShellStatus == 0;
        // The message is set whether or not a duplicate was found, so it means something only
        // together with a true result.
        message = LangStr("Call bereits auf Band/Mode vorhanden", "Call already exists on band/mode");
        break;
    case 2:
        f.ReadSearch(9, band + PadStr(home, 14));
        // The search may stop at a neighbouring record when there is no match, so band and home
        // call are compared again.
        dupe = DbShellStatus == 0 && ContestQsoRec().Band == qso.Band &&
               HomeCall(FieldStr(ContestQsoRec().Call)) == home;
        message = LangStr("Call bereits auf Band vorhanden", "Call already exists on band");
        break;
    case 3: {
        // Rule 3 knows two groups, CW and everything else: an SSB contact blocks a later FM one,
        // but not a CW one.
        const bool cw = mode == "CW";
        f.ReadSearch(2, PadStr(home, 14));
        // The first record of the station may be in the other group, so all its records are walked
        // until the home call changes. QSY markers do not count.
        while (DbShellStatus == 0 && HomeCall(FieldStr(ContestQsoRec().Call)) == home) {
            const TContestQsoRec& r = ContestQsoRec();
            if (!IsQsy(r) && (FieldStr(r.Mode) == "CW") == cw) {
                dupe = true;
                break;
            }
            f.ReadNext(2);
        }
        message = LangStr("Call bereits in Betriebsart vorhanden", "Call already exists on mode");
        break;
    }
    default:
        break;
    }
    ContestQsoRec() = keep;
    return dupe;
}

bool TContestLogger::IsDuplicate(bool withMessage) {
    std::string message;
    if (!DupeSearch(ContestQsoRec(), message)) return false;
    if (withMessage) {
        Beep();
        ShowInfo(message);
    }
    return true;
}

void TContestLogger::CheckCallOnExit() {
    TContestQsoRec& q = ContestQsoRec();
    const std::string call = FieldStr(q.Call);
    // Work for a new call is done once. Leaving the field again with the same call skips the
    // searches, and PrepareNewQso clears the memory for the next QSO.
    if (call != LastCallChecked) {
        LastCallChecked = Cut(call, 14);
        if (q.NoPrefixLookup == 0) {
            // ResolveQsoPrefix keeps a filled DXCC prefix, so without this the prefix of the call
            // typed before could stay.
            SetFieldStr(q.DxccPrefix, "");
            SetFieldStr(q.Prefix, "");
        }
        if (!call.empty()) {
            // The search for an earlier contact overwrites the buffer, so the QSO is carried on in
            // this copy. Name and QTH are taken over from that contact only if the QSO has none
            // yet.
            TContestQsoRec copy = q;
            if (ContestLogFile != nullptr) {
                ContestLogFile->ReadSearch(6, PadStr(HomeCall(call), 14));
                const TContestQsoRec found = ContestQsoRec();
                ContestQsoRec() = copy;
                if (DbShellStatus == 0 && HomeCall(FieldStr(found.Call)) == HomeCall(call) &&
                    FieldStr(copy.NameQth).empty())
                    SetFieldStr(copy.NameQth, FieldStr(found.NameQth));
            }
            // The duplicate check goes by the band and mode now in use, whatever the buffer still
            // held.
            copy.Band = CurrentBand;
            SetFieldStr(copy.Mode, CurrentMode);
            std::string message;
            if (DupeSearch(copy, message)) {
                // A duplicate ends the entry: the received exchange shrinks to its report, the
                // multipliers are determined again without the rest, and ClearEntry starts a fresh
                // QSO. The flag lets others see that the entry was emptied for this reason.
                DuplicateCleared = true;
                Beep();
                ShowInfo(message);
                PrefixFixed = false;
                PutRcvdExchange(q, SplitExchangeParts(GetRcvdExchange(q))[0]);
                RedetermineMultipliers();
                LastName.clear();
                LastQth.clear();
                ClearEntry();
            } else {
                LastName.clear();
                LastQth.clear();
                ContestQsoRec() = copy;
                const std::string key = PadStr(HomeCall(call), 10);
                bool found = false;
                if (IsStandAloneContestProgram()) {
                    // Only the name: the previous version's call database gives no QTH.
                    LastName = Cut(MorvikLookUpName(HomeCall(call)), 20);
                    // Set even when no name came back, which keeps the call data lookup below out
                    // of the stand-alone program.
                    found = true;
                } else if (CallListFile != nullptr) {
                    CallListFile->ReadFind(1, key);
                    if (DbShellStatus == 0) {
                        found = true;
                        LastName = Cut(ListExtraField(4), 20);
                        LastQth = Cut(ListExtraField(15), 20);
                    }
                }
                // The second source gives a name only, converted from its OEM umlauts.
                if (!found && CallDataFile != nullptr) {
                    CallDataFile->ReadFind(1, key);
                    if (DbShellStatus == 0) LastName = Cut(OemToAnsiUmlauts(ExtraField(5)), 20);
                }
            }
        }
    }
    // Runs on every exit, even for an unchanged call, so an unknown prefix is reported again.
    // After a duplicate the call is empty, which ResolveQsoPrefix accepts, and no second message
    // follows.
    if (ContestQsoRec().NoPrefixLookup == 0 && !ResolveQsoPrefix()) {
        Beep();
        ShowInfo(LangStr("Pr\xE4"
                         "fix unbekannt",
                         "prefix not found"));
    }
}

// ---- saving ----

bool TContestLogger::AddQsoWithRetry() {
    // Tries the add up to eleven times, one second later each time: a QSO at 12:00:00 may be
    // stored with any time up to 12:00:10. If all fail, the original time is put back so the entry
    // can be tried again unchanged.
    TContestQsoRec& q = ContestQsoRec();
    const int32_t time = q.QsoTime;
    for (int attempt = 0; attempt <= 10; ++attempt) {
        // Reset before each attempt, because the add itself gives the number.
        q.QsoNumber = 0;
        ContestLogFile->AddRecord();
        if (DbShellStatus == 0) return true;
        // A disk without room takes the QSO under no other time either.
        if (DbNoRoomOnDisk()) break;
        ContestQsoRec().QsoTime = ContestQsoRec().QsoTime + 1;
    }
    ContestQsoRec().QsoTime = time;
    ContestQsoRec().QsoNumber = 0;
    return false;
}

void TContestLogger::FormatExchangeNumbers() {
    TContestQsoRec& q = ContestQsoRec();
    auto format = [&](const std::array<int32_t, 3>& kinds, bool sent) {
        // Only the first two positions can hold a running number, and if both do, the first one is
        // formatted.
        if (!IsNumberKind(kinds[0]) && !IsNumberKind(kinds[1])) return;
        std::array<std::string, 4> parts = SplitExchangeParts(sent ? GetSentExchange(q) : GetRcvdExchange(q));
        std::string& number = IsNumberKind(kinds[0]) ? parts[1] : parts[2];
        // The reference points into parts, so the change reaches ComposeExchange below. "7"
        // becomes "007" and "12" becomes "012"; an empty number stays empty and longer ones are
        // left alone.
        number = TrimWhite(number);
        if (number.size() == 1 || number.size() == 2) number = PadLeftChar(number, '0', 3);
        const std::string text = ComposeExchange(parts[0], parts[1], parts[2], parts[3]);
        if (sent)
            PutSentExchange(q, text);
        else
            PutRcvdExchange(q, text);
    };
    format(Definition.SentKinds, true);
    format(Definition.RcvdKinds, false);
}

void TContestLogger::UpdateCallData() {
    if (IsStandAloneContestProgram()) {
        // Only the DOK goes into the stand-alone program's call list, never name or QTH. A failed
        // store leaves the list as it was; the saved QSO does not depend on it.
        const TContestQsoRec& q = ContestQsoRec();
        const std::string call = FieldStr(q.Call);
        if (call.size() > 2)
            (void)MorvikStoreDok(Cut(HomeCall(call), 10), Cut(FieldStr(q.Dok) + FieldStr(q.DokTail), 8));
        return;
    }
    // Keeps DOK, name and QTH for the next contact with this station. Empty values are skipped, so
    // they never erase what the list knows. It reads both Entry and the buffer and so has to run
    // before PrepareNewQso clears them.
    const TContestQsoRec q = ContestQsoRec();
    const std::string call = FieldStr(q.Call);
    if (call.size() <= 2 || CallListFile == nullptr) return;
    const std::string home = HomeCall(call);
    const std::string dok = FieldStr(q.Dok) + FieldStr(q.DokTail);
    const std::string name = TrimWhite(Entry.Name);
    const std::string qth = TrimWhite(Entry.Qth);
    if (dok.empty() && name.empty() && qth.empty()) return;
    CallListFile->ReadFind(1, PadStr(home, 10));
    // Decides between adding and updating. For a new station the first stored value adds the
    // record and the following ones update it; if that add fails, the next value tries the add
    // again.
    bool exists = DbShellStatus == 0;
    if (!exists) {
        CallListFile->ClearRecord();
        SetFieldStr(CallListBuffer->Callsign, Cut(home, 14));
    }
    auto put = [&](uint8_t tag, const std::string& text) {
        if (ListExtraFieldPut(tag, text) != TExtraFieldStatus::Done) return;
        // Storing a tagged value can change the record's length, so the length is set anew before
        // each write.
        CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
        if (exists) {
            CallListFile->UpdateRecord();
        } else {
            CallListFile->AddRecord();
            exists = DbShellStatus == 0;
        }
    };
    if (!dok.empty()) put(6, dok);
    if (!name.empty()) put(4, Entry.Name);
    if (!qth.empty()) put(15, Entry.Qth);
}

bool TContestLogger::btnSpeichernClick() {
    TakeEntry();
    if (ContestLogFile == nullptr) return false;
    TContestQsoRec& q = ContestQsoRec();
    // A QSO that passes the check hands its date and time on, and PrepareNewQso proposes them for
    // the next one.
    if (CanSaveQso()) {
        LastDate = ContestQsoRec().QsoDate;
        LastTime = ContestQsoRec().QsoTime;
    }
    LastFrequency = q.Frequency;
    // These numbers were worked out by PrepareNewQso, which counts from the log as it stands and
    // so must run after each save.
    q.Serial = NextSerial;
    q.BandSerial = NextBandNumber;
    q.ModeSerial = static_cast<uint16_t>(NextModeNumber);
    q.BandSerial2 = NextBandNumber2;
    q.QslSent = DefaultQslSent;
    // Numbers and points go in before the add, so that one write stores the whole QSO.
    FormatExchangeNumbers();
    q.QsoNumber = 0;
    int64_t points = QsoPoints();
    ContestQsoRec().Points = ContestPointsField(points);
    if (!AddQsoWithRetry()) {
        // Nothing was stored: say so and keep the entry for another try.
        ReportNotWritten(LangStr("Das QSO konnte nicht gespeichert werden.", "The QSO could not be saved."));
        return false;
    }
    if (Header.ContestCode == 'N') {
        // The new-square bonus needs the QSO's number, given by the add.
        points = QsoPoints();
        if (ContestPointsField(points) != ContestQsoRec().Points) {
            ContestQsoRec().Points = ContestPointsField(points);
            ContestLogFile->UpdateRecord();
            if (DbShellStatus != 0) {
                // The QSO is in the log; only its points are short, which every recount recomputes.
                // Never add it a second time.
                ReportNotWritten(LangStr("Das QSO wurde gespeichert, die Punkte konnten nicht eingetragen werden.",
                                         "The QSO was saved but its points could not be stored."));
            }
        }
    }
    // Comes after the add, so a number counts as used only when its QSO is really in the log.
    NoteSentNumber(ContestQsoRec());
    if (!IsQsy(ContestQsoRec())) {
        // Keeps the running figures current without a recount. Element 0 of PointsByBand is no
        // band total: it carries the QSO count of the current band, and RebuildTotals fills it the
        // same way.
        CurrentBandPoints += points;
        Totals.PointsByBand[static_cast<uint8_t>(CurrentBand)] = CurrentBandPoints;
        ++NextQsoCount;
        ++CurrentBandQsos;
        ++Totals.QsoCountByBand[static_cast<uint8_t>(CurrentBand)];
        Totals.PointsByBand[0] = CurrentBandQsos;
    }
    // Commit comes first, so the multipliers of the stored QSO are no longer pending when the next
    // entry is undone or cleared.
    Mults.Commit();
    UpdateCallData();
    PrepareNewQso();
    return true;
}

void TContestLogger::PrepareNewQso() {
    Entry.RcvdVisible[1] = true;
    if (IsStandAloneContestProgram()) {
        // The DOK fields are decided again by the next call, whatever its country.
        Entry.SentVisible = Entry.SentShown;
        LastDxccChecked.clear();
    }
    PrefixFixed = false;
    // No call checked yet for the new QSO: the call just logged, typed again, is a duplicate.
    LastCallChecked.clear();
    RebuildTotals(false);
    if (ContestLogFile == nullptr) return;
    TDbFile& f = *ContestLogFile;
    const std::string band(1, CurrentBand);
    f.ReadLast(13);
    // Next number after the last serial in the log, or 1 when nothing could be read.
    NextSerial = DbShellStatus == 0 ? ContestQsoRec().Serial + 1 : 1;
    // A number once sent stays taken, even when its QSO was deleted and the log renumbered.
    NextSerial = std::max(NextSerial, HighestSentNumber + 1);
    NextBandNumber = NextNumberInBand(CurrentBand);
    f.ReadSearch(12, band + LongToKey5(0));
    NextBandNumber2 =
        DbShellStatus == 0 && ContestQsoRec().Band == CurrentBand ? ContestQsoRec().BandSerial2 + 1 : 1;
    NextModeNumber = NextNumberInMode(CurrentMode);

    // The number searches above leave old records in the buffer, so it is emptied here, after the
    // last search and before the first field is filled.
    f.ClearRecord();
    TContestQsoRec& q = ContestQsoRec();
    q.QsoDate = LastDate;
    q.QsoTime = LastTime;
    SetFieldStr(q.Mode, CurrentMode);
    q.Band = CurrentBand;
    q.QslSent = Header.QslSentDefault;
    q.QslRcvd = Header.QslRcvdDefault;
    DefaultQslSent = q.QslSent;
    Entry.QslLabel = QslSentLabel(DefaultQslSent);
    q.Serial = NextSerial;
    q.BandSerial = NextBandNumber;
    q.BandSerial2 = NextBandNumber2;
    q.ModeSerial = static_cast<uint16_t>(NextModeNumber);
    const std::string rst = ProposedRst(CurrentMode);
    if (!IsTwoCall()) {
        // Gives the text for one position of the sent exchange: a running number where the contest
        // wants one, otherwise the fixed text.
        auto proposed = [&](size_t i) {
            switch (Definition.SentKinds[i]) {
            case ExchSerial:
                return ExchangeNumber(NextSerial);
            case ExchSerialPerBand:
                return ExchangeNumber(NextBandNumber);
            case ExchSerialPerMode:
                return ExchangeNumber(NextModeNumber);
            default:
                return Definition.SentTexts[i];
            }
        };
        std::string rest = proposed(0);
        const std::string part3 = proposed(1);
        if (!part3.empty()) rest += "/" + part3;
        if (!Definition.SentTexts[2].empty()) rest += "/" + Definition.SentTexts[2];
        // A contest that defines nothing to send still gets the running number, so the exchange is
        // more than a bare report.
        if (rest.empty()) rest = ExchangeNumber(NextSerial);
        PutSentExchange(q, Cut(rst + rest, 20));
    } else {
        PutSentExchange(q, rst);
    }
    PutRcvdExchange(q, rst);
    // Turns a date of 0 into -1, the value used here for a date that is not known.
    if (q.QsoDate == 0) q.QsoDate = -1;
    // A band change that was waiting is carried out now that the buffer holds a fresh QSO, since
    // SwitchBand writes the new band into it.
    if (PendingBand != 0 && PendingBand != CurrentBand) {
        const char band2 = PendingBand;
        PendingBand = 0;
        SwitchBand(band2);
    }
    PendingBand = 0;
    LastName.clear();
    LastQth.clear();
    // The last frequency is proposed again; ShowQsoInEntry replaces it if it does not belong to
    // the current band.
    if (LastFrequency > 0) ContestQsoRec().Frequency = LastFrequency;
    ShowQsoInEntry();
}

// The pending multipliers belong to the entry being dropped, so they are taken back before the
// buffer is emptied.
void TContestLogger::ClearEntry() {
    UndoPendingMultipliers();
    PrepareNewQso();
}

// The counterpart of ApplyLoggedQsoChange: it fills the dialog's values from the buffer, and what
// it splits or swaps here is joined or swapped back there.
TContestQsoEdit TContestLogger::EditOfBufferedQso() const {
    const TContestQsoRec& q = ContestQsoRec();
    TContestQsoEdit e;
    e.Call = FieldStr(q.Call);
    e.Call2 = IsTwoCall() ? FieldStr(q.Mult3) : std::string();
    const auto sent = SplitExchangeParts(GetSentExchange(q));
    const auto rcvd = SplitExchangeParts(GetRcvdExchange(q));
    e.SentRow = IsTwoCall() ? rcvd : sent;
    e.RcvdRow = IsTwoCall() ? sent : rcvd;
    e.Frequency = q.Frequency;
    e.Mode = FieldStr(q.Mode);
    e.Band = q.Band;
    e.Date = q.QsoDate > 0 ? FormatDatePicture("dd.mm.yyyy", q.QsoDate) : std::string();
    e.Time = q.QsoTime >= 0 ? FormatTimePicture("hh:mm:ss", q.QsoTime) : std::string();
    e.QslSent = q.QslSent;
    e.QslRcvd = q.QslRcvd;
    // One dialog field stands for two record fields: Prefix where prefixes are multipliers,
    // DxccPrefix otherwise.
    e.MultField = Definition.MultFlags.test(MfPrefix) ? FieldStr(q.Prefix) : FieldStr(q.DxccPrefix);
    const std::string nameQth = FieldStr(q.NameQth);
    const size_t semi = nameQth.find(';');
    e.Name = nameQth.substr(0, semi);
    e.Qth = semi == std::string::npos ? std::string() : nameQth.substr(semi + 1);
    return e;
}

bool TContestLogger::ApplyLoggedQsoChange(const TContestQsoEdit& e) {
    if (ContestLogFile == nullptr) return false;
    // The buffer must hold the logged QSO, as the current record of the log, because the changes
    // are written back with UpdateRecord. QSY markers are refused.
    TContestQsoRec& q = ContestQsoRec();
    if (IsQsy(q)) return false;
    const TContestQsoRec before = q;
    const std::string mode = Cut(e.Mode, 6);
    SetFieldStr(q.Call, Cut(TrimWhite(e.Call), 12));
    if (IsTwoCall()) SetFieldStr(q.Mult3, e.Call2);
    const auto& sentRow = IsTwoCall() ? e.RcvdRow : e.SentRow;
    const auto& rcvdRow = IsTwoCall() ? e.SentRow : e.RcvdRow;
    // Only pads the report instead of fitting it to the mode, so a report corrected by hand is
    // kept as typed.
    PutSentExchange(q, ComposeExchange(PadStr(sentRow[0], 3), sentRow[1], sentRow[2], sentRow[3]));
    PutRcvdExchange(q, ComposeExchange(PadStr(rcvdRow[0], 3), rcvdRow[1], rcvdRow[2], rcvdRow[3]));
    // The flag belongs to the QSO being entered. It is lifted so that the edited call gets its own
    // lookup, then put back.
    const bool wasFixed = PrefixFixed;
    PrefixFixed = false;
    ResolveQsoPrefix();
    PrefixFixed = wasFixed;
    CheckReceivedParts(true);
    SetFieldStr(q.Mode, mode);
    const TDayNumber day = ParseDayNumber("dd.mm.yyyy", e.Date);
    q.QsoDate = day < 0 ? -1 : day;
    q.QsoTime = ContestTimeOfText(e.Time);
    q.QslSent = e.QslSent;
    q.QslRcvd = e.QslRcvd;
    // Written after the lookup, so the value from the dialog beats the one found by
    // ResolveQsoPrefix. Points follow once mode, date and band are set too.
    if (Definition.MultFlags.test(MfPrefix))
        SetFieldStr(q.Prefix, e.MultField);
    else
        SetFieldStr(q.DxccPrefix, e.MultField);
    q.Band = e.Band;
    q.Points = ContestPointsField(QsoPoints());
    const auto& m = Definition.MultFlags;
    auto changed = [](const auto& a, const auto& b) { return FieldStr(a) != FieldStr(b); };
    // Lists the changes that make a rebuild of the log necessary. The multiplier fields count only
    // if the contest uses them; exchange, band and mode count in any case. A new name, QTH or
    // frequency just rewrites the record.
    const bool relevant =
        (changed(q.Call, before.Call) && m.test(MfCall)) ||
        (changed(q.DxccPrefix, before.DxccPrefix) && m.test(MfDxcc)) ||
        (changed(q.CqZone, before.CqZone) && (m.test(MfUsState) || m.test(MfPostcode))) ||
        (changed(q.Locator, before.Locator) && (m.test(MfLocator) || m.test(MfLocatorOther))) ||
        (FieldStr(q.Dok) + FieldStr(q.DokTail) != FieldStr(before.Dok) + FieldStr(before.DokTail) &&
         (m.test(MfDok) || m.test(MfArea))) ||
        (changed(q.Prefix, before.Prefix) && m.test(MfPrefix)) ||
        GetRcvdExchange(q) != GetRcvdExchange(before) || q.Band != before.Band ||
        changed(q.Mode, before.Mode);
    SetFieldStr(q.NameQth, Cut(e.Name + ";" + e.Qth, 30));
    q.Frequency = static_cast<float>(e.Frequency);
    ContestLogFile->UpdateRecord();
    const bool ok = DbShellStatus == 0;
    for (std::string& p : Mults.Pending)
        p.clear();
    Mults.PendingAdded = {};
    if (ok && relevant) {
        RenumberLog();
        RebuildTotals(true);
        RecalculateScore();
    }
    return ok;
}

// ---- renumbering ----

bool TContestLogger::RenumberLog() {
    // Builds a complete new log and swaps it in only at the end, so any failure before the swap
    // leaves the log as it was. On each way out after the files are open, the entry's record is
    // put back and the scratch file closed.
    if (ContestLogFile == nullptr || !OpenContestTempQsoFile()) return false;
    TDbFile& log = *ContestLogFile;
    TDbFile& temp = *ContestLogTempFile;
    const TContestQsoRec entry = ContestQsoRec();
    temp.Erase();
    const int32_t total = std::max<int32_t>(0, log.RecordCount());
    Progress(0, total);
    // 1. The QSOs in date and time order into the scratch file, numbered 1, 2, 3 ...
    int32_t read = 0, copied = 0;
    bool ok = true;
    log.ReadFirst(1);
    while (DbShellStatus == 0) {
        const TContestQsoRec r = ContestQsoRec();
        if (++read % 10 == 0) Progress(read, total);
        // QSY markers are not copied, so the renumbered log holds contacts only.
        if (!IsQsy(r)) {
            ContestTempQsoRec() = r;
            ContestTempQsoRec().QsoNumber = 0;
            temp.AddRecord();
            if (DbShellStatus != 0) {
                ok = false;
                break;
            }
            ++copied;
        }
        // The loop condition tests the status of this read, so no other database call may come
        // between the two.
        log.ReadNext(1);
    }
    // The scratch file's own count must agree with the number of adds; otherwise the work stops
    // before the new log is begun.
    if (ok && temp.RecordCount() != copied) ok = false;
    if (!ok) {
        ShowInfo(LangStr("Fehler beim Aufbau der tempor\xE4ren Datenbank",
                         "Error building the temporary database"));
        ContestQsoRec() = entry;
        CloseContestTempQsoFile();
        Progress(-1, total);
        return false;
    }
    Progress(total, total);

    // 2. The renumbered log in a file beside the log; the log itself stays untouched until it is
    // complete.
    TDbFile* built = nullptr;
    uint8_t* builtBuffer = nullptr;
    if (!OpenCataloguePair(RenumberedContestLogEntry(), built, builtBuffer)) {
        ShowInfo(LangStr("Fehler beim Neuaufbau der Datenbank", "Error rebuilding the database"));
        ContestQsoRec() = entry;
        CloseContestTempQsoFile();
        Progress(-1, total);
        return false;
    }
    built->Erase();
    built->SetAutoFlush(false);
    // One counter for each possible byte. The cast to uint8_t at each use is needed because a
    // plain char may be negative.
    std::array<int32_t, 256> bandCounters{};
    std::array<int32_t, 256> modeCounters{};
    // Emptied so that each QSO is judged only against those before it in time. The session's
    // counts are saved next and put back after the loop, because this pass does its own counting.
    Mults.ClearTables();
    const int32_t multCount = Mults.MultCount;
    const std::array<int32_t, 256> multsByBand = Totals.MultsByBand;
    int32_t added = 0;
    {
        // Inside this block ContestLogFile and ContestQsoRec() belong to the new file, while log
        // still refers to the real one. The end of the block undoes the swap, so nothing meant for
        // the real log may be written through them here.
        const TContestLogPairSwap swap(built, builtBuffer); // ContestLogFile is now the file being built
        TDbFile& out = *ContestLogFile;
        const int32_t tempTotal = std::max<int32_t>(0, temp.RecordCount());
        Progress(0, tempTotal);
        temp.ReadFirst(1);
        int32_t position = 0;
        while (DbShellStatus == 0) {
            TContestQsoRec r = ContestTempQsoRec();
            if (++position % 10 == 0) Progress(position, tempTotal);
            // Each QSO has to be judged on its own band, not on the one the session is using, so
            // the band is changed for this call and then restored.
            const char savedBand = Mults.CurrentBand;
            Mults.CurrentBand = r.Band;
            Mults.Determine(r, false);
            Mults.CurrentBand = savedBand;
            Mults.Commit();
            // The scratch file numbered the QSOs in time order, and that number becomes the
            // serial. With bands a, a, b the serials are 1, 2, 3 and the band serials 1, 2, 1.
            // This step leaves the sent exchange text alone, so the number really sent can still
            // be read from it.
            r.Serial = r.QsoNumber;
            r.QsoNumber = 0;
            const int32_t bandCount = ++bandCounters[static_cast<uint8_t>(r.Band)];
            r.BandSerial = bandCount;
            r.BandSerial2 = bandCount;
            r.ModeSerial = static_cast<uint16_t>(
                ++modeCounters[static_cast<uint8_t>(ModeToModeClass(FieldStr(r.Mode)))]);
            ContestQsoRec() = r;
            out.AddRecord();
            if (DbShellStatus != 0) {
                ok = false;
                break;
            }
            ++added;
            temp.ReadNext(1);
        }
        out.SetAutoFlush(true);
        // Both the adds and the file's own count must match the copied QSOs before the new file
        // may replace the log.
        if (ok && (added != copied || out.RecordCount() != copied)) ok = false;
        if (ok) out.CloseFileBlock();
    }
    // The tables stay empty, so a renumbering has to be followed by RebuildTotals, as in Open,
    // Close and ApplyLoggedQsoChange.
    Mults.ClearTables();
    Mults.MultCount = multCount;
    Totals.MultsByBand = multsByBand;
    // Fetched before the pair is released, since the swap below works with the path and not with
    // the open file.
    std::string builtPath = built->FileName();
    if (!ok) {
        built->Erase();
        ReleaseCataloguePair(RenumberedContestLogEntry(), built, builtBuffer);
    } else {
        ReleaseCataloguePair(RenumberedContestLogEntry(), built, builtBuffer);
        // 3. Swap.
        ok = SwapInBuiltContestLog(log, builtPath);
    }
    if (!ok) ShowInfo(LangStr("Fehler beim Neuaufbau der Datenbank", "Error rebuilding the database"));
    ContestQsoRec() = entry;
    CloseContestTempQsoFile();
    Progress(-1, total);
    return ok;
}

// ---- multipliers and totals ----

void TContestLogger::DetermineMultipliers(TContestQsoRec& qso) {
    // Mults keeps a band of its own, which is brought into line with the logger's before each use.
    Mults.CurrentBand = CurrentBand;
    Mults.Determine(qso, true);
}

void TContestLogger::UndoPendingMultipliers() {
    Mults.CurrentBand = CurrentBand;
    Mults.UndoPending();
}

void TContestLogger::RedetermineMultipliers() {
    // The earlier result must be taken back first, or the multipliers of this one QSO would be
    // counted on top of it. The work is done on a copy that is then written back whole.
    UndoPendingMultipliers();
    TContestQsoRec copy = ContestQsoRec();
    DetermineMultipliers(copy);
    ContestQsoRec() = copy;
}

void TContestLogger::ShowDokFieldsForCall() {
    const bool german = IsGermanCall(FieldStr(ContestQsoRec().Call));
    for (size_t i = 0; i < 3; ++i) {
        if (Definition.RcvdKinds[i] != ExchDok) continue;
        Entry.RcvdVisible[i + 1] = german;
        // SentShown says whether the contest shows the field at all, so a field hidden by the
        // layout stays hidden for German calls too.
        if (Entry.SentShown[i + 1]) Entry.SentVisible[i + 1] = german;
    }
}

void TContestLogger::eCallChange() {
    // ShowQsoInEntry sets Filling while it writes the fields, so its own changes are not taken for
    // typing.
    if (Filling) return;
    TakeEntry();
    const TContestQsoRec& q = ContestQsoRec();
    if (FieldStr(q.Call).size() > 1 && ResolveQsoPrefix()) {
        // While further letters leave the country unchanged, the multipliers are not worked out
        // again and the display is left alone.
        if (FieldStr(q.DxccPrefix) == LastDxccChecked) return;
        LastDxccChecked = FieldStr(q.DxccPrefix);
        // Only a German station can send a DOK: its fields show for German calls alone.
        if (IsStandAloneContestProgram()) ShowDokFieldsForCall();
        RedetermineMultipliers();
    } else {
        // A call that is too short or unknown must not keep multipliers found for its earlier
        // form.
        UndoPendingMultipliers();
        Entry.RcvdVisible[1] = true;
    }
    ShowQsoInEntry();
}

// A full rebuild counts the whole log again. Otherwise only the multipliers are rebuilt and the
// other figures are taken from the existing Totals, which is enough after a band change.
void TContestLogger::RebuildTotals(bool full) {
    Mults.Rebuild(CurrentBand);
    if (full) {
        Totals = ComputeContestTotals(Definition, Header);
        NextQsoCount = 1;
        // Starts at 1 because element 0 belongs to no band. Bands with 12 and 8 QSOs give a next
        // count of 21.
        for (size_t b = 1; b < 256; ++b)
            NextQsoCount += Totals.QsoCountByBand[b];
        LastLogBand = 0;
        if (ContestLogFile != nullptr) {
            const TContestQsoRec keep = ContestQsoRec();
            ContestLogFile->ReadLast(4);
            // If the log ends with a QSY marker, the band changed to counts, not the band left.
            if (DbShellStatus == 0)
                LastLogBand = IsQsy(ContestQsoRec()) ? ContestQsoRec().QsyBand : ContestQsoRec().Band;
            ContestQsoRec() = keep;
        }
    }
    // Contests that count multipliers once for all bands keep them in element 1; the others use
    // the band code as the index. A full count has already filled these elements.
    const size_t element = Definition.MultsPerContest != 0 ? 1 : static_cast<uint8_t>(CurrentBand);
    if (element > 0 && !full) Totals.MultsByBand[element] = Mults.MultCount;
    CurrentBandPoints = Totals.PointsByBand[static_cast<uint8_t>(CurrentBand)];
    CurrentBandQsos = Totals.QsoCountByBand[static_cast<uint8_t>(CurrentBand)];
    Totals.PointsByBand[0] = CurrentBandQsos;
    // Once per spell: the score cannot be stored, exported or printed as it stands.
    const bool possible = Score().Possible;
    if (!possible && !ImpossibleTotalsReported) ShowInfo(ContestImpossibleTotalsText());
    ImpossibleTotalsReported = !possible;
}

void TContestLogger::NoteSentNumber(const TContestQsoRec& qso) {
    // Raises the counter that fits the contest's kind of number and never lowers one, so the order
    // in which QSOs are noted does not matter. A result of 0 means that no number was sent.
    const int32_t number = SentRunningNumber(Definition, qso);
    if (number <= 0) return;
    switch (SentNumberKind(Definition)) {
    case ExchSerialPerBand: {
        int32_t& highest = HighestSentInBand[SentSequenceSlot(qso.Band)];
        highest = std::max(highest, number);
        break;
    }
    case ExchSerialPerMode: {
        int32_t& highest = HighestSentInModeClass[SentSequenceSlot(ModeToModeClass(FieldStr(qso.Mode)))];
        highest = std::max(highest, number);
        break;
    }
    // Only the serial over the whole contest gets here, because without a number kind the number
    // is 0 and the method has returned.
    default:
        HighestSentNumber = std::max(HighestSentNumber, number);
        break;
    }
}

// Overwrites the shared buffer, so it must be called before the new QSO is put there. The record
// found is taken as the band's last number; if it belongs to another band, the count starts at 1.
// With 17 in the log and 20 sent before, the result is 21.
int32_t TContestLogger::NextNumberInBand(char band) {
    ContestLogFile->ReadSearch(11, std::string(1, band) + LongToKey5(0));
    const int32_t next =
        DbShellStatus == 0 && ContestQsoRec().Band == band ? ContestQsoRec().BandSerial + 1 : 1;
    return std::max(next, HighestSentInBand[SentSequenceSlot(band)] + 1);
}

int32_t TContestLogger::NextNumberInMode(const std::string& mode) {
    const char modeClass = ModeToModeClass(mode);
    ContestLogFile->ReadSearch(24, std::string(1, modeClass) + LongToKey5(0));
    const int32_t next =
        DbShellStatus == 0 && FieldStr(ContestQsoRec().Mode) == mode ? ContestQsoRec().ModeSerial + 1 : 1;
    // The highest sent number is kept by mode class, so modes of the same class share this lower
    // limit.
    return std::max(next, HighestSentInModeClass[SentSequenceSlot(modeClass)] + 1);
}

void TContestLogger::StoreHighestSentNumber() {
    if (ContestConfigFile == nullptr || !EnsureContestConfigRecord(Header.LogNumber)) return;
    TContestConfigRec& config = ContestConfigRec();
    bool raised = false;
    // Keeps the larger value and notes whether anything grew. With 30 stored and 28 known the 30
    // stays, and if no counter grew the record is not written.
    const auto raise = [&raised](int32_t stored, int32_t highest) {
        raised = raised || stored < highest;
        return std::max(stored, highest);
    };
    config.HighestSentNumber = raise(config.HighestSentNumber, HighestSentNumber);
    for (size_t i = 0; i < SentSequenceSlots; ++i) {
        config.HighestSentInBand[i] = raise(config.HighestSentInBand[i], HighestSentInBand[i]);
        config.HighestSentInModeClass[i] = raise(config.HighestSentInModeClass[i], HighestSentInModeClass[i]);
    }
    if (raised) ContestConfigFile->UpdateRecord();
}

void TContestLogger::RecalculateScore() {
    const bool inConfig = Header.ScoreInConfig != 0;
    TContestConfigRec* config = nullptr;
    // Receives the config part of the result when no config record is in use, since the
    // calculation wants a record in either case.
    TContestConfigRec scratch{};
    if (inConfig && ContestConfigFile != nullptr && EnsureContestConfigRecord(Header.LogNumber))
        config = &ContestConfigRec();
    ::RecalculateScore(Definition, Totals, Header, config != nullptr ? *config : scratch);
    if (config != nullptr) ContestConfigFile->UpdateRecord();
    if (!inConfig && ContestHeaderFile != nullptr) {
        // The stored header is read afresh and only the score fields are copied into it, so its
        // other fields keep what the file holds. If the read fails, the result stays in Header
        // alone.
        ContestHeaderFile->ReadFind(3, LongToKey5(Header.LogNumber));
        if (DbShellStatus == 0) {
            // Packed fields: copied as bytes.
            TContestHeaderRec& stored = ContestHeaderRec();
            // Works because both records have the same type, so one offset fits source and target.
            auto copyField = [&](size_t offset, size_t size) {
                std::memcpy(reinterpret_cast<uint8_t*>(&stored) + offset,
                            reinterpret_cast<const uint8_t*>(&Header) + offset, size);
            };
            copyField(offsetof(TContestHeaderRec, BandQsos), sizeof Header.BandQsos);
            copyField(offsetof(TContestHeaderRec, BandMults), sizeof Header.BandMults);
            copyField(offsetof(TContestHeaderRec, Reserved3), sizeof Header.Reserved3);
            copyField(offsetof(TContestHeaderRec, BandPoints), sizeof Header.BandPoints);
            copyField(offsetof(TContestHeaderRec, BandMultName1), sizeof Header.BandMultName1);
            copyField(offsetof(TContestHeaderRec, BandMultName2), sizeof Header.BandMultName2);
            copyField(offsetof(TContestHeaderRec, Band6), sizeof Header.Band6);
            copyField(offsetof(TContestHeaderRec, Band7), sizeof Header.Band7);
            ContestHeaderFile->UpdateRecord();
        }
    }
}

// ---- entry display ----

void TContestLogger::ShowQsoInEntry() {
    // Tells eCallChange to ignore the changes made from here until the end of the method.
    Filling = true;
    TContestQsoRec& q = ContestQsoRec();
    Entry.Call = FieldStr(q.Call);
    Entry.Call2 = IsTwoCall() ? FieldStr(q.Mult3) : std::string();
    Entry.CallLabel = Entry.Call;
    Entry.ModeLabel = FieldStr(q.Mode);
    Entry.BandLabel = BandCodeToText(q.Band, false);
    // Dates below 1 and negative times stand for unknown and are shown empty; a time of 0 is
    // midnight and is shown.
    Entry.Date = q.QsoDate >= 1 ? FormatDatePicture("dd.mm.yyyy", q.QsoDate) : std::string();
    Entry.Time = q.QsoTime >= 0 ? FormatTimePicture("hh:mm:ss", q.QsoTime) : std::string();
    const auto sent = SplitExchangeParts(GetSentExchange(q));
    const auto rcvd = SplitExchangeParts(GetRcvdExchange(q));
    Entry.SentRow = IsTwoCall() ? rcvd : sent;
    Entry.RcvdRow = IsTwoCall() ? sent : rcvd;
    // Differs from ComposeExchange: an empty third part leaves no slash and nothing is cut off, so
    // "599", "001", "" and "X" read "599001/X". Use it for display only.
    auto label = [](const std::array<std::string, 4>& p) {
        std::string text = p[0] + p[1];
        if (!p[2].empty()) text += "/" + p[2];
        if (!p[3].empty()) text += "/" + p[3];
        return text;
    };
    Entry.SentText = label(Entry.SentRow);
    Entry.RcvdText = label(Entry.RcvdRow);
    const std::string nameQth = FieldStr(q.NameQth);
    const size_t semi = nameQth.find(';');
    Entry.Name = nameQth.substr(0, semi);
    Entry.Qth = semi == std::string::npos ? std::string() : nameQth.substr(semi + 1);
    // Until the record has a name or QTH of its own, the ones found for the call are shown.
    if (Entry.Name.empty()) Entry.Name = LastName;
    if (Entry.Qth.empty()) Entry.Qth = LastQth;
    // This also changes the record: a frequency that does not fit the current band is replaced by
    // the band's own, so the two agree when the QSO is saved.
    if (LogFrequencyToBandCode(q.Frequency) != CurrentBand)
        q.Frequency = static_cast<float>(FrequencyOfBandText(BandCodeToText(CurrentBand, false)));
    Entry.Frequency = q.Frequency;
    Entry.CallNameLabel = LastName;
    Filling = false;
}

void TContestLogger::SwitchBand(char band) {
    if (band == 0) return;
    // The band has to change before the rebuild, which reads the figures of CurrentBand.
    CurrentBand = band;
    ContestQsoRec().Band = band;
    RebuildTotals(false);
}

void TContestLogger::ClockTick(int32_t utcDay, int32_t utcSeconds) {
    if (Header.AutoBand != 0) {
        const char band = AutoBandOf(Definition, CurrentBand, utcDay, utcSeconds);
        if (band != 0 && band != CurrentBand) {
            // The typed text is taken into the buffer first, because ShowQsoInEntry rewrites all
            // the fields from there.
            if (Opened) TakeEntry();
            // With a call already typed the band stays. The next tick finds the same difference
            // and tries again, so the change happens once the call is gone.
            if (TrimWhite(Entry.Call).empty()) SwitchBand(band);
            if (Opened) ShowQsoInEntry();
        }
    }
    if (!Opened) return;
    if (Header.AutoDate != 0) {
        // Buffer and display are both set, so neither TakeEntry nor ShowQsoInEntry brings the
        // older value back.
        ContestQsoRec().QsoDate = utcDay;
        Entry.Date = FormatDatePicture("dd.mm.yyyy", utcDay);
    }
    if (Header.AutoTime != 0) {
        ContestQsoRec().QsoTime = utcSeconds;
        Entry.Time = FormatTimePicture("hh:mm:ss", utcSeconds);
    }
}
