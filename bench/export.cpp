// The export engine on a large own-format logbook filled as a real one is (name, QTH, locator, DOK,
// QSL marks, remarks, log note, both frequencies, own station): ADIF without and with QSL marking,
// against a plain walk over the same QSOs and fields in the same order as the reference (ratio =
// export time / walk time). Goal: 100,000 QSOs exported as ADIF without marking in under 1.5 s, also
// with the progress bar and label of a shown window as the main window hands them to the export
// (without a display it runs on Qt's offscreen platform; under Xvfb set DISPLAY). The logbook is
// built first; the bench then starts again to measure, in a process that has read nothing yet.
//
//   export [directory] [qsos]
#include "bench/bench_util.h"
#include "components/logbookservices.h"
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/opdate.h"
#include "exchange/exportengine.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "%s failed: status %d\n", what, DbShellStatus);
    std::exit(1);
}

const char* const Modes[] = {"CW", "SSB", "FT8", "RTTY", "psk-32"};
const char* const Frequencies[] = {"3,525", "7.030", "14.205", "21.074", "28.450", "144.300"};
const char* const Names[] = {"Hans", "Peter", "J\xFCrgen", "Tom\xE1\x9A", "Bob", "Mary Ann"};
const char* const Qths[] = {"M\xFCnchen", "Berlin", "K\xF6ln", "Springfield", "Wien", "S\xE3o Paulo"};
const char* const Doks[] = {"C18", "P36", "X12", "DIG", "Z21", ""};
const char* const Comments[] = {"tnx fer QSO", "nice signal", "", "QSL via buro", "Gr\xFC\xDF" "e", ""};
const char* const Notes[] = {"", "worked on 2nd try", "", "sked\r\nnext week", "", "portable"};

// Digital modes leave many distinct frequencies: a third of the QSOs get one of their own.
std::string Frequency(std::mt19937& rng) {
    if (rng() % 3 != 0) return Frequencies[rng() % 6];
    return "14.0" + std::to_string(70 + rng() % 10) + std::to_string(rng() % 1000);
}

void Fill(int32_t qsos) {
    std::mt19937 rng(7);
    for (int32_t i = 0; i < qsos; ++i) {
        ClearQsoRecord(1, 1);
        const int32_t day = EncodeDayNumber(1, 1, 2000) + static_cast<int32_t>(rng() % 9000);
        const int32_t start = static_cast<int32_t>(rng() % 86000);
        SetQsoField(1, 2, 1, "DL" + std::to_string(i) + "X");
        SetQsoField(1, 1, 1, FormatDatePicture("dd.mm.yyyy", day));
        SetQsoField(1, 44, 1, FormatTimePicture("hh:mm:ss", start));
        SetQsoField(1, 37, 1, FormatTimePicture("hh:mm", start + 300));
        SetQsoField(1, 16, 1, Modes[rng() % 5]);
        const std::string frequency = Frequency(rng);
        SetQsoField(1, 18, 1, frequency);
        if (rng() % 4 == 0) SetQsoField(1, 41, 1, frequency);
        SetQsoField(1, 19, 1, Names[rng() % 6]);
        SetQsoField(1, 20, 1, Qths[rng() % 6]);
        SetQsoField(1, 6, 1, RandomLocator(rng));
        SetQsoField(1, 7, 1, Doks[rng() % 6]);
        SetQsoField(1, 30, 1, "599");
        SetQsoField(1, 31, 1, "579");
        SetQsoField(1, 3, 1, "DL");
        SetQsoField(1, 10, 1, "EU005");
        SetQsoField(1, 13, 1, rng() % 2 == 0 ? "J" : "N");
        if (i % 5 == 0) SetQsoField(1, 12, 1, "J");
        SetQsoField(1, 29, 1, Comments[rng() % 6]);
        SetQsoField(1, 66, 1, Notes[rng() % 6]);
        SetQsoField(1, 42, 1, "JO62QM");
        SetQsoField(1, 32, 1, "100");
        AddQso(1, 1);
        if (DbShellStatus != 0) Fail("add");
    }
}

// The reference: the logbook opened, every QSO read in date order and its fields fetched once.
double Walk() {
    const auto t = TBenchClock::now();
    if (!OpenLogbookQsoFile()) Fail("open");
    std::string v;
    int64_t bytes = 0;
    for (bool ok = FirstQsoByKey(1, 6, 1); ok && DbShellStatus == 0; ok = NextQsoByKey(1, 6, 1)) {
        for (uint8_t f : {1, 44, 37, 2, 16, 18, 41, 19, 20, 6, 7, 30, 31, 3, 10, 12, 13, 29, 66, 42, 32}) {
            GetQsoField(1, f, 1, v);
            bytes += static_cast<int64_t>(v.size());
        }
    }
    if (bytes == 0) std::printf("walk read nothing\n");
    CloseLogbookQsoFile();
    return Seconds(t);
}

