/*
 * Keeps two maps beside the entry fields, a large lower one and a small one, in step with the
 * call, locator, IOTA number and entity typed there. UpdateMap turns the fields into one string to
 * mark, sets projection, centre and zoom of the lower view from it, draws, and then lets
 * RefreshSmallMap take over the same locator. View state lives in the global MapViews slots, the
 * operator's choices in EntryMapSettings and the project record. The check boxes are filled from
 * those before each view is fitted, because layout and drawing read the boxes. A view is made the
 * first time its panel is found visible, so the code tests MapViewExists before touching a slot's
 * picture.
 */
#include "entry/mappanel.h"

#include "components/locator.h"
#include "datafiles/catalogreference.h"
#include "datafiles/prefixdate.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "entry/satpanel.h"
#include "maps/fnflaggen.h"
#include "maps/mapdraw.h"
#include "maps/mapmarks.h"
#include "maps/mapviews.h"
#include "maps/satoverlay.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/mouseevents.h"
#include "platform/vcl/timers.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Indexes into the global MapViews. The numbers are fixed, so the view state belongs to the slot
// and not to a panel object.
constexpr int LowerSlot = 2;
constexpr int SmallSlot = 3;

// Blanks are trimmed, so a field holding nothing but blanks counts as empty in the tests below.
std::string FieldValue(TkdEdit& edit) {
    std::string text;
    edit.GetValue(text);
    return TrimBlanks(text);
}

// Reads a length-prefixed string: byte 0 is the length, the text starts at byte 1. The length is
// capped at max, so with max 6 nothing beyond byte 6 is read even if byte 0 says 200.
std::string Str(const uint8_t* p, size_t max) {
    return std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], max));
}

// The own locator of the entry, of the logbook or of the settings.
std::string EntryOwnLocator(TLogEingabeZX& w) {
    std::string own = FieldValue(w.eEigLoc);
    if (own.empty()) own = OwnLocator;
    return own.substr(0, 6);
}

// False also means that the engine is not running or the file did not open, so a caller that wants
// to tell "unknown" from "cannot look" has to ask DbEngineRunning itself, as UpdateMap does. The
// key is padded to six places: "EU005" is sought as "EU005 ".
bool IotaKnown(const std::string& iota) {
    if (iota.empty() || !DbEngineRunning() || !OpenIotaFile()) return false;
    IotaFile->ReadFind(1, PadStr(iota, 6));
    const bool found = DbShellStatus == 0;
    CloseIotaFile();
    return found;
}

// The region of an IOTA group in the atlas's position file: the record stays in the buffer.
bool IotaRegionRecord(const std::string& iota) {
    // MapRegionBounds works on the record just read, so it runs only after a successful find. True
    // therefore means both that the group has a record and that the lower slot has usable bounds
    // for it.
    if (!UseFennickOption || !DbEngineRunning() || !OpenFnIotaMapFile()) return false;
    FnIotaMapFile->ReadFind(1, PadStr(iota, 6));
    const bool found = DbShellStatus == 0 && MapRegionBounds(LowerSlot, FnIotaMapBuffer);
    CloseFnIotaMapFile();
    return found;
}

// Owns the panels, keyed by the window's address. An entry has to be erased before its window
// dies; otherwise a later window at the same address would be given the old panel.
std::map<TLogEingabeZX*, std::unique_ptr<TEntryMapPanel>>& Panels() {
    static std::map<TLogEingabeZX*, std::unique_ptr<TEntryMapPanel>> panels;
    return panels;
}

void Setup(TCheckBox& box, const char* name, const char* caption) {
    box.SetName(name);
    box.SetCaption(caption);
}

} // namespace

// The first rule that fits wins. With nothing typed it is the own locator; a full locator beats
// the IOTA number unless it merely repeats the entity's. With entity locator "JO51CN", "JO62QM"
// stays "JO62QM", while "JO51CN" plus IOTA "EU057" gives "EU057". Without an IOTA number, "JO" is
// too short and yields the entity's locator, but "JO62" is kept. The result can thus be an IOTA
// number and not a locator.
std::string EntryMapLocator(const std::string& call, const std::string& locator, const std::string& iota,
                            const std::string& entityLocator, const std::string& ownLocator) {
    std::string chosen;
    if (call.empty() && locator.empty() && iota.empty())
        chosen = ownLocator;
    else if (locator.size() == 6 && locator != entityLocator)
        chosen = locator;
    else if (!iota.empty())
        chosen = iota;
    else if (locator.size() < 4)
        chosen = entityLocator;
    else
        chosen = locator;
    return chosen.substr(0, 6);
}

// Drops the dashes and accepts exactly five characters: "EU-005" becomes "EU005", while the
// half-typed "EU-0" leaves three and gives an empty string, which the callers take as no group.
std::string EntryMapIotaNumber(const std::string& iota) {
    std::string n;
    for (char c : iota)
        if (c != '-') n += c;
    return n.size() == 5 ? n : std::string();
}

// The bare call "DL" is enough by itself. Otherwise the entity must be DL and the locator finer
// than four characters: "JO62QM" selects the DL map, "JO62" does not, and neither does the default
// "JO51CN".
bool EntryMapDlOnly(const std::string& call, const std::string& entity, const std::string& locator) {
    return call == "DL" || (entity == "DL" && locator.size() > 4 && locator != "JO51CN");
}

// UpdateMap shows the whole map for these values, without the grayline and without zooming to the
// entity.
bool EntryMapDefaultLocator(const std::string& locator) {
    return locator == "JO51CN" || locator == "JO51";
}

// For these entities UpdateMap centres on the marked locator; for others it zooms to the outline.
bool EntryMapCentresLargeEntity(const std::string& entity) {
    for (const char* e : {"RA-EU", "VE", "VK", "K", "RA-AS", "PY"})
        if (entity == e) return true;
    return false;
}

// Azimuthal wins if both switches are on, and Rectangular is what remains when neither is. The
// numbers serve as combo box index and as the slot's Projection too, so the three orders must
// agree.
int EntryMapProjection(const TEntryMapSettings& s) {
    return s.Azimuthal ? 2 : s.Globe ? 1 : 0;
}

