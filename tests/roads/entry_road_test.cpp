// The QSO entry window walked as the operator walks it: a QSO changed from the lower list is the one
// picked, whatever the list read meanwhile; a QSO deleted while it is loaded is never written over
// another one; a mode proposed from the report gives way to the mode the operator types; a QSO saved
// after the list was scrolled holds nothing of the QSOs the list read; a QSL mark set from the list
// stays; the program ended while the window is open ends cleanly.
#include "tests/roads/entry_road_fixture.h"

#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "tests/support/prefix_records.h"

#include "platform/vcl/forms.h"

#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>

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

class TEntryRoadTest : public TEntryRoadFixture {
protected:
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

    // Runs step on every QSO of the logbook in the order of their numbers, with the program ended.
    void ForEachStoredQso(const std::function<void()>& step) {
        EndProgram();
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            CurrentLogbookNumber = LogbookNumber;
            ProjectFile->ReadFind(1, LongToKey5(LogbookNumber));
            ASSERT_TRUE(OpenLogbookQsoFile());
            for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1))
                step();
            CloseLogbookQsoFile();
            CloseProjectFile();
            CurrentLogbookNumber = -1;
        });
    }

    // One field of every QSO in the order of their numbers, read from the files after the program's
    // end.
    std::vector<std::string> ReadBackField(TQsoFieldNo field) {
        std::vector<std::string> values;
        ForEachStoredQso([&] { GetQsoField(1, field, 1, values.emplace_back()); });
        return values;
    }

    // Before the program starts: every stored QSO gets these values in fields that the entry window
    // shows no control for.
    void SeedHiddenFields(const std::vector<std::pair<TQsoFieldNo, std::string>>& fields) {
        ForEachStoredQso([&] {
            for (const auto& [field, text] : fields)
                SetQsoField(1, field, 1, text);
            UpdateQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0);
        });
    }

    // The fields of one QSO, by its call, read back after the program's end.
    std::vector<std::string> ReadBackFieldsOf(const std::string& call,
                                              const std::vector<TQsoFieldNo>& fields) {
        std::vector<std::string> values;
        ForEachStoredQso([&] {
            std::string stored;
            GetQsoField(1, 2, 1, stored);
            if (stored != call) return;
            for (TQsoFieldNo field : fields)
                GetQsoField(1, field, 1, values.emplace_back());
        });
        return values;
    }

    // The lower list scrolls through other QSOs, as the operator pages through it with the keys.
    static void ScrollLowerList(TLogEingabeZX& window) {
        TStringGrid& grid = window.BrowLogbuch.Grid;
        ClickCell(grid, grid.ColCount() - 1, grid.FixedRows());
        Key(grid, Qt::Key_Home, Qt::ControlModifier);
        Key(grid, Qt::Key_PageDown);
        Key(grid, Qt::Key_PageDown);
    }

    // A button of the lower list's bar, big or small, whichever the bar's width shows.
    static void ClickListButton(TButton& big, TButton& small) { Click(big.Visible() ? big : small); }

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

TEST_F(TEntryRoadTest, EnterInTheListSearchLoadsTheQsoAndEmptiesTheSearch) {
    Seed(FifteenQsos());
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        TkdEdit& search = w.BrowLogbuch.SearchEdit;
        Click(search);
        Type(search, "1");
        const std::string found = w.BrowLogbuch.GetCurrentKey();
        ASSERT_FALSE(found.empty());
        Key(search, Qt::Key_Return);
        EXPECT_TRUE(w.State.UpdateMode) << "Enter in the search field changes the QSO found";
        EXPECT_FALSE(w.ecall.Text().empty());
        EXPECT_EQ(search.Text(), "") << "the search starts afresh";
    });
    EXPECT_EQ(ReadBackLogbook(), FifteenQsos());
}

TEST_F(TEntryRoadTest, DeletingTheLoadedQsoLeavesChangeMode) {
    Seed(FifteenQsos());
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        ChangeFromList(w, "DL4BBB");
        ClickRow(w, "DL4BBB");
        Responder.AnswerButton("&Ja");   // "QSO DL4BBB löschen?"
        Responder.AnswerButton("&Nein"); // "Eingabefenster auch löschen?"
        ClickListButton(w.btnLogbuchLoeschen, w.btnKleinLoeschen);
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

// The placeholder locator JO51 typed over a QSO's locator clears its distance: nothing stored or
// exported then gives a distance to the middle of JO51.
TEST_F(TEntryRoadTest, PlaceholderLocatorClearsTheDistance) {
    Seed({{"DL1AAA", "01.03.2024", "10:00:00", "Hans"}});
    SeedHiddenFields({{42, "JO62QM"}});
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        ChangeFromList(w, "DL1AAA");
        Retype(w.eloc, "JO40");
        Key(w.eloc, Qt::Key_F10);
    });
    const std::vector<std::string> measured = ReadBackField(68);
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_NE(TrimWhite(measured[0]), "") << "a real locator gets its distance";
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        ChangeFromList(w, "DL1AAA");
        Retype(w.eloc, "JO51");
        Key(w.eloc, Qt::Key_F10);
    });
    EXPECT_EQ(ReadBackField(6), std::vector<std::string>{"JO51"});
    EXPECT_EQ(ReadBackField(68), std::vector<std::string>{"      "});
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
    EXPECT_EQ(ReadBackField(16), (std::vector<std::string>{"", "RTTY", "CW", "CW"}));
    const std::vector<TRoadQso> logged = ReadBackLogbook();
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_EQ(logged[0], (TRoadQso{"DL1AAA", "01.03.2024", "10:00:00", "Hans"}));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(logged[i + 1].Call, cases[i].Call);
}

