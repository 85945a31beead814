/*
 * Asks for a replacement text in a modal dialog that shows the label above the input. AskLabelText
 * builds the dialog, loads the preview and turns the modal result into its return value.
 */
#include "labels/labelasktext.h"

#include "core/responder.h"
#include "datafiles/cataloglists.h"
#include "labels/labellayout.h"
#include "labels/labelrec.h"
#include "labels/labelselect.h"
#include "labels/lablproc.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/keys.h"

namespace {

constexpr int HelpTopic = 300010028;

} // namespace

TDialogText::TDialogText(const std::string& text) {
    SetName("DialogText");
    SetCaption("Text");
    SetClientSize(420, 300);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    pnlVorschau.SetBounds(8, 8, 404, 200);
    Vorschau.SetBounds(2, 2, 400, 196);
    Vorschau.PixelsPerMm = 1.0L;
    SetHint(Vorschau, "Vorschau des Labels");
    lText.SetBounds(8, 222, 40, 17);
    lText.SetCaption("Text");
    eText.SetName("eText");
    eText.SetBounds(52, 218, 360, 24);
    eText.SetMaxLength(255);
    eText.SetText(text);
    SetHint(eText, "zu ersetzender Text");
    // Bound after SetText, so filling in the initial text does not count as typing and Enter keeps
    // its first meaning.
    eText.OnChange = BindEvent(this, &TDialogText::eTextChange);
    btnOK.SetBounds(8, 262, 100, 27);
    btnOK.SetCaption("OK");
    btnOK.SetModalResult(mrOk);
    btnNichtDrucken.SetBounds(116, 262, 120, 27);
    btnNichtDrucken.SetCaption("nicht drucken");
    btnNichtDrucken.SetModalResult(mrCancel);
    btnHilfe.SetBounds(312, 262, 100, 27);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &TDialogText::btnHilfeClick);
    OnKeyDown = BindEvent(this, &TDialogText::FormKeyDown);
    DoCreate();
}

void TDialogText::LoadPreview() {
    if (CurrentLabelRecord == nullptr) return;
    const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    // The preview is sized from the record's sheet and card keys before the design is loaded into
    // it. Without a current record it stays empty and the question can still be answered.
    SizeLabelPreview(rec.SheetKey.Get(), rec.CardKey.Get(), &Vorschau, &pnlVorschau, 0, 0);
    LoadLabelLayout(Vorschau);
}

// One change is enough: even if the old text is typed back, Enter stays on OK.
void TDialogText::eTextChange(TObject*) {
    FDefault = &btnOK;
}

void TDialogText::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    // Clearing the key marks Enter as handled, so the focused control does not act on it as well.
    Key = 0;
    SetModalResult(FDefault->ModalResult());
}

void TDialogText::btnHilfeClick(TObject*) {
    if (LabelSelectHelpHook != nullptr) LabelSelectHelpHook(HelpTopic);
}

// text is overwritten only on OK; any other way of closing returns false and leaves it untouched.
bool AskLabelText(TLabelObject* object, std::string& text) {
    (void)object;
    TDialogText dialog(text);
    dialog.LoadPreview();
    if (dialog.ShowModal() != mrOk) return false;
    text = dialog.eText.Text();
    return true;
}
