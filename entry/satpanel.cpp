/*
 * Shows satellites in the entry window: a lower panel with a map, position values and a list of
 * coming passes, and a small panel with a map alone. Refresh creates each view when its panel is
 * visible, and both views share SatViews and the chosen EntrySatelliteName, with their combo boxes
 * kept in step. A timer rebuilds the pass list by walking the satellite table and then returns to
 * the chosen satellite. Messages are processed during that walk, so PassListRunning keeps a second
 * walk out and State.Closing ends it early. Each panel belongs to a map keyed by its entry window
 * and has to go before that window's controls.
 */
#include "entry/satpanel.h"

#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "maps/mapdraw.h"
#include "maps/mapviews.h"
#include "maps/satoverlay.h"
#include "platform/vcl/forms.h"
#include "sat/orbit.h"
#include "sat/orbitevents.h"
#include "sat/satrec.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace {

// Owns the panels, one for each entry window. Erasing an entry runs the panel's destructor.
std::map<TLogEingabeZX*, std::unique_ptr<TEntrySatPanel>>& Panels() {
    static std::map<TLogEingabeZX*, std::unique_ptr<TEntrySatPanel>> panels;
    return panels;
}

// Cuts or pads to exactly the given width, which the fixed columns of the pass lines rely on:
// "7:05" at width 5 gets one blank.
std::string Field(const std::string& text, size_t width) {
    std::string result = text.substr(0, width);
    result.resize(width, ' ');
    return result;
}

// The Moon stands in the satellite table like a satellite but gets no pass line and no rise or set
// time.
bool IsMoon(const TSatelliteRec& rec) {
    return SatName(rec) == "Moon";
}

// Starts the slot's position at now plus the slot's time offset; gives that moment.
long double PositionNow(int slot) {
    // The calculation time is set before the day number is read from the slot. FixedTime stays set
    // on return; BuildSatPassList clears it when its walk is done.
    SatSetCalcTime(slot);
    const long double t = SatDayNumber(slot) + SatSlots[slot].TimeOffset;
    SatSlots[slot].FixedTime = t;
    SatComputePosition(slot);
    return t;
}

// The width of text in the label's font.
int LabelTextWidth(TLabel& label, const std::string& text) {
    return QFontMetrics(label.Font().ToQFont()).horizontalAdvance(QString::fromLatin1(text.c_str()));
}

// The small area reports its mouse buttons (the platform's panel only reports left clicks).
class TMouseDownFilter : public QObject {
public:
    explicit TMouseDownFilter(std::function<void(bool)> handler) : Handler(std::move(handler)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Passes true for the right button and false for any other. The event then goes on to the
        // base class, so the widget's normal handling still takes place.
        if (event->type() == QEvent::MouseButtonPress)
            Handler(static_cast<QMouseEvent*>(event)->button() == Qt::RightButton);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(bool)> Handler;
};

} // namespace

// ---- texts ----

std::string SatPassLine(const std::string& rise, int32_t riseAzimuth, const std::string& set, int32_t setAzimuth,
                        bool upNow, const std::string& name) {
    // The columns are a contract with the readers below: rise at 1 to 5, the arrow at 7 and 8,
    // rise azimuth at 10 to 12, set at 14 to 18, set azimuth at 20 to 22 and the name from 25.
    // Changing a width here means changing SatPassLineName, SatPassLineUp and SatVisibleHeader as
    // well.
    return " " + Field(rise, 5) + (upNow ? " <- " : "    ") + FormatLongPicture("###", riseAzimuth) + " " +
           Field(set, 5) + " " + FormatLongPicture("###", setAzimuth) + "  " + name;
}

std::string SatPassLineName(const std::string& line) {
    // The name begins at column 25, so a line of 25 characters or fewer has none. The check also
    // keeps substr from throwing on a short line.
    if (line.size() <= 25) return {};
    return TrimWhite(line.substr(25, 30));
}

