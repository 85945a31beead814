// The data-file object: set-up, reading, positions, adding, updating and deleting.
#include "tests/engine/dbfile_test_util.h"

#include <set>

namespace {

using TDbFileReadTest = TDbFileTest;
using TDbFileChangeTest = TDbFileTest;
using TDbFileSetupTest = TDbFileTest;

// ---- reading ----

TEST_F(TDbFileReadTest, ReadsInTheOrderOfEachIndex) {
    TDbFile* f = OpenTestFile();
    ASSERT_NE(f, nullptr);
    Add(f, 'A', "Meier", "DL1ABC");
    Add(f, 'A', "Adler", "DK2XY");
    Add(f, 'A', "Zander", "DF3QQ");
    EXPECT_EQ(f->RecordCount(), 3);
    EXPECT_EQ(f->KeyCount(2), 3);

    std::vector<std::string> names;
    // DbShellStatus ends the walk: the step past Zander sets it to 1. The checks on DbError and
    // the buffer below depend on no other file call coming in between.
    for (f->ReadFirst(2); DbShellStatus == 0; f->ReadNext(2))
        names.push_back(Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Adler", "Meier", "Zander"}));
    EXPECT_EQ(DbError, EsNoNextKey);
    EXPECT_EQ(Name(), "Zander") << "the end of the index leaves the buffer alone";

    std::vector<std::string> calls;
    for (f->ReadLast(3); DbShellStatus == 0; f->ReadPrev(3))
        calls.push_back(Call());
    // The walk runs backwards through key 3, so the calls come out in falling order: DL1ABC,
    // DK2XY, DF3QQ. That happens to be the order they were added in for the first two and the last
    // as well.
    EXPECT_EQ(calls, (std::vector<std::string>{"DL1ABC", "DK2XY", "DF3QQ"}));
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_EQ(DbError, EsNoPrevKey);

    // Next in another index than the one last read starts from the current record.
    f->ReadFind(3, "DK2XY");
    ASSERT_EQ(DbShellStatus, 0);
    // DK2XY is Adler, the first name in key 2, so one step on in that index reaches Meier.
    f->ReadNext(2);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Name(), "Meier");
    EXPECT_TRUE(Ends.empty());
}

TEST_F(TDbFileReadTest, FindSearchAndNotFound) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Meier", "DL1ABC");
    Add(f, 'A', "Schulz", "DL7XX");

    f->ReadFind(3, "DL7XX");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Name(), "Schulz");
    // References count from 1 in the order of adding, so the second record has reference 2.
    EXPECT_EQ(f->CurrentRef(), 2);

    f->ReadFind(3, "DL9ZZ");
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_EQ(DbError, EsKeyNotFound);
    EXPECT_EQ(Name(), "Schulz");

    // ReadSearch takes the first key at or after the value given. "N" is not stored and lies
    // between Meier and Schulz, so Schulz is read; "T" lies after the last name and gives status
    // 1.
    f->ReadSearch(2, "N");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Name(), "Schulz");
    f->ReadSearch(2, "T");
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_TRUE(Ends.empty());
}

TEST_F(TDbFileReadTest, DeletedRecordReadsAsDeleted) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Meier", "DL1ABC");
    Add(f, 'A', "Schulz", "DL7XX");
    f->ReadFind(3, "DL1ABC");
    // The reference has to be kept before the delete, because afterwards CurrentRef is -1.
    int32_t ref = f->CurrentRef();
    f->DeleteRecord(DmStay);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(f->CurrentRef(), -1);

    f->ReadByRef(ref);
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_EQ(DbError, DsRecordDeleted);
    EXPECT_EQ(DbErrorClass(), 1);
    // Deleting record 1 moves nothing: DL7XX is still read under reference 2.
    f->ReadByRef(2);
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Call(), "DL7XX");
}

