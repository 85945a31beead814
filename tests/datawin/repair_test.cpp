/*
 * Checks the repair of the data files in two stages: preparing the directory, where empty files
 * are replaced or removed and write protection is lifted, and rebuilding single groups or all of
 * them. The tests damage files on disk, run the repair and compare bytes, record counts and key
 * counts. Files are closed before they are damaged or read from outside. Progress arrives through
 * Status and is collected in States, while Ends shows whether an error would have ended the
 * program.
 */
#include "datawin/repair.h"

#include "tests/datawin/datawin_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

class TRepairTest : public TDataWinTest {
protected:
    // lstat gives the mode of a link itself, not of its target. For a missing name the zeroed
    // structure gives 0.
    mode_t Mode(const std::string& name) const {
        struct stat info {};
        lstat(Dir.File(name).c_str(), &info);
        return info.st_mode;
    }

    // The note file must be open. Both texts go into its record buffer, which is cleared first so
    // nothing of the previous note remains.
    static void AddNote(const std::string& call, const std::string& text) {
        CallNoteFile->ClearRecord();
        PutShortStr(CallNoteBuffer->Callsign, 10, call);
        PutShortStr(CallNoteBuffer->NoteText, 282, text);
        CallNoteFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }

    std::vector<std::string> States;
    // The callback keeps group and text as one string, for example 3:Reparatur gestartet, so a
    // whole run can be compared as a list.
    TRepairStatus Status = [this](int group, const std::string& text) {
        States.push_back(std::to_string(group) + ":" + text);
    };
};

// An empty data file has lost its content. If a save copy exists it takes the file's place,
// otherwise the empty file goes; in both cases the index goes too, because it no longer fits the
// data.
TEST_F(TRepairTest, EmptyDataFilesAreReplacedByTheirSaveCopyOrDeleted) {
    WriteFile("LB300001.DAT", "");
    WriteFile("LB300001.ALT", "saved copy");
    WriteFile("LB300001.IX", "index");
    WriteFile("QVCNOTE.DAT", "");
    WriteFile("QVCNOTE.IX", "index");
    // Names the program does not know are handled the same way.
    WriteFile("FREMD.DAT", "");
    WriteFile("FREMD.ALT", "fremde Kopie");
    WriteFile("FREMD.IX", "x");
    // Lower case counts as well, and the index is found in the same spelling.
    WriteFile("anders.dat", "");
    WriteFile("anders.ix", "x");
    // Only the last three letters decide, so a name without a dot is treated the same way.
    WriteFile("OHNEPUNKTDAT", "");
    // Not empty, or not ending in DAT: left alone.
    WriteFile("VOLL.DAT", "data");
    WriteFile("VOLL.IX", "index");
    WriteFile("LEER.TXT", "");
    // A directory with a matching name is not a data file and has to survive.
    ASSERT_EQ(mkdir(Dir.File("ORDNER.DAT").c_str(), 0755), 0);
    PrepareDataDirectoryForRepair();
    EXPECT_EQ(ReadFile("LB300001.DAT"), "saved copy");
    EXPECT_FALSE(Exists("LB300001.ALT"));
    EXPECT_FALSE(Exists("LB300001.IX"));
    EXPECT_FALSE(Exists("QVCNOTE.DAT"));
    EXPECT_FALSE(Exists("QVCNOTE.IX"));
    EXPECT_EQ(ReadFile("FREMD.DAT"), "fremde Kopie");
    EXPECT_FALSE(Exists("FREMD.ALT"));
    EXPECT_FALSE(Exists("FREMD.IX"));
    EXPECT_FALSE(Exists("anders.dat"));
    EXPECT_FALSE(Exists("anders.ix"));
    EXPECT_FALSE(Exists("OHNEPUNKTDAT"));
    EXPECT_EQ(ReadFile("VOLL.DAT"), "data");
    EXPECT_TRUE(Exists("VOLL.IX"));
    EXPECT_TRUE(Exists("LEER.TXT"));
    EXPECT_TRUE(S_ISDIR(Mode("ORDNER.DAT")));
}

TEST_F(TRepairTest, EveryEntryBecomesWritableButNothingBehindALink) {
    WriteFile("QV3DOK.DAT", "dok");
    WriteFile("NOTIZ.TXT", "text");
    ASSERT_EQ(mkdir(Dir.File("ORDNER").c_str(), 0555), 0);
    // Write protection comes after the writing, since the file could not be filled otherwise.
    chmod(Dir.File("QV3DOK.DAT").c_str(), 0444);
    chmod(Dir.File("NOTIZ.TXT").c_str(), 0444);
    // A link leads outside: neither it nor its target is changed.
    TTempDir outside;
    std::ofstream(outside.File("target")) << "";
    chmod(outside.File("target").c_str(), 0444);
    // The link bears the name of a data file and its target is empty and write-protected, so both
    // steps of the preparation would act on it if they followed links.
    ASSERT_EQ(symlink(outside.File("target").c_str(), Dir.File("QV3IOTA.DAT").c_str()), 0);
    PrepareDataDirectoryForRepair();
    // The mode bits are tested instead of trying to write, which would succeed for the superuser
    // in any case.
    EXPECT_NE(Mode("QV3DOK.DAT") & S_IWUSR, 0u);
    EXPECT_NE(Mode("NOTIZ.TXT") & S_IWUSR, 0u);
    EXPECT_NE(Mode("ORDNER") & S_IWUSR, 0u);
    EXPECT_TRUE(S_ISLNK(Mode("QV3IOTA.DAT")));
    struct stat info {};
    stat(outside.File("target").c_str(), &info);
    EXPECT_EQ(info.st_mode & S_IWUSR, 0u);
    chmod(outside.File("target").c_str(), 0644);
}

