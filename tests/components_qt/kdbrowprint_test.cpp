// The list print to PDF, read back with pdftotext (which shows runs of blanks as one): the whole list, a
// number range that stops beyond its end, and a print dialog cancelled.
#include "components/kdbrowprint.h"
#include "core/responder.h"
#include "engine/opdate.h"
#include "tests/components/browfile.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// A non-zero exit status comes back as a marker text instead of an empty string, so a failing
// search that prints its text shows that the conversion was at fault.
std::string PdfText(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    // The single quotes hold a path with blanks together as one shell argument. The text file is
    // written beside the PDF.
    const std::string command = "pdftotext -layout '" + pdf + "' '" + txt + "'";
    if (std::system(command.c_str()) != 0) return "<pdftotext failed>";
    std::ifstream in(txt);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search goes on one character after the last hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// The numbers after each " Seite :", in order.
std::vector<int> PageNumbers(const std::string& text) {
    std::vector<int> numbers;
    const std::string mark = " Seite :";
    for (size_t p = text.find(mark); p != std::string::npos; p = text.find(mark, p + 1)) {
        size_t q = p + mark.size();
        // The layout mode may put several blanks before the number. atoi then reads up to the
        // first non-digit, and gives 0 if no digit follows, which no expected page number matches.
        while (q < text.size() && text[q] == ' ')
            ++q;
        numbers.push_back(std::atoi(text.c_str() + q));
    }
    return numbers;
}

class TListendruckTest : public TBrowFileFixture {
protected:
    void SetUp() override {
        TBrowFileFixture::SetUp();
        OwnCall = "DL1TST";
        Form = std::make_unique<TForm>();
        Brow = std::make_unique<TkdBrow>(Form.get());
        Brow->SetBounds(0, 0, 400, 250);
        // The row comes from the fixture's shared Rec, not from an argument, so it shows whichever
        // record Rec holds at that moment. The semicolon separates the two columns, as in the
        // header text below.
        Brow->OnBuildRow = [this](RowRec& RR) {
            RR.Strings[0] = BrowTestCall(Rec) + ";" + std::to_string(Rec.Number);
        };
        Brow->OnSetHeaderFooter = [this] {
            std::array<uint8_t, 50> none{};
            Brow->SetHeaderFooter("Rufzeichen;Nummer", "", none, none);
        };
        Pdf = Dir.Path() + "liste.pdf";
        // Sends the print job to a file. The printer object outlives the test, so TearDown has to
        // clear the name again.
        Printer().SetOutputFileName(Pdf);
    }

    void TearDown() override {
        Printer().SetOutputFileName("");
        // Brow was built on Form and therefore goes first.
        Brow.reset();
        Form.reset();
        OwnCall.clear();
        TBrowFileFixture::TearDown();
    }

    void Open(uint16_t keyNr) {
        // A failed ASSERT leaves just this helper, not the calling test. Key 1 is used for call
        // order, key 2 for number order.
        ASSERT_TRUE(Brow->OpenOnFile(File, keyNr, 0, 0, "", ""));
        Brow->FirstPage();
    }

    std::unique_ptr<TForm> Form;
    std::unique_ptr<TkdBrow> Brow;
    std::string Pdf;
};

TEST_F(TListendruckTest, WholeListOnNumberedPages) {
    AddNumbered(150);
    Open(1);
    TListPrintRange range;
    range.Caption = "Rufzeichen";
    TListendruck window(Form.get(), "Rufzeichenliste", *Brow, range);
    EXPECT_EQ(window.lalle.Caption(), "Druck der gesamten Liste");
    EXPECT_FALSE(window.eVon.Visible());
    EXPECT_FALSE(window.lbis.Visible());
    EXPECT_EQ(window.lDruckbereich.Caption(), "Druckbereich : Rufzeichen");

    // The click runs the print dialog modally, so the answer has to be queued before it.
    Responder.AnswerModal(mrOk);
    window.btndruckClick(&window.btndruck);
    ASSERT_EQ(Responder.Shown().size(), 1u);
    EXPECT_EQ(Responder.Shown()[0].Caption, "TPrintDialog");

    const std::string text = PdfText(Pdf);
    EXPECT_NE(text.find("Rufzeichenliste (DL1TST)"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("Rufzeichen"), std::string::npos);
    const std::vector<int> pages = PageNumbers(text);
    // Has to be an ASSERT with a lower bound: with no page numbers found, the loop below would
    // pass without checking anything.
    ASSERT_GE(pages.size(), 2u) << "150 lines need more than one page";
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i], static_cast<int>(i) + 1);
    // Both ends and the middle of the list, each exactly once, so a row lost or printed twice at
    // these places shows up.
    for (int i : {1, 2, 75, 149, 150})
        EXPECT_EQ(Count(text, NumberedCall(i)), 1u) << i;
    EXPECT_EQ(Brow->Grid.Cells(0, 1), NumberedCall(1)) << "the list shows its own rows again";
    // The literal is split because a hex escape swallows every hex digit that follows, and the "c"
    // of "ck" is one.
    EXPECT_EQ(window.btnende.Caption(), "Zur\xFC"
                                        "ck");
    EXPECT_TRUE(window.btndruck.Enabled());
}

