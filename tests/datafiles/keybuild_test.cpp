/*
 * Turns records given as raw bytes into index keys and compares the result with the exact string
 * expected, padding and cut included. Most tests fill a TRecordBytes of the record's full length
 * by offset and pass it with a builder and a key number to KeyOf; the answer "untouched" means
 * that the builder does not know the number and left the string alone. The call data tests use
 * typed records instead and need TaggedFieldGetHook set before a key is built from a tagged field.
 * The last tests feed damaged and random bytes, where the length of the key and staying inside the
 * record matter more than the text.
 */
#include "datafiles/keybuild.h"

#include "components/tagfields.h"
#include "datafiles/keyparts.h"
#include "datafiles/real48.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "tests/datafiles/record_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// The offset of a text is that of its length byte; the characters start one further on. The mark
// at 179 is the byte that keys 10 and 14 begin with, each in its own form.
TRecordBytes PrefixRecord(const std::string& prefix, uint8_t classMark) {
    TRecordBytes r(181);
    r.Text(4, prefix).Text(11, "DL").Text(31, "Fed. Rep. of Germany").Byte(179, classMark);
    return r;
}

TEST(PrefixKeys, ClassByteOfKeyTenIsRawTwoOneOrZero) {
    // The expected values are the bytes 2, 1 and 0, not the digits, so '*' records sort after 'K',
    // 'J' and 'Z', and those after the rest.
    struct TCase {
        uint8_t Mark;
        char Expected;
    } cases[] = {{'*', 2}, {'K', 1}, {'J', 1}, {'Z', 1}, {'H', 0}, {'A', 0}, {0, 0}};
    for (const TCase& c : cases) {
        const TRecordBytes r = PrefixRecord("DL", c.Mark);
        // The first character is added through std::string(1, c) because it may be a zero byte, at
        // which a plain literal would end.
        EXPECT_EQ(KeyOf(PrefixKeyBuilder, r, 10), std::string(1, c.Expected) + "DL    ") << c.Mark;
        EXPECT_EQ(KeyOf(OwnPrefixKeyBuilder, r, 10), std::string(1, c.Expected) + "DL    ");
    }
}

TEST(PrefixKeys, PartsArePaddedAndTheCountryUpperCased) {
    // The text at 4 is "DA" while the one at 11 stays "DL", so a key that took the wrong one of
    // the two would show.
    TRecordBytes r = PrefixRecord("DA", 'H');
    // The number at 108 is stored low byte first: 0xE6 + 0 * 256 = 230.
    r.Text(18, "2").Text(22, "14").Byte(108, 0xE6).Byte(109, 0x00); // entity 230
    EXPECT_EQ(KeyOf(PrefixKeyBuilder, r, 1), "DA    ");
    EXPECT_EQ(KeyOf(PrefixKeyBuilder, r, 2), "DL    DA    ");
    EXPECT_EQ(KeyOf(PrefixKeyBuilder, r, 3), "DA    2  ");
    EXPECT_EQ(KeyOf(PrefixKeyBuilder, r, 4), "14DA    ");
    // The country fills 30 characters: its 20 letters in upper case and ten blanks, then the
    // prefix in six.
    EXPECT_EQ(KeyOf(PrefixKeyBuilder, r, 7), "FED. REP. OF GERMANY          DA    ");
    EXPECT_EQ(KeyOf(PrefixKeyBuilder, r, 13), LongToKey5(230));
    // Key 14 starts with the class letter as stored, where key 10 would start with a zero byte for
    // the same 'H'.
    EXPECT_EQ(KeyOf(PrefixKeyBuilder, r, 14), "HDL    ");
    // The exception lists know keys 1 to 12 only.
    EXPECT_EQ(KeyOf(OwnPrefixKeyBuilder, r, 13), "untouched");
    EXPECT_EQ(KeyOf(OwnPrefixKeyBuilder, r, 14), "untouched");
}

TEST(PrefixKeys, NegativeEntityNumberSortsFirst) {
    TRecordBytes low = PrefixRecord("X", 0), high = PrefixRecord("X", 0);
    // -5 is stored as 65531. The builder has to read the word as signed, or this record would sort
    // after the one with 3.
    low.Word(108, static_cast<uint16_t>(-5));
    high.Word(108, 3);
    EXPECT_LT(KeyOf(PrefixKeyBuilder, low, 13), KeyOf(PrefixKeyBuilder, high, 13));
}