bool SatPassLineUp(const std::string& line) {
    return line.size() >= 9 && line.compare(7, 2, "<-") == 0;
}

int SatPassInterval(int32_t satellites) {
    // Large tables are rebuilt every ten minutes, others every minute. A table of exactly
    // EntrySatLargeTable satellites still gets the one-minute interval, but SatPassAtLayout
    // already refuses it.
    return satellites > EntrySatLargeTable ? 600000 : 60000;
}

bool SatPassAtLayout(int32_t satellites) {
    return satellites < EntrySatLargeTable;
}

std::string SatVisibleHeader(const std::vector<std::string>& lines) {
    std::string header = "sichtbare Satelliten: ";
    for (const std::string& line : lines)
        if (SatPassLineUp(line))
            header += SatPassLineName(line) + "(" + TrimWhite(line.substr(1, 5)) + "-" +
                      TrimWhite(line.substr(14, 5)) + ")  ";
    return header;
}

TSatPassResult BuildSatPassList(TSatViews& views, int slot, const std::string& shownName,
                                const std::function<bool()>& closing, const std::function<void()>& pump) {
    TSatPassResult result;
    // An empty table returns with Complete false, which tells the caller to keep the rows it has.
    // Note the two ways of counting: SatViews.Slots starts at slot - 1, while SatSlots is indexed
    // by slot itself.
    if (views.Slots[slot - 1].Table.empty()) return result;
    const bool large = SatViewCount(views, slot) > EntrySatLargeTable;
    SatViewSelectFirst(views, slot);
    int index = 0;
    while (DbShellStatus == 0) {
        if (closing && closing()) return result;
        // With a large table this runs after each five rows, at index 5, 10 and so on, and never
        // before the first row.
        if (large && index > 0 && index % 5 == 0) {
            // The map keeps showing the chosen satellite while the list is built.
            const int32_t loop = views.Slots[slot - 1].Current;
            SatViewSelectByName(views, slot, 1, SatNameKey(shownName));
            if (pump) pump();
            // Selecting the shown satellite moved Current, so the walk's own row is put back;
            // otherwise the next step would continue from the shown satellite. Closing is asked
            // again because the pump may have handled the window's close.
            views.Slots[slot - 1].Current = loop;
            if (closing && closing()) return result;
        }
        ++index;
        TSatelliteRec& rec = SatViewCurrent(views, slot);
        // An empty name marks the end of the used rows.
        if (rec.Name[0] == 0) break;
        if (!IsMoon(rec)) {
            long double t = PositionNow(slot);
            int32_t seconds = 0;
            const std::string name = SatName(rec);
            if (Ext(rec.Elevation) >= 0) {
                const std::string set = SatNextSet(slot, t, seconds);
                // A time containing "-" means that the search found none, so a satellite that is
                // up and does not set gets no line.
                if (set.find('-') == std::string::npos) {
                    const int32_t setAz = RoundToInt32(Ext(rec.Azimuth));
                    result.Lines.push_back(SatPassLine("--:--", 0, set, setAz, true, name));
                }
            } else {
                const std::string rise = SatNextRise(slot, t, seconds);
                if (rise.find('-') == std::string::npos) {
                    // The searches leave the position of the found moment in rec, so the rise
                    // azimuth must be taken before the search for the set overwrites it.
                    const int32_t riseAz = RoundToInt32(Ext(rec.Azimuth));
                    // The rise search has moved t to the rise, so this finds the end of that same
                    // pass.
                    const std::string set = SatNextSet(slot, t, seconds);
                    const int32_t setAz = RoundToInt32(Ext(rec.Azimuth));
                    result.Lines.push_back(SatPassLine(rise, riseAz, set, setAz, false, name));
                }
            }
        }
        SatViewSelectNext(views, slot);
    }
    // Returns the slot to the chosen satellite and to running time, since each row's calculation
    // had fixed the time. The early exits skip this because the window is closing.
    SatViewSelectByName(views, slot, 1, SatNameKey(shownName));
    SatSlots[slot].TimeOffset = 0;
    SatSlots[slot].FixedTime = 0;
    // Set on this path alone, so a list that was broken off is not shown as a finished one.
    result.Complete = true;
    return result;
}

