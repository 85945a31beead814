// Copying a contest log into the current logbook: the field map of both branches, reports, band
// frequencies, listener logs, QSY markers, copying twice, a logbook that refuses a QSO half way, and
// the command with its questions, reconciliation and statistics rebuild.
#include "contest/contestcopy.h"

#include "components/autoqsl.h"
#include "contest/contestrec.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "exchange/reconcilequestion.h"
#include "platform/os/osfile.h"
#include "stats/statupkeep.h"
#include "tests/stats/stat_logbook_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds contest logs in files of their own, copies them and reads the logbook back as text.
// AddLog stores a header and leaves it in the buffer, AddQsos fills the log with that number, and
// the copy is handed the same buffer through ContestHeaderRec(). The log to be copied must
// therefore be the one added last. Logbook() then gives each copied QSO as a map from field number
// to text.
class TContestCopyTest : public TStatLogbookTest {
protected:
    void SetUp() override {
        TStatLogbookTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenContestHeaderFile());
        ASSERT_TRUE(OpenContestConfigFile());
        // Passes is static and would otherwise carry entries over from an earlier test.
        Passes.clear();
    }
    void TearDown() override {
        // The hooks are global; they are cleared first, so that nothing from the test is called
        // while the files are being closed.
        OsSetFaultHook(nullptr);
        ReconcileLogbookHook = nullptr;
        StatisticsRebuildDisplayHook = nullptr;
        // A failed ASSERT in AddQsos returns before its own close, so the log may still be open
        // here.
        while (ContestLogFile != nullptr)
            CloseContestQsoFile();
        CloseContestConfigFile();
        CloseContestHeaderFile();
        // One test switches the language to 0; this holds for the tests after it even when that
        // one fails.
        ProgLanguage = 1;
        TStatLogbookTest::TearDown();
    }

    // A header in the buffer of ContestHeaderFile, stored; returns its LogNumber.
    int32_t AddLog(ContestCode code, uint8_t category = 1, char entrantKind = 'D',
                   const std::string& band = "") {
        // Clears what an earlier log left in the shared buffer, so fields not set below stay
        // empty.
        ContestHeaderFile->ClearRecord();
        TContestHeaderRec& h = ContestHeaderRec();
        h.ContestCode = code;
        h.Category = category;
        h.EntrantKind = entrantKind;
        SetFieldStr(h.LogName, "Test 2026");
        SetFieldStr(h.Trx, "IC-7300");
        SetFieldStr(h.Power, "100 W");
        SetFieldStr(h.Antenna, "Dipol");
        SetFieldStr(h.BandText, band);
        ContestHeaderFile->AddRecord();
        EXPECT_EQ(DbShellStatus, 0);
        // Nothing here assigns LogNumber; it is read from the file's buffer after the record has
        // been added.
        return h.LogNumber;
    }

    // The defaults already make a complete QSO, so a test names just the fields it is about. Band
    // 'b' comes out of the copy as 3.5 MHz.
    struct TCq {
        std::string Call = "DL1ABC";
        std::string Time = "14:05:30";
        std::string Date = "19.03.2005"; // empty: none, as older VHF/UHF logs stored it
        char Band = 'b';
        std::string Sent = "599001", Rcvd = "599012";
        std::string SentTail, RcvdTail; // VHF/UHF
        std::string Dok, NameQth, Mult3, Locator = "JO62MM";
        float Frequency = 0;
        // Zero means no mark, and for QsyBand an ordinary QSO rather than a marker.
        char QslSent = 0, QslRcvd = 0, QsyBand = 0;
    };

    // Can be called again for the same log and then adds to it; the test that copies twice relies
    // on this.
    void AddQsos(int32_t logNumber, const std::vector<TCq>& qsos) {
        ASSERT_TRUE(OpenContestQsoFile(logNumber));
        for (const TCq& c : qsos) {
            ContestLogFile->ClearRecord();
            TContestQsoRec& q = ContestQsoRec();
            SetFieldStr(q.Call, c.Call);
            SetFieldStr(q.Locator, c.Locator);
            q.QsoDate = c.Date.empty() ? 0 : ParseDayNumber("dd.mm.yyyy", c.Date);
            q.QsoTime = ParseTimeSeconds("hh:mm:ss", c.Time);
            SetFieldStr(q.Mode, "CW");
            PutSentExchange(q, c.Sent);
            PutRcvdExchange(q, c.Rcvd);
            // Written after the exchanges, so a tail given by the test has the last word.
            if (!c.SentTail.empty()) SetFieldStr(q.SentExchTail, c.SentTail);
            if (!c.RcvdTail.empty()) SetFieldStr(q.RcvdExchTail, c.RcvdTail);
            // The DOK is spread over two fields: the first six characters here, the rest in
            // DokTail. "Z12345AB" is stored as "Z12345" and "AB".
            SetFieldStr(q.Dok, c.Dok.substr(0, std::min<size_t>(c.Dok.size(), 6)));
            if (c.Dok.size() > 6) SetFieldStr(q.DokTail, c.Dok.substr(6));
            SetFieldStr(q.NameQth, c.NameQth);
            SetFieldStr(q.Mult3, c.Mult3);
            // Country, zones and continent are filled in for every log, so a test can tell whether
            // a branch copies them or leaves them out.
            SetFieldStr(q.DxccPrefix, "DL");
            SetFieldStr(q.CqZone, "14");
            SetFieldStr(q.ItuZone, "28");
            SetFieldStr(q.Continent, "EU");
            q.Band = c.Band;
            q.Frequency = c.Frequency;
            q.QslSent = c.QslSent;
            q.QslRcvd = c.QslRcvd;
            q.QsyBand = c.QsyBand;
            ContestLogFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
        CloseContestQsoFile();
    }

    // Every QSO of the logbook as field -> text, in QSO-number order.
    static std::vector<std::map<int, std::string>> Logbook() {
        std::vector<std::map<int, std::string>> all;
        EXPECT_TRUE(OpenLogbookQsoFile());
        for (LogbookFile->ReadFirst(1); DbShellStatus == 0; LogbookFile->ReadNext(1)) {
            std::map<int, std::string> q;
            for (int f :
                 {1, 2, 3, 4, 5, 6, 7, 12, 13, 16, 18, 19, 20, 21, 29, 30, 31, 32, 33, 34, 44, 45, 48}) {
                // Empty fields are left out of the map. count(f) == 0 therefore means empty, and
                // comparing a whole map also shows that no other listed field was filled.
                const std::string v = Entry(static_cast<uint8_t>(f));
                if (!v.empty()) q[f] = v;
            }
            all.push_back(q);
        }
        // The loop ends on a non-zero status. It is reset so that the end of the file isn't taken
        // for an error by whatever checks the status next.
        DbShellStatus = 0;
        CloseLogbookQsoFile();
        return all;
    }

    // The offset counts bytes from the start of the project record in memory. A change in the
    // layout of that record would move the target without any compile error.
    static void SetProjectByte(size_t offset, uint8_t value) {
        reinterpret_cast<uint8_t*>(&ProjectRecord())[offset] = value;
    }

    // Static, so that the hook's lambda can reach it without capturing anything.
    static inline std::vector<int> Passes;
};

