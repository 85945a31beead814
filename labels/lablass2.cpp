/*
 * Asks whether the new design goes on a label sheet or a single card, lets the user pick one,
 * previews it and completes the record step 1 created. The captions of lEtikette and lKarte are
 * the state of the dialog: the chosen key stands in one of them, the paint handler draws from it
 * and "Weiter" stores it. The form deletes nothing itself; step 1 reads the modal result mrOk,
 * mrNo or mrCancel and acts on it.
 */
#include "labels/lablass2.h"

#include "core/responder.h"
#include "labels/etwin.h"
#include "labels/kartwin.h"
#include "labels/lablass1.h"
#include "labels/lablproc.h"

#include <algorithm>

TLabelAssi2* TLabelAssi2::Active = nullptr;

TLabelAssi2::TLabelAssi2(const std::string& group, const std::string& name) : FGroup(group), FName(name) {
    Active = this;
    SetCaption("");
    SetClientSize(720, 520);
    PlaceBesideLabelPrintWindow(*this);
    const struct {
        TSpeedButton* Button;
        const char* Caption;
        int Left;
    } buttons[] = {{&btnAbbrechen, "Abbrechen", 8},
                   {&btnZurueck,
                    "Zur\xFC"
                    "ck",
                    116},
                   {&btnWeiter, "Weiter", 224},
                   {&btnEnde, "Ende", 332}};
    for (const auto& b : buttons) {
        b.Button->SetBounds(b.Left, 6, 100, 28);
        b.Button->SetCaption(b.Caption);
    }
    btnWeiter.SetEnabled(false);
    btnEnde.SetEnabled(false);
    btnWeiter.OnClick = BindEvent(this, &TLabelAssi2::btnWeiterClick);
    btnZurueck.OnClick = BindEvent(this, &TLabelAssi2::btnZurueckClick);
    btnAbbrechen.OnClick = BindEvent(this, &TLabelAssi2::btnAbbrechenClick);

    Label.SetBounds(8, 42, 704, 470);
    Label.SetBevelOuter(bvLowered);
    const struct {
        TLabel* Text;
        const char* Caption;
        int Top;
    } texts[] = {
        {&lText1,
         "3. W\xE4hlen Sie jetzt aus, ob das Label auf einem Etikettenblatt ausgedruckt werden soll oder auf",
         8},
        {&lText2, "einer einzelnen Karte.", 26},
        {&lText3,
         "4. Ordnen Sie dem Label das Etikettenblatt bzw. die Karte zu. Dabei k\xF6nnen Sie aus bereits "
         "vordefinierten",
         104},
        {&lText4,
         "Etiketten bzw. Karten diese durch Doppelklick auf den entsprechenden Listeneintrag \xFC"
         "bernehmen oder",
         122},
        {&lText5, "Sie erstellen einen neuen Listeneintrag.", 140},
    };
    for (const auto& t : texts) {
        t.Text->SetBounds(10, t.Top, 690, 18);
        t.Text->SetCaption(t.Caption);
    }
    btnRadioEtikette.SetBounds(20, 52, 160, 22);
    btnRadioEtikette.SetCaption("Etikettenblatt");
    btnRadioKarte.SetBounds(20, 76, 160, 22);
    btnRadioKarte.SetCaption("Karte");
    btnZuordnen.SetBounds(10, 170, 220, 28);
    btnZuordnen.SetCaption("Etikette/Karte zuordnen ...");
    lEtikette.SetBounds(240, 175, 450, 20);
    // Both captions share one place, so only one of them may be visible at a time.
    lKarte.SetBounds(240, 175, 450, 20);
    BlattUntergrund.SetBounds(10, 210, 330, 250);
    BlattUntergrund.SetBevelOuter(bvLowered);
    Blatt.SetBevelOuter(bvNone);
    BlattBox.OnPaint = BindEvent(this, &TLabelAssi2::BlattBoxPaint);
    Karteuntergrund.SetBounds(360, 210, 330, 250);
    Karteuntergrund.SetBevelOuter(bvLowered);
    Karte.SetColor(clWhite);
    btnZuordnen.OnClick = BindEvent(this, &TLabelAssi2::btnZuordnenClick);

    btnZuordnen.SetEnabled(true);
    // Checked before the click handlers are bound, so this does not run btnRadioEtiketteClick,
    // which would show the still empty backing panel.
    btnRadioEtikette.SetChecked(true);
    btnRadioEtikette.OnClick = BindEvent(this, &TLabelAssi2::btnRadioEtiketteClick);
    btnRadioKarte.OnClick = BindEvent(this, &TLabelAssi2::btnRadioKarteClick);
    lEtikette.SetCaption("");
    lKarte.SetCaption("");
    lKarte.Hide();
    BlattUntergrund.Hide();
    Karteuntergrund.Hide();
}

