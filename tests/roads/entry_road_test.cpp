// The QSO entry window walked as the operator walks it: a QSO changed from the lower list is the one
// picked, whatever the list read meanwhile; a QSO deleted while it is loaded is never written over
// another one; a mode proposed from the report gives way to the mode the operator types.
#include "tests/roads/road_fixture.h"

#include "entry/logeingabe.h"
#include "tests/support/prefix_records.h"

#include <functional>

namespace {

// Fifteen QSOs as logged, one a day, in the order of their numbers and dates.
std::vector<TRoadQso> FifteenQsos() {
    const char* calls[] = {"DL1AAA", "F5XYZ", "OE1AA", "HB9ABC", "ON4ZZ",  "PA3AAA", "DL4BBB", "G4ABC",
                           "EA3XYZ", "I2ABC", "OK1AB", "SP1AA",  "SM5ABC", "LA9XY",  "OH2AB"};
    const char* names[] = {"Hans", "Pierre", "Fritz", "Beat",  "Jan",  "Kees", "Bernd", "John",
                           "Jose", "Luigi",  "Petr",  "Marek", "Sven", "Ola",  "Matti"};
    std::vector<TRoadQso> qsos;
    for (int i = 0; i < 15; ++i) {
        const std::string day = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
        qsos.push_back({calls[i], day + ".03.2024", "1" + std::to_string(i % 10) + ":00:00", names[i]});
    }
    return qsos;
}

size_t IndexOf(const std::vector<TRoadQso>& qsos, const std::string& call) {
    for (size_t i = 0; i < qsos.size(); ++i)
        if (qsos[i].Call == call) return i;
    return qsos.size();
}

class TEntryRoadTest : public TRoadTest {
protected:
    void StartProgram() {
        TRoadTest::StartProgram();
        // The settings the entry window would otherwise ask about when it opens and closes.
        OwnLocator = "JO62MM";
        OwnCall = "DL1XYZ";
        RememberAskedOption = true;
    }

    void TearDown() override {
        TRoadTest::TearDown();
        OwnLocator.clear();
        OwnCall.clear();
        RememberAskedOption = false;
    }

    // The main menu's "QSO && QSL" opens the entry window; the operator's walk runs in it, then the
    // window closes as after "Beenden".
    void WalkEntry(const std::function<void(TLogEingabeZX&)>& walk) {
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(LogEingabeZX, nullptr);
            TLogEingabeZX& window = *LogEingabeZX;
            window.Show();
            QApplication::setActiveWindow(window.Handle());
            QApplication::processEvents();
            walk(window);
            Click(window.btnLEEnde);
        });
        Click(Main->menueQSOEingabe);
        EXPECT_EQ(LogEingabeZX, nullptr);
    }

    // The grid row that shows this call (0 when none does).
    static int RowOf(TStringGrid& grid, const std::string& call) {
        for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
            for (int col = 0; col < grid.ColCount(); ++col)
                if (grid.Cells(col, row) == call) return row;
        return 0;
    }

    // Enter moves on through the entry fields until this one has the focus.
    static void EnterTo(TkdEdit& field) {
        for (int step = 0; step < 30 && !field.Focused(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
        }
        ASSERT_TRUE(field.Focused());
    }

    // The mode (field 16) of every QSO in the order of their numbers, read from the files after the
    // program's end.
    std::vector<std::string> ReadBackModes() {
        EndProgram();
        std::vector<std::string> modes;
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            CurrentLogbookNumber = LogbookNumber;
            ProjectFile->ReadFind(1, LongToKey5(LogbookNumber));
            ASSERT_TRUE(OpenLogbookQsoFile());
            for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1))
                GetQsoField(1, 16, 1, modes.emplace_back());
            CloseLogbookQsoFile();
            CloseProjectFile();
            CurrentLogbookNumber = -1;
        });
        return modes;
    }

    // Clicks the row of this call in the lower list; its grid row.
    static int ClickRow(TLogEingabeZX& window, const std::string& call) {
        TStringGrid& grid = window.BrowLogbuch.Grid;
        const int row = RowOf(grid, call);
        EXPECT_GT(row, 0) << call << " not shown in the lower list";
        ClickCell(grid, grid.ColCount() - 1, row);
        return row;
    }

    // Double-clicks the QSO of this call in the lower list (the first click selects the row): change
    // mode.
    static void ChangeFromList(TLogEingabeZX& window, const std::string& call) {
        TStringGrid& grid = window.BrowLogbuch.Grid;
        DoubleClickCell(grid, grid.ColCount() - 1, ClickRow(window, call));
        ASSERT_TRUE(window.State.UpdateMode);
        ASSERT_EQ(window.ecall.Text(), call);
    }

    // Clicks into a field and types over what it holds.
    static void Retype(TkdEdit& field, const std::string& text) {
        Click(field);
        Key(field, Qt::Key_A, Qt::ControlModifier);
        Type(field, text);
    }
};

