/*
 * Keeps the configuration of one contest log: it fills a form from the log's header record and the
 * setup record, and writes the operator's entries back to them. The header buffer is shared state:
 * each save copies the controls into it first, then adds or updates the file record, so the buffer
 * may be ahead of the file. The contest definition drives what the form offers and how the score
 * is worked out; it is reloaded after a completed save pass. The StdConfig functions work on
 * records and texts alone, while the PlaceConfig and ShowConfig helpers take controls as
 * parameters. A form run yields true only when it ended with the start button.
 */
#include "contest/contestconfig.h"

#include "components/globrout.h"
#include "contest/contestbrow.h"
#include "contest/contestdialogs.h"
#include "contest/contestedition.h"
#include "contest/contestlogwin.h"
#include "contest/wagxmasconfig.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/setuprec.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "platform/vcl/keys.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int32_t StdContestHelpTopic = 310110029;

// Counts bytes, not characters, and returns a shorter text unchanged.
std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

// The cast to unsigned char matters: toupper is undefined for negative values, and a byte such as
// 0xC4 is negative where char is signed.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A number right-aligned in five places, as the picture "#####" shows it.
std::string Pad5(int32_t value) {
    // For example, 42 becomes three blanks and "42", while 123456 is returned whole rather than
    // cut.
    const std::string text = std::to_string(value);
    return text.size() >= 5 ? text : std::string(5 - text.size(), ' ') + text;
}

// On is stored as 255, but readers test for non-zero, so another non-zero value counts as on too.
uint8_t Flag(bool on) {
    return on ? 255 : 0;
}

// Day numbers start at 1 here; 0 or less means no date and gives an empty text.
std::string DateText(int32_t day) {
    return day < 1 ? std::string() : FormatDatePicture(DatePictureLong, day);
}

// A period time: 0 is midnight, a contest may well begin then; none is below 0.
std::string TimeText(int32_t time) {
    return time < 0 ? std::string() : FormatTimePicture(TimePictureHM, time);
}

// A failed parse becomes 0, the value StdConfigTakePeriod takes as "no date yet" and DateText
// shows as blank.
int32_t ParseDate(const std::string& text) {
    const TDayNumber day = ParseDayNumber(DatePictureLong, text);
    return day < 0 ? 0 : day;
}

// None for a blank text (which the pictures would read as midnight) and for what is no time.
int32_t ParseTime(const std::string& picture, const std::string& text) {
    // An emptied mask such as "  :  " holds only blanks and the colon and gives -1, whereas
    // "00:00" has digits and goes on to be parsed as midnight, 0.
    if (text.find_first_not_of(" :") == std::string::npos) return -1;
    const TTimeOfDay time = ParseTimeSeconds(picture, text);
    return time < 0 ? -1 : time;
}

// Band slot i (0-6) of the header's own score fields.
void HeaderSlot(const TContestHeaderRec& h, int i, int32_t& qsos, int32_t& mults, int32_t& points) {
    if (i < 5) {
        qsos = h.BandQsos[i];
        mults = h.BandMults[i];
        points = h.BandPoints[i];
    } else {
        // Slots 5 and 6 lie outside the three arrays. Any index other than 5 ends up in Band7
        // here, so callers must stay within 0 to 6.
        const TContestBandScore& b = i == 5 ? h.Band6 : h.Band7;
        qsos = b.Qsos;
        mults = b.Mults;
        points = b.Points;
    }
}

} // namespace

// ---- logic ----

void StdConfigNewLogDefaults(TContestHeaderRec& header, ContestCode code, const std::string& ownCall,
                             const std::string& ownLocator) {
    // Expects a cleared record: only the fields named here are set, and the period is left at 0 so
    // that StdConfigTakePeriod can fill it from the definition.
    SetFieldStr(header.OwnLocator, Cut(ownLocator, 6));
    SetFieldStr(header.OwnCallInLog, Cut(ownCall, 12));
    header.SingleOp = 255;
    header.PointsPerKm = 1;
    header.ContestCode = code;
    header.AutoDate = 255;
    header.AutoTime = 255;
    header.EntrantKind = 'D';
    // 0 means the report is fixed, so both "fest vorgeben" boxes appear ticked for a new log.
    header.RstRcvdEditable = 0;
    header.RstSentEditable = 0;
    header.Reserved2 = 255;
    header.OneFieldEntry = 0;
}

// Fills only what is still 0, so stored values win over the definition. Bits 4 and 8 of
// DateEditedFlags are 1 << 2 and 1 << 3, the marks ePeriodExit sets for the start and end time.
// The dates need no such test, as 0 is not a valid day.
void StdConfigTakePeriod(TContestHeaderRec& header, const TContestDefinition& definition) {
    if (header.DateFrom == 0) header.DateFrom = ParseDate(definition.PeriodDateFrom);
    if (header.DateTo == 0) header.DateTo = ParseDate(definition.PeriodDateTo);
    // A stored 0 is no time only where the operator did not set it by hand: then it is midnight.
    if (header.TimeFrom == 0 && (header.DateEditedFlags & 4) == 0)
        header.TimeFrom = ParseTime(TimePictureHMS, definition.PeriodTimeFrom);
    if (header.TimeTo == 0 && (header.DateEditedFlags & 8) == 0)
        header.TimeTo = ParseTime(TimePictureHMS, definition.PeriodTimeTo);
}

// An empty postcode leaves a leading blank, which StdConfigSplitTownLine needs to give the town
// back in the right field.
std::string StdConfigTownLine(const std::string& postcode, const std::string& town) {
    return Cut(postcode + " " + town, 50);
}

// Reads up to the first blank, so a line that begins with one yields an empty postcode.
std::string StdConfigPostcode(const std::string& townLine) {
    return Cut(townLine.substr(0, townLine.find(' ')), 5);
}

// Only the first blank separates: "12345 Bad Ort" gives "12345" and "Bad Ort". A line without a
// blank is taken as a town with no postcode.
void StdConfigSplitTownLine(const std::string& townLine, std::string& postcode, std::string& town) {
    const size_t blank = townLine.find(' ');
    if (blank == std::string::npos) {
        postcode.clear();
        town = townLine;
    } else {
        postcode = townLine.substr(0, blank);
        town = townLine.substr(blank + 1);
    }
}

// Every DOK beginning with U counts, as do the six listed ones when they match exactly: "U01" and
// "Z16" pass, "Z160" and "z16" do not. Case matters, which is why the form turns the field to
// capitals.
bool StdConfigDistrictDok(const std::string& ownDok) {
    if (ownDok.empty()) return false;
    if (ownDok[0] == 'U') return true;
    for (const char* special : {"Z16", "Z44", "Z64", "Z76", "BBT", "DB0"})
        if (ownDok == special) return true;
    return false;
}

