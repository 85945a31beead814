// The QSO list callbacks on a real list panel, offscreen, over a real own-format logbook: opening and
// closing per list kind, caption and count, header and sort keys, the sort list of an older format
// and its key mapping, widths written back on close, and the set-up and search seams.
#include "stats/qsolistbrow.h"

#include "components/kdbrow.h"
#include "datawin/projects.h"
#include "datafiles/fieldtable.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "platform/vcl/forms.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <stdexcept>

namespace {

// Cuts a header at its semicolons. Each title ends with one, so text behind the last semicolon is
// dropped: "   ;Call;" gives "   " and "Call". Empty titles are kept, as in "a;;b;" with three
// parts, so an index into the result is also the index of the column in PrintInfo.ColumnKeys.
std::vector<std::string> Split(const std::string& header) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t p = header.find(';'); p != std::string::npos; p = header.find(';', start)) {
        parts.push_back(header.substr(start, p - start));
        start = p + 1;
    }
    return parts;
}

// Holds one list panel on an offscreen form and drives it through the QsoListBrow functions. A
// test prepares the current project and the files, calls Open, which binds the events for one list
// kind and then opens the list, and looks at the panel, Caption and Count. Flags, locator and
// hooks are global, so they are put back after each test.
class TQsoListBrowTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        SavedFlags = FlagsInLogListOption;
        SavedLocator = OwnLocator;
        // A fixed locator, because captions fall back to it when the logbook has none.
        OwnLocator = "JO62MM";
        Form = std::make_unique<TForm>();
        Form->SetClientSize(600, 300);
        Brow = std::make_unique<TkdBrow>(Form.get());
        Brow->SetBounds(0, 0, 600, 300);
    }

    void TearDown() override {
        // The panel was created with the form as its parent, so it goes first, while the form
        // still exists.
        Brow.reset();
        Form.reset();
        // The hooks are global; one left set would run the lambda of this test in a later one.
        QsoListColumnSetupHook = nullptr;
        QsoListSearchDialogHook = nullptr;
        QslInboxSearchDialogHook = nullptr;
        ShowCurrentLogbookHook = nullptr;
        FlagsInLogListOption = SavedFlags;
        OwnLocator = SavedLocator;
        TLogbookTest::TearDown();
    }

    // The panel's events bound as a window binds them.
    void Bind(TQsoListKind kind, const std::string& extra = "") {
        // The kind and the extra text are captured by value, because the events run long after
        // Bind has returned. Binding again for another kind replaces all five events, so one panel
        // can serve several cases in a row.
        Brow->OnBuildRow = [kind, extra](RowRec& RR) { QsoListBrowBuildRow(RR, kind, extra); };
        Brow->OnSetHeaderFooter = [this, kind, extra] { QsoListBrowSetHeaderFooter(*Brow, kind, extra); };
        Brow->OnInitSortList = [this, kind] { QsoListBrowInitSortList(*Brow, kind); };
        Brow->OnSortList2Key = [this, kind](int i, std::string& lo, std::string& hi) {
            return QsoListBrowSortList2Key(i, lo, hi, *Brow, kind);
        };
        Brow->OnBrowColWidths = [kind, extra](int n) { return QsoListBrowColWidth(n, kind, extra); };
    }

    bool Open(TQsoListKind kind, bool openFile, const std::string& extra = "") {
        // The events must be in place before opening, since opening already fills the header and
        // the sort list.
        Bind(kind, extra);
        return QsoListBrowOpen(*Brow, Caption, Count, kind, openFile);
    }

    static void AddLogQso(const std::string& call, const std::string& date, const std::string& prefix) {
        NewQso(call, date, "12:00:00");
        SetQsoField(1, 3, 1, prefix);
        AddQso(1, 1);
        // A failed ASSERT leaves only this helper, not the test that called it; the test is still
        // marked as failed.
        ASSERT_EQ(DbShellStatus, 0);
    }

    // The call column's title as the header shows it.
    static std::string CallHeading() {
        std::string heading;
        QsoFieldHeading(1, 2, false, false, false, false, true, heading);
        return heading;
    }

    // Reads the current project back from the project file.
    static void ReloadProject() {
        // The number must be taken before the record is wiped, as it is the search key. The wipe
        // makes sure that what the tests see afterwards comes from the file.
        const int32_t number = CurrentProject->ProjectNumber;
        std::memset(CurrentProject, 0, sizeof(TProjectRecord));
        ProjectFile->ReadFind(1, LongToKey5(number));
        ASSERT_EQ(DbShellStatus, 0);
    }

    static void SetOlderFormat(const std::string& name) {
        // The sort list and its key mapping depend on the layout type and the format name
        // together, so both are set here.
        CurrentProject->Logbook.LayoutType = 5;
        PutShortStr(CurrentProject->Logbook.FormatName, 10, name);
    }

    std::unique_ptr<TForm> Form;
    std::unique_ptr<TkdBrow> Brow;
    std::string Caption, Count;
    bool SavedFlags = true;
    std::string SavedLocator;
};

