// The copy window offscreen: both lists open on their logbooks, marking and copying a set, the
// question before a delete in the destination, and a source that cannot be opened.
#include "exchange/logcopyform.h"

#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/fieldtable.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "tests/exchange/logcheck_fixture.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

namespace {

class TCopyFormTest : public TLogCheckTest {
protected:
    static constexpr int32_t Source = 9;
    void SetUp() override {
        TLogCheckTest::SetUp();
        Add({"DL1A", "01.02.2024", "12:00:00"});
        const int32_t count = CurrentProject->Logbook.QsoCount;
        CloseLogbookQsoFile();
        CloseSelectedQsoFile();
        CurrentLogbookNumber = Source;
        ASSERT_TRUE(OpenLogbookQsoFile());
        for (const char* call : {"F5X", "G3Y", "DL1A"})
            Add({call, "01.02.2024", "12:00:00"}, false);
        CloseLogbookQsoFile();
        CurrentLogbookNumber = CurrentProject->ProjectNumber;
        CurrentProject->Logbook.QsoCount = count;
        WriteCurrentProject();
    }
};

TEST_F(TCopyFormTest, MarkedRowsAreCopiedAfterTheQuestion) {
    TKopiereForm w(nullptr, Source);
    ASSERT_TRUE(w.Opened());
    EXPECT_EQ(w.Caption(), "Quorvante - QSO kopieren");
    EXPECT_EQ(QsoCount(1, 1), 1);
    w.BrowRechts.FirstPage();
    w.ToggleMark();
    EXPECT_EQ(CopySelectionCount(), 1);
    Responder.AnswerButton("&Ja");
    w.CopyClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Selektierte Datens\xE4tze \xFC"
                                        "bernehmen?");
    EXPECT_EQ(CopySelectionCount(), 0);
    EXPECT_EQ(QsoCount(1, 1), 2);
    EXPECT_EQ(Column(2, 1), (std::vector<std::string>{"DL1A", "F5X"}));
    EXPECT_EQ(StatBytes(), RebuiltStatBytes());
}

TEST_F(TCopyFormTest, DeleteInTheDestinationAsksFirst) {
    TKopiereForm w(nullptr, Source);
    ASSERT_TRUE(w.Opened());
    w.BrowLinks.FirstPage();
    Responder.AnswerButton("&Nein");
    w.DeleteDestination();
    EXPECT_EQ(Responder.Texts().back(), "QSO DL1A l\xF6schen?");
    EXPECT_EQ(QsoCount(1, 1), 1);
    Responder.AnswerButton("&Ja");
    w.DeleteDestination();
    EXPECT_EQ(QsoCount(1, 1), 0);
}

// Shift-click marks every row from the previous click to this one, in either direction; Ctrl-click
// toggles one row.
TEST_F(TCopyFormTest, ShiftClickExtendsTheMarksFromThePreviousClick) {
    TKopiereForm w(nullptr, Source);
    ASSERT_TRUE(w.Opened());
    w.BrowRechts.FirstPage();
    w.MarkRequest(0);
    EXPECT_EQ(CopySelectionCount(), 0) << "a plain click only sets the anchor";
    w.BrowRechts.NextRow();
    w.BrowRechts.NextRow();
    w.MarkRequest(2);
    EXPECT_EQ(CopySelectionCount(), 3);
    w.MarkRequest(1);
    EXPECT_EQ(CopySelectionCount(), 2);
    w.BrowRechts.FirstPage();
    w.MarkRequest(2);
    EXPECT_EQ(CopySelectionCount(), 3) << "backwards from the last row";
}

TEST_F(TCopyFormTest, ARowDroppedFromTheSourceIsCopied) {
    TKopiereForm w(nullptr, Source);
    ASSERT_TRUE(w.Opened());
    EXPECT_FALSE(w.BrowRechts.NoDrag);
    EXPECT_TRUE(w.BrowLinks.NoDrag);
    w.BrowRechts.FirstPage();
    w.BrowLinks.Grid.OnControlDrop(w.BrowLinks.Grid);
    EXPECT_EQ(QsoCount(1, 1), 1) << "only the source list's rows are taken";
    w.BrowLinks.Grid.OnControlDrop(w.BrowRechts.Grid);
    EXPECT_EQ(QsoCount(1, 1), 2);
}

