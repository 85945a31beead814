/*
 * Lists the station set-ups in a browser window and lets the operator add, change and delete them.
 * TStationen hands the generic editor a table of functions, and these share one record buffer,
 * StationBuffer. To change or delete, ReadCurrent first brings the selected record into that
 * buffer; the dialog is filled from it and written back to it after OK. The browser is then moved
 * to the key built from the buffer.
 */
#include "refdata/stationen.h"

#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "refdata/reftable.h"

#include <algorithm>

namespace {

// Offsets of the length bytes. Each field takes 1 + 255 bytes, so 7 + 256 = 263, 263 + 256 = 519
// and 519 + 256 = 775.
constexpr int PowerOffset = 7, AntennaOffset = 263, TrxOffset = 519, RemarkOffset = 775;

std::string Field(int offset) {
    return RecText(StationBuffer, offset, 255);
}

// Builds the key of the browser's current sort order from the record buffer and moves the browser
// there. Without a usable key the page is only redrawn.
void GotoBufferRecord(TkdBrow& brow) {
    std::string key;
    StationFile->BuildKey(brow.GetKeyNr(), key);
    if (DbShellStatus == 0 && !key.empty())
        brow.GotoKey(key, StationFile->CurrentRef());
    else
        brow.Refresh();
}

// For a change the caller must have read the record into StationBuffer. The buffer is not written
// before OK, so cancelling leaves it as it was.
bool RunDialog(TkdBrow& brow, bool change) {
    TStationEingabeQv3 dialog;
    if (change) {
        dialog.lCaption2.SetCaption("Station \xE4ndern");
        dialog.eNr.SetText(StationNumber());
        dialog.eTRX.SetText(Field(TrxOffset));
        dialog.eAnt.SetText(Field(AntennaOffset));
        dialog.ePwr.SetText(Field(PowerOffset));
        dialog.eBem.SetText(Field(RemarkOffset));
    }
    if (dialog.ShowModal() != mrOk) return false;
    // Clears what the last record left in the buffer, including the reserved bytes that no field
    // below overwrites. A change keeps those bytes instead.
    if (!change) StationFile->ClearRecord();
    // The key is unique on the upper-case number, so a1 and A1 are the same station.
    SetRecText(StationBuffer, 4, 2, UpperCaseDe(dialog.eNr.Text()));
    SetRecText(StationBuffer, TrxOffset, 255, dialog.eTRX.Text());
    SetRecText(StationBuffer, AntennaOffset, 255, dialog.eAnt.Text());
    SetRecText(StationBuffer, PowerOffset, 255, dialog.ePwr.Text());
    SetRecText(StationBuffer, RemarkOffset, 255, dialog.eBem.Text());
    if (change)
        StationFile->UpdateRecord();
    else
        StationFile->AddRecord();
    // The table refused the record, but the buffer still holds the new texts; the browser is
    // therefore redrawn rather than moved to their key.
    if (!StoreSucceeded()) {
        brow.Refresh();
        return false;
    }
    GotoBufferRecord(brow);
    return true;
}

TRefTableOps Ops() {
    TRefTableOps ops;
    ops.Open = &OpenStationFile;
    ops.Close = &CloseStationFile;
    ops.BrowOpen = &StationBrowOpen;
    ops.BuildRow = &StationBrowBuildRow;
    // The wrapper fixes the narrow columns, since this entry takes a function with the browser as
    // its one argument.
    ops.SetHeaderFooter = [](TkdBrow& brow) { StationBrowSetHeaderFooter(brow, false); };
    ops.InitSortList = &StationBrowInitSortList;
    ops.SortList2Key = &StationBrowSortList2Key;
    ops.PickValue = &StationNumber;
    ops.NewRecord = &StationNewRecord;
    ops.EditRecord = &StationEditRecord;
    ops.DeleteRecord = &StationDeleteRecord;
    return ops;
}

} // namespace

std::string StationNumber() {
    return RecText(StationBuffer, 4, 2);
}

bool StationBrowOpen(TkdBrow& brow) {
    return brow.OpenOnFile(StationFile, 1, 0, 0, "", "");
}

void StationBrowBuildRow(RowRec& row) {
    if (row.Strings.empty()) row.Strings.resize(1);
    // Shown as TRX, antenna, power, although the record stores the power first.
    const std::string text = " " + StationNumber() + ";" + Field(TrxOffset) + ";" + Field(AntennaOffset) +
                             ";" + Field(PowerOffset) + ";" + Field(RemarkOffset);
    // Full fields would give 1 + 2 + 4 * 255 + 4 separators = 1027 characters. The cut at 255
    // takes the remark first, as it stands last.
    row.Strings[0] = text.substr(0, std::min<size_t>(text.size(), 255));
}

