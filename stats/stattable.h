// What the three band-by-mode statistics tables share (the entity table, the top status and the
// tables of the current QSO): the 19 band rows with their letters and texts, the 13 mode classes,
// which of them the current logbook shows, and the cells of one entity read from the statistics file.
#pragma once

#include "stats/statfile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

constexpr int StatTableBands = 19;
constexpr int StatTableModes = 13;

// Rows 1..19 (index 0..18): 's' 1.2 cm down to 'a' 160 m, then 'r' 2189 m.
extern const char StatTableBandLetters[StatTableBands];
extern const char* const StatTableBandTexts[StatTableBands]; // "1.2cm" .. "2189m"
extern const char* const StatTableBandMini[StatTableBands];  // "1.2c" .. "2189"
extern const char* const StatTableModeTexts[StatTableModes]; // "CW" .. "PACKET"

// The row index (0..18) of a band letter, -1 for letters without a row (4 m and the like).
int StatTableBandRow(char band);
// The column index (0..12) of a mode-class letter 'a'..'m', -1 otherwise.
int StatTableModeColumn(char modeClass);

// Project record bytes of the table settings: band 1.2 cm is a show flag, all others hide flags.
constexpr int StatTableShowMicroByte = 4879;
constexpr int StatTableBandHideFirst = 3115; // 3 cm .. 2189 m
constexpr int StatTableModeHideFirst = 3133; // CW .. PACKET
uint8_t& StatProjectByte(int offset);

// Which rows and columns the current logbook shows; with no band shown every band and mode is.
struct TStatTableShown {
    std::array<bool, StatTableBands> Bands{};
    std::array<bool, StatTableModes> Modes{};
};
TStatTableShown StatTableShownColumns();

// 0 not worked, 1 worked, 2 confirmed: [band row][mode column].
using TStatTableCells = std::array<std::array<uint8_t, StatTableModes>, StatTableBands>;

// The cells of one entity of a category. With a region (DOK and LDK of the own format: the DXCC
// prefix, "DLDM" counting as "DL") the walk goes over key 4, else over key 1. Total records ("z")
// mark nothing. Each record checked is shown in the open statistics list's message label. False,
// cells untouched, when the statistics file cannot be opened.
bool LoadStatTableCells(TStatCategory mask, const std::string& entity, const std::string& region,
                        TStatTableCells& cells);

class TFont;
// Width and height of a text in a font, on the screen.
int FontTextWidth(const TFont& font, const std::string& text);
int FontTextHeight(const TFont& font, const std::string& text);

class TCanvas;
using TColor = int32_t;
// How a band-by-mode matrix is drawn: bands across (labels in row 1), shown modes down.
struct TStatMatrixStyle {
    int Margin = 10, Gap = 2, CellSize = 10, Step = 5, FirstColumn = 9;
    // A row height of its own (0: the text height of "8" plus a gap above and below); the texts
    // stand vertically centred in their rows.
    int RowHeight = 0;
    // The row stripes leave this many pixels free at the left and right edge.
    int Inset = 0;
    const char* const* BandTexts = StatTableBandTexts;
    const char* const* ModeTexts = StatTableModeTexts;
    TColor OddColour = 0xFFFFFF, EvenColour = 0xC0C0C0;
    TColor LabelColour = 0;
    // The current QSO's band and mode class, framed in red (0: none).
    char MarkBand = 0, MarkMode = 0;
    // The QSO's cell is framed even when it is too small for the raised edge.
    bool MarkSmallCell = false;
    int MaxRows = 30;
};
// Draws the matrix on the canvas (its font set) over the given width; returns the rows drawn.
int DrawStatMatrix(TCanvas& canvas, int width, const TStatTableCells& cells, const TStatTableShown& shown,
                   const TStatMatrixStyle& style);
int ShownCount(const TStatTableShown& shown, bool bands);
// The largest table font that fits: "MS Sans Serif" from 10 point down, below 8 point "Small Fonts"
// 7 point, which is also the smallest. fits() is asked with the font set on the canvas.
void FitStatTableFont(TCanvas& canvas, const std::function<bool()>& fits, std::string& name, int& size);
