/*
 * Checks how a logbook's format is recognised: by file name, by the field lengths of a DBF header,
 * and by the structure of user-defined formats in the catalogue. The detection tests write files,
 * add the catalogue records a case needs, and run DetectLogbookFormat directly or through
 * DetectFile and DetectDirectory. A single file answers in FormatName, a directory scan also lists
 * its hits in HitList, and a drive search hands them to OnDriveHit. In both kinds of scan, code 1
 * means something was found and 3 that nothing was. Four catalogue records exist from the start,
 * so expected orders and counts build on them.
 */
#include "tests/exchange/detect_fixture.h"

#include "core/progress.h"
#include "engine/globrout.h"

#include <unistd.h>

#include <algorithm>

namespace {

// Walks the catalogue until a read sets DbShellStatus to something other than 0, so that status is
// still set on return. A caller that tests DbShellStatus must do another read first, as the first
// test does with ReadFind.
std::vector<std::string> FormatNamesInOrder() {
    std::vector<std::string> names;
    ImportFormatFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        names.push_back(GetShortStr(ImportFormatBuffer + 8, 30));
        ImportFormatFile->ReadNext(1);
    }
    return names;
}

} // namespace

TEST_F(TDetectTest, OpeningTheCatalogueAddsTheFourNameOnlyFormats) {
    EXPECT_EQ(FormatNamesInOrder(),
              (std::vector<std::string>{"ADIF", "WIN-ZALIX32", "QUORVANTE", "QUORVANTE3"}));
    // The search name is padded to 30 characters, the same length with which the name is read from
    // byte 8.
    ImportFormatFile->ReadFind(2, PadStr("QUORVANTE3", 30));
    ASSERT_EQ(DbShellStatus, 0);
    // Nothing but the name (and the engine's own first eight bytes) is set.
    for (int i = 39; i < 141; ++i)
        EXPECT_EQ(ImportFormatBuffer[i], 0) << i;
}

TEST_F(TDetectTest, FileNamesGiveTheirFormatBeforeAnyCatalogueRecordIsRead) {
    // A user format that every one of these files would match by its structure.
    const int32_t mine = AddFormat("MEINLOG");
    for (const char* name : {"A", "B", "C"})
        AddField(mine, name);
    struct TCase {
        const char* File;
        const char* Format;
    } cases[] = {
        {"lb30000.dat", "QUORVANTE3"},  {"ZLX23002.DAT", "ZALIX98"}, {"LB000123.DAT", "ZALIX98"},
        {"lb00x.dat", "ZALIX98"},       {"export.adi", "ADIF"},      {"LOGQSOS.DAT", "WIN-ZALIX32"},
        {"logqsos.dat", "WIN-ZALIX32"},
    };
    // ZALIX98 has no catalogue record here and is still expected, so a match by name does not
    // depend on one. The mixed upper and lower case in the names shows that case is ignored.
    for (const TCase& c : cases) {
        const std::string path = MakeDir("single") + c.File;
        WriteFile(path, "a;b;c\nd;e;f\n");
        const TLogbookSearch search = DetectFile(path);
        EXPECT_EQ(search.FormatName, c.Format) << c.File;
        EXPECT_EQ(search.ResultCode, 1) << c.File;
        EXPECT_EQ(search.FileName, path) << c.File;
        // A single-file search gives its answer in FormatName alone and leaves the hit list empty.
        EXPECT_TRUE(search.HitList.empty());
        ::unlink(path.c_str());
    }
}

