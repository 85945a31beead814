/*
 * Checks the program's start by preparing data files, building the main window and reading what
 * its constructor left behind. Prepare() fills the files under a file manager of its own and stops
 * it again, so the window meets them as a fresh start would. Answers to message boxes are queued
 * before the window is built, and the number of boxes shown is part of what is checked. The tests
 * cover the choice of the current logbook, the upkeep of the prefix files and counters, and the
 * files' state after the window is destroyed.
 */
#include "shell/hauptwin.h"
#include "shell/startup.h"
#include "tests/shell/shell_fixture.h"

#include "datafiles/records.h"
#include "platform/sound/sound.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace {

using TStartTest = TShellTest;

TEST_F(TStartTest, MissingMapDataEndsBeforeAnyWindow) {
    TTempDir empty;
    Responder.AnswerButton("OK");
    EXPECT_FALSE(CheckProgramDirectory(empty.Path()));
    ASSERT_EQ(Responder.Shown().size(), 1u);
    // The literals are split after \xFC because a hex escape takes in as many hex digits as
    // follow, and the b and f that come next would count as such. Before a p no split is needed.
    EXPECT_EQ(Responder.Shown()[0].Text,
              "Falsches Programmverzeichnis! Kopieren Sie die Updatedateien in das Quorvante-Verzeichnis "
              "oder \xFC"
              "berpr\xFC"
              "fen Sie das Arbeitsverzeichnis der Verkn\xFCpfung.");
    EXPECT_FALSE(DbEngineRunning());

    // The marker in any case of its name is found; archive support is built in.
    TTempDir other;
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the check looks for it.
    std::ofstream(other.File("QVPP.DAT")) << "x";
    EXPECT_TRUE(ArchiveSupportPresent());
    EXPECT_TRUE(CheckProgramDirectory(other.Path()));
    EXPECT_TRUE(CheckProgramDirectory(Dir.Path()));
    // Still one message: the successful checks show nothing.
    EXPECT_EQ(Responder.Shown().size(), 1u);
}

TEST_F(TStartTest, EmptyProjectFileGetsTheDefaultProject) {
    {
        // The block ends the window's life, so that the checks after it see what its destructor
        // did.
        TqvHauptWin window;
        EXPECT_TRUE(window.StartSucceeded);
        EXPECT_TRUE(window.DatabasesOpen);
        EXPECT_EQ(CurrentLogbookNumber, 1);
        ASSERT_NE(CurrentProject, nullptr);
        EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Neues Log");
        EXPECT_EQ(GetShortStr(CurrentProject->Logbook.FileName, 12), "LB300001.DAT");
        EXPECT_EQ(GetShortStr(CurrentProject->Logbook.FormatName, 10), "QUORVANTE3");
        EXPECT_EQ(CurrentProject->Logbook.LayoutType, 9);
        EXPECT_EQ(int32_t{CurrentProject->Logbook.QsoCount}, 0);
        EXPECT_EQ(window.lAktLogbuch.Caption(), "akt.Log:Neues Log");
        EXPECT_EQ(window.Caption(), "Belvon  Quorvante  V 3.0 ");
        // The catalogue files of the start are open, the setup files among them.
        EXPECT_NE(SetupFile, nullptr);
        EXPECT_NE(Setup2File, nullptr);
        EXPECT_NE(PrefixFile, nullptr);
        EXPECT_NE(CountryInfoFile, nullptr);
        EXPECT_NE(ClusterSpotFile, nullptr);
    }
    // Destroying the window closed every file, erased the cluster lines and stopped the engine.
    EXPECT_EQ(ProjectFile, nullptr);
    EXPECT_EQ(SetupFile, nullptr);
    EXPECT_EQ(PrefixFile, nullptr);
    EXPECT_EQ(CountryInfoFile, nullptr);
    EXPECT_FALSE(DbEngineRunning());
    EXPECT_FALSE(Exists("QVCI.DAT"));
    EXPECT_TRUE(Exists("QV3PRO.DAT"));

    // The next start finds the same logbook again and stores it in the setup record.
    CurrentLogbookNumber = -1;
    {
        TqvHauptWin window;
        EXPECT_EQ(CurrentLogbookNumber, 1);
        EXPECT_EQ(int32_t{SetupBuffer->CurrentLogbookNumber}, 1);
        // A count of one shows that the second start added no further default project.
        EXPECT_EQ(ProjectFile->KeyCount(1), 1);
    }
}

