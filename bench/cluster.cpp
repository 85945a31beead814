// A busy cluster node: spot lines at 500 a second for a minute (or the seconds given) into a line
// store already holding 100,000 lines, through the receive path (line cutting, parser with prefix
// resolution, repeat check and the spot archive). Prints the lines per second kept up and the
// worst time one delivery took; the goal is to keep up with a worst delivery under 50 ms. A second
// run feeds the same lines unpaced and prints the lines per second the parser manages at most.
//
//   cluster [seconds] [prefill-lines]
//
// "cluster samecall [lines]" instead feeds one station's announcements (each text new) and one DX
// call's spots (each frequency new), 16,000 of each unless given, and prints the lines per second
// over the first 1,000 and over the last 1,000: a line must cost the same whatever came before. A
// third run of spots of distinct calls shows what the growing files alone cost.
#include "cluster/clusterlink.h"
#include "cluster/clusterparse.h"
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "cluster: %s failed\n", what);
    std::exit(1);
}

void AddPrefix(const char* prefix, const char* continent, const char* locator) {
    PrefixFile->ClearRecord();
    PutShortStr(PrefixBuffer->Prefix, 6, prefix);
    PutShortStr(PrefixBuffer->DxccPrefix, 6, prefix);
    PutShortStr(PrefixBuffer->Continent, 2, continent);
    PutShortStr(PrefixBuffer->Locator, 6, locator);
    PrefixFile->AddRecord();
}

std::string SpotLine(int i) {
    static const char* prefixes[] = {"DL", "OH", "EA", "W", "JA", "VK", "ZS", "PY", "OK", "G"};
    static const char* freqs[] = {"1822.0", "3525.0", "7010.0", "14025.0", "14200.0", "21074.0", "28400.0"};
    const std::string call = std::string(prefixes[i % 10]) + std::to_string(i / 10 % 10) +
                             static_cast<char>('A' + i / 100 % 26) + static_cast<char>('A' + i / 2600 % 26) +
                             "X";
    char line[120];
    std::snprintf(line, sizeof line, "DX de %s1ABC:     %s  %-12s cq test                  %02d%02dZ\r\n",
                  prefixes[(i + 3) % 10], freqs[i % 7], call.c_str(), i / 60 % 24, i % 60);
    return line;
}

// The CPU time of this thread in seconds: other programs on the machine do not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Lines per CPU second over the first and the last 1,000 of count lines made by line(i).
template <typename F> void SameCallRun(const char* what, int count, F line) {
    bool alarmSeen = false;
    double first = 0;
    double start = ThreadSeconds();
    for (int i = 0; i < count; ++i) {
        if (i == 1000) first = 1000 / (ThreadSeconds() - start);
        if (i == count - 1000) start = ThreadSeconds();
        ClusterParseLine(line(i), alarmSeen, 1);
    }
    const double last = 1000 / (ThreadSeconds() - start);
    std::printf(
        "%s: %d lines, %.0f lines/s over the first 1000, %.0f lines/s over the last 1000 (%+.0f %%)\n", what,
        count, first, last, 100 * (last - first) / first);
}

void SameCall(int count) {
    SameCallRun("announcements of one station", count,
                [](int i) { return "TO ALL DE DL1ABC: message number " + std::to_string(i); });
    SameCallRun("spots of one DX call", count, [](int i) {
        char line[120];
        std::snprintf(line, sizeof line,
                      "DX de DL2ABC:     %.1f  OH2XX        cq test                  1234Z",
                      14000.0 + 0.1 * i);
        return std::string(line);
    });
    // For comparison: as many spots, each of another call, into the same growing files.
    SameCallRun("spots of distinct calls", count, [](int i) {
        const std::string call = "OH" + std::to_string(i % 10) + static_cast<char>('A' + i / 10 % 26) +
                                 static_cast<char>('A' + i / 260 % 26) +
                                 static_cast<char>('A' + i / 6760 % 26);
        char line[120];
        std::snprintf(line, sizeof line, "DX de DL2ABC:     %.1f  %-12s cq test                  1234Z",
                      14000.0 + 0.1 * i, call.c_str());
        return std::string(line);
    });
}

