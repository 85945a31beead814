// The print preview window of labels: the pages of a print run, cascaded on a scrolling backing,
// with zoom and paging. The label windows create it, set the print values on its run and either
// build and show it ("Druckvorschau") or build with printing ("Drucken"), which prints, asks about
// QSL sent and never shows the window.
#pragma once

#include "labels/labelprint.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <memory>

class QScrollArea;

class TDruckvorschau : public TForm {
public:
    // labelWindow: the label window the preview sizes itself to (nullptr: centred on the desktop).
    explicit TDruckvorschau(TForm* labelWindow = nullptr);
    ~TDruckvorschau() override;

    // The preview while one exists.
    static inline TDruckvorschau* Active = nullptr;

    TPanel pnlTools{this};
    TSpeedButton btnVergroessern{&pnlTools};
    TSpeedButton btnVerkleinern{&pnlTools};
    TSpeedButton btnNormal{&pnlTools};
    TSpeedButton btnBreite{&pnlTools};
    TSpeedButton btnVorige{&pnlTools};
    TSpeedButton btnNaechste{&pnlTools};
    TButton btnSchliessen{&pnlTools};
    TLabel lSeite{&pnlTools};
    TPanel Backing{this};

    // The run whose pages are shown; opened on creation (Opened() false: nothing will be built).
    TLabelPrintRun& Run() { return *FRun; }

    void BuildPages(bool print);
    // 0 fits the current page into the window.
    void SetZoom(int zoom);
    // As SetZoom(zoom), keeping the point (x, y) of the backing in view.
    void SetZoom(int x, int y, int zoom);
    void ZoomStep(int x, int y, bool zoomIn);
    void ShowPage(int page);
    int CurrentPage() const { return FCurrentPage; }
    // A press at (x, y) of the backing, on page (nullptr: on the backing itself).
    void PreviewClick(int x, int y, TKdDEtik* page);

    void btnVergroessernClick(TObject* Sender);
    void btnVerkleinernClick(TObject* Sender);
    void btnNormalClick(TObject* Sender);
    void btnBreiteClick(TObject* Sender);
    void btnVorigeClick(TObject* Sender);
    void btnNaechsteClick(TObject* Sender);
    void FormResize(TObject* Sender);

private:
    void LayoutPages();
    void ArmZoomClick(int mode);
    QScrollArea* FArea = nullptr;
    std::unique_ptr<TLabelPrintRun> FRun;
    int FCurrentPage = 1;
    // 0 none, 3 the next click zooms in, 4 the next click zooms out.
    int FZoomMode = 0;
};
