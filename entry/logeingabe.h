// The QSO entry window: the operator logs new QSOs and changes existing ones. The window keeps no QSO
// of its own; the values live in the QSO record buffer of the logbook access layer (slot 1,
// State.FileKind). The lookup and save routines reach the window through TEntryHost.
//
// Files: logeingabe.cpp (creation, loading, clock, destruction, the host operations),
// logeingabe_layout.cpp (controls and their places), logeingabe_keys.cpp (keys, buttons, focus and
// label highlighting), logeingabe_fields.cpp (field exits, record <-> controls, presets, fonts),
// logeingabe_callbook.cpp (callbook page), labelprint.cpp (F9), smallpanels.cpp (flag panel);
// the further-data dialog of narrow windows is furtherdata.h.
#pragma once

#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "components/kdeditauto.h"
#include "entry/entryhost.h"
#include "entry/statpanel.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/checkmenu.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/timers.h"
#include "stats/flagcell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// Labels with this tag take no part in the highlighting (markers, own-call labels and the like).
constexpr int NoHighlightTag = 9999;

// One entry field of the entry area: its control, its label and its place in the tab order.
struct TEntryFieldInfo {
    TkdEdit* Edit = nullptr;
    TLabel* Label = nullptr;
    int TabOrder = 0;
    bool UpperCase = false;
};

class TLogEingabeZX : public TForm, public TEntryHost {
public:
    // CreateEntry: owner may be null. listText is handed to the lower list (LogCheck's query).
    TLogEingabeZX(TForm* owner, uint8_t listKind, bool updateMode, const std::string& listText,
                  bool changeWindow);
    ~TLogEingabeZX() override;

    // ================= controls =================
    // ---- button bar ----
    TPanel panelOben{this};
    TPanel panelButtons{&panelOben};
    TSpeedButton btnLEHilfe{&panelButtons};
    TSpeedButton btnDatum{&panelButtons};
    TSpeedButton btnLEKarte{&panelButtons};
    TSpeedButton btnLESat{&panelButtons};
    TSpeedButton btnLENotiz{&panelButtons};
    TSpeedButton btnLECallbook{&panelButtons};
    TSpeedButton btnLELabel{&panelButtons};
    TSpeedButton btnLEStats{&panelButtons};
    TSpeedButton btnSpeichern{&panelButtons};
    TSpeedButton btnLog{&panelButtons};
    TSpeedButton btnLEClear{&panelButtons};
    TSpeedButton btnLogVorgabe{&panelButtons};
    TSpeedButton btnLEEnde{&panelButtons};
    TLabel lcall3{&panelButtons};
    TLabel lcall2{&panelButtons};
    TLabel lCall{&panelButtons};
    TButton btndefault{this};

    // ---- entry area ----
    TPanel panelEditor{&panelOben};
    TLabel lcall{&panelEditor};
    TkdEdit ecall{&panelEditor};
    TLabel ldate{&panelEditor};
    TkdEdit edate{&panelEditor};
    TLabel lutcf{&panelEditor};
    TkdEdit eutcf{&panelEditor};
    TLabel lRSTs{&panelEditor};
    TkdEdit ersts{&panelEditor};
    TLabel lRSTr{&panelEditor};
    TkdEdit erstr{&panelEditor};
    TLabel lRSTwkd{&panelEditor};
    TkdEdit eRSTwkd{&panelEditor};
    TLabel lname{&panelEditor};
    TkdEdit ename{&panelEditor};
    TLabel lqth{&panelEditor};
    TkdEdit eqth{&panelEditor};
    TLabel lloc{&panelEditor};
    TkdEdit eloc{&panelEditor};
    TLabel lLocNeu{&panelEditor};
    TSpeedButton btnLocRechner{&panelEditor}; // locator calculator (maps, later)
    TLabel lfreq1{&panelEditor};
    TkdEdit efreq1{&panelEditor};
    TLabel lfreq2{&panelEditor};
    TkdEdit efreq2{&panelEditor};
    TLabel lMode{&panelEditor};
    TkdEditAuto eMode{&panelEditor};
    TSpeedButton btnHoleMode{&panelEditor};
    TSpeedButton btnBand{&panelEditor};
    TLabel lsat{&panelEditor};
    TkdEdit esat{&panelEditor};
    TLabel ldok{&panelEditor};
    TkdEdit edok{&panelEditor};
    TSpeedButton btnHoleDOK{&panelEditor};
    TLabel ldig{&panelEditor};
    TkdEdit edig{&panelEditor};
    TLabel lagcw{&panelEditor};
    TkdEdit eagcw{&panelEditor};
    TLabel lmf{&panelEditor};
    TkdEdit emf{&panelEditor};
    TLabel lexcall{&panelEditor};
    TkdEdit eexcall{&panelEditor};
    TLabel liotanr{&panelEditor};
    TkdEdit eiotanr{&panelEditor};
    TSpeedButton btnHoleIOTA{&panelEditor};
    TLabel lqslvia{&panelEditor};
    TkdEdit eqslvia{&panelEditor};
    TSpeedButton btnHoleQslVia{&panelEditor};
    TLabel lspecial{&panelEditor};
    TkdEdit especial{&panelEditor};
    TLabel lQSLw{&panelEditor};
    TkdEdit eQSLw{&panelEditor};
    TLabel lqslr{&panelEditor};
    TkdEdit eqslr{&panelEditor};
    TLabel lremarks{&panelEditor};
    TkdEdit eremarks{&panelEditor};
    TLabel lcallrem{&panelEditor};
    TkdEdit ecallrem{&panelEditor};
    TLabel lstate{&panelEditor};
    TkdEdit estate{&panelEditor};
    TSpeedButton btnHolestate{&panelEditor};
    TLabel lStateNeu{&panelEditor};
    TLabel lCounty{&panelEditor};
    TkdEditAuto eCounty{&panelEditor};
    TSpeedButton btnHoleCounty{&panelEditor};
    TLabel lCountyNeu{&panelEditor};
    TLabel lstn{&panelEditor};
    TkdEdit estn{&panelEditor};
    TSpeedButton btnHoleStn{&panelEditor};
    TLabel lpwr{&panelEditor};
    TkdEdit epwr{&panelEditor};
    TLabel lutct{&panelEditor};
    TkdEdit eutct{&panelEditor};

