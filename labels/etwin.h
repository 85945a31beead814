// The label sheet editor (TEtikettenWin, "Etikettenformate"): the standard and own label sheets in a
// tree, the measures of the selected sheet with a sheet preview and a close-up of its first label,
// own sheets derived from any sheet or changed in place, and the key of the chosen sheet handed back
// through ChooseLabelSheet.
#pragma once

#include "labels/labelrec.h"
#include "components/kdedit.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/treeview.h"

#include <string>
#include <vector>

// ---- shared by the label windows ----
// Opens the six label format files as OpenLabelFormatFiles does, but releases those it opened when
// one fails, so the reference counts stay right. Close with CloseLabelFormatFiles.
bool OpenLabelFormatFilesChecked();
// Centres the window in the label printing window's area right of its menu strip, else on the
// desktop; takes the window colour.
void PlaceBesideLabelPrintWindow(TForm& form);

// The node of an own format just saved: the first of that name under "Eigene", else the first of
// that name in tree order.
TTreeNode* FindFormatNode(TTreeView& tree, const std::string& name);

// ---- the logic behind the window ----
// The measures as the edit fields hold them (centimetres).
struct TSheetFields {
    double ObererRand = 0;
    double LinkerRand = 0;
    double Hoehe = 0;
    double Breite = 0;
    double HorizAbstand = 0;
    double VertAbstand = 0;
    double Innendurchmesser = 0;
    uint8_t AnzZeile = 0;  // labels per row (columns)
    uint8_t AnzSpalte = 0; // labels per column (rows)
    int FormatBlatt = 2;
    double ContinuousWidth = 0;
};
struct TPitchEnable {
    bool Horiz = false;
    bool Vert = false;
};
// Normalising after a change of a measure: a pitch below the label is raised to it; one row (column)
// locks the vertical (horizontal) pitch to the label; continuous paper gets its width. countRowEnabled
// and countColumnEnabled are the enabled states of "Anzahl pro Zeile" and "Anzahl pro Spalte".
TPitchEnable NormaliseSheetFields(TSheetFields& fields, bool countRowEnabled, bool countColumnEnabled);
// Paper size of the fields for the sheet preview box; a continuous sheet without width derives it
// (and stores it in ContinuousWidth). False when there is nothing to show.
bool SheetFieldsPaperSize(TSheetFields& fields, double& width, double& height);
// What keeps the fields from being a sheet, as the operator is told it; empty when they make one.
std::string SheetFieldsFault(const TSheetFields& fields, const std::string& name);
// The fields as a sheet record for the painters (continuous width as BlattBreite).
TLabelSheetRec SheetFieldsRecord(const TSheetFields& fields);

// The close-up of the sheet's top-left corner with dimension lines, on a W x H box; the texts drawn,
// in order, are handed back (nothing drawn: empty).
struct TCloseUpText {
    std::string Text;
    int X = 0;
    int Y = 0;
};
std::vector<TCloseUpText> PaintSheetCloseUp(TCanvas& canvas, const TSheetFields& fields, int boxWidth,
                                            int boxHeight, TColor paperColour);

// Stores an edited sheet in the own file. shownOwnKey is the key of the own sheet the window shows
// (empty when it shows a standard sheet): a new name asks "<name> als neues Etikettenblatt
// speichern?" and Yes adds an own sheet; otherwise only the shown own sheet is rewritten. Errors are
// reported ("Etikettenblatt bereits vorhanden!", "Fehler beim Speichern des Etikettenblattes!").
// True when stored; savedName then holds the stored name.
bool SaveOwnLabelSheet(const TLabelSheetRec& edited, const std::string& shownOwnKey, std::string& savedName);

class TEtikettenWin : public TForm {
public:
    TEtikettenWin();
    ~TEtikettenWin() override;

    TTreeView eMarken{this};
    TSpeedButton eSortName{this};
    TSpeedButton eSortGroesse{this};
    TSpeedButton eSortFormat{this};
    TPanel BlattUntergrund{this};
    TPanel Blatt{&BlattUntergrund};
    TPaintBox BlattBox{&Blatt};
    TPanel EtiketteUntergrund{this};
    TPaintBox EtikBox{&EtiketteUntergrund};
    TLabel lName{this};
    TkdEdit eName{this};
    TLabel lFormatBlatt{this};
    TComboBox eFormatBlatt{this};
    TLabel lObererRand{this};
    TkdEdit eObererRand{this};
    TLabel lLinkerRand{this};
    TkdEdit eLinkerRand{this};
    TLabel lHoeheADM{this};
    TkdEdit eHoeheADM{this};
    TLabel lBreite{this};
    TkdEdit eBreite{this};
    TLabel lAnzZeile{this};
    TkdEdit eAnzZeile{this};
    TLabel lAnzSpalte{this};
    TkdEdit eAnzSpalte{this};
    TLabel lHorizAbstand{this};
    TkdEdit eHorizAbstand{this};
    TLabel lVertAbstand{this};
    TkdEdit eVertAbstand{this};
    TLabel lIDM{this};
    TkdEdit eIDM{this};
    TButton btnUebernahme{this};
    TButton btnOK{this};
    TButton btnCancel{this};
    TButton btnHilfe{this};
    TButton btnaendernformat{this};
    TButton btnNeuFormat{this};
    TLabel lHinweis1{this};
    TLabel lHinweis2{this};
    TLabel lHinweis3{this};

    std::string SheetBrand;
    std::string SheetName;
    double ContinuousWidth = 0;
    int SortKey = 1;
    bool PaintEnabled = true;
    bool EditPending = false;
    std::string SavedBrand;
    std::string SavedName;
    std::string ResultKey;
    // Set when a sheet file could not be opened; the window then closes at once.
    bool FilesFailed = false;

    void FillTree();
    void eMarkenChange(TObject* Sender, TTreeNode* Node);
    void eMarkenClick(TObject* Sender);
    void eSortNameClick(TObject* Sender);
    void eSortGroesseClick(TObject* Sender);
    void eSortFormatClick(TObject* Sender);
    void eFormatBlattChange(TObject* Sender);
    void eObererRandChange(TObject* Sender);
    void eNameKeyPress(TObject* Sender, char& Key);
    void btnUebernahmeClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void btnaendernformatClick(TObject* Sender);
    void btnNeuFormatClick(TObject* Sender);
    void BlattBoxPaint(TObject* Sender);
    void EtikBoxPaint(TObject* Sender);

    TSheetFields ReadFields();
    // The save button's state after typing (name not empty, height and width above 0).
    void UpdateSaveButton();

    static TEtikettenWin* Active;

private:
    void AfterExitAll();
    void WriteFields(const TSheetFields& fields, const std::string& name);
    void SetFieldsEnabled(bool enabled);
    bool FStandardOpen = false;
    bool FOwnOpen = false;
    bool FWriting = false;
    // Key of the own sheet shown (empty when a standard sheet or none is shown).
    std::string FShownOwnKey;
    TTreeNode* FClickedNode = nullptr;
};

// Lets the operator choose a label sheet; true after OK, with the chosen key (at most maxLen
// characters) in key.
bool ChooseLabelSheet(std::string& key, int maxLen);
// Help of the format windows and the label manager; installed by the program.
extern void (*LabelFormatHelpHook)(int32_t topic);
