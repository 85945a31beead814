/*
 * Runs the label designer's window: it builds tool bar, menus and popups, lays the controls out
 * around the drawing sheet and turns commands and keys into changes of the sheet's objects.
 * RunMaskenEditor drives a session in a fixed order: constructor, FormCreate, loading the design,
 * modal run, FormDestroy. Objects keep their place in millimetres; zooming and scrolling change
 * the sheet's zoom or the background's origin, and RelayoutObjects then derives the pixels anew.
 * Window and view options travel between the controls and fixed offsets of the setup record
 * through TDesignerSettings.
 */
#include "labels/kddesigner.h"

#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/setuprec.h"
#include "engine/dbfile.h"
#include "labels/kdbild.h"
#include "labels/kddrehg.h"
#include "labels/kdhlinie.h"
#include "labels/kdlabel.h"
#include "labels/kdmark.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdrotlab.h"
#include "labels/kdsymbol.h"
#include "labels/labellayout.h"
#include "labels/labelprintwin.h"
#include "labels/labelrec.h"
#include "labels/labelscale.h"
#include "labels/lablproc.h"
#include "platform/vcl/printers.h"
#include "platform/vcl/screen.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

// Points to the living designer window without owning it: the constructor sets it and the
// destructor clears it. ClearDesignerChangedHook reaches the window through it and has to expect
// nullptr.
TMaskenEditor* MaskenEditor = nullptr;

// ---- plain logic ----

bool ZoomClickValue(double zoom, int tool, double& next) {
    if (tool == tsZoomIn) {
        next = zoom < 200 ? zoom + 50 : 2 * zoom;
        return true;
    }
    if (tool == tsZoomOut && zoom > 2) {
        next = zoom / 2;
        return true;
    }
    return false;
}

// The outline's pixel size was measured at oldZoom, so the available size divided by it scales
// that zoom; the smaller of the two results fits both ways. The 20 pixels leave a margin of 10 on
// each side. A client area of 820 x 620 and an outline of 400 x 200 at 100 give 200 by width and
// 300 by height, so 200. A client area of 20 pixels or less gives no positive zoom, which SetZoom
// refuses.
double FitZoom(int clientWidth, int clientHeight, double oldZoom, int outlineWidth, int outlineHeight) {
    if (outlineWidth <= 0 || outlineHeight <= 0) return oldZoom;
    double zoom = (clientWidth - 20) * oldZoom / outlineWidth;
    const double byHeight = (clientHeight - 20) * oldZoom / outlineHeight;
    if (byHeight < zoom) zoom = byHeight;
    return zoom;
}

bool ObjectCollapsed(const TKdShape& shape) {
    // A symbol is placed, not drawn: squeezed by its handles it keeps its tenth of a millimetre, even
    // where that is less than a pixel.
    if (dynamic_cast<const TKdSymbol*>(&shape) != nullptr) return false;
    // An extent of 0 in one direction is enough here, while an extent of 1 pixel has to occur in
    // both: a thin line is often one pixel high.
    if (shape.Height == 0 || shape.Width == 0) return true;
    if (shape.Height == 1 && shape.Width == 1) return true;
    return shape.GetRightMm() - shape.GetLeftMm() == 0.000001L ||
           shape.GetBottomMm() - shape.GetTopMm() == 0.000001L;
}

// Pictures keep their width and height as fields, so these can be compared directly with the
// smallest extent a picture can have.
bool PictureCollapsed(const TKdImage& picture) {
    if (picture.Height == 0 || picture.Width == 0) return true;
    return picture.WidthMm == TKdImage::MinExtent || picture.HeightMm == TKdImage::MinExtent;
}

namespace {

// Any byte other than 0 reads as true, while PutFlag writes 255 for true. A flag stored as 1
// therefore reads correctly and becomes 255 at the next save.
bool FlagAt(const uint8_t* record, int offset) {
    return record[offset] != 0;
}

void PutFlag(uint8_t* record, int offset, bool value) {
    record[offset] = value ? 255 : 0;
}

// Copied byte by byte, because an address inside the record need not be aligned for a 16-bit
// access.
int16_t SmallIntAt(const uint8_t* record, int offset) {
    int16_t v = 0;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}

void PutSmallInt(uint8_t* record, int offset, int16_t v) {
    std::memcpy(record + offset, &v, sizeof v);
}

} // namespace

// The offsets are the stored layout and must agree with WriteDesignerSettings. Height comes before
// width, and the seven sheet flags lie in two places: the first at 287, the other six at 338 to
// 343.
void ReadDesignerSettings(const uint8_t* record, TDesignerSettings& s) {
    s.Maximised = FlagAt(record, 265);
    s.Left = SmallIntAt(record, 266);
    s.Top = SmallIntAt(record, 268);
    s.Height = SmallIntAt(record, 270);
    s.Width = SmallIntAt(record, 272);
    s.Grid = FlagAt(record, 274);
    s.Rulers = FlagAt(record, 275);
    s.CrossHair = FlagAt(record, 276);
    s.StatusLine = FlagAt(record, 277);
    // The next flag lies at 286, so the grid spacing has room for 8 bytes and its type must not
    // grow beyond that.
    std::memcpy(&s.GridSpacing, record + 278, sizeof s.GridSpacing);
    s.PropertyBar = FlagAt(record, 286);
    s.SheetFlags[0] = FlagAt(record, 287);
    for (int i = 0; i < 6; ++i)
        s.SheetFlags[i + 1] = FlagAt(record, 338 + i);
}

// Writes just the designer's own bytes and leaves the rest of the record alone. StoreSettings
// relies on this, as it writes the whole record back.
void WriteDesignerSettings(uint8_t* record, const TDesignerSettings& s) {
    PutFlag(record, 265, s.Maximised);
    PutSmallInt(record, 266, s.Left);
    PutSmallInt(record, 268, s.Top);
    PutSmallInt(record, 270, s.Height);
    PutSmallInt(record, 272, s.Width);
    PutFlag(record, 274, s.Grid);
    PutFlag(record, 275, s.Rulers);
    PutFlag(record, 276, s.CrossHair);
    PutFlag(record, 277, s.StatusLine);
    std::memcpy(record + 278, &s.GridSpacing, sizeof s.GridSpacing);
    PutFlag(record, 286, s.PropertyBar);
    PutFlag(record, 287, s.SheetFlags[0]);
    for (int i = 0; i < 6; ++i)
        PutFlag(record, 338 + i, s.SheetFlags[i + 1]);
}

// Tells whether the design has content of its own. Disabled objects and shapes that report
// SheetOnly do not count, so a sheet with nothing but such shapes is still treated as empty and
// offered a template by RunMaskenEditor.
bool SheetHoldsObjects(const TKdBlatt& sheet) {
    for (const auto& object : sheet.Objects()) {
        if (!object->Enabled) continue;
        if (dynamic_cast<const TKdImage*>(object.get())) return true;
        if (auto* shape = dynamic_cast<const TKdShape*>(object.get()); shape && !shape->SheetOnly())
            return true;
    }
    return false;
}

// ---- window ----

namespace {

// Sizes in pixels. ArrangeControls uses them for the layout; ToolBarWidth also sets the width of
// the tool buttons and the left edge of their sub-panels in BuildToolBar.
constexpr int ToolBarWidth = 64;
constexpr int RulerSize = 20;
constexpr int TextLineHeight = 28;
constexpr int PropertyBarHeight = 58;
constexpr int StatusLineHeight = 20;
constexpr int PlaceholderListWidth = 170;

// Every movement over a tool button shows its sub-panel, not just the entry: a click on a group
// button hides the panels, and the pointer that rests on the button must bring them back.
class TToolButtonMoveFilter final : public QObject {
public:
    // The button's widget becomes the filter's Qt parent and deletes it, so nobody has to keep the
    // pointer returned by new.
    TToolButtonMoveFilter(TMaskenEditor* editor, TSpeedButton* button)
        : QObject(button->Handle()), Editor(editor), Button(button) {}
    // Returning false lets the event go on to the button, which still needs it for its own hover
    // and click handling.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) Editor->ToolBMouseMove(Button);
        return false;
    }

private:
    TMaskenEditor* Editor;
    TSpeedButton* Button;
};

// Tells whether typed keys belong to an input field. A combo box counts only when it is editable,
// since a plain list has no text to type into.
bool EditHasFocus() {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr &&
           (qobject_cast<QLineEdit*>(focus) != nullptr ||
            (qobject_cast<QComboBox*>(focus) != nullptr && static_cast<QComboBox*>(focus)->isEditable()));
}

// The focus is in a field of the property bar (an edit or a list; its buttons take Enter themselves).
bool PropertyBarFieldHasFocus(const TEigenschaftsleiste* bar) {
    // A list that is not editable counts here too, unlike in EditHasFocus, because Enter should
    // apply its choice as well.
    QWidget* focus = QApplication::focusWidget();
    return bar != nullptr && focus != nullptr && bar->Handle()->isAncestorOf(focus) &&
           (qobject_cast<QLineEdit*>(focus) != nullptr || qobject_cast<QComboBox*>(focus) != nullptr);
}

} // namespace

