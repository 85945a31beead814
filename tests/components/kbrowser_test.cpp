// The row engine over a real data file: key ranges, paging both ways, refreshes after deletes,
// unreadable rows, jumps and the scroll-bar mapping.
#include "components/kbrowser.h"
#include "components/opcmd.h"
#include "platform/vcl/keys.h"
#include "tests/components/browfile.h"

#include <set>

namespace {

// Builds "call;number" from the record in the buffer.
class TTestHost final : public TKBrowserHost {
public:
    explicit TTestHost(const TBrowTestRec& rec) : Rec(rec) {}
    void BuildRowStrings(RowRec& row) override {
        row.Strings[0] = BrowTestCall(Rec) + ";" + std::to_string(Rec.Number);
        ++Built;
    }
    // Refers to the fixture's own buffer, the one the data file was constructed with, so
    // BuildRowStrings sees whichever record was read last.
    const TBrowTestRec& Rec;
    int Built = 0;
};

class TKBrowserTest : public TBrowFileFixture {
protected:
    // Key 1 is the call, key 2 the number, and two empty bounds admit the whole file. Each call
    // replaces the previous engine, so a reference returned earlier must not be used afterwards.
    // The page size is set before a test reads its first page.
    TKBrowser& Engine(uint16_t keyNr = 1, const std::string& low = "", const std::string& high = "",
                      int rows = 5) {
        Browser = std::make_unique<TKBrowser>(&Host, File, keyNr, low, high, false);
        Browser->RowCount = static_cast<uint16_t>(rows);
        return *Browser;
    }

    // The calls of the filled rows, in row order.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        // Rows count from 1, not 0. A row without a positive reference holds no record and is left
        // out, so a short page gives a short list.
        for (int i = 1; i <= Browser->RowCount; ++i) {
            const RowRec& r = Browser->Row(i);
            if (r.Ref > 0) calls.push_back(r.Strings[0].substr(0, r.Strings[0].find(';')));
        }
        return calls;
    }

    // Has to be declared before Browser, which keeps a pointer to it: members are destroyed in
    // reverse order, so the engine goes first.
    TTestHost Host{Rec};
    std::unique_ptr<TKBrowser> Browser;
};

