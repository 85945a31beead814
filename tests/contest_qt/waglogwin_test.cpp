// The WAG logging window offscreen: the entry line of each entrant kind, QSOs typed through it with
// Enter, the score panel, duplicates, the band change with its QSY entry, changing and deleting
// logged QSOs through the browser, and the cluster page against recorded cluster services.
#include "contest/contestbrow.h"
#include "contest/contestframe.h"
#include "contest/wagbrowse.h"
#include "contest/wagclusterpage.h"
#include "contest/waglogwin.h"
#include "contest/wagrecount.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "platform/vcl/keys.h"
#include "tests/contest/contest_fixture.h"
#include "tests/contest_qt/controlorder.h"
#include "tests/contest_qt/typekeys.h"
#include "tests/support/prefix_records.h"

#include <QFontMetrics>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the cluster page asked of the cluster.
struct TClusterCalls {
    // Short words for each call in the order it came, "page 2" for a page choice, so a test can
    // check both what was called and in which order.
    std::vector<std::string> Log;
    // Command texts go here and not into Log, so a test can compare the exact wording without
    // sorting it out from the page and link calls.
    std::vector<std::string> Sent;
};
// The service functions installed below are lambdas without captures, so they need a place at
// namespace scope to write to. InstallRecordingCluster empties it before each test, which keeps
// one test's calls out of the next.
TClusterCalls ClusterCalls;

// Replaces the global cluster services with functions that just note their call. The struct is
// first set to its defaults, so members not assigned here, such as KeepLink, start from the same
// state in each test.
void InstallRecordingCluster() {
    ClusterCalls = {};
    TWagClusterServices& s = WagClusterServices;
    s = TWagClusterServices{};
    s.LoadSetup = [] { ClusterCalls.Log.push_back("load"); };
    s.Connect = [] { ClusterCalls.Log.push_back("connect"); };
    s.Disconnect = [] { ClusterCalls.Log.push_back("disconnect"); };
    s.SelectPage = [](TkdBrow&, int page) { ClusterCalls.Log.push_back("page " + std::to_string(page)); };
    s.Pause = [](TkdBrow&) { ClusterCalls.Log.push_back("pause"); };
    s.Resume = [](TkdBrow&) { ClusterCalls.Log.push_back("resume"); };
    s.SendText = [](const std::string& text) { ClusterCalls.Sent.push_back(text); };
}

