/*
 * Converts and stores what belongs to a callsign's entry: the birth field, mail and web addresses
 * with their link targets, the call note, and the contacts from all logbooks. The text helpers
 * work on their arguments alone. The note routines open the note file, find the record by padded
 * callsign and close it again. CollectCallQsos borrows shared state, namely the current project,
 * the logbook number and the open log, and puts it back before returning.
 */
#include "refdata/calllistentry.h"

#include "components/globrout.h"
#include "datafiles/callparts.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>

namespace {

// The length test demands a full ten-character date, so one with a two-digit year is refused
// before parsing.
bool ValidDate(const std::string& text, int& day, int& month, int& year) {
    return TrimWhite(text).size() == 10 && ParseDatePicture("dd.mm.yyyy", TrimWhite(text), day, month, year);
}

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Works for 0 to 99; a larger value would give a first character that is no digit.
std::string TwoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

std::string NoteKey(const std::string& call) {
    return PadStr(TrimBlanks(call), 10);
}

} // namespace

// The call list's own date wins, and the background date is tried when that one is not valid.
// Without either, the year text alone decides.
std::string BirthFieldText(const std::string& listDate, const std::string& listYear,
                           const std::string& backgroundDate) {
    int day = 0, month = 0, year = 0;
    bool valid = ValidDate(listDate, day, month, year);
    if (!valid) valid = ValidDate(backgroundDate, day, month, year);
    std::string yearText = TrimWhite(listYear);
    if (yearText.size() == 1) yearText = "0" + yearText;
    // A stored 03.05.2019 with year text "62" becomes 03.05.1962, and 03.05.2020 with "5", padded
    // to "05", becomes 03.05.2005. Any other year after 2020 drops by a century, so 2045 reads
    // 1945.
    if (valid) {
        // Dates stored with a placeholder century take theirs from the year text.
        if ((year == 2019 || year == 2020) && yearText.size() == 2 && AllDigits(yearText))
            year = std::stoi((year == 2019 ? "19" : "20") + yearText);
        else if (year > 2020)
            year -= 100;
        return TwoDigits(day) + "." + TwoDigits(month) + "." + std::to_string(year);
    }
    // The comparison is between texts of equal length, so it orders like numbers: "20" becomes
    // 1920 and "19" becomes 2019.
    if (yearText.size() == 2) return (yearText > "19" ? "19" : "20") + yearText;
    if (yearText.size() == 4) return yearText;
    return "";
}

// Up to four characters count as a year, anything longer as a date. The other output is cleared,
// so date and year are never both filled.
void SplitBirthField(const std::string& text, std::string& date, std::string& year) {
    const std::string trimmed = TrimWhite(text);
    if (trimmed.size() <= 4) {
        year = trimmed;
        date.clear();
    } else {
        date = CompleteDateText(trimmed);
        year.clear();
    }
}

void ExtractMailAndWeb(const std::string& memo, std::string& mail, std::string& web) {
    mail.clear();
    web.clear();
    const size_t at = memo.find('@');
    if (at != std::string::npos) {
        const char* delimiters = "\r\n ,/;";
        // Widens from the first "@" to the nearest delimiter on each side. An "@" with nothing
        // before it gives no mail address.
        const size_t before = memo.find_last_of(delimiters, at);
        const size_t start = before == std::string::npos ? 0 : before + 1;
        const size_t end = memo.find_first_of(delimiters, at);
        if (start < at) mail = memo.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    size_t from = memo.find("http://");
    if (from == std::string::npos) from = memo.find("www.");
    if (from != std::string::npos) {
        // Unlike the mail search, "/" does not end the text here, because it belongs to a web
        // address.
        const size_t end = memo.find_first_of("\r\n ,;", from);
        web = memo.substr(from, end == std::string::npos ? std::string::npos : end - from);
    }
}

std::string MailLinkTarget(const std::string& mail) {
    const std::string text = TrimWhite(mail);
    return text.empty() ? "" : "mailto:" + text;
}

std::string WebLinkTarget(const std::string& web) {
    const std::string text = TrimWhite(web);
    if (text.empty()) return "";
    const std::string lower = LowerCaseDe(text);
    if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) return text;
    return "http://" + text;
}

// The flag found tells an empty note from a missing one, as both return an empty text.
std::string ReadCallNoteText(const std::string& call, bool& found) {
    found = false;
    if (TrimBlanks(call).empty() || !OpenCallNoteFile()) return "";
    std::string text;
    CallNoteFile->ReadFind(1, NoteKey(call));
    if (DbShellStatus == 0) {
        found = true;
        const uint8_t* note = CallNoteBuffer->NoteText;
        // The text ends at a zero or at the end mark 26. The size test comes first because a full
        // field may contain neither.
        for (size_t i = 0; i < sizeof(CallNoteBuffer->NoteText) && note[i] != 0 && note[i] != 26; ++i)
            text += static_cast<char>(note[i]);
    }
    CloseCallNoteFile();
    return text;
}

bool CallNoteExists(const std::string& call) {
    bool found = false;
    ReadCallNoteText(call, found);
    return found;
}

