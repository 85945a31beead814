// Import of the WinHAM logger's export files.
#include "exchange/winhamimport.h"

#include "core/messages.h"
#include "core/progress.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"

#include <unistd.h>

#include <unordered_map>
#include <vector>

namespace {

// The lines of a text file of dir found under one of the names (any case); false when none opens.
bool ReadLines(const std::string& dir, std::initializer_list<const char*> names,
               std::vector<std::string>& lines) {
    std::string base = dir;
    if (!base.empty() && base.back() != '/') base += '/';
    for (const char* name : names) {
        // Names are tried in the order given and the first that opens wins, so LOG.TXT is read
        // only when LOG.TMP cannot be opened.
        const int fd = OsOpenRegularForReading(OsResolveFileName(base + name));
        if (fd < 0) continue;
        std::string text;
        char buffer[65536];
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(got));
        ::close(fd);
        // Cleared only once a file has opened, so lines keeps its old content when the function
        // returns false.
        lines.clear();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            // A last line without a line end still counts, while a final line end adds no empty
            // line: "a\r\nb" and "a\r\nb\r\n" both give "a" and "b".
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // DOS text files end with a Ctrl-Z.
            if (line == "\x1A") break;
            lines.push_back(std::move(line));
            start = end + 1;
        }
        return true;
    }
    return false;
}

// Reads from the QSO being built in the record buffer. Trimming makes a field of blanks count as
// empty for SetWhenEmpty.
std::string FieldValue(uint8_t field) {
    std::string value;
    GetQsoField(1, field, 1, value);
    return TrimWhite(value);
}

// Used for data of the call file, so that it fills gaps but never replaces what the QSO line
// brought.
void SetWhenEmpty(uint8_t field, const std::string& text) {
    if (!text.empty() && FieldValue(field).empty()) SetQsoField(1, field, 1, text);
}

// An empty source text leaves the field as it is instead of blanking it.
void SetWhenGiven(uint8_t field, const std::string& text) {
    if (!text.empty()) SetQsoField(1, field, 1, text);
}

// A time that cannot be parsed becomes an empty text, which SetWhenGiven then drops, so a bad time
// is never stored.
std::string TimeField(const std::string& field) {
    const TTimeOfDay time = ParseTimeSeconds(TimePictureHM, field);
    return time == BadTimeOfDay ? std::string() : FormatTimePicture(TimePictureHM, time);
}

// A QSL mark: its first character, 'x' the given mark, '-' "N".
std::string QslMark(const std::string& field, char crossed) {
    // With crossed 'J', "X" gives "J", "-" gives "N", and another mark such as "?" is kept as "?".
    const char first = FirstChar(field);
    if (first == 'x' || first == 'X') return std::string(1, crossed);
    if (first == '-') return "N";
    return CharToStr(first);
}

// Takes out one occurrence only: "A-B-C" without '-' is "AB-C". Callers nest the call to remove
// several characters.
std::string RemoveFirst(std::string text, char c) {
    if (const size_t at = text.find(c); at != std::string::npos) text.erase(at, 1);
    return text;
}

void ReadQsoLine(const std::string& line) {
    std::string rest = line;
    // Slot 0 stays free so that the index equals the field's place in the line. The fields must be
    // taken strictly in order, since each call shortens rest; a short line leaves the remaining
    // slots empty.
    std::string fields[23];
    for (int i = 1; i <= 22; ++i)
        fields[i] = TakeWinHamField(rest);
    SetWhenGiven(2, fields[1]);
    if (const TDayNumber day = WinHamDate(fields[2]); day != BadDayNumber)
        SetQsoField(1, 1, 1, FormatDatePicture(DatePictureLong, day));
    SetWhenGiven(44, TimeField(fields[3]));
    SetWhenGiven(37, TimeField(fields[4]));
    SetWhenGiven(16, fields[5]);
    double frequency = 0;
    int code = 0;
    ValReal(fields[6], frequency, code);
    if (code != 0) frequency = 0;
    // Unlike the other fields this one is written in every case; a text that is no number goes in
    // as frequency 0.
    SetQsoField(1, 18, 1, RealToStr(FrequencyOfInput(false, frequency)));
    SetWhenGiven(31, WinHamRst(fields[7]));
    SetWhenGiven(30, WinHamRst(fields[8]));
    SetWhenGiven(30, fields[9]);
    SetWhenGiven(20, fields[10]);
    SetWhenGiven(6, fields[11]);
    SetWhenGiven(42, fields[13]);
    SetWhenGiven(36, fields[14]);
    SetWhenGiven(12, QslMark(fields[15], 'J'));
    SetWhenGiven(13, QslMark(fields[16], 'S'));
    SetWhenGiven(4, fields[17]);
    SetWhenGiven(21, fields[18]);
    SetWhenGiven(3, fields[19]);
    SetWhenGiven(5, fields[20]);
    // Drops the first blank and the first hyphen, so "AB 12-3" is stored as "AB123".
    SetWhenGiven(10, RemoveFirst(RemoveFirst(fields[21], ' '), '-'));
    SetWhenGiven(8, fields[22]);
}

