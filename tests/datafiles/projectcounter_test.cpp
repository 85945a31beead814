// The project's QSO counters follow every add and delete on disk. When the counter is all that
// changed it is written alone, in place; any other change of the project record still reaches the
// disk with it, as a whole rewrite.
#include "tests/datafiles/logbuch_fixture.h"

#include "engine/numkeys.h"

#include <cstddef>
#include <fstream>
#include <iterator>

namespace {

using TProjectCounterTest = TLogbookTest;

// The stored project record, read anew from the file.
TProjectRecord Stored() {
    const int32_t number = CurrentProject->ProjectNumber;
    TProjectRecord kept;
    std::memcpy(&kept, CurrentProject, sizeof kept);
    ProjectFile->ClearRecord();
    ProjectFile->ReadFind(1, LongToKey5(number));
    EXPECT_EQ(DbShellStatus, 0);
    TProjectRecord stored;
    std::memcpy(&stored, CurrentProject, sizeof stored);
    std::memcpy(CurrentProject, &kept, sizeof kept);
    return stored;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(TProjectCounterTest, CounterAloneIsWrittenInPlaceAndOtherChangesAsAWhole) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    NewQso("DL1ABC", "01.02.2024", "10:00:00");
    AddQso(1, 1);
    ASSERT_EQ(DbShellStatus, 0);
    const std::string dat = Dir.File("QV3PRO.DAT");
    const std::vector<uint8_t> before = FileBytes(dat);

    for (int i = 0; i < 5; ++i) {
        NewQso("DL" + std::to_string(i) + "XY", "02.02.2024", "11:0" + std::to_string(i) + ":00");
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
    }
    EXPECT_EQ(int32_t{Stored().Logbook.QsoCount}, 6);
    // Only the counter's four bytes in the main section changed: no sections moved, no header changed.
    const std::vector<uint8_t> after = FileBytes(dat);
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            changed.push_back(i);
    ASSERT_FALSE(changed.empty());
    EXPECT_LE(changed.back() - changed.front(), 3u);

    // A change of the project waiting in the buffer goes to the disk with the counter.
    PutShortStr(CurrentProject->Name, 20, "Umbenannt");
    FirstQsoByKey(1, 1, 1);
    DeleteQso(1, 1, false);
    ASSERT_EQ(DbShellStatus, 0);
    const TProjectRecord stored = Stored();
    EXPECT_EQ(int32_t{stored.Logbook.QsoCount}, 5);
    EXPECT_EQ(GetShortStr(stored.Name, 20), "Umbenannt");

    // And the next counter write after it is in place again and keeps the name.
    NewQso("DL9ZZ", "03.02.2024", "12:00:00");
    AddQso(1, 1);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(int32_t{Stored().Logbook.QsoCount}, 6);
    EXPECT_EQ(GetShortStr(Stored().Name, 20), "Umbenannt");
    CloseLogbookQsoFile();
}

} // namespace
