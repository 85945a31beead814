// The ADIF reader on a generated file: QSOs with the fields other loggers write (5 % portable
// calls), read into a project's logbook file as the import does. Prints the whole read (both passes
// and the database adds), the adds alone (the same rows stored once more), and the parse rate that
// is left. The transfer into an own-format logbook with DXCC resolution and duplicate check comes
// after the reader and is not part of this run.
//
//   adifimport [directory] [qsos]
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "exchange/adifimport.h"
#include "exchange/importdef.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "adifimport: %s failed\n", what);
    std::exit(1);
}

std::string Tag(const char* name, const std::string& value) {
    return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value;
}

std::string MakeFile(int32_t qsos) {
    static const char* const modes[] = {"CW", "SSB", "FT8", "RTTY", "FM"};
    static const char* const bands[] = {"80m", "40m", "20m", "15m", "10m", "2m"};
    static const char* const freqs[] = {"3.525", "7.030", "14.205", "21.074", "28.450", "144.300"};
    static const char* const prefixes[] = {"DL", "G", "F", "I", "EA", "K", "JA", "VK", "OH", "SP"};
    static const char* const dxcc[] = {"230", "223", "227", "248", "281", "291", "339", "150", "224", "269"};
    static const char* const names[] = {"Hans", "Peter", "John", "Pierre", "Giuseppe", "Juergen"};
    std::mt19937 rng(22);
    std::string text = "Generated for the import benchmark\n" + Tag("ADIF_VER", "3.1.4") +
                       Tag("PROGRAMID", "BENCH") + "<EOH>\n";
    text.reserve(static_cast<size_t>(qsos) * 260);
    for (int32_t i = 0; i < qsos; ++i) {
        const int p = static_cast<int>(rng() % 10);
        std::string call = std::string(prefixes[p]) + std::to_string(1 + rng() % 9) +
                           std::string(1, char('A' + rng() % 26)) + std::string(1, char('A' + rng() % 26)) +
                           std::string(1, char('A' + rng() % 26));
        if (rng() % 20 == 0) call += "/P";
        const int b = static_cast<int>(rng() % 6);
        char date[9];
        std::snprintf(date, sizeof date, "%04d%02d%02d", 2000 + static_cast<int>(rng() % 25),
                      1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
        char time[5];
        std::snprintf(time, sizeof time, "%02d%02d", static_cast<int>(rng() % 24),
                      static_cast<int>(rng() % 60));
        text += Tag("CALL", call) + Tag("QSO_DATE", date) + Tag("TIME_ON", time) + Tag("BAND", bands[b]) +
                Tag("FREQ", freqs[b]) + Tag("MODE", modes[rng() % 5]) + Tag("RST_SENT", "599") +
                Tag("RST_RCVD", "579") + Tag("NAME", names[rng() % 6]) + Tag("QTH", "Musterstadt") +
                Tag("GRIDSQUARE", "JO62QM") + Tag("DXCC", dxcc[p]) + Tag("QSL_RCVD", rng() % 3 ? "N" : "Y") +
                Tag("COMMENT", "tnx fer QSO") + Tag("APP_BENCH_ID", std::to_string(i)) + "<EOR>\n";
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp/qv-adifimport-bench";
    const int32_t qsos = argc > 2 ? std::atoi(argv[2]) : 100000;
    ::mkdir(dir.c_str(), 0700);
    DataDirectory = dir + "/";
    for (const char* name :
         {"QV3PRO.DAT", "QV3PRO.IX", "LB300001.DAT", "LB300001.IX", "LB300002.DAT", "LB300002.IX"})
        std::remove((DataDirectory + name).c_str());
    SetProgramTerminator([](int code) {
        std::fprintf(stderr, "adifimport: severe end %d\n", code);
        std::exit(1);
    });
    if (!StartFileManager() || !OpenProjectFile()) Fail("start");
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
    CurrentProject->Logbook.LayoutType = 7;
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
    ImportFieldAssignmentHook = nullptr;

    const std::string path = DataDirectory + "bench.adi";
    {
        const std::string text = MakeFile(qsos);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        std::printf("file: %d QSOs, %.1f MB\n", qsos, static_cast<double>(text.size()) / 1e6);
    }

    BuildImportDefinition(CurrentProject->Logbook, 7, path, "ADIF", TImportOpenResults{}, 0);
    TImportTextFile file;
    file.Assign(path);
    if (!file.Reset()) Fail("open");
    TImportProgress progress;
    auto start = std::chrono::steady_clock::now();
    if (!ReadAdifFile(false, CurrentProject->Logbook, file, progress)) Fail("read");
    const double whole = SecondsSince(start);
    const int32_t stored = LastImportReport.Stored;

    // The adds alone: the stored rows written once more into the emptied file.
    std::vector<std::string> rows;
    rows.reserve(static_cast<size_t>(stored));
    if (!OpenLogbookQsoFile()) Fail("reopen");
    LogbookFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        rows.emplace_back(reinterpret_cast<const char*>(LogbookQso->Tagged),
                          static_cast<size_t>(LogbookQso->UsedLength));
        LogbookFile->ReadNext(1);
    }
    DbShellStatus = 0;
    CloseLogbookQsoFile();
    // A second, new logbook file, so that both runs add into a fresh file.
    std::remove((DataDirectory + "LB300002.DAT").c_str());
    std::remove((DataDirectory + "LB300002.IX").c_str());
    CurrentLogbookNumber = 2;
    CurrentProject->ProjectNumber = 2;
    if (!OpenLogbookQsoFile()) Fail("second file");
    LogbookFile->SetAutoFlush(false); // as the reader stores its rows
    start = std::chrono::steady_clock::now();
    for (const std::string& row : rows)
        StoreImportRow(row.data(), row.size(), "");
    const double adds = SecondsSince(start);
    CloseLogbookQsoFile();

    const double parse = whole - adds;
    std::printf("stored rows:            %d\n", stored);
    std::printf("read (2 passes + adds): %8.3f s  %10.0f records/s\n", whole, stored / whole);
    std::printf("database adds alone:    %8.3f s  %10.0f records/s\n", adds, stored / adds);
    std::printf("parsing (difference):   %8.3f s  %10.0f records/s\n", parse,
                parse > 0 ? stored / parse : 0.0);
    std::printf("transfer into an own-format logbook (DXCC, duplicates): not part of the reader\n");
    CloseProjectFile();
    StopFileManager();
    return 0;
}
