// The archive windows: what "Löschen" asks and removes on the search-result page and on the other
// pages, and the print of a page (to PDF, read back with pdftotext), whose rows carry no alarm mark.
#include "cluster/clusterarchiv.h"
#include "cluster/clusterarchivwin.h"
#include "engine/opdate.h"
#include "platform/vcl/printers.h"
#include "tests/cluster/cluster_fixture.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Turns a date such as "14.12.2026" into the day number that the records store.
int32_t Day(const char* text) {
    return ParseDayNumber(DatePictureLong, text);
}

std::string PdfText(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    // The -layout option keeps the columns of the printed list in place. The text goes to a file
    // beside the PDF.
    const std::string command = "pdftotext -layout '" + pdf + "' '" + txt + "'";
    // The marker text makes the later searches fail and appears in the message of the first one,
    // instead of the test reading a file that was not written.
    if (std::system(command.c_str()) != 0) return "<pdftotext failed>";
    std::ifstream in(txt);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Presses a button of a window that the responder runs in place of its modal loop.
void ClickIn(const std::string& windowTitle, const std::string& buttonText) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowTitle().toStdString() != windowTitle) continue;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text().toStdString() == buttonText) {
                b->click();
                // Leaves both loops at once, because the click may close the window whose widgets
                // are being walked.
                return;
            }
    }
    ADD_FAILURE() << "no button " << buttonText << " in " << windowTitle;
}

class ClusterArchiveWindowTest : public TClusterTest {
protected:
    void TearDown() override {
        // The output file is set on the shared printer object, so it is taken back here before the
        // next test can print into it.
        Printer().SetOutputFileName("");
        TClusterTest::TearDown();
    }

