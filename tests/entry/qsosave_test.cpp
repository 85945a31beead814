// Saving the entry's QSO over a real logbook, call list and statistics file.
#include "entry/qsosave.h"

#include "components/tagfields.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/keybuild.h"
#include "datafiles/keyparts.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "entry/calllist.h"
#include "entry/callnotes.h"
#include "platform/os/osclock.h"
#include "platform/os/osfile.h"
#include "stats/statupkeep.h"
#include "tests/datafiles/logbuch_fixture.h"
#include "tests/entry/fake_entry_host.h"

#include <algorithm>
#include <tuple>

namespace {

const std::string NoCallQuestion = "Kein Rufzeichen angegeben. Rufzeichen jetzt eintragen?";
const std::string OwnCallText = "QSO mit eigenem Rufzeichen nicht m\xF6glich";
const std::string FailureText = "Das QSO konnte nicht gespeichert werden.";

// A statistics record in comparable form. Equality takes in the two counts, so comparing lists
// finds wrong numbers as well as missing rows.
struct TStatRow {
    std::string Category, Entity;
    char ModeClass, Band;
    int32_t Worked, Confirmed;
    bool operator==(const TStatRow&) const = default;
};

// Lets the test framework print rows readably when two lists differ.
std::ostream& operator<<(std::ostream& out, const TStatRow& r) {
    return out << r.Category << " '" << r.Entity << "' " << r.ModeClass << r.Band << " " << r.Worked << "/"
               << r.Confirmed;
}

// Drives SaveEntryQso through a fake window over real files. Tests put values into the record
// buffer with NewEntry, LoadQso and Set, save, and then read back with Stored, ListTag and
// StatRows.
class TQsoSaveTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        TaggedFieldGetHook = TaggedFieldGet;
        SavedOwnCall = OwnCall;
        // A fixed own call, so that the refusal can be tested and no other test call is taken for
        // it by accident.
        OwnCall = "DL9OWN";
        ASSERT_TRUE(OpenLogbookQsoFile());
        ASSERT_TRUE(OpenCallListFile());
    }
    void TearDown() override {
        // Faults and the fixed clock go first, so that closing the files below runs without
        // injected failures.
        OsSetFaultHook(nullptr);
        OsSetClockOverride(nullptr);
        while (CallListFile != nullptr)
            CloseCallListFile();
        while (StatisticsFile != nullptr)
            CloseStatisticsFile();
        while (PrefixFile != nullptr)
            ClosePrefixFile();
        while (StationFile != nullptr)
            CloseStationFile();
        while (CallNoteFile != nullptr)
            CloseCallNoteFile();
        while (CallDataFile != nullptr)
            CloseCallDataFile();
        TaggedFieldGetHook = nullptr;
        OwnCall = SavedOwnCall;
        TLogbookTest::TearDown();
    }

    // Follows the host's state, so the same helpers work on the logbook (1) and on the
    // selected-QSO file (2) used further down.
    uint16_t Kind() const { return Host.State.FileKind; }

    // A new entry as the window loads it: the empty record is the loaded copy.
    void NewEntry(const std::string& call, const std::string& date = "01.02.2024",
                  const std::string& start = "12:00") {
        // The copy is taken before the fields are set. The order matters: a save can compare the
        // record with the copy, and a new entry has to start from an empty one.
        ClearQsoRecord(1, Kind());
        SaveQsoRecordCopy(Kind());
        Host.State.UpdateMode = false;
        Set(2, call);
        Set(1, date);
        Set(28, start);
        Set(3, "DL");
        Set(5, "EU");
        Set(16, "SSB");
        Set(18, "14.200");
    }
    // The stored QSO of that number loaded for changing.
    void LoadQso(int32_t number) {
        // Finding the QSO fills the record buffer. The copy keeps the state before the change, and
        // the reference key is what identifies the QSO if the file is moved before saving.
        ASSERT_TRUE(FindQsoByRefKey(1, Kind(), LongToKey5(number)));
        SaveQsoRecordCopy(Kind());
        Host.State.UpdateMode = true;
        QsoRefKey(1, Kind(), Host.State.LoadedRefKey);
    }
    void Set(TQsoFieldNo field, const std::string& text) { Host.SetEntryField(field, text); }
    std::string Get(TQsoFieldNo field) const { return Host.GetEntryField(field); }

    // Field of the stored QSO of that number (the entry's buffer is kept).
    std::string Stored(int32_t number, TQsoFieldNo field, uint16_t kind = 1) {
        // The search overwrites the one record buffer that the entry uses too, so it is put aside
        // and restored. A QSO that is not found also gives an empty text, which is why the tests
        // check QsoCount as well.
        TempSaveQsoRecord(kind);
        std::string text;
        if (FindQsoByRefKey(1, kind, LongToKey5(number))) GetQsoField(1, field, kind, text);
        TempRestoreQsoRecord(kind);
        return text;
    }

    static std::string ListTag(const std::string& call, uint8_t tag) {
        CallListFile->ReadFind(1, PadStr(call, 10));
        if (DbShellStatus != 0) return "<none>";
        return ListExtraFieldGet(tag);
    }

    // Reads the whole statistics file in index order into a list.
    static std::vector<TStatRow> StatRows() {
        std::vector<TStatRow> rows;
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(OpenStatisticsFile());
        for (StatisticsFile->ReadFirst(1); DbShellStatus == 0; StatisticsFile->ReadNext(1)) {
            const TStatRecord& r = *StatisticsBuffer;
            rows.push_back({std::string(1, r.Category), GetShortStr(r.Entity, 8), r.ModeClass, r.Band,
                            r.Worked, r.Confirmed});
        }
        CloseStatisticsFile();
        // Sorts by category, entity, mode class and band, so two lists can be compared whatever
        // order the records were read in.
        std::sort(rows.begin(), rows.end(), [](const TStatRow& a, const TStatRow& b) {
            return std::tie(a.Category, a.Entity, a.ModeClass, a.Band) <
                   std::tie(b.Category, b.Entity, b.ModeClass, b.Band);
        });
        return rows;
    }

    // Opens of the logbook's data file fail (a vanished path) the next `count` times; the engine
    // asks whether to try again, and the answer is no.
    void FailLogbookOpens(int count) {
        // Closes the file underneath, so that the next access has to open it again and meets the
        // fault hook.
        LogbookFile->CloseFileBlock();
        OpensLeft = count;
        OsSetFaultHook([this](TOsCall call, int32_t, const std::string& path) -> uint32_t {
            if (call != TOsCall::Open || path.find("LB300001.DAT") == std::string::npos || OpensLeft == 0)
                return 0;
            // Counts down with each refused open; at zero the hook returns 0 and the file opens
            // normally again, without the hook being removed.
            --OpensLeft;
            return OsErrPathNotFound;
        });
        // One "No" for each failing open. Answers a test queues afterwards, such as the "OK" for
        // the failure message, come after these.
        for (int i = 0; i < count; ++i)
            Responder.AnswerButton("&Nein");
    }

    TFakeEntryHost Host;
    std::string SavedOwnCall;
    int OpensLeft = 0;
};

