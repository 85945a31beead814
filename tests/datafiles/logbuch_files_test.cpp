// Own-format QSO files: opening with their keys, the format dispatch, sort orders, changes with the
// QSO counters, copies, and a round trip of many QSOs through every key.
#include "tests/datafiles/logbuch_fixture.h"

#include "datafiles/logbuchapi.h"
#include "engine/numkeys.h"
#include "datafiles/bands.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <cstdio>
#include <fstream>
#include <random>

namespace {

using TQsoFileTest = TLogbookTest;

// Returns the counter kept in the logbook's definition, not the number of records in the file. The
// tests compare it with Walk where the two should agree or differ.
int32_t Count(uint16_t kind) {
    return QsoCount(1, kind);
}

// The QSOs in the file, by key 1.
int Walk(uint16_t kind) {
    // The walk reads each QSO into the buffer of its kind, so the position and the buffer's
    // content are lost. A test that goes on to change a QSO has to position the file again first.
    int n = 0;
    for (bool ok = FirstQsoByKey(1, 1, kind); ok; ok = NextQsoByKey(1, 1, kind))
        ++n;
    return n;
}

TEST_F(TQsoFileTest, FirstQsoOfAnEmptyLogbookGetsNumberOne) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    EXPECT_EQ(Walk(1), 0);
    EXPECT_EQ(LogbookQso->QsoNumber, 0);
    NewQso("DL1ABC", "01.02.2024", "10:00:00");
    AddQso(1, 1);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(LogbookQso->QsoNumber, 1);
    NewQso("DL2XYZ", "01.02.2024", "10:05:00");
    AddQso(1, 1);
    EXPECT_EQ(LogbookQso->QsoNumber, 2);
    EXPECT_EQ(Count(1), 2);
    // The counter is written back into the project file at once.
    const int32_t number = CurrentProject->ProjectNumber;
    // The project buffer is cleared first, so the count checked below has to come from the file.
    ProjectFile->ClearRecord();
    ProjectFile->ReadFind(1, LongToKey5(number));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(int32_t{CurrentProject->Logbook.QsoCount}, 2);
    CloseLogbookQsoFile();
    ASSERT_TRUE(OpenLogbookQsoFile());
    EXPECT_EQ(LogbookQso->QsoNumber, 1) << "opening reads the first QSO";
    EXPECT_EQ(Field(2), "DL1ABC");
}

TEST_F(TQsoFileTest, OpensAreSharedByName) {
    ASSERT_TRUE(OpenQsoFile(1, 1));
    TDbFile* first = LogbookFile;
    ASSERT_TRUE(OpenQsoFile(3, 1)) << "slot 3 is the current logbook as slot 1";
    EXPECT_EQ(LogbookFile, first);
    // UserCount counts the users beyond the first: two opens give 1. The first close gives up that
    // share, and the second one closes the file and clears the pointer.
    EXPECT_EQ(first->UserCount, 1);
    EXPECT_EQ(QsoFileHandle(1, 1), first);
    CloseQsoFile(1, 1);
    EXPECT_EQ(LogbookFile, first);
    CloseQsoFile(1, 1);
    EXPECT_EQ(LogbookFile, nullptr);
    EXPECT_EQ(QsoFileHandle(1, 1), nullptr);
    CloseQsoFile(1, 1);
    // Kind 3 opens the work logbook, whose key count becomes 30.
    CurrentProject->Logbook.WorkKeyCount = 0;
    ASSERT_TRUE(OpenQsoFile(1, 3));
    EXPECT_NE(SelectedQsoFile, nullptr);
    EXPECT_EQ(int32_t{CurrentProject->Logbook.WorkKeyCount}, 30);
    EXPECT_EQ(LogbookQsoFileName("QSO"), "QSO00001");
}

