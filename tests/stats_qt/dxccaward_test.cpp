// The award windows over a real logbook and award file: the browser (set-up first on an empty file,
// dates, delete, running numbers), the set-up's boxes, the summary table and list, the award choice
// list and its results, and the award print read back from its PDF.
#include "stats/druckaward.h"
#include "stats/dxccawardbrow.h"
#include "stats/dxccawardsetup.h"
#include "stats/ueblogbuch.h"

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "platform/vcl/printers.h"
#include "tests/stats/stat_logbook_fixture.h"
#include "tests/support/prefix_records.h"
#include "tests/support/watchdog.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Converts the printed PDF with the external tool pdftotext and returns its text with each run of
// spaces squeezed to one, so the tests can search for words without knowing the column widths.
// Line breaks stay. If the tool fails, a marker text comes back in place of the content, so a
// search for expected text fails and can show why.
std::string PdfText(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    const std::string command = "pdftotext -layout '" + pdf + "' '" + txt + "'";
    if (std::system(command.c_str()) != 0) return "<pdftotext failed>";
    std::ifstream in(txt);
    const std::string raw(std::istreambuf_iterator<char>(in), {});
    std::string text;
    for (char c : raw)
        if (c != ' ' || text.empty() || text.back() != ' ') text += c;
    return text;
}

// Counts matches by moving one character past each hit, so overlapping matches count too. The
// tests rely on it to tell an entry printed once from one printed twice.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// Reads what the grid shows at this moment, not the whole file: the fixed rows and columns are
// skipped and the cells are joined with "|", giving text such as "    1|DL1AA|". Rows with nothing
// but blanks are dropped, so the size of the result is the number of filled rows on the page.
std::vector<std::string> Rows(TkdBrow& brow) {
    std::vector<std::string> rows;
    TStringGrid& g = brow.Grid;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
        std::string row;
        for (int c = g.FixedCols(); c < g.ColCount(); ++c)
            row += g.Cells(c, r) + "|";
        if (row.find_first_not_of("| ") != std::string::npos) rows.push_back(row);
    }
    return rows;
}

// Adds to the logbook fixture the two entities DL and F in the prefix file and a known own call,
// which the captions and the print header are checked against.
class TAwardWindowTest : public TStatLogbookTest {
protected:
    void SetUp() override {
        TStatLogbookTest::SetUp();
        ASSERT_TRUE(OpenPrefixFile());
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO31");
        AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN18");
        ClosePrefixFile();
        SavedCall = OwnCall;
        OwnCall = "DL9ZZZ";
    }
    // A test that stops at an ASSERT can leave files open, so each file is closed until its
    // pointer is null. The printer's file name and the own call are global and would otherwise
    // carry over into the next test.
    void TearDown() override {
        Printer().SetOutputFileName("");
        while (DxccAwardFile != nullptr)
            CloseDxccAwardFile();
        while (DxccAwardTempFile != nullptr)
            CloseDxccAwardTempFile();
        OwnCall = SavedCall;
        TStatLogbookTest::TearDown();
    }

    // Writes one award entry and closes the file again, so a window created afterwards opens it by
    // itself. Prefix, band and mode group make up the start of the key the tests look up. The
    // dates default to 0. A failed ASSERT leaves only this helper, not the calling test.
    static void AddEntry(const std::string& dxcc, char band, char group, int32_t applied = 0,
                         int32_t endorsed = 0, const std::string& call = "X1X") {
        ASSERT_TRUE(OpenDxccAwardFile());
        DxccAwardFile->ClearRecord();
        TDxccAwardRecord& r = *DxccAwardBuffer;
        PutShortStr(r.DxccPrefix, 6, dxcc);
        PutShortStr(r.CountryName, 30, dxcc + " land");
        PutShortStr(r.Callsign, 14, call);
        r.Band = band;
        r.ModeGroup = group;
        r.ApplicationDate = applied;
        r.EndorsementDate = endorsed;
        r.QsoDate = ParseDayNumber("dd.mm.yyyy", "01.02.2024");
        DxccAwardFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseDxccAwardFile();
    }

    // Adds one logbook contact, the date and time being the same for all. Field 3 takes the
    // entity, 12 the QSL mark, 16 the mode and 18 the frequency.
    static void Qso(const std::string& call, const std::string& dxcc, const std::string& qsl,
                    const std::string& mode, const std::string& mhz) {
        ASSERT_TRUE(OpenLogbookQsoFile());
        NewQso(call, "01.02.2024", "12:00:00");
        SetQsoField(1, 3, 1, dxcc);
        SetQsoField(1, 12, 1, qsl);
        SetQsoField(1, 16, 1, mode);
        SetQsoField(1, 18, 1, mhz);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
        CloseLogbookQsoFile();
    }

