// The colours of the label-menu windows: form colour, label colours by their Tags, the width of the
// menu entries and the menu strip picture, and the maker's footer line.
#pragma once

#include <string>

class TForm;
class TControl;
class TLabel;
class TCanvas;

// The maker's line at the foot of every menu window.
extern const char* const MenuFooterText;

void ApplyMenuFormColours(TForm& form, TControl& menuImage, TLabel& footerLabel);
// The menu strip of that height: the desktop colour with the menu band from x = 16 to 156 and, in
// the coloured layout, its bevel lines.
void DrawMenuStrip(TCanvas& canvas, int height);
