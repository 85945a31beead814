/*
 * Opens two files of label definition 2, the logbook (2, 1) and its work file (2, 2), shows them
 * in two lists and moves records from the first to the second. FormCreate opens the files,
 * BindLists attaches the callbacks and opens the lists, and FReady then lets the copying and
 * deleting handlers act. These go through Selection and afterwards refresh the counts and the work
 * list. Layout, sort keys and column widths are restored from the current label record and
 * Setup2Buffer, and FormDestroy writes them back before it closes the files.
 */
#include "labels/labelselectwin.h"

#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/fieldtable.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/setuprec.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "labels/labelcolumns.h"
#include "labels/labelcriteria.h"
#include "labels/labelsearch.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/keys.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Byte offsets into CurrentLabelRecord. Those at 2445 and 2454 are one-byte flags; the others are
// two-byte words, so the height takes bytes 2446 and 2447 and the width starts at 2448.
constexpr int LabelMaximisedAt = 2445;
constexpr int LabelHeightAt = 2446;
constexpr int LabelWidthAt = 2448;
constexpr int LabelTopAt = 2450;
constexpr int LabelLeftAt = 2452;
constexpr int LabelStackedAt = 2454;
constexpr int LabelListWidthAt = 2455;
constexpr int LabelWorkWidthAt = 2457;
constexpr int HelpTopic = 300050004;

// Copies the bytes instead of casting the pointer, because words such as the one at 2455 lie at
// odd offsets. Without a record the result is 0, which FormCreate treats as "nothing stored".
int16_t LabelWord(int offset) {
    int16_t v = 0;
    if (CurrentLabelRecord != nullptr) std::memcpy(&v, CurrentLabelRecord + offset, 2);
    return v;
}

// Clamps before narrowing, so 40000 is stored as 32767 and does not wrap to a negative number.
// Without a record nothing is written.
void SetLabelWord(int offset, int value) {
    const auto v = static_cast<int16_t>(std::clamp(value, -32768, 32767));
    if (CurrentLabelRecord != nullptr) std::memcpy(CurrentLabelRecord + offset, &v, 2);
}

std::string LabelText(int offset, int max) {
    return CurrentLabelRecord != nullptr ? GetShortStr(CurrentLabelRecord + offset, max) : std::string();
}

// What the row builder is given for the LogCheck field (46): in the own format the field is a
// column like any other, in the older formats it is left out.
std::string SelectionLogCheckColumn() {
    return LogbookFormatName(LogbookDefinition(2)) == OwnFormatName ? std::string("LogCheck") : std::string();
}

// The trimmed heading is also the text by which SortKeyOfItem finds a field again, so SortItems
// and that search must both take it from here.
std::string HeadingOf(int32_t field) {
    std::string heading;
    QsoFieldHeading(2, field, false, true, false, false, false, heading);
    return TrimWhite(heading);
}

// Characters a column of the field is wide when no width is stored: the catalogue's display width
// in the own format, a date or call width otherwise.
int DefaultColumnChars(int32_t field) {
    if (LogbookDefinition(2).LayoutType == 9) {
        // Field 44 takes its width from the catalogue entry of field 28.
        const int32_t f = field == 44 ? 28 : field;
        // The width is capped at 25 characters. A field that the catalogue does not hold falls
        // through to the fixed widths below.
        for (const TFieldCatalogueEntry& e : ProjectRecord().FieldCatalogue)
            if (e.FieldNo == f) return std::min<int>(e.DisplayWidth, 25);
    }
    // 0 means no default width; BuildHeader then leaves the heading at its own length.
    return field == 1 ? 10 : (field == 2 ? 12 : 0);
}

// The sort list of the label logbook's lists.
std::vector<std::string> SortItems() {
    std::vector<std::string> items;
    const TLogbookDefinition& d = LogbookDefinition(2);
    const std::string format = LogbookFormatName(d);
    if (d.LayoutType == 9) {
        // Fields with a key length are listed in catalogue order. SortKeyOfItem counts through the
        // same entries in the same order, so both loops must skip the same fields.
        for (const TFieldCatalogueEntry& e : ProjectRecord().FieldCatalogue)
            if (e.KeyLength > 0) items.push_back(HeadingOf(e.FieldNo));
    } else if (format == "ZALIX98") {
        items = {"Datum", "Call", "Locator", "DOK", "DXCC", "WAZ", "Cont"};
    } else if (format == "ZALIX99" || format == "ZALIX2000" || format == "QUORVANTE") {
        items = {"Datum", "Call", "DOK", "DXCC"};
    }
    return items;
}