TEST_F(TDetectTest, SharedFileNamesGiveTheFirstFormatInRecordOrderAndAHitPerFormatInADirectory) {
    // These two records come after the four present from the start, so QUORVANTE is the first of
    // the three formats that share this file name.
    AddFormat("ZALIX2000");
    AddFormat("ZALIX99");
    const std::string dir = MakeDir("lb99");
    WriteFile(dir + "LB990001.DAT", std::string(300, 'x'));
    EXPECT_EQ(DetectFile(dir + "LB990001.DAT").FormatName, "QUORVANTE");

    const TLogbookSearch scan = DetectDirectory(dir);
    EXPECT_EQ(scan.ResultCode, 1);
    EXPECT_EQ(scan.HitList, (std::vector<std::string>{"QUORVANTE:" + dir + "LB990001.DAT",
                                                      "ZALIX2000:" + dir + "LB990001.DAT",
                                                      "ZALIX99:" + dir + "LB990001.DAT"}));
    EXPECT_EQ(scan.FileName, dir + "LB990001.DAT");

    // With the first match gone, the same file falls to the next record in order, ZALIX2000.
    DeleteFormat("QUORVANTE");
    EXPECT_EQ(DetectFile(dir + "LB990001.DAT").FormatName, "ZALIX2000");
}

TEST_F(TDetectTest, DirectoryScanReportsPathsAsEachFormatNamesThem) {
    AddFormat("ZALIX22");
    AddFormat("DXLOG 6.8");
    AddFormat("ZALIX98");
    const std::string dir = MakeDir("mixed");
    for (const char* name : {"LOGQSOS.DAT", "ZLX22002.DAT", "zlx23002.dat", "Log.da1", "notes.txt", "x.adi"})
        WriteFile(dir + name, "1\n2\n");
    const TLogbookSearch scan = DetectDirectory(dir);
    std::vector<std::string> hits = scan.HitList;
    std::sort(hits.begin(), hits.end());
    // Six files give five hits, and notes.txt gives none. WIN-ZALIX32 and ZALIX22 are reported
    // with the directory alone, ADIF and DXLOG 6.8 with the name as written on disk, and ZALIX98
    // in capitals although the file is zlx23002.dat.
    EXPECT_EQ(hits, (std::vector<std::string>{"ADIF:" + dir + "x.adi", "DXLOG 6.8:" + dir + "Log.da1",
                                              "WIN-ZALIX32:" + dir, "ZALIX22:" + dir,
                                              "ZALIX98:" + dir + "ZLX23002.DAT"}));
    EXPECT_EQ(scan.ResultCode, 1);
}

TEST_F(TDetectTest, NothingFoundInADirectoryGivesCodeThreeAndClearsNameAndFile) {
    const std::string dir = MakeDir("empty");
    WriteFile(dir + "readme.txt", "hello\nworld\n");
    // The search is filled by hand so that both fields hold old values; otherwise an empty result
    // would not prove that they were cleared.
    TLogbookSearch search;
    search.Directory = dir;
    search.FileName = "stale";
    search.FormatName = "stale";
    DetectLogbookFormat(search);
    EXPECT_EQ(search.ResultCode, 3);
    EXPECT_EQ(search.FileName, "");
    EXPECT_EQ(search.FormatName, "");
    EXPECT_TRUE(search.HitList.empty());
}

TEST_F(TDetectTest, AMissingFileOrAnEmptyDirectoryClearsTheNameAndKeepsTheCode) {
    TLogbookSearch missing;
    missing.FileName = Dir.File("nowhere.dat");
    missing.FormatName = "ADIF";
    // 7 is an arbitrary value that must survive the call. A directory without files likewise keeps
    // its code of 0, unlike one whose files are merely not recognised, which gives 3.
    missing.ResultCode = 7;
    DetectLogbookFormat(missing);
    EXPECT_EQ(missing.FormatName, "");
    EXPECT_EQ(missing.ResultCode, 7);

    TLogbookSearch empty;
    empty.Directory = MakeDir("void");
    empty.FormatName = "ADIF";
    DetectLogbookFormat(empty);
    EXPECT_EQ(empty.FormatName, "");
    EXPECT_EQ(empty.ResultCode, 0);
}

