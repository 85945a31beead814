/*
 * Shows satellites on a map view as markers and as brightened areas of the ground they can see.
 * Two copies of the map are kept, one bright and one dark, and a footprint appears by copying row
 * spans from the bright copy into the displayed picture. A timer tick computes positions, turns
 * them into one span per picture row and block, paints these and then moves the markers. State 0
 * shows the current satellite alone, state 2 the marked ones together, and state 5 brightens just
 * the footprint of the followed block. Creation must come first, then SatViewDrawHost, because
 * spans cannot be painted until both copies exist.
 */
#include "maps/satoverlay.h"

#include "components/locator.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "maps/mapviews.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/timers.h"
#include "sat/orbitevents.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <new>

// Indexed by the slot number itself, starting at 1, whereas views.Slots is indexed by slot - 1.
std::array<TSatOverlaySlot, SatSlotCount + 1> SatOverlays;
std::string EntrySatelliteName;

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

// A marker that answers a click (the map's markers follow their satellite).
class TSatMarker : public TShape {
public:
    explicit TSatMarker(TWinControl* parent) : TShape(parent) { SetMouseClicks(true); }
};

bool ValidSlot(int slot) {
    return slot >= 1 && slot <= SatSlotCount;
}

bool HasTable(TSatViews& views, int slot) {
    return !views.Slots[slot - 1].Table.empty();
}

// With both limits at the width, the first segment 0..X1 covers the entire row and is plain, so
// nothing of the row is brightened.
TSpanCell EmptyCell(int width) {
    return {1, width, width};
}

bool IsMoon(const TSatelliteRec& rec) {
    return SatName(rec) == "Moon";
}

QImage* ViewPicture(int slot) {
    return MapViews[slot].ViewPicture.get();
}

// Dirty collects any number of pixel changes into one repaint of the image. Code that writes into
// the view picture sets it, and the caller ends with this call.
void InvalidateView(int slot) {
    TSatOverlaySlot& o = SatOverlay(slot);
    if (!o.Dirty) return;
    o.Dirty = false;
    if (TPaintBox* image = MapViewImage(slot)) image->Invalidate();
}

// The engine's world map starts at 168.75 degrees west; the overlay's drawing area starts at 180
// degrees west, so a whole-world picture is turned until its first column lies there.
void TurnToDateLine(int slot, QImage& picture) {
    const TMapViewSlot& s = MapViews[slot];
    const int w = picture.width();
    // A scrolled view or another projection has no full turn of longitude to rotate, so the
    // picture stays as it is.
    if (s.Projection != mpRectangular || w <= 0 || s.ScrollX != 0) return;
    if (std::abs(w - s.Zoom * MapWorldWidth) > 2) return;
    int px = 0, py = 0;
    MapLatLonToPixel(slot, -180, 0, px, py);
    // The double modulo brings a negative pixel into 0..w-1. With w 640, both px -20 and px 620
    // give shift 620: columns 620..639 move to 0..19 and columns 0..619 follow from 20 on.
    const int shift = ((px % w) + w) % w;
    if (shift == 0) return;
    QImage turned(picture.size(), picture.format());
    QPainter p(&turned);
    p.drawImage(0, 0, picture, shift, 0, w - shift, picture.height());
    p.drawImage(w - shift, 0, picture, 0, 0, shift, picture.height());
    p.end();
    picture = turned;
}

} // namespace

// A name that is not in the list clears the selection (-1) instead of leaving the old one
// standing.
void SatComboSelect(TComboBox& combo, const std::string& name) {
    const auto& items = combo.Items();
    const auto it = std::find(items.begin(), items.end(), name);
    combo.SetItemIndex(it == items.end() ? -1 : static_cast<int>(it - items.begin()));
}

TColor MarkerColour(int k) {
    // TColor holds blue, green, red from the high byte down, so 0x0000FF is red and 0x00FFFF
    // yellow. Entry 0 pads the table so that marker numbers starting at 1 index it directly.
    static const TColor colours[SatMarkerCount + 1] = {0x0000FF, 0x0000FF, 0x00FFFF, 0x008000, 0xFFFFFF,
                                                       0xFFFF00, 0xFF0000, 0xFF00FF, 0x808080, 0x00FF00,
                                                       0x800080, 0x000080, 0x008080, 0x800000, 0x808000,
                                                       0xC0C0C0};
    if (k < 1 || k > SatMarkerCount) return clRed;
    return colours[k];
}

bool SatViewExists(int slot) {
    return ValidSlot(slot) && SatOverlay(slot).Created;
}

// ---- creating and freeing ----

