/*
 * Shows the pages of a print run as controls on a grey backing that scrolls inside the window.
 * BuildPages lets the run create the pages, connects their mouse clicks, lays them out and shows
 * the first. The toolbar then moves between pages or changes the run's zoom percentage, after
 * which the pages and their objects get new pixel sizes. The zoom lives in the run and the current
 * page number here. A click on the view performs a zoom step if a zoom button armed it, else it
 * brings the clicked page forward.
 */
#include "labels/labelpreview.h"

#include "core/responder.h"
#include "engine/opstring.h"
#include "labels/kdbild.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/mouseevents.h"

#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <cmath>

TDruckvorschau::TDruckvorschau(TForm* labelWindow) {
    SetCaption("Druckvorschau");
    if (labelWindow != nullptr) {
        SetBounds(labelWindow->Left() + 180, labelWindow->Top() + 40,
                  std::max(400, labelWindow->Width() - 190), std::max(300, labelWindow->ClientHeight() - 60));
    } else {
        SetClientSize(900, 700);
        SetPosition(poDesktopCenter);
    }
    pnlTools.SetBounds(0, 0, ClientWidth(), 34);
    const struct {
        TSpeedButton* Button;
        const char* Caption;
        int Width;
        const char* Hint;
    } buttons[] = {
        {&btnVergroessern,
         "Vergr\xF6\xDF"
         "ern",
         90,
         "Ansicht vergr\xF6\xDF"
         "ern - klicken Sie auf den zu vergr\xF6\xDF"
         "ernden Bereich"},
        {&btnVerkleinern, "Verkleinern", 90,
         "Ansicht verkleinern - klicken Sie auf den zu verkleinernden Bereich"},
        {&btnNormal, "100 %", 60,
         "Ansicht so gro\xDF"
         " wie der Ausdruck"},
        {&btnBreite, "Fensterbreite", 100, "auf Fensterbreite einpassen"},
        {&btnVorige, "Vorige Seite", 100, "Ansicht der vorigen Seite"},
        {&btnNaechste,
         "N\xE4"
         "chste Seite",
         100,
         "Ansicht der n\xE4"
         "chsten Seite"},
    };
    int left = 4;
    for (const auto& b : buttons) {
        b.Button->SetBounds(left, 4, b.Width, 26);
        b.Button->SetCaption(b.Caption);
        SetHint(*b.Button, b.Hint);
        left += b.Width + 4;
    }
    lSeite.SetBounds(left + 8, 10, 140, 16);
    // A small owner (the single label print) must not push "Schlie\xDFen" over the page caption.
    const int closeLeft = lSeite.Left() + lSeite.Width() + 8;
    // The buttons end at 568, which puts closeLeft at 724, so the client area becomes at least 824
    // pixels wide.
    if (ClientWidth() < closeLeft + 100) {
        SetClientSize(closeLeft + 100, ClientHeight());
        pnlTools.SetBounds(0, 0, ClientWidth(), 34);
    }
    btnSchliessen.SetBounds(ClientWidth() - 100, 4, 94, 26);
    btnSchliessen.SetCaption("Schlie\xDF"
                             "en");
    btnSchliessen.SetModalResult(mrCancel);
    btnVorige.SetEnabled(false);
    btnNaechste.SetEnabled(false);
    btnVergroessern.OnClick = BindEvent(this, &TDruckvorschau::btnVergroessernClick);
    btnVerkleinern.OnClick = BindEvent(this, &TDruckvorschau::btnVerkleinernClick);
    btnNormal.OnClick = BindEvent(this, &TDruckvorschau::btnNormalClick);
    btnBreite.OnClick = BindEvent(this, &TDruckvorschau::btnBreiteClick);
    btnVorige.OnClick = BindEvent(this, &TDruckvorschau::btnVorigeClick);
    btnNaechste.OnClick = BindEvent(this, &TDruckvorschau::btnNaechsteClick);
    OnResize = BindEvent(this, &TDruckvorschau::FormResize);
    Backing.SetColor(RGB(128, 128, 128));
    // The backing scrolls inside the window; the area gives it back before the panel frees it.
    FArea = new QScrollArea(Handle());
    FArea->setWidget(Backing.Handle());
    // The backing must keep the size LayoutPages gives it, since that size defines how far the
    // view can scroll.
    FArea->setWidgetResizable(false);
    FArea->setGeometry(0, 34, ClientWidth(), ClientHeight() - 34);
    FArea->show();
    // A press on a page reaches the backing too; the page has handled it then.
    SetMouseDownEvent(Backing, [this](TObject*, TMouseButton, TShiftState, int x, int y) {
        if (Backing.Handle()->childAt(x, y) == nullptr) PreviewClick(x, y, nullptr);
    });
    // The run gets the backing as the place for its pages, so the backing has to outlive them.
    FRun = std::make_unique<TLabelPrintRun>(&Backing);
    FRun->Open();
    Active = this;
}

