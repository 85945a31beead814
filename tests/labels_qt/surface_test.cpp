// The designer's drawing surface: sheet conversions, rulers and grid, resize and end-point handles,
// the selection frame, the rotation knob, and the property dialog and bar, driven with synthetic mouse
// events where the operator would use the mouse.
#include "labels/eigens.h"
#include "labels/kdblatt.h"
#include "labels/kdboxshapes.h"
#include "labels/kddetik.h"
#include "labels/kddrehg.h"
#include "labels/kdetik.h"
#include "labels/kdgrips.h"
#include "labels/kdmark.h"
#include "labels/kdpropbar.h"
#include "labels/kdrect.h"
#include "labels/kdsymbol.h"
#include "platform/vcl/forms.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;
constexpr long double Eps = 1e-9L;

// Screen at 254 pixels per inch and zoom 100: exactly 10 pixels per millimetre, the label outline's
// top-left corner at sheet pixel (40, 40).
class SurfaceTest : public ::testing::Test {
protected:
    // 254 pixels per inch over 25.4 mm gives 10 pixels per millimetre, so the expected values
    // below can be worked out by hand: a position of p mm lies at sheet pixel 40 + 10 * p. The
    // outline's 700 x 500 pixels must stay in step with its 70 x 50 mm.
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

    // The sheet takes ownership through the unique_ptr, so the returned reference holds only while
    // the object is on the sheet. AddObject returns a more general pointer, and the cast back is
    // valid because the object was created as a T here. The bounds are left, top, right and bottom
    // in millimetres.
    template <class T> T& Add(long double l, long double t, long double r, long double b) {
        auto* object = static_cast<T*>(Sheet.AddObject(std::make_unique<T>(&Sheet)));
        object->SetBoundsMm(l, t, r, b);
        return *object;
    }

    // sendEvent delivers the event before it returns, so a test can check the result on the next
    // line. Qt expects NoButton as the causing button of a move. `held` is the state after the
    // event: it includes the left button on a press and no longer does on a release.
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButtons held) {
        QWidget* w = Sheet.Handle();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }
    void Press(int x, int y) { Mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton); }
    void MoveTo(int x, int y) { Mouse(QEvent::MouseMove, x, y, Qt::LeftButton); }
    void Release(int x, int y) { Mouse(QEvent::MouseButtonRelease, x, y, Qt::NoButton); }
    void Drag(int x0, int y0, int x1, int y1) {
        Press(x0, y0);
        MoveTo(x1, y1);
        Release(x1, y1);
    }

    // A tag alone doesn't identify a handle: the rounding grip of a rectangle carries tag 1 just
    // as its top-left corner handle does. The class is therefore checked too, a TKdKreuz when
    // `cross` is set and a TKdEcke otherwise. Null means that the owner has no such handle; a
    // hidden handle is still found.
    TKdGrip* GripOf(const void* owner, int tag, bool cross = false) {
        for (const auto& g : Sheet.Grips())
            if (g->Owner() == owner && g->Tag == tag &&
                (cross ? dynamic_cast<TKdKreuz*>(g.get()) != nullptr
                       : dynamic_cast<TKdEcke*>(g.get()) != nullptr))
                return g.get();
        return nullptr;
    }

    TForm Form;
    // Declared after Form because it is built on it; members are destroyed in reverse, so the
    // sheet goes first.
    TKdBlatt Sheet{&Form};
};

// A shape that records the angles it is turned by.
class TTurnRecorder : public TKdBoxShape {
public:
    using TKdBoxShape::TKdBoxShape;
    std::vector<long double> Turns;
    // Only records and does not call the base class, so the shape's bounds stay as they were. A
    // test can compute the centre once and use it for all knob positions.
    void SetAngle(long double a) override { Turns.push_back(a); }
};

} // namespace

// ---- sheet conversions ----

TEST_F(SurfaceTest, ScreenConversionsAtZoom100And96Ppi) {
    // 25.4 mm are one inch, so at 96 pixels per inch the length converts to 96 pixels, and at zoom
    // 50 to 48. The flags after the value choose horizontal or vertical, screen or printer, and
    // length or position.
    Sheet.ScreenPpiX = 96;
    Sheet.ScreenPpiY = 96;
    EXPECT_EQ(Sheet.OnKonvmm2Pix(25.4L, true, true, true), 96);
    EXPECT_NEAR(static_cast<double>(Sheet.OnKonvPix2mm(96, false, true, true)), 25.4, 1e-12);
    // A position counts from the outline.
    EXPECT_EQ(Sheet.OnKonvmm2Pix(0, true, true, false), 40);
    EXPECT_EQ(Sheet.OnKonvmm2Pix(0, false, true, false), 40);
    EXPECT_NEAR(static_cast<double>(Sheet.OnKonvPix2mm(40, true, true, false)), 0, 1e-12);
    Sheet.Zoom = 50;
    EXPECT_EQ(Sheet.OnKonvmm2Pix(25.4L, true, true, true), 48);
}

TEST_F(SurfaceTest, PrinterAlignmentShiftsTheDesignOnThePaper) {
    // Static so that the lambda below can use it without a capture. The hook is global state, so
    // its old value is saved here and put back at the end for the tests that follow.
    static TSheetPrinter printer;
    const auto saved = SheetPrinterHook;
    SheetPrinterHook = [] { return printer; };
    // 10 dots per mm; A4 portrait, a label 100 x 50 mm.
    printer.Caps.LogPixelsX = printer.Caps.LogPixelsY = 254;
    // At 10 dots per millimetre, 2100 x 2970 dots are a sheet of 210 x 297 mm.
    printer.Caps.HorzRes = 2100;
    printer.Caps.VertRes = 2970;
    printer.Landscape = false;
    Sheet.LabelOutline.WidthMm = 100;
    Sheet.LabelOutline.HeightMm = 50;
    EXPECT_EQ(Sheet.OnKonvmm2Pix(0, true, false, false), 0);
    Sheet.AlignHCenter = true;
    // The paper leaves 210 - 100 = 110 mm beside the label. Centring puts half of it on the left,
    // 55 mm or 550 dots.
    EXPECT_EQ(Sheet.OnKonvmm2Pix(0, true, false, false), 550);
    EXPECT_EQ(Sheet.OnKonvmm2Pix(0, false, false, false), 0);
    // A length is never shifted.
    EXPECT_EQ(Sheet.OnKonvmm2Pix(10, true, false, true), 100);
    // Right and centre together: the centring applies.
    Sheet.AlignRight = true;
    EXPECT_EQ(Sheet.OnKonvmm2Pix(0, true, false, false), 550);
    Sheet.AlignHCenter = false;
    // Right alignment puts all the spare width on the left: 110 mm, 1100 dots.
    EXPECT_EQ(Sheet.OnKonvmm2Pix(0, true, false, false), 1100);
    Sheet.AlignRight = false;
    // Landscape: the horizontal flag acts on y, the vertical one on x; whole millimetres.
    printer.Landscape = true;
    // The printer reports the paper turned, now 297 mm wide and 210 mm high. The 45 mm label
    // height is chosen so that the spare height, 165 mm, has a half that isn't a whole number.
    printer.Caps.HorzRes = 2970;
    printer.Caps.VertRes = 2100;
    Sheet.AlignHCenter = true;
    Sheet.LabelOutline.HeightMm = 45;
    EXPECT_EQ(Sheet.OnKonvmm2Pix(0, false, false, false), 820); // Trunc(82.5)
    EXPECT_EQ(Sheet.OnKonvmm2Pix(0, true, false, false), 0);
    Sheet.AlignVCenter = true;
    // (297 - 100) / 2 is 98.5 mm, cut to 98 mm before it is turned into dots, hence 980 and not
    // 985.
    EXPECT_EQ(Sheet.OnKonvmm2Pix(0, true, false, false), 980);
    // The way back ignores the alignment: 100 dots are 10 mm although a shift of 98 mm is in
    // force. The two conversions are therefore not inverses of each other for aligned printer
    // positions.
    EXPECT_NEAR(static_cast<double>(Sheet.OnKonvPix2mm(100, true, false, false)), 10, 1e-12);
    SheetPrinterHook = saved;
}