// Toggles one projection and clears the other two; item must be 0 to 2. The old state is read
// before the clearing. Choosing Globe while it is on leaves all three off, and the fallback then
// turns Rectangular on, so the result is 0. For the same reason Rectangular cannot be switched off
// by choosing it again.
int EntryMapChooseProjection(TEntryMapSettings& s, int item) {
    bool* switches[3] = {&s.Rectangular, &s.Globe, &s.Azimuthal};
    const bool was = *switches[item];
    for (int i = 0; i < 3; ++i)
        *switches[i] = false;
    *switches[item] = !was;
    if (!s.Globe && !s.Azimuthal) s.Rectangular = true;
    return EntryMapProjection(s);
}

// Doubles or halves the zoom around a point given in view pixels. False means the zoom was already
// at its limit and nothing was changed, so the callers skip the redraw.
bool EntryMapZoom(int slot, bool zoomIn, int x, int y, bool dl) {
    TMapViewSlot& s = MapViews[slot];
    const int w = s.ViewRect.Width, h = s.ViewRect.Height;
    double lon = 0, lat = 0;
    // The place under the pointer has to be read before Zoom changes, since the same pixel means
    // another place afterwards.
    if (!dl) MapPixelToLatLon(slot, x, y, dl, lon, lat);
    const double old = s.Zoom;
    double z = zoomIn ? std::min(old * 2, MaxMapZoom) : old / 2;
    // Zooming out stops where the DL map fills the view's height or the world map its width. If
    // that limit is 1.5, a zoom of 2 goes to 1.5 and not to 1, and the next attempt returns false.
    if (!zoomIn) z = std::max(z, dl ? h / MapDlHeight : w / MapWorldWidth);
    if (z == old) return false;
    s.Zoom = z;
    const double r = z / old;
    if (dl) {
        if (zoomIn) {
            // Scales the pressed map point and puts it in the middle of the view. With scroll 100,
            // x 50, factor 2 and a view 200 wide, map point 150 moves to 300 and the scroll
            // becomes 300 - 100 = 200, so the point appears at pixel 100.
            s.ScrollX = static_cast<int32_t>(s.ScrollX * r + x * r - w / 2.0);
            s.ScrollY = static_cast<int32_t>(s.ScrollY * r + y * r - h / 2.0);
        } else {
            s.ScrollX = static_cast<int32_t>((s.ScrollX + x - w / 2.0) * r);
            s.ScrollY = static_cast<int32_t>((s.ScrollY + y - h / 2.0) * r);
        }
    } else {
        // The world map is projected again at the new zoom, and the scroll moves by the place's
        // distance from the middle. If the place lands at pixel 500 in a view 400 wide, the scroll
        // grows by 300 and the place ends at 200. The latitude's sign is turned between the two
        // conversions.
        int px = 0, py = 0;
        MapLatLonToPixel(slot, lon, -lat, px, py);
        s.ScrollX += px - w / 2;
        s.ScrollY += py - h / 2;
    }
    if (dl || s.Projection == mpRectangular) MapClampScroll(slot, dl);
    return true;
}

// dx and dy give the direction as -1, 0 or 1. A step is a tenth of the view and a page nine
// tenths: in a view 400 wide that is 40 or 360 pixels, so a page keeps 40 pixels of the old
// picture.
void EntryMapPan(int slot, int dx, int dy, bool page, bool dl) {
    TMapViewSlot& s = MapViews[slot];
    const int w = s.ViewRect.Width, h = s.ViewRect.Height;
    const int stepX = page ? w * 9 / 10 : w / 10, stepY = page ? h * 9 / 10 : h / 10;
    const int mw = static_cast<int>(s.Zoom * (dl ? MapDlWidth : MapWorldWidth));
    const int mh = static_cast<int>(s.Zoom * (dl ? MapDlHeight : MapWorldHeight));
    // The upper limit is the part of the map that does not fit the view. The inner max keeps it
    // from going below 0, which std::clamp requires; a map smaller than the view stays at scroll
    // 0.
    s.ScrollX = std::clamp(s.ScrollX + dx * stepX, 0, std::max(0, mw - w));
    s.ScrollY = std::clamp(s.ScrollY + dy * stepY, 0, std::max(0, mh - h));
}

