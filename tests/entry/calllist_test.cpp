// Call notes and the entry's call-list record over real data files.
#include "entry/calllist.h"
#include "entry/callnotes.h"

#include "components/tagfields.h"
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/keybuild.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/filemanager.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the call notes, the call-list record and the merge of call data into it against real files
// in a temporary directory. The fixture points the global data directory there, starts the file
// manager and undoes both afterwards. An edit of the call list goes from lookup to tag change to
// write, with the same call named at both ends. The files, their record buffers and DbShellStatus
// are global, so a read replaces what a buffer held, and an edit must be written before the next
// lookup.
class TCallFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataDirectory = Dir.Path();
        // An attempt to end the program is only noted here, and TearDown fails the test for it.
        // The lambda holds this, so it must be taken out before the fixture goes.
        SetProgramTerminator([this](int code) { Ends.push_back(code); });
        TaggedFieldGetHook = TaggedFieldGet;
        ASSERT_TRUE(StartFileManager());
    }
    void TearDown() override {
        // Repeats until the pointer is null, so opens that a failed test left behind are undone
        // too. The files must be closed before the file manager stops.
        while (CallNoteFile != nullptr)
            CloseCallNoteFile();
        while (CallListFile != nullptr)
            CloseCallListFile();
        while (CallDataFile != nullptr)
            CloseCallDataFile();
        StopFileManager();
        TaggedFieldGetHook = nullptr;
        SetProgramTerminator(nullptr);
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        DataDirectory.clear();
    }

    static int32_t NoteCount() {
        EXPECT_TRUE(OpenCallNoteFile());
        const int32_t n = CallNoteFile->RecordCount();
        CloseCallNoteFile();
        return n;
    }

    // The stored note record of a base call, read raw.
    static TCallNoteRecord StoredNote(const std::string& base) {
        EXPECT_TRUE(OpenCallNoteFile());
        CallNoteFile->ReadFind(1, PadStr(base, 10));
        EXPECT_EQ(DbShellStatus, 0);
        // Copied by value before the close, so the result no longer depends on the global buffer.
        const TCallNoteRecord r = *CallNoteBuffer;
        CloseCallNoteFile();
        return r;
    }

    // Records of the call list, by walking its key 1 (the buffer is read over).
    static int CallListCount() {
        int n = 0;
        // Ends on the first read with a non-zero status. Afterwards the buffer no longer holds the
        // caller's record, so a test must look its call up again before it edits.
        for (CallListFile->ReadFirst(1); DbShellStatus == 0; CallListFile->ReadNext(1))
            ++n;
        return n;
    }

    TTempDir Dir;
    TScriptedResponder Responder;
    std::vector<int> Ends;
};

TEST_F(TCallFilesTest, NotesAreCutTo282CharactersAndEndWithByte26) {
    std::string text(300, 'x');
    text[0] = 'A';
    // Index 281 is the last character kept, so the B shows that the cut comes neither early nor
    // late. The end byte 26 then stands at index 282.
    text[281] = 'B';
    WriteCallNote("DL1ABC", text);
    const std::string read = ReadCallNote("DL1ABC");
    EXPECT_EQ(read.size(), 282u);
    EXPECT_EQ(read, text.substr(0, 282));
    const TCallNoteRecord r = StoredNote("DL1ABC");
    EXPECT_EQ(r.NoteText[282], 26);
    EXPECT_EQ(GetShortStr(r.Callsign, 10), "DL1ABC");

    WriteCallNote("DL1ABC", "kurz\r\nzweite Zeile");
    EXPECT_EQ(ReadCallNote("DL1ABC"), "kurz\r\nzweite Zeile") << "no rest of the longer note";
}

TEST_F(TCallFilesTest, NotesBelongToTheBaseCall) {
    WriteCallNote("DL1ABC/P", "portabel");
    EXPECT_EQ(ReadCallNote("DL1ABC"), "portabel");
    EXPECT_EQ(ReadCallNote("EA8/DL1ABC"), "portabel");
    EXPECT_EQ(ReadCallNote("DL2XYZ"), "");
}

TEST_F(TCallFilesTest, EmptyNotes) {
    WriteCallNote("DL1ABC", "");
    EXPECT_EQ(NoteCount(), 0) << "an empty note for a call without one creates no record";

    WriteCallNote("DL1ABC", "Notiz");
    WriteCallNote("DL1ABC", "");
    EXPECT_EQ(NoteCount(), 1) << "the record stays";
    EXPECT_EQ(ReadCallNote("DL1ABC"), "");
    // An emptied note is the end byte alone at index 0.
    EXPECT_EQ(StoredNote("DL1ABC").NoteText[0], 26);
}

