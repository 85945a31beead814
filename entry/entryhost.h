// What the call lookup and the save of a QSO need of the entry window, and the state they share
// with it. The window (TLogEingabeZX) implements TEntryHost; the lookup and save routines work only
// through it, so they run the same behind the real window and behind a recording stand-in.
//
// QSO values never live here: they are in the QSO record buffer of the logbook access layer
// (slot 1, State.FileKind), read and written through GetEntryField/SetEntryField.
#pragma once

#include "datafiles/logbuch.h"
#include "datafiles/records.h"
#include "engine/opdate.h"

#include <array>
#include <cstdint>
#include <string>

// The partner QSO of SWL logging carried into the next entry (reverse direction).
struct TSwlCarry {
    std::string Call;        // 2
    std::string PartnerCall; // 45
    TDayNumber Date = 0;     // 1
    TTimeOfDay Start = 0;    // 28 / 44, seconds
    std::string RstReceived; // 31
    std::string RstWorked;   // 48
    double Frequency = 0;    // 18
    double RxFrequency = 0;  // 41
    std::string Mode;        // 16
    std::string Satellite;   // 35
    std::string Comment;     // 29
    std::string Special;     // 38
    std::string OwnLocator;  // 42
    std::string Antenna;     // 33
    std::string Transceiver; // 34
    std::string Power;       // 32
    bool Empty() const { return PartnerCall.empty() && Call.empty(); }
};

struct TEntryState {
    // ---- mode of the window, given at creation ----
    uint8_t ListKind = 1;         // 1 logbook, 2 QSL inbox, 4 selected-QSO file
    uint16_t FileKind = 1;        // 2 when ListKind is 4
    uint8_t SelectedListFlag = 0; // 1 when ListKind is 4 (statistics argument)
    bool UpdateMode = false;      // the entry holds an existing QSO
    bool ChangeWindow = false;
    uint8_t LayoutVariant = 0; // 0 standard, 1 compact, 2 reduced

    // ---- the loaded QSO ----
    std::string LoadedCall;
    TDayNumber LoadedDate = 0;
    TTimeOfDay LoadedTime = 0;
    std::string LoadedRefKey;
    std::string CurrentRefKey;
    std::string BaseCallKey;
    std::string StationCode;

    // ---- lookup results ----
    std::string LastLookedUpCall;
    std::string CountryName;
    std::string AreaPrefix;
    std::string IotaName, DokName, LdkName;
    std::string NewDxccMark, NewDokMark, NewLdkMark, NewIotaMark;
    bool LocatorNew = false, StateNew = false, CountyNew = false; // lLocNeu, lStateNeu, lCountyNeu
    bool PreviousQsoFound = false;
    int32_t PreviousQsoCount = 0;
    std::string PreviousName, PreviousQth, PreviousIota, PreviousCounty, PreviousState;
    double DxDistance = 0, DxBearing = 0, DxThird = 0;
    int DxLocalTimeOffset = 100; // 100: unknown
    std::string DxCountryKey;
    TDayNumber RememberedDate = 0; // date the entity was last resolved for
    std::string BandText;          // layout variant 1

    // ---- carried between QSOs ----
    std::array<std::string, 9> RoundKeep; // fields 30, 29, 38, 42, 33, 34, 32, 18, 16 (net list)
    TSwlCarry SwlCarry;

    // ---- flags ----
    bool Loading = false;
    bool ShowingRecord = false;
    bool Closing = false;
    bool SpotTaken = false;
    bool CatPolling = false;

    // The loaded QSO is gone from the file: the entry's values stay, a save adds them as a new QSO.
    void LeaveChangeMode() {
        UpdateMode = false;
        CurrentRefKey.clear();
    }

    // What every entry, new or loaded, starts without: the names, the distance and the local time
    // that belonged to the previous one.
    void ClearLookupNames() {
        DxLocalTimeOffset = 100;
        DxCountryKey.clear();
        DxDistance = DxBearing = DxThird = 0;
        CountryName.clear();
        AreaPrefix.clear();
        IotaName.clear();
        DokName.clear();
        LdkName.clear();
    }
};

// Entry-field numbers (the tags of the entry controls) that the routines name.
enum TEntryFieldTag : int {
    EntryCall = 1,
    EntryDate = 2,
    EntryStart = 3,
    EntryFreq1 = 4,
    EntryMode = 5,
    EntryRstSent = 6,
    EntryRstReceived = 7,
    EntryName = 8,
    EntryEnd = 11,
};

class TEntryHost {
public:
    virtual ~TEntryHost() = default;

    TEntryState State;

    // The QSO record buffer of the window (slot 1, State.FileKind).
    std::string GetEntryField(TQsoFieldNo field) const {
        std::string text;
        GetQsoField(1, field, State.FileKind, text);
        return text;
    }
    bool SetEntryField(TQsoFieldNo field, const std::string& text) {
        SetQsoField(1, field, State.FileKind, text);
        return true;
    }

    // ---- controls and record ----
    virtual void TakeFieldsIntoRecord() = 0;
    virtual void ShowRecordInFields() = 0;
    virtual void UpdateSidePanels(bool highlight) = 0;
    virtual void UpdateStatisticsPanel(bool /*highlight*/) {}
    // Runs the exit handling of the field that has the focus (before a save).
    virtual void PostEditFocused() {}
    // False, after the warning and with the focus in that field, while a date or time field holds
    // what is no date or time.
    virtual bool EntryDateAndTimeValid() { return true; }
    virtual void FocusEntryField(int tag) = 0;
    // The operator has left the call field for a field of his choice (a click on it or its label):
    // a rule that moves the focus on leaves it there.
    virtual bool OperatorChoseField() { return false; }
    virtual bool EntryFieldUsable(int /*tag*/) const { return true; } // visible and enabled
    // The lower area shows the net list ("Log & Runde").
    virtual bool NetListMode() const { return false; }

    // ---- the lower logbook list ----
    // Lower key of the list's range (empty: not restricted).
    virtual std::string LowerListLowKey() const { return {}; }
    // Restrict the list to the QSOs of a base call (sort choice 1, keys base call .. base call
    // + "---"), positioned on the edited QSO; an empty call lifts the restriction (sort choice 2,
    // last QSO).
    virtual void RestrictLowerList(const std::string& /*baseCall*/) {}
    // Positions the list on the current QSO of the record buffer and refreshes it.
    virtual void PositionLowerListOnCurrent() {}
    // Positions the list on the QSO of this identifying key; the record buffer stays as it is.
    virtual void ShowQsoInLowerList(const std::string& /*refKey*/) {}
    // Count of earlier QSOs of the base call: the count label (lists 1, 2) or btnLog (list 4).
    virtual void ShowPreviousQsoCount(int32_t /*count*/) {}

    // ---- the rest of the window ----
    // The main window's current prefix record (maps, flag panel).
    virtual void SetMainPrefixRecord(const TPrefixRecord& /*record*/) {}
    virtual void QueryRigOnce() {}
    virtual void UpdateNoteButtonColour() {}
    virtual void CallbookLookupForEntry() {}
    virtual std::string LogNoteText() const { return {}; }
    virtual std::string CallNoteText() const { return {}; }
    virtual void NetListUpdate() {}
    // Prepares the next entry (LoadEntry); closes a change window.
    virtual void LoadEntry(bool /*changeMode*/, bool /*keepListPosition*/) {}
    virtual bool IsMaximised() const { return false; }
    virtual void CloseEntryWindow() {}
    // Tells the operator that the save failed; the entry stays as it is.
    virtual void ReportSaveFailure() {}
};
