// The call lookup of the QSO entry over a real logbook and reference tables, behind the recording
// stand-in of the entry window.
#include "entry/calllookup.h"

#include "components/tagfields.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/keybuild.h"
#include "datafiles/keyparts.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "entry/calllist.h"
#include "entry/fieldchecks.h"
#include "platform/vcl/beep.h"
#include "tests/datafiles/logbuch_fixture.h"
#include "tests/entry/fake_entry_host.h"
#include "tests/support/prefix_records.h"

#include <cstring>

namespace {

// Follows a call from the entry field to the filled QSO fields, the reference names, the marks for
// new entities and the messages. The fixture opens a logbook and small reference tables; a test
// adds QSOs, list or background records, prepares the work record and then runs the whole lookup
// or a single check. Results are read from the work record, from Host.State and from the calls the
// host recorded. Host.State also carries the last call looked up, so tests with several cases
// reset it to get a full lookup. File buffers, project settings and language are global, which
// makes the order of preparation matter.
const std::string Neu = "<NEU>";

class TCallLookupTest : public TLogbookTest {
protected:
    void SetUp() override {
        // The base fixture comes first, because the lines below write into the current project and
        // open its logbook.
        TLogbookTest::SetUp();
        TaggedFieldGetHook = TaggedFieldGet;
        Beeps = 0;
        MessageBeepHook = [] { ++Beeps; };
        SavedOwnLocator = OwnLocator;
        OwnLocator = "JN48QR";
        // Starts the tests from the same logbook options. Bytes 3533 and 3534 switch the automatic
        // date and time, and 3636 holds the DOK check mode; the tests that need them set them
        // again.
        for (size_t offset : {3533, 3534, 3616, 3636, 4231})
            ProjectBytes()[offset] = 0;
        // Without a locator in the logbook, distances start from the program's own JN48QR.
        PutShortStr(ProjectBytes() + 3418, 6, "");
        ASSERT_TRUE(OpenLogbookQsoFile());
        ASSERT_TRUE(OpenCallListFile());
        ASSERT_TRUE(OpenCallDataFile());
        ASSERT_TRUE(OpenPrefixFile());
        ASSERT_TRUE(OpenDokFile());
        ASSERT_TRUE(OpenLdkFile());
        ASSERT_TRUE(OpenIotaFile());
        // After a lookup these values show up in the work record: the entity in field 3, 14 in
        // field 4, 28 in field 21, the continent in field 5 and the locator in field 49. The name
        // goes to Host.State.
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN16");
        // The one entity here with dates, 1 January 1950 to 27 April 1992. A QSO of 1985 falls
        // inside, one of 2024 after its end.
        AddPrefixRecord("EA8", "EA8", "Canary Islands", "33", "36", "AF", "IL18");
        AddPrefixRecord("YU", "YU", "Yugoslavia", "15", "28", "EU", "KN04", EncodeDayNumber(1, 1, 1950),
                        EncodeDayNumber(27, 4, 1992));
        AddArea(DokFile, DokBuffer, "A01", "Wuppertal", "DL");
        AddArea(LdkFile, LdkBuffer, "NW", "Nordrhein-Westfalen", "DL");
        Host.State.FileKind = 1;
        Host.State.ListKind = 1;
    }
    void TearDown() override {
        // The table holds the addresses of the global pointers, so the loop sees them change to
        // null as the files close. Files that a test never opened are passed over.
        for (auto [file, close] : std::initializer_list<std::pair<TDbFile**, void (*)()>>{
                 {&CallListFile, CloseCallListFile},
                 {&CallDataFile, CloseCallDataFile},
                 {&PrefixFile, ClosePrefixFile},
                 {&DokFile, CloseDokFile},
                 {&LdkFile, CloseLdkFile},
                 {&IotaFile, CloseIotaFile},
                 {&QslManagerFile, CloseQslManagerFile},
                 {&QslManager2File, CloseQslManager2File}})
            while (*file != nullptr)
                close();
        MessageBeepHook = nullptr;
        TaggedFieldGetHook = nullptr;
        OwnLocator = SavedOwnLocator;
        TLogbookTest::TearDown();
    }

    static uint8_t* ProjectBytes() { return reinterpret_cast<uint8_t*>(CurrentProject); }

    static void AddArea(TDbFile* file, uint8_t* buffer, const std::string& number, const std::string& name,
                        const std::string& dxcc) {
        // The buffer has to be the file's own record buffer, since AddRecord is given no data. The
        // DOK and LDK tables share this layout.
        file->ClearRecord();
        PutRecordText(buffer, 624, 4, 10, number);
        PutRecordText(buffer, 624, 15, 255, name);
        PutRecordText(buffer, 624, 551, 6, dxcc);
        file->AddRecord();
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_EQ(DbShellStatus, 0) << number;
    }

