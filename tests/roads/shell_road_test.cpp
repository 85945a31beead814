// The main window's own links and menus: every click does something the operator can see.
#include "tests/roads/road_fixture.h"

#include "engine/opstring.h"

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <string>
#include <vector>

namespace {

class TShellRoadTest : public TRoadTest {};

TEST_F(TShellRoadTest, WebLinksWithoutAnAddressShowTheProductInformation) {
    StartProgram();
    int shown = 0;
    const auto expectInfo = [&] {
        Responder.AnswerModal(mrOk, [&] {
            EXPECT_NE(WindowTitled("Info"), nullptr);
            ++shown;
        });
    };
    expectInfo();
    Click(Main->MenueHilfe);
    Click(Main->Label20); // "Belvon im Internet"
    expectInfo();
    Click(Main->MenueExtras);
    Click(Main->menueExtrasDownload); // "Quorvante im Internet"
    expectInfo();
    Click(Main->lCopyright); // "Belvon Software"
    expectInfo();
    Click(Main->Label2); // "Updates und Informationen"
    EXPECT_EQ(shown, 4);
}

// The kinds the statistics window was opened for.
std::vector<uint32_t>& OpenedMasks() {
    static std::vector<uint32_t> masks;
    return masks;
}

TEST_F(TShellRoadTest, TheBlankLastStatisticsEntryOpensTheLocatorStatistics) {
    StartProgram();
    OpenedMasks().clear();
    const auto hook = TqvHauptWin::StatisticsWindowHook;
    TqvHauptWin::StatisticsWindowHook = [](TqvHauptWin&, uint32_t mask) { OpenedMasks().push_back(mask); };
    Click(Main->MenueStatistik);
    Click(Main->MenueLabelStatLocator);
    Click(Main->MenueStatistik);
    Click(Main->Label5);
    TqvHauptWin::StatisticsWindowHook = hook;
    const std::vector<uint32_t> opened = OpenedMasks();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], opened[0]) << "as \"Locator\"";
}

