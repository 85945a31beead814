/*
 * Reads the worked and confirmed state of one entity into a band-by-mode grid and paints such a
 * grid on a canvas. The band letters, band texts, shown flags and cell rows share one index, so a
 * letter found by StatTableBandRow selects the matching entry in each of them. LoadStatTableCells
 * opens and closes the statistics file itself, while the shown flags come straight from bytes of
 * the project record. DrawStatMatrix measures with the font the canvas holds at that moment, so
 * the font has to be chosen, for instance with FitStatTableFont, before drawing.
 */
#include "stats/stattable.h"

#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/forms.h"
#include "stats/statlist.h"
#include "core/settings.h"
#include "platform/vcl/graphics.h"

#include <algorithm>

#include <QFontMetrics>

// Index i must name the same band here, in the two text arrays below and in the cells. 'r' stands
// last, out of the alphabetic order, so a row cannot be computed from its letter and has to be
// searched.
const char StatTableBandLetters[StatTableBands] = {'s', 'q', 'p', 'o', 'n', 'm', 'l', 'k', 'j', 'i',
                                                   'h', 'g', 'f', 'e', 'd', 'c', 'b', 'a', 'r'};
const char* const StatTableBandTexts[StatTableBands] = {"1.2cm", "3cm", "6cm", "9cm",  "13cm", "23cm", "70cm",
                                                        "2m",    "6m",  "10m", "12m",  "15m",  "17m",  "20m",
                                                        "30m",   "40m", "80m", "160m", "2189m"};
const char* const StatTableBandMini[StatTableBands] = {"1.2c", "3c", "6c", "9c",  "13",  "23", "70",
                                                       "2",    "6",  "10", "12",  "15",  "17", "20",
                                                       "30",   "40", "80", "160", "2189"};
const char* const StatTableModeTexts[StatTableModes] = {
    "CW", "SSB", "AM", "FM", "RTTY", "AMTOR", "PACTOR", "FAX", "ATV", "SSTV", "SAT", "PSK31", "PACKET"};

int StatTableBandRow(char band) {
    for (int i = 0; i < StatTableBands; ++i)
        if (StatTableBandLetters[i] == band) return i;
    return -1;
}

// 'a' gives 0 and 'm' gives 12, the last index of StatTableModeTexts; the total class 'z' gives
// -1, which callers must test before indexing.
int StatTableModeColumn(char modeClass) {
    return modeClass >= 'a' && modeClass <= 'm' ? modeClass - 'a' : -1;
}

// The result is a writable reference into the live project record, so assigning through it changes
// the record in memory. The offset is used as it is and must lie within the record.
uint8_t& StatProjectByte(int offset) {
    return reinterpret_cast<uint8_t*>(&ProjectRecord())[offset];
}

TStatTableShown StatTableShownColumns() {
    TStatTableShown shown;
    bool any = false;
    for (int i = 0; i < StatTableBands; ++i) {
        // Row 0 has a flag of the opposite sense: non-zero shows it, while non-zero hides the
        // other rows. Row 1 reads byte 3115 and row 18 byte 3132, just before the mode flags begin
        // at 3133.
        shown.Bands[static_cast<size_t>(i)] = i == 0 ? StatProjectByte(StatTableShowMicroByte) != 0
                                                     : StatProjectByte(StatTableBandHideFirst + i - 1) == 0;
        any = any || shown.Bands[static_cast<size_t>(i)];
    }
    for (int m = 0; m < StatTableModes; ++m)
        shown.Modes[static_cast<size_t>(m)] = StatProjectByte(StatTableModeHideFirst + m) == 0;
    // With every band hidden the mode flags are dropped as well, so the table appears in full.
    // Hiding every mode alone does not trigger this.
    if (!any) {
        shown.Bands.fill(true);
        shown.Modes.fill(true);
    }
    return shown;
}

