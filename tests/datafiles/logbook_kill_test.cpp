// Crash safety of an own-format logbook. A child process changes a logbook of a few thousand QSOs
// and is killed with SIGKILL at a seeded moment; in some rounds a second child opens what the first
// left, so that it dies in the middle of the rebuild its open does. Reopened afterwards through the
// logbook layer (the object layer rebuilds a file that was left open), the logbook must hold every
// change a child saw succeed (a rewrite with auto-flush off once it was flushed or closed; until then
// in its old or a newer state), a change in flight either whole or not at all, no other QSO, and
// indexes that agree with the records. The check holds whatever the moment of the kill, so the
// timing cannot make it flaky; the parent runs no engine while a child lives.
#include "core/fatal.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/numkeys.h"
#include "tests/datafiles/logbook_probe.h"
#include "tests/datafiles/logbuch_fixture.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- QSOs ----

std::string MakeCall(TRandom& r) {
    static const char* const prefixes[] = {"DL", "DK", "DJ", "DF",  "G",  "M0", "F",  "I",  "EA", "K",
                                           "W",  "N",  "JA", "VK",  "ZS", "PY", "LU", "UA", "OH", "SM",
                                           "OZ", "ON", "PA", "HB9", "OE", "SP", "OK", "9A", "S5", "YO"};
    std::string call = r.Of(prefixes);
    if (call.back() < '0' || call.back() > '9') call += static_cast<char>('0' + r.Below(10));
    for (int i = r.Between(1, 3); i > 0; --i)
        call += static_cast<char>('A' + r.Below(26));
    if (r.Chance(6)) call = "EA8/" + call;
    if (r.Chance(6)) call += "/P";
    return call;
}

std::string MakeDate(TRandom& r) {
    return Digits2(r.Between(1, 28)) + "." + Digits2(r.Between(1, 12)) + "." +
           std::to_string(r.Between(1990, 2024));
}

std::string MakeTime(TRandom& r) {
    return Digits2(r.Below(24)) + ":" + Digits2(r.Below(60)) + ":" + Digits2(r.Below(60));
}

// A note of 1..253 characters, mostly short, with Windows-1252 letters among the words.
std::string MakeNote(TRandom& r) {
    static const char* const words[] = {"rig", "dipole", "QSB",       "nice",    "op",         "M\xFCnchen",
                                        "tnx", "fer",    "QSO",       "73",      "gr\xFC\xDF", "pileup",
                                        "via", "bureau", "\xE9t\xE9", "contest", "yagi",       "sked",
                                        "QRM", "vy",     "FB",        "antenna"};
    const int kind = r.Below(10);
    const int length = kind < 4 ? r.Between(1, 30) : kind < 8 ? r.Between(30, 120) : r.Between(120, 253);
    return NoteOfLength(r, words, length);
}

const uint8_t NoteFields[] = {29, 66, 60, 61, 62, 63, 64, 65};

void SetModeAndFrequency(TRandom& r, TQsoFields& f) {
    static const char* const modes[] = {"CW", "SSB", "FM", "RTTY", "FT8", "PSK31", "AM"};
    static const char* const frequencies[] = {"1.830",  "3.550",  "7.020",  "10.120", "14.025", "18.080",
                                              "21.030", "24.900", "28.050", "50.100", "144.300"};
    SetEntry(f, 16, r.Of(modes));
    SetEntry(f, 18, r.Of(frequencies));
}

