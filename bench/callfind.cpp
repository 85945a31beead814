// What a cold find by call and a walk by date cost in a logbook the logbook benchmark left behind (its
// directory's crash/ copy, rebuilt and closed): the logbook is opened afresh, so no page and no block
// of it is in the process, and the calls are looked up as the logbook benchmark does; then, when
// asked, every QSO is read in date order. Prints the time, the reads and the bytes read per lookup
// and per QSO walked; meant to run under a profiler as well.
//
//   callfind directory [lookups] [qsos the logbook was made with] [walk]
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"

#include "bench/bench_util.h"
#include "bench/readcount.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

namespace {

// As the logbook benchmark names its QSOs.
const char* const Prefixes[] = {"DL", "G", "F", "I", "EA", "K", "JA", "VK", "OH", "SP"};

std::string CallOf(int32_t i) {
    return std::string(Prefixes[i % 10]) + std::to_string(1 + i % 9) + std::string(1, char('A' + i % 26)) +
           std::string(1, char('A' + (i / 26) % 26)) + std::string(1, char('A' + (i / 676) % 26));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "callfind directory [lookups] [qsos]\n");
        return 1;
    }
    const int lookups = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int32_t qsos = argc > 3 ? std::atoi(argv[3]) : 100000;
    SetProgramTerminator([](int code) { std::exit(code); });
    DataDirectory = std::string(argv[1]) + "/";
    if (!StartFileManager() || !OpenProjectFile()) return 1;
    ProjectFile->ReadFirst(1);
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
    auto t = TBenchClock::now();
    if (!OpenLogbookQsoFile()) return 1;
    const double open = Seconds(t);
    const uint16_t callKey = KeyNumberForSort(1, 1u << 2, 1);
    std::mt19937 rng(1);
    int64_t found = 0;
    const int64_t reads = ReadCalls, bytes = ReadBytes;
    t = TBenchClock::now();
    for (int i = 0; i < lookups; ++i) {
        const std::string home = CallOf(static_cast<int32_t>(rng() % qsos));
        LogbookFile->ReadSearch(callKey, PadStr(home, 14));
        std::string call;
        GetQsoField(1, 2, 1, call);
        found += DbShellStatus == 0 && call == home;
    }
    const double took = Seconds(t);
    std::printf("open %.3f s; %d lookups, %lld found: %.1f us, %.2f reads, %.0f bytes read per lookup\n",
                open, lookups, static_cast<long long>(found), took * 1e6 / lookups,
                double(ReadCalls - reads) / lookups, double(ReadBytes - bytes) / lookups);
    if (argc > 4) {
        const int64_t walkReads = ReadCalls, walkBytes = ReadBytes;
        int64_t n = 0, odd = 0;
        t = TBenchClock::now();
        for (FirstQsoBySort(1, 1u << 1, 1); DbShellStatus == 0; NextQsoBySort(1, 1u << 1, 1)) {
            std::string mode;
            GetQsoField(1, 16, 1, mode);
            odd += mode.size() & 1;
            ++n;
        }
        const double walk = Seconds(t);
        std::printf(
            "walk by date: %lld QSOs (%lld odd modes) in %.3f s: %.2f reads, %.0f bytes read per QSO\n",
            static_cast<long long>(n), static_cast<long long>(odd), walk,
            double(ReadCalls - walkReads) / std::max<int64_t>(n, 1),
            double(ReadBytes - walkBytes) / std::max<int64_t>(n, 1));
    }
    CloseLogbookQsoFile();
    CloseProjectFile();
    StopFileManager();
    return 0;
}