// Builders of tagged keys fetch their text through the global TaggedFieldGetHook. The fixture
// installs the real function for each test and puts the former one back, so that other tests do
// not see the change.
class CallDataKeys : public ::testing::Test {
protected:
    void SetUp() override {
        Saved = TaggedFieldGetHook;
        TaggedFieldGetHook = TaggedFieldGet;
    }
    void TearDown() override { TaggedFieldGetHook = Saved; }
    // The key starts empty, so a number the builder does not know shows here as "" and not as
    // "untouched".
    std::string Key(uint16_t keyNr) {
        std::string key;
        CallDataKeyBuilder(Record.get(), keyNr, key);
        return key;
    }
    std::unique_ptr<TCallDataRecord> Record = std::make_unique<TCallDataRecord>();
    std::string (*Saved)(const TCallListRecord&, uint8_t) = nullptr;
};

TEST_F(CallDataKeys, KeySixIsTagSixRightAligned) {
    *Record = TCallDataRecord{};
    EXPECT_EQ(Key(6), "     ");
    ASSERT_EQ(TaggedFieldPut(*Record, 6, "7"), TExtraFieldStatus::Done);
    // Blanks go in front because keys compare character by character: "    7" sorts before "
    // 12", whereas a left-aligned "7" would sort after "12".
    EXPECT_EQ(Key(6), "    7");
    // A longer text keeps its last five characters: the key is declared five long.
    ASSERT_EQ(TaggedFieldPut(*Record, 6, "123456"), TExtraFieldStatus::Done);
    EXPECT_EQ(Key(6), "23456");
}

TEST_F(CallDataKeys, CallAndTaggedKeys) {
    *Record = TCallDataRecord{};
    // Callsign is a counted string: element 0 holds the length and the text follows without a
    // terminator, so both must be set together.
    Record->Callsign[0] = 6;
    std::memcpy(Record->Callsign + 1, "DL1ABC", 6);
    ASSERT_EQ(TaggedFieldPut(*Record, 1, "1234"), TExtraFieldStatus::Done);
    ASSERT_EQ(TaggedFieldPut(*Record, 15, "X15"), TExtraFieldStatus::Done);
    ASSERT_EQ(TaggedFieldPut(*Record, 21, "X21"), TExtraFieldStatus::Done);
    EXPECT_EQ(Key(1), "DL1ABC    ");
    // Tag 1 is padded on the right to five characters, unlike tag 6 in key 6, which is padded on
    // the left.
    EXPECT_EQ(Key(2), "1234 ");
    EXPECT_EQ(Key(8), "X15       ");
    EXPECT_EQ(Key(14), "X21       ");
    // 15 is a tag here but not a key number: tag 15 feeds key 8, and key 14 takes tag 21.
    EXPECT_EQ(Key(15), "");
}

// The call list numbers its fields and keys differently from the call data: its key 6 comes from
// tag 5 in four characters, and tag 6 goes into key 7, padded to eight and followed by the call in
// ten.
TEST_F(CallDataKeys, CallListReadsItsOwnTags) {
    auto list = std::make_unique<TCallListRecord>();
    ASSERT_EQ(TaggedFieldPut(*list, 5, "12"), TExtraFieldStatus::Done);
    ASSERT_EQ(TaggedFieldPut(*list, 6, "A01"), TExtraFieldStatus::Done);
    list->Callsign[0] = 4;
    std::memcpy(list->Callsign + 1, "W1AW", 4);
    std::string key;
    CallListKeyBuilder(list.get(), 6, key);
    EXPECT_EQ(key, "  12");
    // The same string is passed again without being cleared; the builder must replace its content,
    // not append to it.
    CallListKeyBuilder(list.get(), 7, key);
    EXPECT_EQ(key, "A01     W1AW      ");
}

