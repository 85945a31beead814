// Print pages and label panels: millimetre/pixel conversions with cell offsets, paper alignment,
// printer margins and calibration; objects printed at printer resolution land where they belong.
#include "tests/labels/label_test_objects.h"

#include "datafiles/cataloglists.h"
#include "labels/kddetik.h"
#include "labels/lablproc.h"
#include "platform/vcl/forms.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks how a label page turns millimetres into printer or screen pixels and back, and that
// printed objects land on the expected pixels. The page asks its preview box for zoom, resolution,
// sheet margins, printer data and calibration; the fake here answers from public fields that a
// test sets before converting. The fixture links box and page both ways and points the global
// CurrentLabelRecord at a zeroed buffer of its own, which carries the paper alignment. The last
// test uses none of this and sizes a label panel inside a backing panel.
class TFakePreviewBox : public TPrintPreviewBox {
public:
    double ZoomPercent = 100;
    int PpiX = 96;
    int PpiY = 96;
    double LeftMargin = 0;
    double HorizPitch = 0;
    double TopMargin = 0;
    double VertPitch = 0;
    TKdDEtik* First = nullptr;
    int BgLeft = 0;
    int BgTop = 0;
    TDeviceCaps Caps;
    bool IsLandscape = false;
    int CalX = 0;
    int CalY = 0;

    double Zoom() const override { return ZoomPercent; }
    int PixelsPerInchX() const override { return PpiX; }
    int PixelsPerInchY() const override { return PpiY; }
    double SheetLeftMargin() const override { return LeftMargin; }
    double SheetHorizPitch() const override { return HorizPitch; }
    double SheetTopMargin() const override { return TopMargin; }
    double SheetVertPitch() const override { return VertPitch; }
    TKdDEtik* FirstPage() const override { return First; }
    int BackgroundLeft() const override { return BgLeft; }
    int BackgroundTop() const override { return BgTop; }
    TDeviceCaps PrinterCaps() const override { return Caps; }
    bool Landscape() const override { return IsLandscape; }
    int CalibrationMm(bool horiz) const override { return horiz ? CalX : CalY; }
};

class LabelPageTest : public ::testing::Test {
protected:
    // The global pointer is saved before it is redirected, so that TearDown can restore it and no
    // later test sees a pointer into this fixture's freed buffer.
    void SetUp() override {
        std::memset(Record.data(), 0, Record.size());
        SavedRecord = CurrentLabelRecord;
        CurrentLabelRecord = Record.data();
        Form.SetClientSize(800, 600);
        Page.SetBounds(10, 10, 400, 300);
        Page.PreviewBox = &Box;
        Box.First = &Page;
    }
    void TearDown() override { CurrentLabelRecord = SavedRecord; }
    // Writes through CurrentLabelRecord, so it needs SetUp to have run. The low hex digit is the
    // horizontal setting (0 left, 1 centred, 2 right), the high digit the vertical one.
    void SetAlignment(uint8_t alignment) { LayoutRec(CurrentLabelRecord).PrintAlignment = alignment; }

    std::vector<uint8_t> Record = std::vector<uint8_t>(LabelRecordMax);
    uint8_t* SavedRecord = nullptr;
    // Declared before Page, whose initialiser takes its address; members are destroyed in reverse,
    // so the form also outlives the page.
    TForm Form;
    TKdDEtik Page{&Form};
    TFakePreviewBox Box;
};

} // namespace

// Margins and pitch are in centimetres and cells count from 1. Column 2 starts at 5 + 70 = 75 mm,
// so 10 mm in the cell is 85 mm on the sheet: 85 * 600 / 25.4 = 2007.9, less the offset of 100,
// rounds to 1908.
TEST_F(LabelPageTest, PrinterPixelsOfACell) {
    Box.Caps.LogPixelsX = Box.Caps.LogPixelsY = 600;
    Box.Caps.PhysicalOffsetX = 100;
    Box.LeftMargin = 0.5;
    Box.HorizPitch = 7.0;
    Page.CellColumn = 2;
    EXPECT_EQ(Page.PagePix(10, true, false, false), 1908);
    // A length: no cell, no offset, no alignment, no calibration.
    Box.CalX = 2;
    EXPECT_EQ(Page.PagePix(10, true, false, true), 236);
    // The calibration is added to coordinates.
    EXPECT_EQ(Page.PagePix(10, true, false, false), 1955);
    // On the screen at 150 % zoom: the cell offset, no printer offset.
    Box.ZoomPercent = 150;
    EXPECT_EQ(Page.PagePix(10, true, true, false), RoundHalfEven(96 * 1.5L * 85 / 25.4L));
}

