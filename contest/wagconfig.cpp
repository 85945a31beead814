/*
 * Takes one WAG log from header record to dialog and back to disk, and sends its outputs to the
 * printer or to files. The plain functions work without the form, while the form works directly on
 * the global header buffer. FormCreate presets and normalizes that buffer and then fills the
 * controls. btnOKClick checks the controls, copies them back and writes the settings record, the
 * header and, for a new log, its configuration record, in that order. A save that fails halfway
 * can be repeated, because two flags remember which records already exist.
 */
#include "contest/wagconfig.h"
#include "contest/contestconfig.h"

#include "components/globrout.h"
#include "contest/contestdialogs.h"
#include "contest/contestoutmenu.h"
#include "contest/contestoutput.h"
#include "contest/wagoutput.h"
#include "contest/wagrules.h"
#include "contest/wagxmasconfig.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/setuprec.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/printers.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

// On is stored as 255, not 1; FormCreate tests these bytes only for nonzero.
uint8_t Flag(bool on) {
    return on ? 255 : 0;
}

// An empty or unreadable date is none (-1).
int32_t ParseDate(const std::string& text) {
    // Any day number below 1 becomes -1, the same "none" that WagConfigNormalizePeriod puts in
    // place of 0.
    const TDayNumber day = ParseDayNumber(DatePictureLong, text);
    return day < 1 ? -1 : day;
}

int32_t ParseTime(const std::string& text) {
    // A failed parse gives 0, which WagConfigNormalizePeriod replaces with the contest's usual
    // time when the dialog opens again.
    const TTimeOfDay time = ParseTimeSeconds(TimePictureHM, text);
    return time < 0 ? 0 : time;
}

void PrintWagOutput(uint8_t number) {
    RunConfigPrintJob(
        "WAG Contest", 11, 1.5L,
        [number](TContestPrinterTarget& target, int leftMargin, long double resolution, int lineHeight) {
            // Number 6 prints all five parts in one job. The page breaks depend on it too, so a
            // single part such as 3 starts without empty pages before it.
            const bool all = number == 6;
            if (number == 1 || all) WriteWagSummary(nullptr, &target, leftMargin, resolution, lineHeight);
            if (all) target.NewPage();
            if (number == 2 || all) WriteWagDupList(target, leftMargin, lineHeight, resolution);
            if (all) target.NewPage();
            if (number == 3 || all) WriteWagMultList(target, leftMargin, lineHeight, resolution);
            if (all) target.NewPage();
            if (number == 4 || all) WriteWagBandList(target, leftMargin, lineHeight, resolution);
            if (all) target.NewPage();
            if (number == 5 || all)
                ExportWagLog(WagLogPrinted, nullptr, &target, leftMargin, resolution, lineHeight);
        });
}

void FileWagOutput(uint8_t number) {
    const std::string name = WagOutputFileName(number);
    std::string path;
    // The default extension is the last three characters of the proposed name, so a name ending in
    // ".adi" gives "adi"; a shorter name gives none. Without a chosen path nothing is written.
    if (!AskConfigOutputPath(WagOutputQuestion(number), WagOutputFilter(number), name,
                             name.size() >= 3 ? name.substr(name.size() - 3) : std::string(), path))
        return;
    switch (WriteWagOutputFile(number, path)) {
    case TContestFileResult::NotCreated:
        ShowInfo(ContestCannotCreateText(path));
        return;
    case TContestFileResult::WriteFailed:
        ShowInfo(ContestCannotWriteText(path));
        return;
    // An incomplete file gets neither the message of success nor, for number 7, the viewer.
    case TContestFileResult::Incomplete:
        return;
    case TContestFileResult::Complete:
        break;
    }
    if (number == 7) {
        // The cover file may be completed by hand before it is sent.
        Twagdatei viewer(path);
        viewer.ShowModal();
    } else {
        ShowInfo(WagOutputCreatedText(path));
    }
}

} // namespace

// ---- plain logic ----

void WagConfigNewLogDefaults(TContestHeaderRec& header, const std::string& ownCall,
                             const std::string& ownLocator, bool listenerLogbook, int32_t today) {
    // Starting from a fresh record keeps anything of the log that was in the buffer before out of
    // the new one.
    header = TContestHeaderRec{};
    SetFieldStr(header.OwnLocator, ownLocator);
    SetFieldStr(header.OwnCallInLog, ownCall);
    header.DateFrom = today;
    header.DateTo = -1;
    header.ContestCode = 'W';
    header.AutoDate = 255;
    header.AutoTime = 255;
    header.EntrantKind = WagGermanEntrant;
    header.RstSentEditable = 0;
    header.RstRcvdEditable = 0;
    header.OneFieldEntry = 0;
    // The listener test comes first, so a listener logbook gives WagListener even for a call
    // beginning with 'D'. Otherwise the preset German kind stays only for an upper-case 'D'; an
    // empty call counts as foreign and is tested before its first character is read.
    if (listenerLogbook)
        header.EntrantKind = WagListener;
    else if (ownCall.empty() || ownCall[0] != 'D')
        header.EntrantKind = WagForeignEntrant;
}

