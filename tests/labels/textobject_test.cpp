// The text object: stream part and its versions, optional texts, QSO rows, the text direction and
// the text asked at print time.
#include "tests/labels/label_object_util.h"
#include "label_test_objects.h"

#include "labels/kdlabel.h"
#include "labels/kdrotlab.h"
#include "labels/labelobjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Exercises the straight text and the arc text by storing an object, reading the bytes into a
// fresh one and comparing the fields. The container decides what a read does: on the sheet the
// text stays as stored, while on the print page the read also picks an optional text through the
// condition hook. The matcher and the question asked at print time are global hooks, so the
// fixture sets the first before each test and puts both back afterwards. The remaining tests call
// the methods directly for direction, painted characters, row visibility and the question.
constexpr long double Pi = 3.14159265358979323846264338327950288L;

// Fills the corners clockwise from the top left, in millimetres with y growing downwards. The
// order matters because the text direction is taken from the side between Corners[0] and
// Corners[1].
void Box(TKdLabel& text, long double l, long double t, long double r, long double b) {
    text.Corners[0] = {l, t};
    text.Corners[1] = {r, t};
    text.Corners[2] = {r, b};
    text.Corners[3] = {l, b};
}

// The matcher sees each list by its first condition's value: "ja" holds, anything else fails.
bool MatchByValue(const TConditionList& list) {
    // The empty test must come first, since list[0] does not exist in an empty list.
    return !list.empty() && list[0].Value.Get() == "ja";
}

class TextObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDrawingObjectClasses();
        SavedMatcher = LabelConditionsMatchHook;
        LabelConditionsMatchHook = MatchByValue;
    }
    void TearDown() override {
        LabelConditionsMatchHook = SavedMatcher;
        // A hook left set would answer for texts in later tests.
        AskLabelTextHook = nullptr;
    }
    bool (*SavedMatcher)(const TConditionList&) = nullptr;
    TTestContainer Sheet{TLabelContainerKind::Other, 4};
    TTestContainer Page{TLabelContainerKind::PrintPage, 4};
};

} // namespace

TEST_F(TextObjectTest, RoundTripOfEveryField) {
    TKdLabel text(&Sheet);
    Box(text, 10, 5, 40, 12);
    text.Text = "DL1ABC";
    text.FontName = "Courier New";
    text.FontHeight = 6.5;
    text.FontWidth = 2.25;
    text.FontStyle = fsBold | fsUnderline;
    text.FontColor = clNavy;
    text.AskAtPrint = true;
    text.SlashedZero = true;
    text.TextRow = 3;
    // Only the third slot is filled, so a read that mixed up the slots would show in the checks of
    // slots 0 and 2 below.
    text.TextConditions[2].push_back(MakeFilterCondition(0, "ja", 1));
    text.OptionalTexts[2] = "opt 3";
    const std::vector<uint8_t> stream = Store(text);
    EXPECT_EQ(stream[0], 'T');
    TKdLabel back(&Sheet);
    ASSERT_TRUE(Read(back, stream));
    EXPECT_EQ(back.Text, "DL1ABC");
    EXPECT_EQ(back.FontName, "Courier New");
    // 6.5 and 2.25 are exact in binary, so they survive storage as 8-byte doubles and can be
    // compared with equality.
    EXPECT_EQ(back.FontHeight, 6.5);
    EXPECT_EQ(back.FontWidth, 2.25);
    EXPECT_EQ(back.FontStyle, fsBold | fsUnderline);
    EXPECT_EQ(back.FontColor, clNavy);
    EXPECT_TRUE(back.AskAtPrint);
    EXPECT_TRUE(back.SlashedZero);
    EXPECT_EQ(back.TextRow, 3);
    ASSERT_EQ(back.TextConditions[2].size(), 1u);
    EXPECT_TRUE(back.TextConditions[0].empty());
    EXPECT_EQ(back.OptionalTexts[2], "opt 3");
    EXPECT_EQ(back.Corners[2].X, 40);
    EXPECT_EQ(back.GetBottomMm(), 12);
    // Not on a print page: the text stays as stored.
    EXPECT_FALSE(back.PrintDecided);

    // Every cut inside the part is refused.
    for (std::size_t cut = 1; cut < stream.size(); cut += 7) {
        TKdLabel shorter(&Sheet);
        EXPECT_FALSE(
            Read(shorter, std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<long>(cut))));
    }
    // An empty text is not stored at all.
    TKdLabel empty(&Sheet);
    empty.Text.clear();
    int32_t pos = 1;
    // Measuring needs no buffer. The call succeeds, and the unchanged position means a size of
    // zero.
    EXPECT_TRUE(empty.WriteToStream(nullptr, pos, true));
    EXPECT_EQ(pos, 1);
}

