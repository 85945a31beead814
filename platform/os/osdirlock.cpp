#include "platform/os/osdirlock.h"

#include "platform/os/osfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

const char* const DataDirectoryLockName = "QUORVANTE.LCK";

namespace {

// Descriptors of the locks held; normally just the one of the data directory.
std::vector<int> HeldLocks;

std::string LockPath(const std::string& dir) {
    if (dir.empty()) return DataDirectoryLockName;
    return dir.back() == '/' ? dir + DataDirectoryLockName : dir + "/" + DataDirectoryLockName;
}

// The holder's process number, for a person looking into the file; the lock never reads it.
void NoteHolder(int fd) {
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0) return;
    const ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
    (void)written;
}

} // namespace

bool OsLockDataDirectory(const std::string& dir, uint32_t& osError) {
    osError = 0;
    // Always the exact name, never a case variant found on disk: every copy of the program has to
    // lock the same file. 0666 less the umask, so another user sharing the directory can lock it too.
    const int fd = open(LockPath(dir).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        // ENOENT with O_CREAT: the directory itself is missing.
        osError = errno == ENOENT ? OsErrPathNotFound : OsErrorFromErrno(errno);
        return false;
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        osError = errno == EWOULDBLOCK ? OsErrSharingViolation : OsErrorFromErrno(errno);
        close(fd);
        return false;
    }
    NoteHolder(fd);
    HeldLocks.push_back(fd);
    return true;
}

void OsUnlockDataDirectory() {
    for (const int fd : HeldLocks)
        close(fd);
    HeldLocks.clear();
}