TEST_F(TQsoFileTest, TheLogbookFileIsTheStoredAlternativeNameOfItsOwnNumberOnly) {
    struct TCase {
        const char* Stored;
        int32_t Number; // CurrentLogbookNumber while opening
        const char* Opened;
    };
    // A stored name counts if it is an own-format logbook name with the number of the logbook
    // being opened; small letters and a missing .DAT are accepted. Paths, foreign names, other
    // numbers, an empty name and the extension .D fall back to "LB3" and the number in five
    // digits, such as LB300001.
    for (TCase t : {TCase{"LBQV3001.DAT", 1, "LBQV3001"}, TCase{"lbqv3001.dat", 1, "LBQV3001"},
                    TCase{"LBQV3001", 1, "LBQV3001"}, TCase{"LB300001.DAT", 1, "LB300001"},
                    TCase{"../X", 1, "LB300001"}, TCase{"FOO.DAT", 1, "LB300001"},
                    TCase{"LBQV3002.DAT", 1, "LB300001"}, TCase{"LB300002.DAT", 1, "LB300001"},
                    TCase{"LB300000.DAT", 1, "LB300001"}, TCase{"", 1, "LB300001"},
                    TCase{"LBQV3001.D", 1, "LB300001"}, TCase{"LBQV3001.DAT", 2, "LB300002"}}) {
        SCOPED_TRACE(std::string(t.Stored) + " as logbook " + std::to_string(t.Number));
        PutShortStr(CurrentProject->Logbook.FileName, 12, t.Stored);
        CurrentLogbookNumber = t.Number;
        EXPECT_EQ(LogbookQsoFileName("LB3"), t.Opened);
        EXPECT_EQ(LogbookQsoFileName("QSO"), "QSO0000" + std::to_string(t.Number)) << "the work logbook";
        ASSERT_TRUE(OpenLogbookQsoFile());
        EXPECT_EQ(LogbookFile->LogicalName(), t.Opened);
        CloseLogbookQsoFile();
        // The copy view opens the logbook through its own handle, SecondLogbookFile, and has to
        // arrive at the same name, or it would show another file's QSOs.
        ASSERT_TRUE(OpenCopyViewQsoFile());
        EXPECT_EQ(SecondLogbookFile->LogicalName(), t.Opened);
        CloseCopyViewQsoFile();
        EXPECT_TRUE(std::ifstream(DataDirectory + t.Opened + ".DAT").good());
        CurrentLogbookNumber = 1;
    }
    // The QSOs of the logbook go into its stored file; a file of its number's "LB3" name stays as it
    // was.
    std::remove((DataDirectory + "LB300001.DAT").c_str());
    // The cases above created this pair. It is removed so that a file of that name found later
    // means the QSOs went to the wrong place.
    std::remove((DataDirectory + "LB300001.IX").c_str());
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LBQV3001.DAT");
    ASSERT_TRUE(OpenQsoFile(1, 1));
    NewQso("DL1ABC", "01.02.2024", "10:00:00");
    AddQso(1, 1);
    ASSERT_EQ(DbShellStatus, 0);
    CloseQsoFile(1, 1);
    EXPECT_FALSE(std::ifstream(DataDirectory + "LB300001.DAT").good());
    ASSERT_TRUE(OpenQsoFile(1, 1));
    EXPECT_EQ(LogbookFile->KeyCount(1), 1);
    EXPECT_EQ(Field(2), "DL1ABC");
}

TEST_F(TQsoFileTest, FormatNamesAreComparedExactly) {
    struct TCase {
        const char* Name;
        TLogFormat Format;
    };
    // The whole name has to match: small letters, a trailing blank or an extra digit make it an
    // unknown name, and an unknown name means own-format files, not an error.
    for (TCase t : {TCase{"ZALIX98", TLogFormat::Zalix98}, TCase{"zalix98", TLogFormat::OwnFiles},
                    TCase{"ZALIX98 ", TLogFormat::OwnFiles}, TCase{"ZALIX99", TLogFormat::Zalix99},
                    TCase{"ZALIX2000", TLogFormat::Zalix2000}, TCase{"QUORVANTE", TLogFormat::Zalix2000},
                    TCase{"QUORVANTE3", TLogFormat::OwnFiles}, TCase{"WIN-ZALIX32", TLogFormat::OwnFiles}}) {
        TLogbookDefinition d{};
        PutShortStr(d.FormatName, 10, t.Name);
        EXPECT_EQ(LogFormatOf(d), t.Format) << t.Name;
    }
    // An earlier format whose files are not available opens nothing.
    PutShortStr(CurrentProject->Logbook.FormatName, 10, "ZALIX98");
    EXPECT_FALSE(OpenQsoFile(1, 1));
    // -1 tells a logbook that cannot be opened from an empty one, whose count is 0.
    EXPECT_EQ(QsoCount(1, 1), -1);
    PutShortStr(CurrentProject->Logbook.FormatName, 10, "ZALIX98 ");
    EXPECT_TRUE(OpenQsoFile(1, 1));
    EXPECT_NE(LogbookFile, nullptr);
}