    // ---- data panel ----
    TPanel panelMitteDaten{&panelEditor};
    TLabel lLandCaption{&panelMitteDaten};
    TkdEdit eLand{&panelMitteDaten};
    TLabel lPrefixCaption{&panelMitteDaten};
    TkdEdit ePrefix{&panelMitteDaten};
    TLabel lDXCC{&panelMitteDaten};
    TkdEdit eDXCC{&panelMitteDaten};
    TSpeedButton btnHoleDXCC{&panelMitteDaten};
    TkdEdit eDXCCneu{&panelMitteDaten};
    TLabel lContinent{&panelMitteDaten};
    TkdEdit eContinent{&panelMitteDaten};
    TLabel lWAZ{&panelMitteDaten};
    TkdEdit eWAZ{&panelMitteDaten};
    TLabel lITU{&panelMitteDaten};
    TkdEdit eITU{&panelMitteDaten};
    TLabel lIOTAName{&panelMitteDaten};
    TkdEdit eIOTAName{&panelMitteDaten};
    TkdEdit eIOTAneu{&panelMitteDaten};
    TLabel lDOKName{&panelMitteDaten};
    TkdEdit eDOKName{&panelMitteDaten};
    TkdEdit eDOKNeu{&panelMitteDaten};
    TLabel lLDKName{&panelMitteDaten};
    TkdEdit eLDKName{&panelMitteDaten};
    TkdEdit eLDKNeu{&panelMitteDaten};
    TLabel lBeam{&panelMitteDaten};
    TkdEdit eBeam{&panelMitteDaten};
    TLabel lEntf{&panelMitteDaten};
    TkdEdit eEntf{&panelMitteDaten};
    TPanel panelLocal{&panelMitteDaten};
    TLabel lLocal{&panelLocal};
    TPanel panelUntenDarstellen{&panelMitteDaten};
    TLabel lUntenDarstellen{&panelUntenDarstellen};
    TComboBox comboUnten{&panelUntenDarstellen};
    TPanel panelCAT{&panelMitteDaten};
    TSpeedButton btnCATan{&panelCAT};
    TSpeedButton btnCATaus{&panelCAT};
    TSpeedButton btnQSLFoto{&panelMitteDaten};
    TSpeedButton btnQSLFoto2{&panelMitteDaten};
    // Small right-hand panel: flag, small map, satellites, cluster lines or country information.
    TPanel panelKlein{&panelMitteDaten};
    TPanel panelKleinFlagge{&panelKlein};
    TPanel panelKleinKarte{&panelKlein};
    TPanel panelKleinSat{&panelKlein};
    TPanel panelKleinCluster{&panelKlein};
    TPanel panelKleinLandInfo{&panelKlein};
    TSpeedButton btnKleinKarte{&panelMitteDaten};
    TSpeedButton btnKleinSat{&panelMitteDaten};
    TSpeedButton btnKleinCluster{&panelMitteDaten};
    TSpeedButton btnKleinLandInfo{&panelMitteDaten};
    TSpeedButton btnKarteEinstellungen{&panelMitteDaten};