TEST_F(TShellRoadTest, AnOpenSubMenuClosesWhenTheMouseMovesOntoTheBackground) {
    StartProgram();
    Click(Main->MenueLogbuch);
    // The sub-menu slides open on its timer.
    for (int i = 0; i < 100 && !Main->MenueLogOeffnen.Visible(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(Main->MenueLogOeffnen.Visible()) << "\"Logbuch als Liste\" shows";
    // The mouse leaves an entry of the sub-menu for the next entry, then for the start page: the
    // window system moves the pointer and tells the entry it left.
    const auto leaveFor = [&](TLabel& entry, QWidget* to, QPoint at) {
        QCursor::setPos(to->mapToGlobal(at));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(entry.Handle(), &leave);
        QTest::qWait(20);
    };
    leaveFor(Main->MenueLogOeffnen, Main->menueLogEingang.Handle(), QPoint(5, 5));
    EXPECT_TRUE(Main->MenueLogOeffnen.Visible()) << "moving within the menu keeps it open";
    leaveFor(Main->menueLogEingang, Main->Handle(), QPoint(Main->ClientWidth() - 40, Main->ClientHeight() / 2));
    EXPECT_FALSE(Main->MenueLogOeffnen.Visible()) << "the background closes the sub-menu";
}

// An entry of a sub-menu that opens a dialog closes its sub-menu first: the dialog opens over a
// closed menu, and after it the operator's next click on the window reaches the window, not an entry
// left open behind the dialog.
TEST_F(TShellRoadTest, ASubMenuClosesBeforeItsEntrysDialogAndLeavesTheNextClickToTheWindow) {
    StartProgram();
    Click(Main->MenueHilfe);
    for (int i = 0; i < 100 && !Main->MenueHilfeInfo.Visible(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(Main->MenueHilfeInfo.Visible()) << "the help sub-menu is open";
    QWidget* window = Main->Handle();
    // Where "Einführung" shows while the sub-menu is open.
    const QPoint entryAt = Main->MenueHilfeEinfuehrung.Handle()->mapTo(window, QPoint(5, 5));
    bool openBehindTheDialog = true;
    Responder.AnswerModal(mrOk, [&] {
        EXPECT_NE(WindowTitled("Info"), nullptr);
        openBehindTheDialog = Main->MenueHilfeEinfuehrung.Visible();
    });
    Click(Main->MenueHilfeInfo);
    EXPECT_FALSE(openBehindTheDialog) << "the sub-menu stayed open behind the dialog";
    EXPECT_FALSE(Main->MenueHilfeInfo.Visible());
    // The next click there: what the window shows at that place takes it (a help entry left open
    // would open its help, an unexpected window here).
    QWidget* under = window->childAt(entryAt);
    ASSERT_NE(under, nullptr);
    EXPECT_NE(under, Main->MenueHilfeEinfuehrung.Handle());
    QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(window, entryAt));
    QApplication::processEvents();
    EXPECT_TRUE(Responder.AllAnswered());
}

class TLogbookCopyRoadTest : public TShellRoadTest {
protected:
    // "Logbuch kopieren" in the Logbuch menu.
    void OpenLogbookCopy() {
        Click(Main->MenueLogbuch);
        for (int i = 0; i < 100 && !Main->MenueLogKopieren.Visible(); ++i)
            QTest::qWait(10);
        ASSERT_TRUE(Main->MenueLogKopieren.Visible());
        Click(Main->MenueLogKopieren);
    }
};

// With the current logbook the only one, the operator is told so and nothing is asked.
TEST_F(TLogbookCopyRoadTest, WithoutAnotherLogbookTheOperatorIsToldSo) {
    StartProgram();
    Responder.AnswerButton("OK");
    OpenLogbookCopy();
    ASSERT_FALSE(Responder.Texts().empty());
    EXPECT_EQ(Responder.Texts().back(), "Es gibt kein anderes Logbuch, aus dem QSOs in das aktuelle Logbuch "
                                        "kopiert werden k\xF6nnten.");
}

// The choice offers the other logbooks, never the current one (the target of the copy); the one
// chosen opens the copy window as its source.
TEST_F(TLogbookCopyRoadTest, TheChoiceOffersOnlyTheOtherLogbooksAsSource) {
    Prepare([&] {
        ASSERT_TRUE(OpenProjectFile());
        const int32_t second = AddProject("Portabel", "LB300002.DAT");
        CurrentLogbookNumber = second;
        ProjectFile->ReadFind(1, LongToKey5(second));
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_TRUE(OpenLogbookQsoFile());
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, "DL7POR");
        SetQsoField(1, 1, 1, "03.10.2026");
        SetQsoField(1, 44, 1, "10:00:00");
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
        CloseLogbookQsoFile();
        CloseProjectFile();
        CurrentLogbookNumber = -1;
    });
    StartProgram();
    std::vector<std::string> offered;
    std::string source;
    Responder.AnswerModal(mrOk, [&] {
        QWidget* choice = WindowTitled("Logbuch w\xE4hlen");
        ASSERT_NE(choice, nullptr);
        choice->show();
        auto* list = choice->findChild<QComboBox*>();
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            offered.push_back(list->itemText(i).toLatin1().toStdString());
        ASSERT_FALSE(offered.empty());
        list->setCurrentIndex(0);
        QPushButton* ok = ChildWithText<QPushButton>(choice, "OK");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        QApplication::processEvents();
        Responder.AnswerModal(mrOk, [&] {
            QWidget* copy = WindowTitled("Quorvante - QSO kopieren");
            ASSERT_NE(copy, nullptr);
            for (QLabel* label : copy->findChildren<QLabel*>())
                if (label->text().endsWith("(Quelle)"))
                    source = label->text().toLatin1().trimmed().toStdString();
        });
    });
    OpenLogbookCopy();
    ASSERT_EQ(offered.size(), 1u) << "the current logbook is offered too";
    EXPECT_NE(offered[0].find("Portabel"), std::string::npos) << offered[0];
    EXPECT_EQ(source, "Portabel  (Quelle)");
}

TEST_F(TShellRoadTest, TheLabelWindowPointsToAMenuEntryThatExists) {
    // Without the operator's name the label window says where to enter it.
    StartProgram();
    Responder.AnswerButton("OK");
    Responder.AnswerModal(mrCancel);
    Click(Main->MenueExtras);
    Click(Main->menueExtrasLabel);
    std::string told;
    for (const std::string& text : Responder.Texts())
        if (text.find("nlichen Angaben") != std::string::npos) told = text;
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.find("<Extras - Programm-Optionen>"), std::string::npos) << told;
    EXPECT_EQ(TrimBlanks(Main->menueExtrasOptionen.Caption()), "Programm-Optionen");
}

// The windows of the main menu open from the start page: an open logbook list is put away first, as
// every other command of the menu does, and the start page shows when the window closes.
TEST_F(TShellRoadTest, MenuWindowsOpenFromTheStartPageOverAnOpenList) {
    Seed({{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}, {"OE1AA", "02.02.2024", "11:00:00", "Fritz"}});
    StartProgram();
    struct TCase {
        const char* Name;
        TLabel* Group;
        TLabel* Entry;
        bool AsksForTheNameFirst;
    };
    const TCase cases[] = {
        {"Karten", nullptr, &Main->MenueKarten, false},
        {"SAT", nullptr, &Main->menueSAT, false},
        {"DX-Cluster", nullptr, &Main->MenueDXCluster, false},
        {"QSL-Label", &Main->MenueExtras, &Main->menueExtrasLabel, true},
        {"Updateverwaltung", &Main->MenueExtras, &Main->Label1, false},
    };
    for (const TCase& c : cases) {
        Click(Main->MenueLogbuch);
        Click(Main->MenueLogOeffnen);
        ASSERT_TRUE(Main->panelLogbuch.Visible()) << c.Name;
        bool reached = false, listBehind = true, startPageBehind = false;
        if (c.AsksForTheNameFirst) Responder.AnswerButton("OK");
        Responder.AnswerModal(mrCancel, [&] {
            reached = true;
            listBehind = Main->panelLogbuch.Visible();
            startPageBehind = Main->lCallmitte1.Visible();
        });
        if (c.Group != nullptr) Click(*c.Group);
        Click(*c.Entry);
        EXPECT_TRUE(reached) << c.Name;
        EXPECT_FALSE(listBehind) << c.Name;
        EXPECT_TRUE(startPageBehind) << c.Name;
        EXPECT_FALSE(Main->panelLogbuch.Visible()) << c.Name;
        EXPECT_TRUE(Main->Visible()) << c.Name;
        EXPECT_TRUE(Responder.AllAnswered()) << c.Name;
    }
    EXPECT_EQ(ReadBackLogbook().size(), 2u);
}

// While the main window is built the start window shows the program's picture above its progress
// lines; a second after the main window is shown it is gone.
TEST_F(TShellRoadTest, TheStartWindowShowsItsPictureUntilTheMainWindowIsUp) {
    StartProgram();
    QWidget* start = WindowTitled("Quorvante");
    ASSERT_NE(start, nullptr);
    const QImage picture = start->grab(QRect(0, 0, 500, 300)).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 3) << "an empty area above the progress lines";
    for (int i = 0; i < 300; ++i) {
        bool open = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            open = open || w->windowTitle() == "Quorvante";
        if (!open) break;
        QTest::qWait(10);
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->windowTitle(), "Quorvante") << "the start window stays";
    EXPECT_TRUE(Main->Visible());
}

} // namespace