// Builds and connects the controls but opens no files and reads no label. That is left to
// FormCreate, which can fail and reports it through CreatedOk.
TMaskenEditor::TMaskenEditor(TForm* owner) {
    (void)owner;
    MaskenEditor = this;
    SetName("MaskenEditor");
    SetCaption("MaskenEditor");
    SetClientSize(1000, 700);
    Eigenschaften = std::make_unique<TEigenschaften>();
    // A window of the designer's own, so that the designer's modal run does not block its input.
    Eigenschaften->Handle()->setParent(Handle(), Eigenschaften->Handle()->windowFlags() | Qt::Window);
    // The bar is placed on PanelUnten and works on the sheet and the dialog, so the dialog has to
    // exist before it.
    Eigenschaftsleiste = std::make_unique<TEigenschaftsleiste>(&PanelUnten, &Blatt, Eigenschaften.get());
    Eigenschaftsleiste->TextLine = &PanelText;
    Eigenschaftsleiste->TextLineEdit = &eText;

    Blatt.SetName("Blatt");
    Blatt.RulerTop = &LinealOben;
    Blatt.RulerLeft = &LinealLinks;
    Blatt.StatusX = &Labelx;
    Blatt.StatusY = &Labely;
    Blatt.ChangedLabel = &lGeandert;
    LinealOben.SetName("LinealOben");
    LinealOben.Sheet = &Blatt;
    LinealLinks.SetName("LinealLinks");
    LinealLinks.Sheet = &Blatt;
    // The sheet offers mouse events to the designer's tools first; a handler that answers true
    // keeps the event from the sheet's own handling.
    Blatt.OnToolMouseDown = [this](TMouseButton b, int x, int y, TShiftState s) {
        return SheetMouseDown(b, x, y, s);
    };
    Blatt.OnToolMouseMove = [this](int x, int y, bool held) { return SheetMouseMove(x, y, held); };
    Blatt.OnToolMouseUp = [this](TMouseButton b, int x, int y) { return SheetMouseUp(b, x, y); };
    Blatt.OnAfterMouseUp = [this](TMouseButton b) {
        if (b == mbLeft) AfterMouseUp();
    };
    Blatt.OnScroll = [this](int dx, int dy) { ScrollBy(dx, dy); };
    // The clipboard pointer refers to an object that still lives on the sheet. When the sheet
    // frees that object the pointer is dropped here, or the next paste would copy from freed
    // memory.
    Blatt.OnObjectFreeing = [this](TLabelObject* object) {
        if (object == ClipboardObject) ClipboardObject = nullptr;
    };

    PlatzhalterListe.SetName("PlatzhalterListe");
    PlatzhalterListe.SetVisible(false);
    PlatzhalterListe.DragTargets = {&Blatt};
    PlatzhalterListe.OnEndDrag = BindEvent(this, &TMaskenEditor::PlatzhalterListeEndDrag);
    // Besides the drag, a double click drops the chosen entry just inside the label's top-left corner.
    PlatzhalterListe.OnDblClick = [this](TObject*) {
        // ItemIndex below 0 means that no entry is chosen; then there is nothing to insert and the
        // design is not marked as changed.
        if (InsertPlaceholderAtHook == nullptr || PlatzhalterListe.ItemIndex() < 0) return;
        InsertPlaceholderAtHook(*this, Blatt.LabelOutline.Left + 10, Blatt.LabelOutline.Top + 10);
        MarkChanged();
    };
    PanelText.SetName("PanelText");
    PanelText.SetBevelOuter(bvNone);
    lText.SetCaption("Text:");
    eText.SetName("eText");
    eText.OnChange = BindEvent(this, &TMaskenEditor::eTextChange);
    PanelUnten.SetName("PanelUnten");
    PanelUnten.SetBevelOuter(bvNone);
    Statuszeile.SetName("Statuszeile");
    Statuszeile.SetBevelOuter(bvLowered);
    lX.SetCaption("X (mm):");
    lY.SetCaption("Y (mm):");
    lZoom.SetCaption("Zoom (%):");
    lGeandert.SetName("lGeandert");
    lGeandert.Font().SetColor(clRed);

    panelVorlageHinweis.SetName("panelVorlageHinweis");
    panelVorlageHinweis.SetVisible(false);
    panelVorlageHinweis.SetColor(clInfoBk);
    const char* notice[] = {"Die ausgew\xE4hlte Vorlage wurde eingef\xFCgt.",
                            "Alle Elemente k\xF6nnen jetzt normal bearbeitet,",
                            "verschoben, ge\xE4ndert oder gel\xF6scht werden.",
                            "Blau umrandete Elemente sind Platzhalter. ",
                            "Sind sie leer, so wurde ein entsprechendes",
                            "Feld unter dem Programm-Hauptmen\xFCpunkt",
                            "<Extras - Programm-Optionen> nicht ausgef\xFCllt. Diese",
                            "leeren Platzhalter brauchen nicht gel\xF6scht ",
                            "werden, da sie automatisch nicht gedruckt ",
                            "werden."};
    // The ten lines are 18 pixels apart and bring y from 8 to 188. The panel thus becomes 228
    // high, and the button below the text reaches from 194 to 219.
    int y = 8;
    for (const char* line : notice) {
        auto label = std::make_unique<TLabel>(&panelVorlageHinweis);
        label->SetBounds(10, y, 330, 17);
        label->SetCaption(line);
        VorlageHinweisZeilen.push_back(std::move(label));
        y += 18;
    }
    panelVorlageHinweis.SetBounds(10, 10, 350, y + 40);
    btnHinweisVerstecken.SetCaption("Meldung verstecken");
    btnHinweisVerstecken.SetBounds(100, y + 6, 150, 25);
    btnHinweisVerstecken.OnClick = [this](TObject*) { panelVorlageHinweis.SetVisible(false); };

    BuildToolBar();
    BuildMenus();
    BuildPopups();

    SetKeyPreview(true);
    OnKeyDown = BindEvent(this, &TMaskenEditor::FormKeyDown);
    OnKeyPress = BindEvent(this, &TMaskenEditor::FormKeyPress);
    OnResize = BindEvent(this, &TMaskenEditor::FormResize);
    OnShow = BindEvent(this, &TMaskenEditor::FormShow);
    OnClose = BindEvent(this, &TMaskenEditor::FormClose);
    // The hook captures nothing and goes through the global pointer, so a call that comes when no
    // designer is open does nothing.
    ClearDesignerChangedHook = [] {
        if (MaskenEditor) MaskenEditor->lGeandert.SetCaption("");
    };
    ShowToolPanel(0);
    ArrangeControls();
}

// The sheet's callbacks are cut first, because freeing the objects below would otherwise call back
// into a window that is being destroyed. The rotation overlay and the frame go before the objects
// they act on.
TMaskenEditor::~TMaskenEditor() {
    if (Eigenschaftsleiste) {
        Eigenschaftsleiste->TextLine = nullptr;
        Eigenschaftsleiste->TextLineEdit = nullptr;
    }
    Blatt.OnToolMouseDown = nullptr;
    Blatt.OnToolMouseMove = nullptr;
    Blatt.OnToolMouseUp = nullptr;
    Blatt.OnAfterMouseUp = nullptr;
    Blatt.OnObjectFreeing = nullptr;
    Blatt.OnScroll = nullptr;
    Blatt.FreeRotation();
    Blatt.FreeMark();
    ClipboardObject = nullptr;
    Blatt.FreeObjects();
    // The dialog is told that it has no subject any more, so that it does not keep one that has
    // just been freed.
    if (Eigenschaften) Eigenschaften->SetSubject(static_cast<TKdBlatt*>(nullptr));
    ClearDesignerChangedHook = nullptr;
    // Cleared only if it still means this window, so that a second designer created meanwhile
    // keeps its pointer.
    if (MaskenEditor == this) MaskenEditor = nullptr;
}

void TMaskenEditor::AddToolButton(TSpeedButton& button, const std::string& name, const std::string& caption,
                                  int tag, int left, int top, int width) {
    button.SetName(name);
    button.SetCaption(caption);
    button.SetTag(tag);
    button.SetBounds(left, top, width, 30);
    button.OnClick = BindEvent(this, &TMaskenEditor::ToolBClick);
    button.OnMouseEnter = BindEvent(this, &TMaskenEditor::ToolBMouseMove);
    // Qt reports movements without a held button only when tracking is on; without it the filter
    // installed next would see nothing while the pointer merely rests or glides over the button.
    button.Handle()->setMouseTracking(true);
    button.Handle()->installEventFilter(new TToolButtonMoveFilter(this, &button));
}

