/*
 * Turns a drawing object by dragging a knob around its centre. The constructor places the knob
 * near the target. Each drag step then moves the knob, compares its angle before and after and
 * passes the difference to the target, so no starting angle is stored. Centre and knob are both in
 * sheet coordinates. Sheet and target must outlive the overlay, because its destructor still uses
 * them.
 */
#include "labels/kddrehg.h"

#include "labels/kdblatt.h"
#include "labels/kdgrips.h"

#include <cmath>

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

} // namespace

long double KnobAngle(int dx, int dy) {
    const long double length =
        std::sqrt(static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy);
    if (length == 0) return 0;
    // acos yields 0 to pi, so the sign of dy picks the half: (0, -5) gives pi / 2 here and 3 pi /
    // 2 after the correction.
    long double g = std::acos(dx / length);
    // y grows downward: above the centre the angle lies beyond pi.
    if (dy < 0) g = 2 * Pi - g;
    return g;
}

TkdDrehung::TkdDrehung(TKdBlatt* sheet, TKdShape* target) : FSheet(sheet), FTarget(target) {
    Left = 0;
    Top = 0;
    Width = sheet->Width();
    Height = sheet->Height();
    int cx = 0, cy = 0;
    TargetCentre(cx, cy);
    // The knob prefers the right side. On a sheet 400 wide with the centre at 350, 420 is cut to
    // 390, which is closer than 50 pixels, so it goes left to 280.
    Knob.Left = cx + 70;
    if (Knob.Left > Left + Width) Knob.Left = Left + Width - 10;
    if (Knob.Left < cx + 50) Knob.Left = cx - 70;
    if (Knob.Left < Left) Knob.Left = Left + 10;
    Knob.Top = cy - 70;
    if (Knob.Top < Top) Knob.Top = Top + 10;
}

TkdDrehung::~TkdDrehung() {
    FSheet->EnableAutoRange();
    SetOwnerHandlesVisible(FSheet, FTarget, true);
}

void TkdDrehung::TargetCentre(int& cx, int& cy) const {
    cx = FTarget->Left + FTarget->Width / 2;
    cy = FTarget->Top + FTarget->Height / 2;
}

bool TkdDrehung::RotateDragOver(bool sourceIsKnob, int X, int Y) {
    FSheet->MarkChanged();
    int cx = 0, cy = 0;
    TargetCentre(cx, cy);
    const int oldDx = Knob.Left + Knob.Width / 2 - cx;
    const int oldDy = Knob.Top + Knob.Height / 2 - cy;
    // The pointer counts from the background, the knob from the sheet, so the background's
    // scrolled position is added.
    Knob.Left = X - Knob.Width / 2 + FSheet->Background.Left;
    Knob.Top = Y - Knob.Height / 2 + FSheet->Background.Top;
    const int newDx = Knob.Left + Knob.Width / 2 - cx;
    const int newDy = Knob.Top + Knob.Height / 2 - cy;
    FSheet->Invalidate();
    // A knob on the centre has no angle: it moves, nothing turns.
    if ((oldDx == 0 && oldDy == 0) || (newDx == 0 && newDy == 0)) return sourceIsKnob;
    const long double g = KnobAngle(oldDx, oldDy);
    const long double r = KnobAngle(newDx, newDy);
    if (r - g != 0) {
        // Crossing the positive x axis shifts the difference by a full turn, which is the same
        // rotation.
        FTarget->SetAngle(r - g);
        // Turning changes the object's bounding box: the bar's position and size follow.
        if (KdShapeDesignerHooks.SyncPropertyBar) KdShapeDesignerHooks.SyncPropertyBar(FTarget);
    }
    return sourceIsKnob;
}

void TkdDrehung::Paint(TCanvas& canvas) const {
    int cx = 0, cy = 0;
    TargetCentre(cx, cy);
    canvas.Pen = TPen{clBlue, 1, psSolid};
    canvas.MoveTo(cx, cy);
    canvas.LineTo(Knob.Left + Knob.Width / 2, Knob.Top + Knob.Height / 2);
    canvas.Pen = TPen{clBlack, 1, psSolid};
    canvas.Brush = TBrush{clWhite, bsSolid};
    canvas.Ellipse(Knob.Left, Knob.Top, Knob.Left + Knob.Width, Knob.Top + Knob.Height);
}
