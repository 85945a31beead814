#include "shell/startfenster.h"

TStartFenster::TStartFenster() {
    SetName("StartFenster");
    SetCaption("Quorvante");
    SetClientSize(500, 350);
    Zeile1.SetBounds(10, 306, 480, 16);
    Zeile2.SetBounds(10, 324, 480, 16);
    progress.SetBounds(10, 343, 480, 6);
    progress.SetMin(0);
    progress.SetMax(100);
    progress.Hide();
    Zeile1.SetCaption("");
    Zeile2.SetCaption("");
}