TEST_F(TQsoFileTest, KeysOfTheOwnRecord) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    NewQso("EA8/DL1ABC", "24.12.2023", "18:30:15");
    SetQsoField(1, 3, 1, "EA8");
    SetQsoField(1, 16, 1, "CW");
    SetQsoField(1, 18, 1, "14.020");
    SetQsoField(1, 7, 1, "B01");
    std::string key;
    LogbookFile->BuildKey(2, key);
    const std::string date = DayNumberKey(EncodeDayNumber(24, 12, 2023));
    const std::string time = SecondsKey(HMSToSeconds(18, 30, 15));
    // The key is field 3 padded to six characters, the QSL mark as a zero byte, the band letter e
    // for 14.020, the mode group and the date. The zero byte is added as a char, since inside a
    // literal it would end the string. Key 3 has the same parts with band and mode swapped.
    EXPECT_EQ(key, std::string("EA8   ") + '\0' + "e" + ModeClassToStatGroup("CW", true) + date);
    EXPECT_EQ(key[6], '\0') << "no QSL received";
    LogbookFile->BuildKey(3, key);
    EXPECT_EQ(key, std::string("EA8   ") + '\0' + ModeClassToStatGroup("CW", true) + "e" + date);
    LogbookFile->BuildKey(4, key);
    EXPECT_EQ(key.size(), 15u);
    EXPECT_EQ(key.substr(0, 8), "B01     ");
    LogbookFile->BuildKey(5, key);
    // The EA8/ in front is dropped and the call padded to 14 characters, so QSOs under different
    // prefixes of one station stand together, ordered by date and time.
    EXPECT_EQ(key, "DL1ABC        " + date + time) << "the call column keys the home call";
    LogbookFile->BuildKey(6, key);
    EXPECT_EQ(key, date + time) << "the date column keys date and time";
    LogbookFile->BuildKey(30, key);
    EXPECT_EQ(key, "      " + date + time) << "the LogCheck column";
    // Without a date and time the invalid values' keys stand in.
    ClearQsoRecord(1, 1);
    LogbookFile->BuildKey(6, key);
    EXPECT_EQ(key,
              DayNumberKey(ParseDayNumber("dd.mm.yyyy", "")) + SecondsKey(ParseTimeSeconds("hh:mm:ss", "")));
}

TEST_F(TQsoFileTest, SortChoices) {
    EXPECT_EQ(KeyNumberForSort(1, 1, 1), 1);
    // The second argument is a set of bits, and where several are set a fixed order of rank
    // decides. Bit 1, the date, gives key 6 even together with bit 12, which alone gives key 2.
    // Bit 2 is the call, and no bit at all gives 0.
    EXPECT_EQ(KeyNumberForSort(1, 1u << 1 | 1u << 12, 1), 6) << "the date bit wins";
    EXPECT_EQ(KeyNumberForSort(1, 1u << 12, 1), 2);
    EXPECT_EQ(KeyNumberForSort(1, 1u << 13, 1), 3);
    EXPECT_EQ(KeyNumberForSort(1, 1u << 2, 1), 5);
    EXPECT_EQ(KeyNumberForSort(1, 1u << 15 | 1u << 14, 1), KeyNumberOfColumnField(69))
        << "LDK before special";
    EXPECT_EQ(KeyNumberForSort(1, 0, 1), 0);
    ASSERT_TRUE(OpenLogbookQsoFile());
    NewQso("DL1ABC", "01.02.2024", "10:00:00");
    AddQso(1, 1);
    // No key for the DOK column: nothing read, status 1.
    CurrentProject->FieldCatalogue[15].KeyLength = 0;
    EXPECT_EQ(KeyNumberForSort(1, 1u << 3, 1), 0);
    // The one QSO in the file has the number 1, so a read would replace the 77.
    LogbookQso->QsoNumber = 77;
    FirstQsoBySort(1, 1u << 3, 1);
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_EQ(LogbookQso->QsoNumber, 77) << "the buffer is unchanged";
    FirstQsoBySort(1, 1u << 1, 1);
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(LogbookQso->QsoNumber, 1);
}