TEST_F(TDetectTest, DbfSignaturesNeedTheirLengthsAndExceptR25TheExtensionDbf) {
    AddFormat("HMLOG");
    AddFormat("HMLOG V5 (3)");
    AddFormat("HMLOG(2)");
    AddFormat("R 25");
    const std::string dir = MakeDir("dbf");
    std::vector<uint8_t> hmlog2 = HmlogLengths();
    // Two further fields of length 4 are all that separates this signature from the HMLOG one, so
    // the number of fields must be compared as well.
    hmlog2.insert(hmlog2.end(), {4, 4});
    struct TCase {
        const char* File;
        std::vector<uint8_t> Lengths;
        const char* Format;
    } cases[] = {
        {"hm.dbf", HmlogLengths(), "HMLOG"},
        {"hm.dat", HmlogLengths(), ""},
        {"hm2.DBF", hmlog2, "HMLOG(2)"},
        {"r25.dat", R25Lengths(), "R 25"},
        {"r25.dbf", R25Lengths(), "R 25"},
        {"short.dbf", std::vector<uint8_t>(HmlogLengths().begin(), HmlogLengths().end() - 1), ""},
    };
    for (const TCase& c : cases) {
        WriteFile(dir + c.File, DbfBytes(c.Lengths));
        EXPECT_EQ(DetectFile(dir + c.File).FormatName, c.Format) << c.File;
        ::unlink((dir + c.File).c_str());
    }
    // The same signature under two names: a directory lists the file under both.
    WriteFile(dir + "hm.dbf", DbfBytes(HmlogLengths()));
    // Hits for one file follow the order in which the formats were added. HMLOG(2) is not listed,
    // since its signature has two fields more.
    EXPECT_EQ(DetectDirectory(dir).HitList,
              (std::vector<std::string>{"HMLOG:" + dir + "hm.dbf", "HMLOG V5 (3):" + dir + "hm.dbf"}));
}

TEST_F(TDetectTest, BrokenDbfHeadersMatchNothing) {
    AddFormat("HMLOG");
    const std::string dir = MakeDir("broken");
    std::string shortHeader = DbfBytes(HmlogLengths());
    // Bytes 8 and 9 of a DBF file hold the header length, low byte first. 31 is one less than the
    // fixed 32-byte part, so no such header can exist.
    shortHeader[8] = 31;
    shortHeader[9] = 0;
    // One field more than the 52 that a format can have.
    std::string tooMany = DbfBytes(std::vector<uint8_t>(53, 4));
    // 32 header bytes and 19 descriptors of 32 bytes make 640; ten more bytes end the file inside
    // the twentieth descriptor.
    std::string cut = DbfBytes(HmlogLengths()).substr(0, 32 + 32 * 19 + 10);
    for (const std::string& bytes : {shortHeader, tooMany, cut, std::string("abc")}) {
        WriteFile(dir + "x.dbf", bytes);
        EXPECT_EQ(DetectFile(dir + "x.dbf").FormatName, "");
    }
}

TEST_F(TDetectTest, UserTextFormatsMatchByTheirNumberOfFields) {
    const int32_t mine = AddFormat("MEINLOG");
    for (const char* name : {"CALL", "DATE", "MODE"})
        AddField(mine, name);
    const int32_t other = AddFormat("ZWEI", false, '0');
    AddField(other, "CALL");
    AddField(other, "MODE");
    const std::string dir = MakeDir("text");
    // Only the first line is counted, but a second one must follow. "a;;c" has three fields
    // because an empty one counts, while the closing separator in "a;b;c;" adds no fourth. "DL1ABC
    // 20240101" splits at its blank into two fields, which is what ZWEI has.
    struct TCase {
        const char* Bytes;
        const char* Format;
    } cases[] = {
        {"a;b;c\r\nd;e;f\r\n", "MEINLOG"},
        {"a;;c\nx\n", "MEINLOG"},
        {"a;b;c;\nx", "MEINLOG"},
        {"a;b;c;d\nx\n", ""},
        {"a;b;c\n", ""}, // a single line never matches
        {"a;b;c", ""},
        {"\nx;y;z\n", ""},                // an empty first line
        {"DL1ABC 20240101\nx\n", "ZWEI"}, // "0" stands for a blank
    };
    for (const TCase& c : cases) {
        WriteFile(dir + "log.csv", c.Bytes);
        EXPECT_EQ(DetectFile(dir + "log.csv").FormatName, c.Format) << c.Bytes;
    }
}