double Export(const std::string& file, bool mark, TProgressBar* bar = nullptr, TLabel* label = nullptr) {
    TExportRun run;
    run.FileName = file;
    run.KeyNr = 6;
    run.MarkQslSent = mark;
    const auto t = TBenchClock::now();
    if (RunExport(run, bar, label) != TExportOutcome::Done) Fail("export");
    return Seconds(t);
}

// The main window's status line: the label and bar the export menu entry hands over, on a shown window.
struct TStatusWindow : TForm {
    TPanel StatusPanel{this};
    TLabel eFortschrittlabel{&StatusPanel};
    TProgressBar eFortschritt{&StatusPanel};
    TStatusWindow() {
        SetBounds(0, 0, 800, 600);
        StatusPanel.SetBounds(0, 579, 800, 21);
        eFortschrittlabel.SetBounds(4, 3, 300, 15);
        eFortschritt.SetBounds(310, 3, 200, 15);
        eFortschritt.Hide();
    }
};

// Not inlined, so that a profiler can single this run out.
[[gnu::noinline]] double ExportThroughWindow(const std::string& file) {
    TStatusWindow window;
    window.Show();
    Application.ProcessMessages();
    return Export(file, false, &window.eFortschritt, &window.eFortschrittlabel);
}

// The timed part, in a process that has read nothing of the logbook yet.
int Measure(int32_t qsos) {
    if (!StartFileManager() || !OpenProjectFile()) Fail("start");
    ProjectFile->ReadFirst(1);
    if (DbShellStatus != 0) Fail("project");
    CurrentLogbookNumber = CurrentProject->ProjectNumber;

    // Each run opens the logbook afresh, as the program does; the first one is the program's first
    // export after its start.
    const double plain = Export(DataDirectory + "bench.adi", false);
    const double walk = Walk();
    const double windowed = ExportThroughWindow(DataDirectory + "bench_window.adi");
    const double marked = Export(DataDirectory + "bench_marked.adi", true);
    std::printf("%-34s %10s %12s %8s\n", "", "seconds", "QSOs/s", "ratio");
    std::printf("%-34s %10.3f %12.0f %8.2f\n", "walk by date (reference)", walk, qsos / walk, 1.0);
    std::printf("%-34s %10.3f %12.0f %8.2f\n", "ADIF export, first after the start", plain, qsos / plain,
                plain / walk);
    std::printf("%-34s %10.3f %12.0f %8.2f\n", "ADIF export, window's progress", windowed, qsos / windowed,
                windowed / walk);
    std::printf("%-34s %10.3f %12.0f %8.2f\n", "ADIF export with QSL marking", marked, qsos / marked,
                marked / walk);
    std::printf("goal: ADIF export of 100000 QSOs under 1.5 s: %s, with the window's progress: %s\n",
                plain * 100000.0 / qsos < 1.5 ? "met" : "not met",
                windowed * 100000.0 / qsos < 1.5 ? "met" : "not met");
    CloseProjectFile();
    StopFileManager();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The call-list columns read the call list as in the program.
    InstallLogbookServices();
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const std::string count = argc > 2 ? argv[2] : "100000";
    const int32_t qsos = std::atoi(count.c_str());
    DataDirectory = dir + "/";
    if (argc > 3 && std::string(argv[3]) == "built") return Measure(qsos);
    for (const char* name : {"QV3PRO.DAT", "QV3PRO.IX", "LB300001.DAT", "LB300001.IX"})
        std::remove((DataDirectory + name).c_str());
    if (!StartFileManager() || !OpenProjectFile()) Fail("start");
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
    if (!OpenLogbookQsoFile()) Fail("open");
    Fill(qsos);
    CloseLogbookQsoFile();
    CloseProjectFile();
    StopFileManager();
    // The program exports from a process that did not build the logbook: nothing of it is in the
    // engine's caches, whose memory is still to be mapped.
    std::fflush(stdout);
    char* again[] = {argv[0], const_cast<char*>(dir.c_str()), const_cast<char*>(count.c_str()),
                     const_cast<char*>("built"), nullptr};
    execv("/proc/self/exe", again);
    Fail("restart");
}
