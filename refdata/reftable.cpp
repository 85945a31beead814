/*
 * Helpers for the reference-table editors and search windows. Those that touch tables work through
 * the engine's global record buffers and DbShellStatus, which holds the result of a call just
 * made. The setup and prefix helpers open their file, read it and close it within one call. The
 * search helpers only handle text: SearchFields judges a record, SearchScoreText gives its score
 * column, and CutHitLine splits a finished line into cells.
 */
#include "refdata/reftable.h"

#include "components/fuzzy.h"
#include "components/kdbrow.h"
#include "components/kdbrowprint.h"
#include "core/messages.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/isamfile.h"
#include "engine/opstring.h"
#include "platform/vcl/forms.h"

#include <algorithm>
#include <cstring>

std::string RecText(const uint8_t* record, int offset, int max) {
    return GetShortStr(record + offset, max);
}

void SetRecText(uint8_t* record, int offset, int max, const std::string& text) {
    PutShortStr(record + offset, max, text);
}

// Judges the status left by the last engine call, so no other table access may come between the
// store and this test.
bool StoreSucceeded() {
    if (DbShellStatus == 0) return true;
    // Unique keys collide in real tables (long IOTA references, counties whose names share their
    // first characters, station numbers in another letter case); the engine undid the change.
    if (DbError == EsKeyExists)
        ShowInfo(
            LangStr("Ein Eintrag mit diesem Schl\xFCssel ist schon vorhanden. Es wurde nichts ge\xE4ndert.",
                    "An entry with this key exists already. Nothing was changed."));
    else
        ShowInfo(LangStr("Der Eintrag konnte nicht gespeichert werden. Es wurde nichts ge\xE4ndert.",
                         "The entry could not be stored. Nothing was changed."));
    return false;
}

namespace {

uint8_t* Setup2Bytes() {
    return reinterpret_cast<uint8_t*>(Setup2Buffer);
}

} // namespace

bool ReadFuzzySetting(int offset) {
    if (!OpenSetup2File()) return false;
    Setup2File->ReadFirst(1);
    // After a failed read the buffer holds no valid setup record, so the status is tested before
    // the byte.
    const bool on = DbShellStatus == 0 && Setup2Bytes()[offset] != 0;
    CloseSetup2File();
    return on;
}

void WriteFuzzySetting(int offset, bool on) {
    if (!OpenSetup2File()) return;
    // Read first because UpdateRecord writes back the whole record; the other settings in it keep
    // their values that way.
    Setup2File->ReadFirst(1);
    if (DbShellStatus == 0) {
        Setup2Bytes()[offset] = on ? 255 : 0;
        Setup2File->UpdateRecord();
    }
    CloseSetup2File();
}

std::vector<std::string> DxccChoiceList() {
    std::vector<std::string> items;
    if (!OpenPrefixFile()) return items;
    // Key 14 is entered at class mark H and followed until another mark turns up, so the items
    // stand in the order of that key.
    PrefixFile->ReadSearch(14, "H");
    while (DbShellStatus == 0 && PrefixBuffer->ClassMark == 'H') {
        items.push_back(PadStr(GetShortStr(PrefixBuffer->DxccPrefix, 6), 10) +
                        GetShortStr(PrefixBuffer->CountryName, 30));
        PrefixFile->ReadNext(14);
    }
    ClosePrefixFile();
    return items;
}

int DxccChoiceIndex(const std::vector<std::string>& items, const std::string& dxccPrefix) {
    const std::string wanted = PadStr(dxccPrefix, 10);
    for (size_t i = 0; i < items.size(); ++i)
        if (PadStr(items[i], 10) == wanted) return static_cast<int>(i);
    return -1;
}

std::string DxccOfChoice(const std::string& item) {
    return TrimBlanks(item.substr(0, std::min<size_t>(item.size(), 10)));
}

// Each form is seven characters wide (three for the number, four for the rest), so the columns
// behind it in a hit line do not shift.
std::string SearchScoreText(bool fuzzy, bool direct, int percent) {
    if (!fuzzy) return std::string(7, ' ');
    if (direct) return "100%:  ";
    return FormatLongPicture("###", percent) + "%:  ";
}

// Direct matches are tried in all fields before fuzzy ones, so a text found in the last field wins
// over a merely similar first field. An empty search text is found in any field and counts as
// direct. Fuzzy scores of 60 and 85 in two fields give 85.
bool SearchFields(const std::string& search, const std::vector<std::string>& fields, bool fuzzy, int& percent,
                  bool& direct) {
    percent = 0;
    direct = false;
    for (const std::string& field : fields)
        if (UpperCaseDe(field).find(search) != std::string::npos) {
            direct = true;
            percent = 100;
            return true;
        }
    if (!fuzzy) return false;
    bool hit = false;
    for (const std::string& field : fields) {
        uint8_t score = 0;
        std::string scoreText;
        if (FuzzyMatch(search, UpperCaseDe(field), score, scoreText)) {
            hit = true;
            percent = std::max<int>(percent, score);
        }
    }
    return hit;
}

std::string HitCountText(int count) {
    if (count == 1) return "1 Eintrag";
    return FormatLongPicture("######", count) + " Eintr\xE4ge";
}

// Gives one cell per range even for a short line, so cell numbers keep matching the columns.
// ABCDEF with the ranges 0 to 2 and 2 to 0 gives AB and CDEF.
std::vector<std::string> CutHitLine(const std::string& line, const std::vector<TCellRange>& ranges) {
    std::vector<std::string> cells;
    for (const TCellRange& r : ranges) {
        if (r.Start >= line.size()) {
            cells.emplace_back();
            continue;
        }
        const size_t end = r.End == 0 ? line.size() : std::min(r.End, line.size());
        cells.push_back(line.substr(r.Start, end > r.Start ? end - r.Start : 0));
    }
    return cells;
}

bool PrintBrowList(TkdBrow& brow, bool (*printRange)(TListPrintRange&, TkdBrow&)) {
    // The block can live on the stack because ShowModal returns only when the window is finished.
    // The result true means that the window was shown, not that something was printed.
    TListPrintRange range;
    if (printRange == nullptr || !printRange(range, brow)) return false;
    TListendruck window(nullptr, range.ListName, brow, range);
    window.ShowModal();
    return true;
}

namespace {

bool InsideOf(const TControl* control, const TControl& container) {
    for (const TControl* c = control; c != nullptr; c = c->Parent())
        if (c == &container) return true;
    return false;
}

} // namespace

// InsideOf counts the browser as inside itself, hence the extra test: focus on the browser proper
// gives false, focus on a control placed in it gives true.
bool FocusInside(const TForm& form, const TkdBrow& brow) {
    for (TControl* c : form.Components())
        if (c->Focused() && c != &brow && InsideOf(c, brow)) return true;
    return false;
}
