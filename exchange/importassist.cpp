/*
 * Runs the import wizard for text files and does the calculations behind its pages. Step 1 chooses
 * between separated and fixed-width text and opens the matching step 2, which in turn opens its
 * step 3, each as a modal form on top of the last. A step works on its own copy of the result, and
 * the step before takes it over unless the answer was cancel or back. mrOk and mrCancel are handed
 * down the chain and close the forms; after mrNo the earlier step stays open. The caller's result
 * changes only on mrOk.
 */
#include "exchange/importassist.h"

#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/fieldpos.h"
#include "datawin/logbuchwahl.h"
#include "exchange/fieldassign.h"
#include "exchange/importformats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr int32_t ImportAssistHelp = 100120007;

void ShowAssistHelp(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(ImportAssistHelp);
}

// The buttons every step shows, in one row at the bottom.
void PlaceButtons(TForm& form, int width, int top, TButton& help, TButton& cancel, TButton& back,
                  TButton& next, TButton& end) {
    // The four buttons on the right stand 93 pixels apart; at a width of 640 they start at 268,
    // 361, 454 and 547.
    help.SetBounds(8, top, 85, 27);
    help.SetCaption("Hilfe");
    help.OnClick = ShowAssistHelp;
    cancel.SetBounds(width - 4 * 93, top, 85, 27);
    cancel.SetCaption("Abbrechen");
    cancel.SetModalResult(mrCancel);
    back.SetBounds(width - 3 * 93, top, 85, 27);
    // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
    // would be read as part of it.
    back.SetCaption("< Zur\xFC"
                    "ck");
    back.SetModalResult(mrNo);
    // This button has no modal result: the OnClick of each step opens the next page and decides
    // whether its own form closes.
    next.SetBounds(width - 2 * 93, top, 85, 27);
    next.SetCaption("Weiter >");
    end.SetBounds(width - 93, top, 85, 27);
    end.SetCaption("Ende");
    end.SetModalResult(mrOk);
    (void)form;
}

// Below the main window's title area, centred in its client area right of the 170-pixel strip.
void PlaceOnMainWindow(TForm& form) {
    const TForm* main = Application.MainForm();
    if (main == nullptr) {
        form.SetPosition(poScreenCenter);
        return;
    }
    // With a client width of 1000 and a form 640 wide, (1000 - 170 - 640) / 2 = 95, so the form
    // starts 265 pixels right of the main window's left edge.
    const int left = main->Left() + 170 + (main->ClientWidth() - 170 - form.Width()) / 2;
    const int top = main->Top() + (main->Height() - form.Height()) / 2;
    // The limit of 0 keeps the title bar and the left edge reachable when the form is larger than
    // the main window.
    form.SetBounds(std::max(0, left), std::max(0, top), form.Width(), form.Height());
}

// Blanks are skipped wherever they stand, so "1 2" gives 12. Any other character that is no digit,
// or a text without digits, gives the fallback. The cap of 1000000 is applied at each digit, so
// the multiplication cannot overflow.
int TakeNumber(const std::string& text, int fallback) {
    int value = 0;
    bool any = false;
    for (char c : text) {
        if (c == ' ') continue;
        if (c < '0' || c > '9') return fallback;
        value = std::min(value * 10 + (c - '0'), 1000000);
        any = true;
    }
    return any ? value : fallback;
}

int CountChar(const std::string& line, char c) {
    return static_cast<int>(std::count(line.begin(), line.end(), c));
}

// When no line could be read the result is an empty text, which AssistFieldCount counts as one
// field.
std::string FirstLineOf(const std::string& fileName) {
    std::vector<std::string> lines;
    ReadTextFileLines(fileName, lines, 1);
    return lines.empty() ? std::string() : lines.front();
}

// The order must match the first four entries of cbQualifier in step 2a, because the list index is
// used as the index here.
const char QualifierChars[4] = {'"', '\'', '\xB4', '`'};

