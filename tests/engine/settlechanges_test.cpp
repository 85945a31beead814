// Changes made with auto-flush off sit in memory (rewritten records' main sections, collected adds,
// index pages) until the file is flushed or closed. Settling them puts them on the disk: a program
// killed right after keeps every one, in every file it had open, while the files stay open.
#include "tests/engine/dbfile_test_util.h"

#include "engine/opstring.h"

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Variable records: number (auto, key 1), call (key 2, unique), the text's length and the text.
constexpr uint16_t Fixed = 24;
constexpr uint16_t Largest = 700;

void NoteKeys(const void* record, uint16_t keyNr, std::string& key) {
    const auto* r = static_cast<const char*>(record);
    int32_t number;
    std::memcpy(&number, r + 4, 4);
    key = keyNr == 1 ? "N" + LongToKey5(number) : std::string(r + 8, strnlen(r + 8, 10));
}

class TSettleChangesTest : public TDbFileTest {
protected:
    TDbFile* OpenNotes(const std::string& name, std::vector<char>& buffer) {
        buffer.assign(Largest, 0);
        TDbFile* f = TDbFile::ConstructInDataDir(name, name, 0, 0, 1, 1, Fixed, 2, buffer.data(), Largest,
                                                 NoteKeys, 32);
        if (f == nullptr) return nullptr;
        Files.push_back(f);
        f->DefineKey(1, 6, false);
        f->DefineKey(2, 10, false);
        f->DefineAutoNumber(1, buffer.data() + 4);
        f->SetAutoFlush(false);
        return f;
    }

    static void Write(TDbFile* f, std::vector<char>& buffer, const std::string& call, const std::string& text,
                      bool add) {
        if (add) {
            f->ClearRecord();
        } else {
            f->ReadFind(2, call);
            if (DbShellStatus != 0) return;
        }
        std::fill(buffer.begin() + 8, buffer.end(), 0);
        std::memcpy(buffer.data() + 8, call.data(), std::min<size_t>(call.size(), 10));
        const auto length = static_cast<uint16_t>(text.size());
        std::memcpy(buffer.data() + 18, &length, 2);
        std::memcpy(buffer.data() + Fixed, text.data(), text.size());
        f->SetVarRecLength(static_cast<uint16_t>(Fixed + text.size()));
        if (add)
            f->AddRecord();
        else
            f->UpdateRecord();
    }

    // Every record as call -> text.
    static std::map<std::string, std::string> ReadAll(TDbFile* f, const std::vector<char>& buffer) {
        std::map<std::string, std::string> all;
        for (f->ReadFirst(2); DbShellStatus == 0; f->ReadNext(2)) {
            uint16_t length;
            std::memcpy(&length, buffer.data() + 18, 2);
            all[std::string(buffer.data() + 8, strnlen(buffer.data() + 8, 10))] =
                std::string(buffer.data() + Fixed, std::min<size_t>(length, Largest - Fixed));
        }
        DbShellStatus = 0;
        return all;
    }

    static std::string Text(int i, int length) { return std::string(static_cast<size_t>(length), 'a' + i % 26); }
};

} // namespace

// Two files changed every way auto-flush off holds back, then settled; the program dies with both
// open. The next open finds each change.
TEST_F(TSettleChangesTest, SettledChangesOfEveryKindSurviveAKillWithTheFilesOpen) {
    std::vector<char> a, b;
    std::map<std::string, std::string> expectedA, expectedB;
    {
        TDbFile* f = OpenNotes("NOTESA", a);
        TDbFile* g = OpenNotes("NOTESB", b);
        for (int i = 0; i < 300; ++i) {
            Write(f, a, "A" + std::to_string(i), Text(i, 20 + i % 200), true);
            Write(g, b, "B" + std::to_string(i), Text(i, 30), true);
        }
        ASSERT_EQ(DbShellStatus, 0);
        Files.clear();
        for (TDbFile* file : {f, g}) {
            file->Destroy();
            delete file;
        }
    }
    struct TChange {
        const char* What;
        int From, To; // the records i of [From, To)
        int Length;   // -1: deleted
        bool Add;
    };
    const TChange changes[] = {
        {"rewritten longer, over several sections", 0, 100, 600, false},
        {"rewritten shorter", 100, 150, 5, false},
        {"rewritten twice", 150, 160, 300, false},
        {"deleted", 160, 170, -1, false},
        {"added", 300, 400, 50, true},
    };
    for (int i = 0; i < 300; ++i) {
        expectedA["A" + std::to_string(i)] = Text(i, 20 + i % 200);
        expectedB["B" + std::to_string(i)] = Text(i, 30);
    }
    for (const TChange& c : changes)
        for (int i = c.From; i < c.To; ++i) {
            if (c.Length < 0) {
                expectedA.erase("A" + std::to_string(i));
                continue;
            }
            expectedA["A" + std::to_string(i)] = Text(i + 1, c.Length);
        }
    for (int i = 0; i < 300; i += 3)
        expectedB["B" + std::to_string(i)] = Text(i + 2, 90);

    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TDbFile* f = OpenNotes("NOTESA", a);
        TDbFile* g = OpenNotes("NOTESB", b);
        for (const TChange& c : changes)
            for (int i = c.From; i < c.To; ++i) {
                const std::string call = "A" + std::to_string(i);
                if (c.Length < 0) {
                    f->ReadFind(2, call);
                    if (DbShellStatus == 0) f->DeleteRecord(DmStay);
                } else {
                    if (std::string(c.What) == "rewritten twice") Write(f, a, call, Text(i, 400), false);
                    Write(f, a, call, Text(i + 1, c.Length), c.Add);
                }
                if (DbShellStatus != 0) _exit(2);
            }
        for (int i = 0; i < 300; i += 3)
            Write(g, b, "B" + std::to_string(i), Text(i + 2, 90), false);
        if (DbShellStatus != 0) _exit(3);
        if (!f->HoldsChanges() || !g->HoldsChanges()) _exit(4);
        bool noRoom = true;
        if (!SettleAllDbFiles(&noRoom) || noRoom) _exit(5);
        if (f->HoldsChanges() || g->HoldsChanges()) _exit(6);
        raise(SIGKILL);
        _exit(7);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);

    TDbFile* f = OpenNotes("NOTESA", a);
    TDbFile* g = OpenNotes("NOTESB", b);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(g, nullptr);
    const auto backA = ReadAll(f, a);
    for (const TChange& c : changes)
        for (int i = c.From; i < c.To; ++i) {
            const std::string call = "A" + std::to_string(i);
            const auto found = backA.find(call);
            if (c.Length < 0)
                EXPECT_EQ(found, backA.end()) << c.What << ": " << call;
            else
                EXPECT_TRUE(found != backA.end() && found->second == expectedA[call]) << c.What << ": " << call;
        }
    EXPECT_EQ(backA, expectedA);
    EXPECT_EQ(ReadAll(g, b), expectedB);
    EXPECT_EQ(f->KeyCount(1), static_cast<int32_t>(expectedA.size()));
    EXPECT_EQ(f->KeyCount(2), static_cast<int32_t>(expectedA.size()));
}

