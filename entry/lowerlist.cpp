// The commands of the entry window's lower QSO list: change, delete, the QSL-received mark, search,
// columns and the full list, and the quick search by call or date.
#include "entry/logeingabe.h"

#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/logbuch.h"
#include "datafiles/qsoatonce.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "entry/typingaids.h"
#include "stats/flagcell.h"
#include "stats/qsolistbrow.h"
#include "stats/showqsos.h"
#include "stats/statupkeep.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int32_t QsoNumberOfRecord(uint16_t kind) {
    std::string text;
    GetQsoField(1, 59, kind, text);
    text = TrimWhite(text);
    int32_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The entry's record lies aside while a command of the list reads other QSOs into the buffer; the
// logbook goes back onto the loaded QSO afterwards.
class TRecordAside {
public:
    explicit TRecordAside(TLogEingabeZX& window) : Window(window) {
        Window.TakeFieldsIntoRecord();
        TempSaveQsoRecord(Window.State.FileKind);
    }
    ~TRecordAside() {
        if (Released) return;
        if (Window.State.UpdateMode) FindQsoByRefKey(1, Window.State.FileKind, Window.State.CurrentRefKey);
        TempRestoreQsoRecord(Window.State.FileKind);
        Window.ShowRecordInFields();
    }
    // The entry is prepared anew instead.
    void Release() {
        TempRestoreQsoRecord(Window.State.FileKind);
        Released = true;
    }
    TRecordAside(const TRecordAside&) = delete;
    TRecordAside& operator=(const TRecordAside&) = delete;

private:
    TLogEingabeZX& Window;
    bool Released = false;
};

void ReportQsoNotDeleted() {
    ReportNotWritten(LangStr("Das QSO konnte nicht gel\xF6scht werden.", "The QSO could not be deleted."));
}

} // namespace

