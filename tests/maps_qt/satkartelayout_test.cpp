// The satellite map's two layouts: the coloured one puts a title bar and the close and help buttons
// above the map and frames the map and the bottom panel; the classic one shows none of them. Nothing
// of the layout may cover the map.
#include "maps/satkarteqv.h"

#include "core/settings.h"
#include "maps/mapviews.h"
#include "maps/satoverlay.h"
#include "platform/os/osclock.h"
#include "tests/sat/sat_fixture.h"

#include <cstring>
#include <functional>

namespace {

// Each test starts with one satellite on file, a fixed clock and a fixed home position, so the map
// does not depend on the day of the run.
class TSatMapLayoutTest : public TSatTest {
protected:
    void SetUp() override {
        TSatTest::SetUp();
        OsSetClockOverride([] {
            TOsLocalTime t;
            t.Year = 2026;
            t.Month = 12;
            t.Day = 13;
            t.Hour = 12;
            return t;
        });
        OwnLatitude = 52.5;
        OwnLongitude = 13.4;
        OwnCall = "DL9XYZ";
        // The layout option is global and the tests change it, so its value is kept here for
        // TearDown to put back.
        Coloured = ColouredLayoutOption;
        ASSERT_TRUE(OpenSatelliteFile());
        TSatelliteRec rec = MakeSatellite("SAT01", 26345.5L, 51, 20, 0.001L, 90, 24, 15.5L);
        std::memcpy(SatelliteBuffer, &rec, sizeof rec);
        SatelliteFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseSatelliteFile();
    }
    void TearDown() override {
        SatViewFreeOverlay(SatViews, SatMapSlot);
        ColouredLayoutOption = Coloured;
        OwnCall.clear();
        OsSetClockOverride({});
        TSatTest::TearDown();
    }
    // The map is shown modally, so the checks are registered as part of the scripted answer before
    // it opens and run while the window exists. The ran flag makes the test fail if the window
    // never came up and the checks were skipped.
    void Run(const std::function<void(Tsatmapqv&)>& check) {
        bool ran = false;
        Responder.AnswerModal(mrOk, [&] {
            satmapqv->Show();
            // Pending messages are handled first, so that the checks measure the window after it
            // has been shown and laid out.
            Application.ProcessMessages();
            check(*satmapqv);
            ran = true;
        });
        ShowSatelliteMap(nullptr);
        EXPECT_TRUE(ran);
    }
    static int Bottom(const TControl& c) { return c.Top() + c.Height(); }
    bool Coloured = true;
};

TEST_F(TSatMapLayoutTest, ColouredLayoutHasTitleButtonsAndFramesBesideTheMap) {
    ColouredLayoutOption = true;
    Run([](Tsatmapqv& w) {
        const TPaintBox* map = MapViewImage(SatMapSlot);
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(w.panelTitel.Visible());
        EXPECT_TRUE(w.panelSchalter.Visible());
        EXPECT_EQ(w.lTitel.Caption(), "Satellitenkarte");
        EXPECT_EQ(w.lCall.Caption(), "DL9XYZ");
        EXPECT_LE(Bottom(w.panelTitel), map->Top()) << "the title bar stays above the map";
        EXPECT_LE(Bottom(w.panelSchalter), map->Top());
        EXPECT_LE(w.panelTitel.Left() + w.panelTitel.Width(), w.panelSchalter.Left());
        EXPECT_LE(Bottom(*map), w.paneluntenQv3Box.Top()) << "the bottom frame stays below the map";
        // The frames surround what they frame.
        EXPECT_TRUE(w.panelSatQv3Box.Visible());
        EXPECT_EQ(w.panelSatQv3Box.Left(), map->Left() - 4);
        // Four pixels of frame on the left and four on the right make the width 8 more than the
        // map's.
        EXPECT_EQ(w.panelSatQv3Box.Width(), map->Width() + 8);
        EXPECT_GE(w.panelunten.Top(), w.paneluntenQv3Box.Top());
        EXPECT_LE(Bottom(w.panelunten), Bottom(w.paneluntenQv3Box));
        EXPECT_LE(Bottom(w.paneluntenQv3Box), w.ClientHeight());
        // The literal is split because a hex escape takes in every hex digit that follows:
        // unsplit, the e of "en" would become part of the character code.
        EXPECT_EQ(w.SpeedButton20.Caption(), "Schlie\xDF"
                                             "en");
        EXPECT_LE(w.SpeedButton21.Left() + w.SpeedButton21.Width(), w.panelSchalter.Width());
        // The help button may start at most 10 pixels after the end of the close button, so the
        // two stay together.
        EXPECT_GE(w.SpeedButton20.Left() + w.SpeedButton20.Width() + 10, w.SpeedButton21.Left());
    });
}

TEST_F(TSatMapLayoutTest, ClassicLayoutShowsNoneOfIt) {
    ColouredLayoutOption = false;
    Run([](Tsatmapqv& w) {
        // The list type is spelled out because the panels' and frames' addresses need a common
        // base pointer type.
        for (const TControl* c : std::initializer_list<const TControl*>{
                 &w.panelTitel, &w.panelSchalter, &w.panelSatQv3Box, &w.paneluntenQv3Box})
            EXPECT_FALSE(c->Visible());
        const TPaintBox* map = MapViewImage(SatMapSlot);
        ASSERT_NE(map, nullptr);
        // Without the frames, the bottom panel itself is the limit the map must not cross.
        EXPECT_LE(Bottom(*map), w.panelunten.Top());
    });
}

} // namespace
