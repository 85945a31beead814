/*
 * Drives the property dialog as a front for the property bar. An edit fires a change handler,
 * which works out the dependent fields, refreshes the buttons and copies the result into the bar,
 * whose own handler does the applying. Two Updating flags, the dialog's and the bar's, keep values
 * set by code from starting further rounds of handlers, so code that fills the controls has to
 * raise them first. The reference sizes are the 100 % of the percent fields, and Changes collects
 * what was edited. A preview paints the coil straight from the edit fields.
 */
#include "labels/eigens.h"

#include "engine/opstring.h"
#include "labels/kdblatt.h"
#include "labels/kdboxshapes.h"
#include "labels/kdhlinie.h"
#include "labels/kdmark.h"
#include "labels/kdpolylinie.h"
#include "labels/kdpropbar.h"
#include "platform/vcl/qtext.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::vector<std::string> SystemFonts() {
    std::vector<std::string> fonts;
    for (const QString& family : QFontDatabase::families())
        fonts.push_back(FromQt(family));
    return fonts;
}

constexpr long double Pi = 3.14159265358979323846264338327950288L;

} // namespace

// FormCreate asks this hook while the dialog is being constructed, so another font source must be
// installed before that; a later change does not reach a dialog that already exists.
std::vector<std::string> (*PropertyFontListHook)() = SystemFonts;
void (*PropertyHelpHook)(int32_t topic) = nullptr;

// Parsing stops at the first character that does not fit: "12,5 mm" gives 12.5 and "abc" gives 0.
// Callers cannot tell an empty field from a typed 0, and RefreshButtons treats both as a missing
// size.
long double EditValue(const TEdit& edit) {
    std::string text = TrimWhite(edit.Text());
    for (char& c : text)
        if (c == ',') c = '.';
    if (text.empty()) return 0;
    char* end = nullptr;
    const long double v = std::strtold(text.c_str(), &end);
    return end == text.c_str() ? 0 : v;
}

// The text is rounded, so reading the field back gives the rounded number: 12.3456 with 2 decimals
// becomes "12.35". Text beyond 63 characters is cut off by snprintf rather than written past the
// buffer.
void SetEditValue(TEdit& edit, long double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*Lf", decimals, value);
    edit.SetText(text);
}

// Pen style 4 has no entry in the list and gives -1, like any value above 5; this is why style 5
// moves down to index 4.
int StyleIndexOfPenStyle(uint8_t penStyle) {
    if (penStyle <= 3) return penStyle;
    if (penStyle == 5) return 4;
    return -1;
}

// The inverse of StyleIndexOfPenStyle. An index of -1, a list without a selection, comes back as
// -1, so the result has to be tested before it is used as a style byte.
int PenStyleOfStyleIndex(int index) {
    if (index >= 0 && index <= 3) return index;
    if (index == 4) return 5;
    return -1;
}

