// The DOK and DXCC matrices of the statistics window: the overview of bands by mode groups with the
// number of distinct entities confirmed and worked per cell and the award level reached, and the
// marks of one matrix (one band and mode group): every DOK of the districts, or every DXCC entity.
// Everything is read from the current logbook's statistics file (and the prefix table for DXCC).
#pragma once

#include "stats/statfile.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int MatrixColumns = 5;   // four mode groups and "Mixed"
constexpr int DokMatrixRows = 17;  // bands 'a' .. 'q'
constexpr int DxccMatrixRows = 12; // bands 'a' .. 'k' and "alle"

struct TMatrixOverview {
    bool Dok = false;
    int Rows = 0;
    // [column 0..4][row 0..16]: distinct entities confirmed and worked.
    std::array<std::array<int32_t, DokMatrixRows>, MatrixColumns> Confirmed{};
    std::array<std::array<int32_t, DokMatrixRows>, MatrixColumns> Worked{};
};

// The mode group column (1..4) of a mode class in the DOK or DXCC matrices; 0 outside the groups.
int MatrixColumnOfClass(bool dok, char modeClass);
// The DXCC "alle" row's group of a class: 1 'a', 2 'b'..'d', 3 'e' 'f', 4 'k', 0 others.
int MatrixModeGroup(char modeClass);
// An entity of at most 3 characters: a district letter (A..I, K..Z) and two digits.
bool IsRegularDok(const std::string& entity);
// The first DOK number not assigned in the district; 0 for a letter that is no district.
int DokGapNumber(char district);
// The district letter of DOK grid column c (1..50).
char DokDistrictOfColumn(int column);
// Column captions: DOK "CW" "FM" "Phone" "RTTY" "Mixed", DXCC "CW" "Phone" "RTTY" "SAT" "Mixed".
std::string MatrixColumnCaption(bool dok, int column);
// Row caption: the band text of row r (1-based), "alle" for DXCC row 12.
std::string MatrixRowCaption(bool dok, int row);

// Counts the overview. With includeExtra, DOK counts special DOKs and DXCC counts deleted entities.
TMatrixOverview CountMatrixOverview(bool dok, bool includeExtra);
// The award level text of a cell (row and column 1-based), empty when none.
std::string MatrixAwardLevel(bool dok, int row, int column, int32_t confirmed);
// The cell's count texts: confirmed ("-" for none) and worked ("-" for none).
std::string MatrixConfirmedText(int32_t confirmed);
std::string MatrixWorkedText(int32_t worked);

// The matrix selector of a cell (row and column 1-based) and back.
inline int MatrixSelector(int row, int column) {
    return (row - 1) * MatrixColumns + column;
}
// The band letter of a selector; 'z' for the DXCC "alle" row.
char MatrixSelectorBand(bool dok, int selector);
// "Mixed", "CW", ... for selector mod 5.
std::string MatrixGroupName(bool dok, int selector);
// The title of a matrix: "DOK-Matrix [CW-20m]", "DXCC-Matrix [Mixed]".
std::string MatrixTitle(bool dok, int selector, const std::string& area1ShortName);

// The mark of one DOK (or DXCC prefix) in the matrix of the selector: 'x' confirmed, 'o' worked,
// '=' (DOK only) the district's first unassigned number not worked, ' ' nothing. The statistics file
// must be open.
char DokMatrixMark(const std::string& dok, int selector);
// printed: for all bands the further classes are looked up in their first band record only.
char DxccMatrixMark(const std::string& dxccPrefix, int selector, bool printed = false);
