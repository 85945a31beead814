// A stand-in for the entry window behind the lookup and save routines. Tests write the entry's
// values straight into the QSO record buffer, so taking controls into the record and showing it
// again are no-ops that only count; the window calls the routines would make are recorded.
#pragma once

#include "entry/entryhost.h"

#include <string>
#include <utility>
#include <vector>

class TFakeEntryHost : public TEntryHost {
public:
    // ---- recorded calls ----
    int TakeCount = 0;
    int ShowCount = 0;
    std::vector<bool> SidePanelUpdates;     // the highlight flag of each UpdateSidePanels
    std::vector<bool> StatisticsUpdates;    // the highlight flag of each UpdateStatisticsPanel
    std::vector<int> Focused;               // tags given to FocusEntryField
    std::vector<std::string> Restricted;    // base calls given to RestrictLowerList ("" lifts it)
    std::vector<int32_t> CountsShown;       // ShowPreviousQsoCount
    std::vector<std::string> PrefixRecords; // DXCC prefix of each SetMainPrefixRecord
    int RigQueries = 0;
    int CallbookLookups = 0;
    int NoteColourUpdates = 0;
    int PositionOnCurrentCount = 0;
    int NetListUpdates = 0;
    int LoadEntryCount = 0;
    int SaveFailures = 0;
    int CloseCount = 0;
    int PostEditFocusedCount = 0;

    // ---- what the window answers ----
    std::string LowKey;            // LowerListLowKey; RestrictLowerList keeps it in step
    bool NetList = false;          // NetListMode
    bool Maximised = false;        // IsMaximised
    std::vector<int> UnusableTags; // EntryFieldUsable is false for these
    std::string LogNote, CallNote;
    // What the entry's controls hold: taking the fields writes these into the record.
    std::vector<std::pair<TQsoFieldNo, std::string>> Controls;

    void TakeFieldsIntoRecord() override {
        ++TakeCount;
        for (const auto& [field, text] : Controls)
            SetEntryField(field, text);
    }
    void ShowRecordInFields() override { ++ShowCount; }
    void UpdateSidePanels(bool highlight) override { SidePanelUpdates.push_back(highlight); }
    void UpdateStatisticsPanel(bool highlight) override { StatisticsUpdates.push_back(highlight); }
    void PostEditFocused() override { ++PostEditFocusedCount; }
    void FocusEntryField(int tag) override { Focused.push_back(tag); }
    bool EntryFieldUsable(int tag) const override {
        for (int t : UnusableTags)
            if (t == tag) return false;
        return true;
    }
    bool NetListMode() const override { return NetList; }

    std::string LowerListLowKey() const override { return LowKey; }
    void RestrictLowerList(const std::string& baseCall) override {
        Restricted.push_back(baseCall);
        LowKey = baseCall;
    }
    void PositionLowerListOnCurrent() override { ++PositionOnCurrentCount; }
    void ShowPreviousQsoCount(int32_t count) override { CountsShown.push_back(count); }

    void SetMainPrefixRecord(const TPrefixRecord& record) override {
        const size_t n = record.DxccPrefix[0] < 7 ? record.DxccPrefix[0] : 6;
        PrefixRecords.emplace_back(reinterpret_cast<const char*>(record.DxccPrefix) + 1, n);
    }
    void QueryRigOnce() override { ++RigQueries; }
    void UpdateNoteButtonColour() override { ++NoteColourUpdates; }
    void CallbookLookupForEntry() override { ++CallbookLookups; }
    std::string LogNoteText() const override { return LogNote; }
    std::string CallNoteText() const override { return CallNote; }
    void NetListUpdate() override { ++NetListUpdates; }
    void LoadEntry(bool, bool) override { ++LoadEntryCount; }
    bool IsMaximised() const override { return Maximised; }
    void CloseEntryWindow() override { ++CloseCount; }
    void ReportSaveFailure() override { ++SaveFailures; }
};