// Turns a position in the sort list into a key number. With the fixed lists it is the position
// plus one, so "Datum" at 0 gives key 1. With layout 9 the keyed catalogue fields count from 5:
// the first gives 5, the second 6. A position outside the list, or a heading not found, gives key
// 1.
int SortKeyOfItem(int index, const std::vector<std::string>& items) {
    if (LogbookDefinition(2).LayoutType != 9) return index + 1;
    if (index < 0 || index >= static_cast<int>(items.size())) return 1;
    int n = 5;
    for (const TFieldCatalogueEntry& e : ProjectRecord().FieldCatalogue) {
        if (e.KeyLength == 0) continue;
        if (HeadingOf(e.FieldNo) == items[static_cast<size_t>(index)]) return n;
        ++n;
    }
    return 1;
}

} // namespace

// While this is null the help button does nothing; otherwise it is called with HelpTopic.
void (*LabelSelectHelpHook)(int32_t topic) = nullptr;

Tauswahlqso* Tauswahlqso::Active = nullptr;

Tauswahlqso::Tauswahlqso() {
    Active = this;
    SetName("auswahlqso");
    SetPosition(poScreenCenter);
    SetClientSize(1000, 640);
    SetColor(FormColour);
    // The form has to see keys before the focused control does, or FormKeyDown could not pass them
    // on to the lists.
    SetKeyPreview(true);
    OnKeyDown = BindEvent(this, &Tauswahlqso::FormKeyDown);

    panelOben.SetBounds(0, 0, 1000, 30);
    panelOben.SetBevelOuter(bvNone);
    lAnzahlRechts.SetBounds(8, 7, 300, 17);
    lAnzahlLinks.SetBounds(330, 7, 300, 17);
    lProgress.SetBounds(330, 7, 300, 17);
    lProgress.Hide();
    for (TLabel* title : {&lTitelLinks, &lTitelRechts}) {
        title->Font().SetColor(clWhite);
        title->Font().SetStyle(fsBold);
    }
    lTitelLinks.SetColor(clBlue);
    lTitelRechts.SetColor(clRed);
    lTitelLinks.SetCaption(LabelRecordByte(LabelDataSourceOffset) != 0 ? " Daten" : " Logbuch");
    lTitelRechts.SetCaption(" auszudruckende Eintr\xE4ge");
    BrowLinks.SetName("BrowLinks");
    BrowRechts.SetName("BrowRechts");

    btnLinksRechts.SetName("btnLinksRechts");
    btnLinksRechts.SetCaption(">");
    SetHint(btnLinksRechts, "aktuellen Eintrag in die Liste der auszudruckenden Eintr\xE4ge kopieren");
    btnLinksRechts.OnClick = BindEvent(this, &Tauswahlqso::btnLinksRechtsClick);
    btnObenUnten.SetName("btnObenUnten");
    btnObenUnten.SetCaption("v");
    // The same handler as btnLinksRechts: the two buttons are one command for the two layouts, and
    // ApplyLayout shows one of them at a time. The two delete buttons are paired in the same way.
    btnObenUnten.OnClick = BindEvent(this, &Tauswahlqso::btnLinksRechtsClick);
    btnDreh.SetName("btnDreh");
    btnDreh.SetCaption("<>");
    SetHint(btnDreh, "Position der Listen wechseln");
    btnDreh.OnClick = BindEvent(this, &Tauswahlqso::btnDrehClick);
    btnTrashlr.SetName("btnTrashlr");
    btnTrashlr.SetCaption("X");
    SetHint(btnTrashlr, "aktuellen Eintrag aus der Liste der auszudruckenden Eintr\xE4ge l\xF6schen");
    btnTrashlr.OnClick = BindEvent(this, &Tauswahlqso::btnTrashouClick);
    btnTrashou.SetName("btnTrashou");
    btnTrashou.SetCaption("X");
    btnTrashou.OnClick = BindEvent(this, &Tauswahlqso::btnTrashouClick);

    panelUnten.SetBevelOuter(bvNone);
    // Left stays 0 here, because FormResize works out the horizontal positions from the button
    // widths set now.
    auto place = [](TButton& b, const char* name, const std::string& caption, int width) {
        b.SetName(name);
        b.SetCaption(caption);
        b.SetBounds(0, 6, width, 27);
    };
    place(btnCheck, "btnCheck", "Datenauswahl", 110);
    place(btnSuche, "btnSuche", "Suche", 80);
    place(btnZuruecksetzen, "btnZuruecksetzen", "rechts leeren", 110);
    place(btnSetup, "btnSetup", "Spalten", 80);
    place(btnOK, "btnOK", "OK", 80);
    place(btnHilfe, "btnHilfe", "Hilfe", 80);
    btnCheck.OnClick = BindEvent(this, &Tauswahlqso::btnCheckClick);
    btnSuche.OnClick = BindEvent(this, &Tauswahlqso::btnSucheClick);
    btnZuruecksetzen.OnClick = BindEvent(this, &Tauswahlqso::btnZuruecksetzenClick);
    btnSetup.OnClick = BindEvent(this, &Tauswahlqso::btnSetupClick);
    btnOK.SetModalResult(mrOk);
    btnHilfe.OnClick = BindEvent(this, &Tauswahlqso::btnHilfeClick);
    OnResize = BindEvent(this, &Tauswahlqso::FormResize);
    OnCreate = BindEvent(this, &Tauswahlqso::FormCreate);
    // Must come last: it fires OnCreate, and FormCreate works on the controls and names set up
    // above.
    DoCreate();
}

