// The worked/confirmed table of the cluster window: for the spot under the cursor, which bands and
// mode classes of its entity (DXCC, WAE, CQ zone or IOTA reference) the current logbook has worked or
// confirmed, read from the logbook's statistics file. Which bands and modes show is a setting of
// the logbook (project record bytes 4839..4880).
//
// GUI thread only; reads the statistics file, the prefix and the IOTA tables, never writes.
#pragma once

#include "cluster/clusterrecs.h"
#include "stats/statfile.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int ClusterStatBands = 19;
constexpr int ClusterStatModes = 13;
constexpr int ClusterStatMatrices = 7;

// A band column or a mode row: its label, its band code or mode class, its setting byte.
struct TClusterStatAxis {
    const char* Label;
    char Code;
    int SettingByte;
};
extern const std::array<TClusterStatAxis, ClusterStatBands> ClusterStatBandTable;
extern const std::array<TClusterStatAxis, ClusterStatModes> ClusterStatModeTable;
// Project record byte that shows 1.2 cm (the only band shown when its byte is set).
constexpr int ClusterStatMicroByte = 4880;

// 0 nothing, 1 worked, 2 confirmed: [band column][mode row].
using TClusterStatMatrix = std::array<std::array<uint8_t, ClusterStatModes>, ClusterStatBands>;
// Matrices 1..7 at index 0..6: 1 DXCC, 3 WAE, 4 WAZ, 5 IOTA.
using TClusterStatMatrices = std::array<TClusterStatMatrix, ClusterStatMatrices>;

struct TClusterStatShown {
    std::array<bool, ClusterStatBands> Bands{};
    std::array<bool, ClusterStatModes> Modes{};
    int BandCount() const;
    int ModeCount() const;
};
// The bands and modes the current logbook shows; with no band at all, every band and mode.
TClusterStatShown ClusterStatShownColumns();

// The tabs of the table.
enum TClusterStatTab {
    ClusterStatTabDxcc = 0,
    ClusterStatTabWae = 1,
    ClusterStatTabWaz = 2,
    ClusterStatTabIota = 3
};
constexpr int ClusterStatTabs = 4;
// WAE, WAZ and IOTA are hidden by their logbook switches; DXCC always shows.
bool ClusterStatTabHidden(int tab);
// Matrix number and category mask of a tab.
void ClusterStatTabMatrix(int tab, int& matrix, TStatCategory& mask);

// Fills the matrices from the statistics file for the entity (all seven are cleared first). False,
// with the matrices unchanged, when the statistics file cannot be opened.
bool LoadStatMatrix(TClusterStatMatrices& matrices, int matrix, TStatCategory mask,
                    const std::string& entity);

// What the table shows for a QVCI line on a tab: the entity, the label beside the tab and the band
// and mode to frame. Empty entity: the line is no DX spot (or its entity is unknown).
struct TClusterStatTarget {
    std::string Prefix; // DXCC prefix of a DX line, else empty
    std::string Iota;   // IOTA reference of a DX line, else empty
    std::string Entity;
    std::string Label;
    char Band = 0;
    char Mode = 0;
};
TClusterStatTarget ClusterStatTargetOf(const TClusterLineRec& rec, int tab);
