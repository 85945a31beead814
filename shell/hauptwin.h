// The main window: the label menu on the left with its sliding sub-menus, the clocks, the current
// logbook's label and the status bar with the program-wide progress display; its creation opens
// all data files and its destruction closes them again.
#pragma once

#include "components/kdbrow.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/timers.h"
#include "shell/mapdata.h"
#include "stats/flagcell.h"
#include "stats/qsolistbrow.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class QImage;
class TStartFenster;

class TqvHauptWin : public TForm {
public:
    // withStart: run the whole start (data files, settings, QSO count); without it only the window
    // and its menu are built (for the menu on its own).
    explicit TqvHauptWin(bool withStart = true);
    ~TqvHauptWin() override;

    TPanel StatusPanel{this};
    TLabel eFortschrittlabel{&StatusPanel};
    TProgressBar eFortschritt{&StatusPanel};
    TLabel Label2{&StatusPanel};
    TPaintBox Image2{this};
    // Start page: the two bands under the own callsign and the clocks.
    TPanel imageblaurechts{this};
    TPanel imageorangerechts{this};
    // Their pieces at the window's left edge, across the menu column.
    TPanel imageblaulinks{this};
    TPanel imageorangelinks{this};
    TPanel menueGradient{this};
    TPanel panelglobus2{this};
    TLabel lCall{this};
    TLabel lAktLogbuch{this};
    TLabel lUTC{this};
    TLabel lLocal{this};
    TLabel lCopyright{this};
    TLabel lCallmitte1{this};
    // The logo, the photograph with its title and credit, and the lexicon button.
    TPaintBox imagelogo{this};
    TPaintBox imagefotos2{this};
    TLabel lFotoTitel{this};
    TLabel lFotoAutor{this};
    TButton btndorvel{this};
    // The globe panel lies left of the photo.
    bool GlobeFits = true;
    // The photo's picture as loaded (before scaling); null when there is none.
    const QImage* Photo() const { return FPhoto.get(); }
    // Opens the lexicon window once it exists; until then the button does nothing.
    static inline void (*ShowLexiconHook)(TqvHauptWin& owner) = nullptr;
    // Windows of later subsystems; while a hook is missing its command does nothing.
    // The QSO entry window for the list kind, created with the main window as owner, shown modally
    // and freed. With updateMode (a change from the logbook list) the QSO is in the logbook's record
    // buffer (slot 1) when the hook is called; once the window is created, it reads the list's
    // current QSO again (owner.BrowLogbuch->ReadCurrent()) and loads it for the change. The screen
    // shows the busy pointer when the hook is called; the hook sets it back
    // (SetScreenCursor(crDefault)) before the window shows itself.
    static inline void (*QsoEntryHook)(TqvHauptWin& owner, uint8_t listKind, bool updateMode,
                                       bool changeWindow) = nullptr;
    // The statistics of the QSO in the logbook's record buffer in one category (its mask).
    static inline void (*EntityStatisticsHook)(TqvHauptWin& owner, uint32_t categoryMask) = nullptr;
    // The top status window of the menu entry "Top-Status".
    static inline void (*TopStatusHook)(TqvHauptWin& owner) = nullptr;
    // The data reconciliation of the current logbook.
    static inline void (*DataReconciliationHook)(TqvHauptWin& owner) = nullptr;
    // Exports the current logbook in the order of that key number, with the status bar's progress.
    static inline void (*LogbookExportHook)(TqvHauptWin& owner, uint16_t keyNr) = nullptr;
    // The copy window: QSOs of that other logbook into the current one, after its confirmation.
    static inline void (*LogbookCopyHook)(TqvHauptWin& owner, int32_t sourceNumber) = nullptr;
    // The statistics window of the current logbook for one kind (its category mask).
    static inline void (*StatisticsWindowHook)(TqvHauptWin& owner, uint32_t kindMask) = nullptr;
    // The backup choice window of the menu entry "Datensicherung".
    static inline void (*BackupHook)(TqvHauptWin& owner) = nullptr;
    // The start's check for an import or reconciliation that did not finish, once, before the entry
    // window opens.
    static inline void (*UnfinishedWorkHook)(TqvHauptWin& owner) = nullptr;
    // The import window of the menu entry "Logbuchimport".
    static inline void (*LogbookImportHook)(TqvHauptWin& owner) = nullptr;
    // LogCheck of the main menu (mode 0: the result lives only while its window is open).
    static inline void (*LogCheckHook)(TqvHauptWin& owner) = nullptr;
    // The locator calculator of the menu entry "Locator-Berechnung", modal.
    static inline void (*LocatorCalculatorHook)(TqvHauptWin& owner) = nullptr;
    // The contest chooser of the menu entry "Contestlogs", modal.
    static inline void (*ContestLogsHook)(TqvHauptWin& owner) = nullptr;
    // The cluster window of the menu label "DX-Cluster", modal (this window hides meanwhile).
    static inline void (*ClusterWindowHook)(TqvHauptWin& owner) = nullptr;
    // The world atlas of the menu label "Karten" (with the entity list; this window hides meanwhile).
    static inline void (*WorldAtlasHook)(TqvHauptWin& owner) = nullptr;
    // The satellite module of the menu entry "SAT", modal.
    static inline void (*SatelliteModuleHook)(TqvHauptWin& owner) = nullptr;
    // The label printing window of the menu entry "QSL-Label", modal (this window hides meanwhile).
    static inline void (*LabelPrintHook)(TqvHauptWin& owner) = nullptr;