TEST_F(TRepairTest, WrongLengthsAreRecordedAndChangeNothing) {
    ASSERT_TRUE(OpenCallNoteFile());
    AddNote("DL1ABC", "first");
    // The file is closed on disk before its bytes are read for the comparison.
    CallNoteFile->CloseFileBlock();
    const std::string before = ReadFile("QVCNOTE.DAT");
    Responder.AnswerButton("OK");
    // The two lengths differ by one and do not fit the file, which is found before anything is
    // written.
    RestructureDataFile(CallNoteFile, 298, 297, KeepLiveRecord);
    EXPECT_EQ(DbError, DsFixedBufferSize);
    ASSERT_EQ(Ends.size(), 1u) << "a wrong length is severe";
    // The recorded end is removed, and the error entries below as well, so the second call is
    // judged by its own error only.
    Ends.clear();
    EXPECT_EQ(ReadFile("QVCNOTE.DAT"), before);
    DbErrorHandler()->ClearEntries();
    Responder.AnswerButton("OK");
    // Here both lengths agree but are too short for a record, which gives a different error.
    RestructureDataFile(CallNoteFile, 20, 20, KeepLiveRecord);
    EXPECT_EQ(DbError, DsRecordTooShort);
    Ends.clear();
    DbErrorHandler()->ClearEntries();
    EXPECT_EQ(ReadFile("QVCNOTE.DAT"), before);
}

TEST_F(TRepairTest, CallNotesKeepTheirLiveRecordsAndDropDeletedSlots) {
    ASSERT_TRUE(OpenCallNoteFile());
    AddNote("DL1ABC", "first");
    AddNote("DL2XYZ", "second");
    AddNote("OE3AAA", "third");
    // Keys have the full field width: six letters and four blanks make the ten characters of the
    // callsign.
    CallNoteFile->ReadFind(1, "DL2XYZ    ");
    ASSERT_EQ(DbShellStatus, 0);
    // Deleting frees the slot but does not shorten the file; only the repair drops it, which the
    // size comparison below shows.
    CallNoteFile->DeleteRecord(DmStay);
    ASSERT_EQ(DbShellStatus, 0);
    CallNoteFile->CloseFileBlock();
    const auto sizeBefore = ReadFile("QVCNOTE.DAT").size();
    RepairDataGroup(3, Status);
    EXPECT_EQ(States, (std::vector<std::string>{"3:Reparatur gestartet", "3:Reparatur beendet"}));
    EXPECT_LT(ReadFile("QVCNOTE.DAT").size(), sizeBefore);
    EXPECT_EQ(CallNoteFile->RecordCount(), 2);
    for (const auto& [call, text] :
         std::vector<std::pair<std::string, std::string>>{{"DL1ABC", "first"}, {"OE3AAA", "third"}}) {
        CallNoteFile->ReadFind(1, PadStr(call, 10));
        ASSERT_EQ(DbShellStatus, 0) << call;
        EXPECT_EQ(GetShortStr(CallNoteBuffer->NoteText, 282), text);
    }
    CallNoteFile->ReadFind(1, "DL2XYZ    ");
    // Status 1 means not found: the deleted note must not come back from its old slot.
    EXPECT_EQ(DbShellStatus, 1);
}

