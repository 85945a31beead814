// One click on a QSL mark in a list, then the program dies (SIGKILL, as a crash ends it) while the
// logbook is still open: the next open holds the new mark on the clicked QSO and nothing else changed.
// The clicks: "Eingang" (QSL received) and "QSLs='J'" (QSL sent) in the main window's log list, and
// "Eingang" in the lower list of the QSO entry window. Likewise "Abmelden" in the net list of the entry
// window: the next open holds the signed-off QSO's end time.
#include "engine/opstring.h"
#include "tests/roads/entry_road_fixture.h"
#include "tests/roads/killed_child.h"
#include "tests/support/prefix_records.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::vector<TRoadQso> LoggedQsos() {
    return {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"},
            {"OE1AA", "02.02.2024", "11:00:00", "Fritz"},
            {"G4ABC", "03.02.2024", "12:00:00", "John"},
            {"F5XYZ", "04.02.2024", "13:00:00", "Jean"}};
}

constexpr const char* ClickedFile = "clicked.txt";

// The logged call shown in the grid row; empty when none is.
std::string CallInRow(TStringGrid& grid, int row) {
    for (int col = 0; col < grid.ColCount(); ++col)
        for (const TRoadQso& q : LoggedQsos())
            if (grid.Cells(col, row) == q.Call) return q.Call;
    return "";
}

} // namespace

class TQslClickChildTest : public TKilledRoadChild<TEntryRoadFixture> {
protected:
    // The operator clicks the third QSO of the list, then the button.
    static void ClickRowAndButton(TStringGrid& grid, TControl& button) {
        const int row = grid.FixedRows() + 2;
        const std::string call = CallInRow(grid, row);
        ASSERT_FALSE(call.empty());
        ClickCell(grid, grid.ColCount() - 1, row);
        Click(button);
        TellClickedAndWait(call);
    }

    // The child tells the road which QSO it clicked (in one rename, so the road never reads half a
    // name) and lives on until it is killed.
    static void TellClickedAndWait(const std::string& call) {
        const std::string told = DataDirectory + ClickedFile;
        std::ofstream(told + ".new") << call;
        std::filesystem::rename(told + ".new", told);
        QTest::qWait(60000);
    }
};

TEST_F(TQslClickChildTest, DISABLED_MarksReceivedInTheLogListUntilKilled) {
    StartProgram();
    Click(Main->menueLogEingang);
    ClickRowAndButton(Main->BrowLogbuch->Grid, Main->btnLogbuchEingang);
}

TEST_F(TQslClickChildTest, DISABLED_MarksSentInTheLogListUntilKilled) {
    StartProgram();
    Click(Main->menueLogEingang);
    ClickRowAndButton(Main->BrowLogbuch->Grid, Main->btnSetQSLsJ);
}

TEST_F(TQslClickChildTest, DISABLED_MarksReceivedInTheEntryListUntilKilled) {
    StartProgram();
    WalkEntry([](TLogEingabeZX& w) {
        ClickRowAndButton(w.BrowLogbuch.Grid,
                          w.btnLogbuchEingang.Visible() ? w.btnLogbuchEingang : w.btnKleinEingang);
    });
}

// A new QSO joins the net with F10; "Abmelden" on its row gives it its end time.
TEST_F(TQslClickChildTest, DISABLED_SignsOffInTheNetUntilKilled) {
    StartProgram();
    WalkEntry([](TLogEingabeZX& w) {
        PickFromList(w.comboUnten, 6); // "Log & Runde"
        ASSERT_TRUE(w.paneluntenrechtsRunde.Visible());
        Type(w.ecall, "DL1NET");
        Key(w.ecall, Qt::Key_F10);
        ASSERT_EQ(w.lRundeEintraege.Caption(), "1");
        ClickCell(w.browRunde.Grid, 0, w.browRunde.Grid.FixedRows());
        Click(w.btnRundeAbmelden);
        ASSERT_EQ(w.lRundeEintraege.Caption(), "0");
        TellClickedAndWait("DL1NET");
    });
}

struct TQslClick {
    const char* ChildTest;
    TQsoFieldNo Field; // 12 QSL received, 13 QSL sent
};

std::ostream& operator<<(std::ostream& out, const TQslClick& c) {
    return out << c.ChildTest;
}

class TQslClickKillRoadTest : public TRoadTest, public testing::WithParamInterface<TQslClick> {};

TEST_P(TQslClickKillRoadTest, TheClickedMarkIsThereAfterTheProgramIsKilled) {
    const std::vector<TRoadQso> logged = LoggedQsos();
    Seed(logged);
    const std::string told = Dir.File(ClickedFile);
    ASSERT_TRUE(RunRoadChildUntil(Dir.Path(), std::string("TQslClickChildTest.") + GetParam().ChildTest, [&] {
        return std::filesystem::exists(told);
    })) << "the child ended before it could be killed";
    std::ifstream in(told);
    const std::string clicked{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(clicked.empty());

    struct TMarked {
        TRoadQso Qso;
        std::string Mark;
    };
    const TQsoFieldNo field = GetParam().Field;
    const std::vector<TMarked> back = ReadBackEach<TMarked>([field](TMarked& q) {
        GetQsoField(1, 2, 1, q.Qso.Call);
        GetQsoField(1, 1, 1, q.Qso.Date);
        GetQsoField(1, 44, 1, q.Qso.Time);
        GetQsoField(1, 19, 1, q.Qso.Name);
        GetQsoField(1, field, 1, q.Mark);
    });
    ASSERT_EQ(back.size(), logged.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].Qso, logged[i]);
        EXPECT_EQ(back[i].Mark, logged[i].Call == clicked ? "J" : "") << logged[i].Call;
    }
}

INSTANTIATE_TEST_SUITE_P(Clicks, TQslClickKillRoadTest,
                         testing::Values(TQslClick{"DISABLED_MarksReceivedInTheLogListUntilKilled", 12},
                                         TQslClick{"DISABLED_MarksSentInTheLogListUntilKilled", 13},
                                         TQslClick{"DISABLED_MarksReceivedInTheEntryListUntilKilled", 12}),
                         [](const testing::TestParamInfo<TQslClick>& info) {
                             return std::string(info.param.ChildTest).substr(9);
                         });

class TNetSignOffKillRoadTest : public TRoadTest {};

TEST_F(TNetSignOffKillRoadTest, TheEndTimeIsThereAfterTheProgramIsKilled) {
    const std::vector<TRoadQso> logged = LoggedQsos();
    Seed(logged);
    Prepare([] { AddEightEntityPrefixTable(); }); // the new call's prefix is known
    const std::string told = Dir.File(ClickedFile);
    ASSERT_TRUE(RunRoadChildUntil(Dir.Path(), "TQslClickChildTest.DISABLED_SignsOffInTheNetUntilKilled", [&] {
        return std::filesystem::exists(told);
    })) << "the child ended before it could be killed";

    // Each QSO as its call, with ":end" when it has an end time.
    const std::vector<std::string> back = ReadBackEach<std::string>([](std::string& q) {
        std::string end;
        GetQsoField(1, 2, 1, q);
        GetQsoField(1, 37, 1, end);
        if (!TrimWhite(end).empty()) q += ":end";
    });
    std::vector<std::string> expected;
    for (const TRoadQso& q : logged)
        expected.push_back(q.Call);
    expected.push_back("DL1NET:end");
    EXPECT_EQ(back, expected);
}