// The line step 3 took the column names from is the file's first: the import begins after it.
void TakeNamesLine(const TImportAssist3Data& data, TImportAssistResult& result) {
    // A start line of 0 or 1 becomes 2; a later one chosen by the operator is kept.
    if (data.NamesFromFirstLine && result.FirstLine < 2) result.FirstLine = 2;
}

} // namespace

// ---- the work behind the steps ----

char GuessImportSeparator(const std::string& firstLine, const std::string& secondLine) {
    // Separated lines are read whole (up to a row's length), so their separators are counted so.
    const std::string first = firstLine.substr(0, ImportedRowMax);
    const std::string second = secondLine.substr(0, ImportedRowMax);
    // The order is the precedence, with the blank last since it also occurs inside texts. "a;b;c"
    // and "1;2;3" hold two semicolons each and give ';'. A single separator per line is not
    // enough, and a second line made up of separators alone is refused by the comparison with its
    // size.
    for (char c : {';', ',', '\t', ' '}) {
        const int n = CountChar(first, c);
        if (n == CountChar(second, c) && n > 1 && n <= AssistMaxColumns &&
            n < static_cast<int>(second.size()))
            return c;
    }
    // Zero means no separator was recognised; as the start value of step 1 it preselects fixed
    // width.
    return 0;
}

// Merging and removing the qualifier come before counting, so the count follows the same settings
// as the preview. The return value is capped at AssistMaxColumns, while all receives the uncapped
// number, from which the caller sees that fields are lost.
int AssistFieldCount(const std::string& line, char separator, bool collapse, char qualifier, int* all) {
    std::string cleaned = collapse ? MergeSeparators(line, separator) : line;
    if (qualifier != 0) cleaned = RemoveQualifier(cleaned, qualifier);
    const int fields = CountChar(cleaned, separator) + 1;
    if (all != nullptr) *all = fields;
    return std::min(fields, AssistMaxColumns);
}

// Numbers the columns from "Feld01" on. Columns beyond ImportColumnCount have no entry in the
// table and get no name here.
void NameAssistColumns(TImportColumn* columns, int count) {
    for (int i = 1; i <= std::min(count, ImportColumnCount); ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "Feld%02d", i);
        SetImportColumnName(columns[i - 1], name);
    }
}