Tauswahlqso::~Tauswahlqso() {
    // Cleared only if it still points here, so that a window created later keeps its entry.
    if (Active == this) Active = nullptr;
    // Called directly, so that it also runs for a window whose FormCreate returned early.
    FormDestroy(nullptr);
}

// Each early return leaves FReady false, which makes RunQsoSelection discard the window without
// showing it.
void Tauswahlqso::FormCreate(TObject*) {
    if (CurrentLabelRecord == nullptr) return;
    // Column 0 of the logbook list is the narrow marker column, so its data columns start at 1.
    // The work list gets no such column.
    BrowLinks.Grid.SetFixedCols(1);
    BrowLinks.Grid.SetColWidths(0, 20);
    // The stored key number is first checked against the key count kept in the record; once the
    // files are open it is checked again against the keys they really define.
    FKeyLinks =
        ValidListKeyNumber(LabelRecordByte(LabelListKeyOffset), LabelRecordInt32(LabelLogbookKeyCountOffset));
    FKeyRechts = ValidListKeyNumber(LabelRecordByte(LabelWorkListKeyOffset),
                                    LabelRecordInt32(LabelWorkKeyCountOffset));
    Selection.ClearMarks();
    // Each successful opening is noted in its own flag. If the second file fails to open,
    // FormDestroy still closes the first and does not touch the second.
    if (!OpenQsoFile(2, 1)) return;
    FOpenedLog = true;
    if (!OpenQsoFile(2, 2)) return;
    FOpenedWork = true;
    FLogFile = QsoFileHandle(2, 1);
    FWorkFile = QsoFileHandle(2, 2);
    if (FLogFile == nullptr || FWorkFile == nullptr) return;
    // A key beyond the files' keys opens the list in record order.
    if (FKeyLinks > FLogFile->KeyCountDefined()) FKeyLinks = 1;
    if (FKeyRechts > FWorkFile->KeyCountDefined()) FKeyRechts = 1;
    try {
        BindLists();
    } catch (const std::exception& e) {
        // Kept for RunQsoSelection, which shows the text after it finds the window not ready.
        FError = e.what();
        return;
    }
    ShowCounts();

    std::string caption =
        LabelRecordByte(LabelDataSourceOffset) != 0 ? "Auswahl Datens\xE4tze" : "Auswahl QSO";
    const std::string format = LabelText(LabelFormatNameOffset, 10);
    const std::string file = LabelText(LabelLogbookDefinitionOffset, 12);
    if (!format.empty())
        caption += "    (" + format + " : " + file + ")";
    else if (!file.empty())
        caption += "    (" + file + ")";
    SetCaption(OwnCall + "    " + caption);

    if (LabelRecordByte(LabelMaximisedAt) != 0) {
        SetWindowState(wsMaximized);
    } else {
        const int h = LabelWord(LabelHeightAt), w = LabelWord(LabelWidthAt);
        const int t = LabelWord(LabelTopAt), l = LabelWord(LabelLeftAt);
        // A height or width of 0 or less means that no bounds are stored, and the window stays
        // centred at its default size.
        if (h > 0 && w > 0) {
            // With poScreenCenter still set, showing the window would centre it again and discard
            // the stored left and top.
            SetPosition(poDesigned);
            SetBounds(l > 0 ? l : Left(), t > 0 ? t : Top(), w, h);
        }
    }
    FStacked = LabelRecordByte(LabelStackedAt) != 0;
    ApplyLayout();
    // Stored widths matter only side by side, since stacked lists take the full client width. They
    // are set before FormResize runs, which keeps them if they still fill the window exactly.
    if (!FStacked) {
        const int lw = LabelWord(LabelListWidthAt), rw = LabelWord(LabelWorkWidthAt);
        if (lw > 0) BrowLinks.SetWidth(lw);
        if (rw > 0) BrowRechts.SetWidth(rw);
    }
    OnlyIf.clear();
    NotIf.clear();
    // From here on CopyToWork, AddSelectRow and the handlers that delete, scan or search do their
    // work; before this they return at once.
    FReady = true;
    FormResize(nullptr);
}

