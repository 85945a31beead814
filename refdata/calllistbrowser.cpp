/*
 * Shows call-list records as browser rows with matching titles, footer and sort keys, runs the
 * new, edit, delete and search actions on them, and searches the call list or the background data.
 * Records travel through shared buffers: a read fills CallListBuffer, and the row and key routines
 * take their fields from it, so the wanted record must be loaded first. CallListColumns sets the
 * column order for rows, titles and click keys alike. After a change GotoBufferRecord repositions
 * the browser. The search form returns a callsign, which CallListBrowExtendedSearch looks up
 * again.
 */
#include "refdata/calllistbrowser.h"

#include "core/responder.h"
#include "components/kdbrowprint.h"
#include "components/tagfields.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "refdata/calllistentry.h"
#include "refdata/calllistwin.h"
#include "refdata/qslscans.h"
#include "refdata/reftable.h"

namespace {

constexpr int FuzzyCallListOffset = 4238;

std::string Tag(uint8_t tag) {
    return ListExtraFieldGet(tag);
}

std::string BufferCall() {
    return CallListBuffer == nullptr ? "" : GetShortStr(CallListBuffer->Callsign, 14);
}

// Repositions the browser on the record in the buffer. An edit can change the field the list is
// sorted by, so the key is built anew for the order shown instead of being kept from before. When
// no key can be built, or it is empty, there is no place to go to in this order and the rows are
// just redrawn.
void GotoBufferRecord(TkdBrow& brow) {
    std::string key;
    CallListFile->BuildKey(brow.GetKeyNr(), key);
    if (DbShellStatus == 0 && !key.empty())
        brow.GotoKey(key, CallListFile->CurrentRef());
    else
        brow.Refresh();
}

} // namespace

// Each marker has its own fixed place among four blanks, so a call with a remark and nothing else
// gives two blanks, "B" and a blank. CallNoteExists opens and closes the note file for this, which
// happens for every row built.
std::string CallListMarkers(const std::string& call, const std::string& remark, const std::string& mail) {
    std::string m = "    ";
    if (CallNoteExists(call)) m[0] = 'N';
    if (QslPictureOfCallExists(call)) m[1] = 'Q';
    if (!remark.empty()) m[2] = 'B';
    if (!mail.empty()) m[3] = '@';
    return m;
}

// Counts visible memberships until the wanted one is reached. With just the first and third
// visible, column 2 gives m = 2 and so key 10, not 9. A column number of 0 never matches and also
// gives 0.
int CallListMemberKey(int visibleColumn) {
    int seen = 0;
    for (int m = 0; m < 6; ++m) {
        if (!MemberFieldVisible[static_cast<size_t>(m)]) continue;
        if (++seen == visibleColumn) return 8 + m;
    }
    return 0;
}

// The order of the first seven entries is fixed by CallListSortEntryKey, which takes their
// position plus one as the key. An entry inserted or moved among them would sort by the wrong key.
std::vector<std::string> CallListSortList() {
    std::vector<std::string> list = {"Call", "DIG", "AGCW",       "ExCall",
                                     "Name", "MF",  Area1Caption, Area2Caption};
    for (size_t m = 0; m < 6; ++m)
        if (MemberFieldVisible[m]) list.push_back(MemberFieldNames[m]);
    return list;
}

// Position and key agree for the entries up to the first area caption: "Name" at index 4 gives key
// 5. They part after that, so the second area and the memberships are recognised by text. If the
// third membership is the sole visible one, it stands at index 8 but needs key 10.
int CallListSortEntryKey(const std::vector<std::string>& sortList, int index) {
    if (index < 0 || index >= static_cast<int>(sortList.size())) return 0;
    const std::string& text = sortList[static_cast<size_t>(index)];
    if (text == Area2Caption) return 14;
    int key = 0;
    for (size_t m = 0; m < 6; ++m)
        if (MemberFieldVisible[m] && MemberFieldNames[m] == text) key = 8 + static_cast<int>(m);
    return key != 0 ? key : index + 1;
}

