// The label designer "MaskenEditor": the window in which the operator draws the current label or card
// design (the design in CurrentLabelRecord) on the drawing sheet, with its tool bar and sub-tool
// bars, rulers, text line, property bar, status line, menus and popup menus.
//
// The window's tools work through ToolState (the pointer's state machine, values below); the tool
// commands (kdtools.cpp) and the object insertion (kdinsert.cpp) are members of the window so that
// tests reach them without the mouse. The window is modal and exists at most once (MaskenEditor).
//
// Designer settings in the setup record (QVSETUP), byte offsets:
//   265 maximised   266 left   268 top   270 height (0: never stored)   272 width (SmallInt each)
//   274 grid   275 rulers   276 cross-hair   277 status line   278 grid spacing mm (double)
//   286 property bar   287 snap to grid   338..343 print alignment left, h-centre, right, top,
//   v-centre, bottom. Flags are written 255/0 and read as set when not 0.
#pragma once

#include "labels/eigens.h"
#include "labels/kdblatt.h"
#include "labels/kdetik.h"
#include "labels/kdpropbar.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/mainmenu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TKdImage;
class TKdLabel;
class TKdPolyLinie;

// ToolState values.
enum : int {
    tsSelect = 0,
    tsPicture = 2,
    tsZoomIn = 3,
    tsZoomOut = 4,
    tsSymbol = 5,
    tsText = 11,
    tsTextAsked = 12,
    tsArcText = 13,
    tsLine = 21,
    tsRect = 22,
    tsPolyline = 23,
    tsEllipse = 24,
    tsPolygon = 25,
    tsCoil = 30,
    tsCross = 31,
    tsPasting = 100,
    tsFrame = 200,
};

// The sheet cursor a tool command sets (0 the default cursor).
int CursorOfCommand(int command);
// The magnifier's next zoom: in (tool 3) +50 below 200 %, else twice; out (tool 4) half while above
// 2 %. false when nothing changes.
bool ZoomClickValue(double zoom, int tool, double& next);
// The fit zoom: the sheet's client size less 20 pixels over the outline's pixel size at the old zoom,
// the smaller of width and height ratio.
double FitZoom(int clientWidth, int clientHeight, double oldZoom, int outlineWidth, int outlineHeight);
// A drawing object left without extent by a click without drag: a pixel height or width of 0, exactly
// 1 x 1 pixel, or a millimetre width or height of exactly 1e-6 (the edge setters' least extent).
bool ObjectCollapsed(const TKdShape& shape);
bool PictureCollapsed(const TKdImage& picture);

struct TDesignerSettings {
    bool Maximised = false;
    int16_t Left = 0;
    int16_t Top = 0;
    int16_t Height = 0;
    int16_t Width = 0;
    bool Grid = false;
    bool Rulers = true;
    bool CrossHair = false;
    bool StatusLine = true;
    double GridSpacing = 0;
    bool PropertyBar = true;
    // SnapToGrid, AlignLeft, AlignHCenter, AlignRight, AlignTop, AlignVCenter, AlignBottom.
    bool SheetFlags[7] = {};
};
constexpr int DesignerSettingsFirst = 265;
constexpr int DesignerSettingsLast = 343;
// record: the whole setup record (at least DesignerSettingsLast + 1 bytes).
void ReadDesignerSettings(const uint8_t* record, TDesignerSettings& settings);
void WriteDesignerSettings(uint8_t* record, const TDesignerSettings& settings);

// Whether the sheet shows an object that counts for the template offer (drawing object or picture).
bool SheetHoldsObjects(const TKdBlatt& sheet);

class TMaskenEditor : public TForm {
public:
    // Builds the controls; FormCreate reads the design's format and the settings.
    explicit TMaskenEditor(TForm* owner = nullptr);
    ~TMaskenEditor() override;

    // ---- dialogs of other windows, installed by the program; nullptr: the command does nothing ----
    // The symbol picker "Auswahl Symbol": true on OK, the chosen symbol record then current in the
    // symbol file (QVL1004) and its whole record in `record`.
    static inline bool (*OpenSymbolPickerHook)(TMaskenEditor& editor, std::vector<uint8_t>& record) = nullptr;
    // The placeholder list (command 681): fills PlatzhalterListe when empty and toggles it.
    static inline void (*TogglePlaceholderListHook)(TMaskenEditor& editor) = nullptr;
    // An entry of PlatzhalterListe dropped on the sheet at sheet pixel (x, y).
    static inline void (*InsertPlaceholderAtHook)(TMaskenEditor& editor, int x, int y) = nullptr;
    // The designer options "Optionen" (command 693, "Blattausrichtung", "&Optionen...").
    static inline void (*ShowDesignerOptionsHook)(TMaskenEditor& editor) = nullptr;
    // "Vorlage einfügen": template picker and insertion into the sheet.
    static inline void (*InsertTemplateHook)(TMaskenEditor& editor) = nullptr;
    // The QSO selection for printing (command 300).
    static inline void (*QsoSelectionHook)() = nullptr;
    // The program's help at a topic (the window's context 300010000).
    static inline void (*HelpHook)(int32_t topic) = nullptr;
    // The program's information window ("Info ...").
    static inline void (*InfoHook)() = nullptr;
    // The label printing window's preview after saving ("Druckvorschau").
    static inline void (*PreviewHook)() = nullptr;

