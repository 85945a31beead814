// Field reads that remember a record's entries, the catalogue's columns and the last date: whatever
// they keep must follow every change of the bytes they were made from.
#include "tests/datafiles/logbuch_fixture.h"

#include "engine/opdate.h"
#include "engine/opstring.h"

#include <array>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

// Each entry is stored in the given order as a length byte, a field byte and the text, and the
// length counts these two header bytes as well. {2, "DL1ABC"} therefore fills offsets 0 to 7 and a
// second entry starts at offset 8, which the tests below rely on when they patch bytes by hand.
TQsoRecord RecordOf(const std::vector<std::pair<uint8_t, std::string>>& entries) {
    TQsoRecord r{};
    for (const auto& [field, text] : entries)
        EXPECT_TRUE(PutQsoEntry(r, field, text));
    return r;
}

// Every field of the record read through the index as the plain walk reads it.
void ExpectIndexedAsWalked(const TQsoRecord& r, const char* what) {
    for (int f = 0; f < 256; ++f) {
        const auto field = static_cast<uint8_t>(f);
        // The two start values differ, so a reader that leaves its output alone for a field that
        // is not there fails the comparison below.
        std::string walked = "x", indexed = "y";
        std::string_view view;
        const bool found = QsoEntryText(r, field, walked);
        EXPECT_EQ(QsoEntryTextIndexed(r, field, indexed), found) << what << " field " << f;
        EXPECT_EQ(QsoEntryView(r, field, view), found) << what << " field " << f;
        EXPECT_EQ(indexed, walked) << what << " field " << f;
        EXPECT_EQ(std::string(view), walked) << what << " field " << f;
    }
    // All fields at once from one walk.
    std::array<std::string_view, 256> views;
    // An absent field must come back empty, so each slot has to be written, not just those of the
    // fields found.
    views.fill("stale");
    QsoEntryViews(r, views);
    for (int f = 0; f < 256; ++f) {
        std::string walked;
        QsoEntryText(r, static_cast<uint8_t>(f), walked);
        EXPECT_EQ(std::string(views[f]), walked) << what << " field " << f << " (all at once)";
    }
}

TEST(TQsoEntryIndexTest, IndexedReadsFindWhatTheWalkFinds) {
    TQsoRecord plain = RecordOf({{2, "DL1ABC"}, {1, "01.02.2024"}, {16, "CW"}, {255, "last"}, {0, "zero"}});
    TQsoRecord twice = RecordOf({{2, "DL1ABC"}, {16, "CW"}});
    // A second entry of a field behind the first: the first one counts.
    twice.Tagged[twice.UsedLength] = 5;
    twice.Tagged[twice.UsedLength + 1] = 2;
    std::memcpy(twice.Tagged + twice.UsedLength + 2, "K1A", 3);
    // The used part grows from 12 to 17 bytes; without this the walk would end before the second
    // entry. PutQsoEntry cannot build such a record, as it replaces the entry a field already has.
    twice.UsedLength += 5;
    TQsoRecord shortEntry = RecordOf({{2, "DL1ABC"}, {3, "DL"}});
    shortEntry.Tagged[8] = 1; // shorter than its header: the walk ends there
    TQsoRecord beyondUsed = RecordOf({{2, "DL1ABC"}, {3, "DL"}});
    beyondUsed.Tagged[8] = 60; // reaches past the used length
    TQsoRecord beyondLimit = RecordOf({{2, "DL1ABC"}});
    beyondLimit.UsedLength = 8000;
    beyondLimit.Tagged[8] = 250;
    beyondLimit.Tagged[9] = 7;
    // The entry of field 7 ends at 8 + 250 = 258, and from there each step of the walk is 255
    // bytes. The last one begins at 258 + 30 * 255 = 7908 and would end at 8163, past the 8000
    // bytes of the tagged part.
    std::memset(beyondLimit.Tagged + 258, 255, 7742);
    TQsoRecord overlong = RecordOf({{2, "DL1ABC"}});
    overlong.UsedLength = 9000;
    TQsoRecord negative = RecordOf({{2, "DL1ABC"}});
    negative.UsedLength = -5;
    const TQsoRecord empty{};
    const std::pair<const TQsoRecord*, const char*> records[] = {
        {&plain, "plain"},
        {&twice, "twice"},
        {&shortEntry, "short entry"},
        {&beyondUsed, "beyond used"},
        {&beyondLimit, "beyond 8000"},
        {&overlong, "used 9000"},
        {&negative, "used < 0"},
        {&empty, "empty"},
    };
    // The second round comes back to records that were read before, with seven others in between,
    // so an index kept from the first round has to be matched to the right record.
    for (int round = 0; round < 2; ++round)
        for (const auto& [record, what] : records)
            ExpectIndexedAsWalked(*record, what);
}

