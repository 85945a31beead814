/*
 * Builds and runs the archive list windows, the search dialogs and the settings dialog for the
 * statistics table. In a list the browser brings a record into the file's shared buffer,
 * BrowBuildRow makes one text of it, and BrowDrawCell paints the cells, taking the alarm from the
 * first character. A search dialog works on the browser of the list that opened it: it reads the
 * criteria, lets the search mark records and, for the archives, switches that browser to the
 * result page. The settings dialog loads its boxes from the current project and writes them back
 * on OK.
 */
#include "cluster/clusterarchivwin.h"

#include "cluster/clusterlink.h"
#include "components/kdbrowprint.h"
#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"

#include <cstring>

// Both hooks are null until assigned; the button handlers test for that, and a click then does
// nothing.
void (*ClusterEntityStatisticsHook)(const std::string& dxccPrefix) = nullptr;
void (*ClusterDxccAwardHook)(TForm& owner) = nullptr;

namespace {

std::string Str(const uint8_t* field, int max) {
    return GetShortStr(field, max);
}

// Positions the browser on the record now in the file's buffer.
void GotoBufferRecord(TkdBrow& brow, TDbFile* file) {
    std::string key;
    // The key is built for the sort order the browser shows at the moment. The record reference
    // goes with it, because several records may share one key, such as spots of the same call.
    file->BuildKey(brow.GetKeyNr(), key);
    brow.GotoKey(key, file->CurrentRef());
}

} // namespace

// ---- archive windows ----

TClusterArchivBrow::TClusterArchivBrow(TForm*, bool wwv) : Wwv(wwv) {
    SetName(wwv ? "WWVClusterBrow" : "DXClusterBrow");
    SetCaption(wwv ? "WWV - Archiv" : "Spot - Archiv");
    SetPosition(poScreenCenter);
    SetClientSize(900, 560);
    // The form sees keys before the focused control does, which the F1 handling below depends on.
    SetKeyPreview(true);
    Brow.SetName("Brow");
    Brow.OnBuildRow = BindEvent(this, &TClusterArchivBrow::BrowBuildRow);
    Brow.OnSetHeaderFooter = [this] { BrowSetHeaderFooter(); };
    Brow.OnInitSortList = [this] { BrowInitSortList(); };
    Brow.OnSortList2Key = [this](int i, std::string& lo, std::string& hi) {
        return BrowSortList2Key(i, lo, hi);
    };
    panelUnten.SetName("panelUnten");
    panelUnten.SetBevelOuter(bvNone);
    struct TBtn {
        TButton* Button;
        const char* Name;
        const char* Caption;
        void (TClusterArchivBrow::*Handler)(TObject*);
    };
    // The closing button has no handler because its modal result ends the window. Its caption is
    // split into two literals since \xDF directly followed by "e" would be read as one longer hex
    // number.
    const TBtn buttons[7] = {
        {&btnLoeschen, "btnLoeschen", "L\xF6schen", &TClusterArchivBrow::btnLoeschenClick},
        {&btnSuchen, "btnSuchen", "Suchen", &TClusterArchivBrow::btnSuchenClick},
        {&btnDruck, "btnDruck", "Drucken", &TClusterArchivBrow::btnDruckClick},
        {&BitBtn1, "BitBtn1", "DXCC-Statistik", &TClusterArchivBrow::BitBtn1Click},
        {&BitBtn2, "BitBtn2", "DXCC-Award", &TClusterArchivBrow::BitBtn2Click},
        {&btnEnde, "btnEnde",
         "Schlie\xDF"
         "en",
         nullptr},
        {&btnHilfe, "btnHilfe", "Hilfe", &TClusterArchivBrow::btnHilfeClick}};
    int left = 10;
    for (const TBtn& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        if (b.Handler != nullptr) b.Button->OnClick = BindEvent(this, b.Handler);
        // The two DXCC buttons make no sense for announcements. They are hidden without advancing
        // left, so the buttons after them close up: the closing button starts at 358 instead of
        // 590.
        if (wwv && (b.Button == &BitBtn1 || b.Button == &BitBtn2)) {
            b.Button->SetVisible(false);
            continue;
        }
        b.Button->SetBounds(left, 8, 110, 27);
        left += 116;
    }
    btnEnde.SetModalResult(mrCancel);
    OnResize = BindEvent(this, &TClusterArchivBrow::FormResize);
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
        // F1 is set to 0 so that no control handles it again. Other keys reach the browser only
        // while its grid or its search field has the focus.
        if (key == VK_F1) {
            key = 0;
            btnHilfeClick(nullptr);
        } else if (Brow.Grid.Focused() || Brow.SearchEdit.Focused()) {
            Brow.PanelKeyDown(key, shift);
        }
    };
    OnCreate = BindEvent(this, &TClusterArchivBrow::FormCreate);
    // Has to come last: creation runs FormCreate, which lays out the controls and opens the
    // browser, and that needs the names, bounds and browser callbacks set above.
    DoCreate();
}

