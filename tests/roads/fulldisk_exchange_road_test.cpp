// The exchange roads on a disk that has no room left: an ADIF import (while it reads the file and
// while it transfers the QSOs), the data reconciliation and its undo, the export to a full stick, and
// the directory backup and restore. For a spread of k, the k-th write of the road's files fails with
// "no room"; each run must leave the program alive, say that the disk is full and name its folder,
// keep everything stored before, and never end with a message that claims success.
#include "exchange/backupwindow.h"
#include "platform/os/osfile.h"
#include "exchange/logbuchfrage.h"
#include "platform/vcl/stdctrls3.h"
#include "tests/roads/installation.h"
#include "tests/roads/killed_child.h"
#include "tests/roads/click_text.h"
#include "tests/roads/road_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string NoRoom = "Auf dem Datentr\xE4ger ist kein Platz mehr";

// What a run must never say after a write failed.
const char* const SuccessClaims[] = {
    "Programm-Datenbestand aktualisiert",
    "Die QSOs sind importiert",
    "R\xFC"
    "cknahme ist erfolgt",
    "Export beendet.",
    "Sichern der Dateien beendet.",
    "Einlesen der Dateien beendet",
};

// Answers as the operator of these roads does, whatever the road shows after a failure: OK to a
// message, "Nein" to the questions that would cancel or make a new logbook, "Ja" otherwise; the
// windows as filled in by the road.
class TSweepResponder final : public TResponder {
public:
    TSweepResponder() { Previous = InstallResponder(this); }
    ~TSweepResponder() override { InstallResponder(Previous); }
    TSweepResponder(const TSweepResponder&) = delete;
    TSweepResponder& operator=(const TSweepResponder&) = delete;

    int Message(const TMessageRequest& request) override {
        Texts.push_back(request.Text);
        const bool no = request.Text.find("neue Logbuchdatei") != std::string::npos ||
                        request.Text.find("abbrechen?") != std::string::npos;
        const std::string wanted = no ? "&Nein" : "&Ja";
        for (size_t i = 0; i < request.Buttons.size(); ++i)
            if (request.Buttons[i] == wanted) return static_cast<int>(i);
        return 0;
    }
    int Modal(const TModalRequest& request) override {
        const auto found = Windows.find(request.FormName);
        if (found != Windows.end()) return found->second();
        return mrOk;
    }
    bool FileDialog(const TFileDialogRequest&, std::string& fileName) override {
        fileName = File;
        return !File.empty();
    }

    std::map<std::string, std::function<int()>> Windows; // by the form's class name
    std::string File;
    std::vector<std::string> Texts;

private:
    TResponder* Previous = nullptr;
};

// The k-th write to a file the road watches fails for lack of room (k < 0: every write goes through);
// the writes are counted either way. createdOnly watches only files the road creates itself (the
// copies of a backup), not the data files the program opens and closes on the way; stayFull fails
// every watched write after the k-th as well, as a disk that filled does.
class TNoRoomAt {
public:
    TNoRoomAt(int k, std::function<bool(const std::string&)> watched, bool createdOnly = false,
              bool stayFull = false) {
        OsSetFaultHook([this, k, watched, createdOnly, stayFull](TOsCall call, int32_t,
                                                                 const std::string& path) -> uint32_t {
            if (!watched(path)) return 0;
            if (call == TOsCall::Create) Created.insert(path);
            if (call != TOsCall::Write || (createdOnly && Created.count(path) == 0)) return 0;
            if (Fired && stayFull) return OsErrDiskFull;
            Paths.push_back(path);
            if (Writes++ != k) return 0;
            Fired = true;
            return OsErrDiskFull;
        });
    }
    ~TNoRoomAt() { OsSetFaultHook(nullptr); }
    TNoRoomAt(const TNoRoomAt&) = delete;
    TNoRoomAt& operator=(const TNoRoomAt&) = delete;
    int Writes = 0;
    bool Fired = false;
    std::vector<std::string> Paths; // of every watched write, in order

private:
    std::set<std::string> Created;
};

