// The backup and restore window: the file list of the directory copy, the refusals, the question
// before a much smaller file replaces a larger one, the "~" copy and its return after a failed copy,
// and the group buttons, which never report "beendet" over a failure.
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "exchange/backupwindow.h"
#include "exchange/oldinstallcopy.h"
#include "platform/os/osfile.h"
#include "platform/vcl/stdctrls3.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class BackupTest : public TEngineTest {
protected:
    TTempDir Backup;
    void TearDown() override {
        OsSetFaultHook(nullptr);
        BackupToFloppyHook = nullptr;
        RestoreFromFloppyHook = nullptr;
        TEngineTest::TearDown();
    }
};

TEST(BackupFileList, NamesOfTheDirectoryCopy) {
    for (const char* name : {"QVIH.DAT", "qvin.ix", "QV3PRO.DAT", "QVSETUP2.IX", "QVLK0003.DAT",
                             "LB300012.DAT", "LB300012.IX", "DXCC0001.DAT", "QVDLD.DAT", "QVST0003.DAT",
                             "QVST0003.IX", "QVLNOTE.DAT", "QVQSLVIA.IX", "QV3CBUCH.DAT"})
        EXPECT_TRUE(IsBackupFileName(name)) << name;
    for (const char* name : {"QVSTATE.DAT", "QVSTATE.IX", "QVST0003.DA~", "QVIH.TXT", "QVPREFIX.DAT",
                             "quorvante3", "LB900001.DAT", "QVSETUP3.DAT", ""})
        EXPECT_FALSE(IsBackupFileName(name)) << name;
}

// The operator's settings outside the data files and the files the list once forgot.
TEST(BackupFileList, TheOperatorsTextFilesAndSettingsFilesAreIncluded) {
    const struct {
        const char* Name;
        TDataFileKind Kind;
    } cases[] = {
        {"telnet.csv", TDataFileKind::OwnData},
        {"QVCLUSTERMACROS.TXT", TDataFileKind::OwnData},
        {"QVCLUSTERTEXT.TXT", TDataFileKind::OwnData},
        {"Abgleichprotokoll.txt", TDataFileKind::OwnData},
        {"qvupdate.ini", TDataFileKind::OwnData},
        {"QV3LOGV.DAT", TDataFileKind::OwnData},
        {"QV3LC.IX", TDataFileKind::OwnData},
        {"LBQV3004.DAT", TDataFileKind::OwnData},
        {"QSO00002.DAT", TDataFileKind::OwnData},
        {"Meine Spalten.lsl", TDataFileKind::OwnData},
        {"adif.exp", TDataFileKind::OwnData},
        {"QVPREFIX.DAT", TDataFileKind::Supplied},
        {"QVSTATE.IX", TDataFileKind::Supplied},
        {"telnet.cs~", TDataFileKind::Scratch},
        {"QVCI.DAT", TDataFileKind::Scratch},
        {"qvtemp3.dat", TDataFileKind::Scratch},
        {"KD.ERR", TDataFileKind::Scratch},
        {"QVCALL2.DAT", TDataFileKind::Foreign},
        {"NOTES.TXT", TDataFileKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(DataFileKind(c.Name)), static_cast<int>(c.Kind)) << c.Name;
}

TEST_F(BackupTest, TheProgramDirectoryAndNoDirectoryAreRefused) {
    static int closes = 0;
    closes = 0;
    CloseDataFilesHook = [] { ++closes; };
    for (int i = 0; i < 3; ++i)
        Responder.AnswerButton("OK");
    EXPECT_TRUE(CopyBackupDirectory(Dir.Path(), true).Refused);
    EXPECT_TRUE(CopyBackupDirectory(Dir.Path() + "./", false).Refused);
    EXPECT_TRUE(CopyBackupDirectory("  ", true).Refused);
    CloseDataFilesHook = nullptr;
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{"Sicherung in Programmverzeichnis nicht erlaubt.",
                                                           "Sicherung in Programmverzeichnis nicht erlaubt.",
                                                           "Kein Backup-Verzeichnis angegeben."}));
}