TClusterArchivBrow::~TClusterArchivBrow() = default;

// The result can be null when the archive is not open, so callers test it before they touch the
// record buffer.
TDbFile* TClusterArchivBrow::File() const {
    return Wwv ? WwvSpotFile : DxSpotFile;
}

// Opened becomes true only after the browser has been bound to the file. The delete, search, print
// and statistics handlers test it, so after a failed opening the window stays up but those buttons
// do nothing.
void TClusterArchivBrow::FormCreate(TObject*) {
    ApplyColourScheme(*this);
    FormResize(nullptr);
    TDbFile* file = File();
    if (file == nullptr) return;
    try {
        TDbFile*& bound = Wwv ? WwvSpotFile : DxSpotFile;
        // Key 1 is the date order, matching the first entry of the sort list.
        Opened = Brow.OpenOnFile(bound, 1, 0, 0, "", "");
    } catch (const std::exception& e) {
        ShowInfo(e.what());
        Opened = false;
    }
    if (!Opened) return;
    // The list opens on the newest entry.
    file->ReadLast(1);
    // An empty archive has no last record; the status is then not 0 and the list starts with its
    // first page.
    if (DbShellStatus == 0)
        GotoBufferRecord(Brow, file);
    else
        Brow.FirstPage();
    DbShellStatus = 0;
    Brow.Grid.OnDrawCell = BindEvent(this, &TClusterArchivBrow::BrowDrawCell);
    // Default drawing would show the mark character at the start of each row and could not colour
    // alarm rows, so BrowDrawCell paints every cell itself.
    Brow.Grid.SetDefaultDrawing(false);
    Brow.SearchEdit.SetVisible(false);
    Brow.SearchImage.SetVisible(false);
}

// Also called directly by FormCreate for the first layout. The help button is placed first because
// the closing button is set relative to it: at a width of 900 and buttons of 110 they start at 780
// and 660.
void TClusterArchivBrow::FormResize(TObject*) {
    const int w = ClientWidth(), h = ClientHeight();
    panelUnten.SetBounds(0, h - 44, w, 44);
    Brow.SetBounds(0, 0, w, h - 44);
    btnHilfe.SetLeft(w - 10 - btnHilfe.Width());
    btnEnde.SetLeft(btnHilfe.Left() - 10 - btnEnde.Width());
}

// Expects the row's record in the shared buffer. All cells go into Strings[0] as one text joined
// by ";", in the column order of the current key.
void TClusterArchivBrow::BrowBuildRow(RowRec& RR) {
    TDbFile* file = File();
    if (file == nullptr || RR.Strings.empty()) return;
    if (Wwv) {
        // The announcement is copied out and leaves the buffer as it is, whereas the spot branch
        // below works on the buffer itself.
        TWwvSpotRec rec;
        std::memcpy(&rec, file->RecordBuffer(), sizeof rec);
        RR.Strings[0] = WwvArchiveRow(rec, Printing);
    } else {
        auto& buffer = *static_cast<TDxSpotRec*>(file->RecordBuffer());
        // The comment is kept without BEL characters also in the buffer the print reads.
        const std::string text = Str(buffer.Text, 30);
        std::string clean;
        for (char c : text)
            if (c != '\x07') clean += c;
        // Changes the buffer only, as no update follows here, and only when a BEL was actually
        // found.
        if (clean != text) PutShortStr(buffer.Text, 30, clean);
        RR.Strings[0] = DxArchiveRow(buffer, Brow.GetKeyNr(), Printing);
    }
}

// The titles follow the current key, since each spot page has its own column order. The
// announcement list has one fixed header, and its column keys all stay 0.
void TClusterArchivBrow::BrowSetHeaderFooter() {
    std::array<uint8_t, 50> keys{};
    if (Wwv) {
        Brow.SetHeaderFooter(WwvArchiveHeader(), "", keys, {});
        return;
    }
    const std::string header = DxArchiveHeader(Brow.GetKeyNr(), keys);
    Brow.SetHeaderFooter(header, "", keys, {});
}

