// The drawing objects that keep their geometry as an axis-parallel box: the ellipse with its arc and
// pie, the straight line, the cross and the coil. The box is not in their stream parts; the base
// part's four edges restore it.
//
// Stream parts (offsets from the tag byte), each followed by the base part of TKdShape:
//   ellipse 'C':  0 tag, 1 ArcOnly flag, 2 ArcAngle1 double, 10 ArcAngle2 double, 18 version int32
//   line    'L':  0 tag, 1 Rising byte (0/1, kept as read), 2 version int32
//   cross   'Z':  0 tag, 1 CrossAngleH double, 9 CrossAngleV double, 17 version int32
//   coil    'S':  0 tag, 1 CoilAngleH double, 9 CoilAngleV double, 17 Windings double, 25 version int32
// The versions are written as 7 and not evaluated.
#pragma once

#include "labels/kdshape.h"

class TKdBoxShape : public TKdShape {
public:
    using TKdShape::TKdShape;

    long double BoxTop = 0;
    long double BoxHeight = MinBoxExtent;
    long double BoxLeft = 0;
    long double BoxWidth = MinBoxExtent;
    static constexpr long double MinBoxExtent = 0.000001L;

    long double GetLeftMm() const override { return BoxLeft; }
    long double GetTopMm() const override { return BoxTop; }
    long double GetRightMm() const override { return BoxLeft + BoxWidth; }
    long double GetBottomMm() const override { return BoxTop + BoxHeight; }
    void SetLeftMm(long double v) override;
    void SetTopMm(long double v) override;
    void SetRightMm(long double v) override;
    void SetBottomMm(long double v) override;
    // The designer's creation at a pointer pixel; the control's pixel position becomes the anchor.
    virtual void PlaceAt(int x, int y);

protected:
    void CopyBoxFrom(const TKdBoxShape& source);
};

class TkdCircle : public TKdBoxShape {
public:
    using TKdBoxShape::TKdBoxShape;
    // Radians from the horizontal axis toward positive y (clockwise on the label); both 0, or any
    // pair summing to exactly 0, is the full ellipse.
    long double ArcAngle1 = 0;
    long double ArcAngle2 = 0;
    // "Kreisbogen": the arc only; otherwise a filled pie.
    bool ArcOnly = false;

    bool IsFullEllipse() const { return ArcAngle1 + ArcAngle2 == 0; }
    // The pointer at sheet pixel (x, y) sets angle 1 or 2 (an arc grip); equal angles give the full
    // ellipse again.
    void ArcAngleFromGrip(int tag, int x, int y);
    std::unique_ptr<TKdShape> CreateCopy(int x, int y, bool atPosition) const override;
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override;
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;
};

class TKdLinie : public TKdBoxShape {
public:
    using TKdBoxShape::TKdBoxShape;
    // 0: top-left to bottom-right; 1: bottom-left to top-right. Stored as the byte it is.
    uint8_t Rising = 0;

    void DragCreateTo(int x, int y) override;
    // The control is widened across a steep line (heightened across a flat one) by the pen.
    void RecalcPixelsH() override;
    void RecalcPixelsV() override;
    std::unique_ptr<TKdShape> CreateCopy(int x, int y, bool atPosition) const override;
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override;
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;

private:
    void ApplyRecalcedBounds();
};

class TkdKKreuz : public TKdBoxShape {
public:
    using TKdBoxShape::TKdBoxShape;
    // Degrees as typed; kept and stored, but the cross is drawn without them.
    long double CrossAngleH = 0;
    long double CrossAngleV = 0;

    // A new cross spans 20 x 20 screen pixels from the pointer.
    void PlaceAt(int x, int y) override;
    std::unique_ptr<TKdShape> CreateCopy(int x, int y, bool atPosition) const override;
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override;
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;
};

class TKdSpule : public TKdBoxShape {
public:
    using TKdBoxShape::TKdBoxShape;
    // Degrees: the horizontal angle shears the loops, the vertical one flattens them.
    long double CoilAngleH = 90;
    long double CoilAngleV = 45;
    long double Windings = 4;

    std::unique_ptr<TKdShape> CreateCopy(int x, int y, bool atPosition) const override;
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override;
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;
};