TEST_F(TCopyFormTest, TheWindowKeepsItsSizeAndPlaceInTheLogbook) {
    {
        TKopiereForm w(nullptr, Source);
        ASSERT_TRUE(w.Opened());
        w.SetBounds(40, 30, 900, 560);
    }
    TKopiereForm again(nullptr, Source);
    ASSERT_TRUE(again.Opened());
    EXPECT_EQ(again.Width(), 900);
    EXPECT_EQ(again.Height(), 560);
}

// The two bars beside the copy button: moving one gives its list that width and the other list the
// rest less one and a half copy buttons; the left width is kept in the logbook.
TEST_F(TCopyFormTest, TheSplittersShareTheRoomBetweenTheLists) {
    const int gap = TKopiereForm::CopyButtonWidth * 3 / 2;
    {
        TKopiereForm w(nullptr, Source);
        ASSERT_TRUE(w.Opened());
        w.SetClientSize(1000, 600);
        w.FormResize(&w);
        ASSERT_TRUE(w.Splitter1.Visible());
        // A real drag of the left bar from its place to x = 300.
        const int from = w.Splitter1.Left();
        auto mouse = [&](QEvent::Type type, int x) {
            const QPoint at(x, 50);
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, at, w.Splitter1.Handle()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(w.Splitter1.Handle(), &e);
        };
        mouse(QEvent::MouseButtonPress, 1);
        mouse(QEvent::MouseMove, 300 - from + 1);
        mouse(QEvent::MouseButtonRelease, 1);
        EXPECT_EQ(w.BrowLinks.Width(), 300);
        EXPECT_EQ(w.BrowRechts.Left(), 300 + gap);
        EXPECT_EQ(w.BrowRechts.Width(), 1000 - 300 - gap);
        EXPECT_EQ(w.btnLinksRechts.Left(), 300 + TKopiereForm::CopyButtonWidth / 4);
        EXPECT_EQ(w.btnDreh.Left(), w.btnLinksRechts.Left());
        EXPECT_EQ(w.Splitter2.Left() + w.Splitter2.Width(), w.BrowRechts.Left());

        // The right bar to x = 596: the right list from 600 on, the left one what is left.
        w.Splitter2.SetLeft(596);
        w.Splitter2Moved(&w.Splitter2);
        EXPECT_EQ(w.BrowRechts.Left(), 600);
        EXPECT_EQ(w.BrowRechts.Width(), 400);
        EXPECT_EQ(w.BrowLinks.Width(), 1000 - 400 - gap);
    }
    TKopiereForm again(nullptr, Source);
    ASSERT_TRUE(again.Opened());
    again.SetClientSize(1000, 600);
    again.FormResize(&again);
    EXPECT_EQ(again.BrowLinks.Width(), 1000 - 400 - gap) << "the left width comes back from the logbook";
}

TEST_F(TCopyFormTest, TurningTheListsPutsOneAboveTheOther) {
    {
        TKopiereForm w(nullptr, Source);
        ASSERT_TRUE(w.Opened());
        EXPECT_TRUE(w.SideBySide());
        w.btnDrehClick(&w.btnDreh);
        EXPECT_FALSE(w.SideBySide());
        EXPECT_NE(reinterpret_cast<const uint8_t*>(CurrentProject)[2381], 0) << "kept at once";
        EXPECT_FALSE(w.Splitter1.Visible());
        EXPECT_FALSE(w.Splitter2.Visible());
        EXPECT_FALSE(w.btnLinksRechts.Visible());
        EXPECT_TRUE(w.btnObenUnten.Visible());
        EXPECT_EQ(w.BrowLinks.Width(), w.ClientWidth());
        EXPECT_GT(w.BrowRechts.Top(), w.BrowLinks.Top() + w.BrowLinks.Height());
        EXPECT_GT(w.btnObenUnten.Top(), w.BrowLinks.Top() + w.BrowLinks.Height());
        EXPECT_LT(w.btnObenUnten.Top(), w.BrowRechts.Top());
    }
    TKopiereForm again(nullptr, Source);
    EXPECT_FALSE(again.SideBySide());
    again.btnDrehClick(&again.btnDreh);
    EXPECT_TRUE(again.SideBySide());
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(CurrentProject)[2381], 0);
}

