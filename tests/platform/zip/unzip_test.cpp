/*
 * Packs small archives with libzip, extracts them into a staging folder under a name filter and a
 * size limit, and checks both the result and what is left on disk. The rule under test is all or
 * nothing: a refused archive leaves no file in the staging folder. Archive and staging folder lie
 * side by side in one temporary directory, so a file that escaped from staging would show up
 * there.
 */
#include "platform/zip/unzip.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct TZipEntry {
    std::string Name;
    std::string Data;
    uint32_t Mode = 0; // Unix mode for the external attributes; 0 = none recorded
};

// An ASSERT in here returns from this function only; the calling test records the failure and goes
// on. ZIP_TRUNCATE lets the same path be reused for the next case.
void MakeZip(const std::string& path, const std::vector<TZipEntry>& entries) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const TZipEntry& entry : entries) {
        // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
        // zip_close, so the entries must stay alive until then.
        zip_source_t* source = zip_source_buffer(zip, entry.Data.data(), entry.Data.size(), 0);
        const zip_int64_t index = zip_file_add(zip, entry.Name.c_str(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << entry.Name;
        // The Unix mode sits in the upper 16 bits of the external attributes, which is how 0120777
        // makes an entry a link.
        if (entry.Mode != 0)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             entry.Mode << 16);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A missing folder counts as 0, so the tests accept both an absent and an empty staging folder.
// Subfolders count as one entry each.
size_t FilesIn(const std::string& dir) {
    std::error_code error;
    if (!std::filesystem::exists(dir, error)) return 0;
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// Both spellings of a.dat are accepted, so the case with one name twice is not refused by this
// filter.
bool AcceptDat(const std::string& name) {
    return name == "QV3DOKUP.DAT" || name == "QV3DOKUP.IX" || name == "a.dat" || name == "A.DAT";
}

class TUnzipTest : public ::testing::Test {
protected:
    TTempDir Dir;
    // Built from Dir, which therefore has to be declared first.
    std::string Archive = Dir.File("u.zip");
    std::string Staging = Dir.File("staging");
};

TEST_F(TUnzipTest, ExpectedPlainFilesGoIntoTheStagingFolder) {
    // The second entry is empty and has no recorded mode; neither is a reason to refuse it.
    MakeZip(Archive, {{"QV3DOKUP.DAT", "records", 0100644}, {"QV3DOKUP.IX", "", 0}});
    const TUnzipResult result = ExtractToStaging(Archive, Staging, AcceptDat, 1000);
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Files, (std::vector<std::string>{"QV3DOKUP.DAT", "QV3DOKUP.IX"}));
    EXPECT_EQ(ReadAll(Staging + "/QV3DOKUP.DAT"), "records");
    EXPECT_EQ(FilesIn(Staging), 2u);
}

TEST_F(TUnzipTest, AnyRefusedEntryLeavesNothingBehind) {
    const TZipEntry good{"QV3DOKUP.DAT", "records", 0};
    // The faulty entry follows one that would pass on its own, so the good file must not remain
    // either. The long entry has 1001 bytes against a limit of 1000.
    const std::vector<std::vector<TZipEntry>> cases = {
        {good, {"../QV3DOKUP.IX", "x", 0}},
        {good, {"/etc/QV3DOKUP.IX", "x", 0}},
        {good, {"sub/QV3DOKUP.IX", "x", 0}},
        {good, {"sub\\QV3DOKUP.IX", "x", 0}},
        {good, {"C:QV3DOKUP.IX", "x", 0}},
        {good, {"..", "x", 0}},
        {good, {"QV3DOKUP.IX", "/etc/passwd", 0120777}}, // a link
        {good, {"QV3DOKUP.IX", "", 0040755}},            // a folder
        {good, {"other.exe", "x", 0}},                   // not the component's
        {good, {"QV3DOKUP.IX", std::string(1001, 'x'), 0}},
        {{"a.dat", "1", 0}, {"A.DAT", "2", 0}}, // one name twice
    };
    // The staging folder is not cleared between cases; each refusal has to leave it empty for the
    // next.
    for (size_t i = 0; i < cases.size(); ++i) {
        MakeZip(Archive, cases[i]);
        const TUnzipResult result = ExtractToStaging(Archive, Staging, AcceptDat, 1000);
        EXPECT_FALSE(result.Ok) << "case " << i;
        EXPECT_TRUE(result.Files.empty()) << "case " << i;
        EXPECT_EQ(FilesIn(Staging), 0u) << "case " << i;
    }
    // This is where "../QV3DOKUP.IX" would have landed.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("QV3DOKUP.IX")));
}

TEST_F(TUnzipTest, ABrokenOrMissingArchiveIsRefused) {
    // No archive has been written yet, so this is the missing file.
    EXPECT_FALSE(ExtractToStaging(Archive, Staging, AcceptDat, 1000).Ok);
    std::ofstream(Archive, std::ios::binary) << "PK\x03\x04 not really a zip";
    EXPECT_FALSE(ExtractToStaging(Archive, Staging, AcceptDat, 1000).Ok);
    EXPECT_EQ(FilesIn(Staging), 0u);
}

TEST_F(TUnzipTest, DamagedArchivesEndInAResultAndStayInTheStagingFolder) {
    MakeZip(Archive, {{"QV3DOKUP.DAT", std::string(3000, 'd'), 0}, {"QV3DOKUP.IX", "index", 0}});
    const std::string valid = ReadAll(Archive);
    uint32_t seed = 12345;
    // A fixed seed gives the same damage on every run, so a failing round number can be repeated.
    // The shift drops the low bits, which repeat quickly in such a generator.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = valid;
        const int changes = 1 + static_cast<int>(next() % 4);
        for (int i = 0; i < changes; ++i)
            bytes[next() % bytes.size()] = static_cast<char>(next() & 0xFF);
        std::ofstream(Archive, std::ios::binary | std::ios::trunc) << bytes;
        // The undamaged contents are 3005 bytes, so the limit of 4000 does not refuse them by
        // itself.
        const TUnzipResult result = ExtractToStaging(Archive, Staging, AcceptDat, 4000);
        // A changed byte need not make the archive unreadable, so success is allowed; only a
        // refusal must leave nothing.
        if (!result.Ok) {
            EXPECT_EQ(FilesIn(Staging), 0u) << round;
        }
        // A successful round leaves files, which must not count against the next one.
        std::filesystem::remove_all(Staging);
    }
    EXPECT_EQ(FilesIn(Dir.Path()), 1u); // only the archive
}

TEST(TPlainFileNames, Cases) {
    for (const char* name : {"QV3DOK.DAT", "a", "hilfe.htm", "x..y"})
        EXPECT_TRUE(IsPlainFileName(name)) << name;
    // Dots inside a name are fine, as in "x..y", but the names "." and "..", separators, a drive
    // colon and a line break are refused.
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "/a", "c:a", "a\nb"})
        EXPECT_FALSE(IsPlainFileName(name)) << name;
}

} // namespace