// Yes returns to the callsign field and stores nothing, so the same entry can be saved again. No
// stores the QSO without a call and goes on to the next entry.
TEST_F(TQsoSaveTest, AnEmptyCallIsAskedAbout) {
    NewEntry("");
    Responder.AnswerButton("&Ja");
    SaveEntryQso(Host);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{NoCallQuestion});
    EXPECT_EQ(Host.Focused, std::vector<int>{EntryCall});
    EXPECT_EQ(QsoCount(1, 1), 0);
    EXPECT_EQ(Host.LoadEntryCount, 0);

    Responder.AnswerButton("&Nein");
    SaveEntryQso(Host);
    EXPECT_EQ(QsoCount(1, 1), 1) << "No saves the QSO without a call";
    EXPECT_EQ(Stored(1, 2), "");
    EXPECT_EQ(Stored(1, 16), "SSB");
    EXPECT_EQ(CallListFile->KeyCount(1), 0) << "no call-list record for a missing call";
    EXPECT_EQ(Host.LoadEntryCount, 1);
}

// With no own call set, both calls are empty and would compare equal, so the refusal must not
// apply.
TEST_F(TQsoSaveTest, WithoutAnOwnCallSetAQsoWithoutCallIsStillSaved) {
    OwnCall.clear();
    NewEntry("");
    Responder.AnswerButton("&Nein");
    SaveEntryQso(Host);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{NoCallQuestion}) << "not taken for the own call";
    EXPECT_EQ(QsoCount(1, 1), 1);
    EXPECT_EQ(Host.LoadEntryCount, 1);
}

// The own call is recognised with a suffix and behind a prefix too. Each refusal puts the focus
// back on the callsign and leaves logbook, call list and entry alone.
TEST_F(TQsoSaveTest, TheOwnCallIsRefused) {
    for (const char* call : {"DL9OWN", "DL9OWN/P", "EA8/DL9OWN"}) {
        NewEntry(call);
        Responder.AnswerButton("OK");
        SaveEntryQso(Host);
        EXPECT_EQ(Responder.Texts().back(), OwnCallText) << call;
    }
    EXPECT_EQ(QsoCount(1, 1), 0);
    EXPECT_EQ(Host.Focused, std::vector<int>(3, EntryCall));
    EXPECT_EQ(CallListFile->KeyCount(1), 0);
    EXPECT_EQ(Host.LoadEntryCount, 0);
}

