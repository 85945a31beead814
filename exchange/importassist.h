// The import assistant for text files that are neither a known logger's file nor a dBase file:
// step 1 chooses between separated and fixed-width columns and the first line to import; step 2a
// sets separator and text qualifier, step 2b the column breaks; step 3 (TImportAssi3a for
// separated files, TImportAssi3b for fixed widths) names the columns and assigns the QSO fields.
// Each step closes with "Abbrechen" (2), "Zurück" (7, back to the step before) or "Ende" (1); the
// result flows back outwards.
#pragma once

#include "exchange/importassist3.h"
#include "exchange/importdef.h"
#include "exchange/textviewer.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The breaks of the fixed-width step: as many as its most columns need.
constexpr int AssistMaxBreaks = AssistMaxColumns - 1;
using TAssistBreaks = std::array<int32_t, AssistMaxBreaks>;
static_assert(AssistMaxBreaks == TKdTextFileViewer::MaxColumnBreaks);

// What the assistant finds out about a text file.
struct TImportAssistResult {
    std::string FileName;
    bool Separated = true; // "getrennt ", else "feste Breite"
    char Separator = ';';
    bool Collapse = false;
    char TextQualifier = 0;
    int32_t FirstLine = 1;
    TImportColumn Columns[ImportColumnCount] = {};
    // The column breaks of a fixed-width file, ascending, 0 after the last: character positions, which
    // a line wider than a byte counts takes beyond 255. Step 1 turns them into the columns' widths:
    // those of the first 52 columns into Columns, those of columns 53 to 72 into WidthsAfterTable.
    TAssistBreaks Breaks{};
    std::array<uint16_t, AssistMaxColumns - ImportColumnCount> WidthsAfterTable{};
    std::array<int32_t, ImportPositionCount> Positions{};
    bool NoLogbook = false;
};

// ---- the work behind the steps ----
// The separator of a file from its first two lines: ";", ",", tab, blank, tried in this order; each
// taken when it occurs as often in both lines, more than once, at most AssistMaxColumns times and
// fewer times than the second line has characters. 0 when none fits (the assistant starts on fixed widths).
char GuessImportSeparator(const std::string& firstLine, const std::string& secondLine);
// The number of fields of a line (separators + 1 after cleaning), at most AssistMaxColumns; all, when
// given, gets the number however many.
int AssistFieldCount(const std::string& line, char separator, bool collapse, char qualifier,
                     int* all = nullptr);
// Names the first count columns "Feld01", "Feld02", ...
void NameAssistColumns(TImportColumn* columns, int count);
// The break positions set, ascending and each once.
std::vector<int32_t> SortedBreaks(const TAssistBreaks& breaks);
// A left click puts the position into the first free slot (false when none is free), a right click
// clears the slot holding it.
bool SetBreak(TAssistBreaks& breaks, int32_t position);
void ClearBreak(TAssistBreaks& breaks, int32_t position);
// What the operator is told of a break the fixed-width step has no room for.
std::string NoRoomForBreakText(int32_t position);
// What the operator is told of a separated file with more fields than the assistant takes.
std::string ColumnsNotReadText(int fields);
// Step 1 turns the breaks (ascending, 0 after the last) into the widths of columns 1, 2, ...: column 1
// the break - 1, column n the break - the break before, the column after the last break the rest of
// the longest line a row keeps; the columns after it keep their widths. Columns 1 to 52 get theirs in
// columns, 53 to 72 in afterTable.
void BreaksToWidths(const TAssistBreaks& breaks, TImportColumn* columns,
                    std::array<uint16_t, AssistMaxColumns - ImportColumnCount>& afterTable);
// Step 3's 24 list positions and 32 further ones from the 56 of the result, and back.
void SplitAssistPositions(const std::array<int32_t, ImportPositionCount>& positions,
                          std::array<int32_t, AssistListCount>& lists, std::array<int32_t, 32>& further);
