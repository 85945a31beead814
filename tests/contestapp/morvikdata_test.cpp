// The stand-alone contest program's data: the first start on an empty directory, the setup record's
// fields as it reads and writes them, and the previous version's call list and call data with their
// fixed field positions.
#include "components/lookhelpers.h"
#include "contest/morvikcalls.h"
#include "contestapp/morviksetup.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "tests/contestapp/morvik_fixture.h"

#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Writes raw bytes into the stored setup record (adding it when missing).
void PatchSetupRecord(const std::function<void(TSetupRecord&)>& patch) {
    ASSERT_TRUE(OpenSetupFile());
    SetupFile->ReadFirst(1);
    const bool exists = DbShellStatus == 0;
    if (!exists) SetupFile->ClearRecord();
    patch(*SetupBuffer);
    if (exists)
        SetupFile->UpdateRecord();
    else
        SetupFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    CloseSetupFile();
}

TSetupRecord StoredSetupRecord() {
    TSetupRecord record{};
    EXPECT_TRUE(OpenSetupFile());
    SetupFile->ReadFirst(1);
    EXPECT_EQ(DbShellStatus, 0);
    std::memcpy(&record, SetupBuffer, sizeof record);
    CloseSetupFile();
    return record;
}

int32_t SetupRecordCount() {
    if (!OpenSetupFile()) return -1;
    const int32_t count = SetupFile->RecordCount();
    CloseSetupFile();
    return count;
}

class TMorvikCallsTest : public TMorvikTest {
protected:
    void SetUp() override {
        TMorvikTest::SetUp();
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(OpenMorvikCallListFile());
        ASSERT_TRUE(OpenMorvikCallDataFile());
    }
    void TearDown() override {
        CloseMorvikCallDataFile();
        CloseMorvikCallListFile();
        TMorvikTest::TearDown();
    }

    // A record of the previous version's call list as it lies on disk.
    static void AddCallListRecord(const std::string& call, const std::string& name, const std::string& qth,
                                  const std::string& dok) {
        OldCallListFile->ClearRecord();
        uint8_t* r = OldCallListBuffer;
        SetMorvikRecordCall(r, call);
        auto put = [r](int offset, const std::string& text) {
            r[offset] = static_cast<uint8_t>(text.size());
            std::memcpy(r + offset + 1, text.data(), text.size());
        };
        put(43, name);
        put(64, qth);
        put(299, dok);
        OldCallListFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
};

} // namespace

TEST_F(TMorvikTest, FirstStartOnAnEmptyDirectoryAddsTheSetupRecordAndWarnsOfThePrefixFile) {
    Responder.AnswerButton("OK");
    StartUp();
    EXPECT_TRUE(Start.SetupRecordAdded);
    EXPECT_TRUE(Start.PrefixFileEmpty);
    EXPECT_TRUE(Start.ProjectListOpen);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(
        Responder.Texts()[0].rfind("Achtung: Die Pr\xE4"
                                   "fixdatei konnte nicht gefunden werden bzw. ist leer. Ohne diese Datei "
                                   "kann das Programm nicht korrekt arbeiten!",
                                   0),
        0u);
    // An empty project list gives the number of an empty record.
    EXPECT_EQ(CurrentLogbookNumber, 0);
    EXPECT_EQ(SetupRecordCount(), 1);
    // The files the program keeps open for its whole run are made in the working directory.
    for (const char* name : {"QVSETUP", "QVSETUP2", "QVPRO", "QVPREFIX"})
        EXPECT_TRUE(DataFileExists(name)) << name;
    // None of the main program's own files.
    for (const char* name : {"QV3PRO", "QV3CBUCH", "QV3CALL", "QVCTY"})
        EXPECT_FALSE(DataFileExists(name)) << name;
    ShutDown();
    // A second start finds its record and the same empty prefix table.
    Responder.AnswerButton("OK");
    StartUp();
    EXPECT_FALSE(Start.SetupRecordAdded);
    EXPECT_EQ(SetupRecordCount(), 1);
}

