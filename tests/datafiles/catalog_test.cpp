/*
 * Tests the catalogue against real files in a temporary directory: shared opens, file names built
 * from logbook numbers, data that is filled in or corrected during an open, files of sibling
 * products and the progress shown while an index is rebuilt. Records are written through the
 * global file variables and their buffers and read back by byte offset, with DbShellStatus telling
 * whether the last file operation worked. Files that a test leaves open are closed by the fixture.
 * The progress tests point the global bar and label hooks at a recorder and check what it was told
 * to show.
 */
#include "datafiles/catalog.h"

#include "core/progress.h"
#include "datafiles/keyparts.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "tests/datafiles/catalog_fixture.h"

#include <fstream>

namespace {

// Reads by offset, so a test checks the stored layout and not a record struct. The size is the
// full record length, such as 1286 for a station.
std::string TextAt(const void* record, int size, int offset) {
    return TKeyRecord(record, size).Text(offset);
}

TEST_F(TCatalogueTest, SharedOpensCountUsersAndTheLastCloseDestroys) {
    ASSERT_TRUE(OpenSetupFile());
    TDbFile* first = SetupFile;
    TSetupRecord* buffer = SetupBuffer;
    ASSERT_NE(first, nullptr);
    // UserCount holds the users beyond the first: 0 after one open, 1 after two. The first close
    // therefore lowers it and the second destroys the file.
    EXPECT_EQ(first->UserCount, 0);
    ASSERT_TRUE(OpenSetupFile());
    EXPECT_EQ(SetupFile, first);
    EXPECT_EQ(SetupBuffer, buffer);
    EXPECT_EQ(first->UserCount, 1);
    CloseSetupFile();
    EXPECT_EQ(SetupFile, first);
    EXPECT_EQ(first->UserCount, 0);
    CloseSetupFile();
    EXPECT_EQ(SetupFile, nullptr);
    EXPECT_EQ(SetupBuffer, nullptr);
    // Asks the engine by logical name, which shows that the file is gone there too and not just
    // from the variable.
    EXPECT_EQ(FindOpenDbFile("QVSETUP"), nullptr);
    CloseSetupFile(); // nothing left to release
    EXPECT_EQ(SetupFile, nullptr);
}

TEST_F(TCatalogueTest, EveryCatalogueFileOpensWithItsKeysAndCloses) {
    // Files named after the current logbook need a valid number; with -1 the open of Statistics
    // fails.
    CurrentLogbookNumber = 1;
    for (const TCataloguePair& pair : AllCataloguePairs()) {
        EXPECT_TRUE(pair.Open()) << pair.Name;
        ASSERT_NE(*pair.File, nullptr) << pair.Name;
        EXPECT_NE((*pair.File)->RecordBuffer(), nullptr) << pair.Name;
        EXPECT_TRUE(Ends.empty()) << pair.Name;
    }
    // Keys are real: every file can be walked by each of its keys.
    for (const TCataloguePair& pair : AllCataloguePairs()) {
        TDbFile* file = *pair.File;
        // Keys are numbered from 1. Status 1 is accepted beside 0 because a file without records
        // has no first one to read.
        for (uint16_t k = 1; k <= file->KeyCountDefined(); ++k) {
            file->ReadFirst(k);
            EXPECT_LE(DbShellStatus, 1) << pair.Name << " key " << k;
        }
    }
    CloseEverything();
    for (const TCataloguePair& pair : AllCataloguePairs())
        EXPECT_EQ(*pair.File, nullptr) << pair.Name;
}

TEST_F(TCatalogueTest, NumberedFilesAreFoundOnlyUnderTheirNumber) {
    // The number is padded to four digits, so 10000 does not fit and gives an empty name, as does
    // a negative one.
    EXPECT_EQ(NumberedFileName("QVLK", 42), "QVLK0042");
    EXPECT_EQ(NumberedFileName("QVLK", 10000), "");
    EXPECT_EQ(NumberedFileName("QVLK", -1), "");

    ASSERT_TRUE(OpenContestQsoFile(42));
    EXPECT_EQ(ContestLogFile->LogicalName(), "QVLK0042");
    ContestLogFile->ClearRecord();
    ContestLogFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_TRUE(Exists("QVLK0042.DAT"));
    ASSERT_TRUE(OpenContestQsoFile(42));
    EXPECT_EQ(ContestLogFile->UserCount, 1);
    // Another number while the pair is in use is refused, and the pair stays as it was.
    TDbFile* held = ContestLogFile;
    EXPECT_FALSE(OpenContestQsoFile(7));
    EXPECT_EQ(ContestLogFile, held);
    EXPECT_EQ(ContestLogFile->UserCount, 1);
    // Two closes match the two opens that succeeded; the refused open of number 7 added no user.
    CloseContestQsoFile();
    CloseContestQsoFile();
    EXPECT_EQ(ContestLogFile, nullptr);
    EXPECT_FALSE(OpenContestQsoFile(12345));
    EXPECT_EQ(ContestLogFile, nullptr);
}

TEST_F(TCatalogueTest, StatisticsAndAwardFilesFollowTheCurrentLogbook) {
    CurrentLogbookNumber = 3;
    ASSERT_TRUE(OpenStatisticsFile());
    ASSERT_TRUE(OpenDxccAwardFile());
    EXPECT_EQ(StatisticsFile->LogicalName(), "QVST0003");
    EXPECT_EQ(DxccAwardFile->LogicalName(), "DXCC0003");
    // A first read is enough to put the file on disk, where its name can be checked.
    StatisticsFile->ReadFirst(1);
    EXPECT_TRUE(Exists("QVST0003.DAT"));
    CloseStatisticsFile();
    CloseDxccAwardFile();
    CurrentLogbookNumber = -1;
    EXPECT_FALSE(OpenStatisticsFile());
}

// The bar, with its label beside it.
class TRecordingProgress final : public TProgressBarControl {
public:
    void SetMin(int32_t value) override { Min = value; }
    void SetMax(int32_t value) override { Max = value; }
    void SetPosition(int32_t value) override { Position = value; }
    void SetVisible(bool visible) override { BarVisible = visible; }
    // The -1 marks a value that was never set, since 0 is a real minimum and position.
    int32_t Min = -1, Max = -1, Position = -1, Repaints = 0;
    bool BarVisible = false;
    std::string Caption;

