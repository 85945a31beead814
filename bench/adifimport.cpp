// The ADIF reader on a generated file: QSOs with the fields other loggers write (5 % portable
// calls), read into a project's logbook file as the import does. Prints the whole read (both passes
// and the database adds), the adds alone (the same rows stored once more), and the parse rate that
// is left; the first read of the process, which also fills the engine's block cache, on its own.
// Then the whole import as the import window runs it on the same file: the reader, the transfer
// into a new, empty own-format logbook (DXCC resolution, duplicate check) and the file update's
// statistics rebuild. Goals on 100,000 QSOs: parsing at least 500,000 records/s, the whole import
// under 5 s. With QV_BENCH_CPU=1 the times are CPU seconds of this process.
// Then hostile files: 100,000 distinct field names in one record and in 100,000 records, each read
// and imported within 3 s; and Stop pressed in the import window while such a file and the large
// one are read or transferred, answered within a second (wall clock: how long the operator waits).
//
//   adifimport [directory] [qsos] [reader|hostile]   (the reader's figures only, the hostile files only)
#include "bench/bench_util.h"
#include "bench/import_bench_util.h"
#include "core/fatal.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/numkeys.h"
#include "exchange/adifimport.h"
#include "exchange/importdef.h"
#include "exchange/importtransfer.h"
#include "exchange/importwindow.h"
#include "exchange/logbuchfrage.h"
#include "stats/statupkeep.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <utility>
#include <vector>

namespace {

double SecondsSince(TBenchClock::time_point start) {
    return std::chrono::duration<double>(TBenchClock::now() - start).count();
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "adifimport: %s failed\n", what);
    std::exit(1);
}

std::string Tag(const char* name, const std::string& value) {
    return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) Fail("write file");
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

// The whole import of the file into a new logbook of an own-format project, as the import window
// runs it. Returns the seconds of reader + transfer and of the statistics rebuild.
// The reader's project: a logbook of the ADIF layout, which the reader fills.
void ReaderProject() {
    for (const char* name : {"QV3PRO.DAT", "QV3PRO.IX", "LB300001.DAT", "LB300001.IX"})
        std::remove((DataDirectory + name).c_str());
    if (!StartFileManager() || !OpenProjectFile()) Fail("start");
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
    CurrentProject->Logbook.LayoutType = 7;
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
    ImportFieldAssignmentHook = nullptr;
}

// One read of the file into the reader's project, timed.
double ReadOnce(const std::string& path) {
    BuildImportDefinition(CurrentProject->Logbook, 7, path, "ADIF", TImportOpenResults{}, 0);
    TImportTextFile file;
    file.Assign(path);
    if (!file.Reset()) Fail("open");
    TImportProgress progress;
    const auto start = TBenchClock::now();
    if (!ReadAdifFile(false, CurrentProject->Logbook, file, progress)) Fail("read");
    return SecondsSince(start);
}

// A fresh data directory with one own-format logbook, the import's starting point.
void NewProject(const std::string& dir) {
    RemoveDataFiles(dir);
    if (!StartFileManager() || !OpenProjectFile()) Fail("start");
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
}

void WholeImport(const std::string& dir, const std::string& path, double& transfer, double& statistics,
                 TTransferResult& result) {
    TBenchResponder responder(path);
    InstallResponder(&responder);
    NewProject(dir);
    ImportFieldAssignmentHook = nullptr;

    auto start = TBenchClock::now();
    if (!ImportLogbookIntoTarget(nullptr)) Fail("import");
    transfer = SecondsSince(start);
    result = LastTransferResult;
    if (result.TargetNumber < 0) Fail("target");
    ProjectFile->ReadFind(1, LongToKey5(result.TargetNumber));
    CurrentLogbookNumber = result.TargetNumber;
    start = TBenchClock::now();
    RebuildStatistics();
    statistics = SecondsSince(start);
    CloseProjectFile();
    StopFileManager();
    InstallResponder(nullptr);
}

// One record that names 100,000 distinct fields.
std::string ManyNamesInOneRecord(int32_t names) {
    std::string text =
        "<EOH>\n" + Tag("CALL", "DL1AB") + Tag("QSO_DATE", "20240131") + Tag("TIME_ON", "1200");
    for (int32_t i = 0; i < names; ++i)
        text += Tag(("F" + std::to_string(i)).c_str(), "x");
    return text + "<EOR>\n";
}

