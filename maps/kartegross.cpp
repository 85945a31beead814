/*
 * Runs the full-window world atlas on map view slot AtlasSlot: layers, scrolling, rotation,
 * projections, zoom and a readout for the point under the mouse. Most handlers change the slot or
 * a layer box and end in RedrawMap, which hands the controls to DrawMapView. ShowWorldAtlas builds
 * the form, lets InitMapWindow create the view, and sets the real Mode after that: 1 centres on a
 * logged contact, 2 opens the entity list. Mode can drop back to 0 while the window is open,
 * whereas FOpeningMode keeps the first value. Ready holds back drawing during layout, and
 * RedrawLock silences the box handlers while the program sets boxes.
 */
#include "maps/kartegross.h"

#include "components/globrout.h"
#include "components/locator.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixdate.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "datawin/reparatur.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "maps/mapmarks.h"
#include "maps/mapviews.h"
#include "maps/prefixpos.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"

#include <QEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

// Does not own the form: ShowWorldAtlas holds it in a unique_ptr and points here for as long as
// the modal window lives. The destructor clears it too, but only while it still points at the form
// being destroyed.
TKarteGrossForm* KarteGrossForm = nullptr;

namespace {

// The least width of the left strip in pixels. With the entity list open FormResize widens the
// strip to the list's right edge plus 4: left 2, width 170 + 120 = 290, so 2 + 290 + 4 = 296.
constexpr int StripWidth = 170;
constexpr int BottomHeight = 100;

// Reads a length-prefixed string: byte 0 is the length and the text starts at byte 1. Callers pass
// the field's declared size as max, so a damaged length byte cannot read past the field: a length
// of 200 in a 6-character field gives 6 characters.
std::string Str(const uint8_t* p, size_t max) {
    return std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], max));
}

// Drops blanks at every position, not just at the ends, so a search text "D L" becomes "DL". Tabs
// and other white space stay.
std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// The mouse of view 1's images reaches the window through this filter.
class TAtlasMouse : public QObject {
public:
    // Both references are kept for the life of the filter, so form and source must outlive it. The
    // form's destructor therefore deletes the filters before it frees the map view with its
    // images.
    TAtlasMouse(TKarteGrossForm& form, TControl& source) : FForm(form), FSource(source) {}
    // Returns false in every case, so the image still gets the event after the form has seen it.
    bool eventFilter(QObject*, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto* m = static_cast<QMouseEvent*>(event);
        int x = static_cast<int>(m->position().x());
        int y = static_cast<int>(m->position().y());
        // The animation picture lies over the map: its points are taken into the map's coordinates.
        TPaintBox* view = MapViewImage(AtlasSlot);
        // Both images must report in the same coordinates, because the zoom and hit tests work on
        // the map picture. With the animation picture at left 250 and the map at left 200, its
        // point x = 10 becomes x = 60.
        if (view != nullptr && &FSource != view) {
            x += FSource.Left() - view->Left();
            y += FSource.Top() - view->Top();
        }
        // A press or release names its button in button(), but a move reports none there, so the
        // held state comes from buttons(). Presses of other buttons are passed on as "not left"
        // and open the popup; their releases are dropped, as only the left one can end a zoom box.
        if (type == QEvent::MouseButtonPress)
            FForm.MapMouseDown(m->button() == Qt::LeftButton, x, y);
        else if (type == QEvent::MouseMove)
            FForm.MapMouseMove((m->buttons() & Qt::LeftButton) != 0, x, y);
        else if (m->button() == Qt::LeftButton)
            FForm.MapMouseUp(x, y);
        return false;
    }

private:
    TKarteGrossForm& FForm;
    TControl& FSource;
};

void SetButton(TSpeedButton& b, const char* name, const char* caption, const char* hint, int left, int top,
               int width = 26) {
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(left, top, width, 22);
    SetHint(b, hint);
}

void SetBox(TCheckBox& b, const char* name, const char* caption, int left, int top, int width) {
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(left, top, width, 20);
}

// The text is white and the background transparent, so these labels can be read only on the
// coloured strip. The tag matters: MenueDatenMouseMove takes the highlight back only from labels
// whose tag is a multiple of 100 and not 0.
void SetMenuLabel(TLabel& l, const char* name, const char* caption, int tag, int top) {
    l.SetName(name);
    l.SetCaption(caption);
    l.SetTag(tag);
    l.SetBounds(16, top, 140, 20);
    l.SetTransparent(true);
    l.Font().SetColor(clWhite);
}

} // namespace

