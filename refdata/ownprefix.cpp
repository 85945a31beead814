/*
 * Shows the operator's own prefix entries in a sortable browser and lets them be added, changed,
 * deleted and printed. The browser's key number decides nearly everything visible: column order,
 * titles, footer and the value used for a print range. OwnPrefixBuffer is the shared record: rows
 * are built from it, and the dialog is filled from it and stores into it before the file writes
 * it. Edit and delete therefore read the current row into it first, and after a successful change
 * the browser is positioned by the key built from it.
 */
#include "refdata/ownprefix.h"

#include "components/kdbrowprint.h"
#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "refdata/reftable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t OwnPrefixDialogHelp = 310110013;

std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

// The columns after the empty first one, by key.
std::string ColumnOrder(uint16_t keyNr) {
    switch (keyNr) {
    case 2:
        return "dpciklN";
    case 4:
        return "cpdikln";
    case 5:
        return "ipdckln";
    case 6:
        return "knpdcil";
    case 7:
        return "npdcikl";
    case 9:
        return "wpdcikn";
    default:
        return "pdcikln";
    }
}

std::string CellText(const TPrefixRecord& e, char field, bool first) {
    switch (field) {
    case 'p': {
        const std::string p = GetShortStr(e.Prefix, 6);
        return first ? Cut(p, 15) : p;
    }
    case 'd': {
        const std::string d = GetShortStr(e.DxccPrefix, 6);
        return first ? Cut(d, 10) : d;
    }
    case 'c':
        return GetShortStr(e.CqZone, 2);
    case 'i':
        return GetShortStr(e.ItuZone, 2);
    case 'k':
        return GetShortStr(e.Continent, 2);
    case 'l':
        return GetShortStr(e.Locator, 6) + " ";
    case 'n':
    case 'N':
        return Cut(GetShortStr(e.CountryName, 30), 50);
    case 'w':
        return GetShortStr(e.WaePrefix, 6);
    default:
        return "";
    }
}

// Each title is padded to the field's length plus one: 6 gives 7, 2 gives 3, 30 gives 31. A
// changed field length needs its title changed too.
std::string TitleText(char field) {
    switch (field) {
    case 'p':
        return PadRight("Call", 7);
    case 'd':
        return PadRight("DXCC", 7);
    case 'c':
        return PadRight("CQ", 3);
    case 'i':
        return PadRight("IT", 3);
    case 'k':
        return PadRight("Co", 3);
    case 'l':
        return PadRight("Loc", 7);
    case 'n':
    case 'N':
        return PadRight("Land", 31);
    case 'w':
        return PadRight("WAE", 7);
    default:
        return "";
    }
}

// Builds the key for the browser's present sort order and passes the record reference with it, as
// several entries can share a key such as the same CQ zone. Without a usable key the browser is
// only refreshed.
void GotoBufferRecord(TkdBrow& brow) {
    std::string key;
    OwnPrefixFile->BuildKey(brow.GetKeyNr(), key);
    if (DbShellStatus == 0 && !key.empty())
        brow.GotoKey(key, OwnPrefixFile->CurrentRef());
    else
        brow.Refresh();
}

// For a change the buffer must already hold the entry, which OwnPrefixEdit sees to with
// ReadCurrent. False means cancelled or not stored.
bool RunDialog(TkdBrow& brow, bool change) {
    TPrefEingabeEig dialog;
    if (change) {
        dialog.lCaption2.SetCaption("Eintrag \xE4ndern");
        dialog.ShowEntry(*OwnPrefixBuffer);
    }
    if (dialog.ShowModal() != mrOk) return false;
    // Cleared only after OK, so that cancelling leaves the buffer alone, and before StoreEntry, so
    // that fields the dialog does not show keep nothing of the record read last.
    if (!change) OwnPrefixFile->ClearRecord();
    dialog.StoreEntry(*OwnPrefixBuffer);
    if (change)
        OwnPrefixFile->UpdateRecord();
    else
        OwnPrefixFile->AddRecord();
    // The buffer now holds values that were not stored, so the browser is refreshed instead of
    // being sent to their key.
    if (!StoreSucceeded()) {
        brow.Refresh();
        return false;
    }
    GotoBufferRecord(brow);
    return true;
}

} // namespace

int OwnPrefixSortKey(int position) {
    // The positions follow the entries of OwnPrefixBrowInitSortList and must stay in that order.
    // Position 2 ("CQZ") gives key 4 and position 6 ("WAE") key 9; a position outside 0 to 6 gives
    // key 1.
    static constexpr int Keys[] = {1, 2, 4, 5, 6, 7, 9};
    return position >= 0 && position < 7 ? Keys[position] : 1;
}

// The two blanks are the empty first column, and each cell follows a ";". With key 4, zone 14,
// prefix and DXCC "DL", ITU 28, continent "EU", locator "JO50AA" and country "Germany", the row is
// "  ;14;DL;DL;28;EU;JO50AA ;Germany".
std::string OwnPrefixRowText(const TPrefixRecord& entry, uint16_t keyNr) {
    std::string row = "  ";
    bool first = true;
    for (char field : ColumnOrder(keyNr)) {
        row += ";" + CellText(entry, field, first);
        first = false;
    }
    return row;
}