TEST_F(TQsoFileTest, ImportedCallColumnGetsItsKeyOnFirstSort) {
    TLogbookDefinition& d = CurrentProject->Logbook;
    PutShortStr(d.FormatName, 10, "ADIF");
    d.LayoutType = 2;
    d.Separator = ';';
    PutShortStr(d.FieldTable[0].FieldName, 11, "QSO_DATE");
    d.FieldTable[0].FieldLength = 8;
    PutShortStr(d.FieldTable[1].FieldName, 11, "CALL");
    d.FieldTable[1].FieldLength = 12;
    // LogKeyFields lists the columns that have a key from key 2 on; key 1 has no entry in it. One
    // column, the date, therefore makes a count of 2. The call column added later goes to index 1
    // and becomes key 3.
    d.LogKeyFields[0] = 1;
    d.LogKeyCount = 2;
    ASSERT_TRUE(OpenLogbookQsoFile());
    for (const char* row : {"20240101;dl1abc", "20240102;AA1A", "20240103;k9x"}) {
        LogbookFile->ClearRecord();
        // An imported row is stored as a length byte and its text. The record length is the fixed
        // 23 bytes, this byte and the text, so 39 for the first row with its 15 characters, and it
        // is set before AddRecord.
        PutShortStr(LogbookQso->Tagged, 255, row);
        LogbookQso->UsedLength = 0;
        LogbookFile->SetVarRecLength(static_cast<uint16_t>(23 + 1 + std::strlen(row)));
        LogbookFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    EXPECT_EQ(KeyNumberForSort(1, 1u << 1, 1), 2);
    // This query has side effects: as column 2 has no key yet, it is added to the list, the file
    // is rebuilt and the definition saved in the project file.
    EXPECT_EQ(KeyNumberForSort(1, 1u << 2, 1), 3);
    EXPECT_EQ(d.LogKeyFields[1], 2);
    EXPECT_EQ(int32_t{d.LogKeyCount}, 3);
    EXPECT_EQ(KeyNumberForSort(1, 1u << 2, 1), 3) << "found in the list the second time";
    ProjectFile->ReadFind(1, LongToKey5(CurrentProject->ProjectNumber));
    EXPECT_EQ(int32_t{CurrentProject->Logbook.LogKeyCount}, 3) << "written back";
    // The file was built anew with the key, which orders the calls in capitals.
    std::vector<std::string> calls;
    for (FirstQsoBySort(1, 1u << 2, 1); DbShellStatus == 0; NextQsoBySort(1, 1u << 2, 1)) {
        std::string call;
        GetQsoField(1, 2, 1, call);
        calls.push_back(call);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"AA1A", "dl1abc", "k9x"}));
}

