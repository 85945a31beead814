/*
 * Runs a small map inside a panel of a host window, with one page per window but a single view
 * slot, MapPageSlot, for all of them. ShowMapPage finds or makes the window's page, whose Show
 * claims the slot, fits the map, positions it on the entry and draws once. The check boxes hold
 * the layer choice that Redraw hands to the drawing. Changes to the boxes made by the page itself
 * are wrapped in a lock on redrawing, and closing the window frees the page.
 */
#include "maps/mappage.h"

#include "core/settings.h"
#include "maps/mapdraw.h"
#include "maps/mapmarks.h"
#include "maps/mapviews.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Owns the pages, keyed by the window's address; erasing an entry destroys the page and, if it
// holds the slot, the view.
std::map<TForm*, std::unique_ptr<TMapPage>>& Pages() {
    static std::map<TForm*, std::unique_ptr<TMapPage>> pages;
    return pages;
}

std::string Str(const uint8_t* p, size_t max) {
    return std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], max));
}

// Call list entries with one of these locators show the whole map instead of a close view.
bool DefaultLocator(const std::string& locator) {
    return locator == "JO51CN" || locator == "JO51";
}

// Box changes made by the page itself draw nothing: the page draws once at the end.
class TRedrawHold {
public:
    // Remembers the earlier lock, so a hold inside another one, or inside Create, doesn't release
    // it too soon.
    TRedrawHold() : FLock(MapViews[MapPageSlot].RedrawLock) { MapViews[MapPageSlot].RedrawLock = true; }
    ~TRedrawHold() { MapViews[MapPageSlot].RedrawLock = FLock; }
    TRedrawHold(const TRedrawHold&) = delete;
    TRedrawHold& operator=(const TRedrawHold&) = delete;

private:
    bool FLock;
};

} // namespace

TMapPageEntry MapPageEntryOf(const TPrefixRecord& entry) {
    TMapPageEntry e;
    e.Locator = Str(entry.Locator, 6);
    e.Dxcc = Str(entry.DxccPrefix, 6);
    e.Entity = entry;
    return e;
}

// A locator from the field replaces that of the prefix record. Without a current record Dxcc stays
// empty and Position skips the entity.
TMapPageEntry MapPageCallListEntry(const std::string& locatorField, const TPrefixRecord* current) {
    TMapPageEntry e;
    if (current != nullptr) e = MapPageEntryOf(*current);
    if (!locatorField.empty()) e.Locator = locatorField.substr(0, 6);
    e.CallList = true;
    return e;
}

// For these entities Position centres on the locator instead of fitting the whole entity into the
// view.
bool MapPageCentresOnly(const std::string& dxcc) {
    for (const char* e : {"RA-EU", "VE", "VK", "K", "RA-AS", "PY"})
        if (dxcc == e) return true;
    return false;
}

// Needs a locator finer than a square: JO31 has four characters and stays on the world map. The
// own locator does too.
bool MapPageDlOnly(const std::string& dxcc, const std::string& locator, const std::string& ownLocator) {
    if (dxcc != "DL" || locator.size() < 5 || locator == "JO51CN") return false;
    return locator != ownLocator;
}