    // ---- further-data pages ----
    TPageControl pControlWeitere{&panelOben};
    TTabSheet tabCall{&pControlWeitere};       // "Call-F5"
    TTabSheet tabNotiz{&pControlWeitere};      // "Notiz-F6"
    TTabSheet tabStn{&pControlWeitere};        // "Stn-F7"
    TTabSheet tabWeitereRAC{&pControlWeitere}; // "Callbook-F8"
    TTabSheet tabWeitere{&pControlWeitere};    // "...-F4"
    TTabSheet tabStat{&pControlWeitere};       // "Stat"
    TLabel lM1{&tabCall};
    TkdEdit eM1{&tabCall};
    TLabel lM2{&tabCall};
    TkdEdit eM2{&tabCall};
    TLabel lM3{&tabCall};
    TkdEdit eM3{&tabCall};
    TLabel lM4{&tabCall};
    TkdEdit eM4{&tabCall};
    TLabel lM5{&tabCall};
    TkdEdit eM5{&tabCall};
    TLabel lM6{&tabCall};
    TkdEdit eM6{&tabCall};
    TButton btnSaveCalldaten{&tabCall};
    TLabel lLogNotiz{&tabNotiz};
    TMemo memoLogNotiz{&tabNotiz};
    TLabel lCallNotiz{&tabNotiz};
    TMemo memoCallNotiz{&tabNotiz};
    TButton btnSaveNotizen{&tabNotiz};
    TLabel lEigLoc{&tabStn};
    TkdEdit eEigLoc{&tabStn};
    TLabel lMyAnt{&tabStn};
    TkdEdit eMyAnt{&tabStn};
    TLabel lMyTRX{&tabStn};
    TkdEdit eMyTRX{&tabStn};
    TLabel lMyPWR{&tabStn};
    TkdEdit eMyPWR{&tabStn};
    TLabel lMyStnBem{&tabStn};
    TMemo eMyStnBem{&tabStn};
    TButton btnSaveEigDaten{&tabStn};
    TPanel panelCallbook{&tabWeitereRAC}; // callbook CD lookup (its fields come with the lookup)
    TLabel lLDK{&tabWeitere};
    TkdEdit eLDK{&tabWeitere};
    TSpeedButton btnHoleLDK{&tabWeitere};
    TLabel lL1{&tabWeitere};
    TkdEdit eL1{&tabWeitere};
    TLabel lL2{&tabWeitere};
    TkdEdit eL2{&tabWeitere};
    TLabel lL3{&tabWeitere};
    TkdEdit eL3{&tabWeitere};
    TLabel lL4{&tabWeitere};
    TkdEdit eL4{&tabWeitere};
    TLabel lL5{&tabWeitere};
    TkdEdit eL5{&tabWeitere};
    TLabel lL6{&tabWeitere};
    TkdEdit eL6{&tabWeitere};
    TPanel panelStatSeite{&tabStat}; // statistics when shown on the page

    // ---- lower area ----
    TPanel panelUnten{this};
    TPanel paneluntenlinks{&panelUnten};
    TPanel panelLogbuch{&paneluntenlinks};
    TPanel panelLogbuchOben{&panelLogbuch};
    TLabel lLogbuchCaption{&panelLogbuchOben};
    TLabel lLogbuchLoc{&panelLogbuchOben};
    TkdBrow BrowLogbuch{&panelLogbuch};
    TPanel panelLogbuchUnten{&panelLogbuch};
    TSpeedButton btnLexikon{&panelLogbuchUnten};
    TLabel lLogEintraege{&panelLogbuchUnten};
    TLabel lLogbucheintraege{&panelLogbuchUnten};
    TButton btnLogbuchNeu{&panelLogbuchUnten};
    TButton btnLogbuchEingang{&panelLogbuchUnten};
    TButton btnLogbuchAendern{&panelLogbuchUnten};
    TButton btnLogbuchLoeschen{&panelLogbuchUnten};
    TButton btnLogbuchSuche{&panelLogbuchUnten};
    TButton btnLogbuchZoom{&panelLogbuchUnten};
    TButton btnLogbuchSetup{&panelLogbuchUnten};
    TPanel SplitterUnten{&panelUnten};
    TPanel paneluntenrechts{&panelUnten};
    TPanel paneluntenrechtsstat{&paneluntenrechts};    // statistics panel (its content comes later)
    TPanel panelUntenrechtsKarte{&paneluntenrechts};   // map panel (later)
    TPanel panelUntenrechtsSAT{&paneluntenrechts};     // satellite panel (later)
    TPanel paneluntenrechtscluster{&paneluntenrechts}; // DX cluster panel (later)
    TPanel panelClusteroben{&paneluntenrechtscluster};
    TLabel lClustercaption{&panelClusteroben};
    TPanel paneluntenrechtsRunde{&paneluntenrechts}; // net list panel (later)
    TLabel lCaptionRunde{&paneluntenrechtsRunde};
    TPanel panelsatlistkopf{&panelUntenrechtsSAT};