// At most max values of k spread over the n writes of a road, the first and the last among them.
std::vector<int> Spread(int n, int max) {
    std::vector<int> ks;
    for (int i = 0; i < max && i < n; ++i) {
        const int k = n <= max ? i : static_cast<int>(static_cast<long>(i) * (n - 1) / (max - 1));
        if (ks.empty() || ks.back() != k) ks.push_back(k);
    }
    return ks;
}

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

// Puts dir back to the files it held (those not in files go).
void PutBack(const std::string& dir, const std::map<std::string, std::string>& files) {
    for (const fs::directory_entry& f : fs::directory_iterator(dir))
        if (f.is_regular_file() && files.count(f.path().filename().string()) == 0) fs::remove(f.path());
    for (const auto& [name, bytes] : files) {
        std::ofstream out(dir + name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
}

// The data files of dir that the operator keeps (no logs, caches or "~" copies), with their bytes.
std::map<std::string, std::string> KeptFilesOf(const std::string& dir) {
    std::map<std::string, std::string> files = FilesOf(dir);
    std::erase_if(files, [](const auto& f) { return DataFileKind(f.first) != TDataFileKind::OwnData; });
    return files;
}

bool Mentions(const std::vector<std::string>& texts, const std::string& what) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(what) != std::string::npos; });
}

// A window of the road: shown, then handled by the road.
std::function<int()> InWindow(const std::string& caption, std::function<void(QWidget*)> handle,
                              int result = mrOk) {
    return [caption, handle, result]() -> int {
        QWidget* window = WindowTitled(caption);
        EXPECT_NE(window, nullptr) << caption;
        if (window == nullptr) return mrCancel;
        window->show();
        QApplication::processEvents();
        handle(window);
        window->hide();
        return result;
    };
}

class TFullDiskExchangeRoadTest : public TRoadTest {
protected:
    void SetUp() override {
        LayOutInstallation(Dir.Path());
        TRoadTest::SetUp();
    }

    // What a run said and whether its write failed.
    struct TRun {
        int Writes = 0;
        bool Fired = false;
        std::vector<std::string> Texts;
        std::vector<std::string> Paths;
    };

    // Starts the program, runs the road with the k-th watched write failing, ends the program.
    TRun Walk(int k, const std::function<bool(const std::string&)>& watched,
              const std::function<void(TSweepResponder&)>& road, bool createdOnly = false,
              bool stayFull = false) {
        TRun run;
        StartProgram();
        {
            TSweepResponder answers;
            TNoRoomAt disk(k, watched, createdOnly, stayFull);
            road(answers);
            run.Writes = disk.Writes;
            run.Fired = disk.Fired;
            run.Texts = answers.Texts;
            run.Paths = disk.Paths;
        }
        EndProgram();
        EXPECT_TRUE(Ends.empty()) << "the program would have ended at write " << k;
        Ends.clear();
        return run;
    }

    // The checks every failed run shares: the disk and its folder named, no success claimed.
    static void ExpectToldNoRoom(const TRun& run, const std::string& folder, int k) {
        if (!run.Fired) return;
        EXPECT_TRUE(Mentions(run.Texts, NoRoom + " (" + folder + ")."))
            << "write " << k << ": " << ::testing::PrintToString(run.Texts);
        for (const char* claim : SuccessClaims)
            EXPECT_FALSE(Mentions(run.Texts, claim)) << "write " << k << " claims: " << claim;
    }

    static std::vector<TRoadQso> FileQsos(int count) {
        std::vector<TRoadQso> qsos;
        for (int i = 0; i < count; ++i) {
            char time[32];
            std::snprintf(time, sizeof time, "%02d:%02d:00", 8 + i / 60, i % 60);
            qsos.push_back({"DL" + std::to_string(i / 26) + "X" + std::string(1, char('A' + i % 26)) + "A",
                            "10.03.2024", time, "Name"});
        }
        return qsos;
    }

    static std::string AdifOf(const std::vector<TRoadQso>& qsos) {
        std::string adif = "ADIF export\n<EOH>\n";
        for (const TRoadQso& q : qsos) {
            const std::string time = q.Time.substr(0, 2) + q.Time.substr(3, 2) + "00";
            adif += "<CALL:" + std::to_string(q.Call.size()) + ">" + q.Call + "<QSO_DATE:8>20240310<TIME_ON:6>" +
                    time + "<MODE:2>CW<FREQ:6>14.025<NAME:4>" + q.Name + "<EOR>\n";
        }
        return adif;
    }

