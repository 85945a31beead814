/*
 * Builds and runs the DX cluster window: the line browser with its page and channel buttons, a map
 * with spot markers and the worked/confirmed table. Moving the browser's cursor reads the line
 * into a shared buffer, from which RefreshStatTable derives the entity, loads its matrix and asks
 * for a repaint; the drawing itself happens in CLStatBoxPaint. The cluster link reaches the window
 * only through the hooks set by InstallClusterWindowHooks, which look it up in ClusterBrow and do
 * without it when that is null. Opened from the entry window it stays alive hidden between uses,
 * from any other caller it runs modal and is destroyed on return.
 */
#include "cluster/clusterwin.h"

#include "cluster/clusteralarm.h"
#include "cluster/clusterbrowser.h"
#include "cluster/clusterlink.h"
#include "cluster/clusterparse.h"
#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dberror.h"
#include "engine/opstring.h"
#include "maps/mapdraw.h"
#include "maps/mapviews.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/keys.h"
#include "stats/statlist.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

// Null while no window exists. The constructor sets it and the destructor clears it, so code
// outside the class must test it before each use.
TClusterBrow* ClusterBrow = nullptr;

namespace {

constexpr int ClusterMapSlot = 8;
constexpr int ClusterHelpTopic = 500100001;
// Buttons with the same group index release one another, so one page button at a time is down.
// btnStart has a group of its own.
constexpr int PageButtonGroup = 1;

// The link's hooks as they were before the window's were put in front of them.
bool (*PreviousLampHook)(TClusterLamp) = nullptr;
void (*PreviousChannelSeenHook)(TClusterChannel) = nullptr;
void (*PreviousFirstPageHook)() = nullptr;
void (*PreviousRefreshHook)() = nullptr;
uint8_t (*PreviousCurrentPageHook)() = nullptr;

// Either of two serial drivers may carry the TNC; one open port is enough.
bool TncUsable() {
    return (ClusterSerial && ClusterSerial->Opened()) || (ClusterVaComm && ClusterVaComm->Active());
}

// Takes 1 or 2. The two arrays are indexed differently: Telnet 1 is entry 1 of
// ClusterChannelStarted but entry 2 of ClusterPortOpen, Telnet 2 is entries 2 and 3.
bool TelnetUsable(int n) {
    const auto& client = n == 1 ? ClusterTelnet1 : ClusterTelnet2;
    return client && ClusterChannelStarted[static_cast<size_t>(n)] &&
           ClusterPortOpen[static_cast<size_t>(n + 1)];
}

// Decides what the connect button does and which lamp a new window starts with. A started channel
// counts here even if its port is not open yet.
bool AnyChannelStarted() {
    for (bool started : ClusterChannelStarted)
        if (started) return true;
    return false;
}

// Same order as LayerCaptions and as the arrays of boxes and widths in the constructor; all four
// are walked with one index.
const char* const LayerNames[] = {"btnDL",        "btnPrefix", "btnOrte",    "btnGradnetz",
                                  "btnLocator",   "btnITU",    "btnCQ",      "btnLighthouse",
                                  "btnPolitisch", "btnPhysis", "btnFlaggenD"};
// "Pr\xE4" and "fix" are separate literals because a hex escape takes in every hex digit that
// follows, and the 'f' would become part of it.
const char* const LayerCaptions[] = {"nur DL",
                                     "Pr\xE4"
                                     "fix",
                                     "Orte",
                                     "Grd",
                                     "Loc",
                                     "ITU",
                                     "CQ",
                                     "LGT",
                                     "polit.",
                                     "phys.",
                                     "kl.Flaggen"};

} // namespace

// The coloured layout's own form colour applies only with preset 0; any other choice gets the
// default cluster background.
TColor ClusterSchemeBackground() {
    return ColouredLayoutOption && LayoutPreset == 0 ? FormColour : DefaultClusterBackground;
}

