#include "contest/contestcorr.h"

#include "contest/contestdialogs.h"
#include "contest/contestlayout.h"
#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "platform/vcl/keys.h"

#include <cmath>
#include <exception>

namespace {

constexpr size_t MaxPickerRows = 100;
constexpr size_t ColumnWidthSlots = 20;

// The indexes of the contest QSO file the lists page.
constexpr uint16_t SerialKey = 13;
constexpr uint16_t CallKey = 2;
constexpr uint16_t BandKey = 8;

} // namespace

// ---- band picker ----

std::string ContestBandPickerBands(const TContestDefinition& definition) {
    std::string bands;
    for (char band : definition.Bands)
        if (band != 0 && bands.size() < MaxPickerRows) bands += band;
    return bands;
}

Tstdband::Tstdband(const TContestDefinition& definition) : RowBands(ContestBandPickerBands(definition)) {
    SetName("stdband");
    SetCaption("Band");
    SetClientSize(150, 200);
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);
    listband.SetName("listband");
    listband.SetBounds(8, 8, 134, 184);
    for (char band : RowBands)
        listband.AddItem(BandCodeToText(band, false));
    listband.OnDblClick = BindEvent(this, &Tstdband::listbandDblClick);
    listband.OnKeyDown = BindEvent(this, &Tstdband::FormKeyDown);
    OnKeyDown = BindEvent(this, &Tstdband::FormKeyDown);
    DoCreate();
}

void Tstdband::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        Key = 0;
        SetModalResult(mrCancel);
    } else if (Key == VK_RETURN) {
        Key = 0;
        SetModalResult(mrOk);
    }
}

void Tstdband::listbandDblClick(TObject*) {
    SetModalResult(mrOk);
}

char PickContestBand(TForm*, const TContestDefinition& definition, char band) {
    Tstdband picker(definition);
    for (size_t i = 0; i < picker.RowBands.size(); ++i)
        if (picker.RowBands[i] == band) picker.listband.SetItemIndex(static_cast<int>(i));
    picker.ShowModal();
    // Esc as well: the band log opens for the band highlighted.
    const int row = picker.listband.ItemIndex();
    if (row < 0 || row >= static_cast<int>(picker.RowBands.size())) return 0;
    return BandTextToBandCode(picker.listband.Items()[static_cast<size_t>(row)]);
}

// ---- correction list ----

TKorrekturstd::TKorrekturstd(TForm* owner, int listMode, char band, const TContestDefinition& definition,
                             TContestHeaderRec& header, TContestListCalls calls)
    : ListMode(listMode), Band(band), Definition(definition), FOwner(owner), FHeader(header),
      FCalls(std::move(calls)) {
    SetName("Korrekturstd");
    SetCaption("QSO - Liste (\xC4ndern mit Eingabetaste oder Doppelklick)");
    SetClientSize(760, 480);
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);
    Brow.SetName("Brow");
    Brow.OnBuildRow = BindEvent(this, &TKorrekturstd::BrowBuildRow);
    Brow.OnSetHeaderFooter = BindEvent(this, &TKorrekturstd::BrowSetHeaderFooter);
    Brow.OnBrowColWidths = [this](int column) { return BrowBrowColWidths(column); };
    Brow.OnBrowEnter = BindEvent(this, &TKorrekturstd::BrowBrowEnter);
    Brow.OnBrowDoppelKlick = BindEvent(this, &TKorrekturstd::BrowBrowEnter);
    Brow.OnDatensatz_Loeschen = [this] { return BrowDatensatz_Loeschen(); };
    OnCreate = BindEvent(this, &TKorrekturstd::FormCreate);
    OnResize = BindEvent(this, &TKorrekturstd::FormResize);
    OnKeyDown = BindEvent(this, &TKorrekturstd::FormKeyDown);
    FormResize(this);
    DoCreate();
}

TKorrekturstd::~TKorrekturstd() {
    FormDestroy(this);
}