void TLabelAssi2::btnRadioEtiketteClick(TObject*) {
    lEtikette.SetCaption("");
    lKarte.SetCaption("");
    lEtikette.Show();
    BlattUntergrund.Show();
    lKarte.Hide();
    Karteuntergrund.Hide();
    // A switch drops the assignment; it has to be made again before "Weiter".
    btnZuordnen.SetEnabled(true);
    btnWeiter.SetEnabled(false);
}

void TLabelAssi2::btnRadioKarteClick(TObject*) {
    lEtikette.SetCaption("");
    lKarte.SetCaption("");
    lKarte.Show();
    Karteuntergrund.Show();
    lEtikette.Hide();
    BlattUntergrund.Hide();
    btnZuordnen.SetEnabled(true);
    btnWeiter.SetEnabled(false);
}

void TLabelAssi2::btnZuordnenClick(TObject*) {
    std::string key;
    if (btnRadioEtikette.Checked()) {
        // When nothing is chosen, captions, preview and buttons stay as they were.
        if (!ChooseLabelSheet(key, 30)) return;
        lEtikette.SetCaption(key);
        lKarte.SetCaption("");
        BlattUntergrund.Show();
        SizeSheetPreview(key, &BlattBox, &Blatt, &BlattUntergrund);
        // SizeSheetPreview places the box in the coordinates of the backing, but BlattBox lies
        // inside Blatt, so it is set again relative to that frame, leaving a border of one pixel.
        // A frame of 161 x 227 gives a box at 1, 1 of 159 x 225; the lower bound 0 covers a frame
        // narrower than 2 pixels.
        BlattBox.SetBounds(1, 1, std::max(0, Blatt.Width() - 2), std::max(0, Blatt.Height() - 2));
        BlattBox.Invalidate();
    } else {
        if (!ChooseCardFormat(key, 30)) return;
        lKarte.SetCaption(key);
        lEtikette.SetCaption("");
        Karteuntergrund.Show();
        SizeCardPreview(key, &Karte, &Karteuntergrund);
    }
    btnWeiter.SetEnabled(true);
    // One assignment at a time: a click on a radio button drops it and enables this button again.
    btnZuordnen.SetEnabled(false);
}

void TLabelAssi2::btnWeiterClick(TObject*) {
    // On failure FinishAssistantDesign has already shown its message, and the dialog stays open
    // with the assignment kept.
    if (!FinishAssistantDesign(FGroup, FName, lEtikette.Caption(), lKarte.Caption())) return;
    SetModalResult(mrOk);
}

void TLabelAssi2::btnZurueckClick(TObject*) {
    // Tells step 1 to stay open and keep the design, unlike mrCancel, which makes it delete the
    // record.
    SetModalResult(mrNo);
}

void TLabelAssi2::btnAbbrechenClick(TObject*) {
    SetModalResult(mrCancel);
}

void TLabelAssi2::BlattBoxPaint(TObject*) {
    // An empty caption means no sheet is assigned, as after a switch of the radio buttons, and
    // nothing is drawn.
    if (!lEtikette.Caption().empty()) PaintSheetPreview(lEtikette.Caption(), &BlattBox, &BlattUntergrund);
}

TLabelAssi2::~TLabelAssi2() {
    if (Active == this) Active = nullptr;
}
