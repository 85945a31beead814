/*
 * Checks colours, inheritance between controls, and what is drawn, by reading back properties and
 * single pixels. Controls are created under a form or panel, which gives them colour and font
 * until they set their own. The canvas draws into an image in memory and the shape is grabbed from
 * its widget, so nothing has to be on screen.
 */
#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Colours, ResolveOwnPaletteAndSystemValues) {
    // Red is the lowest byte of a colour value, blue the highest of the three.
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
    EXPECT_EQ(ColorToRGB(PaletteRGB(239, 239, 239)), RGB(239, 239, 239));
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
    EXPECT_EQ(ColorToQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
    // No colour is turned into a fully transparent one, for it has no RGB value to show.
    EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
}

TEST(Colours, ControlsFollowTheirParentUntilSetThemselves) {
    TForm form;
    TPanel panel(&form);
    TLabel label(&panel);
    panel.SetColor(clWhite);
    EXPECT_EQ(label.Color(), clWhite);
    // Setting a colour ends the following; SetParentColor(true) drops the label's own colour and
    // takes the panel's again.
    label.SetColor(clRed);
    EXPECT_FALSE(label.ParentColor());
    label.SetParentColor(true);
    EXPECT_EQ(label.Color(), clWhite);

    panel.Font().SetSize(14);
    EXPECT_TRUE(label.ParentFont());
    EXPECT_EQ(label.Font().Size(), 14);
    // Changing the colour alone detaches the whole font: the size stays at the 14 taken over, even
    // when the panel goes to 10.
    label.Font().SetColor(clRed);
    EXPECT_FALSE(label.ParentFont());
    EXPECT_EQ(label.Font().Size(), 14);
    panel.Font().SetSize(10);
    EXPECT_EQ(label.Font().Size(), 14);
    label.SetParentFont(true);
    EXPECT_EQ(label.Font().Size(), 10);
}

TEST(Forms, KnowTheirControlsInCreationOrder) {
    TForm form;
    TPanel panel(&form);
    panel.SetName("panelAllgemein");
    TEdit edit(&panel);
    {
        // A control enters itself in its form when made and leaves when destroyed, so the count
        // goes from 3 back to 2. The edit counts too, though it sits in the panel.
        TLabel gone(&form);
        EXPECT_EQ(form.Components().size(), 3u);
    }
    ASSERT_EQ(form.Components().size(), 2u);
    EXPECT_EQ(form.Components()[0], &panel);
    EXPECT_EQ(form.Components()[1], &edit);
    EXPECT_EQ(form.FindComponent("panelAllgemein"), &panel);
    EXPECT_EQ(form.FindComponent("panelMenue"), nullptr);

    panel.SetBounds(5, 5, 100, 40);
    // The panel's far edges decide the size: 5 + 100 = 105 and 5 + 40 = 45.
    form.SizeToContents();
    EXPECT_EQ(form.ClientWidth(), 105);
    EXPECT_EQ(form.ClientHeight(), 45);
}

TEST(Edit, SameTextKeepsCaretAndSelection) {
    TForm form;
    TEdit edit(&form);
    edit.SetText("DL1ABC");
    edit.SetSelStart(2);
    edit.SetSelLength(3);
    int changes = 0;
    edit.OnChange = [&](TObject*) { ++changes; };
    // QLineEdit's setText moves the caret and drops the selection, so an equal text must not reach
    // it.
    edit.SetText("DL1ABC");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(edit.SelStart(), 2);
    EXPECT_EQ(edit.SelLength(), 3);
    edit.SetText("DL2");
    EXPECT_EQ(changes, 1);
}

TEST(Canvas, DrawsAndFloodFillsTheEnclosedArea) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.Brush.Style = bsClear;
    // The right and bottom edges are exclusive: the frame covers 2 to 11, and 12, 12 lies outside.
    // The clear brush leaves the inside white.
    canvas.Rectangle(2, 2, 12, 12);
    EXPECT_EQ(canvas.Pixel(2, 2), clBlack);
    EXPECT_EQ(canvas.Pixel(11, 11), clBlack);
    EXPECT_EQ(canvas.Pixel(12, 12), clWhite);
    canvas.Brush = TBrush{clYellow, bsSolid};
    // fsSurface fills as far as the given colour reaches, here the white at the starting point,
    // and the black frame stops it.
    canvas.FloodFill(5, 5, canvas.Pixel(5, 5), fsSurface);
    EXPECT_EQ(canvas.Pixel(5, 5), clYellow);
    EXPECT_EQ(canvas.Pixel(10, 10), clYellow);
    EXPECT_EQ(canvas.Pixel(15, 15), clWhite);
    canvas.MoveTo(0, 19);
    canvas.LineTo(19, 19);
    EXPECT_EQ(canvas.Pixel(10, 19), clBlack);
}

TEST(PageControl, SwitchesSheetsAndHidesTabs) {
    TForm form;
    TPageControl pages(&form);
    TTabSheet first(&pages);
    TTabSheet second(&pages);
    first.SetTag(1000);
    second.SetTag(1001);
    int changes = 0;
    pages.OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(pages.PageCount(), 2);
    // The first sheet becomes active by itself; only the switch made below counts as a change.
    EXPECT_EQ(pages.ActivePage(), &first);
    pages.SetActivePage(&second);
    EXPECT_EQ(pages.ActivePage(), &second);
    EXPECT_EQ(second.PageIndex(), 1);
    EXPECT_EQ(changes, 1);
    second.SetTabVisible(false);
    EXPECT_FALSE(second.TabVisible());
}

TEST(SpeedButton, GroupKeepsOneDown) {
    TForm form;
    TSpeedButton a(&form);
    TSpeedButton b(&form);
    a.SetGroupIndex(1);
    b.SetGroupIndex(1);
    a.Click();
    EXPECT_TRUE(a.Down());
    b.Click();
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    // A click on the button that is down leaves it down, as one of the group must be; AllowAllUp
    // lifts that rule.
    b.Click();
    EXPECT_TRUE(b.Down());
    b.SetAllowAllUp(true);
    b.Click();
    EXPECT_FALSE(b.Down());
}

TEST(Shape, PaintsItsPenAndBrush) {
    TForm form;
    TShape shape(&form);
    shape.SetBounds(0, 0, 20, 10);
    shape.SetPen(TPen{clRed, 1, psSolid});
    shape.SetBrush(TBrush{clBlue, bsSolid});
    // grab paints the widget into a pixmap without showing the form. The pen covers the outermost
    // pixel, the brush the inside.
    const QImage image = shape.Handle()->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(10, 5), QColor(0, 0, 255));
}

} // namespace
