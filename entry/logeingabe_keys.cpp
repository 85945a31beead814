// Keys, buttons, field navigation and label highlighting of the entry window.
#include "entry/logeingabe.h"

#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/diskroom.h"
#include "engine/opstring.h"
#include "entry/callbook.h"
#include "entry/furtherdata.h"
#include "entry/logvorgaben.h"
#include "entry/qsosave.h"
#include "entry/typingaids.h"
#include "platform/vcl/beep.h"
#include "stats/qsolistbrow.h"

namespace {

constexpr int32_t EntryHelpTopic = 310120001;

const uint8_t* ProjectBytes() {
    return reinterpret_cast<const uint8_t*>(&ProjectRecord());
}

// The normal label colour: navy, or the logbook's label colour when it defines a label font size.
TColor NormalLabelColour() {
    if (GetStoredLong(ProjectBytes() + 3693) > 0)
        return static_cast<TColor>(GetStoredLong(ProjectBytes() + 3697));
    return clNavy;
}

char UpperCaseChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    if (u == 0xE4 || u == 0xF6 || u == 0xFC) return static_cast<char>(u - 32); // ä ö ü
    return c;
}

} // namespace

void TLogEingabeZX::ShowPage(TTabSheet& page) {
    if (&page == &tabWeitereRAC) {
        if (CallbookPath.empty()) {
            ShowInfo("In den Programmoptionen wurde der Standort des Callbooks nicht angegeben.");
            return;
        }
        TakeFieldsIntoRecord();
        ::CallbookLookupForEntry(false, "", true);
        ShowRecordInFields();
    }
    if (pControlWeitere.Visible()) {
        pControlWeitere.SetActivePage(&page);
        TControl* focus = &page == &tabWeitere ? static_cast<TControl*>(&eLDK)
                          : &page == &tabCall  ? static_cast<TControl*>(&eM1)
                          : &page == &tabNotiz ? static_cast<TControl*>(&memoLogNotiz)
                          : &page == &tabStn   ? static_cast<TControl*>(&eEigLoc)
                                               : nullptr;
        if (focus != nullptr && focus->Visible() && focus->Enabled()) focus->SetFocus();
        return;
    }
    // Without the page control the pages open as the further-data dialog.
    RunFurtherDataDialog(*this, page);
}

bool TLogEingabeZX::OpenFieldList(TControl* field) {
    if (field != &edok && field != &eiotanr && field != &estate && field != &eCounty && field != &estn &&
        field != &eLDK)
        return false;
    if (FieldListHook != nullptr) FieldListHook(*this, *field);
    return true;
}

TkdEdit* TLogEingabeZX::FocusedEntryField() {
    for (TEntryFieldInfo& info : EntryFields)
        if (info.Edit->Focused()) return info.Edit;
    for (TkdEdit* edit :
         {&eDXCC, &eWAZ, &eITU, &eContinent, &eEigLoc, &eMyAnt, &eMyTRX, &eMyPWR, &eLDK, &eL1, &eL2,
          &eL3,   &eL4,  &eL5,  &eL6,        &eM1,     &eM2,    &eM3,    &eM4,    &eM5,  &eM6})
        if (edit->Focused()) return edit;
    return nullptr;
}