TEST_F(TQsoListBrowTest, LogbookListOpensItsFileAtTheNewestQsoAndClosesIt) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    // The newest QSO is entered second, so neither the first nor the last record entered can pass
    // for it.
    AddLogQso("ZB2AA", "01.02.2024", "ZB");
    AddLogQso("DL1ABC", "03.02.2024", "DL");
    AddLogQso("ZB2BB", "02.02.2024", "ZB");
    // The file is closed again, so the list has to open it by itself.
    CloseLogbookQsoFile();
    ASSERT_EQ(LogbookFile, nullptr);

    ASSERT_TRUE(Open(QsoListLogbook, true));
    ASSERT_NE(LogbookFile, nullptr);
    EXPECT_TRUE(Brow->Grid.ColSizing()) << "the operator sizes the columns";
    EXPECT_EQ(Count, "3");
    EXPECT_EQ(Brow->GetKeyNr(), 2);
    // Positioned on the newest QSO, in the order of the list's key.
    ASSERT_EQ(Brow->FetchCurrent(), 0);
    EXPECT_EQ(Field(2), "DL1ABC");

    int refreshed = 0;
    // The hook's lambda captures nothing, so it reaches the local counter through a static
    // pointer.
    static int* counter = nullptr;
    counter = &refreshed;
    ShowCurrentLogbookHook = [] { ++*counter; };
    // The list opened the file, so closing with the same flag closes it, and the logbook display
    // is refreshed exactly once.
    QsoListBrowClose(*Brow, QsoListLogbook, true, "");
    EXPECT_EQ(LogbookFile, nullptr);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(TQsoListBrowTest, LogbookListsOpenAndCloseTheFileOnlyWhenAsked) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    // The user count shows an extra open or a surplus close even where the file pointer stays set,
    // so it is compared as well as the pointer.
    const uint16_t users = LogbookFile->UserCount;
    for (TQsoListKind kind : {QsoListLogbook, QsoListQslInbox}) {
        SCOPED_TRACE(int{kind});
        ASSERT_TRUE(Open(kind, false));
        EXPECT_EQ(LogbookFile->UserCount, users);
        QsoListBrowClose(*Brow, kind, false, "");
        ASSERT_NE(LogbookFile, nullptr);
        EXPECT_EQ(LogbookFile->UserCount, users);
    }
}