    // ---- timers ----
    TTimer UTCTimer;
    TTimer TimerCAT;
    TTimer infosattimer;
    TTimer timergrayline;

    // ================= state =================
    std::string ListText;
    TForm* OwnerForm = nullptr;
    uint8_t LowerSortIndex = 1;
    std::vector<std::string> ModeList;
    std::vector<std::string> CountyList;
    // The entry fields of the entry area and the pages, in the order of the field table.
    std::vector<TEntryFieldInfo> EntryFields;
    // A field was entered since the last exit (the exit processing reads it).
    bool FieldEntered = false;
    bool Created = false;
    bool FirstShowDone = false;
    TColor WindowColour = clBtnFace;
    TColor LowerListColour = 0;
    std::string KeptListCaption; // the lower list's caption, for the count added when there is no room
    int RememberedLowerHeight = 0;
    bool LowerListOpen = false;
    TFlagCellCache FlagCache; // the flag column of the lower list
    std::string LowerLowKey;  // the base call the lower list is restricted to
    // The records of that call: they alone are shown while the list is sorted by another key.
    std::unordered_set<int32_t> LowerCallRefs;
    int LowerCallKey = 0; // the key of the list's sort by call
    std::string CurrentSatelliteName;
    // Places of the entry area's controls as designed; the scaling starts from them each time.
    std::vector<std::pair<TControl*, TRect>> DesignBounds;

    // ================= operations =================
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormDestroy();
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Prepares the entry: the QSO of the record buffer (change mode) or a new one.
    void LoadEntry(bool changeMode, bool keepListPosition) override;
    // "Quorvante  QSO-Eingabe" / "Quorvante  QSO ändern" padded to 60, then UTC date and time.
    std::string EntryCaption() const;
    void UTCTimerTimer(TObject* Sender);
    void comboUntenChange(TObject* Sender);
    void FormResize(TObject* Sender);
    // Enables the save button's "Enter"/"ESC" captions when the logbook lets Enter save.
    void CaptionSaveButtons();
    bool EnterSaves() const;

    // The field info of a control (nullptr for a control that is no entry field).
    TEntryFieldInfo* FieldInfoOf(const TObject* control);
    TEntryFieldInfo* FieldInfoByTag(int tag);
    // The label whose field is this control (nullptr when none).
    TLabel* LabelOf(const TControl* control);
    TControl* FocusControlOf(const TLabel* label);

    // ---- keys, buttons, focus (logeingabe_keys.cpp) ----
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void ecallKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void ecallKeyPress(TObject* Sender, char& Key);
    void btndefaultClick(TObject* Sender);
    void ecallEnter(TObject* Sender);
    void Label1Click(TObject* Sender);
    void Label1MouseMove(TObject* Sender);
    void ecallMouseMove(TObject* Sender);
    void ecallClick(TObject* Sender);
    void btnLEHilfeClick(TObject* Sender);
    void btnDatumClick(TObject* Sender);
    void btnLEKarteClick(TObject* Sender);
    void btnLESatClick(TObject* Sender);
    void btnLENotizClick(TObject* Sender);
    void btnLECallbookClick(TObject* Sender);
    void btnLELabelClick(TObject* Sender);
    void btnLEStatsClick(TObject* Sender);
    void btnSpeichernClick(TObject* Sender);
    // The partial stores of the pages "Call-F5", "Notiz-F6" and "Stn-F7".
    void btnSaveCalldatenClick(TObject* Sender);
    void btnSaveNotizenClick(TObject* Sender);
    void btnSaveEigDatenClick(TObject* Sender);
    void btnLogClick(TObject* Sender);
    void btnLEClearClick(TObject* Sender);
    void btnLECallClick(TObject* Sender);
    void btnLogVorgabeClick(TObject* Sender);
    void btnLEEndeClick(TObject* Sender);
    void btnDatumMouseDown(TObject* Sender);
    void BrowLogbuchEnter();
    void btnLogbuchNeuClick(TObject* Sender);
    void ResetLabelColours();
    // Moves the focus from the field `from` forward (Down/Enter) or back (Up) in tab order.
    void MoveFocus(TControl* from, bool forward);
    // The entry field that has the focus, or nullptr.
    TkdEdit* FocusedEntryField();
    void ShowPage(TTabSheet& page);
    // Opens the list of a field with a list button (F6); false when the field has none.
    bool OpenFieldList(TControl* field);

    // ---- TEntryHost ----
    void PostEditFocused() override;
    bool OperatorChoseField() override;
    bool ChoosingByLabel = false; // a click on a label puts the focus into its field
    void FocusEntryField(int tag) override;
    bool EntryFieldUsable(int tag) const override;
    bool NetListMode() const override;
    std::string LowerListLowKey() const override;
    void RestrictLowerList(const std::string& baseCall) override;
    void PositionLowerListOnCurrent() override;
    void ShowQsoInLowerList(const std::string& refKey) override;
    void ShowPreviousQsoCount(int32_t count) override;
    std::string LogNoteText() const override;
    std::string CallNoteText() const override;
    bool IsMaximised() const override;
    void CloseEntryWindow() override;
    void ReportSaveFailure() override;

