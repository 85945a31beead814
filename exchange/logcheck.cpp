// LogCheck free query: rows, field list, comparisons and the run.
#include "exchange/logcheck.h"

#include "components/fuzzy.h"
#include "core/messages.h"
#include "core/progress.h"
#include "datafiles/callparts.h"
#include "datafiles/cataloglists.h"
#include "datafiles/fieldtable.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/selectedbulk.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Turns a query of field, operator and value rows into a list of matching QSOs. The rows are first
// prepared, their values split and converted, then tested against the QSO the logbook (kind 1)
// stands on, with field texts kept in a per-QSO cache. A QSO that meets all rows is copied into
// the selected-QSO file (kind 2). The cache must be told of a new QSO before a row asks for its
// text. The walk, the seeks and the copying share DbShellStatus, so it is saved or cleared around
// work that must not end the walk.
bool LogCheckStopFlag = false;

namespace {

// The platform's ANSI upper case of Windows-1252 text (accented letters included).
std::string AnsiUpper(std::string text) {
    // Works on the Windows-1252 layout: a to z and 0xE0 to 0xFE lie 0x20 above their capitals,
    // 0x9A, 0x9C and 0x9E lie 0x10 above, and 0xFF pairs with 0x9F. 0xF7 is the division sign and
    // stays as it is.
    for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
            c = static_cast<char>(b - 0x20);
        else if (b == 0x9A || b == 0x9C || b == 0x9E)
            c = static_cast<char>(b - 0x10);
        else if (b == 0xFF)
            c = static_cast<char>(0x9F);
    }
    return text;
}

// A text that does not parse gives 0, the same as a missing frequency, so the operator "leer"
// holds for both.
int32_t Hz(const std::string& text) {
    int32_t hz = 0;
    int code = 0;
    ValFreqHz(text, hz, code);
    return code == 0 ? hz : 0;
}

// A frequency text with the zeros after its decimal separator dropped, the separator a '.'.
std::string PrepareFrequencyText(std::string f) {
    // Only zeros at the very end are blanked, and the separator itself stays: "14,200" becomes
    // "14,2" and then "14.2", while "7,000" ends as "7.". TrimWhite removes the blanks left
    // behind.
    for (char sep : {',', '.'}) {
        const size_t p = f.find(sep);
        if (p == std::string::npos) continue;
        for (size_t i = f.size(); i > p + 1 && f[i - 1] == '0'; --i)
            f[i - 1] = ' ';
    }
    const size_t comma = f.find(',');
    if (comma != std::string::npos) f[comma] = '.';
    return TrimWhite(f);
}

// Compares day numbers, not texts, so the order is that of the calendar. A day of 0 or below
// counts as no date.
bool DateCompare(int32_t qsoDay, const std::string& value, int op) {
    const int32_t v = ParseDayNumber("dd.mm.yyyy", value);
    switch (op) {
    case LcEqual:
        return qsoDay == v;
    case LcNotEqual:
        return qsoDay != v;
    case LcLess:
        return qsoDay < v;
    case LcGreater:
        return qsoDay > v;
    case LcEmpty:
        return qsoDay <= 0;
    case LcNotEmpty:
        return qsoDay > 0;
    default:
        return true;
    }
}

bool OwnFormat() {
    return LogFormatOf(LogbookDefinition(1)) == TLogFormat::OwnFiles;
}

} // namespace

// The order must follow LogCheckOperator, since a text's index is its code less one. The literal
// with 0xDF is split because the "e" after it would otherwise be read as a further hex digit of
// the escape.
const std::array<std::string, 11>& LogCheckOperatorTexts() {
    static const std::array<std::string, 11> texts = {
        "gleich        [=]",
        "ungleich    [<>]",
        "kleiner als  [<]",
        "gr\xF6\xDF"
        "er als  [>]",
        "leer",
        "nicht leer",
        "enth\xE4lt",
        "enth\xE4lt nicht",
        "beginnt mit",
        "endet mit",
        "\xE4hnlich",
    };
    return texts;
}

