// The passive parts of the designer's drawing surface: the label outline TKdEtik (a white rounded
// rectangle of the label's size, with an optional grid of dots), the background TKdPuli that fills the
// sheet behind everything, and the millimetre rulers TKdLineal above and left of the sheet.
//
// Outline and background are no widgets: the sheet (kdblatt.h) keeps them with pixel bounds in its
// own client coordinates and paints them first. A length of m millimetres is m x ppi x Zoom / 2540
// pixels.
#pragma once

#include "platform/vcl/extctrls.h"

#include <string>
#include <vector>

class TKdBlatt;
class TCanvas;

// The background shape; only notices that it moved (the sheet scrolled or was resized).
class TKdPuli {
public:
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    // Bounds at the last painting.
    int LastLeft = 0;
    int LastTop = 0;
    int LastHeight = 0;
    int LastWidth = 0;

    void SetBounds(int left, int top, int width, int height);
    // After painting: true when the bounds differ from those of the last painting (the rulers then
    // repaint); the bounds are remembered.
    bool NoteMoved();
};

class TKdEtik {
public:
    explicit TKdEtik(TKdBlatt* sheet) : FSheet(sheet) {}

    // Pixel bounds on the sheet.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    long double TopMm = 0;
    long double LeftMm = 0;
    long double WidthMm = 0;
    long double HeightMm = 0;
    double GridSpacing = 10.0;

    bool Gitter() const { return FGitter; }
    bool Fadenkreuz() const { return FFadenkreuz; }
    void SetGitter(bool value);
    void SetFadenkreuz(bool value);
    void SetBounds(int left, int top, int width, int height);

    void RecalcTopMm();
    void RecalcLeftMm();
    int TopPx() const;
    int LeftPx() const;
    int HeightPx() const;
    int WidthPx() const;

    // The outline and its grid, on the sheet's canvas at the outline's place.
    void Paint(TCanvas& canvas) const;

private:
    TKdBlatt* FSheet;
    bool FGitter = false;
    bool FFadenkreuz = false;
};

// The grid dots inside an outline, relative to its top-left corner; none when a step is 1 pixel or
// less or the zoom is 0.
std::vector<TPoint> GridDotPositions(long double widthMm, long double heightMm, double spacing, double zoom,
                                     int ppiX, int ppiY);

// The ruler step: the smallest of 0.01, 0.1, 1, 10, ... mm that is at least 3 pixels long.
void RulerStep(int ppi, double zoom, double& stepMm, double& stepPx);
// The text of a tenth tick at v millimetres ("20" at 20 mm).
std::string RulerTickLabel(double v);

struct TRulerTick {
    int Pos = 0;       // pixels along the ruler
    int Length = 0;    // 5, 7 or 8
    std::string Label; // every tenth tick
};

class TKdLineal : public TCustomControl {
public:
    // vertical: the ruler left of the sheet (LinealLinks); else the one above it (LinealOben).
    TKdLineal(TWinControl* parent, bool vertical);

    bool Vertical() const { return FVertical; }
    double LastZoom = 0;
    double StepMmH = 0;
    double StepMmV = 0;
    double StepPxH = 0;
    double StepPxV = 0;
    TKdBlatt* Sheet = nullptr;
    // The cross-hair marker, created on first use.
    TShape* Marker() const { return FMarker.get(); }

    // Recomputes the steps when the zoom changed since the last time.
    void UpdateSteps();
    // The ticks as painted (after UpdateSteps); empty without sheet or zoom.
    std::vector<TRulerTick> Ticks();
    void SetCrossHair(int X, int Y);

protected:
    void Paint() override;

private:
    bool FVertical;
    std::unique_ptr<TShape> FMarker;
};
