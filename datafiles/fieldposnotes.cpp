// Log notes and call notes of QSOs of the 293-byte layout.
#include "datafiles/fieldpos.h"

#include "datafiles/callparts.h"
#include "datafiles/callrec.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"

#include <algorithm>
#include <cstring>

namespace {

// Log-note record: callsign at +8, date at +23, start time at +27, note from +31.
constexpr int LogNoteCallOffset = 8;
// The callsign takes a length byte and 14 characters, so the date begins at 8 + 15 = 23. Date and
// time have four bytes each, which leads to 27 and 31.
constexpr int LogNoteDateOffset = 23;
constexpr int LogNoteTimeOffset = 27;
constexpr int LogNoteTextOffset = 31;
constexpr int LogNoteMax = 282;
constexpr int CallNoteMax = 283;
constexpr int ListNoteMax = 50;

// Characters up to the first NUL or Ctrl-Z, at most max.
std::string NoteText(const uint8_t* text, int max) {
    int length = 0;
    while (length < max && text[length] != 0 && text[length] != 26)
        ++length;
    return std::string(reinterpret_cast<const char*>(text), length);
}

// Cuts the note to 50 characters when any of the list bits is set in the selector; otherwise it is
// returned whole.
std::string ForList(const std::string& note, uint16_t selector) {
    return (selector & NoteListSelectorBits) != 0 ? note.substr(0, ListNoteMax) : note;
}

// Finds the QSO's note in the log-note buffer; false when it has none. The file must be open.
bool FindLogNote(const std::string& callsign, TDayNumber date, TTimeOfDay startTime) {
    const uint8_t* record = LogNoteBuffer;
    // The buffer may still hold this QSO's note from the call before, for example when mark and
    // text are asked for in turn; then no read is needed. All three values must agree, since one
    // call can have many QSOs.
    if (GetShortStr(record + LogNoteCallOffset, 14) == callsign &&
        GetStoredLong(record + LogNoteDateOffset) == date && GetStoredLong(record + LogNoteTimeOffset) == startTime)
        return true;
    // The key must have the exact parts and widths of index 2: the call padded to 14, then date
    // and time. On success the record is in LogNoteBuffer, where the callers read it.
    LogNoteFile->ReadFind(2, PadStr(callsign, 14) + DayNumberKey(date) + SecondsKey(startTime));
    return DbShellStatus == 0;
}

// The call note of the home call, whole; empty when there is none.
std::string HomeCallNote(const std::string& callsign) {
    if (!OpenCallNoteFile()) return {};
    std::string home;
    GetCallsignPart(callsign, CallPartHome, home);
    const std::string key = PadStr(home, 10);
    // Both sides are padded to ten characters, so that a short call compares equal to its padded
    // key. A match saves the read.
    bool found = PadStr(GetShortStr(CallNoteBuffer->Callsign, 10), 10) == key;
    if (!found) {
        CallNoteFile->ReadFind(1, key);
        found = DbShellStatus == 0;
    }
    // The note is copied into a string before the file is closed. CallNoteText and CallNoteMark
    // both come through here, so they agree on whether there is a note.
    const std::string note = found ? NoteText(CallNoteBuffer->NoteText, CallNoteMax) : std::string();
    CloseCallNoteFile();
    return note;
}

} // namespace

std::string QsoLogNoteText(const std::string& callsign, TDayNumber date, TTimeOfDay startTime,
                           uint16_t selector) {
    if (!OpenLogNoteFile()) return {};
    std::string note;
    if (FindLogNote(callsign, date, startTime))
        note = NoteText(LogNoteBuffer + LogNoteTextOffset, LogNoteMax);
    CloseLogNoteFile();
    return ForList(note, selector);
}

std::string Zlx99LogNoteText(const std::string& callsign, TDayNumber date, TTimeOfDay startTime,
                             uint16_t selector) {
    if (!OpenLogNoteFile()) return {};
    // Searches through index 1, whose key has a number in front of the call. Unlike FindLogNote,
    // this reads every time and does not look at what the buffer already holds.
    LogNoteFile->ReadFind(1,
                          LongToKey5(1) + PadStr(callsign, 14) + DayNumberKey(date) + SecondsKey(startTime));
    // DbShellStatus tells how the read just above went, so it is evaluated before the file is
    // closed.
    const std::string note =
        DbShellStatus == 0 ? NoteText(LogNoteBuffer + LogNoteTextOffset, LogNoteMax) : "";
    CloseLogNoteFile();
    return ForList(note, selector);
}

std::string QsoLogNoteMark(const std::string& callsign, TDayNumber date, TTimeOfDay startTime) {
    if (!OpenLogNoteFile()) return {};
    std::string mark;
    if (FindLogNote(callsign, date, startTime)) {
        // One character is enough to decide. NUL and Ctrl-Z are the same end marks that NoteText
        // uses, so a record with an empty note gets no mark.
        const uint8_t first = LogNoteBuffer[LogNoteTextOffset];
        if (first != 0 && first != 26) mark = "L";
    }
    CloseLogNoteFile();
    return mark;
}

std::string CallNoteText(const std::string& callsign, uint16_t selector) {
    return ForList(HomeCallNote(callsign), selector);
}

// The whole note is read, without the list limit; a missing note and an empty one both give no
// mark.
std::string CallNoteMark(const std::string& callsign) {
    return HomeCallNote(callsign).empty() ? "" : "C";
}