TEST_F(TContestCopyTest, BandFrequenciesAndReports) {
    // Covers the spellings with and without a space before the unit. Unknown, empty and unlisted
    // bands all give 0.
    const std::pair<const char*, double> bands[] = {
        {"80 m", 3.5},  {"160 m", 1.815}, {"30 m", 10.1},   {"2 m", 144},     {"70 cm", 430},
        {"6 cm", 5650}, {"3 cm", 10000},  {"2189m", 0.137}, {"1.2cm", 24000}, {"23cm", 1240},
        {"???", 0},     {"", 0},          {"4 m", 0},
    };
    for (const auto& [text, mhz] : bands)
        EXPECT_DOUBLE_EQ(ContestBandFrequency(text), mhz) << text;

    EXPECT_EQ(ReduceContestReport("599-001", false), "599-001");
    EXPECT_EQ(ReduceContestReport("599-001", true), "599");
    EXPECT_EQ(ReduceContestReport("59-", false), "59");
    // "59-001" is cut to "59-" and then loses the dash. The other way round there would be no
    // trailing dash to drop, and the cut would leave "59-".
    EXPECT_EQ(ReduceContestReport("59-001", true), "59") << "the cut first, then the trailing '-'";
    EXPECT_EQ(ReduceContestReport("", true), "");

    // As a float 14.025 is slightly smaller than its decimal text, about 14.0249996, so the text
    // has to be rounded.
    EXPECT_EQ(ContestFrequencyText(14.025f), "14.025");
    EXPECT_EQ(ContestFrequencyText(3.5), "3.5");
    EXPECT_EQ(ContestFrequencyText(144), "144");
}

