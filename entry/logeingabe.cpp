// The QSO entry window: creation, loading an entry, the clock and caption, destruction, and the
// operations the lookup and save routines reach through TEntryHost.
#include "entry/logeingabe.h"

#include "components/locator.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "entry/calllist.h"
#include "entry/calllookup.h"
#include "entry/clusterpanel.h"
#include "entry/entrylayout.h"
#include "entry/fieldchecks.h"
#include "entry/refpickers.h"
#include "platform/vcl/beep.h"
#include "platform/vcl/cursors.h"
#include "stats/qsolistbrow.h"

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// Creates the QSO entry window, fills it with a new or stored QSO, arranges its panels and puts
// its settings away at the end. RunQsoEntry builds the window, points the global below at it and
// shows it modally. FormCreate opens the QSO file and the lower list before LoadEntry prepares the
// record. Entry data passes through that record: TakeFieldsIntoRecord collects what was typed and
// ShowRecordInFields displays the result, so a handler must collect before it changes fields.
// ApplyLowerChoice decides which lower panels show, and LayoutLowerArea gives them their places.
// Window settings live in the project record, which FormDestroy completes and writes before it
// closes the QSO file.
TLogEingabeZX* LogEingabeZX = nullptr;

namespace {

// Byte offsets of the project record that the window reads and writes.
constexpr size_t ProjSortKeyLogbook = 2370;
constexpr size_t ProjSortKeySelected = 2371;
constexpr size_t ProjPresetLocator = 3418;
constexpr size_t ProjPresetToday = 3533;
constexpr size_t ProjPresetNow = 3534;
constexpr size_t ProjDuration = 3535;
constexpr size_t ProjSatellite = 3822;
constexpr size_t ProjPagesLowerRight = 3853;
constexpr size_t ProjSmallMapGlobe = 3854;
constexpr size_t ProjSwlMode = 3855;
constexpr size_t ProjSwlNoCarry = 3856;
constexpr size_t ProjWindowColour = 3857;
constexpr size_t ProjNoLocatorOffer = 3861;
constexpr size_t ProjStationPreset = 3864;
// Holds 1 for the call page, 2 notes, 3 station, 4 callbook and 5 for "Weitere". The page "Stat"
// is also stored as 5, told apart by a nonzero ProjStatOnPage. FormCreate and FormDestroy must
// keep the same numbering.
constexpr size_t ProjActivePage = 3867;
constexpr size_t ProjLayoutVariant = 4226;
constexpr size_t ProjListColour = 4227;
constexpr size_t ProjStatOnPage = 4238;
constexpr size_t ProjStatTab = 4237;
// Stores the index of comboUnten plus one, so that 0 can mean that nothing was stored. The net
// list, index 6, is stored as 7.
constexpr size_t ProjLowerChoice = 4836;
constexpr size_t ProjSmallPanel = 4838;
constexpr size_t ProjButtonFontSize = 3813;
constexpr size_t ProjButtonFontColour = 3817;

// Gives the record as raw bytes for the offsets above, which count from its start. The helpers
// below check no range, so an offset plus its value's length must lie inside the record. Changes
// stay in memory until the project is written.
uint8_t* ProjectBytes() {
    return reinterpret_cast<uint8_t*>(&ProjectRecord());
}
uint8_t ProjByte(size_t offset) {
    return ProjectBytes()[offset];
}
void SetProjByte(size_t offset, uint8_t value) {
    ProjectBytes()[offset] = value;
}
// The value is fetched from a byte address because offsets such as 3857 are odd; reading an
// int32_t there directly would be misaligned.
int32_t ProjLong(size_t offset) {
    return GetStoredLong(ProjectBytes() + offset);
}
std::string ProjString(size_t offset, int max) {
    return GetShortStr(ProjectBytes() + offset, max);
}

// Removes blanks only, not tabs. "  JO51 " has its first other character at 2 and its last at 5,
// which gives 5 - 2 + 1 = 4 characters. Text made of blanks alone must return early, since substr
// would throw on npos.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string UtcNowHHMM() {
    return FormatUtcNowTime("hh:mm");
}

// The small right-hand panel: 0 flag, 1 map, 2 satellites, 3 cluster.
void SwitchSmallPanel(TLogEingabeZX& w, uint8_t which) {
    // The flag panel has no button of its own. The null entry keeps both arrays on the same
    // numbers, and the loop over the buttons therefore starts at 1.
    TSpeedButton* buttons[] = {nullptr, &w.btnKleinKarte, &w.btnKleinSat, &w.btnKleinCluster};
    TPanel* panels[] = {&w.panelKleinFlagge, &w.panelKleinKarte, &w.panelKleinSat, &w.panelKleinCluster};
    // A stored number above 3, or one whose button is hidden, falls back to the flag. The range
    // test has to come first because it guards the array access behind it.
    if (which > 3 || (buttons[which] != nullptr && !buttons[which]->Visible())) which = 0;
    for (int i = 1; i <= 3; ++i)
        buttons[i]->SetDown(i == which);
    for (int i = 0; i <= 3; ++i)
        panels[i]->SetVisible(i == which);
    w.panelKleinLandInfo.SetVisible(false);
}

// The field numbers the net list keeps between QSOs, in the order of RoundKeep.
constexpr TQsoFieldNo RoundKeepFields[9] = {30, 29, 38, 42, 33, 34, 32, 18, 16};

} // namespace

// The state is filled before the controls are built, as the steps after it read the list kind, the
// layout variant and the change flag. A selected-QSO list works on file 2, any other kind on file
// 1. A stored layout variant above 2 is taken as 2.
TLogEingabeZX::TLogEingabeZX(TForm* owner, uint8_t listKind, bool updateMode, const std::string& listText,
                             bool changeWindow) {
    State.ListKind = listKind;
    State.UpdateMode = updateMode;
    State.ChangeWindow = changeWindow;
    StatPanel.ChangeWindow = changeWindow;
    State.SelectedListFlag = listKind == QsoListSelected ? 1 : 0;
    State.FileKind = listKind == QsoListSelected ? 2 : 1;
    ListText = listText.substr(0, 255);
    OwnerForm = owner;
    State.LayoutVariant = std::min<uint8_t>(ProjByte(ProjLayoutVariant), 2);
    State.StationCode.clear();
    BuildControls();
    BindHandlers();
    BindRigControl();
    DoCreate();
}

TLogEingabeZX::~TLogEingabeZX() {
    FormDestroy();
    // The panels made on first use go before the controls they sit on, also when the window ends
    // without being closed (the program ended while it was open).
    FreeEntryClusterPanel(*this);
    if (MapPanelFreeHook != nullptr) MapPanelFreeHook(*this);
    if (SatellitePanelFreeHook != nullptr) SatellitePanelFreeHook(*this);
    // The global is cleared only when it still points here, so the end of this window can't take
    // the pointer away from another one.
    if (LogEingabeZX == this) LogEingabeZX = nullptr;
}

bool TLogEingabeZX::EnterSaves() const {
    return ProjByte(4233) != 0;
}

// The choice is read from the project record at each call, so calling this again after the setting
// changed is enough to bring both captions up to date.
void TLogEingabeZX::CaptionSaveButtons() {
    btnSpeichern.SetCaption(EnterSaves() ? "Enter" : "F10");
    btnLEClear.SetCaption(EnterSaves() ? "ESC" : "F12");
}

// The title is padded to 60 characters so that date and time start at the same character in both
// kinds of window. UTCTimerTimer builds the text afresh at each tick.
std::string TLogEingabeZX::EntryCaption() const {
    const std::string title = State.ChangeWindow ? "Quorvante  QSO \xE4ndern" : "Quorvante  QSO-Eingabe";
    return PadStr(title, 60) + FormatUtcToday("dd.mm.yyyy") + "      " + UtcNowHHMM() + " UTC";
}