TDruckvorschau::~TDruckvorschau() {
    // A newer preview may have registered itself meanwhile; its entry must not be cleared.
    if (Active == this) Active = nullptr;
    // The run is released first, while the backing and the scroll area still exist.
    FRun.reset();
    if (FArea != nullptr) FArea->takeWidget();
}

void TDruckvorschau::FormResize(TObject*) {
    pnlTools.SetBounds(0, 0, ClientWidth(), 34);
    btnSchliessen.SetLeft(ClientWidth() - 100);
    if (FArea != nullptr) FArea->setGeometry(0, 34, ClientWidth(), std::max(0, ClientHeight() - 34));
}

void TDruckvorschau::BuildPages(bool print) {
    FRun->BuildPages(print);
    // When printing there is nothing to view, so the window ends with mrOk without laying out
    // pages.
    if (print) {
        SetModalResult(mrOk);
        return;
    }
    for (const auto& page : FRun->Pages()) {
        TKdDEtik* p = page.get();
        // The click arrives relative to the page and is moved to backing coordinates, which
        // zooming works with: 10, 20 on a page at 300, 0 becomes 310, 20.
        SetMouseDownEvent(*p, [this, p](TObject*, TMouseButton, TShiftState, int x, int y) {
            PreviewClick(x + p->Left(), y + p->Top(), p);
        });
    }
    // The pages need their final bounds before ShowPage can scroll to one of them.
    LayoutPages();
    btnVorige.SetEnabled(false);
    btnNaechste.SetEnabled(FRun->Pages().size() > 1);
    ShowPage(1);
}

void TDruckvorschau::LayoutPages() {
    int right = 0;
    int bottom = 0;
    for (const auto& page : FRun->Pages()) {
        // A side never shrinks below one pixel, however small the zoom.
        page->SetBounds(page->PageLeftPix(), page->PageTopPix(), std::max(1, page->PageWidthPix()),
                        std::max(1, page->PageHeightPix()));
        for (const auto& object : page->Objects()) {
            // Object pixel positions depend on the zoom as well and would otherwise stay at the
            // old scale.
            if (auto* shape = dynamic_cast<TKdShape*>(object.get())) shape->RecalcPixels();
            if (auto* picture = dynamic_cast<TKdImage*>(object.get())) picture->RecalcPixels();
        }
        page->Invalidate();
        right = std::max(right, page->Left() + page->Width());
        bottom = std::max(bottom, page->Top() + page->Height());
    }
    // The backing reaches 20 pixels beyond the outermost page edges: pages ending at 800 and 1100
    // give 820 by 1120.
    Backing.SetBounds(0, 0, right + 20, bottom + 20);
}

void TDruckvorschau::SetZoom(int x, int y, int zoom) {
    // The old zoom has to be read before the change, as the clicked point is scaled by the ratio
    // of both.
    const double old = FRun->ZoomPercent;
    SetZoom(zoom);
    // Read back from the run because a zoom of 0 is replaced by a computed value.
    const double now = FRun->ZoomPercent;
    if (now == 100 || old <= 0) return;
    const QSize view = FArea->viewport()->size();
    // Going from 100 to 200 percent moves a point at 150 to 300; margins of half the view bring it
    // to the middle as far as the scroll range allows.
    FArea->ensureVisible(static_cast<int>(std::lround(x * now / old)),
                         static_cast<int>(std::lround(y * now / old)), view.width() / 2, view.height() / 2);
}

