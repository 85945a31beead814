// The call notes "QVCNOTE": one free text of up to 282 characters per base call, lines separated by
// CR LF. Both routines open and close the file themselves and do nothing when it cannot be opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t CallNoteMaxLength = 282;

// The note of the call's base call: the text up to the first byte 0 or 26; empty when there is none.
std::string ReadCallNote(const std::string& call);
// Stores the note of the call's base call, cut to 282 characters. An empty note for a call without a
// record stores nothing; an existing record keeps an empty note.
void WriteCallNote(const std::string& call, const std::string& text);

// "C" when the note of the call's base call has at least one character, else empty. The note is read
// again only when the held one belongs to another base call (a written note updates it).
std::string EntryCallNoteMark(const std::string& call);
// "L" when the log note (QSO field 66) of the current QSO of the kind's file is not empty.
std::string EntryLogNoteMark(uint16_t kind);
// The font colour of the entry's note button: red with either mark; otherwise the logbook's button
// font colour when its project record sets a button font size above 0, else black.
int32_t NoteButtonFontColour(const std::string& callNoteMark, const std::string& logNoteMark);