// The numbered steps depend on one another: the file is opened before the list, the list before
// LoadEntry, and the lower area is chosen after the entry is loaded. Loading stays set until
// LoadEntry ends. Created is set late, so resizes before that do nothing and the FormResize call
// at the end makes the first full layout.
void TLogEingabeZX::FormCreate(TObject*) {
    // 1
    State.Loading = true;
    lLocal.SetCaption("");
    CaptionSaveButtons();

    // 2: pages
    eMyStnBem.SetVisible(true);
    estn.SetMaxLength(2);
    estn.SetDataType(dtString);
    TLabel* memberLabels[] = {&lM1, &lM2, &lM3, &lM4, &lM5, &lM6};
    TkdEdit* members[] = {&eM1, &eM2, &eM3, &eM4, &eM5, &eM6};
    TLabel* logLabels[] = {&lL1, &lL2, &lL3, &lL4, &lL5, &lL6};
    TkdEdit* logs[] = {&eL1, &eL2, &eL3, &eL4, &eL5, &eL6};
    for (int i = 0; i < 6; ++i) {
        memberLabels[i]->SetVisible(MemberFieldVisible[i]);
        members[i]->SetVisible(MemberFieldVisible[i]);
        logLabels[i]->SetVisible(LogFieldVisible[i]);
        logs[i]->SetVisible(LogFieldVisible[i]);
    }
    ldok.SetCaption(Area1Caption);
    lLDK.SetCaption(Area2Caption);
    tabWeitere.SetTabVisible(true);
    tabWeitereRAC.SetCaption("CB-F8");
    // Number 5 selects "Weitere" here even when the statistics page was the last one shown;
    // FormShow then switches to "Stat" if ProjStatOnPage says so. A 0 is treated like the call
    // page.
    switch (ProjByte(ProjActivePage)) {
    case 0:
    case 1:
        pControlWeitere.SetActivePage(&tabCall);
        break;
    case 2:
        pControlWeitere.SetActivePage(&tabNotiz);
        break;
    case 3:
        pControlWeitere.SetActivePage(&tabStn);
        break;
    case 4:
        pControlWeitere.SetActivePage(&tabWeitereRAC);
        break;
    case 5:
        pControlWeitere.SetActivePage(&tabWeitere);
        break;
    default:
        break; // the designed page, "Stat"
    }

    // 3: own locator
    if (Trim(OwnLocator).empty()) {
        if (AskYesNo(
                "In den Programm-Optionen ist kein Locator angegeben. Wollen Sie jetzt diese Einstellungen "
                "\xE4ndern?") &&
            OpenSettingsDialogHook != nullptr)
            OpenSettingsDialogHook(*this);
    }
    // Read after the settings dialog, which may just have changed the locator. Only six characters
    // count. An empty logbook preset is filled without a question, and the comparison below then
    // finds both equal. A differing preset is replaced only after a yes, and only for the logbook
    // list while ProjNoLocatorOffer is 0.
    const std::string settingsLocator = OwnLocator.substr(0, 6);
    if (ProjString(ProjPresetLocator, 6).empty())
        PutShortStr(ProjectBytes() + ProjPresetLocator, 6, settingsLocator);
    // An empty settings locator is never offered: it would wipe the logbook's own.
    if (!Trim(settingsLocator).empty() && ProjString(ProjPresetLocator, 6) != settingsLocator &&
        State.ListKind == QsoListLogbook && ProjByte(ProjNoLocatorOffer) == 0 &&
        AskYesNo("In den Programm-Optionen ist ein anderer Locator angegeben als in der Logvorgabe. Soll die "
                 "Logvorgabe angepa\xDFt werden?"))
        PutShortStr(ProjectBytes() + ProjPresetLocator, 6, settingsLocator);

    // 4
    State.DxLocalTimeOffset = 100;
    State.DxCountryKey.clear();

    // 5: the owner's place
    if (OwnerForm != nullptr) {
        if (OwnerForm->WindowState() == wsMaximized) {
            SetBounds(0, 0, OwnerForm->Width(), OwnerForm->Height());
            // A change window shows itself in normal state anyway; maximising it first would leave
            // the state behind on some desktops and keep it open after saving.
            if (!State.ChangeWindow) SetWindowState(wsMaximized);
        } else {
            SetBounds(OwnerForm->Left(), OwnerForm->Top(), OwnerForm->Width(), OwnerForm->Height());
            SetWindowState(OwnerForm->WindowState());
        }
    }

    // 6: colours
    WindowColour = Color();
    // Later sources win: the window's own colour, then the coloured layout, then the colour stored
    // in the project record. A stored 0 means "not set", so plain black can't be chosen this way.
    if (ColouredLayoutOption && LayoutPreset == 1) WindowColour = PanelColour;
    if (ProjLong(ProjWindowColour) > 0) WindowColour = static_cast<TColor>(ProjLong(ProjWindowColour));
    SetColor(WindowColour);
    LowerListColour = RGB(0xFB, 0xFC, 0xD0);
    if (ProjLong(ProjListColour) > 0) LowerListColour = static_cast<TColor>(ProjLong(ProjListColour));

    // 7
    btndefault.SetBounds(0, 0, 1, 1);
    ClearQsoBackup();

    // 8: frequency pictures
    const std::string freqPicture = "#####," + std::string(std::min<int>(FreqDecimals, 9), '#');
    // Five places stand before the comma and FreqDecimals after it, nine at most. With 3 decimals
    // the mask is "#####,###"; a setting of 12 still gives nine.
    efreq1.SetPictureMask(freqPicture);
    efreq2.SetPictureMask(freqPicture);

    // 9: own call title
    for (TLabel* label : {&lCall, &lcall2, &lcall3})
        label->SetCaption(SlashZeros(OwnCall));

    // 10: slashed zeros and user field names
    for (TkdEdit* edit :
         {&ecall, &eqslvia, &eremarks, &eexcall, &edok, &eLDK, &eL1, &eL2,  &eL3, &eL4,  &eL5,
          &eL6,   &eM1,     &eM2,      &eM3,     &eM4,  &eM5,  &eM6, &eloc, &emf, &edig, &eagcw}) {
        edit->SlashedZero = SlashedZeroOption;
        // The edits that follow the option are also collected in this list. especial stays out of
        // it because its setting doesn't depend on the option, and ersts joins only under SWL
        // logging.
        SlashedZeroByOption.push_back(edit);
    }
    especial.SlashedZero = true; // the special field always types a slashed zero
    for (int i = 0; i < 6; ++i) {
        logLabels[i]->SetCaption(LogFieldNames[i]);
        memberLabels[i]->SetCaption(MemberFieldNames[i]);
    }

    // 11: SWL logging
    if (ProjByte(ProjSwlMode) != 0) {
        // For a listener ersts takes a worked station, hence the new caption and the slashed zero.
        // erstr is narrowed and eRSTwkd appears, while eutct is both hidden and disabled so that
        // it can't take the focus.
        lRSTs.SetCaption("WKD");
        ersts.SlashedZero = SlashedZeroOption;
        SlashedZeroByOption.push_back(&ersts);
        erstr.SetWidth(41);
        eRSTwkd.SetVisible(true);
        eRSTwkd.SetEnabled(true);
        lRSTwkd.SetVisible(true);
        eutct.SetVisible(false);
        eutct.SetEnabled(false);
        lutct.SetVisible(false);
        lutct.SetEnabled(false);
    }

    // 12
    SetCaption(EntryCaption());

    // 13
    State.FileKind = State.ListKind == QsoListSelected ? 2 : 1;
    // The file has to be open before the list and LoadEntry read from it. FormDestroy closes it by
    // the same State.FileKind, which must therefore not change while the window lives.
    OpenQsoFileChecked(1, State.FileKind);

    // 14: the lower list
    const TQsoListKind kind = State.ListKind;
    BrowLogbuch.OnBuildRow = [this, kind](RowRec& row) { QsoListBrowBuildRow(row, kind, ListText); };
    BrowLogbuch.OnSetHeaderFooter = [this, kind] { QsoListBrowSetHeaderFooter(BrowLogbuch, kind, ListText); };
    // The sort list (with LogCheck's query as fourth choice) is bound with the list's commands.
    BrowLogbuch.OnSortList2Key = [this, kind](int i, std::string& lo, std::string& hi) {
        // On the call key the list is limited by a key range: for DL1ABC it runs from "DL1ABC" to
        // "DL1ABC---". Under another key the range stays as it was given, and OnAcceptRow below
        // does the selecting.
        const int key = QsoListBrowSortList2Key(i, lo, hi, BrowLogbuch, kind);
        // The list stays on the call it shows, in whichever order the operator chooses.
        if (!LowerLowKey.empty() && key > 0 && key == LowerCallKey) {
            lo = LowerLowKey;
            hi = LowerLowKey + "---";
        }
        return key;
    };
    // Under another sort the call's QSOs are picked out by their records.
    BrowLogbuch.OnAcceptRow = [this](const std::string&, int32_t ref) {
        // Without a restricted call each row passes, and on the call key the range has already
        // done the work. Only the remaining sorts need the record numbers gathered by
        // CollectLowerCallRefs.
        if (LowerLowKey.empty() || BrowLogbuch.GetKeyNr() == LowerCallKey) return true;
        return LowerCallRefs.count(ref) > 0;
    };
    BrowLogbuch.OnBrowColWidths = [this, kind](int n) {
        // The stored widths come from narrower fonts: a column keeps at least its title's room.
        return LowerListColumnWidth(BrowLogbuch.Header, n, QsoListBrowColWidth(n, kind, ListText),
                                    BrowLogbuch.CharWidth);
    };
    try {
        std::string caption, count;
        // If opening throws, the flag ends up false. RestrictLowerList, PositionLowerListOnCurrent
        // and ShowQsoInLowerList then leave the list alone, and FormDestroy doesn't try to close
        // it.
        LowerListOpen = QsoListBrowOpen(BrowLogbuch, caption, count, kind, false);
        KeptListCaption = caption;
        lLogbuchCaption.SetCaption(caption);
        lLogbucheintraege.SetCaption(count);
    } catch (const std::exception&) {
        // The list reported its failure; the entry works without it.
        LowerListOpen = false;
    }
    BrowLogbuch.Grid.SetColor(LowerListColour);
    BindLowerListDrawing();

    // 15
    const std::string satellite = ProjString(ProjSatellite, 30);
    // A single blank counts as no satellite here. It is still not empty, so FormDestroy replaces
    // it with the current name, while an entirely empty field is left empty.
    if (!satellite.empty() && satellite != " ") CurrentSatelliteName = satellite;

    // 16
    btnLENotiz.SetVisible(!pControlWeitere.Visible());
    btnLECallbook.SetVisible(!pControlWeitere.Visible());
    BrowLogbuch.TitlePanel.SetVisible(false);
    BrowLogbuch.CloseButton2.SetVisible(false);

    // 17
    if (State.LayoutVariant == 1)
        ApplyCompactLayout();
    else if (State.LayoutVariant == 2)
        ApplyReducedLayout();

    // 19
    lLogEintraege.SetCaption("Log-Eintr\xE4ge:");
    btnLexikon.SetVisible(true);

    // 20
    LoadEntry(State.UpdateMode, false);

    // 21
    if (State.LayoutVariant == 2) SetProjByte(ProjPagesLowerRight, 255);

    // 22: lower area
    if (State.ListKind == QsoListSelected) {
        comboUnten.SetItemIndex(0);
        comboUnten.SetEnabled(false);
    } else if (State.ChangeWindow) {
        // A change window shows the entry area alone. Index 5 hides the lower area, and the
        // disabled box keeps the operator from bringing it back.
        comboUnten.SetItemIndex(5);
        comboUnten.SetEnabled(false);
        panelUntenDarstellen.SetVisible(false);
    } else {
        int choice = 0;
        if (RememberWindowSettingsOption && ProjByte(ProjLowerChoice) > 0) {
            // Turns the stored number back into an index: 7 gives 6, the net list. A hidden lower
            // area (5) isn't restored, since the window would open without its list. Index 7
            // counts only while ProjPagesLowerRight is set, and a larger number falls back to 0.
            // The compact layout overrides all this with 3, the map.
            choice = ProjByte(ProjLowerChoice) - 1;
            if (choice == 5) choice = 0;
            if (choice == 7 && ProjByte(ProjPagesLowerRight) == 0) choice = 0;
            if (choice > 7) choice = 0;
        }
        if (State.LayoutVariant == 1) choice = 3;
        // The pages' entry comes with the first resize, later than this; without it the stored
        // choice would fall onto the net list.
        if (choice == 7 && comboUnten.Items().size() == 7) comboUnten.AddItem("QSO-Zusatzfenster");
        // The index is held to the last entry of the box, so a choice the box doesn't offer can't
        // select a line beyond its end.
        comboUnten.SetItemIndex(std::min<int>(choice, static_cast<int>(comboUnten.Items().size()) - 1));
    }
    ApplyLowerChoice(comboUnten.ItemIndex());

    // 23
    if (!State.UpdateMode) ClearQsoRecord(1, State.FileKind);

    // 24
    tabWeitereRAC.SetTabVisible(!CallbookPath.empty());

    // 25: the map switches come with the map panels.
    if (!RememberWindowSettingsOption) SetProjByte(ProjSmallMapGlobe, 0);

    // 26
    InitStatisticsPanel();
    // From here on FormResize does its work and UpdateStatisticsPanel no longer marks the
    // statistics as loading. The controls and the list must be complete by this point.
    Created = true;

    // 27
    if (State.ChangeWindow) {
        btnLEClear.SetVisible(false);
        btnLog.SetVisible(false);
    }

    // 29
    panelCAT.SetVisible(!State.UpdateMode && State.ListKind == QsoListLogbook);
    if (CatAutoStartOption && panelCAT.Visible()) btnCATanClick(this);

    // 30
    ModeList.assign(ModePickList.begin(), ModePickList.end());
    // The edits keep the addresses of these member lists. FormDestroy therefore sets both pointers
    // to null before it empties the lists.
    eMode.CompletionList = &ModeList;
    eCounty.CompletionList = &CountyList;

    FormResize(this);
}