    // A separate object, because bar and label both have a SetVisible and the test must tell them
    // apart. It writes into its owner through a reference, so a copied recorder would have a label
    // that still reports to the first one.
    struct TLabel final : TProgressLabelControl {
        explicit TLabel(TRecordingProgress& owner) : Owner(owner) {}
        void SetCaption(const std::string& caption) override {
            Owner.Caption = caption;
            // Caption keeps the latest text, Captions the whole sequence for the rebuild test.
            Owner.Captions.push_back(caption);
        }
        void SetVisible(bool visible) override { Owner.LabelVisible = visible; }
        void Repaint() override { ++Owner.Repaints; }
        TRecordingProgress& Owner;
    } Label{*this};
    bool LabelVisible = false;
    std::vector<std::string> Captions;
};

// The hook lambdas capture nothing and reach the running fixture's recorder through this pointer.
// It is set before the hooks are installed and cleared after they are removed, so no hook meets a
// null recorder.
TRecordingProgress* Recorder = nullptr;

class TProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        Recorder = &Progress;
        GetProgressBar = [] { return static_cast<TProgressBarControl*>(Recorder); };
        GetProgressLabel = [] { return static_cast<TProgressLabelControl*>(&Recorder->Label); };
    }
    void TearDown() override {
        GetProgressBar = nullptr;
        GetProgressLabel = nullptr;
        Recorder = nullptr;
    }
    void Show(uint8_t stage, int32_t first, int32_t second) {
        ShowIndexRebuildProgress("QV3CBUCH", stage, first, second, 0, nullptr, 0);
    }
    TRecordingProgress Progress;
};

TEST_F(TProgressTest, StagesShowMoveAndHideTheBar) {
    Show(0, 0, 0);
    EXPECT_EQ(Progress.Caption, " Indexaufbau Datei: QV3CBUCH ");
    EXPECT_TRUE(Progress.LabelVisible);
    EXPECT_TRUE(Progress.BarVisible);
    EXPECT_EQ(Progress.Min, 0);
    EXPECT_EQ(Progress.Max, 1000);
    EXPECT_EQ(Progress.Repaints, 1);

    // With a first value of 0, 250 is skipped while 99, 300 and 1500 move the bar; with a first
    // value of 1, 250 moves it too. The bar ends at 1000 and starts over, so 1500 shows as 500.
    struct TCase {
        int32_t First, Second, Position;
    } cases[] = {{0, 250, -1}, {0, 300, 300}, {0, 1500, 500}, {1, 250, 250}, {0, 99, 99}};
    for (const TCase& c : cases) {
        // Without this reset a skipped step would show the position of the case before.
        Progress.Position = -1;
        Show(1, c.First, c.Second);
        EXPECT_EQ(Progress.Position, c.Position) << c.First << "," << c.Second;
    }

    Show(2, 0, 0);
    EXPECT_EQ(Progress.Caption, "");
    EXPECT_FALSE(Progress.LabelVisible);
    EXPECT_FALSE(Progress.BarVisible);
    Show(7, 0, 0); // other stages do nothing
    EXPECT_FALSE(Progress.BarVisible);
}

