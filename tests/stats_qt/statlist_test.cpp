// The standard statistics list over a logbook whose QSOs went in through the add path: rows of all
// entities and of one entity, the one-list rule, the table flag and Esc.
#include "stats/statlist.h"

#include "components/kdbrowprint.h"
#include "datafiles/catalogreference.h"
#include "engine/dbfile.h"
#include "platform/vcl/keys.h"
#include "tests/stats/stat_logbook_fixture.h"

namespace {

class TStatListTest : public TStatLogbookTest {
protected:
    // Joins the cells of each data row, each followed by "|", so a row reads like "DL|2|". Fixed
    // rows and columns are skipped, and a row made of nothing but separators is an empty grid line
    // and is dropped, so that size() gives the number of records shown.
    static std::vector<std::string> Rows(TStatistikBrow& w) {
        std::vector<std::string> rows;
        TStringGrid& g = w.Brow.Grid;
        for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
            std::string row;
            for (int c = g.FixedCols(); c < g.ColCount(); ++c)
                row += g.Cells(c, r) + "|";
            if (row.find_first_not_of('|') != std::string::npos) rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(TStatListTest, AllEntitiesListShowsTotalsOnlyAndSkipsBlankAndDashEntities) {
    // The third character decides about the QSL: DL1AA has '1' and is confirmed, DL2BB and F5CC
    // are not. This gives DL two QSOs with one confirmation, and F a single one without.
    for (const char* call : {"DL1AA", "DL2BB", "F5CC"}) {
        TQso q;
        q.Call = call;
        q.Prefix = call[0] == 'F' ? "F" : "DL";
        q.Qsl = call[2] == '1' ? "J" : "";
        AddCounted(q);
    }
    // Written straight into the statistics as a total, mode and band both 'z', because that is the
    // kind of record this list shows. If it were a mode/band record, it would be missing for
    // another reason than its dash.
    AddStat('X', "-XX", 'z', 'z', 1, 0);
    TStatistikBrow w(255, StatDxcc, "", 'z', 'z', false);
    ASSERT_TRUE(w.Opened());
    EXPECT_EQ(w.Caption(), "DXCC-Auswertung");
    EXPECT_EQ(w.btnKurzlang.Caption(), "aktuelles DXCC");
    const std::vector<std::string> rows = Rows(w);
    ASSERT_EQ(rows.size(), 2u) << "one total per entity";
    EXPECT_NE(rows[0].find("DL"), std::string::npos);
    // The separator after the digit ties the match to the end of a cell, here DL's worked count of
    // 2.
    EXPECT_NE(rows[0].find("2|"), std::string::npos);
    EXPECT_NE(rows[1].find("F"), std::string::npos);
    for (const std::string& r : rows) {
        EXPECT_EQ(r.find("SSB"), std::string::npos) << "no mode/band records: " << r;
        EXPECT_EQ(r.find("-XX"), std::string::npos);
    }
    // The current entity: its total and its mode/band record.
    w.btnKurzlangClick(&w);
    EXPECT_EQ(w.CurrentOnly(), 1);
    EXPECT_EQ(w.btnKurzlang.Caption(), "alle DXCC");
    const std::vector<std::string> own = Rows(w);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0].find("SSB"), std::string::npos);
    EXPECT_NE(own[0].find("20m"), std::string::npos);
}

// Works on a record filled by hand, without any QSO. The expected start " DL;A01" has seven
// characters, hence substr(0, 7): the prefix comes before the DOK because the same DOK name can
// occur under several prefixes.
TEST_F(TStatListTest, RowsOfADokListCarryThePrefix) {
    TStatRecord r{};
    r.Category = 'O';
    PutShortStr(r.Entity, 8, "A01");
    PutShortStr(r.DxccPrefix, 6, "DL");
    r.ModeClass = 'a';
    r.Band = 'c';
    r.Worked = 3;
    r.Confirmed = 1;
    EXPECT_EQ(StatListRowText(r, StatDok, true, false).substr(0, 7), " DL;A01");
    EXPECT_EQ(StatModeClassText('m'), "PACKET");
    EXPECT_EQ(StatBandText('t'), "");
    std::string low, high;
    // The bounds are built like the key: the category 'O', the prefix padded to six characters,
    // "zz" for mode and band of a total, then the entity from "0" up to "zzzzzz". Reading between
    // them gives the totals of DL's DOKs and no mode/band records.
    StatListAllRange(StatDok, "DL", low, high);
    EXPECT_EQ(low, "ODL    zz0");
    EXPECT_EQ(high, "ODL    zzzzzzzz");
}

TEST_F(TStatListTest, SecondListDoesNothingAndEscAsks) {
    TQso q;
    AddCounted(q);
    bool nestedOpened = false;
    // The list is modal, so everything to be checked while it is open goes into this callback. It
    // has to be registered before ShowStatisticsList is called below, which doesn't return until
    // the list is closed.
    Responder.AnswerModal(mrOk, [&] {
        ASSERT_NE(CurrentStatisticsList, nullptr);
        // A second list while this one is open: no window, no question.
        ShowStatisticsList(255, StatCqZone, "", "", 'z', 'z', false);
        // The first list is itself one entry in Shown(), so a nested window would make it two.
        nestedOpened = Responder.Shown().size() > 1;
        uint16_t key = VK_ESCAPE;
        // The answer must be waiting before the key is sent, because the question is asked and
        // answered within FormKeyDown. Answering no leaves ModalResult at 0 and the list stays
        // open.
        Responder.AnswerButton("&Nein");
        CurrentStatisticsList->FormKeyDown(CurrentStatisticsList, key, 0);
        EXPECT_EQ(CurrentStatisticsList->ModalResult(), 0);
    });
    ShowStatisticsList(255, StatDxcc, "DL", "", 'b', 'e', true);
    EXPECT_FALSE(nestedOpened);
    EXPECT_EQ(CurrentStatisticsList, nullptr);
    // One text in total: the question after Esc, and none from the refused second list. The
    // literal is split after \xDF because the following "e" would otherwise be read as another hex
    // digit.
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Statistikliste schlie\xDF"
                                                          "en?"});
}