TEST_F(TMorvikTest, StartTakesTheLogbookNumberConfirmedByTheProjectList) {
    MakePrefixFile();
    ASSERT_TRUE(StartFileManager());
    ASSERT_TRUE(OpenPreviousLogbookListFile());
    for (int i = 0; i < 3; ++i) {
        PreviousLogbookListFile->ClearRecord();
        PreviousLogbookListFile->SetVarRecLength(ProjectFixedLength);
        PreviousLogbookListFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    ClosePreviousLogbookListFile();
    StopFileManager();
    struct TCase {
        int32_t Stored;
        int32_t Expected;
    };
    // Projects 1 to 3 exist; an unknown number falls back to the first project.
    for (const TCase c : {TCase{2, 2}, TCase{7, 1}, TCase{0, 1}}) {
        ASSERT_TRUE(StartFileManager());
        PatchSetupRecord([&](TSetupRecord& r) { r.CurrentLogbookNumber = c.Stored; });
        StopFileManager();
        CurrentLogbookNumber = -1;
        StartUp();
        EXPECT_EQ(CurrentLogbookNumber, c.Expected) << c.Stored;
        ShutDown();
    }
    EXPECT_TRUE(Responder.Shown().empty());
}

TEST_F(TMorvikTest, SetupFieldsAreReadAndWrittenAndEverythingElseIsKept) {
    MakePrefixFile();
    ASSERT_TRUE(StartFileManager());
    PatchSetupRecord([](TSetupRecord& r) {
        r.PanelColour = 0x00112233;
        r.TextColour = 0x00FFFFFF;
        r.DesktopColour = 0x02CD9E87;
        r.MenuColour = 0x00445566;
        PutSetupStr(r.OwnLocator, "JO31NK");
        r.UtcOffsetHours = -1;
        r.NameCaseMode = 3;
        PutSetupStr(r.OwnName, "Hans");
        PutSetupStr(r.SwlNumber, "DE-1234");
        PutSetupStr(r.OwnCall, "DL1ABC");
        PutSetupStr(r.CallbookPath, "/kept/path");
        PutSetupStr(r.FennickPath, "/kept/fennick");
        r.SecondOffsetHours = 5;
        r.PoliticalPaletteNo = 2;
        r.PoliticalPalettes[1][3] = 0x0000FF00;
        r.StatWorkedColour = 0x00ABCDEF;
        r.ShowLogbookName = 1;
        r.PictureOfDayIndex = 7;
        r.LastSaveDay = 100;
    });
    ASSERT_TRUE(OpenSetup2File());
    Setup2File->ReadFirst(1);
    if (DbShellStatus != 0) {
        Setup2File->ClearRecord();
        PutSetupStr(Setup2Buffer->MemberFieldNames[2], "OV");
        Setup2File->AddRecord();
    }
    CloseSetup2File();
    StopFileManager();

    StartUp();
    EXPECT_EQ(PanelColour, 0x00112233);
    EXPECT_EQ(DesktopColour, 0x02CF9F7F); // the old form colour is taken as the new one
    EXPECT_EQ(MenuColour, 0x00445566);
    EXPECT_EQ(OwnLocator, "JO31NK");
    EXPECT_EQ(UtcOffsetHours, -1);
    EXPECT_EQ(NameCaseMode, 3);
    EXPECT_EQ(OwnName, "Hans");
    EXPECT_EQ(SwlNumber, "DE-1234");
    EXPECT_EQ(OwnCall, "DL1ABC");
    EXPECT_EQ(MemberFieldNames[2], "OV");

    // What the configuration form changes; its own-station field is written by the form itself.
    OwnCall = "DL0ABCDEFGHIJKLMNOP";
    UtcOffsetHours = 0;
    NameCaseMode = 1;
    ASSERT_TRUE(OpenSetupFile());
    SetupFile->ReadFirst(1);
    PutSetupStr(SetupBuffer->OwnTown, "M\xFCnster");
    SetupFile->UpdateRecord();
    CloseSetupFile();
    ShutDown();

    ASSERT_TRUE(StartFileManager());
    const TSetupRecord r = StoredSetupRecord();
    StopFileManager();
    EXPECT_EQ(GetSetupStr(r.OwnCall), "DL0ABCDEFGHIJK"); // cut to 14
    EXPECT_EQ(+r.UtcOffsetHours, 0);
    EXPECT_EQ(+r.LastSaveDay, TodayDayNumber());
    EXPECT_EQ(+r.PictureOfDayIndex, 255);
    EXPECT_EQ(+r.DesktopColour, 0x02CF9F7F);
    EXPECT_EQ(GetSetupStr(r.OwnLocator), "JO31NK");
    EXPECT_EQ(GetSetupStr(r.SwlNumber), "DE-1234");
    // Read but never written by this program.
    EXPECT_EQ(+r.NameCaseMode, 3);
    EXPECT_EQ(GetSetupStr(r.OwnName), "Hans");
    // Kept through load and save.
    EXPECT_EQ(GetSetupStr(r.CallbookPath), "/kept/path");
    EXPECT_EQ(GetSetupStr(r.FennickPath), "/kept/fennick");
    EXPECT_EQ(+r.SecondOffsetHours, 5);
    EXPECT_EQ(+r.PoliticalPaletteNo, 2);
    EXPECT_EQ(+r.PoliticalPalettes[1][3], 0x0000FF00);
    EXPECT_EQ(+r.StatWorkedColour, 0x00ABCDEF);
    EXPECT_EQ(+r.ShowLogbookName, 1);
    EXPECT_EQ(GetSetupStr(r.OwnTown), "M\xFCnster");

    // The next start shows the call entered in the configuration.
    StartUp();
    EXPECT_EQ(OwnCall, "DL0ABCDEFGHIJK");
    EXPECT_EQ(UtcOffsetHours, 0);
}

TEST_F(TMorvikTest, AnEmptySetupRecordLeavesTheDefaultColours) {
    MakePrefixFile();
    PanelColour = 0x02F7D2C0;
    DesktopColour = 0x02CF9F7F;
    MenuColour = 0x02A66C50;
    StartUp();
    EXPECT_EQ(PanelColour, 0x02F7D2C0);
    EXPECT_EQ(DesktopColour, 0x02CF9F7F);
    EXPECT_EQ(MenuColour, 0x02A66C50);
    ProgLanguage = 2;
    MorvikLoadSetup();
    EXPECT_EQ(ProgLanguage, 1);
}

// A pale panel over white rows: the current row must not turn white on white.
TEST_F(TMorvikTest, TheListCursorStaysVisibleOverTheRows) {
    const TColor saved[] = {ListColour,           ListTextColour, HeadingColour,     BrowPanelColour,
                            BrowPanelShadeColour, BrowGridColour, BrowGridTextColour};
    const bool savedCwTone = CwToneOption;
    const uint8_t savedDecimals = FreqDecimals;
    const struct {
        TColor Panel, Rows, Cursor;
    } cases[] = {
        {clWhite, clWhite, RGB(179, 179, 179)},             // lightened it would stay white
        {0x02F7D2C0, clWhite, ShadeColor(0x02F7D2C0, -30)}, // the pale blue of the first start
        {0x00800000, clWhite, ShadeColor(0x00800000, 30)},  // a dark panel is lightened as before
    };
    for (const auto& c : cases) {
        TSetupRecord r{};
        r.PanelColour = c.Panel;
        r.ListColour = c.Rows;
        ApplyMorvikSetupRecord(r);
        EXPECT_EQ(BrowPanelShadeColour, c.Cursor) << std::hex << c.Panel;
        EXPECT_EQ(BrowGridColour, c.Rows);
    }
    ListColour = saved[0];
    ListTextColour = saved[1];
    HeadingColour = saved[2];
    BrowPanelColour = saved[3];
    BrowPanelShadeColour = saved[4];
    BrowGridColour = saved[5];
    BrowGridTextColour = saved[6];
    CwToneOption = savedCwTone;
    FreqDecimals = savedDecimals;
}

TEST(MorvikNameCase, CapitalisesByTheSetupMode) {
    struct TCase {
        uint8_t Mode;
        const char* Text;
        const char* Expected;
    };
    const TCase cases[] = {
        {4, "hans peter-m\xFCller", "Hans peter-M\xFCller"}, // no capital after a blank
        {4,
         "\xFC"
         "bach",
         "\xFC"
         "bach"}, // only a to z become capitals
        {4, "st.jo-ann", "St.Jo-Ann"},
        {3, "M\xDCLLER-LUEDENSCHEID", "M\xFCller-luedenscheid"},
        {1, "m\xFCnster", "M\xDCNSTER"},
        {2, "M\xDCNSTER", "m\xFCnster"},
        {0, "hAnS", "hAnS"},
        {4, "", ""},
    };
    const uint8_t saved = NameCaseMode;
    for (const TCase& c : cases) {
        NameCaseMode = c.Mode;
        EXPECT_EQ(MorvikNameCase(c.Text), c.Expected) << int(c.Mode) << " " << c.Text;
    }
    NameCaseMode = saved;
}

TEST_F(TMorvikCallsTest, FixedLayoutKeepsTheNameAndNeverTakesTheQth) {
    AddCallListRecord("DL1ABC", "Hans", "M\xFCnster", "N24");
    EXPECT_EQ(MorvikLookUpName("DL1ABC"), "Hans");
    EXPECT_EQ(MorvikCallListField(15), "M\xFCnster"); // there, but no look-up takes it
    EXPECT_EQ(MorvikLookUpDok("DL1ABC"), "N24");
    // Key 5 is the name, key 7 DOK + call.
    OldCallListFile->ReadFind(5, PadStr("Hans", 20));
    EXPECT_EQ(DbShellStatus, 0);
    OldCallListFile->ReadFind(7, PadStr("N24", 8) + PadStr("DL1ABC", 10));
    EXPECT_EQ(DbShellStatus, 0);
    // A tag without a fixed position reads empty and is not written.
    EXPECT_EQ(MorvikCallListField(14), "");
    EXPECT_FALSE(MorvikCallListFieldPut(14, "X"));
    EXPECT_EQ(MorvikLookUpName("DK9XYZ"), "");
}

TEST_F(TMorvikCallsTest, CallDataNameIsConvertedFromTheDosCodePageAndItsDokTakenWhole) {
    OldCallDataFile->ClearRecord();
    uint8_t* r = OldCallDataBuffer;
    SetMorvikRecordCall(r, "DF2XY");
    const std::string name = "J\x81rgen"; // "Jürgen" in the DOS code page
    r[38] = static_cast<uint8_t>(name.size());
    std::memcpy(r + 39, name.data(), name.size());
    const std::string dok = "N 24";
    r[65] = static_cast<uint8_t>(dok.size());
    std::memcpy(r + 66, dok.data(), dok.size());
    OldCallDataFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(MorvikLookUpName("DF2XY"), "J\xFCrgen");
    EXPECT_EQ(MorvikLookUpDok("DF2XY"), "N 24");
}

TEST_F(TMorvikCallsTest, StoringADokAddsOrUpdatesTheStationWithoutNameOrQth) {
    AddCallListRecord("DL1ABC", "Hans", "M\xFCnster", "N24");
    ASSERT_TRUE(MorvikStoreDok("DL1ABC", "N01AB"));
    ASSERT_TRUE(MorvikStoreDok("DK2ZZ", "O12345678")); // new station; DOK cut to 8
    EXPECT_EQ(OldCallListFile->RecordCount(), 2);
    EXPECT_EQ(MorvikLookUpDok("DL1ABC"), "N01AB");
    EXPECT_EQ(MorvikLookUpName("DL1ABC"), "Hans");
    EXPECT_EQ(MorvikCallListField(15), "M\xFCnster");
    EXPECT_EQ(MorvikLookUpDok("DK2ZZ"), "O1234567");
    EXPECT_EQ(MorvikLookUpName("DK2ZZ"), "");
    EXPECT_EQ(MorvikCallListField(15), "");
    // The DOK key follows the new DOK.
    OldCallListFile->ReadFind(7, PadStr("O1234567", 8) + PadStr("DK2ZZ", 10));
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_FALSE(MorvikStoreDok("DK2ZZ", ""));
    EXPECT_FALSE(MorvikStoreDok("", "N01"));
}

TEST(MorvikCallRecords, DamagedLengthBytesStayInsideTheirFields) {
    std::array<uint8_t, MorvikCallListRecordSize> list{};
    list.fill(0xFF);
    // Every tag reads at most its field, the key builder stays inside the record.
    for (uint8_t tag = 0; tag < 20; ++tag)
        EXPECT_LE(MorvikCallListFieldOf(list.data(), tag).size(), 120u) << int(tag);
    EXPECT_EQ(MorvikCallListFieldOf(list.data(), 4).size(), 20u);
    for (uint16_t key = 1; key <= 13; ++key) {
        std::string text;
        MorvikCallListKeyBuilder(list.data(), key, text);
        EXPECT_FALSE(text.empty()) << key;
    }
    std::array<uint8_t, MorvikCallDataRecordSize> data{};
    data.fill(0xFF);
    EXPECT_EQ(MorvikCallDataFieldOf(data.data(), 7).size(), 5u);
    EXPECT_EQ(MorvikRecordCall(data.data()).size(), 10u);
}
