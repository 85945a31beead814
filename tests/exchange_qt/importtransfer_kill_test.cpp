// A killed import: a child process imports an ADIF file into a new logbook and is killed with SIGKILL
// while the QSOs go into the target (at seeded sizes of the target's data file). Whatever the moment,
// the parent finds every QSO stored before the import as it was, and every logbook opens with indexes
// that hold each of its QSOs and a count that matches them.
#include "exchange/importtransfer.h"

#include "core/responder.h"
#include "engine/isamfile.h"
#include "engine/numkeys.h"
#include "exchange/logbuchfrage.h"
#include "tests/exchange/import_fixture.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Answers as the operator: the file is known, it is this one, into a new logbook, duplicates added.
class TChildResponder final : public TResponder {
public:
    explicit TChildResponder(std::string file) : File(std::move(file)) {}
    int Message(const TMessageRequest& request) override {
        for (size_t i = 0; i < request.Buttons.size(); ++i)
            if (request.Buttons[i] == "&Ja") return static_cast<int>(i);
        return 0;
    }
    int Modal(const TModalRequest& request) override {
        return request.FormName == "TOeffneImport" ? int(iwFileKnown) : int(mrOk);
    }
    bool FileDialog(const TFileDialogRequest&, std::string& fileName) override {
        fileName = File;
        return true;
    }

private:
    std::string File;
};

std::string Tag(const char* name, const std::string& value) {
    return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value;
}

long FileSize(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? static_cast<long>(s.st_size) : -1;
}

void CopyFiles(const std::string& from, const std::string& to) {
    for (const auto& entry : fs::directory_iterator(to))
        fs::remove_all(entry.path());
    for (const auto& entry : fs::directory_iterator(from))
        fs::copy(entry.path(), to + entry.path().filename().string());
}

class TTransferKillTest : public TImportTest {
protected:
    void TearDown() override {
        CloseAll(SelectedQsoFile, CloseSelectedQsoFile);
        TImportTest::TearDown();
    }

    // The import in a child; killed once the target's data file has reached killAt bytes (never when
    // negative). Returns the size the target reached when the child ended by itself.
    long RunChild(long killAt, bool& killed) {
        const std::string target = Dir.File("LB300003.DAT");
        const std::string source = Dir.File("log.adi");
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            static TChildResponder answers(source);
            InstallResponder(&answers);
            ImportDuplicateQuestionHook = [](const std::string&) { return int(daAddAll); };
            // Small write-behind buffers, so that the target grows while the QSOs go in and the
            // kill can meet every stage.
            SetEngineAppendBufferBytes(4096);
            const bool opened = OpenProjectFile();
            if (opened) ProjectFile->ReadFind(1, LongToKey5(1));
            CurrentLogbookNumber = 1;
            const bool done = opened && ImportLogbookIntoTarget(nullptr);
            if (opened) CloseProjectFile();
            _exit(done ? 0 : 2);
        }
        killed = false;
        int status = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            const pid_t ended = waitpid(pid, &status, WNOHANG);
            if (ended == pid) break;
            if (killAt >= 0 && FileSize(target) >= killAt) {
                kill(pid, SIGKILL);
                killed = true;
            } else if (std::chrono::steady_clock::now() > limit) {
                kill(pid, SIGKILL);
                ADD_FAILURE() << "the import did not end";
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        if (!killed) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        return FileSize(target);
    }

    // Fields of every QSO of a logbook by QSO number; -1 in count when it did not open. Checks that
    // every index of the logbook holds each QSO.
    std::map<int32_t, std::string> Logbook(int32_t number, int32_t& count, int32_t& stored) {
        std::map<int32_t, std::string> qsos;
        count = -1;
        ProjectFile->ReadFind(1, LongToKey5(number));
        if (DbShellStatus != 0) return qsos;
        CurrentLogbookNumber = number;
        if (!OpenQsoFile(1, 1)) return qsos;
        // After the open: an open that rebuilds the index counts the QSOs again.
        stored = CurrentProject->Logbook.QsoCount;
        TDbFile* log = QsoFileHandle(1, 1);
        for (uint16_t k = 1; k <= CurrentProject->Logbook.LogKeyCount; ++k) {
            int32_t walked = 0;
            log->ReadFirst(k);
            while (DbShellStatus == 0) {
                ++walked;
                if (k == 1) {
                    std::string call, date, time, name;
                    GetQsoField(1, 2, 1, call);
                    GetQsoField(1, 1, 1, date);
                    GetQsoField(1, 44, 1, time);
                    GetQsoField(1, 19, 1, name);
                    qsos[LogbookQso->QsoNumber] = call + "|" + date + "|" + time + "|" + name;
                }
                log->ReadNext(k);
            }
            DbShellStatus = 0;
            if (k == 1) count = walked;
            EXPECT_EQ(walked, count) << "logbook " << number << ", key " << k;
            EXPECT_EQ(log->KeyCount(k), count) << "logbook " << number << ", key " << k;
        }
        CloseQsoFile(1, 1);
        return qsos;
    }
};

