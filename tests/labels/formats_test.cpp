// Label sheet and card formats: the stored records, where a format key is looked up, and the
// arithmetic that places labels on paper; the preview fit; print conditions of an object.
#include "label_test_objects.h"

#include "datafiles/cataloglists.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "labels/lablproc.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Turns label and card format records into positions on paper, and checks how drawing objects
// react to print conditions, moves and selection. The arithmetic tests pass zero-filled records,
// with a few fields set, straight to the functions. The lookup test takes the longer way: a record
// is copied into a file's buffer, added, and found again by its padded key. The object tests put
// boxes into a container whose kind decides whether they may be hidden or selected. Hooks replaced
// on the way are global, so the old value goes back at the end of the test.
TLabelSheetRec Sheet(int columns, double left, double pitch, double width) {
    TLabelSheetRec sheet;
    std::memset(&sheet, 0, sizeof sheet);
    sheet.AnzZeile = static_cast<uint8_t>(columns);
    sheet.AnzSpalte = 1;
    sheet.LinkerRand = left;
    sheet.HorizAbstand = pitch;
    sheet.Breite = width;
    sheet.Hoehe = 3.6;
    sheet.VertAbstand = 3.6;
    sheet.FormatBlatt = 2;
    return sheet;
}

class LabelFormatFileTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the format files would be opened over a fixture that is not ready.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenLabelFormatFiles());
    }
    void TearDown() override {
        // Reverse order of SetUp: the format files lie over the base fixture and are closed before
        // it goes.
        CloseLabelFormatFiles();
        TEngineTest::TearDown();
    }
    // The buffer must be the one belonging to the file, since AddRecord gets no record of its own
    // to store. A failed ASSERT here leaves just this helper; the calling test runs on.
    static void AddSheet(TDbFile* file, uint8_t* buffer, const std::string& brand, const std::string& name,
                         double width) {
        file->ClearRecord();
        TLabelSheetRec sheet = Sheet(2, 0.5, 7, width);
        sheet.Marke.Set(brand);
        sheet.Name.Set(name);
        std::memcpy(buffer, &sheet, sizeof sheet);
        file->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
};

} // namespace

TEST(LabelSheetArithmetic, ColumnsUseTheRaisedPitch) {
    // Columns count from 1, so the third starts two pitches after the margin: 0.5 + 2 * 7.0 =
    // 14.5.
    EXPECT_NEAR(LabelColumnLeftCm(Sheet(3, 0.5, 7.0, 6.4), 3), 14.5, 1e-9);
    // A pitch of 5.0 would let labels of 6.4 overlap, so the label width takes its place: 0.5 + 2
    // * 6.4 = 13.3.
    EXPECT_NEAR(LabelColumnLeftCm(Sheet(3, 0.5, 5.0, 6.4), 3), 13.3, 1e-9);
    TLabelSheetRec rows = Sheet(1, 0, 0, 5);
    rows.ObererRand = 1.0;
    rows.VertAbstand = 2.0; // below the label height of 3.6
    // The same rule for rows: the pitch of 2.0 is raised to 3.6, which puts row 2 at 1.0 + 3.6.
    EXPECT_NEAR(LabelRowTopCm(rows, 2), 4.6, 1e-9);
}

