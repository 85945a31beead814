// The contest records: exchange accessors, the stored layout, the keys of the header file, the
// configuration record made on demand and deleting a whole log.
#include "contest/contestmodule.h"
#include "contest/contestrec.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "tests/contest/contest_fixture.h"

#include <cstring>
#include <filesystem>
#include <random>

namespace {

// Checks the contest records both as plain memory and through their header, configuration and QSO
// files. The log number ties the three together: it finds the header and the configuration record
// and forms the name of the QSO file. File operations work on shared record buffers and report
// through DbShellStatus, so a record must be found or cleared before its buffer is used. Dump
// turns a record into a string so that two records can be compared byte for byte.
std::string Dump(const void* record, size_t size) {
    return std::string(static_cast<const char*>(record), size);
}

} // namespace

TEST(ContestExchange, PutAndGetKeepTwentyCharactersInFourParts) {
    struct TCase {
        std::string Text, Expected, Part1, Part2, Part3, Part4;
    };
    // The text is cut by position into 9, 2, 2 and 7 characters, whatever they mean.
    // "1234567890123456789012345" gives "123456789", "01", "23" and "4567890", and the last five
    // characters are lost. Shorter texts leave the later parts empty.
    const TCase cases[] = {
        {"59900112ABCDEFGHIJKL", "59900112ABCDEFGHIJKL", "59900112A", "BC", "DE", "FGHIJKL"},
        {"1234567890123456789012345", "12345678901234567890", "123456789", "01", "23", "4567890"},
        {"599001K", "599001K", "599001K", "", "", ""},
        {"5990011", "5990011", "5990011", "", "", ""},
        {"599001123", "599001123", "599001123", "", "", ""},
        {"59900112345", "59900112345", "599001123", "45", "", ""},
        {"", "", "", "", "", ""},
    };
    for (const TCase& c : cases) {
        TContestQsoRec qso{};
        PutSentExchange(qso, c.Text);
        PutRcvdExchange(qso, c.Text);
        EXPECT_EQ(GetSentExchange(qso), c.Expected) << c.Text;
        EXPECT_EQ(GetRcvdExchange(qso), c.Expected) << c.Text;
        EXPECT_EQ(FieldStr(qso.SentRstNr), c.Part1) << c.Text;
        EXPECT_EQ(FieldStr(qso.SentExch2), c.Part2) << c.Text;
        EXPECT_EQ(FieldStr(qso.SentExch3), c.Part3) << c.Text;
        EXPECT_EQ(FieldStr(qso.SentExchTail), c.Part4) << c.Text;
        EXPECT_EQ(FieldStr(qso.RcvdRstNr), c.Part1) << c.Text;
        EXPECT_EQ(FieldStr(qso.RcvdExchTail), c.Part4) << c.Text;
    }
}

TEST(ContestExchange, JoinCutsEachStepAndSentAndReceivedStayApart) {
    // The text is cut after each part is added, to 11 characters after the second and 13 after the
    // third. "59" plus ten letters is 12 long and loses the J; below, "XYZ" loses its Z but "TAIL"
    // still follows.
    EXPECT_EQ(JoinExchange("59", "ABCDEFGHIJ", "", ""), "59ABCDEFGHI");
    EXPECT_EQ(JoinExchange("599001123", "12", "XYZ", "TAIL"), "59900112312XYTAIL");
    TContestQsoRec qso{};
    PutSentExchange(qso, "599001");
    PutRcvdExchange(qso, "579123B36");
    EXPECT_EQ(GetSentExchange(qso), "599001");
    EXPECT_EQ(GetRcvdExchange(qso), "579123B36");
    // A length byte beyond the field reads as the field.
    qso.SentExch2[0] = 200;
    EXPECT_EQ(FieldStr(qso.SentExch2).size(), 2u);
}

TEST(ContestNames, QsoFileNameHasFourDigits) {
    EXPECT_EQ(ContestQsoFileName(5), "QVLK0005");
    EXPECT_EQ(ContestQsoFileName(1234), "QVLK1234");
    EXPECT_EQ(ContestQsoFileName(0), "QVLK0000");
    // A number that does not fit four digits gives an empty name, as does a negative one.
    EXPECT_EQ(ContestQsoFileName(10000), "");
    EXPECT_EQ(ContestQsoFileName(-1), "");
}

// Adds nothing to the base fixture but gives these tests their own suite name.
class TContestRecTest : public TContestFilesTest {};