    // The call-list record of a base call with the given tags.
    static void AddCallList(const std::string& base,
                            std::initializer_list<std::pair<uint8_t, const char*>> tags) {
        ASSERT_TRUE(ReadOrAddCallListRecord(base));
        for (const auto& [tag, text] : tags)
            ListExtraFieldPut(tag, text);
        ASSERT_TRUE(WriteCallListRecord(base));
        // Takes the call out of the shared buffer, so that values found later come from a new read
        // and not from this preparation.
        CallListFile->ClearRecord();
    }

    static void AddCallData(const std::string& base,
                            std::initializer_list<std::pair<uint8_t, const char*>> tags) {
        CallDataFile->ClearRecord();
        PutShortStr(CallDataBuffer->Callsign, 14, base);
        for (const auto& [tag, text] : tags)
            ExtraFieldPut(tag, text);
        // The record has a variable length, so the length is worked out from the tags after the
        // last of them is in and before the record is added.
        CallDataFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallDataBuffer)));
        CallDataFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << base;
        CallDataFile->ClearRecord();
    }

    // A stored QSO of the logbook.
    static void AddLogQso(const std::string& call, const std::string& date, const std::string& time,
                          std::initializer_list<std::pair<uint8_t, const char*>> fields) {
        // Builds the QSO in the same work record that Entry fills. An entry prepared earlier is
        // overwritten, so log the QSOs first.
        NewQso(call, date, time);
        for (const auto& [field, text] : fields)
            SetQsoField(1, field, 1, text);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0) << call;
    }

    // A new entry in the work record, as if the window had taken its controls in.
    void Entry(const std::string& call, const std::string& date = "15.06.2024",
               std::initializer_list<std::pair<uint8_t, const char*>> fields = {}) {
        // Clears only the work record. Host.State keeps the last call looked up, and a test that
        // enters the same call again has to reset it.
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, call);
        SetQsoField(1, 1, 1, date);
        for (const auto& [field, text] : fields)
            SetQsoField(1, field, 1, text);
    }

    // Leaves the call field with a new text; the rest of the work record stays.
    void Leave(const std::string& call) {
        // In contrast to Entry, the fields of the previous station remain, which lets a test see
        // what a change of call replaces.
        SetQsoField(1, 2, 1, call);
        CallFieldLeft(Host);
    }

    // Static so that the hook's lambda can count without a capture. The number outlives a test, so
    // SetUp puts it back to 0.
    static inline int Beeps = 0;
    std::string SavedOwnLocator;
    TFakeEntryHost Host;
};

TEST_F(TCallLookupTest, AnUnchangedCallDoesNothing) {
    Entry("DL1ABC");
    Host.State.LastLookedUpCall = "DL1ABC";
    EXPECT_FALSE(CallNeedsLookup(Host));
    CallFieldLeft(Host);
    EXPECT_EQ(Host.ShowCount, 0);
    EXPECT_TRUE(Host.SidePanelUpdates.empty());
    EXPECT_EQ(Field(3), "");
    EXPECT_EQ(CallListFile->RecordCount(), 0) << "no call-list record made";

    // The comparison is made on the full call: the base call is the same, but the added /P asks
    // for a lookup.
    Entry("DL1ABC/P");
    EXPECT_TRUE(CallNeedsLookup(Host));
}

