#include "entry/qsosave.h"

#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/keyparts.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/qsoatonce.h"
#include "engine/dbfile.h"
#include "engine/dbwrites.h"
#include "engine/diskroom.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "entry/calllist.h"
#include "entry/callnotes.h"
#include "components/qsomoment.h"
#include "components/tagfields.h"
#include "stats/statupkeep.h"

#include <cstddef>
#include <iterator>

namespace {

// Entry presets of the logbook in the project record.
constexpr size_t ProjectDurationOffset = 3535; // minutes to the end time; 99: end time at saving
constexpr size_t ProjectSwlModeOffset = 3855;
constexpr size_t ProjectSwlNoCarryOffset = 3856;
constexpr uint8_t DurationAtSaving = 99;

constexpr size_t LogNoteMaxLength = 255;
constexpr int StartRetries = 10;

// The fields the net list carries from one QSO of the round to the next (RoundKeep order).
constexpr TQsoFieldNo RoundKeepFields[9] = {30, 29, 38, 42, 33, 34, 32, 18, 16};

// The station record of "QV3STN".
constexpr int StationRecordSize = 1286;
constexpr int StationRemarkOffset = 775;

uint8_t ProjectByte(size_t offset) {
    return reinterpret_cast<const uint8_t*>(&ProjectRecord())[offset];
}

std::string HomeCall(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    return TrimWhite(home);
}

std::string Cut(std::string text, size_t n) {
    if (text.size() > n) text.resize(n);
    return text;
}

// The call-list file stays open for as long as the window is open; opening it here as well only
// makes sure the save never writes into a buffer nobody holds.
class TCallListUse {
public:
    TCallListUse() : Opened(OpenCallListFile()) {}
    ~TCallListUse() {
        if (Opened) CloseCallListFile();
    }
    TCallListUse(const TCallListUse&) = delete;
    TCallListUse& operator=(const TCallListUse&) = delete;

private:
    bool Opened;
};

// The call-list tags that TakeFieldsIntoRecord fills from the entry's own call-data fields.
constexpr uint8_t EntryCallListTags[] = {1, 2, 5, 3, 17};

// Brings the record of the call into the call-list buffer, after TakeFieldsIntoRecord has put the
// entry's call data into whatever the buffer held. A read of another call since the lookup (a list
// column of call data) replaces the lookup's record: then the record is read again and gets the
// background data and the entry's call data once more, as the lookup and the entry had given them.
// entryTaken: the buffer was there for TakeFieldsIntoRecord.
bool TakeCallListRecord(const std::string& home, bool entryTaken) {
    if (CallListFile != nullptr && CallListBufferHolds(home)) return true;
    std::array<std::string, std::size(EntryCallListTags)> typed;
    for (size_t i = 0; i < typed.size(); ++i)
        typed[i] = ListExtraFieldGet(EntryCallListTags[i]);
    if (!CallListRecordFor(home)) return false;
    if (CallDataBufferHolds(home)) CopyCallDataIntoCallList();
    if (entryTaken)
        for (size_t i = 0; i < typed.size(); ++i)
            ListExtraFieldPut(EntryCallListTags[i], typed[i]);
    return true;
}

// Runs a statistics step on the QSO as the entry loaded it, then brings the edited record back.
template <typename F> void OnLoadedCopy(uint16_t kind, F step) {
    BackupQsoRecord(kind);
    RestoreQsoRecordCopy(kind);
    step();
    RestoreQsoBackup(kind);
}

// Adds the QSO; while the add fails the start time moves on by a second, at most ten times (a
// logbook keyed on call, date and time takes a second QSO of the same minute that way). A disk
// without room takes no QSO under another time either.
bool AddWithStartRetries(TEntryHost& host) {
    const uint16_t kind = host.State.FileKind;
    AddQso(1, kind);
    for (int retry = 0; retry < StartRetries && DbShellStatus != 0 && !DbNoRoomOnDisk(); ++retry) {
        TTimeOfDay start = ParseTimeSeconds(TimePictureHMS, host.GetEntryField(44));
        if (start < 0) start = 0;
        host.SetEntryField(44, FormatTimePicture(TimePictureHMS, AddHMSToSeconds(start, 0, 0, 1)));
        AddQso(1, kind);
    }
    return DbShellStatus == 0;
}

// The lower list reads its rows through the same file and record buffer as the entry: the file may
// stand on another QSO, and the buffer may hold that QSO's fields besides the entry's. The loaded QSO
// is found again by its key; when the buffer was last read at another place, the entry's fields go
// over the stored QSO instead, so that nothing of the other QSO is written.
enum class TLoadedQso { Found, Gone, Unreadable };

TLoadedQso TakeLoadedQsoAgain(TEntryHost& host) {
    const uint16_t kind = host.State.FileKind;
    TDbFile* file = QsoFileHandle(1, kind);
    if (file == nullptr) return TLoadedQso::Unreadable;
    const int32_t readAt = file->CurrentRef();
    BackupQsoRecord(kind);
    if (!FindQsoByRefKey(1, kind, host.State.LoadedRefKey)) {
        // Status 1: no QSO has the key any more.
        const bool gone = DbShellStatus == 1;
        RestoreQsoBackup(kind);
        return gone ? TLoadedQso::Gone : TLoadedQso::Unreadable;
    }
    if (file->CurrentRef() == readAt)
        RestoreQsoBackup(kind);
    else
        host.TakeFieldsIntoRecord();
    return TLoadedQso::Found;
}

void ReportFailedSave(TEntryHost& host) {
    host.ReportSaveFailure();
    ReportNotWritten(LangStr("Das QSO konnte nicht gespeichert werden.", "The QSO could not be saved."));
}

// Writes the QSO with auto-flush on, so that each change reaches the disk at once.
bool WriteQso(TEntryHost& host) {
    const uint16_t kind = host.State.FileKind;
    TQsoChangesAtOnce atOnce(1, kind);
    if (!host.State.UpdateMode) return AddWithStartRetries(host);
    UpdateQso(1, kind);
    return DbShellStatus == 0;
}

void TakeIntoSwlCarry(TEntryHost& host) {
    TSwlCarry& carry = host.State.SwlCarry;
    if (!carry.PartnerCall.empty()) {
        // This was the reverse QSO of the pair: the next entry starts empty.
        carry = TSwlCarry();
        return;
    }
    carry.Call = host.GetEntryField(2);
    carry.PartnerCall = host.GetEntryField(45);
    carry.Date = ParseDayNumber(DatePictureLong, host.GetEntryField(1));
    carry.Start = ParseTimeSeconds(TimePictureHM, host.GetEntryField(28));
    carry.RstReceived = host.GetEntryField(31);
    carry.RstWorked = host.GetEntryField(48);
    carry.Frequency = StrToReal(host.GetEntryField(18));
    carry.RxFrequency = StrToReal(host.GetEntryField(41));
    carry.Mode = host.GetEntryField(16);
    carry.Satellite = host.GetEntryField(35);
    carry.Comment = host.GetEntryField(29);
    carry.Special = host.GetEntryField(38);
    carry.OwnLocator = host.GetEntryField(42);
    carry.Antenna = host.GetEntryField(33);
    carry.Transceiver = host.GetEntryField(34);
    carry.Power = host.GetEntryField(32);
}

// A QSO of the selected-QSO file goes back over the logbook QSO it was taken from.
void WriteBackIntoLogbook(const TEntryState& state) {
    if (!OpenQsoFileChecked(1, 1)) return;
    if (!FindQsoByRefKey(1, 1, state.LoadedRefKey))
        ShowInfo("Originaleintrag nicht gefunden");
    else if (!CopyWorkQsoToLogbook(1, false))
        ShowInfo("\xC4nderung im Originallogbuch nicht erfolgt");
    CloseQsoFileChecked(1, 1);
}

// An empty date or start time as every window that logs QSOs treats it (the record's date and time
// are none or valid here: an impossible one was refused before). False, with the request shown and
// the focus in the field, when the operator has to type it.
bool TakeQsoMoment(TEntryHost& host) {
    // An empty field is stored as its separators; a time of none would read as 00:00.
    const auto none = [](const std::string& text) {
        return text.find_first_of("0123456789") == std::string::npos;
    };
    const bool dateEmpty = none(host.GetEntryField(1));
    const bool timeEmpty = none(host.GetEntryField(28));
    const TQsoMomentGap gap = QsoMomentGap(dateEmpty, timeEmpty, host.State.UpdateMode);
    if (gap == TQsoMomentGap::AskDate || gap == TQsoMomentGap::AskTime) {
        ShowInfo(QsoMomentGapText(gap));
        host.FocusEntryField(gap == TQsoMomentGap::AskDate ? EntryDate : EntryStart);
        return false;
    }
    if (gap == TQsoMomentGap::Now || gap == TQsoMomentGap::Today)
        host.SetEntryField(1, FormatUtcToday(DatePictureLong));
    if (gap == TQsoMomentGap::Now) host.SetEntryField(28, FormatUtcNowTime(TimePictureHM));
    return true;
}

} // namespace

