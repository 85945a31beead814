// The designer's placeholder list, the placeholder made from a dropped entry, the template's
// placeholder renumbering, fitting a template onto the label, the temporary template, and the tile
// geometry of the symbol picker.
#include "tests/labels/label_test_objects.h"
#include "tests/labels/selection_fixture.h"

#include "datafiles/cataloglists.h"
#include "datafiles/fieldtable.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "labels/getsymb.h"
#include "labels/getvorl.h"
#include "labels/kdbild.h"
#include "labels/kdplatzhalter.h"
#include "labels/labellayout.h"
#include "labels/platzliste.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives the list entry expected for a field: its heading, cut to 50 characters. The result is
// compared with entries for exact equality, so a heading longer than that would not match without
// the cut. A shorter one passes through whole.
std::string HeadingOf(int32_t field) {
    std::string heading;
    QsoFieldHeading(2, field, false, true, false, false, false, heading);
    return heading.substr(0, 50);
}

// Keys are told from headings by their two leading underscores alone. An entry of fewer than two
// characters compares unequal and counts as a heading.
bool IsKey(const std::string& entry) {
    return entry.compare(0, 2, "__") == 0;
}

using PlaceholderListTest = TSelectionTest;

// The container owns the new placeholder and the caller only borrows the pointer. It dangles as
// soon as the container drops the object, which RemapTemplatePlaceholders does with placeholders
// that get no target field.
TKdPlatzhalter* AddPlaceholder(TLabelContainer& c, int32_t field, const std::string& text) {
    auto* p = static_cast<TKdPlatzhalter*>(c.AddObject(std::make_unique<TKdPlatzhalter>(&c)));
    p->FieldIndex = field;
    p->Text = text;
    return p;
}

} // namespace

TEST_F(PlaceholderListTest, OwnFormatListLeavesPositionsOutAndDropsGiveTheirFieldNumbers) {
    const std::vector<std::string> entries = BuildPlaceholderList();
    // The size is unsigned, so with fewer than 25 entries the index size() - 25 below would wrap
    // around. Strictly more than 25 also means that the heading loop further down runs at least
    // once.
    ASSERT_GT(entries.size(), 25u);
    // The keys close the list, in their order.
    for (std::size_t k = 0; k < 25; ++k)
        EXPECT_EQ(entries[entries.size() - 25 + k], PlaceholderKeys[k]);
    // The loop compares with PlaceholderKeys itself and would follow a reordered table; the two
    // literals pin its first and last key.
    EXPECT_EQ(entries[entries.size() - 25], "__QSLManager__");
    EXPECT_EQ(entries.back(), "__EigStation3__");

    // Each heading entry stands for a field that is not left out and carries that heading.
    bool shifted = false;
    // The bound is written as k + 25 < size() to leave out the keys without an unsigned
    // subtraction.
    for (std::size_t k = 0; k + 25 < entries.size(); ++k) {
        const int32_t field = PlaceholderFieldOfEntry(static_cast<int>(k));
        EXPECT_FALSE(PlaceholderPositionLeftOut(field)) << field;
        EXPECT_EQ(HeadingOf(field), entries[k]) << "entry " << k;
        // Entry k would stand for field k + 1 if no position were left out. With fields 1 to 13
        // offered and 14 and 15 left out, entry 13 stands for field 16 instead of 14.
        shifted = shifted || field != static_cast<int32_t>(k + 1);
        const TPlaceholderDrop drop = PlaceholderDropOf(static_cast<int>(k), entries[k]);
        EXPECT_EQ(drop.FieldIndex, field);
        // The tag is the field number plus 1000, so field 16 is dropped with tag 1016.
        EXPECT_EQ(drop.Tag, field + 1000);
        std::string picture;
        QsoFieldPicture(2, field, picture);
        EXPECT_EQ(drop.FieldFormat, picture);
    }
    EXPECT_TRUE(shifted) << "positions after 14 are not the entry numbers";
    for (int32_t p : {14, 15, 22, 23, 24, 25, 26, 39, 46, 49, 53, 58, 66, 67})
        EXPECT_TRUE(PlaceholderPositionLeftOut(p)) << p;
    // These are mostly the neighbours of the gaps: 13 and 16 enclose 14 and 15, 21 and 27 enclose
    // 22 to 26. A gap that grew by one position would show here.
    for (int32_t p : {1, 13, 16, 21, 27, 38, 40, 45, 47, 48, 59, 65, 68, 100})
        EXPECT_FALSE(PlaceholderPositionLeftOut(p)) << p;

    // A key takes itself as its format.
    const TPlaceholderDrop key = PlaceholderDropOf(static_cast<int>(entries.size() - 24), "__EigCALL__");
    // The keys start at size() - 25, so the index size() - 24 used for this drop is the second
    // key. A key has no field picture to look up, which is why its own text serves as the format.
    EXPECT_EQ(key.FieldFormat, "__EigCALL__");
    EXPECT_EQ(key.Text, "__EigCALL__");
}

