/*
 * Shows the US states and counties in two browser windows and edits them through two small
 * dialogs. Each window passes its functions to TRefEditor in a TRefTableOps block. An edit reads
 * the selected record into the table's global buffer, fills the dialog from it, writes the texts
 * back after OK and ends in Store, which saves the record and moves the browser to it. The county
 * list can also be held to one state: StateFilter then decides key and range, whatever sort order
 * is chosen.
 */
#include "refdata/usstates.h"

#include "components/kdbrowprint.h"
#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/catalogreference.h"
#include "datafiles/inputhelpers.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "refdata/reftable.h"

#include <algorithm>

namespace {

// State and county records both begin with the state code at 4 and a name at 7 (4 + 1 + 2), so
// this and StateName serve both buffers. In the county table StateName therefore gives the
// county's name.
std::string StateCode(const uint8_t* r) {
    return RecText(r, 4, 2);
}
std::string StateName(const uint8_t* r) {
    return RecText(r, 7, 25);
}
// For county records only: 7 + 1 + 25 = 33 is already the end of a state record.
std::string CountyCode(const uint8_t* r) {
    return RecText(r, 33, 6);
}

// The key is built for the sort order the browser has at the moment, so after a new or changed
// entry the list stays in that order and moves to the entry's place.
void GotoBufferRecord(TkdBrow& brow, TDbFile* file) {
    std::string key;
    file->BuildKey(brow.GetKeyNr(), key);
    if (DbShellStatus == 0 && !key.empty())
        brow.GotoKey(key, file->CurrentRef());
    else
        brow.Refresh();
}

// The caller has filled the file's record buffer. Only a stored record is looked up in the
// browser; after a refusal the buffer holds texts the table does not have, so the page is just
// redrawn.
bool Store(TkdBrow& brow, TDbFile* file, bool change) {
    if (change)
        file->UpdateRecord();
    else
        file->AddRecord();
    if (!StoreSucceeded()) {
        brow.Refresh();
        return false;
    }
    GotoBufferRecord(brow, file);
    return true;
}

void PlaceDialog(TForm& form, TLabel& c1, TLabel& c2, const char* caption, const char* heading,
                 const char* second) {
    form.SetCaption(caption);
    form.SetPosition(poDesktopCenter);
    form.SetClientSize(360, 200);
    c1.SetBounds(10, 8, 340, 18);
    c1.SetCaption(heading);
    c1.Font().SetStyle(fsBold);
    c2.SetBounds(10, 28, 340, 16);
    c2.SetCaption(second);
}

// The label sits 3 pixels lower than the edit to line up with its text. maxLength limits typing
// only; SetRecText does the cut to the size of the record field.
void PlaceField(TLabel& label, const char* caption, TkdEdit& edit, int top, int width, int maxLength) {
    label.SetBounds(10, top + 3, 100, 16);
    label.SetCaption(caption);
    edit.SetBounds(110, top, width, 22);
    edit.SetMaxLength(maxLength);
}

// Called after the fields are placed, because it also applies the colour scheme to the form.
// Cancel closes by its modal result, while OK gets none here: the dialog's click handler sets it
// once the entry is complete.
void PlaceButtons(TForm& form, TButton& ok, TButton& cancel) {
    ok.SetBounds(140, 160, 95, 27);
    ok.SetCaption("OK");
    cancel.SetBounds(245, 160, 95, 27);
    cancel.SetCaption("Abbrechen");
    cancel.SetModalResult(mrCancel);
    ApplyColourScheme(form);
}

std::string CountyPick() {
    return CountyCode(UsCountyBuffer);
}

std::string StatePick() {
    return StateCode(UsStateBuffer);
}

// Open and Close are left unset because the table stays open for the whole program run.
TRefTableOps StateOps() {
    TRefTableOps ops;
    ops.BrowOpen = &UsStateBrowOpen;
    ops.BuildRow = &UsStateBrowBuildRow;
    ops.SetHeaderFooter = &UsStateBrowSetHeaderFooter;
    ops.InitSortList = &UsStateBrowInitSortList;
    ops.SortList2Key = &UsStateBrowSortList2Key;
    ops.PickValue = &StatePick;
    ops.NewRecord = &UsStateNewRecord;
    ops.EditRecord = &UsStateEditRecord;
    ops.DeleteRecord = &UsStateDeleteRecord;
    ops.PrintRange = &UsStatePrintRange;
    return ops;
}

// SortList2Key is missing here because the county version needs the state filter as a fourth
// argument; the TUSCounties constructor binds it instead.
TRefTableOps CountyOps() {
    TRefTableOps ops;
    ops.BrowOpen = &UsCountyBrowOpen;
    ops.BuildRow = &UsCountyBrowBuildRow;
    ops.SetHeaderFooter = &UsCountyBrowSetHeaderFooter;
    ops.InitSortList = &UsCountyBrowInitSortList;
    ops.PickValue = &CountyPick;
    ops.NewRecord = &UsCountyNewRecord;
    ops.EditRecord = &UsCountyEditRecord;
    ops.DeleteRecord = &UsCountyDeleteRecord;
    return ops;
}

} // namespace

