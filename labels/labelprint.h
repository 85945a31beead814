// The print run of label designs: lays the QSOs of the to-print list (the label logbook's work
// logbook) onto label pages by the design's sheet or card format, and prints the pages.
//
// TLabelPrintRun holds the pages (TKdDEtik panels on a host control, one per sheet of paper) and
// is the preview box the pages convert through. The preview window (labelpreview.h) shows its pages;
// the label windows use it directly to print. Every placed label is remembered with the QSOs it
// carries, so that after printing only the QSOs on pages that were printed are marked QSL sent.
//
// Continuous paper breaks into pages of rows x vertical pitch like a sheet, also when printing: each
// page is one form length, and the printer page is set to that size, so no label runs off the form.
#pragma once

#include "labels/kddetik.h"
#include "platform/vcl/printers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPrinter;

// The calibration offsets in whole millimetres ("Versatz waagerecht" / "Versatz senkrecht"), kept
// for the program's run only.
extern int LabelCalibrationH;
extern int LabelCalibrationV;

// The geometry of a print in centimetres.
struct TLabelPrintGeometry {
    double LabelWidth = 0;
    double LabelHeight = 0;
    int Columns = 1;
    int Rows = 1;
    double HorizPitch = 0;
    double VertPitch = 0;
    double LeftMargin = 0;
    double TopMargin = 0;
    double PaperWidth = 0;
    double PaperHeight = 0;
    int PaperFormat = 0; // 9 continuous paper
    bool Card = false;
    bool Continuous() const { return !Card && PaperFormat == 9; }
};

// From a sheet: pitches raised to the label size, paper by its format; continuous paper derives its
// width (when not stored) and its rows from the pitch. False when nothing can be printed on it.
bool SheetPrintGeometry(const TLabelSheetRec& sheet, TLabelPrintGeometry& geometry);
// From a card: one card a page, the paper is the card.
void CardPrintGeometry(const TCardFormatRec& card, TLabelPrintGeometry& geometry);
// The geometry of the design in CurrentLabelRecord (the format files must be open); false when the
// design has neither a sheet nor a card or its format is missing.
bool CurrentLabelPrintGeometry(TLabelPrintGeometry& geometry);

// One zoom step of the preview: in below 200 by 50, from 200 on doubled; out above 200 halved,
// above 50 by 50, above 10 by 10; 10 and below stays.
int NextZoomStep(int zoom, bool zoomIn);

// The page confirmation after page n of m: "Druck mit Seite n+1 von m fortsetzen?" or, on the last
// page, "Druck Seite n von m wiederholen?".
std::string PageConfirmText(int page, int pages);

// What the print run needs of placeholders (the placeholder class installs it; while a member is
// nullptr that step is left out): fill from the current QSO when the placeholder's QSO row is group,
// and set its QSO row to 0 so that it no longer reacts to later QSOs.
struct TLabelQsoFillHooks {
    void (*FillFromQso)(TLabelObject* object, int32_t group) = nullptr;
    void (*ResetQsoRow)(TLabelObject* object) = nullptr;
};
extern TLabelQsoFillHooks LabelQsoFillHooks;

// A label laid by the run: its page (from 1), cell and the QSOs on it (their QsoRefKey(2, 2); empty
// for the label of an empty to-print list).
struct TPlacedLabel {
    int32_t Page = 0;
    int Row = 0;
    int Column = 0;
    std::vector<std::string> RefKeys;
};

// Answer of the page confirmation: go on, print the page again, stop.
enum class TPageConfirm { Continue, Repeat, Stop };

class TLabelPrintRun : public TPrintPreviewBox {
public:
    // Pages are created on host, which must outlive the run.
    explicit TLabelPrintRun(TWinControl* host);
    ~TLabelPrintRun() override;
    TLabelPrintRun(const TLabelPrintRun&) = delete;
    TLabelPrintRun& operator=(const TLabelPrintRun&) = delete;

    // Opens the label format files and the work logbook and takes the design's geometry and the
    // QSO count; false (no pages will be built) when any of it fails.
    bool Open();
    bool Opened() const { return FOpened; }

