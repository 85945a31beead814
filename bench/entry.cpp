// The two steps of the QSO entry an operator waits for: the lookup when the callsign field is left
// and the save (F10), on logbooks of 1,000 and 100,000 QSOs. Each run builds a data directory of
// its own (prefix table copied in, call list and background data for the stations, statistics
// rebuilt once), then enters a few hundred QSOs, half of them with stations already in the logbook
// and half with new ones, through a window stand-in that does nothing on screen. Prints median and
// 95th percentile in milliseconds.
//
//   entry [prefix-table-directory or ""] [qsos...]
// The prefix table (QVPREFIX, QVPREFES) is taken from the build tree's data/ by default.
#include "components/logbookservices.h"
#include "components/tagfields.h"
#include "core/fatal.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/keybuild.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixdate.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/opdate.h"
#include "entry/calllookup.h"
#include "entry/entryhost.h"
#include "entry/qsosave.h"
#include "platform/os/osfile.h"
#include "platform/vcl/beep.h"
#include "stats/statfile.h"
#include "stats/statupkeep.h"

#include "bench/entry_data.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Stations with an index below this may appear in the logbook. Those from this index on are kept
// back as the new stations of the measured entries.
constexpr int StationCount = 4000; // stations in the logbook
constexpr int EnteredQsos = 400;   // measured, half with earlier QSOs, half new
constexpr int WarmUp = 10;         // entered first, not measured
const std::string OwnStation = "DL9OWN";

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s failed: status %d\n", what.c_str(), DbShellStatus);
    std::exit(1);
}

// Takes the default button and counts what would have been shown.
class TCountingResponder : public TResponder {
public:
    // How often each text came up, over all logbook sizes. main prints it at the end, so an
    // unexpected question does not go unnoticed.
    std::map<std::string, int> Shown;
    int Message(const TMessageRequest& request) override {
        ++Shown[request.Text];
        return request.DefaultButton;
    }
    // Answers Cancel. The prefix "modal " keeps form names apart from message texts, as both share
    // one map.
    int Modal(const TModalRequest& request) override {
        ++Shown["modal " + request.FormName];
        return mrCancel;
    }
    bool FileDialog(const TFileDialogRequest&, std::string&) override { return false; }
};

// Raised by the hook that main installs. Run sets it to zero before the entries, so the warm-up is
// included in the printed number.
int Beeps = 0;

// Operating-system calls by kind, counted through the fault hook (which injects nothing).
std::map<TOsCall, int64_t> OsCalls;
void CountOsCalls() {
    // Returning 0 lets the call go ahead. Run clears the counts just before a stretch it wants to
    // count and reads them right after it.
    OsSetFaultHook([](TOsCall call, int32_t, const std::string&) -> uint32_t {
        ++OsCalls[call];
        return 0;
    });
}

// Filling writes without committing each record to the disk; the program's setting comes back after.
class TFillWithoutFlush {
public:
    // Accepts a null file and then does nothing, both here and in the destructor.
    explicit TFillWithoutFlush(TDbFile* file) : File(file), Was(file != nullptr && file->GetAutoFlush()) {
        if (File != nullptr) File->SetAutoFlush(false);
    }
    ~TFillWithoutFlush() {
        // The next write of the program commits what the fill left (in the warm-up entries).
        if (File != nullptr) File->SetAutoFlush(Was);
    }
    TFillWithoutFlush(const TFillWithoutFlush&) = delete;
    TFillWithoutFlush& operator=(const TFillWithoutFlush&) = delete;

private:
    TDbFile* File;
    bool Was;
};

// The entry window without a screen: the QSO lives in the record buffer, the window calls cost
// nothing. The lower list's range follows RestrictLowerList as in the window.
class TBenchHost : public TEntryHost {
public:
    // Written by RestrictLowerList and handed back by LowerListLowKey.
    std::string LowKey;
    void TakeFieldsIntoRecord() override {}
    void ShowRecordInFields() override {}
    void UpdateSidePanels(bool) override {}
    void FocusEntryField(int) override {}
    std::string LowerListLowKey() const override { return LowKey; }
    void RestrictLowerList(const std::string& baseCall) override { LowKey = baseCall; }
};

