/*
 * Builds a column of clickable tiles from the area and IOTA tables, narrows a record list to the
 * entity or group of a tile, and paints list cells with flags and icons. The tile lists come from
 * hopping along a key from one group to the next. Build turns them into controls, and a click
 * marks the tile and hands its data to OnTileClick. Flags come from a cache that holds a single
 * picture and is passed in by the caller. Table reads go through shared record buffers, so what is
 * needed later has to be copied out first.
 */
#include "refdata/editorgrid.h"

#include "components/kbrowser.h"
#include "components/kdbrow.h"
#include "components/lookhelpers.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "refdata/dokedit.h"
#include "refdata/reftable.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The picture starts at byte 24 of a flag record; of 32024 bytes at most, 32000 are left for it.
constexpr int FlagPictureOffset = 24;
constexpr int FlagRecordMax = 32024;
constexpr int IotaReferenceOffset = 4;

// Handle is null while the control has no widget; the cursor is then left alone.
void SetHandCursor(TControl& control) {
    if (control.Handle() != nullptr) control.Handle()->setCursor(Qt::PointingHandCursor);
}

} // namespace

// ---- tiles ----

std::vector<TPickerTile> AreaPickerTiles(int area) {
    std::vector<TPickerTile> tiles;
    TDbFile* file = AreaFile(area);
    const uint8_t* r = AreaBuffer(area);
    if (file == nullptr || r == nullptr) return tiles;
    // Key 3 begins with the six characters of the DXCC. Five blanks and "1" sort above an
    // all-blank field, so records without an entity are passed over.
    file->ReadSearch(3, "     1");
    std::string previous;
    bool first = true;
    while (DbShellStatus == 0) {
        const std::string dxcc = RecText(r, AreaDxccOffset, 6);
        if (first || dxcc != previous) {
            first = false;
            previous = dxcc;
            TPrefixRecord entry{};
            // An entity that the prefix table does not know, or that has no number, gets no tile,
            // but the walk goes on. The search below sets the status anew for the loop test.
            if (FindPrefixEntry(dxcc, &entry) == 0 && entry.EntityNumber > 0) {
                TPickerTile tile;
                tile.DxccNumber = entry.EntityNumber;
                tile.DxccPrefix = dxcc;
                tile.Country = GetShortStr(entry.CountryName, 30);
                tile.Label = dxcc;
                tiles.push_back(tile);
            }
        }
        // On to the next entity: the first key above every key of this one.
        file->ReadSearch(3, KeyPrefixSuccessor(PadStr(dxcc, 6), 6));
    }
    return tiles;
}

std::string IotaGroupName(const std::string& group) {
    // The texts are Windows-1252, where \xFC is the u umlaut. That literal is split because the
    // following "da" would otherwise be read as further hex digits.
    static const char* const Names[][2] = {{"AN", "Antarktis"},
                                           {"EU", "Europa"},
                                           {"AF", "Afrika"},
                                           {"LH", "Lighthouse"},
                                           {"AS", "Asien"},
                                           {"NA", "Nordamerika"},
                                           {"SA", "S\xFC"
                                                  "damerika"},
                                           {"OC", "Ozeanien"}};
    for (const auto& name : Names)
        if (group == name[0]) return name[1];
    return "";
}

std::vector<TPickerTile> IotaPickerTiles() {
    std::vector<TPickerTile> tiles;
    if (IotaFile == nullptr || IotaBuffer == nullptr) return tiles;
    IotaFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const std::string reference = RecText(IotaBuffer, IotaReferenceOffset, 20);
        const std::string group = reference.substr(0, std::min<size_t>(reference.size(), 2));
        // Without this test, a search that does not get past the group would add the same tile
        // without end.
        if (!tiles.empty() && tiles.back().DxccPrefix == group) break; // landed on the same group
        TPickerTile tile;
        // The group code goes into DxccPrefix, which serves as the tile's key for both kinds;
        // DxccNumber is not set here.
        tile.DxccPrefix = group;
        tile.Label = IotaGroupName(group);
        tiles.push_back(tile);
        // Jumps to the first key above those starting with the group: from "EU-001" straight past
        // the last "EU" reference.
        IotaFile->ReadSearch(1, KeyPrefixSuccessor(group, 2));
    }
    return tiles;
}

// ---- flags ----

TSmallFlagCache::TSmallFlagCache() = default;
TSmallFlagCache::~TSmallFlagCache() = default;

void TSmallFlagCache::Clear() {
    Picture.reset();
    Number = -1;
}

