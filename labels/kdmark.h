// The selection frame of the designer: first a dashed blue rubber band drawn with the mouse, then the
// group of every object that lay wholly inside it. The group behaves like one object: its handles
// scale all members about the opposite edge, its cross and the frame itself move them, and the
// property bar shows and changes them together. Members stay ordinary objects of the sheet; the frame
// only lists them.
#pragma once

#include <memory>
#include <vector>

class TCanvas;
class TKdBlatt;
class TLabelContainer;
class TKdImage;
class TKdShape;

class TkdMark {
public:
    // At sheet pixel (X, Y), width and height 0: a rubber band.
    TkdMark(TKdBlatt* sheet, int X, int Y);
    // A new frame with the source's bounds, anchor, grab point and deferred values; no members.
    static std::unique_ptr<TkdMark> CreateCopy(TKdBlatt* sheet, const TkdMark& source);
    ~TkdMark();
    TkdMark(const TkdMark&) = delete;
    TkdMark& operator=(const TkdMark&) = delete;

    TKdBlatt* Sheet() const { return FSheet; }

    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Enabled = true;
    bool Visible = true;
    // Blue and dashed while a rubber band; clear once it has members.
    bool PenClear = false;
    bool Selected = false;
    bool Applying = false;
    int DeferredLeft = 0;
    int DeferredTop = 0;
    int DeferredHeight = 0;
    int DeferredWidth = 0;
    int AnchorX = 0;
    int AnchorY = 0;
    int GrabX = 0;
    int GrabY = 0;
    bool PixelsDeferred = false;
    std::vector<TKdShape*> Members;
    // Pictures of the group: they move, scale, copy and go with the drawing objects.
    std::vector<TKdImage*> Pictures;
    bool HasMembers() const { return !Members.empty() || !Pictures.empty(); }

    long double GetLeftMm() const;
    long double GetTopMm() const;
    long double GetRightMm() const;
    long double GetBottomMm() const;
    void SetLeftMm(long double v);
    void SetTopMm(long double v);
    void SetRightMm(long double v);
    void SetBottomMm(long double v);
    void MoveBy(int dx, int dy);
    void ShiftX(long double d);
    void ShiftY(long double d);
    void ApplyDeferred();
    void ScaleMemberPens(long double f);

    void CreateHandles();
    void UpdateHandles();
    void SetHandlesVisible(bool show);

    // X and Y relative to the sheet background.
    void StretchRubberBand(int X, int Y);
    // 0: no group (none or one object, which is then selected alone), 1: a group, 2: had members.
    int SelectInFrame();
    bool AddSelectedObject();
    // Copies of every member that can be copied, at the point or 10 pixels right and down.
    void CopyMembersFrom(const TkdMark& source, bool usePoint, int X, int Y);
    bool Contains(int left, int top, int height, int width) const;
    void SetSelected(bool value);
    void ShowMembers(bool show);
    void DeleteMembers();
    void ForgetMember(const TKdShape* shape);
    void ForgetPicture(const TKdImage* picture);
    // Re-parents every member (drawing objects and pictures) onto the container, in their stacking
    // order. The frame itself and its handles belong to the sheet and stay there.
    void MoveToParent(TLabelContainer* newParent);

    void ShowGroupPropertyState();
    void ShowGroupValues();
    void ApplyGroupProperties();

    // The frame drag: pressed at sheet pixel (X, Y); dragged over (X, Y); ended.
    void FrameMouseDown(int X, int Y);
    void FrameEndDrag();

    bool ContainsPoint(int X, int Y) const {
        return X >= Left && X < Left + Width && Y >= Top && Y < Top + Height;
    }
    void Paint(TCanvas& canvas) const;

private:
    // Scales every member's x (or y) edges about `pivot` by d over the extent and sets them in the
    // order that keeps each member's extent positive.
    void ScaleMembers(bool horiz, long double pivot, long double d, long double extent, bool aboutLow);
    void AfterEdgeChange(bool horiz);
    TKdBlatt* FSheet;
};