// The leading blank and the order of the columns must match StationBrowBuildRow. The narrow texts
// come to 153 characters and the wide ones to 198; the blanks fill the line up to 255.
std::string StationHeaderText(bool wide) {
    const int w = wide ? 30 : 15;
    const std::string header = " " + PadRight("Nr", 3) + ";" + PadRight("TRX", w) + ";" + PadRight("ANT", w) +
                               ";" + PadRight("Pwr", w) + ";" + PadRight("Bemerkung", 100) +
                               std::string(255, ' ');
    return header.substr(0, 255);
}

void StationBrowSetHeaderFooter(TkdBrow& brow, bool wide) {
    brow.SetHeaderFooter(StationHeaderText(wide), " Nr", std::array<uint8_t, 50>{},
                         std::array<uint8_t, 50>{});
}

void StationBrowInitSortList(TkdBrow& brow) {
    brow.SortCombo.ClearItems();
    brow.SortCombo.AddItem("Nr");
}

int StationBrowSortList2Key(int index, std::string& lowKey, std::string& highKey) {
    lowKey.clear();
    highKey.clear();
    // 0 stands for no key; the empty bounds leave the list unlimited.
    return index == 0 ? 1 : 0;
}

bool StationNewRecord(TkdBrow& brow) {
    return RunDialog(brow, false);
}

bool StationEditRecord(TkdBrow& brow) {
    // ReadCurrent must come first, as the dialog takes its texts from the buffer; if it fails, no
    // dialog opens.
    return brow.ReadCurrent() && RunDialog(brow, true);
}

bool StationDeleteRecord(TkdBrow& brow) {
    if (!brow.ReadCurrent()) return false;
    if (!AskYesNo("Station " + StationNumber() + " l\xF6schen?")) return false;
    StationFile->DeleteRecord(3);
    GotoBufferRecord(brow);
    return true;
}

TStationEingabeQv3::TStationEingabeQv3() {
    SetName("StationEingabeQv3");
    SetCaption("Eingabe Station");
    SetPosition(poDesktopCenter);
    SetClientSize(420, 280);
    lCaption1.SetBounds(10, 8, 400, 18);
    lCaption1.SetCaption("Stationsdaten");
    lCaption1.Font().SetStyle(fsBold);
    lCaption2.SetBounds(10, 28, 400, 16);
    lCaption2.SetCaption("neue Station");
    struct TRow {
        TLabel* Label;
        const char* Caption;
        TControl* Field;
        int Top;
    };
    for (const TRow& row :
         {TRow{&lNr, "Nummer", &eNr, 56}, TRow{&lTRX, "TRX", &eTRX, 84}, TRow{&lAnt, "Ant", &eAnt, 112},
          TRow{&lPwr, "Pwr", &ePwr, 140}, TRow{&lBem, "Bemerkung", &eBem, 168}}) {
        row.Label->SetBounds(10, row.Top + 3, 90, 16);
        row.Label->SetCaption(row.Caption);
        row.Field->SetBounds(100, row.Top, 300, 22);
    }
    // Has to follow the loop, which gave this field the common width of 300.
    eNr.SetWidth(50);
    eNr.SetMaxLength(2);
    for (TkdEdit* e : {&eTRX, &eAnt, &ePwr})
        e->SetMaxLength(255);
    // Also after the loop, which set 22. The memo now ends at 168 + 50 = 218, above the buttons at
    // 240.
    eBem.SetHeight(50);
    eBem.SetMaxLength(255);
    BitBtn4.SetBounds(200, 240, 95, 27);
    BitBtn4.SetCaption("OK");
    BitBtn4.OnClick = BindEvent(this, &TStationEingabeQv3::BitBtn1Click);
    BitBtn3.SetBounds(305, 240, 95, 27);
    BitBtn3.SetCaption("Abbrechen");
    BitBtn3.SetModalResult(mrCancel);
    ApplyColourScheme(*this);
    Active = this;
    DoCreate();
}

TStationEingabeQv3::~TStationEingabeQv3() {
    // Another dialog may have registered itself since; its pointer must stay.
    if (Active == this) Active = nullptr;
}

void TStationEingabeQv3::BitBtn1Click(TObject*) {
    // With a blank number the click does nothing and the dialog stays open.
    if (!TrimBlanks(eNr.Text()).empty()) SetModalResult(mrOk);
}

TStationen::TStationen() : TRefEditor("Stationen", "Stationen", Ops()) {}
