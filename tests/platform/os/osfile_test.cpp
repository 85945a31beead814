/*
 * Runs the file, clock and random routines against real files in temporary directories. Routines
 * that fail return false and leave a Windows error number in OsLastError, so the tests read that
 * number straight after the call it belongs to. Handles are passed back through a reference and
 * stay open, with their share lock, until OsCloseFile. The fault hook and the clock override are
 * state shared by the whole process, so a test that sets one also resets it.
 */
#include "platform/os/osclock.h"
#include "platform/os/osfile.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before the caller goes on.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TErrorCase {
    const char* Name;
    uint32_t Expected;
};

TEST(OsFileErrors, MapsFailuresToWindowsNumbers) {
    TTempDir dir;
    WriteText(dir.File("here.dat"), "x");
    WriteText(dir.File("other.dat"), "y");
    int32_t held = -1;
    // Stays open for writing through the whole table: the second open and the copy of here.dat
    // fail only because this handle is held.
    ASSERT_TRUE(OsOpenFile(dir.File("here.dat"), false, held));

    int32_t h = -1;
    // The calls are stored as lambdas and run in the loop below, so each error number is read
    // before the next call can replace it.
    struct TCase {
        const char* What;
        std::function<bool()> Call;
        uint32_t Expected;
    } cases[] = {
        {"missing file", [&] { return OsOpenFile(dir.File("absent.dat"), false, h); }, OsErrFileNotFound},
        {"missing directory", [&] { return OsOpenFile(dir.File("nodir/absent.dat"), false, h); },
         OsErrPathNotFound},
        {"second exclusive open", [&] { return OsOpenFile(dir.File("here.dat"), true, h); },
         OsErrSharingViolation},
        {"create in missing directory", [&] { return OsCreateFile(dir.File("nodir/new.dat"), h); },
         OsErrPathNotFound},
        {"delete missing file", [&] { return OsDeleteFile(dir.File("absent.dat")); }, OsErrFileNotFound},
        {"delete in missing directory", [&] { return OsDeleteFile(dir.File("nodir/x.dat")); },
         OsErrPathNotFound},
        {"rename onto existing file", [&] { return OsRenameFile(dir.File("other.dat"), dir.File("here.dat")); },
         OsErrAlreadyExists},
        {"rename missing source", [&] { return OsRenameFile(dir.File("absent.dat"), dir.File("new.dat")); },
         OsErrFileNotFound},
        {"copy onto existing file", [&] { return OsCopyFile(dir.File("other.dat"), dir.File("here.dat")); },
         OsErrFileExists},
        {"copy of a file held open", [&] { return OsCopyFile(dir.File("here.dat"), dir.File("copy.dat")); },
         OsErrSharingViolation},
        {"open a directory", [&] { return OsOpenFile(dir.Path(), true, h); }, OsErrAccessDenied},
        {"close invalid handle", [&] { return OsCloseFile(-1); }, OsErrInvalidHandle},
        {"path beyond the limit", [&] { return OsOpenFile(dir.File(std::string(5000, 'a')), true, h); },
         OsErrPathNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.Call()) << c.What;
        EXPECT_EQ(OsLastError(), c.Expected) << c.What;
    }
    // The refused open, rename and copy must not have altered the held file.
    EXPECT_EQ(ReadText(dir.File("here.dat")), "x");
    EXPECT_TRUE(OsCloseFile(held));
}

TEST(OsFileErrors, EachFailureLeavesItsOwnNumber) {
    TTempDir dir;
    WriteText(dir.File("a.dat"), "1");
    WriteText(dir.File("b.dat"), "2");
    int32_t h = -1;
    // Only the directory part differs: a missing file in an existing directory has another number
    // than a missing directory.
    const TErrorCase cases[] = {{"absent.dat", OsErrFileNotFound}, {"none/absent.dat", OsErrPathNotFound}};
    for (const auto& c : cases) {
        EXPECT_FALSE(OsOpenFile(dir.File(c.Name), false, h)) << c.Name;
        EXPECT_EQ(OsLastError(), c.Expected) << c.Name;
    }
    ASSERT_TRUE(OsOpenFile(dir.File("a.dat"), false, h));
    int32_t second = -1;
    EXPECT_FALSE(OsOpenFile(dir.File("a.dat"), false, second));
    EXPECT_EQ(OsLastError(), OsErrSharingViolation);
    // Creating empties an existing file, so the sharing check has to come before the truncation;
    // the content check at the end relies on that.
    EXPECT_FALSE(OsCreateFile(dir.File("a.dat"), second));
    EXPECT_EQ(OsLastError(), OsErrSharingViolation);
    EXPECT_FALSE(OsRenameFile(dir.File("b.dat"), dir.File("a.dat")));
    EXPECT_EQ(OsLastError(), OsErrAlreadyExists);
    EXPECT_TRUE(OsCloseFile(h));
    // The refused create left the held file as it was.
    EXPECT_EQ(ReadText(dir.File("a.dat")), "1");
    EXPECT_EQ(ReadText(dir.File("b.dat")), "2");
}