TEST_F(SurfaceTest, OutlinePositionsFollowTheBackground) {
    // The outline's millimetre position is measured from the background's corner, not from the
    // sheet's: (80 + 20) / 10 = 10 mm across and (60 - 10) / 10 = 5 mm down. The recalculation
    // uses the current zoom, so it has to run before the zoom is changed.
    Sheet.Background.SetBounds(-20, 10, 800, 600);
    Sheet.LabelOutline.SetBounds(80, 60, 700, 500);
    Sheet.LabelOutline.RecalcLeftMm();
    Sheet.LabelOutline.RecalcTopMm();
    EXPECT_NEAR(static_cast<double>(Sheet.LabelOutline.LeftMm), 10, 1e-12);
    EXPECT_NEAR(static_cast<double>(Sheet.LabelOutline.TopMm), 5, 1e-12);
    Sheet.Zoom = 200;
    // At zoom 200 a millimetre has 20 pixels. The background corner stays put and only the
    // distance from it grows: -20 + 10 * 20 = 180, and 10 + 5 * 20 = 110 for the top.
    EXPECT_EQ(Sheet.LabelOutline.LeftPx(), 180);
    EXPECT_EQ(Sheet.LabelOutline.TopPx(), 110);
    EXPECT_EQ(Sheet.LabelOutline.WidthPx(), 1400);
}

// ---- rulers and grid ----

TEST(RulerTest, StepGrowsWithFallingZoom) {
    double mm = 0, px = 0;
    // A millimetre is 96 / 25.4 = 3.78 pixels at zoom 100 and serves as the step. At zoom 25 it
    // would shrink to 0.94 pixels, so the step becomes 10 mm with 9.45 pixels. At zoom 1000 there
    // is room for tenths of a millimetre, again 3.78 pixels apart.
    RulerStep(96, 100, mm, px);
    EXPECT_DOUBLE_EQ(mm, 1);
    EXPECT_NEAR(px, 3.78, 0.005);
    RulerStep(96, 25, mm, px);
    EXPECT_DOUBLE_EQ(mm, 10);
    EXPECT_NEAR(px, 9.45, 0.005);
    RulerStep(96, 1000, mm, px);
    EXPECT_NEAR(mm, 0.1, 1e-12);
}

TEST(RulerTest, TickLabels) {
    // Trailing zeros belong to the number and must survive: 20 must not become 2, nor 1000 become
    // 1.
    EXPECT_EQ(RulerTickLabel(20), "20");
    EXPECT_EQ(RulerTickLabel(5), "5");
    EXPECT_EQ(RulerTickLabel(15), "15");
    EXPECT_EQ(RulerTickLabel(150), "150");
    EXPECT_EQ(RulerTickLabel(1000), "1000");
}

TEST(GridTest, DotsOfA10mmGridOnAnAddressLabel) {
    const std::vector<TPoint> dots = GridDotPositions(89, 36, 10, 100, 96, 96);
    // 89 x 36 mm is 336 x 136 pixels: 8 x 3 dots inside, the first 37.8 pixels from the corner.
    int columns = 0, rows = 0;
    // Counts the dots of the first row and of the first column, each limited to the label's pixel
    // size. Multiples of 37.8 stay below 336 up to the eighth (302.4) and below 136 up to the
    // third (113.4).
    for (const TPoint& d : dots) {
        if (d.Y == dots.front().Y && d.X < 336) ++columns;
        if (d.X == dots.front().X && d.Y < 136) ++rows;
    }
    EXPECT_EQ(columns, 8);
    EXPECT_EQ(rows, 3);
    // The first dot is one full step in, 37.8 rounded to 38; there is none on the corner itself.
    EXPECT_EQ(dots.front().X, 38);
    EXPECT_EQ(dots.front().Y, 38);
    // A step of a pixel or less shows nothing; nor does zoom 0.
    EXPECT_TRUE(GridDotPositions(89, 36, 0.2, 100, 96, 96).empty());
    EXPECT_TRUE(GridDotPositions(89, 36, 10, 0, 96, 96).empty());
}

TEST_F(SurfaceTest, HorizontalRulerSkipsTheCornerAndLabelsEveryTenthTick) {
    Sheet.ScreenPpiX = Sheet.ScreenPpiY = 96;
    // The second argument is true for the vertical ruler at the left and false for the horizontal
    // one at the top.
    TKdLineal top(&Form, false);
    top.SetBounds(0, 0, 800, 20);
    top.Sheet = &Sheet;
    Sheet.RulerTop = &top;
    // The outline 15 pixels left of the sheet: its first ticks would lie over the corner square.
    Sheet.LabelOutline.SetBounds(-15, 40, 300, 200);
    const std::vector<TRulerTick> ticks = top.Ticks();
    ASSERT_FALSE(ticks.empty());
    for (const TRulerTick& t : ticks)
        EXPECT_GE(t.Pos, 20);
    EXPECT_DOUBLE_EQ(top.StepMmH, 1);
    // The flag is needed because the checks inside the loop run only for a tick labelled "20";
    // without it a ruler with no such tick would pass.
    bool saw20 = false;
    for (const TRulerTick& t : ticks) {
        if (t.Label == "20") {
            saw20 = true;
            EXPECT_EQ(t.Length, 8);
            // The outline starts at -15 on the sheet, and the ruler begins 20 pixels further left
            // because of the corner square. 20 mm are 75.6 pixels, rounded to 76, so the tick lies
            // at 81.
            EXPECT_EQ(t.Pos, -15 + 20 + RoundHalfEven(20 * 96 / 25.4L));
        }
    }
    EXPECT_TRUE(saw20);
    // Steps are recomputed only when the zoom changed.
    Sheet.Zoom = 25;
    // Called for its side effect: it notices that Zoom differs from LastZoom, computes the step
    // anew and remembers the zoom. The ticks themselves aren't needed here.
    top.Ticks();
    EXPECT_DOUBLE_EQ(top.StepMmH, 10);
    EXPECT_DOUBLE_EQ(top.LastZoom, 25);
}

TEST_F(SurfaceTest, CursorPositionAndCrossHair) {
    TLabel x(&Form), y(&Form);
    TKdLineal left(&Form, true);
    left.SetBounds(0, 20, 20, 580);
    left.Sheet = &Sheet;
    Sheet.RulerLeft = &left;
    Sheet.StatusX = &x;
    Sheet.StatusY = &y;
    Sheet.LabelOutline.SetFadenkreuz(true);
    // Pixel 140 is 100 pixels from the outline's left edge at 40, so 10 mm; pixel 65 is 25 pixels
    // from its top, so 2.5 mm. The texts are padded with blanks to seven characters, and the
    // blanks are part of the comparison.
    Sheet.ShowCursorPosition(140, 65);
    EXPECT_EQ(x.Caption(), "  10.00");
    EXPECT_EQ(y.Caption(), "   2.50");
    ASSERT_NE(left.Marker(), nullptr);
    // The marker takes the pointer's sheet pixel, not the distance from the outline that the
    // status text shows.
    EXPECT_EQ(left.Marker()->Top(), 65);
}

