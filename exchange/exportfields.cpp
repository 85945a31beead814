/*
 * Lets the operator pick and order the export columns of the logbook in a two-list dialog. Both
 * lists hold plain text entries that carry the field number in front of the heading, and saving
 * reads the number back out of that text. The dialog works on Chosen, a copy taken when it opens;
 * each edit changes Chosen first and then redraws the right list from it, so list indexes and
 * Chosen indexes stay equal. Only OK hands Chosen to the store function, so Cancel drops the
 * edits.
 */
#include "exchange/exportfields.h"

#include "components/lookhelpers.h"
#include "core/responder.h"
#include "datafiles/fieldtable.h"
#include "datawin/logbuchwahl.h"
#include "engine/opstring.h"
#include "exchange/exportdialog.h"

#include <array>

namespace {

constexpr int32_t DatenauswahlHelp = 310110007;

// Trimming makes a heading of blanks count as empty, which is how the callers recognise a field to
// leave out.
std::string ListHeading(int32_t field) {
    std::string heading;
    QsoFieldHeading(1, field, false, false, false, false, false, heading);
    return TrimWhite(heading);
}

} // namespace

std::string ExportFieldEntry(int32_t field, const std::string& heading) {
    std::string number = std::to_string(field);
    // The leading zero keeps the digits at fixed places for StoreExportFieldEntries: field 7
    // becomes "(07)".
    if (number.size() < 2) number = "0" + number;
    return "(" + number + ")  " + heading;
}

std::vector<std::string> AllExportFieldEntries() {
    std::vector<std::string> entries;
    for (int32_t f = 1; f <= 100; ++f) {
        const std::string heading = ListHeading(f);
        if (!heading.empty()) entries.push_back(ExportFieldEntry(f, heading));
    }
    return entries;
}

std::vector<std::string> ChosenExportFieldEntries() {
    std::vector<std::string> entries;
    for (int i = 1; i <= 72; ++i) {
        const int32_t f = QsoListColumnField(1, i, ColumnOrderExport);
        // Unused columns are skipped, so gaps close up: columns 5, 0, 9 give two entries, and
        // storing them puts 9 into column 2. A column whose field has no heading is dropped in the
        // same way.
        if (f < 1) continue;
        const std::string heading = ListHeading(f);
        if (!heading.empty()) entries.push_back(ExportFieldEntry(f, heading));
    }
    return entries;
}

bool StoreExportFieldEntries(const std::vector<std::string>& entries) {
    if (entries.empty()) return false;
    // Starts as all zeros, so columns behind the last entry are stored as unused. Entries beyond
    // the 72nd are ignored.
    std::array<uint8_t, 72> columns{};
    for (size_t i = 0; i < entries.size() && i < columns.size(); ++i) {
        const std::string& e = entries[i];
        int field = 0;
        // Reads the characters after the bracket: "(07)" gives 0, then 0 * 10 + 7 = 7. Without
        // digits the column stays 0.
        for (size_t p = 1; p <= 2 && p < e.size(); ++p)
            if (e[p] >= '0' && e[p] <= '9') field = field * 10 + (e[p] - '0');
        if (field > 0) columns[i] = static_cast<uint8_t>(field);
    }
    StoreExportColumnBytes(columns);
    return true;
}

void MoveExportFieldEntry(std::vector<std::string>& entries, int from, int to) {
    const int n = static_cast<int>(entries.size());
    if (from < 0 || from >= n) return;
    std::string moved = entries[static_cast<size_t>(from)];
    entries.erase(entries.begin() + from);
    // n is the count before the erase, so n - 1 is the end of the shortened list and still a valid
    // insert place. With A B C D, moving 0 to 2 gives B C A D; moving 0 to -1 gives B C D A.
    if (to < 0 || to > n - 1) to = n - 1;
    entries.insert(entries.begin() + to, moved);
}

