/*
 * Carries out file operations with POSIX calls, using the file descriptor itself as the handle. A
 * call that supports fault injection asks Injected first, then makes its system call and turns
 * errno into a number in LastError; a change that was made goes to JournalHook last. OsOpenFile
 * and OsCreateFile store the name really opened in HandlePaths, so that calls which get only a
 * handle can name the file to both hooks. Names are tried in their exact spelling first, with
 * OsResolveFileName as the fallback.
 */
#include "platform/os/osfile.h"
#include "platform/os/osentry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Success does not reset it, so it has a meaning only right after a call that failed.
uint32_t LastError = 0;
TOsFaultHook FaultHook;
TOsJournalHook JournalHook = nullptr;
// Paths of the open handles, for the fault hook of handle calls.
std::vector<std::string> HandlePaths;

bool Fail(uint32_t err) {
    LastError = err;
    return false;
}

// True means the call must fail, with the hook's number already in LastError. Calls by handle pass
// an empty path, which is looked up here: once "a.db" is open as descriptor 5, a read on 5 shows
// the hook "a.db".
bool Injected(TOsCall call, int32_t handle, const std::string& path) {
    if (!FaultHook)
        return false;
    std::string p = path;
    if (p.empty() && handle >= 0 && static_cast<size_t>(handle) < HandlePaths.size())
        p = HandlePaths[handle];
    uint32_t err = FaultHook(call, handle, p);
    if (err == 0)
        return false;
    LastError = err;
    return true;
}

// JournalHook is called untested, so callers test it first. The entry only refers to the names and
// bytes, so a hook must copy what it wants to keep after it returns.
void Journal(TOsChange change, const std::string& path, int64_t offset = 0, const void* bytes = nullptr,
             uint32_t count = 0, const std::string& target = std::string()) {
    TOsJournalEntry entry;
    entry.Change = change;
    entry.Path = path;
    entry.Target = target;
    entry.Offset = offset;
    entry.Bytes = bytes;
    entry.Count = count;
    JournalHook(entry);
}

const std::string& PathOf(int32_t handle) {
    static const std::string none;
    return handle >= 0 && static_cast<size_t>(handle) < HandlePaths.size() ? HandlePaths[handle] : none;
}

// The descriptor is the index: storing 7 in a list of four entries grows it to eight, with empty
// names in the gaps.
void Remember(int fd, const std::string& path) {
    if (fd < 0)
        return;
    if (HandlePaths.size() <= static_cast<size_t>(fd))
        HandlePaths.resize(fd + 1);
    HandlePaths[fd] = path;
}

// "a/b/c" gives "a/b", "/c" gives "/" and a bare "c" gives ".", so the result is never empty.
std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT means "file not found" only when the directory is there; otherwise "path not found".
uint32_t ErrorForPath(int err, const std::string& path) {
    if (err == ENOENT)
        return IsDirectory(ParentOf(path)) ? OsErrFileNotFound : OsErrPathNotFound;
    return OsErrorFromErrno(err);
}

// With a path, ENOENT is told apart by the folder: for a missing "a/b.txt" the number is 2 when
// "a" is a folder and 3 when it is not. errno is copied first, because that look at the folder may
// change it.
bool FailErrno(const std::string& path = std::string()) {
    int err = errno;
    return Fail(path.empty() ? OsErrorFromErrno(err) : ErrorForPath(err, path));
}

// On failure the descriptor is closed here, so callers just return. LOCK_NB makes a file locked
// elsewhere fail at once instead of waiting for its holder.
bool LockExclusive(int fd) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        int err = errno;
        close(fd);
        return Fail(err == EWOULDBLOCK ? OsErrSharingViolation : OsErrorFromErrno(err));
    }
    return true;
}

// The walk through the folders is paid for only when the exact name is missing. used receives the
// spelling last tried, for HandlePaths and the journal.
int OpenResolved(const std::string& path, int flags, std::string& used) {
    used = path;
    int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ENOENT) {
        std::string resolved = OsResolveFileName(path);
        if (resolved != path) {
            used = resolved;
            fd = open(resolved.c_str(), flags | O_CLOEXEC, 0644);
        } else {
            // The lookup may have changed errno, and the caller needs the first reason to choose
            // between 2 and 3.
            errno = ENOENT;
        }
    }
    return fd;
}

} // namespace