TEST_F(TStartTest, ForeignFormatAtTheStoredNumberIsReportedAndPassedOver) {
    Prepare([&] {
        ASSERT_TRUE(OpenProjectFile());
        EXPECT_EQ(AddProject("Eigen", "LB300001.DAT"), 1);
        EXPECT_EQ(AddProject("Import", "LB300002.DAT", "ZALIX2000"), 2);
        EXPECT_EQ(AddProject("Import2", "LB300003.DAT", "ZALIX99"), 3);
        EXPECT_EQ(AddProject("Zweites", "LB300004.DAT"), 4);
        CloseProjectFile();
        StoreCurrentNumber(2);
    });
    // One answer for each foreign logbook met. The search goes forward from the stored number 2,
    // reports 2 and 3, and stops at 4. Project 1 has the own format too but lies before the
    // starting point.
    Responder.AnswerButton("OK");
    Responder.AnswerButton("OK");
    TqvHauptWin window;
    EXPECT_EQ(CurrentLogbookNumber, 4);
    EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Zweites");
    ASSERT_EQ(Responder.Shown().size(), 2u);
    EXPECT_EQ(Responder.Shown()[0].Text, ForeignLogbookText);
    EXPECT_EQ(Responder.Shown()[0].Text.rfind("In der Liste der Logb\xFC" "cher befindet sich ein fehlerhaftes Log, ", 0),
              0u);
}

TEST_F(TStartTest, ForeignLogbooksToTheEndFallBackToTheFirstOwnFormat) {
    Prepare([&] {
        ASSERT_TRUE(OpenProjectFile());
        EXPECT_EQ(AddProject("Fremd", "LB300001.DAT", "ZALIX2000"), 1);
        EXPECT_EQ(AddProject("Eigen", "LB300002.DAT"), 2);
        EXPECT_EQ(AddProject("Fremd2", "LB300003.DAT", "ZALIX2000"), 3);
        CloseProjectFile();
        StoreCurrentNumber(3);
    });
    // Only number 3, the stored one, is reported. Nothing follows it, so the search turns to the
    // start of the list, where the foreign number 1 is skipped without a message and 2 is taken.
    Responder.AnswerButton("OK");
    TqvHauptWin window;
    // The warned-about foreign logbook is not taken: the first of the own format is.
    EXPECT_EQ(CurrentLogbookNumber, 2);
    EXPECT_EQ(Responder.Shown().size(), 1u);
}

TEST_F(TStartTest, StoredNumberThatNoLongerExistsTakesTheFirstWithoutAWord) {
    Prepare([&] {
        ASSERT_TRUE(OpenProjectFile());
        EXPECT_EQ(AddProject("Eins", "LB300001.DAT"), 1);
        EXPECT_EQ(AddProject("Zwei", "LB300002.DAT"), 2);
        CloseProjectFile();
        // No project has number 9. No answer is queued either, as this case must pass without a
        // message box.
        StoreCurrentNumber(9);
    });
    TqvHauptWin window;
    EXPECT_EQ(CurrentLogbookNumber, 1);
    EXPECT_TRUE(Responder.Shown().empty());
}

