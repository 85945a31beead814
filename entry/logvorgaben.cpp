/*
 * Edits the log presets, which are switches, texts and colours inside the current project record,
 * and keeps named sets of them in LogPresetFile. The dialog fills its controls from the record
 * with LoadControls and puts them back with WriteControls, which also saves the project and
 * refreshes the entry window. Colours, fonts and a chosen set go into the record in memory at
 * once; the destructor undoes what WriteControls has not written, using the copy taken by
 * KeepWrittenArea. The constructor opens the preset file and the destructor closes it, and the set
 * functions do nothing while LogPresetFile is null.
 */
#include "entry/logvorgaben.h"

#include "components/lookhelpers.h"
#include "components/morse.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/real48.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "platform/vcl/colourctrls.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <cstring>

namespace {

// These offsets are positions in the stored project record. Other code reads the same bytes by
// number, the entry window for instance takes its own locator from 3418, so none may be changed on
// its own.
constexpr size_t PresetModeOffset = 3308;
constexpr size_t PresetRstSentOffset = 3315;
constexpr size_t PresetRstReceivedOffset = 3326;
constexpr size_t PresetQslSentOffset = 3405;
constexpr size_t PresetQslReceivedOffset = 3406;
constexpr size_t PresetLocatorOffset = 3418;
constexpr size_t PresetDateAutoOffset = 3533;
constexpr size_t PresetTimeAutoOffset = 3534;
constexpr size_t PresetStationOffset = 3864;
constexpr size_t PresetSpecialOffset = 3881;
constexpr size_t PresetTransceiverOffset = 3942;
constexpr size_t PresetAntennaOffset = 4003;
constexpr size_t PresetPowerOffset = 4064;
constexpr size_t PresetRemarksOffset = 4125;
constexpr size_t LabelFontOffset = 3642; // name; size +51, colour +55, style +59
// The three font blocks follow each other at 60 bytes each: 3642, 3702, 3762. A name of up to 50
// characters with its length byte fills 51 bytes, then come 4 for the size, 4 for the colour and 1
// for the style.
constexpr size_t EditFontOffset = 3702;
constexpr size_t ButtonFontOffset = 3762;

constexpr int EntryHelpTopic = 310120001;
constexpr int DialogHelpTopic = 310110015;

uint8_t* Proj() {
    return reinterpret_cast<uint8_t*>(&ProjectRecord());
}
uint8_t* Area() {
    return Proj() + LogPresetAreaOffset;
}
std::string ProjText(size_t offset, int max) {
    return GetShortStr(Proj() + offset, max);
}
void PutProjText(size_t offset, int max, const std::string& text) {
    PutShortStr(Proj() + offset, max, text.substr(0, static_cast<size_t>(max)));
}
void PutProjLong(size_t offset, int32_t value) {
    // memcpy is used as the targets need not be aligned: the label font's size, for example, lies
    // at 3642 + 51 = 3693.
    std::memcpy(Proj() + offset, &value, sizeof value);
}
// Names are upper-cased and padded to 30 for the search, so two names that differ only in case
// mean the same set.
std::string PresetKey(const std::string& name) {
    return PadStr(UpperCaseDe(name), 30);
}

// A preset QSL character: blank when none.
std::string QslCharText(uint8_t c) {
    return c == 0 || c == ' ' ? std::string(" ") : std::string(1, static_cast<char>(c));
}

// Ties an edit and its label to a text in the project record through member pointers. The
// constructor, LoadControls and WriteControls all walk the same table, so a new text preset needs
// one row and its two members. Max limits both the typing and the stored length.
struct TPresetEdit {
    TEdit TEingabeLogVorgabe::*Edit;
    TLabel TEingabeLogVorgabe::*Label;
    const char* Caption;
    size_t Offset;
    int Max;
};
using D = TEingabeLogVorgabe;
// The text presets, in the order of the page.
const TPresetEdit PresetEdits[] = {
    {&D::eMode, &D::lMode, "Mode", PresetModeOffset, 6},
    {&D::eRSTs, &D::lRSTs, "RSTs", PresetRstSentOffset, 10},
    {&D::eRSTr, &D::lRSTr, "RSTr", PresetRstReceivedOffset, 10},
    {&D::eEigLoc, &D::lEigLoc, "Eig.Loc", PresetLocatorOffset, 6},
    {&D::eStation, &D::lStation, "Station", PresetStationOffset, 2},
    {&D::eSpecial, &D::lSpecial, "Special", PresetSpecialOffset, 60},
    {&D::eEigTRX, &D::lEigTRX, "Eig.TRX", PresetTransceiverOffset, 60},
    {&D::eEigAnt, &D::lEigAnt, "Eig.Ant.", PresetAntennaOffset, 60},
    {&D::eEigPwr, &D::lEigPwr, "Eig.Pwr", PresetPowerOffset, 60},
    {&D::eRemarks, &D::lRemarks, "Remarks", PresetRemarksOffset, 100},
};

// The no-input switches 3570 ... 3592, in their stored order.
const char* const NoInputNames[] = {
    "Datum", "UTC",  "End", "RSTs",   "Name", "QTH",    "Loc",    "Freq1",   "Freq2", "Mode", "SAT",    "DOK",
    "DIG",   "AGCW", "MF",  "ExCall", "IOTA", "QSLvia", "EigPwr", "Special", "QSLr",  "QSLs", "Remarks"};
// The keep switches 3596 ... 3607.
const char* const KeepNames[] = {"RSTs",    "Freq1", "Freq2",  "Mode",   "SAT",    "Remarks",
                                 "Special", "QSLs",  "EigLoc", "EigAnt", "EigTRX", "EigPwr"};

} // namespace

// ================= logic =================