TEST_F(TContestCopyTest, GeneralLogFieldMap) {
    const int32_t log = AddLog('D');
    TCq stored;
    stored.Dok = "B01";
    // The part before the semicolon goes to field 19, the part after it to field 20. The second
    // QSO has no semicolon and fills field 19 alone.
    stored.NameQth = "Hans;Berlin Mitte";
    // Two different marks, so that swapping sent (field 13) and received (field 12) would be
    // noticed.
    stored.QslSent = 'J';
    stored.QslRcvd = 'N';
    TCq withFrequency;
    withFrequency.Call = "F5XYZ";
    withFrequency.Time = "14:06:00";
    withFrequency.Frequency = 14.025f;
    // A band other than the default, so the expected 14.025 can only come from the stored
    // frequency.
    withFrequency.Band = 'e';
    withFrequency.NameQth = "Jean";
    withFrequency.Rcvd = "579-";
    AddQsos(log, {stored, withFrequency});

    const TContestCopyResult r = CopyContestLogToLogbook(ContestHeaderRec(), 'D', false);
    EXPECT_EQ(r.Copied, 2);
    EXPECT_TRUE(r.Failed.empty());
    const auto book = Logbook();
    ASSERT_EQ(book.size(), 2u);
    // The complete list of filled fields, compared as a whole: an extra field fails the test just
    // as a missing one does.
    const std::map<int, std::string> first = {
        {1, "19.03.2005"}, {2, "DL1ABC"},    {6, "JO62MM"},  {7, "B01"},    {12, "N"},
        {13, "J"},         {16, "CW"},       {18, "3.5"},    {19, "Hans"},  {20, "Berlin Mitte"},
        {29, "Test 2026"}, {30, "599001"},   {31, "599012"}, {32, "100 W"}, {33, "Dipol"},
        {34, "IC-7300"},   {44, "14:05:30"},
    };
    EXPECT_EQ(book[0], first) << "no DXCC prefix, zones or continent in the general branch";
    EXPECT_EQ(book[1].at(18), "14.025") << "a stored frequency replaces the band's";
    EXPECT_EQ(book[1].at(19), "Jean");
    EXPECT_EQ(book[1].count(20), 0u);
    EXPECT_EQ(book[1].at(31), "579") << "a trailing '-' is dropped";
}

TEST_F(TContestCopyTest, VhfLogKeepsReportsAndCountryAndTakesTheLogsBand) {
    const int32_t log = AddLog(0, 1, 'D', "70 cm");
    TCq q;
    q.SentTail = "599-001";
    q.RcvdTail = "59-";
    // The QSO itself has no band, so the expected 430 must come from the header's "70 cm".
    q.Band = 0;
    q.Frequency = 432.2f; // not read for VHF/UHF logs
    q.Dok = "Z12345AB";
    AddQsos(log, {q});

    CopyContestLogToLogbook(ContestHeaderRec(), 0, false);
    auto book = Logbook();
    ASSERT_EQ(book.size(), 1u);
    // The tail is taken, not the plain exchange: the QSO's default "599001" has no dash.
    EXPECT_EQ(book[0].at(30), "599-001");
    EXPECT_EQ(book[0].at(31), "59");
    EXPECT_EQ(book[0].at(3), "DL");
    EXPECT_EQ(book[0].at(4), "14");
    EXPECT_EQ(book[0].at(21), "28");
    EXPECT_EQ(book[0].at(5), "EU");
    // Put together again from the two stored parts.
    EXPECT_EQ(book[0].at(7), "Z12345AB");
    EXPECT_EQ(book[0].at(18), "430");
    EXPECT_EQ(book[0].count(13), 0u);

    // A second log of the same QSO, with the first three characters only.
    const int32_t second = AddLog(0, 1, 'D', "2 m");
    // A new time makes this a QSO of its own; with the old one the copy would skip it as already
    // present.
    q.Time = "15:00:00";
    AddQsos(second, {q});
    CopyContestLogToLogbook(ContestHeaderRec(), 0, true);
    book = Logbook();
    ASSERT_EQ(book.size(), 2u);
    // "599-001" is cut to "599", while "59-" already fits and merely loses its dash.
    EXPECT_EQ(book[1].at(30), "599");
    EXPECT_EQ(book[1].at(31), "59");
    EXPECT_EQ(book[1].at(18), "144");
}

