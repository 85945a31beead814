// The callbook CD lookup against a stand-in library that answers from a table: the library layer,
// the reading of the answer buffer, the messages, and what an answer gives to QSO, call list and
// call note.
#include "entry/callbook.h"

#include "components/tagfields.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/inputhelpers.h"
#include "entry/calllist.h"
#include "entry/callnotes.h"
#include "platform/callbook/raccd.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

namespace {

// Checks the callbook lookup from the library up to the stored records. The fixture puts the
// library into a temporary directory, loads it once itself to fill its answers, and points the
// global CallbookPath there. Answers then pass from the library's buffer through the parser into
// the global CallbookAnswer, from which other calls fill QSO, call list and call note. Because
// these are globals, the fixture saves, clears or restores them around each test. The tests
// without the fixture call the library layer, the parser and the note writer directly.
const std::string FakeLibrary = QV_FAKE_CALLBOOK;

// A callbook directory with the stand-in library and a data file; the table is filled through the
// library's own symbols.
class TCallbookTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        // Path and name option outlive the test, so they are saved before the first change and put
        // back in TearDown.
        SavedPath = CallbookPath;
        SavedCase = NameCaseOption;
        NameCaseOption = 0;
        CbDir = Dir.Path() + "cd";
        std::filesystem::create_directory(CbDir);
        // The lookup gets only a directory, so the copy must carry the file name it looks for
        // there.
        std::filesystem::copy_file(FakeLibrary, CbDir + "/" + CallbookLibraryFile);
        WriteData("QV-CALLBOOK");
        // dlopen on a file that is already loaded gives the same instance and counts the
        // reference. The lookup therefore sees the answers set through this handle, and they
        // survive if it unloads its own.
        Handle = dlopen((CbDir + "/" + CallbookLibraryFile).c_str(), RTLD_NOW);
        ASSERT_NE(Handle, nullptr) << dlerror();
        SetAnswer =
            reinterpret_cast<void (*)(const char*, const char*, int)>(dlsym(Handle, "FakeCallbookSetAnswer"));
        LastCall = reinterpret_cast<const char* (*)()>(dlsym(Handle, "FakeCallbookLastCall"));
        ASSERT_NE(SetAnswer, nullptr);
        ASSERT_NE(LastCall, nullptr);
        CallbookPath = CbDir;
        // Both option bytes start at 0, which means off; tests that want the lookup at entry set
        // them to 255.
        for (size_t offset : {3618, 3634})
            ProjectBytes()[offset] = 0;
        for (std::string& a : CallbookAnswer)
            a.clear();
    }
    void TearDown() override {
        // Closes until the pointer is null, however many opens a test has left behind.
        while (CallNoteFile != nullptr)
            CloseCallNoteFile();
        while (CallListFile != nullptr)
            CloseCallListFile();
        // TearDown also runs after a failed SetUp, when Handle can still be null.
        if (Handle != nullptr) dlclose(Handle);
        CallbookPath = SavedPath;
        NameCaseOption = SavedCase;
        TLogbookTest::TearDown();
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // next lookup reads the finished data.
    void WriteData(const std::string& head) {
        std::ofstream(CbDir + "/callbook.dat", std::ios::binary) << head;
    }
    // The call has to be given as the lookup passes it on, in lower case and at most six
    // characters. The length goes along separately, so the text need not end at a zero byte.
    void Answer(const std::string& call, const std::string& text) {
        SetAnswer(call.c_str(), text.data(), static_cast<int>(text.size()));
    }
    static uint8_t* ProjectBytes() { return reinterpret_cast<uint8_t*>(CurrentProject); }

    std::string SavedPath;
    uint8_t SavedCase = 0;
    std::string CbDir;
    void* Handle = nullptr;
    void (*SetAnswer)(const char*, const char*, int) = nullptr;
    const char* (*LastCall)() = nullptr;
};

// The bytes 1, 2, 4 and 5 select call, address, city and ZIP. They stand in literals of their own
// because \x takes every hex digit that follows: "\x01DL1" would begin with the single character
// 1D. The blanks around the ZIP come back unchanged in the note.
const std::string Hans = std::string("\x01") + "DL1ABC" + "\x02" +
                         "Dipl.-Ing. Hans Mueller, Hauptstr. 5, 12345 Berlin" + "\x04" + "Berlin" + "\x05" +
                         " 12345 ";

