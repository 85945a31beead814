// An import that does not run to its end through the main window's "Logbuchimport": killed in the
// middle of the transfer, the next start names it, removes its scratch files and finishes the
// logbook on the operator's yes; stopped with Esc, the transfer ends after the current QSO and says
// how many QSOs were stored; the reconciliation question closed with X is reported as skipped, not as
// an error. A "Datenabgleich" killed in its passes is named and finished at the next start as well.
#include "engine/isamfile.h"
#include "exchange/importwindow.h"
#include "exchange/unfinishedwork.h"
#include "tests/roads/road_fixture.h"
#include "tests/roads/installation.h"
#include "tests/roads/killed_child.h"
#include "tests/support/watchdog.h"
#include "tests/support/fulldisk_sweep.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr size_t FileUpdatePendingOffset = 4877;

// The QSO i of the file: calls, days and times that no two QSOs share.
TRoadQso FileQso(int i) {
    char date[32], time[32];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", 1 + i % 28, 1 + i / 28 % 12, 2001 + i / 336);
    std::snprintf(time, sizeof time, "%02d:%02d:00", i / 60 % 24, i % 60);
    return {"DL" + std::to_string(1 + i % 9) + "X" + std::to_string(i), date, time, "Op" + std::to_string(i)};
}

std::string AdifOf(int count) {
    auto tag = [](const char* name, const std::string& value) {
        return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value;
    };
    std::string text = "Logbuch\n<EOH>\n";
    for (int i = 0; i < count; ++i) {
        const TRoadQso q = FileQso(i);
        const std::string date = q.Date.substr(6, 4) + q.Date.substr(3, 2) + q.Date.substr(0, 2);
        const std::string time = q.Time.substr(0, 2) + q.Time.substr(3, 2) + q.Time.substr(6, 2);
        text += tag("CALL", q.Call) + tag("QSO_DATE", date) + tag("TIME_ON", time) + tag("MODE", "SSB") +
                tag("FREQ", "14.200") + tag("NAME", q.Name) + "<EOR>\n";
    }
    return text;
}

long FileSize(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? static_cast<long>(s.st_size) : -1;
}

class TImportInterruptRoadTest : public TRoadTest {
protected:
    void SetUp() override {
        LayOutInstallation(Dir.Path());
        TRoadTest::SetUp();
        if (HasFatalFailure()) return;
        // The logbook was reconciled before: only what the import brings is to be reconciled.
        WithLogbook([&] {
            reinterpret_cast<uint8_t*>(CurrentProject)[FileUpdatePendingOffset] = 0;
            WriteCurrentProject();
        });
    }

    // The project record's bytes of the logbook, read while the program does not run.
    std::vector<uint8_t> ProjectBytesOf(int32_t number) {
        std::vector<uint8_t> bytes;
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            ProjectFile->ReadFind(1, LongToKey5(number));
            if (DbShellStatus == 0) {
                const auto* p = reinterpret_cast<const uint8_t*>(CurrentProject);
                bytes.assign(p, p + ProjectFixedLength);
            }
            DbShellStatus = 0;
            CloseProjectFile();
        });
        return bytes;
    }

    // The program starts and, a moment later, its start window goes.
    void StartAndWaitForTheStartWindow() {
        StartProgram();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Main->UnfinishedWorkChecked; }, 20000));
        QApplication::processEvents();
    }

    // The import window with "ADIF-Datei", the file, its fields as they are, into the logbook worked in.
    void ScriptImportUntilTheTransfer(const std::string& file) {
        AnswerAdifImportStart(file);
        Responder.AnswerModal(mrOk);     // the field assignment, as the file names its fields
        Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
    }

    void OpenImportFromTheMenu() {
        Click(Main->MenueLogbuch);
        Click(Main->menueLogImport);
    }

    // Every QSO of the road's logbook: the seeded ones first, then the file's in its order.
    void ExpectLogbookHoldsTheFirst(const std::vector<TRoadQso>& seeded, int imported) {
        std::vector<TRoadQso> expected = seeded;
        for (int i = 0; i < imported; ++i)
            expected.push_back(FileQso(i));
        const std::vector<TRoadQso> back = ReadBackLogbook();
        ASSERT_EQ(back.size(), expected.size());
        for (size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(back[i], expected[i]) << i;
    }

    // This binary, run for the child's road alone on this data directory; killed once ready() holds.
    // False when the child ended before.
    bool RunChildUntil(const char* childTest, const std::function<bool()>& ready) {
        return RunRoadChildUntil(Dir.Path(), std::string("TRoadChildTest.") + childTest, ready);
    }

    // The reconciliation's question: the countries asked for, "Start".
    static void AnswerReconciliationQuestionWithCountries() {
        QWidget* question = WindowTitled("Datenabgleich");
        ASSERT_NE(question, nullptr);
        question->show();
        QApplication::processEvents();
        QCheckBox* dxcc = ChildWithText<QCheckBox>(question, "DXCC");
        ASSERT_NE(dxcc, nullptr);
        if (!dxcc->isChecked()) QTest::mouseClick(dxcc, Qt::LeftButton, Qt::NoModifier, QPoint(6, dxcc->height() / 2));
        QApplication::processEvents();
        EXPECT_TRUE(dxcc->isChecked());
        QPushButton* start = ChildWithText<QPushButton>(question, "Start");
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
        QApplication::processEvents();
        question->hide();
    }

    int ImportedCount(size_t seeded) {
        return static_cast<int>(ReadBackLogbook().size() - seeded);
    }

    // The child's road runs until its reconciliation has written the protocol for a moment.
    bool RunChildUntilTheReconciliationRuns(const char* childTest) {
        const std::string protocol = Dir.File("Abgleichprotokoll.txt");
        auto started = std::chrono::steady_clock::time_point{};
        return RunChildUntil(childTest, [&] {
            if (FileSize(protocol) < 0) return false;
            if (started == std::chrono::steady_clock::time_point{}) started = std::chrono::steady_clock::now();
            return std::chrono::steady_clock::now() - started > std::chrono::milliseconds(200);
        });
    }
};

