/*
 * Turns a slot's state and a window's layer boxes into finished pictures. DrawMapView checks that
 * drawing is possible, brings the boxes in line with the projection, reads them into a TMapLayers,
 * places the images and lets MapRender paint the map and its frame. Only then do the pictures go
 * into the slot, followed by night shading, user flags, scroll controls and printing. DrawLayers
 * paints one layer over the other, so its order decides what covers what. The slot's RedrawLock
 * keeps box changes made here from starting another drawing.
 */
#include "maps/mapdraw.h"

#include "core/settings.h"
#include "maps/mapflags.h"
#include "maps/mapmarks.h"
#include "maps/mapstyle.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/printers.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/timers.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

bool Checked(const TCheckBox* box) {
    return box != nullptr && box->Checked();
}

// Changes a box the drawing owns without its change handler redrawing.
void SetBox(int slot, TCheckBox* box, bool checked, int enabled = -1) {
    if (box == nullptr) return;
    TMapViewSlot& s = MapViews[slot];
    // The old value is put back at the end, so a caller that had already locked the slot stays
    // locked. With the lock on, DrawMapView returns before painting, which stops a change handler
    // that calls it. An enabled value of -1 leaves that state alone.
    const bool lock = s.RedrawLock;
    s.RedrawLock = true;
    if (box->Checked() != checked) box->SetChecked(checked);
    if (enabled >= 0) box->SetEnabled(enabled != 0);
    s.RedrawLock = lock;
}

void Enable(TControl* control, bool on) {
    if (control != nullptr) control->SetEnabled(on);
}

uint8_t ChosenProjection(int slot, const TMapDrawControls& c) {
    // Slots 1 and 2 follow the combo box, other slots keep their stored projection. A text other
    // than the two compared below counts as rectangular.
    if (c.Projection == nullptr || (slot != 1 && slot != 2)) return MapViews[slot].Projection;
    const std::string text = c.Projection->Text();
    return text == "Globus" ? mpGlobe : text == "Azimuthal" ? mpAzimuthal : mpRectangular;
}

// Boxes that do not apply to the chosen projection.
void AdjustProjectionControls(int slot, TMapDrawControls& c) {
    TMapViewSlot& s = MapViews[slot];
    if (slot == 11) {
        SetBox(slot, c.Politisch, false);
        SetBox(slot, c.Physis, true);
        SetBox(slot, c.Locator, false);
    }
    // Later steps override earlier ones: at zoom 0.3 the places box is first ticked and locked,
    // and the azimuthal branch below then unticks it.
    const bool placesForced = Checked(c.DL) || s.Zoom >= 0.25;
    if (placesForced)
        SetBox(slot, c.Orte, true, 0);
    else if (c.Orte != nullptr)
        c.Orte->SetEnabled(true);
    if ((slot != 1 && slot != 2) || c.Projection == nullptr) return;
    const uint8_t projection = ChosenProjection(slot, c);
    if (projection != mpRectangular) {
        SetBox(slot, c.DL, false, 0);
        SetBox(slot, c.LocStat, false, 0);
        SetBox(slot, c.ITU, false, 0);
        SetBox(slot, c.CQ, false, 0);
        // MapDrawLocatorGrid draws nothing on the globe but distance rings on the azimuthal map,
        // hence the enabled box and its other caption there.
        Enable(c.Locator, projection == mpAzimuthal);
        if (projection == mpAzimuthal) {
            SetBox(slot, c.Orte, false, 0);
            if (c.Locator != nullptr) c.Locator->SetCaption("Entf");
        }
        // The order of RotationButtons matters: the first four work on both round maps, the rest
        // only on the azimuthal one. Entries are used without a null test, so the list must hold
        // real controls.
        for (size_t i = 0; i < c.RotationButtons.size(); ++i) {
            TControl* b = c.RotationButtons[i];
            b->SetVisible(true);
            // Left and right first, then top and bottom.
            b->SetEnabled(i < 4 || projection == mpAzimuthal);
        }
    } else {
        for (TControl* b : c.RotationButtons)
            b->SetVisible(false);
        // The places stay locked where they are always shown.
        for (TCheckBox* b : {c.ITU, c.CQ, c.DL, c.Locator})
            Enable(b, true);
        Enable(c.Orte, !placesForced);
    }
    if (projection != mpAzimuthal && c.Locator != nullptr) c.Locator->SetCaption("Loc");
    // Locator statistics are painted from within MapDrawLocatorGrid, so the locator box has to be
    // ticked along with them; the degree grid gives way.
    if (Checked(c.LocStat) && c.LocStat->Visible()) {
        SetBox(slot, c.Locator, true);
        SetBox(slot, c.Gradnetz, false);
    }
}

