/*
 * Gives exclusive, position-based access to files and turns system failures into exceptions
 * carrying Windows error codes. Open takes the lock without waiting and holds it until Close;
 * reads and writes name their own position, so calls share no file pointer. IoFail translates
 * errno and adds the file name that Open stored.
 */
#include "logapi/zalixfile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

void ZalixFail(const std::string& message) {
    throw EZalixError(-1, message);
}

// Several errno values share one code; a value without a case, such as EINVAL or EIO, becomes -1.
int32_t WindowsErrorOf(int err) {
    switch (err) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case EBADF:
        return 6;
    case EWOULDBLOCK:
        return ZalixSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 112;
    default:
        return -1;
    }
}

TZalixFile::~TZalixFile() {
    Close();
}

void TZalixFile::IoFail(int err, const char* what) const {
    throw EZalixIoError(WindowsErrorOf(err), std::string(what) + ": " + Name);
}

void TZalixFile::Open(const std::string& fileName, bool create) {
    Close();
    // Stored before opening so that a failure message can already name the file.
    Name = fileName;
    int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
    int fd = ::open(fileName.c_str(), flags, 0666);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) {
            // A missing directory on the way is "path not found", not "file not found".
            std::string dir = fileName.substr(0, fileName.find_last_of('/') + 1);
            // A name without a slash leaves dir empty and keeps code 2; an unreachable directory
            // gives 3.
            struct stat st;
            if (!dir.empty() && ::stat(dir.c_str(), &st) != 0) err = ENOTDIR;
        }
        IoFail(err, "open");
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        IoFail(EACCES, "open");
    }
    // Exclusive for as long as it is open, also against a second open in this process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        int err = errno;
        ::close(fd);
        IoFail(err == EWOULDBLOCK ? EWOULDBLOCK : err, "lock");
    }
    // Set last, so a failed open leaves the object closed.
    Fd = fd;
}

void TZalixFile::Close() {
    if (Fd >= 0) {
        ::close(Fd);
        Fd = -1;
    }
}

int64_t TZalixFile::Size() const {
    struct stat st;
    if (::fstat(Fd, &st) != 0) IoFail(errno, "size");
    return st.st_size;
}

// pread may deliver fewer bytes than asked, so the loop continues until count is 0. On failure the
// buffer may already be partly filled.
void TZalixFile::ReadAt(int64_t pos, void* buffer, size_t count) const {
    if (pos < 0) throw EZalixIoError(ZalixReadPastEnd, "read before the start: " + Name);
    auto* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        ssize_t n = ::pread(Fd, p, count, pos);
        if (n < 0) {
            if (errno == EINTR) continue;
            IoFail(errno, "read");
        }
        if (n == 0) throw EZalixIoError(ZalixReadPastEnd, "read past the end: " + Name);
        p += n;
        pos += n;
        count -= size_t(n);
    }
}

void TZalixFile::WriteAt(int64_t pos, const void* buffer, size_t count) {
    if (pos < 0) IoFail(EINVAL, "write");
    auto* p = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        ssize_t n = ::pwrite(Fd, p, count, pos);
        if (n < 0) {
            if (errno == EINTR) continue;
            IoFail(errno, "write");
        }
        // A write without progress counts as disk full (112); retrying it could loop forever.
        if (n == 0) IoFail(ENOSPC, "write");
        p += n;
        pos += n;
        count -= size_t(n);
    }
}

void TZalixFile::Truncate(int64_t size) {
    if (::ftruncate(Fd, size) != 0) IoFail(errno, "truncate");
}

// An exact match wins, otherwise the first match in directory order. Without one the exact path is
// returned, so opening it reports the error.
std::string ResolveFileName(const std::string& dir, const std::string& name) {
    std::string exact = dir + name;
    struct stat st;
    if (::stat(exact.c_str(), &st) == 0) return exact;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return exact;
    std::string found = exact;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = dir + e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}