void SatViewCreate(TSatViews& views, int slot, TForm* host, TWinControl* parent, TCheckBox* dlBox,
                   TLabel* zoomLabel, const TSatOverlayHost& callbacks) {
    if (!ValidSlot(slot)) return;
    // A second creation frees the old overlay first. This has to precede the assignment of Host,
    // which freeing resets.
    if (SatViewExists(slot)) SatViewFreeOverlay(views, slot);
    TSatOverlaySlot& o = SatOverlay(slot);
    o.Host = callbacks;
    // 1
    CreateMapView(slot, host, parent, dlBox != nullptr && dlBox->Checked(), zoomLabel);
    // 2
    o.PlainImage = std::make_unique<QImage>();
    // Both images start null, and SatViewCopySpan returns without painting until SatViewDrawHost
    // has filled them.
    o.BrightImage = std::make_unique<QImage>();
    // 3
    TWinControl* owner = parent != nullptr ? parent : static_cast<TWinControl*>(host);
    for (int k = 1; k <= SatMarkerCount; ++k) {
        auto marker = std::make_unique<TSatMarker>(owner);
        marker->SetBounds(0, 0, 5, 5);
        marker->SetShape(stRectangle);
        marker->SetBrush({clWhite, bsSolid});
        marker->SetPen({clBlack, 1, psSolid});
        marker->SetTag(k);
        marker->SetVisible(k == 1);
        if (o.Host.SatelliteMap && o.Host.MarkerClick) {
            // The handler captures its own copies of the callback and of k, so it does not depend
            // on o.Host or on the loop variable.
            auto click = o.Host.MarkerClick;
            marker->OnClick = [click, k](TObject*) { click(k); };
        }
        o.Markers[static_cast<size_t>(k)] = std::move(marker);
    }
    // 4, 5
    SatViewLoadFromFile(views, slot);
    SatSetCalcTime(slot);
    TSatViewSlot& table = views.Slots[slot - 1];
    const int32_t count = SatViewCount(views, slot);
    if (count > 0 && ActiveSatelliteName.empty()) ActiveSatelliteName = SatName(table.Table[0]);
    // Current counts from 1, while the table index counts from 0. If the active name is missing
    // from this table, the first entry takes over, and an empty table leaves the name empty.
    table.Current = 1;
    bool found = false;
    for (int32_t i = 0; i < count; ++i)
        if (SatName(table.Table[static_cast<size_t>(i)]) == ActiveSatelliteName) {
            table.Current = i + 1;
            found = true;
            break;
        }
    if (!found) ActiveSatelliteName = count > 0 ? SatName(table.Table[0]) : std::string();
    // 6
    o.TimeStep = 0;
    // During the numbering below, BlockCount is the next free marker number. Three marked
    // satellites get the numbers 1 to 3 and leave it at 4, and a value still at 1 afterwards means
    // that none was numbered.
    o.BlockCount = 1;
    // 7
    if (o.Host.Combo != nullptr) o.Host.Combo->ClearItems();
    if (slot == SatMapSlot) {
        for (int32_t i = 0; i < count && o.BlockCount <= SatMarkerCount; ++i) {
            TSatelliteRec& rec = table.Table[static_cast<size_t>(i)];
            if (rec.MarkFlag != 1) continue;
            rec.LastPixelX = rec.LastPixelY = SatNotDrawn;
            rec.MarkerNo = static_cast<uint8_t>(o.BlockCount);
            // The combo is filled in the order of the marker numbers, so item index + 1 is the
            // block number. SatViewApplyChoice relies on this.
            if (o.Host.Combo != nullptr) o.Host.Combo->AddItem(SatName(rec));
            ++o.BlockCount;
        }
    }
    // 8
    if (o.BlockCount == 1 && o.Host.Combo != nullptr)
        for (int32_t i = 0; i < count; ++i)
            o.Host.Combo->AddItem(SatName(table.Table[static_cast<size_t>(i)]));
    // 9
    if (o.BlockCount == 1) {
        // Keeps the selection so that a failed search can put it back.
        const int32_t keep = table.Current;
        SatViewSelectByName(views, slot, 2, "\x01");
        if (DbShellStatus == 0)
            ActiveSatelliteName = SatName(SatViewCurrent(views, slot));
        else
            table.Current = keep;
        o.State = 0;
        o.FollowedBlock = 0;
        if (o.Host.Combo != nullptr) SatComboSelect(*o.Host.Combo, ActiveSatelliteName);
    } else if (!(o.State == 5 && o.FollowedBlock >= 1 && o.FollowedBlock <= o.BlockCount)) {
        // State and FollowedBlock survive SatViewFreeOverlay, so a followed satellite stays
        // followed after the view is created again, as long as its block number is still in range.
        // Otherwise the view returns to showing the marked ones together.
        o.State = 2;
        o.FollowedBlock = 0;
    }
    // 10
    SatSlots[slot].FixedTime = 0;
    SatSlots[slot].TimeOffset = 0;
    o.CurrentBlock = 1;
    if (o.State == 0 && !ActiveSatelliteName.empty()) {
        SatViewSelectByName(views, slot, 1, SatNameKey(ActiveSatelliteName));
        if (DbShellStatus == 0) {
            TSatelliteRec& rec = SatViewCurrent(views, slot);
            rec.LastPixelX = rec.LastPixelY = SatNotDrawn;
        }
    }
    // 11
    o.TrackRunning = 0;
    o.Timer = std::make_unique<TTimer>();
    o.Timer->SetInterval(10000);
    o.Timer->SetTag(slot);
    // The timer holds views by reference, so views must outlive the overlay or at least its timer.
    o.Timer->OnTimer = [&views, slot](TObject*) { SatViewTick(views, slot); };
    o.Timer->SetEnabled(true);
    // Must be set before the resize below, whose closing tick returns at once for a slot that is
    // not yet created.
    o.Created = true;
    // 12
    SatViewResizeBuffer(views, slot, MapViewImageWidth(slot), MapViewImageHeight(slot));
}