TEST(TQsoEntryIndexTest, ReadsFollowTheRecordsBytes) {
    TQsoRecord r = RecordOf({{2, "DL1ABC"}, {16, "CW"}, {19, "Hans"}});
    TQsoRecord s = RecordOf({{2, "F5XYZ"}, {19, "Jean"}});
    TQsoRecord t = RecordOf({{19, "Karl"}, {2, "OE1AB"}});
    std::string v;
    ASSERT_TRUE(QsoEntryTextIndexed(r, 19, v));
    EXPECT_EQ(v, "Hans");
    // The call takes 8 bytes, the mode 4 and the header of field 19 two, so offset 14 is the H of
    // "Hans".
    r.Tagged[14] = 'X'; // the same length, another byte
    QsoEntryTextIndexed(r, 19, v);
    EXPECT_EQ(v, "Xans");
    ASSERT_TRUE(PutQsoEntry(r, 16, "SSB")); // the entries behind move
    QsoEntryTextIndexed(r, 19, v);
    EXPECT_EQ(v, "Xans");
    ASSERT_TRUE(PutQsoEntry(r, 16, ""));
    EXPECT_FALSE(QsoEntryTextIndexed(r, 16, v));
    EXPECT_EQ(v, "");
    // Three records in turn, more than are remembered, and one copied over another.
    for (int round = 0; round < 3; ++round) {
        // t holds its name before its call, so positions remembered for r or s lead to the wrong
        // bytes in t.
        for (const auto& [record, call] :
             {std::pair{&r, "DL1ABC"}, std::pair{&s, "F5XYZ"}, std::pair{&t, "OE1AB"}}) {
            ASSERT_TRUE(QsoEntryTextIndexed(*record, 2, v));
            EXPECT_EQ(v, call);
        }
    }
    // This read comes first so that something can be remembered for the address of s before the
    // bytes of t are copied over it.
    QsoEntryTextIndexed(s, 19, v);
    s = t;
    QsoEntryTextIndexed(s, 19, v);
    EXPECT_EQ(v, "Karl") << "the same address, other bytes";
    const TQsoRecord copy = t;
    QsoEntryTextIndexed(copy, 2, v);
    EXPECT_EQ(v, "OE1AB") << "other address, the same bytes";
    // The same bytes, but fewer of them in use.
    t.UsedLength = 7;
    // "Karl" takes offsets 0 to 5 and the call's entry 6 to 12. With 7 bytes in use that entry
    // reaches past the end, though no tagged byte has changed; comparing the tagged bytes alone
    // would miss it.
    EXPECT_FALSE(QsoEntryTextIndexed(t, 2, v));
}

using TFieldReadTest = TQsoFieldFileTest;

