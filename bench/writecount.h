// Counts the positioned writes of the whole process: the program that includes this header defines
// pwrite and pwrite64, which the engine then calls.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>

inline int64_t WriteCalls = 0;

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    ++WriteCalls;
    return static_cast<ssize_t>(syscall(SYS_pwrite64, fd, buffer, count, offset));
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    return pwrite(fd, buffer, count, offset);
}