// The position of an entry decides its key: BrowSortList2Key adds 1 to the index. A new entry in
// the middle would shift the keys after it, and btnStartClick also counts on "Suchergebnis" being
// at index 4 for spots and 1 for announcements.
void TClusterArchivBrow::BrowInitSortList() {
    Brow.SortCombo.ClearItems();
    if (Wwv) {
        Brow.SortCombo.SetItems({"Datum", "Suchergebnis"});
    } else {
        Brow.SortCombo.SetItems({"Datum", "Call", "DXCC", "IOTA", "Suchergebnis"});
    }
}

// Empty limits show the whole key. On the search page both limits are "J", which leaves just the
// marked records. Index 2 of the spot list, "DXCC", gives key 3.
int TClusterArchivBrow::BrowSortList2Key(int index, std::string& lowKey, std::string& highKey) {
    lowKey.clear();
    highKey.clear();
    if (index == SearchSortIndex()) {
        lowKey = "J";
        highKey = "J";
    }
    return index + 1;
}

void TClusterArchivBrow::BrowDrawCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState) {
    TStringGrid& grid = Brow.Grid;
    TCanvas& canvas = grid.Canvas();
    const std::string text = grid.Cells(ACol, ARow);
    // Title rows are painted plainly and left at once, so the colour rules below apply to data
    // rows only.
    if (ARow < grid.FixedRows()) {
        canvas.Brush = TBrush{grid.FixedColor(), bsSolid};
        canvas.FillRect(Rect);
        canvas.Font.Assign(grid.Font());
        canvas.Font.SetColor(clBlack);
        canvas.TextRect(Rect, Rect.Left + 2, Rect.Top + 2, text);
        return;
    }
    const bool current = ARow == grid.Row();
    canvas.Brush = TBrush{current ? clNavy : clWhite, bsSolid};
    canvas.FillRect(Rect);
    canvas.Font.Assign(grid.Font());
    // The mark stands only in the first column, so it is read from there whichever cell of the row
    // is being painted.
    const std::string first = grid.Cells(0, ARow);
    const bool alarm = !first.empty() && first[0] == ClusterAlarmMark;
    TColor colour = Wwv ? clBlack : clGray;
    if (alarm) {
        colour = clRed;
        canvas.Font.SetStyle(fsBold);
    } else {
        canvas.Font.SetStyle(0);
    }
    // Comes after the alarm colour on purpose: the selected row is white on navy, as red would be
    // hard to read there. An alarm row still shows by its bold type.
    if (current) colour = clWhite;
    canvas.Font.SetColor(colour);
    // Cuts the mark or blank that DxArchiveRow and WwvArchiveRow put in front. Other columns have
    // no such character and are drawn whole.
    canvas.TextRect(Rect, Rect.Left + 2, Rect.Top, ACol == 0 && !text.empty() ? text.substr(1) : text);
}

// On the search page the answer decides between all marked records and just the current one; on
// the other pages a single record is deleted after a question that names it. The list is then
// placed on the record the file stands on.
void TClusterArchivBrow::btnLoeschenClick(TObject*) {
    TDbFile* file = File();
    // ReadCurrent brings the selected record into the shared buffer. Both the text of the question
    // and DeleteRecord refer to that record, so it must come first.
    if (!Opened || file == nullptr || !Brow.ReadCurrent()) return;
    // Set before the question appears, because received text handled while the box is open could
    // otherwise move the file away from the record to be deleted.
    ClusterPollLock = true;
    if (Brow.GetKeyNr() == SearchKey()) {
        if (AskYesNo(
                LangStr("Alle aufgef\xFChrten Datens\xE4tze l\xF6schen?", "Delete all entries found?"))) {
            DeleteArchiveSearchHits(file, SearchKey(),
                                    Wwv ? static_cast<int>(offsetof(TWwvSpotRec, SearchHit))
                                        : static_cast<int>(offsetof(TDxSpotRec, SearchHit)));
            ClusterPollLock = true;
        } else {
            file->DeleteRecord(DmNext);
        }
    } else {
        std::string entry;
        if (Wwv) {
            entry = "\"" + Str(static_cast<TWwvSpotRec*>(file->RecordBuffer())->Line, 80) + "\"";
        } else {
            entry = Str(static_cast<TDxSpotRec*>(file->RecordBuffer())->Call, 14);
        }
        const std::string german = " L\xF6schen " + entry +
                                   " ?\r \rUm mehrere Datens\xE4tze zu l\xF6schen,starten Sie bitte\r"
                                   "die Suche und l\xF6schen dort alle Eintr\xE4ge.\r ";
        const std::string english = " Delete " + entry +
                                    " ?\r \rPress search-button and delete-button in search-window to\r"
                                    "delete more than 1 entry.\r ";
        if (AskYesNo(LangStr(german, english))) file->DeleteRecord(DmNext);
    }
    DbShellStatus = 0;
    ClusterPollLock = false;
    // A positive reference means that the file still stands on a record, either the one after the
    // deleted one or, if the user declined, the same one. Without one the list goes back to its
    // first page.
    if (file->CurrentRef() > 0) {
        GotoBufferRecord(Brow, file);
    } else {
        Brow.FirstPage();
    }
    DbShellStatus = 0;
}

