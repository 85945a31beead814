// The whole ADIF import as the import window runs it, on generated files: the window is built and
// shown offscreen, "ADIF-Datei" is chosen and "Import starten" pressed; the questions are answered as the
// operator would (the file is known, into a new logbook, duplicates added, the reconciliation started
// with no box ticked). The phases are timed from the questions the window asks on its way: the read
// into the work table ends with the question for a new logbook, the transfer with the
// reconciliation's question; the reconciliation is timed around its passes and the statistics
// rebuild follows it. Then the ADIF export of the imported logbook.
// Files: 100,000 realistic QSOs (many fields, varied calls, bands, modes, names, QTHs, locators,
// comments, QSL marks) and 1,000,000 tiny records (call, date, time, band, mode). With python3 on the
// machine, an independent parse of the same file into SQLite is timed beside it.
// Goals: the whole import of 100,000 QSOs within 8 s, their export within 1.5 s, the whole import
// of the million tiny records within 60 s.
//
//   adifwindow [directory] [qsos] [tiny records]     (tiny records 0: that file is skipped)
// QV_BENCH_PREFIXES=<data directory of a build> runs the lookups on the shipped prefix tables instead
// of a small table of 40 entities.
#include "bench/bench_util.h"
#include "bench/import_bench_util.h"
#include "components/logbookservices.h"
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
#include "exchange/exportengine.h"
#include "exchange/importtransfer.h"
#include "exchange/importwindow.h"
#include "exchange/reconcile.h"
#include "exchange/reconcilequestion.h"
#include "platform/os/osfile.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "adifwindow: %s failed (status %d)\n", what, DbShellStatus);
    std::exit(1);
}

// A goal is judged at the size it names: fixed costs make a smaller run's figure no measure of it.
void PrintGoal(const char* goal, int32_t count, int32_t named, bool met) {
    if (count != named)
        std::printf("goal: %s: not judged at %d records\n", goal, count);
    else
        std::printf("goal: %s: %s\n", goal, met ? "met" : "not met");
}

void Tag(std::string& out, const char* name, const std::string& value) {
    out += '<';
    out += name;
    out += ':';
    out += std::to_string(value.size());
    out += '>';
    out += value;
}

struct TEntity {
    const char* Prefix;
    const char* Dxcc;
    const char* Cq;
    const char* Itu;
};

const TEntity Entities[] = {
    {"DL", "230", "14", "28"}, {"G", "223", "14", "27"},   {"F", "227", "14", "27"},
    {"I", "248", "15", "28"},  {"EA", "281", "14", "37"},  {"K", "291", "5", "8"},
    {"W", "291", "4", "7"},    {"JA", "339", "25", "45"},  {"VK", "150", "30", "59"},
    {"OH", "224", "15", "18"}, {"SP", "269", "15", "28"},  {"OK", "503", "15", "28"},
    {"PA", "263", "14", "27"}, {"ON", "209", "14", "27"},  {"HB9", "287", "14", "28"},
    {"OE", "206", "15", "28"}, {"SM", "284", "14", "18"},  {"LA", "266", "14", "18"},
    {"OZ", "221", "14", "18"}, {"YU", "296", "15", "28"},  {"UA", "54", "16", "29"},
    {"VE", "1", "5", "9"},     {"PY", "108", "11", "15"},  {"LU", "100", "13", "14"},
    {"ZS", "462", "38", "57"}, {"EA8", "29", "33", "36"},  {"CT", "272", "14", "37"},
    {"9A", "497", "15", "28"}, {"S5", "499", "15", "28"},  {"HA", "239", "15", "28"},
    {"YO", "275", "20", "28"}, {"LZ", "212", "20", "28"},  {"SV", "236", "20", "28"},
    {"4X", "336", "20", "39"}, {"VU", "324", "22", "41"},  {"BY", "318", "24", "44"},
    {"ZL", "170", "32", "60"}, {"KH6", "110", "31", "61"}, {"EI", "245", "14", "27"},
    {"LY", "146", "15", "29"},
};

struct TBand {
    const char* Band;
    double Low;
    double Width;
};

const TBand Bands[] = {{"160m", 1.810, 0.19}, {"80m", 3.500, 0.30},  {"40m", 7.000, 0.20},
                       {"30m", 10.100, 0.05}, {"20m", 14.000, 0.35}, {"17m", 18.068, 0.10},
                       {"15m", 21.000, 0.45}, {"12m", 24.890, 0.10}, {"10m", 28.000, 1.70},
                       {"6m", 50.000, 2.00},  {"2m", 144.000, 2.0}};