TEST_F(TQsoFileTest, CountersFollowAddDeleteAndErase) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_TRUE(OpenSelectedQsoFile());
    NewQso("DL1ABC", "01.02.2024", "10:00:00");
    AddQso(1, 1);
    EXPECT_EQ(Count(1), 1);
    ClearQsoRecord(1, 2);
    SetQsoField(1, 2, 2, "K1ABC");
    // Kind 3 adds the QSO to the work logbook alone but raises both counters, so Count(1) is 2
    // while the logbook file still holds one record.
    AddQso(1, 3);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Count(1), 2) << "kind 3 raises both counters";
    EXPECT_EQ(Count(2), 1);
    EXPECT_EQ(QsoCount(1, 3), 2) << "counting, kind 3 is the logbook";
    EXPECT_EQ(Walk(2), 1);
    // The count is the stored one, not the file's.
    EXPECT_EQ(Walk(1), 1);
    CurrentProject->Logbook.QsoCount = 0;
    // Walk has run past the last QSO, and DeleteQso works on the current one, so the file is
    // positioned again. The counter was set to 0 although a QSO exists; plain subtraction would
    // make it -1.
    LogbookFile->ReadFirst(1);
    DeleteQso(1, 1, false);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Count(1), 0) << "never below 0";
    // A duplicate number is refused and not counted.
    SelectedQso->QsoNumber = 5;
    SelectedQsoFile->ReadFirst(1);
    UpdateQso(1, 2);
    EXPECT_EQ(DbShellStatus, 0);
    EraseQsoFile(1, 2);
    EXPECT_EQ(Count(2), 0);
    EXPECT_EQ(Walk(2), 0);
}

TEST_F(TQsoFileTest, CopiesBetweenLogbookAndWorkLogbook) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_TRUE(OpenSelectedQsoFile());
    NewQso("DL1ABC", "01.02.2024", "10:00:00");
    AddQso(1, 1);
    NewQso("DL2XYZ", "02.02.2024", "11:00:00");
    SetQsoField(1, 19, 1, "Hans");
    AddQso(1, 1);
    ASSERT_TRUE(CopyQsoToWorkLogbook(1, true));
    EXPECT_EQ(SelectedQso->QsoNumber, 2) << "the work copy refers to its QSO";
    EXPECT_EQ(Count(2), 1);
    EXPECT_EQ(Field(19, 2), "Hans");
    std::string ref;
    QsoRefKey(1, 2, ref);
    EXPECT_EQ(ref.size(), 5u);
    LogbookFile->ReadFirst(1);
    ASSERT_TRUE(FindQsoByRefKey(1, 1, ref));
    EXPECT_EQ(Field(2), "DL2XYZ");
    // Back with the add flag: a new number.
    ASSERT_TRUE(CopyWorkQsoToLogbook(1, true));
    EXPECT_EQ(LogbookQso->QsoNumber, 3);
    EXPECT_EQ(Count(1), 3);
    // Without it the positioned QSO keeps its number.
    SetQsoField(1, 19, 2, "Otto");
    LogbookFile->ReadFind(1, LongToKey5(1));
    // With false the QSO last read from the logbook is overwritten: it keeps its number 1 but
    // takes the content of the work copy, DL2XYZ with "Otto". That is why a ReadFind comes before,
    // and the one after it checks what the file holds.
    ASSERT_TRUE(CopyWorkQsoToLogbook(1, false));
    LogbookFile->ReadFind(1, LongToKey5(1));
    EXPECT_EQ(Field(2), "DL2XYZ");
    EXPECT_EQ(Field(19), "Otto");
    EXPECT_EQ(Count(1), 3);
}

TEST_F(TQsoFileTest, SavedRecordBuffers) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    NewQso("DL1ABC", "01.02.2024", "10:00:00");
    TempRestoreQsoRecord(1);
    EXPECT_EQ(Field(2), "DL1ABC") << "nothing saved: nothing restored";
    TempSaveQsoRecord(1);
    SaveQsoRecordCopy(1);
    BackupQsoRecord(1);
    SetQsoField(1, 2, 1, "K1ABC");
    TempRestoreQsoRecord(1);
    EXPECT_EQ(Field(2), "DL1ABC");
    SetQsoField(1, 2, 1, "K1ABC");
    TempRestoreQsoRecord(1);
    EXPECT_EQ(Field(2), "K1ABC") << "the temporary copy is used once";
    // The record copy and the backup are kept apart from the temporary copy, so this one still has
    // DL1ABC after the temporary one is used up.
    RestoreQsoRecordCopy(1);
    EXPECT_EQ(Field(2), "DL1ABC");
    std::string v;
    QsoFieldByNumber(1, 2, 0x0800, v);
    EXPECT_EQ(v, "DL1ABC") << "the backup buffer is read by its selector";
    ClearQsoBackup();
    QsoFieldByNumber(1, 2, 0x0800, v);
    EXPECT_EQ(v, "");
}

