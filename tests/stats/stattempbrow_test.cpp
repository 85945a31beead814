// The extended statistics list and the user-defined evaluations behind it: column order and titles,
// cells, footer, the list built from the prefix table with the own prefix lists, and the definition's
// defaults.
#include "stats/stattempbrow.h"

#include "datafiles/catalogsettings.h"
#include "engine/opdate.h"
#include "stats/statuserlist.h"
#include "engine/opstring.h"
#include "tests/stats/stat_logbook_fixture.h"
#include "tests/support/prefix_records.h"

#include <array>

namespace {

using TDefinition = std::array<uint8_t, StatListRecordSize>;

// Returns a definition filled with the defaults for one category. The check is an EXPECT because
// an ASSERT cannot be used in a function that returns a value.
TDefinition NewDefinition(TStatCategory mask) {
    TDefinition d{};
    EXPECT_TRUE(UserEvaluationDefaults(d.data(), mask));
    return d;
}

class TStatTempBrowTest : public TStatLogbookTest {
protected:
    // The rows of "QVSTATT" as "entity|row text|not-valid".
    static std::vector<std::string> ListRows() {
        std::vector<std::string> rows;
        // Walks the list by key 1, so the rows come in key order. The list file has to be open,
        // and the walk ends with DbShellStatus not zero.
        for (StatListTempFile->ReadFirst(1); DbShellStatus == 0; StatListTempFile->ReadNext(1))
            rows.push_back(GetShortStr(StatListTempBuffer + 4, 8) + "|" +
                           GetShortStr(StatListTempBuffer + 13, 255) + "|" +
                           std::to_string(StatListTempBuffer[269]));
        return rows;
    }
};

TEST_F(TStatTempBrowTest, NewDefinitionHasItsDefaults) {
    TDefinition d{};
    ASSERT_TRUE(UserEvaluationDefaults(d.data(), StatDxcc));
    // Option bytes hold 255 for on and 0 for off. The bytes are addressed by plain offsets here,
    // which ties the test to the record's layout.
    for (size_t offset : {256u, 259u, 260u, 270u})
        EXPECT_EQ(d[offset], 255) << offset;
    EXPECT_EQ(d[257], 0);
    // The characters a cell shows for worked, confirmed and not worked, followed by the column
    // width of 20.
    EXPECT_EQ(d[262], 'W');
    EXPECT_EQ(d[263], 'C');
    EXPECT_EQ(d[264], '-');
    EXPECT_EQ(d[265], 20);
    EXPECT_EQ(d[269], 'N');
    EXPECT_EQ(d[55], 'X');
    EXPECT_FALSE(UserEvaluationDefaults(d.data(), StatOverview)) << "no category letter";
    EXPECT_EQ(UserEvaluationDeleteQuestion("DXCC 2024"), "Liste DXCC 2024 l\xF6schen?");
    // "Liste " and the text after the name take 15 characters, so a name of 80 characters is cut
    // to 50 and the question ends at 65.
    EXPECT_EQ(UserEvaluationDeleteQuestion(std::string(80, 'T')).size(), 65u);
    EXPECT_TRUE(StatCategoryWithoutTable(StatDok, "F"));
    EXPECT_FALSE(StatCategoryWithoutTable(StatDok, "DL"));
    EXPECT_TRUE(StatCategoryWithoutTable(StatUserLog1 << 3, ""));
}

TEST_F(TStatTempBrowTest, ColumnsFollowTheChosenOrder) {
    TDefinition d = NewDefinition(StatDxcc);
    d[SlBands + 2] = 255; // 40 m
    d[SlBands + 4] = 255; // 20 m
    d[SlModes + 0] = 255; // CW
    d[SlModes + 1] = 255; // SSB
    d[SlBandFirst] = 0;   // mode before band
    std::vector<std::string> titles;
    // The text after "=" is the band letter and the mode class, so "CW/40 m=ca" means band 'c',
    // class 'a'.
    for (const TExtendedColumn& c : ExtendedListColumns(d.data()))
        titles.push_back(TrimWhite(c.Title) + "=" + c.Band + c.ModeClass);
    EXPECT_EQ(titles, (std::vector<std::string>{"CW/40 m=ca", "CW/20 m=ea", "SSB/40 m=cb", "SSB/20 m=eb"}));
    // With the band first, the modes change fastest: the second column is 40 m SSB, where it was
    // CW on 20 m before.
    d[SlBandFirst] = 255;
    EXPECT_EQ(TrimWhite(ExtendedListColumns(d.data())[1].Title), "40 m/SSB");
    EXPECT_EQ(ExtendedListColumns(d.data())[0].Title.size(), 20u);
    // All modes together leave one column for each of the two bands, and mode class 0 stands for
    // no particular mode.
    d[SlAllModes] = 255;
    ASSERT_EQ(ExtendedListColumns(d.data()).size(), 2u);
    EXPECT_EQ(ExtendedListColumns(d.data())[0].ModeClass, 0);
}

// The arguments after the definition are the worked and confirmed counts, then the day and call of
// the first QSO. A confirmed count outranks the worked one: 3 worked and 1 confirmed show "C".
TEST_F(TStatTempBrowTest, CellsShowStatusOrFirstQso) {
    TDefinition d = NewDefinition(StatDxcc);
    d[SlListCall] = 0;
    d[SlListDate] = 0;
    EXPECT_EQ(TrimWhite(ExtendedCellText(d.data(), 3, 0, 0, "")), "W");
    EXPECT_EQ(TrimWhite(ExtendedCellText(d.data(), 3, 1, 0, "")), "C");
    EXPECT_EQ(ExtendedCellText(d.data(), 0, 0, 0, ""), CenterText("-", 20));
    d[SlListDate] = 255;
    // The missing date is filled with eight blanks, the width of "03.04.21", so the colons stay in
    // line.
    EXPECT_EQ(ExtendedCellText(d.data(), 1, 0, 0, ""), "        : ") << "no QSO found";
    EXPECT_EQ(ExtendedCellText(d.data(), 1, 0, EncodeDayNumber(3, 4, 2021), "DL1ABC"), "03.04.21: DL1ABC");
    d[SlListDate] = 0;
    d[SlListCall] = 255;
    EXPECT_EQ(ExtendedCellText(d.data(), 1, 0, 0, "DL1ABC"), "DL1ABC");
}

TEST_F(TStatTempBrowTest, DeletedEntitiesOnlyWithTheirOptionAndOwnPrefixesTakePart) {
    ASSERT_TRUE(OpenPrefixFile());
    AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO40");
    // The last argument ends the validity of Y2 in 1990, which makes it a deleted entity today,
    // although the QSO of 1989 below was made in time.
    AddPrefixRecord("Y2", "Y2", "East Germany", "14", "28", "EU", "JO50", 0, EncodeDayNumber(2, 10, 1990));
    ClosePrefixFile();
    ASSERT_TRUE(OpenOwnPrefixFile());
    // ZZ9 is entered only in the own prefix list and not in the reference table, so its row can
    // come from nowhere else.
    OwnPrefixFile->ClearRecord();
    PutShortStr(OwnPrefixBuffer->Prefix, 6, "ZZ9");
    PutShortStr(OwnPrefixBuffer->DxccPrefix, 6, "ZZ9");
    OwnPrefixFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    CloseOwnPrefixFile();
    TQso q;
    q.Qsl = "J";
    AddCounted(q);
    TQso east;
    east.Call = "Y21AB";
    east.Prefix = "Y2";
    east.Date = "01.02.1989";
    AddCounted(east);
    TQso own;
    own.Call = "ZZ9AA";
    own.Prefix = "ZZ9";
    AddCounted(own);

    TDefinition d = NewDefinition(StatDxcc);
    d[SlListCall] = d[SlListDate] = 0;
    d[SlBands + 4] = 255; // 20 m
    d[SlAllModes] = 255;
    // Both files have to be open before the list is built: the statistics are read and the
    // temporary list is written.
    ASSERT_TRUE(OpenStatListTempFile());
    ASSERT_TRUE(OpenStatisticsFile());
    BuildExtendedList(d.data(), StatDxcc, "");
    const std::vector<std::string> plain = ListRows();
    // Three entities were worked, but Y2 is held back while the option for deleted entities is
    // off.
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].substr(0, 3), "DL|");
    EXPECT_NE(plain[0].find('C'), std::string::npos);
    EXPECT_EQ(plain[1].substr(0, 4), "ZZ9|") << "own prefix list";

    d[SlDeletedDxcc] = 255;
    // The second build replaces the first list: three rows come out, not the two old ones plus
    // three.
    BuildExtendedList(d.data(), StatDxcc, "");
    const std::vector<std::string> all = ListRows();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].substr(0, 3), "Y2|");
    // The mark byte 255 flags the entity as no longer valid, and the entity column then shows a
    // minus sign before the prefix.
    EXPECT_EQ(all[1].substr(all[1].size() - 4), "|255");
    EXPECT_EQ(ExtendedEntityColumn("Y2", true), " -Y2   ");
    EXPECT_EQ(ExtendedListFooter(d.data(), StatDxcc, 3), " DXCC      gearbeitet :       3   (incl. deleted)");
    CloseStatisticsFile();

    ASSERT_TRUE(OpenPrefixFile());
    EXPECT_EQ(PrefixFile->RecordCount(), 2) << "the reference table never holds the own prefixes";
}

} // namespace