TEST_F(TContestRecTest, HeaderKeysBeginWithTheCode) {
    const TDayNumber day = EncodeDayNumber(19, 3, 2005);
    const int32_t number = AddLog('B', "Test log", day);
    EXPECT_EQ(number, 1);
    std::string key;
    // Key 1 sorts by code and padded name, key 2 by code and day. Key 3 is the log number alone,
    // so a log can be found without knowing its code.
    ContestHeaderFile->BuildKey(1, key);
    EXPECT_EQ(key, "B" + PadStr("Test log", 25));
    ContestHeaderFile->BuildKey(2, key);
    EXPECT_EQ(key, "B" + DayNumberKey(day));
    ContestHeaderFile->BuildKey(3, key);
    EXPECT_EQ(key, LongToKey5(1));
    // Numbers run on across the codes: the first log of 'D' gets 2, not 1.
    EXPECT_EQ(AddLog('D', "Second", day), 2);
}

TEST_F(TContestRecTest, EqualNamesOfTwoCodesAreListedSeparately) {
    AddLog('B', "Same name");
    AddLog('D', "Same name");
    AddLog('B', "Same name"); // equal names within a code are allowed
    AddLog('V', "Other");
    AddLog(0, "VHF log");
    auto names = [](ContestCode code) {
        std::vector<int32_t> numbers;
        const std::string range = ContestListRange(code);
        // The search starts at the first key of the code and then walks in key order, so logs with
        // equal names come out one after the other.
        ContestHeaderFile->ReadSearch(1, range);
        while (DbShellStatus == 0) {
            std::string key;
            ContestHeaderFile->BuildKey(1, key);
            // ReadNext does not stop at the end of a code, so without this break the list for 'B'
            // would run on into 'D' and 'V'. The comparison can only match if the range is a
            // single character.
            if (key.compare(0, 1, range) != 0) break;
            numbers.push_back(ContestHeaderRec().LogNumber);
            ContestHeaderFile->ReadNext(1);
        }
        return numbers;
    };
    EXPECT_EQ(names('B'), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(names('D'), (std::vector<int32_t>{2}));
    EXPECT_EQ(names(0), (std::vector<int32_t>{5}));
}

TEST_F(TContestRecTest, RecordsRoundTripThroughTheirFiles) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(4711);
    TContestHeaderRec header;
    auto* bytes = reinterpret_cast<uint8_t*>(&header);
    for (size_t i = 0; i < sizeof header; ++i)
        bytes[i] = static_cast<uint8_t>(random());
    // Random bytes stay in the other fields to show that they are stored unchanged. These four
    // need known values: the record must not look deleted, the file assigns the number, and code
    // and name form the keys.
    header.DeleteMark = 0;
    header.LogNumber = 0;
    header.ContestCode = 'G';
    SetFieldStr(header.LogName, "Hessen 2005");
    ContestHeaderFile->ClearRecord();
    std::memcpy(ContestHeaderBuffer, &header, sizeof header);
    ContestHeaderFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    header.LogNumber = ContestHeaderRec().LogNumber;
    // Clearing the buffer first makes sure that the comparison sees data read from the file, not
    // what was left from adding.
    ContestHeaderFile->ClearRecord();
    ContestHeaderFile->ReadFind(3, LongToKey5(header.LogNumber));
    ASSERT_EQ(DbShellStatus, 0);
    // Strings of different length are unequal, so this also pins the record size at 379 bytes.
    EXPECT_EQ(Dump(ContestHeaderBuffer, 379), Dump(&header, sizeof header));

    ASSERT_TRUE(OpenContestQsoFile(header.LogNumber));
    ContestLogFile->ClearRecord();
    TContestQsoRec& qso = ContestQsoRec();
    SetFieldStr(qso.Call, "DL1ABC/P");
    SetFieldStr(qso.Mode, "CW");
    qso.Band = 'b';
    qso.QsoDate = EncodeDayNumber(18, 6, 2005);
    qso.QsoTime = HMSToSeconds(13, 5, 0);
    qso.Frequency = 3.55f;
    PutSentExchange("599001F19");
    PutRcvdExchange("579123F05JO40AB");
    ContestLogFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    // A copy is needed because qso refers to the shared buffer, which the next ClearRecord
    // empties.
    const TContestQsoRec stored = qso;
    EXPECT_EQ(int32_t(stored.QsoNumber), 1);
    ContestLogFile->ClearRecord();
    ContestLogFile->ReadFind(4, LongToKey5(1));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Dump(&ContestQsoRec(), 216), Dump(&stored, 216));
    EXPECT_EQ(GetRcvdExchange(), "579123F05JO40AB");
    CloseContestQsoFile();
    EXPECT_TRUE(std::filesystem::exists(Dir.File("QVLK0001.DAT")));
}

