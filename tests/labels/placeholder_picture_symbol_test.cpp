// The placeholder's stream part and its versions, the own format's text corrections and the size
// handles; the picture's stream part and the question for a missing file; symbols read from the
// library and from a design, scaled, moved and dissolved.
#include "tests/labels/label_object_util.h"
#include "label_test_objects.h"

#include "labels/kdbild.h"
#include "datafiles/bands.h"
#include "labels/kdboxshapes.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdpolylinie.h"
#include "labels/kdsymbol.h"
#include "labels/labelobjects.h"
#include "tests/support/engine_fixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

void Box(TKdLabel& text, long double l, long double t, long double r, long double b) {
    text.Corners[0] = {l, t};
    text.Corners[1] = {r, t};
    text.Corners[2] = {r, b};
    text.Corners[3] = {l, b};
}

void PutInt(std::vector<uint8_t>& bytes, std::size_t at, int32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
}

class PlaceholderTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDrawingObjectClasses(); }
    TTestContainer Sheet{TLabelContainerKind::Sheet, 4};
};

} // namespace

TEST_F(PlaceholderTest, StreamPartFollowsTheWholeTextEntryInEveryVersion) {
    TKdPlatzhalter p(&Sheet);
    Box(p, 10, 5, 40, 12);
    p.Text = "Rufzeichen";
    p.Alignment = 0x12;
    p.FieldFormat = "@@@@@@";
    p.FieldIndex = 2;
    p.FillBox = true;
    p.QsoRow = 3;
    p.PlaceholderSlashedZero = true;
    p.SlashedZero = true;
    const std::vector<uint8_t> stream = Store(p);
    ASSERT_EQ(stream[0], 'H');

    // The text object's entry with its base part comes first, exactly as a text writes it.
    TKdLabel text(&Sheet);
    Box(text, 10, 5, 40, 12);
    text.Text = "Rufzeichen";
    text.SlashedZero = true;
    std::vector<uint8_t> textPart = Store(text);
    textPart[0] = 'H';
    ASSERT_GT(stream.size(), textPart.size());
    EXPECT_TRUE(std::equal(textPart.begin(), textPart.end(), stream.begin()));
    const std::size_t own = textPart.size();
    int32_t v = 0;
    std::memcpy(&v, stream.data() + own, 4);
    EXPECT_EQ(v, 0x12);
    EXPECT_EQ(stream[own + 4], 6); // FieldFormat "@@@@@@"
    const std::size_t index = own + 4 + StreamStringSize(6);
    std::memcpy(&v, stream.data() + index, 4);
    EXPECT_EQ(v, 2);
    std::memcpy(&v, stream.data() + index + 4, 4);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(stream[index + 8], 0xFF); // FillBox
    std::memcpy(&v, stream.data() + index + 9, 4);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(stream[index + 13], 0xFF);
    EXPECT_EQ(stream.size(), index + 14);

    TKdPlatzhalter back(&Sheet);
    ASSERT_TRUE(Read(back, stream));
    EXPECT_EQ(back.Text, "Rufzeichen");
    EXPECT_EQ(back.Alignment, 0x12);
    EXPECT_EQ(back.FieldFormat, "@@@@@@");
    EXPECT_EQ(back.FieldIndex, 2);
    EXPECT_TRUE(back.FillBox);
    EXPECT_EQ(back.QsoRow, 3);
    EXPECT_TRUE(back.PlaceholderSlashedZero);
    EXPECT_EQ(back.PlaceholderRow(), 3);

    // Older versions: version 2 has none of the later fields, version 4 no slashed zero.
    const struct {
        int32_t version;
        std::size_t keep;
        bool fill;
        int32_t row;
        bool slashed;
    } cases[] = {{2, 0, false, 0, false}, {4, 5, true, 3, false}, {5, 6, true, 3, true}};
    for (const auto& c : cases) {
        std::vector<uint8_t> old(stream.begin(), stream.begin() + static_cast<long>(index + 8 + c.keep));
        PutInt(old, index + 4, c.version);
        TKdPlatzhalter o(&Sheet);
        o.FillBox = !c.fill;
        o.QsoRow = 99;
        o.PlaceholderSlashedZero = !c.slashed;
        ASSERT_TRUE(Read(o, old)) << c.version;
        EXPECT_EQ(o.FillBox, c.fill) << c.version;
        EXPECT_EQ(o.QsoRow, c.row) << c.version;
        EXPECT_EQ(o.PlaceholderSlashedZero, c.slashed) << c.version;
    }

    // Every cut of the part is refused.
    for (std::size_t cut = 1; cut < stream.size(); cut += 3) {
        TKdPlatzhalter shorter(&Sheet);
        EXPECT_FALSE(
            Read(shorter, std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<long>(cut))))
            << cut;
    }
    // An empty placeholder is not stored.
    TKdPlatzhalter empty(&Sheet);
    empty.Text.clear();
    int32_t pos = 1;
    EXPECT_TRUE(empty.WriteToStream(nullptr, pos, true));
    EXPECT_EQ(pos, 1);
}

