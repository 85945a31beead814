/*
 * Runs a window around one QSO list, with the browser's events forwarded to the shared QsoListBrow
 * functions under the window's own kind. The constructor binds the events and then runs FormCreate
 * through DoCreate, which opens the list, fills caption and count and restores the bounds from the
 * project record. FListOpen carries the result on: FormShow closes a window without a list, and
 * FormDestroy uses it to decide what to close and whether to store the bounds. The destructor
 * calls FormDestroy itself.
 */
#include "stats/showqsos.h"

#include "stats/flagcell.h"

#include "components/opcmd.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t ShowQsosHelp = 300110002;
constexpr int PanelHeight = 45;

// The window's bounds in the project record: a maximised flag, then height, width, top and left.
constexpr size_t BoundsOffset = 2372;

// Null when there is no current project, so callers test CurrentProject before they read or write
// through it.
uint8_t* ProjectBytes() {
    return reinterpret_cast<uint8_t*>(CurrentProject);
}

// Copies bytewise because the words sit at odd offsets, the first at 2373, where a direct int16_t
// access would be misaligned.
int16_t GetWord(size_t offset) {
    int16_t value = 0;
    std::memcpy(&value, ProjectBytes() + offset, 2);
    return value;
}

// Clamps before narrowing: 40000 is stored as 32767 and does not wrap to -25536.
void PutWord(size_t offset, int value) {
    const auto word = static_cast<int16_t>(std::clamp(value, -32768, 32767));
    std::memcpy(ProjectBytes() + offset, &word, 2);
}

// Climbs the parent chain starting with the control itself, so a container counts as inside
// itself; a null control gives false.
bool Inside(const TControl* control, const TControl& container) {
    for (const TControl* c = control; c != nullptr; c = c->Parent())
        if (c == &container) return true;
    return false;
}

} // namespace

// The form argument is not used, and the caller owns the window returned.
std::unique_ptr<Tshowqsos> Tshowqsos::CreateForList(TForm*, TQsoListKind kind) {
    return std::make_unique<Tshowqsos>(kind);
}

Tshowqsos::Tshowqsos(TQsoListKind kind) : FKind(kind) {
    Active = this;
    SetName("showqsos");
    SetCaption("Logbuch");
    SetClientSize(760, 480);
    SetPosition(poDesktopCenter);

    BrowLog.SetName("BrowLog");
    BrowLog.OnBuildRow = BindEvent(this, &Tshowqsos::BrowLogBuildRow);
    BrowLog.OnSetHeaderFooter = BindEvent(this, &Tshowqsos::BrowLogSetHeaderFooter);
    BrowLog.OnInitSortList = BindEvent(this, &Tshowqsos::BrowLogInitSortList);
    BrowLog.OnSortList2Key = [this](int i, std::string& low, std::string& high) {
        return BrowLogSortList2Key(i, low, high);
    };
    BrowLog.OnBrowColWidths = [this](int i) { return BrowLogBrowColWidths(i); };

    panelUnten.SetName("panelUnten");
    panelUnten.SetBevelOuter(bvNone);
    lLogbucheintraegeTitel.SetName("lLogbucheintraegeTitel");
    lLogbucheintraegeTitel.SetBounds(8, 14, 110, 16);
    lLogbucheintraegeTitel.SetCaption("Logbucheintr\xE4ge:");
    lLogbucheintraege.SetName("lLogbucheintraege");
    lLogbucheintraege.SetBounds(120, 14, 80, 16);
    btnOK.SetName("btnOK");
    btnOK.SetCaption("OK");
    btnOK.SetModalResult(mrOk);
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &Tshowqsos::btnHilfeClick);
    btnSuche.SetName("btnSuche");
    btnSuche.SetCaption("&Suche");
    SetHint(btnSuche, "Suche eines Datensatzes");
    btnSuche.OnClick = BindEvent(this, &Tshowqsos::btnSucheClick);
    btnSetup.SetName("btnSetup");
    btnSetup.SetCaption("Set&up");
    SetHint(btnSetup, "Listeneinteilung \xE4ndern");
    btnSetup.OnClick = BindEvent(this, &Tshowqsos::btnSetupClick);
    // Only height, width and top are shared here; FormResize works out the left edges.
    for (TButton* b : {&btnOK, &btnHilfe, &btnSuche, &btnSetup})
        b->SetBounds(0, 9, 88, 27);

    OnKeyDown = BindEvent(this, &Tshowqsos::FormKeyDown);
    OnResize = BindEvent(this, &Tshowqsos::FormResize);
    OnShow = BindEvent(this, &Tshowqsos::FormShow);
    OnCreate = BindEvent(this, &Tshowqsos::FormCreate);
    FormResize(this);
    DoCreate();
}