TEST_F(TQsoListBrowTest, SelectedQsoListNeverOpensOrClosesItsFile) {
    // Not open: the list cannot be bound, and nothing opens it behind the owner's back.
    Bind(QsoListSelected);
    // Even with the open flag set, this kind does not open its file; the failure reaches the
    // caller as an exception.
    EXPECT_THROW(QsoListBrowOpen(*Brow, Caption, Count, QsoListSelected, true), EConstructorInvalid);
    EXPECT_EQ(SelectedQsoFile, nullptr);

    ASSERT_TRUE(OpenSelectedQsoFile());
    const uint16_t users = SelectedQsoFile->UserCount;
    ASSERT_TRUE(Open(QsoListSelected, true));
    EXPECT_EQ(SelectedQsoFile->UserCount, users);
    EXPECT_EQ(Caption, "Logbuch - ausgew\xE4hlte QSO");
    EXPECT_EQ(Count, "0");
    // The close flag is ignored for this kind too: the file stays open with an unchanged user
    // count.
    QsoListBrowClose(*Brow, QsoListSelected, true, "");
    ASSERT_NE(SelectedQsoFile, nullptr);
    EXPECT_EQ(SelectedQsoFile->UserCount, users);
    EXPECT_EQ(LogbookFile, nullptr);
}

TEST_F(TQsoListBrowTest, CaptionFallsBackToFileNameAndOwnLocator) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    struct TCase {
        TQsoListKind Kind;
        const char* Name;
        const char* Locator;
        const char* Caption;
    };
    // A missing name is replaced by the file name and a missing locator by OwnLocator. The inbox
    // caption has no locator, so there only the name can fall back.
    const TCase cases[] = {
        {QsoListLogbook, "Contest 2024", "JN58TD", "Logbuch  (Contest 2024 - JN58TD )"},
        {QsoListLogbook, "", "JN58TD", "Logbuch  (LB300001.DAT - JN58TD )"},
        {QsoListLogbook, "Contest 2024", "", "Logbuch  (Contest 2024 - JO62MM )"},
        {QsoListQslInbox, "", "JN58TD", "Logbuch - QSL-Eingang (LB300001.DAT)"},
        {QsoListQslInbox, "Contest 2024", "", "Logbuch - QSL-Eingang (Contest 2024)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        PutShortStr(CurrentProject->Name, 20, c.Name);
        // The locator is written by its byte offset in the project record, so this place has to
        // follow any change of the record's layout.
        PutShortStr(reinterpret_cast<uint8_t*>(CurrentProject) + 3418, 6, c.Locator);
        ASSERT_TRUE(Open(c.Kind, false));
        EXPECT_EQ(Caption, c.Caption);
    }
}

TEST_F(TQsoListBrowTest, FreshLogbookPadsTitlesAndStoredWidthsKeepThemPlain) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    const std::string call = CallHeading();
    ASSERT_FALSE(call.empty());
    // The title must be shorter than 12 characters, or the padded and the plain title would be the
    // same text and the checks below would prove nothing.
    ASSERT_LT(call.size(), 12u);
    for (bool flags : {true, false}) {
        SCOPED_TRACE(flags);
        FlagsInLogListOption = flags;
        // All widths 0 is the state of a fresh logbook, in which the titles are padded to 12
        // characters. It is set again on each pass, because the first one leaves 70 in the table.
        std::memset(CurrentProject->Logbook.LogColumnWidths, 0,
                    sizeof CurrentProject->Logbook.LogColumnWidths);
        ASSERT_TRUE(Open(QsoListLogbook, false));
        std::vector<std::string> titles = Split(Brow->Header);
        // With flags on, the header starts with a blank title of three spaces for the flag column;
        // with flags off it must not.
        EXPECT_EQ(Brow->Header.rfind("   ;", 0) == 0, flags);
        EXPECT_NE(std::find(titles.begin(), titles.end(), PadRight(call, 12)), titles.end()) << Brow->Header;

        for (uint16_t& w : CurrentProject->Logbook.LogColumnWidths)
            w = 70;
        // Rebuilding the header is enough to pick up the stored widths; the list is not opened
        // again.
        QsoListBrowSetHeaderFooter(*Brow, QsoListLogbook, "");
        titles = Split(Brow->Header);
        EXPECT_NE(std::find(titles.begin(), titles.end(), call), titles.end()) << Brow->Header;
    }
}