// Looks at the first two parts of the sent exchange; a locator in either makes the locator field
// mandatory when btnOKClick checks the entries.
bool StdConfigNeedsLocator(const TContestDefinition& definition) {
    for (size_t part = 0; part < 2; ++part) {
        const int32_t kind = definition.SentKinds[part];
        if (kind == ExchLocator || kind == ExchLocator6) return true;
    }
    return false;
}

// Copies the times of a contest window into the four period texts, sparing those the operator
// edited. The window number counts from 1, so 2 reads Windows[1]; 0 or a number past the end
// returns false and leaves the texts alone. Bit i protects text i: with flags 5 (1 + 4) the start
// date and start time stay and the end date and end time are replaced.
bool StdConfigApplyWindow(const TContestDefinition& definition, int window, uint8_t dateEditedFlags,
                          TPeriodTexts& texts) {
    if (window < 1 || static_cast<size_t>(window) > definition.Windows.size()) return false;
    const TContestWindow& w = definition.Windows[static_cast<size_t>(window - 1)];
    // A window without a second date ends on the day it starts. The order from date, to date, from
    // time, to time must match the flag bits and PeriodEdit.
    const std::string values[4] = {Cut(w.Date, 10), Cut(w.Date2.empty() ? w.Date : w.Date2, 10),
                                   Cut(w.Start, 5), Cut(w.End, 5)};
    for (int i = 0; i < 4; ++i)
        if ((dateEditedFlags & (1 << i)) == 0) texts[static_cast<size_t>(i)] = values[i];
    return true;
}

// Sums the counts from the 100 sections or the seven band slots, as ScoreInConfig says, then
// chooses the score rule and builds the label texts to suit. It changes neither record, so it can
// be called at any time to refresh the display.
TStdConfigTotals StdConfigScore(const TContestHeaderRec& header, const TContestConfigRec& config,
                                const TContestDefinition& definition) {
    TStdConfigTotals t;
    const bool sections = header.ScoreInConfig != 0;
    if (sections) {
        for (int i = 0; i < 100; ++i) {
            t.Qsos += config.SectionQsos[i];
            t.Mults += config.SectionMults[i];
            t.Points += config.SectionPoints[i];
        }
        // With one multiplier count for the whole contest, entry 0 alone is the total; it replaces
        // the sum just built instead of being added to it.
        if (definition.MultsPerContest == 1) t.Mults = config.SectionMults[0];
    } else {
        for (int i = 0; i < 7; ++i) {
            int32_t q = 0, m = 0, p = 0;
            HeaderSlot(header, i, q, m, p);
            t.Qsos += q;
            t.Mults += m;
            t.Points += p;
        }
        if (definition.MultsPerContest == 1) t.Mults = header.BandMults[0];
    }
    const bool multipliers = definition.MultFlags.any();
    // The order of the tests decides: points alone win when there are no multipliers or
    // ScoreIsPoints is set, then the sum over sections, and last the product of the totals.
    if (!multipliers || definition.ScoreIsPoints != 0) {
        t.Score = t.Points;
    } else if (definition.ScoreSumOfBands != 0) {
        // Each section is multiplied by itself before adding. Sections with 3 multipliers and 20
        // points, and 0 multipliers and 5 points, give 60 + 5 = 65; multiplying the totals would
        // give 3 * 25 = 75. A section without multipliers still counts its points.
        for (int i = 0; i < 100; ++i)
            t.Score += config.SectionMults[i] > 0
                           ? static_cast<int64_t>(config.SectionMults[i]) * config.SectionPoints[i]
                           : config.SectionPoints[i];
    } else {
        // Without a multiplier the points stand as the score instead of dropping to 0. The cast
        // comes before the multiplication so that the product is formed in 64 bits.
        t.Score = t.Mults > 0 ? static_cast<int64_t>(t.Mults) * t.Points : t.Points;
    }
    t.MultColumnVisible = multipliers;
    t.QsoText = std::to_string(t.Qsos) + " QSO";
    if (multipliers) {
        // The three labels stand side by side and read as a formula, such as "12 Multi x", "340
        // Punkte =", "4080 Pkt.". Where the score is not that product, the unit is chosen without
        // the "x".
        std::string unit = " Multi x";
        if (definition.ScoreIsPoints != 0 || definition.ScoreSumOfBands != 0)
            unit = definition.Mult1Name == "PLZ"      ? " PLZ"
                   : definition.Mult1Name == "Prefix" ? " Prefixe"
                                                      : " Multi";
        t.MultText = std::to_string(t.Mults) + unit;
    }
    // In a sum over sections the total of points is no factor of the score, so its label is hidden
    // although the text is set.
    if (definition.ScoreSumOfBands != 0) {
        t.PointsText = std::to_string(t.Points) + " Punkte";
        t.PointsVisible = false;
    } else if (multipliers) {
        t.PointsText = std::to_string(t.Points) + " Punkte =";
    }
    t.ScoreText = std::to_string(t.Score) + " Pkt.";
    // For this combination the points take the place of the score, so the trailing "=" set above
    // has to go as well.
    if (header.ContestCode == 'P' && definition.Mult1Name == "PLZ") {
        t.ScoreVisible = false;
        t.PointsText = std::to_string(t.Points) + " Punkte";
    }
    return t;
}

// The edit starts where its label ends: Left 16 and LabelWidth 100 put it at 116. The label sits 3
// lower so that its text lines up with the text in the taller edit.
void PlaceConfigFields(std::initializer_list<TConfigFieldDef> fields) {
    for (const TConfigFieldDef& f : fields) {
        f.Label->SetCaption(f.Caption);
        f.Label->SetBounds(f.Left, f.Top + 3, f.LabelWidth, 18);
        f.Label->Font().SetColor(clTeal);
        f.Edit->SetName(f.Name);
        f.Edit->SetBounds(f.Left + f.LabelWidth, f.Top, f.Width, 22);
        // A Limit of 0 leaves the edit's own maximum length as it is.
        if (f.Limit > 0) f.Edit->SetMaxLength(f.Limit);
    }
}

void PlaceConfigButtons(std::initializer_list<TConfigButtonDef> buttons, int top, int height) {
    for (const TConfigButtonDef& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->SetBounds(b.Left, top, b.Width, height);
    }
}

void PlaceConfigChecks(std::initializer_list<TConfigCheckDef> checks, int width) {
    for (const TConfigCheckDef& c : checks) {
        c.Box->SetName(c.Name);
        c.Box->SetCaption(c.Caption);
        c.Box->SetBounds(c.Left, c.Top, width, 20);
    }
}