// Fields without a heading leave no gap, so positions and field numbers drift apart: if only
// fields 1, 2 and 4 had headings, position 3 would mean field 4. A stored position is therefore
// meaningful only together with the logbook whose headings built the list.
std::vector<TLogCheckField> LogCheckFieldList() {
    std::vector<TLogCheckField> list;
    for (int f = 1; f <= 100; ++f) {
        std::string heading;
        QsoFieldHeading(1, f, false, false, false, false, false, heading);
        heading = TrimWhite(heading);
        if (!heading.empty()) list.push_back({heading, static_cast<uint8_t>(f)});
    }
    return list;
}

// Positions count from 1; 0 as a result means no field, as real field numbers start at 1.
uint8_t LogCheckFieldOfPosition(const std::vector<TLogCheckField>& list, int position) {
    if (position < 1 || position > static_cast<int>(list.size())) return 0;
    return list[static_cast<size_t>(position - 1)].FieldNo;
}

std::string LogCheckRowValue(const LogCheckRow& row) {
    return GetShortStr(row.Value, 50);
}

// The row is cleared first so that no bytes of an earlier, longer value remain behind the new
// text. Values are cut to 50 characters, the capacity of the stored string.
void SetLogCheckRow(LogCheckRow& row, uint8_t position, uint8_t op, const std::string& value) {
    std::memset(&row, 0, sizeof row);
    row.FieldPosition = position;
    row.Operator = op;
    PutShortStr(row.Value, 50, value.substr(0, 50));
}

// Value[0] is the length byte of the stored string, so 0 there means that nothing was typed.
bool LogCheckRowComplete(const LogCheckRow& row) {
    return row.FieldPosition > 0 && row.Operator > 0 &&
           (row.Value[0] != 0 || row.Operator == LcEmpty || row.Operator == LcNotEmpty);
}

// An empty row is not invalid, whatever its other bytes hold. A length byte above 50 also counts
// as damage, since the text would then reach past the end of the row.
bool LogCheckRowInvalid(const LogCheckRow& row, int fieldListSize) {
    if (row.FieldPosition == 0) return false;
    return row.Operator < 1 || row.Operator > 11 || row.FieldPosition > fieldListSize || row.Value[0] > 50;
}

namespace {

// One criterion value as a run compares it: upper-cased and converted once, not for every QSO.
struct TLogCheckValue {
    std::string Text;      // as typed (field 59: padded to 10 digits)
    std::string UpperDe;   // operators 1 to 4
    std::string UpperAnsi; // operators 7 to 11
    int32_t Hz = 0;        // frequency fields
};

// Padding field 59 with zeros gives its texts equal length, so comparing them byte by byte orders
// them as numbers: "0000000020" comes before "0000000100", whereas "20" would come after "100".
TLogCheckValue PrepareLogCheckValue(const std::string& value, int field) {
    TLogCheckValue v;
    v.Text = field == 59 ? PadLeftChar(value, '0', 10) : value;
    v.UpperDe = UpperCaseDe(v.Text);
    v.UpperAnsi = AnsiUpper(v.Text);
    if (field == 18 || field == 41) v.Hz = Hz(v.Text);
    return v;
}

// The field text must arrive trimmed and upper-cased; only the criterion carries prepared forms.
// Operators 1 to 6 compare frequencies in Hz and other fields as texts, while 7 to 10 search the
// text even for a frequency, which is why its separator and final zeros were brought into one form
// beforehand.
bool ComparePrepared(const std::string& fieldText, const TLogCheckValue& v, int field, int op) {
    std::string padded;
    if (field == 59) padded = PadLeftChar(fieldText, '0', 10);
    const std::string& f = field == 59 ? padded : fieldText;
    const bool frequency = field == 18 || field == 41;
    if (op >= LcEqual && op <= LcNotEmpty) {
        if (frequency) {
            const int32_t a = Hz(f);
            const int32_t b = v.Hz;
            switch (op) {
            case LcEqual:
                return a == b;
            case LcNotEqual:
                return a != b;
            case LcLess:
                return a < b;
            case LcGreater:
                return a > b;
            case LcEmpty:
                return a == 0;
            default:
                return a != 0;
            }
        }
        const std::string& u = v.UpperDe;
        // Bytes are compared as unsigned values, so accented capitals such as 0xC4 sort after "Z".
        const auto less = [](const std::string& x, const std::string& y) {
            return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char a, char b) {
                return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
            });
        };
        switch (op) {
        case LcEqual:
            return f == u;
        case LcNotEqual:
            return f != u;
        case LcLess:
            return less(f, u);
        case LcGreater:
            return less(u, f);
        case LcEmpty:
            return f.empty();
        default:
            return !f.empty();
        }
    }
    if (op >= LcContains && op <= LcEndsWith) {
        const std::string& u = v.UpperAnsi;
        switch (op) {
        case LcContains:
            return f.find(u) != std::string::npos;
        case LcNotContains:
            return f.find(u) == std::string::npos;
        case LcBeginsWith:
            return f.compare(0, u.size(), u) == 0 && f.size() >= u.size();
        default:
            return f.size() >= u.size() && f.compare(f.size() - u.size(), u.size(), u) == 0;
        }
    }
    // The percentage and score are outputs FuzzyMatch needs room for; its yes or no alone decides
    // here.
    if (op == LcSimilar) {
        uint8_t percent = 0;
        std::string score;
        return FuzzyMatch(v.UpperAnsi, AnsiUpper(f), percent, score);
    }
    // Rows are checked before they are evaluated; an unknown operator never widens a result.
    return false;
}

