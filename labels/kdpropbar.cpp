/*
 * Links the property bar, the property dialog, the sheet and the object selected on it. The enable
 * step opens the fields a kind of object uses and makes it the dialog's subject; the sync step
 * then writes its values into both windows and ignores an object that is not the subject. An edit
 * in the bar is copied to the dialog, and the apply button carries the fields back to the object,
 * the group or the sheet's defaults. While fields are filled by code, Updating is set on both
 * windows, which keeps the bar's change handlers from answering.
 */
#include "labels/kdpropbar.h"

#include "labels/eigens.h"
#include "labels/kdblatt.h"
#include "labels/kdboxshapes.h"
#include "labels/kddrehg.h"
#include "labels/kdgrips.h"
#include "labels/kdhlinie.h"
#include "labels/kdmark.h"
#include "labels/kdlabel.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrect.h"
#include "labels/kdrotlab.h"
#include "labels/kdsymbol.h"
#include "labels/platzliste.h"
#include "platform/vcl/colourctrls.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

// Null until the program sets it; btnOptionenClick then does nothing.
void (*OpenPrintConditionsHook)(TKdShape* shape) = nullptr;

namespace {

// Rotations, arc angles and the arc text's spacing are radians in the objects and degrees in the
// fields. The angles of the coil and the cross are passed through without conversion.
constexpr long double Pi = 3.14159265358979323846264338327950288L;

// Gives null for a null shape and for an owner that is not a designer sheet. The sync, enable and
// apply operations end on that null, so a shape in another container does not touch the property
// windows.
TKdBlatt* SheetOf(const TKdShape* shape) {
    return shape ? dynamic_cast<TKdBlatt*>(shape->Owner()) : nullptr;
}

void Enable(std::initializer_list<TControl*> controls, bool enabled) {
    for (TControl* c : controls)
        c->SetEnabled(enabled);
}

// A special field of the property dialog, shown with its caption while the object is free.
void ShowSpecial(TEdit& edit, TLabel& label, const char* caption, bool free) {
    edit.SetEnabled(free);
    edit.SetVisible(free);
    label.SetCaption(caption);
}

// A check box that is not enabled is also hidden, so HideKindControls can use this call to clear
// it.
void ShowCheck(TCheckBox& check, const char* caption, bool enabled) {
    check.SetEnabled(enabled);
    check.SetVisible(enabled);
    check.SetCaption(caption);
}

// The coil's other direction: its vertical angle turns by half a turn.
void TurnHalf(TEdit& edit) {
    const long double angle = EditValue(edit);
    // 20 becomes 200 and 200 becomes 20, so an angle from 0 to below 360 stays in that range and
    // two turns give the first angle again.
    SetEditValue(edit, angle >= 180 ? angle - 180 : angle + 180);
}

} // namespace

// The order matters here: the controls get their texts and start values, then the bar, dialog and
// sheet are pointed at each other, and the handlers are bound last. Setting the start values
// therefore cannot reach a change handler.
TEigenschaftsleiste::TEigenschaftsleiste(TWinControl* parent, TKdBlatt* sheet, TEigenschaften* dialog)
    : TPanel(parent), FSheet(sheet), FDialog(dialog) {
    SetName("Eigenschaftsleiste");
    SetBevelOuter(bvNone);
    SetBounds(0, 0, 1000, 56);
    const struct {
        TEdit* Edit;
        int Left;
        int Width;
    } edits[] = {{&eLinks, 4, 58},        {&eOben, 64, 58},       {&ebreite, 124, 58}, {&eHoehe, 184, 58},
                 {&eBreiteProz, 244, 58}, {&eHoeheProz, 304, 58}, {&ewinkel, 364, 50}, {&eLinie, 444, 50}};
    for (const auto& e : edits)
        e.Edit->SetBounds(e.Left, 4, e.Width, 22);
    btnWinkel.SetCaption("\xB0");
    btnWinkel.SetBounds(416, 4, 24, 22);
    btnFarbeUmriss.SetCaption("Linie");
    btnFarbeUmriss.SetBounds(4, 30, 44, 22);
    panelFarbeUmriss.SetBevelOuter(bvLowered);
    panelFarbeUmriss.SetBounds(50, 30, 22, 22);
    btnFarbeVoll.SetCaption("F\xFCllung");
    btnFarbeVoll.SetBounds(78, 30, 56, 22);
    PanelFarbeVoll.SetBevelOuter(bvLowered);
    PanelFarbeVoll.SetBounds(136, 30, 22, 22);
    eStyle.SetStyle(csDropDownList);
    // The position in this list is what StyleIndexOfPenStyle and PenStyleOfStyleIndex translate,
    // so a new or moved entry needs a matching change there.
    eStyle.SetItems({"durchgezogen", "Strichlinie", "Punktlinie", "Strich-Punkt", "Keine Linie"});
    eStyle.SetBounds(164, 30, 124, 22);
    checkTransparent.SetCaption("Transparent");
    checkTransparent.SetChecked(true);
    checkTransparent.SetBounds(294, 31, 96, 20);
    eSchriftbox.SetStyle(csDropDownList);
    eSchriftbox.SetBounds(500, 4, 105, 22);
    eSchrifttyp.SetStyle(csDropDownList);
    // ShowFontStyle relies on this order: 0 plain, 1 bold, 2 italic, 3 both.
    eSchrifttyp.SetItems({"Standard", "Fett", "Kursiv", "Fett-Kursiv"});
    eSchrifttyp.SetBounds(610, 4, 96, 22);
    // The literal is split because "e" is a hexadecimal digit and would otherwise be read as part
    // of the escape before it.
    lSGroesse.SetCaption("Schriftgr\xF6\xDF"
                         "e:");
    lSGroesse.SetBounds(500, 34, 90, 17);
    eSGroesse.SetBounds(592, 30, 50, 22);
    checkSpezial.SetBounds(394, 31, 100, 20);
    btnZuweisen.SetCaption("Zuweisen");
    btnZuweisen.SetEnabled(false);
    btnWeitere.SetCaption("weitere...");
    btnOptionen.SetCaption("Optionen");
    DefaultButton = &btnZuweisen;
    if (FDialog) {
        // The bar's font list is the dialog's, sorted.
        std::vector<std::string> fonts = FDialog->eSchriftBox.Items();
        // After sorting, an index here may mean another font in the dialog's list. Fonts are
        // therefore passed between the two windows by name.
        std::sort(fonts.begin(), fonts.end());
        eSchriftbox.SetItems(fonts);
        // The pointers run both ways. The destructor and DetachDialog undo them, so neither side
        // keeps a pointer to a window that has gone.
        FDialog->Bar = this;
        FDialog->Sheet = FSheet;
    }
    if (FSheet) {
        FSheet->PropertyBar = this;
        FSheet->PropertyDialog = FDialog;
    }
    ArrangeForWidth(1000);

    eLinks.OnChange = BindEvent(this, &TEigenschaftsleiste::eLinksChange);
    eOben.OnChange = BindEvent(this, &TEigenschaftsleiste::eObenChange);
    ebreite.OnChange = BindEvent(this, &TEigenschaftsleiste::ebreiteChange);
    eHoehe.OnChange = BindEvent(this, &TEigenschaftsleiste::eHoeheChange);
    eBreiteProz.OnChange = BindEvent(this, &TEigenschaftsleiste::eBreiteProzExit);
    eHoeheProz.OnChange = BindEvent(this, &TEigenschaftsleiste::eHoeheProzExit);
    ewinkel.OnChange = BindEvent(this, &TEigenschaftsleiste::ewinkelChange);
    eLinie.OnChange = BindEvent(this, &TEigenschaftsleiste::eLinieChange);
    eStyle.OnChange = BindEvent(this, &TEigenschaftsleiste::eStyleChange);
    checkTransparent.OnClick = BindEvent(this, &TEigenschaftsleiste::checkTransparentClick);
    btnFarbeUmriss.OnClick = BindEvent(this, &TEigenschaftsleiste::btnFarbeUmrissClick);
    btnFarbeVoll.OnClick = BindEvent(this, &TEigenschaftsleiste::btnFarbeVollClick);
    eSGroesse.OnChange = BindEvent(this, &TEigenschaftsleiste::eSGroesseChange);
    eSchriftbox.OnChange = BindEvent(this, &TEigenschaftsleiste::eSchriftboxChange);
    eSchrifttyp.OnChange = BindEvent(this, &TEigenschaftsleiste::eSchrifttypChange);
    checkSpezial.OnClick = BindEvent(this, &TEigenschaftsleiste::checkSpezialClick);
    btnZuweisen.OnClick = BindEvent(this, &TEigenschaftsleiste::btnZuweisenClick);
    btnWeitere.OnClick = BindEvent(this, &TEigenschaftsleiste::btnWeitereClick);
    btnOptionen.OnClick = BindEvent(this, &TEigenschaftsleiste::btnOptionenClick);
    btnWinkel.OnClick = BindEvent(this, &TEigenschaftsleiste::btnWinkelClick);
    // Entering one of these fields ends up in eLinksEnter, which calls FreeRotation on the sheet
    // before a value is typed.
    for (TControl* c : std::initializer_list<TControl*>{
             &eLinks, &eOben, &ebreite, &eHoehe, &eBreiteProz, &eHoeheProz, &ewinkel, &eLinie, &eStyle,
             &checkTransparent, &eSchriftbox, &eSchrifttyp, &eSGroesse, &checkSpezial})
        c->OnEnter = BindEvent(this, &TEigenschaftsleiste::eLinksEnter);
}

