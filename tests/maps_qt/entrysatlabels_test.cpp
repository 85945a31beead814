// The data under the entry window's satellite map: captions that keep their colons, values that do not
// run into the next caption, a list header in the list's font, and rise and set times that agree with
// the pass list.
#include "entry/satpanel.h"

#include "components/locator.h"
#include "entry/logeingabe.h"
#include "maps/satoverlay.h"
#include "sat/orbit.h"
#include "sat/satrec.h"
#include "tests/entry_qt/entry_window_fixture.h"

#include <QFontMetrics>
#include <QString>

#include <cstring>
#include <tuple>

namespace {

// Fills a zeroed record with a low, nearly circular, near-polar orbit. The index turns the orbital
// plane and moves the satellite along it, so that the passes differ: i = 3 gives inclination 100,
// node 120, mean anomaly 150 and 14.45 revolutions a day.
TSatelliteRec PolarSatellite(const std::string& name, int i) {
    TSatelliteRec rec{};
    SetSatName(rec, name);
    // Day 345.5 of 2026 is noon on 11 December, the moment SetUp puts on the clock.
    SetExt(rec.Epoch, 26345.5L);
    SetExt(rec.Inclination, 97.0L + i);
    SetExt(rec.RaNode, 40.0L * i);
    SetExt(rec.Eccentricity, 0.001L);
    SetExt(rec.ArgPerigee, 90);
    SetExt(rec.MeanAnomaly, 50.0L * i);
    SetExt(rec.MeanMotion, 14.3L + 0.05L * i);
    rec.EpochRev = 1000;
    return rec;
}

// Measures in the label's own font, so that the checks compare the room a label has with the room
// its text takes.
int TextWidth(TLabel& label, const std::string& text) {
    return QFontMetrics(label.Font().ToQFont()).horizontalAdvance(QString::fromLatin1(text.c_str()));
}

} // namespace

class TEntrySatLabelsTest : public TEntryWindowTest {
protected:
    void SetUp() override {
        TEntryWindowTest::SetUp();
        if (HasFatalFailure()) return;
        // The element epoch's day, so that the list and the data labels search from the same moment.
        SetClock(2026, 12, 11, 12, 0, 0);
        OwnLatitude = 52.5;
        OwnLongitude = 13.4;
        ActiveSatelliteName.clear();
        EntrySatelliteName.clear();
        InstallEntrySatPanels();
    }
    void TearDown() override {
        if (Window) FreeEntrySatPanel(*Window);
        // Slots, hook, file and names are global and would reach the next test. The overlay is
        // freed before its slot is overwritten.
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

    // Stores SAT1 to SAT6 before the window is created, then brings up the lower panel; callers
    // must check the result for null. The ASSERT macros return without a value, which this
    // function cannot do, hence the lambda.
    TEntrySatPanel* ShowLowerPanel() {
        ([] {
            ASSERT_TRUE(OpenSatelliteFile());
            for (int i = 1; i <= 6; ++i) {
                const TSatelliteRec rec = PolarSatellite("SAT" + std::to_string(i), i);
                std::memcpy(SatelliteBuffer, &rec, sizeof rec);
                SatelliteFile->AddRecord();
                ASSERT_EQ(DbShellStatus, 0);
            }
            CloseSatelliteFile();
        })();
        Create();
        Show();
        Window->comboUnten.SetItemIndex(4);
        Window->ApplyLowerChoice(4);
        return EntrySatPanelOf(*Window, false);
    }
};

TEST_F(TEntrySatLabelsTest, CaptionsAndValuesDoNotOverlap) {
    TEntrySatPanel* panel = ShowLowerPanel();
    ASSERT_NE(panel, nullptr);
    // In order from left to right, each value with the widest text it has to hold.
    const std::tuple<TLabel*, TLabel*, const char*> pairs[] = {
        {&panel->lsatazcap, &panel->lsataz, "359"},
        {&panel->lsatmacap, &panel->lsatma, "255"},
        {&panel->lsatelcap, &panel->lsatel, " -90"},
        {&panel->lsataufcap, &panel->lsatauf, "23:59"},
        {&panel->lsatuntercap, &panel->lsatunter, "23:59"}};
    int right = 0;
    for (auto [cap, value, widest] : pairs) {
        SCOPED_TRACE(cap->Caption());
        EXPECT_GE(cap->Width(), TextWidth(*cap, cap->Caption())) << "the caption is cut";
        // Here right is still the end of the previous value: a caption may touch it but not begin
        // before it.
        EXPECT_GE(cap->Left(), right);
        EXPECT_GE(value->Left(), cap->Left() + cap->Width());
        EXPECT_GE(value->Width(), TextWidth(*value, widest)) << "the value is cut";
        EXPECT_EQ(value->Top(), cap->Top());
        right = value->Left() + value->Width();
    }
    EXPECT_LE(right, Window->panelUntenrechtsSAT.Width());
    // The header stands over the list's columns in the list's fixed-pitch font.
    EXPECT_EQ(panel->satlistkopflabel.Font().Name(), panel->satListBox.Font().Name());
}

TEST_F(TEntrySatLabelsTest, RiseAndSetOfTheChosenSatelliteAgreeWithItsPassLine) {
    TEntrySatPanel* panel = ShowLowerPanel();
    ASSERT_NE(panel, nullptr);
    // A list of fewer than 100 satellites can be filled at layout already; if it is not, one timer
    // run fills it.
    if (panel->satListBox.Items().empty()) panel->infosattimerTimer();
    ASSERT_FALSE(panel->satListBox.Items().empty());
    int checked = 0;
    const std::vector<std::string> lines = panel->satListBox.Items();
    for (size_t i = 0; i < lines.size(); ++i) {
        // The line of a satellite that is up can carry "--:--" as its rise, so only coming passes
        // are compared.
        if (SatPassLineUp(lines[i])) continue;
        SCOPED_TRACE(lines[i]);
        panel->satListBox.SetItemIndex(static_cast<int>(i));
        panel->satListBoxDblClick();
        ASSERT_EQ(SatName(SatViewCurrent(SatViews, EntrySatLowerSlot)), SatPassLineName(lines[i]));
        panel->ShowSatelliteInfo();
        // A satellite below the horizon: "U:" is the end of the coming pass, not the moment of now.
        EXPECT_EQ(panel->lsatauf.Caption(), lines[i].substr(1, 5));
        // Counted from 0, the rise stands in columns 1 to 5 of a pass line and the set in columns
        // 14 to 18.
        EXPECT_EQ(panel->lsatunter.Caption(), lines[i].substr(14, 5));
        EXPECT_NE(panel->lsatunter.Caption(), "12:00");
        ++checked;
    }
    // Fails if the loop skipped every line and so compared nothing.
    EXPECT_GT(checked, 0);
}