const char* const Modes[] = {"CW", "SSB", "FT8", "RTTY", "FM", "FT4", "PSK31", "AM"};
const char* const Names[] = {"Hans",  "Peter",  "John", "Pierre", "Giuseppe", "Juergen", "Klaus",
                             "Maria", "Wolf",   "Jan",  "Bob",    "Mike",     "Yoshi",   "Takeshi",
                             "Olav",  "Erik",   "Karl", "Fritz",  "Pedro",    "Carlos",  "Anna",
                             "Ivan",  "Sergey", "Tom",  "Dieter", "Helmut",   "Manfred", "Rolf",
                             "Uwe",   "Bernd",  "Ralf", "Stefan"};
const char* const Qths[] = {"Berlin",  "Hamburg", "London",   "Paris",    "Roma",       "Madrid",   "Boston",
                            "Tokyo",   "Sydney",  "Helsinki", "Warsaw",   "Prague",     "Utrecht",  "Gent",
                            "Bern",    "Wien",    "Uppsala",  "Bergen",   "Aarhus",     "Novi Sad", "Moskva",
                            "Ottawa",  "Recife",  "Rosario",  "Pretoria", "Las Palmas", "Porto",    "Split",
                            "Maribor", "Szeged",  "Cluj",     "Varna"};
const char* const Comments[] = {"",        "",           "tnx fer QSO", "nice signal",
                                "QRP 5W",  "via bureau", "73 es gl",    "first QSO!",
                                "contest", "portable",   "QSB",         "pse QSL direct"};

char Letter(std::mt19937& rng) {
    return static_cast<char>('A' + rng() % 26);
}

std::string Call(std::mt19937& rng, const TEntity& e) {
    std::string call = e.Prefix;
    call += static_cast<char>('0' + rng() % 10);
    const int letters = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < letters; ++i)
        call += Letter(rng);
    const unsigned r = rng() % 40;
    if (r == 0) call += "/P";
    if (r == 1) call += "/M";
    if (r == 2) call = std::string("EA8/") + call;
    return call;
}