// Builds and wires the controls but creates no map view; InitMapWindow has to follow before
// anything can be drawn. The positions given here are starting values, many of which FormResize
// replaces. Ready stays false, so a resize during construction lays out without drawing.
TKarteGrossForm::TKarteGrossForm(uint8_t openingMode) : FOpeningMode(openingMode) {
    SetName("KarteGrossForm");
    SetCaption("Quorvante - Weltatlas");
    SetBounds(0, 0, 1200, 800);
    SetKeyPreview(true);
    Image2.SetName("Image2");
    Image2.SetBounds(0, 0, StripWidth, 800);
    // The literal is split after the escape because a hex escape takes in all hex digits that
    // follow: the "c" of "ck" would become part of the character code. The same holds for the
    // other split captions, while "f\xFCr" needs no split, since "r" is no hex digit.
    SetMenuLabel(MenueBeenden, "MenueBeenden", "    zur\xFC"
                                               "ck",
                 100, 20);
    SetMenuLabel(menueFarbe, "menueFarbe", "     Farbeinstellungen", 200, 700);
    const std::pair<TLabel*, const char*> dataLabels[] = {
        {&MenueDXCC, "MenueDXCC"},         {&MenueLand, "MenueLand"},     {&MenuePrefix, "MenuePrefix"},
        {&MenueIOTA, "MenueIOTA"},         {&menueLighthouse, "menueLighthouse"},
        {&MenueLocator, "MenueLocator"},   {&menueOrteWelt, "menueOrteWelt"}, {&menueOrteDL, "menueOrteDL"}};
    int tag = 300;
    for (const auto& [label, name] : dataLabels) {
        // The eight data labels get the tags 300 to 1000 in steps of 100. They have no caption and
        // are hidden again at the end of the constructor.
        SetMenuLabel(*label, name, "", tag, 60);
        tag += 100;
    }
    lHinweis.SetName("lHinweis");
    lHinweis.SetCaption("www.quorvante.de");
    // Not a multiple of 100 on purpose of the highlight rule: MenueDatenMouseMove tests for 98 to
    // leave such a label transparent. This label shows the pointer by underlining instead.
    lHinweis.SetTag(98);
    lHinweis.SetBounds(20, 760, StripWidth - 28, 18); // white text: inside the strip, not on the margin
    lHinweis.SetTransparent(true);
    lHinweis.Font().SetColor(clWhite);
    lUtils.SetName("lUtils");
    lUtils.SetCaption("Quorvante f\xFCr");
    lUtils.SetBounds(900, 8, 110, 18);
    lCall.SetName("lCall");
    lCall.Font().SetSize(12);
    lCall.Font().SetStyle(fsBold);
    lCall.SetBounds(1020, 6, 150, 22);

    panelUnten.SetName("panelUnten");
    panelUnten.SetBevelOuter(bvNone);
    panelUnten.SetBounds(StripWidth, 700, 1040, BottomHeight);
    SetButton(btnMoveLeftMore, "btnMoveLeftMore", "<<", "Seite nach links", 4, 4);
    SetButton(btnMoveLeft, "btnMoveLeft", "<", "etwas nach links", 30, 4);
    SetButton(btnMoveTopMore, "btnMoveTopMore", "^^", "Seite nach oben", 60, 4);
    SetButton(btnMoveTop, "btnMoveTop", "^", "etwas nach oben", 86, 4);
    SetButton(btnMoveBottom, "btnMoveBottom", "v", "etwas nach unten", 112, 4);
    SetButton(btnMoveBottomMore, "btnMoveBottomMore", "vv", "Seite nach unten", 138, 4);
    SetButton(btnMoveRight, "btnMoveRight", ">", "etwas rechts", 168, 4);
    SetButton(btnMoveRightMore, "btnMoveRightMore", ">>", "Seite nach rechts", 194, 4);
    lDrehen.SetName("lDrehen");
    lDrehen.SetCaption("Drehen:");
    lDrehen.SetBounds(232, 8, 48, 18);
    SetButton(btnDrehLeftMore, "btnDrehLeftMore", "<<", "Seite nach links", 282, 4);
    SetButton(btnDrehLeft, "btnDrehLeft", "<", "etwas nach links", 308, 4);
    SetButton(btnDrehTopMore, "btnDrehTopMore", "^^", "Seite nach oben", 338, 4);
    SetButton(btnDrehTop, "btnDrehTop", "^", "etwas nach oben", 364, 4);
    SetButton(btnDrehBottom, "btnDrehBottom", "v", "etwas nach unten", 390, 4);
    SetButton(btnDrehBottomMore, "btnDrehBottomMore", "vv", "Seite nach unten", 416, 4);
    SetButton(btnDrehRight, "btnDrehRight", ">", "etwas rechts", 446, 4);
    SetButton(btnDrehRightMore, "btnDrehRightMore", ">>", "Seite nach rechts", 472, 4);
    SetButton(btnZoomLinse, "btnZoomLinse", "+", "Zomm in/out", 512, 4);
    SetButton(btnZoomRect, "btnZoomRect", "[+]", "Zoombox", 538, 4, 32);
    SetButton(btnZoomVoll, "btnZoomVoll", "[ ]", "Zoom zur\xFC"
                                                 "cksetzen",
              570, 4, 32);
    SetButton(btnZoomminus, "btnZoomminus", "-", "Zomm out", 602, 4);
    // The lens and the box are the two tools of a left click: one of them is always down.
    btnZoomLinse.SetGroupIndex(1);
    btnZoomRect.SetGroupIndex(1);
    // Must agree with ZoomLensMode, which InitMapWindow sets to true: the button shows the tool,
    // but MapMouseDown goes by the flag.
    btnZoomLinse.SetDown(true);
    lZoomecht.SetName("lZoomecht");
    lZoomecht.SetBounds(634, 8, 60, 18);
    combowie.SetName("combowie");
    combowie.SetStyle(csDropDownList);
    // The order is fixed. combowieChange takes index 1 as the globe, 2 as azimuthal and all else
    // as rectangular, and InitMapWindow uses the slot's Projection value directly as the index.
    combowie.SetItems({"Rectangular", "Globus", "Azimuthal"});
    combowie.SetBounds(700, 4, 110, 22);
    karteprogress.SetName("karteprogress");
    karteprogress.SetBounds(820, 8, 160, 14);
    SetBox(btnGradnetz, "btnGradnetz", "Grd", 4, 32, 48);
    SetBox(btnLocator, "btnLocator", "Loc", 54, 32, 48);
    SetBox(btnCQ, "btnCQ", "WAZ", 104, 32, 54);
    SetBox(btnITU, "btnITU", "ITU", 160, 32, 48);
    SetBox(btnPolitisch, "btnPolitisch", "polit.", 210, 32, 60);
    SetBox(btnPhysis, "btnPhysis", "phys.", 272, 32, 60);
    SetBox(btnDL, "btnDL", "nur DL", 334, 32, 70);
    SetBox(btnOrte, "btnOrte", "Orte", 406, 32, 54);
    SetBox(btnPrefix, "btnPrefix", "Pr\xE4"
                                   "fix (nach Zoom)",
           462, 32, 140);
    SetBox(btnLighthouse, "btnLighthouse", "LGT", 604, 32, 52);
    SetBox(btnFlaggenD, "btnFlaggenD", "kl.Flaggen", 658, 32, 96);
    SetBox(btnGrayline, "btnGrayline", "Grayline", 756, 32, 86);
    SetBox(btnLocStat, "btnLocStat", "LocStat", 844, 32, 80);
    panelangaben.SetName("panelangaben");
    panelangaben.SetBevelOuter(bvLowered);
    panelangaben.SetBounds(2, 58, 1036, 30);
    // The value label named lLongitude stands behind the caption "Breite:" (latitude), and
    // lLatitude behind the one for longitude. UpdateReadout fills the two crosswise to match, so a
    // change on one side needs the same change on the other.
    const std::pair<TLabel*, TLabel*> readout[] = {{&lBreiteText, &lLongitude}, {&lLaengeText, &lLatitude},
                                                   {&lLocText, &lLocator},      {&lEntfText, &lEntf},
                                                   {&lBeamText, &lBeam},        {&lSonneText, &lSonne}};
    const char* titles[] = {"Breite:", "L\xE4nge:", "Loc:", "QRB:", "Beam (SP):", "Sonne:"};
    const char* names[] = {"lLongitude", "lLatitude", "lLocator", "lEntf", "lBeam", "lSonne"};
    const int widths[] = {80, 80, 70, 80, 70, 170};
    int x = 8;
    for (size_t i = 0; i < 6; ++i) {
        readout[i].first->SetCaption(titles[i]);
        const int tw = i == 4 ? 72 : 50;
        readout[i].first->SetBounds(x, 6, tw, 18);
        readout[i].second->SetName(names[i]);
        readout[i].second->SetBounds(x + tw, 6, widths[i], 18);
        readout[i].second->Font().SetStyle(fsBold);
        // Each pair is followed by a gap of 8. The first caption starts at 8 and its value at 58;
        // with a value width of 80 the next caption starts at 146. Only the fifth caption, "Beam
        // (SP):", gets 72 instead of 50.
        x += tw + widths[i] + 8;
    }
    PanelPrefix.SetName("PanelPrefix");
    PanelPrefix.SetTag(1);
    PanelPrefix.SetVisible(false);
    PanelPrefix.SetBounds(2, 50, StripWidth + 120, 600);
    BrowPrefix.SetBounds(0, 0, StripWidth + 120, 600);
    ZoomBox.SetName("ZoomBox");
    {
        TPen pen;
        pen.Color = clBlack;
        pen.Style = psDash;
        ZoomBox.SetPen(pen);
        TBrush brush;
        // A clear brush leaves just the dashed frame, so the map stays visible inside the box
        // while it is drawn.
        brush.Style = bsClear;
        ZoomBox.SetBrush(brush);
    }
    ZoomBox.SetVisible(false);
    LighthouseImage.SetName("LighthouseImage");
    LighthouseImage.SetShape(stRectangle);
    {
        TBrush brush;
        brush.Color = clRed;
        LighthouseImage.SetBrush(brush);
    }
    // MapMouseDown keeps this size and only moves the marker, so that its bottom edge stands on
    // the lighthouse's position.
    LighthouseImage.SetBounds(0, 0, 6, 14);
    LighthouseImage.SetVisible(false);
    kartemenue.Add("kleine Flagge setzen", BindEvent(this, &TKarteGrossForm::KleineFlaggeSetzenClick));
    kartemenue.Add("Zoom -", [this](TObject*) { ZoomAt(false, 0, 0); });
    flaggemenue.Add("-", {});
    flaggemenue.Add("zur\xFC"
                    "ck",
                    {});
    flaggemenue.Add("Eigenschaften", BindEvent(this, &TKarteGrossForm::FlaggeEigenschaftenClick));
    flaggemenue.Add("l\xF6schen", BindEvent(this, &TKarteGrossForm::FlaggeLoeschenClick));

    // Handlers.
    MenueBeenden.OnClick = [this](TObject*) { Close(); };
    // The hooks are optional function pointers. Each is tested before use, so the atlas also runs
    // where no colour dialog, flag dialog or form colouring has been installed.
    menueFarbe.OnClick = [](TObject*) {
        if (ColourPaletteHook != nullptr) ColourPaletteHook();
    };
    for (TLabel* l : {&MenueBeenden, &menueFarbe})
        l->OnMouseEnter = [this, l](TObject*) { MenueDatenMouseMove(*l); };
    lHinweis.OnClick = [](TObject*) { ShellOpen(MakerWebAddress); };
    lHinweis.OnMouseEnter = [this](TObject*) { lHinweis.Font().SetStyle(fsUnderline); };
    lHinweis.OnMouseLeave = [this](TObject*) { lHinweis.Font().SetStyle(0); };
    btnMoveLeft.OnClick = [this](TObject*) { MoveClick(-1, 0, false); };
    btnMoveLeftMore.OnClick = [this](TObject*) { MoveClick(-1, 0, true); };
    btnMoveRight.OnClick = [this](TObject*) { MoveClick(1, 0, false); };
    btnMoveRightMore.OnClick = [this](TObject*) { MoveClick(1, 0, true); };
    btnMoveTop.OnClick = [this](TObject*) { MoveClick(0, -1, false); };
    btnMoveTopMore.OnClick = [this](TObject*) { MoveClick(0, -1, true); };
    btnMoveBottom.OnClick = [this](TObject*) { MoveClick(0, 1, false); };
    btnMoveBottomMore.OnClick = [this](TObject*) { MoveClick(0, 1, true); };
    btnDrehLeft.OnClick = [this](TObject*) { RotateClick(-1, 0, false); };
    btnDrehLeftMore.OnClick = [this](TObject*) { RotateClick(-1, 0, true); };
    btnDrehRight.OnClick = [this](TObject*) { RotateClick(1, 0, false); };
    btnDrehRightMore.OnClick = [this](TObject*) { RotateClick(1, 0, true); };
    btnDrehTop.OnClick = [this](TObject*) { RotateClick(0, -1, false); };
    btnDrehTopMore.OnClick = [this](TObject*) { RotateClick(0, -1, true); };
    btnDrehBottom.OnClick = [this](TObject*) { RotateClick(0, 1, false); };
    btnDrehBottomMore.OnClick = [this](TObject*) { RotateClick(0, 1, true); };
    btnZoomLinse.OnClick = BindEvent(this, &TKarteGrossForm::btnZoomLinseClick);
    btnZoomRect.OnClick = BindEvent(this, &TKarteGrossForm::btnZoomRectClick);
    btnZoomVoll.OnClick = BindEvent(this, &TKarteGrossForm::btnZoomVollClick);
    btnZoomminus.OnClick = BindEvent(this, &TKarteGrossForm::btnZoomminusClick);
    combowie.OnChange = BindEvent(this, &TKarteGrossForm::combowieChange);
    btnPolitisch.OnClick = BindEvent(this, &TKarteGrossForm::btnPolitischClick);
    btnPhysis.OnClick = BindEvent(this, &TKarteGrossForm::btnPhysisClick);
    // Shares the handler of the "phys." box. That handler looks at btnPhysis and not at the
    // sender, so a click here redraws the map and, as long as "phys." is checked, keeps "polit."
    // off.
    btnLocStat.OnClick = BindEvent(this, &TKarteGrossForm::btnPhysisClick);
    btnCQ.OnClick = BindEvent(this, &TKarteGrossForm::btnCQClick);
    btnITU.OnClick = BindEvent(this, &TKarteGrossForm::btnITUClick);
    btnGradnetz.OnClick = BindEvent(this, &TKarteGrossForm::btnGradnetzClick);
    btnPrefix.OnClick = BindEvent(this, &TKarteGrossForm::btnPrefixClick);
    for (TCheckBox* b : {&btnOrte, &btnLocator, &btnLighthouse, &btnFlaggenD})
        b->OnClick = BindEvent(this, &TKarteGrossForm::btnRedrawOnlyClick);
    btnDL.OnClick = BindEvent(this, &TKarteGrossForm::btnDLClick);
    OnResize = BindEvent(this, &TKarteGrossForm::FormResize);
    OnShow = BindEvent(this, &TKarteGrossForm::FormShow);
    OnClose = BindEvent(this, &TKarteGrossForm::FormClose);
    OnKeyDown = BindEvent(this, &TKarteGrossForm::FormKeyDown);
    timergrayline.SetEnabled(false);
    // 60000 ms: the map is drawn again once a minute while the timer runs. RedrawMap itself
    // switches the timer by the Grayline box, so each drawing brings it into line with the box.
    timergrayline.SetInterval(60000);
    timergrayline.OnTimer = [this](TObject*) { RedrawMap(); };

    // FormCreate.
    Ready = false;
    if (FOpeningMode == 2) MenueBeenden.SetCaption("    zum Hauptmen\xFC");
    if (ApplyMenuFormColoursHook != nullptr) ApplyMenuFormColoursHook(*this, Image2, lHinweis);
    for (const auto& entry : dataLabels)
        entry.first->SetVisible(false);
}

