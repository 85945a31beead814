/*
 * Draws and runs a check box with a coloured tick, a caption on either side and an optional grayed
 * state. Mouse and space bar go through Click, the caption's Alt shortcut straight to Toggle, and
 * both end in SetState. The setters only store a value and invalidate; Paint then derives the
 * picture and the text position from the stored values.
 */
#include "components/btchkbox.h"

#include "platform/vcl/qtext.h"

#include <QImage>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <map>

namespace {

constexpr int BoxSize = 13;

// The four pictures of the box: empty, and ticked in red, green or blue.
const QImage& CheckBoxBitmap(const std::string& name) {
    // Each picture is drawn on first request and kept. The returned references stay valid because
    // adding to a std::map does not move its existing entries.
    static std::map<std::string, QImage> bitmaps;
    auto found = bitmaps.find(name);
    if (found != bitmaps.end()) return found->second;
    QImage image(BoxSize, BoxSize, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(128, 128, 128));
    // Qt's one-pixel outline covers one pixel more than the given size, so 12 fills the 13-pixel
    // image to its edge.
    painter.drawRect(0, 0, BoxSize - 1, BoxSize - 1);
    // A default QColor is invalid, so a name that matches none of the three leaves the box empty.
    QColor tick;
    if (name == "TBITCHECKBOXROT") tick = QColor(255, 0, 0);
    if (name == "TBITCHECKBOXGRUEN") tick = QColor(0, 128, 0);
    if (name == "TBITCHECKBOXBLAU") tick = QColor(0, 0, 255);
    if (tick.isValid()) {
        QPen pen(tick);
        pen.setWidth(2);
        painter.setPen(pen);
        painter.drawLine(3, 6, 5, 9);
        painter.drawLine(5, 9, 9, 3);
    }
    painter.end();
    return bitmaps.emplace(name, image).first->second;
}

// The accelerator character of a caption ("&Ja" -> 'J'), or 0.
char AcceleratorOf(const std::string& caption) {
    // A doubled "&&" is a literal ampersand and is skipped as a pair, so "R&&D" gives 0; a lone
    // "&" at the end has no character after it and is ignored.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return caption[i + 1];
        ++i;
    }
    return 0;
}

} // namespace

TBitCheckBox::TBitCheckBox(TWinControl* parent) : TCustomControl(parent) {
    SetMouseClicks(true);
    Handle()->setFocusPolicy(Qt::StrongFocus);
    SetBounds(Left(), Top(), 97, 17);
}

TBitCheckBox::~TBitCheckBox() = default;

void TBitCheckBox::SetAlignment(TLeftRight alignment) {
    FAlignment = alignment;
    Invalidate();
}

void TBitCheckBox::SetCaption(const std::string& caption) {
    FCaption = caption;
    // The old shortcut goes first: two with the same key in one window would be ambiguous to Qt,
    // and a caption without an accelerator must leave none.
    FAccelerator.reset();
    if (const char key = AcceleratorOf(caption)) {
        FAccelerator =
            std::make_unique<QShortcut>(QKeySequence("Alt+" + ToQt(std::string(1, key))), Handle()->window());
        QObject::connect(FAccelerator.get(), &QShortcut::activated, [this] {
            // The shortcut belongs to the window, not to the box, so it can fire while the box is
            // disabled or hidden.
            if (!Enabled() || !Showing()) return;
            SetFocus();
            Toggle();
        });
    }
    Invalidate();
}

void TBitCheckBox::SetState(TCheckBoxState state) {
    if (state == FState) return;
    FState = state;
    Invalidate();
}

void TBitCheckBox::SetColorHaken(TColor colour) {
    FColorHaken = colour;
    Invalidate();
}

void TBitCheckBox::SetCtl3D(bool on) {
    FCtl3D = on;
    Invalidate();
}

void TBitCheckBox::Toggle() {
    // With FAllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it the grayed
    // step is left out.
    switch (FState) {
    case cbUnchecked:
        SetState(FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

void TBitCheckBox::Click() {
    // The state changes before the inherited Click, so code run from there sees the new one. That
    // code may also hide or disable the box, hence the test before taking the focus.
    Toggle();
    TCustomControl::Click();
    if (Showing() && Enabled()) SetFocus();
}

void TBitCheckBox::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_SPACE && Shift == 0) {
        // Zero marks the key as used up.
        Key = 0;
        Click();
    }
}

std::string TBitCheckBox::BitmapName() const {
    // Grayed shares the empty picture with unchecked; a tick colour other than exactly these two
    // values shows blue.
    if (FState != cbChecked) return "TBITCHECKBOXLEER";
    if (FColorHaken == RGB(255, 0, 0)) return "TBITCHECKBOXROT";
    if (FColorHaken == RGB(0, 128, 0)) return "TBITCHECKBOXGRUEN";
    return "TBITCHECKBOXBLAU";
}

void TBitCheckBox::Paint() {
    TCanvas& canvas = Canvas();
    const int width = Width();
    const int height = Height();
    canvas.Brush = TBrush{Color(), bsSolid};
    canvas.FillRect(Rect(0, 0, width, height));
    const QImage& bitmap = CheckBoxBitmap(BitmapName());

    const std::string shown = FromQt(CaptionToQt(FCaption));
    const int textHeight = canvas.TextHeight(shown);
    TRect box;
    box.Left = FAlignment == taRightJustify ? bitmap.width() + 4 : 1;
    box.Right = box.Left + canvas.TextWidth(shown);
    // For height 17 and text height 13, Top is 0 and Bottom 16, and the text starts at 1. The
    // clamping below keeps the focus frame inside the control when the caption is too large.
    box.Top = (height - textHeight) / 2 - 2;
    box.Bottom = box.Top + textHeight + 3;
    box = Rect(std::max(box.Left, 0), std::max(box.Top, 0), std::min(box.Right, width),
               std::min(box.Bottom, height));

    // With a clear brush, neither the second text pass nor the focus rectangle paints over the
    // caption.
    canvas.Brush.Style = bsClear;
    const int textY = box.Top + (box.Height() - textHeight) / 2;
    if (!Enabled()) {
        // The disabled 3D look is a highlight copy one pixel right and down, drawn first so that
        // the gray text lies on top.
        if (FCtl3D) {
            canvas.Font.SetColor(clBtnHighlight);
            canvas.TextRect(Rect(box.Left + 1, box.Top + 1, box.Right + 1, box.Bottom + 1), box.Left + 1,
                            textY + 1, shown);
        }
        canvas.Font.SetColor(clGrayText);
    }
    canvas.TextRect(box, box.Left, textY, shown);
    if (Focused()) {
        canvas.Pen = TPen{clBlack, 1, psDot};
        canvas.Rectangle(box.Left, box.Top, box.Right, box.Bottom);
    }
    // taRightJustify puts the caption to the right, so the box sits at the left edge; otherwise,
    // at width 97, it starts at 84.
    const int x = FAlignment == taRightJustify ? 0 : width - bitmap.width();
    canvas.DrawImage(x, (height - bitmap.height()) / 2, bitmap);
}