TEST_F(PlaceholderTest, OwnFormatCallAndBandCorrections) {
    const struct {
        const char* stored;
        const char* printed;
    } calls[] = {
        {"DL1ABC/P#12", "DL1ABC/p"},    {"DL1ABC/P", "DL1ABC/p"}, {"DL1ABC/MM", "DL1ABC/mm"},
        {"DL1ABC/M", "DL1ABC/m"},       {"W1AW/AM", "W1AW/am"},   {"DL1ABC/QRP", "DL1ABC/qrp"},
        {"DL/P/OE2XYZ", "DL/P/OE2XYZ"}, // "/P" in the middle stays
        {"#nur Kommentar", ""},         {"DL1ABC", "DL1ABC"},
    };
    for (const auto& c : calls)
        EXPECT_EQ(PlaceholderCallText(c.stored), c.printed) << c.stored;
    EXPECT_EQ(PlaceholderBandText(""), "");
    EXPECT_EQ(PlaceholderBandText("   "), "");
    EXPECT_EQ(PlaceholderBandText("14,025"), BandMetresToText(false, FrequencyToBandMetres(14.025)));
    EXPECT_FALSE(PlaceholderBandText("14,025").empty());
    EXPECT_EQ(PlaceholderBandText("144.300"), PlaceholderBandText("144,3"));
}

TEST_F(PlaceholderTest, TurningAndSizeHandles) {
    TKdPlatzhalter p(&Sheet);
    Box(p, 10, 10, 50, 20);
    p.Text = "0123456789";
    p.Alignment = 0x11; // centred both ways
    p.SetAngle(Pi / 2);
    EXPECT_EQ(p.Alignment, 0);
    EXPECT_TRUE(p.FillBox);

    TKdPlatzhalter q(&Sheet);
    Box(q, 10, 10, 50, 20);
    q.Text = "0123456789";
    q.FontWidth = 1;
    q.FontHeight = 5;
    q.FillBox = true;
    // Left alignment: the left handle changes nothing, the right one sets the width.
    DropPlaceholderHandle(q, 8, 12, 15);
    EXPECT_EQ(q.FontWidth, 1);
    DropPlaceholderHandle(q, 6, 40, 15);
    EXPECT_NEAR(static_cast<double>(q.FontWidth), 3.0, 1e-12);
    EXPECT_FALSE(q.FillBox);
    // Top alignment: the bottom handle sets the height; outside the box it stops at the edge.
    DropPlaceholderHandle(q, 7, 30, 18);
    EXPECT_NEAR(static_cast<double>(q.FontHeight), 8.0, 1e-12);
    DropPlaceholderHandle(q, 7, 30, 99);
    EXPECT_NEAR(static_cast<double>(q.FontHeight), 10.0, 1e-12);
    // Centred: twice the distance from the centre.
    q.Alignment = 0x01;
    DropPlaceholderHandle(q, 2, 45, 10);
    EXPECT_NEAR(static_cast<double>(q.FontWidth), 2 * (45.0 - 30.0) / 10, 1e-12);

    // A copy takes the field but starts with row 0 and no slashed zero.
    q.QsoRow = 2;
    q.PlaceholderSlashedZero = true;
    q.FieldIndex = 7;
    auto copy = q.CreateCopy(0, 0, false);
    auto* c = dynamic_cast<TKdPlatzhalter*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FieldIndex, 7);
    EXPECT_EQ(c->QsoRow, 0);
    EXPECT_FALSE(c->PlaceholderSlashedZero);
    EXPECT_EQ(c->Text, q.Text);
}

