// What a saved QSO leaves in its call's call-list record.
#include "entry/calllist.h"

#include "components/tagfields.h"
#include "datafiles/catalogreference.h"
#include "datafiles/keybuild.h"
#include "tests/datafiles/logbuch_fixture.h"

namespace {

// Copies a QSO into its call's call-list record and checks which extra fields take the new values
// and which keep the old. The fixture opens both files and installs the tagged-field getter for
// each test, and undoes this before the base class cleans up. The tests work on one shared buffer:
// a record is fetched into it, changed there and stored by a separate write.
class TSaveCallListTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        TaggedFieldGetHook = TaggedFieldGet;
        ASSERT_TRUE(OpenLogbookQsoFile());
        ASSERT_TRUE(OpenCallListFile());
    }
    void TearDown() override {
        while (CallListFile != nullptr)
            CloseCallListFile();
        TaggedFieldGetHook = nullptr;
        TLogbookTest::TearDown();
    }
    static void Qso(const std::string& call) {
        NewQso(call, "01.02.2024", "12:00:00");
        // The second argument numbers the QSO's fields, not the call list's: 19 ends up in 4, 6 in
        // 7, 20 in 15, 7 in 6, 69 in 14 and 36 in 16.
        SetQsoField(1, 19, 1, "Hans");
        SetQsoField(1, 6, 1, "JO62MM");
        SetQsoField(1, 20, 1, "Berlin");
        SetQsoField(1, 7, 1, "A01");
        SetQsoField(1, 69, 1, "HH");
        SetQsoField(1, 36, 1, "DL9XX");
    }
};

TEST_F(TSaveCallListTest, TagsBySortOfCall) {
    const struct {
        const char* Call;
        const char* Base;
        bool HomeQth;
        const char* Name;
    } cases[] = {
        {"DL1ABC", "DL1ABC", true, "Hans"},
        {"DL2ABC/P", "DL2ABC", false, "Hans"},
        {"DL3ABC/M", "DL3ABC", false, "Hans"},
        {"DL4ABC/MM", "DL4ABC", false, "Hans"},
        {"EA8/DL5ABC", "DL5ABC", false, "Hans"},
        {"DL0XYZ", "DL0XYZ", true, ""},
        {"DK0AA", "DK0AA", true, ""},
        {"DN1AA", "DN1AA", true, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ReadOrAddCallListRecord(c.Base));
        // The old values differ from the QSO's, so a kept field shows: DL2ABC/P must leave JN48 in
        // 7, while DL1ABC replaces it with JO62MM.
        ListExtraFieldPut(4, "Alter Name");
        ListExtraFieldPut(7, "JN48");
        ListExtraFieldPut(15, "Daheim");
        Qso(c.Call);
        ASSERT_TRUE(CallListRecordFor(c.Base));
        PutQsoIntoCallList(1);
        ASSERT_TRUE(WriteCallListRecord(c.Base));
        ASSERT_TRUE(ReadOrAddCallListRecord(c.Base));
        EXPECT_EQ(ListExtraFieldGet(4), c.Name) << c.Call;
        EXPECT_EQ(ListExtraFieldGet(6), "A01") << c.Call;
        EXPECT_EQ(ListExtraFieldGet(14), "HH") << c.Call;
        EXPECT_EQ(ListExtraFieldGet(16), "DL9XX") << c.Call;
        EXPECT_EQ(ListExtraFieldGet(7), c.HomeQth ? "JO62MM" : "JN48") << c.Call;
        EXPECT_EQ(ListExtraFieldGet(15), c.HomeQth ? "Berlin" : "Daheim") << c.Call;
    }
}

TEST_F(TSaveCallListTest, AnEmptyNameKeepsTheStoredOneAndEmptyDokClearsIt) {
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    ListExtraFieldPut(4, "Hans");
    ListExtraFieldPut(6, "B02");
    NewQso("DL1ABC", "01.02.2024", "12:00:00");
    // Fills the record still in the buffer, so the checks below need no write.
    PutQsoIntoCallList(1);
    EXPECT_EQ(ListExtraFieldGet(4), "Hans");
    EXPECT_EQ(ListExtraFieldGet(6), "");
}

TEST_F(TSaveCallListTest, TheSaveTakesTheRecordOfItsOwnCall) {
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    ListExtraFieldPut(4, "Hans");
    ASSERT_TRUE(WriteCallListRecord("DL1ABC"));
    ListExtraFieldPut(17, "ungespeichert");
    // Asking for the call already in the buffer must not reload the stored copy, or the unwritten
    // edit would be lost.
    ASSERT_TRUE(CallListRecordFor("DL1ABC"));
    EXPECT_EQ(ListExtraFieldGet(17), "ungespeichert") << "the lookup's record with its edits";

    ASSERT_TRUE(CallListRecordFor("DL2XYZ"));
    EXPECT_EQ(GetShortStr(CallListBuffer->Callsign, 14), "DL2XYZ");
    EXPECT_EQ(ListExtraFieldGet(4), "") << "nothing of DL1ABC carried over";
}

} // namespace
