/*
 * Runs the Christmas contest logging window: the entry line, the multiplier table, the scores of
 * both bands and the log list. The QSO under entry lives in the log file's own record buffer.
 * ReadEntry moves the fields into it, FieldExit checks and completes it, ShowEntry writes it back
 * to the fields, and SaveQso adds it and calls PrepareNewQso. The list reads through the same
 * buffer, so switching to list mode sets the entry aside, and work that moves the buffer runs
 * under a guard. Changing the log elsewhere than at its end renumbers it, after which
 * AfterLogChange brings band and numbers back into line.
 */
#include "contest/xmaslogwin.h"

#include "components/globrout.h"
#include "components/lookhelpers.h"
#include "components/tagfields.h"
#include "contest/contestbrow.h"
#include "contest/contestdialogs.h"
#include "contest/contestlogger.h"
#include "contest/contestlogops.h"
#include "contest/contestmodule.h"
#include "contest/contestpoints.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/catalog.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/setuprec.h"
#include "datawin/logbuchwahl.h"
#include "datawin/reparatur.h"
#include "engine/diskroom.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/beep.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"

// The Christmas correction list is a window of its own, built beside this one.
#include "contest/xmaskorr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

// Set by the constructor and reset by the destructor, there only if it still points to the window
// being destroyed.
TContestLogXMAS* ContestLogXmasWindow = nullptr;

namespace {

constexpr int32_t XmasContestHelpTopic = 310110032;
// The key of the list: QSO numbers.
constexpr uint16_t ListKey = 4;

// Rows of the entry panel: captions, then fields 18 pixels lower.
constexpr int PartnerRow = 2;
constexpr int Row1 = 24;
constexpr int Row2 = 70;
constexpr int Row3 = 116;
constexpr int Row4 = 162;
constexpr int FieldOffset = 18;
constexpr int FieldHeight = 24;
// 14 columns of 30 rows give 420 cells. ShowCounters fills them from the start, and multipliers
// beyond that number have no cell.
constexpr int MultColumns = 14;
constexpr int MultRows = 30;
constexpr int MultCellWidth = 30;
constexpr int MultCellHeight = 12;
constexpr int MultPanelLeft = 600;
// The multiplier table determines the height of the entry panel: 30 * 12 + 12 = 372 pixels.
constexpr int EntryPanelHeight = MultRows * MultCellHeight + 12;
constexpr int ButtonPanelHeight = 38;

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

std::string Part(const std::string& text, size_t from, size_t count = std::string::npos) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

bool IsQsy(const TContestQsoRec& qso) {
    return qso.QsyBand != 0 && qso.QsyBand != ' ';
}

std::string HomeCall(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    return home;
}

using TUpperCase = std::function<std::string(const std::string&)>;

std::string Upper(const std::string& text) {
    return UpperCaseDe(text);
}

// Lower case with a capital first character, as names and places are written.
std::string NameCase(const std::string& text) {
    // Everything is lowered first and then the first character raised, so "HAMBURG" and "hamburg"
    // both give "Hamburg". An empty text has no first character and is returned unchanged.
    std::string result = LowerCaseDe(text);
    if (!result.empty()) result = UpperCaseDe(result.substr(0, 1)) + result.substr(1);
    return result;
}

void SetEditText(TkdEdit& edit, const std::string& text) {
    // A field that already shows the text is left alone. ShowEntry runs after each character typed
    // in the DOK field, and rewriting an unchanged text there would disturb the field being typed
    // in.
    if (edit.Text() != text) edit.SetText(text);
}

using TEntryBufferGuard = TContestEntryBufferGuard;

// The progress window of renumbering and recalculation, with the hourglass while it is shown; a
// position below 0 closes it.
TContestProgressDisplay ProgressWindow(true);

void ShowXmasProgress(const std::string& caption, int32_t position, int32_t maximum) {
    if (position < 0)
        ProgressWindow.Close();
    else
        ProgressWindow.Show(caption, position, maximum);
}

// The partner's name from the call list, else from the call data.
std::string PartnerNameOf(const std::string& call) {
    // Both files are searched with the home call padded to ten characters, so a call with
    // additions finds the entry of its home call.
    const std::string key = PadStr(HomeCall(call), 10);
    std::string name;
    if (CallListFile != nullptr) {
        CallListFile->ReadFind(1, key);
        if (DbShellStatus == 0) name = TrimWhite(ListExtraField(4));
    }
    // Asked only when the call list gave no name. The texts of this file are in the OEM character
    // set and need their umlauts converted.
    if (name.empty() && CallDataFile != nullptr) {
        CallDataFile->ReadFind(1, key);
        if (DbShellStatus == 0) name = TrimWhite(OemToAnsiUmlauts(ExtraField(5)));
    }
    return name;
}

// A German call of at least three characters: "D", then A-H or J-O.
bool KeepsDokInCallList(const std::string& call) {
    return call.size() >= 3 && IsXmasGermanCall(call);
}

// Remembers the DOK of a German partner in the call list.
void StoreDokInCallList(const TContestQsoRec& q) {
    const std::string call = FieldStr(q.Call);
    const std::string dok = Cut(FieldStr(q.Dok) + FieldStr(q.DokTail), 8);
    // Nothing is stored without a DOK, for a call that is not German, or while the call list is
    // not open.
    if (dok.empty() || !KeepsDokInCallList(call) || CallListFile == nullptr) return;
    const std::string home = Cut(HomeCall(call), 10);
    CallListFile->ReadFind(1, PadStr(home, 10));
    // The result decides twice: a missing station gets a cleared record with its home call, and at
    // the end the record is added instead of updated.
    const bool exists = DbShellStatus == 0;
    if (!exists) {
        CallListFile->ClearRecord();
        SetFieldStr(CallListBuffer->Callsign, home);
    }
    if (ListExtraFieldPut(6, dok) != TExtraFieldStatus::Done) return;
    // The tagged field may have changed the length of the record. The new length must be set
    // before the write, whichever of the two it is.
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    if (exists)
        CallListFile->UpdateRecord();
    else
        CallListFile->AddRecord();
}

} // namespace

// ---- creation ----

