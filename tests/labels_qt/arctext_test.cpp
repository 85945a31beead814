// The text along an arc as it is painted (where each character stands and how it is turned, the
// fitting after a size change and the end angle it keeps), and the text and arc text taking their
// values from the designer's property bar and dialog.
#include "tests/labels/label_object_util.h"
#include "labels/eigens.h"
#include "labels/kdblatt.h"
#include "labels/kdlabel.h"
#include "labels/kdboxshapes.h"
#include "labels/kdpropbar.h"
#include "labels/kdrect.h"
#include "labels/kdrotlab.h"
#include "labels/kdsymbol.h"
#include "labels/labelobjects.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/gdicanvas.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

struct TInk {
    TRect Box{0, 0, -1, -1};
    int Count = 0;
    // Distances of the inked pixels from a centre.
    double MinRadius = 1e9;
    double MaxRadius = -1;
};

// The pixels of the colour, or, for red, any clearly reddish pixel: condensed fonts are drawn
// smoothed.
TInk Ink(const QImage& image, TColor colour, double cx = 0, double cy = 0) {
    TInk ink;
    ink.Box = {image.width(), image.height(), -1, -1};
    auto inked = [&](int x, int y) {
        if (colour != clRed) return At(image, x, y) == colour;
        const QColor c = image.pixelColor(x, y);
        return c.red() - c.green() >= 40 && c.red() - c.blue() >= 40;
    };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (inked(x, y)) {
                ++ink.Count;
                ink.Box.Left = std::min(ink.Box.Left, x);
                ink.Box.Top = std::min(ink.Box.Top, y);
                ink.Box.Right = std::max(ink.Box.Right, x);
                ink.Box.Bottom = std::max(ink.Box.Bottom, y);
                const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                ink.MinRadius = std::min(ink.MinRadius, r);
                ink.MaxRadius = std::max(ink.MaxRadius, r);
            }
    return ink;
}

// A circle of 40 mm (400 printer pixels) at the page's origin, red characters, no fill.
void Circle(TKdRotLab& arc, const std::string& text, long double fontMm = 4) {
    arc.SetBoundsMm(0, 0, 40, 40);
    arc.Text = text;
    arc.FontSize = fontMm;
    arc.FontColor = clRed;
    arc.PenColor = clBlack;
    arc.BrushStyle = 1;
    // Painted at this size before: the first paint draws at FontSize.
    arc.LastPixelWidth = arc.LastPixelHeight = 400;
}

QImage Printed(TKdRotLab& arc) {
    QImage image = MakeDeviceImage(400, 400, 254);
    TGdiCanvas canvas(&image);
    arc.PaintTo(canvas, 1, 0, 0);
    return image;
}

class ArcTextTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDrawingObjectClasses(); }
    TPaintContainer Page;
};

} // namespace

