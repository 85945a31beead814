/*
 * Colours, arranges and scales windows by walking form.Components() and picking controls by their
 * dynamic type plus a name or Tag. ApplyColourScheme and ApplyColourSchemeByTag each run either a
 * coloured or a classic branch, and the classic one ends by fitting the form to its contents. The
 * side-menu functions keep no state of their own: a menu panel's colour tells whether it is
 * selected, and equal Tags tie it to its sheet. The icon functions draw on one or two canvases,
 * relative to a rectangle's top-left corner.
 */
#include "components/lookhelpers.h"

#include "components/kdedit.h"
#include "components/vxrbtn.h"
#include "components/vxrlinie.h"
#include "core/settings.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int CaptionPanelTag = 10001;
constexpr int GeneralPanelTag = 10002;
constexpr int CaptionLabelTag = 10003;
constexpr int SubPanelTag = 10004;
constexpr int MenuPanelTag = 10006;
constexpr int SubPanelTag2 = 10007;
constexpr int ClassicHiddenTag = 10008;

bool IsMenuTag(int tag) {
    return tag >= 1000 && tag <= 1099;
}

// Gives nullptr for a control of another type and also for a null control, so callers can pass
// Parent() without checking it first. Derived classes match too.
template <class T> T* As(TControl* control) {
    return dynamic_cast<T*>(control);
}

// Shapes, page controls, tab sheets, speed buttons and bevels in the classic layout.
void ClassicCommon(TControl* control) {
    if (auto* line = As<TVXRLinie>(control)) line->Hide();
    if (auto* shape = As<TShape>(control)) shape->SetBrush(TBrush{clBtnFace, bsSolid});
    // The classic layout hides the side menu, so the tabs themselves have to be visible for
    // switching sheets.
    if (auto* sheet = As<TTabSheet>(control)) sheet->SetTabVisible(true);
    if (auto* pages = As<TPageControl>(control)) {
        pages->SetStyle(tsTabs);
        pages->SetMultiLine(true);
    }
    if (auto* button = As<TVXRBtn>(control)) button->SetFlat(false);
    if (auto* bevel = As<TBevel>(control)) bevel->Show();
}

void ColourButton(TControl* control) {
    if (auto* button = As<TVXRBtn>(control)) {
        // The colour is only stored here; Invalidate asks for the repaint that shows it.
        button->ButtonColour = ButtonColour;
        button->Invalidate();
    }
}

void SetColours(TControl* control, TColor colour, TColor fontColour) {
    control->SetColor(colour);
    control->Font().SetColor(fontColour);
}

// What a menu panel returns to when it is neither selected nor under the mouse.
void ToParentLook(TControl* control) {
    control->SetParentColor(true);
    control->SetParentFont(true);
}

} // namespace

// Moves each channel toward 255 or 0 by a share of its distance, then for negative percentages
// scales it once more by its old value, so dark channels lose proportionally more. With -10,
// amount is 25 (25.5 cut off): a channel of 200 drops by 20 to 180, then 180 * 200 / 255 gives
// 141, while 255 only drops to 230. With 50, amount is 127 and a channel of 100 rises by 77 to
// 177.
TColor ShadeColor(TColor colour, int percent) {
    // System colours such as clBtnFace are no plain RGB values, so they are resolved before the
    // channels are taken apart.
    const TColor rgb = ColorToRGB(colour);
    const int amount = static_cast<int>(std::fabs(percent / 100.0) * 255);
    const int target = percent >= 0 ? 255 : 0;
    int channels[3] = {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
    for (int& c : channels) {
        int shaded = c + static_cast<int>(std::nearbyint((target - c) / 255.0 * amount));
        if (percent < 0) shaded = static_cast<int>(shaded * (c / 255.0));
        c = shaded;
    }
    return RGB(channels[0], channels[1], channels[2]);
}

TColor ContrastTextColor(TColor colour) {
    const TColor rgb = ColorToRGB(colour);
    // 383 is about half of the largest sum, 765: a gray of 127 sums to 381 and gets white text,
    // one of 128 sums to 384 and gets black.
    return GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb) < 383 ? clWhite : clBlack;
}