// The order counts: first the mouse filters, which refer to the images, then the prefix file if
// the list had opened it, then the map view, and last the caller's window.
TKarteGrossForm::~TKarteGrossForm() {
    for (QObject* f : FFilters)
        delete f;
    FFilters.clear();
    if (FPrefixOpen) ClosePrefixFile();
    // FormDestroy.
    FreeMapView(AtlasSlot);
    // The window that hid its caller shows it again, whatever mode "Zoom zurücksetzen" left behind.
    if (CallingForm != nullptr && FOpeningMode == 2) {
        if (WindowState() == wsMaximized) {
            // A maximized window hands over only its state: the caller goes to 0, 0 with its own
            // size and is maximized. Otherwise the state is set first and the bounds after it, so
            // the caller takes over the place where the atlas was last.
            CallingForm->SetBounds(0, 0, CallingForm->Width(), CallingForm->Height());
            CallingForm->SetWindowState(wsMaximized);
        } else {
            CallingForm->SetWindowState(WindowState());
            CallingForm->SetBounds(Left(), Top(), Width(), Height());
        }
        CallingForm->Show();
    }
    if (KarteGrossForm == this) KarteGrossForm = nullptr;
}

bool TKarteGrossForm::Dl() const {
    return btnDL.Checked();
}

// Sets a layer box without the effects of a user's click: the layer handlers return at once while
// RedrawLock is set. The old lock value is put back instead of false, so a caller that already
// holds the lock keeps it.
void TKarteGrossForm::SetLocked(TCheckBox& box, bool checked) {
    TMapViewSlot& s = MapViews[AtlasSlot];
    const bool lock = s.RedrawLock;
    s.RedrawLock = true;
    box.SetChecked(checked);
    s.RedrawLock = lock;
}

// Filled afresh for each drawing, since MapLeft follows the current strip width. The rest are
// pointers to members of this form, so the result must not be kept beyond the form's life.
TMapDrawControls TKarteGrossForm::DrawControls() {
    TMapDrawControls c;
    c.CallLabel = &lCall;
    c.MapLeft = Image2.Left() + Image2.Width();
    c.ProgressBar = &karteprogress;
    SetMapLayerBoxes(c, *this);
    c.LocStat = &btnLocStat;
    c.Projection = &combowie;
    // Left and right first, then up and down (only an azimuthal view turns those).
    c.RotationButtons = {&btnDrehLeft, &btnDrehLeftMore, &btnDrehRight,  &btnDrehRightMore,
                         &btnDrehTop,  &btnDrehTopMore,  &btnDrehBottom, &btnDrehBottomMore};
    c.GraylineTimer = &timergrayline;
    c.MoveLeft = &btnMoveLeft;
    c.MoveRight = &btnMoveRight;
    c.MoveTop = &btnMoveTop;
    c.MoveBottom = &btnMoveBottom;
    c.MoveLeftMore = &btnMoveLeftMore;
    c.MoveRightMore = &btnMoveRightMore;
    c.MoveTopMore = &btnMoveTopMore;
    c.MoveBottomMore = &btnMoveBottomMore;
    return c;
}

// The common end of nearly every action. Callers set zoom, scroll position and centre in the slot
// first; nothing here changes them directly. Without a view, or once FormClose has run, only the
// lighthouse marker is hidden. After the drawing, the mouse filters and the handlers of the newly
// made prefix labels are attached.
void TKarteGrossForm::RedrawMap() {
    LighthouseImage.SetVisible(false);
    if (!MapViewExists(AtlasSlot) || FClosing) return;
    timergrayline.SetEnabled(btnGrayline.Checked());
    TMapDrawControls c = DrawControls();
    DrawMapView(AtlasSlot, c);
    lDrehen.SetVisible(btnDrehLeft.Visible());
    SetFlagsLayer();
    // The prefix labels of the drawing show their entity when clicked. That redraws the map, which
    // frees the label clicked: the work follows once the label's own event is over.
    for (auto& label : MapViews[AtlasSlot].TempLabels) {
        // A label tag is 200000 plus the record number in the prefix position file: 200017 stands
        // for record 17, which PrefixLabelClick gets back by subtracting. Labels with a tag of
        // 200000 or less stay without a handler.
        const int tag = label->Tag();
        if (tag <= 200000) continue;
        // The tag is captured by value because the label may be gone when the queued call runs.
        // The form's widget is the context object, so Qt drops the call if that widget is
        // destroyed first.
        label->OnClick = [this, tag](TObject*) {
            QMetaObject::invokeMethod(Handle(), [this, tag] { PrefixLabelClick(tag); }, Qt::QueuedConnection);
        };
    }
}

// Called after each drawing but takes effect once: a second set of filters on the same images
// would report each press twice. If no image had a widget yet, FFilters is still empty and the
// next drawing tries again.
void TKarteGrossForm::SetFlagsLayer() {
    // The mouse filters go on the images a drawing made (created once with the slot).
    if (!FFilters.empty()) return;
    WireMapEvents();
}

void TKarteGrossForm::WireMapEvents() {
    TMapViewSlot& s = MapViews[AtlasSlot];
    for (TControl* c : {static_cast<TControl*>(s.ViewImage.get()), static_cast<TControl*>(s.PulseImage.get())}) {
        if (c == nullptr || c->Handle() == nullptr) continue;
        auto* filter = new TAtlasMouse(*this, *c);
        c->Handle()->installEventFilter(filter);
        // Without tracking, Qt sends moves only while a button is held, and the readout would
        // stand still during a plain move.
        c->Handle()->setMouseTracking(true);
        FFilters.push_back(filter);
    }
    if (s.HScrollBar != nullptr)
        s.HScrollBar->OnScroll = [this](TObject*, TScrollCode, int& pos) { HorzScrollChange(pos); };
    if (s.VScrollBar != nullptr)
        s.VScrollBar->OnScroll = [this](TObject*, TScrollCode, int& pos) { VertScrollChange(pos); };
}

// Only sets zoom and position; the caller has to redraw. In mode 1 the view moves on from the full
// map to the contact, so every resize brings the contact back into view.
void TKarteGrossForm::ResetZoom() {
    MapZoomToFit(AtlasSlot, Dl(), &lZoomecht);
    if (Mode == 1) CenterOnEntryQso();
}

// Takes the layers over from BigMapLayers, where FormClose stores them when window settings are
// remembered. Each box is set under the lock, as the click handlers would otherwise redraw for
// every box and switch the partner of a pair off, such as WAZ when ITU is set.
void TKarteGrossForm::LayerSetup() {
    const TBigMapLayers& m = BigMapLayers;
    SetLocked(btnDL, m.DlMap);
    SetLocked(btnPrefix, m.Prefixes);
    SetLocked(btnOrte, m.Places);
    SetLocked(btnGradnetz, m.DegreeGrid);
    SetLocked(btnLocator, m.LocatorGrid);
    SetLocked(btnITU, m.ItuZones);
    SetLocked(btnCQ, m.WazZones);
    SetLocked(btnLighthouse, m.Lighthouses);
    SetLocked(btnPolitisch, m.Political);
    SetLocked(btnPhysis, m.Physical);
    SetLocked(btnFlaggenD, m.SmallFlags);
}

// Prepares a newly built form, and its order matters. Ready is false and Mode 0 while the view is
// created and the window maximized, so resize events only lay out. Once Ready is true, FormResize
// fits the whole map and draws it for the first time. The caller sets the real Mode afterwards.
void TKarteGrossForm::InitMapWindow() {
    Ready = false;
    Mode = 0;
    lCall.SetCaption(OwnCall);
    CreateMapView(AtlasSlot, this, this, false, &lZoomecht);
    TMapViewSlot& s = MapViews[AtlasSlot];
    for (TLabel* l : {&lLongitude, &lLatitude, &lLocator, &lEntf, &lBeam})
        l->SetCaption("");
    ZoomLensMode = true;
    // Covers LayerSetup and the projection list together, so that neither a box nor
    // combowieChange, which returns under the lock, acts on these starting values.
    s.RedrawLock = true;
    LayerSetup();
    combowie.SetItemIndex(s.Projection);
    s.RedrawLock = false;
    HideSidePanels();
    lCall.SetCaption(OwnCall);
    SetBounds(0, 0, Width(), Height());
    SetWindowState(wsMaximized);
    Ready = true;
    s.ViewMode = 0;
    FormResize(this);
    // The animation starts switched off; ShowWorldAtlas turns it on for mode 1 after this call, so
    // setting it earlier would be lost here.
    s.PulseOn = false;
    if (s.PulseImage != nullptr) s.PulseImage->SetVisible(false);
    if (s.ViewImage != nullptr) SetControlCursor(*s.ViewImage, crFnCursorZoom);
    btnLocStat.SetVisible(UseFennickData);
    combowie.SetVisible(UseFennickData);
}

