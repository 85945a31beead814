// The world atlas: map view slot 1 at full size in a modal window, with scroll, rotation, zoom,
// projection and layer controls, a live readout of the point under the pointer and, when opened from
// the main menu, the DXCC entity list on the left. Modes: 0 from LogCheck (plain atlas), 1 from the
// QSO entry window (starts on the QSO being entered; Esc closes at once), 2 from the main menu (entity
// list; the calling window is hidden meanwhile and takes over the atlas's bounds afterwards).
#pragma once

#include "components/kdbrow.h"
#include "datafiles/records.h"
#include "maps/atlasinfo.h"
#include "maps/mapdraw.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/timers.h"
#include "refdata/prefixedit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QObject;

constexpr int AtlasSlot = 1;

// What the QSO entry window hands to the atlas of mode 1.
struct TAtlasEntryQso {
    std::string Call;
    std::string Locator;
    std::string Iota;
    std::string Dxcc;
    std::string OwnLocator; // the entry's own-locator field
    TPrefixRecord Entity{};
    bool OlderFormat = false; // the entry edits a QSO of an older-format logbook
};

class TKarteGrossForm : public TForm {
public:
    explicit TKarteGrossForm(uint8_t openingMode = 0);
    ~TKarteGrossForm() override;

    // Picture strip and its menu labels.
    TPaintBox Image2{this};
    TLabel MenueBeenden{this};
    TLabel menueFarbe{this};
    TLabel MenueDXCC{this};
    TLabel MenueLand{this};
    TLabel MenuePrefix{this};
    TLabel MenueIOTA{this};
    TLabel menueLighthouse{this};
    TLabel MenueLocator{this};
    TLabel menueOrteWelt{this};
    TLabel menueOrteDL{this};
    TLabel lHinweis{this};
    TLabel lUtils{this};
    TLabel lCall{this};
    // Bottom panel.
    TPanel panelUnten{this};
    TSpeedButton btnMoveLeft{&panelUnten};
    TSpeedButton btnMoveLeftMore{&panelUnten};
    TSpeedButton btnMoveTop{&panelUnten};
    TSpeedButton btnMoveTopMore{&panelUnten};
    TSpeedButton btnMoveBottom{&panelUnten};
    TSpeedButton btnMoveBottomMore{&panelUnten};
    TSpeedButton btnMoveRight{&panelUnten};
    TSpeedButton btnMoveRightMore{&panelUnten};
    TLabel lDrehen{&panelUnten};
    TSpeedButton btnDrehLeft{&panelUnten};
    TSpeedButton btnDrehLeftMore{&panelUnten};
    TSpeedButton btnDrehTop{&panelUnten};
    TSpeedButton btnDrehTopMore{&panelUnten};
    TSpeedButton btnDrehBottom{&panelUnten};
    TSpeedButton btnDrehBottomMore{&panelUnten};
    TSpeedButton btnDrehRight{&panelUnten};
    TSpeedButton btnDrehRightMore{&panelUnten};
    TSpeedButton btnZoomLinse{&panelUnten};
    TSpeedButton btnZoomRect{&panelUnten};
    TSpeedButton btnZoomVoll{&panelUnten};
    TSpeedButton btnZoomminus{&panelUnten};
    TLabel lZoomecht{&panelUnten};
    TProgressBar karteprogress{&panelUnten};
    TCheckBox btnGradnetz{&panelUnten};
    TCheckBox btnLocator{&panelUnten};
    TCheckBox btnCQ{&panelUnten};
    TCheckBox btnITU{&panelUnten};
    TCheckBox btnPolitisch{&panelUnten};
    TCheckBox btnPhysis{&panelUnten};
    TCheckBox btnDL{&panelUnten};
    TCheckBox btnOrte{&panelUnten};
    TCheckBox btnPrefix{&panelUnten};
    TCheckBox btnLighthouse{&panelUnten};
    TCheckBox btnFlaggenD{&panelUnten};
    TCheckBox btnLocStat{&panelUnten};
    TCheckBox btnGrayline{&panelUnten};
    TComboBox combowie{&panelUnten};
    TPanel panelangaben{&panelUnten};
    TLabel lBreiteText{&panelangaben};
    TLabel lLongitude{&panelangaben};
    TLabel lLaengeText{&panelangaben};
    TLabel lLatitude{&panelangaben};
    TLabel lLocText{&panelangaben};
    TLabel lLocator{&panelangaben};
    TLabel lEntfText{&panelangaben};
    TLabel lEntf{&panelangaben};
    TLabel lBeamText{&panelangaben};
    TLabel lBeam{&panelangaben};
    TLabel lSonneText{&panelangaben};
    TLabel lSonne{&panelangaben};
    // Entity list of mode 2.
    TPanel PanelPrefix{this};
    TkdBrow BrowPrefix{&PanelPrefix};
    TTimer timergrayline;
    TPopupMenu kartemenue;
    TPopupMenu flaggemenue;
    // The zoom box (form coordinates) and the lighthouse name shown by a click.
    TShape ZoomBox{this};
    TShape LighthouseImage{this};

