/*
 * Runs the list window of user-defined statistics evaluations and the dialog that edits one of
 * them. UserEvaluationsOpen opens the logbook and the list file and limits the browser to one
 * category; UserEvaluationsClose releases both again. In between, the new, edit, delete and run
 * actions work on the shared StatListBuffer, which ReadCurrent or ClearRecord must have prepared
 * before the dialog copies it into its controls and back. For categories without an entity table,
 * a temporary list of the values found in the logbook is built first.
 */
#include "stats/statuserlist.h"

#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "stats/stattempbrow.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t UserEvaluationHelp = 300100009;
// The position in this array is also the offset added to SlBands in the record, so reordering the
// captions would change the meaning of evaluations already stored.
const char* const BandCaptions[19] = {"160 m", "80 m", "40 m", "30 m",   "20 m",  "17 m",  "15 m",
                                      "12 m",  "10 m", "6 m",  "2 m",    "70 cm", "23 cm", "13 cm",
                                      "9 cm",  "6 cm", "3 cm", "1.2 cm", "2189 m"};
// Tied by position to the flag bytes from SlModes on, in the same way as the bands.
const char* const ModeCaptions[13] = {"CW",  "SSB", "AM",   "FM",  "RTTY",  "AMTOR", "PACTOR",
                                      "FAX", "ATV", "SSTV", "SAT", "PSK31", "PACKET"};

// The logbook the evaluations keep open for their first-QSO searches.
bool LogbookHeld = false;

// Any non-zero byte counts as set, whereas Put writes 255; a record saved through the dialog
// therefore ends up with 0 or 255 only in these flags.
bool IsSet(const uint8_t* record, size_t offset) {
    return record[offset] != 0;
}

void Put(uint8_t* record, size_t offset, bool value) {
    record[offset] = value ? 255 : 0;
}

// The QSO fields whose values form the temporary entity list of the category.
std::vector<int> TempListFields(TStatCategory mask, const std::string& region) {
    std::vector<int> fields;
    if ((mask & StatSpecial) != 0) fields.push_back(38);
    // DOK values are collected from the log only when the region has no DOK table; with region
    // "DL" or a blank one this field is left out.
    if ((mask & StatDok) != 0 && StatCategoryWithoutTable(StatDok, region)) fields.push_back(7);
    if ((mask & StatLdk) != 0) fields.push_back(69);
    // Six consecutive category bits map to QSO fields 60 to 65: StatUserLog1 << 2, for example,
    // adds field 62.
    for (int i = 0; i < 6; ++i)
        if ((mask & (StatUserLog1 << i)) != 0) fields.push_back(60 + i);
    return fields;
}

} // namespace

// Decides by region for DOK and LDK, and by category alone for the rest. A blank region counts
// like "DL": StatDok gives false for "" and " DL ", but true for "OE". The constant 0xFC000 covers
// bits 14 to 19, and these categories give true whatever the region.
bool StatCategoryWithoutTable(TStatCategory mask, const std::string& region) {
    const std::string r = TrimWhite(region);
    if ((mask & (StatDok | StatLdk)) != 0 && !r.empty() && r != "DL") return true;
    return (mask & (StatSpecial | 0xFC000u)) != 0;
}

// Sets only the fields named here and leaves the others as they are, so a new record has to be
// cleared beforehand. A mask without a category letter gives false before anything is written.
bool UserEvaluationDefaults(uint8_t* record, TStatCategory mask) {
    const char letter = StatCategoryLetter(mask);
    if (letter == '\0') return false;
    for (size_t offset : {SlBandFirst, SlListCall, SlListDate, SlMark270})
        record[offset] = 255;
    record[SlShowName] = 0;
    record[SlWorkedChar] = 'W';
    record[SlConfirmedChar] = 'C';
    record[SlNotWorkedChar] = '-';
    record[SlCellWidth] = 20;
    record[SlMark269] = 'N';
    // The browser's key range in UserEvaluationsOpen is built from this same letter, which is what
    // makes a new evaluation appear under its category.
    record[SlCategory] = static_cast<uint8_t>(letter);
    return true;
}

