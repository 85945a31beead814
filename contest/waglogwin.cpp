/*
 * Runs the logging window of the WAG contest: one log is opened, QSOs are typed in an entry line,
 * scored and added, with the log or the DX cluster below. TakeEntry moves the edits into the log
 * file's record buffer, FieldExit applies the rules of the field just left, SaveEntry adds the
 * record and PrepareNewQso starts the next one. File reads use the same buffer, so code that
 * searches or browses copies or guards the QSO under entry first. Board holds the score that
 * ShowScore draws. The constructor opens the files and the destructor closes them.
 */
#include "contest/waglogwin.h"

#include "components/globrout.h"
#include "components/lookhelpers.h"
#include "components/tagfields.h"
#include "contest/contestbrow.h"
#include "contest/contestdialogs.h"
#include "contest/contestmodule.h"
#include "contest/contestoutput.h"
#include "contest/wagbrowse.h"
#include "contest/wagclusterpage.h"
#include "contest/wagrate.h"
#include "contest/wagrateform.h"
#include "contest/wagrecount.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/callrec.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datawin/logbuchwahl.h"
#include "datawin/reparatur.h"
#include "engine/diskroom.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/beep.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"

#include "contest/wagkorr.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

// Set by the constructor and cleared by the destructor, but only if it still points at the window
// being destroyed, so a later window's pointer survives.
TContestLogWAG* ContestLogWAGWindow = nullptr;

namespace {

constexpr int32_t WagHelpTopic = 310110031;

// Each row is a caption with its field FieldOffset below it. A row needs 18 + 24 = 42 pixels and
// the rows stand 46 apart, so the first field ends at 64 and the next caption starts at 68.
constexpr int Row1 = 22;
constexpr int Row2 = 68;
constexpr int Row3 = 114;
constexpr int Row4 = 160;
constexpr int FieldOffset = 18;
constexpr int FieldHeight = 24;
// Must hold the last row: 160 + 18 + 24 = 202.
constexpr int EntryPanelHeight = 210;
constexpr int ButtonPanelHeight = 38;
// Right of the number and score columns, which end at 540 and 546.
constexpr int MultPanelLeft = 560;
constexpr int RadioHeight = 40;

// An unset character of a record may be a zero byte or a space; both count as empty.
bool IsBlank(char c) {
    return c == 0 || c == ' ';
}

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

// substr throws when the start lies behind the end of the text, so a short exchange such as "59"
// gives an empty part here instead.
std::string Part(const std::string& text, size_t from, size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

// The call files are searched by this part of the call, padded to ten characters, so a call with
// additions finds the same entry as the plain one.
std::string HomeCall(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    return home;
}

// Rounds to the nearest whole pixel, halves away from zero: 244.8 becomes 245.
int Round(double value) {
    return static_cast<int>(std::lround(value));
}

// The first character upper case, the rest lower case.
std::string Capitalised(const std::string& text) {
    // Lowering the whole text first makes the result independent of how it was typed: "hANS peter"
    // becomes "Hans peter". Later words stay lower case.
    std::string result = LowerCaseDe(TrimWhite(text));
    if (!result.empty()) result = UpperCaseDe(result.substr(0, 1)) + result.substr(1);
    return result;
}

// Zero, a blank and N in either case mean no; every other flag reads as yes.
std::string QslSentCaption(char flag) {
    return flag == 0 || flag == ' ' || flag == 'N' || flag == 'n' ? "&QSL senden: nein" : "&QSL senden: ja";
}

// The progress window of the renumbering and recount; a maximum below 0 closes it.
TContestProgressDisplay ProgressWindow;

// InstallWagContestLogWindow hands this to the score board as its progress hook, which is why it
// is a plain function with the window kept at file level.
void ShowWagProgress(const std::string& caption, int32_t position, int32_t maximum) {
    if (maximum < 0)
        ProgressWindow.Close();
    else
        ProgressWindow.Show(caption, position, maximum);
}

TColor CellColour(TWagCellLook look) {
    switch (look) {
    case TWagCellLook::New:
        return clRed;
    case TWagCellLook::Worked:
        return clGreen;
    default:
        return clGray;
    }
}

} // namespace

// ---- creation ----

TContestLogWAG::TContestLogWAG(TForm* owner, int32_t logNumber, char entrantKind)
    : TContestLogWindow(owner, logNumber, nullptr), EntrantKind(entrantKind) {
    // These calls fix the order of the controls among their neighbours and come before
    // BuildControls, which only names, places and binds them.
    PlaceControlsBefore(*this, lersts, {&lCall, &lcallname});
    PlaceControlsBefore(*this, leFreq,
                        {&eRSTs2, &lRSTs2, &lerstr, &eRSTr1, &lRSTr1, &eRSTr2, &lRSTr2, &leCall2, &eCall2,
                         &lCall2, &lewagcall, &ewagcall});
    // The counters stand in the window's own order too.
    PlaceControlsBefore(*this, leqso,
                        {&lenter, &leNummer, &lNummer, &lQSLs, &lePunkte, &lPunkte, &lemulti, &lmulti});
    PlaceControlsBefore(*this, panelButtons, {&listband});
    PlaceControlsBefore(*this, btnHilfe, {&btnauswertung});
    PlaceControlsBefore(*this, PanelUnten, {&BrowCluster});
    PlaceControlsBefore(*this, btnBandliste, {&radiounten});
    SetName("ContestLogWAG");
    SetClientSize(1200, 780);
    SetKeyPreview(true);
    ContestLogWAGWindow = this;
    // The board needs the entrant kind before DoCreate, because that fires FormCreate, which
    // already renumbers and totals the log by it. For the same reason the controls are built and
    // the events bound first.
    Board.EntrantKind = entrantKind;
    BuildControls();
    OnCreate = BindEvent(this, &TContestLogWAG::FormCreate);
    OnShow = BindEvent(this, &TContestLogWAG::FormShow);
    OnResize = BindEvent(this, &TContestLogWAG::FormResize);
    OnKeyDown = BindEvent(this, &TContestLogWAG::FormKeyDown);
    DoCreate();
}

// Sets up the names, limits and handlers once for all entrant kinds. The places and visibility of
// the entry fields come later from LayoutEntryLine, when the log header has been read.
void TContestLogWAG::BuildControls() {
    BuildContestSideStrip(Frame(), BindEvent(this, &TContestLogWAG::btnendeClick), 700);
    // Leaving the product label over the strip takes its underline away.
    Image2.OnMouseEnter = [this](TObject*) {
        lCopyright.Font().SetStyle(lCopyright.Font().Style() & ~fsUnderline);
    };

    // ---- evaluation ----
    panelauswertung.SetName("panelauswertung");
    panelauswertung.SetBounds(10, 40, 200, 230);
    SetUpContestScoreHeads({&lAuswTitel, &lAuswQso, &lAuswMulti, &lAuswPunkte}, {6, 56, 100, 144});
    // The panel stands on the window's navy.
    for (TLabel* head : {&lAuswTitel, &lAuswQso, &lAuswMulti, &lAuswPunkte})
        head->Font().SetColor(clSilver);
    // The labels are stored row by row, so the cell of a row and column is BandTable[row * 4 +
    // column], which ShowBandTable relies on. Row 1, column 2 is element 6, at left 44 + 44 = 88
    // and top 26 + 18 = 44.
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            auto label = std::make_unique<TLabel>(&panelauswertung);
            label->SetTag(ContestScoreTag);
            label->SetBounds(column == 0 ? 6 : 44 + 44 * (column - 1), 26 + 18 * row, column == 0 ? 46 : 42, 16);
            label->SetTransparent(false);
            label->SetColor(clSilver);
            // The row names come from WagBands, so the table, the band list and the board's slots
            // must keep one band order.
            if (column == 0) label->SetCaption(std::string(WagBands[row] == 'b'   ? "80 m"
                                                           : WagBands[row] == 'c' ? "40 m"
                                                           : WagBands[row] == 'e' ? "20 m"
                                                           : WagBands[row] == 'g' ? "15 m"
                                                                                  : "10 m"));
            BandTable.push_back(std::move(label));
        }
    }
    TLabel* totals[] = {&lSumQso, &lSumMulti, &lSumPunkte, &lScore};
    const char* totalNames[] = {"lSumQso", "lSumMulti", "lSumPunkte", "lScore"};
    for (int i = 0; i < 4; ++i) {
        totals[i]->SetName(totalNames[i]);
        totals[i]->SetTag(ContestScoreTag);
        totals[i]->SetBounds(6, 126 + 22 * i, 188, 18);
        totals[i]->Font().SetStyle(fsBold);
        totals[i]->Font().SetColor(clSilver);
    }
    lScore.Font().SetColor(clRed);

    // ---- log panel ----
    BuildContestPanels(Frame(), 760, EntryPanelHeight, ButtonPanelHeight,
                       BindEvent(this, &TContestLogWAG::panelEingabeClick),
                       BindEvent(this, &TContestLogWAG::panelButtonsResize));

    // Entry fields and their captions.
    struct TEditDef {
        // A null Caption marks the second half of a two-part exchange: it shares the caption of
        // the first half, which CaptionOf looks up.
        TkdEdit* Edit;
        TLabel* Caption;
        const char* Name;
        const char* CaptionText;
        int Limit;
    };
    const TEditDef edits[] = {
        {&eCall, &leCall, "eCall", "Call", 14},       {&eRSTs1, &lersts, "eRSTs1", "RSTs", 3},
        {&eRSTs2, nullptr, "eRSTs2", "", 6},          {&eRSTr1, &lerstr, "eRSTr1", "RSTr", 3},
        {&eRSTr2, nullptr, "eRSTr2", "", 6},          {&ewagcall, &lewagcall, "ewagcall", "Eingabe", 35},
        {&eCall2, &leCall2, "eCall2", "Call 2", 14},  {&eDatum, &leDatum, "eDatum", "Datum", 10},
        {&ezeit, &lezeit, "ezeit", "UTC", 14},        {&eFreq, &leFreq, "eFreq", "Freq.", 10},
        {&eName, &leName, "eName", "Name", 25},       {&eQTH, &leQTH, "eQTH", "QTH", 25},
    };
    for (const TEditDef& e : edits) {
        // A copy of the pointer, because the hover handler keeps it after the loop has moved on.
        TkdEdit* edit = e.Edit;
        SetUpContestEdit(*edit, e.Name, e.Limit, e.Caption, e.CaptionText);
        // The old hover colour is taken back first, so at most the caption under the mouse is lit.
        // The handler asks CaptionOf instead of the table, so that the fields without a caption of
        // their own light the shared one.
        const auto hover = [this, edit](TObject*) {
            ResetCaptionHover();
            HoverContestCaption(CaptionOf(edit), *edit);
        };
        if (e.Caption != nullptr) e.Caption->OnMouseEnter = hover;
        edit->OnMouseEnter = hover;
        edit->OnEnter = BindEvent(this, &TContestLogWAG::eCallEnter);
        edit->OnExit = BindEvent(this, &TContestLogWAG::eCallExit);
        // The single field has no key handler of its own: Enter there does nothing.
        if (edit != &ewagcall) edit->OnKeyDown = BindEvent(this, &TContestLogWAG::eCallKeyDown);
        // Name and QTH keep the case as typed; TakeEntry capitalises them when it reads them.
        if (edit != &eName && edit != &eQTH)
            edit->OnKeyPress = [](TObject*, char& key) { key = UpperCaseDe(std::string(1, key))[0]; };
    }
    // Replaces the key handler set in the loop above, so it has to come after it. A typed 0
    // becomes the slashed zero when the field uses it; any other key becomes upper case.
    for (TkdEdit* edit : {&eCall, &eCall2}) {
        SetUpContestCallField(*edit, SlashedZeroOption);
        edit->OnKeyPress = [edit](TObject*, char& key) {
            key = key == '0' && edit->SlashedZero ? ContestSlashedZero : UpperCaseDe(std::string(1, key))[0];
        };
    }
    // Also replaces the general handler. A space becomes key 0, which drops the key press, so no
    // blank gets into the received report or part by typing.
    for (TkdEdit* edit : {&eRSTr1, &eRSTr2}) {
        edit->OnKeyPress = [](TObject*, char& key) {
            key = key == ' ' ? 0 : UpperCaseDe(std::string(1, key))[0];
        };
    }
    eFreq.SetDataType(dtSingle);
    eFreq.SetPictureMask("#####,####");

    SetUpEntryLabels({lcallname, lRSTs2, lRSTr1, leNummer, lNummer, lQSLs, lenter, panelmulties}, "QSO",
                     BindEvent(this, &TContestLogWAG::lQSLsClick),
                     {{&lCall, "lCall", "", ContestValueTag},
                      {&lRSTr2, "lRSTr2", "", ContestValueTag},
                      {&lCall2, "lCall2", "", ContestValueTag},
                      {&lbandzeit, "lbandzeit", "", ContestValueTag},
                      {&leBandzeit, "leBandzeit", "im Band:", 0}});
    lcallname.Font().SetSize(9);

    // listbandDblClick uses the row number as an index into WagBands, so the rows must stay in
    // that order.
    listband.SetName("listband");
    listband.Hide();
    for (const char* row : {"80 m", "40 m", "20 m", "15 m", "10 m"})
        listband.AddItem(row);
    listband.OnDblClick = BindEvent(this, &TContestLogWAG::listbandDblClick);
    listband.OnKeyDown = BindEvent(this, &TContestLogWAG::listbandKeyDown);

    // ---- tool buttons ----
    const TContestButtonDef evaluation{&btnauswertung, "btnauswertung", "Auswertung [F11]",
                                       BindEvent(this, &TContestLogWAG::btnAuswertungClick), 126};
    PlaceToolButtons(60, 84, 116, &evaluation, true);
    BuildOwnCallLabels(Frame(), 130, clWhite, clGray, clNavy);
    btndefault.SetBounds(0, 0, 1, 1);

    // ---- lower area ----
    BuildContestListArea(
        Frame(), [this] { BrowEnter(); }, true);
    // The two browsers have separate callbacks, since they show different data: Brow the log and
    // BrowCluster the cluster page. Both switch the window to list mode when they take the focus.
    Brow.OnBuildRow = BindEvent(this, &TContestLogWAG::BrowBuildRow);
    Brow.OnSetHeaderFooter = BindEvent(this, &TContestLogWAG::BrowSetHeaderFooter);
    Brow.OnInitSortList = BindEvent(this, &TContestLogWAG::BrowInitSortList);
    Brow.OnSortList2Key = [this](int i, std::string& lo, std::string& hi) { return BrowSortList2Key(i, lo, hi); };
    Brow.OnBrowColWidths = [this](int column) { return BrowBrowColWidths(column); };
    Brow.OnBrowDoppelKlick = BindEvent(this, &TContestLogWAG::BrowBrowDoppelKlick);
    // Enter on a row changes its QSO, as the change button "[ET]" promises; the list taking the focus
    // is list mode.
    Brow.OnBrowEnter = BindEvent(this, &TContestLogWAG::BrowBrowDoppelKlick);
    Brow.Grid.OnEnter = [this](TObject*) { BrowEnter(); };
    Brow.OnDatensatz_Loeschen = [this] { return BrowDatensatz_Loeschen(); };
    BrowCluster.SetName("BrowCluster");
    BrowCluster.NoDrag = true;
    BrowCluster.Hide();
    BrowCluster.OnBuildRow = BindEvent(this, &TContestLogWAG::BrowClusterBuildRow);
    BrowCluster.OnSetHeaderFooter = BindEvent(this, &TContestLogWAG::BrowClusterSetHeaderFooter);
    BrowCluster.OnInitSortList = BindEvent(this, &TContestLogWAG::BrowClusterInitSortList);
    BrowCluster.OnSortList2Key = [this](int i, std::string& lo, std::string& hi) {
        return BrowClusterSortList2Key(i, lo, hi);
    };
    BrowCluster.OnBrowColWidths = [this](int column) { return BrowClusterBrowColWidths(column); };
    BrowCluster.OnBrowEnter = BindEvent(this, &TContestLogWAG::BrowEnter);
    BrowCluster.OnExit = [this](TObject*) { BrowClusterExit(); };

    radiounten.SetName("radiounten");
    radiounten.SetCaption("unten darstellen:");
    radiounten.SetColumns(2);
    radiounten.SetItems({"Logbuch", "DX-Cluster"});
    radiounten.SetBounds(4, 0, 220, RadioHeight);
    radiounten.SetItemIndex(0);
    radiounten.OnClick = BindEvent(this, &TContestLogWAG::radiountenClick);
    radiounten.OnEnter = [this](TObject*) { BrowEnter(); };
    // Right of the choice between log and cluster.
    PlaceListButtons(234, 8);
    struct TSpeedDef {
        TSpeedButton* Button;
        const char* Name;
        const char* Caption;
        void (TContestLogWAG::*Click)(TObject*);
        int Left;
    };
    // btnStop and btnStart get the same place at 580, so showing both at once would put one over
    // the other.
    const TSpeedDef clusterButtons[] = {
        {&btnDXSpot, "btnDXSpot", "DX-Spot [F3]", &TContestLogWAG::btnDXSpotClick, 234},
        {&btnTX, "btnTX", "TX [F6]", &TContestLogWAG::btnTXClick, 348},
        {&btnMonitor, "btnMonitor", "Monitor [F9]", &TContestLogWAG::btnMonitorClick, 462},
        {&btnStop, "btnStop", "Pause", &TContestLogWAG::btnStopClick, 580},
        {&btnStart, "btnStart", "Weiter", &TContestLogWAG::btnStartClick, 580},
    };
    for (const TSpeedDef& b : clusterButtons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->SetBounds(b.Left, 8, 110, 28);
        b.Button->OnClick = BindEvent(this, b.Click);
        b.Button->Hide();
    }
    // Speed buttons of one group release each other when one is pressed. Pause and Weiter have
    // groups of their own, so they do not release the three others.
    for (TSpeedButton* b : {&btnDXSpot, &btnTX, &btnMonitor})
        b->SetGroupIndex(1);
    btnStop.SetGroupIndex(2);
    btnStart.SetGroupIndex(3);
    // Lets the button come up again although it is the only one in its group.
    btnStart.SetAllowAllUp(true);
    panelclustertext.SetName("panelclustertext");
    panelclustertext.SetBevelOuter(bvNone);
    panelclustertext.SetBounds(0, RadioHeight + 1, 970, 30);
    panelclustertext.OnClick = [this](TObject*) { BrowEnter(); };
    panelclustertext.OnResize = BindEvent(this, &TContestLogWAG::panelclustertextResize);
    panelclustertext.Hide();
    lclustertext.SetName("lclustertext");
    lclustertext.SetCaption("Eingabe Text oder TNC-Kdo.:");
    lclustertext.SetBounds(8, 7, 190, 16);
    lclustertext.OnClick = [this](TObject*) { BrowEnter(); };
    eclustertext.SetName("eclustertext");
    eclustertext.Font().SetName("Courier New");
    eclustertext.SetBounds(200, 3, 600, 24);
    eclustertext.OnKeyDown = BindEvent(this, &TContestLogWAG::eclustertextKeyDown);
    eclustertext.OnEnter = [this](TObject*) { BrowEnter(); };
    btnClustertextsenden.SetName("btnClustertextsenden");
    btnClustertextsenden.SetCaption("absenden");
    btnClustertextsenden.SetBounds(820, 2, 90, 26);
    btnClustertextsenden.OnClick = BindEvent(this, &TContestLogWAG::btnClustertextsendenClick);

    // The timer may tick before the log is open; its handler returns until Opened is set.
    timerzeit.SetInterval(1000);
    timerzeit.OnTimer = BindEvent(this, &TContestLogWAG::timerzeitTimer);
}