TEST_F(TDetectTest, UserDbfFormatsCompareEveryFieldLength) {
    const int32_t mine = AddFormat("DBLOG", true);
    AddField(mine, "CALL", 12);
    AddField(mine, "DATE", 8);
    const std::string dir = MakeDir("userdbf");
    WriteFile(dir + "a.dbf", DbfBytes({12, 8}));
    EXPECT_EQ(DetectFile(dir + "a.dbf").FormatName, "DBLOG");
    // One length differs by one here, and below the two right lengths are followed by a third
    // field. Either must prevent the match.
    WriteFile(dir + "a.dbf", DbfBytes({12, 9}));
    EXPECT_EQ(DetectFile(dir + "a.dbf").FormatName, "");
    WriteFile(dir + "a.dbf", DbfBytes({12, 8, 1}));
    EXPECT_EQ(DetectFile(dir + "a.dbf").FormatName, "");
}

TEST_F(TDetectTest, ExtensionsAndBuiltInNames) {
    for (const char* ext : {"DAT", "dbf", "Lgf", "CSV", "DA1", "adi", "QDT"})
        EXPECT_TRUE(IsLogbookFileExtension(ext)) << ext;
    for (const char* ext : {"TXT", "", "ADIF", "EXE"})
        EXPECT_FALSE(IsLogbookFileExtension(ext)) << ext;
    // The second argument narrows the check to DBF files, so DAT passes without it and fails with
    // it.
    EXPECT_TRUE(IsLogbookFileExtension("dbf", true));
    EXPECT_FALSE(IsLogbookFileExtension("DAT", true));
    EXPECT_TRUE(IsBuiltInLogFormat("SWISSLOG (DOS)"));
    EXPECT_TRUE(IsBuiltInLogFormat("CT 9.31"));
    // Unlike extensions, built-in format names are compared with regard to case.
    EXPECT_FALSE(IsBuiltInLogFormat("adif"));
    EXPECT_FALSE(IsBuiltInLogFormat("SWISSLOG2 (DOS)"));
}

