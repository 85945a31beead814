// The statistics window of the current logbook ("Quorvante - Statistiken"): a menu of statistic kinds
// at the left; for one kind the count of worked and confirmed entities for chosen bands and modes,
// its printout, map, band diagram, standard list, user-defined evaluations, matrices and text files;
// the overview counts every kind at once. It reads the statistics file and never writes it, except
// through its rebuild button.
#pragma once

#include "components/kdbrow.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls2.h"
#include "stats/statauswertung.h"
#include "stats/statfile.h"
#include "stats/statmatrix.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The 34 selection boxes: 19 bands, "   alle", 13 modes, "alle Modi". A change of one box gives the
// state of all after the rules: ticking a band clears "alle", ticking "alle" clears every band, and
// with no band left "alle" is ticked again (the same for the modes).
struct TStatSelection {
    std::array<bool, 19> Bands{};
    bool AllBands = true;
    std::array<bool, 13> Modes{};
    bool AllModes = true;
};
// index 0..18 a band, 19 "alle", 20..32 a mode, 33 "alle Modi"; checked is the box's new state.
void ApplyStatSelectionRule(TStatSelection& selection, int index, bool checked);
TStatBandFlags StatSelectionBandFlags(const TStatSelection& selection);
TStatModeFlags StatSelectionModeFlags(const TStatSelection& selection);

// The kinds of the window's menu, in menu order (DXCC, DOK, WAE, CQ, IOTA, US states, US counties,
// continents, locator, special, LDK, ITU, L1..L6) with the project byte of each one's overview row.
struct TStatKind {
    TStatCategory Mask;
    int OverviewByte;
    int UserLog; // 0 none, 1..6
};
extern const std::array<TStatKind, 18> StatWindowKinds;
// Which overview rows (and so menu entries) are shown: all when none of the bytes is set.
std::array<bool, 18> StatOverviewRowsTicked();

class TStatistiken : public TForm, public TStatisticsWindowView {
public:
    explicit TStatistiken(TForm* caller);
    ~TStatistiken() override;

    // ---- menu ----
    TPanel panelMenue{this};
    TLabel MenueLabelStatAll{&panelMenue};
    std::array<std::unique_ptr<TLabel>, 18> MenueLabels;
    TLabel MenueLabelStatWin{&panelMenue};
    TLabel MenueBeenden{&panelMenue};

    TLabel lTitel{this};
    TLabel lCall{this};

    // ---- count view ----
    TPanel panelZaehlen{this};
    TGroupBox gbBaender{&panelZaehlen};
    std::array<std::unique_ptr<TCheckBox>, 20> cbBand; // 19 bands, then "   alle"
    TGroupBox gbModi{&panelZaehlen};
    std::array<std::unique_ptr<TCheckBox>, 14> cbMode; // 13 modes, then "alle Modi"
    TButton btnReset{&panelZaehlen};
    TButton btnLaden{&panelZaehlen};
    TButton btnSpeichern{&panelZaehlen};
    TLabel lErgebnisName{&panelZaehlen};
    TLabel lGearbeitetTitel{&panelZaehlen};
    TLabel lGearbeitet{&panelZaehlen};
    TLabel lBestaetigtTitel{&panelZaehlen};
    TLabel lBestaetigt{&panelZaehlen};
    TButton btnZaehlen{&panelZaehlen};
    TButton btnStop{&panelZaehlen};
    TButton btnDrucken{&panelZaehlen};
    TLabel lDxccWahl{&panelZaehlen};
    TComboBox cbDxccWahl{&panelZaehlen};
    TLabel lHinweis{&panelZaehlen};
    // The lower text of a single kind; in the coloured layout its links show a view in its place.
    TPanel panelUntenText{&panelZaehlen};
    TLabel lUntenListe{&panelUntenText};
    TLabel lUntenKarte{&panelUntenText};
    TLabel lUntenDiagramm{&panelUntenText};
    TLabel lZeigeListe{&panelUntenText};
    TLabel lZeigeKarte{&panelUntenText};
    TLabel lZeigeDiagramm{&panelUntenText};

    TPanel panelButtons{this};
    TButton btnStandard{&panelButtons};
    TButton btnErweitert{&panelButtons};
    TButton btnMatrix{&panelButtons};
    TButton btnStatDiagramm{&panelButtons};
    TButton btnReportKarte{&panelButtons};
    TButton btnDXCCAward{&panelButtons};
    TButton btnStatZurueck{&panelButtons};

    // ---- overview ----
    TPanel panelUebersicht{this};
    std::array<std::unique_ptr<TCheckBox>, 18> cbUebersicht;
    std::array<std::unique_ptr<TLabel>, 18> lUeGearbeitet;
    std::array<std::unique_ptr<TLabel>, 18> lUeBestaetigt;
    TLabel lUeTitelGearbeitet{&panelUebersicht};
    TLabel lUeTitelBestaetigt{&panelUebersicht};
    TButton btnUeZaehlen{&panelUebersicht};
    TButton btnUeStop{&panelUebersicht};
    TButton btnStatAllEnde{&panelUebersicht};
    TButton btnUeHilfe{&panelUebersicht};
    TButton SAPBtn1{&panelUebersicht}; // "Statistik neu aufbauen"
    // The rebuild's progress, and below it what the last rebuild did.
    TProgressBar pbNeuaufbau{&panelUebersicht};
    TLabel lNeuaufbau{&panelUebersicht};