uint32_t OsLastError() { return LastError; }

// EISDIR belongs to the access errors, so opening a folder read/write gives 5, as the folder check
// in OsOpenFile does for read-only. EEXIST gives 183 here; OsCopyFile puts 80 in its place.
uint32_t OsErrorFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return OsErrFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return OsErrPathNotFound;
    case EMFILE:
    case ENFILE:
        return OsErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return OsErrAccessDenied;
    case EBADF:
        return OsErrInvalidHandle;
    case EINVAL:
        return OsErrInvalidParameter;
    case EWOULDBLOCK:
        return OsErrSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return OsErrDiskFull;
    case EEXIST:
        return OsErrAlreadyExists;
    default:
        return OsErrGeneralFailure;
    }
}

bool OsOpenFile(const std::string& path, bool readOnly, int32_t& handle) {
    handle = OsInvalidHandle;
    if (Injected(TOsCall::Open, -1, path))
        return false;
    std::string used;
    int fd = OpenResolved(path, readOnly ? O_RDONLY : O_RDWR, used);
    if (fd < 0)
        return FailErrno(path);
    struct stat st;
    // Linux opens a folder with O_RDONLY without complaint, so the read-only case needs this test.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return Fail(OsErrAccessDenied);
    }
    if (!LockExclusive(fd))
        return false;
    Remember(fd, used);
    handle = fd;
    return true;
}

