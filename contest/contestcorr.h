// The correction list of the general contest logger, over its logging window: the QSOs of the open
// contest log (the whole log, the call search or the band log of one band), from which the operator
// changes one (Enter or a double click) or deletes one (Del). And the band picker that the band log
// asks first. The frame of the list and of the picker is shared with the WAG and Christmas lists
// (wagkorr.h, xmaskorr.h).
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
#include <memory>
#include <string>
#include <vector>

// "Band": the band picker of the band logs, one list box of bands. Each family fills its rows.
class TContestBandPicker : public TForm {
public:
    TListBox listband{this};

    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void listbandDblClick(TObject* Sender);

    // The band code of each row.
    std::string RowBands;

    // Selects the rows of the band (the last one wins), shows the picker and returns the band of the
    // row selected when it closes, whichever way it closes; 0 when no row is selected.
    char Pick(char band);
    // The same, giving the row: -1 when none is selected.
    int PickRow(char band);

protected:
    // rows: the row texts; bands: the band code of each row.
    TContestBandPicker(const std::string& name, const std::vector<std::string>& rows, std::string bands);
};

// The general contests' picker: the definition's bands.
class Tstdband : public TContestBandPicker {
public:
    explicit Tstdband(const TContestDefinition& definition);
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

// The correction list of every logger family: the list modes, keys, opening, Enter and Del. A family
// gives its rows, header, footer, band picker and column widths.
class TContestCorrectionList : public TForm {
public:
    ~TContestCorrectionList() override = default;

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
    bool Opened = false;

protected:
    // A family's constructor calls DoCreate() last and its destructor FormDestroy(), so that the
    // family's own parts take part in both.
    TContestCorrectionList(TForm* owner, int listMode, char band, TContestListCalls calls);

    virtual char PickBand(char band) = 0;
    virtual std::string RowText(const TContestQsoRec& qso) = 0;
    virtual std::string HeaderText() = 0;
    virtual std::string FooterText() { return {}; }
    // The stored width of a column (from 1) in the index the list pages, 0 for none.
    virtual int StoredColumnWidth(uint16_t keyNr, int column) = 0;
    // Keeps the widths of the grid's columns, in order, for the index the list pages.
    virtual void StoreColumnWidths(uint16_t keyNr, const std::vector<int>& widths) = 0;
    // Lists with band-change entries: those rows can be neither changed nor deleted.
    bool FHasQsyEntries = false;
    // The general list hides the label of the sort choice as well.
    bool FHideSortLabel = false;
    TForm* FOwner;

private:
    // Positions the list on the record in the log's buffer.
    void ShowBufferedRecord();
    // False for a band-change row (lists with such rows) and for a row that cannot be read.
    bool RowMayChange();
    TContestListCalls FCalls;
};

class TKorrekturstd : public TContestCorrectionList {
public:
    // header: the log's header, whose ListColumnWidths the list reads and writes; the band log asks
    // for its band first (band: the one highlighted).
    TKorrekturstd(TForm* owner, int listMode, char band, const TContestDefinition& definition,
                  TContestHeaderRec& header, TContestListCalls calls);
    ~TKorrekturstd() override;

    TContestDefinition Definition;

protected:
    char PickBand(char band) override;
    std::string RowText(const TContestQsoRec& qso) override;
    std::string HeaderText() override;
    int StoredColumnWidth(uint16_t keyNr, int column) override;
    void StoreColumnWidths(uint16_t keyNr, const std::vector<int>& widths) override;

private:
    TContestHeaderRec& FHeader;
};

// The WAG and Christmas lists: band-change rows, the footer "alle -Nr" and the column widths in the
// settings record of QVSETUP2, one area that both families share.
class TQsyCorrectionList : public TContestCorrectionList {
public:
    // The row of a band-change entry: "*** QSY " + band + " ***" in the fourth of the columns.
    static std::string QsyRow(const TContestQsoRec& qso, int columns);
    // The first three columns of a QSO's row: number, date, time.
    static std::vector<std::string> NumberDateTime(const TContestQsoRec& qso);
    // Row columns joined by "; ", header titles by ";" and ended by 100 blanks.
    static std::string JoinRow(const std::vector<std::string>& columns);
    static std::string JoinHeader(const std::vector<std::string>& titles);

protected:
    TQsyCorrectionList(TForm* owner, int listMode, char band, TContestListCalls calls);

    std::string FooterText() override;
    int StoredColumnWidth(uint16_t keyNr, int column) override;
    void StoreColumnWidths(uint16_t keyNr, const std::vector<int>& widths) override;

private:
    // The settings record as read when the list opened; empty when there was none.
    std::vector<uint8_t> FSetup2;
};

// The width of column (from 1 to 10) of index keyNr in the correction lists' area of the QVSETUP2
// settings record: the word at byte 788 + 20 keyNr + 2 (column - 1). 0 when out of range.
uint16_t CorrectionListColumnWidth(const uint8_t* setup2, size_t size, int keyNr, int column);
void SetCorrectionListColumnWidth(uint8_t* setup2, size_t size, int keyNr, int column, uint16_t width);

// Shows the list that make builds modally at the bounds kept by the logging window (left, top,
// width, height; none kept while width is 0) and keeps its bounds afterwards. The QSO under entry in
// the log's buffer is the same afterwards.
void ShowCorrectionListModal(const std::function<std::unique_ptr<TContestCorrectionList>()>& make,
                             std::array<int, 4>& bounds);

// Shows the list modally over the logging window at the bounds kept there (left, top, width, height;
// none kept while width is 0) and keeps its bounds afterwards. The QSO under entry in the log's buffer
// is the same afterwards.
void ShowContestCorrectionList(TForm* owner, int listMode, char band, const TContestDefinition& definition,
                               TContestHeaderRec& header, const TContestListCalls& calls,
                               std::array<int, 4>& bounds);
