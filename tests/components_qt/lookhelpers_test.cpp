/*
 * Exercises the routines that give windows their look, together with the small controls that draw
 * themselves. The layout routines walk a form and choose colours, positions and visibility by
 * component name or Tag, so the tests build small forms with such names and Tags and read the
 * properties afterwards. The outcome depends on two global options, one for colour and one for
 * screen scaling, which a fixture saves and restores around the tests that change them. Drawing is
 * checked by sampling single pixels from an off-screen image.
 */
#include "components/btchkbox.h"
#include "components/kdedit.h"
#include "components/lookhelpers.h"
#include "components/vxrbtn.h"
#include "components/vxrlinie.h"
#include "core/settings.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Keeps the look settings of one test to itself.
class Look : public testing::Test {
protected:
    void SetUp() override {
        Coloured = ColouredLayoutOption;
        ScalingSaved = ScreenScalingOption;
    }
    // Runs after a failed assertion too, so a failing test cannot pass its options on to the next.
    void TearDown() override {
        ColouredLayoutOption = Coloured;
        ScreenScalingOption = ScalingSaved;
    }
    bool Coloured = true;
    bool ScalingSaved = true;
};

using ScaleToScreen = Look;

TEST_F(ScaleToScreen, WideWindowScalesOnce) {
    ScreenScalingOption = true;
    TForm form;
    // This width leads to the factor 1.1 expected below, while the 1100 of the next test is still
    // too narrow to scale.
    form.SetBounds(0, 0, 1133, 700);
    form.Font().SetSize(10);
    TkdEdit edit(&form);
    edit.SetBounds(100, 50, 121, 21);
    edit.Font().SetSize(8);
    TLabel label(&form);
    label.SetBounds(10, 15, 45, 13);
    TEdit plain(&form);
    // Same bounds as the TkdEdit above, so a different result can come only from the type of
    // control.
    plain.SetBounds(100, 50, 121, 21);
    TShape shape(&form);
    shape.SetBounds(5, 5, 25, 25);

    // The caller keeps both values. They are the form's memory of having been scaled.
    bool scaled = false;
    double factor = 1;
    ScaleFormToScreen(form, scaled, factor);
    EXPECT_TRUE(scaled);
    EXPECT_DOUBLE_EQ(factor, 1.1);
    EXPECT_EQ(form.Font().Size(), 11);
    EXPECT_EQ(edit.Left(), 110);
    EXPECT_EQ(edit.Top(), 55);
    // 121 times 1.1 is 133.1 and 21 times 1.1 is 23.1; both are rounded to whole pixels.
    EXPECT_EQ(edit.Width(), 133);
    EXPECT_EQ(edit.Height(), 23);
    EXPECT_EQ(edit.Font().Size(), 8); // 8.8, its own font
    EXPECT_EQ(label.Left(), 11);
    EXPECT_EQ(label.Height(), 14);
    // The label still follows the form's font, so it grows with the form and must not be scaled a
    // second time by itself.
    EXPECT_TRUE(label.ParentFont());
    EXPECT_EQ(shape.Width(), 28);  // 27.5: halves to even
    EXPECT_EQ(plain.Width(), 121); // plain edits keep their size

    // With the flag already set the call changes nothing. Otherwise Left would go on from 110 to
    // 121.
    ScaleFormToScreen(form, scaled, factor);
    EXPECT_EQ(edit.Left(), 110);
    EXPECT_EQ(form.Font().Size(), 11);
}

TEST_F(ScaleToScreen, NarrowWindowsAndLoadedSettingsNever) {
    TForm form;
    form.SetBounds(0, 0, 1100, 700);
    TLabel label(&form);
    label.SetBounds(10, 10, 40, 13);
    bool scaled = false;
    double factor = 1;
    ScreenScalingOption = true;
    ScaleFormToScreen(form, scaled, factor);
    EXPECT_FALSE(scaled);
    // Now the window is wide enough, so the switched-off option alone has to prevent scaling. Flag
    // and factor keep the values they came in with.
    form.SetBounds(0, 0, 1200, 700);
    ScreenScalingOption = false;
    ScaleFormToScreen(form, scaled, factor);
    EXPECT_FALSE(scaled);
    EXPECT_EQ(label.Left(), 10);
    EXPECT_EQ(factor, 1);
}