// Decides first whether the pages are visible, because the button bar and the lower area are laid
// out by that. Above 1100 pixels the pages always stand beside the entry area. At 1050 they do so
// only while ProjPagesLowerRight is 0, and at 1000 or less they don't.
void TLogEingabeZX::FormResize(TObject*) {
    if (!Created) return;
    // The pages stand beside the entry area only on wide windows; otherwise they open as a dialog
    // or, chosen below, in the lower right.
    const bool wide = Width() > 1100 || (Width() > 1000 && ProjByte(ProjPagesLowerRight) == 0);
    // The box starts with seven entries, so the test for 7 adds the eighth only once, however
    // often the window is resized.
    if (!wide && comboUnten.Items().size() == 7) comboUnten.AddItem("QSO-Zusatzfenster");
    pControlWeitere.SetVisible(wide || comboUnten.ItemIndex() == 7);
    panelOben.SetWidth(ClientWidth());
    panelButtons.SetWidth(ClientWidth());
    ScaleEntryLayout();
    LayoutButtonBar();
    LayoutLowerArea();
    UpdateSidePanels(false);
    ApplyEntryFonts();
    FitPageLabels();
}

// With changeMode the QSO already lies in the record buffer and is only completed with lookups;
// otherwise the buffer is cleared and filled with presets. keepListPosition matters for a new
// entry only: it leaves the lower list where it is. Both ways end with a copy of the record, the
// Loaded values and a fresh display.
void TLogEingabeZX::LoadEntry(bool changeMode, bool keepListPosition) {
    // 1..4: common start
    HeldDateText.clear();
    HeldStartText.clear();
    HeldEndText.clear();
    panelCAT.SetVisible(!changeMode && State.ListKind == QsoListLogbook);
    State.SpotTaken = false;
    if (State.ListKind != QsoListSelected) {
        const std::string count = Trim(std::to_string(QsoCount(1, 1)));
        lLogbucheintraege.SetCaption(count);
        // When the count has no visible label it is joined to the caption. Starting from
        // KeptListCaption each time keeps earlier counts from piling up in the text.
        if (!lLogbucheintraege.Visible())
            lLogbuchCaption.SetCaption(KeptListCaption + "   " + count + " QSO");
    }
    if (CallListFile != nullptr) CallListFile->ClearRecord();
    if (CallDataFile != nullptr) CallDataFile->ClearRecord();
    State.ClearLookupNames();
    State.BandText.clear();
    btnLENotiz.Font().SetColor(
        ProjLong(ProjButtonFontSize) > 0 ? static_cast<TColor>(ProjLong(ProjButtonFontColour)) : clBlack);

    const uint16_t kind = State.FileKind;
    if (!changeMode) {
        State.UpdateMode = false;
        if (!keepListPosition && LowerListOpen) {
            // The call's limits must go before the sort is applied, because the list's callbacks
            // read them; otherwise the new entry would still show only the QSOs of the last call.
            // LowerSortIndex counts from 1, the box from 0.
            LowerLowKey.clear();
            LowerCallRefs.clear();
            BrowLogbuch.SortCombo.SetItemIndex(LowerSortIndex - 1);
            ApplyBrowSort(BrowLogbuch);
            BrowLogbuch.SetKeyRange("", "");
            // The first sort choice goes to the newest QSO by date; the others stay on their QSO.
            int status = 0;
            if (LowerSortIndex == 1) {
                LastQsoBySort(1, 2, kind);
                status = DbShellStatus;
            } else {
                status = BrowLogbuch.FetchCurrent();
            }
            if (status == 0)
                PositionLowerListOnCurrent();
            else
                BrowLogbuch.LastPage();
        }
        // The record is cleared only after the list has been positioned, since
        // PositionLowerListOnCurrent builds its key from the QSO just read. Clearing earlier would
        // leave it an empty record to look for.
        ClearQsoRecord(1, kind);
        SetEntryField(1, FormatDatePicture("dd.mm.yyyy", -1));
        SetEntryField(13, " ");
        SetEntryField(12, " ");
        SetEntryField(28, FormatTimePicture("hh:mm", -1));
        SetEntryField(37, FormatTimePicture("hh:mm", -1));
        if (CallListFile != nullptr) CallListFile->ClearRecord();

        // Presets of the logbook.
        if (ProjByte(ProjPresetToday) != 0) SetEntryField(1, FormatUtcToday("dd.mm.yyyy"));
        if (ProjByte(ProjPresetNow) != 0) {
            const std::string start = UtcNowHHMM();
            SetEntryField(28, start);
            const int duration = ProjByte(ProjDuration);
            // A preset duration fills the end time: a start of 14:50 and 15 minutes give 15:05. A
            // duration of 0 or above 98 means no preset, and in the net list the end is left open.
            if (!NetListMode() && duration >= 1 && duration <= 98) {
                const TTimeOfDay end = AddHoursMinutes(ParseTimeSeconds("hh:mm", start), 0, duration);
                SetEntryField(37, FormatTimePicture("hh:mm", end));
            }
        }

        // Station preset.
        State.StationCode.clear();
        eMyStnBem.SetText("");
        const std::string stationPreset = ProjString(ProjStationPreset, 2);
        if (!stationPreset.empty()) {
            // The code is padded to two characters before the lookup. If the station can't be
            // read, its fields stay unfilled but the code remains set.
            State.StationCode = PadStr(stationPreset, 2);
            TStationData station;
            if (ReadStationData(State.StationCode, station)) {
                SetEntryField(34, station.Transceiver);
                SetEntryField(33, station.Antenna);
                SetEntryField(32, station.Power);
                eMyStnBem.SetText(station.Remark);
            }
        }

        // Values kept from the last net QSO are put in after the station preset, so for
        // transceiver, antenna and power (34, 33, 32) they win over it. RoundKeep has to stay in
        // the order of RoundKeepFields.
        if (NetListMode())
            for (int i = 0; i < 9; ++i)
                SetEntryField(RoundKeepFields[i], State.RoundKeep[i]);
        PendingStartValues = StartValuesAll;

        // SWL logging: the reverse direction of the last QSO.
        const TSwlCarry& carry = State.SwlCarry;
        // After "A worked B" the next entry starts as "B worked A": the partner goes into field 2
        // and the former call into field 45. The carried values overwrite the presets above. The
        // lookup comes last because the call must be in the record by then.
        if (ProjByte(ProjSwlMode) != 0 && !carry.PartnerCall.empty() && ProjByte(ProjSwlNoCarry) == 0) {
            SetEntryField(2, carry.PartnerCall);
            SetEntryField(45, carry.Call);
            SetEntryField(1, FormatDatePicture("dd.mm.yyyy", carry.Date));
            SetEntryField(44, FormatTimePicture("hh:mm:ss", carry.Start));
            SetEntryField(31, carry.RstWorked);
            SetEntryField(48, carry.RstReceived);
            SetEntryField(18, RealToStr(carry.Frequency));
            SetEntryField(41, RealToStr(carry.RxFrequency));
            SetEntryField(16, carry.Mode);
            SetEntryField(35, carry.Satellite);
            SetEntryField(29, carry.Comment);
            SetEntryField(38, carry.Special);
            SetEntryField(42, carry.OwnLocator);
            SetEntryField(33, carry.Antenna);
            SetEntryField(34, carry.Transceiver);
            SetEntryField(32, carry.Power);
            LookUpCallData(*this, LookupLoading, false, true);
        }

        State.LastLookedUpCall.clear();
        State.RememberedDate = 0;
        if (PrefixFile != nullptr) PrefixFile->ClearRecord();
        SetMainPrefixRecord(TPrefixRecord{});
    } else {
        State.UpdateMode = true;
        // The key identifies the QSO even after the lower list has read others into the buffer. It
        // is taken first, before the lookups below do their work.
        QsoRefKey(1, kind, State.CurrentRefKey);
        std::string homeCall;
        GetCallsignPart(GetEntryField(2), CallPartHome, homeCall);
        State.BaseCallKey = PadStr(homeCall, 14);
        // If the call can neither be read nor added, the call-list record is emptied, so the
        // lookup that follows can't use data left from another call.
        if (!homeCall.empty() && !ReadOrAddCallListRecord(homeCall) && CallListFile != nullptr)
            CallListFile->ClearRecord();
        LookUpCallData(*this, LookupLoading, false, false);
        State.LastLookedUpCall = GetEntryField(2);

        // Distance and bearing from the own locator.
        std::string locator = GetEntryField(6);
        // Field 49 steps in when field 6 is empty, and six characters are used. A bare "JO51"
        // counts as no locator, while "JO51AB" is measured. The own position comes from field 42,
        // then the logbook preset, then the settings. Without a usable locator all three results
        // stay 0.
        if (locator.empty()) locator = GetEntryField(49);
        locator = Trim(locator.substr(0, 6));
        State.DxDistance = State.DxBearing = State.DxThird = 0;
        if (!locator.empty() && locator != "JO51") {
            std::string own = Trim(GetEntryField(42));
            if (own.empty()) own = ProjString(ProjPresetLocator, 6);
            if (own.empty()) own = OwnLocator;
            LocatorDistance(own, locator, State.DxDistance, State.DxBearing, State.DxThird);
        }

        // The station whose equipment the QSO names.
        if (StationFile != nullptr) {
            const std::string trx = GetEntryField(34), ant = GetEntryField(33), pwr = GetEntryField(32);
            // Goes through the stations in the order of key 1 and takes the first whose
            // transceiver, antenna and power all equal the QSO's. Two stations with the same
            // equipment thus yield the earlier one. Without a match, or with a blank code,
            // State.StationCode keeps its value.
            StationFile->ReadFirst(1);
            while (DbShellStatus == 0) {
                TStationData station;
                const std::string code = GetShortStr(StationBuffer + 4, 2);
                if (ReadStationData(code, station) && station.Transceiver == trx && station.Antenna == ant &&
                    station.Power == pwr) {
                    if (!Trim(code).empty()) State.StationCode = code;
                    break;
                }
                StationFile->ReadNext(1);
            }
        }
    }

    // Common end.
    SaveQsoRecordCopy(kind);
    // The Loaded values are taken after all presets and carried fields, so they describe the entry
    // as it is first shown. The callbook lookup further down runs later, and nothing it changes is
    // part of them.
    State.LoadedCall = GetEntryField(2);
    State.LoadedDate = ParseDayNumber("dd.mm.yyyy", GetEntryField(1));
    State.LoadedTime = ParseTimeSeconds("hh:mm:ss", GetEntryField(44));
    QsoRefKey(1, kind, State.LoadedRefKey);
    State.NewLdkMark.clear();
    State.NewDxccMark.clear();
    State.NewDokMark.clear();
    State.NewIotaMark.clear();
    State.LocatorNew = State.StateNew = State.CountyNew = false;
    lLocNeu.SetVisible(false);
    lStateNeu.SetVisible(false);
    lCountyNeu.SetVisible(false);
    ShowRecordInFields();
    ClearCallbookPage();
    if (changeMode && State.ListKind != QsoListSelected) {
        CallbookLookupForEntry();
        ShowRecordInFields();
    }
    State.Loading = false;
    UpdateSidePanels(true);
    if (ecall.Enabled() && ecall.Visible()) ecall.SetFocus();
}