std::string UserEvaluationDeleteQuestion(const std::string& title) {
    // The fixed text takes 15 bytes, so a full title of 50 gives exactly 65 and nothing is cut.
    // This holds because the umlaut is a single byte here.
    return ("Liste " + title + " l\xF6schen?").substr(0, 65);
}

// Rebuilds the temporary list by walking the whole logbook once and adding each non-blank value of
// the chosen fields. The logbook is opened before the erase, so when that fails the previous list
// stays as it was.
bool FillStatTempList(TStatCategory mask, const std::string& region) {
    if (StatTempFile == nullptr) return false;
    if (!OpenQsoFileChecked(1, 1)) return false;
    StatTempFile->Erase();
    const std::vector<int> fields = TempListFields(mask, region);
    FirstQsoBySort(1, 1, 1);
    while (DbShellStatus == 0) {
        for (int field : fields) {
            std::string value;
            GetQsoField(1, static_cast<TQsoFieldNo>(field), 1, value);
            value = TrimWhite(value);
            if (value.empty()) continue;
            StatTempFile->ClearRecord();
            // Only the first 8 characters are kept, so "ABCDEFGH1" and "ABCDEFGH2" become a single
            // entry.
            PutShortStr(static_cast<uint8_t*>(StatTempFile->RecordBuffer()) + 4, 8, value.substr(0, 8));
            StatTempFile->AddRecord(); // a value already there is refused by the unique key
        }
        // A refused duplicate is an expected outcome. Its status is cleared so that the loop test
        // reflects the step to the next QSO and not the add.
        DbShellStatus = 0;
        NextQsoBySort(1, 1, 1);
    }
    // The walk ends on a non-zero status; it is reset so that later code does not take the end of
    // the file for an error.
    DbShellStatus = 0;
    CloseQsoFile(1, 1);
    return true;
}

bool UserEvaluationsOpen(TStatCategory mask, std::string& caption, int captionMax, const std::string& region,
                         TkdBrow& brow, TLabel* messageLabel) {
    if (StatCategoryWithoutTable(mask, region)) FillStatTempList(mask, region);
    // The flag keeps a repeated call from opening the logbook a second time, so the one
    // CloseQsoFile in UserEvaluationsClose matches it.
    if (!LogbookHeld) {
        if (!OpenQsoFileChecked(1, 1)) return false;
        LogbookHeld = true;
    }
    // When the list file fails to open, the logbook opened just above is released again through
    // the common close routine.
    if (!OpenStatListFile()) {
        UserEvaluationsClose();
        return false;
    }
    const std::string letter(1, StatCategoryLetter(mask));
    // The upper limit is the letter followed by 20 bytes of 0xFF, so for category "X" the range
    // takes in the keys that begin with X and stops before those of "Y".
    brow.OpenOnFile(StatListFile, 1, 0, 0, letter, letter + std::string(20, '\xFF'));
    brow.FirstPage();
    caption = ("selbstdefinierbare " + StatCategoryCaption(mask, 0) + "-Auswertungen").substr(0, captionMax);
    if (messageLabel != nullptr) {
        messageLabel->SetCaption("");
        messageLabel->SetParentColor(true);
    }
    return true;
}

// Tests each file separately, so it also serves after an opening that got only halfway, and a
// second call does not close the logbook twice.
void UserEvaluationsClose() {
    if (StatListFile != nullptr) CloseStatListFile();
    if (LogbookHeld) {
        CloseQsoFile(1, 1);
        LogbookHeld = false;
    }
}

// Takes the title from StatListBuffer, not from the row, so the buffer must hold the record being
// drawn.
void UserEvaluationRow(RowRec& row) {
    if (row.Strings.empty()) row.Strings.resize(1);
    row.Strings[0] = " " + GetShortStr(StatListBuffer + SlTitle, 50);
}

