/*
 * Checks that logbooks of three earlier formats work through the general QSO calls, which take a
 * logbook number, a field number and a file kind: 1 for the logbook, 2 for the selected QSOs. A
 * test first names a file and a format in the current project record, sets the field map where it
 * reads fields by number, and then opens the file. From there on the calls reach the format's own
 * global file and record buffer. Those globals and the project record are shared state, so each
 * test closes what it opened and the fixture empties the format tables afterwards.
 */
#include "datafiles/oldlogfiles.h"

#include "datafiles/keybuild.h"
#include "datafiles/logbuch.h"
#include "datafiles/oldlogfields.h"
#include "datafiles/projectdefaults.h"
#include "tests/datafiles/catalog_fixture.h"

#include <cstring>

namespace {

// Stores the length in front of the characters and leaves the bytes behind them as they are. The
// text must fit the field, as nothing is checked.
void PutShort(uint8_t* stored, const std::string& text) {
    stored[0] = static_cast<uint8_t>(text.size());
    std::memcpy(stored + 1, text.data(), text.size());
}

class OlderFormatFiles : public TCatalogueTest {
protected:
    void SetUp() override {
        // The base fixture comes first, then the project file, because UseLogbook writes into the
        // project's record buffer.
        TCatalogueTest::SetUp();
        ASSERT_TRUE(OpenProjectFile());
        ProjectFile->ClearRecord();
        InstallOlderFormatQsoFiles();
    }
    void TearDown() override {
        // The three tables are global. Emptying them keeps the installed functions from reaching
        // tests that run later in the same process.
        Zalix98QsoFiles = {};
        Zalix99QsoFiles = {};
        Zalix2000QsoFiles = {};
        TCatalogueTest::TearDown();
    }

    // Changes only the project record in memory and writes nothing to disk. It needs the project
    // file open, and takes effect for the opens that follow.
    void UseLogbook(const std::string& fileName, const std::string& format) {
        PutShort(CurrentProject->Logbook.FileName, fileName);
        PutShort(CurrentProject->Logbook.FormatName, format);
        CurrentProject->Logbook.LayoutType = 5;
    }