void PlaceConfigRadios(std::initializer_list<TConfigRadioDef> radios, int top) {
    for (const TConfigRadioDef& r : radios) {
        r.Button->SetName(r.Name);
        r.Button->SetCaption(r.Caption);
        r.Button->SetBounds(r.Left, top, 64, 20);
    }
}

// Run this before the form's values are shown. The call field is locked here; FormCreate later
// unlocks it for the stand-alone program.
void SetUpConfigHeaderFields(const TConfigHeaderFields& fields, TkdEdit& dateFrom, TkdEdit& dateTo,
                             TkdEdit& timeFrom, TkdEdit& timeTo) {
    dateFrom.SetPictureMask("DD.MM.YYYY");
    dateTo.SetPictureMask("DD.MM.YYYY");
    timeFrom.SetPictureMask("HH:MM");
    timeTo.SetPictureMask("HH:MM");
    fields.eCall.SetEnabled(false);
    for (TkdEdit* qsl : {&fields.eQSLw, &fields.eqslr}) {
        // The pointer is captured by value because the loop variable no longer exists when the
        // event fires.
        qsl->OnClick = [qsl](TObject*) { qsl->SelectAll(); };
        qsl->OnEnter = qsl->OnClick;
    }
}

void ShowConfigHeaderFields(const TConfigHeaderFields& fields, const TContestHeaderRec& header) {
    fields.eName.SetText(FieldStr(header.LogName));
    fields.eCall.SetText(FieldStr(header.OwnCallInLog));
    fields.eSWL.SetText(SwlNumber);
    // A stored 0 means no default letter. It has to become an empty text, since a string of one
    // zero byte would not count as empty.
    fields.eQSLw.SetText(header.QslSentDefault != 0 ? std::string(1, header.QslSentDefault) : std::string());
    fields.eqslr.SetText(header.QslRcvdDefault != 0 ? std::string(1, header.QslRcvdDefault) : std::string());
    fields.edatumauto.SetChecked(header.AutoDate != 0);
    fields.ezeitauto.SetChecked(header.AutoTime != 0);
    // The header stores "editable" while the box says "fixed", so the value is inverted here and
    // inverted back in TakeConfigHeaderOptions.
    fields.eaktrsts.SetChecked(header.RstSentEditable == 0);
    fields.eaktrstr.SetChecked(header.RstRcvdEditable == 0);
}

// Takes over only the options. Log name and call are not copied here, because btnOKClick stores
// them itself between its checks.
void TakeConfigHeaderOptions(const TConfigHeaderFields& fields, TContestHeaderRec& header) {
    header.AutoTime = Flag(fields.ezeitauto.Checked());
    header.AutoDate = Flag(fields.edatumauto.Checked());
    header.RstRcvdEditable = Flag(!fields.eaktrstr.Checked());
    header.RstSentEditable = Flag(!fields.eaktrsts.Checked());
    header.QslSentDefault = fields.eQSLw.Text().empty() ? 0 : fields.eQSLw.Text()[0];
    header.QslRcvdDefault = fields.eqslr.Text().empty() ? 0 : fields.eqslr.Text()[0];
}

void ShowConfigPeriod(TkdEdit& dateFrom, TkdEdit& dateTo, TkdEdit& timeFrom, TkdEdit& timeTo,
                      const TContestHeaderRec& header) {
    dateFrom.SetText(ConfigDateText(header.DateFrom));
    dateTo.SetText(ConfigDateText(header.DateTo));
    timeFrom.SetText(ConfigTimeText(header.TimeFrom));
    timeTo.SetText(ConfigTimeText(header.TimeTo));
}

// If the setup file cannot be opened or has no first record, the fields keep what they show. Once
// opened, the file is closed on both paths.
void ShowConfigSetupAddress(TkdEdit& street, TkdEdit& town, TkdEdit& country) {
    if (!OpenSetupFile()) return;
    SetupFile->ReadFirst(1);
    if (DbShellStatus == 0) {
        const TSetupRecord& s = *SetupBuffer;
        street.SetText(FieldStr(s.OwnStreet));
        town.SetText(FieldStr(s.OwnTown));
        country.SetText(FieldStr(s.OwnCountry));
    }
    CloseSetupFile();
}

// Escape asks first. "Yes" clicks the OK button, so the usual checks apply and the form may stay
// open; "no" closes with mrCancel without that save. The key is set to 0 so that nothing else acts
// on it.
void AskConfigChangesOnEscape(TForm& form, TButton& ok, uint16_t& key) {
    if (key != VK_ESCAPE) return;
    key = 0;
    // The text is split after \xFC because a hex escape takes in every hex digit that follows:
    // "\xFCbe" would be read as one oversized character. The split in "Straße" has the same
    // reason.
    if (AskYesNo("\xC4nderungen \xFC"
                 "bernehmen?"))
        ok.Click();
    else
        form.SetModalResult(mrCancel);
}

// The disk-space message comes first. When it was shown it already explains the failure, and the
// general one is left out.
void ReportContestLogNotStored() {
    if (ReportNoRoomOnDisk(LangStr("Das Contestlog konnte nicht gespeichert werden.",
                                   "The contest log could not be saved.")))
        return;
    ShowInfo("Fehler bei Dateneingabe. Datensatz evtl. schon vorhanden.");
}

// ---- the forms ----

void TContestConfigForm::PlaceSharedFields(const TSharedColumns& c) {
    // Both "bis" fields share this column. Rows and label widths are the same for each form that
    // calls this; only what c carries differs.
    const int second = c.SecondLeft;
    PlaceConfigFields({
        {&lName, &eName, "eName", "Contestname:", 16, 24, 100, c.NameWidth, 25},
        {&lDatumvon, &eDatumvon, "eDatumvon", "Datum, von", 16, 52, 100, 90, 10},
        {&lDatumbis, &eDatumbis, "eDatumbis", "bis", second, 52, 30, 90, 10},
        {&lZeitvon, &eZeitvon, "eZeitvon", "UTC, von", 16, 80, 100, 60, 5},
        {&lZeitbis, &eZeitbis, "eZeitbis", "bis", second, 80, 30, 60, 5},
        {&lCall, &eCall, "eCall", "Call:", 16, 142, 100, 120, 12},
        {&lDOK, &eDOK, "eDOK", "DOK", 16, 170, 100, 80, 8},
        {&lSWL, &eSWL, "eSWL", "SWL-Nr.", c.SwlLeft, 170, 60, c.SwlWidth, 14},
        {&lcname, &ecname, "ecname", "Name", 16, 198, 100, c.AddressWidth, c.AddressLimit},
        {&lStrasse, &eStrasse, "eStrasse",
         "Stra\xDF"
         "e",
         16, 226, 100, c.AddressWidth, c.AddressLimit},
    });
}