void UserEvaluationHeader(TkdBrow& brow) {
    brow.SetHeaderFooter("Name", "", {}, {});
}

// Turns the zero-based choice into a one-based key number: choice 0 gives key 1, the one the
// browser is opened on.
int UserEvaluationSortKey(int choice) {
    return choice + 1;
}

namespace {

// Builds the key from the record still in the buffer, so it must run directly after the add or
// update, before anything else loads another record.
void Reposition(TkdBrow& brow) {
    std::string key;
    StatListFile->BuildKey(1, key);
    brow.GotoKey(key, 0);
}

} // namespace

void UserEvaluationNew(TkdBrow& brow, TStatCategory mask, const std::string& region) {
    if (StatListFile == nullptr) return;
    StatListFile->ClearRecord();
    if (!UserEvaluationDefaults(StatListBuffer, mask)) return;
    TEingabeStatListe dialog;
    // PrepareFor has to come before FromRecord, because FromRecord checks whether
    // cbNichtGearbeitet is enabled before filling it.
    dialog.PrepareFor(mask, region);
    dialog.FromRecord(StatListBuffer);
    if (dialog.ShowModal() != mrOk) return;
    dialog.ToRecord(StatListBuffer);
    StatListFile->AddRecord();
    // After a failed add the browser stays where it was, since the key in the buffer may not exist
    // in the file.
    if (DbShellStatus == 0) Reposition(brow);
}

void UserEvaluationEdit(TkdBrow& brow, TStatCategory mask, const std::string& region) {
    if (StatListFile == nullptr || !brow.ReadCurrent()) return;
    TEingabeStatListe dialog;
    dialog.PrepareFor(mask, region);
    dialog.FromRecord(StatListBuffer);
    if (dialog.ShowModal() != mrOk) return;
    // Overwrites only the title and the check box flags. Other fields, such as the cell width and
    // the worked and confirmed characters, keep the values ReadCurrent loaded.
    dialog.ToRecord(StatListBuffer);
    StatListFile->UpdateRecord();
    if (DbShellStatus == 0) Reposition(brow);
}

void UserEvaluationDelete(TkdBrow& brow) {
    // ReadCurrent brings the selected record into the buffer, which supplies the title for the
    // question and makes it the record to delete.
    if (StatListFile == nullptr || !brow.ReadCurrent()) return;
    if (!AskYesNo(UserEvaluationDeleteQuestion(GetShortStr(StatListBuffer + SlTitle, 50)))) return;
    StatListFile->DeleteRecord(0);
    brow.Refresh();
}

void UserEvaluationRun(TkdBrow& brow, TStatCategory mask, const std::string& region, int left, int top,
                       int width, int height) {
    if (StatListFile == nullptr || !brow.ReadCurrent()) return;
    auto window = TStatTempBrow::CreateForCategory(nullptr, mask, region);
    // A left of 0 means that no position is given; top, width and height are then ignored as well
    // and the window keeps its own bounds.
    if (left != 0) window->SetBounds(left, top, width, height);
    window->ShowModal();
}

// ---- the dialog ----

