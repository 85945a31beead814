#include "platform/os/osdirlock.h"
#include "platform/os/osfile.h"
#include "tests/support/child_holder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Tries the lock in a child process and returns 0 when it got it, else the error number it saw.
// The child inherits this process's descriptors, a held lock among them.
int LockInChild(const std::string& dir) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        uint32_t error = 0;
        _exit(OsLockDataDirectory(dir, error) ? 0 : static_cast<int>(error));
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A child process that takes the lock and keeps it until it is killed.
class TLockHolder : public TChildHolder {
public:
    explicit TLockHolder(const std::string& dir)
        : TChildHolder([&dir] {
              uint32_t error = 0;
              return OsLockDataDirectory(dir, error);
          }) {}
};

class TOsDirLock : public ::testing::Test {
protected:
    void TearDown() override { OsUnlockDataDirectory(); }
    TTempDir Dir;
};

TEST_F(TOsDirLock, AnotherProcessHoldsTheLockUntilItDies) {
    TLockHolder holder(Dir.Path());
    ASSERT_TRUE(holder.Held);

    uint32_t error = 0;
    EXPECT_FALSE(OsLockDataDirectory(Dir.Path(), error));
    EXPECT_EQ(error, OsErrSharingViolation);
    EXPECT_EQ(LockInChild(Dir.Path()), static_cast<int>(OsErrSharingViolation));

    // A killed holder leaves its file behind, and that file locks nothing.
    holder.Kill();
    EXPECT_TRUE(Exists(Dir.File(DataDirectoryLockName)));
    EXPECT_TRUE(OsLockDataDirectory(Dir.Path(), error));
    EXPECT_EQ(error, 0u);

    // Now this process holds it: a child is refused, although it inherits the locked descriptor.
    EXPECT_EQ(LockInChild(Dir.Path()), static_cast<int>(OsErrSharingViolation));
    OsUnlockDataDirectory();
    EXPECT_EQ(LockInChild(Dir.Path()), 0);
    EXPECT_TRUE(Exists(Dir.File(DataDirectoryLockName))) << "the file stays after the release";
}

TEST_F(TOsDirLock, SecondLockInTheSameProcessIsRefused) {
    uint32_t error = 0;
    ASSERT_TRUE(OsLockDataDirectory(Dir.Path(), error));

    // Once more through the routine, with the directory written without its trailing '/'.
    std::string bare = Dir.Path();
    bare.pop_back();
    EXPECT_FALSE(OsLockDataDirectory(bare, error));
    EXPECT_EQ(error, OsErrSharingViolation);

    // And on a descriptor of its own, as any other code of the program could try.
    const int fd = open(Dir.File(DataDirectoryLockName).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);

    // The refused attempts did not weaken the lock held.
    EXPECT_EQ(LockInChild(Dir.Path()), static_cast<int>(OsErrSharingViolation));
    OsUnlockDataDirectory();
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "released by the unlock";
    close(fd);
    EXPECT_TRUE(OsLockDataDirectory(Dir.Path(), error));
}

TEST_F(TOsDirLock, HeldDescriptorIsNotHandedToStartedPrograms) {
    uint32_t error = 0;
    ASSERT_TRUE(OsLockDataDirectory(Dir.Path(), error));
    char lockPath[PATH_MAX];
    ASSERT_NE(realpath(Dir.File(DataDirectoryLockName).c_str(), lockPath), nullptr);

    // A program started later (a browser, a helper) must not keep the directory locked after we end.
    int found = 0;
    DIR* fds = opendir("/proc/self/fd");
    ASSERT_NE(fds, nullptr);
    while (const dirent* entry = readdir(fds)) {
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[PATH_MAX];
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (std::string(target) != lockPath) continue;
        ++found;
        EXPECT_NE(fcntl(std::atoi(entry->d_name), F_GETFD) & FD_CLOEXEC, 0);
    }
    closedir(fds);
    EXPECT_EQ(found, 1);
}

TEST_F(TOsDirLock, FileThatCannotBeMadeIsNotReportedAsInUse) {
    std::ofstream(Dir.File("plain")) << "x";
    TTempDir lockIsDirectory;
    ASSERT_EQ(mkdir(lockIsDirectory.File(DataDirectoryLockName).c_str(), 0755), 0);
    TTempDir readOnly;
    ASSERT_EQ(chmod(readOnly.Path().c_str(), 0555), 0);

    struct {
        const char* What;
        std::string Directory;
        uint32_t Expected;
    } const cases[] = {
        {"missing directory", Dir.File("absent/"), OsErrPathNotFound},
        {"a file in place of the directory", Dir.File("plain/"), OsErrPathNotFound},
        {"a directory in place of the lock file", lockIsDirectory.Path(), OsErrAccessDenied},
        {"read-only directory", readOnly.Path(), OsErrAccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The superuser writes into read-only directories anyway.
        if (c.Directory == readOnly.Path() && geteuid() == 0) continue;
        uint32_t error = 0;
        EXPECT_FALSE(OsLockDataDirectory(c.Directory, error));
        EXPECT_EQ(error, c.Expected);
    }
    chmod(readOnly.Path().c_str(), 0755);
    EXPECT_FALSE(Exists(readOnly.File(DataDirectoryLockName)));
}

} // namespace
