// What the logging windows of the general, the WAG and the Christmas contest share: the frame of the
// window (the navy strip at the left with the end label, the product label and the score panel; the
// log panel with the entry panel, the tool buttons under it with the own call at the right, and the
// log list with its title bar and its bottom bar), the log list on the QSO file, the progress window
// of renumbering and recounts, the function keys, and the QSO under entry, which the list must not
// overwrite. Each window keeps its controls as members and builds its own entry line and score
// panel; where the three frames differ, the window passes the difference.
#pragma once

#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "contest/contestdialogs.h"
#include "contest/contestrec.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/keys.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Tags of the frame's labels: value labels (navy), labels of the score strip, labels that keep their
// colour, the end label.
constexpr int ContestValueTag = 97;
constexpr int ContestScoreTag = 98;
constexpr int ContestFixedTag = 9999;
constexpr int ContestMenuLabelTag = 800;

// The controls of the frame, as members of the window.
struct TContestFrame {
    TForm& Form;
    TPaintBox& Image2;
    TLabel& MenueBeenden;
    TLabel& lCopyright;
    TButton* btnweitere; // nullptr: the window has no "weitere Programme"
    TPanel& panelauswertung;
    TPanel& panelContLog;
    TPanel& panelObenUntergrund;
    TPanel& panelOben;
    TPanel& panelEingabe;
    TPanel& panelButtons;
    TButton& btnHilfe;
    TButton& btndefault;
    TLabel& lglobcall1;
    TLabel& lglobcall2;
    TLabel& lglobcall3;
    TPanel& panelLog;
    TPanel& PanelDXOben;
    TLabel& lContestCaption;
    TkdBrow& Brow;
    TPanel& PanelUnten;
};

// ---- building ----

// The navy strip: the picture, "Contest beenden" (onEnd) and the product label at copyrightTop.
void BuildContestSideStrip(const TContestFrame& frame, const TNotifyEvent& onEnd, int copyrightTop);
// The log panel (logPanelHeight high) with the entry panel and the tool button panel under it.
void BuildContestPanels(const TContestFrame& frame, int logPanelHeight, int entryPanelHeight,
                        int buttonPanelHeight, const TNotifyEvent& onEntryClick,
                        const TNotifyEvent& onButtonsResize);

// A button of a row: placed from the left, 28 high; a hidden one takes no room.
struct TContestButtonDef {
    TButton* Button;
    const char* Name;
    const char* Caption;
    TNotifyEvent Click;
    int Width;
    bool Hidden = false;
};
void PlaceContestButtons(const std::vector<TContestButtonDef>& buttons, int left, int top);
// The hidden default button and the own call three times, one pixel apart, in the colours given.
void BuildOwnCallLabels(const TContestFrame& frame, int width, TColor colour1, TColor colour2,
                        TColor colour3);
void ShowOwnCall(const TContestFrame& frame, const std::string& ownCall);
// The list's title bar "Contest-Logbuch" and the bottom bar; a click on the title (with wholeBar on the
// whole bar) runs onTitleClick.
void BuildContestListArea(const TContestFrame& frame, const std::function<void()>& onTitleClick,
                          bool wholeBar);
// Opens the list on the log's QSO file by key, with its own search and sort tools hidden (hideTitle:
// its title panel too); an error of the list is shown. The QSO under entry stays in the buffer.
void OpenContestLogBrowser(TkdBrow& brow, uint16_t key, bool hideTitle);

// A label with its name and caption; ContestValueTag labels are navy, 11 point and bold, the others
// teal.
struct TContestLabelDef {
    TLabel* Label;
    const char* Name;
    const char* Caption;
    int Tag;
};
void SetUpContestLabels(std::initializer_list<TContestLabelDef> labels);
// "&QSL senden: nein" (a click runs onQslClick) and the grey save hint.
void SetUpQslAndHintLabels(TLabel& lQSLs, TLabel& lenter, const TNotifyEvent& onQslClick);
// An entry field: name, length limit, 11 point bold; its caption (if any) teal.
void SetUpContestEdit(TkdEdit& edit, const char* name, int limit, TLabel* caption, const char* captionText);
// A blank typed into one of these fields (the received parts) is dropped.
void DropTypedBlanks(std::initializer_list<TkdEdit*> edits);
// The heads of the score table ("Band", "QSO", "Multi", "Punkte") at the lefts given, bold.
void SetUpContestScoreHeads(std::initializer_list<TLabel*> heads, std::initializer_list<int> lefts);
// The change handler of a field that shows capitals as they are typed (upper: the conversion, empty:
// none); afterChange runs once the text stands.
TNotifyEvent ContestUpperCaseChange(TkdEdit& edit, std::function<std::string(const std::string&)> upper,
                                    TNotifyEvent afterChange);
