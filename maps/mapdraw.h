// Drawing a map view: the checks, the window's layer boxes brought in line with the projection, the
// map and frame pictures, the layers in their fixed order, the placement of the images and scroll
// bars, the night shading, the scroll buttons and printing.
#pragma once

#include "maps/maprender.h"

#include <cstdint>
#include <string>
#include <vector>

class QImage;
class TCheckBox;
class TComboBox;
class TControl;
class TLabel;
class TProgressBar;
class TTimer;

// The window's controls that a drawing reads and may change; any of them may be missing.
struct TMapDrawControls {
    TLabel* CallLabel = nullptr;
    int MapLeft = 0;
    TProgressBar* ProgressBar = nullptr;
    TCheckBox* Physis = nullptr;
    TCheckBox* DL = nullptr;
    TCheckBox* Gradnetz = nullptr;
    TCheckBox* Orte = nullptr;
    TCheckBox* Prefix = nullptr;
    TCheckBox* Locator = nullptr;
    TCheckBox* CQ = nullptr;
    TCheckBox* ITU = nullptr;
    TCheckBox* Lighthouse = nullptr;
    TCheckBox* Politisch = nullptr;
    TCheckBox* FlaggenD = nullptr;
    TCheckBox* LocStat = nullptr;
    // The projection choice ("Rectangular", "Globus", "Azimuthal") of the atlas and the entry window.
    TComboBox* Projection = nullptr;
    std::vector<TControl*> RotationButtons;
    TTimer* GraylineTimer = nullptr;
    int32_t SelectedRegion = -1;
    uint8_t PrefixMode = 0;
    TControl* MoveLeft = nullptr;
    TControl* MoveRight = nullptr;
    TControl* MoveTop = nullptr;
    TControl* MoveBottom = nullptr;
    TControl* MoveLeftMore = nullptr;
    TControl* MoveRightMore = nullptr;
    TControl* MoveTopMore = nullptr;
    TControl* MoveBottomMore = nullptr;
    bool Print = false;
};

// The eleven layer boxes of a map window whose boxes carry the usual names (btnPhysis .. btnFlaggenD).
template <class TWindow> void SetMapLayerBoxes(TMapDrawControls& c, TWindow& w) {
    c.Physis = &w.btnPhysis;
    c.DL = &w.btnDL;
    c.Gradnetz = &w.btnGradnetz;
    c.Orte = &w.btnOrte;
    c.Prefix = &w.btnPrefix;
    c.Locator = &w.btnLocator;
    c.CQ = &w.btnCQ;
    c.ITU = &w.btnITU;
    c.Lighthouse = &w.btnLighthouse;
    c.Politisch = &w.btnPolitisch;
    c.FlaggenD = &w.btnFlaggenD;
}

// The layers whose data is not supplied with the program (the CQ and ITU zone outlines and the
// lighthouses): their boxes are disabled, with the hint, while the map data holds nothing for them.
enum class TOptionalMapLayer { CqZones, ItuZones, Lighthouses };
bool MapLayerHasData(const TMapSources& sources, TOptionalMapLayer layer);
std::string MapLayerNoDataHint(TOptionalMapLayer layer);

void DrawMapView(int slot, TMapDrawControls& controls);
// The layers that the boxes choose (a missing box is off; slot 11 is always the physical globe).
TMapLayers MapLayersOf(int slot, const TMapDrawControls& controls);
// The drawing without a window: the map picture (the visible size) and, when asked, the frame.
void MapRender(int slot, const TMapLayers& layers, QImage& map, QImage* frame = nullptr,
               TProgressBar* progressBar = nullptr);
// The background colour of a map picture.
TColor MapBackgroundColour(int slot, const TMapLayers& layers);
void MapUpdateScrollControls(int slot, TMapDrawControls& controls);
// Where a printed picture goes on the page: scaled by the smaller factor, centred.
TRect MapPrintRect(int pictureWidth, int pictureHeight, int pageWidth, int pageHeight);
// Scroll bars only on a map area at least 801 pixels wide.
bool MapAreaTakesScrollBars(int areaWidth);
