/*
 * Shows the hourly evaluation of the log as a modal window. The data is read once, while the form
 * is being created; painting afterwards uses only the finished chart model and does not go back to
 * the log. The size and place of the window are carried from one opening to the next in the shared
 * bounds.
 */
#include "contest/wagrateform.h"

#include "contest/contestrec.h"
#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/catalogsettings.h"
#include "platform/vcl/keys.h"

Twagauswertungform::Twagauswertungform(int32_t dateFrom) : FDateFrom(dateFrom) {
    SetName("wagauswertungform");
    SetCaption("Auswertung / Contest-Strategie");
    SetClientSize(600, 370);
    SetPosition(poScreenCenter);
    // Lets the form see Escape before the focused button does; FormKeyDown depends on it.
    SetKeyPreview(true);
    Chart.SetBounds(10, 10, 580, 310);
    Chart.OnPaint = BindEvent(this, &Twagauswertungform::ChartPaint);
    Panel1.SetBounds(0, 326, 600, 44);
    Panel1.SetBevelOuter(bvNone);
    btnOK.SetName("btnOK");
    btnOK.SetCaption("OK");
    btnOK.SetBounds(262, 8, 76, 28);
    btnOK.SetModalResult(mrOk);
    Panel1.OnResize = BindEvent(this, &Twagauswertungform::Panel1Resize);
    // The button panel stays at the bottom edge, the chart keeps its drawn size.
    OnResize = [this](TObject*) { Panel1.SetBounds(0, ClientHeight() - 44, ClientWidth(), 44); };
    OnCreate = BindEvent(this, &Twagauswertungform::FormCreate);
    OnKeyDown = BindEvent(this, &Twagauswertungform::FormKeyDown);
    // Stays last: OnCreate has to be bound before it fires, and FormCreate needs FDateFrom.
    DoCreate();
}

// The messages about QSOs outside the contest appear before the chart is built, thus before the
// window is shown.
void Twagauswertungform::FormCreate(TObject*) {
    FCount = CountWagRate(FDateFrom);
    for (const std::string& message : WagRateMessages(FCount))
        ShowInfo(message);
    FChart = BuildWagRateChart(FCount, FDateFrom);
}

void Twagauswertungform::ChartPaint(TObject*) {
    TCanvas& canvas = Chart.Canvas();
    canvas.Pen.Style = psClear;
    for (const TWagRateRect& r : FChart.Rects) {
        canvas.Brush.Color = static_cast<TColor>(r.Color);
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(TRect{r.Left, r.Top, r.Right, r.Bottom});
    }
    // A clear brush keeps the texts, drawn after the bars, from painting a background box over
    // them.
    canvas.Brush.Style = bsClear;
    for (const TWagRateText& t : FChart.Texts) {
        canvas.Font.SetColor(static_cast<TColor>(t.Color));
        canvas.Font.SetStyle(t.Bold ? TFontStyles{fsBold} : TFontStyles{0});
        canvas.TextOut(t.X, t.Y, t.Text);
    }
}

// Keeps the button centred: at 600 pixels panel width and 76 pixels button width, Left is 262, the
// value set in the constructor.
void Twagauswertungform::Panel1Resize(TObject*) {
    btnOK.SetLeft((Panel1.Width() - btnOK.Width()) / 2);
}

void Twagauswertungform::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    // Clearing the key marks it as handled, so that no control acts on it as well.
    Key = 0;
    SetModalResult(mrCancel);
}

void ShowWagRateEvaluation() {
    const int32_t dateFrom = ContestHeaderRec().DateFrom;
    if (dateFrom < 1) {
        ShowInfo(WagRateNoStartText);
        return;
    }
    Twagauswertungform form(dateFrom);
    TWagRateBounds& bounds = WagRateWindowBounds();
    // Width 0 means nothing has been remembered yet; the form then keeps the size from its
    // constructor.
    if (bounds.Width != 0) form.SetBounds(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    form.ShowModal();
    // Read after the modal loop but while the form still exists, whichever way it was closed.
    bounds = {form.Left(), form.Top(), form.Width(), form.Height()};
}