TEST_F(PlaceholderListTest, ADesignBoundToADataFileOffersNoOwnStationKeys) {
    // BuildPlaceholderList takes no arguments and reads the current label record, so the data
    // source has to be set before the call.
    CurrentLabelRecord[LabelDataSourceOffset] = 1;
    const std::vector<std::string> entries = BuildPlaceholderList();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(entries.empty());
    for (const std::string& e : entries)
        EXPECT_FALSE(IsKey(e)) << e;
}

TEST_F(PlaceholderListTest, TemplateFieldsTakeTheLogbookNumbersOfLayoutNine) {
    // Index n - 1 holds the logbook field for template field n: template field 1 goes to 2, and
    // template field 19 goes to 29.
    const int32_t expected[19] = {2, 1, 28, 37, 30, 31, 19, 20, 18, 41, 16, 13, 12, 36, 35, 42, 33, 32, 29};
    for (int32_t n = 1; n <= 19; ++n)
        EXPECT_EQ(TemplateFieldTarget(n, 9, ""), expected[n - 1]) << n;
    // Zero means that there is no target. RemapTemplatePlaceholders deletes a placeholder with
    // such a field, as the one numbered 20 below shows.
    EXPECT_EQ(TemplateFieldTarget(20, 9, ""), 0);
    // The target depends on the layout type: template field 4 goes to 37 under type 9 but to 11
    // under type 5.
    EXPECT_EQ(TemplateFieldTarget(4, 5, ""), 11);
    EXPECT_EQ(TemplateFieldTarget(19, 5, ""), 10);
    // Under layout type 1 the third argument matters too. With this string template field 9 has
    // the fixed target 10, while the string in the next check has no fixed mapping.
    EXPECT_EQ(TemplateFieldTarget(9, 1, "WIN-ZALIX32"), 10);
    EXPECT_FALSE(TemplateMappingFixed(1, "ZALIX98"));

    // The label logbook has layout type 9: numbered placeholders renumbered, 20 and above deleted,
    // keys untouched.
    TTestContainer preview(TLabelContainerKind::LabelPanel);
    TKdPlatzhalter* call = AddPlaceholder(preview, 1, "CALL");
    TKdPlatzhalter* comment = AddPlaceholder(preview, 19, "QSLCOMMENT");
    AddPlaceholder(preview, 20, "MEHR");
    // Field number 0 marks a placeholder that carries a key instead of a field. It must not be
    // treated like number 20, whose lookup also ends at 0 and leads to deletion.
    TKdPlatzhalter* own = AddPlaceholder(preview, 0, "__EigCALL__");
    RemapTemplatePlaceholders(preview);
    // Of the four placeholders only the one with number 20 goes. The check is fatal because the
    // pointers below are usable only while their objects are still in the container.
    ASSERT_EQ(preview.Objects().size(), 3u);
    EXPECT_EQ(call->FieldIndex, 2);
    EXPECT_EQ(comment->FieldIndex, 29);
    EXPECT_EQ(own->FieldIndex, 0);
    EXPECT_EQ(own->Text, "__EigCALL__");
}

