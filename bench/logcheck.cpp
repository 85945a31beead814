// LogCheck on a large own-format logbook: a 14-row free query and a one-year classic date query,
// against a plain walk over the same QSOs in QSO-number order as the reference (ratio = query time /
// walk time). Goals on 100,000 QSOs: free query under 2 s, indexed classic query under 0.2 s.
//
//   logcheck [directory] [qsos]
#include "bench/bench_util.h"
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/opdate.h"
#include "exchange/logcheck.h"
#include "exchange/logcheckclassic.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Ends the process with exit code 1, so callers need no error path after it. The status printed is
// what the last database call left in DbShellStatus, even when the failure is another kind, as in
// Position.
void Fail(const char* what) {
    std::fprintf(stderr, "%s failed: status %d\n", what, DbShellStatus);
    std::exit(1);
}

// Fill indexes these four tables with the fixed moduli 4, 6, 4 and 6, so a change in a table's
// length needs the same change there.
const char* const Modes[] = {"CW", "SSB", "FT8", "RTTY"};
const char* const Frequencies[] = {"3,525", "7.030", "14.205", "21.074", "28.450", "144.300"};
const char* const Names[] = {"Hans", "Peter", "Anna", "Jean"};
const char* const Prefixes[] = {"DL", "F", "G", "OE", "I", "SP"};

// The fixed seed gives the same logbook on each run with the same count, which keeps times and
// hits comparable. Adding, dropping or reordering a draw from rng changes all the data after it.
void Fill(int32_t qsos) {
    std::mt19937 rng(11);
    for (int32_t i = 0; i < qsos; ++i) {
        ClearQsoRecord(1, 1);
        // Offsets 0 to 8999 spread the days from 1 January 2000 to 21 August 2024. A single year
        // is therefore about 365 of 9000 days, or some 4,000 of 100,000 QSOs.
        const int32_t day = EncodeDayNumber(1, 1, 2000) + static_cast<int32_t>(rng() % 9000);
        const char* prefix = Prefixes[rng() % 6];
        // The running number makes each call sign unique, for example DL5X for i = 5.
        SetQsoField(1, 2, 1, prefix + std::to_string(i) + "X");
        SetQsoField(1, 1, 1, FormatDatePicture("dd.mm.yyyy", day));
        SetQsoField(1, 44, 1, FormatTimePicture("hh:mm:ss", static_cast<int32_t>(rng() % 86400)));
        SetQsoField(1, 16, 1, Modes[rng() % 4]);
        SetQsoField(1, 18, 1, Frequencies[rng() % 6]);
        SetQsoField(1, 19, 1, Names[rng() % 4]);
        SetQsoField(1, 3, 1, prefix);
        // About one QSO in three gets a value here and the rest stay empty; the last row of the
        // free query selects on this field.
        SetQsoField(1, 38, 1, rng() % 3 == 0 ? "ABC" : "");
        AddQso(1, 1);
        if (DbShellStatus != 0) Fail("add");
    }
}

// The loop stops at the first nonzero status, whether that is the end of the logbook or an error.
// Fill sets field 3 in each QSO, so a byte sum of zero means that no record was read.
double Walk() {
    const auto t = TBenchClock::now();
    std::string v;
    int64_t bytes = 0;
    for (FirstQsoBySort(1, 1, 1); DbShellStatus == 0; NextQsoBySort(1, 1, 1)) {
        GetQsoField(1, 3, 1, v);
        bytes += static_cast<int64_t>(v.size());
    }
    if (bytes == 0) std::printf("walk read nothing\n");
    return Seconds(t);
}

