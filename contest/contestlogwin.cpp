/*
 * Runs the logging window for one contest log: it builds the controls, arranges them for the
 * contest and hands what is typed to a TContestLogger, which does the logging. Data goes in a
 * circle: TakeControls copies the edits into Logger->Entry, a logger call works on it, and
 * ShowEntry writes the result back with FFilling set, so that the change handlers ignore it. The
 * log list and the QSO under entry share one record buffer, so list work runs under a buffer guard
 * or in list mode, which keeps the QSO in FEntryQso. The constructor opens the log; where Opened
 * is false, much of the code returns at once. The install functions at the end connect engine, log
 * browser and dialogs to the window.
 */
#include "contest/contestlogwin.h"

#include "components/globrout.h"
#include "components/lookhelpers.h"
#include "contest/contestbrow.h"
#include "contest/contestcorr.h"
#include "contest/contestdialogs.h"
#include "contest/contestedit.h"
#include "contest/contestedition.h"
#include "contest/contestevaluation.h"
#include "contest/contestlogops.h"
#include "contest/contestmult.h"
#include "contest/contestscore.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalog.h"
#include "datawin/logbuchwahl.h"
#include "datawin/reparatur.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/beep.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>

// Set by the constructor and cleared by the destructor, there only if it still points to the
// window being destroyed. RigPollHook has no window of its own at hand and reaches TimerCATTimer
// through this pointer, so it has to be null while no log window exists.
TContestLogStd* ContestLogStdWindow = nullptr;

namespace {

constexpr int32_t StdContestHelpTopic = 310110029;

// Rows of the entry panel: captions, then fields 18 pixels lower.
constexpr int PartnerRow = 2;
// The rows are 46 pixels apart: a caption at 20, its field at 20 + 18 = 38, the field's end at 38
// + 24 = 62, then 4 pixels of air before the next row at 66. The last field ends at 158 + 18 + 24
// = 200, inside the panel height of 206. A change to one of these values has to keep that sum.
constexpr int Row1 = 20;
constexpr int Row2 = 66;
constexpr int Row3 = 112;
constexpr int Row4 = 158;
constexpr int FieldOffset = 18;
constexpr int FieldHeight = 24;
constexpr int EntryPanelHeight = 206;
constexpr int ButtonPanelHeight = 38;
constexpr int MultColumns = 14;
constexpr int MultRows = 8;
constexpr int MultCellWidth = 22;
constexpr int MultCellHeight = 16;
constexpr int MultPanelLeft = 700;
// Shrunk further than on a 1024 screen the fields would no longer show a call or a report: they keep
// the width of their usual content and flow into more rows instead.
constexpr double MinEntryScale = 0.7;

using TUpperCase = std::function<std::string(const std::string&)>;

// Works byte by byte. The cast to unsigned char is needed because std::toupper is undefined for
// negative values, which a signed char holds for bytes above 127.
std::string Upper(const std::string& text) {
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

using TEntryBufferGuard = TContestEntryBufferGuard;

// The progress window of renumbering and recalculation, shown while a long pass runs; a position
// below 0 closes it.
TContestProgressDisplay ProgressWindow;

// Both long passes, renumbering and recalculation, share the one window and differ only in the
// title. Position 0 already shows it, so a pass has to end with a negative position to take it
// away.
void ShowContestProgress(const std::string& title, int32_t position, int32_t maximum) {
    if (position < 0)
        ProgressWindow.Close();
    else
        ProgressWindow.Show(title, position, maximum);
}

} // namespace

// ---- creation ----

TContestLogStd::TContestLogStd(TForm* owner, int32_t logNumber, const TContestDefinition& definition)
    : TContestLogWindow(owner, logNumber, &btnweitere) {
    PlaceControlsBefore(*this, panelauswertung, {&btnweitere});
    PlaceControlsBefore(*this, leCall, {&lqsopartner, &lcallname});
    PlaceControlsBefore(*this, leFreq,
                        {&eRSTs2, &eRSTs3, &eRSTs4, &lRSTs2, &lerstr, &eRSTr1, &lRSTr1, &lRST2Name, &eRSTr2,
                         &lRST3Name, &eRSTr3, &lRST4Name, &eRSTr4, &leCall2, &eCall2});
    PlaceControlsBefore(*this, leqso, {&lCall, &leNummer, &lNummer, &lQSLs, &lenter});
    PlaceControlsBefore(*this, panelButtons, {&listband, &listmode});
    PlaceControlsBefore(*this, btnCallsuche, {&btnAuswertung});
    SetName("ContestLogStd");
    SetClientSize(1200, 760);
    SetKeyPreview(true);
    ContestLogStdWindow = this;

    // Stays zeroed when there is no header file or the log number is not found. DbShellStatus is
    // global and belongs to the last file call, so it is read directly after ReadFind; the record
    // buffer is copied only when the status is 0.
    TContestHeaderRec header{};
    if (ContestHeaderFile != nullptr) {
        ContestHeaderFile->ReadFind(3, LongToKey5(logNumber));
        if (DbShellStatus == 0) header = ContestHeaderRec();
    }
    // The logger comes first because the layout is derived from the logger's own definition and
    // header. Both must exist before DoCreate at the end, since SetupWindow reads them.
    Logger = std::make_unique<TContestLogger>(definition, header);
    Layout = ContestLayoutOf(Logger->Definition, Logger->Header);

    BuildContestSideStrip(Frame(), BindEvent(this, &TContestLogStd::btnendeClick), 700);
    btnweitere.SetName("btnweitere");
    btnweitere.SetCaption("weitere Programme");
    btnweitere.Hide();

    // ---- score table ----
    panelauswertung.SetName("panelauswertung");
    panelauswertung.SetBounds(10, 40, 200, 250);
    SetUpContestScoreHeads({&lAuswTitel, &lAuswQso, &lAuswMulti, &lAuswPunkte}, {6, 62, 104, 146});
    // The labels are stored row by row, so the cell of a row and column is FBandTable[row * 4 +
    // column]; ShowScore depends on this order. The columns start where their heads do: column 2
    // at 62 + 42 * 1 = 104. The last row ends at 26 + 18 * 6 + 16 = 150, which leaves the totals
    // their place from 160 on.
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 4; ++column) {
            auto label = std::make_unique<TLabel>(&panelauswertung);
            label->SetTag(ContestScoreTag);
            label->SetBounds(column == 0 ? 6 : 62 + 42 * (column - 1), 26 + 18 * row, column == 0 ? 54 : 40,
                             16);
            FBandTable.push_back(std::move(label));
        }
    }
    TLabel* totals[] = {&Label28, &Label19, &Label20, &Label21};
    for (int i = 0; i < 4; ++i) {
        totals[i]->SetTag(ContestScoreTag);
        totals[i]->SetBounds(6, 160 + 20 * i, 188, 18);
    }
    Label28.SetName("Label28");
    Label19.SetName("Label19");
    Label20.SetName("Label20");
    Label21.SetName("Label21");
    Label21.Font().SetStyle(fsBold);

    // ---- log panel ----
    BuildContestPanels(Frame(), 740, EntryPanelHeight, ButtonPanelHeight,
                       BindEvent(this, &TContestLogStd::panelEingabeClick),
                       BindEvent(this, &TContestLogStd::panelButtonsResize));

    // Entry fields: caption, edit, limit, upper case.
    struct TEditDef {
        TContestField Field;
        TkdEdit* Edit;
        TLabel* Caption;
        const char* Name;
        const char* CaptionText;
        int Limit;
    };
    using F = TContestField;
    // One line for each edit of the entry line. A null caption means that the field has none, so
    // every use of Caption has to test it. The loop below turns the table into FFields, through
    // which the window later finds an edit by its field and a field by its edit.
    const TEditDef edits[] = {
        {F::Call, &eCall, &leCall, "eCall", "Call", 14},
        {F::Rsts1, &eRSTs1, &lersts, "eRSTs1", "RSTs", 3},
        {F::Rsts2, &eRSTs2, nullptr, "eRSTs2", "", 10},
        {F::Rsts3, &eRSTs3, nullptr, "eRSTs3", "", 10},
        {F::Rsts4, &eRSTs4, nullptr, "eRSTs4", "", 10},
        {F::Rstr1, &eRSTr1, &lerstr, "eRSTr1", "RSTr", 3},
        {F::Rstr2, &eRSTr2, &lRST2Name, "eRSTr2", "RST2", 21},
        {F::Rstr3, &eRSTr3, &lRST3Name, "eRSTr3", "RST3", 21},
        {F::Rstr4, &eRSTr4, &lRST4Name, "eRSTr4", "RST4", 21},
        {F::Call2, &eCall2, &leCall2, "eCall2", "Call 2", 14},
        {F::Freq, &eFreq, &leFreq, "eFreq", "Freq.", 10},
        {F::Name, &eName, &leName, "eName", "Name", 25},
        {F::Qth, &eQTH, &leQTH, "eQTH", "QTH", 25},
        {F::Date, &eDatum, &leDatum, "eDatum", "Datum", 10},
        {F::Time, &ezeit, &lezeit, "ezeit", "UTC", 14},
    };
    for (const TEditDef& e : edits) {
        // The pointers are copied out of the table because the handlers below capture them by
        // value: the table is local to the constructor, while the handlers live as long as the
        // window.
        TkdEdit* edit = e.Edit;
        TLabel* caption = e.Caption;
        SetUpContestEdit(*edit, e.Name, e.Limit, caption, e.CaptionText);
        const auto hover = [this, edit, caption](TObject*) {
            ResetCaptionHover();
            HoverContestCaption(caption, *edit);
        };
        if (caption != nullptr) caption->OnMouseEnter = hover;
        edit->OnEnter = BindEvent(this, &TContestLogStd::eCallEnter);
        edit->OnExit = BindEvent(this, &TContestLogStd::eCallExit);
        edit->OnKeyDown = BindEvent(this, &TContestLogStd::eCallKeyDown);
        edit->OnMouseEnter = hover;
        // Name and QTH keep the case in which they are typed; the other fields are turned to upper
        // case. An empty function stands for no conversion.
        const bool upper = e.Field != F::Name && e.Field != F::Qth;
        const TContestField field = e.Field;
        edit->OnChange = ContestUpperCaseChange(
            *edit, upper ? TUpperCase(Upper) : TUpperCase(), [this, field](TObject* sender) {
                // Only the call and the exchange parts 2 to 4 react to each character, because
                // they decide what is shown about the QSO while it is typed. The remaining fields
                // are evaluated when they are left, in RunFieldExit.
                if (field == F::Call) eCallChange(sender);
                if (field == F::Rstr2 || field == F::Rstr3 || field == F::Rstr4 || field == F::Rsts2 ||
                    field == F::Rsts3 || field == F::Rsts4)
                    eRSTr2Change(sender);
            });
        FFields.push_back({e.Field, edit, caption});
    }
    // A typed "0" in a call field becomes the slashed zero when the option is on; a blank in a
    // received part is dropped.
    for (TkdEdit* edit : {&eCall, &eCall2})
        SetUpContestCallField(*edit, SlashedZeroOption || IsStandAloneContestProgram());
    DropTypedBlanks({&eRSTr1, &eRSTr2, &eRSTr3, &eRSTr4});
    eFreq.SetDataType(dtSingle);
    eFreq.SetPictureMask("#####,####");

    // Value labels.
    SetUpEntryLabels(
        {lcallname, lRSTs2, lRSTr1, leNummer, lNummer, lQSLs, lenter, panelmulties}, "Nr.",
        BindEvent(this, &TContestLogStd::lQSLsClick),
        {{&lCall, "lCall", "", ContestValueTag}, {&lqsopartner, "lqsopartner", "QSO-Partner", 0}});

    // The cells are numbered by their tags.
    BuildContestMultCells(
        panelmulties,
        {MultPanelLeft, Row1, MultColumns, MultRows, MultCellWidth, MultCellHeight, 2, 7, ".", 1000, true},
        FMultLabels);

    panelCAT.SetName("panelCAT");
    panelCAT.SetBevelOuter(bvNone);
    // The right edge lies at 700 + 14 * 22 + 4 = 1012, so the 90 pixels of the panel start at 922.
    panelCAT.SetBounds(MultPanelLeft + MultColumns * MultCellWidth + 4 - 90, Row4 + 10, 90, 26);
    btnCATan.SetName("btnCATan");
    btnCATan.SetCaption("CAT");
    btnCATan.SetBounds(0, 0, 90, 26);
    btnCATan.OnClick = BindEvent(this, &TContestLogStd::btnCATanClick);
    // Lies exactly over btnCATan and calls the same handler; the red, bold caption is what tells
    // the two states apart.
    btnCATaus.SetName("btnCATaus");
    btnCATaus.SetCaption("CAT");
    btnCATaus.Font().SetColor(clRed);
    btnCATaus.Font().SetStyle(fsBold);
    btnCATaus.SetBounds(0, 0, 90, 26);
    btnCATaus.OnClick = BindEvent(this, &TContestLogStd::btnCATanClick);
    panelCAT.Hide();

    listband.SetName("listband");
    listband.Hide();
    listband.OnDblClick = BindEvent(this, &TContestLogStd::listbandDblClick);
    // Enter chooses like a double click. Key is set to 0 first, which marks the key as used up and
    // keeps it from being handled further by the list.
    listband.OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key == VK_RETURN) {
            key = 0;
            listbandDblClick(&listband);
        }
    };
    listmode.SetName("listmode");
    listmode.Hide();
    listmode.OnDblClick = BindEvent(this, &TContestLogStd::listmodeDblClick);
    listmode.OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key == VK_RETURN) {
            key = 0;
            listmodeDblClick(&listmode);
        }
    };

    // ---- tool buttons ----
    const TContestButtonDef evaluation{&btnAuswertung, "btnAuswertung", "Auswertung",
                                       BindEvent(this, &TContestLogStd::btnAuswertungClick), 90};
    PlaceToolButtons(70, 90, 120, &evaluation, false);
    BuildOwnCallLabels(Frame(), 150, clNavy, clGray, clSilver);

    BuildContestListArea(
        Frame(), [this] { BrowEnter(); }, false);
    Brow.OnBuildRow = BindEvent(this, &TContestLogStd::BrowBuildRow);
    Brow.OnSetHeaderFooter = BindEvent(this, &TContestLogStd::BrowSetHeaderFooter);
    Brow.OnInitSortList = [this] { Brow.SortCombo.ClearItems(); };
    Brow.OnSortList2Key = [this](int, std::string&, std::string&) {
        // Asked for a sort key: the column widths are stored; the list keeps its index.
        StoreColumnWidths();
        return 0;
    };
    Brow.OnBrowColWidths = [this](int column) { return BrowBrowColWidths(column); };
    // Enter on a row changes its QSO, as the change button "[ET]" promises; the list taking the focus
    // is list mode.
    Brow.OnBrowDoppelKlick = [this] { ChangeLoggedQso(Brow); };
    Brow.OnBrowEnter = [this] { ChangeLoggedQso(Brow); };
    Brow.Grid.OnEnter = [this](TObject*) { BrowEnter(); };
    Brow.OnDatensatz_Loeschen = [this] { return BrowDatensatz_Loeschen(); };
    PlaceListButtons(4, 4);

    // Ticks once a second. A tick that comes while no log is open does nothing, because the
    // handler tests Opened; the rig timer stays off here.
    timerzeit.SetInterval(1000);
    timerzeit.OnTimer = BindEvent(this, &TContestLogStd::timerzeitTimer);
    TimerCAT.SetEnabled(false);
    TimerCAT.OnTimer = BindEvent(this, &TContestLogStd::TimerCATTimer);

    OnCreate = BindEvent(this, &TContestLogStd::FormCreate);
    OnShow = BindEvent(this, &TContestLogStd::FormShow);
    OnResize = BindEvent(this, &TContestLogStd::FormResize);
    OnKeyDown = BindEvent(this, &TContestLogStd::FormKeyDown);
    OnClose = [this](TObject*, TCloseAction&) { CloseQuery(); };
    // Comes last because it runs FormCreate, which opens the log and fills the controls: logger,
    // layout, field table and event handlers have to be in place by then.
    DoCreate();
}

