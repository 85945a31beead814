/*
 * Runs the modal dialog in which a Christmas contest log is set up, saved and sent to its outputs.
 * Opening it fills the fields from the shared header buffer, after presets for a new log and an
 * unset period. Saving goes through btnOKClick, which checks the fields, writes them to that
 * buffer, to OwnName and SwlNumber and to the settings record, and then stores the header.
 * FExisting decides whether the header record is added or updated.
 */
#include "contest/xmasconfig.h"
#include "contest/contestconfig.h"

#include "components/globrout.h"
#include "contest/contestdialogs.h"
#include "contest/contestoutmenu.h"
#include "contest/contestoutput.h"
#include "contest/xmasoutput.h"
#include "contest/wagxmasconfig.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/setuprec.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/printers.h"

#include <cctype>
#include <cmath>

namespace {

constexpr int32_t XmasHelpTopic = 310110032;

std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

// Switches in the header are stored as 255 or 0; FormCreate tests them with != 0.
uint8_t Flag(bool on) {
    return on ? 255 : 0;
}

void PrintXmasOutput(uint8_t code) {
    RunConfigPrintJob(
        "Weihnachtscontest", 9, 1.4L,
        [code](TContestPrinterTarget& target, int leftMargin, long double resolution, int lineHeight) {
            if (code == 1)
                WriteXmasSummary(nullptr, &target, leftMargin, resolution, lineHeight);
            else
                ExportXmasLog(XmasListPrinted, nullptr, &target, leftMargin, resolution, lineHeight);
        });
}

void FileXmasOutput(uint8_t code) {
    RunContestFileOutput(code, [code](const std::string& path) { return WriteXmasOutputFile(code, path); });
}

} // namespace

// ---- logic ----

void XmasConfigNewLogDefaults(TContestHeaderRec& header, const std::string& ownCall,
                              const std::string& ownLocator) {
    // Presets only part of the record. The category stays as cleared, and FormCreate shows a 0
    // there as the first item.
    SetFieldStr(header.OwnLocator, ownLocator);
    SetFieldStr(header.OwnCallInLog, ownCall);
    header.ContestCode = 'X';
    header.AutoDate = 255;
    header.AutoTime = 255;
    header.EntrantKind = 'D';
    header.RstSentEditable = 0;
    header.RstRcvdEditable = 0;
    header.OneFieldEntry = 0;
}

// Each field is tested on its own: 0 counts as unset, other values stay. A log with only TimeFrom
// set, say 32400 (09:00), gets 26 December for both days and 39599 (10:59:59) as its end.
void XmasConfigPeriodDefaults(TContestHeaderRec& header) {
    // The contest day of this year (a fixed year would put every new log in the past).
    int d = 0, m = 0, year = 0;
    DecodeDayNumber(UtcTodayDayNumber(), d, m, year);
    const int32_t day = EncodeDayNumber(26, 12, year);
    if (header.DateFrom == 0) header.DateFrom = day;
    if (header.DateTo == 0) header.DateTo = day;
    if (header.TimeFrom == 0) header.TimeFrom = HMSToSeconds(8, 30, 0);
    if (header.TimeTo == 0) header.TimeTo = HMSToSeconds(10, 59, 59);
}

// Takes the stored number, counted from 1, not the list index: item "C" has index 2 and category
// 3.
bool XmasCategoryIsCwOnly(int category) {
    return category == 3 || category == 4 || category == 6;
}

// An item's position fixes the stored category (index + 1), so reordering the items would change
// the meaning of logs already saved.
const std::vector<std::string>& XmasCategoryItems() {
    static const std::vector<std::string> items = {
        "A: Single Op / SSB/CW - DL > 100W Output", "B: Single Op / SSB/CW - DL < 100W Output",
        "C: Single Op / CW - DL > 100W Output",     "D: Single Op / CW - DL < 100W Output",
        "E: Single Op / SSB/CW - Nicht-DL",         "F: Single Op / CW - Nicht-DL",
    };
    return items;
}

TXmasConfigTotals XmasConfigScore(const TContestHeaderRec& header) {
    return BandScoreTotals(header, 2);
}

// ---- the dialog ----

