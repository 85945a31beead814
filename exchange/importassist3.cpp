/*
 * Lets the operator name up to 52 file columns, give them a notation and assign columns to 24
 * listed QSO fields and the further ones behind "mehr>>". RunImportAssistStep3 calls Fill, shows
 * the window and calls TakeResults, so the handlers in between edit the window's own copies and a
 * cancelled step changes nothing for the caller. Columns count from 1 in the data and in the
 * texts, but from 0 in Columns and in the list indexes, with -1 for no choice. FFilling is set
 * while code writes to the controls, which makes the change handlers return at once.
 */
#include "exchange/importassist3.h"

#include "core/messages.h"
#include "datawin/logbuchwahl.h"
#include "exchange/fieldassign.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t ImportAssist3Help = 100120007;
// Must be the index of the "Datum" row in AssistListFields; btnEndeClick reads the date column
// through it.
constexpr int DateListIndex = 9; // "Datum"

} // namespace

// The row order is shared: row i labels FieldLists[i] and belongs to Positions[i], so moving a row
// changes what stored positions mean. The last member is the name that makes eNameChange select a
// column in that list by itself; the empty ones of "Band" and "DXCC" switch this off.
const TAssistListField AssistListFields[AssistListCount] = {
    {"Call", 2, "CALL"},
    {"Mode", 16, "MODE"},
    {"Freq.", 18, "FREQ"},
    {"Band", 17, ""},
    {"QSL rcvd", 12, "QSL_RCVD"},
    {"DXCC", 3, ""},
    {"DOK", 7, "DOK"},
    {"IOTA", 10, "IOTA"},
    {"Locator", 6, "GRIDSQUARE"},
    {"Datum", 1, "QSO_DATE"},
    {"UTC", 28, "TIME_ON"},
    {"ITU", 21, "ITUZ"},
    {"Name", 19, "NAME"},
    {"QTH", 20, "QTH"},
    {"RST sent", 30, "RST_SENT"},
    {"RST rcvd", 31, "RST_RCVD"},
    {"SAT", 35, "SAT_NAME"},
    {"CQ", 4, "CQZ"},
    {"Kontinent", 5, "CONT"},
    {"State", 8, "STATE"},
    {"County", 9, "CNTY"},
    {"WAE", 11, "WAE"},
    {"QSL sent", 13, "QSL_SENT"},
    {"QSL via", 36, "QSL_VIA"},
};

// Entry 0 stands for a name of the operator's own and is never stored as a name; searches start at
// 1.
const std::vector<std::string> AssistNameList = {
    "<anderer Name>", "AGCW",     "BAND_RX",  "CALL",    "CALLCOMMENT", "CALLCOMMENT", "CNTY",
    "COMMENT",        "CQZ",      "DIG",      "DOK",     "EXCALL",      "FREQ",        "FREQ_RX",
    "GRIDSQUARE",     "IOTA",     "MF",       "MODE",    "NAME",        "OGRIDSQUARE", "OWN_ANT",
    "OWN_TRX",        "QSL_RCVD", "QSL_SENT", "QSL_VIA", "QSO_DATE",    "QTH",         "RST_RCVD",
    "RST_SENT",       "SAT_NAME", "SPECIAL",  "STATE",   "TIME_OFF",    "TIME_ON",     "TX_PWR",
};

// Entry 0 means no picture. The date notations come before the times, because eFormatChange tells
// them apart by a single index bound. Pictures are compared by their first 8 characters, so these
// must differ between entries.
const std::vector<std::string> AssistFormatList = {
    "Standard", "1.2.99",     "1.2.1999", "01.02.99", "01.02.1999", "1/2/99",     "1/2/1999",
    "01/02/99", "01/02/1999", "99/2/1",   "1999/2/1", "99/02/01",   "1999/02/01", "010299",
    "01021999", "990201",     "19990201", "1:23",     "01:23",      "0123",
};

// Entry 4, "01.02.1999", becomes "01.02.19". Entry 0 and indexes outside the list give an empty
// picture.
std::string AssistFormatPicture(int index) {
    if (index <= 0 || index >= static_cast<int>(AssistFormatList.size())) return std::string();
    return AssistFormatList[static_cast<size_t>(index)].substr(0, 8);
}

