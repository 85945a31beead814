// The lists on the operator's roads: the logbook list closed by its button stays behind, hidden and
// bound to nothing, while the operator goes on through the other windows; and the time a QSO was
// logged at midnight, as the lists show it and the export writes it.
#include "datafiles/projectdefaults.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "maps/kartegross.h"
#include "stats/statauswertung.h"
#include "stats/statistiken.h"
#include "tests/roads/road_fixture.h"

#include <QAbstractButton>

#include <fstream>
#include <sstream>

namespace {

const std::vector<TRoadQso> Logged = {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"},
                                      {"OE1AA", "02.02.2024", "11:00:00", "Fritz"},
                                      {"G4ABC", "03.02.2024", "12:00:00", "John"}};

// The hidden top-level window of that caption; nullptr when there is none.
QWidget* WindowCaptioned(const std::string& caption) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == QString::fromLatin1(caption.c_str())) return widget;
    return nullptr;
}

// The button of that caption inside a window; nullptr when there is none.
QAbstractButton* ButtonCaptioned(QWidget* window, const std::string& caption) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text() == QString::fromLatin1(caption.c_str())) return button;
    return nullptr;
}

// The text a list shows in the time column on the row of that call: the column is the one where the
// row of timeCall shows time.
std::string TimeShown(const TStringGrid& grid, const std::string& call, const std::string& timeCall,
                      const std::string& time) {
    auto rowOf = [&](const std::string& wanted) {
        for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
            for (int col = 0; col < grid.ColCount(); ++col)
                if (TrimWhite(grid.Cells(col, row)) == wanted) return row;
        return -1;
    };
    const int row = rowOf(call), timeRow = rowOf(timeCall);
    if (row < 0 || timeRow < 0) return "<no row>";
    for (int col = 0; col < grid.ColCount(); ++col)
        if (TrimWhite(grid.Cells(col, timeRow)) == time) return TrimWhite(grid.Cells(col, row));
    return "<no time column>";
}

// The ADIF record holding that call.
std::string AdifRecordOf(const std::string& adif, const std::string& call) {
    const size_t tag = adif.find("<CALL:" + std::to_string(call.size()) + ">" + call);
    if (tag == std::string::npos) return {};
    const size_t end = adif.rfind(">", adif.rfind("<E", tag));
    const size_t start = end == std::string::npos ? 0 : end + 1;
    return adif.substr(start, adif.find("<EOR>", tag) - start);
}

// The operator drags the window's frame: 200 pixels wider and taller.
void EnlargeWindow(QWidget& window) {
    window.resize(window.width() + 200, window.height() + 200);
    QApplication::processEvents();
}

class TListsRoadTest : public TRoadTest {
protected:
    // The logbook list opened from the menu and closed by its button, the main window at a size that
    // leaves room to grow.
    void OpenAndCloseLogbookList() {
        Seed(Logged);
        StartProgram();
        Main->Handle()->resize(600, 450);
        QApplication::processEvents();
        Click(Main->MenueLogOeffnen);
        ASSERT_TRUE(Main->panelLogbuch.Visible());
        Click(Main->btnLogbuchEnde);
        ASSERT_FALSE(Main->panelLogbuch.Visible());
    }

    // The QSO entry window that opens next: without an own locator it asks for the settings (no), it
    // is shown, looked at, closed by its button, and at its end asks whether to remember its layout
    // (no).
    void AnswerEntryWindow(const std::function<void()>& look) {
        Responder.AnswerButton("&Nein");
        Responder.AnswerModal(mrCancel, [&, look] {
            ASSERT_NE(LogEingabeZX, nullptr);
            LogEingabeZX->Show();
            QApplication::processEvents();
            look();
            Click(LogEingabeZX->btnLEEnde);
        });
        Responder.AnswerButton("&Nein");
    }

    void ExpectAliveAndUnchanged() {
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        EXPECT_EQ(ReadBackLogbook(), Logged);
    }
};

} // namespace

// The statistics window gives the main window back as it was; the operator then makes it taller.
TEST_F(TListsRoadTest, StatisticsWindowLeftToTheMainMenuAfterTheListWasClosed) {
    OpenAndCloseLogbookList();
    Responder.AnswerModal(mrOk, [&] {
        auto* window = dynamic_cast<TStatistiken*>(CurrentStatisticsWindow);
        ASSERT_NE(window, nullptr);
        window->Show();
        Click(window->MenueBeenden);
    });
    Click(Main->MenueLabelStatDXCC);
    EnlargeWindow(*Main->Handle());
    ExpectAliveAndUnchanged();
}

// The windows below hand their place back to the main window: the operator made them larger.
TEST_F(TListsRoadTest, QsoEntryWindowClosedAfterTheListWasClosed) {
    OpenAndCloseLogbookList();
    AnswerEntryWindow([] { EnlargeWindow(*LogEingabeZX->Handle()); });
    Click(Main->menueQSOEingabe);
    ExpectAliveAndUnchanged();
}

