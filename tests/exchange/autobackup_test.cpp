// Autobackup and autorestore: where the copies lie, the protection of a larger copy, the restore's
// outcome decided by the logbook, and an interrupted copy that leaves the previous one usable.
#include "core/settings.h"
#include "engine/dbfile.h"
#include "exchange/autobackup.h"
#include "exchange/copyprogress.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Units(int units, char c) {
    return std::string(static_cast<size_t>(units) * 128, c);
}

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
    RunAutobackup(true, false);
    EXPECT_EQ(ReadAll(Dir.File("LB300001.BUP")), "logbook");
    EXPECT_EQ(ReadAll(Dir.File("QVCNOTE.BUP")), "notes");
    EXPECT_FALSE(fs::exists(Dir.File("QV3CBUCH.BUP"))) << "a missing file is skipped";
    EXPECT_FALSE(fs::exists(Dir.File("LB300001.BU$")));
    EXPECT_EQ(AutobackupBaseNames(), (std::vector<std::string>{"LB300001", "QV3CBUCH", "QVCNOTE", "QVLNOTE",
                                                               "DXCC0001", "QVQSLVIA", "QVLABELS"}));
}

std::vector<std::string> ProgressLog;

class TRecordedProgress : public TCopyProgress {
public:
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
    WriteAll(Dir.File("LB300001.DAT"), std::string(70000, 'x'));
    RunAutobackup(true, false);
    EXPECT_EQ(ProgressLog, (std::vector<std::string>{" Backup |Sichern der Logbuch-Datei", "42", "85", "100"}));
    OpenCopyProgressHook = nullptr;
}

TEST_F(TAutobackupTest, ALargerCopyIsKeptUnlessForced) {
    TTempDir target;
    AutobackupPath = target.Path();
    struct TCase {
        int Current, Backup;
        bool Forced, Replaced;
    } cases[] = {{500, 9000, false, false}, {500, 9000, true, true}, {500, 8000, false, true},
                 {500, 8024, false, false}, {9000, 9000, false, true}, {9001, 9000, false, true}};
    for (const TCase& c : cases) {
        WriteAll(Dir.File("LB300001.DAT"), Units(c.Current, 'n'));
        WriteAll(target.File("LB300001.BUP"), Units(c.Backup, 'o'));
        RunAutobackup(true, c.Forced);
        EXPECT_EQ(ReadAll(target.File("LB300001.BUP")).size() / 128, static_cast<size_t>(c.Replaced ? c.Current : c.Backup))
            << c.Current << " " << c.Backup << " " << c.Forced;
    }
    // Asked first unless no question is set.
    Responder.AnswerButton("&Nein");
    WriteAll(Dir.File("LB300001.DAT"), "x");
    RunAutobackup(false, true);
    EXPECT_EQ(Responder.Texts().back(), "Autobackup durchf\xFChren?");
    EXPECT_NE(ReadAll(target.File("LB300001.BUP")), "x");
}

TEST_F(TAutobackupTest, ACopyThatCannotBeCreatedEndsTheRun) {
    AutobackupPath = Dir.File("missing/dir");
    WriteAll(Dir.File("LB300001.DAT"), "logbook");
    Responder.AnswerButton("OK");
    RunAutobackup(true, false);
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{"Autobackup-Dateien k\xF6nnen nicht angelegt werden"}));
}

TEST_F(TAutobackupTest, RestoreIsDecidedByTheLogbook) {
    WriteAll(Dir.File("QV3CBUCH.DAT"), "current list");
    WriteAll(Dir.File("QV3CBUCH.BUP"), "saved list");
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
    DbShellStatus = 0;
    CloseLogbookQsoFile();
    EXPECT_EQ(count, 2);
}

TEST_F(TAutobackupTest, AnEmptyCopyRestoresNothing) {
    WriteAll(Dir.File("QVCNOTE.DAT"), "notes");
    WriteAll(Dir.File("QVCNOTE.BUP"), "");
    EXPECT_FALSE(AutorestoreGroup("QVCNOTE"));
    EXPECT_EQ(ReadAll(Dir.File("QVCNOTE.DAT")), "notes");
}

} // namespace