// The way back from AssistFormatPicture: "01.02.19" finds entry 4. A picture that is not in the
// list shows as entry 0, just like an empty one.
int AssistFormatIndexOf(const std::string& picture) {
    if (picture.empty()) return 0;
    for (size_t i = 1; i < AssistFormatList.size(); ++i)
        if (AssistFormatList[i].substr(0, 8) == picture) return static_cast<int>(i);
    return 0;
}

// The number is padded to two places so that the texts line up: column 3 named "CALL" gives " 3
// CALL", without a name " 3".
std::string AssistColumnText(int column, const std::string& name) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d", column);
    return name.empty() ? std::string(number) : std::string(number) + "  " + name;
}

// Splits the line at the separator and pairs each non-empty piece with its column number. Without
// merging, "CALL;;MODE" gives (1, "CALL") and (3, "MODE").
std::vector<std::pair<int, std::string>> FirstLineColumnNames(const std::string& firstLine, char separator,
                                                              bool merge, char qualifier) {
    std::vector<std::pair<int, std::string>> names;
    std::string line = merge ? MergeSeparators(firstLine, separator) : firstLine;
    line = RemoveQualifier(line, qualifier);
    // A line without the separator is one single column; an empty line names nothing.
    if (line.find(separator) == std::string::npos) {
        if (!line.empty()) names.emplace_back(1, line.substr(0, 11));
        return names;
    }
    int column = 1;
    size_t start = 0;
    for (;;) {
        const size_t p = line.find(separator, start);
        const std::string piece = line.substr(start, p == std::string::npos ? std::string::npos : p - start);
        // An empty piece gives no name but still counts as a column, so the names after it keep
        // their numbers. Pieces beyond AssistMaxColumns are dropped.
        if (!piece.empty() && column <= AssistMaxColumns) names.emplace_back(column, piece.substr(0, 11));
        if (p == std::string::npos) break;
        start = p + 1;
        ++column;
    }
    return names;
}

TImportAssi3a* TImportAssi3a::Active = nullptr;

TImportAssi3a::TImportAssi3a() {
    Active = this;
    SetCaption("Import-Assistent (Schritt 3 von 3)");
    SetClientSize(780, 640);
    lVorschau.SetBounds(8, 6, 200, 17);
    lVorschau.SetCaption("Dateivorschau:");
    eDatei.SetBounds(8, 24, 764, 150);
    lNummer1.SetBounds(8, 182, 56, 17);
    lNummer1.SetCaption("Feld-");
    lNummer2.SetBounds(8, 196, 56, 17);
    lNummer2.SetCaption("nummer");
    eNummer.SetBounds(8, 214, 56, 84);
    eNummer.OnClick = BindEvent(this, &TImportAssi3a::eNummerClick);
    lName.SetBounds(76, 196, 120, 17);
    lName.SetCaption("Feldname:");
    eName.SetBounds(76, 214, 120, 21);
    eName.SetMaxLength(11);
    eName.OnChange = BindEvent(this, &TImportAssi3a::eNameChange);
    eNameList.SetStyle(csDropDownList);
    eNameList.SetBounds(204, 214, 160, 21);
    eNameList.SetItems(AssistNameList);
    eNameList.OnChange = BindEvent(this, &TImportAssi3a::eNameListChange);
    lFormat.SetBounds(380, 196, 120, 17);
    lFormat.SetCaption("Format:");
    eFormat.SetStyle(csDropDownList);
    eFormat.SetBounds(380, 214, 140, 21);
    eFormat.SetItems(AssistFormatList);
    eFormat.OnChange = BindEvent(this, &TImportAssi3a::eFormatChange);
    eErste.SetBounds(76, 246, 300, 19);
    // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part
    // of the \xFC escape. The same holds for the "c" in the caption of btnZurueck.
    eErste.SetCaption("Namen aus erster Zeile \xFC"
                      "bernehmen");
    eErste.OnClick = BindEvent(this, &TImportAssi3a::eErsteClick);
    LogCheck.SetBounds(76, 270, 300, 19);
    LogCheck.SetCaption("keine Logbuch-Datei");
    LogCheck.OnClick = BindEvent(this, &TImportAssi3a::LogCheckClick);

    gbFelder.SetBounds(8, 304, 764, 286);
    gbFelder.SetCaption("Welches Feld enth\xE4lt... ?");
    // Three columns of eight rows, filled downwards: list 9 stands at left 10 + 252 = 262, top 22
    // + 28 = 50. The destructor deletes these labels and lists.
    for (int i = 0; i < AssistListCount; ++i) {
        const int left = 10 + (i / 8) * 252;
        const int top = 22 + (i % 8) * 28;
        auto* label = new TLabel(&gbFelder);
        label->SetBounds(left, top + 3, 76, 17);
        label->SetCaption(AssistListFields[i].Caption);
        auto* list = new TComboBox(&gbFelder);
        list->SetStyle(csDropDownList);
        list->SetBounds(left + 78, top, 160, 21);
        FieldLabels[static_cast<size_t>(i)] = label;
        FieldLists[static_cast<size_t>(i)] = list;
    }
    btnMehr.SetBounds(764 - 95, 286 - 34, 85, 25);
    btnMehr.SetCaption("mehr>>");
    btnMehr.OnClick = BindEvent(this, &TImportAssi3a::btnMehrClick);

    const int top = 602;
    btnHilfe.SetBounds(8, top, 85, 27);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &TImportAssi3a::btnHilfeClick);
    btnAbbrechen.SetBounds(324, top, 85, 27);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(2);
    btnZurueck.SetBounds(416, top, 85, 27);
    btnZurueck.SetCaption("< Zur\xFC"
                          "ck");
    btnZurueck.SetModalResult(7);
    btnWeiter.SetBounds(508, top, 85, 27);
    btnWeiter.SetCaption("Weiter >");
    btnWeiter.SetModalResult(6);
    btnEnde.SetBounds(687, top, 85, 27);
    btnEnde.SetCaption("Ende");
    // Unlike the other closing buttons this one has no modal result of its own: btnEndeClick
    // decides whether the window may close.
    btnEnde.OnClick = BindEvent(this, &TImportAssi3a::btnEndeClick);
    OnShow = BindEvent(this, &TImportAssi3a::FormShow);
    // Has to follow SetClientSize, as the placing uses the window's width and height.
    PlaceOnMainWindow();
}

