// Step 3 of the import assistant for delimited files: a preview in columns, a name and a notation
// per column, and which column holds which QSO field.
#pragma once

#include "exchange/importformats.h"
#include "exchange/textviewer.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls2.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int AssistListCount = 24;

struct TAssistListField {
    const char* Caption;  // "Call", "Mode", ...
    uint8_t Field;        // TQsoFieldNo
    const char* AutoName; // the column name that selects the column, "" for none
};
// The 24 assignment lists in their order.
extern const TAssistListField AssistListFields[AssistListCount];
// The name list's entries ("<anderer Name>" first) and the 20 notations ("Standard" first).
extern const std::vector<std::string> AssistNameList;
extern const std::vector<std::string> AssistFormatList;
constexpr int AssistFirstTimeFormat = 17;
// The columns of a separated file the assistant offers: as many as the program's export writes. The
// first 52 keep a name and a notation in the logbook definition; those after them are read as text.
constexpr int AssistMaxColumns = 72;

// A column's picture for notation `index`: "" for "Standard", else the example's first 8 characters.
std::string AssistFormatPicture(int index);
// The notation whose first 8 characters equal the picture; 0 ("Standard") when none does.
int AssistFormatIndexOf(const std::string& picture);
// A list entry of a column: the number as "##", two blanks and the name.
std::string AssistColumnText(int column, const std::string& name);
// The column names a first line gives: (column 1-based, name cut to 11), non-empty pieces only.
// With merge doubled separators count as one; a qualifier (not 0) is removed.
std::vector<std::pair<int, std::string>> FirstLineColumnNames(const std::string& line, char separator,
                                                              bool merge, char qualifier);

// What step 2 hands in and takes back.
struct TImportAssist3Data {
    std::string FileName;
    char Separator = ';';
    bool Merge = false;
    char TextQualifier = 0;
    int ColumnCount = 0; // at most AssistMaxColumns (52 for fixed widths)
    TForeignFieldSlot Columns[52] = {};
    // Index + 1 of the chosen column of each list, 0 = none.
    std::array<int32_t, AssistListCount> Positions{};
    // The fields of Tfeldzuordnung2 in its order (FurtherAssignmentFields).
    std::array<int32_t, 32> FurtherPositions{};
    // "keine Logbuch-Datei" ticked.
    bool NoLogbookFile = false;
    // The names were taken from the first line: it holds names, no QSO.
    bool NamesFromFirstLine = false;
};

class TImportAssi3a : public TForm {
public:
    TImportAssi3a();
    // The step shown now, while it lives.
    static TImportAssi3a* Active;

    TLabel lVorschau{this};
    TKdTextFileViewer eDatei{this};
    TLabel lNummer1{this};
    TLabel lNummer2{this};
    TListBox eNummer{this};
    TLabel lName{this};
    TEdit eName{this};
    TComboBox eNameList{this};
    TLabel lFormat{this};
    TComboBox eFormat{this};
    TCheckBox eErste{this};
    TCheckBox LogCheck{this};
    TGroupBox gbFelder{this};
    std::array<TLabel*, AssistListCount> FieldLabels{};
    std::array<TComboBox*, AssistListCount> FieldLists{};
    TButton btnMehr{&gbFelder};
    TButton btnHilfe{this};
    TButton btnAbbrechen{this};
    TButton btnZurueck{this};
    TButton btnWeiter{this};
    TButton btnEnde{this};

    TForeignFieldSlot Columns[52] = {};
    std::array<int32_t, 32> FurtherPositions{};

    ~TImportAssi3a() override;
    // Fills preview, column list, lists and column descriptions from step 2's data.
    void Fill(const TImportAssist3Data& data);
    // Copies the window's results into step 2's data.
    void TakeResults(TImportAssist3Data& data) const;

    void FormShow(TObject* Sender);
    void eNummerClick(TObject* Sender);
    void eNameChange(TObject* Sender);
    void eNameListChange(TObject* Sender);
    void eFormatChange(TObject* Sender);
    void eErsteClick(TObject* Sender);
    void LogCheckClick(TObject* Sender);
    void btnMehrClick(TObject* Sender);
    void btnEndeClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);

private:
    void PlaceOnMainWindow();
    std::vector<std::string> FPreviewFirstLine;
    bool FFilling = false;
};

// Creates step 3, fills it, shows it modally and, unless it closes with cancel (2) or "Zurück" (7),
// copies its results back. Returns the modal result.
int RunImportAssistStep3(TImportAssist3Data& data);