TEST_F(CallDataKeys, CallListKeySixIsCutToItsFourCharacters) {
    auto list = std::make_unique<TCallListRecord>();
    ASSERT_EQ(TaggedFieldPut(*list, 5, "123456"), TExtraFieldStatus::Done);
    std::string key;
    CallListKeyBuilder(list.get(), 6, key);
    // As with the five-character key of the call data, the cut drops leading characters and keeps
    // the last ones: "123456" gives "3456".
    EXPECT_EQ(key, "3456");
}

TEST_F(CallDataKeys, OldCallListRecordsStayInsideTheirBytes) {
    // 333 bytes whose "used length" claims far more than the record holds.
    TRecordBytes old(333);
    // The long at 19 covers bytes 19 to 22, so the fill below starts at 23 and leaves the 1999 in
    // place. Any filled byte taken as a length then claims 200 characters.
    old.Text(4, "DL1ABC").Long(19, 1999);
    for (size_t i = 23; i < 333; ++i)
        old.Bytes[i] = 200;
    EXPECT_EQ(KeyOf(OldCallListKeyBuilder, old, 1), "DL1ABC    ");
    for (uint16_t k = 2; k <= 13; ++k)
        KeyOf(OldCallListKeyBuilder, old, k); // a status of the reader, never a read outside
    EXPECT_EQ(KeyOf(OldCallListKeyBuilder, old, 14), "untouched");
}

// Builds a 721-byte record with the fields the keys need: call at 8, locator at 23, day number at
// 51, seconds of the day at 55, frequency at 63 and mode at 82.
TRecordBytes Zalix98Qso(const std::string& mode, double mhz, int32_t day, int32_t seconds) {
    TRecordBytes r(721);
    uint8_t real[6];
    // The frequency is stored as a six-byte real, so the double must be converted before its bytes
    // are copied in.
    DoubleToReal48(mhz, real);
    r.Text(8, "DL1ABC").Text(23, "JO62MM").Long(51, day).Long(55, seconds).Raw(63, real, 6).Text(82, mode);
    return r;
}

TEST(OlderFormatKeys, ModeLetterOfThe98Format) {
    // Key 3 ends in a mode letter and a band letter. Blanks around "CW" are ignored, giving 'a',
    // but lower case is not recognised and gives a blank. "USB" gives 'b'; 14.02 falls in band 'e'
    // and 3.7 in band 'b'.
    EXPECT_EQ(KeyOf(Zalix98QsoKeyBuilder, Zalix98Qso(" CW ", 14.02, 1000, 0), 3), "JO62MMae");
    EXPECT_EQ(KeyOf(Zalix98QsoKeyBuilder, Zalix98Qso("cw", 14.02, 1000, 0), 3), "JO62MM e");
    EXPECT_EQ(KeyOf(Zalix98QsoKeyBuilder, Zalix98Qso("USB", 3.7, 1000, 0), 3), "JO62MMbb");
}

TEST(OlderFormatKeys, HomeCallAndQslMarkOfThe98Format) {
    TRecordBytes r = Zalix98Qso("CW", 7.01, 1000, 3600);
    r.Text(8, "EA8/DL1ABC");
    // Only the home call enters the key: "EA8/" is dropped and "DL1ABC" is padded to 14
    // characters, so contacts with one station sort together whatever prefix it used.
    EXPECT_EQ(KeyOf(Zalix98QsoKeyBuilder, r, 2), "DL1ABC        " + DayNumberKey(1000) + SecondsKey(3600));
    EXPECT_EQ(KeyOf(Zalix98QsoKeyBuilder, r, 8), " ");
    r.Byte(703, 1);
    EXPECT_EQ(KeyOf(Zalix98QsoKeyBuilder, r, 8), "1");
    EXPECT_EQ(KeyOf(Zalix98QsoKeyBuilder, r, 13), "untouched");
}

// Serves the 99 and the 2000 format alike, as both builders are given records of 293 bytes. The
// QSL mark at 169 is the part that varies between tests.
TRecordBytes Zalix293Qso(char qsl) {
    TRecordBytes r(293);
    uint8_t real[6];
    DoubleToReal48(14.2, real);
    r.Text(4, "DL1ABC/P")
        .Long(40, 2000)
        .Long(44, 60)
        .Raw(52, real, 6)
        .Text(71, "SSB")
        .Byte(169, static_cast<uint8_t>(qsl));
    r.Text(196, "DL");
    return r;
}