    // A 2000-format logbook with one QSO, made the way the earlier product left it.
    void MakeZalix2000Logbook(const std::string& fileName, const std::string& call) {
        // The product's own layout, made here since the program never creates such a file.
        TCatalogueFile entry = Zalix2000LogbookCatalogue();
        // With OpenOnly left on, the open below would fail for a file that doesn't exist yet.
        entry.OpenOnly = false;
        TDbFile* file = nullptr;
        void* buffer = nullptr;
        // A failed assertion leaves only this helper, not the calling test, which then goes on
        // without its logbook.
        ASSERT_TRUE(OpenCatalogueFile(entry, file, buffer, OlderLogbookLogicalName(fileName), fileName));
        file->ClearRecord();
        // The record is filled by byte offset: the call as a length-prefixed string at 4, the date
        // as a four-byte day number at 40. Copying the bytes avoids any demand on alignment.
        PutShort(static_cast<uint8_t*>(buffer) + 4, call);
        const int32_t date = EncodeDayNumber(1, 2, 2000);
        std::memcpy(static_cast<uint8_t*>(buffer) + 40, &date, 4);
        file->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        ReleaseDataFile(file, buffer, 293);
    }
};

// Follows the number of users of one logbook: two opens, then two closes, with the global pointer
// turning null only after the second.
TEST_F(OlderFormatFiles, LogbooksAreOpenedInPlaceAndNeverCreated) {
    EXPECT_EQ(OlderLogbookLogicalName("ZLX23002.DAT"), "ZLX23002");
    UseLogbook("ZLX23002.DAT", "ZALIX2000");
    EXPECT_FALSE(OpenQsoFile(1, 1));
    EXPECT_FALSE(Exists("ZLX23002.DAT"));
    EXPECT_EQ(Zalix2000LogbookFile, nullptr);

    MakeZalix2000Logbook("ZLX23002.DAT", "DL1ABC");
    ASSERT_TRUE(OpenQsoFile(1, 1));
    // A second user of the same file, this time through the format's own function.
    ASSERT_TRUE(OpenZalix2000QsoFile());
    EXPECT_EQ(QsoFileHandle(1, 1), Zalix2000LogbookFile);
    EXPECT_EQ(QsoCount(1, 1), 1);
    Zalix2000LogbookFile->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    bool dateFlag = false;
    TDayNumber day = 0;
    // This reader takes a position in the record, where the call is 1. The general calls use field
    // numbers instead, where the call is 2.
    EXPECT_EQ(ReadZlx2000Field(Zalix2000LogbookBuffer, 1, "", dateFlag, day, 0), "DL1ABC");
    CloseQsoFile(1, 1);
    EXPECT_NE(Zalix2000LogbookFile, nullptr) << "one user is left";
    CloseZalix2000QsoFile();
    EXPECT_EQ(Zalix2000LogbookFile, nullptr);

    // The selected QSOs live in a fixed file that is made when missing.
    ASSERT_TRUE(OpenQsoFile(1, 2));
    Zalix2000SelectedQsoFile->ReadFirst(1);
    // Status 1 is what the first read of an empty file gives, so the file is open but holds no
    // record.
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_TRUE(Exists("VQSO2000.DAT"));
    EXPECT_EQ(QsoCount(1, 2), 0);
    CloseQsoFile(1, 2);
    EXPECT_EQ(Zalix2000SelectedQsoFile, nullptr);
}

TEST_F(OlderFormatFiles, FieldsByNumberGoThroughTheFormatsReaders) {
    MakeZalix2000Logbook("ZLX23002.DAT", "DL1ABC");
    // This format name leads to the same Zalix2000 file as ZALIX2000 does in the test above.
    UseLogbook("ZLX23002.DAT", "QUORVANTE");
    // Field numbers are translated through this map, so it has to be set for the current format
    // before fields are read or written by number.
    SetLogFormatFieldMap(CurrentProject->Logbook);
    ASSERT_TRUE(OpenQsoFile(1, 1));
    Zalix2000LogbookFile->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    const auto field = [](uint8_t f) {
        std::string v;
        GetQsoField(1, f, 1, v);
        return v;
    };
    EXPECT_EQ(field(2), "DL1ABC");
    // The helper stored day 1, month 2, so the text form puts the day first.
    EXPECT_EQ(field(1), "01.02.2000");
    // The start time is kept in seconds in the record.
    SetQsoField(1, 44, 1, "12:34:56");
    int32_t seconds = 0;
    // Looks at the raw record: 12 * 3600 + 34 * 60 + 56 = 45296 seconds, at byte offset 44. That
    // the field number is also 44 has no bearing on the offset.
    std::memcpy(&seconds, Zalix2000LogbookBuffer + 44, 4);
    EXPECT_EQ(seconds, 12 * 3600 + 34 * 60 + 56);
    EXPECT_EQ(field(44), "12:34:56");
    // No band position: the band's frequency goes to the frequency position.
    SetQsoField(1, 17, 1, "20m");
    EXPECT_EQ(field(15), "e");
    EXPECT_FALSE(field(18).empty());
    // The second band shares the second frequency's position.
    EXPECT_EQ(field(40), "");
    // Field 40 was empty just before. Writing 41 fills both, which shows that the two numbers read
    // one place.
    SetQsoField(1, 41, 1, "7,050");
    EXPECT_FALSE(field(41).empty());
    EXPECT_EQ(field(40), field(41));
    // Mode letters through the 293-byte reader.
    SetQsoField(1, 16, 1, "USB");
    EXPECT_EQ(field(16), "USB");
    EXPECT_EQ(field(14), "b");
    CloseQsoFile(1, 1);
}

// Walks one record through three separate stores. The copy holds DL1ABC and the backup K1ABC, so
// restoring them in turn shows that neither overwrote the other.
TEST_F(OlderFormatFiles, SavedCopiesHoldTheFormatsOwnRecord) {
    MakeZalix2000Logbook("ZLX23002.DAT", "DL1ABC");
    UseLogbook("ZLX23002.DAT", "QUORVANTE");
    SetLogFormatFieldMap(CurrentProject->Logbook);
    ASSERT_TRUE(OpenQsoFile(1, 1));
    Zalix2000LogbookFile->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    const auto call = [] {
        std::string v;
        GetQsoField(1, 2, 1, v);
        return v;
    };
    // The entry keeps the QSO as loaded, edits it, and the save puts the loaded one back to take
    // its statistics out before writing the edited one.
    SaveQsoRecordCopy(1);
    SetQsoField(1, 2, 1, "K1ABC");
    BackupQsoRecord(1);
    RestoreQsoRecordCopy(1);
    EXPECT_EQ(call(), "DL1ABC");
    RestoreQsoBackup(1);
    EXPECT_EQ(call(), "K1ABC");
    TempSaveQsoRecord(1);
    // Clearing the buffer first proves that K1ABC comes back from the temporary store and wasn't
    // simply still there.
    Zalix2000LogbookFile->ClearRecord();
    TempRestoreQsoRecord(1);
    EXPECT_EQ(call(), "K1ABC");
    CloseQsoFile(1, 1);
}

TEST_F(OlderFormatFiles, OnlyBareNamesOfTheProductsForm) {
    // A real ZLX23002.DAT is in place, so a 2000-format open that dropped the path or added the
    // extension would find a file and fail the test.
    MakeZalix2000Logbook("ZLX23002.DAT", "DL1ABC");
    // The names cover a parent path, an absolute path, a subdirectory, no extension, an empty name
    // and a stem of eleven characters.
    const char* const names[] = {"../ZLX23002.DAT", "/tmp/ZLX23002.DAT", "sub/ZLX23002.DAT", "ZLX23002", "",
                                 "TOOLONGNAME.DAT"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        UseLogbook(name, "ZALIX99");
        EXPECT_FALSE(OpenZalix99QsoFile());
        UseLogbook(name, "ZALIX98");
        EXPECT_FALSE(OpenZalix98QsoFile());
        UseLogbook(name, "ZALIX2000");
        EXPECT_FALSE(OpenZalix2000QsoFile());
    }
    // These names have the right form but no file behind them, so the open fails for that reason
    // and must not create one.
    UseLogbook("ZLX99001.DAT", "ZALIX99");
    EXPECT_FALSE(OpenZalix99QsoFile());
    EXPECT_FALSE(Exists("ZLX99001.DAT"));
    UseLogbook("ZLX98001.DAT", "ZALIX98");
    EXPECT_FALSE(OpenZalix98QsoFile());
    EXPECT_FALSE(Exists("ZLX98001.DAT"));
}

// These formats keep times in seconds: a start at 0 is midnight, but an end time of 0 is also what a
// QSO without end time holds, so it reads as none. (The 98 and 99 layouts give no end time by field.)
TEST_F(OlderFormatFiles, AStartAtZeroSecondsIsMidnightAnEndAtZeroNone) {
    const struct {
        const char* File;
        const char* Format;
        // Byte offset of the start time in the record; the end time follows four bytes later.
        int StartAt;
    } formats[] = {
        {"ZLX98001.DAT", "ZALIX98", 55}, {"ZLX99001.DAT", "ZALIX99", 44}, {"ZLX00001.DAT", "QUORVANTE", 44}};
    const struct {
        int32_t Start, End;
        // 86340 is 23 * 3600 + 59 * 60, the last full minute of the day, and an end of 60 seconds
        // reads as 00:01.
        const char *Seconds, *StartHM, *EndHM;
    } times[] = {{0, 0, "00:00:00", "00:00", ""}, {86340, 60, "23:59:00", "23:59", "00:01"}};
    for (const auto& f : formats) {
        UseLogbook(f.File, f.Format);
        SetLogFormatFieldMap(CurrentProject->Logbook);
        ASSERT_TRUE(OpenQsoFile(1, 2)) << f.Format;
        // The times go straight into the open file's record buffer. No record is added, since the
        // field calls read from that buffer.
        auto* record = static_cast<uint8_t*>(QsoFileHandle(1, 2)->RecordBuffer());
        // The 99 and 2000 layouts both start at 44, so the offset can't tell them apart and the
        // format name has to decide.
        const bool has2000End = f.StartAt == 44 && std::string(f.Format) == "QUORVANTE";
        for (const auto& t : times) {
            std::memcpy(record + f.StartAt, &t.Start, 4);
            std::memcpy(record + f.StartAt + 4, &t.End, 4);
            std::string seconds, start, end;
            GetQsoField(1, 44, 2, seconds);
            GetQsoField(1, 28, 2, start);
            GetQsoField(1, 37, 2, end);
            EXPECT_EQ(seconds, t.Seconds) << f.Format;
            EXPECT_EQ(start, t.StartHM) << f.Format;
            EXPECT_EQ(end, has2000End ? t.EndHM : "") << f.Format;
        }
        CloseQsoFile(1, 2);
    }
}

TEST_F(OlderFormatFiles, SelectedQsoFilesOfEveryFormat) {
    UseLogbook("ZLX98001.DAT", "ZALIX98");
    ASSERT_TRUE(OpenQsoFile(1, 2));
    EXPECT_EQ(QsoFileHandle(1, 2), Zalix98SelectedQsoFile);
    // The number of keys differs by format, 12, 14 and 19, so it tells whether the right layout
    // was opened.
    EXPECT_EQ(Zalix98SelectedQsoFile->KeyCountDefined(), 12);
    Zalix98SelectedQsoFile->ReadFirst(1);
    CloseQsoFile(1, 2);
    UseLogbook("ZLX99001.DAT", "ZALIX99");
    ASSERT_TRUE(OpenQsoFile(1, 2));
    EXPECT_EQ(Zalix99SelectedQsoFile->KeyCountDefined(), 14);
    Zalix99SelectedQsoFile->ReadFirst(1);
    CloseQsoFile(1, 2);
    UseLogbook("ZLX00001.DAT", "QUORVANTE");
    ASSERT_TRUE(OpenQsoFile(1, 2));
    EXPECT_EQ(Zalix2000SelectedQsoFile->KeyCountDefined(), 19);
    CloseQsoFile(1, 2);
    EXPECT_TRUE(Exists("LTPRQSO8.DAT"));
    EXPECT_TRUE(Exists("LTPRQSO9.DAT"));
}

} // namespace
