/*
 * Implements a text label whose geometry is four corner points in millimetres; edges, text
 * direction and pixel bounds are worked out from those corners. Edge setters move corners and then
 * recalculate pixels, while font setters measure the text and resize the box through the same edge
 * setters. Fitting can also run the other way, deriving character height and width from the box.
 * Painting uses the corners, the escapement and the current text, which print conditions or a
 * question to the user may have replaced beforehand. Stream writing and reading must keep the same
 * field order, with a version number deciding which later fields are present.
 */
#include "labels/kdlabel.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>

// Takes the current text in and hands the answer back through the same string; returning false
// counts as a cancelled question. While it is null, AskTextNow leaves the text alone.
bool (*AskLabelTextHook)(TLabelObject* object, std::string& text) = nullptr;

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

} // namespace

// The escapement is in tenths of a degree. The height is raised to at least 1, and a width of 0
// means that no character width was chosen.
TGdiFont CreateRotatedFont(const std::string& name, TFontStyles style, TColor color, int escapement,
                           int cellHeight, int width) {
    TGdiFont font;
    font.Name = name;
    // The stored style may hold strike-out; the rotated font never strikes out.
    font.Style = style & ~fsStrikeOut;
    font.Color = color;
    font.Escapement = escapement;
    // A positive height is the cell height.
    font.Height = std::max(1, cellHeight);
    font.Width = std::max(0, width);
    return font;
}

TPoint MeasureFontText(const TGdiFont& font, const std::string& text) {
    // Without a running QGuiApplication there are no fonts to measure with, so the result is 0 by
    // 0, which FitBoxToText treats as nothing measured.
    if (QGuiApplication::instance() == nullptr) return {0, 0};
    // The image only gives the canvas a device to measure on; nothing is drawn, so its size does
    // not matter.
    QImage image = MakeDeviceImage(4, 4, 96);
    TGdiCanvas canvas(&image);
    canvas.Font = font;
    // Measuring is done along a horizontal line, so callers get the unrotated extent whatever
    // escapement they pass in and must turn it themselves.
    canvas.Font.Escapement = 0;
    return canvas.TextExtent(text);
}

TKdLabel::TKdLabel(TLabelContainer* owner) : TKdShape(owner) {}

// The four edges are not stored but derived from Corners on each call, so they describe the
// upright rectangle around a rotated label.
long double TKdLabel::GetLeftMm() const {
    return CornersLeft(Corners);
}
long double TKdLabel::GetTopMm() const {
    return CornersTop(Corners);
}
long double TKdLabel::GetRightMm() const {
    return CornersRight(Corners);
}
long double TKdLabel::GetBottomMm() const {
    return CornersBottom(Corners);
}

// The target edge is turned into a distance to move, and only the horizontal pixel values are
// refreshed afterwards. SetTopMm and SetBottomMm do the same for the vertical ones.
void TKdLabel::SetLeftMm(long double v) {
    MoveLeftEdge(v - GetLeftMm());
    RecalcPixelsH();
}
void TKdLabel::SetTopMm(long double v) {
    MoveTopEdge(v - GetTopMm());
    RecalcPixelsV();
}
void TKdLabel::SetRightMm(long double v) {
    MoveRightEdge(v - GetRightMm());
    RecalcPixelsH();
}
void TKdLabel::SetBottomMm(long double v) {
    MoveBottomEdge(v - GetBottomMm());
    RecalcPixelsV();
}

// The Move...Edge methods change the millimetre corners only. Whoever calls them directly must
// also call RecalcPixelsH or RecalcPixelsV, or the control keeps its old bounds.
void TKdLabel::MoveLeftEdge(long double d) {
    MoveCornersLeftEdge(Corners, d);
}
void TKdLabel::MoveTopEdge(long double d) {
    MoveCornersTopEdge(Corners, d);
}
void TKdLabel::MoveRightEdge(long double d) {
    MoveCornersRightEdge(Corners, d);
}
void TKdLabel::MoveBottomEdge(long double d) {
    MoveCornersBottomEdge(Corners, d);
}

