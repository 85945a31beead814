/*
 * Sets a text character by character along an ellipse and keeps it on the same arc when the box
 * changes size. PaintTo draws the ellipse, compares the pixel size with that of the last painting
 * and notes the result in Grown and Shrunk. DrawCharacters then measures trial layouts until the
 * last character lands near EndAngle, draws, and remembers the cell for repaints at the same size.
 * While EndAngle is 0 there is no end to fit to, and the next drawing fixes it. Angles are
 * radians, counter-clockwise from the right.
 */
#include "labels/kdrotlab.h"

#include "labels/kdlabel.h"
#include "labels/kdrect.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

} // namespace

// The turn goes into StartAngle, held between Pi / 2 and 5 * Pi / 2. One correction is enough for
// a start in that range and at most a full turn. A start of Pi turned by Pi becomes 0 and is
// lifted to 2 * Pi.
void TKdRotLab::SetAngle(long double a) {
    const long double before = StartAngle;
    StartAngle -= a;
    if (StartAngle < Pi / 2) StartAngle += 2 * Pi;
    if (StartAngle > 5 * Pi / 2) StartAngle -= 2 * Pi;
    // The end turns with the start, so that a later fit keeps the arc the text covers.
    if (EndAngle != 0) {
        // The difference includes the correction: in the same example an end at 3 * Pi / 2 moves
        // to 5 * Pi / 2, still Pi / 2 past the start.
        EndAngle += StartAngle - before;
        if (EndAngle < StartAngle) EndAngle += 2 * Pi;
    }
    Angle = 0;
}

// Another text covers another arc, so neither the old end nor the cell fitted to it applies any
// longer.
void TKdRotLab::TextChanged() {
    EndAngle = 0;
    FitKept = false;
}

void TKdRotLab::SetSelected(bool value) {
    const bool was = Selected;
    TKdShape::SetSelected(value);
    if (was != Selected && Owner()) Owner()->ObjectsChanged();
}

std::unique_ptr<TKdShape> TKdRotLab::CreateCopy(int x, int y, bool atPosition) const {
    auto copy = std::make_unique<TKdRotLab>(Owner());
    copy->CopyBoxFrom(*this);
    copy->FontColor = FontColor;
    copy->FontSize = FontSize;
    copy->FontName = FontName;
    copy->FontStyle = FontStyle;
    copy->Text = Text;
    copy->StartAngle = StartAngle;
    copy->EndAngle = EndAngle;
    copy->Spacing = Spacing;
    copy->Upright = Upright;
    // With the source's last pixel size, a first painting of the copy at that size does not count
    // as a resize.
    copy->LastPixelWidth = LastPixelWidth;
    copy->LastPixelHeight = LastPixelHeight;
    PlaceCopy(*copy, *this, x, y, atPosition);
    return copy;
}

void TKdRotLab::PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) {
    const bool screen = mode != 1;
    const int W = MmToPix(true, screen, GetRightMm() - GetLeftMm(), true);
    const int H = MmToPix(false, screen, GetBottomMm() - GetTopMm(), true);
    // 0 means not yet fixed and stays so; a fixed end lies after the start.
    if (EndAngle != 0 && StartAngle > EndAngle) EndAngle += 2 * Pi;
    const int ox = mode == 0 ? 0 : MmToPix(true, screen, GetLeftMm(), false);
    const int oy = mode == 0 ? 0 : MmToPix(false, screen, GetTopMm(), false);
    ApplyPenAndBrush(canvas, mode);
    canvas.Pen.Width = 1;
    if (Moving || HandleDrag) {
        canvas.Pen.Color = clBlue;
        canvas.Pen.Style = psSolid;
    }
    if (mode == 0)
        canvas.Ellipse(-dx, -dy, Width - dx, Height - dy);
    else
        canvas.Ellipse(ox - dx, oy - dy, ox + W - dx, oy + H - dy);
    // Returning before the sizes are stored lets the first painting after the drag compare with
    // the size before it, so the text is fitted once at the end.
    if (HandleDrag) return;
    Grown = Shrunk = false;
    if (!Text.empty()) {
        // Both flags are set when the box becomes narrower and higher, for example. The sizes are
        // pixels of the current scale, so a change of scale can count as a resize too.
        if (W < LastPixelWidth) Shrunk = true;
        if (W > LastPixelWidth) Grown = true;
        if (H < LastPixelHeight) Shrunk = true;
        if (H > LastPixelHeight) Grown = true;
    }
    LastPixelWidth = W;
    LastPixelHeight = H;
    const long double a = BoxWidth / 2, b = BoxHeight / 2;
    if (a == 0 || b == 0 || Text.empty()) {
        Grown = Shrunk = false;
        return;
    }
    DrawCharacters(canvas, screen, ox - dx, oy - dy, a, b, W, H);
    Grown = Shrunk = false;
}