// Must run after ReadQsoLine, because SetWhenEmpty looks at what that put into the record. Fields
// 19 and 7 have no source in the QSO line and are therefore written without that test.
void ReadCallLine(const std::string& line) {
    std::string rest = line;
    std::string fields[17];
    for (int i = 1; i <= 16; ++i)
        fields[i] = TakeWinHamField(rest);
    SetWhenGiven(19, fields[2]);
    SetWhenEmpty(20, fields[3]);
    SetWhenEmpty(6, fields[5]);
    SetWhenGiven(7, fields[6]);
    SetWhenEmpty(4, fields[13]);
    SetWhenEmpty(21, fields[14]);
    SetWhenEmpty(3, fields[15]);
    SetWhenEmpty(5, fields[16]);
}

// The first line of each call, by the line's whole first field.
std::unordered_map<std::string, size_t> IndexCallLines(const std::vector<std::string>& lines) {
    std::unordered_map<std::string, size_t> index;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string rest = lines[i];
        // emplace keeps an existing entry, so a call listed twice uses its first line. Lines
        // without a quoted field share the empty key, which is why the lookup must exclude an
        // empty call.
        index.emplace(TakeWinHamField(rest), i);
    }
    return index;
}

// The project that receives the QSOs: a new one, or the current one marked for the file update.
bool PrepareTargetLogbook(bool& created) {
    // Tells the caller whether there is a new project to take back when a later step fails; it
    // stays false for the current logbook.
    created = false;
    if (AskYesNo("Daten in eine neue Logbuchdatei importieren?")) {
        created = AddImportProject("Log aus Winham");
        if (created) return true;
        ShowInfo(LangStr("Das Logbuch f\xFC"
                         "r den Import konnte nicht angelegt werden.",
                         "The logbook for the import could not be created."));
        return false;
    }
    if (CurrentProject == nullptr || ProjectFile == nullptr) return false;
    // The mark is written to the project file before the first QSO is stored, so it is already
    // there if the import breaks off.
    reinterpret_cast<uint8_t*>(CurrentProject)[4877] = 255;
    return WriteCurrentProject() && DbShellStatus == 0;
}

} // namespace

std::string TakeWinHamField(std::string& rest) {
    const size_t first = rest.find('"');
    // With no quote left the line is used up: rest is emptied and each further call also returns
    // an empty field. Whatever stands between two quoted fields is skipped, as the search goes on
    // to the next quote.
    if (first == std::string::npos) {
        rest.clear();
        return {};
    }
    const size_t second = rest.find('"', first + 1);
    if (second == std::string::npos) {
        rest = rest.substr(first + 1);
        return {};
    }
    std::string field = UpperCaseDe(TrimWhite(rest.substr(first + 1, second - first - 1)));
    rest = rest.substr(second + 1);
    return field;
}

std::string WinHamRst(const std::string& field) {
    return RemoveFirst(RemoveFirst(RemoveFirst(field, '.'), '.'), '+');
}

int32_t WinHamDate(const std::string& field) {
    return ParseDayNumber(field.size() == 8 ? DatePictureShort : DatePictureLong, field);
}

