// A file written whole: the scratch files that a killed run left are removed at the next start, or
// when the same file is written again, and only those: a file that merely ends in "~" stays.
#include "platform/os/oswholefile.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WholeFileScratchTest : public ::testing::Test {
protected:
    void TearDown() override { TWholeFile::KeepScratchListIn(std::string()); }
    TTempDir Data, Folder;
    std::string List() { return Data.File("QVARBEIT.RUN"); }
};

// A run that is killed while it writes leaves its scratch file and its line in the list: the process
// that wrote both is gone when the list is read again.
TEST_F(WholeFileScratchTest, AKilledRunsScratchFileGoesAtTheNextStartAndNothingElse) {
    TWholeFile::KeepScratchListIn(List());
    {
        TWholeFile file;
        ASSERT_TRUE(file.Create(Folder.File("log.adi")));
        ASSERT_TRUE(file.Append("half an export"));
        EXPECT_TRUE(ReadText(List()).find(Folder.File("log.adi~")) != std::string::npos)
            << "the scratch file is listed before it is written";
        // The kill: the file object never ends its work.
        const std::string kept = ReadText(List());
        TWholeFile::KeepScratchListIn(std::string());
        file.Discard();
        WriteText(Folder.File("log.adi~"), "half an export");
        WriteText(List(), kept);
    }
    WriteText(Folder.File("log.ad~"), "a restore's kept file");
    WriteText(Folder.File("other.adi~"), "an editor's copy");
    WriteText(Folder.File("log.adi"), "the earlier export");

    TWholeFile::KeepScratchListIn(List());
    TWholeFile::RemoveDeadScratchFiles();
    EXPECT_FALSE(std::filesystem::exists(Folder.File("log.adi~")));
    EXPECT_FALSE(std::filesystem::exists(List())) << "nothing left to list";
    EXPECT_EQ(ReadText(Folder.File("log.ad~")), "a restore's kept file");
    EXPECT_EQ(ReadText(Folder.File("other.adi~")), "an editor's copy");
    EXPECT_EQ(ReadText(Folder.File("log.adi")), "the earlier export");

    // A whole write lists nothing afterwards either.
    TWholeFile file;
    ASSERT_TRUE(file.Create(Folder.File("log.adi")));
    ASSERT_TRUE(file.Append("new"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadText(Folder.File("log.adi")), "new");
    EXPECT_FALSE(std::filesystem::exists(List()));
}

// The stick of the killed export is not plugged in at the start: its scratch file goes when the same
// file is written again, and a scratch name another file took (an editor's "name~") is left alone.
TEST_F(WholeFileScratchTest, AScratchFileOutOfReachAtTheStartGoesWhenItsFileIsWrittenAgain) {
    const std::string stick = Folder.Path() + "stick/";
    WriteText(List(), "+" + stick + "log.adi~1\n+" + Folder.File("gone.adi~") + "\n-" +
                          Folder.File("gone.adi~") + "\n+" + Folder.File("cut"));
    TWholeFile::KeepScratchListIn(List());
    TWholeFile::RemoveDeadScratchFiles();
    EXPECT_EQ(ReadText(List()), "+" + stick + "log.adi~1\n") << "only the file out of reach stays listed";

    std::filesystem::create_directory(stick);
    WriteText(stick + "log.adi~", "an editor's copy");
    WriteText(stick + "log.adi~1", "half an export");
    TWholeFile file;
    ASSERT_TRUE(file.Create(stick + "log.adi"));
    EXPECT_FALSE(std::filesystem::exists(stick + "log.adi~1") &&
                 ReadText(stick + "log.adi~1") == "half an export");
    ASSERT_TRUE(file.Append("whole"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadText(stick + "log.adi"), "whole");
    EXPECT_EQ(ReadText(stick + "log.adi~"), "an editor's copy");
    EXPECT_FALSE(std::filesystem::exists(stick + "log.adi~1"));
    EXPECT_FALSE(std::filesystem::exists(List()));
}

} // namespace