TEST_F(TCallLookupTest, ANewBaseCallWithoutEarlierQsosTakesCallListAndBackgroundData) {
    // List tags 4, 6, 14 and 15 end up in fields 19, 7, 69 and 20. The background record below has
    // its own numbering, with the name in 5 and the locator in 10.
    AddCallList("DL1ABC", {{4, "Hans"}, {6, "A01"}, {14, "NW"}, {15, "Wuppertal"}});
    AddCallData("DL1ABC", {{5, "Johann"}, {10, "JO31QG"}, {1, "1234"}});
    // What the fields held for the station looked up before.
    Entry("F5XYZ", "15.06.2024", {{19, "Pierre"}, {6, "JN16"}, {20, "Paris"}, {7, "X99"}});
    // Makes F5XYZ the station looked up last. The new call has another base call, so Pierre, JN16,
    // Paris and X99 must all give way.
    Host.State.LastLookedUpCall = "F5XYZ";
    Leave("DL1ABC");

    EXPECT_EQ(Field(19), "Hans") << "the call list's name before the background name";
    EXPECT_EQ(Field(7), "A01");
    EXPECT_EQ(Field(69), "NW");
    EXPECT_EQ(Field(6), "JO31QG") << "the background locator replaces the list's";
    EXPECT_EQ(Field(20), "Wuppertal");
    EXPECT_EQ(Field(3), "DL");
    EXPECT_EQ(Field(4), "14");
    EXPECT_EQ(Field(21), "28");
    EXPECT_EQ(Field(5), "EU");
    EXPECT_EQ(Field(49), "JO50");
    EXPECT_EQ(Field(2), "DL1ABC") << "the work record survives the logbook reads";
    EXPECT_EQ(Host.State.CountryName, "Germany");
    EXPECT_EQ(Host.State.AreaPrefix, "DL1");
    EXPECT_EQ(Host.State.DokName, "Wuppertal");
    EXPECT_EQ(Host.State.LdkName, "Nordrhein-Westfalen");
    EXPECT_EQ(Host.State.LastLookedUpCall, "DL1ABC");
    EXPECT_FALSE(Host.State.PreviousQsoFound);
    EXPECT_TRUE(Host.Restricted.empty()) << "no earlier QSO, the list was not restricted";
    EXPECT_GE(Host.ShowCount, 1);
    ASSERT_FALSE(Host.SidePanelUpdates.empty());
    EXPECT_TRUE(Host.SidePanelUpdates.back());
    EXPECT_EQ(Host.CallbookLookups, 1);

    // The background data went into the empty tags of the call list, not over the set ones; the
    // save writes the record.
    ASSERT_TRUE(CallListBufferHolds("DL1ABC"));
    EXPECT_EQ(ListExtraFieldGet(1), "1234");
    EXPECT_EQ(ListExtraFieldGet(4), "Hans");
}

TEST_F(TCallLookupTest, ANewCallGetsItsCallListRecordAtOnce) {
    // No list record is prepared, so the one found by the walk was made by the lookup itself,
    // without a save.
    Entry("F5XYZ");
    CallFieldLeft(Host);
    std::vector<std::string> calls;
    for (CallListFile->ReadFirst(1); DbShellStatus == 0; CallListFile->ReadNext(1))
        calls.push_back(GetShortStr(CallListBuffer->Callsign, 14));
    EXPECT_EQ(calls, std::vector<std::string>{"F5XYZ"});
}

TEST_F(TCallLookupTest, EarlierQsosFillEmptyNameAndQthFromTheLastInCallOrder) {
    AddLogQso("DL1ABC", "01.01.2020", "10:00:00",
              {{3, "DL"}, {19, "Erster"}, {20, "Bonn"}, {10, "EU-001"}, {8, "TX"}, {9, "ALT"}});
    AddLogQso("DL1ABC/P", "01.01.2023", "10:00:00",
              {{3, "DL"}, {19, "Letzter"}, {20, "Koeln"}, {10, "EU-042"}, {8, "GA"}, {9, "FULTON"}});
    // DL1ABD sorts behind the wanted calls and DK1ABC before them. Both would be counted if the
    // search ran past the base call, and the name would then be wrong.
    AddLogQso("DL1ABD", "01.01.2024", "10:00:00", {{3, "DL"}, {19, "Anderer"}, {20, "Essen"}});
    AddLogQso("DK1ABC", "01.01.2019", "10:00:00", {{3, "DL"}, {19, "Davor"}});
    AddCallList("DL1ABC", {{6, "A01"}});
    Entry("DL1ABC");
    CallFieldLeft(Host);

    // DL1ABC and DL1ABC/P count together. The later one in key order, DL1ABC/P, supplies name,
    // QTH, IOTA, state and county.
    EXPECT_EQ(Host.State.PreviousQsoCount, 2);
    EXPECT_TRUE(Host.State.PreviousQsoFound);
    EXPECT_EQ(Host.CountsShown, std::vector<int32_t>{2});
    EXPECT_EQ(Host.Restricted, std::vector<std::string>{"DL1ABC"});
    EXPECT_EQ(Field(19), "Letzter");
    EXPECT_EQ(Field(20), "Koeln");
    EXPECT_EQ(Field(10), "EU-042");
    EXPECT_EQ(Field(8), "GA");
    EXPECT_EQ(Field(9), "FULTON");
    EXPECT_EQ(Field(7), "A01") << "the call list still fills the empty DOK";
    EXPECT_EQ(Field(3), "DL");
    EXPECT_EQ(Host.State.NewDxccMark, "") << "DL is in the logbook";
    EXPECT_EQ(Field(2), "DL1ABC");

    // A name typed or listed for the call is not replaced by the earlier QSO's.
    AddCallList("DL2ABC", {{4, "Fritz"}});
    AddLogQso("DL2ABC", "01.01.2020", "10:00:00", {{3, "DL"}, {19, "Franz"}});
    Leave("DL2ABC");
    EXPECT_EQ(Field(19), "Fritz");
}