void DateTime(std::mt19937& rng, char (&date)[9], char (&time)[7]) {
    std::snprintf(date, sizeof date, "%04d%02d%02d", 1995 + static_cast<int>(rng() % 31),
                  1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
    std::snprintf(time, sizeof time, "%02d%02d%02d", static_cast<int>(rng() % 24),
                  static_cast<int>(rng() % 60), static_cast<int>(rng() % 60));
}

// A quarter of the stations give only the field and square; sub-squares in lower case as loggers
// write them.
std::string Locator(std::mt19937& rng) {
    std::string l = RandomLocator(rng);
    if (rng() % 4 == 0) return l.substr(0, 4);
    l[4] = static_cast<char>(l[4] - 'A' + 'a');
    l[5] = static_cast<char>(l[5] - 'A' + 'a');
    return l;
}

std::string MakeRealisticFile(int32_t qsos) {
    std::mt19937 rng(67);
    std::string text = "Generated for the import window benchmark\n";
    Tag(text, "ADIF_VER", "3.1.4");
    Tag(text, "PROGRAMID", "BENCH");
    text += "<EOH>\n";
    text.reserve(static_cast<size_t>(qsos) * 330);
    for (int32_t i = 0; i < qsos; ++i) {
        const TEntity& e = Entities[rng() % std::size(Entities)];
        const TBand& b = Bands[rng() % std::size(Bands)];
        const char* mode = Modes[rng() % std::size(Modes)];
        const bool phone =
            std::string(mode) == "SSB" || std::string(mode) == "FM" || std::string(mode) == "AM";
        char date[9], time[7], freq[16];
        DateTime(rng, date, time);
        std::snprintf(freq, sizeof freq, "%.4f",
                      b.Low + b.Width * static_cast<double>(rng() % 1000) / 1000.0);
        Tag(text, "CALL", Call(rng, e));
        Tag(text, "QSO_DATE", date);
        Tag(text, "TIME_ON", time);
        if (rng() % 2) Tag(text, "TIME_OFF", std::string(time).substr(0, 4));
        Tag(text, "BAND", b.Band);
        Tag(text, "FREQ", freq);
        Tag(text, "MODE", mode);
        Tag(text, "RST_SENT", phone ? "59" : "599");
        Tag(text, "RST_RCVD",
            phone ? std::to_string(50 + rng() % 10) : std::to_string(500 + 10 * (rng() % 10) + 9));
        if (rng() % 5 != 0) Tag(text, "NAME", Names[rng() % std::size(Names)]);
        if (rng() % 3 != 0) Tag(text, "QTH", Qths[rng() % std::size(Qths)]);
        if (rng() % 3 != 0) Tag(text, "GRIDSQUARE", Locator(rng));
        Tag(text, "DXCC", e.Dxcc);
        Tag(text, "CQZ", e.Cq);
        Tag(text, "ITUZ", e.Itu);
        if (rng() % 4 == 0) Tag(text, "TX_PWR", std::to_string(5 * (1 + rng() % 20)));
        const char* comment = Comments[rng() % std::size(Comments)];
        if (*comment != '\0') Tag(text, "COMMENT", comment);
        Tag(text, "QSL_SENT", rng() % 2 ? "Y" : "N");
        Tag(text, "QSL_RCVD", rng() % 3 ? "N" : "Y");
        if (rng() % 10 == 0)
            Tag(text, "QSL_VIA", std::string("DL") + static_cast<char>('1' + rng() % 9) + "QSL");
        if (rng() % 3 == 0) Tag(text, "LOTW_QSL_RCVD", "Y");
        text += "<EOR>\n";
    }
    return text;
}

std::string MakeTinyFile(int32_t records) {
    std::mt19937 rng(68);
    std::string text = "<EOH>\n";
    text.reserve(static_cast<size_t>(records) * 90);
    for (int32_t i = 0; i < records; ++i) {
        const TEntity& e = Entities[rng() % std::size(Entities)];
        char date[9], time[7];
        DateTime(rng, date, time);
        Tag(text, "CALL", Call(rng, e));
        Tag(text, "QSO_DATE", date);
        Tag(text, "TIME_ON", time);
        Tag(text, "BAND", Bands[rng() % std::size(Bands)].Band);
        Tag(text, "MODE", Modes[rng() % std::size(Modes)]);
        text += "<EOR>\n";
    }
    return text;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) Fail("write file");
}

// The project record's mark for the import's reconciliation and statistics rebuild.
constexpr size_t FileUpdatePendingOffset = 4877;

// The phases, stamped by the questions the window asks on its way.
struct TPhases {
    TBenchClock::time_point Start, ReadDone, TransferDone, ReconcileStart, ReconcileDone, StatisticsDone, End;
    int ReconcileRuns = 0;
};
TPhases Phases;

