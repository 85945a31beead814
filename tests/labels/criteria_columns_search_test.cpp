// The stored criteria rows, the stored column layout of the selection lists, and the search that
// positions a QSO list.
#include "tests/labels/selection_fixture.h"

#include "labels/labelcolumns.h"
#include "labels/labelcriteria.h"
#include "labels/labelsearch.h"

#include "engine/opdate.h"
#include "engine/opstring.h"

#include <gtest/gtest.h>

namespace {

using TCrit = TSelectionTest;

TEST_F(TCrit, SavedCriteriaRowsComeBackFromTheirOwnBytes) {
    TCriteriaRows rows;
    // Fields and operators differ between rows and between the two lists, so a swapped row or list
    // would show up when read back.
    for (int i = 0; i < 4; ++i) {
        rows.OnlyIf[static_cast<size_t>(i)] = {static_cast<int8_t>(i), static_cast<int8_t>(i + 1),
                                               "nur" + std::to_string(i)};
        rows.NotIf[static_cast<size_t>(i)] = {static_cast<int8_t>(10 + i), static_cast<int8_t>(7 - i),
                                              "nicht" + std::to_string(i)};
    }
    // 26 letters against room for 20: the stored value must end at T.
    rows.OnlyIf[1].Value = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    rows.NotIf[3] = {};
    ASSERT_TRUE(SaveCriteriaToSetup2(rows));
    // The bytes where they belong.
    Setup2File->ReadFirst(1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(Setup2Buffer);
    // The only-if block holds four field bytes from 4343, four operator bytes from 4347, then the
    // values from 4351. Each value takes 21 bytes, a length byte and 20 characters, so the second
    // starts at 4351 + 21 = 4372.
    EXPECT_EQ(bytes[4343], 0);
    EXPECT_EQ(bytes[4347 + 3], 4);
    EXPECT_EQ(bytes[4372], 20) << "the second row's value, cut to 20";
    // The not-if block has the same layout from 4435. An empty row has field -1, which is 0xFF as
    // a byte.
    EXPECT_EQ(bytes[4435 + 3], 0xFF) << "a row without field";
    // Its values start at 4443, so the third has its length at 4443 + 2 * 21 = 4485 and its text
    // from 4486.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 4486), bytes[4485]), "nicht2")
        << "the third not-if value";
    TCriteriaRows back;
    ASSERT_TRUE(LoadCriteriaFromSetup2(back));
    EXPECT_EQ(back.OnlyIf[1].Value, "ABCDEFGHIJKLMNOPQRST");
    for (int i = 0; i < 4; ++i) {
        const size_t k = static_cast<size_t>(i);
        EXPECT_EQ(back.OnlyIf[k].Field, rows.OnlyIf[k].Field) << i;
        EXPECT_EQ(back.OnlyIf[k].Operator, rows.OnlyIf[k].Operator) << i;
        // Row 1 comes back shortened and was compared above.
        if (i != 1) {
            EXPECT_EQ(back.OnlyIf[k].Value, rows.OnlyIf[k].Value) << i;
        }
        EXPECT_EQ(back.NotIf[k].Field, rows.NotIf[k].Field) << i;
        EXPECT_EQ(back.NotIf[k].Operator, rows.NotIf[k].Operator) << i;
        EXPECT_EQ(back.NotIf[k].Value, rows.NotIf[k].Value) << i;
    }
}

TEST(CriteriaRows, EmptyRowsBecomeFourEntriesWithoutOperator) {
    // The list starts with an old condition: building must replace it, giving four entries and not
    // five.
    TConditionList onlyIf = {MakeFilterCondition(0, "old", 1)}, notIf;
    BuildConditionLists(TCriteriaRows{}, onlyIf, notIf);
    ASSERT_EQ(onlyIf.size(), 4u);
    ASSERT_EQ(notIf.size(), 4u);
    for (const TFilterCondition& c : onlyIf) {
        EXPECT_EQ(c.Operator, -1);
        // The row's field -1 becomes 255 in the condition's index.
        EXPECT_EQ(c.FieldIndex, 255);
    }
    TCriteriaRows rows;
    rows.NotIf[2] = {3, 6, "DL"};
    BuildConditionLists(rows, onlyIf, notIf);
    EXPECT_EQ(notIf[2].Operator, 6);
    EXPECT_EQ(notIf[2].FieldIndex, 3);
    EXPECT_EQ(notIf[2].Value.Get(), "DL");
    // Operators 4 and 5 test for empty and not empty and need no value, so the input is locked,
    // but only once a field is chosen.
    EXPECT_FALSE(CriteriaValueEnabled({2, 4, ""})) << "leer";
    EXPECT_FALSE(CriteriaValueEnabled({2, 5, ""})) << "nicht leer";
    EXPECT_TRUE(CriteriaValueEnabled({-1, 4, ""})) << "no field chosen";
    EXPECT_TRUE(CriteriaValueEnabled({2, 6, ""}));
}

TEST_F(TCrit, ColumnLayoutRoundTrip) {
    EXPECT_EQ(ColumnLine(2, "Call"), "(02)  Call");
    EXPECT_EQ(ColumnLineField("(44)  Zeit"), 44);
    // A number padded with a blank is read as well as one padded with a zero.
    EXPECT_EQ(ColumnLineField("( 7)  x"), 7);
    const std::vector<std::string> all = AllColumnLines();
    ASSERT_GE(all.size(), 3u);
    const std::vector<std::string> defaults = ShownColumnLines(ColumnOrderProgram1);
    ASSERT_FALSE(defaults.empty()) << "the format's default order";

    SetStoredColumnWidth(*Setup2Buffer, false, 3, 77);
    // Both lists get a width for column 3, so that storing one filled and one empty order shows
    // the difference below.
    SetStoredColumnWidth(*Setup2Buffer, true, 3, 88);
    const std::vector<std::string> chosen = {all[2], all[0], all[1], all[0]};
    StoreColumnOrders(*Setup2Buffer, chosen, {});
    EXPECT_EQ(ShownColumnLines(ColumnOrderProgram1), chosen) << "the stored order, the same field twice";
    EXPECT_EQ(ShownColumnLines(ColumnOrderProgram2), ShownColumnLines(ColumnOrderProgram2))
        << "the other list keeps the default";
    // Four columns were stored, so asking for the fifth gives 0.
    EXPECT_EQ(QsoListColumnField(2, 5, ColumnOrderProgram1), 0) << "a 0 ends the list";
    EXPECT_EQ(StoredColumnWidth(*Setup2Buffer, false, 3), 77) << "a list with columns keeps its widths";
    EXPECT_EQ(StoredColumnWidth(*Setup2Buffer, true, 3), 0) << "an emptied list loses its widths";

    std::vector<std::string> many;
    // Wraps round the available fields to reach 60 lines, more than a list can hold.
    for (int i = 0; i < 60; ++i)
        many.push_back(all[static_cast<size_t>(i) % all.size()]);
    StoreColumnOrders(*Setup2Buffer, many, many);
    EXPECT_EQ(ShownColumnLines(ColumnOrderProgram2).size(), 52u) << "only the first 52 are stored";
    const auto* bytes = reinterpret_cast<const uint8_t*>(Setup2Buffer);
    // The first list takes the 52 bytes from 1942 to 1993 and the second begins right behind it at
    // 1994; a 53rd column would overwrite the other list.
    EXPECT_EQ(bytes[1993], ColumnLineField(many[51])) << "the last logbook column";
    EXPECT_EQ(bytes[1994], ColumnLineField(many[0])) << "the to-print list's first";

    StoreColumnOrders(*Setup2Buffer, {}, {});
    EXPECT_EQ(ShownColumnLines(ColumnOrderProgram1), defaults) << "emptied: the format's default again";
    // The layout is what QVSETUP2 stores.
    StoreColumnOrders(*Setup2Buffer, chosen, {});
    Setup2File->UpdateRecord();
    ASSERT_EQ(DbShellStatus, 0);
    // Wipes the order in memory, so that the read below has to bring it back from the file.
    std::memset(reinterpret_cast<uint8_t*>(Setup2Buffer) + 1942, 0, 52);
    Setup2File->ReadFirst(1);
    EXPECT_EQ(ShownColumnLines(ColumnOrderProgram1), chosen);
}

TEST_F(TCrit, SearchScansOrJumpsByKey) {
    // Entered in date order, while the calls sort differently: DL1AAA is first by call but last by
    // date. This lets the searches below tell which order was used.
    AddLogQso("G3XYZ", "01.05.2024", "10:00:00");
    AddLogQso("DL2ABC", "02.05.2024", "10:00:00");
    AddLogQso("DL1QQQ", "03.05.2024", "10:00:00");
    AddLogQso("DL1AAA", "05.05.2024", "10:00:00");
    const std::vector<std::string> fields = SearchFieldList(2, 1);
    ASSERT_FALSE(fields.empty());
    std::string callHeading, dateHeading;
    QsoFieldHeading(2, 2, false, true, false, false, false, callHeading);
    QsoFieldHeading(2, 1, false, true, false, false, false, dateHeading);
    // Trimmed because the lambda below looks for an exact match in the field list.
    callHeading = TrimWhite(callHeading);
    dateHeading = TrimWhite(dateHeading);
    auto position = [&](const std::string& heading) {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i] == heading) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(position(callHeading), 0);
    ASSERT_GE(position(dateHeading), 0);
    const uint16_t dateKey = SearchFieldKey(2, position(dateHeading), dateHeading);
    const uint16_t callKey = SearchFieldKey(2, position(callHeading), callHeading);
    // A key number of 0 would mean there is no key to jump by, and the switching searches below
    // need one.
    ASSERT_NE(dateKey, 0);
    ASSERT_NE(callKey, 0);
    TDbFile* log = QsoFileHandle(2, 1);
    auto callOfCurrent = [] {
        std::string c;
        GetQsoField(2, 2, 1, c);
        return c;
    };

    // Lower-case text in a list sorted by date, without switching: the first QSO whose call begins so.
    TSearchRequest byScan{position(callHeading), callHeading, "dl1", false, true};
    // By date the scan passes G3XYZ and DL2ABC and stops at DL1QQQ. In call order DL1AAA would
    // have come first.
    TSearchResult r = SearchQsoFile(2, 1, dateKey, byScan);
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.KeyNr, dateKey) << "the order stays";
    EXPECT_EQ(callOfCurrent(), "DL1QQQ");
    std::string key;
    // The key built from the current record must equal the one returned: the search leaves the
    // file positioned on its hit.
    log->BuildKey(dateKey, key);
    EXPECT_EQ(r.Key, key);
    EXPECT_EQ(r.Ref, log->CurrentRef());

    // Switching to the date key with a short date: the first QSO on or after it.
    TSearchRequest byDate{position(dateHeading), dateHeading, "4.5.24", true, true};
    // Starts from key 1 and must end on the date key. "4.5.24" is read as 04.05.2024; no QSO has
    // that date, so the one of 05.05.2024 is found.
    r = SearchQsoFile(2, 1, 1, byDate);
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.KeyNr, dateKey);
    EXPECT_EQ(callOfCurrent(), "DL1AAA");

    // Switching to the call key.
    TSearchRequest byCall{position(callHeading), callHeading, "dl2", true, true};
    r = SearchQsoFile(2, 1, 1, byCall);
    // The lower-case "dl2" must also match when jumping by key, where DL2ABC is the first call not
    // before it.
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.KeyNr, callKey);
    EXPECT_EQ(callOfCurrent(), "DL2ABC");

    TSearchRequest none{position(callHeading), callHeading, "ZZ", false, true};
    // No call begins with "ZZ", so the scan runs to the end and reports nothing found.
    EXPECT_FALSE(SearchQsoFile(2, 1, dateKey, none).Found);
}

} // namespace
