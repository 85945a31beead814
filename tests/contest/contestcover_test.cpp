// The cover sheet of a general contest log: the E-Log cover file byte for byte, the score line of
// each scoring kind, the band table's forms, the extra note of code 'G', the signature block.
#include "contest/contestcover.h"
#include "tests/contest/contestoutput_fixture.h"

#include <algorithm>

namespace {

// Fills the record buffers of a new log, has WriteStdSummary write the cover and compares the
// result with a fixture or with single lines. Every test calls NewLog first and then sets the
// stored counters by hand, mostly through TwoBandScore. Cover returns the file form as lines, in
// which Has looks for a whole line and Contains for a part of one. The last test sends the cover
// to a recording printer instead.
class TContestCoverTest : public TContestOutputTest {
protected:
    // 80 m: 2 QSOs, 13 points, 2 DOKs; 40 m: 1 QSO, 3 points, 1 DOK.
    void TwoBandScore() {
        // Index 0 is 80 m and index 1 is 40 m. The totals are 13 + 3 = 16 points and 2 + 1 = 3
        // multipliers, from which the expected 16 x 3 = 48 of the other tests follows.
        TContestHeaderRec& h = ContestHeaderRec();
        h.BandQsos[0] = 2;
        h.BandPoints[0] = 13;
        h.BandMults[0] = 2;
        h.BandMultName1[0] = 2;
        h.BandQsos[1] = 1;
        h.BandPoints[1] = 3;
        h.BandMults[1] = 1;
        h.BandMultName1[1] = 1;
    }
    // Returns a copy, so each test can change its own definition. The flag matters as much as the
    // name: without any flag the score line shows no multipliers.
    static TContestDefinition DokMultDefinition() {
        TContestDefinition d = DokDefinition();
        d.Mult1Name = "DOK";
        d.MultFlags.set(4);
        return d;
    }
    // A string and no printer select the file form. False means that the cover was written; a
    // refused one returns true and leaves the text empty.
    std::vector<std::string> Cover(const TContestDefinition& d) {
        std::string text;
        EXPECT_FALSE(WriteStdSummary(&text, nullptr, 1, 1, 1.0L, d));
        return Lines(text);
    }
    // The whole line must match, with its margin and trailing blanks.
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Used mainly to show that a word occurs nowhere, whatever stands around it.
    static bool Contains(const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

const std::string M = "     "; // the file margin
// Fifteen blanks in all: the score lines and the band table are indented by ten more than the
// margin.
const std::string I = M + std::string(10, ' ');

} // namespace

// The signature line belongs to the printed cover only, so the file must not contain it.
TEST_F(TContestCoverTest, CoverFileOfTwoBandsWithDokMultipliers) {
    NewLog('T');
    TwoBandScore();
    std::string text;
    WriteStdSummary(&text, nullptr, 1, 1, 1.0L, DokMultDefinition());
    EXPECT_EQ(text, Fixture("cover_two_bands.sum"));
    EXPECT_EQ(text.find("Unterschrift"), std::string::npos);
}

TEST_F(TContestCoverTest, ScoreLineOfEachScoringKind) {
    NewLog('T');
    TwoBandScore();
    TContestDefinition none = DokMultDefinition();
    // The header still holds 3 multipliers, but with no flag set they are neither shown nor
    // multiplied.
    none.MultFlags.reset();
    EXPECT_TRUE(Has(Cover(none), I + "Endergebnis:  16 Punkte"));

    TContestDefinition points = DokMultDefinition();
    // The multipliers are named in brackets, yet the score stays at 16 instead of 48.
    points.ScoreIsPoints = 1;
    EXPECT_TRUE(Has(Cover(points), I + "Endergebnis:  16 Punkte (3 Multi) = 16 Punkte"));

    // The same definition under code 'P' gets a wording of its own, without a second total.
    ContestHeaderRec().ContestCode = 'P';
    EXPECT_TRUE(Has(Cover(points), I + "Endergebnis:  16 Punkte /  3 PLZ-Bereiche"));

    // Language 0 gives the English texts. With the code back at 'T' and a definition without
    // ScoreIsPoints the score is a product again, 16 x 3 = 48.
    ProgLanguage = 0;
    ContestHeaderRec().ContestCode = 'T';
    const std::vector<std::string> english = Cover(DokMultDefinition());
    EXPECT_TRUE(Has(english, I + "Final Score:  16 Points x 3 Multi = 48  Points"));
    EXPECT_TRUE(Has(english, M + "Address:    Hauptstr. 1"));
    EXPECT_TRUE(Has(english, M + std::string(12, ' ') + "12345 Musterstadt"));
    EXPECT_TRUE(Has(english, M + "I affirm that I have observed all rules of "));
    EXPECT_TRUE(Has(english, M + "Testcontest 2005."));
    EXPECT_FALSE(Contains(english, "Sign"));
    EXPECT_EQ(english.back(), M + "Printed with Quorvante www.quorvante.de");
}

TEST_F(TContestCoverTest, MultipliersPerContestLeaveOutTheBandTable) {
    NewLog('T');
    TwoBandScore();
    TContestDefinition d = DokMultDefinition();
    // The heading, the rows and the sum line of the table all go, while the score is still the
    // stored 16 points times 3 multipliers.
    d.MultsPerContest = 1;
    const std::vector<std::string> lines = Cover(d);
    EXPECT_FALSE(Contains(lines, "Band"));
    EXPECT_FALSE(Contains(lines, "Summe"));
    const auto score =
        std::find(lines.begin(), lines.end(), I + "Endergebnis:  16 Punkte x 3 Multi = 48 Punkte");
    ASSERT_NE(score, lines.end());
    // A line with a single blank after the margin separates the score from the text above. The
    // ASSERT must come first, as the iterator is dereferenced here.
    EXPECT_EQ(*(score - 1), M + " ");
}

TEST_F(TContestCoverTest, SumOfBandsHasTheTotalColumnAndNoSumLine) {
    NewLog('Z');
    TContestHeaderRec& h = ContestHeaderRec();
    // With 255 the totals come from the Section fields of the configuration record; the Band
    // fields of the header are not filled in this test.
    h.ScoreInConfig = 255;
    TContestConfigRec& c = ContestConfigRec();
    c.SectionQsos[0] = 5;
    c.SectionPoints[0] = 10;
    c.SectionMults[0] = 4;
    c.SectionMultName1[0] = 4;
    c.SectionQsos[1] = 2;
    c.SectionPoints[1] = 7;
    TContestDefinition d = DokMultDefinition();
    d.MultFlags.set(2);
    // Each band is now multiplied by itself: 10 x 4 = 40 on 80 m and 7 on 40 m.
    d.ScoreSumOfBands = 1;
    const std::vector<std::string> lines = Cover(d);
    EXPECT_TRUE(Has(lines, I + "    Band    QSO   Punkte       DOK    Gesamt"));
    EXPECT_TRUE(Has(lines, I + "    80 m      5       10        4         40"));
    // The band without multipliers counts its points, in its row and in the final score.
    EXPECT_TRUE(Has(lines, I + "    40 m      2        7        0          7"));
    EXPECT_TRUE(Has(lines, I + std::string(55, '_')));
    EXPECT_FALSE(Contains(lines, "Summe"));
    // 40 + 7 = 47, whereas the product of the totals would be 17 x 4 = 68.
    EXPECT_TRUE(Has(lines, I + "Endergebnis:      47"));
}

TEST_F(TContestCoverTest, CodeGNamesTheExtraMultiplierPoints) {
    NewLog('G');
    TwoBandScore();
    struct TCase {
        std::vector<std::string> Mults;
        std::string Note;
    };
    // The note depends on the multipliers in the log: F46 and HT05 together give the plural joined
    // by "und", one of them the singular, and A01 alone gives no note.
    const std::vector<TCase> cases = {
        {{"F46", "HT05", "A01"}, "Multiberechnung inklusive Zusatzmultipunkte F46 und HT05"},
        {{"F46"}, "Multiberechnung inklusive Zusatzmultipunkt F46"},
        {{"HT05"}, "Multiberechnung inklusive Zusatzmultipunkt HT05"},
        {{"A01"}, ""},
    };
    for (const TCase& c : cases) {
        // Removes the QSOs of the case before, whose multipliers would otherwise still be found in
        // the log.
        ContestLogFile->Erase();
        int32_t serial = 0;
        for (const std::string& mult : c.Mults) {
            TQso q;
            // The serial is raised before use, so the calls are DL1X, DL2X and DL3X and no two
            // QSOs of a case are duplicates.
            q.Call = "DL" + std::to_string(++serial) + "X";
            q.Mult1 = mult;
            q.Serial = serial;
            AddQso(q);
        }
        const std::vector<std::string> lines = Cover(DokMultDefinition());
        if (c.Note.empty()) {
            EXPECT_FALSE(Contains(lines, "Multiberechnung"));
            // There is no note to locate, so the checks of the lines after it do not apply.
            continue;
        }
        const auto note = std::find(lines.begin(), lines.end(), I + c.Note);
        ASSERT_NE(note, lines.end()) << c.Note;
        EXPECT_EQ(*(note + 1), M + " ");
        // The umlauts are single bytes, E4 and FC, so a cover written in UTF-8 would not match.
        EXPECT_EQ(*(note + 2), M + "Ich erkl\xE4re, dass ich die Regeln f\xFCr \"Testcontest 2005\"");
    }
}

TEST_F(TContestCoverTest, StationAndSignatureLinesFollowCodeCategoryAndLength) {
    NewLog('A', 4);
    SetFieldStr(ContestHeaderRec().OwnLdk, "N");
    TContestDefinition d = DokMultDefinition();
    // The two entries are appended to the list of DokDefinition, which makes "4. SWL" the fourth;
    // category n is entry n - 1.
    d.Categories.push_back({"3. drei", 0});
    d.Categories.push_back({"4. SWL", 0});
    std::vector<std::string> lines = Cover(d);
    EXPECT_TRUE(Has(lines, M + "Call: DL1ABC       LDK: N              Loc: JO62QM   "));
    EXPECT_TRUE(Has(lines, M + "Teilnahmeart: 4. SWL"));
    // Category 4 signs with the listener number; short enough for one padded line.
    EXPECT_TRUE(Has(lines, M + "Ort: 12345 Musterstadt     Datum: 14.12.2026     SWL :DE-1234"));

    // A long town moves the call to a line of its own after a blank line.
    ASSERT_TRUE(OpenSetupFile());
    // The town comes from the setup file, not from the log. The record has to be read into
    // SetupBuffer before one field is changed, since UpdateRecord writes the record back.
    SetupFile->ReadFirst(1);
    // 30 + 1 + 14 = 45 characters, too long to share a line with date and call.
    SetFieldStr(SetupBuffer->OwnTown, std::string(30, 'x') + " " + std::string(14, 'y'));
    SetupFile->UpdateRecord();
    CloseSetupFile();
    ContestHeaderRec().Category = 1;
    lines = Cover(d);
    const std::string town =
        "Ort: " + std::string(30, 'x') + " " + std::string(14, 'y') + "     Datum: 14.12.2026";
    const auto first = std::find(lines.begin(), lines.end(), M + town);
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(*(first + 1), M + " ");
    // The call line is padded to 43 characters, and the trailing blanks are part of the
    // comparison.
    EXPECT_EQ(*(first + 2), M + PadStr(" Call: DL1ABC", 43));
    EXPECT_EQ(*(first + 3), M + "Dieses ContestLog wurde mit Quorvante erstellt. (www.quorvante.de)");
}

TEST_F(TContestCoverTest, PrintedCoverHasTheSignatureAndBoldHeadings) {
    NewLog('T');
    TwoBandScore();
    // The page is high enough for the whole cover, hence the single page expected below.
    TRecordingPrinter printer(100000);
    EXPECT_FALSE(WriteStdSummary(nullptr, &printer, 50, 20, 254.0L, DokMultDefinition()));
    bool signature = false, boldName = false;
    for (const TRecordingPrinter::TText& t : printer.Texts) {
        if (t.Text == "Unterschrift _______________") signature = true;
        // Takes the state from the line itself, so a missing name line leaves it false and the
        // test fails.
        if (t.Text == "Name:       Hans Muster") boldName = t.Bold;
        EXPECT_EQ(t.X, 50);
    }
    EXPECT_TRUE(signature);
    EXPECT_TRUE(boldName);
    // The text starts one centimetre down: 254 dots per inch are 100 dots per centimetre.
    EXPECT_EQ(printer.Texts.front().Y, 100);
    EXPECT_EQ(printer.Page, 1);
}
