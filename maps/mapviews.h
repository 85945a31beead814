// The map views: every map on screen is one numbered slot of the single TMapViews object (1 world
// atlas, 2 and 3 the entry window's large and small map, 5 call-list and prefix windows, 6 and 7 the
// entry window's satellite maps, 8 cluster and statistics, 11 the start page's globe). A slot holds
// the zoom and scroll state, the projection and the marked position; the conversions between view
// pixels and geographic coordinates live here.
//
// Map coordinates: at zoom 1 the world map is 25924 x 13000 pixels (10 degrees = 720 pixels, starting
// at 168.75 degrees west) and the DL map 7447 x 10200. Map fractions 0..1 describe boxes and polygon
// points. MapPixelToLatLon gives latitude north NEGATIVE, MapLatLonToPixel takes it north positive.
#pragma once

#include "datafiles/records.h"
#include "platform/vcl/graphics.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;
class TForm;
class TWinControl;
class TPaintBox;
class TLabel;
class TScrollBar;
class TTimer;

enum TMapProjection : uint8_t { mpRectangular = 0, mpGlobe = 1, mpAzimuthal = 2 };

constexpr double MapWorldWidth = 25924;
constexpr double MapWorldHeight = 13000;
constexpr double MapWorldAspect = 1.99415;
constexpr double MapDlWidth = 7447;
constexpr double MapDlHeight = 10200;
constexpr double EarthCircumferenceKm = 40075.217747508315;
constexpr double HalfEarthCircumferenceKm = 20037.608873754158;
constexpr double MapEarthRadiusKm = 6366.707019493708;
constexpr int MapSlotCount = 13;
// The largest zoom that the zoom operations set.
inline double MaxMapZoom = 0.65;

struct TMapBox {
    double XMin = 0;
    double XMax = 0;
    double YMin = 0;
    double YMax = 0;
};

struct TMapRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// The map data loaded at start, as the map engine reads it. Set index: 0 physical, 1 political, 2 DL.
constexpr size_t MapLighthouseEntrySize = 93;
constexpr size_t MapCqZoneEntrySize = 64049;
constexpr size_t MapItuZoneEntryValues = 505;

struct TMapSources {
    std::array<const uint8_t*, 3> Data{};
    std::array<size_t, 3> DataSize{};
    std::array<const uint8_t*, 3> Index{};
    std::array<size_t, 3> IndexSize{};
    const uint8_t* WorldPlaces = nullptr; // 80-byte entries
    size_t WorldPlaceCount = 0;
    const uint8_t* DlPlaces = nullptr;
    size_t DlPlaceCount = 0;
    const uint8_t* Lighthouses = nullptr; // 93-byte entries
    size_t LighthouseCount = 0;
    const uint8_t* CqZones = nullptr; // 64049-byte entries
    size_t CqZoneCount = 0;
    const int32_t* ItuZones = nullptr; // 505 values an entry
    size_t ItuZoneCount = 0;
};
constexpr int MapSetPhysical = 0;
constexpr int MapSetPolitical = 1;
constexpr int MapSetDl = 2;

// Projected polygons of one base map at one zoom (mapbase.cpp).
struct TMapBaseCache;

