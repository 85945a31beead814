// The engine of the general contest logger: everything the logging window does with the QSO under
// entry and with the log, without a window. The window holds one TContestLogger, copies its entry-line
// controls into Entry before it calls an operation and shows Entry (and the score) afterwards.
//
// The QSO under entry is the buffer of ContestLogFile (ContestQsoRec()); operations that search the
// log put it back before they return.
#pragma once

#include "contest/contestdef.h"
#include "contest/contestmult.h"
#include "contest/contestrec.h"
#include "contest/contestscore.h"
#include "engine/opdate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The sequences of numbers sent per band or per mode class the log keeps (TContestConfigRec).
constexpr size_t SentSequenceSlots = 27;

// The entry-line fields an operation may be about (the field that was left, or has the focus).
enum class TContestField {
    None,
    Call,
    Call2,
    Rsts1,
    Rsts2,
    Rsts3,
    Rsts4,
    Rstr1,
    Rstr2,
    Rstr3,
    Rstr4,
    Freq,
    Name,
    Qth,
    Date,
    Time,
};

// What the entry line holds: the texts of its edit fields (the window completes typed dates and times
// before it copies them here), the field with the focus and which fields the layout shows.
struct TContestEntryLine {
    std::string Call;
    std::string Call2;
    std::array<std::string, 4> SentRow; // eRSTs1 (RST), eRSTs2..4 (parts 2-4)
    std::array<std::string, 4> RcvdRow; // eRSTr1 (RST), eRSTr2..4
    std::string Date;                   // "dd.mm.yyyy"
    std::string Time;                   // "hh:mm" or "hh:mm:ss"
    std::string Name;
    std::string Qth;
    double Frequency = 0;
    TContestField Focus = TContestField::None;

    bool QthVisible = false;
    bool TimeVisible = true;
    std::array<bool, 4> RcvdVisible{true, true, true, true};
    // The sent fields eRSTs1..4 as shown now, and as the layout shows them.
    std::array<bool, 4> SentVisible{};
    std::array<bool, 4> SentShown{};

    // Shown by ShowQsoInEntry.
    std::string SentText; // the sent row's text label: RST and parts joined with "/"
    std::string RcvdText;
    std::string CallLabel;
    std::string ModeLabel;
    std::string BandLabel;
    std::string CallNameLabel; // lcallname: LastName
    std::string QslLabel;      // "&QSL senden: ja" / "&QSL senden: nein"
};

// A logged QSO as the edit dialog gives it back (rows as the dialog shows them).
struct TContestQsoEdit {
    std::string Call;
    std::string Call2;
    std::array<std::string, 4> SentRow;
    std::array<std::string, 4> RcvdRow;
    double Frequency = 0;
    std::string Mode;
    char Band = 0;
    std::string Date; // "dd.mm.yyyy"
    std::string Time; // "hh:mm:ss"
    char QslSent = 0;
    char QslRcvd = 0;
    std::string MultField; // Prefix (prefix-multiplier contests) or DxccPrefix
    std::string Name;
    std::string Qth;
};

class TContestLogger {
public:
    // header: the log's header record (copied; the stored score goes back through StoreScore).
    TContestLogger(const TContestDefinition& definition, const TContestHeaderRec& header);
    ~TContestLogger();
    TContestLogger(const TContestLogger&) = delete;
    TContestLogger& operator=(const TContestLogger&) = delete;

    // ---- opening and closing the log ----
    // Opens the log's QSO file, clears the fields of QSY markers, renumbers when the last record has
    // no multiplier slots, sets the start band and mode, rebuilds the totals and prepares the first
    // QSO. False when the file cannot be opened.
    bool Open();
    // Renumbers, recalculates and stores the score, closes the file.
    void Close();
    bool IsOpen() const { return Opened; }

    // ---- entry check ----
    void TakeEntry();
    void FillDokFromCallData();
    bool ResolveQsoPrefix();
    // The work when a field is left; may save (true when it did).
    bool FieldExit(TContestField sender);
    bool CanSaveQso();

    // ---- duplicates and saving ----
    void CheckCallOnExit();
    // The duplicate rule for the QSO in the buffer; shows the message when it is one.
    bool IsDuplicate(bool withMessage);
    // Saves the QSO in the buffer. False when it could not be added: the entry stays as it is.
    bool btnSpeichernClick();
    void PrepareNewQso();
    // Clears the entry as the clear button does.
    void ClearEntry();
    // Takes a logged QSO back from the edit dialog; the buffer holds the logged record (read by the
    // caller). Renumbers and recounts when the change is relevant. False when the rewrite failed.
    bool ApplyLoggedQsoChange(const TContestQsoEdit& edit);
    // Fills an edit from the QSO in the buffer (as the edit dialog shows it).
    TContestQsoEdit EditOfBufferedQso() const;
    // Renumbers the log (Serial in date and time order, QSY markers dropped, numbers and multiplier
    // slots recomputed). The new log is built beside the old one and only swapped in when complete.
    bool RenumberLog();