// Lays out the controls, gives the lists their entries and first selections, and only then
// attaches the handlers, so these first values reach no handler of the dialog. The font list is
// filled last, through OnCreate.
TEigenschaften::TEigenschaften() {
    SetName("Eigenschaften");
    SetCaption("Eigenschaften");
    SetClientSize(430, 330);
    Seiten.SetBounds(8, 8, 414, 276);
    tsPosition.SetCaption("&Position,Farbe");
    tsErweitert.SetCaption("&Erweitert");

    // Puts a caption and its control on one row: the label sits 3 pixels lower to line up with the
    // text, and the control starts 92 pixels right of it. With x = 8 the edit begins at 100, with
    // x = 208 at 300.
    const auto place = [](TLabel& label, const std::string& caption, TControl& control, int x, int y, int w) {
        label.SetCaption(caption);
        label.SetBounds(x, y + 3, 88, 17);
        control.SetBounds(x + 92, y, w, 22);
    };
    place(lLinks, "x:", eLinks, 8, 10, 70);
    place(lOben, "y:", eOben, 208, 10, 70);
    place(lBreite, "Breite", ebreite, 8, 38, 70);
    place(lHoehe, "H\xF6he", eHoehe, 208, 38, 70);
    place(lBreiteProz, "% :", eBreiteProz, 8, 66, 70);
    place(lHoeheProz, "% :", eHoeheProz, 208, 66, 70);
    place(lMPx, "Mitte x", eMPx, 8, 94, 70);
    place(lMPy, "Mitte y", eMPy, 208, 94, 70);
    place(lLinie, "St\xE4rke:", eLinie, 8, 122, 70);
    place(lWinkel, "Winkel", eWinkel, 208, 122, 70);
    lFarbeUmriss.SetCaption("Linien-/Schriftfarbe:");
    lFarbeUmriss.SetBounds(8, 156, 130, 17);
    panelFarbeUmriss.SetBounds(140, 152, 40, 22);
    panelFarbeUmriss.SetBevelOuter(bvLowered);
    btnFarbeUmriss.SetCaption("...");
    btnFarbeUmriss.SetBounds(184, 152, 24, 22);
    lFarbeVoll.SetCaption("F\xFCllfarbe:");
    lFarbeVoll.SetBounds(8, 184, 130, 17);
    PanelFarbeVoll.SetBounds(140, 180, 40, 22);
    PanelFarbeVoll.SetBevelOuter(bvLowered);
    btnFarbeVoll.SetCaption("...");
    btnFarbeVoll.SetBounds(184, 180, 24, 22);
    eStyle.SetStyle(csDropDownList);
    // The order is fixed by StyleIndexOfPenStyle and PenStyleOfStyleIndex, which work on positions
    // in this list.
    eStyle.SetItems({"durchgezogen", "Strichlinie", "Punktlinie", "Strich-Punkt", "Keine Linie"});
    eStyle.SetBounds(230, 152, 160, 22);
    checkTransparent.SetCaption("Transparent");
    checkTransparent.SetBounds(230, 182, 160, 20);

    place(lSchriftBox, "Schriftart:", eSchriftBox, 8, 10, 200);
    eSchriftBox.SetStyle(csDropDownList);
    // The literal is split because a hex escape takes in every hex digit that follows; an "e"
    // directly after \xDF would become part of the character code.
    place(lSGroesse,
          "Schriftgr\xF6\xDF"
          "e:",
          eSGroesse, 8, 38, 60);
    eSchrifttyp.SetStyle(csDropDownList);
    // The position doubles as style bits, 1 for "Fett" and 2 for "Kursiv", so "Fett-Kursiv" has to
    // stay at 3; SetFontStyleIndex and GetFontStyleFlags rely on it.
    eSchrifttyp.SetItems({"Standard", "Fett", "Kursiv", "Fett-Kursiv"});
    eSchrifttyp.SetBounds(160, 38, 110, 22);
    lHoriz.SetCaption("horizontale Ausrichtung");
    lHoriz.SetBounds(8, 70, 150, 17);
    eHoriz.SetStyle(csDropDownList);
    eHoriz.SetItems({"links", "zentriert", "rechts"});
    eHoriz.SetItemIndex(0);
    eHoriz.SetBounds(160, 66, 110, 22);
    lVertikal.SetCaption("vertikale Ausrichtung");
    lVertikal.SetBounds(8, 98, 150, 17);
    eVertikal.SetStyle(csDropDownList);
    eVertikal.SetItems({"oben", "zentriert", "unten"});
    eVertikal.SetItemIndex(1);
    eVertikal.SetBounds(160, 94, 110, 22);
    // Wide enough for "Zeichenabstand in °"; the edits never show beside the format or row fields.
    lSpezial1.SetBounds(8, 126, 124, 17);
    eSpezial1.SetBounds(134, 122, 70, 22);
    lSpezial2.SetBounds(8, 154, 124, 17);
    eSpezial2.SetBounds(134, 150, 70, 22);
    lSpezial3.SetBounds(8, 182, 124, 17);
    eSpezial3.SetBounds(134, 178, 70, 22);
    checkSpezial.SetBounds(8, 206, 170, 20);
    CheckSpezial2.SetBounds(180, 206, 170, 20);
    lFormat.SetCaption("Format");
    lFormat.SetBounds(180, 126, 60, 17);
    eFormat.SetBounds(240, 122, 150, 22);
    lDSNummer.SetCaption("lfd. Datensatz-Nr.");
    lDSNummer.SetBounds(180, 154, 110, 17);
    eDSNummer.SetBounds(300, 150, 90, 22);
    lText.SetCaption("Text");
    lText.SetBounds(180, 182, 40, 17);
    eText.SetBounds(220, 178, 170, 22);
    lFeldindex.SetBounds(180, 230, 200, 17);
    Spulenuntergrund.SetBounds(290, 10, 100, 100);
    Spulenuntergrund.SetBevelOuter(bvLowered);
    // The box is a child of the panel; 2 pixels left free on each side of its 100 keep the bevel
    // visible.
    Spulenbox.SetBounds(2, 2, 96, 96);

    btnOK.SetCaption("OK");
    btnOK.SetBounds(8, 294, 90, 27);
    btnAbbruch.SetCaption("Abbrechen");
    btnAbbruch.SetBounds(112, 294, 90, 27);
    // Split for the same reason as the font size caption: "b" is a hex digit too.
    btnZuweisen.SetCaption("\xDC"
                           "bernehmen");
    btnZuweisen.SetBounds(216, 294, 100, 27);
    BitBtn1.SetCaption("Hilfe");
    BitBtn1.SetBounds(330, 294, 90, 27);

    btnOK.OnClick = BindEvent(this, &TEigenschaften::btnOKClick);
    btnAbbruch.OnClick = BindEvent(this, &TEigenschaften::btnAbbruchClick);
    btnZuweisen.OnClick = BindEvent(this, &TEigenschaften::btnZuweisenClick);
    BitBtn1.OnClick = BindEvent(this, &TEigenschaften::BitBtn1Click);
    eLinks.OnChange = BindEvent(this, &TEigenschaften::eLinksChange);
    eOben.OnChange = BindEvent(this, &TEigenschaften::eObenChange);
    ebreite.OnChange = BindEvent(this, &TEigenschaften::ebreiteChange);
    eHoehe.OnChange = BindEvent(this, &TEigenschaften::eHoeheChange);
    eBreiteProz.OnChange = BindEvent(this, &TEigenschaften::eBreiteProzChange);
    eHoeheProz.OnChange = BindEvent(this, &TEigenschaften::eHoeheProzChange);
    eMPx.OnChange = BindEvent(this, &TEigenschaften::eMPxChange);
    eMPy.OnChange = BindEvent(this, &TEigenschaften::eMPyChange);
    eWinkel.OnChange = BindEvent(this, &TEigenschaften::eWinkelChange);
    eLinie.OnChange = BindEvent(this, &TEigenschaften::eLinieChange);
    eStyle.OnChange = BindEvent(this, &TEigenschaften::eStyleChange);
    checkTransparent.OnClick = BindEvent(this, &TEigenschaften::checkTransparentClick);
    btnFarbeVoll.OnClick = BindEvent(this, &TEigenschaften::btnFarbeVollClick);
    btnFarbeUmriss.OnClick = BindEvent(this, &TEigenschaften::btnFarbeUmrissClick);
    eSGroesse.OnChange = BindEvent(this, &TEigenschaften::eSGroesseChange);
    eSpezial1.OnChange = BindEvent(this, &TEigenschaften::eSGroesseChange);
    eSpezial2.OnChange = BindEvent(this, &TEigenschaften::eSGroesseChange);
    eSpezial3.OnChange = BindEvent(this, &TEigenschaften::eSGroesseChange);
    eSchriftBox.OnChange = BindEvent(this, &TEigenschaften::eSchriftBoxChange);
    eSchrifttyp.OnChange = BindEvent(this, &TEigenschaften::eSchrifttypChange);
    checkSpezial.OnClick = BindEvent(this, &TEigenschaften::checkSpezialClick);
    CheckSpezial2.OnClick = BindEvent(this, &TEigenschaften::CheckSpezial2Click);
    eHoriz.OnChange = BindEvent(this, &TEigenschaften::eHorizClick);
    eVertikal.OnChange = BindEvent(this, &TEigenschaften::eHorizClick);
    eFormat.OnChange = BindEvent(this, &TEigenschaften::eFormatChange);
    eDSNummer.OnChange = BindEvent(this, &TEigenschaften::eDSNummerChange);
    eText.OnChange = BindEvent(this, &TEigenschaften::eTextChange);
    Spulenbox.OnPaint = BindEvent(this, &TEigenschaften::SpulenboxPaint);
    // OnCreate must be set before DoCreate, which raises it; the other way round the font list
    // would stay empty.
    OnCreate = BindEvent(this, &TEigenschaften::FormCreate);
    DoCreate();
}

