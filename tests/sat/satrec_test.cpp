// The stored 10-byte reals and the per-slot satellite tables.
#include "tests/sat/sat_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>

TEST(SatExtendedTest, ConvertsExactlyBothWaysAndMatchesTheX87Layout) {
    // The values include the awkward ends of the format: 1e-4940 is below the smallest normal
    // number, 1.18973e4932 is close to the largest, and thirds and sevenths fill the whole
    // mantissa.
    const long double values[] = {0.0L,     -0.0L,     1.0L,     -1.0L,        0.0012L,         14.2L,
                                  101.98L,  24045.25L, -1.2e-4L, 1e-4940L,     1.18973e4932L,   3.0L / 7.0L,
                                  36891.0L, 2.5e-300L, 1e300L,   -123456.789L, 0.000000001234L, 1.0L / 3.0L};
    for (long double v : values) {
        const TExtended80 e = LongDoubleToExtended(v);
        EXPECT_EQ(ExtendedToLongDouble(e), v) << static_cast<double>(v);
        // Negative and positive zero compare equal, so the sign has to be checked separately.
        EXPECT_EQ(std::signbit(ExtendedToLongDouble(e)), std::signbit(v));
#if defined(__x86_64__) || defined(__i386__)
        // The host's long double is the same format: its bytes are the oracle.
        uint8_t host[16] = {};
        // The value occupies ten bytes; the rest of a long double is padding and may hold
        // anything.
        std::memcpy(host, &v, 10);
        EXPECT_EQ(std::memcmp(host, e.Bytes, 10), 0) << static_cast<double>(v);
#endif
    }
    EXPECT_TRUE(
        std::isinf(ExtendedToLongDouble(LongDoubleToExtended(std::numeric_limits<long double>::infinity()))));
    EXPECT_TRUE(std::isnan(
        ExtendedToLongDouble(LongDoubleToExtended(std::numeric_limits<long double>::quiet_NaN()))));
    // 1.0: integer bit set, exponent 16383.
    const TExtended80 one = LongDoubleToExtended(1.0L);
    const uint8_t expected[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(std::memcmp(one.Bytes, expected, 10), 0);
}

TEST(SatRecordTest, NameAndKey) {
    TSatelliteRec rec{};
    // The name is cut to its first 30 characters and keeps its case, while the key is turned to
    // upper case and filled with blanks to 30.
    SetSatName(rec, "ao-7 with a name longer than thirty characters");
    EXPECT_EQ(SatName(rec), "ao-7 with a name longer than t");
    EXPECT_EQ(SatNameKey("ao-7"), "AO-7" + std::string(26, ' '));
    // Letters above ASCII are raised too, as single bytes, so the key does not depend on how such
    // a name was typed.
    EXPECT_EQ(SatNameKey("\xE4o"), "\xC4O" + std::string(28, ' '));
}

// Works on the in-memory tables alone, without a data directory or the file manager, and uses slot
// 5.
class TSatViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<TSatelliteRec> records(3);
        for (auto& r : records)
            r = TSatelliteRec{};
        SetSatName(records[0], "AO-7");
        SetSatName(records[1], "Iss");
        SetSatName(records[2], "Moon");
        // The marked record is the middle one, so a search by mark cannot succeed by staying at
        // the first record.
        records[1].MarkFlag = 1;
        SatViewLoad(SatViews, 5, records);
    }
    void TearDown() override { SatViewFree(SatViews, 5); }
};

TEST_F(TSatViewsTest, SelectsByNameAndByMark) {
    // Key 1 is the name and key 2 the mark. The lower-case spelling finds "Iss" because both sides
    // are compared in upper case.
    SatViewSelectByName(SatViews, 5, 1, SatNameKey("iss"));
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(SatName(SatViewCurrent(SatViews, 5)), "Iss");
    // Goes back to the first record, so that finding "Iss" again is the work of the search by
    // mark.
    SatViewSelectFirst(SatViews, 5);
    SatViewSelectByName(SatViews, 5, 2, "\x01");
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(SatName(SatViewCurrent(SatViews, 5)), "Iss");
    EXPECT_EQ(SatViewCount(SatViews, 5), 3);
}

TEST_F(TSatViewsTest, EmptyKeyFailsAtOnceAndAMissLeavesTheEmptyLastEntryCurrent) {
    SatViewSelectByName(SatViews, 5, 1, SatNameKey("Moon"));
    // The array counts from 0, so slot 5 is element 4, but Current counts from 1: 3 is "Moon".
    ASSERT_EQ(SatViews.Slots[4].Current, 3);
    // A blank key is refused before any search and the current record stays; a real key that is
    // not found moves Current to 3 + 1 = 4. Callers therefore have to look at DbShellStatus before
    // they use the current record.
    SatViewSelectByName(SatViews, 5, 1, std::string(30, ' '));
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_EQ(SatViews.Slots[4].Current, 3);
    SatViewSelectByName(SatViews, 5, 1, SatNameKey("FO-29"));
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_EQ(SatViews.Slots[4].Current, 4); // the empty entry n + 1
    EXPECT_EQ(SatViewCurrent(SatViews, 5).Name[0], 0);
}

TEST_F(TSatViewsTest, NextStopsAtTheLastNamedRecord) {
    SatViewSelectFirst(SatViews, 5);
    // The first name is taken before the loop because each round moves on before it reads.
    std::vector<std::string> names{SatName(SatViewCurrent(SatViews, 5))};
    for (;;) {
        SatViewSelectNext(SatViews, 5);
        if (DbShellStatus != 0) break;
        names.push_back(SatName(SatViewCurrent(SatViews, 5)));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"AO-7", "Iss", "Moon"}));
    // Running off the end leaves the last record current, unlike a failed search by name.
    EXPECT_EQ(SatViews.Slots[4].Current, 3);
}
