// The import of an ADIF file through the main window's "Logbuchimport" adds the QSOs to the logbook
// the operator works in, and that logbook is still the current one once the import is done.
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "exchange/logbuchfrage.h"
#include "tests/roads/road_fixture.h"
#include "tests/support/watchdog.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

// The project record's mark for the import's reconciliation and statistics rebuild.
constexpr size_t FileUpdatePendingOffset = 4877;

class TImportRoadTest : public TRoadTest {
protected:
    void SetUp() override {
        TRoadTest::SetUp();
        if (HasFatalFailure()) return;
        Other = LogbookNumber;
        // A second logbook, after the first in the list, is the one the operator works in.
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            LogbookNumber = AddProject("Portabel", "LB300002.DAT");
            // Both were reconciled before: only what the import touches is reconciled now.
            for (int32_t number : {Other, LogbookNumber}) {
                ProjectFile->ReadFind(1, LongToKey5(number));
                ASSERT_EQ(DbShellStatus, 0);
                reinterpret_cast<uint8_t*>(CurrentProject)[FileUpdatePendingOffset] = 0;
                WriteCurrentProject();
            }
            CloseProjectFile();
            ASSERT_TRUE(OpenSetupFile());
            SetupFile->ReadFirst(1);
            ASSERT_EQ(DbShellStatus, 0);
            SetupBuffer->CurrentLogbookNumber = LogbookNumber;
            SetupFile->UpdateRecord();
            CloseSetupFile();
        });
    }

    // The QSOs of another logbook than the fixture's, read back the same way.
    std::vector<TRoadQso> ReadBackLogbookNumber(int32_t number) {
        const int32_t kept = LogbookNumber;
        LogbookNumber = number;
        std::vector<TRoadQso> qsos = ReadBackLogbook();
        LogbookNumber = kept;
        return qsos;
    }

    // The current logbook as the program stored it for its next start.
    int32_t StoredCurrentLogbook() {
        int32_t number = -1;
        Prepare([&] {
            ASSERT_TRUE(OpenSetupFile());
            SetupFile->ReadFirst(1);
            if (DbShellStatus == 0) number = SetupBuffer->CurrentLogbookNumber;
            CloseSetupFile();
        });
        return number;
    }

    int32_t Other = 0;
};

} // namespace

TEST_F(TImportRoadTest, AdifImportLandsInTheCurrentLogbookWhichStaysCurrent) {
    const std::vector<TRoadQso> other = {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"},
                                         {"OE1AA", "02.02.2024", "11:00:00", "Fritz"}};
    const std::vector<TRoadQso> own = {{"G4ABC", "03.02.2024", "12:00:00", "John"}};
    const int32_t worked = LogbookNumber;
    LogbookNumber = Other;
    Seed(other);
    LogbookNumber = worked;
    Seed(own);
    WriteFile("urlaub.adi", "ADIF export\n<EOH>\n"
                            "<CALL:5>F5XYZ<QSO_DATE:8>20240310<TIME_ON:6>081500<MODE:2>CW<FREQ:6>14.025"
                            "<NAME:6>Pierre<EOR>\n"
                            "<CALL:6>SP9ABC<QSO_DATE:8>20240311<TIME_ON:6>193000<MODE:3>SSB<FREQ:5>7.150"
                            "<NAME:5>Jerzy<EOR>\n");
    StartProgram();
    ASSERT_EQ(Main->lAktLogbuch.Caption(), "akt.Log:Portabel");

    bool choiceShown = false;
    AnswerAdifImportStart(Dir.File("urlaub.adi"));
    Responder.AnswerModal(mrOk);     // the field assignment, as the file names its fields
    Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
    Responder.AnswerModal(mrOk);     // the reconciliation's question, with its stored choices
    // The logbook choice at the end: OK as it opens.
    Responder.AnswerModal(mrOk, [&] {
        ASSERT_NE(TLogbuchwahl::Active, nullptr);
        TLogbuchwahl& choice = *TLogbuchwahl::Active;
        choice.Show();
        QApplication::processEvents();
        const int chosen = choice.ListBox1.ItemIndex();
        ASSERT_GE(chosen, 0);
        EXPECT_EQ(choice.ListBox1.Items()[static_cast<size_t>(chosen)], "Portabel  (LB300002.DAT)");
        choiceShown = true;
        Click(choice.btnok);
    });
    Click(Main->MenueLogbuch);
    Click(Main->menueLogImport);
    EXPECT_TRUE(choiceShown);
    EXPECT_TRUE(Responder.AllAnswered());
    EXPECT_EQ(Main->lAktLogbuch.Caption(), "akt.Log:Portabel");

    const std::vector<TRoadQso> expected = {{"G4ABC", "03.02.2024", "12:00:00", "John"},
                                            {"F5XYZ", "10.03.2024", "08:15:00", "Pierre"},
                                            {"SP9ABC", "11.03.2024", "19:30:00", "Jerzy"}};
    EXPECT_EQ(ReadBackLogbook(), expected);
    EXPECT_EQ(ReadBackLogbookNumber(Other), other);
    EXPECT_EQ(StoredCurrentLogbook(), worked);
}

// A file whose first QSO names a hundred thousand fields of its own (a damaged or hostile export): the
// import reads it through the window, the QSOs arrive, and the report names the first fields and
// counts the rest rather than filling the screen.
TEST_F(TImportRoadTest, AFileNamingAHundredThousandFieldsIsImportedWithAShortReport) {
    constexpr int Names = 100000;
    std::string text = "Hostile\n<EOH>\n<CALL:5>F5XYZ<QSO_DATE:8>20240310<TIME_ON:6>081500<NAME:6>Pierre";
    for (int i = 0; i < Names; ++i)
        text += "<X" + std::to_string(i) + ":1>x";
    text += "<EOR>\n<CALL:6>SP9ABC<QSO_DATE:8>20240311<TIME_ON:6>193000<NAME:5>Jerzy<EOR>\n";
    WriteFile("felder.adi", text);
    StartProgram();

    AnswerAdifImportStart(Dir.File("felder.adi"));
    Responder.AnswerModal(mrOk);     // the field assignment, as the file names its fields
    Responder.AnswerButton("OK");    // what was not taken
    Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
    Responder.AnswerModal(mrOk);     // the reconciliation's question, with its stored choices
    Responder.AnswerModal(mrOk);     // the logbook choice at the end
    {
        TWatchdog watch(std::chrono::seconds(300), "the import of a file naming 100000 fields");
        Click(Main->MenueLogbuch);
        Click(Main->menueLogImport);
    }
    EXPECT_TRUE(Responder.AllAnswered());
    std::string report;
    for (const std::string& shown : Responder.Texts())
        if (shown.find("Nicht \xFC"
                       "bernommene Felder") != std::string::npos)
            report = shown;
    ASSERT_FALSE(report.empty());
    EXPECT_LT(report.size(), 10000u);
    EXPECT_NE(report.find("X0 (1), X1 (1), X2 (1)"), std::string::npos) << report.substr(0, 400);
    EXPECT_NE(report.find(" und " + std::to_string(Names - 200) + " weitere."), std::string::npos)
        << report.substr(report.size() - std::min<size_t>(report.size(), 400));
    const std::vector<TRoadQso> expected = {{"F5XYZ", "10.03.2024", "08:15:00", "Pierre"},
                                            {"SP9ABC", "11.03.2024", "19:30:00", "Jerzy"}};
    EXPECT_EQ(ReadBackLogbook(), expected);
}