// Laying out again gives the strip its narrow width back. With Ready set, this also resets the
// zoom and redraws the map.
void TKarteGrossForm::HideSidePanels() {
    PanelPrefix.SetVisible(false);
    FormResize(this);
}

// Lays out from the outside in: strip, labels hung on the right and bottom edges, button panel,
// and then the map area from what is left. With Ready set, the map is fitted and drawn again, so
// resizing the window drops the user's zoom. Code that needs the layout alone must clear Ready
// around the call.
void TKarteGrossForm::FormResize(TObject*) {
    const int cw = ClientWidth(), ch = ClientHeight();
    // The entity list lies on the strip: the strip widens to it, so the map begins right of the list.
    const int strip = PanelPrefix.Visible()
                          ? std::max(StripWidth, PanelPrefix.Left() + PanelPrefix.Width() + 4)
                          : StripWidth;
    Image2.SetBounds(0, 0, strip, ch);
    lCall.SetLeft(cw - 30 - lCall.Width());
    lUtils.SetLeft(lCall.Left() - 20 - lUtils.Width());
    lHinweis.SetTop(ch - 10 - lHinweis.Height());
    lHinweis.SetVisible(true);
    menueFarbe.SetTop(lHinweis.Top() - 30);
    // The map begins below the call sign. With the label at top 6 and 22 high, that is 6 + 22 + 10
    // = 38; with the label hidden, the map starts at the upper edge.
    const int t = lCall.Visible() ? lCall.Top() + lCall.Height() + 10 : 0;
    const int l = Image2.Left() + Image2.Width();
    int w = cw - Image2.Width();
    panelUnten.SetBounds(Image2.Width(), Image2.Height() - panelUnten.Height(), w, panelUnten.Height());
    panelangaben.SetWidth(panelUnten.Width() - 4);
    int h = panelUnten.Top() - t;
    TMapViewSlot& s = MapViews[AtlasSlot];
    // Room for the scroll bars is set aside only when the client area is wider than 800; below
    // that, the map area keeps its full width and height.
    if (cw > 800 && s.VScrollBar != nullptr && s.HScrollBar != nullptr) {
        w -= s.VScrollBar->Width();
        h -= s.HScrollBar->Height();
    }
    s.ViewRect = AtlasMapArea(l, t, w, h, btnGradnetz.Checked());
    // The list fills the strip between the two menu labels with a gap of 10 at each end. With
    // MenueBeenden at top 20 and 20 high it starts at 50. In a very low window the difference
    // turns negative and is held at 0.
    PanelPrefix.SetBounds(2, MenueBeenden.Top() + MenueBeenden.Height() + 10, PanelPrefix.Width(),
                          std::max(0, menueFarbe.Top() - 10 - (MenueBeenden.Top() + MenueBeenden.Height() + 10)));
    BrowPrefix.SetBounds(0, 0, PanelPrefix.Width(), PanelPrefix.Height());
    lZoomecht.SetCaption(MapZoomText(s.Zoom));
    if (Ready) {
        ResetZoom();
        RedrawMap();
    }
}

// Works on the present bounds, so a second call would scale the scaled sizes again. Listed
// controls get position and size multiplied, with the font cut to 8 at most. The two labels keep
// their size and get a smaller font instead.
void TKarteGrossForm::ScaleControls(TWinControl& panel, double factor) {
    panel.SetBounds(panel.Left(), panel.Top(), static_cast<int>(std::lround(panel.Width() * factor)),
                    static_cast<int>(std::lround(panel.Height() * factor)));
    auto scale = [factor](TControl& c) {
        c.SetBounds(static_cast<int>(std::lround(c.Left() * factor)),
                    static_cast<int>(std::lround(c.Top() * factor)),
                    static_cast<int>(std::lround(c.Width() * factor)),
                    static_cast<int>(std::lround(c.Height() * factor)));
    };
    for (TControl* c : std::initializer_list<TControl*>{
             &btnMoveLeft, &btnMoveLeftMore, &btnMoveTop, &btnMoveTopMore, &btnMoveBottom, &btnMoveBottomMore,
             &btnMoveRight, &btnMoveRightMore, &btnDrehLeft, &btnDrehLeftMore, &btnDrehTop, &btnDrehTopMore,
             &btnDrehBottom, &btnDrehBottomMore, &btnDrehRight, &btnDrehRightMore, &btnZoomLinse, &btnZoomRect,
             &btnZoomVoll, &btnZoomminus, &combowie, &karteprogress, &btnGradnetz, &btnLocator, &btnCQ, &btnITU,
             &btnPolitisch, &btnPhysis, &btnDL, &btnOrte, &btnPrefix, &btnLighthouse, &btnFlaggenD,
             &btnLocStat, &btnGrayline, &panelangaben}) {
        scale(*c);
        if (c->Font().Size() > 8) c->Font().SetSize(8);
    }
    for (TLabel* l : {&lZoomecht, &lDrehen}) {
        l->SetBounds(static_cast<int>(std::lround(l->Left() * factor)),
                     static_cast<int>(std::lround(l->Top() * factor)), l->Width(), l->Height());
        l->Font().SetSize(static_cast<int>(l->Font().Size() * factor));
    }
}

void TKarteGrossForm::FormShow(TObject*) {
    const int screen = ScreenWidth();
    // The width up to the right edge of btnMoveRight plus the strip: 168 + 26 + 170 = 364. On a
    // screen of 320 the factor is (320 - 170) / (194 + 5), about 0.75. The edge then lies at about
    // 146, and 146 + 170 fits, so a later show does not scale again.
    const int needed = btnMoveRight.Left() + btnMoveRight.Width() + Image2.Width();
    if (screen < 1000 && screen < needed)
        ScaleControls(panelUnten, static_cast<double>(screen - Image2.Width()) /
                                      (btnMoveRight.Left() + btnMoveRight.Width() + 5));
    FormResize(this);
    // Mode must be set before the form is shown, as the list is opened from here. The caller
    // hidden at this point is shown again by the destructor.
    if (Mode == 2) {
        ShowPrefixList(14);
        if (CallingForm != nullptr) CallingForm->Hide();
    }
}

// From here on RedrawMap returns early because of FClosing, so a late timer tick or queued label
// click draws nothing. The boxes are stored only when window settings are to be remembered;
// otherwise BigMapLayers stays as it was.
void TKarteGrossForm::FormClose(TObject*, TCloseAction&) {
    Ready = false;
    FClosing = true;
    MapViews.Drawing = true;
    if (RememberWindowSettingsOption) {
        TBigMapLayers& m = BigMapLayers;
        m.DlMap = btnDL.Checked();
        m.Prefixes = btnPrefix.Checked();
        m.Places = btnOrte.Checked();
        m.DegreeGrid = btnGradnetz.Checked();
        m.LocatorGrid = btnLocator.Checked();
        m.ItuZones = btnITU.Checked();
        m.WazZones = btnCQ.Checked();
        m.Lighthouses = btnLighthouse.Checked();
        m.Political = btnPolitisch.Checked();
        m.Physical = btnPhysis.Checked();
        m.SmallFlags = btnFlaggenD.Checked();
    }
    MapViews.Drawing = false;
}

// Clearing Key marks the key as used. A window showing a contact closes without asking. The
// full-zoom button and the "nur DL" box set Mode to 0, so after either of them Escape asks first,
// even if the window was opened in mode 1.
void TKarteGrossForm::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    Key = 0;
    if (Mode == 1 || AskYesNo("Karte schliessen?")) Close();
}

// ---- scrolling, rotation, zoom ----

void TKarteGrossForm::MoveClick(int dx, int dy, bool page) {
    TMapViewSlot& s = MapViews[AtlasSlot];
    // Base size times Zoom is the full size of the drawn map in pixels, and the Germany map has
    // its own base size. dx and dy are signs (-1, 0 or 1) for the step from AtlasScrollStep; an
    // axis with 0 keeps its position.
    const double mapW = Dl() ? MapDlWidth : MapWorldWidth;
    const double mapH = Dl() ? MapDlHeight : MapWorldHeight;
    const int vw = MapViewImageWidth(AtlasSlot), vh = MapViewImageHeight(AtlasSlot);
    if (dx != 0)
        s.ScrollX = AtlasScrollTo(s.ScrollX, dx * AtlasScrollStep(vw, page),
                                  static_cast<int32_t>(std::trunc(s.Zoom * mapW)), vw);
    if (dy != 0)
        s.ScrollY = AtlasScrollTo(s.ScrollY, dy * AtlasScrollStep(vh, page),
                                  static_cast<int32_t>(std::trunc(s.Zoom * mapH)), vh);
    RedrawMap();
}

void TKarteGrossForm::HorzScrollChange(int position) {
    // Positions set while ScrollUpdating is on come from the program, not the user. Answering them
    // with a redraw could start the next scroll event from inside the drawing.
    if (MapViews.ScrollUpdating) return;
    TMapViewSlot& s = MapViews[AtlasSlot];
    const int vw = MapViewImageWidth(AtlasSlot);
    s.ScrollX = AtlasScrollTo(position, 0, 0, 0);
    // The largest position is the drawn width less the view width: 2000 - 800 = 1200. When the map
    // is narrower than the view the difference is negative, and the limit is held at 0.
    s.ScrollX = std::min<int32_t>(
        s.ScrollX, std::max(0, static_cast<int32_t>(std::trunc(s.Zoom * (Dl() ? MapDlWidth : MapWorldWidth))) - vw));
    RedrawMap();
}