    // The logbook list: the current logbook, or its QSL receipt view.
    TPanel panelLogbuch{this};
    TPanel panelLogbuchOben{&panelLogbuch};
    TPaintBox gradientobenLogbuch{&panelLogbuchOben};
    TPaintBox gradientuntenLogbuch{&panelLogbuchOben};
    TLabel lLogbuchCaption{&panelLogbuchOben};
    // Freed before the data files close, since it reads the logbook.
    std::unique_ptr<TkdBrow> BrowLogbuch;
    TPanel panelLogbuchUnten{&panelLogbuch};
    TBevel bevelLogbuchunten{&panelLogbuchUnten};
    TBevel bevelLogbuchunten2{&panelLogbuchUnten};
    TLabel labelLogbucheintraege{&panelLogbuchUnten};
    TLabel lLogbucheintraege{&panelLogbuchUnten};
    TLabel lLogcheckEintraege{&panelLogbuchUnten};
    TLabel labelStatistikauswertungen{&panelLogbuchUnten};
    TButton btnLogbuchEingang{&panelLogbuchUnten};
    TButton btnSetQSLsJ{&panelLogbuchUnten};
    TButton btnSetQSLsS{&panelLogbuchUnten};
    TButton btnLogbuchAendern{&panelLogbuchUnten};
    TButton btnLogbuchLoeschen{&panelLogbuchUnten};
    TButton btnLogbuchSuche{&panelLogbuchUnten};
    TButton btnLogbuchSetup{&panelLogbuchUnten};
    TButton btnLogbuchExport{&panelLogbuchUnten};
    TButton btnLogbuchDruck{&panelLogbuchUnten};
    TButton btnLogbuchEnde{&panelLogbuchUnten};
    TButton btnLogbuchHilfe{&panelLogbuchUnten};
    TButton btnStatDXCC{&panelLogbuchUnten};
    TButton btnStatDOK{&panelLogbuchUnten};
    TButton btnStatCQ{&panelLogbuchUnten};
    TButton btnStatLoc{&panelLogbuchUnten};
    TButton btnStatState{&panelLogbuchUnten};
    TButton btnStatIOTA{&panelLogbuchUnten};
    TButton btnStatWAE{&panelLogbuchUnten};
    TButton btnStatLDK{&panelLogbuchUnten};
    TButton btnStatITU{&panelLogbuchUnten};
    TButton btnStatKont{&panelLogbuchUnten};
    TButton btnStatCounty{&panelLogbuchUnten};
    std::array<TButton, 6> btnStatL{TButton{&panelLogbuchUnten}, TButton{&panelLogbuchUnten},
                                    TButton{&panelLogbuchUnten}, TButton{&panelLogbuchUnten},
                                    TButton{&panelLogbuchUnten}, TButton{&panelLogbuchUnten}};
    TPopupMenu PopupLogbuch;
    // The list the logbook panel shows (1 logbook, 2 QSL receipt view).
    TQsoListKind LogbookListKind = QsoListLogbook;

