// The evaluation's window outputs: the two count labels, the report printed to PDF and read back
// with pdftotext, and the band diagram's bars in a statistics window stand-in.
#include "stats/statauswertung.h"

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/printers.h"
#include "tests/datafiles/logbuch_fixture.h"
#include "tests/support/prefix_records.h"

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

// Text of a printed PDF with its columns pulled together. The text file lands beside the PDF, so
// it goes wherever the test keeps its PDF. When the tool returns a nonzero status the marker text
// comes back instead, and the expectations that print the text then show the cause.
std::string PdfText(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    const std::string command = "pdftotext -layout '" + pdf + "' '" + txt + "'";
    if (std::system(command.c_str()) != 0) return "<pdftotext failed>";
    std::ifstream in(txt);
    // Reads the file whole, line ends and form feeds included; the page count further down needs
    // the form feeds.
    const std::string raw(std::istreambuf_iterator<char>(in), {});
    // Runs of blanks depend on the layout; one blank is enough to tell columns apart.
    std::string text;
    // A blank is dropped only when the text so far already ends in one: "EU   NA" becomes "EU NA".
    // A line's indentation shrinks to one blank but does not vanish, because the line end before
    // it is no blank.
    for (char c : raw)
        if (c != ' ' || text.empty() || text.back() != ' ') text += c;
    return text;
}

// Counts overlapping hits too, since the search goes on one character after the last hit: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// The statistics window as the evaluation sees it: a title, a diagram panel and 20 bar pairs.
class TWindowStandIn : public TStatisticsWindowView {
public:
    TWindowStandIn() {
        Panel.SetBounds(0, 0, 800, 380);
        for (int i = 0; i < 20; ++i) {
            auto pair = std::make_unique<TBars>(&Panel);
            // Pairs stand 38 apart; the confirmed bar starts 17 after the worked one, one pixel
            // clear of its width of 16. Both end at 340 + 20 = 360, the line on which the diagram
            // test expects every bar to stand.
            pair->Worked.SetBounds(10 + i * 38, 340, 16, 20);
            pair->Confirmed.SetBounds(27 + i * 38, 340, 16, 20);
            pair->WorkedLabel.SetBounds(0, 0, 30, 14);
            pair->ConfirmedLabel.SetBounds(0, 0, 30, 14);
            Pairs.push_back(std::move(pair));
        }
    }
    std::string ReportTitle() const override { return "DXCC-Statistik"; }
    int DiagramPanelHeight() const override { return Panel.Height(); }
    // The index must be 0 to 19. The pointers lead into Pairs and hold only as long as this window
    // lives.
    TBandDiagramPair DiagramPair(int index) override {
        TBars& b = *Pairs[static_cast<size_t>(index)];
        return {&b.Worked, &b.Confirmed, &b.WorkedLabel, &b.ConfirmedLabel};
    }

    struct TBars {
        explicit TBars(TPanel* parent)
            : Worked(parent), Confirmed(parent), WorkedLabel(parent), ConfirmedLabel(parent) {}
        TPanel Worked, Confirmed;
        TLabel WorkedLabel, ConfirmedLabel;
    };
    // Members are destroyed in reverse order: first the bars, then their panel, then the form.
    // Declaring them otherwise would let a parent go before its children.
    TForm Form;
    TPanel Panel{&Form};
    // Held by pointer so that a pair keeps its address while the vector grows.
    std::vector<std::unique_ptr<TBars>> Pairs;
};

class TStatReportTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        // Saved before the assertion below: TearDown runs even when SetUp fails, and it puts this
        // value back.
        SavedCall = OwnCall;
        OwnCall = "DL1TST";
        ASSERT_TRUE(OpenStatisticsFile());
    }
    void TearDown() override {
        // The window was a local of the test body and is already gone, so the pointer must not
        // outlive it.
        CurrentStatisticsWindow = nullptr;
        Printer().SetOutputFileName("");
        OwnCall = SavedCall;
        // Repeats until the pointer is null instead of relying on a single close to release the
        // file before the base class tears down.
        while (StatisticsFile != nullptr)
            CloseStatisticsFile();
        TLogbookTest::TearDown();
    }

    // Writes one worked record for an entity on one band and mode. In these tests band 'c' is 40
    // m, 'e' 20 m and 'r' 2189 m. A failed assertion leaves only this helper, not the calling
    // test.
    static void Add(char category, const std::string& entity, char mode, char band, int32_t confirmed) {
        // Clears the shared buffer first, so that no field keeps a value from the record added
        // before.
        StatisticsFile->ClearRecord();
        TStatRecord& r = *StatisticsBuffer;
        r.Category = category;
        PutShortStr(r.Entity, 8, entity);
        r.ModeClass = mode;
        r.Band = band;
        r.Worked = 1;
        r.Confirmed = confirmed;
        StatisticsFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }

    // Prints one evaluation and returns its text. Empty flags select no particular band or mode.
    // The file name has to be set before the document begins, and the PDF can be read only after
    // it has ended.
    std::string Print(TStatCategory mask, const TStatBandFlags& bands = {},
                      const TStatModeFlags& modes = {}) {
        const std::string pdf = Dir.Path() + "bericht.pdf";
        Printer().SetOutputFileName(pdf);
        Printer().BeginDoc();
        EvaluateStatistics(mask, "", nullptr, nullptr, nullptr, true, modes, bands, nullptr);
        Printer().EndDoc();
        return PdfText(pdf);
    }

    std::string SavedCall;
};

TEST_F(TStatReportTest, LabelsShowBothCounts) {
    // EU has two records but counts as one entity, and one confirmed record is enough to confirm
    // it: EU and NA make 2 worked, EU alone 1 confirmed.
    Add('C', "EU", 'b', 'e', 0);
    Add('C', "EU", 'a', 'c', 1);
    Add('C', "NA", 'b', 'e', 0);
    TForm form;
    TLabel worked(&form), confirmed(&form);
    // A stale text, to show that the evaluation overwrites the label.
    worked.SetCaption("alt");
    EvaluateStatistics(StatContinent, "", &worked, nullptr, nullptr, false, {}, {}, &confirmed);
    EXPECT_EQ(worked.Caption(), "    2");
    EXPECT_EQ(confirmed.Caption(), "    1");
    EvaluateStatistics(StatIota, "", &worked, nullptr, nullptr, false, {}, {}, &confirmed);
    EXPECT_EQ(worked.Caption(), "    0") << "an empty category leaves no old count standing";
}