TEingabeStatListe::TEingabeStatListe() {
    SetName("EingabeStatListe");
    SetCaption("Eingabe Statistikliste");
    SetClientSize(600, 520);
    SetPosition(poScreenCenter);
    lUeberschrift.SetName("lUeberschrift");
    lUeberschrift.SetBounds(12, 8, 400, 20);
    lUeberschrift.SetCaption("erweiterte Statistiklisten - Einstellungen");
    lTitel.SetName("lTitel");
    lTitel.SetBounds(12, 40, 80, 18);
    lTitel.SetCaption("Listentitel");
    eTitel.SetName("eTitel");
    eTitel.SetBounds(100, 38, 380, 22);
    // Same length as the title field in the record, so ToRecord does not have to shorten what was
    // typed.
    eTitel.SetMaxLength(50);

    gbBaender.SetName("gbBaender");
    gbBaender.SetCaption("Wahl der B\xE4nder");
    gbBaender.SetBounds(12, 72, 180, 390);
    for (size_t i = 0; i < cbBand.size(); ++i) {
        cbBand[i] = std::make_unique<TCheckBox>(&gbBaender);
        cbBand[i]->SetName("cbBand" + std::to_string(i + 1));
        cbBand[i]->SetCaption(BandCaptions[i]);
        // Rows are 19 pixels apart: the last of the 19 boxes starts at 20 + 19 * 18 = 362 and ends
        // at 380, just inside the group's height of 390.
        cbBand[i]->SetBounds(10, 20 + 19 * static_cast<int>(i), 150, 18);
    }
    gbModi.SetName("gbModi");
    gbModi.SetCaption("Auswahl Modi");
    gbModi.SetBounds(200, 72, 160, 300);
    for (size_t i = 0; i < cbMode.size(); ++i) {
        cbMode[i] = std::make_unique<TCheckBox>(&gbModi);
        cbMode[i]->SetName("cbMode" + std::to_string(i + 1));
        cbMode[i]->SetCaption(ModeCaptions[i]);
        cbMode[i]->SetBounds(10, 20 + 19 * static_cast<int>(i), 130, 18);
    }
    cbAlleModi.SetName("cbAlleModi");
    cbAlleModi.SetCaption("alle Modi");
    // Sits below the 13 mode boxes, the last of which ends at 20 + 19 * 12 + 18 = 266; another
    // mode would overlap it.
    cbAlleModi.SetBounds(10, 272, 130, 18);

    gbOptionen.SetName("gbOptionen");
    gbOptionen.SetCaption("weitere Optionen");
    gbOptionen.SetBounds(368, 72, 220, 250);
    struct TOption {
        TCheckBox* Box;
        const char* Name;
        const char* Caption;
    };
    const TOption options[] = {
        {&cbBandOben, "cbBandOben", "Band oben"},
        {&cbName, "cbName", "DXCC-Name anzeigen"},
        {&cbCall, "cbCall", "QSO-Call auflisten"},
        {&cbDatum, "cbDatum", "QSO-Datum auflisten"},
        {&cbNurBestaetigt, "cbNurBestaetigt", "nur best\xE4tigte QSO auflisten"},
        {&cbNichtGearbeitet, "cbNichtGearbeitet", "nicht gearbeitete DXCC auflisten"},
        {&cbDeleted, "cbDeleted", "auch deleted DXCC auflisten"},
        {&cbRichtung, "cbRichtung", "Richtung u.Entfernung auflisten"},
    };
    int y = 20;
    for (const TOption& o : options) {
        o.Box->SetName(o.Name);
        o.Box->SetCaption(o.Caption);
        o.Box->SetBounds(10, y, 205, 18);
        y += 26;
    }
    btnOK.SetName("btnOK");
    btnOK.SetCaption("OK");
    btnOK.SetBounds(300, 480, 88, 27);
    btnOK.OnClick = BindEvent(this, &TEingabeStatListe::btnOKClick);
    btnAbbrechen.SetName("btnAbbrechen");
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetBounds(396, 480, 88, 27);
    // Cancel closes the dialog directly through its modal result, while OK has none and goes
    // through btnOKClick, so that the title is checked first.
    btnAbbrechen.SetModalResult(mrCancel);
    BitBtn1.SetName("BitBtn1");
    BitBtn1.SetCaption("Hilfe");
    BitBtn1.SetBounds(492, 480, 88, 27);
    BitBtn1.OnClick = BindEvent(this, &TEingabeStatListe::BitBtn1Click);
    // Bound before DoCreate, which raises the event.
    OnCreate = BindEvent(this, &TEingabeStatListe::FormCreate);
    DoCreate();
}

void TEingabeStatListe::FormCreate(TObject*) {}