TContestLogStd::~TContestLogStd() {
    // The clock stops before anything else, so that no tick reaches a logger that is being closed.
    // The rig link is stopped next, for the same reason.
    timerzeit.SetEnabled(false);
    CloseQuery();
    if (Opened) {
        // The order matters: the QSO under entry goes back into the record buffer, the column
        // widths are read from the grid and written while the files are still open, and only then
        // is the logger closed.
        RestoreEntry();
        // The column widths go into the header first; the engine writes the score beside them.
        StoreColumnWidths();
        Brow.Hide();
        Logger->Close();
        if (ContestConfigFile != nullptr) EnsureContestConfigRecord(LogNumber);
    }
    // FormShow hid the owner and noted it in FOwnerWasVisible; an owner that was already hidden
    // stays hidden.
    if (FOwner != nullptr && FOwnerWasVisible) FOwner->Show();
    if (ContestLogStdWindow == this) ContestLogStdWindow = nullptr;
}

void TContestLogStd::FormCreate(TObject*) {
    // The log has to be open before the rig link starts, because a rig answer is taken into the
    // QSO under entry. The automatic start goes through the button's own click, so it takes the
    // same way as the operator.
    SetupWindow();
    // The stand-alone program has no rig control: its rig panel stays hidden.
    if (IsStandAloneContestProgram()) return;
    panelCAT.Show();
    if (CatAutoStartOption && panelCAT.Visible()) btnCATan.Click();
}

void TContestLogStd::SetupWindow() {
    ApplyColourScheme(*this);
    // The score table sits on the dark strip: silver and yellow texts.
    panelauswertung.SetParentColor(false);
    panelauswertung.SetColor(clNavy);
    for (TLabel* l :
         {&lAuswTitel, &lAuswQso, &lAuswMulti, &lAuswPunkte, &Label28, &Label19, &Label20, &Label21})
        l->Font().SetColor(clSilver);
    SetCaption(Layout.WindowCaption);
    // Without an opened log the setup ends here: the band and mode lists stay empty and the entry
    // line is not laid out. RunStdContestLog tests Opened again before it prepares a QSO.
    if (!TakeOpenedLog(Logger->Open())) return;
    // The band and mode lists.
    for (const std::string& mode : Logger->Definition.ModeNames)
        if (!mode.empty()) listmode.AddItem(mode);
    // The bytes 0 and blank mark unused places in the definition. The list holds texts, not codes:
    // ChooseFromList turns the chosen text back with BandTextToBandCode, and btnBandClick looks
    // for the current band by the same BandCodeToText call, so all three have to use the same form
    // of the text.
    for (const char band : Logger->Definition.Bands)
        if (band != 0 && band != ' ') listband.AddItem(BandCodeToText(band, false));
    lenter.SetCaption(Layout.SaveHint);
    btnBand.SetVisible(Layout.BandButtonVisible);
    btnMode.SetVisible(Layout.ModeButtonVisible);
    btnNameqth.SetVisible(Layout.NameQthButtonVisible);
    LayoutEntryLine();
    ApplyVisibility();
    lqsopartner.Show();
    lcallname.Hide();
    ShowOwnCall(Frame(), SlashZeros(OwnCall));
    {
        const TEntryBufferGuard guard;
        OpenContestLogBrowser(Brow, 4, false);
    }
    ListToLastRow();
    // The band does not change here. The call is made for its other work: it sets the numbers
    // within the band, the totals and the multipliers for the band the log was opened with, and
    // puts the list on its last row.
    SwitchBand(Logger->CurrentBand, false);
    // The clock takes what the fields hold: they must hold the proposed QSO first.
    ShowEntry();
    // A tick by itself writes only the automatic date and time to the window, unless the band
    // changes. The second ShowEntry brings over whatever else the tick changed in the entry.
    timerzeitTimer(this);
    ShowEntry();
}

