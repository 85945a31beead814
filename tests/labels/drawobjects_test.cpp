// The box-shaped drawing objects and the rectangle: their geometry rules, their stream parts read
// back through the registered classes, and damaged parts refused.
#include "label_test_objects.h"

#include "labels/kdboxshapes.h"
#include "labels/kdhlinie.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrect.h"
#include "labels/labelobjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;
// The base part of TKdShape without conditions and with an empty object name.
constexpr int32_t EmptyBasePart = 8 + 4 + 4 + 1 + 8 + 1 + 4 * 8 + 4 + 4 + 4 + 1 + 1;

// Stores objects into byte buffers and reads them back through the class table, without a label
// file. The classes are registered for each test, since Load finds the factory by the tag in the
// first byte.
class DrawObjectTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDrawingObjectClasses(); }

    // The object's stream; its length is the stream length.
    static std::vector<uint8_t> Store(TLabelObject& object) {
        // Stream positions count from 1, so an empty stream stands at 1 and the length is the
        // position minus 1. The first pass runs without a buffer and only measures.
        int32_t measured = 1;
        object.WriteToStream(nullptr, measured, true);
        std::vector<uint8_t> buffer(LabelStreamMax, 0);
        int32_t pos = 1;
        EXPECT_TRUE(object.WriteToStream(buffer.data(), pos, false));
        // Measuring and writing must agree, or a buffer sized by the first pass would not fit the
        // second.
        EXPECT_EQ(pos, measured);
        buffer.resize(static_cast<std::size_t>(pos - 1));
        return buffer;
    }
    // The object of the stream's tag, read through the loader's class table; nullptr when the part
    // was refused.
    std::unique_ptr<TLabelObject> Load(const std::vector<uint8_t>& stream) {
        // The chunk has full size and zeros after the stream. A part cut short can thus be refused
        // only because of the length handed over, not because the memory ends there. The stream
        // must not be longer than LabelStreamMax.
        std::vector<uint8_t> chunk(LabelStreamMax, 0);
        std::copy(stream.begin(), stream.end(), chunk.begin());
        TLabelObjectFactory factory = LabelObjectClass(static_cast<char>(chunk[0]));
        if (factory == nullptr) return nullptr;
        std::unique_ptr<TLabelObject> object = factory(&Container);
        // The tag at position 1 has already been used to choose the class, so the object reads
        // from position 2.
        int32_t pos = 2;
        if (!object->ReadFromStream(chunk.data(), pos, static_cast<int32_t>(stream.size()))) return nullptr;
        // A part that was read whole leaves the position one past its last byte. This also catches
        // a reader that succeeds but consumes too little.
        EXPECT_EQ(pos, static_cast<int32_t>(stream.size()) + 1);
        return object;
    }
    // Returns nullptr on the wrong class after reporting it. The check cannot be a fatal one,
    // because gtest's ASSERT macros need a function returning void.
    template <class T> T* As(const std::unique_ptr<TLabelObject>& object) {
        T* typed = dynamic_cast<T*>(object.get());
        EXPECT_NE(typed, nullptr);
        return typed;
    }

    // The scale is 4 pixels per millimetre; the pixel values in the tests rest on it. Loaded
    // objects are created with a pointer to this container.
    TTestContainer Container{TLabelContainerKind::Other, 4};
};

// The corners run clockwise from the top left, with y growing downward.
void SetCorners(TkdRect& rect, long double l, long double t, long double r, long double b) {
    rect.Corners[0] = {l, t};
    rect.Corners[1] = {r, t};
    rect.Corners[2] = {r, b};
    rect.Corners[3] = {l, b};
}

void ExpectCorner(const TMmPoint& p, long double x, long double y) {
    EXPECT_NEAR(static_cast<double>(p.X), static_cast<double>(x), 1e-9);
    EXPECT_NEAR(static_cast<double>(p.Y), static_cast<double>(y), 1e-9);
}

} // namespace