TEST_F(PlaceholderListTest, OtherLogbooksAssignTheFieldsThroughTheDialog) {
    // Layout type 1 has no fixed mapping here, so the renumbering asks through
    // PlaceholderAssignmentHook instead of using the table.
    CurrentLabelRecord[LabelLayoutTypeOffset] = 1;
    TTestContainer preview(TLabelContainerKind::LabelPanel);
    TKdPlatzhalter* call = AddPlaceholder(preview, 1, "CALL");
    TKdPlatzhalter* date = AddPlaceholder(preview, 2, "DATUM");
    AddPlaceholder(preview, 1, "CALL2"); // the second of a field adds no entry
    TKdPlatzhalter* qth = AddPlaceholder(preview, 8, "QTH");
    // The names come from the field numbers and not from the placeholder texts: the one reading
    // DATUM has number 2 and is listed as QSO_DATE[2].
    EXPECT_EQ(UsedTemplateFields(preview), (std::vector<std::string>{"CALL[1]", "QSO_DATE[2]", "QTH[8]"}));
    // The result is the position of the entry, counted from 1, whose bracketed number matches: [1]
    // stands in the second entry, hence 2.
    EXPECT_EQ(AssignedLogbookField({"Datum QSO_DATE[2]", "Call CALL[1]", "Name"}, 1), 2);
    // The whole number in the brackets has to match. Field 12 does not match [2], although it ends
    // in the same digit, and gives 0.
    EXPECT_EQ(AssignedLogbookField({"Datum QSO_DATE[2]"}, 12), 0);

    int shown = 0;
    // The hook stands in for the dialog. It receives the used template fields and fills order,
    // where the position of an entry names the logbook field it is assigned to.
    PlaceholderAssignmentHook = [](const std::vector<std::string>& used, const std::vector<std::string>&,
                                   std::vector<std::string>& order) {
        // The operator put call first and date third; QTH stays unassigned.
        order = {"Call " + used[0], "x", "Datum " + used[1]};
        return true;
    };
    (void)shown;
    RemapTemplatePlaceholders(preview);
    // Reset the hook so that a later renumbering does not get this test's answer.
    PlaceholderAssignmentHook = nullptr;
    EXPECT_EQ(call->FieldIndex, 1);
    // The date went into the third place and therefore becomes field 3. The entry "x" names no
    // template field and only keeps the second place occupied.
    EXPECT_EQ(date->FieldIndex, 3);
    // QTH[8] is missing from order, so its target is 0 and one of the four placeholders is
    // deleted. The second placeholder with number 1 stays along with the first.
    ASSERT_EQ(preview.Objects().size(), 3u);
    // Only the address of the deleted placeholder is compared; qth must not be dereferenced any
    // more.
    for (const auto& o : preview.Objects())
        EXPECT_NE(o.get(), static_cast<TLabelObject*>(qth));
}

