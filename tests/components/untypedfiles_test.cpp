/*
 * Checks the helpers for files read as plain bytes: size in blocks of 128, reading an exact number
 * of bytes, reopening, closing and erasing. The tests write small files into a temporary folder
 * that serves as the data directory, and expect failures as a false or zero result.
 */
#include "components/untypedfiles.h"
#include "core/settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

void WriteBytes(const std::string& path, size_t count) {
    std::ofstream out(path, std::ios::binary);
    // Each byte holds its own offset (modulo 256), so a value in the buffer tells where in the
    // file it was read.
    for (size_t i = 0; i < count; ++i)
        out.put(static_cast<char>(i));
}

class UntypedFiles : public testing::Test {
protected:
    void SetUp() override {
        Saved = DataDirectory;
        DataDirectory = Dir.Path();
    }
    void TearDown() override { DataDirectory = Saved; }
    TTempDir Dir;
    std::string Saved;
};

TEST_F(UntypedFiles, SizeInWholeRecordsOf128) {
    WriteBytes(Dir.File("300.bin"), 300);
    WriteBytes(Dir.File("100.bin"), 100);
    // 300 bytes are two full blocks and 44 bytes over; the rest is not counted.
    EXPECT_EQ(FileSize128(Dir.File("300.bin")), 2);
    EXPECT_EQ(FileSize128("300.bin"), 2); // relative to the data directory
    EXPECT_EQ(FileSize128(Dir.File("100.bin")), 0);
    EXPECT_EQ(FileSize128(Dir.File("missing.bin")), 0);
    EXPECT_EQ(FileSize128(Dir.Path()), 0); // a directory is no file
}

TEST_F(UntypedFiles, ReadsAllOrReportsFalse) {
    WriteBytes(Dir.File("data.bin"), 10);
    TUntypedFile file;
    ASSERT_TRUE(ResetUntyped(file, Dir.File("data.bin")));
    unsigned char buffer[16] = {};
    EXPECT_TRUE(BlockReadAll(file, buffer, 6));
    EXPECT_EQ(buffer[5], 5);
    // Six of the ten bytes are gone, and a partly filled request counts as a failure.
    EXPECT_FALSE(BlockReadAll(file, buffer, 6)); // only 4 bytes left
    CloseUntyped(file);
    CloseUntyped(file); // a second close is no error
    EXPECT_FALSE(BlockReadAll(file, buffer, 1));

    // Reset with an empty name reopens the bound file from its start.
    ASSERT_TRUE(ResetUntyped(file, ""));
    EXPECT_TRUE(BlockReadAll(file, buffer, 10));
    EXPECT_EQ(buffer[9], 9);
    CloseUntyped(file);

    TUntypedFile missing;
    EXPECT_FALSE(ResetUntyped(missing, Dir.File("missing.bin")));
    EXPECT_FALSE(BlockReadAll(missing, buffer, 1));
    // After a failed open, the empty name has no file to reopen and fails as well.
    EXPECT_FALSE(ResetUntyped(missing, ""));
}

TEST_F(UntypedFiles, EraseReportsMissingFilesAndLeavesNothingBehind) {
    WriteBytes(Dir.File("old.bin"), 5);
    EXPECT_TRUE(EraseFileName(Dir.File("old.bin")));
    EXPECT_FALSE(EraseFileName(Dir.File("old.bin")));
    EXPECT_FALSE(EraseFileName(""));
    EXPECT_FALSE(EraseFileName(Dir.Path()));
    // The failure above does not spoil the next operation.
    WriteBytes(Dir.File("next.bin"), 256);
    EXPECT_EQ(FileSize128(Dir.File("next.bin")), 2);
}

} // namespace