// Next and previous step from the index's position while it holds; once it is lost (the file closed
// and opened again) they go on from the key of the record read last.
TEST_F(TDbFileReadTest, NextAndPrevGoOnFromTheRecordOnceThePositionIsLost) {
    TDbFile* f = OpenTestFile();
    ASSERT_NE(f, nullptr);
    Add(f, 'A', "Meier", "DL1ABC");
    Add(f, 'A', "Adler", "DK2XY");
    Add(f, 'A', "Zander", "DF3QQ");
    Add(f, 'A', "Meier", "DJ5MM"); // a duplicate name: ordered by record number
    // Key 2 holds Adler (2), Meier (1), Meier (4), Zander (3), with record numbers in brackets.
    // From record 1 the next is record 4, DJ5MM, and the previous is record 2, DK2XY. Going on by
    // name alone could not tell the two Meiers apart, so the record number must count as well.
    struct TCase {
        const char* Why;
        bool Forward;
        bool Close;
        const char* Expected;
    };
    const TCase cases[] = {
        {"position held", true, false, "DJ5MM"},
        {"file closed in between", true, true, "DJ5MM"},
        {"position held, backwards", false, false, "DK2XY"},
        {"file closed in between, backwards", false, true, "DK2XY"},
    };
    for (const TCase& c : cases) {
        f->ReadFind(3, "DL1ABC");
        // The stored name key is filled up to its 20 characters, so the value looked for is padded
        // in the same way. Of the two Meiers the find stops at the lower record number, which the
        // next check relies on.
        f->ReadFind(2, PadStr("Meier", 20));
        ASSERT_EQ(DbShellStatus, 0) << c.Why;
        ASSERT_EQ(Call(), "DL1ABC") << c.Why;
        // Only the file is closed. The object and the record in Rec stay, and the step below opens
        // the file again by itself.
        if (c.Close) f->CloseFileBlock();
        c.Forward ? f->ReadNext(2) : f->ReadPrev(2);
        ASSERT_EQ(DbShellStatus, 0) << c.Why;
        EXPECT_EQ(Call(), c.Expected) << c.Why;
    }

    EXPECT_TRUE(Ends.empty());
}

TEST_F(TDbFileReadTest, KeyMovesLeaveTheRecordAlone) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Adler", "DK2XY");
    Add(f, 'A', "Meier", "DL1ABC");
    f->ReadFirst(2);
    int32_t ref = 0;
    // The key goes in as the value to search for and comes back as the full stored key, together
    // with the reference of its record.
    std::string key = "M";
    f->SearchKeyOnly(2, ref, key);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(key, PadStr("Meier", 20));
    EXPECT_EQ(ref, 2);
    EXPECT_EQ(Name(), "Adler");
    EXPECT_EQ(f->CurrentRef(), 1);
    // This step goes on from where the key search left the index, on Meier, the last name. Had it
    // started from Adler, the record in the buffer, it would have found Meier and given status 0.
    f->NextKeyOnly(2, ref, key);
    EXPECT_EQ(DbShellStatus, 1);
}

TEST_F(TDbFileReadTest, SavedPositionIsFoundAgain) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Adler", "DK2XY");
    Add(f, 'A', "Meier", "DL1ABC");
    Add(f, 'A', "Zander", "DF3QQ");

    f->ReadFind(3, "DL1ABC");
    TDbFilePosition pos;
    // The record was read through key 3, yet the position holds its key 2, since that is the index
    // asked for.
    f->SavePosition(2, pos);
    EXPECT_EQ(pos.Key, PadStr("Meier", 20));
    // This moves to another record, DF3QQ, so the restore has to read DL1ABC again to pass.
    f->ReadFirst(3);
    f->RestorePosition(pos, DmStay);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Call(), "DL1ABC");

    // Gone: mode 1 goes on to the next record of the index, at its end back to the previous one.
    f->DeleteRecord(DmStay);
    f->RestorePosition(pos, DmLast);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Name(), "Zander");
    // Zander is now the last name and Meier is gone already. Once Zander is deleted too, only
    // Adler is left: DmStay reports the position as not found, while DmLast finds nothing further
    // on and turns back to Adler.
    f->SavePosition(2, pos);
    f->DeleteRecord(DmStay);
    f->RestorePosition(pos, DmStay);
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_EQ(DbError, DsPositionNotFound);
    f->RestorePosition(pos, DmLast);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Name(), "Adler");

    // By reference only.
    TDbFilePosition byRef;
    // Index 0 stands for no index: the position then rests on the reference, here 1 for Adler.
    f->SavePosition(0, byRef);
    EXPECT_EQ(byRef.Ref, 1);
    f->RestorePosition(byRef, DmStay);
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_TRUE(Ends.empty());
}

// ---- changing ----