// The dialog gets this window's browser and switches it to the result page itself, so its modal
// result is not needed here.
void TClusterArchivBrow::btnSuchenClick(TObject*) {
    if (!Opened) return;
    std::unique_ptr<TClusterSuchBase> dialog;
    if (Wwv)
        dialog = std::make_unique<TWWVClusterSuchEingabe>(Brow);
    else
        dialog = std::make_unique<TDXClusterSuchEingabe>(Brow);
    dialog->ShowModal();
}

// The print range is offered on the field the list is sorted by. ValuePtr points into the shared
// buffer, so it shows the value of whatever record was read last. Spots use the DXCC prefix for
// key 3, the IOTA reference for key 4 and the call for keys 2 and 5.
void TClusterArchivBrow::btnDruckClick(TObject*) {
    TDbFile* file = File();
    if (!Opened || file == nullptr) return;
    TListPrintRange range;
    const uint16_t key = Brow.GetKeyNr();
    auto* buffer = static_cast<uint8_t*>(file->RecordBuffer());
    if (key == 1) {
        range.ValuePtr = buffer + (Wwv ? offsetof(TWwvSpotRec, Date) : offsetof(TDxSpotRec, Date));
        range.PadLength = 10;
        range.Caption = LangStr("Datum", "Date");
        range.Kind = 3;
    } else if (Wwv) {
        range.ValuePtr = buffer + offsetof(TWwvSpotRec, Line);
        range.PadLength = 8;
        range.Caption = "Text";
    } else {
        const size_t offset = key == 3   ? offsetof(TDxSpotRec, DxccPrefix)
                              : key == 4 ? offsetof(TDxSpotRec, IotaRef)
                                         : offsetof(TDxSpotRec, Call);
        range.ValuePtr = buffer + offset;
        range.PadLength = 8;
        range.Caption = key == 3 ? "DXCC" : key == 4 ? "IOTA" : "DXCall";
    }
    // Set before the refresh so that the rows are built again without alarm marks. After printing
    // the flag is cleared first and a second refresh brings the marks back.
    Printing = true;
    Brow.GotoKey("", 0);
    Brow.Refresh();
    {
        // The inner block ends the print dialog's life before Printing is cleared, so it never
        // exists while rows are built for the screen.
        TListendruck print(this, Wwv ? "WWVSpot-Liste" : "DXSpot-Liste", Brow, range);
        print.ShowModal();
    }
    Printing = false;
    Brow.GotoKey("", 0);
    Brow.Refresh();
}

void TClusterArchivBrow::BitBtn1Click(TObject*) {
    // FetchCurrent returns 0 on success and leaves the selected spot in the buffer, where the
    // prefix is read next.
    if (Wwv || !Opened || Brow.FetchCurrent() != 0) return;
    // Copied into a string before the hook is called, so the argument stays valid if the hook
    // moves the shared buffer.
    const std::string prefix = Str(static_cast<TDxSpotRec*>(DxSpotFile->RecordBuffer())->DxccPrefix, 6);
    if (ClusterEntityStatisticsHook != nullptr) ClusterEntityStatisticsHook(prefix);
}

void TClusterArchivBrow::BitBtn2Click(TObject*) {
    if (!Wwv && ClusterDxccAwardHook != nullptr) ClusterDxccAwardHook(*this);
}

