// Controls that draw themselves on a canvas: the custom control of in-house components, the paint
// box, shapes, bevels and speed buttons.
//
// A painting control draws into an image the size of the control, filled with its Color first (the
// parent's, for the transparent kinds), which is then put on screen. Canvas() stays usable outside
// painting, for text measures.
#pragma once

#include "platform/vcl/controls.h"

#include <memory>

class QImage;
class QWidget;

// The image a painting control draws into, and its canvas.
class TPaintBuffer {
public:
    TPaintBuffer();
    ~TPaintBuffer();
    // The canvas over an image of width x height, made anew when the size changed.
    TCanvas& Canvas(int width, int height);
    const QImage& Image() const { return *FImage; }

private:
    std::unique_ptr<QImage> FImage;
    std::unique_ptr<TCanvas> FCanvas;
};

// The base of in-house controls: a window control that paints itself in Paint().
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TWinControl* parent);
    TCanvas& Canvas();

protected:
    virtual void Paint() {}

private:
    friend class TPaintingWidget;
    TPaintBuffer FBuffer;
};

// A plain area whose owner draws it in OnPaint.
class TPaintBox : public TControl {
public:
    explicit TPaintBox(TWinControl* parent);
    TCanvas& Canvas();
    TNotifyEvent OnPaint;

private:
    TPaintBuffer FBuffer;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TControl {
public:
    explicit TShape(TWinControl* parent);
    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType shape);
    const TPen& Pen() const { return FPen; }
    void SetPen(const TPen& pen);
    const TBrush& Brush() const { return FBrush; }
    void SetBrush(const TBrush& brush);

private:
    TShapeType FShape = stRectangle;
    TPen FPen;
    TBrush FBrush;
    TPaintBuffer FBuffer;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// A sunken or raised frame or line, for grouping.
class TBevel : public TControl {
public:
    explicit TBevel(TWinControl* parent);
    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle style);

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
    TPaintBuffer FBuffer;
};

// A button without focus. With a GroupIndex it stays down when clicked, and the other buttons of its
// group and parent come up; AllowAllUp lets a second click bring it up.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TWinControl* parent);
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    bool Flat() const { return FFlat; }
    void SetFlat(bool flat);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent) { FTransparent = transparent; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int index) { FGroupIndex = index; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool allow) { FAllowAllUp = allow; }
    bool Down() const { return FDown; }
    void SetDown(bool down);
    // The mouse is over the button, or the button is pressed.
    bool MouseInControl() const;
    bool Pressed() const;
    void Click() override;

protected:
    // A button that paints itself returns true and paints on canvas; false leaves the platform's look.
    virtual bool PaintButton(TCanvas& canvas);

private:
    friend class TSpeedButtonWidget;
    std::string FCaption;
    bool FFlat = false;
    bool FTransparent = false;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FDown = false;
    TPaintBuffer FBuffer;
};
