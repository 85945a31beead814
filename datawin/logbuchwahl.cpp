/*
 * Two dialogs for choosing a logbook: one makes the choice the current logbook, the other only
 * hands back the number of a logbook to copy from. Both fill a visible list from
 * ReadProjectEntries and keep a parallel vector Numbers, so that a selected row index leads to a
 * logbook number. The first dialog also loads its sort order from the second settings record
 * before filling the list, and stores it again on OK. Both depend on the globals
 * CurrentLogbookNumber and DbShellStatus.
 */
#include "datawin/logbuchwahl.h"

#include "components/lookhelpers.h"
#include "core/responder.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "datawin/projects.h"
#include "datawin/windowparts.h"
#include "engine/dbfile.h"

// Null until a handler is installed; the help button then does nothing.
void (*ShowHelpTopicHook)(int32_t topic) = nullptr;

namespace {

constexpr int32_t LogbuchwahlHelp = 310090002;

} // namespace

TLogbuchwahl* TLogbuchwahl::Active = nullptr;

TLogbuchwahl::TLogbuchwahl() {
    Active = this;
    SetName("Logbuchwahl");
    // The escape \xE4 ends before h because h is no hex digit. A following letter a to f would be
    // swallowed, and the literal would have to be split there.
    SetCaption("Logbuch w\xE4hlen");
    SetClientSize(420, 380);
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);

    SetUpCaptionArea(panelCaptions, 420);
    SetUpCaptionBand(panelCaption1, lCaption1, lCaption2, 420, "Logbuchliste", 400,
                     "W\xE4hlen Sie ein Logbuch als aktuelles Logbuch aus:");

    SetUpPlainPanel(panelAllgemein, "panelAllgemein", 52, 420, 280);
    lSortierung.SetBounds(12, 12, 70, 16);
    lSortierung.SetCaption("Sortierung:");
    btnnummer.SetName("btnnummer");
    btnnummer.SetBounds(90, 8, 80, 22);
    btnnummer.SetFlat(true);
    btnnummer.SetCaption("Nummer");
    btnnummer.OnClick = BindEvent(this, &TLogbuchwahl::btnnummerClick);
    btnName.SetName("btnName");
    btnName.SetBounds(176, 8, 80, 22);
    btnName.SetFlat(true);
    btnName.SetCaption("Name");
    btnName.OnClick = BindEvent(this, &TLogbuchwahl::btnNameClick);
    ListBox1.SetName("ListBox1");
    ListBox1.SetBounds(12, 38, 396, 232);
    ListBox1.OnDblClick = BindEvent(this, &TLogbuchwahl::ListBox1DblClick);

    SetUpPlainPanel(panelButtons, "panelButtons", 332, 420, 48);
    btnok.SetName("btnok");
    btnok.SetBounds(124, 10, 88, 27);
    btnok.SetCaption("OK");
    btnok.OnClick = BindEvent(this, &TLogbuchwahl::btnokClick);
    BitBtn3.SetName("BitBtn3");
    BitBtn3.SetBounds(220, 10, 88, 27);
    BitBtn3.SetCaption("Abbrechen");
    BitBtn3.SetModalResult(mrCancel);
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetBounds(316, 10, 88, 27);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &TLogbuchwahl::btnHilfeClick);

    OnKeyDown = BindEvent(this, &TLogbuchwahl::FormKeyDown);
    OnCreate = BindEvent(this, &TLogbuchwahl::FormCreate);
    // Comes last, so that FormCreate is bound and the controls are set up by the time the creation
    // event runs.
    DoCreate();
}

TLogbuchwahl::~TLogbuchwahl() {
    // A newer instance may have replaced Active, and its pointer must survive this destructor.
    if (Active == this) Active = nullptr;
}

void TLogbuchwahl::FormCreate(TObject*) {
    // Stays in force when the file cannot be opened or has no record. Of the stored values only 2
    // selects name order, so the 0 of a zeroed record gives 1.
    Sort = 1;
    if (OpenSetup2File()) {
        Setup2File->ReadFirst(1);
        if (DbShellStatus == 0) Sort = Setup2Buffer->LogbookChoiceSort == 2 ? 2 : 1;
        CloseSetup2File();
    }
    FillList();
    ApplyColourScheme(*this);
}

