// File primitives over POSIX for the engine's file layer and the other layers that handle files.
//
// Every routine returns success as a bool. On failure it leaves a Windows error number in
// OsLastError(), mapped from errno, because the callers test those numbers (the engine turns them
// into its status codes). Every file is opened exclusively: a second open of the same file, also
// from this process, fails with OsErrSharingViolation (flock on the open file description).
// A name that does not exist in its exact spelling is resolved case-insensitively, since files
// copied from Windows come in any case; new files get the exact name asked for.
// Rename and copy never overwrite an existing target.
// Single-threaded like the rest of the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Windows error numbers the callers test.
constexpr uint32_t OsErrFileNotFound = 2;
constexpr uint32_t OsErrPathNotFound = 3;
constexpr uint32_t OsErrTooManyOpenFiles = 4;
constexpr uint32_t OsErrAccessDenied = 5;
constexpr uint32_t OsErrInvalidHandle = 6;
constexpr uint32_t OsErrInvalidAccess = 12;
constexpr uint32_t OsErrGeneralFailure = 31;
constexpr uint32_t OsErrSharingViolation = 32;
constexpr uint32_t OsErrFileExists = 80;
constexpr uint32_t OsErrInvalidParameter = 87;
constexpr uint32_t OsErrDiskFull = 112;
constexpr uint32_t OsErrNegativeSeek = 131;
constexpr uint32_t OsErrAlreadyExists = 183;

constexpr int32_t OsInvalidHandle = -1;

// The Windows error number of the most recent failing primitive.
uint32_t OsLastError();
// Maps an errno value to the Windows error number (ENOENT gives 2; the path-aware form of it is
// decided inside the primitives, which know the path).
uint32_t OsErrorFromErrno(int err);

// Opens an existing file, read-only or read/write, exclusively.
bool OsOpenFile(const std::string& path, bool readOnly, int32_t& handle);
// Creates the file or empties an existing one; opens it read/write, exclusively.
bool OsCreateFile(const std::string& path, int32_t& handle);
bool OsCloseFile(int32_t handle);
// Reads up to count bytes at pos; done tells how many were read (fewer at the end of the file).
bool OsReadAt(int32_t handle, int64_t pos, void* buffer, uint32_t count, uint32_t& done);
// Writes count bytes at pos; a short write fails with OsErrDiskFull, done telling how many were written.
bool OsWriteAt(int32_t handle, int64_t pos, const void* buffer, uint32_t count, uint32_t& done);
bool OsFileSize(int32_t handle, int64_t& size);
// Commits the file's data to the disk (fdatasync).
bool OsFlushFile(int32_t handle);
// Makes the names in the file's directory durable (fsync of the directory): a file just created is
// then found after a power cut.
bool OsSyncDirectoryOf(const std::string& path);
bool OsTruncateFile(int32_t handle, int64_t size);
bool OsDeleteFile(const std::string& path);
// Fails with OsErrAlreadyExists when the target exists.
bool OsRenameFile(const std::string& from, const std::string& to);
// Fails with OsErrFileExists when the target exists.
bool OsCopyFile(const std::string& from, const std::string& to);
// True for an existing file or directory; on false OsLastError() tells why (2 or 3).
bool OsFileExists(const std::string& path);
// Opens a regular file for reading raw bytes (never a directory, pipe or device), retrying an
// interrupted open; extraFlags adds open flags such as O_NOFOLLOW or O_NONBLOCK. The descriptor, or
// -1. Nothing is recorded as the last error: callers say themselves what a missing file means.
int OsOpenRegularForReading(const std::string& path, int extraFlags = 0);

// The existing file's name in the spelling on disk when only another case of it exists; otherwise
// the name unchanged.
std::string OsResolveFileName(const std::string& path);

// Test seam: a hook asked before each primitive runs. It gets the call, the file's handle (-1 for
// calls by name) and path; a non-zero answer makes the call fail with that Windows error number.
enum class TOsCall { Open, Create, Close, Read, Write, Size, Flush, Truncate, Delete, Rename, Copy, Exists };
using TOsFaultHook = std::function<uint32_t(TOsCall call, int32_t handle, const std::string& path)>;
void OsSetFaultHook(TOsFaultHook hook);
// True while a fault hook is installed: callers that keep file bytes in memory read the file then, so
// that every read reaches the hook.
bool OsFaultHookSet();

// Test seam: a journal of every change the process makes to files and of every sync, told after the
// call has done its work (a write that stopped short tells the bytes it wrote). The crash simulator
// rebuilds from it what a disk may hold after a power cut. Unset, it costs one test per call.
enum class TOsChange { Create, Write, Truncate, Flush, Close, Delete, Rename, Copy };
struct TOsJournalEntry {
    TOsChange Change = TOsChange::Write;
    std::string_view Path;   // the file, in the spelling used; for Rename and Copy the source
    std::string_view Target; // Rename and Copy: the new name
    int64_t Offset = 0;      // Write: the position; Truncate: the new length
    const void* Bytes = nullptr;
    uint32_t Count = 0; // Write: the bytes written
};
using TOsJournalHook = void (*)(const TOsJournalEntry& entry);
void OsSetJournalHook(TOsJournalHook hook);