// ---- resize and end-point handles ----

TEST_F(SurfaceTest, CornerHandleKeepsProportionsAndScalesThePen) {
    // In pixels the rectangle runs from (240, 240) to (640, 440). The top-left handle sits outside
    // it, its own corner 10 pixels left of and above the rectangle's.
    TkdRect& rect = Add<TkdRect>(20, 20, 60, 40);
    rect.PenWidth = 0.5L;
    Press(300, 300); // on the rectangle: selected, handles shown
    Release(300, 300);
    ASSERT_TRUE(rect.Selected);
    TKdGrip* topLeft = GripOf(&rect, 1);
    ASSERT_NE(topLeft, nullptr);
    EXPECT_EQ(topLeft->Left, 240 - 10);
    EXPECT_EQ(topLeft->Top, 240 - 10);
    // 10 mm left and 2 mm up: the smaller displacement decides, the left edge follows by 4 mm.
    const int x = 40 + 100 - 10, y = 40 + 180 - 10;
    // The corner follows the pointer position plus 10 pixels, whichever point of the handle was
    // grabbed. At (130, 210) the pointer therefore asks for a corner at (140, 220), which is (10,
    // 18) mm.
    Press(topLeft->Left + 3, topLeft->Top + 3);
    EXPECT_FALSE(topLeft->Visible);
    MoveTo(x, y);
    Release(x, y);
    // The height grows from 20 to 22 mm, a factor of 1.1. The width follows with 40 * 1.1 = 44 mm,
    // so the left edge ends at 60 - 44 = 16, and the pen becomes 0.5 * 1.1 = 0.55 mm.
    EXPECT_NEAR(static_cast<double>(rect.GetLeftMm()), 16, 1e-9);
    EXPECT_NEAR(static_cast<double>(rect.GetTopMm()), 18, 1e-9);
    EXPECT_NEAR(static_cast<double>(rect.GetRightMm() - rect.GetLeftMm()), 44, 1e-9);
    EXPECT_NEAR(static_cast<double>(rect.GetBottomMm() - rect.GetTopMm()), 22, 1e-9);
    EXPECT_NEAR(static_cast<double>(rect.PenWidth), 0.55, 1e-9);
    EXPECT_TRUE(GripOf(&rect, 1)->Visible);
    // Range calculation is switched off while something is dragged and counted so that calls can
    // nest. Zero shows that each switch-off has been undone; a leftover count would keep it off
    // for good.
    EXPECT_EQ(Sheet.AutoRangeCount(), 0);
}

TEST_F(SurfaceTest, CornerDraggedAgainstTheDiagonalChangesNothing) {
    TkdRect& rect = Add<TkdRect>(20, 20, 60, 40);
    rect.PenWidth = 0.5L;
    rect.SetSelected(true);
    TKdEcke* topLeft = dynamic_cast<TKdEcke*>(GripOf(&rect, 1));
    ASSERT_NE(topLeft, nullptr);
    // DragTo runs the drag step directly, without mouse events. The corner would go to (25, 15)
    // mm, making the rectangle narrower and higher at once, which no common scale factor can do.
    topLeft->DragTo(40 + 250 - 10, 40 + 150 - 10); // right and up
    EXPECT_NEAR(static_cast<double>(rect.GetLeftMm()), 20, Eps);
    EXPECT_NEAR(static_cast<double>(rect.GetTopMm()), 20, Eps);
    EXPECT_NEAR(static_cast<double>(rect.GetRightMm()), 60, Eps);
    EXPECT_NEAR(static_cast<double>(rect.PenWidth), 0.5, Eps);
}

TEST_F(SurfaceTest, EdgeHandleMovesOnlyItsEdge) {
    TkdRect& rect = Add<TkdRect>(20, 20, 60, 40);
    rect.SetSelected(true);
    // The right handle starts 3 pixels before the edge it moves, hence the + 3 to reach 70 mm
    // exactly. The y value of 123 is arbitrary: an edge handle uses one axis only.
    dynamic_cast<TKdEcke*>(GripOf(&rect, 6))->DragTo(40 + 700 + 3, 123);
    EXPECT_NEAR(static_cast<double>(rect.GetRightMm()), 70, Eps);
    EXPECT_NEAR(static_cast<double>(rect.GetTopMm()), 20, Eps);
    EXPECT_NEAR(static_cast<double>(rect.GetBottomMm()), 40, Eps);
    EXPECT_NEAR(static_cast<double>(rect.GetLeftMm()), 20, Eps);
}

TEST_F(SurfaceTest, LineEndDraggedPastTheOtherEnd) {
    TKdLinie& line = Add<TKdLinie>(20, 20, 40, 30);
    // A line is stored as a box plus this flag, which tells which diagonal of the box is drawn.
    // Dragging an end can thus change the box, the flag and the handle tags together.
    line.Rising = 0; // falling: top-left to bottom-right
    line.SetSelected(true);
    TKdEcke* left = dynamic_cast<TKdEcke*>(GripOf(&line, 9));
    TKdEcke* right = dynamic_cast<TKdEcke*>(GripOf(&line, 10));
    ASSERT_TRUE(left && right);
    // A line has end-point handles 9 (left) and 10 (right) in place of the corner handles.
    ASSERT_EQ(GripOf(&line, 1), nullptr);
    // Past the right end and below it in one step: a falling line from the old right end.
    left->DragTo(40 + 500, 40 + 350);
    // The dragged end lands at (50, 35) while the other stays at (40, 30). The box is rebuilt from
    // the two points with its edges in order, so left remains smaller than right.
    EXPECT_NEAR(static_cast<double>(line.GetLeftMm()), 40, Eps);
    EXPECT_NEAR(static_cast<double>(line.GetTopMm()), 30, Eps);
    EXPECT_NEAR(static_cast<double>(line.GetRightMm()), 50, Eps);
    EXPECT_NEAR(static_cast<double>(line.GetBottomMm()), 35, Eps);
    EXPECT_EQ(line.Rising, 0);
    // Tags name the end by its side. The dragged handle is now the right-hand end, so the two swap
    // tags, and the next drag step then moves the correct end.
    EXPECT_EQ(left->Tag, 10);
    EXPECT_EQ(right->Tag, 9);
}

TEST_F(SurfaceTest, LineEndDraggedBelowTheOtherEndTurnsRising) {
    TKdLinie& line = Add<TKdLinie>(20, 20, 40, 30);
    line.Rising = 0;
    line.SetSelected(true);
    TKdEcke* left = dynamic_cast<TKdEcke*>(GripOf(&line, 9));
    // The left end goes to (30, 35), still left of the fixed end at (40, 30) but now below it. The
    // line therefore changes its diagonal, while the handle keeps tag 9.
    left->DragTo(40 + 300, 40 + 350);
    EXPECT_EQ(line.Rising, 1);
    // The fixed end stays at (40, 30): now the top-right corner.
    EXPECT_NEAR(static_cast<double>(line.GetRightMm()), 40, Eps);
    EXPECT_NEAR(static_cast<double>(line.GetTopMm()), 30, Eps);
    EXPECT_NEAR(static_cast<double>(line.GetLeftMm()), 30, Eps);
    EXPECT_NEAR(static_cast<double>(line.GetBottomMm()), 35, Eps);
    EXPECT_EQ(left->Tag, 9);
    // Handle 9 now sits at the bottom-left end.
    left->PlaceOnOwner();
    // The handle is centred on the end point by 3 pixels. Its y comes from the bottom edge because
    // a rising line has its left end there; for a falling line it would be the top edge.
    EXPECT_EQ(left->Top, 40 + 350 - 3);
}

