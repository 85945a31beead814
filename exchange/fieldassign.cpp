/*
 * Maps QSO fields to the numbered fields of a foreign logbook, with position 0 meaning "not
 * assigned". A window first builds its boxes, then gets the foreign names into the shared list TC,
 * then the positions, because a position is checked against TC's entries. Entering a box moves TC
 * onto it, and a choice in TC writes position and text back into that box. In Tfeldzuordnung, "OK"
 * gathers the positions and saves them with the project; Tfeldzuordnung2 saves nothing itself, so
 * its creator must read the boxes.
 */
#include "exchange/fieldassign.h"

#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "exchange/importformats.h"

#include <QWidget>

namespace {

constexpr int32_t FieldAssignmentHelp = 300050003;

} // namespace

// Box i, caption i and position i belong to row i, while the definition is addressed by Field.
// Moving a row therefore moves its box but leaves stored data valid. FurtherFieldAssignmentStart
// must stay the index of "Endzeit".
const TFieldAssignmentField FieldAssignmentFields[FieldAssignmentCount] = {
    {"Call", 2},
    {"Mode", 16},
    {"Datum", 1},
    {"UTC", 28},
    {"Freq.", 18},
    {"Band", 17},
    {"QSL rcvd", 12},
    {"DXCC", 3},
    {"DOK, Gebiet 1", 7},
    {"IOTA", 10},
    {"Locator", 6},
    {"CQ", 4},
    {"Kontinent", 5},
    {"State", 8},
    {"County", 9},
    {"WAE", 11},
    {"QSL sent", 13},
    {"ITU", 21},
    {"Name", 19},
    {"QTH", 20},
    {"RST sent", 30},
    {"RST rcvd", 31},
    {"SAT", 35},
    {"QSL via", 36},
    {"Endzeit", 37},
    {"Freq 2", 41},
    {"Band 2", 40},
    {"Nummer", 59},
    {"Remarks", 29},
    {"RST WKD", 48},
    {"WKD", 45},
    {"Eig.Loc", 42},
    {"Eig.TRX", 34},
    {"Eig.Ant", 33},
    {"Eig.PWR", 32},
    {"Special", 38},
    {"L1", 60},
    {"L2", 61},
    {"L3", 62},
    {"L4", 63},
    {"L5", 64},
    {"L6", 65},
    {"LDK, Gebiet 2", 69},
    {"M1", 51},
    {"M2", 52},
    {"M3", 53},
    {"M4", 54},
    {"M5", 55},
    {"M6", 56},
    {"AGCW", 25},
    {"DIG", 24},
    {"MF", 26},
    {"ExCall", 23},
    {"CallBem", 27},
    {"LogNotiz", 66},
    {"CallNotiz", 57},
};

// Each number must also occur in FieldAssignmentFields: Tfeldzuordnung2 looks its captions up
// there, and an unknown number would yield no box and shift the later ones.
const uint8_t FurtherAssignmentFields[FurtherFieldAssignmentCount] = {
    37, 41, 40, 59, 29, 48, 45, 42, 34, 33, 32, 38, 60, 61, 62, 63,
    64, 65, 69, 51, 52, 53, 54, 55, 56, 25, 24, 26, 23, 27, 57, 66,
};

// Index 38 is the row {"L3", 62}, so it takes LogFieldNames[2] and falls back to "L3" when that
// name is empty. An index outside the table gives an empty caption.
std::string FieldAssignmentCaption(int index) {
    if (index < 0 || index >= FieldAssignmentCount) return std::string();
    const TFieldAssignmentField& f = FieldAssignmentFields[index];
    const auto named = [&f](const std::string& name) { return name.empty() ? std::string(f.Caption) : name; };
    if (f.Field == 7) return named(Area1Caption);
    if (f.Field == 69) return named(Area2Caption);
    if (f.Field >= 60 && f.Field <= 65) return named(LogFieldNames[f.Field - 60]);
    if (f.Field >= 51 && f.Field <= 56) return named(MemberFieldNames[f.Field - 51]);
    return f.Caption;
}

// The list index plus 1 is the foreign field's position. Stopping at a gap keeps this true;
// skipping the gap would shift all later names.
std::vector<std::string> ForeignFieldNameList(const TLogbookDefinition& definition) {
    std::vector<std::string> names;
    for (const TForeignFieldSlot& slot : definition.FieldTable) {
        const std::string name = ForeignFieldName(slot);
        if (name.empty()) break;
        names.push_back(name);
    }
    return names;
}