TQsoFields MakeQso(TRandom& r) {
    static const char* const prefixes[] = {"DL", "G",  "F",  "I",  "EA", "K",
                                           "JA", "VK", "ZS", "PY", "UA", "OH"};
    static const char* const names[] = {"Hans", "J\xFCrgen", "Ann", "Bob", "Jos\xE9", "Kenji", "Olli"};
    static const char* const towns[] = {"Berlin", "K\xF6ln", "Leeds", "Lyon", "Osaka", "Perth", "Turku"};
    TQsoFields f;
    SetEntry(f, 2, MakeCall(r));
    SetEntry(f, 1, MakeDate(r));
    SetEntry(f, 44, MakeTime(r));
    SetModeAndFrequency(r, f);
    if (r.Chance(70)) SetEntry(f, 3, r.Of(prefixes));
    if (r.Chance(40))
        SetEntry(f, 7, std::string(1, static_cast<char>('A' + r.Below(26))) + Digits2(r.Below(60)));
    if (r.Chance(30)) SetEntry(f, 12, "J");
    if (r.Chance(50)) SetEntry(f, 13, "S");
    if (r.Chance(60)) SetEntry(f, 19, r.Of(names));
    if (r.Chance(50)) SetEntry(f, 20, r.Of(towns));
    if (r.Chance(50))
        SetEntry(f, 6,
                 std::string{static_cast<char>('A' + r.Below(18)), static_cast<char>('A' + r.Below(18))} +
                     Digits2(r.Below(100)) + static_cast<char>('A' + r.Below(24)) +
                     static_cast<char>('A' + r.Below(24)));
    if (r.Chance(15)) SetEntry(f, 10, "EU-" + std::to_string(r.Between(100, 199)));
    if (r.Chance(50)) SetEntry(f, 4, std::to_string(r.Between(1, 40)));
    if (r.Chance(20)) SetEntry(f, 36, MakeCall(r));
    if (r.Chance(10)) SetEntry(f, 38, "SPC" + std::to_string(r.Below(1000)));
    if (r.Chance(10)) SetEntry(f, 69, "L" + std::to_string(r.Below(100)));
    if (r.Chance(60)) SetEntry(f, 29, MakeNote(r));
    if (r.Chance(30)) SetEntry(f, 66, MakeNote(r));
    for (uint8_t note = 60; note <= 65; ++note)
        if (r.Chance(10)) SetEntry(f, note, MakeNote(r));
    return f;
}

// A changed QSO: keys change with the call, date, time, mode and marks; the notes make the record
// grow and shrink by many sections.
TQsoFields ChangeQso(TRandom& r, const TQsoFields& old) {
    TQsoFields f = old;
    if (r.Chance(35)) SetEntry(f, 2, MakeCall(r));
    if (r.Chance(30)) SetEntry(f, 1, MakeDate(r));
    if (r.Chance(25)) SetEntry(f, 44, MakeTime(r));
    if (r.Chance(30)) SetModeAndFrequency(r, f);
    if (r.Chance(20)) SetEntry(f, 7, r.Chance(50) ? "Z" + Digits2(r.Below(100)) : "");
    if (r.Chance(25)) SetEntry(f, 12, r.Chance(50) ? "J" : "");
    switch (r.Below(4)) {
    case 0: // one note grows, shrinks or goes
        SetEntry(f, NoteFields[r.Below(8)], r.Chance(75) ? MakeNote(r) : "");
        break;
    case 1: // down to a few sections
        for (uint8_t note : NoteFields)
            SetEntry(f, note, "");
        break;
    case 2: // up to many sections
        for (uint8_t note : NoteFields)
            if (r.Chance(60)) SetEntry(f, note, MakeNote(r));
        break;
    default:
        break;
    }
    if (f == old) SetEntry(f, 20, "QTH" + std::to_string(r.Below(100000)));
    return f;
}

// ---- the lines the child writes ----

std::string Hex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& s) {
    auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string out;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out += static_cast<char>(value(s[i]) << 4 | value(s[i + 1]));
    return out;
}

// "2:444c31,1:..." or "-" for none.
std::string Encode(const TQsoFields& fields) {
    std::string out;
    for (const auto& [field, text] : fields)
        out += (out.empty() ? "" : ",") + std::to_string(field) + ":" + Hex(text);
    return out.empty() ? "-" : out;
}

TQsoFields Decode(const std::string& s) {
    TQsoFields fields;
    if (s == "-") return fields;
    std::istringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t colon = item.find(':');
        fields.emplace_back(static_cast<uint8_t>(std::stoi(item.substr(0, colon))),
                            Unhex(item.substr(colon + 1)));
    }
    return fields;
}

std::string ShowText(const std::optional<std::string>& text) {
    if (!text) return "(no entry)";
    return "'" + Printable(*text) + "' (" + std::to_string(text->size()) + " bytes)";
}

// Which fields differ between what was acknowledged and what was found.
std::string Difference(const TQsoFields& want, const TQsoFields& got) {
    std::string out;
    for (const TEntryDifference& d : DifferingEntries(want, got))
        out += "\n      field " + std::to_string(d.Field) + ": expected " + ShowText(d.Want) + ", found " +
               ShowText(d.Got);
    return out.empty() ? "\n      the entries are stored in another order" : out;
}

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(5);
        done += static_cast<size_t>(n);
    }
}

