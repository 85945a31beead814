// Printing on a machine without a printer: the label window previews and prints a sheet, and the DXCC
// award prints, into a PDF file the operator chooses when printing; the orientation chosen in the
// label print options reaches the paper.
#include "tests/roads/contest_road_fixture.h"
#include "tests/roads/label_road_fixture.h"
#include "tests/roads/road_fixture.h"

#include "datafiles/cataloglists.h"
#include "datafiles/records.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "labels/kdplatzhalter.h"
#include "labels/labelprintoptwin.h"
#include "labels/lablproc.h"
#include "labels/labelprintwin.h"
#include "labels/labelrec.h"
#include "platform/vcl/printers.h"
#include "shell/update.h"
#include "stats/druckaward.h"
#include "stats/dxccawardbrow.h"
#include "stats/statistiken.h"
#include "tests/support/crash_disk.h"
#include "tests/labels/label_test_objects.h"
#include "tests/support/pdf_text.h"

#include <QLabel>
#include <QPageLayout>
#include <QPrinter>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The page sizes in points of every page of the PDF, as pdfinfo reports them.
std::vector<std::pair<double, double>> PdfPageSizes(const std::string& pdf) {
    std::vector<std::pair<double, double>> sizes;
    const std::string command = "pdfinfo -f 1 -l 999 '" + pdf + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return sizes;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        double w = 0, h = 0;
        int page = 0;
        if (std::sscanf(line, "Page %d size: %lf x %lf", &page, &w, &h) == 3) sizes.emplace_back(w, h);
    }
    pclose(pipe);
    return sizes;
}

bool FileExists(const std::string& name) {
    return std::ifstream(name).good();
}

class TPdfPrintRoadTest : public TLabelPrintRoadTest {
protected:
    // A design "QSL"/"Test" on a sheet of 2 x 4 labels, with the call of its QSO, bound to the logbook.
    void SeedLabelDesign() {
        Prepare([&] {
            WriteCallLabelDesign(LogbookNumber, {10, 10}, {60, 20});
        });
    }
};

// The operator opens the label window, previews the sheet, picks landscape under "Optionen" -
// "Druckereinstellungen" and prints: the file is asked for at print time and holds the label on a
// landscape page; the orientation stays with the design.
TEST_F(TPdfPrintRoadTest, LabelSheetPreviewsAndPrintsToTheChosenPdf) {
    const std::vector<TRoadQso> logged = {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}};
    Seed(logged);
    SeedLabelDesign();
    StartProgram();
    const std::string pdf = Dir.Path() + "etiketten.pdf";

    std::string previewPage, printer, orientation;
    const bool opened = InLabelPrintWindow([&](Tlabelalleform& w) {
        ChooseCurrentQsoForPrinting(w);
        ASSERT_EQ(w.QSOListe.Items().size(), 1u);

        Responder.AnswerModal(mrCancel, [&] {
            QWidget* preview = WindowTitled("Druckvorschau");
            ASSERT_NE(preview, nullptr);
            for (QLabel* label : preview->findChildren<QLabel*>())
                if (label->text().startsWith("Seite")) previewPage = label->text().toStdString();
        });
        Click(w.btnDruckvorschau);

        Responder.AnswerModal(mrOk, [&] {
            QWidget* window = WindowTitled("Druck Label");
            ASSERT_NE(window, nullptr);
            window->show();
            QApplication::processEvents();
            QPushButton* setup = ChildWithText<QPushButton>(window, "Druckereinstellungen");
            ASSERT_NE(setup, nullptr);
            // The setup dialog: the operator turns the page.
            Responder.AnswerModal(mrOk,
                                  [] { Printer().Handle()->setPageOrientation(QPageLayout::Landscape); });
            QTest::mouseClick(setup, Qt::LeftButton);
            QApplication::processEvents();
            for (QLabel* label : window->findChildren<QLabel*>()) {
                if (label->text() == "Querformat" || label->text() == "Hochformat")
                    orientation = label->text().toStdString();
                if (label->text().contains("PDF")) printer = label->text().toStdString();
            }
            QPushButton* ok = ChildWithText<QPushButton>(window, "OK");
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton);
            QApplication::processEvents();
        });
        Click(w.btnOptionen);
        // Something else turns the printer back; printing follows the design.
        Printer().Handle()->setPageOrientation(QPageLayout::Portrait);

        Responder.AnswerFile(pdf);
        Responder.AnswerButton("&Nein"); // QSL sent not set
        Click(w.btnDrucken);
    });
    ASSERT_TRUE(opened) << "the label window was not opened";

    EXPECT_EQ(previewPage, "Seite 1 von 1");
    EXPECT_EQ(orientation, "Querformat");
    EXPECT_EQ(printer, "Drucken in Datei (PDF)");
    ASSERT_TRUE(FileExists(pdf)) << "nothing printed";
    EXPECT_NE(PdfText(pdf).find("DL1AAA"), std::string::npos) << PdfText(pdf);
    const auto sizes = PdfPageSizes(pdf);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_GT(sizes[0].first, sizes[0].second) << "a landscape page";
    EXPECT_EQ(ReadBackLogbook(), logged);
    // The design keeps its orientation.
    Prepare([&] {
        ASSERT_TRUE(OpenLabelFile());
        LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Test", 0));
        ASSERT_EQ(DbShellStatus, 0);
        EXPECT_EQ(LayoutRec(CurrentLabelRecord).Landscape, 255);
        CloseLabelFile();
    });
}

