/*
 * Keeps the list of modes offered for picking and provides the dialog that edits it. The free
 * functions work on plain string vectors and hold the rules for moving, deleting and storing; the
 * dialog's handlers call them on its working copy, Shown, and then redraw the right-hand list from
 * it with ShowEntries. ModePickList itself is written when OK is clicked, so leaving by Cancel
 * changes nothing.
 */
#include "shell/modelist.h"

#include "core/responder.h"
#include "core/settings.h"
#include "shell/help.h"

#include <QLabel>

#include <algorithm>

namespace {

const char* const BuiltInSpellings[] = {
    "CW",  "A1A",  "A1",   "SSB",  "USB", "J3E",   "LSB",    "AM",   "A3E",    "A3",    "FM",     "F3E",
    "F3",  "RTTY", "HELL", "MFSK", "FSK", "WSJT",  "FSK441", "MT63", "RY",     "AMTOR", "PACTOR", "TOR",
    "FAX", "ATV",  "SSTV", "SAT",  "PSK", "PSK31", "PSK-31", "PKT",  "PACKET", "PR"};

std::vector<std::string> SplitAtSemicolons(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t semicolon = text.find(';', start);
        // At the last part semicolon is npos; the length is then larger than the rest of the text,
        // and substr stops at the end.
        parts.push_back(text.substr(start, semicolon - start));
        if (semicolon == std::string::npos) break;
        start = semicolon + 1;
    }
    return parts;
}

} // namespace

const std::vector<std::string>& StandardModePickList() {
    static const std::vector<std::string> list = {"CW",  "SSB", "AM",   "FM",  "RTTY",  "AMTOR", "PACTOR",
                                                  "FAX", "ATV", "SSTV", "SAT", "PSK31", "PACKET"};
    return list;
}

// Joins the built-in spellings with those from the settings. Duplicates are kept, so a spelling
// found in both appears twice.
std::vector<std::string> AllModeSpellingEntries() {
    std::vector<std::string> entries(std::begin(BuiltInSpellings), std::end(BuiltInSpellings));
    for (const std::string& spellings : ModeSpellings) {
        if (spellings.empty()) continue;
        for (std::string& part : SplitAtSemicolons(spellings))
            entries.push_back(std::move(part));
    }
    // Sorted by character code, not by language rules: "PSK-31" comes before "PSK31", and capitals
    // before small letters.
    std::stable_sort(entries.begin(), entries.end());
    return entries;
}

// Blank slots are skipped, so gaps close up. A list with no entries at all gives the standard one,
// which means that storing an empty list brings the standard entries back.
std::vector<std::string> ModePickListEntries() {
    std::vector<std::string> entries;
    for (const std::string& entry : ModePickList)
        if (!entry.empty()) entries.push_back(entry);
    if (entries.empty()) entries = StandardModePickList();
    return entries;
}

// Goes over the slots, not the entries: surplus entries are dropped, and unused slots are blanked
// so that no older entry survives. Entries are cut to 8 characters.
void StoreModePickList(const std::vector<std::string>& entries) {
    for (size_t i = 0; i < ModePickList.size(); ++i)
        ModePickList[i] = i < entries.size() ? entries[i].substr(0, 8) : std::string();
}

// Moves an entry so that it ends up at index to; a to outside the list means the end, and an
// invalid from changes nothing.
void MoveModePickEntry(std::vector<std::string>& entries, int from, int to) {
    const int count = static_cast<int>(entries.size());
    if (from < 0 || from >= count || from == to) return;
    std::string entry = entries[from];
    // Removing first makes to count in the shortened list. Moving A from 0 to 2 in A, B, C, D
    // leaves B, C, D and then gives B, C, A, D.
    entries.erase(entries.begin() + from);
    if (to < 0 || to >= count)
        entries.push_back(std::move(entry));
    else
        entries.insert(entries.begin() + to, std::move(entry));
}

// Returns the index to select next: the entry that moved up, or the new last one if the last was
// removed. For an emptied list or an invalid index it is -1.
int DeleteModePickEntry(std::vector<std::string>& entries, int index) {
    if (index < 0 || index >= static_cast<int>(entries.size())) return -1;
    entries.erase(entries.begin() + index);
    return std::min(index, static_cast<int>(entries.size()) - 1);
}