// With 10 names, 10 stays 10, while 11, 0 and -1 become 0.
int32_t ShownAssignmentPosition(int32_t stored, int nameCount) {
    return stored >= 1 && stored <= nameCount ? stored : 0;
}

std::array<int32_t, FieldAssignmentCount> StoredFieldAssignment(const TLogbookDefinition& definition) {
    std::array<int32_t, FieldAssignmentCount> positions{};
    for (int i = 0; i < FieldAssignmentCount; ++i)
        positions[static_cast<size_t>(i)] = FieldMapValue(definition, FieldAssignmentFields[i].Field);
    return positions;
}

// Changes the definition in memory; saving it is left to the caller.
void WriteFieldAssignment(TLogbookDefinition& definition,
                          const std::array<int32_t, FieldAssignmentCount>& positions) {
    for (int i = 0; i < FieldAssignmentCount; ++i)
        SetImportFieldPosition(definition, FieldAssignmentFields[i].Field, positions[static_cast<size_t>(i)]);
}

// ---- the windows ----

void TFieldAssignmentBase::BuildBoxes(const std::vector<std::string>& captions, int rows) {
    constexpr int ColumnWidth = 200;
    constexpr int RowHeight = 24;
    const int count = static_cast<int>(captions.size());
    // Rounds up so that a part-filled column counts: 56 captions at 14 rows give 69 / 14 = 4
    // columns. The value of rows must be above 0.
    const int columns = (count + rows - 1) / rows;
    lHinweis.SetBounds(8, 8, columns * ColumnWidth, 17);
    lHinweis.SetCaption(
        "Klicken Sie mit der Maus in ein Eingabefeld, um die Liste mit den Bezeichnungen zu \xF6"
        "ffnen.");
    gbFelder.SetCaption("Welches Feld enth\xE4lt... ?");
    gbFelder.SetBounds(8, 30, columns * ColumnWidth + 16, rows * RowHeight + 28);
    // Fills column by column: with 14 rows, i = 15 is column 1, row 1, so left = 208 and top = 44.
    for (int i = 0; i < count; ++i) {
        const int left = 8 + (i / rows) * ColumnWidth;
        const int top = 20 + (i % rows) * RowHeight;
        auto label = std::make_unique<TLabel>(&gbFelder);
        label->SetBounds(left, top + 3, 82, 17);
        label->SetCaption(captions[static_cast<size_t>(i)]);
        auto box = std::make_unique<TAssignEdit>(&gbFelder);
        box->SetBounds(left + 84, top, 106, 21);
        box->SetTag(i);
        box->OnEnter = BindEvent(this, &TFieldAssignmentBase::EditEnter);
        Labels.push_back(std::move(label));
        Boxes.push_back(std::move(box));
    }
    // The drop-down list style allows no free text, so a box can get only names that have a
    // position.
    TC.SetStyle(csDropDownList);
    TC.SetBounds(0, 0, 106, 21);
    TC.SetVisible(false);
    TC.OnChange = BindEvent(this, &TFieldAssignmentBase::TCChange);
    // TC was created before the boxes, and later siblings lie above earlier ones, so it has to be
    // raised.
    TC.Handle()->raise();
    const int buttonsTop = gbFelder.Top() + gbFelder.Height() + 10;
    const int right = gbFelder.Left() + gbFelder.Width();
    // The buttons are 75 wide at a step of 85, which puts the right edge of the last one flush
    // with the group box.
    btnOk.SetBounds(right - 3 * 85 + 10, buttonsTop, 75, 25);
    btnOk.SetCaption("OK");
    btnAbbrechen.SetBounds(right - 2 * 85 + 10, buttonsTop, 75, 25);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(2);
    btnHilfe.SetBounds(right - 85 + 10, buttonsTop, 75, 25);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &TFieldAssignmentBase::btnHilfeClick);
    SetClientSize(right + 8, buttonsTop + 25 + 8);
}

// Must run before SetBoxPosition. FChoosing keeps TCChange from taking the refill for a choice by
// the user and overwriting the current box.
void TFieldAssignmentBase::SetFieldNames(const std::vector<std::string>& names) {
    FChoosing = true;
    TC.SetItems(names);
    TC.SetItemIndex(-1);
    FChoosing = false;
}