// Two printouts into files in a row: the VHF/UHF log printed from its configuration into "vhf.pdf",
// chosen in the print dialog; then the labels with "Drucken" of the label window, which shows no print
// dialog. The labels' file is asked for, and the log's file stays as it was.
TEST_F(TPdfPrintRoadTest, ThePrintoutAfterOneIntoAChosenFileAsksForItsOwnFile) {
    const std::vector<TRoadQso> logged = {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}};
    Seed(logged);
    SeedLabelDesign();
    Prepare([&] {
        ASSERT_TRUE(OpenContestHeaderFile());
        ContestHeaderFile->ClearRecord();
        TContestHeaderRec& h = ContestHeaderRec();
        SetFieldStr(h.LogName, "UKW-Aktivitaet");
        SetFieldStr(h.OwnCallInLog, "DL9ZZZ");
        SetFieldStr(h.BandText, "2m");
        h.DateFrom = EncodeDayNumber(3, 10, 2026);
        h.PointsPerKm = 1;
        ContestHeaderFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseContestHeaderFile();
    });
    StartProgram();
    const std::string logPdf = Dir.Path() + "vhf.pdf";
    const std::string labelsPdf = Dir.Path() + "etiketten.pdf";

    // Contestlogs, the VHF/UHF contests, the log's configuration and its "Drucken".
    Responder.AnswerModal(mrCancel, [&] {
        QWidget* chooser = WindowTitled("W\xE4hlen Sie den gew\xFCnschten Contest aus:");
        ASSERT_NE(chooser, nullptr);
        chooser->show();
        auto* list = chooser->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        const QList<QListWidgetItem*> items = list->findItems("UKW- ContestLog", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        const QPoint at = list->visualItemRect(items[0]).center();
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(ContestBrowWindow, nullptr);
            ContestBrowWindow->Show();
            QApplication::processEvents();
            Responder.AnswerModal(mrCancel, [&] {
                QWidget* configuration = WindowTitled("VHF/UHF Contest-Konfiguration");
                ASSERT_NE(configuration, nullptr);
                configuration->show();
                // The operator prints into a file in the print dialog, as Qt's dialog sets it.
                Responder.AnswerModal(
                    mrOk, [&] { Printer().Handle()->setOutputFileName(QString::fromStdString(logPdf)); });
                ClickWidget(ButtonIn(configuration, "Drucken"));
                configuration->hide();
            });
            Click(ContestBrowWindow->btnStarten);
        });
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    });
    Click(Main->menuecontest);
    ASSERT_TRUE(Responder.AllAnswered());
    ASSERT_NE(PdfText(logPdf).find("VHF/UHF Contest"), std::string::npos) << PdfText(logPdf);
    const TDirImage printed = ReadDirImage(Dir.Path());
    ASSERT_EQ(printed.count("vhf.pdf"), 1u);

    const bool opened = InLabelPrintWindow([&](Tlabelalleform& w) {
        ChooseCurrentQsoForPrinting(w);
        Responder.AnswerFile(labelsPdf);
        Responder.AnswerButton("&Nein"); // QSL sent not set
        Click(w.btnDrucken);
    });
    ASSERT_TRUE(opened) << "the label window was not opened";
    EXPECT_TRUE(Responder.AllAnswered()) << "the labels' file was not asked for";
    EXPECT_EQ(ReadDirImage(Dir.Path())["vhf.pdf"], printed.at("vhf.pdf")) << "the log's file was replaced";
    EXPECT_NE(PdfText(labelsPdf).find("DL1AAA"), std::string::npos) << PdfText(labelsPdf);
}

