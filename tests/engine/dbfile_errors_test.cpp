// Error classes, error entries, the lock retries, and what the file manager logs and shows when a
// severe database error ends the program.
#include "tests/engine/dbfile_test_util.h"

#include "engine/dbwrites.h"
#include "engine/diskroom.h"

namespace {

using TDbErrorTest = TDbFileTest;
using TDbRetryTest = TDbFileTest;

// The class follows no simple range of codes: 10335 and 10399 give 2, yet 10410 between-the-lines
// neighbour gives 1 and 10070 gives 4. Codes written in hexadecimal and in decimal go through the
// same function.
TEST(DbErrorClassTest, ClassesOfEngineAndObjectCodes) {
    struct TCase {
        int32_t Code;
        int Class;
    } cases[] = {{0, 0},       {0x7025, 5}, {0x405E, 2}, {0x3001, 1}, {0x6010, 4}, {0x5001, 3},
                 {0x8000, 99}, {10070, 4},  {10200, 1},  {10250, 1},  {9903, 1},   {10410, 1},
                 {9900, 2},    {10399, 2},  {10335, 2},  {10005, 3},  {10140, 4},  {10230, 1}};
    for (const TCase& c : cases) {
        // DbErrorClass takes no argument and reads the global status, so each case sets both
        // variables. Only code 0 counts as success here.
        DbOk = c.Code == 0;
        DbError = c.Code;
        EXPECT_EQ(DbErrorClass(), c.Class) << std::hex << c.Code;
    }
    // The globals outlive the test, and the last case leaves them at a failure with code 10230.
    ResetDbStatus();
}

TEST_F(TDbErrorTest, FiveFailuresKeepFourEntriesAndTheHighestClass) {
    TDbErrorHandler* h = DbErrorHandler();
    // Entries left by earlier work would shift the indexes checked below.
    h->ClearEntries();
    // 0x7025 has class 5 in the table above and comes second, so a final status of 5 shows that
    // the later failures did not lower it.
    const int32_t codes[] = {10200, 0x7025, 10250, 10260, 10210};
    for (int i = 0; i < 5; ++i)
        AddError(h, nullptr, -1, codes[i], static_cast<uint16_t>(i), i, i);
    EXPECT_EQ(h->EntryCount, 4);
    // The first three entries stay as they were. The fourth took 10260 first and then 10210, so
    // the last failure can be read there but the one before it cannot.
    EXPECT_EQ(h->Entries[2].Code, 10250);
    EXPECT_EQ(h->Entries[3].Code, 10210) << "later failures overwrite the fourth entry";
    EXPECT_EQ(DbShellStatus, 5);
    // Clearing the entries also takes the shell status back to 0, here from 5.
    h->ClearEntries();
    EXPECT_EQ(DbShellStatus, 0);
}

TEST_F(TDbErrorTest, ReentryFromAKeyBuilderLogsAndEndsTheProgram) {
    // The log line carries the date and time, so the clock is fixed to compare the whole text: day
    // 5, month 3 and 9:07 come out as "05/03/2024  09:07".
    OsSetClockOverride([] {
        TOsLocalTime t;
        t.Year = 2024;
        t.Month = 3;
        t.Day = 5;
        t.Hour = 9;
        t.Minute = 7;
        return t;
    });
    // The key builder captures this variable by reference and needs the finished object, which is
    // assigned only when the construction returns.
    TDbFile* f = nullptr;
    bool reenter = false;
    f = TDbFile::ConstructInDataDir(
        "REENTRY", "REENTRY", 0, 0, 0, 1, sizeof(TTestRec), 1, &Rec, sizeof(TTestRec),
        [&](const void* r, uint16_t k, std::string& key) {
            // The flag is cleared before the nested call, so the builder enters the file object a
            // second time just once, while AddRecord is still running.
            if (reenter) {
                reenter = false;
                f->RecordCount();
            }
            TestRecKeys(r, k, key);
        },
        32);
    ASSERT_NE(f, nullptr);
    Files.push_back(f);
    f->DefineKey(1, 6, false);
    // The answer is queued before the call that brings up the box.
    Responder.AnswerButton("OK");
    reenter = true;
    Fill('A', "x", "y");
    f->AddRecord();

    // Ends collects the exit codes, so the test runs on after the point where the program would
    // have stopped.
    EXPECT_EQ(Ends, std::vector<int>{0}) << "the program ends once";
    ASSERT_EQ(Responder.Texts().size(), 1u);
    // The code is set right-aligned in nine places: seven blanks before 98, four before a code of
    // five digits.
    EXPECT_EQ(Responder.Texts()[0], "Fehlercode:       98\rDas Programm wird abgebrochen. \r\r\r\r");
    EXPECT_EQ(Responder.Shown()[0].Caption, "Information");
    EXPECT_EQ(ReadFileText(Dir.File("IFD.ERR")), "*->  05/03/2024  09:07\r\n"
                                                 "     Fileblock  " +
                                                     Dir.File("REENTRY") +
                                                     "\r\n"
                                                     "     - Err: 98\r\n");
    // The nested call was cut short by the error, yet the busy state must not remain, or later
    // calls would look like re-entries too.
    EXPECT_FALSE(DbShellBusy());
}

TEST_F(TDbErrorTest, AccessDeniedShowsItsOwnBox) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Meier", "DL1ABC");
    // A hook result of 0 lets the call go ahead; another value is the system error it fails with.
    // Only reads fail here, so the record is already added when the error comes.
    OsSetFaultHook([](TOsCall call, int32_t, const std::string&) {
        return call == TOsCall::Read ? OsErrAccessDenied : 0u;
    });
    Responder.AnswerButton("OK");
    f->ReadByRef(1);
    OsSetFaultHook(nullptr);
    EXPECT_EQ(DbError, EsOsFailure);
    EXPECT_EQ(Ends.size(), 1u);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(
        Responder.Texts()[0],
        "Datenbankzugriff verweigert!\rDas Programm wird abgebrochen. \r"
        "M\xF6gl.Ursachen: Programmpfad zu lang (>50) o.Schreibschutz auf Datei o.and.Belvon-Progr.aktiv.\r"
        "M\xF6gl.Behebung: Progr.in Ordner \"Programme\" install. o.Schreibschutz auf Dateien des Programms "
        "entfernen o.and.Belvon-Progr.beenden!\r\r");
    // This box leaves out the error code, so the log is where it can be found. 10140 is class 4 in
    // the table of the first test.
    EXPECT_NE(ReadFileText(Dir.File("IFD.ERR")).find("     - Err: 10140\r\n"), std::string::npos);
}

