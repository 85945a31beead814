// What a killed writer, a half-done rebuild or a damaged or stale index leave behind: the next open
// finds every record that was stored, whole, and indexes that agree with the data file.
#include "tests/engine/dbfile_test_util.h"

#include "engine/isamformat.h"
#include "engine/opstring.h"

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Variable records of 40 to 600 bytes in sections of 30: number, name (key 2, duplicates), call
// (key 3, unique), the length of a text and the text.
constexpr uint16_t VarSection = 30;
constexpr uint16_t VarBuffer = 640;
constexpr int VarHead = 40;

void VarKeys(const void* record, uint16_t keyNr, std::string& key) {
    const auto* r = static_cast<const uint8_t*>(record);
    int32_t number;
    std::memcpy(&number, r + 4, 4);
    switch (keyNr) {
    case 1:
        key = "V" + LongToKey5(number);
        break;
    case 2:
        key = std::string(reinterpret_cast<const char*>(r) + 8, 20);
        break;
    case 3:
        key = std::string(reinterpret_cast<const char*>(r) + 28, strnlen(reinterpret_cast<const char*>(r) + 28, 10));
        break;
    default:
        break;
    }
}

struct TVarRec {
    std::string Call;
    std::string Name;
    std::string Text;
    bool operator==(const TVarRec& o) const { return Call == o.Call && Name == o.Name && Text == o.Text; }
};

std::ostream& operator<<(std::ostream& os, const TVarRec& r) {
    return os << r.Call << "/" << r.Name << "/" << r.Text.size() << " bytes";
}

class TCrashSafetyTest : public TDbFileTest {
protected:
    TDbFile* OpenVar(bool autoFlush = false) {
        Buf.assign(VarBuffer, 0);
        TDbFile* f = TDbFile::ConstructInDataDir("VARFILE", "VARFILE", 0, 0, 1, 1, VarSection, 3, Buf.data(),
                                                 VarBuffer, VarKeys, 32);
        if (f == nullptr) return nullptr;
        Files.push_back(f);
        f->DefineKey(1, 6, false);
        f->DefineKey(2, 20, true);
        f->DefineKey(3, 10, false);
        f->DefineAutoNumber(1, Buf.data() + 4);
        f->SetAutoFlush(autoFlush);
        f->SetProgressHandler([this](const std::string&, uint8_t stage, int32_t, int32_t, int32_t, const void*,
                                     uint16_t) {
            if (stage == 0) ++Rebuilds;
        });
        return f;
    }

    void Close(TDbFile* f) {
        f->Destroy();
        Forget(f);
        delete f;
    }

    void Put(const TVarRec& r) {
        int32_t number;
        std::memcpy(&number, Buf.data() + 4, 4);
        std::fill(Buf.begin(), Buf.end(), 0);
        std::memcpy(Buf.data() + 4, &number, 4);
        std::string name = PadStr(r.Name, 20);
        std::memcpy(Buf.data() + 8, name.data(), 20);
        std::memcpy(Buf.data() + 28, r.Call.data(), std::min<size_t>(r.Call.size(), 10));
        auto n = static_cast<uint16_t>(r.Text.size());
        std::memcpy(Buf.data() + 38, &n, 2);
        std::memcpy(Buf.data() + VarHead, r.Text.data(), n);
    }

    TVarRec Get() const {
        TVarRec r;
        r.Name = TrimWhite(std::string(reinterpret_cast<const char*>(Buf.data()) + 8, 20));
        r.Call = std::string(reinterpret_cast<const char*>(Buf.data()) + 28,
                             strnlen(reinterpret_cast<const char*>(Buf.data()) + 28, 10));
        uint16_t n;
        std::memcpy(&n, Buf.data() + 38, 2);
        r.Text.assign(reinterpret_cast<const char*>(Buf.data()) + VarHead, std::min<int>(n, VarBuffer - VarHead));
        return r;
    }

    void Add(TDbFile* f, const TVarRec& r) {
        f->ClearRecord();
        Put(r);
        f->SetVarRecLength(static_cast<uint16_t>(VarHead + r.Text.size()));
        f->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << r;
    }