// ---- the panel ----

TEntrySatPanel::TEntrySatPanel(TLogEingabeZX& window)
    : Window(window), panelSATMitte(&window.panelUntenrechtsSAT), lsatazcap(&window.panelUntenrechtsSAT),
      lsataz(&window.panelUntenrechtsSAT), lsatmacap(&window.panelUntenrechtsSAT),
      lsatma(&window.panelUntenrechtsSAT), lsatelcap(&window.panelUntenrechtsSAT),
      lsatel(&window.panelUntenrechtsSAT), lsataufcap(&window.panelUntenrechtsSAT),
      lsatauf(&window.panelUntenrechtsSAT), lsatuntercap(&window.panelUntenrechtsSAT),
      lsatunter(&window.panelUntenrechtsSAT), satcombo(&window.panelUntenrechtsSAT),
      satlistkopflabel(&window.panelsatlistkopf), satListBox(&window.panelUntenrechtsSAT),
      panelsatunsichtbar(&window.panelUntenrechtsSAT), satcomboklein(&window.panelKleinSat),
      lsatklein(&window.panelKleinSat), lzoomechtklein(&panelsatunsichtbar), btnDLklein(&panelsatunsichtbar),
      btnpolitischklein(&panelsatunsichtbar), btnGradklein(&panelsatunsichtbar) {
    panelSATMitte.SetName("panelSATMitte");
    panelSATMitte.SetBevelOuter(bvNone);
    struct TCap {
        TLabel* Caption;
        TLabel* Value;
        const char* Text;
        const char* Name;
    };
    for (const TCap& c : {TCap{&lsatazcap, &lsataz, "AZ:", "lsataz"}, TCap{&lsatmacap, &lsatma, "MA:", "lsatma"},
                          TCap{&lsatelcap, &lsatel, "EL:", "lsatel"}, TCap{&lsataufcap, &lsatauf, "A:", "lsatauf"},
                          TCap{&lsatuntercap, &lsatunter, "U:", "lsatunter"}}) {
        c.Caption->SetCaption(c.Text);
        c.Value->SetName(c.Name);
        c.Value->Font().SetStyle(fsBold);
    }
    satcombo.SetName("satcombo");
    satcombo.SetStyle(csDropDownList);
    satcombo.SetTag(EntrySatLowerSlot);
    // The other combo box follows the choice, and the entry window remembers the name for views
    // created later. An empty name does not replace the remembered one.
    satcombo.OnChange = [this](TObject*) {
        SatSelectFromCombo(SatViews, &satcombo);
        SatComboSelect(satcomboklein, EntrySatelliteName);
        if (!EntrySatelliteName.empty()) Window.CurrentSatelliteName = EntrySatelliteName;
    };
    Window.panelsatlistkopf.SetCaption("");
    satlistkopflabel.SetName("satlistkopflabel");
    satlistkopflabel.SetCaption("  Aufgang        Untergang  Satellit");
    satlistkopflabel.SetBounds(0, 0, 400, 14);
    satListBox.SetName("satListBox");
    // A fixed-pitch font is needed for the pass lines' character columns to stand under each
    // other.
    satListBox.Font().SetName("Courier New");
    satListBox.OnDblClick = [this](TObject*) { satListBoxDblClick(); };
    panelsatunsichtbar.SetName("panelsatunsichtbar");
    panelsatunsichtbar.SetVisible(false);
    btnpolitischsat.SetChecked(true);
    btnGradsat.SetChecked(true);
    btnpolitischklein.SetChecked(true);
    satcomboklein.SetName("satcomboklein");
    satcomboklein.SetStyle(csDropDownList);
    satcomboklein.SetTag(EntrySatSmallSlot);
    satcomboklein.SetVisible(false);
    satcomboklein.OnChange = [this](TObject*) {
        SatSelectFromCombo(SatViews, &satcomboklein);
        SatComboSelect(satcombo, EntrySatelliteName);
        if (!EntrySatelliteName.empty()) Window.CurrentSatelliteName = EntrySatelliteName;
    };
    lsatklein.SetName("lsatklein");
    lsatklein.SetCaption("Auswahl:");
    lsatklein.SetVisible(false);

    Window.panelUntenrechtsSAT.OnResize = [this](TObject*) {
        if (SatViewExists(EntrySatLowerSlot)) LayoutLower();
    };
    Window.panelKleinSat.OnResize = [this](TObject*) {
        if (SatViewExists(EntrySatSmallSlot)) LayoutSmall();
    };
    Window.btnKleinSat.OnClick = [this](TObject*) {
        if (Window.btnKleinSat.Down())
            ShowSmall();
        else
            Window.btnLEFlaggeKleinClick(nullptr);
    };
    Window.infosattimer.OnTimer = [this](TObject*) { infosattimerTimer(); };
    if (Window.panelKleinSat.Handle() != nullptr) {
        auto* filter = new TMouseDownFilter([this](bool right) { panelmitterechtsSATMouseDown(right); });
        // The widget becomes the filter's parent and thereby deletes it; no pointer is kept here.
        filter->setParent(Window.panelKleinSat.Handle());
        Window.panelKleinSat.Handle()->installEventFilter(filter);
    }
}

