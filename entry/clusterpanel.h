// The DX cluster panel of the entry window: the lower panel with the cluster list (a browser over
// the cluster line store "QVCI") and its button bar, the six-line ticker right of the entry fields,
// and the copy of a double-clicked spot into the entry.
//
// The cluster subsystem sits above the entry window, so the panel reaches it only through the
// services below, which the program installs; while one is missing its button does nothing.
#pragma once

#include "components/kdbrow.h"
#include "platform/vcl/checkmenu.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TForm;
class TLogEingabeZX;

// The frequency in MHz of a spot line as the panel reads it: the text after "DX DE", then after the
// first ":  " (else ": ") up to the first double blank; 0 when none follows or nothing is readable.
double ClusterPanelSpotFrequency(const std::string& line);

// The stored width of data column (1..10) of a page key (1..9) of the panel's list, from the second
// setup record; 0 when none is stored (the browser then chooses).
uint16_t EntryClusterColumnWidth(uint16_t key, int column);
bool SaveEntryClusterColumnWidths(uint16_t key, const std::array<uint16_t, 10>& widths);
// The width the panel's list gives grid column (1-based) on a key: the channel column 24 pixels, the
// spot pages their stored widths, the text pages one wide column. stored(i) reads data column i.
int EntryClusterPanelColumnWidth(uint16_t key, int column, bool showSource,
                                 uint16_t (*stored)(uint16_t, int));

// The cluster's routines the panel calls (channel: 0 TNC, 1 Telnet 1, 2 Telnet 2).
struct TEntryClusterServices {
    void (*BuildRow)(RowRec& row, TkdBrow& browser) = nullptr;
    void (*SetHeaderFooter)(TkdBrow& browser, uint8_t channel) = nullptr;
    void (*InitSortList)(TkdBrow& browser) = nullptr;
    int (*SortList2Key)(TkdBrow& browser, int page, std::string& lowKey, uint8_t channel,
                        std::string& highKey) = nullptr;
    void (*SelectPage)(TkdBrow& browser, int page) = nullptr;
    void (*Pause)(TkdBrow& browser) = nullptr;
    void (*Resume)(TkdBrow& browser) = nullptr;
    bool (*Paused)() = nullptr;
    void (*AskSendText)(TkdBrow& browser, bool isCommand, std::string& lastText, uint8_t channel) = nullptr;
    void (*OpenSetup)(int& page) = nullptr;
    void (*ClearTicker)() = nullptr;
    // Loads the setup (keeping the channel column) and tells whether to connect at once.
    bool (*LoadSetupAutoConnect)() = nullptr;
    // Channel open (0: a serial component in use and open; 1, 2: telnet open and connected).
    bool (*ChannelOpen)(int channel) = nullptr;
    void (*Connect)() = nullptr;
    void (*Disconnect)() = nullptr;
    bool (*ShowSource)() = nullptr;
    // The ticker kinds: all lines, DX spots, alarm spots.
    void (*TickerKinds)(bool& all, bool& dx, bool& alarm) = nullptr;
    void (*ShowClusterWindow)(TForm& caller) = nullptr;
    void (*EntityStatistics)(const std::string& dxccPrefix) = nullptr;
    // The QVCI record of the browser's current row (its buffer after FetchCurrent).
    // The entry window closes: the cluster window it opened goes with it.
    void (*WindowClosing)(TForm& window) = nullptr;
    bool (*CurrentLine)(TkdBrow& browser, std::string& line, std::string& call, std::string& iota,
                        std::string& dxcc, char& modeClass) = nullptr;
};
extern TEntryClusterServices EntryClusterServices;

class TEntryClusterPanel {
public:
    explicit TEntryClusterPanel(TLogEingabeZX& window);
    ~TEntryClusterPanel();
    TEntryClusterPanel(const TEntryClusterPanel&) = delete;
    TEntryClusterPanel& operator=(const TEntryClusterPanel&) = delete;

