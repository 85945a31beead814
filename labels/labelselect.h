// The QSO selection for printing: which QSOs of the label logbook stand in its work logbook (the
// to-print list), the order the print run lays them in, and the QSL-sent marking after a print.
//
// The to-print list is the label logbook's work logbook (slot 2, kind 2); its count is the 32-bit
// number at byte 2227 of CurrentLabelRecord. The selection window (Tauswahlqso, labelselectwin.h)
// fills it; the print run reads it through TLabelPrintOrder.
//
// Use (print run):
//   TLabelPrintOrder order(sortIndex);              // after OpenQsoFile(2, 2)
//   for (bool ok = order.First(); ok; ok = order.Next())
//       if (InPrintRange(order.Ordinal(), all, from, to)) ...lay the label, note order.RefKey()...
//   AskMarkQslSent(printed);                        // after printing: only QSOs on printed pages
//
// Use (label printing window, "Datenauswahl"):
//   RunQsoSelection();                              // modal; calls QsoSelectionClosedHook when it closes
#pragma once

#include "labels/labelrec.h"
#include "labels/labelstream.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- settings of the selection in the current label record ----
constexpr int LabelWorkCountOffset = 2227;       // int32: QSOs in the work logbook
constexpr int LabelLogbookKeyCountOffset = 2195; // int32: keys of the label logbook's QSO file
constexpr int LabelWorkKeyCountOffset = 2191;    // int32: keys of the work logbook
constexpr int LabelListKeyOffset = 2443;         // byte: sort key of the logbook list
constexpr int LabelWorkListKeyOffset = 2444;     // byte: sort key of the to-print list
constexpr int LabelLayoutTypeOffset = 2086;      // byte: 9 own tagged format
constexpr int LabelFormatNameOffset = 2206;      // String: "QUORVANTE3", "ZALIX98", ...
constexpr int LabelDataSourceOffset = 2475;      // byte: non-zero: the source is a data file

int32_t LabelRecordInt32(int offset);
void SetLabelRecordInt32(int offset, int32_t value);
uint8_t LabelRecordByte(int offset);
void SetLabelRecordByte(int offset, uint8_t value);
// Writes CurrentLabelRecord back to the label file (its length from the stream length); false when
// the label file is not open or the engine failed.
bool WriteCurrentLabelRecord();

// The stored key number when 1 <= stored <= keyCount, else 1.
uint8_t ValidListKeyNumber(uint8_t stored, int32_t keyCount);

// ---- print order ----
// Sort index of the label window's sort list (0 "Datum", 1 "Call", 2 "DOK", 3 "DXCC (inkl.QSLvia)")
// to the sort choice of FirstQsoBySort (1 record, 2 date, 4 call, 8 DOK, 16 DXCC) and a key number
// (index + 1), for the label logbook's layout type.
struct TLabelSortChoice {
    uint32_t SortChoice = 1;
    uint8_t KeyNumber = 1;
};
TLabelSortChoice MapSortChoice(int32_t sortIndex, uint8_t layoutType);
// The same for the label logbook of CurrentLabelRecord.
TLabelSortChoice MapSortChoice(int32_t sortIndex);

// True when all is set or from <= ordinal <= to (ordinals count from 1 in print order).
bool InPrintRange(int32_t ordinal, bool all, int32_t from, int32_t to);

// The sort key of one QSO for the QSL-manager order: PadStr(prefix, 6) + PadStr(manager or call, 8)
// + call + date "yyyymmdd" + time + ";" + refKey. The prefix is the manager's country prefix when
// the manager is set and managerPrefix is not empty, else the QSO's own DXCC prefix.
std::string QslManagerSortKey(const std::string& dxccPrefix, const std::string& managerPrefix,
                              const std::string& manager, const std::string& call, const std::string& date,
                              const std::string& time, const std::string& refKey);

// Walks the work logbook of the label logbook (slot 2, kind 2, which must be open) in print order;
// each successful First/Next makes that QSO current in the work logbook's buffer.
class TLabelPrintOrder {
public:
    explicit TLabelPrintOrder(int32_t sortIndex);
    // Starts again from the first QSO (also for a second copy); false when there is none.
    bool First();
    bool Next();
    // 1-based position of the current QSO in the print order.
    int32_t Ordinal() const { return FOrdinal; }
    // The identifying key (QsoRefKey(2, 2)) of the current QSO.
    std::string RefKey() const;
    const TLabelSortChoice& Choice() const { return FChoice; }
    // The sort key list of the QSL-manager order (empty for other orders); built once per object.
    const std::vector<std::string>& ManagerKeys() const { return FManagerKeys; }

private:
    bool ReadAt(std::size_t index);
    void BuildManagerKeys();
    TLabelSortChoice FChoice;
    uint8_t FLayoutType = 0;
    bool FManagerOrder = false;
    bool FManagerKeysBuilt = false;
    std::vector<std::string> FManagerKeys;
    std::size_t FIndex = 0;
    int32_t FOrdinal = 0;
};