// F2: the QSO happens now. The entity is resolved again when the date moved away from the one it
// was resolved for.
void TLogEingabeZX::btnDatumClick(TObject* Sender) {
    btnDatumMouseDown(Sender);
    // What was typed goes into the record first; otherwise ShowRecordInFields at the end would
    // replace it with the old contents. The new date must also be in the record before
    // ResolveEntityForDate runs.
    TakeFieldsIntoRecord();
    const std::string start = UtcNowHHMM();
    SetEntryField(1, FormatUtcToday("dd.mm.yyyy"));
    SetEntryField(28, start);
    const int duration = ProjByte(ProjDuration);
    if (!NetListMode() && duration >= 1 && duration <= 98)
        SetEntryField(
            37, FormatTimePicture("hh:mm", AddHoursMinutes(ParseTimeSeconds("hh:mm", start), 0, duration)));

    ResolveEntityForDate(true);
    ShowRecordInFields();
    if (ersts.Enabled() && ersts.Visible()) ersts.SetFocus();
}

void TLogEingabeZX::FormShow(TObject*) {
    if (!FirstShowDone) {
        FirstShowDone = true;
        // The selected-QSO list has neither satellites nor cluster, whatever was stored.
        if (State.ListKind == QsoListSelected) {
            // The stored choice itself is reset, and the hidden buttons make SwitchSmallPanel
            // refuse both panels as well.
            if (ProjByte(ProjSmallPanel) == 2 || ProjByte(ProjSmallPanel) == 3)
                SetProjByte(ProjSmallPanel, 0);
            btnKleinSat.SetVisible(false);
            btnKleinCluster.SetVisible(false);
        }
        if (!RememberWindowSettingsOption) SetProjByte(ProjSmallPanel, 0);
        // The small panel of last time; closing stores whichever button is down.
        if (State.LayoutVariant != 2) SwitchSmallPanel(*this, ProjByte(ProjSmallPanel));
        // The maps chosen before could not be drawn while the window was hidden.
        if (MapPanelHook != nullptr) MapPanelHook(*this);
    }
    // The statistics stay on the page "Stat" where they were shown when the window closed.
    if (ProjByte(ProjActivePage) == 5 && ProjByte(ProjStatOnPage) != 0) {
        // FormCreate has selected "Weitere" for the number 5, which is put right here. The
        // statistics panel is moved onto the page only when the pages are visible.
        pControlWeitere.SetActivePage(&tabStat);
        if (pControlWeitere.Visible()) btnweitereStatanzeigenClick(nullptr);
    }
    if (OwnerForm != nullptr && !State.ChangeWindow) OwnerForm->SetVisible(false);
    StatPanel.SelectStoredTab(ProjByte(ProjStatTab));
    UpdateStatisticsPanel(false);
    if (State.ChangeWindow) {
        // The window leaves the maximised state before its height is set, so that it can shrink to
        // the entry area.
        SetWindowState(wsNormal);
        SetClientHeight(panelOben.Height());
    }
    SetScreenCursor(crDefault);
    if (ecall.Enabled() && ecall.Visible()) ecall.SetFocus();
}