void TKarteGrossForm::VertScrollChange(int position) {
    if (MapViews.ScrollUpdating) return;
    TMapViewSlot& s = MapViews[AtlasSlot];
    const int vh = MapViewImageHeight(AtlasSlot);
    s.ScrollY = AtlasScrollTo(position, 0, 0, 0);
    s.ScrollY = std::min<int32_t>(
        s.ScrollY,
        std::max(0, static_cast<int32_t>(std::trunc(s.Zoom * (Dl() ? MapDlHeight : MapWorldHeight))) - vh));
    RedrawMap();
}

void TKarteGrossForm::RotateClick(int dx, int dy, bool page) {
    TMapViewSlot& s = MapViews[AtlasSlot];
    // The step grows with the zoom: at zoom 0.5 a normal click passes 0.05 on and a page click
    // 0.25. Up and down have an effect only in the azimuthal projection.
    const double step = (page ? 0.5 : 0.1) * s.Zoom;
    if (dx != 0) s.CentreX = AtlasRotate(s.CentreX, dx * step);
    if (dy != 0 && s.Projection == mpAzimuthal) s.CentreY = AtlasRotate(s.CentreY, dy * step);
    RedrawMap();
}

void TKarteGrossForm::btnZoomLinseClick(TObject*) {
    // Taken from the button's state and not toggled, so flag and button cannot drift apart when
    // the button that is already down is clicked again.
    ZoomLensMode = btnZoomLinse.Down();
    if (ZoomLensMode && MapViewImage(AtlasSlot) != nullptr)
        SetControlCursor(*MapViewImage(AtlasSlot), crFnCursorZoom);
}

void TKarteGrossForm::btnZoomRectClick(TObject*) {
    ZoomLensMode = !btnZoomRect.Down();
    if (btnZoomRect.Down() && MapViewImage(AtlasSlot) != nullptr)
        SetControlCursor(*MapViewImage(AtlasSlot), crFnCursorZoomRec);
}

void TKarteGrossForm::btnZoomVollClick(TObject*) {
    // Cleared before ResetZoom, which in mode 1 would go straight back to the contact instead of
    // showing the full map. In mode 0 the prefix labels also react to clicks.
    Mode = 0;
    ResetZoom();
    RedrawMap();
}

void TKarteGrossForm::btnZoomminusClick(TObject*) {
    ZoomAt(false, 0, 0);
}

// When AtlasZoomAt reports false, the caption and the drawing stay as they are. The callers that
// zoom out have no pointer position and pass 0, 0.
void TKarteGrossForm::ZoomAt(bool zoomIn, int x, int y) {
    if (!AtlasZoomAt(AtlasSlot, zoomIn, x, y, Dl())) return;
    lZoomecht.SetCaption(MapZoomText(MapViews[AtlasSlot].Zoom));
    RedrawMap();
}

void TKarteGrossForm::combowieChange(TObject*) {
    TMapViewSlot& s = MapViews[AtlasSlot];
    if (s.RedrawLock) return;
    // Held while projection and centre change together. The globe turns to the station's own
    // longitude with its middle at 0.5, the azimuthal map uses longitude and latitude, and the
    // rectangular one leaves the centre values alone.
    s.RedrawLock = true;
    const int item = combowie.ItemIndex();
    if (item == 1) {
        s.Projection = mpGlobe;
        s.CentreX = AtlasCentreXOf(OwnLongitude);
        s.CentreY = 0.5;
    } else if (item == 2) {
        s.Projection = mpAzimuthal;
        s.CentreX = AtlasCentreXOf(OwnLongitude);
        s.CentreY = AtlasCentreYOf(OwnLatitude);
    } else {
        s.Projection = mpRectangular;
    }
    s.RedrawLock = false;
    MapZoomToFit(AtlasSlot, Dl(), &lZoomecht);
    if (Mode == 1) {
        if (s.Projection == mpGlobe) {
            // Turns degrees into a fraction of the world's width: longitude -90 gives 0.25, 0
            // gives 0.5 and 180 gives 1. The globe turns to the contact's longitude, whereas the
            // azimuthal map is centred on the station's own position.
            s.CentreX = s.MarkLon / 360 + 0.5;
        } else if (s.Projection == mpAzimuthal) {
            // The locator stored with the contact comes first, since the contact may have been
            // made from another place than the one set now.
            const std::string own = !EntryQso.OwnLocator.empty() ? EntryQso.OwnLocator : OwnLocator;
            double lon = 0, lat = 0;
            LocatorToLonLat(own, lon, lat);
            s.CentreX = AtlasCentreXOf(lon);
            s.CentreY = AtlasCentreYOf(lat);
        }
    }
    RedrawMap();
}

// ---- layer boxes ----

void TKarteGrossForm::btnPolitischClick(TObject*) {
    if (MapViews[AtlasSlot].RedrawLock) return;
    // Political and physical colouring exclude each other, but both may be off: only switching one
    // on clears the other.
    if (btnPolitisch.Checked()) SetLocked(btnPhysis, false);
    RedrawMap();
}

void TKarteGrossForm::btnPhysisClick(TObject*) {
    if (MapViews[AtlasSlot].RedrawLock) return;
    if (btnPhysis.Checked()) SetLocked(btnPolitisch, false);
    RedrawMap();
}

void TKarteGrossForm::btnCQClick(TObject*) {
    if (MapViews[AtlasSlot].RedrawLock) return;
    // The two zone layers share the map one at a time. The partner is cleared under the lock, as
    // its own handler would clear this box in turn.
    SetLocked(btnITU, false);
    RedrawMap();
}

void TKarteGrossForm::btnITUClick(TObject*) {
    if (MapViews[AtlasSlot].RedrawLock) return;
    SetLocked(btnCQ, false);
    RedrawMap();
}

void TKarteGrossForm::btnGradnetzClick(TObject*) {
    if (MapViews[AtlasSlot].RedrawLock) return;
    // The degree labels need a margin: the map area is laid out anew.
    Ready = false;
    // Ready is off here so that FormResize does the layout alone. With it on, ResetZoom would drop
    // the current zoom and the map would be drawn twice.
    FormResize(this);
    Ready = true;
    RedrawMap();
}

void TKarteGrossForm::btnPrefixClick(TObject*) {
    if (MapViews[AtlasSlot].RedrawLock) return;
    MapClearTempLabels(AtlasSlot);
    RedrawMap();
}

void TKarteGrossForm::btnRedrawOnlyClick(TObject*) {
    if (MapViews[AtlasSlot].RedrawLock) return;
    RedrawMap();
}

void TKarteGrossForm::btnDLClick(TObject*) {
    TMapViewSlot& s = MapViews[AtlasSlot];
    if (s.RedrawLock) return;
    // Leaves the contact view, so that the ResetZoom below fits the whole map instead of centring
    // on the contact.
    Mode = 0;
    s.RedrawLock = true;
    if (btnDL.Checked()) {
        for (TCheckBox* b : {&btnCQ, &btnITU, &btnPrefix, &btnLighthouse, &btnPolitisch})
            b->SetEnabled(false);
        TPrefixRecord dl{};
        if (DbEngineRunning() && OpenPrefixFile()) {
            // Key 3 consists of the prefix padded to 6 characters and a menu variant of 3, nine in
            // all. Three blanks ask for the entry without a variant; PrefixLabelClick builds its
            // key the same way.
            PrefixFile->ReadFind(3, PadStr("DL", 6) + "   ");
            const bool found = DbShellStatus == 0;
            std::string listKey;
            int32_t listRef = 0;
            if (found) {
                // Copied out because PrefixBuffer is shared and the next read overwrites it. The
                // key under the list's present sort order and the record's reference are taken now
                // as well, while the file still stands on this record.
                dl = *PrefixBuffer;
                listRef = PrefixFile->CurrentRef();
                if (FPrefixOpen) PrefixFile->BuildKey(BrowPrefix.GetKeyNr(), listKey);
            }
            ClosePrefixFile();
            if (found) {
                s.EntityRecord = dl;
                // Released here because the branch with the list returns before the unlock at the
                // end of the method. The lock would stay on and the layer boxes would no longer
                // react.
                s.RedrawLock = false;
                ResetZoom();
                if (PanelPrefix.Visible() && FPrefixOpen && !listKey.empty()) {
                    // The list's page is read through the shared buffer: show Germany, not the
                    // page's last row.
                    BrowPrefix.GotoKey(listKey, listRef);
                    *PrefixBuffer = dl;
                    ShowSelectedPrefix(false, false);
                    return;
                }
            }
        }
    } else {
        for (TCheckBox* b : {&btnCQ, &btnITU, &btnPrefix, &btnLighthouse, &btnPolitisch})
            b->SetEnabled(true);
    }
    s.RedrawLock = false;
    ResetZoom();
    RedrawMap();
}

// ---- popups and menu strip ----

void TKarteGrossForm::KleineFlaggeSetzenClick(TObject*) {
    if (NewUserFlagHook == nullptr) return;
    // Flags stand still while the dialog is open. They are released before the result is tested,
    // so cancelling also sets them going again.
    if (SuspendFlagAnimationHook != nullptr) SuspendFlagAnimationHook(true);
    if (DbEngineRunning() && OpenFlagDFile()) {
        FlagDFile->ClearRecord();
        CloseFlagDFile();
    }
    const bool ok = NewUserFlagHook(*this, RightClickX, RightClickY);
    if (SuspendFlagAnimationHook != nullptr) SuspendFlagAnimationHook(false);
    if (!ok) return;
    // Switches the flag layer on if it was off; otherwise the new flag would not appear on the
    // map.
    SetLocked(btnFlaggenD, true);
    RedrawMap();
}

