// The net list panel "Runde" of the entry window: the browser over QV3RU, its button bar and the
// calls that the save, the logbook list and "Beenden" make into the net.
#include "entry/logeingabe.h"

#include "core/messages.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/numkeys.h"
#include "entry/netlist.h"
#include "stats/qsolistbrow.h"

#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int NetBarHeight = 40;
constexpr int NetCaptionHeight = 20;
constexpr int NetButtonWidth = 80;
constexpr int NetCountWidth = 90; // "Teilnehmer:" and the count below it

// The logbook's record buffer holds the entry while the net reads other QSOs: put it aside and
// back, and the logbook back on the loaded QSO.
class TEntryRecordAside {
public:
    explicit TEntryRecordAside(TLogEingabeZX& window) : Window(window) {
        Window.TakeFieldsIntoRecord();
        TempSaveQsoRecord(Window.State.FileKind);
    }
    ~TEntryRecordAside() {
        if (Window.State.UpdateMode) FindQsoByRefKey(1, Window.State.FileKind, Window.State.CurrentRefKey);
        TempRestoreQsoRecord(Window.State.FileKind);
        Window.ShowRecordInFields();
    }
    TEntryRecordAside(const TEntryRecordAside&) = delete;
    TEntryRecordAside& operator=(const TEntryRecordAside&) = delete;

private:
    TLogEingabeZX& Window;
};

// Says so when a sign-off could not write its QSO (a 0 among the numbers signed off), when a QSO was
// signed off but its entry could not be taken out of the net list (entryStayed), or when the net list
// itself found no room.
void ReportSignOffNotWritten(const std::vector<int32_t>& numbers, bool kept, bool entryStayed) {
    if (std::find(numbers.begin(), numbers.end(), 0) != numbers.end()) {
        ReportNotWritten(
            kept ? LangStr("Das QSO konnte nicht gespeichert werden.", "The QSO could not be saved.")
                 : LangStr("Das QSO konnte nicht gel\xF6scht werden.", "The QSO could not be deleted."));
        return;
    }
    if (entryStayed) {
        ReportNotWritten(
            LangStr("Das QSO ist abgemeldet, steht aber noch in der Runde; \"Abmelden\" nimmt es "
                    "heraus, seine Endzeit bleibt.",
                    "The QSO is signed off but still in the net; \"Abmelden\" takes it out and "
                    "keeps its end time."));
        return;
    }
    ReportNoRoomOnDisk();
}

} // namespace

bool TLogEingabeZX::BuildNetListPanel() {
    browRunde.SetName("browRunde");
    browRunde.TitlePanel.SetVisible(false);
    browRunde.CloseButton2.SetVisible(false);
    panelRundeunten.SetName("panelRundeunten");
    panelRundeunten.SetBevelOuter(bvNone);
    bevelRunde.SetName("bevelRunde");
    lTeilnehmer.SetName("lTeilnehmer");
    lTeilnehmer.SetTag(NoHighlightTag);
    lTeilnehmer.SetCaption("Teilnehmer:");
    lRundeEintraege.SetName("lRundeEintraege");
    lRundeEintraege.SetTag(NoHighlightTag);
    struct TNetButton {
        TButton* Button;
        const char* Name;
        const char* Caption;
        void (TLogEingabeZX::*Click)(TObject*);
    };
    const TNetButton buttons[] = {
        {&btnRundeNeu, "btnRundeNeu", "Neu", &TLogEingabeZX::btnRundeNeuClick},
        {&btnRundeAendern, "btnRundeAendern", "\xC4ndern", &TLogEingabeZX::btnRundeAendernClick},
        {&btnRundeAbmelden, "btnRundeAbmelden", "Abmelden", &TLogEingabeZX::btnRundeAbmeldenClick},
        {&btnRundeAlleAbmelden, "btnRundeAlleAbmelden", "alle abmelden",
         &TLogEingabeZX::btnRundeAlleAbmeldenClick},
    };
    for (const TNetButton& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->SetBounds(0, 7, NetButtonWidth, 26);
        b.Button->OnClick = BindEvent(this, b.Click);
        PopupRunde.Add(b.Caption, BindEvent(this, b.Click));
    }

    browRunde.OnBuildRow = [](RowRec& row) {
        if (row.Strings.empty()) row.Strings.resize(1);
        row.Strings[0] = RoundBuffer != nullptr ? NetRowText(RoundBuffer) : std::string();
    };
    browRunde.OnSetHeaderFooter = [this] {
        browRunde.SetHeaderFooter(NetHeaderText(), "", std::array<uint8_t, 50>{}, std::array<uint8_t, 50>{});
    };
    browRunde.OnInitSortList = [this] {
        browRunde.SortCombo.ClearItems();
        for (const char* name : {"Call", "Zeit", "Name"})
            browRunde.SortCombo.AddItem(name);
    };
    browRunde.OnSortList2Key = [](int index, std::string& lowKey, std::string& highKey) {
        lowKey.clear();
        highKey.clear();
        return index + 1;
    };
    browRunde.OnBrowDoppelKlick = [this] { btnRundeAendernClick(&btnRundeAendern); };
    // The same commands on the right mouse button.
    browRunde.Grid.OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
        if (button != mbRight) return;
        const QPoint at = browRunde.Grid.Handle()->mapToGlobal(QPoint(x, y));
        PopupRunde.Popup(at.x(), at.y());
    };
    paneluntenrechtsRunde.OnResize = [this](TObject*) { LayoutNetListPanel(); };
    return true;
}

