// What the operator types, sees and confirms in the QSO entry window is what the logbook holds: a
// net sign-off survives a later F10; an impossible date or time is never stored as none; a shortcut
// leaves no letter in a field; a field the operator clicked keeps the focus after a new call; a
// delete in the "Zoom" list is the logbook's delete; the row shown after a save is the saved QSO's.
#include "tests/roads/entry_road_fixture.h"

#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/records.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "stats/showqsos.h"
#include "stats/statupkeep.h"
#include "tests/support/prefix_records.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A QSO with what the statistics count: DXCC, frequency and mode.
struct TSeedQso {
    std::string Call, Date, Time, Dxcc;
};

// One line of the statistics file, as far as it counts.
using TStatLine = std::tuple<char, std::string, std::string, char, char, int32_t, int32_t>;

class TEntryTypedRoadTest : public TEntryRoadFixture {
protected:
    void SetUp() override {
        TEntryRoadFixture::SetUp();
        if (HasFatalFailure()) return;
        Prepare([] { AddEightEntityPrefixTable(); });
    }

    // Stores these QSOs before the program starts, and builds their statistics.
    void SeedCounted(const std::vector<TSeedQso>& qsos) {
        WithLogbook([&] {
            for (const TSeedQso& q : qsos) {
                ClearQsoRecord(1, 1);
                SetQsoField(1, 2, 1, q.Call);
                SetQsoField(1, 1, 1, q.Date);
                SetQsoField(1, 44, 1, q.Time);
                SetQsoField(1, 3, 1, q.Dxcc);
                SetQsoField(1, 18, 1, "14.200");
                SetQsoField(1, 16, 1, "SSB");
                AddQso(1, 1);
                ASSERT_EQ(DbShellStatus, 0);
            }
            RebuildStatistics();
        });
    }

    static std::vector<TStatLine> StatisticsLines() {
        std::vector<TStatLine> lines;
        EXPECT_TRUE(OpenStatisticsFile());
        for (StatisticsFile->ReadFirst(1); DbShellStatus == 0; StatisticsFile->ReadNext(1)) {
            const TStatRecord& r = *StatisticsBuffer;
            lines.emplace_back(r.Category, GetShortStr(r.Entity, 8), GetShortStr(r.DxccPrefix, 6),
                               r.ModeClass, r.Band, r.Worked, r.Confirmed);
        }
        CloseStatisticsFile();
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // These fields of every QSO, in the order of their numbers, read back after the program's end.
    std::vector<std::vector<std::string>> ReadBackFields(const std::vector<TQsoFieldNo>& fields) {
        return ReadBackEach<std::vector<std::string>>([&](std::vector<std::string>& values) {
            for (TQsoFieldNo field : fields)
                GetQsoField(1, field, 1, values.emplace_back());
        });
    }

    static int RowOf(TStringGrid& grid, const std::string& call) {
        for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
            for (int col = 0; col < grid.ColCount(); ++col)
                if (grid.Cells(col, row) == call) return row;
        return 0;
    }

    // The cells of the grid's row, joined.
    static std::string RowText(TStringGrid& grid, int row) {
        std::string text;
        for (int col = 0; col < grid.ColCount(); ++col)
            text += grid.Cells(col, row) + "|";
        return text;
    }

    static void ClickListButton(TButton& big, TButton& small) { Click(big.Visible() ? big : small); }

    // Clicks into a field and types over what it holds.
    static void Retype(TkdEdit& field, const std::string& text) {
        Click(field);
        Key(field, Qt::Key_A, Qt::ControlModifier);
        Key(field, Qt::Key_Delete);
        Type(field, text);
    }

    // F10 in the field: the request is shown and the focus goes into the field asked for.
    void ExpectF10AsksFor(TkdEdit& from, TkdEdit& asked, const std::string& request) {
        Responder.AnswerButton("OK");
        Key(from, Qt::Key_F10);
        ASSERT_FALSE(Responder.Texts().empty());
        EXPECT_EQ(Responder.Texts().back(), request);
        EXPECT_TRUE(asked.Focused());
    }

    // The lower display "Log & Runde".
    static void ShowNetList(TLogEingabeZX& w) {
        PickFromList(w.comboUnten, 6);
        ASSERT_EQ(w.comboUnten.ItemIndex(), 6);
        ASSERT_TRUE(w.paneluntenrechtsRunde.Visible());
    }
};

// A net QSO loaded through "Ändern", then signed off: the name typed afterwards and the sign-off's
// end time are both stored.
TEST_F(TEntryTypedRoadTest, NetSignOffSurvivesTheLaterSaveOfTheLoadedQso) {
    StartProgram();
    std::string signedOffAt;
    WalkEntry([&](TLogEingabeZX& w) {
        ShowNetList(w);
        Type(w.ecall, "DL1NET");
        Key(w.ecall, Qt::Key_F10);
        ASSERT_EQ(w.lRundeEintraege.Caption(), "1");
        ClickCell(w.browRunde.Grid, 0, w.browRunde.Grid.FixedRows());
        Click(w.btnRundeAendern);
        ASSERT_TRUE(w.State.UpdateMode);
        ASSERT_EQ(w.ecall.Text(), "DL1NET");
        const std::string before = FormatUtcNowTime(TimePictureHM);
        Click(w.btnRundeAbmelden);
        const std::string after = FormatUtcNowTime(TimePictureHM);
        EXPECT_EQ(w.lRundeEintraege.Caption(), "0");
        signedOffAt = TrimWhite(w.eutct.Text());
        EXPECT_TRUE(signedOffAt == before || signedOffAt == after)
            << "the entry shows the end time the sign-off stored: " << signedOffAt;
        Retype(w.ename, "Otto");
        Key(w.ename, Qt::Key_F10);
    });
    const auto logged = ReadBackFields({2, 19, 37});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], (std::vector<std::string>{"DL1NET", "Otto", signedOffAt}));
}

