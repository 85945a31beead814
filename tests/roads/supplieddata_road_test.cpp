// A fresh installation as run.sh lays it out: the data directory gets every file the build generated
// that it does not have yet, and the windows that read that reference data find it.
#include "exchange/logbuchfrage.h"
#include "maps/kartegross.h"
#include "maps/satkarteqv.h"
#include "platform/vcl/stdctrls3.h"
#include "tests/roads/atlas_road_fixture.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

namespace {

// The fixture lays the generated data tree into the test's data directory before a test body runs,
// so each test only seeds what it needs and then calls StartProgram. The tests steer windows
// through Responder: an answer with its handler is queued first, and the click that opens the
// window comes after it. Handlers carry what they saw out through captured locals, which are
// mostly compared once that click has returned. These locals start empty or zero, so a handler
// that never ran makes the comparisons fail instead of passing unnoticed.
class TSuppliedDataRoadTest : public TAtlasRoadTest {
protected:
    void SetUp() override {
        TRoadTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // copying would go on with a half-prepared fixture.
        if (HasFatalFailure()) return;
        LayOutGeneratedData();
    }

    // As run.sh does: every generated file the data directory lacks is copied in.
    void LayOutGeneratedData() {
        namespace fs = std::filesystem;
        const fs::path from = QV_GENERATED_DATA;
        ASSERT_TRUE(fs::is_directory(from)) << from;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
            if (!e.is_regular_file()) continue;
            // The path relative to the source root keeps the subdirectories: from/a/b.dat goes to
            // a/b.dat below the data directory.
            const fs::path to = fs::path(Dir.Path()) / fs::relative(e.path(), from);
            // A file already in the data directory wins, so what the base SetUp put there keeps
            // its content. copy_file without options would also report an error for an existing
            // target.
            if (fs::exists(to)) continue;
            // copy_file does not create missing directories, and the loop skips directory entries,
            // so the parents are made here; an empty source directory gets no counterpart.
            fs::create_directories(to.parent_path());
            fs::copy_file(e.path(), to);
        }
    }
};

// The terms under a root node of the lexicon's tree ("- alle Eintr\xE4ge", "- Suchergebnis").
std::vector<std::string> TermsUnder(QTreeWidget* tree, const std::string& root) {
    std::vector<std::string> terms;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tree->topLevelItem(i);
        // Compared as Latin-1 bytes, the encoding in which the callers write their umlauts; a
        // UTF-8 conversion would never match "Eintr\xE4ge". Without a matching root the result
        // stays empty.
        if (node->text(0).toLatin1().toStdString() != root) continue;
        for (int k = 0; k < node->childCount(); ++k)
            terms.push_back(node->child(k)->text(0).trimmed().toLatin1().toStdString());
    }
    return terms;
}

} // namespace

TEST_F(TSuppliedDataRoadTest, ADirectorySearchOfTheImportFindsZalix98Logbooks) {
    const std::string dir = Dir.File("altlog/");
    std::filesystem::create_directories(dir);
    // Both files hold the single byte x, so only their names can mark them as logbooks.
    for (const char* name : {"ZLX23002.DAT", "LB000001.DAT"})
        std::ofstream(dir + name, std::ios::binary) << "x";
    Seed({{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}});
    StartProgram();

    std::vector<std::string> found;
    AnswerImportWindowStart("anderes Logbuch (Importassistent)");
    Responder.AnswerModal(iwDirectoryKnown);
    // The dialog gets the directory without its trailing slash, which dir carries so that file
    // names can be appended to it directly.
    Responder.AnswerModal(mrOk,
                          [&] { TSelectDirectoryDialog::Active->Directory = dir.substr(0, dir.size() - 1); });
    // Both logbooks are offered; the operator looks and leaves.
    Responder.AnswerModal(mrCancel, [&] {
        QWidget* window = WindowTitled("Logbuchauswahl");
        ASSERT_NE(window, nullptr);
        // Entries of all lists in the window are gathered, and the comparison below is exact in
        // content and order: an extra entry fails the test as a missing one does.
        for (QListWidget* list : window->findChildren<QListWidget*>())
            for (int i = 0; i < list->count(); ++i)
                found.push_back(list->item(i)->text().toStdString());
    });
    Click(Main->MenueLogbuch);
    Click(Main->menueLogImport);
    EXPECT_EQ(found, (std::vector<std::string>{"ZALIX98:" + dir + "LB000001.DAT",
                                               "ZALIX98:" + dir + "ZLX23002.DAT"}));
    // Leaving the selection with cancel must import nothing: the seeded QSO is still the only one.
    EXPECT_EQ(ReadBackLogbook(), (std::vector<TRoadQso>{{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}}));
}

