// A thin bar between two controls that the operator drags with the mouse to share the room between
// them. The bar follows the mouse while the left button is held (within MinPosition and
// MaxPosition) and reports its new place once, when the button is let go; the owner then lays the
// controls out. A vertical bar moves left and right, a horizontal one up and down. GUI thread only.
//
// Use:
//   Splitter.SetBounds(leftWidth, top, 3, height);
//   Splitter.OnMoved = [this](TObject*) { LeftWidth = Splitter.Left(); Layout(); };
#pragma once

#include "platform/vcl/controls.h"

#include <memory>

class TSplitter : public TControl {
public:
    explicit TSplitter(TWinControl* parent);
    ~TSplitter() override;
    TSplitter(const TSplitter&) = delete;
    TSplitter& operator=(const TSplitter&) = delete;

    // Vertical (the default): the bar stands upright and moves along x.
    bool Vertical() const { return FVertical; }
    void SetVertical(bool vertical);
    // The bar's place along its axis (Left or Top).
    int Position() const { return FVertical ? Left() : Top(); }
    // Limits of the place while dragging, in the parent's coordinates.
    int MinPosition = 0;
    int MaxPosition = 1 << 20;

    // The mouse was let go after the bar had moved.
    TNotifyEvent OnMoved;

private:
    class TDragFilter;
    std::unique_ptr<TDragFilter> FFilter;
    bool FVertical = true;
};