TEST_F(SurfaceTest, CrossHandleCentresTheObjectUnderThePointer) {
    TkdRect& rect = Add<TkdRect>(20, 20, 60, 40);
    rect.SetSelected(true);
    TKdGrip* cross = GripOf(&rect, 0, true);
    ASSERT_NE(cross, nullptr);
    // From pixel 240 to 640 inclusive the rectangle is 401 pixels wide. The middle is at 440, and
    // the handle starts 4 pixels before it.
    EXPECT_EQ(cross->Left, 240 + 401 / 2 - 4);
    Press(cross->Left + 4, cross->Top + 4);
    // Over the rectangle itself the object follows.
    MoveTo(460, 360);
    Release(460, 360);
    // The pointer went from the centre (440, 340) to (460, 360), 20 pixels or 2 mm each way. The
    // tolerance is a little over one pixel, 0.1 mm, since the centring works with whole pixels.
    EXPECT_NEAR(static_cast<double>(rect.GetLeftMm()), 22, 0.11);
    EXPECT_NEAR(static_cast<double>(rect.GetTopMm()), 22, 0.11);
    EXPECT_NEAR(static_cast<double>(rect.GetRightMm() - rect.GetLeftMm()), 40, Eps);
    EXPECT_FALSE(rect.Moving);
}

TEST_F(SurfaceTest, HandleDropOutsideTheSheetKeepsTheLastStepAndHidesHandles) {
    TkdRect& rect = Add<TkdRect>(20, 20, 60, 40);
    rect.SetSelected(true);
    TKdGrip* right = GripOf(&rect, 6);
    // The grab point is 3 pixels into the handle, so the move to pixel 693 puts the edge at (693 -
    // 3 - 40) / 10 = 65 mm. The release at x = 900 lies beyond the 800 pixel wide sheet and must
    // not add another step.
    Press(right->Left + 3, right->Top + 3);
    MoveTo(40 + 650 + 3, 300);
    Release(900, 300); // outside: no target
    EXPECT_NEAR(static_cast<double>(rect.GetRightMm()), 65, Eps);
    EXPECT_FALSE(GripOf(&rect, 6)->Visible);
    // The drag must release its hold on the range calculation even when it ends without a target.
    EXPECT_EQ(Sheet.AutoRangeCount(), 0);
}

TEST_F(SurfaceTest, RoundingGripFollowsOnlyOverItsRectangle) {
    TkdRect& rect = Add<TkdRect>(20, 20, 60, 40);
    rect.SetSelected(true);
    // Searched by hand because GripOf knows only corner and cross handles. Tag 1 narrows it down
    // to the grip of the top-left corner.
    TKdGrip* rounding = nullptr;
    for (const auto& g : Sheet.Grips())
        if (g->Owner() == &rect && g->Tag == 1 && dynamic_cast<TKdRundung*>(g.get())) rounding = g.get();
    ASSERT_NE(rounding, nullptr);
    EXPECT_EQ(rounding->Left, 240 - 2);
    Press(240, 240);
    MoveTo(100, 100); // over the bare sheet: nothing yet
    EXPECT_EQ(rect.CornerRadius, 0);
    MoveTo(260, 250); // 2 mm right of and 1 mm below the corner, over the rectangle
    // The radius is twice the distance between pointer and corner: 2 * sqrt(2² + 1²) = sqrt(20),
    // about 4.47 mm.
    EXPECT_NEAR(static_cast<double>(rect.CornerRadius), std::sqrt(20.0), 1e-9);
    Release(260, 250);
    EXPECT_NEAR(static_cast<double>(rect.CornerRadius), std::sqrt(20.0), 1e-9);
    // Shown again, at the new end of the corner's arc on the left side.
    EXPECT_TRUE(rounding->Visible);
    // The arc now meets the left side 4.47 mm below the corner, 45 pixels after rounding. The grip
    // is centred there by 2 pixels, so its top is at 283.
    EXPECT_EQ(rounding->Top, 240 + RoundHalfEven(10 * std::sqrt(20.0L)) - 2);
}

TEST_F(SurfaceTest, EllipseHasTwoArcGripsAtAngleZero) {
    TkdCircle& ellipse = Add<TkdCircle>(20, 20, 60, 40);
    ellipse.SetSelected(true);
    int arcs = 0;
    for (const auto& g : Sheet.Grips())
        if (g->Owner() == &ellipse && dynamic_cast<TKdArcEck*>(g.get())) {
            ++arcs;
            // Angle zero points to the right: the ellipse's centre is at pixel (440, 340) and its
            // right end at (640, 340). Both grips start on that same spot, so their position can't
            // tell them apart.
            EXPECT_EQ(g->Left, 640 - 2);
            EXPECT_EQ(g->Top, 340 - 2);
        }
    EXPECT_EQ(arcs, 2);
}

// ---- selection frame ----

TEST_F(SurfaceTest, RubberBandAroundOneObjectSelectsItAlone) {
    TkdRect& inside = Add<TkdRect>(20, 20, 40, 30);
    TkdRect& outside = Add<TkdRect>(60, 20, 68, 30);
    // The band covers pixels 100 to 500 each way. The first rectangle (240 to 440) lies within it,
    // the second starts at 640. With a single hit the frame is dropped and the object is selected
    // directly.
    Drag(100, 100, 500, 500);
    EXPECT_EQ(Sheet.Mark(), nullptr);
    EXPECT_TRUE(inside.Selected);
    EXPECT_FALSE(outside.Selected);
}

TEST_F(SurfaceTest, RubberBandAroundTwoObjectsMakesAGroup) {
    TkdRect& a = Add<TkdRect>(20, 20, 40, 30);
    TkdRect& b = Add<TkdRect>(45, 25, 50, 35);
    TkdRect& cut = Add<TkdRect>(55, 20, 68, 30); // cut by the band's edge
    Drag(600, 500, 100, 100);                    // drawn from bottom-right to top-left
    ASSERT_NE(Sheet.Mark(), nullptr);
    TkdMark& mark = *Sheet.Mark();
    // Members are listed in the order the objects were added, which the next checks rely on. The
    // third rectangle spans pixels 590 to 720 and so crosses the band's right edge at 600; partial
    // cover doesn't count.
    ASSERT_EQ(mark.Members.size(), 2u);
    EXPECT_EQ(mark.Members[0], &a);
    EXPECT_EQ(mark.Members[1], &b);
    EXPECT_FALSE(cut.Selected);
    EXPECT_TRUE(mark.PenClear);
    // The frame shrinks from the drawn band to the box around its members: 240 to 540 across and
    // 240 to 390 down.
    EXPECT_EQ(mark.Left, 240);
    EXPECT_EQ(mark.Top, 240);
    EXPECT_EQ(mark.Width, 300);
    EXPECT_EQ(mark.Height, 150);
    EXPECT_TRUE(GripOf(&mark, 3)->Visible);
}