void TMaskenEditor::BuildToolBar() {
    MaskenTools.SetName("MaskenTools");
    MaskenTools.SetBevelOuter(bvNone);
    // The tag decides what a click does, since the buttons share ToolBClick. The menus use the
    // same numbers, so a menu entry and a button with the same tag run the same command.
    struct {
        TSpeedButton* Button;
        const char* Name;
        const char* Caption;
        int Tag;
    } tools[] = {{&WahlToolb, "WahlToolb", "W\xE4hlen", 605}, {&texttoolb, "texttoolb", "Text", 610},
                 {&formtoolb, "formtoolb", "Formen", 620},    {&symboltoolb, "symboltoolb", "Symbole", 641},
                 {&bildtoolb, "bildtoolb", "Bilder", 661},    {&PlatzhToolB, "PlatzhToolB", "Platzh.", 681},
                 {&zoomtoolb, "zoomtoolb", "Zoom", 670},      {&tbDruck, "tbDruck", "Druck", 694},
                 {&TBSpeichern, "TBSpeichern", "Speich.", 0}, {&TBKreuz, "TBKreuz", "Kreuz", 631}};
    // Buttons are 30 high and 34 apart, so they start at 4, 38, 72 and so on. The order of the
    // table is the order on the bar, and it also moves the sub-panels, which are placed by their
    // button's top.
    int top = 4;
    for (const auto& t : tools) {
        AddToolButton(*t.Button, t.Name, t.Caption, t.Tag, 2, top, ToolBarWidth - 4);
        top += 34;
    }
    // Saving is no tool: the handler set by AddToolButton is replaced, and the tag stays 0.
    TBSpeichern.OnClick = BindEvent(this, &TMaskenEditor::mmSpeichernClick);

    TextPanel.SetName("TextPanel");
    TextPanel.SetTag(222);
    AddToolButton(TBText, "TBText", "Text", 611, 2, 2, 60);
    AddToolButton(TBTextRund, "TBTextRund", "Text am Kreis", 613, 64, 2, 110);
    AddToolButton(TBTextDialog, "TBTextDialog", "Eingabe beim Druck", 612, 176, 2, 150);
    // The sub-panel opens to the right of the tool bar, at the height of its group button: the
    // text button starts at 38, so the panel lies at 60.
    TextPanel.SetBounds(ToolBarWidth, 22 + texttoolb.Top(), 330, 34);

    FormPanel.SetName("FormPanel");
    FormPanel.SetTag(222);
    int left = 2;
    struct {
        TSpeedButton* Button;
        const char* Name;
        const char* Caption;
        int Tag;
        int Width;
    } shapes[] = {{&TBLinie, "TBLinie", "Linie", 621, 60},
                  {&TBRechteck, "TBRechteck", "Rechteck", 622, 80},
                  {&TBKreis, "TBKreis", "Kreis", 624, 60},
                  {&TBSpule, "TBSpule", "Spule", 630, 60},
                  {&TBPolyLinie, "TBPolyLinie", "Polylinie", 623, 80},
                  {&TBPolygon, "TBPolygon", "Polygon", 625, 76}};
    // Each button starts 2 pixels after the one before. From 2 the six shapes run up to 430, and
    // the panel becomes 432 wide; a further shape widens it by itself.
    for (const auto& s : shapes) {
        AddToolButton(*s.Button, s.Name, s.Caption, s.Tag, left, 2, s.Width);
        left += s.Width + 2;
    }
    FormPanel.SetBounds(ToolBarWidth, 22 + formtoolb.Top(), left + 2, 34);

    ZoomPanel.SetName("ZoomPanel");
    ZoomPanel.SetTag(222);
    left = 2;
    // Two captions are split into adjacent string literals because a hex escape takes in all hex
    // digits that follow: without the break the \xDF would swallow the next letter e.
    struct {
        TSpeedButton* Button;
        const char* Name;
        const char* Caption;
        int Tag;
        int Width;
    } zooms[] = {{&TBZplus, "TBZplus",
                  "Vergr\xF6\xDF"
                  "ern",
                  671, 96},
                 {&TBZminus, "TBZminus", "Verkleinern", 672, 96},
                 {&TBZSeite, "TBZSeite", "Gesamte Seite", 673, 110},
                 {&TBZeinseins, "TBZeinseins",
                  "Originalgr\xF6\xDF"
                  "e",
                  674, 110}};
    for (const auto& z : zooms) {
        AddToolButton(*z.Button, z.Name, z.Caption, z.Tag, left, 2, z.Width);
        left += z.Width + 2;
    }
    ZoomPanel.SetBounds(ToolBarWidth, 22 + zoomtoolb.Top(), left + 2, 34);
}

// The first argument of Add is the key by which MainMenu.Find looks an entry up later, so renaming
// one here silently ends its enabling, hiding or check mark elsewhere. Entries made with tool run
// ToolBClick with the given tag, the others have a handler of their own or none.
void TMaskenEditor::BuildMenus() {
    auto bind = [this](void (TMaskenEditor::*handler)(TObject*)) { return BindEvent(this, handler); };
    auto tool = BindEvent(this, &TMaskenEditor::ToolBClick);
    TMainMenuItem& label = MainMenu.Add("mmLabel", "  &Label  ");
    label.Add("mmNeu", "&Neu");
    label.Add("mmOeffnen", "\xD6&ffnen...", bind(&TMaskenEditor::mmOeffnenClick));
    label.Add("mmSpeichern", "&Speichern", bind(&TMaskenEditor::mmSpeichernClick));
    TMainMenuItem& saveAs = label.Add("mmSpeichernunter", "Sp&eichern unter ...");
    saveAs.Add("Labelvorhanden1", "&Label vorhanden");
    saveAs.Add("Labelneuerstellen1", "Label &neu erstellen");
    saveAs.Add("neuemNamen1", "neuer Name");
    // The caption is split after \xFC because the following c is a hex digit and would be read as
    // part of the escape.
    label.Add("mmZurcksetzen",
              "&Zur\xFC"
              "cksetzen",
              bind(&TMaskenEditor::mmZurcksetzenClick));
    label.Add("mmImportieren", "I&mportieren");
    label.Add("mmExportieren", "E&xportieren");
    label.Add("mmalsSymbolspeichern", "als Symbol speichern");
    label.Add("mmDrucken", "&Drucken", tool, 694);
    TMainMenuItem& printer = label.Add("mmDruckereinrichtung1", "Dr&uckereinrichtung");
    printer.Add("mmDruckereinrichtung", "Drucker", bind(&TMaskenEditor::mmDruckereinrichtungClick));
    printer.Add("mmBlattausrichtung", "Blattausrichtung", bind(&TMaskenEditor::mmExOptionenClick));
    label.Add("Druckvorschau1", "Druckvorschau", bind(&TMaskenEditor::Druckvorschau1Click));
    label.Add("Beenden1", "&Beenden", bind(&TMaskenEditor::Beenden1Click));

    TMainMenuItem& edit = MainMenu.Add("mmBearbeiten", " &Bearbeiten  ");
    edit.Add("Ausschneiden1", "&Ausschneiden", bind(&TMaskenEditor::Ausschneiden1Click));
    edit.Add("Kopieren1", "Ko&pieren", bind(&TMaskenEditor::Kopieren1Click));
    edit.Add("Einfgen1", "Ei&nf\xFCgen", bind(&TMaskenEditor::Einfgen1Click));
    edit.Add("mmLschen", "&L\xF6schen", bind(&TMaskenEditor::mmLschenClick));
    edit.Add("Duplizieren1", "&Duplizieren", bind(&TMaskenEditor::Duplizieren1Click));
    edit.Add("mmAllesauswhlen", "All&es ausw\xE4hlen", tool, 726);
    edit.Add("mmEigenschaften", "Eigens&chaften...", bind(&TMaskenEditor::btnWeitereClick));
    edit.Add("Optionen2", "Optionen...", bind(&TMaskenEditor::Optionen2Click));
    edit.Add("mmAuslagern", "Auslagern", bind(&TMaskenEditor::mmAuslagernClick));
    edit.Add("mmEinlagern", "Einlagern", bind(&TMaskenEditor::mmEinlagernClick));

    TMainMenuItem& tools = MainMenu.Add("mmWerkzeuge", " &Werkzeuge  ");
    tools.Add("Whlen1", "W\xE4hlen", tool, 605);
    tools.Add("normalerText1", "normaler Text", tool, 611);
    tools.Add("TextamKreis1", "Text am Kreis", tool, 613);
    tools.Add("EingabebeimDruck1", "Eingabe beim Druck", tool, 612);
    tools.Add("Linie2", "Linie", tool, 621);
    tools.Add("Rechteck3", "Rechteck", tool, 622);
    tools.Add("Kreis1", "Kreis", tool, 624);
    tools.Add("Spule2", "Spule", tool, 630);
    tools.Add("Polylinie2", "Polylinie", tool, 623);
    tools.Add("Polygon1", "Polygon", tool, 625);
    tools.Add("Symbole1", "Symbole", tool, 641);
    tools.Add("Bilder1", "Bilder", tool, 661);
    tools.Add("Platzhalter1", "Platzhalter", tool, 681);

    TMainMenuItem& view = MainMenu.Add("mmAnsicht", " &Ansicht  ");
    view.Add("mmEigenschaftsleiste", "&Eigenschaftsleiste", bind(&TMaskenEditor::mmEigenschaftsleisteClick));
    view.Add("mmLineale", "&Lineale", bind(&TMaskenEditor::mmLinealeClick));
    view.Add("mmFadenkreuz", "&Fadenkreuz", bind(&TMaskenEditor::mmFadenkreuzClick));
    view.Add("mmGitter", "&Gitter", bind(&TMaskenEditor::mmGitterClick));
    view.Add("mmStatuszeile", "&Statuszeile", bind(&TMaskenEditor::mmStatuszeileClick));
    TMainMenuItem& guides = view.Add("mmHilfslinien", "Hilfslinien");
    guides.Add("mmHilfsLinienAnzeigen", "Anzeigen", bind(&TMaskenEditor::mmHilfsLinienAnzeigenClick));
    TMainMenuItem& create = guides.Add("mmHilfslinienErstellen", "Erstellen");
    create.Add("mmHilfslinienHorizontal", "Horizontal", bind(&TMaskenEditor::mmHilfslinienHorizontalClick));
    create.Add("mmHilfslinienVertikal", "Vertikal", bind(&TMaskenEditor::mmHilfslinienVertikalClick));
    view.Add("Zoom4", "Zoom +", tool, 671);
    view.Add("Zoom5", "Zoom -", tool, 672);
    view.Add("ZoomSeite1", "Zoom gesamte Seite", tool, 673);
    view.Add("Zoom111", "Zoom 1:1", tool, 674);

    TMainMenuItem& arrange = MainMenu.Add("mmAnordnen", " A&nordnen  ");
    arrange.Add("mmPosition", "&Position...", bind(&TMaskenEditor::mmPositionClick));
    arrange.Add("mmDrehen", "&Drehen", bind(&TMaskenEditor::btnWinkelClick));
    arrange.Add("mmGroesse",
                "&Gr\xF6\xDF"
                "e...",
                bind(&TMaskenEditor::mmPositionClick));
    arrange.Add("nachvorne1", "N&ach vorne", bind(&TMaskenEditor::nachvorne1Click));
    arrange.Add("nachhinten1", "Nach &hinten", bind(&TMaskenEditor::nachhinten1Click));
    arrange.Add("einsnachvorne1", "&Eins nach vorne", bind(&TMaskenEditor::einsnachvorne1Click));
    arrange.Add("einsnachhinten1", "E&ins nach hinten", bind(&TMaskenEditor::einsnachhinten1Click));

    TMainMenuItem& text = MainMenu.Add("mmText", " Te&xt  ");
    text.Add("mmTextformatieren", "&Text formatieren...", bind(&TMaskenEditor::btnWeitereClick));

    TMainMenuItem& extras = MainMenu.Add("mmExtras", " Ex&tras  ");
    extras.Add("mmExOptionen", "&Optionen...", bind(&TMaskenEditor::mmExOptionenClick));
    extras.Add("mmanderesLogbuch", "anderes Logbuch zuordnen");
    extras.Add("mmLogbuchzuordnungaufheben", "Logbuchzuordnung aufheben");
    TMainMenuItem& pattern = extras.Add("Hintergrundbild1", "Hintergrundmuster");
    pattern.SetEnabled(false);
    pattern.SetVisible(false);
    extras.Add("mmSymbolAufloesen", "Symbol aufl\xF6sen", bind(&TMaskenEditor::mmSymbolAufloesenClick));
    extras.Add("mmVorlageeinfuegen", "Vorlage einf\xFCgen", bind(&TMaskenEditor::mmVorlageeinfuegenClick));
    extras.Add("mmalsVorlagespeichern", "als Vorlage speichern");

    TMainMenuItem& help = MainMenu.Add("mmHilfe", "Hilfe");
    // The last argument is the entry's tag, which HelpClick passes on to the help hook; the
    // handler itself does not tell the entries apart.
    help.Add("Maskeneditor1", "Maskeneditor", bind(&TMaskenEditor::HelpClick), 300010000);
    help.Add("Inhalt1", "Inhalt", bind(&TMaskenEditor::HelpClick), 0);
    help.Add("Einfhrung1", "Einf\xFChrung", bind(&TMaskenEditor::HelpClick), 300000001);
    help.Add("SoftwareService1", "Hotline, Bestellungen ...", bind(&TMaskenEditor::HelpClick), 300000003);
    help.Add("InternetService1", "Internet- Service ...", bind(&TMaskenEditor::HelpClick), 300000006);
    help.Add("EtikettenService1", "Etiketten- Service ...", bind(&TMaskenEditor::HelpClick), 300000008);
    help.Add("Info1", "Info ...", bind(&TMaskenEditor::Info1Click));
    // Builds the bar from the finished tree, so it has to stay behind the last Add.
    MainMenu.Build();
}

