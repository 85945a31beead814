/*
 * Fits previews of label sheets, cards and labels into their panels, paints the sheet preview, and
 * fills and searches the tree of designs. Paper and label sizes are centimetres; FitPreview turns
 * them into one scale in pixels per centimetre, while painting derives its scale from the width of
 * the box. The tree routines read LabelFile through the shared buffer CurrentLabelRecord, so they
 * look the wanted design up again after moving it, and clear the buffer when that design is not
 * found.
 */
#include "labels/lablproc.h"

#include "datafiles/cataloglists.h"
#include "labels/kddetik.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/treeview.h"

#include <algorithm>
#include <cmath>

bool FitPreview(double heightCm, double widthCm, int backingHeight, int backingWidth, TPreviewFit& fit) {
    if (heightCm <= 0 || widthCm <= 0) return false;
    // The smaller ratio wins, so the whole shape fits in 90 % of the backing undistorted. For 29.7
    // cm high and 21 cm wide on a backing 250 high and 330 wide, 225 / 29.7 = 7.58 beats 297 / 21
    // = 14.14, giving 225 x 159 pixels.
    fit.Scale = std::min(0.9 * backingHeight / heightCm, 0.9 * backingWidth / widthCm);
    fit.Height = RoundHalfEven(heightCm * fit.Scale);
    fit.Width = RoundHalfEven(widthCm * fit.Scale);
    return true;
}

void SizeLabelPreview(const std::string& sheetKey, const std::string& cardKey, TControl* control,
                      TControl* panel, double height, double width) {
    if (control == nullptr || panel == nullptr) return;
    // Objects shown before are dropped first, even when a lookup below fails and the panel keeps
    // its old bounds.
    if (auto* labelPanel = dynamic_cast<TGetLabelPanel*>(control)) labelPanel->FreeObjects();
    double labelHeight = 0;
    double labelWidth = 0;
    if (!sheetKey.empty()) {
        TLabelSheetRec sheet;
        if (!FindLabelSheet(sheetKey, sheet)) return;
        labelHeight = sheet.Hoehe;
        labelWidth = sheet.Breite;
    } else if (!cardKey.empty()) {
        TCardFormatRec card;
        if (!FindCardFormat(cardKey, card)) return;
        labelHeight = card.Hoehe;
        labelWidth = card.Breite;
    } else {
        if (height <= 0) return;
        labelHeight = height;
        labelWidth = width;
    }
    TPreviewFit fit;
    if (!FitPreview(labelHeight, labelWidth, panel->Height(), panel->Width(), fit)) return;
    control->SetBounds((panel->Width() - fit.Width) / 2, (panel->Height() - fit.Height) / 2, fit.Width,
                       fit.Height);
    // The fit is in pixels per centimetre: 60 there means 6 pixels per millimetre here.
    if (auto* labelPanel = dynamic_cast<TGetLabelPanel*>(control)) labelPanel->PixelsPerMm = fit.Scale / 10;
    if (auto* page = dynamic_cast<TKdDEtik*>(control)) page->PixelsPerMm = fit.Scale / 10;
}

void SizeCardPreview(const std::string& cardKey, TControl* card, TControl* backing) {
    if (card == nullptr || backing == nullptr) return;
    TCardFormatRec format;
    if (!FindCardFormat(cardKey, format)) return;
    TPreviewFit fit;
    if (!FitPreview(format.Hoehe, format.Breite, backing->Height(), backing->Width(), fit)) return;
    card->SetBounds((backing->Width() - fit.Width) / 2, RoundHalfEven(0.05 * backing->Height()), fit.Width,
                    fit.Height);
}

bool SheetPaperSizeForBox(const TLabelSheetRec& sheet, double& width, double& height) {
    // Format 9 is continuous paper: its width is worked out from the sheet record and its height
    // is a fixed one. With both widths 0 there is nothing to work from.
    if (sheet.FormatBlatt == 9) {
        if (sheet.BlattBreite == 0 && sheet.Breite == 0) return false;
        width = ContinuousWidthForBox(sheet);
        height = ContinuousPaperHeightCm;
        return width > 0;
    }
    return PaperSizeCm(sheet.FormatBlatt, width, height);
}