// The timer stops first because its handler writes the date and time into the entry. The column
// widths are saved before the browsers are hidden, and the log is renumbered before its file is
// closed, since RenumberLog works on that file.
TContestLogWAG::~TContestLogWAG() {
    timerzeit.SetEnabled(false);
    // 1. the cluster options as they were; the link goes unless it is to be kept
    WagClusterServices.KeepLink = SavedKeepLink;
    WagClusterServices.AutoConnect = SavedAutoConnect;
    if (ClusterOpened) SaveClusterColumnWidths();
    if (!WagClusterServices.KeepLink && ClusterOpened && WagClusterServices.Disconnect != nullptr)
        WagClusterServices.Disconnect();
    if (Opened) {
        // In list mode the entry was kept aside; the window leaves that state before anything is
        // closed.
        RestoreEntry();
        // 2. the column widths of the log browser
        SaveLogColumnWidths();
        Brow.Hide();
        BrowCluster.Hide();
    }
    // 3. the module window again
    if (FOwner != nullptr && FOwnerWasVisible) FOwner->Show();
    if (Opened) {
        // 4. the per-band totals into the header
        if (OpenContestHeaderFile()) {
            // Index 3 finds the header by log number. The totals are written only when it was
            // found, as an update would otherwise hit whatever record is in the buffer.
            ContestHeaderFile->ReadFind(3, LongToKey5(LogNumber));
            if (DbShellStatus == 0) {
                Board.StoreTotalsInHeader(ContestHeaderRec());
                ContestHeaderFile->UpdateRecord();
            }
            CloseContestHeaderFile();
        }
        // 5. the log renumbered once more and closed
        CloseContestCallFile();
        Board.RenumberLog();
        CloseContestQsoFile();
    }
    if (ContestLogWAGWindow == this) ContestLogWAGWindow = nullptr;
}