// F10 with an impossible date or time in its field: the warning, the focus and the typing stay there,
// nothing is stored; put right, the QSO is stored with what was typed.
TEST_F(TEntryTypedRoadTest, ImpossibleDateOrTimeIsNeverStoredAsNone) {
    StartProgram();
    struct TCase {
        const char* Call;
        TkdEdit TLogEingabeZX::*Field;
        const char* Wrong;
        const char* Warning;
        const char* Right;
    };
    const TCase cases[] = {
        {"DL2TB", &TLogEingabeZX::edate, "31022025", "Ung\xFCltiges Datum: 31022025", "28022025"},
        {"DL2TC", &TLogEingabeZX::eutcf, "2561", "Ung\xFCltige Zeit: 2561", "2359"},
        {"DL2TD", &TLogEingabeZX::eutct, "9999", "Ung\xFCltige Zeit: 9999", "1805"},
    };
    WalkEntry([&](TLogEingabeZX& w) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Call);
            TkdEdit& field = w.*c.Field;
            Type(w.ecall, c.Call);
            Retype(field, c.Wrong);
            Responder.AnswerButton("OK");
            Key(field, Qt::Key_F10);
            ASSERT_FALSE(Responder.Texts().empty());
            EXPECT_EQ(Responder.Texts().back(), c.Warning);
            EXPECT_TRUE(field.Focused());
            EXPECT_EQ(TrimWhite(field.Text()), c.Wrong);
            EXPECT_EQ(w.ecall.Text(), c.Call) << "the entry stays for correction";
            Retype(field, c.Right);
            Key(field, Qt::Key_F10);
            ASSERT_TRUE(w.ecall.Text().empty()) << "stored once put right";
        }
    });
    const auto logged = ReadBackFields({2, 1, 28, 37});
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0][0], "DL2TB");
    EXPECT_EQ(logged[0][1], "28.02.2025");
    EXPECT_EQ(logged[1][0], "DL2TC");
    EXPECT_EQ(logged[1][2], "23:59");
    EXPECT_EQ(logged[2][0], "DL2TD");
    EXPECT_EQ(logged[2][3], "18:05");
}

