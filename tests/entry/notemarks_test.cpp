// The note marks of the entry and the note button's colour.
#include "entry/callnotes.h"

#include "datafiles/catalogreference.h"
#include "tests/datafiles/logbuch_fixture.h"

namespace {

// Adds the call-note file to the logbook fixture. The tests do not open it themselves, so TearDown
// closes it if the note routines left it open.
class TNoteMarksTest : public TLogbookTest {
protected:
    void TearDown() override {
        while (CallNoteFile != nullptr)
            CloseCallNoteFile();
        TLogbookTest::TearDown();
    }
    // Copies bytewise because the offsets used, such as 3813, are not aligned for a 32-bit value.
    static void SetProjectLong(size_t offset, int32_t value) {
        std::memcpy(reinterpret_cast<uint8_t*>(CurrentProject) + offset, &value, sizeof value);
    }
};

TEST_F(TNoteMarksTest, CallNoteMarkFollowsTheNoteOfTheBaseCall) {
    EXPECT_EQ(EntryCallNoteMark("DL1ABC"), "");
    WriteCallNote("DL1ABC", "QSL nur direkt");
    EXPECT_EQ(EntryCallNoteMark("DL1ABC/P"), "C") << "a note written meanwhile counts at once";
    EXPECT_EQ(EntryCallNoteMark("DL2XYZ"), "");
    EXPECT_EQ(EntryCallNoteMark("DL1ABC"), "C");
    // Storing an empty text takes the note away, and the mark with it.
    WriteCallNote("DL1ABC", "");
    EXPECT_EQ(EntryCallNoteMark("DL1ABC"), "");
}

TEST_F(TNoteMarksTest, LogNoteMarkAndButtonColour) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    NewQso("DL1ABC", "01.02.2024", "12:00:00");
    EXPECT_EQ(EntryLogNoteMark(1), "");
    SetQsoField(1, 66, 1, "Fieldday");
    EXPECT_EQ(EntryLogNoteMark(1), "L");

    SetProjectLong(3813, 0);
    // The colour at 3817 counts once the value at 3813 is not zero. With 0 there the result is
    // black despite this setting, and either mark overrides both.
    SetProjectLong(3817, 0x00FF00);
    EXPECT_EQ(NoteButtonFontColour("", ""), 0x000000) << "no button font of the logbook: black";
    SetProjectLong(3813, 9);
    EXPECT_EQ(NoteButtonFontColour("", ""), 0x00FF00);
    EXPECT_EQ(NoteButtonFontColour("C", ""), 0x0000FF);
    EXPECT_EQ(NoteButtonFontColour("", "L"), 0x0000FF);
}

} // namespace