namespace {

// A column of the list after the marker column: its title padded to its width, the tag of its field
// (0: the callsign) and the key a click on the title sorts by (0: none).
struct TCallListColumn {
    std::string Title;
    uint8_t Tag;
    uint8_t Key;
};

// The columns in the order of the sort key; the header and the rows both follow it, so every title
// stands over its own field.
std::vector<TCallListColumn> CallListColumns(uint16_t keyNr) {
    // Each entry holds title, tag and key, and the two numbers are not interchangeable: the name
    // is tag 4 but key 5, and AGCW is tag 2 but key 3. QTH, QSLvia and Loc carry key 0, so a click
    // on their titles sorts by nothing.
    const TCallListColumn call{PadRight("CALL", 10), 0, 1}, name{PadRight("Name", 10), 4, 5},
        qth{PadRight("QTH", 10), 15, 0}, dig{PadRight("DIG", 6), 1, 2}, agcw{PadRight("AGCW", 6), 2, 3},
        via{PadRight("QSLvia", 7), 16, 0}, mf{PadRight("MF", 4), 5, 6},
        area1{PadRight(LangStr(Area1Name, "ZIP"), 8), 6, 7}, area2{PadRight(Area2Caption, 8), 14, 14},
        loc{PadRight("Loc", 6), 7, 0}, excall{PadRight("EXCALL", 10), 3, 4};
    // The field being sorted by moves to the front. The areas move as a pair, with the sorted one
    // first, and the name takes the QTH along ahead of the call.
    switch (keyNr) {
    case 2:
        return {dig, call, name, qth, agcw, via, mf, area1, area2, loc, excall};
    case 3:
        return {agcw, call, name, qth, dig, via, mf, area1, area2, loc, excall};
    case 4:
        return {excall, call, name, qth, dig, agcw, mf, area1, area2, via, loc};
    case 5:
        return {name, qth, call, dig, agcw, via, mf, area1, area2, loc, excall};
    case 6:
        return {mf, call, name, qth, dig, agcw, via, area1, area2, loc, excall};
    case 7:
        return {area1, area2, call, name, qth, dig, agcw, via, mf, loc, excall};
    case 14:
        return {area2, area1, call, name, qth, dig, agcw, via, mf, loc, excall};
    default:
        break;
    }
    // For memberships the key number equals the tag number, so keyNr serves as both. This column
    // is an extra one: the row and header routines still append the visible memberships at the
    // end, so the sorted one appears twice.
    if (keyNr >= 8 && keyNr <= 13) {
        const TCallListColumn member{MemberFieldNames[static_cast<size_t>(keyNr - 8)],
                                     static_cast<uint8_t>(keyNr), static_cast<uint8_t>(keyNr)};
        return {member, call, name, qth, dig, agcw, via, mf, area1, area2, loc, excall};
    }
    return {call, name, qth, dig, agcw, via, mf, area1, area2, loc, excall};
}

} // namespace

// Tags 17 and 19, the remark and the mail field, feed the markers. Fields are joined by ";" in the
// order of CallListColumns, then the visible memberships follow; CallListHeaderText must append in
// the same order or titles shift against their fields.
std::string CallListRowText(uint16_t keyNr) {
    const std::string call = BufferCall();
    std::string row = CallListMarkers(call, Tag(17), Tag(19));
    for (const TCallListColumn& c : CallListColumns(keyNr))
        row += ";" + (c.Tag == 0 ? call : Tag(c.Tag));
    for (size_t m = 0; m < 6; ++m)
        if (MemberFieldVisible[m]) row += ";" + Tag(static_cast<uint8_t>(8 + m));
    return row;
}

std::string CallListHeaderText(uint16_t keyNr) {
    std::string header(10, ' ');
    for (const TCallListColumn& c : CallListColumns(keyNr))
        header += ";" + c.Title;
    for (size_t m = 0; m < 6; ++m)
        if (MemberFieldVisible[m]) header += ";" + MemberFieldNames[m];
    return header;
}

