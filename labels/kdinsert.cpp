// The designer's object insertion: a click on the sheet with a tool creates an object of that kind,
// places a picture or symbol, zooms with the magnifier or starts a selection frame; copies, groups and
// printing of the design.
#include "core/messages.h"
#include "labels/kdbild.h"
#include "labels/kdboxshapes.h"
#include "labels/kddesigner.h"
#include "labels/kdlabel.h"
#include "labels/kdmark.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrect.h"
#include "labels/kdrotlab.h"
#include "labels/kdsymbol.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/printers.h"

#include <QPoint>
#include <QWidget>

namespace {

// A new text at the click: the sheet's default font and colour, "|" as its text, the box of that
// text's size with the click as its top-left corner.
void PlaceNewText(TKdLabel& label, const TKdBlatt& sheet, int x, int y) {
    label.FontName = sheet.DefaultFontName;
    label.FontHeight = sheet.DefaultFontSize;
    label.FontColor = sheet.DefaultPenColor;
    label.FontWidth = 0;
    label.Text = "|";
    const long double left = label.PixToMm(x, true, true, false);
    const long double top = label.PixToMm(y, false, true, false);
    // The box starts without extent at the click, and FitBoxToText then gives it its size; font
    // and text must be set before that.
    label.SetLeftMm(left);
    label.SetTopMm(top);
    label.SetRightMm(left);
    label.SetBottomMm(top);
    label.FitBoxToText();
    // Read back after the fit, so the anchor matches the bounds the box really got and not the raw
    // click.
    label.AnchorX = label.Left;
    label.AnchorY = label.Top;
}

} // namespace

// Drops a selected text that was never filled in, then acts on ToolState. A state that is not
// listed starts a rubber band and leaves the editor in tsFrame.
void TMaskenEditor::SheetClick(int x, int y) {
    if (TKdShape* shape = SelectedShape(); shape && dynamic_cast<TKdLabel*>(shape)) {
        const std::string& text = static_cast<TKdLabel*>(shape)->Text;
        // The reference text points into the object, so it must not be used after this call.
        if (text.empty() || text == "|") FreeObject(shape);
    }
    switch (ToolState) {
    case tsPicture:
        InsertPictureAt(x, y);
        return;
    case tsZoomIn:
    case tsZoomOut:
        ZoomClick(x, y, ToolState);
        return;
    case tsSymbol:
        InsertSymbolAt(x, y);
        return;
    case tsText:
    case tsTextAsked:
    case tsArcText:
    case tsLine:
    case tsRect:
    case tsPolyline:
    case tsEllipse:
    case tsPolygon:
    case tsCoil:
    case tsCross:
        CreateObjectAt(ToolState, x, y);
        return;
    default:
        break;
    }
    DeselectObject();
    ShowToolPanel(0);
    Blatt.StartRubberBand(x, y);
    ToolState = tsFrame;
}