void AdjustControls(int slot, TMapDrawControls& c) {
    // The projection step can enable the zone boxes again, so the test for missing data has to
    // come after it and have the last word.
    AdjustProjectionControls(slot, c);
    const std::pair<TCheckBox*, TOptionalMapLayer> optional[] = {
        {c.CQ, TOptionalMapLayer::CqZones},
        {c.ITU, TOptionalMapLayer::ItuZones},
        {c.Lighthouse, TOptionalMapLayer::Lighthouses}};
    for (const auto& [box, layer] : optional) {
        if (box == nullptr || MapLayerHasData(MapViews.Sources, layer)) continue;
        box->SetEnabled(false);
        SetHint(*box, MapLayerNoDataHint(layer));
    }
}

TColor AreaColour(const TMapViewSlot& s) {
    if (s.ParentCtl != nullptr) return s.ParentCtl->Color();
    return s.Host != nullptr ? s.Host->Color() : DesktopColour;
}

// Modes 0 and 3 share one order of layers, modes 1 and 4 another that also marks the entity; in
// another mode no layer is painted. The base map lies at the bottom and place names come last, on
// top of grids and marks.
void DrawLayers(int slot, TMapPictures& pic, TMapLayers layers) {
    TMapViewSlot& s = MapViews[slot];
    const bool dl = layers.DL;
    auto common = [&] {
        if (layers.Prefix && !dl) MapDrawPrefixLabels(slot, pic, layers);
        if (layers.Gradnetz) MapDrawDegreeGrid(slot, pic, layers);
        if (layers.Locator) MapDrawLocatorGrid(slot, pic, layers);
        if (layers.CQ && !dl) MapDrawCqZones(slot, pic, layers);
        if (layers.ITU && !dl) MapDrawItuZones(slot, pic, layers);
    };
    if (s.ViewMode == 0 || s.ViewMode == 3) {
        if (dl)
            MapDrawDLBase(slot, pic, layers);
        else if (layers.Physis)
            MapDrawPhysicalBase(slot, pic, layers);
        else
            MapDrawPoliticalBase(slot, pic, layers);
        common();
        if (s.MarkOn) MapDrawMark(slot, pic, 0, dl);
        if (layers.Lighthouse && !dl) MapDrawLighthouses(slot, pic, layers);
        if (layers.Orte && !dl) MapDrawWorldPlaces(slot, pic, layers);
        if (layers.Orte && dl) MapDrawDLPlaces(slot, pic, layers);
    } else if (s.ViewMode == 1 || s.ViewMode == 4) {
        if (layers.Physis) {
            MapDrawPhysicalBase(slot, pic, layers);
            if (s.ViewMode != 4) {
                // Only the entity's own outline over the physical map.
                s.ViewMode = 2;
                MapDrawPoliticalBase(slot, pic, layers);
                // Mode 2 makes this function paint nothing, so mode 1 must be back before the next
                // drawing.
                s.ViewMode = 1;
            }
        } else {
            MapDrawPoliticalBase(slot, pic, layers);
        }
        common();
        if (!MapDrawEntityMark(slot, pic) && s.MarkOn) MapDrawMark(slot, pic, 0, dl);
        if (layers.Lighthouse) MapDrawLighthouses(slot, pic, layers);
        if (layers.Orte && !dl) MapDrawWorldPlaces(slot, pic, layers);
    }
}