TContestLogXMAS::TContestLogXMAS(TForm* owner, int32_t logNumber)
    : TContestLogWindow(owner, logNumber, &btnweitere) {
    PlaceControlsBefore(*this, panelauswertung, {&btnweitere});
    PlaceControlsBefore(*this, leCall, {&lcallname});
    PlaceControlsBefore(*this, leFreq,
                        {&lersts2, &eRSTs2, &lRSTs2, &lerstr, &eRSTr1, &lRSTr1, &lerstr2, &eRSTr2});
    PlaceControlsBefore(*this, leqso, {&leNummer, &lNummer});
    SetName("ContestLogXMAS");
    SetClientSize(1200, 800);
    SetKeyPreview(true);
    ContestLogXmasWindow = this;

    // Header is a copy taken once, and its settings steer the whole session. If the header is not
    // found, Header keeps its initial values.
    if (ContestHeaderFile != nullptr) {
        ContestHeaderFile->ReadFind(3, LongToKey5(logNumber));
        if (DbShellStatus == 0) Header = ContestHeaderRec();
    }

    BuildContestSideStrip(Frame(), BindEvent(this, &TContestLogXMAS::btnendeClick), 740);
    btnweitere.SetName("btnweitere");
    btnweitere.SetCaption("weitere Programme");
    btnweitere.SetBounds(10, 760, 190, 26);
    btnweitere.OnClick = BindEvent(this, &TContestLogXMAS::btnweitereClick);

    // ---- score of both bands ----
    panelauswertung.SetName("panelauswertung");
    panelauswertung.SetColor(clNavy);
    panelauswertung.SetBevelOuter(bvLowered);
    panelauswertung.SetBounds(10, 40, 200, 250);
    // Three lines for each band, the second group 8 pixels further down: tops at 8, 30, 52 and
    // then 82, 104, 126. ShowTotals finds them again as band * 3 + line, so this order must stay.
    for (int i = 0; i < 6; ++i) {
        auto caption = std::make_unique<TLabel>(&panelauswertung);
        caption->SetTag(ContestScoreTag);
        caption->SetBounds(8, 8 + 22 * i + (i >= 3 ? 8 : 0), 110, 18);
        caption->Font().SetStyle(fsBold);
        caption->Font().SetColor(clSilver);
        BandCaptions.push_back(std::move(caption));
        auto value = std::make_unique<TLabel>(&panelauswertung);
        value->SetTag(ContestScoreTag);
        value->SetBounds(120, 8 + 22 * i + (i >= 3 ? 8 : 0), 70, 18);
        value->Font().SetStyle(fsBold);
        value->Font().SetColor(clWhite);
        BandValues.push_back(std::move(value));
    }
    TLabel* totals[] = {&lTotalQso, &lTotalMulti, &lTotalPunkte, &lTotalScore};
    const char* totalNames[] = {"lTotalQso", "lTotalMulti", "lTotalPunkte", "lTotalScore"};
    for (int i = 0; i < 4; ++i) {
        totals[i]->SetName(totalNames[i]);
        totals[i]->SetTag(ContestScoreTag);
        totals[i]->SetBounds(8, 156 + 22 * i, 182, 18);
        totals[i]->Font().SetStyle(fsBold);
        totals[i]->Font().SetColor(i == 3 ? clYellow : clWhite);
    }

    // ---- log panel ----
    BuildContestPanels(Frame(), 780, EntryPanelHeight, ButtonPanelHeight,
                       BindEvent(this, &TContestLogXMAS::panelEingabeClick),
                       [this](TObject*) { WrapButtonRow(); });
    panelEingabe.OnEnter = [this](TObject*) { SetEntryMode(true); };

    struct TEditDef {
        TkdEdit* Edit;
        TLabel* Caption;
        const char* Name;
        const char* CaptionName;
        const char* CaptionText;
        int Limit;
    };
    // The order of this table is also the order in which Enter walks through the fields, since
    // FFields is filled from it and NextEnterField follows FFields.
    const TEditDef edits[] = {
        {&eCall, &leCall, "eCall", "leCall", "Call", 14},
        {&eRSTs1, &lersts, "eRSTs1", "lersts", "RSTs", 3},
        {&eRSTs2, &lersts2, "eRSTs2", "lersts2", "DOK s", 8},
        {&eRSTr1, &lerstr, "eRSTr1", "lerstr", "RSTr", 3},
        {&eRSTr2, &lerstr2, "eRSTr2", "lerstr2", "DOK", 8},
        {&eFreq, &leFreq, "eFreq", "leFreq", "Freq.", 10},
        {&eName, &leName, "eName", "leName", "Name", 20},
        {&eQTH, &leQTH, "eQTH", "leQTH", "QTH", 25},
        {&ezeit, &lezeit, "ezeit", "lezeit", "UTC", 14},
        {&eDatum, &leDatum, "eDatum", "leDatum", "Datum", 10},
    };
    for (const TEditDef& e : edits) {
        TkdEdit* edit = e.Edit;
        TLabel* caption = e.Caption;
        SetUpContestEdit(*edit, e.Name, e.Limit, caption, e.CaptionText);
        caption->SetName(e.CaptionName);
        // The handler outlives the loop, so it holds copies of the two pointers and not a
        // reference to the table entry, which is gone when the constructor ends.
        const auto hover = [this, edit, caption](TObject*) {
            ResetCaptionHover();
            HoverContestCaption(caption, *edit);
        };
        caption->OnMouseEnter = hover;
        caption->OnClick = [edit](TObject*) {
            if (edit->Visible() && edit->Enabled()) edit->SetFocus();
        };
        edit->OnEnter = BindEvent(this, &TContestLogXMAS::eCallEnter);
        edit->OnExit = BindEvent(this, &TContestLogXMAS::eCallExit);
        edit->OnKeyDown = BindEvent(this, &TContestLogXMAS::eCallKeyDown);
        edit->OnMouseEnter = hover;
        // Name and QTH are typed as they come; ReadEntry puts them into name case.
        const bool upper = edit != &eName && edit != &eQTH;
        edit->OnChange = ContestUpperCaseChange(*edit, upper ? TUpperCase(Upper) : TUpperCase(),
                                                [this, edit](TObject* sender) {
                                                    if (edit == &eRSTr2) eRSTr2Change(sender);
                                                });
        FFields.push_back({edit, caption});
    }
    SetUpContestCallField(eCall, SlashedZeroOption);
    DropTypedBlanks({&eRSTr1, &eRSTr2});
    eFreq.SetDataType(dtSingle);
    eFreq.SetPictureMask("#####,####");
    // The sent DOK is not typed but comes from the log header. The label lRSTs2 at the same place
    // shows it.
    eRSTs2.Hide();

    SetUpEntryLabels({lcallname, lRSTs2, lRSTr1, leNummer, lNummer, lQSLs, lenter, panelmulties}, "Nr.",
                     BindEvent(this, &TContestLogXMAS::lQSLsClick), {});
    lenter.SetCaption(LangStr("<ET> = speichern als", "<ET> = save as"));

    BuildContestMultCells(panelmulties,
                          {MultPanelLeft, 4, MultColumns, MultRows, MultCellWidth, MultCellHeight, 2, 8, ".",
                           ContestFixedTag, false},
                          MultLabels);

    // ---- tool buttons ----
    PlaceToolButtons(70, 90, 120, nullptr, false);
    // The own call three times, one pixel apart: white, then two blues.
    BuildOwnCallLabels(Frame(), 150, clWhite, clNavy, clBlue);

    BuildContestListArea(
        Frame(), [this] { btnListeClick(this); }, true);
    Brow.OnBuildRow = BindEvent(this, &TContestLogXMAS::BrowBuildRow);
    Brow.OnSetHeaderFooter = BindEvent(this, &TContestLogXMAS::BrowSetHeaderFooter);
    Brow.OnInitSortList = [this] { Brow.SortCombo.ClearItems(); };
    Brow.OnSortList2Key = [](int, std::string&, std::string&) { return 0; };
    Brow.OnBrowColWidths = [this](int column) { return BrowBrowColWidths(column); };
    Brow.OnBrowDoppelKlick = [this] { BrowBrowDoppelKlick(); };
    Brow.OnBrowEnter = [this] { BrowBrowDoppelKlick(); };
    // The window asks its own questions before a delete.
    Brow.OnBefore_Loesch = [this] {
        BrowDatensatz_Loeschen();
        return false;
    };
    // The focus decides the mode: entering the grid switches to list mode, entering the panel back
    // to entry mode.
    Brow.Grid.OnEnter = [this](TObject*) { SetEntryMode(false); };
    PlaceListButtons(4, 4);

    timerzeit.SetInterval(1000);
    timerzeit.OnTimer = BindEvent(this, &TContestLogXMAS::timerzeitTimer);

    OnShow = BindEvent(this, &TContestLogXMAS::FormShow);
    OnResize = BindEvent(this, &TContestLogXMAS::FormResize);
    OnKeyDown = BindEvent(this, &TContestLogXMAS::FormKeyDown);

    // ---- the log ----
    ApplyColourScheme(*this);
    LayoutEntryLine();
    if (!OpenContestQsoFile(LogNumber)) {
        ShowInfo(LangStr("Die Contest-Datei konnte nicht ge\xF6"
                         "ffnet werden.",
                         "The contest file could not be opened."));
        // Opened stays false from here on. The handlers that touch the log test it first, and the
        // destructor skips everything that needs the file.
        timerzeit.SetEnabled(false);
        return;
    }
    Opened = true;
    // Band-change markers carry no multipliers.
    ContestLogFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        TContestQsoRec& r = ContestQsoRec();
        // Only markers that really carry something are rewritten, so an orderly log is read
        // through without a write.
        if (IsQsy(r) &&
            (!FieldStr(r.Prefix).empty() || !FieldStr(r.DxccPrefix).empty() || !FieldStr(r.Dok).empty() ||
             !FieldStr(r.DokTail).empty() || !FieldStr(r.Mult3).empty())) {
            SetFieldStr(r.Prefix, "");
            SetFieldStr(r.DxccPrefix, "");
            SetFieldStr(r.Dok, "");
            SetFieldStr(r.DokTail, "");
            SetFieldStr(r.Mult3, "");
            ContestLogFile->UpdateRecord();
        }
        ContestLogFile->ReadNext(1);
    }
    // A log whose marks were never replayed is renumbered first.
    ContestLogFile->ReadLast(19);
    // The last record in this key order is taken as a sample: with both marks filled, the log
    // counts as replayed.
    const bool marked = DbShellStatus == 0 && !FieldStr(ContestQsoRec().Mult1).empty() &&
                        !FieldStr(ContestQsoRec().Mult3).empty();
    FCallFileOpen = OpenContestCallFile();
    if (!FCallFileOpen || !marked) Logger.RenumberLog();

    SetCaption(SlashZeros(FieldStr(Header.OwnCallInLog).empty() ? OwnCall : FieldStr(Header.OwnCallInLog)) +
               "  " + LangStr("Logbuch", "Logbook") + " (Contest : " + FieldStr(Header.LogName) + " )");
    ContestLogFile->ClearRecord();
    Logger.CurrentBand = 'b';
    CurrentMode = Header.StartSsb != 0 ? "SSB" : "CW";

    OpenContestLogBrowser(Brow, ListKey, true);

    // The report fields that are typed, the date and time that follow the clock.
    eRSTs1.SetVisible(Header.RstSentEditable != 0);
    lRSTs1.SetVisible(Header.RstSentEditable == 0);
    eRSTr1.SetVisible(Header.RstRcvdEditable != 0);
    lRSTr1.SetVisible(Header.RstRcvdEditable == 0);
    ShowClockFields(Header);
    lcallname.Show();

    // The full load may leave CurrentBand on the band of the last QSO. In that case the lists are
    // loaded once more for that band.
    Logger.LoadMultipliers(true);
    if (Logger.CurrentBand != 'b') Logger.LoadMultipliers(false);
    ListToLastRow();

    ContestLogFile->ClearRecord();
    // The value -1 stands for "not set" in both fields; ShowEntry then leaves date and time empty.
    ContestQsoRec().QsoDate = -1;
    ContestQsoRec().QsoTime = -1;
    // The telegraphy categories have no mode to choose.
    const uint8_t category = Header.Category;
    // Without the button the mode key does nothing either, because FormKeyDown asks for its
    // visibility.
    btnMode.SetVisible(category != 3 && category != 4 && category != 6);
    timerzeitTimer(this);
    ShowOwnCall(Frame(), SlashZeros(OwnCall));

    // The column widths of the list.
    if (OpenSetup2File()) {
        Setup2File->ReadFirst(1);
        if (DbShellStatus == 0) {
            // The size of Setup2Copy doubles as the sign that widths were read. It stays empty
            // after a failed read, and then widths are neither used nor stored.
            Setup2Copy.resize(sizeof(TSetup2Record));
            std::memcpy(Setup2Copy.data(), Setup2Buffer, sizeof(TSetup2Record));
        }
        CloseSetup2File();
    }
}