// Names, captions and fixed sizes are set first, then the events, and FormCreate runs last.
// Positions that depend on the window's width are left to the resize handlers.
TClusterBrow::TClusterBrow(TForm* caller) : Caller(caller) {
    SetName("ClusterBrow");
    SetCaption("DX Cluster");
    SetClientSize(1060, 720);
    SetKeyPreview(true);

    // Page buttons and the window's commands.
    panelButtons.SetName("panelButtons");
    panelButtons.SetBevelOuter(bvNone);
    struct TPageDef {
        TSpeedButton* Button;
        const char* Name;
        const char* Caption;
        int Width;
    };
    const TPageDef pages[] = {
        {&btnMonitor, "btnMonitor", "&Monitor", 78},
        {&btnTX, "btnTX", "&TX", 50},
        {&btnDXSpot, "btnDXSpot", "D&X-Spot", 74},
        {&btnAlarm, "btnAlarm", "Ala&rm", 62},
        {&btnANNWWV, "btnANNWWV", "ANN/&WWV", 84},
        {&btnSucheunsichtbar, "btnSucheunsichtbar", "unsichtbar", 10},
    };
    // Each button takes its width plus 2. Starting at 4, the six widths bring x to 374.
    int x = 4;
    for (const TPageDef& p : pages) {
        p.Button->SetName(p.Name);
        p.Button->SetCaption(p.Caption);
        p.Button->SetGroupIndex(PageButtonGroup);
        p.Button->SetBounds(x, 4, p.Width, 26);
        x += p.Width + 2;
    }
    btnSucheunsichtbar.Hide();
    // Takes back the width 10 plus gap 2 of the hidden search button, so x is 362 and the pause
    // button stands at 370.
    x -= 12;
    btnStop.SetName("btnStop");
    btnStop.SetCaption("Stop");
    btnStop.SetBounds(x + 8, 4, 56, 26);
    // Shares its place with btnStop; one of the two is visible at a time. This one shows the
    // paused state as a pressed "Stop".
    btnStart.SetName("btnStart");
    btnStart.SetCaption("Stop");
    btnStart.SetGroupIndex(2);
    // A group of one button can only be released again when all of the group may be up.
    btnStart.SetAllowAllUp(true);
    btnStart.SetBounds(x + 8, 4, 56, 26);
    btnSimulation.SetName("btnSimulation");
    btnSimulation.SetCaption("Simulation");
    btnSimulation.SetBounds(x + 70, 4, 100, 26);
    struct TButtonDef {
        TButton* Button;
        const char* Name;
        const char* Caption;
        int Width;
    };
    const TButtonDef commands[] = {
        {&btnLoeschen, "btnLoeschen", "L\xF6schen", 70},
        {&btnSuche, "btnSuche", "Suche", 60},
        {&btnDX, "btnDX", "Spot-Archiv", 90},
        {&btnWWV, "btnWWV", "WWV-Archiv", 90},
        {&btnSetup, "btnSetup", "Setup", 60},
        {&btnEnde, "btnEnde",
         "Schlie\xDF"
         "en",
         76},
        {&btnHilfe, "btnHilfe", "Hilfe", 56},
    };
    // The left edge is a placeholder; panelButtonsResize lines the buttons up from the right.
    for (const TButtonDef& b : commands) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->SetBounds(0, 4, b.Width, 26);
    }

    // Connection, channel choice and the text line.
    panelChannel.SetName("panelChannel");
    panelChannel.SetBevelOuter(bvNone);
    btnTrennen.SetName("btnTrennen");
    btnTrennen.SetCaption("Verbinden");
    btnTrennen.SetBounds(4, 4, 84, 24);
    shapeTrennen.SetName("shapeTrennen");
    shapeTrennen.SetShape(stCircle);
    shapeTrennen.SetBrush(TBrush{clRed, bsSolid});
    shapeTrennen.SetBounds(94, 8, 16, 16);
    labeltrennen.SetName("labeltrennen");
    labeltrennen.SetCaption("getrennt");
    labeltrennen.SetBounds(114, 9, 70, 16);
    rMonitorTNC.SetName("rMonitorTNC");
    rMonitorTNC.SetCaption("TNC");
    rMonitorTNC.SetBounds(190, 8, 56, 18);
    rMOnitorTelnet1.SetName("rMOnitorTelnet1");
    rMOnitorTelnet1.SetCaption("Telnet 1");
    rMOnitorTelnet1.SetBounds(250, 8, 76, 18);
    rMonitorTelnet2.SetName("rMonitorTelnet2");
    rMonitorTelnet2.SetCaption("Telnet 2");
    rMonitorTelnet2.SetBounds(330, 8, 76, 18);
    panelclustertext.SetName("panelclustertext");
    panelclustertext.SetBevelOuter(bvNone);
    Label1.SetName("Label1");
    Label1.SetCaption("Eingabe Text oder TNC-Kdo.:");
    Label1.SetBounds(4, 9, 170, 16);
    eClusterTextListe.SetName("eClusterTextListe");
    btnHoleMacro.SetName("btnHoleMacro");
    btnHoleMacro.SetCaption("F12:");
    btnClustertextsenden.SetName("btnClustertextsenden");
    btnClustertextsenden.SetCaption("absenden");

    Brow.SetName("Brow");

    // The lower area: map on the left, statistics on the right.
    panelUnten.SetName("panelUnten");
    panelUnten.SetBevelOuter(bvNone);
    panelKarte.SetName("panelKarte");
    panelKarte.SetBevelOuter(bvLowered);
    panelKarteOben.SetName("panelKarteOben");
    panelKarteOben.SetBevelOuter(bvNone);
    TCheckBox* layers[] = {&btnDL, &btnPrefix,     &btnOrte,      &btnGradnetz, &btnLocator, &btnITU,
                           &btnCQ, &btnLighthouse, &btnPolitisch, &btnPhysis,   &btnFlaggenD};
    // Small captions, so that the row fits half a window.
    const int layerWidths[] = {50, 48, 42, 38, 36, 34, 32, 38, 44, 42, 70};
    // The widths add up to 474, so x ends at 476 and the zoom label stands at 480.
    x = 2;
    for (size_t i = 0; i < std::size(layers); ++i) {
        layers[i]->SetName(LayerNames[i]);
        layers[i]->SetCaption(LayerCaptions[i]);
        layers[i]->Font().SetSize(7);
        layers[i]->SetBounds(x, 2, layerWidths[i], 18);
        x += layerWidths[i];
    }
    lzoomecht.SetName("lzoomecht");
    lzoomecht.SetBounds(x + 4, 4, 50, 16);
    panelKarteMitte.SetName("panelKarteMitte");
    panelKarteMitte.SetBevelOuter(bvNone);
    struct TMoveDef {
        TSpeedButton* Button;
        const char* Name;
        const char* Caption;
        int Dx, Dy;
        bool Page;
    };
    const TMoveDef moves[] = {
        {&btnMoveLeft, "btnMoveLeft", "<", -1, 0, false},
        {&btnMoveTop, "btnMoveTop", "^", 0, -1, false},
        {&btnMoveRight, "btnMoveRight", ">", 1, 0, false},
        {&btnMoveBottom, "btnMoveBottom", "v", 0, 1, false},
        {&btnMoveLeftMore, "btnMoveLeftMore", "<<", -1, 0, true},
        {&btnMoveTopMore, "btnMoveTopMore", "^^", 0, -1, true},
        {&btnMoveRightMore, "btnMoveRightMore", ">>", 1, 0, true},
        {&btnMoveBottomMore, "btnMoveBottomMore", "vv", 0, 1, true},
    };
    for (const TMoveDef& m : moves) {
        m.Button->SetName(m.Name);
        m.Button->SetCaption(m.Caption);
        m.Button->SetFlat(true);
        m.Button->Hide();
        // Copied out of the table, because the handler outlives both the loop variable and the
        // local array.
        const int dx = m.Dx, dy = m.Dy;
        const bool page = m.Page;
        m.Button->OnClick = [this, dx, dy, page](TObject*) { PanMap(dx, dy, page); };
    }
    SetHint(btnMoveLeft, "etwas nach links");
    SetHint(btnMoveLeftMore, "Seite nach links");
    SetHint(btnMoveRight, "etwas nach rechts");
    SetHint(btnMoveRightMore, "Seite nach rechts");
    SetHint(btnMoveTop, "etwas nach oben");
    SetHint(btnMoveTopMore, "Seite nach oben");
    SetHint(btnMoveBottom, "etwas nach unten");
    SetHint(btnMoveBottomMore, "Seite nach unten");

    paneluntenrechts.SetName("paneluntenrechts");
    paneluntenrechts.SetBevelOuter(bvLowered);
    panelStat.SetName("panelStat");
    panelStat.SetBevelOuter(bvNone);
    pcStat.SetName("pcStat");
    tsDXCC.SetCaption("DXCC");
    tsWAE.SetCaption("WAE");
    tsWAZ.SetCaption("WAZ");
    tsIOTA.SetCaption("IOTA");
    TLabel* statLabels[] = {&lStatDXCC, &lStatWAE, &lStatCQ, &lStatIOTA};
    const char* statLabelNames[] = {"lStatDXCC", "lStatWAE", "lStatCQ", "lStatIOTA"};
    for (size_t i = 0; i < 4; ++i) {
        statLabels[i]->SetName(statLabelNames[i]);
        statLabels[i]->SetBounds(6, 3, 400, 16);
        statLabels[i]->Font().SetStyle(fsBold);
    }
    CLStatBox.SetName("CLStatBox");
    panelStatUnten.SetName("panelStatUnten");
    panelStatUnten.SetBevelOuter(bvNone);
    pgruen.SetName("pgruen");
    pgruen.SetBevelOuter(bvNone);
    pgruen.SetBounds(4, 8, 12, 12);
    lgruen.SetCaption("= gearbeitet");
    lgruen.SetBounds(20, 6, 80, 16);
    prot.SetName("prot");
    prot.SetBevelOuter(bvNone);
    prot.SetBounds(104, 8, 12, 12);
    lrot.SetCaption("= best\xE4tigt");
    lrot.SetBounds(120, 6, 80, 16);
    btnStatListe.SetName("btnStatListe");
    btnStatListe.SetCaption("Liste");
    btnStatSetup.SetName("btnStatSetup");
    btnStatSetup.SetCaption("Optionen");

    // Events.
    OnShow = BindEvent(this, &TClusterBrow::FormShow);
    OnClose = BindEvent(this, &TClusterBrow::FormClose);
    OnKeyDown = BindEvent(this, &TClusterBrow::FormKeyDown);
    OnResize = BindEvent(this, &TClusterBrow::FormResize);
    btnMonitor.OnClick = BindEvent(this, &TClusterBrow::btnMonitorClick);
    btnTX.OnClick = BindEvent(this, &TClusterBrow::btnTXClick);
    // Shares the TX handler, which tells the hidden button by its Sender and does not change the
    // page for it.
    btnSucheunsichtbar.OnClick = BindEvent(this, &TClusterBrow::btnTXClick);
    btnDXSpot.OnClick = BindEvent(this, &TClusterBrow::btnDXSpotClick);
    btnAlarm.OnClick = BindEvent(this, &TClusterBrow::btnAlarmClick);
    btnANNWWV.OnClick = BindEvent(this, &TClusterBrow::btnANNWWVClick);
    btnStop.OnClick = BindEvent(this, &TClusterBrow::btnStopClick);
    btnStart.OnClick = BindEvent(this, &TClusterBrow::btnStartClick);
    btnLoeschen.OnClick = BindEvent(this, &TClusterBrow::btnLoeschenClick);
    btnSuche.OnClick = BindEvent(this, &TClusterBrow::btnSucheClick);
    btnDX.OnClick = BindEvent(this, &TClusterBrow::btnDXClick);
    btnWWV.OnClick = BindEvent(this, &TClusterBrow::btnWWVClick);
    btnSetup.OnClick = BindEvent(this, &TClusterBrow::btnSetupClick);
    btnEnde.OnClick = BindEvent(this, &TClusterBrow::btnEndeClick);
    btnHilfe.OnClick = BindEvent(this, &TClusterBrow::btnHilfeClick);
    btnSimulation.OnClick = BindEvent(this, &TClusterBrow::btnSimulationClick);
    btnTrennen.OnClick = BindEvent(this, &TClusterBrow::btnTrennenClick);
    btnHoleMacro.OnClick = BindEvent(this, &TClusterBrow::btnHoleMacroClick);
    btnClustertextsenden.OnClick = BindEvent(this, &TClusterBrow::btnClustertextsendenClick);
    btnStatSetup.OnClick = BindEvent(this, &TClusterBrow::btnStatSetupClick);
    btnStatListe.OnClick = BindEvent(this, &TClusterBrow::btnStatListeClick);
    rMonitorTNC.OnClick = BindEvent(this, &TClusterBrow::rMonitorTNCClick);
    rMOnitorTelnet1.OnClick = BindEvent(this, &TClusterBrow::rMOnitorTelnet1Click);
    // Both Telnet buttons use one handler; it picks the label text by Sender.
    rMonitorTelnet2.OnClick = BindEvent(this, &TClusterBrow::rMOnitorTelnet1Click);
    eClusterTextListe.OnEnter = BindEvent(this, &TClusterBrow::eClusterTextListeEnter);
    eClusterTextListe.OnExit = BindEvent(this, &TClusterBrow::eClusterTextListeExit);
    eClusterTextListe.OnKeyDown = BindEvent(this, &TClusterBrow::eClusterTextListeKeyDown);
    panelButtons.OnResize = BindEvent(this, &TClusterBrow::panelButtonsResize);
    panelclustertext.OnResize = BindEvent(this, &TClusterBrow::panelclustertextResize);
    panelKarteMitte.OnResize = BindEvent(this, &TClusterBrow::panelKarteMitteResize);
    pcStat.OnChange = BindEvent(this, &TClusterBrow::pcStatChange);
    CLStatBox.OnPaint = BindEvent(this, &TClusterBrow::CLStatBoxPaint);
    for (TCheckBox* box : layers)
        box->OnClick = [this](TObject* sender) {
            // InitClusterMap holds RedrawLock while it presets the boxes, so the map is not
            // redrawn once per box.
            if (!MapViewExists(ClusterMapSlot) || MapViews[ClusterMapSlot].RedrawLock) return;
            // Only "nur DL" changes the area shown and needs a new zoom; the other layers are
            // drawn over the same view.
            if (sender == &btnDL) MapZoomToFit(ClusterMapSlot, btnDL.Checked(), &lzoomecht);
            RedrawClusterMap();
        };
    Brow.OnBuildRow = BindEvent(this, &TClusterBrow::BrowBuildRow);
    Brow.OnSetHeaderFooter = BindEvent(this, &TClusterBrow::BrowSetHeaderFooter);
    Brow.OnInitSortList = BindEvent(this, &TClusterBrow::BrowInitSortList);
    Brow.OnSortList2Key = [this](int page, std::string& low, std::string& high) {
        return BrowSortList2Key(page, low, high);
    };
    Brow.OnBrowColWidths = [this](int column) { return BrowBrowColWidths(column); };
    Brow.OnBrowEnter = BindEvent(this, &TClusterBrow::BrowBrowEnter);
    Brow.OnBrowDoppelKlick = BindEvent(this, &TClusterBrow::BrowBrowEnter);
    // The browser moves its cursor in its own grid handlers; the statistics follow after them.
    const auto keyDown = Brow.Grid.OnKeyDown;
    Brow.Grid.OnKeyDown = [this, keyDown](TObject* sender, uint16_t& key, TShiftState shift) {
        // Remembered beforehand, since the browser's handler gets the key by reference and may set
        // it to 0.
        const uint16_t pressed = key;
        if (keyDown) keyDown(sender, key, shift);
        if (pressed == VK_UP || pressed == VK_DOWN || pressed == VK_PRIOR || pressed == VK_NEXT ||
            pressed == VK_HOME || pressed == VK_END)
            BrowCursorMoved();
    };
    const auto mouseDown = Brow.Grid.OnMouseDown;
    Brow.Grid.OnMouseDown = [this, mouseDown](TObject* sender, TMouseButton button, TShiftState shift, int x,
                                              int y) {
        if (mouseDown) mouseDown(sender, button, shift, x, y);
        BrowCursorMoved();
    };
    const auto wheel = Brow.Grid.OnMouseWheel;
    Brow.Grid.OnMouseWheel = [this, wheel](TObject* sender, TShiftState shift, int delta, bool& handled) {
        if (wheel) wheel(sender, shift, delta, handled);
        BrowCursorMoved();
    };

    // Set before FormCreate, which may connect the cluster: hooks called from there must already
    // find the window. The controls they touch are complete at this point.
    ClusterBrow = this;
    FormCreate(this);
}