// The program of a killed road: started by a road above on its data directory, it walks until the
// road kills it.
class TRoadChildTest : public TKilledRoadChild<TImportInterruptRoadTest> {
protected:
    void SetUp() override {
        TKilledRoadChild::SetUp();
        // Small write-behind buffers, so that the logbook grows while the QSOs go in.
        if (!IsSkipped()) SetEngineAppendBufferBytes(4096);
    }
};

} // namespace

TEST_F(TRoadChildTest, DISABLED_ImportsThroughTheWindowUntilKilled) {
    ScriptImportUntilTheTransfer(DataDirectory + "gross.adi");
    StartProgram();
    OpenImportFromTheMenu();
}

TEST_F(TRoadChildTest, DISABLED_ImportsAndReconcilesUntilKilled) {
    ScriptImportUntilTheTransfer(DataDirectory + "gross.adi");
    Responder.AnswerModal(mrOk); // the reconciliation's question, with its stored choices
    StartProgram();
    OpenImportFromTheMenu();
}

// Logbuch -> Datenabgleich, "Start" once on a full disk and, with room again, once more; the protocol
// of the first try goes, so that the road sees when the second run writes its own.
TEST_F(TRoadChildTest, DISABLED_ReconcilesOnAFullDiskThenAgainUntilKilled) {
    TNoteTaker notes;
    const auto start = [] {
        QWidget* window = WindowTitled("Quorvante - Datenabgleich");
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::processEvents();
        QPushButton* button = ChildWithText<QPushButton>(window, "Start");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    };
    StartProgram();
    {
        TDiskFullFrom disk(0);
        Responder.AnswerModal(mrOk, start);
        Click(Main->MenueLogbuch);
        Click(Main->menueLogDatenabgleich);
        ASSERT_TRUE(disk.Filled());
    }
    std::filesystem::remove(DataDirectory + "Abgleichprotokoll.txt");
    Responder.AnswerModal(mrOk, start);
    Click(Main->MenueLogbuch);
    Click(Main->menueLogDatenabgleich);
}

TEST_F(TRoadChildTest, DISABLED_ReconcilesThroughTheWindowUntilKilled) {
    Responder.AnswerModal(mrOk, [] {
        QWidget* window = WindowTitled("Quorvante - Datenabgleich");
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::processEvents();
        QPushButton* start = ChildWithText<QPushButton>(window, "Start");
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
    });
    StartProgram();
    Click(Main->MenueLogbuch);
    Click(Main->menueLogDatenabgleich);
}