TEST_F(TProgressTest, LongNamesAreCutAndNoWindowMeansNoProgress) {
    ShowIndexRebuildProgress(std::string(50, 'X'), 0, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(Progress.Caption, " Indexaufbau Datei: " + std::string(40, 'X') + " ");
    // The label hook stays in place, so the empty caption shows that a missing bar alone stops the
    // label as well.
    GetProgressBar = [] { return static_cast<TProgressBarControl*>(nullptr); };
    Progress.Caption.clear();
    Show(0, 0, 0);
    EXPECT_EQ(Progress.Caption, "");
}

TEST_F(TCatalogueTest, FreshImportFormatFileHoldsTheFourPredefinedFormats) {
    ASSERT_TRUE(OpenImportFormatFile());
    CloseImportFormatFile();
    ASSERT_TRUE(OpenImportFormatFile()); // a second open adds nothing
    const char* expected[] = {"ADIF", "WIN-ZALIX32", "QUORVANTE", "QUORVANTE3"};
    ImportFormatFile->ReadFirst(1);
    // Key 1 returns the records by the number at offset 4, so the formats must come as 1 to 4 in
    // the order of the list. The read after the fourth has to fail, which rules out doubles from
    // the second open.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(DbShellStatus, 0);
        EXPECT_EQ(TKeyRecord(ImportFormatBuffer, 141).Long(4), i + 1);
        EXPECT_EQ(TextAt(ImportFormatBuffer, 141, 8), expected[i]);
        ImportFormatFile->ReadNext(1);
    }
    EXPECT_NE(DbShellStatus, 0);
    CloseImportFormatFile();
}

TEST_F(TCatalogueTest, OldStationCodesBecomeTwoDigitNumbers) {
    // Digits keep their value and letters go on from 10, whatever their case: B is 11 and Z is 35.
    // A code that is neither gives an empty number.
    struct TCase {
        const char* Code;
        const char* Number;
    } cases[] = {{"7", "07"}, {"B", "11"}, {"b", "11"}, {"Z", "35"},
                 {"z", "35"}, {"0", "00"}, {"#", ""},   {"", ""}};
    for (const TCase& c : cases)
        EXPECT_EQ(OldStationCodeToNumber(c.Code), c.Number) << c.Code;
}

TEST_F(TCatalogueTest, NewStationListIsFilledFromTheOldOne) {
    ASSERT_TRUE(OpenOldStationFile());
    for (const char* code : {"7", "b", "#"}) {
        OldStationFile->ClearRecord();
        // Each field takes one byte more than its text length: 4 + 1 + 1 = 6, 6 + 10 + 1 = 17, 17
        // + 10 + 1 = 28, and 28 + 29 + 1 = 58 is the record length.
        PutRecordText(OldStationBuffer, 58, 4, 1, code);
        PutRecordText(OldStationBuffer, 58, 6, 10, std::string("TRX ") + code);
        PutRecordText(OldStationBuffer, 58, 17, 10, "Dipol");
        PutRecordText(OldStationBuffer, 58, 28, 29, "100 W");
        OldStationFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseOldStationFile();

    ASSERT_TRUE(OpenStationFile());
    std::vector<std::pair<std::string, std::string>> stations;
    StationFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        stations.emplace_back(TextAt(StationBuffer, 1286, 4), TextAt(StationBuffer, 1286, 7));
        EXPECT_EQ(TextAt(StationBuffer, 1286, 263), "Dipol");
        EXPECT_EQ(TextAt(StationBuffer, 1286, 519), "100 W");
        StationFile->ReadNext(1);
    }
    // Sorted by number text, not by the order of adding: the code # has no number and comes first
    // although it was added last.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"", "TRX #"}, {"07", "TRX 7"}, {"11", "TRX b"}};
    EXPECT_EQ(stations, expected);
    EXPECT_TRUE(Exists("QVSTN.DAT")); // the old list is kept
}