// Many QSOs through the file: added, read back field by field, walked in every key's order,
// updated and deleted, with the counter right at each step.
TEST_F(TQsoFileTest, RoundTripThroughEveryKey) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    // The fixed seed gives the same sequence of random numbers on each run, so a failure reported
    // for a QSO number can be repeated.
    std::mt19937 random(4711);
    const uint8_t fields[] = {3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 16, 18, 19, 20, 21, 29, 30, 31, 32, 33,
                              34, 35, 36, 37, 38, 41, 42, 45, 46, 47, 48, 49, 60, 61, 62, 63, 64, 65, 66, 69};
    auto text = [&](size_t max) {
        static const char alphabet[] = "ABCXYZ019 /-.\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xE1\x9A\x81";
        std::string t(1 + random() % max, ' ');
        for (char& c : t)
            c = alphabet[random() % (sizeof alphabet - 1)];
        // A text of blanks alone would be empty after trimming, and an empty text removes its
        // entry instead of storing one, so "Q" takes its place.
        return TrimWhite(t).empty() ? std::string("Q") : TrimWhite(t);
    };
    std::map<int32_t, std::map<uint8_t, std::string>> stored;
    const int n = 300;
    for (int i = 0; i < n; ++i) {
        ClearQsoRecord(1, 1);
        std::map<uint8_t, std::string> q;
        // There are just 50 calls for 300 QSOs, so several share one and the call key has to cope
        // with equal values.
        q[2] = "DL" + std::to_string(random() % 50) + "ABC";
        q[1] = FormatDatePicture("dd.mm.yyyy",
                                 EncodeDayNumber(1 + random() % 28, 1 + random() % 12, 2000 + random() % 25));
        q[44] = FormatTimePicture("hh:mm:ss", static_cast<int32_t>(random() % 86400));
        for (uint8_t f : fields)
            if (random() % 3 != 0) q[f] = text(f == 19 || f == 29 ? 200 : 12);
        if (i == 0) {
            // The worst case: every column filled up to the limit of the tagged part.
            for (uint8_t f : fields)
                q[f] = text(200);
        }
        for (auto& [f, v] : q)
            SetQsoField(1, f, 1, v);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0) << i;
        // What a column holds is what a read gives back (the distance follows the locators).
        for (auto& [f, v] : q) {
            // The expected values are what the record kept, not what was written, since a column
            // may shorten or reformat its text. A field without an entry counts as empty.
            if (!QsoEntryText(*LogbookQso, f, v)) v.clear();
        }
        q[68] = Entry(68);
        stored[LogbookQso->QsoNumber] = q;
    }
    EXPECT_EQ(Count(1), n);
    EXPECT_GT(stored.begin()->second.size(), 30u);
    EXPECT_GT(LogbookQso->UsedLength, 0);

    // A failed ASSERT leaves just this lambda and not the test, so the code after a call still
    // runs.
    auto checkAll = [&]() {
        for (auto& [number, q] : stored) {
            ASSERT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(number)));
            for (auto& [f, v] : q)
                ASSERT_EQ(Entry(f), v) << "QSO " << number << " field " << int(f);
        }
    };
    checkAll();
    // Every key in its own order, each QSO once.
    for (uint8_t k = 1; k <= 30; ++k) {
        int seen = 0;
        std::string previous, key;
        for (bool ok = FirstQsoByKey(1, k, 1); ok; ok = NextQsoByKey(1, k, 1)) {
            LogbookFile->BuildKey(k, key);
            // Equal keys are allowed, so the order is not checked strictly. The count after the
            // loop shows whether a QSO is missing from this key or met twice.
            ASSERT_LE(previous, key) << "key " << int(k);
            previous = key;
            ++seen;
        }
        EXPECT_EQ(seen, n) << "key " << int(k);
    }
    // Update every other QSO, delete every third.
    int expected = n;
    for (auto it = stored.begin(); it != stored.end();) {
        ASSERT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(it->first)));
        // The test for 3 comes first, so QSO 6 is deleted and not updated. Of the 300 QSOs 100 are
        // deleted, and 100 of the other 200 are updated. erase returns the next element, and
        // continue keeps ++it from skipping it.
        if (it->first % 3 == 0) {
            DeleteQso(1, 1, false);
            ASSERT_EQ(DbShellStatus, 0);
            --expected;
            ASSERT_EQ(Count(1), expected);
            it = stored.erase(it);
            continue;
        }
        if (it->first % 2 == 0) {
            SetQsoField(1, 19, 1, "Neu " + std::to_string(it->first));
            SetQsoField(1, 20, 1, "");
            UpdateQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0);
            it->second[19] = "Neu " + std::to_string(it->first);
            it->second[20] = "";
        }
        ++it;
    }
    EXPECT_EQ(Walk(1), expected);
    checkAll();
    // A key entry left behind by an update or a deletion, or one lost, would make the count differ
    // from the 200 QSOs that remain.
    for (uint8_t k : {2, 5, 6, 14}) {
        int seen = 0;
        for (bool ok = FirstQsoByKey(1, k, 1); ok; ok = NextQsoByKey(1, k, 1))
            ++seen;
        EXPECT_EQ(seen, expected) << "key " << int(k);
    }
}

} // namespace