// Slot 0 stays 0 for the markers. The eleven usual columns fill slots 1 to 11 and the memberships
// 12 to 17; with a membership as sort key there is one column more and they move to 13 to 18, well
// inside the 50 slots.
std::array<uint8_t, 50> CallListColumnKeys(uint16_t keyNr) {
    std::array<uint8_t, 50> keys{};
    size_t column = 1; // the marker column sorts by nothing
    for (const TCallListColumn& c : CallListColumns(keyNr))
        keys[column++] = c.Key;
    // Runs over all six places without asking how many are visible, because CallListMemberKey
    // answers 0 beyond the last visible one.
    for (int n = 1; n <= 6; ++n)
        keys[column++] = static_cast<uint8_t>(CallListMemberKey(n));
    return keys;
}

std::string CallListFooterText(uint16_t keyNr) {
    const std::string number = LangStr("Nr", "No");
    switch (keyNr) {
    case 1:
        return "CALL";
    case 2:
        return "DIG-" + number;
    case 3:
        return "AGCW-" + number;
    case 4:
        return "EXCALL";
    case 5:
        return "Name";
    case 6:
        return ("MF" + number).substr(0, 4);
    case 7:
        return LangStr("DOK", "ZIP");
    case 14:
        return "";
    default:
        // The range test must come before the subtraction, as it keeps the index within the six
        // membership names.
        return keyNr >= 8 && keyNr <= 13 ? MemberFieldNames[static_cast<size_t>(keyNr - 8)] : "";
    }
}

bool CallListBrowOpen(TkdBrow& brow) {
    return brow.OpenOnFile(CallListFile, 1, 0, 1, "", "");
}

void CallListBrowBuildRow(RowRec& row, TkdBrow& brow) {
    if (row.Strings.empty()) row.Strings.resize(1);
    row.Strings[0] = CallListRowText(brow.GetKeyNr());
}

void CallListBrowSetHeaderFooter(TkdBrow& brow) {
    const uint16_t keyNr = brow.GetKeyNr();
    brow.SetHeaderFooter(CallListHeaderText(keyNr), CallListFooterText(keyNr), CallListColumnKeys(keyNr),
                         std::array<uint8_t, 50>{});
}

// The index the operator picks is translated by CallListBrowSortList2Key against a freshly built
// list. The box therefore has to be filled again whenever captions or visible memberships change.
void CallListBrowInitSortList(TkdBrow& brow) {
    brow.SortCombo.ClearItems();
    for (const std::string& entry : CallListSortList())
        brow.SortCombo.AddItem(entry);
}

int CallListBrowSortList2Key(TkdBrow&, int index) {
    return CallListSortEntryKey(CallListSortList(), index);
}

// The current record is read first because the entry window is opened on the buffer. The answer is
// true once the window was shown, however it was closed.
bool CallListBrowEditEntry(TkdBrow& brow, int& page) {
    if (!brow.ReadCurrent()) return false;
    ShowCallListEntry(nullptr, page);
    GotoBufferRecord(brow);
    return true;
}

bool CallListBrowNewEntry(TkdBrow& brow) {
    if (CallListFile == nullptr) return false;
    CallListFile->ClearRecord();
    TEingabeCallListe window;
    window.LoadCallListEntry();
    window.ShowPage(0);
    if (window.ShowModal() != mrOk) return false;
    window.StoreCallListEntry();
    // A blank call ends the entry here, before anything is written to the file.
    if (TrimBlanks(BufferCall()).empty()) return false;
    // The record has variable length, so its length is worked out from the stored tags and set
    // before the add. It must follow StoreCallListEntry, which fills those tags.
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    CallListFile->AddRecord();
    // After a failed add the buffer holds a record the file does not have, so the browser is
    // redrawn rather than sent to it.
    if (!StoreSucceeded()) {
        brow.Refresh();
        return false;
    }
    GotoBufferRecord(brow);
    return true;
}

bool CallListBrowDeleteEntry(TkdBrow& brow) {
    if (!brow.ReadCurrent()) return false;
    // The question takes the call from the buffer, which ReadCurrent has just filled with the
    // record about to be deleted.
    if (!AskYesNo("Call " + BufferCall() + " l\xF6schen?")) return false;
    CallListFile->DeleteRecord(DmNext);
    GotoBufferRecord(brow);
    return true;
}

