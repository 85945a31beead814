/*
 * Shows the contests in a modal list and opens the module window of the chosen one. The
 * constructor builds the controls, fills the list from ContestChoices and binds the handlers
 * before DoCreate. Keys are turned into button clicks, and btnOKClick finds the code of the
 * selected text, runs the module and closes the chooser.
 */
#include "contest/contestauswahl.h"

#include "components/lookhelpers.h"
#include "contest/contestbrow.h"
#include "contest/contestmodule.h"
#include "core/responder.h"
#include "datawin/logbuchwahl.h"
#include "platform/vcl/keys.h"

Tcontestauswahl::Tcontestauswahl() {
    SetName("contestauswahl");
    SetCaption("W\xE4hlen Sie den gew\xFCnschten Contest aus:");
    SetClientSize(500, 470);
    SetPosition(poScreenCenter);
    // Lets the form see Enter and Escape before the control with the focus.
    SetKeyPreview(true);
    lTitel.SetName("lTitel");
    lTitel.SetCaption("W\xE4hlen Sie den gew\xFCnschten Contest aus:");
    lTitel.SetBounds(12, 10, 476, 18);
    Liste.SetName("Liste");
    Liste.SetBounds(12, 34, 476, 384);
    for (const TContestChoice& choice : ContestChoices())
        Liste.AddItem(choice.Text);
    Liste.OnClick = BindEvent(this, &Tcontestauswahl::ListeClick);
    Liste.OnDblClick = BindEvent(this, &Tcontestauswahl::ListeDblClick);
    btnOK.SetName("btnOK");
    btnOK.SetCaption("OK");
    btnOK.SetBounds(12, 432, 100, 27);
    btnOK.OnClick = BindEvent(this, &Tcontestauswahl::btnOKClick);
    btnAbbruch.SetName("btnAbbruch");
    btnAbbruch.SetCaption("Abbruch");
    btnAbbruch.SetBounds(120, 432, 100, 27);
    btnAbbruch.SetModalResult(mrCancel);
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.SetBounds(388, 432, 100, 27);
    btnHilfe.OnClick = [](TObject*) {
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(ContestChooserHelpTopic);
    };
    OnCreate = BindEvent(this, &Tcontestauswahl::FormCreate);
    OnKeyDown = BindEvent(this, &Tcontestauswahl::FormKeyDown);
    DoCreate();
}

void Tcontestauswahl::FormCreate(TObject*) {
    ApplyColourScheme(*this);
}

void Tcontestauswahl::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        // Clearing the key keeps the focused control from handling it as well.
        Key = 0;
        btnAbbruch.Click();
    } else if (Key == VK_RETURN) {
        Key = 0;
        if (OkIsDefault)
            btnOK.Click();
        else
            btnAbbruch.Click();
    }
}

void Tcontestauswahl::ListeClick(TObject*) {
    // Stays set for the life of the window, so Enter means OK from the first click on.
    OkIsDefault = true;
}

void Tcontestauswahl::ListeDblClick(TObject* Sender) {
    btnOKClick(Sender);
}

void Tcontestauswahl::btnOKClick(TObject*) {
    const int index = Liste.ItemIndex();
    // Without a selection the index is below 0, and OK just closes the chooser.
    if (index >= 0 && index < static_cast<int>(Liste.Items().size())) {
        const int code = ContestCodeOfChoice(Liste.Items()[static_cast<size_t>(index)]);
        // Returns only after the module window has been closed, so the chooser ends after it.
        if (code >= 0) RunContestModule(this, static_cast<ContestCode>(code));
    }
    SetModalResult(mrCancel);
}

void ShowContestChooser() {
    Tcontestauswahl chooser;
    chooser.ShowModal();
}
