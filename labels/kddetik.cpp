/*
 * Converts between millimetres and pixels for two kinds of label container and paints their
 * objects. Each constructor installs its converters as the OnKonvPix2mm and OnKonvmm2Pix
 * callbacks. TKdDEtik works from PreviewBox, which supplies screen resolution and zoom for
 * painting, and printer resolution, offsets and alignment for output. TGetLabelPanel needs no
 * preview and uses a plain scale. A change of objects invalidates the control, and Paint then
 * draws them through a transparent layer.
 */
#include "labels/kddetik.h"

#include "datafiles/cataloglists.h"
#include "labels/labelrec.h"
#include "platform/vcl/printers.h"

#include <QImage>

#include <cmath>

// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The
// value must fit an int.
int RoundHalfEven(long double value) {
    return static_cast<int>(std::nearbyint(value));
}

namespace {

int DefaultPrinterResolution(bool horiz) {
    return horiz ? Printer().XResolution() : Printer().YResolution();
}

// The objects of a container drawn over what the control painted already.
void PaintContainer(TLabelContainer& container, TCanvas& target, int width, int height) {
    if (width <= 0 || height <= 0 || container.Objects().empty()) return;
    QImage layer(width, height, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMetre = static_cast<int>(std::lround(ScreenPixelsPerInch / 0.0254));
    layer.setDotsPerMeterX(dotsPerMetre);
    layer.setDotsPerMeterY(dotsPerMetre);
    // A new QImage holds undefined pixels, so it must be cleared or stray content would cover what
    // the control painted.
    layer.fill(Qt::transparent);
    {
        // The inner block ends the canvas, and with it the painting on the layer, before the layer
        // is drawn to the target.
        TGdiCanvas canvas(&layer);
        container.PaintObjects(canvas);
    }
    target.DrawImage(0, 0, layer);
}

uint8_t CurrentAlignment() {
    return CurrentLabelRecord != nullptr ? LayoutRec(CurrentLabelRecord).PrintAlignment : 0;
}

} // namespace

int (*LabelPrinterResolutionHook)(bool horiz) = DefaultPrinterResolution;

// ---- TKdDEtik ----

TKdDEtik::TKdDEtik(TWinControl* parent)
    : TCustomControl(parent), TLabelContainer(TLabelContainerKind::PrintPage) {
    OnKonvPix2mm = [this](int i, bool horiz, bool forpaint, bool absolut) {
        return PageMm(i, horiz, forpaint, absolut);
    };
    OnKonvmm2Pix = [this](long double e, bool horiz, bool forpaint, bool absolut) {
        return PagePix(e, horiz, forpaint, absolut);
    };
}

// Row and column count from 1: PagePix subtracts 1, so cell (1, 1) starts at the sheet margins
// alone.
void TKdDEtik::SetCell(int row, int column) {
    CellRow = row;
    CellColumn = column;
}

void TKdDEtik::ObjectsChanged() {
    Invalidate();
}

void TKdDEtik::Paint() {
    PaintContainer(*this, Canvas(), Width(), Height());
}

// The scale r is in pixels per inch. For painting at 96 per inch and 50 % zoom r is 48, so an
// absolute 25.4 mm gives 48 pixels. Printing takes the printer's own resolution and ignores the
// zoom. Without a preview only PixelsPerMm counts.
int TKdDEtik::PagePix(long double e, bool horiz, bool forpaint, bool absolut) const {
    const TPrintPreviewBox* box = PreviewBox;
    if (box == nullptr) return RoundHalfEven(e * PixelsPerMm);
    long double r = 0;
    long double o = 0;
    long double b = 0;
    if (forpaint) {
        r = (horiz ? box->PixelsPerInchX() : box->PixelsPerInchY()) * box->Zoom() / 100.0L;
    } else {
        const TDeviceCaps caps = box->PrinterCaps();
        r = horiz ? caps.LogPixelsX : caps.LogPixelsY;
        if (!absolut) {
            int offset = horiz ? caps.PhysicalOffsetX : caps.PhysicalOffsetY;
            // In landscape the horizontal setting lies along y and the vertical one along x.
            const bool horizontalSetting = box->Landscape() ? !horiz : horiz;
            const uint8_t alignment = CurrentAlignment();
            // The low four bits hold the horizontal setting and the high four the vertical one:
            // 0x21 means 1 horizontally and 2 vertically.
            const int setting = horizontalSetting ? (alignment & 0x0F) : (alignment >> 4);
            const TKdDEtik* first = box->FirstPage();
            if (setting != 0 && first != nullptr && r > 0) {
                const long double p = horiz ? caps.HorzRes : caps.VertRes;
                const long double extent = horiz ? first->Width() : first->Height();
                const long double ppi = horizontalSetting ? box->PixelsPerInchX() : box->PixelsPerInchY();
                const long double sheetMm = ppi > 0 ? extent / ppi * 25.4L : 0;
                if (setting == 1) {
                    // Half the spare paper, cut to whole millimetres. With p 4800, offset 60, r
                    // 600 and a 200 mm sheet: (208.28 - 200) / 2 = 4.14, so 4.
                    b = std::trunc(((p + 2 * offset) / r * 25.4L - sheetMm) / 2);
                    offset = offset / 2;
                } else if (setting == 2) {
                    b = std::trunc(p / r * 25.4L - sheetMm);
                    offset = -offset;
                }
            }
            o = offset;
            e += box->CalibrationMm(horiz);
        }
    }
    long double g = 0;
    if (!absolut) {
        // Pitch and margin are scaled by 10 to millimetres: column 2 with pitch 10 and margin 0.5
        // starts at 105.
        g = horiz ? ((CellColumn - 1) * box->SheetHorizPitch() + box->SheetLeftMargin()) * 10
                  : ((CellRow - 1) * box->SheetVertPitch() + box->SheetTopMargin()) * 10;
    }
    // The offset is already in printer pixels, so it comes off after the scaling.
    return RoundHalfEven(r * (e + g + b) / 25.4L) - static_cast<int>(o);
}

long double TKdDEtik::PageMm(int i, bool horiz, bool forpaint, bool absolut) const {
    // Only absolute screen positions are converted back; other requests yield 0.
    if (!absolut || !forpaint) return 0;
    if (PreviewBox == nullptr) return PixelsPerMm != 0 ? i / PixelsPerMm : 0;
    const long double r =
        (horiz ? PreviewBox->PixelsPerInchX() : PreviewBox->PixelsPerInchY()) * PreviewBox->Zoom() / 100.0L;
    return r != 0 ? i * 25.4L / r : 0;
}

int TKdDEtik::PageTopPix() const {
    if (PreviewBox == nullptr) return 0;
    // 2540 is 25.4 mm per inch times 100 for the zoom percentage.
    return RoundHalfEven(PreviewBox->PixelsPerInchY() * TopMm * PreviewBox->Zoom() / 2540) +
           PreviewBox->BackgroundTop();
}

int TKdDEtik::PageLeftPix() const {
    if (PreviewBox == nullptr) return 0;
    return RoundHalfEven(PreviewBox->PixelsPerInchX() * LeftMm * PreviewBox->Zoom() / 2540) +
           PreviewBox->BackgroundLeft();
}

int TKdDEtik::PageHeightPix() const {
    if (PreviewBox == nullptr) return 0;
    return RoundHalfEven(PreviewBox->PixelsPerInchY() * HeightMm * PreviewBox->Zoom() / 2540);
}

int TKdDEtik::PageWidthPix() const {
    if (PreviewBox == nullptr) return 0;
    return RoundHalfEven(PreviewBox->PixelsPerInchX() * WidthMm * PreviewBox->Zoom() / 2540);
}

void TKdDEtik::TakePageTop() {
    if (PreviewBox == nullptr) return;
    const long double scale = PreviewBox->PixelsPerInchY() * PreviewBox->Zoom();
    // Reverses PageTopPix from the control's present position; a zero scale leaves TopMm as it
    // was.
    if (scale != 0) TopMm = (Top() - PreviewBox->BackgroundTop()) * 25.4L * 100 / scale;
}

void TKdDEtik::TakePageLeft() {
    if (PreviewBox == nullptr) return;
    const long double scale = PreviewBox->PixelsPerInchX() * PreviewBox->Zoom();
    if (scale != 0) LeftMm = (Left() - PreviewBox->BackgroundLeft()) * 25.4L * 100 / scale;
}

// ---- TGetLabelPanel ----

TGetLabelPanel::TGetLabelPanel(TWinControl* parent)
    : TCustomControl(parent), TLabelContainer(TLabelContainerKind::LabelPanel) {
    OnKonvPix2mm = [this](int i, bool horiz, bool forpaint, bool absolut) {
        return LabelMm(i, horiz, forpaint, absolut);
    };
    OnKonvmm2Pix = [this](long double e, bool horiz, bool forpaint, bool absolut) {
        return LabelPix(e, horiz, forpaint, absolut);
    };
}

int TGetLabelPanel::LabelPix(long double e, bool horiz, bool forpaint, bool absolut) const {
    (void)horiz;
    (void)forpaint;
    (void)absolut;
    return RoundHalfEven(e * PixelsPerMm);
}

long double TGetLabelPanel::LabelMm(int i, bool horiz, bool forpaint, bool absolut) const {
    (void)absolut;
    // Unlike LabelPix, this goes by resolution and not by PixelsPerMm: 300 pixels at 300 per inch
    // give 25.4 mm.
    const int r = forpaint ? ScreenPixelsPerInch : LabelPrinterResolutionHook(horiz);
    return r != 0 ? i * 25.4L / r : 0;
}

void TGetLabelPanel::ObjectsChanged() {
    Invalidate();
}

void TGetLabelPanel::Paint() {
    PaintContainer(*this, Canvas(), Width(), Height());
}