// A pointer is cleared only when it still names this bar. If another bar has registered itself
// with the dialog or the sheet meanwhile, that link stays.
TEigenschaftsleiste::~TEigenschaftsleiste() {
    if (FDialog && FDialog->Bar == this) FDialog->Bar = nullptr;
    if (FSheet && FSheet->PropertyBar == this) FSheet->PropertyBar = nullptr;
}

// For a dialog that goes away before the bar. Afterwards the change handlers find no dialog and
// copy nothing.
void TEigenschaftsleiste::DetachDialog() {
    if (FSheet && FSheet->PropertyDialog == FDialog) FSheet->PropertyDialog = nullptr;
    FDialog = nullptr;
}

// The window width chooses the layout, while the positions are counted from the bar's own right
// edge. Below 700 the font style and size are hidden, and below 800 the special check box as well.
void TEigenschaftsleiste::ArrangeForWidth(int windowWidth) {
    const int right = Width();
    if (windowWidth < 700) {
        eSchrifttyp.SetVisible(false);
        eSGroesse.SetVisible(false);
        lSGroesse.SetVisible(false);
        eSchriftbox.SetWidth(90);
        btnOptionen.SetBounds(right - 5 - 70, 30, 70, 22);
        // btnOptionen is placed first because this button takes its left edge and width from it;
        // in the same way the font box gets its width before btnWeitere copies it.
        btnZuweisen.SetBounds(btnOptionen.Left(), 4, btnOptionen.Width(), 22);
        btnWeitere.SetBounds(eSchriftbox.Left(), eSchriftbox.Top() + eSchriftbox.Height() + 3,
                             eSchriftbox.Width(), btnOptionen.Height() - 3);
        TrennerCheck.SetBounds(std::min(btnWeitere.Left(), btnZuweisen.Left()) - 6, 2, 2, Height() - 4);
    } else {
        // With a bar 1000 wide, btnWeitere covers 880 to 937, btnZuweisen 880 to 996 and
        // btnOptionen 939 to 996, so the two lower buttons fill the width of the upper one with a
        // gap of 2.
        btnWeitere.SetBounds(right - 120, 30, 57, 22);
        btnZuweisen.SetBounds(right - 120, 4, 116, 22);
        btnOptionen.SetBounds(btnZuweisen.Left() + btnZuweisen.Width() - 57, 30, 57, 22);
        eSchriftbox.SetWidth(105);
        eSchrifttyp.SetVisible(true);
        eSGroesse.SetVisible(true);
        lSGroesse.SetVisible(true);
        TrennerCheck.SetBounds(btnZuweisen.Left() - 4, 2, 2, Height() - 4);
    }
    checkSpezial.SetVisible(windowWidth >= 800);
}

// ---- change handlers ----

template <class Body> void TEigenschaftsleiste::Copy(Body body) {
    // The common path of most bar edits. A change event raised by one of the body's own writes
    // finds Updating set and returns here, so fields that depend on each other, such as width and
    // percent, do not recalculate in circles. Without a dialog the body is not run. RefreshButtons
    // comes before SyncApplyButton because the bar copies the state of the dialog's button.
    if (Updating) return;
    Updating = true;
    if (FDialog) {
        FDialog->Updating = true;
        body(*FDialog);
        FDialog->Updating = false;
        FDialog->RefreshButtons();
    }
    Updating = false;
    SyncApplyButton();
}

void TEigenschaftsleiste::eLinksChange(TObject* Sender) {
    (void)Sender;
    // The dialog also shows the centre, which must follow the edge: left 10 with a width of 40
    // gives 30.
    Copy([this](TEigenschaften& d) {
        SetEditValue(d.eLinks, EditValue(eLinks));
        SetEditValue(d.eMPx, EditValue(d.ebreite) / 2 + EditValue(d.eLinks));
    });
}

void TEigenschaftsleiste::eObenChange(TObject* Sender) {
    (void)Sender;
    Copy([this](TEigenschaften& d) {
        SetEditValue(d.eOben, EditValue(eOben));
        SetEditValue(d.eMPy, EditValue(d.eHoehe) / 2 + EditValue(d.eOben));
    });
}

void TEigenschaftsleiste::ebreiteChange(TObject* Sender) {
    (void)Sender;
    // The percentage is measured against the width at the last sync, not against the field's
    // previous content: with a reference of 40, typing 50 gives 125. A reference of 0, as a guide
    // line sets it, would divide by zero, so the edit is dropped here.
    if (FDialog && FDialog->ReferenceWidth == 0) return;
    Copy([this](TEigenschaften& d) {
        const long double width = EditValue(ebreite);
        const long double percent = width * 100 / d.ReferenceWidth;
        SetEditValue(eBreiteProz, percent);
        SetEditValue(d.eBreiteProz, percent);
        SetEditValue(d.ebreite, width);
        SetEditValue(d.eMPx, width / 2 + EditValue(d.eLinks));
    });
}

void TEigenschaftsleiste::eHoeheChange(TObject* Sender) {
    (void)Sender;
    // The same test for the height; an object without vertical extent has a reference of 0 as
    // well.
    if (FDialog && FDialog->ReferenceHeight == 0) return;
    Copy([this](TEigenschaften& d) {
        const long double height = EditValue(eHoehe);
        const long double percent = height * 100 / d.ReferenceHeight;
        SetEditValue(eHoeheProz, percent);
        SetEditValue(d.eHoeheProz, percent);
        SetEditValue(d.eHoehe, height);
        SetEditValue(d.eMPy, height / 2 + EditValue(d.eOben));
    });
}

void TEigenschaftsleiste::eBreiteProzExit(TObject* Sender) {
    (void)Sender;
    // The way back from percent to size: a reference of 40 and 150 percent give 60. The reference
    // itself stays, so typing 100 afterwards brings back 40. As this only multiplies, a zero
    // reference needs no test and gives 0.
    Copy([this](TEigenschaften& d) {
        const long double percent = EditValue(eBreiteProz);
        const long double width = d.ReferenceWidth * percent / 100;
        SetEditValue(ebreite, width, 3);
        SetEditValue(d.ebreite, width);
        SetEditValue(d.eBreiteProz, percent);
        SetEditValue(d.eMPx, width / 2 + EditValue(d.eLinks));
    });
}

void TEigenschaftsleiste::eHoeheProzExit(TObject* Sender) {
    (void)Sender;
    Copy([this](TEigenschaften& d) {
        const long double percent = EditValue(eHoeheProz);
        const long double height = d.ReferenceHeight * percent / 100;
        SetEditValue(eHoehe, height, 3);
        SetEditValue(d.eHoehe, height);
        SetEditValue(d.eHoeheProz, percent);
        SetEditValue(d.eMPy, height / 2 + EditValue(d.eOben));
    });
}

void TEigenschaftsleiste::ewinkelChange(TObject* Sender) {
    (void)Sender;
    // This only notes the angle. The object turns when the apply step reads the bar's field, which
    // it then sets back to 0.
    Copy([this](TEigenschaften& d) { SetEditValue(d.eWinkel, EditValue(ewinkel)); });
}

void TEigenschaftsleiste::eLinieChange(TObject* Sender) {
    (void)Sender;
    Copy([this](TEigenschaften& d) {
        SetEditValue(d.eLinie, EditValue(eLinie));
        // The flags in Changes matter for a symbol: ApplySymbolProperties passes on a value whose
        // flag is set and leaves the others to the members. A single object takes the values
        // regardless of these flags.
        d.Changes.PenWidth = true;
    });
}

void TEigenschaftsleiste::eSGroesseChange(TObject* Sender) {
    (void)Sender;
    Copy([this](TEigenschaften& d) {
        SetEditValue(d.eSGroesse, EditValue(eSGroesse));
        d.Changes.FontSize = true;
    });
}

void TEigenschaftsleiste::eSchriftboxChange(TObject* Sender) {
    (void)Sender;
    Copy([this](TEigenschaften& d) {
        // By name, because the two lists may be ordered differently.
        d.SelectFontByName(eSchriftbox.Text());
        d.Changes.FontName = true;
    });
}

void TEigenschaftsleiste::eSchrifttypChange(TObject* Sender) {
    (void)Sender;
    Copy([this](TEigenschaften& d) {
        // The index is copied as it is, so both style lists need the same order.
        d.eSchrifttyp.SetItemIndex(eSchrifttyp.ItemIndex());
        d.Changes.FontStyle = true;
    });
}