    // Adds one spot through the store's shared buffer. The frequency is in MHz, the hour becomes
    // seconds since midnight, and alarm and hit take 'J' or 0. A failed ASSERT leaves just this
    // helper, not the test that called it.
    void AddSpot(const std::string& call, double mhz, int hour, char alarm = 0, char hit = 0) {
        DxSpotFile->ClearRecord();
        auto& r = DxSpotBufferRec();
        PutShortStr(r.Call, 14, call);
        PutShortStr(r.DxccPrefix, 6, "OH");
        PutShortStr(r.Text, 30, "cq");
        PutShortStr(r.Spotter, 11, "DL1ABC");
        r.FreqMHz = mhz;
        r.Date = Day("14.12.2026");
        r.SpotTime = hour * 3600;
        r.Alarm = alarm;
        r.SearchHit = hit;
        r.Channel = 1;
        DxSpotFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    void AddAnn(const std::string& line, int hour, char hit = 0) {
        WwvSpotFile->ClearRecord();
        auto& r = WwvSpotBufferRec();
        PutShortStr(r.Line, 80, line);
        r.Date = Day("14.12.2026");
        r.SpotTime = hour * 3600;
        r.SearchHit = hit;
        r.Channel = 0;
        WwvSpotFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Selects the entry and then runs the change handler itself, so the page is switched when this
    // returns.
    static void ShowPage(TClusterArchivBrow& window, int sortIndex) {
        window.Brow.SortCombo.SetItemIndex(sortIndex);
        window.Brow.SortListChange();
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const TDxSpotRec& r : Spots())
            calls.push_back(Str(r.Call, 14));
        return calls;
    }
    std::vector<std::string> AnnLines() {
        std::vector<std::string> lines;
        for (const TWwvSpotRec& r : Anns())
            lines.push_back(Str(r.Line, 80));
        return lines;
    }
};

TEST_F(ClusterArchiveWindowTest, DeleteOnTheSearchResultPageAsksForAllYesRemovesTheMarkedNoTheCurrent) {
    AddSpot("OH2AA", 14.025, 8, 0, 'J');
    AddSpot("OH2BB", 14.030, 9);
    AddSpot("OH2CC", 14.035, 10, 0, 'J');
    AddSpot("OH2DD", 14.040, 11, 0, 'J');
    TDXClusterBrow window(nullptr);
    ASSERT_TRUE(window.Opened);
    ShowPage(window, 4);
    // Key numbers count from 1 and combo entries from 0, so entry 4 is key 5, the search-result
    // page. It lists the records whose SearchHit is set: AA, CC and DD, but not BB.
    ASSERT_EQ(window.Brow.GetKeyNr(), 5);

    // No: only the current line goes.
    window.Brow.FetchCurrent();
    // The name is copied before the click, as deleting works on the same buffer and may change it.
    const std::string current = Str(DxSpotBufferRec().Call, 14);
    // The answer has to be queued before the click, because the question opens while the click is
    // still being handled.
    Responder.AnswerButton("&Nein");
    window.btnLoeschen.Click();
    ASSERT_EQ(Responder.Texts().size(), 1u);
    // The texts are Latin-1 bytes, so the umlauts are written as escapes: \xFC is ü and \xE4 is ä.
    EXPECT_EQ(Responder.Texts()[0], "Alle aufgef\xFChrten Datens\xE4tze l\xF6schen?");
    std::vector<std::string> left = Calls();
    EXPECT_EQ(left.size(), 3u);
    EXPECT_EQ(std::find(left.begin(), left.end(), current), left.end()) << current;
    // The lock must be free again after either answer.
    EXPECT_FALSE(ClusterPollLock);

    // Yes: every marked line goes, the unmarked one stays.
    Responder.AnswerButton("&Ja");
    window.btnLoeschen.Click();
    // Two marked spots were left after the first deletion. Both go now, and OH2BB stays because it
    // has no search mark.
    EXPECT_EQ(Calls(), std::vector<std::string>{"OH2BB"});
    EXPECT_FALSE(ClusterPollLock);
}

TEST_F(ClusterArchiveWindowTest, DeleteOnOtherPagesNamesTheEntryAndPointsToTheSearch) {
    AddSpot("OH2AA", 14.025, 8);
    AddAnn("WWV de W1AW SFI=70", 9);
    AddAnn("To ALL de DL1AB: qrv", 10);
    const std::string hint = " ?\r \rUm mehrere Datens\xE4tze zu l\xF6schen,starten Sie bitte\r"
                             "die Suche und l\xF6schen dort alle Eintr\xE4ge.\r ";
    {
        // The block destroys the DX window before the announcement window is opened.
        TDXClusterBrow window(nullptr);
        Responder.AnswerButton("&Nein");
        window.btnLoeschen.Click();
        Responder.AnswerButton("&Ja");
        window.btnLoeschen.Click();
        // One question for each click. The list keeps growing over the whole test, which is why
        // the later question is found at index 2.
        ASSERT_EQ(Responder.Texts().size(), 2u);
        EXPECT_EQ(Responder.Texts()[0], " L\xF6schen OH2AA" + hint);
        EXPECT_TRUE(Spots().empty());
    }
    TWWVClusterBrow window(nullptr);
    ASSERT_TRUE(window.Opened);
    window.Brow.FetchCurrent(); // the newest line
    Responder.AnswerButton("&Ja");
    window.btnLoeschen.Click();
    ASSERT_EQ(Responder.Texts().size(), 3u);
    // A spot is named by its call, an announcement by its whole line in quotation marks.
    EXPECT_EQ(Responder.Texts()[2], " L\xF6schen \"To ALL de DL1AB: qrv\"" + hint);
    EXPECT_EQ(AnnLines(), std::vector<std::string>{"WWV de W1AW SFI=70"});
}

TEST_F(ClusterArchiveWindowTest, PrintShowsTheSpotsWithoutTheAlarmMarkAndTheListGetsItBack) {
    AddSpot("OH2AA", 14.0255, 8, 'J');
    AddSpot("OH2BB", 7.0105, 9);
    const std::string pdf = Dir.Path() + "spots.pdf";
    Printer().SetOutputFileName(pdf);
    TDXClusterBrow window(nullptr);
    ShowPage(window, 1); // by call: OH2AA first
    // The first character of the cell is the alarm mark, \x02 for a spot with an alarm, and the
    // call follows it.
    ASSERT_EQ(window.Brow.Grid.Cells(0, 1).substr(0, 6), "\x02OH2AA");
    bool printingSeen = false;
    std::string firstRow;
    // The callback runs while the list window is open, so it sees the state during printing: it
    // notes the flag and the first row, then presses the print button there. The answer queued
    // after it serves the dialog which that button opens.
    Responder.AnswerModal(mrOk, [&] {
        printingSeen = window.Printing;
        firstRow = window.Brow.Grid.Cells(0, 1);
        ClickIn("Listendruck", "Drucken");
    });
    Responder.AnswerModal(mrOk); // the print dialog
    window.btnDruck.Click();
    EXPECT_TRUE(printingSeen);
    // The mark is replaced by a blank and not removed, so the call keeps its column.
    EXPECT_EQ(firstRow, " OH2AA") << "printed rows have a blank mark";
    EXPECT_FALSE(window.Printing);
    EXPECT_EQ(window.Brow.Grid.Cells(0, 1).substr(0, 6), "\x02OH2AA") << "the screen shows the alarm again";
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("DXSpot-Liste"), std::string::npos) << text.substr(0, 400);
    // The list prints kHz with one decimal: 14.0255 MHz appears as 14025.5.
    EXPECT_NE(text.find("14025.5"), std::string::npos);
    EXPECT_NE(text.find("7010.5"), std::string::npos);
    EXPECT_NE(text.find("OH2BB"), std::string::npos);
}

} // namespace