TEST_F(TImportInterruptRoadTest, AKilledImportIsNamedAtTheNextStartItsScratchGoesAndTheLogbookIsFinished) {
    const std::vector<TRoadQso> seeded = {{"G4ABC", "03.02.2000", "12:00:00", "John"},
                                          {"OE1AA", "04.02.2000", "11:00:00", "Fritz"}};
    Seed(seeded);
    constexpr int Count = 6000;
    WriteFile("gross.adi", AdifOf(Count));
    const std::string logbook = Dir.File("LB300001.DAT");
    const long before = FileSize(logbook);

    // The operator's import in a program of its own, which dies in the middle of the transfer.
    ASSERT_TRUE(RunChildUntil("DISABLED_ImportsThroughTheWindowUntilKilled",
                              [&] { return FileSize(logbook) >= before + 60000; }))
        << "the import ended before it could be killed";
    ASSERT_TRUE(Exists("QSO00002.DAT") || Exists("LB300002.DAT")) << "the dead import left no scratch";

    // The next start: the question names the file and the logbook; the operator says yes, and in the
    // reconciliation's question asks for the countries.
    Responder.AnswerButton("&Ja");
    Responder.AnswerModal(mrOk, AnswerReconciliationQuestionWithCountries);
    Responder.AnswerButton("OK"); // the reconciliation's closing message
    StartAndWaitForTheStartWindow();
    EXPECT_TRUE(Responder.AllAnswered());
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find("Der Import der Datei \"" + Dir.File("gross.adi") + "\" in das Logbuch \"Funklog\""),
              std::string::npos)
        << texts[0];
    EXPECT_NE(texts[0].find("wurde nicht beendet"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("Datenabgleich"), std::string::npos) << texts[0];
    // How many QSOs of the file are in, and how the rest comes in.
    const std::string told = texts[0];
    EXPECT_NE(told.find("\"alle \xFC"
                        "berspringen\""),
              std::string::npos)
        << told;
    EndProgram();

    // The scratch of the dead import is gone, with its project; the logbook is no longer marked.
    for (const char* name : {"QSO00002.DAT", "QSO00002.IX", "LB300002.DAT", "LB300002.IX"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(ProjectBytesOf(2).empty());
    const std::vector<uint8_t> project = ProjectBytesOf(LogbookNumber);
    ASSERT_FALSE(project.empty());
    EXPECT_EQ(project[FileUpdatePendingOffset], 0);
    EXPECT_EQ(project[ProjectUnfinishedKindOffset], 0);

    // What the import had stored stays, in the file's order, after the QSOs logged before.
    const int imported = ImportedCount(seeded.size());
    EXPECT_GT(imported, 0);
    EXPECT_LT(imported, Count);
    EXPECT_NE(told.find(std::to_string(imported) + " von " + std::to_string(Count) +
                        " QSOs der Datei sind gespeichert"),
              std::string::npos)
        << told;
    ExpectLogbookHoldsTheFirst(seeded, imported);
#ifdef QV_GENERATES_prefixtable
    // Finished: the reconciliation gave every imported QSO its country.
    const std::vector<std::string> countries = ReadBackEach<std::string>([](std::string& dxcc) {
        GetQsoField(1, 3, 1, dxcc);
    });
    ASSERT_EQ(countries.size(), seeded.size() + static_cast<size_t>(imported));
    for (size_t i = seeded.size(); i < countries.size(); ++i)
        EXPECT_EQ(countries[i], "DL") << i;
#endif

    // A start after that has nothing to say.
    const size_t shown = Responder.Shown().size();
    StartAndWaitForTheStartWindow();
    EXPECT_EQ(Responder.Shown().size(), shown);
}

TEST_F(TImportInterruptRoadTest, EscEndsTheTransferAfterTheCurrentQsoAndASkippedReconciliationIsNoError) {
    constexpr int Count = 3000;
    // The QSO 40 of the file is in the logbook already: the duplicate question comes in the middle of
    // the transfer, and while it is up the operator presses Esc in the import window.
    const std::vector<TRoadQso> seeded = {FileQso(40)};
    Seed(seeded);
    WriteFile("gross.adi", AdifOf(Count));
    StartProgram();

    ScriptImportUntilTheTransfer(Dir.File("gross.adi"));
    Responder.AnswerModal(5, [] { // "hinzuf\xFCgen"
        QWidget* window = WindowTitled("Quorvante - Datenimport");
        ASSERT_NE(window, nullptr);
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    });
    Responder.AnswerButton("OK");   // how many QSOs were stored
    Responder.AnswerModal(mrCancel); // the reconciliation question closed with X
    Responder.AnswerButton("OK");   // the reconciliation was skipped
    OpenImportFromTheMenu();
    EXPECT_TRUE(Responder.AllAnswered());
    EndProgram();

    const int imported = ImportedCount(seeded.size());
    EXPECT_GT(imported, 40);
    EXPECT_LT(imported, Count) << "the transfer did not stop";
    std::vector<std::string> messages;
    for (const auto& shown : Responder.Shown())
        if (shown.Kind == "message" && shown.Buttons.size() == 1) messages.push_back(shown.Text);
    ASSERT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
    EXPECT_EQ(messages[0], "Der Import wurde angehalten.\r\n" + std::to_string(imported) +
                               " QSOs wurden gespeichert; der Rest der Datei wurde nicht \xFC"
                               "bernommen.");
    EXPECT_EQ(messages[1].rfind("Der Datenabgleich wurde \xFC"
                                "bersprungen (Logbuch 1).",
                                0),
              0u)
        << messages[1];
    EXPECT_NE(messages[1].find("Logbuch / Datenabgleich"), std::string::npos) << messages[1];
    for (const std::string& text : messages)
        EXPECT_EQ(text.find("Fehler"), std::string::npos) << text;

    // The seeded QSO, then the file's QSOs up to the stop, the duplicate added again at its place.
    std::vector<TRoadQso> expected = seeded;
    for (int i = 0; i < imported; ++i)
        expected.push_back(FileQso(i));
    EXPECT_EQ(ReadBackLogbook(), expected);
    // Skipped, the logbook keeps its mark for the next import's reconciliation; no unfinished work.
    const std::vector<uint8_t> project = ProjectBytesOf(LogbookNumber);
    ASSERT_FALSE(project.empty());
    EXPECT_NE(project[FileUpdatePendingOffset], 0);
    EXPECT_EQ(project[ProjectUnfinishedKindOffset], 0);
}

// The operator opens the import before the start has looked for unfinished work (a moment after the
// start window): the look moves the logbooks an import works on, so it waits until the window closes.
TEST_F(TImportInterruptRoadTest, TheStartLooksForUnfinishedWorkOnlyOnceTheImportWindowIsClosed) {
    StartProgram();
    bool checkedWhileOpen = true;
    Responder.AnswerModal(mrCancel, [&] {
        QTest::qWait(2500); // past the start window's moment
        checkedWhileOpen = Main->UnfinishedWorkChecked;
    });
    OpenImportFromTheMenu();
    EXPECT_TRUE(Responder.AllAnswered());
    EXPECT_FALSE(checkedWhileOpen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Main->UnfinishedWorkChecked; }, 20000));
    EndProgram();
}