Tshowqsos::~Tshowqsos() {
    FormDestroy(this);
    // A newer window may have taken over Active in its constructor, so it is cleared only while it
    // still points here.
    if (Active == this) Active = nullptr;
}

void Tshowqsos::HideCountLine() {
    lLogbucheintraegeTitel.Hide();
    lLogbucheintraege.Hide();
}

void Tshowqsos::FormCreate(TObject*) {
    FFlag.Clear();
    std::string caption, count;
    try {
        FListOpen = QsoListBrowOpen(BrowLog, caption, count, FKind, true);
    } catch (const EConstructorInvalid& e) {
        // A list that cannot be bound ends as a message and a cleared FListOpen. The window is
        // still under construction here, so closing it is left to FormShow.
        ShowInfo(e.what());
        FListOpen = false;
    }
    if (!FListOpen) return; // FormShow closes the window at once
    // A QSO deleted in the list leaves the count line too.
    const TBrowSimpleFunc deleteQso = BrowLog.OnDatensatz_Loeschen;
    // Has to follow QsoListBrowOpen, which sets the handler being wrapped. The old handler is
    // captured as a copy, since reading the member inside the lambda would call the lambda itself.
    // When nothing was deleted, the count stays as it is and false goes back to the browser.
    BrowLog.OnDatensatz_Loeschen = [this, deleteQso] {
        if (!deleteQso || !deleteQso()) return false;
        lLogbucheintraege.SetCaption(std::to_string(QsoCount(1, FKind == QsoListSelected ? 2 : 1)));
        return true;
    };

    BrowLog.NoDrag = true;
    const TProjectRecord& project = ProjectRecord();
    const std::string format = LogbookFormatName(project.Logbook);
    const std::string file = GetShortStr(project.Logbook.FileName, 12);
    if (!format.empty())
        caption += "    (" + format + " : " + file + ")";
    else if (!file.empty())
        caption += "    (" + file + ")";
    SetCaption(caption);
    lLogbucheintraege.SetCaption(count);

    if (CurrentProject != nullptr) {
        // A set flag maximises the window and leaves the four stored words unread.
        if (ProjectBytes()[BoundsOffset] != 0) {
            Handle()->setWindowState(Qt::WindowMaximized);
        } else {
            // Words follow the flag byte in the order height 2373, width 2375, top 2377, left
            // 2379, the same order FormDestroy writes. Values of zero or less are skipped, so an
            // unset record leaves the window's own size and position.
            const int height = GetWord(BoundsOffset + 1), width = GetWord(BoundsOffset + 3);
            const int top = GetWord(BoundsOffset + 5), left = GetWord(BoundsOffset + 7);
            if (height > 0) SetHeight(height);
            if (width > 0) SetWidth(width);
            if (top > 0) SetTop(top);
            if (left > 0) SetLeft(left);
        }
    }
    BrowLog.SearchEdit.SetFocus();
    if (FKind == QsoListLogbook) {
        // The browser keeps painting its cells; the flag goes over column 0.
        TDrawCellEvent browserDrawing = BrowLog.Grid.OnDrawCell;
        BrowLog.Grid.OnDrawCell = [this, browserDrawing](TObject* sender, int col, int row, const TRect& rect,
                                                         TGridDrawState state) {
            // The browser paints first, or its cell would cover the flag.
            if (browserDrawing) browserDrawing(sender, col, row, rect, state);
            DrawFlagCell(sender, col, row, rect, state);
        };
    }
}