TEST_F(TStartTest, OwnPrefixListLosesEmptyRecordsAndTheQsoCounterIsRepaired) {
    Prepare([&] {
        ASSERT_TRUE(OpenProjectFile());
        EXPECT_EQ(AddProject("Eins", "LB300001.DAT"), 1);
        // Fetches the stored record before changing it, so that the wrong count of 77 is written
        // to an existing project. The start has to replace it with the 250 entries added below.
        ProjectFile->ReadFind(1, LongToKey5(1));
        CurrentProject->Logbook.QsoCount = 77;
        ASSERT_TRUE(WriteCurrentProject());
        ASSERT_EQ(DbShellStatus, 0);
        // Set before the logbook is opened, as the logbook file belongs to the current number.
        CurrentLogbookNumber = 1;
        ASSERT_TRUE(OpenLogbookQsoFile());
        for (int i = 0; i < 250; ++i) {
            ClearQsoRecord(1, 1);
            SetQsoField(1, 2, 1, "DL" + std::to_string(i) + "AB");
            SetQsoField(1, 1, 1, "01.02.2024");
            SetQsoField(1, 44, 1, "10:00:00");
            AddQso(1, 1);
        }
        CloseLogbookQsoFile();
        CloseProjectFile();
        StoreCurrentNumber(1);

        ASSERT_TRUE(OpenOwnPrefixFile());
        struct TRow {
            const char* Prefix;
            const char* Dxcc;
            const char* Country;
        };
        // A row counts as empty when both the DXCC prefix and the country are missing, so AA2 and
        // AA3 stay with one of them filled. AA4 and AA5 are neighbours, which would expose a
        // clean-up that skips the record after a deleted one.
        for (const TRow& row : {TRow{"AA1", "", ""}, TRow{"AA2", "K", ""}, TRow{"AA3", "", "Insel"},
                                TRow{"AA4", "", ""}, TRow{"AA5", "", ""}, TRow{"AA6", "DL", "Deutschland"}}) {
            OwnPrefixFile->ClearRecord();
            PutShortStr(OwnPrefixBuffer->Prefix, 6, row.Prefix);
            PutShortStr(OwnPrefixBuffer->DxccPrefix, 6, row.Dxcc);
            PutShortStr(OwnPrefixBuffer->CountryName, 30, row.Country);
            OwnPrefixFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
        CloseOwnPrefixFile();
        // Back to the unset value, so that the window has to take the number from the setup
        // record.
        CurrentLogbookNumber = -1;
    });
    TqvHauptWin window;
    EXPECT_EQ(int32_t{CurrentProject->Logbook.QsoCount}, 250);
    std::vector<std::string> kept;
    // Walks the file in key order until the status reports that no record follows.
    OwnPrefixFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        kept.push_back(GetShortStr(OwnPrefixBuffer->Prefix, 6));
        OwnPrefixFile->ReadNext(1);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"AA2", "AA3", "AA6"}));
    // The repaired count is stored, not only held in memory.
    ProjectFile->ReadFind(1, LongToKey5(1));
    EXPECT_EQ(int32_t{CurrentProject->Logbook.QsoCount}, 250);
}

TEST_F(TStartTest, StartPageFollowsALogbookChangedElsewhere) {
    Prepare([&] {
        ASSERT_TRUE(OpenProjectFile());
        EXPECT_EQ(AddProject("Eins", "LB300001.DAT"), 1);
        EXPECT_EQ(AddProject("Zwei", "LB300002.DAT"), 2);
        CloseProjectFile();
        StoreCurrentNumber(1);
    });
    TqvHauptWin window;
    EXPECT_EQ(window.lAktLogbuch.Caption(), "akt.Log:Eins");
    // A window changed the current logbook and left the project record on it.
    CurrentLogbookNumber = 2;
    // The number alone was changed above, so this call also has to fetch the matching project
    // record.
    window.ShowStartPage();
    EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Zwei");
    EXPECT_EQ(window.lAktLogbuch.Caption(), "akt.Log:Zwei");
    // A logbook that is gone: the first of the list.
    CurrentLogbookNumber = 7;
    window.ShowStartPage();
    // The page corrects the current number itself, not just the caption.
    EXPECT_EQ(CurrentLogbookNumber, 1);
    EXPECT_EQ(window.lAktLogbuch.Caption(), "akt.Log:Eins");
    // The clocks sit in the lower band, the own call in the upper one.
    const TPanel& lower = window.imageorangerechts;
    EXPECT_GE(window.lUTC.Top(), lower.Top());
    EXPECT_LE(window.lUTC.Top() + window.lUTC.Height(), lower.Top() + lower.Height());
    EXPECT_EQ(window.lLocal.Left(), window.Image2.Width());
    EXPECT_EQ(lower.Top(), window.imageblaurechts.Top() + window.imageblaurechts.Height());
}

