// The correction list of the WAG logger, over its logging window: the QSOs of the open WAG log (the
// whole log, the call search or the band log of one band) with the band changes between them, from
// which the operator changes one (Enter or a double click) or deletes one (Del). And the band picker
// that the band log asks first.
#pragma once

#include "contest/contestcorr.h"

#include <array>
#include <string>

// "Band": the five WAG bands.
class Twagband : public TContestBandPicker {
public:
    Twagband();
};

class TKorrekturwag : public TQsyCorrectionList {
public:
    // entrantKind: the log's EntrantKind; a listener's log ('E') has rows of its own.
    TKorrekturwag(TForm* owner, int listMode, char band, char entrantKind, TContestListCalls calls);
    ~TKorrekturwag() override;

    char EntrantKind;

protected:
    char PickBand(char band) override;
    std::string RowText(const TContestQsoRec& qso) override;
    std::string HeaderText() override;
};

// The row and header texts of the list for an entrant kind.
std::string WagCorrectionRow(const TContestQsoRec& qso, char entrantKind);
std::string WagCorrectionHeader(char entrantKind);

// Shows the list modally over the logging window at the bounds kept there (left, top, width, height;
// none kept while width is 0) and keeps its bounds afterwards. The QSO under entry in the log's buffer
// is the same afterwards.
void ShowWagCorrectionList(TForm* owner, int listMode, char band, char entrantKind,
                           const TContestListCalls& calls, std::array<int, 4>& bounds);
// Rows "80 m", "40 m", "20 m", "15 m", "10 m" for 'b', 'c', 'e', 'g', 'i', the band's row selected;
// the band of the row selected when the picker closes, 0 when none.
char PickWagBand(TForm* owner, char band);
