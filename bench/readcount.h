// Counts the positioned reads of the whole process, ours and SQLite's alike: the program that includes
// this header defines pread and pread64, which the engine and the SQLite library then call.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>

inline int64_t ReadCalls = 0;
inline int64_t ReadBytes = 0;

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    ++ReadCalls;
    const auto n = static_cast<ssize_t>(syscall(SYS_pread64, fd, buffer, count, offset));
    if (n > 0) ReadBytes += n;
    return n;
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    return pread(fd, buffer, count, offset);
}
