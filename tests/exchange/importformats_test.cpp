/*
 * Pins down the tables and text rules behind choosing an import layout: the catalogue of
 * predefined formats, the assignment of columns to fields, the assistant's pictures and column
 * names, and the aligned view of a delimited text. The catalogue tests call
 * FillPredefinedImportFormats before they read the shared PredefinedImportFormats array. Applying
 * an entry fills a TLogbookDefinition, and the assignment tests work on such a definition through
 * the same field map. Column positions count from 1, and 0 stands for no column.
 */
#include "datafiles/projectdefaults.h"
#include "exchange/fieldassign.h"
#include "exchange/importassist3.h"
#include "exchange/importformats.h"
#include "exchange/textviewer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<std::string> SlotNames(const TPredefinedImportFormat& entry) {
    std::vector<std::string> names;
    for (const TForeignFieldSlot& slot : entry.Slots)
        if (!ForeignFieldName(slot).empty()) names.push_back(ForeignFieldName(slot));
    return names;
}

} // namespace

// The result counts from 1, and 0 means not found. Case matters, the beginning of a name such as
// SWISSLOG is no match, and an empty name finds nothing.
TEST(PredefinedImportFormats, NamesAreFoundExactlyAndDataStartsAsKnown) {
    FillPredefinedImportFormats();
    struct TCase {
        const char* Name;
        int Index;
    } cases[] = {{"QW", 1}, {"SWISSLOG (DOS)", 2}, {"WINLOG 2", 3}, {"DXLOG 6.8", 4}, {"SWISSLOG2 (DOS)", 5},
                 {"qw", 0}, {"SWISSLOG", 0},       {"", 0}};
    for (const TCase& c : cases)
        EXPECT_EQ(FindPredefinedImportFormat(c.Name), c.Index) << c.Name;
    // These follow the array, which counts from 0: starts[2] = 28 belongs to WINLOG 2, found above
    // as 3.
    const int32_t starts[] = {53, 128, 28, 49, 128};
    for (int i = 0; i < PredefinedImportFormatCount; ++i)
        EXPECT_EQ(PredefinedImportFormats[i].DataStart, starts[i]) << i;
}

TEST(PredefinedImportFormats, LayoutsKeepTheirSlotsAndPositions) {
    FillPredefinedImportFormats();
    const TPredefinedImportFormat& winlog = PredefinedImportFormats[2];
    EXPECT_EQ(SlotNames(winlog), (std::vector<std::string>{"Datum,Zeit", "CALL", "MODE", "FREQ", "RST_RCVD",
                                                           "RST_SENT", "Feld7"}));
    EXPECT_EQ(winlog.Slots[0].FieldLength, 16);
    // Date and time share the 16 characters of the first slot. Only the date position points to
    // it; the start time stays 0.
    EXPECT_EQ(winlog.Positions[ppDate], 1);
    EXPECT_EQ(winlog.Positions[ppStartTime], 0);

    const TPredefinedImportFormat& swisslog = PredefinedImportFormats[1];
    // A position counts from 1 and Slots from 0, hence the - 1. The slot is called FREQ but is
    // entered as the band, and the frequency position stays 0.
    EXPECT_EQ(ForeignFieldName(swisslog.Slots[swisslog.Positions[ppBand] - 1]), "FREQ");
    EXPECT_EQ(swisslog.Positions[ppFrequency], 0);
    EXPECT_EQ(ForeignFieldPicture(swisslog.Slots[1]), "dd.mm.yy");
    EXPECT_EQ(ForeignFieldPicture(swisslog.Slots[2]), "hh:mm");

    // Every position of every entry names a slot of the field it stands for (WINLOG keeps its date
    // in "Datum,Zeit").
    const std::pair<TPredefinedPosition, const char*> named[] = {
        {ppCall, "CALL"}, {ppMode, "MODE"}, {ppStartTime, "TIME_ON"},
        {ppName, "NAME"}, {ppDok, "DOK"},   {ppLocator, "GRIDSQUARE"},
    };
    for (const TPredefinedImportFormat& entry : PredefinedImportFormats)
        for (const auto& [which, name] : named) {
            // 0 means the entry lacks the field; without this check the index would be -1.
            if (entry.Positions[which] > 0) {
                EXPECT_EQ(ForeignFieldName(entry.Slots[entry.Positions[which] - 1]), name) << entry.Name;
            }
        }
}