// One row as a run evaluates it: its field number, its alternatives and their forms worked out once.
struct TPreparedRow {
    bool Empty = false;       // no field chosen: holds
    bool Invalid = false;     // out of range: holds for no QSO
    bool AlwaysHolds = false; // no value left to compare
    uint8_t Field = 0;
    int Op = 0;
    std::string Value; // the whole value, for date rows
    std::vector<TLogCheckValue> Values;
};

// The order of the checks matters: the value is read only after LogCheckRowInvalid has checked its
// length byte, and the field is looked up only once the position is known to lie within the list.
TPreparedRow PrepareRow(const LogCheckRow& row, const std::vector<TLogCheckField>& list) {
    TPreparedRow p;
    if (row.FieldPosition == 0) {
        p.Empty = true;
        return p;
    }
    if (LogCheckRowInvalid(row, static_cast<int>(list.size()))) {
        p.Invalid = true;
        return p;
    }
    p.Field = LogCheckFieldOfPosition(list, row.FieldPosition);
    p.Op = row.Operator;
    p.Value = LogCheckRowValue(row);
    const bool emptyOperator = p.Op == LcEmpty || p.Op == LcNotEmpty;
    if (p.Field == 18 || p.Field == 41) {
        // One value, no alternatives: "14,2" is a frequency.
        std::string v = p.Value;
        const size_t comma = v.find(',');
        if (comma != std::string::npos) v[comma] = '.';
        v = TrimWhite(v);
        // Without a value there is nothing to compare, so the row holds, except for "leer" and
        // "nicht leer", which need no value.
        p.AlwaysHolds = v.empty() && !emptyOperator;
        p.Values.push_back(PrepareLogCheckValue(v, p.Field));
        return p;
    }
    // Alternatives separated by ","; empty ones (a trailing comma) are no alternative at all, so
    // they never make the row hold for every QSO.
    std::string rest = p.Value;
    // "DL, OE," gives "DL" and "OE": the blanks after a comma are dropped, and the empty rest
    // behind the last comma adds nothing.
    while (true) {
        const size_t comma = rest.find(',');
        std::string part = comma == std::string::npos ? rest : rest.substr(0, comma);
        if (!part.empty()) p.Values.push_back(PrepareLogCheckValue(part, p.Field));
        if (comma == std::string::npos) break;
        rest = rest.substr(comma + 1);
        const size_t start = rest.find_first_not_of(' ');
        rest = start == std::string::npos ? std::string() : rest.substr(start);
    }
    // "leer" and "nicht leer" get one empty value because the evaluation loops over the values;
    // with none it would never reach the comparison and the row would fail.
    if (p.Values.empty()) {
        if (emptyOperator)
            p.Values.push_back(PrepareLogCheckValue("", p.Field));
        else
            p.AlwaysHolds = true;
    }
    return p;
}

// The field text a row compares: trimmed, upper-cased, frequencies in their comparison form.
std::string PreparedFieldText(uint8_t field) {
    std::string f;
    GetQsoField(1, field, 1, f);
    f = UpperCaseDe(TrimWhite(f));
    if (field == 18 || field == 41) f = PrepareFrequencyText(f);
    return f;
}

