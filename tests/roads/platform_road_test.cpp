// Roads through the platform's list boxes and save dialogs: a list opens its window only on the
// operator's choice, and a save dialog asks before it replaces a file.
#include "tests/roads/contest_road_fixture.h"
#include "tests/roads/road_fixture.h"

#include "contest/contestrec.h"
#include "datafiles/setuprec.h"
#include "engine/opdate.h"
#include "labels/labelprintwin.h"
#include "labels/labelrec.h"

#include <QListWidget>
#include <QPushButton>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

class TPlatformRoadTest : public TRoadTest {
protected:
    // A label design "QSL"/"Test" bound to the logbook, as the designer leaves one.
    void SeedLabelDesign() {
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            ProjectFile->ReadFind(1, LongToKey5(LogbookNumber));
            ASSERT_EQ(DbShellStatus, 0);
            ASSERT_TRUE(OpenLabelFile());
            LabelFile->ClearRecord();
            TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
            rec.Category.Set("QSL");
            rec.Name.Set("Test");
            std::memcpy(rec.LogbookDefinition, &CurrentProject->Logbook, sizeof rec.LogbookDefinition);
            LabelFile->SetVarRecLength(LabelRecordFixed);
            LabelFile->AddRecord();
            EXPECT_EQ(DbShellStatus, 0);
            CloseLabelFile();
            CloseProjectFile();
        });
    }

    // A WAG contest log ready for its outputs: name, call and DOK in the log, the address in the setup.
    void SeedWagLog() {
        Prepare([&] {
            WriteStationAddress();
            ASSERT_TRUE(OpenContestHeaderFile());
            ASSERT_TRUE(OpenContestConfigFile());
            ContestHeaderFile->ClearRecord();
            TContestHeaderRec& h = ContestHeaderRec();
            h.ContestCode = 'W';
            SetFieldStr(h.LogName, "WAG 2024");
            SetFieldStr(h.OwnCallInLog, "DL1ABC");
            SetFieldStr(h.OwnDok, "B01");
            h.DateFrom = EncodeDayNumber(19, 10, 2024);
            ContestHeaderFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
            ContestConfigFile->ClearRecord();
            ContestConfigRec().LogNumber = h.LogNumber;
            ContestConfigFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
            CloseContestConfigFile();
            CloseContestHeaderFile();
        });
    }

    // The button of this caption in the window, or nullptr.
    static QPushButton* ButtonCaptioned(QWidget* window, const QString& caption) {
        if (window == nullptr) return nullptr;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->text() == caption) return button;
        return nullptr;
    }

    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The top-level window whose title holds this text, or nullptr.
    static QWidget* WindowTitled(const QString& part) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle().contains(part)) return w;
        return nullptr;
    }

    static void ClickListRow(TListBox& list, int row) {
        auto* widget = static_cast<QListWidget*>(list.Handle());
        const QRect r = widget->visualItemRect(widget->item(row));
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QApplication::processEvents();
    }

    int ShownCount(const std::string& formName) const {
        const auto& shown = Responder.Shown();
        return static_cast<int>(std::count_if(shown.begin(), shown.end(), [&](const auto& s) {
            return s.Kind == "modal" && s.Caption == formName;
        }));
    }
};

} // namespace

// A QSO in the to-print list: opening the label window again leaves the QSO selection shut until
// the operator clicks the list.
TEST_F(TPlatformRoadTest, LabelWindowOpensTheQsoSelectionOnlyOnAClick) {
    Seed({{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}, {"OE1AA", "02.02.2024", "11:00:00", "Fritz"}});
    SeedLabelDesign();
    StartProgram();

    // First visit: "Datenauswahl" copies the current QSO into the to-print list.
    Responder.AnswerButton("OK"); // own name not yet set
    Responder.AnswerModal(mrOk, [&] {
        ASSERT_NE(LabelPrintWindow, nullptr);
        Tlabelalleform& w = *LabelPrintWindow;
        w.Show();
        QApplication::processEvents();
        Responder.AnswerModal(mrOk, [] {
            QWidget* selection = WindowTitled("Auswahl QSO");
            ASSERT_NE(selection, nullptr);
            selection->show();
            QApplication::processEvents();
            QPushButton* copy = ButtonCaptioned(selection, ">");
            ASSERT_NE(copy, nullptr);
            QTest::mouseClick(copy, Qt::LeftButton);
            QApplication::processEvents();
        });
        Click(w.lDatenauswahl);
        EXPECT_EQ(w.QSOListe.Items().size(), 1u);
        Click(w.btnSchliessen);
    });
    Click(Main->menueExtrasLabel);
    ASSERT_EQ(ShownCount("Tauswahlqso"), 1);

    // Second visit: the list with its QSO gets the focus; nothing opens by itself (an unscripted
    // window fails the test). A click on the row opens the selection.
    Responder.AnswerButton("OK");
    Responder.AnswerModal(mrOk, [&] {
        ASSERT_NE(LabelPrintWindow, nullptr);
        Tlabelalleform& w = *LabelPrintWindow;
        w.Show();
        QApplication::processEvents();
        w.QSOListe.SetFocus();
        QApplication::processEvents();
        ASSERT_EQ(w.QSOListe.Items().size(), 1u);
        EXPECT_EQ(ShownCount("Tauswahlqso"), 1);
        Responder.AnswerModal(mrOk);
        ClickListRow(w.QSOListe, 0);
        EXPECT_EQ(ShownCount("Tauswahlqso"), 2);
        Click(w.btnSchliessen);
    });
    Click(Main->menueExtrasLabel);
    EXPECT_EQ(ShownCount("Tauswahlqso"), 2);

    const std::vector<TRoadQso> expected = {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"},
                                            {"OE1AA", "02.02.2024", "11:00:00", "Fritz"}};
    EXPECT_EQ(ReadBackLogbook(), expected);
}