void TLogEingabeZX::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    const TShiftState mods = Shift & (ssShift | ssAlt | ssCtrl);
    if (mods == ssAlt) {
        switch (Key) {
        case 'S':
            btnLEStatsClick(&btnLEStats);
            break;
        case VK_F2:
            SetEndTimeNow();
            break;
        case VK_F3:
            btnLESatClick(&btnLESat);
            break;
        case VK_F5:
            btnLECallClick(nullptr);
            break;
        default:
            return;
        }
        Key = 0;
        return;
    }
    if (mods != 0) return;
    switch (Key) {
    case VK_ESCAPE:
        Key = 0;
        if (EnterSaves() && !State.ChangeWindow) {
            btnLEClearClick(&btnLEClear);
        } else if (AskYesNo("QSO-Eingabe beenden?")) {
            btnLEEndeClick(&btnLEEnde);
        }
        return;
    case VK_F1:
        btnLEHilfeClick(&btnLEHilfe);
        return; // F1 passes on
    case VK_F2: {
        // Any control of the entry area counts (the data panel and its combo too), or F2 there
        // would throw the typed QSO away for a new one.
        bool inEntryArea = false;
        for (TControl* focused : Components()) {
            if (!focused->Focused()) continue;
            for (const TControl* c = focused; c != nullptr; c = c->Parent())
                if (c == &panelEditor) inEntryArea = true;
        }
        if (inEntryArea)
            btnDatumClick(&btnDatum);
        else
            btnLogbuchNeuClick(&btnLogbuchNeu);
        break;
    }
    case VK_F3:
        btnLEKarteClick(&btnLEKarte);
        break;
    case VK_F4:
        ShowPage(tabWeitere);
        break;
    case VK_F5:
        ShowPage(tabCall);
        break;
    case VK_F6:
        if (!OpenFieldList(FocusedEntryField())) ShowPage(tabNotiz);
        break;
    case VK_F7:
        ShowPage(tabStn);
        break;
    case VK_F8:
        ShowPage(tabWeitereRAC);
        break;
    case VK_F9:
        btnLELabelClick(&btnLELabel);
        break;
    case VK_F10:
        btnSpeichernClick(&btnSpeichern);
        break;
    case VK_F11:
        btnLogClick(&btnLog);
        break;
    case VK_F12:
        if (State.ChangeWindow || EnterSaves()) return; // passes on
        btnLEClearClick(&btnLEClear);
        break;
    default:
        return;
    }
    Key = 0;
}

void TLogEingabeZX::MoveFocus(TControl* from, bool forward) {
    const TEntryFieldInfo* current = FieldInfoOf(from);
    const int order = current != nullptr ? current->TabOrder : -1;
    TEntryFieldInfo* best = nullptr;
    TEntryFieldInfo* wrap = nullptr;
    for (TEntryFieldInfo& info : EntryFields) {
        if (info.Edit->Parent() != &panelEditor || !info.Edit->Visible() || !info.Edit->Enabled()) continue;
        if (forward) {
            if (info.TabOrder > order && (best == nullptr || info.TabOrder < best->TabOrder)) best = &info;
            if (wrap == nullptr || info.TabOrder < wrap->TabOrder) wrap = &info;
        } else {
            if (info.TabOrder < order && (best == nullptr || info.TabOrder > best->TabOrder)) best = &info;
            if (wrap == nullptr || info.TabOrder > wrap->TabOrder) wrap = &info;
        }
    }
    if (current == nullptr && !forward) best = nullptr; // a field outside the order goes to the last
    TEntryFieldInfo* target = best != nullptr ? best : wrap;
    if (target != nullptr) target->Edit->SetFocus();
}

void TLogEingabeZX::ecallKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    const TShiftState mods = Shift & (ssShift | ssAlt | ssCtrl);
    if (mods == ssCtrl && (Key == VK_END || Key == VK_HOME)) {
        TkdEdit& target = Key == VK_END ? eutct : ecall;
        if (target.Visible() && target.Enabled()) target.SetFocus();
        Key = 0;
        return;
    }
    if (mods != 0) return;
    if (Key == VK_RETURN && EnterSaves()) {
        Key = 0;
        // Said once, by the check, not again by the field's exit.
        if (!EntryDateAndTimeValid()) return;
        Post_Edit(Sender);
        SaveEntryQso(*this);
        return;
    }
    if (Key == VK_DOWN || Key == VK_RETURN || Key == VK_UP) {
        const bool forward = Key != VK_UP;
        Key = 0;
        MoveFocus(dynamic_cast<TControl*>(Sender), forward);
    }
}