void TLogEingabeZX::BindLowerListCommands() {
    BrowLogbuch.OnBrowEnter = [this] { BrowLogbuchBrowEnter(); };
    BrowLogbuch.OnBrowDoppelKlick = [this] { BrowLogbuchBrowEnter(); };
    BrowLogbuch.OnSuchFeld2KeyStr = [this] { return BrowLogbuchSuchFeld2KeyStr(); };
    // Entering the list shows that F2 starts a new entry there.
    BrowLogbuch.Grid.OnEnter = [this](TObject*) { BrowLogbuchEnter(); };
    BrowLogbuch.SearchEdit.OnEnter = [this](TObject*) { BrowLogbuchEnter(); };
    btnLogbuchAendern.OnClick = BindEvent(this, &TLogEingabeZX::btnLogbuchAendernClick);
    btnLogbuchLoeschen.OnClick = BindEvent(this, &TLogEingabeZX::btnLogbuchLoeschenClick);
    btnLogbuchEingang.OnClick = BindEvent(this, &TLogEingabeZX::btnLogbuchEingangClick);
    btnLogbuchSuche.OnClick = BindEvent(this, &TLogEingabeZX::btnLogbuchSucheClick);
    btnLogbuchSetup.OnClick = BindEvent(this, &TLogEingabeZX::btnLogbuchSetupClick);
    btnLogbuchZoom.OnClick = BindEvent(this, &TLogEingabeZX::btnLogbuchZoomClick);
    // Del in the list is "Löschen", with its question and everything the window keeps in step.
    BrowLogbuch.OnBefore_Loesch = [this] {
        btnLogbuchLoeschenClick(&btnLogbuchLoeschen);
        return false;
    };
    // The operator's sort choice, in the sort list or by a click on a column title, is kept with the
    // column widths in the logbook at once.
    const TNotifyEvent sortChange = BrowLogbuch.SortCombo.OnChange;
    BrowLogbuch.SortCombo.OnChange = [this, sortChange](TObject* sender) {
        CollectLowerCallRefs();
        if (sortChange) sortChange(sender);
        StoreLowerListLayout();
    };
    const TMouseEvent gridMouseDown = BrowLogbuch.Grid.OnMouseDown;
    BrowLogbuch.Grid.OnMouseDown = [this, gridMouseDown](TObject* sender, TMouseButton button,
                                                         TShiftState shift, int x, int y) {
        const uint16_t keyBefore = BrowLogbuch.GetKeyNr();
        CollectLowerCallRefs();
        if (gridMouseDown) gridMouseDown(sender, button, shift, x, y);
        if (BrowLogbuch.GetKeyNr() != keyBefore) StoreLowerListLayout();
    };
    // The right mouse button selects the row (the browser) and opens the list's commands at the mouse.
    PopupLogbuch.Add("\xC4ndern", BindEvent(this, &TLogEingabeZX::btnLogbuchAendernClick));
    PopupLogbuch.Add("L\xF6schen", BindEvent(this, &TLogEingabeZX::btnLogbuchLoeschenClick));
    PopupLogbuch.Add("Eingang", BindEvent(this, &TLogEingabeZX::btnLogbuchEingangClick));
    PopupLogbuch.Add("-");
    PopupLogbuch.Add("Suche", BindEvent(this, &TLogEingabeZX::btnLogbuchSucheClick));
    PopupLogbuch.OnPopup = [this](TObject*) {
        // "Eingang" serves the logbook only; the coloured layout draws the entries in its colours.
        if (TCheckMenuItem* incoming = PopupLogbuch.Find("Eingang"))
            incoming->Enabled = State.ListKind == QsoListLogbook;
        if (!ColouredLayoutOption) {
            PopupLogbuch.ClearLook();
            return;
        }
        TMenuLook look;
        look.Background = ShadeColor(ListCursorColour, 70);
        look.Text = clBlack;
        look.SelectedBackground = CaptionColour;
        look.SelectedText = ContrastTextColor(CaptionColour);
        PopupLogbuch.SetLook(look);
    };
    TCheckPopupMenu::Attach(BrowLogbuch.Grid, &PopupLogbuch);
    // With a query text of LogCheck, the fourth sort choice is that text.
    const TQsoListKind kind = State.ListKind;
    BrowLogbuch.OnInitSortList = [this, kind] {
        QsoListBrowInitSortList(BrowLogbuch, kind);
        std::vector<std::string> items = BrowLogbuch.SortCombo.Items();
        if (ListText.empty() || items.size() < 4) return;
        items[3] = ListText;
        const int index = BrowLogbuch.SortCombo.ItemIndex();
        BrowLogbuch.SortCombo.SetItems(items);
        BrowLogbuch.SortCombo.SetItemIndex(index);
    };
}

void TLogEingabeZX::StoreLowerListLayout() {
    if (LowerListOpen) QsoListBrowClose(BrowLogbuch, State.ListKind, false, ListText);
}

void TLogEingabeZX::BindLowerListDrawing() {
    // With the coloured layout the grid paints nothing itself: the browser colours the other lists.
    if (ColouredLayoutOption) BrowLogbuch.Grid.SetDefaultDrawing(false);
    if (State.ListKind == QsoListLogbook)
        BrowLogbuch.Grid.OnDrawCell = BindEvent(this, &TLogEingabeZX::LogbookDrawCell);
}

void TLogEingabeZX::LogbookDrawCell(TObject*, int ACol, int ARow, const TRect& Rect,
                                    TGridDrawState DrawState) {
    TStringGrid& grid = BrowLogbuch.Grid;
    const bool header = ARow < grid.FixedRows();
    if (!header && ACol == 0 && FlagsInLogListOption) {
        DrawQsoListFlagCell(grid, ACol, ARow, Rect, FlagCache);
        return;
    }
    const std::string text = grid.Cells(ACol, ARow);
    const bool numberRight = !header && NumbersRightOption && AllDigits(text);
    const bool coloured = !grid.DefaultDrawing();
    // The classic look is the grid's own; only a number to the right needs the cell drawn anew.
    if (!coloured && !numberRight) return;
    TColor back, fore;
    const bool current = (DrawState & gdSelected) != 0 || ARow == grid.Row();
    if (!coloured) {
        back = current ? clHighlight : grid.Color();
        fore = current ? clHighlightText : clWindowText;
    } else if (header) {
        back = BrowLogbuch.IsSortColumn(ACol) ? ListCursorColour : ListHeaderColour;
        fore = ContrastTextColor(back);
    } else if (current) {
        back = ListCursorColour;
        fore = ContrastTextColor(back);
    } else {
        back = grid.Color();
        fore = BrowGridTextColour;
    }
    TCanvas& canvas = grid.Canvas();
    canvas.Brush = TBrush{back, bsSolid};
    canvas.FillRect(Rect);
    canvas.Font.Assign(grid.Font());
    canvas.Font.SetColor(fore);
    const int x = numberRight ? Rect.Right - 2 - canvas.TextWidth(text) : Rect.Left + 2;
    canvas.TextRect(Rect, x, Rect.Top + 2, text);
}