TImportAssi3a::~TImportAssi3a() {
    // A window created later may have taken over Active; it is then left alone.
    if (Active == this) Active = nullptr;
    // Done in the destructor body, while gbFelder, to which the controls were attached, still
    // exists.
    for (size_t i = 0; i < AssistListCount; ++i) {
        delete FieldLists[i];
        delete FieldLabels[i];
    }
}

void TImportAssi3a::PlaceOnMainWindow() {
    // Centred over the main window's client area beside its 170-pixel strip on the left.
    const TForm* main = Application.MainForm();
    if (main == nullptr) {
        SetPosition(poScreenCenter);
        return;
    }
    const int left = main->Left() + 170 + (main->ClientWidth() - 170 - Width()) / 2;
    const int top = main->Top() + (main->Height() - Height()) / 2;
    // With the main window at 100, a client width of 1200 and a width of 796 here, left is 100 +
    // 170 + 117 = 387. A negative result is raised to 0, so that the window doesn't start beyond
    // the left or top edge.
    SetBounds(std::max(0, left), std::max(0, top), Width(), Height());
}

// Loads the preview first, then the column texts, and selects the positions last, since a list
// must hold its items before one can be selected.
void TImportAssi3a::Fill(const TImportAssist3Data& data) {
    FFilling = true;
    eDatei.Separator = data.Separator;
    eDatei.Merge = data.Merge;
    eDatei.TextQualifier = data.TextQualifier;
    eDatei.ViewMode = 1;
    eDatei.Setfilename(data.FileName);
    eDatei.SetIsOpen(true);
    eDatei.TextViewAlignColumns();
    std::copy(std::begin(data.Columns), std::end(data.Columns), std::begin(Columns));
    FurtherPositions = data.FurtherPositions;
    const int count = std::clamp(data.ColumnCount, 0, AssistMaxColumns);
    eNummer.ClearItems();
    std::vector<std::string> texts;
    for (int c = 1; c <= count; ++c) {
        eNummer.AddItem(AssistColumnText(c, std::string()));
        // Columns after the end of the table have no stored name and appear with their number
        // alone.
        texts.push_back(AssistColumnText(
            c, c <= static_cast<int>(std::size(Columns)) ? ForeignFieldName(Columns[c - 1]) : std::string()));
    }
    for (int i = 0; i < AssistListCount; ++i) {
        TComboBox& list = *FieldLists[static_cast<size_t>(i)];
        list.SetItems(texts);
        const int32_t position = data.Positions[static_cast<size_t>(i)];
        // Position 3 selects index 2. A position of 0 or beyond the column count selects nothing,
        // and TakeResults then hands it back as 0.
        list.SetItemIndex(position >= 1 && position <= count ? position - 1 : -1);
    }
    LogCheck.SetChecked(data.NoLogbookFile);
    gbFelder.SetEnabled(!data.NoLogbookFile);
    FFilling = false;
}