// ---- pictures ----

namespace {

class PictureTest : public TEngineTest {
protected:
    void SetUp() override {
        StartEngine = false;
        TEngineTest::SetUp();
        RegisterDrawingObjectClasses();
        ForgetMissingPictureAnswers();
    }
    void TearDown() override {
        ForgetMissingPictureAnswers();
        TEngineTest::TearDown();
    }
    TTestContainer Sheet{TLabelContainerKind::Sheet, 4};
    TTestContainer Page{TLabelContainerKind::PrintPage, 4};
};

std::vector<uint8_t> PictureStream(const std::string& fileName, std::size_t conditions = 0) {
    TTestContainer sheet(TLabelContainerKind::Sheet, 4);
    TKdImage picture(&sheet);
    picture.SetLeftMm(5);
    picture.SetTopMm(6);
    picture.SetRightMm(85);
    picture.SetBottomMm(56);
    picture.FileName = fileName;
    for (std::size_t k = 0; k < conditions; ++k)
        picture.NotIfConditions.push_back(MakeFilterCondition(0, "ja", 1));
    return Store(picture);
}

} // namespace

TEST_F(PictureTest, StreamPartHasNoBasePart) {
    const std::string name = Dir.Path() + "logo.bmp";
    std::ofstream(name) << "x";
    const std::vector<uint8_t> stream = PictureStream(name, 1);
    EXPECT_EQ(stream[0], 'I');
    // 33 bytes, the name, two lists and the version: nothing follows.
    EXPECT_EQ(stream.size(),
              33 + StreamStringSize(name.size()) + ConditionListSize(0) + ConditionListSize(1) + 4);
    double d = 0;
    std::memcpy(&d, stream.data() + 1, 8);
    EXPECT_EQ(d, 5);
    std::memcpy(&d, stream.data() + 25, 8);
    EXPECT_EQ(d, 56);

    // Followed by another object, the next tag comes right after the version.
    std::vector<uint8_t> two = stream;
    two.push_back('I');
    two.insert(two.end(), stream.begin() + 1, stream.end());
    TKdImage first(&Sheet);
    int32_t end = 0;
    ASSERT_TRUE(Read(first, two, &end));
    EXPECT_EQ(two[static_cast<std::size_t>(end - 1)], 'I');
    EXPECT_EQ(first.FileName, name);
    EXPECT_EQ(first.GetLeftMm(), 5);
    EXPECT_EQ(first.GetRightMm(), 85);
    EXPECT_EQ(first.GetBottomMm(), 56);
    EXPECT_EQ(first.NotIfConditions.size(), 1u);
    EXPECT_TRUE(first.Stretch);
    EXPECT_FALSE(first.AutoSize);

    for (std::size_t cut = 1; cut < stream.size(); cut += 5) {
        TKdImage shorter(&Sheet);
        EXPECT_FALSE(
            Read(shorter, std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<long>(cut))));
    }
}

TEST_F(PictureTest, MissingFileIsAskedForAndKeepsItsPathOnNo) {
    const std::string missing = "C:\\Bilder\\fehlt.bmp";
    const std::vector<uint8_t> stream = PictureStream(missing);
    Responder.AnswerButton("&Nein");
    TKdImage kept(&Sheet);
    ASSERT_TRUE(Read(kept, stream));
    EXPECT_EQ(kept.FileName, missing);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Bilddatei C:\\Bilder\\fehlt.bmp nicht gefunden. Suchen?");
    // The next save writes the same path again.
    EXPECT_EQ(Store(kept), stream);

    // Yes: the chosen file replaces the path.
    const std::string found = Dir.Path() + "gefunden.bmp";
    std::ofstream(found) << "x";
    Responder.AnswerButton("&Ja");
    Responder.AnswerFile(found);
    TKdImage chosen(&Sheet);
    ASSERT_TRUE(Read(chosen, stream));
    EXPECT_EQ(chosen.FileName, found);
    // A picture that cannot be decoded stays empty; the object and its path stay.
    EXPECT_FALSE(chosen.LoadFile());
    EXPECT_EQ(chosen.Picture, nullptr);
}

