/*
 * Feeds received cluster lines to the parser and checks the record it returns together with the
 * spots, announcements and display lines it stores. Most spot tests call ShowEverything first,
 * because a spot that a filter rejects comes back as a plain line with IsDx 0, just as a repeat
 * does. Repeats are judged against the fixture's clock and the state left by earlier lines, so the
 * order of the Parse calls within a test matters. Alarms are observed through the names of the
 * sounds played. The last test damages valid lines at random and checks that each still ends as
 * one stored line.
 */
#include "tests/cluster/cluster_fixture.h"

#include "cluster/clusterbrowser.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <random>
#include <tuple>

namespace {

class ClusterParseTest : public TClusterTest {};

TEST_F(ClusterParseTest, ExampleSpotIsStoredAndArchived) {
    ShowEverything();
    const TClusterLineRec rec = Parse(ExampleSpot);
    // The flag fields hold the letter 'J' for yes and 0 for no.
    EXPECT_EQ(rec.IsDx, 'J');
    // The unary plus passes the number itself to the macro instead of a reference to the record's
    // field.
    EXPECT_DOUBLE_EQ(+rec.FreqMHz, 14.025);
    EXPECT_EQ(rec.BandCode, 'e');
    EXPECT_EQ(Str(rec.Call, 11), "OH2XX");
    // Times are seconds since midnight: 12:34 is 12 * 3600 + 34 * 60 = 45240.
    EXPECT_EQ(+rec.SpotTime, 45240);
    EXPECT_EQ(rec.ModeClass, 'a');
    EXPECT_EQ(rec.Channel, 1);
    EXPECT_EQ(Str(rec.Line, 80), ExampleSpot);
    const auto spots = Spots();
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(Str(spots[0].Spotter, 11), "DL1ABC");
    EXPECT_EQ(Str(spots[0].Call, 14), "OH2XX");
    EXPECT_EQ(TrimWhite(Str(spots[0].Text, 30)), "cq test");
    EXPECT_EQ(+spots[0].SpotTime, 45240);
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(ClusterParseTest, RepeatWithinTheWindowIsAPlainLineWithoutAlarm) {
    ShowEverything();
    // The alarm is opened for the sound, the DX switch, the mode and all bands, so that a missing
    // alarm further down can come only from the repeat check.
    ClusterSettings.AlarmSoundOn = true;
    ClusterSettings.AlarmEveryDx = true;
    ClusterSettings.AlarmCw = true;
    ClusterSettings.AlarmBand.fill(true);
    MakeSound("dx20.wav");
    EXPECT_EQ(Parse(ExampleSpot).Alarm, 'J');
    EXPECT_TRUE(LastAlarmSeen);
    EXPECT_EQ(Sound.Names(), std::vector<std::string>{"dx20.wav"});
    // 14 minutes lie inside the repeat window: the line comes back without the DX and alarm flags,
    // and neither a spot nor a sound is added.
    AdvanceMinutes(14);
    const TClusterLineRec again = Parse(ExampleSpot);
    EXPECT_EQ(again.IsDx, 0);
    EXPECT_EQ(again.Alarm, 0);
    EXPECT_FALSE(LastAlarmSeen);
    EXPECT_EQ(Spots().size(), 1u);
    EXPECT_EQ(Sound.Names().size(), 1u);
    // Now 30 minutes have passed since the stored spot and 16 since its repeat, so the same text
    // counts as new.
    AdvanceMinutes(16);
    EXPECT_EQ(Parse(ExampleSpot).IsDx, 'J');
    EXPECT_EQ(Spots().size(), 2u);
    // All three receptions are kept as display lines, though the spot store took just two of them.
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(ClusterParseTest, ModeBySubBandAndKeyword) {
    ShowEverything();
    // The first three rows have no mode word and take the class from the frequency. In the next
    // two the keyword wins: 14025.0 would be 'a', but RTTY makes it 'e'. "CWSKED" is no keyword,
    // so 3520.0 falls back to its sub-band.
    struct {
        const char* freq;
        const char* comment;
        char mode;
    } cases[] = {{"14070.0", "cq", 'e'},        {"14200.0", "cq", 'b'},          {"21130.0", "cq", 'a'},
                 {"14025.0", "RTTY UP 1", 'e'}, {"7010.0", "CQ SSB, LOUD", 'b'}, {"3520.0", "CWSKED", 'a'}};
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each line another call, OH1XX, OH2XX and so on, so that none is taken
        // for a repeat.
        const std::string line = std::string("DX de DL1ABC:     ") + c.freq + "  OH" + std::to_string(++n) +
                                 "XX        " + c.comment + "                   1234Z";
        EXPECT_EQ(Parse(line).ModeClass, c.mode) << line;
    }
    // A keyword must stand as a word of its own. A comma behind it does no harm, and the search
    // goes on past "XCW" to the "CW" after it.
    EXPECT_EQ(FindModeKeyword("RTTY UP 1"), "RTTY");
    EXPECT_EQ(FindModeKeyword("CQ SSB,"), "SSB");
    EXPECT_EQ(FindModeKeyword("CWSKED"), "");
    EXPECT_EQ(FindModeKeyword("XCW CW"), "CW");
}

TEST_F(ClusterParseTest, IotaReferences) {
    // The hyphen is dropped from the result, and more than three digits are kept, as in "EU0051".
    // A continent without digits is passed over, so "OC-ABC" does not hide the "OC-123" behind it.
    const struct {
        const char* comment;
        const char* iota;
    } cases[] = {{"EU-005", "EU005"},
                 {"EU005 IOTA", "EU005"},
                 {"IOTA EU-005", "IOTA"},
                 {"QRV EU-005", ""},
                 {"EU-0051 QSL", "EU0051"},
                 {"OC-ABC OC-123", "OC123"},
                 {"EU", ""},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(FindIotaReference(c.comment), c.iota) << c.comment;
}

// The first argument is the band letter, which must fit the frequency in MHz. The results use the
// same classes as ModeClass: 'a' for CW, 'b' for SSB and 'e' for the digital modes.
TEST_F(ClusterParseTest, SubBandEdges) {
    EXPECT_EQ(ModeFromSubBand('e', 14.069), 'a');
    EXPECT_EQ(ModeFromSubBand('e', 14.112), 'e');
    EXPECT_EQ(ModeFromSubBand('g', 21.13), 'a');
    EXPECT_EQ(ModeFromSubBand('i', 28.2), 'b');
    EXPECT_EQ(ModeFromSubBand('d', 10.145), 'e');
}

TEST_F(ClusterParseTest, AnnouncementAndItsRepeat) {
    ClusterSettings.AlarmSoundOn = true;
    ClusterSettings.AlarmAnnAll = true;
    MakeSound("ann.wav");
    const TClusterLineRec first = Parse("TO ALL DE DL1ABC: hello");
    EXPECT_EQ(first.AnnMark, 'F');
    EXPECT_EQ(first.IsAnn, 'J');
    // The call field takes the 11 characters after "DE " in upper case, so the colon and the start
    // of the text get into it.
    EXPECT_EQ(Str(first.Call, 11), "DL1ABC: HEL");
    EXPECT_EQ(Anns().size(), 1u);
    EXPECT_EQ(Sound.Names(), std::vector<std::string>{"ann.wav"});
    const TClusterLineRec again = Parse("TO ALL DE DL1ABC: hello");
    // A repeat keeps its announcement mark and call field. What it loses is IsAnn, and with it the
    // store entry and the sound.
    EXPECT_EQ(again.AnnMark, 'F');
    EXPECT_EQ(Str(again.Call, 11), "DL1ABC: HEL");
    EXPECT_EQ(again.IsAnn, 0);
    EXPECT_EQ(Anns().size(), 1u);
    EXPECT_EQ(Sound.Names().size(), 1u);
}

TEST_F(ClusterParseTest, TalkToTheOwnCallIsNewOnce) {
    ClusterSettings.AlarmSoundOn = ClusterSettings.AlarmTalk = true;
    MakeSound("talk.wav");
    EXPECT_EQ(Parse("DL9XYZ de DL1ABC 14-Dec-2026 1240Z hi there").IsAnn, 0); // no colon in 20
    EXPECT_EQ(Parse("DL9XYZ DE DL1ABC: hi").IsAnn, 'J');
    // The comparison ignores case, so this is the line before it once more and not a new talk.
    EXPECT_EQ(Parse("dl9xyz de dl1abc: HI").IsAnn, 0);
    EXPECT_EQ(Sound.Names(), std::vector<std::string>{"talk.wav"});
}

TEST_F(ClusterParseTest, FiltersDropSpotsToPlainLines) {
    // Before any setup every show switch is off.
    EXPECT_EQ(Parse(ExampleSpot).IsDx, 0);
    EXPECT_TRUE(Spots().empty());
    ShowEverything();
    // The index counts the band letters from 'a', so 4 stands for 'e', the band of 14030.0 kHz.
    ClusterSettings.ShowBand[4] = false; // 20 m
    EXPECT_EQ(Parse("DX de DL1ABC:     14030.0  OH3XX        cq       1234Z").IsDx, 0);
    EXPECT_EQ(Parse("DX de DL1ABC:     70200.0  OH3XX        cq       1234Z").IsDx,
              'J'); // 4 m never filtered
    ClusterSettings.ShowCw = false;
    EXPECT_EQ(Parse("DX de DL1ABC:     7010.0  OH4XX        cq       1234Z").IsDx, 0);
    // The keyword is read before the mode filter applies: 7010.0 lies in the CW part, as the line
    // above shows, but "SSB" makes the spot an SSB one and it passes.
    EXPECT_EQ(Parse("DX de DL1ABC:     7010.0  OH4XX        SSB      1234Z").IsDx, 'J');
}

TEST_F(ClusterParseTest, SpotterContinentAndDistanceWithResolvedEntities) {
    // The entities must be on file before the lines are parsed, since continent, distance and beam
    // are worked out from these records.
    AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
    AddPrefixRecord("W", "K", "United States", "05", "08", "NA", "FN31");
    AddPrefixRecord("OH", "OH", "Finland", "15", "18", "EU", "KP20");
    ShowEverything();
    ClusterSettings.AllContinents = false;
    // It is the spotter's continent that counts, not that of the spotted station: both lines
    // report OH2XX on the same frequency, and the one from W1AW is dropped while the one from
    // DL1ABC passes.
    EXPECT_EQ(Parse("DX de W1AW:     14025.0  OH2XX        cq test       1234Z").IsDx, 0);
    const TClusterLineRec eu = Parse("DX de DL1ABC:     14025.0  OH2XX        cq test       1234Z");
    EXPECT_EQ(eu.IsDx, 'J');
    EXPECT_EQ(Str(eu.DxccPrefix, 6), "OH");
    EXPECT_GT(+eu.Beam, 0);
    // The parser leaves the locator of the spotted entity in this global, here the one from the OH
    // record.
    EXPECT_EQ(ClusterDxLocator, "KP20");
    EXPECT_EQ(DbShellStatus, 0);
    ClusterSettings.DistanceFilter = 3; // 500 km: DL from JO62 lies within
    EXPECT_EQ(Parse("DX de DL2ABC:     14026.0  OH5XX        cq test       1234Z").IsDx, 'J');
    AddPrefixRecord("EA", "EA", "Spain", "14", "37", "EU", "IN80");
    // Spain is in Europe and so passes the continent filter, but IN80 lies far more than 500 km
    // away, so the distance filter drops the spot.
    EXPECT_EQ(Parse("DX de EA1ABC:     14027.0  OH6XX        cq test       1234Z").IsDx, 0);
    // A spot of a DL entity carries no beam heading.
    const TClusterLineRec dl = Parse("DX de DL1ABC:     14028.0  DL7XX        cq test       1234Z");
    EXPECT_EQ(+dl.Beam, 0);
}

// A spotted call that the special list holds whole, "/" and all, is that entry's entity, as in the
// QSO entry; only its neighbours resolve by their parts.
TEST_F(ClusterParseTest, SpottedWholeCallsResolveByTheirListedEntry) {
    AddPrefixRecord("R", "UA", "European Russia", "16", "29", "EU", "KO85");
    AddPrefixRecord("LA", "LA", "Norway", "14", "18", "EU", "JP40");
    AddPrefixRecord("K", "K", "United States", "05", "08", "NA", "FN31");
    AddPrefixRecord("KP4", "KP4", "Puerto Rico", "08", "11", "NA", "FK68");
    ASSERT_TRUE(OpenSpecialPrefixFile());
    for (const auto& [call, dxcc, continent] :
         {std::tuple{"R1NW/2", "R1FJ", "EU"}, {"LA1K/U", "JW", "EU"}, {"K4C/LH", "KP1", "NA"}}) {
        // Clears the shared buffer so that no field of the record before remains in the new one.
        SpecialPrefixFile->ClearRecord();
        PutShortStr(SpecialPrefixBuffer->Prefix, 6, call);
        PutShortStr(SpecialPrefixBuffer->DxccPrefix, 6, dxcc);
        PutShortStr(SpecialPrefixBuffer->Continent, 2, continent);
        SpecialPrefixFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // The entries are complete and the file is closed before the first line is parsed.
    CloseSpecialPrefixFile();
    ShowEverything();
    const struct {
        const char* Call;
        const char* Dxcc;
    } cases[] = {
        {"R1NW/2", "R1FJ"}, {"LA1K/U", "JW"}, {"K4C/LH", "KP1"}, // listed whole
        {"R1NW/3", "UA"},   {"LA1K", "LA"},   {"K4C", "K"},      // their neighbours
        {"KP4EC/1", "K"},                                        // a US call area is the mainland
    };
    // Each spot gets its own frequency, from 14025 kHz upwards.
    int frequency = 14025;
    for (const auto& c : cases) {
        const TClusterLineRec spot = Parse("DX de DL1ABC:     " + std::to_string(frequency++) + ".0  " +
                                           PadStr(c.Call, 12) + " cq  1234Z");
        EXPECT_EQ(spot.IsDx, 'J') << c.Call;
        EXPECT_EQ(Str(spot.DxccPrefix, 6), c.Dxcc) << c.Call;
    }
    EXPECT_EQ(DbShellStatus, 0);
}

TEST_F(ClusterParseTest, SpyWordsAndLineNoise) {
    ShowEverything();
    // Room for 20 words, each a length byte and up to 60 characters. make_unique zeroes the array,
    // so the words not set below have length 0.
    ClusterSpyWords = std::make_unique<std::array<std::array<uint8_t, 61>, 20>>();
    PutShortStr((*ClusterSpyWords)[0].data(), 60, "DL1ABC");
    PutShortStr((*ClusterSpyWords)[1].data(), 60, "DXPED");
    // The spotter DL1ABC is a spy word, yet there is no hit, whereas "DXPED" in the comment of the
    // next line gives one.
    EXPECT_EQ(Parse(ExampleSpot).SpyHit, 0); // only in the spotter's call
    EXPECT_EQ(Parse("DX de DL2ABC:     14026.0  OH2XX        DXPED QRV     1234Z").SpyHit, 'J');
    // One letter followed by 20 control characters with the codes 1 to 5. Of these 21 characters,
    // 10 are left in the stored line.
    std::string noise = "X";
    for (int i = 0; i < 20; ++i)
        noise += static_cast<char>(1 + i % 5);
    EXPECT_EQ(Str(Parse(noise).Line, 80).size(), 10u);
}

TEST_F(ClusterParseTest, TncStatusLinesSetTheChannelTags) {
    // The second argument 0 marks the line as coming from the TNC channel.
    EXPECT_EQ(Parse("* (1) CONNECTED to DB0XYZ", 0).TncTag, '1');
    EXPECT_TRUE(TncConnected);
    int firstPage = 0;
    // The hook's lambda captures nothing, so it reaches the local counter through this static
    // pointer, which is set anew on each run of the test.
    static int* counter = nullptr;
    counter = &firstPage;
    ClusterBrowsersFirstPageHook = [] { ++*counter; };
    Parse("* S 2", 0);
    EXPECT_EQ(TncChannelChar, '2');
    EXPECT_EQ(Parse("* (1) DISCONNECTED fm DB0XYZ", 0).TncTag, '1');
    // One call in total for the two status lines parsed since the hook was set.
    EXPECT_EQ(firstPage, 1);
    EXPECT_FALSE(TncConnected);
}

TEST_F(ClusterParseTest, SetupRecordIsAppliedWithAnyNonZeroFlag) {
    WriteSetup([](TClusterSetupRec& r) {
        r.AllContinents = 1;
        // A flag byte is true for any value but 0, so 7 switches the alarm on just as 1 does for
        // AllContinents.
        r.AlarmIota = 7;
        r.MapMinutes = 0;
        r.ShowSource = 255;
        r.DisplayStored = 255;
        PutShortStr(r.FontDx, 20, "VERDANA");
        PutShortStr(r.SpyWords[3], 60, "IOTA");
    });
    ClusterLoadSetup(true);
    EXPECT_TRUE(ClusterSettings.AllContinents);
    EXPECT_TRUE(ClusterSettings.AlarmIota);
    EXPECT_TRUE(ClusterSettings.ShowCw);
    EXPECT_TRUE(ClusterSettings.TickerDx); // all three ticker switches off
    EXPECT_EQ(ClusterSettings.RepeatMinutes, 15);
    // A byte of 255 does not count as a set flag here: the switch keeps the value it had before
    // loading.
    EXPECT_FALSE(ClusterSettings.ShowSource); // kept
    EXPECT_EQ(ClusterDisplayFonts.Names[2], "VERDANA");
    ASSERT_TRUE(ClusterSpyWords);
    // The word stays at its index 3 and does not move up over the empty ones before it.
    EXPECT_EQ(Str((*ClusterSpyWords)[3].data(), 60), "IOTA");
    // While a channel is started the settings stay.
    ClusterChannelStarted[1] = true;
    // The new record differs from the loaded one in this flag, so a load that took effect would
    // turn AllContinents off.
    WriteSetup([](TClusterSetupRec& r) { r.AllContinents = 0; });
    ClusterLoadSetup(false);
    EXPECT_TRUE(ClusterSettings.AllContinents);
}

// Calls that fill or overrun their column: the call ends at the blank after it, the comment follows.
TEST_F(ClusterParseTest, LongCallsKeepTheirCommentAndEnd) {
    ShowEverything();
    // The calls have 5, 12, 13, 14 and again 12 characters. The last row repeats a call with a
    // wider gap, so the comment has to be found after several blanks as well.
    const struct {
        const char* call;
        const char* gap;
    } cases[] = {{"OH2XX", "        "},
                 {"KH6/ON1C/QRP", " "},
                 {"VP2V/DL1ABC/P", " "},
                 {"KH6/ON1CXX/QRP", " "},
                 {"KH6/ON1C/QRP", "   "}};
    for (const auto& c : cases) {
        // All rows share one frequency and the second call returns in the last row, so without
        // this it would be taken for a repeat.
        ClusterForgetRepeats();
        const std::string line =
            std::string("DX de DL1ABC:     14025.0  ") + c.call + c.gap + "ssb pse qsl                 1234Z";
        const TClusterLineRec rec = Parse(line);
        EXPECT_EQ(rec.IsDx, 'J') << line;
        // The line record holds 11 characters of the call and the spot record 14, so
        // "KH6/ON1C/QRP" becomes "KH6/ON1C/QR" here and stays whole in the store.
        EXPECT_EQ(Str(rec.Call, 11), std::string(c.call).substr(0, 11)) << line;
        EXPECT_EQ(rec.ModeClass, 'b') << line; // the comment's keyword was read
        EXPECT_EQ(+rec.SpotTime, 45240) << line;
        const auto spots = Spots();
        ASSERT_FALSE(spots.empty());
        EXPECT_EQ(Str(spots.back().Call, 14), c.call) << line;
        EXPECT_EQ(TrimWhite(Str(spots.back().Text, 30)), "ssb pse qsl") << line;
    }
}

// The time is the "hhmmZ" at the end of the line (or before a spot's locator), nothing else.
TEST_F(ClusterParseTest, SpotTimeOnlyFromTheFinalZuluTime) {
    ShowEverything();
    // A 'Z' alone is no time, as in ZL2ABC, ZS6ZZ or QRZ, and neither is "1234Z" with text after
    // it; such lines get 0. A locator of four or six characters may follow: 2359Z gives 23 * 3600
    // + 59 * 60 = 86340.
    const struct {
        const char* line;
        int32_t time;
    } cases[] = {
        {"DX de DL1ABC:     14025.0  ZL2ABC       cq", 0},
        {"DX de DL1ABC:     14026.0  ZS6ZZ        QRZ", 0},
        {"DX de DL1ABC:     14027.0  OH2XX        cq test                        1234Z", 45240},
        {"DX de DL1ABC:     14028.0  OH2XX        cq test                        2359Z JO31", 86340},
        {"DX de DL1ABC:     14029.0  OH2XX        cq test                        2359Z IO91AB", 86340},
        {"DX de DL1ABC:     14030.0  OH2XX        cq 1234Z test", 0},
        {"TO ALL DE ZL2ABC: QRZ", 0},
        {"TO ALL DE DL1ABC: QRV at 1830Z", 66600},
    };
    for (const auto& c : cases)
        EXPECT_EQ(+Parse(c.line).SpotTime, c.time) << c.line;
}

// A spot's band is the band table's band of its frequency; none where the table has none.
TEST_F(ClusterParseTest, BandOfTheSpotFrequency) {
    ShowEverything();
    // Several rows probe band limits: 1809.0 is outside and 1810.0 inside, while 2000.0 still
    // belongs to 'a'. A blank stands for no band.
    const struct {
        const char* khz;
        char band;
    } cases[] = {{"1809.0", ' '},  {"1810.0", 'a'},  {"2000.0", 'a'},    {"3000.0", ' '},   {"5357.0", ' '},
                 {"10000.0", ' '}, {"10100.0", 'd'}, {"24000.0", ' '},   {"24890.0", 'h'},  {"50100.0", 'j'},
                 {"70000.0", 't'}, {"70600.0", ' '}, {"144300.0", 'k'},  {"146655.0", 'k'}, {"432100.0", 'l'},
                 {"472.0", ' '},   {"137.5", 'r'},   {"10368000.0", 'q'}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string line = std::string("DX de DL1ABC:     ") + c.khz + "  OH" + std::to_string(++n) +
                                 "XX        cq                   1234Z";
        const TClusterLineRec rec = Parse(line);
        // A frequency outside the table still makes a valid spot, since a missing band is no
        // reason to drop it.
        EXPECT_EQ(rec.IsDx, 'J') << line;
        EXPECT_EQ(rec.BandCode, c.band) << line;
    }
}

// A repeat is the same text from the same station; another text is new whatever it begins with.
TEST_F(ClusterParseTest, AnnouncementRepeatsAreTheSameText) {
    const struct {
        // Counted from the step before, not from the start: the steps happen at minutes 0, 2, 14,
        // 16, 17, 18 and 48. The "hello" at minute 14 is a repeat, but the one at 16 is new, so a
        // repeat does not extend the window.
        int minutesLater;
        const char* line;
        bool isNew;
    } steps[] = {
        {0, "TO ALL DE DL1ABC: hello", true},
        {2, "TO ALL DE DL1ABC: help needed on 20m", true}, // same first letters, other text
        {12, "TO ALL DE DL1ABC: hello", false},            // within the window
        {2, "TO ALL DE DL1ABC: hello", true},              // 16 minutes after the first
        {1, "TO ALL DE DL2XYZ: hello", true},              // another station
        {1, "TO ALL DE DL1ABC: test 1234Z", true},
        {30, "TO ALL DE DL1ABC: test 1234Z", false}, // a replay with its own time
    };
    size_t anns = 0;
    for (const auto& step : steps) {
        AdvanceMinutes(step.minutesLater);
        const TClusterLineRec rec = Parse(step.line);
        EXPECT_EQ(rec.IsAnn, step.isNew ? 'J' : 0) << step.line;
        if (step.isNew) ++anns;
    }
    // Repeats must leave no entry, so the store holds as many records as there were steps marked
    // new.
    EXPECT_EQ(Anns().size(), anns);
}

// The repeat state follows the store: an emptied DX page or an erased store forgets the spots.
TEST_F(ClusterParseTest, RepeatStateFollowsTheStore) {
    ShowEverything();
    EXPECT_EQ(Parse(ExampleSpot).IsDx, 'J');
    EXPECT_EQ(Parse(ExampleSpot).IsDx, 0);
    // After each of the two calls the same text is a DX spot again although the clock has not
    // moved, so the repeat state was cleared together with the stored data.
    ClusterEmptyPage(3, '0');
    EXPECT_EQ(Parse(ExampleSpot).IsDx, 'J');
    ClusterEmptyPage(1, '0');
    EXPECT_EQ(Parse(ExampleSpot).IsDx, 'J');
    EXPECT_EQ(Parse(ExampleSpot).IsDx, 0);
    // The next day starts without repeats.
    Clock.Day = 15;
    EXPECT_EQ(Parse(ExampleSpot).IsDx, 'J');
}

// Thousands of damaged lines: each is stored as one line of at most 80 characters, and nothing
// else happens (no crash, no error status, no sanitizer report).
TEST_F(ClusterParseTest, SeededMutationsEachEndInOneStoredLine) {
    ShowEverything();
    // Alarms, spy word and entity are set up so that the damaged lines also run through those
    // branches and not just through the basic parsing.
    ClusterSettings.AlarmSoundOn = ClusterSettings.AlarmEveryDx = ClusterSettings.AlarmIota = true;
    ClusterSettings.AlarmBand.fill(true);
    ClusterSettings.AlarmCw = ClusterSettings.AlarmSsb = ClusterSettings.AlarmRtty = true;
    ClusterSpyWords = std::make_unique<std::array<std::array<uint8_t, 61>, 20>>();
    PutShortStr((*ClusterSpyWords)[0].data(), 60, "DX");
    AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
    const std::vector<std::string> seeds = {
        ExampleSpot,
        "DX de DL1ABC: 14025.0  OH2XX   EU-005 IOTA  1234Z",
        "DX de DL1ABC:14025.0  OH2XX        RTTY UP 1  1234Z",
        "LEN=80 DX de DL1ABC:  7010.0  DL7XX  cq [12:34]",
        "DB0XYZ:DX de DL1ABC:     21130.0  OH2XX        cq  1234Z",
        "TO ALL DE DL1ABC: hello",
        "TO LOCAL DE DL1ABC: test",
        "WWV de W1AW <18>:   SFI=70, A=5, K=1, No Storms -> No Storms",
        "DL9XYZ DE DL1ABC: hi",
        "* (1) CONNECTED to DB0XYZ",
        "* S 1",
        "* M N",
    };
    // A fixed seed gives the same sequence of random numbers on each run, and the round in the
    // messages tells how far it got.
    std::mt19937 random(20261214u);
    int stored = 0;
    const int before = static_cast<int>(Lines().size());
    for (int round = 0; round < 3000; ++round) {
        std::string line = seeds[random() % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            // An earlier edit may have emptied the line, and a modulo by zero must be avoided.
            // Position 0 is still valid for an insert, while overwriting and erasing check for an
            // empty line themselves.
            const size_t at = line.empty() ? 0 : random() % line.size();
            switch (random() % 5) {
            case 0:
                if (!line.empty()) line[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                line.insert(at, 1, static_cast<char>(random() % 256));
                break;
            case 2:
                if (!line.empty()) line.erase(at, 1 + random() % 8);
                break;
            case 3:
                // Cuts the line to a random length from 0 to its present one; the + 1 allows the
                // full length and keeps the divisor above zero.
                line.resize(random() % (line.size() + 1));
                break;
            default:
                // Inserts one to four copies of a blank, colon, hyphen or 'Z', the characters that
                // separate the parts of a line or end its time.
                line.insert(at, std::string(1 + random() % 4, " :-Z"[random() % 4]));
                break;
            }
        }
        // About one line in 50 grows far beyond the 80 characters that a stored line can hold.
        if (random() % 50 == 0) line += std::string(300, 'Z');
        // Moves the clock now and then, so that some seeds come back within the repeat window and
        // others after it.
        if (random() % 20 == 0) AdvanceMinutes(1);
        bool alarmSeen = false;
        ClusterParseLine(line, alarmSeen, static_cast<TClusterChannel>(random() % 3));
        ASSERT_EQ(DbShellStatus, 0) << round;
        // Byte 0 of the stored text is its length.
        ASSERT_LE(ClusterLineBuffer().Line[0], 80) << round;
        ++stored;
    }
    // Even an empty or unreadable line has to be stored, and none may be split in two, so the
    // count grows by exactly one a round.
    EXPECT_EQ(static_cast<int>(Lines().size()), before + stored);
    EXPECT_LE(Sound.Played.size(), Lines().size() * 2);
}

} // namespace