// Turns a field number into its 1-based place in the LogCheck field list, the form main passes to
// SetLogCheckRow: a field found at index 0 gives 1.
uint8_t Position(uint8_t field) {
    const std::vector<TLogCheckField> list = LogCheckFieldList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].FieldNo == field) return static_cast<uint8_t>(i + 1);
    Fail("field list");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const int32_t qsos = argc > 2 ? std::atoi(argv[2]) : 100000;
    DataDirectory = dir + "/";
    // Clears what an earlier run left, so that the logbook starts empty. A file that does not
    // exist is no error here, hence the ignored result.
    for (const char* name :
         {"QV3PRO.DAT", "QV3PRO.IX", "LB300001.DAT", "LB300001.IX", "QSO00001.DAT", "QSO00001.IX"})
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
    // The number of the record just added selects the logbook, so this has to stand between
    // AddRecord and the opening of the QSO files.
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
    if (!OpenLogbookQsoFile() || !OpenSelectedQsoFile()) Fail("open");
    Fill(qsos);

    const double walk = Walk();
    // As the LogCheck window runs it: no flush of the selected-QSO file per copied QSO.
    SelectedQsoFile->SetAutoFlush(false);

    // Fourteen rows that every QSO passes until the last, which keeps one in three.
    LogCheckFreeQuery free{};
    // Pairs of field number and comparison: seven fields that Fill always sets, then the first six
    // again. None of these rows can reject a QSO, so the work of all fourteen is needed for each
    // one.
    const std::pair<uint8_t, uint8_t> rows[13] = {
        {2, LcNotEmpty},  {1, LcNotEmpty},  {44, LcNotEmpty}, {16, LcNotEmpty}, {18, LcNotEmpty},
        {19, LcNotEmpty}, {3, LcNotEmpty},  {2, LcNotEmpty},  {1, LcNotEmpty},  {44, LcNotEmpty},
        {16, LcNotEmpty}, {18, LcNotEmpty}, {19, LcNotEmpty}};
    for (size_t i = 0; i < 13; ++i)
        SetLogCheckRow(free[i], Position(rows[i].first), rows[i].second, "");
    // Fill stores the text in capitals, so the one-in-three result depends on a comparison that
    // ignores case.
    SetLogCheckRow(free[13], Position(38), LcEqual, "abc");
    std::string count;
    auto t = TBenchClock::now();
    RunFreeLogCheck(count, 255, free, true, {});
    const double freeTime = Seconds(t);
    // The classic query writes its result into the same string, so the free query's count is kept
    // first.
    const std::string freeCount = count;

    TLogCheckClassicQuery classic{};
    // The reset comes before the dates, which it could otherwise overwrite.
    ResetClassicQuery(classic);
    classic.DateFrom = EncodeDayNumber(1, 1, 2010);
    classic.DateTo = EncodeDayNumber(31, 12, 2010);
    TLogCheckClassicState state;
    t = TBenchClock::now();
    RunClassicLogCheck(count, 255, classic, state, {});
    const double classicTime = Seconds(t);

    std::printf("%-40s %10s %10s %8s\n", "", "seconds", "hits", "ratio");
    std::printf("%-40s %10.3f %10d %8.2f\n", "walk in QSO-number order (reference)", walk, qsos, 1.0);
    std::printf("%-40s %10.3f %10s %8.2f\n", "free query, 14 rows", freeTime, freeCount.c_str(),
                freeTime / walk);
    std::printf("%-40s %10.3f %10s %8.2f\n", "classic query, one year by date index", classicTime,
                count.c_str(), classicTime / walk);
    // The goals are set for 100,000 QSOs, so times are scaled in proportion: 0.9 s on 50,000 QSOs
    // counts as 1.8 s and meets the 2 s goal.
    const double scale = 100000.0 / qsos;
    std::printf("goal: free query under 2 s: %s\n", freeTime * scale < 2.0 ? "met" : "not met");
    std::printf("goal: indexed classic query under 0.2 s: %s\n",
                classicTime * scale < 0.2 ? "met" : "not met");
    // Closes in the reverse order of opening, with the file manager last.
    CloseSelectedQsoFile();
    CloseLogbookQsoFile();
    CloseProjectFile();
    StopFileManager();
    return 0;
}