namespace {

TEST_F(TQsoFileTest, LabelLogbookQslSentMark) {
    std::string state;
    LabelQsoQslSentState(state);
    EXPECT_EQ(state, "NOVAL") << "no label design loaded";
    std::vector<uint8_t> label(3317, 0);
    CurrentLabelRecord = label.data();
    // The logbook definition lies inside the label record at a fixed offset, so changes through d
    // change the design that the label functions and slot 2 use.
    auto* d = reinterpret_cast<TLogbookDefinition*>(label.data() + LabelLogbookDefinitionOffset);
    PutShortStr(d->FormatName, 10, "ZALIX99");
    LabelQsoQslSentState(state);
    EXPECT_EQ(state, "NOVAL");
    PutShortStr(d->FormatName, 10, OwnFormatName);
    d->LayoutType = 9;
    ASSERT_TRUE(OpenLogbookQsoFile());
    NewQso("DL1ABC", "01.02.2024", "10:00:00");
    AddQso(1, 1);
    LabelQsoQslSentState(state);
    // A QSO without a mark gives one zero byte, not an empty text, which keeps it apart from
    // "NOVAL" for a label without a usable logbook.
    EXPECT_EQ(state, std::string(1, '\0'));
    EXPECT_TRUE(MarkLabelQsoQslSent());
    // The QSO is read back from the file, so the mark must have been stored there and not just set
    // in the buffer.
    LogbookFile->ReadFirst(1);
    LabelQsoQslSentState(state);
    EXPECT_EQ(state, "S");
    EXPECT_EQ(Field(13), "S");
    EXPECT_EQ(QsoCount(2, 1), 0) << "slot 2 counts in the label design's definition";
    // The vector is freed at the end of the test, so the global pointer must not go on pointing
    // into it.
    CurrentLabelRecord = nullptr;
}

TEST_F(TQsoFileTest, ApiReadWithoutALogbookFails) {
    ApiLogbookHandle = nullptr;
    // This stands for a text left by an earlier read. The failing read still releases it and sets
    // the pointer to null, so it has to be memory from the heap.
    ApiQsoRecord.Comment = static_cast<char*>(std::malloc(8));
    EXPECT_FALSE(ReadApiQsoByNr(1));
    char* comment = ApiQsoRecord.Comment;
    EXPECT_EQ(comment, nullptr) << "the texts of the previous read are released";
    ReleaseApiQsoTexts();
}

} // namespace
