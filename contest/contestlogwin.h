// The logging window of the general contests (every code but the VHF/UHF, WAG, Christmas and 'M'
// ones): the entry line of the QSO being logged with its tool buttons, the score panel at the left,
// and the list of the logged QSOs below. The work behind its events is the TContestLogger engine
// (contestlogger.h) and the plain commands of contestlogops.h; the window copies its entry fields into
// the engine's entry line before each operation and shows the entry line afterwards.
//
// The QSO under entry lives in the buffer of ContestLogFile, which the log list reads its rows into:
// every list operation of the window keeps the buffer, and the list mode keeps the entry QSO aside
// until the entry line is used again.
//
// The rig link (CAT) of this window is in contestrig.cpp.
#pragma once

#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "contest/contestdef.h"
#include "contest/contestframe.h"
#include "contest/contestlogwindow.h"
#include "contest/contestlayout.h"
#include "contest/contestlogger.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/timers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TContestLogStd : public TContestLogWindow {
public:
    // owner: the contest module window, hidden while this one is shown (may be nullptr).
    TContestLogStd(TForm* owner, int32_t logNumber, const TContestDefinition& definition);
    ~TContestLogStd() override;

    TButton btnweitere{this};

    // The score table: per band QSOs, multipliers and points, then the totals.
    TLabel lAuswTitel{&panelauswertung};
    TLabel lAuswQso{&panelauswertung};
    TLabel lAuswMulti{&panelauswertung};
    TLabel lAuswPunkte{&panelauswertung};
    TLabel Label28{&panelauswertung}; // Q QSO
    TLabel Label19{&panelauswertung}; // M Multi
    TLabel Label20{&panelauswertung}; // P Punkte
    TLabel Label21{&panelauswertung}; // S Pkt.

    // The entry line's own fields and captions; the constructor puts them in their places among the
    // shared ones.
    TLabel lqsopartner{&panelEingabe};
    TLabel lcallname{&panelEingabe};
    TkdEdit eRSTs2{&panelEingabe};
    TkdEdit eRSTs3{&panelEingabe};
    TkdEdit eRSTs4{&panelEingabe};
    TLabel lRSTs2{&panelEingabe};
    TLabel lerstr{&panelEingabe};
    TkdEdit eRSTr1{&panelEingabe};
    TLabel lRSTr1{&panelEingabe};
    TLabel lRST2Name{&panelEingabe};
    TkdEdit eRSTr2{&panelEingabe};
    TLabel lRST3Name{&panelEingabe};
    TkdEdit eRSTr3{&panelEingabe};
    TLabel lRST4Name{&panelEingabe};
    TkdEdit eRSTr4{&panelEingabe};
    TLabel leCall2{&panelEingabe};
    TkdEdit eCall2{&panelEingabe};
    TLabel lCall{&panelEingabe};
    TLabel leNummer{&panelEingabe};
    TLabel lNummer{&panelEingabe};
    TLabel lQSLs{&panelEingabe};
    TLabel lenter{&panelEingabe};
    TPanel panelmulties{&panelEingabe};
    TPanel panelCAT{&panelEingabe};
    TSpeedButton btnCATan{&panelCAT};
    TSpeedButton btnCATaus{&panelCAT};
    TListBox listband{&panelEingabe};
    TListBox listmode{&panelEingabe};

    // Before btnCallsuche.
    TButton btnAuswertung{&panelButtons};

    TTimer TimerCAT;

    // ---- events ----
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void eCallEnter(TObject* Sender);
    void eCallExit(TObject* Sender);
    void eCallKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void eRSTr2Change(TObject* Sender);
    void eCallChange(TObject* Sender);
    void panelEingabeClick(TObject* Sender);
    void BrowEnter();
    void btnClearClick(TObject* Sender) override;
    void btnSpeichernClick(TObject* Sender) override;
    void btnBandClick(TObject* Sender) override;
    void btnModeClick(TObject* Sender) override;
    void btnListeClick(TObject* Sender) override;
    void btnBandlisteClick(TObject* Sender) override;
    void btnAuswertungClick(TObject* Sender);
    void btnCallsucheClick(TObject* Sender) override;
    void btnKorrekturClick(TObject* Sender) override;
    void btnNotizClick(TObject* Sender) override;
    void btnNameqthClick(TObject* Sender) override;
    void btnHilfeClick(TObject* Sender) override;
    void btnAendernClick(TObject* Sender) override;
    void btnLoeschenClick(TObject* Sender) override;
    void listbandDblClick(TObject* Sender);
    void listmodeDblClick(TObject* Sender);
    void lQSLsClick(TObject* Sender);
    void btnCATanClick(TObject* Sender);
    void TimerCATTimer(TObject* Sender);
    void timerzeitTimer(TObject* Sender);
    void btnendeClick(TObject* Sender) override;
    void panelButtonsResize(TObject* Sender);
    void BrowBuildRow(RowRec& RR);
    void BrowSetHeaderFooter();
    int BrowBrowColWidths(int column);
    bool BrowDatensatz_Loeschen();

    // ---- operations ----
    // Logging goes on on another band; listOnly: the list shows that band only.
    void SwitchBand(char band, bool listOnly);
    void SwitchMode(const std::string& mode);
    void SetEntryMode(bool entry);
    void ResetCaptionHover();
    void ScaleEntryPanel(TWinControl& control, double factor);
    // Changes the QSO of the browser's current row through the edit dialog (the window's own list or
    // the correction list's).
    void ChangeLoggedQso(TkdBrow& browser);
    // Deletes the QSO of the browser's current row; true when it was deleted.
    bool DeleteLoggedQso(TkdBrow& browser);
    // The entry fields into the engine's entry line, and the entry line into the fields.
    void TakeControls();
    void ShowEntry();
    void ShowScore();
    void FitScoreColumns();
    // The list's column widths into the log header, stored at once.
    void StoreColumnWidths();
    // Moves the list to the last QSO, keeping the buffer.
    void ListToLastRow();
    // The rig link is switched off (timer, CAT, port).
    void StopRigLink();

    // The labels of the multiplier panel (0..111) and of the score table (row 0..6 for the
    // definition's first seven bands; column 0 band, 1 QSOs, 2 multipliers, 3 points).
    const TLabel& MultLabel(size_t index) const { return *FMultLabels.at(index); }
    const TLabel& BandTableLabel(size_t row, size_t column) const { return *FBandTable.at(row * 4 + column); }

    // The edit field of an entry field, nullptr for None.
    TkdEdit* FieldEdit(TContestField field);
    TContestField FieldOf(const TObject* control) const;

    // ---- state ----
    std::unique_ptr<TContestLogger> Logger;
    TContestLayout Layout;
    bool CatTimerPolling = false;

    // ---- windows of other parts (nullptr: the command does nothing) ----
    // The QSO edit dialog over the QSO in the log's buffer, filled from and read back into edit; the
    // dialog always ends with OK, so the window takes the fields back after it.
    static inline void (*EditLoggedQsoHook)(TContestLogStd& window, TContestQsoEdit& edit) = nullptr;
    // The correction list: mode 0 the whole log, 1 the call search, 2 the band log (band: the
    // window's current band, the list asks for the band itself).
    static inline void (*CorrectionListHook)(TContestLogStd& window, int listMode, char band) = nullptr;
    // The help's table of contents, opened by the stand-alone contest program's help buttons (without
    // it they ask the topic hook).
    static inline void (*ShowHelpContentsHook)() = nullptr;