    // The project list (logbook list of all logbooks).
    TPanel panelProject{this};
    TPanel panelProjectOben{&panelProject};
    TPaintBox gradientobenProject{&panelProjectOben};
    TPaintBox gradientuntenProject{&panelProjectOben};
    TLabel lProjectCaption{&panelProjectOben};
    // Freed before the data files close, since it reads the project file.
    std::unique_ptr<TkdBrow> BrowProject;
    TPanel panelProjectUnten{&panelProject};
    TButton btnProjectNeu{&panelProjectUnten};
    TButton btnProjectAendern{&panelProjectUnten};
    TButton btnProjectLoeschen{&panelProjectUnten};
    TButton btnProjectAktivieren{&panelProjectUnten};
    TButton btnProjectOeffnen{&panelProjectUnten};
    TButton btnProjectAktualisieren{&panelProjectUnten};
    TButton btnProjectEnde{&panelProjectUnten};
    TButton btnProjectHilfe{&panelProjectUnten};
    TBevel bevelprojectunten{&panelProjectUnten};
    TBevel bevelprojectunten2{&panelProjectUnten};
    TPopupMenu PopupProject;

    // Main entries, top to bottom.
    TLabel MenueLogbuch{this};
    TLabel menueQSOEingabe{this};
    TLabel menueLogCheck{this};
    TLabel MenueStatistik{this};
    TLabel MenueKarten{this};
    TLabel MenueDXCluster{this};
    TLabel menueSAT{this};
    TLabel MenueExtras{this};
    TLabel MenueHilfe{this};
    TLabel MenueBeenden{this};

    // Logbook sub-menu.
    TLabel menueLogQSOEingabe{this};
    TLabel MenueLogOeffnen{this};
    TLabel menueLogEingang{this};
    TLabel menueLogDatenabgleich{this};
    TLabel menueLogImport{this};
    TLabel menueLogExport{this};
    TLabel MenueLogListe{this};
    TLabel menueLogWechseln{this};
    TLabel MenueLogKopieren{this};
    TLabel menuecontest{this};
    TLabel Label10{this};
    // Statistics sub-menu.
    TLabel MenueLabelStatAll{this};
    TLabel MenueLabelStatDXCC{this};
    TLabel MenueLabelStatDOK{this};
    TLabel MenueLabelStatWAE{this};
    TLabel MenueLabelStatCQZ{this};
    TLabel MenueLabelStatIOTA{this};
    TLabel MenueLabelStatUSStaat{this};
    TLabel MenueLabelStatCounty{this};
    TLabel MenueLabelStatKontinente{this};
    TLabel MenueLabelStatLocator{this};
    TLabel MenueLabelStatSpecial{this};
    TLabel MenueLabelStatLDK{this};
    TLabel MenueLabelStatITU{this};
    std::array<TLabel, 6> MenueLabelStatLog{TLabel{this}, TLabel{this}, TLabel{this},
                                            TLabel{this}, TLabel{this}, TLabel{this}};
    TLabel MenueLabelStatWin{this};
    TLabel Label5{this};
    // Extras sub-menu.
    TLabel menueExtrasOptionen{this};
    TLabel menueExtrasDateneditoren{this};
    TLabel MenueExtraLocator{this};
    TLabel menueExtrasBackup{this};
    TLabel menueExtrasLabel{this};
    TLabel MenueExtrasReparatur{this};
    TLabel Label1{this};
    TLabel menueExtrasDownload{this};
    TLabel menueExtrasLeer{this};
    // Help sub-menu.
    TLabel MenueHilfeInhalt{this};
    TLabel MenueHilfeEinfuehrung{this};
    TLabel MenueHilfeSchritte{this};
    TLabel MenueHilfeBestellungen{this};
    TLabel MenueHilfeInfo{this};
    TLabel Label20{this};
    TLabel menueHilfeleer{this};