// Only zeros are replaced, and none of the replacements is zero, so a second call changes nothing
// and values already set are kept.
void WagConfigNormalizePeriod(TContestHeaderRec& header) {
    if (header.DateFrom == 0) header.DateFrom = -1;
    if (header.DateTo == 0) header.DateTo = -1;
    if (header.TimeFrom == 0) header.TimeFrom = WagDefaultTimeFrom;
    if (header.TimeTo == 0) header.TimeTo = WagDefaultTimeTo;
}

// Reads the mark by its byte offset, so any change to the record's layout before byte 3855 would
// make this test look at something else.
bool WagListenerLogbook() {
    // The listener mark of the current logbook's project record.
    return reinterpret_cast<const uint8_t*>(&ProjectRecord())[3855] != 0;
}

// The order is part of the stored data: the header keeps the position plus one, so "c." is stored
// as 3. The SWL item must stay last, because SetCategoryItems removes it with pop_back.
const std::vector<std::string>& WagCategoryItems() {
    static const std::vector<std::string> items = {
        "a. Single operator - allbands - CW bis 100 Watt ",
        "b. Single OP - allbands - CW >100 Watt ",
        "c. Single OP - allbands - CW + SSB bis 100 Watt ",
        "d. Single OP - allbands - CW + SSB >100 Watt ",
        "e. Single OP - allbands - CW + SSB - QRP (max. 5 Watt Output) ",
        "f. Multi  operator - single transmitter",
        "g. SWL (Single OP)",
    };
    return items;
}

int WagEntrantItem(char kind) {
    if (kind == WagGermanEntrant) return 0;
    if (kind == WagForeignEntrant) return 1;
    return 2;
}

// The reverse of WagEntrantItem. An index of -1, with no item chosen, also gives WagListener.
char WagEntrantKindOfItem(int item) {
    if (item == 0) return WagGermanEntrant;
    if (item == 1) return WagForeignEntrant;
    return WagListener;
}

TWagConfigTotals WagConfigScore(const TContestHeaderRec& header) {
    return BandScoreTotals(header, 5);
}

// A number that is neither a printer output nor a file output does nothing.
void WagOutputDialog(uint8_t number) {
    if (number >= 1 && number <= 6)
        PrintWagOutput(number);
    else if (IsWagFileOutput(number))
        FileWagOutput(number);
}

// ---- the dialog ----