    // ---- seams for the parts that come later ----
    // Settings dialog; open-with-owner hook, installed by the shell.
    static inline void (*OpenSettingsDialogHook)(TForm& owner) = nullptr;
    // Map (F3), satellites (Alt+F3), statistics (Alt+S), call-list window (Alt+F5): each later
    // window installs its hook.
    static inline void (*MapHook)(TLogEingabeZX& window) = nullptr;
    static inline void (*SatelliteHook)(TLogEingabeZX& window) = nullptr;
    static inline void (*StatisticsHook)(TLogEingabeZX& window) = nullptr;
    static inline void (*CallListWindowHook)(TLogEingabeZX& window) = nullptr;
    // Reference-list pickers of the list buttons (DOK, IOTA, state, county, station, LDK, QSL via).
    static inline void (*FieldListHook)(TLogEingabeZX& window, TControl& field) = nullptr;
    // Rig control: stop and close the port.
    static inline void (*CatStopHook)(TLogEingabeZX& window) = nullptr;
    // DX cluster panel (lower right): called whenever the lower display is chosen, with whether it
    // now shows "Log & DXCluster".
    static inline void (*ClusterPanelHook)(TLogEingabeZX& window, bool shown) = nullptr;
    // Satellite panels (lower "Log & SAT" and the small area): called after the lower display is
    // chosen and on every refresh of the side panels.
    static inline void (*SatellitePanelHook)(TLogEingabeZX& window) = nullptr;
    // The map and satellite panels go with the window, whether it was closed or not.
    static inline void (*MapPanelFreeHook)(TLogEingabeZX& window) = nullptr;
    static inline void (*SatellitePanelFreeHook)(TLogEingabeZX& window) = nullptr;

    // ---- rig control (rigcontrol.cpp) ----
    void BindRigControl();
    void btnCATanClick(TObject* Sender); // btnCATan and btnCATaus: CAT on / off
    void TimerCATTimer(TObject* Sender);
    // Tunes the rig to a spot (the cluster windows): mode text and frequency in MHz.
    void SetRigFrequency(const std::string& modeText, double frequency);
    void QueryRigOnce() override;

    // Statistics panel of the lower right area, set-up and refresh.
    TEntryStatisticsPanel StatPanel{
        &paneluntenrechtsstat, [this](int field) { return GetEntryField(static_cast<TQsoFieldNo>(field)); }};
    // On the page "Stat": "Statistik hier anzeigen" moves the panel onto the page; "Statistik
    // verbergen" takes it back to the lower right and hides the page until the next opening.
    TButton btnweitereStatanzeigen{&panelStatSeite};
    TButton btnweiterestatverbergen{&panelStatSeite};
    bool StatOnPage = false;
    bool BuildStatPageButtons();
    bool StatPageButtonsBuilt = BuildStatPageButtons();
    void btnweitereStatanzeigenClick(TObject* Sender);
    void btnweiterestatverbergenClick(TObject* Sender);
    void LayoutStatisticsPanel();
    void InitStatisticsPanel();
    void UpdateStatisticsPanel(bool highlight) override;
    void ApplyLowerChoice(int index);
    void LayoutButtonBar();
    void LayoutLowerArea();
    // The window keeps room for a few rows of the lower list while that list is shown.
    void KeepRoomForLowerList();
    // The height of the list with its bars at which it shows a few rows.
    int LowerListRoom() const;
    // The key number of the lower list's first sort choice (by call), 0 without one.
    int LowerCallKeyNr();
    void CollectLowerCallRefs();

    // ---- layout (logeingabe_layout.cpp) ----
    void BuildControls();
    void BuildButtonBar();
    void BuildEntryArea();
    void BuildDataPanel();
    void BuildPages();
    void BuildLowerArea();
    void BindHandlers();
    void ApplyCompactLayout();
    // Widens the entry area and the pages to the window's width (horizontal places only).
    void ScaleEntryLayout();
    void ApplyReducedLayout();

