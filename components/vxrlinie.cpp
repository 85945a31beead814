/*
 * Places a one-pixel line under one or two owner controls. Each setter stores its control and runs
 * Arrange at once, which chooses the pen colour, moves the left owner and sets the line's bounds.
 * The owners are plain pointers and are not owned.
 */
#include "components/vxrlinie.h"

#include "platform/vcl/stdctrls2.h"

TVXRLinie::TVXRLinie(TWinControl* parent) : TShape(parent) {}

void TVXRLinie::SetOwnerLeft(TControl* control) {
    FOwnerLeft = control;
    Arrange();
}

void TVXRLinie::SetOwnerRight(TControl* control) {
    FOwnerRight = control;
    Arrange();
}

void TVXRLinie::Arrange() {
    TPen pen = Pen();
    pen.Color = PaletteRGB(239, 239, 239);
    // On a white panel or group box light grey would vanish.
    const bool frame = dynamic_cast<TPanel*>(Parent()) || dynamic_cast<TGroupBox*>(Parent());
    if (frame && Parent()->Color() == clWhite) pen.Color = clSilver;
    SetPen(pen);
    auto place = [this](int left, int top, int width) {
        // Bounds are set only when something differs, which spares needless moves.
        if (Left() != left || Top() != top || Width() != width || Height() != 1)
            SetBounds(left, top, width, 1);
    };
    if (FOwnerLeft && FOwnerRight) {
        // Centres the label on the field: a field at 100 with height 24 and a label of height 16
        // give 104.
        const int labelTop = FOwnerRight->Top() + (FOwnerRight->Height() - FOwnerLeft->Height()) / 2;
        if (FOwnerLeft->Top() != labelTop) FOwnerLeft->SetTop(labelTop);
        place(FOwnerLeft->Left(), FOwnerRight->Top() + FOwnerRight->Height() - 1,
              FOwnerRight->Left() + FOwnerRight->Width() - FOwnerLeft->Left());
    } else if (FOwnerLeft) {
        // Without a field the line keeps its own Top.
        place(FOwnerLeft->Left(), Top(), FOwnerLeft->Width() + 10);
    } else if (FOwnerRight) {
        place(FOwnerRight->Left() - 10, FOwnerRight->Top() + FOwnerRight->Height() - 1,
              FOwnerRight->Width() + 10);
    } else if (Height() != 1) {
        SetHeight(1);
    }
    Repaint();
}
