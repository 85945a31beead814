/*
 * Binds two reference tables that share one record layout, DOK and LDK, to a list browser, and
 * adds an entry dialog, a search form and a pick window. An area number chooses the table: 2 is
 * LDK, everything else is DOK, and the Dok and Ldk functions merely fix that number. All
 * operations meet in one record buffer per table: a read fills it, the dialog writes into it, the
 * file stores it, and a key built from it puts the browser back on the record. The table has to be
 * open first, and an existing row has to be read into the buffer before it is changed or deleted.
 */
#include "refdata/dokedit.h"

#include "components/kdbrowprint.h"
#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/inputhelpers.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "refdata/reftable.h"

#include <algorithm>

namespace {

TDbFile*& AreaFileRef(int area) {
    return area == 2 ? LdkFile : DokFile;
}

std::string RecNumber(const uint8_t* r) {
    return RecText(r, AreaNumberOffset, 10);
}
std::string RecName(const uint8_t* r) {
    return RecText(r, AreaNameOffset, 255);
}
std::string RecRemark(const uint8_t* r) {
    return RecText(r, AreaRemarkOffset, 255);
}
std::string RecDxcc(const uint8_t* r) {
    return RecText(r, AreaDxccOffset, 6);
}

std::string AreaCaption(int area) {
    return area == 2 ? Area2Caption : Area1Caption;
}

// Moves the browser onto the record in the buffer, in its current order.
void GotoBufferRecord(TkdBrow& brow, TDbFile* file) {
    // The record reference goes along with the key because several records can share a key, such
    // as the same name in two DXCC areas. If no key can be built, the browser only redraws.
    std::string key;
    file->BuildKey(brow.GetKeyNr(), key);
    if (DbShellStatus == 0 && !key.empty())
        brow.GotoKey(key, file->CurrentRef());
    else
        brow.Refresh();
}

// Fills the dialog and, on OK, the record buffer. True when the operator confirmed.
bool RunEntryDialog(int area, bool change, const std::vector<std::string>& dxccList,
                    std::string& currentDxcc) {
    // This is the table's shared buffer, not a copy. It stays untouched until the operator
    // confirms, so cancelling leaves the record as it was read.
    uint8_t* r = AreaBuffer(area);
    TLDKEingabeQv3 dialog(area);
    dialog.eDXCC.SetItems(dxccList);
    if (change) {
        dialog.lCaption2.SetCaption("Eintrag \xE4ndern");
        dialog.eNr.SetText(RecNumber(r));
        dialog.eName.SetText(OemToAnsiUmlauts(RecName(r)));
        dialog.eBem.SetText(RecRemark(r));
    }
    // A change preselects the DXCC stored in the record, a new entry the one used last.
    const int index = DxccChoiceIndex(dxccList, change ? RecDxcc(r) : currentDxcc);
    dialog.eDXCC.SetItemIndex(index);
    if (dialog.ShowModal() != mrOk) return false;
    // Only a new entry starts from a cleared record. A change keeps the bytes of the record that
    // the dialog does not show.
    if (!change) AreaFile(area)->ClearRecord();
    SetRecText(r, AreaNumberOffset, 10, UpperCaseDe(dialog.eNr.Text()));
    SetRecText(r, AreaNameOffset, 255, dialog.eName.Text());
    SetRecText(r, AreaRemarkOffset, 255, dialog.eBem.Text());
    const std::string text = dialog.eDXCC.Text();
    // The prefix is taken from the first 10 characters of the choice, trimmed and cut to the 6 the
    // field holds: "DL" followed by eight blanks and a country name gives "DL".
    const std::string dxcc = TrimBlanks(text.substr(0, std::min<size_t>(text.size(), 10))).substr(0, 6);
    SetRecText(r, AreaDxccOffset, 6, dxcc);
    // Handed back to the caller, so the next new entry opens with the same DXCC.
    currentDxcc = dxcc;
    r[AreaMarkOffset] = 'Z';
    return true;
}

} // namespace