void WriteLine(int fd, const std::string& line) {
    WriteAll(fd, line + "\n");
}

// In the child a box cannot be answered: it goes down the pipe as a finding.
class TPipeResponder final : public TResponder {
public:
    explicit TPipeResponder(int fd) : Fd(fd) {}
    int Message(const TMessageRequest& request) override {
        WriteLine(Fd, "modal " + Printable(request.Text, 200));
        return -1;
    }
    int Modal(const TModalRequest& request) override {
        WriteLine(Fd, "modal " + request.FormName);
        return mrCancel;
    }
    bool FileDialog(const TFileDialogRequest& request, std::string&) override {
        WriteLine(Fd, "modal file dialog " + request.Title);
        return false;
    }

private:
    int Fd;
};

// ---- the logbook in a process ----

void CloseLogbook() {
    while (LogbookFile != nullptr)
        CloseLogbookQsoFile();
    while (ProjectFile != nullptr)
        CloseProjectFile();
    if (DbEngineRunning()) StopFileManager();
}

int32_t AddQsoRecord(const TQsoFields& fields) {
    LogbookFile->ClearRecord();
    FillRecord(*LogbookQso, fields);
    LogbookFile->SetVarRecLength(QsoRecordLength(*LogbookQso));
    LogbookFile->AddRecord();
    return DbShellStatus == 0 ? LogbookQso->QsoNumber : -1;
}

bool UpdateQsoRecord(int32_t number, const TQsoFields& fields) {
    LogbookFile->ReadFind(1, LongToKey5(number));
    if (DbShellStatus != 0 || LogbookQso->QsoNumber != number) return false;
    FillRecord(*LogbookQso, fields);
    LogbookFile->SetVarRecLength(QsoRecordLength(*LogbookQso));
    LogbookFile->UpdateRecord();
    return DbShellStatus == 0;
}

bool DeleteQsoRecord(int32_t number) {
    LogbookFile->ReadFind(1, LongToKey5(number));
    if (DbShellStatus != 0 || LogbookQso->QsoNumber != number) return false;
    LogbookFile->DeleteRecord(DmStay);
    return DbShellStatus == 0;
}

// One child's run.
struct TChildRun {
    uint32_t Seed = 0;
    bool AutoFlush = false;
    // The kill comes this long after the child has the logbook open, or, with FromStart, after the
    // fork, so that it may fall into the open and the rebuild the open does.
    int DelayMs = 0;
    bool FromStart = false;
    // Instead of a kill the child is given this long to finish its list (0: it is killed).
    int FinishWithinMs = 0;
    int Ops = 400;
    // After its last operation the child closes the logbook, or leaves it open as a crash would.
    bool CloseAtEnd = true;
};

// The child: changes the logbook and reports each step; ends only when killed or after its list.
[[noreturn]] void RunChild(int fd, const TChildRun& run, const TQsoLog& log) {
    TPipeResponder responder(fd);
    InstallResponder(&responder);
    SetProgramTerminator([fd](int code) {
        WriteLine(fd, "terminated " + std::to_string(code));
        _exit(4);
    });
    auto fail = [fd](const std::string& what) {
        WriteLine(fd, "failed " + what + " (status " + std::to_string(DbShellStatus) + ")");
        _exit(2);
    };
    if (!OpenLogbook()) fail("to open the logbook");
    LogbookFile->SetAutoFlush(run.AutoFlush);
    WriteLine(fd, "ready");
    // Copying the whole log would touch most of the parent's pages; the changes are kept beside it.
    std::map<int32_t, TQsoFields> changed;
    auto current = [&](int32_t number) -> const TQsoFields& {
        auto it = changed.find(number);
        return it != changed.end() ? it->second : log.at(number);
    };
    std::vector<int32_t> numbers;
    numbers.reserve(log.size() + static_cast<size_t>(run.Ops));
    for (const auto& qso : log)
        numbers.push_back(qso.first);
    TRandom r(run.Seed);
    for (int op = 0; op < run.Ops; ++op) {
        const int kind = numbers.empty() ? 0 : r.Below(100);
        if (kind < 35) {
            const TQsoFields fields = MakeQso(r);
            WriteLine(fd, "begin add " + Encode(fields));
            const int32_t number = AddQsoRecord(fields);
            if (number < 0) fail("to add a QSO");
            changed[number] = fields;
            numbers.push_back(number);
            WriteLine(fd, "added " + std::to_string(number) + " " + Encode(fields));
        } else if (kind < 80) {
            const int32_t number = numbers[static_cast<size_t>(r.Below(static_cast<int>(numbers.size())))];
            const TQsoFields fields = ChangeQso(r, current(number));
            WriteLine(fd, "begin update " + std::to_string(number) + " " + Encode(fields));
            if (!UpdateQsoRecord(number, fields)) fail("to update QSO " + std::to_string(number));
            changed[number] = fields;
            WriteLine(fd, "updated " + std::to_string(number) + " " + Encode(fields));
        } else {
            const size_t at = static_cast<size_t>(r.Below(static_cast<int>(numbers.size())));
            const int32_t number = numbers[at];
            WriteLine(fd, "begin delete " + std::to_string(number));
            if (!DeleteQsoRecord(number)) fail("to delete QSO " + std::to_string(number));
            changed.erase(number);
            numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(at));
            WriteLine(fd, "deleted " + std::to_string(number));
        }
    }
    if (run.CloseAtEnd) CloseLogbook();
    WriteLine(fd, "end");
    _exit(0);
}