TEST_F(TextObjectTest, OlderVersionsLoadWithoutTheLaterFields) {
    TKdLabel text(&Sheet);
    Box(text, 1, 1, 9, 4);
    text.Text = "10";
    text.FontWidth = 3;
    text.SlashedZero = true;
    text.TextRow = 2;
    const std::vector<uint8_t> current = Store(text);
    // The version sits after the four optional texts (empty strings, one byte each).
    const std::size_t versionAt = 1 + 4 + 8 + StreamStringSize(text.FontName.size()) + 1 +
                                  StreamStringSize(text.Text.size()) + 1 + 64 + 4 * 4 + 4;
    // Confirms the computed offset: if the layout before the version changed, the 7 would not be
    // found here and the parts rebuilt below would be cut at the wrong place.
    int32_t stored = 0;
    std::memcpy(&stored, current.data() + versionAt, 4);
    ASSERT_EQ(stored, 7);
    // Rebuild older parts: cut the fields a version does not have.
    const struct {
        // After the version come the width (8 bytes), the slashed zero flag (1) and the row (4),
        // so version 2 keeps 8 bytes, version 6 keeps 9 and version 7 all 13.
        int32_t version;
        std::size_t keep; // bytes of the later fields kept
        long double width;
        bool slashed;
        int32_t row;
    } cases[] = {{1, 0, 0, false, 0}, {2, 8, 3, false, 0}, {6, 9, 3, true, 0}, {7, 13, 3, true, 2}};
    for (const auto& c : cases) {
        std::vector<uint8_t> old(current.begin(), current.begin() + static_cast<long>(versionAt));
        old.insert(old.end(), reinterpret_cast<const uint8_t*>(&c.version),
                   reinterpret_cast<const uint8_t*>(&c.version) + 4);
        old.insert(old.end(), current.begin() + static_cast<long>(versionAt + 4),
                   current.begin() + static_cast<long>(versionAt + 4 + c.keep));
        // What follows the 13 bytes is copied for every version, so the rest of the part stays
        // complete.
        old.insert(old.end(), current.begin() + static_cast<long>(versionAt + 4 + 13), current.end());
        TKdLabel back(&Sheet);
        // Values no case expects: a field missing from the stored version must be reset to 0, not
        // keep what the object held before.
        back.FontWidth = 99;
        back.TextRow = 99;
        ASSERT_TRUE(Read(back, old)) << c.version;
        EXPECT_EQ(back.FontWidth, c.width) << c.version;
        EXPECT_EQ(back.SlashedZero, c.slashed) << c.version;
        EXPECT_EQ(back.TextRow, c.row) << c.version;
        EXPECT_EQ(back.Text, "10");
    }
}