TEST_F(TStartTest, MainPrefixMarksFollowTheValidity) {
    Prepare([&] {
        ASSERT_TRUE(OpenPrefixFile());
        struct TRow {
            const char* Prefix;
            const char* Dxcc;
            int32_t Until;
            uint8_t Mark;
            const char* Locator;
        };
        // The mark H belongs to a prefix that equals its DXCC prefix and is still valid, with an
        // end date of 0 meaning no end. DL gains it, DA differs from its DXCC prefix, and Y2 loses
        // it because its end date has passed. The blanks and the tab around some locators must be
        // gone after the start.
        for (const TRow& row : {TRow{"DL", "DL", 0, 0, " JO62\t"}, TRow{"DA", "DL", 0, 0, "JO40"},
                                TRow{"Y2", "Y2", 1000, 'H', "JO60"}, TRow{"Y3", "Y2", 0, 0, ""},
                                TRow{"DB", "DL", 0, 0, ""}, TRow{"DB", "DL", 0, 0, " JO50"}}) {
            PrefixFile->ClearRecord();
            PutShortStr(PrefixBuffer->Prefix, 6, row.Prefix);
            PutShortStr(PrefixBuffer->DxccPrefix, 6, row.Dxcc);
            PutShortStr(PrefixBuffer->Locator, 6, row.Locator);
            PrefixBuffer->ValidUntil = row.Until;
            PrefixBuffer->ClassMark = row.Mark;
            PrefixFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0) << row.Prefix;
        }
        ClosePrefixFile();
    });
    TqvHauptWin window;
    // Returns a copy of the first matching record, so a later read into the shared buffer cannot
    // change it. The status is tested before the buffer, which ends the loop when the prefix is
    // not found.
    auto read = [](const std::string& prefix) {
        PrefixFile->ReadFirst(1);
        while (DbShellStatus == 0 && GetShortStr(PrefixBuffer->Prefix, 6) != prefix)
            PrefixFile->ReadNext(1);
        EXPECT_EQ(DbShellStatus, 0) << prefix;
        return *PrefixBuffer;
    };
    EXPECT_EQ(read("DL").ClassMark, 'H');
    EXPECT_EQ(GetShortStr(read("DL").Locator, 6), "JO62");
    EXPECT_EQ(read("DA").ClassMark, 0);
    EXPECT_EQ(read("Y2").ClassMark, 0); // out of date: loses its mark
    EXPECT_EQ(read("DB").ClassMark, 0);
    // Two records of the same prefix and menu code: the upkeep ends, and both are looked after.
    PrefixFile->ReadFind(1, "DB    ");
    PrefixFile->ReadNext(1);
    EXPECT_EQ(GetShortStr(PrefixBuffer->Locator, 6), "JO50");
}

} // namespace

TEST(FirstStart, UtcOffsetFollowsTheComputersTimeZone) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    const struct {
        const char* Zone;
        // In the POSIX notation zones west of Greenwich are positive, and the result keeps that
        // sign: EST5 gives 5 and JST-9 gives -9. The half hour in -5:30 goes to -6.
        int32_t Hours;
    } cases[] = {{"UTC0", 0}, {"EST5", 5}, {"JST-9", -9}, {"IST-5:30", -6}};
    for (const auto& c : cases) {
        setenv("TZ", c.Zone, 1);
        // Makes the C library take over the changed variable.
        tzset();
        EXPECT_EQ(ComputerUtcOffsetHours(), c.Hours) << c.Zone;
    }
    // A variable that was not set is removed again, since an empty one is not the same as none.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