TEST_F(PictureTest, OnPrintPagesAMissingFileIsAskedOncePerRun) {
    const std::vector<uint8_t> stream = PictureStream("/nirgends/logo.bmp");
    Responder.AnswerButton("&Nein");
    for (int label = 0; label < 3; ++label) {
        TKdImage p(&Page);
        ASSERT_TRUE(Read(p, stream));
        EXPECT_EQ(p.FileName, "/nirgends/logo.bmp");
    }
    EXPECT_EQ(Responder.Texts().size(), 1u);
    // A new run asks again.
    ForgetMissingPictureAnswers();
    Responder.AnswerButton("&Nein");
    TKdImage again(&Page);
    ASSERT_TRUE(Read(again, stream));
    EXPECT_EQ(Responder.Texts().size(), 2u);
}

TEST_F(PictureTest, OnlyRegularFilesOfBoundedSizeAreRead) {
    QImage image;
    long double w = 0, h = 0;
    EXPECT_FALSE(LoadPictureFile(Dir.Path(), image, w, h)) << "a directory";
    EXPECT_FALSE(LoadPictureFile("/dev/zero", image, w, h)) << "a device";
    EXPECT_FALSE(LoadPictureFile(Dir.Path() + "nicht.bmp", image, w, h));
    // Stored Windows names: "\" is a separator, relative names lie in the data directory.
    EXPECT_EQ(PicturePath("Bilder\\logo.bmp"), Dir.Path() + "Bilder/logo.bmp");
    EXPECT_EQ(PicturePath("/abs/x.jpg"), "/abs/x.jpg");
}

TEST_F(PictureTest, PrintConditionsHideThePictureOnAPrintPageOnly) {
    const std::string name = Dir.Path() + "logo.bmp";
    std::ofstream(name) << "x";
    const std::vector<uint8_t> stream = PictureStream(name, 1);
    auto saved = LabelConditionsMatchHook;
    LabelConditionsMatchHook = [](const TConditionList& list) { return !list.empty(); };
    TKdImage onPage(&Page);
    ASSERT_TRUE(Read(onPage, stream));
    EXPECT_TRUE(onPage.Hidden);
    EXPECT_FALSE(onPage.Visible);
    EXPECT_TRUE(onPage.HiddenOnPage());
    TKdImage onSheet(&Sheet);
    ASSERT_TRUE(Read(onSheet, stream));
    EXPECT_FALSE(onSheet.Hidden);
    LabelConditionsMatchHook = saved;
}

// ---- symbols ----

namespace {

class SymbolTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDrawingObjectClasses(); }
    TTestContainer Sheet{TLabelContainerKind::Sheet, 4};
};

// A library record holding the stream parts of the objects.
std::vector<uint8_t> LibraryRecord(const std::vector<TLabelObject*>& objects, std::size_t cutStream = 0) {
    std::vector<uint8_t> stream;
    for (TLabelObject* o : objects) {
        const std::vector<uint8_t> part = Store(*o);
        stream.insert(stream.end(), part.begin(), part.end());
    }
    if (cutStream > 0) stream.resize(cutStream);
    std::vector<uint8_t> record(SymbolRecordFixed, 0);
    record[4] = 5;
    std::memcpy(record.data() + 5, "Flagg", 5);
    record[15] = 3;
    std::memcpy(record.data() + 16, "DL1", 3);
    PutInt(record, 36, static_cast<int32_t>(stream.size()));
    record.insert(record.end(), stream.begin(), stream.end());
    return record;
}