// The copy buttons walk down the source list; Enter copies the row and stays on it. The destination
// list shows the QSO just copied.
TEST_F(TCopyFormTest, TheButtonMovesOnAndTheDestinationShowsTheCopy) {
    TKopiereForm w(nullptr, Source);
    ASSERT_TRUE(w.Opened());
    auto current = [](TkdBrow& list, uint16_t bits) {
        EXPECT_EQ(list.FetchCurrent(), 0);
        std::string call;
        QsoFieldByNumber(1, 2, bits, call);
        return call;
    };
    w.BrowRechts.FirstPage();
    w.CopyClick(&w.btnLinksRechts);
    EXPECT_EQ(QsoCount(1, 1), 2);
    EXPECT_EQ(current(w.BrowLinks, ColumnOrderLogbook), "F5X");
    EXPECT_EQ(current(w.BrowRechts, ColumnOrderLogbook2), "G3Y");
    w.CopyClick(&w);
    EXPECT_EQ(current(w.BrowLinks, ColumnOrderLogbook), "G3Y");
    EXPECT_EQ(current(w.BrowRechts, ColumnOrderLogbook2), "G3Y");
    EXPECT_EQ(Column(2, 1), (std::vector<std::string>{"DL1A", "F5X", "G3Y"}));
    EXPECT_EQ(StatBytes(), RebuiltStatBytes());
}

// Marked source rows are drawn in red over the grid's own drawing; others keep it.
TEST_F(TCopyFormTest, MarkedRowsAreDrawnRed) {
    TKopiereForm w(nullptr, Source);
    ASSERT_TRUE(w.Opened());
    w.BrowRechts.FirstPage();
    w.BrowRechts.NextRow();
    w.ToggleMark(); // G3Y
    w.BrowRechts.FirstPage();
    TStringGrid& grid = w.BrowRechts.Grid;
    const QImage image = grid.Handle()->grab().toImage();
    auto redPixels = [&](int row) {
        const TRect r = grid.CellRect(grid.FixedCols(), row);
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 90 && c.blue() < 90) ++n;
            }
        return n;
    };
    const int first = grid.FixedRows();
    EXPECT_EQ(redPixels(first), 0) << "F5X is not marked";
    EXPECT_GT(redPixels(first + 1), 10) << "G3Y is marked";
    EXPECT_EQ(redPixels(first + 2), 0);
}

TEST_F(TCopyFormTest, TheListsShowNoFlagColumnWhileTheWindowIsOpen) {
    FlagsInLogListOption = true;
    {
        TKopiereForm w(nullptr, Source);
        ASSERT_TRUE(w.Opened());
        EXPECT_FALSE(FlagsInLogListOption);
        EXPECT_EQ(w.BrowLinks.Header.rfind("   ;", 0), std::string::npos) << w.BrowLinks.Header;
    }
    EXPECT_TRUE(FlagsInLogListOption);
}

// "Datenauswahl" marks by the conditions the options window gives; a second click stops the run.
TEST_F(TCopyFormTest, AutomaticMarkingByConditionsAndItsStop) {
    {
        TKopiereForm w(nullptr, Source);
        EXPECT_FALSE(w.btnDatenauswahl.Enabled()) << "no options window, no marking";
    }
    static std::vector<TQsoFilterCondition> given;
    TKopiereForm::SelectionOptionsHook = [](TForm&, std::vector<TQsoFilterCondition>& onlyIf,
                                            std::vector<TQsoFilterCondition>& notIf) {
        onlyIf = given;
        notIf.clear();
        return true;
    };
    TKopiereForm w(nullptr, Source);
    ASSERT_TRUE(w.Opened());
    EXPECT_TRUE(w.btnDatenauswahl.Enabled());
    // The call is the second field with a heading (after the date).
    given = {MakeQsoFilterCondition(7, "5", 1)}; // call does not contain "5"
    w.btnDatenauswahlClick(&w.btnDatenauswahl);
    EXPECT_EQ(CopySelectionCount(), 2) << "G3Y and DL1A";
    EXPECT_EQ(w.btnDatenauswahl.Caption(), "Datenauswahl");
    EXPECT_FALSE(w.lFortschritt.Visible());
    EXPECT_FALSE(w.MarkingRunning());

    QsoSelectionFile->Erase();
    given = {MakeQsoFilterCondition(5, "", 1)}; // every QSO has a call
    // The click on "Stop" arrives while the first QSO's progress lets messages through.
    QMetaObject::invokeMethod(
        qApp,
        [&w] {
            EXPECT_EQ(w.btnDatenauswahl.Caption(), "Stop");
            EXPECT_FALSE(w.btnLinksRechts.Enabled());
            EXPECT_EQ(w.lFortschritt.Caption(), "01.02.2024");
            w.btnDatenauswahl.Click();
        },
        Qt::QueuedConnection);
    w.btnDatenauswahlClick(&w.btnDatenauswahl);
    EXPECT_EQ(CopySelectionCount(), 1);
    EXPECT_TRUE(w.btnLinksRechts.Enabled());
    TKopiereForm::SelectionOptionsHook = nullptr;
}