// The slots of TAssistBreaks are in click order and 0 marks a free one: {20, 0, 5, 20} gives {5,
// 20}. Sorting has to come first, as unique removes only neighbouring duplicates.
std::vector<int32_t> SortedBreaks(const TAssistBreaks& breaks) {
    std::vector<int32_t> sorted;
    for (int32_t b : breaks)
        if (b > 0) sorted.push_back(b);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

// Takes the first slot that is free or already holds the position; false means all slots are taken
// by others. A position below 1 sets nothing but returns true, so it is not reported as a lack of
// room.
bool SetBreak(TAssistBreaks& breaks, int32_t position) {
    if (position < 1) return true;
    // After a slot further left was cleared, a position can end up in two slots: {0, 10} with 10
    // set again becomes {10, 10}. SortedBreaks drops the duplicate.
    for (int32_t& b : breaks)
        if (b == 0 || b == position) {
            b = position;
            return true;
        }
    return false;
}

// Goes through all slots without stopping at the first hit, because a position may stand in two of
// them.
void ClearBreak(TAssistBreaks& breaks, int32_t position) {
    for (int32_t& b : breaks)
        if (b == position) b = 0;
}

std::string NoRoomForBreakText(int32_t position) {
    const std::string most = std::to_string(AssistMaxColumns);
    const std::string at = std::to_string(position);
    return LangStr("Der Assistent liest h\xF6"
                   "chstens " +
                       most + " Spalten: die Linie vor Zeichen " + at + " wird nicht gesetzt, die " + most +
                       ". Spalte reicht bis zum Ende der Zeile.",
                   "The assistant reads at most " + most + " columns: no line is set before character " + at +
                       ", column " + most + " runs to the end of the line.");
}

std::string ColumnsNotReadText(int fields) {
    const std::string most = std::to_string(AssistMaxColumns);
    const std::string first = std::to_string(AssistMaxColumns + 1);
    const std::string count = std::to_string(fields);
    // One field too many needs the singular sentence; from two on, the text names the range.
    const bool one = fields == AssistMaxColumns + 1;
    return LangStr(
        "Die erste Zeile der Datei hat " + count +
            " Felder; der Assistent liest h\xF6"
            "chstens " +
            most + ". " +
            (one ? "Das Feld " + first + " wird" : "Die Felder " + first + " bis " + count + " werden") +
            " nicht eingelesen.",
        "The file's first line has " + count + " fields; the assistant reads at most " + most + ". " +
            (one ? "Field " + first + " is" : "Fields " + first + " to " + count + " are") +
            " not imported.");
}

// Breaks are 1-based positions of the first character of the next column. Breaks at 11 and 21 give
// widths of 10 and 10, and the third column gets ImportedRowMax - 21. Without breaks the first
// column gets ImportedRowMax - 1.
void BreaksToWidths(const TAssistBreaks& breaks, TImportColumn* columns,
                    std::array<uint16_t, AssistMaxColumns - ImportColumnCount>& afterTable) {
    afterTable.fill(0);
    // The first ImportColumnCount widths go into the column table; the rest go into afterTable,
    // whose 16-bit entries need the clamp.
    const auto setWidth = [&](int n, int width) {
        if (n < ImportColumnCount)
            SetFixedLineColumnWidth(columns[n], width);
        else
            afterTable[static_cast<size_t>(n - ImportColumnCount)] =
                static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF));
    };
    int32_t previous = 0;
    int after = 0; // the column after the last break
    for (int n = 0; n < AssistMaxBreaks; ++n) {
        const int32_t b = breaks[static_cast<size_t>(n)];
        // The slot number is also the column number, so the breaks must come sorted and packed
        // from slot 0 on, as SortedBreaks delivers them.
        if (b <= 0) continue;
        setWidth(n, n == 0 ? b - 1 : b - previous);
        previous = b;
        after = n + 1;
    }
    // The last column runs to the line's end, however long a line is kept.
    if (after < AssistMaxColumns) setWidth(after, ImportedRowMax - std::max<int32_t>(previous, 1));
}

// Rearranges the positions from the order of ImportPositionFields into the two orders that step 3
// shows. JoinAssistPositions is the way back, and both must treat the fields alike.
void SplitAssistPositions(const std::array<int32_t, ImportPositionCount>& positions,
                          std::array<int32_t, AssistListCount>& lists, std::array<int32_t, 32>& further) {
    const auto valueOf = [&positions](uint8_t field) {
        // Field 44 shares the entry of field 28 in the position table; JoinAssistPositions makes
        // the same swap.
        if (field == 44) field = 28;
        for (int i = 0; i < ImportPositionCount; ++i)
            if (ImportPositionFields[i] == field) return positions[static_cast<size_t>(i)];
        return 0;
    };
    for (int i = 0; i < AssistListCount; ++i)
        lists[static_cast<size_t>(i)] = valueOf(AssistListFields[i].Field);
    for (int i = 0; i < 32; ++i)
        further[static_cast<size_t>(i)] = valueOf(FurtherAssignmentFields[i]);
}

// Positions of fields found in neither list keep their value. The further assignments are written
// last, so for a field in both lists their value wins.
void JoinAssistPositions(const std::array<int32_t, AssistListCount>& lists,
                         const std::array<int32_t, 32>& further,
                         std::array<int32_t, ImportPositionCount>& positions) {
    const auto put = [&positions](uint8_t field, int32_t value) {
        if (field == 44) field = 28;
        for (int i = 0; i < ImportPositionCount; ++i)
            if (ImportPositionFields[i] == field) positions[static_cast<size_t>(i)] = value;
    };
    for (int i = 0; i < AssistListCount; ++i)
        put(AssistListFields[i].Field, lists[static_cast<size_t>(i)]);
    for (int i = 0; i < 32; ++i)
        put(FurtherAssignmentFields[i], further[static_cast<size_t>(i)]);
}