double Since(TBenchClock::time_point from, TBenchClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

class TWindowResponder final : public TResponder {
public:
    explicit TWindowResponder(std::string file) : Operator(std::move(file)) {}
    int Message(const TMessageRequest& request) override {
        if (request.Text.find("neue Logbuchdatei") != std::string::npos) Phases.ReadDone = TBenchClock::now();
        StampStatistics();
        return Operator.Message(request);
    }
    int Modal(const TModalRequest& request) override {
        if (request.FormName == "TAbgleichfrage") {
            Phases.TransferDone = TBenchClock::now();
            // Told at once: the reconciliation that follows may take long.
            std::printf("  read into the work table   %8.3f s\n", Since(Phases.Start, Phases.ReadDone));
            std::printf("  transfer into the logbook  %8.3f s\n",
                        Since(Phases.ReadDone, Phases.TransferDone));
            std::printf("  read + transfer            %8.3f s\n", Since(Phases.Start, Phases.TransferDone));
            std::fflush(stdout);
        }
        StampStatistics();
        return Operator.Modal(request);
    }
    bool FileDialog(const TFileDialogRequest& request, std::string& fileName) override {
        return Operator.FileDialog(request, fileName);
    }

private:
    static void StampStatistics() {
        if (Phases.ReconcileRuns == 2 && Phases.StatisticsDone == TBenchClock::time_point{})
            Phases.StatisticsDone = TBenchClock::now();
    }
    TBenchResponder Operator;
};

bool TimedReconciliation(uint8_t pass, TProgressBarControl* bar, TProgressLabelControl* label, uint8_t option,
                         uint8_t& stop, const TReconcileChoices& choices) {
    if (pass == 1) Phases.ReconcileStart = TBenchClock::now();
    const bool ok = ReconcileLogbookForImport(pass, bar, label, option, stop, choices);
    ++Phases.ReconcileRuns;
    Phases.ReconcileDone = TBenchClock::now();
    return ok;
}

// A fresh data directory with one logbook "Funklog" and a prefix table that knows the file's
// entities.
void FreshDirectory(const std::string& dir) {
    RemoveDataFiles(dir);
    if (!StartFileManager() || !OpenProjectFile()) Fail("start");
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Name, 20, "Funklog");
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    // The operator's logbook is up to date: only the imported one waits for the file update.
    reinterpret_cast<uint8_t*>(CurrentProject)[FileUpdatePendingOffset] = 0;
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
    OwnLocator = "JO62QM";
    // The prefix tables a fresh installation ships, where they are given: their lookups cost more than
    // those of the small table below.
    if (const char* shipped = std::getenv("QV_BENCH_PREFIXES")) {
        for (const char* name : {"QVPREFIX", "QVPREFES"})
            for (const char* ext : {".DAT", ".IX"})
                if (!OsCopyFile(std::string(shipped) + "/" + name + ext, DataDirectory + name + ext))
                    Fail("copy of the shipped prefix tables");
        return;
    }
    if (!OpenPrefixFile()) Fail("prefix table");
    for (const TEntity& e : Entities) {
        PrefixFile->ClearRecord();
        PutShortStr(PrefixBuffer->Prefix, 6, e.Prefix);
        PutShortStr(PrefixBuffer->DxccPrefix, 6, e.Prefix);
        PutShortStr(PrefixBuffer->CountryName, 30, std::string("Country ") + e.Prefix);
        PutShortStr(PrefixBuffer->CqZone, 2, e.Cq);
        PutShortStr(PrefixBuffer->ItuZone, 2, e.Itu);
        PutShortStr(PrefixBuffer->Continent, 2, "EU");
        PutShortStr(PrefixBuffer->Locator, 6, "JO50");
        PrefixFile->AddRecord();
    }
    ClosePrefixFile();
}

// One import of the file through the window; returns the whole time. With exportToo the imported
// logbook is then exported as ADIF.
double ImportThroughWindow(const std::string& dir, const std::string& path, int32_t records, bool exportToo) {
    TWindowResponder responder(path);
    InstallResponder(&responder);
    FreshDirectory(dir);
    ReconcileLogbookHook = TimedReconciliation;
    Phases = TPhases{};
    {
        Timportform window;
        window.rAuswahl.SetItemIndex(isAdif);
        // Shown, as the operator sees it: its progress bar and labels paint while the import runs.
        window.Show();
        QApplication::processEvents();
        Phases.Start = TBenchClock::now();
        window.btnImportstartenClick(nullptr);
        Phases.End = TBenchClock::now();
        if (Phases.StatisticsDone == TBenchClock::time_point{}) Phases.StatisticsDone = Phases.End;
        if (Phases.ReconcileRuns != 2 || window.ReconcileFailures != 0) {
            std::fprintf(stderr, "runs %d, failures %d\n", Phases.ReconcileRuns, window.ReconcileFailures);
            Fail("reconciliation");
        }
        const TImportTally& t = window.Tally;
        std::printf("  QSOs read %d, added %d, failed %d (file: %d)\n", t.QsosRead, t.QsosAdded, t.QsosFailed,
                    records);
        if (t.QsosAdded != records) Fail("every QSO added");
    }
    const double whole = Since(Phases.Start, Phases.End);
    std::printf("  reconciliation (no box)    %8.3f s\n", Since(Phases.ReconcileStart, Phases.ReconcileDone));
    std::printf("  statistics rebuild         %8.3f s\n", Since(Phases.ReconcileDone, Phases.StatisticsDone));
    std::printf("  whole import               %8.3f s  %10.0f QSOs/s\n", whole, records / whole);
    if (exportToo) {
        ProjectFile->ReadFind(1, LongToKey5(LastTransferResult.TargetNumber));
        if (DbShellStatus != 0) Fail("imported logbook");
        CurrentLogbookNumber = LastTransferResult.TargetNumber;
        if (!OpenLogbookQsoFile()) Fail("open for export");
        TExportRun run;
        run.FileName = DataDirectory + "export.adi";
        run.KeyNr = 6;
        // The best of three runs: a machine busy with other work disturbs single runs.
        double exported = 1e9;
        for (int i = 0; i < 3; ++i) {
            const auto start = TBenchClock::now();
            if (RunExport(run, nullptr, nullptr) != TExportOutcome::Done) Fail("export");
            exported = std::min(exported, Seconds(start));
        }
        std::printf("  ADIF export (best of 3)    %8.3f s  %10.0f QSOs/s, %.1f MB\n", exported,
                    records / exported, static_cast<double>(SizeOf(run.FileName)) / 1e6);
        PrintGoal("export of 100000 QSOs within 1.5 s", records, 100000, exported <= 1.5);
        CloseLogbookQsoFile();
    }
    ReconcileLogbookHook = nullptr;
    EndImportRun();
    return whole;
}