// Each test runs against a prefix file with a handful of known countries, an open call list and
// the recording cluster. Open creates the log and its window, the Type helpers drive the window's
// handlers, and Records, Qsos and PointBrowserAt look at what reached the log file.
class TWagLogWinTest : public TContestFilesTest {
protected:
    void SetUp() override {
        TContestFilesTest::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so its result has to
        // be asked for here before the files are used.
        if (HasFatalFailure()) return;
        ProgLanguage = 1;
        OwnCall = "DL9ZZZ";
        ASSERT_TRUE(OpenPrefixFile());
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("DJ", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN16");
        AddPrefixRecord("G", "G", "England", "14", "27", "EU", "IO91");
        AddPrefixRecord("OZ", "OZ", "Denmark", "14", "18", "EU", "JO65");
        // Sicily counts as a WAE country of its own.
        PrefixFile->ClearRecord();
        PutShortStr(PrefixBuffer->Prefix, 6, "IT9");
        PutShortStr(PrefixBuffer->DxccPrefix, 6, "I");
        PutShortStr(PrefixBuffer->WaePrefix, 6, "IT9");
        PrefixFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_TRUE(OpenCallListFile());
        InstallRecordingCluster();
    }
    void TearDown() override {
        // The window goes first because closing it still does work: it writes the totals into the
        // header and calls Disconnect. Both the files and the recording services must still be in
        // place then.
        Window.reset();
        // Puts back default services, so no later test runs into the recording lambdas through the
        // global struct.
        WagClusterServices = TWagClusterServices{};
        CloseCallListFile();
        ClosePrefixFile();
        OwnCall.clear();
        TContestFilesTest::TearDown();
    }

    // Creates a log on the first call and reopens the same one as long as Number is not zero. A
    // test that wants a fresh log within one body sets Number to 0 first. The kind is 'D' for a
    // German entrant, 'A' for a foreign one and 'E' for a listener. On a reopened log, adjust is
    // not run.
    TContestLogWAG& Open(char kind, void (*adjust)(TContestHeaderRec&) = nullptr) {
        if (Number == 0) {
            Number = AddLog('W', "WAG 2026", EncodeDayNumber(17, 10, 2026));
            // AddLog returns just the number, so the header is read back into the shared record
            // buffer before kind and options are changed there. UpdateRecord must follow before
            // the window is built, or the window would find the old header.
            ContestHeaderFile->ReadFind(3, LongToKey5(Number));
            ContestHeaderRec().EntrantKind = kind;
            if (adjust != nullptr) adjust(ContestHeaderRec());
            ContestHeaderFile->UpdateRecord();
        }
        // The new window is built before the assignment destroys an old one. Tests that open
        // several logs therefore call Window.reset() themselves, so that the first is closed
        // before the second opens.
        Window = std::make_unique<TContestLogWAG>(nullptr, Number, kind);
        EXPECT_TRUE(Window->Opened);
        Window->PrepareNewQso();
        return *Window;
    }

    // Feeds Enter straight to the handler with the field as sender, so no keyboard focus is
    // needed. The handler takes the key by reference and sets it to 0 when it has dealt with it; a
    // key left standing fails the test.
    void Enter(TkdEdit& edit) {
        uint16_t key = VK_RETURN;
        Window->eCallKeyDown(&edit, key, 0);
        EXPECT_EQ(key, 0);
    }

    // Goes to the form's own key handler, where the function keys arrive. Callers write F9 as
    // VK_F1 + 8, F3 as VK_F1 + 2.
    void Key(uint16_t key, TShiftState shift = 0) {
        Window->FormKeyDown(Window.get(), key, shift);
    }

    // Gives each QSO its own minute, beginning at 15:01 since Minute is raised first. The 60th
    // call gives 16:00. A QSO typed with an explicit time does not advance the count.
    std::string NextTime() {
        ++Minute;
        char text[16];
        snprintf(text, sizeof text, "%02d:%02d", (15 + Minute / 60) % 24, Minute % 60);
        return text;
    }

    // A German or foreign entrant's QSO the way an operator types it: call, Enter, the received
    // part, Enter (on to the time), the time, Enter.
    void TypeQso(const std::string& call, const std::string& part, const std::string& time = "") {
        TContestLogWAG& w = *Window;
        // The date is set for each QSO, so the logged day does not depend on the clock of the
        // machine running the test.
        w.eDatum.SetText("17.10.2026");
        w.eCall.SetText(call);
        Enter(w.eCall);
        // The window empties the call field when it turns a call down, as it does for a duplicate.
        // Going on would type a part and a time for a QSO without a call. NextTime is not used up
        // in that case.
        if (w.eCall.Text().empty()) return; // refused
        w.eRSTr2.SetText(part);
        Enter(w.eRSTr2);
        w.ezeit.SetText(time.empty() ? NextTime() : time);
        // This third Enter, on the time field, is the one that saves. The two before it just move
        // on from call and part.
        Enter(w.ezeit);
    }

    // A listener's QSO: the German station, its exchange part, the partner.
    void TypeHeard(const std::string& call, const std::string& part, const std::string& partner) {
        TContestLogWAG& w = *Window;
        w.eDatum.SetText("17.10.2026");
        // The time is filled in first because a listener's entry ends on the partner's call: the
        // Enter there saves the QSO and the time field is not visited.
        w.ezeit.SetText(NextTime());
        w.eCall.SetText(call);
        Enter(w.eCall);
        // A listener's exchange part goes into the sent field, as the entry line for kind 'E'
        // shows eRSTs2 and hides eRSTr2.
        w.eRSTs2.SetText(part);
        Enter(w.eRSTs2);
        w.eCall2.SetText(partner);
        Enter(w.eCall2);
    }

    // The records of the open log in number order; the buffer is kept.
    static std::vector<TContestQsoRec> Records() {
        std::vector<TContestQsoRec> all;
        // ContestQsoRec() is the one buffer that every read overwrites, and the window works with
        // it too. Without this copy, looking at the log in mid-test would change the entry the
        // window is holding.
        const TContestQsoRec keep = ContestQsoRec();
        ContestLogFile->ReadFirst(4);
        // The loop ends when a read fails, so DbShellStatus is left non-zero and the file stands
        // at its end. Code that relies on either has to read again after calling this.
        while (DbShellStatus == 0) {
            all.push_back(ContestQsoRec());
            ContestLogFile->ReadNext(4);
        }
        ContestQsoRec() = keep;
        return all;
    }
    // The log holds QSOs and band changes side by side. Tests that count QSOs use this list, while
    // Records also gives the QSY entries, for example 3 records but 1 QSO after one contact and
    // two band changes.
    static std::vector<TContestQsoRec> Qsos() {
        std::vector<TContestQsoRec> qsos;
        // Both a zero byte and a blank in QsyBand mean an ordinary QSO; a band letter marks a QSY
        // entry.
        for (const TContestQsoRec& r : Records())
            if (r.QsyBand == 0 || r.QsyBand == ' ') qsos.push_back(r);
        return qsos;
    }

    // The browser on the row of the QSO with this call (or of the entry with this number).
    void PointBrowserAt(const std::string& call, int32_t number = 0) {
        // Saved for the same reason as in Records: the search below runs through the shared
        // buffer.
        const TContestQsoRec keep = ContestQsoRec();
        ContestLogFile->ReadFirst(4);
        // A number other than 0 decides alone and the call is then used just for the failure text.
        // QSY rows have to be found that way, as they carry no call. With a call worked twice, the
        // first record in number order is taken.
        while (DbShellStatus == 0 && (number != 0 ? ContestQsoRec().QsoNumber != number
                                                  : FieldStr(ContestQsoRec().Call) != call))
            ContestLogFile->ReadNext(4);
        ASSERT_EQ(DbShellStatus, 0) << call;
        std::string key;
        // The key is built for the browser's current sort order, from the record still in the
        // buffer. The buffer may therefore be put back only after GotoKey.
        ContestLogFile->BuildKey(Window->Brow.GetKeyNr(), key);
        Window->Brow.GotoKey(key, ContestLogFile->CurrentRef());
        ContestQsoRec() = keep;
    }

    // Owned here so that a test can close the window in mid-body with reset() and then look at
    // what closing left in the files.
    std::unique_ptr<TContestLogWAG> Window;
    // Zero stands for "no log yet" and makes the next Open create one.
    int32_t Number = 0;
    int Minute = 0;
};

TEST_F(TWagLogWinTest, EntryLineFollowsTheEntrantKind) {
    // One row gives the header settings and what must be visible for them. Single-field entry
    // hides the separate fields and shows ewagcall in their place, while lCall then shows the call
    // as a label.
    struct TCase {
        char Kind;
        bool SingleField;
        bool CallField, RcvdPart, SentPart, Call2, SingleFieldShown, QslLabel, NameQthButton;
        size_t Cells;
        const char* CallCaption;
    };
    const TCase cases[] = {
        {'D', false, true, true, false, false, false, true, true, 99, "Call"},
        {'A', false, true, true, false, false, false, false, true, 26, "Call"},
        {'E', false, true, false, true, true, false, false, false, 26, "DL-Call"},
        {'D', true, false, false, false, false, true, true, true, 99, "Call"},
        {'E', true, false, false, false, false, true, false, false, 26, "DL-CALL"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.Kind) + (c.SingleField ? " single field" : ""));
        // Each row needs its own log: with the old number Open would skip the header changes and
        // reuse the first kind.
        Number = 0;
        // Open takes a plain function pointer, and only a lambda without captures converts to one.
        // The static variable carries the loop's value into it, and is assigned on each pass since
        // a static is initialised just once.
        static bool single;
        single = c.SingleField;
        TContestLogWAG& w = Open(c.Kind, [](TContestHeaderRec& h) { h.OneFieldEntry = single ? 1 : 0; });
        EXPECT_EQ(w.eCall.Visible(), c.CallField);
        EXPECT_EQ(w.lCall.Visible(), !c.CallField);
        EXPECT_EQ(w.eRSTr2.Visible(), c.RcvdPart);
        EXPECT_EQ(w.eRSTs2.Visible(), c.SentPart);
        EXPECT_EQ(w.eCall2.Visible(), c.Call2);
        EXPECT_EQ(w.ewagcall.Visible(), c.SingleFieldShown);
        EXPECT_EQ(w.lQSLs.Visible(), c.QslLabel);
        EXPECT_EQ(w.btnNameqth.Visible(), c.NameQthButton);
        EXPECT_EQ(w.MultCells.size(), c.Cells);
        EXPECT_EQ(w.leCall.Caption(), c.CallCaption);
        // The received report is typed only where the header says so; the sent one likewise.
        EXPECT_FALSE(w.eRSTr1.Visible());
        // Both reports stay hidden here because none of the headers in the table asks for typed
        // reports.
        EXPECT_FALSE(w.eRSTs1.Visible());
        // A new log: 80 m, CW, entry number 1.
        EXPECT_EQ(w.lband.Caption(), "80 m");
        EXPECT_EQ(w.lMode.Caption(), "CW");
        EXPECT_EQ(w.lNummer.Caption(), "1");
        EXPECT_EQ(w.Caption(), "DL9ZZZ  Logbuch (Contest : WAG 2026 )");
        if (c.Kind == 'D') {
            EXPECT_EQ(w.lRSTs2.Caption(), " 001"); // no own DOK: the serial
        }
        if (c.Kind == 'E') {
            EXPECT_TRUE(w.lRSTs2.Caption().empty());
        }
        // Closes this log before the next pass opens another one.
        Window.reset();
    }
}

