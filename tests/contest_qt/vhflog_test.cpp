// The VHF/UHF logger on the record buffers: numbers and reports of new QSOs, the mode taken from the
// sent report, the already-worked warning, the contest call list's locators, list rows and the summary
// written when the window closes.
#include "contest/vhflog.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "platform/vcl/beep.h"
#include "platform/os/osfile.h"
#include "platform/vcl/keys.h"
#include "engine/opstring.h"
#include "tests/contest/contest_fixture.h"

#include <memory>

namespace {

int Beeps = 0;

class TVhfLogTest : public TContestFilesTest {
protected:
    void SetUp() override {
        TContestFilesTest::SetUp();
        if (HasFatalFailure()) return;
        const int32_t number = AddLog(0, "Aktivitaet", EncodeDayNumber(7, 3, 2026), false);
        ContestHeaderFile->ReadFind(3, LongToKey5(number));
        ASSERT_EQ(DbShellStatus, 0);
        SetFieldStr(ContestHeaderRec().OwnLocator, "JO62QM");
        ContestHeaderRec().PointsPerKm = 2;
        ContestHeaderFile->UpdateRecord();
        Logger = std::make_unique<TVhfLogger>(number);
        ASSERT_TRUE(Logger->OpenFiles());
        Beeps = 0;
        MessageBeepHook = [] { ++Beeps; };
    }
    void TearDown() override {
        MessageBeepHook = nullptr;
        if (Logger) Logger->CloseFiles();
        Logger.reset();
        ProgLanguage = 1;
        TContestFilesTest::TearDown();
    }

    // Types a QSO into the entry line, leaves the call and the sent report, and saves it.
    void Log(const std::string& call, const std::string& rst, const std::string& mode, const std::string& locator) {
        TVhfEntryTexts t = Logger->Shown();
        t.Call = call;
        t.Date = "07.03.2026";
        t.Time = "14:00";
        Logger->FieldExit(TVhfField::Call, t);
        t = Logger->Shown();
        t.Mode = mode;
        t.RstSent = rst;
        if (!locator.empty()) t.Locator = locator;
        Logger->FieldExit(TVhfField::RstSent, t);
        int32_t ref = 0;
        EXPECT_FALSE(Logger->Save(Logger->Shown(), 1, ref).empty());
    }

    std::unique_ptr<TVhfLogger> Logger;
};

} // namespace

TEST_F(TVhfLogTest, NewQsosAreNumberedAndTakeTheLastModesReport) {
    Logger->PrepareEntry(false);
    EXPECT_EQ(Logger->Number, 1);
    EXPECT_EQ(Logger->Shown().NrSent, "001");
    EXPECT_EQ(Logger->Shown().RstRcvd, "59 ");
    EXPECT_EQ(FieldStr(Logger->Entry.Mult2), "JO62QM");

    // An empty mode follows the sent report: three digits are CW, two SSB.
    Log("OK1KHL", "599", "", "JN79US");
    EXPECT_EQ(Logger->LastMode, "CW");
    EXPECT_EQ(Logger->Number, 2);
    EXPECT_EQ(Logger->Shown().NrSent, "002");
    EXPECT_EQ(Logger->Shown().RstRcvd, "599");
    EXPECT_EQ(Logger->Shown().Mode, "CW");

    Logger->PrepareEntry(false);
    TVhfEntryTexts t = Logger->Shown();
    t.Call = "OK2ABC";
    t.Mode = "";
    t.RstSent = "59";
    Logger->FieldExit(TVhfField::RstSent, t);
    EXPECT_EQ(FieldStr(Logger->Entry.Mode), "SSB");
    int32_t ref = 0;
    EXPECT_FALSE(Logger->Save(Logger->Shown(), 1, ref).empty());
    EXPECT_EQ(Logger->Shown().RstRcvd, "59 ");
    EXPECT_EQ(ContestLogFile->RecordCount(), 2);
}

