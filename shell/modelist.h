// The mode pick list editor "Listensetup Modi": which mode spellings, in which order, the QSO entry
// window offers in its mode pick list.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/draglist.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <string>
#include <vector>

// The pick list of a fresh setup, and what "Standardeinstellungen" restores.
const std::vector<std::string>& StandardModePickList();
// Every known spelling, sorted: the built-in ones and the parts of the 13 ModeSpellings lists (each
// split at every ";", an empty part between two semicolons included).
std::vector<std::string> AllModeSpellingEntries();
// The entries of ModePickList that are not empty, in stored order; the standard list when none is.
std::vector<std::string> ModePickListEntries();
// ModePickList from the first 20 entries, each cut to 8 characters; the rest emptied.
void StoreModePickList(const std::vector<std::string>& entries);
// Moves entry from to the place of entry to, or to the end when to is outside the list.
void MoveModePickEntry(std::vector<std::string>& entries, int from, int to);
// Removes the entry and returns the selection after it (-1 when the list is empty); an index outside
// the list changes nothing and returns -1.
int DeleteModePickEntry(std::vector<std::string>& entries, int index);

class TListensetupModi : public TForm {
public:
    TListensetupModi();
    TLabel lAnleitung{this};
    TLabel lAlle{this};
    TDragListBox ListBoxAlle{this};
    TButton btnUebernehmen{this};
    TLabel lAngezeigt{this};
    TDragListBox ListBoxAngezeigt{this};
    // Reordering without the mouse: the selected entry one place up or down.
    TButton btnAuf{this};
    TButton btnAb{this};
    TButton btnLoeschen{this};
    TButton btnAlleLoeschen{this};
    TButton btnStandard{this};
    TButton btnOK{this};
    TButton btnAbbrechen{this};
    TButton btnHilfe{this};

    // The right list's entries, in the operator's order.
    std::vector<std::string> Shown;

    void btnUebernehmenClick(TObject* Sender);
    // The right list takes drags from the left list (append) and from itself (move).
    bool ListBoxAngezeigtDragOver(TDragListBox& Source);
    void ListBoxAngezeigtDragDrop(TDragListBox& Source, int X, int Y);
    void btnAufClick(TObject* Sender);
    void btnAbClick(TObject* Sender);
    void btnLoeschenClick(TObject* Sender);
    void btnAlleLoeschenClick(TObject* Sender);
    void btnStandardClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);

private:
    void ShowEntries(int selected);
};