// One long dash (a flat character) shows where the first character stands and how it is turned:
// standing on the outline with its top towards the centre, its base line along the tangent.
TEST_F(ArcTextTest, FirstCharacterStandsAtStartAngleTurnedAlongTheArc) {
    const std::string dash = "\x97";
    struct Case {
        long double Start;
        long double Spacing;
        bool Upright;
        bool Vertical; // the dash runs up and down (on the left and right of the circle)
        TRect Within;  // where its ink must lie (printer pixels, 10 per mm)
    };
    const Case cases[] = {
        // Right of the centre, reading upwards: between the inner ellipse and the outline, above the
        // horizontal through the centre.
        {0, 0, false, true, {355, 150, 400, 202}},
        // The top, upside down, reading to the left.
        {Pi / 2, 0, false, false, {150, 0, 202, 45}},
        // The left, reading downwards.
        {Pi, 0, false, true, {0, 198, 45, 250}},
        // The bottom, upright, reading to the right.
        {3 * Pi / 2, 0, false, false, {198, 355, 250, 400}},
        // Spacing is added before the first character: from 0 by a quarter turn to the top.
        {0, Pi / 2, false, false, {150, 0, 202, 45}},
        // Upright at the top: reading to the right, its top at the outline.
        {Pi / 2, 0, true, false, {198, 0, 250, 45}},
    };
    for (const Case& c : cases) {
        TKdRotLab arc(&Page);
        Circle(arc, dash);
        arc.StartAngle = c.Start;
        arc.Spacing = c.Spacing;
        arc.Upright = c.Upright;
        const TInk ink = Ink(Printed(arc), clRed);
        const std::string where = "start " + std::to_string(static_cast<double>(c.Start)) + " spacing " +
                                  std::to_string(static_cast<double>(c.Spacing)) +
                                  (c.Upright ? " upright" : "");
        ASSERT_GT(ink.Count, 0) << where;
        EXPECT_GE(ink.Box.Left, c.Within.Left) << where;
        EXPECT_GE(ink.Box.Top, c.Within.Top) << where;
        EXPECT_LE(ink.Box.Right, c.Within.Right) << where;
        EXPECT_LE(ink.Box.Bottom, c.Within.Bottom) << where;
        const int w = ink.Box.Right - ink.Box.Left + 1, h = ink.Box.Bottom - ink.Box.Top + 1;
        if (c.Vertical)
            EXPECT_GT(h, 3 * w) << where;
        else
            EXPECT_GT(w, 3 * h) << where;
    }
}

// A whole text: every character lies in the ring between the inner ellipse (a character height in)
// and the outline, hanging on the lower half or standing upright on the upper half.
TEST_F(ArcTextTest, CharactersFollowTheRingOfTheEllipse) {
    for (const bool upright : {false, true}) {
        TKdRotLab arc(&Page);
        Circle(arc, "QSL DL1ABC 73");
        arc.Upright = upright;
        arc.StartAngle = upright ? Pi / 6 : Pi + Pi / 6;
        const TInk ink = Ink(Printed(arc), clRed, 200, 200);
        ASSERT_GT(ink.Count, 100) << upright;
        // The cell is 40 pixels high; a glyph's ink lies inside its cell.
        EXPECT_GE(ink.MinRadius, 200 - 40 - 3) << upright;
        EXPECT_LE(ink.MaxRadius, 200 + 2) << upright;
        if (upright)
            EXPECT_LT(ink.Box.Bottom, 200) << "upright stands on the upper arc";
        else
            EXPECT_GT(ink.Box.Top, 200) << "hanging text runs along the lower arc";
        // The characters are spread along the arc, not piled up at one place.
        EXPECT_GT(ink.Box.Right - ink.Box.Left, 200) << upright;
    }
}

// A filled ellipse: the characters stand on its outline; their cells do not cover it with the fill
// (a glyph's own ink may cross it).
TEST_F(ArcTextTest, CharactersLeaveTheOutlineWhole) {
    for (const bool upright : {false, true}) {
        TKdRotLab arc(&Page);
        Circle(arc, "QSL QSL QSL QSL QSL", 5);
        arc.BrushStyle = 0;
        arc.BrushColor = clYellow;
        arc.Upright = upright;
        arc.StartAngle = upright ? Pi / 6 : Pi;
        const QImage image = Printed(arc);
        int gaps = 0;
        for (int degree = 0; degree < 360; ++degree) {
            const double t = degree * std::numbers::pi / 180;
            const int x = static_cast<int>(std::lround(199.5 + 199 * std::cos(t)));
            const int y = static_cast<int>(std::lround(199.5 - 199 * std::sin(t)));
            bool outline = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (image.valid(x + dx, y + dy) &&
                        (At(image, x + dx, y + dy) == clBlack || At(image, x + dx, y + dy) == clRed))
                        outline = true;
            if (!outline) ++gaps;
        }
        EXPECT_EQ(gaps, 0) << (upright ? "upright" : "hanging");
        EXPECT_GT(Ink(image, clRed).Count, 200);
    }
}