TClusterBrow::~TClusterBrow() {
    // RefreshStatTable and BrowCursorMoved return at once from here on.
    Destroyed = true;
    // The controls go one by one; none of their events may reach the window meanwhile.
    pcStat.OnChange = nullptr;
    CLStatBox.OnPaint = nullptr;
    panelButtons.OnResize = nullptr;
    panelclustertext.OnResize = nullptr;
    panelKarteMitte.OnResize = nullptr;
    OnResize = nullptr;
    // The markers are children of the map panel and hold running blink timers, so they go first,
    // while the panel still exists.
    LoescheShapes();
    if (MapViewExists(ClusterMapSlot)) FreeMapView(ClusterMapSlot);
    // Runs while ClusterBrow still points here and the controls are alive, so a hook called during
    // the disconnect has something valid to work on.
    if (!ClusterSettings.RunInBackground && ClusterSpotFile != nullptr) ClusterDisconnect(false);
    // Reads the widths from the grid and the current key from the browser, so it must come before
    // the members are destroyed.
    SaveColumnWidths();
    if (ClusterBrow == this) ClusterBrow = nullptr;
    // The window of the main menu gives the screen back to its caller.
    if (Caller != nullptr && !FromEntryWindow()) {
        // A maximized window hands over its state but not its size; otherwise the caller takes
        // over state, position and size.
        if (WindowState() == wsMaximized) {
            Caller->SetBounds(0, 0, Caller->Width(), Caller->Height());
            Caller->SetWindowState(wsMaximized);
        } else {
            Caller->SetWindowState(WindowState());
            Caller->SetBounds(Left(), Top(), Width(), Height());
        }
        Caller->Show();
    }
}

// The caller's class name separates the two ways of use. With the entry window the caller stays
// visible, closing only hides this window and spots can be transferred; ShowClusterWindow makes
// the same test.
bool TClusterBrow::FromEntryWindow() const {
    return Caller != nullptr && Caller->ClassName() == "TLogEingabeZX";
}

// ---- creation and layout ----

void TClusterBrow::FormCreate(TObject*) {
    LastSentText.clear();
    // Must precede the colours, fonts and the automatic start below, which use the loaded
    // settings.
    ClusterLoadSetup(false);
    // The setup's own background, when it has one, replaced the scheme's while it was loaded.
    SetColor(static_cast<TColor>(ClusterDisplayColours.Background != 0 ? ClusterDisplayColours.Background
                                                                       : DefaultClusterBackground));
    TDbFile* file = ClusterSpotFile;
    // With the TNC connected on channel '1' the browser opens on key 8 limited to "1".."1";
    // otherwise on key 1 with empty limits.
    const bool txPage = TncConnected && TncChannelChar == '1';
    try {
        Brow.OpenOnFile(file, txPage ? 8 : 1, 0, 0, txPage ? "1" : "", txPage ? "1" : "");
    } catch (...) {
        // A failed open does not stop the window from being built; its status is cleared so that
        // later reads do not take it for their own.
        DbShellStatus = 0;
    }
    if (ClusterSettings.StartAutomatically) ClusterConnect();
    Brow.LastPage();
    Brow.SortCombo.Hide();
    Brow.SortLabel.Hide();
    Brow.SearchEdit.Hide();
    Brow.SearchEdit.SetEnabled(false);
    Brow.SearchImage.Hide();

    Brow.Grid.Font().SetName("ARIAL");
    Brow.Grid.Font().SetSize(10);
    // 1.3 times the font height, rounded: a height of 16 gives 20.8, plus 0.5 is 21.3, cut to 21.
    Brow.Grid.SetDefaultRowHeight(
        std::max(1, static_cast<int>(1.3 * QFontMetrics(Brow.Grid.Font().ToQFont()).height() + 0.5)));
    if (ClusterDisplayFonts.Sizes[0] > 0) Brow.Grid.Font().SetSize(ClusterDisplayFonts.Sizes[0]);

    // ClusterPaused belongs to the link and outlives the window, so one opened during a pause must
    // show the pressed button from the start.
    btnStop.SetVisible(!ClusterPaused);
    btnStart.SetVisible(ClusterPaused);
    btnStart.SetDown(ClusterPaused);
    Brow.Grid.OnDrawCell = [this](TObject*, int col, int row, const TRect& rect, TGridDrawState) {
        DrawCell(col, row, rect);
    };
    const TColor back = Color();
    for (TPanel* p : {&Brow.TitlePanel, &Brow.BottomPanel, &panelButtons, &panelChannel, &panelUnten})
        p->SetColor(back);

    // Order matters: InitStatTable sets StatEnabled, without which the refresh inside FormResize
    // does nothing, and FormResize gives the map panel its size before InitClusterMap fits a view
    // into it.
    InitStatTable();
    FormResize(this);
    InitClusterMap();
    panelButtonsResize(this);
    btnHoleMacro.Show();
    eClusterTextListe.Show();

    // The first running channel wins, in the order TNC, Telnet 1, Telnet 2. UpdateChannelChoice
    // then takes the check off again if the channel turns out not to be usable.
    if (ClusterChannelStarted[0])
        rMonitorTNC.SetChecked(true);
    else if (ClusterChannelStarted[1] && ClusterPortOpen[2])
        rMOnitorTelnet1.SetChecked(true);
    else if (ClusterChannelStarted[2] && ClusterPortOpen[3])
        rMonitorTelnet2.SetChecked(true);
    UpdateChannelChoice();
    SetLamp(AnyChannelStarted() ? static_cast<int>(TClusterLamp::Connected)
                                : static_cast<int>(TClusterLamp::Disconnected));
    RefreshStatTable();
}

// Lays out the whole window from its client size. FInResize stops the nested call that scaling or
// moving the form can cause; without it the layout would start over from within itself.
void TClusterBrow::FormResize(TObject*) {
    if (FInResize) return;
    FInResize = true;
    ScaleFormToScreen(*this, FScaleDone, FScaleFactor);
    const int w = ClientWidth(), h = ClientHeight();
    panelButtons.SetBounds(0, 0, w, 34);
    panelChannel.SetBounds(0, 34, w, 32);
    panelclustertext.SetBounds(410, 0, std::max(100, w - 410), 32);
    // Two fifths of the height, between 200 and 330. At 720 the lower area gets 288 and the
    // browser 720 - 66 - 288 = 366.
    const int lower = std::clamp(h * 2 / 5, 200, 330);
    Brow.SetBounds(0, 66, w, std::max(60, h - 66 - lower));
    panelUnten.SetBounds(0, h - lower, w, lower);
    // Integer half; with an odd width the map on the left gets the extra pixel.
    const int half = w / 2;
    panelKarte.SetBounds(0, 0, w - half, lower);
    paneluntenrechts.SetBounds(w - half, 0, half, lower);
    panelKarteOben.SetBounds(2, 2, w - half - 4, 22);
    panelKarteMitte.SetBounds(2, 24, w - half - 4, lower - 26);
    // Makes the next paint choose the table's font again, since the box may now hold a larger or
    // need a smaller one.
    StatLayoutPending = true;
    PlaceStatPanel(half, lower);
    FInResize = false;
    // These run after the guard is lifted because they work on the finished sizes;
    // RefreshStatTable also causes the repaint that uses the new layout.
    panelButtonsResize(this);
    RedrawClusterMap();
    RefreshStatTable();
}

// Places the command buttons from the right edge inwards, so the list starts with the rightmost.
// With a width of 1060: btnHilfe 994, btnEnde 918, btnSetup 858, btnDX 768, btnSuche 708,
// btnLoeschen 638.
void TClusterBrow::panelButtonsResize(TObject*) {
    int right = panelButtons.Width() - 10;
    for (TButton* b : {&btnHilfe, &btnEnde, &btnSetup, &btnDX, &btnSuche, &btnLoeschen}) {
        right -= b->Width();
        b->SetLeft(right);
    }
    // Not in the loop because it lies exactly over btnDX, which has the same width.
    btnWWV.SetLeft(btnDX.Left());
    // Only one archive button at a time shares that place; the spot archive until a page says.
    if (btnDX.Visible() && btnWWV.Visible()) btnWWV.Hide();
}

// Works from the right as well; the input box takes what is left between label and send button. At
// width 650 the macro button stands at 595, the send button at 510, and the box runs from 178 with
// a width of 312.
void TClusterBrow::panelclustertextResize(TObject*) {
    const int w = panelclustertext.Width();
    btnHoleMacro.SetBounds(w - 5 - 50, 4, 50, 24);
    btnClustertextsenden.SetBounds(btnHoleMacro.Left() - 5 - 80, 4, 80, 24);
    const int left = Label1.Left() + Label1.Width() + 4;
    eClusterTextListe.SetBounds(left, 5, std::max(40, btnClustertextsenden.Left() - left - 20), 22);
}

