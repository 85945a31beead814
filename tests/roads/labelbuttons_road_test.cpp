// The label printing window after the label manager: it shows what the manager left current, and its
// print buttons never stay armed for a design that is gone.
#include "tests/roads/label_road_fixture.h"
#include "tests/roads/road_fixture.h"

#include "engine/opstring.h"
#include "labels/auswlabl.h"
#include "labels/eigens.h"
#include "labels/kddesigner.h"
#include "labels/kdpropbar.h"
#include "labels/labeleinzel.h"
#include "labels/labelprintwin.h"

#include <QLabel>

namespace {

class TLabelButtonsRoadTest : public TLabelRoadTest {
protected:
    // A design "QSL"/"Test" of the logbook's format on a sheet of 2 x 4 labels, without objects.
    void SeedLabelDesign() {
        Prepare([&] { WriteTestLabelDesign(LogbookNumber); });
    }
};

} // namespace

// The operator deletes the one design in "Label-Liste" and comes back: the window names no design,
// and "Druckvorschau" and "Drucken" are off instead of doing nothing.
TEST_F(TLabelButtonsRoadTest, DeletingTheCurrentDesignInTheLabelListDisarmsPrinting) {
    const std::vector<TRoadQso> logged = {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}};
    Seed(logged);
    SeedLabelDesign();
    StartProgram();

    bool reached = false;
    const bool opened = InLabelPrintWindow([&](Tlabelalleform& w) {
        ASSERT_EQ(TrimWhite(w.lAktLabel.Caption()), "QSL  Test");
        ASSERT_TRUE(w.btnDruckvorschau.Enabled());

        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(TAuswahlLabel::Active, nullptr);
            TAuswahlLabel& manager = *TAuswahlLabel::Active;
            manager.Show();
            QApplication::processEvents();
            reached = true;
            Responder.AnswerButton("&Ja"); // "Label Test löschen?"
            Click(manager.btnLoeschen);
            Click(manager.btnCancel);
        });
        Click(w.lLabelListe);
        ASSERT_EQ(LabelFile->RecordCount(), 0) << "the design was not deleted";

        EXPECT_EQ(TrimWhite(w.lAktLabel.Caption()), "");
        EXPECT_FALSE(w.btnDruckvorschau.Enabled());
        EXPECT_FALSE(w.btnDrucken.Enabled());
    });
    ASSERT_TRUE(opened) << "the label window was not opened";
    ASSERT_TRUE(reached) << "the label manager was not opened";
    EXPECT_EQ(ReadBackLogbook(), logged);
}

// "Maskeneditor" on a machine without Arial: the font boxes of the property bar and of the property
// dialog still name the designer's default font instead of showing nothing.
TEST_F(TLabelButtonsRoadTest, DesignerFontBoxesNameTheDefaultFont) {
    SeedLabelDesign();
    StartProgram();

    bool reached = false;
    std::string barFont, dialogFont;
    const bool opened = InLabelPrintWindow([&](Tlabelalleform& w) {
        Responder.AnswerModal(mrCancel); // the template offered to an empty design
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(MaskenEditor, nullptr);
            MaskenEditor->Show();
            QApplication::processEvents();
            reached = true;
            ASSERT_NE(MaskenEditor->Eigenschaftsleiste, nullptr);
            ASSERT_NE(MaskenEditor->Eigenschaften, nullptr);
            barFont = MaskenEditor->Eigenschaftsleiste->eSchriftbox.Text();
            dialogFont = MaskenEditor->Eigenschaften->eSchriftBox.Text();
        });
        Click(w.lMaskeneditor);
    });
    ASSERT_TRUE(opened) << "the label window was not opened";
    ASSERT_TRUE(reached) << "the designer was not opened";
    EXPECT_EQ(barFont, "Arial");
    EXPECT_EQ(dialogFont, "Arial");
}

// The preview of the single label print (F9 in the entry window) is wide enough that the page caption
// ends left of "Schlie\xDFen".
TEST_F(TLabelButtonsRoadTest, SingleLabelPreviewKeepsCloseClearOfThePageCaption) {
    SeedLabelDesign();
    StartProgram();

    bool reached = false;
    int captionRight = 0, closeLeft = 0;
    Responder.AnswerButton("OK"); // own name not yet set
    Tdrucklabel dialog;
    dialog.Show();
    QApplication::processEvents();
    Responder.AnswerModal(mrCancel, [&] {
        QWidget* window = WindowTitled("Druckvorschau");
        ASSERT_NE(window, nullptr);
        reached = true;
        QPushButton* close = ChildWithText<QPushButton>(window, "Schlie\xDF"
                                                                "en");
        ASSERT_NE(close, nullptr);
        // The page caption is the one label of the tool strip.
        QLabel* page = close->parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(page, nullptr);
        captionRight = page->geometry().right();
        closeLeft = close->geometry().left();
    });
    Click(dialog.btnDruckvorschau);
    ASSERT_TRUE(reached) << "the preview was not opened";
    EXPECT_LT(captionRight, closeLeft);
}