void SatViewFreeOverlay(TSatViews& views, int slot) {
    if (!ValidSlot(slot)) return;
    TSatOverlaySlot& o = SatOverlay(slot);
    // The timer goes first so that no tick can reach the data, markers and images released after
    // it.
    o.Timer.reset();
    o.SpanBuffer.clear();
    o.SpanBuffer.shrink_to_fit();
    o.SpanBufferSize = 0;
    SatViewFree(views, slot);
    for (auto& marker : o.Markers)
        marker.reset();
    o.PlainImage.reset();
    o.BrightImage.reset();
    o.TrackRunning = 0;
    o.TimeStep = 0;
    o.Host = TSatOverlayHost();
    // Created is still needed here to tell whether a map view exists for the slot; it is cleared
    // afterwards.
    if (o.Created) FreeMapView(slot);
    o.Created = false;
}

// ---- drawing area ----

void SatViewResizeBuffer(TSatViews& views, int slot, int width, int height) {
    if (!ValidSlot(slot)) return;
    TSatOverlaySlot& o = SatOverlay(slot);
    o.SpanBuffer.clear();
    o.SpanBuffer.shrink_to_fit();
    o.SpanBufferSize = 0;
    o.AreaWidth = std::max(0, width);
    o.AreaHeight = std::max(0, height);
    if (o.AreaHeight <= 0 || o.AreaWidth <= 0) return;
    // Gives up one block at a time until the buffer keeps to the limit and can be allocated.
    // Satellites beyond the reduced BlockCount are then left out of the tick's passes. If even one
    // block fails, SpanBufferSize stays 0, which stops the tick in states 2 and 5.
    while (true) {
        const size_t cells = static_cast<size_t>(o.BlockCount) * static_cast<size_t>(o.AreaHeight);
        if (cells <= SatSpanBufferLimit) {
            try {
                // A zeroed cell has kind 0 and equal limits, so a block that no satellite fills
                // brightens nothing.
                o.SpanBuffer.assign(cells, TSpanCell{0, 0, 0});
                break;
            } catch (const std::bad_alloc&) {
            }
        }
        if (o.BlockCount <= 1) return;
        --o.BlockCount;
    }
    o.SpanBufferSize = static_cast<int32_t>(o.SpanBuffer.size());
    if (o.CurrentBlock >= 1 && o.CurrentBlock <= o.BlockCount)
        for (int y = 0; y < o.AreaHeight; ++y)
            o.SpanBuffer[static_cast<size_t>((o.CurrentBlock - 1) * o.AreaHeight + y)] = EmptyCell(o.AreaWidth);
    SatViewTick(views, slot);
}

// Renders the map twice through the same view picture and keeps a copy of each result. The bright
// pass comes first because the picture of the second pass stays on display as the dark background.
void SatViewDrawHost(TSatViews& views, int slot, TMapDrawControls& controls, bool dl) {
    if (!SatViewExists(slot)) return;
    TSatOverlaySlot& o = SatOverlay(slot);
    TMapViewSlot& s = MapViews[slot];
    // 1
    s.BrightnessFactor = 1.3;
    DrawMapView(slot, controls);
    if (s.ViewPicture) {
        *o.BrightImage = s.ViewPicture->copy();
        TurnToDateLine(slot, *o.BrightImage);
    }
    // 2
    s.BrightnessFactor = 0.7;
    DrawMapView(slot, controls);
    if (s.BackImage) s.BackImage->SetVisible(false);
    int w = 0, h = 0;
    MapVisibleSize(slot, dl, w, h);
    if (s.ViewPicture && s.ViewImage) {
        // The picture is cut to the visible size, and the bright copy after it, so that a column
        // and row mean the same place in both sources and in the target.
        if (s.ViewPicture->width() != w || s.ViewPicture->height() != h)
            *s.ViewPicture = s.ViewPicture->copy(0, 0, w, h);
        TurnToDateLine(slot, *s.ViewPicture);
        *o.PlainImage = s.ViewPicture->copy();
        if (o.BrightImage->size() != o.PlainImage->size()) *o.BrightImage = o.BrightImage->copy(0, 0, w, h);
        s.ViewImage->SetBounds(s.ViewImage->Left(), s.ViewImage->Top(), w, h);
        s.ViewImage->Invalidate();
    }
    // 3, 4
    SatViewResizeBuffer(views, slot, w, h);
}

