/*
 * Shows the QSOs of a contest log in a modal list, by serial number, by call or for one picked
 * band, and passes changes and deletions to calls given by the owner. A common base class opens
 * the browser and handles its events, while derived classes supply row text, header, band choice
 * and stored column widths. Because the base reaches these through virtual methods, opening is
 * started by DoCreate in a derived constructor, and the widths are saved from a derived
 * destructor. Rows are read into the one buffer of ContestLogFile, so the QSO under entry is saved
 * before a list is built and restored after it is destroyed.
 */
#include "contest/contestcorr.h"

#include "contest/contestdialogs.h"
#include "contest/contestlayout.h"
#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/setuprec.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

constexpr size_t MaxPickerRows = 100;
// Width words in the contest log's header; the settings record used by TQsyCorrectionList has ten
// for each index instead.
constexpr size_t ColumnWidthSlots = 20;

// The indexes of the contest QSO file the lists page.
constexpr uint16_t SerialKey = 13;
constexpr uint16_t CallKey = 2;
constexpr uint16_t BandKey = 8;

// The correction lists' column widths in the settings record of QVSETUP2: ten words per index.
constexpr size_t Setup2ColumnArea = 788;
// "*** QSY 10 m ***"
constexpr int QsyMarkerWidth = 16;

} // namespace

// ---- band picker ----

std::string ContestBandPickerBands(const TContestDefinition& definition) {
    // Zero entries are skipped rather than ending the list, so the bands may have gaps. The
    // position in the returned text is also the row number in the picker.
    std::string bands;
    for (char band : definition.Bands)
        if (band != 0 && bands.size() < MaxPickerRows) bands += band;
    return bands;
}

// Row i shows the band in bands[i]: both have to be given in the same order and length, as a
// picked row is translated back by its index alone.
TContestBandPicker::TContestBandPicker(const std::string& name, const std::vector<std::string>& rows,
                                       std::string bands)
    : RowBands(std::move(bands)) {
    SetName(name);
    SetCaption("Band");
    SetClientSize(150, 200);
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);
    listband.SetName("listband");
    listband.SetBounds(8, 8, 134, 184);
    for (const std::string& row : rows)
        listband.AddItem(row);
    listband.OnDblClick = BindEvent(this, &TContestBandPicker::listbandDblClick);
    listband.OnKeyDown = BindEvent(this, &TContestBandPicker::FormKeyDown);
    // The same handler serves the list and, through the key preview, the form. Setting Key to 0
    // marks the key as used, so it is not acted on twice.
    OnKeyDown = BindEvent(this, &TContestBandPicker::FormKeyDown);
}

void TContestBandPicker::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        Key = 0;
        SetModalResult(mrCancel);
    } else if (Key == VK_RETURN) {
        Key = 0;
        SetModalResult(mrOk);
    }
}

void TContestBandPicker::listbandDblClick(TObject*) {
    SetModalResult(mrOk);
}

// Highlights the given band before showing the window; a band that is not among the rows leaves
// the selection as it is. The result is the highlighted row, or -1 when there is none.
int TContestBandPicker::PickRow(char band) {
    for (size_t i = 0; i < RowBands.size(); ++i)
        if (RowBands[i] == band) listband.SetItemIndex(static_cast<int>(i));
    ShowModal();
    // Esc as well: the band log opens for the band highlighted.
    const int row = listband.ItemIndex();
    return row >= 0 && row < static_cast<int>(RowBands.size()) ? row : -1;
}

char TContestBandPicker::Pick(char band) {
    const int row = PickRow(band);
    return row < 0 ? 0 : RowBands[static_cast<size_t>(row)];
}

namespace {

std::vector<std::string> BandTexts(const std::string& bands) {
    std::vector<std::string> rows;
    for (char band : bands)
        rows.push_back(BandCodeToText(band, false));
    return rows;
}

} // namespace

// Texts and band codes come from the same call on the definition, which keeps rows and codes in
// step.
Tstdband::Tstdband(const TContestDefinition& definition)
    : TContestBandPicker("stdband", BandTexts(ContestBandPickerBands(definition)),
                         ContestBandPickerBands(definition)) {
    DoCreate();
}