void TLogEingabeZX::FormClose(TObject*, TCloseAction& Action) {
    // With this flag set UpdateStatisticsPanel returns at once, so nothing is worked out again for
    // a window that is going away.
    State.Closing = true;
    TimerCAT.SetEnabled(false);
    if (CatStopHook != nullptr) CatStopHook(*this);
    Action = caFree;
}

// Runs from the destructor while the controls still exist, because it reads the active page, the
// buttons and the window's place from them. New settings must be put into the project record
// before WriteCurrentProject near the end. The QSO file is closed last, after the lower list that
// reads it.
void TLogEingabeZX::FormDestroy() {
    // The kept pick windows go with the entry window.
    FreeRefPickers();
    // 1
    eMode.CompletionList = nullptr;
    eCounty.CompletionList = nullptr;
    ModeList.clear();
    CountyList.clear();
    // 2
    infosattimer.SetEnabled(false);
    UTCTimer.SetEnabled(false);
    TimerCAT.SetEnabled(false);
    // 3: asked once per installation, whatever the answer
    if (!RememberAskedOption && !RememberWindowSettingsOption) {
        RememberWindowSettingsOption =
            AskYesNo("Sollen die Einstellungen des QSO-Eingabefensters und der Kartenanzeige\r\n"
                     "zuk\xFCnftig gespeichert werden?\r\n"
                     "(bei langsamen Rechnern nicht zu empfehlen)");
        RememberAskedOption = true;
    }
    // 4
    if (!CurrentSatelliteName.empty() && !ProjString(ProjSatellite, 30).empty())
        PutShortStr(ProjectBytes() + ProjSatellite, 30, CurrentSatelliteName.substr(0, 30));
    // 6: the owner takes the window's place back
    if (OwnerForm != nullptr && panelUnten.Visible() && State.ListKind != QsoListSelected) {
        if (WindowState() == wsMaximized) {
            OwnerForm->SetBounds(0, 0, OwnerForm->Width(), OwnerForm->Height());
            OwnerForm->SetWindowState(wsMaximized);
        } else {
            // The state goes first here so that the bounds are applied to an owner already in its
            // final state. FormShow had hidden the owner, unless this is a change window.
            OwnerForm->SetWindowState(WindowState());
            OwnerForm->SetBounds(Left(), Top(), Width(), Height());
        }
        OwnerForm->SetVisible(true);
    }
    // 8: sort key and column widths of the lower list
    if (LowerListOpen) {
        QsoListBrowClose(BrowLogbuch, State.ListKind, false, ListText);
        LowerListOpen = false;
    }
    (void)ProjSortKeyLogbook;
    (void)ProjSortKeySelected;
    // 9: pages and small panel
    SetProjByte(ProjStatOnPage, 0);
    TTabSheet* page = pControlWeitere.ActivePage();
    uint8_t pageNumber = 0;
    if (page == &tabCall)
        pageNumber = 1;
    else if (page == &tabNotiz)
        pageNumber = 2;
    else if (page == &tabStn)
        pageNumber = 3;
    else if (page == &tabWeitereRAC)
        pageNumber = 4;
    else if (page == &tabWeitere)
        pageNumber = 5;
    // "Stat" shares the number 5 with "Weitere", and the flag of 255 makes the difference. The
    // flag was set to 0 above, so any other page leaves it off.
    if (tabStat.TabVisible() && page == &tabStat) {
        pageNumber = 5;
        SetProjByte(ProjStatOnPage, 255);
    }
    SetProjByte(ProjActivePage, pageNumber);
    SetProjByte(ProjStatTab,
                StatPanel.pcStat.ActivePageIndex() < 0 ? 0 : StatPanelStoredTab(StatPanel.ActiveTab()));
    // No button down means the flag panel, stored as 0. The numbers are those SwitchSmallPanel
    // takes at the next start.
    uint8_t small = 0;
    if (btnKleinKarte.Down()) small = 1;
    if (btnKleinSat.Down()) small = 2;
    if (btnKleinCluster.Down()) small = 3;
    SetProjByte(ProjSmallPanel, small);
    // 10
    WriteCurrentProject();
    CloseQsoFileChecked(1, State.FileKind);
}