TEingContestWAG::TEingContestWAG(bool existing, bool afterContest)
    : TWagXmasConfigForm(existing, afterContest, 'W', WagContestHelpTopic, druckwagpopup) {
    // The base form is constructed before this class's members, so the controls added here have to
    // be put before their shared neighbours explicitly.
    PlaceControlsBefore(*this, eteilnahmeart, {&ekategorie});
    PlaceControlsBefore(*this, edatumauto, {&GroupMode});
    // Collected column by column: five band names, then five QSO counts, five multipliers and five
    // point values, 20 labels in all.
    std::vector<TControl*> bandRows;
    for (TLabel* column : {lBand, lQsos, lMults, lPoints})
        for (int k = 0; k < 5; ++k)
            bandRows.push_back(&column[k]);
    PlaceControlsBefore(*this, lSummeQso, bandRows);

    const TSharedLayout layout(
        TFormPlace{"EingContestWAG", 860, 580, 390, 230}, TSharedColumns{220, 226, 206, 116, 266, 50},
        TQslRow{318, 16, 116, 50}, TBox{406, 100, 446, 184}, TOptionBoxes{416, 640, 346, 22, 196},
        TBox{8, 356, 390, 176}, std::array<int, 3>{80, 150, 220}, TButtonRow{544, 492, 144});
    // The number beside each caption is the output number that WagOutputDialog distinguishes. The
    // entries may change places, but each must keep its number.
    SetUpSharedControls(layout, {
                                    {"STF-Datei  (vom Veranstalter empfohlen)", 9},
                                    {"E-Log Deckblatt", 7},
                                    {"E-Log QSO-Liste", 8},
                                    {"ADIF- Exportdatei der QSO-Liste", 10},
                                    {"Papierlog - Deckblatt", 1},
                                    {"Papierlog - Duplikat-Checkliste", 2},
                                    {"Papierlog - Multi-Checkliste", 3},
                                    {"Papierlog - Band-Logliste", 4},
                                    {"Papierlog - Logbuch komplett", 5},
                                    {"Papierlog - alle", 6},
                                });

    ekategorie.SetName("ekategorie");
    ekategorie.SetCaption("Teilnehmer");
    ekategorie.SetBounds(406, 4, 446, 92);
    // The item order must match WagEntrantItem and WagEntrantKindOfItem: 0 Germany, 1 abroad, 2
    // SWL.
    ekategorie.SetItems({"Teilnehmer aus Deutschland", "Teilnehmer aus dem Ausland", "SWL"});
    ekategorie.OnClick = BindEvent(this, &TEingContestWAG::ekategorieClick);
    eteilnahmeart.OnClick = BindEvent(this, &TEingContestWAG::eteilnahmeartClick);

    GroupMode.SetCaption("Mode");
    GroupMode.SetBounds(406, 288, 446, 50);
    lStartMit.SetCaption("Start mit");
    lStartMit.SetBounds(12, 22, 76, 18);
    PlaceConfigRadios({{&rcw, "rcw", "CW", 96}, {&rssb, "rssb", "SSB", 170}}, 20);
    eNurCall.OnClick = BindEvent(this, &TEingContestWAG::eNurCallClick);

    static const char* const BandNames[5] = {"80 m", "40 m", "20 m", "15 m", "10 m"};
    for (int k = 0; k < 5; ++k) {
        // Rows are 18 apart: the first is at 36, the fifth at 108. With a height of 16 that one
        // ends at 124, above the totals at 134.
        const int top = 36 + k * 18;
        lBand[k].SetCaption(BandNames[k]);
        lBand[k].SetBounds(12, top, 60, 16);
        lQsos[k].SetBounds(80, top, 60, 16);
        lMults[k].SetBounds(150, top, 60, 16);
        lPoints[k].SetBounds(220, top, 60, 16);
    }
    lSummeQso.SetBounds(12, 134, 70, 18);
    lSummeMulti.SetBounds(84, 134, 84, 18);
    lSummePunkte.SetBounds(170, 134, 110, 18);
    lErgebnis.SetBounds(282, 134, 104, 18);

    // The handler is set just before DoCreate, after every control has its items and place,
    // because FormCreate selects items and fills labels.
    OnCreate = BindEvent(this, &TEingContestWAG::FormCreate);
    DoCreate();
}

// Swaps the list and carries the selection over. The index is read before the items are replaced;
// one that no longer fits becomes -1, so SWL (6) is lost in the six-item list while 2 stays 2.
// Shortening works on a copy and leaves the shared list whole.
void TEingContestWAG::SetCategoryItems(bool listener) {
    std::vector<std::string> items = WagCategoryItems();
    if (!listener) items.pop_back();
    const int index = eteilnahmeart.ItemIndex();
    eteilnahmeart.SetItems(items);
    eteilnahmeart.SetItemIndex(index < static_cast<int>(items.size()) ? index : -1);
}