// Builds controls, menus and handlers but no map view; UpdateMap and RefreshSmallMap make those.
// The handlers capture this object, so it must stay at its address until the destructor has taken
// them off the window.
TEntryMapPanel::TEntryMapPanel(TLogEingabeZX& window)
    : Window(window), panelKarteMitte(&window.panelUntenrechtsKarte),
      panelKarteunten(&window.panelUntenrechtsKarte), panelKarteunsichtbar(&window.panelUntenrechtsKarte),
      panelMitterechtskarte(&window.panelKleinKarte), Panel1(&window.panelKleinKarte) {
    panelKarteMitte.SetName("panelKarteMitte");
    panelKarteMitte.SetBevelOuter(bvNone);
    panelKarteunten.SetName("panelKarteunten");
    panelKarteunten.SetBevelOuter(bvNone);
    panelKarteunsichtbar.SetName("panelKarteunsichtbar");
    panelKarteunsichtbar.SetVisible(false);
    Panel1.SetName("Panel1");
    Panel1.SetVisible(false);
    panelMitterechtskarte.SetName("panelMitterechtskarte");
    panelMitterechtskarte.SetBevelOuter(bvNone);
    Setup(btnDL, "btnDL", "nur DL");
    Setup(btnPolitisch, "btnPolitisch", "polit.");
    Setup(btnPhysis, "btnPhysis", "phys.");
    Setup(btnOrte, "btnOrte", "Orte");
    Setup(btnGradnetz, "btnGradnetz", "Grd");
    Setup(btnLocator, "btnLocator", "Loc");
    Setup(btnCQ, "btnCQ", "CQ");
    Setup(btnITU, "btnITU", "ITU");
    Setup(btnPrefix, "btnPrefix",
          "Pr\xE4"
          "fix");
    Setup(btnLighthouse, "btnLighthouse", "LGT");
    Setup(btnGrayline, "btnGrayline", "Grayline");
    Setup(btnFlaggenD, "btnFlaggenD", "kl.Flaggen");
    combowie.SetName("combowie");
    combowie.SetStyle(csDropDownList);
    combowie.SetItems({"Rectangular", "Globus", "Azimuthal"});
    Setup(btndlklein, "btndlklein", "nur DL");
    Setup(btnpolitischklein, "btnpolitischklein", "polit.");
    Setup(btnPhysisklein, "btnPhysisklein", "phys.");
    Setup(btnorteklein, "btnorteklein", "Orte");
    Setup(btngradnetzklein, "btngradnetzklein", "Grd");
    Setup(btnLocatorklein, "btnLocatorklein", "Loc");
    Setup(btncqklein, "btncqklein", "CQ");
    Setup(btnITUklein, "btnITUklein", "ITU");
    Setup(btnPrefixklein, "btnPrefixklein",
          "Pr\xE4"
          "fix");
    Setup(btnlighthouseklein, "btnlighthouseklein", "LGT");
    Setup(btngraylineklein, "btngraylineklein", "Grayline");
    Setup(btnDFlaggenklein, "btnDFlaggenklein", "kl.Flaggen");

    struct TButtonDef {
        TSpeedButton* Button;
        const char* Name;
        const char* Caption;
        const char* Hint;
    };
    const TButtonDef buttons[] = {
        {&btnMoveLeft, "btnMoveLeft", "<", "etwas nach links"},
        {&btnMoveLeftMore, "btnMoveLeftMore", "<<", "Seite nach links"},
        {&btnMoveTop, "btnMoveTop", "^", "etwas nach oben"},
        {&btnMoveTopMore, "btnMoveTopMore", "^^", "Seite nach oben"},
        {&btnMoveBottom, "btnMoveBottom", "v", "etwas nach unten"},
        {&btnMoveBottomMore, "btnMoveBottomMore", "vv", "Seite nach unten"},
        {&btnMoveRight, "btnMoveRight", ">", "etwas rechts"},
        {&btnMoveRightMore, "btnMoveRightMore", ">>", "Seite nach rechts"},
        {&btnZoomLinse, "btnZoomLinse", "+", "Zomm in/out"},
        {&btnZoomminus, "btnZoomminus", "-", "Zomm out"},
        {&btnZoomVoll, "btnZoomVoll", "[ ]",
         "Zoom zur\xFC"
         "cksetzen"},
    };
    // Buttons are 22 wide and set 23 apart. The eleven of them start at 2, 25, 48 and so on and
    // leave x at 255, which puts the zoom label at 259.
    int x = 2;
    for (const TButtonDef& d : buttons) {
        d.Button->SetName(d.Name);
        d.Button->SetCaption(d.Caption);
        d.Button->SetBounds(x, 1, 22, 22);
        x += 23;
    }
    lzoomecht.SetName("lzoomecht");
    lzoomecht.SetBounds(x + 4, 5, 44, 16);
    btnMoveLeft.OnClick = [this](TObject*) { PanClick(-1, 0, false); };
    btnMoveLeftMore.OnClick = [this](TObject*) { PanClick(-1, 0, true); };
    btnMoveRight.OnClick = [this](TObject*) { PanClick(1, 0, false); };
    btnMoveRightMore.OnClick = [this](TObject*) { PanClick(1, 0, true); };
    btnMoveTop.OnClick = [this](TObject*) { PanClick(0, -1, false); };
    btnMoveTopMore.OnClick = [this](TObject*) { PanClick(0, -1, true); };
    btnMoveBottom.OnClick = [this](TObject*) { PanClick(0, 1, false); };
    btnMoveBottomMore.OnClick = [this](TObject*) { PanClick(0, 1, true); };
    // The zoom tool latches: while it is down a left press on the map zooms in there.
    btnZoomLinse.SetGroupIndex(1);
    // The button is alone in its group. Without AllowAllUp a click could not release it, and the
    // zoom tool would stay on for good.
    btnZoomLinse.SetAllowAllUp(true);
    btnZoomLinse.SetDown(true);
    // Before the view exists there is no image to give the cursor to; WireLowerView sets it from
    // ZoomTool once there is one.
    btnZoomLinse.OnClick = [this](TObject*) {
        ZoomTool = btnZoomLinse.Down();
        if (TPaintBox* view = MapViewImage(LowerSlot))
            SetControlCursor(*view, ZoomTool ? crFnCursorZoom : crDefault);
    };
    btnZoomminus.OnClick = [this](TObject*) {
        TMapViewSlot& s = MapViews[LowerSlot];
        if (EntryMapZoom(LowerSlot, false, s.ViewRect.Width / 2, s.ViewRect.Height / 2, btnDL.Checked())) {
            lzoomecht.SetCaption(MapZoomText(s.Zoom));
            RedrawLower();
        }
    };
    btnZoomVoll.OnClick = [this](TObject*) {
        MapZoomToFit(LowerSlot, btnDL.Checked(), &lzoomecht);
        RedrawLower();
    };
    using TLower = TLowerMapCommand;
    // Keeps a pointer to the added item so that SetMenuChecks can change its mark and caption
    // later. This relies on the menu leaving earlier items where they are when more are added.
    auto lower = [this](const char* caption, TLower command) {
        return &karteuntenMenue.Add(caption, [this, command](TObject*) { KarteUntenCommand(command); });
    };
    menueKarteUntenPhysis = lower("physisch", lmPhysisch);
    menueKarteUntenPolitisch = lower("politisch", lmPolitisch);
    karteuntenMenue.Add("-");
    menueKarteUntenPrefix = lower("Prefix", lmPrefix);
    menueKarteUntenLighthouse = lower("Lighthouse", lmLighthouse);
    menueKarteUntenGradnetz = lower("Gradnetz", lmGradnetz);
    menueKarteUntenLoc = lower("Locator", lmLocator);
    karteuntenMenue.Add("-");
    menueKarteUntenRect = lower("Rectangular", lmRectangular);
    menueKarteUntenGlobus = lower("Globus", lmGlobus);
    menueKarteUntenAzimuthal = lower("Azimuthal", lmAzimuthal);
    karteuntenMenue.OnPopup = [this](TObject*) { SetMenuChecks(); };
    auto small = [this](const char* caption, TSmallMapCommand command) {
        return &kartemenue.Add(caption, [this, command](TObject*) { KarteKleinCommand(command); });
    };
    menueKarteGlobus = small("Globus", smGlobus);
    menueKarteKarte = small("Karte", smKarte);
    kartemenue.Add("-");
    menueKartePolitisch = small("politisch", smPolitisch);
    menueKartePhysisch = small("physisch", smPhysisch);
    kartemenue.Add("-");
    menueKarteGrayline = small("Grayline", smGrayline);
    kartemenue.OnPopup = [this](TObject*) { SetMenuChecks(); };
    TCheckPopupMenu::Attach(panelKarteMitte, &karteuntenMenue);
    TCheckPopupMenu::Attach(panelMitterechtskarte, &kartemenue);
    SetMenuChecks();
    // A handler already set on the window's panel is left in place; the panel then does not lay
    // out the lower map on a resize by itself.
    if (Window.panelUntenrechtsKarte.OnResize == nullptr)
        Window.panelUntenrechtsKarte.OnResize = [this](TObject*) {
            // A resize changes neither the marked locator nor the IOTA number, and UpdateMap
            // returns early when both are as before; hence the Invalidate ahead of it.
            LayoutLower();
            Invalidate();
            UpdateMap();
        };
    if (Window.panelKleinKarte.OnResize == nullptr)
        Window.panelKleinKarte.OnResize = [this](TObject*) {
            LayoutSmall();
            RefreshSmallMap();
        };
    Window.btnKleinKarte.OnClick = [this](TObject*) { btnLEKarteKleinClick(); };
    GraylineTimer.SetEnabled(false);
    // Once a minute, in milliseconds, so that the line between day and night moves on. UpdateMap
    // switches the timer with the Grayline box.
    GraylineTimer.SetInterval(60000);
    GraylineTimer.OnTimer = [this](TObject*) { RedrawLower(); };
}