TEST_F(TDbFileChangeTest, AutoNumbersCountPerGroupAndGoOnAfterTheLast) {
    TDbFile* f = OpenTestFile("NUMBERS", false);
    ASSERT_NE(f, nullptr);
    f->ClearRecord();
    Fill('A', "Alt", "OLD1");
    // No automatic number is defined yet, so the 41 set by hand is what gets stored.
    Rec.Number = 41;
    f->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    // Defined on a file that already holds records, the numbering has to take up from them: group
    // A goes on at 42, not at 1.
    f->DefineAutoNumber(1, &Rec.Number);
    ASSERT_EQ(DbShellStatus, 0);

    EXPECT_EQ(Add(f, 'A', "Neu", "NEW1"), 42);
    EXPECT_EQ(Add(f, 'B', "Neu", "NEW2"), 1) << "an empty group starts at 1";
    EXPECT_EQ(Add(f, 'A', "Neu", "NEW3"), 43);
    EXPECT_EQ(Add(f, 'B', "Neu", "NEW4"), 2);
    EXPECT_EQ(Add(f, '0', "Neu", "NEW5"), 1);
    // Key 1 is the group character followed by the number in the five characters of LongToKey5,
    // six in all, as key 1 is defined elsewhere in these tests.
    f->ReadFind(1, "A" + LongToKey5(43));
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Call(), "NEW3");
}

TEST_F(TDbFileChangeTest, DuplicateAddLeavesTheFileAsItWas) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Meier", "DL1ABC");
    f->ClearRecord();
    Fill('A', "Other", "DL1ABC");
    f->AddRecord();
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_EQ(DbError, EsKeyExists);
    EXPECT_EQ(f->RecordCount(), 1);
    // Only the call, key 3, collides; the name is new. The counts of 1 show that no key of the
    // refused record stays behind in indexes 1 and 2.
    EXPECT_EQ(f->KeyCount(1), 1);
    EXPECT_EQ(f->KeyCount(2), 1);
    f->ReadFind(2, PadStr("Other", 20));
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_TRUE(Ends.empty());
}

TEST_F(TDbFileChangeTest, UpdateWritesOnlyWhatChanged) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Meier", "DL1ABC");
    Add(f, 'A', "Schulz", "DL7XX");
    f->ReadFind(3, "DL1ABC");

    int writes = 0;
    // The hook only counts: returning 0 lets each call go through as usual. It holds a reference
    // to the local counter, so it has to be removed before the test ends.
    OsSetFaultHook([&](TOsCall call, int32_t, const std::string&) {
        if (call == TOsCall::Write) ++writes;
        return 0u;
    });
    f->UpdateRecord();
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(writes, 0) << "an unchanged record is not written";

    // The eight bytes include the closing zero, so nothing of a longer old name could show after
    // it.
    std::memcpy(Rec.Name, "Mueller\0", 8);
    f->UpdateRecord();
    OsSetFaultHook(nullptr);
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_GT(writes, 0);
    f->ReadFind(2, PadStr("Meier", 20));
    EXPECT_EQ(DbShellStatus, 1);
    f->ReadFind(2, PadStr("Mueller", 20));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Call(), "DL1ABC");
    f->ReadFind(3, "DL1ABC");
    EXPECT_EQ(Name(), "Mueller");
    // The key was exchanged, not added: two records still have two name keys.
    EXPECT_EQ(f->KeyCount(2), 2);
}

TEST_F(TDbFileChangeTest, DuplicateInAnUpdateUndoesTheKeysAlreadyChanged) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Meier", "DL1ABC");
    Add(f, 'A', "Schulz", "DL7XX");
    f->ReadFind(3, "DL1ABC");
    // Key 2 changes first, then key 3 collides with the other record.
    std::memcpy(Rec.Name, "Neumann\0", 8);
    std::memcpy(Rec.Call, "DL7XX\0", 6);
    f->UpdateRecord();
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_EQ(DbError, EsKeyExists);

    f->ReadFind(2, PadStr("Neumann", 20));
    EXPECT_EQ(DbShellStatus, 1) << "the new key 2 is gone again";
    f->ReadFind(2, PadStr("Meier", 20));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Call(), "DL1ABC") << "the record was not written";
    // Both counts stay at 2, one key for each record, so the undo neither lost the old keys nor
    // left new ones.
    EXPECT_EQ(f->KeyCount(2), 2);
    EXPECT_EQ(f->KeyCount(3), 2);
    EXPECT_TRUE(Ends.empty());
}