// The timer, resize and button handlers point to this panel, so they are cleared before it goes.
// The two overlays are freed here while the controls they were created on still exist.
TEntrySatPanel::~TEntrySatPanel() {
    Window.infosattimer.SetEnabled(false);
    Window.infosattimer.OnTimer = nullptr;
    Window.panelUntenrechtsSAT.OnResize = nullptr;
    Window.panelKleinSat.OnResize = nullptr;
    Window.btnKleinSat.OnClick = nullptr;
    SatViewFreeOverlay(SatViews, EntrySatLowerSlot);
    SatViewFreeOverlay(SatViews, EntrySatSmallSlot);
}

bool TEntrySatPanel::Tirn() const {
    // Layout variant 1 does without these panels: Refresh, both Show methods and the timer return
    // at once.
    return Window.State.LayoutVariant == 1;
}

void TEntrySatPanel::Refresh() {
    // Can be called repeatedly, since existing views are not created again. While the lower panel
    // is hidden the pass-list timer is stopped.
    if (Tirn() || Window.State.Closing) return;
    if (Window.panelUntenrechtsSAT.Visible() && Window.paneluntenrechts.Visible()) {
        if (!SatViewExists(EntrySatLowerSlot)) ShowLower();
    } else {
        Window.infosattimer.SetEnabled(false);
    }
    if (Window.panelKleinSat.Visible() && !SatViewExists(EntrySatSmallSlot)) ShowSmall();
}

void TEntrySatPanel::ShowLower() {
    if (Tirn()) return;
    if (!SatViewExists(EntrySatLowerSlot)) {
        satcombo.ClearItems();
        satcombo.SetTag(EntrySatLowerSlot);
        // The remembered name has to be in ActiveSatelliteName before the view is created, and
        // EntrySatelliteName takes over whatever name stands there afterwards.
        if (!Window.CurrentSatelliteName.empty()) ActiveSatelliteName = Window.CurrentSatelliteName;
        TSatOverlayHost host;
        host.Combo = &satcombo;
        host.AfterStep = [this] { ShowSatelliteInfo(); };
        SatViewCreate(SatViews, EntrySatLowerSlot, &Window, &panelSATMitte, &btnDLsat, &lzoomechtsat, host);
        EntrySatelliteName = ActiveSatelliteName;
        // The redraw lock is released before LayoutLower, which draws the view for the first time.
        MapViews[EntrySatLowerSlot].RedrawLock = false;
        LayoutLower();
    }
    if (TTimer* timer = SatOverlay(EntrySatLowerSlot).Timer.get()) timer->SetEnabled(true);
    Window.infosattimer.SetEnabled(true);
}