// Needed before the texts are parsed: a save started by Escape leaves the focus where it is, so
// the exit handler of the field being edited has not completed its text.
void TContestConfigForm::CompletePeriodFields() {
    CompleteDateEdit(eDatumvon);
    CompleteDateEdit(eDatumbis);
    CompleteTimeEdit(eZeitvon);
    CompleteTimeEdit(eZeitbis);
}

// Returns the condition so that callers can write "if (!Check(...)) return false". On failure the
// message comes before the focus moves to the field to be corrected.
bool TContestConfigForm::Check(bool condition, const std::string& message, TControl& focus) {
    if (condition) return true;
    ShowInfo(message);
    focus.SetFocus();
    return false;
}

TEingContestStd::TEingContestStd(bool existing, bool afterRun, ContestCode code)
    : FExisting(existing), FAfterRun(afterRun), FCode(code) {
    SetName("EingContestStd");
    SetClientSize(800, 600);
    SetPosition(poScreenCenter);
    // The form must see keys before the focused control does, or FormKeyDown would miss Escape
    // while a field is being edited.
    SetKeyPreview(true);

    GroupContest.SetCaption("Angaben zum Contest");
    GroupContest.SetBounds(8, 4, 380, 112);
    GroupTeilnehmer.SetCaption("Contest- Teilnehmer");
    GroupTeilnehmer.SetBounds(8, 120, 380, 230);
    GroupProgramm.SetCaption("Programm- Einstellungen");
    GroupProgramm.SetBounds(396, 232, 396, 172);

    PlaceSharedFields({200, 216, 200, 110, 254, 0});
    PlaceConfigFields({
        {&lPLZ, &ePLZ, "ePLZ", "PLZ+Ort", 16, 254, 100, 60, 5},
        {&lLand, &eLand, "eLand", "Land", 16, 282, 100, 254, 0},
        {&lLoc, &eLoc, "eLoc", "LOC", 16, 310, 100, 80, 6},
        {&lQSLw, &eQSLw, "eQSLw", "QSL s", 580, 372, 40, 24, 1},
        {&lQSLr, &eqslr, "eqslr", "QSL r", 680, 372, 40, 24, 1},
    });
    eOrt.SetName("eOrt");
    eOrt.SetBounds(180, 254, 190, 22);
    // Entering a one-character field selects it, so typing replaces the letter.
    SetUpConfigHeaderFields(HeaderFields(), eDatumvon, eDatumbis, eZeitvon, eZeitbis);
    // Upper-case fields: the typed text is turned to capitals as it comes.
    for (TkdEdit* edit : {&eCall, &eDOK, &eLoc, &eQSLw, &eqslr}) {
        edit->OnChange = [edit](TObject*) {
            const std::string upper = Upper(edit->Text());
            // This comparison ends the recursion: SetText fires OnChange again, and on that second
            // pass the text is already in capitals. The caret is put back because replacing the
            // text can move it.
            if (upper != edit->Text()) {
                const int caret = edit->SelStart();
                edit->SetText(upper);
                edit->SetSelStart(caret);
            }
        };
    }
    // Replaces the handler the loop above gave to this field, as the DOK must also be passed to
    // eDOKChange. The early return keeps eDOKChange from running twice for one keystroke.
    eDOK.OnChange = [this](TObject* sender) {
        const std::string upper = Upper(eDOK.Text());
        if (upper != eDOK.Text()) {
            const int caret = eDOK.SelStart();
            eDOK.SetText(upper);
            eDOK.SetSelStart(caret);
            return; // the change of the text runs this again
        }
        eDOKChange(sender);
    };
    for (TkdEdit* edit : {&eDatumvon, &eDatumbis, &eZeitvon, &eZeitbis}) {
        // Enter and exit work as a pair: the first remembers the text, the second compares with it
        // to learn whether the operator changed the field.
        edit->OnEnter = BindEvent(this, &TEingContestStd::ePeriodEnter);
        edit->OnExit = BindEvent(this, &TEingContestStd::ePeriodExit);
    }

    eteilnahmeart.SetName("eteilnahmeart");
    eteilnahmeart.SetCaption("Teilnahmeart   ");
    eteilnahmeart.SetBounds(396, 4, 396, 168);
    eteilnahmeart.OnClick = BindEvent(this, &TEingContestStd::eteilnahmeartClick);

    GroupStart.SetCaption("Mode");
    GroupStart.SetBounds(396, 176, 396, 52);
    PlaceConfigRadios({{&rcw, "rcw", "CW", 90},
                       {&rssb, "rssb", "SSB", 160},
                       {&rFM, "rFM", "FM", 230},
                       {&rPR, "rPR", "PR", 300}},
                      22);
    lStartMit.SetCaption("Start mit:");
    lStartMit.SetBounds(12, 24, 76, 18);

    PlaceConfigChecks(
        {
            {&edatumauto, "edatumauto", "Datum automatisch setzen", 408, 252},
            {&ezeitauto, "ezeitauto", "Zeit automatisch setzen", 408, 274},
            {&eBandauto, "eBandauto", "Band automatisch entsprechend der Zeit setzen", 408, 296},
            {&eaktrsts, "eaktrsts", "RST sent mit 59(9) fest vorgeben", 408, 318},
            {&eaktrstr, "eaktrstr", "RST rcvd mit 59(9) fest vorgeben", 408, 340},
        },
        376);
    lQslVorgabe.SetCaption("Vorgaben f\xFCr QSL-Druck:");
    lQslVorgabe.SetBounds(408, 375, 165, 18);

    GroupZeit.SetCaption("Computerzeit");
    // One choice a row: the captions are longer than half the group.
    GroupZeit.SetBounds(8, 354, 380, 76);
    rZeitOrt.SetName("rZeitOrt");
    rZeitOrt.SetCaption("Computer l\xE4uft mit Ortszeit");
    rZeitOrt.SetBounds(10, 22, 360, 20);
    rZeitUTC.SetName("rZeitUTC");
    rZeitUTC.SetCaption("Computer l\xE4uft mit UTC-Zeit");
    rZeitUTC.SetBounds(10, 46, 360, 20);

    GroupFrage.SetBounds(8, 434, 380, 52);
    lFrage.SetBounds(10, 24, 200, 18);
    eHMja.SetName("eHMja");
    eHMja.SetCaption("ja");
    eHMja.SetBounds(230, 22, 60, 20);
    eHMnein.SetName("eHMnein");
    eHMnein.SetCaption("nein");
    eHMnein.SetBounds(300, 22, 70, 20);

    GroupZusatz2.SetCaption("Wertungsgruppe");
    GroupZusatz2.SetBounds(8, 490, 380, 64);
    rZusatz21.SetName("rZusatz21");
    rZusatz21.SetCaption("S: Single = Single OP");
    rZusatz21.SetBounds(10, 18, 170, 20);
    rZusatz22.SetName("rZusatz22");
    rZusatz22.SetCaption("M: Multi = Multi OP");
    rZusatz22.SetBounds(10, 38, 170, 20);
    rZusatz23.SetName("rZusatz23");
    rZusatz23.SetCaption("SWL:");
    rZusatz23.SetBounds(190, 18, 60, 20);
    // The operator cannot choose this group, but ShowScoringGroup still ticks it when the log has
    // the value 2 stored.
    rZusatz23.SetEnabled(false);
    lZusatz2a.SetCaption("SWL nutzen bitte die Excel-");
    lZusatz2a.SetBounds(250, 20, 128, 16);
    lZusatz2b.SetCaption("datei des Ausschreibers.");
    lZusatz2b.SetBounds(250, 38, 128, 16);
    // Stays hidden unless ShowScoringGroup brings it up for code 'Y'.
    GroupZusatz2.Hide();

    GroupAuswertung.SetName("GroupAuswertung");
    GroupAuswertung.SetCaption("Auswertung");
    GroupAuswertung.SetBounds(396, 408, 396, 146);
    // Seven columns, 54 apart and 52 wide, just fit: the last one runs from 334 to 386 in a group
    // 396 wide.
    for (int i = 0; i < 7; ++i) {
        lBand[i].SetBounds(10 + i * 54, 20, 52, 16);
        lQsos[i].SetBounds(10 + i * 54, 38, 52, 16);
        lMults[i].SetBounds(10 + i * 54, 56, 52, 16);
        lPoints[i].SetBounds(10 + i * 54, 74, 52, 16);
    }
    lSummeQso.SetBounds(10, 98, 90, 18);
    lSummeMulti.SetBounds(100, 98, 100, 18);
    lSummePunkte.SetBounds(200, 98, 100, 18);
    lErgebnis.SetBounds(300, 98, 90, 18);
    lErgebnis.Font().SetStyle(fsBold);

    PlaceConfigButtons(
        {
            {&btnregeln, "btnregeln", "Regeln", 8, 80},
            {&btnDruck, "btnDruck", "Drucken / E-Log", 96, 130},
            {&btnHilfe, "btnHilfe", "Hilfe", 234, 80},
            {&btnAbbruch, "btnAbbruch", "Abbrechen", 432, 100},
            {&btnOK, "btnOK", "Beenden", 540, 100},
            {&btnstart, "btnstart", "Contest starten", 648, 144},
        },
        564);
    // Closes the form through the modal result alone, so btnOKClick does not run.
    btnAbbruch.SetModalResult(mrCancel);
    btnregeln.OnClick = BindEvent(this, &TEingContestStd::btnregelnClick);
    btnDruck.OnClick = BindEvent(this, &TEingContestStd::btnDruckClick);
    btnHilfe.OnClick = BindEvent(this, &TEingContestStd::btnHilfeClick);
    btnOK.OnClick = [this](TObject* sender) { btnOKClick(sender); };
    btnstart.OnClick = BindEvent(this, &TEingContestStd::btnstartClick);

    // For code 'A' the same edit takes the LDK; btnOKClick then stores it in OwnLdk instead of
    // OwnDok.
    if (FCode == 'A') lDOK.SetCaption("LDK");
    OnCreate = BindEvent(this, &TEingContestStd::FormCreate);
    OnShow = BindEvent(this, &TEingContestStd::FormShow);
    OnKeyDown = BindEvent(this, &TEingContestStd::FormKeyDown);
    // Has to come last: FormCreate fills controls and relies on the handlers, so all of them must
    // be placed and bound by then.
    DoCreate();
}

