// The entry window's statistics panel: the cells of the entity being logged, by band and mode class.
#include "entry/statpanel.h"

#include "platform/vcl/forms.h"
#include "tests/stats/stat_logbook_fixture.h"

#include <map>

namespace {

// Fixture for the panel in the entry window. Its tests write statistics records with AddStat, fill
// the cells directly or through a panel, and read them as cells[tab][band column][mode class],
// where 0 is empty, 1 worked and 2 confirmed.
class TStatPanelTest : public TStatLogbookTest {
protected:
    // A writable reference into the current project record, so assigning to it changes the
    // settings the panel code reads. The offset isn't checked against the record's size.
    static uint8_t& Byte(int offset) { return reinterpret_cast<uint8_t*>(CurrentProject)[offset]; }
    // Returns -1 for a letter the panel has no column for. The callers cast the result to size_t,
    // which would turn it into a huge index, so pass only letters from StatPanelBandLetters.
    static int Column(char band) {
        for (int i = 0; i < StatPanelBands; ++i)
            if (StatPanelBandLetters[i] == band) return i;
        return -1;
    }
};

TEST_F(TStatPanelTest, CellsOfTheEntityAndDlForDldm) {
    AddStat('X', "DL", 'b', 'e', 2, 0);
    AddStat('X', "DL", 'a', 'c', 1, 1);
    AddStat('X', "DL", 'z', 'z', 3, 1);
    // Confirmed on the same band as DL's SSB record but in class 'a'. If entities were mixed up,
    // DL's cell for class 0 would become 2 instead of staying 0.
    AddStat('X', "F", 'a', 'e', 1, 1);
    AddStat('O', "A01", 'a', 'b', 1, 0, "DL");
    AddStat('O', "A01", 'z', 'z', 1, 0, "DL");
    // The same DOK name under OE, in class 'e', which is index 4. It would show up there if the
    // lookup went by the DOK alone.
    AddStat('O', "A01", 'e', 'b', 1, 1, "OE");
    TStatPanelCells cells{};
    std::string looked;
    // The lower-case "dl" has to find the record stored as "DL", and looked returns the value that
    // was really searched.
    ASSERT_TRUE(FillStatPanelCells(cells, 0, "dl", "", looked));
    EXPECT_EQ(looked, "DL");
    EXPECT_EQ(cells[0][static_cast<size_t>(Column('e'))][1], 1) << "20 m SSB worked";
    EXPECT_EQ(cells[0][static_cast<size_t>(Column('c'))][0], 2) << "40 m CW confirmed";
    EXPECT_EQ(cells[0][static_cast<size_t>(Column('e'))][0], 0) << "F's record is not DL's";
    // Reuses the array of the first call, so the cells of tab 0 can show that they were cleared.
    // "DLDM" finds the records stored under DL.
    ASSERT_TRUE(FillStatPanelCells(cells, 1, "A01", "DLDM", looked));
    EXPECT_EQ(cells[0][static_cast<size_t>(Column('c'))][0], 0) << "a fill clears the other tabs";
    EXPECT_EQ(cells[1][static_cast<size_t>(Column('b'))][0], 1);
    EXPECT_EQ(cells[1][static_cast<size_t>(Column('b'))][4], 0) << "the OE record of A01 is another DOK";
}

TEST_F(TStatPanelTest, AllBandsOffShowsEveryBandAndClass) {
    // These 31 bytes are the hide flags of 18 bands (3115 to 3132) and 13 mode classes (3133 to
    // 3145); 0 means shown. Byte 4879 works the other way round: 1.2 cm is shown when it is set.
    for (int i = 3115; i <= 3145; ++i)
        Byte(i) = 0;
    Byte(4879) = 0;
    TStatTableShown shown = StatTableShownColumns();
    EXPECT_FALSE(shown.Bands[0]) << "1.2 cm is shown only when switched on";
    EXPECT_TRUE(shown.Bands[1]);
    // Now all 18 bands are hidden and 1.2 cm is still off, so no band would be left. The result is
    // then all 19 bands and all 13 classes, and even the hidden CW comes back.
    for (int i = 3115; i <= 3132; ++i)
        Byte(i) = 1;
    Byte(3133) = 1; // CW hidden
    shown = StatTableShownColumns();
    EXPECT_EQ(std::count(shown.Bands.begin(), shown.Bands.end(), true), 19);
    EXPECT_EQ(std::count(shown.Modes.begin(), shown.Modes.end(), true), 13);
}

TEST_F(TStatPanelTest, PanelLooksUpTheActiveTabWithTheEntryValues) {
    AddStat('M', "JO62", 'a', 'e', 1, 1);
    AddStat('M', "JO62", 'z', 'z', 1, 1);
    AddStat('Y', "NY061", 'b', 'e', 1, 0);
    // The county tab needs a reference record linking state, name and code. It is written at fixed
    // offsets in the file's buffer, and the file is closed before the panel exists.
    ASSERT_TRUE(OpenUsCountyFile());
    UsCountyFile->ClearRecord();
    PutShortStr(UsCountyBuffer + 4, 2, "NY");
    PutShortStr(UsCountyBuffer + 7, 25, "New York");
    PutShortStr(UsCountyBuffer + 33, 6, "NY061");
    UsCountyFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    CloseUsCountyFile();
    // The keys are field numbers of the entry window. The panel asks for them through the callback
    // below, which returns an empty string for a number missing here.
    std::map<int, std::string> entry = {{3, "DL"},     {6, "JO62QM"}, {9, "New York"},
                                        {50, "NY061"}, {14, "a"},     {15, "e"}};
    TForm form;
    TPanel host(&form);
    host.SetBounds(0, 0, 600, 300);
    TEntryStatisticsPanel panel(&host, [&entry](int f) { return entry[f]; });
    panel.Reset();
    panel.pcStat.SetActivePage(panel.Tabs[6].get()); // Loc: the change refills
    EXPECT_EQ(panel.TitleLabels[6]->Caption(), "JO62");
    EXPECT_EQ(panel.LastValue(), "JO62");
    EXPECT_EQ(panel.Cells()[6][static_cast<size_t>(Column('e'))][0], 2);
    EXPECT_EQ(panel.HighlightBand(), 'e');
    panel.pcStat.SetActivePage(panel.Tabs[9].get()); // County: the code looked up, the name shown
    EXPECT_EQ(panel.TitleLabels[9]->Caption(), "New York");
    // The record is stored under the code NY061, not under the name in the label, so a filled cell
    // proves that the lookup used field 50.
    EXPECT_EQ(panel.Cells()[9][static_cast<size_t>(Column('e'))][1], 1);
    EXPECT_EQ(panel.Cells()[6][static_cast<size_t>(Column('e'))][0], 0)
        << "the tab change cleared the others";
    // No check follows: drawing the filled table only has to run through.
    panel.DrawLEStatTabelle();
}

} // namespace