// With the last argument true the list has no table button, and entering the grid narrows it to
// the current entity without a click.
TEST_F(TStatListTest, TableFlagSwitchesToTheCurrentEntity) {
    TQso q;
    AddCounted(q);
    TStatistikBrow w(255, StatDxcc, "", 'z', 'z', true);
    EXPECT_FALSE(w.btnTabelle.Visible());
    w.BrowBrowEnter();
    EXPECT_EQ(w.CurrentOnly(), 1);
}

} // namespace

namespace {

// Checks what the list hands over for printing: names and caption, and the key range that limits
// the records. The range must follow the list when it switches between all entities and the
// current one, since each view runs on its own key.
TEST_F(TStatListTest, PrintDescriptionCoversTheCurrentEntity) {
    for (const char* call : {"DL1AA", "F5CC"}) {
        TQso q;
        q.Call = call;
        q.Prefix = call[0] == 'F' ? "F" : "DL";
        AddCounted(q);
    }
    TStatistikBrow w(255, StatDxcc, "", 'z', 'z', false);
    ASSERT_TRUE(w.Opened());
    TListPrintRange range;
    std::string title;
    ASSERT_TRUE(StatListPrintInfo(range, title, w.Brow, StatDxcc));
    EXPECT_EQ(range.ListName, "STATIST");
    EXPECT_EQ(title, StatCategoryCaption(StatDxcc, 0));
    EXPECT_EQ(range.Caption, title);
    EXPECT_EQ(range.PadLength, 8);
    // The range points into the file's record buffer and holds no copy, so the value seen through
    // it is that of the record read last.
    EXPECT_EQ(range.ValuePtr, static_cast<const void*>(StatisticsBuffer->Entity));
    // The key prefix: the all-entities list runs on key 3, whose first 3 characters count.
    ASSERT_EQ(w.Brow.GetKeyNr(), 3);
    std::string key;
    StatisticsFile->BuildKey(3, key);
    // Start and end are the same prefix, which limits the printout to records whose key begins
    // with these three characters.
    EXPECT_EQ(range.StartPrefix, key.substr(0, 3));
    EXPECT_EQ(range.EndPrefix, range.StartPrefix);
    // The current entity's list runs on another key: 9 characters of it.
    w.btnKurzlangClick(&w);
    ASSERT_NE(w.Brow.GetKeyNr(), 3);
    ASSERT_TRUE(StatListPrintInfo(range, title, w.Brow, StatDxcc));
    // Builds the key for the number the list uses now. With key 3 still in use here, the nine
    // characters would come from a different field order.
    StatisticsFile->BuildKey(w.Brow.GetKeyNr(), key);
    EXPECT_EQ(range.StartPrefix, key.substr(0, 9));
    // US counties name their column.
    ASSERT_TRUE(StatListPrintInfo(range, title, w.Brow, StatUsCounty));
    EXPECT_EQ(title, StatCategoryCaption(StatUsCounty, 0) + "-Kennzeichen");
}

} // namespace
