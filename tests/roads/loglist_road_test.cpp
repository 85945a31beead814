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

    // Resizing the main window lays out the list panels again; a taller one asks the list for rows.
    for (const QSize size : {QSize(600, 450), QSize(1000, 800), QSize(900, 700)}) {
        Main->Handle()->resize(size);
        QApplication::processEvents();
    }
    EXPECT_TRUE(Ends.empty());
    const std::vector<TRoadQso> expected = {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"},
                                            {"OE1AA", "02.02.2024", "11:00:00", "Fritz"},
                                            {"G4ABC", "03.02.2024", "12:00:00", "John"}};
    EXPECT_EQ(ReadBackLogbook(), expected);
}
