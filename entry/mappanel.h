// The map panels of the QSO entry window: the lower map (map view slot 2, shown with "Log & Karte")
// and the small map (slot 3) right of the entry fields. Both follow the entry being logged: the
// partner's locator, IOTA group or DXCC entity. Their layer boxes are hidden; they are set from the
// map settings before each drawing.
#pragma once

#include "core/settings.h"
#include "platform/vcl/checkmenu.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/timers.h"

#include <memory>
#include <string>

class TLogEingabeZX;

// The marked locator of the lower map: the own locator for an empty entry, else a 6-character
// locator that differs from the entity's, else the IOTA number, else the entity's locator for a
// short one, else the locator as entered (6 characters at most).
std::string EntryMapLocator(const std::string& call, const std::string& locator, const std::string& iota,
                            const std::string& entityLocator, const std::string& ownLocator);
// An IOTA number as the map looks it up: without "-", and only with 5 characters ("EU-005" gives
// "EU005"); empty otherwise.
std::string EntryMapIotaNumber(const std::string& iota);
// "nur DL": the call is "DL", or the entity is "DL" with a locator longer than 4 that is not JO51CN.
bool EntryMapDlOnly(const std::string& call, const std::string& entity, const std::string& locator);
// The default locators give the whole map and no grey line.
bool EntryMapDefaultLocator(const std::string& locator);
// Entities that are centred on the locator rather than zoomed to as a whole.
bool EntryMapCentresLargeEntity(const std::string& entity);
// The lower map menu's projection items (0 rectangular, 1 globe, 2 azimuthal): the chosen switch
// toggles, the others clear; choosing the marked item again returns to rectangular. Returns the
// projection now marked.
int EntryMapChooseProjection(TEntryMapSettings& settings, int item);
int EntryMapProjection(const TEntryMapSettings& settings);
// Zoom by the buttons or a click (X, Y in the view): doubles up to MaxMapZoom or halves down to the
// fitted zoom, keeping the point in the centre. False when the zoom did not change.
bool EntryMapZoom(int slot, bool zoomIn, int x, int y, bool dl);
// A step (tenth) or page (nine tenths) of the view to one side, inside the zoomed map.
void EntryMapPan(int slot, int dx, int dy, bool page, bool dl);

class TEntryMapPanel {
public:
    explicit TEntryMapPanel(TLogEingabeZX& window);
    ~TEntryMapPanel();
    TEntryMapPanel(const TEntryMapPanel&) = delete;
    TEntryMapPanel& operator=(const TEntryMapPanel&) = delete;

    TLogEingabeZX& Window;
    // Lower map: the map area, its buttons and the hidden boxes.
    TPanel panelKarteMitte;
    TPanel panelKarteunten;
    TSpeedButton btnMoveLeft{&panelKarteunten};
    TSpeedButton btnMoveLeftMore{&panelKarteunten};
    TSpeedButton btnMoveTop{&panelKarteunten};
    TSpeedButton btnMoveTopMore{&panelKarteunten};
    TSpeedButton btnMoveBottom{&panelKarteunten};
    TSpeedButton btnMoveBottomMore{&panelKarteunten};
    TSpeedButton btnMoveRight{&panelKarteunten};
    TSpeedButton btnMoveRightMore{&panelKarteunten};
    TSpeedButton btnZoomLinse{&panelKarteunten};
    TSpeedButton btnZoomminus{&panelKarteunten};
    TSpeedButton btnZoomVoll{&panelKarteunten};
    TLabel lzoomecht{&panelKarteunten};
    TPanel panelKarteunsichtbar;
    TCheckBox btnDL{&panelKarteunsichtbar};
    TCheckBox btnPolitisch{&panelKarteunsichtbar};
    TCheckBox btnPhysis{&panelKarteunsichtbar};
    TCheckBox btnOrte{&panelKarteunsichtbar};
    TCheckBox btnGradnetz{&panelKarteunsichtbar};
    TCheckBox btnLocator{&panelKarteunsichtbar};
    TCheckBox btnCQ{&panelKarteunsichtbar};
    TCheckBox btnITU{&panelKarteunsichtbar};
    TCheckBox btnPrefix{&panelKarteunsichtbar};
    TCheckBox btnLighthouse{&panelKarteunsichtbar};
    TCheckBox btnGrayline{&panelKarteunsichtbar};
    TCheckBox btnFlaggenD{&panelKarteunsichtbar};
    TComboBox combowie{&panelKarteunsichtbar};
    // Small map.
    TPanel panelMitterechtskarte;
    TPanel Panel1;
    TCheckBox btndlklein{&Panel1};
    TCheckBox btnpolitischklein{&Panel1};
    TCheckBox btnPhysisklein{&Panel1};
    TCheckBox btnorteklein{&Panel1};
    TCheckBox btngradnetzklein{&Panel1};
    TCheckBox btnLocatorklein{&Panel1};
    TCheckBox btncqklein{&Panel1};
    TCheckBox btnITUklein{&Panel1};
    TCheckBox btnPrefixklein{&Panel1};
    TCheckBox btnlighthouseklein{&Panel1};
    TCheckBox btngraylineklein{&Panel1};
    TCheckBox btnDFlaggenklein{&Panel1};
    TLabel lzoomechtklein{&Panel1};