    // ---- standard list ----
    TPanel panelListe{this};
    TkdBrow BrowStat{&panelListe};
    TPanel panelListeButtons{&panelListe};
    TLabel lListeMeldung{&panelListeButtons};
    TButton btnListeTabelle{&panelListeButtons};
    TButton btnListeAktuell{&panelListeButtons};
    TButton btnListeLog{&panelListeButtons};
    TButton btnListeDrucken{&panelListeButtons};
    TButton btntextdatei{&panelListeButtons};
    TButton btnListeZurueck{&panelListeButtons};
    TButton btnListeHilfe{&panelListeButtons};
    // The list's popup: the bar's commands ("Schließen" as "Zurück").
    TPopupMenu PopupListe;

    // ---- extended list (user-defined evaluations) ----
    TPanel panelErweitert{this};
    TkdBrow BrowStatList{&panelErweitert};
    TPanel panelErwButtons{&panelErweitert};
    TButton btnErwStart{&panelErwButtons};
    TButton btnErwNeu{&panelErwButtons};
    TButton btnErwAendern{&panelErwButtons};
    TButton btnErwLoeschen{&panelErwButtons};
    TButton btnErwZurueck{&panelErwButtons};
    TButton btnErwHilfe{&panelErwButtons};
    TPopupMenu PopupErweitert;

    // ---- matrices ----
    TPanel panelMatrixUebersicht{this};
    TPanel panelMatrixUeButtons{&panelMatrixUebersicht};
    TCheckBox cbMatrixExtra{&panelMatrixUeButtons};
    TLabel lMatrixLegende{&panelMatrixUeButtons};
    TButton btnDOKMatrixUebersichtEnde{&panelMatrixUeButtons};
    TPanel panelMatrix{this};
    TPaintBox pbMatrix{&panelMatrix};
    // The DXCC matrix is longer than the window: it scrolls by this bar (pixels from the top).
    TScrollBar sbMatrix{&panelMatrix};
    TPanel panelMatrixButtons{&panelMatrix};
    TLabel lMatrixLegendeX{&panelMatrixButtons};
    TButton btnDOKMatrixdruck{&panelMatrixButtons};
    TButton btnDOKMatrixEnde{&panelMatrixButtons};

    // ---- diagram and map ----
    TPanel panelDiagramm{this};
    TLabel lLegendeGearbeitet{&panelDiagramm};
    TLabel lLegendeBestaetigt{&panelDiagramm};
    TPanel pLegendeGearbeitet{&panelDiagramm};
    TPanel pLegendeBestaetigt{&panelDiagramm};
    TPanel panelKarte{this};
    // The map's layer boxes and zoom label (map view slot 8); never shown.
    TPanel panelKarteBoxen{this};
    TCheckBox btnDL{&panelKarteBoxen};
    TCheckBox btnPolitisch{&panelKarteBoxen};
    TCheckBox btnPhysis{&panelKarteBoxen};
    TCheckBox btnOrte{&panelKarteBoxen};
    TCheckBox btnGradnetz{&panelKarteBoxen};
    TCheckBox btnLocator{&panelKarteBoxen};
    TCheckBox btnCQ{&panelKarteBoxen};
    TCheckBox btnITU{&panelKarteBoxen};
    TCheckBox btnPrefix{&panelKarteBoxen};
    TCheckBox btnLighthouse{&panelKarteBoxen};
    TCheckBox btnFlaggenD{&panelKarteBoxen};
    TLabel lzoomecht{&panelKarteBoxen};
    // "Welt"/"Europa": the locator map's choice, shown with the locator map; in the button bar in the
    // coloured layout, below the map's left end in the classic one.
    TButton btnKarteEuLoc{this};
    // Below an in-place view: hides it and shows the lower text again.
    TLabel lListeverbergen{this};
    TLabel lKarteverbergen{this};
    TLabel lDiagrammverbergen{this};

    // ---- state ----
    TStatCategory Kind() const { return FKind; }
    const std::string& SelectedDxccPrefix() const { return FDxccPrefix; }
    TStatSelection Selection() const;
    int MatrixSelectorShown() const { return FMatrixSelector; }
    int MatrixScrollOffset() const { return FMatrixOffset; }
    void ScrollMatrixTo(int offset);
    const TMatrixOverview& MatrixOverview() const { return FOverview; }
    // The cells of the matrix overview: the "Matrix" buttons of cells with worked entities.
    const std::vector<std::unique_ptr<TButton>>& MatrixCellButtons() const { return FCellButtons; }
    const std::vector<std::unique_ptr<TPanel>>& MatrixCells() const { return FCells; }