// The independent path: python3 parses the file and inserts every record into SQLite.
void PythonReference(const std::string& dir, const std::string& path) {
    if (std::system("python3 -c 'import sqlite3' 2>/dev/null") != 0) {
        std::printf("  (python3 with sqlite3 missing: no reference)\n");
        return;
    }
    const std::string script = dir + "/reference.py";
    WriteText(script, R"(import re, sqlite3, sys, time
start = time.time()
data = open(sys.argv[1], 'rb').read()
pos = data.upper().find(b'<EOH>') + 5
tag = re.compile(rb'<([A-Za-z0-9_]+)(?::(\d+)(?::[^>]*)?)?>')
rows, qso = [], {}
while True:
    m = tag.search(data, pos)
    if not m:
        break
    name = m.group(1).upper()
    pos = m.end()
    if name == b'EOR':
        rows.append(qso)
        qso = {}
    elif m.group(2):
        n = int(m.group(2))
        qso[name.decode()] = data[pos:pos + n].decode('latin-1')
        pos += n
columns = sorted({c for r in rows for c in r})
db = sqlite3.connect(sys.argv[2])
db.execute('create table qso (id integer primary key, %s)' % ', '.join('"%s" text' % c for c in columns))
db.execute('create index byCall on qso ("CALL", "QSO_DATE", "TIME_ON")')
sql = 'insert into qso (%s) values (%s)' % (', '.join('"%s"' % c for c in columns), ', '.join('?' * len(columns)))
db.executemany(sql, ([r.get(c) for c in columns] for r in rows))
db.commit()
db.close()
print('  python3 + SQLite reference  %8.3f s  (%d records)' % (time.time() - start, len(rows)))
)");
    const std::string database = dir + "/reference.sqlite";
    std::remove(database.c_str());
    std::fflush(stdout);
    const std::string command = "python3 " + script + " " + path + " " + database;
    if (std::system(command.c_str()) != 0) std::printf("  (python3 reference failed)\n");
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp/qv-adifwindow-bench";
    const int32_t qsos = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int32_t tiny = argc > 3 ? std::atoi(argv[3]) : 1000000;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    ::mkdir(dir.c_str(), 0700);
    DataDirectory = dir + "/";
    SetProgramTerminator([](int code) {
        std::fprintf(stderr, "adifwindow: severe end %d\n", code);
        std::exit(1);
    });
    if (TBenchClock::Cpu()) std::printf("(times are CPU seconds of this process)\n");
    // The logbook's call-list fields and distances as the program reads them.
    InstallLogbookServices();

    const std::string realistic = DataDirectory + "realistic.adi";
    {
        const std::string text = MakeRealisticFile(qsos);
        WriteText(realistic, text);
        std::printf("%d realistic QSOs, %.1f MB\n", qsos, static_cast<double>(text.size()) / 1e6);
    }
    const double whole = ImportThroughWindow(dir, realistic, qsos, true);
    PythonReference(dir, realistic);
    PrintGoal("whole import of 100000 QSOs within 8 s", qsos, 100000, whole <= 8.0);

    if (tiny > 0) {
        const std::string small = DataDirectory + "tiny.adi";
        {
            const std::string text = MakeTinyFile(tiny);
            WriteText(small, text);
            std::printf("%d tiny records, %.1f MB\n", tiny, static_cast<double>(text.size()) / 1e6);
        }
        const double wholeTiny = ImportThroughWindow(dir, small, tiny, false);
        PythonReference(dir, small);
        PrintGoal("whole import of a million tiny records within 60 s", tiny, 1000000, wholeTiny < 60.0);
    }
    return 0;
}
