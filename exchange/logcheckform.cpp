// The LogCheck window: query pages, run, result list and its actions.
#include "exchange/logcheckform.h"

#include "components/lookhelpers.h"
#include "components/kdbrowprint.h"
#include "components/progressadapters.h"
#include "components/searchdate.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixdate.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "components/globrout.h"
#include "core/responder.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "exchange/exportbandpick.h"
#include "exchange/exportengine.h"
#include "exchange/logcheckbulk.h"
#include "exchange/logchecksettings.h"
#include "platform/vcl/keys.h"
#include "stats/qsolistbrow.h"
#include "stats/statistikeine.h"
#include "stats/statwindows.h"

#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// The picture strip along the left edge.
constexpr int StripWidth = 150;

// Topic number for the Hilfe buttons of both panels; btnErgHilfe reuses the handler of btnHilfe.
// The number below belongs to the F1 key.
constexpr int32_t LogCheckHelp = 310100016;
constexpr int32_t LogCheckKeyHelp = 310100014;
// Byte position inside the record that CurrentProject points to. A nonzero byte opens the window
// on the free page, 0 on the classic page, and ShowLogCheck writes it back once the window has
// closed. If the layout of that record changes, this number has to change with it.
constexpr size_t LogCheckPageFlagOffset = 4837;

// One labelled edit of the classic page. Name is also the key in FClassicEdits, so it must be
// unique. Column picks one of the three left edges in BuildClassicPage, and Row counts steps of 25
// pixels.
struct TClassicEditDef {
    const char* Name;
    const char* Label;
    int Column, Row, Width, MaxLength;
};

// The order matters: BuildClassicPage pushes the labels in this order, and WireClassicHighlights
// pairs label i with entry i. For the text fields MaxLength equals the length that
// ReadClassicQueryFromForm passes to SetClassicText, so a longer edit here would accept characters
// that the query field does not hold.
const TClassicEditDef ClassicEdits[] = {
    {"eCall", "Call", 0, 0, 130, 14},
    {"eZusatz", "Call-Zusatz", 0, 1, 40, 3},
    {"eDatumvon", "Datum, von", 0, 2, 90, 10},
    {"eDatumbis", "Datum, bis", 0, 3, 90, 10},
    {"eName", "Name", 0, 4, 150, 20},
    {"eQTH", "QTH", 0, 5, 150, 20},
    {"eQRGvon", "Freq, von", 0, 6, 90, 12},
    {"eQRGbis", "Freq, bis", 0, 7, 90, 12},
    {"eBand", "Band", 0, 8, 90, 10},
    {"eMode", "Mode", 0, 9, 70, 6},
    {"eQSLr", "QSL, r", 0, 10, 25, 1},
    {"eQSLs", "QSL, s", 0, 11, 25, 1},
    {"eDXCC", "DXCC", 1, 0, 70, 6},
    {"eWAZ", "CQ", 1, 1, 40, 2},
    {"eCont", "Kontinent", 1, 2, 40, 2},
    {"eLoc", "Locator", 1, 3, 70, 6},
    {"eDOK", "DOK", 1, 4, 80, 8},
    {"eIOTA", "IOTA", 1, 5, 70, 6},
    {"eState", "State", 1, 6, 40, 2},
    {"eCounty", "County", 1, 7, 150, 25},
    {"eSpecial", "Special", 1, 8, 100, 10},
    {"eSAT", "SAT", 1, 9, 70, 6},
    {"eQSLvia", "QSL via", 1, 10, 100, 10},
    {"eWKD", "WKD", 1, 11, 100, 10},
    {"eRem", "in Remarks", 2, 0, 160, 25},
    {"eNotiz", "in Notiz", 2, 1, 100, 10},
    {"eCallrem", "in CallRem", 2, 2, 100, 10},
};

// One check box of the classic page. Column counts steps of 75 pixels and Row steps of 24, both
// from the corner under the third column of edits. Name is the key in FClassicBoxes.
struct TClassicBoxDef {
    const char* Name;
    const char* Caption;
    int Column, Row;
};

// The names are looked up as plain strings when the query is read, written and reset, so a renamed
// entry has to be renamed there as well. Rows 7 and up get a wider box for their long captions.
const TClassicBoxDef ClassicBoxes[] = {
    {"eCIOTA", "IOTA", 0, 0},
    {"ecdig", "DIG", 1, 0},
    {"ecAGCW", "AGCW", 2, 0},
    {"eCMF", "MF", 3, 0},
    {"eCDOK", "DOK", 0, 1},
    {"eCSDOK", "S-DOK", 1, 1},
    {"eCLDK", "LDK", 2, 1},
    {"eCM1", "M1", 0, 2},
    {"eCM2", "M2", 1, 2},
    {"eCM3", "M3", 2, 2},
    {"eCM4", "M4", 3, 2},
    {"eCM5", "M5", 0, 3},
    {"ecM6", "M6", 1, 3},
    {"eCL1", "L1", 0, 4},
    {"eCL2", "L2", 1, 4},
    {"eCL3", "L3", 2, 4},
    {"eCL4", "L4", 3, 4},
    {"eCL5", "L5", 0, 5},
    {"eCL6", "L6", 1, 5},
    {"ecaehnlich", "auch \xE4hnlich", 0, 7},
    {"edoppelt", "doppelte Rufz. erlaubt", 0, 8},
};

// Position i in this table and the next ties a box to MBoxes[i] or LBoxes[i] of the query and to
// entry i of the matching visibility and name arrays. Reordering would make stored queries tick
// other boxes.
const char* const MBoxNames[6] = {"eCM1", "eCM2", "eCM3", "eCM4", "eCM5", "ecM6"};
const char* const LBoxNames[6] = {"eCL1", "eCL2", "eCL3", "eCL4", "eCL5", "eCL6"};

struct TStatButtonDef {
    const char* Caption;
    uint32_t Mask;
};
// Each mask is a single bit that is cast to TStatCategory on a click. L1 to L6 must stay on
// consecutive bits from 0x4000 upwards, because BuildResultPanel gets their index by counting
// shifts.
const TStatButtonDef StatButtonDefs[] = {
    {"DXCC", 0x1},  {"DOK/1", 0x2},  {"County", 0x4},  {"US", 0x8},       {"IOTA", 0x10},  {"Loc", 0x40},
    {"CQ", 0x100},  {"WAE", 0x200},  {"Kont.", 0x400}, {"LDK/2", 0x1000}, {"ITU", 0x2000}, {"L1", 0x4000},
    {"L2", 0x8000}, {"L3", 0x10000}, {"L4", 0x20000},  {"L5", 0x40000},   {"L6", 0x80000},
};

// Gives a null pointer when no project is loaded, so callers test CurrentProject before they index
// into it.
uint8_t* ProjectBytes() {
    return reinterpret_cast<uint8_t*>(CurrentProject);
}

// A negative count is shown as 0. The blanks around a short number in the eight-place picture are
// trimmed, so 42 comes out as "42".
std::string CountPicture(int32_t n) {
    return TrimWhite(FormatLongPicture("########", n < 0 ? 0 : n));
}

} // namespace

// The year comes from the caller; SearchTextToKey passes the current one, so that a date typed in
// the search field can be completed with it.
std::string LogCheckSearchDate(const std::string& typed, int todayYear) {
    return CompleteSearchDate(typed, todayYear, TSearchDateOptions{.TrimAndEmptyOthers = true});
}

// ================= TLogCheckForm =================

