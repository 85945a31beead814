#include "labels/kdhlinie.h"

TGuideLineSheetHooks GuideLineSheetHooks;

TKdHilfsLinie::TKdHilfsLinie(TLabelContainer* owner, uint8_t horizontal)
    : TKdBoxShape(owner), Horizontal(horizontal) {
    PenStyle = 0;
    PenColor = clBlue;
    if (!OnSheet()) Visible = false;
}

void TKdHilfsLinie::PlaceAt(int x, int y) {
    if (!OnSheet()) return;
    long double oLeft = 0, oTop = 0, oWidth = 0, oHeight = 0;
    // Without the hook all four values stay 0, so the line still gets its position but a length of
    // 0 mm.
    if (GuideLineSheetHooks.Outline) GuideLineSheetHooks.Outline(Owner(), oLeft, oTop, oWidth, oHeight);
    if (Horizontal == 1) {
        SetLeftMm(0);
        SetRightMm(oWidth);
        SetTopMm(PixToMm(y, false, true, false));
        SetBottomMm(GetTopMm() + PixToMm(10, false, true, false));
    } else if (Horizontal == 0) {
        SetTopMm(0);
        SetBottomMm(oHeight);
        SetLeftMm(PixToMm(x, true, true, false));
        SetRightMm(GetLeftMm() + PixToMm(10, true, true, false));
    }
}

void TKdHilfsLinie::SetSelected(bool value) {
    TKdShape::SetSelected(value);
    if (Owner()) Owner()->ObjectsChanged();
}

// A drag by (4, 7) reaches the base as (0, 7) for a horizontal line and as (4, 0) for a vertical
// one.
void TKdHilfsLinie::MoveByPixels(int dx, int dy) {
    TKdShape::MoveByPixels(Horizontal == 1 ? 0 : dx, Horizontal == 0 ? 0 : dy);
}

void TKdHilfsLinie::DragCreateTo(int x, int y) {
    if (!OnSheet()) return;
    // The pointer arrives relative to the background's corner, while PixToMm is given sheet pixels
    // here, so the corner is added back: with the background at Left 20, an x of 30 becomes 50.
    if (GuideLineSheetHooks.Background) {
        const TRect background = GuideLineSheetHooks.Background(Owner());
        x += background.Left;
        y += background.Top;
    }
    long double oLeft = 0, oTop = 0, oWidth = 0, oHeight = 0;
    if (GuideLineSheetHooks.Outline) GuideLineSheetHooks.Outline(Owner(), oLeft, oTop, oWidth, oHeight);
    if (Horizontal == 1) {
        SetLeftMm(oLeft);
        SetRightMm(oLeft + oWidth);
        SetTopMm(PixToMm(y, false, true, false));
        // Both edges across the line are equal here; the visible thickness comes from the fixed
        // band in RecalcPixelsV.
        SetBottomMm(GetTopMm());
    } else if (Horizontal == 0) {
        SetTopMm(oTop);
        SetBottomMm(oTop + oHeight);
        SetLeftMm(PixToMm(x, true, true, false));
        SetRightMm(GetLeftMm());
    }
}

void TKdHilfsLinie::RecalcPixelsH() {
    if (!OnSheet()) return;
    PixLeft = MmToPix(true, true, GetLeftMm(), false);
    PixWidth = MmToPix(true, true, GetRightMm() - GetLeftMm(), true) + 1;
    if (Horizontal == 1 && GuideLineSheetHooks.Background) {
        const TRect background = GuideLineSheetHooks.Background(Owner());
        PixLeft = background.Left;
        PixWidth = background.Width();
    } else if (Horizontal != 1) {
        // The line is drawn 5 pixels into the band, one pixel before the converted coordinate.
        PixLeft -= 6;
        // With a converted left of 100 the band covers 94 to 103 and the line is drawn at 99.
        PixWidth = 10;
    }
    ApplyPixels(true);
}

void TKdHilfsLinie::RecalcPixelsV() {
    if (!OnSheet()) return;
    PixTop = MmToPix(false, true, GetTopMm(), false);
    PixHeight = MmToPix(false, true, GetBottomMm() - GetTopMm(), true) + 1;
    if (Horizontal == 0 && GuideLineSheetHooks.Background) {
        const TRect background = GuideLineSheetHooks.Background(Owner());
        PixTop = background.Top;
        PixHeight = background.Height();
    } else if (Horizontal != 0) {
        PixTop -= 6;
        PixHeight = 10;
    }
    ApplyPixels(false);
}

// Applies one axis and leaves the other at its current bounds, so a change of both axes needs both
// recalculations. While PixelsDeferred is set, the computed values stay in the Pix fields and
// neither the bounds, the property bar nor the handles follow.
void TKdHilfsLinie::ApplyPixels(bool horizontalPair) {
    if (PixelsDeferred) return;
    if (horizontalPair)
        SetBounds(PixLeft, Top, PixWidth, Height);
    else
        SetBounds(Left, PixTop, Width, PixHeight);
    if (KdShapeDesignerHooks.SyncPropertyBar) KdShapeDesignerHooks.SyncPropertyBar(this);
    if (Selected && KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

void TKdHilfsLinie::PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) {
    if (mode != 0 || Horizontal > 1) return;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = PenStyleOfByte(PenStyle);
    canvas.Pen.Color = Selected ? RGB(255, 0, 0) : PenColor;
    if (Horizontal == 1) {
        canvas.MoveTo(0 - dx, 5 - dy);
        canvas.LineTo(Width - dx, 5 - dy);
    } else {
        canvas.MoveTo(5 - dx, 0 - dy);
        canvas.LineTo(5 - dx, Height - dy);
    }
}

bool TKdHilfsLinie::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    bool ok = WriteStreamByte(buffer, pos, 'E', measureOnly);
    ok = ok && WriteStreamByte(buffer, pos, Horizontal, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
    return ok && TKdShape::WriteToStream(buffer, pos, measureOnly);
}

// Reading starts at the orientation byte, so pos must already be past the tag 'E'. The version is
// read only to move pos on to the base part.
bool TKdHilfsLinie::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    int32_t version = 0;
    return ReadStreamByte(buffer, pos, length, Horizontal) && ReadStreamInt(buffer, pos, length, version) &&
           TKdShape::ReadFromStream(buffer, pos, length);
}