// Alt+S in a field opens the statistics; the field keeps what was typed, without the letter.
TEST_F(TEntryTypedRoadTest, AltShortcutsLeaveNoLetterInTheField) {
    StartProgram();
    struct TCase {
        const char* Call;
        TkdEdit TLogEingabeZX::*Field;
        const char* Typed;
    };
    const TCase cases[] = {{"DL3TC", &TLogEingabeZX::ename, "Franz"}, {"DL3TD", &TLogEingabeZX::esat, ""}};
    WalkEntry([&](TLogEingabeZX& w) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Call);
            TkdEdit& field = w.*c.Field;
            Type(w.ecall, c.Call);
            Retype(field, c.Typed);
            Responder.AnswerModal(mrOk); // the statistics tables
            Key(field, Qt::Key_S, Qt::AltModifier);
            // The entry's other Alt keys: the end time now, the call list.
            Key(field, Qt::Key_F2, Qt::AltModifier);
            Responder.AnswerModal(mrCancel);
            Key(field, Qt::Key_F5, Qt::AltModifier);
            EXPECT_EQ(TrimWhite(field.Text()), c.Typed);
            Key(field, Qt::Key_F10);
        }
    });
    const auto logged = ReadBackFields({2, 19, 35});
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], (std::vector<std::string>{"DL3TC", "Franz", ""}));
    EXPECT_EQ(logged[1], (std::vector<std::string>{"DL3TD", "", ""}));
}

// With date and time set on a new call, the focus goes on to "RST s" after Enter in the call field,
// and stays in the date field the operator clicked into.
TEST_F(TEntryTypedRoadTest, NewCallRuleLeavesTheFieldTheOperatorClicked) {
    WithLogbook([] {
        uint8_t* project = reinterpret_cast<uint8_t*>(CurrentProject);
        project[3533] = 1; // date and time on a new call
        project[3534] = 1; // and on to "RST s"
        WriteCurrentProject();
    });
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        Type(w.ecall, "DL4TA");
        Key(w.ecall, Qt::Key_Return);
        EXPECT_TRUE(w.ersts.Focused()) << "the rule's own road";
        Type(w.ersts, "57");
        Key(w.ersts, Qt::Key_F10);

        ASSERT_TRUE(w.ecall.Focused());
        Type(w.ecall, "DL4TD");
        Click(w.edate);
        EXPECT_TRUE(w.edate.Focused());
        Key(w.edate, Qt::Key_A, Qt::ControlModifier);
        Type(w.edate, "01022024");
        Key(w.edate, Qt::Key_F10);
    });
    const auto logged = ReadBackFields({2, 1, 30});
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0][0], "DL4TA");
    EXPECT_EQ(logged[0][2], "57");
    EXPECT_EQ(logged[1], (std::vector<std::string>{"DL4TD", "01.02.2024", ""}));
}