    TTimer zeittimer;
    TTimer globustimer;
    TTimer startfenstertimer;
    TTimer timermenupoints;
    TTimer timermenupointszu;

    // Menu state.
    TLabel* CurrentMenuLabel = nullptr;
    std::array<TLabel*, 31> SubMenuSlots{}; // index 1..30
    bool DatabasesOpen = false;
    // The map data of every map window, loaded at start.
    TMapData MapData;
    TMapLoadReport MapLoadReport;
    bool StartSoundPlayed = false;
    bool ShownOnce = false;
    bool UnfinishedWorkChecked = false;
    // The saved bounds did not fit the screen (or the window was maximised): it starts maximised.
    bool StartMaximised() const { return FStartMaximised; }
    // False when the start found no project file or setup file: the window closes after start-up.
    bool StartSucceeded = true;

    // Start.
    void FormCreate(TObject* Sender);
    void OpenDatabases();
    void ShowCurrentLogbook();
    void FormShow(TObject* Sender);
    void startfenstertimerTimer(TObject* Sender);

    // Menu.
    void MenueHauptClick(TObject* Sender);
    void MenueHauptMouseMove(TObject* Sender);
    void MenueUnterMouseMove(TObject* Sender);
    void timermenupointsTimer(TObject* Sender);
    void timermenupointszuTimer(TObject* Sender);
    void Image1MouseMove(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void RefreshMenuLabels();
    void CloseSubMenu();
    // The statistics sub-menu's Tags and captions from the current project.
    void NumberStatisticsMenu();
    // Back to the start page: an open list is hidden.
    void ShowStartPage();

    // The QSO entry window ("    QSO && QSL", "  QSO-Eingabe").
    void menueQSOEingabeClick(TObject* Sender);

    // Logbook list.
    void MenueLogOeffnenClick(TObject* Sender);
    void menueLogEingangClick(TObject* Sender);
    void btnLogbuchEndeClick(TObject* Sender);
    void btnLogbuchAendernClick(TObject* Sender);
    void btnLogbuchLoeschenClick(TObject* Sender);
    void btnLogbuchEingangClick(TObject* Sender);
    void btnSetQSLsJClick(TObject* Sender);
    void btnSetQSLsSClick(TObject* Sender);
    void btnLogbuchSucheClick(TObject* Sender);
    void btnLogbuchSetupClick(TObject* Sender);
    void btnLogbuchExportClick(TObject* Sender);
    void btnLogbuchDruckClick(TObject* Sender);
    void BrowLogbuchBuildRow(RowRec& RR);
    void BrowLogbuchSetHeaderFooter();
    void BrowLogbuchInitSortList();
    int BrowLogbuchSortList2Key(int i, std::string& LKey, std::string& HKey);
    int BrowLogbuchBrowColWidths(int i);
    std::string BrowLogbuchSuchFeld2KeyStr();
    void BrowLogbuchBrowDoppelKlick();
    void PanelLogbuchuntenResize(TObject* Sender);
    void DrawLogbookCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State);
    void ApplyListPanelStyle();
    // The lists' panels, grid drawing and pop-up menus in the current colours.
    void StyleProjectList();
    void StyleLogbookList();
    bool LogbookListShown() const { return panelLogbuch.Visible(); }
    // The grid's column widths, left to right.
    std::vector<int> LogbookColumnWidths() const;

    // Project list.
    void MenueLogListeClick(TObject* Sender);
    void btnProjectEndeClick(TObject* Sender);
    void PanelProjectuntenResize(TObject* Sender);
    bool ListShown() const;

    // Start page layout by the window's size.
    void LayoutStartPage();
    void ColourStartPage();
    void FormResize(TObject* Sender);
    // Loads the photo once per run (own picture or the picture of the day) and places it.
    void ShowStartPagePhoto();

    // Clocks.
    void zeittimerTimer(TObject* Sender);
    // The globe: the timer forgets the drawn position so that the next redraw draws again.
    void globustimerTimer(TObject* Sender);
    void RedrawGlobe();
    // Draws the globe into panelglobus2 once the map views exist; until then nothing is drawn.
    static inline void (*DrawGlobeHook)(TqvHauptWin& window) = nullptr;
    // The panel position the globe was last drawn at.
    int GlobeDrawnLeft = 0;
    int GlobeDrawnTop = 0;