void TContestLogStd::LayoutEntryLine() {
    // Places everything at the designed size; FormShow scales or flows it later. With one call the
    // sent and received parts share the first row. With two calls the first row holds what is sent
    // and the second what is received, so the score labels have to give way to the third.
    const bool two = Layout.TwoCall;
    auto place = [](TLabel* caption, TControl& field, int left, int row, int width) {
        // The caption gets at least 60 pixels even where the field is narrower: a report field of
        // 44 pixels has a caption of 60.
        if (caption != nullptr) caption->SetBounds(left, row, std::max(width, 60), 17);
        field.SetBounds(left, row + FieldOffset, width, FieldHeight);
    };
    lqsopartner.SetBounds(8, PartnerRow, 130, 17);
    lcallname.SetBounds(150, PartnerRow, 200, 17);
    place(&leCall, eCall, 8, Row1, 140);
    place(&lersts, eRSTs1, 156, Row1, 44);
    // The text label lies in the same place as the edit. ApplyVisibility shows one of the two,
    // depending on whether the report is typed; the same holds for the date and the time below.
    lRSTs1.SetBounds(156, Row1 + FieldOffset + 2, 44, 20);
    if (two) {
        place(nullptr, eRSTs2, 208, Row1, 90);
        place(nullptr, eRSTs3, 306, Row1, 90);
        place(nullptr, eRSTs4, 404, Row1, 90);
        lRSTs2.SetBounds(208, Row1 + FieldOffset + 2, 290, 20);
        place(&leCall2, eCall2, 8, Row2, 140);
        place(&lerstr, eRSTr1, 156, Row2, 44);
        lRSTr1.SetBounds(156, Row2 + FieldOffset + 2, 44, 20);
        // A wide second part ends at 208 + 150 = 358, past the 306 where the third part starts, so
        // a layout that sets Part2Wide has to do without a visible third part. In the branch for
        // one call it is the same: 378 + 150 = 528 against 476.
        place(&lRST2Name, eRSTr2, 208, Row2, Layout.Part2Wide ? 150 : 90);
        place(&lRST3Name, eRSTr3, 306, Row2, 90);
        place(&lRST4Name, eRSTr4, 404, Row2, 90);
    } else {
        lRSTs2.SetBounds(208, Row1 + FieldOffset + 2, 110, 20);
        place(&lerstr, eRSTr1, 326, Row1, 44);
        lRSTr1.SetBounds(326, Row1 + FieldOffset + 2, 44, 20);
        place(&lRST2Name, eRSTr2, 378, Row1, Layout.Part2Wide ? 150 : 90);
        place(&lRST3Name, eRSTr3, 476, Row1, 90);
        place(&lRST4Name, eRSTr4, 574, Row1, 90);
        place(&leCall2, eCall2, 8, Row2, 140);
    }
    place(&leFreq, eFreq, 8, Row3, 100);
    place(&leName, eName, 116, Row3, 180);
    place(&leQTH, eQTH, 304, Row3, 180);
    place(&leDatum, eDatum, 8, Row4, 104);
    lDatum.SetBounds(8, Row4 + FieldOffset + 2, 104, 20);
    place(&lezeit, ezeit, 120, Row4, 90);
    lZeit.SetBounds(120, Row4 + FieldOffset + 2, 90, 20);
    leMode.SetBounds(218, Row4, 60, 17);
    lMode.SetBounds(218, Row4 + FieldOffset + 2, 60, 20);
    leband.SetBounds(284, Row4, 70, 17);
    lband.SetBounds(284, Row4 + FieldOffset + 2, 70, 20);
    leNummer.SetBounds(360, Row4, 60, 17);
    lNummer.SetBounds(360, Row4 + FieldOffset + 2, 60, 20);
    lQSLs.SetBounds(430, Row4 + FieldOffset + 2, 140, 18);
    lenter.SetBounds(576, Row4 + FieldOffset + 2, 120, 18);
    if (!Layout.SaveHintVisible) {
        // The fourth part takes the room: the QSO number moves to the frequency line.
        leNummer.SetBounds(500, Row3 - 46 + Row2 - Row1, 60, 17);
        lNummer.SetBounds(500, Row3 + FieldOffset + 2, 60, 20);
        leNummer.SetTop(Row3);
    }
    leqso.SetBounds(500, Row2, 60, 17);
    lqso.SetBounds(500, Row2 + FieldOffset + 2, 60, 20);
    lemulti.SetBounds(564, Row2, 66, 17);
    lmulti.SetBounds(564, Row2 + FieldOffset + 2, 66, 20);
    lePunkte.SetBounds(634, Row2, 66, 17);
    lPunkte.SetBounds(634, Row2 + FieldOffset + 2, 60, 20);
    if (two) {
        // The second call's line is taken: the single score labels go to the frequency line.
        for (TLabel* l : {&leqso, &lemulti, &lePunkte})
            l->SetTop(Row3);
        for (TLabel* l : {&lqso, &lmulti, &lPunkte})
            l->SetTop(Row3 + FieldOffset + 2);
    }
    // The pick lists open upwards over the entry fields, in the column of the label they change.
    // Their height of 158 - 20 + 18 = 156 makes them end at 176, just above the band and mode
    // values at 178, which stay readable.
    listband.SetBounds(284, Row1, 90, Row4 - Row1 + FieldOffset);
    listmode.SetBounds(218, Row1, 90, Row4 - Row1 + FieldOffset);
}

void TContestLogStd::ApplyVisibility() {
    const bool two = Layout.TwoCall;
    eCall2.SetVisible(Layout.Call2Visible);
    leCall2.SetVisible(Layout.Call2Visible);
    TkdEdit* rcvd[] = {&eRSTr1, &eRSTr2, &eRSTr3, &eRSTr4};
    TkdEdit* sent[] = {&eRSTs1, &eRSTs2, &eRSTs3, &eRSTs4};
    TLabel* partCaptions[] = {&lRST2Name, &lRST3Name, &lRST4Name};
    for (size_t i = 0; i < 4; ++i) {
        // What is visible among the received parts comes from the entry, since it can change while
        // logging and ShowEntry sets it again each time. The sent parts start from the layout.
        rcvd[i]->SetVisible(Logger->Entry.RcvdVisible[i]);
        sent[i]->SetVisible(Layout.SentVisible[i]);
    }
    lRSTr1.SetVisible(!Layout.RcvdVisible[0]);
    lRSTs1.SetVisible(!Layout.SentVisible[0]);
    lRSTs2.SetVisible(!two);
    for (size_t i = 0; i < 3; ++i) {
        partCaptions[i]->SetVisible(Logger->Entry.RcvdVisible[i + 1]);
        // An empty text in the layout leaves the caption that the edit table gave the part.
        if (!Layout.PartCaptions[i].empty()) partCaptions[i]->SetCaption(Layout.PartCaptions[i]);
    }
    if (two) {
        lersts.SetCaption(Layout.SentRowCaption);
        lerstr.SetCaption(Layout.RcvdRowCaption);
    }
    // Visibility is more than looks here: TakeControls reads date and time only from visible
    // edits, and the clock writes only to hidden ones. Showing an edit therefore hands the value
    // over to the operator.
    eDatum.SetVisible(Layout.DateEditable);
    lDatum.SetVisible(!Layout.DateEditable);
    ezeit.SetVisible(Layout.TimeEditable);
    lZeit.SetVisible(!Layout.TimeEditable);
    for (TControl* c : std::initializer_list<TControl*>{&eFreq, &leFreq, &eName, &leName, &eQTH, &leQTH})
        c->SetVisible(Layout.FreqNameQthVisible);
    lenter.SetVisible(Layout.SaveHintVisible);
    panelmulties.SetVisible(Layout.MultPanelVisible);
    lemulti.SetVisible(Layout.MultPanelVisible);
    lmulti.SetVisible(Layout.MultPanelVisible);
}

// ---- showing the window ----