void TEingContestWAG::FormCreate(TObject*) {
    TContestHeaderRec& h = ContestHeaderRec();
    if (!FExisting) {
        // Saved first because WagConfigNewLogDefaults clears the whole header; if it is 0 or
        // negative, today's date stays.
        const int32_t dateFrom = h.DateFrom;
        WagConfigNewLogDefaults(h, OwnCall, OwnLocator, WagListenerLogbook(), TodayDayNumber());
        // The module window has set the first day already.
        if (dateFrom > 0) h.DateFrom = dateFrom;
    }
    WagConfigNormalizePeriod(h);
    // While this is set, ekategorieClick and eteilnahmeartClick return at once, so selecting items
    // here cannot overwrite the stored choice.
    FFilling = true;
    ShowConfigHeaderFields(HeaderFields(), h);
    ShowConfigPeriod(eDatumvon, eDatumbis, eZeitvon, eZeitbis, h);
    eDOK.SetText(FieldStr(h.OwnDok));
    ecname.SetText(OwnName);
    eNurCall.SetChecked(h.OneFieldEntry != 0);

    const int entrant = WagEntrantItem(h.EntrantKind);
    ekategorie.SetItemIndex(entrant);
    // The full list comes first so that every stored category can be selected; for a non-listener
    // it is shortened afterwards. Category 4 selects item 3, and 0, none stored yet, selects item
    // 2.
    SetCategoryItems(true);
    eteilnahmeart.SetItemIndex(h.Category == 0 ? 2 : h.Category - 1);
    if (entrant != 2) SetCategoryItems(false);
    // Categories 1 and 2 are the CW-only items 0 and 1, so CW wins over a stored SSB start. It is
    // done here because eteilnahmeartClick is held off by FFilling.
    if (h.Category == 1 || h.Category == 2) {
        rcw.SetChecked(true);
        GroupMode.SetEnabled(false);
    } else if (h.StartSsb != 0) {
        rssb.SetChecked(true);
    } else {
        rcw.SetChecked(true);
    }
    // A listener has just one possible category, so item 6 is selected and locked whatever the
    // header says.
    if (entrant == 2) {
        eteilnahmeart.SetItemIndex(6);
        eteilnahmeart.SetEnabled(false);
    }
    if (h.OneFieldEntry != 0) {
        edatumauto.SetEnabled(false);
        ezeitauto.SetEnabled(false);
        eaktrsts.SetEnabled(true);
        eaktrstr.SetEnabled(true);
    }
    ShowTotals();

    ShowConfigSetupAddress(eStrasse, eOrt, eLand);
    FFilling = false;

    const std::string title = "\"WORKED ALL GERMANY\"";
    SetCaption(FAfterContest ? title : title + " Contest-Konfiguration");
    // After the contest there is nothing to start or cancel, which leaves btnOK to take the focus.
    if (FAfterContest) {
        btnstart.Hide();
        btnAbbruch.Hide();
        btnOK.SetFocus();
    }
}

void TEingContestWAG::ShowTotals() {
    ShowBandScore({{&lQsos[0], &lQsos[1], &lQsos[2], &lQsos[3], &lQsos[4]},
                   {&lMults[0], &lMults[1], &lMults[2], &lMults[3], &lMults[4]},
                   {&lPoints[0], &lPoints[1], &lPoints[2], &lPoints[3], &lPoints[4]},
                   &lSummeQso,
                   &lSummeMulti,
                   &lSummePunkte,
                   &lErgebnis},
                  WagConfigScore(ContestHeaderRec()));
}

