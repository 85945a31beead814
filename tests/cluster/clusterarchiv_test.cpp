// The spot and announcement archives: row texts, the three searches, deleting the marked lines and
// the statistics table settings.
#include "cluster/clusterarchiv.h"

#include "datafiles/cataloglists.h"
#include "engine/opdate.h"
#include "tests/cluster/cluster_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Turns a date such as "10.12.2026" into a day number. Consecutive days differ by one, which lets
// the tests write d + 1 for the following day.
int32_t Day(const char* text) {
    return ParseDayNumber(DatePictureLong, text);
}

// Seconds since midnight, the unit of SpotTime: Hm(12, 34) is 12 * 3600 + 34 * 60 = 45240.
int32_t Hm(int h, int m) {
    return h * 3600 + m * 60;
}

// Fills both archives through their record buffers instead of the line parser, so a test sets
// date, time and texts of a record independently of each other.
class ClusterArchiveTest : public TClusterTest {
protected:
    // ClearRecord comes before the fields are set because the buffer is shared and would otherwise
    // carry values over from the record before. A failing ASSERT leaves just this helper; the
    // calling test runs on with one spot too few.
    void AddSpot(const std::string& call, double mhz, int32_t date, int32_t time,
                 const std::string& dxcc = "", const std::string& text = "cq",
                 const std::string& spotter = "DL1ABC", char alarm = 0) {
        DxSpotFile->ClearRecord();
        auto& r = DxSpotBufferRec();
        PutShortStr(r.Call, 14, call);
        PutShortStr(r.DxccPrefix, 6, dxcc);
        PutShortStr(r.Text, 30, text);
        PutShortStr(r.Spotter, 11, spotter);
        r.FreqMHz = mhz;
        r.Date = date;
        r.SpotTime = time;
        r.Alarm = alarm;
        r.Channel = 1;
        DxSpotFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    void AddAnn(const std::string& line, int32_t date, int32_t time) {
        WwvSpotFile->ClearRecord();
        auto& r = WwvSpotBufferRec();
        PutShortStr(r.Line, 80, line);
        r.Date = date;
        r.SpotTime = time;
        WwvSpotFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Reads the search result back from the stored records, where a hit is a 'J' in SearchHit. The
    // calls come in the order Spots() delivers them, and the expected lists depend on that order.
    std::vector<std::string> MarkedCalls() {
        std::vector<std::string> calls;
        for (const TDxSpotRec& r : Spots())
            if (r.SearchHit == 'J') calls.push_back(Str(r.Call, 14));
        return calls;
    }
    // Nine empty conditions. As used below, the first is the remark, the third the spotter, the
    // sixth and seventh the date range, the eighth and ninth the time range.
    static TClusterSearchCriteria Empty() {
        return ClusterSearchCriteriaOf("", "", "", "", "", "", "", "", "");
    }
};

TEST_F(ClusterArchiveTest, SpotRowShowsKilohertzRightAlignedAndTheAlarmMarkOnlyOnScreen) {
    // MHz times 1000 with one decimal, right-aligned in 11 characters: 14.0255 gives "14025.5",
    // seven characters behind four blanks.
    EXPECT_EQ(ArchiveFreqText(14.0255), "    14025.5");
    EXPECT_EQ(ArchiveFreqText(1.8305), "     1830.5");
    EXPECT_EQ(ArchiveFreqText(144.300), "   144300.0");
    TDxSpotRec rec{};
    PutShortStr(rec.Call, 14, "OH2XX");
    PutShortStr(rec.DxccPrefix, 6, "OH");
    // The bell character inside the remark must not reach the row: "cq", bell, " test" comes out
    // as "cq test".
    PutShortStr(rec.Text, 30, "cq\x07 test");
    PutShortStr(rec.Spotter, 11, "DL1ABC");
    rec.FreqMHz = 14.0255;
    rec.Date = Day("14.12.2026");
    rec.SpotTime = Hm(12, 34);
    rec.Alarm = 'J';
    rec.Channel = 2;
    // The second argument is the sort key and decides the column order. The first character is the
    // alarm mark \x02; with the last argument true a blank takes its place, so the columns don't
    // shift.
    EXPECT_EQ(DxArchiveRow(rec, 2, false), "\x02OH2XX;    14025.5;OH;cq test;12:34;14.12.26;DL1ABC;Tel2");
    EXPECT_EQ(DxArchiveRow(rec, 2, true), " OH2XX;    14025.5;OH;cq test;12:34;14.12.26;DL1ABC;Tel2");
    // The literal is split after \x02 because a hex escape takes in every hex digit that follows;
    // the 14 of the date would otherwise become part of it.
    EXPECT_EQ(DxArchiveRow(rec, 1, false), "\x02"
                                           "14.12.26;12:34;OH2XX;    14025.5;OH;cq test;DL1ABC;Tel2");
    // Channel 0 is the TNC, written with a trailing blank to the width of "Tel2". Without an alarm
    // the mark is a blank even when marks are asked for.
    rec.Channel = 0;
    rec.Alarm = 0;
    EXPECT_EQ(DxArchiveRow(rec, 3, false), " OH;OH2XX;    14025.5;cq test;12:34;14.12.26;DL1ABC;TNC ");
    // A channel number without a source name drops the last column together with its semicolon.
    // Key 4 puts a column in front that is empty for this record.
    rec.Channel = 7;
    EXPECT_EQ(DxArchiveRow(rec, 4, false), " ;OH2XX;    14025.5;OH;cq test;12:34;14.12.26;DL1ABC");

    TWwvSpotRec ann{};
    PutShortStr(ann.Line, 80,
                "WWV de W1AW \x07"
                "SFI=70");
    ann.Alarm = 'J';
    ann.Channel = 1;
    EXPECT_EQ(WwvArchiveRow(ann, false), "\x02WWV de W1AW SFI=70;Tel1");
    EXPECT_EQ(WwvArchiveRow(ann, true), " WWV de W1AW SFI=70;Tel1");
}

TEST_F(ClusterArchiveTest, HeadersPadTitlesAndNameTheKeysTheirTitlesSelect) {
    // One entry for each title position, holding the sort key that this title selects. The
    // positions move with the column order: the call is entry 2 under key 1 but entry 1 under key
    // 4, and selects key 2 both times.
    std::array<uint8_t, 50> keys{};
    EXPECT_EQ(
        DxArchiveHeader(1, keys),
        "Datum   ;UTC  ;Call       ;Freq.    ;DXCC ;Bemerkung                     ;DX de      ;TNC/Telnet");
    EXPECT_EQ(keys[0], 1);
    EXPECT_EQ(keys[2], 2);
    EXPECT_EQ(keys[4], 3);
    DxArchiveHeader(4, keys);
    EXPECT_EQ(keys[0], 4);
    EXPECT_EQ(keys[1], 2);
    EXPECT_EQ(keys[3], 3);
    EXPECT_EQ(keys[6], 1);
    EXPECT_EQ(WwvArchiveHeader().size(), 200u + std::strlen(";TNC/Telnet"));
}

TEST_F(ClusterArchiveTest, EmptyCriteriaMarkEveryRecordAndASecondSearchKeepsOnlyItsOwnMarks) {
    const int32_t d = Day("10.12.2026");
    AddSpot("OH2XX", 14.025, d, Hm(9, 0), "OH");
    AddSpot("DL1AB", 7.010, d, Hm(11, 0), "DL");
    AddSpot("OH1ZZ", 21.010, d + 1, Hm(13, 0), "OH");
    EXPECT_EQ(RunDxArchiveSearch(Empty(), 1), 3);
    EXPECT_EQ(MarkedCalls().size(), 3u);

    TClusterSearchCriteria c = Empty();
    c.Call = "OH";
    // DL1AB was marked by the search before and has to lose its mark here, or three calls would
    // come back.
    EXPECT_EQ(RunDxArchiveSearch(c, 1), 2);
    EXPECT_EQ(MarkedCalls(), (std::vector<std::string>{"OH2XX", "OH1ZZ"}));
    c = Empty();
    c.Dxcc = "DL";
    // Searching while the archive shows its result page still examines each record once.
    EXPECT_EQ(RunDxArchiveSearch(c, 5), 1);
    EXPECT_EQ(MarkedCalls(), (std::vector<std::string>{"DL1AB"}));
    // The poll lock must be off again after a search, or received lines would stay queued.
    EXPECT_FALSE(ClusterPollLock);
}

TEST_F(ClusterArchiveTest, TimeBoundsApplyToEveryDayAndDateBoundsToTheDate) {
    // The times lie one minute outside and exactly on the bounds 10:00 and 12:00, spread over
    // three days.
    const int32_t d = Day("10.12.2026");
    AddSpot("A1", 14.0, d, Hm(9, 59));
    AddSpot("A2", 14.0, d, Hm(10, 0));
    AddSpot("A3", 14.0, d + 1, Hm(11, 30));
    AddSpot("A4", 14.0, d + 2, Hm(12, 0));
    AddSpot("A5", 14.0, d + 2, Hm(12, 1));
    // Both bounds are inclusive and compare the time of day alone: A2 at 10:00 and A4 at 12:00 two
    // days later match, while 9:59 and 12:01 fall out.
    RunDxArchiveSearch(ClusterSearchCriteriaOf("", "", "", "", "", "", "", "10:00", "12:00"), 1);
    EXPECT_EQ(MarkedCalls(), (std::vector<std::string>{"A2", "A3", "A4"}));
    // The last day counts in full, so A5 at 12:01 on 12.12. is still a hit.
    RunDxArchiveSearch(ClusterSearchCriteriaOf("", "", "", "", "", "11.12.2026", "12.12.2026", "", ""), 1);
    EXPECT_EQ(MarkedCalls(), (std::vector<std::string>{"A3", "A4", "A5"}));
    // Unreadable bounds are no condition.
    RunDxArchiveSearch(ClusterSearchCriteriaOf("", "", "", "", "", "xx", "", "1x:00", ""), 1);
    EXPECT_EQ(MarkedCalls().size(), 5u);
}

TEST_F(ClusterArchiveTest, RemarkSpotterAndIotaRules) {
    const int32_t d = Day("10.12.2026");
    AddSpot("A1", 14.0, d, Hm(9, 0), "", "Up 5 QSX", "DL1ABC");
    AddSpot("A2", 14.0, d, Hm(9, 0), "", "cq contest", "DL1ABC-2");
    // The remark is found inside the text and regardless of case: "qsx" hits "Up 5 QSX".
    const TClusterSearchCriteria remark = ClusterSearchCriteriaOf("qsx", "", "", "", "", "", "", "", "");
    RunDxArchiveSearch(remark, 1);
    EXPECT_EQ(MarkedCalls(), (std::vector<std::string>{"A1"}));
    const TClusterSearchCriteria spotter = ClusterSearchCriteriaOf("", "", "dl1abc", "", "", "", "", "", "");
    RunDxArchiveSearch(spotter, 1);
    EXPECT_EQ(MarkedCalls(), (std::vector<std::string>{"A1"})) << "the spotter must be equal, not a prefix";
}

TEST_F(ClusterArchiveTest, AFullCallInTheDxccFieldResolvesToItsEntity) {
    AddPrefixRecord("OH", "OH", "Finland", "15", "18", "EU", "KP20");
    AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
    EXPECT_EQ(ResolveSearchDxcc("OH2XX"), "OH");
    EXPECT_EQ(ResolveSearchDxcc("DL"), "DL");
    // A text that matches no prefix record comes back unchanged, and so does an empty one.
    EXPECT_EQ(ResolveSearchDxcc("QQ"), "QQ");
    EXPECT_EQ(ResolveSearchDxcc(""), "");
    const int32_t d = Day("10.12.2026");
    AddSpot("OH2XX", 14.0, d, Hm(9, 0), "OH");
    AddSpot("OG3A", 14.0, d, Hm(9, 0), "OH");
    AddSpot("DL1AB", 14.0, d, Hm(9, 0), "DL");
    TClusterSearchCriteria c = Empty();
    // OH9ZZ resolves to OH, which is compared with the stored DXCC prefix and not with the call.
    // That is why OG3A is a hit as well.
    c.Dxcc = ResolveSearchDxcc("OH9ZZ");
    RunDxArchiveSearch(c, 1);
    EXPECT_EQ(MarkedCalls(), (std::vector<std::string>{"OH2XX", "OG3A"}));
}

TEST_F(ClusterArchiveTest, WwvSearchAndDeletingTheMarkedLinesRemovesExactlyThem) {
    const int32_t d = Day("10.12.2026");
    AddAnn("To ALL de DL1AB: qrv 6m", d, Hm(9, 0));
    AddAnn("WWV de W1AW SFI=70", d, Hm(10, 0));
    AddAnn("To ALL de OH2XX: QRV 6M ES", d + 1, Hm(9, 30));
    EXPECT_EQ(RunWwvArchiveSearch(ClusterSearchCriteriaOf("6m", "", "", "", "", "", "", "", ""), 1), 2);
    // The offset tells the shared delete routine where the hit mark sits, since spot and
    // announcement records are laid out differently.
    EXPECT_EQ(DeleteArchiveSearchHits(WwvSpotFile, 2, offsetof(TWwvSpotRec, SearchHit)), 2);
    const auto rest = Anns();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(Str(rest[0].Line, 80), "WWV de W1AW SFI=70");
    EXPECT_FALSE(ClusterPollLock);
}

TEST_F(ClusterArchiveTest, LineStoreSearchVisitsOnlyTheLinesOfThePageAndFindsTheSpotterInTheLine) {
    ShowEverything();
    Parse(ExampleSpot);
    Parse("DX de OH2BH:     7010.0  DL1AB        cq                             1235Z");
    Parse("To ALL de DL1ABC: qrv");
    TClusterSearchCriteria c = Empty();
    c.Spotter = "DL1ABC";
    // Monitor page (key 1): every line; the DX page (key 3): only DX lines.
    EXPECT_EQ(RunClusterLineSearch(c, 1), 1);
    EXPECT_EQ(RunClusterLineSearch(Empty(), 3), 2);
    EXPECT_EQ(RunClusterLineSearch(Empty(), 7), 3) << "the search-result page counts as the monitor";
    int marked = 0;
    for (const TClusterLineRec& r : Lines())
        marked += r.SearchHit == 'J';
    EXPECT_EQ(marked, 3);
}

TEST_F(ClusterArchiveTest, StatisticsTableSettingsBytes) {
    TProjectRecord project{};
    auto* bytes = reinterpret_cast<uint8_t*>(&project);
    // A marker in a byte that no box may touch; it is checked again at the end.
    bytes[4872] = 77;
    for (int i = 0; i < StatTabClusterBoxCount; ++i)
        if (StatTabClusterBoxes[static_cast<size_t>(i)].Group == 0)
            SetStatTabClusterTicked(project, i, false);
    // In these 18 bytes the sense is inverted: 255 means the box is not ticked and 0 that it is.
    // Byte 4880 works the other way round, 0 for off and 255 for on.
    for (int offset = 4839; offset <= 4856; ++offset)
        EXPECT_EQ(bytes[offset], 255) << offset;
    EXPECT_EQ(bytes[4880], 0);
    for (int i = 0; i < StatTabClusterBoxCount; ++i) {
        SetStatTabClusterTicked(project, i, true);
        EXPECT_TRUE(StatTabClusterTicked(project, i)) << StatTabClusterBoxes[static_cast<size_t>(i)].Name;
    }
    EXPECT_EQ(bytes[4880], 255);
    EXPECT_EQ(bytes[4857], 0);
    EXPECT_EQ(bytes[4874], 0);
    EXPECT_EQ(bytes[4872], 77) << "bytes of the block not edited here stay";
}

} // namespace