    // Logbuch -> Datenabgleich: Start, with the reconciliation (or, undo set, the undo of the last one).
    void Reconcile(TSweepResponder& answers, bool undo) {
        answers.Windows["TAktualisierenForm"] = InWindow("Quorvante - Datenabgleich", [undo](QWidget* window) {
            if (undo)
                ClickText(window, "letzten Datenabgleich r\xFC"
                                  "ckg\xE4ngig machen");
            ClickText(window, "Start");
        });
        Click(Main->MenueLogbuch);
        Click(Main->menueLogDatenabgleich);
    }

    // Extras -> Datensicherung, the way, the directory copy into or from dir.
    void CopyAllData(TSweepResponder& answers, bool backup, const std::string& dir) {
        answers.Windows["Tbackrestauswahl"] = InWindow("Datensicherung", [backup](QWidget* choice) {
            ClickText(choice, backup ? "Daten sichern (Disketten, CD oder Verzeichnis)"
                                     : "Gesicherte Daten zur\xFC"
                                       "ckladen");
        });
        answers.Windows["TBackupRestore"] = InWindow("Quorvante - Datensicherung", [backup](QWidget* window) {
            ClickText(window, backup ? "alle Daten in ein anderes Verzeichnis kopieren"
                                     : "alle Daten aus einem anderen Verzeichnis kopieren");
        });
        answers.Windows["TSelectDirectoryDialog"] = [dir] {
            TSelectDirectoryDialog::Active->Directory = dir;
            return mrOk;
        };
        Click(Main->MenueExtras);
        Click(Main->menueExtrasBackup);
    }

    static bool Under(const std::string& path, const std::string& dir) { return path.rfind(dir, 0) == 0; }
};

} // namespace

// The disk fills while the file is read into the import's scratch logbook or while its QSOs go into
// the logbook: the import stops with the message, the QSOs stored before and those the import stored
// stay in the file's order, and the import's scratch files are gone.
TEST_F(TFullDiskExchangeRoadTest, AnImportOnAFullDiskStopsSaysSoAndKeepsWhatWasStored) {
    const std::vector<TRoadQso> seeded = {{"G4ABC", "03.02.2024", "12:00:00", "John"},
                                          {"OE1AA", "02.02.2024", "11:00:00", "Fritz"}};
    Seed(seeded);
    const std::vector<TRoadQso> file = FileQsos(60);
    WriteFile("voll.adi", AdifOf(file));
    const std::map<std::string, std::string> before = FilesOf(Dir.Path());
    // The logbook, the scratch logbook and the scratch selected-QSO file.
    const auto watched = [](const std::string& path) {
        const std::string name = fs::path(path).filename().string();
        return name.rfind("LB3", 0) == 0 || name.rfind("QSO", 0) == 0;
    };
    // What the window's progress labels read once the import has run.
    std::vector<std::string> shown;
    const auto road = [&](TSweepResponder& answers) {
        answers.File = Dir.File("voll.adi");
        answers.Windows["Timportform"] = InWindow("Quorvante - Datenimport", [&](QWidget* window) {
            ClickText(window, "ADIF-Datei");
            ClickText(window, "Import starten");
            shown.clear();
            for (const QLabel* label : window->findChildren<QLabel*>())
                shown.push_back(label->text().toStdString());
        });
        answers.Windows["TOeffneImport"] = [] { return static_cast<int>(iwFileKnown); };
        Click(Main->MenueLogbuch);
        Click(Main->menueLogImport);
    };
    const TRun dry = Walk(-1, watched, road);
    ASSERT_GT(dry.Writes, 2);
    EXPECT_FALSE(Mentions(dry.Texts, NoRoom));
    for (const int k : Spread(dry.Writes, 10)) {
        PutBack(Dir.Path(), before);
        const TRun run = Walk(k, watched, road);
        ASSERT_TRUE(run.Fired) << k;
        ExpectToldNoRoom(run, Dir.Path(), k);
        const std::vector<TRoadQso> logged = ReadBackLogbook();
        ASSERT_GE(logged.size(), seeded.size()) << k;
        EXPECT_EQ(std::vector<TRoadQso>(logged.begin(), logged.begin() + 2), seeded) << k;
        for (size_t i = seeded.size(); i < logged.size(); ++i)
            EXPECT_EQ(logged[i], file[i - seeded.size()]) << "write " << k << ", QSO " << i;
        for (const char* scratch : {"LB300002.DAT", "LB300002.IX", "QSO00002.DAT", "QSO00002.IX"})
            EXPECT_FALSE(Exists(scratch)) << "write " << k << " left " << scratch;
    }
    // A disk that stays full from that write on, for every file of the data directory.
    const auto anyFile = [&](const std::string& path) { return Under(path, Dir.Path()); };
    const TRun all = Walk(-1, anyFile, road);
    for (const int k : Spread(all.Writes, 6)) {
        PutBack(Dir.Path(), before);
        const TRun run = Walk(k, anyFile, road, false, true);
        ExpectToldNoRoom(run, Dir.Path(), k);
        // Full from the first write: not even the import's scratch found room, and the window says so.
        if (k == 0) {
            EXPECT_TRUE(Mentions(shown, "nicht vollst\xC3\xA4ndig")) << ::testing::PrintToString(shown);
        }
        const std::vector<TRoadQso> logged = ReadBackLogbook();
        ASSERT_GE(logged.size(), seeded.size()) << k;
        EXPECT_EQ(std::vector<TRoadQso>(logged.begin(), logged.begin() + 2), seeded) << k;
    }
}

