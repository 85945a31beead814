// The look of the windows: colour shades and contrast, the coloured and the classic layout, the side
// menus that switch tab sheets, owner-drawn menu entries, the scaling of wide windows and the small
// status icons of list cells.
//
// The layout goes by the conventions of the window designs: panels named "panelAllgemein" (body),
// "panelCaption1"/"panelCaption2" (caption bars), "panelCaptions" and "panelMenue" (hidden in the
// classic layout), "panelButtons", the label "lCaption1"; or by Tags: 10001 caption panel, 10002
// general panel, 10003 caption label, 10004/10007 labelled sub-panels, 10006 menu panel, 10008 hidden
// in the classic layout; 1000..1099 side-menu panels and the tab sheets they show (equal Tags).
//
// The colours are the settings' FormColour, CaptionColour, PanelTextColour and ButtonColour; the
// colour of the general and menu panels is EntryPanelColour.
#pragma once

#include "platform/vcl/graphics.h"

#include <cstdint>
#include <string>

class TCanvas;
class TForm;
class TObject;
class TPageControl;
class TTabSheet;

// Lighter (percent > 0, toward white) or darker (percent < 0, toward black).
TColor ShadeColor(TColor colour, int percent);
// White on dark colours (red + green + blue below 383), else black.
TColor ContrastTextColor(TColor colour);

// The coloured or classic layout (ColouredLayoutOption), by component names or by Tags.
void ApplyColourScheme(TForm& form);
void ApplyColourSchemeByTag(TForm& form);

// Mouse-move over side-menu entries: the entry under the mouse lights up, the others return to normal
// unless selected.
void HighlightMenuPanel(TForm& form, TObject* sender);
// Marks the side-menu entry of the sheet shown.
void SelectMenuPanelForSheet(TForm& form, const TTabSheet& sheet);
// Click on a side-menu panel: shows the sheet of its Tag.
void ShowSheetForPanel(TForm& form, TPageControl& pageControl, TObject* sender);
// Down and Up arrows step through the sheets by Tag, round at the ends.
void StepSheetByKey(TForm& form, TPageControl& pageControl, uint16_t key);

// Owner-drawn menu entries of the coloured layout; in the classic layout they change nothing.
void MeasureColouredMenuItem(const std::string& caption, TCanvas& canvas, int& width, int& height);
void DrawColouredMenuItem(const std::string& caption, TCanvas& canvas, const TRect& rect, bool selected);

// A window 1101 pixels wide or more is scaled once, by its width / 1030, while ScreenScalingOption is
// on: the positions, sizes and own fonts of its controls. Each window keeps its flag and factor.
void ScaleFormToScreen(TForm& form, bool& scaled, double& factor);

// The status icons of a list row (note, remark, QSL, e-mail or web data), on a grid cell's canvas, a
// paint box's, or both (nullptr for none); rect's top-left corner is the origin.
void DrawNoteIcon(TCanvas* gridCanvas, TCanvas* boxCanvas, const TRect& rect);
void DrawRemarkIcon(TCanvas* gridCanvas, TCanvas* boxCanvas, const TRect& rect);
void DrawQslIcon(TCanvas* gridCanvas, TCanvas* boxCanvas, const TRect& rect);
void DrawWebIcon(TCanvas* gridCanvas, TCanvas* boxCanvas, const TRect& rect);
// One line relative to rect on each canvas given, in the pen as the caller set it.
void DrawLineOn(TCanvas* gridCanvas, TCanvas* boxCanvas, int x1, int y1, int x2, int y2, const TRect& rect);