void TLogEingabeZX::BrowLogbuchBrowEnter() {
    btnLogbuchAendernClick(&btnLogbuchAendern);
}

void TLogEingabeZX::btnLogbuchAendernClick(TObject*) {
    if (!LowerListOpen || !BrowLogbuch.ReadCurrent()) return;
    // The list stays on the QSO the operator picked.
    LoadEntry(true, true);
}

void TLogEingabeZX::ShowLowerListCount(int32_t count) {
    const std::string text = std::to_string(count);
    lLogbucheintraege.SetCaption(text);
    if (!lLogbucheintraege.Visible()) lLogbuchCaption.SetCaption(KeptListCaption + "   " + text + " QSO");
}

void TLogEingabeZX::btnLogbuchLoeschenClick(TObject*) {
    if (!LowerListOpen) return;
    TRecordAside aside(*this);
    if (!BrowLogbuch.ReadCurrent()) return;
    const uint16_t kind = State.FileKind;
    std::string call, refKey;
    GetQsoField(1, 2, kind, call);
    QsoRefKey(1, kind, refKey);
    if (!AskYesNo("QSO " + call + " l\xF6schen?") || !FindQsoByRefKey(1, kind, refKey)) return;
    // The entry that was loaded from this QSO can no longer rewrite it: a save adds it anew.
    const bool loadedGoes = State.UpdateMode && refKey == State.LoadedRefKey;
    if (State.ListKind == QsoListSelected) {
        DeleteQso(1, kind, true);
        const bool deleted = DbShellStatus == 0;
        if (!deleted) ReportQsoNotDeleted();
        if (deleted && loadedGoes) State.LeaveChangeMode();
        PositionLowerListOnCurrent();
        BrowLogbuch.Refresh();
        // The logbook QSO behind the selected one goes too, when it is there.
        if (deleted && OpenQsoFileChecked(1, 1)) {
            if (FindQsoByRefKey(1, 1, refKey)) {
                StatisticsRemoveQso(0);
                DeleteQso(1, 1, false);
            }
            CloseQsoFileChecked(1, 1);
        }
        ShowLowerListCount(QsoCount(1, kind));
        return;
    }
    const int32_t number = QsoNumberOfRecord(kind);
    StatisticsRemoveQso(State.SelectedListFlag);
    DeleteQso(1, kind, true);
    if (DbShellStatus != 0) {
        // The QSO stays, and so does what it counts for.
        TNewEntityCounters counters{};
        StatisticsAddQso(State.SelectedListFlag, counters);
        ReportQsoNotDeleted();
        return;
    }
    if (loadedGoes) State.LeaveChangeMode();
    RemoveNetEntryOfDeletedQso(number);
    PositionLowerListOnCurrent();
    BrowLogbuch.Refresh();
    ShowLowerListCount(QsoCount(1, kind));
    // The QSO is gone; what the disk refused beside it (its counter, the net list) is still told.
    ReportNoRoomOnDisk();
    // The entry that shows the deleted QSO may go too.
    const std::string shown = TrimWhite(WithoutSlashedZeros(ecall.Text()));
    if (!shown.empty() && shown == TrimWhite(call) && AskYesNo("Eingabefenster auch l\xF6schen?")) {
        aside.Release();
        btnLEClearClick(&btnLEClear);
    }
}