void TMaskenEditor::BuildPopups() {
    auto bind = [this](void (TMaskenEditor::*handler)(TObject*)) { return BindEvent(this, handler); };
    auto tool = BindEvent(this, &TMaskenEditor::ToolBClick);
    // Both popups get the same entries and handlers, so a command added here appears in both. The
    // handlers act on the current selection and take nothing from the menu they were called from.
    for (TTreePopupMenu* menu : {&Objektpopup, &PlatzhPopup}) {
        menu->Add("Eigenschaften1", "Eigens&chaften...", bind(&TMaskenEditor::btnWeitereClick));
        menu->Add("Optionen2", "Optionen...", bind(&TMaskenEditor::Optionen2Click));
        menu->Add("Ausschneiden2", "Ausschneiden", bind(&TMaskenEditor::Ausschneiden1Click));
        menu->Add("Kopieren2", "Kopieren", bind(&TMaskenEditor::Kopieren1Click));
        menu->Add("Einfuegen3", "Einf\xFCgen", bind(&TMaskenEditor::Einfgen1Click));
        menu->Add("Loeschen2", "L\xF6schen", bind(&TMaskenEditor::mmLschenClick));
        menu->Add("Duplizieren2", "Duplizieren", bind(&TMaskenEditor::Duplizieren1Click));
        menu->Add("nachhinten2", "nach hinten", bind(&TMaskenEditor::nachhinten1Click));
        menu->Add("nachvorne2", "nach vorne", bind(&TMaskenEditor::nachvorne1Click));
        menu->Add("einsnachhinten2", "eins nach hinten", bind(&TMaskenEditor::einsnachhinten1Click));
        menu->Add("einsnachvorne2", "eins nach vorne", bind(&TMaskenEditor::einsnachvorne1Click));
    }
    BlattPopup.Add("Einfgen2", "Ei&nf\xFCgen", bind(&TMaskenEditor::Einfgen1Click));
    TMainMenuItem& zoom = BlattPopup.Add("Zoom3", "Zoom");
    zoom.Add("Zoom1", "Zoom +", tool, 671);
    zoom.Add("Zoom2", "Zoom -", tool, 672);
    zoom.Add("N111", "1 : 1", tool, 674);
    zoom.Add("Bildschirm1", "Bildschirm", tool, 673);
    BlattPopup.Add("Eigenschaften2", "Eigens&chaften...", bind(&TMaskenEditor::btnWeitereClick));
    TMainMenuItem& text = BlattPopup.Add("Text1", "Text");
    text.Add("einfach1", "einfach", tool, 611);
    text.Add("amKreis1", "am Kreis", tool, 613);
    TMainMenuItem& shapes = BlattPopup.Add("Formerstellen1", "Form erstellen");
    shapes.Add("Linie1", "Linie", tool, 621);
    shapes.Add("Rechteck2", "Rechteck", tool, 622);
    shapes.Add("Ellipse1", "Ellipse", tool, 624);
    shapes.Add("Polylinie1", "Polylinie", tool, 623);
    shapes.Add("Spule1", "Spule", tool, 630);
    BlattPopup.Add("Bild1", "Bild einf\xFCgen", tool, 661);
    BlattPopup.Add("Symbol1", "Symbol einf\xFCgen", tool, 641);
}

// ---- layout ----

void TMaskenEditor::ArrangeControls() {
    // The layout is computed from scratch out of the window size and the visibility of the parts,
    // so whoever shows or hides one of them has to call this afterwards. From top to bottom come
    // the menu, the tool bar with the sheet, the text line, the property bar and the status line.
    const int w = ClientWidth();
    const int h = ClientHeight();
    const int menu = TMainMenu::BarHeight;
    MainMenu.SetBounds(0, 0, w, menu);
    const int status = Statuszeile.Visible() ? StatusLineHeight : 0;
    const int bar = PanelUnten.Visible() ? PropertyBarHeight : 0;
    // Lower end of the sheet area. With a height of 700 and both bars shown it is 700 - 20 - 58 -
    // 28 = 594. In a very low window the area keeps 100 pixels, and the lines below run out of the
    // window instead.
    const int bottom = std::max(menu + 100, h - status - bar - TextLineHeight);
    MaskenTools.SetBounds(0, menu, ToolBarWidth, bottom - menu);
    const bool rulers = LinealOben.Visible();
    const int listWidth = PlatzhalterListe.Visible() ? PlaceholderListWidth : 0;
    const int sheetLeft = ToolBarWidth + (rulers ? RulerSize : 0);
    const int sheetTop = menu + (rulers ? RulerSize : 0);
    const int sheetWidth = std::max(50, w - sheetLeft - listWidth);
    const int sheetHeight = std::max(50, bottom - sheetTop);
    // The top ruler reaches over the corner above the left one; its scale counts from there.
    LinealOben.SetBounds(sheetLeft - (rulers ? RulerSize : 0), menu, sheetWidth + (rulers ? RulerSize : 0),
                         RulerSize);
    LinealLinks.SetBounds(ToolBarWidth, sheetTop, RulerSize, sheetHeight);
    Blatt.SetBounds(sheetLeft, sheetTop, sheetWidth, sheetHeight);
    // Only the size follows the sheet. Left and Top hold the scroll position and must survive a
    // change of the window.
    Blatt.Background.SetBounds(Blatt.Background.Left, Blatt.Background.Top, sheetWidth, sheetHeight);
    PlatzhalterListe.SetBounds(w - PlaceholderListWidth, menu, PlaceholderListWidth, bottom - menu);
    PanelText.SetBounds(0, bottom, w, TextLineHeight);
    lText.SetBounds(8, 6, 40, 17);
    eText.SetBounds(52, 3, std::max(100, w - 60), 22);
    PanelUnten.SetBounds(0, bottom + TextLineHeight, w, PropertyBarHeight);
    if (Eigenschaftsleiste) {
        Eigenschaftsleiste->SetBounds(0, 0, w, PropertyBarHeight);
        Eigenschaftsleiste->ArrangeForWidth(Width());
    }
    Statuszeile.SetBounds(0, h - StatusLineHeight, w, StatusLineHeight);
    lX.SetBounds(8, 2, 50, 16);
    Labelx.SetBounds(60, 2, 60, 16);
    lY.SetBounds(130, 2, 50, 16);
    Labely.SetBounds(182, 2, 60, 16);
    lZoom.SetBounds(260, 2, 64, 16);
    LabelZoom.SetBounds(326, 2, 50, 16);
    lGeandert.SetBounds(400, 2, 100, 16);
}