void TClusterArchivBrow::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(ClusterArchiveHelpTopic);
}

void ShowDxClusterArchive(TForm* owner) {
    TDXClusterBrow window(owner);
    window.ShowModal();
}

void ShowWwvClusterArchive(TForm* owner) {
    TWWVClusterBrow window(owner);
    window.ShowModal();
}

// ---- search dialogs ----

namespace {

// The context must be the progress bar that btnStartClick passes. The maximum is set before the
// position, because a position above the old maximum would be cut off.
void SearchProgress(int32_t visited, int32_t total, void* context) {
    auto* bar = static_cast<TProgressBar*>(context);
    if (bar->Max() != total) bar->SetMax(total);
    bar->SetPosition(visited);
}

} // namespace

// The kind decides the window's name, the visible fields and the search that is run: 0 for the
// spot archive, 1 for the announcement archive, 2 for the line store. All fields are created for
// every kind and only hidden where they do not apply.
TClusterSuchBase::TClusterSuchBase(int kind, TkdBrow& brow) : Kind(kind), Owner(brow) {
    SetName(kind == 0 ? "DXClusterSuchEingabe" : kind == 1 ? "WWVClusterSuchEingabe" : "ClusterSuchEingabe");
    SetCaption("Suche");
    SetPosition(poScreenCenter);
    SetClientSize(420, 330);
    struct TRow {
        TLabel* Label;
        const char* LabelName;
        const char* Caption;
        TkdEdit* Edit;
        const char* Name;
        int Left, Top, Width;
        bool Capitals;
    };
    const TRow rows[9] = {
        {&lAllgemein, "lAllgemein", "Bemerkung / Text", &eAllgemein, "eAllgemein", 130, 16, 270, false},
        {&lDXCall, "lDXCall", "DX-Call", &eDXCall, "eDXCall", 130, 46, 120, true},
        {&lDXDE, "lDXDE", "DX de", &eDXDE, "eDXDE", 130, 76, 120, true},
        {&lDXCC, "lDXCC", "DXCC", &eDXCC, "eDXCC", 130, 106, 120, true},
        {&lIOTA, "lIOTA", "IOTA", &eIOTA, "eIOTA", 130, 136, 120, true},
        {&lDatum, "lDatum", "Datum von", &eDatumVon, "eDatumVon", 130, 166, 100, false},
        {&lDatumBis, "lDatumBis", "bis", &eDatumBis, "eDatumBis", 290, 166, 100, false},
        {&lUTC, "lUTC", "UTC von", &eUTCvon, "eUTCvon", 130, 196, 60, false},
        {&lUTCbis, "lUTCbis", "bis", &eUTCbis, "eUTCbis", 290, 196, 60, false}};
    for (const TRow& r : rows) {
        r.Label->SetName(r.LabelName);
        r.Label->SetCaption(r.Caption);
        // A left edge of 130 marks the main column, whose labels start at 16. The others are "bis"
        // fields in the same line: an edit at 290 gets its label at 250, 36 wide.
        r.Label->SetBounds(r.Left == 130 ? 16 : r.Left - 40, r.Top + 3, r.Left == 130 ? 110 : 36, 18);
        r.Edit->SetName(r.Name);
        r.Edit->SetBounds(r.Left, r.Top, r.Width, 22);
        // The handler captures the edit pointer by value, since the table of rows is gone once the
        // constructor returns.
        if (r.Capitals)
            r.Edit->OnChange = [e = r.Edit](TObject*) {
                const std::string upper = UpperCaseDe(e->Text());
                // Setting the text can raise OnChange again. The second call finds the text
                // already in capitals and stops there. The caret position is saved and put back,
                // so typing in the middle of a call goes on in place.
                if (upper != e->Text()) {
                    const int at = e->SelStart();
                    e->SetText(upper);
                    e->SetSelStart(at);
                }
            };
    }
    // The WWV archive searches text, dates and times; the line store has no dates.
    const bool dx = kind != 1;
    for (TControl* c :
         std::initializer_list<TControl*>{&lDXCall, &eDXCall, &lDXDE, &eDXDE, &lDXCC, &eDXCC, &lIOTA, &eIOTA})
        c->SetVisible(dx);
    for (TControl* c : std::initializer_list<TControl*>{&lDatum, &eDatumVon, &lDatumBis, &eDatumBis})
        c->SetVisible(kind != 2);
    lSuche.SetName("lSuche");
    lSuche.SetCaption("Suche l\xE4uft...");
    lSuche.SetBounds(16, 234, 200, 18);
    lSuche.SetVisible(false);
    progresssuche.SetName("progresssuche");
    progresssuche.SetBounds(16, 254, 388, 16);
    progresssuche.SetVisible(false);
    btnStart.SetName("btnStart");
    btnStart.SetCaption("Suche starten");
    btnStart.SetBounds(16, 288, 130, 27);
    btnStart.OnClick = BindEvent(this, &TClusterSuchBase::btnStartClick);
    btnAbbruch.SetName("btnAbbruch");
    btnAbbruch.SetCaption("Abbrechen");
    btnAbbruch.SetBounds(156, 288, 110, 27);
    btnAbbruch.SetModalResult(mrCancel);
    ApplyColourScheme(*this);
}

