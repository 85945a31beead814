// The label designer's property bar under the operator's hands: a value typed into the bar and
// confirmed with Enter belongs to the object it was typed for, whatever is selected next, and the
// saved design keeps it.
#include "tests/roads/label_road_fixture.h"

#include "engine/dbwrites.h"
#include "engine/diskroom.h"
#include "labels/kddesigner.h"
#include "labels/kdpropbar.h"
#include "labels/kdrect.h"
#include "labels/labellayout.h"
#include "labels/labelprintwin.h"
#include "tests/labels/label_test_objects.h"
#include "tests/support/crash_disk.h"
#include "tests/support/fulldisk_sweep.h"

#include <cmath>

namespace {

class TLabelDesignerRoadTest : public TLabelRoadTest {
protected:
    // The design "QSL"/"Test" with two frames side by side, 30 x 20 mm each.
    void SeedTwoFrames() {
        Prepare([&] {
            WriteTestLabelDesign(LogbookNumber, [] {
                LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Test", 0));
                ASSERT_EQ(DbShellStatus, 0);
                TTestContainer design(TLabelContainerKind::Sheet);
                for (const long double left : {5.0L, 45.0L}) {
                    auto frame = std::make_unique<TkdRect>(&design);
                    frame->SetBoundsMm(left, 10, left + 30, 30);
                    design.AddObject(std::move(frame));
                }
                ASSERT_TRUE(SaveLabelLayout(design));
            });
        });
    }

    // The left edge and the width in mm of each frame of the saved design, after the program's end.
    std::vector<std::pair<long double, long double>> ReadBackFrames() {
        EndProgram();
        std::vector<std::pair<long double, long double>> frames;
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            ProjectFile->ReadFind(1, LongToKey5(LogbookNumber));
            ASSERT_EQ(DbShellStatus, 0);
            ASSERT_TRUE(OpenLabelFile());
            LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Test", 0));
            ASSERT_EQ(DbShellStatus, 0);
            TTestContainer design(TLabelContainerKind::Sheet);
            LoadLabelLayout(design);
            for (const auto& object : design.Objects())
                if (const auto* shape = dynamic_cast<const TKdShape*>(object.get()))
                    frames.emplace_back(shape->GetLeftMm(), shape->GetRightMm() - shape->GetLeftMm());
            CloseLabelFile();
            CloseProjectFile();
        });
        return frames;
    }

    // The operator selects the left frame, types 50 into the bar's width and presses Enter.
    static void WidenLeftFrame(TMaskenEditor& designer) {
        ASSERT_EQ(designer.Blatt.Objects().size(), 2u);
        ASSERT_NE(designer.Eigenschaftsleiste, nullptr);
        TEigenschaftsleiste& bar = *designer.Eigenschaftsleiste;
        const auto* left = dynamic_cast<const TKdShape*>(designer.Blatt.Objects()[0].get());
        ASSERT_NE(left, nullptr);
        ClickOn(designer, *left);
        ASSERT_TRUE(left->Selected);
        Click(bar.ebreite);
        Key(bar.ebreite, Qt::Key_End);
        Key(bar.ebreite, Qt::Key_Home, Qt::ShiftModifier);
        Type(bar.ebreite, "50");
        Key(bar.ebreite, Qt::Key_Return);
    }
};

} // namespace

// The operator selects the left frame, types 50 into the bar's width, presses Enter and clicks the
// right frame; "Speichern" in the tool bar. The left frame is 50 mm wide, the right one unchanged.
TEST_F(TLabelDesignerRoadTest, EnterInThePropertyBarAppliesTheTypedValueBeforeTheNextSelection) {
    SeedTwoFrames();
    StartProgram();

    bool reached = false;
    std::string widthShownForRight;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(MaskenEditor, nullptr);
            TMaskenEditor& designer = *MaskenEditor;
            designer.Show();
            QApplication::processEvents();
            reached = true;
            WidenLeftFrame(designer);
            ASSERT_NE(designer.Eigenschaftsleiste, nullptr);
            const auto* rightShape = dynamic_cast<const TKdShape*>(designer.Blatt.Objects()[1].get());
            ASSERT_NE(rightShape, nullptr);
            ClickOn(designer, *rightShape);
            ASSERT_TRUE(rightShape->Selected);
            widthShownForRight = designer.Eigenschaftsleiste->ebreite.Text();

            Click(designer.TBSpeichern);
        });
        Click(w.lMaskeneditor);
    }));
    ASSERT_TRUE(reached) << "the designer was not opened";
    EXPECT_EQ(std::strtod(widthShownForRight.c_str(), nullptr), 30.0) << widthShownForRight;

    const std::vector<std::pair<long double, long double>> frames = ReadBackFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_NEAR(static_cast<double>(frames[0].first), 5.0, 0.1);
    EXPECT_NEAR(static_cast<double>(frames[0].second), 50.0, 0.1) << "the width typed for the left frame";
    EXPECT_NEAR(static_cast<double>(frames[1].first), 45.0, 0.1);
    EXPECT_NEAR(static_cast<double>(frames[1].second), 30.0, 0.1);
}

