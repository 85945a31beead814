// The shared preview procedures of the label windows: sizing and painting sheet, card and label
// previews from a format key, and opening the label format files. Sizes of the format records are
// centimetres; a key is resolved in the own file when it begins "Eigene", else in the standard file.
#pragma once

#include "labels/labelrec.h"
#include "platform/vcl/controls.h"

#include <string>

class TPaintBox;

// A preview fitted into 90 % of a backing area: scale s in pixels per centimetre and the size.
struct TPreviewFit {
    double Scale = 0;
    int Width = 0;
    int Height = 0;
};
// s = min(0.9 x backingHeight / height, 0.9 x backingWidth / width); false when a size is not positive.
bool FitPreview(double heightCm, double widthCm, int backingHeight, int backingWidth, TPreviewFit& fit);

// Sizes a label preview control and centres it in the panel; a TGetLabelPanel loses the objects it
// showed, and it or a TKdDEtik gets PixelsPerMm = s / 10. The size comes from the sheet key, else the
// card key, else (both empty) from height and width when height > 0. Nothing changes when the format
// is not found.
void SizeLabelPreview(const std::string& sheetKey, const std::string& cardKey, TControl* control,
                      TControl* panel, double height, double width);
// Sizes the card panel in the backing: centred across, top at 5 % of the backing height.
void SizeCardPreview(const std::string& cardKey, TControl* card, TControl* backing);
// Sizes the paper box and its frame (2 pixels larger, light yellow) in the backing.
void SizeSheetPreview(const std::string& sheetKey, TControl* box, TControl* frame, TControl* backing);
// Paints the labels of the sheet on the paint box (grey rounded rectangles filled white; sprocket
// holes in the backing's colour on continuous paper).
void PaintSheetPreview(const std::string& sheetKey, TPaintBox* box, TControl* backing);
// The painting itself, on any canvas of the box's size.
void PaintSheetPreviewOn(TCanvas& canvas, const TLabelSheetRec& sheet, int boxWidth, int boxHeight,
                         TColor backingColour);
// Paper size of the sheet for a preview box (continuous: the box derivation); false when it has none.
bool SheetPaperSizeForBox(const TLabelSheetRec& sheet, double& width, double& height);

// Standard sheets, own sheets, standard cards, own cards, symbols and templates, in this order; stops
// at the first that fails (those opened stay open). Closing releases the same six.
bool OpenLabelFormatFiles();
void CloseLabelFormatFiles();

class TTreeView;

// Lists the stored designs of QVLABELS: one top-level node per group, a child per design with its
// name (padded to 21), the logbook format name (padded to 15), a blank and the logbook file name.
// The design in the buffer before stays current (the buffer is cleared when it is gone).
void FillLabelTree(TTreeView* tree, bool& filled);
// Selects the design's node (the tree's change handler runs) and leaves its main record in the buffer.
void SelectLabelInTree(const std::string& group, const std::string& name, TTreeView* tree);