std::string OwnPrefixHeaderText(uint16_t keyNr) {
    std::string header = "  ";
    for (char field : ColumnOrder(keyNr))
        header += ";" + TitleText(field);
    return PadRight(header, 255);
}

std::string OwnPrefixFooterText(uint16_t keyNr) {
    switch (keyNr) {
    case 2:
        return "DXCC";
    case 4:
        return "WAZ";
    case 5:
        return "ITU";
    case 6:
        return "Kontinent";
    case 7:
        return "Land";
    case 9:
        return "WAE";
    default:
        return "Call";
    }
}

bool OwnPrefixBrowOpen(TkdBrow& brow) {
    // Opens on key 1, which is also what the first entry of the sort list selects.
    return brow.OpenOnFile(OwnPrefixFile, 1, 0, 0, "", "");
}

// Takes the record from the shared buffer, so the browser must have read this row's entry before
// the call.
void OwnPrefixBrowBuildRow(TkdBrow& brow, RowRec& row) {
    if (row.Strings.empty()) row.Strings.resize(1);
    row.Strings[0] = OwnPrefixRowText(*OwnPrefixBuffer, brow.GetKeyNr());
}

void OwnPrefixBrowSetHeaderFooter(TkdBrow& brow) {
    const uint16_t key = brow.GetKeyNr();
    // No column keys: a click on a title does not sort.
    brow.SetHeaderFooter(OwnPrefixHeaderText(key), OwnPrefixFooterText(key), std::array<uint8_t, 50>{},
                         std::array<uint8_t, 50>{});
}

void OwnPrefixBrowInitSortList(TkdBrow& brow) {
    brow.SortCombo.ClearItems();
    for (const char* entry : {"Call", "DXCC", "CQZ", "ITU", "Kontinent", "Land", "WAE"})
        brow.SortCombo.AddItem(entry);
}

// Both bounds are emptied whatever the index, so that none stays from an earlier sort order.
int OwnPrefixBrowSortList2Key(int index, std::string& lowKey, std::string& highKey) {
    lowKey.clear();
    highKey.clear();
    return OwnPrefixSortKey(index);
}

bool OwnPrefixEdit(TkdBrow& brow) {
    if (OwnPrefixFile == nullptr || !brow.ReadCurrent()) return false;
    return RunDialog(brow, true);
}

bool OwnPrefixNew(TkdBrow& brow) {
    if (OwnPrefixFile == nullptr) return false;
    return RunDialog(brow, false);
}

bool OwnPrefixDelete(TkdBrow& brow) {
    // Reading the current row first makes the question below name the entry that is deleted;
    // without a current row nothing is asked.
    if (OwnPrefixFile == nullptr || !brow.ReadCurrent()) return false;
    if (!AskYesNo("Prefix " + GetShortStr(OwnPrefixBuffer->Prefix, 6) + " l\xF6schen?")) return false;
    OwnPrefixFile->DeleteRecord(DmNext);
    GotoBufferRecord(brow);
    return true;
}

// ValuePtr points into the shared buffer and is no copy: what it shows changes with each record
// read there. PadLength is the length of the same field, so the two must be changed together.
bool OwnPrefixPrintSetup(TListPrintRange& block, TkdBrow& brow) {
    block.ListName = "PREFIX";
    block.Kind = 1;
    TPrefixRecord& e = *OwnPrefixBuffer;
    switch (brow.GetKeyNr()) {
    case 2:
        block.ValuePtr = e.DxccPrefix;
        block.PadLength = 6;
        block.Caption = "DXCC";
        break;
    case 4:
        block.ValuePtr = e.CqZone;
        block.PadLength = 2;
        block.Caption = "WAZ";
        break;
    case 5:
        block.ValuePtr = e.ItuZone;
        block.PadLength = 2;
        block.Caption = "ITU";
        break;
    case 6:
        block.ValuePtr = e.Continent;
        block.PadLength = 2;
        block.Caption = LangStr("Kontinent", "Continent");
        break;
    case 7:
        block.ValuePtr = e.CountryName;
        block.PadLength = 30;
        block.Caption = LangStr("Region", "Country");
        break;
    case 9:
        block.ValuePtr = e.WaePrefix;
        block.PadLength = 6;
        block.Caption = "WAE";
        break;
    default:
        block.ValuePtr = e.Prefix;
        block.PadLength = 6;
        block.Caption = LangStr("Pr\xE4"
                                "fix",
                                "Prefix");
        break;
    }
    return true;
}

// ---- the dialog ----