TEingContestXMAS::TEingContestXMAS(bool existing, bool afterContest)
    : TWagXmasConfigForm(existing, afterContest, 'X', XmasHelpTopic, druckxmaspopup) {
    // Base members are constructed before those of this class, so without these calls the form's
    // own groups and labels would come after the shared controls.
    PlaceControlsBefore(*this, lOrt, {&GroupProgramm});
    PlaceControlsBefore(*this, edatumauto, {&GroupStart});
    PlaceControlsBefore(
        *this, lSummeQso,
        {&lBand80, &lBand40, &lQsos[0], &lQsos[1], &lMults[0], &lMults[1], &lPoints[0], &lPoints[1]});

    // The heads and the band figures share these lefts, so the columns line up. The figures' rows
    // are 18 apart: 36 for 80 m, 54 for 40 m.
    const int columns[] = {90, 170, 250};
    const TSharedLayout layout(
        TFormPlace{"EingContestXMAS", 984, 444, 380, 196}, TSharedColumns{200, 216, 200, 110, 254, 0},
        TQslRow{268, 780, 870, 44}, TBox{396, 4, 580, 112}, TOptionBoxes{408, 700, 196, 24, 260},
        TBox{396, 304, 580, 96}, std::array<int, 3>{columns[0], columns[1], columns[2]},
        TButtonRow{408, 624, 136});
    SetUpSharedControls(layout, {
                                    {"E-Log Deckblatt", 7},
                                    {"E-Log QSO-Liste", 8},
                                    {"STF-Datei", 9},
                                    {"ADIF- Exportdatei der QSO-Liste", 10},
                                    {"Papierlog - Deckblatt", 1},
                                    {"Papierlog - QSO-Liste", 5},
                                });
    GroupProgramm.SetCaption("Programm- Einstellungen");
    // The option boxes are children of the form, not of this frame, and only lie over it: their
    // first row at 196 falls within 176 to 300. Moving the frame means changing TOptionBoxes above
    // as well.
    GroupProgramm.SetBounds(396, 176, 580, 124);

    eteilnahmeart.SetColumns(2);
    eteilnahmeart.SetItems(XmasCategoryItems());
    eteilnahmeart.OnClick = BindEvent(this, &TEingContestXMAS::eteilnahmeartClick);

    GroupStart.SetCaption("Mode");
    GroupStart.SetBounds(396, 120, 580, 52);
    lStartMit.SetCaption("Start mit:");
    lStartMit.SetBounds(12, 24, 76, 18);
    PlaceConfigRadios({{&rcw, "rcw", "CW", 90}, {&rssb, "rssb", "SSB", 160}}, 22);

    lBand80.SetCaption("80 m");
    lBand80.SetBounds(12, 36, 70, 16);
    lBand40.SetCaption("40 m");
    lBand40.SetBounds(12, 54, 70, 16);
    for (int i = 0; i < 2; ++i) {
        TLabel* cells[] = {&lQsos[i], &lMults[i], &lPoints[i]};
        for (int c = 0; c < 3; ++c) {
            cells[c]->SetBounds(columns[c], 36 + 18 * i, 70, 16);
        }
    }
    lSummeQso.SetBounds(340, 36, 100, 16);
    lSummeMulti.SetBounds(440, 36, 120, 16);
    lSummePunkte.SetBounds(340, 54, 100, 16);
    lErgebnis.SetBounds(440, 54, 120, 16);

    OnCreate = BindEvent(this, &TEingContestXMAS::FormCreate);
    DoCreate();
}

void TEingContestXMAS::FormCreate(TObject*) {
    TContestHeaderRec& h = ContestHeaderRec();
    if (!FExisting) {
        ContestHeaderFile->ClearRecord();
        XmasConfigNewLogDefaults(h, OwnCall, OwnLocator);
    }
    XmasConfigPeriodDefaults(h);

    ShowConfigHeaderFields(HeaderFields(), h);
    ShowConfigPeriod(eDatumvon, eDatumbis, eZeitvon, eZeitbis, h);
    eDOK.SetText(FieldStr(h.OwnDok));
    eNurCall.SetChecked(h.OneFieldEntry != 0);

    // Categories count from 1, rows from 0: category 4 selects row 3, "D".
    eteilnahmeart.SetItemIndex(h.Category == 0 ? 0 : h.Category - 1);
    if (h.StartSsb != 0)
        rssb.SetChecked(true);
    else
        rcw.SetChecked(true);
    // Has to follow the stored start mode, so that a CW-only category wins: category 3 with
    // StartSsb set still shows CW.
    ApplyCategoryMode();
    ShowScore();

    ecname.SetText(OwnName);
    ShowConfigSetupAddress(eStrasse, eOrt, eLand);

    const std::string quoted = "\"Weihnachtscontest\"";
    SetCaption(FAfterContest ? quoted : quoted + " Contest-Konfiguration");
    // With start and abort hidden, OK moves to the right edge and help next to it. OK must move
    // first, because the place of help is derived from its new left.
    if (FAfterContest) {
        btnstart.Hide();
        btnAbbruch.Hide();
        btnOK.SetLeft(ClientWidth() - btnOK.Width() - 5);
        btnHilfe.SetLeft(btnOK.Left() - btnHilfe.Width() - 5);
        btnOK.SetFocus();
    }
}

// Going back to a mixed category enables the group again but leaves CW checked; an earlier SSB
// choice is not restored.
void TEingContestXMAS::ApplyCategoryMode() {
    const bool cwOnly = XmasCategoryIsCwOnly(eteilnahmeart.ItemIndex() + 1);
    if (cwOnly) rcw.SetChecked(true);
    GroupStart.SetEnabled(!cwOnly);
}