TDbFile* AreaFile(int area) {
    return AreaFileRef(area);
}

uint8_t* AreaBuffer(int area) {
    return area == 2 ? LdkBuffer : DokBuffer;
}

// With a prefix the browser opens on key 3 (DXCC, then number) and the prefix is both the low and
// the high limit, so just that DXCC is listed. Without one it opens on key 1, by number, with
// empty limits.
bool AreaBrowOpen(TkdBrow& brow, int area, const std::string& dxccPrefix) {
    if (!dxccPrefix.empty()) return brow.OpenOnFile(AreaFileRef(area), 3, 0, 0, dxccPrefix, dxccPrefix);
    return brow.OpenOnFile(AreaFileRef(area), 1, 0, 0, "", "");
}

// Builds the browser line from the record in r. The semicolons separate the columns and must stay
// in step with AreaHeaderText: DXCC, number, name, remark. The line is cut at 255 characters,
// which shortens a long remark first.
std::string AreaRowText(const uint8_t* r) {
    const std::string row =
        " " + RecDxcc(r) + ";" + RecNumber(r) + ";" + ApplyNameCase(RecName(r)) + ";" + RecRemark(r);
    return row.substr(0, std::min<size_t>(row.size(), 255));
}

// The header is padded well past its limit and then cut to 255 characters, so the remark column
// takes whatever is left. For LDK the columns before it use 8 + 11 + 31 = 50 characters, leaving
// 205; for DOK the name is 20 wider, leaving 185.
std::string AreaHeaderText(int area) {
    std::string header = " DXCC  ;" + PadRight("Nr", 10) + ";";
    if (area == 2)
        header += PadRight("Name", 30) + ";" + "Bemerkung" + std::string(255, ' ');
    else
        header += PadRight("Name", 50) + ";" + PadRight("Bemerkung", 255);
    return header.substr(0, 255);
}

void AreaBrowSetHeaderFooter(TkdBrow& brow, int area) {
    // One entry per column in header order: DXCC has key 3, number key 1, name key 2. The remark
    // stays 0, as no key sorts by it.
    std::array<uint8_t, 50> keys{};
    keys[0] = 3;
    keys[1] = 1;
    keys[2] = 2;
    brow.SetHeaderFooter(AreaHeaderText(area), "", keys, std::array<uint8_t, 50>{});
}

// The order of the names is the order of the keys 1 to 4; AreaBrowSortList2Key turns a position
// into a key number by adding one.
void AreaBrowInitSortList(TkdBrow& brow) {
    brow.SortCombo.ClearItems();
    for (const char* name : {"Nr", "Name", "DXCC / Nr", "DXCC / Name"})
        brow.SortCombo.AddItem(name);
}

// Position 0 gives key 1 and position 3 gives key 4; a position outside the list, such as -1 for
// no selection, gives 0. Both limits come back empty.
int AreaBrowSortList2Key(int index, std::string& lowKey, std::string& highKey) {
    lowKey.clear();
    highKey.clear();
    return index >= 0 && index < 4 ? index + 1 : 0;
}

// Keys 3 and 4 begin with the DXCC in 6 characters, so the limit has to precede the typed text.
// With the limit "DL", typing "f05" searches "DL", four blanks and "F05" on key 3, but plain "F05"
// on key 1.
std::string AreaSearchKey(const std::string& text, uint16_t keyNr, const std::string& dxccLimit) {
    const std::string upper = UpperCaseDe(text);
    return keyNr == 3 || keyNr == 4 ? PadStr(dxccLimit, 6) + upper : upper;
}

// Returns true only when the record was stored. After a failed store the browser is redrawn and
// keeps no trace of the entry, while currentDxcc already holds the DXCC chosen in the dialog.
bool AreaNewRecord(TkdBrow& brow, int area, const std::vector<std::string>& dxccList,
                   std::string& currentDxcc) {
    if (!RunEntryDialog(area, false, dxccList, currentDxcc)) return false;
    AreaFile(area)->AddRecord();
    if (!StoreSucceeded()) {
        brow.Refresh();
        return false;
    }
    GotoBufferRecord(brow, AreaFile(area));
    return true;
}

