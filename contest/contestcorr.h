// The correction list of the general contest logger, over its logging window: the QSOs of the open
// contest log (the whole log, the call search or the band log of one band), from which the operator
// changes one (Enter or a double click) or deletes one (Del). And the band picker that the band log
// asks first.
//
// The list shares the logging window's open contest QSO file (ContestLogFile) and calls back into the
// window for the change and delete operations, which know the window's totals and edit dialog.
#pragma once

#include "components/kdbrow.h"
#include "contest/contestdef.h"
#include "contest/contestrec.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// "Band": one list box of the contest's bands.
class Tstdband : public TForm {
public:
    explicit Tstdband(const TContestDefinition& definition);

    TListBox listband{this};

    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void listbandDblClick(TObject* Sender);

    // The band code of each row.
    std::string RowBands;
};

// The bands of the picker's rows: the definition's bands in their order, at most 100.
std::string ContestBandPickerBands(const TContestDefinition& definition);
// Shows the picker with every row of the band selected (the last one wins) and returns the band of
// the row selected when it closes, whichever way it closes; 0 when no row is selected.
char PickContestBand(TForm* owner, const TContestDefinition& definition, char band);

// What the list calls in the logging window. Change and Delete work on the QSO of the list's current
// row; Delete tells whether the QSO was deleted (after its own warning and question, renumbering and
// totals). OwnerListRefresh redraws the window's own list after a change.
struct TContestListCalls {
    std::function<void(TkdBrow& browser)> ChangeQso;
    std::function<bool(TkdBrow& browser)> DeleteQso;
    std::function<void()> OwnerListRefresh;
};

enum TContestListMode { clmCorrection = 0, clmCallSearch = 1, clmBandLog = 2 };

class TKorrekturstd : public TForm {
public:
    // header: the log's header, whose ListColumnWidths the list reads and writes; the band log asks
    // for its band first (band: the one highlighted).
    TKorrekturstd(TForm* owner, int listMode, char band, const TContestDefinition& definition,
                  TContestHeaderRec& header, TContestListCalls calls);
    ~TKorrekturstd() override;

    TkdBrow Brow{this};

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void BrowBuildRow(RowRec& RR);
    void BrowSetHeaderFooter();
    int BrowBrowColWidths(int column);
    void BrowBrowEnter();
    bool BrowDatensatz_Loeschen();

    int ListMode;
    char Band;
    TContestDefinition Definition;
    bool Opened = false;

private:
    // Positions the list on the record in the log's buffer.
    void ShowBufferedRecord();
    TForm* FOwner;
    TContestHeaderRec& FHeader;
    TContestListCalls FCalls;
};

// Shows the list modally over the logging window at the bounds kept there (left, top, width, height;
// none kept while width is 0) and keeps its bounds afterwards. The QSO under entry in the log's buffer
// is the same afterwards.
void ShowContestCorrectionList(TForm* owner, int listMode, char band, const TContestDefinition& definition,
                               TContestHeaderRec& header, const TContestListCalls& calls,
                               std::array<int, 4>& bounds);
