/*
 * Lets the user arrange the columns of two lists and keeps their order and widths in the second
 * setup record. A field travels through the list boxes as a text line that carries its number,
 * written by ColumnLine and read back by ColumnLineField. Changes to the orders stay in the list
 * boxes until btnEndeClick passes both right lists to StoreColumnOrders. The record is addressed
 * as raw bytes at fixed offsets, so the offsets and ColumnCountMax have to stay in step with its
 * layout.
 */
#include "labels/labelcolumns.h"

#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/fieldtable.h"
#include "datafiles/setuprec.h"
#include "engine/opstring.h"

#include <cstring>

namespace {

// The two orders lie back to back, 1942 + 52 = 1994, so a larger ColumnCountMax would make the
// first run into the second.
constexpr int OrderLogbookAt = 1942;
constexpr int OrderWorkAt = 1994;

// Trimming turns a heading of blanks into an empty string, which the callers take as a field
// without heading.
std::string HeadingOf(int32_t field) {
    std::string heading;
    QsoFieldHeading(2, field, false, true, false, false, false, heading);
    return TrimWhite(heading);
}

// Writes one byte per line and expects the area to be zeroed already. Lines for the fields 7 and 3
// put 7 at the first byte and 3 at the second. Two digits give at most 99, so the number fits a
// byte.
void StoreOrder(uint8_t* bytes, int at, const std::vector<std::string>& lines) {
    int n = 0;
    for (const std::string& line : lines) {
        // Further lines are dropped, or they would overwrite the bytes behind this order.
        if (n >= ColumnCountMax) break;
        const int32_t field = ColumnLineField(line);
        ++n;
        if (field > 0) bytes[at + n - 1] = static_cast<uint8_t>(field);
    }
}

} // namespace

// The number has to stay in the second and third character, because ColumnLineField reads it by
// position. Field 12 with the heading "Call" becomes "(12)  Call".
std::string ColumnLine(int32_t field, const std::string& heading) {
    const std::string digits = FormatLongPicture("@@", field);
    return "(" + digits + ")  " + heading;
}

