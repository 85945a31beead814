// The DXCC award rebuild on a large logbook: a default own-format logbook of confirmed and unconfirmed
// QSOs over a few dozen entities, the rebuild with split 20 m x CW, CW DXCC and Mixed DXCC enabled
// and every choice list answered with the QSO under test, then a second rebuild that finds every
// entry (the pure walk). The reference is a plain walk of the logbook in DXCC order reading the same
// fields; the ratio tells what the award logic costs on top of reading. Goal: under 5 s.
//
//   award [directory] [qsos]
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "stats/dxccaward.h"

#include "bench/bench_util.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

// A second command-line argument replaces this count before Start fills the logbook.
int32_t Qsos = 100000;
constexpr int Entities = 40;

// Start draws from these two tables with fixed moduli, 5 and 8, so a table that changes length
// needs its modulus changed too.
const char* const Modes[] = {"CW", "SSB", "FT8", "RTTY", "FM"};
const char* const Frequencies[] = {"1.830",  "3.525",  "7.030",   "14.205",
                                   "21.074", "28.450", "144.300", "432.100"};

void Fail(const char* what) {
    std::fprintf(stderr, "%s failed: status %d\n", what, DbShellStatus);
    std::exit(1);
}

// Gives P0 to P39 for the 40 entities, short enough for the six characters of the prefix fields.
std::string Entity(int i) {
    return "P" + std::to_string(i);
}

// Builds the test data from nothing and leaves the project, logbook and award files open for main,
// which closes them.
void Start(const std::string& dir) {
    DataDirectory = dir + "/";
    // Old records would distort the counts, so the directory is emptied first. It must hold
    // nothing worth keeping, and a subdirectory with content makes remove throw.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        std::filesystem::remove(e.path());
    if (!StartFileManager() || !OpenProjectFile()) Fail("start");
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    // The number is read from the project buffer after the record is added and set before the
    // logbook is opened.
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
    if (!OpenPrefixFile()) Fail("prefix table");
    for (int i = 0; i < Entities; ++i) {
        PrefixFile->ClearRecord();
        PutShortStr(PrefixBuffer->Prefix, 6, Entity(i));
        PutShortStr(PrefixBuffer->DxccPrefix, 6, Entity(i));
        PutShortStr(PrefixBuffer->CountryName, 30, "Country " + std::to_string(i));
        PrefixFile->AddRecord();
    }
    ClosePrefixFile();
    if (!OpenLogbookQsoFile()) Fail("open");
    // The fixed seed draws the same values on every run, so timings with equal counts can be
    // compared.
    std::mt19937 rng(4711);
    for (int32_t i = 0; i < Qsos; ++i) {
        ClearQsoRecord(1, 1);
        // The offset is 0 to 8999 days, so the dates run from 1 January 2000 to 21 August 2024.
        const int32_t day = EncodeDayNumber(1, 1, 2000) + static_cast<int32_t>(rng() % 9000);
        // For i = 47 this is entity P7 and the call P7X47; the running number keeps every call
        // different.
        SetQsoField(1, 2, 1, Entity(i % Entities) + "X" + std::to_string(i));
        SetQsoField(1, 1, 1, FormatDatePicture("dd.mm.yyyy", day));
        SetQsoField(1, 44, 1, FormatTimePicture("hh:mm:ss", static_cast<int32_t>(rng() % 86400)));
        SetQsoField(1, 3, 1, Entity(i % Entities));
        SetQsoField(1, 16, 1, Modes[rng() % 5]);
        SetQsoField(1, 18, 1, Frequencies[rng() % 8]);
        // About one QSO in three gets the mark; the others keep what ClearQsoRecord left in the
        // field.
        if (rng() % 3 == 0) SetQsoField(1, 12, 1, "J");
        AddQso(1, 1);
        if (DbShellStatus != 0) Fail("add");
    }
    TDxccAwardSetupFlags flags;
    flags.SetBit(4829, 4, true);
    flags.SetBit(4831, 1, true);
    flags.SetBit(4832, 2, true);
    flags.SetBit(4832, 0, true);
    WriteDxccAwardSetup(flags);
    if (!OpenDxccAwardFile()) Fail("award file");
}

// Returns the seconds for one pass, ending at the first nonzero status. The field lengths are
// summed so that the reads have a visible result, and a sum of 0 shows that the reference time is
// worthless.
double Walk() {
    const auto start = std::chrono::steady_clock::now();
    int64_t check = 0;
    FirstQsoBySort(1, 1u << 4, 1);
    while (DbShellStatus == 0) {
        std::string v;
        for (uint8_t f : {12, 2, 3, 18, 16}) {
            GetQsoField(1, f, 1, v);
            check += static_cast<int64_t>(v.size());
        }
        NextQsoBySort(1, 1u << 4, 1);
    }
    const double s = Seconds(start);
    if (check == 0) std::printf("(nothing read)\n");
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir =
        argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "award_bench").string();
    if (argc > 2) Qsos = std::atoi(argv[2]);
    std::filesystem::create_directories(dir);
    // Set before Start, so that a program end requested while the files are being built is
    // reported and leaves with exit code 1.
    SetProgramTerminator([](int code) {
        std::fprintf(stderr, "program end %d\n", code);
        std::exit(1);
    });
    Start(dir);
    int asked = 0;
    TDxccAwardRebuildIo io;
    // The counter is captured by reference, so it keeps growing over both rebuilds; the first
    // total is saved below and subtracted to get the second.
    io.Choose = [&asked](int) {
        ++asked;
        return 0;
    };
    const double walk = Walk();
    auto start = std::chrono::steady_clock::now();
    RebuildDxccAward(io);
    RenumberDxccAward();
    const double first = Seconds(start);
    const int firstAsked = asked;
    start = std::chrono::steady_clock::now();
    RebuildDxccAward(io);
    RenumberDxccAward();
    const double second = Seconds(start);
    std::printf("QSOs %d, award entries %d (asked %d, then %d)\n", Qsos, DxccAwardFile->RecordCount(),
                firstAsked, asked - firstAsked);
    std::printf("walk in DXCC order     %8.3f s\n", walk);
    std::printf("rebuild (filling)      %8.3f s  (%.2f x walk)\n", first, first / walk);
    std::printf("rebuild (nothing new)  %8.3f s  (%.2f x walk)  goal < 5 s: %s\n", second, second / walk,
                first < 5 && second < 5 ? "met" : "MISSED");
    // Closed in the reverse order of opening, the file manager last.
    CloseDxccAwardFile();
    CloseLogbookQsoFile();
    CloseProjectFile();
    StopFileManager();
    return 0;
}