TEST_F(DrawObjectTest, StreamPartSizesBeforeTheBasePart) {
    TkdRect rect(&Container);
    TkdCircle ellipse(&Container);
    TKdLinie line(&Container);
    TkdKKreuz cross(&Container);
    TKdSpule coil(&Container);
    // The own size counts from the tag through the own version. For the rectangle that is 1 for
    // the tag, 2 for the flags, 64 for four corners in doubles, 8 for the radius and 4 for the
    // version, 79 together.
    const struct {
        TLabelObject* object;
        char tag;
        int32_t own;
    } cases[] = {{&rect, 'R', 79}, {&ellipse, 'C', 22}, {&line, 'L', 6}, {&cross, 'Z', 21}, {&coil, 'S', 29}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> stream = Store(*c.object);
        EXPECT_EQ(stream[0], static_cast<uint8_t>(c.tag));
        // EmptyBasePart adds up to 72 bytes, so the rectangle's stream has 79 + 72 = 151.
        EXPECT_EQ(static_cast<int32_t>(stream.size()), c.own + EmptyBasePart) << c.tag;
        // The own version just before the base part.
        int32_t version = 0;
        // For the rectangle this reads from offset 75. The bytes are copied because the number
        // need not be aligned there.
        std::memcpy(&version, stream.data() + c.own - 4, 4);
        EXPECT_EQ(version, 7) << c.tag;
    }
}

TEST_F(DrawObjectTest, RectangleRoundTripKeepsCornersFlagsAndRadius) {
    TkdRect rect(&Container);
    SetCorners(rect, 10, 5, 50, 25);
    rect.Rotated = true;
    rect.Skewed = true;
    rect.CornerRadius = 3.5;
    rect.PenWidth = 0.5;
    rect.PenColor = clRed;
    rect.ObjectName = "Rahmen";
    const std::vector<uint8_t> stream = Store(rect);
    // A set flag is written as 0xFF and not as 1.
    EXPECT_EQ(stream[1], 0xFF);
    EXPECT_EQ(stream[2], 0xFF);
    double p1x = 0;
    // The first corner follows the tag and the two flag bytes, hence offset 3. Coordinates are
    // stored as doubles although the objects calculate in long double.
    std::memcpy(&p1x, stream.data() + 3, 8);
    EXPECT_EQ(p1x, 10.0);
    auto loaded = Load(stream);
    ASSERT_NE(loaded, nullptr);
    TkdRect* back = As<TkdRect>(loaded);
    EXPECT_TRUE(back->Rotated);
    EXPECT_TRUE(back->Skewed);
    ExpectCorner(back->Corners[0], 10, 5);
    ExpectCorner(back->Corners[2], 50, 25);
    // 3.5 has an exact value as a double, so it survives the stream unchanged and can be compared
    // without a tolerance.
    EXPECT_EQ(back->CornerRadius, 3.5L);
    EXPECT_EQ(back->PenColor, clRed);
    EXPECT_EQ(back->ObjectName, "Rahmen");
    // Any non-zero flag byte reads as true.
    std::vector<uint8_t> odd = stream;
    odd[1] = 0x01;
    odd[2] = 0x00;
    auto oddRect = Load(odd);
    ASSERT_NE(oddRect, nullptr);
    EXPECT_TRUE(As<TkdRect>(oddRect)->Rotated);
    EXPECT_FALSE(As<TkdRect>(oddRect)->Skewed);
}