// Turns the current corners by Angle radians about the point where the diagonals cross. The turn
// adds to whatever rotation the corners already have.
void TKdLabel::RotateCorners() {
    const long double a = Angle;
    if (a == 0) return;
    const TMmPoint &p1 = Corners[0], &p2 = Corners[1], &p3 = Corners[2], &p4 = Corners[3];
    const long double ax = p3.X - p1.X, ay = p3.Y - p1.Y;
    const long double bx = p4.X - p2.X, by = p4.Y - p2.Y;
    const long double denom = ax * by - ay * bx;
    // The diagonals are parallel when the box has no width or no height; there is no crossing
    // point then, and the corners stay put.
    if (denom == 0) return;
    // Position of the crossing along the diagonal from p1 to p3. For corners (0,0), (4,0), (4,2),
    // (0,2) denom is 16 and t is 8/16 = 0.5, giving the centre (2,1).
    const long double t = ((p2.X - p1.X) * by - (p2.Y - p1.Y) * bx) / denom;
    const long double cx = p1.X + t * ax, cy = p1.Y + t * ay;
    const long double c = std::cos(a), s = std::sin(a);
    // p1 to p4 are references into Corners, so the centre has to be complete before this loop
    // starts overwriting them.
    for (TMmPoint& p : Corners) {
        const long double x = p.X - cx, y = p.Y - cy;
        p.X = cx + x * c - y * s;
        p.Y = cy + x * s + y * c;
    }
}