    void Update(TDbFile* f, const std::string& call, const TVarRec& r) {
        f->ReadFind(3, call);
        ASSERT_EQ(DbShellStatus, 0) << call;
        Put(r);
        f->SetVarRecLength(static_cast<uint16_t>(VarHead + r.Text.size()));
        f->UpdateRecord();
    }

    static TVarRec Sample(int i, int textLength) {
        std::string text;
        for (int k = 0; k < textLength; ++k)
            text += static_cast<char>('a' + (i * 7 + k) % 26);
        return {"DL" + std::to_string(100 + i), i % 3 == 0 ? "Meier" : "Name" + std::to_string(i), text};
    }

    // Every record, found by its call, and every key walk giving the same records in key order.
    std::map<std::string, TVarRec> ReadAll(TDbFile* f) {
        std::map<std::string, TVarRec> all;
        std::vector<int32_t> refs1;
        for (f->ReadFirst(1); DbShellStatus == 0; f->ReadNext(1)) {
            TVarRec r = Get();
            EXPECT_TRUE(all.emplace(r.Call, r).second) << "twice: " << r;
            refs1.push_back(f->CurrentRef());
        }
        ResetDbStatus();
        DbErrorHandler()->ClearEntries();
        DbShellStatus = 0;
        std::sort(refs1.begin(), refs1.end());
        for (uint16_t k = 2; k <= 3; ++k) {
            std::vector<int32_t> refs;
            std::string previous;
            for (f->ReadFirst(k); DbShellStatus == 0; f->ReadNext(k)) {
                refs.push_back(f->CurrentRef());
                std::string key;
                f->BuildKey(k, key);
                EXPECT_LE(previous, key) << "key " << k;
                previous = key;
            }
            ResetDbStatus();
            DbErrorHandler()->ClearEntries();
            DbShellStatus = 0;
            std::sort(refs.begin(), refs.end());
            EXPECT_EQ(refs, refs1) << "the walk by key " << k << " differs from key 1";
        }
        return all;
    }

    // Runs body in a child process that the fault hook kills at the n-th call of the given kinds.
    // Gives false once the body ran to its end before the n-th call came.
    bool RunKilledAt(int n, const std::vector<TOsCall>& kinds, const std::function<void()>& body) {
        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            int seen = 0;
            OsSetFaultHook([&](TOsCall call, int32_t, const std::string&) -> uint32_t {
                if (std::find(kinds.begin(), kinds.end(), call) != kinds.end() && ++seen == n) raise(SIGKILL);
                return 0;
            });
            body();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status);
    }

    void Restore(const std::map<std::string, std::vector<uint8_t>>& files) {
        for (const char* ext : {"DAT", "IX", "SAV", "NEW", "MSG", "DIA"})
            OsDeleteFile(Dir.File(std::string("VARFILE.") + ext));
        for (const auto& [name, bytes] : files)
            WriteFileBytes(Dir.File(name), bytes);
    }

    std::map<std::string, std::vector<uint8_t>> Snapshot() {
        return {{"VARFILE.DAT", ReadFileBytes(Dir.File("VARFILE.DAT"))},
                {"VARFILE.IX", ReadFileBytes(Dir.File("VARFILE.IX"))}};
    }

    // A file of 12 records of 0 to 500 text bytes, closed.
    std::map<std::string, TVarRec> MakeFile() {
        std::map<std::string, TVarRec> expected;
        TDbFile* f = OpenVar();
        for (int i = 0; i < 12; ++i) {
            TVarRec r = Sample(i, (i * 97) % 500);
            Add(f, r);
            expected[r.Call] = r;
        }
        Close(f);
        return expected;
    }

    std::vector<uint8_t> Buf;
    int Rebuilds = 0;
};

