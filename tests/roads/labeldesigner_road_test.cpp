// The label designer's property bar under the operator's hands: a value typed into the bar and
// confirmed with Enter belongs to the object it was typed for, whatever is selected next, and the
// saved design keeps it; an object chosen by a rubber band is the bar's subject as after a click; and
// guide lines are selected, moved, positioned and deleted like any object, but never grouped.
#include "tests/roads/label_road_fixture.h"

#include "engine/dbwrites.h"
#include "engine/diskroom.h"
#include "labels/kddesigner.h"
#include "labels/kdhlinie.h"
#include "labels/kdmark.h"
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

    // The guide lines of the saved design: horizontal or not, and the coordinate across the line in mm.
    std::vector<std::pair<bool, long double>> ReadBackGuideLines() {
        EndProgram();
        std::vector<std::pair<bool, long double>> guides;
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
                if (const auto* guide = dynamic_cast<const TKdHilfsLinie*>(object.get()))
                    guides.emplace_back(guide->Horizontal == 1,
                                        guide->Horizontal == 1 ? guide->GetTopMm() : guide->GetLeftMm());
            CloseLabelFile();
            CloseProjectFile();
        });
        return guides;
    }

    // The operator replaces what a field of the property bar holds and presses Enter.
    static void TypeIntoBar(TEdit& field, const std::string& text) {
        Click(field);
        Key(field, Qt::Key_End);
        Key(field, Qt::Key_Home, Qt::ShiftModifier);
        Type(field, text);
        Key(field, Qt::Key_Return);
    }

    // A left-button drag on the sheet from one pixel to another.
    static void DragOnSheet(TMaskenEditor& designer, QPoint from, QPoint to) {
        SheetMouse(designer, QEvent::MouseButtonPress, from, Qt::LeftButton);
        SheetMouse(designer, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        SheetMouse(designer, QEvent::MouseMove, to, Qt::LeftButton);
        SheetMouse(designer, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // The point on a guide line's one-pixel line, where a click hits it.
    static QPoint OnGuideLine(const TKdHilfsLinie& guide) {
        return guide.Horizontal == 1 ? QPoint(guide.Left + guide.Width / 2, guide.Top + 5)
                                     : QPoint(guide.Left + 5, guide.Top + guide.Height / 2);
    }

    // The guide line the designer's menu entry made: the sheet's last object.
    static TKdHilfsLinie* MakeGuideLine(TMaskenEditor& designer, const char* entry) {
        TMainMenuItem* item = designer.MainMenu.Find(entry);
        EXPECT_NE(item, nullptr) << entry;
        if (item == nullptr) return nullptr;
        item->Click();
        QApplication::processEvents();
        return designer.Blatt.Objects().empty()
                   ? nullptr
                   : dynamic_cast<TKdHilfsLinie*>(designer.Blatt.Objects().back().get());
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

// A rubber band drawn around the left frame alone selects it, and the property bar shows and edits
// that frame as after a click on it: its values are shown, and a left edge typed and confirmed with
// Enter moves it. The saved design keeps the new place; the right frame stays.
TEST_F(TLabelDesignerRoadTest, RubberBandAroundOneObjectMakesItTheSubjectOfThePropertyBar) {
    SeedTwoFrames();
    StartProgram();

    bool reached = false;
    std::string leftShown, widthShown;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(MaskenEditor, nullptr);
            TMaskenEditor& designer = *MaskenEditor;
            designer.Show();
            QApplication::processEvents();
            reached = true;
            ASSERT_EQ(designer.Blatt.Objects().size(), 2u);
            ASSERT_NE(designer.Eigenschaftsleiste, nullptr);
            TEigenschaftsleiste& bar = *designer.Eigenschaftsleiste;
            const auto* left = dynamic_cast<const TKdShape*>(designer.Blatt.Objects()[0].get());
            const auto* right = dynamic_cast<const TKdShape*>(designer.Blatt.Objects()[1].get());
            ASSERT_TRUE(left != nullptr && right != nullptr);
            const int gap = right->Left - (left->Left + left->Width);
            ASSERT_GT(gap, 4) << "the band must end between the frames";
            DragOnSheet(designer, QPoint(left->Left - 4, left->Top - 4),
                        QPoint(left->Left + left->Width + gap / 2, left->Top + left->Height + 4));
            ASSERT_TRUE(left->Selected) << "the rubber band selected the frame";
            EXPECT_FALSE(right->Selected);
            leftShown = bar.eLinks.Text();
            widthShown = bar.ebreite.Text();
            TypeIntoBar(bar.eLinks, "20");
            Click(designer.TBSpeichern);
        });
        Click(w.lMaskeneditor);
    }));
    ASSERT_TRUE(reached) << "the designer was not opened";
    EXPECT_EQ(std::strtod(leftShown.c_str(), nullptr), 5.0) << leftShown;
    EXPECT_EQ(std::strtod(widthShown.c_str(), nullptr), 30.0) << widthShown;

    const std::vector<std::pair<long double, long double>> frames = ReadBackFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_NEAR(static_cast<double>(frames[0].first), 20.0, 0.1) << "the left edge typed in the bar";
    EXPECT_NEAR(static_cast<double>(frames[0].second), 30.0, 0.1);
    EXPECT_NEAR(static_cast<double>(frames[1].first), 45.0, 0.1);
    EXPECT_NEAR(static_cast<double>(frames[1].second), 30.0, 0.1);
}

