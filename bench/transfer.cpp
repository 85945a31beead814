// The import's transfer on a generated ADIF file: the file is read into a temporary project and
// copied QSO by QSO into a new own-format logbook (field translation, call-list data, duplicate
// check, the add path with its retries), then the statistics are rebuilt as the import window's file
// update does. Prints QSOs per second for the transfer and for the whole import, and the reader alone
// for reference. Runs offscreen; the questions are answered as an operator would.
// With the source "2000" the file is instead a logbook of the earlier product's 2000 format, which
// the import converts record by record into the new logbook.
//
//   transfer [directory] [qsos] [adif|2000]
#include "bench/import_bench_util.h"
#include "core/fatal.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalog.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/oldlogfiles.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/real48.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "exchange/importdef.h"
#include "exchange/importtransfer.h"
#include "exchange/logbuchfrage.h"
#include "stats/statupkeep.h"

#include <QApplication>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>

namespace {

// Uses the steady clock, so a change of the system time during a long run cannot distort a
// measured span.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Leaves through std::exit, so main's closing steps do not run after a failure and no rates are
// printed from a partial run.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "transfer: %s failed\n", what);
    std::exit(1);
}

// The number in the tag is the byte length of the value, which tells an ADIF reader where the
// value ends: Tag("MODE", "CW") gives <MODE:2>CW.
std::string Tag(const char* name, const std::string& value) {
    return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value;
}