TEST_F(DrawObjectTest, BoxObjectsRoundTrip) {
    TkdCircle ellipse(&Container);
    ellipse.SetBoundsMm(2, 3, 42, 23);
    ellipse.ArcAngle1 = Pi / 6;
    ellipse.ArcAngle2 = Pi;
    ellipse.ArcOnly = true;
    auto e = Load(Store(ellipse));
    ASSERT_NE(e, nullptr);
    TkdCircle* eb = As<TkdCircle>(e);
    EXPECT_TRUE(eb->ArcOnly);
    // Pi / 6 loses its long double digits when stored as a double, hence the tolerance.
    EXPECT_NEAR(static_cast<double>(eb->ArcAngle1), static_cast<double>(Pi / 6), 1e-12);
    // The box is stored by extent: 42 - 2 = 40 wide and 23 - 3 = 20 high.
    EXPECT_NEAR(static_cast<double>(eb->BoxWidth), 40, 1e-9);
    EXPECT_NEAR(static_cast<double>(eb->BoxHeight), 20, 1e-9);
    EXPECT_NEAR(static_cast<double>(eb->BoxTop), 3, 1e-9);

    TKdLinie line(&Container);
    line.SetBoundsMm(1, 1, 11, 6);
    line.Rising = 1;
    auto l = Load(Store(line));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(As<TKdLinie>(l)->Rising, 1);
    EXPECT_NEAR(static_cast<double>(As<TKdLinie>(l)->GetRightMm()), 11, 1e-9);

    TkdKKreuz cross(&Container);
    cross.SetBoundsMm(0, 0, 5, 5);
    cross.CrossAngleH = 30;
    cross.CrossAngleV = 60;
    auto c = Load(Store(cross));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(As<TkdKKreuz>(c)->CrossAngleH, 30);
    EXPECT_EQ(As<TkdKKreuz>(c)->CrossAngleV, 60);

    TKdSpule coil(&Container);
    coil.SetBoundsMm(0, 0, 8, 30);
    // These values differ from a new coil's 4, 90 and 45, so the checks cannot pass on defaults
    // left in place.
    coil.Windings = 7;
    coil.CoilAngleH = 80;
    coil.CoilAngleV = 225;
    auto s = Load(Store(coil));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(As<TKdSpule>(s)->Windings, 7);
    EXPECT_EQ(As<TKdSpule>(s)->CoilAngleH, 80);
    EXPECT_EQ(As<TKdSpule>(s)->CoilAngleV, 225);
}

TEST_F(DrawObjectTest, TruncatedPartsAreRefused) {
    TkdRect rect(&Container);
    SetCorners(rect, 1, 1, 9, 9);
    TkdCircle ellipse(&Container);
    TKdLinie line(&Container);
    TkdKKreuz cross(&Container);
    TKdSpule coil(&Container);
    for (TLabelObject* object : std::vector<TLabelObject*>{&rect, &ellipse, &line, &cross, &coil}) {
        const std::vector<uint8_t> stream = Store(*object);
        // Every cut inside the part fails; only the whole part reads.
        for (std::size_t cut = 1; cut < stream.size(); ++cut) {
            // The tag is kept in each cut, so the factory is found and the refusal has to come
            // from ReadFromStream.
            std::vector<uint8_t> shorter(stream.begin(), stream.begin() + static_cast<long>(cut));
            EXPECT_EQ(Load(shorter), nullptr) << static_cast<char>(stream[0]) << " cut at " << cut;
        }
        // The uncut stream must load; otherwise the refusals above could have another cause than
        // the length.
        EXPECT_NE(Load(stream), nullptr);
    }
}

TEST_F(DrawObjectTest, NewRectangleSitsAtThePointer) {
    TkdRect rect(&Container);
    rect.PlaceAt(40, 20); // 10 mm, 5 mm at 4 px/mm
    for (const TMmPoint& p : rect.Corners) {
        // The corners may lie a tiny distance from the pointer position, because a new rectangle
        // gets a minimal extent. The two checks below need right and bottom strictly greater than
        // left and top.
        EXPECT_NEAR(static_cast<double>(p.X), 10, 2e-6);
        EXPECT_NEAR(static_cast<double>(p.Y), 5, 2e-6);
    }
    EXPECT_GT(rect.GetRightMm(), rect.GetLeftMm());
    EXPECT_GT(rect.GetBottomMm(), rect.GetTopMm());
}

