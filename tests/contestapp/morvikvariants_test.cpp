// Where the stand-alone contest program's shared parts behave differently from the main program's:
// the first start's time zone, the contest QSO files both programs read, date completion, the lists
// on small screens, the slashed zero and the mode classes.
#include "contest/contestedition.h"
#include "contestapp/morvikapp.h"
#include "contestapp/morviksetup.h"
#include "contestapp/morvikvariants.h"
#include "datafiles/bands.h"
#include "datafiles/catalog.h"
#include "datafiles/keybuild.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "tests/contestapp/morvik_fixture.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// The process's time zone for one test.
class TTimeZone {
public:
    explicit TTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) FOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TTimeZone() {
        if (FOld)
            setenv("TZ", FOld->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> FOld;
};

TSetupRecord StoredSetup() {
    TSetupRecord record{};
    EXPECT_TRUE(StartFileManager());
    EXPECT_TRUE(OpenSetupFile());
    SetupFile->ReadFirst(1);
    EXPECT_EQ(DbShellStatus, 0);
    std::memcpy(&record, SetupBuffer, sizeof record);
    CloseSetupFile();
    StopFileManager();
    return record;
}

// The contest QSO keys as a program declares them that gives key 26 (the CQ zone, a 2-character
// key string) a length of 3.
TCatalogueFile ContestQsoEntryWithZoneKeyOf3() {
    auto d = [](uint8_t length) { return TCatalogueKey{length, true}; };
    return TCatalogueFile{"QVLK",
                          false,
                          216,
                          216,
                          {d(8),  d(22), d(14), TCatalogueKey{5, false},
                           d(6),  d(14), d(1),  d(6),
                           d(21), d(7),  d(6),  d(6),
                           d(5),  d(2),  d(2),  d(2),
                           d(2),  d(8),  d(6),  d(6),
                           d(9),  d(7),  d(7),  d(6),
                           d(3),  d(3)},
                          4,
                          true,
                          ContestQsoKeyBuilder};
}

void AddZoneQso(const std::string& call, const std::string& zone) {
    ContestLogFile->ClearRecord();
    SetFieldStr(ContestQsoRec().Call, call);
    SetFieldStr(ContestQsoRec().CqZone, zone);
    SetFieldStr(ContestQsoRec().Mode, "CW");
    ContestQsoRec().Band = 'b';
    ContestLogFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0) << call;
}

// The calls of the log's QSOs in zone order that are in the zone, read by key 26.
std::vector<std::string> CallsInZone(const std::string& zone) {
    std::vector<std::string> calls;
    ContestLogFile->ReadSearch(26, zone);
    while (DbShellStatus == 0 && FieldStr(ContestQsoRec().CqZone) == zone) {
        calls.push_back(FieldStr(ContestQsoRec().Call));
        ContestLogFile->ReadNext(26);
    }
    return calls;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The main program's state of the switches the stand-alone program sets.
void BackToMainProgram() {
    SetStandAloneContestProgram(false);
    CompleteDateTextHook = nullptr;
    TkdBrow::MinimumRowsOnOpen = 0;
}

} // namespace

TEST_F(TMorvikTest, FirstStartTakesTheComputersTimeZoneAndLeavesTheOtherDefaults) {
    const TTimeZone zone("XST-3"); // three hours east of UTC, no summer time
    MakePrefixFile();
    UtcOffsetHours = 7;
    OwnLocator = "JO62MM";
    NameCaseMode = 4;
    StartUp();
    EXPECT_TRUE(Start.SetupRecordAdded);
    EXPECT_EQ(UtcOffsetHours, -3);
    // The empty record's zeros are not taken as settings.
    EXPECT_EQ(OwnLocator, "JO62MM");
    EXPECT_EQ(NameCaseMode, 4);
    ShutDown();
    EXPECT_EQ(+StoredSetup().UtcOffsetHours, -3);

    // From now on the stored value counts, also when the computer's zone changes; 0 is a choice.
    const TTimeZone other("YST+5");
    UtcOffsetHours = 7;
    StartUp();
    EXPECT_FALSE(Start.SetupRecordAdded);
    EXPECT_EQ(UtcOffsetHours, -3);
    UtcOffsetHours = 0; // "Computer läuft mit UTC-Zeit"
    ShutDown();
    StartUp();
    EXPECT_EQ(UtcOffsetHours, 0);
}

TEST_F(TMorvikTest, ContestLogWithTheZoneKeyDeclared3LongOpensAndIsFoundByZone) {
    ASSERT_TRUE(StartFileManager());
    const TCatalogueFile older = ContestQsoEntryWithZoneKeyOf3();
    ASSERT_TRUE(OpenCataloguePair(older, ContestLogFile, ContestLogBuffer, "QVLK0001"));
    AddZoneQso("DL1ABC", "14");
    AddZoneQso("W1AW", "05");
    AddZoneQso("DK5XY", "14");
    ReleaseCataloguePair(older, ContestLogFile, ContestLogBuffer);

    // Either program opens it with the keys the main program declares: the index is built anew.
    for (bool standAlone : {true, false}) {
        SetStandAloneContestProgram(standAlone);
        ASSERT_TRUE(OpenContestQsoFile(1)) << standAlone;
        EXPECT_EQ(ContestLogFile->RecordCount(), 3) << standAlone;
        EXPECT_EQ(CallsInZone("14"), (std::vector<std::string>{"DL1ABC", "DK5XY"})) << standAlone;
        EXPECT_EQ(CallsInZone("05"), std::vector<std::string>{"W1AW"}) << standAlone;
        CloseContestQsoFile();
    }
    EXPECT_TRUE(Responder.Shown().empty());
    StopFileManager();
}

