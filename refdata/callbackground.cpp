/*
 * Shows the call background records as a sortable list and lets the operator add, change, delete
 * and look them up. The list functions and the dialog share one record buffer, CallDataBuffer, and
 * the global DbShellStatus. Titles, rows and click keys come from the same ordered cells, which
 * keeps the columns aligned when the sort key changes. An edit reads the current record, fills the
 * controls, stores them back into the buffer, sets the record length, writes, and then moves the
 * list to the result.
 */
#include "refdata/callbackground.h"

#include "components/globrout.h"
#include "components/lookhelpers.h"
#include "components/tagfields.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "refdata/reftable.h"

#include <algorithm>
#include <cstdio>

bool (*CallDataSearchHook)(std::string& call) = nullptr;

namespace {

constexpr int32_t CallDataHelp = 310110012;

std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

std::string CallOfBuffer() {
    return GetShortStr(CallDataBuffer->Callsign, 14);
}

// The columns in their default order: callsign, name, DIG, AGCW, ExCall, MF, DOK, LDK, memberships.
enum TColumn { ColCall, ColName, ColDig, ColAgcw, ColExCall, ColMf, ColDok, ColLdk, ColMember };

// The result is an index into DefaultCells. Keys without a case here give ColCall, which
// OrderedCells takes as "nothing to move"; it handles the membership keys 8 to 13 itself before
// calling this.
TColumn FirstColumnOfKey(uint16_t keyNr) {
    switch (keyNr) {
    case 2:
        return ColDig;
    case 3:
        return ColAgcw;
    case 4:
        return ColExCall;
    case 6:
        return ColMf;
    case 7:
        return ColDok;
    case 14:
        return ColLdk;
    default:
        return ColCall;
    }
}

// One column of the list. Key 0 marks a column that has no sort key of its own, as the name column
// does.
struct TCell {
    std::string Row, Title;
    uint8_t Key = 0;
};

// The cells of the buffer's record (rows) or of the titles, in default order.
std::vector<TCell> DefaultCells(bool withRecord) {
    // The first eight cells must be pushed in the order of TColumn, because OrderedCells uses
    // those values as indexes into this vector.
    std::vector<TCell> cells;
    // Without a record the tags are not read at all, so titles can be built whatever the buffer
    // holds.
    auto tag = [withRecord](uint8_t t) { return withRecord ? ExtraFieldGet(t) : std::string(); };
    cells.push_back({withRecord ? CallOfBuffer() : "", PadRight("CALL", 11), 1});
    cells.push_back({withRecord ? ApplyNameCase(ExtraFieldGet(5)) : "", PadRight("Name", 21), 0});
    cells.push_back({tag(1), PadRight("DIG", 6), 2});
    cells.push_back({tag(2), PadRight("AGCW", 6), 3});
    cells.push_back({tag(3), PadRight("EXCALL", 11), 4});
    cells.push_back({tag(6), PadRight(std::string("MF") + "Nr", 6), 6});
    cells.push_back({withRecord ? ExtraField(7) : "", Area1Caption, 7});
    cells.push_back({tag(21), Area2Caption, 14});
    // Hidden memberships are left out, so the index of a membership cell is not fixed: with the
    // first one off, the second sits at index 8. Tag and key run in parallel; m = 2 gives tag 17
    // and key 10.
    for (int m = 0; m < 6; ++m)
        if (MemberFieldVisible[static_cast<size_t>(m)])
            cells.push_back({tag(static_cast<uint8_t>(15 + m)), MemberFieldNames[static_cast<size_t>(m)],
                             static_cast<uint8_t>(8 + m)});
    return cells;
}

std::vector<TCell> OrderedCells(uint16_t keyNr, bool withRecord) {
    std::vector<TCell> cells = DefaultCells(withRecord);
    // The membership cell is built anew instead of being looked up, since its position depends on
    // which memberships are visible and it may not be among the default cells.
    if (keyNr >= 8 && keyNr <= 13) {
        const size_t m = static_cast<size_t>(keyNr - 8);
        TCell first{withRecord ? ExtraFieldGet(static_cast<uint8_t>(15 + m)) : "",
                    Cut(MemberFieldNames[m], 11), static_cast<uint8_t>(keyNr)};
        cells.insert(cells.begin(), first);
        return cells;
    }
    const TColumn firstCol = FirstColumnOfKey(keyNr);
    if (firstCol != ColCall) {
        // The cell is copied before the erase, which would invalidate a reference to it. For key 6
        // the index is 5: MF goes to the front and the callsign becomes the second column.
        const TCell moved = cells[firstCol];
        cells.erase(cells.begin() + firstCol);
        cells.insert(cells.begin(), moved);
    }
    return cells;
}

// The record has a variable length worked out from its tags, so this has to run after the last tag
// is changed and before the record is added or updated.
void SetCallLength() {
    CallDataFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallDataBuffer)));
}

