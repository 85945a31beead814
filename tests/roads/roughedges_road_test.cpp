// Rough edges a newcomer meets: a new cluster address offered at once under "Telnet", LogCheck
// opened from the label selection's options in a window of its own size with the count of what it
// found, and label designs made from the supplied templates, with a word before an empty one prints.
#include "tests/roads/label_road_fixture.h"
#include "tests/roads/road_fixture.h"

#include "cluster/clustersetup.h"
#include "cluster/clustersetupdlg.h"
#include "cluster/clusterwin.h"
#include "datafiles/catalogsettings.h"
#include "engine/opstring.h"
#include "exchange/logcheckform.h"
#include "labels/etwin.h"
#include "labels/kddesigner.h"
#include "labels/labelcriteria.h"
#include "labels/lablass1.h"
#include "labels/lablass2.h"
#include "labels/labelrec.h"
#include "labels/labelprintwin.h"
#include "labels/labelselectwin.h"
#include "platform/vcl/printers.h"
#include "shell/einstellung.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QToolButton>
#include <QTreeWidget>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class TRoughEdgesRoadTest : public TLabelRoadTest {};

// "DX-Cluster-Setup", "Schriften  Farben": the button that puts the fonts and colours back says so in
// full, and what it puts back is kept by "OK": the built-in fonts and list colours, and the cluster
// window's own standard background.
TEST_F(TRoughEdgesRoadTest, ClusterFontsAndColoursGoBackToTheirStandard) {
    Prepare([] {
        ASSERT_TRUE(OpenClusterSetupFile());
        auto& rec = *reinterpret_cast<TClusterSetupRec*>(ClusterSetupBuffer);
        InitClusterSetupDefaults(rec, "DL1XYZ");
        SetClusterSetupText(rec.FontMonitor, 20, "TIMES");
        rec.FontSize[0] = 20;
        rec.ColourMonitorWindow = 0x00112233;
        rec.ColourBackground = 0x00445566;
        rec.DisplayStored = 255;
        ClusterSetupFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseClusterSetupFile();
    });
    StartProgram();
    bool reached = false;
    std::string caption;
    Responder.AnswerModal(mrOk, [&] {
        ASSERT_NE(TEinstellung::Active, nullptr);
        TEinstellung& options = *TEinstellung::Active;
        options.Show();
        QApplication::processEvents();
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(TClustersetup::Active, nullptr);
            TClustersetup& setup = *TClustersetup::Active;
            setup.Show();
            QApplication::processEvents();
            reached = true;
            Click(*setup.MenuPanels[5]); // "Schriften  Farben"
            ASSERT_EQ(setup.pages.ActivePage(), &setup.tsFarbe);
            EXPECT_EQ(setup.lschriftMonitor.Caption(), "TIMES, 20");
            TButton& standard = setup.btnFarbenStandard;
            caption = standard.Caption();
            const QFontMetrics metrics(standard.Handle()->font());
            EXPECT_GE(standard.Width(), metrics.horizontalAdvance(QString::fromLatin1(standard.Caption().c_str())) + 8)
                << "the caption is cut";
            EXPECT_LE(standard.Left() + standard.Width(), setup.tsFarbe.Width());
            EXPECT_LE(standard.Top() + standard.Height(), setup.tsFarbe.Height());
            Click(standard);
            EXPECT_EQ(setup.lschriftMonitor.Caption(), "COURIER, 12");
            // The window's own background shows as the window will show it.
            EXPECT_EQ(static_cast<uint32_t>(setup.pFarbeUntergrund.Color()) & 0x00FFFFFF,
                      static_cast<uint32_t>(ClusterSchemeBackground()) & 0x00FFFFFF);
            Click(setup.btnok);
        });
        for (const std::unique_ptr<TPanel>& panel : options.MenuPanels)
            if (panel->Tag() == 1016) Click(*panel);
        Click(options.btnOK);
    });
    Click(Main->menueExtrasOptionen);
    ASSERT_TRUE(reached) << "the cluster set-up was not opened";
    EXPECT_EQ(caption, "Standardeinstellungen f\xFCr Schriften und Farben ");
    EndProgram();
    Prepare([] {
        ASSERT_TRUE(OpenClusterSetupFile());
        ClusterSetupFile->ReadFirst(1);
        ASSERT_EQ(DbShellStatus, 0);
        const auto& rec = *reinterpret_cast<const TClusterSetupRec*>(ClusterSetupBuffer);
        EXPECT_EQ(ClusterSetupText(rec.FontMonitor, 20), "COURIER");
        const int size = rec.FontSize[0];
        const uint32_t monitor = rec.ColourMonitorWindow, background = rec.ColourBackground;
        EXPECT_EQ(size, 12);
        EXPECT_EQ(monitor, 0x02D0FCFBu);
        EXPECT_EQ(background, 0u) << "the background is not the window's standard colour";
        CloseClusterSetupFile();
    });
}

