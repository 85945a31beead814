// Memory taken from the system in whole pages, for large buffers that live as long as the program.
#pragma once

#include <cstddef>

constexpr size_t OsLargePageBytes = size_t(2) << 20;

// bytes of zeroed memory (a multiple of OsLargePageBytes), in huge pages where the system has them,
// mapped all at once: a first use then does not stop at every page. Never given back. nullptr when
// the system has no memory to give.
void* OsTakeLargePages(size_t bytes);
