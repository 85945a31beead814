// Macros, the input history, the spot to send and the simulated lines.
#include "cluster/clustermakro.h"

#include "engine/opstring.h"
#include "tests/cluster/cluster_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace {

using TextLines = std::vector<std::string>;

// The fixture mixes the cases on purpose: "Show DX" has no "WO:" line and so is offered on all
// three channels, "WO: telnet" has a blank after the colon, "wo:TNC" is in lower case, and "last"
// has no command below it.
const TextLines MacroFile = {
    "# my macros",   "NAME:Show DX", "sh/dx 20#13#10", "NAME:Login", "WO: telnet",    "set/name Hans",
    "NAME:Tnc only", "wo:TNC",       "ESC C DB0XX",    "NAME:Both",  "WO:TNC TELNET", "x",
    "NAME:last",
};

TEST(ClusterMacros, WoLineChoosesTheChannelsAndALastNameLineOffersNothing) {
    // Channel 0 is the TNC, 1 and 2 are Telnet. The names come back sorted, not in file order:
    // "Both" stands last but one in the file and first in the list.
    EXPECT_EQ(ClusterMacroNamesFor(MacroFile, 0), (TextLines{"Both", "Show DX", "Tnc only"}));
    EXPECT_EQ(ClusterMacroNamesFor(MacroFile, 1), (TextLines{"Both", "Login", "Show DX"}));
    EXPECT_EQ(ClusterMacroNamesFor(MacroFile, 2), (TextLines{"Both", "Login", "Show DX"}));
    EXPECT_TRUE(ClusterMacroNamesFor({}, 0).empty());
}

TEST(ClusterMacros, TelnetReplacesTheFirstEscapesAndAppendsCrLfTheTncSendsUnchanged) {
    EXPECT_EQ(ClusterMacroSendLines(MacroFile, "Show DX", 1), (TextLines{"sh/dx 20\r\n\r\n"}));
    // The macro is found although the case of its name differs. On channel 0 the escapes stay as
    // typed text and no CR LF is added.
    EXPECT_EQ(ClusterMacroSendLines(MacroFile, "show dx", 0), (TextLines{"sh/dx 20#13#10"}));
    // In the first line the second "#10" survives as text, while both "#13" and the first "#10"
    // become control characters. In the second line "#10" comes before "#13" and each is still
    // replaced where it stands. The closing CR LF is then appended to both, whatever the line
    // already ends in.
    EXPECT_EQ(ClusterMacroSendLines({"NAME:M", "a#13#10b#13#10", "c#10#13d#13"}, "M", 2),
              (TextLines{"a\r\nb\r#10\r\n", "c\n\rd\r\r\n"}))
        << "one replacement of each escape, in that order";
    // "WO:" and comment lines are no commands; the next "NAME:" ends the macro.
    EXPECT_EQ(ClusterMacroSendLines(MacroFile, "Login", 1), (TextLines{"set/name Hans\r\n"}));
    // An unknown name gives an empty list, so a caller must check the size before it takes the
    // first line.
    EXPECT_TRUE(ClusterMacroSendLines(MacroFile, "missing", 1).empty());
}

class ClusterMacroSendTest : public TClusterTest {};

TEST_F(ClusterMacroSendTest, TelnetCommandEndingInTheEscapeGoesOutWithBothLineEnds) {
    // What the link sends for the text: its CR comes behind the macro's CR LF CR LF.
    const TextLines lines = ClusterMacroSendLines({"NAME:M", "x#13#10"}, "M", 1);
    ASSERT_EQ(lines.size(), 1u);
    // The first CR LF comes from the escapes, the second is appended for Telnet, and the last CR
    // is added by ClusterSendBytes.
    EXPECT_EQ(ClusterSendBytes(lines[0]), "x\r\n\r\n\r");
    const TextLines tnc = ClusterMacroSendLines({"NAME:M", "x#13#10"}, "M", 0);
    // For the TNC the escapes are sent as seven plain characters' worth of text, "#13#10"
    // included, and ClusterSendBytes adds the single CR.
    EXPECT_EQ(ClusterSendBytes(tnc[0]), "x#13#10\r");
}

