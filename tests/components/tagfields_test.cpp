/*
 * Checks the tagged texts kept in the area at the end of a call-list record. Each entry is a
 * length byte that counts itself, a tag byte and the text; entries follow one another without
 * gaps, and the record holds the number of bytes in use. The tests work on one zeroed record and
 * look at the raw bytes as well as at the values read back. The last test goes through the global
 * buffer pointers of the two files instead of passing a record.
 */
#include "components/tagfields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class TaggedFields : public ::testing::Test {
protected:
    void SetUp() override { std::memset(Record.get(), 0, sizeof(TCallListRecord)); }
    // The buffer pointers are globals and may point into records that die with the test, so they
    // are cleared for the next one.
    void TearDown() override {
        CallListBuffer = nullptr;
        CallDataBuffer = nullptr;
    }
    std::vector<uint8_t> Area(size_t n) const {
        return std::vector<uint8_t>(Record->TagArea, Record->TagArea + n);
    }
    int32_t Used() const { return Record->TagUsedLength; }
    bool AreaZeroFrom(size_t from) const {
        for (size_t i = from; i < sizeof Record->TagArea; ++i)
            if (Record->TagArea[i] != 0) return false;
        return true;
    }

    std::unique_ptr<TCallListRecord> Record = std::make_unique<TCallListRecord>();
};

TEST_F(TaggedFields, StoreReplaceAndRemove) {
    EXPECT_EQ(TaggedFieldPut(*Record, 3, "Berlin"), TExtraFieldStatus::Done);
    // Six letters plus the length byte and the tag byte make 8.
    EXPECT_EQ(Used(), 8);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(Record.get());
    // The area starts 23 bytes into the record, so a record with 8 used bytes is 23 + 8 = 31 bytes
    // long.
    EXPECT_EQ(std::vector<uint8_t>(bytes + 23, bytes + 31),
              (std::vector<uint8_t>{8, 3, 'B', 'e', 'r', 'l', 'i', 'n'}));
    EXPECT_EQ(TaggedRecordLength(*Record), 31);

    EXPECT_EQ(TaggedFieldPut(*Record, 3, "Bonn"), TExtraFieldStatus::Done);
    EXPECT_EQ(Used(), 6);
    EXPECT_EQ(TaggedFieldGet(*Record, 3), "Bonn");
    // The shorter text needs 6 bytes instead of 8, and the two bytes given up must be zero again,
    // not leftovers of the old text.
    EXPECT_TRUE(AreaZeroFrom(6));

    EXPECT_EQ(TaggedFieldPut(*Record, 3, ""), TExtraFieldStatus::Done);
    EXPECT_EQ(Used(), 0);
    EXPECT_TRUE(AreaZeroFrom(0));
    EXPECT_EQ(TaggedFieldGet(*Record, 3), "");
}

TEST_F(TaggedFields, OtherEntriesKeepTheirOrderWhenOneChangesLength) {
    TaggedFieldPut(*Record, 1, "DIG-123");
    TaggedFieldPut(*Record, 4, "Hans");
    TaggedFieldPut(*Record, 6, "D01");
    TaggedFieldPut(*Record, 4, "Hans-Joachim");
    EXPECT_EQ(Area(4), (std::vector<uint8_t>{9, 1, 'D', 'I'}));
    // The longer text stays in second place: 12 letters + 2 = 14 bytes from offset 9. The entry
    // behind it moves from offset 15 to 9 + 14 = 23.
    EXPECT_EQ(Record->TagArea[9], 14);
    EXPECT_EQ(Record->TagArea[10], 4);
    EXPECT_EQ(Record->TagArea[23], 5);
    EXPECT_EQ(Record->TagArea[24], 6);
    EXPECT_EQ(Used(), 9 + 14 + 5);
    TaggedFieldPut(*Record, 4, "");
    EXPECT_EQ(Used(), 14);
    EXPECT_EQ(TaggedFieldGet(*Record, 1), "DIG-123");
    EXPECT_EQ(TaggedFieldGet(*Record, 6), "D01");
    EXPECT_TRUE(AreaZeroFrom(14));
}

TEST_F(TaggedFields, SemicolonsAreStoredAsCommas) {
    TaggedFieldPut(*Record, 17, "a;b");
    EXPECT_EQ(TaggedFieldGet(*Record, 17), "a,b");
}

TEST_F(TaggedFields, AbsentTagsAndEmptyRecordsReadEmpty) {
    EXPECT_EQ(TaggedFieldGet(*Record, 5), "");
    TaggedFieldPut(*Record, 2, "x");
    EXPECT_EQ(TaggedFieldGet(*Record, 5), "");
    // Removing a tag that is not there counts as done and leaves the 3 bytes of the other entry
    // alone.
    EXPECT_EQ(TaggedFieldPut(*Record, 5, ""), TExtraFieldStatus::Done);
    EXPECT_EQ(Used(), 3);
}

TEST_F(TaggedFields, TextsAreCutTo253Characters) {
    const std::string longText(300, 'x');
    // The length byte counts itself and the tag, so its maximum of 255 leaves 253 characters for
    // the text. The cut text is stored all the same.
    EXPECT_EQ(TaggedFieldPut(*Record, 20, longText), TExtraFieldStatus::TextCut);
    EXPECT_EQ(TaggedFieldGet(*Record, 20), std::string(253, 'x'));
    EXPECT_EQ(Record->TagArea[0], 255);
    EXPECT_EQ(Used(), 255);
}