// Gives both lists the same set of callbacks, adds what only one side needs, and opens the lists
// last, so that the callbacks are in place by then.
void Tauswahlqso::BindLists() {
    // The callbacks outlive this call. They refer to the list members of the window itself and
    // hold kind and work by value, so nothing in them points at the locals of this lambda.
    auto bind = [this](TkdBrow& brow, bool work) {
        const uint16_t kind = work ? ColumnOrderProgram2 : ColumnOrderProgram1;
        // The row takes its columns from the same list kind as the header, so that a column order
        // set in "Spalten" changes both alike; the kind also chooses the file the row is read from.
        brow.OnBuildRow = [kind](RowRec& RR) {
            if (RR.Strings.empty()) RR.Strings.resize(1);
            // The row is cut at 255 characters, the same limit that BuildHeader keeps for the
            // titles.
            RR.Strings[0] = QsoListRowText(2, kind, true, SelectionLogCheckColumn()).substr(0, 255);
        };
        brow.OnSetHeaderFooter = [this, &brow, kind] { BuildHeader(brow, kind); };
        brow.OnInitSortList = [&brow] {
            for (const std::string& item : SortItems())
                brow.SortCombo.AddItem(item);
        };
        // The widths as they stand now are saved before the key number of the chosen sort item is
        // returned.
        brow.OnSortList2Key = [this, &brow, work](int i, std::string&, std::string&) {
            StoreColumnWidths();
            (void)work;
            return SortKeyOfItem(i, brow.SortCombo.Items());
        };
        brow.OnBrowColWidths = [work](int c) {
            // 0 stands for "no width stored", as in BuildHeader; columns outside 1 to 51 have no
            // place in the setup record.
            if (Setup2Buffer == nullptr || c < 1 || c > 51) return 0;
            return static_cast<int>(StoredColumnWidth(*Setup2Buffer, work, c));
        };
        brow.OnSuchFeld2KeyStr = [&brow] { return QuickSearchKey(brow.GetKeyNr(), brow.SearchEdit.Text()); };
        // Commands 3 and 187 act in the logbook list alone, 188 in the work list alone. Command 3
        // copies without reading the row again and without moving on.
        brow.OnProcessPostCommand = [this, &brow, work] {
            const uint16_t command = brow.GetLastCommand();
            if (!work && command == 3) CopyToWork(false, false);
            if (!work && command == 187) AddSelectRow(1);
            if (work && command == 188) btnTrashouClick(nullptr);
            return true;
        };
        // Entering a list enables the buttons that act on it and disables the others: copying
        // belongs to the logbook list, deleting to the work list.
        brow.OnBrowEnter = [this, work] {
            btnLinksRechts.SetEnabled(!work);
            btnObenUnten.SetEnabled(!work);
            btnTrashlr.SetEnabled(work);
            btnTrashou.SetEnabled(work);
        };
    };
    bind(BrowLinks, false);
    bind(BrowRechts, true);
    BrowLinks.MarkedRowsRed = true;
    BrowLinks.OnBrowDoppelKlick = [this] {
        if (BrowLinks.ReadCurrent()) AddSelectRow(1);
    };
    BrowLinks.OnAddSelectRow = [this](int mode) { AddSelectRow(mode); };
    // The result is a status, not a truth value: 0 means the row is marked, 1 that it is not.
    BrowLinks.OnFindeSelectRow = [this](int ref) { return Selection.IsMarked(ref) ? 0 : 1; };
    BrowLinks.OnGetSelectRow = [this] {
        // FetchCurrent gives 0 on success. Only then does the current reference of the file belong
        // to the row being asked about.
        return BrowLinks.FetchCurrent() == 0 && FLogFile != nullptr &&
               Selection.IsMarked(FLogFile->CurrentRef());
    };
    BrowRechts.Grid.OnControlDrop = [this](TControl& from) {
        // Only drags that start in the logbook grid copy. The row is read first, and the logbook
        // list does not move on.
        if (&from == &BrowLinks.Grid) CopyToWork(true, false);
    };
    BrowRechts.NoDrag = true;
    BrowLinks.OpenOnFile(FLogFile, FKeyLinks, 0, 0, "", "");
    BrowLinks.FirstPage();
    BrowRechts.OpenOnFile(FWorkFile, FKeyRechts, 0, 0, "", "");
    BrowRechts.FirstPage();
}