// A new entry as the window prepares it after a save (no presets of date and time).
void NewEntry(TBenchHost& host, TDayNumber day, int seconds) {
    TEntryState& s = host.State;
    const uint16_t kind = s.FileKind;
    // OpenReferenceFiles insists on the call list alone, so the other files may not be open, and
    // their buffers are cleared only if they are.
    if (CallListFile != nullptr) CallListFile->ClearRecord();
    if (CallDataFile != nullptr) CallDataFile->ClearRecord();
    s.ClearLookupNames();
    s.UpdateMode = false;
    ClearQsoRecord(1, kind);
    host.SetEntryField(1, FormatDatePicture("dd.mm.yyyy", day));
    host.SetEntryField(13, " ");
    host.SetEntryField(12, " ");
    host.SetEntryField(28, FormatTimePicture("hh:mm", seconds));
    host.SetEntryField(44, FormatTimePicture("hh:mm:ss", seconds));
    // Four minutes after the start. Run keeps seconds below 86000, so the sum stays below 86240
    // and within the day of 86400 seconds.
    host.SetEntryField(37, FormatTimePicture("hh:mm", seconds + 240));
    host.SetEntryField(16, "SSB");
    host.SetEntryField(18, "14.205");
    s.LastLookedUpCall.clear();
    s.RememberedDate = 0;
    if (PrefixFile != nullptr) PrefixFile->ClearRecord();
    // Taken after the fields above are filled, so the copy shows the prepared entry and not an
    // empty record. The reference key further down is likewise built from the prepared record.
    SaveQsoRecordCopy(kind);
    s.LoadedCall.clear();
    s.LoadedDate = day;
    s.LoadedTime = seconds;
    QsoRefKey(1, kind, s.LoadedRefKey);
    s.NewLdkMark.clear();
    s.NewDxccMark.clear();
    s.NewDokMark.clear();
    s.NewIotaMark.clear();
    s.LocatorNew = s.StateNew = s.CountyNew = false;
}

// The files the program opens at its start and keeps open (those the entry reaches).
void OpenReferenceFiles() {
    OpenPrefixFile();
    OpenStatisticsFile();
    OpenDokFile();
    OpenLdkFile();
    OpenOwnPrefixFile();
    OpenSpecialPrefixFile();
    OpenStatListFile();
    OpenUsStateFile();
    OpenUsCountyFile();
    OpenIotaFile();
    OpenCallDataFile();
    OpenQslManagerFile();
    OpenQslManager2File();
    if (!OpenCallListFile()) Fail("call list");
    OpenCallNoteFile();
    OpenStationFile();
}

// Closes the logbook first, then the reference files, then the project file, and stops the file
// manager last. A file can have been opened more than once, so its close is repeated until the
// handle is null; a close function that never cleared its handle would loop here for ever.
void CloseAll() {
    CloseQsoFileChecked(1, 1);
    for (auto [file, close] :
         std::initializer_list<std::pair<TDbFile**, void (*)()>>{{&PrefixFile, ClosePrefixFile},
                                                                 {&StatisticsFile, CloseStatisticsFile},
                                                                 {&DokFile, CloseDokFile},
                                                                 {&LdkFile, CloseLdkFile},
                                                                 {&OwnPrefixFile, CloseOwnPrefixFile},
                                                                 {&SpecialPrefixFile, CloseSpecialPrefixFile},
                                                                 {&StatListFile, CloseStatListFile},
                                                                 {&UsStateFile, CloseUsStateFile},
                                                                 {&UsCountyFile, CloseUsCountyFile},
                                                                 {&IotaFile, CloseIotaFile},
                                                                 {&CallDataFile, CloseCallDataFile},
                                                                 {&QslManagerFile, CloseQslManagerFile},
                                                                 {&QslManager2File, CloseQslManager2File},
                                                                 {&CallListFile, CloseCallListFile},
                                                                 {&CallNoteFile, CloseCallNoteFile},
                                                                 {&StationFile, CloseStationFile},
                                                                 {&ProjectFile, CloseProjectFile}})
        while (*file != nullptr)
            close();
    FreeQsoRecordCopies();
    ClearQsoBackup();
    StopFileManager();
}

