#include "labels/kdrotlab.h"

#include "labels/kdrect.h"

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

} // namespace

void TKdRotLab::SetAngle(long double a) {
    StartAngle -= a;
    if (StartAngle < Pi / 2) StartAngle += 2 * Pi;
    if (StartAngle > 5 * Pi / 2) StartAngle -= 2 * Pi;
    Angle = 0;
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
    copy->LastPixelWidth = LastPixelWidth;
    copy->LastPixelHeight = LastPixelHeight;
    PlaceCopy(*copy, *this, x, y, atPosition);
    return copy;
}

void TKdRotLab::PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) {
    const bool screen = mode != 1;
    const int W = MmToPix(true, screen, GetRightMm() - GetLeftMm(), true);
    const int H = MmToPix(false, screen, GetBottomMm() - GetTopMm(), true);
    if (StartAngle > EndAngle) EndAngle += 2 * Pi;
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
    if (HandleDrag) return;
    LastPixelWidth = W;
    LastPixelHeight = H;
}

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
    FontStyle = style & 0x0F;
    LastPixelWidth = LastPixelHeight = UnknownPixelSize;
    return true;
}