void TContestLogStd::FormShow(TObject*) {
    // Run twice because later steps move what earlier ones measure: step 3 takes the height from
    // the log panel's top, which step 4 may change. The second pass starts from the positions the
    // first one left.
    FormResize(this);
    FormResize(this);
    // The entry line spreads over a wide panel; on a small screen it shrinks into the panel's part
    // inside the window, so that no field is cut off.
    const double factor =
        static_cast<double>(panelEingabe.Width()) / (panelmulties.Left() + panelmulties.Width() + 20);
    // Flowed on an earlier show, the line stays: scaling once more would shrink the fields below their
    // contents.
    if (FEntryHeight == 0) {
        // With multiplier cells 308 pixels wide the line needs 700 + 308 + 20 = 1028. A panel of
        // 754 gives 0.73, so the line is only scaled; 630 gives 0.61, below the limit of 0.7, so
        // it is flowed as well. On a screen of up to 800 pixels it is only ever shrunk. Scaling
        // goes first, because the flow measures texts in the font that results from it.
        if (ScreenWidth() > 800 || factor < 1) ScaleEntryPanel(panelEingabe, factor);
        if (factor < MinEntryScale) FlowEntryLine();
    }
    if (FOwner != nullptr && FOwner->Visible()) {
        FOwnerWasVisible = true;
        FOwner->Hide();
    }
    // Needed after scaling: it runs FitScoreColumns, which measures the captions in their new font
    // and places the columns from their new positions.
    ShowScore();
    if (eCall.Visible()) eCall.SetFocus();
}

void TContestLogStd::FlowEntryLine() {
    const bool two = Layout.TwoCall;
    // Widths of the usual contents in the fields' font: call, report, serial number, exchange.
    const auto fits = [](const TControl& field, const char* text) {
        return ContestTextWidth(field, text) + 10;
    };
    // The widths come from sample texts plus 10 pixels instead of from the scaled fields, so that
    // such content fits whatever the scaling did. Longer input is still possible and then scrolls
    // within its field.
    const int call = fits(eCall, "DL1ABC/QRP");
    const int report = fits(eRSTs1, "599");
    const int serial = fits(lNummer, "0000");
    const int exchange = fits(eRSTr2, "B01JO6");
    std::vector<TContestEntryCell> cells;
    // A cell is a caption above one or more controls. Where an edit and its text label are both
    // named, they share the place, as in the fixed line. The order of the calls is the reading
    // order, and newLine starts a new row.
    const auto add = [&cells](TLabel* caption, std::initializer_list<TControl*> fields, int width,
                              bool newLine = false) {
        cells.push_back({caption, fields, width, newLine});
    };
    TkdEdit* sent[] = {&eRSTs2, &eRSTs3, &eRSTs4};
    TkdEdit* rcvd[] = {&eRSTr2, &eRSTr3, &eRSTr4};
    TLabel* partCaptions[] = {&lRST2Name, &lRST3Name, &lRST4Name};
    const auto addReceived = [&] {
        add(&lerstr, {&eRSTr1, &lRSTr1}, report);
        for (size_t i = 0; i < 3; ++i)
            if (Layout.RcvdVisible[i + 1]) add(partCaptions[i], {rcvd[i]}, exchange);
    };
    add(&leCall, {&eCall}, call, true);
    add(&lersts, {&eRSTs1, &lRSTs1}, report);
    if (two) {
        for (size_t i = 0; i < 3; ++i)
            if (Layout.SentVisible[i + 1]) add(nullptr, {sent[i]}, exchange);
        add(&leCall2, {&eCall2}, call, true);
        addReceived();
    } else {
        // What is sent after the report stands as text: the serial number and the parts behind it.
        add(nullptr, {&lRSTs2}, std::max(serial, ContestTextWidth(lRSTs2, lRSTs2.Caption()) + 4));
        addReceived();
    }
    // The score captions name the band: room for the longest.
    const auto score = [&](TLabel& caption) { return ContestTextWidth(caption, caption.Caption()) + 16; };
    add(&leqso, {&lqso}, std::max(serial, score(leqso)));
    if (Layout.MultPanelVisible) add(&lemulti, {&lmulti}, std::max(serial, score(lemulti)));
    add(&lePunkte, {&lPunkte}, std::max(fits(lPunkte, "00000"), score(lePunkte)));
    // The QSO number is added at just one of two places: here, beside the score, when the layout
    // hides the save hint, otherwise further down behind the band. The fixed line makes the same
    // distinction.
    if (!Layout.SaveHintVisible) add(&leNummer, {&lNummer}, serial);
    if (Layout.FreqNameQthVisible) {
        add(&leFreq, {&eFreq}, fits(eFreq, "14000,000"));
        add(&leName, {&eName}, fits(eName, "Wolfgang"));
        add(&leQTH, {&eQTH}, fits(eQTH, "Hannover"));
    }
    // Date and time stay together at the start of a row.
    add(&leDatum, {&eDatum, &lDatum}, fits(eDatum, "00.00.0000"), true);
    add(&lezeit, {&ezeit, &lZeit}, fits(ezeit, "00:00"));
    add(&leMode, {&lMode}, fits(lMode, "RTTY"));
    add(&leband, {&lband}, fits(lband, "160 m"));
    if (Layout.SaveHintVisible) add(&leNummer, {&lNummer}, serial);
    add(nullptr, {&lQSLs}, ContestTextWidth(lQSLs, "QSL senden: nein") + 4);
    if (Layout.SaveHintVisible) add(nullptr, {&lenter}, ContestTextWidth(lenter, lenter.Caption()) + 4);

    // Rows beside the multiplier cells and the rig button end left of them.
    const int bottom = FlowContestEntryCells(cells, 4, Row1, panelEingabe.Width() - 4, 6, Row2 - Row1,
                                             FieldOffset, {&panelmulties, &panelCAT});
    // More rows than the panel has: the panels below move down.
    FEntryHeight = std::max(bottom + 2, EntryPanelHeight);
    if (FEntryHeight == panelEingabe.Height()) return;
    // From top to bottom: each panel takes its place from the one above, the frame holds entry and
    // button panel together, and its background reaches 5 pixels further. Only then can the list
    // area be laid out below them.
    panelEingabe.SetHeight(FEntryHeight);
    panelButtons.SetTop(FEntryHeight);
    panelOben.SetHeight(FEntryHeight + panelButtons.Height());
    panelObenUntergrund.SetHeight(panelOben.Height() + 5);
    LayoutContestLogArea(Frame(), 38);
}

void TContestLogStd::ScaleEntryPanel(TWinControl& control, double factor) {
    // Example: a rig panel scaled to 63 pixels at left 645 ends at 708. With the button's 90
    // pixels it moves to left 645 + 63 - 90 = 618 and still ends at 708.
    ScaleContestEntryPanel(*this, control, factor);
    // The rig buttons keep their size: a narrower panel would cut them off. The panel keeps its right
    // edge.
    if (panelCAT.Width() < btnCATan.Width())
        panelCAT.SetBounds(panelCAT.Left() + panelCAT.Width() - btnCATan.Width(), panelCAT.Top(),
                           btnCATan.Width(), panelCAT.Height());
}

void TContestLogStd::FormResize(TObject*) {
    // Resizing can make the list read its rows again, and that goes through the record buffer in
    // which the QSO under entry stands.
    const TEntryBufferGuard guard;
    const int clientHeight = ClientHeight();
    // 1. the product label at the bottom
    PlaceContestSideStrip(Frame());
    // 2. widths by screen
    const int screen = ScreenWidth();
    SizeContestLogPanel(Frame(), screen, 220, screen - 270);
    // The 630 pixels of a small screen from 220 on would run past the window's right edge.
    const int inside = std::min(ClientWidth(), screen) - panelContLog.Left() - 5;
    if (screen <= 800 && inside >= 300 && inside < panelContLog.Width()) {
        panelContLog.SetWidth(inside);
        panelEingabe.SetWidth(inside);
        panelButtons.SetWidth(inside);
    }
    // 3. height
    panelContLog.SetHeight(std::max(clientHeight - panelContLog.Top() - 10, 100));
    // 4. tall windows: the log panel below the menu label
    const int menuBottom = MenueBeenden.Top() + MenueBeenden.Height();
    if (Height() > 700) {
        panelContLog.SetTop(menuBottom);
        // Leaves as much room below the panel as above it: with the menu ending at 40 and a client
        // height of 740 that is 660. The step only reduces the height, because step 3 worked with
        // the top edge as it was before the move.
        const int room = clientHeight - 2 * menuBottom;
        if (room < panelContLog.Height()) panelContLog.SetHeight(std::max(room, 100));
    }
    // 5. the score panel level with the entry panel
    panelauswertung.SetTop(panelContLog.Top() + panelEingabe.Top() + 30);
    // 6. small windows
    LiftContestScorePanel(Frame());
    // 7. the entry strip as wide as the log panel
    LayoutContestLogArea(Frame(), 38);
    // The window's own width may have changed without the button panel's (maximised on a small screen).
    if (WrapButtonRow()) LayoutContestLogArea(Frame(), 38);
}

void TContestLogStd::panelButtonsResize(TObject*) {
    WrapButtonRow();
}

// The tool buttons in one row, the own call at the right end; where the panel is too narrow for that
// (a small screen's 630 pixels, or the 754 of a 1024 screen) they flow into rows instead of covering
// each other. Evaluation, search and help stand edge to edge. True when the panel's height changed.
bool TContestLogStd::WrapButtonRow() {
    // The entry height passed along tells where the button row begins: the flowed height once
    // FlowEntryLine has run, otherwise the designed 206.
    return FlowContestButtonRow(Frame(), FButtonLefts,
                                {&btnClear, &btnSpeichern, &btnMode, &btnBand, &btnListe, &btnKorrektur,
                                 &btnNotiz, &btnNameqth, &btnAuswertung, &btnCallsuche, &btnHilfe},
                                {&btnCallsuche, &btnAuswertung},
                                FEntryHeight > 0 ? FEntryHeight : EntryPanelHeight, ButtonPanelHeight);
}

// ---- closing ----

