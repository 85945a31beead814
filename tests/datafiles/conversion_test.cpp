// Conversions of the previous version's tables at open, the label designs, and the look-ups in the
// reference tables.
#include "components/tagfields.h"
#include "datafiles/callparts.h"
#include "datafiles/keybuild.h"
#include "datafiles/keyparts.h"
#include "datafiles/prefixlookup.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "tests/datafiles/catalog_fixture.h"

#include <cstring>

namespace {

// The offset is that of the text's length byte, as with PutRecordText: a text put at 4 with room
// for 8 characters takes bytes 4 to 12, so the next field starts at 13.
std::string TextAt(const void* record, int size, int offset) {
    return TKeyRecord(record, size).Text(offset);
}

// The old rows get nothing but a code and a name, so the country in the key looked up afterwards
// has to come from the conversion. That key is the country padded to 6 characters followed by the
// code padded to 8.
TEST_F(TCatalogueTest, DokTableIsConvertedAndTheOldOneDeleted) {
    ASSERT_TRUE(OpenOldDokFile());
    for (const char* dok : {"A01", "B02"}) {
        OldDokFile->ClearRecord();
        PutRecordText(OldDokBuffer, 53, 4, 8, dok);
        PutRecordText(OldDokBuffer, 53, 13, 39, std::string("Ortsverband ") + dok);
        OldDokFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // The old table is closed before OpenDokFile, because the conversion runs inside that open and
    // deletes the old file there.
    CloseOldDokFile();

    ASSERT_TRUE(OpenDokFile());
    DokFile->ReadFind(3, "DL    A01     ");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(TextAt(DokBuffer, 624, 15), "Ortsverband A01");
    EXPECT_EQ(DokFile->RecordCount(), 2);
    EXPECT_FALSE(Exists("QVDOK.DAT"));
    CloseDokFile();
}

std::vector<std::pair<int, std::string>> StatusLog;

TEST_F(TCatalogueTest, ConversionsShowTheirHeadingAndRecordKeys) {
    ASSERT_TRUE(OpenOldIotaFile());
    // With 25 rows the interval of the progress messages shows: the log below expects EU100 and
    // EU120, rows 0 and 20, and nothing for the rows between or after.
    for (int i = 0; i < 25; ++i) {
        OldIotaFile->ClearRecord();
        PutRecordText(OldIotaBuffer, 42, 4, 6, "EU" + std::to_string(100 + i));
        PutRecordText(OldIotaBuffer, 42, 11, 30, "Island");
        OldIotaFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseOldIotaFile();
    StatusLog.clear();
    // The hook is set just for the open under test and taken away right after it, so StatusLog
    // holds the messages of this one conversion.
    ImportStatusLabelHook = [](int label, const std::string& text) { StatusLog.emplace_back(label, text); };
    ASSERT_TRUE(OpenIotaFile());
    ImportStatusLabelHook = nullptr;
    // Label 2 carries the heading, label 1 the key of the record padded to the field's 6
    // characters, hence the blank after EU100. Both are emptied at the end, label 1 first. The
    // comparison is exact, so an extra or reordered message fails the test.
    const std::vector<std::pair<int, std::string>> expected = {
        {2, "Konvertiere IOTA-Liste ..."}, {1, "EU100 "}, {1, "EU120 "}, {1, ""}, {2, ""}};
    EXPECT_EQ(StatusLog, expected);
    EXPECT_EQ(IotaFile->RecordCount(), 25);
    // The new reference field is wider; the look-up takes the reference with or without the dash.
    EXPECT_TRUE(IotaReferenceExists("eu-124"));
    EXPECT_TRUE(IotaReferenceExists("EU124"));
    EXPECT_FALSE(IotaReferenceExists("EU-999"));
    CloseIotaFile();
    EXPECT_FALSE(IotaReferenceExists("EU-124")); // the table is closed
}

TEST_F(TCatalogueTest, StatisticListsKeepNameAndValues) {
    ASSERT_TRUE(OpenOldStatListFile());
    OldStatListFile->ClearRecord();
    PutRecordText(OldStatListBuffer, 194, 4, 50, "Meine Liste");
    // Byte 55 keeps its offset in the new record, as does the name at 4. The 40 values move from
    // 103 to 273 and the byte at 187 moves to 473.
    OldStatListBuffer[55] = 'X';
    for (int i = 0; i < 40; ++i) {
        // The values differ, 1000 to 1039, so a block copied from the wrong place or shifted by
        // one entry is noticed. They start at an odd offset, hence the memcpy.
        const int16_t value = static_cast<int16_t>(1000 + i);
        std::memcpy(OldStatListBuffer + 103 + 2 * i, &value, 2);
    }
    OldStatListBuffer[187] = 7;
    OldStatListFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    CloseOldStatListFile();

    ASSERT_TRUE(OpenStatListFile());
    StatListFile->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(TextAt(StatListBuffer, 574, 4), "Meine Liste");
    EXPECT_EQ(StatListBuffer[55], 'X');
    for (int i = 0; i < 40; ++i) {
        int16_t value = 0;
        std::memcpy(&value, StatListBuffer + 273 + 2 * i, 2);
        EXPECT_EQ(value, 1000 + i);
    }
    EXPECT_EQ(StatListBuffer[473], 7);
    EXPECT_TRUE(Exists("QVSTATL.DAT")); // kept
}

// Fits the status of TaggedFieldPut to the bool the write hook returns; a status other than Done
// counts as a failure.
bool PutTag(TCallListRecord& record, uint8_t tag, const std::string& text) {
    return TaggedFieldPut(record, tag, text) == TExtraFieldStatus::Done;
}

// Puts one row for the same call into each of two old tables, so the conversion has to bring both
// together in one new record. The read hook is set here, but the write hook is left to the tests,
// because its absence is a case of its own.
class TCallDataConversion : public TCatalogueTest {
protected:
    void SetUp() override {
        TCatalogueTest::SetUp();
        TaggedFieldGetHook = TaggedFieldGet;
        ASSERT_TRUE(OpenOldCallDataFile());
        OldCallDataFile->ClearRecord();
        PutRecordText(OldCallDataBuffer, 71, 4, 10, "DL1ABC");
        PutRecordText(OldCallDataBuffer, 71, 15, 5, "1234");
        OldCallDataBuffer[37] = 'J';
        // The length byte is at 59 and the 5 characters end at 64, while the record goes on to
        // byte 70.
        PutRecordText(OldCallDataBuffer, 71, 59, 5, "7");
        OldCallDataFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseOldCallDataFile();
        ASSERT_TRUE(OpenOldCallData2File());
        OldCallData2File->ClearRecord();
        PutRecordText(OldCallData2Buffer, 345, 4, 10, "DL1ABC");
        PutRecordText(OldCallData2Buffer, 345, 15, 10, "Agcw");
        // Stored as a 4-byte day number; the new record must hold it as the text 24.12.1999.
        const int32_t day = EncodeDayNumber(24, 12, 1999);
        std::memcpy(OldCallData2Buffer + 44, &day, 4);
        OldCallData2Buffer[344] = 5;
        OldCallData2File->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseOldCallData2File();
    }
    void TearDown() override {
        // The hooks are global and would otherwise stay set for the tests that run after this one.
        TaggedFieldGetHook = nullptr;
        TaggedFieldPutHook = nullptr;
        TCatalogueTest::TearDown();
    }
};

// Tags 1, 4 and 6 come from the first old table, tags 8, 11 and 14 from the second. The byte
// values 'J' and 5 and the day number have to arrive as text.
TEST_F(TCallDataConversion, OldMembershipsBecomeTaggedFields) {
    TaggedFieldPutHook = PutTag;
    ASSERT_TRUE(OpenCallDataFile());
    CallDataFile->ReadFind(1, "DL1ABC    ");
    ASSERT_EQ(DbShellStatus, 0);
    const TCallDataRecord& record = *CallDataBuffer;
    EXPECT_EQ(TaggedFieldGet(record, 1), "1234");
    EXPECT_EQ(TaggedFieldGet(record, 4), "J");
    EXPECT_EQ(TaggedFieldGet(record, 6), "7");
    EXPECT_EQ(TaggedFieldGet(record, 8), "Agcw");
    EXPECT_EQ(TaggedFieldGet(record, 11), "24.12.1999");
    EXPECT_EQ(TaggedFieldGet(record, 14), "5");
    std::string key;
    // Key 6 is tag 6 set to the right in 5 characters, so 7 becomes four blanks and a 7.
    CallDataFile->BuildKey(6, key);
    EXPECT_EQ(key, "    7");
    EXPECT_FALSE(Exists("QVCALL.DAT"));
    EXPECT_FALSE(Exists("QVCALL2.DAT"));
}

TEST_F(TCallDataConversion, DokWhoseLengthBytePassesItsFieldIsStoredAndConverted) {
    // Length 11 where the field holds 5: the text runs on into the next field.
    ASSERT_TRUE(OpenOldCallDataFile());
    OldCallDataFile->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    // The 11 characters fill bytes 60 to 70, exactly up to the end of the 71-byte record: the
    // length passes its field but not the record.
    OldCallDataBuffer[59] = 11;
    std::memcpy(OldCallDataBuffer + 60, "ABCDEFGHIJK", 11);
    OldCallDataFile->UpdateRecord();
    EXPECT_EQ(DbShellStatus, 0);
    CloseOldCallDataFile();
    TaggedFieldPutHook = PutTag;
    ASSERT_TRUE(OpenCallDataFile());
    EXPECT_TRUE(Ends.empty());
    CallDataFile->ReadFind(1, "DL1ABC    ");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(TaggedFieldGet(*CallDataBuffer, 6), "ABCDEFGHIJK");
    // The key has room for 5 characters and keeps the last ones, so ABCDEFGHIJK is found under
    // GHIJK.
    CallDataFile->ReadFind(6, "GHIJK");
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_FALSE(Exists("QVCALL.DAT"));
}

// The write hook is not set here, so the memberships have nowhere to go. The open still succeeds,
// with an empty table, and both old files stay with their data.
TEST_F(TCallDataConversion, WithoutTheTaggedWriterNothingIsConvertedOrDeleted) {
    ASSERT_TRUE(OpenCallDataFile());
    EXPECT_EQ(CallDataFile->RecordCount(), 0);
    EXPECT_TRUE(Exists("QVCALL.DAT"));
    EXPECT_TRUE(Exists("QVCALL2.DAT"));
}

// A label design: category, name, sequence number and logbook format name.
void PutDesign(uint8_t* record, const std::string& category, const std::string& name, int32_t sequence,
               const std::string& format) {
    PutRecordText(record, 3317, 8, 10, category);
    PutRecordText(record, 3317, 19, 20, name);
    // The offset is odd, so the number is copied bytewise and not written through an int32_t
    // pointer.
    std::memcpy(record + 3183, &sequence, 4);
    PutRecordText(record, 3317, 2206, 10, format);
}

// Standard is in both tables and Neu only in the second, so the merge must end with two designs
// and not three.
TEST_F(TCatalogueTest, LabelDesignsAreRenamedAndMerged) {
    ASSERT_TRUE(OpenLabelFile());
    LabelFile->ClearRecord();
    PutDesign(CurrentLabelRecord, "QSL", "Standard", 0, "ZALIX2000");
    LabelFile->SetVarRecLength(3317);
    LabelFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    CloseLabelFile();
    ASSERT_TRUE(OpenLabelBFile());
    for (const auto& [name, sequence] :
         std::vector<std::pair<std::string, int32_t>>{{"Standard", 3}, {"Neu", 1}}) {
        LabelBFile->ClearRecord();
        PutDesign(LabelBBuffer, "QSL", name, sequence, "QUORVANTE3");
        LabelBFile->SetVarRecLength(3317);
        LabelBFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseLabelBFile();

    ASSERT_TRUE(OpenLabelFile());
    EXPECT_EQ(LabelFile->KeyCount(1), 2);
    // The sequence number is part of the key. Finding Standard under 0 shows that the design
    // already in the main table was kept, not the one numbered 3.
    LabelFile->ReadFind(1, PadStr("QSL", 10) + PadStr("Standard", 20) + LongToKey5(0));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(TextAt(CurrentLabelRecord, 3317, 2206), "QUORVANTE");
    LabelFile->ReadFind(1, PadStr("QSL", 10) + PadStr("Neu", 20) + LongToKey5(1));
    EXPECT_EQ(DbShellStatus, 0);
    CloseLabelFile();
}

// A prefix entry in one of the prefix files.
void AddPrefix(TDbFile* file, TPrefixRecord* buffer, const std::string& prefix, const std::string& dxcc,
               int16_t number) {
    // The function returns void because ASSERT_EQ requires it; a failing ASSERT leaves just this
    // function, not the test that called it.
    file->ClearRecord();
    PutRecordText(buffer, 181, 4, 6, prefix);
    PutRecordText(buffer, 181, 11, 6, dxcc);
    buffer->EntityNumber = number;
    file->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
}

TEST_F(TCatalogueTest, EntityNumbersOfPrefixes) {
    // A start value that no look-up gives, so a call that leaves the text untouched shows up.
    std::string text = "old";
    DxccPrefixToNumberText("VP6D", text);
    EXPECT_EQ(text, "513");
    // Blanks round the prefix do not matter. An empty or unknown prefix empties the text, so the
    // previous result does not linger.
    DxccPrefixToNumberText(" DL ", text);
    EXPECT_EQ(text, "230");
    DxccPrefixToNumberText("3Y5", text);
    EXPECT_EQ(text, "24");
    DxccPrefixToNumberText("", text);
    EXPECT_EQ(text, "");
    DxccPrefixToNumberText("QQ9", text);
    EXPECT_EQ(text, "");

    ASSERT_TRUE(OpenPrefixFile());
    AddPrefix(PrefixFile, PrefixBuffer, "3Y5", "3Y5", 199);
    AddPrefix(PrefixFile, PrefixBuffer, "QQ9", "QQ9", 7);
    DxccPrefixToNumberText("3Y5", text);
    EXPECT_EQ(text, "199"); // the table's entry wins over the fixed number
    // Numbers are set to the right in 3 characters, so 7 gets two blanks before it.
    DxccPrefixToNumberText("QQ9", text);
    EXPECT_EQ(text, "  7");
    ClosePrefixFile();
}

TEST_F(TCatalogueTest, TheEntitiesAfterTheNumberTableGetTheirAdifCodesBack) {
    std::string text;
    // Not PJ2, PJ7 and FJ: the number table holds them for the entities that had them before.
    for (const char* code : {"514", "515", "519", "520", "521", "522"}) {
        std::string prefix;
        // There and back: the code gives a prefix, and that prefix must give the same number
        // again, so both directions have to agree.
        AdifDxccCodeToPrefix(code, prefix);
        ASSERT_FALSE(prefix.empty()) << code;
        DxccPrefixToNumberText(prefix, text);
        EXPECT_EQ(text, code) << prefix;
    }
    ASSERT_TRUE(OpenPrefixFile());
    AddPrefix(PrefixFile, PrefixBuffer, "Z6", "Z6", 296);
    DxccPrefixToNumberText("Z6", text);
    EXPECT_EQ(text, "296") << "the prefix table's entry wins";
    ClosePrefixFile();
}

TEST_F(TCatalogueTest, OwnExceptionsAreFoundBeforeTheTable) {
    ASSERT_TRUE(OpenPrefixFile());
    AddPrefix(PrefixFile, PrefixBuffer, "DL", "DL", 230);
    ASSERT_TRUE(OpenOwnPrefixFile());
    AddPrefix(OwnPrefixFile, OwnPrefixBuffer, "DL", "DL", 999);
    // With the file closed, FindPrefixEntry has to open it by itself and close it again.
    CloseOwnPrefixFile();
    EXPECT_EQ(OwnPrefixFile, nullptr);

    TPrefixRecord found{};
    // The result is 0 for an entry found and 1 for none, as the look-up of F below shows.
    EXPECT_EQ(FindPrefixEntry("DL", &found), 0);
    EXPECT_EQ(found.EntityNumber, 999);
    EXPECT_EQ(PrefixBuffer->EntityNumber, 999); // the current prefix record
    EXPECT_EQ(OwnPrefixFile, nullptr);          // opened and closed again
    EXPECT_EQ(FindPrefixEntry("F", &found), 1);
    ClosePrefixFile();
}

TEST_F(TCatalogueTest, DokFilterFollowsTheLogbooksCheckMode) {
    ASSERT_TRUE(OpenProjectFile());
    // A reference into the current project record: each assignment below changes the mode that the
    // filter reads.
    uint8_t& mode = reinterpret_cast<uint8_t*>(CurrentProject)[ProjectDokCheckModeOffset];
    const std::string area = Area1Name;
    Area1Name = "DOK";
    mode = 0;
    EXPECT_EQ(FilterDokByCountry("A01", "F", "F5ABC"), "A01");
    // Mode 1 goes by the call and not the country: F5ABC loses its DOK in spite of DL, while
    // EA8/DL1ABC and Y21AB keep theirs.
    mode = 1;
    EXPECT_EQ(FilterDokByCountry("A01", "DL", "F5ABC"), "");
    EXPECT_EQ(FilterDokByCountry("A01", "DL", "EA8/DL1ABC"), "A01");
    EXPECT_EQ(FilterDokByCountry("A01", "Y2", "Y21AB"), "A01");
    // Mode 2 goes by the country and not the call: F empties the DOK in spite of DL1ABC, while
    // DLDM or no country at all keeps it.
    mode = 2;
    EXPECT_EQ(FilterDokByCountry("A01", "F", "DL1ABC"), "");
    EXPECT_EQ(FilterDokByCountry("A01", "DLDM", "F5ABC"), "A01");
    EXPECT_EQ(FilterDokByCountry("A01", "", "F5ABC"), "A01");
    // The mode is still 2, which emptied the DOK for F above. With the area no longer named DOK
    // the filter lets the text through.
    Area1Name = "Gebiet1";
    EXPECT_EQ(FilterDokByCountry("A01", "F", "F5ABC"), "A01");
    // Area1Name is global, so the name found at the start is put back.
    Area1Name = area;
    CloseProjectFile();
}

} // namespace