TEST_F(SurfaceTest, ContainsCountsTouchingEdgesAsInside) {
    // A frame of its own, not the sheet's: it covers 100 to 300 across and 100 to 200 down.
    TkdMark mark(&Sheet, 100, 100);
    mark.Width = 200;
    mark.Height = 100;
    const struct {
        // Height comes before width here, as in the parameters of Contains. The last two cases
        // each reach one pixel too far: 250 + 51 = 301 past the right edge, and 150 + 51 = 201
        // past the bottom.
        int l, t, h, w;
        bool inside;
    } cases[] = {{100, 100, 100, 200, true}, {150, 150, 10, 10, true},  {99, 100, 10, 10, false},
                 {100, 99, 10, 10, false},   {250, 150, 10, 51, false}, {250, 150, 51, 10, false}};
    for (const auto& c : cases)
        EXPECT_EQ(mark.Contains(c.l, c.t, c.h, c.w), c.inside) << c.l << "," << c.t;
}

TEST_F(SurfaceTest, GroupEdgeStopsShortOfTheOppositeEdge) {
    TkdRect& a = Add<TkdRect>(10, 10, 30, 20);
    TkdRect& b = Add<TkdRect>(40, 10, 60, 20);
    Sheet.SelectAll();
    TkdMark& mark = *Sheet.Mark();
    ASSERT_EQ(mark.Members.size(), 2u);
    // The request puts the right edge at 0 mm, left of the left edge at 10. The group is held at a
    // width of 0.1 mm instead, since a width of zero could not be scaled up again and a negative
    // one would mirror the members.
    mark.SetRightMm(mark.GetRightMm() - 60);
    EXPECT_NEAR(static_cast<double>(mark.GetLeftMm()), 10, Eps);
    EXPECT_NEAR(static_cast<double>(mark.GetRightMm()), 10.1, 1e-9);
    // The width falls from 50 to 0.1 mm, a factor of 0.002. Distances from the left edge shrink
    // alike: 20 mm to 0.04 and 30 mm to 0.06.
    EXPECT_NEAR(static_cast<double>(a.GetRightMm()), 10.04, 1e-9);
    EXPECT_NEAR(static_cast<double>(b.GetLeftMm()), 10.06, 1e-9);
    // Growing again scales the members about the left edge.
    mark.SetRightMm(60);
    // Going back multiplies by 500, and rounding errors with it, which is why the tolerance is
    // wider than above.
    EXPECT_NEAR(static_cast<double>(a.GetRightMm()), 30, 1e-6);
    EXPECT_NEAR(static_cast<double>(b.GetLeftMm()), 40, 1e-6);
}

TEST_F(SurfaceTest, ArrowKeysNudgeTheGroupAndTheFrameDragsItsMembers) {
    TkdRect& a = Add<TkdRect>(10, 10, 30, 20);
    TkdRect& b = Add<TkdRect>(40, 10, 60, 20);
    Sheet.SelectAll();
    uint16_t key = VK_RIGHT;
    // One keystroke moves the whole group by 0.2 mm, so each member is checked on a different
    // edge.
    Sheet.SheetKeyDown(key, 0);
    key = VK_UP;
    Sheet.SheetKeyDown(key, 0);
    EXPECT_NEAR(static_cast<double>(a.GetLeftMm()), 10.2, 1e-9);
    EXPECT_NEAR(static_cast<double>(b.GetRightMm()), 60.2, 1e-9);
    EXPECT_NEAR(static_cast<double>(a.GetTopMm()), 9.8, 1e-9);
    EXPECT_NEAR(static_cast<double>(b.GetBottomMm() - b.GetTopMm()), 10, 1e-9);
    // Drag the frame by 50 pixels: the grabbed point follows the mouse.
    TkdMark& mark = *Sheet.Mark();
    // The grab point is 20 pixels right of and 5 pixels below the frame's corner, inside the
    // frame. This offset has to be kept during the drag, or the group would jump its corner to the
    // pointer.
    const int gx = mark.Left + 20, gy = mark.Top + 5;
    Press(gx, gy);
    MoveTo(gx + 50, gy);
    MoveTo(gx + 50, gy + 30);
    Release(gx + 50, gy + 30);
    // 50 pixels are 5 mm and 30 pixels 3 mm, added to the nudged position: 10.2 + 5 and 9.8 + 3.
    EXPECT_NEAR(static_cast<double>(a.GetLeftMm()), 15.2, 1e-6);
    EXPECT_NEAR(static_cast<double>(a.GetTopMm()), 12.8, 1e-6);
    EXPECT_FALSE(a.Moving);
    EXPECT_EQ(Sheet.AutoRangeCount(), 0);
}

TEST_F(SurfaceTest, CopyPasteOffsetsAndCutKeepsTheCopies) {
    Add<TkdRect>(10, 10, 30, 20);
    Add<TKdLinie>(40, 10, 60, 20);
    Sheet.SelectAll();
    Sheet.CopySelection();
    ASSERT_NE(Sheet.ClipboardMark(), nullptr);
    EXPECT_EQ(Sheet.Objects().size(), 4u); // two hidden, disabled clipboard copies
    // When the first argument is false, the two coordinates are unused and the copies are placed
    // by a fixed offset.
    Sheet.PasteSelection(false, 0, 0);
    ASSERT_NE(Sheet.Mark(), nullptr);
    ASSERT_EQ(Sheet.Mark()->Members.size(), 2u);
    // 10 pixels right of and below the originals.
    EXPECT_NEAR(static_cast<double>(Sheet.Mark()->Members[0]->GetLeftMm()), 11, 1e-9);
    EXPECT_NEAR(static_cast<double>(Sheet.Mark()->Members[1]->GetTopMm()), 11, 1e-9);
    EXPECT_TRUE(Sheet.Mark()->Members[0]->Visible);
    // A paste at a point puts the group's top-left corner there.
    Sheet.PasteSelection(true, 440, 340);
    // Sheet pixel (440, 340) is (400, 300) pixels from the outline's corner, so (40, 30) mm.
    EXPECT_NEAR(static_cast<double>(Sheet.Mark()->GetLeftMm()), 40, 1e-9);
    EXPECT_NEAR(static_cast<double>(Sheet.Mark()->GetTopMm()), 30, 1e-9);
    // Cut: the originals go, the clipboard keeps copies of every member.
    const size_t before = Sheet.Objects().size();
    // Two originals, two clipboard copies and two pastes of two objects each make eight objects.
    // The cut acts on the last pasted pair, which is still selected, and leaves six.
    Sheet.CutSelection();
    EXPECT_EQ(Sheet.Mark(), nullptr);
    EXPECT_EQ(Sheet.ClipboardMark()->Members.size(), 2u);
    // The two cut originals are gone; the clipboard's old copies were replaced by new ones.
    EXPECT_EQ(Sheet.Objects().size(), before - 2);
    Sheet.PasteSelection(false, 0, 0);
    EXPECT_EQ(Sheet.Mark()->Members.size(), 2u);
}