// With the module window open, the form works on that window's definition, so both see the same
// one. The form's own copy serves only when there is no window.
TContestDefinition& TEingContestStd::Definition() {
    return ContestBrowWindow != nullptr ? ContestBrowWindow->Definition : FOwnDefinition;
}

// Refills the definition in place, so references obtained from Definition() stay usable, but
// values read earlier may be out of date. The band slots are redrawn because their bands and
// totals depend on it.
void TEingContestStd::ReloadDefinition() {
    if (ContestBrowWindow != nullptr)
        ContestBrowWindow->LoadContestDefinition();
    else
        ::LoadContestDefinition(FOwnDefinition, FCode, ContestHeaderRec(), OwnLocator);
    ShowBandSlots();
}

// The order matters: a new log's buffers are cleared and given defaults, then the definition is
// loaded with that header, then the period is taken from the definition, and only then are the
// controls filled. For an existing log both buffers must already hold its records.
void TEingContestStd::FormCreate(TObject*) {
    TContestHeaderRec& h = ContestHeaderRec();
    if (!FExisting) {
        ContestHeaderFile->ClearRecord();
        ContestConfigFile->ClearRecord();
        StdConfigNewLogDefaults(h, FCode, OwnCall, OwnLocator);
    }
    ReloadDefinition();
    const TContestDefinition& d = Definition();
    StdConfigTakePeriod(h, d);

    ShowConfigHeaderFields(HeaderFields(), h);
    FillPeriodFields();
    eBandauto.SetChecked(d.AutoBandOffered != 0 && h.AutoBand != 0);
    rZeitUTC.SetChecked(UtcOffsetHours == 0);
    rZeitOrt.SetChecked(UtcOffsetHours != 0);
    // The stand-alone program takes the own call and the computer's time zone here.
    eCall.SetEnabled(IsStandAloneContestProgram());
    GroupZeit.SetEnabled(IsStandAloneContestProgram());

    // The category of a saved log stays.
    FFilling = true;
    eteilnahmeart.SetEnabled(h.Category == 0);
    std::vector<std::string> items;
    for (size_t i = 0; i < d.Categories.size() && i < 20; ++i)
        if (!d.Categories[i].CategoryText.empty()) items.push_back(d.Categories[i].CategoryText);
    eteilnahmeart.SetItems(items);
    eteilnahmeart.SetColumns(items.size() > 7 ? 2 : 1);
    // Category is stored counting from 1, so that 0 can mean "none chosen": a stored 3 selects
    // item 2, and saving adds the 1 again.
    if (h.Category > 0) eteilnahmeart.SetItemIndex(h.Category - 1);
    FFilling = false;

    rssb.SetChecked(h.StartSsb != 0);
    rFM.SetChecked(h.StartFm != 0);
    rPR.SetChecked(h.StartPr != 0);
    // CW has no flag of its own; it is the start mode when none of the other three is set.
    if (h.StartSsb == 0 && h.StartFm == 0 && h.StartPr == 0) rcw.SetChecked(true);

    if (OpenSetupFile()) {
        SetupFile->ReadFirst(1);
        if (DbShellStatus == 0) {
            const TSetupRecord& s = *SetupBuffer;
            std::string postcode, town;
            StdConfigSplitTownLine(FieldStr(s.OwnTown), postcode, town);
            ePLZ.SetText(postcode);
            eOrt.SetText(town);
            eStrasse.SetText(FieldStr(s.OwnStreet));
            eLand.SetText(FieldStr(s.OwnCountry));
            // Read before eLoc is filled below, so the field shows the locator from the setup
            // record rather than the earlier global value.
            OwnLocator = FieldStr(s.OwnLocator);
            // For code 'U' a changed text also runs eDOKChange, which puts the DOK into the header
            // before the district question is shown further down.
            eDOK.SetText(FieldStr(s.OwnDok));
        }
        CloseSetupFile();
    }
    ecname.SetText(OwnName);
    eLoc.SetText(OwnLocator);
    if (d.MultFlags.test(8)) lDOK.SetCaption("Area");

    // Two codes share this one group, each with its own caption and question; for the others it
    // stays hidden.
    GroupFrage.Hide();
    if (FCode == 'U') ShowDistrictQuestion();
    if (FCode == 'Z') ShowMembershipQuestion();
    if (FCode == 'Y') ShowScoringGroup();

    const std::string quoted = "\"" + d.ContestName + "\"";
    SetCaption(FAfterRun ? quoted : quoted + "  Contest-Konfiguration");
    if (FAfterRun) {
        btnstart.Hide();
        btnAbbruch.Hide();
        btnOK.SetFocus();
    }
    // Offered only when the first window names bands. The window list is tested for being empty
    // before its first entry is read.
    eBandauto.SetVisible(d.AutoBandOffered != 0 && !d.Windows.empty() && !d.Windows[0].WindowBands.empty());
}