// A window with the designer's conventions and a side menu of three entries.
class TMenuWindow : public TForm {
public:
    // The members are built before this body runs, so it can set names, Tags and bounds on
    // finished controls. The names and Tags are what the layout routines search for, and changing
    // one changes which rule applies.
    TMenuWindow() {
        panelCaption1.SetName("panelCaption1");
        panelCaption1.SetBounds(0, 0, 550, 35);
        panelCaption1.SetTag(10001);
        lCaption1.SetName("lCaption1");
        panelMenue.SetName("panelMenue");
        panelMenue.SetTag(10006);
        panelMenue.SetBounds(0, 40, 145, 300);
        // Menu entry and sheet belong together by carrying the same Tag, here 1000 to 1002, not by
        // their position.
        for (int i = 0; i < 3; ++i)
            menu[i].SetTag(1000 + i);
        panelAllgemein.SetName("panelAllgemein");
        panelAllgemein.SetBounds(150, 40, 400, 300);
        panelButtons.SetName("panelButtons");
        panelButtons.SetBounds(150, 345, 400, 30);
        for (int i = 0; i < 3; ++i) {
            sheets[i].SetTag(1000 + i);
            // The side menu takes the place of the tabs. The classic layout has to show them
            // again.
            sheets[i].SetTabVisible(false);
        }
        linie.SetBounds(0, 0, 10, 1);
        // Set so that the classic layout has something to switch off.
        button.SetFlat(true);
    }
    // Members are built in this order and destroyed in reverse, so a parent has to be declared
    // before the controls placed on it.
    TPanel panelCaption1{this};
    TLabel lCaption1{&panelCaption1};
    TPanel panelMenue{this};
    TPanel menu[3] = {TPanel(&panelMenue), TPanel(&panelMenue), TPanel(&panelMenue)};
    // Lies on the middle entry, to test a mouse event that arrives from a child of a menu panel.
    TPaintBox menuPicture{&menu[1]};
    TPanel panelAllgemein{this};
    TPageControl pages{&panelAllgemein};
    TTabSheet sheets[3] = {TTabSheet(&pages), TTabSheet(&pages), TTabSheet(&pages)};
    TVXRLinie linie{&panelAllgemein};
    TPanel panelButtons{this};
    TVXRBtn button{&panelButtons};
};

TEST_F(Look, ColouredLayoutByNames) {
    ColouredLayoutOption = true;
    TMenuWindow form;
    ApplyColourScheme(form);
    EXPECT_EQ(form.Color(), FormColour);
    // The text colour is derived from the background, so it stays readable if the scheme colour
    // changes.
    EXPECT_EQ(form.Font().Color(), ContrastTextColor(FormColour));
    EXPECT_EQ(form.panelAllgemein.Color(), EntryPanelColour);
    EXPECT_EQ(form.panelAllgemein.Font().Color(), PanelTextColour);
    EXPECT_EQ(form.panelCaption1.Color(), CaptionColour);
    EXPECT_EQ(form.lCaption1.Font().Color(), ContrastTextColor(CaptionColour));
    EXPECT_EQ(form.button.ButtonColour, ButtonColour);
    EXPECT_TRUE(form.panelMenue.Visible());
}

TEST_F(Look, ClassicLayoutByNames) {
    ColouredLayoutOption = false;
    TMenuWindow form;
    ApplyColourScheme(form);
    EXPECT_EQ(form.Color(), clBtnFace);
    // Without the side menu the sheets are reached through their tabs, which is why these become
    // visible further down.
    EXPECT_FALSE(form.panelMenue.Visible());
    EXPECT_TRUE(form.panelAllgemein.ParentColor());
    EXPECT_EQ(form.panelAllgemein.BevelOuter(), bvNone);
    EXPECT_EQ(form.panelAllgemein.Top(), 1);
    // With the caption gone the entry panel moves from 40 up to 1. Its height of 300 puts the
    // button panel directly below it, at 301.
    EXPECT_EQ(form.panelButtons.Top(), 301);
    EXPECT_EQ(form.menu[0].BevelOuter(), bvRaised); // Tag 1000 keeps its own look
    EXPECT_EQ(form.menu[1].BevelOuter(), bvNone);
    EXPECT_TRUE(form.sheets[2].TabVisible());
    EXPECT_TRUE(form.pages.MultiLine());
    EXPECT_FALSE(form.linie.Visible());
    EXPECT_FALSE(form.button.Flat());
    // The window fits its contents.
    EXPECT_EQ(form.ClientHeight(), 301 + 30);
}