void SaveEntryQso(TEntryHost& host) {
    TEntryState& state = host.State;
    const uint16_t kind = state.FileKind;

    // Taken, an impossible date or time would be stored as none.
    if (!host.EntryDateAndTimeValid()) return;
    host.PostEditFocused();
    host.TakeFieldsIntoRecord();

    const std::string call = TrimWhite(host.GetEntryField(2));
    if (call.empty() && AskYesNo("Kein Rufzeichen angegeben. Rufzeichen jetzt eintragen?")) {
        host.FocusEntryField(EntryCall);
        return;
    }
    const std::string home = HomeCall(call);
    const std::string ownCall = TrimWhite(OwnCall);
    // Also the whole call: an own call kept with a suffix would otherwise pass here and then not be
    // written while the save went on as if it had been. No own call set: an empty call is no match.
    if (!ownCall.empty() && (home == ownCall || call == ownCall)) {
        ShowInfo("QSO mit eigenem Rufzeichen nicht m\xF6glich");
        host.FocusEntryField(EntryCall);
        return;
    }

    if (!TakeQsoMoment(host)) return;

    if (!state.UpdateMode && !host.NetListMode() && ProjectByte(ProjectDurationOffset) == DurationAtSaving) {
        const std::string end = host.GetEntryField(37);
        if (TrimWhite(end).empty() || ParseTimeSeconds(TimePictureHM, end) <= 0)
            host.SetEntryField(37, FormatUtcNowTime(TimePictureHM));
    }

    // Nothing between here and the write reads the logbook. A QSO deleted meanwhile is not written
    // over whatever QSO the file stands on; the entry leaves change mode, so that the operator may
    // store it as a new QSO.
    if (state.UpdateMode) {
        const TLoadedQso loaded = TakeLoadedQsoAgain(host);
        if (loaded == TLoadedQso::Gone) {
            state.LeaveChangeMode();
            ShowInfo(LangStr("Das QSO ist nicht mehr im Logbuch und wurde nicht gespeichert.",
                             "The QSO is no longer in the logbook and was not saved."));
            return;
        }
        if (loaded == TLoadedQso::Unreadable) {
            ReportFailedSave(host);
            return;
        }
    }

    host.SetEntryField(66, Cut(host.LogNoteText(), LogNoteMaxLength));
    // A QSO saved without a call has no call to keep a note or a call-list record under.
    if (!home.empty()) {
        WriteCallNote(call, host.CallNoteText());
        const bool entryTaken = CallListBuffer != nullptr;
        TCallListUse callList;
        if (TakeCallListRecord(home, entryTaken)) {
            PutQsoIntoCallList(kind);
            WriteCallListRecord(home);
        }
    }

    // The QSO as loaded leaves the statistics. A new entry's copy was never counted, although it may
    // hold a call (the reverse QSO of an SWL pair).
    if (state.UpdateMode) OnLoadedCopy(kind, [&] { StatisticsRemoveQso(state.SelectedListFlag); });

    BackupQsoRecord(kind); // the entry as it is, for a write that fails
    if (!WriteQso(host)) {
        // The stored QSO is unchanged: it goes back into the statistics, and the entry stays as the
        // operator left it (without the seconds the retries added).
        if (state.UpdateMode) {
            TNewEntityCounters counters{};
            RestoreQsoRecordCopy(kind);
            StatisticsAddQso(state.SelectedListFlag, counters);
        }
        RestoreQsoBackup(kind);
        ReportFailedSave(host);
        return;
    }

    host.NetListUpdate();
    if (host.NetListMode())
        for (size_t i = 0; i < std::size(RoundKeepFields); ++i)
            state.RoundKeep[i] = host.GetEntryField(RoundKeepFields[i]);

    TNewEntityCounters counters{};
    StatisticsAddQso(state.SelectedListFlag, counters);

    if (state.ListKind == 4) WriteBackIntoLogbook(state);

    if (state.ChangeWindow && !host.IsMaximised()) {
        host.CloseEntryWindow();
        return;
    }
    const bool wasUpdate = state.UpdateMode;
    if (!wasUpdate && ProjectByte(ProjectSwlModeOffset) != 0 && ProjectByte(ProjectSwlNoCarryOffset) == 0)
        TakeIntoSwlCarry(host);
    std::string savedKey;
    QsoRefKey(1, kind, savedKey);
    host.PositionLowerListOnCurrent();
    host.LoadEntry(false, wasUpdate);
    // A new entry moves the list to the newest QSO by date, which a QSO saved without a time or with
    // an earlier date is not: the row shown stays the saved QSO's.
    if (!wasUpdate) host.ShowQsoInLowerList(savedKey);
}