// Builds the whole ADIF text in memory, a header closed by EOH and then one EOR-terminated record
// per QSO. The generator's seed is fixed, so repeated runs of the same build import the same data
// and their times can be compared.
std::string MakeFile(int32_t qsos) {
    static const char* const modes[] = {"CW", "SSB", "FT8", "RTTY", "FM"};
    static const char* const freqs[] = {"3.525", "7.030", "14.205", "21.074", "28.450", "144.300"};
    static const char* const prefixes[] = {"DL", "G", "F", "I", "EA", "K", "JA", "VK", "OH", "SP"};
    static const char* const names[] = {"Hans", "Peter", "John", "Pierre", "Giuseppe", "Juergen"};
    std::mt19937 rng(23);
    std::string text = Tag("PROGRAMID", "BENCH") + "<EOH>\n";
    for (int32_t i = 0; i < qsos; ++i) {
        const int p = static_cast<int>(rng() % 10);
        std::string call = std::string(prefixes[p]) + std::to_string(1 + rng() % 9) +
                           std::string(1, char('A' + rng() % 26)) + std::string(1, char('A' + rng() % 26)) +
                           std::string(1, char('A' + rng() % 26));
        if (rng() % 20 == 0) call += "/P";
        // Eight digits and the terminating zero. Days stop at 28, so each drawn date exists in
        // every month, February included.
        char date[9];
        std::snprintf(date, sizeof date, "%04d%02d%02d", 2000 + static_cast<int>(rng() % 25),
                      1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
        char time[7];
        std::snprintf(time, sizeof time, "%02d%02d%02d", static_cast<int>(rng() % 24),
                      static_cast<int>(rng() % 60), static_cast<int>(rng() % 60));
        text += Tag("CALL", call) + Tag("QSO_DATE", date) + Tag("TIME_ON", time) +
                Tag("FREQ", freqs[rng() % 6]) + Tag("MODE", modes[rng() % 5]) + Tag("RST_SENT", "599") +
                Tag("RST_RCVD", "579") + Tag("NAME", names[rng() % 6]) + Tag("QTH", "Musterstadt") +
                Tag("GRIDSQUARE", "JO62QM") + Tag("QSL_RCVD", rng() % 3 ? "N" : "Y") +
                Tag("COMMENT", "tnx fer QSO") + "<EOR>\n";
    }
    return text;
}

// Writes a length byte at offset and the characters behind it: "CW" at 71 puts 2 in byte 71 and
// the letters in 72 and 73. Nothing is checked here, so the caller must pass a text that fits its
// field, and bytes after the text keep what they held.
void PutText(uint8_t* record, int offset, const std::string& text) {
    record[offset] = static_cast<uint8_t>(text.size());
    std::memcpy(record + offset + 1, text.data(), text.size());
}

// A logbook of the 2000 format as the earlier product left it: call, date, time, frequency, mode,
// name and the QSL marks of each QSO in its fixed record.
void MakeOlderLogbook(const std::string& fileName, int32_t qsos) {
    static const char* const modes[] = {"CW", "SSB", "FT8", "RTTY", "FM"};
    static const double freqs[] = {3.525, 7.030, 14.205, 21.074, 28.450, 144.300};
    static const char* const prefixes[] = {"DL", "G", "F", "I", "EA", "K", "JA", "VK", "OH", "SP"};
    static const char* const names[] = {"Hans", "Peter", "John", "Pierre", "Giuseppe", "Juergen"};
    // The catalogue entry is a local copy, so clearing OpenOnly affects just this open, which has
    // to give a logbook that records can be added to.
    TCatalogueFile entry = Zalix2000LogbookCatalogue();
    entry.OpenOnly = false;
    TDbFile* file = nullptr;
    void* buffer = nullptr;
    if (!OpenCatalogueFile(entry, file, buffer, OlderLogbookLogicalName(fileName), fileName))
        Fail("older logbook");
    std::mt19937 rng(23);
    for (int32_t i = 0; i < qsos; ++i) {
        const int p = static_cast<int>(rng() % 10);
        std::string call = std::string(prefixes[p]) + std::to_string(1 + rng() % 9) +
                           std::string(1, char('A' + rng() % 26)) + std::string(1, char('A' + rng() % 26)) +
                           std::string(1, char('A' + rng() % 26));
        if (rng() % 20 == 0) call += "/P";
        // Adds 0 to 8999 days to 1 January 2000, so the dates run up to 21 August 2024. The time
        // is drawn separately, from 0 to 86399.
        const int32_t day = EncodeDayNumber(1, 1, 2000) + static_cast<int32_t>(rng() % 9000);
        const int32_t time = static_cast<int32_t>(rng() % 86400);
        // Has to come before the fields are written, as it removes the previous QSO from the
        // shared record buffer.
        file->ClearRecord();
        auto* record = static_cast<uint8_t*>(buffer);
        PutText(record, 4, call);
        std::memcpy(record + 40, &day, 4);
        std::memcpy(record + 44, &time, 4);
        // Frequencies are stored as six-byte Real48 values, here in bytes 52 to 57, so a double
        // cannot simply be copied in.
        DoubleToReal48(freqs[rng() % 6], record + 52);
        PutText(record, 71, modes[rng() % 5]);
        PutText(record, 100, names[rng() % 6]);
        record[168] = 'S';
        record[169] = rng() % 3 ? ' ' : 'J';
        file->AddRecord();
        if (DbShellStatus != 0) Fail("older logbook add");
    }
    // Closes the logbook before the import opens it as its source. 293 is the record length, used
    // again in main to work out the printed size.
    ReleaseDataFile(file, buffer, 293);
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp/qv-transfer-bench";
    const int32_t qsos = argc > 2 ? std::atoi(argv[2]) : 50000;
    const bool older = argc > 3 && std::string(argv[3]) == "2000";
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt is shown only the program name, so it does not try to interpret the bench's own
    // arguments. QApplication keeps a reference to this variable, which must therefore live as
    // long as app.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    ::mkdir(dir.c_str(), 0700);
    RemoveDataFiles(dir);
    DataDirectory = dir + "/";
    // A severe end in the database code stops the bench with status 1 and prints its code.
    SetProgramTerminator([](int code) {
        std::fprintf(stderr, "transfer: severe end %d\n", code);
        std::exit(1);
    });
    // For the older format this name must match the one given to MakeOlderLogbook below, because
    // the responder gets this path as the file to import.
    const std::string path = DataDirectory + (older ? "LB990001.DAT" : "bench.adi");
    if (!older) {
        // The block also ends the life of the stream, which flushes and closes the file before the
        // import reads it.
        const std::string text = MakeFile(qsos);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        std::printf("file: %d QSOs, %.1f MB\n", qsos, static_cast<double>(text.size()) / 1e6);
    }
    // Must be installed before the import asks its first question. Only the pointer is handed
    // over, so it is taken out again at the end while the object still exists.
    TBenchResponder responder(path);
    InstallResponder(&responder);
    if (!StartFileManager()) Fail("start");
    // Unlike the plain ADIF text, this logbook is written through the database engine, so it can
    // be made only once the file manager runs.
    if (older) {
        MakeOlderLogbook("LB990001.DAT", qsos);
        std::printf("file: %d QSOs of the 2000 format, %.1f MB\n", qsos,
                    static_cast<double>(qsos) * 293 / 1e6);
    }
    if (!OpenProjectFile()) Fail("start");
    // The project is put together in the record buffer and stored by AddRecord, so the clearing
    // comes first and the record length is set just before the add.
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
    // Cleared so that no assignment hook takes part in the timed run.
    ImportFieldAssignmentHook = nullptr;

    // The clock starts after the source file and the project exist, so generating the data does
    // not count towards the import.
    auto start = std::chrono::steady_clock::now();
    if (!ImportLogbookIntoTarget(nullptr)) Fail("import");
    const double transfer = SecondsSince(start);
    // A copy, so the figures printed at the end are those of this transfer whatever the rebuild
    // does.
    const TTransferResult result = LastTransferResult;
    const int32_t target = result.TargetNumber;
    if (target < 0) Fail("target");

    // The file update's statistics rebuild of the new logbook.
    ProjectFile->ReadFind(1, LongToKey5(target));
    CurrentLogbookNumber = target;
    start = std::chrono::steady_clock::now();
    RebuildStatistics();
    const double statistics = SecondsSince(start);

    // The rates count only added QSOs, not failed or skipped ones. With 50,000 added, 8 s of
    // transfer and 2 s of rebuild, the three lines show 6250, 25,000 and 5000 QSOs/s.
    const int32_t added = result.Tally.QsosAdded;
    std::printf("QSOs read %d, added %d, failed %d, skipped %d\n", result.Tally.QsosRead, added,
                result.Tally.QsosFailed, result.Skipped);
    std::printf("read + transfer:          %8.3f s  %10.0f QSOs/s\n", transfer, added / transfer);
    std::printf("statistics rebuild:       %8.3f s  %10.0f QSOs/s\n", statistics, added / statistics);
    std::printf("whole import:             %8.3f s  %10.0f QSOs/s\n", transfer + statistics,
                added / (transfer + statistics));
    CloseProjectFile();
    StopFileManager();
    InstallResponder(nullptr);
    return 0;
}