TEST_F(TStatReportTest, ReportListsEntitiesMarksConfirmedOnesAndEndsWithTotals) {
    Add('C', "AF", 'a', 'c', 0);
    Add('C', "EU", 'a', 'e', 0);
    Add('C', "EU", 'b', 'c', 1); // confirmed later: " (c)" after the text printed before
    Add('C', "NA", 'a', 'e', 1);
    TWindowStandIn window;
    // Must be set before printing, because the report takes its title from this window.
    CurrentStatisticsWindow = &window;
    TStatBandFlags bands{};
    // Band flags start one lower than the diagram pairs: 20 m is flag 13 but pair 14, as pair 0
    // stands for all bands.
    bands[13] = 1; // 20 m
    bands[15] = 1; // 40 m
    TStatModeFlags modes{};
    modes[0] = 1;
    modes[1] = 1;
    const std::string text = Print(StatContinent, bands, modes);
    for (const char* expected : {"Quorvante", "DXCC-Statistik (DL1TST)", "Auswahloptionen:", "20 m", "40 m",
                                 "CW", "SSB", "EU (c)", "NA (c)", "c = best\xC3\xA4tigt (confirmed)"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(Count(text, "AF (c)"), 0u);
    EXPECT_NE(text.find("AF"), std::string::npos);
    const size_t total = text.find("Gesamt gearbeitet:");
    // Has to stop the test: the next check cuts its message out of the text at this position.
    ASSERT_NE(total, std::string::npos) << text;
    // Searched from the totals line on, so that nothing in the list above can match. AF, EU and NA
    // are worked, EU and NA confirmed.
    EXPECT_NE(text.find("3 best\xC3\xA4tigt: 2", total), std::string::npos) << text.substr(total, 60);
}

TEST_F(TStatReportTest, ExpiredDxccEntityIsNeitherCountedNorPrinted) {
    ASSERT_TRUE(OpenPrefixFile());
    AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO40");
    // The same kind of entry as DL except for the last two values, which make the entity an
    // expired one.
    AddPrefixRecord("Y2", "Y2", "East Germany", "14", "28", "EU", "JO50", 0, 2000);
    ClosePrefixFile();
    Add('X', "DL", 'b', 'e', 1);
    Add('X', "Y2", 'b', 'e', 1);
    const std::string text = Print(StatDxcc);
    EXPECT_NE(text.find("DL (c)"), std::string::npos) << text;
    EXPECT_EQ(text.find("Y2"), std::string::npos) << text;
    // Both entities have a confirmed record, so a total of 1 and 1 shows that Y2 is left out of
    // either count.
    EXPECT_NE(text.find("Gesamt gearbeitet: 1 best\xC3\xA4tigt: 1"), std::string::npos) << text;
}

TEST_F(TStatReportTest, ManyEntitiesFillLinesAndPagesEachWithItsHeader) {
    for (int i = 0; i < 900; ++i)
        Add('M', "JO" + std::to_string(1000 + i).substr(1), 'b', 'e', i % 3 == 0 ? 1 : 0);
    const std::string text = Print(StatLocator);
    // pdftotext ends each page with a form feed, so their number is the number of pages.
    const size_t pages = Count(text, "\f");
    EXPECT_GE(pages, 2u) << text.substr(0, 2000);
    EXPECT_EQ(Count(text, "Auswahloptionen:"), pages) << "a header on every page";
    EXPECT_NE(text.find("JO000 (c) JO001 JO002 JO003 (c)"), std::string::npos) << "columns side by side";
    // Every third of the 900 locators, starting with JO000, is confirmed: 300.
    EXPECT_NE(text.find("Gesamt gearbeitet: 900 best\xC3\xA4tigt: 300"), std::string::npos);
}

TEST_F(TStatReportTest, BandDiagramScalesToThePanel) {
    Add('C', "EU", 'b', 'e', 1);
    Add('C', "EU", 'a', 'c', 0);
    Add('C', "NA", 'b', 'e', 0);
    Add('C', "AF", 'b', 'c', 0);
    Add('C', "AF", 'b', 'r', 1);
    TWindowStandIn window;
    CurrentStatisticsWindow = &window;
    FillBandDiagram(StatContinent, "");
    auto pair = [&](int i) { return window.DiagramPair(i); };
    // The largest count, 3, has to fill 380 - 80 = 300, which gives 100 pixels for each entity.
    const int scale = (380 - 80) / 3;
    // All bands: 3 worked, 2 confirmed; the worked bar fills the panel less 80.
    EXPECT_EQ(pair(0).Worked->Height(), 300);
    EXPECT_EQ(pair(0).Confirmed->Height(), 2 * scale);
    EXPECT_EQ(pair(0).Worked->Top() + pair(0).Worked->Height(), 360) << "bars stand on one line";
    EXPECT_EQ(pair(0).Confirmed->Top() + pair(0).Confirmed->Height(), 360);
    EXPECT_EQ(pair(0).WorkedLabel->Caption(), "3");
    // The label rests on top of its bar, so it moves with the bar's height.
    EXPECT_EQ(pair(0).WorkedLabel->Top() + pair(0).WorkedLabel->Height(), pair(0).Worked->Top());
    // The two labels keep one pixel inside the outer edge of the worked bar's right side and the
    // confirmed bar's left side.
    EXPECT_EQ(pair(0).WorkedLabel->Left() + pair(0).WorkedLabel->Width(),
              pair(0).Worked->Left() + pair(0).Worked->Width() - 1);
    EXPECT_EQ(pair(0).ConfirmedLabel->Left(), pair(0).Confirmed->Left() + 1);
    // 20 m is pair 14, 40 m pair 16, 2189 m pair 19, 160 m pair 18.
    EXPECT_EQ(pair(14).Worked->Height(), 2 * scale);
    EXPECT_EQ(pair(14).Confirmed->Height(), scale);
    EXPECT_EQ(pair(16).Worked->Height(), 2 * scale);
    EXPECT_EQ(pair(16).ConfirmedLabel->Caption(), "") << "no count, no label";
    EXPECT_EQ(pair(19).Confirmed->Height(), scale);
    EXPECT_EQ(pair(18).Worked->Height(), 0);
}

} // namespace
