/*
 * Draws the label outline, its dot grid and the rulers, and converts the outline between
 * millimetres and pixels. Zoom, screen resolution and background position come from the sheet, and
 * the pixel values are derived from them on demand; the rulers alone cache their step for the
 * current zoom. The rulers read the label's size and position from the sheet's outline, so its
 * bounds must be up to date before they paint. Without a sheet the conversions give 0 and the
 * rulers stay blank.
 */
#include "labels/kdetik.h"

#include "engine/opstring.h"
#include "labels/kdblatt.h"
#include "labels/kddetik.h"
#include "labels/platzliste.h"
#include "platform/vcl/gdicanvas.h"

#include <QImage>

#include <algorithm>
#include <cmath>

// ---- background ----

void TKdPuli::SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

bool TKdPuli::NoteMoved() {
    // The remembered bounds start at zero, so the first call reports a move unless the background
    // is still empty at the origin.
    const bool moved = Left != LastLeft || Top != LastTop || Width != LastWidth || Height != LastHeight;
    LastLeft = Left;
    LastTop = Top;
    LastWidth = Width;
    LastHeight = Height;
    return moved;
}

// ---- outline ----

void TKdEtik::SetGitter(bool value) {
    if (value == FGitter) return;
    FGitter = value;
    if (FSheet) FSheet->Invalidate();
}

void TKdEtik::SetFadenkreuz(bool value) {
    if (value == FFadenkreuz) return;
    FFadenkreuz = value;
    if (FSheet) FSheet->Invalidate();
}

// Sets the pixel bounds and leaves the millimetre fields alone; RecalcTopMm and RecalcLeftMm carry
// a new position over to them.
void TKdEtik::SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    if (FSheet) FSheet->Invalidate();
}

void TKdEtik::RecalcTopMm() {
    // At zoom 0 the old millimetre value stays, since the formula below divides by the zoom.
    if (FSheet == nullptr || FSheet->Zoom == 0) return;
    // The background's offset comes off first, so scrolling does not change the position in
    // millimetres. At 96 pixels per inch and zoom 100, an outline 96 pixels below the background's
    // top gives 96 x 25.4 x 100 / 9600 = 25.4 mm.
    TopMm = (Top - FSheet->Background.Top) * 25.4L * 100 / (FSheet->ScreenPpiY * FSheet->Zoom);
}

void TKdEtik::RecalcLeftMm() {
    if (FSheet == nullptr || FSheet->Zoom == 0) return;
    LeftMm = (Left - FSheet->Background.Left) * 25.4L * 100 / (FSheet->ScreenPpiX * FSheet->Zoom);
}

int TKdEtik::TopPx() const {
    if (FSheet == nullptr) return 0;
    // The inverse of RecalcTopMm: 25.4 mm become 96 pixels again at zoom 100, and the background's
    // offset is added back.
    return RoundHalfEven(FSheet->ScreenPpiY * TopMm * FSheet->Zoom / 2540) + FSheet->Background.Top;
}

int TKdEtik::LeftPx() const {
    if (FSheet == nullptr) return 0;
    return RoundHalfEven(FSheet->ScreenPpiX * LeftMm * FSheet->Zoom / 2540) + FSheet->Background.Left;
}

int TKdEtik::HeightPx() const {
    if (FSheet == nullptr) return 0;
    // A length has no origin, so unlike in TopPx no background offset is added.
    return RoundHalfEven(FSheet->ScreenPpiY * HeightMm * FSheet->Zoom / 2540);
}

int TKdEtik::WidthPx() const {
    if (FSheet == nullptr) return 0;
    return RoundHalfEven(FSheet->ScreenPpiX * WidthMm * FSheet->Zoom / 2540);
}

std::vector<TPoint> GridDotPositions(long double widthMm, long double heightMm, double spacing, double zoom,
                                     int ppiX, int ppiY) {
    std::vector<TPoint> dots;
    if (zoom == 0 || spacing <= 0) return dots;
    // This equals zoom x ppi x spacing / 2540: 10 mm at 96 pixels per inch and zoom 100 are about
    // 37.8 pixels.
    const long double sx = zoom * ppiX * (spacing / 10) / 254;
    const long double sy = zoom * ppiY * (spacing / 10) / 254;
    if (sx <= 1 || sy <= 1) return dots;
    // The counters advance by repeated addition, as the grid was always plotted.
    long double u = 0;
    // u starts at 0 but i at 1, so the first dot lies one step inside the corner and the last can
    // fall outside. A width of 50 with spacing 10 gives six columns, at 10 to 60 mm; Paint drops
    // the surplus.
    for (int i = 1; u <= widthMm; ++i, u += spacing) {
        long double v = 0;
        for (int j = 1; v <= heightMm; ++j, v += spacing)
            dots.push_back(TPoint{RoundHalfEven(i * sx), RoundHalfEven(j * sy)});
    }
    return dots;
}

