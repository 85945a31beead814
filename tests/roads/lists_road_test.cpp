// The lists on the operator's roads: the logbook list closed by its button stays behind, hidden and
// bound to nothing, while the operator goes on through the other windows; the time a QSO was logged
// at midnight, as the lists show it and the export writes it; and a scrolled list whose rows have
// fewer columns than the rows drawn there before.
#include "datafiles/projectdefaults.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "maps/kartegross.h"
#include "maps/satlist.h"
#include "platform/os/osclock.h"
#include "sat/kepler.h"
#include "stats/statauswertung.h"
#include "stats/statistiken.h"
#include "tests/roads/road_fixture.h"
#include "tests/sat/sat_fixture.h"

#include <QAbstractButton>

#include <cstring>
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

// The satellite module in its orbit mode: AO-7 with elements on the first row, then the Moon and
// satellites whose elements were never imported. Scrolled down, the rows of AO-7's place show
// satellites without elements: nothing of AO-7's orbit stays in their cells, and they show no perigee,
// apogee or pass of their own.
TEST_F(TListsRoadTest, ScrolledSatelliteListShowsOnlyNamesForSatellitesWithoutElements) {
    OsSetClockOverride([] {
        TOsLocalTime now;
        now.Year = 2024, now.Month = 3, now.Day = 1, now.Hour = 12;
        return now;
    });
    struct TClockBack {
        ~TClockBack() { OsSetClockOverride({}); }
    } clockBack;
    std::vector<std::string> bare;
    for (int i = 1; i <= 60; ++i)
        bare.push_back((i < 10 ? "XX-0" : "XX-") + std::to_string(i));
    Prepare([&] {
        ASSERT_TRUE(OpenSatelliteFile());
        auto store = [](const TSatelliteRec& rec) {
            SatelliteFile->ClearRecord();
            std::memcpy(SatelliteBuffer, &rec, sizeof rec);
            SatelliteFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        };
        TSatelliteRec ao7 = MakeSatellite("AO-7", 24061.5L, 101.9L, 30, 0.001L, 0, 0, 12.5L, 1000);
        ao7.EpochDate = KeplerEpochToDayNumber(24061.5L);
        ao7.MarkFlag = 1; // the module opens on it
        store(ao7);
        for (const std::string& name : bare) {
            TSatelliteRec rec{};
            SetSatName(rec, name);
            store(rec);
        }
        CloseSatelliteFile();
    });
    StartProgram();

    // Cells of every row with text: the row's name (column 3) and the cells after it.
    struct TShownRow {
        std::string Name;
        std::vector<std::string> After;
    };
    std::vector<TShownRow> before, after;
    auto shown = [](TStringGrid& grid) {
        std::vector<TShownRow> rows;
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
            TShownRow row{TrimWhite(grid.Cells(2, r)), {}};
            for (int c = 3; c < grid.ColCount(); ++c)
                if (!TrimWhite(grid.Cells(c, r)).empty()) row.After.push_back(TrimWhite(grid.Cells(c, r)));
            if (!row.Name.empty()) rows.push_back(row);
        }
        return rows;
    };
    Responder.AnswerModal(mrCancel, [&] {
        ASSERT_NE(SatelliteModuleWindow, nullptr);
        TBrowSat& module = *SatelliteModuleWindow;
        module.Show();
        QApplication::processEvents();
        QAbstractButton* bahninfo = ButtonCaptioned(module.Handle(), "Bahninfo");
        ASSERT_NE(bahninfo, nullptr);
        QTest::mouseClick(bahninfo, Qt::LeftButton);
        QApplication::processEvents();
        before = shown(module.brow.Grid);
        ClickCell(module.brow.Grid, 2, module.brow.Grid.FixedRows());
        Key(module.brow.Grid, Qt::Key_PageDown);
        after = shown(module.brow.Grid);
        Click(module.btnende);
    });
    Click(Main->menueSAT);

    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before[0].Name, "AO-7");
    // AO-7's row: period, shift, perigee and apogee with heights, rise and set with azimuths.
    ASSERT_EQ(before[0].After.size(), 10u) << "AO-7 should show a whole pass";
    ASSERT_FALSE(after.empty());
    EXPECT_NE(after[0].Name, "AO-7") << "the list did not scroll";
    for (const auto& page : {before, after})
        for (const TShownRow& row : page) {
            if (row.Name.rfind("XX-", 0) != 0) continue;
            std::string cells;
            for (const std::string& cell : row.After)
                cells += "[" + cell + "]";
            EXPECT_TRUE(row.After.empty()) << row.Name << " shows " << cells;
        }
    EXPECT_TRUE(Ends.empty()) << "the program would have ended";
}
