// The call-list fields and the distance of the logbook layer with the real services of this layer.
#include "components/logbookservices.h"
#include "components/tagfields.h"
#include "datafiles/catalogreference.h"
#include "tests/datafiles/logbuch_fixture.h"

#include "engine/opstring.h"

namespace {

class TLogbookServicesTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        InstallLogbookServices();
        ASSERT_TRUE(OpenLogbookQsoFile());
        ClearQsoRecord(1, 1);
    }
};

TEST_F(TLogbookServicesTest, CallListFieldsAreKeptEvenForANewCall) {
    SetQsoField(1, 2, 1, "DL1ABC/P");
    SetQsoField(1, 24, 1, "4711");
    SetQsoField(1, 27, 1, "Club; Station");
    EXPECT_EQ(Field(24), "4711");
    EXPECT_EQ(Field(27), "Club, Station");
    ASSERT_TRUE(OpenCallListFile());
    CallListFile->ReadFind(1, "DL1ABC    ");
    EXPECT_EQ(DbShellStatus, 0) << "the call got its record";
    EXPECT_EQ(TaggedFieldGet(*CallListBuffer, 1), "4711");
    CloseCallListFile();
    // Another QSO with the same home call sees the values.
    ClearQsoRecord(1, 1);
    SetQsoField(1, 2, 1, "EA8/DL1ABC");
    EXPECT_EQ(Field(24), "4711");
    SetQsoField(1, 24, 1, "");
    EXPECT_EQ(Field(24), "");
    // An empty value for a call without a record creates nothing.
    ClearQsoRecord(1, 1);
    SetQsoField(1, 2, 1, "K1XYZ");
    SetQsoField(1, 25, 1, "");
    ASSERT_TRUE(OpenCallListFile());
    CallListFile->ReadFind(1, "K1XYZ     ");
    EXPECT_NE(DbShellStatus, 0);
    CloseCallListFile();
}

TEST_F(TLogbookServicesTest, DistanceOfRealLocators) {
    SetQsoField(1, 42, 1, "JO62QM");
    SetQsoField(1, 6, 1, "JO40");
    EXPECT_NE(TrimWhite(Field(68)), "");
    // The placeholder locator clears the distance, in field 6 and, without field 6, in field 49.
    SetQsoField(1, 6, 1, " JO51 ");
    EXPECT_EQ(Entry(68), "");
    SetQsoField(1, 6, 1, "");
    SetQsoField(1, 49, 1, "JO40");
    EXPECT_NE(TrimWhite(Field(68)), "");
    SetQsoField(1, 49, 1, "JO51");
    EXPECT_EQ(Entry(68), "");
    SetQsoField(1, 6, 1, "JO62QM");
    EXPECT_EQ(Field(68), "      ");
    SetQsoField(1, 6, 1, "XX99");
    EXPECT_EQ(Entry(68), "");
}

} // namespace