TEST_F(TaggedFields, AFullAreaRefusesTheEntryAndKeepsTheRecord) {
    // Seven entries of 255 bytes leave 215 bytes.
    for (uint8_t tag = 1; tag <= 7; ++tag)
        ASSERT_EQ(TaggedFieldPut(*Record, tag, std::string(253, static_cast<char>('a' + tag))),
                  TExtraFieldStatus::Done);
    EXPECT_EQ(Used(), 1785);
    // 213 characters + 2 fill the remaining 215 bytes exactly, 1785 + 215 = 2000.
    EXPECT_EQ(TaggedFieldPut(*Record, 8, std::string(213, 'z')), TExtraFieldStatus::Done);
    EXPECT_EQ(Used(), 2000);
    const auto before = Area(2000);
    EXPECT_EQ(TaggedFieldPut(*Record, 9, "A"), TExtraFieldStatus::AreaFull);
    // Replacing tag 8 would free its 215 bytes but needs 214 + 2 = 216. The refusal must come
    // before the old entry is removed, or its text would be lost.
    EXPECT_EQ(TaggedFieldPut(*Record, 8, std::string(214, 'z')), TExtraFieldStatus::AreaFull);
    EXPECT_EQ(Used(), 2000);
    EXPECT_EQ(Area(2000), before);
    // Shrinking an entry still works, and so does a replacement of the same length.
    EXPECT_EQ(TaggedFieldPut(*Record, 8, std::string(213, 'y')), TExtraFieldStatus::Done);
    EXPECT_EQ(TaggedFieldPut(*Record, 1, "short"), TExtraFieldStatus::Done);
    EXPECT_EQ(TaggedFieldGet(*Record, 8), std::string(213, 'y'));
}

TEST_F(TaggedFields, DamagedChainsEndTheReading) {
    TaggedFieldPut(*Record, 1, "one");
    TaggedFieldPut(*Record, 2, "two");
    // The first entry takes 3 + 2 = 5 bytes, so offset 5 is the length byte of the second.
    Record->TagArea[5] = 200; // second entry claims more than the used length
    EXPECT_EQ(TaggedFieldGet(*Record, 1), "one");
    EXPECT_EQ(TaggedFieldGet(*Record, 2), "");
    // Even a tag not yet in the record is refused, because the end of a broken chain cannot be
    // relied on for appending. The used length stays at 10.
    EXPECT_EQ(TaggedFieldPut(*Record, 3, "new"), TExtraFieldStatus::Damaged);
    EXPECT_EQ(Used(), 10);

    Record->TagUsedLength = 5000;
    EXPECT_EQ(TaggedFieldGet(*Record, 1), "");
    EXPECT_EQ(TaggedFieldPut(*Record, 1, "x"), TExtraFieldStatus::Damaged);
    Record->TagUsedLength = -7;
    EXPECT_EQ(TaggedFieldGet(*Record, 1), "");
    // A negative used length counts as zero, which leaves the 23 bytes before the area.
    EXPECT_EQ(TaggedRecordLength(*Record), 23);
}

TEST_F(TaggedFields, RandomChainsNeverReadOrWriteOutsideTheArea) {
    // A fixed seed makes each run produce the same chains, so a failing round can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        // Mostly small values from 0 to 11 give short entries that chain for a while; the
        // occasional full-range byte breaks the chain. The used length runs from -100 to 2099,
        // past both ends of the valid range.
        for (uint8_t& b : Record->TagArea)
            b = static_cast<uint8_t>(next() % 7 == 0 ? next() : next() % 12);
        Record->TagUsedLength = static_cast<int32_t>(next() % 2200) - 100;
        const uint8_t tag = static_cast<uint8_t>(next() % 12);
        const std::string got = TaggedFieldGet(*Record, tag);
        EXPECT_LE(got.size(), 253u);
        const TExtraFieldStatus s = TaggedFieldPut(*Record, tag, std::string(next() % 300, 'q'));
        if (s == TExtraFieldStatus::Done || s == TExtraFieldStatus::TextCut) {
            EXPECT_GE(Used(), 0);
            EXPECT_LE(Used(), 2000);
        }
    }
}

TEST_F(TaggedFields, FileBuffersOfBothFiles) {
    // Without a buffer set, writing reports NoRecord and reading gives an empty text.
    EXPECT_EQ(ListExtraFieldPut(4, "Hans"), TExtraFieldStatus::NoRecord);
    EXPECT_EQ(ListExtraField(4), "");

    auto data = std::make_unique<TCallDataRecord>();
    std::memset(data.get(), 0, sizeof(TCallDataRecord));
    CallListBuffer = Record.get();
    CallDataBuffer = data.get();
    EXPECT_EQ(ListExtraFieldPut(4, "Hans"), TExtraFieldStatus::Done);
    EXPECT_EQ(ListExtraField(4), "Hans");
    EXPECT_EQ(ListExtraFieldGet(4), "Hans");
    EXPECT_EQ(ExtraFieldGet(4), "");

    struct TDok {
        const char* Stored;
        const char* Read;
    };
    // Reading tag 7 through ExtraField drops what stands before the first blank but keeps the
    // blank: "12 ABC" gives " ABC". ExtraFieldGet returns the stored text uncut.
    const TDok doks[] = {{"12 ABC", " ABC"}, {"ABC", "ABC"}, {" ABC", " ABC"}, {"A B C", " B C"}};
    for (const TDok& d : doks) {
        SCOPED_TRACE(d.Stored);
        EXPECT_EQ(ExtraFieldPut(7, d.Stored), TExtraFieldStatus::Done);
        EXPECT_EQ(ExtraField(7), d.Read);
        EXPECT_EQ(ExtraFieldGet(7), d.Stored);
        EXPECT_EQ(ExtraFieldGet(7, data.get()), d.Stored);
    }
    ExtraFieldPut(5, "12 Name");
    EXPECT_EQ(ExtraField(5), "12 Name"); // only tag 7 is cut
}

} // namespace
