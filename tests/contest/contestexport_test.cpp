// The QSO-list writer of the general contests: ADIF, STF, the E-Log list, Cabrillo and the printed
// list, checked byte for byte against small fixtures made from the documented layouts.
#include "contest/contestexport.h"
#include "contest/contestcover.h"
#include "contest/contestedition.h"
#include "tests/contest/contestoutput_fixture.h"
#include "tests/support/scripted_responder.h"

#include <algorithm>

namespace {

// Puts QSOs into a contest log, has WriteStdQsoList write them as one of the list kinds and
// compares the text with a fixture or with single lines. AddTwoQsos supplies a timed QSO, a band
// change and an untimed QSO, and Write returns the finished file text. Totals are not counted from
// the QSOs but read from stored counters, so tests that need them set them by hand. NewLog comes
// first, and the answer to an expected question must be queued before Write.
class TContestExportTest : public TContestOutputTest {
protected:
    // Two QSOs and a band change: 80 m CW at 14:05, 70 cm packet without time at 432.2 MHz.
    void AddTwoQsos(const std::string& secondCall = "DK0XYZ",
                    const std::string& secondNameQth = "Uwe;Essen") {
        // Fields not set here keep the defaults of TQso, which the list lines of a later test
        // show: 19.03.05, 14:05, 80 m, CW and one point.
        TQso a;
        a.Call = "DL1ABC";
        a.Sent = "599V01";
        a.Rcvd = "599B01";
        a.Dok = "B01";
        a.Mult1 = "B01";
        a.DxccPrefix = "DL";
        a.QslSent = 'N';
        a.NameQth = "Hans;Berlin";
        AddQso(a);
        // A record with an empty call and a QsyBand marks the change to 70 cm; it is not a QSO,
        // and the ADIF list has no line for it.
        TQso qsy;
        qsy.Call = "";
        qsy.QsyBand = 'l';
        qsy.Serial = 0;
        AddQso(qsy);
        TQso b;
        b.Call = secondCall;
        b.Band = 'l';
        b.Mode = "PR";
        b.NoTime = true;
        b.Frequency = 432.2f;
        b.Sent = "599V01";
        b.Rcvd = "579A12";
        b.Points = 12;
        b.Serial = 2;
        b.Dok = "A12";
        b.Mult1 = "A12";
        b.Locator = "JO31AB";
        b.NameQth = secondNameQth;
        b.QslSent = 'J';
        b.QslRcvd = 'j';
        AddQso(b);
    }

    // A string and no printer select the file form. False means that the list is complete; a
    // refused or impossible list returns true.
    std::string Write(uint8_t kind, const TContestDefinition& definition) {
        std::string text;
        EXPECT_FALSE(WriteStdQsoList(kind, &text, nullptr, 1, 1, 1.0L, definition));
        return text;
    }
};

} // namespace

TEST_F(TContestExportTest, AdifWritesHeaderAndOneLinePerQsoWithWholeExchanges) {
    NewLog('T');
    AddTwoQsos();
    // "No" keeps the whole exchange, so "599V01" is written in full.
    Responder.AnswerButton("&Nein");
    EXPECT_EQ(Write(QsoListAdif, DokDefinition()), Fixture("adif_whole.adi"));
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Von der Kontrollnummer nur RS(T) exportieren?");
}

TEST_F(TContestExportTest, AdifReportsOnlyOnYesAndAlwaysForCodeA) {
    NewLog('T');
    AddTwoQsos();
    // "Yes" cuts each exchange to its report: "599V01" becomes "599" and "579A12" becomes "579".
    Responder.AnswerButton("&Ja");
    std::vector<std::string> lines = Lines(Write(QsoListAdif, DokDefinition()));
    // Two header lines and two QSOs, so the QSOs stand at index 2 and 3.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[2].find(" <RST_SENT:3>599 <RST_RCVD:3>599 <BAND:3>80m "), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find(" <RST_SENT:3>599 <RST_RCVD:3>579 <BAND:4>70cm "), std::string::npos) << lines[3];

    // Code 'A' asks nothing (an unexpected question would fail the test) and names the district.
    ContestHeaderRec().ContestCode = 'A';
    TContestDefinition area = DokDefinition();
    // With this flag the value B01 is written as LDK and AREA in place of DOK. The reports are cut
    // without a question.
    area.MultFlags.set(8);
    lines = Lines(Write(QsoListAdif, area));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[2].find("<RST_SENT:3>599 <RST_RCVD:3>599 <LDK:3>B01 <BAND:3>80m"), std::string::npos)
        << lines[2];
    EXPECT_NE(lines[2].find(" <AREA:3>B01 "), std::string::npos) << lines[2];
    EXPECT_EQ(lines[2].find("<DOK:"), std::string::npos);
}