// Cuts the line at the breaks and keeps up to 11 characters of each piece as the name. A line that
// ends before a column starts gives that column an empty name; without breaks, the line's start
// names column 1.
std::vector<std::pair<int, std::string>> BreakColumnNames(const std::string& line,
                                                          const std::vector<int32_t>& breaks) {
    std::vector<std::pair<int, std::string>> names;
    if (breaks.empty()) {
        names.emplace_back(1, line.substr(0, 11));
        return names;
    }
    size_t from = 0;
    int column = 1;
    for (int32_t b : breaks) {
        if (column > AssistMaxColumns) break;
        // A break b is the 1-based start of the next column, so b - 1 is the 0-based end of this
        // one: with a break at 11 the first piece is characters 0 to 9.
        const size_t to = std::min(static_cast<size_t>(b - 1), line.size());
        const std::string piece = from < to ? line.substr(from, to - from) : std::string();
        names.emplace_back(column, piece.substr(0, 11));
        from = static_cast<size_t>(b - 1);
        ++column;
    }
    return names;
}

// ---- step 1 ----

TImportAssi1::TImportAssi1(const TImportAssistResult& start) : Result(start) {
    SetCaption("Import-Assistent (Schritt 1 von 3)");
    SetClientSize(640, 440);
    lText1.SetBounds(8, 8, 620, 17);
    lText1.SetCaption("Der Assistent hat festgestellt, da\xDF Ihre Daten in einer Textdatei stehen.");
    lText2.SetBounds(8, 28, 620, 17);
    lText2.SetCaption("W\xE4hlen Sie den Dateityp, der Ihre Daten am besten beschreibt:");
    rbGetrennt.SetBounds(16, 56, 120, 19);
    rbGetrennt.SetCaption("getrennt ");
    lBeispiel1.SetBounds(140, 58, 480, 17);
    lBeispiel1.SetCaption("Datei mit Trennzeichen (z.B. Komma oder Tabstopp) zwischen den Feldern");
    rbFesteBreite.SetBounds(16, 82, 120, 19);
    rbFesteBreite.SetCaption("feste Breite");
    lBeispiel2.SetBounds(140, 84, 480, 17);
    lBeispiel2.SetCaption(
        "Datei mit fester Breite: die Felder stehen in Spalten, mit Leerzeichen aufgef\xFCllt");
    lErsteZeile.SetBounds(16, 116, 160, 17);
    lErsteZeile.SetCaption("Import beginnen in Zeile:");
    eErsteZeile.SetBounds(180, 113, 50, 21);
    eErsteZeile.SetText(std::to_string(start.FirstLine));
    eDateiName.SetBounds(8, 146, 620, 17);
    eDateiName.SetCaption(start.FileName);
    eDatei.SetBounds(8, 166, 624, 220);
    eDatei.ViewMode = 0;
    eDatei.Setfilename(start.FileName);
    eDatei.SetIsOpen(true);
    // The separator passed in preselects the type; 0 stands for none.
    if (start.Separator != 0)
        rbGetrennt.SetChecked(true);
    else
        rbFesteBreite.SetChecked(true);
    PlaceButtons(*this, 640, 402, btnHilfe, btnAbbrechen, btnZurueck, btnWeiter, btnEnde);
    // There is no step before this one, and finishing is possible only from step 3, so both
    // buttons are off.
    btnZurueck.SetEnabled(false);
    btnEnde.SetEnabled(false);
    btnWeiter.OnClick = BindEvent(this, &TImportAssi1::btnWeiterClick);
    PlaceOnMainWindow(*this);
}