// Each tick renews the caption and the local times. The call labels are set only when OwnCall has
// changed, so they aren't touched otherwise.
void TLogEingabeZX::UTCTimerTimer(TObject*) {
    const std::string own = SlashZeros(OwnCall);
    for (TLabel* label : {&lCall, &lcall2, &lcall3})
        if (label->Caption() != own) label->SetCaption(own);
    SetCaption(EntryCaption());
    // No offset known (100): no local time, also none left from the QSO before.
    if (State.DxLocalTimeOffset >= 100) {
        lLocal.SetCaption("");
        if (State.LayoutVariant == 1) panelLocal.SetCaption("GSt.:");
        llandinfo10.SetCaption("");
        llandinfo11.SetCaption("");
        return;
    }
    // The offset is in whole hours: at 14:30 UTC an offset of -5 gives 09:30. Both country keys
    // are trimmed before they are compared, so padding can't make the own country look foreign.
    const std::string local =
        FormatTimePicture("hh:mm", AddHoursMinutes(UtcNowSeconds(), State.DxLocalTimeOffset, 0));
    llandinfo10.SetCaption(
        LocalTimeCountryText(State.DxLocalTimeOffset, Trim(State.DxCountryKey) == Trim(OwnDxccPrefix)));
    llandinfo11.SetCaption(local);
    PlaceCountryLocalTime();
    if (State.LayoutVariant != 1) {
        lLocal.SetCaption(local);
        return;
    }
    lLocal.SetCaption("");
    panelLocal.SetCaption("GSt.:" + local);
}

void TLogEingabeZX::comboUntenChange(TObject*) {
    ApplyLowerChoice(comboUnten.ItemIndex());
}

// Index 0 shows the list alone, 5 hides the whole lower area, and the others put a panel to the
// right of the list. All side panels are hidden first, so that one at most is left showing. A
// negative index means nothing is selected and changes nothing.
void TLogEingabeZX::ApplyLowerChoice(int index) {
    if (index < 0) return;
    // The selected-QSO list has no cluster (2), satellites (4), net list (6) or pages (7). The
    // operator is told, and both the box and the index return to 0, so that they agree.
    if (State.ListKind == QsoListSelected && (index == 2 || index == 4 || index == 6 || index == 7)) {
        ShowInfo("gew\xFCnschte Aufteilung im LogCheck-Modul nicht verf\xFCgbar.");
        index = 0;
        comboUnten.SetItemIndex(0);
    }
    // "Log & Statistik" takes the statistics back from the page "Stat".
    if (index == 1 && StatOnPage) btnweiterestatverbergenClick(nullptr);
    btnLEStats.SetVisible(!StatOnPage);
    // While the statistics stand on the page "Stat" their panel isn't part of the lower right and
    // must not be hidden along with the others.
    for (TPanel* p : {&paneluntenrechtsstat, &panelUntenrechtsKarte, &panelUntenrechtsSAT,
                      &paneluntenrechtscluster, &paneluntenrechtsRunde})
        if (p != &paneluntenrechtsstat || !StatOnPage) p->SetVisible(false);
    if (index != 7) PlacePagesInLowerRight(false);
    bool store = true;
    switch (index) {
    case 0:
        // Gives the window back the height it had before the area was hidden. The value is then
        // cleared, so that a later choice of 0 doesn't undo a size the operator has set since.
        if (RememberedLowerHeight > 0) {
            SetClientHeight(RememberedLowerHeight);
            RememberedLowerHeight = 0;
        }
        panelUnten.SetVisible(true);
        paneluntenlinks.SetVisible(true);
        paneluntenrechts.SetVisible(false);
        SplitterUnten.SetVisible(false);
        break;
    case 5:
        // Only a visible area is hidden; a second call would remember the already reduced height.
        // A window 900 high with an entry area of 400 remembers 900, shrinks to 400 and returns to
        // 900 with choice 0.
        if (paneluntenlinks.Visible() && panelUnten.Visible()) {
            RememberedLowerHeight = ClientHeight();
            panelUnten.SetVisible(false);
            paneluntenlinks.SetVisible(false);
            paneluntenrechts.SetVisible(false);
            SplitterUnten.SetVisible(false);
            // Lowers the minimum height first. It still includes the room for the list and would
            // stop the window from shrinking to the entry area.
            KeepRoomForLowerList();
            SetClientHeight(panelOben.Height());
        } else {
            store = false;
        }
        break;
    default: {
        // The side panels are empty containers until their parts are built.
        panelUnten.SetVisible(true);
        paneluntenlinks.SetVisible(true);
        paneluntenrechts.SetVisible(true);
        SplitterUnten.SetVisible(true);
        // The places follow the entries of the box. Index 0 and 5 have no side panel, and 7 is
        // null because the pages are moved in by PlacePagesInLowerRight instead.
        TPanel* panels[] = {nullptr,
                            &paneluntenrechtsstat,
                            &paneluntenrechtscluster,
                            &panelUntenrechtsKarte,
                            &panelUntenrechtsSAT,
                            nullptr,
                            &paneluntenrechtsRunde,
                            nullptr};
        if (index == 1) btnLEStats.SetVisible(false);
        if (index < 8 && panels[index] != nullptr) panels[index]->SetVisible(true);
        if (index == 6) ShowNetListPanel();
        if (index == 7) PlacePagesInLowerRight(true);
        break;
    }
    }
    // A change window and the selected-QSO list have fixed or limited choices, which must not
    // replace the one the operator made for the logbook.
    if (store && !State.ChangeWindow && State.ListKind != QsoListSelected)
        SetProjByte(ProjLowerChoice, static_cast<uint8_t>(index + 1));
    LayoutLowerArea();
    // The panel shown afresh shows the entry being logged.
    if (index == 1 && Created) UpdateStatisticsPanel(true);
    if (ClusterPanelHook != nullptr) ClusterPanelHook(*this, index == 2);
    if (SatellitePanelHook != nullptr) SatellitePanelHook(*this);
}

bool TLogEingabeZX::BuildStatPageButtons() {
    btnweitereStatanzeigen.SetName("btnweitereStatanzeigen");
    btnweitereStatanzeigen.SetCaption("Statistik hier anzeigen");
    btnweitereStatanzeigen.SetVisible(false);
    btnweitereStatanzeigen.OnClick = BindEvent(this, &TLogEingabeZX::btnweitereStatanzeigenClick);
    btnweiterestatverbergen.SetName("btnweiterestatverbergen");
    btnweiterestatverbergen.SetCaption("Statistik verbergen");
    btnweiterestatverbergen.OnClick = BindEvent(this, &TLogEingabeZX::btnweiterestatverbergenClick);
    btnweiterestatverbergen.SetVisible(false);
    return true;
}

// Off the page only the inside of the panel is arranged, as LayoutLowerArea sets its bounds. On
// the page it takes the height less 30 pixels, which leaves room for the 26-pixel button below it.
// The show button is 210 wide at most: a page of 150 gives it 142.
void TLogEingabeZX::LayoutStatisticsPanel() {
    const int pageWidth = panelStatSeite.Width(), pageHeight = panelStatSeite.Height();
    btnweitereStatanzeigen.SetBounds(4, 8, std::max(0, std::min(pageWidth - 8, 210)), 26);
    btnweitereStatanzeigen.SetVisible(!StatOnPage);
    btnweiterestatverbergen.SetVisible(StatOnPage);
    if (!StatOnPage) {
        StatPanel.Layout(paneluntenrechtsstat.Width(), paneluntenrechtsstat.Height());
        return;
    }
    // On the page the panel fills it above its own button.
    paneluntenrechtsstat.SetBounds(0, 0, pageWidth, std::max(0, pageHeight - 30));
    StatPanel.Layout(paneluntenrechtsstat.Width(), paneluntenrechtsstat.Height());
    btnweiterestatverbergen.SetBounds(std::max(0, pageWidth - 184), std::max(0, pageHeight - 28), 180, 26);
}