TContestLogXMAS::~TContestLogXMAS() {
    // The order matters. The timer stops first because its handler writes to the entry, the entry
    // returns to the buffer, and the widths are read while the list still stands. Summary and
    // renumbering need the open log, so the file is closed last.
    timerzeit.SetEnabled(false);
    if (Opened) {
        RestoreEntry();
        StoreColumnWidths();
        Brow.Hide();
    }
    if (FOwner != nullptr && FOwnerWasVisible) FOwner->Show();
    Application.ProcessMessages();
    if (Opened) {
        if (OpenContestHeaderFile()) {
            ContestHeaderFile->ReadFind(3, LongToKey5(LogNumber));
            if (DbShellStatus == 0) {
                // The header record just found must still be current when the summary is computed
                // into it and written.
                Logger.RecomputeSummary();
                ContestHeaderFile->UpdateRecord();
            }
            CloseContestHeaderFile();
        }
        if (FCallFileOpen) CloseContestCallFile();
        Logger.RenumberLog();
        CloseContestQsoFile();
    }
    if (ContestLogXmasWindow == this) ContestLogXmasWindow = nullptr;
}

void TContestLogXMAS::LayoutEntryLine() {
    auto place = [](TLabel& caption, TControl& field, int left, int row, int width) {
        // Narrow fields still get a caption of 50 pixels: the report field is 48 wide, its caption
        // 50.
        caption.SetBounds(left, row, std::max(width, 50), 17);
        field.SetBounds(left, row + FieldOffset, width, FieldHeight);
    };
    lcallname.SetBounds(8, PartnerRow, 560, 20);
    place(leCall, eCall, 8, Row1, 150);
    place(lersts, eRSTs1, 166, Row1, 48);
    // The label that stands in for an edit lies two pixels lower than the edit, so that the text
    // appears at the same height in both cases.
    lRSTs1.SetBounds(166, Row1 + FieldOffset + 2, 48, 20);
    place(lersts2, eRSTs2, 222, Row1, 90);
    lRSTs2.SetBounds(222, Row1 + FieldOffset + 2, 90, 20);
    place(lerstr, eRSTr1, 320, Row1, 48);
    lRSTr1.SetBounds(320, Row1 + FieldOffset + 2, 48, 20);
    place(lerstr2, eRSTr2, 376, Row1, 110);
    place(leFreq, eFreq, 8, Row2, 110);
    place(leName, eName, 126, Row2, 180);
    place(leQTH, eQTH, 314, Row2, 200);
    place(leDatum, eDatum, 8, Row3, 110);
    lDatum.SetBounds(8, Row3 + FieldOffset + 2, 110, 20);
    place(lezeit, ezeit, 126, Row3, 96);
    lZeit.SetBounds(126, Row3 + FieldOffset + 2, 96, 20);
    leMode.SetBounds(232, Row3, 60, 17);
    lMode.SetBounds(232, Row3 + FieldOffset + 2, 60, 20);
    leband.SetBounds(300, Row3, 70, 17);
    lband.SetBounds(300, Row3 + FieldOffset + 2, 70, 20);
    leNummer.SetBounds(378, Row3, 70, 17);
    lNummer.SetBounds(378, Row3 + FieldOffset + 2, 70, 20);
    leqso.SetBounds(8, Row4, 100, 17);
    lqso.SetBounds(8, Row4 + FieldOffset + 2, 100, 20);
    lemulti.SetBounds(116, Row4, 100, 17);
    lmulti.SetBounds(116, Row4 + FieldOffset + 2, 100, 20);
    lePunkte.SetBounds(224, Row4, 110, 17);
    lPunkte.SetBounds(224, Row4 + FieldOffset + 2, 110, 20);
    lQSLs.SetBounds(350, Row4 + FieldOffset + 2, 140, 18);
    lenter.SetBounds(8, Row4 + 60, 300, 18);
}

// ---- showing the window ----

void TContestLogXMAS::FormShow(TObject*) {
    FormResize(this);
    FormResize(this);
    Application.ProcessMessages();
    const int screen = ScreenWidth();
    // On narrow screens the entry panel shrinks with its content. The factor is the width
    // available over the width needed, the latter being the right edge of the multiplier table
    // plus 20: 780 over 1040 would give 0.75.
    if (screen > 800 && screen < 1100) {
        const double factor =
            static_cast<double>(panelEingabe.Width()) / (panelmulties.Left() + panelmulties.Width() + 20);
        ScaleEntryPanel(panelEingabe, factor);
    }
    if (FOwner != nullptr && FOwner->Visible()) {
        // Remembered so that the destructor shows the owner again only if this window was the one
        // that hid it.
        FOwnerWasVisible = true;
        FOwner->Hide();
    }
    ShowCounters();
    if (eCall.Visible()) FocusField(eCall);
}

void TContestLogXMAS::ScaleEntryPanel(TWinControl& control, double factor) {
    ScaleContestEntryPanel(*this, control, factor);
}

void TContestLogXMAS::FormResize(TObject*) {
    // A new layout can make the list read rows, and rows are built from the same buffer that holds
    // the QSO under entry. The guard puts that QSO back.
    const TEntryBufferGuard guard;
    const int clientHeight = ClientHeight();
    PlaceContestSideStrip(Frame());
    const int screen = ScreenWidth();
    // The log panel no wider than the window.
    SizeContestLogPanel(Frame(), screen, 220, std::min(screen, std::max(ClientWidth(), 800)) - 250);
    panelContLog.SetHeight(std::max(clientHeight - panelContLog.Top() - 10, 100));
    const int menuBottom = MenueBeenden.Top() + MenueBeenden.Height();
    // In a tall window the log panel starts directly below the menu button. The height is computed
    // again because it depends on the new top; 100 pixels is the least in both cases.
    if (Height() > 700) {
        panelContLog.SetTop(menuBottom);
        panelContLog.SetHeight(std::max(clientHeight - menuBottom - 10, 100));
    }
    panelauswertung.SetTop(panelContLog.Top() + panelEingabe.Top());
    LiftContestScorePanel(Frame());
    LayoutContestLogArea(Frame(), 38);
    // The window's own width may have changed without the button panel's.
    if (WrapButtonRow()) LayoutContestLogArea(Frame(), 38);
}

// The tool buttons in one row with the own call at its end; on a panel too narrow for that (about 1030
// pixels are needed) they flow into rows, so that neither a button nor the own call is cut off.
bool TContestLogXMAS::WrapButtonRow() {
    return FlowContestButtonRow(Frame(), FButtonLefts,
                                {&btnClear, &btnSpeichern, &btnMode, &btnBand, &btnListe, &btnKorrektur,
                                 &btnNotiz, &btnNameqth, &btnCallsuche, &btnHilfe},
                                {&btnCallsuche}, EntryPanelHeight, ButtonPanelHeight);
}