// Opens the step 2 that fits the chosen type and waits for it. After going back, this form is
// still open with its entries, and the step's changes are dropped.
void TImportAssi1::btnWeiterClick(TObject*) {
    Result.FirstLine = TakeNumber(eErsteZeile.Text(), Result.FirstLine);
    Result.Separated = rbGetrennt.Checked();
    int result = mrNone;
    if (Result.Separated) {
        // The operator may choose separated text although no separator was passed in; step 2a then
        // starts with the semicolon.
        if (Result.Separator == 0) Result.Separator = ';';
        TImportAssi2a step(Result);
        result = step.ShowModal();
        if (result != mrCancel && result != mrNo) Result = step.Result;
    } else {
        TImportAssi2b step(Result, eDatei.Canvas().TextWidth("x"));
        result = step.ShowModal();
        if (result != mrCancel && result != mrNo) {
            Result = step.Result;
            // Turned into widths only here, after step 2b was accepted; until then the breaks
            // remain plain positions.
            BreaksToWidths(Result.Breaks, Result.Columns, Result.WidthsAfterTable);
        }
    }
    Result.Separated = rbGetrennt.Checked();
    if (result == mrOk || result == mrCancel) SetModalResult(result);
}

// ---- step 2a ----

TImportAssi2a::TImportAssi2a(const TImportAssistResult& start) : Result(start) {
    SetCaption("Import-Assistent (Schritt 2 von 3)");
    SetClientSize(640, 440);
    lText.SetBounds(8, 8, 620, 17);
    lText.SetCaption("Legen Sie das Trennzeichen fest, das die Felder Ihrer Datei trennt:");
    gbTrenn.SetBounds(8, 30, 624, 52);
    gbTrenn.SetCaption("Trennzeichen");
    rbSemikolon.SetBounds(10, 22, 90, 19);
    rbSemikolon.SetCaption("Semikolon");
    rbKomma.SetBounds(106, 22, 80, 19);
    rbKomma.SetCaption("Komma");
    rbTab.SetBounds(190, 22, 60, 19);
    rbTab.SetCaption("Tab");
    rbLeerzeichen.SetBounds(256, 22, 100, 19);
    rbLeerzeichen.SetCaption("Leerzeichen");
    rbAnderes.SetBounds(364, 22, 130, 19);
    rbAnderes.SetCaption("anderes Zeichen");
    eAnderesZeichen.SetBounds(500, 20, 30, 21);
    eAnderesZeichen.SetMaxLength(1);
    eAnderesZeichen.SetText(" ");
    eAnderesZeichen.SetEnabled(false);
    cbZusammen.SetBounds(8, 90, 420, 19);
    cbZusammen.SetCaption("aufeinanderfolgende Trennzeichen als ein Zeichen behandeln");
    lQualifier.SetBounds(420, 92, 150, 17);
    lQualifier.SetCaption("Texterkennungszeichen:");
    cbQualifier.SetStyle(csDropDownList);
    cbQualifier.SetBounds(562, 88, 70, 21);
    cbQualifier.SetItems({"\"", "'", "\xB4", "`", "[Kein]"});
    eDatei.SetBounds(8, 118, 624, 270);

    switch (start.Separator) {
    case '\t':
        rbTab.SetChecked(true);
        break;
    case ' ':
        rbLeerzeichen.SetChecked(true);
        break;
    case ',':
        rbKomma.SetChecked(true);
        break;
    case ';':
        rbSemikolon.SetChecked(true);
        break;
    default:
        rbAnderes.SetChecked(true);
        // Any separator without a button of its own appears in the edit field, which is enabled
        // for it.
        eAnderesZeichen.SetText(std::string(1, start.Separator));
        eAnderesZeichen.SetEnabled(true);
        break;
    }
    cbZusammen.SetChecked(start.Collapse);
    // Index 4 is "[Kein]", used when the start value is none of the four characters.
    int qualifier = 4;
    for (int i = 0; i < 4; ++i)
        if (start.TextQualifier == QualifierChars[i]) qualifier = i;
    cbQualifier.SetItemIndex(qualifier);
    eDatei.Setfilename(start.FileName);

    // The handlers are attached after the controls have their start values, so filling them
    // triggers no preview; the call further down draws it once.
    for (TRadioButton* rb : {&rbSemikolon, &rbKomma, &rbTab, &rbLeerzeichen, &rbAnderes})
        rb->OnClick = BindEvent(this, &TImportAssi2a::RefreshPreview);
    eAnderesZeichen.OnChange = BindEvent(this, &TImportAssi2a::RefreshPreview);
    cbZusammen.OnClick = BindEvent(this, &TImportAssi2a::RefreshPreview);
    cbQualifier.OnChange = BindEvent(this, &TImportAssi2a::RefreshPreview);
    OnShow = BindEvent(this, &TImportAssi2a::RefreshPreview);
    PlaceButtons(*this, 640, 402, btnHilfe, btnAbbrechen, btnZurueck, btnWeiter, btnEnde);
    btnEnde.SetEnabled(false);
    btnWeiter.OnClick = BindEvent(this, &TImportAssi2a::btnWeiterClick);
    RefreshPreview(this);
    PlaceOnMainWindow(*this);
}