// The timer and the window's handlers hold this object and are cut first. The views lie on panels
// that are members here, so they are freed in the body, before the members are destroyed.
TEntryMapPanel::~TEntryMapPanel() {
    GraylineTimer.SetEnabled(false);
    GraylineTimer.OnTimer = nullptr;
    if (Window.panelUntenrechtsKarte.OnResize) Window.panelUntenrechtsKarte.OnResize = nullptr;
    if (Window.panelKleinKarte.OnResize) Window.panelKleinKarte.OnResize = nullptr;
    Window.btnKleinKarte.OnClick = nullptr;
    FreeMapView(LowerSlot);
    FreeMapView(SmallSlot);
}

bool TEntryMapPanel::LowerShown() const {
    return Window.panelUntenrechtsKarte.Visible() && Window.paneluntenrechts.Visible();
}

bool TEntryMapPanel::SmallShown() const {
    return Window.panelKleinKarte.Visible();
}

// Keeps 24 pixels at the bottom for the button strip. In a panel of 400 by 300 the map panel is
// 276 high, and the view is 370 by 256 with the degree grid or 390 by 266 without. Ending in
// MapZoomToFit, this discards the operator's zoom, so centring on a locator has to come
// afterwards.
void TEntryMapPanel::LayoutLower() {
    const int w = Window.panelUntenrechtsKarte.Width(), h = Window.panelUntenrechtsKarte.Height();
    panelKarteunten.SetBounds(0, std::max(0, h - 24), w, 24);
    panelKarteMitte.SetBounds(0, 0, w, std::max(0, h - 24));
    if (!MapViewExists(LowerSlot)) return;
    TMapViewSlot& s = MapViews[LowerSlot];
    const bool grid = btnGradnetz.Checked();
    // At least 1 by 1, because the zoom is worked out from this size and a collapsed panel would
    // otherwise give zero or less.
    s.ViewRect = {0, 0, std::max(1, panelKarteMitte.Width() - (grid ? 30 : 10)),
                  std::max(1, panelKarteMitte.Height() - (grid ? 20 : 10))};
    MapZoomToFit(LowerSlot, btnDL.Checked(), &lzoomecht);
}

void TEntryMapPanel::LayoutSmall() {
    panelMitterechtskarte.SetBounds(0, 0, Window.panelKleinKarte.Width(), Window.panelKleinKarte.Height());
    if (!MapViewExists(SmallSlot)) return;
    TMapViewSlot& s = MapViews[SmallSlot];
    s.ViewRect = {0, 0, std::max(1, panelMitterechtskarte.Width() - 2),
                  std::max(1, panelMitterechtskarte.Height() - 2)};
    MapZoomToFit(SmallSlot, btndlklein.Checked(), &lzoomechtklein);
}

// Fills the boxes from the settings with RedrawLock held. The former lock value is put back, not
// simply cleared, so a call made while the slot is already locked does not release it. The
// Grayline box is not touched here; UpdateMap sets it from the locator.
void TEntryMapPanel::SetLowerBoxes() {
    TMapViewSlot& s = MapViews[LowerSlot];
    const bool lock = s.RedrawLock;
    s.RedrawLock = true;
    btnDL.SetChecked(BigMapLayers.DlMap);
    btnPrefix.SetChecked(EntryMapSettings.Prefixes);
    btnGradnetz.SetChecked(EntryMapSettings.DegreeGrid);
    btnLocator.SetChecked(EntryMapSettings.LocatorGrid);
    btnLighthouse.SetChecked(EntryMapSettings.Lighthouses);
    btnPolitisch.SetChecked(EntryMapSettings.Political);
    btnPhysis.SetChecked(EntryMapSettings.Physical);
    btnOrte.SetChecked(true);
    btnITU.SetChecked(false);
    btnCQ.SetChecked(false);
    btnFlaggenD.SetChecked(false);
    combowie.SetItemIndex(EntryMapProjection(EntryMapSettings));
    s.Projection = static_cast<uint8_t>(EntryMapProjection(EntryMapSettings));
    s.RedrawLock = lock;
}

// Only three of these boxes follow a setting; the rest are switched off each time. That includes
// the DL box, so RefreshSmallMap has to set it after this call.
void TEntryMapPanel::SetSmallBoxes() {
    TMapViewSlot& s = MapViews[SmallSlot];
    const bool lock = s.RedrawLock;
    s.RedrawLock = true;
    for (TCheckBox* b : {&btndlklein, &btnorteklein, &btngradnetzklein, &btnLocatorklein, &btncqklein,
                         &btnITUklein, &btnPrefixklein, &btnlighthouseklein, &btnDFlaggenklein})
        b->SetChecked(false);
    btnpolitischklein.SetChecked(EntryMapSettings.SmallPolitical);
    btnPhysisklein.SetChecked(EntryMapSettings.SmallPhysical);
    btngraylineklein.SetChecked(EntryMapSettings.SmallGrayline);
    s.RedrawLock = lock;
}

