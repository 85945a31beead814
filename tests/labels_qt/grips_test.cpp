// The grips of single objects on the drawing sheet: the vertex grips of a polyline, the font-size
// handles of a placeholder and the resize handles of a picture, driven with synthetic mouse events.
#include "labels/kdbild.h"
#include "labels/kdblatt.h"
#include "labels/kdgrips.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdpolylinie.h"
#include "platform/vcl/forms.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Screen at 254 pixels per inch and zoom 100: exactly 10 pixels per millimetre, the label outline's
// top-left corner at sheet pixel (40, 40).
class GripsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form.SetClientSize(800, 600);
        Sheet.SetBounds(0, 0, 800, 600);
        Sheet.ScreenPpiX = 254;
        Sheet.ScreenPpiY = 254;
        Sheet.Background.SetBounds(0, 0, 800, 600);
        Sheet.LabelOutline.WidthMm = 70;
        Sheet.LabelOutline.HeightMm = 50;
        Sheet.LabelOutline.SetBounds(40, 40, 700, 500);
    }

    static int Px(long double mm) { return 40 + static_cast<int>(mm * 10); }

    TKdPolyLinie& AddPolyline(const std::vector<TMmPoint>& points) {
        auto* polyline = static_cast<TKdPolyLinie*>(Sheet.AddObject(std::make_unique<TKdPolyLinie>(&Sheet)));
        for (const TMmPoint& p : points)
            polyline->AddPointMm(p.X, p.Y);
        return *polyline;
    }

    // A placeholder of ten characters, 3 mm high and 1 mm wide, in a box of 10..50 x 10..30 mm.
    TKdPlatzhalter& AddPlaceholder(int32_t alignment) {
        auto* p = static_cast<TKdPlatzhalter*>(Sheet.AddObject(std::make_unique<TKdPlatzhalter>(&Sheet)));
        p->Text = "ABCDEFGHIJ";
        p->FontHeight = 3;
        p->FontWidth = 1;
        p->Alignment = alignment;
        p->Corners[0] = {10, 10};
        p->Corners[1] = {50, 10};
        p->Corners[2] = {50, 30};
        p->Corners[3] = {10, 30};
        p->RecalcPixels();
        return *p;
    }

    TKdImage& AddPicture(long double l, long double t, long double r, long double b) {
        auto* image = static_cast<TKdImage*>(Sheet.AddObject(std::make_unique<TKdImage>(&Sheet)));
        image->SetLeftMm(l);
        image->SetTopMm(t);
        image->SetRightMm(r);
        image->SetBottomMm(b);
        return *image;
    }

    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButtons held) {
        QWidget* w = Sheet.Handle();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }
    void Press(int x, int y) { Mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton); }
    void MoveTo(int x, int y) { Mouse(QEvent::MouseMove, x, y, Qt::LeftButton); }
    void Release(int x, int y) { Mouse(QEvent::MouseButtonRelease, x, y, Qt::NoButton); }

    template <class G> std::vector<G*> GripsOf(const void* owner) {
        std::vector<G*> grips;
        for (const auto& g : Sheet.Grips())
            if (g->Owner() == owner)
                if (auto* typed = dynamic_cast<G*>(g.get())) grips.push_back(typed);
        return grips;
    }
    template <class G> G* GripOf(const void* owner, int tag) {
        for (G* g : GripsOf<G>(owner))
            if (g->Tag == tag) return g;
        return nullptr;
    }

    TForm Form;
    TKdBlatt Sheet{&Form};
};

} // namespace

// ---- polyline vertex grips ----

