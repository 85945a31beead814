// The print run: placement from the start cell, copies with and without "hintereinander", the print
// range, table labels grouped by call, page confirmation, and the QSL-sent marking of exactly the
// QSOs on printed pages; printed into a PDF and read back.
#include "tests/labels_qt/labelprint_fixture.h"

#include "datafiles/logbuch.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using TPlacedCells = std::vector<std::tuple<int, int, int>>;

// Flattens the placed labels into (page, row, column) tuples in the order they were placed, so one
// expectation can check a whole placement, order included. All three numbers count from 1.
TPlacedCells Cells(const TLabelPrintRun& run) {
    TPlacedCells cells;
    for (const TPlacedLabel& label : run.Placed())
        cells.emplace_back(label.Page, label.Row, label.Column);
    return cells;
}

// Walks the logbook record by record until field 2, the call, matches, then returns field 13, the
// sent mark. The first match wins, so it suits tests in which each call occurs once.
std::string Sent(const std::string& call) {
    for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
        std::string c;
        GetQsoField(1, 2, 1, c);
        if (c != call) continue;
        std::string sent;
        GetQsoField(1, 13, 1, sent);
        return sent;
    }
    // Kept apart from the empty string, which means the QSO exists but carries no mark.
    return "?";
}

} // namespace

TEST_F(TLabelPrintTest, StartCellAndRowWrap) {
    // Two columns by four rows: cells fill across a row first, then down.
    AddSheet("2x4", 2, 4, 9, 5);
    MakeDesign("2x4");
    for (const char* call : {"DL1AA", "DL2BB", "DL3CC", "DL4DD", "DL5EE"})
        AddPrintQso(call, "01.02.2024", "10:00:00");
    TLabelPrintRun& run = NewRun();
    ASSERT_TRUE(run.Open());
    EXPECT_EQ(run.QsoCount, 5);
    // Starting at row 3, column 2 leaves three cells on page 1: one in row 3 and two in row 4. The
    // other two of the five QSOs go to page 2, which begins at its own first cell because the
    // start cell does not apply there.
    run.StartRow = 3;
    run.StartColumn = 2;
    run.BuildPages(false);
    // Row 3 column 2, then row 4 column 1; the sheet is full after row 4 and a new page starts.
    EXPECT_EQ(Cells(run), (TPlacedCells{{1, 3, 2}, {1, 4, 1}, {1, 4, 2}, {2, 1, 1}, {2, 1, 2}}));
    ASSERT_EQ(run.Pages().size(), 2u);
    // The arguments after the page are row, column and field number; field 2 is the call.
    EXPECT_EQ(PageValues(*run.Pages()[0], 3, 2, 2), std::vector<std::string>{"DL1AA"});
    EXPECT_EQ(PageValues(*run.Pages()[1], 1, 1, 2), std::vector<std::string>{"DL4DD"});
    // Every cell of a page has its outline, which is never printed.
    int outlines = 0;
    for (const auto& object : run.Pages()[0]->Objects())
        outlines += run.IsOutline(object.get()) ? 1 : 0;
    // 2 columns times 4 rows. The count includes the cells before the start cell, which hold no
    // label.
    EXPECT_EQ(outlines, 8);
    // A start cell outside the sheet counts as the first.
    TLabelPrintRun& outside = NewRun();
    ASSERT_TRUE(outside.Open());
    // Row 9 is past the 4 rows and column 3 past the 2 columns. Both fall back to 1; they are not
    // pulled in to the last row and column.
    outside.StartRow = 9;
    outside.StartColumn = 3;
    outside.BuildPages(false);
    EXPECT_EQ(std::get<1>(Cells(outside).front()), 1);
    EXPECT_EQ(std::get<2>(Cells(outside).front()), 1);
}