bool TLogEingabeZX::NetActive() const {
    return NetListMode();
}

void TLogEingabeZX::LayoutNetListPanel() {
    const int width = paneluntenrechtsRunde.Width();
    const int height = paneluntenrechtsRunde.Height();
    lCaptionRunde.SetBounds(6, 3, width - 12, 14);
    browRunde.SetBounds(0, NetCaptionHeight, width, std::max(0, height - NetCaptionHeight - NetBarHeight));
    panelRundeunten.SetBounds(0, std::max(0, height - NetBarHeight), width, NetBarHeight);
    // "alle abmelden" at the right edge, each further button directly to the left of the one before.
    bevelRunde.SetBounds(0, 0, width, NetBarHeight);
    // Each button as wide as its caption needs. Where the bar has no room left for the count, the
    // count goes up into the title line.
    const std::pair<TButton*, int> buttons[] = {
        {&btnRundeAlleAbmelden, 110}, {&btnRundeAbmelden, 80}, {&btnRundeAendern, 64}, {&btnRundeNeu, 44}};
    constexpr int wanted = 110 + 80 + 64 + 44 + 3;
    NetCountInTitle = width < wanted + NetCountWidth + 5;
    int right = width - 5;
    for (const auto& [button, natural] : buttons) {
        right -= natural;
        button->SetBounds(right, 7, natural, 26);
        right -= 1;
    }
    // At the height of the logbook list's "Einträge:", the count below at the same left edge.
    const int labelTop = lLogEintraege.Visible() ? lLogEintraege.Top() : 4;
    lTeilnehmer.SetBounds(4, labelTop - 8, NetCountWidth - 4, 14);
    lRundeEintraege.SetBounds(4, labelTop + 6, NetCountWidth - 4, 14);
    lTeilnehmer.SetVisible(!NetCountInTitle);
    lRundeEintraege.SetVisible(!NetCountInTitle);
    ShowNetCount();
}

void TLogEingabeZX::ShowNetCount() {
    const std::string count = std::to_string(NetEntryCount());
    lRundeEintraege.SetCaption(count);
    lCaptionRunde.SetCaption(NetCountInTitle ? "Runde        Teilnehmer: " + count : "Runde");
}

void TLogEingabeZX::ShowNetListPanel() {
    LayoutNetListPanel();
    if (RoundFile == nullptr) return;
    if (!NetListOpen) {
        try {
            NetListOpen = browRunde.OpenOnFile(RoundFile, 2, 0, 0, "", "");
        } catch (const std::exception&) {
            // The panel told the operator; the entry works without the net list.
            NetListOpen = false;
        }
    }
    ShowNetCount();
    if (NetListOpen) browRunde.FirstPage();
}

void TLogEingabeZX::NetListUpdate() {
    UpdateNetAfterSave();
}

