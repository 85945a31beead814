/*
 * Builds three modal dialogs, each laid out completely in its constructor. ShowInfoDialog puts the
 * first on the stack and runs it; two of its buttons open the other two the same way, so a dialog
 * lives just until its ShowModal returns. Closing goes through the modal result: the first dialog
 * sets it in a click handler, the others give it to their OK button.
 */
#include "shell/info.h"

#include "core/responder.h"
#include "datawin/logbuchwahl.h"

TInfo::TInfo() {
    SetName("Info");
    SetCaption("Info");
    SetPosition(poDesktopCenter);
    SetClientSize(500, 400);
    SetColor(0x00F0E0D0);
    lProgramm.SetBounds(20, 20, 460, 30);
    lProgramm.Font().SetSize(18);
    lProgramm.Font().SetStyle(fsBold);
    lProgramm.SetCaption("Quorvante");
    lVersion.SetBounds(20, 56, 460, 18);
    lVersion.SetCaption("Version 3.0");
    lCopyrightZeile.SetBounds(20, 80, 460, 18);
    lCopyrightZeile.SetCaption("Copyright (c) Belvon Software");
    lDank.SetBounds(20, 110, 460, 200);
    lDank.SetCaption("Dank an alle, die mit Daten, Hinweisen und Tests geholfen haben.");
    VXRBtn1.SetBounds(20, 350, 140, 30);
    VXRBtn1.SetCaption("Copyright");
    VXRBtn1.OnClick = BindEvent(this, &TInfo::BitBtn3Click);
    VXRBtn2.SetBounds(180, 350, 140, 30);
    VXRBtn2.SetCaption("Software-Service");
    VXRBtn2.OnClick = BindEvent(this, &TInfo::BitBtn4Click);
    VXRBtn4.SetBounds(340, 350, 140, 30);
    VXRBtn4.SetCaption("OK");
    VXRBtn4.OnClick = BindEvent(this, &TInfo::VXRBtn4Click);
}

void TInfo::BitBtn3Click(TObject*) {
    TCopyright dialog;
    dialog.ShowModal();
}

void TInfo::BitBtn4Click(TObject*) {
    Tsoftware dialog;
    dialog.ShowModal();
}

void TInfo::VXRBtn4Click(TObject*) {
    SetModalResult(mrOk);
}

TCopyright::TCopyright() {
    SetName("Copyright");
    SetCaption("Copyright");
    SetPosition(poDesktopCenter);
    // The outer size 420 x 242 less the frame gives the client size, so the controls are placed
    // from ClientWidth and ClientHeight and not from fixed numbers.
    SetClientSize(420 - FrameWidth, 242 - FrameHeight);
    ListBox1.SetBounds(8, 8, ClientWidth() - 16, ClientHeight() - 50);
    // One notice a line, each short enough for the list's width: no horizontal scroll bar.
    for (const char* line :
         {"Quorvante: Copyright (c) Belvon Software", "Qt: The Qt Company und andere (LGPL)",
          "Kartendaten: Natural Earth (gemeinfrei)", "Kartendaten: GeoNames (CC BY 4.0)",
          "Alle genannten Marken geh\xF6ren ihren Inhabern."})
        ListBox1.AddItem(line);
    // The right edge is at ClientWidth - 83 + 75, 8 pixels from the border like the list's. The
    // list ends at ClientHeight - 42, 9 pixels above the button.
    BitBtn1.SetBounds(ClientWidth() - 83, ClientHeight() - 33, 75, 25);
    BitBtn1.SetCaption("OK");
    BitBtn1.SetModalResult(mrOk);
}

Tsoftware::Tsoftware() {
    SetName("software");
    SetCaption("Info");
    SetPosition(poDesktopCenter);
    SetClientSize(492 - FrameWidth, 322 - FrameHeight);
    PageControl1.SetBounds(8, 8, ClientWidth() - 16, ClientHeight() - 50);
    TabSheet1.SetCaption("Softwareservice");
    lKontakt.SetBounds(8, 8, 440, 180);
    lKontakt.SetCaption("Belvon Software");
    BitBtn1.SetBounds(ClientWidth() - 83, ClientHeight() - 33, 75, 25);
    BitBtn1.SetCaption("OK");
    BitBtn1.SetModalResult(mrOk);
    BitBtn2.SetBounds(8, ClientHeight() - 33, 260, 25);
    BitBtn2.SetCaption("weitere Informationen / Bestellungen");
    BitBtn2.OnClick = BindEvent(this, &Tsoftware::BitBtn2Click);
}

void Tsoftware::BitBtn2Click(TObject*) {
    // The hook may be unset; the button then does nothing.
    if (ShowHelpTopicHook) ShowHelpTopicHook(300000004);
}

void ShowInfoDialog() {
    TInfo dialog;
    dialog.ShowModal();
}