void ApplyColourScheme(TForm& form) {
    if (ColouredLayoutOption) {
        SetColours(&form, FormColour, ContrastTextColor(FormColour));
        for (TControl* control : form.Components()) {
            const std::string& name = control->Name();
            if (As<TPanel>(control)) {
                if (name == "panelAllgemein") {
                    SetColours(control, EntryPanelColour, PanelTextColour);
                    control->Repaint();
                } else if (name == "panelCaption2") {
                    const TColor shade = ShadeColor(EntryPanelColour, -10);
                    SetColours(control, shade, ContrastTextColor(shade));
                    control->Repaint();
                } else if (name == "panelCaptions") {
                    control->SetColor(EntryPanelColour);
                } else if (name == "panelCaption1") {
                    control->SetColor(CaptionColour);
                }
            }
            if (As<TLabel>(control) && name == "lCaption1")
                control->Font().SetColor(ContrastTextColor(CaptionColour));
            ColourButton(control);
        }
        return;
    }
    form.SetColor(clBtnFace);
    // Filled in when the loop meets "panelAllgemein" and used for "panelButtons", so the body
    // panel has to come first in Components().
    int generalHeight = 0;
    for (TControl* control : form.Components()) {
        const std::string& name = control->Name();
        if (auto* panel = As<TPanel>(control)) {
            // Panels with Tag 1000 keep their own colour and bevel.
            if (panel->Tag() != 1000) {
                panel->SetParentColor(true);
                panel->SetBevelOuter(bvNone);
            }
            if (name == "panelCaptions" || name == "panelMenue") panel->Hide();
            if (name == "panelAllgemein") {
                panel->SetTop(1);
                generalHeight = panel->Height();
            }
            // The body starts at 1, so with a height of 300 it covers rows 1 to 300 and the
            // buttons begin at 301.
            if (name == "panelButtons") panel->SetTop(generalHeight + 1);
        }
        // In this scheme a 14-point label counts as a caption, whatever its name, and moves to the
        // left edge.
        if (As<TLabel>(control) && control->Font().Size() == 14) control->SetLeft(0);
        ClassicCommon(control);
    }
    // This comes last because the loop hides and moves panels, which changes the space the
    // contents need.
    form.SizeToContents();
}

void ApplyColourSchemeByTag(TForm& form) {
    if (ColouredLayoutOption) {
        form.SetColor(FormColour);
        for (TControl* control : form.Components()) {
            const int tag = control->Tag();
            if (As<TPanel>(control)) {
                if (tag == CaptionPanelTag) control->SetColor(CaptionColour);
                if (tag == GeneralPanelTag) SetColours(control, EntryPanelColour, PanelTextColour);
                if (tag == SubPanelTag || tag == SubPanelTag2) {
                    const TColor shade = ShadeColor(EntryPanelColour, -10);
                    SetColours(control, shade, ContrastTextColor(shade));
                }
                if (tag == MenuPanelTag)
                    SetColours(control, EntryPanelColour, ContrastTextColor(EntryPanelColour));
            }
            if (As<TLabel>(control)) {
                if (tag == CaptionLabelTag) control->Font().SetColor(ContrastTextColor(CaptionColour));
                TControl* parent = control->Parent();
                // The parent's colour is read as it is at this moment, so a sub-panel must precede
                // its labels in Components() for them to contrast with its new shade.
                if (As<TPanel>(parent) && (parent->Tag() == SubPanelTag || parent->Tag() == SubPanelTag2))
                    control->Font().SetColor(ContrastTextColor(parent->Color()));
            }
            ColourButton(control);
        }
        return;
    }
    form.SetColor(clBtnFace);
    for (TControl* control : form.Components()) {
        const int tag = control->Tag();
        if (auto* panel = As<TPanel>(control)) {
            panel->SetBevelOuter(bvNone);
            if (tag == CaptionPanelTag || tag == GeneralPanelTag || tag == SubPanelTag)
                panel->SetParentColor(true);
            if (tag == ClassicHiddenTag) panel->Hide();
        }
        if (As<TLabel>(control)) {
            if (tag == CaptionLabelTag) control->SetLeft(0);
            TControl* parent = control->Parent();
            if (As<TPanel>(parent) && parent->Tag() == SubPanelTag) {
                control->SetLeft(8);
                control->Font().SetSize(10);
            }
        }
        ClassicCommon(control);
    }
    form.SizeToContents();
}