// The characters along the ellipse; with a changed size the cell is fitted first so that the text
// still ends at EndAngle. (ox, oy) is the box's top-left on the canvas.
void TKdRotLab::DrawCharacters(TGdiCanvas& canvas, bool screen, int ox, int oy, long double a, long double b,
                               int W, int H) {
    long double s = FontSize;
    // The fitting for Shrunk works downward, so a box that changed both ways starts from a quarter
    // of its smaller side whatever FontSize is: 5 mm for a box of 40 by 20.
    if (Shrunk && Grown) {
        s = std::min(a / 2, b / 2);
    } else if (Shrunk) {
        s = std::min(s, a / 2);
        s = std::min(s, b / 2);
    }
    int cellH = MmToPix(false, screen, s, true);
    int cellW = 0;
    const bool resized = Grown || Shrunk;
    // A fit leaves FontSize untouched, so a repaint must take the fitted cell from here, or the
    // text would jump back to its working size.
    if (!resized && FitKept && FitForScreen == screen && FitPixelWidth == W && FitPixelHeight == H) {
        cellH = FitCellHeight;
        cellW = FitCellWidth;
    } else if (!resized) {
        FitKept = false;
    }
    const long double sigma = Spacing;
    const TGdiFont saved = canvas.Font;
    // The ellipse is filled already: a character's cell must not cover the outline it stands on.
    const TGdiBrush savedBrush = canvas.Brush;
    canvas.Brush.Style = bsClear;
    long double ia = a, ib = b;
    // Needed after each change of cellH or cellW, because ia and ib depend on the measured height.
    // Upright cells start at the outline and reach inward; the others start one text height
    // further in and reach out to it.
    auto refont = [&] {
        canvas.Font = CreateRotatedFont(FontName, FontStyle, FontColor, 0, cellH, cellW);
        const int th = canvas.TextExtent("X").Y;
        ia = Upright ? a : a - PixToMm(th, true, screen, true);
        ib = Upright ? b : b - PixToMm(th, false, screen, true);
    };
    refont();

    // The writing direction at theta. At the top, theta = Pi / 2, upright text runs at 0 and the
    // other kind at Pi, upside down; the latter reads normally at the bottom.
    auto rotation = [&](long double theta) { return Upright ? theta - Pi / 2 : theta + Pi / 2; };
    const std::size_t n = Text.size();
    // One pass over the characters; returns the angle of the last one placed.
    auto layout = [&](bool draw) {
        long double theta = StartAngle;
        for (std::size_t k = 0; k < n; ++k) {
            // theta grows counter-clockwise, which runs right to left at the top, so upright text
            // is placed from its last character to its first.
            const std::size_t i = Upright ? n - 1 - k : k;
            // Spacing is an angle added before every character, so the first one stands at
            // StartAngle + Spacing.
            theta += sigma;
            const long double omega = rotation(theta);
            // The font angle is in tenths of a degree: Pi / 2 gives 900.
            const int e = static_cast<int>(std::nearbyint(omega * 3600 / (2 * Pi)));
            canvas.Font = CreateRotatedFont(FontName, FontStyle, FontColor, e, cellH, cellW);
            const std::string ch(1, Text[i]);
            const TPoint extent = canvas.TextExtent(ch);
            const long double cwx = PixToMm(extent.X, true, screen, true);
            const long double cwy = PixToMm(extent.X, false, screen, true);
            const long double chx = PixToMm(extent.Y, true, screen, true);
            const long double chy = PixToMm(extent.Y, false, screen, true);
            long double x = ia * std::cos(theta), y = ib * std::sin(theta);
            if (draw) {
                const int px = MmToPix(true, screen, a + x, true);
                // y counts upward from the centre but pixel rows count downward, hence b - y.
                const int py = MmToPix(false, screen, b - y, true);
                canvas.TextOut(px + ox, py + oy, ch);
            }
            if (k + 1 == n) break;
            // The corner of this character nearest the centre, which the next one must clear.
            long double x1 = 0, y1 = 0, nextWx = 0, nextWy = 0;
            // Upright text continues to the left, so the next character's width is needed as well.
            // The index i - 1 is valid because the loop has already been left for the last
            // character placed.
            if (!Upright) {
                x1 = x + std::cos(omega) * cwx;
                y1 = y + std::sin(omega) * cwy;
            } else {
                x1 = x + std::sin(omega) * chx;
                y1 = y - std::cos(omega) * chy;
                const TPoint next = canvas.TextExtent(std::string(1, Text[i - 1]));
                nextWx = PixToMm(next.X, true, screen, true);
                nextWy = PixToMm(next.X, false, screen, true);
            }
            // A full turn and a bit: past that the next character takes its place anyway.
            for (int step = 0; step < 700; ++step) {
                theta += 0.01L;
                const long double w = rotation(theta);
                x = ia * std::cos(theta);
                y = ib * std::sin(theta);
                // theta itself keeps growing past 2 * Pi so that the end stays after the start;
                // only the quadrant tests need the reduced angle.
                long double theta0 = theta;
                for (int turn = 0; turn < 4 && theta0 >= 2 * Pi; ++turn)
                    theta0 -= 2 * Pi;
                long double v = 0;
                // v is the height, at x1, of the line along the next cell's side that faces this
                // character. It stands at right angles to the writing direction, hence the tangent
                // of w shifted by Pi / 2.
                if (!Upright) {
                    v = std::tan(w - Pi / 2) * (x1 - x) + y;
                } else {
                    const long double x2 = x + std::cos(w) * nextWx, y2 = y + std::sin(w) * nextWy;
                    v = std::tan(w + Pi / 2) * (x1 - x2) + y2;
                }
                // An angle that is negative or still too large fits no quadrant, so a fixed step
                // replaces the search.
                if (theta0 < 0 || theta0 >= 2 * Pi) {
                    theta += 0.5L;
                    break;
                }
                // In the right half the text climbs, so the corner must lie below the line; in the
                // left half it descends and the corner must lie above.
                const bool free = (theta0 < Pi / 2 && y1 < v) ||
                                  (theta0 >= Pi / 2 && theta0 < 3 * Pi / 2 && y1 > v) ||
                                  (theta0 >= 3 * Pi / 2 && y1 < v);
                if (free) break;
            }
        }
        return theta;
    };

    const long double five = 5 * 2 * Pi / 360;
    // Without a fixed end there is nothing to fit to: the text is drawn at the working size.
    bool iterate = resized && EndAngle != 0;
    bool draw = !iterate;
    // Remaining errors of the height and width fitting; the large start value lets the first step
    // happen whatever the error is.
    long double g1 = 10000, g2 = 10000;
    bool widthPhase = false;
    // Every branch moves a size one way or draws; the bound only guards against damaged values.
    for (int pass = 0; pass < 1000; ++pass) {
        const long double theta = layout(draw);
        if (draw) {
            // The first drawing with nothing to fit to fixes where the text ends.
            if (EndAngle == 0) EndAngle = theta;
            if (iterate) {
                FitKept = true;
                FitForScreen = screen;
                FitPixelWidth = W;
                FitPixelHeight = H;
                FitCellHeight = cellH;
                FitCellWidth = cellW;
            }
            iterate = false;
        }
        if (!iterate) break;
        // The step grows with the overshoot: at cellH 40 and 7 radians too far, the height drops
        // to 39, is halved to 19 and ends at 18.
        if (Shrunk && !widthPhase) {
            if (EndAngle < theta && g1 > five && cellH > 1) {
                g1 = theta - EndAngle;
                cellH -= 1;
                if (g1 > 2 * Pi) cellH /= 2;
                if (g1 > 1.0L && cellH > 6) cellH -= 1;
                refont();
            } else {
                const long double d = EndAngle - theta;
                // If the previous height came closer to the end than this one, one step back is
                // taken.
                if (g1 < d) {
                    cellH += 1;
                    refont();
                } else {
                    g1 = d;
                }
                // Height alone left more than five degrees, so the width is fitted next, starting
                // from the measured width of an X.
                if (g1 > five) {
                    widthPhase = true;
                    cellW = canvas.TextExtent("X").X;
                    refont();
                } else {
                    draw = true;
                }
            }
        } else if (Shrunk) {
            // Steps as the height fitting does, with g2 as the error; the first pass that does not
            // shrink the width further leads to the drawing.
            if (EndAngle < theta && g2 > five && cellW > 1) {
                g2 = theta - EndAngle;
                cellW -= 1;
                if (g2 > 2 * Pi) cellW /= 2;
                if (g2 > 1.0L && cellW > 6) cellW -= 1;
                refont();
            } else {
                const long double d = EndAngle - theta;
                if (g2 < d) {
                    cellW += 1;
                    refont();
                } else {
                    g2 = d;
                }
                if (std::fabs(g2) > std::fabs(g1)) {
                    // The width fitting did worse than the height fitting.
                    cellW = 0;
                    refont();
                } else {
                    widthPhase = false;
                }
                draw = true;
            }
        } else {
            // Growing adds one pixel at a time. Short by 0.10 at height 20 and too far by 0.15 at
            // 21, it returns to 20, whose error was smaller.
            if (EndAngle > theta && g1 > five) {
                g1 = EndAngle - theta;
                cellH += 1;
                refont();
            } else {
                if (g1 < theta - EndAngle) {
                    cellH -= 1;
                    refont();
                }
                draw = true;
            }
        }
    }
    canvas.Font = saved;
    canvas.Brush = savedBrush;
}