TLogCheckForm::TLogCheckForm(TForm* caller, uint8_t mode) : Mode(mode), FCaller(caller) {
    SetName("LogCheckForm");
    // Active points to the open window and is cleared in the destructor. It holds one pointer, so
    // a second window open at the same time would take it over.
    Active = this;
    // The caption shows up to 20 characters of the project's name. If that is blank, the file name
    // of the logbook stands in; without a project the name stays empty.
    std::string name = CurrentProject != nullptr ? GetShortStr(CurrentProject->Name, 20) : std::string();
    if (TrimWhite(name).empty() && CurrentProject != nullptr)
        name = GetShortStr(CurrentProject->Logbook.FileName, 12);
    SetCaption("Quorvante - LogCheck  -  " + name);
    SetClientSize(1160, 720);
    SetPosition(poDesktopCenter);
    // The form sees keys before the focused control does, which lets FormKeyDown handle F10, F1
    // and Esc while the cursor is in an edit.
    SetKeyPreview(true);
    OnKeyDown = BindEvent(this, &TLogCheckForm::FormKeyDown);
    OnResize = BindEvent(this, &TLogCheckForm::FormResize);

    panelBild.SetName("panelBild");
    panelBild.SetBevelOuter(bvNone);
    panelBild.SetColor(ColouredLayoutOption ? CaptionColour : clGray);
    const TColor stripText = ContrastTextColor(panelBild.Color());
    lTitel.SetName("lTitel");
    lTitel.SetCaption("LogCheck");
    lTitel.Font().SetSize(14);
    lTitel.Font().SetStyle(fsBold);
    lTitel.SetBounds(StripWidth + 10, 6, 300, 28);
    lZumHauptmenue.SetName("lZumHauptmenue");
    lZumHauptmenue.SetCaption("    zum Hauptmen\xFC");
    lZumHauptmenue.SetBounds(4, 40, StripWidth - 8, 18);
    lZumHauptmenue.SetTransparent(true);
    lZumHauptmenue.Font().SetColor(stripText);
    lZumHauptmenue.OnClick = [this](TObject*) { Close(); };
    // Menu-style labels light up yellow and underlined under the mouse.
    lZumHauptmenue.OnMouseEnter = [this](TObject*) {
        lZumHauptmenue.Font().SetColor(clYellow);
        lZumHauptmenue.Font().SetStyle(fsUnderline);
    };
    // stripText is captured by value because the handler runs long after the constructor's local
    // variable is gone.
    lZumHauptmenue.OnMouseLeave = [this, stripText](TObject*) {
        lZumHauptmenue.Font().SetColor(stripText);
        lZumHauptmenue.Font().SetStyle(0);
    };

    panelAbfrage.SetName("panelAbfrage");
    panelAbfrage.SetBevelOuter(bvNone);
    lText1.SetCaption("Mit dieser Funktion kann man alle QSO nach verschiedenen Suchkriterien auflisten.");
    lText1.SetBounds(10, 4, 700, 18);
    lText2.SetBounds(10, 22, 700, 18);
    lText3.SetBounds(10, 40, 700, 18);
    pcLogCheck.SetName("pcLogCheck");
    tsFrei.SetCaption("Frei");
    tsKlassisch.SetCaption("Klassisch");
    // The explanatory lines above the pages differ between the two pages, and FormResize is what
    // sets them, so a page change runs the layout again.
    pcLogCheck.OnChange = [this](TObject*) { FormResize(this); };

    // Must come before BuildFreePage, which fills the field picker from this list. A field's
    // position in the list plus 1 is the code kept in the edit's tag and in the query row.
    FFieldList = LogCheckFieldList();
    BuildFreePage();
    BuildClassicPage();

    const struct {
        TButton* Button;
        const char* Name;
        const char* Caption;
        void (TLogCheckForm::*Handler)(TObject*);
    } buttons[] = {
        {&btnStart, "btnStart", "QSO auflisten [F10]", &TLogCheckForm::btnStartClick},
        {&btnReset, "btnReset", "Reset", &TLogCheckForm::btnResetClick},
        {&btnSpeichern, "btnSpeichern", "Speichern ...", &TLogCheckForm::btnSpeichernClick},
        {&btnLaden, "btnLaden", "Laden ...", &TLogCheckForm::btnLadenClick},
    };
    for (const auto& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->OnClick = BindEvent(this, b.Handler);
    }
    btnSchliessen.SetName("btnSchliessen");
    // The literal is split because a hex escape takes in every hex digit that follows. The "e" of
    // "en" is one, so in a single literal it would become part of the escape.
    btnSchliessen.SetCaption("Schlie\xDF"
                             "en");
    btnSchliessen.OnClick = [this](TObject*) { Close(); };
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = [](TObject*) {
        // The hook may be unset; the click then does nothing.
        if (ShowHelpTopicHook) ShowHelpTopicHook(LogCheckHelp);
    };
    lWarte.SetName("lWarte");
    lWarte.SetCaption("Warte...");
    lWarte.Hide();
    lProgress.SetName("lProgress");
    lProgress.Hide();
    pbProgress.SetName("pbProgress");
    pbProgress.Hide();

    BuildResultPanel();
    // Needs both query pages, since it clears their edits and boxes and hides the pickers.
    Reset();
    // Reset does not touch this box. It starts ticked here, and a later click on the Reset button
    // leaves it as the user set it.
    cbDoppelt.SetChecked(true);
    // The result list reads the selected-QSO file; it stays open as long as the window.
    OpenQsoFile(1, 2);
    // Without a project the test fails before the byte is read, and the classic page opens.
    pcLogCheck.SetActivePage(
        CurrentProject != nullptr && ProjectBytes()[LogCheckPageFlagOffset] != 0 ? &tsFrei : &tsKlassisch);
    FormResize(this);
    ShowLogCheckQueryPanel();
}

TLogCheckForm::~TLogCheckForm() {
    Active = nullptr;
    // The pages go before the page control: no layout while the controls are taken down.
    pcLogCheck.OnChange = nullptr;
    OnResize = nullptr;
    // The list reads the file that is closed next, so it has to be closed first. The file close
    // pairs with OpenQsoFile in the constructor.
    if (FResultOpen) CloseResultList();
    CloseQsoFile(1, 2);
}

// Builds fourteen rows of field, operator and value. The field and operator edits show the choice,
// while the choosing is done in two shared combo boxes, tLCF and tLCO, which ShowPicker lays over
// the edit that receives the focus.
void TLogCheckForm::BuildFreePage() {
    lFeld.SetCaption("QSO-Feld");
    lFeld.SetBounds(10, 6, 180, 18);
    lOperator.SetCaption("Operator");
    lOperator.SetBounds(200, 6, 140, 18);
    lWert.SetCaption("Wert");
    lWert.SetBounds(350, 6, 260, 18);
    for (int i = 0; i < 14; ++i) {
        const std::string n = std::to_string(i + 1);
        // Rows are 25 pixels apart: the first starts at 26, the last at 26 + 13 * 25 = 351.
        const int top = 26 + i * 25;
        eF[i] = std::make_unique<TEdit>(&tsFrei);
        eF[i]->SetName("eF" + n);
        eF[i]->SetBounds(10, top, 180, 22);
        eF[i]->OnEnter = [this, i](TObject*) { FieldEnter(i); };
        eO[i] = std::make_unique<TEdit>(&tsFrei);
        eO[i]->SetName("eO" + n);
        eO[i]->SetBounds(200, top, 140, 22);
        eO[i]->OnEnter = [this, i](TObject*) { OperatorEnter(i); };
        eLCW[i] = std::make_unique<TEdit>(&tsFrei);
        eLCW[i]->SetName("eLCW" + n);
        eLCW[i]->SetBounds(350, top, 260, 22);
        eLCW[i]->SetMaxLength(255);
    }
    // Leaving row 1's value completes date and time values of every row.
    eLCW[0]->OnExit = [this](TObject*) {
        // The field edits hold headings, not field numbers, so the headings of fields 1 and 44 are
        // looked up first and compared with the text of each row.
        std::string dateHeading, timeHeading;
        for (const TLogCheckField& f : FFieldList) {
            if (f.FieldNo == 1) dateHeading = f.Heading;
            if (f.FieldNo == 44) timeHeading = f.Heading;
        }
        for (int i = 0; i < 14; ++i) {
            const std::string v = TrimWhite(eLCW[i]->Text());
            // A value with a comma is a list and stays as typed; completion works on a single date
            // or time.
            if (v.empty() || v.find(',') != std::string::npos) continue;
            // An absent field leaves its heading empty, which would equal the text of a row
            // without a field. The test for an empty heading keeps such rows from being changed.
            if (!dateHeading.empty() && eF[i]->Text() == dateHeading) eLCW[i]->SetText(CompleteDateText(v));
            if (!timeHeading.empty() && eF[i]->Text() == timeHeading) eLCW[i]->SetText(CompleteTimeText(v));
        }
    };
    tLCF.SetName("tLCF");
    tLCF.SetStyle(csDropDownList);
    std::vector<std::string> fields;
    for (const TLogCheckField& f : FFieldList)
        fields.push_back(f.Heading);
    // Items keep the order of FFieldList, because tLCFChange turns the item index into the field
    // code by adding 1. Sorting the picker would store wrong fields.
    tLCF.SetItems(fields);
    tLCF.SetBounds(10, 26, 180, 22);
    tLCF.OnChange = BindEvent(this, &TLogCheckForm::tLCFChange);
    tLCF.Hide();
    tLCO.SetName("tLCO");
    tLCO.SetStyle(csDropDownList);
    // The same rule as for the fields: item index plus 1 is the operator code.
    tLCO.SetItems(std::vector<std::string>(LogCheckOperatorTexts().begin(), LogCheckOperatorTexts().end()));
    tLCO.SetBounds(200, 26, 140, 22);
    tLCO.OnChange = BindEvent(this, &TLogCheckForm::tLCOChange);
    tLCO.Hide();
    cbDoppelt.SetName("cbDoppelt");
    cbDoppelt.SetCaption("doppelte Rufzeichen erlaubt");
    cbDoppelt.SetBounds(630, 26, 220, 20);
    lBeispielFrei.SetName("lBeispielFrei");
    lBeispielFrei.SetCaption(
        "Beispiel:  DXCC  gleich  DL, F   -   Special  enth\xE4lt  ABC, XYZ   -   Frequenz  "
        "gleich  14,2");
    // The example line sits at 26 + 350 + 8 = 384, just under the last row, which ends at 351 + 22
    // = 373. It has to move if the number of rows changes.
    lBeispielFrei.SetBounds(10, 26 + 14 * 25 + 8, 800, 18);
}