// Nothing held, nothing written: settling an unchanged file does not touch it, and a closed one is not
// opened for it.
TEST_F(TSettleChangesTest, AFileWithoutChangesIsLeftAsItIs) {
    std::vector<char> a;
    TDbFile* f = OpenNotes("NOTESA", a);
    Write(f, a, "A1", "text", true);
    EXPECT_TRUE(f->HoldsChanges());
    f->SettleChanges();
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_FALSE(f->HoldsChanges());
    f->ReadFind(2, "A1");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_FALSE(f->HoldsChanges()) << "a read changes nothing";
    const std::vector<uint8_t> before = ReadFileBytes(Dir.File("NOTESA.DAT"));
    EXPECT_TRUE(SettleAllDbFiles());
    EXPECT_EQ(ReadFileBytes(Dir.File("NOTESA.DAT")), before);
    f->CloseFileBlock();
    f->SettleChanges();
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_FALSE(f->IsOpen());
}

namespace {

// The writes that reach NOTESA.DAT while the hook is set.
int64_t NotesWrites = 0;
void CountNotesWrites(const TOsJournalEntry& entry) {
    if (entry.Change == TOsChange::Write && entry.Path.ends_with("NOTESA.DAT")) ++NotesWrites;
}

} // namespace

// Batches that rewrite every record (as a reconciliation does), the second one taking the slots the
// first let go of: each is settled in a few writes of neighbouring bytes, not one per main section
// and one per chain. Killed after the second, the program keeps every record as last written.
TEST_F(TSettleChangesTest, ABatchOfRewritesIsSettledInAFewWritesAndSurvivesAKill) {
    constexpr int Records = 600;
    std::vector<char> a;
    {
        TDbFile* f = OpenNotes("NOTESA", a);
        for (int i = 0; i < Records; ++i)
            Write(f, a, "A" + std::to_string(i), Text(i, 40 + i % 150), true);
        ASSERT_EQ(DbShellStatus, 0);
        Files.clear();
        f->Destroy();
        delete f;
    }
    const auto length = [](int round, int i) { return (round == 1 ? 300 : 60) + i % 90; };
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TDbFile* f = OpenNotes("NOTESA", a);
        for (int round = 1; round <= 2; ++round) {
            for (int i = 0; i < Records; ++i)
                Write(f, a, "A" + std::to_string(i), Text(i + round, length(round, i)), false);
            if (DbShellStatus != 0) _exit(2);
            NotesWrites = 0;
            OsSetJournalHook(CountNotesWrites);
            const bool settled = SettleAllDbFiles();
            OsSetJournalHook(nullptr);
            if (!settled) _exit(3);
            if (NotesWrites > Records / 10) _exit(10 + round);
        }
        raise(SIGKILL);
        _exit(7);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status)
                                     << " (1x: too many writes in round x)";

    std::map<std::string, std::string> expected;
    for (int i = 0; i < Records; ++i)
        expected["A" + std::to_string(i)] = Text(i + 2, length(2, i));
    TDbFile* f = OpenNotes("NOTESA", a);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f, a), expected);
    EXPECT_EQ(f->KeyCount(2), Records);
}