// First returns the other unselected entries to their parent's look, then lights the one under the
// mouse. A sender that is neither a menu panel nor a paint box on one, nullptr included, therefore
// just clears the highlight.
void HighlightMenuPanel(TForm& form, TObject* sender) {
    // The colours to compare with come from the form's first caption panel and first menu panel,
    // since these show what the form really uses; CaptionColour stands in when there is no caption
    // panel.
    TColor selected = CaptionColour;
    bool haveSelected = false;
    bool haveNormal = false;
    TColor normal = clNone;
    for (TControl* control : form.Components()) {
        if (!As<TPanel>(control)) continue;
        if (!haveSelected && control->Tag() == CaptionPanelTag) {
            selected = control->Color();
            haveSelected = true;
        }
        if (!haveNormal && control->Tag() == MenuPanelTag) {
            normal = control->Color();
            haveNormal = true;
        }
    }
    // A panel in the selected colour is skipped, because that colour is the only mark of the
    // selection and resetting it would lose it.
    for (TControl* control : form.Components())
        if (As<TPanel>(control) && IsMenuTag(control->Tag()) && control != sender &&
            control->Color() != selected)
            ToParentLook(control);

    TControl* panel = dynamic_cast<TControl*>(sender);
    // A paint box covering an entry receives the mouse events in its place. Its panel is not the
    // sender, so the loop above has already reset it and it is lit again below.
    if (As<TPaintBox>(panel)) panel = panel->Parent();
    if (!As<TPanel>(panel) || !IsMenuTag(panel->Tag())) return;
    // Without a menu panel to compare with, every entry that is not the selected one lights up.
    const bool normalLook = haveNormal ? panel->Color() == normal : panel->Color() != selected;
    // An entry already lit or selected fails this test and keeps its colour.
    if (normalLook) panel->SetColor(ShadeColor(selected, 60));
}

void SelectMenuPanelForSheet(TForm& form, const TTabSheet& sheet) {
    for (TControl* control : form.Components()) {
        if (!As<TPanel>(control) || !IsMenuTag(control->Tag())) continue;
        // CaptionColour is the mark that HighlightMenuPanel later recognises, so the two functions
        // must agree on it.
        if (control->Tag() == sheet.Tag())
            SetColours(control, CaptionColour, ContrastTextColor(CaptionColour));
        else
            ToParentLook(control);
    }
}

void ShowSheetForPanel(TForm& form, TPageControl& pageControl, TObject* sender) {
    // The sender must be the panel itself; a click reported by a control lying on it does nothing.
    auto* panel = dynamic_cast<TPanel*>(sender);
    if (!panel) return;
    // The search does not stop at the first match, so if several sheets shared a Tag the last one
    // would be shown.
    for (TControl* control : form.Components())
        if (auto* sheet = As<TTabSheet>(control); sheet && sheet->Tag() == panel->Tag())
            pageControl.SetActivePage(sheet);
}

// Steps by Tag and not by page position. With sheets 1001 to 1003, Down from 1003 finds neither
// 1004 nor 1000 and lands on 1001; Up from 1001 finds no 1000 and lands on 1003, the highest Tag.
// A gap in the Tags acts as an end: with 1001, 1002 and 1005, Down from 1002 goes back to 1001.
void StepSheetByKey(TForm& form, TPageControl& pageControl, uint16_t key) {
    if (key != VK_DOWN && key != VK_UP) return;
    const TTabSheet* active = pageControl.ActivePage();
    // Without an active page the count starts at 1000, so Down tries 1001 first.
    const int current = active ? active->Tag() : 1000;
    auto sheetOf = [&form](int tag) -> TTabSheet* {
        for (TControl* control : form.Components())
            if (auto* sheet = As<TTabSheet>(control); sheet && sheet->Tag() == tag) return sheet;
        return nullptr;
    };
    TTabSheet* next = nullptr;
    if (key == VK_DOWN) {
        next = sheetOf(current + 1);
        if (!next) next = sheetOf(1000);
        if (!next) next = sheetOf(1001);
    } else {
        next = sheetOf(current - 1);
        // Looks for the highest Tag among all the form's sheets, whatever their order in
        // Components().
        if (!next)
            for (TControl* control : form.Components())
                if (auto* sheet = As<TTabSheet>(control); sheet && (!next || sheet->Tag() > next->Tag()))
                    next = sheet;
    }
    if (next) pageControl.SetActivePage(next);
}

void MeasureColouredMenuItem(const std::string& caption, TCanvas& canvas, int& width, int& height) {
    if (!ColouredLayoutOption) return;
    height = 19;
    // The font must be the one DrawColouredMenuItem uses, and set before TextWidth, or the
    // measured width would not fit the drawn text.
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(9);
    // Leaves 20 pixels around the text, but never goes below 120: a text of 90 gives 120, one of
    // 130 gives 150.
    width = std::max(canvas.TextWidth(caption) + 20, 120);
}