// Call fields: a typed "0" is shown as the slashed zero (character 216) when slashed is set; the
// stored call always has the plain zero.
constexpr char ContestSlashedZero = '\xD8';
void SetUpContestCallField(TkdEdit& edit, bool slashed);
// The call as stored: every slashed zero of the text a plain "0".
std::string ContestPlainCall(std::string text);
// The call of a call field as stored, whatever the field shows.
std::string ContestCallOf(const TkdEdit& edit);
// The window moves the focus to an entry field (skipExit set meanwhile, so the field left runs no exit
// work): as with the Tab key, its text is selected, so that what the operator types replaces what the
// window filled in (a report, a DOK) instead of being added to it.
void FocusContestField(TkdEdit& edit, bool& skipExit);
// The caption of the field under the mouse turns maroon, unless the field has the focus.
void HoverContestCaption(TLabel* caption, const TkdEdit& edit);

// The cells of the multiplier panel: columns x rows cells within a margin, grey ".".
struct TContestMultGrid {
    int Left, Top, Columns, Rows, CellWidth, CellHeight, Margin, FontSize;
    const char* Caption;
    int Tag;
    bool NumberedTags; // each cell Tag + its index
};
void BuildContestMultCells(TPanel& panel, const TContestMultGrid& grid,
                           std::vector<std::unique_ptr<TLabel>>& cells);

// ---- layout ----

// The product label at the bottom (above "weitere Programme" where shown) and the navy picture the
// window's height; scale: the factor the contents were shrunk with.
void PlaceContestSideStrip(const TContestFrame& frame, double scale = 1.0);
// Small screens: the entry and log panels 630 wide; screens wider than 950: the log panel at left with
// the width given.
void SizeContestLogPanel(const TContestFrame& frame, int screen, int left, int width);
// Windows up to 600 high: the end label at the top and the score panel right under it.
void LiftContestScorePanel(const TContestFrame& frame);
// The entry strip as wide as the log panel; below it the list between its title bar and its bottom
// bar of bottomHeight.
void LayoutContestLogArea(const TContestFrame& frame, int bottomHeight);
// Widths scale by the factor in the control and its panels below it (lefts only for labels).
void ScaleContestEntryPanel(TForm& form, TWinControl& control, double factor);
// A cell of the entry line on a narrow panel: its caption (nullptr: none) over its edit field and value
// labels, which share one place; Width: what its usual content needs. NewLine starts a new row.
struct TContestEntryCell {
    TLabel* Caption;
    std::vector<TControl*> Fields;
    int Width;
    bool NewLine = false;
};
// The width of a text in the control's font, accelerator marks left out.
int ContestTextWidth(const TControl& control, const std::string& text);
// The cells from left on in rows rowStep apart from top on, gap between them; a cell that would pass
// right, or run into a shown control of blocks beside its row, starts the next row. A cell is as wide
// as its content or its caption, whichever is wider; the fields stand fieldOffset under the caption,
// value labels 2 pixels lower. The bottom of the last row.
int FlowContestEntryCells(const std::vector<TContestEntryCell>& cells, int left, int top, int right, int gap,
                          int rowStep, int fieldOffset, std::initializer_list<const TControl*> blocks);
