/*
 * Draws custom controls, paint boxes, shapes and bevels through one scheme: the control renders
 * into an image of its own, and its Qt widget copies that image to the screen. Each control
 * installs a Render callback in its constructor; a paint event runs it, StartPaint clears the
 * image, and the control draws on top. The setters of shape and bevel only store a value and ask
 * for a repaint. The speed button differs: it is a real QToolButton, which paints itself unless
 * PaintButton has drawn the image.
 */
#include "platform/vcl/extctrls.h"

#include "platform/vcl/forms.h"
#include "platform/vcl/qtext.h"

#include <QImage>
#include <QPainter>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

TPaintBuffer::TPaintBuffer() = default;
TPaintBuffer::~TPaintBuffer() = default;

// Keeps image and canvas as long as the size stays the same. Another size replaces both, so a
// canvas reference from an earlier call must not be kept across a resize.
TCanvas& TPaintBuffer::Canvas(int width, int height) {
    // A QImage without width or height is null and cannot be painted on, so a control of 100 by 0
    // gets an image of 100 by 1.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!FImage || FImage->width() != width || FImage->height() != height) {
        // The canvas works on the image through a plain pointer, so it has to go before its image
        // does.
        FCanvas.reset();
        FImage = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
        FImage->fill(Qt::white);
        FCanvas = std::make_unique<TCanvas>(FImage.get());
    }
    return *FCanvas;
}

// A widget that shows what its control rendered into an image.
class TPaintingWidget final : public QWidget {
public:
    explicit TPaintingWidget(std::function<const QImage*()> render) : Render(std::move(render)) {}
    std::function<const QImage*()> Render;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!Render) return;
        if (const QImage* image = Render()) QPainter(this).drawImage(0, 0, *image);
    }
};

namespace {

// The canvas of a control at the start of a paint: cleared to the background, the control's font.
TCanvas& StartPaint(TPaintBuffer& buffer, const TControl& control) {
    TCanvas& canvas = buffer.Canvas(control.Width(), control.Height());
    // The canvas outlives a single paint; without these resets the brush, pen and font of the last
    // one would carry over. The brush is left on the background colour for what is drawn next.
    canvas.Brush = TBrush{control.Color(), bsSolid};
    canvas.Pen = TPen{};
    canvas.FillRect(Rect(0, 0, control.Width(), control.Height()));
    canvas.Font.Assign(control.Font());
    return canvas;
}

} // namespace

TCustomControl::TCustomControl(TWinControl* parent) : TWinControl(parent, new TPaintingWidget(nullptr)) {
    // Set here and not passed to the widget's constructor, because FBuffer does not exist yet
    // while the base class is being built. Until then paintEvent finds an empty Render and draws
    // nothing.
    static_cast<TPaintingWidget*>(Handle())->Render = [this] {
        StartPaint(FBuffer, *this);
        Paint();
        return &FBuffer.Image();
    };
}

// Gives the same buffer that painting uses. What is drawn here outside a paint is cleared by
// StartPaint at the next one.
TCanvas& TCustomControl::Canvas() {
    TCanvas& canvas = FBuffer.Canvas(Width(), Height());
    return canvas;
}

TPaintBox::TPaintBox(TWinControl* parent) : TControl(parent, new TPaintingWidget(nullptr)) {
    static_cast<TPaintingWidget*>(Handle())->Render = [this] {
        StartPaint(FBuffer, *this);
        if (OnPaint) OnPaint(this);
        return &FBuffer.Image();
    };
}

TCanvas& TPaintBox::Canvas() {
    return FBuffer.Canvas(Width(), Height());
}