// The reconciliation on a full disk stops and says so; the changes it counts are those in the
// protocol and in the logbook. Its undo on a full disk stops as well, keeps the protocol, and a
// second undo once there is room takes everything back.
TEST_F(TFullDiskExchangeRoadTest, TheReconciliationAndItsUndoOnAFullDiskStopAndCountOnlyWhatWasStored) {
    // Each call twice: once with a name, once without, which the second pass fills in.
    std::vector<TRoadQso> seeded;
    for (int i = 0; i < 12; ++i) {
        const std::string call = "DL" + std::to_string(i) + "ABC";
        seeded.push_back({call, "01.03.2024", "10:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00",
                          "Op" + std::to_string(i)});
        seeded.push_back({call, "02.03.2024", "11:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00", ""});
    }
    Seed(seeded);
    const std::map<std::string, std::string> before = FilesOf(Dir.Path());
    const std::string protocol = Dir.File("Abgleichprotokoll.txt");
    const auto watched = [](const std::string& path) {
        const std::string name = fs::path(path).filename().string();
        return name.rfind("LB300001", 0) == 0 || name == "Abgleichprotokoll.txt";
    };
    // The change lines of the protocol: name lines by call, date and time.
    const auto nameLines = [&] {
        std::map<std::tuple<std::string, std::string, std::string>, std::string> names;
        int lines = 0;
        std::ifstream in(protocol, std::ios::binary);
        std::string line;
        bool changes = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == "#") {
                changes = true;
                continue;
            }
            if (!changes || line.empty() || line[0] == '+') continue;
            ++lines;
            auto trim = [](std::string t) {
                while (!t.empty() && t.back() == ' ')
                    t.pop_back();
                return t;
            };
            if (trim(line.substr(38, 9)) == "Name")
                names[{trim(line.substr(22, 14)), line.substr(0, 10), line.substr(12, 5)}] = trim(line.substr(89));
        }
        return std::make_pair(lines, names);
    };
    const auto reconcile = [&](TSweepResponder& answers) { Reconcile(answers, false); };
    const TRun dry = Walk(-1, watched, reconcile);
    ASSERT_GT(dry.Writes, 4);
    ASSERT_TRUE(Mentions(dry.Texts, "Programm-Datenbestand aktualisiert"));
    const std::map<std::string, std::string> reconciled = FilesOf(Dir.Path());
    // The writes of the two passes: up to the protocol's last line (the statistics and the files'
    // closing come after them).
    int passWrites = 0;
    for (int i = 0; i < static_cast<int>(dry.Paths.size()); ++i)
        if (dry.Paths[i].find("Abgleichprotokoll") != std::string::npos) passWrites = i + 1;

    for (const int k : Spread(passWrites, 8)) {
        PutBack(Dir.Path(), before);
        const TRun run = Walk(k, watched, reconcile);
        ASSERT_TRUE(run.Fired) << k;
        ExpectToldNoRoom(run, Dir.Path(), k);
        const std::vector<TRoadQso> logged = ReadBackLogbook();
        ASSERT_EQ(logged.size(), seeded.size()) << k;
        const auto [lines, names] = nameLines();
        // The message counts exactly the changes the protocol lists, and each of them is stored.
        EXPECT_TRUE(Mentions(run.Texts, "abgebrochen: " + std::to_string(lines) + " \xC4nderungen wurden gespeichert"))
            << "write " << k << ": " << lines << " lines; " << ::testing::PrintToString(run.Texts);
        for (size_t i = 0; i < seeded.size(); ++i) {
            EXPECT_EQ(logged[i].Call, seeded[i].Call) << k;
            const auto named = names.find({seeded[i].Call, seeded[i].Date, seeded[i].Time.substr(0, 5)});
            if (named != names.end())
                EXPECT_EQ(logged[i].Name, named->second) << "write " << k << ", QSO " << i;
            else
                EXPECT_EQ(logged[i].Name, seeded[i].Name) << "write " << k << ", QSO " << i;
        }
    }

    // The undo of the whole reconciliation.
    const auto undo = [&](TSweepResponder& answers) { Reconcile(answers, true); };
    PutBack(Dir.Path(), reconciled);
    const TRun undoDry = Walk(-1, watched, undo);
    ASSERT_TRUE(Mentions(undoDry.Texts, "R\xFC"
                                        "cknahme ist erfolgt."));
    EXPECT_EQ(ReadBackLogbook(), seeded);
    for (const int k : Spread(undoDry.Writes, 6)) {
        PutBack(Dir.Path(), reconciled);
        const TRun run = Walk(k, watched, undo);
        ASSERT_TRUE(run.Fired) << k;
        ExpectToldNoRoom(run, Dir.Path(), k);
        EXPECT_TRUE(fs::exists(protocol)) << "write " << k << ": the protocol went";
        // Room again: the undo runs to its end.
        const TRun again = Walk(-1, watched, undo);
        EXPECT_TRUE(Mentions(again.Texts, "R\xFC"
                                          "cknahme ist erfolgt."))
            << k;
        EXPECT_EQ(ReadBackLogbook(), seeded) << k;
    }
}