TEST_F(TDetectTest, DriveSearchDescendsReportsEveryHitAndStopsOnTheFlag) {
    const std::string root = MakeDir("drive");
    MakeDir("drive/a");
    MakeDir("drive/a/b");
    MakeDir("drive/c");
    // The files are empty, so these hits can come from the file name alone.
    WriteFile(root + "x.adi", "");
    WriteFile(root + "a/b/y.ADI", "");
    WriteFile(root + "c/z.adi", "");
    WriteFile(root + "c/z.txt", "");
    // A link back to the top must not be followed, nor a link to a file reported twice.
    ASSERT_EQ(::symlink(root.c_str(), (root + "a/loop").c_str()), 0);
    TLogbookSearch search;
    search.DriveRoot = root;
    search.FormatName = "ADIF";
    std::vector<std::string> hits;
    std::vector<std::string> directories;
    search.OnDriveHit = [&hits](const std::string& hit) { hits.push_back(hit); };
    search.OnDriveDirectory = [&directories](const std::string& d) { directories.push_back(d); };
    DetectLogbookFormat(search);
    // Hits from the subdirectories come before the root's own x.adi.
    EXPECT_EQ(hits, (std::vector<std::string>{"ADIF:" + root + "a/b/y.ADI", "ADIF:" + root + "c/z.adi",
                                              "ADIF:" + root + "x.adi"}));
    EXPECT_EQ(search.FormatName, "ADIF");
    EXPECT_EQ(search.ResultCode, 1);
    // A drive search passes its hits on one at a time and does not collect them in the list.
    EXPECT_TRUE(search.HitList.empty());
    EXPECT_NE(std::find(directories.begin(), directories.end(), root + "a/b/"), directories.end());

    // Stopped at the first hit: the files after it are not tested.
    TLogbookSearch stopped;
    stopped.DriveRoot = root;
    stopped.FormatName = "ADIF";
    hits.clear();
    // The flag is set from inside the running search, so the lambda must hold the search object by
    // reference; a copy would never stop it.
    stopped.OnDriveHit = [&hits, &stopped](const std::string& hit) {
        hits.push_back(hit);
        stopped.StopFlag = true;
    };
    DetectLogbookFormat(stopped);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(TDetectTest, DriveSearchHasADepthCapAndReportsNothingFoundAsCodeThree) {
    std::string path = "deep";
    MakeDir(path);
    // Places the file 40 levels below the start, deeper than the search may go. A cap raised to
    // reach that level would make this test fail.
    for (int i = 0; i < 40; ++i) {
        path += "/d";
        MakeDir(path);
    }
    WriteFile(Dir.File(path) + "/far.adi", "");
    TLogbookSearch search;
    search.DriveRoot = Dir.File("deep");
    search.FormatName = "ADIF";
    int hits = 0;
    search.OnDriveHit = [&hits](const std::string&) { ++hits; };
    DetectLogbookFormat(search);
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(search.ResultCode, 3);
    // In a drive search FormatName is the format asked for, so it stays even when nothing is
    // found, whereas a directory scan clears it.
    EXPECT_EQ(search.FormatName, "ADIF");
}

TEST_F(TDetectTest, StoredPositionsOutsideTheRecordAreLeftOut) {
    TImportFormatRec format{};
    format.CallPosition = 3;
    format.ModePosition = 53;
    format.FrequencyPosition = -1;
    format.BandPosition = 52;
    format.BytePositions[0] = 7;    // QSL received
    format.BytePositions[51] = 200; // call note, damaged
    const auto positions = ImportFormatPositions(format);
    // Each pair is a field number and its position. Positions count from 1 to 52, so 52 is kept
    // while 53, -1 and 200 are dropped, as are the members left at 0.
    EXPECT_EQ(positions, (std::vector<std::pair<uint8_t, int32_t>>{{2, 3}, {17, 52}, {12, 7}}));
}

namespace {

struct TFakeBar final : TProgressBarControl {
    void SetMin(int32_t) override {}
    void SetMax(int32_t value) override { Max = value; }
    void SetPosition(int32_t value) override { Position = value; }
    void SetVisible(bool visible) override { Visible = visible; }
    // -1 is a value the scan would not set, so a setter that was not called shows up in the
    // expectations.
    int32_t Max = -1;
    int32_t Position = -1;
    bool Visible = false;
};
struct TFakeLabel final : TProgressLabelControl {
    void SetCaption(const std::string& caption) override { Captions.push_back(caption); }
    void SetVisible(bool visible) override { Visible = visible; }
    void Repaint() override {}
    std::vector<std::string> Captions;
    bool Visible = false;
};
// These are globals because the hooks below are lambdas without captures and could not reach local
// objects.
TFakeBar FakeBar;
TFakeLabel FakeLabel;

} // namespace

TEST_F(TDetectTest, ADirectoryScanShowsItsProgressAndHidesItAtTheEnd) {
    const std::string dir = MakeDir("progress");
    for (const char* name : {"a.txt", "b.dat", "c.csv"})
        WriteFile(dir + name, "x\n");
    // Starts from fresh state, since the objects outlive a single test.
    FakeBar = TFakeBar();
    FakeLabel = TFakeLabel();
    GetProgressBar = [] { return static_cast<TProgressBarControl*>(&FakeBar); };
    GetProgressLabel = [] { return static_cast<TProgressLabelControl*>(&FakeLabel); };
    DetectDirectory(dir);
    // Takes the hooks out again so that later tests do not report to these objects.
    GetProgressBar = nullptr;
    GetProgressLabel = nullptr;
    // The four initial formats times three files make 12 steps; a.txt is counted too, although its
    // extension is not that of a logbook.
    EXPECT_EQ(FakeBar.Max, 4 * 3); // formats x files
    EXPECT_EQ(FakeBar.Position, 4 * 3);
    EXPECT_FALSE(FakeBar.Visible);
    EXPECT_EQ(FakeLabel.Captions, (std::vector<std::string>{"Suche Logbuch...", ""}));
    EXPECT_FALSE(FakeLabel.Visible);
}