TEST_F(TVhfLogTest, AWorkedCallWarnsOnceAndTheCallListGivesItsLocator) {
    Logger->PrepareEntry(false);
    Log("DL0GTH", "599", "CW", "JO50WO");
    ASSERT_EQ(Beeps, 0);

    // The same call again: warned, beeped, and the locator comes from the call list.
    TVhfEntryTexts t = Logger->Shown();
    t.Call = "DL0GTH/P";
    Logger->FieldExit(TVhfField::Call, t);
    EXPECT_EQ(Logger->WorkedText, "SCHON GEARBEITET");
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Logger->Number, 2); // the search did not disturb the entry
    t = Logger->Shown();
    Logger->FieldExit(TVhfField::Call, t); // left again unchanged: no second check
    EXPECT_EQ(Beeps, 1);

    t.Call = "DL0GTH";
    Logger->FieldExit(TVhfField::Call, t);
    EXPECT_EQ(Logger->Shown().Locator, "JO50WO");
    EXPECT_GT(+Logger->Entry.Distance, 0);

    // Saving with a new locator replaces the stored one.
    t = Logger->Shown();
    t.Locator = "JO50VP";
    int32_t ref = 0;
    Logger->Save(t, 1, ref);
    ContestCallFile->ReadFind(1, PadStr("DL0GTH", 14));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(GetShortStr(ContestCallBuffer + 19, 6), "JO50VP");

    ProgLanguage = 0;
    t = Logger->Shown();
    t.Call = "DL0GTH";
    Logger->FieldExit(TVhfField::Call, t);
    EXPECT_EQ(Logger->WorkedText, "ALREADY WORKED");
}

TEST_F(TVhfLogTest, RowsScoreTheDistanceAndTheSummaryCountsBigFields) {
    TContestQsoRec q{};
    q.QsoNumber = 7;
    SetFieldStr(q.Call, "OK1KHL");
    SetFieldStr(q.Locator, "JN79US");
    q.Distance = 345;
    const std::string row = VhfListRow(q, 1, 2);
    EXPECT_EQ(row.substr(row.size() - 7), "    690");
    EXPECT_EQ(row.substr(0, 5), "    7");
    EXPECT_EQ(VhfListRow(q, 3, 2).substr(0, 13), "    7 JN79US ");
    EXPECT_EQ(VhfListFooter(3), "Locator ");

    Logger->PrepareEntry(false);
    for (const char* locator : {"JO31AB", "JN58TD", "JO62QM", ""}) {
        Log("DL" + std::to_string(Logger->Number) + "ABC", "599", "CW", locator);
    }
    TContestHeaderRec& h = ContestHeaderRec();
    VhfRecomputeSummary(h);
    EXPECT_EQ(+h.ValidQsos, 4);
    EXPECT_EQ(+h.BigSquares, 2);
    EXPECT_GT(+h.OdxKm, 400); // JO62QM to JO31AB is the longest
    EXPECT_EQ(FieldStr(h.OdxLocator), "JO31AB");
    EXPECT_EQ(+h.PointsPerQso, h.TotalKm * 2 / 4);
}