TEST_F(TDbFileChangeTest, DeleteMovesOnAsAsked) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Adler", "DK2XY");
    Add(f, 'A', "Meier", "DL1ABC");
    Add(f, 'A', "Zander", "DF3QQ");

    f->ReadFind(2, PadStr("Adler", 20));
    // The move after a delete follows the index read last, here key 2, so Meier comes after Adler.
    f->DeleteRecord(DmNext);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Name(), "Meier");
    f->ReadLast(2);
    f->DeleteRecord(DmNext);
    // Status 1 speaks of the missing next record only. The delete itself was done, as the count of
    // 1 below shows.
    EXPECT_EQ(DbShellStatus, 1) << "no next record after the last";
    EXPECT_EQ(f->CurrentRef(), -1);
    EXPECT_EQ(f->RecordCount(), 1);
    f->ReadFind(2, PadStr("Zander", 20));
    EXPECT_EQ(DbShellStatus, 1) << "the record is gone all the same";

    // Reference order when no index was read.
    Add(f, 'A', "Berg", "DJ5AA");
    EXPECT_EQ(f->CurrentRef(), 3) << "the last slot freed is used first";
    // Closing drops the index position, so the delete can step by reference only. From 3 it goes
    // back to 2, Meier; by name nothing would come before Berg.
    f->CloseFileBlock();
    f->ReadByRef(3);
    f->DeleteRecord(DmPrev);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(f->CurrentRef(), 2);
    EXPECT_EQ(Name(), "Meier");
    // Slot 1 was freed with Adler, so no record lies before 2. The status reports that, and the
    // last record is deleted all the same.
    f->DeleteRecord(DmPrev);
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_EQ(DbError, DsNoRecordByRef);
    EXPECT_EQ(f->RecordCount(), 0);
    EXPECT_TRUE(Ends.empty());
}

TEST_F(TDbFileChangeTest, DeleteAfterTheBufferChangedIsSevere) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Meier", "DL1ABC");
    f->ReadFind(3, "DL1ABC");
    // The buffer no longer agrees with the record read. The delete then ends as a severe error,
    // with one box and one program end noted in Ends, and leaves the record in the file.
    Rec.Name[0] = 'X';
    // The answer has to be queued before the call, because the box is shown and answered inside
    // it.
    Responder.AnswerButton("OK");
    f->DeleteRecord(DmStay);
    EXPECT_EQ(Ends, std::vector<int>{0});
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0].substr(0, 20), "Fehlercode:       80");
    Rec.Name[0] = 'M';
    f->ReadFind(3, "DL1ABC");
    EXPECT_EQ(DbShellStatus, 0) << "the record is still there";
}

// ---- set-up ----

TEST_F(TDbFileSetupTest, VariableRecordsNeedALength) {
    std::vector<uint8_t> buffer(400);
    // The 60 is the record length given at construction, the 400 the size of the buffer. A
    // variable record may be longer than the first, as the 312 bytes below show. The key builder
    // takes eight characters from offset 4.
    TDbFile* f = TDbFile::ConstructInDataDir(
        "VARFILE", "VARFILE", 0, 0, 1, 1, 60, 1, buffer.data(), 400,
        [](const void* r, uint16_t, std::string& key) {
            key = std::string(static_cast<const char*>(r) + 4, 8);
        },
        32);
    ASSERT_NE(f, nullptr);
    Files.push_back(f);
    f->DefineKey(1, 8, false);

    f->SetVarRecLength(5);
    EXPECT_EQ(DbShellStatus, 0);
    std::string text(300, 'q');
    std::memcpy(buffer.data() + 4, "RECORD01", 8);
    std::memcpy(buffer.data() + 12, text.data(), text.size());
    // The length covers the whole record: 4 bytes before the key, 8 of key and 300 of text make
    // 312. It has to be set before the add.
    f->SetVarRecLength(312);
    f->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    // The buffer is emptied so that the text compared below can only have come from the file.
    std::fill(buffer.begin(), buffer.end(), 0);
    f->ReadFind(1, "RECORD01");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()) + 12, 300), text);

    // Changing it without a length is a misuse.
    buffer[20] = 'x';
    Responder.AnswerButton("OK");
    f->UpdateRecord();
    EXPECT_EQ(DbError, DsVarLengthNotSet);
    Responder.AnswerButton("OK");
    // 4 is refused while 5 was accepted above, so a length must be at least 5.
    f->SetVarRecLength(4);
    EXPECT_EQ(DbError, DsVarLengthTooShort);
    EXPECT_EQ(Ends.size(), 2u);
    EXPECT_EQ(Responder.Texts()[1].substr(0, 20), "Fehlercode:       68");
}