// Undoes the links from the bar and the sheet so that neither keeps a pointer to a destroyed
// dialog. The sheet's pointer is cleared only if it still names this dialog, as another one may
// have taken its place. Bar and Sheet must be null or still alive at this point.
TEigenschaften::~TEigenschaften() {
    if (Bar) Bar->DetachDialog();
    if (Sheet && Sheet->PropertyDialog == this) Sheet->PropertyDialog = nullptr;
}

void TEigenschaften::FormCreate(TObject* Sender) {
    (void)Sender;
    // Filling the list could raise the change event of the font box; the flag keeps that from
    // being recorded as a font change by the user.
    Updating = true;
    eSchriftBox.SetItems(PropertyFontListHook ? PropertyFontListHook() : std::vector<std::string>{});
    Updating = false;
}

// ---- subject ----

void TEigenschaften::SetSubject(TKdShape* shape) {
    // Each overload sets its own pointer and clears the other two, so the casts on SubjectShape
    // elsewhere fail by themselves for a group or the sheet. A null argument gives the kind None,
    // but it must be a typed pointer, since a bare nullptr fits all three overloads. The fields
    // and the reference sizes are not touched here.
    SubjectKind = shape ? TPropertySubjectKind::Shape : TPropertySubjectKind::None;
    SubjectShape = shape;
    SubjectFrame = nullptr;
    SubjectSheet = nullptr;
}