std::unique_ptr<TKdPolyLinie> Polyline(TLabelContainer& owner, int points) {
    auto p = std::make_unique<TKdPolyLinie>(&owner);
    for (int i = 0; i < points; ++i)
        p->AddPointMm(10 + 5 * i, 10 + 3 * (i % 2));
    return p;
}

std::unique_ptr<TkdCircle> Circle(TLabelContainer& owner, long double l, long double t, long double r,
                                  long double b) {
    auto c = std::make_unique<TkdCircle>(&owner);
    c->SetBoundsMm(l, t, r, b);
    return c;
}

TKdSymbol* LibrarySymbol(TLabelContainer& sheet, const std::vector<uint8_t>& record) {
    auto symbol = std::make_unique<TKdSymbol>(&sheet);
    TKdSymbol* s = symbol.get();
    sheet.AddObject(std::move(symbol));
    s->ReadLibraryRecord(record.data(), record.size());
    return s;
}

} // namespace

TEST_F(SymbolTest, OnlyASinglePolylineIsRotatable) {
    TTestContainer scratch;
    auto line = Polyline(scratch, 3);
    auto dot = Polyline(scratch, 1);
    auto circle = Circle(scratch, 0, 0, 10, 10);
    auto second = Polyline(scratch, 2);
    const struct {
        std::vector<TLabelObject*> objects;
        std::size_t members;
        bool rotatable;
    } cases[] = {
        {{line.get()}, 1, true},
        {{line.get(), circle.get()}, 2, false},
        {{line.get(), second.get()}, 2, false},
        {{dot.get()}, 0, false}, // a polyline of one point is not even stored
    };
    for (const auto& c : cases) {
        TTestContainer sheet(TLabelContainerKind::Sheet, 4);
        TKdSymbol* s = LibrarySymbol(sheet, LibraryRecord(c.objects));
        EXPECT_EQ(s->Members.size(), c.members);
        EXPECT_EQ(s->Rotatable, c.rotatable);
        EXPECT_EQ(s->Category, "Flagg");
        EXPECT_EQ(s->Name, "DL1");
        for (TKdShape* m : s->Members) {
            EXPECT_TRUE(m->SymbolMember);
            EXPECT_EQ(m->OwnerSymbol, s);
        }
        EXPECT_EQ(sheet.Objects().size(), 1 + c.members);
    }
    // A rotatable symbol turns its polyline and keeps no angle.
    TKdSymbol* s = LibrarySymbol(Sheet, LibraryRecord({line.get()}));
    const long double width = s->GetRightMm() - s->GetLeftMm();
    const long double height = s->GetBottomMm() - s->GetTopMm();
    s->SetAngle(Pi / 2);
    EXPECT_EQ(s->Angle, 0);
    EXPECT_NEAR(static_cast<double>(s->GetRightMm() - s->GetLeftMm()), static_cast<double>(height), 1e-9);
    EXPECT_NEAR(static_cast<double>(s->GetBottomMm() - s->GetTopMm()), static_cast<double>(width), 1e-9);
}

TEST_F(SymbolTest, ARecordCutInAMemberKeepsTheMembersBefore) {
    TTestContainer scratch;
    auto a = Circle(scratch, 0, 0, 10, 10);
    auto b = Circle(scratch, 20, 0, 30, 10);
    const std::size_t first = Store(*a).size();
    TKdSymbol* s = LibrarySymbol(Sheet, LibraryRecord({a.get(), b.get()}, first + 20));
    EXPECT_EQ(s->Members.size(), 1u);
    EXPECT_EQ(Sheet.Objects().size(), 2u);
    EXPECT_EQ(s->GetRightMm(), 10);
}