// The paced run and the unpaced burst (the default).
void Busy(int seconds, int prefill) {
    auto start = Clock::now();
    bool alarmSeen = false;
    for (int i = 0; i < prefill; ++i)
        ClusterParseLine("plain monitor line " + std::to_string(i), alarmSeen, 1);
    std::printf("prefill: %d lines in %.1f s\n", prefill,
                std::chrono::duration<double>(Clock::now() - start).count());

    const int rate = 500;
    const int total = seconds * rate;
    double worst = 0;
    start = Clock::now();
    for (int i = 0; i < total; ++i) {
        const auto due = start + std::chrono::microseconds(static_cast<int64_t>(i) * 1000000 / rate);
        std::this_thread::sleep_until(due);
        const auto t = Clock::now();
        ClusterReceived[1] = SpotLine(i);
        ClusterReceiveText(1);
        worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    }
    const double used = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("paced %d lines/s for %d s: %.0f lines/s kept, worst delivery %.2f ms (goal < 50 ms)\n", rate,
                seconds, total / used, worst);

    const int burst = 20000;
    start = Clock::now();
    for (int i = 0; i < burst; ++i) {
        ClusterReceived[2] = SpotLine(total + i);
        ClusterReceiveText(2);
    }
    const double burstSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("unpaced: %d lines in %.2f s, %.0f lines/s at most\n", burst, burstSeconds,
                burst / burstSeconds);
}

} // namespace

int main(int argc, char** argv) {
    const bool sameCall = argc > 1 && std::string(argv[1]) == "samecall";
    const int sameCallLines = sameCall && argc > 2 ? std::max(2000, std::atoi(argv[2])) : 16000;
    const int seconds = !sameCall && argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int prefill = !sameCall && argc > 2 ? std::max(0, std::atoi(argv[2])) : 100000;
    std::string dir = (std::filesystem::temp_directory_path() / "qvbench-cluster-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) Fail("temp directory");
    dir += "/";
    DataDirectory = dir;
    ProgLanguage = 1;
    OwnCall = "DL9XYZ";
    OwnLocator = "JO62MM";
    SetProgramTerminator([](int) { Fail("database"); });
    if (!StartFileManager()) Fail("file manager");
    if (!OpenClusterSpotFile() || !OpenDxSpotFile() || !OpenWwvSpotFile() || !OpenPrefixFile() ||
        !OpenOwnPrefixFile() || !OpenSpecialPrefixFile())
        Fail("open");
    for (const auto& p :
         {std::pair{"DL", "JO50"}, {"OH", "KP20"}, {"EA", "IN80"}, {"OK", "JO70"}, {"G", "IO91"}})
        AddPrefix(p.first, "EU", p.second);
    AddPrefix("W", "NA", "FN31");
    AddPrefix("JA", "AS", "PM95");
    ClusterSettings.ShowCw = ClusterSettings.ShowSsb = ClusterSettings.ShowRtty = true;
    ClusterSettings.ShowBand.fill(true);
    ClusterSettings.AllContinents = true;

    if (sameCall) {
        SameCall(sameCallLines);
    } else {
        Busy(seconds, prefill);
    }
    std::printf("QVCI %d lines, QVDXCI %d spots\n", ClusterSpotFile->RecordCount(),
                DxSpotFile->RecordCount());
    CloseSpecialPrefixFile();
    CloseOwnPrefixFile();
    ClosePrefixFile();
    CloseWwvSpotFile();
    CloseDxSpotFile();
    CloseClusterSpotFile();
    StopFileManager();
    std::filesystem::remove_all(dir);
    return 0;
}