// Creates the one project of the fresh data directory and makes it current. It has to run before
// the logbook is opened, which depends on the project's file name, format and field map.
void NewProject() {
    if (!OpenProjectFile()) Fail("project file");
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Name, 20, "Bench");
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    // The record has a variable length, so the length has to be set before AddRecord writes it.
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    if (DbShellStatus != 0) Fail("project");
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
}

// Gives the values a prefix lookup yields for the call, as of a fixed date in 2020. On a failed
// lookup it raises unresolved and returns the entity without filling it. Run uses the result
// twice: to fill the logbook, and as the expected answer when it checks CallFieldLeft.
TResolvedEntity Resolve(const std::string& call, int& unresolved) {
    std::string prefix;
    GetCallsignPart(call, CallPartPrefix, prefix);
    int answered = 0;
    TResolvedEntity e;
    if (ResolveCallPrefix(prefix, EncodeDayNumber(1, 1, 2020), 0, answered) != 0 || PrefixBuffer == nullptr) {
        ++unresolved;
        return e;
    }
    const TPrefixRecord& r = *PrefixBuffer;
    e.Dxcc = GetShortStr(r.DxccPrefix, 6);
    e.CqZone = GetShortStr(r.CqZone, 2);
    e.ItuZone = GetShortStr(r.ItuZone, 2);
    e.Continent = GetShortStr(r.Continent, 2);
    e.Wae = GetShortStr(r.WaePrefix, 6);
    return e;
}

void AddCallListRecord(const TBenchStation& s) {
    CallListFile->ClearRecord();
    PutShortStr(CallListBuffer->Callsign, 14, s.Call);
    TaggedFieldPut(*CallListBuffer, 4, s.Name);
    TaggedFieldPut(*CallListBuffer, 15, s.Qth);
    TaggedFieldPut(*CallListBuffer, 7, s.Locator);
    if (!s.Dok.empty()) TaggedFieldPut(*CallListBuffer, 6, s.Dok);
    // The length is worked out from the tagged fields, so this has to follow the last
    // TaggedFieldPut. A field added after it would not be counted.
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    CallListFile->AddRecord();
    if (DbShellStatus != 0) Fail("call list add");
}

// Background data as a callbook import leaves them: name and locator of the German stations.
void AddCallDataRecord(const TBenchStation& s) {
    CallDataFile->ClearRecord();
    PutShortStr(CallDataBuffer->Callsign, 14, s.Call);
    ExtraFieldPut(5, s.Name);
    ExtraFieldPut(10, s.Locator);
    // As for the call list, the length is taken after the last field is in.
    CallDataFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallDataBuffer)));
    CallDataFile->AddRecord();
    if (DbShellStatus != 0) Fail("call data add");
}

// Times are in milliseconds. LookupFew and LookupMany split LookupEarlier, so their sizes add up
// to its size. WrongDxcc, NameMissing and NotStored include the warm-up entries; WrongCount covers
// the measured ones alone.
struct TFigures {
    std::vector<double> LookupEarlier, LookupNew, Save;
    std::vector<double> LookupFew, LookupMany; // earlier QSOs: below 100, 100 and more
    int WrongDxcc = 0, WrongCount = 0, NotStored = 0, NameMissing = 0;
    int32_t MostEarlier = 0;
};

// Takes v by value, so sorting leaves the caller's order alone. It picks the nearest existing
// value and does not interpolate: with 400 values p = 0.95 gives 0.95 * 399 + 0.5 = 379.55, thus
// index 379, and p = 0.5 gives index 200, the upper of the two middle values. An empty list gives
// 0.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void PrintLine(const char* what, const std::vector<double>& v) {
    std::printf("  %-26s %6zu  median %8.3f ms  p95 %8.3f ms  max %8.3f ms\n", what, v.size(),
                Percentile(v, 0.5), Percentile(v, 0.95), Percentile(v, 1.0));
}

// mkdtemp writes the final name into the string it is given. The closing slash is needed because
// callers append file names directly.
std::string TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvbench-entry-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Fail("temp directory");
    return pattern + "/";
}

