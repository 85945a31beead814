/*
 * Runs the browser window for the award entries of the current logbook and the small dialog that
 * edits an entry's two dates. ShowDxccAwardBrowser builds the window, whose constructor wires the
 * events and opens the files through FormCreate, and shows it only if that succeeded. The rows,
 * the date dialog and the delete question all work on the shared DxccAwardBuffer, so ReadCurrent
 * has to come before a change. FormDestroy closes the files and gives the calling form its place
 * on the screen back.
 */
#include "stats/dxccawardbrow.h"

#include "components/globrout.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "stats/druckaward.h"
#include "stats/dxccaward.h"
#include "stats/dxccawardsetup.h"
#include "stats/ueblogbuch.h"

#include <exception>

namespace {
constexpr int AwardHelpTopic = 310100014;
}

// ---- date dialog ----

Tdxccawarddatum::Tdxccawarddatum() {
    SetName("dxccawarddatum");
    SetCaption("DXCC Award");
    SetClientSize(300, 130);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    lAppl.SetCaption("Application date:");
    lAppl.SetBounds(12, 16, 140, 18);
    eAppl.SetName("eAppl");
    eAppl.SetBounds(160, 12, 110, 24);
    lEndorsed.SetCaption("ARRL endorsed date:");
    lEndorsed.SetBounds(12, 50, 140, 18);
    eEndorsed.SetName("eEndorsed");
    eEndorsed.SetBounds(160, 46, 110, 24);
    btnOK.SetName("btnOK");
    btnOK.SetCaption("OK");
    btnOK.SetBounds(60, 90, 88, 27);
    btnOK.OnClick = BindEvent(this, &Tdxccawarddatum::btnOKClick);
    btnAbbruch.SetName("btnAbbruch");
    btnAbbruch.SetCaption("Abbruch");
    btnAbbruch.SetBounds(160, 90, 88, 27);
    btnAbbruch.OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    eAppl.OnExit = BindEvent(this, &Tdxccawarddatum::CompleteEdits);
    eEndorsed.OnExit = BindEvent(this, &Tdxccawarddatum::CompleteEdits);
    // The operator sees the completed dates before pressing OK.
    OnMouseEnter = BindEvent(this, &Tdxccawarddatum::CompleteEdits);
    btnOK.OnMouseEnter = BindEvent(this, &Tdxccawarddatum::CompleteEdits);
    OnKeyDown = BindEvent(this, &Tdxccawarddatum::FormKeyDown);
}

// Completes both edits whichever control fired the event. It can run several times before OK, so a
// date that is already complete has to pass through unchanged.
void Tdxccawarddatum::CompleteEdits(TObject*) {
    CompleteDateEdit(eAppl);
    CompleteDateEdit(eEndorsed);
}

// Completes the texts once more, because OK can come without an exit or mouse event before it, and
// btnAendernClick reads the texts right after ShowModal.
void Tdxccawarddatum::btnOKClick(TObject* Sender) {
    CompleteEdits(Sender);
    SetModalResult(mrOk);
}

// KeyPreview brings the key to the form first; setting Key to 0 keeps Escape from reaching the
// focused edit.
void Tdxccawarddatum::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        Key = 0;
        SetModalResult(mrCancel);
    }
}

// ---- browser ----