    void ShowKind(TStatCategory kind);
    void HideAllViews();
    void SyncMenuAndOverview();
    void ShowMatrixOverview();
    void ShowMatrix(int selector);
    // Full size, or in place of the lower text.
    void ShowDiagram(bool inPlace = false);
    // The views in place of the lower text (coloured layout, single kinds); each is remembered in
    // StatViewOptions and shown again with the next kind.
    void ShowListInPlace();
    void ShowMapInPlace();
    void ShowDiagramInPlace();
    bool ListInPlace() const { return FListInPlace; }
    bool MapInPlace() const { return FMapInPlace; }
    bool DiagramInPlace() const { return FDiagramInPlace; }
    // Below 651 pixels: small fonts, fixed positions, no lower text in the coloured layout.
    bool CompactLayout() const { return FCompact; }
    // Counts the overview rows; Stop ends the rest.
    void CountOverview();

    // TStatisticsWindowView
    std::string ReportTitle() const override;
    int DiagramPanelHeight() const override;
    TBandDiagramPair DiagramPair(int index) override;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void BoxClick(int index);
    void btnZaehlenClick(TObject* Sender);
    void btnDruckenClick(TObject* Sender);
    void btnStandardClick(TObject* Sender);
    void btnErweitertClick(TObject* Sender);
    void btnStatDiagrammClick(TObject* Sender);
    void btnReportKarteClick(TObject* Sender);
    void btnKarteEuLocClick(TObject* Sender);
    // The full-size map is on screen.
    bool MapFullSize() const { return FMapFull; }
    // What the map hook keeps with the window (slot 8 and its markers); freed first when the window
    // goes, while the map panel still exists.
    std::shared_ptr<void> MapState;
    void btnStatZurueckClick(TObject* Sender);
    void btntextdateiClick(TObject* Sender);
    void btnListeLogClick(TObject* Sender);
    void btnDOKMatrixEndeClick(TObject* Sender);
    void btnDOKMatrixUebersichtEndeClick(TObject* Sender);
    void btnDOKMatrixdruckClick(TObject* Sender);
    void SAPBtn1Click(TObject* Sender);
    void PaintMatrix();

private:
    struct TBars {
        explicit TBars(TPanel* parent)
            : Worked(parent), Confirmed(parent), WorkedLabel(parent), ConfirmedLabel(parent), Band(parent) {}
        TPanel Worked, Confirmed;
        TLabel WorkedLabel, ConfirmedLabel, Band;
    };
    // Shows the pair at x, u wide each, its bars growing up from the baseline to their height.
    void GrowDiagramBarPair(TBars& bars, int x, int u, int baseline);
    void SetViewBounds(TControl& view);
    void CloseLists();
    void LayoutMenu();
    TForm* FCaller;
    TStatCategory FKind = 0;
    std::string FDxccPrefix;
    uint8_t FListMode = 0;
    bool FBusy = false;
    bool FDiagramFull = false;
    bool FMapFull = false;
    void ShowMap();
    void PlaceMapPanel();
    void PlaceEuLocButton();
    // The client size the full-size map was drawn for: a resize to another size draws it again.
    int FMapDrawnWidth = -1;
    int FMapDrawnHeight = -1;
    bool FMapDrawing = false;
    bool FMapRedrawPending = false;
    bool FListInPlace = false;
    bool FMapInPlace = false;
    bool FDiagramInPlace = false;
    bool FCompact = false;
    bool FScaled = false;
    double FScale = 1.0;
    // The lower text's top-left corner in window coordinates.
    int LowerTextLeft() const;
    int LowerTextTop() const;
    void HideInPlaceViews();
    void PlaceInPlaceView();
    void PlaceInPlaceViewNow();
    bool FPlacing = false;
    bool OpenStandardList();
    bool FListOpen = false;
    bool FExtendedOpen = false;
    int FMatrixSelector = 0;
    int FMatrixOffset = 0;
    // The matrix's full height (0 before one is built).
    int FMatrixHeight = 0;
    void UpdateMatrixScrollBar();
    TMatrixOverview FOverview;
    std::vector<std::unique_ptr<TPanel>> FCells;
    std::vector<std::unique_ptr<TLabel>> FCellLabels;
    std::vector<std::unique_ptr<TButton>> FCellButtons;
    std::array<std::unique_ptr<TBars>, 20> FBars;
};

// Opens the window over the calling form for a kind, modally, and frees it.
void ShowStatistics(TForm* caller, TStatCategory kind);

// The locator map's choice between Europe and the world.
extern bool StatMapEuropeView;

// Windows and views of later subsystems; while a hook is missing its command does nothing.
// The statistics map on map view slot 8 for the kind (mask with 0x800000 for the Europe view): the
// window has shown and placed panelKarte; the hook draws the map and puts the markers on it.
extern void (*StatisticsMapHook)(TStatistiken& window, TStatCategory mask);
// The mask the map is drawn with: the locator kind gets 0x800000 while the Europe view is chosen.
TStatCategory StatMapMask(TStatCategory kind);
// The look of the window's popups: the form colour lightened by 30 % and then by 70 %, black text, the
// chosen entry in the caption colour with its contrasting text.
TMenuLook StatPopupLook();
// The top status window and the DXCC award browser.
extern void (*ShowTopStatusWindowHook)();
extern void (*ShowDxccAwardBrowserHook)();