void TKarteGrossForm::ShowFlagMenu(int32_t flagNumber, int screenX, int screenY) {
    // The two flag menu entries run later and get no flag number themselves, so the number is kept
    // here for them.
    SelectedFlag = flagNumber;
    flaggemenue.Popup(screenX, screenY);
}

void TKarteGrossForm::FlaggeEigenschaftenClick(TObject*) {
    if (SelectedFlag <= 0 || !DbEngineRunning() || !OpenFlagDFile()) return;
    FlagDFile->ReadFind(1, LongToKey5(SelectedFlag));
    // Kept in a variable because DbShellStatus is shared by the database calls and may be
    // overwritten by the hook or the close. The file stays open while the dialog runs and is
    // closed on the found and not-found paths alike, before the redraw.
    const bool found = DbShellStatus == 0;
    bool ok = false;
    if (found && EditUserFlagHook != nullptr) ok = EditUserFlagHook(*this, SelectedFlag);
    CloseFlagDFile();
    if (ok) RedrawMap();
}

void TKarteGrossForm::FlaggeLoeschenClick(TObject*) {
    if (SelectedFlag == -1 || !DbEngineRunning() || !OpenFlagDFile()) return;
    FlagDFile->ReadFind(1, LongToKey5(SelectedFlag));
    const bool found = DbShellStatus == 0;
    if (found) FlagDFile->DeleteRecord(0);
    CloseFlagDFile();
    if (found) RedrawMap();
}

// The highlight is an opaque background. There is no handler for leaving a menu label, so a label
// keeps its highlight until the pointer enters the other one, which turns it transparent here.
void TKarteGrossForm::MenueDatenMouseMove(TLabel& label) {
    if (label.Tag() != 98) label.SetTransparent(false);
    for (TLabel* other : {&MenueBeenden, &menueFarbe}) {
        if (other == &label) continue;
        const int tag = other->Tag();
        if (tag % 100 == 0 && tag != 0) other->SetTransparent(true);
    }
}

// ---- pointer ----

void TKarteGrossForm::MapMouseDown(bool leftButton, int X, int Y) {
    TMapViewSlot& s = MapViews[AtlasSlot];
    TPaintBox* view = MapViewImage(AtlasSlot);
    if (view == nullptr) return;
    // The point is kept in map coordinates for the flag that may be set from the menu, while the
    // popup itself needs screen coordinates.
    if (!leftButton) {
        RightClickX = X;
        RightClickY = Y;
        if (view->Handle() != nullptr) {
            const QPoint p = view->Handle()->mapToGlobal(QPoint(X, Y));
            kartemenue.Popup(p.x(), p.y());
        }
        return;
    }
    // A cheap test before the search: only above this zoom, and only if the clicked pixel has one
    // of four colours, is the lighthouse table walked through. Any other click goes straight on to
    // the zoom tools.
    if (s.Zoom > 0.35 && s.ViewPicture != nullptr) {
        const TColor c = MapPixelColour(*s.ViewPicture, X, Y);
        if (c == 255 || c == 12632256 || c == 16777215 || c == 128) {
            const TMapSources& src = MapViews.Sources;
            const size_t count = std::min<size_t>(src.LighthouseCount, 1500);
            for (size_t i = 0; i < count; ++i) {
                // 93-byte entries: the name (String[84]), then the position as two singles.
                const uint8_t* e = src.Lighthouses + i * 93;
                float lon = 0, lat = 0;
                // One length byte and 84 characters put the longitude at offset 85, the latitude
                // at 89, and the end at 93. Such an offset is not aligned for a float, so the
                // bytes are copied and not read through a cast pointer.
                std::memcpy(&lon, e + 85, 4);
                std::memcpy(&lat, e + 89, 4);
                // An entry at exactly 0, 0 counts as having no position and is passed over.
                if (lon == 0 && lat == 0) continue;
                int px = 0, py = 0;
                MapLatLonToPixel(AtlasSlot, lon, lat, px, py);
                // The hit area reaches up from the lighthouse's position: for a position at 100,
                // 50 it covers x from 99 to 102 and y from 43 to 50. The first entry that fits
                // wins, even if others overlap it.
                if (X < px - 1 || X > px + 2 || Y < py - 7 || Y > py) continue;
                LighthouseImage.SetBounds(view->Left() + px, view->Top() + py - LighthouseImage.Height(),
                                          LighthouseImage.Width(), LighthouseImage.Height());
                LighthouseImage.SetVisible(true);
                if (s.RedLabel != nullptr) {
                    s.RedLabel->SetCaption(Str(e, 84));
                    s.RedLabel->Font().SetColor(clRed);
                    s.RedLabel->SetBounds(LighthouseImage.Left() + LighthouseImage.Width(),
                                          LighthouseImage.Top() + LighthouseImage.Height() / 2 -
                                              s.RedLabel->Height() / 2,
                                          s.RedLabel->Width(), s.RedLabel->Height());
                    s.RedLabel->SetVisible(true);
                }
                // A hit uses the click up, so it neither zooms nor starts a box. The marker stays
                // until the next RedrawMap hides it.
                return;
            }
        }
    }
    if (ZoomLensMode) {
        ZoomAt(true, X, Y);
        return;
    }
    // FBox is kept in the coordinates in which the view has its Left and Top, as ZoomBox is placed
    // on screen with them. MapMouseUp takes the view's offset off again before zooming.
    FBox = {view->Left() + X, view->Top() + Y, 1, 1};
    ZoomBox.SetBounds(FBox.Left, FBox.Top, 1, 1);
    ZoomBox.SetVisible(true);
    FBoxShown = true;
}

void TKarteGrossForm::MapMouseMove(bool leftHeld, int X, int Y) {
    TPaintBox* view = MapViewImage(AtlasSlot);
    if (view == nullptr) return;
    if (FBoxShown && leftHeld) {
        AtlasStretchBox(FBox, view->Left() + X, view->Top() + Y);
        // FBox may shrink to nothing while the button is held, but the frame shown stays at least
        // 1 by 1. The limit applies to the display alone, and FBox keeps its real size for the
        // test on release.
        ZoomBox.SetBounds(FBox.Left, FBox.Top, std::max(FBox.Width, 1), std::max(FBox.Height, 1));
    }
    UpdateReadout(X, Y);
}

void TKarteGrossForm::UpdateReadout(int X, int Y) {
    int vw = 0, vh = 0;
    MapVisibleSize(AtlasSlot, Dl(), vw, vh);
    // Right of or below the visible map the last values stay on display. If the point is inside
    // but has no place on earth, as may happen beside a globe, only the sun field has been
    // emptied.
    if (X > vw || Y > vh) return;
    lSonne.SetCaption("");
    double lon = 0, lat = 0;
    if (!MapPixelToLatLon(AtlasSlot, X, Y, Dl(), lon, lat)) return;
    // A SunDay above 0 takes the place of today; otherwise the day of the year comes from the
    // current UTC date.
    const int day = SunDay > 0 ? SunDay : AtlasDayOfYear(UtcTodayDayNumber());
    const TAtlasReadout r = AtlasReadoutOf(lon, lat, Dl(), OwnLocator, day);
    // Crosswise because of the label names: lLatitude stands behind the caption for longitude and
    // lLongitude behind the one for latitude.
    lLatitude.SetCaption(r.Longitude);
    lLongitude.SetCaption(r.Latitude);
    lLocator.SetCaption(r.Locator);
    lEntf.SetCaption(r.Distance);
    lBeam.SetCaption(r.Beam);
    lSonne.SetCaption(r.Sun);
}

void TKarteGrossForm::MapMouseUp(int X, int Y) {
    // A release after a lens click or a lighthouse hit has no box open and ends here.
    if (!FBoxShown) return;
    TPaintBox* view = MapViewImage(AtlasSlot);
    if (view == nullptr) return;
    AtlasStretchBox(FBox, view->Left() + X, view->Top() + Y);
    // Box and flag are cleared before the size test, so a box too small to zoom also ends and the
    // next move does not stretch it further.
    FBoxShown = false;
    ZoomBox.SetVisible(false);
    if (!AtlasBoxZooms(FBox)) return;
    const TAtlasBox inView{FBox.Left - view->Left(), FBox.Top - view->Top(), FBox.Width, FBox.Height};
    AtlasZoomToBox(AtlasSlot, inView, Dl());
    lZoomecht.SetCaption(MapZoomText(MapViews[AtlasSlot].Zoom));
    RedrawMap();
}

// ---- QSO view of mode 1 ----