void TEigenschaften::SetSubject(TkdMark* frame) {
    SubjectKind = frame ? TPropertySubjectKind::Frame : TPropertySubjectKind::None;
    SubjectShape = nullptr;
    SubjectFrame = frame;
    SubjectSheet = nullptr;
}

// Sets the sheet as the subject being edited. The separate Sheet member, which the destructor
// uses, stays as it is.
void TEigenschaften::SetSubject(TKdBlatt* sheet) {
    SubjectKind = sheet ? TPropertySubjectKind::Sheet : TPropertySubjectKind::None;
    SubjectShape = nullptr;
    SubjectFrame = nullptr;
    SubjectSheet = sheet;
}

// ---- buttons ----

void TEigenschaften::btnOKClick(TObject* Sender) {
    // The values are applied before the window goes. Hide does not destroy the dialog, so its
    // fields and subject remain for the next showing.
    btnZuweisenClick(Sender);
    Hide();
}

void TEigenschaften::btnAbbruchClick(TObject* Sender) {
    (void)Sender;
    Hide();
}

void TEigenschaften::btnZuweisenClick(TObject* Sender) {
    if (Bar) Bar->btnZuweisenClick(Sender);
    // Disabled after applying; the next edit switches it on again through RefreshButtons.
    btnZuweisen.SetEnabled(false);
}

void TEigenschaften::BitBtn1Click(TObject* Sender) {
    (void)Sender;
    if (PropertyHelpHook) PropertyHelpHook(300010022);
}