TEST_F(SurfaceTest, CutAndPasteKeepSymbolsWithTheirParts) {
    auto* symbol = static_cast<TKdSymbol*>(Sheet.AddObject(std::make_unique<TKdSymbol>(&Sheet)));
    for (int i = 0; i < 2; ++i) {
        // The parts span 10 to 15 mm and 20 to 25 mm. The link has to be made in both directions:
        // the part knows its symbol, and the symbol lists the part without owning it, as the sheet
        // does.
        TkdRect& part = Add<TkdRect>(10 + 10 * i, 10, 15 + 10 * i, 20);
        part.SymbolMember = true;
        part.OwnerSymbol = symbol;
        symbol->Members.push_back(&part);
    }
    // Has to follow the loop, because the symbol takes its box from its parts: 10 to 25 mm.
    symbol->RecalcPixels();
    Add<TKdLinie>(40, 10, 60, 20);
    Sheet.SelectAll();
    ASSERT_EQ(Sheet.Mark()->Members.size(), 2u); // the symbol and the line, not the parts
    Sheet.CutSelection();
    Sheet.PasteSelection(false, 0, 0);
    ASSERT_NE(Sheet.Mark(), nullptr);
    TKdSymbol* pasted = nullptr;
    for (TKdShape* m : Sheet.Mark()->Members)
        if (auto* s = dynamic_cast<TKdSymbol*>(m)) pasted = s;
    ASSERT_NE(pasted, nullptr);
    // The pasted symbol needs parts of its own. They were hidden while on the clipboard, so the
    // paste must make them visible along with the symbol.
    ASSERT_EQ(pasted->Members.size(), 2u);
    EXPECT_TRUE(pasted->Members[0]->Visible);
    EXPECT_NEAR(static_cast<double>(pasted->GetLeftMm()), 11, 1e-9);
    // The box of 10 to 25 mm arrives shifted by 10 pixels, that is 1 mm.
    EXPECT_NEAR(static_cast<double>(pasted->GetRightMm()), 26, 1e-9);
}

// ---- z-order ----

TEST_F(SurfaceTest, OneStepBackAndForward) {
    TkdRect& a = Add<TkdRect>(1, 1, 2, 2);
    TkdRect& b = Add<TkdRect>(3, 3, 4, 4);
    TkdRect& c = Add<TkdRect>(5, 5, 6, 6);
    // Lists the objects from the lowest to the topmost, as the sheet's list is ordered. Comparing
    // addresses works because reordering moves the owning pointers and not the objects.
    auto order = [this] {
        std::vector<TLabelObject*> o;
        for (const auto& p : Sheet.Objects())
            o.push_back(p.get());
        return o;
    };
    c.SetSelected(true);
    Sheet.SendSelectionBackOne();
    EXPECT_EQ(order(), (std::vector<TLabelObject*>{&a, &c, &b}));
    Sheet.SendSelectionToBack();
    EXPECT_EQ(order(), (std::vector<TLabelObject*>{&c, &a, &b}));
    Sheet.SendSelectionBackOne(); // already lowest
    EXPECT_EQ(order(), (std::vector<TLabelObject*>{&c, &a, &b}));
    Sheet.BringSelectionForwardOne();
    EXPECT_EQ(order(), (std::vector<TLabelObject*>{&a, &c, &b}));
    Sheet.BringSelectionToFront();
    Sheet.BringSelectionForwardOne(); // already topmost
    EXPECT_EQ(order(), (std::vector<TLabelObject*>{&a, &b, &c}));
    // Symbol parts are skipped as neighbours.
    b.SymbolMember = true;
    // The selected object stands on top of a and b. As b is now part of a symbol, it doesn't count
    // as a step, and c goes below a, the next object that does.
    Sheet.SendSelectionBackOne();
    EXPECT_EQ(order(), (std::vector<TLabelObject*>{&c, &a, &b}));
}

// ---- rotation knob ----

TEST_F(SurfaceTest, KnobStartsBesideTheObjectAndInsideTheSheet) {
    // Centre 30 pixels from the sheet's right edge (800): the knob goes 70 pixels left of it.
    TkdRect& nearEdge = Add<TkdRect>(72, 20, 74, 30);
    nearEdge.SetSelected(true);
    ASSERT_TRUE(Sheet.StartRotation());
    // From pixel 760 to 780 the rectangle is 21 pixels wide, so the integer half is 10 and the
    // centre 770. A knob to the right of it would stand beyond the sheet's edge at 800.
    const int cx = nearEdge.Left + nearEdge.Width / 2;
    ASSERT_EQ(cx, 770);
    EXPECT_EQ(Sheet.Rotation()->Knob.Left, cx - 70);
    EXPECT_EQ(Sheet.Rotation()->Knob.Top, nearEdge.Top + nearEdge.Height / 2 - 70);
    // The handles are hidden while the knob is up and come back only with FreeRotation.
    EXPECT_FALSE(GripOf(&nearEdge, 1)->Visible);
    EXPECT_FALSE(Sheet.StartRotation()); // one overlay at a time
    Sheet.FreeRotation();
    EXPECT_TRUE(GripOf(&nearEdge, 1)->Visible);
    EXPECT_EQ(Sheet.AutoRangeCount(), 0);
}

TEST_F(SurfaceTest, KnobStepsTurnTheObjectByTheAngleTheyMove) {
    TTurnRecorder& target = Add<TTurnRecorder>(20, 20, 40, 30);
    target.SetSelected(true);
    ASSERT_TRUE(Sheet.StartRotation());
    TkdDrehung& rot = *Sheet.Rotation();
    // The knob's angles are measured around this point, with y growing downwards.
    const int cx = target.Left + target.Width / 2, cy = target.Top + target.Height / 2;
    rot.RotateDragOver(true, cx + 100, cy); // straight right
    // The first position may itself turn the object from wherever the knob started. Clearing the
    // list leaves only the step under test.
    target.Turns.clear();
    rot.RotateDragOver(true, cx, cy + 100); // straight below: clockwise on the screen
    ASSERT_EQ(target.Turns.size(), 1u);
    EXPECT_NEAR(static_cast<double>(target.Turns[0]), static_cast<double>(Pi / 2), 1e-9);
    // From just below 2 pi to just above 0: close to -2 pi.
    rot.RotateDragOver(true, cx + 100, cy - 1);
    target.Turns.clear();
    rot.RotateDragOver(true, cx + 100, cy + 1);
    ASSERT_EQ(target.Turns.size(), 1u);
    // The knob stands about 0.01 before the full circle and then 0.01 after it. The plain
    // difference is 0.02 - 2 pi and is passed on without being reduced to the short way round,
    // which the tolerance of 0.03 allows for.
    EXPECT_NEAR(static_cast<double>(target.Turns[0]), static_cast<double>(-2 * Pi), 0.03);
    // On the centre nothing turns, neither then nor in the next step.
    target.Turns.clear();
    rot.RotateDragOver(true, cx, cy);
    // The centre has no direction, so the step before left no angle to compare with. This step
    // only sets a new starting angle of 135 degrees, and the next one, further out on the same
    // ray, gives a difference of zero.
    rot.RotateDragOver(true, cx - 50, cy + 50);
    EXPECT_TRUE(target.Turns.empty());
    // The same angle again turns nothing.
    rot.RotateDragOver(true, cx - 100, cy + 100);
    EXPECT_TRUE(target.Turns.empty());
}

TEST_F(SurfaceTest, KnobDraggedWithTheMouseAndAClickBesideEndsTheMode) {
    TTurnRecorder& target = Add<TTurnRecorder>(20, 20, 40, 30);
    target.SetSelected(true);
    ASSERT_TRUE(Sheet.StartRotation());
    // A copy, since the overlay's own knob moves during the drag while the positions below must
    // count from the start.
    const TKnob knob = Sheet.Rotation()->Knob;
    Press(knob.Left + 3, knob.Top + 3);
    MoveTo(knob.Left + 3, knob.Top + 40);
    Release(knob.Left + 3, knob.Top + 40);
    EXPECT_FALSE(target.Turns.empty());
    // Letting go of the knob doesn't end the mode, so the operator can turn again. The press at
    // (10, 590) misses both knob and object and does end it.
    ASSERT_NE(Sheet.Rotation(), nullptr);
    Press(10, 590);
    Release(10, 590);
    EXPECT_EQ(Sheet.Rotation(), nullptr);
}