// ---- closing ----

void TContestLogXMAS::btnendeClick(TObject*) {
    Close();
}

void TContestLogXMAS::StoreColumnWidths() {
    // Without a copy from the setup file, or with a grid that has no columns, there is nothing
    // meaningful to store.
    if (Setup2Copy.size() != sizeof(TSetup2Record) || Brow.Grid.ColCount() == 0) return;
    const int key = Brow.GetKeyNr();
    // Stored columns count from 1, grid columns from 0. A negative width becomes 0, since the
    // stored word has no sign.
    for (int c = 1; c <= 10 && c <= Brow.Grid.ColCount(); ++c)
        SetXmasColumnWidth(Setup2Copy.data(), key, c,
                           static_cast<uint16_t>(std::max(Brow.Grid.ColWidths(c - 1), 0)));
    if (!OpenSetup2File()) return;
    Setup2File->ReadFirst(1);
    if (DbShellStatus == 0) {
        // Only the widths of this list: the other settings may have changed meanwhile.
        auto* record = reinterpret_cast<uint8_t*>(Setup2Buffer);
        for (int c = 1; c <= 10; ++c)
            SetXmasColumnWidth(record, key, c, XmasColumnWidth(Setup2Copy.data(), key, c));
        Setup2File->UpdateRecord();
    }
    CloseSetup2File();
}

// ---- the QSO under entry ----

void TContestLogXMAS::BuildExchanges() {
    TContestQsoRec& q = ContestQsoRec();
    // Nine characters fit into the first field, three of report and six of DOK, and the rest goes
    // into the second. "599" with an eight-character DOK "ABCDEFGH" is stored as "599ABCDEF" and
    // "GH", which is why the second part starts at 6 of the DOK.
    const std::string rcvd = PadStr(RcvdRst, 3) + RcvdDok;
    SetFieldStr(q.RcvdRstNr, Cut(rcvd, 9));
    SetFieldStr(q.RcvdExch2, Part(RcvdDok, 6, 2));
    const std::string sent = PadStr(SentRst, 3) + SentDok;
    SetFieldStr(q.SentRstNr, Cut(sent, 9));
    SetFieldStr(q.SentExch2, Part(SentDok, 6, 2));
}

void TContestLogXMAS::NextNumbers(char band) {
    const TContestNextNumbers next = ContestNextNumbers(band, LongToKey5(0));
    NextSerial = next.Serial;
    NextBandSerial = next.BandSerial;
    NextBandSerial2 = next.BandSerial2;
}

void TContestLogXMAS::PrepareNewQso() {
    if (!Opened) return;
    // Going back to entry mode first is necessary: it returns the entry set aside to the buffer,
    // which is then cleared below. Done later, the old entry would overwrite the new one.
    SetEntryMode(true);
    eRSTr2.Show();
    lerstr2.Show();
    Logger.PrefixResolved = false;
    PreviousCall.clear();
    // The band's multipliers are loaded and the next numbers fetched before the buffer is cleared,
    // since both work on the log whose buffer will hold the new entry.
    Logger.LoadMultipliers(false);
    NextNumbers(Logger.CurrentBand);

    ContestLogFile->ClearRecord();
    TContestQsoRec& q = ContestQsoRec();
    // The date of the last complete QSO is offered again, which helps when an older paper log is
    // typed in. The time starts unset, unless the header lets it follow the clock.
    q.QsoDate = RememberedDate;
    q.QsoTime = -1;
    SetFieldStr(q.Mode, CurrentMode);
    q.Band = Logger.CurrentBand;
    q.QslSent = Header.QslSentDefault;
    q.QslRcvd = Header.QslRcvdDefault;
    QslFlag = q.QslSent;
    lQSLs.SetCaption(QslSentLabel(QslFlag));
    q.Serial = NextSerial;
    q.BandSerial = NextBandSerial;
    q.BandSerial2 = NextBandSerial2;

    SentRst = CurrentMode == "CW" ? "599" : "59 ";
    RcvdRst = SentRst;
    SentDok = Cut(FieldStr(Header.OwnDok), 8);
    // Without an own DOK in the header the serial number is sent in its place.
    if (SentDok.empty()) SentDok = FormatLongPicture("#@@@", NextSerial);
    RcvdDok.clear();
    BuildExchanges();
    PartnerName.clear();
    // The value 0 means that no frequency is remembered, after a band change for example.
    // ShowEntry then puts in the usual frequency of the band.
    if (RememberedFrequency != 0) q.Frequency = RememberedFrequency;
    // Header settings that follow the clock fill the date and time at once.
    timerzeitTimer(this);
    ShowEntry();
    if (eCall.Visible() && eCall.Enabled()) FocusField(eCall);
    leCall.Font().SetColor(clRed);
    ShowTotals();
}

void TContestLogXMAS::ReadEntry() {
    TContestQsoRec& q = ContestQsoRec();
    // Each field is read only if it is visible. A hidden one leaves the value in the record or
    // member, which came from the clock, the header or the standard report.
    const std::string call = TrimWhite(ContestCallOf(eCall));
    SetFieldStr(q.Call, Cut(call, 12));
    PartnerName = Cut(NameCase(TrimWhite(eName.Text())), 20);
    const std::string qth = NameCase(TrimWhite(eQTH.Text()));
    // Name and QTH share one field of 30 characters, divided by a semicolon. Without a QTH the
    // semicolon is left out, so the reader takes everything as the name.
    SetFieldStr(q.NameQth, Cut(qth.empty() ? PartnerName : PartnerName + ";" + qth, 30));
    TakeTypedFrequency(q);
    if (eDatum.Visible()) {
        CompleteDateEdit(eDatum);
        const TDayNumber date = ParseDayNumber(DatePictureLong, TrimWhite(eDatum.Text()));
        q.QsoDate = date > 0 ? date : -1;
    }
    if (ezeit.Visible()) {
        CompleteTimeEdit(ezeit);
        std::string time = TrimWhite(ezeit.Text());
        // A time of five characters has no seconds: "12:34" is read as "12:34:00". An empty or
        // unreadable time is recorded as -1.
        if (time.size() == 5) time += ":00";
        const TTimeOfDay seconds = ParseTimeSeconds(TimePictureHMS, time);
        q.QsoTime = seconds >= 0 && !time.empty() ? seconds : -1;
    }
    if (eRSTs1.Visible()) SentRst = Cut(eRSTs1.Text(), 3);
    if (eRSTr1.Visible()) RcvdRst = Cut(eRSTr1.Text(), 3);
    if (eRSTr2.Visible()) RcvdDok = Cut(TrimWhite(eRSTr2.Text()), 8);
    BuildExchanges();
}

void TContestLogXMAS::ShowEntry() {
    // While this flag is set, the change handler of the DOK field and the exit handler do nothing.
    // Otherwise filling the fields would start the very checks that end in this method.
    FFilling = true;
    const TContestQsoRec& q = ContestQsoRec();
    const std::string rcvd = FieldStr(q.RcvdRstNr) + FieldStr(q.RcvdExch2);
    const std::string sent = FieldStr(q.SentRstNr) + FieldStr(q.SentExch2);
    // The record is the authority here: the members are taken from it again, so corrections made
    // by the checks reach the fields and the next ReadEntry.
    RcvdRst = Part(FieldStr(q.RcvdRstNr), 0, 3);
    SentRst = Part(FieldStr(q.SentRstNr), 0, 3);
    RcvdDok = Part(rcvd, 3, 8);
    SentDok = Part(sent, 3, 8);
    const std::string call = FieldStr(q.Call);
    SetEditText(eCall, SlashZeros(call));
    SetEditText(eRSTs1, SentRst);
    lRSTs1.SetCaption(SentRst);
    SetEditText(eRSTs2, SentDok);
    lRSTs2.SetCaption(SentDok);
    SetEditText(eRSTr1, RcvdRst);
    lRSTr1.SetCaption(RcvdRst);
    SetEditText(eRSTr2, RcvdDok);
    const std::string date = q.QsoDate > 0 ? FormatDatePicture(DatePictureLong, q.QsoDate) : std::string();
    const std::string time = q.QsoTime > 0 ? FormatTimePicture(TimePictureHMS, q.QsoTime) : std::string();
    SetEditText(eDatum, date);
    lDatum.SetCaption(date);
    SetEditText(ezeit, time);
    lZeit.SetCaption(time);
    const std::string nameQth = FieldStr(q.NameQth);
    const size_t semicolon = nameQth.find(';');
    std::string name = nameQth.substr(0, semicolon);
    // The name found for the call is shown while the record has none. The next ReadEntry takes it
    // from the field, and so it gets into the record.
    if (name.empty()) name = PartnerName;
    SetEditText(eName, name);
    SetEditText(eQTH, semicolon == std::string::npos ? std::string() : nameQth.substr(semicolon + 1));
    TContestQsoRec& buffer = ContestQsoRec();
    // A frequency outside the current band is replaced by the band's usual one. Whoever accepts a
    // frequency of the other band must therefore change the band before showing the entry, as
    // FieldExit does.
    if (LogFrequencyToBandCode(buffer.Frequency) != Logger.CurrentBand)
        buffer.Frequency = static_cast<float>(FrequencyOfBandText(BandCodeToText(Logger.CurrentBand, false)));
    eFreq.SetValue(buffer.Frequency);
    std::string title;
    // If the received DOK belongs to an official station, its title takes the place of the
    // partner's name.
    lcallname.SetCaption(XmasOfficialTitle(RcvdDok, title) ? title : name);
    lMode.SetCaption(FieldStr(q.Mode));
    lband.SetCaption(BandCodeToText(Logger.CurrentBand, false));
    FFilling = false;
    ShowCounters();
    ColourCaptions();
}