bool AreaEditRecord(TkdBrow& brow, int area, const std::vector<std::string>& dxccList,
                    std::string& currentDxcc) {
    // Loads the selected row into the buffer, from which the dialog is filled. Without a current
    // row there is nothing to change.
    if (!brow.ReadCurrent()) return false;
    if (!RunEntryDialog(area, true, dxccList, currentDxcc)) return false;
    AreaFile(area)->UpdateRecord();
    if (!StoreSucceeded()) {
        brow.Refresh();
        return false;
    }
    // The change may have altered the number, name or DXCC and so moved the record in the current
    // order; the browser follows it to its new place.
    GotoBufferRecord(brow, AreaFile(area));
    return true;
}

// The row is read first because both the question and the deletion refer to the record in the
// buffer. False means there was no row or the operator declined.
bool AreaDeleteRecord(TkdBrow& brow, int area) {
    if (!brow.ReadCurrent()) return false;
    if (!AskYesNo("Eintrag " + RecNumber(AreaBuffer(area)) + " l\xF6schen?")) return false;
    AreaFile(area)->DeleteRecord(3);
    // The key is built from what the buffer holds after the deletion, so the browser is sent to
    // the place in the order where the record stood.
    GotoBufferRecord(brow, AreaFile(area));
    return true;
}

// Fills the block for a from-to range over the number. It refuses with false unless the browser is
// sorted by key 1, because a range of numbers is contiguous only in that order.
bool AreaPrintRange(TListPrintRange& block, TkdBrow& brow, int area) {
    if (brow.GetKeyNr() != 1) return false;
    block.ListName =
        area == 2 ? std::string("LDK") : Area1Name.substr(0, std::min<size_t>(Area1Name.size(), 8));
    block.Kind = 1;
    // Points into the shared record buffer, so the value seen there is the number of whichever
    // record was read last.
    block.ValuePtr = AreaBuffer(area) + AreaNumberOffset;
    block.PadLength = 8;
    block.Caption = LangStr("Nr", "No");
    block.Flag1 = 1;
    block.StopBeyondTo = true;
    block.SeekStart = true;
    block.Flag2 = 1;
    return true;
}

void AreaExtendedSearch(TkdBrow& brow, int area, const std::vector<std::string>& dxccList,
                        std::string& currentDxcc) {
    TLDKSucheForm form(area);
    form.eDXCC.SetItems(dxccList);
    form.eDXCC.SetItemIndex(DxccChoiceIndex(dxccList, currentDxcc));
    TLDKSucheForm::Active = &form;
    const int result = form.ShowModal();
    TLDKSucheForm::Active = nullptr;
    if (result != mrOk) return;
    // The DXCC choice is taken over before the hit row is looked at, so it changes currentDxcc
    // even when no hit is selected. "All" clears it.
    if (form.ealle.Checked()) {
        currentDxcc.clear();
    } else if (form.eDXCC.ItemIndex() >= 0) {
        currentDxcc = DxccOfChoice(form.eDXCC.Items()[static_cast<size_t>(form.eDXCC.ItemIndex())]);
    }
    const int row = form.egrid.Row();
    // Hits occupy the rows 1 to HitRows(); row 0 or a row beyond the hits selects nothing.
    if (row < 1 || row > form.HitRows()) return;
    const std::vector<std::string> cells = form.RowCells(row);
    TDbFile* file = AreaFile(area);
    // Cells 1 and 2 are the DXCC and the number, padded to 6 and 8 characters to form key 3. If
    // the record no longer exists, the browser stays where it is.
    file->ReadFind(3, PadStr(TrimBlanks(cells[1]), 6) + PadStr(TrimBlanks(cells[2]), 8));
    if (DbShellStatus == 0) GotoBufferRecord(brow, file);
}

// ---- the DOK and LDK names ----