TEST(LabelSheetArithmetic, ContinuousPaper) {
    TLabelSheetRec sheet = Sheet(2, 0.2, 9.5, 8.9);
    sheet.FormatBlatt = 9;
    // The count follows from the vertical measures; the stored AnzSpalte is 1 here and plays no
    // part.
    EXPECT_EQ(ContinuousRowCount(sheet), 9);
    // The two widths differ in the last column. The box width gives it a full pitch, 2 * 9.5 + 2 *
    // 0.2 = 19.4; the painting width gives it the bare label, 9.5 + 8.9 + 2 * 0.2 = 18.8.
    EXPECT_NEAR(ContinuousWidthForBox(sheet), 19.4, 1e-9);
    EXPECT_NEAR(ContinuousWidthForPainting(sheet), 18.8, 1e-9);
    struct TCase {
        int Columns;
        double Box;
        double Painting;
    };
    // With one column both widths are the label and two margins, 8.9 + 0.4 = 9.3. With none the
    // margins drop out as well and 8.9 remains.
    for (const TCase& c : {TCase{0, 8.9, 8.9}, TCase{1, 9.3, 9.3}, TCase{3, 28.9, 28.3}}) {
        sheet.AnzZeile = static_cast<uint8_t>(c.Columns);
        EXPECT_NEAR(ContinuousWidthForBox(sheet), c.Box, 1e-9) << c.Columns;
        EXPECT_NEAR(ContinuousWidthForPainting(sheet), c.Painting, 1e-9) << c.Columns;
    }
    // A stored sheet width replaces the computed one in both functions.
    sheet.BlattBreite = 24.0;
    EXPECT_EQ(ContinuousWidthForBox(sheet), 24.0);
    EXPECT_EQ(ContinuousWidthForPainting(sheet), 24.0);
    // With neither a pitch nor a label height there is nothing to divide the paper by, and the
    // count must come out as 0.
    sheet.VertAbstand = 0;
    sheet.Hoehe = 0;
    EXPECT_EQ(ContinuousRowCount(sheet), 0);
}

TEST(LabelSheetArithmetic, PaperFormats) {
    double w = 0, h = 0;
    ASSERT_TRUE(PaperSizeCm(2, w, h));
    EXPECT_EQ(w, 21.0);
    EXPECT_EQ(h, 29.7);
    ASSERT_TRUE(PaperSizeCm(8, w, h));
    EXPECT_EQ(w, 10.795);
    // Format 9 is the continuous paper, which has a text but no fixed size, so the call reports
    // false.
    EXPECT_FALSE(PaperSizeCm(9, w, h));
    EXPECT_EQ(PaperFormatText(3), "A4 Querformat (297 x 210 mm)");
    EXPECT_EQ(PaperFormatText(9), "endlos");
    EXPECT_EQ(PaperFormatText(10), "");
}

TEST(LabelSheetArithmetic, OwnFormatKeys) {
    // The test for an own format looks at how the key begins, with case respected: a longer brand
    // such as EigeneXY still counts, while a key shorter than the prefix does not.
    EXPECT_TRUE(IsOwnFormatKey(FormatKey("Eigene", "Meins")));
    EXPECT_TRUE(IsOwnFormatKey("EigeneXY  Name"));
    EXPECT_FALSE(IsOwnFormatKey("eigene    Name"));
    EXPECT_FALSE(IsOwnFormatKey("Eigen"));
    // The key has a fixed length, the brand padded to 10 characters and the name to 20, however
    // short both are.
    EXPECT_EQ(FormatKey("Avery", "L7163").size(), 30u);
}

TEST(LabelPreviewFit, CardInBacking) {
    TPreviewFit fit;
    // Height comes before width in both pairs. The width is the tighter side, 241 / 14 = 17.21
    // against 161 / 9 = 17.89, and the expected scale is nine tenths of it, 15.49. That gives 14 *
    // 15.49 = 217 and 9 * 15.49 = 139 pixels.
    ASSERT_TRUE(FitPreview(9, 14, 161, 241, fit));
    EXPECT_NEAR(fit.Scale, 15.49, 0.005);
    EXPECT_EQ(fit.Width, 217);
    EXPECT_EQ(fit.Height, 139);
    EXPECT_FALSE(FitPreview(0, 14, 161, 241, fit));
}

