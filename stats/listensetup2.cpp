/*
 * Lets the user choose which QSO fields a list shows, and in which order, with two list boxes
 * whose entries carry the field number in their text. The right list is filled from the order in
 * the current project record, edited only in memory by the side buttons and drops, and turned back
 * into bytes when OK is pressed. The standard setting and a loaded column-set file go straight
 * into the project record instead. Without a project, or for a kind that has no stored order,
 * nothing is stored. InstallColumnSetup has to run before the QSO lists can open the window.
 */
#include "stats/listensetup2.h"

#include "components/kdbrow.h"
#include "core/responder.h"
#include "datafiles/fieldtable.h"
#include "datafiles/projectdefaults.h"
#include "engine/opstring.h"
#include "platform/vcl/dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Has to name the same order as StoredColumnOrder does for each kind; otherwise the window would
// show one list's columns and save them over another's.
uint16_t LayoutBitOf(TQsoListKind kind) {
    switch (kind) {
    case QsoListLogbook:
        return ColumnOrderLogbook;
    case QsoListQslInbox:
        return ColumnOrderQslInbox;
    case QsoListSelected:
        return ColumnOrderSelected;
    default:
        return 0;
    }
}

// name is written only after a file was chosen, so a cancelled dialog leaves the caller's string
// as it was.
bool AskColumnSetFile(bool save, TQsoListKind kind, std::string& name) {
    TFileDialogRequest request;
    request.Save = save;
    request.Filter = ColumnSetFilter(kind);
    request.DefaultExt = ColumnSetExtension(kind);
    request.FileName = "*." + ColumnSetExtension(kind);
    std::string chosen;
    const bool asked = save ? ExecuteSaveDialog(request, chosen) : Responder().FileDialog(request, chosen);
    if (!asked || chosen.empty()) return false;
    name = chosen;
    return true;
}

} // namespace

// The result points into the project record itself, not to a copy: bytes written through it change
// the record in memory, and WriteCurrentProject has to follow to keep them. Writers must stay
// within ColumnOrderLength bytes.
uint8_t* StoredColumnOrder(TQsoListKind kind) {
    if (CurrentProject == nullptr) return nullptr;
    TLogbookDefinition& logbook = CurrentProject->Logbook;
    switch (kind) {
    case QsoListLogbook:
        // The table's first byte (2402) lies before list position 1.
        return logbook.LogColumnOrder + 1;
    case QsoListQslInbox:
        return logbook.QslInboxColumnOrder;
    case QsoListSelected:
        return logbook.SelectedColumnOrder;
    default:
        return nullptr;
    }
}

// The number must stay in characters 2 and 3, because ColumnOrderFromEntries reads it back from
// there; the text is the only link between an entry and its field.
std::string ColumnSetupEntry(int32_t field, TQsoListKind kind) {
    std::string heading;
    QsoFieldHeading(1, field, false, true, false, kind == QsoListSelected, true, heading);
    if (heading.empty()) return {};
    return "(" + FormatLongPicture("@@", field) + ")  " + heading;
}

std::vector<std::string> ColumnSetupAllEntries(TQsoListKind kind) {
    std::vector<std::string> entries;
    // Fields without a heading are skipped, so an entry's place in the left list is not its field
    // number.
    for (int32_t field = 1; field <= 100; ++field)
        if (std::string entry = ColumnSetupEntry(field, kind); !entry.empty()) entries.push_back(entry);
    return entries;
}

std::vector<std::string> ColumnSetupShownEntries(TQsoListKind kind) {
    std::vector<std::string> entries;
    if (CurrentProject == nullptr) return entries;
    for (int position = 1; position <= ColumnOrderLength; ++position) {
        // Asks for the column in effect instead of reading the stored bytes, so a list still on
        // its default order shows that order's columns and not an empty list.
        const int32_t field = QsoListColumnField(1, position, LayoutBitOf(kind));
        std::string entry = ColumnSetupEntry(field, kind);
        if (entry.empty()) break;
        entries.push_back(entry);
    }
    return entries;
}

// The array starts zeroed, so the positions after the last entry end the list. The entries "(02)
// Call" and "(07)  Mode" give 2, 7, 0, 0 and so on; no entries at all give 52 zeros, which stand
// for the default order.
TColumnOrder ColumnOrderFromEntries(const std::vector<std::string>& entries) {
    TColumnOrder order{};
    const size_t n = std::min(entries.size(), order.size());
    for (size_t i = 0; i < n; ++i) {
        // The length test keeps substr inside the string: "(02)  Call" yields "02", while a text
        // of two characters yields an empty string and is passed over below.
        const std::string digits = entries[i].size() >= 3 ? entries[i].substr(1, 2) : std::string();
        // The casts matter because isdigit is undefined for negative char values, which bytes
        // above 127 such as umlauts can be.
        if (digits.size() != 2 || !std::isdigit(static_cast<unsigned char>(digits[0])) ||
            !std::isdigit(static_cast<unsigned char>(digits[1])))
            continue;
        const int number = std::atoi(digits.c_str());
        if (number > 0) order[i] = static_cast<uint8_t>(number);
    }
    return order;
}