// "Programm-Optionen", "DX-Cluster-Setup": the operator adds a cluster address and goes straight on
// to "Telnet 1 aktivieren", where the new address is to be chosen without closing the dialog first.
TEST_F(TRoughEdgesRoadTest, NewClusterAddressIsOfferedUnderTelnetAtOnce) {
    StartProgram();
    const std::string line = "DB0XYZ;dx.example.org:7300;Testknoten";
    std::vector<std::string> offered;
    bool reached = false;
    Responder.AnswerModal(mrOk, [&] {
        ASSERT_NE(TEinstellung::Active, nullptr);
        TEinstellung& options = *TEinstellung::Active;
        options.Show();
        QApplication::processEvents();
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(TClustersetup::Active, nullptr);
            TClustersetup& setup = *TClustersetup::Active;
            setup.Show();
            QApplication::processEvents();
            reached = true;
            Click(*setup.MenuPanels[13]); // "Cluster-Adressen"
            ASSERT_EQ(setup.pages.ActivePage(), &setup.tsTelnetAdress);
            Click(setup.btnTelnetNeu);
            Type(setup.eTelnetCall, "DB0XYZ");
            Type(setup.eTelnetAdresse, "dx.example.org:7300");
            Type(setup.eTelnetBem, "Testknoten");
            ASSERT_TRUE(setup.btnTelnetSpeichern.Enabled());
            Click(setup.btnTelnetSpeichern);
            Click(*setup.MenuPanels[12]); // "Aktivierung"
            ASSERT_EQ(setup.pages.ActivePage(), &setup.tsTelnet);
            // On the box: a check box takes clicks on its box and its text only.
            QTest::mouseClick(setup.eTelnet1.Handle(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(6, setup.eTelnet1.Handle()->height() / 2));
            QApplication::processEvents();
            ASSERT_TRUE(setup.eTelnetHost1.Enabled());
            offered = setup.eTelnetHost1.Items();
            const auto at = std::find(offered.begin(), offered.end(), line);
            ASSERT_NE(at, offered.end());
            PickFromList(setup.eTelnetHost1, static_cast<int>(at - offered.begin()));
            Click(setup.btnok);
        });
        for (const std::unique_ptr<TPanel>& panel : options.MenuPanels)
            if (panel->Tag() == 1016) Click(*panel);
        Click(options.btnOK);
    });
    Click(Main->menueExtrasOptionen);
    ASSERT_TRUE(reached) << "the cluster set-up was not opened";
    EXPECT_NE(std::find(offered.begin(), offered.end(), line), offered.end())
        << "the new address is not offered under \"Telnet 1 aktivieren\"";
    EndProgram();

    Prepare([&] {
        const std::vector<std::string> stored = LoadClusterHostLines();
        EXPECT_NE(std::find(stored.begin(), stored.end(), line), stored.end());
        ASSERT_TRUE(OpenClusterSetupFile());
        ClusterSetupFile->ReadFirst(1);
        ASSERT_EQ(DbShellStatus, 0);
        const auto& rec = *reinterpret_cast<const TClusterSetupRec*>(ClusterSetupBuffer);
        EXPECT_NE(rec.Telnet1On, 0);
        EXPECT_EQ(ClusterSetupText(rec.Telnet1Host, 100), line);
        CloseClusterSetupFile();
    });
}