bool DokBrowOpen(TkdBrow& brow, const std::string& dxccPrefix) {
    return AreaBrowOpen(brow, 1, dxccPrefix);
}
// Describes the record now in DokBuffer, so it has to be read before the row is built. The text
// needs one string slot, which is created when the row comes without any.
void DokBrowBuildRow(RowRec& row) {
    if (row.Strings.empty()) row.Strings.resize(1);
    row.Strings[0] = AreaRowText(DokBuffer);
}
void DokBrowSetHeaderFooter(TkdBrow& brow) {
    AreaBrowSetHeaderFooter(brow, 1);
}
void DokBrowInitSortList(TkdBrow& brow) {
    AreaBrowInitSortList(brow);
}
int DokBrowSortList2Key(int index, std::string& lowKey, std::string& highKey) {
    return AreaBrowSortList2Key(index, lowKey, highKey);
}
bool DokNewRecord(TkdBrow& brow, const std::vector<std::string>& dxccList, std::string& currentDxcc) {
    return AreaNewRecord(brow, 1, dxccList, currentDxcc);
}
bool DokEditRecord(TkdBrow& brow, const std::vector<std::string>& dxccList, std::string& currentDxcc) {
    return AreaEditRecord(brow, 1, dxccList, currentDxcc);
}
bool DokDeleteRecord(TkdBrow& brow) {
    return AreaDeleteRecord(brow, 1);
}
// This and LdkPrintRange carry no area parameter, so PrintList can pass either one as a plain
// function pointer.
bool DokPrintRange(TListPrintRange& block, TkdBrow& brow) {
    return AreaPrintRange(block, brow, 1);
}
void DokExtendedSearch(TkdBrow& brow, const std::vector<std::string>& dxccList, std::string& currentDxcc) {
    AreaExtendedSearch(brow, 1, dxccList, currentDxcc);
}
bool LdkBrowOpen(TkdBrow& brow, const std::string& dxccPrefix) {
    return AreaBrowOpen(brow, 2, dxccPrefix);
}
void LdkBrowBuildRow(RowRec& row) {
    if (row.Strings.empty()) row.Strings.resize(1);
    row.Strings[0] = AreaRowText(LdkBuffer);
}
void LdkBrowSetHeaderFooter(TkdBrow& brow) {
    AreaBrowSetHeaderFooter(brow, 2);
}
void LdkBrowInitSortList(TkdBrow& brow) {
    AreaBrowInitSortList(brow);
}
int LdkBrowSortList2Key(int index, std::string& lowKey, std::string& highKey) {
    return AreaBrowSortList2Key(index, lowKey, highKey);
}
bool LdkNewRecord(TkdBrow& brow, const std::vector<std::string>& dxccList, std::string& currentDxcc) {
    return AreaNewRecord(brow, 2, dxccList, currentDxcc);
}
bool LdkEditRecord(TkdBrow& brow, const std::vector<std::string>& dxccList, std::string& currentDxcc) {
    return AreaEditRecord(brow, 2, dxccList, currentDxcc);
}
bool LdkDeleteRecord(TkdBrow& brow) {
    return AreaDeleteRecord(brow, 2);
}
bool LdkPrintRange(TListPrintRange& block, TkdBrow& brow) {
    return AreaPrintRange(block, brow, 2);
}
void LdkExtendedSearch(TkdBrow& brow, const std::vector<std::string>& dxccList, std::string& currentDxcc) {
    AreaExtendedSearch(brow, 2, dxccList, currentDxcc);
}

// ---- entry dialog ----