// Keeps the last picture asked for. The pointer holds until Get is called with another number or
// Clear runs; whoever needs the picture longer has to copy it.
const QImage* TSmallFlagCache::Get(int32_t number) {
    if (number == Number) return Picture.get();
    Picture.reset();
    // Set before the lookup, so a number without a flag is remembered too: asking for it again
    // gives null without another read.
    Number = number;
    if (number <= 0 || SmallFlagFile == nullptr || SmallFlagBuffer == nullptr) return nullptr;
    SmallFlagFile->ReadFind(1, LongToKey5(number));
    if (DbShellStatus != 0) return nullptr;
    // The picture is decoded from the record itself rather than through a work file on disk.
    int32_t length = 0;
    std::memcpy(&length, SmallFlagBuffer + 8, 4);
    // A length outside the record is brought into range: 40000 becomes 32000, -5 becomes 0. Data
    // that do not decode give a null image, and Get then returns null.
    length = std::clamp(length, 0, FlagRecordMax - FlagPictureOffset);
    auto picture = std::make_unique<QImage>();
    picture->loadFromData(SmallFlagBuffer + FlagPictureOffset, length, "BMP");
    ++Decodes;
    if (!picture->isNull()) Picture = std::move(picture);
    return Picture.get();
}

// ---- the picker column ----

TPickerColumn::TTile::TTile(TWinControl* parent)
    : Outer(parent), Inner(&Outer), Flag(&Inner), Caption(&Outer) {}

TPickerColumn::TPickerColumn(TWinControl* parent) : Panel(parent) {
    Panel.SetBevelOuter(bvNone);
}

TPickerColumn::~TPickerColumn() = default;

void TPickerColumn::Build(const std::vector<TPickerTile>& tiles, bool iota, bool classic,
                          TSmallFlagCache& flags) {
    // Hidden during the rebuild, so that a half-built column is not shown. The mark goes with the
    // old tiles; a caller who wants one has to call Mark afterwards.
    Panel.SetVisible(false);
    FTiles.clear();
    FMarked.clear();
    const int width = iota ? 80 : 70;
    for (size_t i = 0; i < tiles.size(); ++i) {
        auto tile = std::make_unique<TTile>(&Panel);
        tile->Data = tiles[i];
        // A tile 40 high every 50 pixels leaves a gap of 10; the third one starts at 100.
        tile->Outer.SetBounds(classic ? 5 : 0, 50 * static_cast<int>(i), width, 40);
        tile->Outer.SetColor(clWhite);
        tile->Outer.SetBevelOuter(bvNone);
        tile->Inner.SetBevelOuter(bvNone);
        // Centres the 50 wide field in the tile: (80 - 50) / 2 = 15 for IOTA, (70 - 50) / 2 = 10
        // otherwise.
        tile->Inner.SetBounds(iota ? 15 : 10, 3, 50, 20);
        tile->Inner.SetColor(clWhite);
        tile->Flag.SetBounds(0, 0, 50, 20);
        if (iota) {
            tile->Inner.SetCaption(tiles[i].DxccPrefix);
            tile->Inner.Font().SetStyle(fsBold);
            tile->Inner.Font().SetSize(12);
            tile->Inner.Font().SetColor(MenuColour);
            tile->Flag.SetVisible(false);
        } else {
            const QImage* picture = flags.Get(tiles[i].DxccNumber);
            if (picture != nullptr) {
                // The tile needs its own copy, because the cache drops this picture as soon as
                // another number is asked for.
                tile->Own = std::make_unique<QImage>(*picture);
                tile->Picture = tile->Own.get();
            }
            // The tile lives on the heap, so this pointer stays good when its unique_ptr moves
            // into FTiles.
            TTile* self = tile.get();
            tile->Flag.OnPaint = [self](TObject*) {
                if (self->Picture == nullptr) return;
                TCanvas& canvas = self->Flag.Canvas();
                canvas.DrawImage(std::max(0, (50 - self->Picture->width()) / 2),
                                 std::max(0, (20 - self->Picture->height()) / 2), *self->Picture);
            };
        }
        tile->Caption.SetTransparent(true);
        tile->Caption.SetCaption(tiles[i].Label);
        // The width is estimated at 7 pixels a character. "DL" gives 14, so in a 70 wide tile the
        // label starts at 28 and is 18 wide. Twelve characters give 84: the start is held at 0 and
        // the width at 70.
        const int textWidth = static_cast<int>(tiles[i].Label.size()) * 7;
        tile->Caption.SetBounds(std::max(0, (width - textWidth) / 2), 40 - 19, std::min(textWidth + 4, width),
                                16);
        const std::string hint = iota ? tiles[i].DxccPrefix : tiles[i].Country;
        const size_t index = i;
        // The parts lie on top of one another and a click reaches the uppermost, so all four get
        // the same handlers.
        for (TControl* part :
             std::initializer_list<TControl*>{&tile->Outer, &tile->Inner, &tile->Flag, &tile->Caption}) {
            SetHandCursor(*part);
            if (part != &tile->Caption && part != &tile->Flag) SetHint(*part, hint);
            if (iota && part == &tile->Caption) SetHint(*part, hint);
            part->SetTag(iota ? 0 : tiles[i].DxccNumber);
            part->OnClick = [this, index](TObject*) { ClickTile(index); };
            part->OnDblClick = [this, index](TObject*) { ClickTile(index); };
        }
        FTiles.push_back(std::move(tile));
    }
    Panel.SetVisible(true);
}