// Follows one complete save: log note, call note, call-list data and the calls made to the window.
// The call list and the note are filed under the base call DL2ABC, while the QSO keeps "DL2ABC/P".
TEST_F(TQsoSaveTest, ANewQsoIsStoredWithItsCallDataAndTheNextEntryFollows) {
    Host.PostEditFocusedCount = 0;
    NewEntry("DL2ABC/P");
    Set(19, "Hans");
    Set(7, "A01");
    Set(69, "HH");
    Set(6, "JO62MM");
    Set(20, "Berlin");
    Set(36, "DL9XX");
    Host.LogNote = std::string(300, 'n');
    Host.CallNote = "Nur direkt";
    SaveEntryQso(Host);

    EXPECT_EQ(Host.PostEditFocusedCount, 1);
    EXPECT_EQ(Host.TakeCount, 1);
    // ASSERT, since the checks that follow read this QSO.
    ASSERT_EQ(QsoCount(1, 1), 1);
    EXPECT_EQ(Stored(1, 2), "DL2ABC/P");
    EXPECT_EQ(Stored(1, 66), std::string(253, 'n')) << "as much of the log note as a QSO field holds";
    EXPECT_EQ(ReadCallNote("DL2ABC"), "Nur direkt");
    // Another station's portable call: its home QTH and locator stay as they were.
    EXPECT_EQ(ListTag("DL2ABC", 4), "Hans");
    EXPECT_EQ(ListTag("DL2ABC", 6), "A01");
    EXPECT_EQ(ListTag("DL2ABC", 14), "HH");
    EXPECT_EQ(ListTag("DL2ABC", 16), "DL9XX");
    // Tags 7 and 15 stay empty although the QSO has a place and a locator: a portable station's
    // location is not its home.
    EXPECT_EQ(ListTag("DL2ABC", 7), "");
    EXPECT_EQ(ListTag("DL2ABC", 15), "");
    EXPECT_EQ(Host.PositionOnCurrentCount, 1);
    EXPECT_EQ(Host.LoadEntryCount, 1);
    EXPECT_EQ(Host.SaveFailures, 0);
    EXPECT_EQ(Host.CloseCount, 0);
    EXPECT_TRUE(Host.State.SwlCarry.Empty()) << "no SWL mode";
}

// The first three calls are club or training calls, whose operator changes, so the name is cleared
// rather than replaced. DL1ABC is the counter-example and takes the new name.
TEST_F(TQsoSaveTest, ClubAndTrainingCallsLoseTheirCallListName) {
    for (const char* call : {"DL0ABC", "DK0XY", "DN1AA", "DL1ABC"}) {
        ASSERT_TRUE(ReadOrAddCallListRecord(call));
        // An old name is stored first, so that an empty result shows it was cleared and not just
        // never written.
        ListExtraFieldPut(4, "Alter Name");
        ASSERT_TRUE(WriteCallListRecord(call));
        NewEntry(call);
        Set(19, "Klubstation");
        SaveEntryQso(Host);
        EXPECT_EQ(ListTag(call, 4), std::string(call) == "DL1ABC" ? "Klubstation" : "") << call;
    }
}

// The call-list buffer is shared and still holds DL1ABC when the save begins. The name must go
// into a record for DL2XYZ, which the save has to add, making two.
TEST_F(TQsoSaveTest, TheCallListRecordWrittenIsTheSavedCallsOwn) {
    // The last lookup read DL1ABC's record; the QSO saved is of another call.
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    ListExtraFieldPut(4, "Hans");
    ASSERT_TRUE(WriteCallListRecord("DL1ABC"));
    NewEntry("DL2XYZ");
    Set(19, "Fritz");
    SaveEntryQso(Host);
    EXPECT_EQ(ListTag("DL1ABC", 4), "Hans");
    EXPECT_EQ(ListTag("DL2XYZ", 4), "Fritz");
    EXPECT_EQ(CallListFile->KeyCount(1), 2);
}

// Takes the entry's per-call fields into whatever record the call-list buffer holds, as the window does.
class TCallFieldsHost : public TFakeEntryHost {
public:
    // Writes without checking whose record is in the buffer, so the save has to bring up the right
    // record before it takes the fields.
    void TakeFieldsIntoRecord() override {
        TFakeEntryHost::TakeFieldsIntoRecord();
        ListExtraFieldPut(1, "4711");
        ListExtraFieldPut(17, "Bemerkung");
    }
};