void TEntrySatPanel::ShowSmall() {
    if (Tirn()) return;
    if (EntrySatClusterDisconnectHook != nullptr && !Window.paneluntenrechtscluster.Visible())
        EntrySatClusterDisconnectHook();
    for (TPanel* p : {&Window.panelKleinFlagge, &Window.panelKleinKarte, &Window.panelKleinCluster,
                      &Window.panelKleinLandInfo})
        p->SetVisible(false);
    satcomboklein.SetVisible(false);
    lsatklein.SetVisible(false);
    Window.panelKleinSat.SetVisible(true);
    if (!SatViewExists(EntrySatSmallSlot)) {
        satcomboklein.ClearItems();
        satcomboklein.SetTag(EntrySatSmallSlot);
        // Once the lower view exists its choice stands; the remembered name is used only when this
        // is the first view.
        if (!SatViewExists(EntrySatLowerSlot) && !Window.CurrentSatelliteName.empty()) {
            ActiveSatelliteName = Window.CurrentSatelliteName;
            EntrySatelliteName = Window.CurrentSatelliteName;
        }
        TSatOverlayHost host;
        host.Combo = &satcomboklein;
        // Undoes the right click before a choice takes effect: the combo box goes and the map
        // comes back.
        host.BeforeChoice = [this] {
            satcomboklein.SetVisible(false);
            lsatklein.SetVisible(false);
            if (TPaintBox* view = MapViewImage(EntrySatSmallSlot)) view->SetVisible(true);
        };
        SatViewCreate(SatViews, EntrySatSmallSlot, &Window, &Window.panelKleinSat, &btnDLklein, &lzoomechtklein,
                      host);
        MapViews[EntrySatSmallSlot].RedrawLock = false;
        LayoutSmall();
    }
    if (TTimer* timer = SatOverlay(EntrySatSmallSlot).Timer.get()) timer->SetEnabled(true);
    DrawSmall();
}

// The right button swaps the map for the selection, any other button swaps back. Markers are
// controls of their own and must be hidden along with the map; the way back does not show them
// here.
void TEntrySatPanel::panelmitterechtsSATMouseDown(bool rightButton) {
    if (!SatViewExists(EntrySatSmallSlot)) return;
    TPaintBox* view = MapViewImage(EntrySatSmallSlot);
    satcomboklein.SetVisible(rightButton);
    lsatklein.SetVisible(rightButton);
    if (view != nullptr) view->SetVisible(!rightButton);
    for (auto& marker : SatOverlay(EntrySatSmallSlot).Markers)
        if (marker && rightButton) marker->SetVisible(false);
}