// An empty edit field counts as a blank, and the semicolon is the answer when no other button is
// checked.
char TImportAssi2a::ChosenSeparator() const {
    if (rbKomma.Checked()) return ',';
    if (rbTab.Checked()) return '\t';
    if (rbLeerzeichen.Checked()) return ' ';
    if (rbAnderes.Checked()) {
        const std::string typed = eAnderesZeichen.Text();
        return typed.empty() ? ' ' : typed[0];
    }
    return ';';
}

char TImportAssi2a::ChosenQualifier() const {
    const int index = cbQualifier.ItemIndex();
    return index >= 0 && index < 4 ? QualifierChars[index] : 0;
}

// The view is closed before its settings change and opened again afterwards, so the file is split
// with the new ones.
void TImportAssi2a::RefreshPreview(TObject*) {
    eAnderesZeichen.SetEnabled(rbAnderes.Checked());
    eDatei.SetIsOpen(false);
    eDatei.Separator = ChosenSeparator();
    eDatei.Merge = cbZusammen.Checked();
    eDatei.TextQualifier = ChosenQualifier();
    eDatei.ViewMode = 1;
    eDatei.SetIsOpen(true);
    eDatei.TextViewAlignColumns();
}

// Stores the choices in Result before step 3 opens, so they are still there when the operator
// comes back from it.
void TImportAssi2a::btnWeiterClick(TObject*) {
    Result.Separator = ChosenSeparator();
    Result.Collapse = cbZusammen.Checked();
    Result.TextQualifier = ChosenQualifier();
    TImportAssist3Data data;
    data.FileName = Result.FileName;
    data.Separator = Result.Separator;
    data.Merge = Result.Collapse;
    data.TextQualifier = Result.TextQualifier;
    int fields = 0;
    // The columns are counted on the file's first line only, even when the import starts further
    // down.
    data.ColumnCount = AssistFieldCount(FirstLineOf(Result.FileName), Result.Separator, Result.Collapse,
                                        Result.TextQualifier, &fields);
    // The fields after the last the assistant takes are lost: the operator hears which.
    if (fields > AssistMaxColumns) ShowInfo(ColumnsNotReadText(fields));
    std::memcpy(data.Columns, Result.Columns, sizeof data.Columns);
    NameAssistColumns(data.Columns, data.ColumnCount);
    SplitAssistPositions(Result.Positions, data.Positions, data.FurtherPositions);
    const int result = RunImportAssistStep3(data);
    // Names, positions and start line are taken over only if step 3 was accepted. For a file that
    // is no logbook the positions stay as they were.
    if (result != mrCancel && result != mrNo) {
        std::memcpy(Result.Columns, data.Columns, sizeof Result.Columns);
        Result.NoLogbook = data.NoLogbookFile;
        if (!data.NoLogbookFile) JoinAssistPositions(data.Positions, data.FurtherPositions, Result.Positions);
        TakeNamesLine(data, Result);
    }
    if (result == mrOk || result == mrCancel) SetModalResult(result);
}

