// The one-pixel line that underlines a label and its input field and lines the label up with the
// field, in the coloured layout.
#pragma once

#include "platform/vcl/extctrls.h"

class TVXRLinie : public TShape {
public:
    explicit TVXRLinie(TWinControl* parent);
    TControl* OwnerLeft() const { return FOwnerLeft; }
    void SetOwnerLeft(TControl* control);
    TControl* OwnerRight() const { return FOwnerRight; }
    void SetOwnerRight(TControl* control);
    // Places the label and the line by the owners.
    void Arrange();

private:
    TControl* FOwnerLeft = nullptr;
    TControl* FOwnerRight = nullptr;
};
