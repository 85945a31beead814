// "Datensicherung" with "alle Daten in ein anderes Verzeichnis kopieren" and back: the operator's data
// directory, copied through the windows into a backup directory and read back into a fresh
// installation, is the data directory it was, file by file; each file the restore replaced stays
// beside it under its name with the last character replaced by "~", so that restoring the wrong folder
// has a way back. Every file the program writes has its place in the directory copy's list.
#include "cluster/clustermakro.h"
#include "cluster/clustersetup.h"
#include "exchange/backupwindow.h"
#include "tests/datafiles/catalog_fixture.h"
#include "shell/updatecore.h"
#include "tests/roads/click_text.h"
#include "tests/roads/road_fixture.h"
#include "tests/roads/installation.h"

#include <QAbstractButton>
#include <QLabel>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

// Every regular file under dir by its path relative to dir, with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& f : fs::recursive_directory_iterator(dir)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        files[fs::relative(f.path(), dir).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

class TBackupRoadTest : public TRoadTest {
protected:
    void SetUp() override {
        LayOutInstallation(Dir.Path());
        TRoadTest::SetUp();
    }

    // Extras -> Datensicherung, the way (backup or restore), the directory copy into or from dir.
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
                Responder.AnswerButton("OK"); // the end message
                ClickText(window, copy);
                window->hide();
            });
            ClickText(choice, way);
            choice->hide();
        });
        Click(Main->MenueExtras);
        Click(Main->menueExtrasBackup);
        EXPECT_TRUE(Responder.AllAnswered());
    }

    TTempDir Backup;
};

// The program on a data directory of its own making, nothing laid out beside it.
class TProgramFilesRoadTest : public TRoadTest {};

} // namespace

TEST_F(TBackupRoadTest, AllDataCopiedAwayAndBackIntoAFreshInstallationIsTheDataDirectoryItWas) {
    Seed({{"DL1ABC", "01.02.2024", "10:00:00", "Hans"}, {"G4XYZ", "02.02.2024", "11:30:00", "Bob"}});
    // The operator's cluster set-up: hosts, macros and the input history, written by the program.
    ASSERT_TRUE(SaveClusterHostLines({"Call;Adresse:Port;Bemerkung", "DB0SUE;db0sue.de:8000;Ost"}));
    RememberClusterText("SH/DX 20");
    WriteFile(ClusterMacroFileName, "[Spots]\r\nSH/DX 30\r\n");
    StartProgram();
    const std::string backupDir = Backup.Path().substr(0, Backup.Path().size() - 1);
    CopyAllData(true, backupDir);
    EndProgram();
    const std::map<std::string, std::string> before = Snapshot(Dir.Path());
    for (const char* name : {ClusterHostFileName, ClusterMacroFileName, ClusterTextFileName})
        EXPECT_TRUE(fs::exists(Backup.File(name))) << name;

    // A fresh installation: the program's files only, and the program's first start on them.
    for (const fs::directory_entry& f : fs::directory_iterator(Dir.Path()))
        fs::remove_all(f.path());
    LayOutInstallation(Dir.Path());
    Prepare([&] {
        ASSERT_TRUE(OpenMapPpFile()); // the program directory's marker, as the installation has it
        MapPpFile->ReadFirst(1);
        CloseMapPpFile();
    });
    StartProgram();
    const std::map<std::string, std::string> fresh = Snapshot(Dir.Path());
    CopyAllData(false, backupDir);
    EndProgram();
    const std::map<std::string, std::string> after = Snapshot(Dir.Path());

    for (const auto& [name, bytes] : before) {
        if (DataFileKind(name) == TDataFileKind::Scratch) continue; // logs and caches of that run
        const auto found = after.find(name);
        if (found == after.end()) {
            ADD_FAILURE() << name << " is missing after the restore";
            continue;
        }
        EXPECT_TRUE(found->second == bytes) << name << " differs after the restore";
    }
    int kept = 0;
    for (const auto& file : after) {
        const std::string& name = file.first;
        if (name.back() == '~') {
            // The fresh installation's file that the restore replaced.
            const auto replaced = std::find_if(fresh.begin(), fresh.end(), [&](const auto& f) {
                return f.first.size() == name.size() &&
                       f.first.compare(0, name.size() - 1, name, 0, name.size() - 1) == 0 &&
                       f.first.back() != '~';
            });
            EXPECT_TRUE(replaced != fresh.end()) << name << " is no file the restore replaced";
            ++kept;
        } else if (DataFileKind(name) != TDataFileKind::Scratch) {
            EXPECT_TRUE(before.count(name) != 0) << name << " was not there before";
        }
    }
    // The installation's project and settings files were replaced and are kept.
    for (const char* name : {"QV3PRO.DA~", "QVSETUP.DA~"})
        EXPECT_TRUE(after.count(name) != 0) << name << " was not kept";
    EXPECT_GT(kept, 0);
    // And the program reads the restored logbook.
    const std::vector<TRoadQso> expected = {{"DL1ABC", "01.02.2024", "10:00:00", "Hans"},
                                            {"G4XYZ", "02.02.2024", "11:30:00", "Bob"}};
    EXPECT_EQ(ReadBackLogbook(), expected);
}

// The list comes from where the program writes: every file a data file of the catalogue makes and
// every file of a run of the program is the operator's data, supplied, scratch or an older
// installation's, never a file the directory copy does not know.
TEST_F(TProgramFilesRoadTest, EveryFileTheProgramWritesHasItsPlaceInTheDirectoryCopy) {
    Prepare([&] {
        CurrentLogbookNumber = LogbookNumber;
        for (const TCataloguePair& pair : AllCataloguePairs()) {
            if (!pair.Open()) continue;
            (*pair.File)->ReadFirst(1); // the files are made on first use
            DbShellStatus = 0;
        }
        for (const TCataloguePair& pair : AllCataloguePairs())
            while (*pair.File != nullptr)
                pair.Close();
        CurrentLogbookNumber = -1;
    });
    ASSERT_TRUE(SaveClusterHostLines({"Call;Adresse:Port;Bemerkung"}));
    RememberClusterText("SH/DX");
    StartProgram();
    EndProgram();
    for (const fs::directory_entry& f : fs::directory_iterator(Dir.Path())) {
        if (!f.is_regular_file()) continue;
        const std::string name = f.path().filename().string();
        EXPECT_NE(static_cast<int>(DataFileKind(name)), static_cast<int>(TDataFileKind::Unknown)) << name;
    }
    for (const char* name : {"QV3PRO.DAT", "QV3LOGV.DAT", "QV3LC.DAT", "QVLNOTE.DAT", "telnet.csv",
                             "QVCLUSTERTEXT.TXT", "LB300001.DAT", UpdateServerSettingFileName})
        EXPECT_TRUE(IsBackupFileName(name)) << name;
}
