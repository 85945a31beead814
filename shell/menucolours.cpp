/*
 * Colours a label-menu window from the current settings and paints the strip behind its entries.
 * ApplyMenuFormColours walks the form's controls and treats labels by Tag and panels by Name, then
 * sizes the strip and makes DrawMenuStrip its paint handler. The strip reads the colour settings
 * at each paint, while labels and panels keep what they were given until the form is coloured
 * again.
 */
#include "shell/menucolours.h"

#include "core/settings.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"

#include <cmath>
#include <cstdlib>

const char* const MenuFooterText = "Belvon Software";

namespace {

// Step k (1..256) of a linear ramp between two colours.
TColor RampStep(TColor from, TColor to, int k) {
    // Each colour byte is interpolated by itself: k = 1 gives from and k = 256 gives to. From 204
    // to 0 at k = 25 the byte becomes 204 - 19 = 185.
    auto channel = [&](int shift) {
        const int a = (from >> shift) & 0xFF;
        const int b = (to >> shift) & 0xFF;
        return static_cast<int>(a + std::lround((b - a) * (k - 1) / 255.0)) & 0xFF;
    };
    return channel(0) | (channel(8) << 8) | (channel(16) << 16);
}

void VerticalLine(TCanvas& canvas, int x, int height, TColor colour) {
    canvas.Pen.Color = colour;
    canvas.MoveTo(x, 0);
    canvas.LineTo(x, height);
}

void ShortenMenuCaption(TLabel& label) {
    const int tag = label.Tag();
    std::string caption = label.Caption();
    // Three of four leading blanks go, so the entry stays indented by one. caption is a local
    // copy, so the width test below still measures the label with its old text.
    if (tag % 100 == 0 && label.Width() > 156 && caption.rfind("    ", 0) == 0) caption.erase(0, 3);
    if (label.Width() > 156) {
        // Compared without the leading blanks of the entry.
        const size_t start = caption.find_first_not_of(' ');
        const std::string blanks = caption.substr(0, start == std::string::npos ? caption.size() : start);
        const std::string text = start == std::string::npos ? std::string() : caption.substr(start);
        // The third literal is split after \xF6 because the f that follows would be read as
        // another hex digit.
        if (text == "Datensicherung (Backup)")
            caption = blanks + "Backup";
        else if (text == "Datensicherung (Restore)")
            caption = blanks + "Restore";
        else if (text == "Logbuch als Liste \xF6" "ffnen")
            caption = blanks + "Logbuch als Liste";
    }
    label.SetCaption(caption);
    // Set for short captions as well, so all menu entries end up equally wide.
    label.SetWidth(156);
}

} // namespace

void DrawMenuStrip(TCanvas& canvas, int height) {
    canvas.Brush.Color = DesktopColour;
    // The order matters: the band is painted over the desktop colour, and the bevel lines over the
    // band's edges.
    canvas.FillRect(TRect{0, 0, 170, height});
    canvas.Brush.Color = MenuColour;
    canvas.FillRect(TRect{16, 0, 156, height});
    if (!ColouredLayoutOption) return;
    const TColor white = 0x00FFFFFF;
    const int light[] = {175, 200, 225, 250};
    for (int i = 0; i < 4; ++i)
        VerticalLine(canvas, 16 + i, height, RampStep(white, MenuColour, light[i]));
    const int dark[] = {25, 50, 75};
    for (int i = 0; i < 3; ++i)
        VerticalLine(canvas, 154 + i, height, RampStep(MenuColour, 0, dark[i]));
}

void ApplyMenuFormColours(TForm& form, TControl& menuImage, TLabel& footerLabel) {
    footerLabel.SetCaption(MenuFooterText);
    form.SetColor(DesktopColour);
    for (TControl* control : form.Components()) {
        // Controls inside panels are passed over here; the panel branch picks up the ones it
        // needs.
        if (control->Parent() != &form) continue;
        if (auto* label = dynamic_cast<TLabel*>(control)) {
            const int tag = label->Tag();
            // Tag 99 takes the heading colour, 98 keeps its own, and the others in this range take
            // the text colour. Tags from 100 to 1999 are menu entries, which are shortened but not
            // recoloured.
            if (tag >= -99 && tag <= 99) {
                if (tag == 99)
                    label->Font().SetColor(HeadingColour);
                else if (tag != 98)
                    label->Font().SetColor(TextColour);
            } else if (tag >= 100 && tag <= 1999) {
                ShortenMenuCaption(*label);
            }
        } else if (auto* panel = dynamic_cast<TPanel*>(control)) {
            // The status bar, the globe and the start page's bands (pictures) keep their colours.
            if (panel->Name() == "StatusPanel" || panel->Name() == "panelglobus2" ||
                panel->Name().rfind("image", 0) == 0)
                continue;
            panel->SetColor(PanelColour);
            for (TControl* inner : form.Components())
                if (inner->Parent() == panel && inner->Tag() == 99 && dynamic_cast<TPanel*>(inner))
                    inner->SetColor(PanelColour);
        }
    }
    // The strip ends above the status bar: a client height of 600 with a bar of 20 gives 580.
    int height = form.ClientHeight();
    if (const TControl* status = form.FindComponent("StatusPanel")) height -= status->Height();
    menuImage.SetBounds(menuImage.Left(), menuImage.Top(), 170, height);
    if (auto* box = dynamic_cast<TPaintBox*>(&menuImage)) {
        // The handler is held by the box it points to, and it asks for the height at each paint,
        // so a later resize is followed.
        box->OnPaint = [box](TObject*) { DrawMenuStrip(box->Canvas(), box->Height()); };
        box->Invalidate();
    }
}