void TMaskenEditor::FormShow(TObject*) {
    // FScaled keeps the controls from being shrunk again each time the window is shown, as the
    // factor would otherwise multiply up.
    if (FScaled) return;
    const int screen = ScreenWidth();
    if (screen < 1000 && screen < RightMarkerLeft + 70) {
        FScaled = true;
        // The factor brings the right marker to 57 pixels before the edge of a narrow screen. The
        // sizes set by ArrangeControls are then computed again.
        ScaleControls(*this, *this, static_cast<double>(screen - 57) / RightMarkerLeft);
        ArrangeControls();
    }
}

void TMaskenEditor::FormResize(TObject* Sender) {
    (void)Sender;
    ArrangeControls();
    if (Eigenschaftsleiste) {
        Eigenschaftsleiste->ArrangeForWidth(Width());
        // The check box disappears in windows narrower than 800 pixels.
        Eigenschaftsleiste->checkSpezial.SetVisible(Width() >= 800);
    }
}

// ---- creation and settings ----

bool TMaskenEditor::ReadOutlineSize() {
    // Fills the outline's size in millimetres from the label's format record; false means that
    // there is no usable format, and the callers give up then. A label sheet takes precedence over
    // a card when both keys are set. Without either key the result is false and no message
    // appears.
    if (CurrentLabelRecord == nullptr) return false;
    const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    const std::string sheetKey = rec.SheetKey.Get();
    const std::string cardKey = rec.CardKey.Get();
    if (!sheetKey.empty()) {
        TLabelSheetRec sheet{};
        if (!FindLabelSheet(sheetKey, sheet)) {
            ShowInfo("Etikette nicht in Datenbank!");
            return false;
        }
        // The format record's value is multiplied by 10 to get millimetres, so a stored 10.5
        // becomes 105 mm.
        Blatt.LabelOutline.WidthMm = sheet.Breite * 10;
        Blatt.LabelOutline.HeightMm = sheet.Hoehe * 10;
        return true;
    }
    if (!cardKey.empty()) {
        TCardFormatRec card{};
        if (!FindCardFormat(cardKey, card)) {
            ShowInfo("Karte nicht in Datenbank!");
            return false;
        }
        Blatt.LabelOutline.WidthMm = card.Breite * 10;
        Blatt.LabelOutline.HeightMm = card.Hoehe * 10;
        return true;
    }
    return false;
}

void TMaskenEditor::PlaceOutline() {
    // The zoom is set first, because the outline's pixel size depends on it, and the background
    // goes to 0, 0, because the outline's millimetres count from its corner.
    Blatt.Zoom = 100;
    FScrollX = 0;
    FScrollY = 0;
    Blatt.Background.SetBounds(0, 0, Blatt.Width(), Blatt.Height());
    TKdEtik& outline = Blatt.LabelOutline;
    const int w = outline.WidthPx();
    const int h = outline.HeightPx();
    // Centres the outline: a sheet 900 pixels wide and an outline of 400 give left = 250. An
    // outline larger than the sheet starts at 0, so that its top-left corner stays in view.
    const int left = w < Blatt.Width() ? (Blatt.Width() - w) / 2 : 0;
    const int top = h < Blatt.Height() ? (Blatt.Height() - h) / 2 : 0;
    outline.SetBounds(left, top, w, h);
    // The centred position was chosen in pixels; its millimetres are derived here and serve as the
    // basis for later zooming and scrolling.
    outline.RecalcLeftMm();
    outline.RecalcTopMm();
}

void TMaskenEditor::SetCaptionForDesign() {
    // The fixed text has 22 characters, so a call of up to 17 leaves it whole within the 39. The
    // second cut at 59 leaves at least 20 characters for the label's name.
    std::string caption = (OwnCall + "      MaskenEditor  : ").substr(0, 39);
    if (CurrentLabelRecord != nullptr) caption += LayoutRec(CurrentLabelRecord).Name.Get();
    SetCaption(caption.substr(0, 59));
}

// Second stage of creation. CreatedOk becomes true only on the last line, so each early return
// counts as a failure. A return after the format files were opened has to close them itself,
// because FormDestroy is not run in that case.
void TMaskenEditor::FormCreate() {
    CreatedOk = false;
    if (!OpenLabelFormatFiles()) return;
    ShowToolPanel(0);
    if (LabelPrintWindow != nullptr) {
        SetBounds(LabelPrintWindow->Left(), LabelPrintWindow->Top() + FrameHeight - 8,
                  LabelPrintWindow->Width(), LabelPrintWindow->ClientHeight());
    } else {
        SetPosition(poDesktopCenter);
    }
    // Find may return nullptr, so a key that no longer exists in the menu is passed over without a
    // message.
    for (const char* name :
         {"mmanderesLogbuch", "mmNeu", "mmSpeichernunter", "mmImportieren", "mmExportieren",
          "mmalsSymbolspeichern", "Symbole1", "Bilder1", "TextamKreis1", "EingabebeimDruck1",
          "mmLogbuchzuordnungaufheben", "mmSymbolAufloesen", "mmalsVorlagespeichern"})
        if (TMainMenuItem* item = MainMenu.Find(name)) item->SetEnabled(false);
    for (TSpeedButton* button : {&TBTextRund, &TBTextDialog, &symboltoolb, &bildtoolb})
        button->SetEnabled(false);
    ToolState = tsSelect;
    if (!ReadOutlineSize()) {
        CloseLabelFormatFiles();
        return;
    }
    // The sheet must have its final size before PlaceOutline centres the outline in it.
    ArrangeControls();
    PlaceOutline();
    SetZoom(0, 0, 100);
    lGeandert.SetCaption("");
    SetCaptionForDesign();
    for (const char* name : {"mmalsSymbolspeichern", "mmAuslagern", "mmEinlagern", "mmalsVorlagespeichern"})
        if (TMainMenuItem* item = MainMenu.Find(name)) item->SetVisible(false);
    // The bar takes its font list from the dialog, so both offer the same names in the same order.
    Eigenschaftsleiste->eSchriftbox.SetItems(Eigenschaften->eSchriftBox.Items());
    LoadSettings();
    TBKreuz.SetVisible(false);
    TBKreuz.SetEnabled(false);
    SyncViewChecks();
    CreatedOk = true;
}

// A height of 0 is taken as a record the designer has not filled yet. Window size, status line and
// property bar then keep their defaults, since the zero flags would otherwise hide both bars at
// the first start.
void TMaskenEditor::ApplySettings(const TDesignerSettings& s) {
    if (s.Maximised)
        SetWindowState(wsMaximized);
    else if (s.Height > 0)
        SetBounds(s.Left, s.Top, s.Width, s.Height);
    LinealOben.SetVisible(s.Rulers);
    LinealLinks.SetVisible(s.Rulers);
    Blatt.LabelOutline.SetFadenkreuz(s.CrossHair);
    // Guide lines are not among the stored settings; they are switched on at each start.
    if (!Blatt.GuideLinesVisible) Blatt.ToggleGuideLines();
    // The spacing is checked as well, so that a grid without a usable distance is not shown. It is
    // set before the grid is switched on.
    if (s.Grid && s.GridSpacing > 0) {
        Blatt.LabelOutline.GridSpacing = s.GridSpacing;
        Blatt.LabelOutline.SetGitter(true);
    }
    if (!s.StatusLine && s.Height > 0) {
        Statuszeile.SetVisible(false);
        Blatt.StatusBarVisible = false;
    }
    if (!s.PropertyBar && s.Height > 0) PanelUnten.SetVisible(false);
    // The order of this list is the meaning of SheetFlags; CurrentSettings has to list the same
    // members in the same order, or the options would change places with each session.
    bool* flags[] = {&Blatt.SnapToGrid, &Blatt.AlignLeft,    &Blatt.AlignHCenter, &Blatt.AlignRight,
                     &Blatt.AlignTop,   &Blatt.AlignVCenter, &Blatt.AlignBottom};
    for (int i = 0; i < 7; ++i)
        *flags[i] = s.SheetFlags[i];
    ArrangeControls();
    SyncViewChecks();
}

// The counterpart of ApplySettings, taken from the controls themselves and not from a copy, so the
// window must still exist. Positions are narrowed to 16 bits because the record stores them so.
TDesignerSettings TMaskenEditor::CurrentSettings() const {
    TDesignerSettings s;
    s.Maximised = WindowState() == wsMaximized;
    s.Left = static_cast<int16_t>(Left());
    s.Top = static_cast<int16_t>(Top());
    s.Height = static_cast<int16_t>(Height());
    s.Width = static_cast<int16_t>(Width());
    s.Grid = Blatt.LabelOutline.Gitter();
    s.Rulers = LinealOben.Visible();
    s.CrossHair = Blatt.LabelOutline.Fadenkreuz();
    s.StatusLine = Statuszeile.Visible();
    s.GridSpacing = Blatt.LabelOutline.GridSpacing;
    s.PropertyBar = PanelUnten.Visible();
    const bool flags[] = {Blatt.SnapToGrid, Blatt.AlignLeft,    Blatt.AlignHCenter, Blatt.AlignRight,
                          Blatt.AlignTop,   Blatt.AlignVCenter, Blatt.AlignBottom};
    for (int i = 0; i < 7; ++i)
        s.SheetFlags[i] = flags[i];
    return s;
}