// Fits the dialog to the category. Boxes that are merely hidden still take part in FromRecord and
// ToRecord, so their stored flags survive an edit unseen.
void TEingabeStatListe::PrepareFor(TStatCategory mask, const std::string& region) {
    const char letter = StatCategoryLetter(mask);
    cbName.SetCaption(StatCategoryCaption(mask, 0) + "-Name");
    cbName.SetVisible(letter != 'X' && letter != 'Y' && letter != 'S');
    cbNichtGearbeitet.SetCaption("nicht-gearbeitete " + StatCategoryCaption(mask, 3) + " auflisten");
    if (StatCategoryWithoutTable(mask, region)) {
        // Without a table there is no list of entities to find unworked ones in, so the option is
        // switched off and locked.
        cbNichtGearbeitet.SetChecked(false);
        cbNichtGearbeitet.SetEnabled(false);
    }
    cbDeleted.SetVisible(letter == 'X' || letter == 'E');
    cbRichtung.SetVisible(letter == 'X');
}

void TEingabeStatListe::FromRecord(const uint8_t* record) {
    eTitel.SetText(GetShortStr(record + SlTitle, 50));
    for (size_t i = 0; i < cbBand.size(); ++i)
        cbBand[i]->SetChecked(IsSet(record, SlBands + i));
    for (size_t i = 0; i < cbMode.size(); ++i)
        cbMode[i]->SetChecked(IsSet(record, SlModes + i));
    cbAlleModi.SetChecked(IsSet(record, SlAllModes));
    cbBandOben.SetChecked(IsSet(record, SlBandFirst));
    cbName.SetChecked(IsSet(record, SlShowName));
    cbCall.SetChecked(IsSet(record, SlListCall));
    cbDatum.SetChecked(IsSet(record, SlListDate));
    cbNurBestaetigt.SetChecked(IsSet(record, SlConfirmedOnly));
    // A locked box stays unchecked even if the record has the flag set; ToRecord then writes 0, so
    // saving clears it.
    if (cbNichtGearbeitet.Enabled()) cbNichtGearbeitet.SetChecked(IsSet(record, SlNeverWorked));
    cbDeleted.SetChecked(IsSet(record, SlDeletedDxcc));
    cbRichtung.SetChecked(IsSet(record, SlBearing));
}

void TEingabeStatListe::ToRecord(uint8_t* record) const {
    PutShortStr(record + SlTitle, 50, eTitel.Text().substr(0, 50));
    for (size_t i = 0; i < cbBand.size(); ++i)
        Put(record, SlBands + i, cbBand[i]->Checked());
    for (size_t i = 0; i < cbMode.size(); ++i)
        Put(record, SlModes + i, cbMode[i]->Checked());
    // Stored in a byte of its own; ticking it leaves the 13 single mode flags as they are.
    Put(record, SlAllModes, cbAlleModi.Checked());
    Put(record, SlBandFirst, cbBandOben.Checked());
    Put(record, SlShowName, cbName.Checked());
    Put(record, SlListCall, cbCall.Checked());
    Put(record, SlListDate, cbDatum.Checked());
    Put(record, SlConfirmedOnly, cbNurBestaetigt.Checked());
    Put(record, SlNeverWorked, cbNichtGearbeitet.Checked());
    Put(record, SlDeletedDxcc, cbDeleted.Checked());
    Put(record, SlBearing, cbRichtung.Checked());
}

void TEingabeStatListe::btnOKClick(TObject*) {
    // A title of blanks counts as missing. Returning without a modal result keeps the dialog open
    // with the entries intact.
    if (TrimWhite(eTitel.Text()).empty()) {
        ShowInfo("kein Titel angegeben");
        return;
    }
    SetModalResult(mrOk);
}

void TEingabeStatListe::BitBtn1Click(TObject*) {
    // The help hook is optional; while none is installed the button does nothing.
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(UserEvaluationHelp);
}