// Creates the object on the sheet and leaves it selected. The sheet owns it from AddObject on, so
// the returned pointer is only borrowed; a tool without a case gives nullptr. ToolState is not
// changed, which lets SheetMouseMove and SheetMouseUp go on sizing the new object with the same
// press.
TKdShape* TMaskenEditor::CreateObjectAt(int tool, int x, int y) {
    TKdShape* created = nullptr;
    auto add = [this](std::unique_ptr<TKdShape> shape) {
        return static_cast<TKdShape*>(Blatt.AddObject(std::move(shape)));
    };
    switch (tool) {
    case tsText:
    case tsTextAsked: {
        auto* label = static_cast<TKdLabel*>(add(std::make_unique<TKdLabel>(&Blatt)));
        PlaceNewText(*label, Blatt, x, y);
        if (tool == tsTextAsked) {
            label->AskAtPrint = true;
            label->Text = "Abfrage|";
            // PlaceNewText fitted the box to "|" alone, so the longer text needs a second fit.
            label->FitBoxToText();
        }
        created = label;
        break;
    }
    case tsArcText: {
        auto* arc = static_cast<TKdRotLab*>(add(std::make_unique<TKdRotLab>(&Blatt)));
        arc->FontName = Blatt.DefaultFontName;
        arc->FontSize = Blatt.DefaultFontSize;
        arc->FontColor = Blatt.DefaultPenColor;
        arc->PlaceAt(x, y);
        created = arc;
        break;
    }
    case tsLine: {
        auto* line = static_cast<TKdBoxShape*>(add(std::make_unique<TKdLinie>(&Blatt)));
        line->PlaceAt(x, y);
        created = line;
        break;
    }
    case tsRect: {
        auto* rect = static_cast<TkdRect*>(add(std::make_unique<TkdRect>(&Blatt)));
        rect->PlaceAt(x, y);
        created = rect;
        break;
    }
    case tsPolyline:
    case tsPolygon: {
        if (auto* polyline = dynamic_cast<TKdPolyLinie*>(SelectedShape())) {
            // The line being drawn takes the click as its next point.
            polyline->AddPointPx(x, y, polyline->VertexGrips);
            if (KdShapeDesignerHooks.SetHandlesVisible)
                KdShapeDesignerHooks.SetHandlesVisible(polyline, false);
            // The polyline is already the selected object, so the selection steps at the end are
            // skipped.
            return polyline;
        }
        auto* polyline = static_cast<TKdPolyLinie*>(add(std::make_unique<TKdPolyLinie>(&Blatt)));
        // A polygon is the same class as a polyline and differs only in this flag.
        polyline->Closed = tool == tsPolygon;
        polyline->PlaceAt(x, y);
        created = polyline;
        break;
    }
    case tsEllipse: {
        auto* circle = static_cast<TKdBoxShape*>(add(std::make_unique<TkdCircle>(&Blatt)));
        circle->PlaceAt(x, y);
        created = circle;
        break;
    }
    case tsCoil: {
        auto* coil = static_cast<TKdBoxShape*>(add(std::make_unique<TKdSpule>(&Blatt)));
        coil->PlaceAt(x, y);
        created = coil;
        break;
    }
    case tsCross: {
        auto* cross = static_cast<TKdBoxShape*>(add(std::make_unique<TkdKKreuz>(&Blatt)));
        cross->PlaceAt(x, y);
        created = cross;
        break;
    }
    default:
        return nullptr;
    }
    // The mouse handlers find the new object through SelectedShape, so without this the drag that
    // follows would not reach it.
    created->SetSelected(true);
    // The handles stay hidden while the object is being drawn; SheetMouseUp shows them again,
    // except for a new text or an unfinished polyline.
    if (KdShapeDesignerHooks.SetHandlesVisible) KdShapeDesignerHooks.SetHandlesVisible(created, false);
    SetSheetCursor(crDefault);
    AfterSelectionChange();
    return created;
}

bool TMaskenEditor::ChoosePictureFile() {
    // Set before the dialog opens, so a cancelled choice leaves no creation tool active.
    ToolState = tsSelect;
    TOpenDialog dialog;
    dialog.Filter = "Alle Dateien (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|"
                    "Symbole (*.ico)|*.ico|Erweiterte Metadateien (*.emf)|*.emf|Metadateien (*.wmf)|*.wmf|"
                    "JPEG-Bilder (*.jpg;*.jpeg)|*.jpg;*.jpeg";
    if (!dialog.Execute()) return false;
    PictureFileName = dialog.FileName.substr(0, 255);
    ToolState = tsPicture;
    SetSheetCursor(crNeuBild);
    return true;
}

void TMaskenEditor::ChooseSymbol() {
    ToolState = tsSelect;
    if (OpenSymbolPickerHook == nullptr) return;
    SymbolRecord.clear();
    // A cancelled choice and a record shorter than SymbolRecordFixed end alike: the tool stays
    // tsSelect. The record was cleared before the call, so an earlier symbol cannot be inserted by
    // mistake.
    if (!OpenSymbolPickerHook(*this, SymbolRecord) || SymbolRecord.size() < SymbolRecordFixed) return;
    ToolState = tsSymbol;
    SetSheetCursor(crNeuBild);
}

