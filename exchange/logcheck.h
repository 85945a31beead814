// LogCheck, the free query: up to 14 rows of QSO field, operator and value, all of which must hold,
// run over the current logbook in QSO-number order; every hit is copied into the selected-QSO file
// (the work logbook, kind 2). The rows keep the position of the field in the LogCheck field list,
// which is mapped to a field number through the logbook current when the row is evaluated.
//
// A row whose operator or field position lies outside the lists (a damaged settings record, a row
// of another logbook's layout) matches nothing, so a bad row can only shrink a result that a bulk
// change then works on, never widen it to the whole logbook.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TProgressLabelControl;
class TProgressBarControl;

#pragma pack(push, 1)
struct LogCheckRow {
    uint8_t FieldPosition; // 1-based position in the LogCheck field list; 0 = empty row
    uint8_t Operator;      // LogCheckOperator 1..11; 0 = none
    uint8_t Value[51];     // String[50]
};
#pragma pack(pop)
static_assert(sizeof(LogCheckRow) == 53);

using LogCheckFreeQuery = std::array<LogCheckRow, 14>;
static_assert(sizeof(LogCheckFreeQuery) == 742);

enum LogCheckOperator : uint8_t {
    LcEqual = 1,
    LcNotEqual = 2,
    LcLess = 3,
    LcGreater = 4,
    LcEmpty = 5,
    LcNotEmpty = 6,
    LcContains = 7,
    LcNotContains = 8,
    LcBeginsWith = 9,
    LcEndsWith = 10,
    LcSimilar = 11,
};

// The eleven operator texts as the operator picker shows them (index = code - 1).
const std::array<std::string, 11>& LogCheckOperatorTexts();

// Program-wide stop request of the LogCheck window's Stop button; a run tests it before each QSO.
extern bool LogCheckStopFlag;

// The LogCheck field list of the current logbook: the plain headings of fields 1..100 that have
// one, in field order, with their field numbers.
struct TLogCheckField {
    std::string Heading;
    uint8_t FieldNo = 0;
};
std::vector<TLogCheckField> LogCheckFieldList();
// The field number of a list position, 0 when the position lies outside the list.
uint8_t LogCheckFieldOfPosition(const std::vector<TLogCheckField>& list, int position);

// Row helpers. The value as stored (String[50]).
std::string LogCheckRowValue(const LogCheckRow& row);
void SetLogCheckRow(LogCheckRow& row, uint8_t position, uint8_t op, const std::string& value);
// Whether the row takes part in a query as the window collects it: field and operator chosen and a
// value, or the operator "leer"/"nicht leer".
bool LogCheckRowComplete(const LogCheckRow& row);
// A row in use (field position above 0) whose operator or field position is out of range.
bool LogCheckRowInvalid(const LogCheckRow& row, int fieldListSize);

// One comparison of a prepared field text (trimmed, upper-cased) with one criterion value.
bool CompareLogCheckValue(const std::string& fieldText, const std::string& value, int field, int op);

// Evaluates row `index` (1..14) against the current QSO of the current logbook's file.
bool EvaluateLogCheckRow(int index, const LogCheckFreeQuery& query);
// The same with a field list computed once for a whole run.
bool EvaluateLogCheckRow(int index, const LogCheckFreeQuery& query, const std::vector<TLogCheckField>& list);

// How a run reports: the progress label and bar (either may be null) and the call that lets the
// window's pending messages through (may be empty).
struct TLogCheckProgress {
    TProgressLabelControl* Label = nullptr;
    TProgressBarControl* Bar = nullptr;
    std::function<void()> ProcessMessages;
};

// For the length of a run: no sync after every hit, neither of the selected-QSO file (a work file
// the run fills anew) nor of the project record whose hit counter every copy rewrites (a counter the
// start-up counts again). The counter is synced once when the run ends; the logbook is only read.
class TLogCheckSyncHold {
public:
    TLogCheckSyncHold();
    ~TLogCheckSyncHold();
    TLogCheckSyncHold(const TLogCheckSyncHold&) = delete;
    TLogCheckSyncHold& operator=(const TLogCheckSyncHold&) = delete;

private:
    bool FSelectedFlush = false;
    bool FProjectFlush = false;
};

// Whether the selected-QSO file already lists a QSO of this call's home call.
bool LogCheckHomeCallListed(const std::string& call);

// The run: empties the selected-QSO file and copies every QSO of the logbook that meets all rows.
// The caller has opened the logbook file and the selected-QSO file. countText receives the number
// of hits ("########", trimmed, cut to maxLength).
void RunFreeLogCheck(std::string& countText, int maxLength, const LogCheckFreeQuery& query,
                     bool duplicatesAllowed, const TLogCheckProgress& progress);