TEST_F(TSuppliedDataRoadTest, TheLexiconHasArticlesAndFindsQsl) {
    StartProgram();
    Main->SetClientSize(900, 600); // the start page shows its lexicon button when there is room
    QApplication::processEvents();
    ASSERT_TRUE(Main->btndorvel.Visible());
    size_t entries = 0;
    std::vector<std::string> found;
    Responder.AnswerModal(mrCancel, [&] {
        QWidget* window = WindowTitled("Quorvante: kleines Dorvelikon");
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::processEvents();
        QTreeWidget* tree = window->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        // Counted before the search starts, so the number does not depend on what a search does to
        // the tree.
        entries = TermsUnder(tree, "- alle Eintr\xE4ge").size();
        QLineEdit* search = window->findChild<QLineEdit*>();
        ASSERT_NE(search, nullptr);
        QTest::keyClicks(search, "QSL");
        QPushButton* start = ChildWithText<QPushButton>(window, "Suche starten");
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
        QApplication::processEvents();
        found = TermsUnder(tree, "- Suchergebnis");
    });
    Click(Main->btndorvel);
    EXPECT_GT(entries, 250u);
    // Further hits are allowed; only these three must be among them.
    EXPECT_THAT(found, testing::IsSupersetOf({"QSL", "QSL-Karte", "QSL-B\xFCro"}));
}

TEST_F(TSuppliedDataRoadTest, TheSatelliteChoiceListsTheSuppliedSatellitesAndAsksForTheirElements) {
    // The names come from a Debian package that scripts/deps.sh fetches; without it there is no table.
    if (!std::filesystem::exists(std::string(QV_GENERATED_DATA) + "/QVSAT.DAT"))
        GTEST_SKIP() << "no satellite table was generated (gpredict's data is missing)";
    StartProgram();
    std::string moduleHint, mapHint;
    std::vector<std::string> choice;
    Responder.AnswerModal(mrCancel, [&] {
        QWidget* module = WindowTitled("Quorvante - Satellitenmodul");
        ASSERT_NE(module, nullptr);
        module->show();
        QApplication::processEvents();
        for (QLabel* label : module->findChildren<QLabel*>())
            if (label->text().startsWith("Keplerdaten")) moduleHint = label->text().toLatin1().toStdString();
        // Queued from inside the module window's handler, because the map opens while that window
        // is still up; the answer has to be waiting before "Karte" is clicked.
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(satmapqv, nullptr);
            Tsatmapqv& map = *satmapqv;
            map.Show();
            QApplication::processEvents();
            choice = map.satcombo.Items();
            const auto iss = std::find(choice.begin(), choice.end(), "ISS (ZARYA)");
            // Guards the index below: with the name missing, iss - choice.begin() would be the
            // list's size, one past the last entry.
            ASSERT_NE(iss, choice.end());
            PickFromList(map.satcombo, static_cast<int>(iss - choice.begin()));
            mapHint = map.lKeplerHinweis.Caption();
            EXPECT_TRUE(map.lKeplerHinweis.Visible());
            Click(map.MenueBeenden);
        });
        // The orbit information of satellites without elements still comes up.
        QPushButton* orbits = ChildWithText<QPushButton>(module, "Bahninfo");
        ASSERT_NE(orbits, nullptr);
        QTest::mouseClick(orbits, Qt::LeftButton);
        QApplication::processEvents();
        QPushButton* mapButton = ChildWithText<QPushButton>(module, "Karte");
        ASSERT_NE(mapButton, nullptr);
        QTest::mouseClick(mapButton, Qt::LeftButton);
        QApplication::processEvents();
        module->close();
    });
    Click(Main->menueSAT);
    EXPECT_GT(choice.size(), 50u);
    EXPECT_THAT(choice, testing::IsSupersetOf({"Moon", "OSCAR 7 (AO-7)", "ISS (ZARYA)"}));
    // The number of satellites between the two fixed parts is left open, since it depends on the
    // supplied table.
    EXPECT_THAT(moduleHint,
                testing::AllOf(testing::StartsWith("Keplerdaten fehlen f\xFCr "),
                               testing::EndsWith(" Satelliten - bitte neue Keplerdaten importieren!")));
    EXPECT_EQ(mapHint, "Keine Keplerdaten - bitte im Satellitenmodul importieren!");
}

TEST_F(TSuppliedDataRoadTest, MapLayersWithoutDataAreDisabledWithAHint) {
    StartProgram();
    EXPECT_TRUE(InAtlas([&](TKarteGrossForm& atlas) {
        const struct {
            TCheckBox* Box;
            const char* Hint;
        } empty[] = {
            {&atlas.btnCQ, "F\xFCr die Umrisse der CQ-Zonen sind keine Kartendaten vorhanden."},
            {&atlas.btnITU, "F\xFCr die Umrisse der ITU-Zonen sind keine Kartendaten vorhanden."},
            {&atlas.btnLighthouse, "F\xFCr die Leuchtt\xFCrme sind keine Kartendaten vorhanden."},
        };
        for (const auto& e : empty) {
            // The box's state is taken before the click, so the check holds whether the layer
            // starts ticked or not: the click must leave it as it was.
            const bool before = e.Box->Checked();
            Click(*e.Box);
            EXPECT_EQ(e.Box->Checked(), before) << e.Hint;
            // Enabled state and tooltip are read only after the click, so this does not pin
            // whether the box was already disabled before it.
            EXPECT_FALSE(e.Box->Handle()->isEnabled()) << e.Hint;
            EXPECT_EQ(e.Box->Handle()->toolTip(), QString::fromLatin1(e.Hint));
        }
        // The generated outlines are there: their layers stay at the operator's hand.
        EXPECT_TRUE(atlas.btnPolitisch.Handle()->isEnabled());
    }));
}