// Covers two sources of data that have to meet in one record: the background data copied at the
// lookup and the fields taken at saving, with another call's record read in between.
TEST_F(TQsoSaveTest, CallDataSurviveAnotherCallsRecordReadSinceTheLookup) {
    ASSERT_TRUE(ReadOrAddCallListRecord("DL2XYZ"));
    ListExtraFieldPut(4, "Fritz");
    ASSERT_TRUE(WriteCallListRecord("DL2XYZ"));

    // The lookup of DL1ABC: its record is added and takes the background data.
    ASSERT_TRUE(OpenCallDataFile());
    CallDataFile->ClearRecord();
    PutShortStr(CallDataBuffer->Callsign, 14, "DL1ABC");
    ExtraFieldPut(11, "01.02.1950");
    ExtraFieldPut(15, "M1");
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    // The copied data are not written here, so they exist in the buffer alone. The read of DL2XYZ
    // below replaces that buffer, and the save still has to store them: background tag 11 arrives
    // as list tag 18, and 15 as 8.
    CopyCallDataIntoCallList();
    // Then a list column reads the call data of another QSO's call.
    CallListFile->ReadFind(1, PadStr("DL2XYZ", 10));
    ASSERT_EQ(DbShellStatus, 0);

    TCallFieldsHost host;
    // This test uses its own host, which needs the fixture's file and list settings.
    host.State = Host.State;
    ClearQsoRecord(1, Kind());
    SaveQsoRecordCopy(Kind());
    host.SetEntryField(2, "DL1ABC");
    host.SetEntryField(1, "01.02.2024");
    host.SetEntryField(28, "12:00");
    host.SetEntryField(19, "Hans");
    SaveEntryQso(host);
    ASSERT_EQ(QsoCount(1, 1), 1);

    EXPECT_EQ(ListTag("DL1ABC", 1), "4711") << "the entry's DIG number";
    EXPECT_EQ(ListTag("DL1ABC", 17), "Bemerkung");
    EXPECT_EQ(ListTag("DL1ABC", 4), "Hans");
    EXPECT_EQ(ListTag("DL1ABC", 18), "01.02.1950") << "the background data";
    EXPECT_EQ(ListTag("DL1ABC", 8), "M1");
    EXPECT_EQ(ListTag("DL2XYZ", 1), "") << "the other call's record is untouched";
    EXPECT_EQ(ListTag("DL2XYZ", 17), "");
    EXPECT_EQ(ListTag("DL2XYZ", 4), "Fritz");
}

TEST_F(TQsoSaveTest, DurationNinetyNineSetsTheEndTimeAtSaving) {
    // Fixes the clock at 14:07, far from the start times, so an end time worked out from the start
    // would be noticed.
    OsSetClockOverride([] {
        TOsLocalTime t;
        t.Year = 2024;
        t.Month = 2;
        t.Day = 1;
        t.Hour = 14;
        t.Minute = 7;
        return t;
    });
    const int32_t savedOffset = UtcOffsetHours;
    UtcOffsetHours = 0;
    // Byte 3535 of the project holds the duration; 99 means the end time is taken from the clock
    // at saving.
    reinterpret_cast<uint8_t*>(CurrentProject)[3535] = 99;

    NewEntry("DL1ABC");
    SaveEntryQso(Host);
    EXPECT_EQ(Stored(1, 37), "14:07");

    NewEntry("DL1ABC", "01.02.2024", "12:30");
    Set(37, "12:45");
    SaveEntryQso(Host);
    EXPECT_EQ(Stored(2, 37), "12:45") << "a typed end time stays";

    reinterpret_cast<uint8_t*>(CurrentProject)[3535] = 5;
    NewEntry("DL1ABC", "01.02.2024", "13:00");
    SaveEntryQso(Host);
    // With an ordinary duration the end time is not the save's business; EndTimeFromStart works it
    // out earlier, from the start time.
    EXPECT_EQ(Stored(3, 37), "") << "only duration 99 sets it here";
    UtcOffsetHours = savedOffset;
}

// Each failed add is tried again one second later: 12:00:00, :01 and :02 fail and :03 is stored.
// Field 44 carries the seconds, while field 28 keeps hours and minutes and so does not change.
TEST_F(TQsoSaveTest, AFailedAddMovesTheStartOnBySecondsWithinTheMinute) {
    NewEntry("DL1ABC", "01.02.2024", "12:00");
    FailLogbookOpens(3);
    SaveEntryQso(Host);
    ASSERT_EQ(QsoCount(1, 1), 1);
    EXPECT_EQ(Stored(1, 44), "12:00:03");
    EXPECT_EQ(Stored(1, 28), "12:00") << "hh:mm as typed";
    EXPECT_EQ(Host.SaveFailures, 0);
    EXPECT_EQ(Host.LoadEntryCount, 1);
}

