// Autobackup and autorestore: where the copies lie, the protection of a larger copy, the restore's
// outcome decided by the logbook, and an interrupted copy that leaves the previous one usable.
#include "core/settings.h"
#include "engine/dbfile.h"
#include "exchange/autobackup.h"
#include "exchange/copyprogress.h"
#include "engine/diskroom.h"
#include "platform/os/osfile.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A missing file gives the same empty string as an empty one, because the stream simply fails to
// open. Tests that must tell the two apart ask fs::exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// One unit is 128 bytes, so Units(500, 'n') is 64000 bytes. The size checks divide by the same 128
// to get back to units.
std::string Units(int units, char c) {
    return std::string(static_cast<size_t>(units) * 128, c);
}

// AutobackupPath is a global setting. Each test starts with it empty, which makes the data
// directory both source and target, and a test that wants the copies elsewhere sets it to a folder
// of its own. The old value comes back before the base fixture is taken down.
class TAutobackupTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        SavedPath = AutobackupPath;
        AutobackupPath.clear();
    }
    void TearDown() override {
        AutobackupPath = SavedPath;
        TLogbookTest::TearDown();
    }
    std::string SavedPath;
};

TEST_F(TAutobackupTest, WithoutADirectoryTheCopiesLieInTheDataDirectory) {
    WriteAll(Dir.File("LB300001.DAT"), "logbook");
    WriteAll(Dir.File("QVCNOTE.DAT"), "notes");
    // The first argument suppresses the question before the run, the second forces a larger copy
    // to be replaced. With true and false the run asks nothing and still protects a larger copy.
    RunAutobackup(true, false);
    EXPECT_EQ(ReadAll(Dir.File("LB300001.BUP")), "logbook");
    EXPECT_EQ(ReadAll(Dir.File("QVCNOTE.BUP")), "notes");
    EXPECT_FALSE(fs::exists(Dir.File("QV3CBUCH.BUP"))) << "a missing file is skipped";
    EXPECT_FALSE(fs::exists(Dir.File("LB300001.BU$")));
    // The vectors are compared element by element, so the order of the groups is fixed here as
    // well as their names. The logbook stands first.
    EXPECT_EQ(AutobackupBaseNames(), (std::vector<std::string>{"LB300001", "QV3CBUCH", "QVCNOTE", "QVLNOTE",
                                                               "DXCC0001", "QVQSLVIA", "QVLABELS"}));
}

// Lies outside the test because the recorder writes to it while the test reads it afterwards. The
// run owns the recorder through a unique_ptr, so nothing kept in the recorder itself could be read
// after the run.
std::vector<std::string> ProgressLog;

class TRecordedProgress : public TCopyProgress {
public:
    // Opening the window makes one entry, "caption|label", so a second window in the same run
    // would show up as an extra entry.
    explicit TRecordedProgress(const TCopyProgressTexts& t) { ProgressLog.push_back(t.Caption + "|" + t.Label1); }
    void SetFileText(const std::string&) override {}
    void Step() override {}
    void SetPercent(int percent) override { ProgressLog.push_back(std::to_string(percent)); }
};

TEST_F(TAutobackupTest, TheWindowShowsTheShareCopiedInPercent) {
    ProgressLog.clear();
    OpenCopyProgressHook = [](const TCopyProgressTexts& t) -> std::unique_ptr<TCopyProgress> {
        return std::make_unique<TRecordedProgress>(t);
    };
    // The expected numbers fit a copy in blocks of 30000 bytes with the percentage cut off, not
    // rounded: 30000 of 70000 is 42.8 and gives 42, 60000 is 85.7 and gives 85, and the rest gives
    // 100. Another length here needs other numbers below.
    WriteAll(Dir.File("LB300001.DAT"), std::string(70000, 'x'));
    RunAutobackup(true, false);
    EXPECT_EQ(ProgressLog, (std::vector<std::string>{" Backup |Sichern der Logbuch-Datei", "42", "85", "100"}));
    // The hook is global and would go on recording the runs of later tests. The check above is an
    // EXPECT, which does not leave the test, so this line is reached after a mismatch too.
    OpenCopyProgressHook = nullptr;
}

