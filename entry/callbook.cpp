/*
 * Asks the callbook library about a callsign and spreads its answer over the logbook entry, the
 * call-list buffer and the call note. CallbookLookupForEntry picks the call and clears the shared
 * CallbookAnswer, CallbookGetCallInfo loads the library and has the answer parsed into it, and
 * ApplyCallbookData and the note routines then read from there. The save and apply commands work
 * on whatever the last lookup left, so a lookup has to come first. Call-list changes made here
 * stay in the record buffer, while notes are written to their file.
 */
#include "entry/callbook.h"

#include "core/messages.h"
#include "core/settings.h"
#include "components/locator.h"
#include "components/tagfields.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/callbook/raccd.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

TCallbookAnswer CallbookAnswer;
void (*CallbookShowHook)(const std::string& call) = nullptr;

namespace {

constexpr size_t OptLookupOnCallExit = 3618;
constexpr size_t OptAppendToNote = 3634;
constexpr size_t NoteTextSize = 283;
// The last byte of the note text area. AppendCallbookNoteText writes no further than index 281, so
// appended text cannot overwrite the mark.
constexpr size_t NoteCreatedMark = 282; // record byte 297
constexpr uint8_t NoteEnd = 26;
constexpr uint8_t CallListNameTag = 4;
constexpr uint8_t CallListQthTag = 15;
constexpr uint16_t LogbookKind = 1;

// Indexed directly by entry number; the empty slot 0 keeps the captions in step with entries that
// count from 1.
const char* const Captions[CallbookAnswerFields + 1] = {"",
                                                        "Call",
                                                        "QTH",
                                                        "Lastname",
                                                        "City",
                                                        "ZIP",
                                                        "State",
                                                        "Lic.class",
                                                        "Lic.issue",
                                                        "Lic.exp.",
                                                        "Long.",
                                                        "Lat.",
                                                        "Area code",
                                                        "County",
                                                        "Timezone",
                                                        "birth",
                                                        "DXCC",
                                                        "Postal country",
                                                        "QSL manager pos."};

TCallbookLibrary Library;
// The library file that failed to load: no second try and no second message for it.
std::string FailedLibrary;

// Takes a 0-based byte offset into the project record, which has to lie inside that record.
uint8_t ProjectByte(size_t offset) {
    return reinterpret_cast<const uint8_t*>(&ProjectRecord())[offset];
}

std::string QsoField(TQsoFieldNo field) {
    std::string text;
    GetQsoField(1, field, LogbookKind, text);
    return text;
}

void SetField(TQsoFieldNo field, const std::string& text) {
    SetQsoField(1, field, LogbookKind, text);
}

std::string CallPart(const std::string& call, int selector) {
    std::string part;
    GetCallsignPart(call, selector, part);
    return part;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The size test comes first because the unsigned subtraction would wrap around for a text
    // shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool HasDigit(const std::string& text) {
    for (char c : text)
        if (c >= '0' && c <= '9') return true;
    return false;
}

// The text up to and including its first blank; empty when there is none.
std::string FirstWord(const std::string& text) {
    const size_t blank = text.find(' ');
    // "Hans Meier" gives "Hans " and a lone "Hans" gives an empty text, so NameFromAddress finds
    // no name in a single word.
    return blank == std::string::npos ? std::string() : text.substr(0, blank + 1);
}

// Part n (0-based) of a comma-separated line, untrimmed; empty when the line has fewer parts.
std::string CommaPart(const std::string& line, int n) {
    // start moves behind one comma per round: for "A,B,C" and n = 2 it goes 0, 2, 4 and the part
    // is "C".
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const size_t comma = line.find(',', start);
        if (comma == std::string::npos) return {};
        start = comma + 1;
    }
    const size_t end = line.find(',', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The name from the address line: the first word of the name part; behind a title the second one.
std::string NameFromAddress(const std::string& address, bool skipTitles) {
    // For "Dr. Hans Meier, ..." the result is "Hans" with skipTitles and "Dr." without it.
    const std::string namePart = CommaPart(address, 0);
    std::string word = TrimWhite(FirstWord(namePart));
    if (!skipTitles) return word;
    const std::string upper = UpperCaseDe(word);
    if (upper == "DR." || upper == "DIPL.ING." || upper == "DIPL.-ING." || upper == "DIPL-ING." ||
        upper == "DR.ING.") {
        // A title can only match when FirstWord found a blank, so find cannot fail here.
        std::string rest = TrimWhite(namePart.substr(namePart.find(' ') + 1));
        const size_t blank = rest.find(' ');
        word = blank == std::string::npos ? rest : rest.substr(0, blank);
    }
    return word;
}

// The QTH pieces of the address line's third part, postcodes left out.
std::vector<std::string> QthPieces(const std::string& address) {
    std::string rest = TrimWhite(CommaPart(address, 2));
    std::vector<std::string> pieces;
    // The first two rounds split off one word each and the third takes all that remains. A piece
    // with a digit anywhere is dropped whole: "60311 Frankfurt Main" leaves "Frankfurt" and
    // "Main".
    for (int i = 0; i < 3 && !rest.empty(); ++i) {
        std::string piece;
        if (i < 2) {
            const size_t blank = rest.find(' ');
            piece = blank == std::string::npos ? rest : rest.substr(0, blank);
            rest = blank == std::string::npos ? std::string() : TrimWhite(rest.substr(blank + 1));
        } else {
            piece = rest;
        }
        piece = TrimWhite(piece);
        if (!piece.empty() && !HasDigit(piece)) pieces.push_back(piece);
    }
    return pieces;
}

// count may exceed the number of pieces. The case conversion runs over the joined text, not over
// each piece.
std::string JoinPieces(const std::vector<std::string>& pieces, size_t count) {
    std::string text;
    for (size_t i = 0; i < pieces.size() && i < count; ++i) {
        if (!text.empty()) text += ' ';
        text += pieces[i];
    }
    return ApplyNameCase(text);
}

// Decimal degrees as a number other than 0.
bool NonZeroNumber(const std::string& text, double& value) {
    // The whole trimmed text has to be a number, so "12.5N" fails, as do "inf" and "nan". Zero is
    // refused too, which makes a coordinate of 0 count as missing. Use value only after a true
    // result, because a refused text may have changed it.
    const std::string t = TrimWhite(text);
    if (t.empty()) return false;
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(value) && value != 0;
}

void SplitDegrees(double value, int32_t& degrees, int32_t& minutes, int32_t& seconds) {
    // The sign is dropped, so the caller must pass on the hemisphere itself. Fractions are cut,
    // not rounded: -8.53125 gives 8 degrees, 31 minutes (from 31.875) and 52 seconds (from 52.5).
    const double a = std::fabs(value);
    degrees = static_cast<int32_t>(a);
    const double m = (a - degrees) * 60;
    minutes = static_cast<int32_t>(m);
    seconds = static_cast<int32_t>((m - minutes) * 60);
}

bool SignsHomeCall(const std::string& call) {
    const std::string c = TrimWhite(call);
    // "/MM" needs its own test, since a call ending in it does not end in "/M". The comparison is
    // case-sensitive and expects capitals.
    if (EndsWith(c, "/M") || EndsWith(c, "/MM") || EndsWith(c, "/P")) return false;
    return CallPart(c, CallPartHome) == CallPart(c, CallPartPrefix);
}

// Reads the note of the call, or adds an empty one; false when neither works.
bool ReadOrAddNote(const std::string& key, bool markCreated) {
    // Every status other than 0 leads to the attempt to add. On success the note is in
    // CallNoteBuffer, ready for appending and for the caller's UpdateRecord.
    CallNoteFile->ReadFind(1, key);
    if (DbShellStatus == 0) return true;
    CallNoteFile->ClearRecord();
    PutShortStr(CallNoteBuffer->Callsign, 10, key.substr(0, 10));
    if (markCreated) CallNoteBuffer->NoteText[NoteCreatedMark] = 'A';
    CallNoteFile->AddRecord();
    return DbShellStatus == 0;
}

void AppendAnswerToNote(bool markCreated) {
    if (!OpenCallNoteFile()) return;
    // The note belongs to the call the library reported in entry 1, not to the one that was typed.
    // Callers check that this entry is filled.
    const std::string key = UpperCaseDe(PadStr(CallbookAnswer[1], 10));
    if (ReadOrAddNote(key, markCreated)) {
        // The entries gather in the buffer first and the record is rewritten once at the end.
        for (int n = 1; n <= CallbookAnswerFields; ++n)
            if (!CallbookAnswer[n].empty()) AppendCallbookFieldToNote(n);
        CallNoteFile->UpdateRecord();
    }
    CloseCallNoteFile();
}

} // namespace

const char* CallbookCaption(int entry) {
    return entry >= 1 && entry <= CallbookAnswerFields ? Captions[entry] : "";
}

void ParseCallbookBuffer(const char* buffer, TCallbookAnswer& answer) {
    for (std::string& a : answer)
        a.clear();
    int current = 0;
    for (size_t i = 0; i < CallbookAnswerLength; ++i) {
        // Unsigned, so that umlauts and other bytes above 127 count as text; as negative chars
        // they would be taken for entry selectors.
        const auto b = static_cast<uint8_t>(buffer[i]);
        if (b == 0) break;
        // Text before the first selector is lost because current is still 0. A selector that
        // occurs again continues its entry instead of replacing it.
        if (b < 32)
            current = b;
        else if (current >= 1 && current <= CallbookAnswerFields && answer[current].size() < 255)
            answer[current] += static_cast<char>(b);
    }
}

int16_t CallbookGetCallInfo(const std::string& call, TCallbookAnswer& answer, bool showMessages) {
    // The library takes at most 80 characters with the separator.
    std::string path = CallbookPath.substr(0, CallbookPathMax);
    // A path of 80 characters without a separator is cut to 79 so that the added '/' still fits.
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) {
        if (path.size() >= CallbookPathMax) path.resize(CallbookPathMax - 1);
        path += '/';
    }
    CallbookPath = path;
    const std::string c = LowerCaseDe(TrimWhite(call.substr(0, 6)));
    // A blank call gives 0 with the answer untouched, so a result of 0 does not prove that entry 1
    // is filled.
    if (c.empty()) return 0;