// The steps build on each other: the header decides mode and layout, the open log is needed for
// marks and totals, and the multiplier cells must exist before anything shows the score. If the
// log cannot be opened, the method stops after step 1, and the methods that touch the entry return
// at their test of Opened.
void TContestLogWAG::FormCreate(TObject*) {
    // 1. the cluster options of the start
    SavedKeepLink = WagClusterServices.KeepLink;
    SavedAutoConnect = WagClusterServices.AutoConnect;
    ApplyColourScheme(*this);
    LastQsoDate = -1;
    // A status of 0 means found. Without a header record, Header keeps the values it had.
    if (ContestHeaderFile != nullptr) {
        ContestHeaderFile->ReadFind(3, LongToKey5(LogNumber));
        if (DbShellStatus == 0) Header = ContestHeaderRec();
    }
    // 2. the log's QSO file; QSY entries never carry a prefix
    if (!TakeOpenedLog(OpenContestQsoFile(LogNumber))) return;
    // A filled QsyBand marks a band change entry rather than a QSO. Records are rewritten only
    // where a prefix is present, so a log already in order is just read through.
    TDbFile& log = *ContestLogFile;
    log.ReadFirst(1);
    while (DbShellStatus == 0) {
        TContestQsoRec& r = ContestQsoRec();
        if (!IsBlank(r.QsyBand) && !FieldStr(r.DxccPrefix).empty()) {
            SetFieldStr(r.DxccPrefix, "");
            log.UpdateRecord();
        }
        log.ReadNext(1);
    }
    // 3. a log without multiplier marks gets them
    log.ReadLast(19);
    // Looks at the last record of index 19: if even that one has no Mult1, the log counts as
    // unmarked. An empty log gives a status other than 0 and so counts as unmarked too. The result
    // is kept now because opening the call file may change the buffer and the status.
    const bool marked = DbShellStatus == 0 && !TrimWhite(FieldStr(ContestQsoRec().Mult1)).empty();
    OpenContestCallFile();
    if (!marked) Board.RenumberLog();
    // 4. captions
    SetCaption(Cut(OwnCall + "  ", 19) + LangStr("Logbuch", "Logbook") + " (Contest : " +
               FieldStr(Header.LogName) + " )");
    lContestCaption.SetCaption("Contest-Logbuch");
    // 5. band and mode
    log.ClearRecord();
    // Only a starting value; step 11 may replace the band by that of the last QSO.
    Board.CurrentBand = 'b';
    Board.CurrentMode = Header.StartSsb != 0 ? "SSB" : "CW";
    // Categories 1 and 2 are CW whatever the header says about the start. The mode button is
    // hidden for them below, and btnModeClick tests that button, so the mode cannot change by key
    // either.
    if (Header.Category == 1 || Header.Category == 2) Board.CurrentMode = "CW";
    CurrentBandText = BandCodeToText(Board.CurrentBand, false);
    // 6. single-field mode
    SingleFieldMode = Header.OneFieldEntry != 0;
    // 7. the log browser
    BindLogBrowser();
    BandStartTime = UtcNowSeconds();
    // 8. the status text
    log.ClearRecord();
    // -1 stands for "not given". It matters most for the time, where 0 is midnight and would be
    // shown and accepted.
    ContestQsoRec().QsoDate = -1;
    ContestQsoRec().QsoTime = -1;
    // In single-field mode this line is free for messages, such as the one from
    // ReportUnknownPrefix.
    StatusText = SingleFieldMode ? std::string() : LangStr("<ET> = speichern als", "<ET> = save as");
    // 9. the entry line for the entrant kind
    LayoutEntryLine();
    // 10. the multiplier cells
    CreateMultCells();
    // 11. the totals; a log whose last QSO is on another band reopens on that band
    Board.RebuildTotals(true);
    // LastLogBand comes from the RebuildTotals call just above, so the order matters. A log that
    // ends on 40 m gives 'c' here, which differs from the starting 'b', and the totals are built
    // again for 'c'. Bands without a WAG slot have index 0 and leave the start band as it is.
    if (Board.LastLogBand != 0 && Board.LastLogBand != Board.CurrentBand && WagBandIndex(Board.LastLogBand) != 0) {
        Board.CurrentBand = Board.LastLogBand;
        CurrentBandText = BandCodeToText(Board.CurrentBand, false);
        Board.RebuildTotals(false);
    }
    // 12. the browser on the last entry of the band
    ListToLastRow();
    // 13. the rest
    log.ClearRecord();
    // Moving the browser may have read a log record into the buffer, so the empty entry is set up
    // again.
    ContestQsoRec().QsoDate = -1;
    ContestQsoRec().QsoTime = -1;
    btnMode.SetVisible(!(Header.Category == 1 || Header.Category == 2));
    const std::string own = SlashZeros(OwnCall);
    for (TLabel* label : {&lglobcall1, &lglobcall2, &lglobcall3})
        label->SetCaption(own);
    // Taken after LayoutEntryLine has placed the fields. btnNameqthClick works from this value,
    // not from the present top, so switching back and forth does not make the row drift.
    FCallTop = eCall.Top();
    FFreqTop = eFreq.Top();
    timerzeitTimer(this);
    SetEntryMode(true);
}

void TContestLogWAG::BindLogBrowser() {
    OpenContestLogBrowser(Brow, 4, true);
}

// Every field gets its place, used or not, and the second half of the method decides what is
// visible. Fields of different entrant kinds share a spot: the received report and the listener's
// second call both start at 306, so they must not be visible together.
void TContestLogWAG::LayoutEntryLine() {
    const bool german = EntrantKind == WagGermanEntrant;
    const bool listener = EntrantKind == WagListener;
    auto place = [](TLabel* caption, TControl& field, int left, int row, int width) {
        // Narrow fields would cut their captions, so a caption is at least 50 wide: the 44 pixel
        // report field gets a caption of 50.
        if (caption != nullptr) caption->SetBounds(left, row, std::max(width, 50), 17);
        field.SetBounds(left, row + FieldOffset, width, FieldHeight);
    };
    // Puts the read-only label where the edit stands, two pixels in to line up with its text. It
    // reads the edit's position, so the edit must be placed first.
    auto valueAt = [](TLabel& label, const TControl& field) {
        label.SetBounds(field.Left() + 2, field.Top() + 2, field.Width(), 20);
    };
    place(&leCall, eCall, 8, Row1, 150);
    valueAt(lCall, eCall);
    lcallname.SetBounds(8, Row1 + FieldOffset + FieldHeight + 2, 300, 16);
    place(&lersts, eRSTs1, 168, Row1, 44);
    place(nullptr, eRSTs2, 216, Row1, 80);
    valueAt(lRSTs1, eRSTs1);
    valueAt(lRSTs2, eRSTs2);
    place(&lerstr, eRSTr1, 306, Row1, 44);
    place(nullptr, eRSTr2, 354, Row1, 80);
    valueAt(lRSTr1, eRSTr1);
    valueAt(lRSTr2, eRSTr2);
    // The listener has no received exchange: the partner's call takes its place.
    place(&leCall2, eCall2, 306, Row1, 150);
    valueAt(lCall2, eCall2);
    place(&lewagcall, ewagcall, 8, Row2 + 8, 430);
    place(&leFreq, eFreq, 8, Row3, 110);
    place(&leName, eName, 126, Row3, 150);
    place(&leQTH, eQTH, 284, Row3, 150);
    place(&leDatum, eDatum, 8, Row4, 110);
    valueAt(lDatum, eDatum);
    place(&lezeit, ezeit, 126, Row4, 90);
    valueAt(lZeit, ezeit);
    leMode.SetBounds(224, Row4, 50, 17);
    lMode.SetBounds(224, Row4 + FieldOffset + 2, 50, 20);
    leband.SetBounds(280, Row4, 60, 17);
    lband.SetBounds(280, Row4 + FieldOffset + 2, 60, 20);
    // From the band column to the number: "<ET> = speichern als" needs all of it.
    lenter.SetBounds(342, Row4 + FieldOffset + 4, 136, 16);
    FitStatusText();
    lNummer.SetBounds(480, Row4 + FieldOffset + 2, 60, 20);
    leNummer.SetBounds(480, Row4, 60, 17);
    lQSLs.SetBounds(346, Row4 - 2, 130, 17);
    lePunkte.SetBounds(446, Row1, 100, 17);
    lPunkte.SetBounds(446, Row1 + FieldOffset + 2, 100, 20);
    lemulti.SetBounds(446, Row2 - 10, 100, 17);
    lmulti.SetBounds(446, Row2 - 10 + FieldOffset + 2, 100, 20);
    leqso.SetBounds(446, Row3 - 20, 100, 17);
    lqso.SetBounds(446, Row3 - 20 + FieldOffset + 2, 100, 20);
    // Opens just above the band value: from 68 it is 160 - 68 + 18 = 110 high and ends at 178,
    // while the value starts at 180.
    listband.SetBounds(280, Row2, 70, Row4 - Row2 + FieldOffset);

    // Which fields are typed and which only shown.
    const bool sentReport = Header.RstSentEditable != 0 && !(listener && SingleFieldMode);
    // The header decides whether a report may be changed at all; in single-field mode the exchange
    // is typed in the one field, so the reports are only shown.
    const bool rcvdReport = Header.RstRcvdEditable != 0 && !SingleFieldMode;
    eCall.SetVisible(!SingleFieldMode);
    lCall.SetVisible(SingleFieldMode);
    leCall.SetCaption(listener ? (SingleFieldMode ? "DL-CALL" : "DL-Call") : "Call");
    // Together with sentReport, this leaves the sent report as an edit only outside single-field
    // mode. The label is shown exactly when the edit is not.
    eRSTs1.SetVisible(sentReport && !(SingleFieldMode && !listener));
    lRSTs1.SetVisible(!eRSTs1.Visible());
    // Only the listener types this part, because it is what was heard. For the others WagSentPart
    // makes it and it is just displayed.
    eRSTs2.SetVisible(listener && !SingleFieldMode);
    lRSTs2.SetVisible(!eRSTs2.Visible());
    lersts.SetCaption(listener ? "# RST" : "RSTs");
    eRSTr1.SetVisible(!listener && rcvdReport);
    lRSTr1.SetVisible(!listener && !eRSTr1.Visible());
    eRSTr2.SetVisible(!listener && !SingleFieldMode);
    lRSTr2.SetVisible(!listener && !eRSTr2.Visible());
    lerstr.SetVisible(!listener);
    eCall2.SetVisible(listener && !SingleFieldMode);
    lCall2.SetVisible(listener && SingleFieldMode);
    leCall2.SetVisible(listener);
    ewagcall.SetVisible(SingleFieldMode);
    lewagcall.SetVisible(SingleFieldMode);
    ShowClockFields(Header);
    lQSLs.SetVisible(german);
    // The listener records no name or QTH, so the button goes and the correction button takes its
    // place.
    btnNameqth.SetVisible(!listener);
    if (listener) btnKorrektur.SetLeft(btnNameqth.Left());
    lenter.SetVisible(!SingleFieldMode);
}