void TKdEtik::Paint(TCanvas& canvas) const {
    canvas.Pen = TPen{clWhite, 1, psSolid};
    canvas.Brush = TBrush{clWhite, bsSolid};
    canvas.RoundRect(Left, Top, Left + Width, Top + Height, 8, 8);
    if (!FGitter || FSheet == nullptr) return;
    canvas.Brush = TBrush{clBlue, bsSolid};
    for (const TPoint& dot : GridDotPositions(WidthMm, HeightMm, GridSpacing, FSheet->Zoom,
                                              FSheet->ScreenPpiX, FSheet->ScreenPpiY)) {
        // Dots beyond the outline do not show.
        if (dot.X >= Width || dot.Y >= Height) continue;
        canvas.FillRect(Rect(Left + dot.X, Top + dot.Y, Left + dot.X + 1, Top + dot.Y + 1));
    }
}

// ---- rulers ----

void RulerStep(int ppi, double zoom, double& stepMm, double& stepPx) {
    // Starts one decade below the smallest step because the loop multiplies before it measures. At
    // 96 pixels per inch and zoom 100 it passes 0.01 mm (0.04 pixels) and 0.1 mm (0.38) and stops
    // at 1 mm (3.78).
    stepMm = 0.001;
    stepPx = 0;
    // With a zoom or resolution of 0 the step would stay 0 pixels long and the loop would not end.
    // Ticks takes the 0 left in stepPx as nothing to draw.
    if (zoom <= 0 || ppi <= 0) return;
    while (stepPx < 3) {
        stepMm *= 10;
        stepPx = ppi * stepMm * zoom / 2540;
    }
}

namespace {

bool IsWhole(double v, double lo, double hi, double step) {
    // The half step on the upper bound keeps the last value in the range despite rounding; the
    // match itself is exact.
    for (double w = lo; w <= hi + step / 2; w += step)
        if (v == w) return true;
    return false;
}

} // namespace

std::string RulerTickLabel(double v) {
    if (IsWhole(v, 1, 9, 1)) return TrimWhite(FormatRealPicture("#", v));
    if (IsWhole(v, 10, 19, 1)) return TrimWhite(FormatRealPicture("##", v));
    if (v == 0) return TrimWhite(FormatRealPicture("#,#", v));
    for (int k = 1; k <= 9; ++k)
        if (v == k / 10.0) return TrimWhite(FormatRealPicture("#,#", v));
    std::string text = FormatRealPicture("######,######", v);
    for (size_t i = 0; i < 5 && i < text.size() && (text[i] == ' ' || text[i] == '0'); ++i)
        text[i] = ' ';
    // At most six characters are blanked, as many as the picture has decimals, so zeros before the
    // comma survive: 20,000000 shrinks to "20," and loses the comma below.
    for (size_t n = 0; n < 6 && n < text.size(); ++n) {
        char& c = text[text.size() - 1 - n];
        if (c != ' ' && c != '0') break;
        c = ' ';
    }
    text = TrimWhite(text);
    if (!text.empty() && (text.back() == ',' || text.back() == '.')) text.pop_back();
    return text;
}

TKdLineal::TKdLineal(TWinControl* parent, bool vertical) : TCustomControl(parent), FVertical(vertical) {
    if (!vertical) {
        // Height -12 at 96 pixels per inch.
        Font().SetName("Arial");
        Font().SetSize(9);
    }
}

void TKdLineal::UpdateSteps() {
    // The steps for both directions are kept per zoom, so a repaint at the same zoom computes
    // nothing anew.
    if (Sheet == nullptr || Sheet->Zoom == LastZoom) return;
    LastZoom = Sheet->Zoom;
    RulerStep(Sheet->ScreenPpiX, Sheet->Zoom, StepMmH, StepPxH);
    RulerStep(Sheet->ScreenPpiY, Sheet->Zoom, StepMmV, StepPxV);
}