uint8_t EndTimeByte(bool automatic, bool atSaving, int offsetMinutes) {
    // One byte holds three cases: 0 is off, 99 means at saving, 1 to 98 is the offset in minutes.
    // The clamp keeps an offset from looking like one of the other two: 0 becomes 1 and 120
    // becomes 98.
    if (!automatic) return 0;
    if (atSaving) return 99;
    return static_cast<uint8_t>(std::clamp(offsetMinutes, 1, 98));
}

// Accepts 0 as no preset, and otherwise a value that lies in a band once FrequencyOfInput has
// converted it. On refusal it tells the user, sets typed to 0 and returns false, so the caller
// only has to show typed again.
bool CheckPresetFrequency(std::string& typed) {
    const double value = StrToReal(typed);
    if (value == 0) return true;
    if (LogFrequencyToBandMetres(FrequencyOfInput(false, value)) != 0) return true;
    if (CwToneOption) PlayTextSounds("?");
    ShowInfo(LangStr("Frequenz au\xDF"
                     "erhalb Radioamateurband",
                     "Please check your frequency-value"));
    typed = "0";
    return false;
}

// Only an own prefix of DL may choose a restriction; others get 0 and a locked group. A stored
// value outside 0 to 2, such as 255, also counts as 0.
int DokRestrictionChoice(uint8_t stored, const std::string& ownDxccPrefix, bool& changeable) {
    changeable = TrimWhite(ownDxccPrefix) == "DL";
    if (!changeable) return 0;
    return stored < 3 ? stored : 0;
}

// Walks the file by index 1 until the status is no longer 0. The record buffer is shared with the
// other set functions, so a record held there before is overwritten.
std::vector<std::string> LogPresetSetNames() {
    std::vector<std::string> names;
    if (LogPresetFile == nullptr) return names;
    LogPresetFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        names.push_back(GetShortStr(LogPresetBuffer + LogPresetNameOffset, 30));
        LogPresetFile->ReadNext(1);
    }
    return names;
}

bool StoreLogPresetSet(const std::string& name) {
    if (LogPresetFile == nullptr) return false;
    // The search does two jobs: it tells whether the set exists and places the file on it, so that
    // UpdateRecord below changes that set and not another.
    LogPresetFile->ReadFind(1, PresetKey(name));
    const bool present = DbShellStatus == 0;
    if (!present) LogPresetFile->ClearRecord();
    // The first four bytes are the set record's engine header: the area's copy starts behind them.
    std::memcpy(LogPresetBuffer + 4, Area() + 4, LogPresetAreaSize - 4);
    // The name is stored as typed; only the search key is upper-cased. Saving over an existing set
    // therefore also takes over a new spelling of its case.
    PutShortStr(LogPresetBuffer + LogPresetNameOffset, 30, name.substr(0, 30));
    if (present)
        LogPresetFile->UpdateRecord();
    else
        LogPresetFile->AddRecord();
    return DbShellStatus == 0;
}

// Loads a set into the project record in memory only. Nothing reaches the project file until
// WriteControls runs, and without that the dialog's destructor takes the set out again.
bool ChooseLogPresetSet(const std::string& name) {
    if (LogPresetFile == nullptr) return false;
    LogPresetFile->ReadFind(1, PresetKey(name));
    if (DbShellStatus != 0) return false;
    // The name is taken from the record found, so the project gets the spelling in which the set
    // was saved.
    const std::string stored = GetShortStr(LogPresetBuffer + LogPresetNameOffset, 30);
    std::memcpy(Area() + 4, LogPresetBuffer + 4, LogPresetAreaSize - 4);
    PutProjText(ProjectPresetNameOffset, 30, stored);
    return true;
}

bool DeleteLogPresetSet(const std::string& name) {
    if (LogPresetFile == nullptr) return false;
    LogPresetFile->ReadFind(1, PresetKey(name));
    if (DbShellStatus != 0) return false;
    LogPresetFile->DeleteRecord(DmStay);
    return DbShellStatus == 0;
}

std::string CurrentLogPresetName() {
    return ProjText(ProjectPresetNameOffset, 30);
}

void ApplyPresetsToEntry(TLogEingabeZX& window) {
    // What has been typed so far must be in the record first, because ShowRecordInFields at the
    // end fills the fields from it.
    window.TakeFieldsIntoRecord();
    // A new entry counts as fresh while entry field 2 is blank. Only then are date and time filled
    // in, and only where those fields are still empty, so typed values stay.
    const bool fresh = !window.State.UpdateMode && TrimWhite(window.GetEntryField(2)).empty();
    if (fresh) {
        if (Proj()[PresetDateAutoOffset] != 0 && TrimWhite(window.GetEntryField(1)).empty())
            window.SetEntryField(1, FormatUtcToday("dd.mm.yyyy"));
        if (Proj()[PresetTimeAutoOffset] != 0 && TrimWhite(window.GetEntryField(28)).empty())
            window.SetEntryField(28, FormatUtcNowTime(TimePictureHM));
        window.PendingStartValues = TLogEingabeZX::StartValuesIntoEmpty;
    }
    window.ShowRecordInFields();
    window.CaptionSaveButtons();
}

void RunLogPresetsDialog(TLogEingabeZX& window) {
    auto dialog = std::make_unique<TEingabeLogVorgabe>(&window);
    dialog->ShowModal();
}

// ================= the dialog =================