TDatenauswahl::TDatenauswahl() {
    SetName("Datenauswahl");
    SetCaption("Datenauswahl");
    SetPosition(poDesktopCenter);
    SetClientSize(640, 470);
    lHinweis.SetBounds(12, 10, 616, 18);
    // Umlauts are single-byte hex escapes. Such an escape swallows following hex digits, so a text
    // with a letter a to f right after one must be split into two literals.
    lHinweis.SetCaption(
        "Ziehen Sie mit der Maus die gew\xFCnschten Eintr\xE4ge aus der linken in die rechte Liste.");
    lLinks.SetBounds(12, 38, 250, 17);
    lLinks.SetCaption("alle Eintr\xE4ge");
    ListeLinks.SetBounds(12, 58, 250, 350);
    lRechts.SetBounds(330, 38, 250, 17);
    lRechts.SetCaption("ausgew\xE4hlte Eintr\xE4ge (max.50)");
    ListeRechtsLB.SetBounds(330, 58, 250, 350);
    btnHinzu.SetBounds(274, 180, 44, 28);
    btnHinzu.SetCaption(">>");
    btnHinzu.OnClick = BindEvent(this, &TDatenauswahl::btnHinzuClick);
    // Accepts drags from either list; the drop handler tells them apart by the source.
    ListeRechtsLB.OnDragOver = [](TDragListBox&) { return true; };
    ListeRechtsLB.OnDragDrop = [this](TDragListBox& source, int x, int y) {
        ListeRechtsLBDragDrop(source, x, y);
    };
    btnLoeschen.SetBounds(330, 414, 120, 26);
    btnLoeschen.SetCaption("L\xF6schen");
    btnLoeschen.OnClick = BindEvent(this, &TDatenauswahl::btnLoeschenClick);
    btnAlleLoeschen.SetBounds(460, 414, 120, 26);
    btnAlleLoeschen.SetCaption("alle l\xF6schen");
    btnAlleLoeschen.OnClick = BindEvent(this, &TDatenauswahl::btnAlleLoeschenClick);
    btnOK.SetBounds(12, 436, 100, 28);
    btnOK.SetCaption("OK");
    btnOK.OnClick = BindEvent(this, &TDatenauswahl::btnOKClick);
    btnAbbrechen.SetBounds(122, 436, 100, 28);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(mrCancel);
    btnHilfe.SetBounds(232, 436, 80, 28);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &TDatenauswahl::btnHilfeClick);
    for (const std::string& entry : AllExportFieldEntries())
        ListeLinks.AddItem(entry);
    Chosen = ChosenExportFieldEntries();
    ShowChosen(-1);
    ApplyColourScheme(*this);
    Active = this;
    DoCreate();
}

TDatenauswahl::~TDatenauswahl() {
    // The check keeps a later dialog registered if it has already replaced this one in Active.
    if (Active == this) Active = nullptr;
}

void TDatenauswahl::ShowChosen(int selected) {
    ListeRechtsLB.ClearItems();
    for (const std::string& entry : Chosen)
        ListeRechtsLB.AddItem(entry);
    // Pulls an index past the end back to the last entry; for an empty list this gives -1, no
    // selection.
    if (selected >= static_cast<int>(Chosen.size())) selected = static_cast<int>(Chosen.size()) - 1;
    ListeRechtsLB.SetItemIndex(selected);
}

void TDatenauswahl::btnHinzuClick(TObject*) {
    const int i = ListeLinks.ItemIndex();
    if (i < 0 || i >= static_cast<int>(ListeLinks.Items().size())) return;
    Chosen.push_back(ListeLinks.Items()[static_cast<size_t>(i)]);
    ShowChosen(static_cast<int>(Chosen.size()) - 1);
}

void TDatenauswahl::ListeRechtsLBDragDrop(TDragListBox& source, int x, int y) {
    if (&source != &ListeRechtsLB) {
        // The drop point is not used here: the entry selected in the left list is appended, as
        // with the button.
        btnHinzuClick(nullptr);
        return;
    }
    const int from = ListeRechtsLB.ItemIndex();
    if (from < 0 || from >= static_cast<int>(Chosen.size())) return;
    const int to = ListeRechtsLB.ItemAtPos(x, y);
    MoveExportFieldEntry(Chosen, from, to);
    // A negative target meant the end, so the selection follows the moved entry there.
    ShowChosen(to < 0 ? static_cast<int>(Chosen.size()) - 1 : to);
}

void TDatenauswahl::btnLoeschenClick(TObject*) {
    const int i = ListeRechtsLB.ItemIndex();
    if (i < 0 || i >= static_cast<int>(Chosen.size())) return;
    Chosen.erase(Chosen.begin() + i);
    // The same index now selects the entry that moved up, so repeated clicks delete downwards.
    ShowChosen(i);
}

void TDatenauswahl::btnAlleLoeschenClick(TObject*) {
    Chosen.clear();
    ShowChosen(-1);
}

void TDatenauswahl::btnOKClick(TObject*) {
    StoreExportFieldEntries(Chosen);
    SetModalResult(mrOk);
}

void TDatenauswahl::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(DatenauswahlHelp);
}