// Del in the "Zoom" list deletes as "Löschen" does: the stored count, the statistics and the lower
// list follow, and after a restart too.
TEST_F(TEntryTypedRoadTest, DeleteInTheZoomListIsTheLogbooksDelete) {
    const std::vector<TSeedQso> seeded = {{"DL1AAA", "01.03.2024", "10:00:00", "DL"},
                                          {"F5XYZ", "02.03.2024", "11:00:00", "F"},
                                          {"DL2BBB", "03.03.2024", "12:00:00", "DL"},
                                          {"OE1AA", "04.03.2024", "13:00:00", "OE"}};
    SeedCounted(seeded);
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        ASSERT_GT(RowOf(w.BrowLogbuch.Grid, "F5XYZ"), 0);
        Responder.AnswerModal(mrOk, [&] {
            Tshowqsos* list = Tshowqsos::Active;
            ASSERT_NE(list, nullptr);
            list->Show();
            QApplication::processEvents();
            TStringGrid& grid = list->BrowLog.Grid;
            const int row = RowOf(grid, "F5XYZ");
            ASSERT_GT(row, 0);
            ClickCell(grid, grid.ColCount() - 1, row);
            Responder.AnswerButton("&Ja");
            Key(grid, Qt::Key_Delete);
            EXPECT_EQ(RowOf(grid, "F5XYZ"), 0);
            EXPECT_EQ(list->lLogbucheintraege.Caption(), "3");
        });
        ClickListButton(w.btnLogbuchZoom, w.btnKleinZoom);
        EXPECT_EQ(RowOf(w.BrowLogbuch.Grid, "F5XYZ"), 0) << "the lower list follows";
        EXPECT_EQ(w.lLogbucheintraege.Caption(), "3");
    });
    EXPECT_EQ(Responder.Texts().back(), " L\xF6schen QSO F5XYZ");
    const auto logged = ReadBackFields({2});
    EXPECT_EQ(logged, (std::vector<std::vector<std::string>>{{"DL1AAA"}, {"DL2BBB"}, {"OE1AA"}}));
    WithLogbook([] {
        EXPECT_EQ(QsoCount(1, 1), 3) << "the stored count";
        const std::vector<TStatLine> kept = StatisticsLines();
        RebuildStatistics();
        EXPECT_EQ(kept, StatisticsLines()) << "the statistics as a rebuild makes them";
    });
    StartProgram();
    EXPECT_EQ(QsoCount(1, 1), 3) << "after a restart";
}

// A QSO saved with an earlier start time than the day's others: the highlighted row of the lower list
// is that QSO's, and "Löschen" there asks for it. The start time left empty beside the date is asked
// for first.
TEST_F(TEntryTypedRoadTest, RowShownAfterASaveWithAnEarlierStartTimeIsTheSavedQsos) {
    const std::string today = FormatUtcToday("dd.mm.yyyy");
    Seed({{"DL7TX", today, "08:00:00", "sieben"}, {"DL8TY", today, "09:00:00", "acht"}});
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        Type(w.ecall, "DL6TF");
        Retype(w.edate, today);
        Retype(w.eutcf, "");
        Retype(w.eremarks, "sechs");
        ExpectF10AsksFor(w.eremarks, w.eutcf, "Bitte die Zeit (UTC) eingeben.");
        Type(w.eutcf, "0700");
        Key(w.eutcf, Qt::Key_F10);
        TStringGrid& grid = w.BrowLogbuch.Grid;
        const std::string shown = RowText(grid, grid.Row());
        EXPECT_NE(shown.find("DL6TF"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("DL8TY"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("acht"), std::string::npos) << shown;
        EXPECT_GT(RowOf(grid, "DL8TY"), 0) << "DL8TY keeps its own row";
        Responder.AnswerButton("&Nein");
        ClickListButton(w.btnLogbuchLoeschen, w.btnKleinLoeschen);
        EXPECT_EQ(Responder.Texts().back(), "QSO DL6TF l\xF6schen?");
    });
    const auto logged = ReadBackFields({2, 1, 44, 29, 3});
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[2], (std::vector<std::string>{"DL6TF", today, "07:00:00", "sechs", "DL"}));
}