void TEingContestStd::FormShow(TObject*) {}

void TEingContestStd::FillPeriodFields() {
    const TContestHeaderRec& h = ContestHeaderRec();
    eDatumvon.SetText(DateText(h.DateFrom));
    eDatumbis.SetText(DateText(h.DateTo));
    eZeitvon.SetText(TimeText(h.TimeFrom));
    eZeitbis.SetText(TimeText(h.TimeTo));
}

void TEingContestStd::ShowBandSlots() {
    const TContestDefinition& d = Definition();
    const TContestHeaderRec& h = ContestHeaderRec();
    const TContestConfigRec& c = ContestConfigRec();
    const bool sections = h.ScoreInConfig != 0;
    for (int i = 0; i < 7; ++i) {
        // Bands may hold fewer than seven entries. A missing one becomes 0, and its column is
        // blanked and hidden.
        const char band = static_cast<size_t>(i) < d.Bands.size() ? d.Bands[static_cast<size_t>(i)] : 0;
        int32_t q = 0, m = 0, p = 0;
        if (sections) {
            // Only the first seven sections have a column, while the totals from StdConfigScore
            // cover all 100.
            q = c.SectionQsos[i];
            m = c.SectionMults[i];
            p = c.SectionPoints[i];
        } else {
            HeaderSlot(h, i, q, m, p);
        }
        const bool shown = band != 0;
        lBand[i].SetCaption(shown ? BandCodeToText(band, true) : std::string());
        lQsos[i].SetCaption(shown ? Pad5(q) : std::string());
        lMults[i].SetCaption(shown ? Pad5(m) : std::string());
        lPoints[i].SetCaption(shown ? Pad5(p) : std::string());
        for (TLabel* l : {&lBand[i], &lQsos[i], &lPoints[i]})
            l->SetVisible(shown);
        // Multipliers per band make sense only when they are not counted once for the whole
        // contest.
        lMults[i].SetVisible(shown && d.MultFlags.any() && d.MultsPerContest == 0);
    }
    const TStdConfigTotals t = StdConfigScore(h, c, d);
    lSummeQso.SetCaption(t.QsoText);
    lSummeMulti.SetCaption(t.MultText);
    lSummePunkte.SetCaption(t.PointsText);
    lSummePunkte.SetVisible(t.PointsVisible);
    lErgebnis.SetCaption(t.ScoreText);
    lErgebnis.SetVisible(t.ScoreVisible);
    if (h.ContestCode == 'P' && d.Mult1Name == "PLZ") lMults[0].SetCaption("    0");
}