TEST_F(LabelFormatFileTest, KeysResolveInTheOwnOrTheStandardFile) {
    AddSheet(LabelSheetFile, LabelSheetBuffer, "Avery", "L7163", 9.91);
    // The name L7163 stands in both files with different widths, so the width found tells which
    // file answered.
    AddSheet(OwnLabelSheetFile, OwnLabelSheetBuffer, "Eigene", "L7163", 5.0);
    AddSheet(OwnLabelSheetFile, OwnLabelSheetBuffer, "EigeneXY", "Spezial", 6.0);
    TLabelSheetRec found;
    ASSERT_TRUE(FindLabelSheet(FormatKey("Avery", "L7163"), found));
    // The unary plus makes a temporary value, so the macro's reference parameter does not bind to
    // the record field itself.
    EXPECT_EQ(+found.Breite, 9.91);
    ASSERT_TRUE(FindLabelSheet(FormatKey("Eigene", "L7163"), found));
    EXPECT_EQ(+found.Breite, 5.0);
    ASSERT_TRUE(FindLabelSheet(FormatKey("EigeneXY", "Spezial"), found));
    EXPECT_EQ(+found.Breite, 6.0);
    // Not padded: the lookup pads to 30 itself.
    EXPECT_TRUE(FindLabelSheet("Avery     L7163", found));
    EXPECT_FALSE(FindLabelSheet(FormatKey("Avery", "Fehlt"), found));
    EXPECT_FALSE(FindLabelSheet("", found));

    CardFormatFile->ClearRecord();
    TCardFormatRec card;
    std::memset(&card, 0, sizeof card);
    card.Marke.Set("Standard");
    card.Name.Set("QSL 14 x 9");
    card.Breite = 14;
    card.Hoehe = 9;
    std::memcpy(CardFormatBuffer, &card, sizeof card);
    CardFormatFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    TCardFormatRec read;
    ASSERT_TRUE(FindCardFormat(FormatKey("Standard", "QSL 14 x 9"), read));
    EXPECT_EQ(+read.Hoehe, 9);
    // The brand is part of the key: the stored name under another brand is a miss.
    EXPECT_FALSE(FindCardFormat(FormatKey("Eigene", "QSL 14 x 9"), read));
}

// Print conditions against a stand-in filter test: only-if empty prints unless not-if matches, and a
// matching not-if hides the object even when only-if holds. The decision is taken once.
TEST(LabelPrintConditions, OnlyIfAndNotIf) {
    // Static, because the hook is a plain pointer and its lambda can therefore capture nothing.
    static bool onlyIfHolds = false;
    static bool notIfHolds = false;
    static int tests = 0;
    auto* previous = LabelConditionsMatchHook;
    LabelConditionsMatchHook = [](const TConditionList& list) {
        ++tests;
        // The value of the first condition tells the two lists apart. Indexing it needs a list
        // that is not empty, so the hook relies on empty lists being settled before it is called.
        return list[0].Value.Get() == "only" ? onlyIfHolds : notIfHolds;
    };
    struct TCase {
        bool HasOnlyIf;
        bool OnlyIf;
        bool HasNotIf;
        bool NotIf;
        bool Hidden;
    };
    const TCase cases[] = {
        {false, false, false, false, false}, {false, false, true, false, false},
        {false, false, true, true, true},    {true, true, false, false, false},
        {true, false, false, false, true},   {true, true, true, true, true},
        {true, false, true, false, true},
    };
    TTestContainer page(TLabelContainerKind::PrintPage);
    for (const TCase& c : cases) {
        TTestBox box(&page);
        if (c.HasOnlyIf) box.PrintOnlyIf.push_back(MakeFilterCondition(0, "only", 0));
        if (c.HasNotIf) box.PrintNotIf.push_back(MakeFilterCondition(0, "not", 0));
        onlyIfHolds = c.OnlyIf;
        notIfHolds = c.NotIf;
        box.EvaluatePrintConditions();
        EXPECT_EQ(box.PrintHidden, c.Hidden) << c.HasOnlyIf << c.OnlyIf << c.HasNotIf << c.NotIf;
        EXPECT_EQ(box.HiddenOnPage(), c.Hidden);
        // Taken once: a changed QSO does not change a hidden decision.
        onlyIfHolds = !onlyIfHolds;
        notIfHolds = !notIfHolds;
        // Counted after the answers were flipped: an unchanged count shows that a hidden box does
        // not ask the hook again. For a box that prints, the second evaluation is not checked.
        const int before = tests;
        box.EvaluatePrintConditions();
        if (c.Hidden) {
            EXPECT_TRUE(box.PrintHidden);
            EXPECT_EQ(tests, before);
        }
    }
    // Off a print page nothing is hidden.
    TTestContainer sheet(TLabelContainerKind::Sheet);
    TTestBox box(&sheet);
    // Set by hand to show that HiddenOnPage looks at the container kind as well as the flag.
    box.PrintHidden = true;
    EXPECT_FALSE(box.HiddenOnPage());
    LabelConditionsMatchHook = previous;
}