bool WinHamCallLineMatches(const std::string& line, const std::string& call) {
    std::string rest = line;
    // The empty call is excluded because a line without a quoted field would otherwise equal it.
    // The call must come trimmed and in upper case, as the field is compared in that form.
    return !call.empty() && TakeWinHamField(rest) == call;
}

TImportTally ImportWinHamFiles(const std::string& dir) {
    // Both files are read completely before any logbook is touched, so a missing file ends the
    // import with Stopped set and the current logbook unchanged.
    TImportTally tally;
    std::vector<std::string> logLines, callLines;
    if (!ReadLines(dir, {"LOG.TMP", "LOG.TXT"}, logLines)) {
        ShowInfo(LangStr("Datei LOG.TMP oder LOG.TXT"
                         "\r\n"
                         "konnte nicht ge\xF6"
                         "ffnet werden",
                         "Cannot open file LOG.TMP"));
        tally.Stopped = true;
        return tally;
    }
    if (!ReadLines(dir, {"CALL.TMP", "CALL.TXT"}, callLines)) {
        ShowInfo(LangStr("Datei CALL.TMP oder CALL.TXT"
                         "\r\n"
                         "konnte nicht ge\xF6"
                         "ffnet werden",
                         "Cannot open file CALL.TMP"));
        tally.Stopped = true;
        return tally;
    }
    // From here on each way out has to hand this value to RestoreLogbookUsers.
    const int32_t users = ReleaseCurrentLogbook();
    bool newLogbook = false;
    // When the QSO file does not open, a project just created is removed again, and the status is
    // reset so that the error does not reach the next file operation.
    if (!PrepareTargetLogbook(newLogbook) || !OpenQsoFile(1, 1)) {
        if (newLogbook) RemoveEmptyImportProject();
        ++tally.LogbooksFailed;
        DbShellStatus = 0;
        RestoreLogbookUsers(users);
        return tally;
    }
    const std::unordered_map<std::string, size_t> callIndex = IndexCallLines(callLines);
    // The import goes on without the call list; each QSO with a home call then adds one to
    // OtherFailed.
    const bool callListOpen = OpenCallListFile();
    TProgressBarControl* bar = GetProgressBar != nullptr ? GetProgressBar() : nullptr;
    if (bar != nullptr) bar->SetMax(1000);
    for (const std::string& line : logLines) {
        if (TrimWhite(line).empty()) continue;
        // The bar wraps around: the QSO numbered 1000 stands at 999 and the next one at 0 again.
        if (bar != nullptr) bar->SetPosition(tally.QsosRead % 1000);
        ++tally.QsosRead;
        // Without this a field missing in the line would keep the value of the previous QSO, and
        // SetWhenEmpty would take it for filled.
        ClearQsoRecord(1, 1);
        ReadQsoLine(line);
        const std::string call = FieldValue(2);
        std::string home;
        GetCallsignPart(call, CallPartHome, home);
        if (!home.empty() && (!callListOpen || !FindOrAddCallListRecord(home))) ++tally.OtherFailed;
        if (const auto found = callIndex.find(call); found != callIndex.end() && !call.empty())
            ReadCallLine(callLines[found->second]);
        AddQso(1, 1);
        if (DbShellStatus == 0)
            ++tally.QsosAdded;
        else
            ++tally.QsosFailed;
        // A QSO that could not be stored is counted and the loop goes on, so its error must not be
        // charged to the next one.
        DbShellStatus = 0;
    }
    if (callListOpen) CloseCallListFile();
    CloseQsoFile(1, 1);
    // Reached after the QSO file is closed. The removal is reported in the tally only when QSOs
    // were lost; a log without any QSO line just leaves nothing behind.
    if (newLogbook && tally.QsosAdded == 0) {
        // An import that stored nothing leaves no empty logbook behind.
        if (RemoveEmptyImportProject() && tally.QsosFailed > 0) ++tally.LogbooksRemoved;
    } else if (newLogbook) {
        ++tally.LogbooksMade;
    }
    RestoreLogbookUsers(users);
    return tally;
}