void TLogEingabeZX::ecallKeyPress(TObject* Sender, char& Key) {
    const TEntryFieldInfo* info = FieldInfoOf(Sender);
    if ((info != nullptr && info->UpperCase) || Sender == &eQSLw) Key = UpperCaseChar(Key);
    auto* edit = dynamic_cast<TkdEdit*>(Sender);
    if (edit == nullptr || Key == 0) return;
    // A new call starts without the country fixed by hand for the one before; the mark goes out of
    // the entry's own record, as the buffer may hold a row the lower list read.
    if (edit == &ecall && ecall.Text().empty()) {
        TakeEntryRecordBack();
        SetEntryField(22, "");
        KeepEntryRecord();
    }
    TKeyFilterInput input;
    input.Kind = static_cast<TKeyFilterKind>(KeyFilterOf(Sender));
    input.FilterOn = ProjectBytes()[4235] != 0;
    input.FieldSlashedZero = edit->SlashedZero && edit->DataType() == dtString;
    input.SlashedZeroOption = SlashedZeroOption;
    input.TextLength = edit->Text().size();
    bool beep = false;
    Key = FilterEntryKey(input, Key, beep);
    if (beep) MessageBeep();
}

void TLogEingabeZX::btndefaultClick(TObject*) {
    // The callbook page's "Call suchen" comes with the callbook lookup.
    TkdEdit* field = FocusedEntryField();
    if (field == nullptr) return;
    uint16_t key = VK_RETURN;
    ecallKeyDown(field, key, 0);
}

void TLogEingabeZX::ecallEnter(TObject* Sender) {
    ResetLabelColours();
    // Labels outside the highlighting would stay red: nothing resets them.
    TLabel* label = LabelOf(dynamic_cast<TControl*>(Sender));
    if (label != nullptr && label->Tag() < NoHighlightTag) label->Font().SetColor(clRed);
    FieldEntered = true;
    // The mode the report or the band plan proposed is replaced by typing, not typed onto.
    if (Sender == &eMode) eMode.SelectAll();
    btnDatumMouseDown(Sender);
}

void TLogEingabeZX::ResetLabelColours() {
    const TColor normal = NormalLabelColour();
    // A red label whose field has lost the focus goes back too, or every field entered stays red.
    for (TControl* control : Components()) {
        auto* label = dynamic_cast<TLabel*>(control);
        if (label == nullptr || label->Tag() >= NoHighlightTag) continue;
        TControl* field = FocusControlOf(label);
        if (field == nullptr || field->Focused()) continue;
        const TColor colour = label->Font().Color();
        if (colour == clMaroon || colour == clRed) label->Font().SetColor(normal);
    }
}

void TLogEingabeZX::Label1Click(TObject* Sender) {
    TControl* field = FocusControlOf(dynamic_cast<TLabel*>(Sender));
    if (field == nullptr || !field->Enabled() || !field->Visible()) return;
    ChoosingByLabel = true;
    field->SetFocus();
    ChoosingByLabel = false;
}

void TLogEingabeZX::Label1MouseMove(TObject* Sender) {
    ResetLabelColours();
    auto* label = dynamic_cast<TLabel*>(Sender);
    if (label == nullptr || label->Tag() >= NoHighlightTag) return;
    TControl* field = FocusControlOf(label);
    if (field != nullptr && !field->Focused()) label->Font().SetColor(clMaroon);
}

void TLogEingabeZX::ecallMouseMove(TObject* Sender) {
    ResetLabelColours();
    auto* field = dynamic_cast<TControl*>(Sender);
    TLabel* label = LabelOf(field);
    if (label != nullptr && label->Tag() < NoHighlightTag && !field->Focused())
        label->Font().SetColor(clMaroon);
}

void TLogEingabeZX::ecallClick(TObject* Sender) {
    if (Sender == &eRSTwkd || Sender == &eQSLw || Sender == &eqslr)
        static_cast<TkdEdit*>(Sender)->SelectAll();
}

void TLogEingabeZX::btnDatumMouseDown(TObject*) {
    // The lower list's title bar shows that F2 belongs to the entry area again.
    BrowLogbuch.CaptionBar.SetColor(clNavy);
    btnLogbuchNeu.SetCaption("Neu");
}

void TLogEingabeZX::BrowLogbuchEnter() {
    BrowLogbuch.CaptionBar.SetColor(RGB(0x4C, 0x4F, 0xD6));
    btnLogbuchNeu.SetCaption("F2");
}

void TLogEingabeZX::btnLEHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(EntryHelpTopic);
}

