// The commands of the entry window's lower QSO list: change, delete, the QSL-received mark, search,
// columns and the full list, and the quick search by call or date.
#include "entry/logeingabe.h"

#include "core/messages.h"
#include "datafiles/logbuch.h"
#include "engine/dbfile.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "entry/typingaids.h"
#include "stats/qsolistbrow.h"
#include "stats/showqsos.h"
#include "stats/statupkeep.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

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
    // The operator's sort choice is kept with the column widths in the logbook at once.
    const TNotifyEvent sortChange = BrowLogbuch.SortCombo.OnChange;
    BrowLogbuch.SortCombo.OnChange = [this, sortChange](TObject* sender) {
        if (sortChange) sortChange(sender);
        if (LowerListOpen) QsoListBrowClose(BrowLogbuch, State.ListKind, false, ListText);
    };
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
    std::string call;
    GetQsoField(1, 2, kind, call);
    if (!AskYesNo("QSO " + call + " l\xF6schen?")) return;
    std::string refKey;
    QsoRefKey(1, kind, refKey);
    if (State.ListKind == QsoListSelected) {
        DeleteQso(1, kind, true);
        const bool deleted = DbShellStatus == 0;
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
    if (DbShellStatus != 0) return;
    RemoveNetEntryOfDeletedQso(number);
    PositionLowerListOnCurrent();
    BrowLogbuch.Refresh();
    ShowLowerListCount(QsoCount(1, kind));
    // The entry that shows the deleted QSO may go too.
    const std::string shown = TrimWhite(WithoutSlashedZeros(ecall.Text()));
    if (!shown.empty() && shown == TrimWhite(call) && AskYesNo("Eingabefenster auch l\xF6schen?")) {
        aside.Release();
        btnLEClearClick(&btnLEClear);
    }
}

void TLogEingabeZX::btnLogbuchEingangClick(TObject*) {
    if (State.ListKind != QsoListLogbook || !LowerListOpen) return;
    TRecordAside aside(*this);
    if (!BrowLogbuch.ReadCurrent()) return;
    std::string received;
    GetQsoField(1, 12, 1, received);
    const char first = received.empty() ? '\0' : received[0];
    const bool set = first == 'J' || first == 'Y' || first == 'j' || first == 'y';
    if (set && !AskYesNo("QSLr auf \"N\" setzen?")) return;
    const std::string changed = set ? "N" : "J";
    // The QSO is written first: statistics that count a change the logbook does not hold would stay
    // wrong until the next rebuild. The old contribution goes out with the old mark in the buffer.
    SetQsoField(1, 12, 1, changed);
    UpdateQso(1, 1);
    const bool written = DbShellStatus == 0;
    SetQsoField(1, 12, 1, received);
    if (written) {
        StatisticsRemoveQso(0);
        SetQsoField(1, 12, 1, changed);
        TNewEntityCounters counters{};
        StatisticsAddQso(0, counters);
    }
    PositionLowerListOnCurrent();
    BrowLogbuch.Refresh();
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
        list->SetWindowState(wsMaximized);
        list->ShowModal();
    } catch (const std::exception&) {
        // The list has told the operator; the entry goes on.
    }
}

std::string TLogEingabeZX::BrowLogbuchSuchFeld2KeyStr() {
    int day = 0, month = 0, year = 0;
    DecodeDayNumber(UtcTodayDayNumber(), day, month, year);
    return LowerListSearchKey(BrowLogbuch.GetKeyNr(), BrowLogbuch.SearchEdit.Text(), year);
}