TEST(CallbookLibrary, LoadsOnlyAFileWithTheThreeCalls) {
    TTempDir dir;
    TCallbookLibrary library;
    EXPECT_FALSE(library.Load(dir.File("raccd32a.so")));
    EXPECT_FALSE(library.Error().empty());
    EXPECT_FALSE(library.Load("libc.so.6")) << "never searched for in the system's directories";
    EXPECT_FALSE(library.Loaded());

    ASSERT_TRUE(library.Load(FakeLibrary)) << library.Error();
    EXPECT_EQ(library.GetVersionNr(), 3);
    // Starts at 9 to show that the call writes the value even when it reports a missing file.
    int16_t bad = 9;
    EXPECT_EQ(library.CheckDatabaseFormat(dir.Path(), bad), 2) << "no data file there";
    EXPECT_EQ(bad, 0);
    char buffer[CallbookBufferSize];
    // Filled with x, so that a zero in the first byte can only come from the call. Code 7 stands
    // for a call that has no answer.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(library.GetCallInfo("dl1abc", dir.Path(), buffer), 7);
    EXPECT_EQ(buffer[0], '\0') << "the buffer is handed over cleared";
    library.Unload();
    EXPECT_FALSE(library.Loaded());
}

TEST(CallbookBuffer, SelectorsFillTheEntries) {
    struct TCase {
        std::string Buffer;
        int Entry;
        std::string Expected;
    };
    // A byte from 1 to 18 starts the entry of that number, and a selector that comes again adds to
    // its entry: DL1 and ABC join to DL1ABC.
    const TCase cases[] = {
        {"\x01"
         "DL1ABC\x04"
         "Berlin",
         1, "DL1ABC"},
        {"\x01"
         "DL1ABC\x04"
         "Berlin",
         4, "Berlin"},
        {"\x01"
         "DL1\x13"
         "ignored\x01"
         "ABC",
         1, "DL1ABC"}, // 19 ignores up to the next 1..18
        {"\x12"
         "VIA W1XX\x1F"
         "junk",
         18, "VIA W1XX"},
        {"before\x06"
         "NY",
         6, "NY"}, // text before any selector belongs nowhere
        {"\x06"
         "N\x00"
         "Y",
         6, "N"}, // ends at byte 0
    };
    for (const TCase& c : cases) {
        std::string raw = c.Buffer;
        raw.resize(CallbookBufferSize, '\0');
        TCallbookAnswer answer;
        // No case selects entry 3, so the old text can only vanish by clearing.
        answer[3] = "old";
        ParseCallbookBuffer(raw.data(), answer);
        EXPECT_EQ(answer[c.Entry], c.Expected) << c.Buffer;
        EXPECT_EQ(answer[3], "") << "cleared first";
        for (int n = 19; n <= 25; ++n)
            EXPECT_EQ(answer[n], "");
    }
    // Without a byte 0 the answer ends after 501 bytes.
    std::string raw = "\x02" + std::string(CallbookBufferSize - 1, 'a');
    TCallbookAnswer answer;
    ParseCallbookBuffer(raw.data(), answer);
    EXPECT_EQ(answer[2].size(), 255u) << "an entry holds 255 characters";
    // 1 + 250 + 1 + 249 makes 501 bytes, so the selector for entry 4 is byte 502. The padding
    // holds no zero byte, which leaves the length as the only end.
    raw = "\x02" + std::string(250, 'a') + "\x03" + std::string(249, 'b') + "\x04" + "cc";
    raw.resize(CallbookBufferSize, 'c');
    ParseCallbookBuffer(raw.data(), answer);
    EXPECT_EQ(answer[3], std::string(249, 'b'));
    EXPECT_EQ(answer[4], "") << "byte 502 on is not read";
}

TEST_F(TCallbookTest, CallIsCutToSixAndLowerCased) {
    Answer("ve3abc", "\x01VE3ABC\x04Toronto");
    // VE3ABCD is cut to VE3ABC and asked for as ve3abc. The lookup also adds the missing separator
    // to the global CallbookPath.
    EXPECT_EQ(CallbookGetCallInfo("VE3ABCD", CallbookAnswer, true), 0);
    EXPECT_STREQ(LastCall(), "ve3abc");
    EXPECT_EQ(CallbookAnswer[4], "Toronto");
    EXPECT_EQ(CallbookPath, CbDir + "/") << "the path keeps its separator";

    CallbookAnswer[4] = "kept";
    // An empty call returns 0 like a successful one, so the return value alone does not tell
    // whether the answer is new.
    EXPECT_EQ(CallbookGetCallInfo("   ", CallbookAnswer, true), 0);
    EXPECT_EQ(CallbookAnswer[4], "kept") << "an empty call leaves the answer alone";
    EXPECT_EQ(CallbookGetCallInfo("w1aw", CallbookAnswer, true), 7) << "the library's code, no message";
    EXPECT_EQ(CallbookAnswer[4], "kept");
    EXPECT_TRUE(Responder.Shown().empty());
}