void TContestLogXMAS::ColourCaptions() {
    TForm* form = this;
    for (TControl* c : form->Components()) {
        auto* label = dynamic_cast<TLabel*>(c);
        if (label == nullptr || label == &lContestCaption || label->Parent() != &panelEingabe) continue;
        // The tag tells the kind of label: below ContestValueTag it is a caption, equal to it a
        // value, and labels with higher tags keep their colour. The focused field's caption turns
        // red last, since the loop has just made it teal.
        if (label->Tag() < ContestValueTag) label->Font().SetColor(clTeal);
        if (label->Tag() == ContestValueTag) label->Font().SetColor(clNavy);
    }
    for (const TFieldControls& f : FFields)
        if (f.Edit->Focused()) f.Caption->Font().SetColor(clRed);
}

bool TContestLogXMAS::CheckCall() {
    TContestQsoRec& q = ContestQsoRec();
    const std::string call = FieldStr(q.Call);
    // Another call makes prefix and name of the previous one invalid. The prefix stays if the
    // record forbids the lookup; an unchanged call skips all this and keeps what was typed.
    if (call != PreviousCall) {
        PreviousCall = call;
        if (q.NoPrefixLookup == 0) {
            SetFieldStr(q.DxccPrefix, "");
            SetFieldStr(q.Prefix, "");
            Logger.PrefixResolved = false;
        }
        SetFieldStr(q.NameQth, "");
        PartnerName.clear();
    }
    if (!call.empty()) {
        // A duplicate ends the entry: its provisional multipliers are withdrawn, a new QSO is
        // begun and the result is false. FieldExit must stop then, because the buffer already
        // holds the new entry.
        if (Logger.IsDuplicate()) {
            MessageBeep();
            ShowInfo(LangStr("Call bereits auf Band vorhanden", "Call already exists on band"));
            Logger.UndoTentativeMultipliers();
            Logger.PrefixResolved = false;
            PrepareNewQso();
            return false;
        }
        {
            const TEntryBufferGuard guard;
            PartnerName = PartnerNameOf(call);
        }
    }
    // An unknown prefix is only reported; the QSO can still be completed and saved.
    if (ContestQsoRec().NoPrefixLookup == 0 && !Logger.ResolvePrefix()) {
        MessageBeep();
        ShowInfo(LangStr("Pr\xE4"
                         "fix unbekannt",
                         "prefix not found"));
    }
    // Leaving the call field twice must not count its multipliers twice, so the earlier
    // provisional marks are withdrawn before new ones are set.
    Logger.UndoTentativeMultipliers();
    TContestQsoRec copy = ContestQsoRec();
    Logger.AddMultipliers(copy);
    ContestQsoRec() = copy;
    return true;
}

void TContestLogXMAS::FieldExit(TkdEdit* field) {
    if (!Opened || field == nullptr) return;
    FFocusedByExit = nullptr;
    ReadEntry();
    TContestQsoRec& q = ContestQsoRec();
    // Kept locally because the flag is cleared on the way out, while saving depends on whether
    // Enter or a mere change of focus led here.
    const bool enter = EnterPressed;
    // With the QTH field shown, the entry goes on to that field, and leaving the call or the DOK
    // does not save yet.
    const bool qthHidden = !eQTH.Visible();
    bool save = false;
    bool german = false;
    if (field == &eCall) {
        if (!CheckCall()) {
            EnterPressed = false;
            return;
        }
        const std::string call = FieldStr(ContestQsoRec().Call);
        german = IsXmasGermanCall(call);
        // With no field open for the received exchange, Enter in the call field is enough to save
        // a complete QSO.
        if (enter && Logger.QsoComplete() && !eRSTr1.Visible() && !eRSTr2.Visible()) {
            save = true;
        } else {
            if (!call.empty()) {
                // A fixed sent report leaves only the received side to type, so the focus goes
                // straight to the first open field there.
                if (Header.RstSentEditable == 0) {
                    if (eRSTr1.Visible() && eRSTr1.Enabled())
                        FocusField(eRSTr1);
                    else if (eRSTr2.Visible() && eRSTr2.Enabled())
                        FocusField(eRSTr2);
                } else if (eRSTs2.Visible() && eRSTs2.Enabled()) {
                    FocusField(eRSTs2);
                }
            }
            if (german) Logger.FillOfficialCode();
            // A malformed call brings the focus back to the call field. What was entered stays,
            // and nothing is saved.
            if (!call.empty() && CallsignFault(call) != 0) {
                FocusField(eCall);
                ShowEntry();
                SelectFieldFocusedByExit();
                EnterPressed = false;
                return;
            }
            // A station outside Germany has no DOK to wait for, so Enter after the call saves as
            // soon as the rest is complete.
            if (call.size() >= 3 && !german && Logger.QsoComplete() && enter && qthHidden) save = true;
        }
    } else if (field == &eRSTs1 || field == &eRSTr1) {
        // Both reports are fitted to the mode whichever of the two fields was left. In SSB the
        // third character is blanked, so "599" becomes "59 "; otherwise two digits get a tone of
        // 9, so "59" becomes "599".
        for (std::string* report : {&SentRst, &RcvdRst}) {
            if (FieldStr(q.Mode) == "SSB") {
                if (report->size() >= 3) (*report)[2] = ' ';
            } else if (TrimWhite(*report).size() == 2) {
                *report = TrimWhite(*report) + "9";
            }
            *report = PadStr(*report, 3);
        }
        BuildExchanges();
    } else if (field == &eRSTr2 || field == &ezeit) {
        Logger.ApplyReceivedDok(RcvdRst, RcvdDok);
        if (Logger.QsoComplete() && enter && qthHidden) save = true;
    } else if (field == &eQTH) {
        if (Logger.QsoComplete() && enter) save = true;
    } else if (field == &eFreq) {
        double mhz = FrequencyOfInput(false, ContestQsoRec().Frequency);
        const char band = LogFrequencyToBandMetres(mhz) == 0 ? 0 : LogFrequencyToBandCode(mhz);
        // A frequency that lies in no known band is replaced by the usual one of the current band.
        if (band == 0) mhz = FrequencyOfBandText(BandCodeToText(Logger.CurrentBand, false));
        // Stored before the band changes, because SwitchBand carries the entry over as it stands
        // in the buffer.
        ContestQsoRec().Frequency = static_cast<float>(mhz);
        if (band != 0 && band != Logger.CurrentBand) SwitchBand(band);
    }
    if (save) {
        // The fields show what the checks put into the entry; the save reads them back.
        ShowEntry();
        SaveQso();
        EnterPressed = false;
        return;
    }
    ShowEntry();
    // The official code filled in for a German call counts like a typed DOK. This has to follow
    // ShowEntry, since eRSTr2Change reads the code from the field.
    if (german) eRSTr2Change(&eRSTr2);
    SelectFieldFocusedByExit();
    EnterPressed = false;
}

// Showing the entry rewrote the text of the field the focus went to (the DOK of a station worked
// before, say); selected again, what the operator types replaces it instead of being added to it.
void TContestLogXMAS::SelectFieldFocusedByExit() {
    if (FFocusedByExit != nullptr) FFocusedByExit->SelectAll();
    FFocusedByExit = nullptr;
}

