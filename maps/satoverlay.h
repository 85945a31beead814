// The live satellite display laid over a map view: for one map slot the whole satellite table in
// memory, a current satellite, and on a 10-second timer where each shown satellite is, a coloured
// 5 x 5 marker on it and the brightened part of the map that lies inside its radio footprint. The
// ground-track mode draws the future sub-satellite track of one satellite as yellow pixels.
//
// Slots are those of the map views: 5 the satellite map window (up to 15 marked satellites), 6 and 7
// the entry window's two satellite maps (one satellite each).
#pragma once

#include "maps/mapdraw.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/timers.h"
#include "sat/orbit.h"
#include "sat/satrec.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;

constexpr int SatMarkerCount = 15;
constexpr int SatMapSlot = 5;
// LastPixelX of a satellite not drawn yet: the footprints start afresh.
constexpr int16_t SatNotDrawn = 1000;
// One step of the preview, in days (about 6.2 seconds).
constexpr long double SatPreviewStep = 1.0L / 14000;

// One row of a footprint: Kind 1 covers columns X1+1 .. X2; Kind 2 covers 0 .. X1 and X2+1 .. W
// (across the map's left and right edge). {1, W, W} and {0, 0, 0} are empty.
#pragma pack(push, 1)
struct TSpanCell {
    uint8_t Kind;
    int32_t X1;
    int32_t X2;
};
#pragma pack(pop)
static_assert(sizeof(TSpanCell) == 9);

inline bool operator==(const TSpanCell& a, const TSpanCell& b) {
    return a.Kind == b.Kind && a.X1 == b.X1 && a.X2 == b.X2;
}

// The colour of marker k (1..15) and of legend panel k; red for any other k.
TColor MarkerColour(int k);

// What the window showing a slot wants to hear; any part may be empty.
struct TSatOverlayHost {
    // The host is the satellite map window: its caption, information and markers take part.
    bool SatelliteMap = false;
    std::function<void()> UpdateSatelliteInfo;
    std::function<void(bool)> ShowInfoMode;
    std::function<void(const std::string&)> SetCaption;
    // After each step of a single satellite (slot 6: the entry window's satellite data).
    std::function<void()> AfterStep;
    // A click on marker k.
    std::function<void(int)> MarkerClick;
    // A combo choice in this slot, before it is applied (slot 7: the entry window's small area).
    std::function<void()> BeforeChoice;
    // The satellite choice of the host (may be nullptr).
    TComboBox* Combo = nullptr;
};

struct TSatOverlaySlot {
    bool Created = false;
    TSatOverlayHost Host;
    std::unique_ptr<QImage> PlainImage;
    std::unique_ptr<QImage> BrightImage;
    std::array<std::unique_ptr<TShape>, SatMarkerCount + 1> Markers; // 1..15
    long double TimeStep = 0;
    int32_t AreaWidth = 0;
    int32_t AreaHeight = 0;
    std::vector<TSpanCell> SpanBuffer;
    int32_t SpanBufferSize = 0;
    int32_t BlockCount = 1;
    int32_t CurrentBlock = 1;
    uint8_t FollowedBlock = 0;
    uint8_t TrackRunning = 0;
    long double TrackElapsed = 0;
    long double TrackTime = 0;
    int32_t TrackLastX = 0;
    int32_t TrackLastY = 0;
    int32_t TrackSpeed = 1;
    uint8_t State = 0; // 0 one satellite, 2 all marked, 5 all marked with one followed
    std::unique_ptr<TTimer> Timer;
    // Rows repainted on the map since the view was last invalidated.
    bool Dirty = false;
};

// The overlay fields of every slot (1..10); State and FollowedBlock outlive a freed slot.
extern std::array<TSatOverlaySlot, SatSlotCount + 1> SatOverlays;
inline TSatOverlaySlot& SatOverlay(int slot) {
    return SatOverlays[static_cast<size_t>(slot)];
}
// The satellite chosen in the entry window's satellite maps (the log presets read it).
extern std::string EntrySatelliteName;
// Largest span buffer a slot may take (cells); a larger request falls back to fewer blocks.
inline size_t SatSpanBufferLimit = 64u * 1024u * 1024u;

// Creates the slot's map view on parent, its two hidden pictures, the 15 markers and the timer, loads
// the satellite table, chooses the current satellite, fills host.Combo and runs the first tick.
void SatViewCreate(TSatViews& views, int slot, TForm* host, TWinControl* parent, TCheckBox* dlBox,
                   TLabel* zoomLabel, const TSatOverlayHost& callbacks);
// Frees the timer, the span buffer, the table, the markers, the pictures and the map view.
void SatViewFreeOverlay(TSatViews& views, int slot);
bool SatViewExists(int slot);
// Sets the drawing area, reallocates the span buffer and runs a tick.
void SatViewResizeBuffer(TSatViews& views, int slot, int width, int height);
// The host's drawing of the slot's map: brighter into BrightImage, darker as the view and into
// PlainImage, then the buffer for the visible size.
void SatViewDrawHost(TSatViews& views, int slot, TMapDrawControls& controls, bool dl);
// OnChange of a satellite combo (its Tag is the slot); 6 and 7 follow each other.
void SatSelectFromCombo(TSatViews& views, TComboBox* combo);
void SatViewApplyChoice(TSatViews& views, int slot, const std::string& text, int index);
// Selects the item of this text without running the combo's OnChange (none when it is missing).
void SatComboSelect(TComboBox& combo, const std::string& name);
// One tick of the slot (the timer's, or at once).
void SatViewTick(TSatViews& views, int slot);
// Restores the drawing area from PlainImage and paints the stored footprints (also wipes a track).
void SatViewRedrawFootprints(TSatViews& views, int slot);

// ---- steps ----
// The first and next marked satellite of the slot's table (it becomes current); false at the end.
bool SatViewSelectFirstMarked(TSatViews& views, int slot);
bool SatViewSelectNextMarked(TSatViews& views, int slot);
// The satellite map's caption for the slot's calculation time.
std::string SatMapCaption(int slot);
int32_t SatPixelX(long double lon, int width);
int32_t SatPixelY(long double lat, int height);
void SatViewStepSatellite(TSatViews& views, int slot);
void SatViewStepSingle(TSatViews& views, int slot);
void SatViewTrackStep(TSatViews& views, int slot);
// The footprint of a satellite at (lon, lat) with geocentric distance r (earth radii) into block
// CurrentBlock.
void SatViewFootprintAt(int slot, long double lon, long double lat, long double r);
void SatViewComputeFootprint(TSatViews& views, int slot);
void SatViewSetRowSpan(int slot, int row, const TSpanCell& cell);
void SatViewClearRows(int slot, int from, int to);
void SatViewResetBlock(int slot);
void SatViewClearBuffer(int slot);
void SatViewCopySpan(int slot, int a, bool bright, int row, int b);
void SatViewCopySpanClamped(int slot, int a, bool bright, int row, int b);
void SatViewPlaceMarker(TSatViews& views, int slot);
// The stored cell of block b (1-based) and row y.
TSpanCell SatViewCell(int slot, int block, int row);