// A German entrant gets 11 x 9 = 99 cells for countries, the others 13 x 2 = 26 for districts.
// ShowMultCells uses the cell number as index into the board's arrays, so the grid must not grow
// beyond them.
void TContestLogWAG::CreateMultCells() {
    const bool german = EntrantKind == WagGermanEntrant;
    const int columns = german ? 11 : 13;
    const int rows = german ? 9 : 2;
    const int width = german ? 36 : 28;
    const int height = german ? 18 : 26;
    BuildContestMultCells(
        panelmulties,
        {MultPanelLeft, 6, columns, rows, width, height, 3, 10, german ? " ." : ".", ContestFixedTag, false},
        MultCells);
    // The band time on one line under the cells: beside the score column it would cover their first row.
    const int below = panelmulties.Top() + panelmulties.Height() + 2;
    leBandzeit.SetBounds(MultPanelLeft, below, 56, 17);
    lbandzeit.SetBounds(MultPanelLeft + 56, below - 2, 100, 20);
}

// A label cuts what passes its right edge: with a wider font than the one the line was laid out
// for, the status text gets smaller until it fits its room before the number.
void TContestLogWAG::FitStatusText() {
    // Takes the status text as Latin-1, one byte for each character, so that umlauts are measured
    // as they are drawn.
    const QString text = QString::fromLatin1(StatusText.c_str());
    const int room = lenter.Width();
    // Stops at size 6 even if the text is still too wide, so the loop ends for any text. The size
    // only goes down here; a shorter text later does not raise it again.
    while (lenter.Font().Size() > 6 &&
           QFontMetrics(lenter.Font().ToQFont()).horizontalAdvance(text) > room)
        lenter.Font().SetSize(lenter.Font().Size() - 1);
}

// ---- showing the window ----

void TContestLogWAG::FormShow(TObject*) {
    // Laid out once before the test, because the panel's width is part of the condition, and once
    // more below with the new factor.
    FormResize(this);
    const int screen = ScreenWidth();
    if (screen < 1000 && screen + 20 < panelContLog.Width() + 170) {
        // The contents shrink to the screen: the edits, pictures and panels with the factor.
        ScaleFactor = static_cast<double>(screen - 170) / std::max(panelContLog.Width(), 1);
        Scaled = true;
        // Only the edits are changed here; FormResize applies ScaleFactor to the panels. With a
        // panel of 900 on a screen of 800 the factor is (800 - 170) / 900 = 0.7, so an edit 150
        // wide becomes 105.
        for (TControl* child : Components()) {
            if (dynamic_cast<TkdEdit*>(child) == nullptr) continue;
            child->SetBounds(Round(child->Left() * ScaleFactor), Round(child->Top() * ScaleFactor),
                             Round(child->Width() * ScaleFactor), Round(child->Height() * ScaleFactor));
            if (child->Font().Size() > 8) child->Font().SetSize(8);
        }
    }
    FormResize(this);
    // Fits the entry line sideways so that it ends with the multiplier cells 20 pixels inside the
    // panel. If they end at 980 and the panel is 800 wide, the factor is 800 / 1000 = 0.8. Tops
    // and heights stay, labels are moved but not narrowed, and the cell panel itself is left out.
    if (screen > 800 && screen < 1100) {
        const double factor = static_cast<double>(panelContLog.Width()) /
                              std::max(panelmulties.Left() + panelmulties.Width() + 20, 1);
        for (TControl* child : Components()) {
            if (child->Parent() != &panelEingabe || child == &panelmulties) continue;
            if (dynamic_cast<TkdEdit*>(child) != nullptr)
                child->SetBounds(Round(child->Left() * factor), child->Top(), Round(child->Width() * factor),
                                 child->Height());
            else if (dynamic_cast<TLabel*>(child) != nullptr)
                child->SetLeft(Round(child->Left() * factor));
        }
    }
    if (FOwner != nullptr && FOwner->Visible()) {
        // The destructor shows the owner again only if this was set, so an owner that was hidden
        // before stays hidden.
        FOwnerWasVisible = true;
        FOwner->Hide();
    }
    ShowScore();
    // The first field depends on the entry mode: the call, or the single field where the call is
    // only shown.
    if (eCall.Visible())
        eCall.SetFocus();
    else if (ewagcall.Visible())
        ewagcall.SetFocus();
}

void TContestLogWAG::FormResize(TObject*) {
    const TWagEntryBufferGuard guard;
    // ScaleFactor stays 0 until FormShow needs it, and the window is already laid out before that.
    const double f = ScaleFactor > 0 ? ScaleFactor : 1.0;
    const int clientHeight = ClientHeight();
    // 1. the product label at the bottom
    PlaceContestSideStrip(Frame(), f);
    // 2. widths by screen
    const int screen = ScreenWidth();
    SizeContestLogPanel(Frame(), screen, Round(220 * f), std::max(screen - Round(270 * f), 400));
    // 3. height
    panelContLog.SetHeight(std::max(clientHeight - panelContLog.Top() - Round(10 * f), 100));
    // 4. tall windows: the log panel below the menu label
    if (Height() > 700) {
        // The panel first fills the height below the menu label, then is cut so that as much stays
        // free below as above. With a client height of 780 and a menu bottom of 100 that is 670 at
        // first, then 780 - 200 = 580.
        const int menuBottom = MenueBeenden.Top() + MenueBeenden.Height();
        panelContLog.SetTop(menuBottom);
        panelContLog.SetHeight(std::max(clientHeight - panelContLog.Top() - Round(10 * f), 100));
        const int room = clientHeight - 2 * menuBottom;
        if (room < panelContLog.Height()) panelContLog.SetHeight(std::max(room, 100));
        // panelEingabe's top is relative to the log panel, so both are added to line the score
        // panel up with the entry panel.
        panelauswertung.SetTop(panelContLog.Top() + panelEingabe.Top());
    }
    // 5. the entry strip as wide as the log panel; the bottom bar has room for the cluster's text line
    const int bottom = panelclustertext.Visible() ? RadioHeight + 1 + panelclustertext.Height() + 1 : RadioHeight + 1;
    // The bar at the bottom is 41 high, or 72 while the cluster's 30 pixel text line is shown.
    LayoutContestLogArea(Frame(), bottom);
    panelclustertext.SetWidth(panelContLog.Width());
    // The cluster browser uses the space between the 24 pixel heading and the bottom bar, but
    // never less than 40.
    BrowCluster.SetBounds(0, 24, panelContLog.Width(), std::max(panelLog.Height() - 24 - bottom, 40));
}

void TContestLogWAG::panelButtonsResize(TObject*) {
    AlignContestButtonRow(Frame(), {&btnauswertung, &btnCallsuche});
}

void TContestLogWAG::btnendeClick(TObject*) {
    Close();
}

// ---- the entry line ----

std::vector<TkdEdit*> TContestLogWAG::EntryFields() {
    // The tab order of the entry panel.
    return {&eCall, &eRSTs1, &eRSTs2, &eRSTr1, &eRSTr2, &ewagcall, &eCall2, &eDatum, &ezeit, &eFreq, &eName, &eQTH};
}

// Both halves of a two-part exchange answer with the same caption. An unknown field or a null
// pointer gives null, so callers must test the result.
TLabel* TContestLogWAG::CaptionOf(const TControl* field) {
    if (field == &eCall) return &leCall;
    if (field == &eRSTs1 || field == &eRSTs2) return &lersts;
    if (field == &eRSTr1 || field == &eRSTr2) return &lerstr;
    if (field == &ewagcall) return &lewagcall;
    if (field == &eCall2) return &leCall2;
    if (field == &eDatum) return &leDatum;
    if (field == &ezeit) return &lezeit;
    if (field == &eFreq) return &leFreq;
    if (field == &eName) return &leName;
    if (field == &eQTH) return &leQTH;
    return nullptr;
}

// Only fills the three members; PrepareNewQso, ChangeBand and SaveEntry copy them into the record.
// Call it again whenever the band or the log's contents change.
void TContestLogWAG::ComputeNextNumbers() {
    if (ContestLogFile == nullptr) return;
    const TContestNextNumbers next = ContestNextNumbers(Board.CurrentBand, "");
    NextSerial = next.Serial;
    NextBandSerial = next.BandSerial;
    NextBandSerial2 = next.BandSerial2;
}

// Gives up whatever is in the entry and starts a new QSO. It is used after saving, for Esc, after
// a duplicate and after the dialogs that move the log's buffer.
void TContestLogWAG::PrepareNewQso() {
    if (!Opened) return;
    // 1. entry mode, the multiplier table of the band
    SetEntryMode(true);
    // An entry given up takes its multiplier out of the band's count.
    Board.UndoPendingMultiplier();
    // Follows the undo, so that a multiplier of an entry that was never saved is not left in the
    // band's count.
    Board.RebuildTotals(false);
    // 2. the next numbers
    ComputeNextNumbers();
    // 3. a fresh QSO
    ContestLogFile->ClearRecord();
    TContestQsoRec& q = ContestQsoRec();
    // The date carries over from the last saved QSO; the time must be typed or come from the
    // clock.
    q.QsoDate = LastQsoDate;
    q.QsoTime = -1;
    SingleFieldText.clear();
    SetFieldStr(q.Mode, Board.CurrentMode);
    q.Band = Board.CurrentBand;
    CurrentBandText = BandCodeToText(Board.CurrentBand, false);
    SetFieldStr(q.Mult2, FieldStr(Header.OwnLocator));
    QslSentFlag = Header.QslSentDefault;
    q.QslSent = Header.QslSentDefault;
    q.QslRcvd = Header.QslRcvdDefault;
    lQSLs.SetCaption(QslSentCaption(QslSentFlag));
    // 4. the numbers
    q.Serial = NextSerial;
    q.BandSerial = NextBandSerial;
    q.BandSerial2 = NextBandSerial2;
    LastCall.clear();
    // Tells eCallKeyDown that the entry it was working on is gone. It clears the flag before
    // FieldExit and, if it is set afterwards, leaves the focus where this method put it.
    FEntryRestarted = true;
    // 5. reports and parts
    SentReport = WagDefaultReport(Board.CurrentMode);
    // The listener hears this part and types it; for the others it is built from their own DOK and
    // the next serial, so the numbers must be known by now.
    SentPart = EntrantKind == WagListener ? std::string()
                                          : WagSentPart(EntrantKind, FieldStr(Header.OwnDok), NextSerial);
    RcvdReport = SentReport;
    RcvdPart.clear();
    // Must come before ShowQsoInEntry, which reads the reports and parts back out of the record
    // and would otherwise blank them.
    RebuildExchangeTexts();
    // 6. date, partner, frequency
    if (q.QsoDate == 0) q.QsoDate = -1;
    PartnerName.clear();
    // Keeps the working frequency from QSO to QSO. ShowQsoInEntry replaces it if it does not
    // belong to the current band.
    if (LastFrequency > 0) q.Frequency = LastFrequency;
    // 7. shown, with the focus on the call
    ShowQsoInEntry();
    // Moving the focus would make the field being left run its rules on the new, empty entry.
    FSkipExit = true;
    TkdEdit* first = eCall.Visible() ? &eCall : &ewagcall;
    // RunWagContestLog calls this before the window is shown, when no control can take the focus;
    // FormShow sets it then.
    if (first->Visible() && Showing()) first->SetFocus();
    FSkipExit = false;
    if (TLabel* caption = CaptionOf(first)) caption->Font().SetColor(clRed);
    ShowBandTable();
    // Automatic date and time are there from the first moment of the entry.
    timerzeitTimer(this);
}