TEST_F(TAutobackupTest, ALargerCopyIsKeptUnlessForced) {
    TTempDir target;
    AutobackupPath = target.Path();
    // Sizes are in units of 128 bytes. Against a current file of 500 units, a copy of 8000
    // (1024000 bytes) is replaced and one of 8024 (1027072 bytes) is kept, so the limit lies
    // between them. Forcing replaces even the copy of 9000, and a copy of equal or smaller size is
    // replaced without forcing.
    struct TCase {
        int Current, Backup;
        bool Forced, Replaced;
    } cases[] = {{500, 9000, false, false}, {500, 9000, true, true}, {500, 8000, false, true},
                 {500, 8024, false, false}, {9000, 9000, false, true}, {9001, 9000, false, true}};
    for (const TCase& c : cases) {
        WriteAll(Dir.File("LB300001.DAT"), Units(c.Current, 'n'));
        WriteAll(target.File("LB300001.BUP"), Units(c.Backup, 'o'));
        RunAutobackup(true, c.Forced);
        // The size alone tells which file lies there, since Current and Backup differ wherever the
        // outcome matters. In the case 9000 against 9000 both outcomes have the same size.
        EXPECT_EQ(ReadAll(target.File("LB300001.BUP")).size() / 128, static_cast<size_t>(c.Replaced ? c.Current : c.Backup))
            << c.Current << " " << c.Backup << " " << c.Forced;
    }
    // Asked first unless no question is set.
    Responder.AnswerButton("&Nein");
    WriteAll(Dir.File("LB300001.DAT"), "x");
    // Forcing does not skip the question: the answer no leaves the copy of the last case, 9001
    // units of 'n', in place.
    RunAutobackup(false, true);
    EXPECT_EQ(Responder.Texts().back(), "Autobackup durchf\xFChren?");
    EXPECT_NE(ReadAll(target.File("LB300001.BUP")), "x");
}

TEST_F(TAutobackupTest, ACopyThatCannotBeCreatedEndsTheRun) {
    AutobackupPath = Dir.File("missing/dir");
    WriteAll(Dir.File("LB300001.DAT"), "logbook");
    Responder.AnswerButton("OK");
    EXPECT_FALSE(RunAutobackup(true, false));
    // One message, which names the folder the copies were to go to.
    ASSERT_EQ(Responder.Texts().size(), 1u);
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means the
    // message starts with this text. What follows it is left open. The message shows the folder
    // with a slash added to the path that was set.
    EXPECT_EQ(Responder.Texts()[0].rfind("Autobackup-Dateien k\xF6nnen nicht angelegt werden (" +
                                             Dir.File("missing/dir") + "/).",
                                         0),
              0u)
        << Responder.Texts()[0];
}