// Moving by pixels keeps the size; a move left by more than the width never inverts the box.
TEST(LabelShapeGeometry, MoveByPixels) {
    TTestContainer sheet(TLabelContainerKind::Other, 4);
    TTestBox* box = AddBox(sheet, "m", 10, 10, 12, 20);
    // At 4 pixels per mm the move is five times the box width of 2 mm. Were the right edge set
    // first, it would stand at 2 while the left one was still at 10.
    box->MoveByPixels(-40, 8); // 10 mm left, 2 mm down
    EXPECT_EQ(box->L, 0);
    EXPECT_EQ(box->R, 2);
    EXPECT_EQ(box->T, 12);
    EXPECT_EQ(box->B, 22);
    EXPECT_EQ(box->Left, 0);
    EXPECT_EQ(box->Width, 8);
    box->MoveByPixels(0, 0);
    EXPECT_EQ(box->L, 0);
    EXPECT_EQ(box->R, 2);
    // Shadowed objects are a tenth larger.
    box->Shadow = true;
    box->RecalcPixels();
    // A tenth more on 8 pixels is 8.8, of which 8 remain; the height of 10 mm goes from 40 to 44.
    EXPECT_EQ(box->Width, 8);
    EXPECT_EQ(box->Height, 44);
}

// One object selected on the sheet; a symbol member only after a Ctrl-click, and only once.
TEST(LabelShapeSelection, OneAtATimeOnTheSheet) {
    TTestContainer sheet(TLabelContainerKind::Sheet);
    TTestBox* a = AddBox(sheet, "a");
    TTestBox* b = AddBox(sheet, "b");
    TTestBox* member = AddBox(sheet, "m");
    member->SymbolMember = true;
    a->SetSelected(true);
    b->SetSelected(true);
    EXPECT_FALSE(a->Selected);
    EXPECT_TRUE(b->Selected);
    member->SetSelected(true);
    EXPECT_FALSE(member->Selected);
    // The permission is used up by the selection it allows, so the attempt after the deselection
    // is refused again.
    member->MemberSelectOnce = true;
    member->SetSelected(true);
    EXPECT_TRUE(member->Selected);
    EXPECT_FALSE(member->MemberSelectOnce);
    EXPECT_FALSE(b->Selected);
    member->SetSelected(false);
    member->SetSelected(true);
    EXPECT_FALSE(member->Selected);
    // Disabled objects and objects off the sheet are never selected.
    a->Enabled = false;
    a->SetSelected(true);
    EXPECT_FALSE(a->Selected);
    TTestContainer panel(TLabelContainerKind::LabelPanel);
    TTestBox* shown = AddBox(panel, "p");
    shown->SetSelected(true);
    EXPECT_FALSE(shown->Selected);
    // The member's single permission is spent, while b may be selected although it is not selected
    // now.
    EXPECT_FALSE(member->CanSelect());
    EXPECT_TRUE(b->CanSelect());
}

// The designer's handles come with a selection and go with a deselection or with the object.
TEST(LabelShapeSelection, HandlesFollowTheSelection) {
    static int shown = 0;
    static int freed = 0;
    const TKdShapeDesignerHooks saved = KdShapeDesignerHooks;
    KdShapeDesignerHooks.ShowHandles = [](TKdShape*) { ++shown; };
    KdShapeDesignerHooks.FreeHandles = [](TKdShape*) { ++freed; };
    {
        // The inner block destroys the sheet while the counting hooks are still installed, so the
        // frees of its objects are counted too.
        TTestContainer sheet(TLabelContainerKind::Sheet);
        TTestBox* a = AddBox(sheet, "a");
        TTestBox* b = AddBox(sheet, "b");
        a->SetSelected(true);
        EXPECT_EQ(shown, 1);
        b->SetSelected(true);
        EXPECT_EQ(shown, 2);
        // Selecting b deselects a, and that frees a's handles.
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 3); // both objects freed with the sheet
    KdShapeDesignerHooks = saved;
}
