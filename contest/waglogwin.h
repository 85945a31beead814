// The logging window of the WAG contest ("Worked All Germany", code 'W'): an entry line shaped for
// the entrant kind (German entrant, foreign entrant, listener), the multiplier cells of the current
// band, the band's score, the per-band evaluation with the claimed score, and below them either the
// log browser or the DX-cluster page. The rules are those of wagrules.h, applied as fields are left;
// Enter in the last needed field saves, a band change writes a QSY entry, and closing renumbers the
// log and stores the per-band totals in the header.
//
// The QSO under entry lives in the buffer of ContestLogFile, which the browsers read their rows into:
// every list operation keeps the buffer, and the list mode keeps the entry QSO aside until the entry
// line is used again.
//
// The log browser and the change dialog: wagbrowse.h. The cluster page: wagclusterpage.h (its
// handlers are in wagclusterpage.cpp).
#pragma once

#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "contest/contestframe.h"
#include "contest/contestlogwindow.h"
#include "contest/contestrec.h"
#include "contest/wagrules.h"
#include "engine/opdate.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls3.h"
#include "platform/vcl/timers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TContestLogWAG : public TContestLogWindow {
public:
    // owner: the contest module window, hidden while this one is shown (may be nullptr).
    TContestLogWAG(TForm* owner, int32_t logNumber, char entrantKind);
    ~TContestLogWAG() override;

    // The evaluation: QSOs, multipliers and points per band, then the claimed score.
    TLabel lAuswTitel{&panelauswertung};
    TLabel lAuswQso{&panelauswertung};
    TLabel lAuswMulti{&panelauswertung};
    TLabel lAuswPunkte{&panelauswertung};
    TLabel lSumQso{&panelauswertung};
    TLabel lSumMulti{&panelauswertung};
    TLabel lSumPunkte{&panelauswertung};
    TLabel lScore{&panelauswertung};

    // The entry line's own fields and captions; the constructor puts them in their places among the
    // shared ones.
    TLabel lCall{&panelEingabe};
    TLabel lcallname{&panelEingabe};
    TkdEdit eRSTs2{&panelEingabe};
    TLabel lRSTs2{&panelEingabe};
    TLabel lerstr{&panelEingabe};
    TkdEdit eRSTr1{&panelEingabe};
    TLabel lRSTr1{&panelEingabe};
    TkdEdit eRSTr2{&panelEingabe};
    TLabel lRSTr2{&panelEingabe};
    TLabel leCall2{&panelEingabe};
    TkdEdit eCall2{&panelEingabe};
    TLabel lCall2{&panelEingabe};
    TLabel lewagcall{&panelEingabe};
    TkdEdit ewagcall{&panelEingabe};
    TLabel lenter{&panelEingabe};
    TLabel leNummer{&panelEingabe};
    TLabel lNummer{&panelEingabe};
    TLabel lQSLs{&panelEingabe};
    TLabel leBandzeit{&panelEingabe};
    TLabel lbandzeit{&panelEingabe};
    TPanel panelmulties{&panelEingabe};
    TListBox listband{&panelEingabe};

    // Before btnHilfe.
    TButton btnauswertung{&panelButtons};

    // The cluster page, before PanelUnten, its choice before btnBandliste.
    TkdBrow BrowCluster{&panelLog};
    TRadioGroup radiounten{&PanelUnten};
    TSpeedButton btnDXSpot{&PanelUnten};
    TSpeedButton btnTX{&PanelUnten};
    TSpeedButton btnMonitor{&PanelUnten};
    TSpeedButton btnStart{&PanelUnten};
    TSpeedButton btnStop{&PanelUnten};
    TPanel panelclustertext{&PanelUnten};
    TLabel lclustertext{&panelclustertext};
    TkdEdit eclustertext{&panelclustertext};
    TButton btnClustertextsenden{&panelclustertext};

    // ---- events ----
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void eCallEnter(TObject* Sender);
    void eCallExit(TObject* Sender);
    void eCallKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void panelEingabeClick(TObject* Sender);
    void BrowEnter();
    void btnClearClick(TObject* Sender) override;
    void btnSpeichernClick(TObject* Sender) override;
    void btnModeClick(TObject* Sender) override;
    void btnBandClick(TObject* Sender) override;
    void btnListeClick(TObject* Sender) override;
    void btnendeClick(TObject* Sender) override;
    void btnKorrekturClick(TObject* Sender) override;
    void btnCallsucheClick(TObject* Sender) override;
    void btnBandlisteClick(TObject* Sender) override;
    void btnAendernClick(TObject* Sender) override;
    void btnLoeschenClick(TObject* Sender) override;
    void btnAuswertungClick(TObject* Sender);
    void btnNotizClick(TObject* Sender) override;
    void btnNameqthClick(TObject* Sender) override;
    void btnHilfeClick(TObject* Sender) override;
    void listbandDblClick(TObject* Sender);
    void listbandKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void lQSLsClick(TObject* Sender);
    void timerzeitTimer(TObject* Sender);
    void panelButtonsResize(TObject* Sender);
    void BrowBuildRow(RowRec& RR);
    void BrowSetHeaderFooter();
    void BrowInitSortList();
    int BrowSortList2Key(int i, std::string& LKey, std::string& HKey);
    int BrowBrowColWidths(int column);
    void BrowBrowDoppelKlick();
    bool BrowDatensatz_Loeschen();

    // ---- the cluster page (wagclusterpage.cpp) ----
    void radiountenClick(TObject* Sender);
    void btnDXSpotClick(TObject* Sender);
    void btnTXClick(TObject* Sender);
    void btnMonitorClick(TObject* Sender);
    void btnStartClick(TObject* Sender);
    void btnStopClick(TObject* Sender);
    void btnClustertextsendenClick(TObject* Sender);
    void eclustertextKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void panelclustertextResize(TObject* Sender);
    void BrowClusterBuildRow(RowRec& RR);
    void BrowClusterSetHeaderFooter();
    void BrowClusterInitSortList();
    int BrowClusterSortList2Key(int i, std::string& LKey, std::string& HKey);
    int BrowClusterBrowColWidths(int column);
    void BrowClusterExit();
    void DrawClusterCell(int column, int row, const TRect& rect);
    bool ClusterShown() const { return radiounten.ItemIndex() == 1; }

    // ---- operations ----
    void PrepareNewQso();
    void TakeEntry();
    void ShowQsoInEntry();
    void FieldExit(TControl* field);
    // False when the entry was cleared (a duplicate).
    bool CheckCallOnExit(bool check);
    bool EntryComplete() const;
    void ChangeBand(char band);
    void ShowScore();
    void ShowBandTable();
    void SetEntryMode(bool entry);
    void FillDokFromCallData();
    // Changes the QSO of the browser's current row through "QSO ändern" (this window's browser or the
    // correction list's).
    void ChangeLoggedQso(TkdBrow& browser);
    // Deletes the QSO of the browser's current row after the warning and the question; true when it
    // was deleted.
    bool DeleteLoggedQso(TkdBrow& browser);
    // The log-wide recount after a deletion in the correction list.
    void RecountAfterChange();
    void ResetCaptionHover();
    // The log browser on its last entry, keeping the buffer.
    void ListToLastRow();
    // The correction list in one of its modes (whole log, call search, band log).
    void OpenCorrectionList(int listMode);

    // ---- state ----
    TWagScoreBoard Board;
    TContestHeaderRec Header{};
    char EntrantKind;
    bool SingleFieldMode = false;
    std::string LastCall;
    TDayNumber LastQsoDate = -1;
    std::string RcvdReport, SentReport, RcvdPart, SentPart;
    std::string StatusText;
    std::string SingleFieldText;
    std::string PartnerName;
    bool SavedKeepLink = false;
    bool SavedAutoConnect = false;
    int32_t NextSerial = 1, NextBandSerial = 1, NextBandSerial2 = 1;
    char QslSentFlag = 0;
    float LastFrequency = 0;
    double ScaleFactor = 1.0;
    bool Scaled = false;
    std::string CurrentBandText;
    TTimeOfDay BandStartTime = 0;
    bool ClusterOpened = false;
    // The cells of the multiplier panel (99 or 26).
    std::vector<std::unique_ptr<TLabel>> MultCells;
    // The evaluation rows: band caption, QSOs, multipliers, points per band.
    std::vector<std::unique_ptr<TLabel>> BandTable;