    // Prints without a browser, so the award file has to be opened here around the call. The
    // output name stays set until the next print or TearDown.
    std::string PrintToPdf(const TAwardPrintChoices& c, uint16_t keyNr, const std::string& name) {
        const std::string pdf = Dir.Path() + name;
        Printer().SetOutputFileName(pdf);
        EXPECT_TRUE(OpenDxccAwardFile());
        PrintDxccAward(c, keyNr, nullptr);
        CloseDxccAwardFile();
        return PdfText(pdf);
    }

    std::string SavedCall;
};

TEST_F(TAwardWindowTest, EmptyAwardFileOpensTheSetupFirst) {
    // The answer is queued before the window exists, because the set-up dialog already appears in
    // the constructor.
    Responder.AnswerModal(mrCancel);
    TDXCCAwardBrow w(nullptr);
    ASSERT_TRUE(w.Opened());
    ASSERT_EQ(Responder.Shown().size(), 1u);
    EXPECT_EQ(Responder.Shown()[0].Kind, "modal");
    EXPECT_EQ(Responder.Shown()[0].Caption, "TDXCCAwardSetup");
    EXPECT_TRUE(Rows(w.Brow).empty());
    EXPECT_EQ(w.lCall.Caption(), "DL9ZZZ");
}

TEST_F(TAwardWindowTest, BrowserRenumbersClearsDatesAndDeletes) {
    // F is added before DL, yet DL has to come out as number 1: the running numbers follow the key
    // order, not the order of entry.
    AddEntry("F", 'c', '2', 150000, 150010, "F1AA");
    AddEntry("DL", 'e', '2', 0, 0, "DL1AA");
    TDXCCAwardBrow w(nullptr);
    ASSERT_TRUE(w.Opened());
    auto rows = Rows(w.Brow);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("    1|DL1AA"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("    2|F1AA"), std::string::npos) << rows[1];
    // The second row: clear both dates.
    w.Brow.NextRecord();
    // The callback runs while the date dialog is open, which is the time to reach its fields
    // through Current. It first checks that the stored date was loaded, then empties both.
    Responder.AnswerModal(mrOk, [] {
        ASSERT_NE(Tdxccawarddatum::Current, nullptr);
        EXPECT_FALSE(Tdxccawarddatum::Current->eAppl.Text().empty());
        Tdxccawarddatum::Current->eAppl.SetText("");
        Tdxccawarddatum::Current->eEndorsed.SetText("");
    });
    w.btnAendernClick(&w);
    // The key is the prefix padded to six characters, then band and mode group: "F" with five
    // blanks, "c", "2".
    DxccAwardFile->ReadFind(1, "F     c2");
    ASSERT_EQ(DbShellStatus, 0);
    // A cleared date is stored as -1, unlike the 0 of an entry added without one. The plus sign
    // hands the macro a plain value instead of a reference into the record.
    EXPECT_EQ(+DxccAwardBuffer->ApplicationDate, -1);
    EXPECT_EQ(+DxccAwardBuffer->EndorsementDate, -1);
    rows = Rows(w.Brow);
    EXPECT_NE(rows[1].find("|        |        |"), std::string::npos) << rows[1];
    // Delete the first entry: the question names the call; the logbook is not touched.
    w.Brow.FirstPage();
    Responder.AnswerButton("&Ja");
    w.btnLoeschenClick(&w);
    ASSERT_FALSE(Responder.Texts().empty());
    EXPECT_EQ(Responder.Texts().back(), "Call DL1AA aus dieser Liste l\xF6schen? \r\n"
                                        "(Datensatz bleibt im Logbuch erhalten.)");
    EXPECT_EQ(DxccAwardFile->RecordCount(), 1);
}

