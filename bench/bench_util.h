// Timing, file sizes, SQLite calls and the result lines shared by the benchmark programs.
#pragma once

#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <ctime>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

template <class Clock> double Seconds(std::chrono::time_point<Clock> start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The clock of the timed phases: the wall clock, or with QV_BENCH_CPU=1 in the environment the
// process's CPU time (user and system), which a machine loaded by other work disturbs far less.
struct TBenchClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<TBenchClock>;
    static constexpr bool is_steady = true;
    static bool Cpu() {
        static const bool cpu = std::getenv("QV_BENCH_CPU") != nullptr && *std::getenv("QV_BENCH_CPU") == '1';
        return cpu;
    }
    static time_point now() {
        timespec ts{};
        clock_gettime(Cpu() ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC, &ts);
        return time_point(duration(static_cast<rep>(ts.tv_sec) * 1000000000 + ts.tv_nsec));
    }
};

inline int64_t SizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

inline void Sql(sqlite3* db, const std::string& text) {
    char* err = nullptr;
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s: %s\n", text.c_str(), err ? err : "?");
        std::exit(1);
    }
}

inline sqlite3_stmt* Prepare(sqlite3* db, const char* text) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, text, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite prepare: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return s;
}

// The column heads: ours, SQLite and their ratio.
inline void Heads(const char* ours) {
    if (TBenchClock::Cpu())
        std::printf("(times are CPU seconds of this process)\n");
    std::printf("%-28s %12s %12s %8s\n", "", ours, "sqlite", "sqlite/us");
}

// One figure for both and their ratio, SQLite's over ours: above 1 means we are faster or smaller.
inline void Line(const char* what, double ours, double theirs, const char* unit) {
    std::printf("%-28s %12.3f %12.3f %8.2f  %s\n", what, ours, theirs, ours > 0 ? theirs / ours : 0.0, unit);
}

// The largest resident set of this process so far, in MiB.
inline double PeakRssMiB() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

inline void PrintPeakRss() { std::printf("peak RSS %.1f MiB\n", PeakRssMiB()); }

// Bytes this process handed to write calls so far (/proc/self/io, wchar).
inline int64_t BytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string name;
    int64_t value = 0;
    while (io >> name >> value)
        if (name == "wchar:")
            return value;
    return 0;
}

// The check sums of both runs must agree, or the two did different work.
inline void CompareChecks(int64_t ours, int64_t theirs) {
    if (ours != theirs)
        std::printf("results differ: %lld against %lld\n", static_cast<long long>(ours),
                    static_cast<long long>(theirs));
}

// A locator of six characters anywhere on the field grid.
inline std::string RandomLocator(std::mt19937& rng) {
    std::string l(6, ' ');
    l[0] = static_cast<char>('A' + rng() % 18);
    l[1] = static_cast<char>('A' + rng() % 18);
    l[2] = static_cast<char>('0' + rng() % 10);
    l[3] = static_cast<char>('0' + rng() % 10);
    l[4] = static_cast<char>('A' + rng() % 24);
    l[5] = static_cast<char>('A' + rng() % 24);
    return l;
}
