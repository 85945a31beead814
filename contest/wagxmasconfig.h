// What the configuration and output dialogs of the WAG and the Christmas contest have in common: the
// score summary ("Auswertung") of the totals the logger keeps in the header, the output menu, the
// printed-output frame, the save dialog of a file output, and the field helpers of both forms.
#pragma once

#include "components/kdedit.h"
#include "contest/contestoutmenu.h"
#include "contest/contestrec.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls2.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The summary texts of the header's first `bands` score slots.
struct TBandScoreTotals {
    std::vector<std::string> Qsos, Mults, Points; // per band, through "#####"
    std::string QsoText;                          // "12 QSO"
    std::string MultText;                         // "3 Multi x"
    std::string PointsText;                       // "21 Punkte ="
    std::string ScoreText;                        // "63 Pkt."
};
TBandScoreTotals BandScoreTotals(const TContestHeaderRec& header, size_t bands);

// The labels of a summary: three per band, the totals line and the score.
struct TBandScoreLabels {
    std::vector<TLabel*> Qsos, Mults, Points;
    TLabel* SumQso = nullptr;
    TLabel* SumMulti = nullptr;
    TLabel* SumPoints = nullptr;
    TLabel* Score = nullptr;
};
void ShowBandScore(const TBandScoreLabels& labels, const TBandScoreTotals& totals);
// The group "Auswertung" with its column heads "QSO", "Multi", "Punkte" at the lefts given; the score
// label is bold.
void SetUpBandScoreGroup(TGroupBox& group, int left, int top, int width, int height,
                         std::initializer_list<TLabel*> heads, std::initializer_list<int> headLefts,
                         TLabel& score);

// The output menu under "Drucken / E-Log": caption and output number of each item.
struct TConfigOutputItem {
    const char* Caption;
    uint8_t Number;
};
void FillConfigOutputMenu(TPopupMenu& menu, std::initializer_list<TConfigOutputItem> items,
                          const std::function<void(uint8_t)>& run);

// A printed output: the print dialog, then the job titled title in "Courier New" of the size, with
// the left margin in centimetres, and the log's QSO file open while write runs.
using TConfigPrintWriter = std::function<void(TContestPrinterTarget& target, int leftMargin,
                                              long double resolution, int lineHeight)>;
void RunConfigPrintJob(const std::string& title, int fontSize, long double leftMarginCm,
                       const TConfigPrintWriter& write);

// A file output: the question shown first, then the save dialog in the data directory with the
// default name; false when the operator gives no file.
bool AskConfigOutputPath(const std::string& question, const std::string& filter, const std::string& name,
                         const std::string& defaultExt, std::string& path);

// Dates "dd.mm.yyyy" and times "hh:mm" of the form's fields; empty for none.
std::string ConfigDateText(int32_t day);
std::string ConfigTimeText(int32_t time);
// A number through the picture, without blanks.
std::string ConfigTrimmedNumber(const char* picture, int64_t value);
// The field turns typed text to capitals as it comes, the caret staying where it was.
void UpperCaseAsTyped(TkdEdit& edit);