    // ---- controls ----
    TMainMenu MainMenu{this};
    TPanel MaskenTools{this};
    TSpeedButton WahlToolb{&MaskenTools};
    TSpeedButton texttoolb{&MaskenTools};
    TSpeedButton formtoolb{&MaskenTools};
    TSpeedButton symboltoolb{&MaskenTools};
    TSpeedButton bildtoolb{&MaskenTools};
    TSpeedButton PlatzhToolB{&MaskenTools};
    TSpeedButton zoomtoolb{&MaskenTools};
    TSpeedButton tbDruck{&MaskenTools};
    TSpeedButton TBSpeichern{&MaskenTools};
    TSpeedButton TBKreuz{&MaskenTools};
    TPanel TextPanel{this};
    TSpeedButton TBText{&TextPanel};
    TSpeedButton TBTextRund{&TextPanel};
    TSpeedButton TBTextDialog{&TextPanel};
    TPanel FormPanel{this};
    TSpeedButton TBLinie{&FormPanel};
    TSpeedButton TBRechteck{&FormPanel};
    TSpeedButton TBKreis{&FormPanel};
    TSpeedButton TBSpule{&FormPanel};
    TSpeedButton TBPolyLinie{&FormPanel};
    TSpeedButton TBPolygon{&FormPanel};
    TPanel ZoomPanel{this};
    TSpeedButton TBZplus{&ZoomPanel};
    TSpeedButton TBZminus{&ZoomPanel};
    TSpeedButton TBZSeite{&ZoomPanel};
    TSpeedButton TBZeinseins{&ZoomPanel};
    TKdLineal LinealOben{this, false};
    TKdLineal LinealLinks{this, true};
    TKdBlatt Blatt{this};
    TListBox PlatzhalterListe{this};
    TPanel PanelText{this};
    TLabel lText{&PanelText};
    TEdit eText{&PanelText};
    TPanel PanelUnten{this};
    TPanel Statuszeile{this};
    TLabel lX{&Statuszeile};
    TLabel Labelx{&Statuszeile};
    TLabel lY{&Statuszeile};
    TLabel Labely{&Statuszeile};
    TLabel lZoom{&Statuszeile};
    TLabel LabelZoom{&Statuszeile};
    TLabel lGeandert{&Statuszeile};
    TPanel panelVorlageHinweis{this};
    std::vector<std::unique_ptr<TLabel>> VorlageHinweisZeilen;
    TButton btnHinweisVerstecken{&panelVorlageHinweis};
    // The property dialog and the bar (in PanelUnten).
    std::unique_ptr<TEigenschaften> Eigenschaften;
    std::unique_ptr<TEigenschaftsleiste> Eigenschaftsleiste;
    TTreePopupMenu Objektpopup;
    TTreePopupMenu PlatzhPopup;
    TTreePopupMenu BlattPopup;

    // ---- fields ----
    bool TextSyncing = false;
    int ToolState = tsSelect;
    std::string PictureFileName;
    // The designer's clipboard: a hidden, disabled copy on the sheet (a group lies in the sheet's
    // clipboard frame instead).
    TLabelObject* ClipboardObject = nullptr;
    bool Updating = false;
    bool CreatedOk = false;
    // The sheet cursor of the active tool (0 default).
    int SheetCursor = 0;
    // The symbol record the picker left current.
    std::vector<uint8_t> SymbolRecord;
    // Set by SetZoom: the fit flag of the last zoom.
    bool LastZoomFitted = false;

    // ---- creation, settings, files ----
    // Reads the design's label outline size and the settings; CreatedOk when the window can show.
    void FormCreate();
    void FormDestroy();
    void FormResize(TObject* Sender);
    // On a small screen the controls shrink once, by the screen against RightMarkerLeft.
    void FormShow(TObject* Sender);
    // Where the wide property bar's controls end: the window needs this much (and 70 more) to show
    // them at their size.
    static constexpr int RightMarkerLeft = 840;
    void FormClose(TObject* Sender, TCloseAction& Action);
    // The outline's size from the sheet or card format of the design; false (with the message of a
    // missing format) when the window cannot show it.
    bool ReadOutlineSize();
    void PlaceOutline();
    void ApplySettings(const TDesignerSettings& settings);
    TDesignerSettings CurrentSettings() const;
    void LoadSettings();
    void StoreSettings();
    void SetCaptionForDesign();
    void ReloadDesign();
    bool SaveDesign();
    // Lays out the controls for the client size.
    void ArrangeControls();

    // ---- zoom ----
    void SetZoom(int X, int Y, double zoom);
    // Every object's pixels from its millimetres after the zoom or the scroll offset changed.
    void RelayoutObjects();
    // Moves the view over the label by pixels (the background's origin stands for the scroll
    // position).
    void ScrollBy(int dx, int dy);