// The first undisturbed paint fixes where the text ends; a smaller ellipse fits the text to that end,
// later paints at that size keep the fit, and a changed text fixes its end anew.
TEST_F(ArcTextTest, FitAfterResizeIsKeptUntilTheTextChanges) {
    TKdRotLab arc(&Page);
    Circle(arc, "QSL QSL QSL", 5);
    arc.StartAngle = Pi;
    const TInk natural = Ink(Printed(arc), clRed);
    const long double end = arc.EndAngle;
    EXPECT_GT(end, Pi + 0.5L);
    EXPECT_LT(end, 3 * Pi);

    arc.SetBoundsMm(0, 0, 30, 30);
    const QImage fitted = Printed(arc);
    EXPECT_EQ(arc.EndAngle, end);
    const TInk small = Ink(fitted, clRed);
    ASSERT_GT(small.Count, 0);
    // The same arc at three quarters of the size: smaller characters.
    EXPECT_LT(small.Count, natural.Count);
    // Painting again at the same size draws the fitted text, not FontSize again.
    EXPECT_EQ(Printed(arc), fitted);
    EXPECT_EQ(arc.EndAngle, end);

    // A longer text ends further on.
    arc.Text = "QSL QSL QSL QSL";
    arc.TextChanged();
    EXPECT_EQ(arc.EndAngle, 0);
    Printed(arc);
    EXPECT_GT(arc.EndAngle, end);
}

// A turn moves the start and the end alike, so the text covers the same arc afterwards.
TEST_F(ArcTextTest, TurningKeepsTheArcTheTextCovers) {
    struct Case {
        long double Start, End, Turn;
    };
    for (const Case& c : {Case{Pi, 4.0L, Pi / 2}, Case{0.2L, 1.5L, -Pi / 4}, Case{2.0L, 2.0L + Pi, 3.0L}}) {
        TKdRotLab arc(&Page);
        arc.StartAngle = c.Start;
        arc.EndAngle = c.End;
        arc.SetAngle(c.Turn);
        EXPECT_GE(arc.StartAngle, Pi / 2);
        EXPECT_LE(arc.StartAngle, 5 * Pi / 2);
        EXPECT_NEAR(static_cast<double>(arc.EndAngle - arc.StartAngle), static_cast<double>(c.End - c.Start),
                    1e-12);
        EXPECT_EQ(arc.Angle, 0);
    }
    // An end not yet fixed stays unfixed.
    TKdRotLab fresh(&Page);
    fresh.SetAngle(Pi / 2);
    EXPECT_EQ(fresh.EndAngle, 0);
}

// A design stored before its end was fixed: the first paint after loading has nothing to fit to and
// draws the text at its size (limited to half the semi-axes), instead of shrinking it away.
TEST_F(ArcTextTest, LoadedTextWithoutAnEndIsDrawnAtItsSize) {
    TKdRotLab designed(&Page);
    Circle(designed, "CQ DX", 4);
    designed.StartAngle = Pi;
    ASSERT_EQ(designed.EndAngle, 0);
    TKdRotLab loaded(&Page);
    ASSERT_TRUE(Read(loaded, Store(designed)));
    ASSERT_EQ(loaded.LastPixelWidth, TKdRotLab::UnknownPixelSize);
    const QImage first = Printed(loaded);
    EXPECT_EQ(first, Printed(designed));
    EXPECT_GT(Ink(first, clRed).Count, 100);
    EXPECT_GT(loaded.EndAngle, Pi);
}