// Fills what lies outside the globe's rim circle with the rim colour.
void GlobeRim(int slot, QImage& map, QPainter& painter) {
    const TColor rim = slot == 10 || slot == 11 ? DesktopColour : clBlack;
    const int w = map.width(), h = map.height();
    // The circle is centred in the width and sized by the height: a 300 by 200 map gives a
    // rectangle at x 49, 203 wide and 202 high. Subtracting the disc from the full rectangle
    // leaves the corners to fill.
    const QRect circle((w - h) / 2 - 1, 0, h + 3, h + 2);
    QPainterPath outside;
    outside.addRect(QRectF(0, 0, w, h));
    QPainterPath disc;
    disc.addEllipse(QRectF(circle));
    painter.setPen(Qt::NoPen);
    painter.setBrush(MapQColor(rim));
    painter.drawPath(outside.subtracted(disc));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(MapQColor(rim), 2));
    painter.drawEllipse(circle);
}

} // namespace

bool MapLayerHasData(const TMapSources& sources, TOptionalMapLayer layer) {
    // Packed entries have fields at odd offsets, such as 85 in a lighthouse, so the bytes are
    // copied instead of read through a cast pointer, which would need alignment.
    const auto int32At = [](const uint8_t* p) {
        int32_t value = 0;
        std::memcpy(&value, p, 4);
        return value;
    };
    const auto floatAt = [](const uint8_t* p) {
        float value = 0;
        std::memcpy(&value, p, 4);
        return value;
    };
    // An outline needs two points; a lighthouse a position (the drawing skips the others).
    switch (layer) {
    case TOptionalMapLayer::CqZones:
        if (sources.CqZones == nullptr) return false;
        for (size_t e = 0; e < sources.CqZoneCount; ++e)
            if (int32At(sources.CqZones + e * MapCqZoneEntrySize + 4) >= 2) return true;
        return false;
    case TOptionalMapLayer::ItuZones:
        if (sources.ItuZones == nullptr) return false;
        for (size_t e = 0; e < sources.ItuZoneCount; ++e)
            if (sources.ItuZones[e * MapItuZoneEntryValues] >= 2) return true;
        return false;
    case TOptionalMapLayer::Lighthouses:
        if (sources.Lighthouses == nullptr) return false;
        for (size_t n = 0; n < sources.LighthouseCount; ++n) {
            const uint8_t* e = sources.Lighthouses + n * MapLighthouseEntrySize;
            if (floatAt(e + 85) != 0 && floatAt(e + 89) != 0) return true;
        }
        return false;
    }
    return false;
}

std::string MapLayerNoDataHint(TOptionalMapLayer layer) {
    switch (layer) {
    case TOptionalMapLayer::CqZones:
        // 0xFC is the single-byte Latin-1 code of u with umlaut. A hex escape swallows all hex
        // digits that follow, so it ends properly here only because r is not one.
        return "F\xFCr die Umrisse der CQ-Zonen sind keine Kartendaten vorhanden.";
    case TOptionalMapLayer::ItuZones:
        return "F\xFCr die Umrisse der ITU-Zonen sind keine Kartendaten vorhanden.";
    case TOptionalMapLayer::Lighthouses:
        return "F\xFCr die Leuchtt\xFCrme sind keine Kartendaten vorhanden.";
    }
    return std::string();
}

TColor MapBackgroundColour(int slot, const TMapLayers& layers) {
    // The DL entry is used only with both Physis and DL on; without Physis the political palette
    // applies. A brightness factor of 0.1 or less, or of 1 or more, leaves the colour unchanged.
    TColor back = !layers.Physis ? PoliticalEntry(9) : layers.DL ? DlEntry(16) : PhysicalEntry(4);
    const double f = MapViews[slot].BrightnessFactor;
    if (f > 0.1 && f < 1) back = MapScaleColour(back, f);
    return back;
}

TMapLayers MapLayersOf(int slot, const TMapDrawControls& c) {
    TMapLayers l;
    l.Physis = Checked(c.Physis);
    l.DL = Checked(c.DL);
    l.Gradnetz = Checked(c.Gradnetz);
    l.Orte = Checked(c.Orte);
    l.Prefix = Checked(c.Prefix);
    l.Locator = Checked(c.Locator);
    l.CQ = Checked(c.CQ);
    l.ITU = Checked(c.ITU);
    l.Lighthouse = Checked(c.Lighthouse);
    l.Politisch = Checked(c.Politisch);
    l.FlaggenD = Checked(c.FlaggenD);
    l.LocStat = Checked(c.LocStat) && c.LocStat->Visible();
    l.PrefixMode = c.PrefixMode;
    l.SelectedRegion = c.SelectedRegion;
    // Forced here as well because the caller may pass a struct without boxes, as the start globe
    // does, which would otherwise give the political map.
    if (slot == 11) {
        l.Politisch = false;
        l.Physis = true;
        l.Locator = false;
    }
    return l;
}