TEST_F(TAwardWindowTest, SetupStartsWithMixedAndLocksTheSplitBoxes) {
    {
        TDXCCAwardSetup s;
        for (size_t i = 0; i < s.cbDxcc.size(); ++i)
            EXPECT_EQ(s.cbDxcc[i]->Checked(), s.cbDxcc[i]->Caption() == "Mixed") << s.cbDxcc[i]->Caption();
        EXPECT_TRUE(s.cbDeleted.Checked());
        for (const auto& box : s.cbSplit) {
            EXPECT_FALSE(box->Checked());
            EXPECT_FALSE(box->Enabled()) << "a box of the group DXCC is on";
        }
        // Box 10 is Mixed, the only one on at the start, so switching it off leaves no DXCC box
        // set and frees the split boxes.
        s.cbDxcc[10]->SetChecked(false);
        for (const auto& box : s.cbSplit)
            EXPECT_TRUE(box->Enabled());
        s.cbSplit[4]->SetChecked(true);  // 20 m
        s.cbSplit[12]->SetChecked(true); // CW
        s.cbDxcc[7]->SetChecked(true);   // CW DXCC: the split boxes lock again
        EXPECT_FALSE(s.cbSplit[4]->Enabled());
        s.btnOKClick(&s);
    }
    const TDxccAwardSetupFlags f = ReadDxccAwardSetup();
    // Both split boxes are ticked but locked when OK is clicked, so saving has to go by the tick
    // and not by Enabled.
    EXPECT_TRUE(f.Bit(4829, 4)) << "split bits stored while disabled remain";
    EXPECT_TRUE(f.Bit(4831, 1));
    EXPECT_TRUE(f.Bit(4832, 2));
    EXPECT_FALSE(f.Bit(4832, 0));
    EXPECT_TRUE(f.Bit(4834, 1));
}

TEST_F(TAwardWindowTest, SummaryTableOfAnEmptyFileSaysSo) {
    // The message comes from the constructor, so its answer must be waiting beforehand.
    Responder.AnswerButton("OK");
    TDXCCAwardBox box;
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Liste ist leer");
    EXPECT_TRUE(box.Caption() == "DXCC Award Zusammenfassung");
}

TEST_F(TAwardWindowTest, SummaryListShowsOneRowPerEntity) {
    const TDayNumber today = TodayDayNumber();
    // Two DL entries on different bands and one for F make three records but only two rows.
    AddEntry("DL", 'e', '2', today - 5, today - 1);
    AddEntry("DL", 'c', '2');
    AddEntry("F", 'l', '1');
    TDXCCAwardBrowTemp w;
    ASSERT_TRUE(w.Opened());
    const auto rows = Rows(w.Brow);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("c |"), std::string::npos) << rows[0];
    EXPECT_EQ(w.Caption(), "DXCC Award Summary");
}

TEST_F(TAwardWindowTest, ChoiceListListsTheCellAndAnswersItsThreeResults) {
    Qso("DL1AA", "DL", "J", "CW", "14.020");
    Qso("DL2BB", "DL", "Y", "CW", "14.020");
    Qso("DL3CC", "DL", "J", "SSB", "7.100");
    Qso("F1AA", "F", "J", "CW", "14.020");
    ASSERT_TRUE(OpenLogbookQsoFile());
    // The list takes its entity from the current logbook record, so the file must be open and
    // placed on a DL contact first.
    FirstQsoByKey(1, 1, 1);
    {
        // With 10, the Mixed award, mode and band do not matter. Of the four contacts DL2BB drops
        // out for its Y and F1AA for its entity, which leaves DL1AA and DL3CC.
        TUebLogbuch w(10);
        ASSERT_TRUE(w.Opened());
        EXPECT_EQ(w.lTitel.Caption(), "DL     MIXED  all bands");
        const auto rows = Rows(w.BrowLog);
        ASSERT_EQ(rows.size(), 2u);
        for (const auto& r : rows)
            EXPECT_EQ(r.find("DL2BB"), std::string::npos) << "a Y confirmation is not listed";
        // The literal is split because the "be" after \xDC would be read as further hex digits.
        EXPECT_EQ(w.Caption(), "\xDC"
                               "bernahme LogEintrag");
    }
    Responder.AnswerModal(mrAbort);
    EXPECT_EQ(ChooseAwardQso(10), 2);
    Responder.AnswerModal(mrCancel);
    EXPECT_EQ(ChooseAwardQso(10), 1);
    Responder.AnswerModal(mrOk);
    EXPECT_EQ(ChooseAwardQso(10), 0);
    // After result 0 the chosen contact is the current record, so its call can be read from field
    // 2.
    EXPECT_EQ(Field(2), "DL1AA");
    CloseLogbookQsoFile();
}