// The DXCC award printed with no printer: after the print dialog the operator chooses the file, and
// the list of the award's entries is in it.
TEST_F(TPdfPrintRoadTest, DxccAwardPrintsToTheChosenPdf) {
    const std::vector<TRoadQso> logged = {{"DL2AW", "01.02.2024", "10:00:00", "Hans"}};
    Seed(logged);
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"DL", "Germany"}, {"F", "France"}, {"OE", "Austria"}};
    Prepare([&] {
        CurrentLogbookNumber = LogbookNumber;
        ASSERT_TRUE(OpenDxccAwardFile());
        for (const auto& [dxcc, country] : entries) {
            DxccAwardFile->ClearRecord();
            TDxccAwardRecord& r = *DxccAwardBuffer;
            PutShortStr(r.DxccPrefix, 6, dxcc);
            PutShortStr(r.CountryName, 30, country);
            PutShortStr(r.Callsign, 14, dxcc + "1AW");
            r.Band = 'c';
            r.ModeGroup = '2';
            r.ModeClass = 'C';
            r.QsoDate = ParseDayNumber("dd.mm.yyyy", "01.02.2024");
            DxccAwardFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
        CloseDxccAwardFile();
        CurrentLogbookNumber = -1;
    });
    StartProgram();
    const std::string pdf = Dir.Path() + "award.pdf";

    bool reached = false;
    Click(Main->MenueStatistik);
    Responder.AnswerModal(mrOk, [&] {
        auto* statistics = dynamic_cast<TStatistiken*>(CurrentStatisticsWindow);
        ASSERT_NE(statistics, nullptr);
        statistics->Show();
        Responder.AnswerModal(mrOk, [&] {
            TDXCCAwardBrow* award = TDXCCAwardBrow::Active;
            ASSERT_NE(award, nullptr);
            award->Show();
            reached = true;
            Responder.AnswerModal(mrOk, [&] {
                TDruckAward* dialog = TDruckAward::Current;
                ASSERT_NE(dialog, nullptr);
                dialog->Show();
                Responder.AnswerModal(mrOk); // the print dialog
                Responder.AnswerFile(pdf);
                Click(dialog->btnOK);
            });
            Click(award->btnDrucken);
            Click(award->btnEnde);
        });
        Click(statistics->btnDXCCAward);
    });
    Click(Main->MenueLabelStatDXCC);
    ASSERT_TRUE(reached) << "the award window was not opened";

    ASSERT_TRUE(FileExists(pdf)) << "nothing printed";
    const std::string text = PdfText(pdf);
    for (const auto& [dxcc, country] : entries) {
        EXPECT_NE(text.find(dxcc + "1AW"), std::string::npos) << text;
        EXPECT_NE(text.find(country), std::string::npos) << text;
    }
    EXPECT_FALSE(PdfPageSizes(pdf).empty());
    EXPECT_EQ(ReadBackLogbook(), logged);
}

} // namespace

namespace {

TEST_F(TPdfPrintRoadTest, UpdateInformationPrintsToTheChosenPdf) {
    // The information comes from the update server; the window shows what it got.
    StartProgram();
    const std::string pdf = Dir.File("updateinfo.pdf");
    Tupdatesinfo window;
    window.reInfo.SetText("Neue Pr\xE4"
                          "fixtabelle\r\nNeue Satellitendaten");
    window.Show();
    QApplication::processEvents();
    Responder.AnswerFile(pdf);
    Click(window.btnDrucken);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Neue Satellitendaten"), std::string::npos) << text;
}

} // namespace