TEingabeLogVorgabe::TEingabeLogVorgabe(TLogEingabeZX* window) : Window(window) {
    SetName("EingabeLogVorgabe");
    SetCaption("Log-Vorgabeoptionen");
    SetClientSize(600, 440);
    SetPosition(poScreenCenter);
    // With the preview on, FormKeyDown sees keys before the focused control does, which F1, Esc
    // and the page arrows rely on.
    SetKeyPreview(true);
    OnKeyDown = BindEvent(this, &TEingabeLogVorgabe::FormKeyDown);
    pcVorgaben.SetBounds(4, 4, 592, 390);
    struct TPage {
        TTabSheet* Sheet;
        const char* Tab;
        const char* Menu;
    };
    const TPage pages[] = {{&tabAllg, "Allg.", "allgemein"},
                           {&tabVorgaben, "Vorgaben", "Vorgaben"},
                           {&tabDatum, "Datum,UTC", "Datum && UTC"},
                           {&tabDeaktivieren, "Deaktivieren", "Deaktivieren"},
                           {&tabFarben, "Farben", "Farben && Schrift"},
                           {&tabWeitere, "Weitere", "SWL, SAT, DOK"},
                           {&tabWeitere2, "Weit.(2)", "Weitere"}};
    // A sheet and its menu panel share a Tag.
    int tag = 1001;
    for (const TPage& page : pages) {
        page.Sheet->SetCaption(page.Tab);
        page.Sheet->SetTag(tag++);
    }
    // In the coloured layout a column of panels 140 wide replaces the tabs. The window grows by
    // that width and the page control moves right, so the pages keep their size.
    if (ColouredLayoutOption) {
        constexpr int menuWidth = 140;
        SetClientWidth(ClientWidth() + menuWidth);
        panelMenue.SetName("panelMenue");
        panelMenue.SetTag(10008);
        panelMenue.SetBevelOuter(bvNone);
        panelMenue.SetBounds(4, 4, menuWidth - 4, 390);
        pcVorgaben.SetLeft(menuWidth + 4);
        for (const TPage& page : pages) {
            auto panel = std::make_unique<TPanel>(&panelMenue);
            panel->SetTag(page.Sheet->Tag());
            panel->SetBounds(4, 12 + static_cast<int>(MenuPanels.size()) * 28, menuWidth - 12, 24);
            panel->SetBevelOuter(bvNone);
            panel->SetCaption(page.Menu);
            panel->OnMouseEnter = [this](TObject* sender) { HighlightMenuPanel(*this, sender); };
            panel->OnClick = BindEvent(this, &TEingabeLogVorgabe::MenuPanelClick);
            page.Sheet->SetTabVisible(false);
            MenuPanels.push_back(std::move(panel));
        }
        pcVorgaben.OnChange = [this](TObject*) {
            if (TTabSheet* sheet = pcVorgaben.ActivePage()) SelectMenuPanelForSheet(*this, *sheet);
        };
    } else {
        panelMenue.Hide();
    }

    // ---- Allg. ----
    lName.SetBounds(10, 12, 250, 16);
    lName.SetCaption("Name der Einstellung:");
    eName.SetBounds(10, 30, 250, 22);
    eName.SetMaxLength(30);
    lGespeichert.SetBounds(10, 60, 200, 16);
    lGespeichert.SetCaption("gespeicherte Einstellungen:");
    lbSets.SetBounds(10, 78, 250, 250);
    lbSets.OnDblClick = BindEvent(this, &TEingabeLogVorgabe::btnEAuswahlClick);
    btnESpeichern.SetBounds(270, 78, 100, 25);
    btnESpeichern.SetCaption("Speichern");
    btnESpeichern.OnClick = BindEvent(this, &TEingabeLogVorgabe::btnESpeichernClick);
    btnEAuswahl.SetBounds(270, 108, 100, 25);
    btnEAuswahl.SetCaption("Ausw\xE4hlen");
    btnEAuswahl.OnClick = BindEvent(this, &TEingabeLogVorgabe::btnEAuswahlClick);
    btnELoeschen.SetBounds(270, 138, 100, 25);
    btnELoeschen.SetCaption("L\xF6schen");
    btnELoeschen.OnClick = BindEvent(this, &TEingabeLogVorgabe::btnELoeschenClick);
    rLELayout.SetBounds(390, 78, 180, 90);
    rLELayout.SetCaption("Layout");
    rLELayout.SetItems({"Standard", "Tirn", "Klein"});
    rLELayout.OnClick = [this](TObject*) { EnableDependentControls(); };

    // ---- Vorgaben ----
    lFreq1.SetBounds(10, 14, 70, 16);
    lFreq1.SetCaption("Freq1");
    eFreq1.SetBounds(90, 10, 120, 22);
    eFreq1.OnExit = BindEvent(this, &TEingabeLogVorgabe::eFreq1Exit);
    lQSLs.SetBounds(10, 40, 70, 16);
    lQSLs.SetCaption("QSLs");
    eQSLs.SetBounds(90, 36, 30, 22);
    eQSLs.SetMaxLength(1);
    lQSLr.SetBounds(130, 40, 40, 16);
    lQSLr.SetCaption("QSLr");
    eQSLr.SetBounds(170, 36, 30, 22);
    eQSLr.SetMaxLength(1);
    int top = 62;
    for (const TPresetEdit& p : PresetEdits) {
        TLabel& label = this->*p.Label;
        TEdit& edit = this->*p.Edit;
        label.SetBounds(10, top + 4, 75, 16);
        label.SetCaption(p.Caption);
        edit.SetBounds(90, top, p.Max > 10 ? 250 : 120, 22);
        edit.SetMaxLength(p.Max);
        // edit refers to a member of the dialog, not to a local object, so the captured reference
        // stays valid after the loop.
        label.OnClick = [&edit](TObject*) { edit.SetFocus(); };
        top += 26;
    }
    for (TEdit* e : {&eStation, &eEigTRX, &eEigAnt, &eEigPwr})
        e->OnChange = [this](TObject*) { EnableDependentControls(); };
    lBehalten.SetBounds(360, 10, 210, 16);
    lBehalten.SetCaption("Eintrag behalten:");
    // The position in KeepNames gives the byte: entry 0, RSTs, is 3596 and entry 11, EigPwr, is
    // 3607. Reordering the names would tie the captions to other switches.
    for (size_t i = 0; i < std::size(KeepNames); ++i)
        AddSwitchBox(tabVorgaben, 3596 + i, KeepNames[i], 360, 30 + static_cast<int>(i) * 20, 100);
    AddSwitchBox(tabVorgaben, 3617, "Datum", 470, 30, 100);
    AddSwitchBox(tabVorgaben, 3863, "UTC", 470, 50, 100);
    AddSwitchBox(tabVorgaben, 3640, "RSTr", 470, 70, 100);
    // The captions L1 to L6 are provisional; LoadControls replaces them by the names from the
    // settings and hides the fields not in use.
    for (int k = 0; k < 6; ++k)
        AddSwitchBox(tabVorgaben, 3875 + static_cast<size_t>(k), "L" + std::to_string(k + 1), 470,
                     90 + k * 20, 100);

    // ---- Datum,UTC ----
    cbDatumAuto.SetBounds(10, 14, 300, 20);
    cbDatumAuto.SetCaption("Datum automatisch eintragen");
    cbUTCAuto.SetBounds(10, 40, 300, 20);
    cbUTCAuto.SetCaption("UTC automatisch eintragen");
    cbEndzeitAuto.SetBounds(10, 76, 300, 20);
    cbEndzeitAuto.SetCaption("Endzeit automatisch eintragen");
    cbEndzeitAuto.OnClick = [this](TObject*) { EnableDependentControls(); };
    cbBeimSpeichern.SetBounds(30, 100, 280, 20);
    cbBeimSpeichern.SetCaption("beim Speichern");
    cbBeimSpeichern.OnClick = [this](TObject*) { EnableDependentControls(); };
    lOffset.SetBounds(30, 128, 100, 16);
    lOffset.SetCaption("Offset in min");
    eOffset.SetBounds(130, 124, 50, 22);
    eOffset.SetMaxLength(2);

    // ---- Deaktivieren ----
    for (size_t i = 0; i < std::size(NoInputNames); ++i)
        AddSwitchBox(tabDeaktivieren, 3570 + i, NoInputNames[i], 10 + static_cast<int>(i / 12) * 140,
                     10 + static_cast<int>(i % 12) * 22, 130);
    const std::pair<size_t, const char*> moreNoInput[] = {{4232, "RSTr"},    {3608, "Station"},
                                                          {3609, "CallRem"}, {3613, "USState"},
                                                          {3614, "County"},  {3868, "LDK"}};
    for (size_t i = 0; i < std::size(moreNoInput); ++i)
        AddSwitchBox(tabDeaktivieren, moreNoInput[i].first, moreNoInput[i].second, 290,
                     10 + static_cast<int>(i) * 22, 130);
    for (int k = 0; k < 6; ++k)
        AddSwitchBox(tabDeaktivieren, 3869 + static_cast<size_t>(k), "L" + std::to_string(k + 1), 430,
                     10 + k * 22, 130);

    // ---- Farben ----
    const std::pair<TButton*, const char*> colourButtons[] = {{&btnFarbeFenster, "Fenster"},
                                                              {&btnFarbeListe, "Logbuch-Liste"},
                                                              {&btnSchriftText, "Text"},
                                                              {&btnSchriftEingabe, "Eingabefelder"},
                                                              {&btnSchriftSchalter, "Schalter"}};
    top = 14;
    for (const auto& [button, caption] : colourButtons) {
        button->SetBounds(10, top, 130, 25);
        button->SetCaption(caption);
        top += 32;
    }
    btnFarbeFenster.OnClick = BindEvent(this, &TEingabeLogVorgabe::btnFarbeClick);
    btnFarbeListe.OnClick = BindEvent(this, &TEingabeLogVorgabe::btnFarbeClick);
    for (TButton* b : {&btnSchriftText, &btnSchriftEingabe, &btnSchriftSchalter})
        b->OnClick = BindEvent(this, &TEingabeLogVorgabe::btnSchriftClick);
    lMusterText.SetBounds(160, 82, 400, 20);
    lMusterEingabe.SetBounds(160, 114, 400, 20);
    lMusterSchalter.SetBounds(160, 146, 400, 20);
    btnStandardFarben.SetBounds(10, 200, 420, 25);
    btnStandardFarben.SetCaption("Alle Farben und Schriften auf Standardeinstellung zur\xFC"
                                 "cksetzen");
    btnStandardFarben.OnClick = BindEvent(this, &TEingabeLogVorgabe::btnStandardFarbenClick);

    // ---- Weitere ----
    rSatStart.SetBounds(10, 10, 560, 70);
    rSatStart.SetCaption("Satellit-Anzeige beim Start");
    rSatStart.SetItems({"immer den ersten sichtbaren Satelliten", "den zuletzt gew\xE4hlten Satelliten"});
    rDOK.SetBounds(10, 88, 560, 90);
    rDOK.SetCaption("DOK-Feld zulassen f\xFCr");
    rDOK.SetItems(
        {"keine Einschr\xE4nkungen", "DL-Rufzeichen, auch vom Ausland aus", "DL-Rufzeichen, nur Inland"});
    AddSwitchBox(tabWeitere, PresetSwlModeOffset, "Logbuch im SWL-Modus f\xFChren", 10, 190, 400);
    BoxOf(PresetSwlModeOffset)->OnClick = [this](TObject*) { EnableDependentControls(); };
    AddSwitchBox(tabWeitere, 3856, "SWL: kein doppeltes Abspeichern", 10, 214, 400);
    AddSwitchBox(tabWeitere, 3616,
                 "Locator aus Pr\xE4"
                 "fixdatei holen (4-stellig)",
                 10, 238, 400);
    AddSwitchBox(tabWeitere, 3618, "Callbook automat. durchsuchen", 10, 262, 400);

    // ---- Weit.(2) ----
    const std::pair<size_t, const char*> further[] = {
        {PresetExtraWindowOffset, "bei gro\xDF"
                                  "em Bildschirm rechtes Zusatzfenster nicht anzeigen"},
        {3854, "Karte im kleinen Infofenster als Globus zeigen"},
        {3862, "Autoselektion f\xFCr alle Eingabefelder au\xDF"
               "er Date,UTC,Freq"},
        {4231, "AutoQSL-Funktion aktivieren (konfigurierbar in den Programmoptionen)"},
        {4233, "Abspeichern mit <Enter> und Clear mit <ESC>"},
        {4234, "Mode automatisch setzen nach Frequenzeingabe"},
        {4235, "G\xFCltigkeits\xFC"
               "berpr\xFC"
               "fungen bei Dateneingabe"},
        {4236, "SSB als Mode setzen nach zweistelligem RST"},
    };
    top = 10;
    for (const auto& [offset, caption] : further) {
        AddSwitchBox(tabWeitere2, offset, caption, 10, top, 560);
        top += 24;
    }
    // The last argument inverts this box: it is checked when the byte is 0, and checking it stores
    // 0.
    AddSwitchBox(tabWeitere2, 3861, "Sicherheitsabfrage, wenn im Setup and.Loc. angegeben", 10, top, 560,
                 true);

    // ---- buttons ----
    btnWeitereOptionen.SetBounds(4, 404, 196, 27);
    btnWeitereOptionen.SetCaption("weitere Programmoptionen ...");
    btnWeitereOptionen.OnClick = BindEvent(this, &TEingabeLogVorgabe::btnWeitereOptionenClick);
    btnUebernahme.SetBounds(204, 404, 96, 27);
    btnUebernahme.SetCaption("\xDC"
                             "bernehmen");
    btnUebernahme.OnClick = BindEvent(this, &TEingabeLogVorgabe::btnUebernahmeClick);
    btnOK.SetBounds(304, 404, 92, 27);
    btnOK.SetCaption("OK");
    btnOK.OnClick = BindEvent(this, &TEingabeLogVorgabe::btnOKClick);
    btnAbbrechen.SetBounds(400, 404, 96, 27);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(mrCancel);
    btnHilfe.SetBounds(500, 404, 96, 27);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &TEingabeLogVorgabe::btnHilfeClick);

    // FormCreate
    OpenLogPresetFile();
    const std::string current = CurrentLogPresetName();
    int selected = -1;
    for (const std::string& name : LogPresetSetNames()) {
        if (name == current) selected = static_cast<int>(lbSets.Items().size());
        lbSets.AddItem(name);
    }
    lbSets.SetItemIndex(selected);
    eName.SetText(current);
    // The three values at opening are kept so that WriteControls can tell whether a setting that
    // needs the entry window reopened has changed.
    OpenedLayout = Proj()[PresetLayoutOffset];
    OpenedExtraWindow = Proj()[PresetExtraWindowOffset];
    OpenedSwlMode = Proj()[PresetSwlModeOffset];
    // The copy is taken before the user can change a colour or choose a set. LoadControls then
    // needs the switch boxes, so it can run only after all pages are built.
    KeepWrittenArea();
    LoadControls();
    ApplyColourSchemeByTag(*this);
    ShowFontSamples();
    pcVorgaben.SetActivePage(&tabAllg);
    SelectMenuPanelForSheet(*this, tabAllg);
    Active = this;
}