// Builds the title line, one heading and a semicolon for each shown column. It has to skip exactly
// the fields that the row text leaves out, or titles and values would stand in different columns.
void Tauswahlqso::BuildHeader(TkdBrow& brow, uint16_t listKind) {
    std::string header;
    const bool own = LogbookFormatName(LogbookDefinition(2)) == OwnFormatName;
    const bool work = &brow == &BrowRechts;
    int shown = 0;
    // The columns the row builder writes: up to the first empty entry, without the unused logbook
    // and member fields, the LogCheck field only in the own format.
    for (int32_t c = 1; c <= 52; ++c) {
        const int32_t field = QsoListColumnField(2, c, listKind);
        if (field <= 0) break;
        // The flag arrays start at the first field of their range: field 62 is looked up at index
        // 2, field 51 below at index 0.
        if (field >= 60 && field <= 65 && !LogFieldUsed[static_cast<size_t>(field - 60)]) continue;
        if (field >= 51 && field <= 56 && !MemberFieldUsed[static_cast<size_t>(field - 51)]) continue;
        if (field == 46 && !own) continue;
        // A field without a heading keeps its column under a blank title.
        std::string heading = HeadingOf(field);
        if (heading.empty()) heading = " ";
        // Counts shown columns, not list entries, because the widths are stored per shown column.
        // If entry 3 is skipped, entry 4 becomes column 3 and uses width 3.
        ++shown;
        const int chars = DefaultColumnChars(field);
        // The heading is padded only while no width is stored: "Call" for field 2 then becomes 12
        // characters wide. A stored width takes precedence over the default.
        if ((Setup2Buffer == nullptr || StoredColumnWidth(*Setup2Buffer, work, shown) == 0) &&
            chars > static_cast<int>(heading.size()))
            heading = PadStr(heading, chars);
        // Stops before a column that does not fit whole, counting its semicolon: with 250
        // characters used, a heading of 5 would make 256 and is left out along with all that
        // follow.
        if (header.size() + heading.size() + 1 > 255) break;
        header += heading + ";";
    }
    brow.SetHeaderFooter(header, "", {}, {});
}

void Tauswahlqso::StoreColumnWidths() {
    if (Setup2Buffer == nullptr) return;
    for (int c = 1; c <= 51; ++c) {
        const int col = c; // the logbook list's column 0 is the marker column
        if (col < BrowLinks.Grid.ColCount())
            SetStoredColumnWidth(*Setup2Buffer, false, c, BrowLinks.Grid.ColWidths(col));
        // Without a marker column the work list is shifted by one: its stored width 1 comes from
        // grid column 0.
        if (c - 1 < BrowRechts.Grid.ColCount() && c - 1 >= 0)
            SetStoredColumnWidth(*Setup2Buffer, true, c, BrowRechts.Grid.ColWidths(c - 1));
    }
    if (Setup2File != nullptr) Setup2File->UpdateRecord();
    // The shared status is cleared, so the result of this update does not reach later checks of
    // it.
    DbShellStatus = 0;
}

void Tauswahlqso::ShowCounts() {
    lAnzahlRechts.SetCaption("ausgew\xE4hlte Eintr\xE4ge: " +
                             TrimWhite(FormatLongPicture("########", QsoCount(2, 2))));
    int32_t logbookCount = 0;
    {
        // The count of the logbook the left list shows, which is the design's, not the current one.
        TLabelLogbookScope scope(2);
        // Read inside the block, because the scope object ends with it.
        logbookCount = QsoCount(1, 1);
    }
    lAnzahlLinks.SetCaption("Logbucheintr\xE4ge: " + TrimWhite(FormatLongPicture("########", logbookCount)));
}