void TEigenschaftsleiste::eStyleChange(TObject* Sender) {
    (void)Sender;
    // Does not use Copy, because the flag must be set even when the dialog already shows the same
    // style: choosing the style on display still counts as a choice.
    if (Updating || FDialog == nullptr) return;
    if (FDialog->eStyle.ItemIndex() != eStyle.ItemIndex()) {
        FDialog->Updating = true;
        FDialog->eStyle.SetItemIndex(eStyle.ItemIndex());
        FDialog->Updating = false;
        FDialog->RefreshButtons();
    }
    FDialog->Changes.LineStyle = true;
    SyncApplyButton();
}

void TEigenschaftsleiste::checkTransparentClick(TObject* Sender) {
    (void)Sender;
    // As with the line style, the flag is set whether or not the dialog's box had to be changed.
    if (Updating || FDialog == nullptr) return;
    if (FDialog->checkTransparent.Checked() != checkTransparent.Checked()) {
        FDialog->Updating = true;
        FDialog->checkTransparent.SetChecked(checkTransparent.Checked());
        FDialog->Updating = false;
    }
    FDialog->Changes.Transparency = true;
    SyncApplyButton();
}

void TEigenschaftsleiste::checkSpezialClick(TObject* Sender) {
    (void)Sender;
    if (Updating || FDialog == nullptr) return;
    // The dialog's own handler stays quiet meanwhile, so the coil turns once.
    FDialog->Updating = true;
    if (FDialog->checkSpezial.Checked() != checkSpezial.Checked())
        FDialog->checkSpezial.SetChecked(checkSpezial.Checked());
    // A coil keeps no direction flag. The click itself is the command: it turns the vertical angle
    // in the dialog's field, and the apply step stores that angle.
    if (dynamic_cast<TKdSpule*>(FDialog->SubjectShape)) TurnHalf(FDialog->eSpezial3);
    FDialog->Updating = false;
    FDialog->RefreshButtons();
    SyncApplyButton();
}

void TEigenschaftsleiste::btnFarbeUmrissClick(TObject* Sender) {
    (void)Sender;
    // The colour dialog starts from the colour on display. If it is cancelled, both panels and the
    // change flag stay as they were.
    TColorDialog colours;
    colours.Color = panelFarbeUmriss.Color();
    if (colours.Execute()) {
        panelFarbeUmriss.SetColor(colours.Color);
        if (FDialog) {
            FDialog->panelFarbeUmriss.SetColor(colours.Color);
            FDialog->Changes.PenColor = true;
        }
    }
    btnZuweisen.SetEnabled(true);
}

void TEigenschaftsleiste::btnFarbeVollClick(TObject* Sender) {
    (void)Sender;
    TColorDialog colours;
    colours.Color = PanelFarbeVoll.Color();
    if (colours.Execute()) {
        PanelFarbeVoll.SetColor(colours.Color);
        // The apply step turns a ticked box into brush style 1, which would hide the chosen
        // colour, so the box is unticked in both windows. Updating keeps checkTransparentClick
        // from taking this for an entry by the user.
        Updating = true;
        checkTransparent.SetChecked(false);
        Updating = false;
        if (FDialog) {
            FDialog->PanelFarbeVoll.SetColor(colours.Color);
            FDialog->Changes.FillColor = true;
            FDialog->Updating = true;
            FDialog->checkTransparent.SetChecked(false);
            FDialog->Updating = false;
        }
    }
    btnZuweisen.SetEnabled(true);
}

// ---- buttons ----

void TEigenschaftsleiste::SyncApplyButton() {
    // The dialog decides whether there is something to apply and the bar follows it. Without a
    // dialog the bar's button keeps its state.
    if (FDialog == nullptr) return;
    const bool enabled = FDialog->btnZuweisen.Enabled();
    btnZuweisen.SetEnabled(enabled);
    if (enabled) DefaultButton = &btnZuweisen;
}

void TEigenschaftsleiste::btnZuweisenClick(TObject* Sender) {
    (void)Sender;
    if (FSheet == nullptr) return;
    // The target is looked for in this order: a selected object, then a group mark with members,
    // and with neither of them the sheet, whose defaults take the values.
    if (TKdShape* shape = FSheet->FirstSelectedObject()) {
        if (KdShapeDesignerHooks.ApplyPropertyControls) KdShapeDesignerHooks.ApplyPropertyControls(shape);
    } else if (TkdMark* mark = FSheet->Mark(); mark && mark->HasMembers()) {
        mark->ApplyGroupProperties();
    } else {
        TakeSheetDefaults(*FSheet);
    }
    // Reported for each of the three targets, the sheet's defaults included. The button then stays
    // off until the next edit enables it.
    FSheet->MarkChanged();
    btnZuweisen.SetEnabled(false);
}

void TEigenschaftsleiste::btnWeitereClick(TObject* Sender) {
    (void)Sender;
    if (FDialog) ShowPropertyDialog(*FDialog, 1);
}

void TEigenschaftsleiste::btnOptionenClick(TObject* Sender) {
    (void)Sender;
    TKdShape* shape = FSheet ? FSheet->FirstSelectedObject() : nullptr;
    if (shape && OpenPrintConditionsHook) OpenPrintConditionsHook(shape);
}

void TEigenschaftsleiste::btnWinkelClick(TObject* Sender) {
    (void)Sender;
    if (FSheet) FSheet->StartRotation();
}

void TEigenschaftsleiste::eLinksEnter(TObject* Sender) {
    (void)Sender;
    if (FSheet) FSheet->FreeRotation();
}

void TEigenschaftsleiste::SelectFontName(const std::string& name) {
    SelectFontItem(eSchriftbox, name);
}

void TEigenschaftsleiste::ShowFontStyle(uint8_t style) {
    // Only the two lowest bits count: 3 gives entry 3, and 6, which is italic plus a higher bit,
    // gives entry 2.
    const bool bold = (style & 1) != 0;
    const bool italic = (style & 2) != 0;
    eSchrifttyp.SetItemIndex(bold && italic ? 3 : bold ? 1 : italic ? 2 : 0);
}

void ShowPropertyDialog(TEigenschaften& dialog, int page) {
    // Page 0 is the position page; any other number opens the extended one.
    dialog.Seiten.SetActivePage(page == 0 ? &dialog.tsPosition : &dialog.tsErweitert);
    dialog.Show();
}

// ---- the sheet as the subject ----

namespace {

// The designer's text line belongs to texts (and arc texts); any other subject hides it, so that
// it never shows the text of an object selected before.
void ShowTextLine(TEigenschaftsleiste& bar, bool shown) {
    // The bar can exist without a text line, hence the tests for null.
    if (bar.TextLine == nullptr) return;
    bar.TextLine->SetEnabled(shown);
    bar.TextLine->SetVisible(shown);
    if (!shown && bar.TextLineEdit != nullptr) {
        // The old value is put back instead of false, because the caller may be filling the bar
        // itself and still need the flag.
        const bool updating = bar.Updating;
        bar.Updating = true;
        bar.TextLineEdit->SetText("");
        bar.Updating = updating;
    }
}

// The style the style boxes give: bold and italic from the box; underline and strike-out, which
// the box does not offer, stay as the object had them.
TFontStyles StyleFromBox(const TEigenschaften& dialog, TFontStyles present) {
    // For example, present = 6 (italic plus a higher bit) and bold in the box give (6 & ~3) | 1 =
    // 5: italic goes, bold comes and the higher bit stays.
    return static_cast<TFontStyles>((present & ~(fsBold | fsItalic)) | (dialog.GetFontStyleFlags() & 3));
}

// The font chosen in the dialog, or the present one when none is selected.
std::string FontFromBox(const TEigenschaften& dialog, const std::string& present) {
    return dialog.eSchriftBox.ItemIndex() >= 0 ? dialog.eSchriftBox.Text().substr(0, 255) : present;
}

// Font name, size and style into both windows.
void ShowFont(TEigenschaftsleiste& bar, TEigenschaften& dialog, const std::string& name, long double size,
              TFontStyles style) {
    // The callers set Updating on both windows first, so these writes are not taken for edits.
    SetEditValue(bar.eSGroesse, size);
    SetEditValue(dialog.eSGroesse, size);
    bar.SelectFontName(name);
    dialog.SelectFontByName(name);
    bar.ShowFontStyle(static_cast<uint8_t>(style));
    dialog.SetFontStyleIndex(static_cast<uint8_t>(style));
}

// Compares the whole text, upper and lower case included, and skips null entries of the table. For
// a key the format field is locked, because the text then names a value and is not an output
// picture.
bool IsPlaceholderKey(const std::string& format) {
    for (const char* key : PlaceholderKeys)
        if (key != nullptr && format == key) return true;
    return false;
}

// The text of a text object without the typing caret "|" the designer appends.
bool TextOfShape(TKdShape* shape, std::string& text) {
    if (auto* label = dynamic_cast<TKdLabel*>(shape))
        text = label->Text;
    else if (auto* arc = dynamic_cast<TKdRotLab*>(shape))
        text = arc->Text;
    else
        return false;
    // One bar at the end is removed: "CQ|" gives "CQ", and "CQ||" would give "CQ|". A placeholder
    // passes as well, being a TKdLabel. For other kinds of object the function returns before this
    // and leaves text unchanged.
    if (!text.empty() && text.back() == '|') text.pop_back();
    return true;
}

} // namespace

