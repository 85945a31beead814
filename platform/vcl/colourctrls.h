// The colour dialog. Like every dialog it runs through the responder (as the modal window
// "TColorDialog"), so tests answer it in their script and set Color in their answer.
#pragma once

#include "platform/vcl/graphics.h"

class TColorDialog {
public:
    // The colour shown at the start and, after OK, the colour chosen (0x00BBGGRR).
    TColor Color = clBlack;
    // True when the operator chose a colour; a cancelled dialog leaves Color as it was.
    bool Execute();
};