// Doubles or halves the zoom within its limits. Returns false when nothing changed, so the caller
// can save the redraw.
bool MapPageZoom(int slot, bool zoomIn, int x, int y, bool dl) {
    TMapViewSlot& s = MapViews[slot];
    const int w = s.ViewRect.Width, h = s.ViewRect.Height;
    double lon = 0, lat = 0;
    // The position under the pixel has to be read before the zoom changes.
    if (!dl) MapPixelToLatLon(slot, x, y, dl, lon, lat);
    const double old = s.Zoom;
    double z = zoomIn ? std::min(old * 2, MaxMapZoom) : old / 2;
    // Zooming out stops where the DL map fills the view's height or the world map its width.
    if (!zoomIn) z = std::max(z, dl ? h / MapDlHeight : w / MapWorldWidth);
    if (z == old || old <= 0) return false;
    s.Zoom = z;
    const double r = z / old;
    if (dl) {
        if (zoomIn) {
            // Brings the clicked point to the centre: scroll 100, x 400, width 800 and r = 2 give
            // (100 + 400) * 2 - 400 = 600.
            s.ScrollX = static_cast<int32_t>((s.ScrollX + x) * r - w / 2.0);
            s.ScrollY = static_cast<int32_t>((s.ScrollY + y) * r - h / 2.0);
        } else {
            // Keeps the point at the view centre in the centre.
            s.ScrollX = static_cast<int32_t>((s.ScrollX + w / 2.0) * r - w / 2.0);
            s.ScrollY = static_cast<int32_t>((s.ScrollY + h / 2.0) * r - h / 2.0);
        }
    } else {
        // The point under (x, y) becomes the centre; for zooming out the buttons pass the centre,
        // which so stays where it is.
        int px = 0, py = 0;
        // MapPixelToLatLon gave the latitude with south positive, so its sign is turned for the
        // way back.
        MapLatLonToPixel(slot, lon, -lat, px, py);
        s.ScrollX += px - w / 2;
        s.ScrollY += py - h / 2;
    }
    // Scroll is held at 0 or above both before and after the clamp, so it can't end up negative.
    s.ScrollX = std::max(s.ScrollX, 0);
    s.ScrollY = std::max(s.ScrollY, 0);
    MapClampScroll(slot, dl);
    s.ScrollX = std::max(s.ScrollX, 0);
    s.ScrollY = std::max(s.ScrollY, 0);
    return true;
}

// Builds the controls only; the map view is made by Create on the first Show.
TMapPage::TMapPage(TForm& host, TPanel& panel) : Host(host), Panel(panel) {
    panelMap.SetName("panelMapPage");
    panelMap.SetBevelOuter(bvNone);
    panelBar.SetName("panelMapPageBar");
    panelBar.SetBevelOuter(bvNone);
    panelHidden.SetName("panelMapPageBoxes");
    panelHidden.SetVisible(false);
    struct TBoxDef {
        TCheckBox* Box;
        const char* Name;
        const char* Caption;
    };
    // The umlaut caption is split in two because the f after the escape would be read as one more
    // hex digit.
    const TBoxDef boxes[] = {
        {&btnDL, "btnDL", "nur DL"},
        {&btnPrefix, "btnPrefix",
         "Pr\xE4"
         "fix"},
        {&btnOrte, "btnOrte", "Orte"},
        {&btnGradnetz, "btnGradnetz", "Grd"},
        {&btnLocator, "btnLocator", "Loc"},
        {&btnITU, "btnITU", "ITU"},
        {&btnCQ, "btnCQ", "CQ"},
        {&btnLighthouse, "btnLighthouse", "LGT"},
        {&btnPolitisch, "btnPolitisch", "polit."},
        {&btnPhysis, "btnPhysis", "phys."},
        {&btnFlaggenD, "btnFlaggenD", "kl.Flaggen"},
    };
    for (const TBoxDef& d : boxes) {
        d.Box->SetName(d.Name);
        d.Box->SetCaption(d.Caption);
    }
    btnZoomLinse.SetName("btnZoomLinse");
    btnZoomLinse.SetCaption("+");
    btnZoomminus.SetName("btnZoomminus");
    btnZoomminus.SetCaption("-");
    btnZoomVoll.SetName("btnZoomVoll");
    btnZoomVoll.SetCaption("[ ]");
    btnZoomLinse.SetBounds(2, 1, 22, 22);
    btnZoomminus.SetBounds(25, 1, 22, 22);
    btnZoomVoll.SetBounds(48, 1, 22, 22);
    lzoomecht.SetName("lzoomecht");
    lzoomecht.SetBounds(78, 5, 50, 16);
    btnDL.SetBounds(134, 3, 80, 18);
    btnZoomLinse.OnClick = [this](TObject*) { ZoomIn(); };
    btnZoomminus.OnClick = [this](TObject*) { ZoomOut(); };
    btnZoomVoll.OnClick = [this](TObject*) { ZoomReset(); };
    btnDL.OnClick = [this](TObject*) {
        // Ignores changes made under the lock, as when Position ticks the box itself.
        if (!FCreated || MapViews[MapPageSlot].RedrawLock) return;
        MapZoomToFit(MapPageSlot, btnDL.Checked(), &lzoomecht);
        Redraw();
    };
    Panel.OnResize = [this](TObject*) {
        Layout();
        Redraw();
    };
    Layout();
}