// An update killed at any one of its writes: the record reads back old or new, whole, and the rest
// as it was; with and without the flush after every change, growing and shrinking across sections.
TEST_F(TCrashSafetyTest, UpdateKilledAtAnyWriteLeavesOldOrNewRecordWhole) {
    std::map<std::string, TVarRec> expected = MakeFile();
    auto files = Snapshot();
    struct TCase {
        const char* Call;
        TVarRec New;
    };
    const TCase cases[] = {
        {"DL101", {"DL101", "Grown", std::string(560, 'G')}},  // 97 -> 560 bytes
        {"DL105", {"DL105", "Shrunk", "s"}},                    // 485 -> 1
        {"DL107", {"DL107", "Meier", std::string(179, 'x')}},   // same length, key 2 changes
        {"DL102", {"DL999", "Name2", std::string(300, 'c')}}, // the unique key changes
    };
    for (bool autoFlush : {false, true})
        for (const TCase& c : cases) {
            const TVarRec old = expected.at(c.Call);
            for (int n = 1;; ++n) {
                SCOPED_TRACE(testing::Message() << c.Call << " flush " << autoFlush << " write " << n);
                Restore(files);
                bool killed = RunKilledAt(n, {TOsCall::Write}, [&] {
                    TDbFile* f = OpenVar(autoFlush);
                    Update(f, c.Call, c.New);
                    if (DbShellStatus != 0) _exit(3);
                    f->Destroy();
                });
                TDbFile* f = OpenVar();
                std::map<std::string, TVarRec> all = ReadAll(f);
                Close(f);
                ASSERT_EQ(all.size(), expected.size());
                std::map<std::string, TVarRec> withOld = expected;
                std::map<std::string, TVarRec> withNew = expected;
                withNew.erase(c.Call);
                withNew[c.New.Call] = c.New;
                EXPECT_TRUE(all == withOld || all == withNew);
                if (!killed) {
                    EXPECT_EQ(all, withNew) << "the finished update";
                    break;
                }
                ASSERT_LT(n, 400);
            }
        }
    EXPECT_TRUE(Ends.empty());
}

// The in-use mark reaches the disk before anything else of the first change after an open, and stays
// set until the close: whatever part of the later writes a power cut keeps, the next open rebuilds.
TEST_F(TCrashSafetyTest, MarkIsDurableBeforeTheFirstChangeAndUntilTheClose) {
    MakeFile();
    std::vector<std::pair<TOsCall, std::string>> calls;
    TDbFile* f = OpenVar(true);
    OsSetFaultHook([&](TOsCall call, int32_t, const std::string& path) -> uint32_t {
        if (call == TOsCall::Write || call == TOsCall::Flush)
            calls.emplace_back(call, path.substr(path.size() - 3));
        return 0;
    });
    Add(f, Sample(50, 300));
    OsSetFaultHook(nullptr);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(TOsCall::Write, std::string("DAT")));
    EXPECT_EQ(calls[1], std::make_pair(TOsCall::Flush, std::string("DAT")));
    EXPECT_EQ(ReadFileBytes(Dir.File("VARFILE.DAT"))[20], 1) << "set after the flush of the save";
    Close(f);
    EXPECT_EQ(ReadFileBytes(Dir.File("VARFILE.DAT"))[20], 0) << "cleared by the close";
}

// A rewrite whose main section crosses a 4 KiB page of the disk (one write could be torn there) goes
// through the journal: cut after the journal was made durable, the next open completes it and
// rebuilds; the record reads whole, the others as they were.
TEST_F(TCrashSafetyTest, RewriteAcrossADiskPageIsCompletedFromTheJournal) {
    std::map<std::string, TVarRec> expected;
    TDbFile* f = OpenVar(true);
    std::string crossing;
    for (int i = 0; i < 400 && crossing.empty(); ++i) {
        TVarRec r = Sample(i, 10 + i % 40);
        Add(f, r);
        expected[r.Call] = r;
        const int64_t position = static_cast<int64_t>(f->CurrentRef()) * VarSection;
        if (position / 4096 != (position + VarSection - 1) / 4096)
            crossing = r.Call;
    }
    Close(f);
    ASSERT_FALSE(crossing.empty());
    const TVarRec changed{crossing, "Changed", std::string(200, 'n')};
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        TDbFile* w = OpenVar(true);
        bool journalDurable = false;
        OsSetFaultHook([&](TOsCall call, int32_t, const std::string& path) -> uint32_t {
            const std::string ext = path.substr(path.size() - 3);
            if (call == TOsCall::Flush && ext == "DIA")
                journalDurable = true;
            else if (journalDurable && call == TOsCall::Write && ext == "DAT")
                raise(SIGKILL);
            return 0;
        });
        Update(w, crossing, changed);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the rewrite went through the journal";
    EXPECT_TRUE(OsFileExists(Dir.File("VARFILE.DIA")));

    Rebuilds = 0;
    f = OpenVar();
    std::map<std::string, TVarRec> all = ReadAll(f);
    EXPECT_EQ(Rebuilds, 1);
    expected[crossing] = changed;
    EXPECT_EQ(all, expected);
    Close(f);
    EXPECT_FALSE(OsFileExists(Dir.File("VARFILE.DIA")));
    EXPECT_TRUE(Ends.empty());
}