// "Datenauswahl" of the label printing, "Datenauswahl", "Auswahl wie im LogCheck...": LogCheck opens
// in its own size, not squeezed into the small options dialog, and after its run the selection counts
// the QSOs it lists.
TEST_F(TRoughEdgesRoadTest, LogCheckFromTheLabelSelectionHasItsSizeAndItsCount) {
    Seed({{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}, {"OE1AA", "02.02.2024", "11:00:00", "Fritz"}});
    Prepare([&] { WriteTestLabelDesign(LogbookNumber); });
    StartProgram();

    QRect logCheck, start, reset, close;
    std::string count;
    int listed = -1;
    bool reached = false;
    const bool opened = InLabelPrintWindow([&](Tlabelalleform& w) {
        Responder.AnswerModal(mrOk, [&] {
            QWidget* selection = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->windowTitle().trimmed().contains("Auswahl QSO")) selection = window;
            ASSERT_NE(selection, nullptr);
            selection->show();
            QApplication::processEvents();
            Responder.AnswerModal(mrYes, [&] {
                ASSERT_NE(TAuswOptionen::Active, nullptr);
                TAuswOptionen& options = *TAuswOptionen::Active;
                options.Show();
                QApplication::processEvents();
                Responder.AnswerModal(mrOk, [&] {
                    ASSERT_NE(TLogCheckForm::Active, nullptr);
                    TLogCheckForm& check = *TLogCheckForm::Active;
                    check.Show();
                    QApplication::processEvents();
                    reached = true;
                    logCheck = check.Handle()->geometry();
                    start = check.btnStart.Handle()->geometry();
                    reset = check.btnReset.Handle()->geometry();
                    close = check.btnSchliessen.Handle()->geometry();
                    Click(check.btnStart);
                });
                Click(options.btnerweitert);
            });
            QPushButton* choose = ChildWithText<QPushButton>(selection, "Datenauswahl");
            ASSERT_NE(choose, nullptr);
            QTest::mouseClick(choose, Qt::LeftButton);
            QApplication::processEvents();
            for (QLabel* label : selection->findChildren<QLabel*>())
                if (label->text().startsWith(QString::fromLatin1("ausgew\xE4hlte Eintr\xE4ge")))
                    count = label->text().toLatin1().toStdString();
            listed = static_cast<int>(LabelWorkListRows().size());
        });
        Click(w.lDatenauswahl);
    });
    ASSERT_TRUE(opened) << "the label window was not opened";
    ASSERT_TRUE(reached) << "LogCheck was not opened";
    EXPECT_GE(logCheck.width(), 1000);
    EXPECT_GE(logCheck.height(), 600);
    EXPECT_FALSE(close.intersects(reset)) << "\"Schlie\xDF" "en\" lies over \"Reset\"";
    EXPECT_FALSE(close.intersects(start));
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(count, "ausgew\xE4hlte Eintr\xE4ge: 2");
}

// A fresh data directory has no label design: "ein anderes Label auswählen" offers to make one, the
// assistant's new design opens in the designer with the supplied templates, and one taken over is
// what the label window shows. A design left empty is not printed without a word.
TEST_F(TRoughEdgesRoadTest, DesignsAreMadeFromTheSuppliedTemplatesAndAnEmptyOneIsNotPrintedUnasked) {
    Seed({{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}});
    // Only the sheet "Test"/"2x4"; no design.
    Prepare([&] {
        WriteTestLabelDesign(LogbookNumber, [] {
            LabelFile->DeleteRecord(0);
            ASSERT_EQ(DbShellStatus, 0);
        });
    });
    CopySuppliedTemplates();
    StartProgram();

    const std::string pdf = Dir.Path() + "leer.pdf";
    size_t objectsTakenOver = 0;
    std::string fromTemplate, empty;
    int32_t templateStream = -1;
    size_t messagesBeforePrint = 0;
    const bool opened = InLabelPrintWindow([&](Tlabelalleform& w) {
        ASSERT_EQ(LabelFile->RecordCount(), 0);
        Responder.AnswerButton("&Ja"); // make a new design?
        AnswerAssistant("QSL", "Vorlage");
        AnswerTemplatePicker("1 QSO 70x37");
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(MaskenEditor, nullptr);
            objectsTakenOver = MaskenEditor->Blatt.Objects().size();
            Click(MaskenEditor->TBSpeichern);
        });
        Click(w.lAnderesLabel);
        fromTemplate = TrimWhite(w.lAktLabel.Caption());
        templateStream = LayoutRec(CurrentLabelRecord).StreamLength;

        // "Neues Label", no template taken, the designer closed: the design stays empty.
        AnswerAssistant("QSL", "Leer");
        Responder.AnswerModal(mrCancel); // the template picker
        Responder.AnswerModal(mrCancel); // the designer
        Click(w.lNeuesLabel);
        empty = TrimWhite(w.lAktLabel.Caption());
        Printer().SetOutputFileName(pdf);
        messagesBeforePrint = Responder.Texts().size();
        Responder.AnswerButton("&Nein"); // print it all the same?
        Click(w.btnDrucken);
    });
    ASSERT_TRUE(opened) << "the label window was not opened";
    EXPECT_GT(objectsTakenOver, 0u) << "the designer was not offered the templates";
    EXPECT_EQ(fromTemplate, "QSL  Vorlage");
    EXPECT_GT(templateStream, 0) << "the design taken from the template holds no objects";
    EXPECT_EQ(empty, "QSL  Leer");
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_EQ(texts.size(), messagesBeforePrint + 1) << "no word before printing an empty design";
    EXPECT_NE(texts.back().find("keine Objekte"), std::string::npos) << texts.back();
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "the empty design was printed";
    EXPECT_TRUE(Responder.AllAnswered());
}

} // namespace