    const std::string file = path + CallbookLibraryFile;
    // The full file name is compared, so a changed callbook path gets a fresh try.
    if (file == FailedLibrary) return CallbookLibraryOff;
    if (!Library.Load(file)) {
        FailedLibrary = file;
        // Shown even when showMessages is false; FailedLibrary keeps it from coming back at each
        // lookup.
        ShowInfo(LangStr("Callbook-Bibliothek nicht geladen, keine Callbook-Abfragen:",
                         "Callbook library not loaded, no callbook lookups:") +
                 "\r " + Library.Error());
        return CallbookLibraryOff;
    }
    FailedLibrary.clear();

    Library.GetVersionNr();
    int16_t badFormat = 0;
    // Two separate outcomes: the return value tells whether the data were found, badFormat whether
    // their format fits.
    const int16_t found = Library.CheckDatabaseFormat(path, badFormat);
    if (found != 0) {
        if (showMessages)
            ShowInfo(LangStr(" Callbook-Daten nicht gefunden in", " Callbook-Data not found at") + "\r " +
                     path);
        return found;
    }
    if (badFormat != 0) {
        if (showMessages) ShowInfo(LangStr("Falsches Datenformat!", "Data not correct!"));
        return CallbookBadFormat;
    }
    char buffer[CallbookBufferSize];
    const int16_t result = Library.GetCallInfo(c, path, buffer);
    // The buffer is read only after a result of 0; with any other code the answer keeps its
    // contents.
    if (result == 0) ParseCallbookBuffer(buffer, answer);
    return result;
}