// A character width below half a screen pixel still condenses the text: it is one pixel, never the
// font's natural width.
TEST_F(ArcTextTest, NarrowCharacterWidthNeverFallsBackToTheNaturalWidth) {
    auto paint = [this](long double fontWidth) {
        TKdLabel text(&Page);
        text.Corners[0] = {2, 2};
        text.Corners[1] = {40, 2};
        text.Corners[2] = {40, 8};
        text.Corners[3] = {2, 8};
        text.Text = "MMMMMMMM";
        text.FontHeight = 5;
        text.FontWidth = fontWidth;
        text.FontColor = clRed;
        text.BrushStyle = 1;
        QImage image = MakeDeviceImage(400, 100, 96);
        TGdiCanvas canvas(&image);
        text.PaintTo(canvas, 2, 0, 0); // screen resolution, 4 pixels per mm
        return Ink(image, clRed);
    };
    const TInk natural = paint(0);
    const TInk narrow = paint(0.1L);
    ASSERT_GT(natural.Count, 0);
    ASSERT_GT(narrow.Count, 0);
    TKdLabel text(&Page);
    text.FontWidth = 0.1L;
    EXPECT_EQ(text.CharWidthPixels(true), 1);
    text.FontWidth = 0;
    EXPECT_EQ(text.CharWidthPixels(true), 0);
    EXPECT_LT(narrow.Box.Right - narrow.Box.Left, (natural.Box.Right - natural.Box.Left) / 2);
}

// ---- the property bar and dialog ----

namespace {

// The designer's sheet at 254 pixels per inch (10 pixels per mm) with its bar and dialog.
class TextPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form.SetClientSize(800, 600);
        Sheet.SetBounds(0, 0, 800, 600);
        Sheet.ScreenPpiX = Sheet.ScreenPpiY = 254;
        Sheet.Background.SetBounds(0, 0, 800, 600);
        Sheet.LabelOutline.WidthMm = 70;
        Sheet.LabelOutline.HeightMm = 50;
        Sheet.LabelOutline.SetBounds(40, 40, 700, 500);
        SavedFonts = PropertyFontListHook;
        PropertyFontListHook = [] { return std::vector<std::string>{"Courier New", "Arial"}; };
        Dialog = std::make_unique<TEigenschaften>();
        Bar = std::make_unique<TEigenschaftsleiste>(&Form, &Sheet, Dialog.get());
        ShowSheetPropertyState(Sheet);
        ShowSheetDefaults(Sheet);
    }
    void TearDown() override {
        Bar.reset();
        Dialog.reset();
        PropertyFontListHook = SavedFonts;
    }
    template <class T> T& Add() { return *static_cast<T*>(Sheet.AddObject(std::make_unique<T>(&Sheet))); }

    TForm Form;
    TKdBlatt Sheet{&Form};
    std::vector<std::string> (*SavedFonts)() = nullptr;
    std::unique_ptr<TEigenschaften> Dialog;
    std::unique_ptr<TEigenschaftsleiste> Bar;
};

double Value(const TEdit& e) {
    return static_cast<double>(EditValue(e));
}

} // namespace

TEST_F(TextPropertyTest, ArcTextShowsAndTakesSpacingDirectionAndFont) {
    TKdRotLab& arc = Add<TKdRotLab>();
    arc.SetBoundsMm(10, 10, 50, 40);
    arc.Text = "QSL";
    arc.FontName = "Courier New";
    arc.FontSize = 3;
    arc.Spacing = 10 * 2 * Pi / 360;
    arc.Upright = true;
    arc.EndAngle = 1;
    arc.SetSelected(true);
    ASSERT_EQ(Dialog->SubjectShape, &arc);
    EXPECT_EQ(Bar->checkSpezial.Caption(), "Zeichen aufrecht");
    EXPECT_TRUE(Bar->checkSpezial.Checked());
    EXPECT_EQ(Dialog->lSpezial1.Caption(), "Zeichenabstand in \xB0");
    EXPECT_TRUE(Dialog->eSpezial1.Visible());
    EXPECT_NEAR(Value(Dialog->eSpezial1), 10, 1e-9);
    EXPECT_DOUBLE_EQ(Value(Dialog->eSGroesse), 3);
    EXPECT_EQ(Dialog->eSchriftBox.Text(), "Courier New");
    EXPECT_EQ(Dialog->eText.Text(), "QSL");

    Dialog->eSpezial1.SetText("5");
    Dialog->eSGroesse.SetText("6");
    Dialog->SelectFontByName("Arial");
    Bar->checkSpezial.SetChecked(false);
    Dialog->eText.SetText("QSL via DL1ABC");
    Bar->panelFarbeUmriss.SetColor(clNavy);
    Bar->btnZuweisen.SetEnabled(true);
    Bar->btnZuweisen.Click();
    EXPECT_NEAR(static_cast<double>(arc.Spacing), static_cast<double>(5 * 2 * Pi / 360), 1e-12);
    EXPECT_FALSE(arc.Upright);
    EXPECT_EQ(arc.FontSize, 6);
    EXPECT_EQ(arc.FontName, "Arial");
    EXPECT_EQ(arc.Text, "QSL via DL1ABC");
    // The characters take the outline colour.
    EXPECT_EQ(arc.FontColor, clNavy);
    // Another text ends elsewhere: the next paint fixes its end anew.
    EXPECT_EQ(arc.EndAngle, 0);
    EXPECT_NEAR(static_cast<double>(arc.GetRightMm() - arc.GetLeftMm()), 40, 1e-3);
}