// Creates the page from the two tables above. A label starts at its column's left edge and the
// edit 90 pixels further right: eCounty, in column 1 and row 7, has its label at 290 and its edit
// at 380, with the top at 10 + 7 * 25 = 185.
void TLogCheckForm::BuildClassicPage() {
    const int columnLeft[3] = {10, 290, 560};
    for (const TClassicEditDef& d : ClassicEdits) {
        auto label = std::make_unique<TLabel>(&tsKlassisch);
        label->SetCaption(d.Label);
        label->SetBounds(columnLeft[d.Column], 10 + d.Row * 25 + 3, 88, 18);
        auto edit = std::make_unique<TEdit>(&tsKlassisch);
        edit->SetName(d.Name);
        edit->SetBounds(columnLeft[d.Column] + 90, 10 + d.Row * 25, d.Width, 22);
        edit->SetMaxLength(d.MaxLength);
        // Shown for SWL logbooks and hidden otherwise. The edit is created in both cases, since
        // the query code looks it up by name.
        if (std::strcmp(d.Name, "eWKD") == 0) {
            label->SetVisible(SwlLogbookFlag());
            edit->SetVisible(SwlLogbookFlag());
        }
        // Labels go into a vector in table order and edits into a map by name. Both containers own
        // their controls, so references to them stay good as long as the form keeps the entries.
        FClassicLabels.push_back(std::move(label));
        FClassicEdits[d.Name] = std::move(edit);
    }
    // The captured pointer refers to a string literal, so it remains valid after the loop. These
    // exit handlers have to be set before WireClassicHighlights, which wraps whatever it finds.
    for (const char* date : {"eDatumvon", "eDatumbis"})
        ClassicEdit(date).OnExit = [this, date](TObject*) {
            TEdit& e = ClassicEdit(date);
            if (!TrimWhite(e.Text()).empty()) e.SetText(CompleteDateText(TrimWhite(e.Text())));
        };
    btnBand.SetName("btnBand");
    btnBand.SetCaption("...");
    // Placed by hand beside eBand: its row is 8, and its edit runs from 100 to 190, so the button
    // starts at 195. Moving eBand in the table means changing this line too.
    btnBand.SetBounds(columnLeft[0] + 90 + 95, 10 + 8 * 25, 30, 22);
    btnBand.OnClick = [this](TObject*) {
        std::string band;
        if (!PickBand(band)) return;
        // The part of the picked text before "(" is used. If there is no bracket, find gives npos
        // and substr takes the whole text. The cut at 10 matches the length of the band field in
        // the query.
        const size_t p = band.find('(');
        ClassicEdit("eBand").SetText(TrimWhite(band.substr(0, p)).substr(0, 10));
    };
    for (const TClassicBoxDef& d : ClassicBoxes) {
        auto box = std::make_unique<TCheckBox>(&tsKlassisch);
        box->SetName(d.Name);
        box->SetCaption(d.Caption);
        // Normal boxes are 70 wide to fit the column step of 75; the two long captions in rows 7
        // and 8 have the line to themselves.
        const int width = d.Row >= 7 ? 220 : 70;
        // The boxes start at 10 + 4 * 25 = 110, clear of the three edits in that column, the last
        // of which ends at 82.
        box->SetBounds(560 + d.Column * 75, 10 + 4 * 25 + d.Row * 24, width, 20);
        FClassicBoxes[d.Name] = std::move(box);
    }
    // The short captions M1 to M6 and L1 to L6 stand for fields named in the settings. A box is
    // shown when its field is switched on and has a name, and the name appears as the hint.
    for (size_t i = 0; i < 6; ++i) {
        TCheckBox& m = ClassicBox(MBoxNames[i]);
        m.SetVisible(MemberFieldVisible[i] && !MemberFieldNames[i].empty());
        SetHint(m, MemberFieldNames[i]);
        TCheckBox& l = ClassicBox(LBoxNames[i]);
        l.SetVisible(LogFieldVisible[i] && !LogFieldNames[i].empty());
        SetHint(l, LogFieldNames[i]);
    }
    lBeispielKlassisch.SetName("lBeispielKlassisch");
    lBeispielKlassisch.SetCaption(
        "Beispiel:  Call  DL1  -  Datum, von  01.01.2000  Datum, bis  31.12.2000  -  "
        "DOK  A01, B22");
    lBeispielKlassisch.SetBounds(10, 10 + 12 * 25 + 8, 800, 18);
    // Comes last because it needs the labels, the edits and the exit handlers set above.
    WireClassicHighlights();
}

// Focus wins over hover: a focused field stays red while the mouse passes over it, and turns
// maroon on leaving if the mouse is still there. The index is the position in ClassicEdits.
void TLogCheckForm::ApplyLabelColour(size_t index) {
    const TColor colour = FClassicFocus[index] ? clRed : FClassicHover[index] ? clMaroon : clWindowText;
    FClassicLabels[index]->Font().SetColor(colour);
}

// Keeps one hover flag and one focus flag per label, so that the mouse and focus events can arrive
// in any order and ApplyLabelColour still finds the right colour.
void TLogCheckForm::WireClassicHighlights() {
    FClassicHover.assign(FClassicLabels.size(), false);
    FClassicFocus.assign(FClassicLabels.size(), false);
    for (size_t i = 0; i < FClassicLabels.size(); ++i) {
        TEdit& edit = ClassicEdit(ClassicEdits[i].Name);
        // Returns a handler that carries its own copies of the index and the on/off value. It must
        // not refer to this local lambda, which is gone after each pass of the loop.
        auto hover = [this, i](bool on) {
            return [this, i, on](TObject*) {
                FClassicHover[i] = on;
                ApplyLabelColour(i);
            };
        };
        for (TControl* c : std::initializer_list<TControl*>{FClassicLabels[i].get(), &edit}) {
            c->OnMouseEnter = hover(true);
            c->OnMouseLeave = hover(false);
        }
        // The edits' own exit handlers (date completion) keep running.
        const TNotifyEvent previousEnter = edit.OnEnter, previousExit = edit.OnExit;
        edit.OnEnter = [this, i, previousEnter](TObject* sender) {
            FClassicFocus[i] = true;
            ApplyLabelColour(i);
            if (previousEnter) previousEnter(sender);
        };
        edit.OnExit = [this, i, previousExit](TObject* sender) {
            FClassicFocus[i] = false;
            ApplyLabelColour(i);
            if (previousExit) previousExit(sender);
        };
    }
    for (auto& [name, box] : FClassicBoxes) {
        // The check boxes have no separate label, so their own font is coloured. The plain pointer
        // stays good while FClassicBoxes holds the box, and the handlers belong to that box.
        TCheckBox* b = box.get();
        b->OnEnter = [b](TObject*) { b->Font().SetColor(clRed); };
        b->OnExit = [b](TObject*) { b->Font().SetColor(clWindowText); };
    }
}

// Connects the result list to the shared QSO list functions and creates its buttons. The list is
// not opened here; RunQuery does that after each query.
void TLogCheckForm::BuildResultPanel() {
    panelErgebnis.SetName("panelErgebnis");
    panelErgebnis.SetBevelOuter(bvNone);
    panelErgebnis.Hide();
    lErgebnisTitel.SetName("lErgebnisTitel");
    lErgebnisTitel.Font().SetStyle(fsBold);
    lErgebnisTitel.SetBounds(4, 4, 600, 20);
    BrowLogCheck.SetName("BrowLogCheck");
    // ClassicState is read at the time of the call. A new run can therefore change the title of
    // the extra column without these handlers being set again.
    BrowLogCheck.OnBuildRow = [this](RowRec& RR) {
        QsoListBrowBuildRow(RR, QsoListSelected, ClassicState.ExtraColumnTitle);
    };
    BrowLogCheck.OnSetHeaderFooter = [this] {
        QsoListBrowSetHeaderFooter(BrowLogCheck, QsoListSelected, ClassicState.ExtraColumnTitle);
    };
    BrowLogCheck.OnInitSortList = [this] { QsoListBrowInitSortList(BrowLogCheck, QsoListSelected); };
    // The limits come from the shared function unchanged; a key of 1 is replaced by 18 and other
    // keys pass through.
    BrowLogCheck.OnSortList2Key = [this](int i, std::string& low, std::string& high) {
        const int key = QsoListBrowSortList2Key(i, low, high, BrowLogCheck, QsoListSelected);
        return key == 1 ? 18 : key;
    };
    BrowLogCheck.OnBrowColWidths = [this](int i) {
        return QsoListBrowColWidth(i, QsoListSelected, ClassicState.ExtraColumnTitle);
    };
    BrowLogCheck.OnSuchFeld2KeyStr = [this] { return SearchTextToKey(BrowLogCheck.SearchEdit.Text()); };
    BrowLogCheck.OnBrowDoppelKlick = [this] { btnAendernClick(this); };
    BrowLogCheck.OnBrowEnter = [this] { btnAendernClick(this); };
    BrowLogCheck.NoDrag = true;

    lLogbucheintraegeTitel.SetName("lLogbucheintraegeTitel");
    lLogbucheintraegeTitel.SetCaption("Logbucheintr\xE4ge:");
    lLogbucheintraege.SetName("lLogbucheintraege");
    lLogbucheintraege.Font().SetStyle(fsBold);
    const struct {
        TButton* Button;
        const char* Name;
        const char* Caption;
        void (TLogCheckForm::*Handler)(TObject*);
    } buttons[] = {
        {&btnAendern, "btnAendern", "\xC4ndern", &TLogCheckForm::btnAendernClick},
        {&btnLoeschen, "btnLoeschen", "L\xF6schen", &TLogCheckForm::btnLoeschenClick},
        {&btnAlle, "btnAlle", "Aktion f\xFCr alle Eintr\xE4ge", &TLogCheckForm::btnAlleClick},
        {&btnLabel, "btnLabel", "Label", &TLogCheckForm::btnLabelClick},
        {&btnExport, "btnExport", "Export", &TLogCheckForm::btnExportClick},
        {&btnDrucken, "btnDrucken", "Drucken", &TLogCheckForm::btnDruckenClick},
        {&btnKarte, "btnKarte", "Eintr\xE4ge auf der Karte", &TLogCheckForm::btnKarteClick},
        {&btnErgSchliessen, "btnErgSchliessen",
         "Schlie\xDF"
         "en",
         &TLogCheckForm::btnErgSchliessenClick},
    };
    for (const auto& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->OnClick = BindEvent(this, b.Handler);
    }
    SetHint(btnLabel, "Label-Druck");
    btnSuche.SetName("btnSuche");
    btnSuche.SetCaption("Suche");
    btnSuche.OnClick = [this](TObject*) { QsoListBrowSearch(BrowLogCheck, QsoListSelected); };
    btnSpalten.SetName("btnSpalten");
    btnSpalten.SetCaption("Spalten");
    btnSpalten.OnClick = [this](TObject*) { QsoListBrowSetup(BrowLogCheck, QsoListSelected); };
    btnErgHilfe.SetName("btnErgHilfe");
    btnErgHilfe.SetCaption("Hilfe");
    // Copies the handler, so btnHilfe must already have its own. The constructor sets it before it
    // calls BuildResultPanel.
    btnErgHilfe.OnClick = btnHilfe.OnClick;
    lStatistik.SetName("lStatistik");
    lStatistik.SetCaption("Statistik-Auswertungen:");
    for (const TStatButtonDef& d : StatButtonDefs) {
        auto b = std::make_unique<TButton>(&panelErgebnis);
        b->SetCaption(d.Caption);
        const uint32_t mask = d.Mask;
        b->OnClick = [this, mask](TObject*) {
            // Without a readable current row there is no entry to show statistics for, so the
            // click ends here.
            if (!BrowLogCheck.ReadCurrent()) return;
            // The statistics record of the entry's entity is found first, as in the logbook list.
            ShowQsoEntityStatistics(1, static_cast<TStatCategory>(mask));
        };
        // Masks from 0x4000 up belong to the L fields. Their buttons appear under the same
        // condition as the L boxes of the classic page.
        if (mask >= 0x4000) {
            // Counts the shifts down to 0x4000 to get the array index: 0x10000 takes two shifts,
            // so i is 2, which is the entry for L3.
            size_t i = 0;
            for (uint32_t m = mask; m > 0x4000; m >>= 1)
                ++i;
            b->SetVisible(LogFieldVisible[i] && !LogFieldNames[i].empty());
        }
        StatButtons.push_back(std::move(b));
    }
}

