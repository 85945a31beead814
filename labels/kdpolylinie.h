// The polyline (open) and polygon (closed, filled) of the label designer: up to 3000 points in mm.
//
// Stream part (offsets from the tag byte), followed by the base part of TKdShape:
//   0 1 tag 'P'   1 1 Closed flag   2 4 int32 n   6 16n the points (x, y doubles)   6+16n 4 version
// A polyline of fewer than two points writes nothing, not even its tag.
#pragma once

#include "labels/kdrect.h"

#include <vector>

class TKdPolyLinie : public TKdShape {
public:
    static constexpr int32_t MaxPoints = 3000;

    explicit TKdPolyLinie(TLabelContainer* owner);
    // The designer's creation at a click: two equal points there, the click as the anchor.
    void PlaceAt(int x, int y);

    std::vector<TMmPoint> Points;
    bool Closed = false;
    // Vertex grips while selected; never stored.
    bool VertexGrips = false;

    // The dialog's "Linienbegrenzer": a selected polyline is selected anew, so its grips are rebuilt.
    void SetVertexGrips(bool on);

    int32_t PointCount() const { return static_cast<int32_t>(Points.size()); }
    // With grip (the designer's click): the new vertex gets its grip, disabled and hidden.
    void AddPointPx(int x, int y, bool withGrip = false);
    // Ignored once there are 3000 points.
    void AddPointMm(long double x, long double y, bool withGrip = false);
    // The grip of the dropped vertex goes with it.
    void RemoveLastPoint();

    long double GetLeftMm() const override;
    long double GetTopMm() const override;
    long double GetRightMm() const override;
    long double GetBottomMm() const override;
    void SetLeftMm(long double v) override;
    void SetTopMm(long double v) override;
    void SetRightMm(long double v) override;
    void SetBottomMm(long double v) override;
    void SetAngle(long double a) override;
    // The points alone carry the geometry: the edges are ignored.
    void SetBoundsMm(long double left, long double top, long double right, long double bottom) override;
    // A plain translation of the points, so that points without extent move by the delta too.
    void MoveByPixels(int dx, int dy) override;
    void DragCreateTo(int x, int y) override;
    void RecalcPixelsH() override;
    void RecalcPixelsV() override;
    void RecalcPixels() override;
    std::unique_ptr<TKdShape> CreateCopy(int x, int y, bool atPosition) const override;
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override;
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;

    void ApplyRotation();

private:
    void ComputePixelsH();
    void ComputePixelsV();
    void ApplyPixels();
};
