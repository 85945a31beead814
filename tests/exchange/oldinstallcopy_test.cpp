// Copy of an older installation's data files: which files are taken and under which names, the
// messages of files that cannot be read, and the files this system keeps itself, which are only
// replaced after a question, with an ".ALT" copy and a rebuilt index.
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/dbfile.h"
#include "exchange/oldinstallcopy.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Tests the take-over of data files from another directory on two levels. The TEST cases call the
// naming functions directly and touch no files. The TEST_F cases put files into a temporary Source
// directory, run the real copy into the fixture's Dir, and then check the returned tally, the
// bytes that arrived and the message texts kept by Responder. Contest files are made by the engine
// itself, with the global DataDirectory pointed at Source for that time. A box that a copy will
// show needs its answer queued before the call.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a missing target shows up as a
    // failed comparison and not as an exception.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. Binary mode keeps the bytes from being translated on the way,
// and an empty string gives a file of length 0, which serves as the unreadable file below.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class OldInstallCopyTest : public TEngineTest {
protected:
    // Plays the older installation. Dir, from the base fixture, is the data directory that the
    // copy writes to.
    TTempDir Source;

    // A contest header file of `records` records, made in the source directory under the earlier
    // product's name.
    void MakeContestHeaders(int records, const std::string& baseName) {
        // The engine creates and opens its files in this global directory, so the old value is
        // kept and put back once the file is closed.
        const std::string dataDir = DataDirectory;
        DataDirectory = Source.Path();
        // Source holds no such file yet, so the open creates an empty pair, QVKK.DAT and QVKK.IX.
        ASSERT_TRUE(OpenContestHeaderFile());
        for (int i = 0; i < records; ++i) {
            ContestHeaderFile->ClearRecord();
            // The letter differs from record to record: three records carry A, B and C.
            ContestHeaderBuffer[10] = static_cast<uint8_t>('A' + i);
            ContestHeaderFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
        // The engine must let go of the file before it is renamed by its path and before a test
        // opens the file of the same name in Dir.
        CloseContestHeaderFile();
        DataDirectory = dataDir;
        // Data and index move together. With "ZLX30016" the pair gets the names that
        // ZalixTargetName turns back into QVKK.DAT and QVKK.IX.
        std::filesystem::rename(Source.File("QVKK.DAT"), Source.File(baseName + ".DAT"));
        std::filesystem::rename(Source.File("QVKK.IX"), Source.File(baseName + ".IX"));
    }

    // A contest log of `records` QSOs, made in the source directory under the earlier product's name.
    void MakeContestLog(int records, const std::string& baseName) {
        const std::string dataDir = DataDirectory;
        DataDirectory = Source.Path();
        // The number becomes four digits in the file name: 7 gives QVLK0007.
        ASSERT_TRUE(OpenContestQsoFile(7));
        for (int i = 0; i < records; ++i) {
            ContestLogFile->ClearRecord();
            ContestLogBuffer[10] = static_cast<uint8_t>('A' + i);
            ContestLogFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
        CloseContestQsoFile();
        DataDirectory = dataDir;
        // The extensions are lower case here, so with "zlxk0007" the whole name is, and the copy
        // has to match it without regard to case.
        std::filesystem::rename(Source.File("QVLK0007.DAT"), Source.File(baseName + ".dat"));
        std::filesystem::rename(Source.File("QVLK0007.IX"), Source.File(baseName + ".ix"));
    }

    int32_t ContestHeaderCount() {
        // -1 keeps a file that will not open apart from one that opens with 0 records.
        if (!OpenContestHeaderFile()) return -1;
        const int32_t count = ContestHeaderFile->RecordCount();
        CloseContestHeaderFile();
        return count;
    }
};

TEST(OldInstallNames, EarlierProductTargets) {
    // An empty Target means the file stays behind. Names match in either case and come back in
    // capitals: zlxk1234.dat gives QVLK1234.DAT. A flag can decide alone: ZLXDOK.DAT gives an
    // empty name until Dok is set, and ZLX23015.DAT waits for Member in the same way.
    struct TCase {
        const char* Source;
        bool Iota, Dok, Member;
        const char* Target;
    } cases[] = {
        {"zlxk1234.dat", false, false, false, "QVLK1234.DAT"},
        {"ZLXK1234.IX", false, false, false, "QVLK1234.IX"},
        {"ZLX30016.DAT", false, false, false, "QVKK.DAT"},
        {"ZLXCBUCH.IX", false, false, false, "QVCBUCH.IX"},
        {"ZLXQSLON.DAT", false, false, false, "QVQSLO.DAT"},
        {"ZLX98EE3.DAT", false, false, false, "QVPREFEE.DAT"},
        {"ZLXDOK.DAT", false, false, false, ""},
        {"ZLXDOK.DAT", false, true, false, "QVDOK.DAT"},
        {"ZLXIOTA.IX", true, false, false, "QVIOTA.IX"},
        {"ZLX23015.DAT", false, false, false, ""},
        {"ZLX23015.DAT", false, false, true, "QVCALL.DAT"},
        {"ZLXCALL2.IX", false, false, true, "QVCALL2.IX"},
        {"ZLX23002.DAT", false, false, false, "ZLX23002.DAT"},
        {"lb990003.dat", false, false, false, "LB990003.DAT"},
        // Passes the filter, but is not exactly the prefix: keeps its own name.
        {"ZLXDXCI2.DAT", false, false, false, "ZLXDXCI2.DAT"},
        {"ZLXIN.DAT", false, false, false, "QVIN.DAT"},
        {"ZLX23002.BAK", false, false, false, ""},
        {"ZALIX.EXE", false, false, false, ""},
        {"README.TXT", false, false, false, ""},
    };
    // The source name is printed because a failure reports the same code position for each row.
    for (const TCase& c : cases)
        EXPECT_EQ(ZalixTargetName(c.Source, c.Iota, c.Dok, c.Member), c.Target) << c.Source;
}

// Files of this version keep their names, put into capitals, so the six flags decide just between
// the name and an empty string.
TEST(OldInstallNames, PreviousVersionTargets) {
    EXPECT_EQ(Version2TargetName("QVDOK.DAT", false, false, false, false, false, false), "");
    EXPECT_EQ(Version2TargetName("QVDOK.DAT", false, false, false, false, true, false), "QVDOK.DAT");
    EXPECT_EQ(Version2TargetName("qvlnote.ix", false, false, false, false, false, false), "QVLNOTE.IX");
    // Five flags are set and the file is still refused. The one left clear is the second, which
    // alone lets QVSETUP2.DAT through in the next check.
    EXPECT_EQ(Version2TargetName("QVSETUP.DAT", true, false, true, true, true, true), "");
    EXPECT_EQ(Version2TargetName("QVSETUP2.DAT", false, true, false, false, false, false), "QVSETUP2.DAT");
    EXPECT_EQ(Version2TargetName("QVLK0001.DAT", true, false, false, false, false, false), "QVLK0001.DAT");
    // The reverse of the check above: with the first flag clear, the other five together do not
    // let a QVLK file through.
    EXPECT_EQ(Version2TargetName("QVLK0001.DAT", false, true, true, true, true, true), "");
    EXPECT_EQ(Version2TargetName("DXCC0003.DAT", false, false, false, false, false, false), "DXCC0003.DAT");
    EXPECT_EQ(Version2TargetName("QVPRO.TXT", false, false, false, false, false, false), "");
}

// Checks the edges of the name match. QVIN and QVKK count, with .DAT and .IX alike and in lower
// case too, while QVINFO and QVKZ merely begin like them and do not.
TEST(OldInstallNames, GuardedFiles) {
    for (const char* name : {"QVDXCI.DAT", "QVIH.IX", "QVIN.DAT", "QVKK.DAT", "QVLK0012.DAT", "qvlk0001.ix"})
        EXPECT_TRUE(IsGuardedTakeOverFile(name)) << name;
    for (const char* name : {"QVINFO.DAT", "QVKZ.DAT", "QVCBUCH.DAT", "QVIOTA.DAT"})
        EXPECT_FALSE(IsGuardedTakeOverFile(name)) << name;
}

TEST_F(OldInstallCopyTest, CopiesUnderTheSystemsNamesAndReportsEmptyFiles) {
    // 70000 bytes are more than 16 bits can count (65535), so a length cut to 16 bits would show
    // in the comparison below.
    WriteAll(Source.File("zlxccl.dat"), std::string(70000, 'k'));
    WriteAll(Source.File("ZLXCNOTE.DAT"), "notes");
    WriteAll(Source.File("ZLXLNOTE.DAT"), "");
    // No data file, so it enters neither counter: four files lie in Source, two are copied and one
    // fails.
    WriteAll(Source.File("ZALIX.EXE"), "program");
    // Answers the one box of this run, the message about the empty file.
    Responder.AnswerButton("OK");
    TFileCopyTally tally = CopyZalixFiles(Source.Path(), false, false, false);
    EXPECT_EQ(tally.Copied, 2);
    EXPECT_EQ(tally.Failed, 1);
    EXPECT_EQ(ReadAll(Dir.File("QVCCL.DAT")), std::string(70000, 'k'));
    EXPECT_EQ(ReadAll(Dir.File("QVCNOTE.DAT")), "notes");
    // A file that failed must not leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("QVLNOTE.DAT")));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("ZALIX.EXE")));
    ASSERT_EQ(Responder.Texts().size(), 1u);
    // The literal is split after \xD6 because a hex escape takes in all hex digits that follow,
    // here the "ff" of the next part. The path appears as it was found in Source, not as the
    // target name.
    EXPECT_EQ(Responder.Texts()[0], " Fehler beim \xD6"
                                    "ffnen von "
                                    "\r" +
                                        Source.File("ZLXLNOTE.DAT"));
}

TEST_F(OldInstallCopyTest, TheDataDirectoryAsSourceCopiesNothing) {
    WriteAll(Dir.File("ZLXCNOTE.DAT"), "notes");
    // The data directory in two spellings, then a source of blanks. Path() ends with a separator,
    // so adding "." still names the same directory, and comparing the plain strings would miss
    // that and copy the directory onto itself.
    for (const std::string& source : {Dir.Path(), Dir.Path() + ".", std::string("   ")}) {
        TFileCopyTally tally = CopyZalixFiles(source, true, true, true);
        EXPECT_EQ(tally.Copied + tally.Failed, 0) << source;
    }
    EXPECT_FALSE(std::filesystem::exists(Dir.File("QVCNOTE.DAT")));
}

TEST_F(OldInstallCopyTest, ClosesAndReopensTheDataFilesAroundTheCopy) {
    // Static, so that the hooks can reach the list without a capture. It outlives the test for the
    // same reason and has to be emptied first.
    static std::vector<std::string> calls;
    calls.clear();
    CloseDataFilesHook = [] { calls.push_back("close"); };
    OpenDataFilesHook = [] { calls.push_back("open"); };
    WriteAll(Source.File("QVCNOTE.DAT"), "n");
    CopyVersion2Files(Source.Path(), true, true, true, true, true, true);
    // The hooks are global and would otherwise be called by the copies of later tests.
    CloseDataFilesHook = nullptr;
    OpenDataFilesHook = nullptr;
    // One close and then one open for the whole run: the engine may not hold a file while it is
    // being replaced.
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "open"}));
    EXPECT_EQ(ReadAll(Dir.File("QVCNOTE.DAT")), "n");
}