TEST_F(TContestExportTest, AdifTwoCallModeCarriesTheWorkedCall) {
    NewLog('T');
    TQso q;
    q.Call = "DL1ABC";
    // The worked station is kept in the third multiplier field when two calls are logged.
    q.Mult3 = "DK0XYZ";
    q.Sent = "579";
    q.Rcvd = "599B01";
    AddQso(q);
    TContestDefinition swl = DokDefinition();
    swl.TwoCallMode = 1;
    Responder.AnswerButton("&Nein");
    const std::vector<std::string> lines = Lines(Write(QsoListAdif, swl));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(
        lines[2].find("<CALL:6>DL1ABC <RST_SENT:6>599B01 <CALL_WKD:6>DK0XYZ <RST_WKD:3>579 <BAND:3>80m"),
        std::string::npos)
        << lines[2];
    EXPECT_EQ(lines[2].find("RST_RCVD"), std::string::npos);
}

TEST_F(TContestExportTest, StfHeaderGroupsAndClosingLine) {
    NewLog('T');
    TQso a;
    a.Call = "DL1ABC";
    a.Sent = "599V01";
    a.Rcvd = "599B01";
    AddQso(a);
    TQso b;
    b.Call = "DK0XYZ";
    b.Band = 'l';
    b.Mode = "";
    b.NoTime = true;
    b.Sent = "599V01";
    // A bare report without an exchange, in a QSO that also has neither mode nor time, so the
    // fixture covers empty groups too.
    b.Rcvd = "57";
    b.Serial = 2;
    AddQso(b);
    // Both QSOs are put under 80 m although the second was made on 70 cm: the header lines show
    // the stored totals and do not count the QSOs again.
    ContestHeaderRec().BandQsos[0] = 2;
    ContestHeaderRec().BandPoints[0] = 13;
    EXPECT_EQ(Write(QsoListStf, DokDefinition()), Fixture("stf_two.stf"));
}

TEST_F(TContestExportTest, StfOfAnEmptyLogClaimsNothingAndMultipliersOnlyWhenCounted) {
    // The second argument is the category; 0 means none chosen, which leaves the Category text
    // empty.
    NewLog('T', 0);
    std::vector<std::string> lines = Lines(Write(QsoListStf, DokDefinition()));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[7], "Category     \"\"");
    EXPECT_EQ(lines[11], "ClaimedQSO   0");
    EXPECT_EQ(lines[12], "ClaimedPts   0");
    EXPECT_EQ(lines[13], "ClaimedScore 0");
    EXPECT_EQ(lines.back(), "EndQSOList");
    // The closing line follows the opening one directly, as there are no QSO lines between them.
    EXPECT_EQ(lines[lines.size() - 2], "QsoList");

    // With multipliers: the named counts, the third only above 0, and the claimed score P x M.
    TContestDefinition mults = DokDefinition();
    mults.MultFlags.set(4);
    TContestHeaderRec& h = ContestHeaderRec();
    h.BandPoints[0] = 10;
    // All three multipliers count in the score, 10 x 3 = 30, while ClaimedMult and ClaimedMult2
    // show their split into 2 and 1.
    h.BandMults[0] = 3;
    h.BandMultName1[0] = 2;
    h.BandMultName2[0] = 1;
    lines = Lines(Write(QsoListStf, mults));
    EXPECT_EQ(lines[12], "ClaimedPts   10");
    EXPECT_EQ(lines[13], "ClaimedMult  2");
    EXPECT_EQ(lines[14], "ClaimedMult2 1");
    // The two multiplier lines push the score from index 13 to 15.
    EXPECT_EQ(lines[15], "ClaimedScore 30");
}

TEST_F(TContestExportTest, ElogListWithNameQthColumnAndFooter) {
    // The list of code 'I' carries the Name/QTH column.
    NewLog('I');
    // "DK0XYZ/P" fills the minimum call column of 8 exactly, and ";" is an entry with neither name
    // nor QTH.
    AddTwoQsos("DK0XYZ/P", ";");
    TContestHeaderRec& h = ContestHeaderRec();
    h.BandQsos[0] = 2;
    h.BandMults[0] = 2;
    h.BandPoints[0] = 13;
    h.BandMultName1[0] = 2;
    TContestDefinition d = DokDefinition();
    d.Mult1Name = "DOK";
    d.MultFlags.set(4);
    const std::string text = Write(QsoListELog, d);
    EXPECT_EQ(text, Fixture("elog_list_i.all"));
    // Every line of the E-Log list carries the five-blank margin.
    for (const std::string& line : Lines(text))
        EXPECT_EQ(line.substr(0, 5), "     ");
}