void TEingContestXMAS::eteilnahmeartClick(TObject*) {
    ApplyCategoryMode();
}

void TEingContestXMAS::ShowScore() {
    ShowBandScore({{&lQsos[0], &lQsos[1]},
                   {&lMults[0], &lMults[1]},
                   {&lPoints[0], &lPoints[1]},
                   &lSummeQso,
                   &lSummeMulti,
                   &lSummePunkte,
                   &lErgebnis},
                  XmasConfigScore(ContestHeaderRec()));
}

// Fields go into the header buffer as they are checked, so a save refused for a missing name or
// call has already changed the buffer, though no record was stored.
bool TEingContestXMAS::btnOKClick(TObject* Sender) {
    TContestHeaderRec& h = ContestHeaderRec();
    SetFieldStr(h.LogName, eName.Text());
    if (eName.Text().empty()) {
        ShowInfo("Eingabe eines Contest-Namens notwendig.");
        eName.SetFocus();
        return false;
    }
    SetFieldStr(h.OwnDok, eDOK.Text());
    SetFieldStr(h.OwnCallInLog, eCall.Text());
    SwlNumber = eSWL.Text();
    if (FieldStr(h.OwnCallInLog).empty() && SwlNumber.empty()) {
        ShowInfo("Eingabe des Rufzeichens notwendig.");
        eSWL.SetFocus();
        return false;
    }
    CompletePeriodFields();
    h.DateFrom = ParseDayNumber(DatePictureLong, eDatumvon.Text());
    h.DateTo = ParseDayNumber(DatePictureLong, eDatumbis.Text());
    const TTimeOfDay from = ParseTimeSeconds(TimePictureHM, eZeitvon.Text());
    const TTimeOfDay to = ParseTimeSeconds(TimePictureHM, eZeitbis.Text());
    // A negative parse result is stored as 0, which XmasConfigPeriodDefaults takes as unset the
    // next time the log is opened.
    h.TimeFrom = from < 0 ? 0 : from;
    h.TimeTo = to < 0 ? 0 : to;

    h.EntrantKind = 'D';
    TakeConfigHeaderOptions(HeaderFields(), h);
    h.Category = static_cast<uint8_t>(eteilnahmeart.ItemIndex() + 1);
    h.StartSsb = Flag(rssb.Checked());
    OwnName = ecname.Text();

    if (OpenSetupFile()) {
        SetupFile->ReadFirst(1);
        const bool found = DbShellStatus == 0;
        // Without a settings record a blank one is added first, so that UpdateRecord below has a
        // record to write to.
        if (!found) {
            SetupFile->ClearRecord();
            SetupFile->AddRecord();
        }
        TSetupRecord& s = *SetupBuffer;
        SetFieldStr(s.OwnName, Cut(OwnName, 50));
        SetFieldStr(s.OwnTown, Cut(eOrt.Text(), 50));
        SetFieldStr(s.OwnStreet, Cut(eStrasse.Text(), 50));
        SetFieldStr(s.OwnCountry, Cut(eLand.Text(), 50));
        SetupFile->UpdateRecord();
        if (Sender == &btnDruck && (ecname.Text().empty() || eStrasse.Text().empty() || eOrt.Text().empty()))
            ShowInfo("Die Adress-Angaben sind nicht vollst\xE4ndig.");
        CloseSetupFile();
    }

    if (FExisting) {
        ContestHeaderFile->UpdateRecord();
    } else {
        ContestHeaderFile->AddRecord();
        // From here the log counts as stored: a further save from the same dialog, such as OK
        // after an output, updates this record instead of adding a second one.
        if (DbShellStatus == 0) FExisting = true;
    }
    // The status is now that of the header's add or update, which ran after the last settings
    // access.
    if (DbShellStatus != 0) {
        ReportContestLogNotStored();
        return false;
    }
    // Only the start button ends in mrOk. OK closes with mrCancel although the log was saved, and
    // for the output button no result is set here.
    if (Sender == &btnstart)
        SetModalResult(mrOk);
    else if (Sender == &btnOK)
        SetModalResult(mrCancel);
    return true;
}

void TEingContestXMAS::OutputDialog(uint8_t code) {
    if (code == 1 || code == 5)
        PrintXmasOutput(code);
    else
        FileXmasOutput(code);
}

// False does not mean that nothing was stored, since a save by OK gives it too.
bool EditXmasContestConfig(bool existing, bool afterContest) {
    TEingContestXMAS form(existing, afterContest);
    return form.ShowModal() == mrOk;
}

bool EditXmasContestConfigForWindow(TContestBrow&, bool newLog, bool afterContest) {
    return EditXmasContestConfig(!newLog, afterContest);
}