// The reverse of Fill: ItemIndex + 1 turns "nothing selected" (-1) into position 0.
void TImportAssi3a::TakeResults(TImportAssist3Data& data) const {
    std::copy(std::begin(Columns), std::end(Columns), std::begin(data.Columns));
    data.NoLogbookFile = LogCheck.Checked();
    data.NamesFromFirstLine = eErste.Checked();
    for (int i = 0; i < AssistListCount; ++i)
        data.Positions[static_cast<size_t>(i)] = FieldLists[static_cast<size_t>(i)]->ItemIndex() + 1;
    data.FurtherPositions = FurtherPositions;
}

void TImportAssi3a::FormShow(TObject*) {
    eDatei.SetIsOpen(true);
    eDatei.TextViewAlignColumns();
}

// Shows the name and notation of the chosen column. FFilling keeps this display from being taken
// for an edit, which would write to Columns and could reassign fields.
void TImportAssi3a::eNummerClick(TObject*) {
    const int column = eNummer.ItemIndex();
    FFilling = true;
    // Columns has entries for indexes 0 to 51 only; for later columns the fields are emptied
    // instead of reading past its end.
    if (column < 0 || column > 51) {
        eName.SetText(std::string());
        eFormat.SetItemIndex(0);
        FFilling = false;
        return;
    }
    const std::string name = ForeignFieldName(Columns[column]);
    eName.SetText(name);
    // Stays on "<anderer Name>" when the loop finds no match.
    eNameList.SetItemIndex(0);
    for (size_t i = 1; i < AssistNameList.size(); ++i)
        if (AssistNameList[i] == name) {
            eNameList.SetItemIndex(static_cast<int>(i));
            break;
        }
    eFormat.SetItemIndex(0);
    eFormat.SetItemIndex(AssistFormatIndexOf(ForeignFieldPicture(Columns[column])));
    FFilling = false;
}

// Stores the name and renews the column's text in the field lists. Typing "MODE" for column 3
// makes entry 2 of the lists " 3  MODE" and selects it in the "Mode" list.
void TImportAssi3a::eNameChange(TObject*) {
    if (FFilling) return;
    const int column = eNummer.ItemIndex();
    if (column < 0 || column > 51) return;
    const std::string name = eName.Text().substr(0, 11);
    SetForeignFieldName(Columns[column], name);
    for (int i = 0; i < AssistListCount; ++i) {
        TComboBox& list = *FieldLists[static_cast<size_t>(i)];
        if (column >= static_cast<int>(list.Items().size())) continue;
        std::vector<std::string> items = list.Items();
        // Remembered because the whole item list is replaced below; the field's assignment has to
        // survive that.
        const int selected = list.ItemIndex();
        items[static_cast<size_t>(column)] = AssistColumnText(column + 1, name);
        list.SetItems(items);
        list.SetItemIndex(selected);
        // Overrides an earlier choice in that list. Renaming the column afterwards doesn't take
        // the assignment back.
        if (*AssistListFields[i].AutoName != 0 && name == AssistListFields[i].AutoName)
            list.SetItemIndex(column);
    }
}

// A listed name is written into eName and stored by that field's change handler, not here. The
// field is locked until "<anderer Name>" is chosen again.
void TImportAssi3a::eNameListChange(TObject*) {
    if (FFilling) return;
    const int index = eNameList.ItemIndex();
    if (index < 0) return;
    if (index == 0) {
        eName.SetEnabled(true);
        return;
    }
    eName.SetText(AssistNameList[static_cast<size_t>(index)]);
    eName.SetEnabled(false);
}

