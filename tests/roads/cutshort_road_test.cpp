// Work on files that does not run to its end must never look whole. "alle Daten in ein anderes
// Verzeichnis kopieren" killed in the middle: the next start names the cut backup and gives the folder
// its earlier backup back, and a restore from a cut folder, or from one without the project file, is
// refused while the present data stay. An export killed in the middle leaves nothing under the file's
// name, and its scratch file goes at the next start. An autobackup killed in the middle is named at the
// next start, which removes its scratch copy. The autobackup at the program's end on a full disk says
// so with its folder, keeps the earlier copies, leaves no scratch copy and asks whether to end anyway.
#include "core/responder.h"
#include "core/settings.h"
#include "engine/diskroom.h"
#include "exchange/backupwindow.h"
#include "platform/os/osfile.h"
#include "tests/roads/click_text.h"
#include "tests/roads/installation.h"
#include "tests/roads/killed_child.h"
#include "tests/roads/road_fixture.h"
#include "tests/support/fulldisk_sweep.h"

#include <QAbstractButton>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Every regular file of dir (not below it) with its bytes.
std::map<std::string, std::string> FilesOf(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& f : fs::directory_iterator(dir)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        files[f.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The operator's data files of dir (no logs, caches or "~" copies).
std::map<std::string, std::string> KeptFilesOf(const std::string& dir) {
    std::map<std::string, std::string> files = FilesOf(dir);
    std::erase_if(files, [](const auto& f) { return DataFileKind(f.first) != TDataFileKind::OwnData; });
    return files;
}

int LinesOf(const std::string& path) {
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

long SizeOf(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? static_cast<long>(s.st_size) : -1;
}

bool Mentions(const std::vector<std::string>& texts, const std::string& what) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(what) != std::string::npos; });
}

std::vector<TRoadQso> ManyQsos(int count, int from = 0) {
    std::vector<TRoadQso> qsos;
    for (int i = from; i < from + count; ++i) {
        char date[32], time[32];
        std::snprintf(date, sizeof date, "%02d.%02d.%04d", 1 + i % 28, 1 + i / 28 % 12, 2001 + i / 336);
        std::snprintf(time, sizeof time, "%02d:%02d:00", i / 60 % 24, i % 60);
        qsos.push_back({"DL" + std::to_string(1 + i % 9) + "Q" + std::to_string(i), date, time,
                        "Name" + std::to_string(i)});
    }
    return qsos;
}

