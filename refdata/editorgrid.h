// What the data editor adds to the lists of its pages: the picker columns at the left of the DOK,
// LDK and IOTA pages (one tile per DXCC entity or IOTA group, a click limits the list to it) and the
// cell painters of the prefix grid (flags) and of the call-list grid (status icons).
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/grids.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;
class TkdBrow;

// One tile of a picker.
struct TPickerTile {
    int32_t DxccNumber = 0; // DOK and LDK pickers
    std::string DxccPrefix; // DOK and LDK: the label; IOTA: the two letters of the group
    std::string Country;    // DOK and LDK: the hint
    std::string Label;      // the text under the tile
};

// The DXCC entities of the area table (1 DOK, 2 LDK) in key order, each once; an entity without a
// prefix entry or without a DXCC number above 0 gets no tile. Stops at the first failed read.
std::vector<TPickerTile> AreaPickerTiles(int area);
// The reference groups of the IOTA table, each once, in key order.
std::vector<TPickerTile> IotaPickerTiles();
// "Europa" for "EU" and so on; empty for groups without a name.
std::string IotaGroupName(const std::string& group);

// The small flag of a DXCC number, decoded from "QVFK" (nullptr when there is none). The last one
// is kept, so a column of the same flag reads the table once.
struct TSmallFlagCache {
    TSmallFlagCache();
    ~TSmallFlagCache();
    std::unique_ptr<QImage> Picture;
    int32_t Number = -1;
    int Decodes = 0; // how often a picture was read from the table
    const QImage* Get(int32_t number);
    void Clear();
};

// A picker column: tiles of 70 (or 80) by 40 pixels, 50 apart, on a panel.
class TPickerColumn {
public:
    explicit TPickerColumn(TWinControl* parent);
    ~TPickerColumn();
    TPickerColumn(const TPickerColumn&) = delete;
    TPickerColumn& operator=(const TPickerColumn&) = delete;

    TPanel Panel;
    // Rebuilds the tiles; iota: continent tiles, else DXCC tiles with flags.
    void Build(const std::vector<TPickerTile>& tiles, bool iota, bool classic, TSmallFlagCache& flags);
    size_t TileCount() const { return FTiles.size(); }
    const TPickerTile& Tile(size_t index) const { return FTiles.at(index)->Data; }
    // Marks one tile (by its key: DXCC prefix or group), the others white.
    void Mark(const std::string& key);
    std::string Marked() const { return FMarked; }
    // Simulates a click on the tile's panel.
    void ClickTile(size_t index);
    TPanel& TilePanel(size_t index) { return FTiles.at(index)->Outer; }

    // Called with the clicked tile.
    std::function<void(const TPickerTile&)> OnTileClick;

private:
    struct TTile {
        explicit TTile(TWinControl* parent);
        TPanel Outer;
        TPanel Inner;
        TPaintBox Flag;
        TLabel Caption;
        TPickerTile Data;
        const QImage* Picture = nullptr;
        std::unique_ptr<QImage> Own;
    };
    std::vector<std::unique_ptr<TTile>> FTiles;
    std::string FMarked;
};

// Limits the DOK/LDK page's browser to a DXCC (the tile's click): sort entry 3, key range the DXCC
// prefix padded to 6, positioned on its first entry. False when the prefix table does not know the
// entity's number.
bool LimitAreaBrowToDxcc(TkdBrow& brow, int area, const TPickerTile& tile);
// The IOTA page's tile click: sort entry 1, key range the group's two letters.
void LimitIotaBrowToGroup(TkdBrow& brow, const std::string& group);
// The quick-search key of the DOK and LDK pages.
std::string AreaPageSearchKey(const std::string& text, uint16_t keyNr, const std::string& lowKey);

// The cell painters (OnDrawCell of the grids); coloured: the coloured layout is in force.
void PaintPrefixGridCell(TStringGrid& grid, int col, int row, const TRect& rect, bool selected,
                         bool sortColumn, bool coloured, TSmallFlagCache& flags);
void PaintCallListGridCell(TStringGrid& grid, int col, int row, const TRect& rect, bool selected,
                           bool sortColumn, bool coloured);
// The icons column 0 of a call-list row shows, by the letters of its text: "N" note, "Q" QSL,
// "B" remark, "@" internet.
std::string CallListIconLetters(const std::string& cellText);