// Runs a table of copy and range settings on a sheet of four cells, so that page breaks come
// early, and compares both which QSOs were placed and where.
TEST_F(TLabelPrintTest, CopiesAndRange) {
    AddSheet("2x2", 2, 2, 9, 5);
    MakeDesign("2x2");
    const std::vector<std::string> calls = {"DA1A", "DB1B", "DC1C", "DD1D", "DE1E",
                                            "DF1F", "DG1G", "DH1H", "DI1I", "DJ1J"};
    // Added in reverse: the print order (sort "Call") is not the order of entry.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        AddPrintQso(*it, "01.02.2024", "10:00:00");
    // Calls and Cells are the expected results, one entry for each placed label. They run in
    // parallel: the call at an index sits in the cell at the same index.
    struct TCase {
        const char* Name;
        int32_t Copies;
        bool OneAfterAnother;
        bool All;
        int32_t From;
        int32_t To;
        std::vector<std::string> Calls;
        TPlacedCells Cells;
    };
    // The two cases with copies show the difference. Range 2 to 4 twice gives three labels a copy:
    // cell (2, 2) of page 1 stays free and the second copy begins on page 2. Range 2 to 3
    // "hintereinander" gives DB1B, DB1B, DC1C, DC1C and fills the four cells of one page without a
    // gap.
    const std::vector<TCase> cases = {
        {"range 3 to 5", 1, false, false, 3, 5, {"DC1C", "DD1D", "DE1E"}, {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}}},
        {"range, hintereinander",
         1,
         true,
         false,
         3,
         5,
         {"DC1C", "DD1D", "DE1E"},
         {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}}},
        {"2 copies: the whole selection twice, each from a new page at the start cell",
         2,
         false,
         false,
         2,
         4,
         {"DB1B", "DC1C", "DD1D", "DB1B", "DC1C", "DD1D"},
         {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {2, 1, 1}, {2, 1, 2}, {2, 2, 1}}},
        {"2 copies hintereinander: each QSO twice in consecutive cells",
         2,
         true,
         false,
         2,
         3,
         {"DB1B", "DB1B", "DC1C", "DC1C"},
         {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {1, 2, 2}}},
    };
    for (const TCase& c : cases) {
        // Each case gets a new run, so no settings or placed labels carry over. The settings have
        // to be in place before BuildPages, which does the placing.
        TLabelPrintRun& run = NewRun();
        ASSERT_TRUE(run.Open());
        run.Copies = c.Copies;
        run.OneAfterAnother = c.OneAfterAnother;
        // From and To matter only when RangeAll is false. They count from 1 in print order and
        // both ends belong to the range: 3 to 5 gives the third, fourth and fifth call.
        run.RangeAll = c.All;
        run.RangeFrom = c.From;
        run.RangeTo = c.To;
        run.BuildPages(false);
        EXPECT_EQ(PlacedCalls(run), c.Calls) << c.Name;
        EXPECT_EQ(Cells(run), c.Cells) << c.Name;
    }
    // All ten in call order.
    TLabelPrintRun& all = NewRun();
    ASSERT_TRUE(all.Open());
    // No copies or range are set here, so this also checks a new run's defaults: every QSO once.
    all.BuildPages(false);
    EXPECT_EQ(PlacedCalls(all), calls);
    // Ten labels on sheets of four cells: 4 + 4 + 2.
    EXPECT_EQ(all.Pages().size(), 3u);
}

TEST_F(TLabelPrintTest, TableLabelsGroupByCall) {
    // One column by eight rows, so the row number alone gives a label's position.
    AddSheet("1x8", 1, 8, 18, 3);
    MakeDesign("1x8", 3);
    const int32_t highest = LayoutRec(CurrentLabelRecord).HighestQsoRow;
    // The expected sizes below rest on three QSO rows a label, so the test stops if the design has
    // another number.
    ASSERT_EQ(highest, 3);
    AddPrintQso("DL1ABC", "01.02.2024", "10:00:00");
    AddPrintQso("DL1ABC", "02.02.2024", "10:01:00");
    AddPrintQso("DL1ABC", "03.02.2024", "10:02:00");
    AddPrintQso("DL1ABC", "04.02.2024", "10:03:00");
    AddPrintQso("", "05.02.2024", "11:00:00");
    AddPrintQso("", "06.02.2024", "11:01:00");
    // Sort "Call": the four QSOs of the call fill rows 1-3 of one label and row 1 of the next; the
    // empty calls each get a label of their own.
    TLabelPrintRun& byCall = NewRun();
    ASSERT_TRUE(byCall.Open());
    byCall.SortIndex = 1;
    byCall.BuildPages(false);
    ASSERT_EQ(byCall.Placed().size(), 4u);
    std::vector<size_t> sizes;
    for (const TPlacedLabel& label : byCall.Placed())
        sizes.push_back(label.RefKeys.size());
    // Empty calls sort before "DL1ABC", so their two labels come first. The four QSOs of the call
    // then split into 3 + 1.
    EXPECT_EQ(sizes, (std::vector<size_t>{1, 1, 3, 1}));
    const TKdDEtik& page = *byCall.Pages()[0];
    // The full label is in row 3 because the two empty calls take rows 1 and 2.
    EXPECT_EQ(PageValues(page, 3, 1, 44), (std::vector<std::string>{"10:00:00", "10:01:00", "10:02:00"}));
    // The next label shows only its own first QSO: the rows of the label before stay as they were.
    EXPECT_EQ(PageValues(page, 4, 1, 44), (std::vector<std::string>{"10:03:00", "", ""}));
    // Sort "Datum": one QSO a label.
    TLabelPrintRun& byDate = NewRun();
    ASSERT_TRUE(byDate.Open());
    byDate.SortIndex = 0;
    byDate.BuildPages(false);
    // Six QSOs, six labels: by date the four QSOs of one call are not gathered, although the
    // design has room for three on a label.
    EXPECT_EQ(byDate.Placed().size(), 6u);
}