bool TContestLogXMAS::SaveQso() {
    if (!Opened) return false;
    ReadEntry();
    TContestQsoRec& q = ContestQsoRec();
    // Only a complete QSO passes its date on to the next entry; the frequency is passed on in any
    // case.
    if (Logger.QsoComplete()) RememberedDate = q.QsoDate;
    RememberedFrequency = q.Frequency;
    q.Points = XmasQsoPoints();
    q.Serial = NextSerial;
    q.BandSerial = NextBandSerial;
    q.BandSerial2 = NextBandSerial2;
    q.ModeSerial = 0;
    q.QslSent = QslFlag;
    q.QsoNumber = 0;
    // The copy keeps the original time. If no attempt succeeds, the entry is put back unchanged
    // and the operator can try again.
    const TContestQsoRec entry = q;
    // Two QSOs in the same second: the next second is free.
    bool added = false;
    // Up to eleven attempts, the entered second and the ten after it. If 12:34:56 is taken, the
    // QSO is stored with 12:34:57.
    for (int attempt = 0; attempt <= 10 && !added; ++attempt) {
        ContestLogFile->AddRecord();
        added = DbShellStatus == 0;
        if (!added) ContestQsoRec().QsoTime += 1;
    }
    if (!added) {
        ContestQsoRec() = entry;
        MessageBeep();
        ReportNotWritten(LangStr("Das QSO konnte nicht gespeichert werden.", "The QSO could not be saved."));
        return false;
    }
    const TContestQsoRec saved = ContestQsoRec();
    if (!IsQsy(saved)) {
        // The sums are carried on here without reading the log again. Slot 0 stands for a band
        // outside the contest and is not counted.
        const uint8_t slot = XmasBandIndex(saved.Band);
        if (saved.Band == Logger.CurrentBand) {
            Logger.CurrentPoints += XmasQsoPoints();
            ++Logger.CurrentQsos;
        }
        if (slot != 0) {
            Logger.SlotPoints[slot] += XmasQsoPoints();
            ++Logger.SlotQsos[slot];
        }
        ++Logger.NextQsoNumber;
    }
    // The entry's multipliers now stand as worked.
    Logger.LastPrefix.clear();
    Logger.LastDok.clear();
    Logger.PrefixList.ResetStates();
    Logger.DokList.ResetStates();
    {
        // Remembering the DOK works on another file. The guard ends before the next block, which
        // builds the list key from the saved QSO and so needs it in the buffer.
        const TEntryBufferGuard guard;
        StoreDokInCallList(saved);
    }
    ShowTotals();
    {
        const TEntryBufferGuard guard;
        std::string key;
        // The key is built from the record just added, so that the list can go to exactly this
        // QSO. Moving there reads rows, hence the guard.
        ContestLogFile->BuildKey(Brow.GetKeyNr(), key);
        if (Brow.Engine) Brow.GotoKey(key, ContestLogFile->CurrentRef());
    }
    Application.ProcessMessages();
    PrepareNewQso();
    return true;
}

// ---- entry fields ----

void TContestLogXMAS::FocusField(TkdEdit& edit) {
    // Three marks for the callers: FFocusMoved tells eCallKeyDown that the focus is already
    // placed, FSkipExit keeps this change from running the exit work of the field left, and
    // FFocusedByExit names the field whose text is selected afterwards.
    FFocusMoved = true;
    FocusContestField(edit, FSkipExit);
    FFocusedByExit = &edit;
    ResetCaptionHover();
    for (const TFieldControls& f : FFields)
        f.Caption->Font().SetColor(f.Edit == &edit ? clRed : clTeal);
}

void TContestLogXMAS::eCallEnter(TObject* Sender) {
    ResetCaptionHover();
    for (const TFieldControls& f : FFields)
        f.Caption->Font().SetColor(f.Edit == Sender ? clRed : clTeal);
    SetEntryMode(true);
}

void TContestLogXMAS::eCallExit(TObject* Sender) {
    // A focus change made by the program and the filling of the fields are not the operator
    // leaving a field.
    if (FSkipExit || FFilling) return;
    FieldExit(dynamic_cast<TkdEdit*>(Sender));
}

void TContestLogXMAS::ResetCaptionHover() {
    // Maroon is the hover colour. The focused field is left out, since its caption has to stay
    // red.
    for (const TFieldControls& f : FFields)
        if (f.Caption->Font().Color() == clMaroon && !f.Edit->Focused()) f.Caption->Font().SetColor(clTeal);
}

void TContestLogXMAS::eRSTr2Change(TObject*) {
    // Reacts only to typing in entry mode. ShowEntry below rewrites the fields with FFilling set,
    // so it does not lead back into this method.
    if (FFilling || !Opened || !EntryMode) return;
    ReadEntry();
    TContestQsoRec& q = ContestQsoRec();
    // The multipliers of a DOK typed before the call: a call for the moment.
    const bool temporary = FieldStr(q.Call).empty();
    if (temporary) SetFieldStr(q.Call, "DL0");
    Logger.ApplyReceivedDok(RcvdRst, RcvdDok);
    if (temporary) SetFieldStr(ContestQsoRec().Call, "");
    ShowEntry();
}

TkdEdit* TContestLogXMAS::NextEnterField(TkdEdit* field) {
    // These three jumps come before the table order: time and date are reached directly from the
    // last field of the exchange or from the QTH.
    if (field == &eRSTr2 && !eFreq.Visible() && ezeit.Visible()) return &ezeit;
    if (field == &eQTH && ezeit.Visible()) return &ezeit;
    if (field == &ezeit && eDatum.Visible()) return &eDatum;
    // The tab order of the entry line, over the fields that can take the focus.
    std::vector<TkdEdit*> order;
    for (const TFieldControls& f : FFields)
        if (f.Edit->Visible() && f.Edit->Enabled()) order.push_back(f.Edit);
    const auto at = std::find(order.begin(), order.end(), field);
    // After the last field the walk starts again at the first: with only call and DOK open, Enter
    // in the DOK leads to the call. A field not in the list also leads to the first; without any
    // open field the result is null.
    if (at != order.end() && at + 1 != order.end()) return *(at + 1);
    return order.empty() ? nullptr : order.front();
}

// Enter moves to the next field; leaving the last one saves (through the field's exit work).
void TContestLogXMAS::eCallKeyDown(TObject* Sender, uint16_t& Key, TShiftState) {
    // Any other key clears the flag, so leaving a field later with the mouse or Tab is not taken
    // for Enter.
    EnterPressed = Key == VK_RETURN;
    if (Key != VK_RETURN) return;
    Key = 0;
    auto* field = dynamic_cast<TkdEdit*>(Sender);
    TkdEdit* next = NextEnterField(field);
    if (next == nullptr || field == nullptr) return;
    if (next == field) {
        // The only field: its exit work runs in place of a focus change.
        FieldExit(&eCall);
        return;
    }
    // The exit work is called directly and the focus moved afterwards by FocusField, which
    // suppresses a second run. Both the cleared flag and the number kept next must be set before
    // FieldExit, since they show whether it placed the focus or saved.
    FFocusMoved = false;
    const int32_t before = Logger.NextQsoNumber;
    FieldExit(field);
    // A save, a duplicate or the exit work itself placed the focus.
    if (FFocusMoved || Logger.NextQsoNumber != before) return;
    FocusField(*next);
}

// ---- band, mode, QSL ----

void TContestLogXMAS::SwitchBand(char band) {
    if (!Opened || band == 0) return;
    Logger.CurrentBand = band;
    // The entry is held in a local copy, because the marker, the number search and the list all
    // use the log's buffer. It is put back at the end with the new band.
    TContestQsoRec entry = ContestQsoRec();
    AddContestQsyMarker(entry, entry.Band, band);
    // The numbers of the new band are fetched after the marker has been written, so that they fit
    // the log as it now stands.
    NextNumbers(band);
    ListToLastRow();
    Logger.LoadMultipliers(false);
    entry.Band = band;
    Logger.AddMultipliers(entry);
    Logger.LastPrefix.clear();
    Logger.LastDok.clear();
    // The remembered frequency belongs to the band just left.
    RememberedFrequency = 0;
    ContestLogFile->ClearRecord();
    ContestQsoRec() = entry;
    ContestQsoRec().BandSerial = NextBandSerial;
    ContestQsoRec().BandSerial2 = NextBandSerial2;
    ShowTotals();
}

void TContestLogXMAS::btnBandClick(TObject*) {
    if (!Opened) return;
    SetEntryMode(true);
    // Takes over what has been typed so far; SwitchBand carries on only what stands in the record.
    ReadEntry();
    SwitchBand(Logger.CurrentBand == 'b' ? 'c' : 'b');
    ShowEntry();
    if (eCall.Visible()) FocusField(eCall);
}