bool SaveCallNoteText(const std::string& call, const std::string& text) {
    if (TrimBlanks(call).empty() || !OpenCallNoteFile()) return false;
    // The end mark goes right behind the text, so at 282 characters it lands on index 282 and the
    // note field must hold at least 283 bytes.
    const std::string note = text.substr(0, std::min<size_t>(text.size(), 282));
    CallNoteFile->ReadFind(1, NoteKey(call));
    bool exists = DbShellStatus == 0;
    // A new record is added with its callsign alone and gets its text from the update below. An
    // empty note for a call without a record creates nothing.
    if (!exists && !note.empty()) {
        CallNoteFile->ClearRecord();
        PutShortStr(CallNoteBuffer->Callsign, 10, TrimBlanks(call));
        CallNoteFile->AddRecord();
        exists = DbShellStatus == 0;
    }
    if (exists) {
        if (note.empty()) {
            CallNoteFile->DeleteRecord(DmStay);
        } else {
            // Zeroing first removes the rest of a longer earlier note.
            std::memset(CallNoteBuffer->NoteText, 0, sizeof(CallNoteBuffer->NoteText));
            std::memcpy(CallNoteBuffer->NoteText, note.data(), note.size());
            CallNoteBuffer->NoteText[note.size()] = 26;
            CallNoteFile->UpdateRecord();
        }
    }
    CloseCallNoteFile();
    return true;
}

std::vector<TCallQsoRow> CollectCallQsos(const std::string& call) {
    std::vector<TCallQsoRow> rows;
    std::string home;
    GetCallsignPart(TrimBlanks(call), CallPartHome, home);
    if (home.empty() || ProjectFile == nullptr || CurrentProject == nullptr) return rows;
    // The current project is written before the loop, whose reads of the project file replace it
    // in the buffer.
    WriteCurrentProject();
    const int32_t remembered = CurrentLogbookNumber;
    // The loop needs this log slot for each project in turn, so an open log is closed here and
    // reopened at the end.
    const bool wasOpen = QsoFileHandle(1, 1) != nullptr;
    if (wasOpen) CloseQsoFile(1, 1);
    ProjectFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const int32_t ref = ProjectFile->CurrentRef();
        const std::string logName = GetShortStr(CurrentProject->Name, 20);
        CurrentLogbookNumber = CurrentProject->ProjectNumber;
        if (OpenQsoFile(1, 1)) {
            // Starts at the first contact with this home call and stops at the first that differs,
            // which relies on sort 4 keeping equal home calls together.
            SeekQsoBySort(1, 4, home, 1);
            while (DbShellStatus == 0) {
                std::string qsoCall, qsoHome;
                GetQsoField(1, 2, 1, qsoCall);
                GetCallsignPart(TrimBlanks(qsoCall), CallPartHome, qsoHome);
                if (qsoHome != home) break;
                TCallQsoRow row;
                const int fields[9] = {1, 28, 16, 17, 13, 12, 6, 19, 20};
                for (int i = 0; i < 9; ++i)
                    GetQsoField(1, static_cast<TQsoFieldNo>(fields[i]), 1, row[i]);
                row[7] = row[7].substr(0, std::min<size_t>(row[7].size(), 20));
                row[9] = logName;
                rows.push_back(row);
                NextQsoBySort(1, 4, 1);
            }
            CloseQsoFile(1, 1);
        }
        // Returns to the project's record before stepping on, which also replaces the status left
        // by the contact reads.
        ProjectFile->ReadByRef(ref);
        ProjectFile->ReadNext(1);
    }
    // The project record and logbook number are restored before the log is reopened, just as the
    // loop sets the number before each open.
    ProjectFile->ReadFind(1, LongToKey5(remembered));
    CurrentLogbookNumber = remembered;
    if (wasOpen) OpenQsoFile(1, 1);
    return rows;
}

// Pairs each edit field with its call-list tag and its background tag, as the name with 4 and 5;
// membership tags 8 to 13 go with 15 to 20. The list is built once, so the returned reference
// stays valid.
const std::vector<TCallListFieldTag>& CallListFieldTags() {
    static const std::vector<TCallListFieldTag> tags = {
        {"eCLName", 4, 5},     {"eCLQTH", 15, 0},    {"eCLLoc", 7, 10},      {"eCLDOK", 6, 7},
        {"eCLLDK", 14, 21},    {"eCLExCall", 3, 0},  {"eCLQSLvia", 16, 0},   {"eCLDIG", 1, 1},
        {"eCLAGCW", 2, 2},     {"eCLMF", 5, 6},      {"eCLM1", 8, 15},       {"eCLM2", 9, 16},
        {"eCLM3", 10, 17},     {"eCLM4", 11, 18},    {"eCLM5", 12, 19},      {"eCLM6", 13, 20},
        {"eCLCallBem", 17, 0}, {"eCLEMail", 19, 12}, {"eCLWeitere", 20, 13}, {"eCLOp1", 22, 0},
        {"eCLOp2", 23, 0},     {"eCLOp3", 24, 0},    {"eCLOp4", 25, 0},      {"eCLOp5", 26, 0},
        {"eCLOp6", 27, 0},     {"eCLOp7", 28, 0},    {"eCLOp8", 29, 0},      {"eCLOp9", 30, 0},
        {"eCLOp10", 31, 0},
    };
    return tags;
}