TEST_F(TCallLookupTest, EarlierQsosAreFoundWithAShorterCallKey) {
    // A logbook whose catalogue keys the call with 10 characters.
    while (LogbookFile != nullptr)
        CloseLogbookQsoFile();
    // The next line shortens the key of the first catalogue entry, so that entry must be the call,
    // field 2. The change is made while the logbook is closed, and the open that follows works
    // with 10 characters.
    ASSERT_EQ(CurrentProject->FieldCatalogue[0].FieldNo, 2);
    CurrentProject->FieldCatalogue[0].KeyLength = 10;
    ASSERT_TRUE(OpenLogbookQsoFile());
    AddLogQso("DL1ABC", "01.01.2020", "10:00:00", {{19, "Erster"}});
    AddLogQso("DL1ABC/P", "01.01.2023", "10:00:00", {{19, "Letzter"}});
    AddLogQso("DL1ABD", "01.01.2024", "10:00:00", {{19, "Anderer"}});
    Entry("DL1ABC");
    // Called directly, without the rest of the lookup, so count and name are read from Host.State
    // and not from the fields.
    CountPreviousQsos(Host, "DL1ABC");
    EXPECT_EQ(Host.State.PreviousQsoCount, 2);
    EXPECT_EQ(Host.State.PreviousName, "Letzter");
}

TEST_F(TCallLookupTest, ANewCallGetsTodayNowAndTheEndTimeWhereTheLogbookSaysSo) {
    // Byte 3533 asks for today's date, 3534 for the current time, and 3535 gives the minutes from
    // start to end, here 10.
    ProjectBytes()[3533] = 1;
    ProjectBytes()[3534] = 1;
    ProjectBytes()[3535] = 10;
    const struct {
        bool UpdateMode;
        bool NetList;
        bool TimeOption;
    } cases[] = {{false, false, true}, {false, true, true}, {false, false, false}, {true, false, true}};
    for (const auto& c : cases) {
        ProjectBytes()[3534] = c.TimeOption ? 1 : 0;
        Host.State = {};
        Host.State.UpdateMode = c.UpdateMode;
        Host.NetList = c.NetList;
        Host.Focused.clear();
        Entry("F5XYZ", "01.01.2000", {{28, "01:02"}, {37, "01:05"}});
        // Set after the reset of the state, so that the call typed next counts as a change from
        // F5XYZ.
        Host.State.LastLookedUpCall = "F5XYZ";
        // The minute can change while the lookup runs. The time is taken before and after it, and
        // either value is accepted as the start.
        const std::string before = FormatUtcNowTime(TimePictureHM);
        Leave("DL1ABC");
        const std::string after = FormatUtcNowTime(TimePictureHM);
        const std::string where =
            std::to_string(c.UpdateMode) + std::to_string(c.NetList) + std::to_string(c.TimeOption);
        if (c.UpdateMode) {
            EXPECT_EQ(Field(1), "01.01.2000") << where;
            EXPECT_EQ(Field(28), "01:02") << where;
            EXPECT_TRUE(Host.Focused.empty()) << where;
            continue;
        }
        EXPECT_EQ(Field(1), FormatUtcToday(DatePictureLong)) << where;
        // With the start time filled in, the cursor goes on to the sent report; otherwise it waits
        // in the start field.
        EXPECT_EQ(Host.Focused, std::vector<int>{c.TimeOption ? EntryRstSent : EntryStart}) << where;
        if (!c.TimeOption) {
            EXPECT_EQ(Field(28), "01:02") << where;
            continue;
        }
        const std::string start = Field(28);
        EXPECT_TRUE(start == before || start == after) << where << " " << start;
        // The end is reckoned from the start actually stored, not from the clock: 10:55 gives
        // 11:05. In a net list the end time already entered, 01:05, stays.
        const std::string end =
            FormatTimePicture(TimePictureHM, AddHoursMinutes(ParseTimeSeconds(TimePictureHM, start), 0, 10));
        EXPECT_EQ(Field(37), c.NetList ? "01:05" : end) << where;
    }
}

TEST_F(TCallLookupTest, TheListIsFreedAgainForACallWithoutEarlierQsos) {
    AddLogQso("DL1ABC", "01.01.2020", "10:00:00", {{3, "DL"}});
    Entry("DL1ABC");
    CallFieldLeft(Host);
    Leave("F5XYZ");
    // The host is called twice, in this order: first to restrict the list to the base call, then
    // to free it. A call without earlier QSOs reaches the host only if a restriction is in force,
    // as the test of a new base call shows.
    EXPECT_EQ(Host.Restricted, (std::vector<std::string>{"DL1ABC", ""}));
    EXPECT_EQ(Host.State.PreviousQsoCount, 0);
}