TEST_F(TContestExportTest, ListColumnsHaveTheirMinimumWidthsAndNameQthForms) {
    NewLog('I');
    struct TCase {
        std::string NameQth, Tail;
    };
    // The slash appears only when both parts are there. A QTH alone, or text without a semicolon,
    // leaves just the separating blank, and a lone ";" leaves not even that.
    const TCase cases[] = {
        {"Uwe;Essen", " Uwe/Essen"}, {"Uwe;", " Uwe"}, {";Essen", " "}, {"Essen", " "}, {";", ""},
    };
    int32_t serial = 0;
    for (const TCase& c : cases) {
        TQso q;
        q.Call = "K1A";
        q.Sent = "59";
        q.Rcvd = "59";
        q.NameQth = c.NameQth;
        q.Serial = ++serial;
        AddQso(q);
    }
    const std::vector<std::string> lines = Lines(Write(QsoListELog, DokDefinition()));
    // Three lines up to the column heads, five QSOs and two lines of footer.
    ASSERT_EQ(lines.size(), 3u + 5u + 2u);
    // Exchange columns of 9, the call column of 8, even for short entries.
    EXPECT_EQ(lines[2], "     DATE   UTC  CALL     BAND MODE SENT      RCVD      P Name/QTH");
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(lines[3 + i], "     190305 1405 K1A      80   CW   59        59        1" + cases[i].Tail)
            << cases[i].NameQth;
    // Without multipliers the footer is the points alone, ending under the longest QSO line.
    const size_t longest = lines[3].size() - 5;
    // The footer text is 14 characters long. Under the longest line of 62 it gets 62 - 14 = 48
    // blanks after the margin. It says 0 although each QSO shows one point, because no counter was
    // set.
    EXPECT_EQ(lines.back(), "     " + std::string(longest - 14, ' ') + "      0 Punkte");
}

TEST_F(TContestExportTest, CabrilloThreeWithQsoLinesAtColumnOne) {
    NewLog('T');
    TQso a;
    a.Call = "DL1ABC";
    a.Sent = "599V01";
    a.Rcvd = "599B01";
    AddQso(a);
    TQso b;
    b.Call = "DK0XYZ";
    b.Band = 'l';
    b.Mode = "PR";
    b.NoTime = true;
    // Only this QSO is given a frequency; the first one has just its band.
    b.Frequency = 432.2f;
    b.Sent = "599V01";
    b.Rcvd = "57";
    b.Serial = 2;
    AddQso(b);
    ContestHeaderRec().BandQsos[0] = 2;
    ContestHeaderRec().BandPoints[0] = 13;
    EXPECT_EQ(Write(QsoListCabrillo, DokDefinition()), Fixture("cabrillo_two.cab"));
}

TEST_F(TContestExportTest, ClaimedScoreIsTheOneScoreOfTheLogger) {
    NewLog('Z');
    TContestHeaderRec& h = ContestHeaderRec();
    // Makes the writers read the Section fields of the configuration record, which are filled
    // below.
    h.ScoreInConfig = 255;
    TContestConfigRec& c = ContestConfigRec();
    // 80 m: 4 multipliers x 10 points; 40 m: points without a multiplier count unmultiplied.
    c.SectionPoints[0] = 10;
    c.SectionMults[0] = 4;
    c.SectionPoints[1] = 7;
    TContestDefinition d = DokDefinition();
    d.MultFlags.set(2);
    d.ScoreSumOfBands = 1;
    // 10 x 4 + 7 = 47. The Cabrillo and STF headers must show this same figure, so that no output
    // claims a score of its own.
    EXPECT_EQ(ContestStoredScore(d, h, c), 47);
    std::vector<std::string> cab = Lines(Write(QsoListCabrillo, d));
    EXPECT_EQ(cab[3], "CLAIMED-SCORE: 47");
    std::vector<std::string> stf = Lines(Write(QsoListStf, d));
    EXPECT_EQ(stf[15], "ClaimedScore 47");

    // Points only: the multipliers do not multiply.
    d.ScoreSumOfBands = 0;
    d.ScoreIsPoints = 1;
    cab = Lines(Write(QsoListCabrillo, d));
    // 10 + 7 = 17, with the 4 multipliers left out.
    EXPECT_EQ(cab[3], "CLAIMED-SCORE: 17");
}