// "<ET> = speichern als" runs from the band column to the number; in a wider font than the one the
// line was laid out for it must still be whole, not cut at the number.
TEST_F(TWagLogWinTest, StatusTextStaysWholeInAWiderFont) {
    TContestLogWAG& w = Open('D');
    // Measures the caption in the label's present font at each call, so it can be asked again
    // after the font changes. Two things must hold: the text fits into the label, and the label
    // ends before lNummer begins.
    auto fits = [&w] {
        const int needed = QFontMetrics(w.lenter.Font().ToQFont())
                               .horizontalAdvance(QString::fromLatin1(w.lenter.Caption().c_str()));
        return needed <= w.lenter.Width() && w.lenter.Left() + w.lenter.Width() <= w.lNummer.Left();
    };
    EXPECT_EQ(w.lenter.Caption(), "<ET> = speichern als");
    EXPECT_TRUE(fits());
    w.lenter.Font().SetSize(w.lenter.Font().Size() + 6);
    // Showing the entry again gives the window the chance to lay out the line for the larger font;
    // the check after it measures the result.
    w.ShowQsoInEntry();
    EXPECT_TRUE(fits());
}

TEST_F(TWagLogWinTest, GermanEntrantLogsQsosAndTheScoreFollows) {
    // With a DOK of its own in the header, the station sends "P03" as its part in place of a
    // serial number.
    TContestLogWAG& w = Open('D', [](TContestHeaderRec& h) { SetFieldStr(h.OwnDok, "P03"); });
    EXPECT_EQ(w.lRSTs2.Caption(), "P03");
    TypeQso("DL1ABC", "12");
    std::vector<TContestQsoRec> qsos = Qsos();
    ASSERT_EQ(qsos.size(), 1u);
    EXPECT_EQ(FieldStr(qsos[0].SentRstNr), "599P03");
    // The part is filled up to three characters behind the report, so "12" gives 599 + 012 and "7"
    // further down gives 599 + 007.
    EXPECT_EQ(FieldStr(qsos[0].RcvdRstNr), "599012"); // two characters get a zero in front
    EXPECT_EQ(FieldStr(qsos[0].DxccPrefix), "DL");
    // The multiplier field is set only on the QSO that brings a new one, padded to four
    // characters. For a further QSO with the same country on the band it stays empty.
    EXPECT_EQ(FieldStr(qsos[0].Mult1), "DL  ");
    EXPECT_EQ(FieldStr(qsos[0].Dok), "12"); // the DOK field takes the part as typed
    // The unary plus hands the macro a copy of the value in place of a reference to the field in
    // the record. A char field becomes an int by this, so it prints as a number if the check
    // fails.
    EXPECT_EQ(+qsos[0].Points, 1);
    EXPECT_EQ(+qsos[0].Serial, 1);
    // The first NextTime of a test is 15:01, stored as seconds of the day: 15 * 3600 + 60 = 54060.
    EXPECT_EQ(+qsos[0].QsoTime, HMSToSeconds(15, 1, 0));
    // Saved without a frequency: the band's default.
    EXPECT_GT(+qsos[0].Frequency, 3.4f);
    EXPECT_LT(+qsos[0].Frequency, 4.1f);
    // The entry line is ready for the next QSO.
    EXPECT_EQ(w.eCall.Text(), "");
    EXPECT_EQ(w.lNummer.Caption(), "2");

    TypeQso("F5ABC", "7");   // 5 points, a new multiplier
    TypeQso("IT9XYZ", "123"); // WAE: 3 points
    TypeQso("DJ2QQ/P", "3"); // another German: 1 point, no new multiplier
    qsos = Qsos();
    ASSERT_EQ(qsos.size(), 4u);
    EXPECT_EQ(FieldStr(qsos[1].RcvdRstNr), "599007");
    EXPECT_EQ(+qsos[1].Points, 5);
    EXPECT_EQ(+qsos[2].Points, 3);
    EXPECT_EQ(FieldStr(qsos[2].RcvdRstNr), "599123");
    EXPECT_EQ(FieldStr(qsos[3].Mult1), "");
    // 1 point for DL1ABC, 5 for F5ABC, 3 for IT9XYZ and 1 for DJ2QQ/P make 10. DL, F and IT9 are
    // the 3 multipliers, and 10 x 3 gives the 30 of lScore below.
    EXPECT_EQ(w.lPunkte.Caption(), "10");
    EXPECT_EQ(w.lmulti.Caption(), "3");
    EXPECT_EQ(w.lqso.Caption(), "4");
    EXPECT_EQ(w.lSumQso.Caption(), "4 QSO");
    EXPECT_EQ(w.lSumMulti.Caption(), "3 Multi x");
    EXPECT_EQ(w.lSumPunkte.Caption(), "10 Punkte =");
    EXPECT_EQ(w.lScore.Caption(), "30 Pkt.");
    // The multiplier cells of 80 m, sorted.
    EXPECT_EQ(w.MultCells[0]->Caption(), "DL  ");
    EXPECT_EQ(w.MultCells[1]->Caption(), "F   ");
    EXPECT_EQ(w.MultCells[2]->Caption(), "IT9 ");
    // A cell that has no multiplier yet shows " .".
    EXPECT_EQ(w.MultCells[3]->Caption(), " .");

    // The same partner again on 80 m CW (the portable call's home call): refused.
    Responder.AnswerButton("OK");
    w.eCall.SetText("DL1ABC/P");
    Enter(w.eCall);
    EXPECT_EQ(Responder.Texts().back(), "Call bereits auf Band/Mode vorhanden");
    EXPECT_EQ(w.eCall.Text(), "");
    EXPECT_EQ(Qsos().size(), 4u);
    // In SSB the same partner counts again.
    w.btnModeClick(&w);
    EXPECT_EQ(w.lMode.Caption(), "SSB");
    // The report keeps its three places in SSB, with a blank where CW has the tone. That is why
    // logged numbers read "59 P01" in one mode and "599P01" in the other.
    EXPECT_EQ(w.lRSTs1.Caption(), "59 ");
    TypeQso("DL1ABC", "12");
    EXPECT_EQ(Qsos().size(), 5u);
    EXPECT_EQ(FieldStr(Qsos()[4].Mode), "SSB");
}