// Lays out the dialog, connects the handlers and then fills both lists, the right one from a copy
// of the stored entries.
TListensetupModi::TListensetupModi() {
    SetCaption("Listensetup Modi");
    SetClientSize(420, 380);
    SetPosition(poScreenCenter);
    lAnleitung.SetBounds(12, 8, 396, 36);
    lAnleitung.SetCaption("Ziehen Sie mit der Maus die gew\xFCnschten Eintr\xE4ge in der gew\xFCnschten "
                          "Reihenfolge aus der linken in die rechte Liste.");
    // The cast is unchecked, so it relies on the label's handle being a QLabel. Wrapping lets the
    // long instruction use the two-line height given above.
    static_cast<QLabel*>(lAnleitung.Handle())->setWordWrap(true);
    lAlle.SetBounds(12, 50, 150, 16);
    lAlle.SetCaption("alle Eintr\xE4ge");
    ListBoxAlle.SetBounds(12, 68, 150, 250);
    btnUebernehmen.SetBounds(170, 150, 40, 25);
    btnUebernehmen.SetCaption("-->");
    lAngezeigt.SetBounds(218, 50, 150, 16);
    lAngezeigt.SetCaption("angezeigte Eintr\xE4ge");
    ListBoxAngezeigt.SetBounds(218, 68, 150, 250);
    btnAuf.SetBounds(374, 120, 36, 25);
    btnAuf.SetCaption("auf");
    btnAb.SetBounds(374, 150, 36, 25);
    btnAb.SetCaption("ab");
    btnLoeschen.SetBounds(218, 322, 72, 22);
    btnLoeschen.SetCaption("L\xF6schen");
    btnAlleLoeschen.SetBounds(296, 322, 72, 22);
    btnAlleLoeschen.SetCaption("alle l\xF6schen");
    btnStandard.SetBounds(12, 322, 150, 22);
    btnStandard.SetCaption("Standardeinstellungen");
    btnOK.SetBounds(130, 350, 88, 25);
    btnOK.SetCaption("OK");
    btnAbbrechen.SetBounds(224, 350, 88, 25);
    btnAbbrechen.SetCaption("Abbrechen");
    // Cancel needs no handler: its modal result closes the dialog and Shown is dropped with it.
    btnAbbrechen.SetModalResult(mrCancel);
    btnHilfe.SetBounds(318, 350, 88, 25);
    btnHilfe.SetCaption("Hilfe");

    btnUebernehmen.OnClick = BindEvent(this, &TListensetupModi::btnUebernehmenClick);
    ListBoxAlle.OnDblClick = BindEvent(this, &TListensetupModi::btnUebernehmenClick);
    ListBoxAngezeigt.OnDragOver = [this](TDragListBox& source) { return ListBoxAngezeigtDragOver(source); };
    ListBoxAngezeigt.OnDragDrop = [this](TDragListBox& source, int x, int y) {
        ListBoxAngezeigtDragDrop(source, x, y);
    };
    btnAuf.OnClick = BindEvent(this, &TListensetupModi::btnAufClick);
    btnAb.OnClick = BindEvent(this, &TListensetupModi::btnAbClick);
    btnLoeschen.OnClick = BindEvent(this, &TListensetupModi::btnLoeschenClick);
    btnAlleLoeschen.OnClick = BindEvent(this, &TListensetupModi::btnAlleLoeschenClick);
    btnStandard.OnClick = BindEvent(this, &TListensetupModi::btnStandardClick);
    btnOK.OnClick = BindEvent(this, &TListensetupModi::btnOKClick);
    btnHilfe.OnClick = BindEvent(this, &TListensetupModi::btnHilfeClick);

    for (const std::string& entry : AllModeSpellingEntries())
        ListBoxAlle.AddItem(entry);
    Shown = ModePickListEntries();
    ShowEntries(-1);
}

// Rebuilds the whole list, so an index in the list box is also an index into Shown, as the
// handlers assume. Clearing loses the selection, hence the argument; -1 selects nothing.
void TListensetupModi::ShowEntries(int selected) {
    ListBoxAngezeigt.ClearItems();
    for (const std::string& entry : Shown)
        ListBoxAngezeigt.AddItem(entry);
    ListBoxAngezeigt.SetItemIndex(selected);
}

// Also serves the double click and a drop from the left list. The entry is appended and selected,
// and it may be added more than once.
void TListensetupModi::btnUebernehmenClick(TObject*) {
    const int index = ListBoxAlle.ItemIndex();
    if (index < 0) return;
    Shown.push_back(ListBoxAlle.Items()[index]);
    ShowEntries(static_cast<int>(Shown.size()) - 1);
}

bool TListensetupModi::ListBoxAngezeigtDragOver(TDragListBox& Source) {
    return &Source == &ListBoxAlle || &Source == &ListBoxAngezeigt;
}

void TListensetupModi::ListBoxAngezeigtDragDrop(TDragListBox& Source, int X, int Y) {
    if (&Source == &ListBoxAlle) {
        // A drop from the left list ignores the position and appends at the end; the entry can be
        // moved afterwards.
        btnUebernehmenClick(&ListBoxAlle);
        return;
    }
    if (&Source != &ListBoxAngezeigt) return;
    // The dragged entry is taken to be the selected one.
    const int from = ListBoxAngezeigt.ItemIndex();
    if (from < 0) return;
    // Onto an entry: it takes that place; below the last entry: to the end.
    const int target = ListBoxAngezeigt.ItemAtPos(X, Y);
    MoveModePickEntry(Shown, from, target);
    ShowEntries(target < 0 ? static_cast<int>(Shown.size()) - 1 : target);
}

void TListensetupModi::btnAufClick(TObject*) {
    const int index = ListBoxAngezeigt.ItemIndex();
    // Covers both the first entry, which cannot go higher, and no selection (-1).
    if (index <= 0) return;
    MoveModePickEntry(Shown, index, index - 1);
    ShowEntries(index - 1);
}

void TListensetupModi::btnAbClick(TObject*) {
    const int index = ListBoxAngezeigt.ItemIndex();
    if (index < 0 || index + 1 >= static_cast<int>(Shown.size())) return;
    MoveModePickEntry(Shown, index, index + 1);
    ShowEntries(index + 1);
}

void TListensetupModi::btnLoeschenClick(TObject*) {
    const int index = ListBoxAngezeigt.ItemIndex();
    if (index < 0) return;
    ShowEntries(DeleteModePickEntry(Shown, index));
}

// Like the standard button, this changes just the working copy; the stored list stays until OK.
void TListensetupModi::btnAlleLoeschenClick(TObject*) {
    Shown.clear();
    ShowEntries(-1);
}

void TListensetupModi::btnStandardClick(TObject*) {
    Shown = StandardModePickList();
    ShowEntries(-1);
}

void TListensetupModi::btnOKClick(TObject*) {
    // Stored before the modal result is set, so a caller that sees mrOk finds the new list in
    // ModePickList.
    StoreModePickList(Shown);
    SetModalResult(mrOk);
}

void TListensetupModi::btnHilfeClick(TObject*) {
    ShowHelpTopic(310110007);
}
