// Counts the syncs of the whole process, ours and SQLite's alike: the program that includes this
// header defines fsync and fdatasync, which the engine and the SQLite library then call.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

inline int64_t SyncCalls = 0;

extern "C" int fsync(int fd) {
    ++SyncCalls;
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    ++SyncCalls;
    return static_cast<int>(syscall(SYS_fdatasync, fd));
}