TKdImage* TMaskenEditor::InsertPictureAt(int x, int y) {
    auto* picture = static_cast<TKdImage*>(Blatt.AddObject(std::make_unique<TKdImage>(&Blatt)));
    picture->Left = x;
    picture->Top = y;
    picture->FileName = PictureFileName;
    if (!picture->LoadFile()) {
        // Nothing is placed: an empty picture object would stay unseen on the sheet and be stored with
        // the design.
        FreeObject(picture);
        ToolState = tsSelect;
        SetSheetCursor(crDefault);
        ShowInfo("Das Bild " + PictureFileName + " kann nicht gelesen werden.");
        return nullptr;
    }
    picture->SetSelected(true);
    ToolState = tsSelect;
    SetSheetCursor(crDefault);
    // Placing in natural size has to wait until the file is loaded, and the handles are updated
    // after it so that they sit on the final bounds.
    picture->PlaceInNaturalSize(x, y);
    picture->UpdateHandles();
    MarkChanged();
    return picture;
}

// Places the symbol chosen in ChooseSymbol with its top-left corner at the click, keeping the
// extent from the library record. Returns nullptr without adding anything when no complete record
// is held.
TKdShape* TMaskenEditor::InsertSymbolAt(int x, int y) {
    if (SymbolRecord.size() < static_cast<size_t>(SymbolRecordFixed)) return nullptr;
    auto* symbol = static_cast<TKdSymbol*>(Blatt.AddObject(std::make_unique<TKdSymbol>(&Blatt)));
    symbol->ReadLibraryRecord(SymbolRecord.data(), SymbolRecord.size());
    // All four edges are read before the first setter runs, because the steps below calculate from
    // the old values.
    const long double left = symbol->GetLeftMm(), right = symbol->GetRightMm();
    const long double top = symbol->GetTopMm(), bottom = symbol->GetBottomMm();
    const long double w = right - left, h = bottom - top;
    const long double nx = symbol->PixToMm(x, true, true, false);
    const long double ny = symbol->PixToMm(y, false, true, false);
    // Holds back the pixel update while the edges are set one by one; ApplyBounds then applies the
    // finished box once.
    symbol->PixelsDeferred = true;
    // The edge that moves away from the other goes first, so the extent never turns negative.
    if (left <= nx) {
        // With left 10, right 30 and a click at 50, right goes to 70 first and then left to 50, so
        // the width stays 20. Left first would have put it beyond the right edge at 30.
        symbol->SetRightMm(right + nx - left);
        symbol->SetLeftMm(nx);
    } else {
        // With left 40, right 60 and a click at 5, left goes to 5 first and right then follows to
        // 25.
        symbol->SetLeftMm(nx);
        symbol->SetRightMm(symbol->GetLeftMm() + w);
    }
    if (top <= ny) {
        symbol->SetBottomMm(bottom + ny - top);
        symbol->SetTopMm(ny);
    } else {
        symbol->SetTopMm(ny);
        symbol->SetBottomMm(symbol->GetTopMm() + h);
    }
    symbol->PixelsDeferred = false;
    symbol->ApplyBounds();
    symbol->SetSelected(true);
    ToolState = tsSelect;
    SetSheetCursor(crDefault);
    MarkChanged();
    AfterSelectionChange();
    return symbol;
}

void TMaskenEditor::ZoomClick(int x, int y, int tool) {
    double next = 0;
    // When ZoomClickValue returns false the zoom stays as it is.
    if (ZoomClickValue(Blatt.Zoom, tool, next)) SetZoom(x, y, next);
}

