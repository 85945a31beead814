// The correction list of the Christmas logger, over its logging window: the QSOs of the open log (the
// whole log, the call search or the band log of one band) with the band changes between them, from
// which the operator changes one (Enter or a double click) or deletes one (Del). And the band picker
// that the band log asks first.
#pragma once

#include "contest/contestcorr.h"

#include <array>
#include <string>

// "Band": the two bands of the Christmas contest.
class Txmasband : public TContestBandPicker {
public:
    Txmasband();
};

class TKorrekturxmas : public TQsyCorrectionList {
public:
    TKorrekturxmas(TForm* owner, int listMode, char band, TContestListCalls calls);
    ~TKorrekturxmas() override;

protected:
    char PickBand(char band) override;
    std::string RowText(const TContestQsoRec& qso) override;
    std::string HeaderText() override;
};

// The row and header texts of the list.
std::string XmasCorrectionRow(const TContestQsoRec& qso);
std::string XmasCorrectionHeader();

// Shows the list modally over the logging window at the bounds kept there (left, top, width, height;
// none kept while width is 0) and keeps its bounds afterwards. The QSO under entry in the log's buffer
// is the same afterwards.
void ShowXmasCorrectionList(TForm* owner, int listMode, char band, const TContestListCalls& calls,
                            std::array<int, 4>& bounds);
// Rows "80 m", "40 m" for 'b', 'c', the band's row selected; the band of the row selected when the
// picker closes, 0 when none.
char PickXmasBand(TForm* owner, char band);