// ReadFromStream depends on this order of fields. The fitted cell and the last pixel size are not
// written.
bool TKdRotLab::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    bool ok = WriteStreamByte(buffer, pos, 'O', measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, FontColor, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, FontSize, measureOnly);
    ok = ok && WriteStreamString(buffer, pos, FontName, measureOnly);
    ok = ok && WriteStreamByte(buffer, pos, static_cast<uint8_t>(FontStyle & 0x0F), measureOnly);
    ok = ok && WriteStreamString(buffer, pos, Text, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, StartAngle, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, Spacing, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, EndAngle, measureOnly);
    ok = ok && WriteStreamFlag(buffer, pos, Upright, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
    return ok && TKdShape::WriteToStream(buffer, pos, measureOnly);
}

bool TKdRotLab::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    int32_t color = 0, version = 0;
    uint8_t style = 0;
    if (!ReadStreamInt(buffer, pos, length, color)) return false;
    FontColor = color;
    if (!ReadStreamDouble(buffer, pos, length, FontSize) ||
        !ReadStreamString(buffer, pos, length, FontName) || !ReadStreamByte(buffer, pos, length, style) ||
        !ReadStreamString(buffer, pos, length, Text) || !ReadStreamDouble(buffer, pos, length, StartAngle) ||
        !ReadStreamDouble(buffer, pos, length, Spacing) || !ReadStreamDouble(buffer, pos, length, EndAngle) ||
        !ReadStreamFlag(buffer, pos, length, Upright) || !ReadStreamInt(buffer, pos, length, version) ||
        !TKdShape::ReadFromStream(buffer, pos, length))
        return false;
    // Set only once everything, the base part included, has been read; on failure other fields may
    // already hold new values.
    FontStyle = style & 0x0F;
    LastPixelWidth = LastPixelHeight = UnknownPixelSize;
    return true;
}
