// Programs that want the same logbook at the same time: the library never waits, a caller waits by
// opening again while the open reports the file in use (32).
#include "tests/logapi/api_fixture.h"

#include <fcntl.h>
#include <map>
#include <random>
#include <sched.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int32_t InUse = 32;
constexpr int AddsPerWriter = 40;
// Bounds the wait for the other writer; each attempt is one open that fails at once.
constexpr int MaxOpenAttempts = 1000000;

struct TAddOutcome {
    int32_t Index;
    int32_t Result;
};

std::string CallOf(int writer, int index) {
    return "W" + std::to_string(writer) + "N" + std::to_string(index);
}

// One writer: for each QSO it waits for the logbook as a caller would, adds, sometimes reads a
// little while it holds the files, and closes. What it reports for each add goes to fd: the first
// failure of open, add and close, or 0.
[[noreturn]] void RunWriter(const std::string& base, int writer, uint32_t seed, int fd) {
    alarm(120); // a writer that hangs ends, and with it the parent's wait
    const TZalixApi& api = Zalix();
    std::mt19937 rng(seed);
    for (int i = 0; i < AddsPerWriter; ++i) {
        TLogbuchHandle h = nullptr;
        int32_t r = InUse;
        for (int attempt = 0; attempt < MaxOpenAttempts && r == InUse; ++attempt) {
            r = api.OpenLogbuch(base.c_str(), 1, &h);
            if (r == InUse) sched_yield();
        }
        if (r == 0) {
            TQSO q = MakeQso(CallOf(writer, i), DateTimeOf(2024, 1, 1 + i % 28, writer, i % 60),
                             "B" + std::to_string(i % 3), uint16_t(230 + writer));
            q.StatColumn = uint8_t(i % 18);
            r = api.AddQSO(h, &q);
            for (int k = int(rng() % 4); k > 0; --k) {
                int32_t n = 1;
                api.GetNumQSOs(h, &n);
                TQsoOut out;
                api.GetQSOByNr(h, ZalixIndexDate, 1 + int32_t(rng() % uint32_t(n > 0 ? n : 1)), out.Fresh());
            }
            int32_t c = api.CloseLogbuch(h);
            if (r == 0) r = c;
        }
        TAddOutcome o{i, r};
        if (write(fd, &o, sizeof o) != sizeof o) _exit(3);
        for (int k = int(rng() % 3); k > 0; --k)
            sched_yield();
    }
    _exit(0);
}

} // namespace

TEST_F(ZalixApiTest, TwoWritersAddingAtOnceReportExactlyWhatWasStored) {
    for (uint32_t seed : {11u, 4711u, 90210u}) {
        SCOPED_TRACE(seed);
        Build();
        std::vector<pid_t> children;
        std::vector<int> pipes;
        for (int writer = 1; writer <= 2; ++writer) {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            std::fflush(nullptr);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(fds[0]);
                for (int other : pipes)
                    close(other);
                RunWriter(Base, writer, seed + uint32_t(writer), fds[1]);
            }
            close(fds[1]);
            children.push_back(child);
            pipes.push_back(fds[0]);
        }
        std::map<std::string, int32_t> reported;
        for (size_t w = 0; w < pipes.size(); ++w) {
            TAddOutcome o;
            while (read(pipes[w], &o, sizeof o) == sizeof o)
                reported[CallOf(int(w) + 1, o.Index)] = o.Result;
            close(pipes[w]);
        }
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
        }
        ASSERT_EQ(reported.size(), size_t(2 * AddsPerWriter));

        Open();
        std::map<std::string, int> stored;
        for (const std::string& call : Calls(ZalixIndexDate))
            ++stored[call];
        int succeeded = 0;
        for (const auto& [call, result] : reported) {
            // Waiting for the other writer is no failure: every open ends up with the logbook.
            EXPECT_EQ(result, 0) << call;
            if (result == 0) {
                ++succeeded;
                EXPECT_EQ(stored[call], 1) << call << " reported as added";
            } else {
                EXPECT_EQ(stored[call], 0) << call << " reported as failed with " << result;
            }
        }
        EXPECT_EQ(Count(), succeeded);
        EXPECT_EQ(Calls(ZalixIndexCall).size(), size_t(succeeded));
        Close();
    }
}

TEST_F(ZalixApiTest, AnyFileOfTheSetHeldElsewhereMeansInUse) {
    Build();
    for (const char* f :
         {"logqsos.dat", "logAllCalls.idx", "log001Date.idx", "log001Date.seq", "log001Call.idx",
          "log001Call.seq", "DOKindex.dat", "DOKdata.dat", "dxccliste.dat", "dxccstats.dat"}) {
        int fd = open((Data + f).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0) << f;
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << f;
        TLogbuchHandle h = nullptr;
        int32_t r = Api.OpenLogbuch(Base.c_str(), 1, &h);
        EXPECT_EQ(r, InUse) << f << " held by another program";
        if (r == 0) Api.CloseLogbuch(h);
        close(fd);
    }
    // None of the refused opens kept a file.
    Open();
    Add(MakeQso("DL1ABC", DateTimeOf(2020, 1, 1)));
    Reopen();
    EXPECT_EQ(Count(), 1);
}