TEST_F(TQsoListBrowTest, HeaderTitlesSortByTheirKeyColumn) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    for (bool flags : {true, false}) {
        SCOPED_TRACE(flags);
        FlagsInLogListOption = flags;
        ASSERT_TRUE(Open(QsoListLogbook, false));
        const std::vector<std::string>& sorts = Brow->SortCombo.Items();
        ASSERT_FALSE(sorts.empty());
        // The keyed call column: the sort entry that matches the call title.
        int callSort = -1;
        // Case and surrounding blanks are ignored, because the header title and the sort entry may
        // differ in both. Without a match the position stays -1 and the test stops below.
        for (size_t p = 0; p < sorts.size(); ++p)
            if (UpperCaseDe(TrimWhite(sorts[p])) == UpperCaseDe(TrimWhite(CallHeading())))
                callSort = static_cast<int>(p);
        ASSERT_GE(callSort, 0);
        std::string lo, hi;
        const int callKey = QsoListBrowSortList2Key(callSort, lo, hi, *Brow, QsoListLogbook);
        EXPECT_EQ(callKey, KeyNumberOfColumnField(2));
        const std::vector<std::string> titles = Split(Brow->Header);
        const auto at = std::find(titles.begin(), titles.end(), PadRight(CallHeading(), 12));
        ASSERT_NE(at, titles.end());
        // Header title and key share the same index, so the flag column in front shifts both
        // alike.
        EXPECT_EQ(Brow->PrintInfo.ColumnKeys[static_cast<size_t>(at - titles.begin())], callKey);

        // And back: the browser's key gives the call's sort entry.
        Brow->SetKeyNr(static_cast<uint16_t>(callKey));
        EXPECT_EQ(QsoListBrowKey2SortList(*Brow, QsoListLogbook), callSort);
        Brow->SetKeyNr(1);
        EXPECT_EQ(QsoListBrowKey2SortList(*Brow, QsoListLogbook), 1);
    }
}

// A click on a column title sorts by that title's own order, also when titles without a heading
// (the selected list's empty LogCheck column, unused user logs) stand before it.
TEST_F(TQsoListBrowTest, EveryTitleSortsByItsOwnColumn) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_TRUE(OpenSelectedQsoFile());
    struct TCase {
        TQsoListKind Kind;
        bool Flags;
    };
    for (const TCase& c :
         {TCase{QsoListLogbook, true}, TCase{QsoListLogbook, false}, TCase{QsoListSelected, false}}) {
        SCOPED_TRACE(testing::Message() << int{c.Kind} << " " << c.Flags);
        FlagsInLogListOption = c.Flags;
        // Stored widths keep the titles as the sort list names them.
        for (int e = 0; e < 52; ++e)
            CurrentProject->Logbook.LogColumnWidths[e] = CurrentProject->Logbook.SelectedColumnWidths[e] = 70;
        ASSERT_TRUE(Open(c.Kind, false));
        const std::vector<std::string>& sorts = Brow->SortCombo.Items();
        const std::vector<std::string> titles = Split(Brow->Header);
        int keyed = 0;
        for (size_t t = 0; t < titles.size() && t < 50; ++t) {
            const int key = Brow->PrintInfo.ColumnKeys[t];
            // Key 0 marks a title that cannot be sorted by, so it needs no sort entry.
            if (key == 0) continue;
            ++keyed;
            int position = -1;
            // Searches the sort list backwards from the key: each position is mapped to its key
            // until the whole list is through, and the position with the title's key must carry
            // the title's name.
            for (size_t p = 0; p < sorts.size(); ++p) {
                std::string lo, hi;
                if (QsoListBrowSortList2Key(static_cast<int>(p), lo, hi, *Brow, c.Kind) == key)
                    position = static_cast<int>(p);
            }
            ASSERT_GE(position, 0) << titles[t];
            EXPECT_EQ(UpperCaseDe(TrimWhite(sorts[static_cast<size_t>(position)])),
                      UpperCaseDe(TrimWhite(titles[t])))
                << "title " << t;
        }
        // Without this check, a header with no keys at all would pass, because every title would
        // be skipped above.
        EXPECT_GE(keyed, 2) << Brow->Header;
        // The list is closed before the next case opens it for another kind; the flag leaves the
        // file itself open.
        QsoListBrowClose(*Brow, c.Kind, false, "");
    }
}

