// The evaluation's counts over a statistics file written record by record: band and mode filters,
// entities counted once, the DXCC check against the prefix tables, the DOK/LDK prefix filter and the
// Stop flag.
#include "stats/statauswertung.h"

#include "datafiles/catalogreference.h"
#include "engine/opdate.h"
#include "tests/datafiles/logbuch_fixture.h"
#include "tests/support/prefix_records.h"

namespace {

// Holds the statistics file open for the whole test; Add and Entity write straight into it and
// don't open it themselves.
class TStatAuswertungTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        ASSERT_TRUE(OpenStatisticsFile());
    }
    void TearDown() override {
        // The flag is global. If it stayed set, the next test's evaluation would end at once with
        // nothing counted.
        StatReportStopFlag = false;
        while (StatisticsFile != nullptr)
            CloseStatisticsFile();
        while (PrefixFile != nullptr)
            ClosePrefixFile();
        TLogbookTest::TearDown();
    }

    // Writes one record exactly as given, with no totals kept; Entity adds those.
    static void Add(char category, const std::string& entity, char mode, char band, int32_t worked,
                    int32_t confirmed, const std::string& dxcc = "") {
        StatisticsFile->ClearRecord();
        TStatRecord& r = *StatisticsBuffer;
        r.Category = category;
        PutShortStr(r.Entity, 8, entity);
        PutShortStr(r.DxccPrefix, 6, dxcc);
        r.ModeClass = mode;
        r.Band = band;
        r.Worked = worked;
        r.Confirmed = confirmed;
        StatisticsFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }

    // An entity with its total record and the mode/band records given as (mode, band, confirmed).
    static void Entity(char category, const std::string& entity,
                       const std::vector<std::tuple<char, char, int>>& records,
                       const std::string& dxcc = "") {
        int confirmed = 0;
        for (const auto& [mode, band, c] : records) {
            // Every mode/band record counts one QSO as worked, so the total's worked number is
            // simply the number of records.
            Add(category, entity, mode, band, 1, c, dxcc);
            confirmed += c;
        }
        // The letters z and z mark the total over all modes and bands. EU below gets two single
        // records and a total of 2 worked and 1 confirmed.
        Add(category, entity, 'z', 'z', static_cast<int32_t>(records.size()), confirmed, dxcc);
    }

    // Runs the evaluation without any of its optional pointers and returns numbers of entities,
    // not of QSOs.
    static std::pair<int32_t, int32_t> Count(TStatCategory mask, const TStatBandFlags& bands = {},
                                             const TStatModeFlags& modes = {},
                                             const std::string& filter = "") {
        const TStatEvaluation e =
            EvaluateStatistics(mask, filter, nullptr, nullptr, nullptr, false, modes, bands, nullptr);
        return {e.Worked, e.Confirmed};
    }

    // A letter missing from StatBandFilterLetters leaves all flags at 0, which means no filter, so
    // a mistyped letter makes a test count every band.
    static TStatBandFlags Band(char letter) {
        TStatBandFlags flags{};
        for (size_t i = 0; i < flags.size(); ++i)
            if (StatBandFilterLetters[i] == letter) flags[i] = 1;
        return flags;
    }
};