TEST_F(LabelPageTest, PaperAlignment) {
    // 254 dpi: ten pixels a millimetre. A printable width of 200 mm with a 5 mm margin, and a first page
    // that stands for 148 mm.
    Box.Caps.LogPixelsX = Box.Caps.LogPixelsY = 254;
    Box.Caps.HorzRes = 2000;
    Box.Caps.VertRes = 2870;
    Box.Caps.PhysicalOffsetX = 50;
    Box.Caps.PhysicalOffsetY = 40;
    Box.PpiX = Box.PpiY = 254;
    // At 254 dpi this is 148 x 210 mm. Centring shifts by (200 + 2 * 5 - 148) / 2 = 31 mm, right
    // alignment by 200 - 148 = 52 mm.
    Page.SetBounds(0, 0, 1480, 2100);
    struct TCase {
        const char* Name;
        uint8_t Alignment;
        bool Landscape;
        bool Horiz;
        int Expected;
    };
    // Left alignment subtracts the whole physical offset, centring half of it, and right alignment
    // adds it. In the vertical cases 85 / 2 is an integer division giving 42 mm, so the result is
    // 10 * 52 - 20 = 500.
    const TCase cases[] = {
        {"left", 0x00, false, true, 100 - 50},
        {"centred: b = 31, half the offset", 0x01, false, true, 410 - 25},
        {"right: b = 52, offset added", 0x02, false, true, 620 + 50},
        {"vertically centred acts on y", 0x10, false, false,
         RoundHalfEven(10 * (10 + (287 + 8 - 210) / 2)) - 20},
        {"horizontal setting off y in portrait", 0x01, false, false, 100 - 40},
        {"landscape: the horizontal setting acts on y", 0x01, true, false,
         RoundHalfEven(10 * (10 + (287 + 8 - 210) / 2)) - 20},
        {"landscape: x is left alone by it", 0x01, true, true, 100 - 50},
    };
    for (const TCase& c : cases) {
        SetAlignment(c.Alignment);
        Box.IsLandscape = c.Landscape;
        EXPECT_EQ(Page.PagePix(10, c.Horiz, false, false), c.Expected) << c.Name;
    }
}

TEST_F(LabelPageTest, MillimetresOnlyForScreenLengths) {
    Box.ZoomPercent = 200;
    Box.PpiX = 96;
    for (const bool forpaint : {false, true})
        for (const bool absolut : {false, true}) {
            // 96 pixels at 96 ppi are 25.4 mm, halved by the 200 % zoom to 12.7. The other three
            // flag combinations give exactly 0.
            const long double mm = Page.PageMm(96, true, forpaint, absolut);
            if (forpaint && absolut)
                EXPECT_NEAR(static_cast<double>(mm), 12.7, 1e-9);
            else
                EXPECT_EQ(mm, 0) << forpaint << absolut;
        }
    // Outside a preview the panel's own scale.
    Page.PreviewBox = nullptr;
    Page.PixelsPerMm = 4;
    EXPECT_EQ(Page.PageMm(20, true, true, true), 5);
    EXPECT_EQ(Page.PagePix(2.5L, true, false, false), 10);
}

TEST_F(LabelPageTest, PageGeometryInThePreview) {
    Box.ZoomPercent = 50;
    Box.BgLeft = 20;
    Box.BgTop = 30;
    Page.TopMm = 10;
    Page.LeftMm = 25.4L;
    Page.WidthMm = 210;
    Page.HeightMm = 297;
    // The zoom is a percentage, hence 2540 instead of 25.4: 96 * 10 * 50 / 2540 = 18.9 rounds to
    // 19, and the background's 30 pixels are added after rounding.
    EXPECT_EQ(Page.PageTopPix(), RoundHalfEven(96 * 10 * 50 / 2540.0L) + 30);
    EXPECT_EQ(Page.PageLeftPix(), 48 + 20);
    EXPECT_EQ(Page.PageWidthPix(), RoundHalfEven(96 * 210 * 50 / 2540.0L));
    EXPECT_EQ(Page.PageHeightPix(), RoundHalfEven(96 * 297 * 50 / 2540.0L));
    // The way back: 68 - 20 and 78 - 30 both leave 48 pixels, which at 50 % of 96 ppi is one inch.
    Page.SetBounds(68, 78, 100, 100);
    Page.TakePageLeft();
    Page.TakePageTop();
    EXPECT_NEAR(static_cast<double>(Page.LeftMm), 25.4, 1e-9);
    EXPECT_NEAR(static_cast<double>(Page.TopMm), 25.4, 1e-9);
}

