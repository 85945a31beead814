// The data reconciliation and the renumbering on a large logbook: a default own-format logbook with
// a few prefix entries, stations worked several times, names, QTHs and many distinct locators.
// Timed as the operator meets them: a run of the "Datenabgleich" window (graphic display, both passes
// with every field option on, statistics rebuild) on the fresh logbook and again on the reconciled
// one, where nothing is left to change; the import's reconciliation with no box ticked and its
// statistics rebuild; a renumbering after every tenth QSO was deleted. The reference is a plain walk
// of the logbook in date order reading the same fields.
//
//   reconcile [directory] [qsos]       (QV_BENCH_CPU=1: CPU seconds instead of wall-clock seconds)
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "exchange/reconcile.h"
#include "exchange/reconcilewindow.h"
#include "stats/statupkeep.h"

#include "bench/bench_util.h"
#include "bench/synccount.h"
#include "bench/writecount.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

int32_t Qsos = 100000;
const char* const Prefixes[] = {"DL", "F", "G", "JA", "EA8", "W", "VK", "ZS"};
const char* const Names[] = {"Hans", "Jean", "Peter", "Taro", "Juan", "Bob", "Bruce", "Piet"};

// The station's locator, anywhere on the field grid.
std::string StationLocator(int32_t station) {
    std::mt19937 rng(static_cast<uint32_t>(station));
    return RandomLocator(rng);
}

void Fail(const char* what) {
    std::fprintf(stderr, "%s failed: status %d\n", what, DbShellStatus);
    std::exit(1);
}

void Start(const std::string& dir) {
    DataDirectory = dir + "/";
    for (const auto& e : std::filesystem::directory_iterator(dir))
        std::filesystem::remove_all(e.path());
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
    OwnLocator = "JO62MM";
    if (!OpenPrefixFile()) Fail("prefix table");
    for (const char* p : Prefixes) {
        PrefixFile->ClearRecord();
        PutShortStr(PrefixBuffer->Prefix, 6, p);
        PutShortStr(PrefixBuffer->DxccPrefix, 6, p);
        PutShortStr(PrefixBuffer->CountryName, 30, std::string("Country ") + p);
        PutShortStr(PrefixBuffer->CqZone, 2, "14");
        PutShortStr(PrefixBuffer->ItuZone, 2, "28");
        PutShortStr(PrefixBuffer->Continent, 2, "EU");
        PutShortStr(PrefixBuffer->Locator, 6, "JO50");
        PrefixFile->AddRecord();
    }
    ClosePrefixFile();
    if (!OpenLogbookQsoFile()) Fail("open");
    std::mt19937 rng(4711);
    // Stations worked about five times each, some of them from home with their own QTH and locator.
    const int32_t stations = std::max<int32_t>(1, Qsos / 5);
    for (int32_t i = 0; i < Qsos; ++i) {
        ClearQsoRecord(1, 1);
        const int32_t day = EncodeDayNumber(1, 1, 2000) + static_cast<int32_t>(rng() % 9000);
        const auto station = static_cast<int32_t>(rng() % static_cast<uint32_t>(stations));
        const size_t p = static_cast<size_t>(station) % std::size(Prefixes);
        const char* prefix = Prefixes[p];
        SetQsoField(1, 2, 1,
                    std::string(prefix) + std::to_string(station % 10) + "X" + std::to_string(station));
        SetQsoField(1, 1, 1, FormatDatePicture("dd.mm.yyyy", day));
        SetQsoField(1, 44, 1, FormatTimePicture("hh:mm:ss", static_cast<int32_t>(rng() % 86400)));
        if (rng() % 2) SetQsoField(1, 3, 1, prefix);
        if (rng() % 3 == 0) SetQsoField(1, 19, 1, Names[p]);
        if (rng() % 4 == 0) SetQsoField(1, 20, 1, std::string("Ort ") + std::to_string(station));
        if (rng() % 3 != 0) SetQsoField(1, 6, 1, StationLocator(station));
        if (p == 0 && rng() % 2) SetQsoField(1, 7, 1, "A" + std::to_string(10 + station % 40));
        SetQsoField(1, 16, 1, rng() % 2 ? "CW" : "SSB");
        SetQsoField(1, 18, 1, "14200");
        AddQso(1, 1);
        if (DbShellStatus != 0) Fail("add");
    }
    CloseLogbookQsoFile();
}

