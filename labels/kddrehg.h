// The rotation overlay of the designer: a knob beside the selected drawing object, joined to its
// centre by a thin blue line. Dragging the knob about the centre turns the object by the angle the
// knob moved through. Angles are radians in sheet pixels, clockwise on the screen, 0 to 2 pi.
#pragma once

class TCanvas;
class TKdBlatt;
class TKdShape;

struct TKnob {
    int Left = 0;
    int Top = 0;
    int Width = 6;
    int Height = 6;
};

class TkdDrehung {
public:
    // Lays the overlay over the whole sheet and places the knob beside the target.
    TkdDrehung(TKdBlatt* sheet, TKdShape* target);
    // Resumes the sheet's scroll range and shows the target's handles again.
    ~TkdDrehung();
    TkdDrehung(const TkdDrehung&) = delete;
    TkdDrehung& operator=(const TkdDrehung&) = delete;

    TKdShape* Target() const { return FTarget; }
    TKnob Knob;
    // The overlay's bounds: the sheet's client area.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool KnobContains(int X, int Y) const {
        return X >= Knob.Left && X < Knob.Left + Knob.Width && Y >= Knob.Top && Y < Knob.Top + Knob.Height;
    }
    // One rotation step; X and Y relative to the sheet's background, which scrolls with the label.
    // Returns the Accept of the drag-over.
    bool RotateDragOver(bool sourceIsKnob, int X, int Y);
    void Paint(TCanvas& canvas) const;

private:
    void TargetCentre(int& cx, int& cy) const;
    TKdBlatt* FSheet;
    TKdShape* FTarget;
};

// The angle of (dx, dy) from the positive x axis, clockwise on the screen, 0 to 2 pi.
long double KnobAngle(int dx, int dy);