void TKarteGrossForm::CenterOnEntryQso() {
    // Works from coarse to fine. The best locator for the contact is chosen and centred on, then
    // on the world map the view may be narrowed to the entity, and a known IOTA number may replace
    // that by its island region. The caller has to redraw, and Mode must already be 1.
    if (Mode != 1) return;
    TMapViewSlot& s = MapViews[AtlasSlot];
    const TAtlasEntryQso& e = EntryQso;
    std::string iota = AtlasIotaNumber(e.Iota);
    if (!iota.empty()) {
        bool known = false;
        if (DbEngineRunning() && OpenIotaFile()) {
            IotaFile->ReadFind(1, PadStr(iota, 6));
            known = DbShellStatus == 0;
            CloseIotaFile();
        }
        // A number missing from the IOTA file, or one that could not be checked, is treated as if
        // the contact had none, so the steps below go by entity and locator.
        if (!known) iota.clear();
    }
    const std::string entityLocator = Str(s.EntityRecord.Locator, 6);
    s.Locator = AtlasEntryLocator(e.Call, e.Locator, iota, entityLocator, OwnLocator.substr(0, 6));
    s.ViewMode = 0;
    s.MarkOn = false;
    s.MarkLat = s.MarkLon = 0;
    if (!s.Locator.empty()) {
        // Without the lock, checking btnDL would run btnDLClick, which sets Mode to 0 and resets
        // the zoom in the middle of this method.
        s.RedrawLock = true;
        if (e.Call == "DL" || e.Dxcc == "DL") btnDL.SetChecked(true);
        s.PulseOn = AnimatePositionOption && !AtlasDefaultLocator(s.Locator);
        BigMapLayers.DlMap = btnDL.Checked();
        // MapCenterOnLocator is given the locator box and may switch it on. The old state is kept
        // here so that the end of the block can switch the grid off again if the user did not have
        // it on.
        const bool locatorGrid = btnLocator.Checked();
        s.RedrawLock = false;
        const bool dl = Dl();
        // With an IOTA number the island search below usually decides the view, so centring here
        // is left to contacts without one, or with an exact 6-character locator that differs from
        // the entity's general one. A default locator says nothing about the place, so the whole
        // map is fitted again.
        if (iota.empty() || (e.Locator.size() == 6 && e.Locator != entityLocator)) {
            MapCenterOnLocator(AtlasSlot, &btnLocator, &lZoomecht, dl);
            if (AtlasDefaultLocator(s.Locator)) MapZoomToFit(AtlasSlot, dl, &lZoomecht);
        }
        s.ViewMode = 0;
        if (!dl) {
            if (!e.Dxcc.empty() && MapEntityBounds(AtlasSlot)) {
                s.ViewMode = 1;
                // Zooming to a large entity would show too much, so the view centres on the
                // locator. After either choice the mark must lie in the visible part, or the view
                // centres on it after all.
                if (AtlasLargeEntity(e.Dxcc))
                    MapCenterOnLocator(AtlasSlot, &btnLocator, &lZoomecht, dl);
                else
                    MapZoomToEntity(AtlasSlot, btnPhysis.Checked(), dl, &lZoomecht);
                if (!MapMarkVisible(AtlasSlot, dl)) MapCenterOnLocator(AtlasSlot, &btnLocator, &lZoomecht, dl);
            }
            if (!iota.empty()) {
                s.ViewMode = 0;
                // The island group's own region is the best match and sets ViewMode 4. That value
                // also tells the next step that the search by name is no longer needed.
                if (UseFennickData && OpenFnIotaMapFile()) {
                    FnIotaMapFile->ReadFind(1, PadStr(iota, 6));
                    if (DbShellStatus == 0 && MapRegionBounds(AtlasSlot, FnIotaMapBuffer)) {
                        MapZoomToRegion(AtlasSlot, btnPhysis.Checked(), dl, &lZoomecht);
                        s.ViewMode = 4;
                        if (e.Locator.size() == 6 && !MapMarkVisible(AtlasSlot, dl))
                            MapCenterOnLocator(AtlasSlot, &btnLocator, &lZoomecht, dl);
                    }
                    CloseFnIotaMapFile();
                }
                if (s.ViewMode != 4 && OpenIotaFile()) {
                    IotaFile->ReadFind(1, PadStr(iota, 6));
                    std::string name = DbShellStatus == 0 ? GetShortStr(IotaBuffer + 25, 40) : std::string();
                    CloseIotaFile();
                    const size_t dash = name.find('-');
                    // Keeps the name up to and including the first dash: "ABC-DEF" gives "ABC-". A
                    // name without a dash gives an empty text, and then no prefix is looked up.
                    name = dash == std::string::npos ? std::string() : name.substr(0, dash + 1);
                    int answered = 0;
                    if (OpenPrefixFile()) {
                        if (!name.empty() && ResolveCallPrefix(name, 0, e.OlderFormat ? 2 : 1, answered) == 0) {
                            // ResolveCallPrefix leaves its answer in the shared PrefixBuffer, so
                            // the record is copied before the file is closed. If the entity has no
                            // bounds, its locator is used as the centre instead.
                            s.EntityRecord = *PrefixBuffer;
                            if (MapEntityBounds(AtlasSlot)) {
                                MapZoomToEntity(AtlasSlot, btnPhysis.Checked(), dl, &lZoomecht);
                                s.ViewMode = 1;
                                if (!MapMarkVisible(AtlasSlot, dl))
                                    MapCenterOnLocator(AtlasSlot, &btnLocator, &lZoomecht, dl);
                            } else {
                                s.Locator = Str(s.EntityRecord.Locator, 6);
                                MapCenterOnLocator(AtlasSlot, &btnLocator, &lZoomecht, dl);
                                s.ViewMode = 0;
                            }
                        }
                        ClosePrefixFile();
                    }
                }
            }
        }
        if (!locatorGrid) SetLocked(btnLocator, false);
    }
    if (s.Projection == mpGlobe) {
        s.CentreX = s.MarkLon / 360 + 0.5;
    } else if (s.Projection == mpAzimuthal) {
        const std::string own = !e.OwnLocator.empty() ? e.OwnLocator : OwnLocator;
        double lon = 0, lat = 0;
        LocatorToLonLat(own, lon, lat);
        s.CentreX = AtlasCentreXOf(lon);
        s.CentreY = AtlasCentreYOf(lat);
    }
}

// ---- entity list of mode 2 ----

void TKarteGrossForm::SetLowPosition(uint16_t key, const std::string& lowKey) {
    // Finds where the list's key range begins and makes that the lower end of the scroll bar. The
    // position stays 0 if the key is invalid or either lookup fails.
    PrefixListLowPos = 0;
    // A sort entry without a key (none chosen yet) has no low position.
    if (PrefixFile == nullptr || key < 1 || key > 14) return;
    int32_t ref = 0;
    // A copy, because SearchKeyOnly takes the key by reference and KeyPosition then works with
    // what the search left in it.
    std::string found = lowKey;
    PrefixFile->SearchKeyOnly(key, ref, found);
    if (DbShellStatus == 0) {
        // An empty file counts as 1 record, and VScrollMax caps the upper end, before the count is
        // narrowed to 16 bits for KeyPosition.
        const int32_t count = std::clamp<int32_t>(PrefixFile->RecordCount(), 1, BrowPrefix.VScrollMax);
        uint16_t position = 0;
        PrefixFile->KeyPosition(key, position, static_cast<uint16_t>(count), found, ref);
        if (DbShellStatus == 0) PrefixListLowPos = position;
    }
    // A failed search for the low key is an ordinary case here, so the shared status is reset and
    // later code does not take it for an error.
    DbShellStatus = 0;
    BrowPrefix.VScrollBar.SetMin(std::min<int>(PrefixListLowPos, BrowPrefix.VScrollMax));
}

void TKarteGrossForm::ShowPrefixList(uint16_t key) {
    HideSidePanels();
    PanelPrefix.SetColor(BrowPanelColour);
    PanelPrefix.SetVisible(true);
    {
        // The map area moves right of the list; the drawing below follows.
        const bool ready = Ready;
        Ready = false;
        FormResize(this);
        Ready = ready;
    }
    // The file is opened once and FPrefixOpen remembers it; the destructor closes it. The other
    // methods open and close the file in pairs of their own.
    if (!FPrefixOpen) FPrefixOpen = DbEngineRunning() && OpenPrefixFile();
    if (FPrefixOpen) {
        // The handlers are set before PrefixBrowOpen, so that opening the list and reading its
        // first page already go through them.
        BrowPrefix.OnBuildRow = [this](RowRec& row) { PrefixBrowBuildRow(row, BrowPrefix, ""); };
        BrowPrefix.OnSetHeaderFooter = [this] { PrefixBrowSetHeaderFooter(BrowPrefix); };
        BrowPrefix.OnInitSortList = [this] { PrefixBrowInitSortList(BrowPrefix); };
        BrowPrefix.OnSortList2Key = [this](int i, std::string& low, std::string& high) {
            const int k = PrefixBrowSortList2Key(i, low, high);
            // Each sort order has its own key range, so the lower end of the scroll bar is worked
            // out anew whenever the order changes.
            SetLowPosition(static_cast<uint16_t>(k), low.substr(0, 50));
            return k;
        };
        BrowPrefix.OnSuchFeld2KeyStr = [this] {
            return AtlasPrefixSearchKey(BrowPrefix.SearchEdit.Text(), BrowPrefix.GetKeyNr());
        };
        BrowPrefix.OnBrowDoppelKlick = [this] { ShowSelectedPrefix(true, false); };
        BrowPrefix.OnBrowEnter = [this] { ShowSelectedPrefix(true, false); };
        BrowPrefix.OnBrowSuchfeldEnter = [this] { PrefixSearchEnter(); };
        BrowPrefix.OnBrowCloseBtnKlick = [this](TObject*) { Close(); };
        // The browser's own drawing is kept as a copy and runs first; the flag is painted on top
        // of the finished cell. In the other order the cell's drawing could cover the flag.
        const TDrawCellEvent browserDrawing = BrowPrefix.Grid.OnDrawCell;
        BrowPrefix.Grid.OnDrawCell = [this, browserDrawing](TObject* sender, int col, int row, const TRect& rect,
                                                            TGridDrawState state) {
            if (browserDrawing) browserDrawing(sender, col, row, rect, state);
            DrawPrefixFlagCell(BrowPrefix.Grid, col, row, rect, state, SmallFlagCache);
        };
        try {
            PrefixBrowOpen(BrowPrefix, key);
            SetLowPosition(key, AtlasPrefixLowKey(key));
            BrowPrefix.FirstPage();
        } catch (const std::exception& e) {
            ShowInfo(e.what());
        }
        if (BrowPrefix.SearchEdit.Showing()) BrowPrefix.SearchEdit.SetFocus();
    }
    TMapViewSlot& s = MapViews[AtlasSlot];
    s.RedrawLock = true;
    // The list covers the whole world, so the Germany map is switched off and the prefix labels
    // on. Under the lock this causes no redraw of its own; the one at the end shows everything
    // together.
    btnDL.SetChecked(false);
    btnDL.SetEnabled(true);
    btnPrefix.SetChecked(true);
    s.RedrawLock = false;
    s.Locator.clear();
    ResetZoom();
    RedrawMap();
}