// The export to a stick that fills: the message names the stick, and neither a new file nor the
// file it was to replace is left cut; a file of that name from before stays as it was.
TEST_F(TFullDiskExchangeRoadTest, AnExportToAFullStickLeavesNoCutFile) {
    std::vector<TRoadQso> logged = FileQsos(150);
    Seed(logged);
    const std::string stick = Dir.Path() + "stick/";
    fs::create_directories(stick);
    const auto watched = [&](const std::string& path) { return Under(path, stick); };
    for (const bool replacing : {false, true}) {
        const std::string exportFile = stick + (replacing ? "alt.adi" : "neu.adi");
        const std::string earlier = "ADIF vom letzten Mal\r\n<EOH>\r\n<CALL:5>DL1AA<EOR>\r\n";
        if (replacing) WriteFile("stick/alt.adi", earlier);
        WithLogbook([&] { RememberAdifExport(exportFile); });
        const std::map<std::string, std::string> before = FilesOf(Dir.Path());
        const auto road = [&](TSweepResponder& answers) {
            answers.Windows["TExportfrage"] = InWindow("Datenexport", [](QWidget* window) {
                ClickText(window, "Export starten");
            });
            Click(Main->MenueLogOeffnen);
            Click(Main->btnLogbuchExport);
        };
        const TRun dry = Walk(-1, watched, road);
        ASSERT_TRUE(Mentions(dry.Texts, "Export beendet.")) << ::testing::PrintToString(dry.Texts);
        const std::map<std::string, std::string> whole = FilesOf(stick);
        ASSERT_EQ(whole.size(), 1u);
        for (const int k : Spread(dry.Writes, 5)) {
            PutBack(Dir.Path(), before);
            fs::remove_all(stick);
            fs::create_directories(stick);
            if (replacing) WriteFile("stick/alt.adi", earlier);
            const TRun run = Walk(k, watched, road);
            ExpectToldNoRoom(run, stick, k);
            const std::map<std::string, std::string> left = FilesOf(stick);
            if (!run.Fired) {
                EXPECT_EQ(left, whole) << k;
            } else if (replacing) {
                ASSERT_EQ(left.size(), 1u) << "write " << k << ": " << ::testing::PrintToString(left);
                EXPECT_EQ(left.begin()->second, earlier) << "write " << k << ": the earlier file changed";
            } else {
                EXPECT_TRUE(left.empty()) << "write " << k << " left a cut file";
            }
            EXPECT_EQ(ReadBackLogbook(), logged) << k;
        }
    }
}

