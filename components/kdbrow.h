// The list panel of the whole program: a caption bar, a grid with one row per record, scroll bars
// and a bottom bar with the sort choice, a quick-search field and navigation buttons. The rows come
// from the row engine (kbrowser.h) over one key of an open data file; the owner window supplies
// everything that depends on the file through the events below, all optional.
//
// Use:
//   Brow.OnBuildRow = [this](RowRec& RR) { RR.Strings[0] = call + ";" + name; };
//   Brow.OnSetHeaderFooter = [this] { Brow.SetHeaderFooter("Call;Name", "", keys, flags); };
//   Brow.OnInitSortList = [this] { Brow.SortCombo.AddItem("Call"); Brow.SortCombo.AddItem("Name"); };
//   Brow.OnSortList2Key = [](int i, std::string& lo, std::string& hi) { return i + 1; };
//   Brow.OnProcessPostCommand = [this] { return HandleCommand(Brow.GetLastCommand()); };
//   Brow.OpenOnFile(file, 1, 0, 0, "", "");   // raises EConstructorInvalid
//   Brow.FirstPage();
//
// Keys, mouse, scroll bars, sorting, quick search and deleting: kdbrowcmd.cpp. GUI thread only.
#pragma once

#include "components/kbrowser.h"
#include "components/kdedit.h"
#include "components/opcmd.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/grids.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using TBuildRowFunc = std::function<void(RowRec& RR)>;
using TBrowSimpleProc = std::function<void()>;
using TBrowSimpleOProc = std::function<void(TObject* Sender)>;
using TBrowSimpleFunc = std::function<bool()>;
using TBrowGetStringFunc = std::function<std::string()>;
using TBrowGetKeyFunc = std::function<int(int i, std::string& LKey, std::string& HKey)>;
using TBrowIntFunc = std::function<int(int i)>;
using TBrowIntProc = std::function<void(int i)>;
using TBrowAcceptFunc = std::function<bool(const std::string& key, int32_t ref)>;

// What the list printing and the owners read of the bound file.
struct TBrowPrintInfo {
    TDbFile* File = nullptr;
    uint8_t Opened = 0;
    int32_t Param = 0;
    uint16_t KeyNr = 0;
    std::string LowKey, HighKey;
    std::array<uint8_t, 50> ColumnKeys{}; // per column title: the key number that sorts by it, 0 none
    std::array<uint8_t, 50> ColumnFlags{};
};

class TkdBrow : public TPanel, public TKBrowserHost {
public:
    explicit TkdBrow(TWinControl* parent);
    ~TkdBrow() override;

    // ---- events ----
    TBuildRowFunc OnBuildRow;
    TBrowSimpleProc OnSetHeaderFooter;
    TBrowSimpleProc OnBrowDoppelKlick;
    TBrowSimpleOProc OnBrowCloseBtnKlick;
    TBrowSimpleProc OnBrowEnter;
    TBrowSimpleProc OnBrowSuchfeldEnter;
    TBrowSimpleFunc OnInit_brDats;
    TBrowSimpleProc OnEntf_brDats;
    TBrowSimpleProc OnInit_F_Tasten;   // kept for the owners; the panel never fires it
    TBrowSimpleProc OnWeitere_Befehle; // likewise
    TBrowSimpleFunc OnDatensatz_Loeschen;
    TBrowGetStringFunc OnLoesch_Feld;
    TBrowSimpleFunc OnSuch_Eingabe; // likewise
    TBrowSimpleFunc OnBefore_Loesch;
    TBrowSimpleProc OnInitSortList;
    TBrowGetKeyFunc OnSortList2Key;
    TBrowSimpleFunc OnProcessPostCommand;
    TBrowIntFunc OnBrowColWidths;
    TBrowIntProc OnAddSelectRow;
    TBrowIntFunc OnFindeSelectRow;
    TBrowSimpleFunc OnGetSelectRow;
    TBrowGetStringFunc OnSuchFeld2KeyStr;
    // Rows it answers false for are skipped in every order and range (none: every row is shown).
    TBrowAcceptFunc OnAcceptRow;

