// Time from the start of the main window to a usable window, on logbooks of several sizes (the start
// counts the current logbook's QSOs). Run by hand: startup [count ...], default 1000 and 100000.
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
#include "shell/hauptwin.h"
#include "shell/startup.h"

#include <QApplication>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

std::string MakeStation(int32_t qsos) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/qvstart" + std::to_string(qsos) + "/";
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

} // namespace

int main(int argc, char** argv) {
    std::vector<int32_t> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1000, 100000};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallLowerLayerHooks();
    for (int32_t qsos : counts) {
        const std::string dir = MakeStation(qsos);
        const auto start = std::chrono::steady_clock::now();
        double ready = 0;
        {
            TqvHauptWin window;
            window.Show();
            Application.ProcessMessages();
            ready = Seconds(start);
            std::printf("%8d QSOs: main window usable after %.3f s (counted %d)\n", qsos, ready,
                        static_cast<int>(CurrentProject->Logbook.QsoCount));
        }
        std::filesystem::remove_all(dir);
    }
    return 0;
}
