#include "entry/callnotes.h"

#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t NoteEnd = 26;

std::string BaseCall(const std::string& call) {
    std::string base;
    GetCallsignPart(call, CallPartHome, base);
    return base;
}

} // namespace

std::string ReadCallNote(const std::string& call) {
    if (!OpenCallNoteFile()) return std::string();
    std::string text;
    CallNoteFile->ReadFind(1, PadStr(BaseCall(call), 10));
    if (DbShellStatus == 0) {
        const uint8_t* note = CallNoteBuffer->NoteText;
        size_t n = 0;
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
        note[n] = NoteEnd;
        if (exists)
            CallNoteFile->UpdateRecord();
        else
            CallNoteFile->AddRecord();
    }
    CloseCallNoteFile();
}