// An unknown name makes at() throw std::out_of_range instead of creating an empty entry, so a
// misspelt name shows up on its first use. ClassicBox behaves the same way.
TEdit& TLogCheckForm::ClassicEdit(const std::string& name) {
    return *FClassicEdits.at(name);
}

TCheckBox& TLogCheckForm::ClassicBox(const std::string& name) {
    return *FClassicBoxes.at(name);
}

void TLogCheckForm::FieldEnter(int row) {
    ShowPicker(row, tLCF, *eF[row], tLCO);
}

void TLogCheckForm::OperatorEnter(int row) {
    ShowPicker(row, tLCO, *eO[row], tLCF);
}

// Lays the combo box exactly over the edit and selects the item that matches the edit's text.
// FPickerRow tells the change handlers which row to fill, as one pair of pickers serves all
// fourteen rows.
void TLogCheckForm::ShowPicker(int row, TComboBox& picker, TEdit& edit, TComboBox& other) {
    // Messages are still handled while a query runs, so an edit can receive the focus then; no
    // picker may open at that time.
    if (FRunning) return;
    FPickerRow = row;
    // The other picker could still lie over a different row, and both handlers share FPickerRow.
    // Hiding it keeps its choice from landing in the new row.
    other.Hide();
    picker.SetBounds(edit.Left(), edit.Top(), edit.Width(), edit.Height());
    const auto& items = picker.Items();
    const auto it = std::find(items.begin(), items.end(), edit.Text());
    // An empty row, or a text that is not in the list, selects nothing.
    picker.SetItemIndex(it == items.end() ? -1 : static_cast<int>(it - items.begin()));
    picker.Show();
    // The row edits were made after the picker: lift it over them.
    picker.Handle()->raise();
    picker.SetFocus();
}

// Takes over the chosen field. The text is for the user; the tag holds the code that
// CollectFreeQuery reads. The white background also removes the red that MarkInvalidRows may have
// left.
void TLogCheckForm::tLCFChange(TObject*) {
    if (FPickerRow < 0 || tLCF.ItemIndex() < 0) return;
    TEdit& e = *eF[static_cast<size_t>(FPickerRow)];
    e.SetText(tLCF.Items()[static_cast<size_t>(tLCF.ItemIndex())]);
    e.SetTag(tLCF.ItemIndex() + 1);
    e.SetColor(clWindow);
    tLCF.Hide();
    // Focusing the operator edit triggers its enter handler, which opens the operator picker. The
    // user is thus led from field to operator and on to the value.
    eO[static_cast<size_t>(FPickerRow)]->SetFocus();
}

// Counterpart for the operator. It ends the chain by putting the cursor into the value edit of the
// same row.
void TLogCheckForm::tLCOChange(TObject*) {
    if (FPickerRow < 0 || tLCO.ItemIndex() < 0) return;
    TEdit& e = *eO[static_cast<size_t>(FPickerRow)];
    e.SetText(tLCO.Items()[static_cast<size_t>(tLCO.ItemIndex())]);
    e.SetTag(tLCO.ItemIndex() + 1);
    e.SetColor(clWindow);
    tLCO.Hide();
    eLCW[static_cast<size_t>(FPickerRow)]->SetFocus();
}

// Builds the free query from the tags and the value texts, of which the first 50 characters are
// kept. A row keeps its position, so gaps between filled rows remain and row numbers still match
// the form.
void TLogCheckForm::CollectFreeQuery() {
    FreeQuery = {};
    for (size_t i = 0; i < 14; ++i) {
        const int field = eF[i]->Tag();
        const int op = eO[i]->Tag();
        // Unused rows carry -1 from Reset and are skipped. The upper limit protects the casts
        // below: a code of 256 would turn into 0 in a uint8_t.
        if (field <= 0 || op <= 0 || field > 255 || op > 255) continue;
        LogCheckRow row{};
        SetLogCheckRow(row, static_cast<uint8_t>(field), static_cast<uint8_t>(op),
                       eLCW[i]->Text().substr(0, 50));
        // An incomplete row is dropped here, and its place keeps the zeros from the initialisation
        // above.
        if (LogCheckRowComplete(row)) FreeQuery[i] = row;
    }
}

// Puts one stored row back on the form; row counts from 1. An empty stored row is passed over, so
// the caller has to run Reset first or old contents would remain.
void TLogCheckForm::ShowFreeQueryRow(int row, const LogCheckRow& r) {
    const size_t i = static_cast<size_t>(row - 1);
    if (r.FieldPosition == 0 || r.Operator == 0) return;
    eLCW[i]->SetText(LogCheckRowValue(r));
    // Operator codes 1 to 11 have a text. The tag is set even for a code outside that range, so
    // the stored value is kept in the row although no text appears; the field code below is
    // handled in the same way.
    if (r.Operator >= 1 && r.Operator <= 11) eO[i]->SetText(LogCheckOperatorTexts()[r.Operator - 1u]);
    eO[i]->SetTag(r.Operator);
    if (r.FieldPosition <= FFieldList.size()) eF[i]->SetText(FFieldList[r.FieldPosition - 1u].Heading);
    eF[i]->SetTag(r.FieldPosition);
}

// A loaded row that cannot run as stored shows red; it matches nothing until it is chosen anew.
void TLogCheckForm::MarkInvalidRows() {
    for (int r : InvalidLogCheckRows(FreeQuery)) {
        // The reported row numbers start at 1, the edit arrays at 0.
        const size_t i = static_cast<size_t>(r - 1);
        for (TEdit* e : {eF[i].get(), eO[i].get()})
            e->SetColor(clRed);
        SetHint(*eF[i], "ung\xFCltige Zeile");
    }
}

// Rebuilds ClassicQuery from the controls. Most text is upper-cased, while name, QTH, remarks,
// note and call remark keep the case as typed. Field lengths must agree with
// WriteClassicQueryToForm, which reads the same fields back.
void TLogCheckForm::ReadClassicQueryFromForm() {
    TLogCheckClassicQuery& q = ClassicQuery;
    const uint8_t index = q.ClassicQueryIndex;
    // Clears everything, so nothing of the previous query remains in a field. The index is not
    // shown on the form and would be lost, which is why it is saved first and put back.
    std::memset(&q, 0, sizeof q);
    q.ClassicQueryIndex = index;
    const auto text = [this](const char* name) { return ClassicEdit(name).Text(); };
    const auto upper = [this](const char* name) { return UpperCaseDe(ClassicEdit(name).Text()); };
    const auto box = [this](const char* name) {
        return static_cast<uint8_t>(ClassicBox(name).Checked() ? 1 : 0);
    };
    // A blank date gives -1, which WriteClassicQueryToForm turns back into an empty edit.
    const auto date = [this](const char* name) {
        const std::string t = TrimWhite(ClassicEdit(name).Text());
        return t.empty() ? -1 : ParseDayNumber("dd.mm.yyyy", t);
    };
    // Gives the first character that is not a space, in upper case, or 0 if the field is blank.
    const auto firstChar = [this](const char* name) {
        const std::string t = UpperCaseDe(ClassicEdit(name).Text());
        const size_t p = t.find_first_not_of(' ');
        return static_cast<uint8_t>(p == std::string::npos ? 0 : static_cast<unsigned char>(t[p]));
    };
    SetClassicText(q.Call, 14, upper("eCall"));
    q.DateFrom = date("eDatumvon");
    q.DateTo = date("eDatumbis");
    SetClassicText(q.Name, 20, text("eName"));
    SetClassicText(q.Qth, 20, text("eQTH"));
    SetClassicFrequency(q.FreqFrom, StrToReal(TrimWhite(text("eQRGvon"))));
    SetClassicFrequency(q.FreqTo, StrToReal(TrimWhite(text("eQRGbis"))));
    q.QslReceived = firstChar("eQSLr");
    SetClassicText(q.Mode, 6, upper("eMode"));
    // A single entry may be replaced by an entity prefix. A list with commas is left as typed, and
    // so is a blank field.
    std::string dxcc = upper("eDXCC");
    if (!TrimWhite(dxcc).empty() && dxcc.find(',') == std::string::npos) {
        // A callsign typed as DXCC becomes the prefix of its entity (the operator is not asked).
        if (OpenPrefixFile()) {
            int answered = 0;
            // The conditions are checked from left to right, and the text is replaced when all
            // hold: the search finds something, the prefix resolves with 0, and there is a prefix
            // record to read. Otherwise the typed text goes into the query.
            if (FindPrefixEntry(TrimWhite(dxcc)) != 0 &&
                ResolveCallPrefix(TrimWhite(dxcc), TodayDayNumber(), 0, answered) == 0 &&
                PrefixBuffer != nullptr)
                dxcc = TrimWhite(GetShortStr(PrefixBuffer->DxccPrefix, 6));
            // Stands inside the successful open, so the close is paired with it whether or not the
            // prefix was resolved.
            ClosePrefixFile();
        }
    }
    SetClassicText(q.Dxcc, 6, dxcc);
    SetClassicText(q.CqZone, 2, upper("eWAZ"));
    SetClassicText(q.Continent, 2, upper("eCont"));
    SetClassicText(q.Locator, 6, upper("eLoc"));
    SetClassicText(q.Special, 10, upper("eSpecial"));
    SetClassicText(q.Satellite, 6, upper("eSAT"));
    SetClassicText(q.Remarks, 25, text("eRem"));
    q.IotaBox = box("eCIOTA");
    q.DigBox = box("ecdig");
    q.AgcwBox = box("ecAGCW");
    q.MfBox = box("eCMF");
    SetClassicText(q.Wkd, 10, upper("eWKD"));
    SetClassicText(q.Note, 10, text("eNotiz"));
    SetClassicText(q.CallRemark, 10, text("eCallrem"));
    q.QslSent = firstChar("eQSLs");
    SetClassicText(q.UsState, 2, upper("eState"));
    SetClassicText(q.County, 25, upper("eCounty"));
    q.DokBox = box("eCDOK");
    for (size_t i = 0; i < 6; ++i) {
        q.MBoxes[i] = box(MBoxNames[i]);
        q.LBoxes[i] = box(LBoxNames[i]);
    }
    SetClassicText(q.QslVia, 10, upper("eQSLvia"));
    SetClassicText(q.Suffix, 3, upper("eZusatz"));
    q.Duplicates = box("edoppelt");
    SetClassicText(q.Dok, 8, upper("eDOK"));
    SetClassicText(q.Band, 10, upper("eBand"));
    SetClassicText(q.Iota, 6, upper("eIOTA"));
    q.SDokBox = box("eCSDOK");
    q.Similar = box("ecaehnlich");
    q.LdkBox = box("eCLDK");
}