// Builds the key for the list's current sorting from the buffer, so a record found or stored
// through another key is still located. The record reference tells apart records that share a key
// value. With an empty key or a failed status there is nothing to go to and the list is only
// redrawn.
void GotoBufferRecord(TkdBrow& brow) {
    std::string key;
    CallDataFile->BuildKey(brow.GetKeyNr(), key);
    if (DbShellStatus == 0 && !key.empty())
        brow.GotoKey(key, CallDataFile->CurrentRef());
    else
        brow.Refresh();
}

// For a change the caller must have read the record into the buffer already. False means either
// that the dialog was cancelled or that the store failed.
bool RunDialog(TkdBrow& brow, bool change) {
    THGEingabe dialog;
    if (change) {
        dialog.lCaption2.SetCaption("Eintrag \xE4ndern");
        dialog.ShowRecord();
    }
    if (dialog.ShowModal() != mrOk) return false;
    // The buffer may still hold the record last read, so a new entry starts from a cleared one.
    // Doing this only after OK leaves the buffer alone when the operator cancels.
    if (!change) CallDataFile->ClearRecord();
    dialog.StoreRecord();
    SetCallLength();
    if (change)
        CallDataFile->UpdateRecord();
    else
        CallDataFile->AddRecord();
    if (!StoreSucceeded()) {
        brow.Refresh();
        return false;
    }
    GotoBufferRecord(brow);
    return true;
}

// An empty text is not a number here, which protects the std::stoi call in BirthDisplayText.
bool IsDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::vector<std::string> CallDataSortEntries() {
    // These seven entries have fixed positions that match the Keys table in CallDataSortKey;
    // change both together.
    std::vector<std::string> entries{"Call", "DIG", "AGCW", "ExCall", "MF", Area1Caption, Area2Caption};
    for (size_t m = 0; m < 6; ++m)
        if (MemberFieldVisible[m]) entries.push_back(MemberFieldNames[m]);
    return entries;
}

// Memberships are recognised by their text, because hidden ones shift the positions: with the
// first membership off, the second stands at position 7 but still yields key 9. The other entries
// are resolved by position. The result is 0 when neither text nor position fits.
int CallDataSortKey(int position, const std::string& entry, std::string& lowKey) {
    lowKey.clear();
    int key = 0;
    for (int m = 0; m < 6; ++m)
        if (!entry.empty() && entry == MemberFieldNames[static_cast<size_t>(m)]) key = 8 + m;
    // Position 6 goes through the table even if its label equals a membership name, so the second
    // area label leads to key 14.
    if (key == 0 || position == 6) {
        static constexpr int Keys[] = {1, 2, 3, 4, 6, 7, 14};
        if (position < 0 || position > 6) return key;
        key = Keys[position];
    }
    // A blank sorts before a digit or letter, so a key made only of blanks lies below these
    // values. For a five-character key that is five blanks against four blanks and "1". Sorting by
    // callsign needs no lower limit.
    switch (key) {
    case 1:
        break;
    case 2:
    case 3:
    case 6:
        lowKey = "    1";
        break;
    case 4:
        lowKey = std::string(9, ' ') + "A";
        break;
    case 7:
        lowKey = "  1";
        break;
    default:
        lowKey = std::string(9, ' ') + "1";
        break;
    }
    return key;
}

// A semicolon follows each cell, empty ones included, so the row has as many separators as the
// header built for the same key.
std::string CallDataRowText(uint16_t keyNr) {
    std::string row;
    for (const TCell& cell : OrderedCells(keyNr, true))
        row += cell.Row + ";";
    return row;
}

std::string CallDataHeaderText(uint16_t keyNr) {
    std::string header;
    for (const TCell& cell : OrderedCells(keyNr, false))
        header += cell.Title + ";";
    return PadRight(header, 255);
}

std::string CallDataFooterText(uint16_t keyNr) {
    switch (keyNr) {
    case 2:
        return std::string("DIG-") + "Nr";
    case 3:
        return std::string("AGCW-") + "Nr";
    case 4:
        return "EXCALL";
    case 6:
        return std::string("MF") + "Nr";
    case 7:
    case 14:
        return "DOK";
    default:
        return "CALL";
    }
}