// The WAG log's STF file written twice under the same name: the second time the save dialog asks, and
// "Nein" leads back to the dialog, where cancelling leaves the first file as it was.
TEST_F(TPlatformRoadTest, SecondContestOutputUnderTheSameNameAsksBeforeReplacing) {
    SeedWagLog();
    StartProgram();
    const std::string path = Dir.File("Contest.STF"); // the name proposed without an own call
    std::string firstBytes;
    struct stat firstStat {};

    // Contestlogs: the chooser, the WAG module, "Starten" on the log opens its configuration.
    Responder.AnswerModal(mrCancel, [&] {
        QWidget* chooser = WindowTitled(QString::fromLatin1("W\xE4hlen Sie den gew\xFCnschten Contest aus:"));
        ASSERT_NE(chooser, nullptr);
        chooser->show();
        QApplication::processEvents();
        auto* list = chooser->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        const QList<QListWidgetItem*> wag = list->findItems("WAG-ContestLog", Qt::MatchExactly);
        ASSERT_EQ(wag.size(), 1);
        Responder.AnswerModal(mrCancel, [&] {
            QWidget* module = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (ButtonCaptioned(w, "Starten") != nullptr) module = w;
            ASSERT_NE(module, nullptr);
            module->show();
            QApplication::processEvents();
            Responder.AnswerModal(mrCancel, [&] {
                QWidget* config = WindowTitled("\"WORKED ALL GERMANY\" Contest-Konfiguration");
                ASSERT_NE(config, nullptr);
                config->show();
                QApplication::processEvents();
                QPushButton* druck = ButtonCaptioned(config, "Drucken / E-Log");
                ASSERT_NE(druck, nullptr);

                // First output: a new file, nothing to ask.
                Responder.AnswerButton("OK"); // where the file goes
                Responder.AnswerFile(path);
                Responder.AnswerButton("OK"); // created
                QTest::mouseClick(druck, Qt::LeftButton);
                QApplication::processEvents();
                ChooseMenuEntry("STF-Datei");
                firstBytes = ReadBytes(path);
                ASSERT_FALSE(firstBytes.empty());
                ASSERT_EQ(stat(path.c_str(), &firstStat), 0);
                const size_t shownAfterFirst = Responder.Texts().size();

                // Second output to the same name: the question; "Nein" shows the dialog again.
                Responder.AnswerButton("OK");
                Responder.AnswerFile(path);
                Responder.AnswerButton("&Nein");
                Responder.AnswerFile(""); // cancelled
                QTest::mouseClick(druck, Qt::LeftButton);
                QApplication::processEvents();
                ChooseMenuEntry("STF-Datei");
                const std::vector<std::string> texts = Responder.Texts();
                ASSERT_EQ(texts.size(), shownAfterFirst + 2);
                EXPECT_EQ(texts.back(), "Contest.STF existiert bereits. Ersetzen?");
            });
            QTest::mouseClick(ButtonCaptioned(module, "Starten"), Qt::LeftButton);
            QApplication::processEvents();
        });
        // The operator types the first letter and confirms.
        QTest::keyClick(list, Qt::Key_W);
        ASSERT_EQ(list->currentItem(), wag.first());
        QTest::keyClick(list, Qt::Key_Return);
        QApplication::processEvents();
    });
    Click(Main->menuecontest);
    ASSERT_TRUE(Responder.AllAnswered());

    EXPECT_EQ(ReadBytes(path), firstBytes);
    struct stat now {};
    ASSERT_EQ(stat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_mtim.tv_sec, firstStat.st_mtim.tv_sec);
    EXPECT_EQ(now.st_mtim.tv_nsec, firstStat.st_mtim.tv_nsec);
    EXPECT_TRUE(ReadBackLogbook().empty());
}
