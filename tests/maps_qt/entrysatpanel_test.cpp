// The entry window's satellite panels: the pass list's lines and rules (the Moon and satellites that
// never rise are left out), the 100-satellite limit of the list's timing, and the lower panel of
// "Log & SAT" with map view slot 6.
#include "entry/satpanel.h"

#include "components/locator.h"
#include "maps/satoverlay.h"
#include "sat/orbit.h"
#include "sat/satrec.h"
#include "tests/entry_qt/entry_window_fixture.h"

#include <QTimer>

#include <cstring>

namespace {

// A satellite on a near-polar low orbit ("SAT" + number), or on an equatorial one that is never seen
// from mid latitudes.
TSatelliteRec Satellite(const std::string& name, int i, bool equatorial = false) {
    TSatelliteRec rec{};
    SetSatName(rec, name);
    SetExt(rec.Epoch, 26345.5L);
    SetExt(rec.Inclination, equatorial ? 0.0L : 97.0L + (i % 5));
    SetExt(rec.RaNode, 7.0L * i);
    SetExt(rec.Eccentricity, 0.001L);
    SetExt(rec.ArgPerigee, 90);
    SetExt(rec.MeanAnomaly, 13.0L * i);
    SetExt(rec.MeanMotion, 14.3L + 0.01L * (i % 7));
    rec.EpochRev = 1000;
    return rec;
}

TSatelliteRec Moon() {
    TSatelliteRec rec = Satellite("Moon", 0);
    SetExt(rec.MeanMotion, 0.0366L);
    return rec;
}

std::string Name(int i) {
    return "SAT" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
}

void StoreSatellites(const std::vector<TSatelliteRec>& records) {
    ASSERT_TRUE(OpenSatelliteFile());
    for (const TSatelliteRec& rec : records) {
        std::memcpy(SatelliteBuffer, &rec, sizeof rec);
        SatelliteFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseSatelliteFile();
}

} // namespace

TEST(EntrySatPanelTextTest, PassLineColumnsAndRules) {
    const std::string up = SatPassLine("--:--", 0, "12:41", 187, true, "AO-91");
    EXPECT_EQ(up, " --:-- <-   0 12:41 187  AO-91");
    EXPECT_EQ(up.substr(25), "AO-91");
    EXPECT_TRUE(SatPassLineUp(up));
    const std::string later = SatPassLine(" 9:05", 23, "9:17", 5, false, "ISS");
    EXPECT_EQ(later, "  9:05     23 9:17    5  ISS");
    EXPECT_FALSE(SatPassLineUp(later));
    EXPECT_EQ(SatPassLineName(later), "ISS");
    EXPECT_EQ(SatVisibleHeader({up, later}), "sichtbare Satelliten: AO-91(--:---12:41)  ");
    // Exactly 100 satellites are a small table: computed at layout is for fewer, 60 s either way.
    EXPECT_EQ(SatPassInterval(100), 60000);
    EXPECT_EQ(SatPassInterval(101), 600000);
    EXPECT_FALSE(SatPassAtLayout(100));
    EXPECT_TRUE(SatPassAtLayout(99));
}

class TEntrySatTest : public TEntryWindowTest {
protected:
    void SetUp() override {
        TEntryWindowTest::SetUp();
        OwnLatitude = 52.5;
        OwnLongitude = 13.4;
        ActiveSatelliteName.clear();
        EntrySatelliteName.clear();
        InstallEntrySatPanels();
    }
    void TearDown() override {
        if (Window) FreeEntrySatPanel(*Window);
        for (int slot = 1; slot <= SatSlotCount; ++slot) {
            SatViewFreeOverlay(SatViews, slot);
            SatSlots[slot] = TSatSlot();
        }
        TLogEingabeZX::SatellitePanelHook = nullptr;
        while (SatelliteFile != nullptr)
            CloseSatelliteFile();
        ActiveSatelliteName.clear();
        EntrySatelliteName.clear();
        OwnLatitude = 0;
        OwnLongitude = 0;
        TEntryWindowTest::TearDown();
    }
};

TEST_F(TEntrySatTest, PassListLeavesOutTheMoonAndSatellitesThatNeverRise) {
    SatViewLoad(SatViews, 6,
                {Satellite("AAA-POLAR", 1), Moon(), Satellite("EQUATOR", 2, true), Satellite("ZZZ-POLAR", 3)});
    const TSatPassResult result = BuildSatPassList(SatViews, 6, "ZZZ-POLAR", [] { return false; }, {});
    ASSERT_TRUE(result.Complete);
    ASSERT_EQ(result.Lines.size(), 2u);
    EXPECT_EQ(SatPassLineName(result.Lines[0]), "AAA-POLAR");
    EXPECT_EQ(SatPassLineName(result.Lines[1]), "ZZZ-POLAR");
    for (const std::string& line : result.Lines) {
        EXPECT_EQ(line.find("Moon"), std::string::npos);
        EXPECT_EQ(line.substr(14, 5).find('-'), std::string::npos) << line; // a set was found
    }
    // The shown satellite is current again, with no offset left.
    EXPECT_EQ(SatName(SatViewCurrent(SatViews, 6)), "ZZZ-POLAR");
    EXPECT_EQ(SatSlots[6].TimeOffset, 0);
    // Closing the window ends the run without a list.
    const TSatPassResult stopped = BuildSatPassList(SatViews, 6, "ZZZ-POLAR", [] { return true; }, {});
    EXPECT_FALSE(stopped.Complete);
    EXPECT_TRUE(stopped.Lines.empty());
    SatViewFree(SatViews, 6);
}

TEST_F(TEntrySatTest, LowerPanelWithExactlyOneHundredSatellites) {
    std::vector<TSatelliteRec> records;
    for (int i = 1; i <= 99; ++i)
        records.push_back(Satellite(Name(i), i));
    records.push_back(Moon());
    StoreSatellites(records);
    Create();
    Show();
    Window->comboUnten.SetItemIndex(4);
    Window->ApplyLowerChoice(4);
    TEntrySatPanel* panel = EntrySatPanelOf(*Window, false);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(SatViewExists(6));
    EXPECT_EQ(SatViewCount(SatViews, 6), 100);
    // Not computed at layout; the timer then runs every 60 s.
    EXPECT_TRUE(panel->satListBox.Items().empty());
    EXPECT_TRUE(Window->infosattimer.Enabled());
    EXPECT_TRUE(SatOverlay(6).Timer->Enabled());
    panel->infosattimerTimer();
    EXPECT_EQ(Window->infosattimer.Interval(), 60000);
    ASSERT_FALSE(panel->satListBox.Items().empty());
    for (const std::string& line : panel->satListBox.Items())
        EXPECT_EQ(line.find("Moon"), std::string::npos);
    // The data of the chosen satellite are shown under the map.
    EXPECT_EQ(panel->satcombo.Items().size(), 100u);
    EXPECT_FALSE(panel->lsataz.Caption().empty());
    EXPECT_EQ(panel->lsatauf.Caption().size(), 5u);
    // A double click on a line chooses its satellite for both views.
    panel->satListBox.SetItemIndex(0);
    panel->satListBoxDblClick();
    const std::string chosen = SatPassLineName(panel->satListBox.Items()[0]);
    EXPECT_EQ(panel->satcombo.Text(), chosen);
    EXPECT_EQ(EntrySatelliteName, chosen);
    EXPECT_EQ(Window->CurrentSatelliteName, chosen);
}

TEST_F(TEntrySatTest, MoreThanOneHundredSatellitesAreComputedRarelyWithAWaitLine) {
    std::vector<TSatelliteRec> records;
    for (int i = 1; i <= 101; ++i)
        records.push_back(Satellite(Name(i), i));
    StoreSatellites(records);
    Create();
    Show();
    Window->comboUnten.SetItemIndex(4);
    Window->ApplyLowerChoice(4);
    TEntrySatPanel* panel = EntrySatPanelOf(*Window, false);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->satListBox.Items().empty());
    std::vector<std::string> seen;
    QTimer::singleShot(0, [&] { seen = panel->satListBox.Items(); });
    panel->infosattimerTimer();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "berechne Auf- und Unterg\xE4nge...");
    EXPECT_EQ(Window->infosattimer.Interval(), 600000);
    EXPECT_FALSE(panel->satListBox.Items().empty());
    EXPECT_NE(panel->satListBox.Items()[0], seen[0]);
    EXPECT_FALSE(panel->PassListRunning);
}