void TEntrySatPanel::LayoutLower() {
    TPanel& panel = Window.panelUntenrechtsSAT;
    const int w = panel.Width(), h = panel.Height();
    const int rows = 20 + 26 + 16;
    // The map takes half the width plus 4, but at most six tenths of the height left after the 62
    // pixels of the three rows, and never less than 40. With 300 by 300 that is the smaller of 154
    // and 142, so the map is 142 high and the list starts at 204 with a height of 96.
    const int mapH = std::max(40, std::min(w / 2 + 4, (h - rows) * 6 / 10));
    panelSATMitte.SetBounds(0, 0, w, mapH);
    int x = 4;
    const int y = mapH + 2;
    // Captions and values take the room their texts need in the window's font, so that no colon is
    // cut off and no value runs into its caption.
    for (auto [cap, value, sample] :
         {std::tuple{&lsatazcap, &lsataz, "888"}, std::tuple{&lsatmacap, &lsatma, "888"},
          std::tuple{&lsatelcap, &lsatel, "-888"}, std::tuple{&lsataufcap, &lsatauf, "88:88"},
          std::tuple{&lsatuntercap, &lsatunter, "88:88"}}) {
        const int capWidth = LabelTextWidth(*cap, cap->Caption()) + 3;
        const int width = LabelTextWidth(*value, sample) + 2;
        cap->SetBounds(x, y, capWidth, 16);
        value->SetBounds(x + capWidth, y, width, 16);
        x += capWidth + width + 6;
    }
    // The box is the panel's width less 8, held between 60 and 220.
    satcombo.SetBounds(4, mapH + 20, std::min(220, std::max(60, w - 8)), 24);
    Window.panelsatlistkopf.SetBounds(0, mapH + 46, w, 16);
    // The header's captions stand over the list's columns only in the list's fixed-pitch font (the
    // window restyles its labels after the panel is built).
    satlistkopflabel.Font().SetName(satListBox.Font().Name());
    satlistkopflabel.SetBounds(0, 1, w, 14);
    satListBox.SetBounds(0, mapH + 62, w, std::max(0, h - mapH - 62));
    if (!SatViewExists(EntrySatLowerSlot)) return;
    TMapViewSlot& view = MapViews[EntrySatLowerSlot];
    // The map area lies inside the host panel's edge; the lower limit of 1 keeps a collapsed panel
    // from giving an empty or negative size.
    view.ViewRect = {2, 1, std::max(1, panelSATMitte.Width() - 4), std::max(1, panelSATMitte.Height() - 2)};
    MapZoomToFit(EntrySatLowerSlot, btnDLsat.Checked(), &lzoomechtsat);
    DrawLower();
    // Small tables get a new pass list at each layout. For large ones the walk takes too long for
    // a resize, so they wait for the timer.
    if (SatPassAtLayout(SatViewCount(SatViews, EntrySatLowerSlot))) infosattimerTimer();
}

void TEntrySatPanel::LayoutSmall() {
    if (!SatViewExists(EntrySatSmallSlot)) return;
    TPanel& panel = Window.panelKleinSat;
    lsatklein.SetBounds(4, 4, 60, 16);
    satcomboklein.SetBounds(4, 22, std::max(40, panel.Width() - 8), 24);
    TMapViewSlot& view = MapViews[EntrySatSmallSlot];
    view.ViewRect = {1, 1, std::max(1, panel.Width() - 2), std::max(1, panel.Height() - 2)};
    MapZoomToFit(EntrySatSmallSlot, btnDLklein.Checked(), &lzoomechtklein);
    // The view rectangle and zoom have to be set before this, as the drawing uses the new size.
    DrawSmall();
}

void TEntrySatPanel::DrawLower() {
    if (!SatViewExists(EntrySatLowerSlot)) return;
    TMapDrawControls c;
    c.Physis = &btnPhysissat;
    c.DL = &btnDLsat;
    c.Gradnetz = &btnGradsat;
    c.Orte = &btnOrtesat;
    c.Prefix = &btnPrefixSAT;
    c.Locator = &btnLocatorsat;
    c.CQ = &btnCQsat;
    c.ITU = &btnITUsat;
    c.Lighthouse = &btnLighthousesat;
    c.Politisch = &btnpolitischsat;
    c.FlaggenD = &btnDFlaggensat;
    SatViewDrawHost(SatViews, EntrySatLowerSlot, c, btnDLsat.Checked());
    // Puts the image back to the corner of the view rectangle, 2 and 1, and leaves the size the
    // drawing gave it.
    if (TPaintBox* image = MapViewImage(EntrySatLowerSlot))
        image->SetBounds(2, 1, image->Width(), image->Height());
}