void TEingabeLogVorgabe::MenuPanelClick(TObject* Sender) {
    ShowSheetForPanel(*this, pcVorgaben, Sender);
    if (TTabSheet* sheet = pcVorgaben.ActivePage()) SelectMenuPanelForSheet(*this, *sheet);
}

TEingabeLogVorgabe::~TEingabeLogVorgabe() {
    if (Active == this) Active = nullptr;
    // Puts back the state of the last KeepWrittenArea. After OK or the apply button that is what
    // was just written; after cancelling it removes colours, fonts and a chosen set that were
    // never confirmed.
    std::memcpy(Area(), WrittenArea.data(), LogPresetAreaSize);
    PutProjText(ProjectPresetNameOffset, 30, WrittenName);
    CloseLogPresetFile();
}

void TEingabeLogVorgabe::KeepWrittenArea() {
    WrittenArea.assign(Area(), Area() + LogPresetAreaSize);
    WrittenName = CurrentLogPresetName();
}

// Creates a check box for one project byte. The box lies on page, but SwitchBoxes owns it, and
// LoadControls and WriteControls run over that list, so no further code is needed to load and
// store it. An offset should be added only once, as BoxOf returns the first match and writing
// takes the last.
void TEingabeLogVorgabe::AddSwitchBox(TWinControl& page, size_t offset, const std::string& caption, int left,
                                      int top, int width, bool inverted) {
    auto box = std::make_unique<TCheckBox>(&page);
    box->SetBounds(left, top, width, 20);
    box->SetCaption(caption);
    SwitchBoxes.push_back({offset, inverted, std::move(box)});
}