    // ---- field routines (logeingabe_fields.cpp) ----
    void Post_Edit(TObject* sender);
    // Takes the entry's own record back into the buffer first (see EntryRecord).
    void TakeFieldsIntoRecord() override;
    // Keeps the record as shown as the entry's own afterwards.
    void ShowRecordInFields() override;
    // The entry's own copy of its record. The lower list reads its rows through the same buffer, which
    // then holds another QSO's fields besides the ones the controls give back: what the entry, its
    // lookups and its presets put into fields without a control would be lost, and another QSO's
    // fields would be saved instead. Kept whenever the record is shown, taken back before the controls
    // are taken. Null until the first entry is shown.
    std::unique_ptr<TQsoRecord> EntryRecord;
    void KeepEntryRecord();
    void TakeEntryRecordBack();
    // A command of the window wrote a field of the loaded QSO (the lower list's QSL-received mark, the
    // net list's end time): the entry and its copy of the QSO as loaded carry the new value, so that a
    // save neither writes the old one back nor takes the statistics out with it.
    void TakeFieldOfLoadedQso(TQsoFieldNo field, const std::string& value);
    void UpdateSidePanels(bool highlight) override;
    void SetEndTimeNow();
    // The entity again when the QSO date moved away from the one it was resolved for: leaving the
    // date field (which also ends a DXCC fixed by hand) or the date button (whose new-entity mark is
    // the short one in both smaller layouts).
    void ResolveEntityForDate(bool fromDateButton);
    void ApplyLogPresets();
    void ApplyEntryFonts();
    void SetFieldEnabled(TkdEdit* edit, bool enabled);
    void GetPreviousQsoField(TQsoFieldNo field, std::string& text);
    void UpdateNoteButtonColour() override;
    // Callbook CD lookup of the entry's call (after the callsign field, on loading an entry).
    void CallbookLookupForEntry() override;

    // Call data of the page "Call-F5", shown only: birth date, former calls, e-mail, further data.
    TLabel lBirth{&tabCall};
    TkdEdit eBirth{&tabCall};
    TLabel lExCall2{&tabCall};
    TkdEdit eExCall2{&tabCall};
    TLabel lExCall3{&tabCall};
    TkdEdit eExCall3{&tabCall};
    TLabel lEMail{&tabCall};
    TkdEdit eEMail{&tabCall};
    TLabel lWeitere{&tabCall};
    TkdEdit eWeitere{&tabCall};
    bool PlaceCallDataFields();
    bool CallDataFieldsPlaced = PlaceCallDataFields();
    // The call note as last shown and its base call: an edit of the memo not yet stored is kept.
    std::string ShownCallNoteBase;
    std::string ShownCallNote;
    // Side panels that come later install their refresh here.
    static inline void (*QslPictureButtonHook)(TLogEingabeZX& window) = nullptr;
    static inline void (*FlagPanelHook)(TLogEingabeZX& window) = nullptr;
    static inline void (*MapPanelHook)(TLogEingabeZX& window) = nullptr;
    static inline void (*CountryInfoHook)(TLogEingabeZX& window) = nullptr;