TEST_F(TCallLookupTest, PortableCallsTakeNoHomeQthOrLocator) {
    const struct {
        const char* Call;
        const char* Locator;
        const char* Qth;
        const char* Dxcc;
    } cases[] = {
        {"DL1ABC", "JO31QG", "Wuppertal", "DL"},
        {"DL1ABC/P", "", "", "DL"},
        {"DL1ABC/M", "", "", "DL"},
        {"DL1ABC/MM", "", "", ""}, // counts for no entity: the DXCC stays as entered
    };
    // Locator and QTH describe the home station and are taken for the plain call only. The name
    // belongs to the person and is taken in all four cases.
    AddCallList("DL1ABC", {{7, "JO31QG"}, {15, "Wuppertal"}, {4, "Hans"}});
    AddCallData("DL1ABC", {{10, "JO31QG"}});
    for (const auto& c : cases) {
        Entry(c.Call);
        // Forgets the last call. Otherwise the next case, with the same base call, would be
        // treated as a mere change of suffix.
        Host.State = {};
        CallFieldLeft(Host);
        EXPECT_EQ(Field(6), c.Locator) << c.Call;
        EXPECT_EQ(Field(20), c.Qth) << c.Call;
        EXPECT_EQ(Field(19), "Hans") << c.Call;
        EXPECT_EQ(Field(3), c.Dxcc) << c.Call;
    }
}

TEST_F(TCallLookupTest, AddingPortableKeepsTheEntityAForeignPrefixResolvesAgain) {
    Entry("DL1ABC");
    CallFieldLeft(Host);
    ASSERT_EQ(Field(3), "DL");
    // 99 serves as a marker: resolving the prefix again would put 14 back.
    SetQsoField(1, 4, 1, "99"); // changed by hand meanwhile
    // Drops the reads of the first lookup, so that the list shows only what the change to /P
    // reads.
    Host.PrefixRecords.clear();

    Leave("DL1ABC/P");
    // No QSO is logged in this test, yet the flag is set when only /P is added to the call looked
    // up before. A foreign prefix before the same base call clears it again.
    EXPECT_TRUE(Host.State.PreviousQsoFound);
    EXPECT_EQ(Field(3), "DL");
    EXPECT_EQ(Field(4), "99") << "not resolved again";
    EXPECT_EQ(Host.PrefixRecords, std::vector<std::string>{"DL"}) << "read directly by its DXCC prefix";

    Leave("EA8/DL1ABC");
    EXPECT_FALSE(Host.State.PreviousQsoFound);
    EXPECT_EQ(Field(3), "EA8");
    EXPECT_EQ(Field(4), "33");
    EXPECT_EQ(Field(5), "AF");
    EXPECT_EQ(Host.State.CountryName, "Canary Islands");
    EXPECT_EQ(Host.State.NewDxccMark, Neu);
}

TEST_F(TCallLookupTest, AnUnknownPrefixIsReported) {
    // The German text is split after \xE4 because the f that follows is a hex digit too and would
    // be read as part of the escape. The compiler joins the two pieces afterwards.
    const struct {
        int Language;
        const char* Text;
    } cases[] = {
        {1, "Pr\xE4"
            "fix (QQ1ABC) nicht gefunden"},
        {2, "prefix (QQ1ABC) not found"},
    };
    for (const auto& c : cases) {
        ProgLanguage = c.Language;
        Host.State = {};
        Entry("QQ1ABC");
        // The answer has to be queued before the lookup, since the message is shown while
        // CallFieldLeft is still running.
        Responder.AnswerButton("OK");
        CallFieldLeft(Host);
        EXPECT_EQ(Responder.Texts().back(), c.Text);
        EXPECT_EQ(Field(3), "");
        EXPECT_EQ(Host.State.CountryName, "");
        EXPECT_EQ(Host.State.NewDxccMark, "");
    }
}

TEST_F(TCallLookupTest, ADeletedEntityIsReportedAndTheBaseCallDecides) {
    // YU1 leads to the entity that ended in 1992, too early for a QSO of 2024. After the message
    // the lookup goes on with DL1ABC, which gives Germany.
    Entry("YU1/DL1ABC");
    Responder.AnswerButton("OK");
    CallFieldLeft(Host);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"DXCC von YU1 ist \"deleted\""});
    EXPECT_EQ(Field(3), "DL");
    EXPECT_EQ(Host.State.CountryName, "Germany");

    // Before the entity ended it is taken without a word.
    Host.State = {};
    // In 1985 the entity was valid, so no message is expected and no answer is queued.
    Entry("YU1/DL1ABC", "01.05.1985");
    CallFieldLeft(Host);
    EXPECT_EQ(Field(3), "YU");
}