TEST_F(SymbolTest, EdgesScaleAndMoveTheMembers) {
    TTestContainer scratch;
    auto a = Circle(scratch, 10, 10, 20, 20);
    auto b = Circle(scratch, 25, 15, 30, 30);
    TKdSymbol* s = LibrarySymbol(Sheet, LibraryRecord({a.get(), b.get()}));
    ASSERT_EQ(s->Members.size(), 2u);
    EXPECT_EQ(s->GetLeftMm(), 10);
    EXPECT_EQ(s->GetRightMm(), 30);
    EXPECT_EQ(s->GetBottomMm(), 30);
    // A move shifts every member by the same distance, sizes unchanged.
    s->MoveByPixels(8, -4); // 2 mm right, 1 mm up
    EXPECT_NEAR(static_cast<double>(s->Members[0]->GetLeftMm()), 12, 1e-9);
    EXPECT_NEAR(static_cast<double>(s->Members[0]->GetRightMm()), 22, 1e-9);
    EXPECT_NEAR(static_cast<double>(s->Members[1]->GetLeftMm()), 27, 1e-9);
    EXPECT_NEAR(static_cast<double>(s->Members[1]->GetTopMm()), 14, 1e-9);
    EXPECT_NEAR(static_cast<double>(s->Members[1]->GetBottomMm()), 29, 1e-9);
    // Doubling the width doubles the members' distances from the left edge.
    s->SetRightMm(52);
    EXPECT_NEAR(static_cast<double>(s->Members[0]->GetRightMm()), 32, 1e-9);
    EXPECT_NEAR(static_cast<double>(s->Members[1]->GetLeftMm()), 42, 1e-9);
    // Dragging the right edge past the left one leaves 0.1 mm, the members squeezed to the left.
    s->SetRightMm(s->GetRightMm() - 100);
    EXPECT_NEAR(static_cast<double>(s->GetRightMm() - s->GetLeftMm()), 0.1, 1e-9);
    for (TKdShape* m : s->Members)
        EXPECT_GE(m->GetLeftMm(), 12 - 1e-9);
}

// An edge moved onto the opposite one, past it, or to just short of it: the group keeps 0.1 mm, at
// the edge that stayed; a group without extent opens out again.
TEST_F(SymbolTest, AnEdgeMovedOntoTheOtherLeavesATenthOfAMillimetre) {
    TTestContainer scratch;
    auto a = Circle(scratch, 10, 10, 20, 20);
    auto b = Circle(scratch, 25, 15, 30, 30);
    const std::vector<uint8_t> record = LibraryRecord({a.get(), b.get()});
    enum TEdge { Left, Top, Right, Bottom };
    const struct {
        TEdge Edge;
        long double Target;
    } cases[] = {{Right, 10}, {Right, 10.05L}, {Right, -50}, {Left, 30},  {Left, 29.99L}, {Left, 99},
                 {Bottom, 10}, {Bottom, 10.02L}, {Top, 30},  {Top, 29.95L}, {Top, 31}};
    for (const auto& c : cases) {
        TTestContainer sheet(TLabelContainerKind::Sheet, 4);
        TKdSymbol* s = LibrarySymbol(sheet, record);
        ASSERT_EQ(s->Members.size(), 2u);
        switch (c.Edge) {
        case Left: s->SetLeftMm(c.Target); break;
        case Top: s->SetTopMm(c.Target); break;
        case Right: s->SetRightMm(c.Target); break;
        case Bottom: s->SetBottomMm(c.Target); break;
        }
        const bool horiz = c.Edge == Left || c.Edge == Right;
        const long double extent = horiz ? s->GetRightMm() - s->GetLeftMm() : s->GetBottomMm() - s->GetTopMm();
        EXPECT_NEAR(static_cast<double>(extent), 0.1, 1e-9) << c.Edge << " to " << static_cast<double>(c.Target);
        const long double stayed = c.Edge == Right ? s->GetLeftMm() : c.Edge == Left ? s->GetRightMm()
                                 : c.Edge == Bottom ? s->GetTopMm() : s->GetBottomMm();
        EXPECT_NEAR(static_cast<double>(stayed), c.Edge == Right || c.Edge == Bottom ? 10 : 30, 1e-9) << c.Edge;
    }
    // Members squeezed to nothing (a design stored so): dragging the edge out gives the group its extent.
    TKdSymbol* s = LibrarySymbol(Sheet, LibraryRecord({Circle(scratch, 10, 10, 10, 20).get()}));
    ASSERT_EQ(s->Members.size(), 1u);
    s->SetRightMm(25);
    EXPECT_NEAR(static_cast<double>(s->GetRightMm() - s->GetLeftMm()), 15, 1e-9);
}