TLDKEingabeQv3::TLDKEingabeQv3(int area) {
    SetName("LDKEingabeQv3");
    SetPosition(poDesktopCenter);
    SetClientSize(420, 260);
    SetCaption(area == 2 ? "Eingabe " + Area2Caption : Area1Caption);
    lCaption1.SetBounds(10, 8, 400, 18);
    lCaption1.SetCaption(AreaCaption(area));
    lCaption1.Font().SetStyle(fsBold);
    lCaption2.SetBounds(10, 28, 400, 16);
    lCaption2.SetCaption("neuer Eintrag");
    struct TRow {
        TLabel* Label;
        const char* Caption;
        TControl* Field;
        int Top;
    };
    // The loop gives all fields the same size; the narrower number field and the taller remark
    // field are set after it and would be overwritten if moved before it.
    for (const TRow& row : {TRow{&lNr, "Nummer", &eNr, 56}, TRow{&lName, "Name", &eName, 84},
                            TRow{&lDXCC, "DXCC", &eDXCC, 112}, TRow{&lBem, "Bemerkung", &eBem, 140}}) {
        row.Label->SetBounds(10, row.Top + 3, 90, 16);
        row.Label->SetCaption(row.Caption);
        row.Field->SetBounds(100, row.Top, 300, 22);
    }
    // The input limits equal the field lengths RunEntryDialog writes, so nothing typed is cut when
    // it is stored.
    eNr.SetMaxLength(10);
    eNr.SetWidth(120);
    eName.SetMaxLength(255);
    eBem.SetMaxLength(255);
    eBem.SetHeight(60);
    BitBtn4.SetBounds(200, 220, 95, 27);
    BitBtn4.SetCaption("OK");
    // OK has no modal result of its own. The click handler decides whether the dialog may close.
    BitBtn4.OnClick = BindEvent(this, &TLDKEingabeQv3::BitBtn1Click);
    BitBtn3.SetBounds(305, 220, 95, 27);
    BitBtn3.SetCaption("Abbrechen");
    BitBtn3.SetModalResult(mrCancel);
    ApplyColourScheme(*this);
    Active = this;
    DoCreate();
}

TLDKEingabeQv3::~TLDKEingabeQv3() {
    // Clears the pointer only if it still refers to this dialog, so a dialog opened later keeps
    // its entry.
    if (Active == this) Active = nullptr;
}

// Number and name are required. If either is blank the dialog simply stays open, so a caller that
// gets mrOk can rely on both.
void TLDKEingabeQv3::BitBtn1Click(TObject*) {
    if (TrimBlanks(eNr.Text()).empty() || TrimBlanks(eName.Text()).empty()) return;
    SetModalResult(mrOk);
}

// ---- extended search ----

TLDKSucheForm::TLDKSucheForm(int area)
    : TRefSucheForm(AreaCaption(area) + " - Datenbank",
                    "Es wird in den Datenfeldern \"Nummer\", \"Name\" und \"Bemerkung\" gesucht.", true,
                    FuzzyAreaOffset,
                    {{"Treffer", 59, {0, 7}},
                     {"DXCC", 52, {7, 13}},
                     {"Nummer", 57, {16, 26}},
                     {"Name", 167, {29, 79}},
                     {"Bemerkung", 183, {82, 0}}}),
      FArea(area) {}

// Walks the whole table in number order; each read refills the buffer behind r. The loop ends at
// the first read that sets a status, or early when KeepGoing says stop.
void TLDKSucheForm::ScanTable() {
    const std::string search = SearchText();
    const std::string filter = DxccFilter();
    TDbFile* file = AreaFile(FArea);
    const uint8_t* r = AreaBuffer(FArea);
    for (file->ReadFirst(1); DbShellStatus == 0; file->ReadNext(1)) {
        if (!KeepGoing()) break;
        // The filter is compared at 10 characters, so the 6-character DXCC is padded to match. An
        // empty filter lets every record through.
        if (!filter.empty() && PadStr(RecDxcc(r), 10) != filter) continue;
        int percent = 0;
        bool direct = false;
        if (!SearchFields(search, {RecNumber(r), RecName(r), RecRemark(r)}, Fuzzy(), percent, direct))
            continue;
        // The widths must match the column ranges given in the constructor. After a score of 7
        // characters the DXCC fills 7 to 13, the number 16 to 26, the name 29 to 79, with three
        // blanks between them, and the remark starts at 82.
        AddHit(SearchScoreText(Fuzzy(), direct, percent) + PadStr(RecDxcc(r), 6) + "   " +
               PadStr(RecNumber(r), 10) + "   " + PadStr(RecName(r), 50) + "   " + RecRemark(r));
    }
}