TEST(OsFile, ReadWriteSizeTruncateFlush) {
    TTempDir dir;
    int32_t h = -1;
    ASSERT_TRUE(OsCreateFile(dir.File("f.dat"), h));
    uint32_t done = 0;
    // Writing at offset 10 of an empty file leaves a gap before the data, so the size becomes 10 +
    // 5 = 15.
    ASSERT_TRUE(OsWriteAt(h, 10, "hello", 5, done));
    EXPECT_EQ(done, 5u);
    int64_t size = 0;
    ASSERT_TRUE(OsFileSize(h, size));
    EXPECT_EQ(size, 15);
    char buf[32] = {};
    // From offset 8 only 15 - 8 = 7 of the 20 bytes exist: two from the gap, then "hello" at buf +
    // 2. A short read still counts as success.
    ASSERT_TRUE(OsReadAt(h, 8, buf, 20, done));
    EXPECT_EQ(done, 7u); // short at the end of the file
    EXPECT_EQ(std::string(buf + 2, 5), "hello");
    // A negative offset is refused with an error number of its own.
    EXPECT_FALSE(OsReadAt(h, -1, buf, 1, done));
    EXPECT_EQ(OsLastError(), OsErrNegativeSeek);
    // Cuts the file inside "hello", keeping only "he".
    ASSERT_TRUE(OsTruncateFile(h, 12));
    ASSERT_TRUE(OsFileSize(h, size));
    EXPECT_EQ(size, 12);
    EXPECT_TRUE(OsFlushFile(h));
    EXPECT_TRUE(OsCloseFile(h));
    // Create empties an existing file.
    ASSERT_TRUE(OsCreateFile(dir.File("f.dat"), h));
    ASSERT_TRUE(OsFileSize(h, size));
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(OsCloseFile(h));
}

TEST(OsFile, ReadOnlyOpenRefusesWrites) {
    TTempDir dir;
    WriteText(dir.File("r.dat"), "abc");
    int32_t h = -1;
    ASSERT_TRUE(OsOpenFile(dir.File("r.dat"), true, h));
    uint32_t done = 0;
    // The open itself succeeds; the write is what fails, and with the invalid handle number rather
    // than access denied.
    EXPECT_FALSE(OsWriteAt(h, 0, "x", 1, done));
    EXPECT_EQ(OsLastError(), OsErrInvalidHandle);
    EXPECT_TRUE(OsCloseFile(h));
}

TEST(OsFile, NamesResolveWhateverTheirCase) {
    TTempDir dir;
    mkdir(dir.File("Sub").c_str(), 0755);
    WriteText(dir.File("Sub/QvSetup.Dat"), "data");
    // The directory and the file name are both matched without regard to case, and the result
    // carries the spelling found on disk.
    EXPECT_EQ(OsResolveFileName(dir.File("SUB/QVSETUP.DAT")), dir.File("Sub/QvSetup.Dat"));
    // When the file is not found the name comes back exactly as given, even though the directory
    // exists as "Sub".
    EXPECT_EQ(OsResolveFileName(dir.File("sub/missing.dat")), dir.File("sub/missing.dat"));
    EXPECT_TRUE(OsFileExists(dir.File("sub/qvsetup.dat")));
    int32_t h = -1;
    ASSERT_TRUE(OsOpenFile(dir.File("SUB/QVSETUP.DAT"), true, h));
    char buf[4];
    uint32_t done = 0;
    ASSERT_TRUE(OsReadAt(h, 0, buf, 4, done));
    EXPECT_EQ(std::string(buf, 4), "data");
    EXPECT_TRUE(OsCloseFile(h));
    // Create reuses the existing file instead of adding a second spelling.
    ASSERT_TRUE(OsCreateFile(dir.File("Sub/QVSETUP.DAT"), h));
    EXPECT_TRUE(OsCloseFile(h));
    EXPECT_FALSE(OsFileExists(dir.File("Sub/QVSETUP.DAT.x")));
    // Read under the old spelling: the create has emptied that very file.
    EXPECT_EQ(ReadText(dir.File("Sub/QvSetup.Dat")), "");
    EXPECT_TRUE(OsDeleteFile(dir.File("SUB/qvsetup.dat")));
    EXPECT_FALSE(OsFileExists(dir.File("Sub/QvSetup.Dat")));
    // OsFileExists sets the error number too when its answer is no.
    EXPECT_EQ(OsLastError(), OsErrFileNotFound);
}