struct TMapViewSlot {
    TMapBox EntityBox;
    std::unique_ptr<QImage> CleanMap;
    bool CleanMapValid = false;
    // The frame picture behind the map, the map picture itself and the position animation.
    std::unique_ptr<TPaintBox> BackImage;
    std::unique_ptr<TPaintBox> ViewImage;
    std::unique_ptr<TPaintBox> PulseImage;
    std::unique_ptr<QImage> BackPicture;
    std::unique_ptr<QImage> ViewPicture;
    std::unique_ptr<QImage> PulsePicture;
    TMapRect ViewRect;
    TForm* Host = nullptr;
    TWinControl* ParentCtl = nullptr;
    std::unique_ptr<TTimer> Timer;
    TPrefixRecord EntityRecord{};
    uint8_t Projection = mpRectangular;
    double CentreX = 0.5;
    double CentreY = 0.5;
    bool FlagLayerBusy = false;
    double BrightnessFactor = 0;
    std::unique_ptr<TLabel> YellowLabel;
    std::unique_ptr<TLabel> WhiteLabel;
    double MarkLat = 0;
    double MarkLon = 0;
    std::unique_ptr<TLabel> RedLabel;
    uint8_t ViewMode = 0;
    double Zoom = 0.05;
    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    bool RedrawLock = false;
    std::unique_ptr<TScrollBar> VScrollBar;
    std::unique_ptr<TScrollBar> HScrollBar;
    bool MarkOn = false;
    std::string Locator;
    bool PulseOn = false;
    int32_t PulseX = 0;
    int32_t PulseY = 0;
    TColor PulseColour = 255;
    int32_t PulseStep = 1;
    int32_t PulseRadius = 0;
    bool LogCheckMarkers = false;
    // Labels that a drawing puts on the window (prefix labels, Tag above 200000).
    std::vector<std::unique_ptr<TLabel>> TempLabels;
    std::array<std::shared_ptr<TMapBaseCache>, 3> BaseCache;
};

struct TMapViews {
    std::array<TMapViewSlot, MapSlotCount + 1> Slots; // 1..13
    bool ShadingBusy = false;
    bool ScrollUpdating = false;
    bool Drawing = false;
    TMapSources Sources;
    // Counts changes of Sources, so that cached projections are made anew.
    uint32_t SourceGeneration = 1;
    TMapViewSlot& operator[](int slot) { return Slots[static_cast<size_t>(slot)]; }
};
extern TMapViews MapViews;

void MapSetSources(const TMapSources& sources);
// Installed by the program: hands the loaded map data over before a slot is made.
inline void (*MapBindSourcesHook)() = nullptr;

// Creates the slot's images, labels, scroll bars and timer on parentCtl (host when nullptr) and fits
// the zoom. RedrawLock stays set until the window's own set-up is complete.
void CreateMapView(int slot, TForm* host, TWinControl* parentCtl, bool dl, TLabel* zoomLabel);
void FreeMapView(int slot);
bool MapViewExists(int slot);
TPaintBox* MapViewImage(int slot);
TPaintBox* MapViewBackImage(int slot);
int MapViewImageWidth(int slot);
int MapViewImageHeight(int slot);
int MapViewBackImageWidth(int slot);
int MapViewBackImageHeight(int slot);

double MapFractionToLon(double x);
double MapFractionToLat(double y);
// East longitudes up to 180, west ones negative (the own position is kept east-based elsewhere).
double MapSignedLongitude(double lon);

// False only for a pixel outside the globe disc; Lat comes back north negative.
bool MapPixelToLatLon(int slot, int x, int y, bool dl, double& lon, double& lat);
// Lat north positive; no DL branch (MapDlLatLonToPixel is the DL formula).
void MapLatLonToPixel(int slot, double lon, double lat, int& px, int& py);
void MapDlLatLonToPixel(int slot, double lon, double lat, int& px, int& py);
// Great circle on the map's sphere: distance in km and bearing clockwise from north (0 for the same
// point and from 20000 km on).
void MapPointDistance(double lon1, double lat1, double lon2, double lat2, double& km, double& bearing);

bool MapPointInView(int x, int y, int width, int height);
void MapVisibleSize(int slot, bool dl, int& width, int& height);
double MapZoomRatio(int slot, bool dl);
// "100 %" for zoom 0.5.
std::string MapZoomText(double zoom);
void MapZoomToFit(int slot, bool dl, TLabel* zoomLabel);
void MapClampScroll(int slot, bool dl);
bool MapMarkVisible(int slot, bool dl);
// The map's width and height in pixels at the slot's zoom (MW, MH): a globe or azimuthal view that
// fills the view height takes the view width.
void MapWorldSize(int slot, double& mw, double& mh);