    // ---- tools and commands ----
    void ToolBClick(TObject* Sender);
    void ToolBMouseMove(TObject* Sender);
    void ShowToolPanel(int tag);
    void ExecuteDesignerCommand(int16_t command);
    void PrepareCommand(int command);
    void EndTool();
    void SetTool(int tool);
    bool ChoosePictureFile();
    void ChooseSymbol();
    void ZoomCommand(int kind);
    void SetSheetCursor(int cursor);

    // ---- insertion (sheet pixels) ----
    void SheetClick(int x, int y);
    TKdShape* CreateObjectAt(int tool, int x, int y);
    TKdImage* InsertPictureAt(int x, int y);
    TKdShape* InsertSymbolAt(int x, int y);
    void ZoomClick(int x, int y, int tool);
    void DuplicateObject(int sourceKind, int x, int y);
    void AddToGroup();
    void SelectAll();
    void PrintDesign();

    // ---- selection helpers ----
    TKdShape* SelectedShape() const { return Blatt.FirstSelectedObject(); }
    TKdImage* SelectedPicture() const;
    // A drawing object or picture deselected.
    void DeselectObject();
    void DeselectAll();
    // After an object was freed: the sheet is the property subject.
    void ShowSheetAsSubject();
    void FreeObject(TLabelObject* object);
    void MarkChanged();

    // ---- mouse (sheet pixels) and keys ----
    bool SheetMouseDown(TMouseButton Button, int X, int Y, TShiftState Shift);
    bool SheetMouseMove(int X, int Y, bool leftHeld);
    bool SheetMouseUp(TMouseButton Button, int X, int Y);
    // The release of the left button after the sheet's own handling: collapsed objects go.
    void AfterMouseUp();
    // An entry of the placeholder list let go over the sheet at sheet pixel (X, Y).
    void PlatzhalterListeEndDrag(TObject* Sender, TControl* Target, int X, int Y);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormKeyPress(TObject* Sender, char& Key);
    void eTextChange(TObject* Sender);
    // The typed character into the selected text; true when it was one's.
    bool TypeIntoText(char key);

    // ---- menu handlers ----
    void mmSpeichernClick(TObject* Sender);
    void mmOeffnenClick(TObject* Sender);
    void mmZurcksetzenClick(TObject* Sender);
    void Druckvorschau1Click(TObject* Sender);
    void mmDruckereinrichtungClick(TObject* Sender);
    void mmExOptionenClick(TObject* Sender);
    void Beenden1Click(TObject* Sender);
    void Ausschneiden1Click(TObject* Sender);
    void Kopieren1Click(TObject* Sender);
    void Einfgen1Click(TObject* Sender);
    void mmLschenClick(TObject* Sender);
    void Duplizieren1Click(TObject* Sender);
    void btnWeitereClick(TObject* Sender);
    void Optionen2Click(TObject* Sender);
    void mmEigenschaftsleisteClick(TObject* Sender);
    void mmLinealeClick(TObject* Sender);
    void mmFadenkreuzClick(TObject* Sender);
    void mmGitterClick(TObject* Sender);
    void mmStatuszeileClick(TObject* Sender);
    void mmHilfsLinienAnzeigenClick(TObject* Sender);
    void mmHilfslinienHorizontalClick(TObject* Sender);
    void mmHilfslinienVertikalClick(TObject* Sender);
    void mmPositionClick(TObject* Sender);
    void btnWinkelClick(TObject* Sender);
    void nachvorne1Click(TObject* Sender);
    void nachhinten1Click(TObject* Sender);
    void einsnachvorne1Click(TObject* Sender);
    void einsnachhinten1Click(TObject* Sender);
    void mmSymbolAufloesenClick(TObject* Sender);
    // Group storage: the selection frame's members go into the label printing window's store panel,
    // and come back onto the sheet. The menu items stay hidden.
    void mmAuslagernClick(TObject* Sender);
    void mmEinlagernClick(TObject* Sender);
    // The label printing window's store panel; nullptr while that window is not open.
    static TLabelContainer* GroupStore();
    void mmVorlageeinfuegenClick(TObject* Sender);
    void HelpClick(TObject* Sender);
    void Info1Click(TObject* Sender);

    // ---- clipboard ----
    void CopyToClipboard(bool cut);
    void ClearClipboard();

    // The view menu's check marks from the present state.
    void SyncViewChecks();
    void ShowTemplateNotice();

private:
    void BuildToolBar();
    void BuildMenus();
    void BuildPopups();
    void AddToolButton(TSpeedButton& button, const std::string& name, const std::string& caption, int tag,
                       int left, int top, int width);
    // Objects and frame after any change of selection: the property subject and "Symbol auflösen".
    void AfterSelectionChange();
    int FScrollX = 0;
    bool FScaled = false;
    int FScrollY = 0;
};

// The one designer window while it exists.
extern TMaskenEditor* MaskenEditor;

// The label printing window's "Maskeneditor": creates the property dialog and the designer, loads the
// design, offers a template for an empty sheet, shows the designer modally and frees both.
void RunMaskenEditor(TForm* owner);