char PickContestBand(TForm*, const TContestDefinition& definition, char band) {
    Tstdband picker(definition);
    const int row = picker.PickRow(band);
    if (row < 0) return 0;
    // Goes back from the row's text to a code instead of using RowBands, so BandTextToBandCode has
    // to understand what BandCodeToText wrote for the row.
    return BandTextToBandCode(picker.listband.Items()[static_cast<size_t>(row)]);
}

// ---- correction list ----

TContestCorrectionList::TContestCorrectionList(TForm* owner, int listMode, char band, TContestListCalls calls)
    : ListMode(listMode), Band(band), FOwner(owner), FCalls(std::move(calls)) {
    // Only sets up the window and ties the handlers. The file is not opened here, since FormCreate
    // calls PickBand and other virtual methods that a derived class does not yet provide while its
    // base is being constructed.
    SetCaption("QSO - Liste (\xC4ndern mit Eingabetaste oder Doppelklick)");
    SetClientSize(760, 480);
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);
    Brow.SetName("Brow");
    Brow.OnBuildRow = BindEvent(this, &TContestCorrectionList::BrowBuildRow);
    Brow.OnSetHeaderFooter = BindEvent(this, &TContestCorrectionList::BrowSetHeaderFooter);
    Brow.OnBrowColWidths = [this](int column) { return BrowBrowColWidths(column); };
    Brow.OnBrowEnter = BindEvent(this, &TContestCorrectionList::BrowBrowEnter);
    Brow.OnBrowDoppelKlick = BindEvent(this, &TContestCorrectionList::BrowBrowEnter);
    Brow.OnDatensatz_Loeschen = [this] { return BrowDatensatz_Loeschen(); };
    OnCreate = BindEvent(this, &TContestCorrectionList::FormCreate);
    OnResize = BindEvent(this, &TContestCorrectionList::FormResize);
    OnKeyDown = BindEvent(this, &TContestCorrectionList::FormKeyDown);
    FormResize(this);
}

// Chooses index and key range by ListMode, opens the browser on them and moves to the last record.
// Opened tells the caller whether there is a list to show; after a failure nothing below the
// opening is run.
void TContestCorrectionList::FormCreate(TObject*) {
    if (ContestLogFile == nullptr) return;
    if (FHasQsyEntries) {
        // A band-change row is refused before the browser asks its question.
        Brow.OnBefore_Loesch = [this] { return RowMayChange(); };
    }
    uint16_t key = SerialKey;
    // The default is the whole log by serial number, from 1 to 999999999.
    std::string low = LongToKey5(1), high = LongToKey5(999999999);
    if (ListMode == clmCallSearch) {
        key = CallKey;
        low = "A";
        high.clear();
    } else if (ListMode == clmBandLog) {
        SetCaption("Band - Log (\xC4ndern mit Eingabetaste oder Doppelklick)");
        // The band is asked for before the file is opened, because it is the key: with low and
        // high the same, the range holds just this band.
        Band = PickBand(Band);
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
    if (FHideSortLabel) Brow.SortLabel.Hide();
    Brow.ToolBar.Hide();
    TCanvas& canvas = Brow.Grid.Canvas();
    canvas.Font.SetName("ARIAL");
    canvas.Font.SetSize(8);
    canvas.Font.SetStyle(fsBold);
    // Measured with the 8 point bold font: a text height of 13 pixels times 1.3 is 16.9, rounded
    // to 17. Size 10 is set only afterwards; the other order would make the rows higher.
    Brow.Grid.SetDefaultRowHeight(static_cast<int>(std::lround(canvas.TextHeight("X") * 1.3)));
    canvas.Font.SetSize(10);
    Brow.Grid.SetFocus();
    if (ListMode == clmCallSearch) {
        TSucheQE search(Brow, ContestLogFile, CallKey);
        search.ShowModal();
    }
    // Puts the last record of the index into the buffer, and ShowBufferedRecord moves the list to
    // it. If that read fails, as in an empty log, the list begins at its first page.
    ContestLogFile->ReadLast(Brow.GetKeyNr());
    if (DbShellStatus == 0)
        ShowBufferedRecord();
    else
        Brow.FirstPage();
    Brow.NoDrag = true;
}

// Has to be called from the destructor of the derived class, while its StoreColumnWidths can still
// be reached. Clearing Opened makes a second call do nothing, and a list that never opened stores
// no widths.
void TContestCorrectionList::FormDestroy(TObject*) {
    if (!Opened) return;
    Opened = false;
    std::vector<int> widths;
    // Fixed columns are left out, so widths[0] belongs to column 1 of the stored widths.
    for (int c = Brow.Grid.FixedCols(); c < Brow.Grid.ColCount(); ++c)
        widths.push_back(std::max(Brow.Grid.ColWidths(c), 0));
    StoreColumnWidths(Brow.GetKeyNr(), widths);
}

void TContestCorrectionList::FormResize(TObject*) {
    Brow.SetBounds(0, 0, ClientWidth(), ClientHeight());
}

void TContestCorrectionList::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    Key = 0;
    SetModalResult(mrCancel);
}