// Runs at each opening of a menu as well as after a command, so a setting changed elsewhere shows
// too. The item pointers must be filled before, which is why the constructor calls it after
// building both menus.
void TEntryMapPanel::SetMenuChecks() {
    const TEntryMapSettings& m = EntryMapSettings;
    menueKarteUntenPhysis->Checked = m.Physical;
    menueKarteUntenPolitisch->Checked = m.Political;
    menueKarteUntenPrefix->Checked = m.Prefixes;
    menueKarteUntenLighthouse->Checked = m.Lighthouses;
    menueKarteUntenGradnetz->Checked = m.DegreeGrid;
    menueKarteUntenLoc->Checked = m.LocatorGrid;
    const int projection = EntryMapProjection(m);
    menueKarteUntenRect->Checked = projection == 0;
    menueKarteUntenGlobus->Checked = projection == 1;
    menueKarteUntenAzimuthal->Checked = projection == 2;
    // On an azimuthal map the locator grid gives way to bearings and distance rings.
    menueKarteUntenLoc->Caption = projection == 2 ? "Beam & Entfernung" : "Locator";
    // Globe or flat map is a choice of the current logbook, not of EntryMapSettings; any nonzero
    // value counts as globe.
    const bool globe = reinterpret_cast<const uint8_t*>(&ProjectRecord())[3854] != 0;
    menueKarteGlobus->Checked = globe;
    menueKarteKarte->Checked = !globe;
    menueKartePolitisch->Checked = m.SmallPolitical;
    menueKartePhysisch->Checked = m.SmallPhysical;
    menueKarteGrayline->Checked = m.SmallGrayline;
}

// Changes the settings first and then carries them to menu, boxes, layout and picture in that
// order. Without a lower view the settings are still changed, and UpdateMap uses them when it
// creates the view.
void TEntryMapPanel::KarteUntenCommand(TLowerMapCommand command) {
    TEntryMapSettings& m = EntryMapSettings;
    switch (command) {
    case lmPhysisch:
        m.Physical = !m.Physical;
        // Physical and political colouring exclude each other, but both may be off: choosing the
        // active one again only switches it off.
        if (m.Physical) m.Political = false;
        break;
    case lmPolitisch:
        m.Political = !m.Political;
        if (m.Political) m.Physical = false;
        break;
    case lmPrefix:
        m.Prefixes = !m.Prefixes;
        break;
    case lmLighthouse:
        m.Lighthouses = !m.Lighthouses;
        break;
    case lmGradnetz:
        m.DegreeGrid = !m.DegreeGrid;
        break;
    case lmLocator:
        m.LocatorGrid = !m.LocatorGrid;
        break;
    case lmRectangular:
    case lmGlobus:
    case lmAzimuthal:
        // The subtraction needs the three projection commands to follow each other in this order,
        // giving 0, 1 and 2.
        EntryMapChooseProjection(m, static_cast<int>(command - lmRectangular));
        break;
    }
    SetMenuChecks();
    if (MapViewExists(LowerSlot)) {
        // The degree grid changes the map's margins; a projection its centre.
        SetLowerBoxes();
        // Comes after SetLowerBoxes, because the margins are taken from the Gradnetz box and the
        // fit from the DL box.
        LayoutLower();
        TMapViewSlot& s = MapViews[LowerSlot];
        if (s.Projection != mpRectangular) {
            // Centres are fractions of the map's width and height, the width counted from
            // longitude -168.75. Longitude 11.25 gives 180 / 360 = 0.5. On the azimuthal map
            // latitude 52.5 gives 37.5 / 180, about 0.208; the globe keeps the middle, 0.5.
            double centre = (MapSignedLongitude(OwnLongitude) + 168.75) / 360;
            if (centre > 1) centre -= 1;
            s.CentreX = centre;
            s.CentreY = s.Projection == mpAzimuthal ? (90 - OwnLatitude) / 180 : 0.5;
        }
    }
    Invalidate();
    UpdateMap();
}

void TEntryMapPanel::KarteKleinCommand(TSmallMapCommand command) {
    TEntryMapSettings& m = EntryMapSettings;
    switch (command) {
    case smGlobus:
    case smKarte: {
        // Kept per logbook in its project record.
        uint8_t& globe = reinterpret_cast<uint8_t*>(&ProjectRecord())[3854];
        globe = command == smGlobus ? 255 : 0;
        // The byte is already changed in memory, so the choice holds for this run even when no
        // project file is open.
        if (ProjectFile != nullptr) WriteCurrentProjectBytes(3854, 1);
        // Clears the shared status, so that the outcome of this write is not taken for that of a
        // later file call.
        DbShellStatus = 0;
        if (MapViewExists(SmallSlot))
            MapViews[SmallSlot].Projection = command == smGlobus ? mpGlobe : mpRectangular;
        break;
    }
    case smPolitisch:
        // Sets rather than toggles: after either command exactly one of the two colourings is on,
        // unlike on the lower map.
        m.SmallPolitical = true;
        m.SmallPhysical = false;
        break;
    case smPhysisch:
        m.SmallPhysical = true;
        m.SmallPolitical = false;
        break;
    case smGrayline:
        m.SmallGrayline = !m.SmallGrayline;
        break;
    }
    SetMenuChecks();
    if (MapViewExists(SmallSlot)) SetSmallBoxes();
    RefreshSmallMap();
}

// x and y count from the view image's corner. Only the left button zooms, and only while the zoom
// tool is down; the right one is left to the popup menu.
void TEntryMapPanel::panelKarteMitteMouseDown(TMouseButton button, int x, int y) {
    if (button != mbLeft || !ZoomTool || !MapViewExists(LowerSlot)) return;
    if (EntryMapZoom(LowerSlot, true, x, y, btnDL.Checked())) {
        lzoomecht.SetCaption(MapZoomText(MapViews[LowerSlot].Zoom));
        RedrawLower();
    }
}