TEST_F(TWagLogWinTest, ForeignEntrantTakesDistrictsAndRefusesNonGermanCalls) {
    TContestLogWAG& w = Open('A');
    EXPECT_EQ(w.lRSTs2.Caption(), " 001");
    TypeQso("DL1ABC", "A01");
    std::vector<TContestQsoRec> qsos = Qsos();
    ASSERT_EQ(qsos.size(), 1u);
    EXPECT_EQ(FieldStr(qsos[0].RcvdRstNr), "599A01");
    // The serial takes four places with a leading blank behind the report, 599 + " 001". The
    // received part has three places and follows the report directly.
    EXPECT_EQ(FieldStr(qsos[0].SentRstNr), "599 001");
    EXPECT_EQ(+qsos[0].District, 'A');
    EXPECT_EQ(FieldStr(qsos[0].Dok), "A01");
    // For a foreign entrant the multiplier is the district, the first letter of the DOK: "A01"
    // gives 'A'. A German entrant gets the country prefix in this field.
    EXPECT_EQ(FieldStr(qsos[0].Mult1), "A");
    EXPECT_EQ(+qsos[0].Points, 3);
    EXPECT_EQ(w.MultCells[0]->Caption(), "A");
    EXPECT_EQ(w.lRSTs2.Caption(), " 002");

    // A call outside Germany is no partner of a foreign entrant.
    Responder.AnswerButton("OK");
    w.eCall.SetText("F5ABC");
    Enter(w.eCall);
    // The window's texts are Latin-1, so umlauts are written as hex escapes. The escape ends at
    // the "l", which is no hex digit.
    EXPECT_EQ(Responder.Texts().back(), "ung\xFCltiges Rufzeichen");
    EXPECT_EQ(w.eCall.Text(), "");
    EXPECT_EQ(Qsos().size(), 1u);

    // The call list learnt the DOK: the next QSO with that station gets it when the call is left.
    w.btnModeClick(&w);
    w.eCall.SetText("DL1ABC");
    w.ezeit.SetText(NextTime());
    Enter(w.eCall);
    // The field was not typed into: "A01" comes from the call list, where the first QSO left it.
    EXPECT_EQ(w.eRSTr2.Text(), "A01");
    // Enter on the call saves nothing yet: the DOK the station gives now goes into its field.
    EXPECT_EQ(Qsos().size(), 1u);
    w.eRSTr2.SetText("P01");
    Enter(w.eRSTr2);
    Enter(w.ezeit);
    qsos = Qsos();
    ASSERT_EQ(qsos.size(), 2u);
    EXPECT_EQ(FieldStr(qsos[1].Call), "DL1ABC");
    EXPECT_EQ(FieldStr(qsos[1].Dok), "P01");
    EXPECT_EQ(FieldStr(qsos[1].RcvdRstNr), "59 P01");
}

// Typed with real keys into the shown window, with Enter and with Tab: the DOK the window fills in for a
// station worked before is replaced by the one the operator types, not added to.
TEST_F(TWagLogWinTest, TypedDokReplacesTheOneFilledIn) {
    // Both ways of leaving the call field must lead to the same result, as each could treat the
    // filled-in text differently.
    for (const char* next : {"\r", "\t"}) {
        SCOPED_TRACE(next[0] == '\r' ? "Enter" : "Tab");
        Number = 0;
        TContestLogWAG& w = Open('A');
        // Each pass logs "A01" first, so that this is the DOK filled in later, even though the
        // pass before ended with "P01" for the same station.
        TypeQso("DL1ABC", "A01");
        ASSERT_EQ(Qsos().size(), 1u);
        w.btnModeClick(&w); // SSB, where the station counts again
        w.Show();
        w.Handle()->activateWindow();
        w.ezeit.SetText(NextTime());
        w.eCall.SetFocus();
        // Activation and focus arrive as events, so they are worked off before focus is asked for.
        // Where the platform gives no focus, typed keys would go nowhere and the test is skipped.
        QApplication::processEvents();
        if (!w.eCall.Focused()) GTEST_SKIP() << "no keyboard focus on this platform";

        TypeKeys("DL1ABC" + std::string(next));
        ASSERT_TRUE(w.eRSTr2.Focused());
        EXPECT_EQ(w.eRSTr2.Text(), "A01");
        TypeKeys("P01");
        // If the filled-in text were not replaced by the first key, the field would now hold the
        // old and the new DOK together.
        EXPECT_EQ(w.eRSTr2.Text(), "P01");
        // The first Enter moves from the part to the time, the second saves.
        TypeKeys("\r\r");
        const std::vector<TContestQsoRec> qsos = Qsos();
        ASSERT_EQ(qsos.size(), 2u);
        EXPECT_EQ(FieldStr(qsos[1].Dok), "P01");
        EXPECT_EQ(FieldStr(qsos[1].RcvdRstNr), "59 P01");
        Window.reset();
    }
}

// With the slashed-zero option a typed zero shows as character 216; the log has the plain zero.
TEST_F(TWagLogWinTest, SlashedZeroInTheCallIsLoggedAsZero) {
    const bool keep = SlashedZeroOption;
    // The option is on just while the window is being built and goes back at once, so other tests
    // keep their setting. The key handling below therefore has to come from what the window took
    // over when it opened.
    SlashedZeroOption = true;
    TContestLogWAG& w = Open('A');
    SlashedZeroOption = keep;
    char key = '0';
    // The handler changes the character through the reference: '0' becomes the slashed zero, and
    // small letters become capitals.
    w.eCall.OnKeyPress(&w.eCall, key);
    EXPECT_EQ(key, ContestSlashedZero);
    key = 'a';
    w.eCall.OnKeyPress(&w.eCall, key);
    EXPECT_EQ(key, 'A');
    // The \xD8 is character 216 as it would stand in the field after typing. The log must have
    // "DL0XX", or the call would not match the same station entered without the option.
    TypeQso("DL\xD8XX", "P01");
    const std::vector<TContestQsoRec> qsos = Qsos();
    ASSERT_EQ(qsos.size(), 1u);
    EXPECT_EQ(FieldStr(qsos[0].Call), "DL0XX");
    EXPECT_EQ(FieldStr(qsos[0].Dok), "P01");
}