// The rebuild never turns the torn part of an unfinished write into a record: a record whose sections
// do not read back whole is left out and its main section kept in the log, the others are rebuilt.
TEST_F(TCrashSafetyTest, RebuildLeavesOutARecordWhoseSectionsAreTorn) {
    std::map<std::string, TVarRec> expected = MakeFile();
    std::vector<uint8_t> dat = ReadFileBytes(Dir.File("VARFILE.DAT"));
    int32_t torn = 0;
    for (int32_t slot = 1; slot * VarSection < static_cast<int32_t>(dat.size()) && torn == 0; ++slot) {
        int32_t mark, link;
        std::memcpy(&mark, dat.data() + slot * VarSection, 4);
        std::memcpy(&link, dat.data() + slot * VarSection + VarSection - 4, 4);
        if (mark != 0 || link == 0)
            continue;
        int32_t next;
        std::memcpy(&next, dat.data() + link * VarSection + VarSection - 4, 4);
        if (next == 0)
            continue;
        // A middle section that a cut left half written: its count no longer fills it.
        const uint16_t count = 3;
        std::memcpy(dat.data() + link * VarSection + VarSection - 6, &count, 2);
        torn = slot;
    }
    ASSERT_NE(torn, 0);
    dat[20] = 1; // the mark of a file whose writer was cut
    WriteFileBytes(Dir.File("VARFILE.DAT"), dat);

    Rebuilds = 0;
    TDbFile* f = OpenVar();
    std::map<std::string, TVarRec> all = ReadAll(f);
    EXPECT_EQ(Rebuilds, 1);
    EXPECT_EQ(all.size(), expected.size() - 1);
    for (const auto& [c, r] : all)
        EXPECT_EQ(r, expected.at(c)) << "a record changed by the rebuild";
    Close(f);
    EXPECT_NE(ReadFileText(Dir.File("VARFILE.MSG")).find("Ref: " + std::to_string(torn) + " sections incomplete"),
              std::string::npos);
    EXPECT_TRUE(Ends.empty());
}

// A rewrite's new chain appended past the end of the file, cut before its main section was written:
// the sector holding the head of one continuation was lost and reads back as zero, so that slot has
// the mark of a main section. The rebuild leaves it out; the records stay as they were.
TEST_F(TCrashSafetyTest, RebuildTakesNoTornContinuationForARecord) {
    std::map<std::string, TVarRec> expected = MakeFile();
    std::vector<uint8_t> dat = ReadFileBytes(Dir.File("VARFILE.DAT"));
    int32_t slot = static_cast<int32_t>(dat.size()) / VarSection;
    while ((slot * VarSection) / 512 == (slot * VarSection + VarSection - 1) / 512)
        ++slot; // the first free slot past the end that crosses a sector boundary
    dat.resize(static_cast<size_t>(slot + 2) * VarSection, 0);
    const uint16_t room = VarSection - 7;
    for (int32_t k = 0; k < 2; ++k) {
        uint8_t* section = dat.data() + static_cast<size_t>(slot + k) * VarSection;
        section[0] = 1;
        std::memset(section + 1, 'z', room);
        const int32_t link = k == 0 ? 0 : slot; // the later slot names the earlier one
        std::memcpy(section + VarSection - 6, &room, 2);
        std::memcpy(section + VarSection - 4, &link, 4);
    }
    const size_t boundary = (static_cast<size_t>(slot) * VarSection / 512 + 1) * 512;
    std::fill(dat.begin() + static_cast<std::ptrdiff_t>(slot) * VarSection,
              dat.begin() + static_cast<std::ptrdiff_t>(boundary), 0);
    dat[20] = 1; // the mark of a file whose writer was cut
    WriteFileBytes(Dir.File("VARFILE.DAT"), dat);

    Rebuilds = 0;
    TDbFile* f = OpenVar();
    EXPECT_EQ(ReadAll(f), expected);
    EXPECT_EQ(Rebuilds, 1);
    Close(f);
    EXPECT_TRUE(Ends.empty());
}

