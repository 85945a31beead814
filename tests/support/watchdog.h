// Ends the test binary with a failure when the guarded work does not return in time: work that loops
// would otherwise hang the whole run. Guard only the one call that may loop; the scope ends the watch.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class TWatchdog {
public:
    TWatchdog(std::chrono::seconds limit, std::string what) : FWhat(std::move(what)) {
        FThread = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(FMutex);
            if (FCond.wait_for(lock, limit, [this] { return FDone; })) return;
            std::fprintf(stderr, "FAILED: %s did not finish within %lld s\n", FWhat.c_str(),
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(1);
        });
    }
    ~TWatchdog() {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FDone = true;
        }
        FCond.notify_one();
        FThread.join();
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    std::string FWhat;
    std::mutex FMutex;
    std::condition_variable FCond;
    bool FDone = false;
    std::thread FThread;
};