TEST_F(TStatAuswertungTest, EachEntityCountsOnceAsWorkedAndOnceAsConfirmed) {
    // Continents: EU worked on 20 m SSB, confirmed on 40 m CW; NA worked on 20 m only; AF confirmed
    // on two bands.
    Entity('C', "EU", {{'b', 'e', 0}, {'a', 'c', 1}});
    Entity('C', "NA", {{'b', 'e', 0}});
    Entity('C', "AF", {{'a', 'c', 1}, {'a', 'e', 1}});
    Entity('W', "14", {{'b', 'e', 1}}); // another category never counts
    struct TCase {
        const char* What;
        TStatBandFlags Bands;
        TStatModeFlags Modes;
        std::pair<int32_t, int32_t> Expected;
    };
    TStatModeFlags cw{};
    // Flag 0 belongs to mode class a, which the CW records here carry.
    cw[0] = 1;
    TStatModeFlags fm{};
    fm[3] = 1;
    TStatBandFlags twenty40 = Band('e');
    // Band sets a single flag, so the second is added by hand. Position 15 is 40 m, band letter c:
    // the flags don't follow the alphabet.
    twenty40[15] = 1;
    // The filter picks records first and entities are counted afterwards. On 20 m all three
    // continents are worked but just AF is confirmed, since EU's confirmation lies on 40 m. With
    // both bands EU counts as confirmed too, giving 3 and 2, and AF's two confirmations still
    // count once.
    const std::vector<TCase> cases = {
        {"no flags: every record, totals included", {}, {}, {3, 2}},
        {"20 m", Band('e'), {}, {3, 1}},
        {"40 m", Band('c'), {}, {2, 2}},
        {"20 m or 40 m", twenty40, {}, {3, 2}},
        {"CW", {}, cw, {2, 2}},
        {"20 m CW", Band('e'), cw, {1, 1}},
        {"FM: nothing", {}, fm, {0, 0}},
        {"160 m: nothing", Band('a'), {}, {0, 0}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Count(StatContinent, c.Bands, c.Modes), c.Expected) << c.What;
    EXPECT_EQ(Count(StatCqZone), std::make_pair(1, 1));
    EXPECT_EQ(Count(StatOverview), std::make_pair(0, 0)) << "a mask without a category gives nothing";
}

TEST_F(TStatAuswertungTest, FiltersMatchTheirLetters) {
    // Without flags every letter passes, even the z of the totals.
    EXPECT_TRUE(StatBandFilterMatch({}, 'z'));
    EXPECT_FALSE(StatBandFilterMatch(Band('e'), 'z')) << "with a flag set the totals never count";
    EXPECT_TRUE(StatBandFilterMatch(Band('r'), 'r'));
    TStatModeFlags modes{};
    // Mode flags run in alphabetical order: position 12, counted from 0, is m.
    modes[12] = 1;
    EXPECT_TRUE(StatModeFilterMatch(modes, 'm'));
    EXPECT_FALSE(StatModeFilterMatch(modes, 'z'));
    EXPECT_TRUE(StatModeFilterMatch({}, 'z'));
}

TEST_F(TStatAuswertungTest, DxccCountsOnlyCurrentEntitiesOfThePrefixTables) {
    ASSERT_TRUE(OpenPrefixFile());
    AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO40");
    // The last argument is the day the entity was deleted; 0, as for F, means it is still current.
    AddPrefixRecord("Y2", "Y2", "East Germany", "14", "28", "EU", "JO50", 0, EncodeDayNumber(2, 10, 1990));
    AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN18", 0, 0);
    ClosePrefixFile();
    Entity('X', "DL", {{'b', 'e', 1}});
    Entity('X', "F", {{'b', 'e', 0}});
    Entity('X', "Y2", {{'a', 'e', 1}});  // deleted 1990
    Entity('X', "ZZ9", {{'a', 'e', 1}}); // unknown to the tables
    // DL and F are worked and DL alone is confirmed. Y2 and ZZ9 both have confirmed records, so
    // letting either through would raise both numbers.
    EXPECT_EQ(Count(StatDxcc), std::make_pair(2, 1));
    // The two rejected entities were worked on 20 m as well, so the band filter can't be what
    // keeps them out.
    EXPECT_EQ(Count(StatDxcc, Band('e')), std::make_pair(2, 1));
}

TEST_F(TStatAuswertungTest, DxccPrefixFilterAppliesToDokAndLdkOnly) {
    Entity('O', "A01", {{'b', 'e', 1}}, "DL");
    Entity('O', "B02", {{'b', 'e', 0}}, "DL");
    Entity('O', "W01", {{'b', 'e', 1}}, "OE");
    Entity('L', "K1", {{'b', 'e', 1}}, "OE");
    Entity('I', "EU005", {{'b', 'e', 1}});
    // A01 and B02 belong to DL and A01 alone is confirmed; W01 belongs to OE.
    EXPECT_EQ(Count(StatDok, {}, {}, "DL"), std::make_pair(2, 1));
    EXPECT_EQ(Count(StatDok, {}, {}, "OE"), std::make_pair(1, 1));
    EXPECT_EQ(Count(StatDok), std::make_pair(3, 2)) << "without a prefix every DOK";
    // The one LDK record belongs to OE, so the filter leaves nothing.
    EXPECT_EQ(Count(StatLdk, {}, {}, "DL"), std::make_pair(0, 0));
    // This IOTA record has an empty prefix and would be lost if the filter applied to it.
    EXPECT_EQ(Count(StatIota, {}, {}, "DL"), std::make_pair(1, 1)) << "other categories ignore it";
}

TEST_F(TStatAuswertungTest, StopFlagEndsTheWalk) {
    Entity('C', "EU", {{'b', 'e', 1}});
    // Set before the call, so the evaluation must not clear the flag on entry; whoever starts one
    // has to reset it first.
    StatReportStopFlag = true;
    const TStatEvaluation e =
        EvaluateStatistics(StatContinent, "", nullptr, nullptr, nullptr, false, {}, {}, nullptr);
    EXPECT_TRUE(e.Cancelled);
    // The walk stops before the first record is counted, although EU would match.
    EXPECT_EQ(e.Worked, 0);
}

} // namespace