// ---- what the parent expects ----

using TState = std::optional<TQsoFields>; // nullopt: no such QSO

// What the logbook may hold after the children's runs: the states each QSO may be in (one, or more
// where a change was in flight when a child died) and the adds whose QSO may or may not exist.
struct TExpectation {
    std::map<int32_t, std::vector<TState>> Qsos;
    std::vector<TQsoFields> PendingAdds;
    // The QSOs a child changed or was changing.
    std::set<int32_t> Touched;
    // One line per child: how it ended and what it left in flight.
    std::vector<std::string> Runs;
    std::vector<std::string> Problems;
};

// The QSOs whose state is certain: what a later child may change.
TQsoLog CertainQsos(const TExpectation& e) {
    TQsoLog log;
    for (const auto& [number, states] : e.Qsos)
        if (states.size() == 1 && states[0]) log[number] = *states[0];
    return log;
}

struct TInFlight {
    char Kind = 0; // 'a', 'u', 'd'
    int32_t Number = 0;
};

std::string Describe(const std::optional<TInFlight>& op) {
    if (!op) return "nothing";
    if (op->Kind == 'a') return "an add";
    return (op->Kind == 'u' ? "the update of QSO " : "the delete of QSO ") + std::to_string(op->Number);
}

struct TLineReader {
    std::optional<TInFlight> InFlight;
    int Acknowledged = 0;
    bool Ready = false;
    bool Finished = false;
    // Auto-flush off: a rewritten QSO is written by the next flush or close, so until the child has
    // closed the logbook it may be in any state it had since the open. Adds and deletes are written
    // at once.
    bool Unflushed = false;
    bool ClosesAtEnd = true;
    std::set<int32_t> HeldUpdates;
};

void ApplyLine(const std::string& line, TLineReader& reader, TExpectation& e) {
    std::istringstream in(line);
    std::string word, kind, fields;
    int32_t number = 0;
    in >> word;
    if (word == "begin") {
        in >> kind;
        TInFlight op{kind[0], 0};
        if (op.Kind != 'a') in >> op.Number;
        in >> fields;
        // From here on the QSO may also be in its new state.
        if (op.Kind == 'a')
            e.PendingAdds.push_back(Decode(fields));
        else
            e.Qsos[op.Number].push_back(op.Kind == 'u' ? TState(Decode(fields)) : TState());
        e.Touched.insert(op.Number);
        reader.InFlight = op;
        return;
    }
    if (word == "added" || word == "updated" || word == "deleted") {
        in >> number >> fields;
        const char done = word[0];
        if (!reader.InFlight || reader.InFlight->Kind != done ||
            (done != 'a' && reader.InFlight->Number != number))
            e.Problems.push_back("child: " + word + " " + std::to_string(number) + " without its begin");
        if (done == 'a' && !e.PendingAdds.empty()) e.PendingAdds.pop_back();
        if (done == 'd') {
            e.Qsos.erase(number);
            reader.HeldUpdates.erase(number);
        } else if (done == 'u' && reader.Unflushed) {
            // Its begin added the new state beside the earlier ones.
            reader.HeldUpdates.insert(number);
        } else {
            e.Qsos[number] = {Decode(fields)};
        }
        e.Touched.insert(number);
        reader.InFlight.reset();
        ++reader.Acknowledged;
        return;
    }
    if (word == "ready") {
        reader.Ready = true;
        return;
    }
    if (word == "end") {
        reader.Finished = true;
        // The close wrote what was held: the latest state only.
        if (reader.ClosesAtEnd)
            for (int32_t held : reader.HeldUpdates)
                if (auto it = e.Qsos.find(held); it != e.Qsos.end()) it->second = {it->second.back()};
        return;
    }
    e.Problems.push_back("child: " + Printable(line, 300));
}