TEST_F(TRepairTest, LogbookWithLostOrDamagedIndexGetsEveryQsoAndKeyBack) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    // For i = 13 this gives DL13AB on 05.03.2024 at 12:23:00. The days repeat after nine QSOs, so
    // the rebuilt index must also cope with equal dates.
    for (int i = 0; i < 40; ++i)
        AddQsoToLogbook("DL" + std::to_string(i) + "AB", "0" + std::to_string(1 + i % 9) + ".03.2024",
                        "12:" + std::to_string(10 + i) + ":00");
    const int32_t records = LogbookFile->RecordCount();
    std::vector<int32_t> keyCounts;
    // The counts are taken from the sound index, one for each key. Keys are numbered from 1 and
    // the vector from 0, hence k - 1 below.
    for (uint16_t k = 1; k <= LogbookFile->KeyCountDefined(); ++k)
        keyCounts.push_back(LogbookFile->KeyCount(k));
    CloseLogbookQsoFile();
    // The first pass removes the index, the second fills it with 600 meaningless bytes. Neither
    // may end the program or lose a QSO.
    for (const bool damage : {false, true}) {
        if (damage)
            WriteFile("LB300001.IX", std::string(600, '\x5A'));
        else
            ASSERT_EQ(unlink(Dir.File("LB300001.IX").c_str()), 0);
        States.clear();
        RepairDataGroup(0, Status);
        ASSERT_TRUE(Ends.empty()) << "repair ended the program";
        EXPECT_EQ(States.back(), "0:Reparatur beendet");
        ASSERT_TRUE(OpenLogbookQsoFile());
        EXPECT_EQ(LogbookFile->RecordCount(), records);
        for (uint16_t k = 1; k <= LogbookFile->KeyCountDefined(); ++k)
            EXPECT_EQ(LogbookFile->KeyCount(k), keyCounts[k - 1u]) << "key " << k;
        for (int i = 0; i < 40; ++i) {
            // The QSOs keep their numbers: number 1 is still DL0AB and number 40 is still DL39AB.
            LogbookFile->ReadFind(1, LongToKey5(i + 1));
            ASSERT_EQ(DbShellStatus, 0);
            std::string call;
            GetQsoField(1, 2, 1, call);
            EXPECT_EQ(call, "DL" + std::to_string(i) + "AB");
        }
        CloseLogbookQsoFile();
    }
}

TEST_F(TRepairTest, ALogbookUnderItsOtherNameIsRepairedInItsOwnFile) {
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LBQV3001.DAT");
    // The other file name is stored in the project record, so it also holds when the project is
    // read again.
    ASSERT_TRUE(WriteCurrentProject());
    ASSERT_TRUE(OpenLogbookQsoFile());
    for (int i = 0; i < 5; ++i)
        AddQsoToLogbook("DL" + std::to_string(i) + "AB", "01.03.2024", "12:1" + std::to_string(i) + ":00");
    CloseLogbookQsoFile();
    WriteFile("LBQV3001.IX", std::string(600, '\x5A'));
    // Files with the normal name of logbook 1 lie beside it. A repair that built the name from the
    // number would change these and leave the real logbook with its damaged index.
    WriteFile("LB300001.DAT", "old logbook");
    WriteFile("LB300001.IX", "old index");
    RepairDataGroup(0, Status);
    ASSERT_TRUE(Ends.empty()) << "repair ended the program";
    EXPECT_EQ(ReadFile("LB300001.DAT"), "old logbook");
    EXPECT_EQ(ReadFile("LB300001.IX"), "old index");
    ASSERT_TRUE(OpenLogbookQsoFile());
    EXPECT_EQ(LogbookFile->LogicalName(), "LBQV3001");
    EXPECT_EQ(LogbookFile->KeyCount(1), 5);
    EXPECT_EQ(LogbookFile->KeyCount(5), 5);
    CloseLogbookQsoFile();
}

TEST_F(TRepairTest, AllDataRunsEveryGroupAndTheBackupWithTheFilesClosed) {
    AutobackupOption = true;
    ASSERT_TRUE(OpenCallListFile());
    // The second opening adds a user, not a second file. The repair has to close both and then
    // bring both back.
    ASSERT_TRUE(OpenCallListFile());
    static int backups = 0;
    static bool closedDuringBackup = false;
    // The hook captures nothing and writes to static variables, which keep their values between
    // runs and are therefore reset here.
    backups = 0;
    RunAutobackupHook = [](bool, int force) {
        ++backups;
        // The backup must find the call list closed and is called with force set to 1.
        closedDuringBackup = CallListFile == nullptr && force == 1;
        return true;
    };
    Responder.AnswerButton("OK");
    RepairAllData(Status);
    RunAutobackupHook = nullptr;
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Reparatur der Dateien beendet"});
    // Nine groups report a start and an end each, 18 in all. Index 16 is therefore the start of
    // group 8, the last one.
    EXPECT_EQ(States.size(), 18u);
    EXPECT_EQ(States[16], "8:Reparatur gestartet");
    EXPECT_EQ(backups, 1);
    EXPECT_TRUE(closedDuringBackup);
    ASSERT_NE(CallListFile, nullptr);
    // The count starts at 0 for the first user, so 1 stands for two.
    EXPECT_EQ(CallListFile->UserCount, 1) << "both users of the call list are back";
}

} // namespace

namespace {

// The data file leads outside the directory, so the group still reports start and end but opens
// nothing, and the text behind the link stays as it was.
TEST_F(TRepairTest, AGroupWhoseDataFileIsALinkIsLeftAlone) {
    TTempDir outside;
    std::ofstream(outside.File("QVCNOTE.DAT")) << "not ours";
    ASSERT_EQ(symlink(outside.File("QVCNOTE.DAT").c_str(), Dir.File("QVCNOTE.DAT").c_str()), 0);
    RepairDataGroup(3, Status);
    EXPECT_EQ(States, (std::vector<std::string>{"3:Reparatur gestartet", "3:Reparatur beendet"}));
    EXPECT_EQ(CallNoteFile, nullptr);
    std::ifstream in(outside.File("QVCNOTE.DAT"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "not ours");
}

} // namespace