TEST_F(TCallbookTest, MissingOrUnreadableDataIsReported) {
    std::filesystem::remove(CbDir + "/callbook.dat");
    // The last argument turns messages on; the return code is the same either way.
    EXPECT_EQ(CallbookGetCallInfo("dl1abc", CallbookAnswer, false), 2);
    EXPECT_TRUE(Responder.Shown().empty()) << "silent without show-messages";
    // The button has to be queued before the call that shows the message.
    Responder.AnswerButton("OK");
    EXPECT_EQ(CallbookGetCallInfo("dl1abc", CallbookAnswer, true), 2);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], " Callbook-Daten nicht gefunden in\r " + CbDir + "/");

    WriteData("OLD-FORMAT");
    Responder.AnswerButton("OK");
    EXPECT_EQ(CallbookGetCallInfo("dl1abc", CallbookAnswer, true), CallbookBadFormat);
    EXPECT_EQ(CallbookBadFormat, -1235);
    ASSERT_EQ(Responder.Texts().size(), 2u);
    EXPECT_EQ(Responder.Texts()[1], "Falsches Datenformat!");
}

TEST_F(TCallbookTest, LibraryThatCannotBeLoadedTurnsTheLookupOffWithOneMessage) {
    CallbookPath = Dir.Path() + "nolib";
    Responder.AnswerButton("OK");
    // The load failure is reported even with messages off, and the second call stays silent even
    // with messages on, because the lookup is already turned off by then.
    EXPECT_EQ(CallbookGetCallInfo("dl1abc", CallbookAnswer, false), CallbookLibraryOff);
    EXPECT_EQ(CallbookGetCallInfo("dl1abc", CallbookAnswer, true), CallbookLibraryOff);
    EXPECT_EQ(Responder.Texts().size(), 1u);

    // No path: no lookup and nothing said.
    CallbookPath.clear();
    ASSERT_TRUE(OpenLogbookQsoFile());
    NewQso("DL1ABC", "01.02.2024", "12:00:00");
    // With the option on, the empty path alone is left to stop the lookup.
    ProjectBytes()[3618] = 255;
    CallbookLookupForEntry(true, "", true);
    EXPECT_EQ(Responder.Texts().size(), 1u);
    EXPECT_TRUE(CallbookPath.empty());
}

TEST_F(TCallbookTest, LongPathIsCutToEightyWithTheSeparator) {
    // 101 characters go in. The cut has to leave room for the separator, or the file names would
    // be joined to the last directory name.
    CallbookPath = "/" + std::string(100, 'p');
    Responder.AnswerButton("OK");
    CallbookGetCallInfo("dl1abc", CallbookAnswer, true);
    EXPECT_EQ(CallbookPath.size(), CallbookPathMax);
    EXPECT_EQ(CallbookPath.back(), '/');
}