bool CallListBrowExtendedSearch(TkdBrow& brow) {
    TCalleditSucheForm search(TCallSearchMode::CallList);
    if (search.ShowModal() != mrOk) return false;
    const std::string call = search.ChosenCall();
    if (call.empty() || CallListFile == nullptr) return false;
    CallListFile->ClearRecord();
    // The lookup runs by callsign, padded to ten characters to match the key, whatever order the
    // list is shown in. The key for the shown order is built from the record found.
    CallListFile->ReadFind(1, PadStr(call, 10));
    if (DbShellStatus != 0) return false;
    std::string key;
    CallListFile->BuildKey(brow.GetKeyNr(), key);
    brow.GotoKey(key, brow.GetCurrentRef());
    return true;
}

bool CallListBrowPrintInfo(TListPrintRange& range, TkdBrow&) {
    // The whole list, in the order shown: the call list has no field that bounds a range.
    range.ListName = "CALLIST";
    range.ValuePtr = nullptr;
    range.Kind = 1;
    range.Flag1 = 1;
    range.Flag2 = 1;
    return true;
}

// ---- extended search ----

std::string CallSearchLine(TCallSearchMode mode, const std::string& score) {
    // The widths here are a contract with SearchColumns, which cuts the line by character
    // position. The score takes 7 characters and the call 14, so after the gap of 2 the name
    // starts at 23 and ends before 38. A changed width needs new positions there for every later
    // column.
    const bool list = mode == TCallSearchMode::CallList;
    const TCallListRecord* r = list ? CallListBuffer : CallDataBuffer;
    if (r == nullptr) return "";
    // The two files number the same fields differently, for example the name is tag 4 in the call
    // list and 5 in the background data, hence the pairs in the calls below.
    auto tag = [&](uint8_t t) { return list ? ListExtraFieldGet(t, r) : ExtraFieldGet(t, r); };
    const std::string gap = "  ";
    std::string line = PadStr(score, 7) + PadStr(GetShortStr(r->Callsign, 14), 14) + gap +
                       PadStr(tag(list ? 4 : 5), 15) + gap + PadStr(tag(list ? 7 : 10), 6) + gap +
                       PadStr(tag(list ? 19 : 12), 20) + gap + PadStr(tag(list ? 20 : 13), 20) + gap;
    if (list)
        line += PadStr(tag(15), 20) + gap + PadStr(tag(16), 7) + gap + PadStr(tag(18), 11) + gap +
                PadStr(tag(17), 50);
    else
        line += PadStr(tag(8), 7) + gap + PadStr(tag(9), 7) + gap + PadStr(tag(11), 11);
    return line;
}

namespace {

std::vector<TRefSucheForm::TColumn> SearchColumns(TCallSearchMode mode) {
    if (mode == TCallSearchMode::CallList)
        return {{"Treffer", 42, {0, 4}},       {"Call", 96, {7, 21}},      {"Name", 102, {23, 38}},
                {"Loc", 48, {40, 46}},         {"eMail", 132, {48, 68}},   {"Mitglied", 132, {70, 90}},
                {"QTH", 132, {92, 112}},       {"QSLvia", 54, {114, 121}}, {"Geb.datum", 84, {123, 134}},
                {"Call-Bem.", 300, {136, 186}}};
    return {{"Treffer", 42, {0, 4}},   {"Call", 96, {7, 21}},       {"Name", 102, {23, 38}},
            {"Loc", 48, {40, 46}},     {"eMail", 132, {48, 68}},    {"Mitglied", 132, {70, 90}},
            {"ExCall2", 54, {92, 99}}, {"ExCall3", 54, {101, 108}}, {"Geb.datum", 84, {110, 121}}};
}

} // namespace

