/*
 * Counts entities in one pass over the sorted statistics records and turns the counts into labels,
 * a printed list, map markers or diagram bars. Walk does the reading: its caller supplies a test
 * for the records and, if it wants the progress, a callback for an entity first worked or
 * confirmed. EvaluateStatistics draws inside that callback, while SetBandDiagramBars uses only the
 * final counts. Walk relies on the records of one entity following each other. StatReportStopFlag
 * must be cleared before an evaluation that is to run to its end.
 */
#include "stats/statauswertung.h"

#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogreference.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/printers.h"

#include <cmath>
#include <functional>
#include <map>

const char StatBandFilterLetters[19] = {'s', 'q', 'p', 'o', 'n', 'm', 'l', 'k', 'j', 'i',
                                        'h', 'g', 'f', 'e', 'd', 'c', 'b', 'a', 'r'};
bool StatReportStopFlag = false;
TStatisticsWindowView* CurrentStatisticsWindow = nullptr;
void (*AddQsoMapMarkerHook)(TStatCategory, const std::string&, TControl*, void*, char, char, bool,
                            void*) = nullptr;

namespace {

constexpr int ReportLeftMargin = 100;
// '0' followed by the letters of StatBandFilterLetters in the same order, so bar pair i above 0
// belongs to band flag i - 1. '0' has to stay first, because its count sets the scale for the
// other bars.
const char BandDiagramOrder[20] = {'0', 's', 'q', 'p', 'o', 'n', 'm', 'l', 'k', 'j',
                                   'i', 'h', 'g', 'f', 'e', 'd', 'c', 'b', 'a', 'r'};

struct TWalk {
    TStatCategory Mask = 0;
    std::string Filter;
    // Whether a record counts, before the DXCC check.
    std::function<bool(const TStatRecord&)> Counts;
    // Only the evaluation sets this; the diagram counts run through even while StatReportStopFlag
    // is still set.
    bool TestCancel = false;
    // A count changed: the entity (as stored), the record, whether the entity was worked with it for
    // the first time and whether it is confirmed now.
    std::function<void(const std::string&, const TStatRecord&, bool, bool)> Changed;
};

// Whether an entity of the DXCC category is a current entity of the prefix tables.
bool CurrentDxccEntity(const std::string& entity, std::map<std::string, bool>& cache) {
    // An entity can come up once per band and mode, so both answers, yes and no, are kept for the
    // walk. The last valid day still counts: an entry is dropped only when ValidUntil lies before
    // today.
    const auto found = cache.find(entity);
    if (found != cache.end()) return found->second;
    TPrefixRecord entry{};
    bool current = FindPrefixEntry(TrimWhite(entity), &entry) == 0;
    // Day numbers of 1 or less mean no date.
    if (current && entry.ValidUntil > 1 && entry.ValidUntil < TodayDayNumber()) current = false;
    cache.emplace(entity, current);
    return current;
}

// Take an entity with two unconfirmed records and then a confirmed one, all accepted by Counts:
// the first raises Worked and calls Changed with true and false, the second does nothing, the
// third raises Confirmed and calls Changed with false and true. Without a category letter, or when
// the file does not open, the result is all zeros, as for an empty category.
TStatEvaluation Walk(const TWalk& w) {
    TStatEvaluation result;
    const char letter = StatCategoryLetter(w.Mask);
    if (letter == '\0') return result;
    std::string filter = (w.Mask & (StatDok | StatLdk)) != 0 ? TrimWhite(w.Filter) : std::string();
    if (!OpenStatisticsFile()) return result;
    const uint16_t keyNr = filter.empty() ? 1 : 4;
    // The key parts have fixed widths: a DOK walk limited to DL starts at "O", then "DL" padded to
    // 6, then "0" padded to 8. Key 1 has no prefix part.
    const std::string start = std::string(1, letter) + (filter.empty() ? std::string() : PadStr(filter, 6));
    std::map<std::string, bool> dxccCache;
    StatisticsFile->ReadSearch(keyNr, start + "0       ");
    std::string entity;
    bool entityWorked = false;
    while (DbShellStatus == 0) {
        const TStatRecord record = *StatisticsBuffer;
        const std::string stored = GetShortStr(record.Entity, 8);
        // The records come in key order, so the first one of another category or prefix ends the
        // walk; nothing that matches can follow.
        if (TrimWhite(stored).empty() || record.Category != letter) break;
        if (!filter.empty() && TrimWhite(GetShortStr(record.DxccPrefix, 6)) != filter) break;
        if (w.TestCancel && StatReportStopFlag) {
            result.Cancelled = true;
            break;
        }
        if (stored != entity) {
            entity = stored;
            entityWorked = false;
        }
        bool counts = w.Counts(record);
        if (counts && (w.Mask & StatDxcc) != 0) counts = CurrentDxccEntity(stored, dxccCache);
        if (counts) {
            const bool newWorked = !entityWorked;
            entityWorked = true;
            const bool confirmed = record.Confirmed > 0;
            if (newWorked) ++result.Worked;
            if (confirmed) ++result.Confirmed;
            if ((newWorked || confirmed) && w.Changed) w.Changed(stored, record, newWorked, confirmed);
            if (confirmed) {
                // The entity is done: continue behind every record of it.
                StatisticsFile->ReadSearch(keyNr, start + KeyPrefixSuccessor(PadStr(stored, 8), 8));
                // ReadSearch has already moved on to the next entity; falling through to ReadNext
                // would skip its first record.
                continue;
            }
        }
        StatisticsFile->ReadNext(keyNr);
    }
    CloseStatisticsFile();
    return result;
}

// The report's page: position, line and column measures.
struct TReportPage {
    TCanvas* Canvas = nullptr;
    int LineHeight = 0;
    int ColumnWidth = 0;
    int X = ReportLeftMargin;
    int Y = 0;
    const TStatModeFlags* Modes = nullptr;
    const TStatBandFlags* Bands = nullptr;

