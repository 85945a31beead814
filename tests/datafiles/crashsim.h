// The crash simulator of the logbook. A writer saves QSOs into an own-format logbook of a few
// hundred QSOs through the logbook access layer, as the QSO entry window saves them (auto-flush on:
// adds, updates after finding the QSO by its number, deletes), while a TDiskJournal records every
// write and sync of the store. For a cut after any step of that journal, the images the three disk
// models of tests/support/crash_disk.h allow are written into a fresh data directory and opened as
// the program opens them at start (project file, then the logbook, whose open rebuilds the files
// when the engine finds them unclosed or not matching: status 10010). Each image must then hold
// every QSO whose save had returned before the cut, field by field; the QSO under way at the cut
// in its old or its new state (absent or whole for an add), never torn; no QSO nobody saved (no
// number 0, no junk fields, no duplicate); every key walk visiting exactly the records; and one more
// add must work and read back.
//
// With auto-flush off the writer changes the logbook as the lists do (the log list's QSL toggle, a
// reconciliation): nothing is flushed before the close, so a QSO may then be in any state it had
// since the open (or since the last change made durable), but never torn, never built from another
// QSO's sections and never lost when it was there before.
//
// The run is deterministic: the logbook, the writer and the images follow fixed seeds.
#pragma once

#include "core/fatal.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "tests/datafiles/logbook_probe.h"
#include "tests/support/crash_disk.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// ---- the program around the logbook ----

// A directory in memory where there is one: the simulator's thousands of syncs need no disk.
class TSimDir {
public:
    TSimDir() {
        std::error_code ec;
        std::string base = std::filesystem::is_directory("/dev/shm", ec)
                               ? "/dev/shm"
                               : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/qvcrash.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        Dir = pattern + "/";
    }
    ~TSimDir() {
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
    TSimDir(const TSimDir&) = delete;
    TSimDir& operator=(const TSimDir&) = delete;
    const std::string& Path() const { return Dir; }

private:
    std::string Dir;
};

// Boxes are not answered; they are kept for the report.
class TRecordingResponder final : public TResponder {
public:
    int Message(const TMessageRequest& request) override {
        Texts.push_back(request.Text);
        return -1;
    }
    int Modal(const TModalRequest& request) override {
        Texts.push_back("window " + request.FormName);
        return mrCancel;
    }
    bool FileDialog(const TFileDialogRequest& request, std::string&) override {
        Texts.push_back("file dialog " + request.Title);
        return false;
    }
    std::vector<std::string> Texts;
};

// While it lives: the data directory, no call list or distance services, boxes and program ends
// caught.
class TProgramFrame {
public:
    explicit TProgramFrame(const std::string& dir) {
        DataDirectory = dir;
        ProgLanguage = 1;
        LogbookCallListFieldHook = nullptr;
        LogbookCallListFieldPutHook = nullptr;
        LogbookLocatorDistanceHook = nullptr;
        Previous = InstallResponder(&Responder);
        SetProgramTerminator([this](int code) { Ends.push_back(code); });
    }
    ~TProgramFrame() {
        Close();
        SetProgramTerminator(nullptr);
        InstallResponder(Previous);
        DataDirectory.clear();
    }
    TProgramFrame(const TProgramFrame&) = delete;
    TProgramFrame& operator=(const TProgramFrame&) = delete;

    // As the program starts: engine, project file, project 1, its logbook (rebuilt when needed).
    bool Open() { return OpenLogbook() && LogbookFile != nullptr; }

    void Close() {
        while (LogbookFile != nullptr)
            CloseLogbookQsoFile();
        while (ProjectFile != nullptr)
            CloseProjectFile();
        FreeQsoRecordCopies();
        ClearQsoBackup();
        if (DbEngineRunning()) StopFileManager();
    }