void TClusterBrow::FormShow(TObject*) {
    panelUnten.Show();
    // Each showing starts on the monitor page; FormActivate may replace it with the page the entry
    // window asks for.
    btnMonitorClick(this);
    FormResize(this);
    RefreshStatTable();
    if (!FromEntryWindow()) {
        // The main menu's window gives up the screen while this one is open; the destructor shows
        // it again.
        if (Caller != nullptr) Caller->Hide();
        return;
    }
    RedrawClusterMap();
    FormActivate(this);
}

void TClusterBrow::FormActivate(TObject*) {
    if (!FromEntryWindow() || EntryClusterPageHook == nullptr) return;
    const int page = EntryClusterPageHook(*Caller);
    // Pages count from 1 to 5 in the order of the array below. Zero or less means no request, and
    // numbers above 5 are ignored too.
    if (page <= 0) return;
    TSpeedButton* buttons[] = {&btnMonitor, &btnTX, &btnDXSpot, &btnAlarm, &btnANNWWV};
    // A page already shown is not clicked again, so the browser is not repositioned.
    if (page - 1 < static_cast<int>(std::size(buttons)) && !buttons[page - 1]->Down())
        buttons[page - 1]->Click();
}

// For the entry window closing only hides: ShowClusterWindow shows the same object again, and
// FreeClusterWindow is what destroys it. In the modal case the default action stands.
void TClusterBrow::FormClose(TObject*, TCloseAction& Action) {
    if (!FromEntryWindow()) return;
    Action = caHide;
    if (EntryWindowClosedHook != nullptr) EntryWindowClosedHook(*Caller);
}

// KeyPreview lets the form see F12 before the focused control; setting Key to 0 keeps that control
// from handling it too.
void TClusterBrow::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_F12) {
        Key = 0;
        btnHoleMacroClick(this);
    }
}

// ---- browser ----

void TClusterBrow::BrowBuildRow(RowRec& RR) {
    ClusterBrowBuildRow(RR, Brow);
}

void TClusterBrow::BrowSetHeaderFooter() {
    ClusterBrowSetHeaderFooter(Brow, true, ChosenChannel());
}

void TClusterBrow::BrowInitSortList() {
    ClusterBrowInitSortList(Brow);
}

// Called by the browser to turn a page into a key and its limits. When a Telnet button is enabled,
// the monitor page becomes the channel page, which shows the chosen channel instead of the general
// monitor. The widths are saved first, while the old key is still current.
int TClusterBrow::BrowSortList2Key(int Page, std::string& LowKey, std::string& HighKey) {
    SaveColumnWidths();
    const TClusterChannel channel = ChosenChannel();
    if (Page == ClusterPageMonitor && (rMOnitorTelnet1.Enabled() || rMonitorTelnet2.Enabled()))
        Page = ClusterPageChannel;
    return ClusterBrowSortList2Key(Brow, Page, LowKey, channel, HighKey);
}

// Keys 1 and 9 return 0 for each column. With ShowSource, column 1 is the source symbol at a fixed
// 24, and the stored widths shift by one: column 2 asks for stored width 1.
int TClusterBrow::BrowBrowColWidths(int Column) {
    const uint16_t key = Brow.GetKeyNr();
    if (key == 1 || key == 9) return 0;
    if (ClusterSettings.ShowSource) return Column == 1 ? 24 : ClusterColumnWidth(key, Column - 1);
    return ClusterColumnWidth(key, Column);
}

// Stores the operator's column widths under the current key. It must therefore run before the page
// changes, or the old widths would be filed under the new key; the page switches in this class
// call it for that reason.
void TClusterBrow::SaveColumnWidths() {
    if (!Brow.Engine) return;
    const uint16_t key = Brow.GetKeyNr();
    // Keys 1 and 9 have no stored widths, see BrowBrowColWidths.
    if (key < 2 || key > 8) return;
    std::array<uint16_t, 10> widths{};
    // Skips the source column, whose width is fixed, so that stored entry 0 is the same column
    // with and without it.
    const int first = Brow.Grid.FixedCols() + (ClusterSettings.ShowSource ? 1 : 0);
    // At most ten columns are stored; with fewer in the grid the remaining entries stay 0.
    for (int i = 0; i < 10 && first + i < Brow.Grid.ColCount(); ++i)
        widths[static_cast<size_t>(i)] = static_cast<uint16_t>(std::max(0, Brow.Grid.ColWidths(first + i)));
    SaveClusterColumnWidths(key, widths);
}

// Paints each grid cell completely: heading, background, lines, then either the source symbol or
// the text. The colour of a row comes from a code character in front of its first cell, not from
// the database.
void TClusterBrow::DrawCell(int Column, int Row, const TRect& Rect) {
    TStringGrid& grid = Brow.Grid;
    TCanvas& canvas = grid.Canvas();
    const uint16_t key = Brow.GetKeyNr();
    if (Row < grid.FixedRows()) {
        canvas.Brush = TBrush{clBtnFace, bsSolid};
        canvas.FillRect(Rect);
        canvas.Font.Assign(grid.Font());
        canvas.Font.SetStyle(fsBold);
        canvas.Font.SetColor(clBlack);
        canvas.TextRect(Rect, Rect.Left + 2, Rect.Top + 1, grid.Cells(Column, Row));
        return;
    }
    const bool current = Row == grid.Row();
    canvas.Brush = TBrush{current ? clNavy : grid.Color(), bsSolid};
    canvas.FillRect(Rect);
    // Monitor and channel lists have one line switch, the remaining pages another. Both settings
    // are negative, so a set one means no lines.
    const bool lines =
        key == 1 || key == 9 ? !ClusterSettings.NoLinesMonitor : !ClusterSettings.NoLinesOthers;
    if (lines) {
        canvas.Pen = TPen{clSilver, 1, psSolid};
        canvas.MoveTo(Rect.Left, Rect.Bottom - 1);
        canvas.LineTo(Rect.Right, Rect.Bottom - 1);
        canvas.MoveTo(Rect.Right - 1, Rect.Top);
        canvas.LineTo(Rect.Right - 1, Rect.Bottom);
    }
    std::string text = grid.Cells(Column, Row);
    // Read from cell 0 whatever column is being drawn, so that the whole row gets one colour.
    const std::string first = grid.Cells(0, Row);
    const char code = first.empty() ? ' ' : first[0];
    const int c = Column - grid.FixedCols();
    // The code character must not appear on the screen: a cell "1Tel2" is drawn from "Tel2".
    if (c == 0 && !text.empty()) text.erase(0, 1);
    // The source column shows a symbol instead of text. "Tel1" and "Tel2" differ only in the
    // digit, which substr(3) picks out. Any other text leaves the cell empty, as the return below
    // holds for all of them.
    if (c == 0 && key != 1 && key != 9 && ClusterSettings.ShowSource) {
        const int l = Rect.Left, t = Rect.Top;
        if (text == "TNC") {
            canvas.Font.SetName("ARIAL");
            canvas.Font.SetSize(6);
            canvas.Font.SetColor(clGray);
            canvas.Pen = TPen{clGray, 1, psSolid};
            canvas.Brush = TBrush{clSilver, bsSolid};
            canvas.Rectangle(l + 1, t + 3, l + 19, t + 9);
            canvas.Brush = TBrush{clRed, bsSolid};
            canvas.FillRect({l + 3, t + 6, l + 7, t + 8});
            canvas.Brush = TBrush{clLime, bsSolid};
            for (int lx : {7, 11, 15})
                canvas.FillRect({l + lx, t + 6, l + lx + 2, t + 8});
            canvas.Brush.Style = bsClear;
            canvas.TextOut(l + 1, t + 8, "TNC");
        } else if (text == "Tel1" || text == "Tel2") {
            canvas.Font.Assign(grid.Font());
            canvas.Font.SetSize(6);
            canvas.Font.SetColor(clGray);
            canvas.Brush.Style = bsClear;
            canvas.TextOut(l + 11, t + 1, text.substr(3));
            canvas.Brush = TBrush{clTeal, bsSolid};
            canvas.FillRect({l + 1, t + 3, l + 7, t + 9});
            canvas.FillRect({l + 11, t + 11, l + 17, t + 17});
            canvas.Pen = TPen{clBlue, 1, psSolid};
            canvas.MoveTo(l + 4, t + 9);
            canvas.LineTo(l + 4, t + 14);
            canvas.LineTo(l + 11, t + 14);
        }
        return;
    }
    const TClusterDisplayColours& colours = ClusterDisplayColours;
    TColor colour = static_cast<TColor>(colours.TextNormal);
    bool bold = false;
    // Codes '1' to '5' each pick a colour from the setup and all but '3' are bold. Any other code,
    // also the blank of an empty cell, keeps the normal colour.
    switch (code) {
    case '1':
        colour = static_cast<TColor>(colours.TextDx), bold = true;
        break;
    case '2':
        colour = static_cast<TColor>(colours.TextAlarm), bold = true;
        break;
    case '3':
        colour = static_cast<TColor>(colours.TextAnn);
        break;
    case '4':
        colour = static_cast<TColor>(colours.TextDxWindow), bold = true;
        break;
    case '5':
        colour = static_cast<TColor>(colours.TextAlarmWindow), bold = true;
        break;
    default:
        break;
    }
    canvas.Font.Assign(grid.Font());
    canvas.Font.SetStyle(bold ? fsBold : TFontStyles{});
    // White on navy for the current row, since the configured colours are meant for the grid's own
    // background.
    canvas.Font.SetColor(current ? clWhite : colour);
    canvas.Brush.Style = bsClear;
    canvas.TextRect(Rect, Rect.Left + 2, Rect.Top, text);
}