TEST_F(TDbErrorTest, ShortReadDeletesTheIndexForTheNextStart) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Meier", "DL1ABC");
    // Language 2 gives the English texts, as 0 does in the test of the hints; 1 gives the German
    // ones.
    ProgLanguage = 2;
    Responder.AnswerButton("OK");
    f->ReadByRef(7); // past the end of the data file
    EXPECT_EQ(DbError, EsShortRead);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "errorcode:    10070\rThe program will be cancled. \r"
                                    "Possible error cause: incorrect index file.\r"
                                    "Possible error correction: Restart the program.\r"
                                    "If error continues: Inform the hotline.\r");
    // Deleting the index is what makes the advice in the box work: an open that finds no index
    // builds it again from the data file.
    EXPECT_FALSE(OsFileExists(Dir.File("TESTFILE.IX")));
}

// A write the disk has no room for is "not done" (class 2) whatever the step that meets it: the
// caller says so and the program goes on. It is noted with its folder until the program has told the
// operator. Other failures keep their class, also after a refused write in the same method.
TEST_F(TDbErrorTest, AWriteTheDiskHasNoRoomForIsNotSevereWhereverItSurfaces) {
    // A short write counts as lack of room even with system error 0, while EsOsFailure does so
    // only together with OsErrDiskFull. The last two rows keep their classes 4 and 5 although the
    // system error still says the disk is full.
    struct TCase {
        int32_t Code;
        int32_t OsError;
        int Class;
        bool Noted;
    } cases[] = {{EsShortWrite, static_cast<int32_t>(OsErrDiskFull), 2, true},
                 {EsShortWrite, 0, 2, true},
                 {EsOsFailure, static_cast<int32_t>(OsErrDiskFull), 2, true},
                 {EsOsFailure, static_cast<int32_t>(OsErrGeneralFailure), 4, false},
                 {EsShortRead, 0, 4, false},
                 {EsFreeChainDamaged, static_cast<int32_t>(OsErrDiskFull), 4, false},
                 {0x7013, static_cast<int32_t>(OsErrDiskFull), 5, false}};
    TDbErrorHandler* h = DbErrorHandler();
    for (const TCase& c : cases) {
        h->ClearEntries();
        // The fourth case expects no note right after three cases that leave one, so the note has
        // to be gone before each round.
        ClearDbNoRoom();
        // AddError is passed only the engine code, so the system error has to reach it through
        // these globals.
        DbFailOsError = c.OsError;
        LastFileOsError = c.OsError;
        AddError(h, nullptr, -1, c.Code, 0, 0, 1);
        EXPECT_EQ(h->Entries[0].Class, c.Class) << c.Code;
        EXPECT_EQ(DbNoRoomNoted(), c.Noted) << c.Code;
        if (c.Noted) {
            EXPECT_EQ(DbNoRoomFolder(), Dir.Path());
        }
    }
    h->ClearEntries();
    ClearDbNoRoom();
    // The last row leaves OsErrDiskFull here, which would colour the class of a later EsOsFailure.
    LastFileOsError = 0;
}