TDXCCAwardBrow::TDXCCAwardBrow(TForm* caller) : FCaller(caller) {
    SetName("DXCCAwardBrow");
    SetCaption("DXCC Award");
    SetClientSize(980, 600);
    SetPosition(poScreenCenter);

    panelOben.SetName("panelOben");
    panelOben.SetTag(98);
    panelOben.SetBevelOuter(bvNone);
    lBanner.SetName("lBanner");
    lBanner.SetCaption("DXCC-Award");
    lBanner.Font().SetStyle(fsBold);
    lCall.SetName("lCall");
    lStatus.SetName("lStatus");
    lStatus.SetBounds(180, 12, 520, 18);
    lStatus.Font().SetColor(clRed);
    lStatus.Hide();
    lZurueck.SetName("lZurueck");
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break the c of "ck" would become part of it.
    lZurueck.SetCaption("    zur\xFC"
                        "ck");
    lZurueck.SetTag(100);
    lZurueck.SetBounds(10, 12, 120, 18);
    lZurueck.OnClick = [this](TObject*) { Close(); };

    Brow.SetName("Brow");
    Brow.SetTag(1);
    Brow.OnBuildRow = BindEvent(this, &TDXCCAwardBrow::BrowBuildRow);
    Brow.OnSetHeaderFooter = BindEvent(this, &TDXCCAwardBrow::BrowSetHeaderFooter);
    Brow.OnInitSortList = BindEvent(this, &TDXCCAwardBrow::BrowInitSortList);
    Brow.OnSortList2Key = [this](int i, std::string& lo, std::string& hi) {
        return BrowSortList2Key(i, lo, hi);
    };
    Brow.OnSuchFeld2KeyStr = [this] { return BrowSuchFeld2KeyStr(); };
    Brow.OnBrowDoppelKlick = [this] { btnAendernClick(this); };
    Brow.OnBrowEnter = [this] { btnAendernClick(this); };

    panelUnten.SetName("panelUnten");
    panelUnten.SetTag(99);
    panelUnten.SetBevelOuter(bvNone);
    struct {
        TButton* Button;
        const char* Name;
        const char* Caption;
        void (TDXCCAwardBrow::*Handler)(TObject*);
    } buttons[] = {
        {&btnAktualisieren, "btnAktualisieren", "Aktualisieren", &TDXCCAwardBrow::btnAktualisierenClick},
        {&btnListe, "btnListe", "Liste", &TDXCCAwardBrow::btnListeClick},
        {&btnZusammenfassung, "btnZusammenfassung", "Zusammenfassung",
         &TDXCCAwardBrow::btnZusammenfassungClick},
        {&btnSetup, "btnSetup", "Setup", &TDXCCAwardBrow::btnSetupClick},
        {&btnLoeschen, "btnLoeschen", "L\xF6schen", &TDXCCAwardBrow::btnLoeschenClick},
        {&btnDrucken, "btnDrucken", "Drucken", &TDXCCAwardBrow::btnDruckenClick},
        {&btnAendern, "btnAendern", "\xC4ndern", &TDXCCAwardBrow::btnAendernClick},
    };
    // Lays the buttons out at 10, 116, 222, 358, 464, 570 and 676, ending at 776. At the initial
    // width of 980 FormResize puts btnEnde at 784, so a wider button here would run into it.
    int left = 10;
    for (const auto& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        // Compared as std::string, since == on two character pointers compares addresses instead
        // of text.
        const int width = std::string(b.Caption) == "Zusammenfassung" ? 130 : 100;
        b.Button->SetBounds(left, 10, width, 27);
        b.Button->OnClick = BindEvent(this, b.Handler);
        left += width + 6;
    }
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.SetBounds(0, 10, 88, 27);
    btnHilfe.OnClick = [](TObject*) {
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(AwardHelpTopic);
    };
    btnEnde.SetName("btnEnde");
    btnEnde.SetCaption("Schlie\xDF"
                       "en");
    btnEnde.SetBounds(0, 10, 88, 27);
    btnEnde.OnClick = [this](TObject*) { SetModalResult(mrOk); };

    OnResize = BindEvent(this, &TDXCCAwardBrow::FormResize);
    OnShow = BindEvent(this, &TDXCCAwardBrow::FormShow);
    OnCreate = BindEvent(this, &TDXCCAwardBrow::FormCreate);
    // The list needs its bounds, and the handlers above have to be set, before DoCreate runs
    // FormCreate, which opens the list and loads the first page.
    FormResize(this);
    DoCreate();
}

TDXCCAwardBrow::~TDXCCAwardBrow() {
    FormDestroy(this);
}