// Slots behind the last column stay 0. At most 15 cells arise: eight fixed ones, six memberships
// and the extra one placed in front when sorting by a membership.
std::array<uint8_t, 50> CallDataColumnKeys(uint16_t keyNr) {
    std::array<uint8_t, 50> keys{};
    const std::vector<TCell> cells = OrderedCells(keyNr, false);
    for (size_t i = 0; i < cells.size() && i < keys.size(); ++i)
        keys[i] = cells[i].Key;
    return keys;
}

std::string CallDataSearchKey(const std::string& text, uint16_t keyNr) {
    const std::string upper = UpperCaseDe(text);
    return keyNr == 6 ? PadLeft(upper, 5) : upper;
}

// Prefers the full date and falls back to the year alone when the date tag is not a valid date.
// Returns an empty text if neither can be used.
std::string BirthDisplayText(const std::string& dateTag, const std::string& yearTag) {
    int day = 0, month = 0, year = 0;
    if (ParseDatePicture("dd.mm.yyyy", dateTag, day, month, year) && IsValidDMY(day, month, year)) {
        // Old records kept the birth year apart and a placeholder year in the date.
        if ((year == 2019 || year == 2020) && IsDigits(yearTag) && yearTag.size() <= 2)
            year = std::stoi((year == 2019 ? "19" : "20") + yearTag);
        // Years after 2020 are moved back a century, so 2063 is shown as 1963.
        if (year > 2020) year -= 100;
        char text[16];
        std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
        return text;
    }
    std::string y = yearTag;
    // A single digit gets a leading zero so that the text comparison below works: "7" becomes "07"
    // and then 2007, while "63" becomes 1963. The border value "19" itself gives 2019.
    if (y.size() == 1) y = "0" + y;
    if (y.size() == 2) return (y > "19" ? "19" : "20") + y;
    if (y.size() == 4) return y;
    return "";
}

// The length is tested again after completion, so the completed text decides which tag is used.
// The other tag is emptied in both branches, so an old year cannot linger beside a new date. A
// blank input empties both.
void StoreBirthText(const std::string& typed) {
    std::string text = TrimBlanks(typed);
    if (text.size() > 4) text = CompleteDateText(text);
    if (text.size() < 5) {
        ExtraFieldPut(14, text);
        ExtraFieldPut(11, "");
    } else {
        ExtraFieldPut(11, text);
        ExtraFieldPut(14, "");
    }
}

bool CallDataBrowOpen(TkdBrow& brow) {
    return brow.OpenOnFile(CallDataFile, 1, 0, 0, "", "");
}

void CallDataBrowBuildRow(TkdBrow& brow, RowRec& row) {
    // The row may arrive without any string, and slot 0 must exist before it is assigned.
    if (row.Strings.empty()) row.Strings.resize(1);
    row.Strings[0] = CallDataRowText(brow.GetKeyNr());
}

// All parts are derived from the same key number. This has to run again after the sort key
// changes, or titles and click keys no longer match the rows.
void CallDataBrowSetHeaderFooter(TkdBrow& brow) {
    const uint16_t key = brow.GetKeyNr();
    brow.SetHeaderFooter(CallDataHeaderText(key), CallDataFooterText(key), CallDataColumnKeys(key),
                         std::array<uint8_t, 50>{});
}

void CallDataBrowInitSortList(TkdBrow& brow) {
    // Clearing first keeps repeated calls from doubling the entries. The order must stay that of
    // CallDataSortEntries, since the chosen index is later passed on as the position.
    brow.SortCombo.ClearItems();
    for (const std::string& entry : CallDataSortEntries())
        brow.SortCombo.AddItem(entry);
}

int CallDataBrowSortList2Key(TkdBrow& brow, int index, std::string& lowKey, std::string& highKey) {
    highKey.clear();
    const std::vector<std::string>& items = brow.SortCombo.Items();
    // An index outside the list, such as -1 for no selection, gives an empty entry, and
    // CallDataSortKey then matches no membership name.
    const std::string entry = index >= 0 && index < static_cast<int>(items.size()) ? items[index] : "";
    return CallDataSortKey(index, entry, lowKey);
}

bool CallDataEdit(TkdBrow& brow) {
    // ReadCurrent brings the selected record into the buffer, from which the dialog is filled.
    if (CallDataFile == nullptr || !brow.ReadCurrent()) return false;
    return RunDialog(brow, true);
}