// Decides whether the present values may be applied. Everything is switched off first, and the
// early returns leave it off, so the buttons come back only when both sizes pass. A box with an
// empty height field is held back, while a line of height 0 goes through. With a group or the
// sheet as subject SubjectShape is null, the casts yield null, and both sizes are required.
void TEigenschaften::RefreshButtons() {
    // The preview is painted from the edit fields, so it has to be redrawn whenever one of them
    // changes.
    if (dynamic_cast<TKdSpule*>(SubjectShape)) Spulenbox.Invalidate();
    if (Bar) Bar->btnZuweisen.SetEnabled(false);
    btnZuweisen.SetEnabled(false);
    btnOK.SetEnabled(false);
    // Lines may have no height or width; every other object needs both.
    const bool line = dynamic_cast<TKdLinie*>(SubjectShape) || dynamic_cast<TKdPolyLinie*>(SubjectShape) ||
                      dynamic_cast<TKdHilfsLinie*>(SubjectShape);
    if (EditValue(eHoehe) == 0 && !line) return;
    if (EditValue(ebreite) == 0 && !line) return;
    if (Bar) Bar->btnZuweisen.SetEnabled(true);
    btnZuweisen.SetEnabled(true);
    btnOK.SetEnabled(true);
}

// ---- change handlers ----

template <class Compute, class Copy> void TEigenschaften::Mirror(Compute compute, Copy copy, bool syncApply) {
    // Fields that depend on each other would otherwise set each other off in turn: eLinksChange
    // writes eMPx, whose handler writes eLinks. Since compute runs behind this test, change flags
    // set there record edits by the user and not values filled in under the flag.
    if (Updating) return;
    Updating = true;
    compute();
    Updating = false;
    RefreshButtons();
    // Without a bar the dialog's own fields and buttons are already up to date; only the copying
    // is left out.
    if (Bar == nullptr) return;
    // The bar's flag is raised around the copy to hold back its own change handling; the apply
    // button is matched after it has been lowered again.
    Bar->Updating = true;
    copy(*Bar);
    Bar->Updating = false;
    if (syncApply) Bar->SyncApplyButton();
}

void TEigenschaften::eLinksChange(TObject* Sender) {
    (void)Sender;
    // A new left edge moves the object at unchanged width: x 10 with width 5 puts the centre at
    // 12.5.
    Mirror([this] { SetEditValue(eMPx, EditValue(eLinks) + EditValue(ebreite) / 2); },
           [this](TEigenschaftsleiste& bar) { SetEditValue(bar.eLinks, EditValue(eLinks), 3); }, true);
}

void TEigenschaften::eObenChange(TObject* Sender) {
    (void)Sender;
    Mirror([this] { SetEditValue(eMPy, EditValue(eOben) + EditValue(eHoehe) / 2); },
           [this](TEigenschaftsleiste& bar) { SetEditValue(bar.eOben, EditValue(eOben), 3); }, true);
}

void TEigenschaften::ebreiteChange(TObject* Sender) {
    (void)Sender;
    // The reference width is the divisor for the percentage. While it is 0 the edit has no effect
    // beyond its own field: no centre, no button refresh and no copy to the bar.
    if (ReferenceWidth == 0) return;
    Mirror(
        [this] {
            SetEditValue(eMPx, EditValue(eLinks) + EditValue(ebreite) / 2);
            // With a reference width of 40, a typed width of 50 shows as 125 %.
            SetEditValue(eBreiteProz, EditValue(ebreite) * 100 / ReferenceWidth);
        },
        [this](TEigenschaftsleiste& bar) {
            SetEditValue(bar.ebreite, EditValue(ebreite), 3);
            SetEditValue(bar.eBreiteProz, EditValue(eBreiteProz));
        },
        true);
}

void TEigenschaften::eHoeheChange(TObject* Sender) {
    (void)Sender;
    // The same guard as for the width, here for the division by the reference height.
    if (ReferenceHeight == 0) return;
    Mirror(
        [this] {
            SetEditValue(eMPy, EditValue(eOben) + EditValue(eHoehe) / 2);
            SetEditValue(eHoeheProz, EditValue(eHoehe) * 100 / ReferenceHeight);
        },
        [this](TEigenschaftsleiste& bar) {
            SetEditValue(bar.eHoehe, EditValue(eHoehe), 3);
            SetEditValue(bar.eHoeheProz, EditValue(eHoeheProz));
        },
        true);
}