TEST_F(TCallbookTest, AnswerGoesIntoTheQso) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_TRUE(OpenCallListFile());
    // The list fields are read from the current call list record, so it must exist before the
    // answer is applied.
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    struct TCase {
        std::string Call;
        std::string Address;
        bool HomeCall;
        std::string Name, Qth, ListQth;
    };
    // The name is the first word of the first part, after titles in either case are dropped. The
    // QTH loses its leading postal code. Away from the home call the QSO takes just the first word
    // while the list takes all: 83646 Bad Toelz gives Bad and Bad Toelz.
    const TCase cases[] = {
        {"DL1ABC", "Dipl.-Ing. Hans Mueller, Hauptstr. 5, 12345 Berlin", true, "Hans", "Berlin", "Berlin"},
        {"DL1ABC", "DIPL.-ING. Hans Mueller, Hauptstr. 5, 12345 Berlin", true, "Hans", "Berlin", "Berlin"},
        {"DL1ABC", "Dr. Eva Adler, Weg 1, Bad Toelz Ost", true, "Eva", "Bad Toelz Ost", "Bad Toelz Ost"},
        {"DL1ABC/P", "Karl Meier, Weg 1, Bad Toelz Ost", false, "Karl", "Bad", "Bad Toelz Ost"},
        {"DL1ABC/P", "Karl Meier, Weg 1, 83646 Bad Toelz", false, "Karl", "Bad", "Bad Toelz"},
    };
    for (const TCase& c : cases) {
        NewQso(c.Call, "01.02.2024", "12:00:00");
        CallbookAnswer = {};
        CallbookAnswer[2] = c.Address;
        ApplyCallbookData(false, false, c.HomeCall);
        EXPECT_EQ(Field(19), c.Name) << c.Address;
        EXPECT_EQ(Field(20), c.Qth) << c.Address;
        // All cases share one list record, so the list takes new values over those of the case
        // before, even without overwrite.
        EXPECT_EQ(ListExtraFieldGet(4), c.Name) << c.Address;
        EXPECT_EQ(ListExtraFieldGet(15), c.ListQth) << c.Address;
    }

    // Typed name and QTH stay unless the take-over overwrites; a name part of one word gives none.
    NewQso("DL1ABC", "01.02.2024", "12:00:00");
    SetQsoField(1, 19, 1, "Fritz");
    SetQsoField(1, 20, 1, "Bonn");
    CallbookAnswer[2] = "Hans Mueller, Weg 1, Berlin";
    ApplyCallbookData(false, false, true);
    EXPECT_EQ(Field(19), "Fritz");
    EXPECT_EQ(Field(20), "Bonn");
    // The second argument is the overwrite flag.
    ApplyCallbookData(false, true, true);
    EXPECT_EQ(Field(19), "Hans");
    EXPECT_EQ(Field(20), "Berlin");
    CallbookAnswer[2] = "Mueller, Weg 1";
    ApplyCallbookData(false, true, true);
    EXPECT_EQ(Field(19), "Hans") << "no name in the answer empties none";
}

TEST_F(TCallbookTest, StateCountyZipAndLocator) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    NewQso("W1ABC", "01.02.2024", "12:00:00");
    // State and county are stored in capitals, the state without its blanks.
    CallbookAnswer[6] = " ct ";
    CallbookAnswer[13] = "hartford";
    CallbookAnswer[5] = " 06111 ";
    // Worked through: 180 - 72.727 = 107.273 gives F (5 x 20), 3 (3 x 2) and P (15 twelfths); 90 +
    // 41.714 = 131.714 gives N (13 x 10), 1 and R (17 twenty-fourths). Together that is FN31PR.
    CallbookAnswer[11] = "41.714"; // north
    CallbookAnswer[10] = "72.727"; // positive: west
    ApplyCallbookData(false, false, true);
    EXPECT_EQ(Field(8), "CT");
    EXPECT_EQ(Field(9), "HARTFORD");
    EXPECT_EQ(Field(6), "FN31PR");

    // Set values stay without overwrite; a locator is replaced only for the home call.
    SetQsoField(1, 8, 1, "MA");
    SetQsoField(1, 6, 1, "FN42");
    CallbookAnswer[6] = "Connecticut"; // not a 2-letter state: neither state nor county
    CallbookAnswer[13] = "Tolland";
    ApplyCallbookData(false, false, true);
    EXPECT_EQ(Field(8), "MA");
    EXPECT_EQ(Field(9), "HARTFORD");
    EXPECT_EQ(Field(6), "FN42");
    ApplyCallbookData(false, true, false);
    EXPECT_EQ(Field(6), "FN42");
    ApplyCallbookData(false, true, true);
    EXPECT_EQ(Field(6), "FN31PR");
}