void DrawColouredMenuItem(const std::string& caption, TCanvas& canvas, const TRect& rect, bool selected) {
    if (!ColouredLayoutOption) return;
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(9);
    // Shading by 70 lifts even a channel of 0 to 178, so the sum is at least 534 and the fixed
    // black text stays readable on any cursor colour.
    const TColor background = selected ? CaptionColour : ShadeColor(ListCursorColour, 70);
    canvas.Brush = TBrush{background, bsSolid};
    canvas.Font.SetColor(selected ? ContrastTextColor(CaptionColour) : clBlack);
    canvas.FillRect(rect);
    canvas.TextRect(Rect(rect.Left + 2, rect.Top - 2, rect.Right, rect.Bottom), rect.Left + 5, rect.Top + 1,
                    caption);
}

// The width decides alone. At 1545 pixels the factor is 1.5: a left edge of 101 becomes 152, and a
// 9-point font becomes 13, because positions are rounded and font sizes cut off. Below 1101 pixels
// the flag stays false and factor untouched, so a later call can still scale the window.
void ScaleFormToScreen(TForm& form, bool& scaled, double& factor) {
    if (!ScreenScalingOption || scaled || form.Width() < 1101) return;
    factor = form.Width() / 1030.0;
    // Set before the work so that further calls leave the window alone; a second pass would
    // multiply the sizes again.
    scaled = true;
    form.Font().SetSize(static_cast<int>(form.Font().Size() * factor));
    auto scale = [factor](int value) { return static_cast<int>(std::nearbyint(value * factor)); };
    for (TControl* control : form.Components()) {
        // These kinds have both bounds and font scaled, shapes only their bounds; controls of
        // other kinds stay as they are. Controls with ParentFont take their size from the parent
        // and are left out below.
        const bool hasFont = As<TkdEdit>(control) || As<TSpeedButton>(control) || As<TComboBox>(control) ||
                             As<TPanel>(control) || As<TPageControl>(control) || As<TLabel>(control) ||
                             As<TCheckBox>(control);
        if (!hasFont && !As<TShape>(control)) continue;
        control->SetBounds(scale(control->Left()), scale(control->Top()), scale(control->Width()),
                           scale(control->Height()));
        // The list browser keeps the font its rows are measured in.
        if (hasFont && !control->ParentFont() && control->ClassName() != "TkdBrow")
            control->Font().SetSize(static_cast<int>(control->Font().Size() * factor));
    }
}