// A rebuild killed at any step: the next open finishes or undoes it from the whole copy, never an
// empty file, never a request to rename files by hand.
TEST_F(TCrashSafetyTest, RebuildKilledAtAnyStepLosesNothing) {
    std::map<std::string, TVarRec> expected = MakeFile();
    {
        TDbFile* f = OpenVar();
        f->ReadFind(3, "DL104");
        f->DeleteRecord(DmStay); // a free slot, so the rebuild moves records
        expected.erase("DL104");
        Close(f);
    }
    auto files = Snapshot();
    for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "step " << n);
        Restore(files);
        bool killed = RunKilledAt(n, {TOsCall::Write, TOsCall::Rename, TOsCall::Delete, TOsCall::Create}, [&] {
            TDbFile* f = OpenVar();
            f->Rebuild();
            f->Destroy();
        });
        TDbFile* f = OpenVar();
        EXPECT_EQ(ReadAll(f), expected);
        Close(f);
        EXPECT_FALSE(OsFileExists(Dir.File("VARFILE.SAV")));
        EXPECT_FALSE(OsFileExists(Dir.File("VARFILE.NEW")));
        if (!killed) break;
        ASSERT_LT(n, 2000);
    }
    EXPECT_TRUE(Ends.empty());
    EXPECT_TRUE(Responder.Texts().empty());
}