TEST_F(OldInstallCopyTest, AnOwnFileIsReplacedOnlyAfterTheQuestionAndKeptAsAlt) {
    MakeContestHeaders(3, "ZLX30016");
    // The file already present gets one record against three in Source, so a count of 1 or 3 tells
    // later which of the two is in place.
    ASSERT_TRUE(OpenContestHeaderFile());
    ContestHeaderFile->ClearRecord();
    ContestHeaderFile->AddRecord();
    CloseContestHeaderFile();
    // Taken after the close. The same bytes must still be there after "Nein" and must be in the
    // .ALT copy after "Ja".
    const std::string present = ReadAll(Dir.File("QVKK.DAT"));

    Responder.AnswerButton("&Nein");
    TFileCopyTally tally = CopyZalixFiles(Source.Path(), false, false, false);
    // Data file and index both lie in Source, yet the tally shows 1, so the pair counts once. A
    // refusal has its own counter and is not a failure.
    EXPECT_EQ(tally.Skipped, 1);
    EXPECT_EQ(ReadAll(Dir.File("QVKK.DAT")), present);
    EXPECT_EQ(ContestHeaderCount(), 1);

    Responder.AnswerButton("&Ja");
    tally = CopyZalixFiles(Source.Path(), false, false, false);
    EXPECT_EQ(tally.Copied, 1);
    EXPECT_EQ(tally.Failed, 0);
    EXPECT_EQ(ReadAll(Dir.File("QVKK.DAT.ALT")), present);
    EXPECT_TRUE(std::filesystem::exists(Dir.File("QVKK.IX.ALT")));
    // The index is our own, rebuilt from the copied records.
    EXPECT_EQ(ContestHeaderCount(), 3);
    const std::vector<std::string> texts = Responder.Texts();
    // One question for each of the two runs, and no second one for the index.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("QVKK.DAT"), std::string::npos);
    EXPECT_NE(texts[0].find("QVKK.DAT.ALT"), std::string::npos);
}

TEST_F(OldInstallCopyTest, AnOwnFileNotYetPresentIsCopiedWithoutAQuestion) {
    MakeContestLog(2, "zlxk0007");
    // No answer is queued, since no QVLK0007 exists in Dir and so no question is due.
    TFileCopyTally tally = CopyZalixFiles(Source.Path(), false, false, false);
    EXPECT_EQ(tally.Copied, 1);
    EXPECT_TRUE(std::filesystem::exists(Dir.File("QVLK0007.DAT")));
    ASSERT_TRUE(OpenContestQsoFile(7));
    // Counting through the engine shows that the copied data can be opened here with a fitting
    // index, not merely that the file exists.
    EXPECT_EQ(ContestLogFile->RecordCount(), 2);
    CloseContestQsoFile();
}

} // namespace