// ---- choice ----

void SatSelectFromCombo(TSatViews& views, TComboBox* combo) {
    if (combo == nullptr) return;
    const int slot = static_cast<int>(combo->Tag());
    if (!ValidSlot(slot)) return;
    // Runs before the item is read, so a change the callback makes to the combo is taken into
    // account.
    if (SatOverlay(slot).Host.BeforeChoice) SatOverlay(slot).Host.BeforeChoice();
    const std::string text = combo->ItemIndex() >= 0 ? combo->Items()[static_cast<size_t>(combo->ItemIndex())]
                                                      : std::string();
    SatViewApplyChoice(views, slot, text, combo->ItemIndex());
    // Slots 6 and 7 share their choice: selecting in one applies the same text and index to the
    // other.
    if (slot == 6) SatViewApplyChoice(views, 7, text, combo->ItemIndex());
    if (slot == 7) SatViewApplyChoice(views, 6, text, combo->ItemIndex());
}

void SatViewApplyChoice(TSatViews& views, int slot, const std::string& text, int index) {
    if (!SatViewExists(slot) || !HasTable(views, slot) || index < 0 || text.empty()) return;
    TSatOverlaySlot& o = SatOverlay(slot);
    // 1
    o.TimeStep = 0;
    SatSetCalcTime(slot);
    // 2
    SatViewSelectByName(views, slot, 1, PadStr(UpperCaseDe(text), 30));
    if (DbShellStatus != 0) {
        // The failed search may have moved the selection, so the satellite active before is
        // selected again and nothing else of the choice takes effect.
        SatViewSelectByName(views, slot, 1, SatNameKey(ActiveSatelliteName));
        return;
    }
    // 3
    TSatelliteRec& rec = SatViewCurrent(views, slot);
    ActiveSatelliteName = SatName(rec);
    EntrySatelliteName = ActiveSatelliteName;
    // 4
    if (o.State == 2 || o.State == 5) {
        // The combo index starts at 0 and blocks at 1: the third item follows block 3.
        o.FollowedBlock = static_cast<uint8_t>(index + 1);
        const bool fromAll = o.State == 2;
        // Following before the information switches over, so the choice stays selected.
        o.State = 5;
        if (fromAll && o.Host.SatelliteMap && o.Host.ShowInfoMode) o.Host.ShowInfoMode(true);
    }
    // 5
    SatSlots[slot].FixedTime = 0;
    SatSlots[slot].TimeOffset = 0;
    // Zeroed cells differ from any computed span, which makes state 0 repaint the rows it sets.
    // Together with the SatNotDrawn mark below, which makes states 2 and 5 reset their buffer,
    // this removes the previous satellite's footprint.
    SatViewClearBuffer(slot);
    o.CurrentBlock = 1;
    rec.LastPixelX = rec.LastPixelY = SatNotDrawn;
    // Ends a running ground track; otherwise the tick below would add track points instead of
    // showing the chosen satellite.
    o.TrackRunning = 0;
    SatViewTick(views, slot);
}

// ---- the tick ----

bool SatViewSelectFirstMarked(TSatViews& views, int slot) {
    // Makes the first marked entry current. With no marked entry it returns false and leaves
    // Current as it was.
    TSatViewSlot& s = views.Slots[slot - 1];
    const int32_t count = SatViewCount(views, slot);
    for (int32_t i = 0; i < count; ++i)
        if (s.Table[static_cast<size_t>(i)].MarkFlag == 1) {
            s.Current = i + 1;
            return true;
        }
    return false;
}

bool SatViewSelectNextMarked(TSatViews& views, int slot) {
    TSatViewSlot& s = views.Slots[slot - 1];
    const int32_t count = SatViewCount(views, slot);
    // Current counts from 1, so used as an index from 0 it already points to the entry after the
    // current one.
    for (int32_t i = s.Current; i < count; ++i)
        if (s.Table[static_cast<size_t>(i)].MarkFlag == 1) {
            s.Current = i + 1;
            return true;
        }
    return false;
}