void TContestLogStd::CloseQuery() {
    // Runs when the window closes and once more from the destructor, for a window that goes away
    // without a close. FClosing keeps a call that arrives while StopRigLink is at work from
    // starting it a second time.
    if (FClosing || IsStandAloneContestProgram()) return;
    FClosing = true;
    StopRigLink();
    FClosing = false;
}

void TContestLogStd::btnendeClick(TObject*) {
    // An open rig port is closed through the CAT button's handler before the window closes, so the
    // button state and the link stay in step.
    if (!IsStandAloneContestProgram() && ContestRigPortOpen()) btnCATanClick(this);
    Close();
}

// ---- entry line and engine ----

TkdEdit* TContestLogStd::FieldEdit(TContestField field) {
    for (const TFieldControls& f : FFields)
        if (f.Field == field) return f.Edit;
    return nullptr;
}

// The reverse of FieldEdit. A control outside the field table gives None, and RunFieldExit does
// nothing for that.
TContestField TContestLogStd::FieldOf(const TObject* control) const {
    for (const TFieldControls& f : FFields)
        if (f.Edit == control) return f.Field;
    return TContestField::None;
}

// The first half of the cycle around each logger call. Only visible edits are read where the
// logger may hold a value of its own, so a hidden edit cannot overwrite it with an old text.
void TContestLogStd::TakeControls() {
    TContestEntryLine& e = Logger->Entry;
    e.Call = ContestCallOf(eCall);
    e.Call2 = ContestCallOf(eCall2);
    TkdEdit* sent[] = {&eRSTs1, &eRSTs2, &eRSTs3, &eRSTs4};
    TkdEdit* rcvd[] = {&eRSTr1, &eRSTr2, &eRSTr3, &eRSTr4};
    for (size_t i = 0; i < 4; ++i) {
        // A row shown as text keeps what the engine proposed.
        if (sent[i]->Visible()) e.SentRow[i] = sent[i]->Text();
        if (rcvd[i]->Visible()) e.RcvdRow[i] = rcvd[i]->Text();
    }
    if (eDatum.Visible()) e.Date = eDatum.Text();
    if (ezeit.Visible()) e.Time = ezeit.Text();
    // Name and QTH are read even when hidden; ShowEntry fills them in any case, so an unseen value
    // comes back unchanged.
    e.Name = eName.Text();
    e.Qth = eQTH.Text();
    // A hidden frequency is left alone, because ShowEntry puts it into the field as a float:
    // reading it back would round the logger's double.
    if (eFreq.Visible()) {
        double mhz = 0;
        eFreq.GetValue(mhz);
        e.Frequency = mhz;
    }
    // Stays None when the focus is outside the entry fields, for example in the list.
    e.Focus = TContestField::None;
    for (const TFieldControls& f : FFields)
        if (f.Edit->Focused()) e.Focus = f.Field;
}

void TContestLogStd::ShowEntry() {
    // Writing to an edit fires its OnChange, and hiding the focused one can fire its OnExit. While
    // FFilling is set those handlers return; otherwise they would read back a line that is only
    // half filled, and eCallChange would end up calling itself through ShowEntry.
    FFilling = true;
    const TContestEntryLine& e = Logger->Entry;
    eCall.SetValue(e.Call);
    eCall2.SetValue(e.Call2);
    TkdEdit* sent[] = {&eRSTs1, &eRSTs2, &eRSTs3, &eRSTs4};
    TkdEdit* rcvd[] = {&eRSTr1, &eRSTr2, &eRSTr3, &eRSTr4};
    for (size_t i = 0; i < 4; ++i) {
        sent[i]->SetText(e.SentRow[i]);
        rcvd[i]->SetText(e.RcvdRow[i]);
        rcvd[i]->SetVisible(e.RcvdVisible[i]);
        sent[i]->SetVisible(e.SentVisible[i]);
    }
    for (size_t i = 1; i < 4; ++i) {
        TLabel* captions[] = {&lRST2Name, &lRST3Name, &lRST4Name};
        captions[i - 1]->SetVisible(e.RcvdVisible[i]);
    }
    // The text labels of rows that are not typed.
    const bool two = Layout.TwoCall;
    lRSTs1.SetCaption(e.SentRow[0]);
    lRSTr1.SetCaption(e.RcvdRow[0]);
    // The parts after the report are joined with slashes and empty ones left out: "001", "B01" and
    // "" give "001/B01". With two calls the parts have edits of their own, so the label stays
    // empty.
    std::string parts = e.SentRow[1];
    if (!e.SentRow[2].empty()) parts += "/" + e.SentRow[2];
    if (!e.SentRow[3].empty()) parts += "/" + e.SentRow[3];
    lRSTs2.SetCaption(two ? std::string() : parts);
    eDatum.SetText(e.Date);
    lDatum.SetCaption(e.Date);
    ezeit.SetText(e.Time);
    lZeit.SetCaption(e.Time);
    eName.SetText(e.Name);
    eQTH.SetText(e.Qth);
    eFreq.SetValue(static_cast<float>(e.Frequency));
    lCall.SetCaption(e.CallLabel);
    lMode.SetCaption(e.ModeLabel);
    lband.SetCaption(BandCodeToText(Logger->CurrentBand, false));
    lcallname.SetCaption(e.CallNameLabel);
    // A known name stands in place of "QSO-Partner".
    lcallname.SetVisible(!e.CallNameLabel.empty());
    lqsopartner.SetVisible(e.CallNameLabel.empty());
    lQSLs.SetCaption(QslSentLabel(Logger->DefaultQslSent));
    // The picture pads the number with blanks on the left, which the trim takes off again. Without
    // a log file there is no next number and the label is empty.
    lNummer.SetCaption(ContestLogFile != nullptr ? TrimWhite(FormatLongPicture("######", Logger->NextSerial))
                                                 : std::string());
    FFilling = false;
    ShowScore();
    ShowMultPanel();
}

// A caption that names the band ("Punkte 80 m") is wider than the place the fixed line gives it: the
// score columns take the room their captions need, still ending where the multiplier panel begins.
void TContestLogStd::FitScoreColumns() {
    if (FEntryHeight != 0) return; // the flowed line sized them by their captions already
    // At the designed size the gap is 634 - (564 + 66) = 4 and the right edge 634 + 66 = 700. If
    // the points caption needs 80 pixels, its column becomes 620 to 700, the multiplier column
    // ends at 616 and, with its 66 pixels, begins at 550.
    const int gap = std::max(0, lePunkte.Left() - (lemulti.Left() + lemulti.Width()));
    int right = lePunkte.Left() + lePunkte.Width();
    // Scaled, the designed edge can end a pixel or two inside the panel.
    if (panelmulties.Visible()) right = std::min(right, panelmulties.Left());
    // Growing to the left, they stop before a field shown on their line.
    int floor = 0;
    // A field limits the growth only if its height overlaps the score rows and it starts left of
    // the QSO column. The scores stand on different lines with one and with two calls, so this is
    // found from positions and not from the layout.
    const int top = leqso.Top(), bottom = lqso.Top() + lqso.Height();
    for (const TControl* c : std::initializer_list<const TControl*>{&eCall2, &eFreq, &eName, &eQTH, &eRSTr4})
        if (c->Visible() && c->Top() < bottom && c->Top() + c->Height() > top && c->Left() < leqso.Left())
            floor = std::max(floor, c->Left() + c->Width() + gap);
    const std::pair<TLabel*, TLabel*> columns[] = {
        {&lePunkte, &lPunkte}, {&lemulti, &lmulti}, {&leqso, &lqso}};
    // From right to left, since each column ends where the one to its right begins. A hidden
    // column takes no room, so without multipliers the QSO column moves up to the points.
    for (const auto& [caption, value] : columns) {
        if (!caption->Visible()) continue;
        int width = std::max(caption->Width(), ContestTextWidth(*caption, caption->Caption()) + 2);
        // Where the room up to the limiting field runs out, the column is cut, but it keeps at
        // least one pixel so that the width cannot become zero or negative.
        width = std::max(1, std::min(width, right - floor));
        caption->SetBounds(right - width, caption->Top(), width, caption->Height());
        value->SetBounds(right - width, value->Top(), width, value->Height());
        right -= width + gap;
    }
}

void TContestLogStd::ShowScore() {
    if (!Logger) return;
    const TContestDefinition& d = Logger->Definition;
    const char band = Logger->CurrentBand;
    leqso.SetCaption(ScoreQsoCaption(band));
    lemulti.SetCaption(ScoreMultCaption(d, Logger->Header.ContestCode, band));
    lePunkte.SetCaption(ScorePointsCaption(band));
    lqso.SetCaption(std::to_string(Logger->CurrentBandQsos));
    // Multipliers that count once for the whole contest are kept in element 1, others under the
    // band's code. The cast keeps a code above 127 from turning into a negative and therefore huge
    // index.
    const size_t element = d.MultsPerContest != 0 ? 1 : static_cast<uint8_t>(band);
    lmulti.SetCaption(std::to_string(Logger->Totals.MultsByBand[element]));
    lPunkte.SetCaption(std::to_string(Logger->CurrentBandPoints));
    FitScoreColumns();
    const bool mults = ContestHasMultipliers(d);
    for (size_t i = 0; i < 7; ++i) {
        // The table has seven rows whatever the contest. With five bands, rows 5 and 6 get the
        // code 0 and are hidden, which also clears away what they showed before.
        const char b = i < d.Bands.size() ? d.Bands[i] : 0;
        const bool shown = b != 0 && b != ' ';
        const size_t slot = static_cast<uint8_t>(b);
        TLabel* row[] = {FBandTable[i * 4].get(), FBandTable[i * 4 + 1].get(), FBandTable[i * 4 + 2].get(),
                         FBandTable[i * 4 + 3].get()};
        for (TLabel* l : row)
            l->SetVisible(shown);
        if (!shown) continue;
        row[0]->SetCaption(BandCodeToText(b, false));
        // The column of the band being logged stands out in yellow.
        for (TLabel* l : row)
            l->Font().SetColor(b == band ? clYellow : clSilver);
        row[1]->SetCaption(std::to_string(Logger->Totals.QsoCountByBand[slot]));
        // A dash, since multipliers that count once per contest belong to no single band; the
        // total stands below the table.
        row[2]->SetCaption(d.MultsPerContest != 0 ? std::string("-")
                                                  : std::to_string(Logger->Totals.MultsByBand[slot]));
        row[2]->SetVisible(mults);
        row[3]->SetCaption(std::to_string(Logger->Totals.PointsByBand[slot]));
    }
    lAuswMulti.SetVisible(mults);
    const TScoreTableTexts texts = ScoreTableTexts(d, Logger->Header.ContestCode, Logger->Score());
    Label28.SetCaption(texts.QsoText);
    Label19.SetCaption(texts.MultText);
    Label20.SetCaption(texts.PointsText);
    Label20.SetVisible(texts.PointsVisible);
    Label21.SetCaption(texts.ScoreText);
    Label21.SetVisible(texts.ScoreVisible);
}