// Forks a child on the logbook, kills it at its moment (unless it ended first) and takes its lines
// into the expectation.
void RunChildProcess(const TChildRun& run, const TQsoLog& log, TExpectation& e) {
    const std::string name = "child " + std::to_string(e.Runs.size() + 1);
    int fds[2];
    if (pipe(fds) != 0) {
        e.Problems.push_back("no pipe");
        return;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        e.Problems.push_back("no fork");
        return;
    }
    if (pid == 0) {
        close(fds[0]);
        RunChild(fds[1], run, log);
    }
    close(fds[1]);
    using TClock = std::chrono::steady_clock;
    const bool untilFinished = run.FinishWithinMs > 0;
    // Before the child has the logbook open, a generous bound.
    int firstWaitMs = 30000;
    if (untilFinished)
        firstWaitMs = run.FinishWithinMs;
    else if (run.FromStart)
        firstWaitMs = run.DelayMs;
    auto deadline = TClock::now() + std::chrono::milliseconds(firstWaitMs);
    bool ready = false;
    std::string received;
    char chunk[65536];
    bool eof = false;
    // Drain the pipe until the moment of the kill, so that the child never waits on a full pipe.
    while (!eof) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
        if (left <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int polled = poll(&p, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) eof = true;
        if (n > 0) received.append(chunk, static_cast<size_t>(n));
        if (!ready && received.find("ready\n") != std::string::npos) {
            ready = true;
            if (!untilFinished && !run.FromStart)
                deadline = TClock::now() + std::chrono::milliseconds(run.DelayMs);
        }
    }
    kill(pid, SIGKILL);
    // The child is dead or dying and the parent holds no write end: the reads end.
    while (!eof) {
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) eof = true;
        if (n > 0) received.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only complete lines count: a line cut by the kill was never seen by anyone.
    TLineReader reader;
    reader.Unflushed = !run.AutoFlush;
    reader.ClosesAtEnd = run.CloseAtEnd;
    size_t pos = 0;
    for (size_t nl = received.find('\n'); nl != std::string::npos; nl = received.find('\n', pos)) {
        ApplyLine(received.substr(pos, nl - pos), reader, e);
        pos = nl + 1;
    }
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && reader.Finished;
    std::string moment = "not killed";
    if (!untilFinished)
        moment = "killed " + std::to_string(run.DelayMs) + " ms after " +
                 (run.FromStart ? "its start" : "the open");
    e.Runs.push_back(name + " (seed " + std::to_string(run.Seed) + ", auto flush " +
                     (run.AutoFlush ? "on" : "off") + ", " + moment + ") " +
                     (killed ? "was killed" : "ended") +
                     (reader.Ready ? "" : " before it had the logbook open") + " after " +
                     std::to_string(reader.Acknowledged) + " acknowledged changes with " +
                     Describe(reader.InFlight) + " in flight");
    if (!killed && !finished) {
        e.Problems.push_back(name + " ended by itself: " +
                             (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                                : "signal " + std::to_string(WTERMSIG(status))));
    }
    if (!untilFinished && !run.FromStart && !ready)
        e.Problems.push_back(name + " did not get the logbook open within 30 s");
    if (untilFinished && !finished) e.Problems.push_back(name + " did not finish its operations");
}

// ---- the check after recovery ----