void SizeSheetPreview(const std::string& sheetKey, TControl* box, TControl* frame, TControl* backing) {
    if (box == nullptr || frame == nullptr || backing == nullptr) return;
    frame->SetColor(RGB(255, 255, 208));
    TLabelSheetRec sheet;
    if (!FindLabelSheet(sheetKey, sheet)) return;
    double width = 0;
    double height = 0;
    if (!SheetPaperSizeForBox(sheet, width, height)) return;
    TPreviewFit fit;
    if (!FitPreview(height, width, backing->Height(), backing->Width(), fit)) return;
    const int frameTop = RoundHalfEven(0.05 * backing->Height());
    // The frame adds one pixel around the page, hence the 2. With a backing 330 wide and a page of
    // 159 it starts at 169 / 2 = 84 and the box at 85.
    const int frameLeft = (backing->Width() - fit.Width - 2) / 2;
    frame->SetBounds(frameLeft, frameTop, fit.Width + 2, fit.Height + 2);
    box->SetBounds(frameLeft + 1, frameTop + 1, fit.Width, fit.Height);
    box->Invalidate();
}

void PaintSheetPreviewOn(TCanvas& canvas, const TLabelSheetRec& stored, int boxWidth, int boxHeight,
                         TColor backingColour) {
    const TLabelSheetRec sheet = SheetForPainting(stored);
    double paperWidth = 0;
    double paperHeight = 0;
    // AnzSpalte is used as the number of labels down the page and AnzZeile, the bound of the outer
    // loop, as the number across. Continuous paper computes its rows instead.
    int rows = sheet.AnzSpalte;
    const bool continuous = sheet.FormatBlatt == 9;
    if (continuous) {
        if (sheet.Breite == 0) return;
        paperWidth = ContinuousWidthForPainting(sheet);
        rows = ContinuousRowCount(sheet);
    } else if (!PaperSizeCm(sheet.FormatBlatt, paperWidth, paperHeight)) {
        return;
    }
    if (sheet.Hoehe == 0 || sheet.Breite == 0 || paperWidth == 0) return;
    const double s = boxWidth / paperWidth;
    canvas.Pen = TPen{RGB(128, 128, 128), 1, psSolid};
    canvas.Brush = TBrush{clWhite, bsSolid};
    for (int c = 1; c <= sheet.AnzZeile; ++c) {
        for (int r = 1; r <= rows; ++r) {
            // Margin plus whole pitches: with a margin of 1 cm and a pitch of 7 cm the third label
            // starts at 1 + 2 * 7 = 15 cm. Both edges are rounded from such absolute positions, so
            // rounding errors do not add up across the page.
            const double left = sheet.LinkerRand + (c - 1) * sheet.HorizAbstand;
            const double top = sheet.ObererRand + (r - 1) * sheet.VertAbstand;
            const int x1 = RoundHalfEven(left * s);
            const int y1 = RoundHalfEven(top * s);
            canvas.RoundRect(x1, y1, RoundHalfEven((left + sheet.Breite) * s),
                             RoundHalfEven((top + sheet.Hoehe) * s), 3, 3);
            // The fill stops at the grey of the pen; if the two colours differed, it would run out
            // of the label over the page.
            canvas.FloodFill(x1 + 1, y1 + 1, RGB(128, 128, 128), fsBorder);
        }
    }
    if (!continuous) return;
    const int d = RoundHalfEven(0.4 * s);
    const int step = RoundHalfEven(1.25 * s);
    const TColor brush = canvas.Brush.Color;
    canvas.Brush.Color = backingColour;
    const int leftX = RoundHalfEven(0.5 * s);
    const int rightX = boxWidth - RoundHalfEven(0.5 * s) - d;
    // Circles in the backing colour run down both edges and look like holes. The test of step
    // matters for a tiny box: at 0.3 pixels per centimetre 1.25 * 0.3 rounds to 0, and y would
    // never advance.
    for (int y = RoundHalfEven(0.85 * s); y <= boxHeight && step > 0; y += step) {
        canvas.Ellipse(leftX, y, leftX + d, y + d);
        canvas.Ellipse(rightX, y, rightX + d, y + d);
    }
    canvas.Brush.Color = brush;
}