TEST_F(TextObjectTest, OptionalTextsOnAPrintPage) {
    TKdLabel text(&Sheet);
    Box(text, 1, 1, 9, 4);
    text.Text = "Grundtext";
    for (int k = 0; k < 4; ++k) {
        text.TextConditions[k].push_back(MakeFilterCondition(0, "ja", 1));
        text.OptionalTexts[k] = "Text " + std::to_string(k + 1);
    }
    const std::vector<uint8_t> allHold = Store(text);
    // Reading into an object on the print page makes the choice at once, without a separate call.
    TKdLabel first(&Page);
    ASSERT_TRUE(Read(first, allHold));
    EXPECT_EQ(first.Text, "Text 1"); // the first that holds wins
    EXPECT_TRUE(first.PrintDecided);
    EXPECT_TRUE(first.ChooseOptionalText()); // decided once
    EXPECT_EQ(first.Text, "Text 1");

    // Slot 0 now fails and slot 1 is empty, so the search goes on to slot 2. Slot 3 holds too but
    // comes later.
    text.TextConditions[0][0] = MakeFilterCondition(0, "nein", 1);
    text.TextConditions[1].clear(); // an empty list never holds
    TKdLabel third(&Page);
    ASSERT_TRUE(Read(third, Store(text)));
    EXPECT_EQ(third.Text, "Text 3");

    for (auto& list : text.TextConditions)
        list.clear();
    TKdLabel none(&Page);
    ASSERT_TRUE(Read(none, Store(text)));
    EXPECT_EQ(none.Text, "Grundtext");
    // With no conditions at all there is nothing to decide, and the base text is kept.
    EXPECT_FALSE(none.PrintDecided);
}

TEST_F(TextObjectTest, EscapementFollowsTheFirstSide) {
    TKdLabel text(&Sheet);
    Box(text, 10, 10, 40, 20);
    EXPECT_EQ(text.Escapement(), 0);
    // P2 straight above P1: turned 90 degrees counter-clockwise.
    text.Corners[1] = {10, -20};
    // Escapement counts tenths of a degree counter-clockwise. From (10, 10) to (10, -20) the side
    // runs up the label, which is 90 degrees or 900.
    EXPECT_EQ(text.Escapement(), 900);
    text.Corners[1] = {10, 40}; // straight below
    EXPECT_EQ(text.Escapement(), 2700);
    // Equal heights always read as 0, even for a first side that runs backwards.
    text.Corners[1] = {0, 10};
    EXPECT_EQ(text.Escapement(), 0);
    // Rotating the box by -90 degrees (counter-clockwise on the label) gives 900 as well.
    TKdLabel turned(&Sheet);
    Box(turned, 10, 10, 40, 20);
    turned.SetAngle(-Pi / 2);
    EXPECT_EQ(turned.Escapement(), 900);
    // The straight text keeps its turn in Angle, unlike the arc text, which moves it into
    // StartAngle.
    EXPECT_EQ(turned.Angle, -Pi / 2);
}

TEST_F(TextObjectTest, SlashedZeroAndTheTrailingBar) {
    TKdLabel text(&Sheet);
    text.Text = "10";
    text.SlashedZero = true;
    // The zero is replaced only in the text to be painted; Text itself keeps "10", so storing it
    // is not affected.
    EXPECT_EQ(text.PaintedText(), std::string("1\xD8"));
    EXPECT_EQ(text.Text, "10");
    text.Text = "Abfrage|";
    text.SlashedZero = false;
    EXPECT_EQ(text.PaintedText(), "Abfrage ");
}

