// Crash safety of the reconciliation, the renumbering, the floppy restore and the autobackup: a child
// process runs the operation and is killed with SIGKILL at a seeded moment. Whatever the moment, the
// parent then finds every QSO whole, every changed QSO in the protocol (so that the undo gives back
// every recorded field), and the renumbered or restored file either the old or the new one whole.
#include "core/responder.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "exchange/autobackup.h"
#include "exchange/floppy.h"
#include "platform/vcl/beep.h"
#include "tests/exchange/reconcile_fixture.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

namespace fs = std::filesystem;

namespace {

// Answers every box with its first button, so the child never waits for anyone.
class TQuietResponder final : public TResponder {
public:
    int Message(const TMessageRequest&) override { return 0; }
    int Modal(const TModalRequest&) override { return 2; }
    bool FileDialog(const TFileDialogRequest&, std::string&) override { return false; }
};

// Runs work in a child, which says "go" when it starts; kills it delayUs after that (or lets it end).
// Returns whether the child was killed before it finished.
bool RunAndKill(const std::function<void()>& work, int delayUs) {
    // The child reports through this pipe. The parent reads just the "g" and learns how the child
    // ended from waitpid.
    int fds[2];
    if (pipe(fds) != 0) return false;
    // Output still waiting in the stdio buffers would be copied into the child and could appear
    // twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Installed in the child's own memory, so the parent keeps its responder. Static, so that
        // it lives as long as the process does.
        static TQuietResponder quiet;
        InstallResponder(&quiet);
        // Sent right before the work, so that the delay counts from the start of the operation and
        // not from the fork.
        if (write(fds[1], "g", 1) != 1) _exit(3);
        work();
        // The parent does not read this byte, but it keeps the reading end open until the child is
        // gone, so the write does not fail.
        if (write(fds[1], "d", 1) != 1) _exit(3);
        // Leaves without running exit handlers or static destructors, which belong to the parent's
        // test run.
        _exit(0);
    }
    // With the parent's writing end closed, a child that dies before its "g" ends the wait at once
    // and does not hold it for the full 30 seconds.
    close(fds[1]);
    char c = 0;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 30000) == 1) (void)read(fds[0], &c, 1);
    usleep(static_cast<useconds_t>(delayUs));
    // A child that has ended already stays a zombie until waitpid, so its number cannot have
    // passed to another process.
    kill(pid, SIGKILL);
    int status = 0;
    // Another signal may interrupt the wait; it is repeated for that reason alone.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    // A child that reached its own _exit gives false, even though the kill was sent.
    return WIFSIGNALED(status);
}

// The files an operation changes (logbooks, call list, protocol, scratch files), not the project file
// the fixture keeps open.
bool Changing(const std::string& name) {
    // rfind with position 0 tests whether the name begins with the text, without searching further
    // along it.
    return name.rfind("LB", 0) == 0 || name.rfind("QSO", 0) == 0 || name.rfind("QV3CBUCH", 0) == 0 ||
           name.rfind("QV3CALL", 0) == 0 || name.rfind("Abgleich", 0) == 0;
}

// Brings the changing files of one directory into the state of another. The target's files go
// first, so that a protocol or scratch file left by a killed run does not reach the next round.
// The target path must end with a separator, since the file name is simply appended.
void CopyDir(const std::string& from, const std::string& to) {
    for (const auto& entry : fs::directory_iterator(to))
        if (Changing(entry.path().filename().string())) fs::remove_all(entry.path());
    for (const auto& entry : fs::directory_iterator(from))
        if (Changing(entry.path().filename().string()))
            fs::copy(entry.path(), to + entry.path().filename().string());
}

// Adds what the killed runs need: silent beeps, a larger logbook from a fixed seed, and a way to
// let go of the files before a fork.
class TReconcileKillTest : public TReconcileTest {
protected:
    void SetUp() override {
        TReconcileTest::SetUp();
        // Set in the parent and taken over by the forked child.
        MessageBeepHook = [] {};
    }
    void TearDown() override {
        MessageBeepHook = nullptr;
        TReconcileTest::TearDown();
    }