// The field texts of the current QSO, each read once however many rows name its field.
class TQsoFieldCache {
public:
    // Raising the generation makes all stored texts stale without touching them. When the counter
    // wraps to 0 the stamps are cleared and counting restarts at 1, since an old stamp could
    // otherwise match a new QSO.
    void NextQso() {
        if (++FGeneration == 0) {
            FStamp.fill(0);
            FGeneration = 1;
        }
    }
    // The arrays have 256 entries, one for each value of a uint8_t, so no index check is needed.
    // The returned reference shows new content once the field is read again for a later QSO.
    const std::string& Text(uint8_t field) {
        if (FStamp[field] != FGeneration) {
            FText[field] = PreparedFieldText(field);
            FStamp[field] = FGeneration;
        }
        return FText[field];
    }

private:
    uint32_t FGeneration = 1;
    std::array<uint32_t, 256> FStamp{};
    std::array<std::string, 256> FText;
};

// Invalid rows fail before any field is read. Outside the own file format a date field is compared
// by day number with the whole value, so a comma there separates no alternatives. For the other
// rows one alternative that holds is enough.
template <class FieldText> bool EvaluatePrepared(const TPreparedRow& p, bool own, FieldText&& fieldText) {
    if (p.Empty) return true;
    if (p.Invalid) return false;
    if (!own) {
        uint8_t dateFlag = 0;
        int32_t day = 0;
        std::string text;
        ReadQsoFieldText(1, p.Field, "", 1, dateFlag, day, nullptr, text);
        if (dateFlag != 0) return DateCompare(day, p.Value, p.Op);
    }
    if (p.AlwaysHolds) return true;
    const std::string& f = fieldText(p.Field);
    for (const TLogCheckValue& v : p.Values)
        if (ComparePrepared(f, v, p.Field, p.Op)) return true;
    return false;
}

} // namespace

// Takes the value as a single criterion: commas are not split here, unlike in a query row.
bool CompareLogCheckValue(const std::string& fieldText, const std::string& value, int field, int op) {
    return ComparePrepared(fieldText, PrepareLogCheckValue(value, field), field, op);
}

// Builds the field list anew on each call; a caller with many rows or QSOs should pass a list it
// has built once.
bool EvaluateLogCheckRow(int index, const LogCheckFreeQuery& query) {
    return EvaluateLogCheckRow(index, query, LogCheckFieldList());
}

bool EvaluateLogCheckRow(int index, const LogCheckFreeQuery& query, const std::vector<TLogCheckField>& list) {
    // An index outside 1 to 14 holds, as an empty row does, and so restricts nothing.
    if (index < 1 || index > 14) return true;
    const TPreparedRow p = PrepareRow(query[static_cast<size_t>(index - 1)], list);
    return EvaluatePrepared(p, OwnFormat(), [](uint8_t field) { return PreparedFieldText(field); });
}

TLogCheckSyncHold::TLogCheckSyncHold() {
    // The status is put back at the end so that the caller sees its own last result, not that of
    // the set-up here.
    const int32_t status = DbShellStatus;
    if (TDbFile* selected = QsoFileHandle(1, 2)) {
        FSelectedFlush = selected->GetAutoFlush();
        selected->SetAutoFlush(false);
    }
    if (ProjectFile != nullptr) {
        FProjectFlush = ProjectFile->GetAutoFlush();
        ProjectFile->SetAutoFlush(false);
    }
    DbShellStatus = status;
}

TLogCheckSyncHold::~TLogCheckSyncHold() {
    const int32_t status = DbShellStatus;
    // The handle is asked for again instead of keeping a pointer from the constructor. Flushing is
    // restored before the counter is written, so that this write is synced.
    if (TDbFile* selected = QsoFileHandle(1, 2)) selected->SetAutoFlush(FSelectedFlush);
    if (ProjectFile != nullptr && CurrentProject != nullptr) {
        ProjectFile->SetAutoFlush(FProjectFlush);
        // The one sync of the counter, written again now that every change is synced.
        if (FProjectFlush)
            WriteCurrentProjectBytes(
                static_cast<uint16_t>(offsetof(TProjectRecord, Logbook) + offsetof(TLogbookDefinition, WorkQsoCount)),
                4);
    }
    DbShellStatus = status;
}

