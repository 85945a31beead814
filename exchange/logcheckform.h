// The LogCheck window "Quorvante - LogCheck": the free and the classic query on a page control, the
// run into the selected-QSO file and the result list with its actions (change, delete, change all,
// labels, export, print, statistics, map). Opened from the main menu (mode 0: the result lives only
// while the window is open) or from the label print's selection options (mode 1: the window closes
// after the run and leaves the result in the selected-QSO file).
//
// Use:
//   ShowLogCheck(&mainWindow, 0);
#pragma once

#include "components/kdbrow.h"
#include "exchange/logcheck.h"
#include "exchange/logcheckclassic.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls2.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TLogCheckForm : public TForm {
public:
    TLogCheckForm(TForm* caller, uint8_t mode);
    ~TLogCheckForm() override;
    // The window while one exists, for those who drive it from outside.
    static inline TLogCheckForm* Active = nullptr;

    // Subsystems not built yet; while a hook is missing its button does nothing.
    // The label print window over the selected-QSO file.
    static inline void (*LabelPrintHook)(TForm& owner) = nullptr;
    // The world atlas (mode 0) over this window, with the entries of the list.
    static inline void (*WorldAtlasHook)(TForm& owner) = nullptr;

    // The picture strip along the left edge, under the title and the menu label.
    TPanel panelBild{this};
    TLabel lTitel{this};
    TLabel lZumHauptmenue{this};
    // ---- query ----
    TPanel panelAbfrage{this};
    TLabel lText1{&panelAbfrage};
    TLabel lText2{&panelAbfrage};
    TLabel lText3{&panelAbfrage};
    TPageControl pcLogCheck{&panelAbfrage};
    TTabSheet tsFrei{&pcLogCheck};
    TTabSheet tsKlassisch{&pcLogCheck};
    TLabel lFeld{&tsFrei};
    TLabel lOperator{&tsFrei};
    TLabel lWert{&tsFrei};
    std::array<std::unique_ptr<TEdit>, 14> eF, eO, eLCW;
    TComboBox tLCF{&tsFrei};
    TComboBox tLCO{&tsFrei};
    TCheckBox cbDoppelt{&tsFrei};
    TLabel lBeispielFrei{&tsFrei};
    TButton btnBand{&tsKlassisch};
    TLabel lBeispielKlassisch{&tsKlassisch};
    TButton btnStart{&panelAbfrage};
    TLabel lWarte{&panelAbfrage};
    TButton btnReset{&panelAbfrage};
    TButton btnSpeichern{&panelAbfrage};
    TButton btnLaden{&panelAbfrage};
    TButton btnSchliessen{&panelAbfrage};
    TButton btnHilfe{&panelAbfrage};
    TLabel lProgress{&panelAbfrage};
    TProgressBar pbProgress{&panelAbfrage};
    // ---- result ----
    TPanel panelErgebnis{this};
    TLabel lErgebnisTitel{&panelErgebnis};
    TkdBrow BrowLogCheck{&panelErgebnis};
    TLabel lLogbucheintraegeTitel{&panelErgebnis};
    TLabel lLogbucheintraege{&panelErgebnis};
    TButton btnAendern{&panelErgebnis};
    TButton btnLoeschen{&panelErgebnis};
    TButton btnAlle{&panelErgebnis};
    TButton btnLabel{&panelErgebnis};
    TButton btnExport{&panelErgebnis};
    TButton btnDrucken{&panelErgebnis};
    TButton btnSuche{&panelErgebnis};
    TButton btnSpalten{&panelErgebnis};
    TButton btnKarte{&panelErgebnis};
    TButton btnErgSchliessen{&panelErgebnis};
    TButton btnErgHilfe{&panelErgebnis};
    TLabel lStatistik{&panelErgebnis};
    std::vector<std::unique_ptr<TButton>> StatButtons;

    // The classic page's edits and boxes by their names ("eCall", "eCIOTA", ...).
    TEdit& ClassicEdit(const std::string& name);
    TCheckBox& ClassicBox(const std::string& name);

    // ---- state ----
    uint8_t Mode;
    LogCheckFreeQuery FreeQuery{};
    TLogCheckClassicQuery ClassicQuery{};
    TLogCheckClassicState ClassicState;
    bool DeleteAlsoFromLog = false;
    bool ResultShown() const { return FResultOpen; }
    std::string CountText;

    // ---- logic behind the controls ----
    void CollectFreeQuery();
    void ShowFreeQueryRow(int row, const LogCheckRow& r);
    void ReadClassicQueryFromForm();
    void WriteClassicQueryToForm();
    void ResetClassic();
    void Reset();
    // Runs the query of the active page and shows the result (mode 1: closes).
    void RunQuery();
    void ShowLogCheckQueryPanel();
    void ShowCount();

    void btnStartClick(TObject* Sender);
    void btnResetClick(TObject* Sender);
    void btnSpeichernClick(TObject* Sender);
    void btnLadenClick(TObject* Sender);
    void btnAendernClick(TObject* Sender);
    void btnLoeschenClick(TObject* Sender);
    void btnAlleClick(TObject* Sender);
    void btnLabelClick(TObject* Sender);
    void btnExportClick(TObject* Sender);
    void btnDruckenClick(TObject* Sender);
    void btnKarteClick(TObject* Sender);
    void btnErgSchliessenClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void tLCFChange(TObject* Sender);
    void tLCOChange(TObject* Sender);
    // The key a quick search on the list's key turns the typed text into.
    std::string SearchTextToKey(const std::string& typed);

