// Shrinking a window's controls for small screens (the designer and the label printing window).
#pragma once

class TForm;
class TWinControl;

// Walks the controls on `container` (children of the form that lie on it): edits, memos, combo boxes,
// list boxes, buttons, check boxes and radio buttons get left, top, width and height multiplied
// (truncated) and a font above 8 points set to 8; speed buttons and progress bars only their bounds;
// group boxes, radio groups and panels their bounds, the font limit and the same walk inside; labels
// left, top and the font limit. Other controls keep their place and size.
void ScaleControls(TForm& form, TWinControl& container, double factor);