// One refresh of the slot, called by the timer, after a choice and after a resize. It does nothing
// while the parent control is hidden or disabled, so TimeOffset does not advance then either.
void SatViewTick(TSatViews& views, int slot) {
    // 1, 2
    if (!SatViewExists(slot) || !HasTable(views, slot)) return;
    TWinControl* parent = MapViews[slot].ParentCtl;
    if (parent != nullptr && (!parent->Showing() || !parent->Enabled())) return;
    TSatOverlaySlot& o = SatOverlay(slot);
    // 3
    if (o.TrackRunning) {
        // While a track runs, a tick adds TrackSpeed points and repaints once, leaving footprints
        // and markers alone.
        for (int i = 0; i < o.TrackSpeed; ++i)
            SatViewTrackStep(views, slot);
        InvalidateView(slot);
        return;
    }
    // 4
    SatSlots[slot].TimeOffset += o.TimeStep;
    if (o.State == 0) {
        // 5
        SatViewStepSingle(views, slot);
    } else {
        // 6
        if (o.SpanBufferSize == 0) return;
        // The current record is the first marked one here, because the previous tick ended by
        // selecting it. A mark of SatNotDrawn means the stored spans belong to an earlier display.
        if (SatViewCurrent(views, slot).LastPixelX == SatNotDrawn) {
            SatViewClearBuffer(slot);
            SatViewResetBlock(slot);
        }
        o.CurrentBlock = 1;
        // Three passes run over the marked satellites, with CurrentBlock counting along so that a
        // satellite meets the same block in the footprint and marker passes. Painting waits until
        // the spans of the second pass are complete: a row is first reset to dark, so painting
        // satellites one by one would wipe the overlap with earlier footprints.
        for (bool more = SatViewSelectFirstMarked(views, slot); more && o.CurrentBlock <= o.BlockCount;
             more = SatViewSelectNextMarked(views, slot)) {
            SatViewStepSatellite(views, slot);
            if (o.Host.SatelliteMap && o.Host.UpdateSatelliteInfo) o.Host.UpdateSatelliteInfo();
            ++o.CurrentBlock;
        }
        o.CurrentBlock = 1;
        for (bool more = SatViewSelectFirstMarked(views, slot); more && o.CurrentBlock <= o.BlockCount;
             more = SatViewSelectNextMarked(views, slot)) {
            SatViewComputeFootprint(views, slot);
            ++o.CurrentBlock;
        }
        SatViewRedrawFootprints(views, slot);
        o.CurrentBlock = 1;
        for (bool more = SatViewSelectFirstMarked(views, slot); more && o.CurrentBlock <= o.BlockCount;
             more = SatViewSelectNextMarked(views, slot)) {
            SatViewPlaceMarker(views, slot);
            TSatelliteRec& rec = SatViewCurrent(views, slot);
            rec.LastPixelX = rec.PixelX;
            rec.LastPixelY = rec.PixelY;
            ++o.CurrentBlock;
        }
        // Leaves the first marked satellite and block 1 selected, the state in which the next tick
        // starts.
        SatViewSelectFirstMarked(views, slot);
        o.CurrentBlock = 1;
    }
    // 7
    for (auto& marker : o.Markers)
        if (marker) marker->Invalidate();
    InvalidateView(slot);
}

// ---- one satellite ----

std::string SatMapCaption(int slot) {
    // Reads the slot's Calc fields, so the calculation time must be set before the call.
    const TSatSlot& c = SatSlots[slot];
    return "SAT-Karte         " + FormatLongPicture("@@", c.CalcDay) + "." + FormatLongPicture("@@", c.CalcMonth) +
           "." + FormatLongPicture("####", c.CalcYear) + "    " + FormatLongPicture("@@", c.CalcHour) + ":" +
           FormatLongPicture("@@", c.CalcMinute);
}

// Maps -180..180 degrees to 0..width. At width 720, longitude 10 gives 190 * 720 / 360 = 380;
// longitude 180 gives 720, one past the last column.
int32_t SatPixelX(long double lon, int width) {
    return RoundToInt32((lon + 180) * width / 360);
}

// Rows count downwards from the north pole. At height 360, latitude 50 gives 360 - 140 * 360 / 180
// = 80.
int32_t SatPixelY(long double lat, int height) {
    return RoundToInt32(height - (lat + 90) * height / 180);
}

void SatViewStepSatellite(TSatViews& views, int slot) {
    TSatOverlaySlot& o = SatOverlay(slot);
    TSatelliteRec& rec = SatViewCurrent(views, slot);
    if (rec.Name[0] == 0) return;
    // 1
    SatSetCalcTime(slot);
    SatAdvanceCalcTime(slot, SatSlots[slot].TimeOffset);
    // 2
    if (o.Host.SatelliteMap && o.Host.SetCaption) o.Host.SetCaption(SatMapCaption(slot));
    // 3
    SatSlots[slot].FixedTime = SatDayNumber(slot);
    // 4
    if (!IsMoon(rec)) {
        SatComputePosition(slot);
        SatSunAngle(slot, 0);
        SatUpdateEclipse(slot);
    } else {
        MoonPosition(slot);
    }
    // 5
    rec.PixelX = static_cast<int16_t>(std::clamp(SatPixelX(Ext(rec.SubLongitude), o.AreaWidth), -32768, 32767));
    rec.PixelY = static_cast<int16_t>(std::clamp(SatPixelY(Ext(rec.SubLatitude), o.AreaHeight), -32768, 32767));
}

