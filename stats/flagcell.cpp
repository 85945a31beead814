#include "stats/flagcell.h"

#include "components/flagrecords.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "engine/dberror.h"
#include "engine/dbwrites.h"
#include "engine/diskroom.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"

#include <QImage>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

TFlagCellCache::TFlagCellCache() = default;
TFlagCellCache::~TFlagCellCache() = default;

void TFlagCellCache::Clear() {
    Picture.reset();
    Number = 0;
}

namespace {

void TellNoRoomAfterPaint() {
    static bool posted = false;
    if (posted) return;
    posted = true;
    QTimer::singleShot(0, [] {
        posted = false;
        ReportNoRoomOnDisk();
    });
}

} // namespace

void DrawQsoListFlagCell(TStringGrid& grid, int col, int row, const TRect& rect, TFlagCellCache& cache) {
    if (col != 0 || row < grid.FixedRows() || !FlagsInLogListOption) return;
    TCanvas& canvas = grid.Canvas();
    canvas.Brush = TBrush{grid.Color(), bsSolid};
    canvas.FillRect(rect);
    const int32_t number = std::atoi(TrimWhite(grid.Cells(col, row)).c_str());
    if (number <= 0 || SmallFlagFile == nullptr) return;
    SmallFlagFile->ReadFind(1, LongToKey5(number));
    // Opening the flag file may close another, changed file, and a full disk refuses that close. A
    // paint shows no box: the list tells it once the paint is over.
    if (DbNoRoomNoted()) TellNoRoomAfterPaint();
    if (DbShellStatus != 0) return; // no picture for that number: the cell stays empty
    if (number != cache.Number) {
        // The picture is decoded from the record itself rather than through a file on disk.
        auto picture =
            std::make_unique<QImage>(DecodeFlagPicture(SmallFlagBuffer, SmallFlagFile->BufferSize()));
        cache.Picture = picture->isNull() ? nullptr : std::move(picture);
        cache.Number = number;
    }
    if (cache.Picture == nullptr) return;
    canvas.DrawImage(rect.Left + 2, rect.Top + 1, *cache.Picture);
    canvas.Pen = TPen{clGray, 1, psSolid};
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(rect.Left + 1, rect.Top, rect.Left + 3 + cache.Picture->width(),
                     rect.Top + 2 + cache.Picture->height());
    canvas.Brush.Style = bsSolid;
}