std::vector<TRulerTick> TKdLineal::Ticks() {
    std::vector<TRulerTick> ticks;
    if (Sheet == nullptr || Sheet->Zoom == 0) return ticks;
    UpdateSteps();
    const double stepMm = FVertical ? StepMmV : StepMmH;
    const double stepPx = FVertical ? StepPxV : StepPxH;
    const long double extent = FVertical ? Sheet->LabelOutline.HeightMm : Sheet->LabelOutline.WidthMm;
    const int limit = FVertical ? Height() : Width();
    // Positions on the horizontal ruler are shifted by its own height against those on the sheet;
    // SetCrossHair adds the same amount.
    const int origin = FVertical ? Sheet->LabelOutline.Top : Sheet->LabelOutline.Left + Height();
    if (stepPx <= 0) return ticks;
    double v = 0;
    for (int i = 1; v <= extent; ++i) {
        // The value advances before the tick is placed, so the zero point gets no tick here (Paint
        // draws its line), and the last tick may lie up to one step past the label's end.
        v += stepMm;
        const int pos = origin + RoundHalfEven(i * stepPx);
        if (pos > limit) break;
        // With the label scrolled to the left, ticks before the start of the scale are left out,
        // but counting goes on so that the tenth ticks stay in place.
        if (!FVertical && pos < Height()) continue;
        TRulerTick tick;
        tick.Pos = pos;
        // With a step of 1 mm the whole centimetres are longest and the half centimetres next.
        tick.Length = i % 10 == 0 ? 8 : i % 5 == 0 ? 7 : 5;
        // Repeated addition drifts off the decimal steps; the label takes the tick's own value.
        if (i % 10 == 0) tick.Label = RulerTickLabel(std::round(v / stepMm) * stepMm);
        ticks.push_back(tick);
    }
    return ticks;
}

void TKdLineal::Paint() {
    if (Sheet == nullptr || Sheet->Zoom == 0) return;
    TCanvas& canvas = Canvas();
    canvas.Pen = TPen{clBlack, 1, psSolid};
    canvas.Brush.Style = bsClear;
    const std::vector<TRulerTick> ticks = Ticks();
    if (FVertical) {
        const int y0 = Sheet->LabelOutline.Top;
        canvas.MoveTo(Width() - 18, y0);
        canvas.LineTo(Width(), y0);
        // The numbers run upwards (the vertical font), each centred on its tick: drawn turned from
        // the bottom end of the text.
        QImage layer(std::max(Width(), 1), std::max(Height(), 1), QImage::Format_ARGB32_Premultiplied);
        // 3780 dots per metre are 96 per inch, which fixes the resolution of the layer the numbers
        // are drawn on.
        layer.setDotsPerMeterX(3780);
        layer.setDotsPerMeterY(3780);
        layer.fill(Qt::transparent);
        {
            // The inner block ends this canvas before the finished layer is copied to the ruler.
            TGdiCanvas numbers(&layer);
            numbers.Font = CreateVerticalFont();
            numbers.Brush.Style = bsClear;
            for (const TRulerTick& tick : ticks) {
                canvas.MoveTo(Width() - tick.Length, tick.Pos);
                canvas.LineTo(Width(), tick.Pos);
                // The turned text rises from its starting point, so half its length is added to
                // the tick's position to centre it.
                if (!tick.Label.empty())
                    numbers.TextOut(1, tick.Pos + numbers.TextExtent(tick.Label).X / 2, tick.Label);
            }
        }
        canvas.DrawImage(0, 0, layer);
    } else {
        const int x0 = Sheet->LabelOutline.Left + Height();
        // The zero line follows the same rule as the ticks: nothing is drawn before the start of
        // the scale.
        if (x0 >= Height()) {
            canvas.MoveTo(x0, Height() - 18);
            canvas.LineTo(x0, Height());
        }
        for (const TRulerTick& tick : ticks) {
            canvas.MoveTo(tick.Pos, Height() - tick.Length);
            canvas.LineTo(tick.Pos, Height());
            if (!tick.Label.empty())
                canvas.TextOut(tick.Pos - canvas.TextWidth(tick.Label) / 2, 0, tick.Label);
        }
    }
}

void TKdLineal::SetCrossHair(int X, int Y) {
    // The marker is a bar two pixels thick that leaves the first five pixels across the ruler
    // free. Later calls just move it along the ruler.
    if (!FMarker) {
        FMarker = std::make_unique<TShape>(this);
        FMarker->SetShape(stRectangle);
        FMarker->SetPen(TPen{clRed, 1, psSolid});
        FMarker->SetBrush(TBrush{clRed, bsSolid});
        if (FVertical)
            FMarker->SetBounds(5, 0, Width() - 5, 2);
        else
            FMarker->SetBounds(0, 5, 2, Height() - 5);
    }
    if (FVertical)
        FMarker->SetTop(Y);
    else
        FMarker->SetLeft(X + Height());
}
