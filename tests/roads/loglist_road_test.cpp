// The logbook list closed by its button leaves nothing behind that a later window or a resize of the
// main window could run into.
#include "tests/roads/road_fixture.h"

TEST_F(TRoadTest, ClosedLogbookListEndsNothingLater) {
    Seed({{"DL1AAA", "01.02.2024", "10:00:00", "Hans"},
          {"OE1AA", "02.02.2024", "11:00:00", "Fritz"},
          {"G4ABC", "03.02.2024", "12:00:00", "John"}});
    StartProgram();
    Click(Main->MenueLogOeffnen);
    ASSERT_TRUE(Main->panelLogbuch.Visible());
    Click(Main->btnLogbuchEnde);
    ASSERT_FALSE(Main->panelLogbuch.Visible());

    // Resizing the main window lays out the list panels again.
    for (int width : {900, 1200, 1000}) {
        Main->Handle()->resize(width, 700);
        QApplication::processEvents();
    }
    EXPECT_TRUE(Ends.empty());
    const std::vector<TRoadQso> expected = {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"},
                                            {"OE1AA", "02.02.2024", "11:00:00", "Fritz"},
                                            {"G4ABC", "03.02.2024", "12:00:00", "John"}};
    EXPECT_EQ(ReadBackLogbook(), expected);
}