// The state with nothing selected. Position, size and angle are locked, since a sheet has none to
// set, while line, fill and font stay open because they now edit the defaults for the sheet. This
// sets states only; the values come from ShowSheetDefaults.
void ShowSheetPropertyState(TKdBlatt& sheet) {
    TEigenschaftsleiste* bar = sheet.PropertyBar;
    TEigenschaften* dialog = sheet.PropertyDialog;
    if (bar) {
        Enable({&bar->btnZuweisen, &bar->eLinks, &bar->eOben, &bar->ebreite, &bar->eHoehe, &bar->eBreiteProz,
                &bar->eHoeheProz, &bar->ewinkel, &bar->btnWinkel},
               false);
        Enable({&bar->eLinie, &bar->btnFarbeUmriss, &bar->btnFarbeVoll, &bar->eStyle, &bar->checkTransparent,
                &bar->eSchriftbox, &bar->eSchrifttyp, &bar->eSGroesse, &bar->lSGroesse},
               true);
        bar->checkSpezial.SetEnabled(false);
        bar->checkSpezial.SetCaption("");
        ShowTextLine(*bar, false);
    }
    if (dialog == nullptr) return;
    dialog->btnZuweisen.SetEnabled(false);
    // The line style's flag stays as it was.
    const bool lineStyle = dialog->Changes.LineStyle;
    dialog->ClearChanges();
    dialog->Changes.LineStyle = lineStyle;
    Enable({&dialog->eLinks, &dialog->eOben, &dialog->ebreite, &dialog->eHoehe, &dialog->eBreiteProz,
            &dialog->eHoeheProz, &dialog->eMPx, &dialog->eMPy, &dialog->eWinkel},
           false);
    Enable({&dialog->eLinie, &dialog->btnFarbeUmriss, &dialog->btnFarbeVoll, &dialog->eStyle,
            &dialog->checkTransparent, &dialog->eSchriftBox, &dialog->eSchrifttyp, &dialog->eSGroesse},
           true);
    for (TEdit* e : {&dialog->eSpezial1, &dialog->eSpezial2, &dialog->eSpezial3}) {
        e->SetEnabled(false);
        e->SetVisible(false);
    }
    for (TLabel* l : {&dialog->lSpezial1, &dialog->lSpezial2, &dialog->lSpezial3})
        l->SetCaption("");
    for (TCheckBox* c : {&dialog->checkSpezial, &dialog->CheckSpezial2}) {
        c->SetEnabled(false);
        c->SetVisible(false);
        c->SetCaption("");
    }
    for (TControl* c : std::initializer_list<TControl*>{&dialog->Spulenuntergrund, &dialog->lFormat,
                                                        &dialog->lDSNummer, &dialog->lText, &dialog->eText,
                                                        &dialog->lHoriz, &dialog->lVertikal})
        c->SetVisible(false);
    for (TControl* c : std::initializer_list<TControl*>{&dialog->eFormat, &dialog->eHoriz, &dialog->eVertikal,
                                                        &dialog->eDSNummer}) {
        c->SetVisible(false);
        c->SetEnabled(false);
    }
    // ShowSheetDefaults compares its sheet with this subject and does nothing before it is set, so
    // this call has to come first.
    dialog->SetSubject(&sheet);
}

void ShowSheetDefaults(TKdBlatt& sheet) {
    TEigenschaftsleiste* bar = sheet.PropertyBar;
    TEigenschaften* dialog = sheet.PropertyDialog;
    // Without this test the defaults could overwrite the fields of an object that is the subject
    // at the moment.
    if (bar == nullptr || dialog == nullptr || dialog->SubjectSheet != &sheet) return;
    bar->Updating = true;
    dialog->Updating = true;
    // A transparent fill has no colour to show, so the panel takes the colour of the window's
    // surface.
    const TColor fill = sheet.DefaultBrushStyle == 1 ? clBtnFace : sheet.DefaultBrushColor;
    bar->PanelFarbeVoll.SetColor(fill);
    dialog->PanelFarbeVoll.SetColor(fill);
    bar->panelFarbeUmriss.SetColor(sheet.DefaultPenColor);
    dialog->panelFarbeUmriss.SetColor(sheet.DefaultPenColor);
    bar->checkTransparent.SetChecked(sheet.DefaultBrushStyle == 1);
    dialog->checkTransparent.SetChecked(sheet.DefaultBrushStyle == 1);
    const int style = StyleIndexOfPenStyle(sheet.DefaultPenStyle);
    // A pen style without an entry in the list gives a negative index; the boxes then keep their
    // selection.
    if (style >= 0) {
        bar->eStyle.SetItemIndex(style);
        dialog->eStyle.SetItemIndex(style);
    }
    SetEditValue(bar->eLinie, sheet.DefaultPenWidth, 3);
    SetEditValue(dialog->eLinie, sheet.DefaultPenWidth);
    SetEditValue(bar->eLinks, 0, 3);
    SetEditValue(dialog->eLinks, 0);
    SetEditValue(bar->eOben, 0, 3);
    SetEditValue(dialog->eOben, 0);
    // The locked size fields show the label's own size, with its centre below.
    SetEditValue(bar->ebreite, sheet.LabelOutline.WidthMm, 3);
    SetEditValue(dialog->ebreite, sheet.LabelOutline.WidthMm);
    SetEditValue(bar->eHoehe, sheet.LabelOutline.HeightMm, 3);
    SetEditValue(dialog->eHoehe, sheet.LabelOutline.HeightMm);
    for (TEdit* e : {&bar->eBreiteProz, &bar->eHoeheProz, &dialog->eBreiteProz, &dialog->eHoeheProz})
        SetEditValue(*e, 100);
    SetEditValue(bar->ewinkel, 0);
    SetEditValue(dialog->eWinkel, 0);
    SetEditValue(dialog->eMPx, sheet.LabelOutline.WidthMm / 2);
    SetEditValue(dialog->eMPy, sheet.LabelOutline.HeightMm / 2);
    for (TEdit* e : {&dialog->eSpezial1, &dialog->eSpezial2, &dialog->eSpezial3})
        SetEditValue(*e, 0);
    bar->checkSpezial.SetChecked(false);
    dialog->checkSpezial.SetChecked(false);
    dialog->CheckSpezial2.SetChecked(false);
    SetEditValue(bar->eSGroesse, sheet.DefaultFontSize);
    SetEditValue(dialog->eSGroesse, sheet.DefaultFontSize);
    bar->SelectFontName(sheet.DefaultFontName);
    dialog->SelectFontByName(sheet.DefaultFontName);
    bar->ShowFontStyle(sheet.DefaultFontStyle);
    dialog->SetFontStyleIndex(sheet.DefaultFontStyle);
    dialog->Updating = false;
    bar->Updating = false;
}

// The reverse of ShowSheetDefaults. Colours, transparency and the pen come from the bar and the
// font from the dialog. Position and size are not taken over, because they only show the label
// outline.
void TakeSheetDefaults(TKdBlatt& sheet) {
    TEigenschaftsleiste* bar = sheet.PropertyBar;
    TEigenschaften* dialog = sheet.PropertyDialog;
    if (bar == nullptr || dialog == nullptr) return;
    sheet.DefaultBrushColor = bar->PanelFarbeVoll.Color();
    sheet.DefaultBrushStyle = bar->checkTransparent.Checked() ? 1 : 0;
    sheet.DefaultPenColor = bar->panelFarbeUmriss.Color();
    const int style = PenStyleOfStyleIndex(bar->eStyle.ItemIndex());
    // A selection without a pen style leaves the default as it was, and so does a font list
    // without a selection below.
    if (style >= 0) sheet.DefaultPenStyle = static_cast<uint8_t>(style);
    sheet.DefaultPenWidth = EditValue(bar->eLinie);
    if (dialog->eSchriftBox.ItemIndex() >= 0) sheet.DefaultFontName = dialog->eSchriftBox.Text();
    sheet.DefaultFontStyle = dialog->GetFontStyleFlags();
    sheet.DefaultFontSize = EditValue(dialog->eSGroesse);
}

// ---- the guide line: colour, style and the one coordinate across the line ----

