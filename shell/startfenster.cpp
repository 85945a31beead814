/*
 * Builds a 500 by 350 window in code: a paint box on top, two text lines under it and a thin bar
 * at the bottom edge. The constructor binds PaintPicture to the paint box, so the picture is drawn
 * with canvas calls instead of being loaded from a file. The text lines start empty and the bar
 * hidden; the code that shows the window drives them through the public members.
 */
#include "shell/startfenster.h"

#include "core/settings.h"

TStartFenster::TStartFenster() {
    SetName("StartFenster");
    SetCaption("Quorvante");
    SetClientSize(500, 350);
    Image1.SetName("Image1");
    Image1.SetBounds(0, 0, 500, 301);
    Image1.OnPaint = BindEvent(this, &TStartFenster::PaintPicture);
    Zeile1.SetBounds(10, 306, 480, 16);
    Zeile2.SetBounds(10, 324, 480, 16);
    progress.SetBounds(10, 343, 480, 6);
    progress.SetMin(0);
    progress.SetMax(100);
    progress.Hide();
    Zeile1.SetCaption("");
    Zeile2.SetCaption("");
}

// The settings are not loaded yet: the picture takes the colours of the default layout.
void TStartFenster::PaintPicture(TObject*) {
    TCanvas& canvas = Image1.Canvas();
    const int width = Image1.Width(), height = Image1.Height();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = DesktopColour;
    canvas.FillRect(Rect(0, 0, width, height));
    canvas.Brush.Color = MenuColour;
    canvas.FillRect(Rect(0, 190, width, 240));
    canvas.Brush.Style = bsClear;
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(40);
    canvas.Font.SetStyle(fsBold | fsItalic);
    canvas.Font.SetColor(MenuColour);
    // TextWidth measures with the font currently set, so the font has to be complete before the
    // text is centred.
    canvas.TextOut((width - canvas.TextWidth("Quorvante")) / 2, 60, "Quorvante");
    canvas.Font.SetSize(14);
    canvas.Font.SetStyle(0);
    canvas.Font.SetColor(clWhite);
    canvas.TextOut((width - canvas.TextWidth("Das Stationslogbuch")) / 2, 204, "Das Stationslogbuch");
    canvas.Font.SetSize(9);
    canvas.Font.SetColor(MenuColour);
    canvas.TextOut(10, height - 20, "Version 3");
}