// Recolours all tiles, which also removes the previous mark. A key that fits no tile leaves the
// column unmarked.
void TPickerColumn::Mark(const std::string& key) {
    FMarked = key;
    for (auto& tile : FTiles) {
        const bool marked = tile->Data.DxccPrefix == key;
        const TColor fill = marked ? EntryCaptionColour : clWhite;
        tile->Outer.SetColor(fill);
        tile->Caption.Font().SetColor(marked ? ContrastTextColor(fill) : clBlack);
    }
}

void TPickerColumn::ClickTile(size_t index) {
    if (index >= FTiles.size()) return;
    // A copy, so that the data passed to the handler do not depend on the tile still being in
    // FTiles.
    const TPickerTile tile = FTiles[index]->Data;
    Mark(tile.DxccPrefix);
    if (OnTileClick) OnTileClick(tile);
}

// ---- limits of the lists ----

bool LimitAreaBrowToDxcc(TkdBrow& brow, int area, const TPickerTile& tile) {
    if (PrefixFile == nullptr) return false;
    // Checked before the list is touched: when no prefix record has this number, its sort and
    // limits stay as they were.
    PrefixFile->ReadFind(13, LongToKey5(tile.DxccNumber));
    if (DbShellStatus != 0) return false;
    const std::string dxcc = PadStr(tile.DxccPrefix, 6);
    // The limits are DXCC codes and fit the order of key 3, so the sort is switched before the
    // range is set.
    brow.SortCombo.SetItemIndex(2);
    ApplyBrowSort(brow);
    brow.SetKeyRange(dxcc, dxcc);
    // Printing gets the same limits as the list on screen.
    brow.PrintInfo.LowKey = brow.PrintInfo.HighKey = dxcc;
    TDbFile* file = AreaFile(area);
    file->ReadSearch(3, dxcc);
    // The search may have landed on the next entity when this one has no records. On a match
    // BuildKey uses the record just read, so no other read of this table may come in between.
    if (DbShellStatus == 0 && RecText(AreaBuffer(area), AreaDxccOffset, 6) == TrimBlanks(dxcc)) {
        std::string key;
        file->BuildKey(3, key);
        brow.GotoKey(key, file->CurrentRef());
    } else {
        brow.FirstPage();
    }
    return true;
}

void LimitIotaBrowToGroup(TkdBrow& brow, const std::string& group) {
    brow.SortCombo.SetItemIndex(0);
    ApplyBrowSort(brow);
    // The same code as low and high limit takes in the references that begin with it; this needs
    // the sort by reference set above.
    brow.SetKeyRange(group, group);
    brow.PrintInfo.LowKey = brow.PrintInfo.HighKey = group;
    brow.FirstPage();
}

// Brings typed text into the form of the key. Keys 1 and 3 take it all in capitals, others just
// the first letter ("berlin" becomes "Berlin"). In a list limited to an entity the padded code
// goes in front: "a01" with "DL" and key 3 gives "DL    A01".
std::string AreaPageSearchKey(const std::string& text, uint16_t keyNr, const std::string& lowKey) {
    std::string key;
    if (keyNr == 1 || keyNr == 3)
        key = UpperCaseDe(text);
    else
        key = text.empty() ? text : UpperCaseDe(text.substr(0, 1)) + text.substr(1);
    return lowKey.empty() ? key : PadStr(lowKey, 6) + key;
}

// ---- cell painting ----