TEST_F(TWagLogWinTest, ListenerLogsTheHeardStationAndItsPartner) {
    TContestLogWAG& w = Open('E');
    TypeHeard("DL1ABC", "B05", "F5XYZ");
    std::vector<TContestQsoRec> qsos = Qsos();
    ASSERT_EQ(qsos.size(), 1u);
    EXPECT_EQ(FieldStr(qsos[0].Call), "DL1ABC");
    // The partner's call is kept in Mult3, since Call holds the German station that was heard.
    EXPECT_EQ(FieldStr(qsos[0].Mult3), "F5XYZ");
    // What the heard station sent stands in the sent number, and the received number stays empty
    // for a listener.
    EXPECT_EQ(FieldStr(qsos[0].SentRstNr), "599B05");
    EXPECT_EQ(FieldStr(qsos[0].RcvdRstNr), "");
    EXPECT_EQ(+qsos[0].District, 'B');
    EXPECT_EQ(+qsos[0].Points, 3); // CW
    w.btnModeClick(&w);
    TypeHeard("DL2XX", "C01", "G4AAA");
    qsos = Qsos();
    ASSERT_EQ(qsos.size(), 2u);
    EXPECT_EQ(+qsos[1].Points, 1); // SSB
    // Districts B and C, one from each QSO, make the two multipliers.
    EXPECT_EQ(w.lSumMulti.Caption(), "2 Multi x");
}

TEST_F(TWagLogWinTest, FrequencyOfAnotherBandWritesAQsyEntry) {
    TContestLogWAG& w = Open('D');
    TypeQso("DL1ABC", "12");
    // The frequency field belongs to the part of the entry line that this button brings up, and it
    // must be there before FieldExit can act on it.
    w.btnNameqthClick(&w);
    ASSERT_TRUE(w.eFreq.Visible());
    struct TCase {
        float Typed;
        const char* Band;
    };
    // A value may be a frequency or a band in metres: 14.2 selects 20 m and 40.0 selects 40 m. The
    // second case starts from 20 m, which gives the second QSY entry its own starting band.
    for (const TCase c : {TCase{14.2f, "20 m"}, TCase{40.0f, "40 m"}}) {
        w.eFreq.SetValue(c.Typed);
        w.FieldExit(&w.eFreq);
        EXPECT_EQ(w.lband.Caption(), c.Band);
    }
    EXPECT_EQ(w.Board.CurrentBand, 'c');
    // Two QSY entries: 80 to 20 m, then 20 to 40 m.
    std::vector<TContestQsoRec> all = Records();
    // One QSO and two band changes. Band holds the band that was left and QsyBand the new one, so
    // 'b' to 'e' is 80 to 20 m and 'e' to 'c' is 20 to 40 m.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(+all[1].Band, 'b');
    EXPECT_EQ(+all[1].QsyBand, 'e');
    EXPECT_EQ(+all[2].Band, 'e');
    EXPECT_EQ(+all[2].QsyBand, 'c');
    // The same partner is a new QSO and a new multiplier on 40 m; the QSY rows show in the list.
    w.btnNameqthClick(&w);
    TypeQso("DL1ABC", "12");
    EXPECT_EQ(Qsos().size(), 2u);
    EXPECT_EQ(FieldStr(Qsos()[1].Mult1), "DL  ");
    // DL counts once on 80 m and once on 40 m, because multipliers are counted for each band.
    EXPECT_EQ(w.lSumMulti.Caption(), "2 Multi x");
    EXPECT_NE(WagLogRow(all[1], 4, 'D').find("*** QSY 20 m ***"), std::string::npos);
    EXPECT_EQ(WagLogRow(all[1], 4, 'D').substr(0, 2), "; "); // no number
    // A QSY row can be neither changed nor deleted: nothing is asked.
    w.btnListeClick(&w);
    // A QSY row has no call, so it is looked up by its entry number.
    PointBrowserAt("", all[1].QsoNumber);
    EXPECT_FALSE(w.DeleteLoggedQso(w.Brow));
    w.ChangeLoggedQso(w.Brow);
    // No text may have come up at all: both actions have to turn the row down before asking
    // anything. Two QSOs and two QSY entries are still there afterwards.
    EXPECT_TRUE(Responder.Texts().empty());
    EXPECT_EQ(Records().size(), 4u);
    w.btnClearClick(&w);
    // A frequency outside the WAG bands keeps the band.
    w.btnNameqthClick(&w);
    // 10.12 MHz lies in the 30 m band, which is not among the bands of this contest.
    w.eFreq.SetValue(10.12f);
    w.FieldExit(&w.eFreq);
    EXPECT_EQ(w.lband.Caption(), "40 m");
}