TEST_F(GripsTest, VertexGripDroppedOnTheSheetMovesOnePointAndTheBoxFollows) {
    TKdPolyLinie& polyline = AddPolyline({{10, 10}, {30, 10}, {20, 30}});
    polyline.VertexGrips = true;
    polyline.SetSelected(true);
    ASSERT_EQ(GripsOf<TkdPLEcke>(&polyline).size(), 3u);
    TkdPLEcke* third = GripOf<TkdPLEcke>(&polyline, 3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Left, Px(20) - 2);
    EXPECT_EQ(third->Top, Px(30) - 2);

    // Out of the polyline's box onto the bare sheet: the drop sets the point.
    Press(Px(20), Px(30));
    EXPECT_FALSE(GripOf<TkdPLEcke>(&polyline, 1)->Visible);
    MoveTo(Px(35), Px(42));
    Release(Px(35), Px(42));
    EXPECT_NEAR(static_cast<double>(polyline.Points[2].X), 35, 1e-9);
    EXPECT_NEAR(static_cast<double>(polyline.Points[2].Y), 42, 1e-9);
    EXPECT_NEAR(static_cast<double>(polyline.Points[0].X), 10, 1e-9);
    EXPECT_NEAR(static_cast<double>(polyline.GetRightMm()), 35, 1e-9);
    EXPECT_NEAR(static_cast<double>(polyline.GetBottomMm()), 42, 1e-9);
    // The sheet's default pen of 0.1 mm adds one pixel.
    EXPECT_EQ(polyline.Height, 320 + 1);
    EXPECT_EQ(polyline.Width, 250 + 1);
    // Handles shown again, on the new box and the new vertex.
    third = GripOf<TkdPLEcke>(&polyline, 3);
    EXPECT_TRUE(third->Visible);
    EXPECT_EQ(third->Left, Px(35) - 2);
    EXPECT_EQ(GripOf<TKdEcke>(&polyline, 3)->Left, Px(35) + 3);
    EXPECT_EQ(Sheet.AutoRangeCount(), 0);
}

TEST_F(GripsTest, VertexGripFollowsLiveOverThePolyline) {
    TKdPolyLinie& polyline = AddPolyline({{10, 10}, {40, 10}, {40, 40}});
    polyline.VertexGrips = true;
    polyline.SetSelected(true);
    Press(Px(40), Px(10));
    MoveTo(Px(30), Px(20)); // inside the polyline's box
    EXPECT_NEAR(static_cast<double>(polyline.Points[1].X), 30, 1e-9);
    EXPECT_NEAR(static_cast<double>(polyline.Points[1].Y), 20, 1e-9);
    Release(Px(30), Px(20));
    EXPECT_NEAR(static_cast<double>(polyline.Points[1].X), 30, 1e-9);
}

TEST_F(GripsTest, VertexGripsOnlyWhenAskedAndGoneWithTheirPoint) {
    TKdPolyLinie& polyline = AddPolyline({{10, 10}, {30, 20}});
    polyline.SetSelected(true);
    EXPECT_TRUE(GripsOf<TkdPLEcke>(&polyline).empty());
    EXPECT_EQ(GripsOf<TKdEcke>(&polyline).size(), 8u);

    // The designer's click adds a point with its grip, hidden until the handles show again.
    polyline.AddPointPx(Px(20), Px(40), true);
    TkdPLEcke* added = GripOf<TkdPLEcke>(&polyline, 3);
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->Visible);
    EXPECT_FALSE(added->Enabled);

    // Choosing another tool drops the trailing point and its grip; the other handles stay as they were.
    polyline.RemoveLastPoint();
    EXPECT_EQ(polyline.PointCount(), 2);
    EXPECT_EQ(GripOf<TkdPLEcke>(&polyline, 3), nullptr);
    EXPECT_EQ(GripsOf<TKdEcke>(&polyline).size(), 8u);
    EXPECT_TRUE(GripOf<TKdEcke>(&polyline, 1)->Visible);

    // "Linienbegrenzer" switched on while selected: one grip per vertex at once.
    polyline.SetVertexGrips(true);
    EXPECT_EQ(GripsOf<TkdPLEcke>(&polyline).size(), 2u);
    EXPECT_TRUE(GripOf<TkdPLEcke>(&polyline, 2)->Visible);

    polyline.SetSelected(false);
    EXPECT_TRUE(GripsOf<TKdGrip>(&polyline).empty());
}

// ---- placeholder font-size handles ----