    void NewPageWithHeader() {
        Printer().NewPage();
        PrintStatisticsReportHeader(*Canvas, *Modes, *Bands, Y);
        X = ReportLeftMargin;
    }
    // A new line, on a new page when it would pass the page height.
    void NewLine(int lines = 1) {
        // With a line height of 100 and a page height of 3000, Y = 2900 is the last line that
        // fits; at 2901 the line would end below the page.
        Y += lines * LineHeight;
        X = ReportLeftMargin;
        if (Y + LineHeight > Printer().PageHeight()) NewPageWithHeader();
    }
};

// A text height of 16 gives 24. The result depends on the font, so the font has to be set first.
int LineHeightOf(TCanvas& canvas) {
    return static_cast<int>(std::lround(1.5 * canvas.TextHeight("Wg")));
}

} // namespace

bool StatBandFilterMatch(const TStatBandFlags& flags, char band) {
    bool any = false;
    for (size_t n = 0; n < flags.size(); ++n) {
        if (flags[n] == 0) continue;
        any = true;
        if (StatBandFilterLetters[n] == band) return true;
    }
    return !any;
}

bool StatModeFilterMatch(const TStatModeFlags& flags, char modeClass) {
    bool any = false;
    for (size_t n = 0; n < flags.size(); ++n) {
        if (flags[n] == 0) continue;
        any = true;
        if (static_cast<char>('a' + n) == modeClass) return true;
    }
    return !any;
}

void PrintReportOptionText(TCanvas& canvas, const std::string& text, int& x, int& y) {
    const int width = canvas.TextWidth("WWWWWWW");
    if (x + width > Printer().PageWidth()) {
        x = ReportLeftMargin;
        y += LineHeightOf(canvas);
    }
    canvas.TextOut(x, y, text);
    x += width;
}

void PrintStatisticsReportHeader(TCanvas& canvas, const TStatModeFlags& modeFlags,
                                 const TStatBandFlags& bandFlags, int& y) {
    const int line = LineHeightOf(canvas);
    // With a line height of 24 the five heading lines run from 100 to 196, the bands stand at 220,
    // the modes at 244 and the report goes on at 292. Each wrap of the options moves the rest down
    // by another 24.
    y = 100;
    const std::string title =
        CurrentStatisticsWindow != nullptr ? CurrentStatisticsWindow->ReportTitle() : "";
    for (const std::string& text :
         {std::string("Quorvante"), std::string(" "), title + "    (" + OwnCall + ")", std::string(" "),
          std::string("Auswahloptionen:")}) {
        canvas.TextOut(ReportLeftMargin, y, text);
        y += line;
    }
    int x = ReportLeftMargin;
    for (size_t n = 0; n < bandFlags.size(); ++n)
        if (bandFlags[n] != 0)
            PrintReportOptionText(canvas, BandCodeToText(StatBandFilterLetters[n], false), x, y);
    y += line;
    x = ReportLeftMargin;
    for (size_t n = 0; n < modeFlags.size(); ++n)
        if (modeFlags[n] != 0)
            PrintReportOptionText(canvas, ModeClassToText(static_cast<char>('a' + n)), x, y);
    y += 2 * line;
}