private:
    void BuildControls();
    // Shrinks the status text's font until the text fits its label.
    void FitStatusText();
    void LayoutEntryLine();
    void CreateMultCells();
    void BindLogBrowser();
    void SaveLogColumnWidths();
    void SaveClusterColumnWidths();
    void ComputeNextNumbers();
    void RebuildExchangeTexts();
    void CompleteReport(bool sent);
    void SaveEntry();
    void ReportUnknownPrefix();
    void EnterListMode();
    TkdEdit* NextEntryField(TkdEdit* from);
    void ShowMultCells();
    std::vector<TkdEdit*> EntryFields();
    TLabel* CaptionOf(const TControl* field);
    // Set when a new entry started (a save, a Clear): the focus is then decided.
    bool FEntryRestarted = false;
    int FCallTop = 0, FFreqTop = 0;
};

// The QSO under entry stays in the log's buffer while the browser reads its rows into it.
using TWagEntryBufferGuard = TContestEntryBufferGuard;

// The open WAG logging window, nullptr when none.
extern TContestLogWAG* ContestLogWAGWindow;

// Creates the window for the log, maximised, prepares the first QSO, shows it modally and frees it.
void RunWagContestLog(TForm* owner, int32_t logNumber, char entrantKind);

// Installs the window as the module window's WAG logger and the progress window of the renumbering
// and recount. The program calls InstallWagContestLogHooks (waglogwinlink.h), which adds the cluster.
void InstallWagContestLogWindow();