TEST_F(TCallLookupTest, TheQsoDateDecidesTheEntity) {
    Entry("YU1AA", "01.05.1985");
    CallFieldLeft(Host);
    ASSERT_EQ(Field(3), "YU");
    EXPECT_EQ(Host.State.CountryName, "Yugoslavia");

    SetQsoField(1, 1, 1, "01.05.2024");
    Responder.AnswerButton("OK");
    // Only the date has changed, and CallFieldLeft does nothing for an unchanged call, so the
    // lookup is started directly with the date as its reason.
    LookUpCallData(Host, LookupDateChanged, true, false);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"DXCC von YU1AA ist \"deleted\""});
    // YU1AA has no second call part to fall back on, unlike YU1/DL1ABC, so the entity and its zone
    // are emptied.
    EXPECT_EQ(Field(3), "");
    EXPECT_EQ(Field(4), "");
    EXPECT_EQ(Host.State.CountryName, "");
}

TEST_F(TCallLookupTest, ADxccFixedByHandStays) {
    // Byte 1 in field 22 marks the entity as fixed by hand. Name and locator then follow France,
    // while the area prefix still comes from the call.
    Entry("DL1ABC", "15.06.2024", {{3, "F"}, {4, "14"}, {22, "\x01"}});
    CallFieldLeft(Host);
    EXPECT_EQ(Field(3), "F");
    EXPECT_EQ(Field(49), "JN16") << "the locator of the entity chosen";
    EXPECT_EQ(Host.State.CountryName, "France");
    EXPECT_EQ(Host.State.AreaPrefix, "DL1");
}

TEST_F(TCallLookupTest, ANewEntityIsMarkedWithABeep) {
    // Puts Germany into the logbook, so DL2XYZ gets neither mark nor beep, while F5XYZ is new.
    AddLogQso("DL1ABC", "01.01.2020", "10:00:00", {{3, "DL"}});
    const struct {
        const char* Call;
        uint8_t Layout;
        int Language;
        const char* Mark;
        int Beeps;
    } cases[] = {
        {"F5XYZ", 0, 1, "<NEU>", 1},
        {"F5XYZ", 0, 2, "<NEW>", 1},
        {"F5XYZ", 1, 1, "NEU", 1},
        {"DL2XYZ", 0, 1, "", 0},
    };
    for (const auto& c : cases) {
        ProgLanguage = c.Language;
        // Set back for each case, as the expected number applies to a single lookup. The member of
        // the same name in the table is that expected number.
        Beeps = 0;
        Host.State = {};
        Host.State.LayoutVariant = c.Layout;
        Entry(c.Call);
        CallFieldLeft(Host);
        EXPECT_EQ(Host.State.NewDxccMark, c.Mark) << c.Call;
        EXPECT_EQ(Beeps, c.Beeps) << c.Call;
    }
}

TEST_F(TCallLookupTest, NewLocatorStateAndDok) {
    AddLogQso("DL1ABC", "01.01.2020", "10:00:00", {{3, "DL"}, {6, "JO31QG"}, {7, "A01"}, {8, "TX"}});
    // JO31AA and the logged JO31QG agree in their first four characters, and only these decide
    // whether a locator is new.
    Entry("DL2XYZ", "15.06.2024", {{6, "JO31AA"}, {7, "A01"}, {8, "TX"}});
    CheckNewLocator(Host);
    CheckNewState(Host);
    CheckNewDok(Host);
    EXPECT_FALSE(Host.State.LocatorNew) << "the same square";
    EXPECT_FALSE(Host.State.StateNew);
    EXPECT_EQ(Host.State.NewDokMark, "");
    EXPECT_EQ(Beeps, 0);

    SetQsoField(1, 6, 1, "JO32AA");
    SetQsoField(1, 8, 1, "GA");
    SetQsoField(1, 9, 1, "FULTON");
    // Set beforehand to prove that the check clears the flag. It does so without a beep, so the
    // two counted below come from JO32 and GA.
    Host.State.CountyNew = true;
    CheckNewLocator(Host);
    CheckNewState(Host);
    CheckNewCounty(Host);
    EXPECT_TRUE(Host.State.LocatorNew);
    EXPECT_TRUE(Host.State.StateNew);
    EXPECT_FALSE(Host.State.CountyNew) << "no county code, no check";
    EXPECT_EQ(Beeps, 2);

    SetQsoField(1, 6, 1, "");
    CheckNewLocator(Host);
    EXPECT_FALSE(Host.State.LocatorNew) << "an empty field clears the mark";
    EXPECT_EQ(Field(2), "DL2XYZ");
}