TEST_F(TContestCopyTest, EnglishContestCopiesNoDok) {
    const int32_t log = AddLog('H');
    TCq q;
    q.Dok = "B01";
    AddQsos(log, {q});
    CopyContestLogToLogbook(ContestHeaderRec(), 'H', false);
    // at() throws on an empty logbook, so a copy that did nothing can't pass as one without a DOK.
    EXPECT_EQ(Logbook().at(0).count(7), 0u);

    // Code 'D' does copy the DOK in the general test, so here the language alone makes the
    // difference.
    ProgLanguage = 0;
    const int32_t other = AddLog('D');
    q.Time = "16:00:00";
    AddQsos(other, {q});
    CopyContestLogToLogbook(ContestHeaderRec(), 'D', false);
    EXPECT_EQ(Logbook().at(1).count(7), 0u) << "nor while the program speaks English";
}

TEST_F(TContestCopyTest, ListenerLogsCopyTheWorkedCallIntoAListenerLogbook) {
    // Worked says whether the call in Mult3 reaches field 45, Rst whether the sent report reaches
    // field 48 as well.
    struct TCase {
        ContestCode Code;
        uint8_t Category;
        char Kind;
        bool Worked, Rst;
    };
    // Code 'W' goes by the entrant kind: both rows have category 1, and 'E' copies the call but no
    // report. In the rows for 'D' and 'G' the category decides.
    const TCase cases[] = {
        {'D', 4, 'D', true, true},   {'D', 3, 'D', false, false}, {'H', 6, 'D', true, true},
        {'P', 3, 'D', true, true},   {'F', 5, 'D', true, true},   {'F', 6, 'D', true, true},
        {'G', 8, 'D', true, true},   {'G', 6, 'D', false, false}, {'W', 1, 'E', true, false},
        {'W', 1, 'D', false, false}, {'B', 4, 'D', true, true},   {'I', 4, 'D', false, false},
    };
    // Runs on through both rounds, 24 copies from 10:00 to 10:23. Starting again at zero would
    // make the second round duplicates of the first, and they would be skipped.
    int minute = 0;
    for (const bool listenerBook : {true, false}) {
        // In the second round the logbook is no listener logbook, and then no row may fill either
        // field.
        SetProjectByte(3855, listenerBook ? 1 : 0);
        for (const TCase& c : cases) {
            const int32_t log = AddLog(c.Code, c.Category, c.Kind);
            TCq q;
            q.Mult3 = "DK2XY";
            q.Sent = "579017";
            char time[16];
            snprintf(time, sizeof time, "10:%02d:00", minute++);
            q.Time = time;
            AddQsos(log, {q});
            CopyContestLogToLogbook(ContestHeaderRec(), c.Code, false);
            // Logbook() is in QSO-number order, so the last entry is the QSO just copied.
            const auto last = Logbook().back();
            const bool worked = listenerBook && c.Worked;
            EXPECT_EQ(last.count(45) ? last.at(45) : "", worked ? "DK2XY" : "") << c.Code << int(c.Category);
            // "579017" arrives as "579", without the serial number.
            EXPECT_EQ(last.count(48) ? last.at(48) : "", worked && c.Rst ? "579" : "")
                << c.Code << int(c.Category);
        }
    }
}

