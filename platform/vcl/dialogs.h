// The font dialog. Like every dialog it runs through the responder (as the modal window
// "TFontDialog"), so tests answer it in their script.
#pragma once

#include "platform/vcl/graphics.h"

class TFontDialog {
public:
    // The font shown at the start and, after OK, the font chosen.
    TFont Font;
    // True when the operator chose a font.
    bool Execute();
};