TShape::TShape(TWinControl* parent) : TControl(parent, new TPaintingWidget(nullptr)) {
    static_cast<TPaintingWidget*>(Handle())->Render = [this] {
        TCanvas& canvas = StartPaint(FBuffer, *this);
        canvas.Pen = FPen;
        canvas.Brush = FBrush;
        // The outline lies inside the bounds, half a pen wide from the edge.
        int x1 = FPen.Width / 2;
        int y1 = x1;
        // The size shrinks with the pen: at a width of 65 and a pen of 5, x1 is 2 and w is 61, so
        // the right edge passed on is 63.
        int w = Width() - FPen.Width + 1;
        int h = Height() - FPen.Width + 1;
        // For a pen of width 0 the formula would give one pixel too many, 66 for a width of 65.
        if (FPen.Width == 0) {
            w = Width();
            h = Height();
        }
        if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
            const int side = std::min(w, h);
            // Centres the figure along the longer side: 65 by 33 with a pen of 1 gives a side of
            // 33, with x1 at 16 and y1 at 0.
            x1 += (w - side) / 2;
            y1 += (h - side) / 2;
            w = h = side;
        }
        switch (FShape) {
        case stRectangle:
        case stSquare:
            canvas.Rectangle(x1, y1, x1 + w, y1 + h);
            break;
        case stRoundRect:
        case stRoundSquare: {
            // A quarter of the shorter side, rounded down: 8 for a figure of 65 by 33.
            const int corner = std::min(w, h) / 4;
            canvas.RoundRect(x1, y1, x1 + w, y1 + h, corner, corner);
            break;
        }
        case stEllipse:
        case stCircle:
            canvas.Ellipse(x1, y1, x1 + w, y1 + h);
            break;
        }
        return &FBuffer.Image();
    };
    SetBounds(0, 0, 65, 65);
}

void TShape::SetShape(TShapeType shape) {
    FShape = shape;
    Invalidate();
}
void TShape::SetPen(const TPen& pen) {
    FPen = pen;
    Invalidate();
}
void TShape::SetBrush(const TBrush& brush) {
    FBrush = brush;
    Invalidate();
}

TBevel::TBevel(TWinControl* parent) : TControl(parent, new TPaintingWidget(nullptr)) {
    static_cast<TPaintingWidget*>(Handle())->Render = [this] {
        TCanvas& canvas = StartPaint(FBuffer, *this);
        // Light is taken to fall from the top left, so a bright upper and a dark lower edge look
        // raised, and the reverse looks lowered.
        const TColor upper = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
        const TColor lower = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
        const int w = Width();
        const int h = Height();
        auto line = [&](TColor colour, int x1, int y1, int x2, int y2) {
            canvas.Pen.Color = colour;
            canvas.MoveTo(x1, y1);
            canvas.LineTo(x2, y2);
        };
        switch (FShape) {
        case bsBox:
            line(upper, 0, 0, w - 1, 0);
            line(upper, 0, 0, 0, h - 1);
            line(lower, w - 1, 0, w - 1, h - 1);
            line(lower, 0, h - 1, w - 1, h - 1);
            break;
        case bsFrame:
            // Two frames one pixel apart look like an etched groove: at 50 by 50 the shadow spans
            // 0 to 48 and the highlight 1 to 49. The highlight comes second and wins where they
            // cross. The style has no effect here.
            line(clBtnShadow, 0, 0, w - 2, 0);
            line(clBtnShadow, 0, 0, 0, h - 2);
            line(clBtnShadow, w - 2, 0, w - 2, h - 2);
            line(clBtnShadow, 0, h - 2, w - 2, h - 2);
            line(clBtnHighlight, 1, 1, w - 1, 1);
            line(clBtnHighlight, 1, 1, 1, h - 1);
            line(clBtnHighlight, w - 1, 1, w - 1, h - 1);
            line(clBtnHighlight, 1, h - 1, w - 1, h - 1);
            break;
        case bsTopLine:
            line(upper, 0, 0, w - 1, 0);
            line(lower, 0, 1, w - 1, 1);
            break;
        case bsBottomLine:
            line(upper, 0, h - 2, w - 1, h - 2);
            line(lower, 0, h - 1, w - 1, h - 1);
            break;
        case bsLeftLine:
            line(upper, 0, 0, 0, h - 1);
            line(lower, 1, 0, 1, h - 1);
            break;
        case bsRightLine:
            line(upper, w - 2, 0, w - 2, h - 1);
            line(lower, w - 1, 0, w - 1, h - 1);
            break;
        // Draws nothing of its own; only the background from StartPaint shows.
        case bsSpacer:
            break;
        }
        return &FBuffer.Image();
    };
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape) {
    FShape = shape;
    Invalidate();
}
void TBevel::SetStyle(TBevelStyle style) {
    FStyle = style;
    Invalidate();
}