std::string ColumnSetExtension(TQsoListKind kind) {
    return kind == QsoListQslInbox ? "lse" : kind == QsoListSelected ? "lsq" : "lsl";
}

// The text before the bar is what the dialog shows, the part after it the pattern:
// "Spalteneinstellungsdatei (*.lse)|*.lse" for the QSL inbox.
std::string ColumnSetFilter(TQsoListKind kind) {
    const std::string ext = ColumnSetExtension(kind);
    return "Spalteneinstellungsdatei (*." + ext + ")|*." + ext;
}

bool SaveColumnSetFile(TQsoListKind kind, const std::string& fileName) {
    const uint8_t* stored = StoredColumnOrder(kind);
    if (stored == nullptr) return false;
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(stored), ColumnOrderLength);
    // Closing flushes the buffer, so a write that fails only then still shows in the fail test
    // below.
    out.close();
    return !out.fail();
}

bool LoadColumnSetFile(TQsoListKind kind, const std::string& fileName) {
    uint8_t* stored = StoredColumnOrder(kind);
    if (stored == nullptr) return false;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cap keeps a longer file from writing past the 52 bytes of the table. A file of 30 bytes
    // replaces positions 1 to 30 and leaves 31 to 52 as they were.
    const size_t n = std::min<size_t>(bytes.size(), ColumnOrderLength);
    std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()), n, stored);
    WriteCurrentProject();
    return true;
}

// ---- the window ----

TListensetup2::TListensetup2(TQsoListKind kind) : FKind(kind) {
    SetName("Listensetup2");
    SetCaption("Listensetup");
    SetClientSize(640, 470);
    SetPosition(poScreenCenter);

    lHinweis1.SetName("lHinweis1");
    lHinweis1.SetBounds(12, 8, 616, 18);
    lHinweis1.SetCaption("Mit dieser Funktion k\xF6nnen Sie bestimmen, welche Spalten in der Logbuchliste "
                         "angezeigt werden sollen.");
    lHinweis2.SetName("lHinweis2");
    lHinweis2.SetBounds(12, 28, 616, 18);
    lHinweis2.SetCaption("Ziehen Sie mit der Maus die gew\xFCnschten Eintr\xE4ge in der gew\xFCnschten "
                         "Reihenfolge aus der linken in die rechte Liste.");
    lLinks.SetName("lLinks");
    lLinks.SetBounds(12, 56, 200, 18);
    lLinks.SetCaption("alle Eintr\xE4ge");
    lRechts.SetName("lRechts");
    lRechts.SetBounds(300, 56, 200, 18);
    lRechts.SetCaption("angezeigte Eintr\xE4ge");
    ListeLinks.SetName("ListeLinks");
    ListeLinks.SetBounds(12, 76, 230, 330);
    // A double click on the left list does the same as the ">" button; the handler ignores its
    // sender.
    ListeLinks.OnDblClick = BindEvent(this, &TListensetup2::btnLinksRechtsClick);
    ListeRechtsLB.SetName("ListeRechtsLB");
    ListeRechtsLB.SetBounds(300, 76, 230, 330);

    btnLinksRechts.SetName("btnLinksRechts");
    btnLinksRechts.SetBounds(250, 200, 42, 27);
    btnLinksRechts.SetCaption(">");
    btnLinksRechts.OnClick = BindEvent(this, &TListensetup2::btnLinksRechtsClick);
    struct TSideButton {
        TButton* Button;
        const char* Name;
        const char* Caption;
        void (TListensetup2::*Handler)(TObject*);
    };
    const TSideButton side[] = {
        {&BitBtn1, "BitBtn1", "L\xF6schen", &TListensetup2::BitBtn1Click},
        {&BitBtn2, "BitBtn2", "alle l\xF6schen", &TListensetup2::BitBtn2Click},
        {&BitBtn3, "BitBtn3", "Standardeinstellung", &TListensetup2::BitBtn3Click},
        {&SAPBtn2, "SAPBtn2", "aus Datei holen ...", &TListensetup2::SAPBtn2Click},
        {&SAPBtn1, "SAPBtn1", "in Datei speichern ...", &TListensetup2::SAPBtn1Click},
    };
    // The loop puts the buttons at 76, 110, 144, 178 and 212. The last three get their final
    // places afterwards, so only BitBtn1 and BitBtn2 stay in the side column.
    int top = 76;
    for (const TSideButton& b : side) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->SetBounds(540, top, 92, 27);
        b.Button->OnClick = BindEvent(this, b.Handler);
        top += 34;
    }
    // The two file buttons need more room than the side column gives one line.
    SAPBtn2.SetBounds(12, 420, 150, 27);
    SAPBtn1.SetBounds(170, 420, 150, 27);
    BitBtn3.SetBounds(480, 380, 152, 27);
    btnEnde.SetName("btnEnde");
    btnEnde.SetCaption("OK");
    btnEnde.SetBounds(440, 420, 92, 27);
    btnEnde.OnClick = BindEvent(this, &TListensetup2::btnEndeClick);
    btnAbbruch.SetName("btnAbbruch");
    btnAbbruch.SetCaption("Abbruch");
    btnAbbruch.SetBounds(540, 420, 92, 27);
    // Has no click handler: the modal result alone closes the window, and the edits in the right
    // list are dropped.
    btnAbbruch.SetModalResult(mrCancel);

    // Must be bound before DoCreate, which fires it; FormCreate then fills both lists for FKind.
    OnCreate = BindEvent(this, &TListensetup2::FormCreate);
    DoCreate();
}