// "alle Daten in ein anderes Verzeichnis kopieren" onto a stick that fills: the message names the
// stick, and the stick holds the earlier backup whole again, not a mix of two. The restore into a
// data directory whose disk fills gives it back the files it held.
TEST_F(TFullDiskExchangeRoadTest, ABackupOrRestoreOnAFullDiskPutsTheEarlierFilesBack) {
    Seed({{"DL1ABC", "01.02.2024", "10:00:00", "Hans"}});
    TTempDir stickDir;
    const std::string stick = stickDir.Path();
    const std::string stickName = stick.substr(0, stick.size() - 1);
    // An earlier backup on the stick, then more QSOs in the logbook.
    Walk(-1, [](const std::string&) { return false; },
         [&](TSweepResponder& answers) { CopyAllData(answers, true, stickName); });
    const std::map<std::string, std::string> earlierBackup = FilesOf(stick);
    ASSERT_FALSE(earlierBackup.empty());
    Seed({{"G4XYZ", "02.02.2024", "11:30:00", "Bob"}, {"OK1AB", "03.02.2024", "12:00:00", "Jan"}});
    const std::map<std::string, std::string> data = FilesOf(Dir.Path());

    const auto onStick = [&](const std::string& path) { return Under(path, stick); };
    const auto backup = [&](TSweepResponder& answers) { CopyAllData(answers, true, stickName); };
    const TRun dry = Walk(-1, onStick, backup, true);
    ASSERT_TRUE(Mentions(dry.Texts, "Sichern der Dateien beendet."));
    const std::map<std::string, std::string> newerBackup = FilesOf(stick);
    for (const int k : Spread(dry.Writes, 8)) {
        PutBack(Dir.Path(), data);
        PutBack(stick, earlierBackup);
        const TRun run = Walk(k, onStick, backup, true);
        ASSERT_TRUE(run.Fired) << k;
        ExpectToldNoRoom(run, stick, k);
        EXPECT_EQ(FilesOf(stick), earlierBackup) << "write " << k << ": the stick holds a mix";
    }

    // The restore of the newer backup into the data directory as it was before the new QSOs.
    PutBack(stick, newerBackup);
    PutBack(Dir.Path(), data);
    const auto inData = [&](const std::string& path) { return Under(path, Dir.Path()); };
    const auto restore = [&](TSweepResponder& answers) { CopyAllData(answers, false, stickName); };
    const TRun restoreDry = Walk(-1, inData, restore, true);
    ASSERT_TRUE(Mentions(restoreDry.Texts, "Einlesen der Dateien beendet"));
    for (const int k : Spread(restoreDry.Writes, 8)) {
        PutBack(Dir.Path(), data);
        const std::map<std::string, std::string> start = KeptFilesOf(Dir.Path());
        const TRun run = Walk(k, inData, restore, true);
        ASSERT_TRUE(run.Fired) << k;
        ExpectToldNoRoom(run, Dir.Path(), k);
        EXPECT_EQ(KeptFilesOf(Dir.Path()), start) << "write " << k << ": the data directory holds a mix";
        EXPECT_FALSE(Exists(RestoreMarkName)) << k;
    }
}