// Runs on Enter and on a double click. The statistics follow in any case; a transfer to the entry
// window happens only when that is the caller, on keys 3 and 4, and with a hook set.
void TClusterBrow::BrowBrowEnter() {
    if (Brow.FetchCurrent() != 0) {
        DbShellStatus = 0;
        return;
    }
    RefreshStatTable();
    const uint16_t key = Brow.GetKeyNr();
    if (!FromEntryWindow() || (key != 3 && key != 4) || SpotToEntryHook == nullptr) return;
    // The previous value is put back at the end rather than false, so a lock already held by an
    // outer call survives.
    const bool locked = ClusterPollLock;
    ClusterPollLock = true;
    // Fetched again under the lock, because the line lives in a shared buffer that may have
    // changed since the first read. It is copied before the hook runs, for the same reason.
    if (Brow.FetchCurrent() == 0) {
        const TClusterLineRec rec = ClusterLineBuffer();
        TClusterSpotTransfer spot;
        spot.FreqMHz = ClusterSpotTransferMHz(GetShortStr(rec.Line, 80));
        spot.Call = GetShortStr(rec.Call, 11);
        spot.IotaRef = GetShortStr(rec.IotaRef, 6);
        spot.ModeClass = rec.ModeClass;
        SpotToEntryHook(*Caller, spot);
        SetWindowState(wsMinimized);
    }
    DbShellStatus = 0;
    ClusterPollLock = locked;
}

// Called after keys, clicks and wheel and after a page change. An empty list makes the fetch fail,
// which is normal; the status is cleared and the table keeps its last content.
void TClusterBrow::BrowCursorMoved() {
    if (Destroyed || !Brow.IsActive()) return;
    if (Brow.FetchCurrent() == 0) RefreshStatTable();
    DbShellStatus = 0;
}

// Reached through the link's refresh hook when lines have arrived. The statistics follow only if
// the browser really went to the newest line, so a cursor the operator has placed elsewhere keeps
// its table.
void TClusterBrow::ShowNewestLine() {
    if (ClusterBrowShowNewestLine(Brow) && Brow.FetchCurrent() == 0) RefreshStatTable();
    DbShellStatus = 0;
}

// ---- page buttons ----

void TClusterBrow::SetPageButtons(TSpeedButton& button, int page) {
    button.SetDown(true);
    // The same button sends a spot on the TX page and starts the simulation elsewhere;
    // btnSimulationClick makes the matching choice.
    btnSimulation.SetCaption(page == ClusterPageTx ? "DXSpot senden" : "Simulation");
    // Before the page switch, while the grid still has the old key's columns.
    SaveColumnWidths();
    ClusterBrowSelectPage(Brow, page);
}

// Brings back the channel buttons that the other pages hide. UpdateChannelChoice comes last,
// because it decides about the input line and the TX button from the channels usable now.
void TClusterBrow::btnMonitorClick(TObject*) {
    SetPageButtons(btnMonitor, ClusterPageMonitor);
    btnLoeschen.Show();
    for (TRadioButton* r : {&rMonitorTNC, &rMOnitorTelnet1, &rMonitorTelnet2})
        r->Show();
    UpdateChannelChoice();
}

// Also serves the hidden search button, whose click only presses it and leaves the page alone.
void TClusterBrow::btnTXClick(TObject* Sender) {
    if (Sender == &btnSucheunsichtbar) {
        btnSucheunsichtbar.SetDown(true);
        return;
    }
    SetPageButtons(btnTX, ClusterPageTx);
    for (TButton* b : {&btnLoeschen, &btnDX, &btnWWV, &btnSuche})
        b->Hide();
    for (TRadioButton* r : {&rMonitorTNC, &rMOnitorTelnet1, &rMonitorTelnet2})
        r->Hide();
    panelclustertext.Show();
    Label1.SetCaption("Eingabe Text oder TNC-Kdo.:");
    // The window may not be on the screen yet, and only a showing control can take the focus.
    if (eClusterTextListe.Showing()) eClusterTextListe.SetFocus();
}

// Common part of the DX, alarm and announcement pages. The flag chooses which of the two archive
// buttons takes their shared place; channel choice and input line belong to the monitor and are
// hidden.
void TClusterBrow::ShowSpotPage(TSpeedButton& button, int page, bool announcements) {
    SetPageButtons(button, page);
    btnLoeschen.Show();
    btnDX.SetVisible(!announcements);
    btnWWV.SetVisible(announcements);
    btnSuche.Show();
    panelclustertext.Hide();
    for (TRadioButton* r : {&rMonitorTNC, &rMOnitorTelnet1, &rMonitorTelnet2})
        r->Hide();
    // The page puts its cursor on a spot: the statistics show that spot, not the last line read.
    BrowCursorMoved();
}

void TClusterBrow::btnDXSpotClick(TObject*) {
    ShowSpotPage(btnDXSpot, ClusterPageDx, false);
}

void TClusterBrow::btnAlarmClick(TObject*) {
    ShowSpotPage(btnAlarm, ClusterPageAlarm, false);
}

void TClusterBrow::btnANNWWVClick(TObject*) {
    ShowSpotPage(btnANNWWV, ClusterPageAnn, true);
}

// Pausing swaps the two buttons that lie on the same spot; the visible one then appears pressed.
// btnStartClick undoes both.
void TClusterBrow::btnStopClick(TObject*) {
    ClusterBrowPause(Brow);
    btnStop.Hide();
    btnStart.Show();
    btnStart.SetDown(true);
}

void TClusterBrow::btnStartClick(TObject*) {
    ClusterBrowResume(Brow);
    btnStop.Show();
    btnStart.Hide();
}

void TClusterBrow::btnLoeschenClick(TObject*) {
    ClusterBrowDeletePage(Brow, TncTxChannel);
    // The cursor now stands on another line or on none; only a line that can be read changes the
    // table.
    if (Brow.FetchCurrent() == 0) RefreshStatTable();
    DbShellStatus = 0;
}

void TClusterBrow::btnSucheClick(TObject*) {
    if (SearchDialogHook == nullptr || !SearchDialogHook(*this)) return;
    // Being in the page group, the hidden button releases the visible page buttons: a search
    // result belongs to none of them.
    btnSucheunsichtbar.SetDown(true);
}

void TClusterBrow::btnDXClick(TObject* Sender) {
    // Serves both archives; only btnWWV as Sender picks the WWV archive, anything else the spot
    // archive.
    void (*hook)(TClusterBrow&) = Sender == &btnWWV ? WwvArchiveHook : DxArchiveHook;
    if (hook == nullptr) return;
    hook(*this);
    // The archive dialog may have moved the shared file position, so the browser is set to its end
    // again and the line reread.
    Brow.LastPage();
    if (Brow.FetchCurrent() == 0) RefreshStatTable();
    DbShellStatus = 0;
}

void TClusterBrow::btnWWVClick(TObject* Sender) {
    // A call without a Sender would otherwise open the spot archive.
    btnDXClick(Sender == nullptr ? &btnWWV : Sender);
}

void TClusterBrow::btnSetupClick(TObject*) {
    // A fresh variable each time: the setup opens on page 0, and the page it returns is not kept.
    int page = 0;
    OpenClusterSetup(page);
}

void TClusterBrow::btnEndeClick(TObject*) {
    Close();
}

void TClusterBrow::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(ClusterHelpTopic);
}

void TClusterBrow::btnSimulationClick(TObject*) {
    // On the TX page the button sends a spot made in the dialog; a cancelled dialog sends nothing
    // and leaves LastSentText as it was.
    if (btnTX.Down()) {
        std::string spot;
        if (SpotDialogHook == nullptr || !SpotDialogHook(*this, spot)) return;
        LastSentText = spot;
        const TClusterChannel channel = ChosenChannel();
        // Telnet channels 1 and 2 get the line end added here, the TNC on channel 0 gets the bare
        // text.
        ClusterSendText(channel != 0 ? spot + "\r\n" : spot, true, true, channel);
        return;
    }
    if (SimulationHook != nullptr) SimulationHook(*this);
}

void TClusterBrow::btnTrennenClick(TObject*) {
    // One started channel is enough to make this a disconnect, even when others are not running.
    if (AnyChannelStarted())
        ClusterDisconnect(false);
    else
        ClusterConnect();
    // The set of usable channels may have changed either way.
    UpdateChannelChoice();
}

void TClusterBrow::btnHoleMacroClick(TObject*) {
    if (ShowClusterMacrosHook != nullptr) ShowClusterMacrosHook(ChosenChannel());
}

void TClusterBrow::btnClustertextsendenClick(TObject*) {
    const TClusterChannel channel = ChosenChannel();
    std::string text = eClusterTextListe.Text();
    // A TNC command typed as "esc c" is sent and shown as "ESC c". The size test comes first, so
    // shorter input is left alone.
    if (text.size() >= 3 && UpperCaseDe(text.substr(0, 3)) == "ESC") {
        text.replace(0, 3, "ESC");
        eClusterTextListe.SetText(text);
    }
    // Keeps the text as typed, before ClusterPanelTextToSend adapts it to the channel.
    LastSentText = text;
    ClusterSendText(ClusterPanelTextToSend(text, channel), true, true, channel);
    if (eClusterTextListe.Showing()) eClusterTextListe.SetFocus();
}

// ---- channel choice ----

TClusterChannel TClusterBrow::ChosenChannel() const {
    // Channel 0 is also the answer when no button is checked.
    if (rMonitorTelnet2.Checked()) return 2;
    if (rMOnitorTelnet1.Checked()) return 1;
    return 0;
}