void TEigenschaften::eBreiteProzChange(TObject* Sender) {
    (void)Sender;
    Mirror(
        [this] {
            // An empty or zero percentage is replaced by 100 and written back, so the size cannot
            // drop to 0 by way of this field.
            long double percent = EditValue(eBreiteProz);
            if (percent == 0) {
                percent = 100;
                SetEditValue(eBreiteProz, percent);
            }
            // The width has to be written before the centre, which reads it back from the field.
            // With a reference of 40, 50 % gives width 20, and with x at 10 the centre comes to
            // 20.
            SetEditValue(ebreite, ReferenceWidth * percent / 100);
            SetEditValue(eMPx, EditValue(eLinks) + EditValue(ebreite) / 2);
        },
        [this](TEigenschaftsleiste& bar) {
            SetEditValue(bar.eBreiteProz, EditValue(eBreiteProz));
            SetEditValue(bar.ebreite, EditValue(ebreite), 3);
        },
        true);
}

void TEigenschaften::eHoeheProzChange(TObject* Sender) {
    (void)Sender;
    Mirror(
        [this] {
            long double percent = EditValue(eHoeheProz);
            if (percent == 0) {
                percent = 100;
                SetEditValue(eHoeheProz, percent);
            }
            // With a reference height of 30, 150 % gives 45; with y at 5 the centre then lies at
            // 27.5.
            SetEditValue(eHoehe, ReferenceHeight * percent / 100);
            SetEditValue(eMPy, EditValue(eOben) + EditValue(eHoehe) / 2);
        },
        [this](TEigenschaftsleiste& bar) {
            SetEditValue(bar.eHoeheProz, EditValue(eHoeheProz));
            SetEditValue(bar.eHoehe, EditValue(eHoehe), 3);
        },
        true);
}

void TEigenschaften::eMPxChange(TObject* Sender) {
    (void)Sender;
    // Moving the centre shifts the left edge and keeps the width: centre 20 with width 10 gives x
    // = 15. The bar receives the resulting edge.
    Mirror([this] { SetEditValue(eLinks, EditValue(eMPx) - EditValue(ebreite) / 2); },
           [this](TEigenschaftsleiste& bar) { SetEditValue(bar.eLinks, EditValue(eLinks), 3); }, true);
}

void TEigenschaften::eMPyChange(TObject* Sender) {
    (void)Sender;
    Mirror([this] { SetEditValue(eOben, EditValue(eMPy) - EditValue(eHoehe) / 2); },
           [this](TEigenschaftsleiste& bar) { SetEditValue(bar.eOben, EditValue(eOben), 3); }, true);
}

void TEigenschaften::eWinkelChange(TObject* Sender) {
    (void)Sender;
    // No other field depends on the angle, so there is nothing to compute. It goes to the bar with
    // the default two decimals, where positions and sizes take three.
    Mirror([] {}, [this](TEigenschaftsleiste& bar) { SetEditValue(bar.ewinkel, EditValue(eWinkel)); }, true);
}

void TEigenschaften::eLinieChange(TObject* Sender) {
    (void)Sender;
    Mirror(
        [this] {
            if (Bar) Changes.PenWidth = true;
        },
        [this](TEigenschaftsleiste& bar) { SetEditValue(bar.eLinie, EditValue(eLinie), 3); }, true);
}

void TEigenschaften::eSGroesseChange(TObject* Sender) {
    (void)Sender;
    Mirror([this] { Changes.FontSize = true; },
           [this](TEigenschaftsleiste& bar) { SetEditValue(bar.eSGroesse, EditValue(eSGroesse)); }, true);
}

void TEigenschaften::eSchriftBoxChange(TObject* Sender) {
    (void)Sender;
    // The font is handed over by name rather than by position, so the two lists need not hold the
    // same entries in the same order.
    Mirror([this] { Changes.FontName = true; },
           [this](TEigenschaftsleiste& bar) { bar.SelectFontName(eSchriftBox.Text()); }, true);
}