// The reverse of ReadClassicQueryFromForm, used after loading a setting. It sets every classic
// edit and box, including those that become empty or unticked.
void TLogCheckForm::WriteClassicQueryToForm() {
    const TLogCheckClassicQuery& q = ClassicQuery;
    const auto set = [this](const char* name, const std::string& text) { ClassicEdit(name).SetText(text); };
    const auto check = [this](const char* name, uint8_t value) { ClassicBox(name).SetChecked(value != 0); };
    // Days of 0 or less mean that no date was given; this covers the -1 stored for a blank edit.
    const auto date = [](int32_t day) {
        return day > 0 ? FormatDatePicture("dd.mm.yyyy", day) : std::string();
    };
    // A frequency of 0 counts as not given and shows as an empty edit, not as "0".
    const auto mhz = [](const uint8_t* field) {
        const double v = ClassicFrequency(field);
        return v == 0 ? std::string() : TrimWhite(FormatRealPicture("####.######", v));
    };
    const auto character = [](uint8_t c) {
        return c == 0 || c == ' ' ? std::string() : std::string(1, char(c));
    };
    set("eCall", ClassicText(q.Call, 14));
    set("eDatumvon", date(q.DateFrom));
    set("eDatumbis", date(q.DateTo));
    set("eName", ClassicText(q.Name, 20));
    set("eQTH", ClassicText(q.Qth, 20));
    set("eQRGvon", mhz(q.FreqFrom));
    set("eQRGbis", mhz(q.FreqTo));
    set("eQSLr", character(q.QslReceived));
    set("eQSLs", character(q.QslSent));
    set("eMode", ClassicText(q.Mode, 6));
    set("eDXCC", ClassicText(q.Dxcc, 6));
    set("eWAZ", ClassicText(q.CqZone, 2));
    set("eCont", ClassicText(q.Continent, 2));
    set("eLoc", ClassicText(q.Locator, 6));
    set("eSpecial", ClassicText(q.Special, 10));
    set("eSAT", ClassicText(q.Satellite, 6));
    set("eRem", ClassicText(q.Remarks, 25));
    set("eWKD", ClassicText(q.Wkd, 10));
    set("eNotiz", ClassicText(q.Note, 10));
    set("eCallrem", ClassicText(q.CallRemark, 10));
    set("eState", ClassicText(q.UsState, 2));
    set("eCounty", ClassicText(q.County, 25));
    set("eQSLvia", ClassicText(q.QslVia, 10));
    set("eZusatz", ClassicText(q.Suffix, 3));
    set("eDOK", ClassicText(q.Dok, 8));
    set("eBand", ClassicText(q.Band, 10));
    set("eIOTA", ClassicText(q.Iota, 6));
    check("eCIOTA", q.IotaBox);
    check("ecdig", q.DigBox);
    check("ecAGCW", q.AgcwBox);
    check("eCMF", q.MfBox);
    check("eCDOK", q.DokBox);
    check("eCSDOK", q.SDokBox);
    check("eCLDK", q.LdkBox);
    for (size_t i = 0; i < 6; ++i) {
        check(MBoxNames[i], q.MBoxes[i]);
        check(LBoxNames[i], q.LBoxes[i]);
    }
    check("ecaehnlich", q.Similar);
    check("edoppelt", q.Duplicates);
}

// Resets the query and the controls together. The box for duplicate calls is ticked again after
// the loop, which would otherwise leave it off.
void TLogCheckForm::ResetClassic() {
    ResetClassicQuery(ClassicQuery);
    for (auto& [name, edit] : FClassicEdits)
        edit->SetText("");
    for (auto& [name, box] : FClassicBoxes)
        box->SetChecked(false);
    ClassicBox("edoppelt").SetChecked(true);
}

// Clears both pages and both queries, whichever page is shown. The constructor uses it for the
// starting state, and btnLadenClick to remove old rows before a setting is filled in.
void TLogCheckForm::Reset() {
    ResetClassic();
    FreeQuery = {};
    for (size_t i = 0; i < 14; ++i)
        for (TEdit* e : {eF[i].get(), eO[i].get(), eLCW[i].get()}) {
            e->SetText("");
            // -1 marks a row without a choice, and CollectFreeQuery skips it.
            e->SetTag(-1);
            e->SetColor(clWindow);
        }
    tLCF.SetItemIndex(-1);
    tLCO.SetItemIndex(-1);
    tLCF.Hide();
    tLCO.Hide();
}

void TLogCheckForm::btnResetClick(TObject*) {
    Reset();
}

// The button has two uses. During a run the click arrives through the message handling inside
// RunQuery, so it may set the stop flag and return, but must not start a second run. RunQuery
// shows the button again at its end.
void TLogCheckForm::btnStartClick(TObject*) {
    if (FRunning) {
        LogCheckStopFlag = true;
        lWarte.Show();
        btnStart.Hide();
        return;
    }
    RunQuery();
}

// Runs the query of the visible page into the selected-QSO file and then opens the result list on
// it. FRunning is set for the whole search, because messages are handled meanwhile and other
// handlers must be able to tell.
void TLogCheckForm::RunQuery() {
    FRunning = true;
    // The window must not be closed while this method is still at work in it. FormKeyDown ignores
    // Esc for the same reason.
    btnSchliessen.SetEnabled(false);
    // A stop request from the previous run would otherwise still be set.
    LogCheckStopFlag = false;
    lWarte.Show();
    btnStart.Hide();
    tLCF.Hide();
    tLCO.Hide();
    // Lets the waiting text appear before the files are opened, which would otherwise hold up the
    // repaint.
    Application.ProcessMessages();
    CollectFreeQuery();
    ReadClassicQueryFromForm();
    CountText.clear();
    // The second file is tried when the first one has opened. If either fails, the search is left
    // out, but the buttons are still restored and the result panel is shown.
    const bool opened = OpenQsoFileChecked(1, 1) && OpenQsoFileChecked(1, 2);
    // From here on the button stops the run, as btnStartClick checks FRunning. F10 follows, since
    // it works whenever this button and the query panel are visible.
    btnStart.SetCaption("Stop");
    btnStart.Show();
    lWarte.Hide();
    lProgress.SetCaption("");
    lProgress.Show();
    if (opened) {
        TProgressLabelAdapter label(lProgress);
        TProgressBarAdapter bar(pbProgress);
        TLogCheckProgress progress;
        progress.Label = &label;
        progress.ProcessMessages = [] { Application.ProcessMessages(); };
        // Automatic flushing is off while the search fills the file, and is switched on again
        // afterwards. The handle is fetched anew at that point and tested again.
        if (TDbFile* selected = QsoFileHandle(1, 2)) selected->SetAutoFlush(false);
        if (pcLogCheck.ActivePage() == &tsFrei) {
            // Clears the state of an earlier classic run. Its extra column title and sort hint
            // would otherwise be applied to the list of the free query.
            ClassicState = {};
            RunFreeLogCheck(CountText, 255, FreeQuery, cbDoppelt.Checked(), progress);
        } else {
            progress.Bar = &bar;
            RunClassicLogCheck(CountText, 255, ClassicQuery, ClassicState, progress);
        }
        if (TDbFile* selected = QsoFileHandle(1, 2)) selected->SetAutoFlush(true);
    }
    lProgress.Hide();
    pbProgress.Hide();
    CloseQsoFileChecked(1, 2);
    CloseQsoFileChecked(1, 1);
    btnStart.SetCaption("QSO auflisten [F10]");
    FRunning = false;
    btnSchliessen.SetEnabled(true);

    std::string caption, count;
    // A failure to open the list is reported, and FResultOpen stays false. The panel still
    // appears, and the list actions check that flag before they touch the list.
    try {
        FResultOpen = QsoListBrowOpen(BrowLogCheck, caption, count, QsoListSelected, false);
    } catch (const std::exception& e) {
        ShowInfo(e.what());
        FResultOpen = false;
    }
    // With this hint the fourth sort entry is given the title of the extra column and selected,
    // and the list is sorted by it. The size check guards items[3], and the index is set after the
    // items have been replaced.
    if (FResultOpen && ClassicState.SortHint == 3) {
        std::vector<std::string> items = BrowLogCheck.SortCombo.Items();
        if (items.size() >= 4) {
            items[3] = ClassicState.ExtraColumnTitle;
            BrowLogCheck.SortCombo.SetItems(items);
            BrowLogCheck.SortCombo.SetItemIndex(3);
            ApplyBrowSort(BrowLogCheck);
        }
    }
    btnStart.Show();
    lWarte.Hide();
    panelAbfrage.Hide();
    lErgebnisTitel.SetCaption(caption);
    lLogbucheintraege.SetCaption(CountText.empty() ? "0" : CountText);
    panelErgebnis.Show();
    FormResize(this);
    // In mode 1 the window serves as a selection step: it ends with mrOk as soon as the query is
    // done. ShowLogCheck then leaves the result file in place.
    if (Mode == 1) {
        SetModalResult(mrOk);
        return;
    }
    if (FResultOpen) BrowLogCheck.SearchEdit.SetFocus();
}