namespace {

// Needs no statistics file: the callback returns empty strings, and only the positions that Layout
// computes are checked.
TEST(StatPanelLayout, LegendAndButtonsDoNotOverlapInABoldFont) {
    TForm form;
    TPanel host(&form);
    host.SetBounds(0, 0, 434, 300);
    TEntryStatisticsPanel panel(&host, [](int) { return std::string(); });
    // The larger bold font must be set before Layout is called, so that it works with the wider
    // and taller legend.
    for (TLabel* label : {&panel.lGearbeitet, &panel.lBestaetigt}) {
        label->Font().SetStyle(fsBold);
        label->Font().SetSize(11);
    }
    // Controls that merely touch don't overlap: with one at Left 0 and Width 10 and the next at
    // Left 10, the comparison 10 < 10 is false.
    auto overlap = [](const TControl& a, const TControl& b) {
        return a.Left() < b.Left() + b.Width() && b.Left() < a.Left() + a.Width() &&
               a.Top() < b.Top() + b.Height() && b.Top() < a.Top() + a.Height();
    };
    // 434 is the width the panel was created with, 600 leaves room for legend and buttons side by
    // side, and 230 is narrow. Each width checks all 15 pairs of the six controls.
    for (int width : {600, 434, 230}) {
        panel.Layout(width, 300);
        const TControl* parts[] = {&panel.pgruen,      &panel.lGearbeitet,  &panel.prot,
                                   &panel.lBestaetigt, &panel.btnStatListe, &panel.btnStatSetup};
        for (size_t i = 0; i < 6; ++i)
            for (size_t k = i + 1; k < 6; ++k)
                EXPECT_FALSE(overlap(*parts[i], *parts[k])) << width << ": " << i << " and " << k;
        EXPECT_LE(panel.LEStatBox.Top() + panel.LEStatBox.Height(), panel.lGearbeitet.Top()) << width;
    }
    panel.Layout(600, 300);
    EXPECT_EQ(panel.btnStatSetup.Left(), 600 - 84) << "the buttons keep the right edge";
    EXPECT_EQ(panel.btnStatListe.Top(), panel.lGearbeitet.Top() - 4)
        << "beside the legend while there is room";
}

} // namespace