// With nothing to print, each copy still places one label, and the second copy takes a new page
// just as it does with QSOs.
TEST_F(TLabelPrintTest, EmptyListGivesOneEmptyLabelPerCopy) {
    AddSheet("2x2", 2, 2, 9, 5);
    MakeDesign("2x2");
    TLabelPrintRun& run = NewRun();
    ASSERT_TRUE(run.Open());
    run.Copies = 2;
    run.BuildPages(false);
    EXPECT_EQ(Cells(run), (TPlacedCells{{1, 1, 1}, {2, 1, 1}}));
    // No QSO stands behind the label, so it carries no record keys, and its call field comes out
    // as empty text.
    EXPECT_TRUE(run.Placed()[0].RefKeys.empty());
    EXPECT_EQ(PageValues(*run.Pages()[0], 1, 1, 2), std::vector<std::string>{""});
}

TEST_F(TLabelPrintTest, MissingSheetGivesUp) {
    // The design names a sheet that was not added, which is why Open returns false.
    MakeDesign("nicht da");
    TLabelPrintRun& run = NewRun();
    EXPECT_FALSE(run.Open());
    // Building after a failed Open must do nothing and leave the page list empty.
    run.BuildPages(false);
    EXPECT_TRUE(run.Pages().empty());
}

TEST_F(TLabelPrintTest, PageConfirmationAndQslMarkOfPrintedPagesOnly) {
    // One column by two rows: the six QSOs make three pages of two.
    AddSheet("1x2", 1, 2, 18, 5);
    MakeDesign("1x2", 1, true);
    for (const char* call : {"DA1A", "DB1B", "DC1C", "DD1D", "DE1E", "DF1F"})
        AddPrintQso(call, "01.02.2024", "10:00:00");
    const std::string pdf = Dir.File("confirm.pdf");
    // The output file has to be named before BuildPages(true), since that call prints.
    Printer().SetOutputFileName(pdf);
    TLabelPrintRun& run = NewRun();
    ASSERT_TRUE(run.Open());
    std::vector<bool> lasts;
    std::vector<TPageConfirm> answers = {TPageConfirm::Continue, TPageConfirm::Repeat, TPageConfirm::Stop};
    // The callback captures lasts and answers by reference. The second run below reuses it, so
    // refilling those two vectors is enough to script that run.
    run.AskPageConfirm = [&](const std::string&, bool last) {
        lasts.push_back(last);
        // Each question uses up one answer. The list must hold at least as many answers as there
        // are questions, because front() on an empty vector is undefined.
        const TPageConfirm answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    // Stopped after page 2 (printed twice): the QSOs of page 3 are not marked.
    Responder.AnswerButton("&Ja");
    // Page 1 prints and Continue leads to page 2. Repeat prints page 2 again and puts the same
    // question again, and Stop then ends the run. The question names the page to come, hence
    // "Seite 3" twice while page 2 is the one being repeated.
    run.BuildPages(true);
    EXPECT_EQ(run.ConfirmTexts(), (std::vector<std::string>{"Druck mit Seite 2 von 3 fortsetzen?",
                                                            "Druck mit Seite 3 von 3 fortsetzen?",
                                                            "Druck mit Seite 3 von 3 fortsetzen?"}));
    EXPECT_EQ(run.PrintedPages(), (std::vector<int32_t>{1, 2, 2}));
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"QSL sent auf \"S\" setzen ?"});
    // Two pages of two QSOs. The repeated page is listed twice as printed, but its QSOs count
    // once.
    EXPECT_EQ(run.MarkedQsos(), 4);
    for (const char* call : {"DA1A", "DB1B", "DC1C", "DD1D"})
        EXPECT_EQ(Sent(call), "S") << call;
    EXPECT_EQ(Sent("DE1E"), "");
    // The PDF must agree with the marks: DC1C is on page 2, DE1E on page 3, which was not printed.
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("DC1C"), std::string::npos);
    EXPECT_EQ(text.find("DE1E"), std::string::npos);

    // Through to the last page: it asks to repeat page 3 and offers "Beenden".
    TLabelPrintRun& again = NewRun();
    ASSERT_TRUE(again.Open());
    // The shared callback keeps appending to lasts, so the first run's entries have to go first.
    lasts.clear();
    answers = {TPageConfirm::Continue, TPageConfirm::Continue, TPageConfirm::Stop};
    again.AskPageConfirm = run.AskPageConfirm;
    Responder.AnswerButton("&Nein");
    again.BuildPages(true);
    ASSERT_EQ(again.ConfirmTexts().size(), 3u);
    EXPECT_EQ(again.ConfirmTexts()[0], "Druck mit Seite 2 von 3 fortsetzen?");
    EXPECT_EQ(again.ConfirmTexts()[2], "Druck Seite 3 von 3 wiederholen?");
    EXPECT_EQ(lasts, (std::vector<bool>{false, false, true}));
    // All three pages were printed, but "&Nein" declines the marking, so DE1E stays unmarked
    // although its page came out.
    EXPECT_EQ(again.MarkedQsos(), 0);
    EXPECT_EQ(Sent("DE1E"), "");
}

