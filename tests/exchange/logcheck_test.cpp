// The LogCheck free query over a real own-format logbook: rows, operators, alternatives, the
// duplicate rule, progress and Stop, and a comparison with a plain loop over a generated logbook.
#include "exchange/logcheck.h"

#include "core/progress.h"
#include "engine/opstring.h"
#include "tests/exchange/logcheck_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

namespace {

// Keeps the captions in the order they were set, so a test can check the first ones and the last
// one after the run.
struct TRecordingLabel : TProgressLabelControl {
    std::vector<std::string> Captions;
    void SetCaption(const std::string& caption) override { Captions.push_back(caption); }
    void SetVisible(bool) override {}
    void Repaint() override {}
};

class TFreeQueryTest : public TLogCheckTest {
protected:
    // Callers name fields by number, while a row holds the field's position in the LogCheck list,
    // so Pos translates each one. Rows fill from index 0 and the rest stay zeroed. The number of
    // rows is not checked here, so a caller must not pass more than the query holds.
    static LogCheckFreeQuery Query(std::initializer_list<std::tuple<uint8_t, uint8_t, std::string>> rows) {
        LogCheckFreeQuery q{};
        size_t i = 0;
        for (const auto& [field, op, value] : rows)
            SetLogCheckRow(q[i++], Pos(field), op, value);
        return q;
    }
    // Returns the calls read back from the list file, not anything the run hands over, so the
    // stored result is what gets compared. The count text stays in Count for the test to check
    // afterwards.
    std::vector<std::string> Run(const LogCheckFreeQuery& q, bool duplicates = true) {
        std::string count;
        RunFreeLogCheck(count, 255, q, duplicates, {});
        Count = count;
        return ListedCalls();
    }
    std::string Count;
};

TEST_F(TFreeQueryTest, WithoutACompleteRowEveryQsoIsListed) {
    for (const char* call : {"DL1ABC", "F5XYZ", "G3AAA"})
        Add({call});
    LogCheckFreeQuery q = Query({{3, LcEqual, ""}}); // gleich without a value is no row
    EXPECT_FALSE(LogCheckRowComplete(q[0]));
    // The row without a value is only tested by itself above; the run gets a query with no rows at
    // all.
    q = {};
    EXPECT_EQ(Run(q), (std::vector<std::string>{"DL1ABC", "F5XYZ", "G3AAA"}));
    EXPECT_EQ(Count, "3");
    EXPECT_EQ(QsoCount(1, 2), 3);
}

// The four QSOs are entered with different case, a trailing blank, both decimal signs and a
// differing number of decimals, and one of them lacks the blank-free or upper-case form a plain
// text comparison would need.
TEST_F(TFreeQueryTest, OperatorsAndValues) {
    Add({"DL1AAA", "01.02.2024", "10:00:00", {{3, "DL"}, {38, "xABCx"}, {18, "14.200"}, {10, "EU-005"}}});
    Add({"DL2BBB", "01.02.2024", "10:01:00", {{3, "dl"}, {38, "XYZ"}, {18, "14,2000"}}});
    Add({"F5CCC", "01.02.2024", "10:02:00", {{3, "F"}, {38, "QRS"}, {18, "14.21"}, {10, "EU-064"}}});
    Add({"DL3DDD", "01.02.2024", "10:03:00", {{3, "DL "}, {38, "ABC"}, {18, "7,05"}}});
    struct TCase {
        uint8_t Field, Op;
        std::string Value;
        std::vector<std::string> Calls;
    };
    // Frequencies compare as numbers: "14,2" equals both 14.200 and 14,2000, and only 14.21 is
    // greater. Below "14" comes 7,05, which a text comparison would put above it because '7' sorts
    // after '1'. Calls compare as text, so DL2BBB is not less than "DL2".
    const std::vector<TCase> cases = {
        {3, LcEqual, "DL", {"DL1AAA", "DL2BBB", "DL3DDD"}},
        {3, LcEqual, "dl", {"DL1AAA", "DL2BBB", "DL3DDD"}},
        {3, LcNotEqual, "DL", {"F5CCC"}},
        {38, LcContains, "ABC, XYZ", {"DL1AAA", "DL2BBB", "DL3DDD"}},
        {38, LcContains, "abc", {"DL1AAA", "DL3DDD"}},
        {38, LcNotContains, "ABC", {"DL2BBB", "F5CCC"}},
        {38, LcBeginsWith, "AB", {"DL3DDD"}},
        {38, LcEndsWith, "BCX", {"DL1AAA"}},
        // A trailing comma leaves no empty alternative that would let every QSO through.
        {38, LcEqual, "XYZ,", {"DL2BBB"}},
        {38, LcEqual, "XYZ, ,", {"DL2BBB"}},
        {18, LcEqual, "14,2", {"DL1AAA", "DL2BBB"}},
        {18, LcGreater, "14,2", {"F5CCC"}},
        {18, LcLess, "14", {"DL3DDD"}},
        {10, LcNotEmpty, "", {"DL1AAA", "F5CCC"}},
        {10, LcEmpty, "", {"DL2BBB", "DL3DDD"}},
        {2, LcLess, "DL2", {"DL1AAA"}},
        {2, LcSimilar, "DL3DD", {"DL3DDD"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Field) + " op " + std::to_string(c.Op) + " '" + c.Value + "'");
        const LogCheckFreeQuery q = Query({{c.Field, c.Op, c.Value}});
        // This holds for LcEmpty and LcNotEmpty too, although their value is empty; LcEqual
        // without a value is not complete.
        EXPECT_TRUE(LogCheckRowComplete(q[0]));
        EXPECT_EQ(Run(q), c.Calls);
    }
    // Rows combine with AND.
    EXPECT_EQ(Run(Query({{3, LcEqual, "DL"}, {38, LcContains, "ABC"}})),
              (std::vector<std::string>{"DL1AAA", "DL3DDD"}));
}

// By text no number from 1 to 103 would be greater than "99", since "100" sorts before it. By
// value 100 to 103 are, and these are the last four QSOs added.
TEST_F(TFreeQueryTest, QsoNumbersCompareByValue) {
    for (int i = 1; i <= 103; ++i)
        Add({"DL" + std::to_string(i) + "X", "01.02.2024", FormatLongPicture("@@", i % 60) + ":00:00"},
            false);
    const std::vector<std::string> calls = Run(Query({{59, LcGreater, "99"}}));
    EXPECT_EQ(calls, (std::vector<std::string>{"DL100X", "DL101X", "DL102X", "DL103X"}));
}

// A damaged row must not be skipped like an unfilled one: a query without rows lists every QSO, so
// skipping it would turn a broken criterion into a full list.
TEST_F(TFreeQueryTest, DamagedRowsMatchNothing) {
    Add({"DL1ABC"});
    LogCheckFreeQuery q{};
    SetLogCheckRow(q[0], Pos(2), 12, "DL"); // no operator 12
    EXPECT_TRUE(Run(q).empty());
    // The position is given directly, because Pos can only return places that exist in the field
    // list.
    SetLogCheckRow(q[0], 250, LcNotEmpty, ""); // beyond the field list
    EXPECT_TRUE(LogCheckRowInvalid(q[0], static_cast<int>(LogCheckFieldList().size())));
    EXPECT_TRUE(Run(q).empty());
    EXPECT_EQ(Count, "0");
}

// The first and third QSO share the home call DL1ABC, so the third is dropped, and the second
// F5XYZ goes as well. DL1AB stays although DL1ABC begins with it, so home calls have to be
// compared whole.
TEST_F(TFreeQueryTest, DuplicatesOffKeepsTheFirstQsoOfEachHomeCall) {
    Add({"DL1ABC/P", "01.02.2024", "10:00:00"});
    Add({"F5XYZ", "01.02.2024", "10:01:00"});
    Add({"DL1ABC", "01.02.2024", "10:02:00"});
    Add({"F5XYZ", "01.02.2024", "10:03:00"});
    Add({"DL1AB", "01.02.2024", "10:04:00"});
    EXPECT_EQ(Run({}, false), (std::vector<std::string>{"DL1ABC/P", "F5XYZ", "DL1AB"}));
    EXPECT_EQ(Count, "3");
    EXPECT_EQ(Run({}, true).size(), 5u);
}

// The callback comes once per hundred QSOs, so its second call falls on the 200th. With 250
// stored, a run that ignored the flag would count 250 instead of 200.
TEST_F(TFreeQueryTest, ProgressAndStopKeepThePartialResult) {
    for (int i = 0; i < 250; ++i)
        Add({"DL" + std::to_string(i) + "A", "01.02.2024", "10:00:00"}, false);
    TRecordingLabel label;
    int calls = 0;
    TLogCheckProgress progress;
    progress.Label = &label;
    progress.ProcessMessages = [&] {
        ++calls;
        if (calls == 2) LogCheckStopFlag = true; // Stop clicked at the 200th QSO
    };
    std::string count;
    RunFreeLogCheck(count, 255, {}, true, progress);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(count, "200");
    EXPECT_EQ(QsoCount(1, 2), 200);
    // An assertion rather than an expectation, because the lines below index into the captions.
    ASSERT_GE(label.Captions.size(), 3u);
    // The literal is split after each hex escape because an escape takes in all hex digits that
    // follow: the "be" and "fe" of the German word would otherwise become part of the character
    // codes.
    EXPECT_EQ(label.Captions[0], "\xDC"
                                 "berpr\xFC"
                                 "fe Daten...");
    // The number is filled with blanks to eight characters after the colon: seven before 1, five
    // before 200.
    EXPECT_EQ(label.Captions[1], "\xDC"
                                 "berpr\xFC"
                                 "fe Daten:       1");
    EXPECT_EQ(label.Captions.back(), "\xDC"
                                     "berpr\xFC"
                                     "fe Daten:     200");
    // A new run empties the list first.
    LogCheckStopFlag = false;
    RunFreeLogCheck(count, 255, Query({{2, LcEqual, "DL7A"}}), true, {});
    EXPECT_EQ(ListedCalls(), std::vector<std::string>{"DL7A"});
}

// Ten free queries over a generated logbook give exactly what a plain loop over the generated QSOs
// selects.
TEST_F(TFreeQueryTest, AgreesWithAPlainLoopOnAGeneratedLogbook) {
    // One generated QSO as it was entered. The logbook and the plain loop are both fed from it, so
    // its Number must equal the QSO number the logbook assigns, which starts at 1.
    struct TGen {
        std::string Call, Dxcc, Mode, Name, Special, Freq, Dok;
        int Number;
    };
    std::mt19937 rng(4711);
    const std::vector<std::string> prefixes = {"DL", "F", "G", "OE", "I", "SP"};
    const std::vector<std::string> modes = {"SSB", "CW", "FT8", "RTTY"};
    const std::vector<std::string> names = {"Hans", "Peter", "Anna", "Jean", "Olaf", ""};
    const std::vector<std::string> freqs = {"14.200", "14,2000", "7.050", "3.6", "21,3", "14.074", ""};
    const std::vector<std::string> doks = {"A01", "B22", "Z99", "", "X40"};
    std::vector<TGen> gen;
    for (int i = 1; i <= 5000; ++i) {
        TGen g;
        const std::string& p = prefixes[rng() % prefixes.size()];
        // The compiler may choose the order in which these random draws are made, so calls can
        // differ between builds. The comparison does not depend on it, since the finished call
        // goes into both the logbook and gen.
        g.Call = p + std::to_string(rng() % 10) + std::string(1, char('A' + rng() % 26)) +
                 std::string(1, char('A' + rng() % 26)) + (rng() % 7 == 0 ? "/P" : "");
        g.Dxcc = p;
        g.Mode = modes[rng() % modes.size()];
        g.Name = names[rng() % names.size()];
        g.Special = rng() % 3 == 0 ? "ABC" + std::to_string(rng() % 10) : "";
        g.Freq = freqs[rng() % freqs.size()];
        g.Dok = p == "DL" ? doks[rng() % doks.size()] : "";
        g.Number = i;
        gen.push_back(g);
        // The day stays within 01 to 28, and the time is i read as seconds: QSO 5000 gets
        // 01:23:20.
        Add({g.Call,
             FormatLongPicture("@@", 1 + i % 28) + ".03.2023",
             FormatLongPicture("@@", i / 3600 % 24) + ":" + FormatLongPicture("@@", i / 60 % 60) + ":" +
                 FormatLongPicture("@@", i % 60),
             {{3, g.Dxcc}, {16, g.Mode}, {19, g.Name}, {38, g.Special}, {18, g.Freq}, {7, g.Dok}}},
            false);
    }
    // An empty frequency becomes 0 because std::stod throws on an empty string. Both spellings of
    // 14.2 parse to the same double as the literal, which is why a plain == works in the
    // predicates.
    const auto hz = [](const std::string& f) {
        if (f.empty()) return 0.0;
        std::string t = f;
        std::replace(t.begin(), t.end(), ',', '.');
        return std::stod(t);
    };
    struct TQuery {
        LogCheckFreeQuery Rows;
        std::function<bool(const TGen&)> Plain;
    };
    // Some predicates rely on the generated values. "an" begins only Anna among the names, and a
    // special entry is ABC plus one digit, so containing ABC3 means being ABC3. Between "B" and
    // "Z" lie B22 and X40, while Z99 sorts after "Z". New sample values may need new predicates.
    const std::vector<TQuery> queries = {
        {Query({{3, LcEqual, "dl"}}), [](const TGen& g) { return g.Dxcc == "DL"; }},
        {Query({{3, LcEqual, "F, G"}, {16, LcEqual, "CW"}}),
         [](const TGen& g) { return (g.Dxcc == "F" || g.Dxcc == "G") && g.Mode == "CW"; }},
        {Query({{19, LcEmpty, ""}}), [](const TGen& g) { return g.Name.empty(); }},
        {Query({{19, LcBeginsWith, "an"}, {3, LcNotEqual, "SP"}}),
         [](const TGen& g) { return g.Name == "Anna" && g.Dxcc != "SP"; }},
        {Query({{38, LcContains, "ABC3, ABC7"}}),
         [](const TGen& g) { return g.Special == "ABC3" || g.Special == "ABC7"; }},
        {Query({{18, LcEqual, "14,2"}}), [&](const TGen& g) { return hz(g.Freq) == 14.2; }},
        {Query({{18, LcGreater, "10"}, {16, LcNotEqual, "FT8"}}),
         [&](const TGen& g) { return hz(g.Freq) > 10 && g.Mode != "FT8"; }},
        {Query({{59, LcLess, "120"}}), [](const TGen& g) { return g.Number < 120; }},
        {Query({{2, LcEndsWith, "/P"}, {7, LcNotEmpty, ""}}),
         [](const TGen& g) {
             return g.Call.size() > 2 && g.Call.substr(g.Call.size() - 2) == "/P" && !g.Dok.empty();
         }},
        {Query({{7, LcGreater, "B"}, {7, LcLess, "Z"}}),
         [](const TGen& g) { return !g.Dok.empty() && g.Dok > "B" && g.Dok < "Z"; }},
    };
    for (size_t i = 0; i < queries.size(); ++i) {
        SCOPED_TRACE("query " + std::to_string(i + 1));
        std::vector<int> expected;
        for (const TGen& g : gen)
            if (queries[i].Plain(g)) expected.push_back(g.Number);
        std::string count;
        RunFreeLogCheck(count, 255, queries[i].Rows, true, {});
        std::vector<int> got;
        for (const std::string& n : Column(59, 2))
            got.push_back(std::stoi(n));
        // A query that selects nothing would agree with an empty list without proving anything.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(count, std::to_string(expected.size()));
    }
}

// The hits go into the list as records only and get their keys in one pass at the end: the list's
// data file and the order of every key are exactly what one ordinary add per hit gives, for a full
// run and for one stopped half-way.
TEST_F(TFreeQueryTest, ListFilesEqualThoseOfOneAddPerHit) {
    // Every third QSO is F, which leaves 200 of DL as hits. The call number repeats after 40 and
    // some names are empty, so several entries share a key value and their order among equals is
    // compared too.
    for (int i = 0; i < 300; ++i)
        Add({(i % 3 == 0 ? "F" : "DL") + std::to_string(i % 40) + "AB",
             FormatLongPicture("@@", 1 + i % 28) + ".03.2023",
             FormatLongPicture("@@", i / 60 % 24) + ":" + FormatLongPicture("@@", i % 60) + ":00",
             {{3, i % 3 == 0 ? "F" : "DL"}, {16, i % 2 ? "CW" : "SSB"}, {19, i % 5 ? "Hans" : ""}}},
            false);
    TDbFile* list = QsoFileHandle(1, 2);
    ASSERT_NE(list, nullptr);
    // Walks each key from first to last and notes the record references, then reads the data file
    // as raw bytes. The order of a key is compared this way, not the layout of its index.
    const auto dump = [&] {
        std::vector<std::vector<int32_t>> orders;
        for (uint16_t k = 1; k <= list->KeyCountDefined(); ++k) {
            std::vector<int32_t> refs;
            for (list->ReadFirst(k); DbShellStatus == 0; list->ReadNext(k))
                refs.push_back(list->CurrentRef());
            // Each walk ends by making the status nonzero, so it is cleared before the next step
            // reads it.
            DbShellStatus = 0;
            orders.push_back(refs);
        }
        // The data file is read below by its name and not through the engine, so the engine's
        // blocks are closed first.
        CloseAllDbFileBlocks();
        std::ifstream in(list->FileName() + ".DAT", std::ios::binary);
        return std::make_pair(orders, std::string(std::istreambuf_iterator<char>(in), {}));
    };
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        int calls = 0;
        bool keyless = true;
        TLogCheckProgress progress;
        progress.ProcessMessages = [&] {
            // Once false it stays false, so a single callback that finds ordinary adds switched on
            // is enough to fail the test.
            keyless = keyless && list->KeylessAdds();
            if (++calls == 2 && stop) LogCheckStopFlag = true;
        };
        std::string count;
        LogCheckStopFlag = false;
        RunFreeLogCheck(count, 255, Query({{3, LcEqual, "DL"}}), true, progress);
        const std::vector<std::string> numbers = Column(59, 2);
        EXPECT_EQ(count, std::to_string(numbers.size()));
        EXPECT_TRUE(keyless);
        // Keyless adding must be off again after the run, also after a stopped one, or later adds
        // to the list would go in without keys.
        EXPECT_FALSE(list->KeylessAdds());
        if (stop)
            EXPECT_LT(numbers.size(), 200u);
        else
            EXPECT_EQ(numbers.size(), 200u);
        const auto bulk = dump();

        // The same hits, one ordinary add each, in the order of the run.
        LogCheckStopFlag = false;
        // The bulk result is already in memory, so the list can be emptied and filled again with
        // ordinary adds.
        EraseQsoFile(1, 2);
        size_t next = 0;
        // The logbook and the noted numbers are both in QSO-number order, so one pass is enough:
        // QSOs that are not the next hit are passed over, and the walk ends once all hits are
        // copied.
        for (FirstQsoBySort(1, 1, 1); DbShellStatus == 0 && next < numbers.size(); NextQsoBySort(1, 1, 1)) {
            std::string number;
            GetQsoField(1, 59, 1, number);
            if (number != numbers[next]) continue;
            ASSERT_TRUE(CopyQsoToWorkLogbook(1, true));
            ++next;
        }
        DbShellStatus = 0;
        // If a number were missing or out of order, next would stop short and the two files would
        // not hold the same hits.
        ASSERT_EQ(next, numbers.size());
        const auto plain = dump();
        EXPECT_EQ(bulk.first, plain.first);
        // Bytes 21..22 count the file's write sessions (the index's consistency stamp), not its content.
        ASSERT_EQ(bulk.second.size(), plain.second.size());
        ASSERT_GT(bulk.second.size(), 23u);
        std::string b = bulk.second, p = plain.second;
        b[21] = b[22] = p[21] = p[22] = 0;
        // Finds the first differing byte for the message; it equals the size when the files agree.
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure output.
        size_t at = 0;
        while (at < b.size() && b[at] == p[at])
            ++at;
        EXPECT_TRUE(b == p) << "the list's data files differ at " << at;
    }
}

} // namespace