// The QSOs found against the states the children left possible.
void CheckQsos(const TExpectation& e, const TQsoLog& found, std::vector<std::string>& problems) {
    const size_t before = problems.size();
    size_t missing = 0;
    for (const auto& [number, states] : e.Qsos) {
        auto it = found.find(number);
        const TState got = it != found.end() ? TState(it->second) : TState();
        if (std::find(states.begin(), states.end(), got) != states.end()) continue;
        if (!got) ++missing;
        if (states.size() == 1) {
            problems.push_back(Qso(number) +
                               (got ? " differs from what was acknowledged:" + Difference(*states[0], *got)
                                    : " was acknowledged but is missing"));
            continue;
        }
        std::string text =
            Qso(number) + ", being changed when a child died, is in none of its possible states";
        if (!got) {
            text += ": it is missing";
        } else {
            for (const TState& state : states)
                if (state) text += "\n    against one of them:" + Difference(*state, *got);
        }
        problems.push_back(text);
    }
    std::vector<bool> used(e.PendingAdds.size(), false);
    for (const auto& [number, fields] : found) {
        if (e.Qsos.count(number) != 0) continue;
        bool matched = false;
        for (size_t i = 0; i < e.PendingAdds.size() && !matched; ++i) {
            if (used[i] || e.PendingAdds[i] != fields) continue;
            used[i] = true;
            matched = true;
        }
        if (matched) continue;
        std::string text = Qso(number) + " exists but was never acknowledged";
        if (!e.PendingAdds.empty())
            text += "; against the add in flight:" + Difference(e.PendingAdds.back(), fields);
        problems.push_back(text);
    }
    if (missing > 1) {
        const auto at = problems.begin() + static_cast<std::ptrdiff_t>(before);
        problems.insert(at, std::to_string(missing) + " QSOs are missing; the logbook holds " +
                                std::to_string(found.size()) + " QSOs");
    }
}

// Reads the reopened logbook into `found` (and the references of key 1 into `refs`) and reports every
// way it disagrees with what the children left possible.
void CheckLogbook(const TExpectation& e, TQsoLog& found, std::set<int32_t>& refs,
                  std::vector<std::string>& problems) {
    found.clear();
    refs.clear();
    const size_t limit = 4 * (e.Qsos.size() + 1000);
    std::vector<std::vector<TKeyEntry>> keys(OwnKeys + 1);
    for (uint16_t k = 1; k <= OwnKeys; ++k)
        keys[k] = WalkKey(k, limit);

    // Every record by key 1, with the keys the object layer builds for it: for the QSOs a child
    // touched and every eighth other one (a rebuild's fault shows in all of them).
    std::map<int32_t, int32_t> numberOfRef;
    std::map<int32_t, std::vector<std::string>> built; // ref -> keys 0..30
    for (size_t i = 0; i < keys[1].size(); ++i) {
        const TKeyEntry& entry = keys[1][i];
        std::memset(LogbookQso, 0, QsoBufferSize);
        LogbookFile->ReadByRef(entry.Ref);
        if (DbShellStatus != 0) {
            problems.push_back("key 1 lists ref " + std::to_string(entry.Ref) +
                               ", which cannot be read (status " + std::to_string(DbShellStatus) + ")");
            DbShellStatus = 0;
            continue;
        }
        const int32_t number = LogbookQso->QsoNumber;
        TQsoFields fields;
        if (!ParseRecord(*LogbookQso, fields))
            problems.push_back(Qso(number) + " (ref " + std::to_string(entry.Ref) + ") has damaged entries");
        if (found.count(number) != 0) problems.push_back(Qso(number) + " is stored twice");
        found[number] = fields;
        numberOfRef[entry.Ref] = number;
        if (i % 8 != 0 && e.Touched.count(number) == 0 && e.Qsos.count(number) != 0) continue;
        std::vector<std::string>& keysOfRecord = built[entry.Ref];
        keysOfRecord.resize(OwnKeys + 1);
        for (uint16_t k = 1; k <= OwnKeys; ++k)
            LogbookFile->BuildKey(k, keysOfRecord[k]);
    }
    CheckQsos(e, found, problems);

    // Every index lists exactly the records of key 1, in order, under the keys the records give.
    for (const TKeyEntry& entry : keys[1])
        if (!refs.insert(entry.Ref).second)
            problems.push_back("key 1 lists ref " + std::to_string(entry.Ref) + " twice");
    const std::vector<int32_t> wanted(refs.begin(), refs.end());
    auto describe = [&](int32_t ref) {
        auto it = numberOfRef.find(ref);
        return "ref " + std::to_string(ref) + (it != numberOfRef.end() ? " (" + Qso(it->second) + ")" : "");
    };
    for (uint16_t k = 1; k <= OwnKeys; ++k) {
        const std::string key = "key " + std::to_string(k) + ": ";
        std::vector<std::string> keyProblems;
        std::vector<int32_t> listed;
        listed.reserve(keys[k].size());
        for (size_t i = 0; i < keys[k].size(); ++i) {
            const TKeyEntry& entry = keys[k][i];
            listed.push_back(entry.Ref);
            if (i > 0 && entry.Key < keys[k][i - 1].Key)
                keyProblems.push_back(key + "entry " + std::to_string(i) + " '" + Printable(entry.Key) +
                                      "' sorts before the previous '" + Printable(keys[k][i - 1].Key) + "'");
            auto b = built.find(entry.Ref);
            if (b != built.end() && b->second[k] != entry.Key)
                keyProblems.push_back(key + describe(entry.Ref) + " is listed under '" +
                                      Printable(entry.Key) + "' but the record gives '" +
                                      Printable(b->second[k]) + "'");
        }
        std::sort(listed.begin(), listed.end());
        std::vector<int32_t> lacking, extra;
        std::set_difference(wanted.begin(), wanted.end(), listed.begin(), listed.end(),
                            std::back_inserter(lacking));
        std::set_difference(listed.begin(), listed.end(), wanted.begin(), wanted.end(),
                            std::back_inserter(extra));
        for (int32_t ref : lacking)
            keyProblems.push_back(key + "lacks " + describe(ref));
        for (int32_t ref : extra)
            keyProblems.push_back(
                key + (refs.count(ref) != 0 ? "lists " + describe(ref) + " more than once"
                                            : "lists ref " + std::to_string(ref) + ", which key 1 does not"));
        // A systematic fault shows in every record; a few lines say enough.
        for (size_t i = 0; i < keyProblems.size() && i < 3; ++i)
            problems.push_back(keyProblems[i]);
        if (keyProblems.size() > 3)
            problems.push_back(key + std::to_string(keyProblems.size() - 3) + " more such disagreements (" +
                               std::to_string(keyProblems.size()) + " of " + std::to_string(keys[k].size()) +
                               " entries)");
    }
}

