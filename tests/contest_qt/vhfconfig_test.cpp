// The VHF/UHF contest configuration offscreen: a new log's presets, the three ways out of the form, the
// shown score, and the printed log (cover sheet, page header, rows by QSO number, page breaks) drawn
// into a recording printer.
#include "contest/vhfconfig.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "engine/opdate.h"
#include "tests/contest/contest_fixture.h"

#include <memory>
#include <vector>

namespace {

// Runs the VHF configuration form and the log printout against real contest files and checks the
// stored header, the shown score and the drawn text. LogWithQsos stores a header with a fixed
// summary and leaves it in the shared buffer with the QSO file open; the form and
// WriteVhfContestLog then work from these. The printer keeps each drawn line with its page, height
// and weight in drawing order, so that tests can search the printout. Language, call, locator and
// open files are global state that the fixture puts back after each test.
struct TPrintedLine {
    int Page;
    int Y;
    std::string Text;
    bool Bold;
};

class TRecordingPrinter : public TContestPrintTarget {
public:
    explicit TRecordingPrinter(int pageHeight) : FPageHeight(pageHeight) {}
    // The horizontal position is dropped, so the tests prove nothing about it. Page and weight are
    // those in force at the moment of drawing.
    void DrawText(int, int y, const std::string& text) override { Lines.push_back({FPage, y, text, FBold}); }
    void SetBold(bool bold) override { FBold = bold; }
    int PageHeight() const override { return FPageHeight; }
    int PageNumber() const override { return FPage; }
    void NewPage() override { ++FPage; }

    std::vector<TPrintedLine> Lines;

    // The first line starting with the text, or nullptr.
    const TPrintedLine* Find(const std::string& start) const {
        for (const TPrintedLine& l : Lines)
            if (l.Text.rfind(start, 0) == 0) return &l;
        return nullptr;
    }

private:
    int FPageHeight;
    int FPage = 1;
    bool FBold = false;
};

class TVhfConfigTest : public TContestFilesTest {
protected:
    void TearDown() override {
        // The form goes first, while the files and buffers it works on are still open.
        Form.reset();
        if (QsoFileOpen) CloseContestQsoFile();
        OwnCall.clear();
        OwnLocator.clear();
        ProgLanguage = 1;
        TContestFilesTest::TearDown();
    }

    TEingContestVHF& Open(bool existing) {
        // The new form is built before the old one is destroyed, and a reference from an earlier
        // call is dead afterwards.
        Form = std::make_unique<TEingContestVHF>(existing);
        return *Form;
    }

