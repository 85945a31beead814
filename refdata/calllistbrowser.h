// The browser routines of the call list "QV3CBUCH" (rows, titles, sort list, keys, print block), the
// operations on its current row, and the extended search over the call list or the call background
// data "QV3CALL".
#pragma once

#include "components/kdbrow.h"
#include "refdata/refsuche.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TListPrintRange;

// The marker column of a call: "N" note, "Q" QSL scan, "B" call remark, "@" e-mail and web.
std::string CallListMarkers(const std::string& call, const std::string& remark, const std::string& mail);
// The key of the n-th (from 1) visible membership column: 8 for M1 .. 13 for M6; 0 beyond them.
int CallListMemberKey(int visibleColumn);
// The sort list: "Call" .. area captions, then the visible memberships.
std::vector<std::string> CallListSortList();
// The key of a sort-list entry, decided by its text.
int CallListSortEntryKey(const std::vector<std::string>& sortList, int index);
// The row of the current call-list record for a key (without the leading marker column's text when
// no file is there to ask).
std::string CallListRowText(uint16_t keyNr);
// The column titles over the rows of that key, and per column the key a click on its title sorts by.
std::string CallListHeaderText(uint16_t keyNr);
std::array<uint8_t, 50> CallListColumnKeys(uint16_t keyNr);
std::string CallListFooterText(uint16_t keyNr);

bool CallListBrowOpen(TkdBrow& brow);
void CallListBrowBuildRow(RowRec& row, TkdBrow& brow);
void CallListBrowSetHeaderFooter(TkdBrow& brow);
void CallListBrowInitSortList(TkdBrow& brow);
int CallListBrowSortList2Key(TkdBrow& brow, int index);
bool CallListBrowNewEntry(TkdBrow& brow);
bool CallListBrowEditEntry(TkdBrow& brow, int& page);
bool CallListBrowDeleteEntry(TkdBrow& brow);
bool CallListBrowExtendedSearch(TkdBrow& brow);
// Fills the block for a print of the whole list in the shown order (no range); answers true.
bool CallListBrowPrintInfo(TListPrintRange& range, TkdBrow& brow);

// "Call-Liste" or "Hintergrund-Datenbank" search.
enum class TCallSearchMode { CallList, Background };

// The result line of the current record of the searched file.
std::string CallSearchLine(TCallSearchMode mode, const std::string& score);

class TCalleditSucheForm : public TRefSucheForm {
public:
    explicit TCalleditSucheForm(TCallSearchMode mode);
    TCallSearchMode Mode() const { return FMode; }
    // The chosen call of the selected row (after OK).
    std::string ChosenCall() const;
    void btnCallLoeschClick(TObject* Sender);
    static inline TCalleditSucheForm* Active = nullptr;
    ~TCalleditSucheForm() override;
    // Runs before each record of a scan, with the number of records read so far.
    std::function<void(int)> BeforeRecord;

protected:
    void ScanTable() override;
    void DeleteRowRecord(const std::vector<std::string>& cells) override;

private:
    TCallSearchMode FMode;
};
