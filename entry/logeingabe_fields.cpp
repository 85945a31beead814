// Field exits, record <-> controls, presets and fonts of the entry window.
#include "entry/logeingabe.h"

#include "components/autoqsl.h"
#include "components/globrout.h"
#include "components/tagfields.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/qsorecordcopy.h"
#include "datafiles/real48.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "entry/calllookup.h"
#include "entry/callnotes.h"
#include "entry/fieldchecks.h"
#include "entry/typingaids.h"
#include "stats/qsolistbrow.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Logbook options of the project record (byte offsets).
constexpr size_t OptPresetStart = 3281;     // int32 seconds
constexpr size_t OptPresetFrequency = 3289; // 6-byte real
constexpr size_t OptPresetMode = 3308;
constexpr size_t OptPresetRstSent = 3315;
constexpr size_t OptPresetRstReceived = 3326;
constexpr size_t OptPresetQslSent = 3405; // one character
constexpr size_t OptPresetQslReceived = 3406;
constexpr size_t OptPresetLocator = 3418;
constexpr size_t OptDuration = 3535;
constexpr size_t OptKeepMode = 3599;
constexpr size_t OptDokCheckMode = 3636;
constexpr size_t OptLabelFont = 3642; // name, size 3693, colour 3697, style 3701
constexpr size_t OptEditFont = 3702;
constexpr size_t OptButtonFont = 3762;
constexpr size_t OptSwlMode = 3855;
constexpr size_t OptPresetStation = 3864;
constexpr size_t OptPresetSpecial = 3881;
constexpr size_t OptPresetTransceiver = 3942;
constexpr size_t OptPresetAntenna = 4003;
constexpr size_t OptPresetPower = 4064;
constexpr size_t OptPresetRemarks = 4125;
constexpr size_t OptAutoQslSent = 4231;
constexpr size_t OptModeFromPlan = 4234;
constexpr size_t OptInputChecks = 4235;
constexpr size_t OptTwoCharsSsb = 4236;

const char* const DefaultFontName = "MS Sans Serif";
constexpr int DefaultFontSize = 10;

uint8_t* ProjectBytes() {
    return reinterpret_cast<uint8_t*>(&ProjectRecord());
}
uint8_t ProjByte(size_t offset) {
    return ProjectBytes()[offset];
}
bool Switch(size_t offset) {
    return ProjByte(offset) != 0;
}
int32_t ProjLong(size_t offset) {
    return GetStoredLong(ProjectBytes() + offset);
}
std::string ProjText(size_t offset, int max) {
    return GetShortStr(ProjectBytes() + offset, max);
}