// Returns nullptr for an offset without a box. The callers use the result untested, so each offset
// they name must have been added in the constructor.
TCheckBox* TEingabeLogVorgabe::BoxOf(size_t offset) {
    for (TSwitchBox& s : SwitchBoxes)
        if (s.Offset == offset) return s.Box.get();
    return nullptr;
}

void TEingabeLogVorgabe::LoadControls() {
    uint8_t* p = Proj();
    // Any byte other than 0 counts as set. For an inverted box, 0 gives false != true and
    // therefore a check mark.
    for (TSwitchBox& s : SwitchBoxes)
        s.Box->SetChecked((p[s.Offset] != 0) != s.Inverted);
    const double freq = Real48ToDouble(p + PresetFreq1Offset);
    eFreq1.SetText(freq > 0 ? RealToStr(freq) : std::string());
    for (const TPresetEdit& e : PresetEdits)
        (this->*e.Edit).SetText(ProjText(e.Offset, e.Max));
    eQSLs.SetText(QslCharText(p[PresetQslSentOffset]));
    eQSLr.SetText(QslCharText(p[PresetQslReceivedOffset]));
    // An empty preset is shown as the general own locator, and the next WriteControls then stores
    // that locator in the project.
    if (TrimWhite(eEigLoc.Text()).empty()) eEigLoc.SetText(OwnLocator);

    cbDatumAuto.SetChecked(p[PresetDateAutoOffset] != 0);
    cbUTCAuto.SetChecked(p[PresetTimeAutoOffset] != 0);
    const uint8_t end = p[PresetEndTimeOffset];
    cbEndzeitAuto.SetChecked(end != 0);
    cbBeimSpeichern.SetChecked(end == 99);
    // Only 1 to 98 is shown as minutes: 5 gives the text 5, while 99 checks cbBeimSpeichern and
    // leaves the field empty.
    eOffset.SetText(end != 0 && end < 99 ? std::to_string(end) : std::string());

    // User fields: the names of the settings, only those in use.
    for (int k = 0; k < 6; ++k) {
        const std::string name = LogFieldNames[static_cast<size_t>(k)].empty()
                                     ? "L" + std::to_string(k + 1)
                                     : LogFieldNames[static_cast<size_t>(k)];
        // Each user field has two boxes, one to switch it off and one to keep it: for k = 2 these
        // are 3871 and 3877.
        for (size_t offset : {3869 + static_cast<size_t>(k), 3875 + static_cast<size_t>(k)}) {
            TCheckBox* box = BoxOf(offset);
            box->SetCaption(name);
            box->SetVisible(LogFieldVisible[static_cast<size_t>(k)]);
        }
    }

    // An empty name stands for the first visible satellite. WriteControls therefore stores a
    // single blank when the last chosen one is wanted but none is known yet.
    rSatStart.SetItemIndex(ProjText(PresetSatelliteOffset, 30).empty() ? 0 : 1);
    bool dokChangeable = true;
    rDOK.SetItemIndex(DokRestrictionChoice(p[PresetDokRestrictionOffset], OwnDxccPrefix, dokChangeable));
    rDOK.SetEnabled(dokChangeable);
    rLELayout.SetItemIndex(std::min<int>(p[PresetLayoutOffset], 2));
    EnableDependentControls();
}