// The data file holds no record that key 1 does not list (the next rebuild would bring it back), and
// no copy of an interrupted rebuild is left beside it (the next rebuild would refuse to run).
void CheckFiles(const TTempDir& dir, const std::set<int32_t>& refs, std::vector<std::string>& problems) {
    for (const auto& [slot, number] : RecordStarts(dir.File(std::string(LogbookName) + ".DAT"))) {
        if (refs.count(slot) == 0)
            problems.push_back("slot " + std::to_string(slot) + " starts a record of " + Qso(number) +
                               " that no index lists");
    }
    for (const char* extension : {".SAV", ".ALT"}) {
        const std::string name = std::string(LogbookName) + extension;
        if (std::ifstream(dir.File(name)).good()) problems.push_back(name + " is left beside the logbook");
    }
}

// The logbook's files with their sizes, to go with a failure.
std::string LogbookFiles(const TTempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(LogbookName, 0) == 0)
            names.push_back(name + " (" + std::to_string(entry.file_size()) + " bytes)");
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

struct TRound {
    int Number = 0;
    // One child, or two: the second one opens what the first left and may die in that open.
    std::vector<TChildRun> Children;
};

class TLogbookKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataDirectory = Dir.Path();
        ProgLanguage = 1;
        LogbookCallListFieldHook = nullptr;
        LogbookCallListFieldPutHook = nullptr;
        LogbookLocatorDistanceHook = nullptr;
        SetProgramTerminator([this](int code) { Ends.push_back(code); });
    }

    void TearDown() override {
        CloseLogbook();
        SetProgramTerminator(nullptr);
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        DataDirectory.clear();
    }

    // Project 1 and its logbook with `count` QSOs; closed again afterwards.
    void BuildLogbook(uint32_t seed, int count) {
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(OpenProjectFile());
        NewOwnProjectRecord();
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_EQ(CurrentProject->ProjectNumber, 1);
        CurrentLogbookNumber = 1;
        ASSERT_TRUE(OpenLogbookQsoFile());
        TRandom r(seed);
        for (int i = 0; i < count; ++i) {
            const TQsoFields fields = MakeQso(r);
            const int32_t number = AddQsoRecord(fields);
            ASSERT_GT(number, 0);
            Log[number] = fields;
        }
        CloseLogbook();
    }

    // One round: the children's runs, the reopened logbook and its check. False when the logbook
    // could not be reopened, which ends the run.
    bool RunAndCheck(const TRound& round) {
        TExpectation e;
        for (const auto& [number, fields] : Log)
            e.Qsos[number] = {fields};
        for (size_t c = 0; c < round.Children.size(); ++c) {
            if (c == 0) {
                RunChildProcess(round.Children[c], Log, e);
            } else {
                const TQsoLog certain = CertainQsos(e);
                RunChildProcess(round.Children[c], certain, e);
            }
        }
        std::vector<std::string> problems = e.Problems;
        TQsoLog found;
        bool reopened = OpenLogbook();
        if (!reopened) {
            problems.push_back("the logbook could not be reopened (status " + std::to_string(DbShellStatus) +
                               ")");
        } else {
            std::set<int32_t> refs;
            CheckLogbook(e, found, refs, problems);
            CloseLogbook();
            // What is wrong with the files goes first: it tends to explain the rest.
            std::vector<std::string> fileProblems;
            CheckFiles(Dir, refs, fileProblems);
            problems.insert(problems.begin() + static_cast<std::ptrdiff_t>(e.Problems.size()),
                            fileProblems.begin(), fileProblems.end());
        }
        CloseLogbook();
        if (!Ends.empty()) {
            problems.push_back("a severe database error ended the program (code " +
                               std::to_string(Ends.front()) + ")");
            Ends.clear();
            reopened = false;
        }
        if (!problems.empty()) {
            std::string text;
            for (const std::string& run : e.Runs)
                text += "\n  " + run;
            const size_t shown = std::min<size_t>(problems.size(), 25);
            for (size_t i = 0; i < shown; ++i)
                text += "\n  " + problems[i];
            if (problems.size() > shown)
                text += "\n  ... and " + std::to_string(problems.size() - shown) + " more";
            text += "\n  files: " + LogbookFiles(Dir);
            ADD_FAILURE() << "round " << round.Number << ":" << text;
        }
        // The next round starts from what is there, so that one loss is reported once.
        if (reopened) Log = found;
        return reopened;
    }

    TTempDir Dir;
    TScriptedResponder Responder;
    std::vector<int> Ends;
    TQsoLog Log;
};