// Offers each paint to the button first: the buffer is cleared and given the button's font, then
// PaintButton may draw on it. When that returns false the buffer is not shown and QToolButton
// paints as usual.
class TSpeedButtonWidget final : public QToolButton {
public:
    explicit TSpeedButtonWidget(TSpeedButton* button) : Button(button) {
        // A click leaves the focus where it is, so the field being edited is not left.
        setFocusPolicy(Qt::NoFocus);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        TCanvas& canvas = Button->FBuffer.Canvas(width(), height());
        canvas.Brush = TBrush{Button->Color(), bsSolid};
        canvas.Pen = TPen{};
        canvas.FillRect(Rect(0, 0, width(), height()));
        canvas.Font.Assign(Button->Font());
        if (Button->PaintButton(canvas))
            QPainter(this).drawImage(0, 0, Button->FBuffer.Image());
        else
            QToolButton::paintEvent(event);
    }

private:
    TSpeedButton* Button;
};

TSpeedButton::TSpeedButton(TWinControl* parent) : TControl(parent, new TSpeedButtonWidget(this)) {
    // Qt sends clicked for a click but not for setChecked, so SetDown can change the button
    // without running Click again.
    QObject::connect(static_cast<QToolButton*>(Handle()), &QToolButton::clicked, [this] { Click(); });
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetCaption(const std::string& caption) {
    FCaption = caption;
    static_cast<QToolButton*>(Handle())->setText(CaptionToQt(caption));
}

void TSpeedButton::SetFlat(bool flat) {
    FFlat = flat;
    static_cast<QToolButton*>(Handle())->setAutoRaise(flat);
    Invalidate();
}

void TSpeedButton::SetDown(bool down) {
    // A button with group index 0 belongs to no group and cannot stay down.
    if (FGroupIndex == 0) down = false;
    FDown = down;
    auto* button = static_cast<QToolButton*>(Handle());
    // Must come before setChecked, which Qt ignores on a button that is not checkable.
    button->setCheckable(FGroupIndex != 0);
    button->setChecked(down);
    // Releasing ends here, so the SetDown(false) calls on the siblings below do not search the
    // group again.
    if (!down || !Parent()) return;
    // Only one button of a group is down.
    if (TForm* form = GetParentForm(this)) {
        for (TControl* control : form->Components()) {
            auto* other = dynamic_cast<TSpeedButton*>(control);
            // A group is the same index on the same parent; equal indexes on two panels do not
            // affect each other.
            if (other && other != this && other->Parent() == Parent() && other->FGroupIndex == FGroupIndex &&
                other->FDown)
                other->SetDown(false);
        }
    }
}

bool TSpeedButton::MouseInControl() const {
    return Handle()->underMouse();
}

// Tells whether the button is being held down at the moment, not whether it stays down in its
// group, which is FDown.
bool TSpeedButton::Pressed() const {
    return static_cast<QToolButton*>(Handle())->isDown();
}

void TSpeedButton::Click() {
    // Qt has already toggled its own check mark by now, but FDown still holds the state before the
    // click and decides. A button that is down comes up only with FAllowAllUp; otherwise
    // SetDown(true) puts the check mark back. This runs before TControl::Click, so a click handler
    // sees the new state.
    if (FGroupIndex != 0) SetDown(FDown && FAllowAllUp ? false : true);
    TControl::Click();
}

// Returning false leaves the drawing to QToolButton.
bool TSpeedButton::PaintButton(TCanvas&) {
    return false;
}
