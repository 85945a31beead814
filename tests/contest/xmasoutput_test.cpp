// The Christmas contest outputs: cover sheet, E-Log list, STF and ADIF byte for byte against small
// fixtures, and the printed list's pages.
#include "contest/xmasoutput.h"
#include "tests/contest/contestoutput_fixture.h"

#include <gtest/gtest.h>

namespace {

// Prepares German texts and a small log for the Christmas exports. ChristmasLog writes header and
// records straight into the files, Output runs one export into a string, and each test compares
// that string with a fixture or searches it.
class TXmasOutputTest : public TContestOutputTest {
protected:
    void SetUp() override {
        TContestOutputTest::SetUp();
        // A failed ASSERT in the base class ends only its own SetUp, so this one has to stop by
        // itself.
        if (HasFatalFailure()) return;
        ProgLanguage = 1;
    }
    void TearDown() override {
        // ProgLanguage is global and outlives the test object, so it is restored here whatever a
        // test or an export did to it.
        ProgLanguage = 1;
        TContestOutputTest::TearDown();
    }

    // A Christmas log of two bands with a band change, a long call and a QSO without exchange.
    void ChristmasLog(uint8_t category) {
        NewLog('X', category);
        TContestHeaderRec& h = ContestHeaderRec();
        SetFieldStr(h.LogName, "Weihnachten 2005");
        h.DateFrom = EncodeDayNumber(26, 12, 2005);
        // The totals are set by hand and not counted from the records below. The parts add up
        // within each band: 2 + 1 + 2 = 5 multipliers on 80 m and 1 + 1 = 2 on 40 m.
        h.BandQsos[0] = 3;
        h.BandQsos[1] = 1;
        h.BandPoints[0] = 3;
        h.BandPoints[1] = 1;
        h.BandMults[0] = 5;
        h.BandMults[1] = 2;
        h.BandMultName1[0] = 2;
        h.BandMultName1[1] = 1;
        h.BandOfficialCodes[0] = 1;
        h.BandMultName2[0] = 2;
        h.BandMultName2[1] = 1;
        TQso q;
        q.Day = 26;
        q.Month = 12;
        q.Year = 2005;
        q.Hour = 8;
        q.Minute = 31;
        q.Call = "DK2XY";
        q.Sent = "599001";
        q.Rcvd = "579B01";
        q.Dok = "B01";
        q.Mult1 = "DK2";
        q.Mult3 = "B01";
        q.DxccPrefix = "DL";
        q.NameQth = "Hans;Berlin";
        // This value has no exact float form, so any text made from it depends on how it is
        // rounded.
        q.Frequency = 3.5605f;
        q.QslSent = 'J';
        AddQso(q);
        // SetPrefix changes the current record, so it must come directly after the AddQso it
        // belongs to.
        SetPrefix("DK2");
        AddQso(TQso{.Call = "", .Band = 'b', .Mode = "", .Sent = "", .Rcvd = "", .QsyBand = 'c'});
        // Starting from a fresh TQso keeps the frequency, QSL mark and multipliers of the previous
        // QSO out of the next one.
        q = TQso{};
        q.Day = 26;
        q.Month = 12;
        q.Year = 2005;
        q.Hour = 8;
        q.Minute = 40;
        // Twelve characters, two more than the list has room for.
        q.Call = "DL1ABCDEFGHI";
        q.Band = 'c';
        q.Mode = "SSB";
        q.Sent = "59 002";
        // The blank after 59 fills the place of the third digit, so the exchange starts at the
        // fourth character as it does after 599.
        q.Rcvd = "59 DVKAB";
        q.Dok = "DVKAB";
        q.Mult3 = "DVKAB";
        q.Serial = 2;
        AddQso(q);
        q = TQso{};
        q.Call = "F5XYZ";
        q.Serial = 3;
        q.Sent = "599003";
        q.Rcvd = "";
        q.NoDate = true;
        q.NoTime = true;
        AddQso(q);
        q = TQso{};
        q.Day = 26;
        q.Month = 12;
        q.Year = 2005;
        q.Hour = 10;
        q.Minute = 59;
        q.Call = "DL3ZZ";
        q.Serial = 4;
        q.Sent = "599004";
        q.Rcvd = "599DVK";
        q.Dok = "DVK";
        q.Mult1 = "DL3";
        q.Mult3 = "DVK";
        AddQso(q);
        SetPrefix("DL3");
    }

    // The prefix of the QSO just added.
    void SetPrefix(const std::string& prefix) {
        SetFieldStr(ContestQsoRec().Prefix, prefix);
        ContestLogFile->UpdateRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }

    // gtest's ASSERT macros cannot be used in a function that returns a value, so a true result is
    // recorded as a failure and the text is still returned.
    std::string Output(uint8_t kind) {
        std::string text;
        EXPECT_FALSE(ExportXmasLog(kind, &text, nullptr, 1, 1.0L, 1));
        return text;
    }
};

} // namespace

// The three exports come from the same log. The searches after each comparison name the details
// that matter, so they still fail if a fixture is regenerated with wrong content.
TEST_F(TXmasOutputTest, ELogListStfAndAdifMatchTheFixtures) {
    ChristmasLog(4);
    const std::string list = Output(XmasListELog);
    EXPECT_EQ(list, Fixture("xmas_list.all"));
    // The long call is cut to 10 in the list but whole in STF and ADIF.
    EXPECT_NE(list.find("DL1ABCDEFG "), std::string::npos);
    EXPECT_EQ(list.find("DL1ABCDEFGHI"), std::string::npos);
    // The band-change record lies between the first two QSOs in the file but must leave no line in
    // the list.
    EXPECT_EQ(list.find("QSY"), std::string::npos);
    const std::string stf = Output(XmasListStf);
    EXPECT_EQ(stf, Fixture("xmas.stf"));
    EXPECT_NE(stf.find("DL1ABCDEFGHI"), std::string::npos);
    EXPECT_NE(stf.find(" -     0  -       "), std::string::npos);
    const std::string adif = Output(XmasListAdif);
    EXPECT_EQ(adif, Fixture("xmas.adi"));
    // The number in an ADIF tag is the length of the data after it, so it must be 12 for the whole
    // call.
    EXPECT_NE(adif.find("<CALL:12>DL1ABCDEFGHI "), std::string::npos);
    EXPECT_NE(adif.find("<PREFIX:3>DK2 "), std::string::npos);
    EXPECT_NE(adif.find("<DOK:5>DVKAB "), std::string::npos);
}

// Only the category differs between the two sheets. ProgLanguage stays 1, so it is category 6,
// printed as the sixth letter f, that switches the sheet to English.
TEST_F(TXmasOutputTest, CoverSheetGermanAndForCategoryFEnglish) {
    ChristmasLog(4);
    std::string german;
    EXPECT_FALSE(WriteXmasSummary(&german, nullptr, 1, 1.0L, 1));
    EXPECT_EQ(german, Fixture("xmas_cover_de.sum"));

    ContestHeaderRec().Category = 6;
    std::string english;
    EXPECT_FALSE(WriteXmasSummary(&english, nullptr, 1, 1.0L, 1));
    EXPECT_EQ(english, Fixture("xmas_cover_en.sum"));
    EXPECT_NE(english.find("Category: f"), std::string::npos);
}

// The log has no QSOs; the line comes from the header alone. Points and multipliers are each added
// over the bands before multiplying: (1000 + 250) x (60 + 35) = 118750. Multiplying band by band
// would give 68750.
TEST_F(TXmasOutputTest, FinalScoreLine) {
    NewLog('X', 1);
    TContestHeaderRec& h = ContestHeaderRec();
    h.BandPoints[0] = 1000;
    h.BandPoints[1] = 250;
    h.BandMults[0] = 60;
    h.BandMults[1] = 35;
    std::string text;
    WriteXmasSummary(&text, nullptr, 1, 1.0L, 1);
    EXPECT_NE(text.find("\r\n          Endergebnis:  1250 Punkte x 95 Multi = 118750 Punkte\r\n"),
              std::string::npos);
}

TEST_F(TXmasOutputTest, PrintedListRepeatsItsHeaderOnEveryPage) {
    ChristmasLog(1);
    // Resolution 254 puts the header at y = 100; with lines of 10 a page of 160 holds the header and
    // three more lines.
    TRecordingPrinter printer(160);
    // The printer replaces the text target here. The 20 is the left edge, which comes back as X of
    // the first text.
    EXPECT_FALSE(ExportXmasLog(XmasListPrinted, nullptr, &printer, 20, 254.0L, 10));
    const std::vector<std::string> page1 = printer.TextsOf(1);
    ASSERT_GE(page1.size(), 3u);
    EXPECT_EQ(page1[0], PadStr("DARC-WEIHNACHTSWETTBEWERB    CALL:  DL1ABC", 77) + "Page :   1");
    EXPECT_TRUE(printer.Texts[0].Bold);
    EXPECT_EQ(printer.Texts[0].Y, 100);
    EXPECT_EQ(printer.Texts[0].X, 20);
    const std::vector<std::string> page2 = printer.TextsOf(2);
    // Without this check an empty second page would make page2[0] read past the end of the vector.
    ASSERT_FALSE(page2.empty());
    EXPECT_EQ(page2[0], PadStr("DARC-WEIHNACHTSWETTBEWERB    CALL:  DL1ABC", 77) + "Page :   2");
    EXPECT_GE(printer.Page, 3);
}