    // ---- DX cluster link: its timers and the events of its components (hauptwin_cluster.cpp) ----
    TTimer ClusterTimer;             // 100 ms, polls the serial TNC; started by the link's connect
    TTimer TimerClusterUeberwachung; // 100 ms, connection lamps
    TTimer timerclusteranzeige;      // 1000 ms once, lamps back to green after received data
    void ClusterTimerTimer(TObject* Sender);
    void TimerClusterUeberwachungTimer(TObject* Sender);
    void timerclusteranzeigeTimer(TObject* Sender);
    void ClusterSerialRxChar();
    void ClusterSerialError(int error);
    void TelnetDataAvailable(int connection, const std::string& data);
    void TelnetSessionConnected(int connection, int error);
    void TelnetSessionClosed(int connection);
    // Sets up the three timers and hands the link these handlers (constructor).
    void InitClusterLink();
    // Stops the link's timers, closes its channels and takes the handlers back (destruction).
    void DoneClusterLink();

    // Shutdown.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormDestroy(TObject* Sender);
    void CloseDatabases();
    // Disables every enabled timer of the window and, through the hooks, of every other window still
    // open.
    void StopTimers();
    // Each window with timers that may outlive a menu call registers its stop routine here.
    static inline std::vector<void (*)()> StopWindowTimersHooks;

    // Every menu label, main entries and sub-entries.
    std::vector<TLabel*> MenuLabels() const;
    // The label of that Tag (visible or not), or nullptr.
    TLabel* LabelWithTag(int tag) const;
    bool IsMainEntry(const TLabel* label) const;
    bool Opaque(const TLabel* label) const;

private:
    void BuildControls();
    void BuildProjectPanel();
    void BuildLogbookPanel();
    void OpenLogbookList(TQsoListKind kind);
    void StatisticsButtonClick(uint32_t categoryMask);
    void HideStartPageElements();
    void ShowLogbookCount();
    void PaintGradient(TPaintBox& box, bool down);
    void StylePopupMenu(TPopupMenu& menu);
    void LayoutListPanels();
    // The logbook list's buttons of the user lists, as the settings show the lists.
    void PlaceUserListButtons();
    void SetMenuLabel(TLabel& label, const std::string& name, int tag, const std::string& caption, bool main);
    void SetOpaque(TLabel& label, bool opaque);
    void NormalSubLook(TLabel& label);
    void RestoreMainGeometry(TLabel& label);
    bool ColouredHighlight() const;
    int RowHeight() const;
    int LastSlot() const;
    void ClearSlots();
    // After the mouse left a menu entry: closes an open sub-menu when the mouse is over the background.
    void CloseSubMenuOffTheMenu();
    void MakeCurrent(TLabel& label);
    TLabel* GroupMain(const TLabel& label) const;
    void RunMenuEntry(TLabel& label);
    void MenuClosed(TObject* Sender, TCloseAction& Action);
    void CountQsos();
    void PlaceMenuColumn();
    void PlacePhoto();
    void PaintLogo(TObject* Sender);
    void PaintPhoto(TObject* Sender);
    bool LoadPictureOfDay(std::string& picturePath);

    std::unique_ptr<TStartFenster> StartFenster;
    bool FOpening = false;
    bool FClosing = false;
    bool FDestroyed = false;
    bool FStarted = false;
    bool FStartMaximised = false;
    int FLayoutWidth = 0;
    int FLayoutHeight = 0;
    bool FPhotoLoaded = false;
    bool FScaled = false;
    double FScaleFactor = 1.0;
    std::unique_ptr<QImage> FPhoto;
    std::unique_ptr<QImage> FPhotoScaled;
    // The flag column's last picture.
    TFlagCellCache FFlag;
    // The logbook browser is bound to the logbook (from opening the list until it is closed).
    bool FLogbookListOpen = false;
    // The view it is bound in; the QSO entry sets LogbookListKind meanwhile.
    TQsoListKind FBoundListKind = QsoListLogbook;
};