namespace {

// There are two results to look at. With false and a guide set, the object is a guide line that
// cannot be shown here, for lack of a bar or dialog or because Horizontal is above 1. Callers test
// guide after a false and stop, or the line would be treated like an ordinary object.
bool GuideLineOnBar(TKdShape* shape, TKdHilfsLinie*& guide, TEigenschaftsleiste*& bar,
                    TEigenschaften*& dialog) {
    guide = dynamic_cast<TKdHilfsLinie*>(shape);
    TKdBlatt* sheet = SheetOf(shape);
    if (guide == nullptr || sheet == nullptr || sheet->PropertyBar == nullptr ||
        sheet->PropertyDialog == nullptr)
        return false;
    bar = sheet->PropertyBar;
    dialog = sheet->PropertyDialog;
    return guide->Horizontal <= 1;
}

// The dialog's controls that only some kinds of object use, hidden before a kind shows its own.
void HideKindControls(TEigenschaften& dialog) {
    // Called before a kind opens its own fields, so that nothing is left over from the object
    // selected before.
    ShowSpecial(dialog.eSpezial1, dialog.lSpezial1, "", false);
    ShowSpecial(dialog.eSpezial2, dialog.lSpezial2, "", false);
    ShowSpecial(dialog.eSpezial3, dialog.lSpezial3, "", false);
    ShowCheck(dialog.checkSpezial, "", false);
    ShowCheck(dialog.CheckSpezial2, "", false);
    dialog.Spulenuntergrund.SetVisible(false);
    for (TControl* c : std::initializer_list<TControl*>{&dialog.eFormat, &dialog.lFormat, &dialog.eHoriz,
                                                        &dialog.eVertikal, &dialog.eDSNummer}) {
        c->SetEnabled(false);
        c->SetVisible(false);
    }
    for (TControl* c :
         std::initializer_list<TControl*>{&dialog.lDSNummer, &dialog.lText, &dialog.eText, &dialog.lFeldindex,
                                          &dialog.lHoriz, &dialog.lVertikal})
        c->SetVisible(false);
}

void GuideLineSyncPropertyBar(TKdHilfsLinie& guide, TEigenschaftsleiste& bar, TEigenschaften& dialog) {
    if (dialog.SubjectShape != &guide) return;
    bar.Updating = true;
    dialog.Updating = true;
    // Horizontal 0 is a vertical line, which has only a left position; 1 is a horizontal one with
    // only a top position. The other coordinate is shown as 0.
    const long double left = guide.Horizontal == 1 ? 0 : guide.GetLeftMm();
    const long double top = guide.Horizontal == 0 ? 0 : guide.GetTopMm();
    SetEditValue(bar.eLinks, left, 3);
    SetEditValue(dialog.eLinks, left);
    SetEditValue(bar.eOben, top, 3);
    SetEditValue(dialog.eOben, top);
    for (TEdit* e : {&bar.ebreite, &bar.eHoehe, &bar.eBreiteProz, &bar.eHoeheProz, &bar.ewinkel, &bar.eLinie})
        SetEditValue(*e, 0, 3);
    for (TEdit* e : {&dialog.ebreite, &dialog.eHoehe, &dialog.eBreiteProz, &dialog.eHoeheProz,
                     &dialog.eWinkel, &dialog.eLinie, &dialog.eMPx, &dialog.eMPy})
        SetEditValue(*e, 0);
    // A zero reference makes ebreiteChange and eHoeheChange return before they divide by it.
    dialog.ReferenceWidth = 0;
    dialog.ReferenceHeight = 0;
    bar.PanelFarbeVoll.SetColor(clBtnFace);
    dialog.PanelFarbeVoll.SetColor(clBtnFace);
    bar.panelFarbeUmriss.SetColor(guide.PenColor);
    dialog.panelFarbeUmriss.SetColor(guide.PenColor);
    bar.checkTransparent.SetChecked(true);
    dialog.checkTransparent.SetChecked(true);
    if (const int style = StyleIndexOfPenStyle(guide.PenStyle); style >= 0) {
        bar.eStyle.SetItemIndex(style);
        dialog.eStyle.SetItemIndex(style);
    }
    bar.checkSpezial.SetChecked(false);
    dialog.Updating = false;
    bar.Updating = false;
}

void GuideLineEnablePropertyControls(TKdHilfsLinie& guide, TEigenschaftsleiste& bar, TEigenschaften& dialog) {
    dialog.SetSubject(&guide);
    const bool vertical = guide.Horizontal == 0;
    bar.btnZuweisen.SetEnabled(false);
    // Exactly one of the two coordinates is open, the one across the line.
    Enable({&bar.eLinks, &dialog.eLinks}, vertical);
    Enable({&bar.eOben, &dialog.eOben}, !vertical);
    // Size, line width, angle, fill and font do not apply to a guide line.
    Enable({&bar.ebreite, &bar.eHoehe, &bar.eBreiteProz, &bar.eHoeheProz, &bar.eLinie, &bar.ewinkel,
            &bar.btnWinkel, &bar.btnFarbeVoll, &bar.checkTransparent, &bar.eSchriftbox, &bar.eSchrifttyp,
            &bar.eSGroesse, &bar.lSGroesse},
           false);
    Enable({&dialog.ebreite, &dialog.eHoehe, &dialog.eBreiteProz, &dialog.eHoeheProz, &dialog.eLinie,
            &dialog.eMPx, &dialog.eMPy, &dialog.eWinkel, &dialog.btnFarbeVoll, &dialog.checkTransparent,
            &dialog.eSchriftBox, &dialog.eSchrifttyp, &dialog.eSGroesse},
           false);
    Enable({&bar.btnFarbeUmriss, &bar.eStyle, &dialog.btnFarbeUmriss, &dialog.eStyle}, true);
    bar.checkSpezial.SetEnabled(false);
    bar.checkSpezial.SetCaption("");
    ShowTextLine(bar, false);
    dialog.btnZuweisen.SetEnabled(false);
    dialog.ClearChanges();
    HideKindControls(dialog);
}

void GuideLineApplyPropertyControls(TKdHilfsLinie& guide, TEigenschaftsleiste& bar) {
    guide.SetPenColor(bar.panelFarbeUmriss.Color());
    if (const int style = PenStyleOfStyleIndex(bar.eStyle.ItemIndex()); style >= 0)
        guide.SetPenStyle(static_cast<uint8_t>(style));
    // Only the coordinate across the line counts; the line keeps its thickness of the box.
    if (guide.Horizontal == 0) {
        // The thickness is measured before SetLeftMm changes the edge. A box from 10 to 10.5 with
        // 20 entered is asked to span 20 to 20.5.
        const long double width = guide.GetRightMm() - guide.GetLeftMm(), left = EditValue(bar.eLinks);
        guide.SetLeftMm(left);
        guide.SetRightMm(left + width);
    } else {
        const long double height = guide.GetBottomMm() - guide.GetTopMm(), top = EditValue(bar.eOben);
        guide.SetTopMm(top);
        guide.SetBottomMm(top + height);
    }
}

} // namespace

// ---- the base operations of a drawing object ----