// Joins the separate report and part members into the two exchange fields of the record;
// ShowQsoInEntry splits them again. Call it after every change to one of these members. A listener
// has no received exchange.
void TContestLogWAG::RebuildExchangeTexts() {
    TContestQsoRec& q = ContestQsoRec();
    SetFieldStr(q.RcvdRstNr, EntrantKind == WagListener ? std::string() : WagExchangeText(RcvdReport, RcvdPart));
    SetFieldStr(q.SentRstNr, WagExchangeText(SentReport, SentPart));
}

// Reads visible fields only: a hidden edit may hold old text, and the record's value is then the
// valid one. Call it before anything that judges, saves or moves the entry.
void TContestLogWAG::TakeEntry() {
    if (!Opened) return;
    TContestQsoRec& q = ContestQsoRec();
    SingleFieldText = ewagcall.Text();
    if (eCall.Visible()) {
        std::string call = ContestCallOf(eCall);
        // A dash or space typed inside a call stands for the stroke: "X-P" and "X P" are both
        // stored as "X/P".
        std::replace(call.begin(), call.end(), '-', '/');
        std::replace(call.begin(), call.end(), ' ', '/');
        SetFieldStr(q.Call, Cut(TrimWhite(call), 12));
    }
    const std::string name = Capitalised(eName.Text());
    const std::string qth = Capitalised(eQTH.Text());
    if (eName.Visible()) PartnerName = Cut(name, 20);
    // Name and QTH share one field, parted by a semicolon and cut to 30 characters together:
    // "Hans;Ulm". ShowQsoInEntry parts them at the first semicolon.
    if (eName.Visible() || eQTH.Visible()) SetFieldStr(q.NameQth, Cut(name + ";" + qth, 30));
    TakeTypedFrequency(q);
    if (eDatum.Visible()) {
        // The shortened date is completed before parsing; an empty field becomes -1, which
        // EntryComplete refuses.
        CompleteDateEdit(eDatum);
        q.QsoDate = eDatum.Text().empty() ? -1 : ParseDayNumber(DatePictureLong, eDatum.Text());
    }
    if (ezeit.Visible()) {
        CompleteTimeEdit(ezeit);
        std::string time = ezeit.Text();
        // The parser wants seconds: "14:05" has five characters and becomes "14:05:00".
        if (time.size() == 5) time += ":00";
        q.QsoTime = time.empty() ? -1 : ParseTimeSeconds(TimePictureHMS, time);
    }
    if (eRSTs1.Visible()) SentReport = eRSTs1.Text();
    if (eRSTs2.Visible()) SentPart = eRSTs2.Text();
    if (eRSTr1.Visible()) RcvdReport = eRSTr1.Text();
    // Three characters of report and six of part fill the exchange field, so a longer part is cut
    // here.
    if (eRSTr2.Visible()) RcvdPart = Cut(TrimWhite(eRSTr2.Text()), 6);
    if (eCall2.Visible()) SetFieldStr(q.Mult3, Cut(TrimWhite(ContestCallOf(eCall2)), 12));
    RebuildExchangeTexts();
}

// The way back from the record to the screen. While FFilling is set, eCallExit ignores focus
// changes, so filling the fields cannot run their rules.
void TContestLogWAG::ShowQsoInEntry() {
    FFilling = true;
    const TContestQsoRec& q = ContestQsoRec();
    const std::string rcvd = FieldStr(q.RcvdRstNr);
    const std::string sent = FieldStr(q.SentRstNr);
    if (EntrantKind != WagListener) {
        // The report always takes three places: "59 F12" gives "59 " and "F12", "599012" gives
        // "599" and "012".
        RcvdReport = Part(rcvd, 0, 3);
        RcvdPart = Part(rcvd, 3, 6);
    }
    SentReport = Part(sent, 0, 3);
    SentPart = Part(sent, 3, 6);
    eCall.SetValue(FieldStr(q.Call));
    lCall.SetCaption(FieldStr(q.Call));
    eRSTs1.SetText(SentReport);
    lRSTs1.SetCaption(SentReport);
    eRSTs2.SetText(SentPart);
    lRSTs2.SetCaption(SentPart);
    eRSTr1.SetText(RcvdReport);
    lRSTr1.SetCaption(RcvdReport);
    eRSTr2.SetText(RcvdPart);
    lRSTr2.SetCaption(RcvdPart);
    eCall2.SetValue(FieldStr(q.Mult3));
    lCall2.SetCaption(FieldStr(q.Mult3));
    ewagcall.SetText(SingleFieldText);
    // 0 is no date but a valid time, so midnight is shown while a missing time stays empty.
    const std::string date = q.QsoDate > 0 ? FormatDatePicture(DatePictureLong, q.QsoDate) : std::string();
    const std::string time = q.QsoTime >= 0 ? FormatTimePicture(TimePictureHMS, q.QsoTime) : std::string();
    eDatum.SetText(date);
    lDatum.SetCaption(date);
    ezeit.SetText(time);
    lZeit.SetCaption(time);
    lband.SetCaption(CurrentBandText);
    lMode.SetCaption(FieldStr(q.Mode));
    const std::string nameQth = FieldStr(q.NameQth);
    // Without a semicolon the whole text counts as the name.
    const size_t at = nameQth.find(';');
    std::string name = at == std::string::npos ? nameQth : nameQth.substr(0, at);
    const std::string qth = at == std::string::npos ? std::string() : nameQth.substr(at + 1);
    // The name found in the call files fills an empty name field; if that field is visible,
    // TakeEntry stores it with the QSO.
    if (name.empty()) name = PartnerName;
    eName.SetText(name);
    eQTH.SetText(qth);
    lcallname.SetCaption(PartnerName);
    // Every saved QSO carries at least the current band's frequency.
    TContestQsoRec& buffer = ContestQsoRec();
    // Also corrects the entry after a band change: the record still carries the old band's
    // frequency then, which no longer matches Board.CurrentBand.
    if (buffer.Frequency <= 0 || LogFrequencyToBandCode(buffer.Frequency) != Board.CurrentBand)
        buffer.Frequency = static_cast<float>(FrequencyOfBandText(CurrentBandText));
    eFreq.SetValue(buffer.Frequency);
    lenter.SetCaption(StatusText);
    FitStatusText();
    FFilling = false;
    ShowScore();
    for (TControl* c : Components()) {
        auto* label = dynamic_cast<TLabel*>(c);
        if (label == nullptr || label == &lContestCaption) continue;
        // Puts all captions back to their resting colours, including the red one of the active
        // field, so callers that want it red colour it afterwards. Labels with a tag above
        // ContestValueTag keep their own colours.
        if (label->Tag() < ContestValueTag) label->Font().SetColor(clTeal);
        if (label->Tag() == ContestValueTag) label->Font().SetColor(clNavy);
    }
}

// Enter moves to the next field; leaving a field runs its rules (and, where complete, saves).
void TContestLogWAG::eCallKeyDown(TObject* Sender, uint16_t& Key, TShiftState) {
    // FieldExit saves only after Enter, so leaving a field with Tab or the mouse runs its rules
    // but never adds a QSO.
    EnterPressed = Key == VK_RETURN;
    if (Key != VK_RETURN) return;
    Key = 0;
    auto* field = dynamic_cast<TkdEdit*>(Sender);
    if (field == nullptr) return;
    // Chosen before the exit rules run, since those may refill or restart the entry.
    TkdEdit* next = NextEntryField(field);
    FEntryRestarted = false;
    FieldExit(field);
    if (FEntryRestarted || next == nullptr || next == field) return;
    if (field == &eCall && !eCall.Text().empty() && EntrantKind == WagGermanEntrant &&
        WagCallsignFault(FieldStr(ContestQsoRec().Call)) != 0)
        return; // an implausible call keeps the focus
    // FocusContestField gets FSkipExit because FieldExit has just run; without it the focus change
    // would run the same rules again.
    if (next->Visible() && Showing()) FocusContestField(*next, FSkipExit);
    // Called directly because ShowQsoInEntry has reset the caption colours in between.
    eCallEnter(next);
}

// The special steps come first, then the tab order over the fields that are visible and enabled.
// Behind the last one it starts again at the first. A field not among them also leads to the
// first, and null means that none is usable.
TkdEdit* TContestLogWAG::NextEntryField(TkdEdit* from) {
    const bool typedExchange = EntrantKind != WagListener;
    // In tab order the date would follow here; this goes to the time first, and Enter there leads
    // on to the date.
    if (typedExchange && from == &eRSTr2 && !eFreq.Visible() && ezeit.Visible()) return &ezeit;
    if (from == &eQTH && ezeit.Visible()) return &ezeit;
    if (from == &ezeit && eDatum.Visible()) return &eDatum;
    if (from == &eCall) {
        // After the call: the sent part where it is typed, else the received report, else its part.
        if (Header.RstSentEditable != 0 && eRSTs2.Visible() && eRSTs2.Enabled()) return &eRSTs2;
        if (eRSTr1.Visible() && eRSTr1.Enabled()) return &eRSTr1;
        if (eRSTr2.Visible() && eRSTr2.Enabled()) return &eRSTr2;
    }
    const std::vector<TkdEdit*> order = EntryFields();
    std::vector<TkdEdit*> usable;
    for (TkdEdit* e : order)
        if (e->Visible() && e->Enabled()) usable.push_back(e);
    const auto at = std::find(usable.begin(), usable.end(), from);
    if (at != usable.end() && at + 1 != usable.end()) return *(at + 1);
    return usable.empty() ? nullptr : usable.front();
}

void TContestLogWAG::eCallEnter(TObject* Sender) {
    ResetCaptionHover();
    if (TLabel* caption = CaptionOf(dynamic_cast<TControl*>(Sender))) caption->Font().SetColor(clRed);
    // Entering a field by mouse or key also ends list mode and brings the kept entry back.
    SetEntryMode(true);
}

// FSkipExit marks focus moves made by the program and FFilling the refilling of the fields;
// neither is the operator leaving a field.
void TContestLogWAG::eCallExit(TObject* Sender) {
    if (FSkipExit || FFilling) return;
    FieldExit(dynamic_cast<TControl*>(Sender));
}

void TContestLogWAG::ResetCaptionHover() {
    // Touches only maroon captions, the hover colour, so the red one of the active field stays.
    for (TkdEdit* e : EntryFields())
        if (TLabel* caption = CaptionOf(e); caption != nullptr && caption->Font().Color() == clMaroon && !e->Focused())
            caption->Font().SetColor(clTeal);
}