void MapRender(int slot, const TMapLayers& layers, QImage& map, QImage* frame, TProgressBar* bar) {
    TMapViewSlot& s = MapViews[slot];
    int w = 0, h = 0;
    MapVisibleSize(slot, layers.DL, w, h);
    // A zero-sized QImage is a null image that no QPainter can paint on, so the size is at least 1
    // by 1.
    w = std::max(w, 1);
    h = std::max(h, 1);
    map = QImage(w, h, QImage::Format_RGB32);
    const TColor back = MapBackgroundColour(slot, layers);
    const bool round = s.Projection != mpRectangular && !layers.DL;
    TColor brush = back;
    // On slots 1 and 2 the surroundings of a round map get their own colour, and the disc is
    // painted in the map background afterwards. Other slots are filled with the map background
    // throughout, and GlobeRim later covers what lies outside the globe.
    if (round && (slot == 1 || slot == 2))
        brush = GlobeOwnBackgroundOption ? GlobeBackgroundColour : AreaColour(s);
    map.fill(MapQColor(brush));
    QPainter painter(&map);
    if (round && (slot == 1 || slot == 2)) {
        double mw = 0, mh = 0;
        MapWorldSize(slot, mw, mh);
        painter.setPen(MapQColor(back));
        painter.setBrush(MapQColor(back));
        painter.drawEllipse(QPointF(mw / 2 - s.ScrollX, mh / 2 - s.ScrollY), mh / 2, mh / 2);
    }
    std::unique_ptr<QPainter> framePainter;
    if (frame != nullptr) {
        const bool degreeFrame =
            layers.Gradnetz && (s.Projection == mpRectangular || s.Projection == mpGlobe);
        // The extra size matches the offsets in DrawMapView: 1 pixel all round on slot 3, 5
        // normally, and with a degree frame 25 on the left, 15 on top and 5 on the other sides. An
        // 800 by 600 map then gets an 830 by 620 frame, so change both places together.
        const int fw = slot == 3 ? w + 2 : degreeFrame ? w + 30 : w + 10;
        const int fh = slot == 3 ? h + 2 : degreeFrame ? h + 20 : h + 10;
        *frame = QImage(fw, fh, QImage::Format_RGB32);
        frame->fill(MapQColor(slot == 10 || slot == 11 ? DesktopColour : clNavy));
        framePainter = std::make_unique<QPainter>(frame);
    }
    TMapPictures pic;
    pic.Map = &map;
    pic.Painter = &painter;
    pic.Frame = frame;
    pic.FramePainter = framePainter.get();
    pic.W = w;
    pic.H = h;
    pic.ProgressBar = bar;
    if (bar != nullptr) {
        bar->SetPosition(0);
        bar->SetVisible(true);
    }
    DrawLayers(slot, pic, layers);
    if (s.LogCheckMarkers) MapDrawLogCheckMarkers(slot, pic, layers.DL);
    if (s.Projection == mpAzimuthal && !layers.DL) MapDrawMark(slot, pic, 2, layers.DL);
    MapDrawMark(slot, pic, 1, layers.DL);
    // The rim comes last so that it covers what the layers painted outside the disc. Slots 1 and 2
    // already have their own surroundings.
    if (s.Projection == mpGlobe && !layers.DL && slot != 1 && slot != 2) GlobeRim(slot, map, painter);
}

bool MapAreaTakesScrollBars(int areaWidth) {
    return areaWidth >= 801;
}