// Shows the entity in the current prefix record. With check set, the list's selected row is read
// first; without it, PrefixBuffer must already hold the record. The quiet flag skips the steps
// that replace an alias or a sub-entry by its main entity.
void TKarteGrossForm::ShowSelectedPrefix(bool check, bool quiet) {
    TMapViewSlot& s = MapViews[AtlasSlot];
    if (s.ViewImage != nullptr) s.ViewImage->SetVisible(true);
    s.Locator.clear();
    s.MarkLat = s.MarkLon = 0;
    s.ViewMode = 0;
    if (PrefixFile == nullptr) return;
    if (check && !BrowPrefix.ReadCurrent()) return;
    const bool key14 = BrowPrefix.GetKeyNr() == 14;
    TPrefixRecord record = *PrefixBuffer;
    // An alias, or an entry without a DXCC prefix, does not describe an entity itself, so its
    // prefix is resolved and the answer taken instead. Under key 14 the row is used as it stands.
    if (!quiet && !key14 && (!Str(record.Alias, 6).empty() || Str(record.DxccPrefix, 6).empty())) {
        int answered = 0;
        if (ResolveCallPrefix(Str(record.Prefix, 6), 0, 0, answered) != 0) return;
        record = *PrefixBuffer;
    }
    s.EntityRecord = record;
    const std::string dxcc = Str(record.DxccPrefix, 6);
    const std::string locator = Str(record.Locator, 6);
    const bool physis = btnPhysis.Checked();
    // Handles an entry that belongs to a main entity but has a locator of its own. The outline
    // then comes from the main entry, while the mark goes to the locator of the chosen one.
    if (!quiet && !key14 && record.ClassMark != 'H' && !locator.empty() && dxcc != "DL") {
        std::string l = locator;
        TPrefixRecord main{};
        if (FindPrefixEntry(dxcc, &main) == 0) {
            // The same locator as the main entity means there is no place of its own, so the whole
            // entity is shown without a mark. If the entity has no bounds, its locator becomes the
            // centre after all.
            if (Str(main.Locator, 6) == l) l.clear();
            s.EntityRecord = main;
        }
        if (l.empty()) {
            if (MapEntityBounds(AtlasSlot)) {
                s.ViewMode = 1;
                MapZoomToEntity(AtlasSlot, physis, false, &lZoomecht);
            } else {
                l = Str(s.EntityRecord.Locator, 6);
            }
        }
        if (!l.empty()) {
            s.Locator = l;
            if (MapEntityBounds(AtlasSlot)) {
                MapCenterOnLocator(AtlasSlot, &btnLocator, &lZoomecht, false);
                // MapCenterOnLocator gets the locator box as an argument; the grid is taken off
                // again under the lock, so that choosing an entity does not leave it on the map.
                SetLocked(btnLocator, false);
                s.ViewMode = 1;
                MapZoomToEntity(AtlasSlot, physis, false, &lZoomecht);
            } else {
                s.ViewMode = 0;
                MapCenterOnLocator(AtlasSlot, &btnLocator, &lZoomecht, false);
                SetLocked(btnLocator, false);
            }
        }
    } else {
        // The choice also picks the map: an entry with the DXCC prefix "DL" switches to the
        // Germany map and any other one back to the world. The box is set under the lock, so
        // btnDLClick does not run.
        SetLocked(btnDL, dxcc == "DL");
        if (MapEntityBounds(AtlasSlot) && dxcc != "DL") {
            s.ViewMode = 1;
            MapZoomToEntity(AtlasSlot, physis, false, &lZoomecht);
        } else {
            if (locator.empty()) return;
            s.Locator = locator;
            s.ViewMode = 0;
            if (Dl())
                ResetZoom();
            else
                MapCenterOnLocator(AtlasSlot, &btnLocator, &lZoomecht, false);
            SetLocked(btnLocator, false);
        }
    }
    RedrawMap();
}

void TKarteGrossForm::PrefixSearchEnter() {
    bool* lock = ClusterPollLock;
    const bool saved = lock != nullptr && *lock;
    if (lock != nullptr) *lock = true;
    // Puts the old value back on every way out, including the early returns and an exception. The
    // pointer may be null, and then nothing is locked or restored.
    struct TRestore {
        bool* Lock;
        bool Value;
        ~TRestore() {
            if (Lock != nullptr) *Lock = Value;
        }
    } restore{lock, saved};
    if (PrefixFile == nullptr) return;
    bool check = true;
    const std::string text = WithoutBlanks(BrowPrefix.SearchEdit.Text());
    if (BrowPrefix.GetKeyNr() == 14 && !text.empty()) {
        const std::string upper = UpperCaseDe(text);
        // An exact prefix entry is tried first; only if there is none is the text resolved as a
        // call sign. Both leave their answer in PrefixBuffer, which the next step reads. If the
        // text cannot be resolved, the map stays as it is.
        if (FindPrefixEntry(upper) != 0) {
            int answered = 0;
            if (ResolveCallPrefix(upper, 0, 0, answered) != 0) return;
        }
        TPrefixRecord main{};
        check = FindPrefixEntry(Str(PrefixBuffer->DxccPrefix, 6), &main) == 0;
        // Key 14 starts with "H" and goes on with the DXCC prefix padded to 6, so "DL" becomes
        // "HDL" and four blanks. Without a main entry the list is not moved and check is false, so
        // the record found is shown and not the selected row.
        if (check) BrowPrefix.GotoKey("H" + PadStr(Str(main.DxccPrefix, 6), 6), 0);
    }
    ShowSelectedPrefix(check, false);
}

void TKarteGrossForm::PrefixLabelClick(int32_t tag) {
    // Labels react only in mode 0, that is, not while a contact or the entity list sets the view.
    // The full-zoom button and "nur DL" lead back to that mode.
    if (Mode != 0) return;
    if (!DbEngineRunning() || !OpenPrefixPositionFile()) return;
    PrefixPositionFile->ReadFind(1, LongToKey5(tag - 200000));
    const bool found = DbShellStatus == 0;
    std::string key;
    if (found) {
        TPrefixPositionRecord r;
        std::memcpy(&r, PrefixPositionBuffer, sizeof r);
        // The position record holds the two parts of key 3 of the prefix file. The key is built
        // before the position file is closed, as the buffer may not hold the record after that.
        key = PadStr(Str(r.Prefix, 6), 6) + PadStr(Str(r.MenuVariant, 3), 3);
    }
    ClosePrefixPositionFile();
    if (!found || PrefixFile == nullptr) return;
    PrefixFile->ReadFind(3, key);
    if (DbShellStatus != 0) return;
    MapViews[AtlasSlot].EntityRecord = *PrefixBuffer;
    // Without the entity list on screen there is no list to position: the record read stands.
    const bool list = FPrefixOpen && PanelPrefix.Visible();
    if (list) BrowPrefix.GotoKey("H" + PadStr(Str(PrefixBuffer->DxccPrefix, 6), 6), 0);
    ShowSelectedPrefix(list, false);
}

// ---- opening ----

void ShowWorldAtlas(uint8_t mode, TForm* callingForm, const TAtlasEntryQso* entry) {
    // Without an own call sign the atlas opens only if the database runs and the log file can be
    // opened; otherwise the call ends without a window.
    if (TrimWhite(OwnCall).empty()) {
        if (!DbEngineRunning()) return;
        OpenQsoFile(1, 1);
        if (QsoFileHandle(1, 1) == nullptr) return;
        CloseQsoFile(1, 1);
    }
    auto form = std::make_unique<TKarteGrossForm>(mode);
    KarteGrossForm = form.get();
    if (entry != nullptr) {
        form->EntryQso = *entry;
        // Set before InitMapWindow and CenterOnEntryQso, because the entity's locator and bounds
        // are read from the slot and not from EntryQso.
        MapViews[AtlasSlot].EntityRecord = entry->Entity;
    }
    form->InitMapWindow();
    // Set after InitMapWindow, which resets Mode to 0. For mode 1 the first drawing therefore
    // showed the whole map, and the view is now centred on the contact and drawn once more.
    form->Mode = mode;
    if (mode == 1) {
        MapViews[AtlasSlot].PulseOn = AnimatePositionOption;
        form->CenterOnEntryQso();
        form->RedrawMap();
    }
    form->CallingForm = callingForm;
    // The atlas takes over the caller's place: its state if maximized, otherwise state and bounds.
    // Ready is already true, so a resize caused here fits and draws the map again.
    if (callingForm != nullptr) {
        if (callingForm->WindowState() == wsMaximized) {
            form->SetBounds(0, 0, form->Width(), form->Height());
            form->SetWindowState(wsMaximized);
        } else {
            form->SetWindowState(callingForm->WindowState());
            form->SetBounds(callingForm->Left(), callingForm->Top(), callingForm->Width(), callingForm->Height());
        }
    }
    form->ShowModal();
    // Destroyed as soon as the modal loop ends: the destructor frees the map view and, after
    // opening mode 2, shows the caller again. callingForm must therefore outlive this call.
    form.reset();
    KarteGrossForm = nullptr;
}