TEST_F(TCatalogueTest, TwoKnownCountyNamesAreCorrected) {
    ASSERT_TRUE(OpenUsCountyFile());
    // An ASSERT in a lambda leaves the lambda only, so after a failed add the test itself runs on.
    auto add = [](const std::string& state, const std::string& name, const std::string& code) {
        UsCountyFile->ClearRecord();
        PutRecordText(UsCountyBuffer, 40, 4, 2, state);
        PutRecordText(UsCountyBuffer, 40, 7, 25, name);
        PutRecordText(UsCountyBuffer, 40, 33, 6, code);
        UsCountyFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    };
    add("GA", "Spaulding", "GA255");
    add("CO", "ROI GRANDE", "CO105");
    add("TX", "Spaulding", "TX999");
    // The correction happens during the open, so the wrong names are stored first and the file is
    // opened again.
    CloseUsCountyFile();

    ASSERT_TRUE(OpenUsCountyFile());
    UsCountyFile->ReadFind(3, "GA255 ");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(TextAt(UsCountyBuffer, 40, 7), "Spalding");
    // Key 1 joins the state and the start of the name: CO and the nine characters RIO GRAND. The
    // find succeeds only if the index was updated along with the record.
    UsCountyFile->ReadFind(1, "CORIO GRAND");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(TextAt(UsCountyBuffer, 40, 7), "RIO GRANDE");
    // The correction depends on the county as well as the spelling, so the same name in another
    // state stays.
    UsCountyFile->ReadFind(3, "TX999 ");
    EXPECT_EQ(TextAt(UsCountyBuffer, 40, 7), "Spaulding");
}

TEST_F(TCatalogueTest, FirstLogbookNameIsCorrectedOnlyWhenExact) {
    for (const char* stored : {"LB300000.DAT", "lb300000.dat"}) {
        ASSERT_TRUE(OpenProjectFile());
        ProjectFile->ClearRecord();
        PutRecordText(CurrentProject, ProjectFixedLength, 29, 12, stored);
        // Project records vary in length, so the length is set before the add; this one has the
        // fixed part only.
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_EQ(CurrentProject->ProjectNumber, 1);
        CloseProjectFile();
        ASSERT_TRUE(OpenProjectFile());
        ProjectFile->ReadFind(1, LongToKey5(1));
        ASSERT_EQ(DbShellStatus, 0);
        EXPECT_EQ(TextAt(CurrentProject, ProjectFixedLength, 29),
                  std::string(stored) == "LB300000.DAT" ? "LB300001.DAT" : stored);
        ProjectFile->DeleteRecord(0);
        CloseProjectFile();
        // Both files go after the close, so the second pass starts afresh and its project gets
        // number 1 again, as asserted above.
        std::remove(Dir.File("QV3PRO.DAT").c_str());
        std::remove(Dir.File("QV3PRO.IX").c_str());
    }
}

TEST_F(TCatalogueTest, NinetyEightFormatLogbookOnlyUnderABareNameAndNeverCreated) {
    // Besides paths, this covers a base name of nine characters, a missing extension, one of four
    // letters, a blank inside the name and an empty name.
    for (const char* bad : {"../ZLX23002.DAT", "/tmp/ZLX23002.DAT", "sub/ZLX.DAT", "..", "ZLX230021.DAT",
                            "ZLX23002", "ZLX2300.DATA", "ZLX 2300.DAT", ""}) {
        EXPECT_FALSE(IsZalixLogbookFileName(bad)) << bad;
        EXPECT_FALSE(OpenZalix98LogbookFile(bad)) << bad;
        EXPECT_EQ(Zalix98LogbookFile, nullptr);
    }
    // A missing logbook is reported, not made.
    EXPECT_FALSE(OpenZalix98LogbookFile("ZLX23002.DAT"));
    EXPECT_EQ(Zalix98LogbookFile, nullptr);
    EXPECT_FALSE(Exists("ZLX23002.DAT"));
    EXPECT_TRUE(Ends.empty());

    MakeZalix98Logbook("ZLX23002.DAT");
    ASSERT_TRUE(OpenZalix98LogbookFile("ZLX23002.DAT"));
    EXPECT_EQ(Zalix98LogbookFile->LogicalName(), "ZLX23002");
    EXPECT_NE(DbShellStatus, 0); // nothing to read
    // Already open under that name: only the user count grows.
    ASSERT_TRUE(OpenZalix98LogbookFile("ZLX23002.DAT"));
    EXPECT_EQ(Zalix98LogbookFile->UserCount, 1);
    CloseZalix98QsoFile();
    CloseZalix98QsoFile();
    EXPECT_EQ(Zalix98LogbookFile, nullptr);
}

