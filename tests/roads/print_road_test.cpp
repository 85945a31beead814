// The DXCC award print from the statistics menu, every kind to PDF, ending in time with the entries on
// paper; the call list of the data editors with every title over its own field, in every sort order.
#include "tests/roads/road_fixture.h"

#include "components/tagfields.h"
#include "core/messages.h"
#include "datafiles/records.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/printers.h"
#include "refdata/dateneditor.h"
#include "stats/druckaward.h"
#include "stats/dxccawardbrow.h"
#include "stats/statauswertung.h"
#include "stats/statistiken.h"
#include "tests/support/pdf_text.h"
#include "tests/support/watchdog.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>

namespace {

// One award record, both as it is seeded and as it is looked for on paper. The call repeats the
// band as a digit, so a call found in the printed text identifies its entry.
struct TAwardEntry {
    std::string Dxcc, Country, Call;
    char Band;
};

// What an earlier award rebuild left: three bands of ten entities, worked in CW, not yet submitted.
std::vector<TAwardEntry> AwardEntries() {
    const std::pair<const char*, const char*> entities[] = {
        {"DL", "Germany"},     {"F", "France"},       {"G", "England"}, {"I", "Italy"},
        {"OE", "Austria"},     {"HB", "Switzerland"}, {"SP", "Poland"}, {"OK", "Czech Republic"},
        {"PA", "Netherlands"}, {"ON", "Belgium"}};
    std::vector<TAwardEntry> entries;
    // The digit in the call is the band letter's distance from 'a': 'c' gives 2, 'e' 4 and 'g' 6,
    // so "DL" yields DL2AW, DL4AW and DL6AW. Ten entities on three bands make 30 entries. No call
    // is contained in another, which the text search in the PDF relies on.
    for (const auto& [dxcc, country] : entities)
        for (char band : {'c', 'e', 'g'})
            entries.push_back({dxcc, country, std::string(dxcc) + std::to_string(band - 'a') + "AW", band});
    return entries;
}

// One call list record, its extra fields keyed by tag number. A tag left out stands for a field
// the record does not have, and its cell in the grid is then expected to be empty.
struct TCallListEntry {
    std::string Call;
    std::map<uint8_t, std::string> Tags;
};

// Seeds the award file and the call list through Prepare. The tests do this before StartProgram,
// so the windows they open find the records already stored.
class TPrintRoadTest : public TRoadTest {
protected:
    // The output file name is set on the printer object, not on the test, so it would carry over
    // into whatever prints next. TearDown also runs after a failed ASSERT, which clears the name
    // even when a print stopped halfway.
    void TearDown() override {
        Printer().SetOutputFileName("");
        TRoadTest::TearDown();
    }

    void SeedAward(const std::vector<TAwardEntry>& entries) {
        Prepare([&] {
            // The award file is opened, filled and closed with the seeded logbook as the current
            // one; -1 withdraws that choice again before the program starts.
            CurrentLogbookNumber = LogbookNumber;
            ASSERT_TRUE(OpenDxccAwardFile());
            for (const TAwardEntry& e : entries) {
                DxccAwardFile->ClearRecord();
                TDxccAwardRecord& r = *DxccAwardBuffer;
                PutShortStr(r.DxccPrefix, 6, e.Dxcc);
                PutShortStr(r.CountryName, 30, e.Country);
                PutShortStr(r.Callsign, 14, e.Call);
                r.Band = e.Band;
                r.ModeGroup = '2';
                r.ModeClass = 'C';
                r.QsoDate = ParseDayNumber("dd.mm.yyyy", "01.02.2024");
                DxccAwardFile->AddRecord();
                ASSERT_EQ(DbShellStatus, 0);
            }
            CloseDxccAwardFile();
            CurrentLogbookNumber = -1;
        });
    }