// ---- step 2b ----

TImportAssi2b* TImportAssi2b::Active = nullptr;

TImportAssi2b::~TImportAssi2b() {
    // Cleared only if it still points to this form, so the pointer to one opened later is not
    // lost.
    if (Active == this) Active = nullptr;
}

TImportAssi2b::TImportAssi2b(const TImportAssistResult& start, int characterWidth)
    : Result(start), CharacterWidth(characterWidth) {
    Active = this;
    SetCaption("Import-Assistent  (Schritt 2 von 3)");
    SetClientSize(640, 440);
    lText1.SetBounds(8, 8, 620, 17);
    lText1.SetCaption("Setzen Sie die Feldgrenzen durch Anklicken eines Zeichens mit der linken Maustaste.");
    lText2.SetBounds(8, 28, 620, 17);
    lText2.SetCaption("Durch Anklicken eines Zeichens mit der rechten Maustaste wird die Linie davor wieder "
                      "gel\xF6scht.");
    eDatei.SetBounds(8, 52, 624, 336);
    eDatei.Setfilename(start.FileName);
    eDatei.OnMouseDown = BindEvent(this, &TImportAssi2b::eDateiMouseDown);
    OnShow = [this](TObject*) { RedrawBreaks(); };
    PlaceButtons(*this, 640, 402, btnHilfe, btnAbbrechen, btnZurueck, btnWeiter, btnEnde);
    btnEnde.SetEnabled(false);
    btnWeiter.OnClick = BindEvent(this, &TImportAssi2b::btnWeiterClick);
    RedrawBreaks();
    PlaceOnMainWindow(*this);
}

void TImportAssi2b::eDateiMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    int col = -1;
    int row = -1;
    eDatei.MouseToCell(X, Y, col, row);
    // Column 0 holds the whole line and the columns from 1 on are the character positions, so the
    // cell's column is directly the position of the break.
    if (col >= 1)
        ClickCharacter(col, Button == mbRight);
    else
        RedrawBreaks();
}

// Breaks keeps the slots in click order for SetBreak and ClearBreak, while Result.Breaks gets a
// sorted copy after each click.
void TImportAssi2b::ClickCharacter(int32_t position, bool right) {
    bool stored = true;
    if (right)
        ClearBreak(Breaks, position);
    else
        stored = SetBreak(Breaks, position);
    RedrawBreaks();
    // Shown after the redraw, so the operator sees the unchanged lines behind the message.
    if (!stored) ShowInfo(NoRoomForBreakText(position));
    const std::vector<int32_t> sorted = SortedBreaks(Breaks);
    // Emptied first, because after a deletion the sorted list is shorter and old positions would
    // remain at the end.
    Result.Breaks.fill(0);
    std::copy(sorted.begin(), sorted.end(), Result.Breaks.begin());
}

void TImportAssi2b::RedrawBreaks() {
    eDatei.ViewMode = 2;
    // The view counts its breaks from 1, the slots here count from 0.
    for (int b = 1; b <= AssistMaxBreaks; ++b)
        eDatei.ColumnBreaks[b] = Breaks[static_cast<size_t>(b - 1)];
    // Column 0 keeps the lines read: a click splits them anew without reading the file again.
    if (!eDatei.IsOpen()) eDatei.SetIsOpen(true);
    eDatei.TextViewSplitCharacters();
    // Column 0 keeps the whole line; the split view shows the character columns only.
    eDatei.SetColWidths(0, 0);
}