// Counts the entries in the selected-QSO file anew. The text from the run is out of date once
// entries have been changed or deleted.
void TLogCheckForm::ShowCount() {
    lLogbucheintraege.SetCaption(CountPicture(QsoCount(1, 2)));
}

// Can be called more than once; the flag turns later calls into no-ops. The destructor and the
// close button of the result panel both use it.
void TLogCheckForm::CloseResultList() {
    if (!FResultOpen) return;
    QsoListBrowClose(BrowLogCheck, QsoListSelected, false, ClassicState.ExtraColumnTitle);
    FResultOpen = false;
}

void TLogCheckForm::ShowLogCheckQueryPanel() {
    panelErgebnis.Hide();
    panelAbfrage.Show();
    FormResize(this);
}

void TLogCheckForm::btnErgSchliessenClick(TObject*) {
    CloseResultList();
    ShowLogCheckQueryPanel();
}

// Opens the entry window on the current row, then refreshes the list and the count, because the
// entry may have been changed or removed there.
void TLogCheckForm::btnAendernClick(TObject*) {
    if (!FResultOpen || !BrowLogCheck.ReadCurrent()) return;
    std::string key;
    // The key is kept before the window is built, and the entry is found by it afterwards. That
    // way nothing depends on the current record staying in place in between.
    QsoRefKey(1, 2, key);
    auto window =
        std::make_unique<TLogEingabeZX>(this, QsoListSelected, true, ClassicState.ExtraColumnTitle, true);
    // The global pointer is set before the entry is loaded and cleared after the window is
    // destroyed, so it is valid for as long as the entry window is in use.
    LogEingabeZX = window.get();
    if (FindQsoByRefKey(1, 2, key)) window->LoadEntry(true, false);
    window->ShowModal();
    window.reset();
    LogEingabeZX = nullptr;
    Application.ProcessMessages();
    BrowLogCheck.Refresh();
    ShowCount();
    BrowLogCheck.SearchEdit.SetFocus();
}

void TLogCheckForm::btnLoeschenClick(TObject*) {
    // FetchCurrent reports success with 0, unlike ReadCurrent, which gives true. On any other
    // value there is no entry to delete.
    if (!FResultOpen || QsoFileHandle(1, 2) == nullptr || BrowLogCheck.FetchCurrent() != 0) return;
    std::string call;
    GetQsoField(1, 2, 2, call);
    TLogCeintragloeschen dialog(call, DeleteAlsoFromLog);
    if (dialog.ShowModal() == mrOk) {
        const bool alsoFromLog = dialog.AlsoFromLog();
        DeleteListedEntry(alsoFromLog);
        // Remembered after OK and offered as the default the next time. A cancelled dialog leaves
        // the earlier choice as it was.
        DeleteAlsoFromLog = alsoFromLog;
        BrowLogCheck.Refresh();
    }
    ShowCount();
}

// The list is refreshed and counted whatever the dialog returns, so nothing here depends on which
// of its actions was used.
void TLogCheckForm::btnAlleClick(TObject*) {
    if (!FResultOpen) return;
    TLogCalleaendern dialog;
    dialog.ShowModal();
    BrowLogCheck.Refresh();
    ShowCount();
}

void TLogCheckForm::btnLabelClick(TObject*) {
    if (!AskYesNo("QSL-Label f\xFCr QSO dieser Liste drucken?")) return;
    // The count comes from the file, so an empty list gives a message instead of a print run. With
    // entries but no print hook, nothing is printed.
    if (QsoCount(1, 2) > 0) {
        if (LabelPrintHook != nullptr) LabelPrintHook(*this);
    } else {
        ShowInfo("Kein QSO ausgew\xE4hlt!");
    }
    if (FResultOpen) BrowLogCheck.Refresh();
}

void TLogCheckForm::btnExportClick(TObject*) {
    // Passes the key the list is sorted by, or 0 if no list is open. The progress controls belong
    // to this form and are hidden again afterwards.
    ExportLogbook(1, &pbProgress, &lProgress, FResultOpen ? BrowLogCheck.GetKeyNr() : 0);
    pbProgress.Hide();
    lProgress.Hide();
    if (FResultOpen) BrowLogCheck.Refresh();
}

void TLogCheckForm::btnDruckenClick(TObject*) {
    if (!FResultOpen) return;
    TListPrintRange range;
    range.ListName = "Logbuch";
    range.Caption = "Logbuch";
    range.Kind = 1;
    TListendruck print(this, "Logbuch-Auswahl", BrowLogCheck, range);
    print.ShowModal();
}

void TLogCheckForm::btnKarteClick(TObject*) {
    if (WorldAtlasHook != nullptr) WorldAtlasHook(*this);
}

// Turns the typed search text into the form of the key that is currently used for sorting. The
// form therefore depends on GetKeyNr at that moment.
std::string TLogCheckForm::SearchTextToKey(const std::string& typed) {
    const uint16_t key = BrowLogCheck.GetKeyNr();
    // Key 6 is searched by day number: the typed text is first completed to a date with the
    // current year and then converted into the binary key.
    if (key == 6) {
        int y = 0, m = 0, d = 0, w = 0;
        TodayDMYW(y, m, d, w);
        return DayNumberKey(ParseDayNumber("dd.mm.yyyy", LogCheckSearchDate(typed, y)));
    }
    // Key 5 is searched by the home part of the call, so additions to the typed callsign are
    // removed before the search.
    if (key == 5) {
        std::string home;
        GetCallsignPart(UpperCaseDe(typed), CallPartHome, home);
        return home;
    }
    return UpperCaseDe(typed);
}

// Setting Key to 0 marks the key as used, so the focused control does not act on it as well.
void TLogCheckForm::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    // Both visibility checks are needed. The button is hidden while a run is being prepared or
    // stopped, and the panel is hidden while the result is shown; F10 must do nothing in either
    // case.
    if (Key == VK_F10 && btnStart.Visible() && panelAbfrage.Visible()) {
        Key = 0;
        btnStartClick(this);
    } else if (Key == VK_F1) {
        Key = 0;
        if (ShowHelpTopicHook) ShowHelpTopicHook(LogCheckKeyHelp);
    } else if (Key == VK_ESCAPE && !FRunning) {
        Key = 0;
        if (AskYesNo("LogCheck verlassen?")) Close();
    }
}

