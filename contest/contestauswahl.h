// The contest chooser of the main menu's "Contestlogs": a list of contests; the chosen one opens the
// contest module window of its code.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

class Tcontestauswahl : public TForm {
public:
    Tcontestauswahl();

    TLabel lTitel{this};
    TListBox Liste{this};
    TButton btnOK{this};
    TButton btnAbbruch{this};
    TButton btnHilfe{this};

    void FormCreate(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void ListeClick(TObject* Sender);
    void ListeDblClick(TObject* Sender);
    void btnOKClick(TObject* Sender);

    // Until an entry is clicked, Enter is "Abbruch".
    bool OkIsDefault = false;
};

// The chooser, modal; the program's way into the contest module.
void ShowContestChooser();