// The index must belong to the data file as it is: an older copy, a half-built one or one without
// the stamp is rebuilt, so no number is given twice and no record is hidden.
TEST_F(TCrashSafetyTest, StaleOrUnstampedIndexIsRebuilt) {
    MakeFile();
    std::vector<uint8_t> oldIndex = ReadFileBytes(Dir.File("VARFILE.IX"));
    TDbFile* f = OpenVar();
    Add(f, Sample(40, 80));
    Add(f, Sample(41, 10));
    Close(f);
    const auto files = Snapshot();

    struct TCase {
        const char* What;
        std::function<void(std::vector<uint8_t>&)> Spoil;
    };
    const std::vector<uint8_t> current = ReadFileBytes(Dir.File("VARFILE.IX"));
    const TCase cases[] = {
        {"older copy", [&](std::vector<uint8_t>& ix) { ix = oldIndex; }},
        {"no stamp", [](std::vector<uint8_t>& ix) { std::fill(ix.begin() + 28, ix.begin() + 52, 0); }},
        {"half built", [](std::vector<uint8_t>& ix) { ix[IndexStampOffset + 5] = 0; }},
        {"older key version", [](std::vector<uint8_t>& ix) {
             TIndexStamp st;
             std::memcpy(&st, ix.data() + IndexStampOffset, sizeof st);
             st.Version = 1;
             st.Check = 0;
             // the check sum as the engine forms it is not public: a wrong one must be rebuilt as well
             std::memcpy(ix.data() + IndexStampOffset, &st, sizeof st);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Restore(files);
        std::vector<uint8_t> ix = current;
        c.Spoil(ix);
        WriteFileBytes(Dir.File("VARFILE.IX"), ix);
        Rebuilds = 0;
        f = OpenVar();
        EXPECT_EQ(ReadAll(f).size(), 14u);
        EXPECT_EQ(Rebuilds, 1);
        Add(f, Sample(42, 20));
        int32_t number;
        std::memcpy(&number, Buf.data() + 4, 4);
        EXPECT_EQ(number, 15) << "a number not given before";
        f->ReadFind(3, "DL142");
        f->DeleteRecord(DmStay);
        Close(f);
        Rebuilds = 0;
        f = OpenVar();
        EXPECT_EQ(ReadAll(f).size(), 14u);
        EXPECT_EQ(Rebuilds, 0) << "once rebuilt, the index is trusted again";
        Close(f);
    }
}

// Damage inside the index file is found when it is read and cured from the data, whether it hits
// headers or pages; nothing is hidden and no question about write protection is asked.
TEST_F(TCrashSafetyTest, DamagedIndexIsRebuiltNeverTrusted) {
    std::map<std::string, TVarRec> expected;
    TDbFile* f = OpenVar();
    for (int i = 0; i < 400; ++i) {
        TVarRec r = Sample(i, i % 50);
        Add(f, r);
        expected[r.Call] = r;
    }
    Close(f);
    const std::vector<uint8_t> good = ReadFileBytes(Dir.File("VARFILE.IX"));
    const int32_t p1 = PageSizeFor(6, 62), p2 = PageSizeFor(20, 62), width = p1 + p2 + PageSizeFor(10, 62);
    struct TCase {
        const char* What;
        int64_t Offset;
        std::vector<uint8_t> Bytes; // written at Offset; empty: 4 KiB of zeros
    };
    const int32_t itemsPerPage = 63, keyCount = 111;
    auto bytesOf = [](int32_t v, size_t n) {
        std::vector<uint8_t> b(n);
        std::memcpy(b.data(), &v, n);
        return b;
    };
    const TCase cases[] = {
        {"4 KiB zeroed in the pages", 3 * width + 100, {}},
        {"4 KiB zeroed at the end", static_cast<int64_t>(good.size()) - 4096, {}},
        {"items per page of key 2", p1 + 26, bytesOf(itemsPerPage, 2)},
        {"page size of key 3", p1 + p2 + 12, bytesOf(1000, 4)},
        {"a negative reference", 2 * width + p1 + 6, bytesOf(-7, 4)},
        {"a reference of 0", width + p1 + p2 + 6, bytesOf(0, 4)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<uint8_t> ix = good;
        if (c.Bytes.empty())
            std::fill(ix.begin() + c.Offset, ix.begin() + c.Offset + 4096, 0);
        else
            std::copy(c.Bytes.begin(), c.Bytes.end(), ix.begin() + c.Offset);
        WriteFileBytes(Dir.File("VARFILE.IX"), ix);
        Rebuilds = 0;
        f = OpenVar();
        EXPECT_EQ(ReadAll(f), expected);
        EXPECT_GE(Rebuilds, 1);
        Close(f);
    }
    // The key count of the data header.
    std::vector<uint8_t> dat = ReadFileBytes(Dir.File("VARFILE.DAT"));
    std::memcpy(dat.data() + 16, &keyCount, 4);
    WriteFileBytes(Dir.File("VARFILE.DAT"), dat);
    f = OpenVar();
    EXPECT_EQ(ReadAll(f), expected);
    Close(f);
    EXPECT_TRUE(Responder.Texts().empty());
    EXPECT_TRUE(Ends.empty());
}

// A damaged slot length is reported and mended from the data; a file of another record length
// is not taken for a damaged one.
TEST_F(TCrashSafetyTest, BadSlotLengthIsReportedAndRepaired) {
    std::map<std::string, TVarRec> expected = MakeFile();
    std::vector<uint8_t> dat = ReadFileBytes(Dir.File("VARFILE.DAT"));
    for (int32_t bad : {0, 7, 31, 70000}) {
        SCOPED_TRACE(bad);
        std::vector<uint8_t> spoilt = dat;
        std::memcpy(spoilt.data() + 12, &bad, 4);
        WriteFileBytes(Dir.File("VARFILE.DAT"), spoilt);
        Responder.AnswerButton("OK");
        TDbFile* f = OpenVar();
        EXPECT_EQ(ReadAll(f), expected);
        ASSERT_FALSE(Responder.Texts().empty());
        EXPECT_NE(Responder.Texts().back().find("Satzl\xE4nge"), std::string::npos);
        Add(f, Sample(50, 33));
        EXPECT_EQ(ReadAll(f).size(), 13u);
        f->ReadFind(3, "DL150");
        f->DeleteRecord(DmStay);
        Close(f);
    }
    EXPECT_TRUE(Ends.empty());
}

// A rebuild keeps a record whose unique automatic number collides with another's and gives it a
// new one; the reindex log names it.
TEST_F(TCrashSafetyTest, RebuildKeepsRecordsWithCollidingNumbers) {
    std::map<std::string, TVarRec> expected = MakeFile();
    // Give the record numbered 5 the number 3, as a stale index could have made it happen.
    std::vector<uint8_t> dat = ReadFileBytes(Dir.File("VARFILE.DAT"));
    bool patched = false;
    for (size_t slot = 1; slot * VarSection < dat.size() && !patched; ++slot) {
        uint8_t* s = dat.data() + slot * VarSection;
        int32_t mark, number;
        std::memcpy(&mark, s, 4);
        std::memcpy(&number, s + 4, 4);
        if (mark == 0 && number == 5) {
            int32_t three = 3;
            std::memcpy(s + 4, &three, 4);
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    dat[20] = 1; // left unclosed: the open rebuilds it
    WriteFileBytes(Dir.File("VARFILE.DAT"), dat);
    TDbFile* f = OpenVar();
    EXPECT_EQ(ReadAll(f), expected);
    std::vector<int32_t> numbers;
    for (f->ReadFirst(1); DbShellStatus == 0; f->ReadNext(1)) {
        int32_t n;
        std::memcpy(&n, Buf.data() + 4, 4);
        numbers.push_back(n);
    }
    DbShellStatus = 0;
    DbErrorHandler()->ClearEntries();
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}));
    std::string log = ReadFileText(Dir.File("VARFILE.MSG"));
    EXPECT_NE(log.find("KeyNr: 1 Ref: "), std::string::npos) << log;
    EXPECT_NE(log.find("new number 13"), std::string::npos) << log;
    Close(f);
}

} // namespace

namespace {

// Short of memory, the rebuild gives back read-ahead and append buffer before it fails, and when it
// still fails the data file is as it was.
TEST_F(TCrashSafetyTest, RebuildShortOfMemoryShrinksItsBuffersFirst) {
    std::map<std::string, TVarRec> expected = MakeFile();
    TDbFile* f = OpenVar();
    Add(f, Sample(60, 590)); // a record longer than the first record buffers
    expected[Sample(60, 590).Call] = Sample(60, 590);
    Close(f);
    struct TCase {
        int64_t Budget;
        bool Succeeds;
    };
    // Window and append buffer take 32760 bytes each; the record buffers need about 2 KB more.
    for (const TCase& c : {TCase{66000, true}, TCase{3000, true}, TCase{900, false}}) {
        SCOPED_TRACE(c.Budget);
        f = OpenVar();
        f->CloseFileBlock();
        const std::vector<uint8_t> data = ReadFileBytes(Dir.File("VARFILE.DAT"));
        SetEngineMemoryBudget(c.Budget);
        if (!c.Succeeds) Responder.AnswerButton("OK");
        f->Rebuild();
        SetEngineMemoryBudget(0);
        if (c.Succeeds) {
            EXPECT_EQ(DbShellStatus, 0);
        } else {
            EXPECT_EQ(DbErrorHandler()->Entries[0].Code, EsNoRestructureMemory);
            DbShellStatus = 0;
            DbErrorHandler()->ClearEntries();
            Ends.clear();
            EXPECT_EQ(ReadFileBytes(Dir.File("VARFILE.DAT")), data) << "the data file is put back";
        }
        EXPECT_EQ(ReadAll(f), expected);
        Close(f);
    }
}

} // namespace