// Brings the dependent controls in line with the present input. It reads only controls, not the
// record, so it can be run again after each change, also in the middle of LoadControls when texts
// set there raise OnChange.
void TEingabeLogVorgabe::EnableDependentControls() {
    // Station or own equipment: one excludes the other.
    const bool equipment = !eEigTRX.Text().empty() || !eEigAnt.Text().empty() || !eEigPwr.Text().empty();
    eStation.SetEnabled(!equipment);
    const bool station = !eStation.Text().empty();
    for (TEdit* e : {&eEigTRX, &eEigAnt, &eEigPwr})
        e->SetEnabled(!station);

    const bool endAuto = cbEndzeitAuto.Checked();
    cbBeimSpeichern.SetEnabled(endAuto);
    eOffset.SetEnabled(endAuto && !cbBeimSpeichern.Checked());
    lOffset.SetEnabled(endAuto && !cbBeimSpeichern.Checked());

    // SWL logging has no report sent and no end time.
    const bool swl = BoxOf(PresetSwlModeOffset)->Checked();
    eRSTs.SetVisible(!swl);
    lRSTs.SetVisible(!swl);
    eRSTr.SetVisible(!swl);
    lRSTr.SetVisible(!swl);
    // With SWL logging the one report left is the received one, so the box of 3596 takes over that
    // caption and the separate RSTr box 3640 is hidden.
    BoxOf(3596)->SetCaption(swl ? "RSTr" : "RSTs");
    BoxOf(3640)->SetVisible(!swl);
    for (size_t offset : {size_t{3573}, size_t{4232}, size_t{3572}})
        BoxOf(offset)->SetEnabled(!swl);

    // Only the standard layout has room for the extra window.
    TCheckBox* extra = BoxOf(PresetExtraWindowOffset);
    // The box says not to show the extra window, so it is checked and locked in the two other
    // layouts. Going back to Standard unlocks it but leaves it checked.
    if (rLELayout.ItemIndex() > 0) extra->SetChecked(true);
    extra->SetEnabled(rLELayout.ItemIndex() == 0);
}