// Records added while nothing is flushed are written when the file closes: a disk without room for
// them then ends nothing, whichever method closes the file, and says where.
TEST_F(TDbErrorTest, AFullDiskAtTheCloseOfAnotherMethodEndsNothing) {
    TDbFile* f = OpenTestFile();
    for (int i = 0; i < 200; ++i)
        Add(f, 'A', "Name" + std::to_string(i), "C" + std::to_string(i));
    // Only writes fail; opening, reading and closing go on as usual.
    OsSetFaultHook([](TOsCall call, int32_t, const std::string&) -> uint32_t {
        return call == TOsCall::Write ? OsErrDiskFull : 0u;
    });
    CloseAllDbFileBlocks();
    // Status 2 is the "not done" class, which leaves the program running; a class 4 failure would
    // have put an entry in Ends.
    EXPECT_EQ(DbShellStatus, 2);
    OsSetFaultHook(nullptr);
    EXPECT_TRUE(Ends.empty()) << "the program would have ended";
    EXPECT_TRUE(DbNoRoomNoted());
    Responder.AnswerButton("OK");
    // The sentence passed in becomes the first line of the box, ahead of the fixed text with the
    // folder. Reporting uses up the note, so the second call returns false and shows nothing.
    EXPECT_TRUE(ReportNoRoomOnDisk("Das QSO konnte nicht gespeichert werden."));
    EXPECT_FALSE(ReportNoRoomOnDisk()) << "told once";
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Das QSO konnte nicht gespeichert werden.\r"
                                                          "Auf dem Datentr\xE4ger ist kein Platz mehr (" +
                                                          Dir.Path() + ")."});
    // With room the file opens again with every record.
    EXPECT_EQ(f->RecordCount(), 200);
    EXPECT_TRUE(Ends.empty());
}

TEST(FileManagerErrorTextTest, HintsByCode) {
    ProgLanguage = 1;
    EXPECT_EQ(FileManagerErrorText(10075), "Fehlercode:    10075\rDas Programm wird abgebrochen. \r"
                                           "M\xF6gliche Fehlerursache: Zu wenig Plattenspeicher.\r"
                                           "M\xF6gliche Fehlerbehebung: Erh\x94hen Sie den freien\r"
                                           "Festplattenspeicher.\r");
    EXPECT_EQ(FileManagerErrorText(10465), "Fehlercode:    10465\rDas Programm wird abgebrochen. \r"
                                           "M\xF6gliche Fehlerursache: Reorg. fehlgeschlagen.\r"
                                           "M\xF6gliche Fehlerbehebung: Tritt gleicher Fehler\r"
                                           "nach Neustart wieder auf: Benennen Sie .SAV-\r"
                                           "Dateien in .DAT-Dateien um.");
    ProgLanguage = 0;
    EXPECT_EQ(FileManagerErrorText(91), "errorcode:       91\rThe program will be cancled. \r"
                                        "Possible error cause: not enough filehandle\r"
                                        "Possible error correction:Increase FILES in \r"
                                        "the file CONFIG.SYS to 100.\r");
    // This test has no fixture and sets the language by hand, so it leaves German behind for what
    // runs next.
    ProgLanguage = 1;
}