    // A stored VHF log with its summary, its QSO file open and the QSOs added in the given order.
    void LogWithQsos(const std::vector<int32_t>& distances) {
        const int32_t number = AddLog(0, "Aktivitaet", EncodeDayNumber(7, 3, 2026), false);
        ContestHeaderFile->ReadFind(3, LongToKey5(number));
        ASSERT_EQ(DbShellStatus, 0);
        TContestHeaderRec& h = ContestHeaderRec();
        SetFieldStr(h.OwnCallInLog, "DL1ABC");
        SetFieldStr(h.OwnLocator, "JO62QM");
        SetFieldStr(h.OwnDok, "D05");
        h.PointsPerKm = 3;
        h.SingleOp = 255;
        // A fixed value, not summed from the distances. With 3 points per km it gives a score of
        // 3600; a test that prints rows has to choose distances that add up to 1200 if both are to
        // agree.
        h.TotalKm = 1200;
        h.ValidQsos = static_cast<uint16_t>(distances.size());
        ContestHeaderFile->UpdateRecord();
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_TRUE(OpenContestQsoFile(number));
        // Set as soon as the file is open, so that TearDown closes it even if adding a QSO fails
        // below.
        QsoFileOpen = true;
        int minute = 0;
        for (int32_t km : distances) {
            ContestLogFile->ClearRecord();
            TContestQsoRec& q = ContestQsoRec();
            SetFieldStr(q.Call, "OK1KHL");
            SetFieldStr(q.Locator, "JN79US");
            SetFieldStr(q.SentExchTail, "59 -001"); // where the logger keeps the reports
            SetFieldStr(q.RcvdExchTail, "59 -123");
            SetFieldStr(q.Dok, "A01");
            q.QsoDate = EncodeDayNumber(7, 3, 2026);
            // One minute apart, starting at 14:00. The QSO number is not set here; the printed
            // rows show that it is given when the record is added.
            q.QsoTime = 14 * 3600 + 60 * minute++;
            q.Distance = km;
            ContestLogFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
    }

    std::unique_ptr<TEingContestVHF> Form;
    bool QsoFileOpen = false;
};

} // namespace

TEST_F(TVhfConfigTest, ANewLogIsPresetAndEachButtonEndsTheFormItsWay) {
    OwnCall = "DL1ABC";
    OwnLocator = "JO62QM";
    TEingContestVHF& f = Open(false);
    EXPECT_EQ(f.eDatumvon.Text(), FormatDatePicture(DatePictureLong, TodayDayNumber()));
    EXPECT_EQ(f.eDatumbis.Text(), "");
    EXPECT_EQ(f.eCall.Text(), "DL1ABC");
    EXPECT_FALSE(f.eCall.Enabled());
    EXPECT_EQ(f.eLoc.Text(), "JO62QM");
    EXPECT_EQ(f.eEinmann.ItemIndex(), 0);
    EXPECT_EQ(f.ePunktekm.Text(), "1");

    // No name: the form stays, nothing is stored.
    Responder.AnswerButton("OK");
    EXPECT_FALSE(f.btnOKClick(&f.btnOK));
    EXPECT_EQ(Responder.Texts().back(), "Eingabe eines Namens notwendig.");
    EXPECT_EQ(ContestHeaderFile->RecordCount(), 0);

    // "Beenden" stores and does not start; a second save rewrites the same log.
    f.eName.SetText("Maerz-Aktivitaet");
    f.eEinmann.SetItemIndex(1);
    f.ePunktekm.SetText("300"); // past the byte it is stored in
    EXPECT_TRUE(f.btnOKClick(&f.btnOK));
    // Saving without starting also ends in mrCancel, just like "Abbrechen". Only the record count
    // tells the two apart; mrOk means that logging is to start.
    EXPECT_EQ(f.ModalResult(), mrCancel);
    EXPECT_EQ(ContestHeaderFile->RecordCount(), 1);
    const TContestHeaderRec& h = ContestHeaderRec();
    EXPECT_GT(+h.LogNumber, 0);
    EXPECT_EQ(+h.ContestCode, 0);
    EXPECT_EQ(+h.SingleOp, 0);
    // 300 is held at the largest value of a byte; cut to its low eight bits it would have become
    // 44. The plus hands gtest a promoted copy, which is compared and printed as a number.
    EXPECT_EQ(+h.PointsPerKm, 255);
    // -1 stands for a date or time that was not entered; 0 would be a valid time, midnight.
    EXPECT_EQ(+h.DateTo, -1);
    EXPECT_EQ(+h.TimeFrom, -1);
    f.btnstart.Click();
    EXPECT_EQ(f.ModalResult(), mrOk);
    EXPECT_EQ(ContestHeaderFile->RecordCount(), 1);

    // "Abbrechen" stores nothing.
    TEingContestVHF& g = Open(false);
    g.eName.SetText("Nicht gespeichert");
    g.btnAbbruch.Click();
    EXPECT_EQ(g.ModalResult(), mrCancel);
    EXPECT_EQ(ContestHeaderFile->RecordCount(), 1);
}

TEST_F(TVhfConfigTest, TheScoreIsPointsPerKmTimesTheTotalDistance) {
    LogWithQsos({});
    // Changed in the buffer only and never stored, so the 360 shown below proves that the form
    // takes this value from the buffer.
    ContestHeaderRec().PointsPerQso = 360;
    TEingContestVHF& f = Open(true);
    EXPECT_EQ(TrimWhite(f.lSumWert[5].Caption()), "3600");
    EXPECT_EQ(TrimWhite(f.lSumWert[2].Caption()), "360");
    f.ePunktekm.SetText("2");
    // Setting the text does not leave the field, so the handler is called directly. It
    // recalculates at once: 2 x 1200 = 2400.
    f.ePunktekmExit(&f.ePunktekm);
    EXPECT_EQ(TrimWhite(f.lSumWert[5].Caption()), "2400");
}

TEST_F(TVhfConfigTest, ThePrintedLogHasCoverSheetHeaderRowsByNumberAndTheScore) {
    LogWithQsos({100, 250, 400, 50, 400});
    const TVhfPrintLayout layout{50, 40, 10};
    // Room for the page header and two rows per page.
    TRecordingPrinter printer(40 + 4 * 10 + 3 * 10);
    WriteVhfContestLog(printer, layout);

    const TPrintedLine* title = printer.Find(VhfPrintTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->Bold);
    EXPECT_EQ(title->Page, 1);
    EXPECT_EQ(title->Y, 40);
    ASSERT_NE(printer.Find("DOK                : D05"), nullptr);
    ASSERT_NE(printer.Find("Einmann/Mehrmann   : E"), nullptr);
    ASSERT_NE(printer.Find("Gesamtpunktzahl    : 3600"), nullptr);

    // The page header: "Page :" and the number end where the column header ends.
    const std::string columns = VhfColumnHeader();
    std::vector<TPrintedLine> headers;
    for (const TPrintedLine& l : printer.Lines)
        if (l.Text.find("Page :") != std::string::npos) headers.push_back(l);
    ASSERT_EQ(headers.size(), 3u); // five rows, two per page
    EXPECT_EQ(headers[0].Text.size(), columns.size());
    EXPECT_EQ(headers[0].Text.substr(columns.size() - 10), "Page :   2");
    // The cover sheet is page 1 and the rows split 2 + 2 + 1 over pages 2, 3 and 4.
    EXPECT_EQ(headers[2].Page, 4);

    std::vector<std::string> rows;
    for (const TPrintedLine& l : printer.Lines)
        if (l.Text.find("OK1KHL") != std::string::npos) rows.push_back(l.Text);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "   1 07.03.2026 14:00 OK1KHL         59 -001 59 -123 JN79US A01          300");
    EXPECT_EQ(rows[4].substr(0, 4), "   5");
    // The points of the row, 3 x 400, and not the log's 1200 km, which happen to be the same
    // number. All five rows, 300 + 750 + 1200 + 150 + 1200, make the 3600 of the last line.
    EXPECT_EQ(rows[4].substr(rows[4].size() - 7), "   1200");