void TContestLogXMAS::btnModeClick(TObject*) {
    if (!Opened) return;
    SetEntryMode(true);
    ReadEntry();
    CurrentMode = CurrentMode == "CW" ? "SSB" : "CW";
    SetFieldStr(ContestQsoRec().Mode, CurrentMode);
    // Both reports return to the standard of the new mode, "599" or "59 ", also where others were
    // typed. The blank keeps the DOK in fourth place.
    SentRst = CurrentMode == "CW" ? "599" : "59 ";
    RcvdRst = SentRst;
    BuildExchanges();
    ShowEntry();
}

void TContestLogXMAS::lQSLsClick(TObject*) {
    // The mark is kept in the member alone and reaches the record when SaveQso writes it.
    QslFlag = ToggledQslSent(QslFlag);
    lQSLs.SetCaption(QslSentLabel(QslFlag));
}

void TContestLogXMAS::btnNameqthClick(TObject*) {
    // Showing these fields also changes the course of entry: NextEnterField includes them, and
    // FieldExit waits for the QTH before it saves.
    FNameQthShown = !FNameQthShown;
    for (TControl* c : std::initializer_list<TControl*>{&eFreq, &leFreq, &eName, &leName, &eQTH, &leQTH})
        c->SetVisible(FNameQthShown);
    lcallname.SetVisible(!FNameQthShown);
    // The call line moves up a little while the line below it is shown.
    const int shift = FNameQthShown ? -8 : 8;
    for (TControl* c :
         std::initializer_list<TControl*>{&leCall, &eCall, &lersts, &eRSTs1, &lRSTs1, &lersts2, &lRSTs2,
                                          &lerstr, &eRSTr1, &lRSTr1, &lerstr2, &eRSTr2})
        c->SetTop(c->Top() + shift);
}

// ---- counters ----

void TContestLogXMAS::ShowCounters() {
    const std::string band = BandCodeToText(Logger.CurrentBand, false);
    lePunkte.SetCaption(LangStr("Punkte ", "Score ") + band);
    lemulti.SetCaption("Multi " + band);
    leqso.SetCaption("QSO " + band);
    lPunkte.SetCaption(TrimWhite(FormatLongPicture("########", Logger.CurrentPoints)));
    lmulti.SetCaption(TrimWhite(FormatLongPicture("###", Logger.BandMultCount)));
    lqso.SetCaption(TrimWhite(FormatLongPicture("#####", Logger.CurrentQsos)));
    lNummer.SetCaption(TrimWhite(FormatLongPicture("#####", Logger.NextQsoNumber)));
    // Prefixes and DOKs of the band together in ascending order.
    std::vector<TXmasMultList::TEntry> entries = Logger.PrefixList.Items();
    const auto& doks = Logger.DokList.Items();
    entries.insert(entries.end(), doks.begin(), doks.end());
    // A stable sort keeps a prefix before a DOK of the same text, because the prefixes were put in
    // first.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const TXmasMultList::TEntry& a, const TXmasMultList::TEntry& b) { return a.Text < b.Text; });
    for (size_t i = 0; i < MultLabels.size(); ++i) {
        TLabel& label = *MultLabels[i];
        // Cells without a multiplier show a grey dot; this also clears cells left over from a band
        // with more entries.
        if (i >= entries.size()) {
            label.SetCaption(".");
            label.Font().SetColor(clGray);
            label.Font().SetStyle(fsBold);
            continue;
        }
        label.SetCaption(TrimWhite(entries[i].Text));
        // The state sets the look: 2 is green and underlined, 1 is red, and the rest are grey.
        switch (entries[i].State) {
        case 2:
            label.Font().SetColor(clGreen);
            label.Font().SetStyle(fsBold | fsUnderline);
            break;
        case 1:
            label.Font().SetColor(clRed);
            label.Font().SetStyle(fsBold);
            break;
        default:
            label.Font().SetColor(clGray);
            label.Font().SetStyle(fsBold);
            break;
        }
    }
    ShowTotals();
}

void TContestLogXMAS::ShowTotals() {
    const char bands[] = {'b', 'c'};
    for (int b = 0; b < 2; ++b) {
        // The logger's arrays keep 80 m in slot 1 and 40 m in slot 2. The labels count from 0:
        // "Multi 40 m" is label 1 * 3 + 1 = 4.
        const int slot = b + 1;
        const std::string text = BandCodeToText(bands[b], false);
        const std::string captions[] = {"QSO " + text, "Multi " + text, LangStr("Punkte ", "Score ") + text};
        const int32_t values[] = {Logger.SlotQsos[slot], Logger.SlotMults[slot], Logger.SlotPoints[slot]};
        for (int i = 0; i < 3; ++i) {
            TLabel& caption = *BandCaptions[b * 3 + i];
            caption.SetCaption(captions[i]);
            // The captions of the band in use stand out in yellow, so a band change shows here
            // too.
            caption.Font().SetColor(bands[b] == Logger.CurrentBand ? clYellow : clSilver);
            BandValues[b * 3 + i]->SetCaption(TrimWhite(FormatLongPicture("#####", values[i])));
        }
    }
    const int32_t qsos = Logger.SlotQsos[1] + Logger.SlotQsos[2];
    const int32_t mults = Logger.SlotMults[1] + Logger.SlotMults[2];
    const int32_t points = Logger.SlotPoints[1] + Logger.SlotPoints[2];
    lTotalQso.SetCaption(std::to_string(qsos) + " QSO");
    lTotalMulti.SetCaption(std::to_string(mults) + " Multi x");
    lTotalPunkte.SetCaption(std::to_string(points) + " Punkte =");
    lTotalScore.SetCaption(std::to_string(Logger.Score()) + " Pkt.");
}

// ---- clock ----

void TContestLogXMAS::timerzeitTimer(TObject*) {
    if (!Opened || ContestLogFile == nullptr) return;
    // In list mode the entry waits aside; the list owns the buffer.
    TContestQsoRec& q = FEntryQsoKept ? FEntryQso : ContestQsoRec();
    // Writing the time each second must not count as typing, nor start any check.
    FFilling = true;
    if (Header.AutoDate != 0) {
        q.QsoDate = UtcTodayDayNumber();
        const std::string date = FormatDatePicture(DatePictureLong, q.QsoDate);
        lDatum.SetCaption(date);
        SetEditText(eDatum, date);
    }
    if (Header.AutoTime != 0) {
        q.QsoTime = UtcNowSeconds();
        const std::string time = FormatTimePicture(TimePictureHMS, q.QsoTime);
        lZeit.SetCaption(time);
        SetEditText(ezeit, time);
    }
    FFilling = false;
}

// ---- keys and modes ----

void TContestLogXMAS::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // Escape counts alone only; there is no evaluation key and one typed DOK part.
    RunContestKey(
        Key, Shift,
        {.Escape = ContestPlainKey(Shift) ? std::function<void()>([this] { btnClearClick(this); }) : nullptr,
         .BandLog = [this] { btnBandlisteClick(this); },
         .CallSearch = [this] { btnCallsucheClick(this); },
         .List = [this] { btnListeClick(this); },
         .Note = [this] { btnNotizClick(this); },
         .Mode =
             [this] {
                 // Where the button is hidden, the key must not change the mode either.
                 if (btnMode.Visible()) btnModeClick(this);
             },
         .Band = [this] { btnBandClick(this); },
         .NameQth = [this] { btnNameqthClick(this); },
         .Evaluation = nullptr,
         .Correction = [this] { btnKorrekturClick(this); },
         .QslToggle = [this] { lQSLsClick(this); },
         .Part2 =
             [this] {
                 if (eRSTr2.Visible()) FocusField(eRSTr2);
             },
         .Part3 = nullptr,
         .Part4 = nullptr});
}

void TContestLogXMAS::SetEntryMode(bool entry) {
    // The entry moves only when the mode really changes, so repeated calls do no harm. The flag is
    // set after both steps, because they compare it with the wanted mode; the buttons are set in
    // every case.
    if (entry && !EntryMode) RestoreEntry();
    if (!entry && EntryMode) KeepEntryAside();
    EntryMode = entry;
    ShowContestEntryMode(Frame(), entry, "Contest-Logbuch",
                         {&btnClear, &btnListe, &btnMode, &btnBand, &btnNameqth, &btnCallsuche, &btnbeenden,
                          &btnKorrektur, &btnNotiz},
                         {&btnBandliste, &btnAendern, &btnLoeschen});
}