// With tsPasting the source is the clipboard, with any other kind the current selection. A single
// object takes precedence over a frame in both cases. The frame branches do the whole job
// themselves and leave source null, so the method ends before the part for single objects.
void TMaskenEditor::DuplicateObject(int sourceKind, int x, int y) {
    ToolState = tsSelect;
    SetSheetCursor(crDefault);
    const bool atPosition = sourceKind == tsPasting;
    TLabelObject* source = nullptr;
    if (atPosition) {
        source = ClipboardObject;
        if (source == nullptr && Blatt.ClipboardMark() != nullptr) {
            Blatt.PasteSelection(false, 0, 0);
            ToolState = tsFrame;
            MarkChanged();
        }
    } else {
        source = SelectedShape();
        if (source == nullptr) source = SelectedPicture();
        if (source == nullptr && Blatt.Mark() != nullptr && Blatt.Mark()->HasMembers()) {
            Blatt.DuplicateSelection();
            ToolState = tsFrame;
            MarkChanged();
        }
    }
    if (source == nullptr) return;
    TLabelObject* copy = nullptr;
    if (auto* shape = dynamic_cast<TKdShape*>(source)) {
        std::unique_ptr<TKdShape> made = shape->CreateCopy(x, y, atPosition);
        if (!made) return;
        // CopyToClipboard keeps its object hidden and disabled, so a pasted copy has to be enabled
        // and shown explicitly.
        made->Enabled = true;
        made->Visible = true;
        auto* added = static_cast<TKdShape*>(Blatt.AddObject(std::move(made)));
        if (auto* symbol = dynamic_cast<TKdSymbol*>(shape)) {
            auto* symbolCopy = static_cast<TKdSymbol*>(added);
            // The members of a symbol are copied in a second step, once the copy itself is on the
            // sheet, and are enabled because the clipboard holds them disabled.
            symbolCopy->CopyMembers(*symbol, x, y, atPosition);
            symbolCopy->SetMembersEnabled(true);
        }
        copy = added;
    } else if (auto* picture = dynamic_cast<TKdImage*>(source)) {
        std::unique_ptr<TKdImage> made = picture->CreateCopy(x, y, atPosition);
        if (!made) return;
        made->Enabled = true;
        made->Visible = true;
        copy = Blatt.AddObject(std::move(made));
    }
    if (copy == nullptr) return;
    copy->SetSelected(true);
    MarkChanged();
    AfterSelectionChange();
}

// Takes the selected object into the frame, so the caller must select it first, as SheetMouseDown
// does for a click with Shift. Without a frame a new one is made, and its handles stay hidden
// until an object has been taken in.
void TMaskenEditor::AddToGroup() {
    TkdMark* frame = Blatt.Mark();
    if (frame == nullptr) {
        frame = Blatt.NewMark(0, 0);
        frame->CreateHandles();
        frame->SetSelected(true);
        frame->SetHandlesVisible(false);
        frame->Width = 10000;
        frame->Height = 10000;
    }
    ToolState = tsFrame;
    if (!frame->AddSelectedObject()) {
        // A group that holds members already stays; an empty new frame goes.
        if (!frame->HasMembers()) {
            Blatt.FreeMark();
            ToolState = tsSelect;
        }
        return;
    }
    frame->SetHandlesVisible(true);
    Blatt.Invalidate();
}

void TMaskenEditor::SelectAll() {
    Blatt.SelectAll();
    // The state follows the result: if the sheet ends up without a frame, the editor is back in
    // tsSelect.
    ToolState = Blatt.Mark() != nullptr ? tsFrame : tsSelect;
    AfterSelectionChange();
}

void TMaskenEditor::PrintDesign() {
    QPrinter* printer = Printer().Handle();
    // A missing printer or a cancelled choice ends without a message. The canvas is created only
    // after this test, so a cancelled choice never opens one on the printer.
    if (printer == nullptr || !Printer().ChooseOutput()) return;
    TGdiCanvas canvas(printer);
    Blatt.PrintObjects(canvas);
}

// ---- clipboard ----

void TMaskenEditor::ClearClipboard() {
    if (ClipboardObject != nullptr) {
        TLabelObject* doomed = ClipboardObject;
        // The member is emptied before the object is freed, so nothing called on the way can reach
        // it through ClipboardObject.
        ClipboardObject = nullptr;
        // The members must go while the symbol that leads to them still exists.
        if (auto* symbol = dynamic_cast<TKdSymbol*>(doomed)) symbol->FreeMembers();
        Blatt.FreeObject(doomed);
    }
    Blatt.ClearClipboardMark();
}