    TLabelPrintGeometry Geometry;
    int32_t QsoCount = 0;
    int32_t Copies = 1;
    int32_t StartRow = 1;
    int32_t StartColumn = 1;
    // 0 "Datum", 1 "Call", 2 "DOK", 3 "DXCC (inkl.QSLvia)"
    int32_t SortIndex = 1;
    bool OneAfterAnother = false;
    int32_t RangeFrom = 0;
    int32_t RangeTo = 0;
    bool RangeAll = true;
    int32_t GroupIndex = 1;
    double ZoomPercent = 100;
    int PpiX = ScreenPixelsPerInch;
    int PpiY = ScreenPixelsPerInch;

    // The progress of the label window: start (caption, maximum), position, end. May be empty.
    std::function<void(const std::string& caption, int maximum)> OnProgressStart;
    std::function<void(int position)> OnProgress;
    std::function<void()> OnProgressEnd;
    // The page confirmation; by default the window TFragewiederholung.
    std::function<TPageConfirm(const std::string& text, bool last)> AskPageConfirm;

    // Lays the to-print list onto pages; with print set it then prints them, asks about QSL sent and
    // marks the QSOs on printed pages.
    void BuildPages(bool print);
    // Prints every page on the program's printer; false when the operator stopped.
    bool PrintPages();

    // A preview lays at most this many labels on at most this many pages, so that it opens in a
    // moment whatever copy count is asked; printing lays every label.
    static constexpr int32_t MaxPreviewLabels = 2000;
    static constexpr int32_t MaxPreviewPages = 500;
    // The preview stopped at one of the limits.
    bool PreviewCut() const { return FCut; }

    const std::vector<std::unique_ptr<TKdDEtik>>& Pages() const { return FPages; }
    const std::vector<TPlacedLabel>& Placed() const { return FPlaced; }
    // The page numbers printed (a repeated page twice) and the confirmation texts shown.
    const std::vector<int32_t>& PrintedPages() const { return FPrintedPages; }
    const std::vector<std::string>& ConfirmTexts() const { return FConfirmTexts; }
    // QSOs marked QSL sent after the last print.
    int32_t MarkedQsos() const { return FMarked; }
    // The outline rectangles of the label cells (shown in the preview, never printed).
    bool IsOutline(const TLabelObject* object) const;

    // ---- the preview box the pages convert through ----
    double Zoom() const override { return ZoomPercent; }
    int PixelsPerInchX() const override { return PpiX; }
    int PixelsPerInchY() const override { return PpiY; }
    double SheetLeftMargin() const override { return Geometry.LeftMargin; }
    double SheetHorizPitch() const override { return Geometry.HorizPitch; }
    double SheetTopMargin() const override { return Geometry.TopMargin; }
    double SheetVertPitch() const override { return Geometry.VertPitch; }
    TKdDEtik* FirstPage() const override { return FPages.empty() ? nullptr : FPages.front().get(); }
    int BackgroundLeft() const override { return 0; }
    int BackgroundTop() const override { return 0; }
    TDeviceCaps PrinterCaps() const override;
    bool Landscape() const override;
    int CalibrationMm(bool horiz) const override { return horiz ? LabelCalibrationH : LabelCalibrationV; }

private:
    TKdDEtik* AddPage();
    void PlaceLabel(TKdDEtik* page, int row, int column);
    void ResetRows(TKdDEtik* page);
    void UpdateTextRows(TKdDEtik* page, int32_t group);
    void FillGroup(TKdDEtik* page, int32_t group);
    // Whether one more page (label) may be laid; false sets the preview's cut.
    bool MayAddPage(bool print);
    bool MayPlaceLabel(bool print);
    void LayCopy(bool print);
    void LayOneAfterAnother(bool print);
    void Progress();
    void SetupPrinterPage(QPrinter& printer) const;
    std::vector<std::string> PrintedRefKeys() const;

    TWinControl* FHost;
    bool FOpened = false;
    bool FFormatsOpen = false;
    bool FWorkOpen = false;
    std::vector<std::unique_ptr<TKdDEtik>> FPages;
    std::vector<const TLabelObject*> FOutlines;
    std::vector<TPlacedLabel> FPlaced;
    std::vector<int32_t> FPrintedPages;
    std::vector<std::string> FConfirmTexts;
    int32_t FLabelCounter = 0;
    int32_t FMarked = 0;
    bool FPrinting = false;
    int32_t FLabelsLaid = 0;
    bool FCut = false;
};

// The window of the page confirmation (caption "Druck Label"): "OK" goes on, "Wiederholen" prints
// the page again, "Abbrechen" (on the last page "Beenden") stops.
TPageConfirm AskPageConfirmWindow(const std::string& text, bool last);