TEST_F(Look, LayoutByTags) {
    ColouredLayoutOption = true;
    TForm form;
    TPanel caption(&form);
    caption.SetTag(10001);
    TPanel sub(&form);
    sub.SetTag(10004);
    TLabel inSub(&sub);
    TPanel hidden(&form);
    hidden.SetTag(10008);
    ApplyColourSchemeByTag(form);
    EXPECT_EQ(caption.Color(), CaptionColour);
    // A sub-panel is set off from the entry panel by a shade of the same colour, and the label on
    // it takes its contrast from that shade.
    EXPECT_EQ(sub.Color(), ShadeColor(EntryPanelColour, -10));
    EXPECT_EQ(inSub.Font().Color(), ContrastTextColor(sub.Color()));

    // The same form is laid out a second time, so the classic layout also has to undo the colours
    // of the first call.
    ColouredLayoutOption = false;
    // Moves the label away from the edge so that the new position 8 can be seen to come from the
    // layout.
    inSub.SetLeft(30);
    ApplyColourSchemeByTag(form);
    EXPECT_TRUE(caption.ParentColor());
    EXPECT_FALSE(hidden.Visible());
    EXPECT_EQ(inSub.Left(), 8);
    EXPECT_EQ(inSub.Font().Size(), 10);
}

TEST_F(Look, SideMenuSwitchesSheets) {
    ColouredLayoutOption = true;
    TMenuWindow form;
    ApplyColourScheme(form);
    // The panel's Tag, 1002, picks the sheet with the same Tag. A sender of another type, such as
    // the button below, leaves the page as it is.
    ShowSheetForPanel(form, form.pages, &form.menu[2]);
    EXPECT_EQ(form.pages.ActivePage(), &form.sheets[2]);
    ShowSheetForPanel(form, form.pages, &form.button); // not a panel
    EXPECT_EQ(form.pages.ActivePage(), &form.sheets[2]);

    // Down on the last sheet goes round to Tag 1000, Up on it to the highest Tag.
    StepSheetByKey(form, form.pages, VK_DOWN);
    EXPECT_EQ(form.pages.ActivePage(), &form.sheets[0]);
    // The keys have gone from sheet 2 round to 0, and this one goes back round to 2, so both ends
    // of the ring are crossed.
    StepSheetByKey(form, form.pages, VK_UP);
    EXPECT_EQ(form.pages.ActivePage(), &form.sheets[2]);
    StepSheetByKey(form, form.pages, VK_UP);
    EXPECT_EQ(form.pages.ActivePage(), &form.sheets[1]);
    // Keys other than the arrows must not change the page.
    StepSheetByKey(form, form.pages, VK_RETURN);
    EXPECT_EQ(form.pages.ActivePage(), &form.sheets[1]);

    // Colours the entry that shares the sheet's Tag and returns the others to their parent's
    // colour.
    SelectMenuPanelForSheet(form, form.sheets[1]);
    EXPECT_EQ(form.menu[1].Color(), CaptionColour);
    EXPECT_TRUE(form.menu[0].ParentColor());

    // The mouse over an entry lights it up; the selected one stays as it is.
    const TColor hover = ShadeColor(form.panelCaption1.Color(), 60);
    HighlightMenuPanel(form, &form.menu[0]);
    EXPECT_EQ(form.menu[0].Color(), hover);
    // Lighting one entry puts out the previous one, so there is no separate call for the mouse
    // leaving.
    HighlightMenuPanel(form, &form.menu[2]);
    EXPECT_TRUE(form.menu[0].ParentColor());
    EXPECT_EQ(form.menu[2].Color(), hover);
    EXPECT_EQ(form.menu[1].Color(), CaptionColour);
    // A control inside an entry counts as that entry. As it is the selected one, this call just
    // puts out entry 2.
    HighlightMenuPanel(form, &form.menuPicture); // the selected entry's picture: nothing lights up
    EXPECT_EQ(form.menu[1].Color(), CaptionColour);
    EXPECT_TRUE(form.menu[2].ParentColor());
}