    void SeedCallList(const std::vector<TCallListEntry>& entries) {
        Prepare([&] {
            ASSERT_TRUE(OpenCallListFile());
            for (const TCallListEntry& e : entries) {
                // One buffer serves all entries. Without clearing it, G4XYZ with its four tags
                // could keep fields of OE3XYZ, which has thirteen, and the empty cells expected
                // later would not be empty.
                CallListFile->ClearRecord();
                PutShortStr(CallListBuffer->Callsign, 14, e.Call);
                for (const auto& [tag, text] : e.Tags)
                    ListExtraFieldPut(tag, text);
                // The length is worked out from the filled buffer, so this has to follow the last
                // ListExtraFieldPut and come before AddRecord.
                CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
                CallListFile->AddRecord();
                ASSERT_EQ(DbShellStatus, 0);
            }
            CloseCallListFile();
        });
    }
};

TEST_F(TPrintRoadTest, DxccAwardPrintOfEveryKindEndsAndPrintsTheEntries) {
    // These three calls also occur among the award entries, with the same date. The comparison at
    // the end shows that printing leaves the logbook as it was.
    const std::vector<TRoadQso> logged = {{"DL2AW", "01.02.2024", "10:00:00", "Hans"},
                                          {"F4AW", "01.02.2024", "11:00:00", "Pierre"},
                                          {"G6AW", "01.02.2024", "12:00:00", "John"}};
    Seed(logged);
    std::vector<TAwardEntry> entries = AwardEntries();
    SeedAward(entries);
    // The list prints in the browser's order: DXCC, then band.
    std::sort(entries.begin(), entries.end(), [](const TAwardEntry& a, const TAwardEntry& b) {
        // With the seeded data the order begins DL2AW, DL4AW, DL6AW, F2AW. The width 6 matches the
        // one used to store DxccPrefix.
        return std::pair(PadStr(a.Dxcc, 6), a.Band) < std::pair(PadStr(b.Dxcc, 6), b.Band);
    });
    StartProgram();

    // One text per kind. An entry stays empty if its print is not reached, so the checks after the
    // windows have closed fail for that kind.
    std::vector<std::string> printed(4);
    // A failed ASSERT inside a callback leaves just that callback, and the test body goes on. The
    // flag shows afterwards whether the award window was reached at all.
    bool reached = false;
    Click(Main->MenueStatistik);
    // Each answer is queued before the click that opens its window, because the click returns only
    // when that window has closed. The callbacks therefore nest as the windows do: statistics,
    // award list, print dialog, printer choice.
    Responder.AnswerModal(mrOk, [&] {
        auto* statistics = dynamic_cast<TStatistiken*>(CurrentStatisticsWindow);
        ASSERT_NE(statistics, nullptr);
        statistics->Show();
        ASSERT_TRUE(statistics->btnDXCCAward.Visible());
        Responder.AnswerModal(mrOk, [&] {
            TDXCCAwardBrow* award = TDXCCAwardBrow::Active;
            ASSERT_NE(award, nullptr);
            award->Show();
            reached = true;
            for (int kind = 0; kind < 4; ++kind) {
                const std::string pdf = Dir.Path() + "award" + std::to_string(kind) + ".pdf";
                Printer().SetOutputFileName(pdf);
                // The callback refers to this pass's kind, so the click on btnDrucken below has to
                // use the answer up before the pass ends.
                Responder.AnswerModal(mrOk, [&] {
                    TDruckAward* dialog = TDruckAward::Current;
                    ASSERT_NE(dialog, nullptr);
                    dialog->Show();
                    // Home first makes the result independent of the kind the dialog opens with:
                    // for kind 2, Home and two Downs end on index 2.
                    Key(dialog->eDruckart, Qt::Key_Home);
                    for (int i = 0; i < kind; ++i)
                        Key(dialog->eDruckart, Qt::Key_Down);
                    ASSERT_EQ(dialog->eDruckart.ItemIndex(), kind);
                    Responder.AnswerModal(mrOk); // the printer chosen
                    // Lives until the callback ends and so covers the click on OK, with a fresh 60
                    // seconds for each kind.
                    TWatchdog watchdog(std::chrono::seconds(60),
                                       "the award print of kind " + std::to_string(kind));
                    Click(dialog->btnOK);
                });
                Click(award->btnDrucken);
                // Read after the click has returned, when the print dialog is closed.
                printed[static_cast<size_t>(kind)] = PdfText(pdf);
            }
            Click(award->btnEnde);
        });
        Click(statistics->btnDXCCAward);
    });
    Click(Main->MenueLabelStatDXCC);
    ASSERT_TRUE(reached) << "the award window was not opened";

    // Kinds 0 to 2 list the entries: each call on exactly one line, together with its country, and
    // in the sorted order. Kind 3 is the blank form and is checked separately.
    for (int kind = 0; kind < 3; ++kind) {
        const std::string& text = printed[static_cast<size_t>(kind)];
        size_t previous = 0;
        for (const TAwardEntry& e : entries) {
            const auto lines = LinesWith(text, e.Call);
            EXPECT_EQ(lines.size(), 1u) << "kind " << kind << ": " << e.Call << "\n" << text;
            // A missing call must not reach the lines below: lines[0] would not exist, and the
            // npos from find, kept as previous, would make the later entries fail too.
            if (lines.size() != 1) continue;
            EXPECT_NE(lines[0].find(e.Country), std::string::npos) << "kind " << kind << ": " << lines[0];
            const size_t at = text.find(e.Call);
            // Since previous starts at 0, the first call also has to have some text printed before
            // it.
            EXPECT_GT(at, previous) << "kind " << kind << ": " << e.Call << " out of order";
            previous = at;
        }
    }
    EXPECT_NE(printed[3].find("Page ____ of ____"), std::string::npos) << printed[3];
    for (const TAwardEntry& e : entries)
        EXPECT_EQ(printed[3].find(e.Call), std::string::npos) << "the empty form prints no entry";
    EXPECT_EQ(ReadBackLogbook(), logged);
}

// Every title of the list stands over its own field in every listed row; the rows are told apart by
// the call under "CALL".
void ExpectTitlesOverTheirFields(TkdBrow& brow, const std::vector<TCallListEntry>& calls,
                                 const std::string& order) {
    // Expected tag number for each title. The two area titles and the member titles are taken from
    // the program's own variables at run time, so the check follows the captions in use. Visible
    // member fields take tags from 8 upwards; the third one (m = 2) has tag 10.
    std::map<std::string, uint8_t> tagOfTitle = {{"Name", 4},    {"QTH", 15}, {"DIG", 1}, {"AGCW", 2},
                                                 {"QSLvia", 16}, {"MF", 5},   {"Loc", 7}, {"EXCALL", 3}};
    tagOfTitle[TrimBlanks(LangStr(Area1Name, "ZIP"))] = 6;
    tagOfTitle[TrimBlanks(Area2Caption)] = 14;
    for (size_t m = 0; m < 6; ++m)
        if (MemberFieldVisible[m]) tagOfTitle[MemberFieldNames[m]] = static_cast<uint8_t>(8 + m);
    TStringGrid& grid = brow.Grid;
    // The call column is looked up by its title on each call of this function, because sorting
    // moves the columns.
    int callColumn = -1;
    for (int c = 0; c < grid.ColCount(); ++c)
        if (TrimBlanks(grid.Cells(c, 0)) == "CALL") callColumn = c;
    ASSERT_GE(callColumn, 0) << order;
    size_t rows = 0;
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
        const std::string call = grid.Cells(callColumn, r);
        if (call.empty()) continue;
        const auto entry =
            std::find_if(calls.begin(), calls.end(), [&](const auto& e) { return e.Call == call; });
        ASSERT_NE(entry, calls.end()) << order << ": row " << r << " under CALL shows " << call;
        ++rows;
        for (int c = 0; c < grid.ColCount(); ++c) {
            const std::string title = TrimBlanks(grid.Cells(c, 0));
            if (title.empty() || title == "CALL") continue;
            // An unknown title fails here instead of being skipped, so a new column in the list
            // needs an entry in tagOfTitle.
            ASSERT_TRUE(tagOfTitle.contains(title)) << order << ": title " << title;
            const auto tag = entry->Tags.find(tagOfTitle[title]);
            // G4XYZ has no tag 1, for example, so its cell under "DIG" must be empty; a
            // neighbour's value there would show a shifted column.
            EXPECT_EQ(grid.Cells(c, r), tag == entry->Tags.end() ? "" : tag->second)
                << order << ": " << call << " under " << title;
        }
    }
    // Without this count a grid with no filled rows would pass, as nothing would have been
    // compared.
    EXPECT_EQ(rows, calls.size()) << order;
}

