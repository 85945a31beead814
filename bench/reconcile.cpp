// The data reconciliation and the renumbering on a large logbook: a default own-format logbook with
// a few prefix entries and a call list, both reconciliation passes with every field option on, and a
// renumbering after every tenth QSO was deleted. The reference is a plain walk of the logbook in date
// order reading the same fields; the ratios tell what the reconciliation and renumbering cost on top
// of reading.
//
//   reconcile [directory] [qsos]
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

#include "bench/bench_util.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

int32_t Qsos = 100000;
const char* const Prefixes[] = {"DL", "F", "G", "JA", "EA8", "W", "VK", "ZS"};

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
    for (int32_t i = 0; i < Qsos; ++i) {
        ClearQsoRecord(1, 1);
        const int32_t day = EncodeDayNumber(1, 1, 2000) + static_cast<int32_t>(rng() % 9000);
        const char* prefix = Prefixes[rng() % std::size(Prefixes)];
        SetQsoField(1, 2, 1, std::string(prefix) + std::to_string(rng() % 10) + "X" + std::to_string(i % 5000));
        SetQsoField(1, 1, 1, FormatDatePicture("dd.mm.yyyy", day));
        SetQsoField(1, 44, 1, FormatTimePicture("hh:mm:ss", static_cast<int32_t>(rng() % 86400)));
        if (rng() % 2) SetQsoField(1, 3, 1, prefix);
        if (rng() % 3 == 0) SetQsoField(1, 19, 1, "Name");
        if (rng() % 3 == 0) SetQsoField(1, 6, 1, "JN58TD");
        SetQsoField(1, 18, 1, "14200");
        AddQso(1, 1);
        if (DbShellStatus != 0) Fail("add");
    }
    CloseLogbookQsoFile();
}

double ReferenceWalk() {
    const auto start = std::chrono::steady_clock::now();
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

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp/qv_bench_reconcile";
    if (argc > 2) Qsos = std::atoi(argv[2]);
    std::filesystem::create_directories(dir);
    SetProgramTerminator([](int code) {
        std::fprintf(stderr, "severe error %d\n", code);
        std::exit(1);
    });
    auto start = std::chrono::steady_clock::now();
    Start(dir);
    const double build = Seconds(start);
    const double reference = ReferenceWalk();

    TReconcileChoices options;
    options.Name = options.Qth = options.Locator = options.Dok = options.Dxcc = options.Itu = options.Waz =
        options.Wae = true;
    int32_t changes = 0;
    start = std::chrono::steady_clock::now();
    ReconcileLogbook(1, nullptr, nullptr, 1, nullptr, false, changes, options);
    const double pass1 = Seconds(start);
    start = std::chrono::steady_clock::now();
    ReconcileLogbook(2, nullptr, nullptr, 1, nullptr, false, changes, options);
    const double pass2 = Seconds(start);

    if (!OpenLogbookQsoFile()) Fail("open");
    for (int32_t n = 10; n <= Qsos; n += 10) {
        LogbookFile->ReadFind(1, LongToKey5(n));
        if (DbShellStatus == 0) DeleteQso(1, 1, false);
        DbShellStatus = 0;
    }
    CloseLogbookQsoFile();
    start = std::chrono::steady_clock::now();
    const bool renumbered = RenumberQsos(nullptr, nullptr);
    const double renumber = Seconds(start);

    std::printf("reconcile: %d QSOs built in %.2f s, reference walk %.2f s\n", Qsos, build, reference);
    std::printf("  pass 1      %8.2f s  (%.1f x walk), %d protocol lines\n", pass1, pass1 / reference, changes);
    std::printf("  pass 2      %8.2f s  (%.1f x walk)\n", pass2, pass2 / reference);
    std::printf("  renumbering %8.2f s  (%.1f x walk)%s\n", renumber, renumber / reference,
                renumbered ? "" : "  FAILED");
    while (ProjectFile != nullptr)
        CloseProjectFile();
    StopFileManager();
    return renumbered ? 0 : 1;
}