// Needs no separate redraw step, since in state 0 SatViewSetRowSpan paints changed rows while the
// footprint is being computed. Storing the last pixel at the end also replaces SatNotDrawn.
void SatViewStepSingle(TSatViews& views, int slot) {
    TSatOverlaySlot& o = SatOverlay(slot);
    TSatelliteRec& rec = SatViewCurrent(views, slot);
    if (rec.Name[0] == 0) return;
    SatViewStepSatellite(views, slot);
    SatViewComputeFootprint(views, slot);
    SatViewPlaceMarker(views, slot);
    rec.LastPixelX = rec.PixelX;
    rec.LastPixelY = rec.PixelY;
    if (o.Host.SatelliteMap && o.Host.UpdateSatelliteInfo) o.Host.UpdateSatelliteInfo();
    if (o.Host.AfterStep) o.Host.AfterStep();
}

// Adds one point of the ground track to the view picture. The points are not in the plain or
// bright copy, so a later span copied over them erases them.
void SatViewTrackStep(TSatViews& views, int slot) {
    TSatOverlaySlot& o = SatOverlay(slot);
    TSatelliteRec& current = SatViewCurrent(views, slot);
    if (current.Name[0] == 0) return;
    // 1
    if (o.Host.SatelliteMap && o.Host.SetCaption) o.Host.SetCaption(SatMapCaption(slot));
    // 2
    const long double motion = Ext(current.MeanMotion);
    // Limits the step to 1/1024 of a revolution for fast satellites. Motion 14 gives 1/14336,
    // about 0.00007; motion 0.5 would give 0.00195, so 0.0015 applies. A motion of 0 keeps the
    // limit and avoids the division.
    long double step = 0.0015L;
    if (motion > 0) step = std::min(step, 1 / (1024 * motion));
    // 3: on a copy, so the record keeps its displayed position
    TSatelliteRec rec = current;
    ComputeSatellitePosition(rec, o.TrackTime, OwnLatitude, OwnLongitude);
    // Brings the longitude into -180..180. fmod keeps the sign, so 190 becomes -170 and -190
    // becomes 170.
    long double lon = std::fmod(Ext(rec.SubLongitude), 360.0L);
    if (lon > 180) lon -= 360;
    if (lon < -180) lon += 360;
    // 4
    const int x = SatPixelX(lon, o.AreaWidth);
    const int y = SatPixelY(Ext(rec.SubLatitude), o.AreaHeight);
    // Several steps can fall on one pixel, which is then written once. A point exactly at 180
    // degrees gives x = AreaWidth and is dropped by the valid() test if the picture is no wider.
    if (x != o.TrackLastX || y != o.TrackLastY) {
        QImage* picture = ViewPicture(slot);
        if (picture != nullptr && picture->valid(x, y)) {
            picture->setPixelColor(x, y, QColor(255, 255, 0));
            o.Dirty = true;
        }
        o.TrackLastX = x;
        o.TrackLastY = y;
    }
    // 5
    o.TrackTime += step;
    o.TrackElapsed += step;
    SatSetCalcTime(slot);
    // Moves the calculation time along with the track, so the next step's caption shows the time
    // reached.
    SatAdvanceCalcTime(slot, o.TrackElapsed);
}

// ---- footprints ----

TSpanCell SatViewCell(int slot, int block, int row) {
    // Any block or row outside the buffer yields the zeroed cell, which draws nothing.
    const TSatOverlaySlot& o = SatOverlay(slot);
    const long long index = static_cast<long long>(block - 1) * o.AreaHeight + row;
    if (block < 1 || row < 0 || row >= o.AreaHeight || index >= static_cast<long long>(o.SpanBuffer.size()))
        return {0, 0, 0};
    return o.SpanBuffer[static_cast<size_t>(index)];
}