TEST_F(BackupTest, BackupCopiesTheListedFilesOnly) {
    WriteAll(Dir.File("QV3PRO.DAT"), "projects");
    WriteAll(Dir.File("QVLNOTE.DAT"), "log notes");
    WriteAll(Dir.File("QVQSLVIA.DAT"), "routes");
    WriteAll(Dir.File("QVSTATE.DAT"), "states");
    WriteAll(Dir.File("QVST0001.DAT"), "statistics");
    WriteAll(Dir.File("LB300001.DAT"), "qsos");
    WriteAll(Dir.File("LB300002.DAT"), "");
    WriteAll(Dir.File("NOTES.TXT"), "other");
    const TBackupCopyResult result = CopyBackupDirectory(Backup.Path(), true);
    EXPECT_EQ(result.Copied, 5);
    EXPECT_EQ(result.Failed, 0);
    for (const char* name : {"QV3PRO.DAT", "QVLNOTE.DAT", "QVQSLVIA.DAT", "QVST0001.DAT", "LB300001.DAT"})
        EXPECT_EQ(ReadAll(Backup.File(name)), ReadAll(Dir.File(name))) << name;
    for (const char* name : {"QVSTATE.DAT", "LB300002.DAT", "NOTES.TXT"})
        EXPECT_FALSE(std::filesystem::exists(Backup.File(name))) << name;
    EXPECT_EQ(BackupCopyEndText(result, true), "Sichern der Dateien beendet.");
}

TEST_F(BackupTest, RestoringAMuchSmallerFileAsksFirst) {
    WriteAll(Dir.File("QVCNOTE.DAT"), std::string(1000, 'n'));
    WriteAll(Backup.File("QVCNOTE.DAT"), std::string(100, 'b'));
    Responder.AnswerButton("&Nein");
    TBackupCopyResult result = CopyBackupDirectory(Backup.Path(), false);
    EXPECT_EQ(result.Skipped, 1);
    EXPECT_EQ(ReadAll(Dir.File("QVCNOTE.DAT")), std::string(1000, 'n'));
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Die Datei " + Backup.File("QVCNOTE.DAT") + "\r\n" +
                                        "ist wesentlich kleiner als die Datei " + Dir.File("QVCNOTE.DAT") +
                                        " !"
                                        "\r\n"
                                        "Soll die Datei " +
                                        Backup.File("QVCNOTE.DAT") + " trotzdem kopiert werden?");
    Responder.AnswerButton("&Ja");
    result = CopyBackupDirectory(Backup.Path(), false);
    EXPECT_EQ(result.Copied, 1);
    EXPECT_EQ(ReadAll(Dir.File("QVCNOTE.DAT")), std::string(100, 'b'));
    // The replaced file stays under its name with the last character replaced by "~": restoring the
    // wrong folder has a way back.
    EXPECT_EQ(ReadAll(Dir.File("QVCNOTE.DA~")), std::string(1000, 'n'));
}

// A restore that failed for one file keeps the files it replaced, so the operator can go back.
TEST_F(BackupTest, APartlyFailedRestoreKeepsTheReplacedFiles) {
    WriteAll(Dir.File("QVCNOTE.DAT"), "present notes");
    WriteAll(Backup.File("QVCNOTE.DAT"), "backed up notes");
    WriteAll(Dir.File("QVIH.DAT"), "present");
    WriteAll(Backup.File("QVIH.DAT"), "backed up");
    OsSetFaultHook([](TOsCall call, int32_t, const std::string& path) -> uint32_t {
        return call == TOsCall::Create && path.find("QVIH") != std::string::npos ? OsErrDiskFull : 0;
    });
    Responder.AnswerButton("OK");
    const TBackupCopyResult result = CopyBackupDirectory(Backup.Path(), false);
    OsSetFaultHook(nullptr);
    EXPECT_EQ(result.Failed, 1);
    EXPECT_EQ(result.Copied, 1);
    EXPECT_EQ(ReadAll(Dir.File("QVCNOTE.DAT")), "backed up notes");
    EXPECT_EQ(ReadAll(Dir.File("QVCNOTE.DA~")), "present notes");
    EXPECT_EQ(ReadAll(Dir.File("QVIH.DAT")), "present");
}