// Brings the channel buttons, the input line and the TX button into line with the channels usable
// now. The operator's choice is kept as long as its channel is usable.
void TClusterBrow::UpdateChannelChoice() {
    panelclustertext.Hide();
    btnTX.Show();
    // With nothing to choose, all three buttons go off, and a browser still on key 9, the single
    // channel's list, goes back to the general monitor.
    if (!TncUsable() && !ClusterChannelStarted[0] && !TelnetUsable(1) && !TelnetUsable(2)) {
        RadioUpdating = true;
        for (TRadioButton* r : {&rMonitorTNC, &rMOnitorTelnet1, &rMonitorTelnet2}) {
            r->SetChecked(false);
            r->SetEnabled(false);
        }
        RadioUpdating = false;
        if (Brow.Engine && Brow.GetKeyNr() == 9) {
            SaveColumnWidths();
            ClusterBrowSelectPage(Brow, ClusterPageMonitor);
        }
        return;
    }
    // Setting a button in code may raise its click event; the flag makes the handlers ignore it,
    // which would otherwise switch the page.
    RadioUpdating = true;
    const bool usable[] = {TncUsable(), TelnetUsable(1), TelnetUsable(2)};
    TRadioButton* radios[] = {&rMonitorTNC, &rMOnitorTelnet1, &rMonitorTelnet2};
    bool checked[3];
    for (int i = 0; i < 3; ++i) {
        // Noted before it is cleared, so that the second loop can check the button again if its
        // channel is still usable.
        checked[i] = radios[i]->Checked();
        radios[i]->SetChecked(false);
        radios[i]->SetEnabled(false);
    }
    for (int i = 0; i < 3; ++i)
        if (usable[i]) {
            radios[i]->SetEnabled(true);
            if (checked[i]) radios[i]->SetChecked(true);
        }
    RadioUpdating = false;
    // A Telnet channel has its input line on this page and no TX page. In the other case the
    // choice falls to the TNC if it is usable, for example after a chosen Telnet connection has
    // ended.
    if (rMOnitorTelnet1.Checked() || rMonitorTelnet2.Checked()) {
        panelclustertext.Show();
        Label1.SetCaption(rMOnitorTelnet1.Checked() ? "Telnet1 - Eingabe Text :"
                                                    : "Telnet2 - Eingabe Text :");
        btnTX.Hide();
        if (eClusterTextListe.Showing()) eClusterTextListe.SetFocus();
    } else {
        panelclustertext.Hide();
        if (rMonitorTNC.Enabled()) {
            RadioUpdating = true;
            rMonitorTNC.SetChecked(true);
            RadioUpdating = false;
        }
        btnTX.Show();
    }
}

// Only a real click gets past the flag. The TNC's text is entered on the TX page, so that button
// comes back and the input line here goes.
void TClusterBrow::rMonitorTNCClick(TObject*) {
    if (RadioUpdating) return;
    SaveColumnWidths();
    ClusterBrowSelectPage(Brow, ClusterPageChannel);
    panelclustertext.Hide();
    btnTX.Show();
}

// Counterpart for both Telnet channels: the input line appears in place of the TX page.
void TClusterBrow::rMOnitorTelnet1Click(TObject* Sender) {
    if (RadioUpdating) return;
    SaveColumnWidths();
    ClusterBrowSelectPage(Brow, ClusterPageChannel);
    panelclustertext.Show();
    Label1.SetCaption(Sender == &rMonitorTelnet2 ? "Telnet2 - Eingabe Text :" : "Telnet1 - Eingabe Text :");
    btnTX.Hide();
    if (eClusterTextListe.Showing()) eClusterTextListe.SetFocus();
}

// ---- input history ----

void TClusterBrow::eClusterTextListeEnter(TObject*) {
    if (LoadTextHistoryHook == nullptr) return;
    // Filling the list may replace the text being edited, so it is saved first and put back after.
    const std::string text = eClusterTextListe.Text();
    eClusterTextListe.SetItems(LoadTextHistoryHook());
    eClusterTextListe.SetText(text);
    const auto& items = eClusterTextListe.Items();
    const auto it = std::find(items.begin(), items.end(), text);
    if (it != items.end()) eClusterTextListe.SetItemIndex(static_cast<int>(it - items.begin()));
    // Everything is selected, so that typing replaces the old text at once.
    eClusterTextListe.SetSelStart(0);
    eClusterTextListe.SetSelLength(static_cast<int>(text.size()));
}

void TClusterBrow::eClusterTextListeExit(TObject*) {
    if (RememberTextHook != nullptr) RememberTextHook(eClusterTextListe.Text());
}

// Escape starts a TNC command: it puts "ESC " in the box with the cursor at 4, behind the blank.
// Return sends like the button. Both keys are consumed, so the form or the list does not act on
// them as well.
void TClusterBrow::eClusterTextListeKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        Key = 0;
        eClusterTextListe.SetText("ESC ");
        eClusterTextListe.SetSelStart(4);
        eClusterTextListe.SetSelLength(0);
    } else if (Key == VK_RETURN) {
        Key = 0;
        btnClustertextsendenClick(&eClusterTextListe);
    }
}

// ---- lamp ----

void TClusterBrow::SetLamp(int lamp) {
    // Needed for the Connected case, which must not cut short the bright green of a line just
    // received.
    const TColor current = shapeTrennen.Brush().Color;
    switch (static_cast<TClusterLamp>(lamp)) {
    case TClusterLamp::Received:
        shapeTrennen.SetBrush(TBrush{clLime, bsSolid});
        break;
    case TClusterLamp::Connected:
        // From bright green only BackToGreen or Disconnected leads away; caption and button text
        // are updated regardless.
        if (current != clLime) shapeTrennen.SetBrush(TBrush{clGreen, bsSolid});
        labeltrennen.SetCaption("verbunden");
        btnTrennen.SetCaption("Trennen");
        break;
    case TClusterLamp::BackToGreen:
        shapeTrennen.SetBrush(TBrush{clGreen, bsSolid});
        break;
    case TClusterLamp::Disconnected:
        shapeTrennen.SetBrush(TBrush{clRed, bsSolid});
        labeltrennen.SetCaption("getrennt");
        btnTrennen.SetCaption("Verbinden");
        break;
    }
}

// ---- map ----

void TClusterBrow::InitClusterMap() {
    // Called once per window; an existing view in this slot is left as it is.
    if (MapViewExists(ClusterMapSlot)) return;
    if (MapBindSourcesHook != nullptr) MapBindSourcesHook();
    CreateMapView(ClusterMapSlot, this, &panelKarteMitte, false, &lzoomecht);
    TMapViewSlot& s = MapViews[ClusterMapSlot];
    // Presetting the boxes below raises their click handler, which returns while the lock is set.
    // The one drawing happens in the resize call at the end, after the lock is released.
    s.RedrawLock = true;
    s.Projection = mpRectangular;
    btnOrte.SetChecked(true);
    for (TCheckBox* box : {&btnDL, &btnPrefix, &btnGradnetz, &btnLocator, &btnITU, &btnCQ, &btnLighthouse,
                           &btnPolitisch, &btnPhysis, &btnFlaggenD})
        box->SetChecked(false);
    s.RedrawLock = false;
    panelKarteMitteResize(this);
}

void TClusterBrow::panelKarteMitteResize(TObject*) {
    if (!panelKarteMitte.Visible() || !MapViewExists(ClusterMapSlot)) return;
    TMapViewSlot& s = MapViews[ClusterMapSlot];
    const int w = panelKarteMitte.Width(), h = panelKarteMitte.Height();
    // At least 1 by 1, so that fitting the zoom does not meet an empty view while the window is
    // being laid out.
    s.ViewRect = {0, 0, std::max(1, w), std::max(1, h)};
    MapZoomToFit(ClusterMapSlot, btnDL.Checked(), &lzoomecht);
    RedrawClusterMap();
}

// Draws the map, then the markers on top of it. The move buttons are handed over so that the
// drawing can manage them along with the map.
void TClusterBrow::RedrawClusterMap() {
    if (!panelKarteMitte.Visible() || !MapViewExists(ClusterMapSlot)) return;
    TMapDrawControls c;
    SetMapLayerBoxes(c, *this);
    c.MoveLeft = &btnMoveLeft;
    c.MoveRight = &btnMoveRight;
    c.MoveTop = &btnMoveTop;
    c.MoveBottom = &btnMoveBottom;
    c.MoveLeftMore = &btnMoveLeftMore;
    c.MoveRightMore = &btnMoveRightMore;
    c.MoveTopMore = &btnMoveTopMore;
    c.MoveBottomMore = &btnMoveBottomMore;
    DrawMapView(ClusterMapSlot, c);
    // The markers are panels of their own and have to be made again after each drawing.
    DrawSpotMarkers();
}

void TClusterBrow::PanMap(int dx, int dy, bool page) {
    if (!MapViewExists(ClusterMapSlot)) return;
    TMapViewSlot& s = MapViews[ClusterMapSlot];
    // A small step is an eighth of the view and at least 1, a page step the whole view. With a
    // width of 400 that is 50 or 400 pixels.
    const int stepX = page ? s.ViewRect.Width : std::max(1, s.ViewRect.Width / 8);
    const int stepY = page ? s.ViewRect.Height : std::max(1, s.ViewRect.Height / 8);
    s.ScrollX += dx * stepX;
    s.ScrollY += dy * stepY;
    // Brings a scroll position beyond the map's edge back before it is drawn.
    MapClampScroll(ClusterMapSlot, btnDL.Checked());
    RedrawClusterMap();
}

// The list owns the panels, so clearing it removes them from the map and stops their blink timers.
void TClusterBrow::LoescheShapes() {
    SpotMarkers.clear();
}

