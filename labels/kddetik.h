// The containers of drawing objects outside the designer: the print page TKdDEtik (a page of the
// print preview and the print run, and a plain scaled label panel) and the label preview panel
// TGetLabelPanel of the pick lists. Both convert between millimetres and pixels for their objects
// (PagePix / PageMm, LabelPix / LabelMm) and paint them.
//
// On a page of a print preview the page places each object in its label cell (CellRow, CellColumn)
// of the sheet and, when converting for the printer, aligns the sheet on the paper (the alignment
// byte of CurrentLabelRecord), corrects for the printer's unprintable margin (its physical offset)
// and adds the user's calibration:
//   PagePix = Round(r x (e + g + b) / 25.4) - o
// r the resolution (screen: preview pixels per inch x zoom / 100; printer: LOGPIXELSX/Y), g the cell
// offset in mm (coordinates only), b the paper alignment in whole mm and o the physical offset
// (printer coordinates only; halved for centring, negated for right/bottom alignment).
#pragma once

#include "labels/kdshape.h"
#include "platform/vcl/extctrls.h"

#include <functional>

class TKdDEtik;

// What the print preview box that holds the pages tells them (the print preview implements it).
class TPrintPreviewBox {
public:
    virtual ~TPrintPreviewBox() = default;
    // Zoom in percent.
    virtual double Zoom() const = 0;
    // Screen pixels per inch of the preview.
    virtual int PixelsPerInchX() const = 0;
    virtual int PixelsPerInchY() const = 0;
    // The sheet in centimetres, pitches already raised to the label size.
    virtual double SheetLeftMargin() const = 0;
    virtual double SheetHorizPitch() const = 0;
    virtual double SheetTopMargin() const = 0;
    virtual double SheetVertPitch() const = 0;
    // The first page of the preview (its size stands for the printed sheet); nullptr when none.
    virtual TKdDEtik* FirstPage() const = 0;
    // The preview's background panel, from which page positions count.
    virtual int BackgroundLeft() const = 0;
    virtual int BackgroundTop() const = 0;
    // The printer the pages are printed on, and its orientation.
    virtual TDeviceCaps PrinterCaps() const = 0;
    virtual bool Landscape() const = 0;
    // The user's calibration in whole millimetres ("Versatz waagerecht" / "Versatz senkrecht").
    virtual int CalibrationMm(bool horiz) const = 0;
};

class TKdDEtik : public TCustomControl, public TLabelContainer {
public:
    explicit TKdDEtik(TWinControl* parent);

    long double TopMm = 0;
    long double LeftMm = 0;
    long double WidthMm = 0;
    long double HeightMm = 0;
    int32_t PageNumber = 0;
    int32_t CellRow = 1;
    int32_t CellColumn = 1;
    long double PixelsPerMm = 1;
    // The print preview box holding the page; nullptr for a plain scaled label panel.
    TPrintPreviewBox* PreviewBox = nullptr;

    int PagePix(long double e, bool horiz, bool forpaint, bool absolut) const;
    long double PageMm(int i, bool horiz, bool forpaint, bool absolut) const;
    // Page geometry in preview pixels; 0 outside a print preview box.
    int PageTopPix() const;
    int PageLeftPix() const;
    int PageHeightPix() const;
    int PageWidthPix() const;
    // TopMm / LeftMm from the panel's present position; nothing outside a print preview box.
    void TakePageTop();
    void TakePageLeft();

    void SetCell(int row, int column) override;
    int CurrentCellRow() const override { return CellRow; }
    int CurrentCellColumn() const override { return CellColumn; }
    int CurrentPageNumber() const override { return PageNumber; }
    void ObjectsChanged() override;

protected:
    void Paint() override;
};

class TGetLabelPanel : public TCustomControl, public TLabelContainer {
public:
    explicit TGetLabelPanel(TWinControl* parent);

    long double PixelsPerMm = 1;

    int LabelPix(long double e, bool horiz, bool forpaint, bool absolut) const;
    long double LabelMm(int i, bool horiz, bool forpaint, bool absolut) const;

    void ObjectsChanged() override;

protected:
    void Paint() override;
};

// The printer's resolution across (horiz) or down, for conversions "not for paint" outside a print
// preview. Defaults to the program's printer.
extern int (*LabelPrinterResolutionHook)(bool horiz);

// Banker's rounding, as the original's Round.
int RoundHalfEven(long double value);
