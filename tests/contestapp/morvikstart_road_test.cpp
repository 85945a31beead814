// The stand-alone contest program's whole run on a data directory whose logbook list "QVPRO" is there
// but cannot be opened: the operator is told which file and why, and the program ends at once instead
// of opening its window, with its files closed and its directory free for the next start. And its
// start in a folder without the prefix table, which it takes from the build.
#include "contestapp/morvikapp.h"
#include "platform/os/osdirlock.h"
#include "platform/os/osfile.h"
#include "platform/vcl/forms.h"
#include "tests/contestapp/morvik_fixture.h"

#include "datafiles/projectdefaults.h"
#include "engine/opstring.h"

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

class TMorvikStartRoadTest : public TMorvikTest {
protected:
    void TearDown() override {
        OsSetFaultHook(nullptr);
        if (Held != OsInvalidHandle) OsCloseFile(Held);
        TMorvikTest::TearDown();
    }

    // A logbook list as the program leaves it.
    static void MakeProjectList() {
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(OpenPreviousLogbookListFile());
        PreviousLogbookListFile->ReadFirst(1);
        ClosePreviousLogbookListFile();
        StopFileManager();
    }

    // The program's run as its main block makes it. A window loop still running after the time limit
    // is ended, so that a start that does not end fails instead of hanging.
    int RunProgram(bool& loopRan) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [&loopRan] {
            loopRan = true;
            Application.Terminate();
        });
        limit.start(5000);
        return RunMorvik(Dir.Path());
    }

    int32_t Held = OsInvalidHandle;
};

} // namespace

TEST_F(TMorvikStartRoadTest, ALogbookListThatCannotBeOpenedIsNamedWithItsCauseAndTheProgramEnds) {
    const std::string path = Dir.File("QVPRO.DAT");
    const std::string start = "Die Logbuchliste " + path +
                              " kann nicht ge\xF6"
                              "ffnet werden: ";
    const std::string end = ". Das Programm wird beendet.";
    const struct {
        const char* What;
        std::function<void()> Spoil;
        std::string Reason;
    } cases[] = {
        {"a directory in its place", [&] { std::filesystem::create_directory(path); },
         "Zugriff verweigert (schreibgesch\xFCtzt, nicht lesbar oder ein Verzeichnis)"},
        {"not readable",
         [&] {
             MakeProjectList();
             OsSetFaultHook([path](TOsCall call, int32_t, const std::string& file) {
                 return call == TOsCall::Open && file == path ? OsErrAccessDenied : 0u;
             });
         },
         "Zugriff verweigert (schreibgesch\xFCtzt, nicht lesbar oder ein Verzeichnis)"},
        {"held open by another program",
         [&] {
             MakeProjectList();
             ASSERT_TRUE(OsOpenFile(path, false, Held));
         },
         "sie wird von einem anderen Programm benutzt"},
    };
    MakePrefixFile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Spoil();
        const size_t shownBefore = Responder.Texts().size();
        Responder.AnswerButton("OK");
        bool loopRan = false;
        EXPECT_EQ(RunProgram(loopRan), 1);
        EXPECT_FALSE(loopRan) << "the program opened its window";
        const std::vector<std::string> texts = Responder.Texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(shownBefore), texts.end()),
                  std::vector<std::string>{start + c.Reason + end});
        EXPECT_TRUE(Ends.empty()) << "the program ended on a severe error";
        EXPECT_FALSE(DbEngineRunning()) << "files left open";
        uint32_t osError = 0;
        EXPECT_TRUE(OsLockDataDirectory(Dir.Path(), osError)) << "the directory is still locked";
        OsUnlockDataDirectory();

        OsSetFaultHook(nullptr);
        if (Held != OsInvalidHandle) OsCloseFile(Held);
        Held = OsInvalidHandle;
        std::filesystem::remove_all(path);
        std::filesystem::remove(Dir.File("QVPRO.IX"));
        Ends.clear();
    }
}

// The program started in a folder of the operator's choice: the prefix table comes from the build
// when the folder has none or only the empty one an earlier start left; a table of the operator's own
// stays as it is.
TEST_F(TMorvikStartRoadTest, FirstStartInAnotherFolderTakesThePrefixTableFromTheBuild) {
    const std::string supplied = Dir.Path() + "build/data/";
    std::filesystem::create_directories(supplied);
    MakePrefixFile(); // "DL"
    for (const char* file : {"QVPREFIX.DAT", "QVPREFIX.IX"})
        std::filesystem::rename(Dir.File(file), supplied + file);
    MorvikSuppliedData = supplied;
    struct TRestore {
        ~TRestore() { MorvikSuppliedData.clear(); }
    } restore;

    auto firstPrefix = [] {
        PrefixFile->ReadFirst(1);
        return DbShellStatus == 0 ? TrimWhite(GetShortStr(PrefixBuffer->Prefix, 6)) : std::string("<empty>");
    };
    const struct {
        const char* What;
        std::function<void()> Lay;
        std::string Prefix;
    } cases[] = {
        {"no table", [] {}, "DL"},
        {"the empty table of a start without it",
         [] {
             ASSERT_TRUE(StartFileManager());
             ASSERT_TRUE(OpenPrefixFile());
             ClosePrefixFile();
             StopFileManager();
         },
         "DL"},
        {"a table of the operator's own",
         [] {
             ASSERT_TRUE(StartFileManager());
             ASSERT_TRUE(OpenPrefixFile());
             AddPrefixRecord("OE", "OE", "Austria", "15", "28", "EU", "JN78");
             ClosePrefixFile();
             StopFileManager();
         },
         "OE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        for (const char* file : {"QVPREFIX.DAT", "QVPREFIX.IX"})
            std::filesystem::remove(Dir.File(file));
        c.Lay();
        const size_t shownBefore = Responder.Texts().size();
        StartUp();
        EXPECT_FALSE(Start.PrefixFileEmpty);
        EXPECT_EQ(Responder.Texts().size(), shownBefore) << "the start said the prefix table is missing";
        EXPECT_EQ(firstPrefix(), c.Prefix);
        ShutDown();
    }
    // The build's table itself stays.
    EXPECT_TRUE(std::filesystem::exists(supplied + "QVPREFIX.DAT"));
}