TEST_F(TListsRoadTest, SatelliteModuleClosedAfterTheListWasClosed) {
    OpenAndCloseLogbookList();
    Responder.AnswerModal(mrCancel, [&] {
        QWidget* window = WindowCaptioned("Quorvante - Satellitenmodul");
        ASSERT_NE(window, nullptr);
        window->show();
        EnlargeWindow(*window);
        QAbstractButton* close = ButtonCaptioned(window, "Schlie\xDF"
                                                         "en");
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        QApplication::processEvents();
    });
    Click(Main->menueSAT);
    ExpectAliveAndUnchanged();
}

TEST_F(TListsRoadTest, WorldAtlasLeftAfterTheListWasClosed) {
    OpenAndCloseLogbookList();
    Responder.AnswerModal(mrCancel, [&] {
        ASSERT_NE(KarteGrossForm, nullptr);
        KarteGrossForm->Show();
        EnlargeWindow(*KarteGrossForm->Handle());
        Click(KarteGrossForm->MenueBeenden);
    });
    Click(Main->MenueKarten);
    ExpectAliveAndUnchanged();
}

TEST_F(TListsRoadTest, MainWindowResizedAfterTheListWasClosedAndTheListOpenedAgain) {
    OpenAndCloseLogbookList();
    for (int height : {600, 1000, 800}) {
        Main->Handle()->resize(1000, height);
        QApplication::processEvents();
    }
    // Opened again, the list is bound anew and shows the logbook.
    Click(Main->MenueLogOeffnen);
    ASSERT_TRUE(Main->panelLogbuch.Visible());
    EnlargeWindow(*Main->Handle());
    TStringGrid& grid = Main->BrowLogbuch->Grid;
    std::vector<std::string> calls;
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            for (const TRoadQso& q : Logged)
                if (TrimWhite(grid.Cells(col, row)) == q.Call) calls.push_back(q.Call);
    EXPECT_EQ(calls.size(), Logged.size());
    Click(Main->btnLogbuchEnde);
    ExpectAliveAndUnchanged();
}

TEST_F(TListsRoadTest, QsoAtMidnightShowsItsTimeInTheListsAndTheExportWritesTheSame) {
    const std::vector<TRoadQso> logged = {{"DL1AAA", "01.02.2024", "00:00:00", "Hans"},
                                          {"OE1AA", "02.02.2024", "", "Fritz"},
                                          {"G4ABC", "03.02.2024", "12:05:00", "John"}};
    Seed(logged);
    const std::string exportFile = Dir.Path() + "midnight.adi";
    // The export remembers its last file and format (ADIF) in the logbook's settings.
    Prepare([&] {
        ASSERT_TRUE(OpenProjectFile());
        ProjectFile->ReadFind(1, LongToKey5(LogbookNumber));
        ASSERT_EQ(DbShellStatus, 0);
        RememberAdifExport(exportFile);
        CloseProjectFile();
    });
    StartProgram();

    Click(Main->MenueLogOeffnen);
    const TStringGrid& list = Main->BrowLogbuch->Grid;
    EXPECT_EQ(TimeShown(list, "DL1AAA", "G4ABC", "12:05"), "00:00");
    EXPECT_EQ(TimeShown(list, "OE1AA", "G4ABC", "12:05"), "");

    Responder.AnswerModal(mrOk, [&] {
        QWidget* dialog = WindowCaptioned("Datenexport");
        ASSERT_NE(dialog, nullptr);
        dialog->show();
        QAbstractButton* start = ButtonCaptioned(dialog, "Export starten");
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
        QApplication::processEvents();
    });
    Responder.AnswerButton("OK"); // "Export beendet."
    Click(Main->btnLogbuchExport);
    std::ifstream in(exportFile, std::ios::binary);
    std::stringstream adif;
    adif << in.rdbuf();
    EXPECT_NE(AdifRecordOf(adif.str(), "DL1AAA").find("<TIME_ON:6>000000"), std::string::npos) << adif.str();
    EXPECT_EQ(AdifRecordOf(adif.str(), "OE1AA").find("TIME_ON"), std::string::npos) << adif.str();
    EXPECT_NE(AdifRecordOf(adif.str(), "G4ABC").find("<TIME_ON:6>120500"), std::string::npos) << adif.str();
    Click(Main->btnLogbuchEnde);

    // The entry window's list of the logbook shows the same.
    AnswerEntryWindow([&] {
        const TStringGrid& lower = LogEingabeZX->BrowLogbuch.Grid;
        EXPECT_EQ(TimeShown(lower, "DL1AAA", "G4ABC", "12:05"), "00:00");
        EXPECT_EQ(TimeShown(lower, "OE1AA", "G4ABC", "12:05"), "");
    });
    Click(Main->menueQSOEingabe);

    EXPECT_TRUE(Ends.empty()) << "the program would have ended";
    EXPECT_EQ(ReadBackLogbook(), logged);
}
