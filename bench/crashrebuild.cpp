// The rebuild after a kill: a child process fills an own-format logbook (30 keys) with QSOs, as the
// list windows write them (no flush), says how many it has added and goes on adding until the parent
// kills it with SIGKILL. The parent then opens what the child left, as the next start does: the data
// file is marked in use, so the open rebuilds every key. Prints the time of that open, the QSOs it
// found, the reads and syncs it made and the peak memory, with the machine's load beside them.
//
//   crashrebuild [directory] [qsos before the kill]
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"

#include "bench/bench_util.h"
#include "bench/readcount.h"
#include "bench/synccount.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

const char* const Modes[] = {"CW", "SSB", "FT8", "RTTY", "FM"};
const char* const Prefixes[] = {"DL", "G", "F", "I", "EA", "K", "JA", "VK", "OH", "SP"};

std::string CallOf(int32_t i) {
    return std::string(Prefixes[i % 10]) + std::to_string(1 + i % 9) + std::string(1, char('A' + i % 26)) +
           std::string(1, char('A' + (i / 26) % 26)) + std::string(1, char('A' + (i / 676) % 26));
}

void Fail(const char* what) {
    std::fprintf(stderr, "%s failed: status %d\n", what, DbShellStatus);
    std::exit(1);
}

void OpenLogbook(bool create) {
    if (!StartFileManager() || !OpenProjectFile()) Fail("start");
    if (create) {
        ProjectFile->ClearRecord();
        PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
        CurrentProject->Logbook.LayoutType = 9;
        ResetProjectDefaults();
        SetLogFormatFieldMap(CurrentProject->Logbook);
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
    } else {
        ProjectFile->ReadFirst(1);
    }
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
}

// Adds QSOs without end; writes one byte to the pipe once `before` are in.
[[noreturn]] void RunChild(int32_t before, int pipeFd) {
    OpenLogbook(true);
    // The project record on the disk, so that the next start finds the logbook.
    CloseProjectFile();
    StopFileManager();
    OpenLogbook(false);
    if (!OpenLogbookQsoFile()) Fail("open");
    std::mt19937 rng(7);
    for (int32_t i = 0;; ++i) {
        const int32_t day = EncodeDayNumber(1, 1, 2000) + static_cast<int32_t>(rng() % 9000);
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, CallOf(i));
        SetQsoField(1, 1, 1, FormatDatePicture("dd.mm.yyyy", day));
        SetQsoField(1, 44, 1, FormatTimePicture("hh:mm:ss", static_cast<int32_t>(rng() % 86400)));
        SetQsoField(1, 16, 1, Modes[rng() % 5]);
        SetQsoField(1, 18, 1, "14.205");
        SetQsoField(1, 30, 1, "599");
        SetQsoField(1, 31, 1, "579");
        SetQsoField(1, 19, 1, "Hans");
        SetQsoField(1, 3, 1, Prefixes[i % 10]);
        SetQsoField(1, 6, 1, "JO62QM");
        AddQso(1, 1);
        if (DbShellStatus != 0) Fail("add");
        if (i + 1 == before) {
            const char c = 'k';
            if (write(pipeFd, &c, 1) != 1) std::_Exit(1);
        }
    }
}

std::string LoadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string one, five;
    f >> one >> five;
    return one + " " + five;
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = (argc > 1 ? std::string(argv[1]) : std::string(".")) + "/crashrebuild/";
    const int32_t before = argc > 2 ? std::atoi(argv[2]) : 100000;
    SetProgramTerminator([](int code) { std::exit(code); });
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    DataDirectory = dir;

    int fds[2];
    if (pipe(fds) != 0) return 1;
    const auto fill = TBenchClock::now();
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        close(fds[0]);
        RunChild(before, fds[1]);
    }
    close(fds[1]);
    char c = 0;
    const bool signalled = read(fds[0], &c, 1) == 1;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    if (!signalled) {
        std::fprintf(stderr, "the child ended before it had added %d QSOs\n", before);
        return 1;
    }
    const double filled = Seconds(fill);

    // The next start: the project file, then the logbook, whose open finds it in use and rebuilds it.
    OpenLogbook(false);
    const int64_t reads = ReadCalls, readBytes = ReadBytes, syncs = SyncCalls;
    const auto t = TBenchClock::now();
    if (!OpenLogbookQsoFile()) Fail("reopen");
    const double rebuild = Seconds(t);
    const int32_t found = LogbookFile->KeyCount(1);
    const int64_t dataBytes = SizeOf(dir + "LB300001.DAT");
    CloseLogbookQsoFile();
    CloseProjectFile();
    StopFileManager();
    std::printf("killed after %d QSOs (%.1f s of adding); the open found %d QSOs (%.1f MiB data)\n", before,
                filled, found, dataBytes / 1048576.0);
    std::printf("open after the kill (rebuild of 30 keys): %.3f s; %lld reads, %.1f MiB read, %lld syncs\n",
                rebuild, static_cast<long long>(ReadCalls - reads), (ReadBytes - readBytes) / 1048576.0,
                static_cast<long long>(SyncCalls - syncs));
    std::printf("load average %s; ", LoadAverage().c_str());
    PrintPeakRss();
    std::filesystem::remove_all(dir);
    return found >= before ? 0 : 1;
}
