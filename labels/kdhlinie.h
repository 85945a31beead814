// The guide line: a horizontal or vertical aid across the designer's sheet. It is stored with the
// design but drawn only on the sheet; on every other container it is loaded invisible.
//
// Stream part (offsets from the tag byte), followed by the base part of TKdShape:
//   0 1 tag 'E'   1 1 Horizontal (plain byte: 1 horizontal, 0 vertical)   2 4 version int32 (7)
#pragma once

#include "labels/kdboxshapes.h"

// What the guide line needs of the drawing sheet, installed by the sheet; while a member is
// nullptr the guide line keeps its own converted bounds.
struct TGuideLineSheetHooks {
    // The sheet's background shape in sheet pixels.
    TRect (*Background)(TLabelContainer* sheet) = nullptr;
    // The label outline in mm: left, top, width, height.
    void (*Outline)(TLabelContainer* sheet, long double& left, long double& top, long double& width,
                    long double& height) = nullptr;
};
extern TGuideLineSheetHooks GuideLineSheetHooks;

class TKdHilfsLinie : public TKdBoxShape {
public:
    // horizontal: 1 horizontal, 0 vertical; the loader passes 255 and leaves the geometry to the
    // stream part.
    TKdHilfsLinie(TLabelContainer* owner, uint8_t horizontal);
    // The designer's menu commands: at sheet pixel row y (horizontal) or column x (vertical).
    void PlaceAt(int x, int y) override;

    uint8_t Horizontal = 255;

    void SetSelected(bool value) override;
    void DragCreateTo(int x, int y) override;
    // Dragged, the line moves only across itself.
    void MoveByPixels(int dx, int dy) override;
    void RecalcPixelsH() override;
    void RecalcPixelsV() override;
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override;
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;
    // Never part of the selection frame, but a click selects it, so that it can be moved, positioned
    // and deleted.
    bool CanSelect() const override { return false; }
    bool CanClickSelect() const override { return !SymbolMember && Enabled && Visible; }
    bool SheetOnly() const override { return true; }

private:
    bool OnSheet() const { return OwnerKind() == TLabelContainerKind::Sheet; }
    void ApplyPixels(bool horizontalPair);
};