    // The lower map's layer and projection menu and the small map's menu (right click on the map).
    TCheckPopupMenu karteuntenMenue;
    TCheckMenuItem* menueKarteUntenPhysis = nullptr;
    TCheckMenuItem* menueKarteUntenPolitisch = nullptr;
    TCheckMenuItem* menueKarteUntenPrefix = nullptr;
    TCheckMenuItem* menueKarteUntenLighthouse = nullptr;
    TCheckMenuItem* menueKarteUntenGradnetz = nullptr;
    TCheckMenuItem* menueKarteUntenLoc = nullptr;
    TCheckMenuItem* menueKarteUntenRect = nullptr;
    TCheckMenuItem* menueKarteUntenGlobus = nullptr;
    TCheckMenuItem* menueKarteUntenAzimuthal = nullptr;
    TCheckPopupMenu kartemenue;
    TCheckMenuItem* menueKarteGlobus = nullptr;
    TCheckMenuItem* menueKarteKarte = nullptr;
    TCheckMenuItem* menueKartePolitisch = nullptr;
    TCheckMenuItem* menueKartePhysisch = nullptr;
    TCheckMenuItem* menueKarteGrayline = nullptr;
    // The lower menu's commands (each changes the map settings and follows the entry again).
    enum TLowerMapCommand {
        lmPhysisch,
        lmPolitisch,
        lmPrefix,
        lmLighthouse,
        lmGradnetz,
        lmLocator,
        lmRectangular,
        lmGlobus,
        lmAzimuthal
    };
    void KarteUntenCommand(TLowerMapCommand command);
    // The small menu's commands.
    enum TSmallMapCommand { smGlobus, smKarte, smPolitisch, smPhysisch, smGrayline };
    void KarteKleinCommand(TSmallMapCommand command);
    // The check marks of both menus from the settings (also before each menu opens).
    void SetMenuChecks();
    // The small area's map button ("K"): the small map instead of the flag, satellites or cluster.
    void btnLEKarteKleinClick();
    // A press on the lower map: with the zoom tool down, a left press zooms in around the point.
    void panelKarteMitteMouseDown(TMouseButton button, int x, int y);

    // Redraws the lower map while its grey line is shown.
    TTimer GraylineTimer;
    // The marked locator and IOTA number of the last lower-map update.
    std::string LastLocator = "#";
    std::string LastIota;
    // The marked locator for the small map while the lower map does not exist.
    std::string SmallLocator;
    bool ZoomTool = true;

    // Follows the entry, then refreshes the small map.
    void UpdateMap();
    void RefreshSmallMap();
    void RedrawLower();
    void RedrawSmall();
    void LayoutLower();
    void LayoutSmall();
    // Forces the next update to draw.
    void Invalidate() { LastLocator = "#"; }

private:
    void SetLowerBoxes();
    void SetSmallBoxes();
    void PanClick(int dx, int dy, bool page);
    void WireLowerView();
    void WireSmallView();
    // The IOTA group's entity from the beginning of its name ("DL-" of "DL-Nordsee"): true when found;
    // the entity becomes the window's current prefix record.
    bool IotaGroupEntity(const std::string& iota);
    bool LowerShown() const;
    bool SmallShown() const;
};

// The window's panels, made on first use and freed when the window closes or is destroyed.
TEntryMapPanel* EntryMapPanelOf(TLogEingabeZX& window, bool create);
void FreeEntryMapPanel(TLogEingabeZX& window);
// Installs the entry window's map hooks (the side-panel refresh).
void InstallEntryMapPanels();