// ---- property dialog and bar ----

namespace {

class PropertyTest : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        SavedFonts = PropertyFontListHook;
        // Two fixed names, deliberately out of order, make the font lists independent of the fonts
        // on the machine and let a test see that they are sorted.
        PropertyFontListHook = [] { return std::vector<std::string>{"Courier New", "Arial"}; };
        Dialog = std::make_unique<TEigenschaften>();
        Bar = std::make_unique<TEigenschaftsleiste>(&Form, &Sheet, Dialog.get());
        ShowSheetPropertyState(Sheet);
        ShowSheetDefaults(Sheet);
    }
    void TearDown() override {
        // The bar was given a plain pointer to the dialog, so it has to go first. The form and
        // sheet it also uses belong to the base class and outlive it.
        Bar.reset();
        Dialog.reset();
        PropertyFontListHook = SavedFonts;
    }
    std::vector<std::string> (*SavedFonts)() = nullptr;
    std::unique_ptr<TEigenschaften> Dialog;
    std::unique_ptr<TEigenschaftsleiste> Bar;
};

double Value(const TEdit& e) {
    return static_cast<double>(EditValue(e));
}

} // namespace

TEST_F(PropertyTest, PercentOfZeroInTheDialogMeansHundred) {
    TkdRect& rect = Add<TkdRect>(10, 10, 50, 30);
    rect.SetSelected(true);
    ASSERT_EQ(Dialog->SubjectShape, &rect);
    // Half of 40 mm is 20, which puts the centre at 10 + 20 / 2 = 20. The bar shows the same
    // values because the two windows keep their fields in step.
    Dialog->eBreiteProz.SetText("50");
    EXPECT_DOUBLE_EQ(Value(Dialog->ebreite), 20);
    EXPECT_DOUBLE_EQ(Value(Dialog->eMPx), 20);
    EXPECT_DOUBLE_EQ(Value(Bar->ebreite), 20);
    Dialog->eBreiteProz.SetText("0");
    EXPECT_DOUBLE_EQ(Value(Dialog->eBreiteProz), 100);
    // The percentage refers to the object's own width of 40 mm, not to the 20 mm last shown, so
    // 100 brings back the full width.
    EXPECT_DOUBLE_EQ(Value(Dialog->ebreite), 40);
    // The centre moves x and keeps the width.
    Dialog->eMPx.SetText("40");
    // The left edge is worked out from the centre and half the width: 40 - 40 / 2 = 20.
    EXPECT_DOUBLE_EQ(Value(Dialog->eLinks), 20);
    EXPECT_DOUBLE_EQ(Value(Dialog->ebreite), 40);
    EXPECT_DOUBLE_EQ(Value(Bar->eLinks), 20);
}

TEST_F(PropertyTest, BarPercentScalesTheWidthAndZuweisenApplies) {
    TkdRect& rect = Add<TkdRect>(10, 10, 50, 30);
    rect.SetSelected(true);
    Bar->eBreiteProz.SetText("50");
    EXPECT_DOUBLE_EQ(Value(Bar->ebreite), 20);
    EXPECT_DOUBLE_EQ(Value(Dialog->ebreite), 20);
    // Editing a field is what enables the button; applying the values disables it again.
    ASSERT_TRUE(Bar->btnZuweisen.Enabled());
    Bar->btnZuweisen.Click();
    EXPECT_NEAR(static_cast<double>(rect.GetRightMm() - rect.GetLeftMm()), 20, 1e-9);
    EXPECT_FALSE(Bar->btnZuweisen.Enabled());
}

TEST_F(PropertyTest, ZeroHeightAppliesToALineOnly) {
    TkdRect& rect = Add<TkdRect>(10, 10, 50, 30);
    rect.SetSelected(true);
    // A rectangle can't have zero height, so all three ways of applying it are blocked. A
    // horizontal line does have zero height, so for the line the same entry is allowed.
    Dialog->eHoehe.SetText("0");
    EXPECT_FALSE(Dialog->btnOK.Enabled());
    EXPECT_FALSE(Dialog->btnZuweisen.Enabled());
    EXPECT_FALSE(Bar->btnZuweisen.Enabled());
    TKdLinie& line = Add<TKdLinie>(10, 40, 50, 45);
    line.SetSelected(true);
    Dialog->eHoehe.SetText("0");
    EXPECT_TRUE(Dialog->btnOK.Enabled());
    EXPECT_TRUE(Bar->btnZuweisen.Enabled());
}

TEST_F(PropertyTest, CoilSpecialBoxTurnsItsAngleByHalfATurn) {
    TKdSpule& coil = Add<TKdSpule>(10, 10, 30, 40);
    coil.CoilAngleV = 90;
    coil.SetSelected(true);
    // The caption changes with the kind of object selected; for a coil the box reverses its
    // direction.
    EXPECT_EQ(Bar->checkSpezial.Caption(), "andere Richtung");
    EXPECT_DOUBLE_EQ(Value(Dialog->eSpezial3), 90);
    Bar->checkSpezial.SetChecked(true);
    EXPECT_DOUBLE_EQ(Value(Dialog->eSpezial3), 270);
    Bar->checkSpezial.SetChecked(false);
    EXPECT_DOUBLE_EQ(Value(Dialog->eSpezial3), 90);
    // In the dialog itself: twice gives the angle back.
    Dialog->checkSpezial.SetChecked(true);
    Dialog->checkSpezial.SetChecked(false);
    EXPECT_DOUBLE_EQ(Value(Dialog->eSpezial3), 90);
    Bar->btnZuweisen.SetEnabled(true);
    Bar->checkSpezial.SetChecked(true);
    // The box in the bar edits the angle field of the dialog, and this click writes it to the
    // coil: 90 + 180 = 270.
    Bar->btnZuweisen.Click();
    EXPECT_DOUBLE_EQ(static_cast<double>(coil.CoilAngleV), 270);
}

TEST_F(PropertyTest, NothingSelectedZuweisenStoresTheSheetDefaults) {
    // The defaults a new sheet starts with.
    EXPECT_EQ(Sheet.DefaultFontName, "Arial");
    EXPECT_EQ(Sheet.DefaultFontStyle, 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(Sheet.DefaultFontSize), 4.0);
    EXPECT_EQ(Sheet.DefaultBrushStyle, 1);
    EXPECT_EQ(Sheet.DefaultPenStyle, 0);
    EXPECT_EQ(Sheet.DefaultPenMode, 4);
    EXPECT_DOUBLE_EQ(static_cast<double>(Sheet.DefaultPenWidth), 0.1);
    EXPECT_FALSE(Sheet.SnapToGrid);
    // Shown in the bar: width disabled, the label's size, "Fett".
    EXPECT_FALSE(Bar->ebreite.Enabled());
    EXPECT_TRUE(Bar->eLinie.Enabled());
    EXPECT_DOUBLE_EQ(Value(Bar->ebreite), 70);
    EXPECT_EQ(Bar->eSchrifttyp.ItemIndex(), 1);
    EXPECT_EQ(Dialog->eSchriftBox.Text(), "Arial");
    EXPECT_TRUE(Bar->checkTransparent.Checked());

    Bar->eLinie.SetText("0.3");
    // List position and pen style number don't match throughout: entry 4 is stored as style 5,
    // though entry 1 is style 1 in the group test below.
    Bar->eStyle.SetItemIndex(4);
    Bar->checkTransparent.SetChecked(false);
    Bar->eSchriftbox.SetItemIndex(1); // sorted: "Arial", "Courier New"
    // Setting the index from code doesn't raise the change event, so the handler is run by hand.
    Bar->eSchriftboxChange(&Bar->eSchriftbox);
    Dialog->eSchrifttyp.SetItemIndex(2);
    Dialog->eSGroesse.SetText("6");
    // The bar's button applies the dialog's fields as well: font style and size were entered only
    // there.
    Bar->btnZuweisen.Click();
    EXPECT_DOUBLE_EQ(static_cast<double>(Sheet.DefaultPenWidth), 0.3);
    EXPECT_EQ(Sheet.DefaultPenStyle, 5);
    EXPECT_EQ(Sheet.DefaultBrushStyle, 0);
    EXPECT_EQ(Sheet.DefaultFontName, "Courier New");
    EXPECT_EQ(Sheet.DefaultFontStyle, 2);
    EXPECT_DOUBLE_EQ(static_cast<double>(Sheet.DefaultFontSize), 6);
}