// Fields that the kind hides are passed as empty texts and so set no condition.
TClusterSearchCriteria TClusterSuchBase::Criteria() {
    TClusterSearchCriteria c = ClusterSearchCriteriaOf(
        eAllgemein.Text(), Kind != 1 ? eDXCall.Text() : "", Kind != 1 ? eDXDE.Text() : "",
        Kind != 1 ? eDXCC.Text() : "", Kind != 1 ? eIOTA.Text() : "", Kind != 2 ? eDatumVon.Text() : "",
        Kind != 2 ? eDatumBis.Text() : "", eUTCvon.Text(), eUTCbis.Text());
    // Done after the text has been trimmed and put in capitals, so the prefix lookup gets the
    // cleaned form. A call typed into the DXCC field becomes its entity's prefix here.
    c.Dxcc = ResolveSearchDxcc(c.Dxcc);
    return c;
}

void TClusterSuchBase::btnStartClick(TObject*) {
    const TClusterSearchCriteria c = Criteria();
    lSuche.SetVisible(true);
    progresssuche.SetMin(0);
    progresssuche.SetPosition(0);
    progresssuche.SetVisible(true);
    // For the archives the current page only sets the order of the visit. For the line store it
    // also limits which lines are searched.
    const uint16_t key = Owner.GetKeyNr();
    if (Kind == 0)
        Marked = RunDxArchiveSearch(c, key, SearchProgress, &progresssuche);
    else if (Kind == 1)
        Marked = RunWwvArchiveSearch(c, key, SearchProgress, &progresssuche);
    else
        Marked = RunClusterLineSearch(c, key, SearchProgress, &progresssuche);
    lSuche.SetVisible(false);
    progresssuche.SetVisible(false);
    if (Kind != 2) {
        // The archive shows its search-result page; the cluster window does that itself.
        Owner.SortCombo.SetItemIndex(Kind == 0 ? 4 : 1);
        // Selecting the entry in the sort list and applying it are two steps; this one carries the
        // selection over to the browser's key and limits. The refresh then shows the new hits.
        ApplyBrowSort(Owner);
        Owner.Refresh();
    }
    // Also set when nothing matched, so ShowClusterSearch returns true for any finished search and
    // the result page may be empty.
    SetModalResult(mrOk);
}

bool ShowClusterSearch(TForm*, TkdBrow& brow) {
    TClusterSuchEingabe dialog(brow);
    return dialog.ShowModal() == mrOk;
}

// ---- statistics table settings ----