// Positions on the first record of the entity with a partial key and walks on in key order until
// the category, entity or region changes, marking one cell per band and mode class.
bool LoadStatTableCells(TStatCategory mask, const std::string& entity, const std::string& region,
                        TStatTableCells& cells) {
    if (!OpenStatisticsFile()) return false;
    for (auto& row : cells)
        row.fill(0);
    const char letter = StatCategoryLetter(mask);
    const std::string paddedEntity = PadStr(entity.substr(0, 8), 8);
    std::string dxcc = TrimWhite(region);
    if (dxcc == "DLDM") dxcc = "DL";
    const bool withRegion = !dxcc.empty();
    const uint16_t keyNr = withRegion ? 4 : 1;
    // Band and mode class are left out so that one search covers all of the entity's records. With
    // region "DLDM" and entity "B01" the key is the category letter, "DL" plus four blanks and
    // "B01" plus five blanks.
    const std::string key =
        std::string(1, letter) + (withRegion ? PadStr(dxcc.substr(0, 6), 6) : std::string()) + paddedEntity;
    TLabel* message = CurrentStatisticsList != nullptr ? &CurrentStatisticsList->lMeldung : nullptr;
    TColor messageColour = message != nullptr ? message->Font().Color() : clBlack;
    if (message != nullptr) message->Font().SetColor(clRed);
    StatisticsFile->ReadSearch(keyNr, key);
    while (DbShellStatus == 0) {
        const TStatRecord& r = *StatisticsBuffer;
        // The stored entity is padded like the searched one, so "B01" does not also match "B012".
        if (r.Category != letter || PadStr(GetShortStr(r.Entity, 8), 8) != paddedEntity) break;
        if (withRegion && PadStr(GetShortStr(r.DxccPrefix, 6), 6) != PadStr(dxcc.substr(0, 6), 6)) break;
        if (message != nullptr) {
            message->SetCaption(("Pr\xFC"
                                 "fe:  " +
                                 GetShortStr(r.Entity, 8))
                                    .substr(0, 16));
            // Handling the pending window messages lets the label repaint while the walk is still
            // running.
            Application.ProcessMessages();
        }
        const int row = StatTableBandRow(r.Band), column = StatTableModeColumn(r.ModeClass);
        // A band without a row gives -1 and must not reach the cell array; the total band 'z'
        // drops out this way too.
        if (r.ModeClass != 'z' && row >= 0 && column >= 0) {
            uint8_t& cell = cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
            // Confirmed wins over worked: Worked 5 with Confirmed 1 gives 2. A record with both
            // counts at 0 leaves the cell as it was.
            if (r.Confirmed > 0)
                cell = 2;
            else if (r.Worked > 0)
                cell = 1;
        }
        StatisticsFile->ReadNext(keyNr);
    }
    CloseStatisticsFile();
    if (message != nullptr) {
        message->SetCaption("");
        message->Font().SetColor(messageColour);
    }
    return true;
}

// The program's texts hold one byte per character, so they are converted as Latin-1; otherwise
// umlauts would be measured wrongly.
int FontTextWidth(const TFont& font, const std::string& text) {
    return QFontMetrics(font.ToQFont()).horizontalAdvance(QString::fromLatin1(text.c_str()));
}

int FontTextHeight(const TFont& font, const std::string& text) {
    return QFontMetrics(font.ToQFont()).boundingRect(QString::fromLatin1(text.c_str())).height();
}

int ShownCount(const TStatTableShown& shown, bool bands) {
    return bands ? static_cast<int>(std::count(shown.Bands.begin(), shown.Bands.end(), true))
                 : static_cast<int>(std::count(shown.Modes.begin(), shown.Modes.end(), true));
}

void FitStatTableFont(TCanvas& canvas, const std::function<bool()>& fits, std::string& name, int& size) {
    name = "MS Sans Serif";
    size = 10;
    for (;;) {
        canvas.Font.SetName(name);
        canvas.Font.SetSize(size);
        // "Small Fonts" is accepted whatever fits() answers, which ends the loop after at most
        // four tries: 10, 9 and 8 point, then 7.
        if (fits() || name == "Small Fonts") return;
        if (size > 8) {
            --size;
        } else {
            name = "Small Fonts";
            size = 7;
        }
    }
}