namespace {

// Header colours come before the selection, and sortColumn matters in header rows alone. The text
// colour is derived from the fill there and in selected rows, so it stays readable on any colour
// set.
void PaintTextCell(TStringGrid& grid, int col, int row, const TRect& rect, bool selected, bool sortColumn,
                   int indent) {
    TCanvas& canvas = grid.Canvas();
    TColor fill = ListColour;
    TColor text = ListTextColour;
    if (row < grid.FixedRows()) {
        fill = sortColumn ? BrowPanelShadeColour : BrowPanelColour;
        text = ContrastTextColor(fill);
    } else if (selected) {
        fill = BrowPanelShadeColour;
        text = ContrastTextColor(fill);
    }
    canvas.Brush = TBrush{fill, bsSolid};
    canvas.FillRect(rect);
    canvas.Font.SetColor(text);
    // A clear brush lets the text be drawn without its own background; solid is put back for the
    // next fill.
    canvas.Brush.Style = bsClear;
    canvas.TextOut(rect.Left + indent, rect.Top + 2, grid.Cells(col, row));
    canvas.Brush.Style = bsSolid;
}

} // namespace

void PaintPrefixGridCell(TStringGrid& grid, int col, int row, const TRect& rect, bool selected,
                         bool sortColumn, bool coloured, TSmallFlagCache& flags) {
    // Without coloured, the text is not drawn here and just the flag column is painted over.
    if (coloured) PaintTextCell(grid, col, row, rect, selected, sortColumn, 2);
    if (col != 0 || row < grid.FixedRows() || !FlagsInLogListOption) return;
    TCanvas& canvas = grid.Canvas();
    canvas.Brush = TBrush{clWhite, bsSolid};
    canvas.FillRect(rect);
    const std::string text = TrimBlanks(grid.Cells(col, row));
    // A number starting with '-' gets a red cross instead of a flag.
    if (!text.empty() && text[0] == '-') {
        canvas.Pen = TPen{clRed, 1, psSolid};
        canvas.MoveTo(rect.Left + 2, rect.Top + 2);
        canvas.LineTo(rect.Right - 2, rect.Bottom - 2);
        canvas.MoveTo(rect.Right - 2, rect.Top + 2);
        canvas.LineTo(rect.Left + 2, rect.Bottom - 2);
        return;
    }
    // Text that is no number gives 0, for which the cache returns null; the cell then stays white.
    const QImage* picture = flags.Get(std::atoi(text.c_str()));
    if (picture == nullptr) return;
    canvas.DrawImage(rect.Left + 2, rect.Top + 1, *picture);
    canvas.Pen = TPen{clGray, 1, psSolid};
    canvas.Brush.Style = bsClear;
    // The frame lies one pixel outside the picture, since the right and bottom edges of Rectangle
    // are exclusive: a picture 20 wide covers Left + 2 to Left + 21, and the line is at Left + 22.
    // The clear brush keeps it from being filled over.
    canvas.Rectangle(rect.Left + 1, rect.Top, rect.Left + 3 + picture->width(),
                     rect.Top + 2 + picture->height());
    canvas.Brush.Style = bsSolid;
}

// Each letter counts at its own place in the cell alone: "N B@" gives "NB@", while "QN" gives
// nothing.
std::string CallListIconLetters(const std::string& cellText) {
    std::string letters;
    if (cellText.size() > 0 && cellText[0] == 'N') letters += 'N';
    if (cellText.size() > 1 && cellText[1] == 'Q') letters += 'Q';
    if (cellText.size() > 2 && cellText[2] == 'B') letters += 'B';
    if (cellText.size() > 3 && cellText[3] == '@') letters += '@';
    return letters;
}

void PaintCallListGridCell(TStringGrid& grid, int col, int row, const TRect& rect, bool selected,
                           bool sortColumn, bool coloured) {
    if (coloured) PaintTextCell(grid, col, row, rect, selected, sortColumn, 3);
    if (col != 0 || row < grid.FixedRows()) return;
    TCanvas& canvas = grid.Canvas();
    // Covers the letters of the cell, which are codes for the icons. Without coloured the grid's
    // own colour is used, even in a selected row.
    const TColor fill = !coloured ? grid.Color() : selected ? BrowPanelShadeColour : ListColour;
    canvas.Brush = TBrush{fill, bsSolid};
    canvas.FillRect(rect);
    // Icons are 14 wide and set 16 apart without gaps for missing ones: for "N B" they start at
    // Left + 1 and Left + 17.
    int x = rect.Left + 1;
    for (char letter : CallListIconLetters(grid.Cells(col, row))) {
        const TRect box = Rect(x, rect.Top + 1, x + 14, rect.Bottom - 1);
        if (letter == 'N') DrawNoteIcon(&canvas, nullptr, box);
        if (letter == 'Q') DrawQslIcon(&canvas, nullptr, box);
        if (letter == 'B') DrawRemarkIcon(&canvas, nullptr, box);
        if (letter == '@') DrawWebIcon(&canvas, nullptr, box);
        x += 16;
    }
}