bool OsCreateFile(const std::string& path, int32_t& handle) {
    handle = OsInvalidHandle;
    if (Injected(TOsCall::Create, -1, path))
        return false;
    // An existing file in another case is emptied rather than joined by a second one.
    std::string used = OsResolveFileName(path);
    int fd = open(used.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return FailErrno(used);
    // Empty it only once the lock is held, so that a file open elsewhere stays untouched.
    if (!LockExclusive(fd))
        return false;
    if (ftruncate(fd, 0) != 0) {
        int err = errno;
        close(fd);
        return Fail(OsErrorFromErrno(err));
    }
    Remember(fd, used);
    handle = fd;
    if (JournalHook)
        Journal(TOsChange::Create, used);
    return true;
}

bool OsCloseFile(int32_t handle) {
    if (Injected(TOsCall::Close, handle, std::string()))
        return false;
    if (handle < 0)
        return Fail(OsErrInvalidHandle);
    if (close(handle) != 0)
        return FailErrno();
    // This has to come before the name is cleared below, or the journal would get an empty path.
    if (JournalHook)
        Journal(TOsChange::Close, PathOf(handle));
    if (static_cast<size_t>(handle) < HandlePaths.size())
        HandlePaths[handle].clear();
    return true;
}

bool OsReadAt(int32_t handle, int64_t pos, void* buffer, uint32_t count, uint32_t& done) {
    done = 0;
    if (Injected(TOsCall::Read, handle, std::string()))
        return false;
    if (handle < 0)
        return Fail(OsErrInvalidHandle);
    if (pos < 0)
        return Fail(OsErrNegativeSeek);
    auto* p = static_cast<char*>(buffer);
    // pread may give less than asked, so the loop runs until count is reached or the file ends.
    // With 10 bytes in the file, pos 6 and count 8, the first pass reads 4 and the second 0: the
    // call succeeds with done at 4.
    while (done < count) {
        ssize_t n = pread(handle, p + done, count - done, pos + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FailErrno();
        }
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    return true;
}

bool OsWriteAt(int32_t handle, int64_t pos, const void* buffer, uint32_t count, uint32_t& done) {
    done = 0;
    if (Injected(TOsCall::Write, handle, std::string()))
        return false;
    if (handle < 0)
        return Fail(OsErrInvalidHandle);
    if (pos < 0)
        return Fail(OsErrNegativeSeek);
    const auto* p = static_cast<const char*>(buffer);
    bool ok = true;
    while (done < count) {
        ssize_t n = pwrite(handle, p + done, count - done, pos + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = FailErrno();
            break;
        }
        // Without progress the loop might never end, so a write that takes nothing counts as a
        // full disk.
        if (n == 0) {
            ok = Fail(OsErrDiskFull);
            break;
        }
        done += static_cast<uint32_t>(n);
    }
    // Reached after a failure too: the bytes written before it have changed the file and belong in
    // the journal.
    if (JournalHook && done > 0)
        Journal(TOsChange::Write, PathOf(handle), pos, p, done);
    return ok;
}

bool OsFileSize(int32_t handle, int64_t& size) {
    size = 0;
    if (Injected(TOsCall::Size, handle, std::string()))
        return false;
    struct stat st;
    if (fstat(handle, &st) != 0)
        return FailErrno();
    size = st.st_size;
    return true;
}

bool OsFlushFile(int32_t handle) {
    if (Injected(TOsCall::Flush, handle, std::string()))
        return false;
    if (fdatasync(handle) != 0)
        return FailErrno();
    if (JournalHook)
        Journal(TOsChange::Flush, PathOf(handle));
    return true;
}

// The fault hook sees this as a Flush with handle -1 and the file's path, not the folder's.
bool OsSyncDirectoryOf(const std::string& path) {
    if (Injected(TOsCall::Flush, -1, path))
        return false;
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FailErrno();
    const bool ok = fsync(fd) == 0;
    const int err = errno;
    close(fd);
    if (!ok) {
        errno = err;
        return FailErrno();
    }
    return true;
}

// A size past the end lengthens the file with zero bytes. A negative one is caught here to give
// 131, since EINVAL from ftruncate would map to 87.
bool OsTruncateFile(int32_t handle, int64_t size) {
    if (Injected(TOsCall::Truncate, handle, std::string()))
        return false;
    if (size < 0)
        return Fail(OsErrNegativeSeek);
    if (ftruncate(handle, size) != 0)
        return FailErrno();
    if (JournalHook)
        Journal(TOsChange::Truncate, PathOf(handle), size);
    return true;
}

bool OsDeleteFile(const std::string& path) {
    if (Injected(TOsCall::Delete, -1, path))
        return false;
    if (unlink(path.c_str()) == 0) {
        if (JournalHook)
            Journal(TOsChange::Delete, path);
        return true;
    }
    // Only a missing exact name leads to the lookup: when "A.TXT" and "a.txt" both exist, deleting
    // "a.txt" takes just that one.
    if (errno == ENOENT) {
        std::string resolved = OsResolveFileName(path);
        if (resolved != path && unlink(resolved.c_str()) == 0) {
            if (JournalHook)
                Journal(TOsChange::Delete, resolved);
            return true;
        }
        errno = ENOENT;
    }
    return FailErrno(path);
}

// Only the source is looked up in another case. The target is used as given, so on a
// case-sensitive file system "A.TXT" can be renamed to "a.txt".
bool OsRenameFile(const std::string& from, const std::string& to) {
    if (Injected(TOsCall::Rename, -1, from))
        return false;
    std::string source = OsResolveFileName(from);
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        if (JournalHook)
            Journal(TOsChange::Rename, source, 0, nullptr, 0, to);
        return true;
    }
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace flag: link refuses an existing target as well.
        if (link(source.c_str(), to.c_str()) == 0) {
            // link has given the file its second name; removing the first completes the move. In
            // between both names exist, never neither.
            unlink(source.c_str());
            if (JournalHook)
                Journal(TOsChange::Rename, source, 0, nullptr, 0, to);
            return true;
        }
    }
    int err = errno;
    // ENOENT can come from either name: a missing target folder gives 3, otherwise the source
    // decides between 2 and 3.
    if (err == ENOENT && !IsDirectory(ParentOf(to)))
        return Fail(OsErrPathNotFound);
    return Fail(ErrorForPath(err, source));
}