    EXPECT_EQ(printer.Lines[printer.Lines.size() - 2].Text, "---");
    EXPECT_EQ(printer.Lines.back().Text, "END               Gesamtpunktzahl:3600");
    EXPECT_TRUE(printer.Lines.back().Bold);
}

TEST_F(TVhfConfigTest, TheEnglishCoverSheetLeavesTheDokLineBlank) {
    // Set before printing, since the texts are chosen by language as they are drawn.
    ProgLanguage = 0;
    LogWithQsos({10});
    // High enough that no page break puts a header between the lines compared below.
    TRecordingPrinter printer(100000);
    WriteVhfContestLog(printer, TVhfPrintLayout{0, 0, 10});
    const TPrintedLine* locator = printer.Find("Locator            : JO62QM");
    ASSERT_NE(locator, nullptr);
    // Neighbours in Lines are neighbours in drawing order. The DOK line is still drawn, but empty,
    // so the contest name comes two lines after the locator.
    const TPrintedLine* next = locator + 1;
    EXPECT_EQ(next->Text, "");
    EXPECT_EQ((next + 1)->Text, "Contestname        : Aktivitaet");
    ASSERT_NE(printer.Find("one/several op.s   : E"), nullptr);
    EXPECT_EQ(VhfColumnHeader().substr(0, 16), "   No    DATE   ");
}