// Sets all positions from the client size. It also runs on a page change and whenever a panel is
// shown, because the texts depend on the active page.
void TLogCheckForm::FormResize(TObject*) {
    ScaleFormToScreen(*this, FScaled, FScale);
    // Right of the picture strip, 40 pixels from the top and 30 from the right and bottom edges.
    const int viewLeft = StripWidth + 10;
    // The lower limit of 200 here and on the next line keeps sizes positive in a very small
    // window. A client area of 1160 by 720 gives 1160 - 160 - 30 = 970 by 650.
    const int width = std::max(ClientWidth() - viewLeft - 30, 200);
    const int height = std::max(ClientHeight() - 40 - 30, 200);
    panelBild.SetBounds(0, 0, StripWidth, ClientHeight());
    panelAbfrage.SetBounds(viewLeft, 40, width, height);
    panelErgebnis.SetBounds(viewLeft, 40, width, height);
    // A low window gets the smaller type for the three explanatory lines.
    const int textSize = ClientHeight() <= 650 ? 10 : 11;
    for (TLabel* l : {&lText1, &lText2, &lText3})
        l->Font().SetSize(textSize);
    const bool free = pcLogCheck.ActivePage() == &tsFrei;
    lText2.SetCaption(
        free ? "W\xE4hlen Sie zuerst das zu durchsuchende QSO-Feld aus. Nach Wahl des Operators mu\xDF der"
             : "Tragen Sie in das zu durchsuchende QSO-Feld den Begriff ein, nach dem im Logbuch");
    lText3.SetCaption(free ? "entsprechende zu suchende Wert eingegeben werden. (Beispiel unter der Tabelle)"
                           : "gesucht werden soll.  (Beispiel unter der Tabelle)");
    // The pages leave 110 pixels for the texts and buttons but never grow beyond 440. With a
    // height of 650 the limit applies: 440 high from 64, so the buttons start at 514.
    pcLogCheck.SetBounds(0, 64, width, std::min(height - 110, 440));
    const int buttonTop = pcLogCheck.Top() + pcLogCheck.Height() + 10;
    int left = 0;
    for (TButton* b : {&btnStart, &btnReset, &btnSpeichern, &btnLaden}) {
        b->SetBounds(left, buttonTop, b == &btnStart ? 160 : 100, 28);
        left += b->Width() + 8;
    }
    // Occupies the place of btnStart. RunQuery and btnStartClick hide the button while this text
    // is shown.
    lWarte.SetBounds(0, buttonTop + 6, 150, 18);
    btnHilfe.SetBounds(width - 100, buttonTop, 100, 28);
    btnSchliessen.SetBounds(width - 208, buttonTop, 100, 28);
    lProgress.SetBounds(0, buttonTop + 36, 300, 18);
    pbProgress.SetBounds(310, buttonTop + 36, 300, 18);

    // Result panel: the list above two rows of buttons laid out from the right edge.
    const int rows = 4 * 32 + 10;
    // The list takes what the button rows leave. With a height of 650 that is 650 - 26 - 138 =
    // 486, so the first row is at 520 and the statistics buttons start at 610 and end at 636,
    // inside the panel.
    BrowLogCheck.SetBounds(0, 26, width, std::max(height - 26 - rows, 100));
    const int row1 = BrowLogCheck.Top() + BrowLogCheck.Height() + 8;
    const int row2 = row1 + 32;
    const int row3 = row2 + 32;
    lLogbucheintraegeTitel.SetBounds(0, row1 + 6, 110, 18);
    lLogbucheintraege.SetBounds(112, row1 + 6, 80, 18);
    int right = width;
    // Placed from the right edge inwards, so the first button named is the rightmost. A step of 96
    // is the width of 90 plus a gap of 6.
    for (TButton* b : {&btnErgHilfe, &btnErgSchliessen, &btnDrucken, &btnExport}) {
        b->SetBounds(right - 90, row1, 90, 28);
        right -= 96;
    }
    right = width;
    for (TButton* b : {&btnSpalten, &btnSuche, &btnLoeschen, &btnAendern, &btnLabel}) {
        b->SetBounds(right - 90, row2, 90, 28);
        right -= 96;
    }
    // Measured from btnLabel, the leftmost button of its row, so that one has to be placed first.
    // The map button takes the same left edge one row higher.
    btnAlle.SetBounds(btnLabel.Left() - 10 - 180, row2, 180, 28);
    btnKarte.SetBounds(btnLabel.Left() - 10 - 180, row1, 180, 28);
    // The statistics buttons get a row of their own below their title.
    lStatistik.SetBounds(0, row3 + 6, 160, 18);
    left = 0;
    for (auto& b : StatButtons) {
        // Hidden buttons take no room, so the visible ones close up without gaps.
        if (!b->Visible()) continue;
        b->SetBounds(left, row3 + 26, 52, 26);
        left += 55;
    }
}

// Saves the query of the visible page. The form is read first, so the dialog receives what is on
// screen now and not the query of the last run.
void TLogCheckForm::btnSpeichernClick(TObject*) {
    CollectFreeQuery();
    ReadClassicQueryFromForm();
    TLCEinstellung dialog;
    // The same dialog serves for saving and loading. The caller hides the button that does not
    // apply, and the dialog uses that visibility to tell the two cases apart.
    dialog.btnLaden.Hide();
    if (pcLogCheck.ActivePage() == &tsFrei) {
        dialog.Kind = 1;
        dialog.Rows = FreeQuery;
    } else {
        dialog.Kind = 0;
        dialog.Classic = ClassicQuery;
    }
    dialog.ShowModal();
}

void TLogCheckForm::btnLadenClick(TObject*) {
    TLCEinstellung dialog;
    dialog.lCaption2.SetCaption("Einstellung ausw\xE4hlen");
    dialog.btnSpeichern.Hide();
    dialog.eName.SetEnabled(false);
    dialog.mBemerkung.SetEnabled(false);
    if (dialog.ShowModal() != mrOk) return;
    // Runs after the dialog was confirmed, so cancelling keeps the form as it is. It has to come
    // before the rows are shown, because empty stored rows leave their edits alone.
    Reset();
    FreeQuery = dialog.Rows;
    ClassicQuery = dialog.Classic;
    // Filling the controls is the essential part: RunQuery collects both queries from the form
    // again, so values left in the members alone would be lost.
    if (dialog.Kind == 1) {
        pcLogCheck.SetActivePage(&tsFrei);
        for (int r = 1; r <= 14; ++r)
            ShowFreeQueryRow(r, FreeQuery[static_cast<size_t>(r - 1)]);
        // Marks rows after they have been filled. Reset has already set the backgrounds to normal,
        // so red remains just on the rows reported as invalid.
        MarkInvalidRows();
    } else {
        pcLogCheck.SetActivePage(&tsKlassisch);
        WriteClassicQueryToForm();
    }
    tLCF.SetItemIndex(-1);
    tLCO.SetItemIndex(-1);
    tLCF.Hide();
    tLCO.Hide();
}

void ShowLogCheck(TForm* caller, uint8_t mode) {
    // Only the main window hands over its place and hides: the label selection's options are a small
    // dialog, whose bounds would squeeze the query table.
    if (mode == 1) caller = nullptr;
    auto window = std::make_unique<TLogCheckForm>(caller, mode);
    if (caller != nullptr) {
        // The new window takes over the place of the caller, including a maximized state, before
        // the caller is hidden.
        if (caller->Handle()->isMaximized())
            window->Handle()->setWindowState(Qt::WindowMaximized);
        else
            window->SetBounds(caller->Left(), caller->Top(), caller->Width(), caller->Height());
        caller->Hide();
    }
    window->ShowModal();
    // The window object still exists here, so its active page can be read. Any page other than the
    // classic one is stored as 1, and the project record is written at once.
    if (CurrentProject != nullptr) {
        ProjectBytes()[LogCheckPageFlagOffset] =
            window->pcLogCheck.ActivePage() != &window->tsKlassisch ? 1 : 0;
        WriteCurrentProject();
    }
    if (caller != nullptr) {
        // The place is handed back in the same way. The bounds are returned in mode 0; a maximized
        // state is returned in any mode that has a caller.
        if (window->Handle()->isMaximized())
            caller->Handle()->setWindowState(Qt::WindowMaximized);
        else if (mode == 0)
            caller->SetBounds(window->Left(), window->Top(), window->Width(), window->Height());
        caller->Show();
    }
    // A result made from the main menu lives only while the window is open.
    if (mode != 1 && QsoFileHandle(1, 2) != nullptr) EraseQsoFile(1, 2);
    window.reset();
}

// ================= TLCEinstellung =================

TLCEinstellung::TLCEinstellung() {
    SetName("LCEinstellung");
    SetCaption("LogCheck");
    SetClientSize(520, 330);
    SetPosition(poDesktopCenter);
    lListe.SetCaption("Liste:");
    lListe.SetBounds(10, 10, 200, 18);
    lbListe.SetName("lbListe");
    lbListe.SetBounds(10, 30, 230, 250);
    lbListe.OnClick = BindEvent(this, &TLCEinstellung::lbListeClick);
    // The single-click handler runs first to select the entry. Loading follows when the load
    // button is visible, that is, when the dialog was opened for loading.
    lbListe.OnDblClick = [this](TObject*) {
        lbListeClick(this);
        if (btnLaden.Visible()) btnLadenClick(this);
    };
    lCaption2.SetName("lCaption2");
    lCaption2.SetCaption("Einstellung speichern unter:");
    lCaption2.SetBounds(260, 10, 250, 18);
    lName.SetCaption("Name");
    lName.SetBounds(260, 32, 80, 18);
    eName.SetName("eName");
    eName.SetBounds(260, 50, 250, 22);
    eName.SetMaxLength(50);
    // Typing a name enables the button in use. Clearing it again does not disable the button, so
    // btnSpeichernClick checks for a blank name itself.
    eName.OnChange = [this](TObject*) {
        const bool filled = !TrimWhite(eName.Text()).empty();
        if (btnSpeichern.Visible() && filled) btnSpeichern.SetEnabled(true);
        if (btnLaden.Visible() && filled) btnLaden.SetEnabled(true);
    };
    lBemerkung.SetCaption("Bemerkung");
    lBemerkung.SetBounds(260, 80, 80, 18);
    mBemerkung.SetName("mBemerkung");
    mBemerkung.SetBounds(260, 98, 250, 150);
    mBemerkung.SetMaxLength(200);
    const struct {
        TButton* Button;
        const char* Name;
        const char* Caption;
    } buttons[] = {{&btnLoeschen, "btnLoeschen", "L\xF6schen"},
                   {&btnSpeichern, "btnSpeichern", "Speichern"},
                   {&btnLaden, "btnLaden", "Laden"},
                   {&btnBeenden, "btnBeenden", "Beenden"}};
    int left = 10;
    for (const auto& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->SetBounds(left, 292, 118, 28);
        // At the start nothing is selected and no name is typed, so leaving is the one possible
        // action.
        b.Button->SetEnabled(b.Button == &btnBeenden);
        left += 126;
    }
    // Closing this way gives mrCancel, and btnLadenClick of the form then changes nothing.
    btnBeenden.SetModalResult(mrCancel);
    btnLoeschen.OnClick = BindEvent(this, &TLCEinstellung::btnLoeschenClick);
    btnSpeichern.OnClick = BindEvent(this, &TLCEinstellung::btnSpeichernClick);
    btnLaden.OnClick = BindEvent(this, &TLCEinstellung::btnLadenClick);
    // The file must be open before the names are read. It stays open for the life of the dialog
    // and is closed in the destructor.
    OpenLogCheckSettingsFile();
    ReloadList();
}

TLCEinstellung::~TLCEinstellung() {
    CloseLogCheckSettingsFile();
}

