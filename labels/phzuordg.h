// The placeholder assignment dialog "Platzhalterzuordnung": when a label or a template is bound to
// another data file, the operator drags each placeholder of the list "bisher" onto the field of the
// list "neu" it stands for. A "neu" entry that took a placeholder reads field + "(" + placeholder +
// ")"; placeholders left in "bisher" are deleted from the label afterwards.
#pragma once

#include "platform/vcl/draglist.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <memory>
#include <string>
#include <vector>

// Drops entry `from` of "bisher" on entry `to` of "neu". An entry of "neu" takes one placeholder
// only (taken marks them): a second one would never be read back and its placeholder would be lost.
// false when nothing changed (no entry under the drop, or the entry is taken).
bool AssignPlaceholder(std::vector<std::string>& bisher, std::vector<std::string>& neu,
                       std::vector<bool>& taken, int from, int to);

class Tphzuordnung : public TForm {
public:
    Tphzuordnung(const std::vector<std::string>& bisher, const std::vector<std::string>& neu);

    std::vector<std::unique_ptr<TLabel>> Zeilen;
    TLabel lBisher{this};
    TLabel lNeu{this};
    TDragListBox Listalt{this};
    TDragListBox Listneu{this};
    TButton btnOK{this};
    TButton btnAbbrechen{this};
    TButton btnRueckgaengig{this};

    // The lists as they stand.
    std::vector<std::string> Bisher;
    std::vector<std::string> Neu;

    // Entry `from` of "bisher" dropped on entry `to` of "neu".
    void Drop(int from, int to);
    void btnOKClick(TObject* Sender);
    void btnAbbrechenClick(TObject* Sender);

private:
    void FillLists();
    std::vector<bool> FTaken;
};

// The dialog as the template picker calls it: true on OK with the "neu" entries in their final order;
// false on cancel. "Änderungen rückgängig" shows it again with the lists as they came.
bool RunPlaceholderAssignment(const std::vector<std::string>& used,
                              const std::vector<std::string>& logbookFields, std::vector<std::string>& order);