TEST_F(TCatalogueTest, SiblingFilesComeFromACanonicalExistingDirectory) {
    // Switch on without a directory: the sibling's name in the data directory.
    UseLintaroData = true;
    ASSERT_TRUE(OpenOwnLabelSheetFile());
    EXPECT_EQ(OwnLabelSheetFile->LogicalName(), "QVL1EE1");
    // Searching backwards from position 0 can match at the start only, so this tests how the path
    // begins. The logical name stays QVL1EE1 while the file on disk has the sibling's name.
    EXPECT_EQ(OwnLabelSheetFile->FileName().rfind(Dir.Path() + "LTPR1EE1", 0), 0u)
        << OwnLabelSheetFile->FileName();
    OwnLabelSheetFile->ReadFirst(1);
    EXPECT_FALSE(Exists("LTPR1EE1.DAT")); // the other product's file is never created
    // Closed before the directory changes, because opening a file in use adds a user instead of
    // choosing the path anew.
    CloseOwnLabelSheetFile();

    // A directory that exists, given with a detour: its canonical path.
    ASSERT_EQ(mkdir(Dir.File("label").c_str(), 0700), 0);
    // The detour resolves to label itself, so the expected path no longer contains it.
    LintaroDataDir = Dir.Path() + "label/../label";
    ASSERT_TRUE(OpenOwnLabelSheetFile());
    EXPECT_EQ(OwnLabelSheetFile->FileName().rfind(Dir.Path() + "label/LTPR1EE1", 0), 0u)
        << OwnLabelSheetFile->FileName();
    CloseOwnLabelSheetFile();

    // A directory that does not exist, or a file in its place: refused.
    LintaroDataDir = Dir.Path() + "missing";
    EXPECT_FALSE(OpenOwnLabelSheetFile());
    EXPECT_EQ(OwnLabelSheetFile, nullptr);
    std::ofstream(Dir.File("plain")) << "x";
    FennickDataDir = Dir.Path() + "plain";
    UseFennickData = true;
    EXPECT_FALSE(OpenFnWorldPlaceFile());

    // Switched off: the own file, created as usual.
    UseLintaroData = false;
    ASSERT_TRUE(OpenOwnLabelSheetFile());
    OwnLabelSheetFile->ReadFirst(1);
    EXPECT_TRUE(Exists("QVL1EE1.DAT"));
}

} // namespace

namespace {

// Joins the catalogue fixture with the progress recorder, since a real rebuild needs files as well
// as hooks. The base is set up first and torn down last, so the hooks are already gone when it
// closes the files.
class TRebuildProgressTest : public TCatalogueTest {
protected:
    void SetUp() override {
        TCatalogueTest::SetUp();
        Recorder = &Progress;
        GetProgressBar = [] { return static_cast<TProgressBarControl*>(Recorder); };
        GetProgressLabel = [] { return static_cast<TProgressLabelControl*>(&Recorder->Label); };
    }
    void TearDown() override {
        GetProgressBar = nullptr;
        GetProgressLabel = nullptr;
        Recorder = nullptr;
        TCatalogueTest::TearDown();
    }
    TRecordingProgress Progress;
};

TEST_F(TRebuildProgressTest, AMissingIndexIsRebuiltWithProgress) {
    ASSERT_TRUE(OpenImportFormatFile()); // four records
    CloseImportFormatFile();
    // Removes the index but leaves the data file, so the keys have to be built again from the four
    // records.
    ASSERT_EQ(std::remove(Dir.File("QVIH.IX").c_str()), 0);
    ASSERT_TRUE(OpenImportFormatFile());
    // The search value is padded with blanks to the 30 characters of key 2.
    ImportFormatFile->ReadFind(2, PadStr("ADIF", 30));
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_GE(Progress.Repaints, 1);
    // One rebuild sets the caption twice, to the file name at the start and to nothing at the end;
    // a second rebuild would lengthen the list.
    const std::vector<std::string> captions = {" Indexaufbau Datei: QVIH ", ""};
    EXPECT_EQ(Progress.Captions, captions);
    EXPECT_EQ(Progress.Min, 0);
    EXPECT_EQ(Progress.Max, 1000);
    // The recorder starts at -1, so this shows that the bar was moved at least once.
    EXPECT_GE(Progress.Position, 0);
    // Finished: hidden again.
    EXPECT_FALSE(Progress.BarVisible);
    EXPECT_FALSE(Progress.LabelVisible);
    EXPECT_EQ(ImportFormatFile->KeyCount(2), 4);
}

} // namespace