TEST_F(Look, OwnerDrawnMenusOnlyInColour) {
    QImage image(200, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    // Starting values that differ from the coloured result, so an untouched measurement can be
    // told from a calculated one.
    int width = 50;
    int height = 10;
    ColouredLayoutOption = false;
    MeasureColouredMenuItem("Logbuch", canvas, width, height);
    DrawColouredMenuItem("Logbuch", canvas, Rect(0, 0, 200, 19), true);
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 10);
    // The white of the empty image is still there: with colour off, drawing is left alone even for
    // a selected item.
    EXPECT_EQ(canvas.Pixel(100, 10), clWhite);

    ColouredLayoutOption = true;
    MeasureColouredMenuItem("Logbuch", canvas, width, height);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 19);
    EXPECT_EQ(canvas.Font.Name(), "Arial");
    DrawColouredMenuItem("Logbuch", canvas, Rect(0, 0, 200, 19), true);
    // Sampled near the right edge, clear of the text, to get the background. ColorToRGB makes the
    // colour comparable with a pixel.
    EXPECT_EQ(canvas.Pixel(190, 10), ColorToRGB(CaptionColour));
    DrawColouredMenuItem("Logbuch", canvas, Rect(0, 0, 200, 19), false);
    // Drawing unselected over the same image must cover the earlier selection colour completely.
    EXPECT_EQ(canvas.Pixel(190, 10), ShadeColor(ListCursorColour, 70));
}

TEST(Icons, DrawIntoGridCellsAndPaintBoxes) {
    QImage cell(80, 20, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QImage box(20, 20, QImage::Format_RGB32);
    box.fill(Qt::white);
    TCanvas grid(&cell);
    TCanvas paint(&box);
    // Starts at 2 and ends at 18 in a cell 20 high, which leaves a strip above and below that has
    // to stay white.
    const TRect rect = Rect(0, 2, 80, 18);
    DrawNoteIcon(&grid, nullptr, rect);
    EXPECT_EQ(grid.Pixel(7, 9), clYellow);
    // One call draws on both canvases. In the grid the icon sits 30 pixels further right, at 37
    // instead of 7, because the icons share a cell and have their own places in it; the paint box
    // holds it alone.
    DrawQslIcon(&grid, &paint, rect);
    EXPECT_EQ(grid.Pixel(37, 9), RGB(255, 255, 170));
    EXPECT_EQ(paint.Pixel(7, 9), RGB(255, 255, 170));
    EXPECT_EQ(grid.Pixel(49, 15), clBlack);
    DrawWebIcon(&grid, nullptr, rect);
    EXPECT_EQ(grid.Pixel(59, 3), clRed);
    EXPECT_EQ(grid.Font.Name(), "Arial");
    // Taken after the web icon has set its font, to show that the remark icon leaves the size as
    // it found it.
    const int size = grid.Font.Size();
    DrawRemarkIcon(&grid, nullptr, rect);
    EXPECT_EQ(grid.Pixel(17, 10), RGB(128, 128, 128));
    EXPECT_EQ(grid.Font.Size(), size);
    // Nothing outside the cell's rectangle.
    EXPECT_EQ(grid.Pixel(70, 0), clWhite);
}

TEST(SmallControls, BitCheckBoxStates) {
    TForm form;
    TBitCheckBox box(&form);
    EXPECT_EQ(box.Width(), 97);
    EXPECT_EQ(box.Height(), 17);
    int clicks = 0;
    box.OnClick = [&](TObject*) { ++clicks; };
    // Adds the third state. The clicks then run from unchecked over grayed to checked and back,
    // and grayed does not count as checked.
    box.SetAllowGrayed(true);
    box.Click();
    EXPECT_EQ(box.State(), cbGrayed);
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(box.BitmapName(), "TBITCHECKBOXLEER");
    box.Click();
    EXPECT_EQ(box.State(), cbChecked);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(box.BitmapName(), "TBITCHECKBOXBLAU");
    box.SetColorHaken(RGB(255, 0, 0));
    EXPECT_EQ(box.BitmapName(), "TBITCHECKBOXROT");
    box.SetColorHaken(clGreen);
    EXPECT_EQ(box.BitmapName(), "TBITCHECKBOXGRUEN");
    // One step away from clGreen's 128. Just the exact red and green have pictures of their own;
    // this colour falls back to blue.
    box.SetColorHaken(RGB(0, 129, 0));
    EXPECT_EQ(box.BitmapName(), "TBITCHECKBOXBLAU");
    box.Click();
    EXPECT_EQ(box.State(), cbUnchecked);
    // Without the grayed state a click leads straight from unchecked to checked.
    box.SetAllowGrayed(false);
    box.Click();
    EXPECT_TRUE(box.Checked());
    uint16_t key = VK_SPACE;
    // The space bar toggles like a click.
    box.KeyDown(key, 0);
    EXPECT_FALSE(box.Checked());

    // It paints its picture at the left and the caption right of it.
    box.SetCaption("&Aktiv");
    box.SetColor(clWhite);
    // grab renders the widget into an image without a visible window.
    const QImage image = box.Handle()->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 2), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(90, 8), QColor(255, 255, 255));
}

