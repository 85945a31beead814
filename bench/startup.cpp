// Time from the start of the main program's process to a usable main window, on logbooks of several
// sizes (the start counts the current logbook's QSOs). Run by hand: startup [count ...], default
// 1000 and 100000. Each run starts this program anew as a child that does what the main program does
// (directory check, pointers, main window shown, pending events through) in a prepared data
// directory, says "ready" and ends; the parent times it from before the process is created.
#include "bench_util.h"

#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "platform/vcl/forms.h"
#include "shell/cursors.h"
#include "shell/hauptwin.h"
#include "shell/startup.h"

#include <QApplication>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

extern char** environ;

namespace {

std::string MakeStation(int32_t qsos) {
    std::string dir =
        std::filesystem::temp_directory_path().string() + "/qvstart" + std::to_string(qsos) + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    DataDirectory = dir;
    StartFileManager();
    OpenMapPpFile();
    MapPpFile->ReadFirst(1);
    CloseMapPpFile();
    OpenProjectFile();
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Name, 20, "Bench");
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
    OpenLogbookQsoFile();
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < qsos; ++i) {
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, "DL" + std::to_string(i % 10) + "X" + std::to_string(i));
        SetQsoField(1, 1, 1, "01.02.2024");
        SetQsoField(1, 44, 1, "10:00:00");
        AddQso(1, 1);
    }
    std::printf("%8d QSOs written in %.2f s\n", qsos, Seconds(start));
    CloseLogbookQsoFile();
    CloseProjectFile();
    StopFileManager();
    CurrentLogbookNumber = -1;
    return dir;
}

// The child: the main program's start in the working directory, up to the shown window.
int RunChild(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    const std::string directory = WorkingDirectoryWithSlash();
    if (!CheckProgramDirectory(directory)) return 2;
    RegisterProgramCursors();
    DataDirectory = directory;
    InstallLowerLayerHooks();
    double inside = 0;
    int32_t counted = 0;
    {
        TqvHauptWin window;
        if (!window.StartSucceeded) return 3;
        window.Show();
        Application.ProcessMessages();
        inside = Seconds(start);
        counted = CurrentProject->Logbook.QsoCount;
        std::printf("ready %.3f %d\n", inside, static_cast<int>(counted));
        std::fflush(stdout);
    }
    return 0;
}

struct TRun {
    double Ready = -1;  // from before the process was created to "ready"
    double Inside = -1; // from main() to "ready", as the child measured it
    double Total = -1;  // until the child had shut down
    int Counted = 0;
};

TRun RunOnce(const std::string& dir) {
    TRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char arg0[] = "startup";
    char arg1[] = "--child";
    char* args[] = {arg0, arg1, nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return run;
    }
    std::string line;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1) {
        if (c == '\n') {
            if (line.rfind("ready ", 0) == 0) {
                run.Ready = Seconds(start);
                std::sscanf(line.c_str() + 6, "%lf %d", &run.Inside, &run.Counted);
            }
            line.clear();
        } else {
            line += c;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.Total = Seconds(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.Ready = -1;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc > 1 && std::string(argv[1]) == "--child") return RunChild(argc, argv);
    std::vector<int32_t> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1000, 100000};
    constexpr int Runs = 3;
    for (int32_t qsos : counts) {
        const std::string dir = MakeStation(qsos);
        for (int i = 0; i < Runs; ++i) {
            const TRun run = RunOnce(dir);
            if (run.Ready < 0) {
                std::printf("%8d QSOs: the start failed\n", qsos);
                break;
            }
            std::printf("%8d QSOs, run %d: main window usable %.3f s after the process was created "
                        "(%.3f s from main), closed after %.3f s; counted %d\n",
                        qsos, i + 1, run.Ready, run.Inside, run.Total, run.Counted);
        }
        std::filesystem::remove_all(dir);
    }
    return 0;
}