// Takes the controls over for good. The order matters: first the record is filled, then
// WriteCurrentProject saves it, then KeepWrittenArea makes this the state the destructor returns
// to, and last the entry window is refreshed.
void TEingabeLogVorgabe::WriteControls() {
    uint8_t* p = Proj();
    for (TSwitchBox& s : SwitchBoxes)
        p[s.Offset] = s.Box->Checked() != s.Inverted ? 255 : 0;
    // A negative input is stored as 0, which LoadControls shows as an empty field.
    DoubleToReal48(std::max(0.0, StrToReal(eFreq1.Text())), p + PresetFreq1Offset);
    for (const TPresetEdit& e : PresetEdits)
        PutProjText(e.Offset, e.Max, (this->*e.Edit).Text());
    p[PresetQslSentOffset] = static_cast<uint8_t>(eQSLs.Text().empty() ? ' ' : eQSLs.Text()[0]);
    p[PresetQslReceivedOffset] = static_cast<uint8_t>(eQSLr.Text().empty() ? ' ' : eQSLr.Text()[0]);
    p[PresetDateAutoOffset] = cbDatumAuto.Checked() ? 255 : 0;
    p[PresetTimeAutoOffset] = cbUTCAuto.Checked() ? 255 : 0;
    p[PresetEndTimeOffset] = EndTimeByte(cbEndzeitAuto.Checked(), cbBeimSpeichern.Checked(),
                                         static_cast<int>(StrToReal(eOffset.Text())));
    if (rDOK.ItemIndex() >= 0 && rDOK.ItemIndex() < 3)
        p[PresetDokRestrictionOffset] = static_cast<uint8_t>(rDOK.ItemIndex());
    if (rSatStart.ItemIndex() == 0) {
        PutProjText(PresetSatelliteOffset, 30, "");
    } else {
        const std::string satellite = Window != nullptr ? Window->CurrentSatelliteName : std::string();
        PutProjText(PresetSatelliteOffset, 30, satellite.empty() ? " " : satellite);
    }
    if (rLELayout.ItemIndex() >= 0) p[PresetLayoutOffset] = static_cast<uint8_t>(rLELayout.ItemIndex());

    // On a small screen these take effect only when the entry window is opened again.
    if (ScreenWidth() < 1100 && !RestartToldOnce) {
        const char* text = nullptr;
        // One message at most is shown, with the layout taking precedence over the extra window
        // and that over SWL mode. The switches are compared as zero or not zero, since a stored
        // set mark need not be 255.
        if (p[PresetLayoutOffset] != OpenedLayout)
            text = "Um die \xC4nderung des Fenster-Layouts zu aktivieren, mu\xDF die Funktion \"QSO && QSL\" "
                   "beendet und erneut aufgerufen werden.";
        else if ((p[PresetExtraWindowOffset] != 0) != (OpenedExtraWindow != 0))
            text = "Um die \xC4nderung der Zusatzfenster-Einstellung zu aktivieren, mu\xDF die Funktion "
                   "\"QSO && QSL\" beendet und erneut aufgerufen werden.";
        else if ((p[PresetSwlModeOffset] != 0) != (OpenedSwlMode != 0))
            text = "Um die \xC4nderung des SWL-Modus zu aktivieren, mu\xDF die Funktion \"QSO && QSL\" "
                   "beendet und erneut aufgerufen werden.";
        if (text != nullptr) {
            RestartToldOnce = true;
            ShowInfo(text);
        }
    }

    WriteCurrentProject();
    KeepWrittenArea();
    if (Window != nullptr) ApplyPresetsToEntry(*Window);
}

void TEingabeLogVorgabe::btnUebernahmeClick(TObject*) {
    WriteControls();
}

void TEingabeLogVorgabe::btnOKClick(TObject*) {
    WriteControls();
    SetModalResult(mrOk);
}

void TEingabeLogVorgabe::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(DialogHelpTopic);
}

void TEingabeLogVorgabe::btnWeitereOptionenClick(TObject*) {
    if (TLogEingabeZX::OpenSettingsDialogHook != nullptr) TLogEingabeZX::OpenSettingsDialogHook(*this);
}

void TEingabeLogVorgabe::btnESpeichernClick(TObject*) {
    // Saving a set first takes the controls over, because StoreLogPresetSet copies the record and
    // not the controls. So the project is written too, even when no set can be stored.
    btnUebernahmeClick(&btnUebernahme);
    const std::string name = eName.Text().substr(0, 30);
    if (LogPresetFile == nullptr) return;
    // Looked up before storing, because afterwards the name would be found in either case. An
    // updated set is in the list already and must not get a second row.
    LogPresetFile->ReadFind(1, PresetKey(name));
    const bool present = DbShellStatus == 0;
    if (!StoreLogPresetSet(name) || present) return;
    lbSets.AddItem(name);
    lbSets.SetItemIndex(static_cast<int>(lbSets.Items().size()) - 1);
}

void TEingabeLogVorgabe::btnEAuswahlClick(TObject*) {
    const int index = lbSets.ItemIndex();
    if (index < 0) return;
    // The name is copied first: saving below may add a row and move the selection to it.
    const std::string chosen = lbSets.Items()[static_cast<size_t>(index)];
    // What is set now stays under its own name.
    btnESpeichernClick(&btnESpeichern);
    // If the set cannot be read, the controls stay as they were. Otherwise they show the new set,
    // which is not in the project file until OK or the apply button is used.
    if (!ChooseLogPresetSet(chosen)) return;
    eName.SetText(chosen);
    LoadControls();
}

void TEingabeLogVorgabe::btnELoeschenClick(TObject*) {
    const int index = lbSets.ItemIndex();
    if (index < 0) return;
    if (!AskYesNo("Markierte Einstellung l\xF6schen?")) return;
    DeleteLogPresetSet(lbSets.Items()[static_cast<size_t>(index)]);
    // The list is rebuilt from a copy without the deleted row. The last row is then selected; with
    // none left the index is 0 - 1 = -1, meaning no selection.
    std::vector<std::string> names = lbSets.Items();
    names.erase(names.begin() + index);
    lbSets.ClearItems();
    for (const std::string& name : names)
        lbSets.AddItem(name);
    lbSets.SetItemIndex(static_cast<int>(names.size()) - 1);
}

void TEingabeLogVorgabe::eFreq1Exit(TObject*) {
    std::string typed = eFreq1.Text();
    if (!CheckPresetFrequency(typed)) eFreq1.SetText(typed);
}