// FOpened becomes true only when both the award file and the list on it are open. FQsoOpen is kept
// apart, so the QSO file the rebuild walks is closed even when the award file did not open.
void TDXCCAwardBrow::FormCreate(TObject*) {
    FQsoOpen = OpenQsoFileChecked(1, 1);
    if (!OpenDxccAwardFile()) return;
    lCall.SetCaption(OwnCall);
    try {
        FOpened = Brow.OpenOnFile(DxccAwardFile, 1, 0, 0, "", "");
    } catch (const std::exception& e) {
        ShowInfo(e.what());
        FOpened = false;
    }
    if (!FOpened) {
        // Closed here because FOpened is false, so FormDestroy will not do it.
        CloseDxccAwardFile();
        return;
    }
    if (DxccAwardFile->RecordCount() == 0) ShowDxccAwardSetup();
    RenumberDxccAward();
    Brow.FirstPage();
    Brow.SearchEdit.SetFocus();
}

void TDXCCAwardBrow::FormShow(TObject*) {
    if (!FOpened) {
        Close();
        return;
    }
    if (FCaller != nullptr) FCaller->Hide();
}

// FDestroyed lets the work run once, so a second call does not close the files again. The caller
// takes over this window's bounds or its maximized state before it is shown, and so appears where
// the browser was.
void TDXCCAwardBrow::FormDestroy(TObject*) {
    if (FDestroyed) return;
    FDestroyed = true;
    if (FOpened) CloseDxccAwardFile();
    if (FQsoOpen) CloseQsoFileChecked(1, 1);
    if (FCaller != nullptr) {
        if (WindowState() == wsMaximized) {
            FCaller->SetBounds(0, 0, FCaller->Width(), FCaller->Height());
            FCaller->SetWindowState(wsMaximized);
        } else {
            FCaller->SetBounds(Left(), Top(), Width(), Height());
        }
        FCaller->Show();
    }
}

// lBanner is placed from lCall's left edge and btnEnde from btnHilfe's, so the order matters. At
// 980 by 600 lCall starts at 830, lBanner at 690, and the list is 600 - 40 - 48 = 512 high.
void TDXCCAwardBrow::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    constexpr int top = 40, bottom = 48;
    panelOben.SetBounds(0, 0, width, top);
    lCall.SetBounds(std::max(width - 30 - 120, 0), 12, 120, 18);
    lBanner.SetBounds(std::max(lCall.Left() - 20 - 120, 0), 12, 120, 18);
    Brow.SetBounds(0, top, width, std::max(height - top - bottom, 0));
    panelUnten.SetBounds(0, std::max(height - bottom, 0), width, bottom);
    btnHilfe.SetLeft(width - btnHilfe.Width() - 10);
    btnEnde.SetLeft(btnHilfe.Left() - btnEnde.Width() - 10);
}

void TDXCCAwardBrow::BrowBuildRow(RowRec& RR) {
    RR.Strings[0] = DxccAwardBrowserRow(*DxccAwardBuffer, Brow.GetKeyNr(), TodayDayNumber());
}

void TDXCCAwardBrow::BrowSetHeaderFooter() {
    Brow.SetHeaderFooter(DxccAwardBrowserHeader(Brow.GetKeyNr()), "", {}, {});
}

// The position of an item is the index BrowSortList2Key gets, so DxccAwardSortItems and
// DxccAwardSortKeys must stay in the same order.
void TDXCCAwardBrow::BrowInitSortList() {
    for (const char* item : DxccAwardSortItems)
        Brow.SortCombo.AddItem(item);
}

int TDXCCAwardBrow::BrowSortList2Key(int i, std::string&, std::string&) {
    // An index outside 0 to 5, such as -1, falls back to key 1, the order RenumberDxccAward
    // numbers in.
    const uint16_t key = i >= 0 && i < 6 ? DxccAwardSortKeys[static_cast<size_t>(i)] : 1;
    // The quick search reads the DXCC prefix: only keys that begin with it.
    const bool search = key == 1 || key == 3;
    Brow.SearchEdit.SetVisible(search);
    Brow.SearchImage.SetVisible(search);
    return key;
}

std::string TDXCCAwardBrow::BrowSuchFeld2KeyStr() {
    return UpperCaseDe(Brow.SearchEdit.Text());
}