TEST_F(TQsoListBrowTest, OlderFormatSortListAndItsKeyMapping) {
    struct TCase {
        const char* Format;
        TQsoListKind Kind;
        std::vector<std::string> Sorts;
    };
    // The selected list gets "Zusatz" on top of the three common entries, ZALIX98 has a longer
    // list of its own, and an unknown format name gives an empty list.
    const TCase cases[] = {
        {"ZALIX99", QsoListLogbook, {"Datum", "Call", "DXCC"}},
        {"ZALIX99", QsoListSelected, {"Datum", "Call", "DXCC", "Zusatz"}},
        {"ZALIX2000", QsoListSelected, {"Datum", "Call", "DXCC", "Zusatz"}},
        {"QUORVANTE", QsoListLogbook, {"Datum", "Call", "DXCC"}},
        {"ZALIX98", QsoListLogbook, {"Datum", "Call", "Locator", "DOK", "DXCC", "WAZ", "Cont"}},
        {"OTHER", QsoListLogbook, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Format);
        SetOlderFormat(c.Format);
        // All cases share one panel, so each call also has to remove the entries of the case
        // before. The last case shows it: after seven entries the list must be empty.
        QsoListBrowInitSortList(*Brow, c.Kind);
        EXPECT_EQ(Brow->SortCombo.Items(), c.Sorts);
    }

    SetOlderFormat("ZALIX99");
    // Keys do not simply follow positions: 2 leads to key 4 and 3 to key 17, and from position 4
    // on the key is the position plus 1. Positions beyond the three entries this logbook list
    // offers are mapped as well.
    const std::pair<int, int> positionToKey[] = {{0, 1}, {1, 2}, {2, 4}, {3, 17}, {4, 5}, {5, 6}, {6, 7}};
    for (auto [position, key] : positionToKey) {
        std::string lo = "a", hi = "b";
        EXPECT_EQ(QsoListBrowSortList2Key(position, lo, hi, *Brow, QsoListLogbook), key) << position;
        // The two bounds must come back untouched, so "a" and "b" still join to "ab".
        EXPECT_EQ(lo + hi, "ab");
    }
    std::string lo, hi;
    // No selection in the sort list gives key 0.
    EXPECT_EQ(QsoListBrowSortList2Key(-1, lo, hi, *Brow, QsoListLogbook), 0);

    // Back from the browser's key: bind it to any open file and set the key.
    ASSERT_TRUE(OpenLogbookQsoFile());
    // The panel is opened under layout type 9, and the older format is put back only afterwards.
    // So just the key mapping below works with the older format, not the opening of the file.
    CurrentProject->Logbook.LayoutType = 9;
    TDbFile* file = LogbookFile;
    ASSERT_TRUE(Brow->OpenOnFile(file, 2, 0, 0, "", ""));
    SetOlderFormat("ZALIX99");
    // The reverse of the table above, tried in mixed order so that each result has to come from
    // the key just set: 17 gives 3, 4 gives 2.
    const std::pair<int, int> keyToPosition[] = {{17, 3}, {4, 2}, {2, 1}, {5, 4}, {1, 0}};
    for (auto [key, position] : keyToPosition) {
        Brow->SetKeyNr(static_cast<uint16_t>(key));
        EXPECT_EQ(QsoListBrowKey2SortList(*Brow, QsoListLogbook), position) << key;
    }
}

