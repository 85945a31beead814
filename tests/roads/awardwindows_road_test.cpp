// The DXCC award from the statistics menu: the rebuild offers each cell in its choice list, whose cell
// line stands centred over the list, and credits the QSO taken; the date dialog completes the typed
// dates as soon as the mouse comes over it, so the operator sees them before pressing OK.
#include "tests/roads/road_fixture.h"

#include "components/globrout.h"
#include "datafiles/records.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "stats/dxccaward.h"
#include "stats/dxccawardbrow.h"
#include "stats/statistiken.h"
#include "tests/support/prefix_records.h"

#include <QEnterEvent>
#include <QLabel>

#include <functional>

namespace {

class TAwardWindowsRoadTest : public TRoadTest {
protected:
    void SetUp() override {
        TRoadTest::SetUp();
        if (HasFatalFailure()) return;
        Prepare([&] {
            ASSERT_TRUE(OpenPrefixFile());
            AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO31");
            ClosePrefixFile();
        });
    }

    // A QSO confirmed by card ("J") on 20 m CW, and the award set to Mixed DXCC only.
    void SeedConfirmedQsoAndMixedSetup() {
        WithLogbook([&] {
            ClearQsoRecord(1, 1);
            SetQsoField(1, 2, 1, "DL1AW");
            SetQsoField(1, 1, 1, "01.02.2024");
            SetQsoField(1, 44, 1, "10:00:00");
            SetQsoField(1, 3, 1, "DL");
            SetQsoField(1, 12, 1, "J");
            SetQsoField(1, 16, 1, "CW");
            SetQsoField(1, 18, 1, "14.020");
            AddQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0);
            TDxccAwardSetupFlags flags;
            flags.SetBit(4832, 0, true);
            WriteDxccAwardSetup(flags);
        });
    }

    void SeedAwardEntry() {
        Prepare([&] {
            CurrentLogbookNumber = LogbookNumber;
            ASSERT_TRUE(OpenDxccAwardFile());
            DxccAwardFile->ClearRecord();
            TDxccAwardRecord& r = *DxccAwardBuffer;
            PutShortStr(r.DxccPrefix, 6, "DL");
            PutShortStr(r.CountryName, 30, "Germany");
            PutShortStr(r.Callsign, 14, "DL1AW");
            r.Band = 'e';
            r.ModeGroup = '2';
            r.QsoDate = ParseDayNumber("dd.mm.yyyy", "01.02.2024");
            DxccAwardFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
            CloseDxccAwardFile();
            CurrentLogbookNumber = -1;
        });
    }

    // Statistics menu, DXCC, "DXCC Award": use runs in the award browser, which then closes.
    void InAwardBrowser(bool setupFirst, const std::function<void(TDXCCAwardBrow&)>& use) {
        bool reached = false;
        Click(Main->MenueStatistik);
        Responder.AnswerModal(mrOk, [&] {
            auto* statistics = dynamic_cast<TStatistiken*>(CurrentStatisticsWindow);
            ASSERT_NE(statistics, nullptr);
            statistics->Show();
            if (setupFirst) Responder.AnswerModal(mrCancel); // the set-up of an empty award file
            Responder.AnswerModal(mrOk, [&] {
                TDXCCAwardBrow* award = TDXCCAwardBrow::Active;
                ASSERT_NE(award, nullptr);
                award->Show();
                reached = true;
                use(*award);
                Click(award->btnEnde);
            });
            Click(statistics->btnDXCCAward);
        });
        Click(Main->MenueLabelStatDXCC);
        ASSERT_TRUE(reached) << "the award window was not opened";
    }

    // The award file's entries as "prefix call band group application-date", after the program's end.
    std::vector<std::string> ReadBackAward() {
        EndProgram();
        std::vector<std::string> entries;
        Prepare([&] {
            CurrentLogbookNumber = LogbookNumber;
            ASSERT_TRUE(OpenDxccAwardFile());
            for (DxccAwardFile->ReadFirst(1); DbShellStatus == 0; DxccAwardFile->ReadNext(1)) {
                const TDxccAwardRecord& r = *DxccAwardBuffer;
                entries.push_back(GetShortStr(r.DxccPrefix, 6) + " " + GetShortStr(r.Callsign, 14) + " " +
                                  r.Band + r.ModeGroup + " " + std::to_string(r.ApplicationDate));
            }
            CloseDxccAwardFile();
            CurrentLogbookNumber = -1;
        });
        return entries;
    }
};

TEST_F(TAwardWindowsRoadTest, RebuildShowsTheCellLineCentredAndCreditsTheTakenQso) {
    SeedConfirmedQsoAndMixedSetup();
    StartProgram();

    bool offered = false;
    InAwardBrowser(true, [&](TDXCCAwardBrow& award) {
        Responder.AnswerModal(mrOk, [&] {
            offered = true;
            QWidget* choice = WindowTitled("\xDC"
                                           "bernahme LogEintrag");
            ASSERT_NE(choice, nullptr);
            QLabel* line = ChildWithText<QLabel>(choice, "DL     MIXED  all bands");
            ASSERT_NE(line, nullptr) << "no cell line";
            const int textWidth = line->fontMetrics().horizontalAdvance(line->text());
            const int textCentre = line->mapTo(choice, QPoint(0, 0)).x() + textWidth / 2;
            EXPECT_NEAR(textCentre, choice->width() / 2, 4) << "the cell line stands off centre";
        });
        Click(award.btnAktualisieren);
    });
    EXPECT_TRUE(offered) << "the rebuild offered no cell";

    EXPECT_EQ(ReadBackAward(), std::vector<std::string>{"DL DL1AW e2 0"});
}

TEST_F(TAwardWindowsRoadTest, DateDialogCompletesTheTypedDateUnderTheMouse) {
    SeedConfirmedQsoAndMixedSetup();
    SeedAwardEntry();
    StartProgram();

    const std::string typed = "1.2.2024";
    const std::string completed = CompleteDateText(typed);
    ASSERT_NE(completed, typed);
    InAwardBrowser(false, [&](TDXCCAwardBrow& award) {
        Responder.AnswerModal(mrOk, [&] {
            Tdxccawarddatum* dialog = Tdxccawarddatum::Current;
            ASSERT_NE(dialog, nullptr);
            dialog->Show();
            TypeOver(dialog->eAppl, typed);
            // The mouse comes over OK (the offscreen platform sends no enter events of its own).
            QWidget* ok = dialog->btnOK.Handle();
            const QPointF at = ok->rect().center();
            QEnterEvent enter(at, at, ok->mapToGlobal(at));
            QApplication::sendEvent(ok, &enter);
            QApplication::processEvents();
            EXPECT_EQ(dialog->eAppl.Text(), completed) << "the date shown before OK is not completed";
            Click(dialog->btnOK);
        });
        Click(award.btnAendern);
    });

    EXPECT_EQ(ReadBackAward(), std::vector<std::string>{
                                   "DL DL1AW e2 " + std::to_string(ParseDayNumber("dd.mm.yyyy", completed))});
}

} // namespace