void ShapeSyncPropertyBar(TKdShape* shape) {
    // Writes the object's present values into both windows. Guide lines take their own way; for
    // the other objects the common values come first, then those of the kind, then text and font.
    TKdHilfsLinie* guide = nullptr;
    TEigenschaftsleiste* guideBar = nullptr;
    TEigenschaften* guideDialog = nullptr;
    if (GuideLineOnBar(shape, guide, guideBar, guideDialog))
        return GuideLineSyncPropertyBar(*guide, *guideBar, *guideDialog);
    if (guide != nullptr) return;
    TKdBlatt* sheet = SheetOf(shape);
    if (sheet == nullptr || sheet->PropertyBar == nullptr || sheet->PropertyDialog == nullptr) return;
    TEigenschaftsleiste& bar = *sheet->PropertyBar;
    TEigenschaften& dialog = *sheet->PropertyDialog;
    // Objects can change without being the one on display; their values must not land in the
    // fields of the subject.
    if (dialog.SubjectShape != shape) return;
    bar.Updating = true;
    dialog.Updating = true;
    const long double left = shape->GetLeftMm(), top = shape->GetTopMm();
    const long double width = shape->GetRightMm() - left, height = shape->GetBottomMm() - top;
    SetEditValue(bar.eLinks, left, 3);
    SetEditValue(dialog.eLinks, left);
    SetEditValue(bar.eOben, top, 3);
    SetEditValue(dialog.eOben, top);
    SetEditValue(bar.ebreite, width, 3);
    SetEditValue(dialog.ebreite, width);
    SetEditValue(bar.eHoehe, height, 3);
    SetEditValue(dialog.eHoehe, height);
    // The present size becomes the new 100 percent, so each sync starts the percentage fields
    // afresh.
    dialog.ReferenceWidth = width;
    dialog.ReferenceHeight = height;
    SetEditValue(dialog.eMPx, left + width / 2);
    SetEditValue(dialog.eMPy, top + height / 2);
    for (TEdit* e : {&bar.eBreiteProz, &bar.eHoeheProz, &dialog.eBreiteProz, &dialog.eHoeheProz})
        SetEditValue(*e, 100);
    // The field holds a turn still to be made, not a stored angle, so it shows 0 after each sync.
    SetEditValue(bar.ewinkel, 0);
    SetEditValue(dialog.eWinkel, 0);
    const TColor fill = shape->BrushStyle == 1 ? clBtnFace : shape->BrushColor;
    bar.PanelFarbeVoll.SetColor(fill);
    dialog.PanelFarbeVoll.SetColor(fill);
    bar.panelFarbeUmriss.SetColor(shape->PenColor);
    dialog.panelFarbeUmriss.SetColor(shape->PenColor);
    bar.checkTransparent.SetChecked(shape->BrushStyle == 1);
    dialog.checkTransparent.SetChecked(shape->BrushStyle == 1);
    if (const int style = StyleIndexOfPenStyle(shape->PenStyle); style >= 0) {
        bar.eStyle.SetItemIndex(style);
        dialog.eStyle.SetItemIndex(style);
    }
    SetEditValue(bar.eLinie, shape->PenWidth, 3);
    SetEditValue(dialog.eLinie, shape->PenWidth);
    bar.checkSpezial.SetChecked(false);
    if (auto* coil = dynamic_cast<TKdSpule*>(shape)) {
        SetEditValue(dialog.eSpezial1, coil->Windings);
        SetEditValue(dialog.eSpezial2, coil->CoilAngleH, 4);
        SetEditValue(dialog.eSpezial3, coil->CoilAngleV, 4);
        dialog.checkSpezial.SetChecked(false);
        dialog.Spulenbox.Invalidate();
    } else if (auto* cross = dynamic_cast<TkdKKreuz*>(shape)) {
        SetEditValue(dialog.eSpezial2, cross->CrossAngleH, 4);
        SetEditValue(dialog.eSpezial3, cross->CrossAngleV, 4);
        dialog.checkSpezial.SetChecked(false);
    } else if (auto* rect = dynamic_cast<TkdRect*>(shape)) {
        SetEditValue(dialog.eSpezial1, rect->CornerRadius);
    } else if (auto* circle = dynamic_cast<TkdCircle*>(shape)) {
        // Radians to degrees: Pi / 2 is shown as 90.
        SetEditValue(dialog.eSpezial1, circle->ArcAngle1 * 360 / (2 * Pi));
        SetEditValue(dialog.eSpezial2, circle->ArcAngle2 * 360 / (2 * Pi));
        bar.checkSpezial.SetChecked(circle->ArcOnly);
        dialog.checkSpezial.SetChecked(circle->ArcOnly);
    } else if (auto* polyline = dynamic_cast<TKdPolyLinie*>(shape)) {
        dialog.checkSpezial.SetChecked(polyline->Closed);
        dialog.CheckSpezial2.SetChecked(polyline->VertexGrips);
        bar.checkSpezial.SetChecked(polyline->Closed);
    }
    if (std::string text; TextOfShape(shape, text)) {
        // Only a change is written, so that the caret of the line being typed in stays put.
        if (bar.TextLineEdit != nullptr && bar.TextLineEdit->Text() != text) bar.TextLineEdit->SetText(text);
        if (dialog.eText.Text() != text) dialog.eText.SetText(text);
    }
    if (auto* label = dynamic_cast<TKdLabel*>(shape)) {
        ShowFont(bar, dialog, label->FontName, label->FontHeight, label->FontStyle);
        dialog.CheckSpezial2.SetChecked(label->SlashedZero);
        SetEditValue(dialog.eDSNummer, label->TextRow, 0);
        // A placeholder is a label too, so it uses the same two controls for other values: the row
        // field now takes QsoRow in place of TextRow, and the check box its own slashed-zero flag.
        if (auto* placeholder = dynamic_cast<TKdPlatzhalter*>(shape)) {
            SetEditValue(dialog.eDSNummer, placeholder->QsoRow, 0);
            dialog.eFormat.SetText(placeholder->FieldFormat);
            // Alignment 0x12 gives 2 (right) for horizontal and 1 (centre) for vertical. A stored
            // part above 2 is limited to 2, the last entry of the list.
            dialog.eHoriz.SetItemIndex(std::clamp(placeholder->Alignment & 0x0F, 0, 2));
            dialog.eVertikal.SetItemIndex(std::clamp((placeholder->Alignment >> 4) & 0x0F, 0, 2));
            // A filled box ignores the alignment, so the lists are locked while it is on.
            dialog.eHoriz.SetEnabled(!placeholder->FillBox);
            dialog.eVertikal.SetEnabled(!placeholder->FillBox);
            dialog.checkSpezial.SetChecked(placeholder->FillBox);
            dialog.CheckSpezial2.SetChecked(placeholder->PlaceholderSlashedZero);
            char index[16];
            // The longest int needs 11 characters and the closing zero, so 16 are enough.
            std::snprintf(index, sizeof index, "%4d", static_cast<int>(placeholder->FieldIndex));
            dialog.lFeldindex.SetCaption(std::string("Feldindex ") + index);
        }
    } else if (auto* arc = dynamic_cast<TKdRotLab*>(shape)) {
        ShowFont(bar, dialog, arc->FontName, arc->FontSize, arc->FontStyle);
        SetEditValue(dialog.eSpezial1, arc->Spacing * 360 / (2 * Pi));
        bar.checkSpezial.SetChecked(arc->Upright);
        dialog.checkSpezial.SetChecked(arc->Upright);
    }
    dialog.Updating = false;
    bar.Updating = false;
}