TEST_F(DrawObjectTest, RectangleRotatesAboutItsCentre) {
    TkdRect rect(&Container);
    SetCorners(rect, 10, 10, 50, 30); // 40 x 20, centre (30, 20)
    // Relative to the centre a quarter turn takes (x, y) to (-y, x). Corner 0 lies at (-20, -10),
    // goes to (10, -20) and ends at (40, 0).
    rect.SetAngle(Pi / 2);
    // The rotation goes into the corners themselves and the angle returns to 0, so a second call
    // turns on from the present position.
    EXPECT_EQ(rect.Angle, 0);
    EXPECT_TRUE(rect.Rotated);
    EXPECT_NEAR(static_cast<double>(rect.GetRightMm() - rect.GetLeftMm()), 20, 1e-9);
    EXPECT_NEAR(static_cast<double>(rect.GetBottomMm() - rect.GetTopMm()), 40, 1e-9);
    EXPECT_NEAR(static_cast<double>((rect.GetLeftMm() + rect.GetRightMm()) / 2), 30, 1e-9);
    EXPECT_NEAR(static_cast<double>((rect.GetTopMm() + rect.GetBottomMm()) / 2), 20, 1e-9);
    // Clockwise on the label: the top-left corner goes to the top-right.
    ExpectCorner(rect.Corners[0], 40, 0);
    // Turning back takes (10, -20) to (-20, -10) again, so the corners return to where they
    // started.
    rect.SetAngle(-Pi / 2);
    ExpectCorner(rect.Corners[0], 10, 10);
    ExpectCorner(rect.Corners[1], 50, 10);
    ExpectCorner(rect.Corners[2], 50, 30);
    ExpectCorner(rect.Corners[3], 10, 30);
    // The flag stays set although the edges are parallel to the axes again; it records that the
    // rectangle was turned, not how it lies now.
    EXPECT_TRUE(rect.Rotated);
    // A collapsed rectangle has parallel diagonals: nothing turns.
    TkdRect flat(&Container);
    SetCorners(flat, 5, 5, 5, 5);
    // The centre is found from the diagonals, which do not cross here. The corners must stay as
    // they are.
    flat.SetAngle(1);
    ExpectCorner(flat.Corners[1], 5, 5);
    EXPECT_EQ(flat.Angle, 0);
}

TEST_F(DrawObjectTest, CornerRadiusIsLimitedAtTheNextRightOrBottomEdge) {
    for (bool right : {true, false}) {
        TkdRect rect(&Container);
        SetCorners(rect, 0, 0, 40, 20);
        // Larger than a 40 x 20 rectangle allows. Writing the field directly does not limit it;
        // only the edge setters below do.
        rect.CornerRadius = 30;
        rect.SetLeftMm(0); // the left and top edge do not limit it
        rect.SetTopMm(0);
        EXPECT_EQ(rect.CornerRadius, 30);
        if (right)
            rect.SetRightMm(40); // the edge does not move, the radius is still limited
        else
            rect.SetBottomMm(20);
        // The limit is half the shorter side: 20 / 2 = 10.
        EXPECT_NEAR(static_cast<double>(rect.CornerRadius), 10, 1e-9);
    }
}

TEST_F(DrawObjectTest, StretchingARotatedRectangleSkewsIt) {
    // A rotated rectangle is skewed by a large step of its right or bottom edge. 5 mm is enough
    // and 0.5 mm is not, while the left edge does not skew it even with 5 mm.
    const struct {
        int edge; // 0 right, 1 bottom, 2 left
        long double by;
        bool skewed;
    } cases[] = {{0, 5, true}, {1, 5, true}, {0, 0.5, false}, {1, 0.5, false}, {2, 5, false}};
    for (const auto& c : cases) {
        TkdRect rect(&Container);
        SetCorners(rect, 10, 10, 50, 30);
        rect.SetAngle(Pi / 6);
        rect.CornerRadius = 2;
        // The edges are those of the bounding box around the turned corners, so the new position
        // is given relative to the present one.
        if (c.edge == 0) rect.SetRightMm(rect.GetRightMm() + c.by);
        if (c.edge == 1) rect.SetBottomMm(rect.GetBottomMm() + c.by);
        if (c.edge == 2) rect.SetLeftMm(rect.GetLeftMm() + c.by);
        EXPECT_EQ(rect.Skewed, c.skewed) << c.edge << " " << static_cast<double>(c.by);
        // Skewing sets the corner radius to 0; otherwise the 2 mm stay.
        EXPECT_EQ(rect.CornerRadius, c.skewed ? 0 : 2) << c.edge;
    }
    // An unrotated rectangle is never skewed.
    TkdRect plain(&Container);
    SetCorners(plain, 10, 10, 50, 30);
    plain.SetRightMm(80);
    EXPECT_FALSE(plain.Skewed);
    ExpectCorner(plain.Corners[2], 80, 30);
}