TEST_F(TDbErrorTest, CallOnADestroyedObjectIsSevere) {
    TDbFile* f = OpenTestFile();
    // Destroy ends the file object but does not free its memory, so the call below can still find
    // out what it was made on. The memory goes with the delete at the end.
    f->Destroy();
    // The test deletes the object itself, so the fixture must no longer hold it.
    Forget(f);
    Responder.AnswerButton("OK");
    EXPECT_EQ(f->RecordCount(), -1);
    EXPECT_EQ(DbError, DsNotAFileObject);
    EXPECT_EQ(Ends.size(), 1u);
    delete f;
}

// ---- retries ----

// A shell of its own, to count the attempts of one retry loop.
class TCountingShell : public TDbFileBase {
public:
    // A count of 1000 failures means the step does not succeed within a test, as none with that
    // count gets past 64 attempts. The logical name opens the text of each question.
    TCountingShell(uint16_t retryCount, int32_t status, int failures) : Status(status), Failures(failures) {
        FLogicalName = "LOCKTEST";
        FRetryCount = retryCount;
        FRetryHandler = FileManagerRetryDialog;
    }
    int Run(uint16_t start) {
        // The step reports through DbOk and DbError, and resets them first so that a success does
        // not carry the error of the attempt before. In these tests the loop returns 0 for
        // success, 1 for an error it does not retry and 2 when the operator declines.
        return RetryLoop(start, [&] {
            ++Attempts;
            ResetDbStatus();
            if (Attempts <= Failures) {
                DbOk = false;
                DbError = Status;
            }
        });
    }
    int32_t Status;
    int Failures;
    int Attempts = 0;
};

TEST_F(TDbRetryTest, LockedThirtyTwoTimesThenAsks) {
    // The yes starts the count again from 0, giving 32 + 32 attempts; the no ends the loop.
    TCountingShell shell(32, 10399, 1000);
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("&Nein");
    EXPECT_EQ(shell.Run(0), 2);
    EXPECT_EQ(shell.Attempts, 64) << "32 attempts, the question, 32 more, the question";
    ASSERT_EQ(Responder.Texts().size(), 2u);
    EXPECT_EQ(Responder.Texts()[0], "LOCKTEST:  Record oder Datei gelockt. Noch einmal versuchen? ");
    EXPECT_EQ(Responder.Shown()[0].Buttons, (std::vector<std::string>{"&Ja", "&Nein"}));
    EXPECT_EQ(DbError, 10399);

    ProgLanguage = 2;
    TCountingShell english(32, 10330, 1000);
    Responder.AnswerButton("&Nein");
    // Attempts is still 0 here, so this run gets its full 32 tries. The texts pile up over the
    // test, which makes its question the third, at index 2.
    EXPECT_EQ(english.Run(english.Attempts), 2);
    EXPECT_EQ(Responder.Texts()[2], "LOCKTEST:  LockFileBlock failed. Retry ? ");
    TCountingShell record(32, 10335, 1000);
    Responder.AnswerButton("&Nein");
    record.Run(0);
    EXPECT_EQ(Responder.Texts()[3], "LOCKTEST:  LockRec failed. Retry ? ");
}

TEST_F(TDbRetryTest, OpenAndLockStepsStartAtSeveneighths) {
    TCountingShell shell(32, 10399, 1000);
    Responder.AnswerButton("&Nein");
    // The start value counts as attempts already used: 32 - 32 / 8 = 28 leaves four before the
    // question.
    shell.Run(32 - 32 / 8);
    EXPECT_EQ(shell.Attempts, 4);
}