TEST_F(PropertyTest, GroupShowsItsBoxAndAppliesOnlyChangedValues) {
    TkdRect& a = Add<TkdRect>(10, 10, 30, 20);
    TkdRect& b = Add<TkdRect>(40, 10, 60, 20);
    a.PenWidth = 0.2L;
    b.PenWidth = 0.4L;
    Sheet.SelectAll();
    // A group is held in SubjectFrame, while a single object is held in SubjectShape.
    ASSERT_EQ(Dialog->SubjectFrame, Sheet.Mark());
    EXPECT_DOUBLE_EQ(Value(Bar->eLinks), 10);
    EXPECT_DOUBLE_EQ(Value(Bar->ebreite), 50);
    EXPECT_EQ(Bar->eStyle.ItemIndex(), 4);
    EXPECT_FALSE(Bar->ewinkel.Enabled());
    // The group's box starts at 10 mm, so this moves it by 10 mm. Its width of 50 stays, and the
    // right edge goes from 60 to 70.
    Bar->eLinks.SetText("20");
    Bar->eStyle.SetItemIndex(1);
    // For a group the change handler matters: it marks the style as changed, and unmarked values
    // are left out when the group is updated.
    Bar->eStyleChange(&Bar->eStyle); // as the operator's choice runs it
    Bar->btnZuweisen.Click();
    EXPECT_NEAR(static_cast<double>(a.GetLeftMm()), 20, 1e-9);
    EXPECT_NEAR(static_cast<double>(b.GetRightMm()), 70, 1e-9);
    EXPECT_EQ(a.PenStyle, 1);
    EXPECT_EQ(b.PenStyle, 1);
    // The pen width was not changed, so each keeps its own.
    EXPECT_DOUBLE_EQ(static_cast<double>(a.PenWidth), 0.2);
    EXPECT_DOUBLE_EQ(static_cast<double>(b.PenWidth), 0.4);
}

// ---- painting ----

TEST_F(SurfaceTest, SheetPaintsOutlineGridObjectsAndHandles) {
    Sheet.ScreenPpiX = Sheet.ScreenPpiY = 96;
    Sheet.LabelOutline.WidthMm = 89;
    Sheet.LabelOutline.HeightMm = 36;
    // WidthPx and HeightPx depend on resolution and millimetre size, so the bounds are set only
    // after both.
    Sheet.LabelOutline.SetBounds(40, 40, Sheet.LabelOutline.WidthPx(), Sheet.LabelOutline.HeightPx());
    Sheet.LabelOutline.SetGitter(true);
    TkdRect& rect = Add<TkdRect>(40, 10, 60, 20);
    rect.BrushStyle = 0;
    rect.BrushColor = clYellow;
    rect.SetSelected(true);
    // grab() renders the widget into a pixmap even though the window was never shown.
    const QImage shot = Sheet.Handle()->grab().toImage();
    // The picture is saved only if the environment variable names a directory; the checks don't
    // depend on it.
    if (const char* dir = std::getenv("QV_SHOTS")) shot.save(QString(dir) + "/sheet.png");
    auto at = [&shot](int x, int y) {
        const QColor c = shot.pixelColor(x, y);
        return RGB(c.red(), c.green(), c.blue());
    };
    EXPECT_EQ(at(40 + 38, 40 + 38), clBlue);  // the first grid dot
    EXPECT_EQ(at(40 + 37, 40 + 38), clWhite); // beside it the outline
    // The rectangle is about 76 x 38 pixels. This point lies inside it, clear of the outline and 8
    // pixels left of the centre, where the cross handle would hide the fill.
    EXPECT_EQ(at(rect.Left + 30, rect.Top + 20), clYellow);
    TKdGrip* corner = GripOf(&rect, 3);
    EXPECT_EQ(at(corner->Left + 3, corner->Top + 3), clBlack);
}

TEST_F(PropertyTest, BarControlsDoNotOverlapInEitherArrangement) {
    Bar->SetBounds(0, 0, 1000, 56);
    for (int width : {1000, 650}) {
        Bar->ArrangeForWidth(width);
        std::vector<TControl*> shown;
        // The list type is written out because the controls have different classes and their
        // pointers share no type the compiler could deduce.
        for (TControl* c : std::initializer_list<TControl*>{
                 &Bar->eLinks,         &Bar->eOben,          &Bar->ebreite,          &Bar->eHoehe,
                 &Bar->eBreiteProz,    &Bar->eHoeheProz,     &Bar->ewinkel,          &Bar->btnWinkel,
                 &Bar->eLinie,         &Bar->btnFarbeUmriss, &Bar->panelFarbeUmriss, &Bar->btnFarbeVoll,
                 &Bar->PanelFarbeVoll, &Bar->eStyle,         &Bar->checkTransparent, &Bar->eSchriftbox,
                 &Bar->eSchrifttyp,    &Bar->lSGroesse,      &Bar->eSGroesse,        &Bar->checkSpezial,
                 &Bar->btnZuweisen,    &Bar->btnWeitere,     &Bar->btnOptionen})
            if (c->Visible()) shown.push_back(c);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const TControl& a = *shown[i];
                const TControl& b = *shown[j];
                // Two boxes are apart if one ends before the other begins, across or down. Left +
                // Width is the first pixel beyond a control, so controls that merely touch pass.
                const bool apart = a.Left() + a.Width() <= b.Left() || b.Left() + b.Width() <= a.Left() ||
                                   a.Top() + a.Height() <= b.Top() || b.Top() + b.Height() <= a.Top();
                EXPECT_TRUE(apart) << width << ": " << i << " and " << j;
            }
        // At 650 pixels both controls are dropped to make room. Hidden controls were left out of
        // the comparison above, since their bounds take no space on screen.
        EXPECT_EQ(Bar->checkSpezial.Visible(), width >= 800);
        EXPECT_EQ(Bar->eSchrifttyp.Visible(), width >= 700);
    }
    if (const char* dir = std::getenv("QV_SHOTS")) {
        // The loop ended with the narrow arrangement, so the wide one is restored for the picture.
        Bar->ArrangeForWidth(1000);
        Bar->Handle()->grab().toImage().save(QString(dir) + "/bar.png");
        Dialog->Handle()->grab().toImage().save(QString(dir) + "/dialog1.png");
        // A picture shows only the active page, so the dialog needs a second one after the switch.
        Dialog->Seiten.SetActivePage(&Dialog->tsErweitert);
        Dialog->Handle()->grab().toImage().save(QString(dir) + "/dialog2.png");
    }
}