TEST_F(TEntryRoadTest, ChangeAfterScrollingTheListRewritesThePickedQso) {
    Seed(FifteenQsos());
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        ChangeFromList(w, "OE1AA");
        TStringGrid& grid = w.BrowLogbuch.Grid;
        ClickRow(w, "OE1AA");
        Key(grid, Qt::Key_Home, Qt::ControlModifier);
        Key(grid, Qt::Key_PageDown);
        Key(grid, Qt::Key_PageDown);
        Retype(w.ename, "Franz");
        Key(w.ename, Qt::Key_F10);
    });
    std::vector<TRoadQso> expected = FifteenQsos();
    expected[IndexOf(expected, "OE1AA")].Name = "Franz";
    EXPECT_EQ(ReadBackLogbook(), expected);
}

TEST_F(TEntryRoadTest, DeletingTheLoadedQsoLeavesChangeMode) {
    Seed(FifteenQsos());
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        ChangeFromList(w, "DL4BBB");
        ClickRow(w, "DL4BBB");
        Responder.AnswerButton("&Ja");   // "QSO DL4BBB löschen?"
        Responder.AnswerButton("&Nein"); // "Eingabefenster auch löschen?"
        Click(w.btnLogbuchLoeschen.Visible() ? static_cast<TButton&>(w.btnLogbuchLoeschen)
                                             : w.btnKleinLoeschen);
        EXPECT_EQ(RowOf(w.BrowLogbuch.Grid, "DL4BBB"), 0);
        EXPECT_FALSE(w.State.UpdateMode);
        Retype(w.ename, "Bernhard");
        Key(w.ename, Qt::Key_F10);
    });
    // The QSO is gone from its place; the entry as edited is stored as a new QSO.
    std::vector<TRoadQso> expected = FifteenQsos();
    TRoadQso edited = expected[IndexOf(expected, "DL4BBB")];
    edited.Name = "Bernhard";
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(IndexOf(expected, "DL4BBB")));
    expected.push_back(edited);
    EXPECT_EQ(ReadBackLogbook(), expected);
}

// The report's length proposes CW; the operator's mode, typed as the field is entered, replaces it.
TEST_F(TEntryRoadTest, TypedModeReplacesTheProposalFromTheReport) {
    Seed({{"DL1AAA", "01.03.2024", "10:00:00", "Hans"}});
    Prepare([] { AddEightEntityPrefixTable(); });
    StartProgram();
    const struct {
        const char* Call;
        const char* Typed;
    } cases[] = {{"DL7ABC", "RTTY"}, {"F6XYZ", "CW"}, {"G3ZZZ", ""}};
    WalkEntry([&](TLogEingabeZX& w) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Call);
            ASSERT_TRUE(w.ecall.Focused());
            Type(w.ecall, c.Call);
            EnterTo(w.ersts);
            Type(w.ersts, "599");
            Key(w.ersts, Qt::Key_Return);
            Type(w.erstr, "579");
            EnterTo(w.eMode);
            EXPECT_EQ(w.eMode.Text(), "CW");
            Type(w.eMode, c.Typed);
            Key(w.eMode, Qt::Key_F10);
        }
    });
    EXPECT_EQ(ReadBackModes(), (std::vector<std::string>{"", "RTTY", "CW", "CW"}));
    const std::vector<TRoadQso> logged = ReadBackLogbook();
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_EQ(logged[0], (TRoadQso{"DL1AAA", "01.03.2024", "10:00:00", "Hans"}));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(logged[i + 1].Call, cases[i].Call);
}

} // namespace