namespace {

// The restore of a road killed in the middle: started by the road below on its data directory, it
// reads back the backup named in "stick.txt", each write a little slow, until the road kills it.
class TRestoreChildTest : public TKilledRoadChild<TFullDiskExchangeRoadTest> {};

std::string StickOf(const std::string& dataDir) {
    std::ifstream in(dataDir + "stick.txt");
    std::string stick;
    std::getline(in, stick);
    return stick;
}

int LinesOf(const std::string& path) {
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

} // namespace

TEST_F(TRestoreChildTest, DISABLED_RestoresUntilKilled) {
    const std::string stick = StickOf(DataDirectory);
    StartProgram();
    TSweepResponder answers;
    OsSetFaultHook([](TOsCall call, int32_t, const std::string& path) -> uint32_t {
        if (call == TOsCall::Write && path.rfind(DataDirectory, 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 0;
    });
    CopyAllData(answers, false, stick);
}

// A restore killed in the middle leaves files of two states: the next start names it before it opens
// any of them, and puts the earlier files back ("Nein") or finishes the restore ("Ja"). Finishing takes
// every file of the backup on that one answer, a much smaller one too, and keeps each file it replaced
// as its "~" copy.
TEST_F(TFullDiskExchangeRoadTest, ARestoreCutShortIsNamedAtTheNextStartAndPutBackOrFinished) {
    const std::vector<TRoadQso> saved = {{"DL1ABC", "01.02.2024", "10:00:00", "Hans"},
                                         {"G4XYZ", "02.02.2024", "11:30:00", "Bob"}};
    Seed(saved);
    TTempDir stickDir;
    const std::string stick = stickDir.Path().substr(0, stickDir.Path().size() - 1);
    Walk(-1, [](const std::string&) { return false; },
         [&](TSweepResponder& answers) { CopyAllData(answers, true, stick); });
    const std::vector<TRoadQso> more = {{"OK1AB", "03.02.2024", "12:00:00", "Jan"},
                                        {"SP9XY", "04.02.2024", "13:00:00", "Piotr"}};
    Seed(more);
    std::vector<TRoadQso> earlier = saved;
    earlier.insert(earlier.end(), more.begin(), more.end());
    WriteFile("stick.txt", stick + "\n");
    // Export settings that grew since the backup: the backup's file is much smaller.
    const std::string grown(1000, 'g'), small(100, 's');
    WriteFile("ZZ.EXP", grown);
    {
        std::ofstream out(stickDir.File("ZZ.EXP"), std::ios::binary);
        out << small;
    }
    const std::string mark = Dir.File(RestoreMarkName);
    const std::string question = "Das Zur\xFC"
                                 "ckladen gesicherter Daten aus " +
                                 stick + "/ wurde nicht beendet.";

    for (const bool finish : {false, true}) {
        ASSERT_TRUE(RunRoadChildUntil(Dir.Path(), "TRestoreChildTest.DISABLED_RestoresUntilKilled",
                                      [&] { return LinesOf(mark) >= 6; }))
            << "the restore ended before it could be killed";
        ASSERT_TRUE(fs::exists(mark));
        Responder.AnswerButton(finish ? "&Ja" : "&Nein");
        Responder.AnswerButton("OK");
        StartProgram();
        EXPECT_TRUE(Responder.AllAnswered());
        const std::vector<std::string> texts = Responder.Texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[texts.size() - 2].rfind(question, 0), 0u) << texts[texts.size() - 2];
        EXPECT_EQ(texts.back(), finish ? "Einlesen der Dateien beendet"
                                       : "Die bisherigen Dateien sind zur\xFC"
                                         "ckgelegt.");
        EndProgram();
        EXPECT_FALSE(fs::exists(mark));
        const std::map<std::string, std::string> files = FilesOf(Dir.Path());
        if (finish) {
            EXPECT_EQ(files.at("ZZ.EXP"), small) << "the finished restore left a file of before";
            ASSERT_TRUE(files.count("ZZ.EX~") != 0) << "the replaced file was not kept";
            EXPECT_EQ(files.at("ZZ.EX~"), grown);
        } else {
            EXPECT_EQ(files.at("ZZ.EXP"), grown);
            for (const auto& [name, bytes] : files)
                EXPECT_NE(name.back(), '~') << name << " was left";
        }
        EXPECT_EQ(ReadBackLogbook(), finish ? saved : earlier);
    }
}