TEST_F(TDbFileSetupTest, AddingToAVariableFileWithoutALengthIsSevere) {
    std::vector<uint8_t> buffer(100);
    // With no keys a missing key builder is allowed, so the missing length is the only error left
    // to report.
    TDbFile* f =
        TDbFile::ConstructInDataDir("VARFILE", "VARFILE", 0, 0, 1, 1, 40, 0, buffer.data(), 100, nullptr, 32);
    ASSERT_NE(f, nullptr);
    Files.push_back(f);
    Responder.AnswerButton("OK");
    f->AddRecord();
    EXPECT_EQ(DbError, DsVarLengthNotSet);
    EXPECT_EQ(Ends.size(), 1u);
    EXPECT_EQ(f->RecordCount(), 0);
}

TEST_F(TDbFileSetupTest, ConstructionChecks) {
    // Each row breaks one rule. For a record length of 30, a fixed file wants a buffer of exactly
    // 30, so 31 is refused, while a variable file is refused with 30.
    struct TCase {
        std::string Logical;
        std::string File;
        uint8_t Variable;
        uint16_t RecordLength;
        uint16_t Keys;
        uint16_t BufferSize;
        bool Builder;
        int32_t Code;
    } cases[] = {
        {"", "F", 0, 30, 0, 30, false, DsNoLogicalName},
        {"F", "", 0, 30, 0, 30, false, DsNoFileName},
        {"F", "F", 0, 20, 0, 20, false, DsRecordTooShort},
        {"F", "F", 0, 30, 111, 30, true, DsTooManyKeys},
        {"F", "F", 0, 30, 1, 30, false, DsNoKeyBuilder},
        {"F", "F", 1, 30, 0, 30, false, DsVarBufferTooSmall},
        {"F", "F", 0, 30, 0, 31, false, DsFixedBufferSize},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        Responder.AnswerButton("OK");
        // An empty file name is passed on as it is: Dir.File would put the directory before it and
        // the check for a missing name would not be reached.
        TDbFile* f = TDbFile::Construct(c.Logical, c.File.empty() ? "" : Dir.File(c.File), 0, 0, c.Variable,
                                        1, c.RecordLength, c.Keys, nullptr, c.BufferSize,
                                        c.Builder ? TDbKeyBuilder(TestRecKeys) : TDbKeyBuilder(), 32);
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(DbError, c.Code);
        EXPECT_EQ(DbShellStatus, 5);
    }
    EXPECT_EQ(Ends.size(), std::size(cases));

    TDbFile* f = OpenTestFile("Gleich");
    ASSERT_NE(f, nullptr);
    Responder.AnswerButton("OK");
    // Logical names are compared without regard to case, so GLEICH is already taken by Gleich.
    EXPECT_EQ(OpenTestFile("GLEICH"), nullptr);
    EXPECT_EQ(DbError, DsDuplicateLogicalName);
}

TEST_F(TDbFileSetupTest, KeyDefinitionChecks) {
    // The object is constructed directly so that its three keys are still undefined and the checks
    // can be met one by one.
    TDbFile* f = TDbFile::ConstructInDataDir("KEYS", "KEYS", 0, 0, 0, 1, sizeof(TTestRec), 3, &Rec,
                                             sizeof(TTestRec), TestRecKeys, 32);
    ASSERT_NE(f, nullptr);
    Files.push_back(f);
    struct TCase {
        uint16_t KeyNr;
        uint8_t Length;
        int32_t Code;
    } cases[] = {
        {4, 10, DsBadKeyNumber}, {0, 10, DsBadKeyNumber}, {1, 51, DsKeyTooLong}, {1, 0, DsKeyLengthZero}};
    for (const TCase& c : cases) {
        Responder.AnswerButton("OK");
        f->DefineKey(c.KeyNr, c.Length, false);
        EXPECT_EQ(DbError, c.Code);
    }
    // The number must end the key: key 2 does not carry it at all, key 1 does.
    f->DefineKey(1, 6, false);
    f->DefineKey(2, 20, true);
    Responder.AnswerButton("OK");
    // Key 3 is within range but has not been defined yet, and the number needs a defined key.
    f->DefineAutoNumber(3, &Rec.Number);
    EXPECT_EQ(DbError, DsAutoKeyNotDefined);
    Responder.AnswerButton("OK");
    f->DefineAutoNumber(2, &Rec.Number);
    EXPECT_EQ(DbError, DsAutoKeyNotAtEnd);
    Responder.AnswerButton("OK");
    // The address lies two bytes before the end of the record, too close for the number to fit
    // inside.
    f->DefineAutoNumber(1, reinterpret_cast<uint8_t*>(&Rec) + sizeof Rec - 2);
    EXPECT_EQ(DbError, DsAutoFieldOutside);
    f->DefineAutoNumber(1, &Rec.Number);
    EXPECT_EQ(DbShellStatus, 0);
    // Four refused key definitions and three refused automatic numbers make seven; the last
    // definition succeeds and adds none.
    EXPECT_EQ(Ends.size(), 7u);
}

