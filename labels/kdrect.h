// The rectangle of the label designer: four corners in millimetres that carry any rotation, with
// optional rounded corners.
//
// Stream part (offsets from the tag byte), followed by the base part of TKdShape:
//   0  1  tag 'R'                     35 8  P3 x     59 8  P4 y
//   1  1  Rotated flag                43 8  P3 y     67 8  CornerRadius (mm)
//   2  1  Skewed flag                 51 8  P4 x     75 4  version int32 (written 7, not evaluated)
//   3  8  P1 x    11 8  P1 y    19 8  P2 x    27 8  P2 y
#pragma once

#include "labels/kdshape.h"

struct TMmPoint {
    long double X = 0;
    long double Y = 0;
};

// The four corners of a box that may be rotated (rectangle, text box): P1..P4 around the outline.
using TMmCorners = TMmPoint[4];

long double CornersLeft(const TMmCorners& c);
long double CornersTop(const TMmCorners& c);
long double CornersRight(const TMmCorners& c);
long double CornersBottom(const TMmCorners& c);
// Moves one edge of the enclosing box by d mm, scaling every corner from the opposite edge, so a
// rotated box keeps its shape; the edge never crosses the opposite one. A box without extent is
// opened to 0.000001 mm when it lies at 0, else only the edge's two corners move. True when the
// corners were scaled.
bool MoveCornersLeftEdge(TMmCorners& c, long double d);
bool MoveCornersTopEdge(TMmCorners& c, long double d);
bool MoveCornersRightEdge(TMmCorners& c, long double d);
bool MoveCornersBottomEdge(TMmCorners& c, long double d);

class TkdRect : public TKdShape {
public:
    explicit TkdRect(TLabelContainer* owner);
    // The designer's creation at a pointer pixel: a rectangle 0.000001 mm wide and high there, the
    // control's pixel position as the anchor of DragCreateTo.
    void PlaceAt(int x, int y);

    // Set once a non-zero angle was applied; never cleared.
    bool Rotated = false;
    // A rotated rectangle stretched at its right or bottom edge by more than 1 mm; hides the grips.
    bool Skewed = false;
    // P1..P4 around the outline; a new rectangle: top-left, top-right, bottom-right, bottom-left.
    TMmPoint Corners[4];
    long double CornerRadius = 0;

    long double GetLeftMm() const override;
    long double GetTopMm() const override;
    long double GetRightMm() const override;
    long double GetBottomMm() const override;
    void SetLeftMm(long double v) override;
    void SetTopMm(long double v) override;
    void SetRightMm(long double v) override;
    void SetBottomMm(long double v) override;
    void SetAngle(long double a) override;
    std::unique_ptr<TKdShape> CreateCopy(int x, int y, bool atPosition) const override;
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override;
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;

    void MoveLeftEdge(long double d);
    void MoveTopEdge(long double d);
    void MoveRightEdge(long double d);
    void MoveBottomEdge(long double d);
    // Turns the corners about their centre by Angle, then stores angle 0.
    void ApplyRotation();
    // CornerRadius at most half of every side.
    void LimitCornerRadius();
    // The radius from a rounding grip (tag 1..8) dragged to sheet pixel (x, y).
    void CornerRadiusFromGrip(int tag, int x, int y);
};

// Moves a copy made by CreateCopy: to pixel (x, y), or 10 pixels right and down.
void PlaceCopy(TKdShape& copy, const TKdShape& source, int x, int y, bool atPosition);