void TEntrySatPanel::DrawSmall() {
    if (!SatViewExists(EntrySatSmallSlot)) return;
    TMapDrawControls c;
    c.DL = &btnDLklein;
    c.Politisch = &btnpolitischklein;
    c.Gradnetz = &btnGradklein;
    SatViewDrawHost(SatViews, EntrySatSmallSlot, c, btnDLklein.Checked());
}

void TEntrySatPanel::ShowSatelliteInfo() {
    if (!SatViewExists(EntrySatLowerSlot) || SatViews.Slots[EntrySatLowerSlot - 1].Table.empty()) return;
    TSatelliteRec& rec = SatViewCurrent(SatViews, EntrySatLowerSlot);
    // 1
    const std::string name = SatName(rec).substr(0, 20);
    if (name != RememberedName) RememberedName = name;
    // 2
    lsatma.SetCaption(FormatLongPicture("###", static_cast<int32_t>(Ext(rec.Phase))));
    lsataz.SetCaption(FormatLongPicture("###", RoundToInt32(Ext(rec.Azimuth))));
    lsatel.SetCaption(FormatLongPicture("####", RoundToInt32(Ext(rec.Elevation))));
    // 3
    if (IsMoon(rec) || rec.Name[0] == 0) {
        lsatauf.SetCaption("");
        lsatunter.SetCaption("");
        return;
    }
    const long double start = PositionNow(EntrySatLowerSlot);
    // Must be read before the searches below, which move rec to the moment they find.
    const bool up = Ext(rec.Elevation) >= 0;
    long double t = start;
    int32_t seconds = 0;
    // For a satellite that is up this is the rise of its next pass, so it lies after the set shown
    // beside it.
    lsatauf.SetCaption(SatNextRise(EntrySatLowerSlot, t, seconds));
    // Below the horizon the set searched from now would be now itself: the set that counts ends the
    // coming pass, so its search goes on from the rise. Above the horizon it ends the current pass.
    if (up) t = start;
    lsatunter.SetCaption(SatNextSet(EntrySatLowerSlot, t, seconds));
}

void TEntrySatPanel::infosattimerTimer() {
    // A message processed during a running walk can lead back here, through the timer or a resize.
    // PassListRunning turns that second call away, since both would move the same table position.
    if (Tirn() || PassListRunning || !Window.panelUntenrechtsSAT.Showing() ||
        !Window.panelUntenrechtsSAT.Enabled() || !SatViewExists(EntrySatLowerSlot) ||
        SatViews.Slots[EntrySatLowerSlot - 1].Table.empty())
        return;
    // 1
    const int32_t count = SatViewCount(SatViews, EntrySatLowerSlot);
    Window.infosattimer.SetInterval(60000);
    if (count > EntrySatLargeTable) {
        // The waiting text is added only to an empty list, so older rows stay readable during a
        // rebuild. Processing messages gives it a chance to be painted before the long walk.
        if (satListBox.Items().empty()) {
            satListBox.AddItem(SatPassWaitText);
            Application.ProcessMessages();
        }
        Window.infosattimer.SetInterval(SatPassInterval(count));
    }
    // 2, 3
    PassListRunning = true;
    const TSatPassResult result = BuildSatPassList(
        SatViews, EntrySatLowerSlot, EntrySatelliteName, [this] { return Window.State.Closing; },
        [] { Application.ProcessMessages(); });
    // Leaves the previous rows as they are. The flag must be cleared on this path too, or no list
    // would be built again.
    if (!result.Complete) {
        PassListRunning = false;
        return;
    }
    // 4
    SatOverlay(EntrySatLowerSlot).State = 0;
    satListBox.ClearItems();
    SelectedLines.clear();
    for (size_t i = 0; i < result.Lines.size(); ++i) {
        satListBox.AddItem(result.Lines[i]);
        // Collects the rows of satellites now above the horizon; the first of them becomes the
        // selected row.
        if (SatPassLineUp(result.Lines[i])) SelectedLines.push_back(static_cast<int>(i));
    }
    if (!SelectedLines.empty()) satListBox.SetItemIndex(SelectedLines.front());
    // 5
    if (!FirstChoiceMade) {
        // Marked as done even when no satellite is up, so a later rebuild never changes the user's
        // choice by itself.
        FirstChoiceMade = true;
        if (satListBox.ItemIndex() >= 0) ChooseFirst();
    }
    // 6
    if (!satListBox.Visible() && Window.ClientHeight() < 600) {
        Window.panelsatlistkopf.SetCaption("");
        satlistkopflabel.SetCaption(SatVisibleHeader(result.Lines));
    }
    // 7
    PassListRunning = false;
}

