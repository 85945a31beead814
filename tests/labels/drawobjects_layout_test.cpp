// A design holding every kind of drawing object, stored in QVLABELS and loaded again through the
// registered classes, in order and complete.
#include "label_test_objects.h"

#include "datafiles/cataloglists.h"
#include "engine/dbfile.h"
#include "labels/kdboxshapes.h"
#include "labels/kdhlinie.h"
#include "labels/kdlabel.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrotlab.h"
#include "labels/labelobjects.h"
#include "tests/labels/label_file_fixture.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using DrawObjectLayoutTest = TLabelFileTest;

} // namespace

TEST_F(DrawObjectLayoutTest, EveryKindComesBack) {
    // The record is cleared before its key is set, so nothing from an earlier record is stored
    // along with it.
    LabelFile->ClearRecord();
    // A reference into CurrentLabelRecord: the two names set through it are what AddRecord writes.
    TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    rec.Category.Set("QSL");
    rec.Name.Set("Alles");
    // The new record gets its fixed part only. The layout is added by SaveLabelLayout, which works
    // on the current record and therefore needs it to exist.
    LabelFile->SetVarRecLength(LabelRecordFixed);
    LabelFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);

    TTestContainer sheet(TLabelContainerKind::Sheet);
    auto rect = std::make_unique<TkdRect>(&sheet);
    rect->SetBoundsMm(1, 1, 80, 50);
    rect->CornerRadius = 3;
    sheet.AddObject(std::move(rect));
    auto ellipse = std::make_unique<TkdCircle>(&sheet);
    ellipse->SetBoundsMm(5, 5, 25, 15);
    ellipse->ArcOnly = true;
    sheet.AddObject(std::move(ellipse));
    auto line = std::make_unique<TKdLinie>(&sheet);
    line->SetBoundsMm(30, 5, 60, 15);
    line->Rising = 1;
    sheet.AddObject(std::move(line));
    auto cross = std::make_unique<TkdKKreuz>(&sheet);
    cross->SetBoundsMm(62, 5, 70, 13);
    sheet.AddObject(std::move(cross));
    auto coil = std::make_unique<TKdSpule>(&sheet);
    coil->SetBoundsMm(70, 20, 78, 45);
    coil->Windings = 6;
    sheet.AddObject(std::move(coil));
    auto dropped = std::make_unique<TKdPolyLinie>(&sheet); // one point: not stored
    dropped->AddPointMm(3, 3);
    sheet.AddObject(std::move(dropped));
    auto poly = std::make_unique<TKdPolyLinie>(&sheet);
    poly->AddPointMm(10, 30);
    poly->AddPointMm(20, 40);
    poly->AddPointMm(30, 30);
    sheet.AddObject(std::move(poly));
    auto text = std::make_unique<TKdLabel>(&sheet);
    text->SetBoundsMm(10, 20, 40, 26);
    text->Text = "DL1ABC";
    sheet.AddObject(std::move(text));
    auto arc = std::make_unique<TKdRotLab>(&sheet);
    arc->SetBoundsMm(40, 20, 60, 40);
    arc->Text = "Rund";
    sheet.AddObject(std::move(arc));
    // The 0 makes the guide line vertical, which matches its bounds with left and right both at
    // 15.
    auto guide = std::make_unique<TKdHilfsLinie>(&sheet, 0);
    guide->SetBoundsMm(15, 0, 15, 50);
    sheet.AddObject(std::move(guide));
    ASSERT_TRUE(SaveLabelLayout(sheet));

    // The layout is loaded into a print page and not into another sheet, so that the guide line's
    // visibility can be checked as well.
    TTestContainer page(TLabelContainerKind::PrintPage);
    LoadLabelLayout(page);
    // Nine kinds for ten added objects: the polyline with one point is missing, so the one with
    // three points follows the coil directly at index 5.
    const std::vector<const std::type_info*> expected = {
        &typeid(TkdRect),   &typeid(TkdCircle), &typeid(TKdLinie),
        &typeid(TkdKKreuz), &typeid(TKdSpule),  &typeid(TKdPolyLinie),
        &typeid(TKdLabel),  &typeid(TKdRotLab), &typeid(TKdHilfsLinie)};
    // Fatal, because the loop and the checks below index the objects by these positions.
    ASSERT_EQ(page.Objects().size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        // Through a reference to the object typeid gives the class it was created as; applied to
        // the pointer it would give the declared type.
        const TLabelObject& object = *page.Objects()[k];
        EXPECT_EQ(typeid(object), *expected[k]) << k;
    }
    // A cast to a reference throws on the wrong class, which gtest reports as a failure, so no
    // null check is needed.
    EXPECT_EQ(dynamic_cast<TKdSpule&>(*page.Objects()[4]).Windings, 6);
    EXPECT_EQ(dynamic_cast<TKdPolyLinie&>(*page.Objects()[5]).PointCount(), 3);
    EXPECT_EQ(dynamic_cast<TKdLabel&>(*page.Objects()[6]).Text, "DL1ABC");
    EXPECT_FALSE(page.Objects()[8]->Visible); // a guide line off the sheet
    EXPECT_TRUE(page.Objects()[0]->Visible);
}
