// The handles of the selected object on the drawing sheet: TKdEcke, the small black squares that
// resize (positions 1 to 8 around the owner, 9 and 10 the two ends of a straight line), and TKdKreuz,
// the cross at the centre that moves the whole owner.
//
// A handle belongs to one owner, a drawing object or the selection frame; the sheet keeps the handles
// (kdblatt.h) and frees them with their owner. Handles work in sheet pixels, owners in millimetres;
// every conversion is for the screen and as a position.
//
// Offsets from the pointer to the edge a resize handle moves (the handle lies 3 pixels outside):
//   1 (+10,+10)  2 (-3,+10)  3 (-3,-3)  4 (+10,-3)  5 (-,+10)  6 (-3,-)  7 (-,-3)  8 (+10,-)  9/10 (0,0)
#pragma once

#include "platform/vcl/graphics.h"

class TCanvas;
class TKdBlatt;
class TKdImage;
class TKdPlatzhalter;
class TKdPolyLinie;
class TKdShape;
class TkdMark;

class TKdGrip {
public:
    TKdGrip(TKdBlatt* sheet, TKdShape* shape, TkdMark* frame, int width, int height);
    // A handle of a picture, which is no drawing object and keeps its own geometry.
    TKdGrip(TKdBlatt* sheet, TKdImage* image, int width, int height);
    virtual ~TKdGrip() = default;
    TKdGrip(const TKdGrip&) = delete;
    TKdGrip& operator=(const TKdGrip&) = delete;

    TKdBlatt* Sheet() const { return FSheet; }
    TKdShape* OwnerShape() const { return FShape; }
    TkdMark* OwnerFrame() const { return FFrame; }
    TKdImage* OwnerImage() const { return FImage; }
    const void* Owner() const;

    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Enabled = true;
    bool Visible = true;
    // The position number of a resize handle; 0 for the cross.
    int Tag = 0;

    bool ContainsPoint(int X, int Y) const {
        return X >= Left && X < Left + Width && Y >= Top && Y < Top + Height;
    }
    virtual void PlaceOnOwner() = 0;
    // One drag step with the pointer in sheet pixels.
    virtual void DragTo(int X, int Y) = 0;
    virtual void HandleMouseDown() = 0;
    // The drag ended; hasTarget false when it was dropped where nothing accepts it. X and Y are the
    // drop point in sheet pixels.
    virtual void HandleEndDrag(bool hasTarget, int X, int Y) = 0;
    virtual void Paint(TCanvas& canvas) const = 0;

protected:
    // The owner's edges in sheet pixels.
    void OwnerPixels(int& l, int& t, int& r, int& b) const;
    long double PixToMm(int pixels, bool horiz) const;
    long double OwnerLeftMm() const;
    long double OwnerTopMm() const;
    long double OwnerRightMm() const;
    long double OwnerBottomMm() const;
    void SetOwnerLeftMm(long double v);
    void SetOwnerTopMm(long double v);
    void SetOwnerRightMm(long double v);
    void SetOwnerBottomMm(long double v);
    void SetOwnerDeferred(bool deferred);
    void ApplyOwnerBounds();
    void SetOwnerHandlesVisible(bool show);

private:
    TKdBlatt* FSheet;
    TKdShape* FShape;
    TkdMark* FFrame;
    TKdImage* FImage = nullptr;
};

class TKdEcke : public TKdGrip {
public:
    TKdEcke(TKdBlatt* sheet, TKdShape* shape, TkdMark* frame, int position);
    TKdEcke(TKdBlatt* sheet, TKdImage* image, int position);

    void PlaceOnOwner() override;
    void DragTo(int X, int Y) override;
    void HandleMouseDown() override;
    void HandleEndDrag(bool hasTarget, int X, int Y) override;
    void Paint(TCanvas& canvas) const override;
    // The first handle of the same owner with that position.
    TKdEcke* FindSiblingHandle(int position) const;

private:
    void CornerStep(long double nx, long double ny);
    void EdgeStep(int X, int Y);
    void EndPointStep(long double nx, long double ny);
};

class TKdKreuz : public TKdGrip {
public:
    TKdKreuz(TKdBlatt* sheet, TKdShape* shape, TkdMark* frame);

    void PlaceOnOwner() override;
    void DragTo(int X, int Y) override;
    void HandleMouseDown() override;
    void HandleEndDrag(bool hasTarget, int X, int Y) override;
    void Paint(TCanvas& canvas) const override;
};

// The small white circles that move one value of their drawing object: the corner rounding of a
// rectangle (TKdRundung, tags 1 to 8 at the points where a corner's arc meets a side) and the two
// angles of an ellipse's arc (TKdArcEck, tags 1 and 2). Only a drag over the grip's own object moves
// the value live; the drop always does.
class TKdPointGrip : public TKdGrip {
public:
    TKdPointGrip(TKdBlatt* sheet, TKdShape* shape, int tag);

    void PlaceOnOwner() override;
    void DragTo(int X, int Y) override;
    void HandleMouseDown() override;
    void HandleEndDrag(bool hasTarget, int X, int Y) override;
    void Paint(TCanvas& canvas) const override;
};

class TKdRundung : public TKdPointGrip {
public:
    using TKdPointGrip::TKdPointGrip;
};

class TKdArcEck : public TKdPointGrip {
public:
    using TKdPointGrip::TKdPointGrip;
};

// A vertex grip of a polyline: a white circle of 5 x 5 pixels on the vertex whose 1-based number is
// its Tag. Dragging it moves that one point; the polyline's box follows the points.
class TkdPLEcke : public TKdGrip {
public:
    TkdPLEcke(TKdBlatt* sheet, TKdPolyLinie* polyline, int vertex);

    TKdPolyLinie* Polyline() const;
    void PlaceOnOwner() override;
    void DragTo(int X, int Y) override;
    void HandleMouseDown() override;
    void HandleEndDrag(bool hasTarget, int X, int Y) override;
    void Paint(TCanvas& canvas) const override;
};

// A font-size handle of a placeholder (numbers 1 to 8: the four corners from the top left clockwise,
// then the middles of the top, right, bottom and left side of the text's extent). Like the point
// grips it follows live only over its own placeholder; the drop always sets the size.
class TKdPHEcke : public TKdPointGrip {
public:
    TKdPHEcke(TKdBlatt* sheet, TKdPlatzhalter* placeholder, int number);

    TKdPlatzhalter* Placeholder() const;
    void PlaceOnOwner() override;
    // The drop of the handle at (X, Y) sheet pixels.
    void DragTo(int X, int Y) override;
    void HandleMouseDown() override;
    void HandleEndDrag(bool hasTarget, int X, int Y) override;
    void Paint(TCanvas& canvas) const override;
};

// The offset of a resize position from the pointer to its edge (0 where the position has none).
void GripOffset(int position, int& dx, int& dy);

// The handles of a drawing object on its sheet (8 resize handles and the cross; the two end handles
// and the cross for a straight line; 8 resize handles for a text), placed and shown.
void ShowShapeHandles(TKdShape* shape);
// The eight resize handles of a picture on its sheet, placed and shown.
void ShowImageHandles(TKdImage* image);
// A polyline's vertex grip for its last point, disabled and hidden (the designer's point by point
// construction); nothing off the sheet.
void AddVertexGrip(TKdPolyLinie* polyline);
// After the last point was dropped: the polyline's handles are built again, as visible as they were.
void RebuildPolylineHandles(TKdPolyLinie* polyline);
void UpdateOwnerHandles(TKdBlatt* sheet, const void* owner);
void SetOwnerHandlesVisible(TKdBlatt* sheet, const void* owner, bool show);