TEST_F(TDbFileSetupTest, FindOpenDbFileByLogicalName) {
    TDbFile* f = OpenTestFile("call\x84list");
    ASSERT_NE(f, nullptr);
    // The name is kept in capitals, and byte \x84 becomes \x8E along with the plain letters. That
    // is why the differently written name below finds the same object.
    EXPECT_EQ(f->LogicalName(), "CALL\x8ELIST");
    EXPECT_EQ(FindOpenDbFile("Call\x84List"), f);
    EXPECT_EQ(FindOpenDbFile("other"), nullptr);
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_EQ(DbError, DsNoFileOfName);
}

TEST_F(TDbFileSetupTest, RingKeepsAtMostFifteenFilesOfWeightTwo) {
    std::vector<TDbFile*> files;
    for (int i = 0; i < 16; ++i) {
        TDbFile* f = OpenTestFile("RING" + std::to_string(i));
        ASSERT_NE(f, nullptr);
        files.push_back(f);
    }
    for (int i = 0; i < 15; ++i) {
        // Any call that needs the file opens it. Files 0 to 14 are used in turn, which fills the
        // ring and leaves file 15 closed.
        files[static_cast<size_t>(i)]->RecordCount();
        ASSERT_EQ(DbShellStatus, 0);
    }
    for (TDbFile* f : files)
        EXPECT_EQ(f->IsOpen(), f != files[15]);
    // Without this use file 0 would be the oldest and would have to go; now it is file 1 that
    // gives way when file 15 opens.
    files[0]->RecordCount(); // now the most recently used
    files[15]->RecordCount();
    EXPECT_TRUE(files[15]->IsOpen());
    EXPECT_TRUE(files[0]->IsOpen());
    EXPECT_FALSE(files[1]->IsOpen()) << "the least recently used made room";
    int open = 0;
    for (TDbFile* f : files)
        open += f->IsOpen() ? 1 : 0;
    EXPECT_EQ(open, 15);
    CloseAllDbFileBlocks();
    for (TDbFile* f : files)
        EXPECT_FALSE(f->IsOpen());
}

class TDbEngineStartTest : public TDbFileTest {
protected:
    // The test framework constructs the fixture before it calls SetUp, so the flag is already off
    // by then and the test starts the engine itself.
    TDbEngineStartTest() { StartEngine = false; }
};

// Before the file manager starts, the base handler writes the long dump instead of showing a box.
TEST_F(TDbEngineStartTest, NeedsSevenSlots) {
    StartDbEngine(0, 160, 6);
    EXPECT_EQ(DbError, DsTooFewSlots);
    EXPECT_FALSE(DbEngineRunning());
    EXPECT_EQ(Ends.size(), 1u);
    std::string dump = ReadFileText(Dir.File("IFDErr.Dmp"));
    EXPECT_EQ(dump.substr(0, 5), "*->  ");
    EXPECT_NE(dump.find("\r\n     - Err: 26 (5)  MP: 0/38  [SP: 191  SN: 3]  KN: 0  RN: 0\r\n"
                        "     - DF: $00  DS: $00  DE: 0\r\n     - AA: $\r\n"),
              std::string::npos)
        << dump;

    // The refused start leaves nothing in the way: a second start with seven slots works.
    StartDbEngine(0, 160, 7);
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_TRUE(DbEngineRunning());

    TDbFile* f = OpenTestFile();
    ASSERT_NE(f, nullptr);
    // An object still exists, so the stop is refused and the engine keeps running.
    StopDbEngine();
    EXPECT_EQ(DbError, DsObjectsRemain);
    EXPECT_TRUE(DbEngineRunning());
}

TEST_F(TDbEngineStartTest, CallsBeforeTheStartAreSevere) {
    // The result is the same null as for an unknown name; DbError and the noted program end tell
    // the two apart.
    EXPECT_EQ(FindOpenDbFile("X"), nullptr);
    EXPECT_EQ(DbError, DsEngineNotStarted);
    EXPECT_EQ(Ends.size(), 1u);
}

} // namespace