void TMaskenEditor::LoadSettings() {
    if (!OpenSetupFile()) return;
    SetupFile->ReadFirst(1);
    // Without a readable record the defaults stay in place. The file is closed in both cases.
    if (DbShellStatus == 0) {
        TDesignerSettings s;
        ReadDesignerSettings(reinterpret_cast<const uint8_t*>(SetupBuffer), s);
        ApplySettings(s);
    }
    CloseSetupFile();
}

void TMaskenEditor::StoreSettings() {
    if (!OpenSetupFile()) return;
    // The record is read before it is written, so that SetupBuffer holds the fields of other
    // program parts and UpdateRecord returns them unchanged.
    SetupFile->ReadFirst(1);
    if (DbShellStatus == 0) {
        WriteDesignerSettings(reinterpret_cast<uint8_t*>(SetupBuffer), CurrentSettings());
        SetupFile->UpdateRecord();
    }
    CloseSetupFile();
}

// Ends a session that FormCreate began successfully; RunMaskenEditor calls it after the modal run
// and before the destructor. It closes the format files opened there and stores the settings while
// the controls can still be asked.
void TMaskenEditor::FormDestroy() {
    Blatt.FreeRotation();
    ClearClipboard();
    Blatt.FreeMark();
    ToolState = tsSelect;
    if (Eigenschaften) {
        Eigenschaften->SetSubject(static_cast<TKdBlatt*>(nullptr));
        Eigenschaften->Hide();
    }
    CloseLabelFormatFiles();
    StoreSettings();
}

void TMaskenEditor::FormClose(TObject* Sender, TCloseAction& Action) {
    (void)Sender;
    // A design the disk did not take stays open, so that nothing of it is lost.
    if (AskYesNo("\xC4nderungen speichern?") && !SaveDesign()) {
        Action = caNone;
        return;
    }
    Action = caFree;
}

// The changed mark goes out only after a successful save, so a failed one leaves the design
// visibly unsaved. FormClose and mmOeffnenClick stop on false.
bool TMaskenEditor::SaveDesign() {
    const bool saved = SaveLabelLayout(Blatt);
    if (saved) lGeandert.SetCaption("");
    return saved;
}

void TMaskenEditor::ReloadDesign() {
    // Overlay, frame and clipboard pointer refer to objects of the old design, so they are dropped
    // before those objects are freed.
    Blatt.FreeRotation();
    Blatt.FreeMark();
    ClipboardObject = nullptr;
    Blatt.FreeObjects();
    PlatzhalterListe.ClearItems();
    // Hidden before ArrangeControls runs, which then gives the list's width back to the sheet.
    PlatzhalterListe.SetVisible(false);
    if (!ReadOutlineSize()) {
        Close();
        return;
    }
    ArrangeControls();
    PlaceOutline();
    SetZoom(0, 0, 100);
    // The fixed text takes 16 of the 36 characters, which leaves 20 for the label's name.
    SetCaption(("MaskenEditor  : " + LayoutRec(CurrentLabelRecord).Name.Get()).substr(0, 36));
    LoadLabelLayout(Blatt);
}

// ---- zoom ----

void TMaskenEditor::RelayoutObjects() {
    // Derives the pixels of the objects from their millimetres after a change of zoom or origin;
    // the stored positions are meant to stay as they are. It has to run after Zoom and Background
    // have their new values.
    for (const auto& object : Blatt.Objects()) {
        if (auto* shape = dynamic_cast<TKdShape*>(object.get())) {
            shape->RecalcPixels();
        } else if (auto* picture = dynamic_cast<TKdImage*>(object.get())) {
            // The edges are read together before the first setter runs, because setting one edge
            // may shift another. Writing the same values back serves to have the pixels
            // recalculated.
            const long double l = picture->GetLeftMm(), t = picture->GetTopMm();
            const long double r = picture->GetRightMm(), b = picture->GetBottomMm();
            picture->SetLeftMm(l);
            picture->SetTopMm(t);
            picture->SetRightMm(r);
            picture->SetBottomMm(b);
            if (picture->Width < 1) picture->Width = 1;
            if (picture->Height < 1) picture->Height = 1;
        }
    }
    // The handles stand in pixels of their own and have to follow the object they belong to.
    if (TKdShape* shape = SelectedShape(); shape && KdShapeDesignerHooks.UpdateHandles)
        KdShapeDesignerHooks.UpdateHandles(shape);
    if (TKdImage* picture = SelectedPicture()) picture->UpdateHandles();
    Blatt.Invalidate();
}

void TMaskenEditor::ScrollBy(int dx, int dy) {
    // Overlay and frame are kept in pixels and would stay behind when the sheet moves. Without its
    // frame the frame tool has nothing to work on, so the tool falls back to selecting.
    Blatt.FreeRotation();
    if (Blatt.Mark()) {
        Blatt.FreeMark();
        if (ToolState == tsFrame) ToolState = tsSelect;
    }
    TKdPuli& background = Blatt.Background;
    // The background's corner is the scroll position. It is moved first, since the outline and
    // then the objects derive their pixels from it.
    background.SetBounds(background.Left + dx, background.Top + dy, background.Width, background.Height);
    TKdEtik& outline = Blatt.LabelOutline;
    outline.SetBounds(outline.LeftPx(), outline.TopPx(), outline.WidthPx(), outline.HeightPx());
    RelayoutObjects();
    Blatt.InvalidateRulers();
}

// Sets the zoom and keeps the sheet point under X, Y in place. A zoom of 0 asks for the size at
// which the whole outline fits, and 100 puts the background back to 0, 0.
void TMaskenEditor::SetZoom(int X, int Y, double zoom) {
    const double old = Blatt.Zoom;
    const int oldLeft = Blatt.Background.Left;
    const int oldTop = Blatt.Background.Top;
    bool fit = false;
    if (zoom == 0) {
        zoom =
            FitZoom(Blatt.Width(), Blatt.Height(), old, Blatt.LabelOutline.Width, Blatt.LabelOutline.Height);
        fit = true;
    }
    // Turns away zero, negative, NaN and infinite values before anything has been changed; the
    // formulas below and the next call divide by the zoom.
    if (!(zoom > 0) || !std::isfinite(zoom)) return;
    LastZoomFitted = fit;
    // The group frame and the rotation knob live in pixels: they go rather than stand wrong.
    Blatt.FreeRotation();
    if (Blatt.Mark()) {
        Blatt.FreeMark();
        if (ToolState == tsFrame) ToolState = tsSelect;
    }
    Blatt.Zoom = zoom;
    TKdEtik& outline = Blatt.LabelOutline;
    // The background's origin stands for the scroll position.
    int left = 0;
    int top = 0;
    if (fit) {
        // Puts the outline's corner 10 pixels inside the sheet, the margin FitZoom allowed for. An
        // outline at 50 mm with 96 ppi and zoom 200 lies 378 pixels from the background's corner,
        // so left becomes -368.
        left = 10 - static_cast<int>(std::lround(Blatt.ScreenPpiX * outline.LeftMm * zoom / 2540));
        top = 10 - static_cast<int>(std::lround(Blatt.ScreenPpiY * outline.TopMm * zoom / 2540));
    } else if (zoom != 100) {
        // Stretches the distance from the old origin to the point and measures back from the
        // point: X = 300, an old origin of 0 and a step from 100 to 150 give 300 - 450 = -150. The
        // place that was under X is still there afterwards.
        left = X - static_cast<int>(std::lround((X - oldLeft) * zoom / old));
        top = Y - static_cast<int>(std::lround((Y - oldTop) * zoom / old));
    }
    Blatt.Background.SetBounds(left, top, Blatt.Width(), Blatt.Height());
    outline.SetBounds(outline.LeftPx(), outline.TopPx(), outline.WidthPx(), outline.HeightPx());
    RelayoutObjects();
    Blatt.InvalidateRulers();
    // The status line shows whole percent, while Blatt.Zoom keeps the fraction.
    char text[32];
    std::snprintf(text, sizeof text, "%6.0f", zoom);
    LabelZoom.SetCaption(text);
}

// ---- selection helpers ----

TKdImage* TMaskenEditor::SelectedPicture() const {
    return Blatt.FirstSelectedPicture();
}

void TMaskenEditor::DeselectObject() {
    // Deselects at most one shape and one picture, the first selected of each kind. DeselectAll
    // below goes through the whole list.
    if (TKdShape* shape = SelectedShape()) shape->SetSelected(false);
    if (TKdImage* picture = SelectedPicture()) picture->SetSelected(false);
}

void TMaskenEditor::DeselectAll() {
    for (const auto& object : Blatt.Objects())
        object->SetSelected(false);
}

void TMaskenEditor::ShowSheetAsSubject() {
    ShowSheetPropertyState(Blatt);
    ShowSheetDefaults(Blatt);
}

// Frees one object together with those it owns. The pointer is dead afterwards, also in the
// caller. The clipboard pointer is cleared by the sheet's OnObjectFreeing if it meant this object.
void TMaskenEditor::FreeObject(TLabelObject* object) {
    if (object == nullptr) return;
    object->FreeOwnedObjects();
    Blatt.FreeObject(object);
    AfterSelectionChange();
}

void TMaskenEditor::MarkChanged() {
    Blatt.MarkChanged();
}