TEST_F(BackupTest, AFailedRestoreCopyPutsThePresentFileBack) {
    WriteAll(Dir.File("QVIH.DAT"), "present");
    WriteAll(Backup.File("QVIH.DAT"), "backed up");
    OsSetFaultHook([](TOsCall call, int32_t, const std::string&) -> uint32_t {
        return call == TOsCall::Write ? OsErrDiskFull : 0;
    });
    const TBackupCopyResult result = CopyBackupDirectory(Backup.Path(), false);
    OsSetFaultHook(nullptr);
    EXPECT_EQ(result.Failed, 1);
    EXPECT_EQ(ReadAll(Dir.File("QVIH.DAT")), "present");
    EXPECT_FALSE(std::filesystem::exists(Dir.File("QVIH.DA~")));
    // A full disk stops the copy and is told once, at its end, with the folder.
    EXPECT_TRUE(Responder.Texts().empty());
    EXPECT_EQ(BackupCopyEndText(result, false).rfind(NoRoomOnDiskText(Dir.Path()), 0), 0u)
        << BackupCopyEndText(result, false);
}

// A restore takes only a whole backup: a folder whose backup did not finish, or without the project
// file, is named with the reason. A backup of the program before the mark existed (the project file,
// no mark) is whole.
TEST_F(BackupTest, OnlyAWholeBackupFolderIsTakenForARestore) {
    struct TCase {
        std::vector<std::string> Files;
        std::string Why; // empty: whole
    } cases[] = {
        {{"QV3PRO.DAT", "QV3PRO.IX", "LB300001.DAT"}, ""},
        {{"qv3pro.dat", "LB300001.DAT"}, ""},
        {{"QV3PRO.DAT", "LB300001.DAT", BackupMarkName}, "die Datensicherung dorthin wurde nicht beendet."},
        {{"LB300001.DAT", "LB300001.IX"}, "die Projektdatei QV3PRO.DAT fehlt."},
        {{}, "die Projektdatei QV3PRO.DAT fehlt."},
    };
    for (const TCase& c : cases) {
        TTempDir folder;
        for (const std::string& name : c.Files)
            WriteAll(folder.File(name), "x");
        const std::string problem = BackupFolderProblem(folder.Path());
        if (c.Why.empty()) {
            EXPECT_EQ(problem, "") << folder.Path();
        } else {
            EXPECT_EQ(problem, "Das Verzeichnis " + folder.Path() + " enth\xE4lt keine vollst\xE4ndige Datensicherung: " + c.Why);
        }
    }
}

// A backup of which one file could not be copied is no backup: the folder gets back the earlier
// backup whole, the message says so, and no mark stays behind in the folder or the data directory.
TEST_F(BackupTest, ABackupWithAFailedFilePutsTheEarlierBackupBack) {
    WriteAll(Dir.File("QV3PRO.DAT"), "projects now");
    WriteAll(Dir.File("QVCNOTE.DAT"), "notes now");
    WriteAll(Dir.File("QVIH.DAT"), "new file");
    WriteAll(Backup.File("QV3PRO.DAT"), "projects before");
    WriteAll(Backup.File("QVCNOTE.DAT"), "notes before");
    OsSetFaultHook([&](TOsCall call, int32_t, const std::string& path) -> uint32_t {
        return call == TOsCall::Create && path == Backup.File("QVIH.DAT") ? OsErrAccessDenied : 0;
    });
    Responder.AnswerButton("OK"); // the copy error of the file
    const TBackupCopyResult result = CopyBackupDirectory(Backup.Path(), true);
    OsSetFaultHook(nullptr);
    EXPECT_EQ(result.Failed, 1);
    EXPECT_TRUE(result.PutBack);
    EXPECT_EQ(ReadAll(Backup.File("QV3PRO.DAT")), "projects before");
    EXPECT_EQ(ReadAll(Backup.File("QVCNOTE.DAT")), "notes before");
    for (const char* gone : {"QVIH.DAT", "QV3PRO.DA~", "QVCNOTE.DA~", "QVSICHER.RUN"})
        EXPECT_FALSE(std::filesystem::exists(Backup.File(gone))) << gone;
    EXPECT_FALSE(std::filesystem::exists(Dir.File(BackupMarkName)));
    const std::string end = BackupCopyEndText(result, true);
    EXPECT_EQ(end, "Sichern der Dateien abgebrochen: 1 Dateien konnten nicht kopiert werden.\r\n"
                   "Im Backup-Verzeichnis liegen wieder die Dateien von vorher.");
    EXPECT_EQ(BackupFolderProblem(Backup.Path()), "");
}

