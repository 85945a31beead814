// The choice and order of the export columns of the current logbook ("Datenauswahl").
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/draglist.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <string>
#include <vector>

// "(" + the field as two digits + ")  " + heading.
std::string ExportFieldEntry(int32_t field, const std::string& heading);
// The entries of every field 1..100 that has a heading (the left list).
std::vector<std::string> AllExportFieldEntries();
// The entries of the current export columns (the right list).
std::vector<std::string> ChosenExportFieldEntries();
// Stores the fields of the entries (characters 2 and 3) as export columns 1..72 and writes the
// project record back. An empty list changes nothing and gives false.
bool StoreExportFieldEntries(const std::vector<std::string>& entries);
// Moves entry `from` to position `to`; a `to` below 0 or past the end moves it to the end.
void MoveExportFieldEntry(std::vector<std::string>& entries, int from, int to);

class TDatenauswahl : public TForm {
public:
    TDatenauswahl();
    ~TDatenauswahl() override;
    static inline TDatenauswahl* Active = nullptr;

    TLabel lHinweis{this};
    TLabel lLinks{this};
    TDragListBox ListeLinks{this};
    TLabel lRechts{this};
    TDragListBox ListeRechtsLB{this};
    TButton btnHinzu{this};
    TButton btnLoeschen{this};
    TButton btnAlleLoeschen{this};
    TButton btnOK{this};
    TButton btnAbbrechen{this};
    TButton btnHilfe{this};

    // The right list's entries as shown.
    std::vector<std::string> Chosen;

    void btnHinzuClick(TObject* Sender);
    // A drop on the right list: an entry from the left list is appended, one of the right list moves
    // to the entry under the drop point (to the end below the last entry).
    void ListeRechtsLBDragDrop(TDragListBox& Source, int X, int Y);
    void btnLoeschenClick(TObject* Sender);
    void btnAlleLoeschenClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);

private:
    void ShowChosen(int selected);
};
