/*
 * Builds the modal satellite map window and turns its buttons into changes of the shared overlay
 * record of its map slot. ShowSatelliteMap creates the window, gives the overlay callbacks into
 * it, lays it out and runs it. The handlers set State, TimeStep, TrackRunning, TrackSpeed and the
 * timer there, and SatViewTick brings the view up to date. State 2 shows the marked satellites
 * together and 5 follows one of them; TrackRunning decides whether plus and minus change the
 * track's speed or the preview's time step. FormDestroy must release the overlay while the window
 * still exists, because the callbacks point into it.
 */
#include "maps/satkarteqv.h"

#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datawin/reparatur.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "maps/mapviews.h"
#include "maps/satoverlay.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"
#include "sat/kepler.h"
#include "sat/orbit.h"

#include <algorithm>
#include <cmath>

// Set while ShowSatelliteMap runs and null otherwise; it does not own the window.
Tsatmapqv* satmapqv = nullptr;

namespace {

constexpr int StripWidth = 130;
constexpr int BottomHeight = 112;
constexpr int HelpTopic = 500200001;
constexpr int HelpContext = 200040010;
// Coloured layout: the title bar and the button panel share one row above the map.
constexpr int TitleTop = 6;
constexpr int TitleHeight = 44;
constexpr int SchalterWidth = 170;

// A vertical colour run from top to bottom over the whole box.
void PaintGradient(TPaintBox& box, TColor top, TColor bottom) {
    TCanvas& canvas = box.Canvas();
    const int h = std::max(1, box.Height()), w = box.Width();
    const auto channel = [](TColor c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    for (int y = 0; y < h; ++y) {
        TColor c = 0;
        // The three colour bytes are blended separately, so no carry runs from one channel into
        // the next.
        for (int shift : {0, 8, 16}) {
            const int a = channel(top, shift), b = channel(bottom, shift);
            // Row 0 gets the top colour and row h - 1 the bottom one. In a box of 5 rows from 100
            // to 200, row 1 gets 100 + 100 * 1 / 4 = 125. The inner maximum keeps a box of one row
            // from dividing by zero.
            c |= static_cast<TColor>(a + (b - a) * y / std::max(1, h - 1)) << shift;
        }
        canvas.Pen = TPen{c, 1, psSolid};
        canvas.MoveTo(0, y);
        canvas.LineTo(w, y);
    }
}

std::string Trimmed(const std::string& text) {
    return TrimWhite(text);
}

TSatOverlaySlot& Slot5() {
    return SatOverlay(SatMapSlot);
}

} // namespace

// Gives the controls their names, fixed places and handlers; what depends on the window's size is
// left to FormResize. FormCreate comes last because it fills and colours controls prepared here.
Tsatmapqv::Tsatmapqv(TForm* parentForm) : ParentForm(parentForm) {
    SetName("satmapqv");
    SetCaption("SAT-Karte");
    SetClientSize(1000, 640);
    // The form sees keys before the focused control does, so F1 and Escape work wherever the focus
    // is.
    SetKeyPreview(true);
    paneluntergrund.SetName("paneluntergrund");
    paneluntergrund.SetBevelOuter(bvNone);
    Image2.SetName("Image2");
    Image2.SetBevelOuter(bvNone);
    MenueBeenden.SetName("MenueBeenden");
    MenueBeenden.SetTag(800);
    // The literal is split because a hex escape swallows the hex digits that follow it: the c
    // would join \xFC. The e after \xDF further down has the same problem.
    MenueBeenden.SetCaption("    zur\xFC"
                            "ck");
    MenueBeenden.SetBounds(16, 20, StripWidth - 16, 18);
    MenueBeenden.SetTransparent(true);
    MenueBeenden.Font().SetColor(clWhite);
    StripPicture.SetName("StripPicture");
    MenueBeenden.OnClick = BindEvent(this, &Tsatmapqv::MenueBeendenClick);
    panelSatQv3Box.SetName("panelSatQv3Box");
    panelSatQv3Box.SetBevelOuter(bvNone);
    panelSatQv3Box.SetVisible(false);
    paneluntenQv3Box.SetName("paneluntenQv3Box");
    paneluntenQv3Box.SetBevelOuter(bvNone);
    paneluntenQv3Box.SetVisible(false);
    panelTitel.SetName("panelTitel");
    panelTitel.SetTag(98);
    panelTitel.SetBevelOuter(bvNone);
    // The two halves meet in FormColour and run to its shade at the outer edges. The colour is
    // read at paint time, so a repaint is enough after it changes.
    GradientOben.OnPaint = [this](TObject*) {
        PaintGradient(GradientOben, ShadeColor(FormColour, 50), FormColour);
    };
    GradientUnten.OnPaint = [this](TObject*) {
        PaintGradient(GradientUnten, FormColour, ShadeColor(FormColour, 50));
    };
    lTitel.SetName("lTitel");
    lTitel.SetTag(98);
    lTitel.SetCaption("Satellitenkarte");
    lTitel.SetTransparent(true);
    lTitel.Font().SetSize(14);
    lTitel.Font().SetStyle(fsBold);
    panelSchalter.SetName("panelSchalter");
    panelSchalter.SetBevelOuter(bvNone);
    panelSchalter.OnResize = [this](TObject*) { panelSchalterResize(); };
    bevelschalter.SetName("bevelschalter");
    bevelschalter2.SetName("bevelschalter2");
    SpeedButton20.SetName("SpeedButton20");
    SpeedButton20.SetCaption("Schlie\xDF"
                             "en");
    SpeedButton20.OnClick = [this](TObject*) { Close(); };
    SpeedButton21.SetName("SpeedButton21");
    SpeedButton21.SetCaption("Hilfe");
    SpeedButton21.OnClick = [](TObject*) {
        if (HelpHook != nullptr) HelpHook(HelpContext);
    };
    lCall.SetName("lCall");
    lCall.Font().SetSize(14);
    lCall.Font().SetStyle(fsBold);
    lCall.SetBounds(0, 6, 200, 24);
    panelKarte.SetName("panelKarte");
    panelKarte.SetVisible(false);
    struct TBox {
        TCheckBox* Box;
        const char* Name;
    };
    for (const TBox& b :
         {TBox{&btnDL, "btnDL"}, TBox{&btnPolitisch, "btnPolitisch"}, TBox{&btnPhysis, "btnPhysis"},
          TBox{&btnGradnetz, "btnGradnetz"}, TBox{&btnOrte, "btnOrte"}, TBox{&btnPrefix, "btnPrefix"},
          TBox{&btnLocator, "btnLocator"}, TBox{&btnCQ, "btnCQ"}, TBox{&btnITU, "btnITU"},
          TBox{&btnLighthouse, "btnLighthouse"}, TBox{&btnFlaggenD, "btnFlaggenD"}})
        b.Box->SetName(b.Name);
    btnGradnetz.SetChecked(true);
    lzoomecht.SetName("lzoomecht");

    panelunten.SetName("panelunten");
    panelunten.SetBevelOuter(bvNone);
    panelunten.SetBounds(StripWidth, 0, 870, BottomHeight);
    // Fills columns of five from top to bottom. Number 7 gives column 1, row 1: its colour panel
    // lies at 185, 26 and its label at 205, 26.
    for (int k = 1; k <= SatMarkerCount; ++k) {
        const int col = (k - 1) / 5, row = (k - 1) % 5;
        auto panel = std::make_unique<TPanel>(&panelunten);
        panel->SetName("psat" + std::to_string(k));
        // The tag carries the marker's number to psat1Click, which follows the satellite of that
        // number.
        panel->SetTag(k);
        // An edge, so that the white marker colour shows on the white panel of the coloured layout.
        panel->SetBevelOuter(bvLowered);
        panel->SetBounds(10 + col * 175, 6 + row * 20, 14, 14);
        panel->SetVisible(false);
        panel->OnClick = BindEvent(this, &Tsatmapqv::psat1Click);
        auto label = std::make_unique<TLabel>(&panelunten);
        label->SetName("lsat" + std::to_string(k));
        label->SetTag(k);
        label->SetBounds(30 + col * 175, 6 + row * 20, 150, 16);
        label->SetVisible(false);
        // Stored under the number itself, from 1 on; element 0 is not filled here.
        psat[static_cast<size_t>(k)] = std::move(panel);
        lsat[static_cast<size_t>(k)] = std::move(label);
    }
    struct TInfo {
        TGroupBox* Box;
        const char* Name;
        const char* Caption;
        int Left;
        int Width;
    };
    const TInfo infos[] = {{&pentfernung, "pentfernung", "Entfernung:", 10, 110},
                           {&phoehe, "phoehe",
                            "H\xF6"
                            "he:",
                            126, 90},
                           {&pant, "pant", "", 222, 150},
                           {&pMA, "pMA", "MA:", 378, 70},
                           {&pSquint, "pSquint", "Squint:", 454, 76}};
    for (const TInfo& i : infos) {
        i.Box->SetName(i.Name);
        i.Box->SetCaption(i.Caption);
        i.Box->SetBounds(i.Left, 6, i.Width, 50);
    }
    lsatentfernung.SetName("lsatentfernung");
    lsatentfernung.SetBounds(10, 22, 90, 18);
    lsatsspr.SetName("lsatsspr");
    lsatsspr.SetBounds(10, 22, 70, 18);
    lAZ.SetCaption("AZ:");
    lAZ.SetBounds(8, 22, 24, 18);
    lsatazimut.SetName("lsatazimut");
    lsatazimut.SetBounds(34, 22, 36, 18);
    lEL.SetCaption("EL:");
    lEL.SetBounds(76, 22, 24, 18);
    lsatelevation.SetName("lsatelevation");
    lsatelevation.SetBounds(102, 22, 40, 18);
    lsatanomalie.SetName("lsatanomalie");
    lsatanomalie.SetBounds(10, 22, 50, 18);
    lsatsquint.SetName("lsatsquint");
    lsatsquint.SetBounds(10, 22, 56, 18);
    for (TLabel* l : {&lsatentfernung, &lsatsspr, &lsatazimut, &lsatelevation, &lsatanomalie, &lsatsquint})
        l->Font().SetStyle(fsBold);
    lsatillum.SetName("lsatillum");
    lsatillum.SetBounds(10, 64, 120, 18);
    lsatillum.Font().SetStyle(fsBold);
    lKeplerHinweis.SetName("lKeplerHinweis");
    lKeplerHinweis.SetBounds(140, 64, 410, 18);
    lKeplerHinweis.Font().SetStyle(fsBold);
    lKeplerHinweis.Font().SetColor(clRed);

    satcombo.SetName("satcombo");
    satcombo.SetStyle(csDropDownList);
    satcombo.SetBounds(560, 8, 210, 24);
    satcombo.SetTag(SatMapSlot);
    satcombo.OnChange = [this](TObject*) { SatSelectFromCombo(SatViews, &satcombo); };
    struct TBtn {
        TButton* Button;
        const char* Name;
        const char* Caption;
        const char* Hint;
        int Left;
        int Top;
        int Width;
    };
    // The upper row, at 40, starts a function. The lower one, at 74, serves a running preview or
    // track and stays hidden until one is started or halted.
    const TBtn buttons[] = {
        {&btnBahnkurve, "btnBahnkurve", "Bahnkurve", "Bahnkurve-Funktion starten", 560, 40, 90},
        {&btnPlus, "btnPlus", ">>",
         "Vorschau-Funktion starten bzw. Geschwindigkeit erh\xF6"
         "hen",
         656, 40, 40},
        {&btnMinus, "btnMinus", "alle", "alle markierten Satelliten darstellen", 702, 40, 68},
        {&btnminus2, "btnminus2", "-", "Geschwindigkeit verringern", 610, 74, 40},
        {&btnstop, "btnstop", "Stop", "Funktion anhalten bzw. fortsetzen", 702, 74, 68},
        {&btnExit, "btnExit", "Exit", "aktuelle Funktion beenden", 776, 74, 60},
    };
    for (const TBtn& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->SetBounds(b.Left, b.Top, b.Width, 26);
        SetHint(*b.Button, b.Hint);
    }
    btnminus2.SetVisible(false);
    btnstop.SetVisible(false);
    btnExit.SetVisible(false);
    btnBahnkurve.OnClick = BindEvent(this, &Tsatmapqv::btnBahnkurveClick);
    btnPlus.OnClick = BindEvent(this, &Tsatmapqv::btnPlusClick);
    btnMinus.OnClick = BindEvent(this, &Tsatmapqv::btnMinusClick);
    // Both minus buttons share one handler, which tells them apart by Sender: btnMinus can also
    // return to the marked satellites.
    btnminus2.OnClick = BindEvent(this, &Tsatmapqv::btnMinusClick);
    btnstop.OnClick = BindEvent(this, &Tsatmapqv::btnstopClick);
    btnExit.OnClick = BindEvent(this, &Tsatmapqv::btnExitClick);

    OnShow = [this](TObject*) { FormShow(); };
    OnResize = [this](TObject*) { FormResize(); };
    OnKeyDown = BindEvent(this, &Tsatmapqv::FormKeyDown);
    FormCreate();
}

Tsatmapqv::~Tsatmapqv() {
    FormDestroy();
}

void Tsatmapqv::FormCreate() {
    SetColor(FormColour);
    lCall.SetCaption(OwnCall);
    satcombo.ClearItems();
    satcombo.SetTag(SatMapSlot);
    // Being ready is not enough for a drawing: FormResize also asks whether the view exists, and
    // that is made later, in ShowSatelliteMap.
    Ready = true;
    if (ApplyMenuFormColoursHook != nullptr) {
        // The hook wants a label that this window has no use for. This one is hidden and dies with
        // the block, so the hook must not keep a reference to it.
        TLabel none{&Image2};
        none.SetVisible(false);
        ApplyMenuFormColoursHook(*this, StripPicture, none);
    }
    paneluntergrund.SetColor(FormColour);
    ApplyTitleColours();
    panelSchalter.SetVisible(ColouredLayoutOption);
}

void Tsatmapqv::ApplyTitleColours() {
    if (!ColouredLayoutOption) {
        panelTitel.SetVisible(false);
        return;
    }
    const TColor f = FormColour;
    panelTitel.SetVisible(true);
    panelTitel.SetColor(f);
    lTitel.Font().SetColor(ContrastTextColor(f));
    panelSchalter.SetColor(f);
    panelSchalter.Font().SetColor(ContrastTextColor(f));
    // The gradients take their colours when they are painted, so a new FormColour shows only after
    // a repaint.
    GradientOben.Invalidate();
    GradientUnten.Invalidate();
}

// The buttons are placed from the right edge leftwards. At 170 by 44 the help button lies at 102,
// the close button at 102 - 10 - 80 = 12, and both at top 9.
void Tsatmapqv::panelSchalterResize() {
    const int w = panelSchalter.Width(), h = panelSchalter.Height();
    bevelschalter.SetBounds(0, 0, w, 2);
    bevelschalter2.SetBounds(0, h - 2, w, 2);
    SpeedButton21.SetBounds(w - 4 - 64, (h - 26) / 2, 64, 26);
    SpeedButton20.SetBounds(SpeedButton21.Left() - 10 - 80, (h - 26) / 2, 80, 26);
}

// The frames are plain panels a little larger than what they surround: 4 pixels on each side of
// the map. The picture's actual bounds are read, so this follows the drawing in DrawSatelliteMap.
void Tsatmapqv::PlaceFrames() {
    const bool coloured = ColouredLayoutOption;
    panelSatQv3Box.SetVisible(coloured);
    paneluntenQv3Box.SetVisible(coloured);
    if (!coloured) return;
    const TColor shade = ShadeColor(FormColour, -30);
    panelSatQv3Box.SetColor(shade);
    paneluntenQv3Box.SetColor(shade);
    if (const TPaintBox* image = MapViewImage(SatMapSlot))
        panelSatQv3Box.SetBounds(image->Left() - 4, image->Top() - 4, image->Width() + 8,
                                 image->Height() + 8);
}

void Tsatmapqv::FormShow() {
    const int right = lsatillum.Left() + StripWidth + 50;
    if (ScreenWidth() < 1000 && ScreenWidth() < right) {
        // A narrow screen: the bottom panel and its controls shrink, their fonts to 8 points.
        const double f = static_cast<double>(ScreenWidth() - StripWidth) / (lsatillum.Left() + 55);
        panelunten.SetBounds(panelunten.Left(), panelunten.Top(),
                             static_cast<int>(std::lround(panelunten.Width() * f)),
                             static_cast<int>(std::lround(panelunten.Height() * f)));
        std::vector<TControl*> controls;
        // The parents are followed upwards because a control inside a group box belongs to the
        // bottom panel too, though not directly.
        for (TControl* c : Components())
            for (TWinControl* p = c->Parent(); p != nullptr; p = p->Parent())
                if (p == &panelunten) {
                    controls.push_back(c);
                    break;
                }
        for (TControl* c : controls) {
            // Labels move but keep their size; their text shrinks through the font alone.
            const bool label = dynamic_cast<TLabel*>(c) != nullptr;
            c->SetBounds(static_cast<int>(std::lround(c->Left() * f)),
                         static_cast<int>(std::lround(c->Top() * f)),
                         label ? c->Width() : static_cast<int>(std::lround(c->Width() * f)),
                         label ? c->Height() : static_cast<int>(std::lround(c->Height() * f)));
            if (c->Font().Size() > 8) c->Font().SetSize(8);
        }
    }
    // The layout comes before the tick because it sets the rectangle the map is fitted into.
    FormResize();
    SatViewTick(SatViews, SatMapSlot);
    // The parent is hidden once this window is laid out; FormDestroy shows it again.
    if (ParentForm != nullptr) ParentForm->SetVisible(false);
}

// Places the strip, the top row and the bottom panel first and gives the map what is left. With
// the coloured layout, a client area of 1000 by 640 and a bottom panel 112 high: s is 840, q is
// 56, the lower frame starts at 516, h0 is 516 - 4 - 56 = 456, and the map gets 135, 61 with 830
// by 446.
void Tsatmapqv::FormResize() {
    ScaleFormToScreen(*this, FScaleDone, FScaleFactor);
    const bool coloured = ColouredLayoutOption;
    const int cw = ClientWidth(), ch = ClientHeight();
    paneluntergrund.SetBounds(0, 0, cw, ch);
    Image2.SetBounds(0, 0, StripWidth, ch);
    StripPicture.SetBounds(0, 0, StripPicture.Width(), ch);
    const int x0 = Image2.Left() + Image2.Width();
    const int s = cw - Image2.Width() - (coloured ? 30 : 0);
    int q = 0;
    if (coloured) {
        // One row above the map: the title bar with the own call at its end, then the buttons.
        panelSchalter.SetBounds(x0 + s - SchalterWidth, TitleTop, SchalterWidth, TitleHeight);
        panelTitel.SetBounds(x0, TitleTop, std::max(50, s - SchalterWidth - 6), TitleHeight);
        GradientOben.SetBounds(0, 0, panelTitel.Width(), TitleHeight / 2);
        GradientUnten.SetBounds(0, TitleHeight / 2, panelTitel.Width(), TitleHeight - TitleHeight / 2);
        lTitel.SetBounds(12, (TitleHeight - 24) / 2, 260, 24);
        lCall.SetBounds(std::max(x0, panelTitel.Left() + panelTitel.Width() - 12 - lCall.Width()),
                        TitleTop + (TitleHeight - lCall.Height()) / 2, lCall.Width(), lCall.Height());
        q = TitleTop + TitleHeight + 6;
    } else {
        lCall.SetBounds(std::max(StripWidth, cw - 30 - lCall.Width()), lCall.Top(), lCall.Width(),
                        lCall.Height());
        // A hidden call label takes no room, so the map then starts at the top.
        q = lCall.Visible() ? lCall.Top() + lCall.Height() + 10 : 0;
    }
    // The bottom panel: white inside its frame in the coloured layout.
    if (coloured) {
        const int top = ch - panelunten.Height() - 4;
        paneluntenQv3Box.SetBounds(x0, top - 8, s, panelunten.Height() + 12);
        panelunten.SetBounds(x0 + 4, top - 4, s - 8, panelunten.Height());
        panelunten.SetColor(clWhite);
    } else {
        panelunten.SetBounds(x0, Image2.Height() - panelunten.Height(), s, panelunten.Height());
    }
    const int h0 = (coloured ? paneluntenQv3Box.Top() - 4 : panelunten.Top()) - q;
    // 6
    TMapViewSlot& view = MapViews[SatMapSlot];
    // The lower limit of 1 keeps a very small window from giving the map a zero or negative size.
    view.ViewRect = {x0 + 5, q + 5, std::max(1, s - 10), std::max(1, h0 - 10)};
    // 7
    lzoomecht.SetCaption(MapZoomText(view.Zoom));
    // 8
    if (Ready && SatViewExists(SatMapSlot)) {
        // The zoom is fitted to the new rectangle before drawing; the other way round the map
        // would be drawn at the old zoom.
        MapZoomToFit(SatMapSlot, btnDL.Checked(), &lzoomecht);
        DrawSatelliteMap();
    }
}

void Tsatmapqv::DrawSatelliteMap() {
    if (!SatViewExists(SatMapSlot)) return;
    // Cleared before each drawing, so a tick in this box does not outlast the next redraw.
    btnPhysis.SetChecked(false);
    TMapDrawControls controls;
    controls.CallLabel = &lCall;
    controls.MapLeft = Image2.Left() + Image2.Width();
    SetMapLayerBoxes(controls, *this);
    SatViewDrawHost(SatViews, SatMapSlot, controls, btnDL.Checked());
    PlaceFrames();
}

// True shows the value boxes of a single satellite and empties the marker list; false hides the
// boxes, while the list is filled by UpdateSatelliteInfo. State and ActiveSatelliteName must be
// set before the call, since the combo box is matched to them.
void Tsatmapqv::ShowInfoMode(bool mode) {
    if (mode)
        for (int k = 1; k <= SatMarkerCount; ++k) {
            lsat[static_cast<size_t>(k)]->SetCaption("");
            lsat[static_cast<size_t>(k)]->SetVisible(false);
            psat[static_cast<size_t>(k)]->SetVisible(false);
        }
    for (TControl* c : std::initializer_list<TControl*>{&pentfernung, &phoehe, &pMA, &pant, &pSquint,
                                                        &lsatillum, &lKeplerHinweis})
        c->SetVisible(mode);
    // With several satellites on show no single name fits, so the selection is cleared.
    if (Slot5().State == 2)
        satcombo.SetItemIndex(-1);
    else
        SatComboSelect(satcombo, ActiveSatelliteName);
}

void Tsatmapqv::UpdateSatelliteInfo() {
    if (!SatViewExists(SatMapSlot)) return;
    TSatOverlaySlot& o = Slot5();
    // SatViews counts its slots from 0, while MapViews and SatSlots take the slot number itself.
    TSatViewSlot& table = SatViews.Slots[SatMapSlot - 1];
    if (table.Table.empty()) return;
    if (o.State == 2) {
        // Walking through the marked satellites moves the table's current entry, so it is saved
        // here and put back after the loop.
        const int32_t keep = table.Current;
        int k = 1;
        // Stops at the overlay's block count or at the last marker, whichever comes first, so k
        // stays within the two arrays.
        for (bool more = SatViewSelectFirstMarked(SatViews, SatMapSlot);
             more && k <= o.BlockCount && k <= SatMarkerCount;
             more = SatViewSelectNextMarked(SatViews, SatMapSlot)) {
            lsat[static_cast<size_t>(k)]->SetCaption(
                SatName(SatViewCurrent(SatViews, SatMapSlot)).substr(0, 20));
            psat[static_cast<size_t>(k)]->SetVisible(true);
            lsat[static_cast<size_t>(k)]->SetVisible(true);
            psat[static_cast<size_t>(k)]->SetColor(MarkerColour(k));
            ++k;
        }
        table.Current = keep;
        ShowInfoMode(false);
        return;
    }
    const TSatelliteRec& rec = SatViewCurrent(SatViews, SatMapSlot);
    const std::string name = SatName(rec);
    // Values of a satellite other than the selected one are not shown. With nothing selected the
    // index is -1 and the update goes on.
    if (satcombo.ItemIndex() >= 0 && satcombo.Items()[static_cast<size_t>(satcombo.ItemIndex())] != name)
        return;
    lKeplerHinweis.SetCaption(KeplerSatelliteHint(rec, UtcTodayDayNumber()));
    // For the Moon the illumination and squint labels are left untouched; the fields below are
    // filled for it too.
    if (name != "Moon") {
        // An eclipse goes before the percentage, and the percentage needs at least one attitude
        // angle other than 0. An illumination of 0.873 shows as 87.3%.
        if (rec.EclipseFlag != 0)
            lsatillum.SetCaption(LangStr("Eklipse", "eclipse"));
        else if (Ext(rec.AttitudeRa) != 0 || Ext(rec.AttitudeDec) != 0)
            lsatillum.SetCaption(FormatRealPicture("###.#", Ext(rec.Illumination) * 100) + "%");
        else
            lsatillum.SetCaption("");
        // A value above 180 is not written, and the label keeps its text.
        if (rec.Squint <= 180) lsatsquint.SetCaption(Trimmed(FormatLongPicture("###", rec.Squint)));
    }
    lsatsspr.SetCaption(Trimmed(FormatLongPicture("######", rec.Height)));
    // The cast cuts the phase off, so 127.9 shows as 127, whereas azimuth and elevation are
    // rounded.
    lsatanomalie.SetCaption(Trimmed(FormatLongPicture("###", static_cast<int32_t>(Ext(rec.Phase)))));
    lsatazimut.SetCaption(FormatLongPicture("###", RoundToInt32(Ext(rec.Azimuth))));
    lsatelevation.SetCaption(FormatLongPicture("####", RoundToInt32(Ext(rec.Elevation))));
    lsatentfernung.SetCaption(Trimmed(FormatLongPicture("########", rec.SlantRange)));
}

// The tag is the position among the marked satellites, counted from 1. The walk is the same as in
// UpdateSatelliteInfo, so number 3 means the satellite listed beside the third panel. A number
// beyond the marked ones or the block count changes no state.
void Tsatmapqv::FollowMarked(int tag) {
    if (!SatViewExists(SatMapSlot)) return;
    TSatOverlaySlot& o = Slot5();
    TSatViewSlot& table = SatViews.Slots[SatMapSlot - 1];
    if (table.Table.empty()) return;
    const int32_t keep = table.Current;
    int count = 1;
    for (bool more = SatViewSelectFirstMarked(SatViews, SatMapSlot); more;
         more = SatViewSelectNextMarked(SatViews, SatMapSlot), ++count) {
        if (count > o.BlockCount) break;
        if (count == tag) {
            o.FollowedBlock = static_cast<uint8_t>(count);
            // State and the active name are set before ShowInfoMode, which picks the combo box
            // entry from them.
            o.State = 5;
            ActiveSatelliteName = SatName(SatViewCurrent(SatViews, SatMapSlot));
            ShowInfoMode(true);
            break;
        }
    }
    // The choice is kept in FollowedBlock and ActiveSatelliteName, so the table's current entry
    // can go back to what it was.
    table.Current = keep;
    SatViewTick(SatViews, SatMapSlot);
}

void Tsatmapqv::psat1Click(TObject* Sender) {
    if (auto* c = dynamic_cast<TControl*>(Sender)) FollowMarked(static_cast<int>(c->Tag()));
}

void Tsatmapqv::punkt9MouseDown(TObject* Sender) {
    psat1Click(Sender);
}

// Has two roles: during a track it raises the speed, otherwise it starts the preview or makes its
// steps larger.
void Tsatmapqv::btnPlusClick(TObject*) {
    TSatOverlaySlot& o = Slot5();
    if (!o.Timer) return;
    if (o.TrackRunning) {
        o.Timer->SetEnabled(true);
        // Grows by half: 2, 3, 4, 6, 9, 13 and so on up to 1000. Speed 1 needs its own case
        // because half of it is 0 in whole numbers and it would never rise.
        o.TrackSpeed = std::min(1000, o.TrackSpeed == 1 ? 2 : o.TrackSpeed + o.TrackSpeed / 2);
        return;
    }
    panelSatQv3Box.SetVisible(false);
    // The caption doubles as the mode: >> means that no preview runs yet. btnExitClick tests it as
    // well.
    if (btnPlus.Caption() == ">>") {
        btnPlus.SetCaption("+");
        btnExit.SetVisible(false);
        // The button moves into the lower row beside the other run controls; btnExitClick moves it
        // back.
        btnPlus.SetTop(btnExit.Top());
        btnminus2.SetVisible(true);
        btnstop.SetVisible(true);
        btnBahnkurve.SetVisible(false);
    }
    // An interval of 1 ms makes the timer fire as fast as it can, in place of the 10 seconds that
    // btnExitClick restores. Each further click adds one more step to TimeStep.
    o.Timer->SetInterval(1);
    o.Timer->SetEnabled(true);
    o.TimeStep += SatPreviewStep;
    SatViewTick(SatViews, SatMapSlot);
}

void Tsatmapqv::btnMinusClick(TObject* Sender) {
    TSatOverlaySlot& o = Slot5();
    // The message is for btnMinus alone; btnminus2 slows a run down and needs no marked
    // satellites.
    if (Sender == &btnMinus && o.State != 2 && o.State != 5) {
        ShowInfo(
            LangStr(" Keine Satelliten markiert oder nur 1 Satellit vorhanden.", " No selected satellites."));
        return;
    }
    if (!o.Timer) return;
    if (o.TrackRunning) {
        o.Timer->SetEnabled(true);
        // Takes away half, rounded down: 9, 5, 3, 2, 1. At 1 the half is 0, so the speed stays
        // there.
        o.TrackSpeed = std::max(1, o.TrackSpeed - o.TrackSpeed / 2);
    } else if (o.State == 5 && Sender == &btnMinus) {
        // Leaves the followed satellite for the view of all marked ones. The state changes first
        // because ShowInfoMode and UpdateSatelliteInfo both go by it.
        o.State = 2;
        o.FollowedBlock = 0;
        ShowInfoMode(false);
        SatViewTick(SatViews, SatMapSlot);
        UpdateSatelliteInfo();
    } else {
        o.Timer->SetEnabled(true);
        o.TimeStep -= SatPreviewStep;
        // Anything below half a step becomes 0, so the step never turns negative and no small
        // remainder is left over.
        if (o.TimeStep < SatPreviewStep / 2) o.TimeStep = 0;
    }
}

void Tsatmapqv::btnBahnkurveClick(TObject*) {
    TSatOverlaySlot& o = Slot5();
    if (!o.Timer) return;
    if (o.TrackRunning) {
        o.Timer->SetEnabled(false);
        return;
    }
    panelSatQv3Box.SetVisible(false);
    if (o.State != 0 && o.State != 5) {
        ShowInfo(LangStr(" Kein Satellit ausgew\xE4hlt.", " No selected satellites."));
        return;
    }
    if (SatViews.Slots[SatMapSlot - 1].Table.empty()) return;
    // Walks to the followed satellite and leaves the table standing on it on purpose:
    // SatViewCurrent below has to return that one. FollowMarked, in contrast, restores the entry.
    if (o.State == 5) {
        bool found = false;
        int count = 1;
        for (bool more = SatViewSelectFirstMarked(SatViews, SatMapSlot); more;
             more = SatViewSelectNextMarked(SatViews, SatMapSlot), ++count)
            if (count == o.FollowedBlock) {
                found = true;
                break;
            }
        if (!found) return;
    }
    const TSatelliteRec& rec = SatViewCurrent(SatViews, SatMapSlot);
    // An empty entry and the Moon get no track.
    if (rec.Name[0] == 0 || SatName(rec) == "Moon") return;
    // The order matters: the offset is cleared, the calculation time is set from it, and only then
    // is the day number read as the start of the track. A preview left running would otherwise
    // shift that start.
    o.TimeStep = 0;
    SatSlots[SatMapSlot].TimeOffset = 0;
    SatSetCalcTime(SatMapSlot);
    o.TrackElapsed = 0;
    o.TrackTime = SatDayNumber(SatMapSlot);
    // From here on plus and minus change TrackSpeed and no longer TimeStep.
    o.TrackRunning = 1;
    btnBahnkurve.SetVisible(false);
    btnMinus.SetVisible(false);
    btnstop.SetVisible(true);
    btnminus2.SetVisible(true);
    btnPlus.SetCaption("+");
    o.Timer->SetInterval(1);
    o.TrackSpeed = 2;
    // The markers are hidden for the track; entries without a marker are passed over.
    for (auto& marker : o.Markers)
        if (marker) marker->SetVisible(false);
    SatViewTick(SatViews, SatMapSlot);
}

// Only the timer is switched. Speed, time step and mode are kept, so Go resumes where Stop left
// off. The exit button appears at the first halt.
void Tsatmapqv::btnstopClick(TObject*) {
    TSatOverlaySlot& o = Slot5();
    if (!o.Timer) return;
    o.Timer->SetEnabled(!o.Timer->Enabled());
    if (o.Timer->Enabled()) {
        btnstop.SetCaption("Stop");
    } else {
        btnstop.SetCaption("Go");
        btnExit.SetVisible(true);
    }
}

// Ends a track or a preview, whichever runs, restores the buttons and goes back to the timer's
// interval of 10 seconds.
void Tsatmapqv::btnExitClick(TObject*) {
    TSatOverlaySlot& o = Slot5();
    btnstop.SetCaption("Stop");
    if (!o.Timer) return;
    if (o.TrackRunning) {
        o.Timer->SetInterval(10000);
        btnMinus.SetVisible(true);
        btnExit.SetVisible(false);
        btnminus2.SetVisible(false);
        btnBahnkurve.SetVisible(true);
        btnstop.SetVisible(false);
        btnPlus.SetCaption(">>");
        // Must be cleared before the tick at the end, which would otherwise still find a track
        // running.
        o.TrackRunning = 0;
    } else {
        o.Timer->SetInterval(10000);
        o.Timer->SetEnabled(true);
        if (btnPlus.Caption() == "+") {
            btnPlus.SetCaption(">>");
            btnExit.SetVisible(false);
            btnminus2.SetVisible(false);
            btnstop.SetVisible(false);
            btnBahnkurve.SetVisible(true);
        }
    }
    // Starting a preview or a track hid this frame; it returns in the coloured layout only.
    panelSatQv3Box.SetVisible(ColouredLayoutOption);
    // The preview moved the plus button; it goes back beside the track button.
    btnPlus.SetTop(btnBahnkurve.Top());
    // With step and offset at 0 the view returns from the previewed time to the present one.
    o.TimeStep = 0;
    SatSlots[SatMapSlot].TimeOffset = 0;
    o.Timer->SetEnabled(true);
    SatViewRedrawFootprints(SatViews, SatMapSlot);
    SatViewTick(SatViews, SatMapSlot);
}

// Setting the key to 0 marks it as used, so it goes no further. Escape asks before closing, unlike
// the close button and the menu entry.
void Tsatmapqv::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_F1) {
        if (HelpHook != nullptr) HelpHook(HelpTopic);
        Key = 0;
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        if (AskYesNo("Sat-Karte schliessen?")) Close();
    }
}