void TContestLogWAG::CompleteReport(bool sent) {
    const std::string mode = FieldStr(ContestQsoRec().Mode);
    // In SSB both reports are completed together, whichever field was left. In other modes only
    // the report just left is touched, so the other can still be typed.
    if (TrimWhite(mode) == "SSB") {
        SentReport = WagCompleteReport(SentReport, mode);
        RcvdReport = WagCompleteReport(RcvdReport, mode);
    } else if (sent) {
        SentReport = WagCompleteReport(SentReport, mode);
    } else {
        RcvdReport = WagCompleteReport(RcvdReport, mode);
    }
    RebuildExchangeTexts();
}

// First the fields are read into the record, then the rules of the field left are applied, and at
// the end the entry is either saved or shown again. A path that restarts the entry returns early,
// as PrepareNewQso has already filled the screen.
void TContestLogWAG::FieldExit(TControl* field) {
    if (!Opened || field == nullptr) return;
    TakeEntry();
    const bool listener = EntrantKind == WagListener;
    const bool german = EntrantKind == WagGermanEntrant;
    const bool enter = EnterPressed;
    bool save = false;
    TContestQsoRec& q = ContestQsoRec();
    auto fromExchange = [this] { Board.DistrictFromExchange(SentReport, SentPart, RcvdReport, RcvdPart); };
    if (field == &eCall) {
        // False means that the entry was a duplicate and has been cleared, so there is nothing
        // left to check or show.
        if (!CheckCallOnExit(true)) {
            EnterPressed = false;
            return;
        }
        const std::string call = FieldStr(ContestQsoRec().Call);
        if (!german && !call.empty()) {
            // For listeners and foreign entrants an invalid partner call discards the whole entry.
            // A German entrant's implausible call is handled more gently below: it stays in the
            // field.
            if (!WagPartnerCallValid(call)) {
                MessageBeep();
                PartnerName.clear();
                ShowInfo(WagInvalidCallText());
                EnterPressed = false;
                btnClearClick(this);
                return;
            }
            if (!listener && call.size() >= 2) FillDokFromCallData();
        }
        if (german && !call.empty() && WagCallsignFault(call) != 0) {
            // The focus returns to the call; the flag keeps that move from running this method
            // again.
            FSkipExit = true;
            if (Showing()) eCall.SetFocus();
            FSkipExit = false;
            EnterPressed = false;
            ShowQsoInEntry();
            eCall.SelectAll(); // the implausible call typed over
            return;
        }
        // A foreign entrant's partner gives a DOK: Enter goes on to its field, even when the call data
        // proposed one, so that the DOK is confirmed and counted before the QSO is saved.
        if (enter && EntryComplete() && !eQTH.Visible() && EntrantKind != WagForeignEntrant) {
            // Reached when the operator goes back to the call of an otherwise finished entry. With
            // the QTH field open, Enter moves on instead.
            save = true;
        } else if (german && call.size() > 2 && IsWagGermanCall(call)) {
            FillDokFromCallData();
        }
    } else if (field == &eRSTs1) {
        CompleteReport(true);
    } else if (field == &eRSTr1) {
        CompleteReport(false);
    } else if (field == &eRSTr2 && !listener) {
        fromExchange();
        // While name and QTH are shown, Enter goes on to them and the QTH field does the saving.
        save = EntryComplete() && enter && !eQTH.Visible();
    } else if (field == &eRSTs2 && listener) {
        // The listener's typed exchange part is the sent one, so it plays the role eRSTr2 has for
        // the others.
        fromExchange();
        save = EntryComplete() && enter && !eQTH.Visible();
    } else if (field == &eCall2 && listener) {
        fromExchange();
        save = EntryComplete() && enter;
    } else if (field == &ezeit && !listener) {
        fromExchange();
        save = EntryComplete() && enter;
    } else if (field == &eQTH) {
        save = EntryComplete() && enter;
    } else if (field == &eFreq) {
        // The typed value is turned into a frequency and then into a band. A frequency on another
        // WAG band changes the band, with everything ChangeBand does; the current band is left
        // alone, so no needless band change entry is written.
        q.Frequency = static_cast<float>(FrequencyOfInput(false, q.Frequency));
        const char band = LogFrequencyToBandMetres(q.Frequency) != 0 ? LogFrequencyToBandCode(q.Frequency) : 0;
        if (band != 0 && WagBandIndex(band) != 0) {
            if (band != Board.CurrentBand) ChangeBand(band);
        } else {
            // No band, or a band the WAG has no score slot for: the current band's frequency.
            ContestQsoRec().Frequency = static_cast<float>(FrequencyOfBandText(CurrentBandText));
        }
    }
    if (save) {
        // Returns without showing the entry: SaveEntry has already put up the next QSO or, after a
        // failed write, the old one.
        SaveEntry();
        EnterPressed = false;
        return;
    }
    ShowQsoInEntry();
    EnterPressed = false;
}

// Returns false when a duplicate was found and the entry cleared. With check false, the duplicate
// test and the name search are left out, but prefix, multiplier and points are still worked out.
bool TContestLogWAG::CheckCallOnExit(bool check) {
    TContestQsoRec& q = ContestQsoRec();
    const std::string call = FieldStr(q.Call);
    // Leaving the field again with the same call does not repeat the search. PrepareNewQso and
    // btnModeClick empty LastCall to force it.
    if (call != LastCall) {
        if (check) {
            LastCall = call;
            // The old prefix belongs to the old call. It stays only when NoPrefixLookup says that
            // it is not to be looked up.
            if (q.NoPrefixLookup == 0) SetFieldStr(q.DxccPrefix, "");
        }
        if (check && !call.empty()) {
            // The duplicate search may read other QSOs into the record buffer; the copy is put
            // back when the call turns out to be new.
            const TContestQsoRec copy = ContestQsoRec();
            if (WagIsDuplicate(Board.CurrentBand, call, Board.CurrentMode)) {
                MessageBeep();
                ShowInfo(WagDuplicateText());
                // The parts are emptied here and passed to the board once more, before
                // btnClearClick starts the new entry.
                RcvdPart.clear();
                if (EntrantKind == WagListener) SentPart.clear();
                RebuildExchangeTexts();
                Board.DistrictFromExchange(SentReport, SentPart, RcvdReport, RcvdPart);
                SingleFieldText.clear();
                PartnerName.clear();
                btnClearClick(this);
                return false;
            }
            ContestQsoRec() = copy;
            PartnerName.clear();
            // Index 1 of both call files is searched with ten characters, so shorter calls are
            // filled with blanks.
            const std::string key = PadStr(HomeCall(call), 10);
            bool found = false;
            if (CallListFile != nullptr) {
                const TWagEntryBufferGuard guard;
                CallListFile->ReadFind(1, key);
                if (DbShellStatus == 0) {
                    // An entry in the call list settles the search even if its name is empty; the
                    // call data is asked only when the call is not listed.
                    found = true;
                    PartnerName = Cut(ListExtraField(4), 20);
                }
            }
            if (!found && CallDataFile != nullptr) {
                const TWagEntryBufferGuard guard;
                CallDataFile->ReadFind(1, key);
                if (DbShellStatus == 0) PartnerName = Cut(OemToAnsiUmlauts(ExtraField(5)), 20);
            }
            // A call that is not found leaves an error status behind, which later code would take
            // for a failure of its own.
            DbShellStatus = 0;
        }
    }
    if (EntrantKind == WagGermanEntrant) {
        if (ContestQsoRec().NoPrefixLookup == 0 && !WagResolvePrefix(ContestQsoRec(), WagGermanEntrant, true))
            ReportUnknownPrefix();
        // Runs on every exit, also with an unchanged call, so the pending multiplier is taken back
        // before it is registered again; otherwise one entry would count twice.
        Board.UndoPendingMultiplier();
        TContestQsoRec copy = ContestQsoRec();
        Board.RegisterMultiplier(copy, true);
        ContestQsoRec() = copy;
    } else {
        // For the other kinds the multiplier comes from the exchange, through
        // DistrictFromExchange, so here only the points are due.
        ContestQsoRec().Points = WagQsoPoints(ContestQsoRec(), EntrantKind);
    }
    return true;
}

void TContestLogWAG::ReportUnknownPrefix() {
    const std::string text = WagPrefixUnknownText();
    if (SingleFieldMode) {
        // Beeps only when the message is new, because the text stays in the status line while the
        // entry goes on.
        if (StatusText != text) MessageBeep();
        StatusText = text;
        return;
    }
    MessageBeep();
    ShowInfo(text);
}

bool TContestLogWAG::EntryComplete() const {
    const TContestQsoRec& q = ContestQsoRec();
    // Midnight is a time like any other: only a missing time (-1) is incomplete.
    if (WagCallsignFault(FieldStr(q.Call)) != 0 || q.QsoDate <= 0 || q.QsoTime < 0) return false;
    // What counts as a full exchange differs: a German entrant needs at least one character, so
    // "7" will do; a foreign one needs two; a listener needs a plausible second call and the part
    // that was heard.
    switch (EntrantKind) {
    case WagGermanEntrant:
        return !TrimWhite(RcvdPart).empty();
    case WagForeignEntrant:
        return TrimWhite(RcvdPart).size() >= 2;
    default:
        return WagCallsignFault(FieldStr(q.Mult3)) == 0 && !TrimWhite(SentPart).empty();
    }
}

void TContestLogWAG::FillDokFromCallData() {
    if (EntrantKind == WagListener) return;
    TContestQsoRec& q = ContestQsoRec();
    const std::string rcvd = FieldStr(q.RcvdRstNr);
    // A part already typed wins over the stored DOK.
    if (!TrimWhite(Part(rcvd, 3, 6)).empty()) return;
    const std::string key = PadStr(HomeCall(FieldStr(q.Call)), 10);
    std::string dok;
    {
        const TWagEntryBufferGuard guard;
        if (CallListFile != nullptr) {
            CallListFile->ReadFind(1, key);
            if (DbShellStatus == 0) dok = Cut(TrimWhite(ListExtraField(6)), 8);
        }
        // Unlike the name search, this also asks the call data when the call is listed but has no
        // DOK there.
        if (dok.empty() && CallDataFile != nullptr) {
            CallDataFile->ReadFind(1, key);
            if (DbShellStatus == 0) dok = Cut(TrimWhite(ExtraField(7)), 8);
        }
        DbShellStatus = 0;
    }
    if (dok.empty()) return;
    // The report is filled to three places so that the DOK starts at the fourth: "59" and "F12"
    // give "59 F12". The cut at nine matches the three and six places that ShowQsoInEntry reads.
    SetFieldStr(ContestQsoRec().RcvdRstNr, Cut(PadStr(Part(rcvd, 0, 3), 3) + dok, 9));
    // The member must follow the record, or the next RebuildExchangeTexts would wipe the DOK out
    // again.
    RcvdPart = Cut(dok, 6);
}

// ---- saving ----

void TContestLogWAG::btnSpeichernClick(TObject*) {
    // Does nothing while the entry is incomplete, without a message.
    if (!Opened || !EntryComplete()) return;
    SaveEntry();
}