// When the retries run out, the entry has to look as it did before: same call, start time back at
// 12:00:00, no statistics and no move to a next entry.
TEST_F(TQsoSaveTest, AnAddThatStillFailsKeepsTheEntryAndCountsNothing) {
    NewEntry("DL1ABC", "01.02.2024", "12:00");
    FailLogbookOpens(11); // the add and its ten retries
    Responder.AnswerButton("OK");
    SaveEntryQso(Host);
    OsSetFaultHook(nullptr);

    EXPECT_EQ(Responder.Texts().back(), FailureText);
    // Eleven retry questions and the final failure message.
    EXPECT_EQ(Responder.Texts().size(), 12u);
    EXPECT_EQ(Host.SaveFailures, 1);
    EXPECT_EQ(Host.LoadEntryCount, 0) << "the entry stays";
    EXPECT_EQ(Host.PositionOnCurrentCount, 0);
    EXPECT_EQ(Get(2), "DL1ABC");
    EXPECT_EQ(Get(44), "12:00:00") << "without the seconds of the retries";
    EXPECT_EQ(QsoCount(1, 1), 0);
    EXPECT_TRUE(StatRows().empty());

    // The same entry saves once the file is there again.
    SaveEntryQso(Host);
    ASSERT_EQ(QsoCount(1, 1), 1);
    EXPECT_EQ(Stored(1, 44), "12:00:00");
    EXPECT_FALSE(StatRows().empty());
}

// The statistics are kept up to date with every save instead of being recounted. The test compares
// them with a full rebuild, so a contribution taken out under the wrong band, mode or entity would
// show.
TEST_F(TQsoSaveTest, StatisticsAfterAddsAndUpdatesMatchARebuild) {
    const struct {
        const char* Call;
        const char* Prefix;
        const char* Frequency;
        const char* Mode;
        const char* Qsl;
        const char* Locator;
    } qsos[] = {
        {"DL1ABC", "DL", "14.200", "SSB", "J", "JO62MM"},
        {"F5XYZ", "F", "7.010", "CW", "", "JN18"},
        {"DL1ABC", "DL", "3.550", "CW", "N", ""},
    };
    // Gives the QSOs distinct start times, 12:00 to 12:02.
    int minute = 0;
    for (const auto& q : qsos) {
        NewEntry(q.Call, "01.02.2024", "12:0" + std::to_string(minute++));
        Set(3, q.Prefix);
        Set(18, q.Frequency);
        Set(16, q.Mode);
        Set(12, q.Qsl);
        Set(6, q.Locator);
        SaveEntryQso(Host);
    }
    ASSERT_EQ(QsoCount(1, 1), 3);

    // Changing band, mode, QSL and entity of a stored QSO moves its contribution.
    LoadQso(2);
    Set(2, "EA8AA");
    Set(3, "EA8");
    Set(5, "AF");
    Set(18, "21.300");
    Set(16, "SSB");
    Set(12, "J");
    SaveEntryQso(Host);
    EXPECT_EQ(QsoCount(1, 1), 3);
    EXPECT_EQ(Stored(2, 2), "EA8AA");
    EXPECT_TRUE(Host.State.UpdateMode) << "LoadEntry(false, keep) is the window's";

    // Taken before the rebuild, which replaces the file's contents.
    const std::vector<TStatRow> kept = StatRows();
    EXPECT_NE(std::find_if(kept.begin(), kept.end(), [](const TStatRow& r) { return r.Entity == "EA8"; }),
              kept.end());
    // F5XYZ was the one QSO with France, so its row has to be gone and not just stand at zero.
    EXPECT_EQ(std::find_if(kept.begin(), kept.end(), [](const TStatRow& r) { return r.Entity == "F"; }),
              kept.end());
    RebuildStatistics();
    EXPECT_EQ(kept, StatRows());
}

// The old contribution must not be lost when the new record cannot be written.
TEST_F(TQsoSaveTest, AnUpdateThatFailsLeavesTheStatisticsAsTheyWere) {
    NewEntry("DL1ABC");
    Set(12, "J");
    SaveEntryQso(Host);
    const std::vector<TStatRow> before = StatRows();
    ASSERT_FALSE(before.empty());

    LoadQso(1);
    Set(3, "F");
    Set(18, "7.010");
    // One failure is enough: unlike an add, an update is not repeated with a later start time.
    FailLogbookOpens(1);
    Responder.AnswerButton("OK");
    SaveEntryQso(Host);
    OsSetFaultHook(nullptr);
    EXPECT_EQ(Responder.Texts().back(), FailureText);
    EXPECT_EQ(Host.SaveFailures, 1);
    EXPECT_EQ(Get(3), "F") << "the entry keeps the change";
    // Read from the file again, while the check above reads the entry's buffer; the two differ
    // after a failed update.
    EXPECT_EQ(Stored(1, 3), "DL");
    EXPECT_EQ(StatRows(), before);
}

