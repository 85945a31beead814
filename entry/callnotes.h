// The call notes "QVCNOTE": one free text of up to 282 characters per base call, lines separated by
// CR LF. Both routines open and close the file themselves and do nothing when it cannot be opened.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t CallNoteMaxLength = 282;

// The note of the call's base call: the text up to the first byte 0 or 26; empty when there is none.
std::string ReadCallNote(const std::string& call);
// Stores the note of the call's base call, cut to 282 characters. An empty note for a call without a
// record stores nothing; an existing record keeps an empty note.
void WriteCallNote(const std::string& call, const std::string& text);