TEST_F(TMorvikTest, ALogMadeByEitherProgramOpensInTheOtherAsItIs) {
    ASSERT_TRUE(StartFileManager());
    InstallMorvikHooks();
    ASSERT_TRUE(OpenContestQsoFile(1));
    AddZoneQso("DL1ABC", "14");
    CloseContestQsoFile();
    const std::string index = Dir.File("QVLK0001.IX");
    const std::string madeByMorvik = FileBytes(index);
    ASSERT_FALSE(madeByMorvik.empty());

    BackToMainProgram();
    ASSERT_TRUE(OpenContestQsoFile(1));
    EXPECT_EQ(CallsInZone("14"), std::vector<std::string>{"DL1ABC"});
    std::string homeKey;
    ContestQsoKeyBuilder(ContestLogBuffer, 1, homeKey);
    ContestLogFile->ReadFind(1, homeKey);
    EXPECT_EQ(DbShellStatus, 0);
    CloseContestQsoFile();
    // Same keys, same lengths: nothing was rebuilt.
    EXPECT_EQ(FileBytes(index), madeByMorvik);
    ASSERT_TRUE(OpenContestQsoFile(1));
    AddZoneQso("W1AW", "05");
    CloseContestQsoFile();

    SetStandAloneContestProgram(true);
    ASSERT_TRUE(OpenContestQsoFile(1));
    EXPECT_EQ(CallsInZone("05"), std::vector<std::string>{"W1AW"});
    EXPECT_EQ(CallsInZone("14"), std::vector<std::string>{"DL1ABC"});
    CloseContestQsoFile();
    StopFileManager();
}

TEST_F(TMorvikTest, DatesCompleteFromTwoCharactersOnAndTheShortcutsStayAsTyped) {
    const std::string today = FormatToday("dd.mm.yyyy");
    const std::string monthYear = today.substr(2);
    const std::string year = today.substr(6);
    struct TCase {
        const char* Typed;
        std::string Morvik, Main;
    };
    const TCase cases[] = {
        {"0", "0", today},
        {"00", "00", today},
        {"5", "5", "05" + monthYear},
        {" 7 ", "7", "07" + monthYear},
        {"12", "12" + monthYear, "12" + monthYear},
        {"1205", "12.05." + year, "12.05." + year},
        {"120595", "12.05.1995", "12.05.1995"},
        {"3.9.2005", "03.09.2005", "03.09.2005"},
        {"", "", ""},
    };
    TForm form;
    TkdEdit edit(&form);
    for (bool standAlone : {true, false}) {
        if (standAlone)
            InstallMorvikHooks();
        else
            BackToMainProgram();
        for (const TCase& c : cases) {
            edit.SetText(c.Typed);
            CompleteDateEdit(edit);
            EXPECT_EQ(edit.Text(), standAlone ? c.Morvik : c.Main) << '"' << c.Typed << "\" " << standAlone;
        }
    }
}

TEST_F(TMorvikTest, AListWithRoomForFewerThanSixRowsGrowsWhenOpened) {
    ASSERT_TRUE(StartFileManager());
    ASSERT_TRUE(OpenContestHeaderFile());
    TForm form;
    form.SetBounds(0, 0, 600, 500);
    auto openAt = [&form](int height, int& rows, int& newHeight) {
        TkdBrow brow(&form);
        brow.SetBounds(0, 0, 400, height);
        brow.OpenOnFile(ContestHeaderFile, 1, 0, 0, "", "");
        rows = brow.VisibleRows;
        newHeight = brow.Height();
    };
    // A height with room for 3 rows in the main program.
    int height = 60, rows = 0, newHeight = 0;
    for (; height < 400; height += 4) {
        openAt(height, rows, newHeight);
        if (rows == 3) break;
    }
    ASSERT_EQ(rows, 3);
    EXPECT_EQ(newHeight, height);

    TkdBrow::MinimumRowsOnOpen = MorvikMinimumListRows;
    openAt(height, rows, newHeight);
    EXPECT_EQ(rows, 6);
    EXPECT_GT(newHeight, height);
    // A list with room for more keeps its size.
    openAt(height + 300, rows, newHeight);
    EXPECT_GT(rows, 6);
    EXPECT_EQ(newHeight, height + 300);
    CloseContestHeaderFile();
    StopFileManager();
}

TEST_F(TMorvikTest, CallsShowTheSlashedZeroAndModesOnlyTheirFixedClasses) {
    SlashedZeroOption = false;
    ModeSpellings[4] = "JT65 FT8"; // the main program's own spellings of class 'e'
    EXPECT_EQ(ModeToModeClass("JT65"), 'e');
    InstallMorvikHooks();
    EXPECT_EQ(SlashZeros("DL0ABC"), "DL\xD8"
                                    "ABC");
    EXPECT_EQ(ModeToModeClass("JT65"), ' ');
    EXPECT_EQ(ModeToModeClass("RTTY"), 'e');
    EXPECT_EQ(ModeToModeClass("CW"), 'a');
}