// Scores the entry, adds it to the log, updates the call list and starts the next QSO. The board
// is changed before the write, with a copy kept to go back to if the write fails.
void TContestLogWAG::SaveEntry() {
    // 1. the entry as typed
    TakeEntry();
    TContestQsoRec& q = ContestQsoRec();
    // PrepareNewQso starts the next QSO with this date.
    LastQsoDate = q.QsoDate;
    // 2. a German entrant's received serial with its zeros
    if (EntrantKind == WagGermanEntrant)
        SetFieldStr(q.RcvdRstNr, WagExchangeText(RcvdReport, WagStoredReceivedPart(TrimWhite(RcvdPart))));
    // 3. frequency and points
    LastFrequency = q.Frequency;
    // Must come before the counters, which add q.Points.
    q.Points = WagQsoPoints(q, EntrantKind);
    // 4. the counters move on
    const TWagScoreBoard before = Board;
    // Slots count from 1 and 0 means no WAG band: 40 m, the second entry of WagBands, has slot 2.
    const uint8_t slot = WagBandIndex(Board.CurrentBand);
    // A band change entry earns no points and is not counted as a QSO.
    if (IsBlank(q.QsyBand)) {
        Board.BandPoints += q.Points;
        Board.SlotPoints[slot] = Board.BandPoints;
        ++Board.NextQsoNumber;
        ++Board.BandQsos;
        ++Board.SlotQsos[slot];
    }
    // 6. numbers, then the add (retried with the next second while the key is taken)
    q.Serial = NextSerial;
    q.BandSerial = NextBandSerial;
    q.BandSerial2 = NextBandSerial2;
    q.QslSent = QslSentFlag;
    q.ModeSerial = 0;
    ContestLogFile->AddRecord();
    // Any failed add is retried, up to eleven attempts in all. The time moves on by one second
    // each round and wraps at the end of the day: 86399 + 1 becomes 0.
    for (int retry = 0; retry < 10 && DbShellStatus != 0; ++retry) {
        q.QsoTime = (q.QsoTime + 1) % 86400;
        ContestLogFile->AddRecord();
    }
    if (DbShellStatus != 0) {
        // The entry stays on screen and in the counters as before, so nothing vanishes unseen.
        Board = before;
        MessageBeep();
        ReportNotWritten(LangStr("Das QSO konnte nicht gespeichert werden.", "The QSO could not be saved."));
        ShowQsoInEntry();
        return;
    }
    // 5. the pending multiplier is now worked
    Board.PendingMult.clear();
    // With nothing pending any more, the undo in PrepareNewQso leaves the saved multiplier in the
    // count.
    Board.DxccLook.fill(TWagCellLook::Grey);
    Board.DistrictLook.fill(TWagCellLook::Grey);
    // The steps below use the buffer for other records, so the saved QSO is kept for finding its
    // row in the browser.
    const TContestQsoRec saved = ContestQsoRec();
    // 7. the call list learns the partner's DOK
    const std::string call = FieldStr(saved.Call);
    const std::string dok = FieldStr(saved.Dok);
    // Only a German call with a DOK is worth learning. FillDokFromCallData proposes this DOK the
    // next time the station calls.
    if (!dok.empty() && call.size() > 2 && IsWagGermanCall(call) && CallListFile != nullptr) {
        const TWagEntryBufferGuard guard;
        const std::string home = HomeCall(call);
        CallListFile->ReadFind(1, PadStr(home, 10));
        bool exists = DbShellStatus == 0;
        if (!exists) {
            // A new entry starts from an empty buffer, so nothing of the last record read slips
            // in.
            CallListFile->ClearRecord();
            SetFieldStr(CallListBuffer->Callsign, Cut(home, 14));
        }
        if (ListExtraFieldPut(6, dok) == TExtraFieldStatus::Done) {
            // The DOK changes the length of the tagged part, so the length is set after storing
            // the field and before writing.
            CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
            if (exists)
                CallListFile->UpdateRecord();
            else
                CallListFile->AddRecord();
        }
        DbShellStatus = 0;
    }
    // 8. the browser on the new QSO, then the next entry
    ShowBandTable();
    {
        const TWagEntryBufferGuard guard;
        if (Brow.Engine) {
            std::string key;
            // BuildKey reads the record buffer, so the saved QSO goes back there first; the key
            // then leads the browser to its row.
            ContestQsoRec() = saved;
            ContestLogFile->BuildKey(Brow.GetKeyNr(), key);
            Brow.GotoKey(key, ContestLogFile->CurrentRef());
        }
    }
    Repaint();
    PrepareNewQso();
}

// ---- bands and modes ----

void TContestLogWAG::ChangeBand(char band) {
    // Reads and fills no entry fields itself: the callers run TakeEntry before it and
    // ShowQsoInEntry after it. A band without a WAG slot is ignored.
    if (!Opened || band == 0 || WagBandIndex(band) == 0) return;
    const char oldBand = Board.CurrentBand;
    // The entry's multiplier leaves the old band's count; it registers again on the new band.
    Board.UndoPendingMultiplier();
    // 1. the new band
    Board.CurrentBand = band;
    CurrentBandText = BandCodeToText(band, false);
    // 2. the QSY entry on the old band
    TContestQsoRec entry = ContestQsoRec();
    // The entry is held in a copy from here on, since adding the marker, counting and moving the
    // list all use the log's buffer.
    AddContestQsyMarker(entry, oldBand, band);
    DbShellStatus = 0;
    // 3. the numbers of the new band
    ComputeNextNumbers();
    // 4. the table of the new band, the entry moved there
    ListToLastRow();
    // The new band's totals must stand before the entry's multiplier is registered, or it would be
    // judged against the old band.
    Board.RebuildTotals(false);
    entry.Band = band;
    Board.RegisterMultiplier(entry, true);
    // Otherwise PrepareNewQso would hand the old band's frequency to the next QSO.
    LastFrequency = 0;
    entry.BandSerial = NextBandSerial;
    entry.BandSerial2 = NextBandSerial2;
    entry.Serial = NextSerial;
    // Last, after all work on the file, so that nothing overwrites the moved entry.
    ContestQsoRec() = entry;
    // 5. captions and band time
    BandStartTime = UtcNowSeconds();
    ShowScore();
}

void TContestLogWAG::btnBandClick(TObject*) {
    // A second click on the button closes the list without changing anything.
    if (listband.Visible()) {
        listband.Hide();
        return;
    }
    // The field in use is noted before the list takes the focus, so that it can be given back
    // afterwards; it stays null when no entry field had it.
    ListReturnControl = nullptr;
    for (TkdEdit* e : EntryFields())
        if (e->Focused()) ListReturnControl = e;
    // The index counts from 1 and the rows from 0: 20 m has index 3 and row 2.
    const int row = WagBandIndex(Board.CurrentBand) - 1;
    listband.SetItemIndex(row);
    listband.Show();
    if (Showing()) listband.SetFocus();
}

void TContestLogWAG::listbandDblClick(TObject*) {
    const int row = listband.ItemIndex();
    listband.Hide();
    if (row >= 0 && row < 5 && Opened) {
        // Text typed so far is taken over first, because ChangeBand moves the record and the
        // fields are refilled from it.
        TakeEntry();
        // Choosing the current band again writes no band change entry and does not restart the
        // band time.
        if (WagBands[row] != Board.CurrentBand) ChangeBand(WagBands[row]);
        ShowQsoInEntry();
    }
    if (ListReturnControl != nullptr && ListReturnControl->Visible() && Showing()) {
        FSkipExit = true;
        ListReturnControl->SetFocus();
        FSkipExit = false;
    }
}

void TContestLogWAG::listbandKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_RETURN) {
        Key = 0;
        listbandDblClick(&listband);
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        listband.Hide();
        if (ListReturnControl != nullptr && ListReturnControl->Visible() && Showing()) ListReturnControl->SetFocus();
    }
}

void TContestLogWAG::btnModeClick(TObject*) {
    // The key calls this too, so the hidden button is what locks the mode for the CW categories.
    if (!Opened || !btnMode.Visible()) return;
    TakeEntry();
    Board.CurrentMode = Board.CurrentMode != "CW" ? "CW" : "SSB";
    SetFieldStr(ContestQsoRec().Mode, Board.CurrentMode);
    // Both reports go back to the new mode's default; one typed before is lost, as its form may
    // not suit the other mode.
    SentReport = RcvdReport = WagDefaultReport(Board.CurrentMode);
    RebuildExchangeTexts();
    // The duplicate rule runs again for the call in the new mode.
    LastCall.clear();
    ShowQsoInEntry();
}

void TContestLogWAG::lQSLsClick(TObject*) {
    if (EntrantKind != WagGermanEntrant) return;
    const char f = QslSentFlag;
    // J, S and Y in either case count as set and turn to N; everything else, a blank included,
    // turns to Y. SaveEntry writes the flag into the QSO.
    QslSentFlag = f == 'J' || f == 'S' || f == 'Y' || f == 'j' || f == 's' || f == 'y' ? 'N' : 'Y';
    lQSLs.SetCaption(QslSentCaption(QslSentFlag));
}

void TContestLogWAG::btnNameqthClick(TObject*) {
    listband.Hide();
    // The frequency field stands for all three: they are shown and hidden together.
    const bool show = !eFreq.Visible();
    for (TControl* c : std::initializer_list<TControl*>{&eFreq, &leFreq, &eName, &leName, &eQTH, &leQTH})
        c->SetVisible(show);
    // The call and report row makes room while the three fields are shown.
    const int shift = show ? -8 : 0;
    for (TControl* c : std::initializer_list<TControl*>{&eCall, &eRSTs1, &eRSTs2, &eRSTr1, &eRSTr2, &eCall2}) {
        c->SetTop(FCallTop + shift);
    }
    lcallname.SetVisible(!show);
}

// ---- score ----

void TContestLogWAG::ShowScore() {
    // Draws the board's present state and computes nothing itself, so it may be called at any time
    // after a change.
    lePunkte.SetCaption(LangStr("Punkte ", "Score ") + CurrentBandText);
    lemulti.SetCaption("Multi " + CurrentBandText);
    leqso.SetCaption("QSO " + CurrentBandText);
    lPunkte.SetCaption(TrimWhite(FormatLongPicture("########", Board.BandPoints)));
    lmulti.SetCaption(TrimWhite(FormatLongPicture("###", Board.BandMults)));
    lqso.SetCaption(TrimWhite(FormatLongPicture("#####", Board.BandQsos)));
    lNummer.SetCaption(TrimWhite(FormatLongPicture("#####", Board.NextQsoNumber)));
    ShowMultCells();
    ShowBandTable();
}

void TContestLogWAG::ShowMultCells() {
    const bool german = EntrantKind == WagGermanEntrant;
    for (size_t i = 0; i < MultCells.size(); ++i) {
        TLabel& cell = *MultCells[i];
        // The cells were built in the order of these arrays, so cell i shows element i for either
        // entrant kind.
        const TWagCellLook look = german ? Board.DxccLook[i] : Board.DistrictLook[i];
        cell.SetCaption(german ? Board.DxccCells[i] : std::string(1, Board.DistrictCells[i]));
        cell.Font().SetColor(CellColour(look));
        cell.Font().SetStyle(look == TWagCellLook::Worked ? TFontStyles(fsBold | fsUnderline) : TFontStyles(fsBold));
    }
}