TEST_F(TPrintRoadTest, CallListTitlesStandOverTheirFieldsInEverySortOrder) {
    // Within a record all values differ, so a field under the wrong title cannot match by chance.
    // The sparse third record adds the empty cells.
    const std::vector<TCallListEntry> calls = {
        {"DL1ABC",
         {{4, "Hans"},
          {15, "Berlin"},
          {1, "4711"},
          {2, "1234"},
          {16, "DL9QSL"},
          {5, "321"},
          {6, "D01"},
          {14, "BE"},
          {7, "JO62QM"},
          {3, "DA1XY"},
          {8, "81"},
          {9, "91"},
          {10, "101"}}},
        {"OE3XYZ",
         {{4, "Fritz"},
          {15, "Wien"},
          {1, "815"},
          {2, "2345"},
          {16, "OE1QSL"},
          {5, "77"},
          {6, "W10"},
          {14, "WI"},
          {7, "JN88EF"},
          {3, "OE3AB"},
          {8, "82"},
          {9, "92"},
          {10, "102"}}},
        {"G4XYZ", {{4, "John"}, {15, "York"}, {16, "G4QSL"}, {7, "IO93FX"}}},
    };
    SeedCallList(calls);
    Seed({{"DL1ABC", "03.03.2024", "09:30:00", "Hans"}});
    StartProgram();

    bool reached = false;
    Click(Main->MenueExtras);
    Responder.AnswerModal(mrOk, [&] {
        TDateneditor* editor = TDateneditor::Active;
        ASSERT_NE(editor, nullptr);
        editor->Show();
        Click(*editor->MenuLabels[DePageCallList]);
        ASSERT_EQ(editor->ActivePage(), DePageCallList);
        TkdBrow& brow = *editor->Page(DePageCallList).Brow;
        reached = true;
        ExpectTitlesOverTheirFields(brow, calls, "opened");
        // Each entry of the sort list in turn, picked from its drop-down list.
        const std::vector<std::string> sortList = brow.SortCombo.Items();
        // Guards against an empty or shortened sort list, with which the loop would check little
        // or nothing.
        ASSERT_GE(sortList.size(), 8u);
        for (size_t i = 0; i < sortList.size(); ++i) {
            PickFromList(brow.SortCombo, static_cast<int>(i));
            ASSERT_EQ(brow.SortCombo.ItemIndex(), static_cast<int>(i));
            ExpectTitlesOverTheirFields(brow, calls, "sorted by " + sortList[i]);
        }
        // A click on a title sorts by that column; the titles move with their fields.
        for (const char* title : {"DIG", "Name", "CALL"}) {
            // Searched anew for each title, since the previous click has rearranged the columns.
            int column = -1;
            for (int c = 0; c < brow.Grid.ColCount(); ++c)
                if (TrimBlanks(brow.Grid.Cells(c, 0)) == title) column = c;
            ASSERT_GE(column, 0) << title;
            ClickCell(brow.Grid, column, 0);
            // After the click on "DIG" that title stands in grid column 1, and the click on "Name"
            // then has to displace it. Each click thus has a visible effect to prove.
            EXPECT_EQ(TrimBlanks(brow.Grid.Cells(1, 0)), title) << "the sorted column comes first";
            ExpectTitlesOverTheirFields(brow, calls, std::string("clicked ") + title);
        }
    });
    Click(Main->menueExtrasDateneditoren);
    ASSERT_TRUE(reached) << "the data editors were not opened";
    EXPECT_EQ(ReadBackLogbook(), (std::vector<TRoadQso>{{"DL1ABC", "03.03.2024", "09:30:00", "Hans"}}));
}

} // namespace