// Each write into a folder takes a moment, as on a slow stick, so that a kill finds the work under way.
void SlowWritesUnder(const std::string& folder, int milliseconds) {
    OsSetFaultHook([folder, milliseconds](TOsCall call, int32_t, const std::string& path) -> uint32_t {
        if (call == TOsCall::Write && path.rfind(folder, 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return 0;
    });
}

// The operator at the program's end: "Nein" to ending anyway, "Ja" to every other question; the texts
// of the questions are kept.
class TEndAnswers final : public TResponder {
public:
    TEndAnswers() : Previous(InstallResponder(this)) {}
    ~TEndAnswers() override { InstallResponder(Previous); }
    TEndAnswers(const TEndAnswers&) = delete;
    TEndAnswers& operator=(const TEndAnswers&) = delete;
    int Message(const TMessageRequest& request) override {
        Texts.push_back(request.Text);
        const std::string wanted = request.Text.find("trotzdem beenden?") != std::string::npos ? "&Nein" : "&Ja";
        for (size_t i = 0; i < request.Buttons.size(); ++i)
            if (request.Buttons[i] == wanted) return static_cast<int>(i);
        return 0;
    }
    int Modal(const TModalRequest& request) override { return Previous->Modal(request); }
    bool FileDialog(const TFileDialogRequest& request, std::string& fileName) override {
        return Previous->FileDialog(request, fileName);
    }
    std::vector<std::string> Texts;

private:
    TResponder* Previous;
};

class TCutShortRoadTest : public TRoadTest {
protected:
    void SetUp() override {
        LayOutInstallation(Dir.Path());
        TRoadTest::SetUp();
    }

    // Extras -> Datensicherung, the way, the directory copy into or from dir; the answers to the
    // restore's question and to the message that follows are given, the texts shown are kept.
    void CopyAllData(bool backup, const std::string& dir) {
        const std::string way = backup ? "Daten sichern (Disketten, CD oder Verzeichnis)"
                                       : "Gesicherte Daten zur\xFC"
                                         "ckladen";
        const std::string copy = backup ? "alle Daten in ein anderes Verzeichnis kopieren"
                                        : "alle Daten aus einem anderen Verzeichnis kopieren";
        Responder.AnswerModal(mrOk, [=, this] {
            QWidget* choice = WindowTitled("Datensicherung");
            ASSERT_NE(choice, nullptr);
            choice->show();
            QApplication::processEvents();
            Responder.AnswerModal(mrOk, [=, this] {
                QWidget* window = WindowTitled("Quorvante - Datensicherung");
                ASSERT_NE(window, nullptr);
                window->show();
                QApplication::processEvents();
                if (!backup) Responder.AnswerButton("&Nein"); // "Diese Funktion abbrechen?"
                Responder.AnswerModal(mrOk, [dir] { TSelectDirectoryDialog::Active->Directory = dir; });
                Responder.AnswerButton("OK"); // the end message, or why nothing was read
                ClickText(window, copy);
                window->hide();
            });
            ClickText(choice, way);
            choice->hide();
        });
        Click(Main->MenueExtras);
        Click(Main->menueExtrasBackup);
    }

    // The export window of the logbook list, started as the operator does.
    void ExportThroughTheWindow() {
        Responder.AnswerModal(mrOk, [] {
            QWidget* window = WindowTitled("Datenexport");
            ASSERT_NE(window, nullptr);
            window->show();
            QApplication::processEvents();
            ClickText(window, "Export starten");
            window->hide();
        });
        Click(Main->MenueLogOeffnen);
        Click(Main->btnLogbuchExport);
    }

    static std::string StickOf(const std::string& dataDir) {
        std::ifstream in(dataDir + "stick.txt");
        std::string stick;
        std::getline(in, stick);
        return stick;
    }
};

// The program of a killed road: started by a road below on its data directory, it walks until the
// road kills it.
class TCutShortChildTest : public TKilledRoadChild<TCutShortRoadTest> {};

} // namespace

TEST_F(TCutShortChildTest, DISABLED_BacksUpUntilKilled) {
    const std::string stick = StickOf(DataDirectory);
    StartProgram();
    SlowWritesUnder(stick, 30);
    CopyAllData(true, stick);
}

// The program's end with the autobackup onto the stick, answered "Ja", each write onto the stick slow.
TEST_F(TCutShortChildTest, DISABLED_AutobacksUpUntilKilled) {
    const std::string stick = StickOf(DataDirectory);
    TEndAnswers answers;
    StartProgram();
    AutobackupOption = true;
    AutobackupNoQuestionOption = false;
    AutobackupPath = stick;
    StartSoundOption = false;
    StartCwOption = false;
    SlowWritesUnder(stick, 30);
    Click(Main->MenueBeenden);
}

TEST_F(TCutShortChildTest, DISABLED_ExportsUntilKilled) {
    const std::string stick = StickOf(DataDirectory);
    StartProgram();
    SlowWritesUnder(stick, 150);
    ExportThroughTheWindow();
}

// The backup killed in the middle leaves a folder that is no backup: a restore from it is refused and
// changes nothing, the next start names it and gives the folder the earlier backup back, and that
// earlier backup restores as it did.
TEST_F(TCutShortRoadTest, AKilledBackupIsNamedAtTheNextStartAndNeverRestored) {
    const std::vector<TRoadQso> saved = ManyQsos(20);
    Seed(saved);
    TTempDir stickDir, cutCopy;
    const std::string stick = stickDir.Path().substr(0, stickDir.Path().size() - 1);
    StartProgram();
    CopyAllData(true, stick);
    EXPECT_TRUE(Responder.AllAnswered());
    EXPECT_EQ(Responder.Texts().back(), "Sichern der Dateien beendet.");
    EndProgram();
    const std::map<std::string, std::string> earlierBackup = FilesOf(stickDir.Path());
    ASSERT_TRUE(earlierBackup.count("QV3PRO.DAT") != 0);
    // A few more QSOs: the earlier backup's files are not much smaller than the present ones.
    const std::vector<TRoadQso> more = ManyQsos(5, 20);
    Seed(more);
    std::vector<TRoadQso> all = saved;
    all.insert(all.end(), more.begin(), more.end());
    WriteFile("stick.txt", stick + "\n");

    const std::string mark = stickDir.File(BackupMarkName);
    ASSERT_TRUE(RunRoadChildUntil(Dir.Path(), "TCutShortChildTest.DISABLED_BacksUpUntilKilled",
                                  [&] { return LinesOf(mark) >= 6; }))
        << "the backup ended before it could be killed";
    // What the kill left on the stick, as a folder taken to another computer.
    for (const auto& [name, bytes] : FilesOf(stickDir.Path())) {
        std::ofstream out(cutCopy.File(name), std::ios::binary);
        out << bytes;
    }
    TTempDir noProject;
    for (const auto& [name, bytes] : earlierBackup)
        if (name != "QV3PRO.DAT") {
            std::ofstream out(noProject.File(name), std::ios::binary);
            out << bytes;
        }

    // The next start names the cut backup before anything else.
    Responder.AnswerButton("OK");
    StartProgram();
    EXPECT_TRUE(Responder.AllAnswered());
    ASSERT_FALSE(Responder.Texts().empty());
    EXPECT_EQ(Responder.Texts().back().rfind("Die Datensicherung nach " + stick + "/ wurde nicht beendet.", 0), 0u)
        << Responder.Texts().back();
    EXPECT_TRUE(Mentions(Responder.Texts(), "Im Backup-Verzeichnis liegen wieder die Dateien der vorigen Sicherung."));
    EndProgram();
    EXPECT_EQ(FilesOf(stickDir.Path()), earlierBackup) << "the stick holds a mix of two backups";
    EXPECT_EQ(ReadBackLogbook(), all);

    // A restore from a folder that is no whole backup is refused, and the logbooks stay as they are.
    const auto logbooks = [&] {
        std::map<std::string, std::string> files = KeptFilesOf(Dir.Path());
        std::erase_if(files, [](const auto& f) { return f.first.rfind("LB3", 0) != 0 && f.first.rfind("QV3PRO", 0) != 0; });
        return files;
    };
    const std::map<std::string, std::string> present = logbooks();
    struct TCase {
        std::string Folder, Why;
    } cases[] = {
        {cutCopy.Path().substr(0, cutCopy.Path().size() - 1), "die Datensicherung dorthin wurde nicht beendet"},
        {noProject.Path().substr(0, noProject.Path().size() - 1), "die Projektdatei QV3PRO.DAT fehlt"},
    };
    for (const TCase& c : cases) {
        const size_t before = Responder.Texts().size();
        StartProgram();
        CopyAllData(false, c.Folder);
        EXPECT_TRUE(Responder.AllAnswered()) << c.Folder;
        EndProgram();
        const std::vector<std::string> texts = Responder.Texts();
        const std::vector<std::string> said(texts.begin() + static_cast<long>(before), texts.end());
        EXPECT_TRUE(Mentions(said, "enth\xE4lt keine vollst\xE4ndige Datensicherung: " + c.Why))
            << ::testing::PrintToString(said);
        EXPECT_FALSE(Mentions(said, "Einlesen der Dateien beendet")) << c.Folder;
        EXPECT_EQ(logbooks(), present) << c.Folder;
        EXPECT_EQ(ReadBackLogbook(), all) << c.Folder;
    }

    // The earlier backup, whole again, restores as before.
    StartProgram();
    CopyAllData(false, stick);
    EXPECT_TRUE(Responder.AllAnswered());
    EXPECT_EQ(Responder.Texts().back(), "Einlesen der Dateien beendet");
    EndProgram();
    EXPECT_EQ(ReadBackLogbook(), saved);
}

// An export killed while it writes: nothing lies under the chosen name, neither a new file nor one
// that replaced the earlier export, and the next start removes the cut scratch file beside it, which
// would look like a smaller export. Files of the folder that merely end in "~" (a restore's kept
// file, an editor's copy) stay.
TEST_F(TCutShortRoadTest, AKilledExportLeavesNothingUnderItsName) {
    const std::vector<TRoadQso> logged = ManyQsos(1500);
    Seed(logged);
    TTempDir stickDir;
    const std::string stick = stickDir.Path();
    WriteFile("stick.txt", stick + "\n");
    const std::string earlier = "ADIF vom letzten Mal\r\n<EOH>\r\n<CALL:5>DL1AA<EOR>\r\n";
    for (const bool replacing : {false, true}) {
        for (const fs::directory_entry& f : fs::directory_iterator(stick))
            fs::remove(f.path());
        const std::string exportFile = stick + "log.adi";
        const std::map<std::string, std::string> others = {{"log.ad~", "kept by a restore"},
                                                           {"notes.txt~", "an editor's copy"}};
        for (const auto& [name, bytes] : others) {
            std::ofstream out(stick + name, std::ios::binary);
            out << bytes;
        }
        if (replacing) {
            std::ofstream out(exportFile, std::ios::binary);
            out << earlier;
        }
        WithLogbook([&] { RememberAdifExport(exportFile); });
        // Killed once the export has written its first blocks.
        ASSERT_TRUE(RunRoadChildUntil(Dir.Path(), "TCutShortChildTest.DISABLED_ExportsUntilKilled", [&] {
            for (const fs::directory_entry& f : fs::directory_iterator(stick))
                if (f.path().string() != exportFile || !replacing)
                    if (SizeOf(f.path().string()) >= 65536) return true;
            return false;
        })) << "the export ended before it could be killed";
        if (replacing) {
            std::ifstream in(exportFile, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier)
                << "the earlier export was replaced by a cut one";
        } else {
            EXPECT_FALSE(fs::exists(exportFile)) << "a cut export lies under the chosen name";
        }
        ASSERT_TRUE(fs::exists(exportFile + "~")) << "the kill left no scratch file";
        StartProgram();
        EXPECT_TRUE(Responder.AllAnswered());
        EndProgram();
        EXPECT_FALSE(fs::exists(exportFile + "~")) << "the cut scratch file is still there";
        for (const auto& [name, bytes] : others) {
            std::ifstream in(stick + name, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << name;
        }
        EXPECT_EQ(ReadBackLogbook(), logged);
    }
}

// The autobackup at the program's end killed while it copies the logbook: the next start names it with
// its folder and removes the cut ".BU$" copy, and the earlier copies on the stick stay as they were.
TEST_F(TCutShortRoadTest, AKilledAutobackupIsNamedAtTheNextStartAndLeavesNoScratchCopy) {
    const std::vector<TRoadQso> logged = ManyQsos(1500);
    Seed(logged);
    ASSERT_GT(SizeOf(Dir.File("LB300001.DAT")), 120000);
    TTempDir stickDir;
    const std::string stick = stickDir.Path();
    WriteFile("stick.txt", stick + "\n");
    const std::map<std::string, std::string> earlier = {{"LB300001.BUP", "the earlier copy"},
                                                        {"QVCNOTE.BUP", "earlier notes"}};
    for (const auto& [name, bytes] : earlier) {
        std::ofstream out(stick + name, std::ios::binary);
        out << bytes;
    }
    const std::string scratch = stick + "LB300001.BU$";
    ASSERT_TRUE(RunRoadChildUntil(Dir.Path(), "TCutShortChildTest.DISABLED_AutobacksUpUntilKilled", [&] {
        return SizeOf(scratch) >= 30000;
    })) << "the autobackup ended before it could be killed";
    ASSERT_TRUE(fs::exists(scratch));

    Responder.AnswerButton("OK");
    StartProgram();
    EXPECT_TRUE(Responder.AllAnswered());
    ASSERT_FALSE(Responder.Texts().empty());
    EXPECT_EQ(Responder.Texts().back().rfind("Das Autobackup nach " + stick + " wurde nicht beendet.", 0), 0u)
        << Responder.Texts().back();
    EndProgram();
    EXPECT_FALSE(fs::exists(scratch)) << "the cut copy is still there";
    EXPECT_EQ(FilesOf(stick), earlier);
    EXPECT_EQ(ReadBackLogbook(), logged);

    // Named once: the start after that says nothing of it.
    StartProgram();
    EXPECT_TRUE(Responder.AllAnswered());
    EndProgram();
}

// The program's end with the autobackup on, onto a stick whose disk fills at each write in turn: the
// failure is said with the stick's folder, the operator is asked whether to end anyway ("Nein" keeps
// the program running with its logbook), every copy on the stick is the earlier one or a whole new
// one, and no scratch copy is left.
TEST_F(TCutShortRoadTest, AFailedAutobackupAtTheEndIsSaidKeepsTheEarlierCopiesAndAsks) {
    Seed(ManyQsos(40));
    WriteFile("QVCNOTE.DAT", std::string(3000, 'n'));
    TTempDir stickDir;
    const std::string stick = stickDir.Path();
    const std::string savedPath = AutobackupPath;
    // Beenden, "Quorvante beenden?" and "Autobackup durchführen?" answered with "Ja".
    const auto endProgram = [&] {
        StartProgram();
        AutobackupOption = true;
        AutobackupNoQuestionOption = false;
        AutobackupPath = stick;
        StartSoundOption = false;
        StartCwOption = false;
        Click(Main->MenueBeenden);
    };
    // An earlier autobackup, then more QSOs.
    {
        TEndAnswers answers;
        endProgram();
        EXPECT_EQ(answers.Texts, (std::vector<std::string>{"Quorvante beenden?", "Autobackup durchf\xFChren?"}));
    }
    EndProgram();
    const std::map<std::string, std::string> earlier = FilesOf(stick);
    ASSERT_TRUE(earlier.count("LB300001.BUP") != 0);
    Seed(ManyQsos(40, 40));
    const std::vector<TRoadQso> all = ReadBackLogbook();
    const std::map<std::string, std::string> data = FilesOf(Dir.Path());

    const int filled = SweepFullDisk(
        [&](int k) {
            for (const fs::directory_entry& f : fs::directory_iterator(stick))
                fs::remove(f.path());
            for (const auto& [name, bytes] : earlier) {
                std::ofstream out(stick + name, std::ios::binary);
                out << bytes;
            }
            bool full = false;
            {
                TEndAnswers answers;
                TDiskFullFrom disk(k, stick);
                TNoteTaker notes;
                endProgram();
                full = disk.Filled();
                if (full) {
                    EXPECT_TRUE(Mentions(notes.Notes, NoRoomOnDiskText(stick))) << k << ": " << notes.Joined();
                    EXPECT_TRUE(Mentions(notes.Notes, "Autobackup")) << notes.Joined();
                    EXPECT_TRUE(Mentions(answers.Texts, "Quorvante trotzdem beenden?")) << k;
                    EXPECT_TRUE(Main->Visible()) << k << ": the program ended";
                    EXPECT_TRUE(Main->DatabasesOpen) << k;
                } else {
                    EXPECT_TRUE(notes.Notes.empty()) << notes.Joined();
                }
            }
            EndProgram();
            for (const auto& [name, bytes] : FilesOf(stick)) {
                EXPECT_EQ(name.find(".BU$"), std::string::npos) << k << " left " << name;
                const auto before = earlier.find(name);
                const std::string base = name.substr(0, name.find('.'));
                const auto now = data.find(base + ".DAT");
                const bool earlierCopy = before != earlier.end() && before->second == bytes;
                const bool wholeCopy = now != data.end() && now->second == bytes;
                EXPECT_TRUE(earlierCopy || wholeCopy) << k << ": " << name << " is neither copy";
            }
            for (const auto& [name, bytes] : earlier)
                EXPECT_TRUE(fs::exists(stick + name)) << k << ": " << name << " went";
            EXPECT_EQ(ReadBackLogbook(), all) << k;
            return full;
        },
        400, 0, 2);
    AutobackupPath = savedPath;
    EXPECT_GT(filled, 0) << "the autobackup never met the full disk";
}