TEST(OlderFormatKeys, QslYesBecomesJInKeysTwelveAndThirteen) {
    for (uint16_t k : {12, 13}) {
        // Index 6 is the first character after the prefix, which takes six. 'Y' and 'J' both mean
        // yes and must share one place in the index; 'N' passes unchanged.
        EXPECT_EQ(KeyOf(Zalix99QsoKeyBuilder, Zalix293Qso('Y'), k)[6], 'J');
        EXPECT_EQ(KeyOf(Zalix2000QsoKeyBuilder, Zalix293Qso('Y'), k)[6], 'J');
        EXPECT_EQ(KeyOf(Zalix99QsoKeyBuilder, Zalix293Qso('N'), k)[6], 'N');
    }
    // Key 12: prefix, QSL, band, group with flag, date.
    EXPECT_EQ(KeyOf(Zalix99QsoKeyBuilder, Zalix293Qso('Y'), 12), "DL    Je1" + DayNumberKey(2000));
    // Key 13 holds the same parts as key 12 with group and band exchanged: "1e" in place of "e1".
    EXPECT_EQ(KeyOf(Zalix99QsoKeyBuilder, Zalix293Qso('Y'), 13), "DL    J1e" + DayNumberKey(2000));
}

TEST(OlderFormatKeys, KeyRangesDifferByFormat) {
    const TRecordBytes r = Zalix293Qso('J');
    EXPECT_EQ(KeyOf(Zalix99QsoKeyBuilder, r, 15), "untouched");
    EXPECT_NE(KeyOf(Zalix2000QsoKeyBuilder, r, 15), "untouched");
    EXPECT_EQ(KeyOf(Zalix2000QsoKeyBuilder, r, 17), "untouched");
    // The call comes last and without its "/P", so the order is by date, then time, then home
    // call.
    EXPECT_EQ(KeyOf(Zalix2000SelectedQsoKeyBuilder, r, 18),
              DayNumberKey(2000) + SecondsKey(60) + "DL1ABC        ");
    EXPECT_EQ(KeyOf(Zalix2000SelectedQsoKeyBuilder, r, 20), "untouched");
    // Key 3 of the 99 format reads +19, of the 2000 format +281 with date and time.
    EXPECT_EQ(KeyOf(Zalix99QsoKeyBuilder, r, 3).size(), 8u);
    EXPECT_EQ(KeyOf(Zalix2000QsoKeyBuilder, r, 3).size(), 18u);
}

TEST(OlderFormatKeys, KeyOneSortsByDateThenTime) {
    // The first step is the telling one: 86399 is the last second of day 1000, yet it must sort
    // before second 0 of day 1001, so the date has to outrank the time.
    struct TQsoTime {
        int32_t Day, Seconds;
    } times[] = {{1000, 86399}, {1001, 0}, {1001, 1}, {1002, 0}};
    // An empty string sorts before any key with content, so the first comparison holds without a
    // special case.
    std::string previous98, previous293;
    for (const TQsoTime& t : times) {
        TRecordBytes r98 = Zalix98Qso("CW", 7.0, t.Day, t.Seconds);
        TRecordBytes r293 = Zalix293Qso('N');
        r293.Long(40, t.Day).Long(44, t.Seconds);
        const std::string k98 = KeyOf(Zalix98QsoKeyBuilder, r98, 1),
                          k293 = KeyOf(Zalix2000QsoKeyBuilder, r293, 1);
        EXPECT_LT(previous98, k98);
        EXPECT_LT(previous293, k293);
        previous98 = k98;
        previous293 = k293;
    }
}

// The letter at 132 leads keys 11 and 17. The bytes at 170 and 171 are left unset, so each test
// decides what key 17 finds there.
TRecordBytes ContestQso() {
    TRecordBytes r(216);
    r.Text(8, "OE3XYZ/P").Long(28, 3000).Long(32, 7200).Text(36, "CW").Byte(132, 'b');
    return r;
}