TEST(TemplateAssignmentTest, AnEntryNamesTheFieldOfItsHeadingNotItsPosition) {
    // Fields 2, 4 and 5 had empty headings and were not offered.
    const std::vector<std::string> order = {"Call(CALL[1])", "Datum", "Name(NAME[7])", "QTH(QTH[8])"};
    // This list runs parallel to order: entry i was offered for logbook field numbers[i]. NAME[7]
    // is the third entry and gives numbers[2] = 6, where its bare position would give 3.
    const std::vector<int32_t> numbers = {1, 3, 6, 7};
    const struct {
        int32_t V;
        int32_t Field;
    } cases[] = {{1, 1}, {7, 6}, {8, 7}, {2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AssignedFieldOfList(order, numbers, c.V), c.Field) << c.V;
    // Entries past the offered fields count by their position.
    EXPECT_EQ(AssignedFieldOfList({"a", "b", "c(QTH[8])"}, {1}, 8), 3);
}

TEST(TemplateScaleTest, ObjectsSpanningTenToNinetyFillAHundredMillimetreLabel) {
    TTestContainer preview(TLabelContainerKind::LabelPanel);
    // The extent is taken over the objects together: left 10 and top 20 come from a, right 90 and
    // bottom 60 from b. The picture lies inside and does not widen it, but has to be scaled along.
    TTestBox* a = AddBox(preview, "a", 10, 20, 50, 40);
    TTestBox* b = AddBox(preview, "b", 60, 30, 90, 60);
    auto picture = std::make_unique<TKdImage>(&preview);
    picture->SetLeftMm(30);
    picture->SetTopMm(25);
    picture->SetRightMm(40);
    picture->SetBottomMm(35);
    // After the move, picture is empty, so the pointer for the checks is taken from what AddObject
    // returns.
    TKdImage* image = static_cast<TKdImage*>(preview.AddObject(std::move(picture)));
    ScaleTemplateObjects(preview, 100, 50);
    const TTemplateExtent x = MeasureTemplateExtent(preview);
    EXPECT_NEAR(static_cast<double>(x.Left), 0, 1e-9);
    EXPECT_NEAR(static_cast<double>(x.Right), 100, 1e-9);
    EXPECT_NEAR(static_cast<double>(x.Top), 0, 1e-9);
    EXPECT_NEAR(static_cast<double>(x.Bottom), 50, 1e-9);
    // Proportional: 10..90 -> 0..100 is x' = (x - 10) x 1.25; 20..60 -> 0..50 likewise.
    EXPECT_NEAR(static_cast<double>(a->R), 50, 1e-9);
    // Worked out with the formula above: (60 - 10) x 1.25 = 62.5.
    EXPECT_NEAR(static_cast<double>(b->L), 62.5, 1e-9);
    // The picture keeps its place relative to the boxes: left (30 - 10) x 1.25 = 25, and bottom
    // (35 - 20) x 1.25 = 18.75.
    EXPECT_NEAR(static_cast<double>(image->GetLeftMm()), 25, 1e-9);
    EXPECT_NEAR(static_cast<double>(image->GetBottomMm()), 18.75, 1e-9);

    // Objects without extent are left alone instead of dividing by zero.
    TTestContainer flat(TLabelContainerKind::LabelPanel);
    TTestBox* dot = AddBox(flat, "dot", 5, 5, 5, 5);
    ScaleTemplateObjects(flat, 100, 50);
    // Compared exactly and not with a tolerance, since the coordinates must not be touched at all.
    EXPECT_EQ(dot->L, 5);
    EXPECT_EQ(dot->B, 5);
}

namespace {

// Opens the template file on top of the engine for each test and closes it in reverse order. The
// test object classes are registered first, because loading a template creates its objects through
// the class registry.
class TempTemplateTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the template file would be opened on an engine that did not start.
        if (HasFatalFailure()) return;
        RegisterTestObjectClasses();
        ASSERT_TRUE(OpenLabelTemplateFile());
    }
    void TearDown() override {
        // The file is closed while the engine is still up. gtest runs TearDown even after a fatal
        // failure in SetUp, so this call can also come when no file was opened.
        CloseLabelTemplateFile();
        TEngineTest::TearDown();
    }
    // Counts the records stored under a name by looking up the sequence numbers 0 to 9 one by one.
    // A gap does not end the count, and records from sequence 10 on are not seen. Each lookup
    // changes DbShellStatus.
    static int32_t RecordsOf(const std::string& name) {
        int32_t n = 0;
        for (int32_t k = 0; k < 10; ++k) {
            LabelTemplateFile->ReadFind(1, LabelLayoutKey("TEMP", name, k));
            if (DbShellStatus == 0) ++n;
        }
        return n;
    }
};

} // namespace

