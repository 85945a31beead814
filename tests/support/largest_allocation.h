// The largest single allocation the process makes while a guard lives, as the address sanitizer sees
// every malloc (also those of Qt and the image libraries). Without the sanitizer nothing is watched
// and Largest() stays 0.
#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own entry (its header is not installed everywhere).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#define QV_WATCHES_ALLOCATIONS 1
#else
#define QV_WATCHES_ALLOCATIONS 0
#endif

class TLargestAllocation {
public:
    TLargestAllocation() {
        Largest().store(0);
        Watching().store(true);
#if QV_WATCHES_ALLOCATIONS
        static const bool installed = [] {
            __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
            return true;
        }();
        (void)installed;
#endif
    }
    ~TLargestAllocation() {
        Watching().store(false);
    }
    TLargestAllocation(const TLargestAllocation&) = delete;
    TLargestAllocation& operator=(const TLargestAllocation&) = delete;

    size_t Bytes() const {
        return Largest().load();
    }
    static constexpr bool Watches = QV_WATCHES_ALLOCATIONS != 0;

private:
    static std::atomic<size_t>& Largest() {
        static std::atomic<size_t> largest{0};
        return largest;
    }
    static std::atomic<bool>& Watching() {
        static std::atomic<bool> watching{false};
        return watching;
    }
    static void OnMalloc(const volatile void*, size_t size) {
        if (!Watching().load(std::memory_order_relaxed)) return;
        size_t seen = Largest().load(std::memory_order_relaxed);
        while (size > seen && !Largest().compare_exchange_weak(seen, size)) {
        }
    }
    static void OnFree(const volatile void*) {}
};
