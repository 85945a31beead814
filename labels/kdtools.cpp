// The designer's tool commands: the tool bar, its sub-tool bars, the "Werkzeuge" and "Ansicht" menus
// and the sheet's popup menu carry a command number in their Tag; one handler resets the selection
// state and hands the number to the dispatcher.
#include "labels/kdbild.h"
#include "labels/kddesigner.h"
#include "labels/kdlabel.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrotlab.h"
#include "labels/labelprintwin.h"
#include "platform/vcl/cursors.h"

#include <QWidget>

// Commands without a cursor of their own get crDefault, so ToolBClick also clears the cursor of
// the previous tool when such a command follows.
int CursorOfCommand(int command) {
    switch (command) {
    case 611:
    case 612:
        return crNeuText;
    case 613:
        return crNeuTextRund;
    case 621:
        return crNeuLinie;
    case 622:
        return crNeuRect;
    case 623:
    case 625:
        return crNeuPolyLinie;
    case 624:
        return crNeuEllipse;
    case 630:
        return crNeuSpule;
    case 671:
        return crZoomPlus;
    case 672:
        return crZoomMinus;
    default:
        return crDefault;
    }
}

void TMaskenEditor::SetSheetCursor(int cursor) {
    SheetCursor = cursor;
    SetControlCursor(Blatt, static_cast<TCursor>(cursor));
}

namespace {

bool IsToolGroup(int command) {
    return command == 610 || command == 620 || command == 670;
}

// A text consisting of nothing but "|" counts as empty too, so ToolBClick discards it like a blank
// one.
bool IsEmptyNewText(const TKdShape* shape) {
    const auto* label = dynamic_cast<const TKdLabel*>(shape);
    return label != nullptr && (label->Text.empty() || label->Text == "|");
}

} // namespace

// Whatever is in progress is wound up before the new command runs. The polyline's last point must
// go while ToolState still names the polyline or polygon tool, and the empty text must be freed
// before DeselectAll clears the selection it is found by. EndTool, which some commands call later,
// then finds tsSelect and does not remove a second point.
void TMaskenEditor::ToolBClick(TObject* Sender) {
    auto* component = dynamic_cast<TComponent*>(Sender);
    if (component == nullptr) return;
    Blatt.FreeRotation();
    if (Blatt.Mark() != nullptr) {
        Blatt.FreeMark();
        ToolState = tsSelect;
    }
    if (auto* polyline = dynamic_cast<TKdPolyLinie*>(SelectedShape());
        polyline && (ToolState == tsPolyline || ToolState == tsPolygon)) {
        polyline->RemoveLastPoint();
        if (KdShapeDesignerHooks.SetHandlesVisible) KdShapeDesignerHooks.SetHandlesVisible(polyline, true);
    }
    if (IsEmptyNewText(SelectedShape())) FreeObject(SelectedShape());
    DeselectAll();
    ToolState = tsSelect;
    ShowToolPanel(0);
    SetSheetCursor(CursorOfCommand(component->Tag()));
    ExecuteDesignerCommand(static_cast<int16_t>(component->Tag()));
    // A group button ("Text", "Formen", "Zoom") has no tool of its own: its click opens the group's
    // tools, as the pointer resting on it would.
    if (IsToolGroup(component->Tag())) ShowToolPanel(component->Tag());
}

void TMaskenEditor::ToolBMouseMove(TObject* Sender) {
    if (auto* component = dynamic_cast<TComponent*>(Sender)) ShowToolPanel(component->Tag());
}

// A panel is shown when tag is its group number or the tag of one of its buttons, so it stays open
// while the pointer moves from the group button onto the panel's tools. Any other tag hides all
// three. The test against 0 keeps a button whose Tag is 0 from opening its panel on
// ShowToolPanel(0).
void TMaskenEditor::ShowToolPanel(int tag) {
    struct {
        TPanel* Panel;
        int Group;
        std::vector<TSpeedButton*> Buttons;
    } panels[] = {{&TextPanel, 610, {&TBText, &TBTextRund, &TBTextDialog}},
                  {&FormPanel, 620, {&TBLinie, &TBRechteck, &TBKreis, &TBSpule, &TBPolyLinie, &TBPolygon}},
                  {&ZoomPanel, 670, {&TBZplus, &TBZminus, &TBZSeite, &TBZeinseins}}};
    for (const auto& p : panels) {
        bool show = tag != 0 && p.Group == tag;
        for (const TSpeedButton* b : p.Buttons)
            show = show || (tag != 0 && b->Tag() == tag);
        if (p.Panel->Visible() != show) p.Panel->SetVisible(show);
        // Over the sheet, which lies later in the window's order.
        if (show) p.Panel->Handle()->raise();
    }
}