void JoinAssistPositions(const std::array<int32_t, AssistListCount>& lists,
                         const std::array<int32_t, 32>& further,
                         std::array<int32_t, ImportPositionCount>& positions);
// The column names the first line gives at the breaks: (column, name cut to 11, not trimmed).
std::vector<std::pair<int, std::string>> BreakColumnNames(const std::string& line,
                                                          const std::vector<int32_t>& breaks);

// ---- the windows ----
class TImportAssi1 : public TForm {
public:
    explicit TImportAssi1(const TImportAssistResult& start);

    TLabel lText1{this};
    TLabel lText2{this};
    TLabel lBeispiel1{this};
    TLabel lBeispiel2{this};
    TRadioButton rbGetrennt{this};
    TRadioButton rbFesteBreite{this};
    TLabel lErsteZeile{this};
    TEdit eErsteZeile{this};
    TLabel eDateiName{this};
    TKdTextFileViewer eDatei{this};
    TButton btnHilfe{this};
    TButton btnAbbrechen{this};
    TButton btnZurueck{this};
    TButton btnWeiter{this};
    TButton btnEnde{this};

    TImportAssistResult Result;

    void btnWeiterClick(TObject* Sender);
};

class TImportAssi2a : public TForm {
public:
    explicit TImportAssi2a(const TImportAssistResult& start);

    TLabel lText{this};
    TGroupBox gbTrenn{this};
    TRadioButton rbSemikolon{&gbTrenn};
    TRadioButton rbKomma{&gbTrenn};
    TRadioButton rbTab{&gbTrenn};
    TRadioButton rbLeerzeichen{&gbTrenn};
    TRadioButton rbAnderes{&gbTrenn};
    TEdit eAnderesZeichen{&gbTrenn};
    TCheckBox cbZusammen{this};
    TLabel lQualifier{this};
    TComboBox cbQualifier{this};
    TKdTextFileViewer eDatei{this};
    TButton btnHilfe{this};
    TButton btnAbbrechen{this};
    TButton btnZurueck{this};
    TButton btnWeiter{this};
    TButton btnEnde{this};

    TImportAssistResult Result;

    // The separator, qualifier and collapse flag the controls show.
    char ChosenSeparator() const;
    char ChosenQualifier() const;
    void RefreshPreview(TObject* Sender);
    void btnWeiterClick(TObject* Sender);
};

class TImportAssi2b : public TForm {
public:
    TImportAssi2b(const TImportAssistResult& start, int characterWidth);
    ~TImportAssi2b() override;
    // The step shown now, while it lives.
    static TImportAssi2b* Active;

    TLabel lText1{this};
    TLabel lText2{this};
    TKdTextFileViewer eDatei{this};
    TButton btnHilfe{this};
    TButton btnAbbrechen{this};
    TButton btnZurueck{this};
    TButton btnWeiter{this};
    TButton btnEnde{this};

    TImportAssistResult Result;
    // In the order they were set; the result holds them sorted.
    TAssistBreaks Breaks{};
    int CharacterWidth = 8;

    void eDateiMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // A click on character position `position` (1 = the first) with the left or right button.
    void ClickCharacter(int32_t position, bool right);
    void RedrawBreaks();
    void btnWeiterClick(TObject* Sender);
};

// Step 3 for fixed widths: step 3 for separated files on a preview with column breaks, whose
// column names come from the first line at the breaks.
class TImportAssi3b : public TImportAssi3a {
public:
    TImportAssi3b();
    std::vector<int32_t> SortedBreakList;
    void ShowBreaks(const std::vector<int32_t>& breaks);
    void FormShowBreaks(TObject* Sender);
    void eErsteClickBreaks(TObject* Sender);
};

// Shows step 1 modally on the result (file name, guessed separator, first line); after "Ende" the
// result holds what the operator said. Returns the modal result.
int RunImportAssistant(TImportAssistResult& result);