// Computes the circle on the globe from which the satellite is above the horizon and stores its
// spans in the current block. Latitude and longitude are in degrees, r is the distance from the
// earth's centre in earth radii.
void SatViewFootprintAt(int slot, long double lon, long double lat, long double r) {
    const TSatOverlaySlot& o = SatOverlay(slot);
    const int w = o.AreaWidth, h = o.AreaHeight;
    if (w <= 0 || h <= 0) return;
    // Inside the earth (a broken record) there is no footprint to show.
    if (!(r > 1) || !std::isfinite(lon) || !std::isfinite(lat)) {
        SatViewClearRows(slot, 0, h);
        return;
    }
    // 1
    const int yc = SatPixelY(lat, h);
    // 2
    const long double beta = std::asin(std::sqrt(r * r - 1) / r);
    // 3
    const long double thetaS = (90 - lat) * Pi / 180;
    // Thetas are angles from the north pole, 0 at the top row. If the pole lies inside the circle,
    // it starts at row 0. For r = 2 above the equator and h 180, the first row is (90 - 60) * 180
    // / 180 = 30.
    const int ytop = thetaS < beta ? 0 : RoundToInt32((thetaS - beta) * h / Pi);
    // 4
    SatViewClearRows(slot, 0, ytop);
    // 5
    for (int y = ytop; y <= h; ++y) {
        const long double theta = Pi * y / h;
        // Cosine of half the circle's width in longitude on this row, from the spherical law of
        // cosines. The small addend keeps the divisor from being 0 at a pole.
        const long double q =
            (std::cos(beta) - std::cos(theta) * std::cos(thetaS)) / (std::sin(theta) * std::sin(thetaS) + 1e-15L);
        TSpanCell cell{};
        // The row does not cut the circle. Above or at the satellite's row, rounding has merely
        // started the loop early; below it the circle has ended and the remaining rows are
        // cleared.
        if (q >= 1) {
            if (y <= yc) continue;
            SatViewClearRows(slot, y, h);
            break;
        }
        // The entire parallel lies inside the circle, as happens around a pole. Kind 2 with X1 = w
        // brightens the row from end to end.
        if (q <= -1) {
            cell = {2, w, w};
        } else {
            const long double dlam = std::acos(q) * 180 / Pi;
            const int xa = RoundToInt32((lon + 180 - dlam) * w / 360);
            const int xb = RoundToInt32((lon + 180 + dlam) * w / 360);
            // Kind 1 brightens X1 + 1..X2; kind 2 brightens 0..X1 and X2 + 1..w, for a span
            // crossing the date line. With w 360, longitude 0 and dlam 60 give xa 120, xb 240 and
            // the cell {1, 119, 240}. Longitude 170 and dlam 30 give xa 320, xb 380 and {2, 20,
            // 319}, bright at both edges.
            if (xa < 0 && xb < 0)
                cell = {1, w + xa - 1, w + xb};
            else if (xa < 0)
                cell = {2, xb, w + xa - 1};
            else if (xb < 0)
                cell = {2, xa, w + xb - 1};
            else if (xa > w - 1 && xb > w - 1)
                cell = {1, xa - w - 1, xb - w};
            else if (xa > w - 1)
                cell = {2, xa - w, xb - 1};
            else if (xb > w - 1)
                cell = {2, xb - w, xa - 1};
            else
                cell = {1, xa - 1, xb};
        }
        SatViewSetRowSpan(slot, y, cell);
    }
}

void SatViewComputeFootprint(TSatViews& views, int slot) {
    const TSatelliteRec& rec = SatViewCurrent(views, slot);
    if (rec.Name[0] == 0) return;
    SatViewFootprintAt(slot, Ext(rec.SubLongitude), Ext(rec.SubLatitude), Ext(rec.Distance));
}

// Stores the span for the current block. Rows outside the area are ignored, which also absorbs the
// row h that the footprint loops include.
void SatViewSetRowSpan(int slot, int row, const TSpanCell& cell) {
    TSatOverlaySlot& o = SatOverlay(slot);
    const int w = o.AreaWidth;
    if (o.SpanBuffer.empty() || o.CurrentBlock > o.BlockCount || o.CurrentBlock < 1 || row < 0 ||
        row >= o.AreaHeight)
        return;
    TSpanCell& stored = o.SpanBuffer[static_cast<size_t>((o.CurrentBlock - 1) * o.AreaHeight + row)];
    // State 0 has one footprint, so a changed row can be painted at once in up to three segments
    // of alternating brightness, and an unchanged row costs nothing. In states 2 and 5
    // SatViewRedrawFootprints does the painting.
    if (o.State == 0 && !(stored == cell)) {
        SatViewCopySpan(slot, 0, cell.Kind == 2, row, cell.X1);
        if (w > cell.X1 && cell.X1 != cell.X2) SatViewCopySpan(slot, cell.X1 + 1, cell.Kind != 2, row, cell.X2);
        if (w > cell.X2) SatViewCopySpan(slot, cell.X2 + 1, cell.Kind == 2, row, w);
    }
    stored = cell;
}

// Both from and to are included.
void SatViewClearRows(int slot, int from, int to) {
    const int w = SatOverlay(slot).AreaWidth;
    for (int y = from; y <= to; ++y)
        SatViewSetRowSpan(slot, y, EmptyCell(w));
}

// Unlike SatViewClearRows, repaints the rows dark in any state and without comparing them with the
// stored spans.
void SatViewResetBlock(int slot) {
    TSatOverlaySlot& o = SatOverlay(slot);
    if (o.CurrentBlock > o.BlockCount || o.CurrentBlock < 1 || o.SpanBuffer.empty()) return;
    for (int y = 0; y < o.AreaHeight; ++y) {
        SatViewCopySpan(slot, 0, false, y, o.AreaWidth);
        o.SpanBuffer[static_cast<size_t>((o.CurrentBlock - 1) * o.AreaHeight + y)] = EmptyCell(o.AreaWidth);
    }
}