TEST_F(TImportInterruptRoadTest, AKilledDatenabgleichIsNamedAtTheNextStartAndTheLogbookIsFinished) {
    constexpr int Count = 6000;
    std::vector<TRoadQso> logged;
    for (int i = 0; i < Count; ++i)
        logged.push_back(FileQso(i));
    Seed(logged);
    // Logbuch -> Datenabgleich in a program of its own, killed while its passes run.
    ASSERT_TRUE(RunChildUntilTheReconciliationRuns("DISABLED_ReconcilesThroughTheWindowUntilKilled"))
        << "the reconciliation ended before it could be killed";

    Responder.AnswerButton("&Ja");
    Responder.AnswerModal(mrOk, AnswerReconciliationQuestionWithCountries);
    Responder.AnswerButton("OK"); // the reconciliation's closing message
    StartAndWaitForTheStartWindow();
    EXPECT_TRUE(Responder.AllAnswered());
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].rfind("Der Datenabgleich des Logbuchs \"Funklog\" (LB300001.DAT, Nr. 1) wurde nicht "
                             "beendet.",
                             0),
              0u)
        << texts[0];
    EndProgram();
    const std::vector<uint8_t> project = ProjectBytesOf(LogbookNumber);
    ASSERT_FALSE(project.empty());
    EXPECT_EQ(project[ProjectUnfinishedKindOffset], 0);
    EXPECT_EQ(ReadBackLogbook(), logged);
#ifdef QV_GENERATES_prefixtable
    const std::vector<std::string> countries = ReadBackEach<std::string>([](std::string& dxcc) {
        GetQsoField(1, 3, 1, dxcc);
    });
    for (size_t i = 0; i < countries.size(); ++i)
        EXPECT_EQ(countries[i], "DL") << i;
#endif
}

// The import came to its end and the reconciliation after it was killed: the next start names the
// reconciliation, not the import, and says that every QSO is in.
TEST_F(TImportInterruptRoadTest, AReconciliationKilledAfterAnImportIsNamedAsTheReconciliation) {
    const std::vector<TRoadQso> seeded = {{"G4ABC", "03.02.2000", "12:00:00", "John"}};
    Seed(seeded);
    constexpr int Count = 6000;
    WriteFile("gross.adi", AdifOf(Count));
    ASSERT_TRUE(RunChildUntilTheReconciliationRuns("DISABLED_ImportsAndReconcilesUntilKilled"))
        << "the reconciliation ended before it could be killed";

    Responder.AnswerButton("&Ja");
    Responder.AnswerModal(mrOk); // the reconciliation's question, with its stored choices
    Responder.AnswerButton("OK"); // the reconciliation's closing message
    StartAndWaitForTheStartWindow();
    EXPECT_TRUE(Responder.AllAnswered());
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].rfind("Der Import der Datei \"" + Dir.File("gross.adi") +
                                 "\" in das Logbuch \"Funklog\" (LB300001.DAT, Nr. 1) ist beendet, alle QSOs "
                                 "sind gespeichert; der Datenabgleich danach wurde nicht beendet.",
                             0),
              0u)
        << texts[0];
    EndProgram();
    const std::vector<uint8_t> project = ProjectBytesOf(LogbookNumber);
    ASSERT_FALSE(project.empty());
    EXPECT_EQ(project[ProjectUnfinishedKindOffset], 0);
    ExpectLogbookHoldsTheFirst(seeded, Count);
}