// The disk of the autobackup folder fills in the middle of a copy: the run says so with the folder and
// the files not saved, each earlier copy stays as it was, the groups that found room are saved, and no
// partial ".BU$" is left.
TEST_F(TAutobackupTest, ACopyThatFindsNoRoomIsSaidAndKeepsTheEarlierCopy) {
    TTempDir target;
    AutobackupPath = target.Path();
    // The logbook must be long enough for at least three writes and the notes for two. Otherwise
    // the cases that fail from write 2 and from write 1 would find no write to fail, and the run
    // would succeed.
    const std::string logbook(100000, 'l'), notes(70000, 'n');
    struct TCase {
        // Searched for as a part of the path, so ".BU$" hits the scratch copies of both groups,
        // while a full name hits one.
        std::string FullFile; // the copy whose writes find no room
        int FullFrom;         // from its write numbered this on
        // The order counts: the checks below look for the logbook in the first element and for the
        // notes in the last. With a single name both are the same element.
        std::vector<std::string> NotSaved;
    } cases[] = {
        {"LB300001.BU$", 0, {"LB300001.DAT"}},
        {"LB300001.BU$", 2, {"LB300001.DAT"}},
        {"QVCNOTE.BU$", 1, {"QVCNOTE.DAT"}},
        {".BU$", 0, {"LB300001.DAT", "QVCNOTE.DAT"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FullFile + " from write " + std::to_string(c.FullFrom));
        WriteAll(Dir.File("LB300001.DAT"), logbook);
        WriteAll(Dir.File("QVCNOTE.DAT"), notes);
        WriteAll(target.File("LB300001.BUP"), "earlier logbook");
        WriteAll(target.File("QVCNOTE.BUP"), "earlier notes");
        int writes = 0;
        OsSetFaultHook([&](TOsCall call, int32_t, const std::string& path) -> uint32_t {
            if (call != TOsCall::Write || path.find(c.FullFile) == std::string::npos) return 0;
            // Counting starts at 0 and takes in only writes to the chosen copy. With FullFrom 2,
            // writes 0 and 1 pass and each later one reports a full disk. A return of 0 lets the
            // call go on as usual.
            return writes++ >= c.FullFrom ? OsErrDiskFull : 0;
        });
        Responder.AnswerButton("OK");
        const bool whole = RunAutobackup(true, false);
        // The hook refers to the counter and the case of this pass of the loop, so it has to go
        // before they do.
        OsSetFaultHook(nullptr);
        EXPECT_FALSE(whole);
        ASSERT_FALSE(Responder.Texts().empty());
        // The responder keeps the texts of the earlier cases, so only the last one belongs to this
        // run.
        const std::string told = Responder.Texts().back();
        EXPECT_EQ(told.rfind("Autobackup nicht erfolgreich!\r\n" + NoRoomOnDiskText(target.Path()), 0), 0u) << told;
        for (const std::string& name : c.NotSaved)
            EXPECT_NE(told.find(name), std::string::npos) << told;
        const bool logbookSaved = c.NotSaved[0] != "LB300001.DAT";
        EXPECT_EQ(ReadAll(target.File("LB300001.BUP")), logbookSaved ? logbook : "earlier logbook");
        EXPECT_EQ(ReadAll(target.File("QVCNOTE.BUP")), c.NotSaved.back() == "QVCNOTE.DAT" ? "earlier notes" : notes);
        for (const fs::directory_entry& f : fs::directory_iterator(target.Path()))
            EXPECT_EQ(f.path().extension().string(), ".BUP") << f.path() << " was left";
    }
}

TEST_F(TAutobackupTest, RestoreIsDecidedByTheLogbook) {
    WriteAll(Dir.File("QV3CBUCH.DAT"), "current list");
    WriteAll(Dir.File("QV3CBUCH.BUP"), "saved list");
    // Answers are queued before the call that asks: first yes to the restore, then OK to the
    // message about its outcome. There is no logbook copy here, so the restore fails although the
    // list has a usable one.
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("OK");
    EXPECT_FALSE(RunAutorestore());
    EXPECT_EQ(Responder.Texts().back(), "Autorestore nicht erfolgreich!");
    EXPECT_EQ(ReadAll(Dir.File("QV3CBUCH.DAT")), "current list") << "no other group restored";

    // A logbook of two QSOs is saved; a third one added afterwards is gone after the restore.
    ASSERT_TRUE(OpenLogbookQsoFile());
    for (const char* call : {"DL1AA", "DL2BB"}) {
        NewQso(call, "01.02.2024", "12:00:00");
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseLogbookQsoFile();
    RunAutobackup(true, false);
    ASSERT_TRUE(OpenLogbookQsoFile());
    NewQso("DL3CC", "01.02.2024", "12:00:00");
    AddQso(1, 1);
    CloseLogbookQsoFile();
    // Written only now because the run above also copied QV3CBUCH.DAT, with "current list", over
    // the earlier "saved list". Without this line the check of the restored list could not tell
    // old from new.
    WriteAll(Dir.File("QV3CBUCH.BUP"), "saved list");
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("OK");
    EXPECT_TRUE(RunAutorestore());
    EXPECT_EQ(Responder.Texts().back(), "Autorestore erfolgreich!");
    EXPECT_EQ(ReadAll(Dir.File("QV3CBUCH.DAT")), "saved list");
    EXPECT_FALSE(fs::exists(Dir.File("LB300001.BU$")));
    ASSERT_TRUE(OpenLogbookQsoFile());
    int count = 0;
    LogbookFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        ++count;
        LogbookFile->ReadNext(1);
    }
    // The loop ends on a status other than 0. It is reset so that the end of the file is not taken
    // for an error by what follows.
    DbShellStatus = 0;
    CloseLogbookQsoFile();
    EXPECT_EQ(count, 2);
}

TEST_F(TAutobackupTest, AnEmptyCopyRestoresNothing) {
    WriteAll(Dir.File("QVCNOTE.DAT"), "notes");
    WriteAll(Dir.File("QVCNOTE.BUP"), "");
    // Restores one group directly, without the logbook deciding and without a question. A copy of
    // 0 bytes counts as a failure and leaves the live file alone, so it cannot wipe the notes.
    EXPECT_FALSE(AutorestoreGroup("QVCNOTE"));
    EXPECT_EQ(ReadAll(Dir.File("QVCNOTE.DAT")), "notes");
}

// A run marks itself while it works and takes the mark away at its end; a mark found at a start is a
// run that was cut: its ".BU$" copy goes, the earlier ".BUP" stays, and the operator is told once.
TEST_F(TAutobackupTest, ACutRunIsNamedAtTheNextStartAndItsScratchCopyGoes) {
    TTempDir stick;
    AutobackupPath = stick.Path();
    WriteAll(Dir.File("LB300001.DAT"), "logbook");
    RunAutobackup(true, false);
    EXPECT_EQ(ReadAll(stick.File("LB300001.BUP")), "logbook");
    EXPECT_FALSE(fs::exists(Dir.File(AutobackupMarkName))) << "a run that ended left its mark";
    CheckUnfinishedAutobackup();
    EXPECT_TRUE(Responder.Texts().empty());

    // What a kill while the logbook was copied leaves behind.
    WriteAll(stick.File("LB300001.BU$"), "log");
    WriteAll(stick.File("QVCNOTE.BU$"), "someone else's");
    // The mark lies in the data directory, not beside the copies. Its first line is the target
    // folder, which the message repeats, and its second the scratch copy that was being written,
    // which is the one to be removed.
    WriteAll(Dir.File(AutobackupMarkName), stick.Path() + "\n" + stick.File("LB300001.BU$") + "\n");
    Responder.AnswerButton("OK");
    CheckUnfinishedAutobackup();
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0],
              "Das Autobackup nach " + stick.Path() +
                  " wurde nicht beendet.\r\n"
                  "Die Autobackup-Dateien dort sind vollst\xE4ndig, aber nicht alle auf dem "
                  "neuesten Stand.\r\nBitte f\xFChren Sie das Autobackup erneut durch.");
    EXPECT_FALSE(fs::exists(stick.File("LB300001.BU$")));
    EXPECT_EQ(ReadAll(stick.File("QVCNOTE.BU$")), "someone else's") << "only what the mark names goes";
    EXPECT_EQ(ReadAll(stick.File("LB300001.BUP")), "logbook");
    EXPECT_FALSE(fs::exists(Dir.File(AutobackupMarkName)));
    // The first check took the mark away, so the second finds nothing to report and the count of
    // messages stays at one.
    CheckUnfinishedAutobackup();
    EXPECT_EQ(Responder.Texts().size(), 1u);
}

} // namespace