    TLogEingabeZX& Window;
    TkdBrow BrowCluster;
    TPanel panelClusterunten;
    TPanel panelClusterSchalter{&panelClusterunten};
    TBevel beveluntenCluster{&panelClusterSchalter};
    TSpeedButton btnMonitor{&panelClusterSchalter};
    TSpeedButton btnTX{&panelClusterSchalter};
    TSpeedButton btnDXSpot{&panelClusterSchalter};
    TSpeedButton btnAlarm{&panelClusterSchalter};
    TSpeedButton btnANN{&panelClusterSchalter};
    TSpeedButton btnStop{&panelClusterSchalter};
    TSpeedButton btnStart{&panelClusterSchalter};
    TButton btnTrennen{&panelClusterSchalter};
    // The connection lamp beside it: lime data just received, green connected, red no channel open.
    TShape shapeTrennen{&panelClusterSchalter};
    TLabel labeltrennen{&panelClusterSchalter};
    TRadioButton rTNC{&panelClusterSchalter};
    TRadioButton rTel1{&panelClusterSchalter};
    TRadioButton rTel2{&panelClusterSchalter};
    TButton btnCmd{&panelClusterSchalter};
    TButton btnText{&panelClusterSchalter};
    TButton btnStatistik{&panelClusterSchalter};
    TButton btnSetup{&panelClusterSchalter};
    TSpeedButton btnClusterZoom{&panelClusterSchalter};
    TSpeedButton btnClusterzoom2{&panelClusterunten};
    // Ticker area right of the entry fields, with its menu "Clustersetup", "Verbinden", "Trennen".
    std::array<std::unique_ptr<TLabel>, 6> lcluster;
    TCheckPopupMenu clustermenue;
    TCheckMenuItem* menueclustersetup = nullptr;
    TCheckMenuItem* menueclusterverbinden = nullptr;
    TCheckMenuItem* menueclustertrennen = nullptr;

    std::string LastText;
    bool UpdatingMonitor = false;
    int SetupPage = 0;
    bool Opened = false;

    // The lower display shows the panel (or no longer does).
    void Shown(bool shown);
    void LayoutButtonBar();
    uint8_t MonitorChannel() const;
    void SelectPage(int page);
    void UpdateMonitorChoice();
    void BrowClusterBrowDoppelKlick();
    int BrowClusterBrowColWidths(int column);
    // Stores the list's column widths of its current page (before a page change, on leaving it).
    void StoreColumnWidths();
    void DrawCell(int column, int row, const TRect& rect);
    // The page the cluster window takes over: 0 none, else TClusterPage + 1 of the first of Monitor,
    // Alarm, DX-Spot, ANN/WWV and TX whose button is down, while the lower area shows the panel.
    int ShownPage() const;
    // The cluster window opened from here was hidden: the zoom buttons swap, the list is refreshed.
    void ClusterWindowHidden();
    void btnTrennenClick();
    // The cluster link's news, which the program passes on from the link's hooks: the connection
    // state shows on the button, a channel's first lines switch its monitor choice on, the TNC's
    // disconnection puts the list back on its first page.
    void SetConnected(bool connected);
    // The link received data (the lamp turns lime), and a moment later the lamp goes back to green.
    void LampReceived();
    void LampBackToGreen();
    void ChannelSeen(uint8_t channel);
    void FirstPage();
    bool AnyChannelOpen() const;
    void btnStatistikClick();
    // The small ticker area: shows it, loads the setup and connects when set so.
    void btnLEClusterkleinClick();
    void ShowTicker(const std::array<std::string, 6>& lines, const std::array<uint32_t, 6>& colours,
                    uint32_t panelColour);
};

// The panel of a window, made on first use (create) and freed with the window.
TEntryClusterPanel* EntryClusterPanelOf(TLogEingabeZX& window, bool create);
// Frees the window's panel and the cluster window it opened (the window closes or is destroyed).
void FreeEntryClusterPanel(TLogEingabeZX& window);
// Copies a spot into the entry: clear, frequency, call, IOTA, mode, rig, date and time.
void TakeClusterSpotIntoEntry(TLogEingabeZX& window, double freqMHz, const std::string& call,
                              const std::string& iota, char modeClass);
// The cluster window's two questions to the entry window it was opened from (see ShownPage and
// ClusterWindowHidden); 0 and nothing while the window has no panel.
int EntryClusterShownPage(TLogEingabeZX& window);
void EntryClusterWindowHidden(TLogEingabeZX& window);
// Installs the entry window's hook that shows the panel.
void InstallEntryClusterPanel();
