// The callbook CD lookup: the last answer of the callbook library, the lookup for the entry window,
// and what an answer gives to the QSO, the call-list record and the call note.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Entries 1 to 25 (index 0 unused); the library fills 1 to 18. Kept until the next lookup.
using TCallbookAnswer = std::array<std::string, 26>;
extern TCallbookAnswer CallbookAnswer;

constexpr int CallbookAnswerFields = 18;
constexpr int16_t CallbookBadFormat = -1235;
// The library could not be loaded: the lookup is off until the callbook path changes.
constexpr int16_t CallbookLibraryOff = -1236;
constexpr size_t CallbookPathMax = 80;

// Caption of answer entry 1 to 18 as written into call notes.
const char* CallbookCaption(int entry);

// Reads the library's answer buffer: a byte 1 to 31 selects the entry that the following bytes above
// 31 fill (entries above 18 are ignored); the text ends at the first byte 0 or after 501 bytes. The
// answer is cleared first.
void ParseCallbookBuffer(const char* buffer, TCallbookAnswer& answer);

// The lookup proper. 0: answer filled; CallbookBadFormat; CallbookLibraryOff; otherwise the library's
// code. Appends the path separator to CallbookPath.
int16_t CallbookGetCallInfo(const std::string& call, TCallbookAnswer& answer, bool showMessages);

// The lookup for the entry window (after the callsign field, on loading an entry, from its callbook
// page). The QSO is the current record of the logbook file (slot 1, kind 1).
void CallbookLookupForEntry(bool fromEntry, const std::string& callText, bool showMessages);

// Takes CallbookAnswer into the QSO (slot 1, kind 1) and the call-list buffer, or in list mode into
// the call-list buffer only.
void ApplyCallbookData(bool listMode, bool overwrite, bool homeCall);

// Commands of the call-list window's callbook page: the answer into the note of its call (asked
// first), and into the call-list record buffer, overwriting.
void CallbookSaveToCallNote();
void CallbookApplyToCallList();

// Appends "CR LF caption : text" to a call note's 283-byte text area, with CR LF after the text's
// 59th character, up to position 280, and a byte 26 behind it.
void AppendCallbookNoteText(uint8_t* note, const std::string& caption, const std::string& text);
// The same for answer entry 1 to 18 on the note in the buffer of "QVCNOTE".
void AppendCallbookFieldToNote(int entry);

// Shows the call and the answer on the entry window's callbook page (and on the further-data
// dialog's); nullptr while there is no such page.
extern void (*CallbookShowHook)(const std::string& call);