TEST_F(GripsTest, PlaceholderHasEightSizeHandlesOnItsTextAndNoneWhenTurned) {
    TKdPlatzhalter& p = AddPlaceholder(0);
    p.SetSelected(true);
    ASSERT_EQ(GripsOf<TKdPHEcke>(&p).size(), 8u);
    const TRect extent = PlaceholderTextExtent(p);
    EXPECT_EQ(extent.Left, Px(10));
    EXPECT_EQ(extent.Top, Px(10));
    EXPECT_GT(extent.Width(), 0);
    EXPECT_GT(extent.Height(), 0);
    TKdPHEcke* topLeft = GripOf<TKdPHEcke>(&p, 1);
    TKdPHEcke* bottomRight = GripOf<TKdPHEcke>(&p, 3);
    TKdPHEcke* rightMiddle = GripOf<TKdPHEcke>(&p, 6);
    EXPECT_EQ(topLeft->Left, extent.Left);
    EXPECT_EQ(topLeft->Top, extent.Top);
    EXPECT_EQ(bottomRight->Left, extent.Right - 5);
    EXPECT_EQ(bottomRight->Top, extent.Bottom - 5);
    EXPECT_EQ(rightMiddle->Top, extent.Top + extent.Height() / 2 - 2);
    EXPECT_TRUE(rightMiddle->Visible);

    // A turned box: the handles are hidden.
    p.SetSelected(false);
    p.Corners[1] = {10, 50};
    p.Corners[2] = {-10, 50};
    p.Corners[3] = {-10, 10};
    p.SetSelected(true);
    for (TKdPHEcke* grip : GripsOf<TKdPHEcke>(&p))
        EXPECT_FALSE(grip->Visible);
}

TEST_F(GripsTest, PlaceholderRightHandleDraggedSetsTheCharacterWidth) {
    TKdPlatzhalter& p = AddPlaceholder(0);
    p.SetSelected(true);
    TKdPHEcke* handle = GripOf<TKdPHEcke>(&p, 6);
    ASSERT_NE(handle, nullptr);
    Press(handle->Left + 2, handle->Top + 2);
    // The drop 30 mm right of the box's left edge (the pointer stands 2 px right of the handle's edge).
    const int x = Px(40) + 2, y = handle->Top + 2;
    MoveTo(x, y);
    Release(x, y);
    EXPECT_NEAR(static_cast<double>(p.FontWidth), 3, 1e-9);
    EXPECT_NEAR(static_cast<double>(p.FontHeight), 3, 1e-9);
    EXPECT_FALSE(p.FillBox);
    EXPECT_FALSE(p.HandleDrag);
    EXPECT_TRUE(GripOf<TKdPHEcke>(&p, 6)->Visible);
    EXPECT_EQ(Sheet.AutoRangeCount(), 0);
}

TEST_F(GripsTest, PlaceholderDropSizesByAlignmentAndNeverBelowTheSmallestSize) {
    struct Case {
        int32_t alignment;
        int number;
        long double x, y;
        long double width, height;
    };
    // Box 10..50 x 10..30 mm, ten characters, before the drop 1 mm wide and 3 mm high.
    const Case cases[] = {
        {0x00, 8, 20, 20, 1, 3},                    // left handle of left-aligned text: anchored side
        {0x00, 6, 40, 20, 3, 3},                    // right handle, left aligned: (x - x1) / n
        {0x02, 8, 20, 20, 3, 3},                    // left handle, right aligned: (x2 - x) / n
        {0x01, 8, 20, 20, 2, 3},                    // centred: 2 (cx - x) / n
        {0x01, 6, 40, 20, 2, 3},                    // centred: 2 (x - cx) / n
        {0x00, 7, 30, 25, 1, 15},                   // bottom, top aligned: y - y1
        {0x10, 5, 30, 14, 1, 12},                   // top, centred: 2 (cy - y)
        {0x20, 5, 30, 14, 1, 16},                   // top, bottom aligned: y4 - y
        {0x00, 6, 60, 20, 4, 3},                    // outside the box: the edge on the handle's side
        {0x01, 8, 40, 20, MinPlaceholderCharMm, 3}, // centred, dragged past the centre: clamped
        {0x01, 6, 20, 20, MinPlaceholderCharMm, 3},
        {0x10, 5, 30, 26, 1, MinPlaceholderCharMm},
        {0x10, 7, 30, 12, 1, MinPlaceholderCharMm},
        {0x20, 5, 30, 30, 1, MinPlaceholderCharMm}, // on the anchored edge: no zero height
    };
    for (const Case& c : cases) {
        TKdPlatzhalter& p = AddPlaceholder(c.alignment);
        p.FillBox = true;
        DropPlaceholderHandle(p, c.number, c.x, c.y);
        SCOPED_TRACE(::testing::Message() << "alignment " << c.alignment << " handle " << c.number);
        EXPECT_NEAR(static_cast<double>(p.FontWidth), static_cast<double>(c.width), 1e-9);
        EXPECT_NEAR(static_cast<double>(p.FontHeight), static_cast<double>(c.height), 1e-9);
        EXPECT_FALSE(p.FillBox);
    }
}