TEST_F(TAwardWindowTest, PrintChoosesEntriesAndLaysOutItsPages) {
    AddEntry("DL", 'e', '2', 0, 0, "DL1AA");
    AddEntry("F", 'c', '1', 150000, 0, "F1AA");
    AddEntry("I", 'g', '9', 0, 0, "I1AA");
    TAwardPrintChoices c;
    // Only the second mode switch is on, and the DL entry of group 2 gets through.
    c.Modes = {false, true, false, false};
    std::string text = PrintToPdf(c, 1, "default.pdf");
    EXPECT_NE(text.find("Callsign: DL9ZZZ"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1"), std::string::npos);
    EXPECT_NE(text.find("DL1AA"), std::string::npos);
    EXPECT_EQ(text.find("F1AA"), std::string::npos) << "submitted entries are not printed by default";
    EXPECT_NE(text.find("I1AA"), std::string::npos) << "group 9 prints whatever the mode choices";
    c = TAwardPrintChoices{};
    c.NotSubmitted = false;
    text = PrintToPdf(c, 1, "none.pdf");
    EXPECT_NE(text.find("Callsign: DL9ZZZ"), std::string::npos);
    // "1AA" is part of all three calls but not of the own call in the header, so one count covers
    // every entry.
    EXPECT_EQ(Count(text, "1AA"), 0u);
    c = TAwardPrintChoices{};
    c.Kind = 3;
    text = PrintToPdf(c, 1, "form.pdf");
    EXPECT_EQ(Count(text, "1AA"), 0u) << "the empty form reads no entry";
    // The blank form numbers its lines up to 25. The space after the number is what remains of the
    // gap behind it.
    EXPECT_NE(text.find("25 "), std::string::npos);
    EXPECT_EQ(text.find("26 "), std::string::npos);
    EXPECT_NE(text.find("Page ____ of ____"), std::string::npos) << text;
    // The header line as printed.
    const auto header = DxccAwardPrintHeader(TAwardPrintChoices{}, 1, 1, "DL9ZZZ");
    // The raw header has four blanks before the page number. PdfText squeezes them to one, which
    // is why the search above is for "Page 1".
    EXPECT_EQ(header[0], PadStr("Callsign: DL9ZZZ", 50) + "Page    1");
}

TEST_F(TAwardWindowTest, PrintWithTheBrowserFollowingPrintsEveryEntryOnceInItsOrder) {
    // More entries than the browser's page shows, so that its page moves while the print walks.
    std::vector<std::string> calls;
    // Ten prefixes with three bands give 30 entries, with calls such as DL2AW, DL4AW and DL6AW.
    // Both loops run in key order, so the list of calls is also the expected print order. No call
    // is contained in another, which the counting below needs.
    for (const char* dxcc : {"DL", "F", "G", "HB", "I", "OE", "OK", "ON", "PA", "SP"})
        for (char band : {'c', 'e', 'g'}) {
            calls.push_back(std::string(dxcc) + std::to_string(band - 'a') + "AW");
            AddEntry(dxcc, band, '2', 0, 0, calls.back());
        }
    TDXCCAwardBrow w(nullptr);
    ASSERT_TRUE(w.Opened());
    for (int kind : {0, 1, 2}) {
        TAwardPrintChoices c;
        c.Kind = kind;
        const std::string pdf = Dir.Path() + "browser" + std::to_string(kind) + ".pdf";
        Printer().SetOutputFileName(pdf);
        int printed = 0;
        {
            // The time limit ends a walk that never reaches the last entry. The inner block keeps
            // it to the print alone, without the PDF conversion.
            TWatchdog watchdog(std::chrono::seconds(60), "the award print of kind " + std::to_string(kind));
            // The open browser already holds the award file, so it is not opened here, and the
            // print uses the browser's own key.
            printed = PrintDxccAward(c, w.Brow.GetKeyNr(), &w.Brow);
        }
        EXPECT_EQ(printed, static_cast<int>(calls.size())) << "kind " << kind;
        const std::string text = PdfText(pdf);
        size_t previous = 0;
        for (const std::string& call : calls) {
            EXPECT_EQ(Count(text, call), 1u) << "kind " << kind << ": " << call;
            const size_t at = text.find(call);
            // Each call must stand behind the one before it in the text, which proves the order.
            EXPECT_TRUE(at != std::string::npos && at >= previous) << "kind " << kind << ": " << call;
            previous = at;
        }
        // The list followed the print to its last entry.
        EXPECT_EQ(w.Brow.GetCurrentKey().substr(0, 8), "SP    g2") << "kind " << kind;
    }
}

} // namespace