// The lower list reads its rows through the entry's file and record buffer.
TEST_F(TQsoSaveTest, AnUpdateRewritesTheLoadedQsoWhereverTheListLeftTheFile) {
    for (const char* call : {"DL1ABC", "F5XYZ", "OE1AA"}) {
        NewEntry(call);
        SaveEntryQso(Host);
    }
    LoadQso(1);
    // Controls are written into the record when the save takes the fields, as a real window would
    // do it.
    Host.Controls = {{2, "DL1ABC"}, {19, "Franz"}};
    // Moves both the file position and the buffer to QSO 3. The save has to return to QSO 1 by its
    // reference key before taking the fields, or "Franz" would end up in the wrong row.
    ASSERT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(3))); // the list reads the last row
    SaveEntryQso(Host);
    EXPECT_TRUE(Responder.Texts().empty());
    EXPECT_EQ(QsoCount(1, 1), 3);
    EXPECT_EQ(Stored(1, 19), "Franz");
    EXPECT_EQ(Stored(1, 2), "DL1ABC");
    EXPECT_EQ(Stored(3, 2), "OE1AA");
    EXPECT_EQ(Stored(3, 19), "") << "the row the list read is untouched";

    // Where the file still stands on the loaded QSO, what the entry put into the record is kept.
    LoadQso(2);
    // Set in the buffer and not among the controls. Reading the record again without need would
    // lose it, so the save may do that just when the file has moved.
    Set(29, "nur im Puffer");
    Host.Controls = {{2, "F5XYZ"}, {19, "Pierre"}};
    SaveEntryQso(Host);
    EXPECT_EQ(Stored(2, 19), "Pierre");
    EXPECT_EQ(Stored(2, 29), "nur im Puffer");
}

// The update has to notice that its QSO is gone, as the file now stands on a different one that
// must not be overwritten.
TEST_F(TQsoSaveTest, AnUpdateOfAQsoDeletedMeanwhileWritesNothingAndLeavesChangeMode) {
    for (const char* call : {"DL1ABC", "F5XYZ", "OE1AA"}) {
        NewEntry(call);
        SaveEntryQso(Host);
    }
    const std::vector<TStatRow> before = StatRows();
    LoadQso(2);
    Host.Controls = {{2, "F5XYZ"}, {19, "Pierre"}};
    // Deleted as the lower list deletes it; the file moves on to the next QSO.
    StatisticsRemoveQso(0);
    // Done after StatisticsRemoveQso, which needs the QSO while it still exists.
    DeleteQso(1, 1, true);
    ASSERT_EQ(QsoCount(1, 1), 2);
    Responder.AnswerButton("OK");
    SaveEntryQso(Host);
    EXPECT_EQ(Responder.Texts(),
              std::vector<std::string>{"Das QSO ist nicht mehr im Logbuch und wurde nicht gespeichert."});
    EXPECT_EQ(QsoCount(1, 1), 2);
    EXPECT_EQ(Stored(3, 2), "OE1AA");
    EXPECT_EQ(Stored(3, 19), "");
    // Leaving change mode keeps the typed data usable: the next save adds them as a new QSO.
    EXPECT_FALSE(Host.State.UpdateMode);

    // Saved once more, the entry is a new QSO.
    SaveEntryQso(Host);
    EXPECT_EQ(QsoCount(1, 1), 3);
    // The new QSO gets number 4; the freed number 2 is not used again.
    EXPECT_EQ(Stored(4, 2), "F5XYZ");
    EXPECT_EQ(Stored(4, 19), "Pierre");
    // The same call, band and mode are counted once more, so the rows match those from before the
    // deletion.
    EXPECT_EQ(StatRows(), before);
}

TEST_F(TQsoSaveTest, SwlPairsCarryTheReverseQsoOnce) {
    // Byte 3855 switches the SWL mode on.
    reinterpret_cast<uint8_t*>(CurrentProject)[3855] = 1;
    NewEntry("DL1ABC", "01.02.2024", "12:34");
    Set(45, "F5XYZ");
    Set(31, "57");
    Set(48, "59");
    Set(18, "14.250");
    Set(32, "100");
    SaveEntryQso(Host);
    // Copied, because the next save changes the carry in the host's state.
    const TSwlCarry carry = Host.State.SwlCarry;
    EXPECT_EQ(carry.Call, "DL1ABC");
    EXPECT_EQ(carry.PartnerCall, "F5XYZ");
    EXPECT_EQ(carry.Date, EncodeDayNumber(1, 2, 2024));
    EXPECT_EQ(carry.Start, HMSToSeconds(12, 34, 0));
    EXPECT_EQ(carry.RstReceived, "57");
    EXPECT_EQ(carry.RstWorked, "59");
    EXPECT_DOUBLE_EQ(carry.Frequency, 14.25);
    EXPECT_EQ(carry.Mode, "SSB");
    EXPECT_EQ(carry.Power, "100");

    // The reverse QSO, as the next entry shows it: saving it ends the pair.
    NewEntry("F5XYZ", "01.02.2024", "12:34");
    Set(45, "DL1ABC");
    Set(31, "59");
    Set(48, "57");
    SaveEntryQso(Host);
    EXPECT_TRUE(Host.State.SwlCarry.Empty());
    EXPECT_EQ(QsoCount(1, 1), 2);

    // Byte 3856 turns the carry-over off while SWL mode stays on.
    reinterpret_cast<uint8_t*>(CurrentProject)[3856] = 1;
    NewEntry("G4AAA");
    Set(45, "F5XYZ");
    SaveEntryQso(Host);
    EXPECT_TRUE(Host.State.SwlCarry.Empty()) << "SWL without the partner's carry-over";
}