// Changes the stored spans and leaves the picture as it is.
void SatViewClearBuffer(int slot) {
    TSatOverlaySlot& o = SatOverlay(slot);
    std::fill(o.SpanBuffer.begin(), o.SpanBuffer.end(), TSpanCell{0, 0, 0});
}

void SatViewRedrawFootprints(TSatViews&, int slot) {
    if (!SatViewExists(slot)) return;
    TSatOverlaySlot& o = SatOverlay(slot);
    const int w = o.AreaWidth;
    for (int y = 0; y < o.AreaHeight; ++y) {
        // The row is made dark first and bright parts are then added block by block, so
        // overlapping footprints join into one bright area.
        SatViewCopySpan(slot, 0, false, y, w);
        const int first = o.State == 5 ? o.FollowedBlock : 1;
        const int last = o.State == 5 ? o.FollowedBlock : o.BlockCount;
        if (first < 1 || last > o.BlockCount) continue;
        for (int b = first; b <= last; ++b) {
            const TSpanCell cell = SatViewCell(slot, b, y);
            if (cell.Kind == 2) SatViewCopySpan(slot, 0, true, y, cell.X1);
            if (w > cell.X1 && cell.X1 != cell.X2 && cell.Kind != 2)
                SatViewCopySpan(slot, cell.X1 + 1, true, y, cell.X2);
            if (w > cell.X2 && cell.Kind == 2) SatViewCopySpan(slot, cell.X2 + 1, true, y, w);
        }
    }
    InvalidateView(slot);
}

// For limits in any order or outside the area: they are clamped to 0..w and swapped if needed.
void SatViewCopySpanClamped(int slot, int a, bool bright, int row, int b) {
    const int w = SatOverlay(slot).AreaWidth;
    a = std::clamp(a, 0, w);
    b = std::clamp(b, 0, w);
    if (b < a) std::swap(a, b);
    SatViewCopySpan(slot, a, bright, row, b);
}

// Copies columns a to b, both included, of one row into the view picture. It marks the view dirty
// without repainting, so the caller has to finish with InvalidateView.
void SatViewCopySpan(int slot, int a, bool bright, int row, int b) {
    TSatOverlaySlot& o = SatOverlay(slot);
    QImage* target = ViewPicture(slot);
    const QImage* source = bright ? o.BrightImage.get() : o.PlainImage.get();
    if (target == nullptr || source == nullptr || source->isNull() || !MapViewImage(slot)) return;
    // The pixel rectangle (a, row) - (min(b, W) + 1, row + 1), inside both pictures.
    const int right = std::min({std::min(b, o.AreaWidth) + 1, source->width(), target->width()});
    const int left = std::max(a, 0);
    if (row < 0 || row >= source->height() || row >= target->height() || right <= left) return;
    // Equal formats with whole bytes per pixel allow a plain memory copy. Otherwise the painter
    // converts, in Source mode so that pixels are replaced and not blended.
    if (source->format() == target->format() && source->depth() >= 8) {
        const int bytes = source->depth() / 8;
        std::copy_n(source->constScanLine(row) + left * bytes, (right - left) * bytes,
                    target->scanLine(row) + left * bytes);
    } else {
        QPainter p(target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(left, row, *source, left, row, right - left, 1);
    }
    o.Dirty = true;
}

// ---- markers ----

void SatViewPlaceMarker(TSatViews& views, int slot) {
    TSatOverlaySlot& o = SatOverlay(slot);
    TSatelliteRec& rec = SatViewCurrent(views, slot);
    int k = 1;
    TColor colour = clRed;
    // In states 2 and 5 the marker and its colour follow the number given at creation; a record
    // without a valid number shows none. State 0 uses marker 1 in red.
    if (o.State == 2 || o.State == 5) {
        if (rec.MarkerNo < 1 || rec.MarkerNo > SatMarkerCount) return;
        k = rec.MarkerNo;
        colour = MarkerColour(k);
    }
    TShape* marker = o.Markers[static_cast<size_t>(k)].get();
    if (marker == nullptr) return;
    const TPaintBox* view = MapViewImage(slot);
    const int left = view != nullptr ? view->Left() : 0;
    const int top = view != nullptr ? view->Top() : 0;
    // Pixels count from the map image's corner, so the image's own position is added; the offsets
    // 3 and 2 put the 5 pixel square around the point.
    marker->SetBounds(left + rec.PixelX - 3, top + rec.PixelY - 2, 5, 5);
    marker->SetBrush({colour, bsSolid});
    marker->SetVisible(true);
    // Lifts the marker above the map image and its sibling controls.
    if (marker->Handle() != nullptr) marker->Handle()->raise();
    SetHint(*marker, SatName(rec));
}