// Fields the entry shows no control for: the lower list leaves the rows it reads in the entry's
// record buffer, with values like these.
const std::vector<std::pair<TQsoFieldNo, std::string>> StoredHiddenFields = {
    {11, "IT9"}, {46, "X"}, {47, "*"}, {49, "JN78"}};
const std::vector<TQsoFieldNo> HiddenFieldNumbers = {11, 22, 46, 47, 49};

// Two new QSOs of the same entity, the second typed while the list was scrolled: both hold the same
// lookup values and nothing of the rows the list read.
TEST_F(TEntryRoadTest, NewQsoAfterScrollingTheListHoldsNothingOfTheRowsRead) {
    Seed(FifteenQsos());
    SeedHiddenFields(StoredHiddenFields);
    Prepare([] { AddEightEntityPrefixTable(); });
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        Type(w.ecall, "DL7ABC");
        Retype(w.ename, "Klaus");
        Key(w.ename, Qt::Key_F10);
        ASSERT_TRUE(w.ecall.Focused());
        Type(w.ecall, "DL8XYZ");
        Retype(w.ename, "Peter");
        ScrollLowerList(w);
        Click(w.ename);
        Key(w.ename, Qt::Key_F10);
    });
    const std::vector<std::string> plain = ReadBackFieldsOf("DL7ABC", HiddenFieldNumbers);
    EXPECT_EQ(plain, (std::vector<std::string>{"", "", "", "", "JO40"})) << "the lookup of DL";
    EXPECT_EQ(ReadBackFieldsOf("DL8XYZ", HiddenFieldNumbers), plain);
    std::vector<TRoadQso> expected = FifteenQsos();
    const std::vector<TRoadQso> logged = ReadBackLogbook();
    ASSERT_EQ(logged.size(), expected.size() + 2);
    EXPECT_EQ(std::vector<TRoadQso>(logged.begin(), logged.begin() + 15), expected);
    EXPECT_EQ(logged[15].Name, "Klaus");
    EXPECT_EQ(logged[16].Name, "Peter");
}

// A change of the call looks the new entity up; the list scrolled before F10 does not bring the
// stored values back into the fields without a control.
TEST_F(TEntryRoadTest, ChangeAfterScrollingKeepsWhatThisEditLookedUp) {
    Seed(FifteenQsos());
    SeedHiddenFields(StoredHiddenFields);
    Prepare([] { AddEightEntityPrefixTable(); });
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        ChangeFromList(w, "OE1AA");
        Retype(w.ecall, "DL7ABC");
        Retype(w.ename, "Franz");
        ScrollLowerList(w);
        Click(w.ename);
        Key(w.ename, Qt::Key_F10);
    });
    EXPECT_EQ(ReadBackFieldsOf("DL7ABC", {3, 11, 22, 46, 47, 49}),
              (std::vector<std::string>{"DL", "", "", "X", "*", "JO40"}))
        << "DXCC, WAE and locator prefix of DL; the marks the QSO had";
    std::vector<TRoadQso> expected = FifteenQsos();
    TRoadQso& changed = expected[IndexOf(expected, "OE1AA")];
    changed.Call = "DL7ABC";
    changed.Name = "Franz";
    EXPECT_EQ(ReadBackLogbook(), expected);
}

// "Eingang" in the list on the QSO loaded for changing; the later F10 keeps the new mark.
TEST_F(TEntryRoadTest, QslMarkedFromTheListOnTheLoadedQsoStaysAfterF10) {
    Seed(FifteenQsos());
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        ChangeFromList(w, "G4ABC");
        ClickRow(w, "G4ABC");
        ClickListButton(w.btnLogbuchEingang, w.btnKleinEingang);
        EXPECT_EQ(w.eqslr.Text(), "J");
        Retype(w.ename, "Johnny");
        Key(w.ename, Qt::Key_F10);
    });
    std::vector<std::string> marks(15, "");
    marks[IndexOf(FifteenQsos(), "G4ABC")] = "J";
    EXPECT_EQ(ReadBackField(12), marks);
    std::vector<TRoadQso> expected = FifteenQsos();
    expected[IndexOf(expected, "G4ABC")].Name = "Johnny";
    EXPECT_EQ(ReadBackLogbook(), expected);
}

// The program is ended while the entry window is open: its modal loop ends without the window's
// close. A process of its own runs the road and ends as the program does, through the static
// destructors, where a panel left behind by the freed window would be freed after it.
TEST_F(TEntryRoadTest, ProgramEndedWhileTheEntryIsOpenEndsCleanly) {
    // A fresh process, not a fork: the exit waits for threads a fork would not have.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Its exit leaves the test main's application object, and with it the font cache, allocated:
    // leaks at that exit are not the road's, use after free is.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = asan != nullptr ? asan : "";
    setenv("ASAN_OPTIONS", (asanOptions + ":detect_leaks=0").c_str(), 1);
    Seed(FifteenQsos());
    EXPECT_EXIT(
        {
            StartProgram();
            Responder.RunModal();
            QTimer::singleShot(0, [] { Application.Terminate(); });
            Click(Main->menueQSOEingabe);
            EXPECT_EQ(LogEingabeZX, nullptr);
            TearDown();
            std::filesystem::remove_all(Dir.Path());
            std::exit(HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
    if (asan != nullptr)
        setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
}

} // namespace