// Both calls belong to the same entity, band and mode, so the second QSO has to raise the counts
// of the same row.
TEST_F(TQsoSaveTest, TheReverseSwlQsoIsCountedOnTopOfTheFirst) {
    reinterpret_cast<uint8_t*>(CurrentProject)[3855] = 1;
    NewEntry("DL1ABC", "01.02.2024", "12:34");
    Set(45, "DL2XYZ");
    Set(12, "J");
    SaveEntryQso(Host);

    // The next entry as the window prepares it: the carried pair is in the record it keeps as loaded.
    ClearQsoRecord(1, Kind());
    Set(2, "DL2XYZ");
    Set(45, "DL1ABC");
    Set(1, "01.02.2024");
    Set(28, "12:34");
    Set(3, "DL");
    Set(5, "EU");
    Set(16, "SSB");
    Set(18, "14.200");
    Set(12, "J");
    // Unlike in NewEntry, the copy is taken after the fields are set and so holds a complete QSO.
    // The save must not subtract it as an old version, because UpdateMode is false.
    SaveQsoRecordCopy(Kind());
    SaveEntryQso(Host);
    ASSERT_EQ(QsoCount(1, 1), 2);

    const std::vector<TStatRow> kept = StatRows();
    RebuildStatistics();
    EXPECT_EQ(kept, StatRows()) << "a new QSO takes nothing out of the statistics";
}

// A net round keeps some fields for the next station: 30, 29, 42 and 16 go to slots 0, 1, 3 and 8.
// The second half shows how a change window ends: it closes after saving, unless it is maximised,
// and then an entry is loaded instead.
TEST_F(TQsoSaveTest, NetListRoundKeepsItsFieldsAndAChangeWindowCloses) {
    Host.NetList = true;
    NewEntry("DL1ABC");
    Set(30, "59");
    Set(29, "Runde");
    Set(42, "JO62");
    SaveEntryQso(Host);
    EXPECT_EQ(Host.NetListUpdates, 1);
    EXPECT_EQ(Host.State.RoundKeep[0], "59");
    EXPECT_EQ(Host.State.RoundKeep[1], "Runde");
    EXPECT_EQ(Host.State.RoundKeep[3], "JO62");
    EXPECT_EQ(Host.State.RoundKeep[8], "SSB");

    Host.NetList = false;
    Host.State.ChangeWindow = true;
    LoadQso(1);
    Set(29, "ge\xE4ndert");
    SaveEntryQso(Host);
    EXPECT_EQ(Host.CloseCount, 1);
    EXPECT_EQ(Host.LoadEntryCount, 1) << "only the first save prepared a new entry";
    EXPECT_EQ(Stored(1, 29), "ge\xE4ndert");
    EXPECT_EQ(Host.State.RoundKeep[1], "Runde") << "outside the net list the round stays";

    Host.Maximised = true;
    LoadQso(1);
    SaveEntryQso(Host);
    EXPECT_EQ(Host.CloseCount, 1) << "a maximised change window stays open";
    EXPECT_EQ(Host.LoadEntryCount, 2);
}

// Sets up an entry that works on the selected-QSO file of a query, where a change also has to
// reach the original in the logbook.
class TSelectedQsoSaveTest : public TQsoSaveTest {
protected:
    void SetUp() override {
        TQsoSaveTest::SetUp();
        ASSERT_TRUE(OpenSelectedQsoFile());
        // Two logbook QSOs; the second is in the selected-QSO file of a query.
        for (const char* call : {"DL1ABC", "F5XYZ"}) {
            NewQso(call, "01.02.2024", "12:00:00");
            SetQsoField(1, 16, 1, "CW");
            AddQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0);
        }
        // Copies the QSO in the buffer, which is F5XYZ, the last one added.
        ASSERT_TRUE(CopyQsoToWorkLogbook(1, true));
        Host.State.ListKind = 4;
        Host.State.FileKind = 2;
        Host.State.SelectedListFlag = 1;
    }
    void TearDown() override {
        while (SelectedQsoFile != nullptr)
            CloseSelectedQsoFile();
        TQsoSaveTest::TearDown();
    }
    // ReadFirst is enough, as the file holds a single QSO. Its reference key is the one it has in
    // the logbook, which is how the original is found.
    void LoadSelected() {
        SelectedQsoFile->ReadFirst(1);
        ASSERT_EQ(DbShellStatus, 0);
        SaveQsoRecordCopy(2);
        Host.State.UpdateMode = true;
        QsoRefKey(1, 2, Host.State.LoadedRefKey);
    }
};

