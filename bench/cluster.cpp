// A busy cluster node: spot lines at 500 a second for a minute (or the seconds given) into a line
// store already holding 100,000 lines, through the receive path (line cutting, parser with prefix
// resolution, repeat check and the spot archive). Prints the lines per second kept up and the
// worst time one delivery took; the goal is to keep up with a worst delivery under 50 ms. A second
// run feeds the same lines unpaced and prints the lines per second the parser manages at most.
//
//   cluster [seconds] [prefill-lines]
#include "cluster/clusterlink.h"
#include "cluster/clusterparse.h"
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"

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

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int prefill = argc > 2 ? std::max(0, std::atoi(argv[2])) : 100000;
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