// Has to follow CreateMapView, which makes the images; a view created anew needs its handlers,
// cursor and menus again.
void TEntryMapPanel::WireLowerView() {
    TMapViewSlot& s = MapViews[LowerSlot];
    if (s.ViewImage) {
        SetMouseDownEvent(*s.ViewImage, [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
            panelKarteMitteMouseDown(button, x, y);
        });
        SetControlCursor(*s.ViewImage, ZoomTool ? crFnCursorZoom : crDefault);
        TCheckPopupMenu::Attach(*s.ViewImage, &karteuntenMenue);
    }
    // The position animation lies over the map: its presses count at the map's point below.
    if (s.PulseImage) {
        TPaintBox* pulse = s.PulseImage.get();
        // Translates a press from the animation's coordinates to the map's. With the animation at
        // left 120 and the map at left 5, a press at x 10 counts as 125. The map image is looked
        // up at the press, since it may be gone by then.
        SetMouseDownEvent(*pulse, [this, pulse](TObject*, TMouseButton button, TShiftState, int x, int y) {
            TPaintBox* view = MapViewImage(LowerSlot);
            if (view == nullptr) return;
            panelKarteMitteMouseDown(button, x + pulse->Left() - view->Left(),
                                     y + pulse->Top() - view->Top());
        });
        TCheckPopupMenu::Attach(*pulse, &karteuntenMenue);
    }
    if (s.BackImage) TCheckPopupMenu::Attach(*s.BackImage, &karteuntenMenue);
}

void TEntryMapPanel::WireSmallView() {
    TMapViewSlot& s = MapViews[SmallSlot];
    for (TPaintBox* image : {s.ViewImage.get(), s.BackImage.get(), s.PulseImage.get()})
        if (image != nullptr) TCheckPopupMenu::Attach(*image, &kartemenue);
}

// Finds the entity through the group's name: the part up to and including the first dash is
// resolved like a call's prefix, so a name starting with "G-" asks for "G-". A name without a dash
// gives false. On success the window's main prefix record is replaced, and UpdateMap then reads
// the entity from the window.
bool TEntryMapPanel::IotaGroupEntity(const std::string& iota) {
    if (!DbEngineRunning() || !OpenIotaFile()) return false;
    IotaFile->ReadFind(1, PadStr(iota, 6));
    std::string name = DbShellStatus == 0 ? GetShortStr(IotaBuffer + 25, 40) : std::string();
    CloseIotaFile();
    const size_t dash = name.find('-');
    if (dash == std::string::npos) return false;
    name = name.substr(0, dash + 1);
    if (!OpenPrefixFile()) return false;
    int answered = 0;
    const bool found = ResolveCallPrefix(name, 0, Window.State.ListKind == 4 ? 2 : 1, answered) == 0;
    // Handed over before the prefix file is closed, while the buffer still holds the record that
    // was found.
    if (found) Window.SetMainPrefixRecord(*PrefixBuffer);
    ClosePrefixFile();
    DbShellStatus = 0;
    return found;
}

// The small area shows one thing at a time. When the button has come up, the area goes back to the
// flag; when it is down, the satellite timer is stopped and the other panels are hidden before the
// map appears.
void TEntryMapPanel::btnLEKarteKleinClick() {
    TLogEingabeZX& w = Window;
    if (!w.btnKleinKarte.Down()) {
        w.btnLEFlaggeKleinClick(nullptr);
        return;
    }
    // The hook runs only while the large cluster panel is hidden; a visible one is left alone.
    if (EntrySatClusterDisconnectHook != nullptr && !w.paneluntenrechtscluster.Visible())
        EntrySatClusterDisconnectHook();
    if (TTimer* timer = SatOverlay(EntrySatSmallSlot).Timer.get()) timer->SetEnabled(false);
    for (TPanel* p : {&w.panelKleinFlagge, &w.panelKleinSat, &w.panelKleinCluster, &w.panelKleinLandInfo})
        p->SetVisible(false);
    if (TFlagge* flag = FindCountryFlagge(&w.panelKleinFlagge, 4)) FreeFlagge(flag);
    // Must be visible before the refresh, because RefreshSmallMap does nothing for a hidden panel.
    w.panelKleinKarte.SetVisible(true);
    LayoutSmall();
    RefreshSmallMap();
}

void TEntryMapPanel::PanClick(int dx, int dy, bool page) {
    EntryMapPan(LowerSlot, dx, dy, page, btnDL.Checked());
    RedrawLower();
}

// The drawing takes its layers from the controls passed here and not from EntryMapSettings, so the
// boxes must be up to date before the call.
void TEntryMapPanel::RedrawLower() {
    if (!MapViewExists(LowerSlot)) return;
    TMapDrawControls c;
    SetMapLayerBoxes(c, *this);
    c.Projection = &combowie;
    c.GraylineTimer = &GraylineTimer;
    c.MoveLeft = &btnMoveLeft;
    c.MoveRight = &btnMoveRight;
    c.MoveTop = &btnMoveTop;
    c.MoveBottom = &btnMoveBottom;
    c.MoveLeftMore = &btnMoveLeftMore;
    c.MoveRightMore = &btnMoveRightMore;
    c.MoveTopMore = &btnMoveTopMore;
    c.MoveBottomMore = &btnMoveBottomMore;
    DrawMapView(LowerSlot, c);
}

void TEntryMapPanel::RedrawSmall() {
    if (!MapViewExists(SmallSlot) || !SmallShown()) return;
    TMapViewSlot& s = MapViews[SmallSlot];
    const bool dl = btndlklein.Checked();
    // A globe is drawn without the DL map. The box is cleared just for the drawing and gets its
    // former state back afterwards.
    if (s.Projection == mpGlobe) btndlklein.SetChecked(false);
    TMapDrawControls c;
    c.Physis = &btnPhysisklein;
    c.DL = &btndlklein;
    c.Gradnetz = &btngradnetzklein;
    c.Orte = &btnorteklein;
    c.Prefix = &btnPrefixklein;
    c.Locator = &btnLocatorklein;
    c.CQ = &btncqklein;
    c.ITU = &btnITUklein;
    c.Lighthouse = &btnlighthouseklein;
    c.Politisch = &btnpolitischklein;
    c.FlaggenD = &btnDFlaggenklein;
    DrawMapView(SmallSlot, c);
    if (s.Projection == mpGlobe) btndlklein.SetChecked(dl);
    // The night shade is laid over the finished picture, so it has to come after DrawMapView. The
    // small map does it here because no grayline box is handed to the drawing.
    if (btngraylineklein.Checked()) MapShadeNight(SmallSlot, btndlklein.Checked(), false);
}