// Replaces the whole list, so callers that want an entry selected set the index afterwards.
void TListensetup2::SetRight(const std::vector<std::string>& entries) {
    ListeRechtsLB.ClearItems();
    for (const std::string& e : entries)
        ListeRechtsLB.AddItem(e);
}

void TListensetup2::FormCreate(TObject*) {
    ListeLinks.ClearItems();
    for (const std::string& e : ColumnSetupAllEntries(FKind))
        ListeLinks.AddItem(e);
    SetRight(ColumnSetupShownEntries(FKind));
}

// Accepts every source; ListeRechtsLBDragDrop does the sorting out and ignores foreign ones.
bool TListensetup2::ListeRechtsLBDragOver(TObject*) const {
    return true;
}

void TListensetup2::ListeRechtsLBDragDrop(TObject* Source, int targetIndex) {
    if (Source == &ListeLinks) {
        btnLinksRechtsClick(Source);
        return;
    }
    if (Source != &ListeRechtsLB) return;
    // Has to be a copy, because SetRight empties the list box before it adds the entries again.
    std::vector<std::string> items = ListeRechtsLB.Items();
    const int from = ListeRechtsLB.ItemIndex();
    if (from < 0 || from >= static_cast<int>(items.size())) return;
    const std::string moved = items[static_cast<size_t>(from)];
    items.erase(items.begin() + from);
    // Clamped after the erase, so the upper bound is the place behind the last remaining entry.
    // Dragging A onto index 2 of A, B, C, D leaves B, C, D and gives B, C, A, D; a target of 9
    // would put A last, a negative one first.
    const int to = std::clamp(targetIndex, 0, static_cast<int>(items.size()));
    items.insert(items.begin() + to, moved);
    SetRight(items);
    ListeRechtsLB.SetItemIndex(to);
}

// Shared by the button, the double click and the drop from the left list. The left entry stays
// where it is, so the same field can be added more than once.
void TListensetup2::btnLinksRechtsClick(TObject*) {
    const int i = ListeLinks.ItemIndex();
    if (i < 0 || i >= static_cast<int>(ListeLinks.Items().size())) return;
    ListeRechtsLB.AddItem(ListeLinks.Items()[static_cast<size_t>(i)]);
}

void TListensetup2::BitBtn1Click(TObject*) {
    std::vector<std::string> items = ListeRechtsLB.Items();
    const int i = ListeRechtsLB.ItemIndex();
    if (i < 0 || i >= static_cast<int>(items.size())) return;
    items.erase(items.begin() + i);
    SetRight(items);
    // Selects the entry that moved up into the gap, or the new last one, so that repeated clicks
    // go on deleting: removing index 4 of five entries selects index 3.
    if (!items.empty()) ListeRechtsLB.SetItemIndex(std::min(i, static_cast<int>(items.size()) - 1));
}

// Clears only the list box. If OK follows, the empty list is stored as zeros and the default order
// applies.
void TListensetup2::BitBtn2Click(TObject*) {
    ListeRechtsLB.ClearItems();
}

void TListensetup2::btnEndeClick(TObject*) {
    if (uint8_t* stored = StoredColumnOrder(FKind)) {
        const TColumnOrder order = ColumnOrderFromEntries(ListeRechtsLB.Items());
        std::copy(order.begin(), order.end(), stored);
        WriteCurrentProject();
    }
    SetModalResult(mrOk);
}

// Stores the zeros and closes at once, without going through the right list, so pending edits
// there are lost.
void TListensetup2::BitBtn3Click(TObject*) {
    if (uint8_t* stored = StoredColumnOrder(FKind)) {
        std::fill_n(stored, ColumnOrderLength, uint8_t{0});
        WriteCurrentProject();
    }
    SetModalResult(mrOk);
}

void TListensetup2::SAPBtn2Click(TObject*) {
    std::string name;
    if (!AskColumnSetFile(false, FKind, name)) return;
    // The right list is read again from the record after loading, which replaces any edits not yet
    // confirmed.
    if (LoadColumnSetFile(FKind, name)) SetRight(ColumnSetupShownEntries(FKind));
}

void TListensetup2::SAPBtn1Click(TObject*) {
    std::string name;
    if (!AskColumnSetFile(true, FKind, name)) return;
    SaveColumnSetFile(FKind, name);
}

void InstallColumnSetup() {
    // The lambda captures nothing, which lets it convert to the plain function pointer of the
    // hook. ShowModal returns only once the window is finished, so QsoListBrowSetup can rebuild
    // its header right after the call.
    QsoListColumnSetupHook = [](TkdBrow&, TQsoListKind kind) {
        TListensetup2 window(kind);
        window.ShowModal();
    };
}