TStatEvaluation EvaluateStatistics(TStatCategory mask, const std::string& entityFilter, TLabel* workedLabel,
                                   void* mapPicture, TControl* map, bool print,
                                   const TStatModeFlags& modeFlags, const TStatBandFlags& bandFlags,
                                   TLabel* confirmedLabel, void* markers) {
    if (StatCategoryLetter(mask) == '\0') return {};
    TReportPage page;
    page.Modes = &modeFlags;
    page.Bands = &bandFlags;
    if (print) {
        TCanvas& canvas = Printer().Canvas();
        page.Canvas = &canvas;
        canvas.Font.SetName("Arial");
        canvas.Font.SetSize(10);
        canvas.Font.SetColor(clBlack);
        page.LineHeight = LineHeightOf(canvas);
        page.ColumnWidth = canvas.TextWidth("WWWWWWWWWWWW");
        PrintStatisticsReportHeader(canvas, modeFlags, bandFlags, page.Y);
    }
    TWalk walk;
    walk.Mask = mask;
    walk.Filter = entityFilter;
    walk.TestCancel = true;
    walk.Counts = [&](const TStatRecord& r) {
        return StatBandFilterMatch(bandFlags, r.Band) && StatModeFilterMatch(modeFlags, r.ModeClass);
    };
    int32_t worked = 0, confirmed = 0, markerCount = 0;
    // Start of the entity printed last. When its confirmation turns up in a later record, " (c)"
    // is added behind the text there; the line is still the same, because Walk finishes one entity
    // before the next.
    int printedX = 0;
    bool first = true;
    // Labels left from an earlier evaluation must not stand when nothing counts this time.
    if (!print && map == nullptr) {
        if (workedLabel != nullptr) workedLabel->SetCaption(FormatLongPicture("#####", 0));
        if (confirmedLabel != nullptr) confirmedLabel->SetCaption(FormatLongPicture("#####", 0));
    }
    walk.Changed = [&](const std::string& entity, const TStatRecord& r, bool newWorked, bool isConfirmed) {
        if (newWorked) ++worked;
        if (isConfirmed) ++confirmed;
        if (print) {
            TCanvas& canvas = *page.Canvas;
            const std::string text = TrimWhite(entity);
            if (newWorked) {
                if (!first) {
                    page.X += page.ColumnWidth;
                    if (page.X + page.ColumnWidth > Printer().PageWidth()) page.NewLine();
                }
                first = false;
                printedX = page.X;
                canvas.TextOut(page.X, page.Y, text + (isConfirmed ? " (c)" : ""));
            } else if (isConfirmed) {
                canvas.TextOut(printedX + canvas.TextWidth(text), page.Y, " (c)");
            }
        } else {
            if (map == nullptr) {
                if (workedLabel != nullptr) workedLabel->SetCaption(FormatLongPicture("#####", worked));
                if (confirmedLabel != nullptr)
                    confirmedLabel->SetCaption(FormatLongPicture("#####", confirmed));
            } else if (map->Visible() && AddQsoMapMarkerHook != nullptr) {
                // An entity first met unconfirmed and later confirmed comes here twice, the second
                // time with isConfirmed set.
                AddQsoMapMarkerHook(mask, TrimWhite(entity), map, markers, r.Band, r.ModeClass, isConfirmed,
                                    mapPicture);
                ++markerCount;
                int pace = 0;
                if ((mask & StatDxcc) != 0)
                    pace = 3;
                else if ((mask & StatLocator) != 0)
                    pace = 20;
                else if ((mask & (StatWae | StatUsState)) != 0)
                    pace = 2;
                // Lets the window react during the walk, so that a click on Stop can take effect.
                // 60 locator calls process messages 3 times, 60 DXCC calls 20 times.
                if (pace != 0 && markerCount % pace == 0) Application.ProcessMessages();
            }
        }
    };
    const TStatEvaluation result = Walk(walk);
    // A cancelled walk has counted only part of the entities, so its counts are not printed as
    // totals.
    if (print && !result.Cancelled) {
        TCanvas& canvas = *page.Canvas;
        page.NewLine();
        canvas.TextOut(ReportLeftMargin, page.Y,
                       "Gesamt  gearbeitet:" + FormatLongPicture("#####", result.Worked) +
                           "  best\xE4tigt:" + FormatLongPicture("#####", result.Confirmed));
        page.NewLine(2);
        canvas.TextOut(ReportLeftMargin, page.Y, "c = best\xE4tigt (confirmed)");
    }
    return result;
}