TEST_F(TFieldReadTest, ReadsOfTheBufferFollowItsBytes) {
    SetQsoField(1, 19, 1, "Hans");
    EXPECT_EQ(Field(19), "Hans");
    EXPECT_EQ(Field(2), "DL1ABC");
    // The engine fills the buffer with the next record's bytes, behind the readers' backs.
    TQsoRecord next = RecordOf({{2, "F5XYZ"}, {19, " Jean "}});
    std::memcpy(LogbookQso, &next, sizeof next);
    EXPECT_EQ(Field(19), "Jean");
    EXPECT_EQ(Field(2), "F5XYZ");
    LogbookQso->Tagged[2] = 'K';
    EXPECT_EQ(Field(2), "K5XYZ");
    LogbookQso->UsedLength = 0;
    EXPECT_EQ(Field(2), "");
}

TEST_F(TFieldReadTest, CatalogueChangesAreFollowedAtOnce) {
    TFieldCatalogueEntry* catalogue = CurrentProject->FieldCatalogue;
    // Field 24 has two possible sources, and each gets its own text so that the result shows which
    // one was read. The list's key is the home call padded to ten characters, together with the
    // number 1.
    CallList[{"DL1ABC    ", 1}] = "list";
    ASSERT_TRUE(PutQsoEntry(*LogbookQso, 24, "entry"));
    EXPECT_EQ(Field(24), "list") << "without a column: the call list";
    const uint8_t saved47 = catalogue[47].FieldNo, saved48 = catalogue[48].FieldNo;
    catalogue[47].FieldNo = 24;
    EXPECT_EQ(Field(24), "entry") << "with a column: the record";
    catalogue[48].FieldNo = 24;
    catalogue[47].FieldNo = saved47;
    EXPECT_EQ(Field(24), "entry") << "moved to another column";
    catalogue[48].FieldNo = saved48;
    EXPECT_EQ(Field(24), "list") << "column gone";
    catalogue[47].FieldNo = 24;
    EXPECT_EQ(Field(24), "entry");
    catalogue[47].FieldNo = saved47;
    EXPECT_EQ(Field(24), "list");
}

TEST_F(TFieldReadTest, QsoNumberIsWrittenAsItsPictureWritesIt) {
    // The picture has six places: 999999 and -99999 just fill it, while 1000000, -100000 and the
    // two int32_t limits need more. The expected text comes from the general formatter, so the
    // field has to agree with it on such numbers too.
    std::vector<int32_t> numbers = {0,       1,  9,      10,      99999,   100000,    123456,   999999,
                                    1000000, -1, -99999, -100000, -999999, INT32_MAX, INT32_MIN};
    for (int32_t n = 7; n < 1000000; n += 9973)
        numbers.push_back(n);
    for (int32_t n : numbers) {
        LogbookQso->QsoNumber = n;
        EXPECT_EQ(Field(59), FormatLongPicture("######", n)) << n;
    }
}

TEST_F(TFieldReadTest, DatesFollowTheirTextAndPicture) {
    struct TCase {
        std::string Stored, Picture;
    };
    // The order matters: a repeat, a new text under the same picture, a new picture for the same
    // text, then empty and impossible dates, and at the end the first text again. A result wrongly
    // kept from the case before would show in one of these steps.
    const TCase cases[] = {
        {"24.12.2023", "yyyymmdd"}, {"24.12.2023", "yyyymmdd"}, {"25.12.2023", "yyyymmdd"},
        {"25.12.2023", "dd.mm.yy"}, {"25.12.2023", ""},         {"", ""},
        {"", "yyyymmdd"},           {"31.02.2023", "yyyymmdd"}, {"1.1.2000", "yyyymmdd"},
        {"24.12.2023", ""},         {"24.12.2023", "yyyymmdd"},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(PutQsoEntry(*LogbookQso, 1, c.Stored));
        const int32_t day = ParseDayNumber("dd.mm.yyyy", c.Stored);
        uint8_t flag = 0;
        int32_t read = -7;
        std::string v;
        ReadQsoFieldText(1, 1, c.Picture, 1, flag, read, nullptr, v);
        EXPECT_EQ(flag, 1) << c.Stored;
        EXPECT_EQ(read, day) << c.Stored;
        EXPECT_EQ(v, c.Picture.empty() ? TrimWhite(c.Stored) : FormatDatePicture(c.Picture, day))
            << c.Stored << " " << c.Picture;
    }
}