void TLogEingabeZX::btnLEKarteClick(TObject* Sender) {
    btnDatumMouseDown(Sender);
    if (MapHook != nullptr) MapHook(*this);
}

void TLogEingabeZX::btnLESatClick(TObject* Sender) {
    btnDatumMouseDown(Sender);
    if (SatelliteHook != nullptr) SatelliteHook(*this);
}

void TLogEingabeZX::btnLENotizClick(TObject* Sender) {
    btnDatumMouseDown(Sender);
    ShowPage(tabNotiz);
}

void TLogEingabeZX::btnLECallbookClick(TObject* Sender) {
    btnDatumMouseDown(Sender);
    ShowPage(tabWeitereRAC);
}

void TLogEingabeZX::btnLEStatsClick(TObject* Sender) {
    btnDatumMouseDown(Sender);
    if (TrimWhite(ecall.Text()).empty()) {
        ShowInfo("Kein QSO-Eintrag im Eingabefenster.");
        return;
    }
    if (StatisticsHook == nullptr) return;
    // The statistics read other QSOs; the entry's record comes back afterwards.
    TempSaveQsoRecord(State.FileKind);
    StatisticsHook(*this);
    if (!State.CurrentRefKey.empty()) FindQsoByRefKey(1, State.FileKind, State.CurrentRefKey);
    TempRestoreQsoRecord(State.FileKind);
}

void TLogEingabeZX::btnSpeichernClick(TObject* Sender) {
    btnDatumMouseDown(Sender);
    SaveEntryQso(*this);
    // What the disk refused beside the QSO (room a rewrite gave back, the net list, the entry made
    // ready again) is still told.
    ReportNoRoomOnDisk();
}

namespace {
std::string EditValue(TkdEdit& edit) {
    std::string text;
    edit.GetValue(text);
    return text;
}
} // namespace

void TLogEingabeZX::btnSaveCalldatenClick(TObject*) {
    SaveMemberships(*this, {EditValue(eM1), EditValue(eM2), EditValue(eM3), EditValue(eM4), EditValue(eM5),
                            EditValue(eM6)});
}

void TLogEingabeZX::btnSaveNotizenClick(TObject*) {
    SaveNotes(*this);
}

void TLogEingabeZX::btnSaveEigDatenClick(TObject*) {
    SaveOwnData(*this, EditValue(eMyAnt), EditValue(eMyTRX), EditValue(eMyPWR), eMyStnBem.Text());
}

void TLogEingabeZX::btnLogClick(TObject* Sender) {
    btnDatumMouseDown(Sender);
    if (!State.ChangeWindow) {
        if (BrowLogbuch.SearchEdit.Visible() && BrowLogbuch.SearchEdit.Enabled())
            BrowLogbuch.SearchEdit.SetFocus();
    } else if (State.ListKind == QsoListSelected) {
        // A change window of the selected-QSO file shows its list once maximised.
        SetWindowState(wsMaximized);
    }
}

void TLogEingabeZX::btnLEClearClick(TObject* Sender) {
    btnDatumMouseDown(Sender);
    if (!State.ChangeWindow) LoadEntry(false, false);
}

void TLogEingabeZX::btnLECallClick(TObject*) {
    if (CallListWindowHook != nullptr) CallListWindowHook(*this);
}

void TLogEingabeZX::btnLogVorgabeClick(TObject* Sender) {
    btnDatumMouseDown(Sender);
    RunLogPresetsDialog(*this);
    CaptionSaveButtons();
}

void TLogEingabeZX::btnLEEndeClick(TObject* Sender) {
    btnDatumMouseDown(Sender);
    State.Closing = true;
    SignOffNetOnClose();
    if (CatStopHook != nullptr) CatStopHook(*this);
    Close();
}

void TLogEingabeZX::btnLogbuchNeuClick(TObject*) {
    if (State.ListKind == QsoListSelected) return;
    // The new entry keeps the order the operator chose for the list.
    if (BrowLogbuch.SortCombo.ItemIndex() >= 0)
        LowerSortIndex = static_cast<uint8_t>(BrowLogbuch.SortCombo.ItemIndex() + 1);
    LoadEntry(false, false);
}
