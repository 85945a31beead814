// The DOK and DXCC matrices: counts of the overview against counts taken straight from the QSOs of a
// generated logbook, award levels, the gap marks of the DOK matrix and the marks of the DXCC matrix.
#include "stats/statmatrix.h"

#include "engine/opstring.h"
#include "tests/stats/stat_logbook_fixture.h"

#include <cstdlib>
#include <map>
#include <random>
#include <set>

namespace {

// Checks the matrix functions in two ways: small cases with the results spelled out, and a random
// logbook whose QSOs go through the upkeep and are also noted in sets kept by the test. Rows and
// columns count from 1 in selectors and function arguments but from 0 in the overview arrays, so
// row 5, column 1 is read as [0][4]. The mark lookups run while the statistics file is open; the
// overview is counted after the tests have closed it.
class TStatMatrixTest : public TStatLogbookTest {};

// The confirmed count has to exceed a level to earn it: 100 gives no text, 101 gives "DLD100", and
// 250 gives "DLD200".
TEST_F(TStatMatrixTest, AwardLevelsFollowTheConfirmedCount) {
    struct TCase {
        bool Dok;
        int Row, Column;
        int32_t Confirmed;
        const char* Expected;
    };
    // Row 12 is the "alle" row of the DXCC matrix. It earns a level in single modes too, where 40
    // m (row 3) earns one in "Mixed" but not in CW.
    const TCase cases[] = {
        {true, 5, 1, 100, ""},          {true, 5, 1, 101, "DLD100"},
        {true, 5, 5, 250, "DLD200"},    {false, 5, 5, 120, ""}, // 20 m is no award band
        {false, 3, 5, 120, "DXCC100"},                          // 40 m, "Mixed"
        {false, 3, 1, 120, ""},                                 // 40 m, CW
        {false, 12, 1, 120, "DXCC100"}, {false, 12, 4, 120, "DXCC100"},
        {false, 12, 5, 350, "DXCC300"}, {false, 12, 5, 100, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MatrixAwardLevel(c.Dok, c.Row, c.Column, c.Confirmed), c.Expected)
            << (c.Dok ? "DOK" : "DXCC") << " row " << c.Row << " column " << c.Column << " " << c.Confirmed;
    // Zero shows as a dash in both texts. The confirmed count is padded with blanks to four
    // characters, the worked count is not padded.
    EXPECT_EQ(MatrixConfirmedText(0), "-");
    EXPECT_EQ(MatrixConfirmedText(12), "  12");
    EXPECT_EQ(MatrixWorkedText(0), "-");
    EXPECT_EQ(MatrixWorkedText(37), "37");
}

TEST_F(TStatMatrixTest, SelectorsTitlesAndDistricts) {
    // The rows follow the band letters from 'a', so row 5 gives 'e'. Row 12 has no band of its own
    // and gives 'z', the letter that the total records carry.
    EXPECT_EQ(MatrixSelectorBand(true, MatrixSelector(5, 1)), 'e');
    EXPECT_EQ(MatrixSelectorBand(false, MatrixSelector(12, 3)), 'z');
    // The "alle" row leaves the band out of the title, and the third argument does not show in the
    // DXCC title.
    EXPECT_EQ(MatrixTitle(true, MatrixSelector(5, 1), "DOK"), "DOK-Matrix [CW-20m]");
    EXPECT_EQ(MatrixTitle(false, MatrixSelector(12, 5), "DOK"), "DXCC-Matrix [Mixed]");
    EXPECT_EQ(MatrixRowCaption(false, 12), "alle");
    // The district letters run from A to Z without J, which makes 25 columns: column 10 is already
    // K, column 25 is Z, and column 26 starts again at A.
    EXPECT_EQ(DokDistrictOfColumn(1), 'A');
    EXPECT_EQ(DokDistrictOfColumn(10), 'K');
    EXPECT_EQ(DokDistrictOfColumn(25), 'Z');
    EXPECT_EQ(DokDistrictOfColumn(26), 'A');
    for (const char* dok : {"A01", "Z99", "K12"})
        EXPECT_TRUE(IsRegularDok(dok)) << dok;
    // J01 fails by its letter, Z25P by its fourth character, A1 by its length and AB1 by a letter
    // where a digit is due.
    for (const char* dok : {"J01", "Z25P", "A1", "AB1", ""})
        EXPECT_FALSE(IsRegularDok(dok)) << dok;
}

// The marks are '=' for the gap number, 'o' for worked, 'x' for confirmed and a blank otherwise.
// A52 is not worked either, yet the gap mark goes to A54 alone.
TEST_F(TStatMatrixTest, DokMatrixMarksGapsWorkedAndConfirmed) {
    AddStat('O', "A53", 'a', 'e', 1, 0, "DL");
    AddStat('O', "A55", 'b', 'e', 1, 0, "DL");
    AddStat('O', "A55", 'c', 'e', 1, 1, "DL");
    AddStat('O', "B01", 'a', 'c', 1, 1, "DL");
    ASSERT_TRUE(OpenStatisticsFile());
    // In the DOK matrix column 1 is CW, column 3 Phone and column 5 Mixed; all three selectors
    // point at the 20 m row.
    const int cw20 = MatrixSelector(5, 1), phone20 = MatrixSelector(5, 3), mixed20 = MatrixSelector(5, 5);
    EXPECT_EQ(DokMatrixMark("A54", cw20), '=') << "the district's first free number, not worked";
    EXPECT_EQ(DokMatrixMark("A53", cw20), 'o');
    EXPECT_EQ(DokMatrixMark("A52", cw20), ' ');
    // A55 has an SSB record that is worked and an AM record that is confirmed. The Phone cell
    // takes both together, and one confirmed record is enough for 'x'.
    EXPECT_EQ(DokMatrixMark("A55", phone20), 'x') << "AM confirms the Phone cell";
    // No record with mode class 'z' was added, so the Mixed cell is answered from the CW record.
    EXPECT_EQ(DokMatrixMark("A53", mixed20), 'o');
    EXPECT_EQ(DokMatrixMark("B01", cw20), ' ') << "another band";
    EXPECT_EQ(DokMatrixMark("B01", MatrixSelector(3, 1)), 'x');
    CloseStatisticsFile();
    AddStat('O', "A54", 'a', 'e', 1, 0, "DL");
    ASSERT_TRUE(OpenStatisticsFile());
    EXPECT_EQ(DokMatrixMark("A54", cw20), 'o') << "once worked the gap mark gives way";
    CloseStatisticsFile();
}

TEST_F(TStatMatrixTest, DxccMatrixMarksAllBandsAndPhoneFromAm) {
    AddStat('X', "DL", 'c', 'e', 1, 0);
    AddStat('X', "DL", 'z', 'z', 1, 0);
    AddStat('X', "F", 'a', 'c', 1, 0);
    AddStat('X', "F", 'a', 'e', 1, 1);
    AddStat('X', "F", 'z', 'z', 2, 1);
    ASSERT_TRUE(OpenStatisticsFile());
    EXPECT_EQ(DxccMatrixMark("DL", MatrixSelector(5, 2)), 'o') << "AM on 20 m marks Phone";
    EXPECT_EQ(DxccMatrixMark("F", MatrixSelector(12, 1)), 'x') << "CW confirmed on some band";
    EXPECT_EQ(DxccMatrixMark("F", MatrixSelector(3, 1)), 'o');
    EXPECT_EQ(DxccMatrixMark("F", MatrixSelector(12, 5)), 'x');
    // DL has a worked total but no record in the modes of the third column, so the total alone
    // does not mark a single mode's cell.
    EXPECT_EQ(DxccMatrixMark("DL", MatrixSelector(12, 3)), ' ');
    CloseStatisticsFile();
}

TEST_F(TStatMatrixTest, EmptyCellsAndSpecialDoks) {
    AddStat('O', "A01", 'a', 'e', 2, 1, "DL");
    AddStat('O', "Z25P", 'a', 'e', 1, 1, "DL");
    AddStat('O', "A01", 'z', 'z', 2, 1, "DL");
    TMatrixOverview plain = CountMatrixOverview(true, false);
    // Cells count entities, not QSOs: A01 was worked twice on 20 m CW and gives 1. Z25P is left
    // out because the second argument is false.
    EXPECT_EQ(plain.Worked[0][4], 1);
    EXPECT_EQ(plain.Confirmed[4][4], 1);
    EXPECT_EQ(plain.Worked[1][4], 0) << "FM on 20 m: an empty cell";
    EXPECT_EQ(MatrixWorkedText(plain.Worked[1][4]), "-");
    TMatrixOverview special = CountMatrixOverview(true, true);
    EXPECT_EQ(special.Worked[0][4], 2) << "with special DOKs counted";
}

// 40 m DXCC: 120 confirmed entities give the award only in "Mixed"; the "alle" row everywhere.
TEST_F(TStatMatrixTest, HundredTwentyDxccOnFortyMetres) {
    ASSERT_TRUE(OpenStatisticsFile());
    for (int i = 0; i < 120; ++i) {
        // The four mode classes fill columns 1 to 4 with 120 entities each, and column 5 counts an
        // entity met in all four once, so it holds 120 as well.
        for (char mode : {'a', 'b', 'e', 'k'}) {
            StatisticsFile->ClearRecord();
            StatisticsBuffer->Category = 'X';
            PutShortStr(StatisticsBuffer->Entity, 8, "E" + std::to_string(100 + i));
            StatisticsBuffer->ModeClass = static_cast<uint8_t>(mode);
            StatisticsBuffer->Band = 'c';
            StatisticsBuffer->Worked = 1;
            StatisticsBuffer->Confirmed = 1;
            StatisticsFile->AddRecord();
        }
    }
    CloseStatisticsFile();
    const TMatrixOverview o = CountMatrixOverview(false, false);
    for (int column = 1; column <= 5; ++column) {
        const int32_t c40 = o.Confirmed[static_cast<size_t>(column - 1)][2];
        // No 'z' totals were written here, so the "alle" row has to be counted from the 40 m
        // records themselves.
        const int32_t cAll = o.Confirmed[static_cast<size_t>(column - 1)][11];
        EXPECT_EQ(c40, 120) << column;
        EXPECT_EQ(MatrixAwardLevel(false, 3, column, c40), column == 5 ? "DXCC100" : "") << column;
        EXPECT_EQ(MatrixAwardLevel(false, 12, column, cAll), "DXCC100") << column;
    }
}

// A generated logbook of 10,000 QSOs, counted through the upkeep: the overview equals the counts
// taken from the QSOs themselves.
TEST_F(TStatMatrixTest, OverviewCountsMatchTheQsosOfAGeneratedLogbook) {
    // The environment variable changes the size of the logbook. The last check wants more than 100
    // different DXCC entities, so a very small number makes the test fail.
    const int QsoTotal =
        std::getenv("QV_MATRIX_QSOS") != nullptr ? std::atoi(std::getenv("QV_MATRIX_QSOS")) : 10000;
    struct TBand {
        const char* Frequency;
        char Letter;
    };
    // Band 'l' lies beyond the DXCC band rows 'a' to 'k': its QSOs reach only the "alle" row
    // there, while the DOK matrix has a row for it.
    const TBand bands[] = {{"1.830", 'a'},  {"3.600", 'b'},   {"7.050", 'c'},  {"14.200", 'e'},
                           {"28.500", 'i'}, {"144.300", 'k'}, {"432.100", 'l'}};
    struct TMode {
        const char* Mode;
        char Class;
    };
    const TMode modes[] = {{"CW", 'a'}, {"SSB", 'b'}, {"AM", 'c'}, {"FM", 'd'}, {"RTTY", 'e'}, {"SSTV", 'j'}};
    // The fixed seed gives the same logbook on each run, so a failure can be repeated.
    std::mt19937 random(29);
    // Expected sets: (column 0..4, row 0..11) -> entities.
    std::map<std::pair<int, int>, std::set<std::string>> dxccWorked, dxccConfirmed, dokWorked, dokConfirmed;
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_TRUE(OpenStatisticsFile());
    // Held open across the adds; flushing each write to disk would only slow the test.
    QsoFileHandle(1, 1)->SetAutoFlush(false);
    StatisticsFile->SetAutoFlush(false);
    ProjectFile->SetAutoFlush(false); // the QSO count is written back with every add
    for (int n = 0; n < QsoTotal; ++n) {
        const TBand& band = bands[random() % std::size(bands)];
        const TMode& mode = modes[random() % std::size(modes)];
        const std::string prefix = "P" + std::to_string(random() % 150);
        const bool german = random() % 3 == 0;
        const std::string dxcc = german ? "DL" : prefix;
        // The districts run from A to H and the numbers from 01 to 40, so all generated DOKs are
        // regular ones and none drops out when special DOKs are not counted.
        const std::string dok = german ? std::string(1, static_cast<char>('A' + random() % 8)) +
                                             FormatLongPicture("@@", static_cast<int32_t>(1 + random() % 40))
                                       : std::string();
        const bool confirmed = random() % 4 == 0;
        NewQso("X" + std::to_string(n), "0" + std::to_string(1 + n % 9) + ".03.2023",
               FormatLongPicture("@@", n / 60 % 24) + ":" + FormatLongPicture("@@", n % 60) + ":00");
        SetQsoField(1, 3, 1, dxcc);
        SetQsoField(1, 16, 1, mode.Mode);
        SetQsoField(1, 18, 1, band.Frequency);
        if (!dok.empty()) SetQsoField(1, 7, 1, dok);
        if (confirmed) SetQsoField(1, 12, 1, "J");
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0) << n;
        TNewEntityCounters counters{};
        StatisticsAddQso(0, counters);

        // The sets hold an entity once however many QSOs it has, and one confirmed QSO is enough
        // to put it among the confirmed ones.
        auto note = [&](auto& worked, auto& confirmedSet, int column, int row, const std::string& e) {
            worked[{column, row}].insert(e);
            if (confirmed) confirmedSet[{column, row}].insert(e);
        };
        if (band.Letter <= 'k') {
            const int row = band.Letter - 'a';
            if (const int g = MatrixModeGroup(mode.Class); g > 0)
                note(dxccWorked, dxccConfirmed, g - 1, row, dxcc);
            // Mixed, index 4, takes the QSO on its band row even when its mode class has no group
            // of its own.
            note(dxccWorked, dxccConfirmed, 4, row, dxcc);
        }
        // The "alle" row, index 11, takes the QSO whatever its band, but here the mode class needs
        // a group even for Mixed.
        if (const int g = MatrixModeGroup(mode.Class); g > 0) {
            note(dxccWorked, dxccConfirmed, g - 1, 11, dxcc);
            note(dxccWorked, dxccConfirmed, 4, 11, dxcc);
        }
        // The DOK matrix gets no "alle" row and sorts mode classes into columns by its own rule,
        // hence MatrixColumnOfClass instead of MatrixModeGroup.
        if (!dok.empty() && band.Letter <= 'q') {
            const int row = band.Letter - 'a';
            if (const int c = MatrixColumnOfClass(true, mode.Class); c > 0)
                note(dokWorked, dokConfirmed, c - 1, row, dok);
            note(dokWorked, dokConfirmed, 4, row, dok);
        }
    }
    // The project file stays open after this test, so its flushing is switched on again; the other
    // two files are closed here.
    ProjectFile->SetAutoFlush(true);
    CloseStatisticsFile();
    CloseLogbookQsoFile();

    const TMatrixOverview dxcc = CountMatrixOverview(false, true);
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < DxccMatrixRows; ++row) {
            const auto c = static_cast<size_t>(column), r = static_cast<size_t>(row);
            // A cell that no QSO reached has no entry in the map; operator[] then creates an empty
            // set, and the comparison is against 0.
            EXPECT_EQ(dxcc.Worked[c][r], static_cast<int32_t>(dxccWorked[{column, row}].size()))
                << "DXCC worked column " << column + 1 << " row " << row + 1;
            EXPECT_EQ(dxcc.Confirmed[c][r], static_cast<int32_t>(dxccConfirmed[{column, row}].size()))
                << "DXCC confirmed column " << column + 1 << " row " << row + 1;
        }
    const TMatrixOverview dok = CountMatrixOverview(true, false);
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < DokMatrixRows; ++row) {
            const auto c = static_cast<size_t>(column), r = static_cast<size_t>(row);
            EXPECT_EQ(dok.Worked[c][r], static_cast<int32_t>(dokWorked[{column, row}].size()))
                << "DOK worked column " << column + 1 << " row " << row + 1;
            EXPECT_EQ(dok.Confirmed[c][r], static_cast<int32_t>(dokConfirmed[{column, row}].size()))
                << "DOK confirmed column " << column + 1 << " row " << row + 1;
        }
    // Keeps the comparison from passing on two empty results. DL and P0 to P149 make 151 possible
    // entities.
    EXPECT_GT(dxcc.Worked[4][11], 100);
}

} // namespace