bool LogCheckHomeCallListed(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    const std::string key = PadStr(home, 14);
    // The seek works on the home call padded to 14 characters. It moves the position in the
    // selected-QSO file, and the entry it lands on must still prove to have the same home call.
    SeekQsoBySort(1, 4, key, 2);
    if (DbShellStatus != 0) {
        // A miss is an ordinary answer here, so its status is cleared and not left for the caller
        // to take as an error.
        DbShellStatus = 0;
        return false;
    }
    std::string listed;
    GetQsoField(1, 2, 2, listed);
    std::string listedHome;
    GetCallsignPart(listed, CallPartHome, listedHome);
    return PadStr(listedHome, 14) == key;
}

void RunFreeLogCheck(std::string& countText, int maxLength, const LogCheckFreeQuery& query,
                     bool duplicatesAllowed, const TLogCheckProgress& progress) {
    // Declared before the bulk adds and hence destroyed after them, so flushing stays off until
    // their work is over.
    const TLogCheckSyncHold hold;
    EraseQsoFile(1, 2);
    // The hits go in as records only, their keys built in one pass at the end; the check for a
    // call listed already reads the file between the adds, so it keeps the ordinary adds.
    TSelectedQsoBulkAdds bulk(1, duplicatesAllowed);
    if (progress.Label != nullptr)
        progress.Label->SetCaption(LangStr("\xDC"
                                           "berpr\xFC"
                                           "fe Daten...",
                                           "Check data..."));
    const std::vector<TLogCheckField> list = LogCheckFieldList();
    // The rows, the format and the field texts do not change during a run: worked out once.
    std::vector<TPreparedRow> rows;
    for (const LogCheckRow& row : query)
        rows.push_back(PrepareRow(row, list));
    const bool own = OwnFormat();
    TQsoFieldCache fields;
    const auto fieldText = [&fields](uint8_t field) -> const std::string& { return fields.Text(field); };
    const std::string prefix = LangStr("\xDC"
                                       "berpr\xFC"
                                       "fe Daten:",
                                       "Check data:");
    int32_t n = 0;
    int32_t hits = 0;
    countText = "0";
    FirstQsoBySort(1, 1, 1);
    // The stop flag is not cleared here. If it is still set from before, the run ends at once with
    // the list already emptied and a count of "0".
    while (DbShellStatus == 0 && !LogCheckStopFlag) {
        ++n;
        // The label only changes on the screen when messages are let through: formatted then.
        const bool shown = n % 100 == 0;
        if (progress.Label != nullptr && (shown || n == 1))
            progress.Label->SetCaption(prefix + FormatLongPicture("########", n));
        if (shown && progress.ProcessMessages) progress.ProcessMessages();
        // Must come before the rows are tested, or they would see the texts of the previous QSO.
        fields.NextQso();
        // Testing stops at the first row that fails. Empty rows hold, so a query of 14 empty rows
        // takes the whole logbook.
        bool all = true;
        for (size_t r = 0; r < rows.size() && all; ++r)
            all = EvaluatePrepared(rows[r], own, fieldText);
        if (all) {
            bool take = true;
            if (!duplicatesAllowed) {
                std::string call;
                GetQsoField(1, 2, 1, call);
                take = !LogCheckHomeCallListed(call);
            }
            // Hits are counted by successful copies, so a QSO refused as a duplicate or not copied
            // is left out of the count.
            if (take && CopyQsoToWorkLogbook(1, true)) ++hits;
        }
        // Reading, seeking and copying may have left a status behind; cleared here, so that only
        // the step to the next QSO can end the loop.
        DbShellStatus = 0;
        NextQsoBySort(1, 1, 1);
    }
    // Also reached after a stop, so the hits found up to then remain as a usable list.
    bulk.End();
    // Shows the final number when the loop has not: after 250 QSOs the label still says 200, while
    // 1 and full hundreds are already shown.
    if (progress.Label != nullptr && n > 1 && n % 100 != 0)
        progress.Label->SetCaption(prefix + FormatLongPicture("########", n));
    if (hits > 0)
        countText = TrimWhite(FormatLongPicture("########", hits)).substr(0, static_cast<size_t>(maxLength));
}