TCalleditSucheForm::TCalleditSucheForm(TCallSearchMode mode)
    : TRefSucheForm(
          mode == TCallSearchMode::CallList ? "Call-Liste" : "Hintergrund-Datenbank",
          mode == TCallSearchMode::CallList
              ? "Die Suche findet in den Feldern \"Call\", \"Name\", \"QTH\", \"Loc\", \"eMail/www\", "
                "\"Mitglied\" , \"CallBem\" und \"Geburtsdatum\" statt."
              : "Die Suche findet in den Feldern \"Name\", \"Loc\", \"ExCall2\", \"ExCall3\", "
                "\"eMail/www\", \"Mitglied\" und \"Geburtsdatum\" statt.",
          false, FuzzyCallListOffset, SearchColumns(mode)),
      FMode(mode) {
    SetName("CalleditSucheForm");
    btnloesch.SetCaption("gefundene Eintr\xE4ge aus der Datenbank l\xF6schen");
    btnloesch.OnClick = BindEvent(this, &TCalleditSucheForm::btnCallLoeschClick);
    Active = this;
}

// Clears the pointer just when it still refers to this form, so a form created later stays
// registered.
TCalleditSucheForm::~TCalleditSucheForm() {
    if (Active == this) Active = nullptr;
}

// Grid row 0 is not a hit, so valid rows run from 1 to HitRows. The call is the second cell,
// following the column order of SearchColumns.
std::string TCalleditSucheForm::ChosenCall() const {
    const int row = egrid.Row();
    if (row < 1 || row > HitRows()) return "";
    const std::vector<std::string> cells = RowCells(row);
    return cells.size() > 1 ? TrimBlanks(cells[1]) : "";
}

void TCalleditSucheForm::ScanTable() {
    const bool list = FMode == TCallSearchMode::CallList;
    TDbFile* file = list ? CallListFile : CallDataFile;
    const TCallListRecord* r = list ? CallListBuffer : CallDataBuffer;
    if (file == nullptr || r == nullptr) return;
    const std::string search = SearchText();
    int read = 0;
    // Each read refills the buffer r points to, so the pointer taken before the loop serves for
    // every record. The hook runs ahead of KeepGoing, and a stop keeps the hits found so far.
    for (file->ReadFirst(1); DbShellStatus == 0; file->ReadNext(1)) {
        if (BeforeRecord) BeforeRecord(read++);
        if (!KeepGoing()) break;
        auto tag = [&](uint8_t t) { return list ? ListExtraFieldGet(t, r) : ExtraFieldGet(t, r); };
        const std::string call = GetShortStr(r->Callsign, 14);
        std::vector<std::string> fields;
        if (list)
            fields = {tag(4), call, tag(15), tag(16), tag(7), tag(18), tag(19), tag(20)};
        else
            fields = {tag(5), call, tag(8), tag(9), tag(10), tag(11), tag(12), tag(13)};
        int percent = 0;
        bool direct = false;
        if (!SearchFields(search, fields, Fuzzy(), percent, direct)) continue;
        AddHit(CallSearchLine(FMode, SearchScoreText(Fuzzy(), direct, percent)));
    }
}

// A hit row carries text and no record reference, so the record is found again by its callsign. If
// it is no longer there, nothing is deleted.
void TCalleditSucheForm::DeleteRowRecord(const std::vector<std::string>& cells) {
    TDbFile* file = FMode == TCallSearchMode::CallList ? CallListFile : CallDataFile;
    if (file == nullptr || cells.size() < 2) return;
    file->ReadFind(1, PadStr(TrimBlanks(cells[1]), 10));
    if (DbShellStatus == 0) file->DeleteRecord(DmStay);
}

void TCalleditSucheForm::btnCallLoeschClick(TObject*) {
    const std::string question = FMode == TCallSearchMode::CallList
                                     ? "Gefundene Datens\xE4tze aus der Call-Liste l\xF6schen?"
                                     : "Gefundene Datens\xE4tze aus der Hintergrund-Datenbank l\xF6schen?";
    if (!AskYesNo(question)) return;
    // Deletes the records of all hit rows, not just the selected one. The results are then cleared
    // and both buttons disabled, since the rows would name records that are gone.
    for (int row = 1; row <= HitRows(); ++row)
        DeleteRowRecord(RowCells(row));
    ClearResults();
    btnok.SetEnabled(false);
    btnloesch.SetEnabled(false);
}