TEST_F(TempTemplateTest, StoredUnderTheFirstFreeNumberAndLoadedBackWhole) {
    TTestContainer preview(TLabelContainerKind::LabelPanel);
    AddBox(preview, "eins");
    TTestPlaceholder* p =
        static_cast<TTestPlaceholder*>(preview.AddObject(std::make_unique<TTestPlaceholder>(&preview)));
    p->Fields.Text = "CALL";
    p->Fields.FieldIndex = 2;
    // The highest row among the placeholders ends up in the record's HighestQsoRow, which is
    // checked below.
    p->Fields.QsoRow = 3;
    ASSERT_TRUE(StoreTempTemplate(preview));
    // This is a view into LabelTemplateBuffer, not a copy. It shows the stored record only until
    // the next store or read reuses the buffer.
    const TLabelLayoutRec& rec = LayoutRec(LabelTemplateBuffer);
    EXPECT_EQ(rec.Category.Get(), "TEMP");
    EXPECT_EQ(rec.Name.Get(), "0000000000");
    EXPECT_EQ(+rec.Sequence, 0);
    EXPECT_EQ(+rec.HighestQsoRow, 3);

    // A second one while the first exists takes the next number.
    ASSERT_TRUE(StoreTempTemplate(preview));
    // The names are counters of ten digits with leading zeros; 0000000000 is taken by now, so
    // 0000000001 is the first free one.
    EXPECT_EQ(LayoutRec(LabelTemplateBuffer).Name.Get(), "0000000001");

    TTestContainer loaded(TLabelContainerKind::LabelPanel);
    // LoadTemplateLayout is given no key and works on the current record. Without this lookup it
    // would start from the second template, which was stored last.
    LabelTemplateFile->ReadFind(1, LabelLayoutKey("TEMP", "0000000000", 0));
    LoadTemplateLayout(loaded, false);
    ASSERT_EQ(loaded.Objects().size(), 2u);
    EXPECT_EQ(static_cast<TTestBox*>(loaded.Objects()[0].get())->Payload, "eins");

    // The return value is the number of deleted records, here one because the small template
    // needed no continuation.
    EXPECT_EQ(DeleteTemplateRecords("TEMP", "0000000000"), 1);
    EXPECT_EQ(RecordsOf("0000000000"), 0);
    // Deleting goes by the full name, so the template stored next to it must survive.
    EXPECT_EQ(RecordsOf("0000000001"), 1);
}

TEST_F(TempTemplateTest, ALargeTemplateGoesIntoContinuationRecords) {
    // Texts are stored with at most 255 characters: 300 such boxes need more than one chunk.
    TTestContainer preview(TLabelContainerKind::LabelPanel);
    // Each text has 251 to 253 characters, so none is shortened at 255. Together they come to
    // 75790 characters before any other object data. The leading number identifies each box after
    // loading.
    for (int i = 0; i < 300; ++i)
        AddBox(preview, std::to_string(i) + std::string(250, 'x'));
    ASSERT_TRUE(StoreTempTemplate(preview));
    // Although a continuation record was written too, the buffer ends up holding the first record
    // of the template, the one with sequence 0.
    EXPECT_EQ(+LayoutRec(LabelTemplateBuffer).Sequence, 0);
    EXPECT_EQ(RecordsOf("0000000000"), 2);

    LabelTemplateFile->ReadFind(1, LabelLayoutKey("TEMP", "0000000000", 0));
    TTestContainer loaded(TLabelContainerKind::LabelPanel);
    // Only the first record was looked up; the loader has to find the continuation by itself.
    LoadTemplateLayout(loaded, false);
    ASSERT_EQ(loaded.Objects().size(), 300u);
    // The last box can only come back with its number if the chunks were joined in the right
    // order.
    EXPECT_EQ(static_cast<TTestBox*>(loaded.Objects()[299].get())->Payload.substr(0, 3), "299");
    EXPECT_EQ(DeleteTemplateRecords("TEMP", "0000000000"), 2);
    // The continuation sections are given back at the next flush; the records are gone at once.
    EXPECT_EQ(RecordsOf("0000000000"), 0);
}

