// The label print options: the printer setup sets the design's orientation (kept in the buffer, on
// disk after OK), the copies and the range edits as they are shown.
#include "tests/labels_qt/labelprint_fixture.h"

#include "labels/labelprintoptwin.h"
#include "labels/labelrec.h"

#include <QPageLayout>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

class TLabelPrintOptionsTest : public TLabelPrintTest {
protected:
    // The printer is shared between tests and ChooseInSetup changes it, so orientation and copies
    // are set back.
    void TearDown() override {
        Printer().Handle()->setPageOrientation(QPageLayout::Portrait);
        Printer().Handle()->setCopyCount(1);
        TLabelPrintTest::TearDown();
    }
    // The landscape byte of the design as stored.
    uint8_t StoredLandscape() {
        // Reads the design from disk into the shared record buffer. Whatever was changed only in
        // the buffer is lost, which is how the tests tell a stored change from an unsaved one.
        LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Test", 0));
        EXPECT_EQ(DbShellStatus, 0);
        return LayoutRec(CurrentLabelRecord).Landscape;
    }
    // "Druckereinstellungen", where the operator picks the orientation and the copies.
    void ChooseInSetup(Tdruckeinrichtung& dialog, QPageLayout::Orientation orientation, int copies) {
        // The function given here runs while the setup dialog is up and acts as the operator. It
        // captures by value and must be handed over before the click that opens the dialog.
        Responder.AnswerModal(mrOk, [=] {
            Printer().Handle()->setPageOrientation(orientation);
            Printer().Handle()->setCopyCount(copies);
        });
        dialog.BitBtn1.Click();
        EXPECT_EQ(Responder.Shown().back().Caption, "TPrinterSetupDialog");
    }
};

TEST_F(TLabelPrintOptionsTest, PrinterSetupSetsTheDesignsOrientation) {
    AddSheet("2x4", 2, 4, 9, 5);
    MakeDesign("2x4");
    {
        Tdruckeinrichtung dialog;
        EXPECT_EQ(dialog.lOrient.Caption(), "Hochformat");
        ChooseInSetup(dialog, QPageLayout::Landscape, 3);
        EXPECT_EQ(dialog.lOrient.Caption(), "Querformat");
        EXPECT_EQ(dialog.eKopien.Text(), "3");
        EXPECT_EQ(LayoutRec(CurrentLabelRecord).Landscape, 255) << "in the buffer";
        dialog.btnAbbrechen.Click();
    }
    // Reading the design back also undoes the 255 left in the buffer, so the next dialog starts
    // from the stored portrait design.
    EXPECT_EQ(StoredLandscape(), 0) << "cancel writes nothing";
    {
        Tdruckeinrichtung dialog;
        EXPECT_EQ(dialog.lOrient.Caption(), "Hochformat") << "the stored design's orientation";
        ChooseInSetup(dialog, QPageLayout::Landscape, 1);
        dialog.btnOK.Click();
    }
    EXPECT_EQ(StoredLandscape(), 255);
    {
        Tdruckeinrichtung dialog;
        EXPECT_EQ(dialog.lOrient.Caption(), "Querformat");
        // The way back to portrait is tested too: OK must write 0 over a stored 255.
        ChooseInSetup(dialog, QPageLayout::Portrait, 1);
        dialog.btnOK.Click();
    }
    EXPECT_EQ(StoredLandscape(), 0);
}

TEST_F(TLabelPrintOptionsTest, RangeEditsFollowAllRecords) {
    AddSheet("2x4", 2, 4, 9, 5);
    MakeDesign("2x4");
    Tdruckeinrichtung dialog;
    // Goes through both changes, off and on again, so the edits must also be disabled again after
    // having been enabled.
    for (bool all : {true, false, true}) {
        dialog.eAlle.SetChecked(all);
        dialog.eAlleClick(nullptr);
        for (TEdit* edit : {&dialog.eVon, &dialog.eBis}) {
            EXPECT_EQ(edit->Enabled(), !all);
            EXPECT_EQ(edit->Color(), all ? clBtnFace : clWindow);
        }
    }
}

} // namespace