// Works on the log's buffer, so the record of the row has to be read into it before this event.
void TContestCorrectionList::BrowBuildRow(RowRec& RR) {
    RR.Strings[0] = RowText(ContestQsoRec());
}

void TContestCorrectionList::BrowSetHeaderFooter() {
    Brow.SetHeaderFooter(HeaderText(), FooterText(), {}, {});
}

int TContestCorrectionList::BrowBrowColWidths(int column) {
    return StoredColumnWidth(Brow.GetKeyNr(), column);
}

void TContestCorrectionList::BrowBrowEnter() {
    // Band-change entries are not changed; the window's change operation leaves them alone too.
    if (!RowMayChange()) return;
    // Both calls may be left empty by the owner. The owner's list is refreshed whatever came of
    // the change, as ChangeQso's outcome is not looked at here.
    if (FCalls.ChangeQso) FCalls.ChangeQso(Brow);
    if (FCalls.OwnerListRefresh) FCalls.OwnerListRefresh();
}

// Returns false on every path, even after a deletion: DeleteQso has done the work itself, and the
// list is repositioned here.
bool TContestCorrectionList::BrowDatensatz_Loeschen() {
    if (!RowMayChange()) return false;
    if (!FCalls.DeleteQso || !FCalls.DeleteQso(Brow)) return false;
    // After the renumbering the buffer holds a record of the new log: the list stands on it.
    ShowBufferedRecord();
    return false;
}

// For lists with band-change entries the highlighted row is first read into the buffer, so the
// answer is about that row and not about the record read last. Both 0 and a blank in QsyBand stand
// for an ordinary QSO.
bool TContestCorrectionList::RowMayChange() {
    if (!FHasQsyEntries) return true;
    // A row that cannot be read is reported by the browser and left alone.
    if (!Brow.ReadCurrent()) return false;
    const char qsy = ContestQsoRec().QsyBand;
    return qsy == 0 || qsy == ' ';
}

void TContestCorrectionList::ShowBufferedRecord() {
    if (ContestLogFile == nullptr) return;
    std::string key;
    ContestLogFile->BuildKey(Brow.GetKeyNr(), key);
    // The key alone may fit several records, such as two QSOs with the same call; the record
    // reference picks the right one.
    Brow.GotoKey(key, ContestLogFile->CurrentRef());
}

void ShowCorrectionListModal(const std::function<std::unique_ptr<TContestCorrectionList>()>& make,
                             std::array<int, 4>& bounds) {
    if (ContestLogFile == nullptr) return;
    // The list reads its rows into the log's buffer, which holds the QSO under entry.
    const TContestQsoRec entry = ContestQsoRec();
    {
        // The inner block ends the list's life before the entry is put back: its destructor still
        // works with the files, and the restored QSO has to be the last thing written to the
        // buffer.
        const std::unique_ptr<TContestCorrectionList> list = make();
        if (list && list->Opened) {
            // The bounds are left, top, width and height. A width of 0 means that none are known
            // yet, and the window keeps its centred position; after closing, the caller gets the
            // bounds last used.
            if (bounds[2] > 0) {
                list->SetPosition(poDesigned);
                list->SetBounds(bounds[0], bounds[1], bounds[2], bounds[3]);
            }
            list->ShowModal();
            bounds = {list->Left(), list->Top(), list->Width(), list->Height()};
        }
    }
    ContestQsoRec() = entry;
}

// ---- the general list ----