// Returns true only when the records are stored. A failed check stops before anything is written
// to disk, though the buffer already holds the fields read up to that point.
bool TEingContestWAG::btnOKClick(TObject* Sender) {
    TContestHeaderRec& h = ContestHeaderRec();
    SetFieldStr(h.LogName, eName.Text());
    if (!Check(!TrimWhite(eName.Text()).empty(), "Eingabe eines Contest-Namens notwendig.", eName))
        return false;
    if (!Check(!TrimWhite(eOrt.Text()).empty(), "Angabe der Postleitzahl und des Ortes notwendig.", eOrt))
        return false;
    SetFieldStr(h.OwnDok, eDOK.Text());
    // Foreign entrants have no DOK and are not asked, nor is anyone after the contest. For the
    // others a missing DOK is only a question: yes goes on with the save.
    if (FieldStr(h.OwnDok).empty() && ekategorie.ItemIndex() != 1 && !FAfterContest &&
        !AskYesNo("Kein DOK angegeben. Trotzdem weiter?")) {
        eDOK.SetFocus();
        return false;
    }
    SetFieldStr(h.OwnCallInLog, eCall.Text());
    SwlNumber = Cut(eSWL.Text(), 20);
    // Either a call or an SWL number is enough.
    if (!Check(!FieldStr(h.OwnCallInLog).empty() || !SwlNumber.empty(), "Eingabe des Rufzeichens notwendig.",
               eSWL))
        return false;

    // Must come before the four fields are parsed, so that the header takes the completed texts.
    CompletePeriodFields();
    h.DateFrom = ParseDate(eDatumvon.Text());
    h.DateTo = ParseDate(eDatumbis.Text());
    h.TimeFrom = ParseTime(eZeitvon.Text());
    h.TimeTo = ParseTime(eZeitbis.Text());
    h.EntrantKind = WagEntrantKindOfItem(ekategorie.ItemIndex());
    TakeConfigHeaderOptions(HeaderFields(), h);
    h.OneFieldEntry = Flag(eNurCall.Checked());
    // The stored category is the item plus one: item 2 gives 3, and no selection (-1) gives 0.
    h.Category = static_cast<uint8_t>(std::max(0, eteilnahmeart.ItemIndex() + 1));
    h.StartSsb = Flag(rssb.Checked());
    OwnName = Cut(ecname.Text(), 50);

    // If the settings file does not open, the address is skipped and the log itself is still
    // saved.
    if (OpenSetupFile()) {
        SetupFile->ReadFirst(1);
        // Kept in a variable because later file calls set DbShellStatus again; it decides below
        // between rewriting the record and adding the first one.
        const bool found = DbShellStatus == 0;
        if (!found) SetupFile->ClearRecord();
        TSetupRecord& s = *SetupBuffer;
        SetFieldStr(s.OwnName, OwnName);
        SetFieldStr(s.OwnTown, Cut(eOrt.Text(), 50));
        SetFieldStr(s.OwnStreet, Cut(eStrasse.Text(), 50));
        SetFieldStr(s.OwnCountry, Cut(eLand.Text(), 50));
        if (found)
            SetupFile->UpdateRecord();
        else
            SetupFile->AddRecord();
        // Only a hint when printing was asked for; the save goes on.
        if (Sender == &btnDruck && (ecname.Text().empty() || eStrasse.Text().empty() || eOrt.Text().empty()))
            ShowInfo("Die Adress-Angaben sind nicht vollst\xE4ndig.");
        CloseSetupFile();
    }

    bool stored;
    if (!FExisting) {
        ContestHeaderFile->AddRecord();
        stored = DbShellStatus == 0;
        // From here on the log is there: a later save rewrites it rather than adding it twice.
        FExisting = stored;
        // A configuration record is owed only once the header is stored, and only if its file is
        // open.
        FConfigMissing = stored && ContestConfigFile != nullptr;
    } else {
        ContestHeaderFile->UpdateRecord();
        stored = DbShellStatus == 0;
    }
    // Also reached on a later save if the configuration record failed before: the header is then
    // updated, and only the missing record is added.
    if (stored && FConfigMissing) {
        ContestConfigFile->ClearRecord();
        // The log number ties the configuration record to its header.
        ContestConfigRec().LogNumber = h.LogNumber;
        ContestConfigFile->AddRecord();
        stored = DbShellStatus == 0;
        FConfigMissing = !stored;
    }
    // A failed save sets no modal result. After a successful one btnstart gives mrOk and btnOK
    // gives mrCancel, since mrOk means that the contest is to start; other senders, such as
    // btnDruck, leave the dialog open.
    if (!stored)
        ReportContestLogNotStored();
    else if (Sender == &btnstart)
        SetModalResult(mrOk);
    else if (Sender == &btnOK)
        SetModalResult(mrCancel);
    return stored;
}

void TEingContestWAG::ekategorieClick(TObject*) {
    if (FFilling) return;
    if (ekategorie.ItemIndex() == 2) {
        // The seven-item list must be in place before item 6 can be selected.
        SetCategoryItems(true);
        eteilnahmeart.SetItemIndex(6);
        eteilnahmeart.SetEnabled(false);
    } else {
        eteilnahmeart.SetEnabled(true);
        // Read before the list is shortened, because SetCategoryItems turns item 6 into -1. A
        // former listener then gets item 2; any other choice is kept.
        const bool wasListener = eteilnahmeart.ItemIndex() == 6;
        SetCategoryItems(false);
        if (wasListener) eteilnahmeart.SetItemIndex(2);
    }
}

void TEingContestWAG::eteilnahmeartClick(TObject*) {
    if (FFilling) return;
    // Categories a and b are CW only.
    const int item = eteilnahmeart.ItemIndex();
    const bool cwOnly = item == 0 || item == 1;
    if (cwOnly) rcw.SetChecked(true);
    // Leaving a CW-only category unlocks the group but keeps CW selected until the user changes
    // it.
    GroupMode.SetEnabled(!cwOnly);
}

void TEingContestWAG::eNurCallClick(TObject*) {
    const bool on = eNurCall.Checked();
    for (TCheckBox* box : {&eaktrsts, &eaktrstr, &edatumauto, &ezeitauto}) {
        if (on) box->SetChecked(true);
        box->SetEnabled(on);
    }
}

void TEingContestWAG::OutputDialog(uint8_t number) {
    WagOutputDialog(number);
}

// False does not mean that nothing was stored: closing with btnOK saves the log and still returns
// false.
bool EditWagContestConfig(bool existing, bool afterContest) {
    TEingContestWAG form(existing, afterContest);
    return form.ShowModal() == mrOk;
}

bool EditWagContestConfigForWindow(TContestBrow&, bool newLog, bool afterContest) {
    // The flag is inverted, because the form asks whether the log exists, not whether it is new.
    return EditWagContestConfig(!newLog, afterContest);
}