TEST_F(TContestCopyTest, QsyMarkersAreNoQsosAndASecondCopyDoublesNothing) {
    const int32_t log = AddLog('D');
    TCq a, qsy, b;
    // An empty call together with a QsyBand makes the record a marker for a band change.
    qsy.Call = "";
    qsy.QsyBand = 'c';
    qsy.Time = "14:06:00";
    b.Call = "DK2XY";
    b.Time = "14:07:00";
    AddQsos(log, {a, qsy, b});

    TContestCopyResult r = CopyContestLogToLogbook(ContestHeaderRec(), 'D', false);
    // Three records: two QSOs copied and one marker, which is counted apart and not as skipped.
    EXPECT_EQ(r.Copied, 2);
    EXPECT_EQ(r.QsyMarkers, 1);
    EXPECT_EQ(r.Skipped, 0);
    ASSERT_EQ(Logbook().size(), 2u);

    // The operator copies the same log again, now with one more QSO in it.
    TCq c;
    c.Call = "DL1ABC"; // the same call, a later second: a QSO of its own
    c.Time = "14:08:00";
    // Added to the log already copied; its header is still in the buffer, so the next call copies
    // the same log again.
    AddQsos(log, {c});
    r = CopyContestLogToLogbook(ContestHeaderRec(), 'D', false);
    EXPECT_EQ(r.Copied, 1);
    // The two QSOs of the first copy are recognised in the logbook, and just the new one is added.
    EXPECT_EQ(r.Skipped, 2);
    const auto book = Logbook();
    ASSERT_EQ(book.size(), 3u);
    EXPECT_EQ(book[2].at(44), "14:08:00");
    // The marker still in the log is not mentioned to the operator.
    EXPECT_EQ(ContestCopyMessage(r),
              "     1 QSOs kopiert\n     2 QSOs standen schon im Logbuch und wurden nicht "
              "noch einmal kopiert.");
}

TEST_F(TContestCopyTest, AQsoWithoutDateStaysInTheContestLogAndIsCounted) {
    const int32_t log = AddLog(0);
    TCq dated, undated;
    undated.Call = "DF3OLD";
    undated.Date = "";
    undated.Time = "00:00:00";
    // The undated QSO comes first, so the copy has to go on past it to reach the other one.
    AddQsos(log, {undated, dated});
    const TContestCopyResult r = CopyContestLogToLogbook(ContestHeaderRec(), 0, false);
    EXPECT_EQ(r.Copied, 1);
    EXPECT_EQ(r.Undated, 1);
    const auto book = Logbook();
    ASSERT_EQ(book.size(), 1u);
    EXPECT_EQ(book[0].at(2), "DL1ABC");
    EXPECT_EQ(ContestCopyMessage(r), "     1 QSOs kopiert\n     1 QSOs ohne Datum wurden nicht kopiert; bitte im "
                                     "Contest-Log das Datum eintragen.");
}

TEST_F(TContestCopyTest, AutomaticQslMarkOnlyForQsosWithoutOne) {
    SetProjectByte(4231, 1);
    const bool savedOption = AutoQslNewCallOption;
    const char savedMark = AutoQslSentChar;
    AutoQslNewCallOption = true;
    AutoQslSentChar = 'A';
    const int32_t log = AddLog('D');
    TCq fresh, marked;
    marked.Call = "DK2XY";
    marked.Time = "14:06:00";
    marked.QslSent = 'J';
    AddQsos(log, {fresh, marked});
    CopyContestLogToLogbook(ContestHeaderRec(), 'D', false);
    // Put back before the first ASSERT, which could otherwise leave the test with the changed
    // options in force.
    AutoQslNewCallOption = savedOption;
    AutoQslSentChar = savedMark;
    const auto book = Logbook();
    ASSERT_EQ(book.size(), 2u);
    // The automatic mark goes in where the contest log had none; the 'J' of the other QSO is not
    // overwritten.
    EXPECT_EQ(book[0].at(13), "A");
    EXPECT_EQ(book[1].at(13), "J");
}