// Copies the form into the header buffer, checks it and stores the header, configuration and setup
// records. Sender steers it: nullptr skips most checks and adds no new log, btnstart closes with
// mrOk, btnOK closes with mrCancel, and btnDruck leaves the form open. A failed check returns
// before any file is written, but the buffer already holds the entries made so far. The result is
// true only if the log's records were stored.
bool TEingContestStd::btnOKClick(TObject* Sender) {
    TContestHeaderRec& h = ContestHeaderRec();
    const TContestDefinition& d = Definition();
    const bool checked = Sender != nullptr;

    SetFieldStr(h.LogName, eName.Text());
    if (checked && !Check(!eName.Text().empty(), "Eingabe eines Contest-Namens notwendig.", eName))
        return false;
    if (checked && !Check(!ePLZ.Text().empty(), "Angabe der Postleitzahl und des Ortes notwendig.", ePLZ))
        return false;
    if (checked && StdConfigNeedsLocator(d) &&
        !Check(!eLoc.Text().empty(), "Angabe des Standortlocators notwendig.", eLoc))
        return false;
    SetFieldStr(h.OwnCallInLog, eCall.Text());
    if (FCode == 'A')
        SetFieldStr(h.OwnLdk, eDOK.Text());
    else
        SetFieldStr(h.OwnDok, eDOK.Text());
    // Asked only where the definition has bit 4 and not bit 8 set, and not after the logger has
    // run. "No" returns the operator to the field with nothing written.
    if (checked && FieldStr(h.OwnDok).empty() && d.MultFlags.test(4) && !d.MultFlags.test(8) && !FAfterRun &&
        !AskYesNo("Kein DOK angegeben. Trotzdem weiter?")) {
        eDOK.SetFocus();
        return false;
    }
    if (FCode == 'A' && FieldStr(h.OwnLdk).empty() && !AskYesNo("Kein LDK angegeben. Trotzdem weiter?")) {
        eDOK.SetFocus();
        return false;
    }
    OwnLocator = Cut(eLoc.Text(), 6);
    SwlNumber = eSWL.Text();
    // Either a call or an SWL number is enough. The focus goes to the SWL field because the call
    // field is locked unless the program runs stand-alone.
    if (checked && !Check(!FieldStr(h.OwnCallInLog).empty() || !SwlNumber.empty(),
                          "Eingabe des Rufzeichens notwendig.", eSWL))
        return false;

    CompletePeriodFields();
    h.DateFrom = ParseDate(eDatumvon.Text());
    h.DateTo = ParseDate(eDatumbis.Text());
    h.TimeFrom = ParseTime(TimePictureHM, eZeitvon.Text());
    h.TimeTo = ParseTime(TimePictureHM, eZeitbis.Text());

    h.EntrantKind = 'D';
    TakeConfigHeaderOptions(HeaderFields(), h);
    h.AutoBand = Flag(eBandauto.Checked());

    // A locked group belongs to a log whose category was already fixed, so there is nothing to ask
    // for.
    if (checked && eteilnahmeart.Enabled() &&
        !Check(eteilnahmeart.ItemIndex() >= 0, "Sie haben keine Teilnahmeart angegeben.", eteilnahmeart))
        return false;
    // No selection is index -1 and is thus stored as 0, which leaves the group open for choice
    // next time.
    h.Category = static_cast<uint8_t>(eteilnahmeart.ItemIndex() + 1);

    OwnName = ecname.Text();
    if (IsStandAloneContestProgram()) {
        OwnCall = Cut(eCall.Text(), 16);
        // With local time the hours come from the definition, not from the computer.
        UtcOffsetHours = rZeitUTC.Checked() ? 0 : d.LocalTimeOffset;
    }
    h.StartSsb = Flag(rssb.Checked());
    h.StartFm = Flag(rFM.Checked());
    h.StartPr = Flag(rPR.Checked());

    const std::string townLine = StdConfigTownLine(ePLZ.Text(), eOrt.Text());
    if (OpenSetupFile()) {
        SetupFile->ReadFirst(1);
        // The outcome is kept because later file calls can change DbShellStatus, and it decides
        // between update and add below. With no record, the buffer is cleared so that no leftovers
        // are added.
        const bool found = DbShellStatus == 0;
        if (!found) SetupFile->ClearRecord();
        TSetupRecord& s = *SetupBuffer;
        SetFieldStr(s.OwnName, Cut(ecname.Text(), 50));
        SetFieldStr(s.OwnTown, townLine);
        SetFieldStr(s.OwnStreet, Cut(eStrasse.Text(), 50));
        SetFieldStr(s.OwnCountry, Cut(eLand.Text(), 50));
        SetFieldStr(s.OwnDok, Cut(eDOK.Text(), 10));
        SetFieldStr(s.OwnLocator, OwnLocator);
        if (found)
            SetupFile->UpdateRecord();
        else
            SetupFile->AddRecord();
        CloseSetupFile();
    }
    SetFieldStr(h.OwnPostcode, StdConfigPostcode(townLine));
    // Only a notice: the save goes on with the incomplete address.
    if (Sender == &btnDruck &&
        (ecname.Text().empty() || eStrasse.Text().empty() || ePLZ.Text().empty() || eOrt.Text().empty()))
        ShowInfo("Die Adress-Angaben sind nicht vollst\xE4ndig.");

    if (FCode == 'U' || FCode == 'Z') StoreQuestionAnswer();
    if (FCode == 'Y') StoreScoringGroup();

    // A new log is only added by a save the operator asked for, so a cancelled form leaves nothing.
    bool stored = false;
    if (!FExisting && checked) {
        ContestHeaderFile->AddRecord();
        stored = DbShellStatus == 0;
        // From here on the log is there: a later save rewrites it rather than adding it twice.
        FExisting = stored;
        // The header is stored, but its configuration record is not yet; the mark makes the block
        // below add it.
        FConfigMissing = stored;
    } else if (FExisting) {
        ContestHeaderFile->UpdateRecord();
        stored = DbShellStatus == 0;
        if (stored && !FConfigMissing) {
            ContestConfigFile->UpdateRecord();
            stored = DbShellStatus == 0;
        }
    }
    if (stored && FConfigMissing) {
        // The number is copied after the header was added, so both records carry the same one.
        ContestConfigRec().LogNumber = h.LogNumber;
        ContestConfigFile->AddRecord();
        stored = DbShellStatus == 0;
        // If this add fails, the mark stays. The next save then updates the header, skips the
        // configuration update and tries the add again, so the log is not added twice.
        FConfigMissing = !stored;
    }
    // An unchecked pass over a new log stores nothing on purpose and gives no message. After a
    // real failure the form stays open, as neither closing branch is reached.
    if ((FExisting || checked) && !stored) {
        ReportContestLogNotStored();
    } else if (Sender == &btnstart) {
        SetModalResult(mrOk);
    } else if (Sender == &btnOK) {
        // mrOk is reserved for starting the contest, so an ordinary successful end reports
        // mrCancel.
        SetModalResult(mrCancel);
    }
    ReloadDefinition();
    return stored;
}

void TEingContestStd::btnstartClick(TObject*) {
    btnOKClick(&btnstart);
}

// Stores the form without the full checks first, since that also reloads the definition with the
// new category in the header. Modes and period are then taken from the reloaded definition.
void TEingContestStd::eteilnahmeartClick(TObject*) {
    // FormCreate sets this while it fills the group. Without it, a click event from setting the
    // items could save a form that is only half filled.
    if (FFilling) return;
    btnOKClick(nullptr);
    const TContestDefinition& d = Definition();
    for (TRadioButton* b : {&rcw, &rssb, &rPR, &rFM})
        b->SetEnabled(false);
    const std::pair<const char*, TRadioButton*> modes[] = {
        {"CW", &rcw}, {"SSB", &rssb}, {"PR", &rPR}, {"FM", &rFM}};
    // All four modes were locked above; those the definition names are opened again.
    for (const auto& [name, button] : modes)
        for (size_t i = 0; i < d.ModeNames.size() && i < 100; ++i)
            if (d.ModeNames[i] == name) button->SetEnabled(true);
    const int category = eteilnahmeart.ItemIndex();
    if (category >= 0 && static_cast<size_t>(category) < d.Categories.size()) {
        TPeriodTexts texts{eDatumvon.Text(), eDatumbis.Text(), eZeitvon.Text(), eZeitbis.Text()};
        // CategoryClass serves as the window number counting from 1. When it names no window, the
        // period fields are left as they are.
        if (StdConfigApplyWindow(d, d.Categories[static_cast<size_t>(category)].CategoryClass,
                                 ContestHeaderRec().DateEditedFlags, texts)) {
            for (int i = 0; i < 4; ++i)
                PeriodEdit(i)->SetText(texts[static_cast<size_t>(i)]);
        }
    }
    // A mode the definition does not offer loses its tick, so the next save does not store it.
    for (TRadioButton* b : {&rcw, &rssb, &rPR, &rFM})
        if (!b->Enabled()) b->SetChecked(false);
}

