/*
 * Asks what to do with a QSO the target logbook already holds and gives the choice back as modal
 * result 1 to 7. Button clicks go through Answer, whose flag lets FormClose tell a choice from a
 * plain close.
 */
#include "exchange/einfuegefrage.h"

TEinfuegefrage::TEinfuegefrage() {
    SetName("Einfuegefrage");
    SetCaption("Einf\xFCgen von QSOs");
    SetPosition(poScreenCenter);
    SetClientSize(420, 196);
    Label1.SetName("Label1");
    Label1.SetBounds(16, 14, 388, 17);
    Label2.SetName("Label2");
    Label2.SetBounds(16, 36, 388, 17);
    Label2.SetCaption("QSO existiert bereits im Ziellogbuch");
    // Results 1, 3 and 5 decide one QSO, 2, 4 and 6 the same for all. "\xFC" ends its own literal
    // where "b" follows, since b is a hex digit and would extend the escape; g is not.
    const struct {
        TButton* Button;
        const char* Name;
        const char* Caption;
        int Left;
        int Top;
        int Result;
    } buttons[] = {
        {&btnUeberschreiben, "btnUeberschreiben",
         "\xFC"
         "berschreiben",
         16, 68, 1},
        {&btnAlleUeberschreiben, "btnAlleUeberschreiben",
         "alle \xFC"
         "berschreiben",
         214, 68, 2},
        {&btnUeberspringen, "btnUeberspringen",
         "\xFC"
         "berspringen",
         16, 100, 3},
        {&btnAlleUeberspringen, "btnAlleUeberspringen",
         "alle \xFC"
         "berspringen",
         214, 100, 4},
        {&btnHinzufuegen, "btnHinzufuegen", "hinzuf\xFCgen", 16, 132, 5},
        {&btnAlleHinzufuegen, "btnAlleHinzufuegen", "alle hinzuf\xFCgen", 214, 132, 6},
        {&btnAbbrechen, "btnAbbrechen", "abbrechen", 115, 164, 7},
    };
    for (const auto& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetBounds(b.Left, b.Top, 190, 26);
        b.Button->SetCaption(b.Caption);
        // Captured by value: the click comes after this local table is gone.
        const int result = b.Result;
        b.Button->OnClick = [this, result](TObject*) { Answer(result); };
    }
    OnClose = BindEvent(this, &TEinfuegefrage::FormClose);
}

void TEinfuegefrage::Answer(int result) {
    // Set before the result, so FormClose leaves a chosen 2 alone.
    FAnswered = true;
    SetModalResult(result);
}

// Closing the window without an answer must not read as "alle überschreiben" (the cancel result 2):
// it ends the transfer.
void TEinfuegefrage::FormClose(TObject*, TCloseAction&) {
    if (!FAnswered) SetModalResult(7);
}