// The export's reader of many fields of one QSO: every field of every record as GetQsoField reads it,
// under each format name, for either file, after the buffer took another QSO and after the catalogue
// changed.
TEST_F(TFieldReadTest, TheFieldReaderReadsEveryFieldAsGetQsoField) {
    ASSERT_TRUE(OpenSelectedQsoFile());
    CallList[{"DL1ABC    ", 1}] = " from the list ";
    CallList[{"DL1ABC    ", 3}] = "list 3";
    TQsoRecord full{};
    full.QsoNumber = 4711;
    // Written with PutQsoEntry and not through SetQsoField, so the tabs and blanks reach the
    // record as they are and both readers have to treat them alike.
    for (int f = 1; f <= 80; ++f)
        ASSERT_TRUE(PutQsoEntry(full, static_cast<uint8_t>(f), " \t" + std::to_string(f) + " value \t "));
    // The home call of DL1ABC/P is DL1ABC, so the call list entries above apply to this record
    // too.
    ASSERT_TRUE(PutQsoEntry(full, 2, "DL1ABC/P"));
    ASSERT_TRUE(PutQsoEntry(full, 1, "15.03.2024"));
    ASSERT_TRUE(PutQsoEntry(full, 18, "14,205"));
    ASSERT_TRUE(PutQsoEntry(full, 17, ""));
    ASSERT_TRUE(PutQsoEntry(full, 44, "9:05"));
    TQsoRecord sparse = RecordOf({{2, "DL1ABC"}, {41, "7.150"}, {15, "  "}, {19, std::string(253, 'n')}});
    // A second entry of a field behind the first: the first one counts.
    sparse.Tagged[sparse.UsedLength] = 5;
    sparse.Tagged[sparse.UsedLength + 1] = 19;
    std::memcpy(sparse.Tagged + sparse.UsedLength + 2, "Bob", 3);
    sparse.UsedLength += 5;
    TQsoRecord unused = full;
    unused.UsedLength = 0;
    const TQsoRecord empty{};
    const std::pair<const TQsoRecord*, const char*> records[] = {
        {&full, "full"}, {&sparse, "sparse"}, {&unused, "nothing in use"}, {&empty, "empty"}};

    TFieldCatalogueEntry& column = CurrentProject->FieldCatalogue[5];
    const uint8_t kept = column.FieldNo;
    for (const char* name : {OwnFormatName, "QUORVANTE", "ADIF"}) {
        PutShortStr(CurrentProject->Logbook.FormatName, 10, name);
        for (uint16_t kind : {1, 2}) {
            // The reader is made once for each format name and kind and outlives the changes of
            // column 5 and of the buffer. Next() runs after each refill and before the first
            // Get().
            TQsoFieldReader reader(1, kind);
            // 0 takes the column away from its field, and 24 makes the record instead of the call
            // list the source of field 24.
            for (uint8_t fieldNo : {kept, uint8_t(0), uint8_t(24)}) {
                column.FieldNo = fieldNo;
                for (const auto& [record, what] : records) {
                    *(kind == 1 ? LogbookQso : SelectedQso) = *record;
                    reader.Next();
                    for (int f = 0; f < 256; ++f) {
                        std::string read = "stale";
                        reader.Get(static_cast<TQsoFieldNo>(f), read);
                        EXPECT_EQ(read, Field(static_cast<uint8_t>(f), kind))
                            << name << " kind " << kind << " column " << int(fieldNo) << " " << what
                            << " field " << f;
                    }
                }
            }
        }
    }
    column.FieldNo = kept;
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
}

} // namespace