// " ny " passes, as it has 2 characters after trimming; "N" or a name of blanks does not.
bool UsEntryComplete(const std::string& state, const std::string& name) {
    return TrimBlanks(state).size() == 2 && !TrimBlanks(name).empty();
}

// ---- states ----

bool UsStateBrowOpen(TkdBrow& brow) {
    return brow.OpenOnFile(UsStateFile, 1, 0, 0, "", "");
}

void UsStateBrowBuildRow(RowRec& row) {
    if (row.Strings.empty()) row.Strings.resize(1);
    // Names are stored in upper case; the letter case is changed for display only and the record
    // stays as it is.
    row.Strings[0] = StateCode(UsStateBuffer) + ";" + ApplyNameCase(StateName(UsStateBuffer));
}

void UsStateBrowSetHeaderFooter(TkdBrow& brow) {
    // Gives the first column key 1 and the second key 2, the same numbers UsStateBrowSortList2Key
    // returns for these two orders.
    std::array<uint8_t, 50> keys{};
    keys[0] = 1;
    keys[1] = 2;
    brow.SetHeaderFooter("State;" + PadRight("Name", 200), "", keys, std::array<uint8_t, 50>{});
}

void UsStateBrowInitSortList(TkdBrow& brow) {
    brow.SortCombo.ClearItems();
    brow.SortCombo.AddItem("State");
    brow.SortCombo.AddItem("Name");
}

int UsStateBrowSortList2Key(int index, std::string& lowKey, std::string& highKey) {
    lowKey.clear();
    highKey.clear();
    // Position 0 gives key 1 and position 1 gives key 2; -1 (nothing selected) or 2 gives 0, no
    // key.
    return index >= 0 && index < 2 ? index + 1 : 0;
}

namespace {

bool RunStateDialog(TkdBrow& brow, bool change) {
    TStatesEingabe dialog;
    if (change) {
        dialog.eState.SetText(StateCode(UsStateBuffer));
        dialog.eName.SetText(StateName(UsStateBuffer));
    }
    if (dialog.ShowModal() != mrOk) return false;
    if (!change) UsStateFile->ClearRecord();
    // Trimmed before the cut to 2 characters: " ny" is stored as NY, whereas untrimmed it would
    // become a blank and N.
    SetRecText(UsStateBuffer, 4, 2, UpperCaseDe(TrimBlanks(dialog.eState.Text())));
    SetRecText(UsStateBuffer, 7, 25, UpperCaseDe(dialog.eName.Text()));
    return Store(brow, UsStateFile, change);
}

bool RunCountyDialog(TkdBrow& brow, bool change) {
    TCountyEingabe dialog;
    if (change) {
        dialog.eState.SetText(StateCode(UsCountyBuffer));
        dialog.eCounty.SetText(StateName(UsCountyBuffer));
        dialog.eKZ.SetText(CountyCode(UsCountyBuffer));
    }
    if (dialog.ShowModal() != mrOk) return false;
    // A new record starts from a cleared buffer; a change keeps the bytes that the dialog does not
    // cover.
    if (!change) UsCountyFile->ClearRecord();
    SetRecText(UsCountyBuffer, 4, 2, UpperCaseDe(TrimBlanks(dialog.eState.Text())));
    SetRecText(UsCountyBuffer, 7, 25, UpperCaseDe(dialog.eCounty.Text()));
    // Unlike state and name, the county code is stored just as it was typed.
    SetRecText(UsCountyBuffer, 33, 6, dialog.eKZ.Text());
    return Store(brow, UsCountyFile, change);
}

} // namespace