// The disk fills at every write of "Speichern" in turn: the designer says so and names the data
// folder, keeps the design as edited and marked as changed, and "Speichern" stores it once there is
// room. An operator who does not save again ends with the earlier design or the new one, never a
// cut one.
TEST_F(TLabelDesignerRoadTest, SaveOnAFullDiskKeepsTheDesignUntilThereIsRoom) {
    SeedTwoFrames();
    const TDirImage start = ReadDirImage(Dir.Path());
    const std::string notSaved = "Das Layout konnte nicht gespeichert werden.";
    for (const bool saveAgain : {true, false}) {
        SCOPED_TRACE(saveAgain ? "saved again with room" : "left unsaved");
        const int runs = SweepFullDisk([&](int k) {
            WriteDirImage(Dir.Path(), start);
            bool filled = false;
            bool refused = false;
            StartProgram();
            EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
                InDesigner(w, [&](TMaskenEditor& designer) {
                    WidenLeftFrame(designer);
                    // The notes of the save alone: the window's own ones go to the script.
                    TNoteTaker notes;
                    {
                        TDiskFullFrom disk(k);
                        Click(designer.TBSpeichern);
                        filled = disk.Filled();
                    }
                    refused = notes.Said(notSaved);
                    EXPECT_FALSE(DbNoRoomNoted()) << "a write the disk refused was never told: " << notes.Joined();
                    ClearDbNoRoom();
                    // A refused write the save could do without (the old copy's room given back) costs
                    // only room: the design is stored, and the one note says that the disk is full, not
                    // that the design was lost.
                    if (!refused) {
                        if (filled)
                            EXPECT_EQ(notes.Notes, std::vector<std::string>{NoRoomOnDiskText(Dir.Path())});
                        else
                            EXPECT_TRUE(notes.Notes.empty()) << notes.Joined();
                        EXPECT_TRUE(designer.lGeandert.Caption().empty()) << designer.lGeandert.Caption();
                        return;
                    }
                    EXPECT_TRUE(filled);
                    EXPECT_TRUE(notes.Said("kein Platz mehr (" + Dir.Path() + ")")) << notes.Joined();
                    const auto* left = dynamic_cast<const TKdShape*>(designer.Blatt.Objects()[0].get());
                    ASSERT_NE(left, nullptr);
                    EXPECT_NEAR(static_cast<double>(left->GetRightMm() - left->GetLeftMm()), 50.0, 0.1)
                        << "the designer keeps the operator's width";
                    EXPECT_FALSE(designer.lGeandert.Caption().empty()) << "the design still shows as changed";
                    if (!saveAgain) return;
                    notes.Notes.clear();
                    Click(designer.TBSpeichern);
                    EXPECT_TRUE(notes.Notes.empty()) << notes.Joined();
                    EXPECT_TRUE(designer.lGeandert.Caption().empty()) << designer.lGeandert.Caption();
                });
            }));
            EXPECT_TRUE(Ends.empty()) << "the program would have ended";
            const std::vector<std::pair<long double, long double>> frames = ReadBackFrames();
            EXPECT_FALSE(DbNoRoomNoted());
            ClearDbNoRoom();
            // Stored as saved, or (left unsaved) either design whole.
            EXPECT_EQ(frames.size(), 2u);
            if (frames.size() == 2) {
                const double width = static_cast<double>(frames[0].second);
                if (saveAgain || !refused)
                    EXPECT_NEAR(width, 50.0, 0.1);
                else
                    EXPECT_TRUE(std::fabs(width - 30.0) < 0.1 || std::fabs(width - 50.0) < 0.1) << width;
                EXPECT_NEAR(static_cast<double>(frames[1].second), 30.0, 0.1);
            }
            return filled;
        });
        EXPECT_GT(runs, 0);
    }
}
