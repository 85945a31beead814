// The settings dialog "Programm-Einstellungen": own station, layout and colours, animations, further
// options, extra fields and modes, AutoQSL, memberships, call suffixes, personal data for the QSL
// print, the sibling programs and the rig (CAT) page. A side menu switches its pages.
#pragma once

#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"
#include "platform/vcl/timers.h"
#include "shell/catpage.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The sibling programs whose directory the dialog asks for.
enum class TSiblingProgram { Callbook, Lintaro, Fennick };
// Checks a chosen program file: its name (any case) must be the program's; then directory gets the
// part before the last separator ("\" or "/", for the callbook also ":"). Otherwise the program's
// message is shown and false returned. On this system the directory holds the sibling's data files;
// nothing there is ever run.
bool CheckSiblingProgramFile(TSiblingProgram program, const std::string& fileName, std::string& directory);

// The 13 mode groups: name and the built-in spellings shown beside it.
struct TModeGroup {
    const char* Name;
    const char* BuiltIn;
};
extern const std::array<TModeGroup, 13> ModeGroups;
// What the label beside a group shows: the built-in spellings, and ", ..." (" ..." without built-in
// ones) when further spellings are set.
std::string ModeGroupLabel(int group, const std::string& extraSpellings);

// A field of the personal data: caption, byte offset in the QVSETUP record and characters kept.
struct TPersonalField {
    const char* Caption;
    int Offset;
    int Width;
};
extern const std::array<TPersonalField, 24> PersonalFields;

class TEinstellung : public TForm {
public:
    TEinstellung();
    ~TEinstellung() override;
    // The dialog while it exists (the CAT answer parser writes into its test log through it).
    static inline TEinstellung* Active = nullptr;
    // The colour dialogs of the layout; nullptr until installed.
    static inline void (*SingleColoursHook)(TForm& owner) = nullptr;
    static inline void (*MapPaletteHook)(TForm& owner) = nullptr;
    // The DX cluster set-up on its first page; nullptr until installed.
    static inline void (*ClusterSetupHook)(TForm& owner) = nullptr;
    // The main window, and its repaint in the new colours after a change of the desktop colour.
    static inline TForm* (*MainWindowHook)() = nullptr;
    static inline void (*RepaintMainWindowHook)() = nullptr;

    // A one-pixel label in the top left corner: one run of the CAT answer parser.
    TLabel lPunkt{this};
    // ---- Side menu ----
    TPanel panelMenue{this};
    TLabel lTitel1{&panelMenue};
    TLabel lTitel2{&panelMenue};
    TLabel lTitel3{&panelMenue};
    std::vector<std::unique_ptr<TLabel>> MenuGroupLabels;
    std::vector<std::unique_ptr<TPanel>> MenuPanels; // Tags 1001..1016
    std::vector<std::unique_ptr<TLabel>> MenuCaptions;
    // ---- Pages ----
    TPageControl PageControl1{this};
    TTabSheet tsAllgemein{&PageControl1};
    TTabSheet tsFarben{&PageControl1};
    TTabSheet tsAnimationen{&PageControl1};
    TTabSheet tsWeitere{&PageControl1};
    TTabSheet tsZusatzfelder{&PageControl1};
    TTabSheet tsAutoQsl{&PageControl1};
    TTabSheet tsMitglied{&PageControl1};
    TTabSheet tsCallSuffix{&PageControl1};
    TTabSheet tsPersoenlich{&PageControl1};
    TTabSheet tsCallbook{&PageControl1};
    TTabSheet tsCat{&PageControl1};
    TTabSheet tsLintaro{&PageControl1};
    TTabSheet tsFennick{&PageControl1};
    TTabSheet tsPlus{&PageControl1};