TPrefEingabeEig::TPrefEingabeEig() {
    SetName("PrefEingabeEig");
    SetCaption("Eingabe Call / Prefix");
    SetPosition(poDesktopCenter);
    SetClientSize(460, 400);
    lCaption1.SetBounds(10, 8, 440, 20);
    // Split after \xE4, because the "f" that follows would otherwise be read as part of the hex
    // escape.
    lCaption1.SetCaption("eigener Pr\xE4"
                         "fixeditor");
    lCaption1.Font().SetStyle(fsBold);
    lCaption2.SetBounds(10, 28, 440, 16);
    lCaption2.SetCaption("neuer Eintrag");
    struct TField {
        TLabel* Label;
        const char* Caption;
        TkdEdit* Edit;
        int Top, Width, Max;
    };
    // The last number of each entry limits the input and matches the length StoreEntry cuts to.
    // The gap between the tops 56 and 112 is left for the two radio buttons at 84.
    for (const TField& f :
         {TField{&lCall, "Call / Prefix", &eCall, 56, 90, 6}, TField{&lDXCC, "DXCC", &eDXCC, 112, 90, 6},
          TField{&lCQZ, "CQZ", &eCQZ, 140, 40, 2}, TField{&lITU, "ITU", &eITU, 168, 40, 2},
          TField{&lKontinent, "Kontinent", &eKontinent, 196, 40, 2},
          TField{&lLand, "Land", &eLand, 224, 300, 30}, TField{&lLocator, "Locator", &eLocator, 252, 90, 6},
          TField{&lNotiz, "Notiz", &eNotiz, 280, 300, 24}, TField{&lWAE, "WAE", &eWAE, 308, 90, 6}}) {
        f.Label->SetBounds(10, f.Top + 3, 110, 16);
        f.Label->SetCaption(f.Caption);
        f.Edit->SetBounds(125, f.Top, f.Width, 22);
        f.Edit->SetMaxLength(f.Max);
    }
    rbRufzeichen.SetBounds(125, 84, 110, 20);
    rbRufzeichen.SetCaption("Rufzeichen");
    rbRufzeichen.SetChecked(true);
    rbPrefix.SetBounds(240, 84, 110, 20);
    rbPrefix.SetCaption("Prefix");
    btnOk.SetBounds(140, 360, 95, 27);
    btnOk.SetCaption("OK");
    // RunDialog stores the entry only when ShowModal returns this value.
    btnOk.SetModalResult(mrOk);
    btnAbbrechen.SetBounds(245, 360, 95, 27);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(mrCancel);
    btnHilfe.SetBounds(350, 360, 95, 27);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &TPrefEingabeEig::btnHilfeClick);
    ApplyColourScheme(*this);
    Active = this;
    DoCreate();
}

TPrefEingabeEig::~TPrefEingabeEig() {
    // Cleared only while it still points to this dialog, so that a dialog created later stays
    // registered.
    if (Active == this) Active = nullptr;
}

void TPrefEingabeEig::btnHilfeClick(TObject*) {
    // Without a hook installed the help button does nothing.
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(OwnPrefixDialogHelp);
}

void TPrefEingabeEig::ShowEntry(const TPrefixRecord& e) {
    eCall.SetText(GetShortStr(e.Prefix, 6));
    eDXCC.SetText(GetShortStr(e.DxccPrefix, 6));
    eCQZ.SetText(GetShortStr(e.CqZone, 2));
    eITU.SetText(GetShortStr(e.ItuZone, 2));
    eKontinent.SetText(GetShortStr(e.Continent, 2));
    eLand.SetText(GetShortStr(e.CountryName, 30));
    eLocator.SetText(GetShortStr(e.Locator, 6));
    eNotiz.SetText(GetShortStr(e.Note, 24));
    eWAE.SetText(GetShortStr(e.WaePrefix, 6));
    // Only 'J' marks a prefix; any other value shows as a call sign and is stored as 0 by the next
    // StoreEntry.
    const bool prefix = e.PrefixFlag == 'J';
    rbPrefix.SetChecked(prefix);
    rbRufzeichen.SetChecked(!prefix);
}

// Country name and note keep their case, the other texts are put in upper case. Cutting comes
// after that, so what is stored never exceeds the field. Only the fields of the dialog are
// written; the rest of the record stays as the caller left it.
void TPrefEingabeEig::StoreEntry(TPrefixRecord& e) const {
    PutShortStr(e.Prefix, 6, Cut(UpperCaseDe(eCall.Text()), 6));
    PutShortStr(e.DxccPrefix, 6, Cut(UpperCaseDe(eDXCC.Text()), 6));
    PutShortStr(e.CqZone, 2, Cut(UpperCaseDe(eCQZ.Text()), 2));
    PutShortStr(e.ItuZone, 2, Cut(UpperCaseDe(eITU.Text()), 2));
    PutShortStr(e.Continent, 2, Cut(UpperCaseDe(eKontinent.Text()), 2));
    PutShortStr(e.CountryName, 30, Cut(eLand.Text(), 30));
    PutShortStr(e.Locator, 6, Cut(UpperCaseDe(eLocator.Text()), 6));
    PutShortStr(e.Note, 24, Cut(eNotiz.Text(), 24));
    PutShortStr(e.WaePrefix, 6, Cut(UpperCaseDe(eWAE.Text()), 6));
    e.PrefixFlag = rbPrefix.Checked() ? 'J' : 0;
}