void TEigenschaften::eSchrifttypChange(TObject* Sender) {
    (void)Sender;
    Mirror([this] { Changes.FontStyle = true; },
           [this](TEigenschaftsleiste& bar) { bar.eSchrifttyp.SetItemIndex(eSchrifttyp.ItemIndex()); }, true);
}

void TEigenschaften::eTextChange(TObject* Sender) {
    (void)Sender;
    // Both steps are empty: the text is not copied to the bar here, but Mirror still refreshes the
    // buttons and matches the bar's apply button.
    Mirror([] {}, [this](TEigenschaftsleiste& bar) { (void)bar; }, true);
}

void TEigenschaften::eStyleChange(TObject* Sender) {
    (void)Sender;
    // Does without Mirror: the bar is written only if its selection differs, under its own flag,
    // while the change mark and the buttons follow in either case.
    if (Updating) return;
    if (Bar && Bar->eStyle.ItemIndex() != eStyle.ItemIndex()) {
        Bar->Updating = true;
        Bar->eStyle.SetItemIndex(eStyle.ItemIndex());
        Bar->Updating = false;
    }
    Changes.LineStyle = true;
    RefreshButtons();
}

void TEigenschaften::checkTransparentClick(TObject* Sender) {
    (void)Sender;
    // Setting the box from code must happen under Updating, or it would count as a change of
    // transparency by the user.
    if (Updating) return;
    if (Bar && Bar->checkTransparent.Checked() != checkTransparent.Checked()) {
        Bar->Updating = true;
        Bar->checkTransparent.SetChecked(checkTransparent.Checked());
        Bar->Updating = false;
    }
    Changes.Transparency = true;
    RefreshButtons();
}

void TEigenschaften::btnFarbeVollClick(TObject* Sender) {
    // The bar's handler does the colour choice; the dialog only brings its buttons up to date
    // afterwards.
    if (Bar) Bar->btnFarbeVollClick(Sender);
    RefreshButtons();
}

void TEigenschaften::btnFarbeUmrissClick(TObject* Sender) {
    if (Bar) Bar->btnFarbeUmrissClick(Sender);
    RefreshButtons();
}

void TEigenschaften::checkSpezialClick(TObject* Sender) {
    (void)Sender;
    if (Updating) return;
    // The coil's other direction: its vertical angle turns by half a turn.
    if (dynamic_cast<TKdSpule*>(SubjectShape)) {
        // 45 becomes 225 and 225 becomes 45, so a second click restores an angle from 0 up to 360.
        // Half a turn reverses the sign of the cosine by which SpulenboxPaint slants the loops.
        // The flag keeps the new text from running the field's own handler; the redraw comes from
        // RefreshButtons below.
        const long double angle = EditValue(eSpezial3);
        Updating = true;
        SetEditValue(eSpezial3, angle >= 180 ? angle - 180 : angle + 180);
        Updating = false;
    }
    RefreshButtons();
}

void TEigenschaften::CheckSpezial2Click(TObject* Sender) {
    (void)Sender;
    RefreshButtons();
}

void TEigenschaften::eHorizClick(TObject* Sender) {
    (void)Sender;
    // Serves both alignment lists. The choice is not mirrored into the bar here; it only makes the
    // buttons available again if the sizes allow it.
    RefreshButtons();
}

void TEigenschaften::eFormatChange(TObject* Sender) {
    (void)Sender;
    RefreshButtons();
}

void TEigenschaften::eDSNummerChange(TObject* Sender) {
    (void)Sender;
    RefreshButtons();
}

// ---- font helpers ----

void SelectFontItem(TComboBox& box, const std::string& name) {
    // An empty name leaves the present selection alone.
    if (name.empty()) return;
    std::vector<std::string> items = box.Items();
    // The comparison is exact, so a name that differs only in case counts as missing and is added
    // as a new entry.
    auto found = std::find(items.begin(), items.end(), name);
    if (found == items.end()) {
        items.push_back(name);
        box.SetItems(items);
        // push_back may move the vector's storage and invalidate the old iterator, so it is taken
        // anew. The list is set before the selection because the new index exists only from then
        // on.
        found = items.end() - 1;
    }
    box.SetItemIndex(static_cast<int>(found - items.begin()));
}

