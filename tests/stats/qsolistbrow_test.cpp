// The QSO list callbacks that need no list panel: the row text with its flag column and the stored
// column widths, over a real own-format logbook.
#include "stats/qsolistbrow.h"

#include "components/kbrowser.h"
#include "datafiles/fieldtable.h"
#include "datafiles/inputhelpers.h"
#include "tests/datafiles/logbuch_fixture.h"

namespace {

// Needs the logbook's QSO file open. FlagsInLogListOption is a global that the tests here change,
// so it is saved and put back around each one.
class TQsoListRowTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        // Saved before the ASSERT on purpose: when SetUp fails fatally, TearDown still runs and
        // would otherwise write back the member's default of true.
        SavedFlags = FlagsInLogListOption;
        ASSERT_TRUE(OpenLogbookQsoFile());
    }
    void TearDown() override {
        FlagsInLogListOption = SavedFlags;
        TLogbookTest::TearDown();
    }

    static std::string Row(TQsoListKind kind, const std::string& extra = "") {
        RowRec row;
        // Starts with old text in the row, so a callback that returned without writing would show
        // up as "stale" and not as an empty row.
        row.Strings.assign(1, "stale");
        QsoListBrowBuildRow(row, kind, extra);
        return row.Strings[0];
    }

    bool SavedFlags = true;
};

TEST_F(TQsoListRowTest, FlagColumnLeadsTheLogbookRowWithTheEntityOrTheKindOfStation) {
    struct TCase {
        const char* Call;
        const char* Prefix;
        const char* Flag;
    };
    // An entity prefix wins over the suffix: ZB2XY/MM with prefix ZB gives 233, not 10002. Without
    // a prefix the suffix decides, in either letter case, and a plain call gets an empty flag.
    const TCase cases[] = {
        {"DL1ABC/MM", "", "10002"},     {"dl1abc/m", "", "10000"}, {"DL1ABC/P", "", "10000"},
        {"DL1ABC/AM", "", "10001"},     {"DL1ABC", "", ""},        {"ZB2XY/MM", "ZB", "233"},
        {"F/DL1ABC/P/MM", "", "10000"}, // portable is tested first
    };
    FlagsInLogListOption = true;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Call);
        NewQso(c.Call, "01.02.2024", "12:00:00");
        SetQsoField(1, 3, 1, c.Prefix);
        const std::string plain = QsoListRowText(1, ColumnOrderLogbook, true, "");
        ASSERT_FALSE(plain.empty());
        // An empty flag still takes up its column, so the row for DL1ABC begins with a bare
        // semicolon and the later columns stay in place.
        EXPECT_EQ(Row(QsoListLogbook), std::string(c.Flag) + ";" + plain);
        // The other lists never have the flag column.
        EXPECT_EQ(Row(QsoListQslInbox), QsoListRowText(1, ColumnOrderQslInbox, true, ""));
    }
}

TEST_F(TQsoListRowTest, WithoutFlagColumnTheRowIsTheListText) {
    FlagsInLogListOption = false;
    NewQso("DL1ABC/MM", "01.02.2024", "12:00:00");
    EXPECT_EQ(Row(QsoListLogbook), QsoListRowText(1, ColumnOrderLogbook, true, ""));
    EXPECT_EQ(Row(QsoListLogbook).find("10002"), std::string::npos);
}

TEST_F(TQsoListRowTest, RowIsCutTo255Characters) {
    FlagsInLogListOption = true;
    NewQso("DL1ABC/MM", "01.02.2024", "12:00:00");
    // These two texts come to 300 characters, so the row has to be cut.
    SetQsoField(1, 29, 1, std::string(200, 'k'));
    SetQsoField(1, 19, 1, std::string(100, 'n'));
    const std::string row = Row(QsoListLogbook);
    EXPECT_EQ(row.size(), 255u);
    // The flag column counts towards the 255: its six characters stay in front and the loss falls
    // on the end of the row.
    EXPECT_EQ(row.substr(0, 6), "10002;");
}