void Tshowqsos::FormShow(TObject*) {
    if (!FListOpen) Close();
}

// FDestroyed makes a second call harmless to the list and the record, so the destructor can call
// this whether or not it has already run.
void Tshowqsos::FormDestroy(TObject*) {
    if (FDestroyed) return;
    FDestroyed = true;
    if (FListOpen) {
        QsoListBrowClose(BrowLog, FKind, true, "");
    } else if (FKind != QsoListSelected && QsoFileHandle(1, 1) != nullptr) {
        // The open got as far as the file; an unbound list has no widths worth keeping.
        CloseQsoFile(1, 1);
    }
    FFlag.Clear();
    // A window whose list never opened had no bounds restored, so it must not overwrite the stored
    // ones.
    if (CurrentProject == nullptr || !FListOpen) return;
    const bool maximised = Handle()->isMaximized();
    ProjectBytes()[BoundsOffset] = maximised ? 0xFF : 0;
    PutWord(BoundsOffset + 1, Height());
    PutWord(BoundsOffset + 3, Width());
    PutWord(BoundsOffset + 5, Top());
    PutWord(BoundsOffset + 7, Left());
    WriteCurrentProject();
}

// Passes keys to the browser only when a control within it has the focus. BrowLog itself is
// excluded explicitly because Inside would accept it.
void Tshowqsos::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    TControl* focused = nullptr;
    for (TControl* c : Components())
        if (c->Focused()) focused = c;
    if (focused != nullptr && focused != &BrowLog && Inside(focused, BrowLog))
        BrowLog.PanelKeyDown(Key, Shift);
}

// Each button's left edge builds on the one set before it, so the order counts. With a client area
// of 760 by 480 the browser is 435 high, and the buttons 88 wide start at 667 (Hilfe), 574 (OK),
// 334 (Suche) and 422 (Setup). Below 45 pixels the browser's height stays at 0 and does not go
// negative.
void Tshowqsos::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    BrowLog.SetBounds(0, 0, width, std::max(height - PanelHeight, 0));
    panelUnten.SetBounds(0, std::max(height - PanelHeight, 0), width, PanelHeight);
    btnHilfe.SetLeft(panelUnten.Width() - btnHilfe.Width() - 5);
    btnOK.SetLeft(btnHilfe.Left() - 5 - btnOK.Width());
    btnSuche.SetLeft(btnOK.Left() - 240);
    btnSetup.SetLeft(btnSuche.Left() + btnSuche.Width());
}

// Rows, titles, sort orders and widths must all be asked for with the same FKind, as each kind has
// its own column set and a mix would put texts under the wrong titles.
void Tshowqsos::BrowLogBuildRow(RowRec& RR) {
    QsoListBrowBuildRow(RR, FKind, "");
}

void Tshowqsos::BrowLogSetHeaderFooter() {
    QsoListBrowSetHeaderFooter(BrowLog, FKind, "");
}

void Tshowqsos::BrowLogInitSortList() {
    QsoListBrowInitSortList(BrowLog, FKind);
}

int Tshowqsos::BrowLogSortList2Key(int i, std::string& LKey, std::string& HKey) {
    return QsoListBrowSortList2Key(i, LKey, HKey, BrowLog, FKind);
}

int Tshowqsos::BrowLogBrowColWidths(int i) {
    return QsoListBrowColWidth(i, FKind, "");
}

void Tshowqsos::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(ShowQsosHelp);
}

void Tshowqsos::btnSetupClick(TObject*) {
    QsoListBrowSetup(BrowLog, FKind);
}

void Tshowqsos::btnSucheClick(TObject*) {
    QsoListBrowSearch(BrowLog, FKind);
}

// Reached through the draw handler that FormCreate installs for the logbook kind only. FFlag
// belongs to the window, so the same object serves successive cells until FormDestroy clears it.
void Tshowqsos::DrawFlagCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState) {
    DrawQsoListFlagCell(BrowLog.Grid, ACol, ARow, Rect, FFlag);
}
