// The logging window of the Christmas contest (code 'X', 80 m and 40 m): the entry line of the QSO
// being logged with its tool buttons, the score of both bands at the left, the multiplier grid of
// the current band beside the entry line, and the list of the log below. The rules behind it are
// TXmasLogger (xmasrules.h); the list's rows, changing and deleting are in xmasloglist.h.
//
// The QSO under entry lives in the buffer of ContestLogFile, which the list reads its rows into:
// every list operation of the window keeps the buffer, and the list mode keeps the entry QSO aside
// until the entry line is used again.
#pragma once

#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "contest/contestframe.h"
#include "contest/contestlogwindow.h"
#include "contest/contestrec.h"
#include "contest/xmasedit.h"
#include "contest/xmasloglist.h"
#include "contest/xmasrules.h"
#include "engine/opdate.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/timers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TContestLogXMAS : public TContestLogWindow {
public:
    // owner: the contest module window, hidden while this one is shown (may be nullptr).
    TContestLogXMAS(TForm* owner, int32_t logNumber);
    ~TContestLogXMAS() override;

    TButton btnweitere{this};

    // The score of both bands: three captions and values per band, then the totals.
    // By band slot (80 m, 40 m): "QSO", "Multi", "Punkte" with the band.
    std::vector<std::unique_ptr<TLabel>> BandCaptions;
    std::vector<std::unique_ptr<TLabel>> BandValues;
    TLabel lTotalQso{&panelauswertung};
    TLabel lTotalMulti{&panelauswertung};
    TLabel lTotalPunkte{&panelauswertung};
    TLabel lTotalScore{&panelauswertung};

    // The entry line's own fields and captions; the constructor puts them in their places among the
    // shared ones.
    TLabel lcallname{&panelEingabe};
    TLabel lersts2{&panelEingabe};
    TkdEdit eRSTs2{&panelEingabe};
    TLabel lRSTs2{&panelEingabe};
    TLabel lerstr{&panelEingabe};
    TkdEdit eRSTr1{&panelEingabe};
    TLabel lRSTr1{&panelEingabe};
    TLabel lerstr2{&panelEingabe};
    TkdEdit eRSTr2{&panelEingabe};
    TLabel leNummer{&panelEingabe};
    TLabel lNummer{&panelEingabe};
    TLabel lQSLs{&panelEingabe};
    TLabel lenter{&panelEingabe};
    TPanel panelmulties{&panelEingabe};

    // ---- events ----
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void timerzeitTimer(TObject* Sender);
    void btnSpeichernClick(TObject* Sender) override;
    void btnClearClick(TObject* Sender) override;
    void btnModeClick(TObject* Sender) override;
    void btnBandClick(TObject* Sender) override;
    void btnNotizClick(TObject* Sender) override;
    void btnHilfeClick(TObject* Sender) override;
    void btnKorrekturClick(TObject* Sender) override;
    void btnCallsucheClick(TObject* Sender) override;
    void btnBandlisteClick(TObject* Sender) override;
    void btnListeClick(TObject* Sender) override;
    void btnNameqthClick(TObject* Sender) override;
    void btnendeClick(TObject* Sender) override;
    void btnweitereClick(TObject* Sender);
    void btnAendernClick(TObject* Sender) override;
    void btnLoeschenClick(TObject* Sender) override;
    void lQSLsClick(TObject* Sender);
    void panelEingabeClick(TObject* Sender);
    void eCallKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void eCallExit(TObject* Sender);
    void eCallEnter(TObject* Sender);
    void eRSTr2Change(TObject* Sender);
    void BrowBuildRow(RowRec& RR);
    void BrowSetHeaderFooter();
    int BrowBrowColWidths(int column);
    void BrowBrowDoppelKlick();
    bool BrowDatensatz_Loeschen();

    // ---- operations ----
    void PrepareNewQso();
    void ReadEntry();
    void ShowEntry();
    // The checks when the call field is left: duplicate, name, prefix, multipliers. False when the
    // call was a duplicate and the entry started over.
    bool CheckCall();
    // The work when an entry field is left (with Enter when EnterPressed).
    void FieldExit(TkdEdit* field);
    // Logging goes on on the band: a QSY marker records the change.
    void SwitchBand(char band);
    void ShowCounters();
    void ShowTotals();
    void SetEntryMode(bool entry);
    // Saves the QSO under entry; false when it could not be stored.
    bool SaveQso();
    // Changes the QSO of the browser's current row through the edit dialog (the window's own list or
    // the correction list's).
    void EditQso(TkdBrow& browser);
    // Deletes the QSO of the browser's current row after the warning and the question.
    bool DeleteQso(TkdBrow& browser);
    void RenumberLog();
    void RecomputeSummary();
    // Moves the list to the last QSO, keeping the buffer.
    void ListToLastRow();

    // ---- state ----
    TXmasLogger Logger;
    TContestHeaderRec Header{};
    std::string CurrentMode = "CW";
    // The entry strings of the reports and the partner's name.
    std::string RcvdRst, RcvdDok, SentRst, SentDok, PartnerName;
    std::string PreviousCall;
    TDayNumber RememberedDate = -1;
    float RememberedFrequency = 0;
    int32_t NextSerial = 1, NextBandSerial = 1, NextBandSerial2 = 1;
    char QslFlag = 0;
    // The column widths of the list (the area of the second setup record they are kept in).
    std::vector<uint8_t> Setup2Copy;
    std::vector<std::unique_ptr<TLabel>> MultLabels;

    // ---- windows of other parts ----
    // The QSO edit dialog; replaced by tests.
    static inline void (*EditQsoDialogHook)(TXmasQsoEdit& edit,
                                            const TXmasEditOpenFields& open) = EditXmasQso;
    // The correction list: mode 0 the whole log, 1 the call search, 2 the band log (band: the
    // window's current band). Installed with the window's hooks; nullptr: the buttons do nothing.
    static inline void (*CorrectionListHook)(TContestLogXMAS& window, int listMode, char band) = nullptr;

private:
    struct TFieldControls {
        TkdEdit* Edit;
        TLabel* Caption;
    };
    void LayoutEntryLine();
    void NextNumbers(char band);
    void BuildExchanges();
    void FocusField(TkdEdit& edit);
    void SelectFieldFocusedByExit();
    bool WrapButtonRow();
    void ColourCaptions();
    void ResetCaptionHover();
    void ScaleEntryPanel(TWinControl& control, double factor);
    void AfterLogChange(char band);
    void OpenCorrectionList(int listMode, char band);
    void StoreColumnWidths();
    TkdEdit* NextEnterField(TkdEdit* field);
    std::vector<TFieldControls> FFields;
    bool FFocusMoved = false;
    // The field the exit work of another field moved the focus to (its text is selected again once the
    // entry is shown).
    TkdEdit* FFocusedByExit = nullptr;
    // Where the tool buttons stand in one row.
    std::vector<std::pair<TButton*, int>> FButtonLefts;
    bool FNameQthShown = false;
    bool FCallFileOpen = false;
};

// The open Christmas logging window, nullptr when none.
extern TContestLogXMAS* ContestLogXmasWindow;

// Creates the window for the log, maximised, prepares the first QSO, shows it modally and frees it.
void RunXmasContestLog(TForm* owner, int32_t logNumber);

// Installs this window as the module window's Christmas logger, its correction list and the progress
// window of renumbering and recalculation.
void InstallXmasContestLogHooks();