void TContestLogStd::ShowMultPanel() {
    if (!panelmulties.Visible()) return;
    // Code 'H' shows its marks without bold.
    const bool plain = Logger->Header.ContestCode == 'H';
    const TFontStyles bold = plain ? TFontStyles{0} : TFontStyles{fsBold};
    const std::vector<TMultPanelItem> items = Logger->Mults.PanelItems(FMultLabels.size());
    for (size_t i = 0; i < FMultLabels.size(); ++i) {
        TLabel& label = *FMultLabels[i];
        // The labels are reused for other values on each call, so colour and style go back to the
        // basic state before the item's own state is applied.
        label.Font().SetColor(clGray);
        label.Font().SetStyle(bold);
        if (i >= items.size()) {
            label.SetCaption(".");
            continue;
        }
        label.SetCaption(items[i].Value);
        // New with the QSO under entry red, worked again by it green and underlined, worked before grey.
        if (items[i].State == 1) {
            label.Font().SetColor(clRed);
        } else if (items[i].State == 2) {
            label.Font().SetColor(clGreen);
            label.Font().SetStyle(bold | fsUnderline);
        }
    }
}

bool TContestLogStd::RunFieldExit(TContestField field) {
    // Does the work of leaving a field: a short date or time is completed, the controls are read,
    // the logger judges the field and may save the QSO, and the result is shown. True means that
    // the QSO was saved or a duplicate cleared; the focus has then gone to the call field and the
    // caller must not move it on.
    if (!Opened || field == TContestField::None) return false;
    if (field == TContestField::Date) CompleteDateEdit(eDatum);
    if (field == TContestField::Time) CompleteTimeEdit(ezeit);
    TakeControls();
    // The logger has to know whether Enter or something else left the field. The flag is used up
    // by this one exit, so a later change by mouse or Tab does not count as Enter.
    Logger->EnterPressed = EnterPressed;
    const bool saved = Logger->FieldExit(field);
    EnterPressed = false;
    ShowEntry();
    if (saved) {
        AfterSave();
    } else if (Logger->DuplicateCleared) {
        FocusCallField();
    }
    return saved || Logger->DuplicateCleared;
}

// Follows each successful save. The list goes to the new last row, the logger's next proposal
// fills the line, and the operator can type the next call at once.
void TContestLogStd::AfterSave() {
    ListToLastRow();
    ShowEntry();
    FocusCallField();
}

void TContestLogStd::FocusCallField() {
    if (eCall.Visible()) {
        // Moving the focus fires the exit of the field that had it. That exit work has already run
        // or is not wanted, and running it now would apply it to the next QSO.
        FSkipExit = true;
        eCall.SetFocus();
        FSkipExit = false;
    }
}

void TContestLogStd::eCallEnter(TObject* Sender) {
    ResetCaptionHover();
    for (const TFieldControls& f : FFields)
        if (f.Edit == Sender && f.Caption != nullptr) f.Caption->Font().SetColor(clRed);
    // Putting the cursor into an entry field is enough to leave list mode; the QSO that was kept
    // comes back into the buffer.
    SetEntryMode(true);
}

void TContestLogStd::eCallExit(TObject* Sender) {
    // The caption turns back also when Enter did the field's exit work before moving on.
    for (const TFieldControls& f : FFields)
        if (f.Edit == Sender && f.Caption != nullptr) f.Caption->Font().SetColor(clTeal);
    if (FSkipExit || FFilling) return;
    RunFieldExit(FieldOf(Sender));
}

// The caption colours carry meaning: red for the field with the focus, maroon for the one under
// the mouse, teal for the rest. Only maroon captions are reset here, and not that of the focused
// field.
void TContestLogStd::ResetCaptionHover() {
    for (const TFieldControls& f : FFields)
        if (f.Caption != nullptr && f.Caption->Font().Color() == clMaroon && !f.Edit->Focused())
            f.Caption->Font().SetColor(clTeal);
}

void TContestLogStd::eCallChange(TObject*) {
    if (FFilling || !Opened) return;
    TakeControls();
    Logger->eCallChange();
    ShowEntry();
}

void TContestLogStd::eRSTr2Change(TObject*) {
    if (FFilling || !Opened) return;
    // The exchange goes into the QSO record first, because the multipliers are determined from the
    // record and not from the entry line.
    TakeControls();
    Logger->TakeEntry();
    TContestQsoRec& q = ContestQsoRec();
    // The multipliers of a part typed before the call: a call for the moment.
    const bool temporary = FieldStr(q.Call).empty();
    if (temporary) SetFieldStr(q.Call, "DL0");
    Logger->RedetermineMultipliers();
    // The placeholder has to be out of the record before ShowQsoInEntry, which would otherwise
    // carry "DL0" into the call field. The record is fetched again instead of relying on the
    // earlier reference.
    if (temporary) SetFieldStr(ContestQsoRec().Call, "");
    Logger->ShowQsoInEntry();
    ShowEntry();
}

// Enter moves to the next field; leaving the last one saves (through the field's exit work).
void TContestLogStd::eCallKeyDown(TObject* Sender, uint16_t& Key, TShiftState) {
    // Set on each key, so any key other than Enter clears the flag again.
    EnterPressed = Key == VK_RETURN;
    if (Key != VK_RETURN) return;
    Key = 0;
    MoveFocusOnEnter(FieldOf(Sender));
}

void TContestLogStd::MoveFocusOnEnter(TContestField field) {
    using F = TContestField;
    TkdEdit* current = FieldEdit(field);
    if (current == nullptr) return;
    const bool two = Layout.TwoCall;
    TkdEdit* next = nullptr;
    // Shortcuts before the tab order: where a time is typed and no frequency line is shown, Enter
    // in the last received part goes to the time. Example: with one call and the fourth part
    // hidden, Enter in the third part leads to ezeit. From the time it goes on to the date, if
    // that can be typed.
    if (ezeit.Visible() && !eFreq.Visible()) {
        if ((field == F::Rstr4 && !two) || (field == F::Rstr3 && !two && !eRSTr4.Visible()) ||
            (field == F::Rstr2 && !two && !eRSTr3.Visible()) || (field == F::Rstr1 && two))
            next = &ezeit;
    }
    if (ezeit.Visible() && field == F::Qth) next = &ezeit;
    if (field == F::Time && eDatum.Visible()) next = &eDatum;
    if (next == nullptr) {
        // The tab order of the layout, over the fields that can take the focus.
        std::vector<TkdEdit*> order;
        for (const TContestField f : Layout.TabOrder) {
            TkdEdit* edit = FieldEdit(f);
            if (edit != nullptr && edit->Visible() && edit->Enabled()) order.push_back(edit);
        }
        // The last field leads back to the first, and so does a field that is not in the order.
        // Hidden and disabled fields were left out above, since they cannot take the focus.
        const auto at = std::find(order.begin(), order.end(), current);
        if (at != order.end() && at + 1 != order.end())
            next = *(at + 1);
        else if (!order.empty())
            next = order.front();
    }
    if (next == nullptr) return;
    if (next == current) {
        // The only field: its exit work runs in place of a focus change.
        EnterPressed = true;
        RunFieldExit(F::Call);
        return;
    }
    // The exit work of the field left, with Enter known; a save or a duplicate puts the focus on the
    // call field.
    if (RunFieldExit(field)) return;
    // The exit work ran just above; FSkipExit goes along so that the focus change does not run it
    // a second time. Entry.Focus is then set by hand, because TakeControls noted the field that
    // was left.
    FocusContestField(*next, FSkipExit);
    Logger->Entry.Focus = FieldOf(next);
}

void TContestLogStd::SetEntryMode(bool entry) {
    // Only a real change of mode moves the QSO under entry. Setting the same mode twice does no
    // harm: a second switch to list mode would otherwise keep a row of the list as the QSO under
    // entry. EntryMode is assigned after both tests, as they need the old value.
    if (entry && !EntryMode) RestoreEntry();
    if (!entry && EntryMode) EnterListMode();
    EntryMode = entry;
    ShowContestEntryMode(Frame(), entry, "Contest-Logbuch",
                         {&btnClear, &btnListe, &btnMode, &btnBand, &btnCallsuche, &btnAuswertung,
                          &btnbeenden, &btnKorrektur, &btnNameqth, &btnNotiz},
                         {&btnBandliste, &btnAendern, &btnLoeschen});
}