// Moves the work list to the current record of the work file after a copy. The key is built for
// the sort order the list shows, and the reference tells apart records with equal keys. A negative
// reference names no record, so the list is just refreshed.
void Tauswahlqso::RepositionWork() {
    if (FWorkFile == nullptr) return;
    std::string key;
    FWorkFile->BuildKey(BrowRechts.GetKeyNr(), key);
    const int32_t ref = FWorkFile->CurrentRef();
    DbShellStatus = 0;
    if (ref >= 0)
        BrowRechts.GotoKey(key, ref);
    else
        BrowRechts.Refresh();
}

void Tauswahlqso::CopyToWork(bool readRow, bool advance) {
    if (!FReady) return;
    if (Selection.MarkedCount() > 0) {
        // Answering no copies nothing at all, not even the current row. The literal is split
        // because the b and e that follow are hex digits and would be read as part of the escape.
        if (!AskYesNo("Selektierte Datens\xE4tze \xFC"
                      "bernehmen?"))
            return;
        Selection.CopyMarked();
        BrowLinks.Refresh();
    } else {
        // CopyCurrent is given no row; it relies on the record last read, so the selected row has
        // to be read first unless the caller has done so.
        if (readRow && !BrowLinks.ReadCurrent()) return;
        Selection.CopyCurrent();
    }
    ShowCounts();
    RepositionWork();
    if (advance) BrowLinks.NextRecord();
}

// Hands MarkRow the key and reference of the current row together with the list's sort key.
// Nothing happens if the row cannot be fetched. Mode 0 returns without redrawing; the other modes
// redraw the list to show the changed marks.
void Tauswahlqso::AddSelectRow(int mode) {
    if (!FReady || BrowLinks.FetchCurrent() != 0) return;
    std::string key;
    FLogFile->BuildKey(BrowLinks.GetKeyNr(), key);
    Selection.MarkRow(mode, BrowLinks.GetKeyNr(), key, FLogFile->CurrentRef());
    if (mode == 0) return;
    BrowLinks.Grid.Repaint();
    BrowLinks.Refresh();
}

void Tauswahlqso::btnLinksRechtsClick(TObject*) {
    // Moves on after the copy, so repeated clicks take one row after another.
    CopyToWork(true, true);
}

void Tauswahlqso::btnTrashouClick(TObject*) {
    // RemoveCurrentWork deletes the record that is current in the work file, so the selected row
    // must be read first. The work list's command 188 comes here as well.
    if (!FReady || !BrowRechts.ReadCurrent()) return;
    if (Selection.RemoveCurrentWork()) ShowCounts();
    BrowRechts.Refresh();
}

void Tauswahlqso::btnZuruecksetzenClick(TObject*) {
    if (!FReady || !AskYesNo("Alle ausgew\xE4hlten Datens\xE4tze l\xF6schen ?")) return;
    Selection.EmptyWork();
    ShowCounts();
    BrowRechts.FirstPage();
}

// Serves as start and stop button. While a scan runs, a second click only sets FScanStop; the scan
// sees it in its progress callback and ends.
void Tauswahlqso::btnCheckClick(TObject*) {
    if (FScanRunning) {
        FScanStop = true;
        return;
    }
    if (!FReady) return;
    btnCheck.SetCaption("Stop");
    FScanRunning = true;
    FScanStop = false;
    lAnzahlLinks.Hide();
    lProgress.Show();
    try {
        TAuswOptionen options(this, OnlyIf, NotIf, 2);
        const int result = options.ShowModal();
        if (result == mrOk) {
            if (Selection.MarkedCount() > 0 && AskYesNo("Selektierte Datens\xE4tze \xFC"
                                                        "bernehmen?")) {
                Selection.CopyMarked();
                BrowLinks.Refresh();
            }
            // The callback shows the date reached and lets waiting messages through. Without
            // ProcessMessages the click on "Stop" would not be handled until the scan had ended.
            // Returning false ends the scan.
            Selection.CopyByCriteria(BrowLinks.GetKeyNr(), OnlyIf, NotIf, [this](const std::string& date) {
                lProgress.SetCaption(date);
                Application.ProcessMessages();
                return !FScanStop;
            });
            ShowCounts();
            BrowRechts.FirstPage();
        } else if (result == mrYes) {
            // LogCheck filled the work file as the current logbook's: this design's copy of the
            // counter knows nothing of it.
            if (FWorkFile != nullptr) {
                // A negative key count is stored as 0. The definition is written before
                // ShowCounts, which reads the count anew.
                LogbookDefinition(2).WorkQsoCount = std::max(0, FWorkFile->KeyCount(1));
                WriteLogbookDefinition(2);
            }
            ShowCounts();
            BrowRechts.FirstPage();
        }
    } catch (...) {
        // The window stays usable; the scan's state is reset below.
    }
    lAnzahlLinks.Show();
    lProgress.Hide();
    FScanRunning = false;
    btnCheck.SetCaption("Datenauswahl");
}

