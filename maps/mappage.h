// The map page "Karte" of the prefix dialog and of the call-list entry window: map view slot 5 on the
// page's panel, with the zoom label, the "nur DL" box and the zoom buttons. The other layer boxes are
// hidden; the page sets them itself.
#pragma once

#include "datafiles/records.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <string>

constexpr int MapPageSlot = 5;

// What the page is positioned on.
struct TMapPageEntry {
    std::string Locator;
    std::string Dxcc;
    // The entity whose outline the view zooms to (its number finds the outline).
    TPrefixRecord Entity{};
    // The call-list window's rules: "nur DL" follows the entry, default locators fit the view, a
    // 6-character mark outside the view is centred again and "phys." follows "nur DL".
    bool CallList = false;
};

// The prefix dialog's entry: the record's locator and DXCC prefix.
TMapPageEntry MapPageEntryOf(const TPrefixRecord& entry);
// The call-list window's entry: the locator field, else the current prefix record's locator; the
// DXCC prefix of that record (none without one).
TMapPageEntry MapPageCallListEntry(const std::string& locatorField, const TPrefixRecord* current);
// Entities too large to zoom to as a whole: the view is only centred on the locator.
bool MapPageCentresOnly(const std::string& dxcc);
// "nur DL" of the call-list page: a DL entity with a locator of at least 5 characters other than
// JO51CN, but not the own locator.
bool MapPageDlOnly(const std::string& dxcc, const std::string& locator, const std::string& ownLocator);
// Doubles (up to MaxMapZoom) or halves (down to the factor at which the map still fills the view) the
// zoom of the slot around the view point (x, y); the offsets stay inside the map. False when the
// factor did not change.
bool MapPageZoom(int slot, bool zoomIn, int x, int y, bool dl);

class TMapPage {
public:
    TMapPage(TForm& host, TPanel& panel);
    ~TMapPage();
    TMapPage(const TMapPage&) = delete;
    TMapPage& operator=(const TMapPage&) = delete;

    TForm& Host;
    TPanel& Panel;
    TPanel panelMap{&Panel};
    TPanel panelBar{&Panel};
    TSpeedButton btnZoomLinse{&panelBar};
    TSpeedButton btnZoomminus{&panelBar};
    TSpeedButton btnZoomVoll{&panelBar};
    TLabel lzoomecht{&panelBar};
    TCheckBox btnDL{&panelBar};
    TPanel panelHidden{&Panel};
    TCheckBox btnPrefix{&panelHidden};
    TCheckBox btnOrte{&panelHidden};
    TCheckBox btnGradnetz{&panelHidden};
    TCheckBox btnLocator{&panelHidden};
    TCheckBox btnITU{&panelHidden};
    TCheckBox btnCQ{&panelHidden};
    TCheckBox btnLighthouse{&panelHidden};
    TCheckBox btnPolitisch{&panelHidden};
    TCheckBox btnPhysis{&panelHidden};
    TCheckBox btnFlaggenD{&panelHidden};

    // Creates slot 5 on the first call, then positions the view on the entry and draws it.
    void Show(const TMapPageEntry& entry);
    void Layout();
    void Redraw();
    // The zoom buttons: in and out around the view centre, and back to the fitted map.
    void ZoomIn();
    void ZoomOut();
    void ZoomReset();

private:
    void Create();
    void SetBoxes(bool keepPrefix);
    void Position(const TMapPageEntry& entry);
    void ZoomStep(bool zoomIn);
    bool FCreated = false;
};

// The host's page, made on first use; it goes when the host closes (or FreeMapPage is called).
TMapPage* MapPageOf(TForm& host, TPanel& panel, bool create);
void FreeMapPage(TForm& host);
// Shows the page of host on panel, positioned on the entry.
void ShowMapPage(TForm& host, TPanel& panel, const TMapPageEntry& entry);