void TImportAssi3a::eFormatChange(TObject*) {
    if (FFilling) return;
    const int column = eNummer.ItemIndex();
    if (column < 0 || column > 51) return;
    const int index = eFormat.ItemIndex();
    if (index < 0) return;
    SetForeignFieldPicture(Columns[column], AssistFormatPicture(index));
    // Only a date notation changes the field type; "Standard" and the times leave it as it was.
    if (index >= 1 && index < AssistFirstTimeFormat) Columns[column].FieldType = 'd';
}

// Works when the box gets checked; unchecking it leaves the names taken over. Only names and list
// texts change here: unlike eNameChange, no column is assigned to a field by its name.
void TImportAssi3a::eErsteClick(TObject*) {
    if (FFilling || !eErste.Checked()) return;
    eDatei.SetIsOpen(true);
    std::vector<std::string> lines;
    ReadTextFileLines(eDatei.filename(), lines, 1);
    const std::string first = lines.empty() ? std::string() : lines.front();
    for (const auto& [column, name] :
         FirstLineColumnNames(first, eDatei.Separator, eDatei.Merge, eDatei.TextQualifier)) {
        // Columns after the 52nd keep their name in the lists only.
        if (column <= static_cast<int>(std::size(Columns))) SetForeignFieldName(Columns[column - 1], name);
        for (TComboBox* list : FieldLists) {
            // The first line may have more columns than Fill put into the lists.
            if (column - 1 >= static_cast<int>(list->Items().size())) continue;
            std::vector<std::string> items = list->Items();
            const int selected = list->ItemIndex();
            items[static_cast<size_t>(column - 1)] = AssistColumnText(column, name);
            list->SetItems(items);
            list->SetItemIndex(selected);
        }
    }
    eDatei.TextViewAlignColumns();
    const int selected = eNummer.ItemIndex();
    // The name is already stored, so eNameChange must not handle this refresh as typing.
    FFilling = true;
    eName.SetText(selected >= 0 && selected <= 51 ? ForeignFieldName(Columns[selected]) : std::string());
    FFilling = false;
}

// Disabling the group doesn't clear the lists; TakeResults still returns their positions.
void TImportAssi3a::LogCheckClick(TObject*) {
    gbFelder.SetEnabled(!LogCheck.Checked());
}

void TImportAssi3a::btnMehrClick(TObject*) {
    Tfeldzuordnung2 window;
    // The first list serves as the source of the column texts, as all 24 are given the same ones.
    window.SetFieldNames(FieldLists[0]->Items());
    for (int i = 0; i < FurtherFieldAssignmentCount; ++i)
        window.SetBoxPosition(i, FurtherPositions[static_cast<size_t>(i)]);
    // Any result but 1 discards what was chosen in that window.
    if (window.ShowModal() != 1) return;
    for (int i = 0; i < FurtherFieldAssignmentCount; ++i)
        FurtherPositions[static_cast<size_t>(i)] = window.BoxPosition(i);
}

void TImportAssi3a::btnEndeClick(TObject*) {
    const int dateColumn = FieldLists[DateListIndex]->ItemIndex();
    // An assigned date column needs a notation, and "Standard" counts as none. No date column, or
    // one after the 52nd, which has no picture entry, passes.
    if (dateColumn >= 0 && dateColumn <= 51 && ForeignFieldPicture(Columns[dateColumn]).empty()) {
        // 0 keeps the window open. The date column is then selected and shown through
        // eNummerClick, so that a choice in "Format" applies to it.
        SetModalResult(0);
        ShowInfo("Bestimmen Sie die Schreibweise des Datums im Auswahlfeld \"Format\"!");
        eNummer.SetItemIndex(dateColumn);
        eNummerClick(&eNummer);
        eFormat.SetFocus();
        return;
    }
    SetModalResult(1);
}

void TImportAssi3a::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(ImportAssist3Help);
}

// Results 2 (cancel) and 7 (back) leave data untouched; with any other, "Weiter" (6) included, the
// entries are taken over. The caller tells from the returned result how to go on.
int RunImportAssistStep3(TImportAssist3Data& data) {
    TImportAssi3a window;
    window.Fill(data);
    const int result = window.ShowModal();
    if (result != 2 && result != 7) window.TakeResults(data);
    return result;
}