    // ---- operations of the owners ----
    // Binds the panel to an open file; raises EConstructorInvalid ("... (FNr n)") on failure. The
    // page is filled by the owner's FirstPage, GotoKey or ApplyBrowSort afterwards.
    bool OpenOnFile(TDbFile*& file, uint16_t keyNr, int32_t param, uint8_t unused, const std::string& lowKey,
                    const std::string& highKey);
    void FirstPage();
    void LastPage();
    void Refresh();
    void GotoKey(const std::string& key, int32_t ref);
    uint16_t GetKeyNr() const;
    void SetKeyNr(uint16_t keyNr);
    void SetKeyRange(const std::string& lowKey, const std::string& highKey);
    std::string GetCurrentKey() const;
    int32_t GetCurrentRef() const;
    // Reads the current row's record into the file's buffer: its status, 5 when not active.
    int FetchCurrent();
    // FetchCurrent; tells the operator when the record cannot be read.
    bool ReadCurrent();
    void SetHeaderFooter(const std::string& header, const std::string& footer,
                         const std::array<uint8_t, 50>& columnKeys,
                         const std::array<uint8_t, 50>& columnFlags);
    bool DeleteCurrent();
    void NextRecord() { NextRow(); }
    bool IsSortColumn(int gridColumn) const;
    uint16_t GetLastCommand() const { return LastCommand; }
    // The engine exists, the panel was activated, its file was not closed under it and no database
    // method is running.
    bool IsActive() const;
    // Lays the panel out anew for its size (also while it is hidden).
    void SetBounds(int left, int top, int width, int height) override;
    // The panel's height at which its grid shows this many rows below the titles, at its width now.
    int HeightForRows(int rows) const;

    // ---- commands (keys, buttons, mouse) ----
    bool ProcessKey(TShiftState shift, uint16_t key, int flag);
    void PageDown();
    void PageUp();
    void NextRow();
    void PrevRow();
    void ColumnLeft();
    void ColumnRight();
    void FirstColumn();
    void LastColumn();
    void UpdateVScrollBar();
    void UpdateHScrollBar();
    void SortListChange();
    void QuickSearch();
    // Jumps to the key at a position of the vertical scroll bar.
    void ScrollToPosition(int position);
    // The key-down handling of the panel (the grid's and the sort combo's keys come here too).
    void PanelKeyDown(uint16_t& key, TShiftState shift);
    // The key-down of the search field: letters and digits stay in the field.
    void SearchKeyDown(uint16_t& key, TShiftState shift);
    void GridMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void GridMouseMove(int x, int y);
    void GridDblClick();
    void MouseWheel(int delta);
    // Fills grid row i (1-based row of the page) from the row's text.
    void FillGridRow(const std::string& rowText, int i);
    // Draws the page into the grid.
    void PaintRows();

    // ---- row engine host ----
    void BuildRowStrings(RowRec& row) override;
    bool AcceptRow(const std::string& key, int32_t ref) override;

    // ---- state ----
    std::unique_ptr<TKBrowser> Engine;
    TBrowPrintInfo PrintInfo;
    std::string Header, Footer;
    uint16_t VisibleRows = 1;
    // A program for small screens sets this: a list that has room for fewer rows when it is bound
    // to its file grows by the missing rows' height. 0 (the main program): the list keeps its size.
    static inline int MinimumRowsOnOpen = 0;
    int CharWidth = 8, CharHeight = 16; // of "X"; the width one less on a screen 640 pixels wide
    uint16_t LastCommand = 0;
    bool NoDrag = false; // a click on a row starts no drag
    // Rows OnFindeSelectRow answers 0 for are drawn in red on white (on navy as the current row), also
    // over the grid's default drawing (DrawMarkedRowCell).
    bool MarkedRowsRed = false;
    bool Active = false;
    bool Bound = false;
    bool SearchLock = false;
    int VScrollMax = 63;

    // ---- controls ----
    TPanel TitlePanel{this};
    TPanel CaptionBar{&TitlePanel};
    TSpeedButton CloseButton{&CaptionBar};
    TPanel BottomPanel{this};
    TLabel SortLabel{&BottomPanel};
    TComboBox SortCombo{&BottomPanel};
    TPaintBox SearchImage{&BottomPanel};
    TkdEdit SearchEdit{&BottomPanel};
    TPanel ToolBar{&BottomPanel};
    std::array<std::unique_ptr<TSpeedButton>, 6> ToolButtons;
    TSpeedButton CloseButton2{&BottomPanel};
    TStringGrid Grid{this};
    TScrollBar VScrollBar{this};
    TScrollBar HScrollBar{this};

private:
    void Activate();
    void SetupRows();
    void Resize();
    void LayoutBars();
    void LayoutBottomBar();
    int ComputeVisibleRows() const;
    bool PostCommand();
    bool GridFocused() const;
    void ClearSearch();
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
    void AfterMove();
    bool FInLayout = false;
};

// Applies the sort the owner chose in the panel's sort combo.
void ApplyBrowSort(TkdBrow& brow);

// Draws a data cell of a marked row (OnFindeSelectRow answers 0) in red on white, on navy for the
// current row, over whatever was drawn before. False (nothing drawn) for any other cell.
bool DrawMarkedRowCell(TkdBrow& brow, int col, int row, const TRect& rect);

// The colour of the current row of the lists: the panel colour shaded by percent. A shade too close
// to the rows' colour to be seen (a white panel over white rows) is taken the other way, and when
// that is no better either, navy.
TColor ListCursorShade(TColor panel, int percent, TColor rows);
