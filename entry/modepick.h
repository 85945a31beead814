// The mode pick list "Modi" of the entry window's mode button: the 20 entries of ModePickList, the
// empty ones as empty lines, of which the operator picks the mode of the QSO.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <cstdint>

class Tauswahlmode : public TForm {
public:
    Tauswahlmode();
    ~Tauswahlmode() override;
    TLabel Label1{this};
    TListBox ListBox1{this};
    TButton btnUebernahme{this};

    void FormCreate();
    void ListBox1Click(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

    // The window while it is open (tests answer it through the responder).
    static inline Tauswahlmode* Active = nullptr;
};