TEST_F(TDbRetryTest, PathNotFoundAsksAtOnce) {
    // One failure is enough for the question despite the limit of 32, and the second attempt,
    // after the yes, succeeds.
    TCountingShell shell(32, EsPathNotFound, 1);
    Responder.AnswerButton("&Ja");
    EXPECT_EQ(shell.Run(0), 0);
    EXPECT_EQ(shell.Attempts, 2);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "LOCKTEST:  undefinierter Fehler. Noch einmal versuchen? ");
}

TEST_F(TDbRetryTest, WithoutLimitNeverAsks) {
    TCountingShell shell(DbRetryForever, 10399, 200);
    EXPECT_EQ(shell.Run(0), 0);
    EXPECT_EQ(shell.Attempts, 201);
    // The missing limit holds back the question only for lock errors such as 10399. Code 10110
    // still asks after its first failure.
    TCountingShell ask(DbRetryForever, 10110, 1);
    Responder.AnswerButton("&Nein");
    EXPECT_EQ(ask.Run(0), 2);
    EXPECT_EQ(Responder.Texts()[0], "LOCKTEST:  Laufwerk nicht bereit. Noch einmal versuchen? ");
}

TEST_F(TDbRetryTest, OtherClassesAreNotRetried) {
    // 10200 is class 1, an ordinary outcome that trying again would not change.
    TCountingShell shell(32, 10200, 1000);
    EXPECT_EQ(shell.Run(0), 1);
    EXPECT_EQ(shell.Attempts, 1);
}

TEST_F(TDbRetryTest, AMissingPathIsAskedAboutWhenTheFileOpens) {
    TDbFile* f = OpenTestFile();
    int opens = 0;
    // The hook goes in after OpenTestFile and still sees the opens, because the file on disk is
    // opened only by the first access, here ReadFirst.
    OsSetFaultHook([&](TOsCall call, int32_t, const std::string&) {
        if (call != TOsCall::Open) return 0u;
        ++opens;
        return OsErrPathNotFound;
    });
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("&Nein");
    f->ReadFirst(1);
    OsSetFaultHook(nullptr);
    EXPECT_EQ(DbShellStatus, 2);
    EXPECT_EQ(DbError, EsPathNotFound);
    // One open for the first attempt and one after the yes; the no ends it without a third.
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(Responder.Texts(),
              (std::vector<std::string>(2, "TESTFILE:  undefinierter Fehler. Noch einmal versuchen? ")));
    EXPECT_FALSE(f->IsOpen());
    EXPECT_TRUE(Ends.empty());

    // Status 1 is the normal answer of an empty file, which has no first record to read.
    f->ReadFirst(1);
    EXPECT_EQ(DbShellStatus, 1) << "opens normally once the path is there";
}

TEST_F(TDbRetryTest, ALockedRenameDuringARebuildAsksAfterThirtyTwoAttempts) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Meier", "DL1ABC");
    int renames = 0;
    OsSetFaultHook([&](TOsCall call, int32_t, const std::string&) {
        if (call != TOsCall::Rename) return 0u;
        ++renames;
        // The same system error ended the program when a read met it; on this rename it is treated
        // as a lock and tried again.
        return OsErrAccessDenied;
    });
    Responder.AnswerButton("&Nein");
    f->Rebuild();
    OsSetFaultHook(nullptr);
    EXPECT_EQ(DbShellStatus, 2);
    EXPECT_EQ(DbError, EsSaveRenameFailed);
    // The rename gets the whole count of 32, not the shortened one that starts at seven eighths.
    EXPECT_EQ(renames, 32);
    EXPECT_EQ(Responder.Texts(),
              std::vector<std::string>{"TESTFILE:  Record oder Datei gelockt. Noch einmal versuchen? "});
    f->ReadFind(3, "DL1ABC");
    EXPECT_EQ(DbShellStatus, 0) << "the file is as it was";
}

} // namespace