TEST_F(TVhfLogTest, NothingIsStoredWithoutACallAndAFailedStoreKeepsTheEntry) {
    Logger->PrepareEntry(false);
    TVhfEntryTexts t = Logger->Shown();
    t.Date = "07.03.2026";
    t.Time = "14:00";
    int32_t ref = 0;
    for (const char* call : {"", "   "}) {
        t.Call = call;
        EXPECT_TRUE(Logger->Save(t, 1, ref).empty()) << "'" << call << "'";
    }
    EXPECT_EQ(ContestLogFile->RecordCount(), 0);
    EXPECT_EQ(Logger->Shown().Time, "14:00") << "the entry stays";
    EXPECT_TRUE(Responder.Texts().empty());

    // The log's drive went away while the file was closed to make room for others; each retry of the
    // engine is declined, and so the add and its ten retries fail.
    t.Call = "OK1KHL";
    t.Locator = "JN79US";
    ContestLogFile->CloseFileBlock();
    OsSetFaultHook([](TOsCall call, int32_t, const std::string& path) -> uint32_t {
        return call == TOsCall::Open && path.find("QVLK") != std::string::npos ? OsErrPathNotFound : 0u;
    });
    for (int i = 0; i < 11; ++i)
        Responder.AnswerButton("&Nein");
    Responder.AnswerButton("OK");
    EXPECT_TRUE(Logger->Save(t, 1, ref).empty());
    OsSetFaultHook(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Das QSO konnte nicht gespeichert werden.");
    EXPECT_EQ(Logger->Shown().Call, "OK1KHL");
    EXPECT_EQ(Logger->Shown().Time, "14:00") << "without the seconds of the retries";
    EXPECT_EQ(Logger->Number, 1);
    EXPECT_EQ(+ContestHeaderRec().OdxKm, 0) << "the ODX stays the log's";

    // The drive is back: the same entry is stored.
    EXPECT_FALSE(Logger->Save(Logger->Shown(), 1, ref).empty());
    ASSERT_EQ(ContestLogFile->RecordCount(), 1);
    ContestLogFile->ReadFind(4, LongToKey5(1));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(FieldStr(ContestQsoRec().Call), "OK1KHL");
    EXPECT_EQ(ContestQsoRec().QsoTime, 14 * 3600);
    EXPECT_GT(+ContestHeaderRec().OdxKm, 0);
}

TEST_F(TVhfLogTest, TheWindowSavesWithF10AndLeavesTheSummaryWhenItCloses) {
    Logger->CloseFiles(); // the window opens the files itself
    {
        TContestLogVHF window(nullptr, Logger->LogNumber);
        EXPECT_EQ(window.Caption(), "Logbuch (Contest : Aktivitaet )");
        EXPECT_EQ(TrimWhite(window.lNummerWert.Caption()), "1");
        window.eCall.SetText("OK1KHL");
        window.eLoc.SetText("JN79US");
        window.eMode.SetText("SSB");
        uint16_t key = VK_F10;
        window.FormKeyDown(nullptr, key, 0);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(ContestLogFile->RecordCount(), 1);
        EXPECT_EQ(TrimWhite(window.lNummerWert.Caption()), "2");
        EXPECT_EQ(window.eRSTr.Text(), "59 ");
        EXPECT_EQ(window.eCall.Text(), ""); // the list's reads do not reach the entry line

        // A second QSO, then the first one changed while the list read the second into the buffer.
        window.eCall.SetText("OK2ABC");
        window.eLoc.SetText("JO70AA");
        window.btnSpeichern.Click();
        ContestLogFile->ReadFind(4, LongToKey5(1));
        ASSERT_EQ(DbShellStatus, 0);
        window.PrepareEntry(true);
        EXPECT_EQ(window.eCall.Text(), "OK1KHL");
        window.eCall.SetText("OK1KHM");
        ContestLogFile->ReadFind(4, LongToKey5(2));
        window.btnSpeichern.Click();
        ContestLogFile->ReadFind(4, LongToKey5(1));
        EXPECT_EQ(FieldStr(ContestQsoRec().Call), "OK1KHM");
        ContestLogFile->ReadFind(4, LongToKey5(2));
        EXPECT_EQ(FieldStr(ContestQsoRec().Call), "OK2ABC");
        EXPECT_EQ(ContestLogFile->RecordCount(), 2);
    }
    EXPECT_EQ(ContestLogFile, nullptr);
    ContestHeaderFile->ReadFind(3, LongToKey5(Logger->LogNumber));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(+ContestHeaderRec().ValidQsos, 2);
    EXPECT_EQ(+ContestHeaderRec().BigSquares, 2);
    EXPECT_GT(+ContestHeaderRec().TotalKm, 200);
}

// What F10 does with the date and time fields: empty in a new QSO they are the moment of the save, an
// empty date alone is today's; a text that is no date or time, a time missing beside a typed date and
// a changed QSO without date are refused, the field named, the typing shown again, nothing stored.
TEST_F(TVhfLogTest, ASavedQsoAlwaysHasADateAndATime) {
    struct TCase {
        const char* Date;
        const char* Time;
        bool Edit;
        const char* Refusal; // empty: stored
        TVhfField Field;
    };
    const TCase cases[] = {
        {"", "", false, "", TVhfField::Date},
        {"", "14:07", false, "", TVhfField::Date},
        {"03.10.2026", "14:07", false, "", TVhfField::Date},
        {"31022025", "14:07", false, "Ung\xFCltiges Datum: 31022025", TVhfField::Date},
        {"03.10.2026", "2561", false, "Ung\xFCltige Zeit: 2561", TVhfField::Time},
        {"03.10.2026", "", false, "Bitte die Zeit (UTC) eingeben.", TVhfField::Time},
        {"", "14:07", true, "Bitte das Datum eingeben.", TVhfField::Date},
        {"", "", true, "Bitte das Datum eingeben.", TVhfField::Date},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Date) + " " + c.Time + (c.Edit ? " edit" : " new"));
        ContestLogFile->Erase();
        Logger->PrepareEntry(false);
        TVhfEntryTexts t = Logger->Shown();
        t.Call = "DL1AAA";
        if (c.Edit) {
            t.Date = "01.10.2026";
            t.Time = "10:00";
            int32_t ref = 0;
            ASSERT_FALSE(Logger->Save(t, 1, ref).empty());
            ContestLogFile->ReadFirst(4);
            ASSERT_EQ(DbShellStatus, 0);
            Logger->PrepareEntry(true);
            t = Logger->Shown();
        }
        t.Date = c.Date;
        t.Time = c.Time;
        const TDayNumber today = UtcTodayDayNumber();
        const TTimeOfDay before = UtcNowSeconds();
        int32_t ref = 0;
        if (*c.Refusal != 0) Responder.AnswerButton("OK");
        const bool stored = !Logger->Save(t, 1, ref).empty();
        const TTimeOfDay after = UtcNowSeconds();
        if (*c.Refusal != 0) {
            EXPECT_FALSE(stored);
            ASSERT_FALSE(Responder.Texts().empty());
            EXPECT_EQ(Responder.Texts().back(), c.Refusal);
            ASSERT_TRUE(Logger->Refused.has_value());
            EXPECT_EQ(*Logger->Refused, c.Field);
            EXPECT_EQ(Logger->Shown().Date, c.Date) << "the typing stays";
            EXPECT_EQ(Logger->Shown().Time, c.Time);
            ContestLogFile->ReadFirst(4);
            if (c.Edit) {
                EXPECT_EQ(FieldStr(ContestQsoRec().Call), "DL1AAA");
            }
            EXPECT_EQ(ContestLogFile->RecordCount(), c.Edit ? 1 : 0);
            continue;
        }
        ASSERT_TRUE(stored);
        EXPECT_FALSE(Logger->Refused.has_value());
        ContestLogFile->ReadFirst(4);
        ASSERT_EQ(DbShellStatus, 0);
        const TContestQsoRec& q = ContestQsoRec();
        if (*c.Date != 0) {
            EXPECT_EQ(FormatDatePicture("dd.mm.yyyy", q.QsoDate), c.Date);
        } else {
            EXPECT_EQ(+q.QsoDate, today);
        }
        if (*c.Time != 0) {
            EXPECT_EQ(FormatTimePicture("hh:mm", q.QsoTime), c.Time);
        } else {
            EXPECT_GE(+q.QsoTime, before);
            if (after >= before) {
                EXPECT_LE(+q.QsoTime, after);
            }
        }
    }
}