    // ---- multipliers and totals ----
    void DetermineMultipliers(TContestQsoRec& qso);
    void UndoPendingMultipliers();
    void RedetermineMultipliers();
    // The call field changed (not while ShowQsoInEntry fills it).
    void eCallChange();
    void RebuildTotals(bool full);
    TContestScore Score() const { return ContestClaimedScore(Definition, Totals); }
    // Writes the stored score into the header (or configuration) record of the log.
    void RecalculateScore();
    // Keeps the highest numbers sent in the log's configuration record, so that a deleted QSO's number
    // stays taken in later sessions.
    void StoreHighestSentNumber();
    // Raises the highest number sent in the QSO's sequence to the number its sent exchange carries.
    void NoteSentNumber(const TContestQsoRec& qso);
    // The next number within the band or the mode: after the last in the log and after every number
    // sent in it. They read the log into the buffer.
    int32_t NextNumberInBand(char band);
    int32_t NextNumberInMode(const std::string& mode);

    // ---- entry display ----
    void ShowQsoInEntry();
    void SwitchBand(char band);
    // One tick of the clock (automatic band by time window, date and time); now: UTC day and seconds.
    void ClockTick(int32_t utcDay, int32_t utcSeconds);

    // ---- state ----
    TContestDefinition Definition;
    TContestHeaderRec Header{};
    TContestEntryLine Entry;
    TContestTotals Totals;
    TContestMults Mults;

    char CurrentBand = 0;
    std::string CurrentMode;
    std::string LastName, LastQth;
    bool PrefixFixed = false;
    bool EnterPressed = false;
    bool CatOn = false;
    int32_t NextSerial = 1, NextBandNumber = 1, NextBandNumber2 = 1, NextModeNumber = 1;
    // The highest running number ever sent in the log, deleted QSOs included: never proposed again. For
    // contests that number within the band or the mode, per band and per mode class (SentSequenceSlot).
    int32_t HighestSentNumber = 0;
    std::array<int32_t, SentSequenceSlots> HighestSentInBand{}, HighestSentInModeClass{};
    char DefaultQslSent = 0;
    int32_t LastDate = -1, LastTime = -1;
    float LastFrequency = 0;
    std::string LastCallChecked;
    std::string LastDxccChecked;
    char PendingBand = 0;
    int64_t CurrentBandPoints = 0;
    int32_t CurrentBandQsos = 0;
    // The totals passed what the log's fields can keep, and the operator was told so.
    bool ImpossibleTotalsReported = false;
    int32_t NextQsoCount = 1;
    char LastLogBand = 0;
    bool Filling = false; // ShowQsoInEntry is filling the entry line
    // The last call check found a duplicate and cleared the entry: the next call goes into the call
    // field.
    bool DuplicateCleared = false;

    // ---- hooks of the window and the rig link (nullptr: nothing) ----
    static void (*BeepHook)();
    // The rig poll of the query mode "nach Calleingabe": sets the buffer's frequency and mode.
    static void (*RigPollHook)(TContestLogger& logger);
    // The progress window of the renumbering ("Neunummerierung"): position, maximum; position -1 closes.
    static void (*RenumberProgressHook)(int32_t position, int32_t maximum);

private:
    void Beep() const;
    void CheckReceivedParts(bool fromEditDialog);
    bool DupeSearch(const TContestQsoRec& qso, std::string& message) const;
    void FormatExchangeNumbers();
    void UpdateCallData();
    bool AddQsoWithRetry();
    int64_t QsoPoints() const;
    bool IsTwoCall() const { return Definition.TwoCallMode != 0; }
    // Stand-alone program: the DOK fields follow whether the call is German.
    void ShowDokFieldsForCall();
    void CloseOldCallFiles();

    bool Opened = false;
    // Which of "QVPREFIX", "QVCALL", "QVCBUCH" the stand-alone logger opened itself.
    bool FPrefixOpened = false, FCallDataOpened = false, FCallListOpened = false;
};

// ---- helpers of the entry line, plain functions ----

// The RST padded or cut to 3 characters and adjusted by mode: "CW" turns "59 " into "599"; "SSB",
// "PR" and "FM" blank the third character.
std::string AdjustRstForMode(const std::string& rst, const std::string& mode);
// RST + part 2, then "/" + part 3 when part 3 or 4 is not empty, then "/" + part 4 when not empty.
std::string ComposeExchange(const std::string& rst, const std::string& part2, const std::string& part3,
                            const std::string& part4);
// Characters 1-3, then the rest cut at its first "/" into part 2 and a remainder, the remainder at its
// first "/" into parts 3 and 4.
std::array<std::string, 4> SplitExchangeParts(const std::string& exchange);
// The call's own prefix for the prefix multiplier: the first character, the following characters up
// to and including the first digit, then every further digit; at most 6 characters.
std::string OwnCallPrefix(const std::string& call);
// A QSO time typed as "hh:mm" or "hh:mm:ss" in seconds; -1 when it is none.
TTimeOfDay ContestTimeOfText(const std::string& text);
// A running number as "@@@" ("007"; above 999 "***").
std::string ExchangeNumber(int32_t number);
// The kind of running number the contest sends (ExchSerial for the log, ExchSerialPerBand,
// ExchSerialPerMode); ExchNone when it sends none.
int32_t SentNumberKind(const TContestDefinition& definition);
// The slot of a band code or mode class among the kept highest numbers: 'a'..'z' 1-26, else 0.
size_t SentSequenceSlot(char code);
// The running number the QSO's sent exchange carries (the sent part of the number kind); 0 when the
// contest sends none or the part holds no number.
int32_t SentRunningNumber(const TContestDefinition& definition, const TContestQsoRec& qso);
// The QSL label of the default QSL-sent mark.
std::string QslSentLabel(char mark);