TEST_F(TCallFilesTest, CallListRecordIsAddedOnTheFirstLookup) {
    ASSERT_TRUE(OpenCallListFile());
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    EXPECT_EQ(GetShortStr(CallListBuffer->Callsign, 14), "DL1ABC");
    EXPECT_EQ(int32_t{CallListBuffer->TagUsedLength}, 0);
    EXPECT_EQ(CallListCount(), 1);
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));

    ListExtraFieldPut(4, "Hans; Otto");
    ASSERT_TRUE(WriteCallListRecord("DL1ABC"));
    // Looking up another call replaces the buffer, so the tag read afterwards comes from the file.
    // The semicolon put in comes back as a comma.
    ASSERT_TRUE(ReadOrAddCallListRecord("DL2XYZ"));
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    EXPECT_EQ(ListExtraFieldGet(4), "Hans, Otto");
    EXPECT_EQ(CallListCount(), 2);

    // Calls that share their first 10 characters share the record.
    ASSERT_TRUE(ReadOrAddCallListRecord("VK9ABCDEFGH"));
    // VK9ABCDEFG is the shared part. The second lookup finds the first call's record, leaves its
    // callsign as stored and adds none, so the count is 3.
    ASSERT_TRUE(ReadOrAddCallListRecord("VK9ABCDEFGX"));
    EXPECT_EQ(GetShortStr(CallListBuffer->Callsign, 14), "VK9ABCDEFGH");
    EXPECT_EQ(CallListCount(), 3);
}

TEST_F(TCallFilesTest, TheBufferIsWrittenOnlyForItsOwnCall) {
    ASSERT_TRUE(OpenCallListFile());
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    ListExtraFieldPut(4, "Hans");
    EXPECT_FALSE(WriteCallListRecord("DL2XYZ")) << "the buffer holds another call";
    ASSERT_TRUE(ReadOrAddCallListRecord("DL2XYZ"));
    EXPECT_EQ(ListExtraFieldGet(4), "");

    // Written back to its own record even when the file was read elsewhere meanwhile.
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    ListExtraFieldPut(4, "Fritz");
    // Sets the file's position apart from the buffer: the file stands on DL2XYZ while the buffer
    // is given the edited DL1ABC again. The write has to find its record by the call; writing at
    // the current position would put Fritz into DL2XYZ.
    const TCallListRecord edited = *CallListBuffer;
    CallListFile->ReadFind(1, PadStr("DL2XYZ", 10));
    *CallListBuffer = edited;
    ASSERT_TRUE(WriteCallListRecord("DL1ABC"));
    ASSERT_TRUE(ReadOrAddCallListRecord("DL2XYZ"));
    EXPECT_EQ(ListExtraFieldGet(4), "");
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    EXPECT_EQ(ListExtraFieldGet(4), "Fritz");
}

TEST_F(TCallFilesTest, BackgroundTagsFillOnlyEmptyCallListTags) {
    ASSERT_TRUE(OpenCallListFile());
    ASSERT_TRUE(OpenCallDataFile());
    CallDataFile->ClearRecord();
    ExtraFieldPut(1, "1234");    // DIG
    ExtraFieldPut(5, "Erna");    // name
    ExtraFieldPut(7, "DL A01");  // DOK, kept behind its country
    ExtraFieldPut(10, "JO62MM"); // locator: not copied
    ExtraFieldPut(11, "01.02.1950");
    ExtraFieldPut(15, "M1");
    ExtraFieldPut(21, "HH");

    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    ListExtraFieldPut(1, "999");
    // Works from buffer to buffer, so the call data need no stored record. The tag numbers differ:
    // 5 goes to 4, 7 to 6, 11 to 18, 15 to 8 and 21 to 14, while 1 stays 1. "DL A01" loses its
    // country but keeps the blank.
    CopyCallDataIntoCallList();
    EXPECT_EQ(ListExtraFieldGet(1), "999") << "a DIG number already there stays";
    EXPECT_EQ(ListExtraFieldGet(4), "Erna");
    EXPECT_EQ(ListExtraFieldGet(6), " A01");
    EXPECT_EQ(ListExtraFieldGet(7), "");
    EXPECT_EQ(ListExtraFieldGet(8), "M1");
    EXPECT_EQ(ListExtraFieldGet(14), "HH");
    EXPECT_EQ(ListExtraFieldGet(18), "01.02.1950");
}

} // namespace