TEST_F(TLogbookKillTest, EveryAcknowledgedChangeSurvivesAKill) {
    BuildLogbook(20240611, 2000);
    ASSERT_FALSE(HasFailure());
    TRandom r(0x5EED4B11);
    for (int i = 1; i <= 21; ++i) {
        TRound round;
        round.Number = i;
        TChildRun run;
        run.Seed = 1000u + static_cast<uint32_t>(i) * 7919u;
        run.AutoFlush = r.Chance(40);
        // A flushed change waits for the disk, so those runs get longer; some kills come early,
        // while the first change still loads the index pages.
        if (run.AutoFlush)
            run.DelayMs = r.Between(20, 250);
        else
            run.DelayMs = r.Chance(25) ? r.Between(1, 25) : r.Between(25, 100);
        if (i % 3 == 0) {
            // The first child leaves the logbook open; the second one rebuilds it when it opens it
            // and is killed at any moment from its start on, often in the middle of that rebuild.
            run.AutoFlush = false;
            round.Children.push_back(run);
            run.Seed += 1;
            run.AutoFlush = r.Chance(50);
            run.FromStart = true;
            run.DelayMs = r.Between(5, 900);
        }
        round.Children.push_back(run);
        if (!RunAndCheck(round)) return;
    }
}

// With the kill out of the way the same check must hold exactly: the child finishes its list, once
// closing the logbook and once leaving it open, so that the reopen rebuilds it (where the rewrites of
// auto-flush off, never flushed, may be lost).
TEST_F(TLogbookKillTest, ChangesOfAChildThatFinishesAreAllThere) {
    BuildLogbook(77, 400);
    ASSERT_FALSE(HasFailure());
    for (int i = 1; i <= 3; ++i) {
        TRound round;
        round.Number = i;
        TChildRun run;
        run.Seed = 31u * static_cast<uint32_t>(i);
        run.AutoFlush = i == 2;
        run.FinishWithinMs = 60000;
        run.Ops = 60;
        run.CloseAtEnd = i != 3;
        round.Children.push_back(run);
        if (!RunAndCheck(round)) return;
    }
}

} // namespace