TEST_F(TextObjectTest, RowsAndTheQuestionAtPrintTime) {
    TKdLabel text(&Sheet);
    text.TextRow = 2;
    // A current row below TextRow hides the text, the same row shows it, and a higher row leaves
    // the state as it was.
    text.UpdateRowVisibility(1);
    EXPECT_TRUE(text.RowHidden);
    text.UpdateRowVisibility(2);
    EXPECT_FALSE(text.RowHidden);
    text.UpdateRowVisibility(1); // only rows below hide it
    EXPECT_TRUE(text.RowHidden);
    text.UpdateRowVisibility(3);
    EXPECT_TRUE(text.RowHidden); // unchanged

    text.Text = "Abfrage|";
    text.AskAtPrint = true;
    // Static, so that the lambda can reach it without a capture.
    static std::string shown;
    AskLabelTextHook = [](TLabelObject*, std::string& value) {
        shown = value;
        value = "Gruss";
        return true;
    };
    // The trailing bar is removed before the question is shown. The answer replaces the text, and
    // AskAtPrint is cleared so that it is not asked again.
    EXPECT_TRUE(text.AskTextNow());
    EXPECT_EQ(shown, "Abfrage");
    EXPECT_EQ(text.Text, "Gruss");
    EXPECT_FALSE(text.AskAtPrint);
    AskLabelTextHook = [](TLabelObject*, std::string&) { return false; };
    text.AskAtPrint = true;
    // When the question is declined, the old text must not be printed, so only the bar remains.
    EXPECT_FALSE(text.AskTextNow());
    EXPECT_EQ(text.Text, "|"); // prints as a blank
}

TEST_F(TextObjectTest, ArcTextStreamAndStartAngle) {
    TKdRotLab arc(&Sheet);
    EXPECT_EQ(arc.StartAngle, 0); // kept until the first turn
    arc.SetAngle(Pi / 2);
    // StartAngle runs counter-clockwise while a positive turn is clockwise: 0 - Pi/2 is brought
    // into range by a full circle, giving 3 * Pi/2.
    EXPECT_NEAR(static_cast<double>(arc.StartAngle), static_cast<double>(3 * Pi / 2), 1e-12);
    TKdRotLab other(&Sheet);
    other.SetAngle(-Pi / 2);
    EXPECT_NEAR(static_cast<double>(other.StartAngle), static_cast<double>(Pi / 2), 1e-12);
    EXPECT_EQ(other.Angle, 0);

    arc.SetBoundsMm(5, 5, 45, 35);
    arc.Text = "QSL via Buero";
    arc.Upright = true;
    arc.Spacing = 0.05;
    arc.EndAngle = 4;
    arc.FontSize = 4.5;
    arc.FontStyle = fsItalic;
    arc.FontColor = clMaroon;
    // A known size, set so that the read can be seen to discard it.
    arc.LastPixelWidth = 160;
    const std::vector<uint8_t> stream = Store(arc);
    EXPECT_EQ(stream[0], 'O');
    const std::size_t flagAt =
        1 + 4 + 8 + StreamStringSize(arc.FontName.size()) + 1 + StreamStringSize(arc.Text.size()) + 24;
    EXPECT_EQ(stream[flagAt], 0xFF);
    TKdRotLab back(&Sheet);
    ASSERT_TRUE(Read(back, stream));
    EXPECT_EQ(back.Text, "QSL via Buero");
    EXPECT_TRUE(back.Upright);
    // The literal assigned above is a double, and the stream holds doubles too, so the comparison
    // must use 0.05 rounded to double and not 0.05L.
    EXPECT_EQ(back.Spacing, static_cast<long double>(0.05));
    EXPECT_EQ(back.EndAngle, 4);
    EXPECT_EQ(back.FontSize, 4.5);
    EXPECT_EQ(back.FontStyle, fsItalic);
    EXPECT_EQ(back.FontColor, clMaroon);
    // The box width follows from the bounds, 45 - 5 = 40.
    EXPECT_NEAR(static_cast<double>(back.BoxWidth), 40, 1e-9);
    // The first paint after a read is always a fitting one.
    EXPECT_EQ(back.LastPixelWidth, TKdRotLab::UnknownPixelSize);
    EXPECT_EQ(back.LastPixelHeight, TKdRotLab::UnknownPixelSize);
    for (std::size_t cut = 1; cut < stream.size(); cut += 5) {
        TKdRotLab shorter(&Sheet);
        EXPECT_FALSE(
            Read(shorter, std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<long>(cut))));
    }
}