    void BuildLogbook(int count) {
        // The fixed seed gives the same logbook on each run, so a failing round can be repeated
        // with the same data.
        std::mt19937 random(99);
        // DL0K to DL19K get a name, a QTH and a locator, so the second pass has something to fill
        // into empty fields.
        for (int i = 0; i < 20; ++i)
            AddCallList("DL" + std::to_string(i) + "K", {{4, "Klaus"}, {15, "Bonn"}, {7, "JO30AA"}});
        ASSERT_TRUE(OpenLogbookQsoFile());
        for (int i = 0; i < count; ++i) {
            // Three kinds of call in turn: i = 3 gives DL3K, which the call list knows, i = 4
            // gives F4 and i = 5 gives JA15.
            const std::string call =
                i % 3 == 0 ? "DL" + std::to_string(i % 20) + "K" : (i % 3 == 1 ? "F" : "JA1") + std::to_string(i);
            // Five QSOs share a day and differ in the hour, so no two have the same date and time.
            // For i = 7 this gives 02.01.2021 and 02:17:00.
            NewQso(call, FormatDatePicture("dd.mm.yyyy", EncodeDayNumber(1, 1, 2021) + i / 5),
                   "0" + std::to_string(i % 5) + ":" + std::to_string(10 + i % 40) + ":00");
            // Neither G nor W fits a DL, F or JA call, and neither does OC below, so many QSOs
            // need a correction.
            if (random() % 2) SetQsoField(1, 3, 1, random() % 2 ? "G" : "W");
            if (random() % 2) SetQsoField(1, 5, 1, "OC");
            if (random() % 3 == 0) SetQsoField(1, 6, 1, "JO51");
            if (random() % 3 == 0) SetQsoField(1, 19, 1, "Otto");
            // Notes of varying length make the records differ in size, and a record cut short by
            // the kill would show in this field.
            SetQsoField(1, 29, 1, "Notiz " + std::to_string(i) + std::string(random() % 200, 'n'));
            AddQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0);
        }
        CloseLogbookQsoFile();
    }

    // Closes every file the fixture may hold, so that the parent holds nothing while a child runs.
    static void CloseEverything() {
        while (CallListFile != nullptr)
            CloseCallListFile();
        while (CallDataFile != nullptr)
            CloseCallDataFile();
        while (LogbookFile != nullptr)
            CloseLogbookQsoFile();
    }
};

TEST_F(TReconcileKillTest, AKilledReconciliationLeavesEveryChangeInTheProtocol) {
    BuildLogbook(400);
    // The fields the undo must give back from the protocol. The list below it holds fields that
    // must stay the same whatever happens.
    const std::initializer_list<uint8_t> recorded = {3, 11, 5, 4, 21, 6, 7, 19, 20};
    const std::initializer_list<uint8_t> untouched = {1, 2, 29, 44, 16};
    const auto before = Snapshot(recorded);
    const auto beforeOther = Snapshot(untouched);
    // A logbook that does not open gives an empty snapshot, and two empty ones would compare
    // equal, so the size is checked first.
    ASSERT_EQ(before.size(), 400u);
    TTempDir pristine;
    // The copy is made by path, so the engine must have closed its files by then.
    CloseEverything();
    CopyDir(Dir.Path(), pristine.Path());
    // How long a whole run takes here spreads the seeded moments over it.
    const auto start = std::chrono::steady_clock::now();
    ReconcileBoth(AllOn());
    const int wholeUs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    std::mt19937 seeds(20241214);
    int killed = 0;
    for (int round = 0; round < 8; ++round) {
        // Each round starts from the same files, without the protocol of the round before.
        CopyDir(pristine.Path(), Dir.Path());
        // The modulo keeps the delay below the measured time: a run of 50000 us gives 0 to 49999.
        // The lower bound of 1 avoids a division by zero.
        const int delay = static_cast<int>(seeds() % static_cast<uint32_t>(std::max(1, wholeUs)));
        if (RunAndKill([] { ReconcileBoth(AllOn()); }, delay)) ++killed;
        EXPECT_EQ(Snapshot(untouched), beforeOther) << "round " << round;
        // For the box of the undo. If the kill came before the first change there may be nothing
        // to undo, and the comparison below then shows that the logbook is still as it was.
        Responder.AnswerButton("OK");
        (void)UndoReconciliation(nullptr, nullptr);
        EXPECT_EQ(Snapshot(recorded), before) << "round " << round << ", killed after " << delay << " us";
    }
    // Otherwise the test would also pass if all children had finished before their kill.
    EXPECT_GT(killed, 0);
}

} // namespace

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The seed makes the files differ, and the term i / 4093 moves the repeating pattern on by one
// every 4093 bytes, so that a misplaced block is noticed. The first byte is 101 for seed 1 and 202
// for seed 2.
std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed) * 101 + i / 4093) & 0xff);
    return bytes;
}

int MicrosOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
}