TEST_F(TLabelPrintTest, PageConfirmationWindowAnswers) {
    // The mapping is not the obvious one: OK means print the page again, while No means go on.
    const struct {
        int Result;
        TPageConfirm Answer;
    } cases[] = {
        {mrNo, TPageConfirm::Continue}, {mrOk, TPageConfirm::Repeat}, {mrCancel, TPageConfirm::Stop}};
    for (const auto& c : cases) {
        // The answer is given before the window opens, because the call below returns only when
        // the window is closed.
        Responder.AnswerModal(c.Result);
        EXPECT_EQ(AskPageConfirmWindow("Druck Seite 1 von 1 wiederholen?", true), c.Answer);
    }
    EXPECT_EQ(Responder.Shown().back().Caption, "TFragewiederholung");
    EXPECT_EQ(Responder.Shown().back().Text, "Druck Label");
}

TEST_F(TLabelPrintTest, QslMarkWritesTheCharacterAskedAndOnlyForTheRange) {
    AddSheet("2x4", 2, 4, 9, 5);
    MakeDesign("2x4");
    for (const char* call : {"DA1A", "DB1B", "DC1C"})
        AddPrintQso(call, "01.02.2024", "10:00:00");
    // PrintSentChar is shared by the whole program. The old value is put back after the run, so
    // later tests see the usual character.
    const char saved = PrintSentChar;
    PrintSentChar = 'P';
    Printer().SetOutputFileName(Dir.File("range.pdf"));
    TLabelPrintRun& run = NewRun();
    ASSERT_TRUE(run.Open());
    run.RangeAll = false;
    // From and To are equal, so exactly one QSO is printed, the second in call order: DB1B.
    run.RangeFrom = 2;
    run.RangeTo = 2;
    Responder.AnswerButton("&Ja");
    run.BuildPages(true);
    PrintSentChar = saved;
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"QSL sent auf \"P\" setzen ?"});
    EXPECT_EQ(Sent("DA1A"), "");
    EXPECT_EQ(Sent("DB1B"), "P");
    EXPECT_EQ(Sent("DC1C"), "");
}