// Blanks are skipped, so "( 7)  Call" gives 7. A line that is too short or has another character
// in these places gives 0, which is free as an error value because fields count from 1.
int32_t ColumnLineField(const std::string& line) {
    if (line.size() < 3) return 0;
    const std::string digits = line.substr(1, 2);
    int32_t value = 0;
    for (char c : digits) {
        if (c == ' ') continue;
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Fields without heading leave no gap in the list, so a line's position does not tell its field;
// only the number in the line does.
std::vector<std::string> AllColumnLines() {
    std::vector<std::string> lines;
    for (int32_t f = 1; f <= 100; ++f) {
        const std::string heading = HeadingOf(f);
        if (!heading.empty()) lines.push_back(ColumnLine(f, heading));
    }
    return lines;
}

std::vector<std::string> ShownColumnLines(uint16_t listKind) {
    std::vector<std::string> lines;
    for (int32_t c = 1; c <= ColumnCountMax; ++c) {
        const int32_t field = QsoListColumnField(2, c, listKind);
        // A 0 marks the end of the order.
        if (field <= 0) break;
        const std::string heading = HeadingOf(field);
        if (heading.empty()) break;
        lines.push_back(ColumnLine(field, heading));
    }
    return lines;
}

void StoreColumnOrders(TSetup2Record& record, const std::vector<std::string>& logbookLines,
                       const std::vector<std::string>& workLines) {
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    // Both areas are zeroed first, so that a shorter order keeps no tail of the old one. With 2
    // fields stored over 5, the old third to fifth would otherwise still be shown.
    std::memset(bytes + OrderLogbookAt, 0, ColumnCountMax);
    std::memset(bytes + OrderWorkAt, 0, ColumnCountMax);
    StoreOrder(bytes, OrderLogbookAt, logbookLines);
    StoreOrder(bytes, OrderWorkAt, workLines);
    ClearColumnWidths(record, logbookLines.empty(), workLines.empty());
}

// Widths belong to column positions, not to fields. Column 3 of the to-print list lies at 1838 + 2
// * 3 = 1844. A column out of range reads as 0, and memcpy avoids any demand on the alignment of
// the address.
int32_t StoredColumnWidth(const TSetup2Record& record, bool work, int column) {
    if (column < 0 || column >= ColumnCountMax) return 0;
    uint16_t w = 0;
    std::memcpy(&w,
                reinterpret_cast<const uint8_t*>(&record) +
                    (work ? ColumnWidthsWorkAt : ColumnWidthsLogbookAt) + 2 * column,
                2);
    return w;
}

void SetStoredColumnWidth(TSetup2Record& record, bool work, int column, int32_t width) {
    if (column < 0 || column >= ColumnCountMax) return;
    // Limited to the 16-bit range, because a plain cast would turn 70000 into 4464 instead of
    // 65535.
    const auto w = static_cast<uint16_t>(width < 0 ? 0 : (width > 65535 ? 65535 : width));
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + (work ? ColumnWidthsWorkAt : ColumnWidthsLogbookAt) +
                    2 * column,
                &w, 2);
}

// Each area takes 2 * 52 = 104 bytes: the logbook widths end where the others start (1838), and
// those end where the orders start (1942).
void ClearColumnWidths(TSetup2Record& record, bool logbook, bool work) {
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    if (logbook) std::memset(bytes + ColumnWidthsLogbookAt, 0, 2 * ColumnCountMax);
    if (work) std::memset(bytes + ColumnWidthsWorkAt, 0, 2 * ColumnCountMax);
}

void SetListItems(TListBox& list, const std::vector<std::string>& items) {
    list.ClearItems();
    for (const std::string& item : items)
        list.AddItem(item);
}

// ---- the dialog ----

TListensetup* TListensetup::Active = nullptr;

TListensetup::TListensetup(TSetup2Record& record) : FRecord(record) {
    Active = this;
    SetName("Listensetup");
    SetCaption("Listensetup");
    SetPosition(poScreenCenter);
    SetClientSize(640, 470);
    SetColor(FormColour);
    PageControl1.SetBounds(8, 8, 624, 414);
    TabSetup.SetCaption("Listen- Setup");
    lText1.SetBounds(8, 8, 600, 17);
    lText1.SetCaption("W\xE4hlen Sie aus, welche Liste Sie einrichten wollen und ziehen Sie anschlie\xDF"
                      "end mit der Maus");
    lText2.SetBounds(8, 25, 600, 17);
    lText2.SetCaption(
        "die  gew\xFCnschten Eintr\xE4ge in der gew\xFCnschten Reihenfolge aus der linken in die "
        "rechte Liste.");
    lWer.SetBounds(8, 54, 60, 17);
    lWer.SetCaption("Liste:");
    ComboWer.SetBounds(70, 50, 260, 24);
    ComboWer.SetStyle(csDropDownList);
    ComboWer.SetItems({"Logbuch bzw. Daten-Datei", "auszudruckende Eintr\xE4ge"});
    ComboWer.OnChange = BindEvent(this, &TListensetup::ComboWerChange);
    lLinks.SetBounds(8, 84, 250, 17);
    lLinks.SetCaption("alle Eintr\xE4ge");
    ListeLinks.SetBounds(8, 102, 250, 240);
    lRechts.SetBounds(330, 84, 250, 17);
    lRechts.SetCaption("angezeigte Eintr\xE4ge");
    // Both right lists take the same place and start hidden until ComboWerChange shows one. The
    // handlers capture the pointer by value, so each keeps its own list after the loop.
    for (TDragListBox* right : {&ListeRechtsLB, &ListeRechtsQSO}) {
        right->SetBounds(330, 102, 250, 240);
        right->Hide();
        right->OnDragOver = [this, right](TDragListBox& source) {
            return ListeRechtsLBDragOver(source, *right);
        };
        right->OnDragDrop = [this, right](TDragListBox& source, int x, int y) {
            ListeRechtsLBDragDrop(source, *right, x, y);
        };
    }
    btnLinksRechts.SetBounds(270, 200, 48, 27);
    btnLinksRechts.SetCaption(">>");
    btnLinksRechts.OnClick = BindEvent(this, &TListensetup::btnLinksRechtsClick);
    BitBtn1.SetBounds(330, 350, 80, 27);
    BitBtn1.SetCaption("L\xF6schen");
    BitBtn1.OnClick = BindEvent(this, &TListensetup::BitBtn1Click);
    BitBtn2.SetBounds(8, 350, 310, 27);
    BitBtn2.SetCaption("alle l\xF6schen / auf Standard zur\xFC"
                       "cksetzen");
    BitBtn2.OnClick = BindEvent(this, &TListensetup::BitBtn2Click);
    btnEnde.SetBounds(446, 432, 90, 27);
    btnEnde.SetCaption("OK");
    btnEnde.OnClick = BindEvent(this, &TListensetup::btnEndeClick);
    btnAbbrechen.SetBounds(542, 432, 90, 27);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(mrCancel);
    // Bound before DoCreate, which fires it, so FormCreate finds the controls already set up.
    OnCreate = BindEvent(this, &TListensetup::FormCreate);
    DoCreate();
}

// Both right lists are filled whichever is shown later, because OK stores both and an unfilled one
// would reset its order.
void TListensetup::FormCreate(TObject*) {
    SetListItems(ListeLinks, AllColumnLines());
    SetListItems(ListeRechtsLB, ShownColumnLines(ColumnOrderProgram1));
    SetListItems(ListeRechtsQSO, ShownColumnLines(ColumnOrderProgram2));
}

// The cases follow the order of the entries given to ComboWer in the constructor.
TDragListBox* TListensetup::ShownRight() {
    switch (ComboWer.ItemIndex()) {
    case 0:
        return &ListeRechtsLB;
    case 1:
        return &ListeRechtsQSO;
    default:
        return nullptr;
    }
}

TListensetup::~TListensetup() {
    // Active may already point to a later dialog, which must keep it.
    if (Active == this) Active = nullptr;
}

void TListensetup::ComboWerChange(TObject*) {
    const bool work = ComboWer.ItemIndex() == 1;
    ListeRechtsQSO.SetVisible(work);
    ListeRechtsLB.SetVisible(!work && ComboWer.ItemIndex() == 0);
}

// A list accepts entries from the left list, to add them, and its own, to reorder them.
bool TListensetup::ListeRechtsLBDragOver(TDragListBox& source, TDragListBox& target) {
    return &source == &ListeLinks || &source == &target;
}

void TListensetup::ListeRechtsLBDragDrop(TDragListBox& source, TDragListBox& target, int x, int y) {
    // A drop from the left list appends its selected entry at the end; the drop position is not
    // used.
    if (&source == &ListeLinks) {
        btnLinksRechtsClick(nullptr);
        return;
    }
    if (&source != &target) return;
    const int from = target.ItemIndex();
    if (from < 0) return;
    std::vector<std::string> items = target.Items();
    const std::string moved = items[static_cast<size_t>(from)];
    // The target is taken before the entry is removed, while the box still shows every line. With
    // A B C D, dropping A on C gives 2 and the result B C A D, while dropping D on B gives 1 and A
    // D B C. So an entry moved down lands behind its target and one moved up lands before it.
    int to = target.ItemAtPos(x, y);
    items.erase(items.begin() + from);
    // A drop outside the lines goes to the end of the shortened list.
    if (to < 0 || to >= static_cast<int>(items.size()) + 1) to = static_cast<int>(items.size());
    if (to > static_cast<int>(items.size())) to = static_cast<int>(items.size());
    items.insert(items.begin() + to, moved);
    SetListItems(target, items);
    target.SetItemIndex(to);
}

// Appends without searching the right list, so a field can appear in it twice.
void TListensetup::btnLinksRechtsClick(TObject*) {
    TDragListBox* right = ShownRight();
    const int chosen = ListeLinks.ItemIndex();
    if (right == nullptr || chosen < 0) return;
    right->AddItem(ListeLinks.Items()[static_cast<size_t>(chosen)]);
}

void TListensetup::BitBtn1Click(TObject*) {
    TDragListBox* right = ShownRight();
    if (right == nullptr) return;
    const int chosen = right->ItemIndex();
    if (chosen < 0) return;
    std::vector<std::string> items = right->Items();
    items.erase(items.begin() + chosen);
    SetListItems(*right, items);
    // The selection moves to the line that followed, or to the new last one, so repeated clicks go
    // on deleting. Deleting index 3 of 4 lines selects index 2.
    if (!items.empty())
        right->SetItemIndex(chosen < static_cast<int>(items.size()) ? chosen
                                                                    : static_cast<int>(items.size()) - 1);
}

void TListensetup::BitBtn2Click(TObject*) {
    TDragListBox* right = ShownRight();
    // Only the shown list is emptied. Stored with OK, an empty list leaves 0 in its first byte,
    // which means the default order.
    if (right != nullptr) right->ClearItems();
    ClearColumnWidths(FRecord, true, true);
}

void TListensetup::btnEndeClick(TObject*) {
    // Without a chosen list OK does nothing and the dialog stays open.
    if (ShownRight() == nullptr) return;
    StoreColumnOrders(FRecord, ListeRechtsLB.Items(), ListeRechtsQSO.Items());
    SetModalResult(mrOk);
}