// F10 with the date or the UTC left empty: a new QSO with both empty is logged at the moment of its
// save, an empty date beside a time is today's, and a UTC missing beside a date is asked for, the
// focus in UTC and the typing kept; a changed QSO whose date was emptied is not stored without one.
TEST_F(TEntryTypedRoadTest, EmptyDateAndUtcAreTheSavesMomentOrAskedFor) {
    Seed({{"DL5TZ", "02.03.2024", "11:00:00", "alt"}});
    StartProgram();
    const std::string dayBefore = FormatUtcToday(DatePictureLong);
    const std::string before = FormatUtcNowTime(TimePictureHM);
    std::string after;
    WalkEntry([&](TLogEingabeZX& w) {
        // Whatever the logbook's presets put there is taken away.
        Type(w.ecall, "DL5TA");
        Retype(w.edate, "");
        Retype(w.eutcf, "");
        Key(w.eutcf, Qt::Key_F10);
        after = FormatUtcNowTime(TimePictureHM);
        ASSERT_TRUE(w.ecall.Text().empty()) << "stored at once";

        Type(w.ecall, "DL5TB");
        Retype(w.edate, "");
        Retype(w.eutcf, "0815");
        Key(w.eutcf, Qt::Key_F10);
        ASSERT_TRUE(w.ecall.Text().empty());

        Type(w.ecall, "DL5TC");
        Retype(w.edate, "01022024");
        Retype(w.eutcf, "");
        Retype(w.ename, "Udo");
        ExpectF10AsksFor(w.ename, w.eutcf, "Bitte die Zeit (UTC) eingeben.");
        EXPECT_EQ(w.ecall.Text(), "DL5TC");
        EXPECT_EQ(w.edate.Text(), "01.02.2024");
        EXPECT_EQ(TrimWhite(w.ename.Text()), "Udo");
        Type(w.eutcf, "2230");
        Key(w.eutcf, Qt::Key_F10);
        ASSERT_TRUE(w.ecall.Text().empty()) << "stored once the time is there";

        // The stored QSO opened for a change, its date emptied.
        ClickCell(w.BrowLogbuch.Grid, 0, RowOf(w.BrowLogbuch.Grid, "DL5TZ"));
        ClickListButton(w.btnLogbuchAendern, w.btnKleinAendern);
        ASSERT_TRUE(w.State.UpdateMode);
        Retype(w.edate, "");
        ExpectF10AsksFor(w.edate, w.edate, "Bitte das Datum eingeben.");
        Retype(w.edate, "03032024");
        Key(w.edate, Qt::Key_F10);
    });
    const std::string today = FormatUtcToday(DatePictureLong);
    const auto logged = ReadBackFields({2, 1, 28});
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_EQ(logged[0], (std::vector<std::string>{"DL5TZ", "03.03.2024", "11:00"}));
    EXPECT_EQ(logged[1][0], "DL5TA");
    EXPECT_TRUE(logged[1][1] == dayBefore || logged[1][1] == today) << logged[1][1];
    const std::string& at = logged[1][2];
    // The clock may pass midnight between the two readings.
    EXPECT_TRUE(before <= after ? at >= before && at <= after : at >= before || at <= after) << at;
    EXPECT_EQ(logged[2], (std::vector<std::string>{"DL5TB", today, "08:15"}));
    EXPECT_EQ(logged[3], (std::vector<std::string>{"DL5TC", "01.02.2024", "22:30"}));
}

// "Neu" under the list discards an entry whose date cannot be: no warning holds the operator in the
// date field, and the next QSO is stored alone.
TEST_F(TEntryTypedRoadTest, NewDiscardsAnEntryWithAnImpossibleDate) {
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        Type(w.ecall, "DL6TA");
        Retype(w.edate, "31022025");
        ASSERT_TRUE(w.edate.Focused());
        ASSERT_TRUE(w.btnLogbuchNeu.Visible());
        Click(w.btnLogbuchNeu);
        EXPECT_TRUE(Responder.Texts().empty()) << "nothing said: the entry goes";
        EXPECT_TRUE(w.ecall.Text().empty());
        EXPECT_TRUE(w.HeldDateText.empty()) << "the impossible date went with the entry";
        EXPECT_NE(TrimWhite(w.edate.Text()), "31022025");
        Type(w.ecall, "DL6TB");
        Retype(w.edate, "01032025");
        Retype(w.eutcf, "1200");
        Key(w.eutcf, Qt::Key_F10);
        ASSERT_TRUE(w.ecall.Text().empty());
    });
    const auto logged = ReadBackFields({2, 1, 28});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], (std::vector<std::string>{"DL6TB", "01.03.2025", "12:00"}));
}

} // namespace