void PaintSheetPreview(const std::string& sheetKey, TPaintBox* box, TControl* backing) {
    if (box == nullptr) return;
    TLabelSheetRec sheet;
    if (!FindLabelSheet(sheetKey, sheet)) return;
    PaintSheetPreviewOn(box->Canvas(), sheet, box->Width(), box->Height(),
                        backing != nullptr ? backing->Color() : clBtnFace);
}

bool OpenLabelFormatFiles() {
    return OpenLabelSheetFile() && OpenOwnLabelSheetFile() && OpenCardFormatFile() &&
           OpenOwnCardFormatFile() && OpenLabelSymbolFile() && OpenLabelTemplateFile();
}

void CloseLabelFormatFiles() {
    CloseLabelSheetFile();
    CloseOwnLabelSheetFile();
    CloseCardFormatFile();
    CloseOwnCardFormatFile();
    CloseLabelSymbolFile();
    CloseLabelTemplateFile();
}

namespace {

// A length-prefixed text inside the design record, cut to the bytes the field can hold.
std::string RecordText(const uint8_t* record, int offset, int maxChars) {
    const int length = std::min<int>(record[offset], maxChars);
    return std::string(reinterpret_cast<const char*>(record + offset + 1), static_cast<std::size_t>(length));
}

// FinishAssistantDesign writes to the same two offsets as plain numbers, so both places must
// change together.
constexpr int LogbookFileNameOffset = 102;
constexpr int LogbookFormatNameOffset = 2206;

} // namespace

void FillLabelTree(TTreeView* tree, bool& filled) {
    filled = false;
    if (tree == nullptr || LabelFile == nullptr) return;
    tree->Clear();
    // The walk below overwrites the buffer, so the current design is noted here and found again
    // afterwards.
    const std::string group = LayoutRec(CurrentLabelRecord).Category.Get();
    const std::string name = LayoutRec(CurrentLabelRecord).Name.Get();
    TTreeNode* root = nullptr;
    std::string previous;
    LabelFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
        const std::string category = rec.Category.Get();
        if (category.empty()) break;
        if (rec.Sequence == 0) {
            // Records come in key order, so the designs of a group follow each other and a new
            // root is due when the category changes.
            if (root == nullptr || category != previous) {
                root = tree->AddRoot(category);
                previous = category;
            }
            // The name is padded to 21 columns, and SelectLabelInTree cuts the first 20 back out
            // to compare, so the two widths belong together.
            tree->AddChild(root, PadStr(rec.Name.Get(), 21) +
                                     PadStr(RecordText(CurrentLabelRecord, LogbookFormatNameOffset, 20), 15) +
                                     " " + RecordText(CurrentLabelRecord, LogbookFileNameOffset, 12));
        }
        LabelFile->ReadNext(1);
    }
    LabelFile->ReadFind(1, LabelLayoutKey(group, name, 0));
    if (DbShellStatus != 0) LabelFile->ClearRecord();
    filled = true;
}

void SelectLabelInTree(const std::string& group, const std::string& name, TTreeView* tree) {
    if (tree == nullptr || LabelFile == nullptr || group.empty() || name.empty()) return;
    const std::string key = LabelLayoutKey(group, name, 0);
    LabelFile->ReadFind(1, key);
    if (DbShellStatus != 0) {
        LabelFile->ClearRecord();
        return;
    }
    for (TTreeNode* root : tree->Roots()) {
        for (TTreeNode* node : root->Children()) {
            if (TrimWhite(node->Text().substr(0, 20)) != name || root->Text() != group) continue;
            tree->Select(node);
            // Selecting can run the tree's change handler, which may move the buffer to another
            // record, so the wanted design is read again.
            LabelFile->ReadFind(1, key);
            return;
        }
    }
}
