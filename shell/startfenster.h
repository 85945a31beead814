// The start window: the program's picture, two progress lines and a thin progress bar, shown while
// the main window is built.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

class TStartFenster : public TForm {
public:
    TStartFenster();
    TPaintBox Image1{this};
    TLabel Zeile1{this};
    TLabel Zeile2{this};
    TProgressBar progress{this};

private:
    void PaintPicture(TObject* Sender);
};