double ReferenceWalk() {
    const auto start = TBenchClock::now();
    if (!OpenLogbookQsoFile()) Fail("open");
    std::string text;
    int32_t count = 0;
    FirstQsoBySort(1, 2, 1);
    while (DbShellStatus == 0) {
        for (uint8_t f : {2, 1, 44, 3, 4, 5, 6, 7, 11, 19, 20, 21, 69})
            GetQsoField(1, f, 1, text);
        ++count;
        NextQsoBySort(1, 2, 1);
    }
    DbShellStatus = 0;
    CloseLogbookQsoFile();
    if (count != Qsos) Fail("reference walk");
    return Seconds(start);
}

// A run of the window as Start runs it, every field option ticked: graphic display, both passes,
// statistics rebuild.
double WindowRun(int32_t& changes, int64_t& writes, int64_t& syncs) {
    TAktualisierenForm window;
    window.SetClientSize(1040, 760);
    for (TCheckBox* box : {&window.eName, &window.eQTH, &window.eLocator, &window.eDOK, &window.eDXCC,
                           &window.eWAZ, &window.eITU, &window.eWAE, &window.eLDK})
        box->SetChecked(true);
    window.Show();
    QApplication::processEvents();
    const int64_t writesBefore = WriteCalls, syncsBefore = SyncCalls;
    const auto start = TBenchClock::now();
    window.btnStartClick(&window.btnStart);
    const double seconds = Seconds(start);
    writes = WriteCalls - writesBefore;
    syncs = SyncCalls - syncsBefore;
    changes = window.Changes;
    window.Hide();
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const std::string dir = argc > 1 ? argv[1] : "/tmp/qv_bench_reconcile";
    if (argc > 2) Qsos = std::atoi(argv[2]);
    std::filesystem::create_directories(dir);
    SetProgramTerminator([](int code) {
        std::fprintf(stderr, "severe error %d\n", code);
        std::exit(1);
    });
    auto start = TBenchClock::now();
    Start(dir);
    const double build = Seconds(start);
    const double reference = ReferenceWalk();
    std::printf("reconcile: %d QSOs built in %.2f s, reference walk %.2f s\n", Qsos, build, reference);

    // The closing messages go to stderr through the plain responder.
    int32_t changes = 0;
    int64_t writes = 0, syncs = 0;
    const double first = WindowRun(changes, writes, syncs);
    std::printf("  window run, first        %8.2f s  (%.1f x walk), %d changes, %lld writes, %lld syncs\n",
                first, first / reference, changes, static_cast<long long>(writes),
                static_cast<long long>(syncs));
    const double again = WindowRun(changes, writes, syncs);
    std::printf("  window run, nothing new  %8.2f s  (%.1f x walk), %d changes, %lld writes, %lld syncs\n",
                again, again / reference, changes, static_cast<long long>(writes),
                static_cast<long long>(syncs));

    // The import's end: both passes with no box ticked, then the statistics rebuild.
    const TReconcileChoices none;
    uint8_t stop = 0;
    writes = WriteCalls;
    start = TBenchClock::now();
    ReconcileLogbookForImport(1, nullptr, nullptr, 0, stop, none);
    ReconcileLogbookForImport(2, nullptr, nullptr, 0, stop, none);
    const double import = Seconds(start);
    std::printf("  import reconciliation    %8.2f s  (%.1f x walk), %lld writes\n", import,
                import / reference, static_cast<long long>(WriteCalls - writes));
    start = TBenchClock::now();
    RebuildStatistics();
    const double statistics = Seconds(start);
    std::printf("  statistics rebuild       %8.2f s  (%.1f x walk)\n", statistics, statistics / reference);
    if (!OpenLogbookQsoFile()) Fail("open");
    for (int32_t n = 10; n <= Qsos; n += 10) {
        LogbookFile->ReadFind(1, LongToKey5(n));
        if (DbShellStatus == 0) DeleteQso(1, 1, false);
        DbShellStatus = 0;
    }
    CloseLogbookQsoFile();
    start = TBenchClock::now();
    const bool renumbered = RenumberQsos(nullptr, nullptr);
    const double renumber = Seconds(start);

    std::printf("  renumbering              %8.2f s  (%.1f x walk)%s\n", renumber, renumber / reference,
                renumbered ? "" : "  FAILED");
    while (ProjectFile != nullptr)
        CloseProjectFile();
    StopFileManager();
    return renumbered ? 0 : 1;
}