TEST_F(TWagLogWinTest, ChangingALoggedQsoRenumbersOnlyWhenTheMultiplierOrBandMoves) {
    TContestLogWAG& w = Open('D');
    TypeQso("F5ABC", "1");
    TypeQso("DL1ABC", "2");
    TypeQso("F6XYZ", "3");
    std::vector<TContestQsoRec> before = Qsos();
    ASSERT_EQ(before.size(), 3u);
    // F5ABC already brought F on this band, so the second French station starts without a
    // multiplier. The next change takes advantage of that.
    EXPECT_EQ(FieldStr(before[2].Mult1), "");
    w.btnListeClick(&w);

    // Only the name: rewritten in place (no renumbering gives new record numbers).
    PointBrowserAt("DL1ABC");
    // The lambda runs while the change dialog is open, in place of the operator, and reaches it
    // through the global WagQsoEditDialog. After it the dialog closes with mrOk.
    Responder.AnswerModal(mrOk, [] { WagQsoEditDialog->eName.SetText("Hans"); });
    w.ChangeLoggedQso(w.Brow);
    std::vector<TContestQsoRec> after = Qsos();
    // Equal entry numbers show that the record was rewritten where it stood.
    EXPECT_EQ(+after[1].QsoNumber, +before[1].QsoNumber);
    EXPECT_EQ(FieldStr(after[1].NameQth), "Hans;");

    // The first F partner becomes an OZ: the second F QSO now brings the F multiplier.
    PointBrowserAt("F5ABC");
    // Changing the first partner's country takes F away from it, so the F multiplier has to move
    // to F6XYZ. The total is then OZ, DL and F; the points remain 5 + 1 + 5 = 11.
    Responder.AnswerModal(mrOk, [] { WagQsoEditDialog->eMulti.SetText("OZ"); });
    w.ChangeLoggedQso(w.Brow);
    after = Qsos();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(FieldStr(after[0].DxccPrefix), "OZ");
    EXPECT_EQ(FieldStr(after[2].Mult1), "F   ");
    EXPECT_EQ(w.lSumMulti.Caption(), "3 Multi x");
    EXPECT_EQ(w.lSumPunkte.Caption(), "11 Punkte =");

    // "15" typed into the band box moves the QSO to 15 m; the totals follow.
    PointBrowserAt("DL1ABC");
    Responder.AnswerModal(mrOk, [] { WagQsoEditDialog->comboband.SetText("15"); });
    w.ChangeLoggedQso(w.Brow);
    after = Qsos();
    // The QSO is looked up by call and not by position, because a change of band renumbers the
    // log.
    const auto moved = std::find_if(after.begin(), after.end(),
                                    [](const TContestQsoRec& r) { return FieldStr(r.Call) == "DL1ABC"; });
    ASSERT_NE(moved, after.end());
    EXPECT_EQ(+moved->Band, 'g');
    // The slots count the bands from 80 m downwards starting at 1, so 15 m is slot 4 and 80 m is
    // slot 1.
    EXPECT_EQ(w.Board.SlotQsos[4], 1);
    EXPECT_EQ(w.Board.SlotQsos[1], 2);
    EXPECT_EQ(w.lSumMulti.Caption(), "3 Multi x");
    // After the renumbering the serials must still run 1, 2, 3 without a gap, in the order of the
    // records.
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(+after[i].Serial, static_cast<int32_t>(i + 1));
    // An answer left over would mean that one of the changes did not open its dialog.
    EXPECT_TRUE(Responder.AllAnswered());
}

// Confirming the dialog without touching it must not lose anything the dialog does not show, such
// as the seconds of the time. Each entrant kind is run, because each fills different fields.
TEST_F(TWagLogWinTest, AChangeLeftAsShownKeepsTheSecondsAndEveryField) {
    struct TCase {
        char Kind;
        const char *Call, *Part, *Partner;
    };
    for (const TCase& c : {TCase{'D', "F5ABC", "7", ""}, TCase{'A', "DL1ABC", "P01", ""},
                           TCase{'E', "DL1ABC", "P01", "F5ABC"}}) {
        SCOPED_TRACE(std::string(1, c.Kind));
        Number = 0;
        TContestLogWAG& w = Open(c.Kind);
        if (c.Kind == 'E') {
            w.eDatum.SetText("17.10.2026");
            w.ezeit.SetText("15:01:37");
            w.eCall.SetText(c.Call);
            Enter(w.eCall);
            w.eRSTs2.SetText(c.Part);
            Enter(w.eRSTs2);
            w.eCall2.SetText(c.Partner);
            Enter(w.eCall2);
        } else {
            // The time is given with seconds on purpose: 15:01:37 is 54097 seconds, and 54097 % 60
            // is 37. A change that went through hours and minutes alone would bring back 54060.
            TypeQso(c.Call, c.Part, "15:01:37");
            TypeQso(c.Kind == 'D' ? "G4AAA" : "DK2BB", c.Kind == 'D' ? "12" : "B02", "15:01:52");
        }
        std::vector<TContestQsoRec> before = Qsos();
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before[0].QsoTime % 60, 37) << "logged with its seconds";
        w.btnListeClick(&w);
        PointBrowserAt(c.Call);
        // OK with an empty lambda: the dialog writes back just what it showed.
        Responder.AnswerModal(mrOk, [] {});
        w.ChangeLoggedQso(w.Brow);
        const std::vector<TContestQsoRec> after = Qsos();
        ASSERT_EQ(after.size(), before.size());
        // Name and QTH come back joined by ";" however they were stored.
        SetFieldStr(before[0].NameQth, FieldStr(after[0].NameQth));
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof(TContestQsoRec)), 0) << "QSO " << i + 1;
        Window.reset();
    }
}

TEST_F(TWagLogWinTest, DeletingAQsoRenumbersAndKeepsTheTotals) {
    TContestLogWAG& w = Open('D');
    // Entered out of time order: the renumbering puts them in time order.
    TypeQso("DL1ABC", "1", "15:30");
    // In time order this is the first QSO, although it was typed second. Once it is gone, F6XYZ at
    // 15:20 comes first, then DL1ABC at 15:30 and G4AAA at 15:40.
    TypeQso("F5ABC", "2", "15:10");
    TypeQso("F6XYZ", "3", "15:20");
    TypeQso("G4AAA", "4", "15:40");
    w.btnListeClick(&w);

    PointBrowserAt("F5ABC");
    // Two boxes come up one after the other, a warning and then the question, so two answers are
    // queued in that order.
    Responder.AnswerButton("OK");
    Responder.AnswerButton("&Ja");
    EXPECT_TRUE(w.DeleteLoggedQso(w.Brow));
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_GE(texts.size(), 2u);
    // Counted from the end, so messages that came up earlier do not disturb the check.
    EXPECT_EQ(texts[texts.size() - 2], "Achtung: Durch das L\xF6schen eines Eintrages werden die Nummern aller "
                                       "nachfolgenden Eintr\xE4ge um 1 verringert.");
    EXPECT_EQ(texts.back(), "Eintrag F5ABC l\xF6schen?");
    std::vector<TContestQsoRec> qsos = Qsos();
    ASSERT_EQ(qsos.size(), 3u);
    // Serial 1..n in time order; the F multiplier now marks the remaining F QSO.
    EXPECT_EQ(FieldStr(qsos[0].Call), "F6XYZ");
    EXPECT_EQ(FieldStr(qsos[0].Mult1), "F   ");
    for (size_t i = 0; i < qsos.size(); ++i)
        EXPECT_EQ(+qsos[i].Serial, static_cast<int32_t>(i + 1));
    EXPECT_EQ(w.lSumQso.Caption(), "3 QSO");
    EXPECT_EQ(w.lSumMulti.Caption(), "3 Multi x");
    // What remains is F6XYZ with 5 points, DL1ABC with 1 and G4AAA with 5, each with a multiplier
    // of its own.
    EXPECT_EQ(w.lSumPunkte.Caption(), "11 Punkte =");
    EXPECT_EQ(w.lNummer.Caption(), "4");

    // "Nein" keeps the QSO.
    PointBrowserAt("G4AAA");
    Responder.AnswerButton("OK");
    Responder.AnswerButton("&Nein");
    EXPECT_FALSE(w.DeleteLoggedQso(w.Brow));
    EXPECT_EQ(Qsos().size(), 3u);

    // The next QSO takes the next number of the renumbered log.
    w.btnClearClick(&w);
    // The earlier QSOs had explicit times, so NextTime now gives 15:01, before all the others. The
    // new QSO still gets serial 4, as a serial given at entry follows the log and not the time.
    TypeQso("OZ1AB", "5");
    EXPECT_EQ(+Qsos().back().Serial, 4);

    // Closing stores the totals in the header.
    Window.reset();
    ContestHeaderFile->ReadFind(3, LongToKey5(Number));
    ASSERT_EQ(DbShellStatus, 0);
    // The header counts its bands from 0 for 80 m, while the slots of Board begin at 1. Four QSOs
    // with F, DL, G and OZ give 4 multipliers and 11 + 5 = 16 points.
    EXPECT_EQ(+ContestHeaderRec().BandQsos[0], 4);
    EXPECT_EQ(+ContestHeaderRec().BandMults[0], 4);
    EXPECT_EQ(+ContestHeaderRec().BandPoints[0], 16);
}