bool CallDataNew(TkdBrow& brow) {
    if (CallDataFile == nullptr) return false;
    if (brow.GetKeyNr() != 1) {
        ShowInfo("Neueintr\xE4ge sind nur m\xF6glich, wenn die Liste nach \"Call\" sortiert ist.");
        return false;
    }
    return RunDialog(brow, false);
}

bool CallDataDelete(TkdBrow& brow) {
    if (CallDataFile == nullptr || !brow.ReadCurrent()) return false;
    // The callsign in the question comes from the record just read, so the operator confirms
    // exactly the one that is deleted next.
    if (!AskYesNo("Call " + CallOfBuffer() + " l\xF6schen?")) return false;
    CallDataFile->DeleteRecord(3);
    GotoBufferRecord(brow);
    return true;
}

// The lookup uses the callsign key with the call padded to its width of 10, whatever the list is
// sorted by; GotoBufferRecord then translates the hit into the current sorting. A missing hook, a
// cancelled search or a call not found ends in a plain refresh.
void CallDataSearch(TkdBrow& brow) {
    std::string call;
    if (CallDataFile != nullptr && CallDataSearchHook != nullptr && CallDataSearchHook(call)) {
        CallDataFile->ReadFind(1, PadStr(call, 10));
        if (DbShellStatus == 0) {
            GotoBufferRecord(brow);
            return;
        }
    }
    brow.Refresh();
}

// ---- the dialog ----

THGEingabe::THGEingabe() {
    SetName("HGEingabe");
    SetCaption("Eingabe Hintergrunddaten");
    SetPosition(poDesktopCenter);
    SetClientSize(640, 520);
    lCaption1.SetBounds(10, 8, 600, 20);
    lCaption1.SetCaption("Call-Hintergrunddaten");
    lCaption1.Font().SetStyle(fsBold);
    lCaption2.SetBounds(10, 28, 600, 16);
    lCaption2.SetCaption("neuer Eintrag");
    struct TField {
        TLabel* Label;
        std::string Caption;
        TControl* Edit;
        int Left, Top, Width;
    };
    const std::vector<TField> fields{
        {&lCall, "Call", &eCall, 10, 56, 120},
        {&lName, "Name", &eName, 10, 84, 200},
        {&lDIG, "DIG", &eDIG, 10, 112, 80},
        {&lAGCW, "AGCW", &eAGCW, 10, 140, 80},
        {&lMF, "MF", &eMF, 10, 168, 80},
        {&lDOK, Area1Caption, &eDOK, 10, 196, 100},
        {&lLDK, Area2Caption, &eLDK, 10, 224, 100},
        {&lLocator, "Locator", &eLocator, 10, 252, 80},
        {&lBirth, "Birth", &eBirth, 10, 280, 100},
        {&lExCall, "ExCall", &eExCall, 330, 56, 120},
        {&lExCall2, "ExCall2", &eExCall2, 330, 84, 120},
        {&lExCall3, "ExCall3", &eExCall3, 330, 112, 120},
    };
    for (const TField& f : fields) {
        // The label sits 3 lower than its edit field, and the edit field starts 105 to the right
        // of the label.
        f.Label->SetBounds(f.Left, f.Top + 3, 100, 16);
        f.Label->SetCaption(f.Caption);
        f.Edit->SetBounds(f.Left + 105, f.Top, f.Width, 22);
    }
    eCall.SetMaxLength(10);
    eDIG.SetMaxLength(5);
    eAGCW.SetMaxLength(5);
    eExCall.SetMaxLength(9);
    eName.SetMaxLength(255);
    eDOK.SetMaxLength(8);
    eLDK.SetMaxLength(8);
    eExCall2.SetMaxLength(10);
    eExCall3.SetMaxLength(10);
    eLocator.SetMaxLength(6);
    eBirth.OnExit = BindEvent(this, &THGEingabe::eBirthExit);
    // Only visible memberships advance the position, so they close up without gaps. With all six
    // on, the last starts at 280 and ends at 302, just above the e-mail label at 316.
    int top = 140;
    for (size_t m = 0; m < 6; ++m) {
        const bool on = MemberFieldVisible[m];
        lM[m].SetBounds(330, top + 3, 100, 16);
        lM[m].SetCaption(MemberFieldNames[m]);
        eM[m].SetBounds(435, top, 120, 22);
        eM[m].SetMaxLength(255);
        lM[m].SetVisible(on);
        eM[m].SetVisible(on);
        if (on) top += 28;
    }
    lEmail.SetBounds(10, 316, 150, 16);
    lEmail.SetCaption("E-Mail/Homepage");
    eEmail.SetBounds(10, 334, 300, 90);
    eEmail.SetMaxLength(255);
    lWeitere.SetBounds(330, 316, 150, 16);
    lWeitere.SetCaption("weitere Daten");
    eWeitere.SetBounds(330, 334, 300, 90);
    eWeitere.SetMaxLength(255);
    // Never shown: it carries the change mark from ShowRecord to StoreRecord.
    eKennung.SetVisible(false);
    btnOk.SetBounds(320, 480, 95, 27);
    btnOk.SetCaption("OK");
    // This button gets no modal result of its own, so btnOkClick can keep the dialog open while
    // the callsign is blank.
    btnOk.OnClick = BindEvent(this, &THGEingabe::btnOkClick);
    btnAbbrechen.SetBounds(425, 480, 95, 27);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(mrCancel);
    btnHilfe.SetBounds(530, 480, 95, 27);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &THGEingabe::btnHilfeClick);
    ApplyColourScheme(*this);
    Active = this;
    DoCreate();
}