void Tauswahlqso::btnSetupClick(TObject*) {
    if (!FReady || Setup2Buffer == nullptr) return;
    try {
        TListensetup setup(*Setup2Buffer);
        setup.ShowModal();
    } catch (...) {
    }
    // Titles and rows take their columns from the same order, so the headers are rebuilt before
    // the rows are refreshed. This also happens if the dialog ended with an exception.
    BrowLinks.OnSetHeaderFooter();
    BrowRechts.OnSetHeaderFooter();
    BrowLinks.Refresh();
    BrowRechts.Refresh();
}

void Tauswahlqso::btnSucheClick(TObject*) {
    if (!FReady) return;
    TSuche search(BrowLinks, 1, 2);
    search.ShowModal();
}

void Tauswahlqso::btnHilfeClick(TObject*) {
    if (LabelSelectHelpHook != nullptr) LabelSelectHelpHook(HelpTopic);
}

void Tauswahlqso::btnDrehClick(TObject*) {
    FStacked = !FStacked;
    SetLabelRecordByte(LabelStackedAt, FStacked ? 255 : 0);
    // The new arrangement is saved at once and does not wait for the window to close.
    WriteCurrentLabelRecord();
    ApplyLayout();
    FormResize(nullptr);
}

// Shows the copy and delete buttons of the active layout and hides the other pair. Positions are
// left to FormResize; btnDreh is used in both layouts.
void Tauswahlqso::ApplyLayout() {
    btnObenUnten.SetVisible(FStacked);
    btnTrashou.SetVisible(FStacked);
    btnLinksRechts.SetVisible(!FStacked);
    btnTrashlr.SetVisible(!FStacked);
}

void Tauswahlqso::FormResize(TObject*) {
    const int cw = ClientWidth(), ch = ClientHeight();
    const int top = 30, bottomH = 40, titleH = 20;
    panelOben.SetBounds(0, 0, cw, top);
    panelUnten.SetBounds(0, ch - bottomH, cw, bottomH);
    int right = cw - 5;
    // The buttons are placed from the right edge inwards. At a client width of 1000, btnHilfe (80
    // wide) gets left 915 and btnOK 830; after the extra gap of 10, btnSetup gets 735,
    // btnZuruecksetzen 620, btnSuche 535 and btnCheck 420.
    for (TButton* b : {&btnHilfe, &btnOK}) {
        right -= b->Width();
        b->SetLeft(right);
        right -= 5;
    }
    right -= 10;
    for (TButton* b : {&btnSetup, &btnZuruecksetzen, &btnSuche, &btnCheck}) {
        right -= b->Width();
        b->SetLeft(right);
        right -= 5;
    }
    const int bw = 30, bh = 27;
    const int freeH = ch - top - bottomH;
    if (FStacked) {
        // Half of the height left after the button row, less the title. With a client height of
        // 640, freeH is 570 and listH is 269 - 20 = 249; the buttons stand at 301, the second
        // title at 330 and the second list at 350 with height 250. A list never gets less than 60.
        const int listH = std::max(60, (freeH - bh - 5) / 2 - titleH);
        lTitelLinks.SetBounds(0, top, cw, titleH);
        BrowLinks.SetBounds(0, top + titleH, cw, listH);
        const int buttonsTop = top + titleH + listH + 2;
        btnObenUnten.SetBounds(cw / 2 - 20, buttonsTop, bw, bh);
        btnDreh.SetBounds(cw / 2 - 20 + 2 * bw, buttonsTop, bw, bh);
        btnTrashou.SetBounds(cw / 2 - 20 + 4 * bw, buttonsTop, bw, bh);
        const int workTop = buttonsTop + bh + 2;
        lTitelRechts.SetBounds(0, workTop, cw, titleH);
        BrowRechts.SetBounds(0, workTop + titleH, cw, std::max(60, ch - bottomH - workTop - titleH));
    } else {
        const int gap = (bw * 3 + 1) / 2;
        int lw = BrowLinks.Width();
        // The lists share the width unless one was sized by the operator.
        if (lw <= 0 || lw + BrowRechts.Width() + gap != cw) lw = (cw - gap) / 2;
        const int rw = cw - lw - gap;
        lTitelLinks.SetBounds(0, top, lw, titleH);
        BrowLinks.SetBounds(0, top + titleH, lw, freeH - titleH);
        lTitelRechts.SetBounds(lw + gap, top, rw, titleH);
        BrowRechts.SetBounds(lw + gap, top + titleH, rw, freeH - titleH);
        // The 30 wide buttons stand 7 pixels into the gap of 45.
        const int bx = lw + bw / 4;
        const int by = top + freeH / 2 - 20;
        btnLinksRechts.SetBounds(bx, by, bw, bh);
        btnDreh.SetBounds(bx, by + 2 * bh, bw, bh);
        btnTrashlr.SetBounds(bx, by + 4 * bh, bw, bh);
    }
}