// Rebuilds all markers from the spot ring. Does nothing without a visible map image, and an empty
// entry, marked by X equal to 0, gets no marker.
void TClusterBrow::DrawSpotMarkers() {
    if (!panelKarteMitte.Visible() || MapViewImage(ClusterMapSlot) == nullptr) return;
    // The newest spot stands just before the first free slot. The index of that slot, counted from
    // 0, equals the spot's number counted from 1: with slots 0 to 2 used, slot 3 is free and
    // newest is 3, which is the entry at index 2.
    int newest = 0;
    for (int i = 0; i < ClusterSpotRingSize; ++i)
        if (ClusterSpotRing[static_cast<size_t>(i)].X == 0) {
            newest = i;
            break;
        }
    LoescheShapes();
    for (int n = 1; n <= ClusterSpotRingSize; ++n) {
        const ClusterSpotRingEntry& e = ClusterSpotRing[static_cast<size_t>(n - 1)];
        if (e.X == 0) continue;
        auto marker = std::make_unique<TClusterPanel>(&panelKarteMitte);
        marker->SetTag(n);
        marker->SetBevelOuter(bvNone);
        marker->SetColor(e.Kind != 0 ? clRed : clBlue);
        if (n == newest) {
            // 7 by 7 pixels centred on the point; older spots get 5 by 5 and do not blink.
            marker->SetBounds(e.X - 3, e.Y - 3, 7, 7);
            marker->BlinkTimer = std::make_unique<TTimer>();
            marker->BlinkTimer->SetInterval(400);
            // A plain pointer is enough: the timer belongs to the marker and ends with it, so the
            // handler cannot outlive the panel.
            TClusterPanel* p = marker.get();
            const TColor colour = e.Kind != 0 ? clRed : clBlue;
            marker->BlinkTimer->OnTimer = [p, colour](TObject*) {
                p->SetColor(p->Color() == colour ? clWhite : colour);
            };
            marker->BlinkTimer->SetEnabled(true);
        } else {
            marker->SetBounds(e.X - 2, e.Y - 2, 5, 5);
        }
        marker->Show();
        SpotMarkers.push_back(std::move(marker));
    }
}

// ---- statistics table ----

void TClusterBrow::InitStatTable() {
    // Resets the table to empty and sets StatEnabled last, which lets RefreshStatTable work from
    // then on.
    StatShown = false;
    for (auto& m : StatMatrix)
        for (auto& column : m)
            column.fill(0);
    for (TLabel* l : {&lStatDXCC, &lStatWAE, &lStatCQ, &lStatIOTA})
        l->SetCaption("");
    tsWAE.SetTabVisible(!ClusterStatTabHidden(ClusterStatTabWae));
    tsWAZ.SetTabVisible(!ClusterStatTabHidden(ClusterStatTabWaz));
    tsIOTA.SetTabVisible(!ClusterStatTabHidden(ClusterStatTabIota));
    pcStat.Show();
    pcStat.SetActivePage(&tsDXCC);
    prot.SetColor(StatConfirmedColour);
    pgruen.SetColor(StatWorkedColour);
    StatEnabled = true;
}

// Central step from the line buffer to the table: finds the entity for the active tab, loads its
// matrix, sets the label and asks for a repaint. The caller must have fetched the wanted line
// before, since nothing is read from the browser here.
void TClusterBrow::RefreshStatTable() {
    if (Destroyed) return;
    if (!StatEnabled || !panelStat.Visible() || !pcStat.Visible() || ClusterSpotBuffer == nullptr) return;
    // No active page counts as the first tab, DXCC.
    const int tab = std::max(0, pcStat.ActivePageIndex());
    const TClusterStatTarget t = ClusterStatTargetOf(ClusterLineBuffer(), tab);
    // A line that is no DX spot leaves the last spot's table standing. Only before the first
    // painting does it go through, so that an empty table appears.
    if (StatShown && t.Prefix.empty() && t.Iota.empty()) return;
    StatBand = t.Band;
    StatMode = t.Mode;
    StatEntity = t.Entity;
    // Read again each time, so that changed logbook switches take effect without reopening the
    // window.
    tsWAE.SetTabVisible(!ClusterStatTabHidden(ClusterStatTabWae));
    tsWAZ.SetTabVisible(!ClusterStatTabHidden(ClusterStatTabWaz));
    tsIOTA.SetTabVisible(!ClusterStatTabHidden(ClusterStatTabIota));
    int matrix = 1;
    TStatCategory mask = StatDxcc;
    ClusterStatTabMatrix(tab, matrix, mask);
    // Only this tab's matrix is filled, the others are emptied; a change of tab therefore has to
    // load again, see pcStatChange.
    LoadStatMatrix(StatMatrix, matrix, mask, t.Entity);
    TLabel* labels[] = {&lStatDXCC, &lStatWAE, &lStatCQ, &lStatIOTA};
    labels[std::min(tab, 3)]->SetCaption(t.Label);
    SelectStatMatrix(matrix, mask, tab);
}

// Only notes the choice and marks the box for repainting; CLStatBoxPaint picks it up later.
void TClusterBrow::SelectStatMatrix(int matrix, TStatCategory mask, int tab) {
    StatSelection = {matrix, mask, tab};
    CLStatBox.Invalidate();
}

// Stacks the tab strip of 48, the table and a foot of 30 in the panel. For 530 by 288 the panel is
// 522 by 280, which leaves the table 202 pixels of height.
void TClusterBrow::PlaceStatPanel(int width, int height) {
    panelStat.SetBounds(4, 4, std::max(100, width - 8), std::max(80, height - 8));
    const int w = panelStat.Width(), h = panelStat.Height();
    pcStat.SetBounds(0, 0, w, 48);
    CLStatBox.SetBounds(0, 48, w, std::max(20, h - 48 - 30));
    panelStatUnten.SetBounds(0, h - 30, w, 30);
    btnStatSetup.SetBounds(w - 84, 3, 80, 24);
    btnStatListe.SetBounds(w - 84 - 64, 3, 60, 24);
}

void TClusterBrow::CLStatBoxPaint(TObject*) {
    // Matrix 0 means that nothing has been selected yet.
    if (StatSelection.Matrix == 0) return;
    StatShown = true;
    // Taken from the logbook at each paint; the counts below set the size of the table.
    const TClusterStatShown shown = ClusterStatShownColumns();
    const int bands = shown.BandCount(), modes = shown.ModeCount();
    TCanvas& canvas = CLStatBox.Canvas();
    const int cw = CLStatBox.Width(), ch = CLStatBox.Height();
    if (StatLayoutPending) {
        // The largest font whose table fits the box; below 8 point "Small Fonts", 7 point at least.
        std::string name = "MS Sans Serif";
        int size = 10;
        // Tries 10, 9 and 8 point, then "Small Fonts" at 7, which is taken whether it fits or not,
        // so the loop ends.
        for (;;) {
            canvas.Font.SetName(name);
            canvas.Font.SetSize(size);
            canvas.Font.SetStyle(TFontStyles{});
            const int u = canvas.TextWidth("8"), th = canvas.TextHeight("8");
            // Needs one row per mode plus the heading, and three digit widths per band plus
            // twelve. With 18 bands, 13 modes, digit width 6 and text height 13 that is 6 * 66 + 6
            // = 402 by 14 * 11 + 6 = 160.
            const bool fits = ch >= (modes + 1) * (th - 2) + 6 && cw >= u * (3 * bands + 12) + 6;
            if (fits || size <= 7) break;
            if (size > 8) {
                --size;
            } else {
                name = "Small Fonts";
                size = 7;
            }
        }
        StatFontName = name;
        StatFontSize = size;
        StatLayoutPending = false;
    }
    // Set again on each paint, as the search above is skipped while the layout is valid.
    canvas.Font.SetName(StatFontName);
    canvas.Font.SetSize(StatFontSize);
    canvas.Font.SetStyle(TFontStyles{});
    canvas.Font.SetColor(clBlack);
    const int u = std::max(canvas.TextWidth("8"), 3);
    const int th = canvas.TextHeight("8");
    int h = std::max(th - 2, 4);
    // Spreads spare height over the rows, up to 8 pixels each. With 13 modes, a box of 202 and h
    // starting at 11, 14 * 12 and 14 * 13 stay below 192 but 14 * 14 does not, so h ends at 13.
    for (int i = 0; i < 8 && (modes + 1) * (h + 1) < ch - 10; ++i)
        ++h;
    // The square leaves room to the next row and is 3 to 12 pixels wide: h 13 and th 13 give
    // min(9, 11) = 9.
    const int cell = std::clamp(std::min(h - 4, th - 2), 3, 12);
    const TColor panelColour = panelStat.Color();
    canvas.Brush = TBrush{panelColour, bsSolid};
    canvas.FillRect({0, 0, cw, ch});
    const TClusterStatMatrix& m = StatMatrix[static_cast<size_t>(std::clamp(StatSelection.Matrix, 1, 7) - 1)];
    // Alternating stripes. The heading is row 1, so the first mode is row 2 and silver.
    auto rowColour = [&](int row) { return row % 2 == 1 ? panelColour : clSilver; };
    // Row 1: the band labels.
    int k = 0;
    for (int b = 0; b < ClusterStatBands; ++b) {
        if (!shown.Bands[static_cast<size_t>(b)]) continue;
        // Eight digit widths for the mode labels, then three per band. k counts shown bands only,
        // so hidden ones leave no gap: the third one at digit width 6 starts at 14 * 6 = 84.
        const int x = (8 + 3 * k) * u;
        const char* label = ClusterStatBandTable[static_cast<size_t>(b)].Label;
        canvas.Brush.Style = bsClear;
        canvas.TextOut(x, 0, label);
        // Frames the band of the spot in the heading; its mode gets the same frame in its row.
        if (ClusterStatBandTable[static_cast<size_t>(b)].Code == StatBand) {
            canvas.Pen = TPen{clRed, 1, psSolid};
            canvas.Rectangle(x - 1, 0, x + canvas.TextWidth(label) + 1, h);
        }
        canvas.Brush.Style = bsSolid;
        ++k;
    }
    int row = 1;
    for (int mo = 0; mo < ClusterStatModes; ++mo) {
        if (!shown.Modes[static_cast<size_t>(mo)]) continue;
        ++row;
        const int y = (row - 1) * h;
        canvas.Brush = TBrush{rowColour(row), bsSolid};
        canvas.FillRect({0, y, cw, y + h});
        const TClusterStatAxis& mode = ClusterStatModeTable[static_cast<size_t>(mo)];
        canvas.Brush.Style = bsClear;
        canvas.TextOut(2, y + (h - th) / 2, mode.Label);
        if (mode.Code == StatMode) {
            canvas.Pen = TPen{clRed, 1, psSolid};
            canvas.Rectangle(1, y, 3 + canvas.TextWidth(mode.Label), y + h);
        }
        canvas.Brush.Style = bsSolid;
        k = 0;
        for (int b = 0; b < ClusterStatBands; ++b) {
            if (!shown.Bands[static_cast<size_t>(b)]) continue;
            const int x = (8 + 3 * k) * u;
            const int top = y + (h - cell) / 2;
            // Indexed by table position, not by k or row, which count only what is shown.
            const uint8_t v = m[static_cast<size_t>(b)][static_cast<size_t>(mo)];
            canvas.Brush = TBrush{v == 2   ? StatConfirmedColour
                                  : v == 1 ? StatWorkedColour
                                           : rowColour(row),
                                  bsSolid};
            canvas.FillRect({x, top, x + cell, top + cell});
            // Below 4 pixels the bevel would cover the square's colour, so the plain square stays.
            if (cell > 3) {
                canvas.Pen = TPen{clGray, 1, psSolid};
                canvas.MoveTo(x, top + cell - 1);
                canvas.LineTo(x + cell - 1, top + cell - 1);
                canvas.LineTo(x + cell - 1, top - 1);
                canvas.Pen = TPen{clWhite, 1, psSolid};
                canvas.MoveTo(x, top + cell - 1);
                canvas.LineTo(x, top);
                canvas.LineTo(x + cell - 1, top);
                if (ClusterStatBandTable[static_cast<size_t>(b)].Code == StatBand && mode.Code == StatMode) {
                    canvas.Pen = TPen{clRed, 1, psSolid};
                    canvas.Brush.Style = bsClear;
                    // Drawn 2 pixels outside the square, with a clear brush so that the colour
                    // inside remains visible.
                    canvas.Rectangle(x - 2, top - 2, x + cell + 2, top + cell + 2);
                    canvas.Brush.Style = bsSolid;
                }
            }
            ++k;
        }
    }
}