TEST_F(TCallLookupTest, BirthdaysAreGreetedOnTheirDay) {
    AddCallData("DL1ABC", {{11, "29.02.1960"}});
    // Day and month must both match exactly. A birthday on 29 February is not moved to a
    // neighbouring day in 2023, and 29 March tests the month.
    const struct {
        const char* Date;
        bool Greeted;
    } cases[] = {{"29.02.2024", true}, {"28.02.2023", false}, {"01.03.2023", false}, {"29.03.2024", false}};
    for (const auto& c : cases) {
        Host.State = {};
        Entry("DL1ABC", c.Date);
        if (c.Greeted) Responder.AnswerButton("OK");
        // The responder collects the texts of all cases, so only the growth during this lookup
        // tells whether a greeting appeared.
        const size_t before = Responder.Texts().size();
        CallFieldLeft(Host);
        EXPECT_EQ(Responder.Texts().size(), before + (c.Greeted ? 1 : 0)) << c.Date;
        if (c.Greeted) {
            EXPECT_EQ(Responder.Texts().back(), "Happy-Birthday-QSO: DL1ABC(29.02.60)");
        }
    }

    // Moving the QSO date onto the birthday greets as well.
    Host.State = {};
    // The background record is found through the base call, so /P is greeted too, and the text
    // names DL1ABC.
    Entry("DL1ABC/P", "29.02.2024");
    Responder.AnswerButton("OK");
    LookUpCallData(Host, LookupDateChanged, true, false);
    EXPECT_EQ(Responder.Texts().back(), "Happy-Birthday-QSO: DL1ABC(29.02.60)");
}

TEST_F(TCallLookupTest, DistanceAndBearing) {
    // Four characters are not enough for a distance here: the result is 0, although the own
    // locator is JN48QR.
    Entry("DL1ABC", "15.06.2024", {{6, "JO51"}});
    // The fives show that the zeros are written by the call and are not merely left over.
    Host.State.DxDistance = 5;
    Host.State.DxBearing = 5;
    ComputeDistanceAndBearing(Host);
    EXPECT_EQ(Host.State.DxDistance, 0);
    EXPECT_EQ(Host.State.DxBearing, 0);

    SetQsoField(1, 6, 1, "");
    SetQsoField(1, 49, 1, "JO51");
    Host.State.DxDistance = 5;
    ComputeDistanceAndBearing(Host);
    EXPECT_EQ(Host.State.DxDistance, 0) << "the prefix locator stands in";

    // Own locator: the QSO's, else the logbook's, else the program's.
    SetQsoField(1, 6, 1, "JO62QM");
    ComputeDistanceAndBearing(Host);
    // Measured from the program's JN48QR, and kept for the comparison at the end.
    const double fromProgram = Host.State.DxDistance;
    EXPECT_GT(fromProgram, 400);
    EXPECT_GT(Host.State.DxBearing, 0);
    // The logbook's own locator now equals the station's. A distance of 0 therefore proves that it
    // goes before the program's.
    PutShortStr(ProjectBytes() + 3418, 6, "JO62QM");
    ComputeDistanceAndBearing(Host);
    EXPECT_EQ(Host.State.DxDistance, 0);
    // Names JN48QR as the own locator of this QSO. The first distance comes back, so field 42 goes
    // before the logbook's JO62QM.
    SetQsoField(1, 42, 1, "JN48QR");
    ComputeDistanceAndBearing(Host);
    EXPECT_DOUBLE_EQ(Host.State.DxDistance, fromProgram);
}

TEST_F(TCallLookupTest, DokCheckModes) {
    AddCallList("DL1ABC", {{6, "A01"}, {14, "NW"}});
    AddCallList("F5XYZ", {{6, "A01"}, {14, "NW"}});
    AddCallList("YU1AA", {{6, "A01"}, {14, "NW"}});
    // Mode 0 keeps DOK and LDK for any of these calls. Mode 1 drops them for France but keeps them
    // where no entity was found, as with YU1AA in 2024. Mode 2 keeps them only for Germany.
    const struct {
        uint8_t Mode;
        const char* Call;
        bool Kept;
    } cases[] = {
        {0, "F5XYZ", true},  {1, "F5XYZ", false}, {1, "DL1ABC", true}, {1, "YU1AA", true},
        {2, "F5XYZ", false}, {2, "DL1ABC", true}, {2, "YU1AA", false},
    };
    for (const auto& c : cases) {
        ProjectBytes()[3636] = c.Mode;
        Host.State = {};
        Entry(c.Call);
        const bool deleted = c.Call == std::string("YU1AA"); // no entity valid today
        if (deleted) Responder.AnswerButton("OK");
        CallFieldLeft(Host);
        EXPECT_EQ(Field(7), c.Kept ? "A01" : "") << int(c.Mode) << " " << c.Call;
        EXPECT_EQ(Field(69), c.Kept ? "NW" : "") << int(c.Mode) << " " << c.Call;
        if (!c.Kept) {
            EXPECT_EQ(Host.State.DokName, "") << int(c.Mode) << " " << c.Call;
        }
    }
}