TEST(ContestKeys, CodeCharacterFallsBackToTheSecondByte) {
    TRecordBytes r = ContestQso();
    r.Byte(171, 'M');
    EXPECT_EQ(KeyOf(ContestQsoKeyBuilder, r, 17), std::string("bM"));
    r.Byte(171, ' ');
    // With a blank at 171 the byte at 170 is taken even when it is zero. The key still has two
    // characters, which is why the zero is appended as a char.
    EXPECT_EQ(KeyOf(ContestQsoKeyBuilder, r, 17), std::string("b") + '\0');
    r.Byte(170, 'X');
    EXPECT_EQ(KeyOf(ContestQsoKeyBuilder, r, 17), std::string("bX"));
}

TEST(ContestKeys, HomeCallDescendingNumbersAndModeKey) {
    TRecordBytes r = ContestQso();
    r.Long(133, 10).Word(213, 7).Text(125, "ABCDE").Text(194, "FGHIJ");
    EXPECT_EQ(KeyOf(ContestQsoKeyBuilder, r, 6), "OE3XYZ        ");
    // The number is subtracted from 99999999 to turn the order round: 10 becomes 99999989 and 11
    // becomes 99999988, which sorts first.
    EXPECT_EQ(KeyOf(ContestQsoKeyBuilder, r, 11), "b" + LongToKey5(99999999 - 10));
    // Five characters from 125 and the first three from 194 make the eight of the key.
    EXPECT_EQ(KeyOf(ContestQsoKeyBuilder, r, 18), "ABCDEFGH");
    // The leading 'a' is the mode letter of "CW"; the rest is 99999999 - 7 = 99999992.
    EXPECT_EQ(KeyOf(ContestQsoKeyBuilder, r, 24), "a" + LongToKey5(99999999 - 7));
    // Larger numbers sort first in the descending keys.
    TRecordBytes more = ContestQso();
    more.Long(133, 11);
    EXPECT_LT(KeyOf(ContestQsoKeyBuilder, more, 11), KeyOf(ContestQsoKeyBuilder, r, 11));
    // The earlier product's contest logs have keys 1 to 18 only.
    TRecordBytes old(215);
    EXPECT_EQ(KeyOf(OldContestQsoKeyBuilder, old, 19), "untouched");
    EXPECT_NE(KeyOf(OldContestQsoKeyBuilder, old, 18), "untouched");
}

TEST(StatisticsKeys, OwnFormatDokRecordOfTheExample) {
    TRecordBytes r(40);
    r.Byte(20, 'z').Byte(21, 'z').Text(22, "DL").Byte(29, 'O').Text(30, "A01");
    // Key 4 is the kind at 29, the prefix in six characters, the DOK in eight, then the bytes at
    // 20 and 21.
    EXPECT_EQ(KeyOf(StatisticsKeyBuilder, r, 4), "ODL    A01     zz");
    EXPECT_EQ(KeyOf(StatisticsKeyBuilder, r, 1), "OA01     zz");
    // Two different letters show that byte 20 comes before byte 21, which "zz" could not.
    r.Byte(20, 'a').Byte(21, 'e');
    EXPECT_EQ(KeyOf(StatisticsKeyBuilder, r, 3), "OaeA01     ");
    EXPECT_EQ(KeyOf(StatisticsKeyBuilder, r, 7), "untouched");
}

TEST(AwardKeys, ApplicationDateDecidesKeyTwo) {
    TRecordBytes r(138);
    r.Text(4, "DL").Byte(80, '2').Byte(81, 'e');
    // No date at 53 gives 'N', any other value 'J'. The band letter at 81 comes before the '2' at
    // 80 here, while key 7 puts the '2' in front.
    EXPECT_EQ(KeyOf(DxccAwardKeyBuilder, r, 2), "NDL    e2");
    r.Long(53, 1);
    EXPECT_EQ(KeyOf(DxccAwardKeyBuilder, r, 2), "JDL    e2");
    EXPECT_EQ(KeyOf(DxccAwardKeyBuilder, r, 7), "2DL    e");
}

