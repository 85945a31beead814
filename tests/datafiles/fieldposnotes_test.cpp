/*
 * Stores notes in database files and checks how they come back as list text and as one-letter
 * marks. One kind belongs to a single contact, found by call, date and time, the other to a call
 * sign. The fixture's helpers open, fill and close a file for each record, and the lookups must
 * leave it closed as well.
 */
#include "datafiles/fieldpos.h"

#include "tests/datafiles/catalog_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Does not check the size of the target. The call field of a log note runs from offset 8 to 22, so
// it takes 14 characters at most.
void PutShort(uint8_t* stored, const std::string& text) {
    stored[0] = static_cast<uint8_t>(text.size());
    std::memcpy(stored + 1, text.data(), text.size());
}

class Notes : public TCatalogueTest {
protected:
    void AddLogNote(const std::string& call, TDayNumber date, TTimeOfDay time, const std::string& note) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(OpenLogNoteFile());
        LogNoteFile->ClearRecord();
        const int32_t number = ++Number;
        std::memcpy(LogNoteBuffer + 4, &number, 4);
        PutShort(LogNoteBuffer + 8, call);
        std::memcpy(LogNoteBuffer + 23, &date, 4);
        std::memcpy(LogNoteBuffer + 27, &time, 4);
        // The text area runs from offset 31 to 314, so 283 characters are kept and the rest is cut
        // off.
        std::memcpy(LogNoteBuffer + 31, note.data(), std::min<size_t>(note.size(), 314 - 31));
        LogNoteFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseLogNoteFile();
    }

    void AddCallNote(const std::string& call, const std::string& note) {
        ASSERT_TRUE(OpenCallNoteFile());
        CallNoteFile->ClearRecord();
        PutShort(CallNoteBuffer->Callsign, call);
        std::memcpy(CallNoteBuffer->NoteText, note.data(), std::min<size_t>(note.size(), 283));
        CallNoteFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseCallNoteFile();
    }

    int32_t Number = 0;
    const TDayNumber Date = EncodeDayNumber(3, 4, 2005);
    const TTimeOfDay Time = HMSToSeconds(12, 30, 0);
};

TEST_F(Notes, LogNotesAreCutForLists) {
    std::string long300;
    for (int i = 0; i < 300; ++i)
        long300 += static_cast<char>('a' + i % 26);
    AddLogNote("DL1ABC", Date, Time, long300);
    AddLogNote("DL1ABC", Date, Time + 60,
               std::string("short\x1A"
                           "rest"));
    // The byte 0x1A ends a note, so this one counts as empty and gets no mark.
    AddLogNote("DL1ABC", Date, Time + 120,
               std::string("\x1A"
                           "hidden"));

    // Of 300 characters 283 are stored, and a log note returns one fewer; flag 0x0020 shortens it
    // to 50.
    EXPECT_EQ(QsoLogNoteText("DL1ABC", Date, Time, 0), long300.substr(0, 282));
    EXPECT_EQ(QsoLogNoteText("DL1ABC", Date, Time, 0x0020), long300.substr(0, 50));
    EXPECT_EQ(QsoLogNoteText("DL1ABC", Date, Time, 0x0004), long300.substr(0, 282));
    EXPECT_EQ(QsoLogNoteText("DL1ABC", Date, Time + 60, 0), "short");
    EXPECT_EQ(QsoLogNoteText("DL1ABC", Date, Time + 180, 0), "");
    EXPECT_EQ(QsoLogNoteMark("DL1ABC", Date, Time), "L");
    EXPECT_EQ(QsoLogNoteMark("DL1ABC", Date, Time + 120), "");
    EXPECT_EQ(QsoLogNoteMark("DL1XYZ", Date, Time), "");
    EXPECT_EQ(FindOpenDbFile("QVLNOTE"), nullptr);
}

TEST_F(Notes, CallNotesOfTheHomeCall) {
    AddCallNote("EA8XX", std::string(290, 'n'));
    // The explicit length 13 keeps the zero byte and "junk" in the record, which the reader must
    // cut off.
    AddCallNote("W1AW", std::string("op Hiram\0junk", 13));
    EXPECT_EQ(CallNoteText("EA8XX", 0), std::string(283, 'n'));
    // The note stored for EA8XX is also found for EA8XX/P.
    EXPECT_EQ(CallNoteText("EA8XX/P", 0x0001), std::string(50, 'n'));
    EXPECT_EQ(CallNoteText("W1AW", 0), "op Hiram");
    EXPECT_EQ(CallNoteMark("W1AW"), "C");
    EXPECT_EQ(CallNoteMark("K1ABC"), "");
    EXPECT_EQ(CallNoteText("K1ABC", 0), "");
    EXPECT_EQ(FindOpenDbFile("QVCNOTE"), nullptr);
}

} // namespace