    bool Ready = false;
    bool ZoomLensMode = true;
    uint8_t Mode = 0;
    uint16_t PrefixListLowPos = 0;
    int32_t RightClickX = 0;
    int32_t RightClickY = 0;
    // The user flag whose popup is open (-1 none).
    int32_t SelectedFlag = -1;
    TForm* CallingForm = nullptr;
    // Filled by the entry window before a mode-1 start.
    TAtlasEntryQso EntryQso;
    TPrefixFlagCache SmallFlagCache;

    void InitMapWindow();
    void RedrawMap();
    void ResetZoom();
    void ZoomAt(bool zoomIn, int x, int y);
    void FormResize(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void HideSidePanels();
    void ScaleControls(TWinControl& panel, double factor);

    // Scrolling, rotation and zoom buttons.
    void MoveClick(int dx, int dy, bool page);
    void RotateClick(int dx, int dy, bool page);
    void HorzScrollChange(int position);
    void VertScrollChange(int position);
    void btnZoomLinseClick(TObject* Sender);
    void btnZoomRectClick(TObject* Sender);
    void btnZoomVollClick(TObject* Sender);
    void btnZoomminusClick(TObject* Sender);
    void combowieChange(TObject* Sender);
    // Layer boxes.
    void btnPolitischClick(TObject* Sender);
    void btnPhysisClick(TObject* Sender);
    void btnCQClick(TObject* Sender);
    void btnITUClick(TObject* Sender);
    void btnGradnetzClick(TObject* Sender);
    void btnPrefixClick(TObject* Sender);
    void btnRedrawOnlyClick(TObject* Sender);
    void btnDLClick(TObject* Sender);
    // Popups.
    void KleineFlaggeSetzenClick(TObject* Sender);
    void FlaggeEigenschaftenClick(TObject* Sender);
    void FlaggeLoeschenClick(TObject* Sender);
    // Opens the flag popup for a user flag of view 1 (screen position).
    void ShowFlagMenu(int32_t flagNumber, int screenX, int screenY);
    void MenueDatenMouseMove(TLabel& label);

    // Pointer, QSO view and entity list.
    void MapMouseDown(bool leftButton, int X, int Y);
    void MapMouseMove(bool leftHeld, int X, int Y);
    void MapMouseUp(int X, int Y);
    void UpdateReadout(int X, int Y);
    void CenterOnEntryQso();
    void ShowPrefixList(uint16_t key);
    void ShowSelectedPrefix(bool check, bool quiet);
    void PrefixSearchEnter();
    void PrefixLabelClick(int32_t tag);

    // The window's opening mode; decides the caption of "zurück".
    uint8_t OpeningMode() const { return FOpeningMode; }
    // The day of the year the sun line is computed for (tests set it; 0: today).
    int SunDay = 0;

    // Hooks of the flag windows and the colour palette; while missing their commands do nothing.
    // Runs the flag dialog for a new flag at the view point; true on OK.
    static inline bool (*NewUserFlagHook)(TKarteGrossForm& atlas, int x, int y) = nullptr;
    // Runs the flag dialog for the flag record now in the QVFD buffer; true on OK.
    static inline bool (*EditUserFlagHook)(TKarteGrossForm& atlas, int32_t flagNumber) = nullptr;
    // Suspends or resumes the waving of view 1's flags while a dialog is open.
    static inline void (*SuspendFlagAnimationHook)(bool suspend) = nullptr;
    static inline void (*ColourPaletteHook)() = nullptr;
    // Set while an entity search runs, so the cluster poll leaves its input alone.
    static inline bool* ClusterPollLock = nullptr;

private:
    TMapDrawControls DrawControls();
    bool Dl() const;
    void LayerSetup();
    void WireMapEvents();
    void SetLocked(TCheckBox& box, bool checked);
    void SetLowPosition(uint16_t key, const std::string& lowKey);
    void SetFlagsLayer();
    uint8_t FOpeningMode;
    bool FPrefixOpen = false;
    bool FClosing = false;
    TAtlasBox FBox;
    bool FBoxShown = false;
    std::vector<QObject*> FFilters;
};

// The open atlas, nullptr while none is open.
extern TKarteGrossForm* KarteGrossForm;

// Opens the atlas modally and returns when it is closed and freed. entry is read in mode 1.
void ShowWorldAtlas(uint8_t mode, TForm* callingForm, const TAtlasEntryQso* entry = nullptr);