void Tsatmapqv::MenueBeendenClick(TObject*) {
    Close();
}

void Tsatmapqv::FormDestroy() {
    // The clean-up runs once, however often it is called; a second run would show and move the
    // parent again.
    if (FDestroyed) return;
    FDestroyed = true;
    if (ParentForm != nullptr) {
        // A maximized window does not pass on its own size: the parent keeps its width and height
        // and is maximized too. Otherwise the parent takes over state, place and size, so it
        // appears where this window was.
        if (WindowState() == wsMaximized) {
            ParentForm->SetBounds(0, 0, ParentForm->Width(), ParentForm->Height());
            ParentForm->SetWindowState(wsMaximized);
        } else {
            ParentForm->SetWindowState(WindowState());
            ParentForm->SetBounds(Left(), Top(), Width(), Height());
        }
        ParentForm->SetVisible(true);
    }
    // Done with or without a parent. The destructor's body gets here before the members are
    // destroyed, so the panel and combo box known to the overlay still exist.
    SatViewFreeOverlay(SatViews, SatMapSlot);
}

// Runs the window from creation to removal and returns once it is closed.
void ShowSatelliteMap(TForm* parent) {
    auto window = std::make_unique<Tsatmapqv>(parent);
    satmapqv = window.get();
    Tsatmapqv* w = window.get();
    TSatOverlayHost host;
    host.SatelliteMap = true;
    // The callbacks hold the bare window pointer, which is good until FormDestroy frees the
    // overlay.
    host.UpdateSatelliteInfo = [w] { w->UpdateSatelliteInfo(); };
    host.ShowInfoMode = [w](bool mode) { w->ShowInfoMode(mode); };
    host.SetCaption = [w](const std::string& caption) { w->SetCaption(caption); };
    host.MarkerClick = [w](int k) { w->FollowMarked(k); };
    host.Combo = &w->satcombo;
    SatViewCreate(SatViews, SatMapSlot, w, &w->paneluntergrund, &w->btnDL, &w->lzoomecht, host);
    w->ShowInfoMode(true);
    // The lock is released before the FormResize call below, whose drawing is the first with the
    // window's final size.
    MapViews[SatMapSlot].RedrawLock = false;
    MapViews[SatMapSlot].ViewMode = 0;
    MapViews[SatMapSlot].Projection = mpRectangular;
    if (parent != nullptr) {
        if (parent->WindowState() == wsMaximized) {
            w->SetBounds(0, 0, parent->Width(), parent->Height());
            w->SetWindowState(wsMaximized);
        } else {
            w->SetWindowState(parent->WindowState());
            // A small parent does not make this window too small for its controls: 640 by 480
            // opens as 800 by 560.
            w->SetBounds(parent->Left(), parent->Top(), std::max(parent->Width(), 800),
                         std::max(parent->Height(), 560));
        }
    }
    w->Ready = true;
    w->FormResize();
    // Blocks until the window closes. The global pointer is cleared after the window is gone, so
    // it is still set while the destructor runs.
    w->ShowModal();
    window.reset();
    satmapqv = nullptr;
}