TEST_F(TextPropertyTest, TextTakesHeightFontZeroAndRowAndItsBoxFollows) {
    TKdLabel& text = Add<TKdLabel>();
    text.Corners[0] = {10, 10};
    text.Corners[1] = {30, 10};
    text.Corners[2] = {30, 15};
    text.Corners[3] = {10, 15};
    text.Text = "DL1ABC";
    text.FontHeight = 5;
    text.FontWidth = 1.5;
    text.SetSelected(true);
    ASSERT_EQ(Dialog->SubjectShape, &text);
    // A text's box follows its characters.
    EXPECT_FALSE(Bar->ebreite.Enabled());
    EXPECT_FALSE(Dialog->eHoehe.Enabled());
    EXPECT_EQ(Dialog->CheckSpezial2.Caption(), "Null durchstreichen");
    EXPECT_TRUE(Dialog->CheckSpezial2.Visible());
    EXPECT_TRUE(Dialog->eDSNummer.Enabled());
    EXPECT_DOUBLE_EQ(Value(Dialog->eSGroesse), 5);

    // The same height keeps the fitted character width.
    Dialog->CheckSpezial2.SetChecked(true);
    Dialog->eDSNummer.SetText("2");
    Bar->btnZuweisen.SetEnabled(true);
    Bar->btnZuweisen.Click();
    EXPECT_TRUE(text.SlashedZero);
    EXPECT_EQ(text.TextRow, 2);
    EXPECT_EQ(text.FontWidth, static_cast<long double>(1.5));

    // A new height starts from the natural width, and the box takes the text's size.
    Dialog->eSGroesse.SetText("8");
    Dialog->eText.SetText("DL1ABC/P");
    Bar->panelFarbeUmriss.SetColor(clGreen);
    Bar->btnZuweisen.SetEnabled(true);
    Bar->btnZuweisen.Click();
    EXPECT_EQ(text.FontHeight, 8);
    EXPECT_EQ(text.FontWidth, 0);
    EXPECT_EQ(text.Text, "DL1ABC/P");
    EXPECT_EQ(text.FontColor, clGreen);
    int w = 0, h = 0;
    text.MeasureText(w, h);
    ASSERT_GT(w, 0);
    EXPECT_NEAR(static_cast<double>(text.GetRightMm() - text.GetLeftMm()), w / 10.0, 0.11);
    EXPECT_NEAR(static_cast<double>(text.GetBottomMm() - text.GetTopMm()), h / 10.0, 0.11);
    EXPECT_NEAR(static_cast<double>(text.GetLeftMm()), 10, 1e-3);
}