// The high key bounds by its own length: DLZZZ sorts after DL but begins with it and so belongs to
// the range, while DM0AA does not. The four matching calls fit into ten rows, so the first and the
// last page show the same records and differ only in the cursor.
TEST_F(TKBrowserTest, RangeOfTwoLettersPagesExactlyThoseKeys) {
    int n = 0;
    for (const char* call : {"DK9ZZ", "DL1AA", "DM0AA", "DL7XY", "DJ2AB", "DL", "DLZZZ", "EA1A", "D"})
        Add(call, ++n);
    TKBrowser& b = Engine(1, "DL", "DL", 10);
    EXPECT_EQ(b.FirstPage(), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DL", "DL1AA", "DL7XY", "DLZZZ"}));
    EXPECT_TRUE(b.Valid);
    EXPECT_EQ(b.LastPage(), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DL", "DL1AA", "DL7XY", "DLZZZ"}));
    EXPECT_EQ(b.CurrentRow, 4) << "the last page puts the cursor on the last record";

    // D is a prefix of the low key, not the other way round, so it sorts below the range and is
    // out.
    struct {
        const char* Key;
        bool In;
    } cases[] = {{"DL", true}, {"DLA", true}, {"DK9ZZ", false}, {"DM", false}, {"D", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(b.InRange(c.Key), c.In) << c.Key;

    // An empty high key bounds nothing above; an empty range admits everything.
    b.HighKey.clear();
    EXPECT_TRUE(b.InRange("ZZZ"));
    b.LowKey.clear();
    EXPECT_TRUE(b.InRange(""));
}

// An empty range is reported by the result 1, not by an exception. The cursor still stands on row
// 1, so callers must check Valid or the reference 0 before they act on the current row.
TEST_F(TKBrowserTest, EmptyRangeGivesAnEmptyPage) {
    Add("DL1AA", 1);
    TKBrowser& b = Engine(1, "OE", "OE", 5);
    EXPECT_EQ(b.FirstPage(), 1);
    EXPECT_FALSE(b.Valid);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(b.CurrentRow, 1);
    EXPECT_EQ(b.LastPage(), 1);
    EXPECT_EQ(b.CurrentKey(), "");
    EXPECT_EQ(b.CurrentRef(), 0);
}

// The third argument's neighbour, the mode, decides where the cursor ends: the calls with 1 may
// move it to the edge row, the single step with 0 leaves it in its row. Moved returns how far the
// page really went, and reaching an end is no error, so the result stays 0.
TEST_F(TKBrowserTest, PagingStopsAtTheEndsOfTheRange) {
    AddNumbered(8);
    TKBrowser& b = Engine(1, "", "", 5);
    ASSERT_EQ(b.FirstPage(), 0);
    int moved = -1;
    EXPECT_EQ(b.PageUp(5, 1, true, moved), 0);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(b.CurrentRow, 1);

    b.SetCurrentRow(2);
    EXPECT_EQ(b.PageDown(5, 1, true, moved), 0);
    // Eight records less the five on show leave three to move, although five were asked for.
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(Calls(), (std::vector<std::string>{NumberedCall(4), NumberedCall(5), NumberedCall(6),
                                                 NumberedCall(7), NumberedCall(8)}));
    EXPECT_EQ(b.CurrentRow, 2) << "mode 1 keeps the cursor's row when rows moved";
    EXPECT_EQ(b.PageDown(5, 1, true, moved), 0);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(b.CurrentRow, 5) << "nothing moved: the cursor goes to the last row";

    // One row up from the top scrolls the page down by one.
    b.SetCurrentRow(1);
    EXPECT_EQ(b.PageUp(1, 0, true, moved), 0);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Calls().front(), NumberedCall(3));
    EXPECT_EQ(Calls().back(), NumberedCall(7));
    // The cursor stayed in row 1 while the page slid under it from 4..8 to 3..7.
    EXPECT_EQ(b.CurrentKey(), NumberedCall(3));
}

// Walks the whole file in both directions and compares the sequences, so a record skipped or shown
// twice at a page border is noticed.
TEST_F(TKBrowserTest, PagesThroughFiveThousandRecordsBothWays) {
    AddNumbered(5000);
    TKBrowser& b = Engine(1, "", "", 23);
    ASSERT_EQ(b.FirstPage(), 0);
    std::vector<std::string> forward = Calls();
    int moved = 0;
    // The end shows only in moved being 0, since the status stays 0 there; without the second
    // condition the loop would not stop.
    while (b.PageDown(b.RowCount, 1, true, moved) == 0 && moved > 0) {
        std::vector<std::string> page = Calls();
        // Only the last moved rows are new. With 23 rows the final step moves just 9 (5000 - 217 *
        // 23), and the other 14 rows were collected before.
        forward.insert(forward.end(), page.end() - moved, page.end());
    }
    ASSERT_EQ(forward.size(), 5000u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(forward[static_cast<size_t>(i)], NumberedCall(i + 1));

    ASSERT_EQ(b.LastPage(), 0);
    std::vector<std::string> backward = Calls();
    while (b.PageUp(b.RowCount, 1, true, moved) == 0 && moved > 0) {
        std::vector<std::string> page = Calls();
        // Mirror image of the way down: the new rows are at the top of the page and go in front of
        // what was collected.
        backward.insert(backward.begin(), page.begin(), page.begin() + moved);
    }
    EXPECT_EQ(backward, forward);

    // The same one row at a time, by the number index.
    b.KeyNr = 2;
    // The changed key number takes effect by reading a fresh first page, since the rows on show
    // still come from the call index.
    ASSERT_EQ(b.FirstPage(), 0);
    std::set<std::string> seen;
    for (const std::string& c : Calls())
        seen.insert(c);
    while (b.PageDown(1, 0, true, moved) == 0 && moved == 1)
        EXPECT_TRUE(seen.insert(Calls().back()).second);
    EXPECT_EQ(seen.size(), 5000u);
}

// Records are deleted through the file, past the engine, so its page is out of date until
// RefreshPage is called.
TEST_F(TKBrowserTest, RefreshAfterDeletingKeepsTheScreenRow) {
    AddNumbered(10);
    TKBrowser& b = Engine(1, "", "", 5);
    ASSERT_EQ(b.FirstPage(), 0);
    b.SetCurrentRow(3);
    Delete(NumberedCall(3));
    EXPECT_EQ(b.RefreshPage(), 0);
    EXPECT_EQ(b.CurrentRow, 3);
    EXPECT_EQ(b.CurrentKey(), NumberedCall(4)) << "the next record takes the deleted one's row";
    EXPECT_EQ(Calls(), (std::vector<std::string>{NumberedCall(1), NumberedCall(2), NumberedCall(4),
                                                 NumberedCall(5), NumberedCall(6)}));

    // In the middle of the file the record stays in its row.
    ASSERT_EQ(b.GotoKey(1, 5, 4, 0, NumberedCall(8)), 0);
    // GotoKey was asked for five rows with the key in row 4. As call 3 is gone, that gives calls 5
    // to 9.
    EXPECT_EQ(b.CurrentRow, 4);
    EXPECT_EQ(b.CurrentKey(), NumberedCall(8));
    EXPECT_EQ(Calls().front(), NumberedCall(5));

    // The last record gives way to the one before it.
    ASSERT_EQ(b.LastPage(), 0);
    // The cursor is on call 10 here, and no later record exists to take its place.
    Delete(NumberedCall(10));
    EXPECT_EQ(b.RefreshPage(), 0);
    EXPECT_EQ(b.CurrentKey(), NumberedCall(9));
    EXPECT_EQ(Calls().back(), NumberedCall(9));

    // Nothing left in range: an empty page.
    b.LowKey = b.HighKey = NumberedCall(9);
    // Both bounds are call 9, so this removes the only record the range still admits.
    Delete(NumberedCall(9));
    EXPECT_EQ(b.RefreshPage(), 1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(b.CurrentRow, 1);
}

TEST_F(TKBrowserTest, UnreadableRowShowsItsTextAndTheOthersTheirOwn) {
    AddNumbered(4);
    File->ReadFind(1, NumberedCall(2));
    const int32_t ref = File->CurrentRef();
    // Must happen before the first page is read. The key stays in the index, so the engine still
    // finds a second row but cannot read its record.
    SpoilRecord(ref);
    TKBrowser& b = Engine(1, "", "", 4);
    EXPECT_EQ(b.FirstPage(), 0);
    // The failure is kept in the row's own status; FirstPage as a whole still reports success.
    EXPECT_EQ(b.Row(2).Status, -1);
    // This text comes from the engine, as BuildRowStrings of the test host has no such wording.
    EXPECT_EQ(b.Row(2).Strings[0], " ***** Datensatz nicht lesbar *****");
    EXPECT_EQ(b.Row(3).Strings[0], NumberedCall(3) + ";3");
    EXPECT_EQ(b.Row(4).Strings[0], NumberedCall(4) + ";4");
    // The page can still be moved.
    int moved = 0;
    EXPECT_EQ(b.PageUp(1, 0, true, moved), 0);
    EXPECT_TRUE(b.Valid);
    // Reading it when the operator acts on it fails.
    b.SetCurrentRow(2);
    // FetchRow reads the record again instead of trusting the row on show, and a successful call
    // leaves its strings in ScratchRow.
    EXPECT_NE(b.FetchRow(2), 0);
    EXPECT_EQ(b.FetchRow(3), 0);
    EXPECT_EQ(b.ScratchRow().Strings[0], NumberedCall(3) + ";3");
}

// A key outside the range is replaced by the nearest end of the range, and the wanted row gives
// way when there are too few records on one side.
TEST_F(TKBrowserTest, GotoKeyClampsIntoTheRange) {
    int n = 0;
    for (const char* call : {"DK1A", "DL1A", "DL2A", "DL3A", "DL4A", "DM1A"})
        Add(call, ++n);
    TKBrowser& b = Engine(1, "DL", "DL", 3);
    ASSERT_EQ(b.GotoKey(1, 3, 2, 0, "DA"), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DL1A", "DL2A", "DL3A"}));
    // Row 2 was asked for, but nothing in the range precedes DL1A, so the record lands in row 1.
    EXPECT_EQ(b.CurrentKey(), "DL1A");
    ASSERT_EQ(b.GotoKey(1, 3, 2, 0, "ZZ"), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DL2A", "DL3A", "DL4A"}));
    EXPECT_EQ(b.CurrentKey(), "DL4A");
    // A reference of 0 with an existing key finds that key.
    ASSERT_EQ(b.GotoKey(1, 3, 1, 0, "DL3A"), 0);
    EXPECT_EQ(b.CurrentKey(), "DL3A");
    // Row 1 was asked for, but only DL4A follows; DL2A is added above and pushes DL3A down to row
    // 2.
    EXPECT_EQ(b.CurrentRow, 2) << "too few keys follow: the page fills from above";
    EXPECT_EQ(b.GotoKey(1, 101, 1, 0, "DL1A"), 0) << "more rows than the page holds: nothing happens";
    EXPECT_EQ(b.RowCount, 3);
}

// Changing the number of rows may move the cursor to another row, but not to another record.
TEST_F(TKBrowserTest, GrowAndShrinkKeepTheCurrentRecord) {
    AddNumbered(20);
    TKBrowser& b = Engine(1, "", "", 5);
    ASSERT_EQ(b.GotoKey(1, 5, 5, 0, NumberedCall(18)), 0);
    EXPECT_EQ(Calls().front(), NumberedCall(14));
    EXPECT_EQ(Calls().back(), NumberedCall(18));
    ASSERT_EQ(b.GrowPage(8), 0);
    EXPECT_EQ(Calls().size(), 8u);
    // Only calls 19 and 20 follow 18, so two of the three new rows are filled below and the third
    // above, which gives 13 to 20.
    EXPECT_EQ(Calls().front(), NumberedCall(13));
    EXPECT_EQ(b.CurrentKey(), NumberedCall(18));
    ASSERT_EQ(b.ShrinkPage(3), 0);
    EXPECT_EQ(b.RowCount, 3);
    // Call 18 was in row 6 of the larger page, which three rows no longer have, so it becomes the
    // last row.
    EXPECT_EQ(b.CurrentRow, 3);
    EXPECT_EQ(b.CurrentKey(), NumberedCall(18));
    EXPECT_EQ(Calls().size(), 3u);
}

// Positions between the ends are treated as estimates: they must not fall as the keys rise, and
// only the two ends are checked exactly.
TEST_F(TKBrowserTest, ScrollPositionsFollowTheKeyOrder) {
    AddNumbered(600);
    TKBrowser& b = Engine(1, "", "", 5);
    const uint16_t max = BrowVScrollMax(File->RecordCount());
    EXPECT_EQ(max, 599);
    uint16_t pos = 99;
    EXPECT_EQ(b.ScrollPositionOfKey(pos, max, 0, NumberedCall(1)), 0);
    EXPECT_EQ(pos, 0);
    int previous = 0;
    for (int i = 1; i <= 600; i += 37) {
        // Finding the record first supplies the reference that belongs to the key, as the pair is
        // passed on together.
        File->ReadFind(1, NumberedCall(i));
        ASSERT_EQ(b.ScrollPositionOfKey(pos, max, File->CurrentRef(), NumberedCall(i)), 0);
        EXPECT_GE(pos, previous) << i;
        previous = pos;
    }
    EXPECT_GT(previous, 400);

    int32_t ref = 0;
    std::string key;
    EXPECT_EQ(b.KeyAtScrollPosition(0, ref, key, max), 0);
    EXPECT_EQ(key, NumberedCall(1));
    EXPECT_EQ(b.KeyAtScrollPosition(max, ref, key, max), 0);
    EXPECT_EQ(key, NumberedCall(600));
    EXPECT_EQ(b.KeyAtScrollPosition(300, ref, key, max), 0);
    ASSERT_EQ(b.ScrollPositionOfKey(pos, max, ref, key), 0);
    // The way from position to key and back may drift by up to 15 of the 599 positions.
    EXPECT_NEAR(pos, 300, 15);
}

// Up to 3001 records the maximum is the count less one, so 3001 gives 3000; the larger counts
// tested give a fixed 247. Counts of 0 and -1 give 0 and do not wrap round in the unsigned result.
TEST(BrowVScrollMax, OnePositionPerRecordUpTo3001) {
    struct {
        int32_t Count;
        uint16_t Max;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3000, 2999}, {3001, 3000}, {3002, 247}, {5000, 247}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(BrowVScrollMax(c.Count), c.Max) << c.Count;
}

// With a single record there is no order to place it in; pos must be overwritten with 0 even
// though the maximum is 10.
TEST_F(TKBrowserTest, ScrollPositionWithFewerThanTwoKeysIsZero) {
    Add("DL1A", 1);
    TKBrowser& b = Engine();
    uint16_t pos = 7;
    EXPECT_EQ(b.ScrollPositionOfKey(pos, 10, 1, "DL1A"), 0);
    EXPECT_EQ(pos, 0);
}

// A null file is refused by the constructor itself, so no engine without a file can come into
// being.
TEST_F(TKBrowserTest, ConstructionFailsWithoutAFile) {
    try {
        TKBrowser b(&Host, nullptr, 1, "", "", false);
        FAIL() << "no exception";
    } catch (const EConstructorInvalid& e) {
        // The literal is split because a hex escape takes in every hex digit that follows: without
        // the break the two letters f would become part of \xF6.
        EXPECT_STREQ(e.what(), "Datenbank kann nicht ge\xF6"
                               "ffnet werden!");
    }
}

// The modifiers must match as a whole: A gives one command alone and another with Ctrl, but none
// with Shift, Alt or Ctrl and Shift together. Letters are passed as capitals, which are also their
// virtual key codes.
TEST(BrowKeyToCommand, KeysGiveTheirCommands) {
    struct {
        unsigned Shift;
        uint16_t Key;
        uint16_t Code;
    } cases[] = {
        {ssCtrl, 'A', 183},    {ssAlt, 'A', 0},
        {ssShift, 'A', 0},     {0, 'A', 1001},
        {ssShift, VK_F1, 141}, {ssShift, VK_F2, 0},
        {0, VK_F1, 0},         {ssCtrl, VK_F1, 169},
        {ssShift, VK_F4, 140}, {0, VK_F2, 150},
        {0, VK_F10, 158},      {ssCtrl, VK_F10, 178},
        {0, VK_F11, 0},        {0, 'C', 0},
        {0, 'J', 0},           {0, 'X', 0},
        {0, 'Z', 1025},        {ssCtrl, 'Z', 185},
        {0, 'K', 1010},        {0, 'W', 1022},
        {0, VK_RETURN, 3},     {ssCtrl, VK_RETURN, 0},
        {0, VK_DELETE, 188},   {0, VK_ADD, 197},
        {0, VK_SUBTRACT, 198}, {ssCtrl | ssShift, 'A', 0},
        {0, VK_TAB, 179},      {0, VK_ESCAPE, 4},
        {0, VK_NEXT, 15},      {0, VK_UP, 12},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a key without a command must set the code to 0 and
        // not merely leave it alone.
        uint16_t code = 77;
        BrowKeyToCommand(code, c.Shift, c.Key);
        EXPECT_EQ(code, c.Code) << "shift " << c.Shift << " key " << c.Key;
    }
}

} // namespace