void ShapeEnablePropertyControls(TKdShape* shape) {
    // Works in layers whose order matters: first the state common to the objects, then the
    // controls of single kinds are hidden, then the branch for the present kind opens or locks
    // what differs. Values are not filled in here; ShapeSyncPropertyBar does that, and needs the
    // subject set below.
    TKdHilfsLinie* guide = nullptr;
    TEigenschaftsleiste* guideBar = nullptr;
    TEigenschaften* guideDialog = nullptr;
    if (GuideLineOnBar(shape, guide, guideBar, guideDialog))
        return GuideLineEnablePropertyControls(*guide, *guideBar, *guideDialog);
    if (guide != nullptr) return;
    TKdBlatt* sheet = SheetOf(shape);
    if (sheet == nullptr || sheet->PropertyBar == nullptr || sheet->PropertyDialog == nullptr) return;
    TEigenschaftsleiste& bar = *sheet->PropertyBar;
    TEigenschaften& dialog = *sheet->PropertyDialog;
    // A member of a symbol has its position, size, angle and font locked, while line and fill can
    // still be edited.
    const bool free = !shape->SymbolMember;
    bar.btnZuweisen.SetEnabled(false);
    Enable({&bar.eLinks,         &bar.eOben,          &bar.ebreite,        &bar.eHoehe,      &bar.eBreiteProz,
            &bar.eHoeheProz,     &dialog.eLinks,      &dialog.eOben,       &dialog.ebreite,  &dialog.eHoehe,
            &dialog.eBreiteProz, &dialog.eHoeheProz,  &dialog.eMPx,        &dialog.eMPy,     &bar.ewinkel,
            &bar.btnWinkel,      &dialog.eWinkel,     &bar.eSchriftbox,    &bar.eSchrifttyp, &bar.eSGroesse,
            &bar.lSGroesse,      &dialog.eSchriftBox, &dialog.eSchrifttyp, &dialog.eSGroesse},
           free);
    Enable({&bar.eLinie, &dialog.eLinie, &bar.btnFarbeUmriss, &bar.btnFarbeVoll, &bar.eStyle,
            &bar.checkTransparent, &dialog.btnFarbeUmriss, &dialog.btnFarbeVoll, &dialog.eStyle,
            &dialog.checkTransparent},
           true);
    bar.checkSpezial.SetEnabled(false);
    bar.checkSpezial.SetCaption("");
    dialog.btnZuweisen.SetEnabled(false);
    // ClearChanges drops the flags of the previous object; the one for the line style is carried
    // across it.
    const bool lineStyle = dialog.Changes.LineStyle;
    dialog.ClearChanges();
    dialog.Changes.LineStyle = lineStyle;
    HideKindControls(dialog);
    dialog.SetSubject(shape);
    std::string text;
    const bool isText = TextOfShape(shape, text);
    // The bar's text line is shown for texts and arc texts, and hidden and emptied for the others.
    ShowTextLine(bar, isText);
    dialog.lText.SetVisible(isText);
    dialog.eText.SetVisible(isText);
    if (dynamic_cast<TKdSpule*>(shape)) {
        bar.checkSpezial.SetEnabled(free);
        bar.checkSpezial.SetCaption("andere Richtung");
        ShowSpecial(dialog.eSpezial1, dialog.lSpezial1, "Windungen:", free);
        ShowSpecial(dialog.eSpezial2, dialog.lSpezial2, "Horiz.Winkel:", free);
        ShowSpecial(dialog.eSpezial3, dialog.lSpezial3, "Vert.Winkel:", free);
        ShowCheck(dialog.checkSpezial, "andere Richtung", free);
        dialog.Spulenuntergrund.SetVisible(true);
    } else if (dynamic_cast<TKdPolyLinie*>(shape)) {
        // No font; "Polygon" closes the line, "Linienbegrenzer" shows a grip on every vertex.
        Enable({&bar.eSchriftbox, &bar.eSchrifttyp, &bar.eSGroesse, &bar.lSGroesse, &dialog.eSchriftBox,
                &dialog.eSchrifttyp, &dialog.eSGroesse},
               false);
        bar.checkSpezial.SetEnabled(free);
        bar.checkSpezial.SetCaption("Polygon");
        ShowCheck(dialog.checkSpezial, "Polygon", free);
        ShowCheck(dialog.CheckSpezial2, "Linienbegrenzer", free);
    } else if (auto* symbol = dynamic_cast<TKdSymbol*>(shape)) {
        // Only a symbol of one polyline can be turned; its members keep their own line styles.
        Enable({&bar.ewinkel, &bar.btnWinkel, &dialog.eWinkel}, symbol->Rotatable);
        // Locked after the common step above has opened it, so the order of the two must stay.
        Enable({&bar.eStyle, &dialog.eStyle}, false);
    } else if (dynamic_cast<TkdRect*>(shape)) {
        Enable({&bar.eSchriftbox, &bar.eSchrifttyp, &bar.eSGroesse, &bar.lSGroesse, &dialog.eSchriftBox,
                &dialog.eSchrifttyp, &dialog.eSGroesse},
               false);
        ShowSpecial(dialog.eSpezial1, dialog.lSpezial1, "Rundung:", free);
    } else if (dynamic_cast<TkdCircle*>(shape)) {
        // The arc angles take the place of a rotation.
        Enable({&bar.ewinkel, &bar.btnWinkel, &bar.eSchriftbox, &bar.eSchrifttyp, &bar.eSGroesse,
                &bar.lSGroesse, &dialog.eWinkel, &dialog.eSchriftBox, &dialog.eSchrifttyp, &dialog.eSGroesse},
               false);
        bar.checkSpezial.SetEnabled(free);
        bar.checkSpezial.SetCaption("Kreisbogen");
        ShowSpecial(dialog.eSpezial1, dialog.lSpezial1, "Bogenwinkel 1", free);
        ShowSpecial(dialog.eSpezial2, dialog.lSpezial2, "Bogenwinkel 2", free);
        ShowCheck(dialog.checkSpezial, "Kreisbogen", free);
    } else if (dynamic_cast<TKdLinie*>(shape)) {
        // A line has no fill, no font and no rotation of its own.
        Enable({&bar.btnFarbeVoll, &bar.checkTransparent, &bar.eSchriftbox, &bar.eSchrifttyp, &bar.eSGroesse,
                &bar.lSGroesse, &bar.ewinkel, &bar.btnWinkel, &dialog.btnFarbeVoll, &dialog.eWinkel,
                &dialog.checkTransparent, &dialog.eSchriftBox, &dialog.eSchrifttyp, &dialog.eSGroesse},
               false);
    } else if (dynamic_cast<TkdKKreuz*>(shape)) {
        // The cross has two angles of its own in place of a rotation, and neither fill, line style
        // nor font.
        Enable({&bar.ewinkel, &bar.btnWinkel, &bar.btnFarbeVoll, &bar.eStyle, &bar.checkTransparent,
                &bar.eSchriftbox, &bar.eSchrifttyp, &bar.eSGroesse, &bar.lSGroesse, &dialog.eWinkel,
                &dialog.btnFarbeVoll, &dialog.eStyle, &dialog.checkTransparent, &dialog.eSchriftBox,
                &dialog.eSchrifttyp, &dialog.eSGroesse},
               false);
        ShowSpecial(dialog.eSpezial2, dialog.lSpezial2, "Horiz.Winkel:", free);
        ShowSpecial(dialog.eSpezial3, dialog.lSpezial3, "Vert.Winkel:", free);
    } else if (auto* label = dynamic_cast<TKdLabel*>(shape)) {
        // A text's box follows its characters: no size, line width or line style of its own.
        Enable({&bar.ebreite, &bar.eHoehe, &bar.eBreiteProz, &bar.eHoeheProz, &bar.eLinie, &bar.eStyle,
                &dialog.ebreite, &dialog.eHoehe, &dialog.eBreiteProz, &dialog.eHoeheProz, &dialog.eLinie,
                &dialog.eStyle},
               false);
        ShowCheck(dialog.CheckSpezial2, "Null durchstreichen", true);
        dialog.lDSNummer.SetVisible(true);
        dialog.eDSNummer.SetVisible(true);
        dialog.eDSNummer.SetEnabled(true);
        if (auto* placeholder = dynamic_cast<TKdPlatzhalter*>(label)) {
            // Unlike a plain text a placeholder has a box of its own size, so the size fields that
            // the label branch has just locked are opened again. A member of a symbol keeps them
            // locked.
            Enable({&bar.ebreite, &bar.eHoehe, &bar.eBreiteProz, &bar.eHoeheProz, &dialog.ebreite,
                    &dialog.eHoehe, &dialog.eBreiteProz, &dialog.eHoeheProz},
                   free);
            for (TControl* c : std::initializer_list<TControl*>{&dialog.eHoriz, &dialog.eVertikal,
                                                                &dialog.lHoriz, &dialog.lVertikal}) {
                c->SetEnabled(true);
                c->SetVisible(true);
            }
            dialog.lFormat.SetVisible(true);
            dialog.eFormat.SetVisible(true);
            // The key of an own-station or QSL-manager text must stay as it is, or the placeholder
            // would no longer name its value; an output picture may be edited.
            dialog.eFormat.SetEnabled(!IsPlaceholderKey(placeholder->FieldFormat));
            ShowCheck(dialog.checkSpezial, "mit Text ausf\xFCllen", true);
            dialog.lFeldindex.SetVisible(true);
            // The text of a placeholder comes from its field, so the dialog does not offer it for
            // typing.
            dialog.lText.SetVisible(false);
            dialog.eText.SetVisible(false);
        }
    } else if (dynamic_cast<TKdRotLab*>(shape)) {
        bar.checkSpezial.SetEnabled(free);
        bar.checkSpezial.SetCaption("Zeichen aufrecht");
        ShowSpecial(dialog.eSpezial1, dialog.lSpezial1, "Zeichenabstand in \xB0", free);
        ShowCheck(dialog.checkSpezial, "Zeichen aufrecht", free);
    }
}

namespace {

// A symbol passes on to its members only what was changed in the bar or the dialog, so that members
// of different colours keep them when the symbol is only moved or resized.
void ApplySymbolProperties(TKdSymbol& symbol, TKdBlatt& sheet, TEigenschaftsleiste& bar,
                           TEigenschaften& dialog) {
    // Fields and flags are copied before the first setter runs, because a setter can make the
    // windows show the object's values again.
    const long double fontSize = EditValue(dialog.eSGroesse);
    const std::string fontName = dialog.eSchriftBox.Text().substr(0, 255);
    const TFontStyles fontStyle = dialog.GetFontStyleFlags();
    const long double penWidth = EditValue(dialog.eLinie);
    const TPropertyChanges changes = dialog.Changes;
    dialog.SetSubject(&symbol);
    if (changes.FillColor) symbol.SetBrushColor(dialog.PanelFarbeVoll.Color());
    if (changes.PenColor) {
        // The characters have no colour field of their own, so text members take the outline
        // colour.
        symbol.SetPenColor(dialog.panelFarbeUmriss.Color());
        symbol.SetFontColor(dialog.panelFarbeUmriss.Color());
    }
    if (changes.Transparency) symbol.SetBrushStyle(dialog.checkTransparent.Checked() ? 1 : 0);
    if (changes.PenWidth) symbol.SetPenWidth(penWidth);
    // An empty or zero size and an empty font name are no usable entry and leave the members as
    // they are.
    if (changes.FontSize && fontSize > 0) symbol.SetFontSize(fontSize);
    if (changes.FontName && !fontName.empty()) symbol.SetFontName(fontName);
    if (changes.FontStyle) symbol.SetFontStyle(fontStyle);
    dialog.ClearChanges();
    // Degrees to radians: 90 becomes Pi / 2. At 0 the symbol is not turned.
    const long double a = EditValue(bar.ewinkel) * 2 * Pi / 360;
    if (a != 0) symbol.SetAngle(a);
    bar.Updating = true;
    dialog.Updating = true;
    // Set back at once, so that the next press of the button does not turn the symbol again.
    SetEditValue(bar.ewinkel, 0);
    SetEditValue(dialog.eWinkel, 0);
    dialog.Updating = false;
    bar.Updating = false;
    // All four fields are read before the first edge is set, since an edge setter can refresh the
    // bar. The right and bottom edges are then the new left and top plus the size.
    const long double left = EditValue(bar.eLinks), top = EditValue(bar.eOben);
    const long double width = EditValue(bar.ebreite), height = EditValue(bar.eHoehe);
    symbol.SetLeftMm(left);
    symbol.SetTopMm(top);
    symbol.SetRightMm(left + width);
    symbol.SetBottomMm(top + height);
    sheet.Invalidate();
}

} // namespace