void TEingabeLogVorgabe::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_F1) {
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(EntryHelpTopic);
        return;
    }
    // The arrows step through the pages unless a list or a drop-down list takes them.
    const QWidget* focus = QApplication::focusWidget();
    // In these widgets the arrows already have a meaning, such as moving the selection or changing
    // the value, so the page must not change as well.
    const bool arrowsTaken = qobject_cast<const QAbstractItemView*>(focus) != nullptr ||
                             qobject_cast<const QComboBox*>(focus) != nullptr ||
                             qobject_cast<const QAbstractSpinBox*>(focus) != nullptr;
    if ((Key == VK_UP || Key == VK_DOWN) && ColouredLayoutOption && !arrowsTaken) {
        StepSheetByKey(*this, pcVorgaben, Key);
        if (TTabSheet* sheet = pcVorgaben.ActivePage()) SelectMenuPanelForSheet(*this, *sheet);
        Key = 0;
        return;
    }
    if (Key != VK_ESCAPE) return;
    // Both answers close the dialog: yes saves like OK, no closes like cancelling, and changes not
    // written are then undone in the record by the destructor.
    Key = 0;
    if (AskYesNo("LogVorgaben speichern?"))
        btnOKClick(&btnOK);
    else
        SetModalResult(mrCancel);
}

void TEingabeLogVorgabe::btnFarbeClick(TObject* Sender) {
    const bool window = Sender == &btnFarbeFenster;
    const size_t offset = window ? PresetWindowColourOffset : PresetListColourOffset;
    const TColor fallback = Window == nullptr ? clBtnFace
                            : window          ? Window->WindowColour
                                              : Window->LowerListColour;
    if (fallback == 0)
        ShowInfo("M\xF6"
                 "chten Sie die Farbe wieder auf die Originalfarbe zur\xFC"
                 "cksetzen, so klicken Sie auf die schwarze Farbe.");
    TColorDialog dialog;
    dialog.Color = fallback;
    if (!dialog.Execute()) return;
    // Black stands for no colour of its own and is stored as 0; the entry window then gets its
    // WindowColour or LowerListColour again.
    const TColor chosen = dialog.Color == clBlack ? 0 : dialog.Color;
    // The colour goes into the record at once and is shown in the entry window below, but the
    // record keeps it only if WriteControls runs before the dialog closes.
    PutProjLong(offset, static_cast<int32_t>(chosen));
    if (Window == nullptr) return;
    if (window)
        Window->SetColor(chosen == 0 ? Window->WindowColour : chosen);
    else
        Window->BrowLogbuch.Grid.SetColor(chosen == 0 ? Window->LowerListColour : chosen);
}

void TEingabeLogVorgabe::btnSchriftClick(TObject* Sender) {
    const size_t offset = Sender == &btnSchriftText      ? LabelFontOffset
                          : Sender == &btnSchriftEingabe ? EditFontOffset
                                                         : ButtonFontOffset;
    TFontDialog dialog;
    const std::string name = ProjText(offset, 50);
    const int32_t size = GetStoredLong(Proj() + offset + 51);
    const int32_t colour = GetStoredLong(Proj() + offset + 55);
    // Unset values get defaults: an empty name, a size of 0 or less and the colour 0 open the
    // dialog with MS Sans Serif, 10 and black.
    dialog.Font.SetName(name.empty() ? "MS Sans Serif" : name);
    dialog.Font.SetSize(size > 0 ? size : 10);
    dialog.Font.SetColor(colour == 0 ? clBlack : static_cast<TColor>(colour));
    dialog.Font.SetStyle((Proj()[offset + 59] & 1) != 0 ? TFontStyles{fsBold} : TFontStyles{0});
    if (!dialog.Execute()) return;
    PutProjText(offset, 50, dialog.Font.Name());
    PutProjLong(offset + 51, dialog.Font.Size());
    PutProjLong(offset + 55, static_cast<int32_t>(dialog.Font.Color()));
    // Only bold is kept, as bit 0 of the style byte; other styles chosen in the dialog are not
    // stored.
    Proj()[offset + 59] = (dialog.Font.Style() & fsBold) != 0 ? 1 : 0;
    ShowFontSamples();
}

void TEingabeLogVorgabe::btnStandardFarbenClick(TObject*) {
    PutProjLong(PresetWindowColourOffset, 0);
    PutProjLong(PresetListColourOffset, 0);
    for (size_t offset : {LabelFontOffset, EditFontOffset, ButtonFontOffset}) {
        PutProjText(offset, 50, "");
        PutProjLong(offset + 51, 0);
        PutProjLong(offset + 55, 0);
    }
    if (Window != nullptr) {
        Window->SetColor(Window->WindowColour);
        Window->BrowLogbuch.Grid.SetColor(Window->LowerListColour);
        // Runs after the record has been cleared, so that the open entry window works from the
        // reset values, although the project file is not yet written.
        Window->ApplyLogPresets();
    }
    ShowFontSamples();
}

void TEingabeLogVorgabe::ShowFontSamples() {
    const std::pair<TLabel*, size_t> samples[] = {{&lMusterText, LabelFontOffset},
                                                  {&lMusterEingabe, EditFontOffset},
                                                  {&lMusterSchalter, ButtonFontOffset}};
    for (const auto& [label, offset] : samples) {
        const std::string name = ProjText(offset, 50);
        const int32_t size = GetStoredLong(Proj() + offset + 51);
        // The size alone decides: 0 or less gives the standard text and font, whatever the name
        // and colour hold. A stored size of 12 gives the name followed by a comma and 12.
        const bool standard = size <= 0;
        label->SetCaption(standard ? "Standard (MS Sans Serif, 10)" : name + ", " + std::to_string(size));
        label->Font().SetName(standard ? "MS Sans Serif" : name);
        label->Font().SetSize(standard ? 10 : size);
        label->Font().SetColor(standard ? clBlack : static_cast<TColor>(GetStoredLong(Proj() + offset + 55)));
    }
}