bool StartsWith(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string HomeCallOf(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    return TrimWhite(home);
}

// The station signs its plain home call, not mobile or portable: only then are locator and QTH
// those of its home.
bool SignsHomeCall(const std::string& call) {
    std::string prefixPart;
    GetCallsignPart(call, CallPartPrefix, prefixPart);
    const bool away = EndsWith(call, "/M") || EndsWith(call, "/MM") || EndsWith(call, "/P");
    return !away && HomeCallOf(call) == TrimWhite(prefixPart);
}

bool UsDxcc(const std::string& dxcc) {
    const std::string d = TrimWhite(dxcc);
    return d == "K" || d == "KL7" || d == "KH6";
}

// A text control's value (slashed zeros read back as '0').
std::string Value(TkdEdit& edit) {
    std::string text;
    edit.GetValue(text);
    return text;
}

std::string RealValueText(TkdEdit& edit) {
    double value = 0;
    edit.GetValue(value);
    return RealToStr(value);
}

// Writes a text value. A completing field would complete what the program writes (an empty text to
// the first candidate), so its list is put aside meanwhile: only typing completes.
void ShowText(TkdEdit& edit, const std::string& text) {
    auto* completing = dynamic_cast<TkdEditAuto*>(&edit);
    if (completing == nullptr) {
        edit.SetValue(text);
        return;
    }
    const std::vector<std::string>* candidates = completing->CompletionList;
    completing->CompletionList = nullptr;
    completing->SetValue(text);
    completing->CompletionList = candidates;
}

void ShowReal(TkdEdit& edit, double value) {
    if (value == 0)
        edit.SetText("");
    else
        edit.SetValue(value);
}

// A one-character mark as shown: a blank (or nothing) shows as an empty field.
std::string MarkShown(const std::string& mark) {
    if (mark.empty() || mark[0] == ' ' || mark[0] == '\0') return std::string();
    return mark.substr(0, 1);
}

// An empty text is no time (the pictures would read it as 00:00).
TTimeOfDay ParseStoredTime(const std::string& text) {
    if (text.empty()) return BadTimeOfDay;
    return ParseTimeSeconds(text.size() == 5 ? TimePictureHM : TimePictureHMS, text);
}

// One of the three logbook fonts: name (String[50]) at the offset, then size, colour and style.
struct TLogFont {
    std::string Name;
    int32_t Size;
    TColor Colour;
    TFontStyles Style;
};

TLogFont LogFont(size_t offset) {
    TLogFont font;
    font.Name = ProjText(offset, 50);
    if (font.Name.empty()) font.Name = DefaultFontName;
    font.Size = ProjLong(offset + 51);
    font.Colour = static_cast<TColor>(ProjLong(offset + 55));
    font.Style = (ProjByte(offset + 59) & 1) != 0 ? TFontStyles{fsBold} : TFontStyles{0};
    return font;
}

// Sets what differs only, so that applying the fonts after every field exit costs little.
void SetFont(TFont& font, const std::string& name, int size) {
    if (font.Name() != name) font.SetName(name);
    if (font.Size() != size) font.SetSize(size);
}
void SetFontColour(TFont& font, TColor colour) {
    if (font.Color() != colour) font.SetColor(colour);
}
void SetFontStyle(TFont& font, TFontStyles style) {
    if (font.Style() != style) font.SetStyle(style);
}

void ApplyLabelFont(TFont& font, const TLogFont& label) {
    if (label.Size <= 0) {
        SetFont(font, DefaultFontName, DefaultFontSize);
        SetFontColour(font, clNavy);
        SetFontStyle(font, fsBold);
    } else {
        SetFont(font, label.Name, label.Size);
        SetFontColour(font, label.Colour);
        SetFontStyle(font, label.Style);
    }
}

bool NameIn(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Controls of a list browser keep the browser's own look.
bool InsideBrowser(const TControl* control) {
    for (const TControl* c = control->Parent(); c != nullptr; c = c->Parent())
        if (dynamic_cast<const TkdBrow*>(c) != nullptr) return true;
    return false;
}

// A typed date that no completion makes a date (31.02.2024); an empty field is none.
bool DateTextImpossible(const std::string& typed) {
    if (typed.find_first_not_of(" .") == std::string::npos) return false;
    const std::string completed = CompleteDateText(typed);
    return completed.find_first_not_of(" .") == std::string::npos || !EntryDateValid(completed);
}

// The focus is going to a button that starts a new entry: a click on "Neu" is under way.
bool NewEntryTakesFocus(const TLogEingabeZX& window) {
    return window.btnLogbuchNeu.Focused() || window.btnRundeNeu.Focused() || window.btnLEClear.Focused();
}

// A typed time that no completion makes a time (25:61); an empty field is none.
bool TimeTextImpossible(const std::string& typed) {
    if (typed.find_first_not_of(" :") == std::string::npos) return false;
    return ParseTimeSeconds(TimePictureHM, CompleteTimeText(typed)) == BadTimeOfDay;
}

// Completes a time field into the record's field. An impossible time stays on screen for the operator
// to put right (held), and the record has no time meanwhile.
void TakeTimeField(TLogEingabeZX& window, TkdEdit& edit, TQsoFieldNo field, std::string& held) {
    if (TimeTextImpossible(TrimWhite(edit.Text()))) {
        held = edit.Text();
        window.SetEntryField(field, FormatTimePicture(TimePictureHM, -1));
        return;
    }
    held.clear();
    CompleteTimeEdit(edit);
    window.SetEntryField(field, Value(edit));
}

// The layout with a band list puts the band into the second frequency field.
bool ShowsBandInFreq2(TLogEingabeZX& window) {
    return window.State.LayoutVariant == 1 && window.lfreq2.Caption() == "Band";
}

} // namespace

bool TLogEingabeZX::PlaceCallDataFields() {
    struct TRow {
        TLabel* Label;
        TkdEdit* Edit;
        const char* LabelName;
        const char* EditName;
        const char* Caption;
    };
    const TRow rows[] = {{&lBirth, &eBirth, "lBirth", "eBirth", "Geburtsdatum"},
                         {&lExCall2, &eExCall2, "lExCall2", "eExCall2", "ExCall 2"},
                         {&lExCall3, &eExCall3, "lExCall3", "eExCall3", "ExCall 3"},
                         {&lEMail, &eEMail, "lEMail", "eEMail", "E-Mail/Homepage"},
                         {&lWeitere, &eWeitere, "lWeitere", "eWeitere", "weitere Daten"}};
    int top = 202;
    for (const TRow& r : rows) {
        r.Label->SetName(r.LabelName);
        r.Label->SetCaption(r.Caption);
        r.Label->SetTransparent(true);
        r.Label->SetBounds(8, top + 3, 114, 14);
        r.Edit->SetName(r.EditName);
        r.Edit->SetBounds(124, top, 86, 21);
        top += 26;
    }
    return true;
}

void TLogEingabeZX::ResolveEntityForDate(bool fromDateButton) {
    const TDayNumber date = ParseDayNumber(DatePictureLong, GetEntryField(1));
    if (!DateChangeNeedsLookup(date, State.RememberedDate, UtcTodayDayNumber())) return;
    if (!fromDateButton) SetEntryField(22, "");
    const std::string old = GetEntryField(3).substr(0, 6);
    LookUpCallData(*this, LookupDateChanged, true, false);
    const std::string dxcc = GetEntryField(3).substr(0, 6);
    if (dxcc != old) {
        if (!TrimWhite(dxcc).empty())
            CheckNewDxcc(*this);
        else
            State.NewDxccMark.clear();
        if (fromDateButton && State.LayoutVariant == 2 && !State.NewDxccMark.empty())
            State.NewDxccMark = LangStr("NEU", "NEW");
        // The prefix locator may have changed.
        ComputeDistanceAndBearing(*this);
    }
    State.RememberedDate = date;
}

// ================= field exits =================

bool TLogEingabeZX::WarnImpossibleDateOrTime(TkdEdit& field) {
    const std::string typed = TrimWhite(field.Text());
    if (&field == &edate) {
        if (!DateTextImpossible(typed)) return false;
        ShowInfo(LangStr("Ung\xFCltiges Datum: " + typed, "Invalid date: " + typed));
    } else {
        if (!TimeTextImpossible(typed)) return false;
        ShowInfo(LangStr("Ung\xFCltige Zeit: " + typed, "Invalid time: " + typed));
    }
    if (field.Visible() && field.Enabled()) field.SetFocus();
    return true;
}

bool TLogEingabeZX::EntryDateAndTimeValid() {
    for (TkdEdit* field : {&edate, &eutcf, &eutct})
        if (WarnImpossibleDateOrTime(*field)) return false;
    return true;
}

void TLogEingabeZX::Post_Edit(TObject* sender) {
    if (sender == nullptr) return;

    // The label of the field left loses its highlight.
    if (TLabel* label = LabelOf(dynamic_cast<TControl*>(sender));
        label != nullptr && label->Tag() < NoHighlightTag && label != &lLogbuchCaption &&
        label != &lClustercaption && label != &lLogbuchLoc)
        label->Font().SetColor(
            ProjLong(OptLabelFont + 51) > 0 ? static_cast<TColor>(ProjLong(OptLabelFont + 55)) : clNavy);

    // Rig control without polling asks the rig once, after the call, so that frequency and mode are
    // current; not when the logbook fixes or keeps the mode. The rig layer knows whether its port is
    // open.
    if (sender == &ecall && !State.CatPolling && !State.UpdateMode && ProjText(OptPresetMode, 6).empty() &&
        !Switch(OptKeepMode))
        QueryRigOnce();

    // A date or time that does not exist is said, and stays in its field to be put right, like the
    // other checks; taking it would erase it. Unless the operator is on his way to "Neu": the entry
    // goes, that date or time with it.
    if (sender == &edate || sender == &eutcf || sender == &eutct) {
        auto& field = *static_cast<TkdEdit*>(sender);
        if (NewEntryTakesFocus(*this)) {
            if (&field == &edate ? DateTextImpossible(TrimWhite(field.Text()))
                                 : TimeTextImpossible(TrimWhite(field.Text())))
                return;
        } else if (WarnImpossibleDateOrTime(field)) {
            return;
        }
    }
    // Likewise a band the program does not know in the band field of the compact layout.
    if (sender == &efreq2 && ShowsBandInFreq2(*this) && !TrimWhite(efreq2.Text()).empty() &&
        !BandTextKnown(efreq2.Text())) {
        ShowInfo(LangStr("Unbekanntes Band: " + TrimWhite(efreq2.Text()),
                         "Unknown band: " + TrimWhite(efreq2.Text())));
        if (efreq2.Visible() && efreq2.Enabled()) efreq2.SetFocus();
        return;
    }

    // Tabbing through the DXCC box without typing in it is no DXCC given by hand.
    const bool dxccTyped = sender == &eDXCC && TrimWhite(Value(eDXCC)) != TrimWhite(GetEntryField(3));

    TakeFieldsIntoRecord();

    const bool swl = Switch(OptSwlMode);
    if (sender == &ecall) {
        // Leaving the call unchanged costs nothing.
        if (GetEntryField(2) == State.LastLookedUpCall) return;
        CallFieldLeft(*this);
        // The call's record in the call list (or a page its index had to write out meanwhile) found
        // no room: said here; the entry keeps what was typed and its save adds the record later.
        ReportNoRoomOnDisk();
    } else if (sender == &ersts) {
        if (!swl)
            SetEntryField(16, ModeFromReport(GetEntryField(16), GetEntryField(30), Switch(OptTwoCharsSsb)));
    } else if (sender == &erstr) {
        SetEntryField(16, ModeFromReport(GetEntryField(16), GetEntryField(31), Switch(OptTwoCharsSsb)));
    } else if (sender == &edate) {
        ResolveEntityForDate(false);
        UpdateSidePanels(true);
    } else if (sender == &eiotanr || sender == &btnHoleIOTA) {
        LookUpCallData(*this, LookupIotaLeft, false, false);
        UpdateSidePanels(true);
        State.NewIotaMark.clear();
        LookUpCallData(*this, LookupDokLeft, false, false);
        CheckNewIota(*this);
        UpdateSidePanels(true);
    } else if (sender == &edok || sender == &btnHoleDOK) {
        State.NewDokMark.clear();
        LookUpCallData(*this, LookupDokLeft, false, false);
        CheckNewDok(*this);
        UpdateSidePanels(true);
    } else if (sender == &eLDK || sender == &btnHoleLDK) {
        State.NewLdkMark.clear();
        LookUpCallData(*this, LookupDokLeft, false, false);
        CheckNewLdk(*this);
        UpdateSidePanels(true);
    } else if (sender == &eloc || sender == &eEigLoc) {
        SetEntryField(6, CorrectLocator(GetEntryField(6)));
        ComputeDistanceAndBearing(*this);
        CheckNewLocator(*this);
        UpdateSidePanels(true);
    } else if (sender == &eutcf) {
        const std::string end =
            EndTimeFromStart(GetEntryField(28), ProjByte(OptDuration), State.UpdateMode, NetListMode());
        if (!end.empty()) SetEntryField(37, end);
    } else if (sender == &efreq1) {
        std::string frequency = GetEntryField(18);
        std::string mode = GetEntryField(16);
        if (CheckFrequencyExit(frequency, &mode, !State.UpdateMode && Switch(OptModeFromPlan),
                               Switch(OptInputChecks))) {
            SetEntryField(18, frequency);
            SetEntryField(16, mode);
            if (State.LayoutVariant == 1) {
                State.BandText = BandTextOfEntryFrequency(StrToReal(frequency));
                if (!State.BandText.empty() && eMode.Visible() && eMode.Enabled()) eMode.SetFocus();
            }
            UpdateStatisticsPanel(true);
        }
    } else if (sender == &efreq2) {
        if (State.LayoutVariant == 1) {
            State.BandText = efreq2.Text();
            SetEntryField(18, FrequencyForBandText(GetEntryField(18), State.BandText));
        } else {
            std::string frequency = GetEntryField(41);
            if (CheckFrequencyExit(frequency, nullptr, false, Switch(OptInputChecks)))
                SetEntryField(41, frequency);
        }
    } else if (sender == &estn || sender == &btnHoleStn) {
        TStationData station;
        if (!TrimWhite(State.StationCode).empty() && ReadStationData(State.StationCode, station)) {
            SetEntryField(34, station.Transceiver);
            SetEntryField(33, station.Antenna);
            SetEntryField(32, station.Power);
            eMyStnBem.SetText(station.Remark);
        }
    } else if (sender == &eCounty || sender == &btnHoleCounty) {
        State.CountyNew = false;
        if (!GetEntryField(50).empty()) CheckNewCounty(*this);
    } else if (sender == &estate || sender == &btnHolestate) {
        SetEntryField(9, CountyForState(GetEntryField(8), GetEntryField(9)));
        CheckNewState(*this);
        UpdateStatisticsPanel(true);
    } else if (sender == &eWAZ || sender == &eMode) {
        UpdateStatisticsPanel(true);
    } else if (dxccTyped || sender == &btnHoleDXCC) {
        SetEntryField(22, "");
        const std::string dxcc = TrimWhite(GetEntryField(3));
        TDxccFields fields;
        if (TakeDxccByHand(dxcc, fields)) {
            State.CountryName = fields.CountryName;
            SetEntryField(4, fields.CqZone);
            SetEntryField(21, fields.ItuZone);
            SetEntryField(49, fields.Locator);
            SetEntryField(11, fields.Wae);
            SetEntryField(5, fields.Continent);
            SetEntryField(22, std::string(1, '\x01')); // the DXCC is fixed by hand
            TPrefixRecord entry{};
            if (FindPrefixEntry(dxcc, &entry) == 0) SetMainPrefixRecord(entry);
        }
        UpdateSidePanels(true);
    }

    // Closing steps.
    if (State.ListKind == QsoListLogbook) {
        if (Switch(OptAutoQslSent)) {
            const std::string mark = GetEntryField(13);
            if (mark.empty() || mark == " " || mark == std::string(1, AutoQslSentChar)) {
                const char c = AutoQslSendMark();
                SetEntryField(13, c != 0 ? std::string(1, c) : std::string());
            }
        }
        // Only US entities have states and counties.
        if (!UsDxcc(GetEntryField(3))) {
            SetEntryField(8, "");
            SetEntryField(9, "");
        }
    }
    ShowRecordInFields();
}

// ================= controls <-> record =================

void TLogEingabeZX::KeepEntryRecord() {
    if (!EntryRecord) EntryRecord = std::make_unique<TQsoRecord>();
    if (!CopyQsoRecordOut(State.FileKind, *EntryRecord)) EntryRecord.reset();
}

void TLogEingabeZX::TakeEntryRecordBack() {
    if (EntryRecord) CopyQsoRecordIn(State.FileKind, *EntryRecord);
}

void TLogEingabeZX::TakeFieldOfLoadedQso(TQsoFieldNo field, const std::string& value) {
    const uint16_t kind = State.FileKind;
    TakeFieldsIntoRecord();
    BackupQsoRecord(kind);
    RestoreQsoRecordCopy(kind);
    SetEntryField(field, value);
    SaveQsoRecordCopy(kind);
    RestoreQsoBackup(kind);
    SetEntryField(field, value);
    ShowRecordInFields();
}

void TLogEingabeZX::TakeFieldsIntoRecord() {
    TakeEntryRecordBack();
    const bool swl = Switch(OptSwlMode);
    SetEntryField(2, NormaliseEntryCall(Value(ecall)));
    // An impossible date stays on screen for the operator to put right; the record has no date
    // meanwhile.
    if (DateTextImpossible(TrimWhite(edate.Text()))) {
        HeldDateText = edate.Text();
        SetEntryField(1, FormatDatePicture(DatePictureLong, -1));
    } else {
        HeldDateText.clear();
        CompleteDateEdit(edate);
        SetEntryField(1, Value(edate));
    }
    TakeTimeField(*this, eutcf, 28, HeldStartText);
    TakeTimeField(*this, eutct, 37, HeldEndText);
    SetEntryField(16, Value(eMode));
    if (!swl) SetEntryField(30, Value(ersts));
    SetEntryField(31, Value(erstr));
    SetEntryField(20, Value(eqth));
    SetEntryField(19, Value(ename));
    // Calls and locators never keep a slashed zero, whatever a field's display rule was.
    SetEntryField(6, WithoutSlashedZeros(Value(eloc)));
    SetEntryField(18, RealValueText(efreq1));
    // Where the second field shows the band, the receive frequency is not on screen: it stays as stored.
    if (!ShowsBandInFreq2(*this)) SetEntryField(41, RealValueText(efreq2));
    std::string dok = Value(edok);
    std::erase(dok, ' ');
    SetEntryField(7, dok);
    SetEntryField(69, Value(eLDK));
    TkdEdit* logFields[] = {&eL1, &eL2, &eL3, &eL4, &eL5, &eL6};
    for (int i = 0; i < 6; ++i)
        SetEntryField(static_cast<TQsoFieldNo>(60 + i), Value(*logFields[i]));
    if (swl) {
        SetEntryField(48, Value(eRSTwkd));
        SetEntryField(45, WithoutSlashedZeros(Value(ersts)));
    }
    SetEntryField(10, Value(eiotanr));
    SetEntryField(38, Value(especial));
    SetEntryField(29, Value(eremarks));
    SetEntryField(13, Value(eQSLw));
    SetEntryField(12, Value(eqslr));
    SetEntryField(8, Value(estate));
    State.StationCode = Value(estn);
    SetEntryField(9, Value(eCounty));
    SetEntryField(35, Value(esat));
    // The power has two fields, epwr and the station page's eMyPWR; the page's counts. A power typed
    // only into epwr (the page still shows the stored one) is not lost to it.
    const std::string storedPower = GetEntryField(32);
    const std::string pagePower = Value(eMyPWR);
    const std::string fieldPower = Value(epwr);
    const std::string power = pagePower == storedPower && fieldPower != storedPower ? fieldPower : pagePower;
    SetEntryField(32, power);
    // Both boxes show the power taken, so taking the fields again gives the same result.
    if (fieldPower != power) epwr.SetValue(power);
    if (pagePower != power) eMyPWR.SetValue(power);
    SetEntryField(42, WithoutSlashedZeros(Value(eEigLoc)));
    SetEntryField(33, Value(eMyAnt));
    SetEntryField(34, Value(eMyTRX));
    SetEntryField(3, Value(eDXCC));
    SetEntryField(5, Value(eContinent));
    SetEntryField(4, Value(eWAZ));
    SetEntryField(21, Value(eITU));
    ListExtraFieldPut(1, Value(edig));
    ListExtraFieldPut(2, Value(eagcw));
    ListExtraFieldPut(5, Value(emf));
    ListExtraFieldPut(3, Value(eexcall));
    SetEntryField(36, WithoutSlashedZeros(Value(eqslvia)));
    ListExtraFieldPut(17, Value(ecallrem));
    // The log note goes with the record, so that showing the record again keeps what was typed.
    SetEntryField(66, memoLogNotiz.Text().substr(0, 255));

    // The call-list record learns from the QSO.
    const std::string call = TrimWhite(GetEntryField(2));
    const std::string name = GetEntryField(19);
    if (StartsWith(call, "DL0") || StartsWith(call, "DK0") || StartsWith(call, "DN"))
        ListExtraFieldPut(4, ""); // club and training calls: the operator's name is not the call's
    else if (!name.empty())
        ListExtraFieldPut(4, name);
    ListExtraFieldPut(6, GetEntryField(7));
    ListExtraFieldPut(14, GetEntryField(69));
    if (SignsHomeCall(call)) {
        const std::string locator = GetEntryField(6), qth = GetEntryField(20);
        if (!locator.empty()) ListExtraFieldPut(7, locator);
        if (!qth.empty()) ListExtraFieldPut(15, qth);
    }
}

void TLogEingabeZX::ShowRecordInFields() {
    State.ShowingRecord = true;
    const bool swl = Switch(OptSwlMode);

    ecall.SetValue(GetEntryField(2));
    const TDayNumber date = ParseDayNumber(DatePictureLong, GetEntryField(1));
    if (date == BadDayNumber && !HeldDateText.empty())
        edate.SetText(HeldDateText);
    else
        edate.SetValue(date == BadDayNumber ? std::string() : FormatDatePicture(DatePictureLong, date));
    const TTimeOfDay start = ParseStoredTime(GetEntryField(28));
    if (start < 0 && !HeldStartText.empty())
        eutcf.SetText(HeldStartText);
    else
        eutcf.SetValue(start >= 0 ? FormatTimePicture(TimePictureHM, start) : std::string());
    const TTimeOfDay end = ParseStoredTime(GetEntryField(37));
    if (end < 0 && !HeldEndText.empty())
        eutct.SetText(HeldEndText);
    else
        eutct.SetValue(end >= 0 ? FormatTimePicture(TimePictureHM, end) : std::string());

    ShowText(eMode, GetEntryField(16));
    ersts.SetValue(GetEntryField(30));
    erstr.SetValue(GetEntryField(31));
    eqth.SetValue(GetEntryField(20));
    ename.SetValue(GetEntryField(19));
    eloc.SetValue(GetEntryField(6));
    const double frequency = StrToReal(GetEntryField(18));
    ShowReal(efreq1, frequency);
    ShowReal(efreq2, StrToReal(GetEntryField(41)));
    if (State.LayoutVariant == 1) {
        State.BandText = BandTextOfEntryFrequency(frequency);
        if (ShowsBandInFreq2(*this)) efreq2.SetText(State.BandText);
    }
    if (swl) {
        eRSTwkd.SetValue(GetEntryField(48));
        ersts.SetValue(GetEntryField(45));
    }

    edok.SetValue(GetEntryField(7));
    eLDK.SetValue(GetEntryField(69));
    TkdEdit* logFields[] = {&eL1, &eL2, &eL3, &eL4, &eL5, &eL6};
    for (int i = 0; i < 6; ++i)
        logFields[i]->SetValue(GetEntryField(static_cast<TQsoFieldNo>(60 + i)));
    eiotanr.SetValue(GetEntryField(10));
    especial.SetValue(GetEntryField(38));
    eremarks.SetValue(GetEntryField(29));
    eQSLw.SetValue(MarkShown(GetEntryField(13)));
    eqslr.SetValue(MarkShown(GetEntryField(12)));
    estn.SetValue(State.StationCode);
    estate.SetValue(GetEntryField(8));
    esat.SetValue(GetEntryField(35));
    epwr.SetValue(GetEntryField(32));
    ShowText(eCounty, GetEntryField(9));
    eEigLoc.SetValue(GetEntryField(42));
    eMyAnt.SetValue(GetEntryField(33));
    eMyTRX.SetValue(GetEntryField(34));
    eMyPWR.SetValue(GetEntryField(32));

    eLand.SetValue(State.CountryName);
    eDXCC.SetValue(GetEntryField(3));
    ePrefix.SetValue(State.AreaPrefix);
    eIOTAName.SetValue(State.IotaName);
    eDOKName.SetValue(State.DokName);
    eLDKName.SetValue(State.LdkName);
    eContinent.SetValue(GetEntryField(5));
    eWAZ.SetValue(GetEntryField(4));
    eITU.SetValue(GetEntryField(21));

    // Call list.
    edig.SetValue(ListExtraField(1));
    eagcw.SetValue(ListExtraField(2));
    emf.SetValue(ListExtraField(5));
    eexcall.SetValue(ListExtraField(3));
    eqslvia.SetValue(GetEntryField(36));
    // Remarks imported from DOS lists carry DOS umlauts; the record keeps them converted.
    const std::string remark = OemToAnsiUmlauts(ListExtraField(17));
    if (remark != ListExtraField(17)) ListExtraFieldPut(17, remark);
    ecallrem.SetValue(remark);
    TkdEdit* members[] = {&eM1, &eM2, &eM3, &eM4, &eM5, &eM6};
    for (int i = 0; i < 6; ++i)
        members[i]->SetValue(ListExtraField(static_cast<uint8_t>(8 + i)));

    if (State.DxBearing == 0 && State.DxDistance == 0) {
        eBeam.SetText("");
        eEntf.SetText("");
    } else {
        eBeam.SetValue(State.DxBearing);
        eEntf.SetValue(State.DxDistance);
    }

    // Notes: an edit of the call note that is not stored yet stays while the call is the same.
    memoLogNotiz.SetText(GetEntryField(66));
    const std::string call = GetEntryField(2);
    const std::string base = HomeCallOf(call);
    if (base != ShownCallNoteBase || memoCallNotiz.Text() == ShownCallNote) {
        ShownCallNote = TrimWhite(call).empty() ? std::string() : ReadCallNote(call);
        ShownCallNoteBase = base;
        memoCallNotiz.SetText(ShownCallNote);
    }

    // Call background data.
    eExCall2.SetValue(ExtraFieldGet(8));
    eExCall3.SetValue(ExtraFieldGet(9));
    eEMail.SetValue(ExtraFieldGet(12));
    eWeitere.SetValue(ExtraFieldGet(13));
    eBirth.SetValue(
        BirthDateDisplay(ListExtraField(18), ListExtraField(21), ExtraFieldGet(11), ExtraFieldGet(14)));

    eDXCCneu.SetValue(State.NewDxccMark);
    eDOKNeu.SetValue(State.NewDokMark);
    eLDKNeu.SetValue(State.NewLdkMark);
    eIOTAneu.SetValue(State.NewIotaMark);
    lLocNeu.SetVisible(State.LocatorNew);
    lStateNeu.SetVisible(State.StateNew);
    lCountyNeu.SetVisible(State.CountyNew);

    ApplyLogPresets();
    if (Value(eEigLoc).empty()) eEigLoc.SetValue(OwnLocator);
    State.ShowingRecord = false;
    KeepEntryRecord();
}

void TLogEingabeZX::UpdateSidePanels(bool highlight) {
    if (State.Closing) return;
    if (QslPictureButtonHook != nullptr) QslPictureButtonHook(*this);
    UpdateFlagPanel();
    if (FlagPanelHook != nullptr) FlagPanelHook(*this);
    if (MapPanelHook != nullptr) MapPanelHook(*this);
    if (SatellitePanelHook != nullptr) SatellitePanelHook(*this);
    UpdateStatisticsPanel(highlight);
    if (CountryInfoHook != nullptr) CountryInfoHook(*this);
}

void TLogEingabeZX::SetEndTimeNow() {
    TakeFieldsIntoRecord();
    if (!NetListMode()) SetEntryField(37, FormatUtcNowTime(TimePictureHM));
    ShowRecordInFields();
}

// ================= presets and fonts =================

namespace {

enum TPresetKind { PresetNone, PresetText, PresetChar, PresetStart, PresetFrequency };

// One row of the field switches: the Off switch disables the field, the Keep switch carries the
// previous QSO's value into a new entry, else the preset value is taken. 0 = no such switch.
struct TFieldSwitchRow {
    TkdEdit TLogEingabeZX::*Edit;
    TQsoFieldNo Field;
    size_t Off;
    size_t Keep;
    TPresetKind Kind;
    size_t Preset;
    int PresetMax;
    bool NotInNetList;
};

using W = TLogEingabeZX;
// The control, its record field, the switches and preset, and whether the net list leaves it alone.
const TFieldSwitchRow FieldSwitchRows[] = {
    {&W::edate, 1, 3570, 3617, PresetNone, 0, 0, false},
    {&W::eutcf, 28, 3571, 3863, PresetStart, OptPresetStart, 0, false},
    {&W::eutct, 37, 3572, 0, PresetNone, 0, 0, false},
    {nullptr, 16, 3579, 3599, PresetText, OptPresetMode, 6, true}, // eMode, see EditOfRow
    {&W::ersts, 30, 3573, 3596, PresetText, OptPresetRstSent, 10, true},
    {&W::erstr, 31, 4232, 3640, PresetText, OptPresetRstReceived, 10, true},
    {&W::ename, 19, 3574, 0, PresetNone, 0, 0, false},
    {&W::eqth, 20, 3575, 0, PresetNone, 0, 0, false},
    {&W::eloc, 6, 3576, 0, PresetNone, 0, 0, false},
    {&W::efreq1, 18, 3577, 3597, PresetFrequency, OptPresetFrequency, 0, true},
    {&W::efreq2, 41, 3578, 3598, PresetNone, 0, 0, false},
    {&W::edok, 7, 3581, 0, PresetNone, 0, 0, false},
    {&W::eLDK, 69, 3868, 0, PresetNone, 0, 0, false},
    {&W::eL1, 60, 3869, 3875, PresetNone, 0, 0, false},
    {&W::eL2, 61, 3870, 3876, PresetNone, 0, 0, false},
    {&W::eL3, 62, 3871, 3877, PresetNone, 0, 0, false},
    {&W::eL4, 63, 3872, 3878, PresetNone, 0, 0, false},
    {&W::eL5, 64, 3873, 3879, PresetNone, 0, 0, false},
    {&W::eL6, 65, 3874, 3880, PresetNone, 0, 0, false},
    {&W::eiotanr, 10, 3586, 0, PresetNone, 0, 0, false},
    {&W::especial, 38, 3589, 3602, PresetText, OptPresetSpecial, 60, true},
    {&W::eremarks, 29, 3592, 3601, PresetText, OptPresetRemarks, 100, true},
    {&W::eQSLw, 13, 3591, 3603, PresetChar, OptPresetQslSent, 1, false},
    {&W::eqslr, 12, 3590, 0, PresetChar, OptPresetQslReceived, 1, false},
    {&W::estn, 0, 3608, 0, PresetText, OptPresetStation, 2, true},
    {&W::estate, 8, 3613, 0, PresetNone, 0, 0, false},
    {&W::esat, 35, 3580, 3600, PresetNone, 0, 0, false},
    {&W::epwr, 32, 3588, 3607, PresetNone, 0, 0, true},
    {nullptr, 9, 3614, 0, PresetNone, 0, 0, false}, // eCounty
    {&W::eEigLoc, 42, 0, 3604, PresetText, OptPresetLocator, 6, true},
    {&W::eMyAnt, 33, 0, 3605, PresetText, OptPresetAntenna, 60, true},
    {&W::eMyTRX, 34, 0, 3606, PresetText, OptPresetTransceiver, 60, true},
    {&W::eMyPWR, 32, 0, 3607, PresetText, OptPresetPower, 60, true},
    {&W::edig, 0, 3582, 0, PresetNone, 0, 0, false},
    {&W::eagcw, 0, 3583, 0, PresetNone, 0, 0, false},
    {&W::emf, 0, 3584, 0, PresetNone, 0, 0, false},
    {&W::eexcall, 0, 3585, 0, PresetNone, 0, 0, false},
    {&W::eqslvia, 36, 3587, 0, PresetNone, 0, 0, false},
    {&W::ecallrem, 0, 3609, 0, PresetNone, 0, 0, false},
};

// The two completing fields are of the derived class; the rows name them by field number.
TkdEdit& EditOfRow(TLogEingabeZX& window, const TFieldSwitchRow& row) {
    if (row.Edit != nullptr) return window.*row.Edit;
    return row.Field == 16 ? static_cast<TkdEdit&>(window.eMode) : static_cast<TkdEdit&>(window.eCounty);
}

} // namespace

void TLogEingabeZX::SetFieldEnabled(TkdEdit* edit, bool enabled) {
    if (edit == nullptr || edit->Enabled() == enabled) return;
    edit->SetEnabled(enabled);
    if (TLabel* label = LabelOf(edit)) label->SetEnabled(enabled);
}

void TLogEingabeZX::GetPreviousQsoField(TQsoFieldNo field, std::string& text) {
    // The backup buffer holds the QSO saved last.
    GetQsoField(1, field, 0x0800, text);
}

void TLogEingabeZX::ApplyLogPresets() {
    // 1
    tabWeitereRAC.SetTabVisible(!CallbookPath.empty());

    // 2
    for (const TFieldSwitchRow& row : FieldSwitchRows)
        if (row.Off != 0) SetFieldEnabled(&EditOfRow(*this, row), !Switch(row.Off));

    // 3: the start values of a new entry, once: what the operator types afterwards stays
    const std::string call = GetEntryField(2);
    const TStartValues startValues = PendingStartValues;
    PendingStartValues = StartValuesNone;
    if (call.empty() && startValues != StartValuesNone) {
        const bool netList = NetListMode();
        for (const TFieldSwitchRow& row : FieldSwitchRows) {
            if (row.Keep == 0 && row.Kind == PresetNone) continue;
            if (netList && row.NotInNetList) continue;
            TkdEdit& edit = EditOfRow(*this, row);
            // An empty date or time shows only its separators.
            if (startValues == StartValuesIntoEmpty &&
                edit.Text().find_first_not_of(" .:") != std::string::npos)
                continue;
            const bool keep = row.Keep != 0 && Switch(row.Keep);
            std::string previous;
            if (keep) GetPreviousQsoField(row.Field, previous);
            if (&edit == &edate) {
                const TDayNumber d = ParseDayNumber(DatePictureLong, previous);
                if (keep && d != BadDayNumber) edit.SetValue(FormatDatePicture(DatePictureLong, d));
            } else if (&edit == &eutcf) {
                // No previous QSO (nothing saved yet in this run) has no start time to keep.
                const TTimeOfDay t =
                    keep && !TrimWhite(previous).empty() ? ParseStoredTime(previous) : BadTimeOfDay;
                const int32_t preset = ProjLong(OptPresetStart);
                if (t != BadTimeOfDay)
                    edit.SetValue(FormatTimePicture(TimePictureHM, t));
                else if (preset > 0)
                    edit.SetValue(FormatTimePicture(TimePictureHM, preset % 86400));
            } else if (row.Kind == PresetFrequency || &edit == &efreq2) {
                double value = 0;
                if (keep)
                    value = StrToReal(previous);
                else if (row.Kind == PresetFrequency)
                    value = Real48ToDouble(ProjectBytes() + row.Preset);
                if (keep || row.Kind == PresetFrequency) ShowReal(edit, value > 0 ? value : 0);
            } else if (row.Kind == PresetChar) {
                // A blank preset character means none.
                uint8_t& preset = ProjectBytes()[row.Preset];
                if (preset == ' ') preset = 0;
                if (keep)
                    edit.SetValue(MarkShown(previous));
                else if (preset != 0)
                    edit.SetValue(std::string(1, static_cast<char>(preset)));
            } else if (keep) {
                ShowText(edit, previous);
            } else if (row.Kind == PresetText) {
                const std::string preset = ProjText(row.Preset, row.PresetMax);
                if (!preset.empty()) ShowText(edit, preset);
            }
        }
    }

    // 4: DOK and LDK only where the logbook's DOK check allows them
    const std::string dxcc = TrimWhite(GetEntryField(3));
    const uint8_t dokMode = ProjByte(OptDokCheckMode);
    const std::string base = HomeCallOf(call);
    const bool germanCall = !base.empty() && (base[0] == 'D' || base[0] == 'Y');
    const bool germanDxcc = dxcc == "DL" || dxcc == "DLDM";
    const std::pair<TkdEdit*, TQsoFieldNo> areas[] = {{&edok, 7}, {&eLDK, 69}};
    for (const auto& [edit, field] : areas) {
        if (!edit->Enabled() || TrimWhite(call).empty()) continue;
        const bool kept = State.UpdateMode && !GetEntryField(field).empty();
        if ((dokMode == 1 && !germanCall && !kept) || (dokMode == 2 && !germanDxcc && !kept))
            SetFieldEnabled(edit, false);
    }
    btnHoleDOK.SetVisible(edok.Enabled());
    btnHoleLDK.SetVisible(eLDK.Enabled());

    // 5
    // The reduced layout has no IOTA field: its list button would fill a field nobody sees.
    btnHoleIOTA.SetVisible(!Switch(3586) && State.LayoutVariant != 2);
    btnHoleStn.SetVisible(!Switch(3608) && State.LayoutVariant == 0);

    // 6: states and counties belong to US entities, or to a QSO that has one already
    const bool us = UsDxcc(dxcc);
    SetFieldEnabled(&estate, !Switch(3613) && (us || !GetEntryField(8).empty()));
    SetFieldEnabled(&eCounty, !Switch(3614) && (us || !GetEntryField(9).empty()));
    btnHolestate.SetVisible(estate.Enabled() && !Switch(3613) && State.LayoutVariant == 0);
    btnHoleCounty.SetVisible(eCounty.Enabled() && !Switch(3614) && State.LayoutVariant == 0);

    // 7: own station
    if (!TrimWhite(State.StationCode).empty()) {
        TStationData station;
        if (ReadStationData(State.StationCode, station)) eMyStnBem.SetText(station.Remark);
    } else if (StationFile != nullptr) {
        const std::string trx = Value(eMyTRX), ant = Value(eMyAnt), pwr = Value(eMyPWR);
        StationFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            const std::string code = GetShortStr(StationBuffer + 4, 2);
            TStationData station;
            if (ReadStationData(code, station) && station.Transceiver == trx && station.Antenna == ant &&
                station.Power == pwr) {
                if (!TrimWhite(code).empty()) {
                    State.StationCode = code;
                    estn.SetValue(code);
                }
                break;
            }
            StationFile->ReadNext(1);
        }
    }

    // 8
    ApplyEntryFonts();
}

