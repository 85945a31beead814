// The tagged part of an own-format QSO record and the QSO fields by number.
#include "tests/datafiles/logbuch_fixture.h"

#include "datafiles/catalogreference.h"

#include "datafiles/bands.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

namespace {

using TQsoRecordTest = ::testing::Test;
using TQsoFieldTest = TLogbookTest;

// A negative used length counts as 0, since the end pointer would otherwise lie before the start.
// The used length must not exceed the tagged part.
std::vector<uint8_t> TaggedBytes(const TQsoRecord& r) {
    return std::vector<uint8_t>(r.Tagged, r.Tagged + std::max<int32_t>(r.UsedLength, 0));
}

TEST_F(TQsoRecordTest, EntriesAreReplacedRemovedAndAppendedInPlace) {
    TQsoRecord r{};
    ASSERT_TRUE(PutQsoEntry(r, 2, "DL1ABC"));
    ASSERT_TRUE(PutQsoEntry(r, 1, "01.02.2024"));
    ASSERT_TRUE(PutQsoEntry(r, 16, "CW"));
    EXPECT_EQ(r.UsedLength, 8 + 12 + 4);
    EXPECT_EQ(TaggedBytes(r),
              (std::vector<uint8_t>{8,   2,   'D', 'L', '1', 'A', 'B', 'C', 12, 1,  '0', '1',
                                    '.', '0', '2', '.', '2', '0', '2', '4', 4,  16, 'C', 'W'}));
    // Longer, shorter and removed: the entries around keep their order and the tail is zero.
    ASSERT_TRUE(PutQsoEntry(r, 1, "1.2.2024 x"));
    ASSERT_TRUE(PutQsoEntry(r, 2, "K1A"));
    // The new date text has ten characters like the old one, so its entry keeps 12 bytes, while
    // the call's entry shrinks from 8 to 5.
    EXPECT_EQ(r.UsedLength, 5 + 12 + 4);
    ASSERT_TRUE(PutQsoEntry(r, 1, ""));
    EXPECT_EQ(TaggedBytes(r), (std::vector<uint8_t>{5, 2, 'K', '1', 'A', 4, 16, 'C', 'W'}));
    // The record had 24 bytes in use and now has 9, so the bytes that the entries moved away from
    // must have been cleared.
    for (int i = r.UsedLength; i < 40; ++i)
        EXPECT_EQ(r.Tagged[i], 0);
    std::string v;
    EXPECT_FALSE(QsoEntryText(r, 1, v));
    EXPECT_TRUE(QsoEntryText(r, 16, v));
    EXPECT_EQ(v, "CW");
    EXPECT_EQ(QsoRecordLength(r), 23 + 9);
}

TEST_F(TQsoRecordTest, TheTaggedPartNeverPassesItsLimit) {
    TQsoRecord r{};
    const std::string text(253, 'x');
    int field = 1;
    // Each entry takes 2 + 253 = 255 bytes, so 31 of them use 7905 and the next is refused because
    // it would end at 8160. The refusal ends the loop, with field one past the last number stored.
    while (PutQsoEntry(r, static_cast<uint8_t>(field), text))
        ++field;
    EXPECT_EQ(field - 1, 8000 / 255);
    EXPECT_LE(r.UsedLength, 8000);
    const int32_t used = r.UsedLength;
    // 8000 - 7905 - 2 leaves room for 93 characters, which fill the part to its last byte. One
    // character more has to fail and leave the old entry as it was.
    EXPECT_TRUE(PutQsoEntry(r, 200, std::string(8000 - used - 2, 'z')));
    EXPECT_EQ(r.UsedLength, 8000);
    EXPECT_FALSE(PutQsoEntry(r, 200, std::string(8000 - used - 1, 'z')))
        << "lengthening is refused as a whole";
    EXPECT_FALSE(PutQsoEntry(r, 201, "a"));
    EXPECT_EQ(r.UsedLength, 8000);
    EXPECT_TRUE(PutQsoEntry(r, 200, "")) << "shortening still works";
    // A text longer than an entry can hold is cut to 253 characters.
    TQsoRecord s{};
    ASSERT_TRUE(PutQsoEntry(s, 5, std::string(300, 'a')));
    EXPECT_EQ(s.UsedLength, 255);
}

TEST_F(TQsoRecordTest, DamagedEntriesEndTheWalk) {
    TQsoRecord r{};
    ASSERT_TRUE(PutQsoEntry(r, 2, "DL1ABC"));
    r.UsedLength = 9000; // damaged: beyond the tagged part
    std::string v;
    // The walk is bounded by the tagged part and not just by the used length, so the entry is
    // still found. The record length below is bounded in the same way: 23 + 8000.
    EXPECT_TRUE(QsoEntryText(r, 2, v));
    EXPECT_EQ(QsoRecordLength(r), 8023);
    r.UsedLength = 8000;
    r.Tagged[8] = 250; // an entry that would reach beyond the used length... and further
    r.Tagged[9] = 7;
    // From 258 on the walk advances by 255 up to 7908, whose entry would end at 8163. Field 99 is
    // not there, so the search has to go all the way and stop at that entry.
    std::memset(r.Tagged + 258, 255, 7742);
    r.Tagged[7998] = 200;
    EXPECT_FALSE(QsoEntryText(r, 99, v));
    TQsoRecord z{};
    z.UsedLength = 10;
    z.Tagged[0] = 1; // shorter than its own header
    EXPECT_FALSE(QsoEntryText(z, 1, v));
    // The bad entry stands at offset 0, so no valid entry comes before it. The new one is written
    // there and the used length becomes 5, not 10 + 5.
    EXPECT_TRUE(PutQsoEntry(z, 3, "abc")) << "appended where the valid entries end";
    EXPECT_EQ(z.UsedLength, 5);
}

TEST_F(TQsoFieldFileTest, StartTimeIsKeptWithSeconds) {
    // Fields 28 and 44 share entry 44: a time written through either is stored there with seconds,
    // and field 28 reads just its hours and minutes.
    SetQsoField(1, 28, 1, "12:34");
    EXPECT_EQ(Entry(44), "12:34:00");
    EXPECT_EQ(Field(28), "12:34");
    EXPECT_EQ(Field(44), "12:34:00");
    SetQsoField(1, 44, 1, "00:00:00");
    EXPECT_EQ(Field(28), "00:00");
    EXPECT_EQ(Field(44), "00:00:00");
    SetQsoField(1, 44, 1, "09:05");
    EXPECT_EQ(Entry(44), "09:05:00");
    SetQsoField(1, 37, 1, "13:45:10");
    EXPECT_EQ(Field(37), "13:45");
    // The blank time pictures of a fresh entry store no time.
    SetQsoField(1, 28, 1, "  :  ");
    EXPECT_EQ(Entry(44), "");
    SetQsoField(1, 37, 1, "  :  ");
    EXPECT_EQ(Field(37), "");
    SetQsoField(1, 44, 1, "09:05");
    // The flag starts at 7 to show that a field which is not a date sets it to 0; a date field
    // sets it to 1.
    uint8_t flag = 7;
    int32_t day = 0;
    std::string v;
    ReadQsoFieldText(1, 44, "hhmm", 1, flag, day, nullptr, v);
    EXPECT_EQ(v, "0905");
    EXPECT_EQ(flag, 0);
}

// A stored midnight is a time. None are only a blank time picture and the end time 00:00:00, which
// the conversion of older logbooks stored for their end time 0 (no end time as well as midnight).
TEST_F(TQsoFieldFileTest, StoredMidnightReadsAsATime) {
    const struct {
        const char* Stored;
        const char* Start;   // field 28
        const char* Seconds; // field 44
        const char* End;     // field 37
    } stored[] = {
        {"00:00", "00:00", "00:00", "00:00"},
        {"00:00:00", "00:00", "00:00:00", ""},
        {"00:00:30", "00:00", "00:00:30", "00:00"},
        {"", "", "", ""},
        {"  :  ", "", "", ""},
        {"23:59", "23:59", "23:59", "23:59"},
        {"9:05", "09:05", "9:05", "9:05"},
    };
    // The entries are written directly, since SetQsoField would change their form. Both get the
    // same text, so 00:00:00 shows the difference: it is a time as the start and nothing as the
    // end. "9:05" gets its leading zero just through field 28.
    for (const auto& c : stored) {
        ASSERT_TRUE(PutQsoEntry(*LogbookQso, 44, c.Stored));
        ASSERT_TRUE(PutQsoEntry(*LogbookQso, 37, c.Stored));
        EXPECT_EQ(Field(28), c.Start) << '"' << c.Stored << '"';
        EXPECT_EQ(Field(44), c.Seconds) << '"' << c.Stored << '"';
        EXPECT_EQ(Field(37), c.End) << '"' << c.Stored << '"';
    }
    // Written through the field, an end time keeps hours and minutes, so midnight stays a time, and
    // its seconds where they are not zero; the field reads hours and minutes.
    const struct {
        const char* Written;
        const char* Kept;
        const char* Read;
    } written[] = {{"00:00", "00:00", "00:00"},
                   {"00:00:00", "00:00", "00:00"},
                   {"23:59:59", "23:59:59", "23:59"},
                   {"12:15:00", "12:15", "12:15"},
                   {"00:00:30", "00:00:30", "00:00"},
                   {"  :  ", "", ""},
                   {"", "", ""}};
    for (const auto& c : written) {
        SetQsoField(1, 37, 1, c.Written);
        EXPECT_EQ(Entry(37), c.Kept) << '"' << c.Written << '"';
        EXPECT_EQ(Field(37), c.Read) << '"' << c.Written << '"';
    }
    // With a picture the end time is read with its seconds.
    SetQsoField(1, 37, 1, "08:20:15");
    uint8_t flag = 7;
    int32_t day = 0;
    std::string v;
    ReadQsoFieldText(1, 37, "hhmmss", 1, flag, day, nullptr, v);
    EXPECT_EQ(v, "082015");
}

TEST_F(TQsoFieldFileTest, ModeAndBandAreReadAsLetters) {
    SetQsoField(1, 16, 1, "USB");
    EXPECT_EQ(Field(14), "b");
    EXPECT_EQ(Field(16), "USB");
    // The band letter and the band text follow from the frequency in field 18, which may be
    // written with a comma: 14,205 gives 20 m and the letter e. Field 41 does the same for field
    // 40.
    SetQsoField(1, 18, 1, "14,205");
    EXPECT_EQ(Field(15), "e");
    EXPECT_EQ(TrimWhite(Field(17)), TrimWhite(BandMetresToText(false, 20)));
    SetQsoField(1, 41, 1, "7.150");
    EXPECT_EQ(Field(40), BandMetresToText(false, 40));
    SetQsoField(1, 18, 1, "");
    EXPECT_EQ(Field(15), "");
    // A logbook with a column for the band letter keeps the band text there.
    CurrentProject->FieldCatalogue[47].FieldNo = 15;
    SetQsoField(1, 15, 1, "20m");
    EXPECT_EQ(Entry(15), "20m");
    // Field 18 is empty by now and field 41 lies in another band, so the letter has to come from
    // the stored "20m".
    EXPECT_EQ(Field(15), "e");
}

TEST_F(TQsoFieldFileTest, TextsAreStoredAsGiven) {
    const std::string name = "Tom\xE1\x9A; Ji\xF8\xED";
    SetQsoField(1, 19, 1, name);
    EXPECT_EQ(Entry(19), "Tom\xE1\x9A, Ji\xF8\xED") << "';' becomes ',', nothing else changes";
    EXPECT_EQ(Field(19), "Tom\xE1\x9A, Ji\xF8\xED");
    const int32_t used = LogbookQso->UsedLength;
    SetQsoField(1, 19, 1, "");
    // The name has 11 bytes and its entry 13, since ';' was replaced by a single character.
    // Removing the entry gives back exactly these 13.
    EXPECT_EQ(LogbookQso->UsedLength, used - static_cast<int32_t>(2 + name.size()));
    EXPECT_EQ(Field(19), "");
    // A field without a column of its number is neither stored nor read.
    SetQsoField(1, 67, 1, "x");
    EXPECT_EQ(LogbookQso->UsedLength, used - static_cast<int32_t>(2 + name.size()));
    EXPECT_EQ(Field(67), "");
}

TEST_F(TQsoFieldFileTest, DistanceFollowsBothLocators) {
    SetQsoField(1, 6, 1, "JO62QM");
    EXPECT_EQ(Field(68), "      ") << "no own locator: no distance";
    // Writing either locator recalculates the distance, so the second one to arrive brings it into
    // the record.
    SetQsoField(1, 42, 1, "JO62QO");
    EXPECT_EQ(Entry(68), "   201");
    EXPECT_EQ(Field(68), "   201");
    // JO51, the placeholder locator, clears the distance.
    SetQsoField(1, 6, 1, "JO51");
    EXPECT_EQ(Entry(68), "");
    SetQsoField(1, 6, 1, "JO62AA");
    EXPECT_EQ(Field(68), "  3012");
    SetQsoField(1, 6, 1, "JO5");
    EXPECT_EQ(Entry(68), "") << "an invalid locator has no distance";
    SetQsoField(1, 6, 1, "");
    SetQsoField(1, 49, 1, "JO62QM");
    EXPECT_EQ(Field(68), "   201") << "the substitute locator counts while field 6 is empty";
    SetQsoField(1, 42, 1, "  ");
    EXPECT_EQ(Entry(68), "");
    SetQsoField(1, 42, 1, "JO62QM");
    // Two equal locators store a distance of 0, but the field reads it as six blanks, the same as
    // without an own locator.
    EXPECT_EQ(Entry(68), "     0");
    EXPECT_EQ(Field(68), "      ");
}

TEST_F(TQsoFieldFileTest, CallListFieldsGoToTheHomeCall) {
    // Prefix and suffix are dropped, so both values are kept under DL1ABC, padded to ten
    // characters. Field 24 uses the number 1 there and field 53 the number 10.
    SetQsoField(1, 2, 1, "EA8/DL1ABC/P");
    SetQsoField(1, 24, 1, "1234");
    SetQsoField(1, 53, 1, "M3");
    EXPECT_EQ((CallList[{"DL1ABC    ", 1}]), "1234");
    EXPECT_EQ((CallList[{"DL1ABC    ", 10}]), "M3");
    EXPECT_EQ(Field(24), "1234");
    EXPECT_EQ(Field(53), "M3");
    ClearQsoRecord(1, 1);
    SetQsoField(1, 24, 1, "99");
    EXPECT_EQ(CallList.size(), 2u) << "no callsign: nothing to store it under";
}

TEST_F(TQsoFieldFileTest, NumberAndRecordAddress) {
    LogbookQso->QsoNumber = 42;
    TQsoRecord other{};
    PutQsoEntry(other, 2, "K1ABC");
    other.QsoNumber = 7;
    std::string v;
    QsoFieldByNumber(1, 2, 1, v, &other);
    EXPECT_EQ(v, "K1ABC");
    // The buffer holds 42 and the record passed in holds 7, so a mix-up of the two would show.
    QsoFieldByNumber(1, 59, 1, v, &other);
    EXPECT_EQ(v, "     7") << "the number is the given record's";
    QsoFieldByNumber(1, 59, 1, v);
    EXPECT_EQ(v, "    42") << "without a record the file buffer's";
    SetQsoField(1, 1, 1, "24.12.2023");
    uint8_t flag = 0;
    int32_t day = 0;
    ReadQsoFieldText(1, 1, "yyyy-mm-dd", 1, flag, day, nullptr, v);
    EXPECT_EQ(v, "2023-12-24");
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(day, EncodeDayNumber(24, 12, 2023));
}

TEST_F(TQsoFieldFileTest, UsCountyCodeAndName) {
    CurrentProject->FieldCatalogue[47].FieldNo = 50;
    ASSERT_TRUE(OpenUsCountyFile());
    UsCountyFile->ClearRecord();
    // Each text is a length byte followed by room for its characters, so the next one begins at 4
    // + 1 + 2 = 7 and then at 7 + 1 + 25 = 33.
    PutShortStr(UsCountyBuffer + 4, 2, "MA");
    PutShortStr(UsCountyBuffer + 7, 25, "Middlesex");
    PutShortStr(UsCountyBuffer + 33, 6, "MA017");
    UsCountyFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    CloseUsCountyFile();
    SetQsoField(1, 50, 1, "MA017");
    EXPECT_EQ(Entry(9), "Middlesex") << "a county code stores the county name";
    EXPECT_EQ(Field(9), "Middlesex");
    SetQsoField(1, 8, 1, "MA");
    EXPECT_EQ(Field(50), "MA017") << "the code of state and county name";
    // Clearing the name and then writing the code directly gives a record with a code but no
    // stored name. SetQsoField would not leave it so, as it fills in the name along with the code.
    SetQsoField(1, 9, 1, "");
    PutQsoEntry(*LogbookQso, 50, "MA017");
    EXPECT_EQ(Field(9), "Middlesex") << "the name of a stored code";
    PutQsoEntry(*LogbookQso, 50, "XX999");
    EXPECT_EQ(Field(9), "XX999") << "an unknown code stays";
}

} // namespace