TEST_F(TQsoListBrowTest, ImportedLayoutOffersItsColumnNames) {
    CurrentProject->Logbook.LayoutType = 7;
    // Entry 2 of the field table gets no name. The list ends at this gap, so "BEHIND" in entry 3
    // is not offered.
    PutShortStr(CurrentProject->Logbook.FieldTable[0].FieldName, 11, "CALL");
    PutShortStr(CurrentProject->Logbook.FieldTable[1].FieldName, 11, "DATE");
    PutShortStr(CurrentProject->Logbook.FieldTable[3].FieldName, 11, "BEHIND");
    QsoListBrowInitSortList(*Brow, QsoListLogbook);
    EXPECT_EQ(Brow->SortCombo.Items(), (std::vector<std::string>{"CALL", "DATE"}));
}

TEST_F(TQsoListBrowTest, WithoutProjectTheCallbacksDoNothing) {
    // An old entry, to show that the sort list is emptied even when there is no project to fill it
    // from.
    Brow->SortCombo.AddItem("old");
    TProjectRecord* saved = CurrentProject;
    CurrentProject = nullptr;
    QsoListBrowInitSortList(*Brow, QsoListLogbook);
    QsoListBrowSetHeaderFooter(*Brow, QsoListLogbook, "");
    std::string lo, hi;
    const int key = QsoListBrowSortList2Key(0, lo, hi, *Brow, QsoListLogbook);
    const int position = QsoListBrowKey2SortList(*Brow, QsoListLogbook);
    // The project is put back before the checks, so the results are kept in variables and the
    // fixture finds its project again when it cleans up.
    CurrentProject = saved;
    EXPECT_TRUE(Brow->SortCombo.Items().empty());
    EXPECT_EQ(Brow->Header, "");
    // Without a project the two directions have different fallbacks: key 0 for a position, but
    // position 1 for a key.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(position, 1);
}

TEST_F(TQsoListBrowTest, HeaderNeedsAnOpenLogbookName) {
    PutShortStr(CurrentProject->Logbook.FileName, 12, "");
    QsoListBrowSetHeaderFooter(*Brow, QsoListLogbook, "");
    EXPECT_EQ(Brow->Header, "");
}

TEST_F(TQsoListBrowTest, CloseWritesSortKeyAndWidthsBackToTheProjectFile) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_TRUE(OpenSelectedQsoFile());
    struct TCase {
        TQsoListKind Kind;
        bool Flags;
        const char* Extra;
        int FirstEntry; // the entry grid column 1 lands in
    };
    const TCase cases[] = {
        {QsoListLogbook, true, "", 0},           {QsoListLogbook, false, "", 1},
        {QsoListSelected, false, "LogCheck", 0}, {QsoListSelected, false, "", 1},
        {QsoListQslInbox, false, "", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.Kind} << " " << c.Flags << " " << c.Extra);
        FlagsInLogListOption = c.Flags;
        ASSERT_TRUE(Open(c.Kind, false, c.Extra));
        // A key that differs from the cleared sort fields, so it shows which of them the close has
        // written. The inbox list writes neither.
        Brow->SetKeyNr(7);
        // 53 data columns: one more than any table holds.
        const int fixed = Brow->Grid.FixedCols();
        Brow->Grid.SetColCount(fixed + 53);
        // Each column gets its own width, from 11 for column 1 to 63 for column 53, so a value
        // stored one entry off is noticed. The fixed columns are skipped.
        for (int k = 1; k <= 53; ++k)
            Brow->Grid.SetColWidths(fixed + k - 1, 10 + k);
        TLogbookDefinition& d = CurrentProject->Logbook;
        // Cleared only after opening, so whatever stands in the tables later was written by the
        // close.
        std::memset(d.LogColumnWidths, 0, sizeof d.LogColumnWidths);
        std::memset(d.SelectedColumnWidths, 0, sizeof d.SelectedColumnWidths);
        std::memset(d.QslInboxColumnWidths, 0, sizeof d.QslInboxColumnWidths);
        d.LogSort = d.SelectedSort = 0;
        // These two bytes must survive the close unchanged, although the grid has more columns
        // than a table has entries.
        const uint8_t after[2] = {d.Reserved2810, d.FieldMap4[0]};

        QsoListBrowClose(*Brow, c.Kind, false, c.Extra);
        // The checks work on the record read back from the file, not on the one the close changed
        // in memory.
        ReloadProject();
        const TLogbookDefinition& r = CurrentProject->Logbook;
        EXPECT_EQ(r.LogSort, c.Kind == QsoListLogbook ? 7 : 0);
        EXPECT_EQ(r.SelectedSort, c.Kind == QsoListSelected ? 7 : 0);
        const uint16_t* table = c.Kind == QsoListLogbook    ? r.LogColumnWidths
                                : c.Kind == QsoListSelected ? r.SelectedColumnWidths
                                                            : r.QslInboxColumnWidths;
        // With first entry 0, 52 widths are stored and entry 51 holds 62. With first entry 1,
        // entry 0 stays 0, 51 widths are stored and entry 51 holds 61. The inbox list starts at
        // entry 0 but stores only 51, so its entry 51 stays 0.
        const int stored = c.Kind == QsoListQslInbox ? 51 : 52 - c.FirstEntry;
        for (int e = 0; e < 52; ++e) {
            const int k = e - c.FirstEntry + 1; // the grid column stored there
            EXPECT_EQ(table[e], k >= 1 && k <= stored ? 10 + k : 0) << "entry " << e;
        }
        EXPECT_EQ(r.Reserved2810, after[0]);
        EXPECT_EQ(r.FieldMap4[0], after[1]);
        // What was stored reads back for the columns the list asks for.
        EXPECT_EQ(QsoListBrowColWidth(1, c.Kind, c.Extra), 11);
        EXPECT_EQ(QsoListBrowColWidth(51, c.Kind, c.Extra), 61);
    }
}