TEST_F(DrawObjectTest, RectangleEdgesScaleAndNeverCross) {
    TkdRect rect(&Container);
    SetCorners(rect, 10, 10, 50, 30);
    rect.SetLeftMm(70); // beyond the right edge: stops just before it
    // The edge stops at 50 less a tiny gap. The rectangle keeps some width that way and its
    // corners do not change sides.
    EXPECT_NEAR(static_cast<double>(rect.GetLeftMm()), 50, 1e-5);
    EXPECT_GT(rect.GetRightMm(), rect.GetLeftMm());
    TkdRect other(&Container);
    SetCorners(other, 10, 10, 50, 30);
    // The bottom edge is asked to go above the top at 10. It stops just below the top, which
    // itself must not move.
    other.SetBottomMm(0);
    EXPECT_GT(other.GetBottomMm(), other.GetTopMm());
    EXPECT_NEAR(static_cast<double>(other.GetTopMm()), 10, 1e-9);
}

TEST_F(DrawObjectTest, BoxSettersKeepTheOppositeEdge) {
    TkdCircle ellipse(&Container);
    ellipse.SetBoundsMm(10, 10, 30, 20);
    // The box is held as left edge and width. With left at 40 beyond the right edge at 30 the
    // width falls to the minimum, and the right edge is pushed along to lie just past 40.
    ellipse.SetLeftMm(40); // right of the right edge
    EXPECT_EQ(ellipse.BoxWidth, TKdBoxShape::MinBoxExtent);
    EXPECT_EQ(ellipse.GetRightMm(), 40 + TKdBoxShape::MinBoxExtent);
    ellipse.SetTopMm(5);
    // The bottom edge at 20 stays in place, so moving the top to 5 gives 20 - 5 = 15.
    EXPECT_NEAR(static_cast<double>(ellipse.BoxHeight), 15, 1e-9);
    // Above the top at 5, so the height falls to the minimum instead of turning negative.
    ellipse.SetBottomMm(1);
    EXPECT_EQ(ellipse.BoxHeight, TKdBoxShape::MinBoxExtent);
}

TEST_F(DrawObjectTest, ArcGripsSetTheAnglesAndEqualAnglesMakeAFullEllipse) {
    TkdCircle ellipse(&Container);
    ellipse.SetBoundsMm(0, 0, 20, 20);   // centre (10, 10) mm = (40, 40) px
    // The first argument names the angle, the others are the grip's pixel position. Angles are
    // measured from the centre and grow clockwise, because y runs downward.
    ellipse.ArcAngleFromGrip(2, 40, 80); // straight down: 90 degrees
    EXPECT_NEAR(static_cast<double>(ellipse.ArcAngle2), static_cast<double>(Pi / 2), 1e-9);
    ellipse.ArcAngleFromGrip(1, 40, 0); // straight up: 270 degrees
    EXPECT_NEAR(static_cast<double>(ellipse.ArcAngle1), static_cast<double>(3 * Pi / 2), 1e-9);
    // The point (40, 79) lies straight below the centre too, so this angle would also be 90
    // degrees. Two equal angles leave no arc, and both are set to 0.
    ellipse.ArcAngleFromGrip(1, 40, 79);
    EXPECT_EQ(ellipse.ArcAngle1, 0);
    EXPECT_EQ(ellipse.ArcAngle2, 0);
    ellipse.ArcAngle1 = Pi / 6;
    // Angles of the same size with opposite signs count as a full ellipse as well.
    ellipse.ArcAngle2 = -Pi / 6;
    EXPECT_TRUE(ellipse.IsFullEllipse());
}