void TLogEingabeZX::btnweitereStatanzeigenClick(TObject*) {
    if (!StatOnPage) {
        // The panel itself changes its parent, so the statistics keep their contents. StatOnPage
        // has to change with it, as the layout and ApplyLowerChoice go by that flag.
        paneluntenrechtsstat.Handle()->setParent(panelStatSeite.ClientHandle());
        StatOnPage = true;
    }
    tabStat.SetTabVisible(true);
    pControlWeitere.SetActivePage(&tabStat);
    paneluntenrechtsstat.SetVisible(true);
    // Qt hides a widget when its parent changes, so it has to be shown again explicitly.
    paneluntenrechtsstat.Handle()->show();
    btnLEStats.SetVisible(false);
    LayoutStatisticsPanel();
    UpdateStatisticsPanel(true);
    // The lower right no longer holds the statistics.
    if (comboUnten.ItemIndex() == 1) comboUnten.SetItemIndex(0);
    // The box has left entry 1 by now. With it still selected, ApplyLowerChoice would take the
    // statistics straight back from the page.
    ApplyLowerChoice(comboUnten.ItemIndex());
}

void TLogEingabeZX::btnweiterestatverbergenClick(TObject*) {
    if (StatOnPage) {
        paneluntenrechtsstat.Handle()->setParent(paneluntenrechts.ClientHandle());
        StatOnPage = false;
    }
    tabStat.SetTabVisible(false);
    paneluntenrechtsstat.SetVisible(false);
    btnLEStats.SetVisible(true);
    LayoutStatisticsPanel();
    LayoutLowerArea();
}

void TLogEingabeZX::InitStatisticsPanel() {
    StatPanel.Reset();
}

void TLogEingabeZX::UpdateStatisticsPanel(bool highlight) {
    if (State.Closing) return;
    StatPanel.Loading = !Created;
    StatPanel.Update(highlight);
}

namespace {

// A window 640 pixels wide; below it the entry area's fields no longer take their captions.
constexpr int MinEntryClientWidth = 640 - TForm::FrameWidth;
// An operator who sees no earlier QSO of a call takes the station for a new one.
constexpr int MinLowerListRows = 3;

} // namespace

// Places the lower area from the bottom edge upwards, with the list on the left and the chosen
// panel on the right. Called after each resize and each change of the lower choice, and it ends by
// renewing the window's minimum size.
void TLogEingabeZX::LayoutLowerArea() {
    const int width = ClientWidth();
    int height = std::max(0, ClientHeight() - panelOben.Height());
    int rightWidth = 0;
    if (paneluntenrechts.Visible()) {
        // Only the low 16 bits are used, so the splitter value passed on lies between 0 and 65535
        // even if the stored long is negative.
        const int splitter = GetStoredLong(ProjectBytes() + 11229) & 0xFFFF;
        rightWidth = LowerRightWidth(width, splitter, State.LayoutVariant);
    }
    // A window manager may still make the window lower than its minimum: the list then keeps its
    // rows over the lower edge of the entry area.
    BrowLogbuch.SetBounds(0, 20, width - rightWidth, std::max(0, height - 60));
    // If too little height is left, the list covers the lower edge of the entry area. With a
    // client height of 500, an entry area of 450 and a list room of 130, the panel is 130 high and
    // starts at 370. The limit in the next line keeps its top from becoming negative.
    if (panelUnten.Visible() && paneluntenlinks.Visible()) height = std::max(height, LowerListRoom());
    height = std::min(height, ClientHeight());
    panelUnten.SetBounds(0, ClientHeight() - height, width, height);
    paneluntenlinks.SetBounds(0, 0, width - rightWidth, height);
    panelLogbuch.SetBounds(0, 0, width - rightWidth, height);
    panelLogbuchOben.SetBounds(0, 0, width - rightWidth, 20);
    // The list gets the height less 60: 20 for the caption bar above it and 40 for the bar below.
    // All three numbers have to be changed together.
    BrowLogbuch.SetBounds(0, 20, width - rightWidth, std::max(0, height - 60));
    panelLogbuchUnten.SetBounds(0, std::max(0, height - 40), width - rightWidth, 40);
    SplitterUnten.SetBounds(width - rightWidth, 0, rightWidth > 0 ? 3 : 0, height);
    paneluntenrechts.SetBounds(width - rightWidth + 3, 0, std::max(0, rightWidth - 3), height);
    for (TPanel* p : {&paneluntenrechtsstat, &panelUntenrechtsKarte, &panelUntenrechtsSAT,
                      &paneluntenrechtscluster, &paneluntenrechtsRunde})
        if (p != &paneluntenrechtsstat || !StatOnPage) p->SetBounds(0, 0, paneluntenrechts.Width(), height);
    LayoutStatisticsPanel();

    // The page control at the lower right's right edge.
    if (comboUnten.ItemIndex() == 7) PlacePagesInLowerRight(true);
    panelLogbuchUntenResize(&panelLogbuchUnten);
    KeepRoomForLowerList();
}

int TLogEingabeZX::LowerListRoom() const {
    return panelLogbuchOben.Height() + BrowLogbuch.HeightForRows(MinLowerListRows) +
           panelLogbuchUnten.Height();
}

void TLogEingabeZX::KeepRoomForLowerList() {
    int height = panelOben.Height();
    // Room for the list is required only while it is shown; a hidden lower area lets the window
    // shrink to the entry area. The minimum is set only when it differs, since each layout passes
    // through here.
    if (panelUnten.Visible() && paneluntenlinks.Visible()) height += LowerListRoom();
    if (MinClientWidth() != MinEntryClientWidth || MinClientHeight() != height)
        SetMinClientSize(MinEntryClientWidth, height);
}

// Lines up the visible buttons without gaps, then places the call title in the space that remains.
// It needs the current visibility of the pages, which replace the note and callbook buttons.
void TLogEingabeZX::LayoutButtonBar() {
    const bool pages = pControlWeitere.Visible();
    btnLENotiz.SetVisible(!pages);
    btnLECallbook.SetVisible(!pages);
    int left = 0;
    for (TSpeedButton* button :
         {&btnLEHilfe, &btnDatum, &btnLEKarte, &btnLESat, &btnLENotiz, &btnLECallbook, &btnLELabel,
          &btnLEStats, &btnSpeichern, &btnLog, &btnLEClear, &btnLogVorgabe, &btnLEEnde}) {
        if (!button->Visible()) continue;
        button->SetLeft(left);
        left += button->Width();
    }
    const int end = btnLEEnde.Left() + btnLEEnde.Width();
    const int barWidth = panelButtons.Width();
    const int labelWidth = lCall.Width();
    // With the pages visible the title is centred behind the last button: a bar of 1000, an end at
    // 700 and a label of 100 give 800. Without them it stands 10 pixels from the right edge, at
    // 890.
    const int labelLeft = pages ? end + (barWidth - end - labelWidth) / 2 : barWidth - 10 - labelWidth;
    int shift = 2;
    for (TLabel* label : {&lcall3, &lcall2, &lCall}) {
        // The three labels carry the same text, shifted by 2, 1 and 0 pixels. One that would reach
        // into the buttons is hidden.
        label->SetLeft(labelLeft + shift);
        label->SetVisible(labelLeft + shift > end);
        --shift;
    }
}

// The result points into EntryFields and is null for a control that isn't an entry field, so
// callers must test it.
TEntryFieldInfo* TLogEingabeZX::FieldInfoOf(const TObject* control) {
    for (TEntryFieldInfo& info : EntryFields)
        if (info.Edit == control) return &info;
    return nullptr;
}

TEntryFieldInfo* TLogEingabeZX::FieldInfoByTag(int tag) {
    for (TEntryFieldInfo& info : EntryFields)
        if (info.Edit->Tag() == tag) return &info;
    return nullptr;
}

namespace {

// The fields outside the entry area that have a label of their own.
std::vector<std::pair<TControl*, TLabel*>> OtherFieldLabels(TLogEingabeZX& w) {
    // LabelOf and FocusControlOf both search these pairs after EntryFields. A labelled field
    // outside the entry area has to be added here, or neither will find it.
    return {{&w.eEigLoc, &w.lEigLoc}, {&w.eMyAnt, &w.lMyAnt}, {&w.eMyTRX, &w.lMyTRX},
            {&w.eMyPWR, &w.lMyPWR},   {&w.eLDK, &w.lLDK},     {&w.eL1, &w.lL1},
            {&w.eL2, &w.lL2},         {&w.eL3, &w.lL3},       {&w.eL4, &w.lL4},
            {&w.eL5, &w.lL5},         {&w.eL6, &w.lL6},       {&w.eM1, &w.lM1},
            {&w.eM2, &w.lM2},         {&w.eM3, &w.lM3},       {&w.eM4, &w.lM4},
            {&w.eM5, &w.lM5},         {&w.eM6, &w.lM6},       {&w.eDXCC, &w.lDXCC},
            {&w.eWAZ, &w.lWAZ},       {&w.eITU, &w.lITU},     {&w.eContinent, &w.lContinent}};
}

} // namespace

