// The information dialogs of the help menu: the program's information, its copyright notices and the
// maker's service page.
#pragma once

#include "components/vxrbtn.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

class TInfo : public TForm {
public:
    TInfo();
    TLabel lProgramm{this};
    TLabel lVersion{this};
    TLabel lCopyrightZeile{this};
    TLabel lDank{this};
    TVXRBtn VXRBtn1{this};
    TVXRBtn VXRBtn2{this};
    TVXRBtn VXRBtn4{this};
    void BitBtn3Click(TObject* Sender);
    void BitBtn4Click(TObject* Sender);
    void VXRBtn4Click(TObject* Sender);
};

class TCopyright : public TForm {
public:
    TCopyright();
    TListBox ListBox1{this};
    TButton BitBtn1{this};
};

class Tsoftware : public TForm {
public:
    Tsoftware();
    TPageControl PageControl1{this};
    TTabSheet TabSheet1{&PageControl1};
    TLabel lKontakt{&TabSheet1};
    TButton BitBtn1{this};
    TButton BitBtn2{this};
    void BitBtn2Click(TObject* Sender);
};

// Shows the information dialog modally.
void ShowInfoDialog();