// Copies the QSO under entry out of the record buffer before the list reads its rows into it. Has
// to run while the buffer still holds that QSO, so callers test EntryMode first.
void TContestLogStd::EnterListMode() {
    if (ContestLogFile == nullptr) return;
    FEntryQso = ContestQsoRec();
    FEntryQsoKept = true;
}

void TContestLogStd::panelEingabeClick(TObject*) {
    // The clear button belongs to entry mode, so its state tells which mode was active. It is read
    // before SetEntryMode switches it. Coming from the list, a click on the panel starts a new
    // QSO.
    const bool wasList = !btnClear.Enabled();
    SetEntryMode(true);
    if (wasList) btnClearClick(this);
}

void TContestLogStd::BrowEnter() {
    SetEntryMode(false);
}

// ---- keys ----

void TContestLogStd::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // The part's text selected, as the focus set by a key selects it.
    const auto focusPart = [](TkdEdit& edit) {
        // A layout can hide the part; a hidden control cannot take the focus.
        if (!edit.Visible()) return;
        edit.SetFocus();
        edit.SelectAll();
    };
    // This window has no key for the evaluation.
    RunContestKey(Key, Shift,
                  {.Escape =
                       [this] {
                           // Escape first closes an open band list and leaves the entry alone.
                           // Otherwise it clears the entry, which hides the mode list too.
                           if (listband.Visible())
                               listband.Hide();
                           else
                               btnClearClick(this);
                       },
                   .BandLog = [this] { btnBandlisteClick(this); },
                   .CallSearch = [this] { btnCallsucheClick(this); },
                   .List = [this] { btnListeClick(this); },
                   .Note = [this] { btnNotizClick(this); },
                   .Mode = [this] { btnModeClick(this); },
                   .Band = [this] { btnBandClick(this); },
                   .NameQth =
                       [this] {
                           if (btnNameqth.Visible()) btnNameqthClick(this);
                       },
                   .Evaluation = nullptr,
                   .Correction = [this] { btnKorrekturClick(this); },
                   .QslToggle = [this] { lQSLsClick(this); },
                   .Part2 = [this, focusPart] { focusPart(eRSTr2); },
                   .Part3 = [this, focusPart] { focusPart(eRSTr3); },
                   .Part4 = [this, focusPart] { focusPart(eRSTr4); }});
}

// ---- buttons ----

void TContestLogStd::btnClearClick(TObject*) {
    listband.Hide();
    listmode.Hide();
    if (!Opened) return;
    // Entry mode comes before ClearEntry: switching from the list brings back the kept QSO, which
    // would undo the clearing if it came second.
    SetEntryMode(true);
    Logger->ClearEntry();
    ShowEntry();
    // The method can also run while the window is not shown, when setting the focus is not
    // possible.
    if (eCall.Visible() && Showing()) eCall.SetFocus();
}

void TContestLogStd::btnSpeichernClick(TObject*) {
    if (!Opened) return;
    TakeControls();
    // When the logger does not save, the entry line stays as typed and the focus stays where it
    // is.
    if (Logger->btnSpeichernClick()) AfterSave();
}

void TContestLogStd::ShowPickList(TListBox& list, const std::vector<std::string>& items,
                                  const std::string& current) {
    // Band and mode list exclude each other, and calling the command again while its list is open
    // closes it.
    TListBox& other = &list == &listband ? listmode : listband;
    if (list.Visible()) {
        list.Hide();
        return;
    }
    other.Hide();
    int index = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == current) index = static_cast<int>(i);
    list.SetItemIndex(index);
    // Noted before the list takes the focus, so that ChooseFromList can give it back. Reset first,
    // since a field from an earlier call would be the wrong one if none has the focus now.
    ListReturnControl = nullptr;
    for (const TFieldControls& f : FFields)
        if (f.Edit->Focused()) ListReturnControl = f.Edit;
    if (items.size() == 2) {
        // Two choices: the other one at once.
        list.SetItemIndex(index == 0 ? 1 : 0);
        ChooseFromList(list);
        return;
    }
    list.Show();
    list.SetFocus();
}

void TContestLogStd::btnBandClick(TObject*) {
    ShowPickList(listband, listband.Items(), BandCodeToText(Logger->CurrentBand, false));
}

void TContestLogStd::btnModeClick(TObject*) {
    ShowPickList(listmode, listmode.Items(), Logger->CurrentMode);
}

void TContestLogStd::ChooseFromList(TListBox& list) {
    const int index = list.ItemIndex();
    // An index of -1 means that nothing is selected, which happens when the current value is not
    // in the list.
    if (index < 0 || !Opened) {
        list.Hide();
        return;
    }
    const std::string item = list.Items()[static_cast<size_t>(index)];
    TakeControls();
    if (&list == &listband) {
        // The typed line goes into the QSO record before the switch, so that the QSO moves to the
        // new band with what has been entered so far. ShowQsoInEntry then brings the changed
        // record back. For the mode, ContestChooseMode does the whole work.
        Logger->TakeEntry();
        const char band = BandTextToBandCode(item);
        if (band != 0 && band != Logger->CurrentBand) SwitchBand(band, false);
        Logger->ShowQsoInEntry();
    } else {
        ContestChooseMode(*Logger, item);
    }
    ShowEntry();
    list.Hide();
    if (ListReturnControl != nullptr && ListReturnControl->Visible()) ListReturnControl->SetFocus();
}

void TContestLogStd::listbandDblClick(TObject*) {
    ChooseFromList(listband);
}

void TContestLogStd::listmodeDblClick(TObject*) {
    ChooseFromList(listmode);
}

void TContestLogStd::SwitchBand(char band, bool listOnly) {
    // Two uses: with listOnly false logging goes on on the band and the QSO under entry moves
    // along; with listOnly true only the list is narrowed to it. A band code of 0 is ignored.
    if (band == 0 || !Opened) return;
    if (!listOnly) {
        ContestSwitchBand(*Logger, band);
        ListToLastRow();
    } else if (Brow.GetKeyNr() >= 8 && Brow.GetKeyNr() <= 12) {
        // The list shows the band's QSOs only; the buffer holds no QSO under entry afterwards.
        Logger->CurrentBand = band;
        Brow.SetKeyRange(std::string(1, band), std::string(1, band));
        Brow.LastPage();
        Logger->RebuildTotals(false);
        ContestLogFile->ClearRecord();
        ContestQsoRec().QsoDate = -1;
        ContestQsoRec().QsoTime = -1;
    }
    ShowScore();
    Repaint();
}

// The bare switch: it neither resets the reports, as ContestChooseMode does, nor refreshes the
// entry line. Both are left to the caller.
void TContestLogStd::SwitchMode(const std::string& mode) {
    if (!Opened) return;
    ContestSwitchMode(*Logger, mode);
}

void TContestLogStd::lQSLsClick(TObject*) {
    if (!Logger) return;
    // Changes the logger's default and not a stored QSO. Repeated clicks alternate: "J" becomes
    // "N", the next click gives "Y".
    Logger->DefaultQslSent = ToggledQslSent(Logger->DefaultQslSent);
    lQSLs.SetCaption(QslSentLabel(Logger->DefaultQslSent));
}

void TContestLogStd::btnNameqthClick(TObject*) {
    listband.Hide();
    listmode.Hide();
    // One state serves six controls, taken from the name field. Showing the frequency has side
    // effects: TakeControls reads it from then on, and Enter after the last received part no
    // longer jumps to the time.
    const bool show = !eName.Visible();
    for (TControl* c : std::initializer_list<TControl*>{&eFreq, &leFreq, &eName, &leName, &eQTH, &leQTH})
        c->SetVisible(show);
    Logger->Entry.QthVisible = show;
}

void TContestLogStd::btnNotizClick(TObject*) {
    if (!Opened) return;
    TakeControls();
    // Without a call there is no QSO under entry to attach the note to, so the last one is asked
    // for. Afterwards a new entry is started; with a call typed, the line stays as it is.
    const bool readLast = TrimWhite(Logger->Entry.Call).empty();
    EditContestNoteOfQso(FieldStr(Logger->Header.LogName), readLast);
    if (readLast) btnClearClick(this);
}

void TContestLogStd::btnHilfeClick(TObject*) {
    if (IsStandAloneContestProgram()) {
        // The stand-alone program's help opens at its table of contents.
        if (ShowHelpContentsHook != nullptr) {
            ShowHelpContentsHook();
            return;
        }
    }
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(StdContestHelpTopic);
}

void TContestLogStd::btnListeClick(TObject*) {
    // The mode changes before the focus does, so the QSO under entry is kept before the list can
    // read a row. The grid's OnEnter asks for list mode again, which then has no effect.
    SetEntryMode(false);
    if (Brow.Visible()) Brow.Grid.SetFocus();
}

void TContestLogStd::btnBandlisteClick(TObject*) {
    if (CorrectionListHook == nullptr || !Opened) return;
    SetEntryMode(true);
    CorrectionListHook(*this, 2, Logger->CurrentBand);
    // Unlike the call search, this command puts no guard around the list: QSOs can be changed or
    // deleted there, which would make the old entry's numbers stale. The entry is therefore
    // started anew, and the list goes to the log's current end.
    btnClearClick(this);
    ListToLastRow();
}

void TContestLogStd::btnAuswertungClick(TObject*) {
    if (!Opened) return;
    // The evaluation reads the log; the QSO under entry stays as it is.
    const TEntryBufferGuard guard;
    ShowContestEvaluation(Logger->Definition);
}

