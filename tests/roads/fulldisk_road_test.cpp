// A disk without room for another byte: F10 in the QSO entry window says the QSO could not be
// saved and that the data folder's disk is full, keeps what was typed and the program goes on; once there is room, the same F10 stores it.
// An import the disk fills stops with a message that says how many QSOs were stored. Nothing stored
// before is harmed.
#include "datawin/logbuchwahl.h"
#include "engine/isamfile.h"
#include "platform/os/osfile.h"
#include "tests/roads/entry_road_fixture.h"
#include "tests/support/prefix_records.h"

#include <string>
#include <vector>

namespace {

const std::string NotSaved = "Das QSO konnte nicht gespeichert werden.";

// The data directory's disk is full: every write fails with "disk full" while this lives.
class TFullDisk {
public:
    TFullDisk() {
        OsSetFaultHook([](TOsCall call, int32_t, const std::string&) -> uint32_t {
            return call == TOsCall::Write ? OsErrDiskFull : 0u;
        });
    }
    ~TFullDisk() { OsSetFaultHook(nullptr); }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;
};

// The disk fills at one write: the one after the given number of writes to the file. The writes
// after it rewrite bytes the files hold already, or go to room the import's stop gives back by
// removing its temporary files.
class TDiskFillsAt {
public:
    TDiskFillsAt(const std::string& file, int room) {
        OsSetFaultHook([this, file, room](TOsCall call, int32_t, const std::string& path) -> uint32_t {
            if (call != TOsCall::Write || path.find(file) == std::string::npos) return 0;
            if (Writes++ != room) return 0;
            Filled = true;
            return OsErrDiskFull;
        });
    }
    ~TDiskFillsAt() { OsSetFaultHook(nullptr); }
    TDiskFillsAt(const TDiskFillsAt&) = delete;
    TDiskFillsAt& operator=(const TDiskFillsAt&) = delete;
    int Writes = 0;
    bool Filled = false;
};

std::vector<TRoadQso> ThreeQsos() {
    return {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"},
            {"OE1AA", "02.02.2024", "11:00:00", "Fritz"},
            {"G4ABC", "03.02.2024", "12:00:00", "John"}};
}

class TFullDiskEntryRoadTest : public TEntryRoadFixture {
protected:
    // The note of F10 on a full disk: the QSO was not saved, and the disk of the data folder is full.
    std::string NotSavedNoRoom() const {
        return NotSaved + "\rAuf dem Datentr\xE4ger ist kein Platz mehr (" + Dir.Path() + ").";
    }

    static void Retype(TkdEdit& field, const std::string& text) {
        Click(field);
        Key(field, Qt::Key_A, Qt::ControlModifier);
        Type(field, text);
    }
};

} // namespace

TEST_F(TFullDiskEntryRoadTest, F10OnAFullDiskKeepsTheEntryAndStoresItOnceThereIsRoom) {
    Seed(ThreeQsos());
    Prepare([] { AddEightEntityPrefixTable(); });
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        Type(w.ecall, "DL7ABC");
        Retype(w.ename, "Klaus");
        {
            TFullDisk full;
            Responder.AnswerButton("OK");
            Key(w.ename, Qt::Key_F10);
        }
        ASSERT_FALSE(Responder.Texts().empty());
        EXPECT_EQ(Responder.Texts().back(), NotSavedNoRoom());
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        EXPECT_EQ(w.ecall.Text(), "DL7ABC") << "the entry keeps what was typed";
        EXPECT_EQ(w.ename.Text(), "Klaus");

        // Room again: the same F10 stores the QSO.
        Click(w.ename);
        Key(w.ename, Qt::Key_F10);
        EXPECT_EQ(w.ecall.Text(), "") << "a new entry after the save";
    });
    EXPECT_TRUE(Ends.empty());
    std::vector<TRoadQso> expected = ThreeQsos();
    const std::vector<TRoadQso> logged = ReadBackLogbook();
    ASSERT_EQ(logged.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<TRoadQso>(logged.begin(), logged.begin() + 3), expected);
    EXPECT_EQ(logged[3].Call, "DL7ABC");
    EXPECT_EQ(logged[3].Name, "Klaus");
}

// A QSO loaded from the lower list and changed: the change waits in the entry until there is room.
TEST_F(TFullDiskEntryRoadTest, AChangeOnAFullDiskIsKeptUntilThereIsRoom) {
    Seed(ThreeQsos());
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        TStringGrid& grid = w.BrowLogbuch.Grid;
        int row = 0;
        for (int r = grid.FixedRows(); r < grid.RowCount() && row == 0; ++r)
            for (int c = 0; c < grid.ColCount(); ++c)
                if (grid.Cells(c, r) == "OE1AA") row = r;
        ASSERT_GT(row, 0);
        ClickCell(grid, grid.ColCount() - 1, row);
        DoubleClickCell(grid, grid.ColCount() - 1, row);
        ASSERT_TRUE(w.State.UpdateMode);
        Retype(w.ename, "Franz");
        {
            TFullDisk full;
            Responder.AnswerButton("OK");
            Key(w.ename, Qt::Key_F10);
        }
        EXPECT_EQ(Responder.Texts().back(), NotSavedNoRoom());
        EXPECT_TRUE(Ends.empty());
        EXPECT_TRUE(w.State.UpdateMode);
        EXPECT_EQ(w.ename.Text(), "Franz");
        Click(w.ename);
        Key(w.ename, Qt::Key_F10);
        EXPECT_FALSE(w.State.UpdateMode);
    });
    std::vector<TRoadQso> expected = ThreeQsos();
    expected[1].Name = "Franz";
    EXPECT_EQ(ReadBackLogbook(), expected);
}