void TImportAssi2b::btnWeiterClick(TObject*) {
    const std::vector<int32_t> sorted = SortedBreaks(Breaks);
    TImportAssist3Data data;
    data.FileName = Result.FileName;
    // There is one column more than there are breaks: lines before characters 11 and 21 make three
    // columns.
    data.ColumnCount = std::min(static_cast<int>(sorted.size()) + 1, AssistMaxColumns);
    std::memcpy(data.Columns, Result.Columns, sizeof data.Columns);
    NameAssistColumns(data.Columns, data.ColumnCount);
    SplitAssistPositions(Result.Positions, data.Positions, data.FurtherPositions);
    TImportAssi3b step;
    step.Fill(data);
    step.ShowBreaks(sorted);
    const int result = step.ShowModal();
    if (result != mrCancel && result != mrNo) {
        step.TakeResults(data);
        std::memcpy(Result.Columns, data.Columns, sizeof Result.Columns);
        // The breaks stay apart until step 1 turns them into widths.
        Result.Breaks.fill(0);
        std::copy(sorted.begin(), sorted.end(), Result.Breaks.begin());
        Result.NoLogbook = data.NoLogbookFile;
        if (!data.NoLogbookFile) JoinAssistPositions(data.Positions, data.FurtherPositions, Result.Positions);
        TakeNamesLine(data, Result);
    }
    if (result == mrOk || result == mrCancel) SetModalResult(result);
}

// ---- step 3 for fixed widths ----

TImportAssi3b::TImportAssi3b() {
    // The handlers set here make the form draw character columns and take names by the breaks
    // instead of by a separator.
    SetCaption("Import-Assistent (Schritt 3 von 3)");
    OnShow = BindEvent(this, &TImportAssi3b::FormShowBreaks);
    eErste.OnClick = BindEvent(this, &TImportAssi3b::eErsteClickBreaks);
}

// The list is kept in the form because showing the form draws the breaks again from it.
void TImportAssi3b::ShowBreaks(const std::vector<int32_t>& breaks) {
    SortedBreakList = breaks;
    FormShowBreaks(this);
}

void TImportAssi3b::FormShowBreaks(TObject*) {
    eDatei.ViewMode = 2;
    // All entries are reset first, so that no line of a longer earlier list stays behind.
    std::fill(std::begin(eDatei.ColumnBreaks), std::end(eDatei.ColumnBreaks), 0);
    for (size_t i = 0; i < SortedBreakList.size() && i < static_cast<size_t>(AssistMaxBreaks); ++i)
        eDatei.ColumnBreaks[i + 1] = SortedBreakList[i];
    eDatei.SetIsOpen(true);
    eDatei.TextViewSplitCharacters();
    eDatei.SetColWidths(0, 0);
}

void TImportAssi3b::eErsteClickBreaks(TObject*) {
    // Unchecking the box leaves the names already taken as they are.
    if (!eErste.Checked()) return;
    for (const auto& [column, name] : BreakColumnNames(FirstLineOf(eDatei.filename()), SortedBreakList)) {
        // Columns after the 52nd keep their name in the lists only.
        if (column <= static_cast<int>(std::size(Columns))) SetForeignFieldName(Columns[column - 1], name);
        for (TComboBox* list : FieldLists) {
            // A list with fewer entries than this column number has nothing to rename.
            if (column - 1 >= static_cast<int>(list->Items().size())) continue;
            std::vector<std::string> items = list->Items();
            // SetItems replaces the whole list, so the selection is remembered before and set
            // again after it.
            const int selected = list->ItemIndex();
            items[static_cast<size_t>(column - 1)] = AssistColumnText(column, name);
            list->SetItems(items);
            list->SetItemIndex(selected);
        }
    }
    // The edit field shows the name of the column picked in eNummer and has to follow the
    // renaming; the range check keeps the index within the 52 entries of the table.
    const int selected = eNummer.ItemIndex();
    if (selected >= 0 && selected <= 51) eName.SetText(ForeignFieldName(Columns[selected]));
}

// Returns the modal result of step 1, so the caller can tell a finished run from a cancelled one;
// in the latter case its own data is untouched.
int RunImportAssistant(TImportAssistResult& result) {
    TImportAssi1 step(result);
    const int modal = step.ShowModal();
    if (modal == mrOk) result = step.Result;
    return modal;
}