    // "allg."
    TEdit edtCall{&tsAllgemein};
    TEdit edtLocator{&tsAllgemein};
    TEdit edtUtc{&tsAllgemein};
    TEdit edtLocal{&tsAllgemein};
    // The call that unlocks the editing of the prefix tables; empty: no one.
    TEdit edtMaintainerCall{&tsAllgemein};
    TCheckBox cbAutobackup{&tsAllgemein};
    TLabel lAutobackupCaption{&tsAllgemein};
    TLabel lAutobackupPfad{&tsAllgemein};
    TButton btnAutobackupPfad{&tsAllgemein};
    TCheckBox cbAbfrageEnde{&tsAllgemein};
    // "Farben"
    TRadioGroup rgLayout{&tsFarben};
    TCheckBox cbGrosseMonitore{&tsFarben};
    TCheckBox cbUntermenues{&tsFarben};
    std::array<TPanel, 3> pPresetRahmen{TPanel{&tsFarben}, TPanel{&tsFarben}, TPanel{&tsFarben}};
    std::array<TPanel, 3> pPreset{TPanel{&pPresetRahmen[0]}, TPanel{&pPresetRahmen[1]},
                                  TPanel{&pPresetRahmen[2]}};
    TButton btnEinzelneFarben{&tsFarben};
    // "Animationen"
    TCheckBox cbFlagge{&tsAnimationen};
    TCheckBox cbPosition{&tsAnimationen};
    TCheckBox cbCwTon{&tsAnimationen};
    TCheckBox cbSchattierung{&tsAnimationen};
    TCheckBox cbFlaggenListe{&tsAnimationen};
    TCheckBox cbHauptmenue{&tsAnimationen};
    TCheckBox cbFensterMerken{&tsAnimationen};
    TCheckBox cbKleineOrte{&tsAnimationen};
    TCheckBox cbStartSound{&tsAnimationen};
    TCheckBox cbStartCw{&tsAnimationen};
    // "weitere"
    TEdit edtNachkomma{&tsWeitere};
    TEdit edtEqslZeichen{&tsWeitere};
    TCheckBox cbLogbuchName{&tsWeitere};
    TCheckBox cbLexikon{&tsWeitere};
    TCheckBox cbGrayline{&tsWeitere};
    TCheckBox cbStartEingabe{&tsWeitere};
    TCheckBox cbEigenesBild{&tsWeitere};
    TLabel lBildPfad{&tsWeitere};
    TButton btnBild{&tsWeitere};
    TCheckBox cbRechtsbuendig{&tsWeitere};
    TCheckBox cbCallDaten{&tsWeitere};
    TCheckBox cbNullStrich{&tsWeitere};
    TRadioGroup rgSchreibweise{&tsWeitere};
    // "Zusatzfelder"
    std::vector<std::unique_ptr<TEdit>> edtLogFeld;
    std::vector<std::unique_ptr<TCheckBox>> cbLogFeld;
    std::vector<std::unique_ptr<TLabel>> lModeSpellings;
    std::vector<std::unique_ptr<TButton>> btnModeAendern;
    TButton btnTabelle{&tsZusatzfelder};
    // "AutoQSL"
    TLabel lAutoQslTitel{&tsAutoQsl};
    TCheckBox cbAutoQslImport{&tsAutoQsl};
    TCheckBox cbAutoQslNeuesCall{&tsAutoQsl};
    TGroupBox gbAutoQslBedingung{&tsAutoQsl};
    std::array<TRadioButton, 5> rbAutoQsl{
        TRadioButton{&gbAutoQslBedingung}, TRadioButton{&gbAutoQslBedingung},
        TRadioButton{&gbAutoQslBedingung}, TRadioButton{&gbAutoQslBedingung},
        TRadioButton{&gbAutoQslBedingung}};
    TCheckListBox clbAutoQslFelder{&tsAutoQsl};
    TCheckListBox clbAutoQslModi{&tsAutoQsl};
    TCheckListBox clbAutoQslBaender{&tsAutoQsl};
    TEdit edtAutoQslZeichen{&tsAutoQsl};
    // "Mitgliedschaften"
    std::vector<std::unique_ptr<TEdit>> edtMitglied;
    std::vector<std::unique_ptr<TCheckBox>> cbMitglied;
    // "Call-Suffix": nine rows of a suffix and nine boxes (the ninth, area 2, is not stored).
    std::vector<std::unique_ptr<TEdit>> edtSuffix;
    std::vector<std::array<std::unique_ptr<TCheckBox>, 9>> cbSuffix;
    TButton btnSuffixStandard{&tsCallSuffix};
    // "persönliche Daten", in the order of PersonalFields.
    std::vector<std::unique_ptr<TEdit>> edtPersoenlich;
    // "Callbook" and the sibling programs.
    TLabel lCallbookPfad{&tsCallbook};
    TButton btnCallbook{&tsCallbook};
    TLabel lLintaroPfad{&tsLintaro};
    TButton btnLintaro{&tsLintaro};
    TCheckBox cbLintaro{&tsLintaro};
    TLabel lFennickPfad{&tsFennick};
    TButton btnFennick{&tsFennick};
    TCheckBox cbFennick{&tsFennick};
    // "CAT"
    TComboBox cbHersteller{&tsCat};
    TLabel lTyp{&tsCat};
    TComboBox cbTyp{&tsCat};
    TLabel lPort{&tsCat};
    TComboBox cbPort{&tsCat};
    TLabel lBaud{&tsCat};
    TComboBox cbBaud{&tsCat};
    TLabel lCiv{&tsCat};
    TEdit edtCiv{&tsCat};
    TCheckBox cbCatAutoStart{&tsCat};
    TCheckBox cbStrom{&tsCat};
    TRadioGroup rgAbfrage{&tsCat};
    TLabel lIntervall{&tsCat};
    TTrackBar tbIntervall{&tsCat};
    TGroupBox gbTest{&tsCat};
    TButton btnCon{&gbTest};
    TButton btnDisc{&gbTest};
    TButton btnCatOn{&gbTest};
    TButton btnCatOff{&gbTest};
    TCheckBox cbLogen{&gbTest};
    TCheckBox cbTimerRead{&gbTest};
    TLabel lFreq{&gbTest};
    TLabel lMode{&gbTest};
    TLabel lZeit{&gbTest};
    TLabel lRig{&gbTest};
    TMemo memoCatLog{&gbTest};
    TButton btnReadCat{&gbTest};
    TButton btnSimulation{&gbTest};
    TTimer timerRead;
    // ---- Buttons ----
    TPanel panelButtons{this};
    TButton btnOK{&panelButtons};
    TButton btnAbbruch{&panelButtons};
    TButton btnUebernehmen{&panelButtons};
    TButton btnHilfe{&panelButtons};