// The search window works on the current logbook's file: while it runs on the source list, the
// source file takes that place, and the source list still shows source QSOs.
TEST_F(TCopyFormTest, TheSearchRunsOnTheSourceFile) {
    {
        TKopiereForm w(nullptr, Source);
        EXPECT_FALSE(w.btnSuche.Enabled()) << "no search window, no search";
    }
    static TDbFile* sourceFile = nullptr;
    static TDbFile* destinationFile = nullptr;
    static std::string found;
    TKopiereForm::SourceSearchHook = [](TkdBrow& list) {
        EXPECT_EQ(QsoFileHandle(1, 1), sourceFile);
        // What the search window does: find a QSO in the file and put the list on it.
        LogbookFile->ReadFind(5, PadStr("G3Y", 14) + DayNumberKey(EncodeDayNumber(1, 2, 2024)) +
                                     SecondsKey(HMSToSeconds(12, 0, 0)));
        ASSERT_EQ(DbShellStatus, 0);
        std::string key;
        LogbookFile->BuildKey(list.GetKeyNr(), key);
        list.GotoKey(key, LogbookFile->CurrentRef());
        ASSERT_EQ(list.FetchCurrent(), 0);
        GetQsoField(1, 2, 1, found);
        EXPECT_NE(list.Engine->Row(list.Engine->CurrentRow).Strings[0].find("G3Y"), std::string::npos)
            << "the rows built meanwhile show the source QSOs";
    };
    TKopiereForm w(nullptr, Source);
    ASSERT_TRUE(w.Opened());
    sourceFile = SecondLogbookFile;
    destinationFile = LogbookFile;
    w.btnSucheClick(&w.btnSuche);
    EXPECT_EQ(found, "G3Y");
    EXPECT_EQ(LogbookFile, destinationFile) << "the files are back in their places";
    EXPECT_EQ(SecondLogbookFile, sourceFile);
    ASSERT_EQ(w.BrowRechts.FetchCurrent(), 0);
    std::string call;
    QsoFieldByNumber(1, 2, ColumnOrderLogbook2, call);
    EXPECT_EQ(call, "G3Y");
    EXPECT_NE(w.BrowRechts.Engine->Row(w.BrowRechts.Engine->CurrentRow).Strings[0].find("G3Y"),
              std::string::npos);
    EXPECT_EQ(w.BrowLinks.Engine->Row(1).Strings[0].find("G3Y"), std::string::npos);
    TKopiereForm::SourceSearchHook = nullptr;
}

TEST(TCopyListSearch, TypedDatesBecomeDateKeys) {
    int year = 0, month = 0, day = 0, weekday = 0;
    TodayDMYW(year, month, day, weekday);
    const struct {
        uint16_t Key;
        const char* Typed;
        std::string Expected;
    } cases[] = {
        {6, "12", DayNumberKey(EncodeDayNumber(1, 2, year))},
        {6, "0102", DayNumberKey(EncodeDayNumber(1, 2, year))},
        {6, "010224", DayNumberKey(EncodeDayNumber(1, 2, 2024))},
        {6, "01.02.99", DayNumberKey(EncodeDayNumber(1, 2, 1999))},
        {6, "01022024", DayNumberKey(EncodeDayNumber(1, 2, 2024))},
        {6, "7", ""},
        {6, "3102", ""},
        {1, "dl1abc", "DL1ABC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyListSearchKey(c.Key, c.Typed), c.Expected) << c.Typed;
}

TEST_F(TCopyFormTest, MissingSourceClosesWithoutAWord) {
    ShowLogbookCopy(nullptr, 77); // no modal, no message
    EXPECT_TRUE(Responder.Shown().empty());
}

} // namespace