// Finds the record again through key 3, since a hit row keeps only text and no record reference.
// If the lookup fails, nothing is deleted.
void TLDKSucheForm::DeleteRowRecord(const std::vector<std::string>& cells) {
    TDbFile* file = AreaFile(FArea);
    file->ReadFind(3, PadStr(TrimBlanks(cells[1]), 6) + PadStr(TrimBlanks(cells[2]), 8));
    if (DbShellStatus == 0) file->DeleteRecord(0);
}

// ---- the pick window ----

TAreaEditor::TAreaEditor(int area, const std::string& dxccPrefix)
    : DxccLimit(PadStr(dxccPrefix, 6)), FArea(area) {
    SetName(area == 2 ? "LDKEditor" : "DOKEditor");
    SetCaption("DOK-Editor");
    SetPosition(poDesktopCenter);
    // Lets the form see keys before the focused control does, which FormKeyDown needs for Escape
    // and for the browser keys.
    SetKeyPreview(true);
    SetClientSize(620, 420);
    Brow.SetName("Brow");
    Panel1.SetName("Panel1");
    Panel1.SetBevelOuter(bvNone);
    btnSuche.SetCaption("erweiterte Suche");
    btnSuche.SetBounds(10, 8, 130, 27);
    btnSuche.OnClick = BindEvent(this, &TAreaEditor::btnSucheClick);
    // The literal is split because a hex escape takes in all hex digits that follow; unsplit, the
    // "be" would become part of the character code.
    btnEnde.SetCaption("\xDC"
                       "bernehmen");
    btnEnde.SetModalResult(mrOk);
    btnEnde.SetWidth(100);
    btnEnde.SetHeight(27);
    btnEnde.OnClick = BindEvent(this, &TAreaEditor::btnEndeClick);
    btnAbbruch.SetCaption("Abbrechen");
    btnAbbruch.SetModalResult(mrCancel);
    btnAbbruch.SetWidth(100);
    btnAbbruch.SetHeight(27);
    eDXCCtemp.SetVisible(false);
    Brow.OnBuildRow = [this](RowRec& row) {
        if (row.Strings.empty()) row.Strings.resize(1);
        row.Strings[0] = AreaRowText(AreaBuffer(FArea));
    };
    Brow.OnSetHeaderFooter = [this] { AreaBrowSetHeaderFooter(Brow, FArea); };
    Brow.OnInitSortList = [this] { AreaBrowInitSortList(Brow); };
    Brow.OnSortList2Key = [](int i, std::string& low, std::string& high) {
        return AreaBrowSortList2Key(i, low, high);
    };
    // Reads DxccLimit at the time of the search, so a later LimitToDxcc takes effect without
    // binding the callback again.
    Brow.OnSuchFeld2KeyStr = [this] {
        return AreaSearchKey(Brow.SearchEdit.Text(), Brow.GetKeyNr(), DxccLimit);
    };
    OnCreate = BindEvent(this, &TAreaEditor::FormCreate);
    OnKeyDown = BindEvent(this, &TAreaEditor::FormKeyDown);
    OnResize = BindEvent(this, &TAreaEditor::FormResize);
    // A table that cannot be opened closes the window at once.
    OnShow = [this](TObject*) {
        if (!FOpen)
            SetModalResult(mrCancel);
        else
            Brow.SearchEdit.SetFocus();
    };
    FormResize(this);
    // Comes last because it triggers FormCreate, which opens the table and shows the first page
    // through the browser callbacks set above.
    DoCreate();
}

TAreaEditor::~TAreaEditor() {
    FormDestroy();
}

