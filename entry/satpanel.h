// The satellite panels of the QSO entry window: the lower panel of "Log & SAT" (map view slot 6 with
// the chosen satellite's data, the satellite choice and the list of the next passes over the own
// station) and the small satellite area right of the entry fields (slot 7).
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/timers.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TLogEingabeZX;
struct TSatViews;

constexpr int EntrySatLowerSlot = 6;
constexpr int EntrySatSmallSlot = 7;
// More satellites than this make the pass list a slow, rare job.
constexpr int32_t EntrySatLargeTable = 100;
constexpr const char* SatPassWaitText = "berechne Auf- und Unterg\xE4nge...";

// One line of the pass list: blank, rise (5), " <- " or four blanks, azimuth "###", blank, set (5),
// blank, azimuth "###", two blanks, name.
std::string SatPassLine(const std::string& rise, int32_t riseAzimuth, const std::string& set, int32_t setAzimuth,
                        bool upNow, const std::string& name);
// The satellite name of a pass-list line (from position 26, 30 characters), trimmed.
std::string SatPassLineName(const std::string& line);
// The line is of a satellite above the horizon now ("<-" at positions 8-9).
bool SatPassLineUp(const std::string& line);
// 60 s, or 10 minutes with more than 100 satellites.
int SatPassInterval(int32_t satellites);
// Small tables get their pass list when the view is laid out.
bool SatPassAtLayout(int32_t satellites);

// The pass list of the satellites of a slot's table from now on. closing is asked before each
// satellite and stops the run without a list; before every fifth satellite of a large table the
// shown satellite is current while pump lets the messages through.
struct TSatPassResult {
    bool Complete = false;
    std::vector<std::string> Lines;
};
TSatPassResult BuildSatPassList(TSatViews& views, int slot, const std::string& shownName,
                                const std::function<bool()>& closing, const std::function<void()>& pump);
// The header line of a hidden list: "sichtbare Satelliten: " and name(rise-set) of each line up now.
std::string SatVisibleHeader(const std::vector<std::string>& lines);

class TEntrySatPanel {
public:
    explicit TEntrySatPanel(TLogEingabeZX& window);
    ~TEntrySatPanel();
    TEntrySatPanel(const TEntrySatPanel&) = delete;
    TEntrySatPanel& operator=(const TEntrySatPanel&) = delete;

    TLogEingabeZX& Window;
    // Lower panel.
    TPanel panelSATMitte;
    TLabel lsatazcap;
    TLabel lsataz;
    TLabel lsatmacap;
    TLabel lsatma;
    TLabel lsatelcap;
    TLabel lsatel;
    TLabel lsataufcap;
    TLabel lsatauf;
    TLabel lsatuntercap;
    TLabel lsatunter;
    TComboBox satcombo;
    TLabel satlistkopflabel;
    TListBox satListBox;
    TPanel panelsatunsichtbar;
    TLabel lzoomechtsat{&panelsatunsichtbar};
    TCheckBox btnDLsat{&panelsatunsichtbar};
    TCheckBox btnPhysissat{&panelsatunsichtbar};
    TCheckBox btnpolitischsat{&panelsatunsichtbar};
    TCheckBox btnGradsat{&panelsatunsichtbar};
    TCheckBox btnOrtesat{&panelsatunsichtbar};
    TCheckBox btnPrefixSAT{&panelsatunsichtbar};
    TCheckBox btnLocatorsat{&panelsatunsichtbar};
    TCheckBox btnCQsat{&panelsatunsichtbar};
    TCheckBox btnITUsat{&panelsatunsichtbar};
    TCheckBox btnLighthousesat{&panelsatunsichtbar};
    TCheckBox btnDFlaggensat{&panelsatunsichtbar};
    // Small area (the entry window's panelKleinSat is panelmitterechtsSAT).
    TComboBox satcomboklein;
    TLabel lsatklein;
    TLabel lzoomechtklein;
    TCheckBox btnDLklein;
    TCheckBox btnpolitischklein;
    TCheckBox btnGradklein;

    // Lines up now, as the list marks them (the list box shows one current line).
    std::vector<int> SelectedLines;
    bool PassListRunning = false;
    bool FirstChoiceMade = false;
    // The name slot 6 shows, as last remembered (20 characters).
    std::string RememberedName;

    // Creates slot 6 when needed and starts its timers (lower display "Log & SAT").
    void ShowLower();
    // Shows the small area and creates slot 7 when needed.
    void ShowSmall();
    void LayoutLower();
    void LayoutSmall();
    void ShowSatelliteInfo();
    void infosattimerTimer();
    void satListBoxDblClick();
    // The small area's right mouse button shows the choice, any other shows the map.
    void panelmitterechtsSATMouseDown(bool rightButton);
    // What the window's refresh asks: the panels now shown get their views.
    void Refresh();

private:
    bool Tirn() const;
    void DrawLower();
    void DrawSmall();
    void ChooseFirst();
};

TEntrySatPanel* EntrySatPanelOf(TLogEingabeZX& window, bool create);
void FreeEntrySatPanel(TLogEingabeZX& window);
// Installs the entry window's satellite-panel hook.
void InstallEntrySatPanels();
// Breaks the cluster link before the small area takes the place of the cluster lines; installed by
// the program.
inline void (*EntrySatClusterDisconnectHook)() = nullptr;
