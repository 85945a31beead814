// The WAG rate evaluation: hour slots over the contest period, QSOs before and after it, the scale and
// the bars of the chart.
#include "contest/wagrate.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "tests/contest/contest_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Gives each test a freshly added WAG log that is already open, with Day1 as the first contest
// day. Tests write records through Add and then let CountWagRate(Day1) read the open file, so the
// log has to stay open until TearDown.
class TWagRateTest : public TContestFilesTest {
protected:
    void SetUp() override {
        TContestFilesTest::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so the failure has to
        // be checked here before a log is added on top of it.
        if (HasFatalFailure()) return;
        const int32_t number = AddLog('W', "WAG", Day1);
        ASSERT_TRUE(OpenContestQsoFile(number));
    }
    void TearDown() override {
        CloseContestQsoFile();
        TContestFilesTest::TearDown();
    }
    // Writes one record at a day offset from Day1. The call is the same each time, so only time,
    // multiplier mark and band change tell the records apart. A non-zero qsy turns the record into
    // a band-change entry.
    void Add(int day, int hour, int minute, bool mult = false, char qsy = 0) {
        ContestLogFile->ClearRecord();
        TContestQsoRec& r = ContestQsoRec();
        SetFieldStr(r.Call, "DL1ABC");
        r.QsoDate = Day1 + day;
        r.QsoTime = HMSToSeconds(hour, minute, 0);
        r.Band = 'b';
        r.QsyBand = qsy;
        if (mult) SetFieldStr(r.Mult1, "B");
        ContestLogFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    const int32_t Day1 = EncodeDayNumber(12, 9, 2026);
};

} // namespace

TEST(WagRateSlots, FollowTheContestPeriod) {
    const int32_t d = 1000;
    struct {
        int Day, Hour, Minute, Slot;
    } cases[] = {{0, 15, 0, 1},   {0, 14, 59, 0}, {0, 23, 50, 9},  {1, 0, 10, 10},
                 {1, 14, 59, 24}, {1, 15, 0, 25}, {-1, 20, 0, -18}};
    // Hour 15 of the first day opens slot 1, so the slot is hour - 14 + 24 * day. Day 1 at 14:59
    // gives 14 - 14 + 24 = 24, the last contest slot, and day -1 at 20:00 gives 20 - 14 - 24 =
    // -18.
    for (const auto& c : cases)
        EXPECT_EQ(WagRateSlot(d, d + c.Day, HMSToSeconds(c.Hour, c.Minute, 0)), c.Slot)
            << c.Day << " " << c.Hour << ":" << c.Minute;
}

TEST_F(TWagRateTest, CountsSlotsBeforeAndAfter) {
    Add(0, 14, 59);
    Add(0, 15, 0, true);
    Add(0, 15, 30);
    Add(0, 16, 0, false, 'c'); // band change: not counted
    Add(0, 23, 50, true);
    Add(1, 0, 10);
    const TWagRateCount count = CountWagRate(Day1);
    EXPECT_EQ(count.BeforeStart, 1);
    EXPECT_FALSE(count.AfterEnd);
    EXPECT_EQ(count.Qsos[1], 2);
    EXPECT_EQ(count.Mults[1], 1);
    // The only record at 16:00 is the band change, so slot 2 shows whether such entries are left
    // out.
    EXPECT_EQ(count.Qsos[2], 0);
    EXPECT_EQ(count.Qsos[9], 1);
    EXPECT_EQ(count.Mults[9], 1);
    EXPECT_EQ(count.Qsos[10], 1);
    const std::vector<std::string> messages = WagRateMessages(count);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "    1 QSO wurden vor Beginn des Contestes gef\xFChrt und werden deshalb nicht angezeigt!");
}

TEST_F(TWagRateTest, QsosADayApartDoNotShareASlot) {
    Add(0, 15, 30);
    Add(1, 15, 30); // the same hour a day later lies after the end
    // This lies in slot 9 - 14 + 48 = 43, far past the 24 slots. Late QSOs only set the AfterEnd
    // flag, so two of them still give a single message.
    Add(2, 9, 0);
    const TWagRateCount count = CountWagRate(Day1);
    EXPECT_EQ(count.Qsos[1], 1);
    EXPECT_TRUE(count.AfterEnd);
    const std::vector<std::string> messages = WagRateMessages(count);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Ein oder mehrere QSO wurden nach Ende des Contestes gef\xFChrt und werden deshalb "
              "nicht angezeigt!");
}