// How much selection survives depends on the command range. A text command keeps a selected text
// or rotated label, a drawing command releases only texts, rotated labels or the picture, and 661
// to 669 release the shape but not the picture. Numbers outside the ranges, such as 605, 671 or
// 726, change nothing.
void TMaskenEditor::PrepareCommand(int command) {
    TKdShape* shape = SelectedShape();
    TKdImage* picture = SelectedPicture();
    if (command >= 610 && command <= 619) {
        if (dynamic_cast<TKdLabel*>(shape) || dynamic_cast<TKdRotLab*>(shape)) return;
        DeselectObject();
    } else if (command >= 620 && command <= 640) {
        if (dynamic_cast<TKdLabel*>(shape))
            shape->SetSelected(false);
        else if (dynamic_cast<TKdRotLab*>(shape))
            shape->SetSelected(false);
        else if (picture)
            picture->SetSelected(false);
    } else if ((command >= 641 && command <= 660) || (command >= 680 && command <= 684)) {
        DeselectObject();
    } else if (command >= 661 && command <= 669) {
        if (shape) shape->SetSelected(false);
    }
}

// ToolState is examined before it is reset, since it alone tells a polyline still being drawn from
// a finished one that is merely selected.
void TMaskenEditor::EndTool() {
    if (auto* polyline = dynamic_cast<TKdPolyLinie*>(SelectedShape());
        polyline && (ToolState == tsPolyline || ToolState == tsPolygon))
        polyline->RemoveLastPoint();
    ToolState = tsSelect;
}

void TMaskenEditor::SetTool(int tool) {
    ToolState = tool;
}

// Kinds 1 and 2 only arm a tool that stays active in ToolState; kinds 3 and 4 set the zoom at once
// and leave tsSelect behind.
void TMaskenEditor::ZoomCommand(int kind) {
    ToolState = tsSelect;
    DeselectObject();
    ShowToolPanel(0);
    switch (kind) {
    case 1:
        ToolState = tsZoomIn;
        break;
    case 2:
        ToolState = tsZoomOut;
        break;
    case 3:
        SetZoom(0, 0, 100);
        break;
    case 4:
        SetZoom(0, 0, 0);
        break;
    default:
        break;
    }
}

void TMaskenEditor::ExecuteDesignerCommand(int16_t command) {
    switch (command) {
    case 300:
        if (QsoSelectionHook != nullptr) QsoSelectionHook();
        break;
    case 605:
        PrepareCommand(command);
        EndTool();
        break;
    case 611:
    case 612:
    case 613:
    case 621:
    case 622:
    case 623:
    case 624:
    case 625:
    case 630:
    case 631:
        PrepareCommand(command);
        // The tool number is the command minus 600, so 621 selects tool 21. Renumbering a command
        // therefore also changes the ToolState value it produces.
        SetTool(command - 600);
        break;
    case 641:
        PrepareCommand(command);
        ChooseSymbol();
        break;
    case 661:
        PrepareCommand(command);
        ChoosePictureFile();
        break;
    case 671:
        PrepareCommand(command);
        ZoomCommand(1);
        break;
    case 672:
        PrepareCommand(command);
        ZoomCommand(2);
        break;
    case 673:
        PrepareCommand(command);
        // The kinds run opposite to the command numbers: 673 ends in SetZoom(0, 0, 0) and 674 in
        // SetZoom(0, 0, 100).
        ZoomCommand(4);
        break;
    case 674:
        PrepareCommand(command);
        ZoomCommand(3);
        break;
    case 681:
        PrepareCommand(command);
        ToolState = tsSelect;
        if (TogglePlaceholderListHook != nullptr) {
            TogglePlaceholderListHook(*this);
            // Laid out again only after the hook has run, so that the arrangement reflects the
            // toggled list.
            ArrangeControls();
        }
        break;
    case 682:
    case 683:
    case 684:
        PrepareCommand(command);
        break;
    case 693:
        if (ShowDesignerOptionsHook != nullptr) ShowDesignerOptionsHook(*this);
        SyncViewChecks();
        break;
    case 694:
        PrepareCommand(command);
        PrintDesign();
        ToolState = tsSelect;
        break;
    case 726:
        PrepareCommand(command);
        // Has to come before SelectAll: EndTool looks for the unfinished polyline in the current
        // selection, which PrepareCommand leaves alone for 726.
        EndTool();
        SelectAll();
        break;
    case 800:
        // Goes through the button's Click, so printing follows the same path as pressing it;
        // without a print window the command does nothing.
        if (LabelPrintWindow != nullptr) LabelPrintWindow->btnDrucken.Click();
        break;
    default:
        break;
    }
}