TEST_F(SymbolTest, ADesignHoldsTheMembersInsideTheSymbolPart) {
    TTestContainer scratch;
    auto a = Circle(scratch, 10, 10, 20, 20);
    auto text = std::make_unique<TKdLabel>(&scratch);
    text->Corners[0] = {0, 0};
    text->Corners[1] = {8, 0};
    text->Corners[2] = {8, 4};
    text->Corners[3] = {0, 4};
    text->Text = "QSL";
    TKdSymbol* s = LibrarySymbol(Sheet, LibraryRecord({a.get(), text.get()}));
    ASSERT_EQ(s->Members.size(), 2u);
    // The symbol lies above its members, so that a click over it reaches the symbol.
    EXPECT_EQ(Sheet.Objects().back().get(), s);
    // Members are saved by their symbol only.
    EXPECT_TRUE(s->Members[0]->StoredByOwner());
    const std::vector<uint8_t> stream = Store(*s);
    EXPECT_EQ(stream[0], 'Y');
    int32_t count = 0;
    std::memcpy(&count, stream.data() + 1 + StreamStringSize(3) + StreamStringSize(5), 4);
    EXPECT_EQ(count, 2);

    TTestContainer other(TLabelContainerKind::Sheet, 4);
    auto back = std::make_unique<TKdSymbol>(&other);
    TKdSymbol* b = back.get();
    other.AddObject(std::move(back));
    int32_t end = 0;
    ASSERT_TRUE(Read(*b, stream, &end));
    EXPECT_EQ(end, static_cast<int32_t>(stream.size()) + 1);
    ASSERT_EQ(b->Members.size(), 2u);
    EXPECT_NE(dynamic_cast<TKdLabel*>(b->Members[1]), nullptr);
    EXPECT_FALSE(b->Rotatable);
    EXPECT_EQ(b->Name, "DL1");
    ASSERT_EQ(other.Objects().size(), 3u);
    // Loaded, it lies above its members too, whatever order the design was made in.
    EXPECT_EQ(other.Objects().back().get(), b);

    // An outline colour reaches texts and outlines in one step.
    b->SetPenColor(clRed);
    b->SetFontColor(clRed);
    EXPECT_EQ(b->Members[0]->PenColor, clRed);
    EXPECT_EQ(dynamic_cast<TKdLabel*>(b->Members[1])->FontColor, clRed);

    // Dissolving keeps the members as objects of their own; deleting one leaves the other.
    TKdShape* keep = b->Members[0];
    TKdShape* drop = b->Members[1];
    b->Dissolve();
    other.FreeObject(b);
    EXPECT_FALSE(keep->SymbolMember);
    EXPECT_EQ(keep->OwnerSymbol, nullptr);
    other.FreeObject(drop);
    ASSERT_EQ(other.Objects().size(), 1u);
    EXPECT_EQ(other.Objects()[0].get(), keep);
}

TEST_F(SymbolTest, CopiesCarryCopiesOfTheMembers) {
    TTestContainer scratch;
    auto a = Circle(scratch, 10, 10, 20, 20);
    TKdSymbol* s = LibrarySymbol(Sheet, LibraryRecord({a.get()}));
    auto copy = s->CreateCopy(0, 0, false);
    auto* c = static_cast<TKdSymbol*>(copy.get());
    Sheet.AddObject(std::move(copy));
    c->CopyMembers(*s, 0, 0, false);
    ASSERT_EQ(c->Members.size(), 1u);
    EXPECT_NE(c->Members[0], s->Members[0]);
    EXPECT_EQ(c->Name, s->Name);
    // Ten pixels right and down.
    EXPECT_NEAR(static_cast<double>(c->GetLeftMm()), 12.5, 1e-9);
    EXPECT_NEAR(static_cast<double>(s->GetLeftMm()), 10, 1e-9);
    // Deleting the copy frees its members only.
    c->FreeMembers();
    Sheet.FreeObject(c);
    EXPECT_EQ(Sheet.Objects().size(), 2u);
}