int DrawStatMatrix(TCanvas& canvas, int width, const TStatTableCells& cells, const TStatTableShown& shown,
                   const TStatMatrixStyle& s) {
    // The digit "8" is the unit for all column positions. The minimum of 1 keeps the columns from
    // collapsing onto x = 0 if the font measures as nothing.
    const int w = std::max(canvas.TextWidth("8"), 1), h = std::max(canvas.TextHeight("8"), 1);
    const int rowHeight = s.RowHeight > 0 ? s.RowHeight : h + 2 * s.Gap;
    const int textDown = (rowHeight - h) / 2;
    // Rows count from 1, the band captions being row 1. With margin 10 and a row height of 16, row
    // 3 starts at 10 + 2 * 16 = 42.
    auto rowTop = [&](int r) { return s.Margin + (r - 1) * rowHeight; };
    auto fillRow = [&](int top) { canvas.FillRect({s.Inset, top, width - s.Inset, top + rowHeight}); };
    auto stripe = [&](int r) { return r % 2 == 1 ? s.OddColour : s.EvenColour; };
    // The brush is cleared so that Rectangle draws only the outline and does not paint over the
    // text or cell inside, then set back to solid for the fills that follow.
    auto frame = [&canvas](int x1, int y1, int x2, int y2, TColor colour) {
        canvas.Pen.Color = colour;
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(x1, y1, x2, y2);
        canvas.Brush.Style = bsSolid;
    };
    int rows = 1;
    canvas.Brush.Color = stripe(1);
    fillRow(rowTop(1));
    canvas.Font.SetColor(s.LabelColour);
    int k = 0;
    for (int b = 0; b < StatTableBands; ++b) {
        if (!shown.Bands[static_cast<size_t>(b)]) continue;
        // k counts only the shown bands, so hidden ones leave no gap. With a digit width of 7 and
        // the default style the first band starts at 8 * 7 = 56 and the second at 13 * 7 = 91. The
        // cells below use the same formula to stay under their captions.
        const int x = (k * s.Step + s.FirstColumn - 1) * w;
        canvas.TextOut(x, rowTop(1) + textDown, s.BandTexts[b]);
        if (s.MarkBand != 0 && s.MarkBand == StatTableBandLetters[b])
            frame(x - 1, rowTop(1), x + canvas.TextWidth(s.BandTexts[b]) + 1, rowTop(1) + rowHeight, clRed);
        ++k;
    }
    // MaxRows includes the caption row, so a limit of 5 leaves room for four modes.
    for (int m = 0; m < StatTableModes && rows < s.MaxRows; ++m) {
        if (!shown.Modes[static_cast<size_t>(m)]) continue;
        const int r = ++rows;
        const int top = rowTop(r);
        canvas.Brush.Color = stripe(r);
        fillRow(top);
        canvas.Font.SetColor(s.LabelColour);
        canvas.TextOut(s.Inset + 2, top + textDown, s.ModeTexts[m]);
        if (s.MarkMode != 0 && s.MarkMode == static_cast<char>('a' + m))
            frame(s.Inset + 1, top, s.Inset + 3 + canvas.TextWidth(s.ModeTexts[m]), top + rowHeight, clRed);
        k = 0;
        for (int b = 0; b < StatTableBands; ++b) {
            if (!shown.Bands[static_cast<size_t>(b)]) continue;
            const int x = (k * s.Step + s.FirstColumn - 1) * w;
            const int y = top + (rowHeight - s.CellSize) / 2;
            const uint8_t cell = cells[static_cast<size_t>(b)][static_cast<size_t>(m)];
            // An unworked cell takes the stripe colour of its row, so only the edge lines, if
            // drawn, make it visible.
            canvas.Brush.Color = cell == 2 ? StatConfirmedColour : cell == 1 ? StatWorkedColour : stripe(r);
            canvas.FillRect({x, y, x + s.CellSize, y + s.CellSize});
            if (s.CellSize >= 4) {
                // The lines end on their last pixel: the edge stays inside the square.
                canvas.Pen.Color = clGray;
                canvas.MoveTo(x, y + s.CellSize - 1);
                canvas.LineTo(x + s.CellSize - 1, y + s.CellSize - 1);
                canvas.LineTo(x + s.CellSize - 1, y);
                canvas.Pen.Color = clWhite;
                canvas.MoveTo(x, y + s.CellSize - 1);
                canvas.LineTo(x, y);
                // The white line stops one pixel short so that it does not overwrite the top of
                // the grey right edge.
                canvas.LineTo(x + s.CellSize - 2, y);
            }
            // The frame lies two pixels outside the square on each side and needs both band and
            // mode class to match. Cells of up to 3 pixels get it only with MarkSmallCell.
            if (s.MarkBand != 0 && (s.CellSize > 3 || s.MarkSmallCell) &&
                s.MarkBand == StatTableBandLetters[b] && s.MarkMode == static_cast<char>('a' + m))
                frame(x - 2, y - 2, x + s.CellSize + 2, y + s.CellSize + 2, clRed);
            ++k;
        }
    }
    return rows;
}