TEST(CatalogueKeys, CountyStationAndZoneKeys) {
    TRecordBytes county(40);
    county.Text(4, "CO").Text(7, "RIO GRANDE").Text(33, "CO105");
    // State and county share eleven characters: two for "CO" and nine for the name, so "RIO
    // GRANDE" loses its last letter.
    EXPECT_EQ(KeyOf(UsCountyKeyBuilder, county, 1), "CORIO GRAND");
    EXPECT_EQ(KeyOf(UsCountyKeyBuilder, county, 3), "CO105 ");
    TRecordBytes station(1286);
    station.Text(4, "7");
    EXPECT_EQ(KeyOf(StationKeyBuilder, station, 1), "7 ");
    TRecordBytes oldStation(58);
    oldStation.Text(4, "b");
    // The older station key is upper-cased and not padded, whereas the newer one above is padded
    // to two characters.
    EXPECT_EQ(KeyOf(OldStationKeyBuilder, oldStation, 1), "B");
    TRecordBytes zone(45);
    zone.Byte(8, 'C').Text(9, "Q140");
    // The byte at 8 is joined with the first three characters of the text at 9.
    EXPECT_EQ(KeyOf(ZoneKeyBuilder, zone, 2), "CQ14");
}

TEST(CatalogueKeys, ProjectKeysReadNameFileAndRemark) {
    TRecordBytes r(14699);
    r.Long(4, 1).Text(8, "Neues Log").Text(29, "LB300001.DAT").Text(11231, "Bemerkung");
    EXPECT_EQ(KeyOf(LogbookListKeyBuilder, r, 1), LongToKey5(1));
    EXPECT_EQ(KeyOf(LogbookListKeyBuilder, r, 2), "Neues Log           ");
    // The file name enters the key without its ".DAT".
    EXPECT_EQ(KeyOf(LogbookListKeyBuilder, r, 3), "LB300001");
    EXPECT_EQ(KeyOf(LogbookListKeyBuilder, r, 4), "Bemerkung           ");
    EXPECT_EQ(KeyOf(PreviousLogbookListKeyBuilder, r, 3), "untouched");
}

TEST(CatalogueKeys, LabelSheetMeasuresAreFormatted) {
    TRecordBytes r(188);
    const double width = 70.0, height = 37.25;
    r.Text(4, "Avery").Text(15, "L7160").Raw(71, &width, 8).Raw(79, &height, 8).Byte(121, 3);
    // The measures are eight-byte doubles, not six-byte reals. Each is written with two decimals
    // and a decimal comma, right-aligned in six characters, so that widths below 100 sort by
    // value.
    EXPECT_EQ(KeyOf(LabelSheetKeyBuilder, r, 2), "Avery      70,00 37,25");
    EXPECT_EQ(KeyOf(LabelSheetKeyBuilder, r, 3), "Avery     3L7160               ");
}

TEST(CatalogueKeys, TextsAreReadOnlyInsideTheRecord) {
    // A length byte of 255 near the end of a record: the key takes what the record holds.
    TRecordBytes r(46);
    r.Byte(4, 255);
    for (size_t i = 5; i < 46; ++i)
        r.Bytes[i] = 'A';
    // The length claims 255 characters and the record holds 41 from offset 5 on; the key is then
    // cut to its own 14.
    EXPECT_EQ(KeyOf(ContestCallKeyBuilder, r, 1), std::string(14, 'A'));
    TRecordBytes dok(624);
    dok.Byte(551, 255);
    EXPECT_EQ(KeyOf(DokKeyBuilder, dok, 3).size(), 14u);
    TKeyRecord tail(dok.Data(), 624);
    // The text starts at 552, behind its length byte, so 72 of the 255 claimed characters are left
    // in the record.
    EXPECT_EQ(tail.Text(551).size(), 624u - 552u);
    // A long at 622 would need bytes 622 to 625, but the last one is 623; the reader answers 0.
    EXPECT_EQ(tail.Long(622), 0);
}