    // Working state: the preset clicked (-1: none), the 13 mode-spelling lists, the CAT settings.
    int ChosenPreset = -1;
    std::array<std::string, 13> ModeWork;
    TCatSettings Cat;
    // The "QVSETUP" record was read when the dialog opened.
    bool HaveRecord = false;

    // Shows the page of that Tag (1001..1014).
    void ShowPage(int tag);
    // "Übernehmen": writes everything, saves and reloads the settings. False when the disk took
    // not all of it: said, and the controls keep the operator's choices for another try.
    bool ApplySettings();
    void AppendCatLog(const std::string& line);

    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void MenuPanelClick(TObject* Sender);
    void MenuPanelMouseEnter(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnAbbruchClick(TObject* Sender);
    void btnUebernehmenClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void cbAutobackupClick(TObject* Sender);
    void btnAutobackupPfadClick(TObject* Sender);
    void rgLayoutClick(TObject* Sender);
    void PresetClick(TObject* Sender);
    void btnEinzelneFarbenClick(TObject* Sender);
    void btnBildClick(TObject* Sender);
    void ModeAendernClick(TObject* Sender);
    void btnTabelleClick(TObject* Sender);
    void edtAutoQslZeichenChange(TObject* Sender);
    void btnSuffixStandardClick(TObject* Sender);
    void btnCallbookClick(TObject* Sender);
    void btnLintaroClick(TObject* Sender);
    void btnFennickClick(TObject* Sender);
    void cbFennickClick(TObject* Sender);
    void cbHerstellerChange(TObject* Sender);
    void cbTypChange(TObject* Sender);
    void edtCivKeyPress(TObject* Sender, char& Key);
    void edtCivExit(TObject* Sender);
    void cbStromClick(TObject* Sender);
    void btnConClick(TObject* Sender);
    void btnDiscClick(TObject* Sender);
    void btnReadCatClick(TObject* Sender);
    void btnSimulationClick(TObject* Sender);
    void cbTimerReadClick(TObject* Sender);
    void lPunktClick(TObject* Sender);

private:
    void BuildMenu();
    void BuildPages();
    void BuildCatPage();
    void LoadControls();
    void LoadCatPage();
    void SaveCatPage();
    void ShowSuffixRows();
    void ShowPresetFrames();
    void RefreshModeLabels();
    void SetCatControlsEnabled(bool enabled);
    std::vector<std::unique_ptr<TLabel>> FLabels;
    std::vector<std::unique_ptr<TPanel>> FPreviewParts;
    std::array<std::unique_ptr<TPanel>, 3> FPresetFill;
    bool FSetupOpen = false;
    bool FReading = false;
    bool FSmallPlacesBefore = false;
    bool FCallDataBefore = false;
};

// Creates the dialog with the owner, shows it modally and frees it.
void ShowSettingsDialog(TForm& owner);