TEST(OsFile, RenameAndCopyKeepTheTargetsTheyFind) {
    TTempDir dir;
    WriteText(dir.File("a.dat"), "A");
    ASSERT_TRUE(OsCopyFile(dir.File("a.dat"), dir.File("b.dat")));
    EXPECT_EQ(ReadText(dir.File("b.dat")), "A");
    ASSERT_TRUE(OsRenameFile(dir.File("b.dat"), dir.File("c.dat")));
    EXPECT_FALSE(OsFileExists(dir.File("b.dat")));
    EXPECT_EQ(ReadText(dir.File("c.dat")), "A");
    WriteText(dir.File("d.dat"), "D");
    // Both calls refuse an existing target instead of replacing it, so source and target must keep
    // their contents.
    EXPECT_FALSE(OsCopyFile(dir.File("a.dat"), dir.File("d.dat")));
    EXPECT_FALSE(OsRenameFile(dir.File("a.dat"), dir.File("d.dat")));
    EXPECT_EQ(ReadText(dir.File("d.dat")), "D");
    EXPECT_EQ(ReadText(dir.File("a.dat")), "A");
}

TEST(OsFile, FaultHookFailsTheChosenCall) {
    TTempDir dir;
    int32_t h = -1;
    ASSERT_TRUE(OsCreateFile(dir.File("f.dat"), h));
    // The hook returns the error number to fail with, or 0 to let the call proceed. Testing both
    // the call and the path keeps the fault to writes on f.dat.
    OsSetFaultHook([](TOsCall call, int32_t, const std::string& path) -> uint32_t {
        return call == TOsCall::Write && path.find("f.dat") != std::string::npos ? OsErrDiskFull : 0;
    });
    uint32_t done = 0;
    EXPECT_FALSE(OsWriteAt(h, 0, "x", 1, done));
    EXPECT_EQ(OsLastError(), OsErrDiskFull);
    // Without this reset the hook would stay active for the tests that follow; the same write then
    // succeeds on the same handle.
    OsSetFaultHook(nullptr);
    EXPECT_TRUE(OsWriteAt(h, 0, "x", 1, done));
    EXPECT_TRUE(OsCloseFile(h));
}

TEST(OsClock, OverrideAndSeededRandom) {
    // A fixed leap day replaces the system time until the override is set back to nullptr.
    OsSetClockOverride([] {
        TOsLocalTime t;
        t.Year = 2024;
        t.Month = 2;
        t.Day = 29;
        return t;
    });
    EXPECT_EQ(OsLocalTime().Day, 29);
    OsSetClockOverride(nullptr);
    EXPECT_GE(OsLocalTime().Year, 2020);

    // The same seed must give the same five numbers again, so nothing else may draw from the
    // generator between the two runs.
    OsRandomize(42);
    uint32_t a[5];
    for (auto& v : a)
        v = OsRandom(1000);
    OsRandomize(42);
    for (auto v : a)
        EXPECT_EQ(OsRandom(1000), v);
    // A range of 0 has no valid result and gives 0.
    EXPECT_EQ(OsRandom(0), 0u);
    uint32_t t0 = OsTickCount();
    OsSleep(5);
    // Unsigned subtraction stays right if the counter wraps: from 0xFFFFFFFE to 3 is 5. The limit
    // is 4 rather than 5 to allow for the tick's rounding.
    EXPECT_GE(OsTickCount() - t0, 4u);
}

} // namespace

// Directories, pipes and missing files must give a negative descriptor; a link to a regular file
// opens unless the flags forbid it.
TEST(OsFile, OnlyRegularFilesOpenForReading) {
    TTempDir dir;
    const std::string file = dir.File("a.dat");
    std::ofstream(file) << "x";
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(file.c_str(), dir.File("link").c_str()), 0);
    // O_NONBLOCK matters for the pipe: opening one for reading would otherwise wait for a writer.
    // With it the system's open succeeds, so the refusal must come from a check of the file type.
    // O_NOFOLLOW makes the open fail on the link itself.
    const struct {
        std::string Path;
        int Flags;
        bool Opens;
    } cases[] = {{file, 0, true},
                 {dir.Path(), 0, false},
                 {dir.File("missing"), 0, false},
                 {dir.File("pipe"), O_NONBLOCK, false},
                 {dir.File("link"), 0, true},
                 {dir.File("link"), O_NOFOLLOW, false}};
    for (const auto& c : cases) {
        const int fd = OsOpenRegularForReading(c.Path, c.Flags);
        EXPECT_EQ(fd >= 0, c.Opens) << c.Path << " " << c.Flags;
        // The caller owns a descriptor that was returned and has to close it.
        if (fd >= 0) ::close(fd);
    }
}