void TClusterBrow::pcStatChange(TObject*) {
    RefreshStatTable();
}

void TClusterBrow::btnStatSetupClick(TObject*) {
    if (StatSettingsHook == nullptr || !StatSettingsHook(*this)) return;
    // The number of bands or modes may have changed, and with it the font that fits.
    StatLayoutPending = true;
    PlaceStatPanel(paneluntenrechts.Width(), paneluntenrechts.Height());
    // Before the first selection matrix 1 is used; the matrices themselves are not loaded again,
    // only redrawn.
    SelectStatMatrix(StatSelection.Matrix == 0 ? 1 : StatSelection.Matrix, StatSelection.Mask,
                     StatSelection.Tab);
}

// Lists the entity of the table as last refreshed, in the category of the tab now active.
void TClusterBrow::btnStatListeClick(TObject*) {
    int matrix = 1;
    TStatCategory mask = StatDxcc;
    ClusterStatTabMatrix(std::max(0, pcStat.ActivePageIndex()), matrix, mask);
    ShowStatisticsList(255, mask, StatEntity, "", 'z', 'z', true);
}

// ---- opening and the link's hooks ----

void ShowClusterWindow(TForm* callerForm) {
    // Set before the window is built, because loading the setup in FormCreate may put a background
    // of its own in its place.
    ClusterDisplayColours.Background = ClusterSchemeBackground();
    const bool fromEntry = callerForm != nullptr && callerForm->ClassName() == "TLogEingabeZX";
    if (fromEntry) {
        // A window hidden by an earlier close is used again, with its browser and map as they
        // were.
        if (ClusterBrow == nullptr) {
            auto* window = new TClusterBrow(callerForm);
            // The entry window runs modal: only a window of its own takes input beside it.
            QWidget* widget = window->Handle();
            // Reparenting a Qt widget hides it, so this has to come before Show below. The Window
            // flag keeps it a top-level window in spite of the parent.
            widget->setParent(callerForm->Handle(), widget->windowFlags() | Qt::Window);
        }
    } else {
        auto window = std::make_unique<TClusterBrow>(callerForm);
        if (callerForm != nullptr) {
            if (callerForm->WindowState() == wsMaximized) {
                window->SetBounds(0, 0, window->Width(), window->Height());
                window->SetWindowState(wsMaximized);
            } else {
                // Takes over the caller's place, but with at least 900 by 640 so that the button
                // rows have room.
                window->SetBounds(callerForm->Left(), callerForm->Top(), std::max(callerForm->Width(), 900),
                                  std::max(callerForm->Height(), 640));
            }
        }
        window->ShowModal();
        // Destroyed here rather than at the end of the block: the destructor still uses
        // ClusterBrow and shows the caller again.
        window.reset();
        ClusterBrow = nullptr;
        return;
    }
    TClusterBrow* window = ClusterBrow;
    if (callerForm->WindowState() == wsMaximized) {
        window->SetBounds(0, 0, window->Width(), window->Height());
        window->SetWindowState(wsMaximized);
    }
    window->Show();
}

// Ends a window kept for the entry window, which ShowClusterWindow created without an owning
// pointer. Doing nothing on null makes repeated calls harmless.
void FreeClusterWindow() {
    if (ClusterBrow == nullptr) return;
    delete ClusterBrow;
    ClusterBrow = nullptr;
}

// For a form about to go: the window keeps a pointer to its caller and must not outlive it. A
// window opened by another form is left alone.
void FreeClusterWindowOf(TForm* callerForm) {
    if (ClusterBrow != nullptr && ClusterBrow->Caller == callerForm) FreeClusterWindow();
}

namespace {

// Returns whether anyone showed the lamp. The previous hook is called in any case, even if this
// window has already answered.
bool WindowLampHook(TClusterLamp lamp) {
    bool any = false;
    if (ClusterBrow != nullptr) {
        ClusterBrow->SetLamp(static_cast<int>(lamp));
        any = true;
    }
    if (PreviousLampHook != nullptr && PreviousLampHook(lamp)) any = true;
    return any;
}

// Makes a channel selectable when its first lines arrive, even before the next
// UpdateChannelChoice.
void WindowChannelSeenHook(TClusterChannel channel) {
    if (ClusterBrow != nullptr) {
        TRadioButton* radios[] = {&ClusterBrow->rMonitorTNC, &ClusterBrow->rMOnitorTelnet1,
                                  &ClusterBrow->rMonitorTelnet2};
        // Only a channel's first lines switch the choice on; later ones leave the operator's.
        if (channel < 3 && !radios[channel]->Enabled()) {
            // Mutes the click that checking may raise; the handler is then called once on purpose
            // below.
            ClusterBrow->RadioUpdating = true;
            radios[channel]->SetEnabled(true);
            radios[channel]->SetChecked(true);
            ClusterBrow->RadioUpdating = false;
            // As if the operator chose it: the list shows that channel's monitor.
            if (channel == 0)
                ClusterBrow->rMonitorTNCClick(radios[0]);
            else
                ClusterBrow->rMOnitorTelnet1Click(radios[channel]);
            ClusterBrow->Brow.Refresh();
        }
    }
    if (PreviousChannelSeenHook != nullptr) PreviousChannelSeenHook(channel);
}

bool WindowExistsHook() {
    return ClusterBrow != nullptr;
}

void WindowFirstPageHook() {
    if (ClusterBrow != nullptr) ClusterBrow->btnMonitorClick(&ClusterBrow->btnMonitor);
    if (PreviousFirstPageHook != nullptr) PreviousFirstPageHook();
}

void WindowRefreshHook() {
    if (ClusterBrow != nullptr) ClusterBrow->ShowNewestLine();
    if (PreviousRefreshHook != nullptr) PreviousRefreshHook();
}

uint8_t WindowCurrentPageHook() {
    // The window's own key comes first, then the previous hook's answer; with neither, page 1.
    if (ClusterBrow != nullptr && ClusterBrow->Brow.Engine)
        return static_cast<uint8_t>(ClusterBrow->Brow.GetKeyNr());
    return PreviousCurrentPageHook != nullptr ? PreviousCurrentPageHook() : 1;
}

// Converts a position into panel coordinates for a spot marker. False means no marker: the window
// or map is missing, or the point lies outside the part now shown.
bool WindowMapPointHook(double longitude, double latitude, int& x, int& y) {
    if (ClusterBrow == nullptr || !ClusterBrow->panelKarteMitte.Visible()) return false;
    TPaintBox* image = MapViewImage(ClusterMapSlot);
    if (image == nullptr) return false;
    // Where the map as drawn shows the point: its projection, zoom and scroll.
    if (ClusterBrow->btnDL.Checked())
        MapDlLatLonToPixel(ClusterMapSlot, longitude, latitude, x, y);
    else
        MapLatLonToPixel(ClusterMapSlot, longitude, latitude, x, y);
    // Tested while x and y still count from the image's corner; the offset is added after, since
    // markers are children of the panel. With the image at Left 20, x 100 becomes 120.
    if (x < 0 || y < 0 || x >= image->Width() || y >= image->Height()) return false;
    x += image->Left();
    y += image->Top();
    return true;
}

void WindowDrawSpotMarkersHook() {
    if (ClusterBrow != nullptr) ClusterBrow->DrawSpotMarkers();
}

} // namespace

// The first five hooks are chained, so whoever was set before is still called. The last three are
// simply assigned and call no predecessor.
void InstallClusterWindowHooks() {
    ChainClusterHook(ClusterLampHook, PreviousLampHook, &WindowLampHook);
    ChainClusterHook(ClusterChannelSeenHook, PreviousChannelSeenHook, &WindowChannelSeenHook);
    ChainClusterHook(ClusterBrowsersFirstPageHook, PreviousFirstPageHook, &WindowFirstPageHook);
    ChainClusterHook(ClusterRefreshBrowsersHook, PreviousRefreshHook, &WindowRefreshHook);
    ChainClusterHook(ClusterCurrentPageHook, PreviousCurrentPageHook, &WindowCurrentPageHook);
    ClusterWindowExistsHook = &WindowExistsHook;
    ClusterMapPointHook = &WindowMapPointHook;
    ClusterDrawSpotMarkersHook = &WindowDrawSpotMarkersHook;
}