// One logbook size from start to finish: set up a data directory, fill the logbook, write the call
// list and background data, rebuild the statistics, then time the entries and check them. The
// order matters, since the lists depend on which stations were worked, and the entries need all
// the files in place.
void Run(const std::string& prefixSource, int32_t qsos, const std::vector<TBenchStation>& stations) {
    const std::string dir = TempDirectory();
    // The run works on copies, so the source table stays as it is. They have to be in place before
    // OpenReferenceFiles opens the prefix table.
    for (const char* name : {"QVPREFIX.DAT", "QVPREFIX.IX", "QVPREFES.DAT", "QVPREFES.IX"})
        std::filesystem::copy_file(prefixSource + name, dir + name);
    DataDirectory = dir;
    if (!StartFileManager()) Fail("file manager");
    NewProject();
    OpenReferenceFiles();
    if (!OpenQsoFileChecked(1, 1)) Fail("logbook");

    // The stations' entities, resolved once.
    int unresolved = 0;
    // Runs parallel to stations: the same index means the same station, as it does in worked
    // below.
    std::vector<TResolvedEntity> entities;
    for (const TBenchStation& s : stations)
        entities.push_back(Resolve(s.Call, unresolved));

    OsCalls.clear();
    auto t = Clock::now();
    // Held in an optional so that reset() can turn auto-flush back on at a chosen point instead of
    // at the end of Run.
    std::optional<TFillWithoutFlush> fast(QsoFileHandle(1, 1));
    std::optional<TFillWithoutFlush> fastProject(std::in_place, ProjectFile); // the QSO count
    // A fixed seed, so that a given size produces the same logbook each time.
    std::mt19937 rng(4711);
    // QSOs per station. It decides who gets a call list record, which stations count as known, and
    // how many earlier QSOs a lookup has to report.
    std::vector<int32_t> worked(stations.size(), 0);
    for (int32_t i = 0; i < qsos; ++i) {
        const int k = PickStation(StationCount, rng);
        ++worked[static_cast<size_t>(k)];
        ClearQsoRecord(1, 1);
        for (auto& [field, text] :
             MakeQso(stations[static_cast<size_t>(k)], entities[static_cast<size_t>(k)], rng))
            SetQsoField(1, field, 1, text);
        AddQso(1, 1);
        if (DbShellStatus != 0) Fail("add QSO " + std::to_string(i));
    }
    fast.reset();
    fastProject.reset();
    const double fill = Ms(t) / 1000;

    t = Clock::now();
    int listed = 0;
    fast.emplace(CallListFile);
    std::optional<TFillWithoutFlush> fastData(std::in_place, CallDataFile);
    for (size_t k = 0; k < stations.size(); ++k) {
        // The call list gets worked stations alone, but background data go in for all German
        // stations, including those kept back as new. The name check further down relies on this.
        if (worked[k] > 0) {
            AddCallListRecord(stations[k]);
            ++listed;
        }
        if (stations[k].German) AddCallDataRecord(stations[k]);
    }
    fast.reset();
    fastData.reset();
    const double lists = Ms(t) / 1000;

    t = Clock::now();
    fast.emplace(StatisticsFile);
    // Cleared here so that the flush count below belongs to the rebuild alone.
    OsCalls.clear();
    RebuildStatistics();
    const int64_t rebuildFlushes = OsCalls[TOsCall::Flush];
    fast.reset();
    const double rebuild = Ms(t) / 1000;
    // Opened again to read the record count; the close below belongs to this open.
    if (!OpenStatisticsFile()) Fail("statistics");
    const int32_t statRecords = StatisticsFile->RecordCount();
    CloseStatisticsFile();

    std::printf("\n%d QSOs, %d stations worked (most %d QSOs), %d prefix(es) not resolved\n", qsos, listed,
                *std::max_element(worked.begin(), worked.end()), unresolved);
    std::printf("  set-up: logbook %.1f s, call list and background data %.1f s, statistics rebuild %.1f s "
                "(%d records, %lld flushes)\n",
                fill, lists, rebuild, statRecords, static_cast<long long>(rebuildFlushes));

    // The entries: even ones a station of the logbook (picked as the logbook was), odd ones a new one.
    TBenchHost host;
    TFigures f;
    std::mt19937 pick(99);
    // Stations from this index on were never picked for the logbook, so their first entry has no
    // earlier QSO.
    size_t nextNew = StationCount;
    const TDayNumber day = EncodeDayNumber(1, 3, 2025);
    std::map<TOsCall, int64_t> lookupCalls, saveCalls;
    // Taken before the first entry; the growth from here is compared with the number of entries
    // made.
    const int32_t before = QsoCount(1, 1);
    int32_t entered = 0;
    Beeps = 0;
    for (int i = 0; i < WarmUp + EnteredQsos; ++i) {
        // Even and odd alternate, so the 400 measured entries consist of 200 known and 200 new
        // stations. With the warm-up, 205 new stations are used up.
        const bool earlier = i % 2 == 0;
        size_t k;
        if (earlier) {
            // Draws again until the station has at least one QSO, because with a small logbook
            // many of the 4000 were never worked.
            do
                k = static_cast<size_t>(PickStation(StationCount, pick));
            while (worked[k] == 0);
        } else {
            if (nextNew >= stations.size()) Fail("too few new stations");
            k = nextNew++;
        }
        const TBenchStation& s = stations[k];
        // Spreads the entries over the day: entry 100 gets second 9700. The modulo leaves room for
        // the four minutes NewEntry adds.
        NewEntry(host, day, (i * 97) % 86000);

        // Set before the counters are cleared and the clock starts, so neither this nor NewEntry
        // counts towards the lookup.
        host.SetEntryField(2, s.Call);
        OsCalls.clear();
        t = Clock::now();
        CallFieldLeft(host);
        const double lookup = Ms(t);
        if (i >= WarmUp)
            for (auto [c, n] : OsCalls)
                lookupCalls[c] += n;
        // The lookup found the entity, and the name where the call list or background data know it.
        if (host.GetEntryField(3) != entities[k].Dxcc) ++f.WrongDxcc;
        // A new station that is not German has neither a call list record nor background data, so
        // no name is expected for it.
        if ((earlier || s.German) && host.GetEntryField(19) != s.Name) ++f.NameMissing;

        host.SetEntryField(30, "59");
        host.SetEntryField(31, "57");
        // Cleared again so that the checks and the two reports above are not charged to the save.
        OsCalls.clear();
        t = Clock::now();
        SaveEntryQso(host);
        const double save = Ms(t);
        if (i >= WarmUp)
            for (auto [c, n] : OsCalls)
                saveCalls[c] += n;
        ++entered;
        // Raised for warm-up entries too, because they are stored in the logbook and later lookups
        // of the same station find them.
        ++worked[k];

        // Warm-up entries are checked but not timed. They also take the cost of committing what
        // the fill left unflushed.
        if (i < WarmUp) continue;
        (earlier ? f.LookupEarlier : f.LookupNew).push_back(lookup);
        // Splits the known stations by the number of earlier QSOs, to show whether a long history
        // makes the lookup slower.
        if (earlier) (host.State.PreviousQsoCount >= 100 ? f.LookupMany : f.LookupFew).push_back(lookup);
        f.Save.push_back(save);
        // worked already includes the QSO just saved, so one is taken off: a station with 12 QSOs
        // before the entry now stands at 13, and the lookup must have reported 12. For a new
        // station the expected count is 0.
        if (host.State.PreviousQsoCount != worked[k] - 1) ++f.WrongCount;
        f.MostEarlier = std::max(f.MostEarlier, host.State.PreviousQsoCount);
    }
    std::printf("  %d entries, %d beeps (new entity, DOK, locator ...)\n", entered, Beeps);
    const int32_t stored = QsoCount(1, 1) - before;
    f.NotStored = entered - stored;

    std::printf("  checks: %d entities wrong, %d names missing, %d earlier-QSO counts wrong, %d entries not "
                "stored; most earlier QSOs of one call %d\n",
                f.WrongDxcc, f.NameMissing, f.WrongCount, f.NotStored, f.MostEarlier);
    PrintLine("lookup, earlier QSOs", f.LookupEarlier);
    PrintLine("  of them below 100 QSOs", f.LookupFew);
    PrintLine("  of them 100 QSOs or more", f.LookupMany);
    PrintLine("lookup, new station", f.LookupNew);
    std::vector<double> all = f.LookupEarlier;
    all.insert(all.end(), f.LookupNew.begin(), f.LookupNew.end());
    PrintLine("lookup, all", all);
    PrintLine("save", f.Save);
    // Divides by the measured entries alone, matching the sums, which leave out the warm-up. The
    // map is not const because calls[c] adds a zero for a kind of call that never occurred.
    auto perEntry = [](std::map<TOsCall, int64_t>& calls) {
        return [&calls](TOsCall c) { return static_cast<double>(calls[c]) / EnteredQsos; };
    };
    for (auto& [what, calls] : {std::pair<const char*, std::map<TOsCall, int64_t>*>{"lookup", &lookupCalls},
                                {"save", &saveCalls}}) {
        auto per = perEntry(*calls);
        std::printf("  %-6s system calls per entry: %.1f reads, %.1f writes, %.1f flushes (fdatasync), %.1f "
                    "opens\n",
                    what, per(TOsCall::Read), per(TOsCall::Write), per(TOsCall::Flush), per(TOsCall::Open));
    }

    // All files are closed before their directory is removed. The error code keeps a failed
    // removal from throwing, so the next size still runs.
    CloseAll();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Goes from the program's own path up two levels and into data: a program at build/bench/entry
// looks in build/data/. If the link cannot be read, the path is empty and the result is the
// relative data/.
std::string DefaultPrefixSource() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path().parent_path() / "data").string() + "/";
}

} // namespace