bool UsStateNewRecord(TkdBrow& brow) {
    return RunStateDialog(brow, false);
}

bool UsStateEditRecord(TkdBrow& brow) {
    return brow.ReadCurrent() && RunStateDialog(brow, true);
}

bool UsStateDeleteRecord(TkdBrow& brow) {
    // Also needed for the question below, which names the state from the buffer.
    if (!brow.ReadCurrent()) return false;
    if (!AskYesNo("US-State " + StateCode(UsStateBuffer) + " l\xF6schen?")) return false;
    UsStateFile->DeleteRecord(3);
    GotoBufferRecord(brow, UsStateFile);
    return true;
}

// Offers the print range for the field the list is sorted by: the code under key 1, the name under
// any other key. Both orders can be printed, so the result is always true.
bool UsStatePrintRange(TListPrintRange& block, TkdBrow& brow) {
    block.ListName = "USStates";
    block.Kind = 1;
    if (brow.GetKeyNr() == 1) {
        // Points at the length byte inside the shared record buffer, not at a copy, so the value
        // changes with each record read. Offset and PadLength must describe the same field.
        block.ValuePtr = UsStateBuffer + 4;
        block.PadLength = 2;
        block.Caption = LangStr("Staat", "State");
    } else {
        block.ValuePtr = UsStateBuffer + 7;
        block.PadLength = 25;
        block.Caption = LangStr("Staat-Name", "State-Name");
    }
    block.Flag1 = 1;
    block.StopBeyondTo = true;
    block.SeekStart = true;
    block.Flag2 = 1;
    return true;
}

// ---- counties ----

bool UsCountyBrowOpen(TkdBrow& brow) {
    return brow.OpenOnFile(UsCountyFile, 1, 0, 0, "", "");
}

void UsCountyBrowBuildRow(RowRec& row) {
    if (row.Strings.empty()) row.Strings.resize(1);
    row.Strings[0] = StateCode(UsCountyBuffer) + ";" + ApplyNameCase(StateName(UsCountyBuffer));
}

void UsCountyBrowSetHeaderFooter(TkdBrow& brow) {
    std::array<uint8_t, 50> keys{};
    keys[0] = 1;
    keys[1] = 2;
    brow.SetHeaderFooter("State;" + PadRight("County", 200), "State", keys, std::array<uint8_t, 50>{});
}

void UsCountyBrowInitSortList(TkdBrow& brow) {
    brow.SortCombo.ClearItems();
    brow.SortCombo.AddItem("State");
    brow.SortCombo.AddItem("County");
}

// Key 1 begins with the state code, so the state serves as both lower and upper bound. With the
// filter TX, position 1 (County) still gives key 1 from TX to TX; without a filter it gives key 2
// and open bounds.
int UsCountyBrowSortList2Key(int index, std::string& lowKey, std::string& highKey,
                             const std::string& stateFilter) {
    lowKey.clear();
    highKey.clear();
    if (!stateFilter.empty()) {
        lowKey = stateFilter;
        highKey = stateFilter;
        return 1;
    }
    return index >= 0 && index < 2 ? index + 1 : 0;
}

bool UsCountyNewRecord(TkdBrow& brow) {
    return RunCountyDialog(brow, false);
}

