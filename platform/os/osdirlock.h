// The data directory's lock: one running program per data directory.
//
// The engine closes files it has not used for a while to save handles, which drops their exclusive
// flock, so two programs on one directory could both write the same logbook. The program therefore
// holds a lock file in the data directory for its whole run: flock(LOCK_EX | LOCK_NB) on a descriptor
// kept open until the end (close-on-exec). The kernel releases it when the process ends in any way,
// so a crashed program never leaves a stale lock; the file itself stays and its existence means
// nothing. flock conflicts between two descriptors of one process too, so a second lock of the same
// directory from this process is refused like one from another process.
#pragma once

#include <cstdint>
#include <string>

// The lock file's name in the data directory.
extern const char* const DataDirectoryLockName;

// Opens (creating it when missing) the lock file in dir (with or without a trailing '/') and locks
// it. On failure osError holds the Windows error number: OsErrSharingViolation (32) when another
// descriptor, of this or of another running program, holds the lock; otherwise why the file could
// not be opened or created (OsErrAccessDenied 5 for a read-only directory, OsErrPathNotFound 3 for a
// missing one, ...). Each call opens a descriptor of its own, also when this process holds the lock.
bool OsLockDataDirectory(const std::string& dir, uint32_t& osError);
// Releases every lock this process took; the lock files stay.
void OsUnlockDataDirectory();