void TLogEingabeZX::ApplyEntryFonts() {
    const TLogFont labelFont = LogFont(OptLabelFont);
    const TLogFont editFont = LogFont(OptEditFont);
    const TLogFont buttonFont = LogFont(OptButtonFont);
    const std::initializer_list<const char*> ownLabels = {"lLogbuchCaption", "lLogbuchLoc", "lCaptionRunde",
                                                          "lClustercaption"};
    const std::initializer_list<const char*> ownPanels = {
        "panelLogbuch", "panelLogbuchOben",        "panelClusteroben",
        "BrowCluster",  "paneluntenrechtscluster", "paneluntenrechtsRunde",
        "browRunde",    "panelsatlistkopf",        "BrowLogbuch"};
    const std::initializer_list<const char*> displayFields = {
        "eLand",      "ePrefix", "eDXCC", "eIOTAName", "eDOKName", "eLDKName",
        "eContinent", "eWAZ",    "eITU",  "eBeam",     "eEntf"};
    const std::initializer_list<const char*> ownButtons = {"btnKarteEinstellungen", "btnQSLFoto",
                                                           "btnQSLFoto2", "btnCATan", "btnCATaus"};

    // Font, colour and style of an edit or memo by the logbook's entry-field font.
    auto applyEditFont = [&](TControl& control, bool keepLook) {
        TFont& font = control.Font();
        if (editFont.Size <= 0) {
            SetFont(font, DefaultFontName, DefaultFontSize);
            if (!keepLook) {
                SetFontColour(font, clBlack);
                SetFontStyle(font, 0);
            }
        } else {
            SetFont(font, editFont.Name, editFont.Size);
            if (!keepLook) {
                SetFontColour(font, editFont.Colour);
                SetFontStyle(font, editFont.Style);
            }
        }
        if (control.Tag() != 0) {
            if (control.Enabled()) {
                if (control.Color() != clWindow) control.SetColor(clWindow);
            } else if (!control.ParentColor()) {
                control.SetParentColor(true);
            }
        }
    };
    auto applyButtonFont = [&](TControl& control, bool keepColour) {
        TFont& font = control.Font();
        if (buttonFont.Size <= 0) {
            SetFont(font, DefaultFontName, DefaultFontSize);
            SetFontStyle(font, 0);
            if (!keepColour) SetFontColour(font, clBlack);
        } else {
            SetFont(font, buttonFont.Name, buttonFont.Size);
            SetFontStyle(font, buttonFont.Style);
            if (!keepColour) SetFontColour(font, buttonFont.Colour);
        }
    };

    for (TControl* control : Components()) {
        if (InsideBrowser(control)) continue;
        const std::string& name = control->Name();
        if (auto* label = dynamic_cast<TLabel*>(control)) {
            if ((label->Tag() < NoHighlightTag && !NameIn(name, ownLabels)) || label == &lLocal)
                ApplyLabelFont(label->Font(), labelFont);
        } else if (auto* edit = dynamic_cast<TkdEdit*>(control)) {
            const bool mark = edit == &eDXCCneu || edit == &eDOKNeu || edit == &eLDKNeu || edit == &eIOTAneu;
            applyEditFont(*edit, mark);
            if (labelFont.Size > 0 && NameIn(name, displayFields)) ApplyLabelFont(edit->Font(), labelFont);
        } else if (auto* memo = dynamic_cast<TMemo*>(control)) {
            applyEditFont(*memo, false);
        } else if (auto* button = dynamic_cast<TSpeedButton*>(control)) {
            if (button->Tag() != NoHighlightTag && !NameIn(name, ownButtons))
                applyButtonFont(*button, button == &btnLENotiz);
        } else if (auto* pages = dynamic_cast<TPageControl*>(control)) {
            if (pages != &pControlWeitere) applyButtonFont(*pages, false);
        } else if (auto* panel = dynamic_cast<TPanel*>(control)) {
            if (!NameIn(name, ownPanels)) ApplyLabelFont(panel->Font(), labelFont);
        }
    }
    ApplySlashedZeros();
}

void TLogEingabeZX::UpdateNoteButtonColour() {
    const TColor colour = static_cast<TColor>(
        NoteButtonFontColour(EntryCallNoteMark(GetEntryField(2)), EntryLogNoteMark(State.FileKind)));
    if (btnLENotiz.Font().Color() != colour) btnLENotiz.Font().SetColor(colour);
}
