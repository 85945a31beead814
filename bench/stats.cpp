// What the operator waits for in the statistics on a big logbook: the statistics window on DXCC, the
// DXCC matrix of all bands (Mixed) and the extended list of every band by every mode class, on a
// generated logbook of 100,000 QSOs over the prefix table's entities. Each should take under 1 s.
// The statistics rebuild that fills the file first is timed as well, as the import's end runs it, on
// QSOs with many distinct locators and again on the same QSOs with one locator.
//
//   stats [prefix-table-directory] [qsos]     (QV_BENCH_CPU=1: CPU seconds instead of wall-clock seconds)
// The prefix table (QVPREFIX) is taken from the build tree's data/ by default.
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/opstring.h"
#include "stats/statistiken.h"
#include "stats/stattempbrow.h"
#include "stats/statupkeep.h"
#include "stats/statuserlist.h"

#include "bench/bench_util.h"

#include <QApplication>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = TBenchClock;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "stats: %s failed\n", what);
    std::exit(1);
}

std::string DefaultPrefixSource() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path().parent_path() / "data").string() + "/";
}

double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const char* what, double seconds, bool goal = true) {
    std::printf("  %-44s %8.3f s%s\n", what, seconds, goal && seconds >= 1.0 ? "   (over 1 s)" : "");
}

struct TEntity {
    std::string Dxcc, Cq, Continent;
};

std::vector<TEntity> MainEntities() {
    std::vector<TEntity> out;
    PrefixFile->ReadSearch(14, "H");
    while (DbShellStatus == 0 && PrefixBuffer->ClassMark == 'H') {
        out.push_back({GetShortStr(PrefixBuffer->DxccPrefix, 6), GetShortStr(PrefixBuffer->CqZone, 2),
                       GetShortStr(PrefixBuffer->Continent, 2)});
        PrefixFile->ReadNext(14);
    }
    return out;
}

// A locator anywhere on the field grid, or the one locator.
std::string Locator(std::mt19937& rng, bool distinct) {
    return distinct ? RandomLocator(rng) : "JO62QM";
}

// QSOs over the entities, a few worked far more often, on the usual bands and modes; a third confirmed;
// all with a locator, distinct ones or one for all.
void FillLogbook(int count, const std::vector<TEntity>& entities, bool distinctLocators) {
    const char* modes[] = {"CW", "SSB", "FT8", "RTTY", "FM", "PSK31"};
    const char* frequencies[] = {"1.830",  "3.525",  "7.030",  "10.120", "14.205", "18.080",
                                 "21.074", "24.910", "28.450", "50.110", "144.300"};
    std::mt19937 rng(4711);
    if (!OpenLogbookQsoFile()) Fail("logbook");
    EraseQsoFile(1, 1);
    DbShellStatus = 0;
    for (int i = 0; i < count; ++i) {
        const size_t e =
            std::min<size_t>(entities.size() - 1, (rng() % entities.size()) * (rng() % 4 + 1) / 4);
        const TEntity& entity = entities[e];
        char date[16], time[16];
        const auto day = static_cast<unsigned>(1 + rng() % 28), month = static_cast<unsigned>(1 + rng() % 12),
                   year = static_cast<unsigned>(2000 + rng() % 24);
        std::snprintf(date, sizeof date, "%02u.%02u.%04u", day, month, year);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", i / 3600 % 24, i / 60 % 60, i % 60);
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, entity.Dxcc + std::to_string(i % 10) + "A" + std::string(1, char('A' + i % 26)));
        SetQsoField(1, 1, 1, date);
        SetQsoField(1, 44, 1, time);
        SetQsoField(1, 3, 1, entity.Dxcc);
        SetQsoField(1, 4, 1, entity.Cq);
        SetQsoField(1, 5, 1, entity.Continent);
        SetQsoField(1, 16, 1, modes[rng() % 6]);
        SetQsoField(1, 18, 1, frequencies[rng() % 11]);
        if (rng() % 3 == 0) SetQsoField(1, 12, 1, "J");
        SetQsoField(1, 6, 1, Locator(rng, distinctLocators));
        AddQso(1, 1);
        if (DbShellStatus != 0) Fail("add QSO");
    }
    CloseLogbookQsoFile();
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::string source = argc > 1 ? argv[1] : DefaultPrefixSource();
    if (!source.empty() && source.back() != '/') source += '/';
    const int qsos = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    if (!std::filesystem::exists(source + "QVPREFIX.DAT")) {
        std::fprintf(stderr, "no prefix table in %s (build the prefixtable target)\n", source.c_str());
        return 1;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "qvbench-stats-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) Fail("temp directory");
    dir += "/";
    for (const char* name : {"QVPREFIX.DAT", "QVPREFIX.IX"})
        std::filesystem::copy_file(source + name, dir + name);
    DataDirectory = dir;
    ProgLanguage = 1;
    SetProgramTerminator([](int) { Fail("database"); });
    if (!StartFileManager() || !OpenProjectFile() || !OpenSetup2File() || !OpenPrefixFile()) Fail("open");
    Setup2File->ClearRecord();
    Setup2File->AddRecord();
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Name, 20, "Bench");
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    if (DbShellStatus != 0) Fail("project");
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
    const std::vector<TEntity> entities = MainEntities();
    if (entities.empty()) Fail("prefix table");
    std::printf("statistics on %d QSOs over %zu entities:\n", qsos, entities.size());
    Report("logbook filled, one locator", Seconds([&] { FillLogbook(qsos, entities, false); }), false);
    Report("statistics rebuilt, one locator", Seconds([] { RebuildStatistics(); }), false);
    Report("logbook filled, distinct locators", Seconds([&] { FillLogbook(qsos, entities, true); }), false);
    Report("statistics rebuilt, distinct locators", Seconds([] { RebuildStatistics(); }), false);
    {
        TStatistiken window(nullptr);
        window.SetClientSize(1200, 800);
        Report("statistics window on DXCC", Seconds([&] { window.ShowKind(StatDxcc); }));
        // Row 12 (all bands), column 5 (Mixed).
        Report("DXCC matrix, all bands, Mixed", Seconds([&] { window.ShowMatrix(60); }));
    }
    std::array<uint8_t, StatListRecordSize> definition{};
    if (!UserEvaluationDefaults(definition.data(), StatDxcc)) Fail("definition");
    for (size_t b = 0; b < 19; ++b)
        definition[SlBands + b] = 255;
    for (size_t m = 0; m < 13; ++m)
        definition[SlModes + m] = 255;
    if (!OpenStatisticsFile()) Fail("statistics file");
    Report("extended list, 19 bands x 13 modes",
           Seconds([&] { BuildExtendedList(definition.data(), StatDxcc, ""); }));
    while (StatListTempFile != nullptr)
        CloseStatListTempFile();
    CloseStatisticsFile();
    ClosePrefixFile();
    CloseSetup2File();
    CloseProjectFile();
    StopFileManager();
    std::filesystem::remove_all(dir);
    return 0;
}