bool OsCopyFile(const std::string& from, const std::string& to) {
    if (Injected(TOsCall::Copy, -1, from))
        return false;
    std::string used;
    int in = OpenResolved(from, O_RDONLY, used);
    if (in < 0)
        return FailErrno(from);
    // A file another party holds exclusively cannot be copied, as on Windows.
    if (flock(in, LOCK_SH | LOCK_NB) != 0) {
        int err = errno;
        close(in);
        return Fail(err == EWOULDBLOCK ? OsErrSharingViolation : OsErrorFromErrno(err));
    }
    // O_EXCL tests for the target and creates it in one step, so a file that appears just before
    // is not overwritten.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        int err = errno;
        close(in);
        return Fail(err == EEXIST ? OsErrFileExists : ErrorForPath(err, to));
    }
    std::vector<char> buf(1 << 16);
    bool ok = true;
    uint32_t err = 0;
    for (;;) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            err = OsErrorFromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        ssize_t off = 0;
        // write may take only part of a block: if 40000 of 65536 bytes go out, the next pass sends
        // the remaining 25536.
        while (off < n) {
            ssize_t w = write(out, buf.data() + off, n - off);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                err = w < 0 ? OsErrorFromErrno(errno) : OsErrDiskFull;
                break;
            }
            off += w;
        }
        if (!ok)
            break;
    }
    close(in);
    // A delayed write error may show only at close, so the copy fails then as well; an earlier
    // error keeps its number.
    if (close(out) != 0 && ok) {
        ok = false;
        err = OsErrorFromErrno(errno);
    }
    if (!ok) {
        // This call created the target, so half a copy is removed and no earlier file is lost.
        unlink(to.c_str());
        return Fail(err);
    }
    if (JournalHook)
        Journal(TOsChange::Copy, used, 0, nullptr, 0, to);
    return true;
}

// Works without the fault hook, the lock and the search for another spelling. Where the path may
// be a pipe, pass O_NONBLOCK: otherwise open waits for a writer before the type can be tested.
int OsOpenRegularForReading(const std::string& path, int extraFlags) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | extraFlags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // A directory opens for reading on Linux but is no file to read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Nothing at the path gives false. For a link whose target is missing, lstat finds the link and
// the answer is true, while with followLinks stat finds nothing and it is false.
bool OsIsOtherThanFile(const std::string& path, bool followLinks) {
    struct stat st;
    const std::string resolved = OsResolveFileName(path);
    const int found = followLinks ? stat(resolved.c_str(), &st) : lstat(resolved.c_str(), &st);
    return found == 0 && !S_ISREG(st.st_mode);
}

bool OsFileExists(const std::string& path) {
    if (Injected(TOsCall::Exists, -1, path))
        return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return true;
    int err = errno;
    if (err == ENOENT) {
        std::string resolved = OsResolveFileName(path);
        if (resolved != path && stat(resolved.c_str(), &st) == 0)
            return true;
    }
    return Fail(ErrorForPath(err, path));
}

// For "/data/Foo/A.TXT" with "/data/foo/a.txt" on the disk, "data" is found as it stands, "Foo" is
// matched to "foo" in the listing of "/data/", and "A.TXT" to "a.txt" in the next. It is all or
// nothing: if one part has no match, the path comes back as given. Of several matching spellings
// the first one listed wins.
std::string OsResolveFileName(const std::string& path) {
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) == 0)
        return path;
    // Walk the components, taking each in the spelling the directory holds.
    std::string result;
    size_t pos = 0;
    if (path[0] == '/') {
        result = "/";
        pos = 1;
    }
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        std::string part = path.substr(pos, next - pos);
        // Doubled slashes give empty parts, which are skipped: "a//b" is built up as "a/b".
        if (!part.empty()) {
            std::string candidate = result + part;
            if (lstat(candidate.c_str(), &st) != 0) {
                DIR* dir = opendir(result.empty() ? "." : result.c_str());
                if (dir == nullptr)
                    return path;
                bool found = false;
                while (dirent* e = readdir(dir)) {
                    if (strcasecmp(e->d_name, part.c_str()) == 0) {
                        candidate = result + e->d_name;
                        found = true;
                        break;
                    }
                }
                closedir(dir);
                if (!found)
                    return path;
            }
            result = candidate;
            if (next < path.size())
                result += '/';
        }
        pos = next + 1;
    }
    return result;
}

void OsSetFaultHook(TOsFaultHook hook) { FaultHook = std::move(hook); }

bool OsFaultHookSet() { return static_cast<bool>(FaultHook); }

void OsSetJournalHook(TOsJournalHook hook) { JournalHook = hook; }