// The own call at the right of the button panel, then btnHilfe and the buttons given leftwards.
void AlignContestButtonRow(const TContestFrame& frame, std::initializer_list<TButton*> leftwards);
// The tool buttons in one row (oneRowLefts: where each of them stands there, in their order; taken from
// order on the first call), the own call at the right end and the right-hand group (btnHilfe and
// leftwards) aligned to it. Where the button panel's part inside the window and the screen is too
// narrow for that, they follow each other in rows, in their order and at their size, the own call at
// the right of the last row, and the panels above the list make room for the rows. True when the
// button panel's height changed.
bool FlowContestButtonRow(const TContestFrame& frame, std::vector<std::pair<TButton*, int>>& oneRowLefts,
                          std::initializer_list<TButton*> order, std::initializer_list<TButton*> leftwards,
                          int entryPanelHeight, int buttonPanelHeight);
// Entry or list mode: the buttons of each enabled, the title bar navy or red with what the list
// shows and, in list mode, the way back.
void ShowContestEntryMode(const TContestFrame& frame, bool entry, const std::string& what,
                          std::initializer_list<TButton*> entryButtons,
                          std::initializer_list<TButton*> listButtons);

// ---- keys ----

enum class TContestKey {
    None,
    Escape,     // with any shift state
    BandLog,    // F3
    CallSearch, // F4
    List,       // F5
    Note,       // F6
    Mode,       // F7
    Band,       // F8
    NameQth,    // F9
    Evaluation, // F11
    Correction, // F12
    QslToggle,  // Alt+Q
    Part2,      // Alt+numpad 1
    Part3,      // Alt+numpad 2
    Part4,      // Alt+numpad 3
};
// The command of a key of the logging windows; function keys count without shift keys only.
TContestKey ContestKeyOf(uint16_t key, TShiftState shift);
bool ContestPlainKey(TShiftState shift);

// What a window does on each command; a command left empty is not the window's, and its key goes on.
struct TContestKeyActions {
    std::function<void()> Escape, BandLog, CallSearch, List, Note, Mode, Band, NameQth, Evaluation,
        Correction, QslToggle, Part2, Part3, Part4;
};
// Runs the action of the key's command and takes the key (Key 0); false when the key is not the
// window's.
bool RunContestKey(uint16_t& Key, TShiftState Shift, const TContestKeyActions& actions);

// ---- the QSO under entry ----

// The QSO under entry stays in the log's buffer while a list reads its rows into it.
class TContestEntryBufferGuard {
public:
    TContestEntryBufferGuard() : Active(ContestLogFile != nullptr) {
        if (Active) Keep = ContestQsoRec();
    }
    ~TContestEntryBufferGuard() {
        if (Active && ContestLogFile != nullptr) ContestQsoRec() = Keep;
    }
    TContestEntryBufferGuard(const TContestEntryBufferGuard&) = delete;
    TContestEntryBufferGuard& operator=(const TContestEntryBufferGuard&) = delete;

private:
    bool Active;
    TContestQsoRec Keep{};
};

// The numbers the next QSO on a band gets: log-wide, per band, and per band counting the QSY markers.
struct TContestNextNumbers {
    int32_t Serial = 1;
    int32_t BandSerial = 1;
    int32_t BandSerial2 = 1;
};
// Read from the log, keeping the buffer; bandKeyTail follows the band letter in the search of the band
// keys (all ones while no log is open).
TContestNextNumbers ContestNextNumbers(char band, const std::string& bandKeyTail);
// Adds the QSY marker of a change of band to toBand: on the entry's band (fromBand when the entry has
// none), numbered after the entry. The buffer holds the marker afterwards.
void AddContestQsyMarker(const TContestQsoRec& entry, char fromBand, char toBand);

// The list on its last page, keeping the buffer (nothing while no log is open).
void ContestListToLastRow(TkdBrow& brow);
// The note of the QSO in the buffer: the one under entry, or with readLast the last one logged; the
// buffer holds the entry again afterwards.
void EditContestNoteOfQso(const std::string& logName, bool readLast);

// ---- progress ----

// The progress window of renumbering and recounts: two text lines and the bar.
class TContestProgressDisplay {
public:
    // hourglass: the screen cursor shows it while the window is open.
    explicit TContestProgressDisplay(bool hourglass = false) : FHourglass(hourglass) {}
    void Show(const std::string& caption, int32_t position, int32_t maximum);
    void Close();

private:
    std::unique_ptr<TContestFortschritt> FWindow;
    bool FHourglass;
};