// Copies the selected shape, otherwise the selected picture, otherwise a frame with members. The
// clipboard copy is itself an object of the sheet, kept invisible and disabled; ClipboardObject
// only points to it.
void TMaskenEditor::CopyToClipboard(bool cut) {
    TKdShape* shape = SelectedShape();
    TKdImage* picture = shape ? nullptr : SelectedPicture();
    TkdMark* frame = Blatt.Mark() != nullptr && Blatt.Mark()->HasMembers() ? Blatt.Mark() : nullptr;
    // Leaving before ClearClipboard means that a copy with nothing selected keeps the previous
    // clipboard content.
    if (shape == nullptr && picture == nullptr && frame == nullptr) return;
    ClearClipboard();
    if (shape != nullptr) {
        std::unique_ptr<TKdShape> made = shape->CreateCopy(0, 0, false);
        // If no copy can be made, the clipboard is already empty but the original stays, even for
        // a cut.
        if (!made) return;
        auto* copy = static_cast<TKdShape*>(Blatt.AddObject(std::move(made)));
        if (auto* symbol = dynamic_cast<TKdSymbol*>(shape)) {
            auto* symbolCopy = static_cast<TKdSymbol*>(copy);
            symbolCopy->CopyMembers(*symbol, 0, 0, false);
            symbolCopy->SetMembersEnabled(false);
        }
        copy->Visible = false;
        copy->Enabled = false;
        ClipboardObject = copy;
        // The original is freed last, after its copy and the copied members exist.
        if (cut) FreeObject(shape);
    } else if (picture != nullptr) {
        std::unique_ptr<TKdImage> made = picture->CreateCopy(0, 0, false);
        if (!made) return;
        made->Visible = false;
        made->Enabled = false;
        ClipboardObject = Blatt.AddObject(std::move(made));
        if (cut) FreeObject(picture);
    } else if (cut) {
        Blatt.CutSelection();
        ToolState = tsSelect;
    } else {
        Blatt.CopySelection();
    }
    if (cut) ShowSheetAsSubject();
    Blatt.Invalidate();
}

// ---- mouse ----

namespace {

// Every state but these three counts, so the picture, symbol and zoom tools also pass through
// SheetClick on a press.
bool CreationTool(int state) {
    return state != tsSelect && state != tsFrame && state != tsPasting;
}

} // namespace

// Returns true when the press is fully dealt with here, and false when it is left to the normal
// handling, such as a plain left click on an object.
bool TMaskenEditor::SheetMouseDown(TMouseButton Button, int X, int Y, TShiftState Shift) {
    if (Button == mbRight) {
        TLabelObject* object = Blatt.ObjectAtPoint(X, Y);
        // The popup menu wants screen coordinates, while X and Y are relative to the sheet.
        const QPoint screen = Blatt.Handle()->mapToGlobal(QPoint(X, Y));
        if (object != nullptr && !CreationTool(ToolState)) {
            if (auto* shape = dynamic_cast<TKdShape*>(object); shape && shape->CanSelect()) {
                // An existing frame is dissolved before a single object is selected, so that both
                // are not active together.
                Blatt.FreeMark();
                shape->SetSelected(true);
            } else if (dynamic_cast<TKdImage*>(object)) {
                Blatt.FreeMark();
                object->SetSelected(true);
            }
            AfterSelectionChange();
            TTreePopupMenu& menu = dynamic_cast<TKdPlatzhalter*>(object) ? PlatzhPopup : Objektpopup;
            menu.Popup(screen.x(), screen.y());
        } else {
            BlattPopup.Popup(screen.x(), screen.y());
        }
        return true;
    }
    if (Button != mbLeft) return false;
    // Tested before the search for an object, so a press with a creation tool works on top of
    // existing objects too.
    if (CreationTool(ToolState)) {
        SheetClick(X, Y);
        return true;
    }
    TLabelObject* object = Blatt.ObjectAtPoint(X, Y);
    // A double click on an object selects it and opens the property dialog.
    if (Blatt.MouseDouble && object != nullptr) {
        if (auto* shape = dynamic_cast<TKdShape*>(object); shape && shape->CanSelect()) {
            Blatt.FreeMark();
            shape->SetSelected(true);
        } else if (dynamic_cast<TKdImage*>(object)) {
            Blatt.FreeMark();
            object->SetSelected(true);
        }
        AfterSelectionChange();
        Blatt.Invalidate();
        // On the page the operator last used.
        if (Eigenschaften) Eigenschaften->Show();
        return true;
    }
    if ((Shift & ssShift) != 0 && object != nullptr) {
        if (auto* shape = dynamic_cast<TKdShape*>(object); shape && shape->CanSelect())
            shape->SetSelected(true);
        else if (dynamic_cast<TKdImage*>(object))
            object->SetSelected(true);
        // AddToGroup works on the selection, which is why the object under the pointer was
        // selected just before.
        AddToGroup();
        return true;
    }
    // A click beside an empty new text takes that text away.
    if (TKdShape* shape = SelectedShape(); shape && shape != object) {
        if (auto* label = dynamic_cast<TKdLabel*>(shape);
            label && (label->Text.empty() || label->Text == "|"))
            FreeObject(label);
    }
    return false;
}