// A length byte beyond its field (a damaged record) never makes a key longer than the file declares
// it: the engine would refuse the key and the program end.
TEST(CatalogueKeys, DamagedLengthBytesNeverPassTheDeclaredKeyLength) {
    struct TCase {
        const char* File;
        void (*Builder)(const void*, uint16_t, std::string&);
        size_t Size;
        uint16_t KeyNr;
        // Where the length byte of the tested text lies; its characters follow directly.
        size_t LengthOffset;
        size_t Declared;
        std::string Expected; // empty: only the length is checked
    } cases[] = {
        {"QVCALL", OldCallDataKeyBuilder, 71, 6, 59, 5, "GHIJK"},
        {"QVCTY", UsCountyKeyBuilder, 40, 1, 4, 11, ""},
        {"QVSTATE", UsStateKeyBuilder, 33, 1, 4, 2, "AB"},
        {"QVSTATN", OldStationKeyBuilder, 58, 1, 4, 5, "ABCDE"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TRecordBytes r(c.Size);
        r.Byte(c.LengthOffset, 11);
        // Writes the letters A to K behind the length byte. The first case keeps the last five,
        // "GHIJK", the others with an expected text the first ones.
        for (size_t i = 0; i < 11 && c.LengthOffset + 1 + i < c.Size; ++i)
            r.Bytes[c.LengthOffset + 1 + i] = static_cast<uint8_t>('A' + i);
        // A length of 11 exceeds the field but still lies within the record, while 255 points past
        // the end of the record. Both must give exactly the declared length.
        for (const uint8_t length : {uint8_t{11}, uint8_t{255}}) {
            r.Byte(c.LengthOffset, length);
            EXPECT_EQ(KeyOf(c.Builder, r, c.KeyNr).size(), c.Declared);
        }
        // The loop left 255 in place, and the expected texts hold for a length of 11.
        r.Byte(c.LengthOffset, 11);
        if (!c.Expected.empty()) {
            EXPECT_EQ(KeyOf(c.Builder, r, c.KeyNr), c.Expected);
        }
    }
}

TEST(CatalogueKeys, UnknownKeyNumbersLeaveTheKeyAlone) {
    // As long as the largest record among these builders, so one buffer serves them all.
    const TRecordBytes big(50408);
    void (*builders[])(const void*, uint16_t, std::string&) = {
        SetupKeyBuilder,        Setup2KeyBuilder,     ClusterSpotKeyBuilder,   ClusterDxInfoKeyBuilder,
        ClusterWwvKeyBuilder,   SatelliteKeyBuilder,  RoundKeyBuilder,         QslImageKeyBuilder,
        DokKeyBuilder,          IotaKeyBuilder,       MapPKeyBuilder,          LighthouseKeyBuilder,
        ImportFormatKeyBuilder, QslManagerKeyBuilder, LabelTemplateKeyBuilder, QsoSelectionKeyBuilder,
    };
    for (auto builder : builders) {
        EXPECT_EQ(KeyOf(builder, big, 0), "untouched");
        EXPECT_EQ(KeyOf(builder, big, 27), "untouched");
        // Key 1 is known to each of them, which shows that the two checks above do not pass merely
        // because a builder does nothing.
        EXPECT_NE(KeyOf(builder, big, 1), "untouched");
    }
}

} // namespace