void CallbookLookupForEntry(bool fromEntry, const std::string& callText, bool showMessages) {
    const std::string qsoCall = QsoField(2);
    std::string c = callText.empty() ? qsoCall : callText;
    if (fromEntry) {
        // This return and the one for an empty path come before the clearing, so the previous
        // answer stays and the hook is not called.
        if (ProjectByte(OptLookupOnCallExit) == 0 || qsoCall.empty()) return;
    } else if (callText.empty()) {
        c = CallListBuffer != nullptr ? GetShortStr(CallListBuffer->Callsign, 14) : std::string();
    }
    if (CallbookPath.empty()) return;

    // Needed because a failed query leaves the answer alone, and the old one would be shown for
    // the new call.
    for (std::string& a : CallbookAnswer)
        a.clear();
    const std::string key = LowerCaseDe(TrimWhite(CallPart(c, CallPartHome)));
    if (CallbookGetCallInfo(key, CallbookAnswer, showMessages) == 0) {
        if (ProjectByte(OptAppendToNote) != 0 && !CallbookAnswer[1].empty()) AppendAnswerToNote(true);
        // Fills gaps only, as overwrite is false. The test gets c and not key, because the key is
        // already reduced to the home part and has lost any "/P".
        if (fromEntry) ApplyCallbookData(false, false, SignsHomeCall(c));
    }
    // Runs after a failed lookup too, so that the page shows the emptied answer.
    if (CallbookShowHook != nullptr) CallbookShowHook(c);
}