// Gives the rebuild its callbacks: the status label on and off, and the choice list, whose result
// 2 aborts. Renumbering follows because entries may have been added.
void TDXCCAwardBrow::btnAktualisierenClick(TObject*) {
    if (!FOpened) return;
    TDxccAwardRebuildIo io;
    io.ShowStatus = [this](const std::string& text) {
        lStatus.SetCaption(text);
        lStatus.Show();
    };
    io.HideStatus = [this] { lStatus.Hide(); };
    io.Choose = ChooseAwardQso;
    RebuildDxccAward(io);
    RenumberDxccAward();
    Brow.Refresh();
}

void TDXCCAwardBrow::btnAendernClick(TObject*) {
    if (!FOpened || !Brow.ReadCurrent()) return;
    // r is the shared buffer itself. Its dates change only after OK, so Abbruch or Escape leaves
    // the record as read and UpdateRecord is not reached.
    TDxccAwardRecord& r = *DxccAwardBuffer;
    Tdxccawarddatum dialog;
    // A date not above 0 shows as an empty text, and SetDxccAwardDates turns an empty text back
    // into -1, so an unset date stays unset through OK.
    dialog.eAppl.SetText(r.ApplicationDate > 0 ? FormatDatePicture("dd.mm.yyyy", r.ApplicationDate) : "");
    dialog.eEndorsed.SetText(r.EndorsementDate > 0 ? FormatDatePicture("dd.mm.yyyy", r.EndorsementDate) : "");
    Tdxccawarddatum::Current = &dialog;
    const int result = dialog.ShowModal();
    Tdxccawarddatum::Current = nullptr;
    if (result != mrOk) return;
    SetDxccAwardDates(r, dialog.eAppl.Text(), dialog.eEndorsed.Text());
    DxccAwardFile->UpdateRecord();
    Brow.Refresh();
}

void TDXCCAwardBrow::btnLoeschenClick(TObject*) {
    if (!FOpened || !Brow.ReadCurrent()) return;
    if (!AskYesNo(DxccAwardDeleteQuestion(*DxccAwardBuffer))) return;
    DxccAwardFile->DeleteRecord(0);
    // The buffer still holds the deleted entry: the list shows the rows around its place.
    std::string key;
    // Built for the sort key in use, because GotoKey looks for it in the order the list now shows.
    DxccAwardFile->BuildKey(Brow.GetKeyNr(), key);
    Brow.GotoKey(key, 0);
}

void TDXCCAwardBrow::btnDruckenClick(TObject*) {
    if (!FOpened) return;
    TDruckAward dialog(&Brow);
    TDruckAward::Current = &dialog;
    dialog.ShowModal();
    TDruckAward::Current = nullptr;
    Brow.Refresh();
}

// The summary opens the award file again and closes it while this window still holds it, so those
// calls have to stay paired.
void TDXCCAwardBrow::btnListeClick(TObject*) {
    ShowDxccAwardSummary();
    Brow.Refresh();
}

void TDXCCAwardBrow::btnZusammenfassungClick(TObject*) {
    ShowDxccAwardBox();
}

// Only the flags are stored here; the entries stay as they are until Aktualisieren.
void TDXCCAwardBrow::btnSetupClick(TObject*) {
    ShowDxccAwardSetup();
}

void ShowDxccAwardBrowser(TForm* caller) {
    TDXCCAwardBrow window(caller);
    if (!window.Opened()) return;
    if (caller != nullptr) {
        if (caller->WindowState() == wsMaximized) {
            // poDesigned has to replace poScreenCenter, which would centre the window on showing
            // and undo the bounds taken from the caller.
            window.SetPosition(poDesigned);
            window.SetBounds(0, 0, window.Width(), window.Height());
            window.SetWindowState(wsMaximized);
        } else {
            window.SetPosition(poDesigned);
            window.SetBounds(caller->Left(), caller->Top(), caller->Width(), caller->Height());
        }
    }
    TDXCCAwardBrow::Active = &window;
    window.ShowModal();
    TDXCCAwardBrow::Active = nullptr;
}