// What a kill in the middle of a backup leaves: the data directory names the folder, the folder holds
// its mark with the files begun, replaced files as "~" copies and a cut new one. The start names it
// and gives the folder its earlier files back; a folder out of reach is named as no whole backup.
TEST_F(BackupTest, TheStartNamesABackupCutShortAndPutsTheEarlierOneBack) {
    struct TCase {
        bool Reachable;
        bool HadEarlier;
        std::string Said;
    } cases[] = {
        {true, true, "Im Backup-Verzeichnis liegen wieder die Dateien der vorigen Sicherung."},
        {true, false, "Das Backup-Verzeichnis enth\xE4lt keine vollst\xE4ndige Sicherung."},
        {false, true, "Das Verzeichnis ist nicht erreichbar; es enth\xE4lt keine vollst\xE4ndige Sicherung."},
    };
    for (const TCase& c : cases) {
        TTempDir stick;
        const std::string folder = c.Reachable ? stick.Path() : stick.Path() + "weg/";
        WriteAll(Dir.File(BackupMarkName), folder + "\n");
        if (c.HadEarlier) {
            WriteAll(stick.File("QV3PRO.DA~"), "projects before");
            WriteAll(stick.File("QV3PRO.DAT"), "projects n");
            WriteAll(stick.File(BackupMarkName), "Datensicherung nicht beendet\n+QV3PRO.DAT\n");
        } else {
            WriteAll(stick.File("QV3CBUCH.DAT"), "calls");
            WriteAll(stick.File("QV3PRO.DAT"), "proj");
            WriteAll(stick.File(BackupMarkName), "Datensicherung nicht beendet\n-QV3CBUCH.DAT\n-QV3PRO.DAT\n");
        }
        Responder.AnswerButton("OK");
        CheckUnfinishedBackup();
        ASSERT_FALSE(Responder.Texts().empty());
        const std::string told = Responder.Texts().back();
        EXPECT_EQ(told.rfind("Die Datensicherung nach " + folder + " wurde nicht beendet.\r\n" + c.Said, 0), 0u)
            << told;
        EXPECT_FALSE(std::filesystem::exists(Dir.File(BackupMarkName)));
        if (!c.Reachable) {
            // The folder keeps its mark: a restore from it is refused wherever it turns up.
            EXPECT_NE(BackupFolderProblem(stick.Path()), "");
        } else if (c.HadEarlier) {
            EXPECT_EQ(ReadAll(stick.File("QV3PRO.DAT")), "projects before");
            EXPECT_FALSE(std::filesystem::exists(stick.File("QV3PRO.DA~")));
            EXPECT_EQ(BackupFolderProblem(stick.Path()), "");
        } else {
            EXPECT_TRUE(std::filesystem::is_empty(stick.Path()));
        }
    }
    // Without a backup cut short the start says nothing.
    CheckUnfinishedBackup();
    EXPECT_TRUE(Responder.AllAnswered());
}

TEST_F(BackupTest, WindowTextsFollowTheMode) {
    TBackupRestore backup(true);
    EXPECT_EQ(backup.lLogCheckTitel.Caption(), "Datensicherung  (Backup)");
    EXPECT_EQ(backup.Label9.Caption(), "das Speichern der Daten durch Bet\xE4tigen der entsprechenden");
    EXPECT_EQ(backup.SpeedButton10.Caption(), "alle Daten in ein anderes Verzeichnis kopieren");
    TBackupRestore restore(false);
    EXPECT_EQ(restore.lLogCheckTitel.Caption(), "Datensicherung  (Restore)");
    EXPECT_EQ(restore.Label9.Caption(), "das Einlesen der Daten durch Bet\xE4tigen der entsprechenden");
    EXPECT_EQ(restore.Label11.Caption(), "Daten aus einem anderen Verzeichnis oder CD einzulesen.");
    EXPECT_EQ(restore.SpeedButton10.Caption(), "alle Daten aus einem anderen Verzeichnis kopieren");
    EXPECT_EQ(backup.Groups.size(), 11u);
}

