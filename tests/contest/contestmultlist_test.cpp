// The check lists of a general contest log: the band list file byte for byte and on the printer, and
// the multiplier check list's DOK and DXCC rows.
#include "contest/contestmultlist.h"
#include "tests/contest/contestoutput_fixture.h"

namespace {

// Builds a contest log through the real QSO file and compares the output of the band list and
// multiplier list writers with complete expected texts. NewLog has to run first, since the helpers
// add and update records in the open QSO file. AddMultLog then stores the shared set of QSOs, and
// MultList runs the writer on a recording printer and hands back the drawn texts. The definition
// passed to the writer decides which parts appear, so one log serves several variants.
class TContestListsTest : public TContestOutputTest {
protected:
    static TContestDefinition DokMultDefinition() {
        TContestDefinition d = DokDefinition();
        d.Mult1Name = "DOK";
        d.MultFlags.set(4);
        return d;
    }

    void AddMultQso(const std::string& call, char band, const std::string& dok, const std::string& dxcc,
                    const std::string& continent, int32_t serial) {
        TQso q;
        q.Call = call;
        q.Band = band;
        q.Dok = dok;
        q.DxccPrefix = dxcc;
        q.Serial = serial;
        q.Minute = serial;
        AddQso(q);
        // TQso has no continent, so the stored record is fetched again by the number it got on
        // adding, changed in the buffer and written back.
        ContestLogFile->ReadFind(4, LongToKey5(ContestQsoRec().QsoNumber));
        SetFieldStr(ContestQsoRec().Continent, continent);
        ContestLogFile->UpdateRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }

    void AddMultLog() {
        AddMultQso("DL1AA", 'b', "A01", "DL", "EU", 1);
        AddMultQso("DL2BB", 'c', "A01", "DL", "EU", 2);
        // DL3CC repeats A01 on 80 m after DL1AA and so must not show up in the list.
        AddMultQso("DL3CC", 'b', "A01", "DL", "EU", 3);
        AddMultQso("DL4DD", 'b', "B02", "DL", "EU", 4);
        AddMultQso("F5EE", 'b', "", "F", "EU", 5);
        AddMultQso("W1FF", 'c', "", "K", "NA", 6);
        AddMultQso("DL5GG", 0, "C03", "DL", "EU", 7); // no band: skipped
        // Band keeps its default 'b', so if this band change entry were counted, a row Z99 would
        // appear.
        TQso qsy;
        qsy.QsyBand = 'c';
        qsy.Dok = "Z99";
        AddQso(qsy);
    }

    static std::string Row(const std::string& key, const std::string& b, const std::string& c) {
        return PadStr(key, 8) + PadStr(b, 13) + PadStr(c, 13);
    }

    std::vector<std::string> MultList(const TContestDefinition& d) {
        // The height is large enough to keep the list on page 1, the one page that is read back.
        TRecordingPrinter printer(100000);
        EXPECT_FALSE(WriteStdMultList(printer, 10, 10, d, 254.0L));
        return printer.TextsOf(1);
    }
};

} // namespace

TEST_F(TContestListsTest, BandListFileHasASectionForEveryBand) {
    NewLog('T');
    TQso a;
    a.Call = "DL1ABC";
    a.Sent = "599V01";
    a.Rcvd = "599B01";
    a.Mult1 = "B01";
    AddQso(a);
    TQso qsy;
    qsy.QsyBand = 'c';
    qsy.Serial = 0;
    AddQso(qsy);
    TQso b;
    b.Call = "DF2XX";
    b.Minute = 10;
    b.Mode = "SSB";
    b.Sent = "59V01";
    b.Rcvd = "59A12";
    b.Mult1 = "A12";
    b.Points = 12;
    b.Serial = 2;
    AddQso(b);
    std::string text;
    // Both QSOs are on 80 m, so the 40 m section has no QSO to list.
    EXPECT_FALSE(WriteStdBandList(&text, nullptr, 1, 1, 1.0L, DokMultDefinition()));
    EXPECT_EQ(text, Fixture("bandlist_two_bands.bnd"));
}

TEST_F(TContestListsTest, PrintedBandListRepeatsItsHeaderAfterAPageBreak) {
    NewLog('T');
    for (int32_t i = 1; i <= 10; ++i) {
        TQso q;
        q.Call = "DL" + std::to_string(i) + "AA";
        q.Serial = i;
        AddQso(q);
    }
    TRecordingPrinter printer(200);
    TContestDefinition d = DokDefinition();
    // Ten QSOs on 'b' and none on the other three bands still have to give four section titles.
    d.Bands = "bckl";
    EXPECT_FALSE(WriteStdBandList(nullptr, &printer, 10, 10, 254.0L, d));
    ASSERT_GE(printer.Page, 3);
    int sections = 0;
    for (int page = 1; page <= printer.Page; ++page) {
        const std::vector<std::string> texts = printer.TextsOf(page);
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0],
                  PadStr("Testcontest 2005  Band List   DL1ABC", 65) + "Page :   " + std::to_string(page));
        // The page header begins with the contest name, so this prefix counts section titles only.
        for (const std::string& t : texts)
            if (t.rfind("Band List   DL1ABC   ", 0) == 0) ++sections;
    }
    EXPECT_EQ(sections, 4);
    // A text is taken as 10 high, so 190 is the lowest position allowed on a page of 200.
    for (const TRecordingPrinter::TText& t : printer.Texts)
        EXPECT_LE(t.Y + 10, 200) << t.Text;
}

TEST_F(TContestListsTest, MultListShowsTheFirstCallPerBandOfEachDokAndDxccGroup) {
    NewLog('T');
    AddMultLog();
    TContestDefinition d = DokMultDefinition();
    d.MultFlags.set(2);
    const std::vector<std::string> texts = MultList(d);
    const std::vector<std::string> expected = {
        PadStr("Testcontest 2005 Multiplier Check List   DL1ABC", 65) + "Page :   1",
        PadStr("Multi", 8) + PadStr("80 m", 13) + PadStr("40 m", 13),
        " ",
        // DOKs: the QSOs without DOK first, under a blank label.
        Row("", "F5EE", "W1FF"),
        Row("A01", "DL1AA", "DL2BB"),
        Row("B02", "DL4DD", ""),
        // DXCC: "DL" opens no row of its own, so it fills the blank row.
        Row("", "DL1AA", "DL2BB"),
        Row("F", "F5EE", ""),
        Row("K", "", "W1FF"),
    };
    EXPECT_EQ(texts, expected);
}

TEST_F(TContestListsTest, MultListVariantsOfTheDxccPart) {
    NewLog('T');
    AddMultLog();
    TContestDefinition d;
    d.ContestName = "Testcontest 2005";
    d.Bands = "bc";
    d.MultFlags.set(2);
    // Europe only: the American QSO opens no row and lands in the row current at that point.
    d.MultFlags.set(9);
    std::vector<std::string> texts = MultList(d);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[3], Row("", "DL1AA", "DL2BB"));
    EXPECT_EQ(texts[4], Row("F", "F5EE", "W1FF"));

    // With element 3 "DL" is a multiplier of its own.
    d.MultFlags.reset(9);
    d.MultFlags.set(3);
    texts = MultList(d);
    // Three heading texts plus the rows DL, F and K make six.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[3], Row("DL", "DL1AA", "DL2BB"));

    // Without DOK and DXCC multipliers only the page header.
    d.MultFlags.reset();
    d.MultFlags.set(5);
    EXPECT_EQ(MultList(d).size(), 3u);
}
