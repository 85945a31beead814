// The tree of stored designs and the card preview sized from the card file.
#include "tests/labels/label_test_objects.h"

#include "datafiles/cataloglists.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "labels/lablproc.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/treeview.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// SetUp opens the label file and then the format files on the running engine; TearDown closes them
// in the reverse order before the engine goes down.
class LabelTreeTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that method, so the failure has to
        // be asked for here before any file is opened.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenLabelFile());
        ASSERT_TRUE(OpenLabelFormatFiles());
    }
    void TearDown() override {
        CloseLabelFormatFiles();
        CloseLabelFile();
        TEngineTest::TearDown();
    }
    void AddDesign(const std::string& group, const std::string& name, int32_t sequence,
                   const std::string& format = "QUORVANTE3", const std::string& file = "LB300001.DAT") {
        LabelFile->ClearRecord();
        TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
        rec.Category.Set(group);
        rec.Name.Set(name);
        rec.Sequence = sequence;
        // The file name is stored as a length byte followed by its characters: "LB3.DAT" puts 7
        // into byte 102 and the letters into bytes 103 to 109. The format name follows the same
        // pattern from byte 2206.
        CurrentLabelRecord[102] = static_cast<uint8_t>(file.size());
        std::memcpy(CurrentLabelRecord + 103, file.data(), file.size());
        CurrentLabelRecord[2206] = static_cast<uint8_t>(format.size());
        std::memcpy(CurrentLabelRecord + 2207, format.data(), format.size());
        LabelFile->SetVarRecLength(LabelRecordFixed);
        LabelFile->AddRecord();
        // A failure here ends only this helper; the calling test runs on.
        ASSERT_EQ(DbShellStatus, 0);
    }
    TForm Form;
};

} // namespace

TEST_F(LabelTreeTest, GroupsAndDesigns) {
    AddDesign("QSL", "Standard", 0);
    AddDesign("QSL", "Standard", 1); // a continuation record is no design of its own
    AddDesign("QSL", "Gross", 0, "QUORVANTE", "LB3.DAT");
    AddDesign("Karten", "Bunt", 0);
    // Makes "Gross" the current record, so that the check after filling can tell whether
    // FillLabelTree went back to it.
    LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Gross", 0));
    TTreeView tree(&Form);
    int changes = 0;
    tree.OnChange = [&](TObject*, TTreeNode*) { ++changes; };
    bool filled = false;
    // Four records become three designs under two groups. "Karten" was added last but is expected
    // first, so the tree follows the key order and not the order of adding.
    FillLabelTree(&tree, filled);
    EXPECT_TRUE(filled);
    ASSERT_EQ(tree.Roots().size(), 2u);
    EXPECT_EQ(tree.Roots()[0]->Text(), "Karten");
    ASSERT_EQ(tree.Roots()[1]->Children().size(), 2u);
    EXPECT_EQ(tree.Roots()[1]->Children()[0]->Text(), "Gross                QUORVANTE       LB3.DAT");
    EXPECT_EQ(tree.Roots()[1]->Children()[1]->Text(), "Standard             QUORVANTE3      LB300001.DAT");
    // The design current before is current again.
    EXPECT_EQ(LayoutRec(CurrentLabelRecord).Name.Get(), "Gross");

    SelectLabelInTree("QSL", "Standard", &tree);
    ASSERT_NE(tree.Selected(), nullptr);
    EXPECT_EQ(tree.Selected(), tree.Roots()[1]->Children()[1]);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(LayoutRec(CurrentLabelRecord).Name.Get(), "Standard");
    // Two records share this group and name, and the selection must land on the one with sequence
    // 0. Unary plus yields a temporary value, so EXPECT_EQ does not bind a reference to the field
    // itself.
    EXPECT_EQ(+LayoutRec(CurrentLabelRecord).Sequence, 0);

    // A design that is gone clears the buffer and selects nothing new.
    SelectLabelInTree("QSL", "Fehlt", &tree);
    EXPECT_EQ(LayoutRec(CurrentLabelRecord).Name.Get(), "");
}

// The empty group sorts before "QSL" and ends the filling there: even the valid design behind it
// stays out, yet the tree counts as filled.
TEST_F(LabelTreeTest, AnEmptyGroupFirstGivesAnEmptyTree) {
    AddDesign("", "Ohne", 0);
    AddDesign("QSL", "Standard", 0);
    TTreeView tree(&Form);
    bool filled = false;
    FillLabelTree(&tree, filled);
    EXPECT_TRUE(filled);
    EXPECT_TRUE(tree.Roots().empty());
}

TEST_F(LabelTreeTest, CardPreviewFromTheCardFile) {
    OwnCardFormatFile->ClearRecord();
    TCardFormatRec card;
    // Zeroes the fields not set below, since the whole structure is copied over the record buffer.
    std::memset(&card, 0, sizeof card);
    card.Marke.Set("Eigene");
    card.Name.Set("Postkarte");
    card.Breite = 14;
    card.Hoehe = 9;
    std::memcpy(OwnCardFormatBuffer, &card, sizeof card);
    OwnCardFormatFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    TPanel backing(&Form);
    backing.SetBounds(0, 0, 241, 161);
    TPanel shown(&backing);
    // The expected size fits 90 percent of the backing width at the card's ratio: 0.9 x 241 =
    // 216.9 gives 217, and 216.9 x 9 / 14 = 139.4 gives 139. Starting from the rounded 217 would
    // give 139.5. The left edge is 0.05 x 241 = 12.05, so 12.
    SizeCardPreview(FormatKey("Eigene", "Postkarte"), &shown, &backing);
    EXPECT_EQ(shown.Width(), 217);
    EXPECT_EQ(shown.Height(), 139);
    EXPECT_EQ(shown.Left(), 12);
    EXPECT_EQ(shown.Top(), 8); // Round(0.05 x 161)
    // An unknown key changes nothing.
    shown.SetBounds(1, 1, 5, 5);
    SizeCardPreview(FormatKey("Eigene", "Fehlt"), &shown, &backing);
    EXPECT_EQ(shown.Width(), 5);
}