TEST_F(BackupTest, LogNotesAndQslRoutesAreBackedUpByTheirButtons) {
    static std::vector<int> types;
    types.clear();
    BackupToFloppyHook = [](uint8_t type) {
        types.push_back(type);
        return type != 10;
    };
    TBackupRestore window(true);
    window.SpeedButton5.Click();
    EXPECT_EQ(window.llognote.Caption(), " beendet");
    window.SpeedButton11.Click();
    EXPECT_EQ(window.lqslvia.Caption(), " Fehler");
    EXPECT_EQ(types, (std::vector<int>{2, 10}));
    BackupToFloppyHook = nullptr;
    Responder.AnswerButton("OK");
    window.SpeedButton6.Click();
    EXPECT_EQ(window.lcalllist.Caption(), " Fehler");
}

TEST_F(BackupTest, TheDirectoryCopyOfTheWindowRemembersTheDirectory) {
    ASSERT_TRUE(OpenSetup2File());
    Setup2File->ReadFirst(1);
    if (DbShellStatus != 0) {
        Setup2File->ClearRecord();
        Setup2File->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseSetup2File();
    WriteAll(Dir.File("QV3PRO.DAT"), "projects");
    TBackupRestore window(true);
    const std::string chosen = Backup.Path().substr(0, Backup.Path().size() - 1);
    Responder.AnswerModal(mrOk, [&] { TSelectDirectoryDialog::Active->Directory = chosen; });
    Responder.AnswerButton("OK");
    window.SpeedButton10.Click();
    EXPECT_EQ(ReadAll(Backup.File("QV3PRO.DAT")), "projects");
    std::string stored;
    EXPECT_TRUE(ReadBackupDirectory(stored));
    EXPECT_EQ(stored, chosen);
    EXPECT_EQ(Responder.Texts().back(), "Sichern der Dateien beendet.");

    // Restore asks first; "Ja" (cancel the function) does nothing.
    TBackupRestore restore(false);
    Responder.AnswerButton("&Ja");
    restore.SpeedButton10.Click();
    EXPECT_TRUE(Responder.AllAnswered());
}

// The coloured layout (the option's default) shows the same groups under the setup's area names;
// its captions and icons run the group, and the state shows in both layouts.
TEST_F(BackupTest, TheColouredLayoutRunsTheSameGroups) {
    const bool option = ColouredLayoutOption;
    ColouredLayoutOption = true;
    static std::vector<int> types;
    types.clear();
    RestoreFromFloppyHook = [](uint8_t type, uint8_t, std::string&) {
        types.push_back(type);
        return true;
    };
    {
        TBackupRestore window(false);
        EXPECT_FALSE(window.panelKlassisch.Visible());
        EXPECT_TRUE(window.panelFarbig.Visible());
        ASSERT_EQ(window.ColouredRows.size(), window.Groups.size() + 1);
        EXPECT_EQ(window.ColouredRows[6].Caption->Caption(), Area1Caption);
        EXPECT_EQ(window.ColouredRows[10].Caption->Caption(), Area2Caption);
        EXPECT_EQ(window.ColouredRows[11].Caption->Caption(), window.SpeedButton10.Caption());
        EXPECT_EQ(window.ColouredRows[0].Icon->Name(), "sbGruppe12") << "the restore set ends in 2";
        window.ColouredRows[2].Caption->OnClick(window.ColouredRows[2].Caption.get());
        window.ColouredRows[8].Icon->Click();
        EXPECT_EQ(types, (std::vector<int>{3, 9}));
        EXPECT_EQ(window.ColouredRows[2].State->Caption(), " beendet");
        EXPECT_EQ(window.lcalllist.Caption(), " beendet");
        EXPECT_GE(window.panelFarbig.Left(), window.panelBild.Width());
    }
    ColouredLayoutOption = false;
    TBackupRestore classic(true);
    EXPECT_TRUE(classic.panelKlassisch.Visible());
    EXPECT_FALSE(classic.panelFarbig.Visible());
    ColouredLayoutOption = option;
}

} // namespace