void TContestLogXMAS::panelEingabeClick(TObject*) {
    // Read before the mode changes, since SetEntryMode enables this button again. Coming from the
    // list starts a new QSO, while a click during entry leaves the typed fields alone.
    const bool wasList = !btnClear.Enabled();
    SetEntryMode(true);
    if (wasList) PrepareNewQso();
}

void TContestLogXMAS::btnClearClick(TObject*) {
    if (!Opened) return;
    SetEntryMode(true);
    // The abandoned call has already marked its multipliers provisionally. They are withdrawn
    // first, so that they do not count for the next one.
    Logger.UndoTentativeMultipliers();
    PrepareNewQso();
}

void TContestLogXMAS::btnSpeichernClick(TObject*) {
    if (!Opened) return;
    SetEntryMode(true);
    SaveQso();
}

void TContestLogXMAS::btnListeClick(TObject*) {
    SetEntryMode(false);
    if (Brow.Visible() && Showing()) Brow.Grid.SetFocus();
}

void TContestLogXMAS::btnNotizClick(TObject*) {
    if (!Opened) return;
    SetEntryMode(true);
    ReadEntry();
    // Without a call there is no entry worth keeping, so a new one is begun after the note. With a
    // call the entry remains as it was read.
    const bool readLast = FieldStr(ContestQsoRec().Call).empty();
    EditContestNoteOfQso(FieldStr(Header.LogName), readLast);
    if (readLast) PrepareNewQso();
}

void TContestLogXMAS::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(XmasContestHelpTopic);
}

void TContestLogXMAS::btnweitereClick(TObject*) {
    Twagprogramme links;
    links.ShowModal();
}

// ---- the list ----

void TContestLogXMAS::ListToLastRow() {
    if (Opened) ContestListToLastRow(Brow);
}

void TContestLogXMAS::BrowBuildRow(RowRec& RR) {
    RR.Strings[0] = XmasLogRow(ContestQsoRec());
}

void TContestLogXMAS::BrowSetHeaderFooter() {
    Brow.SetHeaderFooter(XmasLogHeader(), XmasLogFooter(), {}, {});
}

int TContestLogXMAS::BrowBrowColWidths(int column) {
    if (Setup2Copy.size() != sizeof(TSetup2Record)) return 0;
    return XmasColumnWidth(Setup2Copy.data(), Brow.GetKeyNr(), column);
}

void TContestLogXMAS::BrowBrowDoppelKlick() {
    EditQso(Brow);
}

bool TContestLogXMAS::BrowDatensatz_Loeschen() {
    DeleteQso(Brow);
    return false;
}

void TContestLogXMAS::btnAendernClick(TObject*) {
    EditQso(Brow);
}

void TContestLogXMAS::btnLoeschenClick(TObject*) {
    DeleteQso(Brow);
}

void TContestLogXMAS::AfterLogChange(char band) {
    // The recount follows the last QSO's band: the operator stays on his.
    if (Logger.CurrentBand != band) {
        Logger.CurrentBand = band;
        Logger.LoadMultipliers(false);
    }
    // A deletion or a new order shifts the numbers, so those noted for the next QSO are out of
    // date. They are fetched again and written into the entry, which in list mode is the copy set
    // aside and not the buffer.
    NextNumbers(band);
    TContestQsoRec& entry = FEntryQsoKept ? FEntryQso : ContestQsoRec();
    entry.Serial = NextSerial;
    entry.BandSerial = NextBandSerial;
    entry.BandSerial2 = NextBandSerial2;
}

void TContestLogXMAS::EditQso(TkdBrow& browser) {
    if (!Opened || EditQsoDialogHook == nullptr) return;
    // The method serves this window's list and the correction list alike. Only for its own list
    // does it have to set the entry aside; OpenCorrectionList has already done that for the other.
    const bool own = &browser == &Brow;
    if (own && EntryMode) SetEntryMode(false);
    const TEntryBufferGuard guard;
    if (!browser.ReadCurrent()) return;
    // A copy, because the buffer may change while the dialog is open. The QSO is found again
    // afterwards by the number in this copy.
    const TContestQsoRec record = ContestQsoRec();
    if (IsQsy(record)) return;
    TXmasQsoEdit edit = XmasEditOfQso(record);
    const TXmasEditOpenFields open = {eRSTs1.Visible(), eRSTs2.Visible(), eRSTr1.Visible(), eRSTr2.Visible()};
    EditQsoDialogHook(edit, open);
    // Noted before the change, because a recount may move CurrentBand to the band of the last QSO.
    const char band = Logger.CurrentBand;
    if (XmasChangeQso(Logger, record.QsoNumber, edit)) AfterLogChange(band);
    browser.LastPage();
    browser.Refresh();
    // With the correction list in front, the window's own list shows the same log and has to
    // follow.
    if (!own) Brow.LastPage();
    ShowCounters();
}

bool TContestLogXMAS::DeleteQso(TkdBrow& browser) {
    if (!Opened) return false;
    if (&browser == &Brow && EntryMode) SetEntryMode(false);
    const TEntryBufferGuard guard;
    if (!browser.ReadCurrent()) return false;
    const TContestQsoRec record = ContestQsoRec();
    if (IsQsy(record)) return false;
    const char band = Logger.CurrentBand;
    // A refused question or a failed deletion ends here, before numbers and lists are touched.
    if (!XmasDeleteQso(Logger, record.QsoNumber)) return false;
    AfterLogChange(band);
    browser.LastPage();
    browser.Refresh();
    if (&browser != &Brow) Brow.LastPage();
    ShowCounters();
    return true;
}

void TContestLogXMAS::RenumberLog() {
    if (!Opened) return;
    const char band = Logger.CurrentBand;
    {
        // The guard has to end before AfterLogChange: that writes the new numbers into the entry,
        // and a later restore would overwrite them.
        const TEntryBufferGuard guard;
        Logger.RenumberLog();
        Logger.LoadMultipliers(true);
    }
    AfterLogChange(band);
    ListToLastRow();
}

void TContestLogXMAS::RecomputeSummary() {
    if (!Opened) return;
    Logger.RecomputeSummary();
}

void TContestLogXMAS::OpenCorrectionList(int listMode, char band) {
    if (!Opened || CorrectionListHook == nullptr) return;
    // Entry mode comes first, so that the buffer holds the operator's QSO and not a list row when
    // it is set aside. Mode 0 is opened by the correction button, 1 by the call search and 2, with
    // a band, by the band log.
    SetEntryMode(true);
    KeepEntryAside();
    CorrectionListHook(*this, listMode, band);
    RestoreEntry();
    ListToLastRow();
    Brow.Refresh();
    // A new entry is begun after the list closes, so numbers and multipliers are taken afresh from
    // the log as it now stands.
    PrepareNewQso();
}

void TContestLogXMAS::btnKorrekturClick(TObject*) {
    OpenCorrectionList(0, 0);
}

void TContestLogXMAS::btnCallsucheClick(TObject*) {
    OpenCorrectionList(1, 0);
}

void TContestLogXMAS::btnBandlisteClick(TObject*) {
    OpenCorrectionList(2, Logger.CurrentBand);
}

// ---- running ----

void RunXmasContestLog(TForm* owner, int32_t logNumber) {
    // The window lives on the stack. ShowModal returns when it closes, and leaving the function
    // then runs the destructor, which does the closing work on the log.
    TContestLogXMAS window(owner, logNumber);
    window.SetBounds(0, 0, window.Width(), window.Height());
    window.SetWindowState(wsMaximized);
    // Without an open log there is nothing to enter, and the window appears empty.
    if (window.Opened) window.PrepareNewQso();
    window.ShowModal();
}

void InstallXmasContestLogHooks() {
    TContestBrow::RunXmasContestLogHook = [](TContestBrow& module, int32_t logNumber) {
        RunXmasContestLog(&module, logNumber);
    };
    TXmasLogger::ProgressHook = ShowXmasProgress;
    TContestLogXMAS::CorrectionListHook = [](TContestLogXMAS& window, int listMode, char band) {
        TContestListCalls calls;
        // The calls hold the window by reference. That holds good because the correction list is
        // modal and returns before the window can be destroyed.
        calls.ChangeQso = [&window](TkdBrow& browser) { window.EditQso(browser); };
        calls.DeleteQso = [&window](TkdBrow& browser) { return window.DeleteQso(browser); };
        calls.OwnerListRefresh = [&window] {
            window.ListToLastRow();
            window.Brow.Refresh();
        };
        ShowXmasCorrectionList(&window, listMode, band, calls, window.CorrectionListBounds);
    };
}