void TEigenschaften::SelectFontByName(const std::string& name) {
    SelectFontItem(eSchriftBox, name);
}

void TEigenschaften::SetFontStyleIndex(uint8_t style) {
    // Only the two lowest bits count: 7 selects entry 3, "Fett-Kursiv", and 4 selects entry 0,
    // "Standard".
    eSchrifttyp.SetItemIndex(style & 3);
}

uint8_t TEigenschaften::GetFontStyleFlags() const {
    const int index = eSchrifttyp.ItemIndex();
    // Without a selection the index is -1, which would turn into 255 as a byte; 0 stands for
    // "Standard" instead.
    return index < 0 ? 0 : static_cast<uint8_t>(index);
}

// ---- coil preview ----

void TEigenschaften::SpulenboxPaint(TObject* Sender) {
    (void)Sender;
    // The reference width is the divisor in the next step, and only a coil has a preview.
    if (dynamic_cast<TKdSpule*>(SubjectShape) == nullptr || ReferenceWidth == 0) return;
    TCanvas& canvas = Spulenbox.Canvas();
    const long double r = ReferenceHeight / ReferenceWidth;
    int W = 0, H = 0, offX = 0, offY = 0;
    if (r > 0) {
        H = Spulenbox.Height();
        // The preview fills the box's height and takes its width from the object's proportions: a
        // reference of 20 high by 10 wide gives r = 2, and in a box of 96 by 96 W = 48 and offX =
        // 24. For a wide coil W exceeds the box and offX turns negative: r = 0.5 gives 192 and
        // -48.
        W = static_cast<int>(std::trunc(Spulenbox.Height() / r));
        offX = (Spulenbox.Width() - W) / 2;
    } else {
        // A flat coil (height 0) is drawn across the box's width only.
        W = Spulenbox.Width();
        H = 0;
    }
    canvas.Pen = TPen{clBlack, 1, psSolid};
    const int R = (W - 2) / 2;
    const long double n = EditValue(eSpezial1);
    const long double a2 = EditValue(eSpezial2) * 2 * Pi / 360;
    const long double a3 = EditValue(eSpezial3) * 2 * Pi / 360;
    // Both tests protect divisions: n is the divisor of the next line, and a height of 2 would
    // make p zero, by which the loop divides.
    if (n == 0 || H <= 2) return;
    // Pixels of height per winding: H = 96 and 4 windings give 94 / 4 = 23.5.
    const long double p = (H - 2) / n;
    canvas.Brush = TBrush{clBlack, bsSolid};
    // Fifty steps for each pixel of height, so 4800 points at H = 96.
    for (int i = 0; i < 50 * H; ++i) {
        const long double t = i / (50 * p);
        // t counts the windings so far, and only its fraction matters as the phase. With p = 23.5,
        // step 1175 gives t = 1, and the phase is back at 0.
        const long double phi = (t - std::floor(t)) * 2 * Pi;
        const long double cx = R * std::cos(phi);
        const long double sy = R * std::sin(phi);
        // The sine part is shifted sideways by the cosine of the horizontal angle; at 90 degrees
        // that share vanishes and x swings by R around the middle.
        const int x = static_cast<int>(std::nearbyint(cx - std::cos(a2) * sy)) + W / 2 + offX;
        // i / 50 carries the point down the coil at an even pace, and the cosine of the vertical
        // angle tilts each loop around that height.
        const int y = static_cast<int>(std::nearbyint(std::cos(a3) * sy + i / 50.0L)) + offY;
        // FillRect leaves out the right and bottom edge, so this rectangle sets a single pixel.
        // Points left of or above the box are dropped.
        if (x >= 0 && y >= 0) canvas.FillRect(Rect(x, y, x + 1, y + 1));
    }
}