TEST_F(TCallLookupTest, QslRouteFromCallListOrManagerLists) {
    AddCallList("DL1ABC", {{16, "DL9XX"}});
    ASSERT_TRUE(OpenQslManagerFile());
    QslManagerFile->ClearRecord();
    // The first manager list is asked with the full call including its prefix and holds the
    // manager in a field of its own.
    PutRecordText(QslManagerBuffer, 44, 4, 12, "EA8/F5XYZ");
    PutRecordText(QslManagerBuffer, 44, 17, 10, "F6MGR");
    QslManagerFile->AddRecord();
    ASSERT_TRUE(OpenQslManager2File());
    QslManager2File->ClearRecord();
    PutRecordText(QslManager2Buffer, 98, 4, 12, "ZS6ABC");
    // The second list holds free text. The word after VIA is taken, past the two blanks, which
    // gives W3HNK; "bureau" has no VIA and gives no route. ZS6ABC/P finds the entry of ZS6ABC.
    PutRecordText(QslManager2Buffer, 98, 17, 80, "QSL VIA  W3HNK direct only");
    QslManager2File->AddRecord();
    QslManager2File->ClearRecord();
    PutRecordText(QslManager2Buffer, 98, 4, 12, "9J2XX");
    PutRecordText(QslManager2Buffer, 98, 17, 80, "bureau");
    QslManager2File->AddRecord();

    const struct {
        const char* Call;
        const char* Before;
        const char* Route;
    } cases[] = {
        {"DL1ABC", "", "DL9XX"},    {"DL1ABC", "DK0XX", "DK0XX"},
        {"EA8/F5XYZ", "", "F6MGR"}, {"ZS6ABC/P", "", "W3HNK"},
        {"9J2XX", "", ""},          {"JA1XYZ", "", ""},
    };
    for (const auto& c : cases) {
        Entry(c.Call, "15.06.2024", {{36, c.Before}});
        // FillQslVia takes the route from the list record in the buffer, so this step must come
        // first. It also keeps DL9XX from the first case out of the later ones. A route already
        // entered, DK0XX, stays.
        ReadOrAddCallListRecord(c.Call == std::string("EA8/F5XYZ") ? "F5XYZ" : c.Call);
        FillQslVia(Host);
        EXPECT_EQ(Field(36), c.Route) << c.Call;
    }
}

TEST_F(TCallLookupTest, LoadingAnEntryNamesItsReferencesAndKeepsItsFields) {
    IotaFile->ClearRecord();
    PutRecordText(IotaBuffer, 587, 4, 20, "EU-057");
    PutRecordText(IotaBuffer, 587, 25, 255, "Fehmarn");
    IotaFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    // The list offers NW for field 69, but there is no background record for this call, so loading
    // leaves the field empty.
    AddCallList("DL1ABC", {{4, "Hans"}, {14, "NW"}});
    Entry("DL1ABC", "15.06.2024", {{3, "DL"}, {4, "14"}, {7, "A01"}, {10, "EU-057"}, {19, "Otto"}});
    LookUpCallData(Host, LookupLoading, false, true);
    EXPECT_EQ(Field(19), "Otto");
    EXPECT_EQ(Field(69), "") << "only a background record brings the list's data in";
    EXPECT_EQ(Host.State.DokName, "Wuppertal");
    EXPECT_EQ(Host.State.IotaName, "Fehmarn");
    EXPECT_EQ(Host.State.CountryName, "Germany");
    EXPECT_EQ(Host.ShowCount, 1);
    EXPECT_EQ(Host.NoteColourUpdates, 1);

    // A new, empty entry keeps no call-list record for an empty call.
    Entry("");
    LookUpCallData(Host, LookupLoading, false, true);
    // Searches with the padded empty key; a non-zero status means that no such record was made.
    CallListFile->ReadFind(1, PadStr("", 10));
    EXPECT_NE(DbShellStatus, 0);
}

TEST_F(TCallLookupTest, AreaPrefixes) {
    // The area ends with the first group of digits that follows a letter, so the leading digit in
    // 4X1AB does not end it and 9A10XYZ gives 9A10. Only the part before a slash counts, and a
    // call without such digits comes back whole.
    const struct {
        const char* Call;
        const char* Area;
    } cases[] = {{"DL1ABC", "DL1"}, {"K1ABC", "K1"},    {"4X1AB", "4X1"}, {"9A10XYZ", "9A10"},
                 {"DL", "DL"},      {"EA8/DL1", "EA8"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(AreaPrefixOf(c.Call), c.Area) << c.Call;
}

} // namespace