TEST(SmallControls, LineUnderLabelAndField) {
    TForm form;
    TLabel label(&form);
    label.SetBounds(10, 0, 40, 13);
    TEdit edit(&form);
    edit.SetBounds(60, 100, 120, 21);
    TVXRLinie line(&form);
    line.SetOwnerLeft(&label);
    line.SetOwnerRight(&edit);
    // The label is moved down from 0 to stand beside the field, which ends at 121; its own 13
    // pixels end at 117, just above the line.
    EXPECT_EQ(label.Top(), 104);
    // The line covers the field's last pixel row: 100 + 21 - 1. It runs from the label's left edge
    // at 10 to the field's right edge at 180, hence the width of 170.
    EXPECT_EQ(line.Top(), 120);
    EXPECT_EQ(line.Left(), 10);
    EXPECT_EQ(line.Width(), 170);
    EXPECT_EQ(line.Height(), 1);
    EXPECT_EQ(line.Pen().Color, PaletteRGB(239, 239, 239));

    TPanel white(&form);
    white.SetColor(clWhite);
    TEdit field(&white);
    field.SetBounds(50, 10, 100, 21);
    TVXRLinie alone(&white);
    alone.SetOwnerRight(&field);
    // Without a label the line begins 10 pixels before the field, at 50 - 10, and is longer by the
    // same amount: 150 - 40 is 110.
    EXPECT_EQ(alone.Left(), 40);
    EXPECT_EQ(alone.Top(), 30);
    EXPECT_EQ(alone.Width(), 110);
    // On a white parent the line is silver instead of the paler grey used on the form. The group
    // box below follows the same rule.
    EXPECT_EQ(alone.Pen().Color, clSilver);

    TGroupBox group(&form);
    group.SetColor(clWhite);
    TEdit inGroup(&group);
    inGroup.SetBounds(50, 10, 100, 21);
    TVXRLinie grouped(&group);
    grouped.SetOwnerRight(&inGroup);
    EXPECT_EQ(grouped.Pen().Color, clSilver);
}

TEST(SmallControls, FlatButtonIsARoundedRectangleInItsColour) {
    TForm form;
    TVXRBtn button(&form);
    button.SetBounds(0, 0, 80, 25);
    button.SetCaption("OK");
    EXPECT_TRUE(button.Flat());
    // A plain field, so setting it does not repaint by itself; the grab that follows draws with
    // the new colour.
    button.ButtonColour = RGB(10, 200, 30);
    QImage image = button.Handle()->grab().toImage();
    // This point lies left of the centred caption, in the filled area. The one at the top edge
    // hits the outline.
    EXPECT_EQ(image.pixelColor(6, 12), QColor(10, 200, 30));
    EXPECT_EQ(image.pixelColor(40, 1), QColor(0, 0, 0));
    button.SetEnabled(false);
    // The first image is a copy, so the disabled look needs a new grab. The outline turns from
    // black to grey.
    image = button.Handle()->grab().toImage();
    EXPECT_EQ(image.pixelColor(40, 1), QColor(192, 192, 192));
}

} // namespace
