/*
 * Builds the modal form for a logbook's name and remark, and cuts typed texts to their stored
 * lengths. The constructor lays out the controls, binds the events and runs the creation handler,
 * so callers fill a finished form. Buttons and keys just set the modal result; saving is left to
 * the caller.
 */
#include "datawin/projecteingabe.h"

#include "components/lookhelpers.h"
#include "core/responder.h"
#include "datawin/windowparts.h"

TProjectEingabe* TProjectEingabe::Active = nullptr;

TProjectEingabe::TProjectEingabe() {
    Active = this;
    SetName("ProjectEingabe");
    SetCaption("Logbuchzuordnung");
    SetClientSize(420, 290);
    // A small question about one logbook: in the middle of the screen, not in its corner.
    SetPosition(poDesktopCenter);
    // The form sees keys before the focused control, so FormKeyDown works from any field.
    SetKeyPreview(true);

    SetUpCaptionArea(panelCaptions, 420);
    // The second caption fits a new logbook; EditProject replaces it before showing.
    SetUpCaptionBand(panelCaption1, lCaption1, lCaption2, 420, "Logbuchdatei", 300, "neuer Eintrag");

    SetUpPlainPanel(panelAllgemein, "panelAllgemein", 52, 420, 190);
    lNr.SetBounds(12, 14, 80, 16);
    lNr.SetCaption("Nummer");
    eNr.SetName("eNr");
    eNr.SetBounds(100, 10, 80, 21);
    eNr.SetMaxLength(8);
    eNr.SetEnabled(false);
    lName.SetBounds(12, 44, 80, 16);
    lName.SetCaption("Name");
    eName.SetName("eName");
    eName.SetBounds(100, 40, 300, 21);
    eName.SetMaxLength(255);
    lBem.SetBounds(12, 74, 80, 16);
    lBem.SetCaption("Bemerkung");
    eBem.SetName("eBem");
    eBem.SetBounds(100, 70, 300, 110);
    eBem.SetMaxLength(255);
    eBem.SetScrollBars(ssBoth);

    SetUpPlainPanel(panelButtons, "panelButtons", 242, 420, 48);
    BitBtn4.SetName("BitBtn4");
    BitBtn4.SetBounds(216, 10, 88, 27);
    BitBtn4.SetCaption("OK");
    BitBtn4.SetModalResult(mrOk);
    BitBtn1.SetName("BitBtn1");
    BitBtn1.SetBounds(312, 10, 88, 27);
    BitBtn1.SetCaption("Abbrechen");
    BitBtn1.SetModalResult(mrCancel);

    OnKeyDown = BindEvent(this, &TProjectEingabe::FormKeyDown);
    OnCreate = BindEvent(this, &TProjectEingabe::FormCreate);
    // Comes last: OnCreate must be bound by now, and its handler works on the finished controls.
    DoCreate();
}

TProjectEingabe::~TProjectEingabe() {
    // A later instance's registration stays untouched.
    if (Active == this) Active = nullptr;
}

void TProjectEingabe::FormCreate(TObject*) {
    ApplyColourScheme(*this);
    // The change operation moves the focus to the remark before showing.
    eName.SetFocus();
}

void TProjectEingabe::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        // Zeroing the key keeps the focused control from handling it too.
        Key = 0;
        SetModalResult(mrCancel);
    } else if (Key == VK_RETURN && !eBem.Focused()) {
        // OK is the default button; in the remark Enter starts a new line.
        Key = 0;
        SetModalResult(mrOk);
    }
}

std::string StoredProjectName(const std::string& typed) {
    // Counts bytes: 25 typed become the first 20, while shorter or empty text passes unchanged.
    return typed.substr(0, 20);
}

std::string StoredProjectRemark(const std::string& typed) {
    return typed.substr(0, 200);
}