TEST_F(DrawObjectTest, CopiesAndNewObjects) {
    TkdKKreuz cross(&Container);
    cross.SetBoundsMm(1, 1, 6, 6);
    cross.CrossAngleH = 30;
    cross.CrossAngleV = 60;
    auto copy = cross.CreateCopy(0, 0, false);
    auto* crossCopy = dynamic_cast<TkdKKreuz*>(copy.get());
    ASSERT_NE(crossCopy, nullptr);
    // The cross's copy starts with angles 0 and does not take over 30 and 60, unlike the coil's
    // copy below, which keeps its windings.
    EXPECT_EQ(crossCopy->CrossAngleH, 0);
    EXPECT_EQ(crossCopy->CrossAngleV, 0);
    EXPECT_NEAR(static_cast<double>(crossCopy->GetLeftMm()), 1 + 10.0 / 4, 1e-9); // 10 px right
    EXPECT_NEAR(static_cast<double>(crossCopy->GetBottomMm()), 6 + 10.0 / 4, 1e-9);

    TkdKKreuz placed(&Container);
    placed.PlaceAt(100, 60);
    EXPECT_NEAR(static_cast<double>(placed.BoxWidth), 5, 1e-9); // 20 screen pixels
    EXPECT_NEAR(static_cast<double>(placed.BoxHeight), 5, 1e-9);
    // The pointer's x becomes the left edge: 100 pixels / 4 = 25 mm.
    EXPECT_NEAR(static_cast<double>(placed.BoxLeft), 25, 1e-9);

    TKdSpule coil(&Container);
    EXPECT_EQ(coil.Windings, 4);
    EXPECT_EQ(coil.CoilAngleH, 90);
    EXPECT_EQ(coil.CoilAngleV, 45);
    coil.Windings = 9;
    auto coilCopy = coil.CreateCopy(0, 0, false);
    EXPECT_EQ(dynamic_cast<TKdSpule*>(coilCopy.get())->Windings, 9);

    TkdRect rect(&Container);
    SetCorners(rect, 0, 0, 8, 4);
    rect.CornerRadius = 1;
    rect.Skewed = true;
    auto rectCopy = rect.CreateCopy(0, 0, false);
    auto* r = dynamic_cast<TkdRect*>(rectCopy.get());
    EXPECT_TRUE(r->Skewed);
    // Without rotation the offset of 2.5 mm leaves the radius alone, even though the rectangle is
    // marked as skewed.
    EXPECT_EQ(r->CornerRadius, 1);
    // The copy is shifted by 10 pixels, 2.5 mm, in both directions: (8, 4) becomes (10.5, 6.5).
    ExpectCorner(r->Corners[2], 8 + 2.5, 4 + 2.5);
    // Moving a rotated rectangle by more than 1 mm at once skews it, so its copy loses the radius.
    rect.Rotated = true;
    auto rotatedCopy = rect.CreateCopy(0, 0, false);
    EXPECT_TRUE(dynamic_cast<TkdRect*>(rotatedCopy.get())->Rotated);
    EXPECT_EQ(dynamic_cast<TkdRect*>(rotatedCopy.get())->CornerRadius, 0);
}

TEST_F(DrawObjectTest, LineControlIsWidenedAcrossThePen) {
    TKdLinie flat(&Container);
    flat.PenWidth = 1; // 4 px
    flat.SetBoundsMm(5, 10, 25, 10);
    // A level line has no height of its own. The control is moved up by half the pen, 2 pixels,
    // and its height becomes 0 + 4 + 1, so the stroke fits inside.
    EXPECT_EQ(flat.Top, 40 - 2);
    EXPECT_EQ(flat.Height, 0 + 4 + 1);
    EXPECT_EQ(flat.Width, 80);
    TKdLinie steep(&Container);
    steep.PenWidth = 1;
    steep.SetBoundsMm(5, 5, 5, 25);
    // The same for an upright line, this time across its width.
    EXPECT_EQ(steep.Left, 20 - 2);
    EXPECT_EQ(steep.Width, 5);
    TKdLinie diagonal(&Container);
    diagonal.PenWidth = 1;
    diagonal.SetBoundsMm(5, 5, 15, 15);
    // A diagonal line already spans a box in both directions and gets no widening: 5 mm is 20
    // pixels and 10 mm is 40.
    EXPECT_EQ(diagonal.Left, 20);
    EXPECT_EQ(diagonal.Width, 40);
    EXPECT_EQ(diagonal.Height, 40);
}