TEST_F(TListendruckTest, NumberRangeStopsBeyondItsEnd) {
    for (int i = 1; i <= 40; ++i)
        Add(NumberedCall(41 - i), i); // the calls sort against the numbers
    Open(2);
    TListPrintRange range;
    range.Kind = 2;
    range.Caption = "Nr";
    // The range keeps a pointer into the fixture's record, so it follows the record being read.
    range.ValuePtr = &Rec.Number;
    range.FromText = "10";
    range.ToText = "20";
    range.FromNumber = 10;
    range.ToNumber = 20;
    // Ending at the first number above 20 is right only for a list in number order, hence key 2
    // above.
    range.StopBeyondTo = true;
    range.SeekStart = true;
    TListendruck window(Form.get(), "Nummern", *Brow, range);
    EXPECT_TRUE(window.eVon.Visible());
    EXPECT_EQ(window.eVon.Text(), "10");
    window.eSenkrecht.SetChecked(true);
    window.eKleinschrift.SetChecked(true);

    Responder.AnswerModal(mrOk);
    window.btndruckClick(&window.btndruck);
    const std::string text = PdfText(Pdf);
    EXPECT_NE(text.find("Nr 10-20"), std::string::npos) << text.substr(0, 400);
    // Both limits belong to the range: number 10 carries call 31 and number 20 carries call 21,
    // while 9 and 21 must be missing.
    for (int number = 1; number <= 40; ++number)
        EXPECT_EQ(Count(text, NumberedCall(41 - number)), number >= 10 && number <= 20 ? 1u : 0u) << number;
}

TEST_F(TListendruckTest, DateRangeFromTheEdits) {
    // The number field holds day numbers here, the second key sorts by them.
    const TDayNumber days[] = {EncodeDayNumber(31, 12, 1999), EncodeDayNumber(1, 1, 2000),
                               EncodeDayNumber(15, 6, 2000),  EncodeDayNumber(31, 12, 2000),
                               EncodeDayNumber(1, 1, 2001),   EncodeDayNumber(1, 1, 2002)};
    // Two dates lie exactly on the limits, with the days directly before and after them outside,
    // so an off-by-one at either end is noticed.
    for (int i = 0; i < 6; ++i)
        Add(NumberedCall(i + 1), days[i]);
    Open(2);
    // Stopping early and reading to the end must print the same three records. Both passes write
    // to the same PDF path.
    for (bool stop : {true, false}) {
        TListPrintRange range;
        range.Kind = 3;
        range.Caption = "Datum";
        range.ValuePtr = &Rec.Number;
        range.StopBeyondTo = stop;
        TListendruck window(Form.get(), "Daten", *Brow, range);
        // The limits are typed after the window exists, so the click has to turn the texts into
        // day numbers, which are checked in window.Range below.
        window.eVon.SetText("01.01.2000");
        window.eBis.SetText("31.12.2000");
        Responder.AnswerModal(mrOk);
        window.btndruckClick(&window.btndruck);
        EXPECT_EQ(window.Range.FromDay, days[1]);
        EXPECT_EQ(window.Range.ToDay, days[3]);
        const std::string text = PdfText(Pdf);
        EXPECT_NE(text.find("Datum 01.01.2000-31.12.2000"), std::string::npos) << text.substr(0, 300);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Count(text, NumberedCall(i + 1)), i >= 1 && i <= 3 ? 1u : 0u) << i << " stop " << stop;
    }
}

TEST_F(TListendruckTest, CancelledDialogPrintsNothing) {
    AddNumbered(3);
    Open(1);
    TListPrintRange range;
    TListendruck window(Form.get(), "Liste", *Brow, range);
    Responder.AnswerModal(mrCancel);
    window.btndruckClick(&window.btndruck);
    // Opening an existing file succeeds even if it is empty, so this demands that no file was
    // created at all.
    EXPECT_FALSE(std::ifstream(Pdf).good());
}

} // namespace