TSetupStatTabCluster::TSetupStatTabCluster() {
    SetName("SetupStatTabCluster");
    SetCaption("Einstellungen Statistik-Tabelle im Cluster-Modul");
    SetPosition(poScreenCenter);
    SetClientSize(520, 400);
    SetKeyPreview(true);
    gBaender.SetName("gBaender");
    gBaender.SetCaption("Wahl der B\xE4nder");
    gBaender.SetBounds(10, 10, 190, 340);
    gModi.SetName("gModi");
    gModi.SetCaption("Auswahl Modi");
    gModi.SetBounds(208, 10, 140, 300);
    gStatistikart.SetName("gStatistikart");
    gStatistikart.SetCaption("Auswahl der Statistikart");
    gStatistikart.SetBounds(356, 10, 154, 120);
    // Stays off until ShowSetupStatTabCluster sets it by its argument after construction.
    gStatistikart.SetEnabled(false);
    // Keeps one running position per group, so boxes of a group are stacked without gaps whatever
    // their order in the table.
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < StatTabClusterBoxCount; ++i) {
        const TStatTabClusterBox& b = StatTabClusterBoxes[static_cast<size_t>(i)];
        TWinControl* parent = b.Group == 0   ? static_cast<TWinControl*>(&gBaender)
                              : b.Group == 1 ? static_cast<TWinControl*>(&gModi)
                                             : static_cast<TWinControl*>(&gStatistikart);
        const int n = counts[b.Group]++;
        // A box has the same index here as in StatTabClusterBoxes. Loading and storing rely on
        // this.
        auto& box = Boxes[static_cast<size_t>(i)];
        box = std::make_unique<TCheckBox>(parent);
        box->SetName(b.Name);
        box->SetCaption(b.Caption);
        // Bands wrap after ten boxes: the eleventh has n = 10 and lands at left 98, top 20. Modes
        // and statistic kinds form a single column.
        if (b.Group == 0)
            box->SetBounds(10 + (n / 10) * 88, 20 + (n % 10) * 22, 84, 20);
        else
            box->SetBounds(10, 20 + n * 21, 130, 20);
    }
    BitBtn5.SetName("BitBtn5");
    BitBtn5.SetCaption("OK");
    BitBtn5.SetBounds(10, 362, 100, 27);
    BitBtn5.OnClick = BindEvent(this, &TSetupStatTabCluster::BitBtn5Click);
    BitBtn4.SetName("BitBtn4");
    BitBtn4.SetCaption("Abbrechen");
    BitBtn4.SetBounds(118, 362, 100, 27);
    BitBtn4.SetModalResult(mrCancel);
    BitBtn3.SetName("BitBtn3");
    BitBtn3.SetCaption("Hilfe");
    BitBtn3.SetBounds(226, 362, 100, 27);
    BitBtn3.OnClick = BindEvent(this, &TSetupStatTabCluster::BitBtn3Click);
    OnKeyDown = BindEvent(this, &TSetupStatTabCluster::FormKeyDown);
    OnCreate = BindEvent(this, &TSetupStatTabCluster::FormCreate);
    // Comes after all boxes exist, because FormCreate ticks them.
    DoCreate();
}

// Finds a box by its table name, upper and lower case distinguished; an unknown name gives null,
// which the caller must expect.
TCheckBox* TSetupStatTabCluster::Box(const std::string& name) const {
    for (int i = 0; i < StatTabClusterBoxCount; ++i)
        if (name == StatTabClusterBoxes[static_cast<size_t>(i)].Name)
            return Boxes[static_cast<size_t>(i)].get();
    return nullptr;
}

void TSetupStatTabCluster::FormCreate(TObject*) {
    if (CurrentProject != nullptr)
        for (int i = 0; i < StatTabClusterBoxCount; ++i)
            Boxes[static_cast<size_t>(i)]->SetChecked(StatTabClusterTicked(*CurrentProject, i));
    ApplyColourScheme(*this);
}

// Writes all 36 boxes, including the statistic kinds while their group is disabled; those keep the
// state FormCreate loaded. Bytes are brought to 0 or 255 in passing: a band byte of 1 loads as
// unticked and is stored as 255.
void TSetupStatTabCluster::BitBtn5Click(TObject*) {
    if (CurrentProject != nullptr) {
        for (int i = 0; i < StatTabClusterBoxCount; ++i)
            SetStatTabClusterTicked(*CurrentProject, i, Boxes[static_cast<size_t>(i)]->Checked());
        WriteCurrentProject();
        // Drops whatever status the write left, so later code does not take it for an error of its
        // own.
        DbShellStatus = 0;
    }
    SetModalResult(mrOk);
}

void TSetupStatTabCluster::BitBtn3Click(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(StatTabClusterHelpTopic);
    SetModalResult(mrOk);
}

// Escape does not simply close the dialog: yes goes the same way as the OK button, no cancels and
// leaves the project as it was. Both keys are set to 0 so that no control handles them again.
void TSetupStatTabCluster::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_F1) {
        Key = 0;
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(StatTabClusterHelpTopic);
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        if (AskYesNo("Statistik-Optionen speichern?"))
            BitBtn5Click(nullptr);
        else
            SetModalResult(mrCancel);
    }
}

bool ShowSetupStatTabCluster(TForm*, bool kindsEnabled) {
    TSetupStatTabCluster dialog;
    dialog.gStatistikart.SetEnabled(kindsEnabled);
    return dialog.ShowModal() == mrOk;
}