void ShapeApplyPropertyControls(TKdShape* shape) {
    // Carries the fields into the object. Guide lines and symbols are dealt with first and return
    // early. For the rest the kind's own values come first, then colours, angle, pen and edges,
    // and the font of a label last, because it fits the box again.
    TKdBlatt* sheet = SheetOf(shape);
    if (sheet == nullptr || sheet->PropertyBar == nullptr || sheet->PropertyDialog == nullptr) return;
    TEigenschaftsleiste& bar = *sheet->PropertyBar;
    TEigenschaften& dialog = *sheet->PropertyDialog;
    if (auto* guide = dynamic_cast<TKdHilfsLinie*>(shape)) {
        if (guide->Horizontal > 1) return;
        GuideLineApplyPropertyControls(*guide, bar);
        ShapeSyncPropertyBar(shape);
        UpdateOwnerHandles(sheet, shape);
        sheet->Invalidate();
        return;
    }
    if (auto* symbol = dynamic_cast<TKdSymbol*>(shape)) {
        ApplySymbolProperties(*symbol, *sheet, bar, dialog);
        ShapeSyncPropertyBar(shape);
        UpdateOwnerHandles(sheet, shape);
        return;
    }
    if (auto* coil = dynamic_cast<TKdSpule*>(shape)) {
        coil->Windings = EditValue(dialog.eSpezial1);
        coil->CoilAngleH = EditValue(dialog.eSpezial2);
        coil->CoilAngleV = EditValue(dialog.eSpezial3);
    } else if (auto* cross = dynamic_cast<TkdKKreuz*>(shape)) {
        cross->CrossAngleH = EditValue(dialog.eSpezial2);
        cross->CrossAngleV = EditValue(dialog.eSpezial3);
    } else if (auto* polyline = dynamic_cast<TKdPolyLinie*>(shape)) {
        polyline->Closed = dialog.checkSpezial.Checked();
        // Selected anew, so that the vertex grips are built or freed.
        polyline->SetVertexGrips(dialog.CheckSpezial2.Checked());
    } else if (auto* rect = dynamic_cast<TkdRect*>(shape)) {
        // The edges set below limit the radius to the sides.
        rect->CornerRadius = std::max(0.0L, EditValue(dialog.eSpezial1));
    } else if (auto* circle = dynamic_cast<TkdCircle*>(shape)) {
        // Degrees in the fields become radians: 180 is stored as Pi.
        circle->ArcAngle1 = EditValue(dialog.eSpezial1) * 2 * Pi / 360;
        circle->ArcAngle2 = EditValue(dialog.eSpezial2) * 2 * Pi / 360;
        circle->ArcOnly = dialog.checkSpezial.Checked();
    }
    auto* label = dynamic_cast<TKdLabel*>(shape);
    auto* placeholder = dynamic_cast<TKdPlatzhalter*>(shape);
    auto* arc = dynamic_cast<TKdRotLab*>(shape);
    if (placeholder) {
        placeholder->FieldFormat = dialog.eFormat.Text().substr(0, 255);
        // The text is fitted to the box only when filling is switched on, not each time the button
        // is pressed while it is already on.
        const bool wasFilling = placeholder->FillBox;
        placeholder->FillBox = dialog.checkSpezial.Checked();
        // While the box is filled the old alignment is kept, ready for the time filling is
        // switched off. Otherwise the two lists are packed together: right (2) and centre (1) give
        // 2 | 1 << 4 = 18. A list without a selection has index -1, which counts as 0.
        if (!placeholder->FillBox)
            placeholder->Alignment =
                std::max(0, dialog.eHoriz.ItemIndex()) | (std::max(0, dialog.eVertikal.ItemIndex()) << 4);
        if (placeholder->FillBox && !wasFilling) placeholder->FitTextToBox();
        placeholder->QsoRow = static_cast<int32_t>(EditValue(dialog.eDSNummer));
        placeholder->PlaceholderSlashedZero = dialog.CheckSpezial2.Checked();
    }
    // The text's values are read before the base step, whose edge setters show the object's
    // present values in both windows again.
    const long double textHeight = EditValue(dialog.eSGroesse);
    const bool slashedZero = dialog.CheckSpezial2.Checked();
    const TColor textColour = bar.panelFarbeUmriss.Color();
    TFontStyles textStyle = 0;
    std::string textFont;
    if (label) {
        // A placeholder's text is its field's: only a plain text takes the typed one.
        if (!placeholder) label->Text = dialog.eText.Text().substr(0, 255);
        // A placeholder uses the same row field, so its TextRow gets the number that went to
        // QsoRow above.
        label->TextRow = static_cast<int32_t>(EditValue(dialog.eDSNummer));
        textStyle = StyleFromBox(dialog, label->FontStyle);
        textFont = FontFromBox(dialog, label->FontName);
    }
    if (arc) {
        // All values are read into locals first, so that they can be compared with the object as a
        // whole before any of them is stored.
        const std::string text = dialog.eText.Text().substr(0, 255);
        const long double spacing = EditValue(dialog.eSpezial1) * 2 * Pi / 360;
        const long double size = EditValue(dialog.eSGroesse);
        const std::string font = FontFromBox(dialog, arc->FontName);
        const TFontStyles style = StyleFromBox(dialog, arc->FontStyle);
        const bool upright = dialog.checkSpezial.Checked();
        // Another text, font or spacing ends elsewhere on the arc.
        if (text != arc->Text || spacing != arc->Spacing || upright != arc->Upright ||
            size != arc->FontSize || font != arc->FontName || style != arc->FontStyle)
            arc->TextChanged();
        arc->Text = text;
        arc->Spacing = spacing;
        arc->Upright = upright;
        // A size of 0 or less is ignored and the characters keep their height.
        if (size > 0) arc->FontSize = size;
        arc->FontName = font;
        arc->FontStyle = style;
    }
    shape->SetBrushColor(bar.PanelFarbeVoll.Color());
    // The outline colour is the text colour too: labels get it through textColour further down,
    // arc texts from PenColor.
    shape->SetPenColor(bar.panelFarbeUmriss.Color());
    shape->SetBrushStyle(bar.checkTransparent.Checked() ? 1 : 0);
    // Every entry of an angle turns the object once, by that angle.
    const long double a = EditValue(bar.ewinkel) * 2 * Pi / 360;
    if (a != 0) shape->SetAngle(a);
    // The turn has been made, so the field goes back to 0. Updating keeps ewinkelChange quiet
    // meanwhile.
    bar.Updating = true;
    dialog.Updating = true;
    SetEditValue(bar.ewinkel, 0);
    SetEditValue(dialog.eWinkel, 0);
    dialog.Updating = false;
    bar.Updating = false;
    if (const int style = PenStyleOfStyleIndex(bar.eStyle.ItemIndex()); style >= 0)
        shape->SetPenStyle(static_cast<uint8_t>(style));
    shape->SetPenWidth(EditValue(bar.eLinie));
    // The edges are set one after another, and a setter can write the present box into the bar.
    // The four values must therefore be read together before the first of them; a width read after
    // SetLeftMm could already be another one.
    const long double left = EditValue(bar.eLinks), top = EditValue(bar.eOben);
    const long double width = EditValue(bar.ebreite), height = EditValue(bar.eHoehe);
    shape->SetLeftMm(left);
    shape->SetTopMm(top);
    shape->SetRightMm(left + width);
    shape->SetBottomMm(top + height);
    if (label) {
        label->SlashedZero = slashedZero;
        // An empty or zero height leaves height and width of the characters alone.
        if (textHeight > 0) {
            // A new height starts again from the font's natural width.
            if (textHeight != label->FontHeight) label->FontWidth = 0;
            label->FontHeight = textHeight;
        }
        // Height, width and style are in place before SetFontName, since the box it fits depends
        // on them.
        label->FontStyle = textStyle;
        // Sets the font and fits the box to the text.
        label->SetFontName(textFont);
        label->SetFontColor(textColour);
    }
    // The characters of an arc text take the outline colour.
    if (arc) arc->SetFontColor(arc->PenColor);
    // The last sync shows what the object really took, which can differ from the entry where a
    // value was limited or ignored. The handles follow the new box, and the sheet is painted
    // again.
    ShapeSyncPropertyBar(shape);
    UpdateOwnerHandles(sheet, shape);
    sheet->Invalidate();
}
