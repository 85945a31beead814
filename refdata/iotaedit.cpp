/*
 * Supplies the row text, sort choices, entry dialog, print range and extended search of the IOTA
 * table, and hands the table operations to the shared editor as function pointers. The methods
 * meet in one record buffer, IotaBuffer: a read fills it, the dialog copies fields out of it and
 * back, and the store call writes it to the table. DbShellStatus tells whether an engine call
 * worked, so it has to be tested before the next one. After a store the browser is placed by a key
 * built from that same buffer.
 */
#include "refdata/iotaedit.h"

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

std::string RecReference(const uint8_t* r) {
    return RecText(r, 4, 20);
}
std::string RecName(const uint8_t* r) {
    return RecText(r, 25, 255);
}
std::string RecRemark(const uint8_t* r) {
    return RecText(r, 281, 255);
}

std::string Cut255(const std::string& text) {
    return text.substr(0, std::min<size_t>(text.size(), 255));
}

// Builds the key of the browser's current sort order from the buffer, so the list finds the record
// whether it is sorted by number or by name. Without a usable key it just redraws.
void GotoBufferRecord(TkdBrow& brow) {
    std::string key;
    IotaFile->BuildKey(brow.GetKeyNr(), key);
    if (DbShellStatus == 0 && !key.empty())
        brow.GotoKey(key, IotaFile->CurrentRef());
    else
        brow.Refresh();
}

// The buffer is written after OK alone, so a cancelled dialog leaves the record as it was read.
bool RunEntryDialog(bool change) {
    uint8_t* r = IotaBuffer;
    TIOTAEingabe dialog;
    if (change) {
        dialog.lCaption2.SetCaption("Eintrag \xE4ndern");
        dialog.eNr.SetText(RecReference(r));
        dialog.eName.SetText(RecName(r));
        dialog.eBem.SetText(RecRemark(r));
    }
    if (dialog.ShowModal() != mrOk) return false;
    // Wipes what the last read left behind, so a new record carries no bytes of another one.
    if (!change) IotaFile->ClearRecord();
    SetRecText(r, 4, 20, UpperCaseDe(dialog.eNr.Text()));
    SetRecText(r, 25, 255, dialog.eName.Text());
    SetRecText(r, 281, 255, dialog.eBem.Text());
    r[537] = 'Z';
    return true;
}

TRefTableOps IotaOps() {
    TRefTableOps ops;
    ops.Open = &OpenIotaFile;
    ops.Close = &CloseIotaFile;
    ops.BrowOpen = &IotaBrowOpen;
    ops.BuildRow = &IotaBrowBuildRow;
    ops.SetHeaderFooter = &IotaBrowSetHeaderFooter;
    ops.InitSortList = &IotaBrowInitSortList;
    ops.SortList2Key = &IotaBrowSortList2Key;
    ops.PickValue = &IotaReference;
    ops.NewRecord = &IotaNewRecord;
    ops.EditRecord = &IotaEditRecord;
    ops.DeleteRecord = &IotaDeleteRecord;
    ops.PrintRange = &IotaPrintRange;
    ops.ExtendedSearch = &IotaExtendedSearch;
    return ops;
}

} // namespace

std::string IotaReference() {
    return RecReference(IotaBuffer);
}

// Counts characters after trimming and does not look at the pattern: "EU-005" has 6 and passes,
// "EU-5" has 4 and does not.
bool IotaEntryComplete(const std::string& reference, const std::string& name) {
    const size_t n = TrimBlanks(reference).size();
    return n >= 5 && n <= 7 && !TrimBlanks(name).empty();
}

bool IotaBrowOpen(TkdBrow& brow) {
    const bool ok = brow.OpenOnFile(IotaFile, 1, 0, 0, "", "");
    brow.NoDrag = true;
    return ok;
}

// ApplyNameCase affects the display only; the stored name stays. A reference of 6 and a name of 30
// characters use 39 with the blank and the semicolons, which leaves 216 of the 255 for the remark.
void IotaBrowBuildRow(RowRec& row) {
    if (row.Strings.empty()) row.Strings.resize(1);
    const uint8_t* r = IotaBuffer;
    row.Strings[0] = Cut255(" " + RecReference(r) + ";" + ApplyNameCase(RecName(r)) + ";" + RecRemark(r));
}

std::string IotaHeaderText() {
    return Cut255(" " + PadRight("Nr", 10) + ";" + PadRight("Name", 50) + ";" + PadRight("Bemerkung", 255));
}

void IotaBrowSetHeaderFooter(TkdBrow& brow) {
    std::array<uint8_t, 50> keys{};
    keys[0] = 1;
    keys[1] = 2;
    brow.SetHeaderFooter(IotaHeaderText(), "", keys, std::array<uint8_t, 50>{});
}

void IotaBrowInitSortList(TkdBrow& brow) {
    brow.SortCombo.ClearItems();
    brow.SortCombo.AddItem("Nr");
    brow.SortCombo.AddItem("Name");
}

// Entry 0 gives key 1, entry 1 gives key 2, anything else 0. Both bounds are emptied, so no range
// limits the list.
int IotaBrowSortList2Key(int index, std::string& lowKey, std::string& highKey) {
    lowKey.clear();
    highKey.clear();
    return index >= 0 && index < 2 ? index + 1 : 0;
}

bool IotaNewRecord(TkdBrow& brow) {
    if (!RunEntryDialog(false)) return false;
    IotaFile->AddRecord();
    if (!StoreSucceeded()) {
        brow.Refresh();
        return false;
    }
    GotoBufferRecord(brow);
    return true;
}

