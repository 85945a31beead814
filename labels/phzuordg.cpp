/*
 * Runs a modal dialog in which entries are dragged from one list onto entries of another, and
 * returns the second list with the drops written into its texts. RunPlaceholderAssignment builds
 * the form from the caller's vectors; the form works on its own copies, Bisher and Neu. A drop
 * goes through Drop to AssignPlaceholder, which changes the vectors, and both boxes are then
 * refilled from them, so a row number is also a vector index.
 */
#include "labels/phzuordg.h"

#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "labels/etwin.h"

namespace {

// A literal is split after an escape when the next letter is a hex digit: without the split, the c
// of "ckter" would be read as part of \xFC.
const char* const Explanation[] = {
    "Durch die \xC4nderung der Datendatei m\xFCssen die Platzhalter neu zugeordnet werden.",
    "Klicken Sie nacheinander auf einen Platzhalter der 'bisher'-Liste und ziehen Sie ihn",
    "bei gedr\xFC"
    "ckter linker Maustaste auf den entsprechenden Platzhalter in der 'neu'-Liste.",
    "Platzhalter aus der 'bisher'-Liste, die nicht zugeordnet werden, werden anschlie\xDF"
    "end",
    "aus dem Label gel\xF6scht.",
};

} // namespace

bool AssignPlaceholder(std::vector<std::string>& bisher, std::vector<std::string>& neu,
                       std::vector<bool>& taken, int from, int to) {
    if (from < 0 || from >= static_cast<int>(bisher.size())) return false;
    if (to < 0 || to >= static_cast<int>(neu.size())) return false;
    // The marks are empty before the first drop and get the length of neu here; later calls leave
    // them as they are.
    taken.resize(neu.size(), false);
    if (taken[static_cast<size_t>(to)]) return false;
    neu[static_cast<size_t>(to)] += "(" + bisher[static_cast<size_t>(from)] + ")";
    taken[static_cast<size_t>(to)] = true;
    // Erasing moves the later entries up by one, so an index into bisher taken before a successful
    // drop is stale afterwards.
    bisher.erase(bisher.begin() + from);
    return true;
}

Tphzuordnung::Tphzuordnung(const std::vector<std::string>& bisher, const std::vector<std::string>& neu)
    : Bisher(bisher), Neu(neu) {
    SetName("phzuordnung");
    SetCaption("Platzhalterzuordnung");
    SetClientSize(560, 420);
    int y = 8;
    for (const char* line : Explanation) {
        auto label = std::make_unique<TLabel>(this);
        label->SetBounds(12, y, 536, 16);
        label->SetCaption(line);
        Zeilen.push_back(std::move(label));
        y += 17;
    }
    lBisher.SetBounds(12, 104, 200, 16);
    lBisher.SetCaption("bisher");
    lNeu.SetBounds(290, 104, 200, 16);
    lNeu.SetCaption("neu");
    Listalt.SetName("Listalt");
    Listalt.SetBounds(12, 122, 258, 250);
    Listneu.SetName("Listneu");
    Listneu.SetBounds(290, 122, 258, 250);
    // "bisher" takes no drop; "neu" takes drops from "bisher" only.
    Listalt.OnDragOver = [](TDragListBox&) { return false; };
    Listneu.OnDragOver = [this](TDragListBox& source) { return &source == &Listalt; };
    Listneu.OnDragDrop = [this](TDragListBox& source, int X, int Y) {
        if (&source != &Listalt) return;
        // A negative index, from no selection or a point without an entry, is refused by the range
        // checks in AssignPlaceholder.
        Drop(Listalt.ItemIndex(), Listneu.ItemAtPos(X, Y));
    };
    btnOK.SetBounds(12, 384, 120, 27);
    btnOK.SetCaption("OK");
    btnOK.SetModalResult(mrOk);
    btnOK.OnClick = BindEvent(this, &Tphzuordnung::btnOKClick);
    btnAbbrechen.SetBounds(140, 384, 120, 27);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(mrCancel);
    btnAbbrechen.OnClick = BindEvent(this, &Tphzuordnung::btnAbbrechenClick);
    btnRueckgaengig.SetBounds(378, 384, 170, 27);
    btnRueckgaengig.SetCaption("\xC4nderungen r\xFC"
                               "ckg\xE4ngig");
    btnRueckgaengig.SetModalResult(mrRetry);
    FillLists();
    PlaceBesideLabelPrintWindow(*this);
    SetColor(FormColour);
    DoCreate();
}

void Tphzuordnung::FillLists() {
    Listalt.ClearItems();
    for (const std::string& item : Bisher)
        Listalt.AddItem(item);
    Listneu.ClearItems();
    for (const std::string& item : Neu)
        Listneu.AddItem(item);
}

void Tphzuordnung::Drop(int from, int to) {
    if (!AssignPlaceholder(Bisher, Neu, FTaken, from, to)) return;
    FillLists();
    Listneu.SetItemIndex(to);
}

// Yes replaces the button's result with mrNone, so the dialog stays open; No lets it close with
// placeholders left over.
void Tphzuordnung::btnOKClick(TObject*) {
    if (!Bisher.empty() && AskYesNo("Es wurden nicht alle Platzhalter zugeordnet. Zuordnung fortsetzen?"))
        SetModalResult(mrNone);
}

void Tphzuordnung::btnAbbrechenClick(TObject*) {
    if (!Bisher.empty() && AskYesNo("Bei Abbruch werden alle Platzhalter gel\xF6scht. Zuordnung fortsetzen?"))
        SetModalResult(mrNone);
}

bool RunPlaceholderAssignment(const std::vector<std::string>& used,
                              const std::vector<std::string>& logbookFields,
                              std::vector<std::string>& order) {
    for (;;) {
        // A retry builds a new dialog from the untouched input vectors, which is what undoes the
        // drops; order is written only on OK.
        Tphzuordnung dialog(used, logbookFields);
        const int result = dialog.ShowModal();
        if (result == mrRetry) continue;
        if (result != mrOk) return false;
        order = dialog.Neu;
        return true;
    }
}