TEST(PredefinedImportFormats, ApplyingAnEntryFillsTheDefinition) {
    FillPredefinedImportFormats();
    TLogbookDefinition definition{};
    SetImportFieldPosition(definition, 29, 9); // a position the entry does not name stays
    ASSERT_TRUE(ApplyPredefinedImportFormat(4, definition));
    EXPECT_EQ(ForeignFieldName(definition.FieldTable[3]), "CALL");
    EXPECT_EQ(definition.FieldTable[3].FieldLength, 13);
    EXPECT_EQ(ForeignFieldName(definition.FieldTable[11]), "");
    // Field 2 gets 4 because CALL is the fourth column, FieldTable[3].
    EXPECT_EQ(FieldMapValue(definition, 2), 4);
    EXPECT_EQ(FieldMapValue(definition, 7), 10);
    EXPECT_EQ(FieldMapValue(definition, 17), 5);
    EXPECT_EQ(FieldMapValue(definition, 18), 0);
    EXPECT_EQ(FieldMapValue(definition, 29), 9);
    EXPECT_FALSE(ApplyPredefinedImportFormat(0, definition));
    EXPECT_FALSE(ApplyPredefinedImportFormat(6, definition));
}

TEST(FieldAssignment, PositionsBeyondTheNamesShowEmptyAndAreWrittenAsZero) {
    // The second argument is the number of names: 5 of 5 is still shown, while 7 of 5 has no name
    // and falls back to 0, as a negative position does.
    EXPECT_EQ(ShownAssignmentPosition(7, 5), 0);
    EXPECT_EQ(ShownAssignmentPosition(5, 5), 5);
    EXPECT_EQ(ShownAssignmentPosition(0, 5), 0);
    EXPECT_EQ(ShownAssignmentPosition(-3, 5), 0);
    EXPECT_EQ(ShownAssignmentPosition(1, 0), 0);
}

TEST(FieldAssignment, AllFiftySixSlotsRoundTripAndZeroClearsThem) {
    TLogbookDefinition definition{};
    // The 0xEE pattern makes a slot that the writing leaves out read back as garbage, not as a
    // plausible 0.
    std::memset(&definition, 0xEE, sizeof definition);
    std::array<int32_t, FieldAssignmentCount> positions{};
    // Positions run from 1 to 52 and start over: index 51 gets 52, index 52 gets 1, index 55 gets
    // 4.
    for (int i = 0; i < FieldAssignmentCount; ++i)
        positions[static_cast<size_t>(i)] = i % 52 + 1;
    WriteFieldAssignment(definition, positions);
    EXPECT_EQ(StoredFieldAssignment(definition), positions);
    // Every field has a slot of its own: no two of the 56 share one.
    positions.fill(0);
    WriteFieldAssignment(definition, positions);
    for (int i = 0; i < FieldAssignmentCount; ++i)
        EXPECT_EQ(FieldMapValue(definition, FieldAssignmentFields[i].Field), 0)
            << FieldAssignmentFields[i].Caption;
    // A separated row's column after the 52nd keeps its position; one no slot can hold is none.
    EXPECT_TRUE(SetImportFieldPosition(definition, 2, 53));
    EXPECT_EQ(FieldMapValue(definition, 2), 53);
    // The call still returns true, but the map gets 0, not a cut-down number.
    EXPECT_TRUE(SetImportFieldPosition(definition, 57, 300));
    EXPECT_EQ(FieldMapValue(definition, 57), 0);
}

TEST(FieldAssignment, TheFurtherFieldsAreTheLastThirtyTwoOfTheFiftySix) {
    std::vector<uint8_t> last;
    for (int i = FurtherFieldAssignmentStart; i < FieldAssignmentCount; ++i)
        last.push_back(FieldAssignmentFields[i].Field);
    std::vector<uint8_t> further(std::begin(FurtherAssignmentFields), std::end(FurtherAssignmentFields));
    std::sort(last.begin(), last.end());
    std::sort(further.begin(), further.end());
    EXPECT_EQ(last, further);
}