// Decides what the lower map shows. The stages run from general to specific: centre on the
// locator, then the entity's outline, then the IOTA group, each replacing the view of the one
// before. The drawing waits until the end, so the operator sees only the last result.
void TEntryMapPanel::UpdateMap() {
    TLogEingabeZX& w = Window;
    if (w.State.ChangeWindow || !w.Created) return;
    const bool lowerExists = MapViewExists(LowerSlot);
    if (!lowerExists && LowerShown()) {
        CreateMapView(LowerSlot, &w, &panelKarteMitte, BigMapLayers.DlMap, &lzoomecht);
        WireLowerView();
        SetLowerBoxes();
        LayoutLower();
        TMapViewSlot& s = MapViews[LowerSlot];
        const double ownLon = MapSignedLongitude(OwnLongitude);
        double centre = (ownLon + 168.75) / 360;
        if (centre > 1) centre -= 1;
        s.CentreX = centre;
        s.CentreY = s.Projection == mpAzimuthal ? (90 - OwnLatitude) / 180 : 0.5;
        // Drawing is unlocked last, when boxes, size and centre of the new view are set.
        s.RedrawLock = false;
    }
    std::string before;
    if (MapViewExists(LowerSlot)) {
        SetLowerBoxes();
        before = MapViews[LowerSlot].Locator;
    }
    const std::string call = FieldValue(w.ecall);
    const std::string locator = FieldValue(w.eloc);
    std::string iota = EntryMapIotaNumber(FieldValue(w.eiotanr));
    // A number the file does not know is dropped. Without a running engine nothing can be looked
    // up, so the typed number stands.
    if (!iota.empty() && DbEngineRunning() && !IotaKnown(iota)) iota.clear();
    const std::string entityLocator = Str(w.CurrentEntity.Locator, 6);
    const std::string entity = FieldValue(w.eDXCC);
    const std::string marked = EntryMapLocator(call, locator, iota, entityLocator, EntryOwnLocator(w));
    if (!MapViewExists(LowerSlot)) {
        // Without the lower map the small map still follows the entry.
        SmallLocator = marked;
        RefreshSmallMap();
        return;
    }
    TMapViewSlot& s = MapViews[LowerSlot];
    // Nothing to do when the mark is the same, which spares a redraw at each refresh and keeps the
    // operator's zoom. The IOTA number is compared too, since a full locator hides it from the
    // mark: with "JO62QM" typed, a new group leaves the mark as it was.
    if (marked == LastLocator && !marked.empty() && iota == LastIota) return;
    LastLocator = marked;
    LastIota = iota;
    // Starts without outline or mark. ViewMode becomes 1 when an entity's bounds were found and 4
    // for an IOTA region.
    s.ViewMode = 0;
    s.MarkOn = false;
    s.MarkLat = s.MarkLon = 0;
    // Centring is given this box, so its state is remembered and put back at the end, and the
    // operator's grid choice survives.
    const bool locatorGrid = btnLocator.Checked();
    if (!marked.empty() && LowerShown()) {
        s.Locator = marked;
        const bool dl = EntryMapDlOnly(call, entity, marked);
        {
            const bool lock = s.RedrawLock;
            s.RedrawLock = true;
            btnDL.SetChecked(dl);
            btnGrayline.SetChecked(EntryMapSettings.SmallGrayline && !EntryMapDefaultLocator(marked));
            if (dl) combowie.SetItemIndex(0);
            s.RedrawLock = lock;
        }
        BigMapLayers.DlMap = dl;
        // The DL map exists here only in the rectangular projection, so it overrides the chosen
        // one for this locator. The setting itself is kept and returns through SetLowerBoxes at
        // the next update.
        s.Projection = dl ? static_cast<uint8_t>(mpRectangular) : static_cast<uint8_t>(combowie.ItemIndex());
        GraylineTimer.SetEnabled(btnGrayline.Checked());
        // Skipped when the mark is an IOTA number, which has no locator to centre on; the IOTA
        // stage below sets the view then.
        if (iota.empty() || (locator.size() == 6 && locator != entityLocator)) {
            MapCenterOnLocator(LowerSlot, &btnLocator, &lzoomecht, dl);
            if (EntryMapDefaultLocator(marked)) MapZoomToFit(LowerSlot, dl, &lzoomecht);
        }
        if (!dl && !entity.empty() && w.CurrentEntity.EntityNumber != 0 && !EntryMapDefaultLocator(marked)) {
            // The record goes into the slot first, because the bounds are worked out from the
            // slot's copy. Entity number 0 means that no entity is known.
            s.EntityRecord = w.CurrentEntity;
            if (MapEntityBounds(LowerSlot)) {
                s.ViewMode = 1;
                if (!EntryMapCentresLargeEntity(entity))
                    MapZoomToEntity(LowerSlot, btnPhysis.Checked(), dl, &lzoomecht);
                else
                    MapCenterOnLocator(LowerSlot, &btnLocator, &lzoomecht, dl);
                // Fitting the outline can leave the station outside the picture; the mark matters
                // more, so the map is centred on it again.
                if (!MapMarkVisible(LowerSlot, dl))
                    MapCenterOnLocator(LowerSlot, &btnLocator, &lzoomecht, dl);
            }
        }
        if (!iota.empty()) {
            // Takes back an outline mode set by the entity stage, so that a group without region
            // or entity does not keep it.
            s.ViewMode = 0;
            bool region = false;
            if (IotaRegionRecord(iota)) {
                MapZoomToRegion(LowerSlot, btnPhysis.Checked(), dl, &lzoomecht);
                s.ViewMode = 4;
                region = true;
                // A full locator outside the group's region wins over the region's view.
                if (locator.size() == 6 && !MapMarkVisible(LowerSlot, dl))
                    MapCenterOnLocator(LowerSlot, &btnLocator, &lzoomecht, dl);
            }
            // The group's entity, named by the beginning of the group's name: its outline when there
            // is one, else its locator.
            if (!region && IotaGroupEntity(iota)) {
                s.EntityRecord = w.CurrentEntity;
                if (MapEntityBounds(LowerSlot)) {
                    s.ViewMode = 1;
                    MapZoomToEntity(LowerSlot, btnPhysis.Checked(), dl, &lzoomecht);
                    if (!MapMarkVisible(LowerSlot, dl))
                        MapCenterOnLocator(LowerSlot, &btnLocator, &lzoomecht, dl);
                } else {
                    // Only the slot's locator changes. LastLocator keeps the IOTA number, so the
                    // comparison at the next update still finds the entry unchanged.
                    s.Locator = Str(w.CurrentEntity.Locator, 6);
                    MapCenterOnLocator(LowerSlot, &btnLocator, &lzoomecht, dl);
                    s.ViewMode = 0;
                }
            }
        }
        const bool lock = s.RedrawLock;
        s.RedrawLock = true;
        btnLocator.SetChecked(locatorGrid);
        s.RedrawLock = lock;
    }
    // Turns the globe to the mark: longitude -90 gives 0.25 and 0 gives 0.5. The mark was zeroed
    // above, so without a position the globe faces longitude 0.
    if (s.Projection == mpGlobe) s.CentreX = s.MarkLon / 360 + 0.5;
    if (s.Projection == mpAzimuthal) {
        double lon = 0, lat = 0;
        // The azimuthal map is centred on the own station and not on the mark, so that bearings
        // start there. If the own locator gives no position, the earlier centre stays.
        if (MapLocatorPosition(EntryOwnLocator(w), lon, lat)) {
            double centre = (lon + 168.75) / 360;
            if (centre > 1) centre -= 1;
            s.CentreX = centre;
            s.CentreY = (90 - lat) / 180;
        }
    }
    (void)before;
    RedrawLower();
    // A hidden window draws nothing: the window's showing draws it then.
    if (!w.Visible()) Invalidate();
    // Comes last, because the small map takes its locator from the lower slot, which may have been
    // replaced above.
    RefreshSmallMap();
}