void TMaskenEditor::AfterSelectionChange() {
    // Dissolving applies to symbols alone, so the entry follows the selection. With nothing
    // selected the cast yields nullptr and the entry is disabled.
    if (TMainMenuItem* item = MainMenu.Find("mmSymbolAufloesen"))
        item->SetEnabled(dynamic_cast<TKdSymbol*>(SelectedShape()) != nullptr);
}

// Takes the check marks from the actual state of the controls. The handlers that switch a view
// option call it last, so a mark cannot drift away from what is shown.
void TMaskenEditor::SyncViewChecks() {
    auto check = [this](const char* name, bool on) {
        if (TMainMenuItem* item = MainMenu.Find(name)) item->SetChecked(on);
    };
    check("mmEigenschaftsleiste", PanelUnten.Visible());
    check("mmStatuszeile", Statuszeile.Visible());
    check("mmLineale", LinealOben.Visible());
    check("mmFadenkreuz", Blatt.LabelOutline.Fadenkreuz());
    check("mmGitter", Blatt.LabelOutline.Gitter());
    check("mmHilfsLinienAnzeigen", Blatt.GuideLinesVisible);
}

void TMaskenEditor::ShowTemplateNotice() {
    panelVorlageHinweis.SetBounds(Blatt.Left() + 10, Blatt.Top() + 10, panelVorlageHinweis.Width(),
                                  panelVorlageHinweis.Height());
    panelVorlageHinweis.SetVisible(true);
    // The notice overlaps the sheet and has to be raised above it to be seen.
    panelVorlageHinweis.Handle()->raise();
}

// ---- menu handlers ----

void TMaskenEditor::mmSpeichernClick(TObject*) {
    SaveDesign();
}

void TMaskenEditor::mmOeffnenClick(TObject*) {
    // Answering no goes on without saving. After a failed save the command stops, so that the
    // current design is not replaced by another while it is still unsaved.
    if (AskYesNo("Aktuelles Label speichern?") && !SaveDesign()) return;
    if (SelectLabelHook != nullptr && SelectLabelHook(this)) ReloadDesign();
}

void TMaskenEditor::mmZurcksetzenClick(TObject*) {
    if (AskYesNo("Alle Objekte l\xF6schen?")) {
        Blatt.FreeRotation();
        Blatt.FreeMark();
        ClipboardObject = nullptr;
        Blatt.FreeObjects();
        ToolState = tsSelect;
    }
    LoadLabelLayout(Blatt);
}

void TMaskenEditor::Druckvorschau1Click(TObject*) {
    SaveDesign();
    if (LabelPrintWindow != nullptr && PreviewHook != nullptr) PreviewHook();
}

void TMaskenEditor::mmDruckereinrichtungClick(TObject*) {
    TPrinterSetupDialog dialog;
    dialog.Execute();
}

void TMaskenEditor::mmExOptionenClick(TObject*) {
    ExecuteDesignerCommand(693);
}

void TMaskenEditor::Beenden1Click(TObject*) {
    Close();
}

void TMaskenEditor::Ausschneiden1Click(TObject*) {
    CopyToClipboard(true);
    MarkChanged();
}

void TMaskenEditor::Kopieren1Click(TObject*) {
    CopyToClipboard(false);
}

void TMaskenEditor::Einfgen1Click(TObject*) {
    // A single copied object has precedence over a copied group. The object passes its own
    // position along, while the group passes 0, 0. The tool state is set to pasting before the
    // copy is made.
    if (ClipboardObject != nullptr) {
        ToolState = tsPasting;
        DuplicateObject(tsPasting, ClipboardObject->Left, ClipboardObject->Top);
    } else if (Blatt.ClipboardMark() != nullptr) {
        ToolState = tsPasting;
        DuplicateObject(tsPasting, 0, 0);
    }
}

void TMaskenEditor::mmLschenClick(TObject*) {
    // One kind is deleted at a time: the selected shape, else the picture, else the members of the
    // frame. The frame goes through the sheet's own command, after which the tool returns to
    // selecting.
    if (TKdShape* shape = SelectedShape()) {
        FreeObject(shape);
    } else if (TKdImage* picture = SelectedPicture()) {
        FreeObject(picture);
    } else if (Blatt.Mark() != nullptr) {
        Blatt.DeleteSelection();
        ToolState = tsSelect;
    }
    MarkChanged();
    ShowSheetAsSubject();
}

void TMaskenEditor::Duplizieren1Click(TObject*) {
    DuplicateObject(0, 0, 0);
}

void TMaskenEditor::btnWeitereClick(TObject*) {
    if (Eigenschaften) ShowPropertyDialog(*Eigenschaften, 1);
}

void TMaskenEditor::mmPositionClick(TObject*) {
    if (Eigenschaften) ShowPropertyDialog(*Eigenschaften, 0);
}

void TMaskenEditor::Optionen2Click(TObject*) {
    if (Eigenschaftsleiste) Eigenschaftsleiste->btnOptionenClick(nullptr);
}

void TMaskenEditor::mmEigenschaftsleisteClick(TObject*) {
    // Visibility first, then the layout that reads it, then the check marks.
    PanelUnten.SetVisible(!PanelUnten.Visible());
    ArrangeControls();
    SyncViewChecks();
}

void TMaskenEditor::mmLinealeClick(TObject*) {
    const bool show = !LinealOben.Visible();
    LinealOben.SetVisible(show);
    LinealLinks.SetVisible(show);
    ArrangeControls();
    SyncViewChecks();
}

void TMaskenEditor::mmFadenkreuzClick(TObject*) {
    Blatt.LabelOutline.SetFadenkreuz(!Blatt.LabelOutline.Fadenkreuz());
    SyncViewChecks();
}

void TMaskenEditor::mmGitterClick(TObject*) {
    Blatt.LabelOutline.SetGitter(!Blatt.LabelOutline.Gitter());
    SyncViewChecks();
}

void TMaskenEditor::mmStatuszeileClick(TObject*) {
    Statuszeile.SetVisible(!Statuszeile.Visible());
    // The sheet keeps its own note of the status bar, which has to be switched together with the
    // panel.
    Blatt.StatusBarVisible = Statuszeile.Visible();
    ArrangeControls();
    SyncViewChecks();
}

void TMaskenEditor::mmHilfsLinienAnzeigenClick(TObject*) {
    Blatt.ToggleGuideLines();
    SyncViewChecks();
}

void TMaskenEditor::mmHilfslinienHorizontalClick(TObject*) {
    // A hidden guide line could not be seen or grasped after its creation, so the guide lines are
    // switched on first.
    if (!Blatt.GuideLinesVisible) Blatt.ToggleGuideLines();
    // The sheet takes ownership of the line; the returned pointer is used only to place it. Kind 1
    // is placed 20 pixels from the top here, kind 0 in the next method 20 pixels from the left.
    auto* guide = static_cast<TKdHilfsLinie*>(Blatt.AddObject(std::make_unique<TKdHilfsLinie>(&Blatt, 1)));
    guide->PlaceAt(0, 20);
    MarkChanged();
    SyncViewChecks();
}

void TMaskenEditor::mmHilfslinienVertikalClick(TObject*) {
    if (!Blatt.GuideLinesVisible) Blatt.ToggleGuideLines();
    auto* guide = static_cast<TKdHilfsLinie*>(Blatt.AddObject(std::make_unique<TKdHilfsLinie>(&Blatt, 0)));
    guide->PlaceAt(20, 0);
    MarkChanged();
    SyncViewChecks();
}

void TMaskenEditor::btnWinkelClick(TObject*) {
    Blatt.StartRotation();
}

void TMaskenEditor::nachvorne1Click(TObject*) {
    Blatt.BringSelectionToFront();
}

void TMaskenEditor::nachhinten1Click(TObject*) {
    Blatt.SendSelectionToBack();
}

void TMaskenEditor::einsnachvorne1Click(TObject*) {
    Blatt.BringSelectionForwardOne();
}

void TMaskenEditor::einsnachhinten1Click(TObject*) {
    Blatt.SendSelectionBackOne();
}

TLabelContainer* TMaskenEditor::GroupStore() {
    return LabelGroupStore;
}

void TMaskenEditor::mmAuslagernClick(TObject*) {
    TLabelContainer* store = GroupStore();
    TkdMark* frame = Blatt.Mark();
    // A frame without members has nothing to put away, and an empty transfer would still mark the
    // design as changed.
    if (store == nullptr || frame == nullptr || !frame->HasMembers()) return;
    // The members have to leave for the store before the frame that knows them is freed.
    frame->MoveToParent(store);
    Blatt.FreeMark();
    ToolState = tsSelect;
    ShowSheetAsSubject();
    MarkChanged();
}

void TMaskenEditor::mmEinlagernClick(TObject*) {
    TLabelContainer* store = GroupStore();
    if (store == nullptr || store->Objects().empty()) return;
    // In their stored order, so that the group keeps its stacking on the sheet.
    Blatt.TakeChildrenBack(*store);
    // The stored objects may come from another zoom or scroll position, so their pixels are
    // derived again for the present one.
    RelayoutObjects();
    MarkChanged();
}

void TMaskenEditor::mmSymbolAufloesenClick(TObject*) {
    auto* symbol = dynamic_cast<TKdSymbol*>(SelectedShape());
    if (symbol == nullptr) return;
    // The symbol is dissolved while it still exists, and the empty shell is then freed by the
    // sheet directly, without the FreeOwnedObjects call that this window's FreeObject would make
    // first.
    symbol->Dissolve();
    Blatt.FreeObject(symbol);
    MarkChanged();
    ShowSheetAsSubject();
    AfterSelectionChange();
}