TMapPage::~TMapPage() {
    // The handler holds a pointer to this page, and the panel can outlive it.
    Panel.OnResize = nullptr;
    // A page that never created its view must not free the slot, which may belong to another page.
    if (FCreated) FreeMapView(MapPageSlot);
}

void TMapPage::Layout() {
    const int w = Panel.Width(), h = Panel.Height();
    panelBar.SetBounds(0, std::max(0, h - 24), w, 24);
    panelMap.SetBounds(0, 0, w, std::max(0, h - 24));
    // Before Create the slot isn't this page's, so only the panels are sized.
    if (!FCreated) return;
    TMapViewSlot& s = MapViews[MapPageSlot];
    // At least one pixel, so that a collapsed panel gives no empty view.
    s.ViewRect = {0, 0, std::max(1, panelMap.Width() - 10), std::max(1, panelMap.Height() - 10)};
    // Resets the zoom to the whole map, which is why Show calls Layout before Position.
    MapZoomToFit(MapPageSlot, btnDL.Checked(), &lzoomecht);
}

// With keepPrefix the prefix box keeps its state, so switching it off by zooming out lasts over
// later entries.
void TMapPage::SetBoxes(bool keepPrefix) {
    TRedrawHold hold;
    btnDL.SetChecked(false);
    if (!keepPrefix) btnPrefix.SetChecked(true);
    btnOrte.SetChecked(true);
    btnGradnetz.SetChecked(true);
    btnLocator.SetChecked(false);
    btnITU.SetChecked(false);
    btnCQ.SetChecked(false);
    btnLighthouse.SetChecked(false);
    btnPolitisch.SetChecked(true);
    btnPhysis.SetChecked(false);
    btnFlaggenD.SetChecked(false);
}

void TMapPage::Create() {
    if (FCreated) return;
    // One slot 5 on screen: a page of another window gives it up.
    for (auto it = Pages().begin(); it != Pages().end();)
        if (it->second.get() != this && it->second->FCreated)
            it = Pages().erase(it);
        else
            ++it;
    // Frees a view that no page above held. This and the erasing must come before CreateMapView,
    // or they would free the new view.
    if (MapViewExists(MapPageSlot)) FreeMapView(MapPageSlot);
    CreateMapView(MapPageSlot, &Host, &panelMap, false, &lzoomecht);
    // Set before Layout, which otherwise returns without sizing the view.
    FCreated = true;
    TMapViewSlot& s = MapViews[MapPageSlot];
    s.RedrawLock = true;
    s.Projection = mpRectangular;
    s.CentreX = s.CentreY = 0.5;
    SetBoxes(false);
    Layout();
    s.RedrawLock = false;
}