TEST_F(TextPropertyTest, RectangleAndEllipseTakeTheirOwnValues) {
    TkdRect& rect = Add<TkdRect>();
    rect.SetBoundsMm(10, 10, 30, 20);
    rect.CornerRadius = 1;
    rect.SetSelected(true);
    EXPECT_EQ(Dialog->lSpezial1.Caption(), "Rundung:");
    EXPECT_TRUE(Dialog->eSpezial1.Visible());
    EXPECT_DOUBLE_EQ(Value(Dialog->eSpezial1), 1);
    EXPECT_FALSE(Dialog->eSGroesse.Enabled());
    Dialog->eSpezial1.SetText("2,5");
    Bar->btnZuweisen.SetEnabled(true);
    Bar->btnZuweisen.Click();
    EXPECT_DOUBLE_EQ(static_cast<double>(rect.CornerRadius), 2.5);
    // No rounding beyond half the shorter side.
    Dialog->eSpezial1.SetText("40");
    Bar->btnZuweisen.SetEnabled(true);
    Bar->btnZuweisen.Click();
    EXPECT_NEAR(static_cast<double>(rect.CornerRadius), 5, 1e-6);

    TkdCircle& circle = Add<TkdCircle>();
    circle.SetBoundsMm(40, 10, 60, 30);
    circle.ArcAngle1 = Pi / 2;
    circle.ArcAngle2 = Pi;
    circle.SetSelected(true);
    ASSERT_EQ(Dialog->SubjectShape, &circle);
    EXPECT_EQ(Dialog->lSpezial1.Caption(), "Bogenwinkel 1");
    EXPECT_EQ(Dialog->lSpezial2.Caption(), "Bogenwinkel 2");
    EXPECT_EQ(Bar->checkSpezial.Caption(), "Kreisbogen");
    EXPECT_FALSE(Bar->ewinkel.Enabled());
    EXPECT_NEAR(Value(Dialog->eSpezial1), 90, 1e-9);
    EXPECT_NEAR(Value(Dialog->eSpezial2), 180, 1e-9);
    Dialog->eSpezial2.SetText("270");
    Bar->checkSpezial.SetChecked(true);
    Bar->btnZuweisen.SetEnabled(true);
    Bar->btnZuweisen.Click();
    EXPECT_NEAR(static_cast<double>(circle.ArcAngle2), static_cast<double>(3 * Pi / 2), 1e-12);
    EXPECT_NEAR(static_cast<double>(circle.ArcAngle1), static_cast<double>(Pi / 2), 1e-12);
    EXPECT_TRUE(circle.ArcOnly);
}

TEST_F(TextPropertyTest, SymbolPassesOnOnlyWhatWasChanged) {
    TKdSymbol& symbol = Add<TKdSymbol>();
    TkdRect& red = Add<TkdRect>();
    TkdRect& blue = Add<TkdRect>();
    red.SetBoundsMm(10, 10, 20, 20);
    blue.SetBoundsMm(25, 10, 35, 20);
    red.PenColor = clRed;
    blue.PenColor = clBlue;
    red.PenWidth = 0.2L;
    blue.PenWidth = 0.5L;
    for (TkdRect* m : {&red, &blue}) {
        m->SymbolMember = true;
        m->OwnerSymbol = &symbol;
        symbol.Members.push_back(m);
    }
    symbol.SetSelected(true);
    ASSERT_EQ(Dialog->SubjectShape, &symbol);
    EXPECT_FALSE(Bar->eStyle.Enabled());
    EXPECT_FALSE(Bar->ewinkel.Enabled()); // two rectangles cannot be turned
    // Moved only: every member keeps its colour and pen.
    Bar->eLinks.SetText("15");
    Bar->btnZuweisen.SetEnabled(true);
    Bar->btnZuweisen.Click();
    EXPECT_NEAR(static_cast<double>(red.GetLeftMm()), 15, 1e-6);
    EXPECT_EQ(red.PenColor, clRed);
    EXPECT_EQ(blue.PenColor, clBlue);
    EXPECT_EQ(blue.PenWidth, 0.5L);
    // A changed pen width reaches every member.
    Bar->eLinie.SetText("0,3");
    Bar->btnZuweisen.SetEnabled(true);
    Bar->btnZuweisen.Click();
    EXPECT_NEAR(static_cast<double>(red.PenWidth), 0.3, 1e-9);
    EXPECT_NEAR(static_cast<double>(blue.PenWidth), 0.3, 1e-9);
    EXPECT_EQ(red.PenColor, clRed);
}