TEST_F(TCallbookTest, LookupFromTheEntryFillsQsoAndNote) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_TRUE(OpenCallListFile());
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    Answer("dl1abc", Hans);
    NewQso("DL1ABC/P", "01.02.2024", "12:00:00");

    CallbookLookupForEntry(true, "", false);
    EXPECT_STREQ(LastCall(), "") << "option off: no lookup";
    ProjectBytes()[3618] = 255;
    ProjectBytes()[3634] = 255;
    std::string shownCall;
    // The lambda captures nothing and reaches shownCall through this static pointer. The hook is
    // reset right after the lookup, since shownCall ends with the test.
    static std::string* shown = nullptr;
    shown = &shownCall;
    CallbookShowHook = [](const std::string& call) { *shown = call; };
    CallbookLookupForEntry(true, "", false);
    CallbookShowHook = nullptr;
    EXPECT_STREQ(LastCall(), "dl1abc") << "the base call";
    // The library is asked for the base call, but the hook receives the call as entered.
    EXPECT_EQ(shownCall, "DL1ABC/P");
    EXPECT_EQ(Field(19), "Hans");
    EXPECT_EQ(Field(20), "Berlin");

    ASSERT_TRUE(OpenCallNoteFile());
    // The key is padded with blanks to ten characters; without them it would not match the stored
    // form.
    CallNoteFile->ReadFind(1, "DL1ABC    ");
    ASSERT_EQ(DbShellStatus, 0);
    // The note is a fixed block of 283 bytes, so the length is given. The text ends at the byte
    // 1A, and the last byte, 282, is a flag outside the text.
    const std::string note(reinterpret_cast<const char*>(CallNoteBuffer->NoteText), 283);
    EXPECT_EQ(note.substr(0, note.find('\x1A')),
              "\r\nCall : DL1ABC\r\nQTH : Dipl.-Ing. Hans Mueller, Hauptstr. 5, 12345 Berlin"
              "\r\nCity : Berlin\r\nZIP :  12345 ");
    EXPECT_EQ(note[282], 'A') << "created by the lookup";
    CloseCallNoteFile();

    // A call not in the callbook leaves the answer cleared.
    NewQso("DL9ZZZ", "01.02.2024", "12:00:00");
    CallbookLookupForEntry(true, "", false);
    // The entry lookup clears the answer before asking, so Hans's data cannot slip into the new
    // QSO. CallbookGetCallInfo on its own leaves the old answer in place.
    EXPECT_EQ(CallbookAnswer[1], "");
    EXPECT_EQ(Field(19), "");
}

TEST_F(TCallbookTest, CallListPageCommands) {
    WriteCallNote("DL1ABC", "QSL direkt");
    CallbookAnswer[1] = "DL1ABC";
    CallbookAnswer[4] = "Berlin";
    const std::string question = "Callbook-Daten im Notizblock des\raktuellen Rufzeichens speichern?";
    Responder.AnswerButton("&Nein");
    CallbookSaveToCallNote();
    EXPECT_EQ(ReadCallNote("DL1ABC"), "QSL direkt");
    Responder.AnswerButton("&Ja");
    CallbookSaveToCallNote();
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{question, question}));
    // The new lines follow the existing text, and entries that are empty add none.
    EXPECT_EQ(ReadCallNote("DL1ABC"), "QSL direkt\r\nCall : DL1ABC\r\nCity : Berlin");
    ASSERT_TRUE(OpenCallNoteFile());
    CallNoteFile->ReadFind(1, "DL1ABC    ");
    EXPECT_EQ(CallNoteBuffer->NoteText[282], 0) << "only the entry's lookup marks a note it created";
    CloseCallNoteFile();

    ASSERT_TRUE(OpenCallListFile());
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    ListExtraFieldPut(4, "Fritz");
    ListExtraFieldPut(15, "Bonn");
    CallbookAnswer[2] = "Hans Mueller, Weg 1, 12345 Berlin";
    // Typed values in the list are replaced without a question, unlike the QSO fields, which need
    // the overwrite flag.
    CallbookApplyToCallList();
    EXPECT_EQ(ListExtraFieldGet(4), "Hans");
    EXPECT_EQ(ListExtraFieldGet(15), "Berlin");
    // With no comma there is a name but no QTH part.
    CallbookAnswer[2] = "Hans Mueller";
    CallbookApplyToCallList();
    EXPECT_EQ(ListExtraFieldGet(15), "") << "the QTH of the list is emptied first";
}

TEST(CallbookNote, AppendWrapsAndStopsAtTheEnd) {
    uint8_t note[283] = {};
    // Eleven bytes: ten characters and the end mark 1A, where the new text is attached.
    std::memcpy(note, "QSL direkt\x1A", 11);
    AppendCallbookNoteText(note, "QTH", std::string(60, 'a'));
    const std::string text(reinterpret_cast<const char*>(note));
    // A line holds 65 characters: the six of "QTH : " and 59 letters, so the sixtieth moves to the
    // next line.
    EXPECT_EQ(text, "QSL direkt\r\nQTH : " + std::string(59, 'a') + "\r\na\x1A");

    uint8_t full[283];
    // A block of zeros has no end mark, and the text then starts at the first byte.
    std::memset(full, 0, sizeof full);
    AppendCallbookNoteText(full, "QTH", std::string(400, 'b'));
    int written = 0;
    while (written < 283 && full[written] != 26)
        ++written;
    EXPECT_EQ(written, 280) << "characters only below position 281";
    // The end mark takes index 280 after 280 characters, so text of any length stays clear of the
    // flag in byte 282.
    EXPECT_EQ(full[280], 26);
    EXPECT_EQ(full[281], 0);
}

} // namespace