TEST_F(TQsoListRowTest, NoProjectGivesAnEmptyRow) {
    TProjectRecord* saved = CurrentProject;
    CurrentProject = nullptr;
    const std::string row = Row(QsoListLogbook);
    // Put back before anything else runs, since the other tests and the fixtures work through this
    // global pointer.
    CurrentProject = saved;
    EXPECT_EQ(row, "");
}

// Fills the three width tables with values that can't be confused, so a wrong table or a wrong
// index shows in the number itself.
class TQsoListWidthTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        SavedFlags = FlagsInLogListOption;
        // Every entry tells where it was read from.
        for (int e = 0; e < 52; ++e) {
            // The hundreds name the table and the rest is the entry: 250 is entry 50 of
            // SelectedColumnWidths.
            CurrentProject->Logbook.LogColumnWidths[e] = static_cast<uint16_t>(100 + e);
            CurrentProject->Logbook.SelectedColumnWidths[e] = static_cast<uint16_t>(200 + e);
            CurrentProject->Logbook.QslInboxColumnWidths[e] = static_cast<uint16_t>(300 + e);
        }
    }
    void TearDown() override {
        FlagsInLogListOption = SavedFlags;
        TLogbookTest::TearDown();
    }
    bool SavedFlags = true;
};

TEST_F(TQsoListWidthTest, ColumnsMapToTheWidthTableOfTheirList) {
    struct TCase {
        TQsoListKind Kind;
        bool Flags;
        const char* Extra;
        int Column;
        int Width;
    };
    // With a leading flag column, column n reads entry n-1, otherwise entry n. The logbook list
    // takes this from the option, the selected list from the extra text "LC" whatever the option
    // says, and the inbox reads n-1 in its cases. Column 52 gives 0 even where entry 51 exists,
    // and so do the unknown kinds 0 and 3.
    const TCase cases[] = {
        {QsoListLogbook, true, "", 1, 100}, // the flag column is entry 0
        {QsoListLogbook, true, "", 2, 101},
        {QsoListLogbook, true, "", 51, 150},
        {QsoListLogbook, false, "", 1, 101},
        {QsoListLogbook, false, "", 51, 151},
        {QsoListLogbook, true, "", 52, 0},
        {QsoListLogbook, false, "", 52, 0},
        {QsoListLogbook, true, "", 200, 0},
        {QsoListSelected, true, "", 1, 201},
        {QsoListSelected, true, "LC", 1, 200},
        {QsoListSelected, false, "LC", 51, 250},
        {QsoListSelected, false, "", 52, 0},
        {QsoListQslInbox, true, "", 1, 300}, // byte 2706
        {QsoListQslInbox, true, "", 51, 350},
        {QsoListQslInbox, true, "", 52, 0},
        {3, true, "", 1, 0},
        {0, false, "", 5, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int{c.Kind} << " flags " << c.Flags << " extra '"
                                        << c.Extra << "' column " << c.Column);
        FlagsInLogListOption = c.Flags;
        EXPECT_EQ(QsoListBrowColWidth(c.Column, c.Kind, c.Extra), c.Width);
    }
}

TEST_F(TQsoListWidthTest, InboxWidthsLieAtTheDocumentedBytes) {
    const auto* bytes = reinterpret_cast<uint8_t*>(CurrentProject);
    int16_t at2710 = 0;
    // The inbox table starts at byte 2706 with two bytes per entry, so column 3 is entry 2 at byte
    // 2710, filled with 302. Moving a field ahead of it in the project record breaks this test.
    std::memcpy(&at2710, bytes + 2704 + 2 * 3, 2);
    EXPECT_EQ(QsoListBrowColWidth(3, QsoListQslInbox, ""), at2710);
}

TEST_F(TQsoListWidthTest, NoProjectGivesNoWidth) {
    TProjectRecord* saved = CurrentProject;
    CurrentProject = nullptr;
    // With a project this call would give 101 or 102, depending on the flag option, so 0 can't
    // come from the tables.
    const int16_t width = QsoListBrowColWidth(2, QsoListLogbook, "");
    CurrentProject = saved;
    EXPECT_EQ(width, 0);
}

} // namespace