void TMaskenEditor::mmVorlageeinfuegenClick(TObject*) {
    if (InsertTemplateHook != nullptr) InsertTemplateHook(*this);
}

void TMaskenEditor::HelpClick(TObject* Sender) {
    // The sender is cast to read its tag, which selects the help page. Senders that are no
    // component are ignored.
    auto* item = dynamic_cast<TComponent*>(Sender);
    if (item != nullptr && HelpHook != nullptr) HelpHook(item->Tag());
}

void TMaskenEditor::Info1Click(TObject*) {
    if (InfoHook != nullptr) InfoHook();
}

void TMaskenEditor::PlatzhalterListeEndDrag(TObject*, TControl* Target, int X, int Y) {
    // A drag that ends anywhere but on the sheet, or without a chosen entry, inserts nothing. X
    // and Y are passed on as they came, as the place of the new placeholder.
    if (Target != &Blatt || InsertPlaceholderAtHook == nullptr || PlatzhalterListe.ItemIndex() < 0) return;
    InsertPlaceholderAtHook(*this, X, Y);
    MarkChanged();
}

// ---- keys ----

void TMaskenEditor::FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    (void)Sender;
    // Enter in a field of the property bar is its default button "Zuweisen": what was typed is applied
    // before another selection refills the bar.
    if (Key == VK_RETURN && Shift == 0 && PropertyBarFieldHasFocus(Eigenschaftsleiste.get()) &&
        Eigenschaftsleiste->btnZuweisen.Enabled()) {
        Eigenschaftsleiste->btnZuweisenClick(nullptr);
        Key = 0;
        return;
    }
    // In an edit field the arrows, Delete and Escape belong to the text and must not move or
    // delete the selected object.
    if (EditHasFocus()) return;
    TKdShape* shape = SelectedShape();
    TKdImage* picture = SelectedPicture();
    // A frame without members counts as no selection, so the keys then pass through untouched.
    TkdMark* frame = Blatt.Mark() != nullptr && Blatt.Mark()->HasMembers() ? Blatt.Mark() : nullptr;
    if (shape == nullptr && picture == nullptr && frame == nullptr) return;
    const bool arrow = Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
    // With a modifier held, the arrows are swallowed without effect, and other keys go on to
    // whoever wants them, menu shortcuts for example.
    if (Shift != 0) {
        if (arrow) Key = 0;
        return;
    }
    switch (Key) {
    case VK_RETURN:
        if (Eigenschaftsleiste && Eigenschaftsleiste->btnZuweisen.Enabled()) {
            Eigenschaftsleiste->btnZuweisenClick(nullptr);
            Key = 0;
        }
        return;
    // Escape takes away the frame and the rotation overlay; a selected shape or picture stays
    // selected.
    case VK_ESCAPE:
        Blatt.FreeMark();
        Blatt.FreeRotation();
        ToolState = tsSelect;
        Key = 0;
        return;
    case VK_DELETE:
        mmLschenClick(nullptr);
        Key = 0;
        return;
    default:
        break;
    }
    if (!arrow) return;
    // A key press moves by 2 screen pixels, so the distance on the label depends on the zoom: at
    // 200 it is half of what it is at 100, which allows finer placing.
    const int dx = Key == VK_LEFT ? -2 : Key == VK_RIGHT ? 2 : 0;
    const int dy = Key == VK_UP ? -2 : Key == VK_DOWN ? 2 : 0;
    if (shape)
        shape->MoveByPixels(dx, dy);
    else if (picture)
        picture->MoveByPixels(dx, dy);
    else
        frame->MoveBy(dx, dy);
    MarkChanged();
    Blatt.Invalidate();
    Key = 0;
}

bool TMaskenEditor::TypeIntoText(char key) {
    TKdShape* shape = SelectedShape();
    auto* label = dynamic_cast<TKdLabel*>(shape);
    auto* arc = dynamic_cast<TKdRotLab*>(shape);
    if (label == nullptr && arc == nullptr) return false;
    // Other control characters (Ctrl+A and the like) are no part of a text.
    if (static_cast<unsigned char>(key) < 32 && key != '\b' && key != '\r' && key != 27) return false;
    std::string text = label ? label->Text : arc->Text;
    // Nothing, spaces or the lone | count as no text.
    auto blank = [](const std::string& t) {
        return t == "|" || t.find_first_not_of(' ') == std::string::npos;
    };
    // Labels that are filled at printing and placeholders may be empty in the design, so deleting
    // their last character does not remove them.
    auto keeps = [label] {
        return label != nullptr && (label->AskAtPrint || dynamic_cast<TKdPlatzhalter*>(label));
    };
    if (key == '\b') {
        // A | at the end stays and the character before it goes: "ab|" becomes "a|".
        if (text.size() >= 2 && text.back() == '|')
            text.erase(text.size() - 2, 1);
        else if (!text.empty())
            text.pop_back();
        if (blank(text) && !keeps()) {
            // The object is freed here, so label and arc point to freed memory as well; the method
            // has to return before it reaches the assignments below.
            FreeObject(shape);
            ShowSheetAsSubject();
            MarkChanged();
            return true;
        }
    } else if (key == '\r' || key == 27) {
        // Enter and Escape end the typing: the object is deselected, and one left without text is
        // removed, as it would be invisible on the sheet.
        shape->SetSelected(false);
        if (blank(text)) {
            FreeObject(shape);
            ShowSheetAsSubject();
        }
        return true;
    } else if (text == "|") {
        text = std::string(1, key);
    } else {
        text += key;
    }
    if (label) {
        // Texts are limited to 255 characters; what is typed beyond that is dropped.
        label->Text = text.substr(0, 255);
    } else {
        arc->Text = text.substr(0, 255);
        arc->TextChanged();
    }
    // Setting the input fields triggers their change events. The flag makes eTextChange ignore
    // them, or it would write the shown text, without its |, back into the object.
    TextSyncing = true;
    const std::string shown = !text.empty() && text.back() == '|' ? text.substr(0, text.size() - 1) : text;
    eText.SetText(shown);
    if (Eigenschaften) Eigenschaften->eText.SetText(shown);
    TextSyncing = false;
    // The box of a straight label follows its text. Text on an arc has been told through
    // TextChanged already.
    if (label) label->FitBoxToText();
    MarkChanged();
    Blatt.Invalidate();
    return true;
}

void TMaskenEditor::FormKeyPress(TObject* Sender, char& Key) {
    (void)Sender;
    if (EditHasFocus()) return;
    // Key is set to 0 only when the character was used; otherwise it goes on as usual.
    if (TypeIntoText(Key)) Key = 0;
}

void TMaskenEditor::eTextChange(TObject* Sender) {
    (void)Sender;
    // The bar writes the selected text into the line: that is no edit.
    if (TextSyncing || (Eigenschaftsleiste && Eigenschaftsleiste->Updating)) return;
    TKdShape* shape = SelectedShape();
    if (auto* label = dynamic_cast<TKdLabel*>(shape)) {
        label->Text = eText.Text().substr(0, 255);
        if (Eigenschaften) {
            // The dialog's flag is set around the assignment, so that the dialog does not take the
            // new text for an edit by the user.
            Eigenschaften->Updating = true;
            Eigenschaften->eText.SetText(label->Text);
            Eigenschaften->Updating = false;
        }
        label->FitBoxToText();
    } else if (auto* arc = dynamic_cast<TKdRotLab*>(shape)) {
        arc->Text = eText.Text().substr(0, 255);
        arc->TextChanged();
    } else {
        // With no text object selected the line has nothing to change, and the design must not be
        // marked as changed.
        return;
    }
    MarkChanged();
    Blatt.Invalidate();
}

// ---- opening ----

void RunMaskenEditor(TForm* owner) {
    try {
        auto editor = std::make_unique<TMaskenEditor>(owner);
        editor->FormCreate();
        // The early return skips FormDestroy on purpose: a failed FormCreate leaves no files open,
        // and the settings of a window that was not shown must not be stored.
        if (!editor->CreatedOk) return;
        // The window takes over the place of the print window's maximised state or else that of
        // the owner. This comes after FormCreate and so overrides the bounds from the stored
        // settings.
        if (LabelPrintWindow != nullptr && LabelPrintWindow->WindowState() == wsMaximized) {
            editor->SetBounds(0, 0, editor->Width(), editor->Height());
            editor->SetWindowState(wsMaximized);
        } else if (owner != nullptr) {
            editor->SetWindowState(owner->WindowState());
            editor->SetBounds(owner->Left(), owner->Top(), owner->Width(), owner->Height());
        }
        ShowSheetPropertyState(editor->Blatt);
        ShowSheetDefaults(editor->Blatt);
        // Loaded after FormCreate, because the objects need the outline and the zoom to find their
        // pixel positions.
        LoadLabelLayout(editor->Blatt);
        // Loading goes through the same methods as editing and may set the changed mark; a design
        // just opened should not show it.
        editor->lGeandert.SetCaption("");
        // An empty design is offered a template to start from.
        if (!SheetHoldsObjects(editor->Blatt))
            if (TMainMenuItem* item = editor->MainMenu.Find("mmVorlageeinfuegen")) item->Click();
        // Returns only when the window is closed. FormDestroy then runs on the window that still
        // exists, and the destructor follows at the end of the block.
        editor->ShowModal();
        editor->FormDestroy();
    } catch (const std::exception&) {
        // A window that could not be built or shown opens nothing.
    }
}
