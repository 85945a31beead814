// A road killed in the middle: this test binary runs one disabled child road on the same data
// directory in a process of its own (QV_ROAD_CHILD_DIR names the directory), and the road kills it
// with SIGKILL once ready() holds, as a crash or a pulled plug would end the program.
#pragma once

#include "tests/roads/road_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

// Runs --gtest_filter=<childTest> (a "Fixture.DISABLED_Name"); false when the child ended before
// ready() held (or within two minutes).
inline bool RunRoadChildUntil(const std::string& dataDir, const std::string& childTest,
                              const std::function<bool()>& ready) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string dir = "QV_ROAD_CHILD_DIR=" + dataDir;
    const std::string filter = "--gtest_filter=" + childTest;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const char* argv[] = {self.c_str(), "--gtest_also_run_disabled_tests", filter.c_str(), nullptr};
        ::putenv(const_cast<char*>(dir.c_str()));
        ::execv(self.c_str(), const_cast<char* const*>(argv));
        _exit(127);
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child) return false;
        if (ready() || std::chrono::steady_clock::now() > limit) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

// The program of a killed road: started by a road on its data directory (QV_ROAD_CHILD_DIR), it walks
// until the road kills it; skipped in an ordinary run.
template <class TRoad> class TKilledRoadChild : public TRoad {
protected:
    void SetUp() override {
        const char* dir = std::getenv("QV_ROAD_CHILD_DIR");
        if (dir == nullptr) GTEST_SKIP() << "run by a killed road only";
        TShellTest::SetUp();
        DataDirectory = dir;
        static const bool installed = [] {
            InstallProgramHooks();
            return true;
        }();
        (void)installed;
    }
};