// 100,000 records, each naming a field no other names.
std::string OneNewNamePerRecord(int32_t records) {
    std::string text = "<EOH>\n";
    for (int32_t i = 0; i < records; ++i)
        text += Tag("CALL", "DL" + std::to_string(1 + i % 9) + "X" + std::to_string(i)) +
                Tag("QSO_DATE", "20240131") + Tag("TIME_ON", "1200") +
                Tag(("X" + std::to_string(i)).c_str(), "y") + "<EOR>\n";
    return text;
}

// When Stop was due, pressed and answered (the window's message that the import was stopped).
struct TStopProbe {
    std::chrono::steady_clock::time_point Due, Pressed, Answered;
    bool InTransfer = false; // the window still took Stop when it was pressed
};

class TStopResponder final : public TResponder {
public:
    TStopResponder(std::string file, TStopProbe& probe) : Operator(std::move(file)), Probe(probe) {}
    int Message(const TMessageRequest& request) override {
        if (request.Text.find("angehalten") != std::string::npos &&
            Probe.Answered == std::chrono::steady_clock::time_point{})
            Probe.Answered = std::chrono::steady_clock::now();
        return Operator.Message(request);
    }
    int Modal(const TModalRequest& request) override { return Operator.Modal(request); }
    bool FileDialog(const TFileDialogRequest& request, std::string& fileName) override {
        return Operator.FileDialog(request, fileName);
    }

private:
    TBenchResponder Operator;
    TStopProbe& Probe;
};

// The import window runs the file's import; after delay milliseconds the operator presses Stop, seen
// as soon as the window lets messages through.
TStopProbe StopThroughWindow(const std::string& dir, const std::string& path, int delay) {
    TStopProbe probe;
    TStopResponder responder(path, probe);
    InstallResponder(&responder);
    NewProject(dir);
    {
        Timportform window;
        window.rAuswahl.SetItemIndex(isAdif);
        window.Show();
        QApplication::processEvents();
        probe.Due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
        QTimer::singleShot(delay, [&window, &probe] {
            probe.Pressed = std::chrono::steady_clock::now();
            probe.InTransfer = window.TransferRunning;
            window.btnStopClick(&window.btnStop);
        });
        window.btnImportstartenClick(nullptr);
    }
    EndImportRun();
    return probe;
}

double Milliseconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void HostileFiles(const std::string& dir, const std::string& large) {
    std::printf("hostile files%s:\n", TBenchClock::Cpu() ? " (CPU seconds)" : "");
    const std::string oneRecord = DataDirectory + "names1.adi", manyRecords = DataDirectory + "names2.adi";
    WriteText(oneRecord, ManyNamesInOneRecord(100000));
    WriteText(manyRecords, OneNewNamePerRecord(100000));
    bool met = true;
    for (const auto& [path, what] : {std::pair{oneRecord, "100000 field names in one record"},
                                     std::pair{manyRecords, "100000 field names, one per record"}}) {
        ReaderProject();
        const double read = ReadOnce(path);
        const int32_t stored = LastImportReport.Stored;
        CloseProjectFile();
        StopFileManager();
        met = met && read <= 3.0;
        double transfer = 0, statistics = 0;
        TTransferResult result;
        WholeImport(dir, path, transfer, statistics, result);
        std::printf("  %-36s read %7.3f s (%d rows); whole import %7.3f s, %d QSOs added\n", what, read,
                    stored, transfer + statistics, result.Tally.QsosAdded);
    }
    std::printf("goal: each read within 3 s: %s\n", met ? "met" : "not met");

    // Stop early (in the reading) and later (in the transfer of the large file).
    bool answered = true;
    for (const auto& [path, delay, what] :
         {std::tuple{oneRecord, 50, "one record of 100000 names, at 50 ms"},
          std::tuple{manyRecords, 100, "100000 records of new names, at 100 ms"},
          std::tuple{large, 200, "the large file, at 200 ms"},
          std::tuple{large, 1500, "the large file, at 1.5 s"}}) {
        const TStopProbe p = StopThroughWindow(dir, path, delay);
        if (p.Pressed == std::chrono::steady_clock::time_point{} || !p.InTransfer) {
            std::printf("  Stop, %-38s pressed after the transfer ended: not judged\n", what);
            continue;
        }
        if (p.Answered == std::chrono::steady_clock::time_point{}) {
            std::printf("  Stop, %-38s NOT ANSWERED\n", what);
            answered = false;
            continue;
        }
        const double wait = Milliseconds(p.Due, p.Answered);
        answered = answered && wait <= 1000;
        std::printf("  Stop, %-38s seen after %6.1f ms, answered after %6.1f ms (wall)\n", what,
                    Milliseconds(p.Due, p.Pressed), wait);
    }
    std::printf("goal: Stop answered within a second: %s\n", answered ? "met" : "not met");
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp/qv-adifimport-bench";
    const int32_t qsos = argc > 2 ? std::atoi(argv[2]) : 100000;
    const bool readerOnly = argc > 3 && std::string(argv[3]) == "reader";
    const bool hostileOnly = argc > 3 && std::string(argv[3]) == "hostile";
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    ::mkdir(dir.c_str(), 0700);
    DataDirectory = dir + "/";
    SetProgramTerminator([](int code) {
        std::fprintf(stderr, "adifimport: severe end %d\n", code);
        std::exit(1);
    });
    ReaderProject();

    const std::string path = DataDirectory + "bench.adi";
    {
        const std::string text = MakeFile(qsos);
        WriteText(path, text);
        std::printf("file: %d QSOs, %.1f MB\n", qsos, static_cast<double>(text.size()) / 1e6);
    }
    if (hostileOnly) {
        CloseProjectFile();
        StopFileManager();
        HostileFiles(dir, path);
        return 0;
    }

    // The engine's block cache takes its memory as blocks are first used, and the first read of a
    // process pays for touching it: no part of parsing, and the adds below no longer meet it. That
    // read is shown on its own; the figures come from a second read, in the state the adds meet.
    const double first = ReadOnce(path);
    const double whole = ReadOnce(path);
    const int32_t stored = LastImportReport.Stored;

    // The adds alone: the stored rows, written once more.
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
    // The rows stored once more exactly as the reader stores them: the same file opened and
    // emptied, no sync per row, added without index work and indexed at the end, the sync setting put
    // back and the file closed (which writes the cached pages out).
    auto start = TBenchClock::now();
    if (!OpenLogbookQsoFile()) Fail("second open");
    LogbookFile->Erase();
    DbShellStatus = 0;
    const bool autoFlush = LogbookFile->GetAutoFlush();
    LogbookFile->SetAutoFlush(false);
    BeginImportRows();
    for (const std::string& row : rows)
        StoreImportRow(row.data(), row.size(), "");
    EndImportRows();
    LogbookFile->SetAutoFlush(autoFlush);
    CloseLogbookQsoFile();
    const double adds = SecondsSince(start);

    const double parse = whole - adds;
    std::printf("stored rows:            %d\n", stored);
    std::printf("first read of process:  %8.3f s  %10.0f records/s  (block cache first used; less the adds "
                "%.3f s)\n",
                first, stored / first, first - adds);
    std::printf("read (2 passes + adds): %8.3f s  %10.0f records/s\n", whole, stored / whole);
    std::printf("adds + close alone:     %8.3f s  %10.0f records/s\n", adds, stored / adds);
    std::printf("parsing (difference):   %8.3f s  %10.0f records/s\n", parse,
                parse > 0 ? stored / parse : 0.0);
    std::printf("goal: parsing at least 500000 records/s: %s\n",
                parse > 0 && stored / parse >= 500000 ? "met" : "not met");
    CloseProjectFile();
    StopFileManager();
    if (readerOnly) return 0;

    double transfer = 0, statistics = 0;
    TTransferResult result;
    WholeImport(dir, path, transfer, statistics, result);
    const int32_t added = result.Tally.QsosAdded;
    std::printf("whole import into a new logbook: QSOs read %d, added %d, failed %d, skipped %d\n",
                result.Tally.QsosRead, added, result.Tally.QsosFailed, result.Skipped);
    std::printf("read + transfer:        %8.3f s  %10.0f QSOs/s\n", transfer, added / transfer);
    std::printf("statistics rebuild:     %8.3f s  %10.0f QSOs/s\n", statistics, added / statistics);
    std::printf("whole import:           %8.3f s  %10.0f QSOs/s\n", transfer + statistics,
                added / (transfer + statistics));
    const double scale = 100000.0 / qsos;
    std::printf("goal: whole import of 100000 QSOs under 5 s: %s\n",
                (transfer + statistics) * scale < 5.0 ? "met" : "not met");
    HostileFiles(dir, path);
    return 0;
}