void TDruckvorschau::SetZoom(int zoom) {
    if (FRun->Pages().empty()) return;
    // Zero asks for the largest zoom at which the current page fits. At 100 percent, a page of 800
    // by 1000 in a view of 600 by 500 gives 75 and 50, so 50 is taken.
    if (zoom == 0) {
        const TKdDEtik& page = *FRun->Pages()[static_cast<std::size_t>(FCurrentPage - 1)];
        const double current = FRun->ZoomPercent;
        const int w = std::max(1, page.PageWidthPix());
        const int h = std::max(1, page.PageHeightPix());
        const QSize view = FArea->viewport()->size();
        zoom = static_cast<int>(std::min(view.width() * current / w, view.height() * current / h));
        zoom = std::max(zoom, 1);
    }
    // Set before LayoutPages, which derives the pixel sizes from it.
    FRun->ZoomPercent = zoom;
    LayoutPages();
    ShowPage(FCurrentPage);
}

void TDruckvorschau::ZoomStep(int x, int y, bool zoomIn) {
    // Disarmed first, so one press of a zoom button is good for a single step.
    ArmZoomClick(0);
    const int zoom = static_cast<int>(FRun->ZoomPercent);
    const int next = NextZoomStep(zoom, zoomIn);
    // An unchanged value means there is no further step, and the view stays where it is.
    if (next != zoom) SetZoom(x, y, next);
}

void TDruckvorschau::ArmZoomClick(int mode) {
    FZoomMode = mode;
    // Mode 3 zooms in, mode 4 zooms out, and other values restore the normal cursor.
    SetControlCursor(Backing, mode == 3 ? crZoomPlus : mode == 4 ? crZoomMinus : crDefault);
}

void TDruckvorschau::PreviewClick(int x, int y, TKdDEtik* page) {
    if (FZoomMode == 3 || FZoomMode == 4) {
        ZoomStep(x, y, FZoomMode == 3);
        return;
    }
    // A click beside the pages passes no page and changes nothing here.
    if (page != nullptr && page->PageNumber > 0) ShowPage(page->PageNumber);
}

void TDruckvorschau::ShowPage(int n) {
    const int pages = static_cast<int>(FRun->Pages().size());
    // A number out of range leaves the current page and the buttons as they were.
    if (n < 1 || n > pages) return;
    TKdDEtik* page = FRun->Pages()[static_cast<std::size_t>(n - 1)].get();
    // Raised to the front so that an overlapping neighbour does not cover it.
    page->Handle()->raise();
    FArea->ensureWidgetVisible(page->Handle(), 0, 0);
    FCurrentPage = n;
    btnNaechste.SetEnabled(n < pages);
    btnVorige.SetEnabled(n > 1);
    lSeite.SetCaption("Seite " + TrimWhite(FormatLongPicture("####", n)) + " von " +
                      TrimWhite(FormatLongPicture("####", pages)));
}

void TDruckvorschau::btnVergroessernClick(TObject*) {
    ArmZoomClick(3);
}
void TDruckvorschau::btnVerkleinernClick(TObject*) {
    ArmZoomClick(4);
}
void TDruckvorschau::btnNormalClick(TObject*) {
    SetZoom(100);
}
void TDruckvorschau::btnBreiteClick(TObject*) {
    // Zero selects the fitted zoom computed in SetZoom.
    SetZoom(0);
}
void TDruckvorschau::btnVorigeClick(TObject*) {
    if (FCurrentPage > 1) ShowPage(FCurrentPage - 1);
}
void TDruckvorschau::btnNaechsteClick(TObject*) {
    if (FCurrentPage < static_cast<int>(FRun->Pages().size())) ShowPage(FCurrentPage + 1);
}