TEST_F(TContestExportTest, PrintedListRepeatsTitleAndHeadsOnEveryPage) {
    NewLog('T');
    for (int32_t i = 1; i <= 12; ++i) {
        TQso q;
        q.Call = "DL" + std::to_string(i) + "AA";
        q.Serial = i;
        // Gives each QSO a time of its own, 14:01 to 14:12.
        q.Minute = i;
        AddQso(q);
    }
    // One centimetre of 254 dpi is 100; ten lines of 10 fit on a page of 200.
    TRecordingPrinter printer(200);
    EXPECT_FALSE(WriteStdQsoList(QsoListPrinted, nullptr, &printer, 30, 10, 254.0L, DokDefinition()));
    // With at least three pages, the loop sees the title and the column heads repeated after a
    // page break.
    ASSERT_GE(printer.Page, 3);
    for (int page = 1; page <= printer.Page; ++page) {
        const std::vector<std::string> texts = printer.TextsOf(page);
        ASSERT_GE(texts.size(), 3u);
        // The title is padded to 77 characters so that the page number stands in the same column
        // on each page.
        EXPECT_EQ(texts[0], PadStr("Testcontest 2005  -  QSO-Liste     CALL: DL1ABC", 77) +
                                "Page :   " + std::to_string(page));
        EXPECT_EQ(texts[2].substr(0, 10), "DATE   UTC");
    }
    // Titles are bold and start at the top margin and the left margin; nothing runs off a page.
    int qsoLines = 0;
    for (const TRecordingPrinter::TText& t : printer.Texts) {
        // Y is the top of a line, so the line height of 10 is added to find its lower edge.
        EXPECT_LE(t.Y + 10, 200) << t.Text;
        EXPECT_EQ(t.X, 30);
        if (t.Text.rfind("Testcontest", 0) == 0) {
            EXPECT_TRUE(t.Bold);
            EXPECT_EQ(t.Y, 100);
        }
        // Only QSO lines contain this exchange. Counting 12 shows that none is lost or printed
        // twice at a page break.
        if (t.Text.find(" 599 B01 ") != std::string::npos) ++qsoLines;
    }
    EXPECT_EQ(qsoLines, 12);
}

TEST_F(TContestExportTest, BandColumnsAndAdifBands) {
    struct TCase {
        char Band;
        const char* Column;
        const char* Adif;
    };
    // The column is exactly four characters wide: "80" is filled with blanks and "70 cm" is cut to
    // "70 c". ADIF takes the name without a blank and uncut.
    const TCase cases[] = {
        {'a', "160 ", "160m"}, {'b', "80  ", "80m"}, {'l', "70 c", "70cm"}, {'m', "23 c", "23cm"}};
    for (const TCase& c : cases) {
        EXPECT_EQ(ContestBandColumn(c.Band), c.Column);
        EXPECT_EQ(ContestAdifBand(c.Band), c.Adif);
    }
}

TEST_F(TContestExportTest, WithoutQsoFileTheListIsIncomplete) {
    NewLog('T');
    CloseContestQsoFile();
    // Keeps the fixture's own note in step, since the test has closed the file itself.
    QsoFileOpen = false;
    std::string text;
    // Without the file nothing is written, and true reports the list as incomplete.
    EXPECT_TRUE(WriteStdQsoList(QsoListStf, &text, nullptr, 1, 1, 1.0L, DokDefinition()));
    EXPECT_TRUE(text.empty());
}

TEST_F(TContestExportTest, StandAloneProgramNamesItsEditionInTheHeaders) {
    // The destructor turns the global switch off even when an ASSERT leaves the test early.
    struct TStandAlone {
        TStandAlone() { SetStandAloneContestProgram(true); }
        ~TStandAlone() { SetStandAloneContestProgram(false); }
    } standAlone;
    NewLog('T');
    AddTwoQsos();
    TContestDefinition d = DokDefinition();
    // Set by hand because DokDefinition does not come from the loader, which would choose the
    // title by the same switch.
    d.EditionTitle = "Morvik";
    // Splits at CR LF and drops whatever follows the last one: "a\r\nb" gives only "a". A line
    // ended by a bare LF would not be split off, so its check would fail.
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            out.push_back(text.substr(start, end - start));
        return out;
    };
    const std::vector<std::string> cabrillo = lines(Write(QsoListCabrillo, d));
    EXPECT_NE(std::find(cabrillo.begin(), cabrillo.end(), "CREATED-BY: Morvik"), cabrillo.end());
    const std::vector<std::string> stf = lines(Write(QsoListStf, d));
    ASSERT_GE(stf.size(), 3u);
    EXPECT_EQ(stf[2], "#STF-Export generated with Belvon Morvik " + std::string(ContestMakerWebAddress));
    Responder.AnswerButton("&Nein");
    const std::vector<std::string> adif = lines(Write(QsoListAdif, d));
    ASSERT_GE(adif.size(), 1u);
    EXPECT_EQ(adif[0], "ADIF-Export generated with Belvon Morvik " + std::string(ContestMakerWebAddress));
}

