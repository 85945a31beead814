// The cluster window "DX Cluster": a browser over the cluster line store with its page buttons, the
// text line for sending, the connection lamp, a world map with the recent spots (map view slot 8)
// and the worked/confirmed table of the spotted entity. Opened modal from the main menu, or kept
// non-modal for the QSO entry window, where a double click on a spot fills the entry window.
//
// GUI thread only. At most one window exists (ClusterBrow). The windows it opens that live
// elsewhere (archives, search, spot and simulation dialogs, statistics settings, the entry window)
// are reached through the static hooks below; while one is missing its button does nothing.
#pragma once

#include "cluster/clusterrecs.h"
#include "cluster/clusterstat.h"
#include "components/kdbrow.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls3.h"
#include "platform/vcl/timers.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// What a clicked spot hands to the entry window.
struct TClusterSpotTransfer {
    double FreqMHz = 0;
    std::string Call;
    std::string IotaRef;
    char ModeClass = 0;
};

// A spot marker on the map; the newest blinks.
class TClusterPanel : public TPanel {
public:
    explicit TClusterPanel(TWinControl* parent) : TPanel(parent) {}
    std::unique_ptr<TTimer> BlinkTimer;
};

class TClusterBrow : public TForm {
public:
    explicit TClusterBrow(TForm* caller);
    ~TClusterBrow() override;

    // ---- hooks into the windows of other parts ----
    // The search dialog; true on OK (it has filled the search results page).
    static inline bool (*SearchDialogHook)(TClusterBrow& window) = nullptr;
    static inline void (*DxArchiveHook)(TClusterBrow& window) = nullptr;
    static inline void (*WwvArchiveHook)(TClusterBrow& window) = nullptr;
    // The spot dialog; true with the composed line on OK.
    static inline bool (*SpotDialogHook)(TClusterBrow& window, std::string& spotText) = nullptr;
    static inline void (*SimulationHook)(TClusterBrow& window) = nullptr;
    // The cluster settings of the statistics table; true on OK.
    static inline bool (*StatSettingsHook)(TClusterBrow& window) = nullptr;
    // The input line's history: the stored texts (newest first), and the update when it is left.
    static inline std::vector<std::string> (*LoadTextHistoryHook)() = nullptr;
    static inline void (*RememberTextHook)(const std::string& text) = nullptr;
    // The entry window (a caller whose class is TLogEingabeZX): the spot transfer (clear, fields,
    // rig, date/time) and the page its cluster panel shows (0 none, else a TClusterPage + 1).
    static inline void (*SpotToEntryHook)(TForm& entryWindow, const TClusterSpotTransfer& spot) = nullptr;
    static inline int (*EntryClusterPageHook)(TForm& entryWindow) = nullptr;
    // The entry window is told that its cluster window was hidden (its zoom buttons, its browser).
    static inline void (*EntryWindowClosedHook)(TForm& entryWindow) = nullptr;

    // ---- controls ----
    TPanel panelButtons{this};
    TSpeedButton btnMonitor{&panelButtons};
    TSpeedButton btnTX{&panelButtons};
    TSpeedButton btnDXSpot{&panelButtons};
    TSpeedButton btnAlarm{&panelButtons};
    TSpeedButton btnANNWWV{&panelButtons};
    TSpeedButton btnSucheunsichtbar{&panelButtons};
    TSpeedButton btnStop{&panelButtons};
    TSpeedButton btnStart{&panelButtons};
    TButton btnSimulation{&panelButtons};
    TButton btnLoeschen{&panelButtons};
    TButton btnSuche{&panelButtons};
    TButton btnDX{&panelButtons};
    TButton btnWWV{&panelButtons};
    TButton btnSetup{&panelButtons};
    TButton btnEnde{&panelButtons};
    TButton btnHilfe{&panelButtons};

    TPanel panelChannel{this};
    TButton btnTrennen{&panelChannel};
    TShape shapeTrennen{&panelChannel};
    TLabel labeltrennen{&panelChannel};
    TRadioButton rMonitorTNC{&panelChannel};
    TRadioButton rMOnitorTelnet1{&panelChannel};
    TRadioButton rMonitorTelnet2{&panelChannel};
    TPanel panelclustertext{&panelChannel};
    TLabel Label1{&panelclustertext};
    TComboBox eClusterTextListe{&panelclustertext};
    TButton btnHoleMacro{&panelclustertext};
    TButton btnClustertextsenden{&panelclustertext};

    TkdBrow Brow{this};

    TPanel panelUnten{this};
    TPanel panelKarte{&panelUnten};
    TPanel panelKarteOben{&panelKarte};
    TCheckBox btnDL{&panelKarteOben};
    TCheckBox btnPrefix{&panelKarteOben};
    TCheckBox btnOrte{&panelKarteOben};
    TCheckBox btnGradnetz{&panelKarteOben};
    TCheckBox btnLocator{&panelKarteOben};
    TCheckBox btnITU{&panelKarteOben};
    TCheckBox btnCQ{&panelKarteOben};
    TCheckBox btnLighthouse{&panelKarteOben};
    TCheckBox btnPolitisch{&panelKarteOben};
    TCheckBox btnPhysis{&panelKarteOben};
    TCheckBox btnFlaggenD{&panelKarteOben};
    TLabel lzoomecht{&panelKarteOben};
    TPanel panelKarteMitte{&panelKarte};
    TSpeedButton btnMoveLeft{&panelKarte};
    TSpeedButton btnMoveTop{&panelKarte};
    TSpeedButton btnMoveRight{&panelKarte};
    TSpeedButton btnMoveBottom{&panelKarte};
    TSpeedButton btnMoveLeftMore{&panelKarte};
    TSpeedButton btnMoveTopMore{&panelKarte};
    TSpeedButton btnMoveRightMore{&panelKarte};
    TSpeedButton btnMoveBottomMore{&panelKarte};

