/*
 * Keeps a free-text note per base call in the call note file and derives from it the marks and the
 * font colour of the entry's note button. ReadCallNote and WriteCallNote reduce the call to its
 * base call, look it up by key 1 and close the file again. EntryCallNoteMark answers from a
 * one-entry cache and falls back to ReadCallNote; WriteCallNote refreshes that cache, so the mark
 * follows a saved note without another read.
 */
#include "entry/callnotes.h"

#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t NoteEnd = 26;
constexpr int32_t FontRed = 0x0000FF;
constexpr int32_t FontBlack = 0x000000;
// The button font of the logbook's entry presets in the project record.
constexpr size_t ProjectButtonFontSizeOffset = 3813;
constexpr size_t ProjectButtonFontColourOffset = 3817;

// The note the entry last looked at, by base call.
struct TNoteCache {
    bool Valid = false;
    std::string BaseCall;
    std::string Text;
};
TNoteCache NoteCache;

std::string BaseCall(const std::string& call) {
    std::string base;
    GetCallsignPart(call, CallPartHome, base);
    return base;
}

} // namespace

std::string ReadCallNote(const std::string& call) {
    if (!OpenCallNoteFile()) return std::string();
    std::string text;
    // The key is padded to ten characters, the same length PutShortStr is given for the call when
    // a record is added.
    CallNoteFile->ReadFind(1, PadStr(BaseCall(call), 10));
    if (DbShellStatus == 0) {
        const uint8_t* note = CallNoteBuffer->NoteText;
        size_t n = 0;
        // The size test ends the scan when the text area holds neither end byte.
        while (n < sizeof CallNoteBuffer->NoteText && note[n] != 0 && note[n] != NoteEnd)
            ++n;
        text.assign(reinterpret_cast<const char*>(note), n);
    }
    CloseCallNoteFile();
    return text;
}

void WriteCallNote(const std::string& call, const std::string& text) {
    if (!OpenCallNoteFile()) return;
    const std::string base = BaseCall(call);
    CallNoteFile->ReadFind(1, PadStr(base, 10));
    const bool exists = DbShellStatus == 0;
    if (exists || !text.empty()) {
        if (!exists) {
            CallNoteFile->ClearRecord();
            PutShortStr(CallNoteBuffer->Callsign, 10, base);
        }
        // The whole text area anew, so that no rest of a longer earlier note stays behind the end mark.
        uint8_t* note = CallNoteBuffer->NoteText;
        std::memset(note, 0, sizeof CallNoteBuffer->NoteText);
        const size_t n = std::min(text.size(), CallNoteMaxLength);
        std::memcpy(note, text.data(), n);
        // At full length the mark lands at index 282, so NoteText needs at least 283 bytes.
        note[n] = NoteEnd;
        if (exists)
            CallNoteFile->UpdateRecord();
        else
            CallNoteFile->AddRecord();
        // The cache follows a write only when it succeeded and concerns the base call it holds; a
        // cached note of another call stays valid.
        if (DbShellStatus == 0 && NoteCache.Valid && NoteCache.BaseCall == base)
            NoteCache.Text = text.substr(0, CallNoteMaxLength);
    }
    CloseCallNoteFile();
}

std::string EntryCallNoteMark(const std::string& call) {
    const std::string base = BaseCall(call);
    if (!NoteCache.Valid || NoteCache.BaseCall != base) {
        NoteCache.Text = ReadCallNote(call);
        NoteCache.BaseCall = base;
        NoteCache.Valid = true;
    }
    return NoteCache.Text.empty() ? std::string() : std::string("C");
}

std::string EntryLogNoteMark(uint16_t kind) {
    std::string note;
    GetQsoField(1, 66, kind, note);
    return note.empty() ? std::string() : std::string("L");
}

int32_t NoteButtonFontColour(const std::string& callNoteMark, const std::string& logNoteMark) {
    if (!callNoteMark.empty() || !logNoteMark.empty()) return FontRed;
    if (CurrentProject == nullptr) return FontBlack;
    const auto* bytes = reinterpret_cast<const uint8_t*>(CurrentProject);
    int32_t size = 0, colour = 0;
    // Offset 3813 is odd, so the values are copied out with memcpy instead of being read through
    // an int32_t pointer.
    std::memcpy(&size, bytes + ProjectButtonFontSizeOffset, sizeof size);
    std::memcpy(&colour, bytes + ProjectButtonFontColourOffset, sizeof colour);
    return size > 0 ? colour : FontBlack;
}