TEST_F(TContestRecTest, MissingConfigurationRecordIsAddedOnce) {
    // The last argument keeps AddLog from making the configuration record, as the count of 0
    // confirms.
    const int32_t number = AddLog('V', "No config", 0, false);
    EXPECT_EQ(ContestConfigFile->RecordCount(), 0);
    ASSERT_TRUE(EnsureContestConfigRecord(number));
    EXPECT_EQ(int32_t(ContestConfigRec().LogNumber), number);
    EXPECT_EQ(ContestConfigFile->RecordCount(), 1);
    // The 42 marks the existing record: if the second call made a new one instead of loading this
    // one, the value would be gone.
    ContestConfigRec().SectionQsos[3] = 42;
    ContestConfigFile->UpdateRecord();
    ASSERT_TRUE(EnsureContestConfigRecord(number));
    EXPECT_EQ(int32_t(ContestConfigRec().SectionQsos[3]), 42);
    EXPECT_EQ(ContestConfigFile->RecordCount(), 1);
}

TEST_F(TContestRecTest, DeletingALogRemovesItsQsoFileConfigurationAndHeader) {
    const int32_t keep = AddLog('B', "Keep");
    const int32_t gone = AddLog('B', "Gone");
    ASSERT_TRUE(OpenContestQsoFile(gone));
    ContestLogFile->ClearRecord();
    SetFieldStr(ContestQsoRec().Call, "DK0XYZ");
    ContestLogFile->AddRecord();
    // The file has to be closed before the log is deleted; the next test shows that an open QSO
    // file makes the deletion fail.
    CloseContestQsoFile();
    ASSERT_TRUE(std::filesystem::exists(Dir.File("QVLK0002.DAT")));

    // DeleteContestLog takes no number and works on the current header, so the right one must be
    // read first.
    ContestHeaderFile->ReadFind(3, LongToKey5(gone));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_TRUE(DeleteContestLog());
    EXPECT_FALSE(std::filesystem::exists(Dir.File("QVLK0002.DAT")));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("QVLK0002.IX")));
    ContestHeaderFile->ReadFind(3, LongToKey5(gone));
    EXPECT_NE(DbShellStatus, 0);
    ContestConfigFile->ReadFind(1, LongToKey5(gone));
    EXPECT_NE(DbShellStatus, 0);
    ContestHeaderFile->ReadFind(3, LongToKey5(keep));
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(ContestConfigFile->RecordCount(), 1);
}

TEST_F(TContestRecTest, ALogWhoseQsoFileCannotBeOpenedIsNotDeleted) {
    const int32_t first = AddLog('B', "First");
    const int32_t second = AddLog('B', "Second");
    // Another log's QSO file holds the one file object of the QSO files.
    ASSERT_TRUE(OpenContestQsoFile(first));
    ContestHeaderFile->ReadFind(3, LongToKey5(second));
    ASSERT_EQ(DbShellStatus, 0);
    // The refusal comes before anything is removed: the header is still found below and both
    // configuration records remain.
    EXPECT_FALSE(DeleteContestLog());
    CloseContestQsoFile();
    ContestHeaderFile->ReadFind(3, LongToKey5(second));
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(ContestConfigFile->RecordCount(), 2);
}

TEST(ContestRecords, DamagedLengthBytesNeverReadBeyondTheirField) {
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        TContestHeaderRec header;
        TContestQsoRec qso;
        auto* h = reinterpret_cast<uint8_t*>(&header);
        auto* q = reinterpret_cast<uint8_t*>(&qso);
        // The length bytes get random values as well, often larger than their fields; the limits
        // below are the field sizes, with 20 for the four exchange parts together.
        for (size_t i = 0; i < sizeof header; ++i)
            h[i] = static_cast<uint8_t>(random());
        for (size_t i = 0; i < sizeof qso; ++i)
            q[i] = static_cast<uint8_t>(random());
        EXPECT_LE(FieldStr(header.LogName).size(), 25u);
        EXPECT_LE(FieldStr(header.OwnPostcode).size(), 5u);
        EXPECT_LE(GetSentExchange(qso).size(), 20u);
        EXPECT_LE(GetRcvdExchange(qso).size(), 20u);
        // The row is built from a header with random code, date and texts, and the second argument
        // alternates between 0 and 1.
        const std::string row = ContestListRow(header, round % 2);
        EXPECT_GE(row.size(), 4u);
    }
}