bool PrintStatisticsReport(TStatCategory mask, const std::string& entityFilter,
                           const TStatModeFlags& modeFlags, const TStatBandFlags& bandFlags) {
    TPrintDialog dialog;
    if (!dialog.Execute()) return false;
    TPrinter& printer = Printer();
    printer.Title = "Quorvante - Statistik";
    printer.BeginDoc();
    // A stop left over from an earlier run would end the report before its first entity.
    StatReportStopFlag = false;
    EvaluateStatistics(mask, entityFilter, nullptr, nullptr, nullptr, true, modeFlags, bandFlags, nullptr);
    // Runs after a cancel too: what was drawn so far is closed as a document, and the result is
    // still true.
    printer.EndDoc();
    return true;
}

void SetBandDiagramBars(TStatCategory mask, const std::string& entityFilter, const TBandDiagramPair& pair,
                        char band, double& scale) {
    TWalk walk;
    walk.Mask = mask;
    walk.Filter = entityFilter;
    walk.Counts = [band](const TStatRecord& r) { return band == '0' || r.Band == band; };
    const TStatEvaluation counts = Walk(walk);
    // With a panel of 280 pixels and 50 worked entities the scale is 200 / 50 = 4; a band with 20
    // worked and 10 confirmed then gets bars of 80 and 40 pixels. With nothing worked the scale
    // passed in stays.
    if (band == '0' && counts.Worked > 0) {
        scale = CurrentStatisticsWindow != nullptr
                    ? static_cast<double>(CurrentStatisticsWindow->DiagramPanelHeight() - 80) / counts.Worked
                    : 0;
    }
    // Tested after the scale, so that a missing pair for '0' does not leave the other bars without
    // one.
    if (pair.Worked == nullptr || pair.Confirmed == nullptr) return;
    // The bottom line is read from the current bar and kept by both SetBounds calls, so repeated
    // filling does not shift the bars.
    const int bottom = pair.Confirmed->Top() + pair.Confirmed->Height();
    const int workedHeight = static_cast<int>(std::lround(counts.Worked * scale));
    const int confirmedHeight = static_cast<int>(std::lround(counts.Confirmed * scale));
    pair.Worked->SetBounds(pair.Worked->Left(), bottom - workedHeight, pair.Worked->Width(), workedHeight);
    pair.Confirmed->SetBounds(pair.Confirmed->Left(), bottom - confirmedHeight, pair.Confirmed->Width(),
                              confirmedHeight);
    auto place = [](TLabel* label, int32_t count, int left, int barTop) {
        if (label == nullptr) return;
        label->SetCaption(count > 0 ? TrimWhite(FormatLongPicture("####", count)) : std::string());
        label->SetBounds(left, barTop - label->Height(), label->Width(), label->Height());
    };
    // The label's width goes into the argument, so the null test inside place would come too late
    // here.
    if (pair.WorkedLabel != nullptr)
        place(pair.WorkedLabel, counts.Worked,
              pair.Worked->Left() + pair.Worked->Width() - 1 - pair.WorkedLabel->Width(), pair.Worked->Top());
    place(pair.ConfirmedLabel, counts.Confirmed, pair.Confirmed->Left() + 1, pair.Confirmed->Top());
}

void FillBandDiagram(TStatCategory mask, const std::string& entityFilter) {
    // Stays 0 when no entity is worked on any band, and the bars then get height 0.
    double scale = 0;
    for (int i = 0; i < 20; ++i) {
        const TBandDiagramPair pair =
            CurrentStatisticsWindow != nullptr ? CurrentStatisticsWindow->DiagramPair(i) : TBandDiagramPair{};
        SetBandDiagramBars(mask, entityFilter, pair, BandDiagramOrder[i], scale);
    }
}
