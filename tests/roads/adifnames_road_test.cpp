// ADIF files on the operator's road through "Logbuchimport" whose names the logbook must tell apart or
// join: a field whose first 11 characters are another field's name, one field under two names, a
// continent the file gives that the prefix table sees otherwise, and a report too long for the screen.
#include "engine/opstring.h"
#include "platform/vcl/qtresponder.h"
#include "tests/roads/installation.h"
#include "tests/roads/road_fixture.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <map>

namespace {

std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

class TAdifNamesRoadTest : public TRoadTest {
protected:
    // Logbook, "Logbuchimport", ADIF file, the field assignment as the file names the fields, the report
    // (when one is expected), into the current logbook, the reconciliation with its stored choices.
    void Import(const std::string& file, bool report) {
        StartProgram();
        AnswerAdifImportStart(Dir.File(file));
        Responder.AnswerModal(mrOk);
        if (report) Responder.AnswerButton("OK");
        Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
        Responder.AnswerModal(mrOk);
        Click(Main->MenueLogbuch);
        Click(Main->menueLogImport);
        EXPECT_TRUE(Responder.AllAnswered());
    }

    // The value of one field of every QSO, by call.
    std::map<std::string, std::string> ReadField(int field) {
        std::map<std::string, std::string> values;
        ReadBackEach<int>([&](int&) {
            std::string call, value;
            GetQsoField(1, 2, 1, call);
            GetQsoField(1, field, 1, value);
            values[TrimWhite(call)] = TrimWhite(value);
        });
        return values;
    }
};

} // namespace

// ADIF 3.1.6 writes a ten-character own locator as MY_GRIDSQUARE and MY_GRIDSQUARE_EXT; the extension
// shares its first 11 characters with the locator and is no locator: the own locator stays, and the
// report names the extension among the fields not taken.
TEST_F(TAdifNamesRoadTest, LocatorExtensionLeavesTheOwnLocatorAsItIs) {
    WriteFile("ext.adi", "<ADIF_VER:5>3.1.6<EOH>\n" + Tag("CALL", "DL1AB") + Tag("QSO_DATE", "20240310") +
                             Tag("TIME_ON", "1200") + Tag("MY_GRIDSQUARE", "IO83WJ16") +
                             Tag("MY_GRIDSQUARE_EXT", "xa") + "<EOR>\n" + Tag("CALL", "DL2AB") +
                             Tag("QSO_DATE", "20240310") + Tag("TIME_ON", "1201") +
                             Tag("MY_GRIDSQUARE_EXT", "XA09") + Tag("MY_GRIDSQUARE", "IO83WJ16") + "<EOR>\n");
    Import("ext.adi", true);
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.front().find("MY_GRIDSQUARE_EXT (2)"), std::string::npos) << texts.front();
    EXPECT_EQ(ReadField(42),
              (std::map<std::string, std::string>{{"DL1AB", "IO83WJ16"}, {"DL2AB", "IO83WJ16"}}));
}

// One QSO gives its DOK as DOK, the next as DARC_DOK: both arrive.
TEST_F(TAdifNamesRoadTest, DokUnderEitherNameArrives) {
    WriteFile("dok.adi", Tag("CALL", "DL1AB") + Tag("QSO_DATE", "20240310") + Tag("TIME_ON", "1200") +
                             Tag("DOK", "A01") + "<EOR>\n" + Tag("CALL", "DL2AB") +
                             Tag("QSO_DATE", "20240310") + Tag("TIME_ON", "1201") + Tag("DARC_DOK", "B02") +
                             "<EOR>\n");
    Import("dok.adi", false);
    EXPECT_EQ(ReadField(7), (std::map<std::string, std::string>{{"DL1AB", "A01"}, {"DL2AB", "B02"}}));
}

// Stations in Antarctica whose calls the prefix table gives South America: the continent the file gives
// is what the logbook keeps; a QSO without one gets the table's.
class TAdifContinentRoadTest : public TAdifNamesRoadTest {
protected:
    void SetUp() override {
        LayOutInstallation(Dir.Path());
        TAdifNamesRoadTest::SetUp();
    }
};

TEST_F(TAdifContinentRoadTest, ContinentTheFileGivesIsKept) {
    std::string file;
    int minute = 0;
    for (const char* call : {"KC4AAA", "CX0AJY", "VP8AAA"})
        file += Tag("CALL", call) + Tag("QSO_DATE", "20240310") +
                Tag("TIME_ON", "12" + std::to_string(10 + minute++)) + Tag("CONT", "AN") + "<EOR>\n";
    file += Tag("CALL", "CX2AA") + Tag("QSO_DATE", "20240310") + Tag("TIME_ON", "1230") + "<EOR>\n";
    WriteFile("an.adi", file);
    Import("an.adi", false);
    EXPECT_EQ(ReadField(5), (std::map<std::string, std::string>{
                                {"KC4AAA", "AN"}, {"CX0AJY", "AN"}, {"VP8AAA", "AN"}, {"CX2AA", "SA"}}));
}

namespace {

// The operator's script for every question, and the real Qt box for the import's report, which a
// timer looks at as it stands on the screen and closes with its "OK".
class TRealReport final : public TResponder {
public:
    explicit TRealReport(TResponder& script) : Script(script) {}
    int Message(const TMessageRequest& request) override {
        if (request.Text.find("eingelesen") == std::string::npos) return Script.Message(request);
        ++Reports;
        QTimer::singleShot(50, [this] { LookAndClose(20); });
        return Qt.Message(request);
    }
    int Modal(const TModalRequest& request) override { return Script.Modal(request); }
    bool FileDialog(const TFileDialogRequest& request, std::string& fileName) override {
        return Script.FileDialog(request, fileName);
    }
    int Reports = 0;
    bool OkOnScreen = false;
    int BoxHeight = 0;
    int ScreenHeight = 0;

private:
    void LookAndClose(int tries) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible() || box->buttons().isEmpty()) continue;
            QAbstractButton* ok = box->buttons().front();
            const QRect screen = box->screen()->availableGeometry();
            ScreenHeight = screen.height();
            BoxHeight = box->frameGeometry().height();
            OkOnScreen = screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()));
            ok->click();
            return;
        }
        if (tries > 0) {
            QTimer::singleShot(50, [this, tries] { LookAndClose(tries - 1); });
        } else if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    }
    TResponder& Script;
    TQtResponder Qt;
};

} // namespace

// A report that names every one of 300 QSOs with QSL_RCVD "R" stays on the screen: its list scrolls,
// and its "OK" can be clicked.
TEST_F(TAdifNamesRoadTest, LongReportStaysOnTheScreen) {
    std::string file;
    for (int i = 0; i < 300; ++i)
        file += Tag("CALL", "DL" + std::to_string(1 + i % 9) + "X" + std::to_string(i)) +
                Tag("QSO_DATE", "20240310") + Tag("TIME_ON", "1200") + Tag("QSL_RCVD", "R") + "<EOR>\n";
    WriteFile("r.adi", file);
    TRealReport real(Responder);
    TResponder* script = InstallResponder(&real);
    Import("r.adi", false);
    InstallResponder(script);
    ASSERT_EQ(real.Reports, 1);
    EXPECT_LE(real.BoxHeight, real.ScreenHeight);
    EXPECT_TRUE(real.OkOnScreen) << "box " << real.BoxHeight << " px high, screen " << real.ScreenHeight;
    EXPECT_EQ(ReadField(12).size(), 300u);
}