// Gives each box its own print conditions and checks, label by label, which boxes are hidden.
// PrintNotIf hides a box when its conditions hold; PrintOnlyIf shows it only when they do.
TEST_F(TLabelPrintTest, PrintConditionsDecidePerLabel) {
    AddSheet("2x4", 2, 4, 9, 5);
    // Field indexes are field numbers - 1: DXCC (3) is 2, the call (2) is 1.
    MakeDesign("2x4", 1, false, 0, 0, [](TTestContainer& design) {
        AddBox(design, "nicht DL")->PrintNotIf.push_back(MakeFilterCondition(0, "DL", 2));
        // Two conditions on one box must both hold to hide it. DL1XY has the DXCC "DL" but no "AB"
        // in its call, so this box still prints there.
        TTestBox* both = AddBox(design, "nicht DL mit AB");
        both->PrintNotIf.push_back(MakeFilterCondition(0, "DL", 2));
        both->PrintNotIf.push_back(MakeFilterCondition(6, "AB", 1));
        // The lower-case "ab" must match the calls DL1AB and G4ABC, and "dl" in the cases must
        // match "DL": the comparison ignores case.
        AddBox(design, "nur AB")->PrintOnlyIf.push_back(MakeFilterCondition(6, "ab", 1));
    });
    // Listed in call order, because the checks below pair case k with placed label k.
    const struct {
        const char* Call;
        const char* Dxcc;
        bool NotDl;
        bool NotDlWithAb;
        bool OnlyAb;
    } cases[] = {
        {"DL1AB", "dl", false, false, true},
        {"DL1XY", "DL", false, true, false},
        {"G4ABC", "G", true, true, true},
    };
    for (const auto& c : cases) {
        NewQso(c.Call, "01.02.2024", "10:00:00");
        // The DXCC has to be set before AddQso stores the record, and the copy into the print list
        // comes after that.
        SetQsoField(1, 3, 1, c.Dxcc);
        AddQso(1, 1);
        ASSERT_TRUE(CopyQsoToWorkLogbook(2, true));
    }
    TLabelPrintRun& run = NewRun();
    ASSERT_TRUE(run.Open());
    run.SortIndex = 1;
    run.BuildPages(false);
    ASSERT_EQ(run.Placed().size(), 3u);
    const TKdDEtik& page = *run.Pages()[0];
    for (std::size_t k = 0; k < 3; ++k) {
        const TPlacedLabel& label = run.Placed()[k];
        std::map<std::string, bool> prints;
        for (const auto& object : page.Objects()) {
            const auto* box = dynamic_cast<const TTestBox*>(object.get());
            // The page holds the objects of all its cells, so only boxes in this label's cell
            // count. Outlines are boxes too and are passed over.
            if (box == nullptr || run.IsOutline(box) || box->CellRow != label.Row ||
                box->CellColumn != label.Column)
                continue;
            prints[box->Payload] = !box->HiddenOnPage();
        }
        EXPECT_EQ(prints["nicht DL"], cases[k].NotDl) << cases[k].Call;
        EXPECT_EQ(prints["nicht DL mit AB"], cases[k].NotDlWithAb) << cases[k].Call;
        EXPECT_EQ(prints["nur AB"], cases[k].OnlyAb) << cases[k].Call;
        // This test gives "frame" no condition, so it must print on each label. It also shows that
        // the boxes of this cell were found at all.
        EXPECT_TRUE(prints["frame"]);
    }
}

TEST_F(TLabelPrintTest, EndToEndThousandQsosToPdf) {
    AddSheet("3x8", 3, 8, 7.0, 3.7);
    MakeDesign("3x8", 1, false, 4, 8);
    std::vector<std::string> calls;
    for (int k = 0; k < 1000; ++k) {
        // The closing X keeps one call from being the beginning of another, so a search cannot
        // stop at the wrong one.
        const std::string call = "Q" + FormatLongPicture("@@@@", k) + "X";
        calls.push_back(call);
        AddPrintQso(call, "01.02.2024", "10:00:00");
    }
    const std::string pdf = Dir.File("all.pdf");
    Printer().SetOutputFileName(pdf);
    TLabelPrintRun& run = NewRun();
    ASSERT_TRUE(run.Open());
    Responder.AnswerButton("&Nein");
    run.BuildPages(true);
    // 24 cells a page: 41 full pages take 984 QSOs and the last 16 need page 42.
    EXPECT_EQ(run.Pages().size(), 42u);
    EXPECT_EQ(run.PrintedPages().size(), 42u);
    const std::string text = PdfText(pdf);
    std::size_t at = 0;
    for (const std::string& call : calls) {
        // Each search begins behind the previous hit, so a call is found only if it follows its
        // predecessor. This checks completeness and order in one pass.
        const std::size_t found = text.find(call, at);
        ASSERT_NE(found, std::string::npos) << call << " missing or out of order";
        at = found + call.size();
    }
}