// A stored position beyond the names leaves the box empty with Position 0, and that 0 is what a
// later BoxPosition returns.
void TFieldAssignmentBase::SetBoxPosition(int index, int32_t stored) {
    if (index < 0 || index >= static_cast<int>(Boxes.size())) return;
    TAssignEdit& box = *Boxes[static_cast<size_t>(index)];
    const int32_t shown = ShownAssignmentPosition(stored, static_cast<int>(TC.Items().size()));
    box.Position = shown;
    box.SetText(shown > 0 ? TC.Items()[static_cast<size_t>(shown - 1)] : std::string());
}

int32_t TFieldAssignmentBase::BoxPosition(int index) const {
    if (index < 0 || index >= static_cast<int>(Boxes.size())) return 0;
    return Boxes[static_cast<size_t>(index)]->Position;
}

void TFieldAssignmentBase::EditEnter(TObject* Sender) {
    auto* box = dynamic_cast<TAssignEdit*>(Sender);
    if (box == nullptr) return;
    CurrentBox = box;
    FChoosing = true;
    // TC and the boxes share the parent gbFelder, so the box's coordinates fit without conversion.
    TC.SetBounds(box->Left(), box->Top(), TC.Width(), TC.Height());
    // Preselects the first entry with the box's text, or none. The box's Position is not changed
    // by this, just by a choice in TCChange.
    int found = -1;
    const std::string text = box->Text();
    for (size_t i = 0; i < TC.Items().size(); ++i)
        if (!text.empty() && TC.Items()[i] == text) {
            found = static_cast<int>(i);
            break;
        }
    TC.SetItemIndex(found);
    FChoosing = false;
    TC.SetVisible(true);
    TC.Handle()->raise();
    TC.SetFocus();
}

// List indexes start at 0 and positions at 1, so choosing entry 4 stores 5. Changes made by the
// code itself are dropped through FChoosing.
void TFieldAssignmentBase::TCChange(TObject*) {
    if (FChoosing || CurrentBox == nullptr) return;
    const int index = TC.ItemIndex();
    if (index < 0) return;
    CurrentBox->Position = index + 1;
    CurrentBox->SetText(TC.Items()[static_cast<size_t>(index)]);
}

void TFieldAssignmentBase::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(FieldAssignmentHelp);
}

Tfeldzuordnung::Tfeldzuordnung() {
    SetCaption("Importassistent");
    SetPosition(poScreenCenter);
    std::vector<std::string> captions;
    for (int i = 0; i < FieldAssignmentCount; ++i)
        captions.push_back(FieldAssignmentCaption(i));
    BuildBoxes(captions, 14);
    btnOk.OnClick = BindEvent(this, &Tfeldzuordnung::btnOkClick);
    const TLogbookDefinition& definition = ProjectRecord().Logbook;
    SetFieldNames(ForeignFieldNameList(definition));
    const auto stored = StoredFieldAssignment(definition);
    for (int i = 0; i < FieldAssignmentCount; ++i)
        SetBoxPosition(i, stored[static_cast<size_t>(i)]);
}

// Without a current project nothing is stored, but the window still closes with result 1.
void Tfeldzuordnung::btnOkClick(TObject*) {
    std::array<int32_t, FieldAssignmentCount> positions{};
    for (int i = 0; i < FieldAssignmentCount; ++i)
        positions[static_cast<size_t>(i)] = BoxPosition(i);
    if (CurrentProject != nullptr) {
        WriteFieldAssignment(CurrentProject->Logbook, positions);
        WriteCurrentProject();
    }
    SetModalResult(1);
}

Tfeldzuordnung2* Tfeldzuordnung2::Active = nullptr;

Tfeldzuordnung2::~Tfeldzuordnung2() {
    // A window created later may have taken over Active, which must then stay as it is.
    if (Active == this) Active = nullptr;
}

Tfeldzuordnung2::Tfeldzuordnung2() {
    Active = this;
    SetCaption("Importassistent");
    SetPosition(poScreenCenter);
    std::vector<std::string> captions;
    // Collects the captions in the order of FurtherAssignmentFields, so box i stands for entry i
    // there: field 37 is found at index 24 and gives "Endzeit" for box 0.
    for (uint8_t field : FurtherAssignmentFields)
        for (int i = 0; i < FieldAssignmentCount; ++i)
            if (FieldAssignmentFields[i].Field == field) captions.push_back(FieldAssignmentCaption(i));
    BuildBoxes(captions, 16);
    btnOk.SetModalResult(1);
}

void ShowFieldAssignment() {
    Tfeldzuordnung window;
    window.ShowModal();
}