private:
    struct TFieldControls {
        TContestField Field;
        TkdEdit* Edit;
        TLabel* Caption;
    };
    void SetupWindow();
    void LayoutEntryLine();
    void FlowEntryLine();
    void ApplyVisibility();
    void ShowMultPanel();
    void ShowPickList(TListBox& list, const std::vector<std::string>& items, const std::string& current);
    void ChooseFromList(TListBox& list);
    // True when the entry starts anew (saved, or cleared by a duplicate): the call field has the focus.
    bool RunFieldExit(TContestField field);
    void AfterSave();
    void FocusCallField();
    void MoveFocusOnEnter(TContestField field);
    void EnterListMode();
    void CloseQuery();
    bool WrapButtonRow();
    std::vector<TFieldControls> FFields;
    // The entry panel's height once the entry line flowed into more rows (0: as designed).
    int FEntryHeight = 0;
    std::vector<std::unique_ptr<TLabel>> FMultLabels;
    std::vector<std::unique_ptr<TLabel>> FBandTable;
    bool FClosing = false;
    // The design places of the tool buttons, taken back while the row fits in one line.
    std::vector<std::pair<TButton*, int>> FButtonLefts;
};

// The open general logging window, nullptr when none.
extern TContestLogStd* ContestLogStdWindow;

// Creates the window for the log, maximised, prepares the first QSO, shows it modally and frees it.
void RunStdContestLog(TForm* owner, int32_t logNumber, TContestDefinition definition);

// Whether the CAT port is open (false while no CAT layer is installed).
bool ContestRigPortOpen();

// Installs this window as the module window's general logger and gives the engine's waiting hooks
// their bodies: the beep, the rig poll after the call field, and the progress window of renumbering
// and recalculation.
void InstallStdContestLogHooks();
// The general logging window's QSO edit dialog and correction list, as both programs show them.
void InstallStdContestEditHooks();