TEST_F(TWagRateTest, EmptyPeriodShowsOnlyTheFrame) {
    // Slot 10 - 14 = -4 lies before the start, so the log has a record but the period has none.
    Add(0, 10, 0);
    const TWagRateCount count = CountWagRate(Day1);
    EXPECT_EQ(WagRateScale(count), 0);
    const TWagRateChart chart = BuildWagRateChart(count, Day1);
    const auto none = std::find_if(chart.Texts.begin(), chart.Texts.end(), [](const TWagRateText& t) {
        return t.Text == "keine QSO im Contestzeitraum";
    });
    // This must be an ASSERT, because the iterator is dereferenced right below.
    ASSERT_NE(none, chart.Texts.end());
    EXPECT_EQ(none->X, 200);
    EXPECT_EQ(none->Y, 170);
    EXPECT_TRUE(none->Bold);
    // Frame only: two axes, ten scale ticks, 24 hour ticks.
    EXPECT_EQ(chart.Rects.size(), 2u + 10u + 24u);
}

TEST(WagRateChart, ScaleAndBars) {
    TWagRateCount count;
    count.Qsos[1] = 7;
    // The scale is the highest slot count rounded up to a multiple of ten: 7 gives 10 and 23 gives
    // 30, while an exact 30 stays 30.
    EXPECT_EQ(WagRateScale(count), 10);
    count.Qsos[5] = 23;
    count.Mults[5] = 5;
    EXPECT_EQ(WagRateScale(count), 30);
    count.Qsos[5] = 30;
    EXPECT_EQ(WagRateScale(count), 30);
    count.Qsos[5] = 23;

    const TWagRateChart chart = BuildWagRateChart(count, EncodeDayNumber(12, 9, 2026));
    auto has = [&](int l, int t, int r, int b, uint32_t color) {
        return std::any_of(chart.Rects.begin(), chart.Rects.end(), [&](const TWagRateRect& x) {
            return x.Left == l && x.Top == t && x.Right == r && x.Bottom == b && x.Color == color;
        });
    };
    // Slot 5: 23 of 30 reaches up to 50 + 7 * 200 / 30 = 96; its 5 multipliers to 50 + 25 * 200 / 30 = 216.
    EXPECT_TRUE(has(22 * 5 + 34, 96, 22 * 5 + 40, 250, 0xFF0000));
    EXPECT_TRUE(has(22 * 5 + 40, 216, 22 * 5 + 46, 250, 0x0000FF));
    // Slot 1: 7 of 30.
    EXPECT_TRUE(has(22 + 34, 50 + 23 * 200 / 30, 22 + 40, 250, 0xFF0000));
    std::vector<std::string> labels, hours;
    for (const TWagRateText& t : chart.Texts) {
        // Scale labels are picked out by position alone. They run from the top down in steps of a
        // tenth of the scale, here 3.
        if (t.X == 0 && t.Y >= 45 && t.Y <= 225) labels.push_back(t.Text);
        if (t.Y == 265) hours.push_back(t.Text);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{" 30", " 27", " 24", " 21", " 18", " 15", " 12", "  9", "  6",
                                                "  3"}));
    ASSERT_EQ(hours.size(), 24u);
    // hours[i] labels slot i + 1, so midnight stands at index 9, which is slot 10.
    EXPECT_EQ(hours[0], "15");
    EXPECT_EQ(hours[8], "23");
    EXPECT_EQ(hours[9], " 0");
    EXPECT_EQ(hours[23], "14");
    // The dates are found by their index in Texts, so adding a text ahead of them breaks these two
    // checks.
    EXPECT_EQ(chart.Texts[3].Text, "12.09.2026");
    EXPECT_EQ(chart.Texts[4].Text, "13.09.2026");
}