void TLogEingabeZX::btnLogbuchEingangClick(TObject*) {
    if (State.ListKind != QsoListLogbook || !LowerListOpen) return;
    std::string loadedMark; // the new mark, when the QSO marked is the one loaded for changing
    {
        TRecordAside aside(*this);
        if (!BrowLogbuch.ReadCurrent()) return;
        std::string received, refKey;
        GetQsoField(1, 12, 1, received);
        QsoRefKey(1, 1, refKey);
        const char first = received.empty() ? '\0' : received[0];
        const bool set = first == 'J' || first == 'Y' || first == 'j' || first == 'y';
        if (set && !AskYesNo("QSLr auf \"N\" setzen?")) return;
        // The file is put back on the QSO the operator picked before it is rewritten.
        if (!FindQsoByRefKey(1, 1, refKey)) return;
        const std::string changed = set ? "N" : "J";
        // The QSO is written first: statistics that count a change the logbook does not hold would
        // stay wrong until the next rebuild. The old contribution goes out with the old mark in the
        // buffer.
        SetQsoField(1, 12, 1, changed);
        bool written;
        {
            TQsoChangesAtOnce atOnce(1, 1);
            UpdateQso(1, 1);
            written = DbShellStatus == 0;
        }
        SetQsoField(1, 12, 1, received);
        if (written) {
            StatisticsRemoveQso(0);
            SetQsoField(1, 12, 1, changed);
            TNewEntityCounters counters{};
            StatisticsAddQso(0, counters);
            if (State.UpdateMode && refKey == State.LoadedRefKey) loadedMark = changed;
        } else {
            ReportNotWritten(LangStr("Das QSO konnte nicht gespeichert werden.", "The QSO could not be saved."));
        }
        PositionLowerListOnCurrent();
        BrowLogbuch.Refresh();
    }
    if (!loadedMark.empty()) TakeFieldOfLoadedQso(12, loadedMark);
}

void TLogEingabeZX::btnLogbuchSucheClick(TObject*) {
    if (!LowerListOpen) return;
    TRecordAside aside(*this);
    QsoListBrowSearch(BrowLogbuch, State.ListKind);
}

void TLogEingabeZX::btnLogbuchSetupClick(TObject*) {
    if (!LowerListOpen) return;
    QsoListBrowSetup(BrowLogbuch, State.ListKind);
}

void TLogEingabeZX::btnLogbuchZoomClick(TObject*) {
    TRecordAside aside(*this);
    try {
        std::unique_ptr<Tshowqsos> list = Tshowqsos::CreateForList(this, State.ListKind);
        // A QSO deleted there leaves the net, and the entry loaded from it leaves change mode.
        if (const TBrowSimpleFunc deleteQso = list->BrowLog.OnDatensatz_Loeschen)
            list->BrowLog.OnDatensatz_Loeschen = [this, deleteQso] {
                const uint16_t kind = State.FileKind;
                std::string refKey;
                QsoRefKey(1, kind, refKey);
                const int32_t number = QsoNumberOfRecord(kind);
                if (!deleteQso()) return false;
                if (State.UpdateMode && refKey == State.LoadedRefKey) State.LeaveChangeMode();
                RemoveNetEntryOfDeletedQso(number);
                return true;
            };
        list->SetWindowState(wsMaximized);
        list->ShowModal();
    } catch (const std::exception&) {
        // The list has told the operator; the entry goes on.
    }
    // The list and its count show what the window left.
    if (LowerListOpen) {
        BrowLogbuch.Refresh();
        ShowLowerListCount(QsoCount(1, State.FileKind));
    }
}

std::string TLogEingabeZX::BrowLogbuchSuchFeld2KeyStr() {
    int day = 0, month = 0, year = 0;
    DecodeDayNumber(UtcTodayDayNumber(), day, month, year);
    return LowerListSearchKey(BrowLogbuch.GetKeyNr(), BrowLogbuch.SearchEdit.Text(), year);
}