TEST_F(TTransferKillTest, AKilledImportLosesNothingStoredBeforeAndLeavesLogbooksThatOpen) {
    // The current logbook with its QSOs, and the file to import.
    ASSERT_TRUE(OpenQsoFile(1, 1));
    for (int i = 0; i < 40; ++i) {
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, "DL" + std::to_string(i % 9 + 1) + "OWN");
        SetQsoField(1, 1, 1, "0" + std::to_string(1 + i % 9) + ".03.2022");
        SetQsoField(1, 44, 1, "12:" + std::to_string(10 + i) + ":00");
        SetQsoField(1, 19, 1, "Name " + std::to_string(i));
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseQsoFile(1, 1);
    std::mt19937 rng(5);
    std::string adif = "<EOH>\n";
    const int total = 1200;
    for (int i = 0; i < total; ++i) {
        std::string call = "K" + std::to_string(1 + rng() % 9) + char('A' + rng() % 26) +
                           char('A' + rng() % 26) + char('A' + rng() % 26);
        if (i % 20 == 0) call += "/P";
        adif += Tag("CALL", call) +
                Tag("QSO_DATE", "2023" + std::to_string(10 + rng() % 3) + "1" + std::to_string(rng() % 10)) +
                Tag("TIME_ON", "1" + std::to_string(rng() % 10) + "3" + std::to_string(rng() % 10)) +
                Tag("MODE", "CW") + Tag("FREQ", "14.030") + Tag("NAME", "Op" + std::to_string(i)) + "<EOR>\n";
    }
    WriteFile("log.adi", adif);
    int32_t ownCount = 0, ownStored = 0;
    const std::map<int32_t, std::string> own = Logbook(1, ownCount, ownStored);
    ASSERT_EQ(own.size(), 40u);
    CloseAll(ProjectFile, CloseProjectFile);
    TTempDir pristine;
    CopyFiles(Dir.Path(), pristine.Path());

    bool killed = false;
    const long whole = RunChild(-1, killed);
    ASSERT_GT(whole, 0);
    std::mt19937 seeds(20241215);
    int killedWithQsos = 0;
    for (int round = 0; round < 5; ++round) {
        CopyFiles(pristine.Path(), Dir.Path());
        const long at = whole / 10 + static_cast<long>(seeds() % static_cast<uint32_t>(whole * 8 / 10));
        RunChild(at, killed);
        SCOPED_TRACE(testing::Message() << "round " << round << ", killed at " << at << " bytes");
        ASSERT_TRUE(OpenProjectFile());
        int32_t count = 0, stored = 0;
        EXPECT_EQ(Logbook(1, count, stored), own);
        EXPECT_EQ(count, 40);
        EXPECT_EQ(stored, 40);
        std::vector<int32_t> numbers;
        ProjectFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            numbers.push_back(CurrentProject->ProjectNumber);
            ProjectFile->ReadNext(1);
        }
        DbShellStatus = 0;
        for (int32_t number : numbers) {
            if (number == 1) continue;
            const std::map<int32_t, std::string> qsos = Logbook(number, count, stored);
            EXPECT_GE(count, 0) << "logbook " << number << " opens";
            EXPECT_EQ(static_cast<int32_t>(qsos.size()), count);
            if (number == 3 && killed) {
                // Bulk adds write the count once at their end; a kill before it leaves the index to be
                // rebuilt, and that open counts the QSOs.
                EXPECT_EQ(stored, count);
                if (count > 0 && count < total) ++killedWithQsos;
            }
        }
        CloseAll(ProjectFile, CloseProjectFile);
    }
    EXPECT_GT(killedWithQsos, 0) << "no kill came while the QSOs went into the target";
    ASSERT_TRUE(OpenProjectFile());
}

} // namespace
