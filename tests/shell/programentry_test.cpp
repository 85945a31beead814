#include "shell/programentry.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/child_holder.h"

#include "platform/os/osdirlock.h"
#include "platform/os/osfile.h"
#include "platform/vcl/forms.h"

#include <QObject>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <tuple>

namespace {

// Another running program on the directory: a child process that holds the lock file until it is
// killed. The child makes only plain system calls, since this process runs Qt's threads.
class TOtherProgram : public TChildHolder {
public:
    explicit TOtherProgram(const std::string& dir)
        : TChildHolder([path = dir + DataDirectoryLockName] {
              const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
              return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
          }) {}
};

// Every name in the directory with its size and change time: what opening or creating would alter.
std::map<std::string, std::tuple<off_t, long, long>> Listing(const std::string& dir) {
    std::map<std::string, std::tuple<off_t, long, long>> result;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return result;
    while (const dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (lstat((dir + name).c_str(), &info) != 0) continue;
        result[name] = {info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    }
    closedir(d);
    return result;
}

class TProgramEntryTest : public TShellTest {
protected:
    void TearDown() override {
        OsUnlockDataDirectory();
        TShellTest::TearDown();
    }
};

TEST_F(TProgramEntryTest, DirectoryInUseEndsTheStartWithoutTouchingAFile) {
    TOtherProgram other(Dir.Path());
    ASSERT_TRUE(other.Held);
    const auto before = Listing(Dir.Path());
    ASSERT_EQ(before.count(DataDirectoryLockName), 1u);
    ASSERT_GT(before.size(), 1u) << "the map data marks the program directory";

    // Should the start go on to the main window after all, its message loop ends at once.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { Application.Terminate(); });
    guard.start(0);

    Responder.AnswerButton("OK");
    EXPECT_EQ(RunMainProgram(Dir.Path()), 1);
    ASSERT_EQ(Responder.Shown().size(), 1u);
    std::string shown = Dir.Path();
    shown.pop_back();
    EXPECT_EQ(Responder.Shown()[0].Text, "Das Datenverzeichnis " + shown +
                                             " wird bereits von einem anderen laufenden Programm benutzt. "
                                             "Bitte beenden Sie zuerst das andere Programm.");
    EXPECT_EQ(Responder.Shown()[0].Caption, "Information");
    EXPECT_EQ(Listing(Dir.Path()), before);
    EXPECT_FALSE(DbEngineRunning());
    EXPECT_EQ(SetupFile, nullptr);
    EXPECT_EQ(ProjectFile, nullptr);
}

TEST_F(TProgramEntryTest, LockFailuresTellWhy) {
    TTempDir lockIsDirectory;
    ASSERT_EQ(mkdir(lockIsDirectory.File(DataDirectoryLockName).c_str(), 0755), 0);
    // The directory's name comes from the file system in UTF-8; the message shows it in the program's
    // code page.
    const std::string umlautDir = Dir.File("M\xC3\xBCnster/");
    ASSERT_EQ(mkdir(umlautDir.c_str(), 0755), 0);
    TOtherProgram other(umlautDir);
    ASSERT_TRUE(other.Held);

    struct {
        const char* What;
        std::string Directory;
        std::string Expected;
    } const cases[] = {
        {"in use", umlautDir,
         "Das Datenverzeichnis " + Dir.File("M\xFCnster") +
             " wird bereits von einem anderen laufenden Programm benutzt. Bitte beenden Sie zuerst das "
             "andere Programm."},
        {"not writable", lockIsDirectory.Path(),
         "Das Datenverzeichnis " + lockIsDirectory.Path().substr(0, lockIsDirectory.Path().size() - 1) +
             " ist schreibgesch\xFCtzt oder f\xFCr Sie nicht beschreibbar: die Sperrdatei QUORVANTE.LCK kann "
             "dort nicht angelegt werden. Bitte pr\xFC"
             "fen Sie die Schreibrechte des Verzeichnisses."},
        {"missing", Dir.File("weg/"),
         "Die Sperrdatei QUORVANTE.LCK im Datenverzeichnis " + Dir.File("weg") +
             " kann nicht angelegt werden (Fehler 3)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Responder.AnswerButton("OK");
        const size_t shownBefore = Responder.Shown().size();
        EXPECT_FALSE(LockDataDirectoryForRun(c.Directory));
        ASSERT_EQ(Responder.Shown().size(), shownBefore + 1);
        EXPECT_EQ(Responder.Shown().back().Text, c.Expected);
    }

    // A free directory is locked without a word, for as long as the program runs.
    EXPECT_TRUE(LockDataDirectoryForRun(Dir.Path()));
    EXPECT_EQ(Responder.Shown().size(), 3u);
    uint32_t error = 0;
    EXPECT_FALSE(OsLockDataDirectory(Dir.Path(), error));
    EXPECT_EQ(error, OsErrSharingViolation);
}

} // namespace
