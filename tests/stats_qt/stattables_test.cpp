// The band-by-mode tables over a statistics file: the entity table (its message without a record,
// its cells, all bands when none is chosen), the top status (band rows, the deleted entity, what the
// mini mode stores), the tables of the current QSO and the table settings' bytes.
#include "stats/setupstattab.h"
#include "stats/statistikeine.h"
#include "stats/statwin.h"
#include "stats/statwinalle.h"
#include "stats/statwindows.h"

#include "datafiles/catalogreference.h"
#include "tests/stats/stat_logbook_fixture.h"
#include "tests/support/prefix_records.h"

#include <cstring>
#include <map>

namespace {

// Fixture for the band-by-mode tables. The tests put records into the statistics file with AddStat
// or change bytes of the project record, then open a window or call the settings functions and
// compare cells, captions and stored bytes.
class TStatTablesTest : public TStatLogbookTest {
protected:
    // Copies the four bytes with memcpy because the offset of a setting in the project record need
    // not be aligned for an int32_t.
    static int32_t ProjectLong(int offset) {
        int32_t v = 0;
        std::memcpy(&v, &StatProjectByte(offset), 4);
        return v;
    }
};

TEST_F(TStatTablesTest, EntityTableWithoutRecordSaysSo) {
    TQso q;
    q.Call = "F1AA";
    q.Prefix = "F";
    ASSERT_TRUE(OpenLogbookQsoFile());
    // The QSO goes into the logbook without being counted, so F has no statistics record and the
    // table has nothing to show.
    NewQso("F1AA", "01.02.2024", "12:00:00");
    SetQsoField(1, 3, 1, "F");
    // The message is answered from this queue, so the button must be set before the call that
    // brings it up.
    Responder.AnswerButton("OK");
    ShowQsoEntityStatistics(0, StatDxcc);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Keine Statistik f\xFCr Datensatz vorhanden.");
    CloseLogbookQsoFile();
}

TEST_F(TStatTablesTest, EntityTableMarksWorkedAndConfirmedCells) {
    AddStat('X', "DL", 'b', 'e', 1, 0); // 20 m SSB worked
    AddStat('X', "DL", 'a', 'c', 2, 1); // 40 m CW confirmed
    AddStat('X', "DL", 'z', 'z', 3, 1); // the total marks nothing
    TStatistikEine w(255, StatDxcc, "DL", "", true);
    const auto& cells = w.Cells();
    int marked = 0;
    for (const auto& row : cells)
        for (uint8_t c : row)
            marked += c != 0;
    // Two of the three records mark a cell. A total written into the grid would make this three,
    // which the two position checks below wouldn't notice.
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(cells[static_cast<size_t>(StatTableBandRow('e'))][1], 1);
    EXPECT_EQ(cells[static_cast<size_t>(StatTableBandRow('c'))][0], 2);
    EXPECT_EQ(w.Caption(), "DXCC-Statistik:  DL");
    EXPECT_TRUE(w.btnListe.Visible());
}

TEST_F(TStatTablesTest, DokRecordsOfDldmAreShownUnderDl) {
    // Confirmed in class 'a' on band 'e', so cell column 0 must hold 2. The record is stored under
    // DL, while the window is opened with DLDM.
    AddStat('O', "A01", 'a', 'e', 1, 1, "DL");
    TStatistikEine w(255, StatDok, "A01", "DLDM", false);
    EXPECT_EQ(w.Cells()[static_cast<size_t>(StatTableBandRow('e'))][0], 2);
}

TEST_F(TStatTablesTest, NoBandShownMeansAllBandsAndModes) {
    // 255 hides a band. Together with the 1.2 cm flag at 0 no band is left, and the table then
    // ignores the settings: 19 bands and all 13 mode classes, although one class is hidden as
    // well.
    for (int i = 0; i < 18; ++i)
        StatProjectByte(StatTableBandHideFirst + i) = 255;
    StatProjectByte(StatTableShowMicroByte) = 0;
    StatProjectByte(StatTableModeHideFirst + 3) = 255;
    TStatTableShown shown = StatTableShownColumns();
    EXPECT_EQ(ShownCount(shown, true), 19);
    EXPECT_EQ(ShownCount(shown, false), 13);
    // One visible band is enough to bring the settings back into force. The class hidden above now
    // counts too, which leaves 13 - 1 = 12.
    StatProjectByte(StatTableBandHideFirst + 13) = 0; // 20 m
    shown = StatTableShownColumns();
    EXPECT_EQ(ShownCount(shown, true), 1);
    EXPECT_EQ(ShownCount(shown, false), 12);
}

// The check boxes say "show", but the bytes behind them say "hide", except for the 1.2 cm byte.
// Checking box 0 therefore stores 255 at 4879, while unchecking band 18, mode 12 and kind 7 stores
// 255 at 3132, 3145 and 4878. Byte 3131 belongs to a box left alone and must stay 0.
TEST_F(TStatTablesTest, SetupStatTabWritesHideFlagsAndTheMicrowaveShowFlag) {
    {
        TSetupStatTab d;
        EXPECT_FALSE(d.cbBand[0]->Checked()) << "1.2 cm is off in a new logbook";
        EXPECT_FALSE(d.cbBand[1]->Checked()) << "the defaults hide 3 cm";
        EXPECT_TRUE(d.cbBand[7]->Checked()) << "2 m";
        EXPECT_TRUE(d.cbArt[0]->Checked());
        d.cbBand[0]->SetChecked(true);
        d.cbBand[18]->SetChecked(false);
        d.cbMode[12]->SetChecked(false);
        d.cbArt[7]->SetChecked(false);
        // Only the OK handler writes the boxes into the project record, so the bytes are compared
        // after this call.
        d.BitBtn1Click(&d);
    }
    EXPECT_EQ(StatProjectByte(4879), 255);
    EXPECT_EQ(StatProjectByte(3132), 255);
    EXPECT_EQ(StatProjectByte(3145), 255);
    EXPECT_EQ(StatProjectByte(4878), 255);
    EXPECT_EQ(StatProjectByte(3131), 0);
}

TEST_F(TStatTablesTest, TopStatusRowsAndItsCaption) {
    AddStat('X', "DL", 'a', 'r', 1, 0);
    AddStat('X', "DL", 'b', 's', 1, 1);
    AddStat('X', "DL", 'c', 'e', 2, 0);
    // The prefix record supplies the country name for the label; the cells come from the
    // statistics records alone.
    ASSERT_TRUE(OpenPrefixFile());
    AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO31");
    ClosePrefixFile();
    TStatWin w;
    EXPECT_EQ(w.Caption(), "Quorvante  Top-Status");
    w.Pages[0].Entry->SetText("dl");
    // Pages are numbered from 1 in ShowEntity and Cells, but the Pages array starts at 0, so page
    // 1 is Pages[0]. The entry "dl" is found although it was typed in lower case.
    w.ShowEntity(1);
    EXPECT_EQ(w.Pages[0].Name->Caption(), "Germany");
    const auto& cells = w.Cells(1);
    EXPECT_EQ(StatTableBandRow('r'), 18);
    EXPECT_STREQ(StatTableBandTexts[18], "2189m");
    EXPECT_EQ(StatTableBandRow('s'), 0);
    EXPECT_STREQ(StatTableBandTexts[0], "1.2cm");
    // Rows run from 1.2 cm at 0 to 2189 m at 18, so the two records on 'r' and 's' test both ends
    // of the table.
    EXPECT_EQ(cells[18][0], 1);
    EXPECT_EQ(cells[0][1], 2);
    EXPECT_EQ(cells[13][2], 1) << "a worked count of 2 without confirmation is a worked cell";
}

TEST_F(TStatTablesTest, TopStatusResolvesACallOfADeletedEntity) {
    ASSERT_TRUE(OpenPrefixFile());
    AddPrefixRecord("Y2", "Y2", "German Dem. Rep.", "14", "28", "EU", "JO62", 0, 142000);
    ClosePrefixFile();
    AddStat('X', "Y2", 'a', 'e', 1, 0);
    std::string entity, name;
    // "y21aa" is not a prefix in the file, so it is resolved as a call, and the name gets
    // "(deleted)" added. The second lookup below passes the prefix itself and gets the plain name.
    TopStatusEntity(1, "y21aa", entity, name);
    EXPECT_EQ(entity, "Y2");
    EXPECT_EQ(name, "German Dem. Rep. (deleted)");
    TopStatusEntity(1, "Y2", entity, name);
    EXPECT_EQ(name, "German Dem. Rep.") << "a DXCC prefix is taken as it is";
}

TEST_F(TStatTablesTest, ClosingInMiniModeStoresOnlyTheMiniPosition) {
    // Clears eight bytes, the left and top position of the normal window, so that 120 and 0 below
    // can only come from this test.
    std::memset(&StatProjectByte(TopStatusNormalLeft), 0, 8);
    int32_t normalLeft = 120;
    std::memcpy(&StatProjectByte(TopStatusNormalLeft), &normalLeft, 4);
    // The first argument says whether the window is in mini mode. It selects the pair of positions
    // that is written, so 300 and 200 must not reach the normal pair; the page number is stored in
    // either case.
    StoreTopStatusState(true, 300, 200, 3);
    EXPECT_EQ(ProjectLong(TopStatusNormalLeft), 120);
    EXPECT_EQ(ProjectLong(TopStatusNormalTop), 0);
    EXPECT_EQ(ProjectLong(TopStatusMiniLeft), 300);
    EXPECT_EQ(ProjectLong(TopStatusMiniTop), 200);
    EXPECT_EQ(StatProjectByte(TopStatusLastPage), 3);
    // The opposite case: the normal position is replaced and the mini position of 300 survives.
    StoreTopStatusState(false, 50, 60, 1);
    EXPECT_EQ(ProjectLong(TopStatusNormalLeft), 50);
    EXPECT_EQ(ProjectLong(TopStatusMiniLeft), 300);
}

TEST_F(TStatTablesTest, MiniModeCaptionCarriesTheOwnCall) {
    // OwnCall is a global and is put back by hand at the end. The checks in between are all
    // EXPECT, which carry on after a failure; an ASSERT here would leave the test before the call
    // is restored.
    const std::string saved = OwnCall;
    OwnCall = "DL9ZZZ";
    TStatWin w;
    w.btnMiniClick(&w);
    EXPECT_EQ(w.Caption(), "DL9ZZZ Quorvante");
    EXPECT_EQ(w.Pages[0].Sheet->Caption(), "dxcc");
    // The same button leads back, so the second click must restore the normal caption.
    w.btnMiniClick(&w);
    EXPECT_EQ(w.Caption(), "Quorvante  Top-Status");
    OwnCall = saved;
}

TEST_F(TStatTablesTest, TablesOfTheCurrentQsoFollowTheEntryFields) {
    AddStat('X', "F", 'a', 'e', 1, 1);
    AddStat('O', "A01", 'b', 'c', 1, 0, "DL");
    AddStat('Z', "SPEC1", 'a', 'a', 1, 0);
    // Field numbers of the entry window with their values. The callback holds the map by
    // reference, so changing fields[3] later acts like typing another prefix, and it returns an
    // empty string for fields not listed here.
    std::map<int, std::string> fields = {{3, "F"}, {7, "a01"}, {15, "e"}, {14, "a"}, {38, "SPEC1"}};
    TStatWinAlle w(1, [&fields](int f) { return fields.count(f) ? fields[f] : std::string(); });
    // The constructor only chooses page 1; the entity is read and the cells are filled by this
    // call.
    w.LoadActivePage();
    EXPECT_EQ(w.LoadedEntity(), "F");
    EXPECT_EQ(w.Cells(1)[static_cast<size_t>(StatTableBandRow('e'))][0], 2);
    EXPECT_EQ(w.Band(), 'e');
    EXPECT_EQ(w.Mode(), 'a');
    fields[3] = "DLDM";
    // Selecting a page reads the entry fields anew. "a01" is looked up in upper case, and the
    // prefix DLDM set just before finds the record stored under DL.
    w.SelectPage(2);
    EXPECT_EQ(w.LoadedEntity(), "A01");
    EXPECT_EQ(w.Cells(2)[static_cast<size_t>(StatTableBandRow('c'))][1], 1) << "DLDM is looked up as DL";
    EXPECT_EQ(w.Labels[1]->Caption(), "A01");
    w.SelectPage(8);
    EXPECT_EQ(w.Cells(8)[static_cast<size_t>(StatTableBandRow('a'))][0], 1);
    EXPECT_EQ(w.Cells(2)[static_cast<size_t>(StatTableBandRow('c'))][1], 0)
        << "loading clears the other pages";
    EXPECT_EQ(w.Caption(), "Statistik-Tabellen");
}

} // namespace