TLabel* TLogEingabeZX::LabelOf(const TControl* control) {
    for (TEntryFieldInfo& info : EntryFields)
        if (info.Edit == control) return info.Label;
    for (const auto& [edit, label] : OtherFieldLabels(*this))
        if (edit == control) return label;
    return nullptr;
}

TControl* TLogEingabeZX::FocusControlOf(const TLabel* label) {
    for (TEntryFieldInfo& info : EntryFields)
        if (info.Label == label) return info.Edit;
    for (const auto& [edit, other] : OtherFieldLabels(*this))
        if (other == label) return edit;
    return nullptr;
}

// ---- TEntryHost ----

void TLogEingabeZX::PostEditFocused() {
    if (TkdEdit* field = FocusedEntryField()) Post_Edit(field);
}

bool TLogEingabeZX::OperatorChoseField() {
    // A focused call field never counts as chosen. Elsewhere either the mouse or a click on a
    // field's label does.
    return !ecall.Focused() && (FocusLastMovedByMouse() || ChoosingByLabel);
}

void TLogEingabeZX::FocusEntryField(int tag) {
    TEntryFieldInfo* info = FieldInfoByTag(tag);
    if (info != nullptr && info->Edit->Visible() && info->Edit->Enabled()) info->Edit->SetFocus();
}

bool TLogEingabeZX::EntryFieldUsable(int tag) const {
    for (const TEntryFieldInfo& info : EntryFields)
        if (info.Edit->Tag() == tag) return info.Edit->Visible() && info.Edit->Enabled();
    return false;
}

// Read from the box each time, so it follows the operator's choice at once. LoadEntry clears
// UpdateMode before it asks, because the kept values belong to new logbook entries only.
bool TLogEingabeZX::NetListMode() const {
    return comboUnten.ItemIndex() == 6 && State.ListKind == QsoListLogbook && !State.UpdateMode;
}

std::string TLogEingabeZX::LowerListLowKey() const {
    return LowerLowKey;
}

void TLogEingabeZX::RestrictLowerList(const std::string& baseCall) {
    // Kept even when the list isn't open, so LowerListLowKey still reports the call. With an open
    // list, key and record numbers must be ready before the sort is applied, as the list's
    // callbacks use both.
    LowerLowKey = baseCall;
    if (!LowerListOpen) return;
    CollectLowerCallRefs();
    // Sort choice 1 (by call) over the call's QSOs, or sort choice 2 over the whole logbook.
    BrowLogbuch.SortCombo.SetItemIndex(baseCall.empty() ? 1 : 0);
    ApplyBrowSort(BrowLogbuch);
    if (baseCall.empty()) {
        BrowLogbuch.SetKeyRange("", "");
        BrowLogbuch.LastPage();
    } else {
        BrowLogbuch.SetKeyRange(baseCall, baseCall + "---");
        BrowLogbuch.FirstPage();
    }
}

// Asks which key lies behind the first sort choice and ignores the limits that come with it. A
// closed list gives 0, which makes CollectLowerCallRefs stop.
int TLogEingabeZX::LowerCallKeyNr() {
    std::string low, high;
    return LowerListOpen ? QsoListBrowSortList2Key(0, low, high, BrowLogbuch, State.ListKind) : 0;
}

void TLogEingabeZX::CollectLowerCallRefs() {
    // Emptied before the early returns, so that a failed or lifted restriction can't leave the
    // record numbers of the previous call behind.
    LowerCallRefs.clear();
    LowerCallKey = LowerCallKeyNr();
    if (LowerLowKey.empty() || !BrowLogbuch.IsActive()) return;
    TDbFile* file = BrowLogbuch.Engine->DbFile;
    const int keyNr = LowerCallKey;
    if (file == nullptr || keyNr <= 0) return;
    // The keys of the call's range, as the list limits them under its first sort choice.
    const std::string high = LowerLowKey + "---";
    std::string key = LowerLowKey;
    int32_t ref = 0;
    const auto nr = static_cast<uint16_t>(keyNr);
    for (file->FindKeyRefOnly(nr, ref, key, 1); DbShellStatus == 0; file->NextKeyOnly(nr, ref, key)) {
        // Only the start of the key is compared, as long as the upper limit. With DL1ABC, a key
        // going on in blanks is still inside, because a blank sorts before "-". DL1ABCD is
        // outside, because "D" sorts after it.
        if (key.compare(0, high.size(), high) > 0) break;
        LowerCallRefs.insert(ref);
    }
}

void TLogEingabeZX::PositionLowerListOnCurrent() {
    if (!LowerListOpen || !BrowLogbuch.IsActive()) return;
    TDbFile* file = BrowLogbuch.Engine->DbFile;
    if (file == nullptr) return;
    std::string key;
    file->BuildKey(BrowLogbuch.GetKeyNr(), key);
    // The record number goes along with the key, since several QSOs can have the same one. The key
    // is built for the sort the list currently uses.
    BrowLogbuch.GotoKey(key.substr(0, 50), file->CurrentRef());
}

void TLogEingabeZX::ShowQsoInLowerList(const std::string& refKey) {
    if (!LowerListOpen || !BrowLogbuch.IsActive() || refKey.empty()) return;
    const uint16_t kind = State.FileKind;
    // Finding the QSO reads it into the buffer that holds the entry, so the entry is put aside and
    // brought back whether or not the QSO was found.
    TempSaveQsoRecord(kind);
    if (FindQsoByRefKey(1, kind, refKey)) PositionLowerListOnCurrent();
    TempRestoreQsoRecord(kind);
}

void TLogEingabeZX::ShowPreviousQsoCount(int32_t count) {
    if (State.ListKind == QsoListSelected)
        btnLog.SetVisible(count > 0);
    else
        ShowLowerListCount(count);
}

std::string TLogEingabeZX::LogNoteText() const {
    return memoLogNotiz.Text();
}

std::string TLogEingabeZX::CallNoteText() const {
    return memoCallNotiz.Text();
}

bool TLogEingabeZX::IsMaximised() const {
    return WindowState() == wsMaximized;
}

void TLogEingabeZX::CloseEntryWindow() {
    Close();
}

void TLogEingabeZX::ReportSaveFailure() {
    // The save has told the operator; the entry stays for another try.
    if (ecall.Visible() && ecall.Enabled()) ecall.SetFocus();
}

// Returns only when the window has been closed. For a change the caller must have the QSO in the
// buffer, since both its contents and its key are taken from there.
void RunQsoEntry(TForm& owner, uint8_t listKind, bool updateMode, bool changeWindow) {
    // The window's own list moves the logbook; the QSO to change is found again by its key.
    std::string refKey;
    const uint16_t kind = listKind == QsoListSelected ? 2 : 1;
    if (updateMode) {
        TempSaveQsoRecord(kind);
        QsoRefKey(1, kind, refKey);
    }
    // The constructor already opens the list and loads an entry, which can move the logbook. That
    // is why the record was put aside before this line, and why the global doesn't point to the
    // window yet while it runs.
    auto window = std::make_unique<TLogEingabeZX>(&owner, listKind, updateMode, "", changeWindow);
    LogEingabeZX = window.get();
    if (updateMode) {
        // If the key is no longer found, the saved contents are used instead. LoadEntry then runs
        // a second time, so the window shows the intended QSO and not one the list has read.
        if (!FindQsoByRefKey(1, kind, refKey)) TempRestoreQsoRecord(kind);
        window->LoadEntry(true, false);
    }
    window->ShowModal();
    // The window is destroyed here, which runs FormDestroy and so writes the settings before the
    // caller goes on.
    window.reset();
    LogEingabeZX = nullptr;
}