void SaveMemberships(TEntryHost& host, const std::array<std::string, 6>& members) {
    host.TakeFieldsIntoRecord();
    const std::string home = HomeCall(host.GetEntryField(2));
    if (home.empty()) return;
    const bool entryTaken = CallListBuffer != nullptr;
    TCallListUse callList;
    // The buffer holds what the last lookup read; when that was another call, this call's record.
    if (!TakeCallListRecord(home, entryTaken)) return;
    for (size_t i = 0; i < members.size(); ++i)
        ListExtraFieldPut(static_cast<uint8_t>(8 + i), members[i]);
    WriteCallListRecord(home);
}

void SaveNotes(TEntryHost& host) {
    host.TakeFieldsIntoRecord();
    host.SetEntryField(66, Cut(host.LogNoteText(), LogNoteMaxLength));
    const std::string call = TrimWhite(host.GetEntryField(2));
    if (!HomeCall(call).empty()) WriteCallNote(call, host.CallNoteText());
}

void SaveOwnData(TEntryHost& host, const std::string& antenna, const std::string& transceiver,
                 const std::string& power, const std::string& stationRemark) {
    host.SetEntryField(33, antenna);
    host.SetEntryField(34, transceiver);
    host.SetEntryField(32, power);
    if (!OpenStationFile()) return;
    StationFile->ReadFind(1, PadStr(host.State.StationCode, 2));
    if (DbShellStatus == 0) {
        PutRecordText(StationBuffer, StationRecordSize, StationRemarkOffset, 255, stationRemark);
        StationFile->UpdateRecord();
    }
    CloseStationFile();
}