void TKorrekturstd::FormCreate(TObject*) {
    if (ContestLogFile == nullptr) return;
    uint16_t key = SerialKey;
    std::string low = LongToKey5(1), high = LongToKey5(999999999);
    if (ListMode == clmCallSearch) {
        key = CallKey;
        low = "A";
        high.clear();
    } else if (ListMode == clmBandLog) {
        SetCaption("Band - Log (\xC4ndern mit Eingabetaste oder Doppelklick)");
        Band = PickContestBand(FOwner, Definition, Band);
        key = BandKey;
        low = high = std::string(1, Band);
    }
    try {
        Opened = Brow.OpenOnFile(ContestLogFile, key, 0, 0, low, high);
    } catch (const std::exception& e) {
        ShowInfo(e.what());
        Opened = false;
    }
    if (!Opened) return;
    Brow.SearchEdit.Hide();
    Brow.SearchImage.Hide();
    Brow.SortCombo.Hide();
    Brow.SortLabel.Hide();
    Brow.ToolBar.Hide();
    TCanvas& canvas = Brow.Grid.Canvas();
    canvas.Font.SetName("ARIAL");
    canvas.Font.SetSize(8);
    canvas.Font.SetStyle(fsBold);
    Brow.Grid.SetDefaultRowHeight(static_cast<int>(std::lround(canvas.TextHeight("X") * 1.3)));
    canvas.Font.SetSize(10);
    Brow.Grid.SetFocus();
    if (ListMode == clmCallSearch) {
        TSucheQE search(Brow, ContestLogFile, CallKey);
        search.ShowModal();
    }
    ContestLogFile->ReadLast(Brow.GetKeyNr());
    if (DbShellStatus == 0)
        ShowBufferedRecord();
    else
        Brow.FirstPage();
    Brow.NoDrag = true;
}

void TKorrekturstd::FormDestroy(TObject*) {
    if (!Opened) return;
    Opened = false;
    // The same words serve the logging window's list: widths changed here are its widths too.
    size_t slot = 0;
    for (int c = Brow.Grid.FixedCols(); c < Brow.Grid.ColCount() && slot < ColumnWidthSlots; ++c, ++slot)
        FHeader.ListColumnWidths[slot] = static_cast<uint16_t>(std::max(Brow.Grid.ColWidths(c), 0));
    if (ContestHeaderFile == nullptr) return;
    if (ContestHeaderRec().LogNumber != FHeader.LogNumber) {
        ContestHeaderFile->ReadFind(3, LongToKey5(FHeader.LogNumber));
        if (DbShellStatus != 0) return;
    }
    for (size_t i = 0; i < ColumnWidthSlots; ++i)
        ContestHeaderRec().ListColumnWidths[i] = FHeader.ListColumnWidths[i];
    ContestHeaderFile->UpdateRecord();
}

void TKorrekturstd::FormResize(TObject*) {
    Brow.SetBounds(0, 0, ClientWidth(), ClientHeight());
}

void TKorrekturstd::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    Key = 0;
    SetModalResult(mrCancel);
}

void TKorrekturstd::BrowBuildRow(RowRec& RR) {
    RR.Strings[0] = BuildLogRow(Definition, ContestQsoRec());
}

void TKorrekturstd::BrowSetHeaderFooter() {
    Brow.SetHeaderFooter(BuildLogHeader(Definition), "", {}, {});
}

int TKorrekturstd::BrowBrowColWidths(int column) {
    if (column < 1 || column > static_cast<int>(ColumnWidthSlots)) return 0;
    return FHeader.ListColumnWidths[column - 1];
}

void TKorrekturstd::BrowBrowEnter() {
    if (FCalls.ChangeQso) FCalls.ChangeQso(Brow);
    if (FCalls.OwnerListRefresh) FCalls.OwnerListRefresh();
}

bool TKorrekturstd::BrowDatensatz_Loeschen() {
    if (!FCalls.DeleteQso || !FCalls.DeleteQso(Brow)) return false;
    // After the renumbering the buffer holds a record of the new log: the list stands on it.
    ShowBufferedRecord();
    return false;
}

void TKorrekturstd::ShowBufferedRecord() {
    if (ContestLogFile == nullptr) return;
    std::string key;
    ContestLogFile->BuildKey(Brow.GetKeyNr(), key);
    Brow.GotoKey(key, ContestLogFile->CurrentRef());
}

void ShowContestCorrectionList(TForm* owner, int listMode, char band, const TContestDefinition& definition,
                               TContestHeaderRec& header, const TContestListCalls& calls,
                               std::array<int, 4>& bounds) {
    if (ContestLogFile == nullptr) return;
    // The list reads its rows into the log's buffer, which holds the QSO under entry.
    const TContestQsoRec entry = ContestQsoRec();
    {
        TKorrekturstd list(owner, listMode, band, definition, header, calls);
        if (list.Opened) {
            if (bounds[2] > 0) {
                list.SetPosition(poDesigned);
                list.SetBounds(bounds[0], bounds[1], bounds[2], bounds[3]);
            }
            list.ShowModal();
            bounds = {list.Left(), list.Top(), list.Width(), list.Height()};
        }
    }
    ContestQsoRec() = entry;
}
