/*
 * Paints a flat speed button itself: first a one-pixel frame that shows the mouse and the pressed
 * state, then the rounded coloured area inside it, then the centred caption. PaintButton returns
 * false, with nothing drawn, for a button that is not flat, and true after its own drawing.
 */
#include "components/vxrbtn.h"

#include "platform/vcl/qtext.h"

TVXRBtn::TVXRBtn(TWinControl* parent) : TSpeedButton(parent) {
    SetFlat(true);
    SetTransparent(true);
}

bool TVXRBtn::PaintButton(TCanvas& canvas) {
    if (!Flat()) return false;
    const int width = Width();
    const int height = Height();
    // The flat frame: raised under the mouse, sunken while down.
    const bool sunken = Pressed() || Down();
    if (sunken || MouseInControl()) {
        // Swapping the two edge colours turns the raised frame into a sunken one.
        const TColor upper = sunken ? clBtnShadow : clBtnHighlight;
        const TColor lower = sunken ? clBtnHighlight : clBtnShadow;
        canvas.Pen = TPen{upper, 1, psSolid};
        canvas.MoveTo(0, height - 1);
        canvas.LineTo(0, 0);
        canvas.LineTo(width - 1, 0);
        canvas.Pen.Color = lower;
        canvas.LineTo(width - 1, height - 1);
        canvas.LineTo(0, height - 1);
    }
    const bool enabled = Enabled();
    canvas.Pen = TPen{enabled ? clBlack : clSilver, 1, psSolid};
    canvas.Brush = TBrush{ButtonColour, bsSolid};
    canvas.RoundRect(1, 1, width - 1, height - 1, 10, 10);
    const std::string caption = FromQt(CaptionToQt(Caption()));
    // Without a clear brush the text would bring its own filled background.
    canvas.Brush.Style = bsClear;
    if (!enabled) canvas.Font.SetColor(clSilver);
    canvas.TextOut((width - canvas.TextWidth(caption)) / 2, (height - canvas.TextHeight(caption)) / 2,
                   caption);
    return true;
}