void TMapPage::Position(const TMapPageEntry& entry) {
    TMapViewSlot& s = MapViews[MapPageSlot];
    s.ViewMode = 0;
    // The old mark goes first, so an entry without a locator shows none.
    s.MarkOn = false;
    s.MarkLat = s.MarkLon = 0;
    const std::string locator = entry.Locator.substr(0, 6);
    if (locator.substr(0, 4).empty()) return;
    s.Locator = locator;
    // Saved because SetBoxes clears this box and MapCenterOnLocator ticks it; the user's choice is
    // put back at the end.
    const bool locatorGrid = btnLocator.Checked();
    SetBoxes(true);
    bool dl = false;
    if (entry.CallList) {
        dl = MapPageDlOnly(entry.Dxcc, locator, OwnLocator.substr(0, 6));
        TRedrawHold hold;
        btnDL.SetChecked(dl);
    }
    MapCenterOnLocator(MapPageSlot, &btnLocator, &lzoomecht, dl);
    if (entry.CallList && DefaultLocator(locator)) MapZoomToFit(MapPageSlot, dl, &lzoomecht);
    if (!dl && !entry.Dxcc.empty()) {
        // MapEntityBounds reads the entity from the slot, so the record must be stored first.
        s.EntityRecord = entry.Entity;
        if (MapEntityBounds(MapPageSlot)) {
            s.ViewMode = 1;
            if (!MapPageCentresOnly(entry.Dxcc))
                MapZoomToEntity(MapPageSlot, btnPhysis.Checked(), dl, &lzoomecht);
            else
                MapCenterOnLocator(MapPageSlot, &btnLocator, &lzoomecht, dl);
            // Fitting the entity can leave the station's mark outside the view; an exact locator
            // then wins over the entity.
            if (entry.CallList && locator.size() == 6 && !MapMarkVisible(MapPageSlot, dl))
                MapCenterOnLocator(MapPageSlot, &btnLocator, &lzoomecht, dl);
        }
    }
    TRedrawHold hold;
    btnLocator.SetChecked(locatorGrid);
    // The physical layer follows the DL map: on with it, off without.
    if (entry.CallList) btnPhysis.SetChecked(btnDL.Checked());
}

void TMapPage::Show(const TMapPageEntry& entry) {
    Create();
    Layout();
    Position(entry);
    Redraw();
}

void TMapPage::Redraw() {
    if (!FCreated || !MapViewExists(MapPageSlot)) return;
    TMapDrawControls c;
    SetMapLayerBoxes(c, *this);
    DrawMapView(MapPageSlot, c);
}

void TMapPage::ZoomStep(bool zoomIn) {
    if (!FCreated) return;
    TMapViewSlot& s = MapViews[MapPageSlot];
    // The buttons pass the view's centre as the point to zoom at.
    if (!MapPageZoom(MapPageSlot, zoomIn, s.ViewRect.Width / 2, s.ViewRect.Height / 2, btnDL.Checked()))
        return;
    lzoomecht.SetCaption(MapZoomText(s.Zoom));
    Redraw();
}

void TMapPage::ZoomIn() {
    ZoomStep(true);
}

void TMapPage::ZoomOut() {
    if (!FCreated) return;
    MapClearTempLabels(MapPageSlot);
    {
        // The hold ends with its block, before ZoomStep redraws.
        TRedrawHold hold;
        btnPrefix.SetChecked(false);
    }
    ZoomStep(false);
}

void TMapPage::ZoomReset() {
    if (!FCreated) return;
    MapClearTempLabels(MapPageSlot);
    {
        TRedrawHold hold;
        btnPrefix.SetChecked(false);
    }
    MapZoomToFit(MapPageSlot, btnDL.Checked(), &lzoomecht);
    Redraw();
}

// The panel counts only when the page is made; an existing page keeps its own. With create false a
// missing page gives nullptr.
TMapPage* MapPageOf(TForm& host, TPanel& panel, bool create) {
    auto& pages = Pages();
    auto it = pages.find(&host);
    if (it != pages.end()) return it->second.get();
    if (!create) return nullptr;
    auto page = std::make_unique<TMapPage>(host, panel);
    TMapPage* result = page.get();
    pages.emplace(&host, std::move(page));
    // The page goes before the window's controls do.
    auto previous = host.OnClose;
    // The window's earlier close handler still runs first and may refuse by setting caNone; the
    // page then stays.
    host.OnClose = [&host, previous](TObject* sender, TCloseAction& action) {
        if (previous) previous(sender, action);
        if (action != caNone) FreeMapPage(host);
    };
    return result;
}

void FreeMapPage(TForm& host) {
    // Does nothing for a window without a page, so repeated calls do no harm.
    Pages().erase(&host);
}

void ShowMapPage(TForm& host, TPanel& panel, const TMapPageEntry& entry) {
    MapPageOf(host, panel, true)->Show(entry);
}
