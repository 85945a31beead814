// The speed button of the coloured layout: a rounded rectangle in ButtonColour when flat, the
// platform's button otherwise.
#pragma once

#include "platform/vcl/extctrls.h"

class TVXRBtn : public TSpeedButton {
public:
    explicit TVXRBtn(TWinControl* parent);
    // The look helpers set it from the layout's button colour.
    TColor ButtonColour = RGB(255, 223, 170);

protected:
    bool PaintButton(TCanvas& canvas) override;
};