TEST_F(TWagLogWinTest, ClusterPageSwitchesTheLowerAreaAndTheFunctionKeys) {
    // The cluster page lists spots from this file, so it is opened before the window and closed at
    // the end, after the window is gone.
    ASSERT_TRUE(OpenClusterSpotFile());
    TContestLogWAG& w = Open('D');
    // The log is shown: F9 toggles name/QTH and touches no cluster page.
    Key(VK_F1 + 8);
    EXPECT_TRUE(w.eFreq.Visible());
    Key(VK_F1 + 8);
    EXPECT_TRUE(ClusterCalls.Log.empty());

    w.radiounten.SetItemIndex(1);
    EXPECT_FALSE(w.Brow.Visible());
    EXPECT_TRUE(w.BrowCluster.Visible());
    EXPECT_TRUE(w.btnDXSpot.Visible());
    EXPECT_FALSE(w.btnAendern.Visible());
    // The literal is split behind \xFC because the "c" that follows is a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(w.lContestCaption.Caption(), "DX-Cluster (ESC: zur\xFC"
                                           "ck zur Eingabe)");
    EXPECT_TRUE(WagClusterServices.KeepLink);
    // Checked with ASSERT, since the two index accesses below need both entries. The setup has to
    // be loaded before the link is made.
    ASSERT_GE(ClusterCalls.Log.size(), 2u);
    EXPECT_EQ(ClusterCalls.Log[0], "load");
    EXPECT_EQ(ClusterCalls.Log[1], "connect");
    ClusterCalls.Log.clear();

    // F3, F6 and F9 choose the cluster pages now; TX shows the command field.
    Key(VK_F1 + 2);
    Key(VK_F1 + 5);
    EXPECT_TRUE(w.panelclustertext.Visible());
    Key(VK_F1 + 8);
    EXPECT_FALSE(w.panelclustertext.Visible());
    EXPECT_FALSE(w.eFreq.Visible());
    // F3, F6 and F9 stand for pages 2, 1 and 0. On the log page F9 toggled the name and QTH fields
    // instead, which is why eFreq must stay hidden here.
    const std::vector<std::string> pages = {"page 2", "page 1", "page 0"};
    EXPECT_EQ(ClusterCalls.Log, pages);

    // A command with a lower-case esc goes out with "ESC", the rest as typed.
    w.eclustertext.SetText("esc Sh/dx 20");
    w.btnClustertextsendenClick(&w);
    ASSERT_EQ(ClusterCalls.Sent.size(), 1u);
    EXPECT_EQ(ClusterCalls.Sent[0], "ESC Sh/dx 20");
    // Esc in the field leaves "ESC " with the caret behind it.
    w.eclustertext.SetText("abc");
    uint16_t esc = VK_ESCAPE;
    w.eclustertextKeyDown(&w.eclustertext, esc, 0);
    // The key is used up by the field, so the form does not also take this Esc as the way back to
    // the entry line.
    EXPECT_EQ(esc, 0);
    EXPECT_EQ(w.eclustertext.Text(), "ESC ");
    EXPECT_EQ(w.eclustertext.SelStart(), 4);

    // Pause and resume swap their buttons.
    w.btnStopClick(&w);
    EXPECT_TRUE(w.btnStart.Visible());
    EXPECT_FALSE(w.btnStop.Visible());
    w.btnStartClick(&w);
    EXPECT_TRUE(w.btnStop.Visible());

    // Back to the log: the link stays while the window is open, and goes with it.
    ClusterCalls.Log.clear();
    w.radiounten.SetItemIndex(0);
    EXPECT_TRUE(w.Brow.Visible());
    EXPECT_TRUE(w.btnAendern.Visible());
    // Returning to the log must not touch the link, not even to pause it; the disconnect comes
    // with closing the window below.
    EXPECT_TRUE(ClusterCalls.Log.empty());
    Window.reset();
    // Checked before TearDown puts default services back, so the false seen here was set by the
    // closing window.
    EXPECT_FALSE(WagClusterServices.KeepLink);
    ASSERT_FALSE(ClusterCalls.Log.empty());
    EXPECT_EQ(ClusterCalls.Log.back(), "disconnect");
    CloseClusterSpotFile();
}

TEST(WagBrowse, BandTextsAndModesOfTheChangeDialog) {
    // The start of a band's name is enough: "4" gives 40 m. "1" gives 0 because it fits both 15
    // and 10 m, and an empty text or a band outside the contest gives 0 as well.
    const std::pair<const char*, char> bands[] = {{"80 m", 'b'}, {"4", 'c'}, {"20", 'e'}, {"15", 'g'},
                                                  {"10 m", 'i'}, {"1", 0},   {"", 0},     {"160", 0}};
    for (const auto& [text, band] : bands)
        EXPECT_EQ(WagBandOfTypedText(text), band) << text;
    // Changing the mode affects just the third place of the report, a 9 for CW and a blank for
    // SSB, and the exchange behind it stays. "59" alone has no third place and comes back
    // unchanged.
    EXPECT_EQ(WagReportForMode("59 123", "CW"), "599123");
    EXPECT_EQ(WagReportForMode("599123", "SSB"), "59 123");
    EXPECT_EQ(WagReportForMode("59", "CW"), "59");
    EXPECT_EQ(WagClusterTextToSend("eSc x"), "ESC x");
    EXPECT_EQ(WagClusterTextToSend("sh/dx"), "sh/dx");
}