    TPanel paneluntenrechts{&panelUnten};
    TPanel panelStat{&paneluntenrechts};
    TPageControl pcStat{&panelStat};
    TTabSheet tsDXCC{&pcStat};
    TTabSheet tsWAE{&pcStat};
    TTabSheet tsWAZ{&pcStat};
    TTabSheet tsIOTA{&pcStat};
    TLabel lStatDXCC{&tsDXCC};
    TLabel lStatWAE{&tsWAE};
    TLabel lStatCQ{&tsWAZ};
    TLabel lStatIOTA{&tsIOTA};
    TPaintBox CLStatBox{&panelStat};
    TPanel panelStatUnten{&panelStat};
    TPanel pgruen{&panelStatUnten};
    TLabel lgruen{&panelStatUnten};
    TPanel prot{&panelStatUnten};
    TLabel lrot{&panelStatUnten};
    TButton btnStatListe{&panelStatUnten};
    TButton btnStatSetup{&panelStatUnten};

    // ---- state ----
    TForm* Caller = nullptr;
    std::string LastSentText;
    bool RadioUpdating = false;
    TClusterStatMatrices StatMatrix{};
    bool StatShown = false;
    bool StatEnabled = false;
    bool StatLayoutPending = true;
    struct TStatSelection {
        int Matrix = 0; // 0: nothing selected
        TStatCategory Mask = 0;
        int Tab = 0;
    } StatSelection;
    char StatBand = 0;
    char StatMode = 0;
    std::string StatFontName = "MS Sans Serif";
    int StatFontSize = 10;
    std::string StatEntity;
    std::vector<std::unique_ptr<TClusterPanel>> SpotMarkers;

    // ---- handlers ----
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void BrowBuildRow(RowRec& RR);
    void BrowSetHeaderFooter();
    void BrowInitSortList();
    int BrowSortList2Key(int Page, std::string& LowKey, std::string& HighKey);
    int BrowBrowColWidths(int Column);
    void BrowBrowEnter();
    // The cursor of the list moved (click, key, wheel): the statistics follow the line under it.
    void BrowCursorMoved();
    void DrawCell(int Column, int Row, const TRect& Rect);
    void btnMonitorClick(TObject* Sender);
    void btnTXClick(TObject* Sender);
    void btnDXSpotClick(TObject* Sender);
    void btnAlarmClick(TObject* Sender);
    void btnANNWWVClick(TObject* Sender);
    void btnStopClick(TObject* Sender);
    void btnStartClick(TObject* Sender);
    void btnLoeschenClick(TObject* Sender);
    void btnSucheClick(TObject* Sender);
    void btnDXClick(TObject* Sender);
    void btnWWVClick(TObject* Sender);
    void btnSetupClick(TObject* Sender);
    void btnEndeClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void btnSimulationClick(TObject* Sender);
    void btnTrennenClick(TObject* Sender);
    void btnHoleMacroClick(TObject* Sender);
    void btnClustertextsendenClick(TObject* Sender);
    void btnStatSetupClick(TObject* Sender);
    void btnStatListeClick(TObject* Sender);
    void rMonitorTNCClick(TObject* Sender);
    void rMOnitorTelnet1Click(TObject* Sender);
    void eClusterTextListeEnter(TObject* Sender);
    void eClusterTextListeExit(TObject* Sender);
    void eClusterTextListeKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void panelButtonsResize(TObject* Sender);
    void panelclustertextResize(TObject* Sender);
    void panelKarteMitteResize(TObject* Sender);
    void pcStatChange(TObject* Sender);
    void CLStatBoxPaint(TObject* Sender);

    // ---- work ----
    void UpdateChannelChoice();
    // The channel the radio buttons choose: 2, 1, else 0 (TNC).
    TClusterChannel ChosenChannel() const;
    void SaveColumnWidths();
    void InitClusterMap();
    void RedrawClusterMap();
    void DrawSpotMarkers();
    void LoescheShapes();
    // Sets the lamp of the window: Part of the link's lamp hook.
    void SetLamp(int lamp);
    void InitStatTable();
    void RefreshStatTable();
    void SelectStatMatrix(int matrix, TStatCategory mask, int tab);
    // Moves the browser to the newest line of its page (and the table with it).
    void ShowNewestLine();
    bool FromEntryWindow() const;
    bool Destroyed = false;

private:
    void SetPageButtons(TSpeedButton& button, int page);
    // A page of spot lines: its buttons, and the DX or the WWV archive button.
    void ShowSpotPage(TSpeedButton& button, int page, bool announcements);
    void PanMap(int dx, int dy, bool page);
    void PlaceStatPanel(int width, int height);
    bool FInResize = false;
    bool FScaleDone = false;
    double FScaleFactor = 1.0;
};

// The one cluster window, or nullptr.
extern TClusterBrow* ClusterBrow;

// The window background before the setup's own: the scheme's form colour in the coloured layout of
// the first preset, else the classic light blue.
constexpr TColor DefaultClusterBackground = 0x02F7D2C0;
TColor ClusterSchemeBackground();
// Opens the cluster window for the caller: modal (and freed) from any window but the entry window,
// for which it is made once and shown non-modal.
void ShowClusterWindow(TForm* callerForm);
// Frees the entry window's cluster window (when the entry window goes).
void FreeClusterWindow();
// Frees the cluster window when callerForm opened it: its caller is going.
void FreeClusterWindowOf(TForm* callerForm);
// Installs the window's side of the link's hooks (lamps, channels, page, refresh, map).
void InstallClusterWindowHooks();
