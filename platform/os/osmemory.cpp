#include "platform/os/osmemory.h"

#include <sys/mman.h>

#include <cstdint>

void* OsTakeLargePages(size_t bytes) {
    if (bytes == 0 || bytes % OsLargePageBytes != 0)
        return nullptr;
    // One large page more than asked for, so that the part used can start on a large page's border.
    const size_t mapped = bytes + OsLargePageBytes;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + OsLargePageBytes - 1) & ~(uintptr_t(OsLargePageBytes) - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (const uintptr_t end = aligned + bytes; end < start + mapped)
        munmap(reinterpret_cast<void*>(end), start + mapped - end);
    auto* memory = reinterpret_cast<void*>(aligned);
    // Both only make the first use cheaper; without them the pages come one by one as they are touched.
    madvise(memory, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(memory, bytes, MADV_POPULATE_WRITE);
#endif
    return memory;
}