namespace {

// Presses Esc in the import window at the first moment its reading is under way: a call that puts
// itself back into the queue until the progress label shows the reading, then posts the key. The key
// is handled at the next moment the reader lets the window's messages through.
void EscOnceTheReadingShows(int left = 1000000) {
    QMetaObject::invokeMethod(
        qApp,
        [left] {
            QWidget* window = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == "Quorvante - Datenimport") window = w;
            bool reading = false;
            if (window != nullptr)
                for (QLabel* label : window->findChildren<QLabel*>())
                    reading = reading || label->text() == "Einlesen Logbuch";
            if (!reading) {
                if (left > 0) EscOnceTheReadingShows(left - 1);
                return;
            }
            QCoreApplication::postEvent(window,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(window,
                                        new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        },
        Qt::QueuedConnection);
}

} // namespace

// Esc while the reader is inside one record that names a hundred thousand fields: the import stops
// there, with no field assignment, no report and no question after it, and says that nothing was
// stored; the logbook keeps what it held.
TEST_F(TImportInterruptRoadTest, EscWithinARecordOfAHundredThousandFieldsStopsTheReadingThere) {
    const std::vector<TRoadQso> seeded = {FileQso(0)};
    Seed(seeded);
    std::string text = "Hostile\n<EOH>\n<CALL:5>F5XYZ<QSO_DATE:8>20240310<TIME_ON:6>081500";
    for (int i = 0; i < 100000; ++i)
        text += "<X" + std::to_string(i) + ":1>x";
    text += "<EOR>\n";
    WriteFile("felder.adi", text);
    StartProgram();

    AnswerAdifImportStart(Dir.File("felder.adi"));
    Responder.AnswerButton("OK"); // the import was stopped
    EscOnceTheReadingShows();
    {
        TWatchdog watch(std::chrono::seconds(300), "the import stopped within a long record");
        OpenImportFromTheMenu();
    }
    EXPECT_TRUE(Responder.AllAnswered());
    EndProgram();

    std::vector<std::string> messages;
    for (const auto& shown : Responder.Shown())
        if (shown.Kind == "message") messages.push_back(shown.Text);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Der Import wurde angehalten.\r\n0 QSOs wurden gespeichert; der "
                                        "Rest der Datei wurde nicht \xFC"
                                        "bernommen."}));
    EXPECT_EQ(ReadBackLogbook(), seeded);
}

// The first "Start" of the Datenabgleich meets a full disk, the second one, with room again, dies in
// its passes: the next start names the unfinished reconciliation all the same.
TEST_F(TImportInterruptRoadTest, AReconciliationKilledAfterOneOnAFullDiskIsNamedAtTheNextStart) {
    constexpr int Count = 6000;
    std::vector<TRoadQso> logged;
    for (int i = 0; i < Count; ++i)
        logged.push_back(FileQso(i));
    Seed(logged);
    ASSERT_TRUE(RunChildUntilTheReconciliationRuns("DISABLED_ReconcilesOnAFullDiskThenAgainUntilKilled"))
        << "the reconciliation ended before it could be killed";

    Responder.AnswerButton("&Ja");
    Responder.AnswerModal(mrOk, AnswerReconciliationQuestionWithCountries);
    Responder.AnswerButton("OK"); // the reconciliation's closing message
    StartAndWaitForTheStartWindow();
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_FALSE(texts.empty()) << "the killed reconciliation was not named";
    EXPECT_EQ(texts[0].rfind("Der Datenabgleich des Logbuchs \"Funklog\" (LB300001.DAT, Nr. 1) wurde nicht "
                             "beendet.",
                             0),
              0u)
        << texts[0];
    EndProgram();
    EXPECT_EQ(ProjectBytesOf(LogbookNumber)[ProjectUnfinishedKindOffset], 0);
    EXPECT_EQ(ReadBackLogbook(), logged);
}
