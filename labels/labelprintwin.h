// The label printing window (Tlabelalleform, "Einstellungen für Labeldruck"): the main window's way
// into label printing. It shows the current label design with its previews, the to-print list and
// the print settings, and starts the QSO selection, the print options, the preview and printing.
#pragma once

#include "labels/kddetik.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls2.h"

#include <cstdint>
#include <string>
#include <vector>

// The label design last used (category padded to 10 + name padded to 20) and the printer last used
// for labels. Kept for the program's run; the settings hooks below load and store them with the setup
// record once it has room for them.
extern std::string LastLabelKey;
extern std::string LabelPrinterName;
struct TLabelWindowSettingsHooks {
    void (*Load)() = nullptr;
    void (*Store)() = nullptr;
};
extern TLabelWindowSettingsHooks LabelWindowSettingsHooks;

// The label choice (SelectLabel by default: true when chosen, its main record in CurrentLabelRecord)
// and windows of the label subsystem still to come; while one is nullptr its command does nothing.
extern bool (*SelectLabelHook)(TForm* owner);
extern void (*OpenLabelDesignerHook)(TForm* owner);
extern void (*OpenLabelAssistantHook)(TForm* owner);
extern void (*OpenLabelManagerHook)(TForm* owner);
// True when a printer is installed (or the program prints into a file).
extern bool (*LabelPrinterInstalledHook)();

// Makes the design of lastKey current, else the first design of the label file; a design of another
// logbook format gives way to the first design of the own format; nothing found clears the buffer.
// The label file must be open. True when a design is current.
bool ChooseCurrentLabelDesign(const std::string& lastKey);
// The key of the current design (category padded to 10 + name padded to 20); empty without one.
std::string CurrentLabelKey();
// "ein anderes Label auswählen": lets the operator choose a design; one of another logbook format is
// refused with a message and the design current before stays current. Without any design yet it
// offers to make one (MakeNewLabelDesign).
void ChooseAnotherLabelDesign(TForm* owner);
// "Neues Label": the assistant makes a design, and the designer opens on it at once, where the empty
// design is offered the supplied templates. True when a design was made.
bool MakeNewLabelDesign(TForm* owner);
// Before printing: a current design without any object would print blank labels, so the operator is
// asked. True to go on.
bool ConfirmPrintingLabelDesign();
// What both label printing windows do on opening: the stored settings, the label and format files,
// the last design, the label printer (the program's printer kept in printerAtOpen for the closing),
// and a word when the own data for templates is missing. True when the files are open.
bool OpenLabelWindowFiles(std::string& printerAtOpen);
// The rows of the to-print list in its stored key order: "0)" + the list columns, "1)" ...
std::vector<std::string> LabelWorkListRows();
// Table labels need the sort "Call" (1) or "DXCC (inkl.QSLvia)" (3).
bool NeedsTableSortQuestion(int sortIndex, int32_t highestRow);

class Tlabelalleform : public TForm {
public:
    explicit Tlabelalleform(TForm* mainWindow = nullptr);
    ~Tlabelalleform() override;

    TPanel pnlMenu{this};
    TLabel lLabeldruck{&pnlMenu};
    TLabel lNeuesLabel{&pnlMenu};
    TLabel lMaskeneditor{&pnlMenu};
    TLabel lLabelListe{&pnlMenu};
    TLabel lDatenauswahl{&pnlMenu};
    TLabel lHauptmenue{&pnlMenu};
    TLabel lQuorvanteFuer{this};
    TLabel lOwnCall{this};
    TLabel lAktLabel{this};
    TPanel panelUebersicht{this};
    TLabel lAnderesLabel{&panelUebersicht};
    TLabel lAuszudrucken{&panelUebersicht};
    TLabel lAnzahl{&panelUebersicht};
    TLabel lLogbuch{&panelUebersicht};
    TListBox QSOListe{&panelUebersicht};
    TPanel LabelUntergrund{&panelUebersicht};
    TGetLabelPanel LabelBlatt{&LabelUntergrund};
    TPanel BlattUntergrund{&panelUebersicht};
    TPanel BlattRahmen{&BlattUntergrund};
    TPaintBox BlattBox{&BlattUntergrund};
    TLabel lViel{&panelUebersicht};
    TPanel pnlDruck{&panelUebersicht};
    TLabel lSpalteZeile{&pnlDruck};
    TEdit eSpalte{&pnlDruck};
    TLabel lSchraeg{&pnlDruck};
    TEdit eZeile{&pnlDruck};
    TLabel lAnzahlDrucke{&pnlDruck};
    TEdit eAnzahl{&pnlDruck};
    TLabel lSortierung{&pnlDruck};
    TComboBox cbSortierung{&pnlDruck};
    TCheckBox cbHintereinander{&pnlDruck};
    TButton btnDruckvorschau{&pnlDruck};
    TButton btnDrucken{&pnlDruck};
    TButton btnOptionen{&pnlDruck};
    TButton btnHilfe{&pnlDruck};
    TButton btnSchliessen{&pnlDruck};
    TLabel lProgress{&pnlDruck};
    TProgressBar ProgressBar{&pnlDruck};
    // The designer's group store ("Auslagern"/"Einlagern"): objects kept while the window is open,
    // never shown.
    TLabelContainer Auslagerpanel{TLabelContainerKind::Other};

    int32_t RangeFrom = 0;
    int32_t RangeTo = 0;
    bool RangeAll = true;
    int32_t QsoCount = 0;

    void RefreshLabelWindow();
    void RefreshPreviews();
    // "Druckvorschau" (print off) and "Drucken" (print on).
    void PrintOrPreview(bool print);

    void lNeuesLabelClick(TObject* Sender);
    void lMaskeneditorClick(TObject* Sender);
    void lLabelListeClick(TObject* Sender);
    void lDatenauswahlClick(TObject* Sender);
    void lAnderesLabelClick(TObject* Sender);
    void btnDruckvorschauClick(TObject* Sender);
    void btnDruckenClick(TObject* Sender);
    void btnOptionenClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void btnSchliessenClick(TObject* Sender);
    void BlattBoxPaint(TObject* Sender);
    // Menu hover: an item turns yellow and underlined, a heading shows its red background.
    void MenuLabelEnter(TObject* Sender);
    void MenuLabelLeave(TObject* Sender);
    std::vector<TLabel*> MenuLabels();
    // On a small screen the overview shrinks to fit beside the menu strip.
    void FormShow(TObject* Sender);

private:
    int32_t EditValue(const TEdit& edit, int32_t fallback) const;
    TForm* FMainWindow;
    bool FFilesOpen = false;
    // The program's printer when the window opened; given back on closing.
    std::string FPrinterAtOpen;
};

// Opens the label printing window modally from the main window.
void RunLabelPrintForm(TForm* mainWindow);
// The open label printing window, or nullptr.
extern Tlabelalleform* LabelPrintWindow;
// Its store panel for the designer's "Auslagern"/"Einlagern"; nullptr while it is not open.
extern TLabelContainer* LabelGroupStore;