// Passes the key to the list whose frame, grid or search field has the focus and then sets it to
// 0, so that the focused control does not handle it a second time. With the focus elsewhere, as on
// a button, the key passes unchanged.
void Tauswahlqso::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (BrowRechts.Focused() || BrowRechts.Grid.Focused() || BrowRechts.SearchEdit.Focused()) {
        BrowRechts.ProcessKey(Shift, Key, 0);
        Key = 0;
    } else if (BrowLinks.Focused() || BrowLinks.Grid.Focused() || BrowLinks.SearchEdit.Focused()) {
        BrowLinks.ProcessKey(Shift, Key, 0);
        Key = 0;
    }
}

// Saves first and closes afterwards, since the sort keys and widths come from the open lists.
// Flags and file pointers are reset at the end, so a further call would neither save nor close
// again.
void Tauswahlqso::FormDestroy(TObject*) {
    if (FLogFile != nullptr || FWorkFile != nullptr) {
        SetLabelRecordByte(LabelListKeyOffset, static_cast<uint8_t>(BrowLinks.GetKeyNr()));
        SetLabelRecordByte(LabelWorkListKeyOffset, static_cast<uint8_t>(BrowRechts.GetKeyNr()));
        const bool maximised = WindowState() == wsMaximized;
        SetLabelRecordByte(LabelMaximisedAt, maximised ? 255 : 0);
        // A maximised window leaves the stored bounds alone, so the last normal size and position
        // survive. In the same way the stacked layout below keeps the stored list widths.
        if (!maximised) {
            SetLabelWord(LabelHeightAt, Height());
            SetLabelWord(LabelWidthAt, Width());
            SetLabelWord(LabelTopAt, Top());
            SetLabelWord(LabelLeftAt, Left());
        }
        if (!FStacked) {
            SetLabelWord(LabelListWidthAt, BrowLinks.Width());
            SetLabelWord(LabelWorkWidthAt, BrowRechts.Width());
        }
        StoreColumnWidths();
        WriteCurrentLabelRecord();
    }
    if (FOpenedWork) CloseQsoFile(2, 2);
    if (FOpenedLog) CloseQsoFile(2, 1);
    FOpenedWork = FOpenedLog = false;
    FLogFile = FWorkFile = nullptr;
    Selection.ClearMarks();
    OnlyIf.clear();
    NotIf.clear();
    // Runs only for a window that had opened completely, and after the files are closed.
    if (FReady && QsoSelectionClosedHook != nullptr) QsoSelectionClosedHook();
    FReady = false;
}

// Returns whether the window could be shown, not how it was closed. The window is freed on return
// in either case, and its destructor saves the layout and closes the files.
bool RunQsoSelection() {
    auto window = std::make_unique<Tauswahlqso>();
    if (!window->Ready()) {
        // A list that could not be built on its file tells why.
        if (!window->Error().empty()) ShowInfo(window->Error());
        return false;
    }
    window->ShowModal();
    return true;
}
