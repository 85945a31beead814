// The evaluation of the current logbook's statistics file for one category: how many entities were
// worked and how many confirmed, limited to chosen bands and mode classes, given as two counts, as
// a printed report listing every entity, or as map markers; and the bar diagram of worked and
// confirmed entities per band. An entity counts at most once as worked and once as confirmed.
#pragma once

#include "stats/statfile.h"

#include <array>
#include <cstdint>
#include <string>

class TControl;
class TLabel;
class TCanvas;

// Flag n-1 selects the band letter of StatBandFilterLetters[n-1]; all zero: every band.
using TStatBandFlags = std::array<uint8_t, 19>;
// Flag n-1 selects mode class 'a' + n - 1; all zero: every class.
using TStatModeFlags = std::array<uint8_t, 13>;
extern const char StatBandFilterLetters[19];

// The Stop button of the statistics window; the evaluation tests it before each record.
extern bool StatReportStopFlag;

// One bar pair of the band diagram: two bars standing on the same bottom line, a label above each.
struct TBandDiagramPair {
    TControl* Worked = nullptr;
    TControl* Confirmed = nullptr;
    TLabel* WorkedLabel = nullptr;
    TLabel* ConfirmedLabel = nullptr;
};

// What the evaluation uses of the statistics window; the window installs itself while it is open.
class TStatisticsWindowView {
public:
    virtual ~TStatisticsWindowView() = default;
    // The report title label's text.
    virtual std::string ReportTitle() const = 0;
    // The height of the diagram panel in pixels.
    virtual int DiagramPanelHeight() const = 0;
    // Bar pair 0 (all bands) to 19 (2189 m), in the order of FillBandDiagram.
    virtual TBandDiagramPair DiagramPair(int index) = 0;
};
extern TStatisticsWindowView* CurrentStatisticsWindow;

// The map marker of one entity (category mask, entity, map control, marker list, band letter,
// mode-class letter, confirmed, map picture); installed by the maps. While it is missing the map
// output puts no markers.
extern void (*AddQsoMapMarkerHook)(TStatCategory mask, const std::string& entity, TControl* map,
                                   void* markers, char band, char modeClass, bool confirmed,
                                   void* mapPicture);

bool StatBandFilterMatch(const TStatBandFlags& flags, char band);
bool StatModeFilterMatch(const TStatModeFlags& flags, char modeClass);

// The counts an evaluation ends with (also when it produced labels, a report or markers).
struct TStatEvaluation {
    int32_t Worked = 0;
    int32_t Confirmed = 0;
    bool Cancelled = false;
};

// Exactly one output: print on (the caller has begun the printer document) prints the report; else
// without a map control the labels get both counts ("#####"); else a visible map gets one marker per
// counted entity. The entity filter (a DXCC prefix) applies to DOK and LDK only.
TStatEvaluation EvaluateStatistics(TStatCategory mask, const std::string& entityFilter, TLabel* workedLabel,
                                   void* mapPicture, TControl* map, bool print,
                                   const TStatModeFlags& modeFlags, const TStatBandFlags& bandFlags,
                                   TLabel* confirmedLabel, void* markers = nullptr);

// Asks the print dialog and prints the report of a category as one document; false when the
// operator cancelled the dialog.
bool PrintStatisticsReport(TStatCategory mask, const std::string& entityFilter,
                           const TStatModeFlags& modeFlags, const TStatBandFlags& bandFlags);

// The page header of the report at the top of the current page; y is set below it.
void PrintStatisticsReportHeader(TCanvas& canvas, const TStatModeFlags& modeFlags,
                                 const TStatBandFlags& bandFlags, int& y);
// One option text of the header in the next column (x), moving to the next line when the column
// would pass the page width.
void PrintReportOptionText(TCanvas& canvas, const std::string& text, int& x, int& y);

// Counts the entities of the category on that band ('0' all bands) and sizes the two bars. For '0'
// with at least one worked entity the scale becomes (diagram panel height - 80) / worked.
void SetBandDiagramBars(TStatCategory mask, const std::string& entityFilter, const TBandDiagramPair& pair,
                        char band, double& scale);
// Fills the statistics window's 20 bar pairs: all bands, then 's' 'q' 'p' ... 'a' 'r'.
void FillBandDiagram(TStatCategory mask, const std::string& entityFilter);