TEST(ClusterHistory, KeepsTwentyLinesNewestFirstWithoutDuplicates) {
    TextLines h;
    // An empty text counts as a line of its own and is not skipped.
    UpdateClusterTextHistory(h, "");
    EXPECT_EQ(h, (TextLines{""}));
    h.clear();
    // Fills the history to its limit, with "t20" as the newest line in front and "t1" as the
    // oldest at the end.
    for (int i = 20; i >= 1; --i)
        h.push_back("t" + std::to_string(i));
    TextLines moved = h;
    // A line that is already there moves to the front. The list stays at 20, and "t20" slides from
    // index 0 to 1, so nothing is lost at the end.
    UpdateClusterTextHistory(moved, "t3");
    ASSERT_EQ(moved.size(), 20u);
    EXPECT_EQ(moved[0], "t3");
    EXPECT_EQ(moved[1], "t20");
    EXPECT_EQ(std::count(moved.begin(), moved.end(), "t3"), 1);
    // Starts again from the untouched full list, so that this step does not depend on the move
    // above. With "new" in front, "t1" falls out and "t2" becomes the last line.
    TextLines added = h;
    UpdateClusterTextHistory(added, "new");
    ASSERT_EQ(added.size(), 20u);
    EXPECT_EQ(added[0], "new");
    EXPECT_EQ(added[19], "t2") << "the oldest line goes";
    TextLines cased = {"sh/dx"};
    UpdateClusterTextHistory(cased, "SH/DX");
    EXPECT_EQ(cased, (TextLines{"SH/DX", "sh/dx"})) << "lines compare with their case";
}

class ClusterHistoryFileTest : public TClusterTest {};

TEST_F(ClusterHistoryFileTest, RememberWritesTheFileForTheOwnerOnlyAndAnEmptyTextAsATopLine) {
    RememberClusterText("sh/dx");
    RememberClusterText("");
    // The history is read back from the file, newest first, so the empty line must survive both
    // writing and reading.
    EXPECT_EQ(LoadClusterTextHistory(), (TextLines{"", "sh/dx"}));
    struct stat st {};
    ASSERT_EQ(::stat((DataDirectory + ClusterTextFileName).c_str(), &st), 0);
    // The mask keeps just the permission bits, as st_mode also holds the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::chmod((DataDirectory + ClusterTextFileName).c_str(), 0644);
    RememberClusterText("sh/wwv");
    ASSERT_EQ(::stat((DataDirectory + ClusterTextFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "an existing file is narrowed too";
}

TEST(ClusterSpotTexts, SpotAndSimulationLines) {
    EXPECT_EQ(ClusterSpotSendText("DL9XYZ", "14025.0", "OH2XX", "up 2", "12:40"),
              "DX de DL9XYZ:  14025.0  OH2XX   up 2  12:40Z");
    // The blanks around the own call are trimmed before "_T" is appended, and an empty remark is
    // replaced by "TEST".
    EXPECT_EQ(ClusterSimulationLine(" DL9XYZ ", "14025.0", "OH2XX", "", "12:40"),
              "DX de DL9XYZ_T:  14025.0  OH2XX   TEST  12:40Z");
    // The start of the remark picks the form of the line: "ann" goes to LOCAL, "ann/full" and
    // "ann/f" to ALL, "T" and a call give a talk line, and other text passes unchanged. Frequency
    // and call are empty here, so they play no part in the choice.
    struct {
        const char* Remark;
        const char* Line;
    } const cases[] = {
        {"ann hello", "To LOCAL de DL9XYZ_T <12:40> :  hello"},
        {"ANN/FULL big news", "To ALL de DL9XYZ_T <12:40> :  big news"},
        {"ann/f x", "To ALL de DL9XYZ_T <12:40> :  x"},
        {"T DL1AB hi there", "DL1AB de DL9XYZ_T: hi there"},
        {"T DL1AB", "DL1AB de DL9XYZ_T: "},
        {"WWV de W1AW", "WWV de W1AW"},
        {"", "TEST"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClusterSimulationLine("DL9XYZ", "", "", c.Remark, "12:40"), c.Line) << c.Remark;
}

class ClusterSimulationTest : public TClusterTest {};

TEST_F(ClusterSimulationTest, ASimulatedSpotIsParsedAsReceivedOnTheTnc) {
    ShowEverything();
    // Sends the built line through the real parser, so a change to the column layout in
    // ClusterSimulationLine shows up here as a spot that is no longer recognised.
    RunClusterSimulation(ClusterSimulationLine(OwnCall, "14025.0", "OH2XX", "", "12:40"));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].IsDx, 'J');
    EXPECT_EQ(lines[0].Channel, 0);
    EXPECT_EQ(Str(lines[0].Call, 11), "OH2XX");
    const auto spots = Spots();
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(TrimWhite(Str(spots[0].Text, 30)), "TEST");
}

} // namespace