TEST(SymbolTileTest, TilesFillTheBoxRowByRow) {
    EXPECT_EQ(SymbolTileColumns(356), 6);
    // The tile size is the width divided by the columns in whole pixels: 356 / 6 = 59. Two pixels
    // remain unused at the right.
    const TSymbolTilePlace first = SymbolTilePlace(356, 0, 96);
    EXPECT_EQ(first.Size, 59);
    EXPECT_EQ(first.Left, 0);
    // Indices count from 0, so index 5 is the last tile of the first row, at 5 x 59 = 295. Index 6
    // wraps to column 0 of the row starting at 59.
    const TSymbolTilePlace sixth = SymbolTilePlace(356, 5, 96);
    EXPECT_EQ(sixth.Top, 0);
    EXPECT_EQ(sixth.Left, 295);
    const TSymbolTilePlace seventh = SymbolTilePlace(356, 6, 96);
    EXPECT_EQ(seventh.Left, 0);
    EXPECT_EQ(seventh.Top, 59);
    // A box narrower than half a tile still has one column.
    EXPECT_EQ(SymbolTileColumns(20), 1);
    // Width 0 must not give zero columns, since the tile size is found by dividing by them.
    EXPECT_EQ(SymbolTileColumns(0), 1);
    // With one column the tile takes the full width of 20, so the second tile starts 20 further
    // down.
    EXPECT_EQ(SymbolTilePlace(20, 1, 96).Top, 20);

    // A 40 x 10 mm symbol: 80 % of the tile wide, proportions kept, pens by the same factor.
    const long double m = first.SizeMm;
    // The longer side decides the factor: 0.8 m / 40. The height follows as 10 times that factor,
    // which is 0.2 m.
    const TSymbolTileScale s = SymbolTileScale(40, 10, m);
    EXPECT_NEAR(static_cast<double>(s.Width), static_cast<double>(m * 0.8L), 1e-12);
    EXPECT_NEAR(static_cast<double>(s.Height), static_cast<double>(m * 0.2L), 1e-12);
    EXPECT_NEAR(static_cast<double>(s.Factor), static_cast<double>(m * 0.8L / 40), 1e-12);
    // Here the height is the longer side, so it is the one that takes 80 % of the tile.
    const TSymbolTileScale tall = SymbolTileScale(5, 20, m);
    EXPECT_NEAR(static_cast<double>(tall.Height), static_cast<double>(m * 0.8L), 1e-12);
    // A symbol without extent is scaled as if it measured 1, so nothing is divided by zero: 10 x
    // 0.8 / 1 = 8 for both width and factor.
    const TSymbolTileScale none = SymbolTileScale(0, 0, 10);
    EXPECT_NEAR(static_cast<double>(none.Width), 8, 1e-12);
    EXPECT_NEAR(static_cast<double>(none.Factor), 8, 1e-12);

    // Reflow after the form became narrower: every row ends inside the width.
    const std::vector<TPoint> sizes(7, TPoint{59, 59});
    const std::vector<TPoint> places = ReflowSymbolTiles(sizes, 200);
    for (const TPoint& p : places)
        EXPECT_LE(p.X + 59, 200);
    // Three tiles take 177 of the 200 pixels and a fourth would end at 236, so index 3 opens the
    // second row.
    EXPECT_EQ(places[3].X, 0);
    EXPECT_EQ(places[3].Y, 59);
    // A box narrower than a tile: one tile per row.
    const std::vector<TPoint> narrow = ReflowSymbolTiles(sizes, 30);
    EXPECT_EQ(narrow[1].Y, 59);
    EXPECT_EQ(narrow[1].X, 0);
}

TEST(DesignerFontTest, VerticalRulerFontRunsUpward) {
    const TGdiFont f = CreateVerticalFont();
    EXPECT_EQ(f.Name, "Arial");
    EXPECT_EQ(f.Height, 12);
    // GDI counts the escapement in tenths of a degree, counter-clockwise: 900 is 90 degrees, text
    // running from bottom to top.
    EXPECT_EQ(f.Escapement, 900);
    // Width 0 lets GDI choose the character width that fits the height.
    EXPECT_EQ(f.Width, 0);
    EXPECT_EQ(f.Style, 0);

    TTestContainer sheet(TLabelContainerKind::Sheet);
    // A template is offered while the sheet is empty; a single object is enough to end that.
    EXPECT_TRUE(ShouldOfferTemplate(sheet));
    sheet.AddObject(std::make_unique<TKdImage>(&sheet));
    EXPECT_FALSE(ShouldOfferTemplate(sheet));
}