TEST(ImportAssistant, PicturesAreTheFirstEightCharactersOfTheExample) {
    struct TCase {
        int Index;
        const char* Picture;
    } cases[] = {{0, ""},      {4, "01.02.19"}, {12, "1999/02/"}, {16, "19990201"},
                 {17, "1:23"}, {19, "0123"},    {20, ""},         {-1, ""}};
    // A longer example is cut, which leaves 1999/02/ with its trailing slash. The indexes -1 and
    // 20 give an empty picture, just as 0 does.
    for (const TCase& c : cases)
        EXPECT_EQ(AssistFormatPicture(c.Index), c.Picture) << c.Index;
    EXPECT_EQ(AssistFormatIndexOf("01.02.19"), 4);
    EXPECT_EQ(AssistFormatIndexOf("1999/02/"), 12);
    EXPECT_EQ(AssistFormatIndexOf(""), 0);
    EXPECT_EQ(AssistFormatIndexOf("xx"), 0);
    EXPECT_EQ(AssistColumnText(3, "CALL"), " 3  CALL");
    EXPECT_EQ(AssistColumnText(12, ""), "12");
}

TEST(ImportAssistant, FirstLineNamesTheColumns) {
    using TNames = std::vector<std::pair<int, std::string>>;
    // The empty column between the two separators has no name and is left out, but it still
    // counts: MODE is column 3. Merged separators make it column 2.
    EXPECT_EQ(FirstLineColumnNames("CALL;;MODE", ';', false, 0), (TNames{{1, "CALL"}, {3, "MODE"}}));
    EXPECT_EQ(FirstLineColumnNames("CALL;;MODE", ';', true, 0), (TNames{{1, "CALL"}, {2, "MODE"}}));
    EXPECT_EQ(FirstLineColumnNames("\"CALL\";\"QSO_DATE\";", ';', false, '"'),
              (TNames{{1, "CALL"}, {2, "QSO_DATE"}}));
    // Names are cut to 11 characters.
    EXPECT_EQ(FirstLineColumnNames("ONLYONECOLUMNNAME", ';', false, 0), (TNames{{1, "ONLYONECOLU"}}));
    EXPECT_EQ(FirstLineColumnNames("", ';', false, 0), TNames{});
}

TEST(TextViewer, SeparatorsLineUpInColumns) {
    struct TCase {
        std::vector<std::string> Rows;
        bool Merge;
        char Qualifier;
        std::vector<std::string> Shown;
    } cases[] = {
        {{"a;bb;c", "aaa;b;cc"}, false, 0, {"a  |bb|c", "aaa|b |cc"}},
        {{"a;;b"}, true, 0, {"a|b"}},
        {{"a;;b"}, false, 0, {"a||b"}},
        {{"a;;;;b"}, true, 0, {"a|b"}},
        {{"x;y", "no separator", ""}, false, 0, {"x|y", "no separator", ""}},
        {{"\"a\";\"b\""}, false, '"', {"a|b"}},
    };
    for (TCase& c : cases) {
        // The rows are changed in place. A field is padded to the widest of its column, 3 for a
        // beside aaa, while the last field of a row gets no padding. A row without a separator
        // stays as it is and widens no column.
        TextViewAlignRows(c.Rows, ';', c.Merge, c.Qualifier, 1);
        EXPECT_EQ(c.Rows, c.Shown);
    }
    std::vector<std::string> rows;
    // A separator that is the mark itself still ends, as do rows of differing separator counts.
    rows = {"a|b", "xx|yyyy|c", "plain"};
    // The first column is 2 wide because of xx. The b ends its row and so is not padded to the
    // width of yyyy.
    TextViewAlignRows(rows, '|', false, 0, 1);
    EXPECT_EQ(rows, (std::vector<std::string>{"a |b", "xx|yyyy|c", "plain"}));
    // Outside the delimited view nothing changes.
    rows = {"a;b"};
    TextViewAlignRows(rows, ';', true, 0, 0);
    EXPECT_EQ(rows, std::vector<std::string>{"a;b"});
    // A blank as separator is not confused with the padding.
    rows = {"a b", "aaa b"};
    TextViewAlignRows(rows, ' ', false, 0, 1);
    EXPECT_EQ(rows, (std::vector<std::string>{"a  |b", "aaa|b"}));
}