int main(int argc, char** argv) {
    std::string source = argc > 1 && argv[1][0] != 0 ? argv[1] : DefaultPrefixSource();
    // File names are appended directly, so the slash has to be there.
    if (!source.empty() && source.back() != '/') source += '/';
    if (!std::filesystem::exists(source + "QVPREFIX.DAT")) {
        std::fprintf(stderr, "no prefix table in %s (build the prefixtable target)\n", source.c_str());
        return 1;
    }
    std::vector<int32_t> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 100000};

    ProgLanguage = 1;
    OwnCall = OwnStation;
    OwnLocator = "JO62QM";
    TCountingResponder responder;
    // The responder is a local of main and is installed by pointer, so it has to be taken out
    // again before main returns.
    InstallResponder(&responder);
    // Turns a fatal end inside the program's code into a message and exit status 1, so it cannot
    // pass for a finished benchmark.
    SetProgramTerminator([](int code) {
        std::fprintf(stderr, "the program would have ended (%d)\n", code);
        std::exit(1);
    });
    MessageBeepHook = [] { ++Beeps; };
    TaggedFieldGetHook = TaggedFieldGet;
    // Reduces the status to yes or no. Text that was cut to fit still counts as stored; the other
    // outcomes are reported as failure. The list hook below follows the same rule.
    TaggedFieldPutHook = [](TCallListRecord& record, uint8_t tag, const std::string& text) {
        const TExtraFieldStatus status = TaggedFieldPut(record, tag, text);
        return status == TExtraFieldStatus::Done || status == TExtraFieldStatus::TextCut;
    };
    CallListExtraFieldHook = ListExtraField;
    CallListExtraFieldPutHook = [](uint8_t tag, const std::string& text) {
        const TExtraFieldStatus status = ListExtraFieldPut(tag, text);
        return status == TExtraFieldStatus::Done || status == TExtraFieldStatus::TextCut;
    };
    InstallLogbookServices();
    InstallStatisticsHooks();
    CountOsCalls();

    // Made once and shared by all sizes, so the figures differ by logbook size and not by
    // stations. The 400 beyond StationCount cover the 205 new ones a run needs, and they are new
    // again in the next run because it starts with an empty directory.
    const std::vector<TBenchStation> stations = MakeStations(StationCount + EnteredQsos, 1234);
    for (int32_t n : sizes)
        Run(source, n, stations);

    for (const auto& [text, count] : responder.Shown)
        std::printf("shown %dx: %s\n", count, text.c_str());
    InstallResponder(nullptr);
    return 0;
}