void TContestLogWAG::ShowBandTable() {
    int64_t qsos = 0, mults = 0, points = 0;
    for (int row = 0; row < 5; ++row) {
        // The board's slots start at 1, the table's rows at 0.
        const size_t slot = static_cast<size_t>(row + 1);
        TLabel* cells[4] = {BandTable[row * 4].get(), BandTable[row * 4 + 1].get(), BandTable[row * 4 + 2].get(),
                            BandTable[row * 4 + 3].get()};
        cells[1]->SetCaption(TrimWhite(ContestNumberPicture("#####", Board.SlotQsos[slot])));
        cells[2]->SetCaption(TrimWhite(ContestNumberPicture("#####", Board.SlotMults[slot])));
        cells[3]->SetCaption(TrimWhite(ContestNumberPicture("#####", Board.SlotPoints[slot])));
        const bool current = WagBands[row] == Board.CurrentBand;
        for (int c = 0; c < 3; ++c)
            cells[c]->SetColor(current ? clYellow : clSilver);
        cells[3]->SetColor(current ? clYellow : clSilver);
        qsos += Board.SlotQsos[slot];
        mults += Board.SlotMults[slot];
        points += Board.SlotPoints[slot];
    }
    lSumQso.SetCaption(std::to_string(qsos) + " QSO");
    lSumMulti.SetCaption(std::to_string(mults) + " Multi x");
    lSumPunkte.SetCaption(std::to_string(points) + " Punkte =");
    // The total comes from the board's own rule, not from multiplying the sums shown above it.
    lScore.SetCaption(TrimWhite(ContestNumberPicture("#########", Board.ClaimedScore())) + " Pkt.");
}

// ---- clock ----

void TContestLogWAG::timerzeitTimer(TObject*) {
    if (!Opened) return;
    // Keeps the exit rules quiet while the clock writes into the fields.
    FFilling = true;
    if (Header.AutoDate != 0) {
        // In list mode the log's buffer belongs to the browser, so the time and date go into the
        // entry kept aside; writing them to the buffer would alter the record being looked at.
        const TDayNumber today = UtcTodayDayNumber();
        (FEntryQsoKept ? FEntryQso : ContestQsoRec()).QsoDate = today;
        const std::string text = FormatDatePicture(DatePictureLong, today);
        eDatum.SetText(text);
        lDatum.SetCaption(text);
    }
    if (Header.AutoTime != 0) {
        const TTimeOfDay now = UtcNowSeconds();
        (FEntryQsoKept ? FEntryQso : ContestQsoRec()).QsoTime = now;
        const std::string text = FormatTimePicture(TimePictureHMS, now);
        ezeit.SetText(text);
        lZeit.SetCaption(text);
    }
    FFilling = false;
    // The time on the band: "05:23", "1:05:23".
    TTimeOfDay elapsed = UtcNowSeconds() - BandStartTime;
    // Past midnight the difference is negative: started at 86390 and now 5 gives -86385 + 86400 =
    // 15 seconds.
    if (elapsed < 0) elapsed += 86400;
    std::string text = FormatTimePicture(TimePictureHMS, elapsed);
    // Strips up to two leading zeros and the colon behind them: "00:05:23" goes over "0:05:23" and
    // ":05:23" to "05:23", while "01:05:23" stops at "1:05:23".
    if (!text.empty() && (text[0] == ' ' || text[0] == '0')) text.erase(0, 1);
    if (!text.empty() && text[0] == '0') text.erase(0, 1);
    if (!text.empty() && text[0] == ':') text.erase(0, 1);
    lbandzeit.SetCaption(text);
}

// ---- entry and list mode ----

void TContestLogWAG::SetEntryMode(bool entry) {
    // Acts only on a real change, comparing with the old EntryMode before it is set. Repeated
    // calls, as from every field that is entered, therefore leave the entry alone.
    if (entry && !EntryMode) RestoreEntry();
    if (!entry && EntryMode) EnterListMode();
    EntryMode = entry;
    btnauswertung.SetVisible(entry);
    // The cluster buttons work in list mode only; the cluster's text field stays usable in both.
    for (TSpeedButton* b : {&btnDXSpot, &btnTX, &btnMonitor, &btnStart, &btnStop})
        b->SetEnabled(!entry);
    eclustertext.SetEnabled(true);
    ShowContestEntryMode(Frame(), entry, ClusterShown() ? "DX-Cluster" : "Contest-Logbuch",
                         {&btnClear, &btnListe, &btnMode, &btnBand, &btnNameqth, &btnCallsuche, &btnbeenden,
                          &btnKorrektur, &btnNotiz},
                         {&btnBandliste, &btnAendern, &btnLoeschen});
}

void TContestLogWAG::EnterListMode() {
    // A second call must not replace the kept entry by whatever record the browser has read since.
    if (ContestLogFile == nullptr || FEntryQsoKept) return;
    // The typed text is not yet in the record, so it is taken over before the record is kept.
    TakeEntry();
    KeepEntryAside();
}

void TContestLogWAG::panelEingabeClick(TObject*) {
    // Asked before SetEntryMode enables the button again; a click on the panel clears the entry
    // only when coming from the list.
    const bool wasList = !btnClear.Enabled();
    SetEntryMode(true);
    if (wasList) btnClearClick(this);
}

void TContestLogWAG::BrowEnter() {
    SetEntryMode(false);
}

// ---- keys ----

void TContestLogWAG::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // F3, F6 and F9 serve the cluster page while it is shown. Alt+Q belongs to the German entrant's
    // QSL choice only; the window has one typed exchange part.
    RunContestKey(Key, Shift,
                  {.Escape =
                       [this] {
                           if (eclustertext.Focused()) {
                               // Ready for a TNC command; the key goes no further.
                               eclustertext.SetText("ESC ");
                               // Puts the cursor behind the four characters, so the command can be
                               // typed at once.
                               eclustertext.SetSelStart(4);
                           } else if (listband.Visible()) {
                               // Esc closes the band list first; only the next press gives up the
                               // entry.
                               listband.Hide();
                           } else {
                               btnClearClick(this);
                           }
                       },
                   .BandLog =
                       [this] {
                           if (ClusterShown())
                               btnDXSpotClick(this);
                           else
                               btnBandlisteClick(this);
                       },
                   .CallSearch = [this] { btnCallsucheClick(this); },
                   .List = [this] { btnListeClick(this); },
                   .Note =
                       [this] {
                           if (ClusterShown())
                               btnTXClick(this);
                           else
                               btnNotizClick(this);
                       },
                   .Mode = [this] { btnModeClick(this); },
                   .Band = [this] { btnBandClick(this); },
                   .NameQth =
                       [this] {
                           if (ClusterShown())
                               btnMonitorClick(this);
                           else if (btnNameqth.Visible())
                               btnNameqthClick(this);
                       },
                   .Evaluation = [this] { btnAuswertungClick(this); },
                   .Correction = [this] { btnKorrekturClick(this); },
                   .QslToggle = EntrantKind == WagGermanEntrant
                                    ? std::function<void()>([this] { lQSLsClick(this); })
                                    : nullptr,
                   .Part2 =
                       [this] {
                           if (!eRSTr2.Visible() || !Showing()) return;
                           eRSTr2.SetFocus();
                           eRSTr2.SelectAll();
                       },
                   .Part3 = nullptr,
                   .Part4 = nullptr});
}

// ---- buttons ----

void TContestLogWAG::btnClearClick(TObject*) {
    listband.Hide();
    if (!Opened) return;
    // Drops the kept entry, then sets EntryMode to false so that SetEntryMode runs its change to
    // entry mode even if the window was already in it.
    FEntryQsoKept = false;
    EntryMode = false;
    SetEntryMode(true);
    PrepareNewQso();
}

void TContestLogWAG::btnListeClick(TObject*) {
    SetEntryMode(false);
    TkdBrow& browser = ClusterShown() ? BrowCluster : Brow;
    if (browser.Visible() && Showing()) browser.Grid.SetFocus();
}

// The mode chooses the whole log (0), the call search (1) or the log of the current band (2). The
// callbacks hold this window, which outlives the list because the list is modal.
void TContestLogWAG::OpenCorrectionList(int listMode) {
    if (!Opened) return;
    SetEntryMode(true);
    TContestListCalls calls;
    calls.ChangeQso = [this](TkdBrow& browser) { ChangeLoggedQso(browser); };
    calls.DeleteQso = [this](TkdBrow& browser) { return DeleteLoggedQso(browser); };
    calls.OwnerListRefresh = [this] { ListToLastRow(); };
    ShowWagCorrectionList(this, listMode, Board.CurrentBand, EntrantKind, calls, CorrectionListBounds);
    // QSOs may have been changed or deleted, so the numbers and totals are worked out again with a
    // fresh entry.
    btnClearClick(this);
}

void TContestLogWAG::btnKorrekturClick(TObject*) { OpenCorrectionList(0); }

void TContestLogWAG::btnCallsucheClick(TObject*) { OpenCorrectionList(1); }

void TContestLogWAG::btnBandlisteClick(TObject*) { OpenCorrectionList(2); }

void TContestLogWAG::btnAuswertungClick(TObject*) {
    if (!Opened) return;
    {
        const TWagEntryBufferGuard guard;
        ShowWagRateEvaluation();
    }
    btnClearClick(this);
}

void TContestLogWAG::btnNotizClick(TObject*) {
    if (!Opened) return;
    TakeEntry();
    // With no call typed, the note belongs to the last QSO, which is then read into the buffer in
    // place of the empty entry. That is why the entry is started again afterwards; with a call
    // typed it must stay.
    const bool readLast = FieldStr(ContestQsoRec().Call).empty();
    EditContestNoteOfQso(FieldStr(Header.LogName), readLast);
    if (readLast && DbShellStatus == 0) btnClearClick(this);
}

void TContestLogWAG::btnHilfeClick(TObject*) {
    // The help hook may not be installed; the button then does nothing.
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(WagHelpTopic);
}

// ---- running ----

void RunWagContestLog(TForm* owner, int32_t logNumber, char entrantKind) {
    // The window lives on the stack: its constructor opens the log, ShowModal returns when it is
    // closed, and the destructor then writes the totals and closes the files.
    TContestLogWAG window(owner, logNumber, entrantKind);
    window.SetBounds(0, 0, window.Width(), window.Height());
    window.SetWindowState(wsMaximized);
    // The first QSO is set up before the window appears, so FormShow finds a filled entry line.
    window.PrepareNewQso();
    window.ShowModal();
}

void InstallWagContestLogWindow() {
    // The module window reaches this window only through the hook, so this must run before a WAG
    // log is opened. The module becomes the owner, which FormShow hides while the log is open.
    TContestBrow::RunWagContestLogHook = [](TContestBrow& module, int32_t logNumber, char entrantKind) {
        RunWagContestLog(&module, logNumber, entrantKind);
    };
    TWagScoreBoard::ProgressHook = ShowWagProgress;
}