void TEntrySatPanel::ChooseFirst() {
    // A remembered satellite takes precedence; only without one is the first satellite now up
    // looked for in the list.
    std::string name = Window.CurrentSatelliteName;
    if (name.empty())
        for (size_t i = 0; i < satListBox.Items().size(); ++i) {
            // Long lists let messages through at each hundredth row, after which the window may be
            // closing.
            if (i > 0 && i % 100 == 0) {
                Application.ProcessMessages();
                if (Window.State.Closing) return;
            }
            if (SatPassLineUp(satListBox.Items()[i])) {
                name = SatPassLineName(satListBox.Items()[i]);
                break;
            }
        }
    if (name.empty()) return;
    SatComboSelect(satcombo, name);
    // A name that the combo box does not hold leaves the present choice untouched.
    if (satcombo.ItemIndex() < 0) return;
    SatSelectFromCombo(SatViews, &satcombo);
    SatComboSelect(satcomboklein, name);
}

void TEntrySatPanel::satListBoxDblClick() {
    const int index = satListBox.ItemIndex();
    if (index < 0 || !SatViewExists(EntrySatLowerSlot)) return;
    const std::string name = SatPassLineName(satListBox.Items()[static_cast<size_t>(index)]);
    // Checks the row's name against the table before anything changes. Padding to 30 matches the
    // length at which SatPassLineName cuts the name, and a name that is not found ends the double
    // click without effect.
    SatViewSelectByName(SatViews, EntrySatLowerSlot, 1, PadStr(UpperCaseDe(name), 30));
    if (DbShellStatus != 0) return;
    SatComboSelect(satcombo, name);
    if (satcombo.ItemIndex() >= 0) SatSelectFromCombo(SatViews, &satcombo);
    SatComboSelect(satcomboklein, name);
    if (!EntrySatelliteName.empty()) Window.CurrentSatelliteName = EntrySatelliteName;
}

TEntrySatPanel* EntrySatPanelOf(TLogEingabeZX& window, bool create) {
    auto& panels = Panels();
    auto it = panels.find(&window);
    // An existing panel is returned whatever create says, so the close handler below is chained
    // only once for each panel made.
    if (it != panels.end()) return it->second.get();
    if (!create) return nullptr;
    auto panel = std::make_unique<TEntrySatPanel>(window);
    TEntrySatPanel* result = panel.get();
    panels.emplace(&window, std::move(panel));
    // The panel and its two views go before the window's controls do.
    auto previousClose = window.OnClose;
    window.OnClose = [&window, previousClose](TObject* sender, TCloseAction& action) {
        if (previousClose) previousClose(sender, action);
        FreeEntrySatPanel(window);
    };
    return result;
}

void FreeEntrySatPanel(TLogEingabeZX& window) {
    // Without a panel for this window erase does nothing, so both the close handler and the free
    // hook may call this.
    Panels().erase(&window);
}

void InstallEntrySatPanels() {
    // The panel comes into being with the first call of this hook; later calls find it and only
    // refresh.
    TLogEingabeZX::SatellitePanelHook = [](TLogEingabeZX& window) { EntrySatPanelOf(window, true)->Refresh(); };
    TLogEingabeZX::SatellitePanelFreeHook = FreeEntrySatPanel;
}
