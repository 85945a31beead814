// The flag column of the QSO lists: cell 0 of a data row holds the picture number of the small-flag
// file ("QVFK"), and the list draws that picture instead of the number.
#pragma once

#include "platform/vcl/graphics.h"
#include "platform/vcl/grids.h"

#include <cstdint>
#include <memory>

class QImage;

// The last picture drawn, so a column of the same flag reads the file only once.
struct TFlagCellCache {
    TFlagCellCache();
    ~TFlagCellCache();
    std::unique_ptr<QImage> Picture;
    int32_t Number = 0;
    void Clear();
};

// Fills the cell with the grid colour and draws its flag with a grey frame; a number the file does
// not hold leaves the cell empty. Does nothing outside column 0 of the data rows or while the flag
// column is switched off.
void DrawQsoListFlagCell(TStringGrid& grid, int col, int row, const TRect& rect, TFlagCellCache& cache);
