// The label printing window after the label manager: it shows what the manager left current, and its
// print buttons never stay armed for a design that is gone.
#include "tests/roads/road_fixture.h"

#include "datafiles/records.h"
#include "engine/opstring.h"
#include "labels/auswlabl.h"
#include "labels/labelprintwin.h"
#include "labels/labelrec.h"
#include "labels/lablproc.h"

#include <cstring>

namespace {

class TLabelButtonsRoadTest : public TRoadTest {
protected:
    // A design "QSL"/"Test" of the logbook's format, without objects.
    void SeedLabelDesign() {
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            ProjectFile->ReadFind(1, LongToKey5(LogbookNumber));
            ASSERT_EQ(DbShellStatus, 0);
            ASSERT_TRUE(OpenLabelFile());
            LabelFile->ClearRecord();
            TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
            rec.Category.Set("QSL");
            rec.Name.Set("Test");
            std::memcpy(rec.LogbookDefinition, &CurrentProject->Logbook, sizeof rec.LogbookDefinition);
            LabelFile->SetVarRecLength(LabelRecordFixed);
            LabelFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
            CloseLabelFile();
            CloseProjectFile();
        });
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
    Responder.AnswerButton("OK"); // own name not yet set
    Responder.AnswerModal(mrOk, [&] {
        ASSERT_NE(LabelPrintWindow, nullptr);
        Tlabelalleform& w = *LabelPrintWindow;
        w.Show();
        QApplication::processEvents();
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
        Click(w.btnSchliessen);
    });
    Click(Main->menueExtrasLabel);
    ASSERT_TRUE(reached) << "the label manager was not opened";
    EXPECT_EQ(ReadBackLogbook(), logged);
}