// Each call rotates again from the present position, so passing the same angle twice turns the
// label twice. The pixel size here is the plain box, at least 1 by 1, without the tenth that
// RecalcPixelsH and RecalcPixelsV add.
void TKdLabel::SetAngle(long double a) {
    Angle = a;
    RotateCorners();
    const long double left = GetLeftMm(), top = GetTopMm();
    PixLeft = MmToPix(true, true, left, false);
    PixWidth = std::max(1, MmToPix(true, true, GetRightMm() - left, true));
    PixTop = MmToPix(false, true, top, false);
    PixHeight = std::max(1, MmToPix(false, true, GetBottomMm() - top, true));
    // While pixels are deferred the Pix fields are kept up to date, but the control itself is
    // neither moved nor resized.
    if (PixelsDeferred) return;
    SetBounds(PixLeft, PixTop, PixWidth, PixHeight);
    if (Selected && KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

void TKdLabel::SetSelected(bool value) {
    TKdShape::SetSelected(value);
    // The owner is told after the base class has stored the new state; a label without an owner is
    // allowed.
    if (Owner()) Owner()->ObjectsChanged();
}

// The control is a tenth larger than the box, so that overhanging characters still show.
void TKdLabel::RecalcPixelsH() {
    const long double left = GetLeftMm(), extent = GetRightMm() - left;
    PixLeft = MmToPix(true, true, left, false);
    // A shadow adds another tenth: a 50 mm wide box gives a 55 mm control, or 60 mm with a shadow.
    PixWidth = MmToPix(true, true, extent * 1.1L + (Shadow ? extent / 10 : 0), true);
    if (PixelsDeferred) return;
    // Only the horizontal values change; the control's current Top and Height are passed back
    // unchanged.
    SetBounds(PixLeft, Top, PixWidth, Height);
    if (KdShapeDesignerHooks.SyncPropertyBar) KdShapeDesignerHooks.SyncPropertyBar(this);
    if (Selected && KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

void TKdLabel::RecalcPixelsV() {
    const long double top = GetTopMm(), extent = GetBottomMm() - top;
    PixTop = MmToPix(false, true, top, false);
    PixHeight = MmToPix(false, true, extent * 1.1L + (Shadow ? extent / 10 : 0), true);
    if (PixelsDeferred) return;
    SetBounds(Left, PixTop, Width, PixHeight);
    if (KdShapeDesignerHooks.SyncPropertyBar) KdShapeDesignerHooks.SyncPropertyBar(this);
    if (Selected && KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

// Direction from Corners[0] to Corners[1] in tenths of a degree, counter-clockwise, from 0 to
// 3599.
int TKdLabel::Escapement() const {
    const TMmPoint &p1 = Corners[0], &p2 = Corners[1];
    // The arctangent is taken of X over Y, so a level top edge needs its own case: Pi/2 + 3*Pi/2
    // is a full turn, 3600, which is folded to 0 below. With the second corner straight below the
    // first the result is 2700, straight above 900.
    long double t = p2.Y != p1.Y ? std::atan((p2.X - p1.X) / (p2.Y - p1.Y)) : Pi / 2;
    t += p2.Y < p1.Y ? Pi / 2 : 3 * Pi / 2;
    const int escapement = static_cast<int>(std::nearbyint(t * 3600 / (2 * Pi)));
    return escapement >= 3600 ? escapement - 3600 : escapement;
}

// The first matching list wins and its text replaces Text for good. PrintDecided then makes later
// calls return true without testing the conditions again. With no match the existing text stays
// and the next call tries afresh.
bool TKdLabel::ChooseOptionalText() {
    if (PrintDecided) return true;
    for (int k = 0; k < 4; ++k) {
        // An empty list never holds.
        if (!TextConditions[k].empty() && LabelConditionsMatchHook(TextConditions[k])) {
            Text = OptionalTexts[k];
            PrintDecided = true;
            return true;
        }
    }
    PrintDecided = false;
    return false;
}

bool TKdLabel::AskTextNow() {
    // Cleared before the question is put, so the label no longer counts as waiting for one even if
    // the user cancels or no hook is set.
    AskAtPrint = false;
    if (AskLabelTextHook == nullptr) return false;
    std::string text = Text;
    // A trailing bar is a marker and not part of the text to be edited, so it is removed from the
    // suggested answer.
    if (!text.empty() && text.back() == '|') text.pop_back();
    if (AskLabelTextHook(this, text)) {
        Text = text.substr(0, 255);
        return true;
    }
    // A cancelled question prints a blank.
    Text = "|";
    return false;
}

// Expects rising row numbers. With TextRow 3, rows 1 and 2 hide the label, row 3 shows it and
// later rows leave it shown. If row 3 is skipped, it stays hidden.
void TKdLabel::UpdateRowVisibility(int32_t row) {
    if (row < TextRow && TextRow > 0)
        RowHidden = true;
    else if (row == TextRow)
        RowHidden = false;
}

std::string TKdLabel::PaintedText() const {
    std::string text = Text;
    if (SlashedZero) std::replace(text.begin(), text.end(), '0', static_cast<char>(216));
    // The bar marker stays visible while the label is selected and is painted as a space
    // otherwise. Text itself is not changed.
    if (!Selected && !text.empty() && text.back() == '|') text.back() = ' ';
    return text;
}

// A new persistent field has to be added here as well as to both stream methods. PrintDecided,
// RowHidden and FittedWidth are not assigned in this list.
void TKdLabel::CopyTextFrom(const TKdLabel& source) {
    CopyBaseFrom(source);
    for (int i = 0; i < 4; ++i)
        Corners[i] = source.Corners[i];
    FontColor = source.FontColor;
    FontHeight = source.FontHeight;
    FontWidth = source.FontWidth;
    FontName = source.FontName;
    Text = source.Text;
    FontStyle = source.FontStyle;
    AskAtPrint = source.AskAtPrint;
    SlashedZero = source.SlashedZero;
    TextRow = source.TextRow;
    TextConditions = source.TextConditions;
    OptionalTexts = source.OptionalTexts;
}

// The copy gets the same owner as the original, and the caller receives ownership of the new
// object.
std::unique_ptr<TKdShape> TKdLabel::CreateCopy(int x, int y, bool atPosition) const {
    auto copy = std::make_unique<TKdLabel>(Owner());
    copy->CopyTextFrom(*this);
    PlaceCopy(*copy, *this, x, y, atPosition);
    return copy;
}

// Mode 0 paints inside the control, relative to its Left and Top; mode 1 uses non-screen pixels;
// other modes use screen pixels without that offset. In all of them dx and dy are subtracted from
// the result.
void TKdLabel::PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) {
    if (Text.empty() || RowHidden) return;
    const bool screen = mode != 1;
    const std::string text = PaintedText();
    const long double left = GetLeftMm(), right = GetRightMm(), top = GetTopMm(), bottom = GetBottomMm();
    const int ox = mode == 0 ? Left : 0, oy = mode == 0 ? Top : 0;
    auto toPix = [&](const TMmPoint& p) {
        TPoint q{MmToPix(true, screen, p.X, false) - ox, MmToPix(false, screen, p.Y, false) - oy};
        if (mode == 0) {
            // A corner on the right or bottom edge can map to Width or Height, one past the last
            // pixel, which would put the outline outside the control.
            if (q.X >= Width) q.X = Width - 1;
            if (q.Y >= Height) q.Y = Height - 1;
        }
        return q;
    };
    TPoint corner[4];
    for (int i = 0; i < 4; ++i)
        corner[i] = toPix(Corners[i]);
    // The shadow is offset by a tenth of the average character width and a twentieth of the box
    // height: for 5 characters in 50 by 10 mm, 1 mm right and 0.5 mm down. Dividing by the text
    // length relies on the early return for empty text.
    const TPoint shadow = toPix({Corners[0].X + (right - left) / (10 * static_cast<long double>(Text.size())),
                                 Corners[0].Y + (bottom - top) / 20});
    ApplyPenAndBrush(canvas, mode);
    canvas.Pen.Width = 1;
    const TGdiFont saved = canvas.Font;
    const int escapement = Escapement();
    canvas.Font = CreateRotatedFont(FontName, FontStyle, FontColor, escapement,
                                    MmToPix(false, screen, FontHeight, true), CharWidthPixels(screen));
    // The shadow goes first so that the real text covers it.
    if (Shadow) {
        canvas.Font.Color = clSilver;
        canvas.TextOut(shadow.X - dx, shadow.Y - dy, text);
        canvas.Font.Color = FontColor;
    }
    canvas.TextOut(corner[0].X - dx, corner[0].Y - dy, text);
    canvas.Font = saved;
    // A red frame marks labels that still have a question pending.
    if (AskAtPrint) {
        canvas.Pen.Color = clRed;
        canvas.Pen.Style = psSolid;
        if (escapement != 0 || mode != 0) {
            // Starting at the last corner lets the four lines through corners 0 to 3 close the
            // outline.
            canvas.MoveTo(corner[3].X - dx, corner[3].Y - dy);
            for (const TPoint& p : corner)
                canvas.LineTo(p.X - dx, p.Y - dy);
        } else {
            canvas.MoveTo(0 - dx, 0 - dy);
            canvas.LineTo(Width - 1 - dx, 0 - dy);
            canvas.LineTo(Width - 1 - dx, Height - 1 - dy);
            canvas.LineTo(0 - dx, Height - 1 - dy);
            canvas.LineTo(0 - dx, 0 - dy);
        }
    }
}

bool TKdLabel::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    // An empty label writes nothing at all, not even its tag, and still counts as success.
    if (Text.empty()) return true;
    // ReadFromStream does not read this byte, so its caller must already have consumed the tag.
    // After the first failed write, the remaining ones are skipped.
    bool ok = WriteStreamByte(buffer, pos, static_cast<uint8_t>(StreamTag()), measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, FontColor, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, FontHeight, measureOnly);
    ok = ok && WriteStreamString(buffer, pos, FontName, measureOnly);
    ok = ok && WriteStreamByte(buffer, pos, static_cast<uint8_t>(FontStyle & 0x0F), measureOnly);
    ok = ok && WriteStreamString(buffer, pos, Text, measureOnly);
    ok = ok && WriteStreamFlag(buffer, pos, AskAtPrint, measureOnly);
    for (const TMmPoint& p : Corners) {
        ok = ok && WriteStreamDouble(buffer, pos, p.X, measureOnly);
        ok = ok && WriteStreamDouble(buffer, pos, p.Y, measureOnly);
    }
    for (const TConditionList& list : TextConditions)
        ok = ok && WriteConditionList(buffer, pos, list, measureOnly);
    for (const std::string& text : OptionalTexts)
        ok = ok && WriteStreamString(buffer, pos, text, measureOnly);
    // The version comes after the fields that are read unconditionally. Fields added later follow
    // it, and the base class data comes last.
    ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, FontWidth, measureOnly);
    ok = ok && WriteStreamFlag(buffer, pos, SlashedZero, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, TextRow, measureOnly);
    return ok && TKdShape::WriteToStream(buffer, pos, measureOnly);
}

// Reads in exactly the order WriteToStream uses. On false the label may be partly overwritten, and
// pos may have advanced.
bool TKdLabel::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    int32_t color = 0;
    uint8_t style = 0;
    if (!ReadStreamInt(buffer, pos, length, color)) return false;
    FontColor = color;
    if (!ReadStreamDouble(buffer, pos, length, FontHeight) ||
        !ReadStreamString(buffer, pos, length, FontName) || !ReadStreamByte(buffer, pos, length, style) ||
        !ReadStreamString(buffer, pos, length, Text) || !ReadStreamFlag(buffer, pos, length, AskAtPrint))
        return false;
    FontStyle = style & 0x0F;
    for (TMmPoint& p : Corners)
        if (!ReadStreamDouble(buffer, pos, length, p.X) || !ReadStreamDouble(buffer, pos, length, p.Y))
            return false;
    for (TConditionList& list : TextConditions)
        if (!ReadConditionList(buffer, pos, length, list)) return false;
    for (std::string& text : OptionalTexts)
        if (!ReadStreamString(buffer, pos, length, text)) return false;
    int32_t version = 0;
    if (!ReadStreamInt(buffer, pos, length, version)) return false;
    // Defaults for streams too old to hold these fields. Version 2, for example, supplies
    // FontWidth but leaves SlashedZero false and TextRow 0.
    FontWidth = 0;
    SlashedZero = false;
    TextRow = 0;
    if (version >= 2 && !ReadStreamDouble(buffer, pos, length, FontWidth)) return false;
    if (version >= 3 && !ReadStreamFlag(buffer, pos, length, SlashedZero)) return false;
    if (version >= 7 && !ReadStreamInt(buffer, pos, length, TextRow)) return false;
    if (!TKdShape::ReadFromStream(buffer, pos, length)) return false;
    // Must follow the reading of the conditions and optional texts. If no condition matches, the
    // text from the stream remains.
    if (OwnerKind() == TLabelContainerKind::PrintPage) ChooseOptionalText();
    return true;
}

void TKdLabel::SetFontSize(long double h) {
    FontHeight = h;
    // Drops any character width left by FitTextToBox, so the new height is measured without a
    // forced width.
    FontWidth = 0;
    FitBoxToText();
}

void TKdLabel::SetFontName(const std::string& name) {
    FontName = name.substr(0, 255);
    FitBoxToText();
}

void TKdLabel::SetFontStyle(TFontStyles style) {
    FontStyle = style;
    FitBoxToText();
}

int TKdLabel::CharWidthPixels(bool screen) const {
    if (!(FontWidth > 0)) return 0;
    // At least 1, because 0 is the answer for no width set and a very narrow character must not be
    // mistaken for that.
    return std::max(1, MmToPix(true, screen, FontWidth, true));
}

void TKdLabel::MeasureText(int& width, int& height) const {
    const TPoint extent =
        MeasureFontText(CreateRotatedFont(FontName, FontStyle, FontColor, 0,
                                          MmToPix(false, true, FontHeight, true), CharWidthPixels(true)),
                        Text);
    width = extent.X;
    height = extent.Y;
}

// Keeps the left and top edges and moves the right and bottom ones to enclose the rotated text.
void TKdLabel::FitBoxToText() {
    const int escapement = Escapement();
    const TPoint extent =
        MeasureFontText(CreateRotatedFont(FontName, FontStyle, FontColor, escapement,
                                          MmToPix(false, true, FontHeight, true), CharWidthPixels(true)),
                        Text);
    // Nothing measured (no fonts to measure with): the box stays as it is.
    if (extent.X <= 0 && extent.Y <= 0) return;
    const long double t = escapement * 2 * Pi / 3600;
    const long double w = extent.X, h = extent.Y;
    // Size of the upright rectangle around the turned text. At 300 (30 degrees) an extent of 100
    // by 20 gives 10 + 87 = 97 wide and 17 + 50 = 67 high.
    const long double boxWidth =
        std::fabs(std::nearbyint(std::sin(t) * h)) + std::fabs(std::nearbyint(std::cos(t) * w));
    const long double boxHeight =
        std::fabs(std::nearbyint(std::cos(t) * h)) + std::fabs(std::nearbyint(std::sin(t) * w));
    const long double left = GetLeftMm(), top = GetTopMm();
    SetRightMm(left + PixToMm(static_cast<int>(boxWidth), true, true, true));
    SetBottomMm(top + PixToMm(static_cast<int>(boxHeight), false, true, true));
    if (KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

namespace {

// The sum of the widths of the characters, each measured alone.
int CharacterWidthSum(const TGdiFont& font, const std::string& text) {
    int sum = 0;
    for (char c : text)
        sum += MeasureFontText(font, std::string(1, c)).X;
    return sum;
}

} // namespace

// Sets the font from the box, the reverse of FitBoxToText. Corners and pixel bounds are left as
// they are.
void TKdLabel::FitTextToBox() {
    const long double left = GetLeftMm(), top = GetTopMm(), right = GetRightMm(), bottom = GetBottomMm();
    long double ay = Corners[0].Y, bx = Corners[0].X, cx = Corners[0].X;
    for (const TMmPoint& p : Corners)
        if (p.X == left) {
            ay = p.Y;
            break;
        }
    for (const TMmPoint& p : Corners)
        if (p.Y == top) {
            bx = p.X;
            break;
        }
    for (const TMmPoint& p : Corners)
        if (p.Y == bottom) {
            cx = p.X;
            break;
        }
    long double height = std::hypot(bx - left, top - ay);
    long double width = std::hypot(cx - left, bottom - ay);
    const bool unrotated = Corners[0].X == Corners[3].X && Corners[0].Y == Corners[1].Y;
    // An upright box cannot use the corner distances: its first left and top corners coincide. A
    // box of 40 by 30 would give height 0 and width 50, the diagonal, so the plain extents are
    // used.
    if (height == 0 || unrotated) height = bottom - top;
    if (width == 0 || unrotated) width = right - left;
    FontHeight = height;
    // The height follows on each call, but the character width is recalculated only when the box
    // width differs from the last one fitted.
    if (width != FittedWidth && !Text.empty()) {
        FittedWidth = width;
        // First estimate is an even share: 60 mm for 12 characters gives 5 mm each. The loop below
        // then narrows it if the measured characters do not fit.
        FontWidth = width / static_cast<long double>(Text.size());
        const int escapement = Escapement();
        const int cellHeight = MmToPix(false, true, FontHeight, true);
        int charWidth = CharWidthPixels(true);
        TGdiFont font = CreateRotatedFont(FontName, FontStyle, FontColor, escapement, cellHeight, charWidth);
        int sum = CharacterWidthSum(font, Text);
        const int limit = MmToPix(true, true, width, true);
        // Each step takes a hundredth off, so the character width reaches one pixel in bounded steps.
        while (sum > limit && charWidth > 1 && FontWidth > 0) {
            FontWidth -= FontWidth / 100;
            const int now = CharWidthPixels(true);
            // Many small steps round to the same pixel width, so the costly measuring of each
            // character is repeated only when that width really changes.
            if (now != charWidth) {
                charWidth = now;
                font = CreateRotatedFont(FontName, FontStyle, FontColor, escapement, cellHeight, charWidth);
                sum = CharacterWidthSum(font, Text);
            }
        }
    }
    if (Owner()) Owner()->ObjectsChanged();
}