// Stored counters of a damaged or foreign log that no sum of a real log can give: every output that
// prints them is refused with a message; large but possible totals are summed without wrapping.
TEST_F(TContestExportTest, StoredTotalsThatCannotBeTrueAreRefusedWithAMessage) {
    // 100 x 30,000,000 is 3,000,000,000 and exceeds the 2,147,483,647 of an int32_t. The four
    // large values add up to 0 and are refused all the same, so looking at the final sum is not
    // enough. 2,000,000,000 still fits and is accepted.
    struct TCase {
        const char* What;
        std::vector<int32_t> Points, Qsos;
        bool Possible;
        int32_t PointsTotal;
    } cases[] = {
        {"100 sections of 30 million points", std::vector<int32_t>(100, 30000000), {1}, false, 0},
        {"a negative QSO count", {10}, {5, -6}, false, 0},
        {"two parts that cancel", {INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX}, {4}, false, 0},
        {"two billion points in two sections", {1000000000, 1000000000}, {2}, true, 2000000000},
    };
    NewLog('Z');
    AddTwoQsos();
    // From here on the totals come from the configuration record that each case fills.
    ContestHeaderRec().ScoreInConfig = 255;
    TContestConfigRec& config = ContestConfigRec();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The cases share one record, and the first fills 100 sections; without clearing, its
        // values would be added to those of the next case.
        std::fill(std::begin(config.SectionPoints), std::end(config.SectionPoints), 0);
        std::fill(std::begin(config.SectionQsos), std::end(config.SectionQsos), 0);
        for (size_t i = 0; i < c.Points.size(); ++i)
            config.SectionPoints[i] = c.Points[i];
        for (size_t i = 0; i < c.Qsos.size(); ++i)
            config.SectionQsos[i] = c.Qsos[i];
        const TContestStoredTotals t = SumContestTotals(ContestHeaderRec(), config);
        EXPECT_EQ(t.Possible, c.Possible);
        // A refused sum is reported as 0, even in the second case, where the points alone would
        // give 10.
        EXPECT_EQ(t.Points, c.PointsTotal);
        if (c.Possible) {
            // 2,000,000,000 has ten digits and does not fit into the field of seven.
            const std::string stf = Write(QsoListStf, DokDefinition());
            // Written, not refused; the seven-place field shows its overflow stars.
            EXPECT_NE(stf.find("ClaimedPts   *******\r\n"), std::string::npos) << stf;
            continue;
        }
        for (const uint8_t kind : {QsoListStf, QsoListELog, QsoListCabrillo}) {
            // A responder for each pass, which takes the questions while it exists, so its list
            // holds this one message only. Afterwards the fixture's responder answers again, as
            // the ADIF question below needs.
            TScriptedResponder responder;
            responder.AnswerButton("OK");
            std::string text;
            // The check comes before any output: the result is true and not even a header line is
            // in the text.
            EXPECT_TRUE(WriteStdQsoList(kind, &text, nullptr, 1, 1, 1.0L, DokDefinition()));
            EXPECT_EQ(text, "");
            ASSERT_EQ(responder.Texts().size(), 1u);
            EXPECT_EQ(responder.Texts()[0], ContestImpossibleTotalsText());
        }
        // ADIF carries no totals: written as ever.
        Responder.AnswerButton("&Nein");
        EXPECT_NE(Write(QsoListAdif, DokDefinition()).find("<EOH>"), std::string::npos);
        TScriptedResponder responder;
        responder.AnswerButton("OK");
        std::string cover;
        // The cover prints the same totals and is refused with the same message.
        EXPECT_TRUE(WriteStdSummary(&cover, nullptr, 1, 1, 1.0L, DokDefinition()));
        EXPECT_EQ(cover, "");
        // Comparing with a list of one entry also rules out a second message.
        EXPECT_EQ(responder.Texts(), std::vector<std::string>{ContestImpossibleTotalsText()});
    }
    // The literal is split after \xE4 because the "d" that follows is a hexadecimal digit and
    // would be read as part of the escape.
    EXPECT_EQ(ContestImpossibleTotalsText(),
              "Die gespeicherten Summen dieses Contest-Logs k\xF6nnen nicht stimmen "
              "(Datei besch\xE4"
              "digt?). Bitte lassen Sie die Punkte neu berechnen.");
}