void TLCEinstellung::ReloadList() {
    lbListe.ClearItems();
    for (const std::string& name : LogCheckSettingNames())
        lbListe.AddItem(name);
}

// Shows name and remark of the selected setting. The query itself is not taken over until Laden is
// pressed.
void TLCEinstellung::lbListeClick(TObject*) {
    if (lbListe.ItemIndex() < 0) return;
    const std::string name = lbListe.Items()[static_cast<size_t>(lbListe.ItemIndex())];
    if (TrimWhite(name).empty()) return;
    // Enabled before the setting is read, so an entry that cannot be read can still be selected
    // for deletion.
    btnLoeschen.SetEnabled(true);
    btnSpeichern.SetEnabled(true);
    btnLaden.SetEnabled(true);
    TLogCheckSetting s;
    if (!ReadLogCheckSetting(name, s)) return;
    eName.SetText(name);
    mBemerkung.SetText(s.Remark);
}

// Stores the query that the caller put into Kind, Rows and Classic before showing the dialog. Both
// query forms are written, and Kind records which one is meant.
void TLCEinstellung::btnSpeichernClick(TObject*) {
    TLogCheckSetting s;
    s.Name = eName.Text();
    // A blank name saves nothing and leaves the dialog open.
    if (TrimWhite(s.Name).empty()) {
        ReloadList();
        return;
    }
    s.Remark = mBemerkung.Text();
    s.Kind = Kind;
    s.FreeQuery = Rows;
    s.Classic = Classic;
    SaveLogCheckSetting(s);
    ReloadList();
    SetModalResult(mrOk);
}

// Goes by the selected list entry, not by the text in the name field. The members are filled and
// mrOk is set after a successful read, so on mrOk the caller can rely on them.
void TLCEinstellung::btnLadenClick(TObject*) {
    if (lbListe.ItemIndex() < 0) return;
    const std::string name = lbListe.Items()[static_cast<size_t>(lbListe.ItemIndex())];
    TLogCheckSetting s;
    if (TrimWhite(name).empty() || !ReadLogCheckSetting(name, s)) return;
    Classic = s.Classic;
    Rows = s.FreeQuery;
    Kind = s.Kind;
    SetModalResult(mrOk);
}

// Removes the selected setting and keeps the dialog open. The name and remark are emptied because
// they described the deleted entry.
void TLCEinstellung::btnLoeschenClick(TObject*) {
    if (lbListe.ItemIndex() < 0) return;
    const std::string name = lbListe.Items()[static_cast<size_t>(lbListe.ItemIndex())];
    if (TrimWhite(name).empty()) return;
    DeleteLogCheckSetting(name);
    eName.SetText("");
    mBemerkung.SetText("");
    ReloadList();
}

// ================= TLogCalleaendern =================

TLogCalleaendern::TLogCalleaendern() {
    SetName("LogCalleaendern");
    SetCaption("alle Eintr\xE4ge \xE4ndern");
    SetClientSize(470, 250);
    SetPosition(poDesktopCenter);
    lFeld.SetCaption("Feld:");
    lFeld.SetBounds(10, 14, 80, 18);
    cbFeld.SetName("cbFeld");
    // An editable combo box, since the prompt set below is not one of its items.
    cbFeld.SetStyle(csDropDown);
    std::vector<std::string> items;
    for (const TLogCheckChangeField& f : LogCheckChangeFields())
        items.push_back(f.Text);
    // Sorted for display, so an item's position says nothing about its field number. cbFeldChange
    // therefore finds the field by its text.
    std::sort(items.begin(), items.end());
    cbFeld.SetItems(items);
    cbFeld.SetText("hier ausw\xE4hlen");
    cbFeld.SetBounds(100, 10, 265, 24);
    cbFeld.OnChange = BindEvent(this, &TLogCalleaendern::cbFeldChange);
    lWert.SetCaption("neuer Wert:");
    lWert.SetBounds(10, 48, 85, 18);
    eWert.SetName("eWert");
    eWert.SetBounds(100, 44, 265, 22);
    // Stays locked until cbFeldChange has recognised a field.
    eWert.SetEnabled(false);
    cbCallListe.SetName("cbCallListe");
    cbCallListe.SetCaption("jeweiligen Wert aus der Call-Liste holen");
    cbCallListe.SetBounds(100, 72, 320, 20);
    cbCallListe.Hide();
    btnAendern.SetName("btnAendern");
    btnAendern.SetCaption("\xC4nderungen durchf\xFChren");
    btnAendern.SetBounds(10, 104, 220, 28);
    btnAendern.OnClick = BindEvent(this, &TLogCalleaendern::btnAendernClick);
    btnLoeschen.SetName("btnLoeschen");
    btnLoeschen.SetCaption("alle Eintr\xE4ge der Liste aus dem Log l\xF6schen");
    btnLoeschen.SetBounds(10, 140, 300, 28);
    btnLoeschen.OnClick = BindEvent(this, &TLogCalleaendern::btnLoeschenClick);
    lSwl.SetCaption("SWL");
    lSwl.SetBounds(320, 182, 40, 18);
    btnRst.SetName("btnRst");
    btnRst.SetCaption("alle Eintr\xE4ge in RSTs nach WKD verschieben");
    btnRst.SetBounds(10, 176, 300, 28);
    btnRst.OnClick = BindEvent(this, &TLogCalleaendern::btnRstClick);
    // The action for SWL logbooks and its label appear together, and just for such a logbook.
    lSwl.SetVisible(SwlLogbookFlag());
    btnRst.SetVisible(SwlLogbookFlag());
    btnAbbrechen.SetName("btnAbbrechen");
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetBounds(370, 214, 90, 28);
    btnAbbrechen.SetModalResult(mrCancel);
    pbFortschritt.SetName("pbFortschritt");
    pbFortschritt.SetBounds(10, 220, 300, 16);
    pbFortschritt.SetMin(0);
    pbFortschritt.SetMax(500);
}

void TLogCalleaendern::cbFeldChange(TObject*) {
    // The text may be anything the user typed. A result of 0 counts as no field: the value edit is
    // locked, and btnAendernClick changes nothing.
    Field = LogCheckChangeFieldOf(cbFeld.Text());
    cbCallListe.Hide();
    if (LogCheckChangeFieldIsQsl(Field)) {
        // QSL fields hold one character, so the edit is limited and narrowed to match. For other
        // fields the length limit of 0 means no limit, and the full width returns.
        eWert.SetMaxLength(1);
        eWert.SetWidth(20);
    } else {
        eWert.SetMaxLength(0);
        eWert.SetWidth(265);
    }
    // For field 36 the value can also be taken from the call list, so the box is offered there. It
    // was hidden above, so changing to another field removes it.
    if (Field == 36) cbCallListe.Show();
    eWert.SetEnabled(Field != 0);
}

void TLogCalleaendern::btnAendernClick(TObject*) {
    pbFortschritt.SetPosition(0);
    // The box keeps its tick when it is hidden. Testing its visibility too prevents a tick made
    // for field 36 from applying to a field chosen later.
    if (Field != 0) ChangeListedQsos(Field, eWert.Text(), cbCallListe.Visible() && cbCallListe.Checked());
    pbFortschritt.SetPosition(500);
    SetModalResult(mrOk);
}

void TLogCalleaendern::btnLoeschenClick(TObject*) {
    // Works on the whole list, not on the selected row. btnAlleClick refreshes the list and its
    // count afterwards.
    DeleteAllListedQsos();
    SetModalResult(mrOk);
}

void TLogCalleaendern::btnRstClick(TObject*) {
    MoveListedRstToWkd();
    SetModalResult(mrOk);
}

// ================= TLogCeintragloeschen =================

TLogCeintragloeschen::TLogCeintragloeschen(const std::string& call, bool alsoFromLog) {
    SetName("LogCeintragloeschen");
    // Points to the open dialog until the destructor clears it. The dialog is a local variable in
    // btnLoeschenClick, so the pointer must not outlive it.
    Active = this;
    SetCaption("Eintrag l\xF6schen");
    SetClientSize(400, 150);
    SetPosition(poDesktopCenter);
    lCaption2.SetName("lCaption2");
    lCaption2.SetCaption("QSO " + call + " l\xF6schen?");
    lCaption2.Font().SetStyle(fsBold);
    lCaption2.SetBounds(10, 10, 380, 20);
    rbNurListe.SetName("rbNurListe");
    rbNurListe.SetCaption("Eintrag nur aus dieser Liste l\xF6schen");
    rbNurListe.SetBounds(10, 40, 380, 20);
    rbAuchLog.SetName("rbAuchLog");
    rbAuchLog.SetCaption("Eintrag aus dieser Liste und aus dem Log l\xF6schen");
    rbAuchLog.SetBounds(10, 66, 380, 20);
    // The two buttons switch each other off by hand. Each handler acts only when its own button is
    // on, so an event from a button being cleared does not clear the other one.
    rbNurListe.OnClick = [this](TObject*) {
        if (rbNurListe.Checked()) rbAuchLog.SetChecked(false);
    };
    rbAuchLog.OnClick = [this](TObject*) {
        if (rbAuchLog.Checked()) rbNurListe.SetChecked(false);
    };
    // Starts with the choice from the last confirmed deletion. The two values are opposites, so
    // exactly one button is on.
    rbAuchLog.SetChecked(alsoFromLog);
    rbNurListe.SetChecked(!alsoFromLog);
    btnOK.SetName("btnOK");
    btnOK.SetCaption("OK");
    btnOK.SetBounds(200, 110, 90, 28);
    btnOK.SetModalResult(mrOk);
    btnAbbrechen.SetName("btnAbbrechen");
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetBounds(300, 110, 90, 28);
    btnAbbrechen.SetModalResult(mrCancel);
}

TLogCeintragloeschen::~TLogCeintragloeschen() {
    Active = nullptr;
}