// ---- picture handles ----

TEST_F(GripsTest, PictureOwnsEightResizeHandlesAndNoCross) {
    TKdImage& image = AddPicture(20, 20, 60, 40);
    image.SetSelected(true);
    EXPECT_EQ(GripsOf<TKdEcke>(&image).size(), 8u);
    EXPECT_TRUE(GripsOf<TKdKreuz>(&image).empty());
    EXPECT_EQ(GripOf<TKdEcke>(&image, 3)->Left, Px(60) + 3);
    EXPECT_EQ(GripOf<TKdEcke>(&image, 3)->Top, Px(40) + 3);
    // Moving the picture moves its handles.
    image.MoveByPixels(20, 10);
    EXPECT_EQ(GripOf<TKdEcke>(&image, 1)->Left, Px(22) - 10);
    EXPECT_EQ(GripOf<TKdEcke>(&image, 1)->Top, Px(21) - 10);
    image.SetSelected(false);
    EXPECT_TRUE(GripsOf<TKdGrip>(&image).empty());
    image.SetSelected(true);
    Sheet.FreeObject(&image);
    EXPECT_TRUE(Sheet.Grips().empty());
}

TEST_F(GripsTest, PictureCornerHandleKeepsProportionsAndStretches) {
    TKdImage& image = AddPicture(20, 20, 60, 40);
    image.AutoSize = true;
    image.Stretch = false;
    image.SetSelected(true);
    TKdEcke* topLeft = GripOf<TKdEcke>(&image, 1);
    ASSERT_NE(topLeft, nullptr);
    // 10 mm left and 2 mm up: the smaller displacement decides, the left edge follows by 4 mm.
    const int x = Px(10) - 10, y = Px(18) - 10;
    Press(topLeft->Left + 3, topLeft->Top + 3);
    EXPECT_FALSE(topLeft->Visible);
    EXPECT_EQ(Sheet.AutoRangeCount(), 1);
    MoveTo(x, y);
    Release(x, y);
    EXPECT_NEAR(static_cast<double>(image.GetLeftMm()), 16, 1e-9);
    EXPECT_NEAR(static_cast<double>(image.GetTopMm()), 18, 1e-9);
    EXPECT_NEAR(static_cast<double>(image.WidthMm), 44, 1e-9);
    EXPECT_NEAR(static_cast<double>(image.HeightMm), 22, 1e-9);
    EXPECT_EQ(image.Left, Px(16));
    EXPECT_EQ(image.Width, 440);
    EXPECT_FALSE(image.AutoSize);
    EXPECT_TRUE(image.Stretch);
    EXPECT_TRUE(image.Selected);
    EXPECT_TRUE(GripOf<TKdEcke>(&image, 1)->Visible);
    EXPECT_EQ(GripOf<TKdEcke>(&image, 1)->Left, Px(16) - 10);
    EXPECT_EQ(Sheet.AutoRangeCount(), 0);
}

TEST_F(GripsTest, PictureEdgeHandleMovesOneEdgeAndACancelledDragKeepsTheLastStep) {
    TKdImage& image = AddPicture(20, 20, 60, 40);
    image.SetSelected(true);
    TKdEcke* right = GripOf<TKdEcke>(&image, 6);
    Press(right->Left + 3, right->Top + 3);
    MoveTo(Px(50) + 3, Px(30));
    Release(Px(50) + 3, Px(30));
    EXPECT_NEAR(static_cast<double>(image.GetRightMm()), 50, 1e-9);
    EXPECT_NEAR(static_cast<double>(image.GetLeftMm()), 20, 1e-9);
    EXPECT_NEAR(static_cast<double>(image.GetBottomMm()), 40, 1e-9);

    // Released outside the sheet: the last step stays, the handles stay hidden.
    TKdEcke* bottom = GripOf<TKdEcke>(&image, 7);
    Press(bottom->Left + 3, bottom->Top + 3);
    MoveTo(Px(30), Px(45) + 3);
    Release(900, 900);
    EXPECT_NEAR(static_cast<double>(image.GetBottomMm()), 45, 1e-9);
    EXPECT_FALSE(GripOf<TKdEcke>(&image, 7)->Visible);
    EXPECT_EQ(Sheet.AutoRangeCount(), 0);
}