TEST_F(DrawObjectTest, PolylineStreamAndPointLimits) {
    TKdPolyLinie poly(&Container);
    poly.AddPointMm(1, 2);
    // One point: nothing is written, not even the tag.
    int32_t pos = 1;
    // Leaving the object out is not an error: the result is true and the position does not move.
    EXPECT_TRUE(poly.WriteToStream(nullptr, pos, true));
    EXPECT_EQ(pos, 1);
    poly.AddPointMm(11, 7);
    poly.AddPointMm(5, 20);
    poly.Closed = true;
    const std::vector<uint8_t> stream = Store(poly);
    // The 10 bytes are tag, closed flag, four for the count and four for the version; each point
    // adds two doubles. Three points give 10 + 48 + 72 = 130.
    EXPECT_EQ(static_cast<int32_t>(stream.size()), 10 + 16 * 3 + EmptyBasePart);
    EXPECT_EQ(stream[1], 0xFF);
    auto loaded = Load(stream);
    ASSERT_NE(loaded, nullptr);
    TKdPolyLinie* back = As<TKdPolyLinie>(loaded);
    ASSERT_EQ(back->PointCount(), 3);
    EXPECT_TRUE(back->Closed);
    EXPECT_FALSE(back->VertexGrips);
    ExpectCorner(back->Points[2], 5, 20);
    EXPECT_EQ(back->GetBottomMm(), 20);

    // 3500 stored points: the first 3000 are kept, the rest read and dropped.
    std::vector<uint8_t> big;
    // Built by hand, because AddPointMm stops at 3000 points and no object could write such a
    // stream.
    big.push_back('P');
    big.push_back(0);
    const int32_t n = 3500;
    big.insert(big.end(), reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n) + 4);
    for (int k = 0; k < n; ++k) {
        // The remainder and quotient by 50 give each index its own point, so the last kept one can
        // be recognised: 2999 gives (49, 59).
        const double xy[2] = {static_cast<double>(k % 50), static_cast<double>(k / 50)};
        big.insert(big.end(), reinterpret_cast<const uint8_t*>(xy),
                   reinterpret_cast<const uint8_t*>(xy) + 16);
    }
    // The last 76 bytes of the good stream, the own version and the base part, complete the
    // hand-made one.
    const std::vector<uint8_t> tail(stream.end() - EmptyBasePart - 4, stream.end());
    big.insert(big.end(), tail.begin(), tail.end());
    auto many = Load(big);
    ASSERT_NE(many, nullptr);
    // Load also checks the end position, so the 500 surplus points must really be read past.
    // Otherwise the version and base part would be taken from the middle of the points.
    EXPECT_EQ(As<TKdPolyLinie>(many)->PointCount(), 3000);
    ExpectCorner(As<TKdPolyLinie>(many)->Points[2999], 2999 % 50, 2999 / 50);

    TKdPolyLinie full(&Container);
    for (int k = 0; k < 3001; ++k)
        full.AddPointMm(k, 0);
    EXPECT_EQ(full.PointCount(), 3000);

    // A damaged count is refused before anything is read.
    for (int32_t bad : {-1, 0x10000000}) {
        // The count follows the tag and the closed flag at offset 2. 0x10000000 points of 16 bytes
        // make 2^32, which wraps to 0 in 32 bits, so the count has to be checked before it is
        // multiplied.
        std::vector<uint8_t> damaged = stream;
        std::memcpy(damaged.data() + 2, &bad, 4);
        EXPECT_EQ(Load(damaged), nullptr);
    }
}