TEST_F(TContestCopyTest, CommandAsksCopiesAndRunsReconciliationAndStatistics) {
    ReconcileLogbookHook = [](uint8_t pass, TProgressBarControl*, TProgressLabelControl*, uint8_t option,
                              uint8_t&, const TReconcileChoices&) {
        // Packs both arguments into one number: pass 2 with option 1 becomes 21.
        Passes.push_back(pass * 10 + option);
        return true;
    };
    // Records just the QSO count given to Start, enough to show whether the rebuild ran and over
    // how many QSOs.
    struct TDisplay : TStatisticsRebuildDisplay {
        bool StopsOnCancel() const override { return false; }
        void Start(int32_t qsoCount) override { Started.push_back(qsoCount); }
        void Progress(int32_t, const TNewEntityCounters&) override {}
        void Finish(int32_t, const TNewEntityCounters&) override {}
        std::vector<int32_t> Started;
    };
    // Static, because the hook's lambda captures nothing and hands out this address. It keeps its
    // contents between runs of the test, hence the clear().
    static TDisplay display;
    display.Started.clear();
    StatisticsRebuildDisplayHook = [] { return static_cast<TStatisticsRebuildDisplay*>(&display); };

    // An empty log: nothing copied, said so, and neither the reconciliation nor the rebuild.
    const int32_t empty = AddLog('D');
    // In the order of the dialogs: copy at all, shorten the reports, and the closing message.
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("&Nein");
    Responder.AnswerButton("OK");
    CopyContestLogToMainLogbook(nullptr, 'D');
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{
                                     "Alle QSO des Contest-Logbuches in das aktuelle Hauptlogbuch kopieren?",
                                     "Nur die ersten 3 Zeichen von RST \xFC"
                                     "bernehmen?",
                                     "     0 QSOs kopiert\nEs wurde nichts kopiert; der Datenabgleich wird "
                                     "nicht gestartet."}));
    EXPECT_TRUE(Passes.empty());
    EXPECT_TRUE(display.Started.empty());
    // AddLog stores a header only, so it was the command that added the configuration record.
    ContestConfigFile->ReadFind(1, LongToKey5(empty));
    EXPECT_EQ(DbShellStatus, 0) << "the log has its configuration record";

    // No to the first question: nothing at all.
    const int32_t log = AddLog('D');
    AddQsos(log, {TCq{}});
    Responder.AnswerButton("&Nein");
    CopyContestLogToMainLogbook(nullptr, 'D');
    // One answer was queued and the logbook stays empty: No ends the command before the question
    // about the reports.
    EXPECT_TRUE(Logbook().empty());
    EXPECT_TRUE(Passes.empty());

    // Yes to both: "599012" goes in as "599", and the rebuild counts it.
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("OK");
    // This run alone copies something, so it alone reaches the modal dialog ahead of the
    // reconciliation and needs an answer for it.
    Responder.AnswerModal(mrOk);
    CopyContestLogToMainLogbook(nullptr, 'D');
    EXPECT_EQ(Responder.Texts().back(), "     1 QSOs kopiert");
    ASSERT_EQ(Logbook().size(), 1u);
    EXPECT_EQ(Logbook()[0].at(31), "599");
    // Pass 1 and then pass 2, each with option 1.
    EXPECT_EQ(Passes, (std::vector<int>{11, 21}));
    EXPECT_EQ(display.Started, (std::vector<int32_t>{1}));

    // The same log again: every QSO stands in the logbook already, nothing is left to copy.
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("OK");
    // No modal answer is queued this time: with nothing copied the command ends after its message.
    CopyContestLogToMainLogbook(nullptr, 'D');
    EXPECT_EQ(Responder.Texts().back(),
              "     0 QSOs kopiert\n     1 QSOs standen schon im Logbuch und wurden "
              "nicht noch einmal kopiert.\nEs wurde nichts kopiert; der Datenabgleich "
              "wird nicht gestartet.");
    EXPECT_EQ(Logbook().size(), 1u);
    EXPECT_EQ(Passes.size(), 2u) << "no second reconciliation";
    // Still the single entry from the run before, so the statistics were not rebuilt either.
    EXPECT_EQ(display.Started, (std::vector<int32_t>{1}));
}

} // namespace