private:
    void BuildFreePage();
    void BuildClassicPage();
    void BuildResultPanel();
    // The classic page's labels: maroon under the mouse, red while their edit or box has the focus.
    void WireClassicHighlights();
    void ApplyLabelColour(size_t index);
    std::vector<bool> FClassicHover, FClassicFocus;
    bool FScaled = false;
    double FScale = 1.0;
    void FieldEnter(int row);
    void OperatorEnter(int row);
    // Places the picker over the row's edit with the edit's text chosen; the other picker hides.
    void ShowPicker(int row, TComboBox& picker, TEdit& edit, TComboBox& other);
    void CloseResultList();
    void MarkInvalidRows();
    TForm* FCaller;
    bool FResultOpen = false;
    bool FRunning = false;
    int FPickerRow = -1;
    std::vector<TLogCheckField> FFieldList;
    std::map<std::string, std::unique_ptr<TEdit>> FClassicEdits;
    std::map<std::string, std::unique_ptr<TCheckBox>> FClassicBoxes;
    std::vector<std::unique_ptr<TLabel>> FClassicLabels;
};

// The quick-search date completion of the result list: the typed digits (and dots) completed with
// today's month and year where they are missing, as "dd.mm.yyyy"; empty when it cannot be.
std::string LogCheckSearchDate(const std::string& typed, int todayYear);

// Opens the LogCheck window modally (see above) and keeps the page it was closed on.
void ShowLogCheck(TForm* caller, uint8_t mode);

// The settings dialog "LogCheck" (save, load, delete named queries).
class TLCEinstellung : public TForm {
public:
    TLCEinstellung();
    ~TLCEinstellung() override;
    TLabel lListe{this};
    TListBox lbListe{this};
    TLabel lName{this};
    TLabel lCaption2{this};
    TEdit eName{this};
    TLabel lBemerkung{this};
    TMemo mBemerkung{this};
    TButton btnLoeschen{this};
    TButton btnSpeichern{this};
    TButton btnLaden{this};
    TButton btnBeenden{this};

    // The setting handed in (save) or taken (load).
    uint8_t Kind = 0;
    LogCheckFreeQuery Rows{};
    TLogCheckClassicQuery Classic{};

    void ReloadList();
    void lbListeClick(TObject* Sender);
    void btnLoeschenClick(TObject* Sender);
    void btnSpeichernClick(TObject* Sender);
    void btnLadenClick(TObject* Sender);
};

// "alle Einträge ändern": one field of every listed QSO, delete all, RSTs to WKD.
class TLogCalleaendern : public TForm {
public:
    TLogCalleaendern();
    TLabel lFeld{this};
    TComboBox cbFeld{this};
    TLabel lWert{this};
    TEdit eWert{this};
    TCheckBox cbCallListe{this};
    TButton btnAendern{this};
    TButton btnLoeschen{this};
    TLabel lSwl{this};
    TButton btnRst{this};
    TButton btnAbbrechen{this};
    TProgressBar pbFortschritt{this};
    uint8_t Field = 0;

    void cbFeldChange(TObject* Sender);
    void btnAendernClick(TObject* Sender);
    void btnLoeschenClick(TObject* Sender);
    void btnRstClick(TObject* Sender);
};

// "Eintrag löschen": the current entry from the list only, or also from the log.
class TLogCeintragloeschen : public TForm {
public:
    TLogCeintragloeschen(const std::string& call, bool alsoFromLog);
    ~TLogCeintragloeschen() override;
    static inline TLogCeintragloeschen* Active = nullptr;
    TLabel lCaption2{this};
    TCheckBox rbNurListe{this};
    TCheckBox rbAuchLog{this};
    TButton btnOK{this};
    TButton btnAbbrechen{this};
    bool AlsoFromLog() const { return rbAuchLog.Checked(); }
};