void TContestLogStd::btnCallsucheClick(TObject*) {
    if (CorrectionListHook == nullptr || !Opened) return;
    SetEntryMode(true);
    {
        // The call search leaves the QSO under entry as it was.
        const TEntryBufferGuard guard;
        CorrectionListHook(*this, 1, Logger->CurrentBand);
    }
    ListToLastRow();
    ShowEntry();
}

void TContestLogStd::btnKorrekturClick(TObject*) {
    if (CorrectionListHook == nullptr || !Opened) return;
    SetEntryMode(true);
    CorrectionListHook(*this, 0, Logger->CurrentBand);
    btnClearClick(this);
    ListToLastRow();
}

// ---- the list ----

void TContestLogStd::ListToLastRow() {
    if (!Opened) return;
    // The list reads its rows through the buffer that holds the QSO under entry.
    const TEntryBufferGuard guard;
    ContestListToLastRow(Brow);
}

void TContestLogStd::BrowBuildRow(RowRec& RR) {
    // The browser has read the row's record into the shared buffer when it asks for the text. This
    // is why moving the list needs a buffer guard or list mode.
    RR.Strings[0] = BuildLogRow(Logger->Definition, ContestQsoRec());
}

void TContestLogStd::BrowSetHeaderFooter() {
    Brow.SetHeaderFooter(BuildLogHeader(Logger->Definition), "", {}, {});
}

void TContestLogStd::StoreColumnWidths() {
    if (!Opened) return;
    // The header has room for 20 widths. With fewer columns the remaining places keep their old
    // values, and a negative width is stored as 0.
    for (int i = 0; i < 20 && i < Brow.Grid.ColCount(); ++i)
        Logger->Header.ListColumnWidths[i] = static_cast<uint16_t>(std::max(Brow.Grid.ColWidths(i), 0));
    if (ContestHeaderFile != nullptr) {
        // The header record is read again by its log number, since the file's buffer may hold
        // another log. Only the widths are copied over it, so whatever else the file holds in the
        // record survives.
        ContestHeaderFile->ReadFind(3, LongToKey5(LogNumber));
        if (DbShellStatus == 0) {
            // Packed fields: copied as bytes.
            std::memcpy(ContestHeaderRec().ListColumnWidths, Logger->Header.ListColumnWidths,
                        sizeof Logger->Header.ListColumnWidths);
            ContestHeaderFile->UpdateRecord();
        }
    }
    if (ContestConfigFile != nullptr && EnsureContestConfigRecord(LogNumber))
        ContestConfigFile->UpdateRecord();
}

int TContestLogStd::BrowBrowColWidths(int column) {
    // The list counts columns from 1, the array from 0: column 1 takes element 0 and column 20
    // element 19. Outside that range the answer is 0.
    if (column < 1 || column > 20) return 0;
    return Logger->Header.ListColumnWidths[column - 1];
}

void TContestLogStd::btnAendernClick(TObject*) {
    ChangeLoggedQso(Brow);
}

void TContestLogStd::ChangeLoggedQso(TkdBrow& browser) {
    if (!Opened || EditLoggedQsoHook == nullptr) return;
    // The browser may be this window's list or that of the correction window. For the own list the
    // QSO under entry has to be set aside before ReadCurrent overwrites the buffer, and it is
    // brought back at the end.
    const bool own = &browser == &Brow;
    if (own && EntryMode) EnterListMode();
    if (!browser.ReadCurrent()) return;
    const TContestQsoRec& q = ContestQsoRec();
    // A QSY marker is no QSO and cannot be edited.
    if (q.QsyBand != 0 && q.QsyBand != ' ') return;
    TContestQsoEdit edit = Logger->EditOfBufferedQso();
    EditLoggedQsoHook(*this, edit);
    Logger->ApplyLoggedQsoChange(edit);
    std::string key;
    // The change may have moved the QSO within the index, for example by a new time or call. Its
    // key is therefore built from the changed record, and the record reference finds the right one
    // among equal keys.
    ContestLogFile->BuildKey(browser.GetKeyNr(), key);
    browser.GotoKey(key, ContestLogFile->CurrentRef());
    browser.Refresh();
    ShowScore();
    if (own && EntryMode) RestoreEntry();
}

bool TContestLogStd::DeleteLoggedQso(TkdBrow& browser) {
    if (!Opened) return false;
    if (!browser.ReadCurrent()) return false;
    if (!DeleteBufferedContestQso(*Logger)) return false;
    // The numbers of the QSO under entry follow the renumbered log.
    Logger->PrepareNewQso();
    FEntryQso = ContestQsoRec();
    {
        const TEntryBufferGuard guard;
        browser.LastPage();
        browser.Refresh();
        // After a deletion in the correction window the main list has to follow as well; its own
        // deletion was handled just above.
        if (&browser != &Brow) Brow.LastPage();
    }
    ShowEntry();
    return true;
}

void TContestLogStd::btnLoeschenClick(TObject*) {
    // Only in entry mode does the buffer hold the QSO under entry. In list mode it was kept
    // earlier, and keeping it again would replace it with a row of the list.
    if (EntryMode) EnterListMode();
    DeleteLoggedQso(Brow);
}

bool TContestLogStd::BrowDatensatz_Loeschen() {
    // DeleteLoggedQso has already deleted the record and refreshed the list, so the list gets
    // false whatever the outcome.
    DeleteLoggedQso(Brow);
    return false;
}

// ---- clock ----

void TContestLogStd::timerzeitTimer(TObject*) {
    if (!Opened) return;
    // The typed text is read before the tick so that the logger works with the current line and
    // not with the state of the last exit.
    TakeControls();
    const char before = Logger->CurrentBand;
    Logger->ClockTick(UtcTodayDayNumber(), UtcNowSeconds());
    if (Logger->CurrentBand != before) {
        // The engine moved the entry to the band of the time window: the numbers follow it.
        const char band = Logger->CurrentBand;
        // CurrentBand is set back so that ContestSwitchBand starts from the old band, exactly as
        // with a choice from the band list, and does the complete change.
        Logger->CurrentBand = before;
        ContestSwitchBand(*Logger, band);
        ListToLastRow();
        Logger->ShowQsoInEntry();
    }
    // Only the automatic fields change; what the operator types stays.
    FFilling = true;
    // Labels and hidden edits get the time each second. Rewriting the whole line that often would
    // disturb the cursor and selection while typing, so a full ShowEntry follows only when the
    // band changed.
    lDatum.SetCaption(Logger->Entry.Date);
    lZeit.SetCaption(Logger->Entry.Time);
    if (!eDatum.Visible()) eDatum.SetText(Logger->Entry.Date);
    if (!ezeit.Visible()) ezeit.SetText(Logger->Entry.Time);
    FFilling = false;
    if (Logger->CurrentBand != before) ShowEntry();
}

// ---- running ----

void RunStdContestLog(TForm* owner, int32_t logNumber, TContestDefinition definition) {
    // The window is a local object: its constructor opens the log, ShowModal runs until it is
    // closed, and the destructor then stores the widths, closes the log and shows the owner again.
    TContestLogStd window(owner, logNumber, definition);
    window.SetBounds(0, 0, window.Width(), window.Height());
    window.SetWindowState(wsMaximized);
    if (window.Opened) {
        window.Logger->PrepareNewQso();
        window.ShowEntry();
    }
    window.ShowModal();
}

// Has to run before a log is opened from the log browser, since RunStdContestLogHook is the way
// from there to this window. The progress hooks turn position and maximum into the shared window
// with its title.
void InstallStdContestLogHooks() {
    TContestBrow::RunStdContestLogHook = [](TContestBrow& module, int32_t logNumber,
                                            TContestDefinition definition) {
        RunStdContestLog(&module, logNumber, std::move(definition));
    };
    TContestLogger::BeepHook = [] { MessageBeep(); };
    TContestLogger::RigPollHook = [](TContestLogger&) {
        // The logger does not know the window, so the poll goes through ContestLogStdWindow and is
        // dropped while none is open. It runs the same handler as the rig timer.
        if (ContestLogStdWindow != nullptr) ContestLogStdWindow->TimerCATTimer(nullptr);
    };
    TContestLogger::RenumberProgressHook = [](int32_t position, int32_t maximum) {
        ShowContestProgress("Neunummerierung", position, maximum);
    };
    ContestRecalcProgressHook = [](int32_t position, int32_t maximum) {
        ShowContestProgress("Neuberechnung", position, maximum);
    };
}

// Without these two hooks, changing a QSO, the band list, the call search and the correction
// command return without doing anything.
void InstallStdContestEditHooks() {
    TContestLogStd::EditLoggedQsoHook = [](TContestLogStd& w, TContestQsoEdit& edit) {
        EditContestQso(&w, w.Logger->Definition, w.Layout, ContestQsoRec().Serial, edit);
    };
    TContestLogStd::CorrectionListHook = [](TContestLogStd& w, int listMode, char band) {
        // The calls give the correction list this window's own way to change and delete, so both
        // lists follow the same rules. They hold the window by reference and must not be used
        // after it is gone.
        const TContestListCalls calls{[&w](TkdBrow& list) { w.ChangeLoggedQso(list); },
                                      [&w](TkdBrow& list) { return w.DeleteLoggedQso(list); },
                                      [&w] { w.Brow.Refresh(); }};
        ShowContestCorrectionList(&w, listMode, band, w.Logger->Definition, w.Logger->Header, calls,
                                  w.CorrectionListBounds);
    };
}