TRect MapPrintRect(int pw, int ph, int pageW, int pageH) {
    if (pw <= 0 || ph <= 0) return {};
    // An 800 by 600 picture on a 2000 by 3000 page has the factors 2.5 and 5; the smaller gives
    // 2000 by 1500, and top becomes (3000 - 1500) / 2 = 750.
    const double scale = std::min(static_cast<double>(pageW) / pw, static_cast<double>(pageH) / ph);
    const int w = static_cast<int>(pw * scale), h = static_cast<int>(ph * scale);
    const int left = w < pageW ? (pageW - w) / 2 : 0;
    const int top = h < pageH ? (pageH - h) / 2 : 0;
    return {left, top, left + w, top + h};
}

void DrawMapView(int slot, TMapDrawControls& c) {
    if (slot < 1 || slot > MapSlotCount) return;
    TMapViewSlot& s = MapViews[slot];
    if (slot == 11) {
        SetBox(slot, c.Politisch, false);
        SetBox(slot, c.Physis, true);
        SetBox(slot, c.Locator, false);
    }
    if (s.RedrawLock || s.Host == nullptr || !s.ViewImage) return;
    if (s.ParentCtl != nullptr && (!s.ParentCtl->Visible() || !s.ParentCtl->Enabled())) return;
    if (!s.Host->Visible()) return;
    s.ViewImage->SetVisible(true);
    AdjustControls(slot, c);
    const TMapLayers layers = MapLayersOf(slot, c);

    // The checks that can give up all come before this line, so no early return leaves the flag
    // on.
    MapViews.Drawing = true;
    MapFreeUserFlags(slot);
    MapClearTempLabels(slot);
    if (s.PulseImage) s.PulseImage->SetVisible(false);
    s.CleanMap.reset();

    // Where the map goes in its area.
    int w = 0, h = 0;
    MapVisibleSize(slot, layers.DL, w, h);
    int topBase = 0, labelHeight = 0;
    if (c.CallLabel != nullptr && c.CallLabel->Visible()) {
        topBase = c.CallLabel->Top() + c.CallLabel->Height() + 10;
        labelHeight = c.CallLabel->Height() + 10;
    }
    int leftBase = c.MapLeft;
    int left = s.ViewRect.Left, top = s.ViewRect.Top;
    const bool degreeFrame = layers.Gradnetz && (s.Projection == mpRectangular || s.Projection == mpGlobe);
    if (slot == 3) {
        top = topBase + 1;
        left = leftBase + 1;
    } else if (degreeFrame) {
        top = topBase + 15;
        left = leftBase + 25;
    } else if (slot != 11) {
        top = topBase + 5;
        left = leftBase + 5;
    }
    // Spare room centres the picture, less the call label's share: a view height of 500, a map of
    // 400 and 30 for the label move it down by 35. Image and frame get the same shift, which keeps
    // the map at its place inside the frame.
    if (s.ViewRect.Height > h) {
        const int add = (s.ViewRect.Height - h - labelHeight) / 2;
        top += add;
        topBase += add;
    }
    if (s.ViewRect.Width > w) {
        const int add = (s.ViewRect.Width - w) / 2;
        left += add;
        leftBase += add;
    }
    for (TLabel* label : {s.RedLabel.get(), s.YellowLabel.get(), s.WhiteLabel.get()})
        if (label != nullptr) label->SetVisible(false);
    if (s.VScrollBar) s.VScrollBar->SetVisible(false);
    if (s.HScrollBar) s.HScrollBar->SetVisible(false);

    auto map = std::make_unique<QImage>();
    auto frame = std::make_unique<QImage>();
    // The bounds must be set before MapRender, because MapDrawPrefixLabels adds the image's Left
    // and Top to the position of its labels.
    s.ViewImage->SetBounds(left, top, std::max(w, 1), std::max(h, 1));
    MapRender(slot, layers, *map, frame.get(), c.ProgressBar);

    s.BackPicture = std::move(frame);
    s.BackImage->SetBounds(leftBase, topBase, s.BackPicture->width(), s.BackPicture->height());
    s.BackImage->Invalidate();
    // Copied before the night shading and the flags, so CleanMap holds the map without them.
    s.CleanMap = std::make_unique<QImage>(*map);
    s.ViewPicture = std::move(map);
    s.CleanMapValid = true;
    s.ViewImage->Invalidate();
    const TWinControl* area = s.ParentCtl != nullptr ? s.ParentCtl : s.Host;
    if (area != nullptr && MapAreaTakesScrollBars(area->Width()) && s.HScrollBar && s.VScrollBar) {
        const int bl = s.BackImage->Left(), bt = s.BackImage->Top();
        const int bw = s.BackPicture->width(), bh = s.BackPicture->height();
        s.HScrollBar->SetBounds(bl, bt + bh, bw, s.HScrollBar->Height());
        s.VScrollBar->SetBounds(bl + bw, bt, s.VScrollBar->Width(), bh);
        const bool full = w == s.ViewRect.Width && h == s.ViewRect.Height;
        s.HScrollBar->SetVisible(full);
        s.VScrollBar->SetVisible(full);
    }
    MapViews.Drawing = false;

    // Both calls get the slot and not the local images, so the pictures have to be stored in it
    // first.
    if (c.GraylineTimer != nullptr && c.GraylineTimer->Enabled()) MapShadeNight(slot, layers.DL, true);
    if (layers.FlaggenD) MapDrawUserFlags(slot, layers.DL);
    // Needs the visibility of the scroll bars settled, since it fills only visible ones.
    MapUpdateScrollControls(slot, c);
    if (c.Print && s.ViewPicture && Printer().ChooseOutput()) {
        TPrinter& printer = Printer();
        printer.BeginDoc();
        const TRect r = MapPrintRect(s.ViewPicture->width(), s.ViewPicture->height(), printer.PageWidth(),
                                     printer.PageHeight());
        printer.Canvas().DrawImage(
            r.Left, r.Top,
            s.ViewPicture->scaled(r.Width(), r.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        printer.EndDoc();
    }
}

void MapUpdateScrollControls(int slot, TMapDrawControls& c) {
    if (slot == 3) return;
    TMapViewSlot& s = MapViews[slot];
    const bool dl = Checked(c.DL);
    // Stays on while the bars are set, so that code reacting to them can tell these changes from
    // the user's.
    MapViews.ScrollUpdating = true;
    Enable(c.MoveLeft, s.ScrollX > 0);
    Enable(c.MoveTop, s.ScrollY > 0);
    const double mw = s.Zoom * (dl ? MapDlWidth : MapWorldWidth);
    const double mh = s.Zoom * (dl ? MapDlHeight : MapWorldHeight);
    const int iw = MapViewImageWidth(slot), ih = MapViewImageHeight(slot);
    // Right and bottom work while part of the map lies beyond the image. With an image 800 wide, a
    // map 1500 wide and ScrollX 200, 1000 < 1500 enables the button; at ScrollX 700 the edge is
    // reached.
    Enable(c.MoveRight, iw + s.ScrollX < static_cast<int>(mw));
    Enable(c.MoveBottom, ih + s.ScrollY < static_cast<int>(mh));
    if (s.HScrollBar && s.HScrollBar->Visible()) {
        if (!dl) s.HScrollBar->SetSmallChange(10);
        s.HScrollBar->SetMin(0);
        // In the same example the furthest scroll position is 1500 - 800 = 700, and a large step
        // becomes a tenth of it, 70.
        const int max = static_cast<int>(mw - iw);
        if (max > 0) s.HScrollBar->SetMax(max);
        s.HScrollBar->SetPosition(s.ScrollX);
        if (!dl) s.HScrollBar->SetLargeChange(std::max(1, s.HScrollBar->Max() / 10));
    }
    if (s.VScrollBar && s.VScrollBar->Visible()) {
        s.VScrollBar->SetMin(0);
        const int max = static_cast<int>(mh - ih);
        if (max > 0) s.VScrollBar->SetMax(max);
        s.VScrollBar->SetPosition(s.ScrollY);
    }
    if (c.MoveLeftMore && c.MoveLeft) c.MoveLeftMore->SetEnabled(c.MoveLeft->Enabled());
    if (c.MoveRightMore && c.MoveRight) c.MoveRightMore->SetEnabled(c.MoveRight->Enabled());
    if (c.MoveTopMore && c.MoveTop) c.MoveTopMore->SetEnabled(c.MoveTop->Enabled());
    if (c.MoveBottomMore && c.MoveBottom) c.MoveBottomMore->SetEnabled(c.MoveBottom->Enabled());
    MapViews.ScrollUpdating = false;
}