void TAreaEditor::FormCreate(TObject*) {
    CurrentDxcc = OwnDxccPrefix;
    SetCaption(AreaCaption(FArea) + " - Liste");
    if (!(FArea == 2 ? OpenLdkFile() : OpenDokFile())) return;
    // Set before the browser is opened, so that FormDestroy closes the file even if opening the
    // browser throws. In that case the message is shown and the window stays without a list.
    FOpen = true;
    eDXCCtemp.SetItems(DxccChoiceList());
    try {
        AreaBrowOpen(Brow, FArea, DxccLimit);
        Brow.FirstPage();
    } catch (const std::exception& e) {
        ShowInfo(e.what());
    }
}

// Closes only a table this window opened itself. Clearing FOpen first makes a second call do
// nothing.
void TAreaEditor::FormDestroy() {
    if (!FOpen) return;
    FOpen = false;
    if (FArea == 2)
        CloseLdkFile();
    else
        CloseDokFile();
}

// Shows one DXCC only: sorts by key 3, sets the padded prefix as both limits and jumps to its
// first entry. Before the table is open, only the limit is remembered.
void TAreaEditor::LimitToDxcc(const std::string& dxccPrefix) {
    DxccLimit = PadStr(dxccPrefix, 6);
    if (!FOpen || !Brow.Engine) return;
    Brow.SetKeyNr(3);
    Brow.SetKeyRange(DxccLimit, DxccLimit);
    Brow.GotoKey(DxccLimit, 0);
}

void TAreaEditor::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (Key == VK_ESCAPE) {
        SetModalResult(mrCancel);
        // Marks the key as handled so that no control processes Escape a second time.
        Key = 0;
        return;
    }
    if (FocusInside(*this, Brow)) Brow.PanelKeyDown(Key, Shift);
}

void TAreaEditor::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    constexpr int PanelHeight = 44;
    // The height is held at 0 or more, because a window lower than the button bar would give a
    // negative one.
    Brow.SetBounds(0, 0, width, std::max(height - PanelHeight, 0));
    Panel1.SetBounds(0, std::max(height - PanelHeight, 0), width, PanelHeight);
    // Cancel is placed first because the accept button is measured from its left edge. At a width
    // of 620 they start at 510 and 400.
    btnAbbruch.SetBounds(width - 10 - btnAbbruch.Width(), 8, btnAbbruch.Width(), btnAbbruch.Height());
    btnEnde.SetBounds(btnAbbruch.Left() - 10 - btnEnde.Width(), 8, btnEnde.Width(), btnEnde.Height());
}

// Reads the selected row again, so PickedNumber comes from the record and not from the displayed
// text. With no row to read the window still closes with mrOk and PickedNumber is empty, which the
// caller has to allow for.
void TAreaEditor::btnEndeClick(TObject*) {
    PickedNumber.clear();
    if (FOpen && Brow.ReadCurrent()) PickedNumber = RecNumber(AreaBuffer(FArea));
    SetModalResult(mrOk);
}

void TAreaEditor::BrowBrowDoppelKlick() {
    btnEndeClick(&btnEnde);
}

void TAreaEditor::BrowBrowEnter() {
    btnEndeClick(&btnEnde);
}

void TAreaEditor::btnSucheClick(TObject*) {
    if (FOpen) AreaExtendedSearch(Brow, FArea, eDXCCtemp.Items(), CurrentDxcc);
}

// CurrentDxcc is passed by reference and updated by the dialog, so several entries for one DXCC
// can be made in a row without choosing it again.
void TAreaEditor::btnNeuClick(TObject*) {
    if (FOpen) AreaNewRecord(Brow, FArea, eDXCCtemp.Items(), CurrentDxcc);
}

void TAreaEditor::btnAendernClick(TObject*) {
    if (FOpen) AreaEditRecord(Brow, FArea, eDXCCtemp.Items(), CurrentDxcc);
}

void TAreaEditor::btnLoeschenClick(TObject*) {
    if (FOpen) AreaDeleteRecord(Brow, FArea);
}

// False when the table is not open. The range function handed over accepts only the order by
// number.
bool TAreaEditor::PrintList() {
    if (!FOpen) return false;
    return PrintBrowList(Brow, FArea == 2 ? &LdkPrintRange : &DokPrintRange);
}