    // ---- lower list commands (lowerlist.cpp) ----
    // Double click and Enter on a row: "Ändern".
    void BrowLogbuchBrowEnter();
    void btnLogbuchAendernClick(TObject* Sender);
    void btnLogbuchLoeschenClick(TObject* Sender);
    void btnLogbuchEingangClick(TObject* Sender);
    void btnLogbuchSucheClick(TObject* Sender);
    void btnLogbuchSetupClick(TObject* Sender);
    void btnLogbuchZoomClick(TObject* Sender);
    // The quick-search text as the key of the list's current sort.
    std::string BrowLogbuchSuchFeld2KeyStr();
    void BindLowerListCommands();
    // The lower list's count label (or its caption when the label has no room) for this count.
    void ShowLowerListCount(int32_t count);
    // The cells of the logbook list: its flag column and the coloured layout's colours.
    void LogbookDrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState DrawState);
    void BindLowerListDrawing();
    // Sort key and column widths into the logbook at once (the operator chose another sort).
    void StoreLowerListLayout();
    // "Ändern", "Löschen", "Eingang" and "Suche" on the right mouse button of a row.
    TCheckPopupMenu PopupLogbuch;

    // ---- typing aids and field options (logeingabe_typing.cpp) ----
    void eQSLwChange(TObject* Sender);
    void eQSLwDblClick(TObject* Sender);
    void enameChange(TObject* Sender);
    void elocChange(TObject* Sender);
    void edokChange(TObject* Sender);
    void eiotanrChange(TObject* Sender);
    void eLDKChange(TObject* Sender);
    void estateChange(TObject* Sender);
    void epwrChange(TObject* Sender);
    void BindTypingAids();
    // The key filter of a field (KeyFilterNone for fields without one).
    uint8_t KeyFilterOf(const TObject* field) const;
    bool NameCaseBusy = false;
    // The data-panel fields eDXCC, eContinent, eWAZ, eITU: plain text at rest, an edit box under the
    // mouse or with the focus.
    void eContinentEnter(TObject* Sender);
    void eContinentExit(TObject* Sender);
    void eContinentMouseMove(TObject* Sender);
    void panelMitteDatenMouseMove(TObject* Sender);
    void DataFieldLook(TkdEdit& field, bool box);
    int DataFieldLargerSize = 0; // the size a field had before it was shrunk to 8
    // An impossible date the operator typed, shown until it is put right or the entry is prepared anew.
    std::string HeldDateText;
    // Likewise an impossible start or end time.
    std::string HeldStartText, HeldEndText;
    // An impossible date or time in this field (edate, eutcf, eutct) is said and the focus goes back
    // into it; true then.
    bool WarnImpossibleDateOrTime(TkdEdit& field);
    bool EntryDateAndTimeValid() override;
    // Fields whose slashed zero follows the program's option; the logbook's switch adds all others.
    std::vector<TkdEdit*> SlashedZeroByOption;
    void ApplySlashedZeros();
    TCheckPopupMenu menueBehalten;
    TCheckPopupMenu menueDeaktivieren;
    TCheckPopupMenu menueHolen;
    void BuildFieldMenus();
    // The entry field of the entry area with this entry-field number, or nullptr.
    TkdEdit* FindEntryEditByTag(int tag);
    // "Eingabefeld deaktivieren" of the three menus, "Eintrag für nächste QSO behalten".
    void Felddeaktivieren1Click(TObject* Sender);
    void MenuItem3Click(TObject* Sender);
    void MenuItem6Click(TObject* Sender);
    void Eintragbehalten1Click(TObject* Sender);
    void menueBehaltenPopup(TObject* Sender);
    // "Eintrag aus Liste holen": the list of the field the menu was opened on.
    void menueHolenListClick(TObject* Sender);
    void DeactivateFieldOf(int tag);

    // ---- start values, net list, mode pick list (netlist.cpp, logvorgaben.cpp, modepick.cpp) ----
    // Start values of a new entry that ApplyLogPresets has still to show: none, all of them (the entry
    // was just prepared) or only into fields still empty (the presets changed while the entry is new).
    // Once shown they are the operator's to change: the next field exit does not bring them back.
    enum TStartValues : uint8_t { StartValuesNone, StartValuesAll, StartValuesIntoEmpty };
    TStartValues PendingStartValues = StartValuesNone;
    // The net list "Runde" in the lower right panel.
    TkdBrow browRunde{&paneluntenrechtsRunde};
    TPanel panelRundeunten{&paneluntenrechtsRunde};
    TBevel bevelRunde{&panelRundeunten};
    TLabel lTeilnehmer{&panelRundeunten};
    TLabel lRundeEintraege{&panelRundeunten};
    TButton btnRundeNeu{&panelRundeunten};
    TButton btnRundeAendern{&panelRundeunten};
    TButton btnRundeAbmelden{&panelRundeunten};
    TButton btnRundeAlleAbmelden{&panelRundeunten};
    TPopupMenu PopupRunde;
    bool NetListOpen = false;
    bool NetCountInTitle = false; // the bar is too narrow: the count stands in the title line
    bool BuildNetListPanel();
    bool NetListPanelBuilt = BuildNetListPanel();
    bool NetActive() const;
    void ShowNetListPanel();
    void LayoutNetListPanel();
    void ShowNetCount();
    void NetListUpdate() override;
    void UpdateNetAfterSave();
    void RemoveNetEntryOfDeletedQso(int32_t qsoNumber);
    void SignOffNetOnClose();
    // These net entries were signed off: when the loaded QSO was one of them, the entry takes its
    // stored end time, or leaves change mode when the QSO was deleted (kept false).
    void FollowSignOffOfLoadedQso(const std::vector<int32_t>& numbers, bool kept);
    void btnRundeNeuClick(TObject* Sender);
    void btnRundeAendernClick(TObject* Sender);
    void btnRundeAbmeldenClick(TObject* Sender);
    void btnRundeAlleAbmeldenClick(TObject* Sender);
    bool BindModePick();
    bool ModePickBound = BindModePick();
    void btnHoleModeClick(TObject* Sender);

    // ---- lower list bar, splitter, clock, callbook page, flag, label print ----
    // (logeingabe_layout.cpp, furtherdata.cpp, labelprint.cpp)
    // The lower list's small buttons, shown instead of the big ones when the bar is narrow.
    TPanel panelLogbuchKlein{&panelLogbuchUnten};
    TButton btnKleinEingang{&panelLogbuchKlein};
    TButton btnKleinAendern{&panelLogbuchKlein};
    TButton btnKleinLoeschen{&panelLogbuchKlein};
    TButton btnKleinSuche{&panelLogbuchKlein};
    TButton btnKleinZoom{&panelLogbuchKlein};
    TButton btnKleinSetup{&panelLogbuchKlein};
    void panelLogbuchUntenResize(TObject* Sender);
    // Lower-area choice 7: the page control stands at the lower right's right edge, or back beside
    // the entry area.
    bool PagesInLowerRight = false;
    void PlacePagesInLowerRight(bool lower);
    // The pages' compact places on screens of at most 600 pixels (lower-area choice 7).
    bool PagesCompacted = false;
    void CompactPagesForSmallScreen(bool compact);
    void FitPageLabels();
    // The splitter was moved to this left edge of the lower right area: kept in the logbook at once.
    void SplitterUntenMoved(int position);
    // The compact layout's local time beside the country information.
    TLabel llandinfo10{&panelKleinLandInfo};
    TLabel llandinfo11{&panelKleinLandInfo};
    // Builds the two blocks above (after them: members are made in the order written).
    bool BuildLowerBarExtras();
    bool LowerBarExtrasBuilt = BuildLowerBarExtras();
    // The callbook page "CB-F8".
    TLabel lCBCall{&panelCallbook};
    TkdEdit eCBCall{&panelCallbook};
    TButton btnCallbooksuche{&panelCallbook};
    TMemo eCBQTH{&panelCallbook};
    TLabel lCBCity{&panelCallbook};
    TkdEdit eCBCity{&panelCallbook};
    TLabel lCBZIP{&panelCallbook};
    TkdEdit eCBZIP{&panelCallbook};
    TLabel lCBState{&panelCallbook};
    TkdEdit eCBState{&panelCallbook};
    TLabel lCBCounty{&panelCallbook};
    TkdEdit eCBCounty{&panelCallbook};
    TLabel lCBCountry{&panelCallbook};
    TkdEdit eCBCountry{&panelCallbook};
    TLabel lCBBirth{&panelCallbook};
    TLabel eCBBirth{&panelCallbook};
    TLabel lCBLong{&panelCallbook};
    TLabel eCBLong{&panelCallbook};
    TLabel lCBLat{&panelCallbook};
    TLabel eCBLat{&panelCallbook};
    TButton btnSaveCallbook{&panelCallbook};
    bool BuildCallbookPage();
    bool CallbookPageBuilt = BuildCallbookPage();
    void btnCallbooksucheClick(TObject* Sender);
    void btnSaveCallbookClick(TObject* Sender);
    // Shows the call and the last callbook answer on the page (and on the further-data dialog).
    void ShowCallbookAnswer(const std::string& call);
    void ClearCallbookPage();
    // The flag of the current entity (or of a portable or maritime call) on the small panel.
    TPrefixRecord CurrentEntity{};
    int32_t ShownFlagNumber = 0;
    void SetMainPrefixRecord(const TPrefixRecord& record) override;
    void UpdateFlagPanel();
    void btnLEFlaggeKleinClick(TObject* Sender);
    // The flag panel's pop-up "Eigenschaften": the flag window of the maps.
    TPopupMenu fmFlagge;
    void fmEigenschaftenClick(TObject* Sender);
    // The flag window "Flaggen" of the maps for an entity (true on OK); nullptr until it exists.
    static inline bool (*FlagWindowHook)(TLogEingabeZX& window, int32_t entityNumber) = nullptr;
    // The country information of the compact layout's small panel (filled by FillCountryInfoLabels).
    TLabel llandinfo1{&panelKleinLandInfo};
    TLabel llandinfo6{&panelKleinLandInfo};
    TLabel llandinfo7{&panelKleinLandInfo};
    TLabel llandinfo8{&panelKleinLandInfo};
    TLabel llandinfo9{&panelKleinLandInfo};
    TButton btnLELandinfo2{&panelKleinLandInfo};
    bool BuildCountryInfoPanel();
    bool CountryInfoPanelBuilt = BuildCountryInfoPanel();
    void btnLELandinfo2Click(TObject* Sender);
    // The local time centred between its caption's text and the ">>" button.
    void PlaceCountryLocalTime();
    void llandinfo9Click(TObject* Sender);
    // The mouse comes over the "Portal:" address (underlined) and leaves it for the panel (plain).
    void llandinfo9MouseMove(TObject* Sender);
    void llandinfo9MouseLeave(TObject* Sender);
    // The flag drawing (TFlagge) of the maps; nullptr until it exists.
    static inline void (*DrawFlagHook)(TLogEingabeZX& window, int32_t flagNumber) = nullptr;
    // The label print's date range dialog: false when cancelled. And the label print window.
    static inline bool (*LabelDateRangeHook)(TDayNumber& from, TDayNumber& to, std::string& qslFilter) =
        nullptr;
    static inline void (*LabelPrintWindowHook)(TLogEingabeZX& window) = nullptr;
};

// The open entry window while one is shown (nullptr otherwise).
extern TLogEingabeZX* LogEingabeZX;

// What the main window's menu and list run: creates the window, re-reads the current record for a
// change and loads it, shows it modally and frees it.
void RunQsoEntry(TForm& owner, uint8_t listKind, bool updateMode, bool changeWindow);