// Returns true while a creation tool is active, even if there is no shape to size yet, and false
// to leave the movement to the normal handling.
bool TMaskenEditor::SheetMouseMove(int X, int Y, bool leftHeld) {
    Blatt.ShowCursorPosition(X - Blatt.Background.Left, Y - Blatt.Background.Top);
    ShowToolPanel(0);
    if (!CreationTool(ToolState)) return false;
    TKdShape* shape = SelectedShape();
    if (shape == nullptr) return true;
    // DragCreateTo takes positions relative to the background: with Background.Left at 20, an X of
    // 150 becomes 130.
    const int rx = X - Blatt.Background.Left;
    const int ry = Y - Blatt.Background.Top;
    if (leftHeld) {
        shape->DragCreateTo(rx, ry);
    } else if ((ToolState == tsPolyline || ToolState == tsPolygon) && dynamic_cast<TKdPolyLinie*>(shape)) {
        // The rubber segment from the last point to the pointer.
        shape->DragCreateTo(rx, ry);
    }
    Blatt.Invalidate();
    return true;
}

bool TMaskenEditor::SheetMouseUp(TMouseButton Button, int X, int Y) {
    if (!CreationTool(ToolState)) return false;
    // Other buttons are swallowed during creation and do not finish the object.
    if (Button != mbLeft) return true;
    TKdShape* shape = SelectedShape();
    if (shape == nullptr) return true;
    const bool drawingLine =
        (ToolState == tsPolyline || ToolState == tsPolygon) && dynamic_cast<TKdPolyLinie*>(shape) != nullptr;
    const bool newText = ToolState == tsText || ToolState == tsTextAsked;
    // A last step with the release point, so the object ends there even if no movement was
    // reported for it. It must come before the test for a collapsed object.
    shape->DragCreateTo(X - Blatt.Background.Left, Y - Blatt.Background.Top);
    if (!drawingLine && !newText && KdShapeDesignerHooks.SetHandlesVisible)
        KdShapeDesignerHooks.SetHandlesVisible(shape, true);
    // A polyline being drawn has no extent until its second point: it is not taken away.
    if (!drawingLine && ObjectCollapsed(*shape)) {
        FreeObject(shape);
        ShowSheetAsSubject();
    } else {
        MarkChanged();
    }
    Blatt.Invalidate();
    return true;
}

// Tidies up after a press that moved or resized something: an object that has collapsed is removed
// and the sheet becomes the subject again, otherwise the design is marked as changed.
void TMaskenEditor::AfterMouseUp() {
    if (TKdShape* shape = SelectedShape()) {
        if (ObjectCollapsed(*shape)) {
            FreeObject(shape);
            ShowSheetAsSubject();
        } else {
            MarkChanged();
        }
    } else if (TKdImage* picture = SelectedPicture()) {
        if (PictureCollapsed(*picture)) {
            FreeObject(picture);
            ShowSheetAsSubject();
        } else {
            MarkChanged();
        }
    }
    // An existing frame decides the state. Without one only tsFrame and tsPasting fall back to
    // tsSelect, so a creation tool stays active for the next click.
    if (Blatt.Mark() != nullptr)
        ToolState = tsFrame;
    else if (ToolState == tsFrame || ToolState == tsPasting)
        ToolState = tsSelect;
    AfterSelectionChange();
}