TEST_F(DrawObjectTest, PolylineCreationEdgesAndRotation) {
    TKdPolyLinie poly(&Container);
    poly.PlaceAt(40, 20);
    // A new polyline starts with two points, both at the pointer position.
    ASSERT_EQ(poly.PointCount(), 2);
    ExpectCorner(poly.Points[0], 10, 5);
    ExpectCorner(poly.Points[1], 10, 5);
    poly.RemoveLastPoint();
    EXPECT_EQ(poly.PointCount(), 1);

    TKdPolyLinie box(&Container);
    box.AddPointMm(10, 15);
    box.AddPointMm(50, 25); // 40 x 10
    // Like the rectangle, the polyline turns its points about the centre of its extent, here (30,
    // 20), and the angle returns to 0.
    box.SetAngle(Pi / 2);
    EXPECT_EQ(box.Angle, 0);
    EXPECT_NEAR(static_cast<double>(box.GetRightMm() - box.GetLeftMm()), 10, 1e-9);
    EXPECT_NEAR(static_cast<double>(box.GetBottomMm() - box.GetTopMm()), 40, 1e-9);
    // The sum of both edges is twice the centre, so 60 confirms that the centre stayed at 30.
    EXPECT_NEAR(static_cast<double>(box.GetLeftMm() + box.GetRightMm()), 60, 1e-9);

    // Points on one vertical: the moved edge still ends where asked, and a move moves them all.
    TKdPolyLinie upright(&Container);
    upright.AddPointMm(7, 1);
    upright.AddPointMm(7, 9);
    // The extent in x is 0, so the points cannot be scaled in proportion to it. Both end at 3, and
    // the move below takes them on to 5.
    upright.SetLeftMm(3);
    EXPECT_EQ(upright.GetLeftMm(), 3);
    upright.MoveByPixels(8, 4); // 2 mm right, 1 mm down
    ExpectCorner(upright.Points[0], 5, 2);
    ExpectCorner(upright.Points[1], 5, 10);
    // The control is wider than the points by the pen.
    upright.PenWidth = 1; // 4 px
    // The pen was changed after the points were set, so the pixel box has to be worked out again.
    upright.RecalcPixels();
    EXPECT_EQ(upright.Left, 20 - 2);
    // The width is 0 + 4, without the extra pixel that a TKdLinie control gets.
    EXPECT_EQ(upright.Width, 4);
    EXPECT_EQ(upright.Height, 32 + 4);
}

TEST_F(DrawObjectTest, GuideLinesStoreTheirOrientationAndStayOffPrintPages) {
    // Has the same scale as the fixture's container but is a print page, which is what makes the
    // loaded guide lines invisible.
    TTestContainer page(TLabelContainerKind::PrintPage, 4);
    for (uint8_t horizontal : {uint8_t{1}, uint8_t{0}}) {
        TKdHilfsLinie guide(&Container, horizontal);
        guide.SetBoundsMm(0, 12, 80, 12);
        const std::vector<uint8_t> stream = Store(guide);
        EXPECT_EQ(stream[0], 'E');
        // The orientation is written as 1 or 0, unlike the flags of the other objects, which store
        // 0xFF for true.
        EXPECT_EQ(stream[1], horizontal);
        // The own part is the tag, the orientation byte and the four bytes of the version.
        EXPECT_EQ(static_cast<int32_t>(stream.size()), 6 + EmptyBasePart);
        EXPECT_EQ(guide.PenColor, clBlue);
        EXPECT_FALSE(guide.CanSelect());
        EXPECT_TRUE(guide.SheetOnly());
        std::vector<uint8_t> chunk(LabelStreamMax, 0);
        std::copy(stream.begin(), stream.end(), chunk.begin());
        // Load is not used here because it creates objects for the fixture's own container, and
        // this one has to belong to the print page.
        std::unique_ptr<TLabelObject> loaded = LabelObjectClass('E')(&page);
        int32_t pos = 2;
        ASSERT_TRUE(loaded->ReadFromStream(chunk.data(), pos, static_cast<int32_t>(stream.size())));
        EXPECT_EQ(As<TKdHilfsLinie>(loaded)->Horizontal, horizontal);
        EXPECT_FALSE(loaded->Visible);
    }
}