// An object placed in column 2 of a sheet prints where the sheet puts it, to the printer pixel.
TEST_F(LabelPageTest, ObjectsPrintInTheirCell) {
    QImage paper = MakeDeviceImage(1000, 600, 254);
    Box.Caps = ImageDeviceCaps(1000, 600, 254, 254);
    Box.LeftMargin = 0.5;
    Box.HorizPitch = 4.0;
    Box.TopMargin = 1.0;
    Box.VertPitch = 3.0;
    Page.CellRow = 1;
    Page.CellColumn = 2;
    auto* box = new TTestBox(&Page); // takes cell (1, 2) from the page
    // The page takes ownership; the raw pointer stays usable for as long as the page keeps the
    // object.
    Page.AddObject(std::unique_ptr<TLabelObject>(box));
    box->PenColor = clRed;
    box->BrushColor = clBlue;
    box->SetBoundsMm(2, 3, 12, 8);
    Page.CellColumn = 1; // the page moves on; the object hands its own cell back
    {
        TGdiCanvas canvas(&paper);
        Page.PrintObjects(canvas);
    }
    // left edge: 0.5 cm + 4 cm + 2 mm = 47 mm -> pixel 470; top: 10 + 3 = 13 mm -> 130
    const auto at = [&](int x, int y) { return paper.pixelColor(x, y); };
    // Probing both sides of an edge catches a shift of a single pixel: 470 is the first red
    // column, 469 is still paper.
    EXPECT_EQ(at(470, 150), QColor(Qt::red));
    EXPECT_EQ(at(469, 150), QColor(Qt::white));
    EXPECT_EQ(at(500, 130), QColor(Qt::red));
    EXPECT_EQ(at(500, 129), QColor(Qt::white));
    EXPECT_EQ(at(500, 150), QColor(Qt::blue));
    // right edge exclusive at 57 mm
    EXPECT_EQ(at(569, 150), QColor(Qt::red));
    EXPECT_EQ(at(570, 150), QColor(Qt::white));

    // Hidden for the current QSO: not printed.
    box->PrintHidden = true;
    // A fresh image is needed because the first one still shows the printed box.
    QImage blank = MakeDeviceImage(1000, 600, 254);
    {
        TGdiCanvas canvas(&blank);
        Page.PrintObjects(canvas);
    }
    EXPECT_EQ(blank.pixelColor(500, 150), QColor(Qt::white));
}

TEST(LabelPanel, ScaleAndPaint) {
    TForm form;
    form.SetClientSize(400, 300);
    TPanel backing(&form);
    backing.SetBounds(0, 0, 241, 161);
    TGetLabelPanel panel(&backing);
    // Both keys empty and no height: nothing changes.
    panel.SetBounds(1, 2, 30, 40);
    SizeLabelPreview("", "", &panel, &backing, 0, 50);
    EXPECT_EQ(panel.Left(), 1);
    EXPECT_EQ(panel.Width(), 30);
    SizeLabelPreview("", "", &panel, &backing, 9, 14);
    // The 14 x 9 cm proportion is kept and the panel is centred: (241 - 217) / 2 = 12 and (161 -
    // 139) / 2 = 11.
    EXPECT_EQ(panel.Width(), 217);
    EXPECT_EQ(panel.Height(), 139);
    EXPECT_EQ(panel.Left(), 12);
    EXPECT_EQ(panel.Top(), 11);
    EXPECT_NEAR(static_cast<double>(panel.PixelsPerMm), 1.549, 0.001);
    EXPECT_EQ(panel.LabelPix(100, true, true, false), RoundHalfEven(100 * panel.PixelsPerMm));
    // With these flags the conversion uses 96 ppi; the panel's own scale would give about 62 mm.
    EXPECT_NEAR(static_cast<double>(panel.LabelMm(96, true, true, true)), 25.4, 1e-9);

    TTestBox* box = AddBox(panel, "p", 10, 10, 40, 30);
    box->BrushColor = clBlue;
    box->RecalcPixels();
    form.Show();
    const QImage shot = panel.Handle()->grab().toImage();
    // 20 mm is pixel 31 at this scale, well inside the box of 10 to 40 by 10 to 30 mm.
    const int x = RoundHalfEven(20 * panel.PixelsPerMm);
    const int y = RoundHalfEven(20 * panel.PixelsPerMm);
    EXPECT_EQ(shot.pixelColor(x, y), QColor(Qt::blue));
    // Sizing again frees the objects shown.
    SizeLabelPreview("", "", &panel, &backing, 9, 14);
    // From here on the pointer returned by AddBox is dangling.
    EXPECT_TRUE(panel.Objects().empty());
}