    TRecordingResponder Responder;
    std::vector<int> Ends;

private:
    TResponder* Previous = nullptr;
};

// The add of the entry window (auto-flush on); the new QSO's number.
bool SaveAdd(const TQsoFields& fields, int32_t& number);

// QslToggles: the log list's "QSL erhalten" toggle, one field of a QSO flipped and the QSO rewritten.
// HeldRewrites (auto-flush off, as an import or a contest copy writes): rounds of a QSO rewritten
// twice, then deleted, then a new long QSO added into the slots that let go of, and every fifth round
// one update made durable (auto-flush on for it), whose flush frees the slots the rounds let go of.
// TornAdds (auto-flush off, as an import or a contest copy adds into a logbook that lost QSOs before):
// rounds of a durable delete, whose flush frees the QSO's slots, then adds whose sections take the
// freed slots; the last add of a round is as long as puts its main section, at the end of the file,
// across a 4 KiB page boundary.
enum class TCrashWorkload { Adds, Updates, Deletes, Mixed, QslToggles, HeldRewrites, TornAdds };
const char* CrashWorkloadName(TCrashWorkload workload);

struct TCrashOp {
    char Kind = 0; // 'a' add, 'u' update, 'd' delete
    int32_t Number = 0;
    TQsoFields Fields; // as saved (add, update)
    size_t Begin = 0;  // journal steps before the save began
    size_t End = 0;    // journal steps when the save had returned
    bool Durable = false; // made with auto-flush on: once it returned, every earlier change is on the disk
};

struct TCrashRun {
    TCrashWorkload Workload = TCrashWorkload::Mixed;
    bool AutoFlush = true;
    TDiskJournal Journal;
    TQsoLog Before; // the logbook before the writer opened it
    std::vector<TCrashOp> Ops;
    size_t Opened = 0;     // journal steps when the logbook was open
    size_t CloseBegin = 0; // journal steps before the writer closed it
    std::string Problem;   // the writer itself failed: no images then
};

// Builds project 1 and its logbook of `qsos` QSOs in dir (with its trailing '/'), closes it, and
// runs the writer's `ops` saves with the journal on, from the open to the close.
void RunCrashWriter(const std::string& dir, TCrashWorkload workload, uint32_t seed, int qsos, int ops,
                    TCrashRun& run, bool autoFlush = true);

struct TImageVerdict {
    bool Rebuilt = false; // the open rebuilt the logbook's files
    int LostBefore = 0;   // QSOs there before the run, in none of their states
    std::vector<std::string> Problems;
    // Which known fault each problem looks like ("1 ...", "2 ...").
    std::vector<std::string> Shapes;
};

// Opens the image (written into dir) as the program does at start and checks it against what the
// run had acknowledged at the cut.
TImageVerdict CheckCrashImage(const std::string& dir, const TCrashRun& run, size_t cut,
                              const TDirImage& image);

struct TCrashPlan {
    TCrashWorkload Workload = TCrashWorkload::Mixed;
    bool AutoFlush = true;
    TDiskModel Model = TDiskModel::Ordered;
    uint32_t Seed = 1;
    int Qsos = 300;
    int Ops = 24;
    int Cuts = 40;    // random cuts; 0: every cut (every Stride-th with Stride above 1)
    int Stride = 1;
    int Variants = 3; // images per cut under (b) and (c)
    std::vector<size_t> Forced; // when given: these cuts only, instead of Cuts
};

struct TCrashTally {
    int Images = 0;
    int Failed = 0;
    int LosingBefore = 0;  // images that lose a QSO there before the run
    int QsosLostBefore = 0; // ... those QSOs, over all images
    std::map<std::string, int> Shapes; // shape -> failed images showing it
    std::vector<std::string> Reports;  // the first failures in full
    std::vector<std::string> Lines;    // every failure in one line
    std::string WriterProblem;
    size_t Steps = 0;
    std::map<std::string, int> StepKinds; // "fdatasync LB300001.DAT" -> count
};

// One writer run and the images of its cuts under the plan's model; failures go into the tally.
// workDir and imageDir are two empty directories (with trailing '/').
void RunCrashPlan(const std::string& workDir, const std::string& imageDir, const TCrashPlan& plan,
                  TCrashTally& tally, size_t maxReports = 12);

// A summary of a tally, one line per shape.
std::string CrashTallyText(const TCrashTally& tally);
