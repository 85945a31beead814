// The progress windows "Datensicherung": TBackRestAusgabeQv3 (four labels, the copy animation and a
// bar of 27 steps) for the floppy sets and the directory copy, TFortschrittAusgabe (one label and a
// bar in percent) for the autobackup. Neither has behaviour of its own.
#pragma once

#include "exchange/copyprogress.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

class TBackRestAusgabeQv3 : public TForm {
public:
    TBackRestAusgabeQv3();
    TPaintBox Animate1{this};
    TLabel Label1{this};
    TLabel Label2{this};
    TLabel Label3{this};
    TLabel Label4{this};
    TProgressBar ProgressBar1{this};
    // Moves the animation on by one picture and draws it at once.
    void Advance();
    int Frame = 0;

private:
    void Animate1Paint(TObject* sender);
};

class TFortschrittAusgabe : public TForm {
public:
    TFortschrittAusgabe();
    TLabel Label1{this};
    TProgressBar ProgressBar1{this};
};

// Installed as OpenCopyProgressHook by the program.
std::unique_ptr<TCopyProgress> OpenCopyProgressWindow(const TCopyProgressTexts& texts);