// The disk fills while an ADIF import adds to the current logbook: the import stops, says how many
// QSOs it stored, and the program goes on; the QSOs stored before and by the import are all there.
TEST_F(TRoadTest, ImportOnAFullDiskStopsAndSaysHowManyQsosWereStored) {
    Seed(ThreeQsos());
    std::string adif = "ADIF export\n<EOH>\n";
    std::vector<std::string> calls;
    for (int i = 0; i < 40; ++i) {
        const std::string call =
            "DL" + std::to_string(i / 10) + "X" + std::string(1, char('A' + i % 10)) + "A";
        calls.push_back(call);
        const std::string minute = (i < 10 ? "0" : "") + std::to_string(i);
        adif += "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>20240310<TIME_ON:6>08" +
                minute + "00<MODE:2>CW<FREQ:6>14.025<NAME:4>Name<EOR>\n";
    }
    WriteFile("voll.adi", adif);
    StartProgram();

    {
        // The logbook's data file takes 12 more writes, then the disk is full.
        TDiskFillsAt full("LB300001.DAT", 12);
        AnswerAdifImportStart(Dir.File("voll.adi"));
        Responder.AnswerModal(mrOk);     // the field assignment, as the file names its fields
        Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
        Responder.AnswerButton("OK");    // the import's end message: no reconciliation on a full disk
        Click(Main->MenueLogbuch);
        Click(Main->menueLogImport);
        EXPECT_TRUE(full.Filled);
    }
    EXPECT_TRUE(Ends.empty()) << "the program would have ended";
    std::string told;
    for (const std::string& text : Responder.Texts())
        if (text.find("kein Platz mehr") != std::string::npos) told = text;
    ASSERT_FALSE(told.empty()) << "no message about the full disk";
    // One message, the true one: nothing said of a reconciliation that was not run.
    for (const std::string& text : Responder.Texts())
        EXPECT_EQ(text.find("Die QSOs sind importiert"), std::string::npos) << text;
    EXPECT_NE(told.find("Auf dem Datentr\xE4ger ist kein Platz mehr (" + Dir.Path() + ")."), std::string::npos) << told;

    const std::vector<TRoadQso> logged = ReadBackLogbook();
    ASSERT_GE(logged.size(), 3u);
    EXPECT_EQ(std::vector<TRoadQso>(logged.begin(), logged.begin() + 3), ThreeQsos());
    const size_t stored = logged.size() - 3;
    EXPECT_GT(stored, 0u);
    EXPECT_LT(stored, calls.size());
    EXPECT_NE(
        told.find("Der Import wurde abgebrochen. " + std::to_string(stored) + " QSOs wurden gespeichert."),
        std::string::npos)
        << told;
    for (size_t i = 0; i < stored; ++i)
        EXPECT_EQ(logged[3 + i].Call, calls[i]);
}

// The same into a new logbook, which the import fills without index work and writes in large
// blocks: the disk fills at one of those blocks, and the QSOs it held are lost. The import counts
// what the new logbook holds and says so; the logbook worked in before is untouched.
TEST_F(TRoadTest, ImportIntoANewLogbookOnAFullDiskSaysHowManyQsosWereStored) {
    Seed(ThreeQsos());
    std::string adif = "ADIF export\n<EOH>\n";
    for (int i = 0; i < 120; ++i) {
        const std::string call =
            "OK" + std::to_string(i / 26) + "X" + std::string(1, char('A' + i % 26)) + "A";
        const std::string time = (i / 60 < 10 ? "0" : "") + std::to_string(i / 60 + 8) +
                                 (i % 60 < 10 ? "0" : "") + std::to_string(i % 60) + "00";
        adif += "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>20240310<TIME_ON:6>" +
                time + "<MODE:2>CW<FREQ:6>14.025<NAME:4>Name<EOR>\n";
    }
    WriteFile("neu.adi", adif);
    StartProgram();
    // Blocks of a few QSOs, so that some reach the disk before it is full.
    SetEngineAppendBufferBytes(2048);
    {
        TDiskFillsAt full("LB300003.DAT", 4);
        AnswerAdifImportStart(Dir.File("neu.adi"));
        Responder.AnswerModal(mrOk);     // the field assignment, as the file names its fields
        Responder.AnswerButton("&Ja");   // "Daten in eine neue Logbuchdatei importieren?"
        Responder.AnswerButton("OK");    // the import's end message: no reconciliation on a full disk
        Responder.AnswerModal(mrOk, [] { // the logbook choice at the end: OK as it opens
            ASSERT_NE(TLogbuchwahl::Active, nullptr);
            TLogbuchwahl::Active->Show();
            QApplication::processEvents();
            Click(TLogbuchwahl::Active->btnok);
        });
        Click(Main->MenueLogbuch);
        Click(Main->menueLogImport);
        EXPECT_TRUE(full.Filled);
    }
    SetEngineAppendBufferBytes(0);
    EXPECT_TRUE(Ends.empty()) << "the program would have ended";
    std::string told;
    for (const std::string& text : Responder.Texts())
        if (text.find("kein Platz mehr") != std::string::npos) told = text;
    ASSERT_FALSE(told.empty()) << "no message about the full disk";

    EXPECT_EQ(ReadBackLogbook(), ThreeQsos());
    const int32_t worked = LogbookNumber;
    LogbookNumber = 3;
    const std::vector<TRoadQso> imported = ReadBackLogbook();
    LogbookNumber = worked;
    EXPECT_LT(imported.size(), 120u);
    EXPECT_NE(told.find("Der Import wurde abgebrochen. " + std::to_string(imported.size()) +
                        " QSOs wurden gespeichert."),
              std::string::npos)
        << told;
}