void TLogEingabeZX::UpdateNetAfterSave() {
    if (!NetActive() || RoundFile == nullptr) return;
    // Key 1 (the call) is unique: a second QSO with a call already in the net stays out of it.
    if (!UpdateNetEntryOfQso(State.FileKind))
        ShowInfo("Das Rufzeichen " + GetEntryField(2) + " ist bereits in der Runde.");
    ShowNetCount();
    if (NetListOpen) browRunde.Refresh();
}

void TLogEingabeZX::RemoveNetEntryOfDeletedQso(int32_t qsoNumber) {
    if (State.ListKind != QsoListLogbook) return;
    RemoveNetEntry(qsoNumber);
    ShowNetCount();
    if (NetActive() && NetListOpen) browRunde.Refresh();
}

void TLogEingabeZX::SignOffNetOnClose() {
    if (State.ListKind != QsoListLogbook || NetEntryCount() < 1) return;
    if (!AskYesNo("Runde abmelden?")) return;
    std::vector<int32_t> numbers;
    {
        TEntryRecordAside aside(*this);
        numbers = SignOffAllNetEntries(true, State.SelectedListFlag);
    }
    ReportSignOffNotWritten(numbers, true, NetEntryCount() > 0);
}


void TLogEingabeZX::FollowSignOffOfLoadedQso(const std::vector<int32_t>& numbers, bool kept) {
    if (!State.UpdateMode) return;
    const auto loaded = [&](int32_t number) {
        return number > 0 && LongToKey5(number) == State.LoadedRefKey;
    };
    if (std::none_of(numbers.begin(), numbers.end(), loaded)) return;
    const uint16_t kind = State.FileKind;
    std::string end;
    bool found = false;
    if (kept) {
        TakeFieldsIntoRecord();
        TempSaveQsoRecord(kind);
        found = FindQsoByRefKey(1, kind, State.LoadedRefKey);
        if (found) GetQsoField(1, 37, kind, end);
        TempRestoreQsoRecord(kind);
    }
    // A QSO deleted by the sign-off is stored anew by the next save, as after "Löschen".
    if (!found) {
        State.LeaveChangeMode();
        return;
    }
    TakeFieldOfLoadedQso(37, end);
}

void TLogEingabeZX::btnRundeNeuClick(TObject*) {
    btnLogbuchNeuClick(&btnLogbuchNeu);
}

void TLogEingabeZX::btnRundeAendernClick(TObject*) {
    if (!NetListOpen || browRunde.FetchCurrent() != 0) return;
    const int32_t number = ReadNetEntry(RoundBuffer).QsoNumber;
    if (!FindQsoByRefKey(1, 1, LongToKey5(number))) return;
    // The logbook list on that QSO; its "Ändern" loads it for changing.
    if (LowerListOpen && BrowLogbuch.IsActive()) PositionLowerListOnCurrent();
    btnLogbuchAendern.Click();
}

void TLogEingabeZX::btnRundeAbmeldenClick(TObject*) {
    if (!NetListOpen || browRunde.FetchCurrent() != 0) return;
    int32_t number = 0;
    const int32_t before = NetEntryCount();
    {
        TEntryRecordAside aside(*this);
        number = SignOffNetEntry(true, State.SelectedListFlag);
    }
    ReportSignOffNotWritten({number}, true, NetEntryCount() >= before);
    FollowSignOffOfLoadedQso({number}, true);
    ShowNetCount();
    browRunde.Refresh();
    if (LowerListOpen) BrowLogbuch.Refresh();
}

void TLogEingabeZX::btnRundeAlleAbmeldenClick(TObject*) {
    const bool keep = AskYesNo("Eintr\xE4ge im Log speichern?");
    std::vector<int32_t> numbers;
    {
        TEntryRecordAside aside(*this);
        numbers = SignOffAllNetEntries(keep, State.SelectedListFlag);
    }
    ReportSignOffNotWritten(numbers, keep, NetEntryCount() > 0);
    FollowSignOffOfLoadedQso(numbers, keep);
    ShowNetCount();
    if (NetListOpen) browRunde.Refresh();
    if (LowerListOpen) BrowLogbuch.Refresh();
}