bool UsCountyEditRecord(TkdBrow& brow) {
    return brow.ReadCurrent() && RunCountyDialog(brow, true);
}

bool UsCountyDeleteRecord(TkdBrow& brow) {
    if (!brow.ReadCurrent()) return false;
    if (!AskYesNo("US-County " + StateName(UsCountyBuffer) + " l\xF6schen?")) return false;
    UsCountyFile->DeleteRecord(3);
    GotoBufferRecord(brow, UsCountyFile);
    return true;
}

// ---- dialogs ----

TStatesEingabe::TStatesEingabe() {
    SetName("StatesEingabe");
    PlaceDialog(*this, lCaption1, lCaption2, "Eingabe US-Staat", "US-Staaten", "Staat");
    // The field takes 8 characters although a code has 2, so blanks around the code can be typed;
    // UsEntryComplete checks the trimmed length.
    PlaceField(lState, "US-Staat", eState, 56, 80, 8);
    PlaceField(lName, "Name", eName, 84, 230, 30);
    BitBtn4.OnClick = BindEvent(this, &TStatesEingabe::BitBtn1Click);
    PlaceButtons(*this, BitBtn4, BitBtn3);
    Active = this;
    DoCreate();
}

TStatesEingabe::~TStatesEingabe() {
    // Clears the pointer only while it still refers to this dialog, so one created later keeps its
    // registration.
    if (Active == this) Active = nullptr;
}

void TStatesEingabe::BitBtn1Click(TObject*) {
    if (UsEntryComplete(eState.Text(), eName.Text())) SetModalResult(mrOk);
}

TCountyEingabe::TCountyEingabe() {
    SetName("CountyEingabe");
    PlaceDialog(*this, lCaption1, lCaption2, "Eingabe US-County", "US-Counties", "County");
    PlaceField(lState, "US-Staat", eState, 56, 80, 8);
    PlaceField(lCounty, "County-Name", eCounty, 84, 230, 30);
    PlaceField(lKZ, "KZ", eKZ, 112, 80, 6);
    BitBtn4.OnClick = BindEvent(this, &TCountyEingabe::BitBtn1Click);
    PlaceButtons(*this, BitBtn4, BitBtn3);
    Active = this;
    DoCreate();
}

TCountyEingabe::~TCountyEingabe() {
    if (Active == this) Active = nullptr;
}

void TCountyEingabe::BitBtn1Click(TObject*) {
    // The county code is not demanded; an entry without it can be confirmed.
    if (UsEntryComplete(eState.Text(), eCounty.Text())) SetModalResult(mrOk);
}

// ---- windows ----

TUSStates::TUSStates() : TRefEditor("USStates", "US States", StateOps()) {
    Active = this;
}

TUSStates::~TUSStates() {
    if (Active == this) Active = nullptr;
}

TUSCounties::TUSCounties() : TRefEditor("USCounties", "US Counties", CountyOps()) {
    // The handler reads StateFilter at each call, so a filter set later by LimitToState takes
    // effect without binding it again.
    Brow.OnSortList2Key = [this](int i, std::string& low, std::string& high) {
        return UsCountyBrowSortList2Key(i, low, high, StateFilter);
    };
}

void TUSCounties::LimitToState(const std::string& state) {
    // Stored before the test below, so a limit given while the list is not open is still there for
    // the next choice of key.
    StateFilter = state;
    if (!FOpen || !Brow.Engine) return;
    if (state.empty()) {
        // Empty bounds lift the limit. The sort order stays as it is, and the list starts again
        // from its first page.
        Brow.SetKeyRange("", "");
        Brow.FirstPage();
        return;
    }
    // The key is chosen before the range, because the bounds are state codes and fit only an order
    // that begins with the state.
    Brow.SetKeyNr(1);
    Brow.SetKeyRange(state, state);
    // The bare state code sorts before the same code followed by a county name, so this leads to
    // the first county of the state; 0 names no particular record.
    Brow.GotoKey(state, 0);
}