bool IotaEditRecord(TkdBrow& brow) {
    // ReadCurrent has to come first: it loads the selected row into the buffer from which the
    // dialog takes its fields.
    if (!brow.ReadCurrent() || !RunEntryDialog(true)) return false;
    IotaFile->UpdateRecord();
    if (!StoreSucceeded()) {
        brow.Refresh();
        return false;
    }
    GotoBufferRecord(brow);
    return true;
}

bool IotaDeleteRecord(TkdBrow& brow) {
    if (!brow.ReadCurrent()) return false;
    if (!AskYesNo("IOTA " + IotaReference() + " l\xF6schen?")) return false;
    IotaFile->DeleteRecord(3);
    GotoBufferRecord(brow);
    return true;
}

// A range needs the order by number, so another sort is refused before the block is touched.
// ValuePtr points into the record buffer and therefore follows each record read; the 6 is the
// length of key 1.
bool IotaPrintRange(TListPrintRange& block, TkdBrow& brow) {
    if (brow.GetKeyNr() != 1) return false;
    block.ListName = "IOTA";
    block.Kind = 1;
    block.ValuePtr = IotaBuffer + 4;
    block.PadLength = 6;
    block.Caption = LangStr("Nr", "No");
    block.Flag1 = 1;
    block.StopBeyondTo = true;
    block.SeekStart = true;
    block.Flag2 = 1;
    return true;
}

void IotaExtendedSearch(TkdBrow& brow) {
    TIOTASucheForm form;
    TIOTASucheForm::Active = &form;
    const int result = form.ShowModal();
    TIOTASucheForm::Active = nullptr;
    if (result != mrOk) return;
    const int row = form.egrid.Row();
    if (row < 1 || row > form.HitRows()) return;
    IotaFile->ReadFind(1, PadStr(TrimBlanks(form.RowCells(row)[1]), 6));
    if (DbShellStatus == 0) GotoBufferRecord(brow);
}

TIOTAEingabe::TIOTAEingabe() {
    SetName("IOTAEingabe");
    SetCaption("Eingabe IOTA");
    SetPosition(poDesktopCenter);
    SetClientSize(420, 230);
    lCaption1.SetBounds(10, 8, 400, 18);
    lCaption1.SetCaption("IOTA / LH");
    lCaption1.Font().SetStyle(fsBold);
    lCaption2.SetBounds(10, 28, 400, 16);
    lCaption2.SetCaption("neuer Eintrag");
    lNr.SetBounds(10, 59, 90, 16);
    lNr.SetCaption("Nummer");
    eNr.SetBounds(100, 56, 120, 22);
    eNr.SetMaxLength(8);
    lName.SetBounds(10, 87, 90, 16);
    lName.SetCaption("Name");
    eName.SetBounds(100, 84, 300, 22);
    eName.SetMaxLength(255);
    lBem.SetBounds(10, 115, 90, 16);
    lBem.SetCaption("Bemerkung");
    eBem.SetBounds(100, 112, 300, 60);
    eBem.SetMaxLength(255);
    BitBtn1.SetBounds(200, 190, 95, 27);
    BitBtn1.SetCaption("OK");
    // OK has no modal result of its own, so the click handler decides whether the dialog closes.
    BitBtn1.OnClick = BindEvent(this, &TIOTAEingabe::BitBtn1Click);
    BitBtn2.SetBounds(305, 190, 95, 27);
    BitBtn2.SetCaption("Abbrechen");
    BitBtn2.SetModalResult(mrCancel);
    ApplyColourScheme(*this);
    Active = this;
    DoCreate();
}

TIOTAEingabe::~TIOTAEingabe() {
    if (Active == this) Active = nullptr;
}

void TIOTAEingabe::BitBtn1Click(TObject*) {
    if (IotaEntryComplete(eNr.Text(), eName.Text())) SetModalResult(mrOk);
}

// The pairs are start and end in the text ScanTable builds: score to 7, number to 17, three
// blanks, name from 20 to 70, three blanks, remark from 73. Both places must change together.
TIOTASucheForm::TIOTASucheForm()
    : TRefSucheForm("IOTA-Datenbank",
                    "Es wird in den Datenfeldern \"Nummer\", \"Name\" und \"Bemerkung\" gesucht.", false,
                    FuzzyIotaOffset,
                    {{"Treffer", 59, {0, 7}},
                     {"Nummer", 78, {7, 17}},
                     {"Name", 195, {20, 70}},
                     {"Bemerkung", 167, {73, 0}}}) {}

void TIOTASucheForm::ScanTable() {
    const std::string search = SearchText();
    const uint8_t* r = IotaBuffer;
    for (IotaFile->ReadFirst(1); DbShellStatus == 0; IotaFile->ReadNext(1)) {
        if (!KeepGoing()) break;
        int percent = 0;
        bool direct = false;
        if (!SearchFields(search, {RecReference(r), RecName(r), RecRemark(r)}, Fuzzy(), percent, direct))
            continue;
        AddHit(SearchScoreText(Fuzzy(), direct, percent) + PadStr(RecReference(r), 10) + "   " +
               PadStr(RecName(r), 50) + "   " + RecRemark(r));
    }
}

// cells[1] is the number column, padded to 6 as key 1 needs. Nothing is deleted unless that read
// finds the record.
void TIOTASucheForm::DeleteRowRecord(const std::vector<std::string>& cells) {
    IotaFile->ReadFind(1, PadStr(TrimBlanks(cells[1]), 6));
    if (DbShellStatus == 0) IotaFile->DeleteRecord(0);
}

TIOTAEditor::TIOTAEditor() : TRefEditor("IOTAEditor", "IOTA", IotaOps()) {}
