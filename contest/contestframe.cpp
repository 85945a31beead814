/*
 * Builds, lays out and drives the controls of a contest entry window: side strip, entry fields,
 * button row, list area, keys and progress display. The build functions set names, captions,
 * handlers and starting bounds on controls that the window owns and passes in, mostly through
 * TContestFrame; the layout functions later read the present sizes and replace those bounds.
 * Heights depend on each other: when FlowContestButtonRow changes the number of rows,
 * LayoutContestLogArea has to run again to move the list below it. Key presses become a command in
 * ContestKeyOf and reach the window's own action through RunContestKey. Reads of the open log load
 * one shared record buffer, so a guard or a saved copy accompanies them.
 */
#include "contest/contestframe.h"

#include "components/globrout.h"
#include "contest/contestedition.h"
#include "contest/contestmodule.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datawin/reparatur.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/qtext.h"
#include "platform/vcl/screen.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QFontMetrics>
#include <QWidget>

namespace {

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Round(double value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

// ---- building ----

void BuildContestSideStrip(const TContestFrame& frame, const TNotifyEvent& onEnd, int copyrightTop) {
    TPaintBox& image = frame.Image2;
    image.SetName("Image2");
    image.SetTag(ContestScoreTag);
    image.OnPaint = [&image](TObject*) {
        TCanvas& c = image.Canvas();
        c.Brush.Color = clNavy;
        c.FillRect(TRect{0, 0, image.Width(), image.Height()});
    };
    TLabel& end = frame.MenueBeenden;
    end.SetName("MenueBeenden");
    end.SetTag(ContestMenuLabelTag);
    end.SetCaption("    Contest beenden");
    end.SetBounds(10, 10, 190, 22);
    end.Font().SetStyle(fsBold);
    end.Font().SetColor(clWhite);
    end.SetTransparent(true);
    end.OnClick = onEnd;
    // The label has to stop being transparent for the maroon background to show; leaving only
    // makes it transparent again, and the colour set here stays stored unseen.
    end.OnMouseEnter = [&end](TObject*) {
        end.SetTransparent(false);
        end.SetColor(clMaroon);
    };
    end.OnMouseLeave = [&end](TObject*) { end.SetTransparent(true); };
    TLabel& product = frame.lCopyright;
    product.SetName("lCopyright");
    product.SetTag(ContestScoreTag);
    product.SetCaption(ContestProductLine());
    product.Font().SetColor(clWhite);
    product.SetTransparent(true);
    product.SetBounds(10, copyrightTop, 190, 16);
    product.OnClick = [](TObject*) { ShellOpen(MakerWebAddress); };
    // Underlining is added and removed as one bit of the style, so other style bits of the label
    // survive the mouse passing over it.
    product.OnMouseEnter = [&product](TObject*) {
        product.Font().SetStyle(product.Font().Style() | fsUnderline);
    };
    product.OnMouseLeave = [&product](TObject*) {
        product.Font().SetStyle(product.Font().Style() & ~fsUnderline);
    };
}

// Sets starting bounds for a log panel 970 wide at x 220. The entry panel and the button panel are
// stacked inside panelOben, and panelObenUntergrund is 5 pixels higher, which leaves a strip below
// the buttons; LayoutContestLogArea and FlowContestButtonRow keep the same 5 pixels, so a change
// here has to be made there too.
void BuildContestPanels(const TContestFrame& frame, int logPanelHeight, int entryPanelHeight,
                        int buttonPanelHeight, const TNotifyEvent& onEntryClick,
                        const TNotifyEvent& onButtonsResize) {
    frame.panelContLog.SetName("panelContLog");
    frame.panelContLog.SetBevelOuter(bvNone);
    frame.panelContLog.SetBounds(220, 10, 970, logPanelHeight);
    frame.panelObenUntergrund.SetName("panelObenUntergrund");
    frame.panelObenUntergrund.SetBevelOuter(bvNone);
    frame.panelOben.SetName("panelOben");
    frame.panelOben.SetBevelOuter(bvNone);
    frame.panelEingabe.SetName("panelEingabe");
    frame.panelEingabe.SetBounds(0, 0, 970, entryPanelHeight);
    frame.panelEingabe.OnClick = onEntryClick;
    frame.panelButtons.SetName("panelButtons");
    frame.panelButtons.SetBevelOuter(bvNone);
    frame.panelButtons.SetBounds(0, entryPanelHeight, 970, buttonPanelHeight);
    frame.panelButtons.OnResize = onButtonsResize;
    frame.panelObenUntergrund.SetBounds(0, 0, 970, entryPanelHeight + buttonPanelHeight + 5);
    frame.panelOben.SetBounds(0, 0, 970, entryPanelHeight + buttonPanelHeight);
}

// Places the buttons from left to right with 4 pixels between them. A hidden button gets bounds
// but uses up no room: widths 80, 50 (hidden) and 60 from left 4 give lefts 4, 88 and 88, so the
// hidden one shares its place with its successor.
void PlaceContestButtons(const std::vector<TContestButtonDef>& buttons, int left, int top) {
    for (const TContestButtonDef& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->SetBounds(left, top, b.Width, 28);
        b.Button->OnClick = b.Click;
        if (b.Hidden)
            b.Button->Hide();
        else
            left += b.Width + 4;
    }
}

// A key set to 0 is swallowed before it reaches the text. Only typed blanks are caught, not text
// set by the program. The handler replaces an earlier OnKeyPress, so a field prepared by
// SetUpContestCallField would lose its slashed zeros here.
void DropTypedBlanks(std::initializer_list<TkdEdit*> edits) {
    for (TkdEdit* edit : edits) {
        edit->OnKeyPress = [](TObject*, char& key) {
            if (key == ' ') key = 0;
        };
    }
}

void SetUpContestScoreHeads(std::initializer_list<TLabel*> heads, std::initializer_list<int> lefts) {
    const char* const captions[] = {"Band", "QSO", "Multi", "Punkte"};
    const int* left = lefts.begin();
    size_t i = 0;
    for (TLabel* head : heads) {
        head->SetTag(ContestScoreTag);
        // The index stops at 3, so a fifth head and those after it repeat "Punkte" instead of
        // reading past the array; heads without an entry in lefts go to x 0.
        head->SetCaption(captions[std::min<size_t>(i++, 3)]);
        head->SetBounds(left != lefts.end() ? *left++ : 0, 6, 50, 16);
        head->Font().SetStyle(fsBold);
    }
}

// Three labels carry the same call in different colours. They start at the same place here;
// AlignContestButtonRow later shifts them by one pixel each, so that the lower ones show as
// coloured edges. Text, size and width therefore have to stay equal in all three.
void BuildOwnCallLabels(const TContestFrame& frame, int width, TColor colour1, TColor colour2,
                        TColor colour3) {
    frame.btndefault.SetName("btndefault");
    frame.btndefault.Hide();
    for (TLabel* own : {&frame.lglobcall1, &frame.lglobcall2, &frame.lglobcall3}) {
        own->SetTag(ContestFixedTag);
        own->SetTransparent(true);
        own->Font().SetSize(14);
        own->Font().SetStyle(fsBold);
        own->SetBounds(0, 4, width, 28);
    }
    frame.lglobcall1.SetName("lglobcall1");
    frame.lglobcall2.SetName("lglobcall2");
    frame.lglobcall3.SetName("lglobcall3");
    frame.lglobcall1.Font().SetColor(colour1);
    frame.lglobcall2.Font().SetColor(colour2);
    frame.lglobcall3.Font().SetColor(colour3);
}

void ShowOwnCall(const TContestFrame& frame, const std::string& ownCall) {
    for (TLabel* label : {&frame.lglobcall1, &frame.lglobcall2, &frame.lglobcall3})
        label->SetCaption(ownCall);
}

// onTitleClick is copied into the handlers, so the caller's function object may end after the
// call. With wholeBar a click beside the title text works like one on the text itself.
void BuildContestListArea(const TContestFrame& frame, const std::function<void()>& onTitleClick,
                          bool wholeBar) {
    frame.panelLog.SetName("panelLog");
    frame.panelLog.SetBevelOuter(bvNone);
    frame.PanelDXOben.SetName("PanelDXOben");
    frame.PanelDXOben.SetColor(clNavy);
    if (wholeBar) frame.PanelDXOben.OnClick = [onTitleClick](TObject*) { onTitleClick(); };
    TLabel& title = frame.lContestCaption;
    title.SetName("lContestCaption");
    title.SetTag(ContestFixedTag);
    title.SetCaption("Contest-Logbuch");
    title.Font().SetColor(clWhite);
    title.Font().SetStyle(fsBold);
    title.SetBounds(8, 3, 500, 18);
    title.OnClick = [onTitleClick](TObject*) { onTitleClick(); };
    frame.Brow.SetName("Brow");
    frame.Brow.NoDrag = true;
    frame.PanelUnten.SetName("PanelUnten");
    frame.PanelUnten.SetBevelOuter(bvNone);
}

void OpenContestLogBrowser(TkdBrow& brow, uint16_t key, bool hideTitle) {
    // Taken before the browser opens, because reading the log loads the record buffer that also
    // holds the QSO under entry.
    const TContestEntryBufferGuard guard;
    try {
        // The range runs over number keys from 1 to 999999999. The search and sort controls are
        // hidden only after a successful opening; an exception ends here as a message, and the
        // window goes on without a filled list.
        if (brow.OpenOnFile(ContestLogFile, key, 0, 0, LongToKey5(1), LongToKey5(999999999))) {
            brow.SearchEdit.Hide();
            brow.SearchImage.Hide();
            brow.SortCombo.Hide();
            brow.SortLabel.Hide();
            brow.ToolBar.Hide();
            if (hideTitle) brow.TitlePanel.Hide();
        }
    } catch (const std::exception& e) {
        ShowInfo(e.what());
    }
}

void SetUpContestLabels(std::initializer_list<TContestLabelDef> labels) {
    for (const TContestLabelDef& v : labels) {
        v.Label->SetName(v.Name);
        v.Label->SetCaption(v.Caption);
        v.Label->SetTag(v.Tag);
        // The tag decides the look: value labels become navy, bold and size 11, the others teal
        // with their font size and style left alone.
        v.Label->Font().SetColor(v.Tag == ContestValueTag ? clNavy : clTeal);
        if (v.Tag == ContestValueTag) {
            v.Label->Font().SetSize(11);
            v.Label->Font().SetStyle(fsBold);
        }
    }
}

void SetUpQslAndHintLabels(TLabel& lQSLs, TLabel& lenter, const TNotifyEvent& onQslClick) {
    lQSLs.SetName("lQSLs");
    // The ampersand underlines the Q, which matches Alt+Q in ContestKeyOf.
    lQSLs.SetCaption("&QSL senden: nein");
    lQSLs.SetTag(ContestFixedTag);
    lQSLs.Font().SetColor(clTeal);
    lQSLs.OnClick = onQslClick;
    lenter.SetName("lenter");
    lenter.SetTag(ContestFixedTag);
    lenter.Font().SetColor(clGray);
}

void SetUpContestEdit(TkdEdit& edit, const char* name, int limit, TLabel* caption, const char* captionText) {
    edit.SetName(name);
    edit.SetMaxLength(limit);
    edit.Font().SetSize(11);
    edit.Font().SetStyle(fsBold);
    // Without a caption label the edit is complete at this point and captionText is not used, so
    // it may then be null.
    if (caption == nullptr) return;
    caption->SetCaption(captionText);
    caption->Font().SetColor(clTeal);
}

void SetUpContestCallField(TkdEdit& edit, bool slashed) {
    // The edit turns the zeros of a written call into slashed ones and back when it is read.
    edit.SlashedZero = slashed;
    // SlashedZero is read at each key press, so switching the field over later takes effect
    // without a new handler.
    edit.OnKeyPress = [&edit](TObject*, char& key) {
        if (key == '0' && edit.SlashedZero) key = ContestSlashedZero;
    };
}

// Works on its own copy and swaps one byte for another, so the length and all positions in the
// call stay the same.
std::string ContestPlainCall(std::string text) {
    std::replace(text.begin(), text.end(), ContestSlashedZero, '0');
    return text;
}

// Reads a call field for comparing or storing, with ordinary zeros whatever the field displays.
std::string ContestCallOf(const TkdEdit& edit) {
    return ContestPlainCall(edit.Text());
}

// Makes a change handler that first corrects the text and calls afterChange only once the text is
// in its final form. Typing "dl1" with an upper-casing function sets "DL1" and returns; the change
// this causes finds nothing left to correct and calls afterChange. The function upper must
// therefore leave its own result unchanged, or the handler would set itself off without end. An
// empty upper skips the correction.
TNotifyEvent ContestUpperCaseChange(TkdEdit& edit, std::function<std::string(const std::string&)> upper,
                                    TNotifyEvent afterChange) {
    return [&edit, upper = std::move(upper), afterChange = std::move(afterChange)](TObject* sender) {
        if (upper) {
            const std::string text = upper(edit.Text());
            if (text != edit.Text()) {
                // Setting the text can move the caret, so its place is saved first; otherwise
                // typing in the middle of a call would continue somewhere else.
                const int caret = edit.SelStart();
                edit.SetText(text);
                edit.SetSelStart(caret);
                return; // the change of the text runs this again
            }
        }
        if (afterChange) afterChange(sender);
    };
}

void FocusContestField(TkdEdit& edit, bool& skipExit) {
    // The flag is up only while the focus moves, so an exit handler that tests it can tell this
    // move from the user leaving a field. It has to drop again before the next real exit. A field
    // that is not showing gets no focus, but its text is selected all the same.
    skipExit = true;
    if (edit.Showing()) edit.SetFocus();
    skipExit = false;
    edit.SelectAll();
}

void HoverContestCaption(TLabel* caption, const TkdEdit& edit) {
    // The colour is compared first, so repeated mouse moves over a caption do not set it again and
    // again. The caption of the focused field is left alone.
    if (caption != nullptr && !edit.Focused() && caption->Font().Color() != clMaroon)
        caption->Font().SetColor(clMaroon);
}

// Fills the panel row by row: with 10 columns, cell 23 stands in column 3 of row 2, both counted
// from 0. With NumberedTags its tag is grid.Tag + 23, from which a click handler can find the
// cell. Labels are appended to cells, which owns them, so index and cell number agree only if the
// vector was empty before.
void BuildContestMultCells(TPanel& panel, const TContestMultGrid& grid,
                           std::vector<std::unique_ptr<TLabel>>& cells) {
    panel.SetBounds(grid.Left, grid.Top, grid.Columns * grid.CellWidth + 2 * grid.Margin,
                    grid.Rows * grid.CellHeight + 2 * grid.Margin);
    for (int i = 0; i < grid.Columns * grid.Rows; ++i) {
        auto label = std::make_unique<TLabel>(&panel);
        label->SetTag(grid.NumberedTags ? grid.Tag + i : grid.Tag);
        label->SetBounds(grid.Margin + (i % grid.Columns) * grid.CellWidth,
                         grid.Margin + (i / grid.Columns) * grid.CellHeight, grid.CellWidth, grid.CellHeight);
        label->SetCaption(grid.Caption);
        label->Font().SetSize(grid.FontSize);
        label->Font().SetColor(clGray);
        label->Font().SetStyle(fsBold);
        cells.push_back(std::move(label));
    }
}

// ---- layout ----

void PlaceContestSideStrip(const TContestFrame& frame, double scale) {
    const int clientHeight = frame.Form.ClientHeight();
    TLabel& product = frame.lCopyright;
    if (frame.btnweitere != nullptr && frame.btnweitere->Visible()) {
        frame.btnweitere->SetTop(clientHeight - frame.btnweitere->Height() - 5);
        product.SetTop(frame.btnweitere->Top() - product.Height() - 10);
    } else {
        product.SetTop(clientHeight - product.Height() - Round(10 * scale));
    }
    product.Show();
    frame.Image2.SetBounds(0, 0, 215, clientHeight);
}

void SizeContestLogPanel(const TContestFrame& frame, int screen, int left, int width) {
    // Three cases: up to 800 pixels the panels shrink to 630, above 950 the caller's left and
    // width apply, and from 801 to 950 the present bounds stay.
    if (screen <= 800) {
        frame.panelEingabe.SetWidth(630);
        frame.panelContLog.SetWidth(frame.panelEingabe.Width());
        frame.panelButtons.SetWidth(frame.panelEingabe.Width());
    } else if (screen > 950) {
        frame.panelContLog.SetLeft(left);
        frame.panelContLog.SetWidth(width);
    }
}

void LiftContestScorePanel(const TContestFrame& frame) {
    // Only low windows are changed. The label moves first, because the score panel is placed below
    // its new bottom edge.
    if (frame.Form.Height() > 600) return;
    frame.MenueBeenden.SetTop(5);
    frame.panelauswertung.SetTop(frame.MenueBeenden.Top() + frame.MenueBeenden.Height() + 5);
}

// Stacks the area from top to bottom using the present width of panelContLog and the present
// height of panelOben, so both must be final before the call. With a log panel 600 high, panelOben
// 200 high and bottomHeight 30, the list panel starts at 205 and is 395 high; the title bar takes
// 24, the browser runs from 24 to 365 and PanelUnten fills the rest. The lower limits of 80 and 40
// keep heights from becoming zero or negative in a very low window.
void LayoutContestLogArea(const TContestFrame& frame, int bottomHeight) {
    const int width = frame.panelContLog.Width();
    frame.panelObenUntergrund.SetBounds(0, 0, width, frame.panelOben.Height() + 5);
    frame.panelOben.SetWidth(width);
    frame.panelEingabe.SetWidth(width);
    frame.panelButtons.SetWidth(width);
    const int logTop = frame.panelObenUntergrund.Height();
    frame.panelLog.SetBounds(0, logTop, width, std::max(frame.panelContLog.Height() - logTop, 80));
    frame.PanelDXOben.SetBounds(0, 0, width, 24);
    frame.PanelUnten.SetBounds(0, std::max(frame.panelLog.Height() - bottomHeight, 0), width, bottomHeight);
    frame.Brow.SetBounds(0, 24, width, std::max(frame.panelLog.Height() - 24 - bottomHeight, 40));
}

// Stretches only horizontally: edits and panels change left and width, labels only left, and other
// controls stay. It starts from the present bounds, so each call adds to the last: 1.25 applied
// twice gives 1.5625. A factor of 0 or less changes nothing, which keeps the fields from
// collapsing.
void ScaleContestEntryPanel(TForm& form, TWinControl& control, double factor) {
    if (factor <= 0) return;
    for (TControl* child : form.Components()) {
        // Components() is searched over the whole form, so the parent test picks out the direct
        // children. Those of a nested panel are scaled by the recursion, relative to that panel.
        if (child->Parent() != &control) continue;
        if (dynamic_cast<TkdEdit*>(child) != nullptr) {
            child->SetBounds(Round(child->Left() * factor), child->Top(), Round(child->Width() * factor),
                             child->Height());
        } else if (auto* panel = dynamic_cast<TPanel*>(child)) {
            child->SetBounds(Round(child->Left() * factor), child->Top(), Round(child->Width() * factor),
                             child->Height());
            ScaleContestEntryPanel(form, *panel, factor);
        } else if (dynamic_cast<TLabel*>(child) != nullptr) {
            child->SetLeft(Round(child->Left() * factor));
        }
    }
}

// Measures the caption as it is displayed, in the control's own font: "&QSL" counts as "QSL" and
// "A&&B" as "A&B". A single ampersand at the very end is counted as a character.
int ContestTextWidth(const TControl& control, const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // "&&" shows one ampersand, "&x" an underlined x.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return QFontMetrics(control.Handle()->font()).horizontalAdvance(ToQt(shown));
}

// Places caption and field pairs from left to right and wraps like text. With left 10, gap 8 and
// right 300, cells 100, 120 and 90 wide start at 10, 118 and, since 246 + 90 passes 300, at 10 in
// the next row. The result is the y below the last row, or top when there are no cells, so the
// caller can fit the panel height to it.
int FlowContestEntryCells(const std::vector<TContestEntryCell>& cells, int left, int top, int right, int gap,
                          int rowStep, int fieldOffset, std::initializer_list<const TControl*> blocks) {
    // A visible block, such as a group of controls on the right, shortens only the rows it
    // overlaps in height; rows above and below it keep the full width.
    const auto rightOf = [&](int row) {
        int end = right;
        for (const TControl* block : blocks)
            if (block->Visible() && block->Top() < row + rowStep && block->Top() + block->Height() > row)
                end = std::min(end, block->Left() - gap);
        return end;
    };
    int x = left;
    int row = top;
    bool empty = true;
    for (const TContestEntryCell& cell : cells) {
        int width = cell.Width;
        // The caption may widen the cell, so a longer translation or larger font moves the
        // following cells instead of running into them.
        if (cell.Caption != nullptr)
            width = std::max(width, ContestTextWidth(*cell.Caption, cell.Caption->Caption()) + 4);
        // The first cell of a row is placed even when it is too wide; without this test an
        // oversized cell would leave an empty row above it. For the same reason NewLine has no
        // effect on the very first cell.
        if (!empty && (cell.NewLine || x + width > rightOf(row))) {
            x = left;
            row += rowStep;
            empty = true;
        }
        if (cell.Caption != nullptr) cell.Caption->SetBounds(x, row, width, cell.Caption->Height());
        for (TControl* field : cell.Fields) {
            const bool label = dynamic_cast<TLabel*>(field) != nullptr;
            field->SetBounds(x, row + fieldOffset + (label ? 2 : 0), width, field->Height());
        }
        x += width + gap;
        empty = false;
    }
    return empty ? top : row + rowStep;
}

// Lines the row up from the right edge: own call, help button, then the leftwards buttons edge to
// edge, the first of the list next to help. With a panel 970 wide, a call 150 and help 80, the
// call stands at 810, help at 725 and a button 60 wide at 665. Lefts stop at 0.
void AlignContestButtonRow(const TContestFrame& frame, std::initializer_list<TButton*> leftwards) {
    const int width = frame.panelButtons.Width();
    frame.lglobcall1.SetLeft(std::max(width - frame.lglobcall1.Width() - 10, 0));
    frame.lglobcall3.SetLeft(frame.lglobcall1.Left() + 1);
    frame.lglobcall2.SetLeft(frame.lglobcall3.Left() + 1);
    frame.btnHilfe.SetLeft(std::max(frame.lglobcall1.Left() - frame.btnHilfe.Width() - 5, 0));
    const TButton* right = &frame.btnHilfe;
    for (TButton* button : leftwards) {
        button->SetLeft(std::max(right->Left() - button->Width(), 0));
        right = button;
    }
    // On a narrow panel the right-hand group never covers the buttons placed from the left: it moves
    // right of them, the own call after it.
    int leftEnd = 0;
    // Finds the right edge of the visible buttons placed from the left. The members of the
    // right-hand group are excluded, otherwise the group would be pushed away by itself.
    for (TControl* c : frame.Form.Components()) {
        auto* button = dynamic_cast<TButton*>(c);
        if (button == nullptr || button->Parent() != &frame.panelButtons || !button->Visible() ||
            button == &frame.btnHilfe || button == &frame.btndefault ||
            std::find(leftwards.begin(), leftwards.end(), button) != leftwards.end())
            continue;
        leftEnd = std::max(leftEnd, button->Left() + button->Width());
    }
    // At this point right is the leftmost button of the group. If the left buttons end at 500 and
    // the group starts at 480, everything moves by 24, which leaves 4 pixels between them.
    const int shift = leftEnd + 4 - right->Left();
    // Where even that does not fit (the small screen's narrow panel) the row stays as it was.
    if (leftEnd == 0 || shift <= 0 || frame.btnHilfe.Left() + shift + frame.btnHilfe.Width() > width) return;
    frame.btnHilfe.SetLeft(frame.btnHilfe.Left() + shift);
    for (TButton* button : leftwards)
        button->SetLeft(button->Left() + shift);
    frame.lglobcall1.SetLeft(frame.btnHilfe.Left() + frame.btnHilfe.Width() + 5);
    frame.lglobcall3.SetLeft(frame.lglobcall1.Left() + 1);
    frame.lglobcall2.SetLeft(frame.lglobcall3.Left() + 1);
}

// Keeps the button row readable at any width by wrapping it and raising the panels by 32 pixels
// for each further row. order gives the sequence from left to right, leftwards the right-hand
// group as in AlignContestButtonRow. The result is true only when the height changed, and the
// caller then has to lay out the area below again.
bool FlowContestButtonRow(const TContestFrame& frame, std::vector<std::pair<TButton*, int>>& oneRowLefts,
                          std::initializer_list<TButton*> order, std::initializer_list<TButton*> leftwards,
                          int entryPanelHeight, int buttonPanelHeight) {
    if (oneRowLefts.empty()) {
        // Not placed yet (a resize while the window is built): nothing to keep or to move.
        if (std::none_of(order.begin(), order.end(), [](const TButton* b) { return b->Left() > 0; }))
            return false;
        // The lefts are remembered once, before the first wrap overwrites them; without them a
        // widened window could not return to its one-row arrangement. The vector must therefore
        // live as long as the window.
        for (TButton* button : order)
            oneRowLefts.emplace_back(button, button->Left());
    }
    constexpr int Gap = 4;
    constexpr int ButtonTop = 5;
    constexpr int RowStep = 32;
    constexpr int CallTop = 4;
    // A panel that runs past the window's right edge (630 pixels from 220 on an 800 screen) has only
    // its part inside the window, and on the screen, for the buttons.
    TForm& form = frame.Form;
    int width = frame.panelButtons.Width();
    const int inside =
        std::min(form.ClientWidth(), ScreenWidth()) - frame.panelContLog.Left() - frame.panelButtons.Left();
    if (inside > 0 && inside < width) width = inside;
    const int callWidth = frame.lglobcall1.Width();
    // The right-hand group stands edge to edge, after a gap before its first button.
    const TButton* groupStart = leftwards.size() > 0 ? *(leftwards.end() - 1) : &frame.btnHilfe;
    const auto gapBefore = [&](const TButton* button) {
        const bool inGroup = button == &frame.btnHilfe ||
                             std::find(leftwards.begin(), leftwards.end(), button) != leftwards.end();
        return inGroup && button != groupStart ? 0 : Gap;
    };
    // Adds up what one row needs, with the same 5 and 10 pixels around the call that
    // AlignContestButtonRow uses. Two buttons of 80, a group of two 60 wide and a call of 150 need
    // 292 + 165 = 457. Hidden buttons do not count.
    int oneRow = 0;
    for (TButton* button : order)
        if (button->Visible()) oneRow += gapBefore(button) + button->Width();
    oneRow += 5 + callWidth + 10;

    int rows = 1;
    if (oneRow <= width) {
        // Every button gets its first left and top back, hidden ones included, so one shown later
        // is in place. Only then can AlignContestButtonRow run, since it measures the left
        // buttons.
        for (auto [button, left] : oneRowLefts)
            button->SetBounds(left, ButtonTop, button->Width(), button->Height());
        for (TLabel* own : {&frame.lglobcall1, &frame.lglobcall2, &frame.lglobcall3})
            own->SetTop(CallTop);
        AlignContestButtonRow(frame, leftwards);
    } else {
        // x: the right edge of the row so far.
        int x = 0;
        int top = ButtonTop;
        for (TButton* button : order) {
            if (!button->Visible()) continue;
            const int gap = gapBefore(button);
            // The test on x lets the first button of a row stand even when it is wider than the
            // panel, so no empty row arises.
            if (x > 0 && x + gap + button->Width() > width - Gap) {
                x = 0;
                top += RowStep;
                ++rows;
            }
            const int left = x == 0 ? Gap : x + gap;
            button->SetBounds(left, top, button->Width(), button->Height());
            x = left + button->Width();
        }
        // The own call shares the last row when at least 5 pixels remain after its buttons, and
        // otherwise gets a row of its own.
        const int callLeft = std::max(width - callWidth - 10, 0);
        if (callLeft < x + 5) {
            top += RowStep;
            ++rows;
        }
        // Turns the button top of the row into the call's top: the second row has top 37, so the
        // call stands at 36, one pixel higher as in the first row.
        frame.lglobcall1.SetBounds(callLeft, top - ButtonTop + CallTop, callWidth, frame.lglobcall1.Height());
        frame.lglobcall3.SetBounds(callLeft + 1, frame.lglobcall1.Top(), callWidth,
                                   frame.lglobcall3.Height());
        frame.lglobcall2.SetBounds(callLeft + 2, frame.lglobcall1.Top(), callWidth,
                                   frame.lglobcall2.Height());
    }
    const int buttonsHeight = buttonPanelHeight + (rows - 1) * RowStep;
    // An unchanged height ends the work here. Setting the height can set off the panel's OnResize,
    // and this comparison stops a handler that calls this function from going round endlessly.
    if (frame.panelButtons.Height() == buttonsHeight) return false;
    frame.panelButtons.SetHeight(buttonsHeight);
    frame.panelOben.SetHeight(entryPanelHeight + buttonsHeight);
    frame.panelObenUntergrund.SetHeight(frame.panelOben.Height() + 5);
    return true;
}

// Switches between typing a QSO and working in the list: one group of buttons is enabled while the
// other is disabled, and the title bar turns red in the list. Buttons in neither group keep their
// state.
void ShowContestEntryMode(const TContestFrame& frame, bool entry, const std::string& what,
                          std::initializer_list<TButton*> entryButtons,
                          std::initializer_list<TButton*> listButtons) {
    for (TButton* b : entryButtons)
        b->SetEnabled(entry);
    for (TButton* b : listButtons)
        b->SetEnabled(!entry);
    frame.PanelDXOben.SetColor(entry ? clNavy : clRed);
    // The literal is divided after the \xFC escape because a hex escape takes in all hex digits
    // that follow, and the "c" of "ck" is one. The byte is the u umlaut in Windows-1252.
    frame.lContestCaption.SetCaption(entry ? what
                                           : what + " (ESC: zur\xFC"
                                                    "ck zur Eingabe)");
}

// ---- keys ----

bool ContestPlainKey(TShiftState shift) {
    // Bits of the state other than Shift, Ctrl and Alt do not count, so a held mouse button does
    // not disable a key.
    return (shift & (ssShift | ssCtrl | ssAlt)) == 0;
}

// Escape counts with or without modifiers, function keys only without, and the remaining commands
// only with Alt. Unassigned combinations give None and stay free for the window.
TContestKey ContestKeyOf(uint16_t key, TShiftState shift) {
    if (key == VK_ESCAPE) return TContestKey::Escape;
    if (ContestPlainKey(shift)) {
        switch (key) {
        // Function key codes are consecutive, so VK_F1 + 2 is F3 and VK_F1 + 11 is F12. F1, F2 and
        // F10 have no command here.
        case VK_F1 + 2:
            return TContestKey::BandLog;
        case VK_F1 + 3:
            return TContestKey::CallSearch;
        case VK_F1 + 4:
            return TContestKey::List;
        case VK_F1 + 5:
            return TContestKey::Note;
        case VK_F1 + 6:
            return TContestKey::Mode;
        case VK_F1 + 7:
            return TContestKey::Band;
        case VK_F1 + 8:
            return TContestKey::NameQth;
        case VK_F1 + 10:
            return TContestKey::Evaluation;
        case VK_F1 + 11:
            return TContestKey::Correction;
        default:
            return TContestKey::None;
        }
    }
    // Requires Alt alone. AltGr arrives as Ctrl and Alt together on Windows, so typing "@" with
    // AltGr+Q on a German keyboard does not toggle the QSL mark.
    if ((shift & (ssShift | ssCtrl | ssAlt)) != ssAlt) return TContestKey::None;
    switch (key) {
    case 'Q':
        return TContestKey::QslToggle;
    // These are the codes of the numeric keypad; the digits of the main row have other codes and
    // do not match.
    case VK_NUMPAD0 + 1:
        return TContestKey::Part2;
    case VK_NUMPAD0 + 2:
        return TContestKey::Part3;
    case VK_NUMPAD0 + 3:
        return TContestKey::Part4;
    default:
        return TContestKey::None;
    }
}

// Returns true when the key was used. A command whose action the window left empty counts as
// unused: Key keeps its value and the caller can still treat it.
bool RunContestKey(uint16_t& Key, TShiftState Shift, const TContestKeyActions& actions) {
    using K = TContestKey;
    const std::function<void()>* action = nullptr;
    switch (ContestKeyOf(Key, Shift)) {
    case K::Escape:
        action = &actions.Escape;
        break;
    case K::BandLog:
        action = &actions.BandLog;
        break;
    case K::CallSearch:
        action = &actions.CallSearch;
        break;
    case K::List:
        action = &actions.List;
        break;
    case K::Note:
        action = &actions.Note;
        break;
    case K::Mode:
        action = &actions.Mode;
        break;
    case K::Band:
        action = &actions.Band;
        break;
    case K::NameQth:
        action = &actions.NameQth;
        break;
    case K::Evaluation:
        action = &actions.Evaluation;
        break;
    case K::Correction:
        action = &actions.Correction;
        break;
    case K::QslToggle:
        action = &actions.QslToggle;
        break;
    case K::Part2:
        action = &actions.Part2;
        break;
    case K::Part3:
        action = &actions.Part3;
        break;
    case K::Part4:
        action = &actions.Part4;
        break;
    case K::None:
        break;
    }
    if (action == nullptr || !*action) return false;
    // Cleared before the action runs, so the key is used up even if the action throws.
    Key = 0;
    (*action)();
    return true;
}

// ---- the QSO under entry ----

TContestNextNumbers ContestNextNumbers(char band, const std::string& bandKeyTail) {
    // Without an open log the default numbers are returned.
    TContestNextNumbers next;
    if (ContestLogFile == nullptr) return next;
    const TContestEntryBufferGuard guard;
    TDbFile& log = *ContestLogFile;
    log.ReadLast(13);
    // The status belongs to the latest read, so it is tested before the next one. A last QSO with
    // serial 41 gives 42; a failed read, as in an empty log, gives 1.
    next.Serial = DbShellStatus == 0 ? ContestQsoRec().Serial + 1 : 1;
    // Keys 11 and 12 run downwards: the first entry of a band has its highest number.
    log.ReadSearch(11, std::string(1, band) + bandKeyTail);
    // The search can succeed on an entry of another band when this one has no QSO yet. Comparing
    // the band catches that, and the count starts at 1.
    next.BandSerial = DbShellStatus == 0 && ContestQsoRec().Band == band ? ContestQsoRec().BandSerial + 1 : 1;
    log.ReadSearch(12, std::string(1, band) + bandKeyTail);
    next.BandSerial2 =
        DbShellStatus == 0 && ContestQsoRec().Band == band ? ContestQsoRec().BandSerial2 + 1 : 1;
    return next;
}

// Stores a band change as a log record of its own. It needs the log open, and entry has to be a
// copy: ClearRecord empties the buffer behind ContestQsoRec() before entry is read. The buffer
// holds the marker afterwards.
void AddContestQsyMarker(const TContestQsoRec& entry, char fromBand, char toBand) {
    ContestLogFile->ClearRecord();
    TContestQsoRec& marker = ContestQsoRec();
    // An entry without a band falls back to the band being left. The marker takes the number after
    // the entry's, so 12 gives 13.
    marker.Band = entry.Band != 0 ? entry.Band : fromBand;
    marker.QsyBand = toBand;
    marker.BandSerial2 = entry.BandSerial2 + 1;
    ContestLogFile->AddRecord();
}

void ContestListToLastRow(TkdBrow& brow) {
    // Does nothing while no log is open or the browser has no engine yet, so it can be called
    // while the window is being built.
    if (ContestLogFile == nullptr || !brow.Engine) return;
    const TContestEntryBufferGuard guard;
    brow.LastPage();
}

void EditContestNoteOfQso(const std::string& logName, bool readLast) {
    // A full copy of the record, because the buffer may be loaded with the last QSO and pass
    // through the note editor. Putting it back at the end lets the user continue the entry as it
    // was.
    const TContestQsoRec keep = ContestQsoRec();
    if (readLast) ContestLogFile->ReadLast(13);
    EditContestNote(ContestNoteFileName(logName));
    ContestQsoRec() = keep;
}

// ---- progress ----

void TContestProgressDisplay::Show(const std::string& caption, int32_t position, int32_t maximum) {
    // The window is created on the first call, so work that never reports progress shows none. The
    // caption counts only then; later calls move just the bar.
    if (!FWindow) {
        if (FHourglass) SetScreenCursor(crHourGlass);
        FWindow = std::make_unique<TContestFortschritt>();
        FWindow->SetCaption(caption);
        FWindow->Label1.SetCaption(caption);
        FWindow->Label2.SetCaption(LangStr("Bitte warten ...", "Please wait ..."));
        // Two text lines only: the bar moves up into the place of the other two.
        FWindow->Label3.Hide();
        FWindow->Label4.Hide();
        FWindow->ProgressBar1.SetTop(48);
        FWindow->Show();
    }
    // The maximum is at least 1 and the position never above it: position 12 of 10 shows as 10,
    // and an empty job as 0 of 1. The maximum is set first so that the new position falls within
    // its range.
    FWindow->ProgressBar1.SetMax(std::max(maximum, 1));
    FWindow->ProgressBar1.SetPosition(std::min(position, std::max(maximum, 1)));
    // Draws at once, since a long loop may not return to the message loop between two calls.
    FWindow->ProgressBar1.Repaint();
}

void TContestProgressDisplay::Close() {
    // The cursor is reset only if Show had changed it. Closing without a window does nothing, and
    // a later Show builds a new window with its own caption.
    if (FWindow && FHourglass) SetScreenCursor(crDefault);
    FWindow.reset();
}
