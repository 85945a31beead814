/*
 * These tests check what the cluster window shows and sends: row texts, headers and footers, the
 * text leaving the send dialog, emptying of pages and the statistics table beside the spots. Most
 * of them build a line record by hand or feed lines through the parser, then compare the resulting
 * text byte for byte. The page key runs through nearly all calls and decides which lines belong to
 * a page and how they look. The statistics tests put a zeroed project record in place of the
 * current one and switch bands, modes and tabs by writing its bytes.
 */
#include "cluster/clusterbrowser.h"
#include "cluster/clusterstat.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/records.h"
#include "tests/cluster/cluster_fixture.h"

#include <cstring>

namespace {

// Supplies finished line records, so the row tests depend on neither the parser nor the line
// store.
class ClusterBrowserTest : public TClusterTest {
protected:
    // A DX record as the parser leaves it, with the given line.
    static TClusterLineRec DxRecord(const std::string& line, const std::string& call = "OH2XX") {
        // The record is zeroed first, which leaves Alarm, AnnMark and SearchHit unset; tests
        // switch on what they need. No frequency, remark or spotter is stored here, so the row has
        // to take these from the text of the line.
        TClusterLineRec r{};
        PutShortStr(r.Line, 80, line);
        PutShortStr(r.Call, 11, call);
        PutShortStr(r.DxccPrefix, 6, "OH");
        r.IsDx = 'J';
        r.Beam = 45.3;
        r.SpotTime = 12 * 3600 + 34 * 60;
        r.Channel = 1;
        return r;
    }
};

// The first character of a row is its code, the rest are columns split by semicolons. An ordinary
// spot has code 4 on the DX page.
TEST_F(ClusterBrowserTest, SpotRowsOfTheDxAndAlarmPages) {
    const std::string twoBlanks =
        "DX de DL1ABC:     14025.0  OH2XX        cq test                        1234Z";
    // A node may leave a single blank after the colon of the spotter; the row must not differ from
    // the one with several blanks.
    const std::string oneBlank = "DX de DL1ABC: 14025.0  OH2XX        cq test                        1234Z";
    // Call padded to 11, frequency right-aligned in 11, entity in 6 and beam in 5 characters.
    // Remark and spotter are not padded.
    const std::string expected = "OH2XX      ;    14025.0;OH    ; 45.3;cq test;12:34;DL1ABC";
    EXPECT_EQ(ClusterRowText(DxRecord(twoBlanks), 3, false), "4" + expected);
    EXPECT_EQ(ClusterRowText(DxRecord(oneBlank), 3, false), "4" + expected);
    // The same alarm spot gets code 2 among the ordinary spots of page 3 and code 5 on the alarm
    // page 4.
    TClusterLineRec alarm = DxRecord(twoBlanks);
    alarm.Alarm = 'J';
    EXPECT_EQ(ClusterRowText(alarm, 3, false), "2" + expected);
    EXPECT_EQ(ClusterRowText(alarm, 4, false), "5" + expected);
    // No time and no resolved entity: five blanks each; a lower-case call is shown in capitals.
    TClusterLineRec bare = DxRecord("DX de DL1ABC:  7012.5  dl0xx  qrp", "dl0xx");
    bare.SpotTime = 0;
    bare.Beam = 0;
    PutShortStr(bare.DxccPrefix, 6, "");
    EXPECT_EQ(ClusterRowText(bare, 3, false), "4DL0XX      ;     7012.5;      ;     ;qrp;     ;DL1ABC");
    // With the source column the channel comes first.
    EXPECT_EQ(ClusterRowText(DxRecord(twoBlanks), 3, true), "4Tel1;" + expected);
}

TEST_F(ClusterBrowserTest, TextRowsCarryTheirCodeAndSource) {
    TClusterLineRec line{};
    PutShortStr(line.Line, 80, "hello there");
    line.Channel = 2;
    // The code in front is blank for plain text, 1 for a spot, 2 for a spot with alarm and 3 for
    // AnnMark 'F'. The last case sets all three marks, and the 3 wins.
    const struct {
        char IsDx, Alarm, AnnMark;
        uint16_t Key;
        bool Source;
        std::string Row;
    } cases[] = {
        {0, 0, 0, 1, true, "  hello there"},      // the Monitor page never shows the source
        {0, 0, 0, 9, true, "  hello there"},      // nor the channel monitor
        {0, 0, 0, 8, true, " Tel2; hello there"}, // the TX page of a Telnet 2 line
        {0, 0, 0, 2, false, "  hello there"},     {'J', 0, 0, 1, false, "1 hello there"},
        {'J', 'J', 0, 1, false, "2 hello there"}, {'J', 'J', 'F', 6, false, "3 hello there"},
    };
    for (const auto& c : cases) {
        line.IsDx = c.IsDx;
        line.Alarm = c.Alarm;
        line.AnnMark = c.AnnMark;
        EXPECT_EQ(ClusterRowText(line, c.Key, c.Source), c.Row) << c.Key;
    }
    line.Channel = 0;
    // Skips the code character and reads the source column: channel 0 is named TNC.
    EXPECT_EQ(ClusterRowText(line, 8, true).substr(1, 4), "TNC;");
}

// The arguments are page key, wide or narrow columns, channel, and whether the source column
// shows. Pages 8 and 4 then start with a five-character blank title for it, while the Monitor page
// ignores the setting.
TEST_F(ClusterBrowserTest, HeadersAndFooters) {
    EXPECT_EQ(ClusterBrowHeaderText(1, true, 0, true), "   Monitor");
    EXPECT_EQ(ClusterBrowHeaderText(9, true, 2, false), "   Telnet 2 - Monitor");
    EXPECT_EQ(ClusterBrowHeaderText(9, true, 0, false), "   TNC - Monitor");
    EXPECT_EQ(ClusterBrowHeaderText(7, true, 0, false), "   Suchergebnis");
    EXPECT_EQ(ClusterBrowHeaderText(8, true, 0, true), "     ;  TX");
    const std::string wide = ClusterBrowHeaderText(3, true, 0, false);
    // \xB0 is a single byte, the degree sign of the 8-bit character set these texts use; a UTF-8
    // sign would be two bytes and fail the comparison.
    EXPECT_EQ(wide, " Call           ;Freq. kHz     ;DXCC   ;Beam \xB0  ;Bemerkung" + std::string(30, ' ') +
                        ";UTC    ;DX de");
    const std::string narrow = ClusterBrowHeaderText(4, false, 0, true);
    EXPECT_EQ(narrow.substr(0, 32), "     ;Call      ;Freq. kHz  ;DXC");
    EXPECT_EQ(ClusterBrowFooterText(3, false), "  DX ");
    EXPECT_EQ(ClusterBrowFooterText(4, true), "  Alarm  (angehalten)");
    EXPECT_EQ(ClusterBrowFooterText(1, false), "");
    // From here on the texts are English, so a check of a German text has to stand above this
    // line. The spelling "stoped" is what the footer really shows and must match exactly.
    ProgLanguage = 0;
    EXPECT_EQ(ClusterBrowFooterText(2, true), "  (stoped)");
    EXPECT_EQ(ClusterBrowHeaderText(7, true, 0, false), "   Search results");
}

TEST_F(ClusterBrowserTest, FrequencyTakenOverByTheEntryWindow) {
    // The kHz figure is divided by 1000 and may have a comma as decimal sign: "3502,5" becomes
    // 3.5025 MHz. A result of 0 means that there is no frequency to take over.
    const struct {
        const char* Line;
        double MHz;
    } cases[] = {
        {"DX de DL1ABC:  14025.0  K1ABC   cq  1200Z", 14.025},
        {"DX de DL1ABC: 14025.0  K1ABC   cq  1200Z", 14.025}, // ": " with one blank
        {"DX de DL1ABC:  3502,5  K1ABC", 3.5025},
        {"DX de DL1ABC:  14025.0 K1ABC cq 1200Z", 0}, // no double blank after the frequency
        {"no spot at all", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ClusterSpotTransferMHz(c.Line), c.MHz) << c.Line;
}

TEST_F(ClusterBrowserTest, TextsAsTheSendDialogSendsThem) {
    // Telnet channels 1 and 2 get CR LF appended, the TNC on channel 0 does not. A command gets
    // ESC in front on the TNC alone: "sh/dx" goes to Telnet 2 without it, yet is remembered as
    // "sh/".
    const struct {
        std::string Typed;
        bool Command;
        TClusterChannel Channel;
        std::string Sent;
        std::string Last;
    } cases[] = {
        {"", false, 1, " \r\n", "old"}, // an empty text sends one blank
        {"", false, 0, " ", "old"},
        {"hello", false, 1, "hello\r\n", "hel"},       // LastText cut to MaxLen
        {" C DB0XYZ", true, 0, "ESC C DB0XYZ", "old"}, // a TNC command keeps LastText
        {"sh/dx", true, 2, "sh/dx\r\n", "sh/"},
    };
    for (const auto& c : cases) {
        // Set anew for each case, so an untouched LastText shows up as "old" and can't be confused
        // with what the case before left.
        std::string last = "old";
        EXPECT_EQ(ClusterTextToSend(c.Typed, c.Command, c.Channel, last, 3), c.Sent) << c.Typed;
        EXPECT_EQ(last, c.Last) << c.Typed;
    }
    EXPECT_EQ(ClusterPanelTextToSend("esc M N", 0), "ESC M N");
    // The first three letters turn into capitals even when they are part of a longer word.
    EXPECT_EQ(ClusterPanelTextToSend("Escape", 1), "ESCape\r\n");
    EXPECT_EQ(ClusterPanelTextToSend("sh/dx", 1), "sh/dx\r\n");
}

TEST_F(ClusterBrowserTest, EmptyingAPageKeepsTheLinesOfTheOthers) {
    ShowEverything();
    Parse(ExampleSpot);
    Parse("DX de DL2XYZ:     7012.0  SM5ABC       cw                             1235Z");
    Parse("hello from the node");
    Parse("To ALL de DL1ABC: good morning");
    ASSERT_EQ(Lines().size(), 4u);
    int dx = 0;
    for (const TClusterLineRec& r : Lines())
        dx += r.IsDx == 'J';
    // Makes sure that there are spots to lose; without any, the check for remaining DX marks below
    // would pass without proving a thing.
    ASSERT_EQ(dx, 2);
    EXPECT_EQ(ClusterDeletePageQuestion(3), " DX-Fenster l\xF6schen ?");
    // Emptying the DX page takes the 'J' off the spots instead of deleting them, so the count
    // stays at four.
    ClusterEmptyPage(3, '0');
    ASSERT_EQ(Lines().size(), 4u) << "the Monitor page keeps every line";
    for (const TClusterLineRec& r : Lines())
        EXPECT_NE(r.IsDx, 'J');
    // Search results are deleted outright.
    ClusterSpotFile->ReadFirst(1);
    // ReadFirst has put the first record into the shared buffer. The mark changes this copy, and
    // UpdateRecord writes it back.
    ClusterLineBuffer().SearchHit = 'J';
    ClusterSpotFile->UpdateRecord();
    ClusterEmptyPage(7, '0');
    EXPECT_EQ(Lines().size(), 3u);
    // The TX page of channel '1'.
    ClusterSpotFile->ReadFirst(1);
    ClusterLineBuffer().TncTag = '1';
    ClusterSpotFile->UpdateRecord();
    ClusterEmptyPage(8, '1');
    for (const TClusterLineRec& r : Lines())
        EXPECT_EQ(r.TncTag, '0');
    // The Monitor page shows every line, so emptying it empties the whole store.
    ClusterEmptyPage(1, '0');
    EXPECT_TRUE(Lines().empty());
}

// The statistics table: which bands and modes show, and the cells of an entity.
class ClusterStatTest : public ClusterBrowserTest {
protected:
    // A fatal failure in the base class ends just its own SetUp, hence the check before the
    // globals are replaced.
    void SetUp() override {
        ClusterBrowserTest::SetUp();
        if (HasFatalFailure()) return;
        std::memset(&Project, 0, sizeof Project);
        SavedProject = CurrentProject;
        CurrentProject = &Project;
        SavedLogbook = CurrentLogbookNumber;
        CurrentLogbookNumber = 7;
    }
    // CurrentProject points into this object, so it has to be put back before the fixture goes
    // away.
    void TearDown() override {
        CurrentProject = SavedProject;
        CurrentLogbookNumber = SavedLogbook;
        ClusterBrowserTest::TearDown();
    }
    // Addresses a setting by its byte offset in the project record, as the settings test of the
    // archive does.
    void SetByte(int offset, uint8_t value) { reinterpret_cast<uint8_t*>(&Project)[offset] = value; }

    TProjectRecord Project{};
    TProjectRecord* SavedProject = nullptr;
    int32_t SavedLogbook = 0;
};

TEST_F(ClusterStatTest, ShownBandsAndModes) {
    // Nothing switched off: every band but 1.2 cm, every mode.
    TClusterStatShown shown = ClusterStatShownColumns();
    EXPECT_EQ(shown.BandCount(), 18);
    EXPECT_FALSE(shown.Bands[0]);
    EXPECT_EQ(shown.ModeCount(), 13);
    // Every band box cleared in the settings (255 in 4839..4856, 0 in 4880): all 19 x 13 show.
    for (int b = 4839; b <= 4856; ++b)
        SetByte(b, 255);
    SetByte(4857, 255);
    shown = ClusterStatShownColumns();
    // With all 18 band bytes at 255 and 4880 at 0 no band would be left, and the table falls back
    // to showing everything. The 255 in 4857 has no effect in that case either: all 13 modes
    // remain.
    EXPECT_EQ(shown.BandCount(), 19);
    EXPECT_EQ(shown.ModeCount(), 13);
    // 1.2 cm on: it alone, and the modes as set.
    SetByte(4880, 1);
    shown = ClusterStatShownColumns();
    EXPECT_EQ(shown.BandCount(), 1);
    EXPECT_TRUE(shown.Bands[0]);
    EXPECT_EQ(shown.ModeCount(), 12);
    EXPECT_FALSE(shown.Modes[0]);
    // The tabs.
    EXPECT_FALSE(ClusterStatTabHidden(ClusterStatTabWae));
    SetByte(4871, 255);
    SetByte(4873, 1);
    EXPECT_TRUE(ClusterStatTabHidden(ClusterStatTabWae));
    EXPECT_TRUE(ClusterStatTabHidden(ClusterStatTabIota));
    EXPECT_FALSE(ClusterStatTabHidden(ClusterStatTabWaz));
    EXPECT_FALSE(ClusterStatTabHidden(ClusterStatTabDxcc));
}

TEST_F(ClusterStatTest, CellsOfTheSpottedEntity) {
    // Opens and closes the file for each record, so nothing is left open when LoadStatMatrix reads
    // it. The ASSERTs return from the lambda, not from the test.
    auto add = [](char category, const std::string& entity, char mode, char band, int worked, int confirmed) {
        ASSERT_TRUE(OpenStatisticsFile());
        StatisticsFile->ClearRecord();
        TStatRecord& r = *StatisticsBuffer;
        r.Category = category;
        PutShortStr(r.Entity, 8, entity);
        r.ModeClass = mode;
        r.Band = band;
        r.Worked = worked;
        r.Confirmed = confirmed;
        StatisticsFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseStatisticsFile();
    };
    add('X', "OH", 'a', 'e', 2, 0);  // 20 m CW worked
    add('X', "OH", 'b', 'c', 1, 1);  // 40 m SSB confirmed
    add('X', "OH", 'z', 'z', 3, 1);  // the total: no cell
    add('X', "OH", 'a', 'x', 1, 0);  // a band without a column
    add('X', "OH2", 'a', 'e', 1, 1); // another entity
    add('E', "OH", 'd', 'e', 1, 0);  // another category
    TClusterStatMatrices m{};
    // A leftover value in a matrix other than the one loaded, to show that the load clears them
    // all.
    m[4][0][0] = 9;
    // The entity is given in lower case and still finds the records stored as "OH", but not those
    // of "OH2".
    ASSERT_TRUE(LoadStatMatrix(m, 1, StatDxcc, "oh"));
    EXPECT_EQ(m[4][0][0], 0) << "every matrix is cleared";
    const int band20 = 13, band40 = 15;
    // The first index is the matrix, then band column and mode. A cell is 0 for nothing, 1 for
    // worked and 2 for confirmed: 20 m CW with two worked and none confirmed gives 1.
    EXPECT_EQ(m[0][band20][0], 1);
    EXPECT_EQ(m[0][band40][1], 2);
    int filled = 0;
    for (const auto& column : m[0])
        for (uint8_t cell : column)
            filled += cell != 0;
    // Six records went in and two cells are filled, so the total, the band without a column, the
    // other entity and the other category left no trace.
    EXPECT_EQ(filled, 2);

    // The target of a DX line on the DXCC tab; a talk line has none.
    TClusterLineRec rec = DxRecord(ExampleSpot);
    rec.BandCode = 'e';
    rec.ModeClass = 'a';
    const TClusterStatTarget t = ClusterStatTargetOf(rec, ClusterStatTabDxcc);
    EXPECT_EQ(t.Entity, "OH");
    EXPECT_EQ(t.Band, 'e');
    EXPECT_EQ(t.Mode, 'a');
    rec.IsDx = 0;
    EXPECT_TRUE(ClusterStatTargetOf(rec, ClusterStatTabDxcc).Prefix.empty());
}

} // namespace