// The order is a fixed rule: index i is also text i of TPeriodTexts and bit i of DateEditedFlags.
// Changing it here alone would protect the wrong field.
TkdEdit* TEingContestStd::PeriodEdit(int index) {
    TkdEdit* edits[4] = {&eDatumvon, &eDatumbis, &eZeitvon, &eZeitbis};
    return edits[index];
}

// Gives -1 for any other sender, which both period handlers ignore.
int TEingContestStd::PeriodIndex(TObject* sender) {
    for (int i = 0; i < 4; ++i)
        if (sender == PeriodEdit(i)) return i;
    return -1;
}

void TEingContestStd::ePeriodEnter(TObject* Sender) {
    const int i = PeriodIndex(Sender);
    if (i >= 0) FRemembered[static_cast<size_t>(i)] = PeriodEdit(i)->Text();
}

// The text is completed before it is compared, so a short entry that completes to the old text is
// no edit. A real change of field 2, the start time, sets bit 1 << 2 = 4, and from then on neither
// the definition nor a category window replaces it.
void TEingContestStd::ePeriodExit(TObject* Sender) {
    const int i = PeriodIndex(Sender);
    if (i < 0) return;
    if (i < 2)
        CompleteDateEdit(*PeriodEdit(i));
    else
        CompleteTimeEdit(*PeriodEdit(i));
    if (PeriodEdit(i)->Text() != FRemembered[static_cast<size_t>(i)])
        ContestHeaderRec().DateEditedFlags =
            static_cast<uint8_t>(ContestHeaderRec().DateEditedFlags | (1 << i));
}

// Only code 'U' needs the DOK while it is being typed, because the answer to the district question
// follows from it.
void TEingContestStd::eDOKChange(TObject*) {
    if (FCode != 'U') return;
    SetFieldStr(ContestHeaderRec().OwnDok, Cut(eDOK.Text(), 6));
    ShowDistrictQuestion();
}

void TEingContestStd::ShowDistrictQuestion() {
    GroupFrage.SetCaption("Distrikt");
    lFrage.SetCaption("Teilnehmer aus Distrikt U?");
    GroupFrage.Show();
    TContestHeaderRec& h = ContestHeaderRec();
    // A matching DOK can only turn the answer to "yes"; with any other DOK the stored answer is
    // kept and shown.
    if (StdConfigDistrictDok(FieldStr(h.OwnDok))) h.SpecialAnswer = 255;
    eHMja.SetChecked(h.SpecialAnswer != 0);
    eHMnein.SetChecked(h.SpecialAnswer == 0);
}

void TEingContestStd::ShowMembershipQuestion() {
    GroupFrage.SetCaption("IPARC");
    lFrage.SetCaption("IPARC-Mitglied ?");
    GroupFrage.Show();
    const uint8_t answer = ContestHeaderRec().SpecialAnswer;
    eHMja.SetChecked(answer != 0);
    eHMnein.SetChecked(answer == 0);
}

// For code 'Y' the OdxKm field carries the scoring group: 1 is Multi, 2 is SWL, and 0 or any other
// value shows as Single. StoreScoringGroup writes the same numbers back.
void TEingContestStd::ShowScoringGroup() {
    GroupZusatz2.Show();
    switch (ContestHeaderRec().OdxKm) {
    case 1:
        rZusatz22.SetChecked(true);
        break;
    case 2:
        rZusatz23.SetChecked(true);
        break;
    default:
        rZusatz21.SetChecked(true);
        break;
    }
}

void TEingContestStd::StoreQuestionAnswer() {
    ContestHeaderRec().SpecialAnswer = Flag(eHMja.Checked());
}

void TEingContestStd::StoreScoringGroup() {
    ContestHeaderRec().OdxKm = rZusatz23.Checked() ? 2 : rZusatz22.Checked() ? 1 : 0;
}

void TEingContestStd::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    AskConfigChangesOnEscape(*this, btnOK, Key);
}

// The order must match the structure: several entries have the same type, so swapping eQSLw and
// eqslr, for instance, would go unnoticed by the compiler.
TConfigHeaderFields TEingContestStd::HeaderFields() {
    return {eName, eCall, eSWL, eQSLw, eqslr, edatumauto, ezeitauto, eaktrsts, eaktrstr};
}

void TEingContestStd::btnHilfeClick(TObject*) {
    if (IsStandAloneContestProgram()) {
        if (TContestLogStd::ShowHelpContentsHook != nullptr) {
            TContestLogStd::ShowHelpContentsHook();
            return;
        }
    }
    // Also reached by the stand-alone program when no contents hook is installed. With neither
    // hook set, the button does nothing.
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(StdContestHelpTopic);
}

void TEingContestStd::btnregelnClick(TObject*) {
    ShowContestRules(ContestHeaderRec().ContestCode);
}

void TEingContestStd::btnDruckClick(TObject*) {
    btnOKClick(&btnDruck);
    // Must follow the save, which reloads the definition the menu items depend on.
    OutputMenu.UpdateItems(Definition());
    // The menu opens whether or not the save went through.
    OutputMenu.PopupBelow(btnDruck);
}

void TEingContestStd::OutputDialog(uint8_t code) {
    ContestOutputDialog(code, Definition());
}

// True means "start the contest". False covers both cancelling and a normal end with the entries
// saved, so callers cannot take it as "nothing changed".
bool EditStdContestConfig(bool existing, bool afterRun, ContestCode code) {
    if (ContestBrowWindow != nullptr) ContestBrowWindow->LoadContestDefinition();
    TEingContestStd form(existing, afterRun, code);
    return form.ShowModal() == mrOk;
}

// Fits the signature of EditStdContestConfigHook. The flag is inverted because the form asks
// whether the log exists; the window goes unused, as the form reaches it through
// ContestBrowWindow.
bool EditStdContestConfigForWindow(TContestBrow&, ContestCode code, bool newLog, bool afterContest) {
    return EditStdContestConfig(!newLog, afterContest, code);
}