THGEingabe::~THGEingabe() {
    // Cleared only if it still points here, so a dialog created later keeps its entry.
    if (Active == this) Active = nullptr;
}

void THGEingabe::btnOkClick(TObject*) {
    if (TrimBlanks(eCall.Text()).empty()) return;
    SetModalResult(mrOk);
}

void THGEingabe::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(CallDataHelp);
}

// Up to four characters count as a year and are left as typed. StoreBirthText completes the date
// again, so storing does not depend on this handler having run.
void THGEingabe::eBirthExit(TObject*) {
    const std::string text = TrimBlanks(eBirth.Text());
    if (text.size() > 4) eBirth.SetText(CompleteDateText(text));
}

void THGEingabe::ShowRecord() {
    eCall.SetText(CallOfBuffer());
    // The name is shown as stored, without the case adjustment of the list, so saving an untouched
    // field does not rewrite it.
    eName.SetText(ExtraFieldGet(5));
    eAGCW.SetText(ExtraFieldGet(2));
    eDIG.SetText(ExtraFieldGet(1));
    eMF.SetText(ExtraFieldGet(6));
    eDOK.SetText(ExtraField(7));
    eExCall.SetText(ExtraFieldGet(3));
    eLocator.SetText(ExtraFieldGet(10));
    eBirth.SetText(BirthDisplayText(ExtraFieldGet(11), ExtraFieldGet(14)));
    eExCall2.SetText(ExtraFieldGet(8));
    eExCall3.SetText(ExtraFieldGet(9));
    eEmail.SetText(ExtraFieldGet(12));
    eWeitere.SetText(ExtraFieldGet(13));
    for (size_t m = 0; m < 6; ++m)
        eM[m].SetText(ExtraFieldGet(static_cast<uint8_t>(15 + m)));
    eLDK.SetText(ExtraFieldGet(21));
    eKennung.SetText(ExtraFieldGet(4));
}

// Name, e-mail and further data keep their case; the other typed texts are stored in upper case.
// The membership loop includes hidden fields, which ShowRecord has filled too, so their values
// survive an edit.
void THGEingabe::StoreRecord() {
    PutShortStr(CallDataBuffer->Callsign, 14, Cut(UpperCaseDe(TrimBlanks(eCall.Text())), 14));
    ExtraFieldPut(5, eName.Text());
    ExtraFieldPut(2, UpperCaseDe(eAGCW.Text()));
    ExtraFieldPut(1, UpperCaseDe(eDIG.Text()));
    ExtraFieldPut(6, UpperCaseDe(eMF.Text()));
    ExtraFieldPut(7, UpperCaseDe(eDOK.Text()));
    ExtraFieldPut(3, UpperCaseDe(eExCall.Text()));
    ExtraFieldPut(10, UpperCaseDe(eLocator.Text()));
    StoreBirthText(eBirth.Text());
    ExtraFieldPut(8, UpperCaseDe(eExCall2.Text()));
    ExtraFieldPut(9, UpperCaseDe(eExCall3.Text()));
    ExtraFieldPut(12, eEmail.Text());
    ExtraFieldPut(13, eWeitere.Text());
    for (size_t m = 0; m < 6; ++m)
        ExtraFieldPut(static_cast<uint8_t>(15 + m), UpperCaseDe(eM[m].Text()));
    ExtraFieldPut(21, UpperCaseDe(eLDK.Text()));
    const std::string mark = TrimBlanks(eKennung.Text());
    // A record without a mark becomes "Z", the mark ExportCallChanges selects by; a mark already
    // present is kept.
    ExtraFieldPut(4, mark.empty() ? "Z" : mark);
}