// Guide lines made by the menu: a click on the vertical one selects it, a drag moves it across, the
// property bar puts it 12 mm from the left; the horizontal one is clicked and deleted with Entf. A
// rubber band around everything groups the frames but not the guide line. The saved design holds the
// vertical line at 12 mm and no horizontal one.
TEST_F(TLabelDesignerRoadTest, GuideLinesAreSelectedMovedPositionedAndDeletedButNeverGrouped) {
    SeedTwoFrames();
    StartProgram();

    bool reached = false;
    long double leftAfterDrag = 0, leftMade = 0;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(MaskenEditor, nullptr);
            TMaskenEditor& designer = *MaskenEditor;
            designer.Show();
            QApplication::processEvents();
            reached = true;
            ASSERT_NE(designer.Eigenschaftsleiste, nullptr);
            TEigenschaftsleiste& bar = *designer.Eigenschaftsleiste;

            TKdHilfsLinie* vertical = MakeGuideLine(designer, "mmHilfslinienVertikal");
            ASSERT_NE(vertical, nullptr);
            leftMade = vertical->GetLeftMm();
            ClickOnSheet(designer, OnGuideLine(*vertical));
            ASSERT_TRUE(vertical->Selected) << "a click on the guide line selects it";
            EXPECT_TRUE(bar.eLinks.Enabled());
            EXPECT_FALSE(bar.eOben.Enabled());
            EXPECT_NEAR(std::strtod(bar.eLinks.Text().c_str(), nullptr), static_cast<double>(leftMade), 0.01);

            const QPoint grip = OnGuideLine(*vertical);
            DragOnSheet(designer, grip, grip + QPoint(60, 30));
            leftAfterDrag = vertical->GetLeftMm();

            ClickOnSheet(designer, OnGuideLine(*vertical));
            ASSERT_TRUE(vertical->Selected);
            TypeIntoBar(bar.eLinks, "12");
            EXPECT_NEAR(static_cast<double>(vertical->GetLeftMm()), 12.0, 0.01);

            TKdHilfsLinie* horizontal = MakeGuideLine(designer, "mmHilfslinienHorizontal");
            ASSERT_NE(horizontal, nullptr);
            ClickOnSheet(designer, OnGuideLine(*horizontal));
            ASSERT_TRUE(horizontal->Selected);
            designer.Blatt.SetFocus();
            Key(designer.Blatt, Qt::Key_Delete);
            for (const auto& object : designer.Blatt.Objects())
                EXPECT_NE(object.get(), static_cast<TLabelObject*>(horizontal))
                    << "Entf deleted the guide line";

            // Everything in one band: the two frames are grouped, the guide line is not.
            DragOnSheet(designer, QPoint(1, 1),
                        QPoint(designer.Blatt.Width() - 2, designer.Blatt.Height() - 2));
            ASSERT_NE(designer.Blatt.Mark(), nullptr);
            const std::vector<TKdShape*>& members = designer.Blatt.Mark()->Members;
            EXPECT_EQ(members.size(), 2u);
            for (TKdShape* member : members)
                EXPECT_EQ(dynamic_cast<TKdHilfsLinie*>(member), nullptr) << "a guide line joined the frame";
            Key(designer.Blatt, Qt::Key_Escape);

            Click(designer.TBSpeichern);
        });
        Click(w.lMaskeneditor);
    }));
    ASSERT_TRUE(reached) << "the designer was not opened";
    EXPECT_GT(leftAfterDrag, leftMade + 1) << "the drag moved the guide line to the right";

    const std::vector<std::pair<bool, long double>> guides = ReadBackGuideLines();
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_FALSE(guides[0].first) << "the vertical line stays, the horizontal one was deleted";
    EXPECT_NEAR(static_cast<double>(guides[0].second), 12.0, 0.01);
}