TEST_F(TSelectedQsoSaveTest, TheChangeReachesTheSelectedFileAndTheLogbook) {
    LoadSelected();
    EXPECT_EQ(Get(2), "F5XYZ");
    Set(16, "SSB");
    Set(29, "aus der Abfrage");
    SaveEntryQso(Host);
    EXPECT_TRUE(Responder.Texts().empty());
    // Reads the record again, so that Get shows what was stored and not what was typed.
    SelectedQsoFile->ReadFirst(1);
    EXPECT_EQ(Get(16), "SSB");
    EXPECT_EQ(Stored(2, 16), "SSB");
    EXPECT_EQ(Stored(2, 29), "aus der Abfrage");
    EXPECT_EQ(Stored(1, 16), "CW") << "the other logbook QSO is untouched";
    EXPECT_EQ(QsoCount(1, 1), 2);
}

// The selected file is still updated when the original is gone; the user is told, and no new
// logbook QSO is made.
TEST_F(TSelectedQsoSaveTest, AMissingOriginalIsReported) {
    LoadSelected();
    // Moves the logbook to the original, so that the delete takes this QSO.
    ASSERT_TRUE(FindQsoByRefKey(1, 1, Host.State.LoadedRefKey));
    DeleteQso(1, 1, false);
    ASSERT_EQ(DbShellStatus, 0);
    Set(29, "verwaist");
    Responder.AnswerButton("OK");
    SaveEntryQso(Host);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Originaleintrag nicht gefunden"});
    SelectedQsoFile->ReadFirst(1);
    EXPECT_EQ(Get(29), "verwaist") << "the selected-QSO file keeps the change";
    EXPECT_EQ(QsoCount(1, 1), 1);
}

TEST_F(TQsoSaveTest, MembershipsGoToTheRecordOfTheEntrysCall) {
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    ListExtraFieldPut(4, "Hans");
    NewEntry("DL2XYZ/P");
    // The six texts go to tags 8 to 13 by position: the first to 8, the third to 10, the sixth to
    // 13. Empty texts are written too, so the second call clears tag 8.
    SaveMemberships(Host, {"M1", "", "M3", "", "", "M6"});
    EXPECT_EQ(ListTag("DL2XYZ", 8), "M1");
    EXPECT_EQ(ListTag("DL2XYZ", 10), "M3");
    EXPECT_EQ(ListTag("DL2XYZ", 13), "M6");
    // DL1ABC's record was in the buffer at the start and must not receive them.
    EXPECT_EQ(ListTag("DL1ABC", 8), "");
    EXPECT_EQ(QsoCount(1, 1), 0) << "the QSO itself is not written";

    // The lookup's record of the same call keeps what the entry put into it.
    ASSERT_TRUE(ReadOrAddCallListRecord("DL2XYZ"));
    ListExtraFieldPut(17, "Bemerkung");
    // Tag 17 was put into the buffer and not written. As the buffer already holds DL2XYZ, saving
    // has to keep it instead of reading the record afresh.
    SaveMemberships(Host, {"", "M2", "", "", "", ""});
    EXPECT_EQ(ListTag("DL2XYZ", 8), "");
    EXPECT_EQ(ListTag("DL2XYZ", 9), "M2");
    EXPECT_EQ(ListTag("DL2XYZ", 17), "Bemerkung");
}

// Notes go to two places: the log note into field 66 of the entry, cut to 253 characters, and the
// call note into its own file at once.
TEST_F(TQsoSaveTest, NotesAndOwnDataAreStoredWithoutTheQso) {
    NewEntry("DL1ABC");
    Host.LogNote = std::string(260, 'l');
    Host.CallNote = "Kennt jeden";
    SaveNotes(Host);
    EXPECT_EQ(Host.TakeCount, 1);
    EXPECT_EQ(Get(66), std::string(253, 'l'));
    EXPECT_EQ(ReadCallNote("DL1ABC"), "Kennt jeden");

    ASSERT_TRUE(OpenStationFile());
    StationFile->ClearRecord();
    PutRecordText(StationBuffer, 1286, 4, 2, "1");
    PutRecordText(StationBuffer, 1286, 775, 255, "alt");
    StationFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    Host.State.StationCode = "1";
    // Antenna, transceiver and power go into the entry's fields, while the remark goes to the
    // record of the station named by StationCode.
    SaveOwnData(Host, "Dipol", "IC-7300", "100 W", "Keller");
    EXPECT_EQ(Get(33), "Dipol");
    EXPECT_EQ(Get(34), "IC-7300");
    EXPECT_EQ(Get(32), "100 W");
    // The key is padded to the two characters of the code field.
    StationFile->ReadFind(1, "1 ");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(GetShortStr(StationBuffer + 775, 255), "Keller");
    EXPECT_EQ(QsoCount(1, 1), 0);
}

} // namespace