TKorrekturstd::TKorrekturstd(TForm* owner, int listMode, char band, const TContestDefinition& definition,
                             TContestHeaderRec& header, TContestListCalls calls)
    : TContestCorrectionList(owner, listMode, band, std::move(calls)), Definition(definition),
      FHeader(header) {
    SetName("Korrekturstd");
    // Has to be set before DoCreate, which runs FormCreate, where the flag is read. The definition
    // and the header have to outlive the list, as the header is written to when it is destroyed.
    FHideSortLabel = true;
    DoCreate();
}

TKorrekturstd::~TKorrekturstd() {
    // In the base destructor the call would no longer reach this class's StoreColumnWidths, and
    // the widths would be lost.
    FormDestroy(this);
}

char TKorrekturstd::PickBand(char band) {
    return PickContestBand(FOwner, Definition, band);
}

std::string TKorrekturstd::RowText(const TContestQsoRec& qso) {
    return BuildLogRow(Definition, qso);
}

std::string TKorrekturstd::HeaderText() {
    return BuildLogHeader(Definition);
}

int TKorrekturstd::StoredColumnWidth(uint16_t, int column) {
    // The header's words, whatever the index: the logging window's list uses the same.
    if (column < 1 || column > static_cast<int>(ColumnWidthSlots)) return 0;
    return FHeader.ListColumnWidths[column - 1];
}

void TKorrekturstd::StoreColumnWidths(uint16_t, const std::vector<int>& widths) {
    // The same words serve the logging window's list: widths changed here are its widths too.
    for (size_t slot = 0; slot < widths.size() && slot < ColumnWidthSlots; ++slot)
        FHeader.ListColumnWidths[slot] = static_cast<uint16_t>(widths[slot]);
    if (ContestHeaderFile == nullptr) return;
    // The header buffer may hold another log by now; then this log's record is read first, or its
    // widths would be written into the wrong header. If it is not found, only the caller's header
    // has the new widths.
    if (ContestHeaderRec().LogNumber != FHeader.LogNumber) {
        ContestHeaderFile->ReadFind(3, LongToKey5(FHeader.LogNumber));
        if (DbShellStatus != 0) return;
    }
    // Only the widths are carried over, so the other fields of the record keep what the file
    // holds.
    for (size_t i = 0; i < ColumnWidthSlots; ++i)
        ContestHeaderRec().ListColumnWidths[i] = FHeader.ListColumnWidths[i];
    ContestHeaderFile->UpdateRecord();
}

void ShowContestCorrectionList(TForm* owner, int listMode, char band, const TContestDefinition& definition,
                               TContestHeaderRec& header, const TContestListCalls& calls,
                               std::array<int, 4>& bounds) {
    // Passes a function instead of a finished list, because constructing the list already reads
    // records into the buffer that ShowCorrectionListModal has to save first.
    ShowCorrectionListModal(
        [&] { return std::make_unique<TKorrekturstd>(owner, listMode, band, definition, header, calls); },
        bounds);
}

// ---- the WAG and Christmas lists ----

uint16_t CorrectionListColumnWidth(const uint8_t* setup2, size_t size, int keyNr, int column) {
    if (setup2 == nullptr || keyNr < 0 || column < 1 || column > 10) return 0;
    // Each index has 20 bytes, ten words of 2 bytes. Index 13, column 4 is at 788 + 260 + 6 =
    // 1054, so the record needs at least 1056 bytes; a place beyond its end gives 0, the same as a
    // width never set.
    const size_t at =
        Setup2ColumnArea + 20 * static_cast<size_t>(keyNr) + 2 * static_cast<size_t>(column - 1);
    if (at + 2 > size) return 0;
    uint16_t width = 0;
    std::memcpy(&width, setup2 + at, 2);
    return width;
}

// Uses the same place as CorrectionListColumnWidth, and the two have to be changed together. An
// index or column outside the area is ignored without a message.
void SetCorrectionListColumnWidth(uint8_t* setup2, size_t size, int keyNr, int column, uint16_t width) {
    if (setup2 == nullptr || keyNr < 0 || column < 1 || column > 10) return;
    const size_t at =
        Setup2ColumnArea + 20 * static_cast<size_t>(keyNr) + 2 * static_cast<size_t>(column - 1);
    if (at + 2 > size) return;
    std::memcpy(setup2 + at, &width, 2);
}