void TLogbuchwahl::FillList() {
    ListBox1.ClearItems();
    Numbers.clear();
    int current = -1;
    for (const TProjectListEntry& entry : ReadProjectEntries(Sort == 2 ? 2 : 1)) {
        // Taken before push_back, so the size is the row about to be added: with two entries
        // already listed, current becomes 2. If no entry matches, it stays -1 and nothing is
        // selected.
        if (entry.Number == CurrentLogbookNumber) current = static_cast<int>(Numbers.size());
        Numbers.push_back(entry.Number);
        ListBox1.AddItem(entry.Text);
    }
    ListBox1.SetItemIndex(current);
}

void TLogbuchwahl::btnnummerClick(TObject*) {
    Sort = 1;
    FillList();
}

void TLogbuchwahl::btnNameClick(TObject*) {
    Sort = 2;
    FillList();
}

void TLogbuchwahl::ListBox1DblClick(TObject*) {
    btnok.Click();
}

void TLogbuchwahl::btnokClick(TObject*) {
    const int index = ListBox1.ItemIndex();
    // With no row selected the current logbook stays as it is, but the sort order is still stored
    // and the dialog still ends with mrOk.
    if (index >= 0 && index < static_cast<int>(Numbers.size()))
        MakeCurrentLogbook(Numbers[static_cast<size_t>(index)]);
    if (OpenSetup2File()) {
        // The record is read first because UpdateRecord works on the whole buffer, and the other
        // settings in it must keep their stored values.
        Setup2File->ReadFirst(1);
        if (DbShellStatus == 0) {
            Setup2Buffer->LogbookChoiceSort = Sort;
            Setup2File->UpdateRecord();
        }
        CloseSetup2File();
    }
    ReadCurrentProjectBack();
    SetModalResult(mrOk);
}

void TLogbuchwahl::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(LogbuchwahlHelp);
}

void TLogbuchwahl::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_RETURN) {
        // Clearing the key marks it as handled, so the focused control does not act on it too.
        Key = 0;
        btnok.Click();
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        SetModalResult(mrCancel);
    }
}

TLogbuchwahl2::TLogbuchwahl2() {
    SetName("Logbuchwahl2");
    SetPosition(poDesktopCenter);
    SetCaption("Logbuch w\xE4hlen");
    Label1.SetBounds(12, 12, 560, 16);
    Label1.SetCaption(
        "W\xE4hlen Sie das Logbuch, aus dem Daten in das aktuelle Logbuch kopiert werden sollen:");
    ComboBox1.SetName("ComboBox1");
    ComboBox1.SetBounds(12, 36, 420, 22);
    ComboBox1.SetStyle(csDropDownList);
    BitBtn1.SetName("BitBtn1");
    BitBtn1.SetBounds(252, 72, 88, 27);
    BitBtn1.SetCaption("OK");
    BitBtn1.OnClick = BindEvent(this, &TLogbuchwahl2::BitBtn1Click);
    BitBtn2.SetName("BitBtn2");
    BitBtn2.SetBounds(344, 72, 88, 27);
    BitBtn2.SetCaption("Abbrechen");
    BitBtn2.SetModalResult(mrCancel);
    OnCreate = BindEvent(this, &TLogbuchwahl2::FormCreate);
    DoCreate();
    // The same margin right of the text and below the buttons as left of them.
    SizeToContents();
    SetClientSize(ClientWidth() + 12, ClientHeight() + 12);
}

void TLogbuchwahl2::FormCreate(TObject*) {
    Result = -1;
    WriteBackCurrentProject();
    ComboBox1.ClearItems();
    Numbers.clear();
    // The current logbook is the target of the copy, not a source.
    for (const TProjectListEntry& entry : ReadProjectEntries(1)) {
        // Skipped in both lists at once, which keeps the indexes aligned: with logbooks 1, 2, 3
        // and current 2, Numbers is {1, 3} and row 1 means logbook 3.
        if (entry.Number == CurrentLogbookNumber) continue;
        Numbers.push_back(entry.Number);
        ComboBox1.AddItem(entry.Text);
    }
    ComboBox1.SetItemIndex(-1);
}

void TLogbuchwahl2::BitBtn1Click(TObject*) {
    const int index = ComboBox1.ItemIndex();
    // Without a selection Result keeps the -1 from FormCreate although the dialog ends with mrOk,
    // so callers must test Result as well.
    if (index >= 0 && index < static_cast<int>(Numbers.size())) Result = Numbers[static_cast<size_t>(index)];
    ReadCurrentProjectBack();
    SetModalResult(mrOk);
}