void ApplyCallbookData(bool listMode, bool overwrite, bool homeCall) {
    const TCallbookAnswer& a = CallbookAnswer;
    if (!listMode) {
        const std::string state = TrimWhite(a[6]);
        // The county is taken only along with a state of exactly two characters.
        if (state.size() == 2) {
            if (QsoField(8).empty() || overwrite) SetField(8, UpperCaseDe(state));
            const std::string county = TrimWhite(a[13]);
            if (!county.empty() && (QsoField(9).empty() || overwrite)) SetField(9, UpperCaseDe(county));
        }
        SetField(43, TrimWhite(a[5]));
        double lat = 0, lon = 0;
        // An existing locator is replaced only when overwrite and homeCall are both set; an empty
        // one is filled for any call.
        if (NonZeroNumber(a[11], lat) && NonZeroNumber(a[10], lon) &&
            (QsoField(6).empty() || (overwrite && homeCall))) {
            int32_t latD = 0, latM = 0, latS = 0, lonD = 0, lonM = 0, lonS = 0;
            SplitDegrees(lat, latD, latM, latS);
            SplitDegrees(lon, lonD, lonM, lonS);
            // West counts as positive here: a longitude of -13.5 is passed as 13 degrees 30
            // minutes 'O'.
            SetField(6, CoordsToLocator(lonD, lonM, lonS, latD, latM, latS, lon < 0 ? 'O' : 'W',
                                        lat < 0 ? 'S' : 'N'));
        }
    }
    const std::string& address = a[2];
    if (address.empty()) return;

    // Without a comma the name cannot be told from the rest of the address, so none is taken.
    const bool named = address.find(',') != std::string::npos;
    // An answer without a name never empties a name that is already there.
    if (listMode) {
        // Emptied first, so an address without a usable QTH leaves no old one behind.
        ListExtraFieldPut(CallListQthTag, "");
        const std::string name = NameFromAddress(address, false);
        if (named && !name.empty()) ListExtraFieldPut(CallListNameTag, ApplyNameCase(name));
    } else if (named && (QsoField(19).empty() || overwrite)) {
        const std::string name = ApplyNameCase(NameFromAddress(address, true));
        if (!name.empty()) {
            SetField(19, name);
            ListExtraFieldPut(CallListNameTag, name);
        }
    }

    // A QTH already in the QSO also protects the call-list tag when overwrite is off.
    if (!listMode && !QsoField(20).empty() && !overwrite) return;
    const std::vector<std::string> pieces = QthPieces(address);
    if (pieces.empty()) return;
    ListExtraFieldPut(CallListQthTag, JoinPieces(pieces, pieces.size()));
    // The call list has received all pieces; away from home the QSO gets just the first,
    // "Frankfurt" instead of "Frankfurt Main".
    if (!listMode) SetField(20, JoinPieces(pieces, homeCall ? pieces.size() : 1));
}

void CallbookSaveToCallNote() {
    if (!AskYesNo(LangStr("Callbook-Daten im Notizblock des\raktuellen Rufzeichens speichern?",
                          "Note Callbook-Data in current call-entry?")))
        return;
    // Entry 1 supplies the note's key, so nothing is saved without it. A note added here gets no
    // creation mark.
    if (!CallbookAnswer[1].empty()) AppendAnswerToNote(false);
}

void CallbookApplyToCallList() {
    // Only the first argument matters: list mode consults neither overwrite nor homeCall.
    ApplyCallbookData(true, true, true);
}

void AppendCallbookNoteText(uint8_t* note, const std::string& caption, const std::string& text) {
    size_t pos = 0; // 0-based: position pos + 1
    // Stops at the old end byte, which the new text then overwrites so that the note reads on
    // without a break.
    while (pos < NoteTextSize && note[pos] != 0 && note[pos] != NoteEnd)
        ++pos;
    auto put = [&](char c) {
        // The last index written is 279; further characters are dropped silently, which leaves
        // room for the end byte at 280.
        if (pos + 1 < 281) note[pos++] = static_cast<uint8_t>(c);
    };
    std::string line = "\r\n" + caption + " : ";
    for (size_t i = 0; i < text.size(); ++i) {
        line += text[i];
        if (i + 1 == 59) line += "\r\n";
    }
    for (char c : line)
        put(c);
    // A note that already fills the area up to its last byte is left as it is.
    if (pos + 1 <= 282) note[pos] = NoteEnd;
}

void AppendCallbookFieldToNote(int entry) {
    // Changes only the buffer; the caller has to read the note before and update the record
    // afterwards.
    if (CallNoteBuffer == nullptr || entry < 1 || entry > CallbookAnswerFields) return;
    AppendCallbookNoteText(CallNoteBuffer->NoteText, CallbookCaption(entry), CallbookAnswer[entry]);
}