TEST_F(TQsoListBrowTest, SetupAndSearchGoThroughTheirWindowsAndSurviveTheirErrors) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_TRUE(Open(QsoListLogbook, false));
    // Static, so that the lambdas can use it without capturing; it is cleared because its content
    // would outlive a repeated run of the test.
    static std::vector<std::string> calls;
    calls.clear();

    // Without the windows the buttons do nothing but rebuild the list.
    QsoListBrowSetup(*Brow, QsoListLogbook);
    QsoListBrowSearch(*Brow, QsoListLogbook);
    QsoListBrowSearch(*Brow, QsoListQslInbox);

    // The order is changed before the exception is thrown, so the test can tell whether the list
    // is rebuilt in spite of the error. The 0 in entry 3 ends the order after two columns.
    QsoListColumnSetupHook = [](TkdBrow&, TQsoListKind kind) {
        calls.push_back("setup " + std::to_string(kind));
        // The operator moves the call column to the front.
        CurrentProject->Logbook.LogColumnOrder[1] = 2;
        CurrentProject->Logbook.LogColumnOrder[2] = 1;
        CurrentProject->Logbook.LogColumnOrder[3] = 0;
        throw std::runtime_error("file error");
    };
    QsoListSearchDialogHook = [](TkdBrow&, TQsoListKind kind) {
        calls.push_back("search " + std::to_string(kind));
        throw std::runtime_error("search error");
    };
    QslInboxSearchDialogHook = [](TkdBrow&) { calls.push_back("inbox"); };

    // With flags off there is no blank title in front, so the header has exactly two titles and
    // the call comes first.
    FlagsInLogListOption = false;
    QsoListBrowSetup(*Brow, QsoListLogbook);
    // The header follows the new order although the window failed.
    const std::vector<std::string> titles = Split(Brow->Header);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], PadRight(CallHeading(), 12));
    // The hook throws, but the exception must not leave QsoListBrowSearch, or the test would end
    // here.
    QsoListBrowSearch(*Brow, QsoListLogbook);
    QsoListBrowSearch(*Brow, QsoListSelected);
    QsoListBrowSearch(*Brow, QsoListQslInbox);
    // The logbook list (1) and the selected list (4) share one search hook, while the inbox list
    // goes to its own.
    EXPECT_EQ(calls, (std::vector<std::string>{"setup 1", "search 1", "search 4", "inbox"}));
}

} // namespace
