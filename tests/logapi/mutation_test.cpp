// Damaged and truncated logbook sets: every call ends in a result code, never in a crash, a
// sanitizer report or a hang. Deterministic: a fixed seed, a few thousand mutations.
#include "tests/logapi/api_fixture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>

namespace {

const std::set<int32_t> KnownResults = {0, -1, 2, 3, 5, 32, 100, 112};

class ZalixMutationTest : public ZalixApiTest {
protected:
    // A set with a few levels of index pages, free records and counts in every statistics file.
    void MakeOriginal() {
        TWriterOptions o;
        o.Logbooks = {{1, 2, "Hauptlog"}, {2, 2, "Zweit"}};
        o.DxccStatEntities = 3;
        Build(o);
        Open();
        for (int i = 0; i < 30; ++i) {
            TQSO q = MakeQso("DL" + std::to_string(i % 9) + "ABC",
                             DateTimeOf(2020, 1 + i % 12, 1 + i % 27, i % 24),
                             i % 2 ? "B" + std::to_string(i % 5) : "", uint16_t(i % 4));
            q.StatColumn = uint8_t(i % 18);
            q.QslRcvd = i % 3 ? 'J' : ' ';
            std::string comment(size_t(i * 13), 'c');
            q.Comment = i % 4 ? comment.data() : nullptr;
            Add(q);
        }
        TQSO big = MakeQso("DL0BIG", DateTimeOf(2021, 1, 1));
        SetShort(big.Qth, std::string(180, 'q'));
        ASSERT_EQ(Api.UpdateQSO(H, ZalixIndexCall, 3, &big), 0); // leaves a free record
        Close();
        for (const auto& entry : std::filesystem::directory_iterator(Data))
            Original[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
    }

    // Rewrites only what differs: most runs change one or two files.
    void Restore() {
        for (const auto& [name, bytes] : Original) {
            std::error_code ec;
            if (!std::filesystem::exists(Data + name, ec) || ReadWholeFile(Data + name) != bytes)
                WriteWholeFile(Data + name, bytes);
        }
        for (const auto& entry : std::filesystem::directory_iterator(Data))
            if (!Original.count(entry.path().filename().string())) std::filesystem::remove(entry.path());
    }

    void Mutate(std::mt19937& rng, std::vector<uint8_t>& b) {
        switch (rng() % 6) {
        case 0: // flip bytes
            for (int i = 1 + int(rng() % 4); i > 0 && !b.empty(); --i)
                b[rng() % b.size()] ^= uint8_t(1 + rng() % 255);
            break;
        case 1: { // a 32-bit value where a count, length or number might be
            if (b.size() < 4) break;
            static const uint32_t values[] = {0,          1,          2,     0xFFFFFFFF, 0xFFFFFFFE,
                                              0x7FFFFFFF, 0x80000000, 50,    64000,      64050,
                                              3000,       3001,       18013, 100};
            size_t pos = rng() % (b.size() - 3);
            if (rng() % 2) pos &= ~size_t(3);
            PutLe32(b, pos, values[rng() % std::size(values)]);
            break;
        }
        case 2: // truncate
            b.resize(b.empty() ? 0 : rng() % b.size());
            break;
        case 3: // a short text length or tag byte
            if (!b.empty()) b[rng() % b.size()] = uint8_t(rng() % 2 ? 255 : rng() % 42);
            break;
        case 4: // garbage appended
            for (int i = int(rng() % 200); i > 0; --i)
                b.push_back(uint8_t(rng()));
            break;
        default: // a whole range zeroed
            if (!b.empty()) {
                size_t from = rng() % b.size();
                size_t to = std::min(b.size(), from + 1 + rng() % 300);
                std::fill(b.begin() + long(from), b.begin() + long(to), uint8_t(0));
            }
        }
    }

    void Check(int32_t r, const char* call) {
        EXPECT_TRUE(KnownResults.count(r)) << call << " returned " << r;
        ++Results[r];
    }

    // Everything a caller can do with a set, whatever it holds.
    void Exercise(std::mt19937& rng) {
        TLogbuchInfos infos;
        Check(Api.GetLogbuchInfos(Base.c_str(), &infos), "GetLogbuchInfos");
        TLogbuchHandle h = nullptr;
        int32_t r = Api.OpenLogbuch(Base.c_str(), uint16_t(1 + rng() % 2), &h);
        Check(r, "OpenLogbuch");
        if (r != 0) return;
        int32_t count = 0;
        Check(Api.GetNumQSOs(h, &count), "GetNumQSOs");
        // A damaged key count may be huge; the positions beyond the lists fail anyway.
        int32_t last = std::min<int32_t>(count, 40) + 1;
        for (uint8_t type : {uint8_t(1), uint8_t(2)})
            for (int32_t nr = 1; nr <= last; ++nr) {
                TQsoOut out;
                Check(Api.GetQSOByNr(h, type, nr, out.Fresh()), "GetQSOByNr");
            }
        for (TQSOHandle qh : {1, 2, 3, 5, 8, int32_t(rng() % 60)}) {
            TQsoOut out;
            Check(Api.GetQSOByQSOHandle(h, qh, out.Fresh()), "GetQSOByQSOHandle");
        }
        TQSO q = MakeQso("DL" + std::to_string(rng() % 9) + "NEW", DateTimeOf(2022, 1, 1 + int(rng() % 28)),
                         "B1", uint16_t(rng() % 5));
        if (rng() % 2) SetShort(q.Qth, std::string(rng() % 250, 'x'));
        Check(Api.AddQSO(h, &q), "AddQSO");
        Check(Api.UpdateQSO(h, uint8_t(1 + rng() % 2), 1 + int32_t(rng() % 5), &q), "UpdateQSO");
        TQSOHandle qh = 1 + int32_t(rng() % 10);
        Check(Api.UpdateQSOByQSOHandle(h, &qh, &q), "UpdateQSOByQSOHandle");
        Check(Api.CloseLogbuch(h), "CloseLogbuch");
    }

    std::map<std::string, std::vector<uint8_t>> Original;
    std::map<int32_t, int> Results;
};

} // namespace

TEST_F(ZalixMutationTest, DamagedSetsEndInAResultCode) {
    MakeOriginal();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Original)
        names.push_back(name);
    ASSERT_GE(names.size(), 14u);

    std::mt19937 rng(0x5A4C58);
    const int mutations = 3000;
    for (int i = 0; i < mutations && !HasFailure(); ++i) {
        Restore();
        const std::string& name = names[rng() % names.size()];
        std::vector<uint8_t> bytes = Original[name];
        for (int k = 1 + int(rng() % 2); k > 0; --k)
            Mutate(rng, bytes);
        WriteWholeFile(Data + name, bytes);
        Exercise(rng);
    }
    // Both outcomes were reached often: the mutations neither all broke nor all missed the set.
    EXPECT_GT(Results[0], mutations);
    EXPECT_GT(Results[-1], mutations / 10);

    // The untouched set still works after all that.
    Restore();
    Open();
    EXPECT_EQ(Count(), 30);
}