TEST(WagBrowse, SortKeysOfTheLogBrowser) {
    // Each row gives a sort choice, the entrant kind and the key number with its lowest and
    // highest value. Where the key begins with the band, both limits start with 'e', so the
    // browser shows that band only.
    struct TCase {
        int Index;
        char Kind;
        int Key;
        std::string Low, High;
    };
    const TCase cases[] = {
        {0, 'D', 8, "e", "e"},
        {1, 'A', 9, "e1             ", "e" + std::string(14, 'Z')},
        {2, 'D', 10, "e1     ", "eZZZZZZ"},
        {2, 'E', 17, "e0", "eZ"},
        {3, 'D', 4, LongToKey5(1), LongToKey5(999999999)},
        {5, 'D', 5, "1     ", "ZZZZZZ"},
        {5, 'A', 18, "0     ", "ZZZZZZ"},
        {7, 'D', 0, "", ""},
    };
    for (const TCase& c : cases) {
        std::string low, high;
        // Key 0 means there is no such sort order, and the limits are not looked at then. The same
        // choice can lead to different keys for different kinds: index 2 gives 10 for 'D' and 17
        // for 'E'.
        EXPECT_EQ(WagLogSortKey(c.Index, c.Kind, 'e', low, high), c.Key) << c.Index;
        if (c.Key != 0) {
            EXPECT_EQ(low, c.Low) << c.Index;
            EXPECT_EQ(high, c.High) << c.Index;
        }
    }
}

// Tab walks the window's own order, and where controls overlap the window's own one is on top.
TEST_F(TWagLogWinTest, TabChainAndStackingStayTheWindowsOwn) {
    auto& w = Open('D');
    // Shown first, so that the order and the positions are those of the laid-out window.
    w.Show();
    const std::vector<std::string> tab = TabChain(w);
    const std::vector<std::string> stacking = OverlapStacking(w);
    // Compared as a whole, order included, so a control that is added, moved or renamed needs its
    // place in this list. Brow and BrowCluster appear several times because each occurrence in the
    // chain is listed.
    EXPECT_EQ(tab, (std::vector<std::string>{"eCall",        "eRSTs1",        "eRSTs2",
                                             "eRSTr1",       "eRSTr2",        "eCall2",
                                             "ewagcall",     "eFreq",         "eName",
                                             "eQTH",         "eDatum",        "ezeit",
                                             "listband",     "btnClear",      "btnSpeichern",
                                             "btnMode",      "btnBand",       "btnListe",
                                             "btnKorrektur", "btnNotiz",      "btnNameqth",
                                             "btnCallsuche", "btnauswertung", "btnHilfe",
                                             "btnbeenden",   "btndefault",    "Brow",
                                             "Brow",         "Brow",          "Brow",
                                             "BrowCluster",  "BrowCluster",   "BrowCluster",
                                             "BrowCluster",  "btnBandliste",  "btnAendern",
                                             "btnLoeschen",  "eclustertext",  "btnClustertextsenden",
                                             "radiounten",   "radiounten"}));
    // "A over B" means the two overlap and A is drawn on top. Labels without a name of their own
    // appear with their caption, as in TLabel(QTH). Pairs such as "lCall over eCall" matter
    // because the label takes the field's place when typing is not wanted.
    EXPECT_EQ(stacking, (std::vector<std::string>{"BrowCluster over Brow",
                                                  "MenueBeenden over Image2",
                                                  "TLabel(0) over TLabel(10 m)",
                                                  "TLabel(0) over TLabel(15 m)",
                                                  "TLabel(0) over TLabel(20 m)",
                                                  "TLabel(0) over TLabel(40 m)",
                                                  "TLabel(0) over TLabel(80 m)",
                                                  "TLabel(Call 2) over TLabel(RSTr)",
                                                  "TLabel(Eingabe) over lcallname",
                                                  "TLabel(Freq.) over ewagcall",
                                                  "TLabel(Multi) over TLabel(QSO)",
                                                  "TLabel(Name) over ewagcall",
                                                  "TLabel(Punkte) over TLabel(Multi)",
                                                  "TLabel(QTH) over ewagcall",
                                                  "btnBand over btnSpeichern",
                                                  "btnCallsuche over btnBand",
                                                  "btnCallsuche over btnListe",
                                                  "btnDXSpot over btnBandliste",
                                                  "btnHilfe over btnKorrektur",
                                                  "btnHilfe over btnNotiz",
                                                  "btnMode over btnSpeichern",
                                                  "btnMonitor over btnLoeschen",
                                                  "btnStart over btnLoeschen",
                                                  "btnStop over btnLoeschen",
                                                  "btnStop over btnStart",
                                                  "btnTX over btnAendern",
                                                  "btnauswertung over btnKorrektur",
                                                  "btnauswertung over btnListe",
                                                  "eCall2 over eRSTr1",
                                                  "eCall2 over eRSTr2",
                                                  "eCall2 over lRSTr1",
                                                  "eCall2 over lRSTr2",
                                                  "lCall over eCall",
                                                  "lCall2 over eCall2",
                                                  "lCall2 over eRSTr1",
                                                  "lCall2 over eRSTr2",
                                                  "lCall2 over lRSTr1",
                                                  "lCall2 over lRSTr2",
                                                  "lCopyright over Image2",
                                                  "lDatum over eDatum",
                                                  "lPunkte over eCall2",
                                                  "lPunkte over lCall2",
                                                  "lRSTr1 over eRSTr1",
                                                  "lRSTr2 over eRSTr2",
                                                  "lRSTs1 over eRSTs1",
                                                  "lRSTs2 over eRSTs2",
                                                  "lZeit over ezeit",
                                                  "lePunkte over TLabel(Call 2)",
                                                  "lemulti over eCall2",
                                                  "lemulti over lCall2",
                                                  "lemulti over lPunkte",
                                                  "leqso over lmulti",
                                                  "lglobcall1 over btnNameqth",
                                                  "lglobcall1 over btnNotiz",
                                                  "lglobcall1 over lglobcall2",
                                                  "lglobcall1 over lglobcall3",
                                                  "lglobcall2 over btnNameqth",
                                                  "lglobcall2 over btnNotiz",
                                                  "lglobcall3 over btnNameqth",
                                                  "lglobcall3 over btnNotiz",
                                                  "lglobcall3 over lglobcall2",
                                                  "listband over TLabel(Eingabe)",
                                                  "listband over TLabel(QTH)",
                                                  "listband over eQTH",
                                                  "listband over ewagcall",
                                                  "listband over lQSLs",
                                                  "listband over lcallname",
                                                  "listband over leband",
                                                  "panelauswertung over Image2"}));
}

} // namespace