namespace {

// Random records of exactly their length through every builder and key number: each gives a key
// without reading outside the record (the sanitizers watch).
TEST(KeyBuilderMutation, RandomRecordsStayInsideTheirBytes) {
    using TBuilder = void (*)(const void*, uint16_t, std::string&);
    // Size must be the exact record length. With a larger one, a read past the real end would
    // still fall inside the buffer and go unnoticed.
    struct TCase {
        TBuilder Builder;
        size_t Size;
    } cases[] = {
        {SetupKeyBuilder, 3530},
        {Setup2KeyBuilder, 50408},
        {ClusterSpotKeyBuilder, 163},
        {ClusterDxInfoKeyBuilder, 111},
        {ClusterWwvKeyBuilder, 125},
        {ClusterSetupKeyBuilder, 4874},
        {SatelliteKeyBuilder, 419},
        {StationKeyBuilder, 1286},
        {OldStationKeyBuilder, 58},
        {ContestCatalogueKeyBuilder, 379},
        {ContestConfigKeyBuilder, 11608},
        {ContestQsoKeyBuilder, 216},
        {ContestTempQsoKeyBuilder, 216},
        {OldContestQsoKeyBuilder, 215},
        {ContestCallKeyBuilder, 46},
        {OldLogbookListKeyBuilder, 590},
        {LexiconKeyBuilder, 616},
        {StatTempKeyBuilder, 23},
        {LogPresetKeyBuilder, 1585},
        {LogCheckSettingsKeyBuilder, 1510},
        {RoundKeyBuilder, 855},
        {QslImageKeyBuilder, 30429},
        {CallListKeyBuilder, 2023},
        {OldCallListKeyBuilder, 333},
        {CallDataKeyBuilder, 2023},
        {CallDataUpdateKeyBuilder, 23},
        {OldCallDataKeyBuilder, 71},
        {OldCallData2KeyBuilder, 345},
        {PrefixKeyBuilder, 181},
        {OwnPrefixKeyBuilder, 181},
        {UsCountyKeyBuilder, 40},
        {CallNoteKeyBuilder, 298},
        {LogNoteKeyBuilder, 314},
        {DokKeyBuilder, 624},
        {OldDokKeyBuilder, 53},
        {IotaKeyBuilder, 587},
        {OldIotaKeyBuilder, 42},
        {StatListKeyBuilder, 574},
        {OldStatListKeyBuilder, 194},
        {StatListTempKeyBuilder, 277},
        {StatisticsKeyBuilder, 40},
        {UsStateKeyBuilder, 33},
        {DxccAwardKeyBuilder, 138},
        {DxccAwardTempKeyBuilder, 59},
        {MapPKeyBuilder, 256},
        {MapPcKeyBuilder, 256},
        {MapPiKeyBuilder, 256},
        {MapPpKeyBuilder, 192},
        {MapPdKeyBuilder, 192},
        {FlagKeyBuilder, 1624},
        {FlagDKeyBuilder, 120},
        {WorldPlaceKeyBuilder, 282},
        {GermanPlaceKeyBuilder, 282},
        {FnGermanPlaceKeyBuilder, 109},
        {PrefixPositionKeyBuilder, 59},
        {ZoneKeyBuilder, 45},
        {MapAKeyBuilder, 509},
        {LighthouseKeyBuilder, 231},
        {FnIotaMapKeyBuilder, 63},
        {CountryInfoKeyBuilder, 1007},
        {ImportFormatKeyBuilder, 141},
        {ImportFieldMapKeyBuilder, 54},
        {QslViaKeyBuilder, 63},
        {QslManagerKeyBuilder, 44},
        {QslManager2KeyBuilder, 98},
        {MainPhotoKeyBuilder, 30078},
        {LogbookListKeyBuilder, 14699},
        {PreviousLogbookListKeyBuilder, 14699},
        {LabelSheetKeyBuilder, 188},
        {CardFormatKeyBuilder, 103},
        {LabelTemplateKeyBuilder, 3317},
        {LabelPrintSetupKeyBuilder, 1016},
        {LabelTemplateSetupKeyBuilder, 1016},
        {LabelSymbolKeyBuilder, 178},
        {QsoSelectionKeyBuilder, 32},
        {Zalix98QsoKeyBuilder, 721},
        {Zalix99QsoKeyBuilder, 293},
        {Zalix2000QsoKeyBuilder, 293},
        {Zalix2000SelectedQsoKeyBuilder, 293},
    };
    // This test has no fixture, so it installs the hook for the call list and call data builders
    // itself and restores it at the end.
    auto saved = TaggedFieldGetHook;
    TaggedFieldGetHook = TaggedFieldGet;
    // The constant seed repeats the same bytes on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(2101);
    // The distribution works on int because the standard does not define it for character-sized
    // types; the values are narrowed when stored.
    std::uniform_int_distribution<int> byte(0, 255);
    for (const TCase& c : cases) {
        TRecordBytes record(c.Size);
        for (int round = 0; round < 20; ++round) {
            for (uint8_t& b : record.Bytes)
                b = static_cast<uint8_t>(byte(random));
            // Numbers beyond a builder's last key are included on purpose: they must pass without
            // a read as well. The key's content is not checked.
            for (uint16_t k = 1; k <= 27; ++k) {
                std::string key;
                c.Builder(record.Data(), k, key);
            }
        }
    }
    TaggedFieldGetHook = saved;
}

} // namespace