// Hook of the QSL-manager order: the country prefix of a manager's call for today (ResolveCallPrefix
// without asking), empty when not found. Installed by the program; while missing, QSOs sort under
// their own country.
extern std::string (*ManagerPrefixHook)(const std::string& managerCall);

// ---- QSL-sent marking after a print ----
// The configured QSL-sent character (PrintSentChar), 'S' when it is empty or a blank.
char QslSentMarkChar();
// "QSL sent auf \"S\" setzen ?" with the configured character.
std::string QslSentQuestionText();
// True when the label logbook's format keeps a QSL-sent flag (LabelQsoQslSentState is not "NOVAL");
// the label logbook's QSO file must be open.
bool LabelLogbookHasQslSent();
// Sets the QSL-sent flag of the label logbook's current QSO (kind 1) or work QSO (kind 2) to mark and
// rewrites it; true when the engine reports success.
bool MarkLabelQslSentWith(uint16_t kind, char mark);
// Marks every listed QSO (QsoRefKey(2, 2) of the printed QSOs) in the label logbook and its copy in
// the work logbook with the configured character; the number of logbook QSOs marked.
int32_t MarkQsosQslSent(const std::vector<std::string>& refKeys);
// After a print: opens the label logbook's QSO file and the work logbook, asks QslSentQuestionText
// when the format keeps the flag and the list is not empty, and on Yes marks the listed QSOs. Returns
// the number marked (0 when not asked or answered No).
int32_t AskMarkQslSent(const std::vector<std::string>& printedRefKeys);

// ---- the selection window ----
// Opens the QSO selection for the current label design modally (command 300); false when it could
// not be opened (no design, files missing, list not built).
bool RunQsoSelection();
// Help for a topic number of the selection windows and dialogs; installed by the program. While it
// is missing "Hilfe" shows nothing.
extern void (*LabelSelectHelpHook)(int32_t topic);
// Called when the selection window closes (the label printing window refreshes itself); may be null.
extern void (*QsoSelectionClosedHook)();

// ---- selection logic (also reached by the tests) ----
// The key text of a quick search of the label logbook list (or the to-print list) paging through
// keyNr: key 6 a date as a day-number key, key 5 the call part; upper-cased.
std::string QuickSearchKey(uint16_t keyNr, const std::string& typed);

// One QSO against the criteria: taken when the only-if list holds (or is empty) and, when a not-if
// entry has an operator, the not-if list does not hold. Field indexes are field-list positions.
// Reads the label logbook's current QSO (kind 1).
bool QsoPassesCriteria(const TConditionList& onlyIf, const TConditionList& notIf);

// Marking rows of the logbook list in QVSELECT and copying QSOs to the to-print list. The label
// logbook's QSO file and its work logbook must be open (OpenQsoFile(2, 1), (2, 2)).
class TQsoSelection {
public:
    // Mode 0 plain click (anchor only), 1 toggle, 2 range from the anchor, 3 mark, 4 unmark; for the
    // label logbook's current QSO, whose key for keyNr is rowKey and record reference rowRef.
    void MarkRow(int mode, uint16_t keyNr, const std::string& rowKey, int32_t rowRef);
    bool IsMarked(int32_t rowRef);
    int32_t MarkedCount();
    // The record references of the marked rows in the order of marking.
    std::vector<int32_t> MarkedRefs();
    void ClearMarks();
    // Copies the label logbook's current QSO to the work logbook; true when added (count raised and
    // the label record rewritten).
    bool CopyCurrent();
    // Copies the marked rows in the order of marking, then clears the marks; the number added.
    int32_t CopyMarked();
    // Deletes the work logbook's current QSO; true when deleted (count lowered).
    bool RemoveCurrentWork();
    // Empties the work logbook and sets the count to 0.
    void EmptyWork();
    // Walks the label logbook by keyNr and copies every QSO that passes the criteria. Before each QSO
    // step (may be empty) gets the QSO's date text; it returns false to stop the walk. The number
    // added.
    int32_t CopyByCriteria(uint16_t keyNr, const TConditionList& onlyIf, const TConditionList& notIf,
                           const std::function<bool(const std::string& date)>& step = {});
    const std::string& Anchor() const { return FAnchor; }

private:
    std::string FAnchor;
};
