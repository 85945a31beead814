// The question what to do with a QSO that already exists in the target logbook ("Einfügen von
// QSOs"). Its modal result is the answer: 1 überschreiben, 2 alle überschreiben, 3 überspringen,
// 4 alle überspringen, 5 hinzufügen, 6 alle hinzufügen, 7 abbrechen. The caller puts call, date and
// start time of the QSO found into Label1.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

class TEinfuegefrage : public TForm {
public:
    TEinfuegefrage();
    TLabel Label1{this};
    TLabel Label2{this};
    TButton btnUeberschreiben{this};
    TButton btnAlleUeberschreiben{this};
    TButton btnUeberspringen{this};
    TButton btnAlleUeberspringen{this};
    TButton btnHinzufuegen{this};
    TButton btnAlleHinzufuegen{this};
    TButton btnAbbrechen{this};

private:
    void Answer(int result);
    void FormClose(TObject* Sender, TCloseAction& Action);
    bool FAnswered = false;
};