namespace {

// The same drawing on each canvas given, in coordinates relative to the rectangle.
template <class F> void OnEach(TCanvas* grid, TCanvas* box, F draw) {
    if (grid) draw(*grid);
    if (box) draw(*box);
}

void Line(TCanvas& canvas, const TRect& rect, TColor colour, int x1, int y1, int x2, int y2) {
    canvas.Pen = TPen{colour, 1, psSolid};
    canvas.MoveTo(rect.Left + x1, rect.Top + y1);
    canvas.LineTo(rect.Left + x2, rect.Top + y2);
}

// Replaces the connected area that has the colour of the starting pixel, whatever the row's
// background is. The outline must therefore be closed and drawn first, the starting point must lie
// inside it, and details inside come after the fill, as they would stop it.
void Fill(TCanvas& canvas, const TRect& rect, TColor colour, int x, int y) {
    canvas.Brush = TBrush{colour, bsSolid};
    canvas.FloodFill(rect.Left + x, rect.Top + y, canvas.Pixel(rect.Left + x, rect.Top + y), fsSurface);
}

// A letter in 8-point type on a clear background; the canvas gets its text size back.
void Letter(TCanvas& canvas, const TRect& rect, int x, int y, const std::string& text, TColor colour) {
    const int size = canvas.Font.Size();
    canvas.Font.SetSize(8);
    canvas.Font.SetColor(colour);
    // A clear brush keeps the icon's fill visible behind the letter. The brush goes back to solid
    // for later fills, but the font colour stays changed.
    canvas.Brush.Style = bsClear;
    canvas.TextOut(rect.Left + x, rect.Top + y, text);
    canvas.Brush.Style = bsSolid;
    canvas.Font.SetSize(size);
}

constexpr TColor IconGray = RGB(128, 128, 128);

void NoteIcon(TCanvas& c, const TRect& r) {
    Line(c, r, IconGray, 9, 0, -1, 5);
    Line(c, r, IconGray, 9, 0, 15, 9);
    Line(c, r, clBlack, 0, 6, 5, 14);
    Line(c, r, clBlack, 5, 13, 15, 8);
    Fill(c, r, clYellow, 7, 7);
    // The lines of writing on the note, drawn after the fill.
    Line(c, r, IconGray, 5, 10, 12, 6);
    Line(c, r, IconGray, 4, 8, 10, 5);
    Line(c, r, IconGray, 3, 6, 9, 3);
}

// The remark icon with its left edge at x.
void RemarkIcon(TCanvas& c, const TRect& r, int x) {
    Line(c, r, IconGray, x, 1, x, 15);
    Line(c, r, IconGray, x, 1, x + 10, 1);
    Line(c, r, clBlack, x, 15, x + 10, 15);
    Line(c, r, clBlack, x + 10, 1, x + 10, 15);
    Fill(c, r, RGB(204, 204, 255), x + 5, 7);
    Letter(c, r, x + 1, 2, "B", clBlack);
}

// The envelope with its left edge at x.
void QslIcon(TCanvas& c, const TRect& r, int x) {
    Line(c, r, IconGray, x, 1, x, 13);
    Line(c, r, IconGray, x, 1, x + 17, 1);
    Line(c, r, clBlack, x, 13, x + 17, 13);
    Line(c, r, clBlack, x + 17, 1, x + 17, 13);
    Fill(c, r, RGB(255, 255, 170), x + 5, 7);
    // The two flap edges meet at x + 8, row 8; the white rows below narrow toward that tip and
    // brighten the inside of the flap.
    Line(c, r, IconGray, x, 1, x + 8, 8);
    Line(c, r, IconGray, x + 17, 1, x + 8, 8);
    Line(c, r, IconGray, x + 3, 3, x + 14, 3);
    Line(c, r, clWhite, x + 4, 4, x + 13, 4);
    Line(c, r, clWhite, x + 5, 5, x + 12, 5);
    Line(c, r, clWhite, x + 7, 6, x + 10, 6);
    Line(c, r, clWhite, x + 8, 7, x + 9, 7);
}

// The red ball with the white "@", its left edge at x.
void WebIcon(TCanvas& c, const TRect& r, int x) {
    c.Pen = TPen{clRed, 1, psSolid};
    c.Brush = TBrush{clRed, bsSolid};
    c.Ellipse(r.Left + x, r.Top + 1, r.Left + x + 14, r.Top + 15);
    c.Font.SetName("Arial");
    Letter(c, r, x + 2, 0, "@", clWhite);
}

} // namespace

void DrawNoteIcon(TCanvas* gridCanvas, TCanvas* boxCanvas, const TRect& rect) {
    OnEach(gridCanvas, boxCanvas, [&](TCanvas& c) { NoteIcon(c, rect); });
}

// A grid cell shows the icons side by side, so each has its own left edge there: the note ends
// near 15, the remark covers 17 to 27, the envelope 32 to 49 and the ball 52 to 66. A paint box
// gets the icon near its left edge instead.
void DrawRemarkIcon(TCanvas* gridCanvas, TCanvas* boxCanvas, const TRect& rect) {
    if (gridCanvas) RemarkIcon(*gridCanvas, rect, 17);
    if (boxCanvas) RemarkIcon(*boxCanvas, rect, 2);
}

void DrawQslIcon(TCanvas* gridCanvas, TCanvas* boxCanvas, const TRect& rect) {
    if (gridCanvas) QslIcon(*gridCanvas, rect, 32);
    if (boxCanvas) QslIcon(*boxCanvas, rect, 2);
}

void DrawWebIcon(TCanvas* gridCanvas, TCanvas* boxCanvas, const TRect& rect) {
    if (gridCanvas) WebIcon(*gridCanvas, rect, 52);
    if (boxCanvas) WebIcon(*boxCanvas, rect, 0);
}

// With rect at 40, 100, a line from 0, 5 to 10, 5 runs from 40, 105 to 50, 105.
void DrawLineOn(TCanvas* gridCanvas, TCanvas* boxCanvas, int x1, int y1, int x2, int y2, const TRect& rect) {
    OnEach(gridCanvas, boxCanvas, [&](TCanvas& c) {
        c.MoveTo(rect.Left + x1, rect.Top + y1);
        c.LineTo(rect.Left + x2, rect.Top + y2);
    });
}