// Creates the small view when first needed and then follows the locator UpdateMap left behind.
// Returning early for a hidden panel costs nothing, since showing the panel calls this again.
void TEntryMapPanel::RefreshSmallMap() {
    TLogEingabeZX& w = Window;
    if (!w.Created || !SmallShown()) return;
    if (!MapViewExists(SmallSlot)) {
        CreateMapView(SmallSlot, &w, &panelMitterechtskarte, false, &lzoomechtklein);
        WireSmallView();
        SetSmallBoxes();
        MapViews[SmallSlot].CentreX = 0.5;
        MapViews[SmallSlot].RedrawLock = false;
    }
    TMapViewSlot& s = MapViews[SmallSlot];
    // Byte 3854 of the project record: the small map as a globe.
    const bool globe = reinterpret_cast<const uint8_t*>(&ProjectRecord())[3854] != 0;
    // An existing lower view is the source even while hidden; SmallLocator counts only when there
    // is none.
    const std::string marked = MapViewExists(LowerSlot) ? MapViews[LowerSlot].Locator : SmallLocator;
    // With an empty locator or "#" the position stays as it was, and the map is only fitted and
    // drawn again.
    if (!marked.empty() && marked != "#") {
        s.Locator = marked;
        SetSmallBoxes();
        const std::string entity = FieldValue(w.eDXCC);
        // Needs five characters or more, and a flat map. "JO62QM" in DL shows the DL map, but the
        // same locator as the own one shows the world.
        bool dl = entity == "DL" && marked.size() >= 5 && marked != "JO51CN" && !globe;
        if (marked == EntryOwnLocator(w)) dl = false;
        const bool lock = s.RedrawLock;
        s.RedrawLock = true;
        btndlklein.SetChecked(dl);
        s.RedrawLock = lock;
        s.Projection = globe ? mpGlobe : mpRectangular;
        MapCenterOnLocator(SmallSlot, &btnLocatorklein, &lzoomechtklein, dl);
        // Centring places the mark, and fitting afterwards shows the whole map again, so the small
        // map does not stay zoomed in.
        MapZoomToFit(SmallSlot, dl, &lzoomechtklein);
        btnLocatorklein.SetChecked(false);
        // Needs the mark's longitude, so it follows the centring.
        s.CentreX = s.MarkLon / 360 + 0.5;
    }
    LayoutSmall();
    RedrawSmall();
}

// Returns the window's panel, or null when there is none and create is false. The result is
// borrowed: it ends with the window's close or with FreeEntryMapPanel.
TEntryMapPanel* EntryMapPanelOf(TLogEingabeZX& window, bool create) {
    auto& panels = Panels();
    auto it = panels.find(&window);
    if (it != panels.end()) return it->second.get();
    if (!create) return nullptr;
    auto panel = std::make_unique<TEntryMapPanel>(window);
    // Taken before the move; the object stays where it is when the map takes over its ownership.
    TEntryMapPanel* result = panel.get();
    panels.emplace(&window, std::move(panel));
    // The panels go before the window's controls do.
    auto previous = window.OnClose;
    // The former close handler runs first, so it still finds the panel; only then is the panel
    // freed.
    window.OnClose = [&window, previous](TObject* sender, TCloseAction& action) {
        if (previous) previous(sender, action);
        FreeEntryMapPanel(window);
    };
    result->LayoutLower();
    result->LayoutSmall();
    return result;
}

// Erasing a window without a panel does nothing, so the close handler and the free hook may both
// call this.
void FreeEntryMapPanel(TLogEingabeZX& window) {
    Panels().erase(&window);
}

// Connects the panels to the entry window through its hooks, so the window's code needs to know
// nothing of this class. Has to run before the first refresh that should show a map.
void InstallEntryMapPanels() {
    // Made at the first refresh, so that showing a map panel later (a resize) draws it.
    TLogEingabeZX::MapPanelHook = [](TLogEingabeZX& window) { EntryMapPanelOf(window, true)->UpdateMap(); };
    TLogEingabeZX::MapPanelFreeHook = FreeEntryMapPanel;
}