// Keeps its own copy of the settings record and closes the file at once. If the record cannot be
// read the copy stays empty and each stored width is 0. DoCreate is not called here, so a class
// built on this one has to do it.
TQsyCorrectionList::TQsyCorrectionList(TForm* owner, int listMode, char band, TContestListCalls calls)
    : TContestCorrectionList(owner, listMode, band, std::move(calls)) {
    FHasQsyEntries = true;
    if (OpenSetup2File()) {
        Setup2File->ReadFirst(1);
        if (DbShellStatus == 0) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(Setup2Buffer);
            FSetup2.assign(bytes, bytes + sizeof(TSetup2Record));
        }
        CloseSetup2File();
    }
}

std::string TQsyCorrectionList::FooterText() {
    return LangStr("alle -Nr", " all - No");
}

int TQsyCorrectionList::StoredColumnWidth(uint16_t keyNr, int column) {
    const int width = CorrectionListColumnWidth(FSetup2.data(), FSetup2.size(), keyNr, column);
    // Until the operator sets one, the call column is wide enough for a band change's
    // "*** QSY 10 m ***", which its short title would cut.
    if (width == 0 && column == 4) return (QsyMarkerWidth + 1) * Brow.CharWidth;
    return width;
}

void TQsyCorrectionList::StoreColumnWidths(uint16_t keyNr, const std::vector<int>& widths) {
    if (!OpenSetup2File()) return;
    // Read anew: the logging window keeps its own widths in the same record meanwhile.
    Setup2File->ReadFirst(1);
    bool found = DbShellStatus == 0;
    if (!found) {
        // When there is no settings record yet, an empty one is added first, so that UpdateRecord
        // below has a record to write the widths into.
        Setup2File->ClearRecord();
        Setup2File->AddRecord();
        found = DbShellStatus == 0;
    }
    if (found) {
        auto* bytes = reinterpret_cast<uint8_t*>(Setup2Buffer);
        for (size_t c = 0; c < widths.size() && c < 10; ++c) {
            // Limits the width to what a word holds: 70000 would otherwise be stored as 4464.
            const auto width = static_cast<uint16_t>(std::min(widths[c], 0xFFFF));
            SetCorrectionListColumnWidth(bytes, sizeof(TSetup2Record), keyNr, static_cast<int>(c + 1), width);
        }
        Setup2File->UpdateRecord();
        if (!FSetup2.empty()) FSetup2.assign(bytes, bytes + sizeof(TSetup2Record));
    }
    CloseSetup2File();
}

std::string TQsyCorrectionList::QsyRow(const TContestQsoRec& qso, int columns) {
    // At least four columns, as the text goes into the fourth, the one StoredColumnWidth keeps
    // wide. With six columns the row is "; ; ; *** QSY 10 m ***; ; ".
    std::vector<std::string> row(static_cast<size_t>(std::max(columns, 4)));
    row[3] = "*** QSY " + BandCodeToText(qso.QsyBand, false) + " ***";
    return JoinRow(row);
}

std::vector<std::string> TQsyCorrectionList::NumberDateTime(const TContestQsoRec& qso) {
    // A missing date or time becomes blanks, so there are three entries in every case and the
    // columns behind them do not move.
    return {FormatLongPicture("######", qso.Serial),
            qso.QsoDate <= 0 ? std::string(8, ' ') : FormatDatePicture(DatePictureShort, qso.QsoDate),
            qso.QsoTime <= 0 ? std::string(5, ' ') : FormatTimePicture(TimePictureHM, qso.QsoTime)};
}

std::string TQsyCorrectionList::JoinRow(const std::vector<std::string>& columns) {
    std::string row;
    for (size_t i = 0; i < columns.size(); ++i)
        row += (i == 0 ? "" : "; ") + columns[i];
    return row;
}

std::string TQsyCorrectionList::JoinHeader(const std::vector<std::string>& titles) {
    std::string header;
    for (size_t i = 0; i < titles.size(); ++i)
        header += (i == 0 ? "" : ";") + titles[i];
    // Rows are joined with "; " but titles with ";" alone, and the header is lengthened by 100
    // blanks.
    return header + std::string(100, ' ');
}
