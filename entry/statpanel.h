// The statistics panel of the QSO entry window: one tab per statistics category (DXCC, DOK, WAE,
// WAZ, IOTA, state, locator, LDK, ITU, county, special, the user fields L1..L6); on the active tab
// the matrix of mode classes by bands tells how far the QSO partner's entity is worked and
// confirmed. It reads the current logbook's statistics file, one key range per refresh, and never
// writes it; painting reads no file.
//
// Use (the entry window owns one and refreshes it from UpdateStatisticsPanel):
//   TEntryStatisticsPanel panel(&paneluntenrechtsstat, [this](int f) { return EntryFieldText(f); });
//   panel.Reset();
//   panel.Update(true);
#pragma once

#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "stats/stattable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

constexpr int StatPanelTabs = 17;
constexpr int StatPanelBands = StatTableBands;
constexpr int StatPanelModes = StatTableModes;

// One category tab: caption, category bit, QSO field of the value, whether the DXCC prefix is the
// entity part of the key, the field the title label shows, and the project byte that hides it.
struct TStatPanelTab {
    const char* Caption;
    uint32_t Mask;
    int ValueField;
    bool EntityPart;
    int TitleField;
    int HideByte;
};
extern const std::array<TStatPanelTab, StatPanelTabs> StatPanelTabTable;
// The band letters of the columns ('s' 1.2 cm .. 'a' 160 m, 'r' 2189 m).
extern const char StatPanelBandLetters[StatPanelBands];

// 0 not worked, 1 worked, 2 confirmed: [tab][band column][mode row].
using TStatPanelCells = std::array<TStatTableCells, StatPanelTabs>;

// Fills the cells of one tab (0-based) for a value (and the DXCC prefix for DOK and LDK); clears all
// tabs first. Returns the value last looked up (upper case, at most 8 characters). False (cells
// unchanged) when the statistics file cannot be opened.
bool FillStatPanelCells(TStatPanelCells& cells, int tab, const std::string& value,
                        const std::string& dxccPrefix, std::string& lookedUp);
// Whether the tab is hidden by the logbook's switches (and a user field not in use).
bool StatPanelTabHidden(int tab);
// The number under which the logbook keeps the active tab: 1 DXCC, 2 DOK, 3 WAE, 4 WAZ, 5 IOTA,
// 6 State, 7 Loc, 8 County, 9 LDK, 10 ITU, 11..16 L1..L6, 17 Special; 0 for none.
uint8_t StatPanelStoredTab(int tab);

class TEntryStatisticsPanel {
public:
    using TFieldReader = std::function<std::string(int field)>;
    TEntryStatisticsPanel(TWinControl* host, TFieldReader readField);
    // The tabs go before the page control: their removal must not refill the panel.
    ~TEntryStatisticsPanel() { pcStat.OnChange = nullptr; }
    TEntryStatisticsPanel(const TEntryStatisticsPanel&) = delete;
    TEntryStatisticsPanel& operator=(const TEntryStatisticsPanel&) = delete;

    TPageControl pcStat;
    std::array<std::unique_ptr<TTabSheet>, StatPanelTabs> Tabs;
    std::array<std::unique_ptr<TLabel>, StatPanelTabs> TitleLabels;
    TPaintBox LEStatBox;
    TPanel pgruen;
    TLabel lGearbeitet;
    TPanel prot;
    TLabel lBestaetigt;
    TButton btnStatListe;
    TButton btnStatSetup;

    // Clears the cells and the titles, applies the tab switches and colours, makes DXCC active.
    void Reset();
    // Refreshes the active tab for the entry (highlight: the entry's band and mode are marked).
    void Update(bool highlight);
    void DrawLEStatTabelle();
    void pcStatChange(TObject* Sender);
    void btnStatListeClick(TObject* Sender);
    void Layout(int width, int height);

    int ActiveTab() const;
    // The tab kept under that number, unless it is hidden; DXCC otherwise.
    void SelectStoredTab(uint8_t stored);
    const TStatPanelCells& Cells() const { return FCells; }
    const std::string& LastValue() const { return FLastValue; }
    char HighlightBand() const { return FBand; }
    char HighlightMode() const { return FMode; }
    // While the entry window is still being created the value counts as empty.
    bool Loading = false;
    // A window that changes a stored QSO shows no statistics: the panel looks nothing up.
    bool ChangeWindow = false;
    // The table font fitted at the last layout.
    const std::string& TableFontName() const { return FFontName; }
    int TableFontSize() const { return FFontSize; }

    // The table settings dialog ("Optionen"), true on OK; installed by that window.
    static inline bool (*SetupDialogHook)() = nullptr;

private:
    TWinControl* FHost;
    TFieldReader FReadField;
    TStatPanelCells FCells{};
    std::string FLastValue;
    char FBand = 0, FMode = 0;
    bool FReset = false;
    // The font is fitted again at the next paint after a resize and after "Optionen".
    bool FLayoutPending = true;
    std::string FFontName = "MS Sans Serif";
    int FFontSize = 10;
};