TEST_F(TReconcileKillTest, AKilledRenumberingLeavesTheOldOrTheNewLogbookWhole) {
    BuildLogbook(1500);
    ASSERT_TRUE(OpenLogbookQsoFile());
    // Removes 3, 10, 17 and so on up to 1494, which is 214 QSOs. 1286 remain and the highest
    // number is still 1500, so number and count differ before the renumbering.
    for (int32_t gone = 3; gone <= 1500; gone += 7) {
        LogbookFile->ReadFind(1, LongToKey5(gone));
        ASSERT_EQ(DbShellStatus, 0);
        DeleteQso(1, 1, false);
    }
    CloseLogbookQsoFile();
    const auto before = Snapshot({2, 1, 44, 29});
    // The fields without their numbers, in number order: old and renumbered logbook must agree in
    // this, whichever of them the kill leaves.
    std::vector<std::map<uint8_t, std::string>> contents;
    for (const auto& [number, fields] : before)
        contents.push_back(fields);
    TTempDir pristine;
    CloseEverything();
    CopyDir(Dir.Path(), pristine.Path());
    // This whole run renumbers the fixture's own logbook; the rounds bring the old one back from
    // the pristine copy.
    const int wholeUs = MicrosOf([] { RenumberQsos(nullptr, nullptr); });
    std::mt19937 seeds(7);
    int killed = 0, renumbered = 0;
    for (int round = 0; round < 10; ++round) {
        CopyDir(pristine.Path(), Dir.Path());
        const int delay = static_cast<int>(seeds() % static_cast<uint32_t>(std::max(1, wholeUs)));
        if (RunAndKill([] { RenumberQsos(nullptr, nullptr); }, delay)) ++killed;
        const auto after = Snapshot({2, 1, 44, 29});
        // Ends the test on a wrong count, also because the last element taken below does not exist
        // in an empty map.
        ASSERT_EQ(after.size(), before.size()) << "round " << round << " after " << delay << " us";
        std::vector<std::map<uint8_t, std::string>> afterContents;
        for (const auto& [number, fields] : after)
            afterContents.push_back(fields);
        EXPECT_EQ(afterContents, contents) << "round " << round;
        // A highest number equal to the count means there are no gaps: 1286 after the renumbering.
        // With 1500 it is the old logbook, which must then match number for number.
        if (after.rbegin()->first == static_cast<int32_t>(after.size()))
            ++renumbered;
        else
            EXPECT_EQ(after, before) << "round " << round;
    }
    EXPECT_GT(killed, 0);
}

TEST_F(TReconcileKillTest, AKilledRestoreOrAutobackupLeavesAWholeFile) {
    // The two contents differ in length as well as in bytes, so a mixture of them equals neither.
    const std::string older = Pattern(3000000, 1);
    const std::string set = Pattern(2500000, 2);
    TTempDir disk;
    // The backup is taken from the second content; the file is then overwritten with the first, so
    // a finished restore can be told from one that changed nothing.
    WriteAll(Dir.File("QV3CBUCH.DAT"), set);
    TDirectoryDrive drive(disk.Path());
    Responder.AnswerButton("OK");
    ASSERT_TRUE(BackupToFloppy(3, drive));
    auto restore = [&drive] {
        std::string name;
        RestoreFromFloppy(3, true, name, 255, drive);
    };
    WriteAll(Dir.File("QV3CBUCH.DAT"), older);
    // The timed run is in the parent, so the quiet responder takes the boxes for that time and the
    // test's own one is put back afterwards.
    int wholeUs = MicrosOf([&] {
        static TQuietResponder quiet;
        TResponder* previous = InstallResponder(&quiet);
        restore();
        InstallResponder(previous);
    });
    std::mt19937 seeds(11);
    int killed = 0;
    for (int round = 0; round < 8; ++round) {
        // An earlier round may have finished its restore, so the old content is written again each
        // time.
        WriteAll(Dir.File("QV3CBUCH.DAT"), older);
        const int delay = static_cast<int>(seeds() % static_cast<uint32_t>(std::max(1, wholeUs)));
        if (RunAndKill(restore, delay)) ++killed;
        const std::string now = ReadAll(Dir.File("QV3CBUCH.DAT"));
        // Prints just the size, as the contents run to millions of bytes.
        EXPECT_TRUE(now == older || now == set) << "round " << round << ": " << now.size() << " bytes";
    }
    // The autobackup replaces the previous copy only with a whole one.
    WriteAll(Dir.File("QV3CBUCH.BUP"), older);
    WriteAll(Dir.File("QV3CBUCH.DAT"), set);
    // Measured anew, because the delays must be spread over the time of this operation and not
    // over that of the restore.
    wholeUs = MicrosOf([] { (void)AutobackupGroup("QV3CBUCH", true); });
    for (int round = 0; round < 8; ++round) {
        WriteAll(Dir.File("QV3CBUCH.BUP"), older);
        const int delay = static_cast<int>(seeds() % static_cast<uint32_t>(std::max(1, wholeUs)));
        if (RunAndKill([] { (void)AutobackupGroup("QV3CBUCH", true); }, delay)) ++killed;
        const std::string now = ReadAll(Dir.File("QV3CBUCH.BUP"));
        EXPECT_TRUE(now == older || now == set) << "round " << round << ": " << now.size() << " bytes";
    }
    // Counts the kills of both loops together.
    EXPECT_GT(killed, 0);
}

} // namespace
