// What the list panel does with keys, buttons, the mouse, the scroll bars, the sort choice, the
// quick search and the delete command.
#include "components/kdbrow.h"

#include "core/messages.h"
#include "engine/opstring.h"

#include <algorithm>

// Focus on the panel itself counts as well, so Enter, Escape, Delete and the arrows act on the
// list whether the grid or the panel holds it.
bool TkdBrow::GridFocused() const {
    return Grid.Focused() || Focused();
}

// Offers the command to the owner, who reads it with GetLastCommand. Without a handler the answer
// is false, so the key stays unhandled.
bool TkdBrow::PostCommand() {
    return Engine && OnProcessPostCommand && OnProcessPostCommand();
}

void TkdBrow::ClearSearch() {
    // The lock makes QuickSearch return at once, so emptying the field from code cannot move the
    // list.
    SearchLock = true;
    SearchEdit.SetText("");
    SearchLock = false;
}

bool TkdBrow::ProcessKey(TShiftState shift, uint16_t key, int) {
    if (!Engine) return false;
    // LastCommand has to be set before the dispatch, because every PostCommand below lets the
    // owner act on it.
    BrowKeyToCommand(LastCommand, shift, key);
    bool handled = false;
    bool clearSearch = true;
    if (shift == 0) {
        switch (key) {
        case VK_RETURN:
            // Enter goes to the list's handler first, then to the search field's, and only then to
            // the owner as a general command. The sort combo's Enter therefore ends in
            // PostCommand.
            if (GridFocused() && OnBrowEnter) {
                OnBrowEnter();
                handled = true;
            } else if (SearchEdit.Focused() && (OnBrowSuchfeldEnter || OnBrowEnter)) {
                // Only the search field's own Enter keeps the text; the list's Enter starts afresh.
                if (OnBrowSuchfeldEnter) {
                    OnBrowSuchfeldEnter();
                    clearSearch = false;
                } else {
                    OnBrowEnter();
                }
                handled = true;
            } else {
                handled = PostCommand();
            }
            break;
        case VK_ESCAPE:
            // In the list Escape counts as used up even when the owner declines it; elsewhere the
            // owner's answer decides.
            if (GridFocused()) {
                PostCommand();
                handled = true;
            } else {
                handled = PostCommand();
            }
            break;
        case VK_PRIOR:
            PageUp();
            handled = true;
            break;
        case VK_NEXT:
            PageDown();
            handled = true;
            break;
        case VK_END:
            LastColumn();
            handled = true;
            break;
        case VK_HOME:
            FirstColumn();
            handled = true;
            break;
        case VK_LEFT:
            // Outside the list the arrow stays unhandled, so the search field can still use it to
            // move its caret.
            if (GridFocused()) {
                ColumnLeft();
                handled = true;
            }
            break;
        case VK_RIGHT:
            if (GridFocused()) {
                ColumnRight();
                handled = true;
            }
            break;
        case VK_UP:
            // The sort combo keeps Up and Down for its own choice. From the search field they move
            // the row, and as handled keys they also empty the field.
            if (!SortCombo.Focused()) {
                PrevRow();
                handled = true;
            }
            break;
        case VK_DOWN:
            if (!SortCombo.Focused()) {
                NextRow();
                handled = true;
            }
            break;
        case VK_DELETE:
            // In the list Delete is used up even if the operator says no to the question. In the
            // search field it is an editing key, so the text must survive it.
            if (GridFocused()) {
                DeleteCurrent();
                handled = true;
            } else {
                handled = PostCommand();
                clearSearch = false;
            }
            break;
        default:
            handled = PostCommand();
            break;
        }
    } else if (shift == ssCtrl) {
        switch (key) {
        case VK_PRIOR:
        case VK_HOME:
            FirstPage();
            handled = true;
            break;
        case VK_NEXT:
        case VK_END:
            LastPage();
            handled = true;
            break;
        case VK_LEFT:
            ColumnLeft();
            handled = true;
            break;
        case VK_RIGHT:
            ColumnRight();
            handled = true;
            break;
        default:
            handled = PostCommand();
            break;
        }
    } else {
        // Shift, Alt and combinations such as Ctrl+Shift match neither branch above and go
        // straight to the owner.
        handled = PostCommand();
    }
    if (handled && clearSearch) ClearSearch();
    return handled;
}

void TkdBrow::PanelKeyDown(uint16_t& key, TShiftState shift) {
    // The owner sees the key first and can set it to 0 to keep it from the panel. In the same way
    // a 0 on return tells the caller that the key is used up.
    if (OnKeyDown) OnKeyDown(this, key, shift);
    if (key != 0 && ProcessKey(shift, key, 0)) key = 0;
}

void TkdBrow::SearchKeyDown(uint16_t& key, TShiftState shift) {
    const bool typing = (key >= 48 && key <= 57) || (key >= 65 && key <= 90) || (key >= 97 && key <= 122);
    // Returning with the key untouched leaves it to the field. With Shift or Ctrl the same key
    // goes on to PanelKeyDown, where the owner may take it.
    if (shift == 0 && typing) return;
    PanelKeyDown(key, shift);
}

// ---- moves ----

void TkdBrow::AfterMove() {
    // Runs after the engine has its new current row, since the vertical bar's position is worked
    // out from that row's key and record number.
    PaintRows();
    UpdateVScrollBar();
    UpdateHScrollBar();
}

void TkdBrow::NextRow() {
    if (!IsActive()) return;
    const int last = Engine->LastFilledRow();
    const int leftCol = Grid.LeftCol();
    if (last > 0 && Engine->CurrentRow < last) {
        ++Engine->CurrentRow;
    } else {
        // At the last filled row the engine is asked for one more. On a page with 7 of 10 rows
        // filled the new record becomes row 8 and the cursor follows it; on a full page the last
        // filled row stays 10, the records shift and the cursor stays put.
        int moved = 0;
        if (Engine->PageDown(1, 0, true, moved) == 0 && !Engine->PageRebuilt && moved == 1 &&
            Engine->LastFilledRow() > last)
            Engine->CurrentRow = static_cast<uint16_t>(Engine->LastFilledRow());
    }
    // Puts back the horizontal scroll position saved before the move, so stepping through rows
    // does not shift the columns.
    Grid.SetLeftCol(leftCol);
    AfterMove();
}

void TkdBrow::PrevRow() {
    if (!IsActive()) return;
    const int leftCol = Grid.LeftCol();
    // On the first row the page scrolls back by one record instead, so CurrentRow is not counted
    // down below 1.
    if (Engine->CurrentRow <= 1) {
        int moved = 0;
        Engine->PageUp(1, 0, true, moved);
    } else {
        --Engine->CurrentRow;
    }
    Grid.SetLeftCol(leftCol);
    AfterMove();
}

void TkdBrow::PageDown() {
    if (!IsActive()) return;
    int moved = 0;
    Engine->PageDown(VisibleRows, 1, true, moved);
    AfterMove();
}

void TkdBrow::PageUp() {
    if (!IsActive()) return;
    int moved = 0;
    Engine->PageUp(VisibleRows, 1, true, moved);
    AfterMove();
}

void TkdBrow::ColumnLeft() {
    // The fixed columns do not scroll, so the leftmost position is FixedCols and not 0.
    Grid.SetLeftCol(std::max(Grid.LeftCol() - 1, Grid.FixedCols()));
    UpdateHScrollBar();
}

void TkdBrow::ColumnRight() {
    Grid.SetLeftCol(std::min(Grid.LeftCol() + 1, Grid.ColCount() - 1));
    UpdateHScrollBar();
}

void TkdBrow::FirstColumn() {
    Grid.SetLeftCol(Grid.FixedCols());
    UpdateHScrollBar();
}

void TkdBrow::LastColumn() {
    Grid.SetLeftCol(Grid.ColCount() - 1);
    UpdateHScrollBar();
}

// ---- scroll bars ----

void TkdBrow::UpdateVScrollBar() {
    // The file may have been closed under the panel, and the record count below needs it alive.
    if (!Engine || !VScrollBar.Visible() || !Engine->FileAlive()) return;
    // Worked out anew each time because the record count changes. The value is kept in VScrollMax,
    // as ScrollToPosition must use the same scale to turn a position back into a key.
    VScrollMax = BrowVScrollMax(Engine->DbFile->RecordCount());
    VScrollBar.SetMax(VScrollMax);
    VScrollBar.SetLargeChange(std::max(VisibleRows - 1, 1));
    VScrollBar.SetSmallChange(1);
    uint16_t position = 0;
    Engine->ScrollPositionOfKey(position, static_cast<uint16_t>(VScrollMax), Engine->CurrentRef(),
                                Engine->CurrentKey());
    VScrollBar.SetPosition(position);
}

void TkdBrow::UpdateHScrollBar() {
    if (!HScrollBar.Visible()) return;
    HScrollBar.SetMax(Grid.ColCount() - 1);
    HScrollBar.SetPosition(Grid.LeftCol());
}

void TkdBrow::ScrollToPosition(int position) {
    if (!IsActive()) return;
    int32_t ref = 0;
    std::string key;
    // A negative position is raised to 0 first, since the cast would turn -1 into 65535. If no key
    // is found, the page stays as it is.
    if (Engine->KeyAtScrollPosition(static_cast<uint16_t>(std::max(position, 0)), ref, key,
                                    static_cast<uint16_t>(VScrollMax)) != 0)
        return;
    GotoKey(key, ref);
}

// ---- sort, search, delete ----

void TkdBrow::SortListChange() {
    if (!Engine) return;
    std::string low, high;
    const int k = OnSortList2Key ? OnSortList2Key(SortCombo.ItemIndex(), low, high) : 0;
    if (k <= 0) return;
    // Choosing the active key again changes nothing, except for key 9, which is applied each time
    // so that its new range limits take effect.
    if (k == Engine->KeyNr && k != 9) return;
    Engine->KeyNr = static_cast<uint16_t>(k);
    Engine->LowKey = low.substr(0, 50);
    Engine->HighKey = high.substr(0, 50);
    // PrintInfo mirrors the engine's key and range for the owners and the list printing, so the
    // two must change together.
    PrintInfo.KeyNr = Engine->KeyNr;
    PrintInfo.LowKey = Engine->LowKey;
    PrintInfo.HighKey = Engine->HighKey;
    // The same record stays selected in the new order; an empty page starts at the top.
    if (FetchCurrent() == 0) {
        std::string key;
        // FetchCurrent has just put the record into the file's buffer, and its key in the new
        // order is built from there.
        Engine->DbFile->BuildKey(Engine->KeyNr, key);
        GotoKey(key.substr(0, 50), Engine->CurrentRef());
    } else {
        FirstPage();
    }
    // Called once the new key is in place, so an owner that asks for the key number while setting
    // the titles gets the new one.
    if (OnSetHeaderFooter) OnSetHeaderFooter();
    FirstColumn();
    ClearSearch();
}

void TkdBrow::QuickSearch() {
    if (SearchLock || !IsActive()) return;
    const std::string key = OnSuchFeld2KeyStr ? OnSuchFeld2KeyStr() : UpperCaseDe(SearchEdit.Text());
    if (key.empty()) return;
    TDbFile* file = Engine->DbFile;
    const uint16_t keyNr = Engine->KeyNr;
    file->ReadSearch(keyNr, key);
    if (DbShellStatus == 0) {
        std::string found;
        file->BuildKey(keyNr, found);
        // With "DK5" typed, a found key "DK5ABC" is taken as it is, while "DK6A" does not begin
        // with the text and leads to the step back.
        if (found.compare(0, key.size(), key) != 0) {
            // Nothing begins with the text: the record just before where it would sort.
            file->ReadPrev(keyNr);
            // There is no record before the first one, so the search is repeated to stand on that
            // first record again.
            if (DbShellStatus != 0) file->ReadSearch(keyNr, key);
        }
    }
    // Reached with an error when no key sorts at or after the text; the list then stays where it
    // was.
    if (DbShellStatus != 0) return;
    std::string found;
    file->BuildKey(keyNr, found);
    GotoKey(found, 0);
}

bool TkdBrow::DeleteCurrent() {
    // The record is read first because the owner's check, the wording of the question and the
    // deletion all work on the file's buffer. A refusal at any step leaves the record alone.
    if (!ReadCurrent()) return false;
    if (OnBefore_Loesch && !OnBefore_Loesch()) return false;
    const std::string word = OnLoesch_Feld ? OnLoesch_Feld() : std::string("Datensatz");
    if (!AskYesNo(" L\xF6schen " + word)) return false;
    TDbFile* file = Engine->DbFile;
    bool deleted;
    if (OnDatensatz_Loeschen) {
        deleted = OnDatensatz_Loeschen();
    } else {
        const int32_t before = file->RecordCount();
        file->DeleteRecord(DmNext);
        const int status = DbShellStatus;
        // Status 1 counts as deleted only if the record count fell, for example from 12 to 11. The
        // status is copied beforehand because DbShellStatus is shared by the file calls.
        deleted = status == 0 || (status == 1 && file->RecordCount() < before);
    }
    if (!deleted) return false;
    // The record the file now stands on takes the place; without one the page closes up around it.
    if (file->CurrentRef() > 0) {
        std::string key;
        file->BuildKey(Engine->KeyNr, key);
        GotoKey(key.substr(0, 50), file->CurrentRef());
    }
    Refresh();
    Grid.Invalidate();
    return true;
}

// ---- mouse ----

void TkdBrow::GridMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!IsActive()) return;
    int col = -1, row = -1;
    Grid.MouseToCell(x, y, col, row);
    if (col < 0 || row < 0) return;
    const int fixed = Grid.FixedCols();
    if (row < Grid.FixedRows()) {
        // ColumnKeys is indexed by title without the fixed columns: with one fixed column, grid
        // column 3 is title 2. Titles outside the array's 50 entries count as not sortable.
        const int title = col - fixed;
        const int key = title >= 0 && title < 50 ? PrintInfo.ColumnKeys[static_cast<size_t>(title)] : 0;
        if (key == 0 || !OnSortList2Key) return;
        // Sorting goes through the combo, so its text and the list's order agree. The first choice
        // that yields the column's key wins.
        for (int i = 0; i < static_cast<int>(SortCombo.Items().size()); ++i) {
            std::string low, high;
            if (OnSortList2Key(i, low, high) == key) {
                SortCombo.SetItemIndex(i);
                SortListChange();
                return;
            }
        }
        return;
    }
    // Page rows count from 1 below the titles: with one title row, grid row 1 is page row 1.
    const int i = row - Grid.FixedRows() + 1;
    if (i > VisibleRows) return;
    Engine->SetCurrentRow(i);
    Grid.SetRow(Engine->CurrentRow + Grid.FixedRows() - 1);
    // 1 stands for Ctrl or the right button, 2 for Shift, 0 for a plain click; Ctrl wins when both
    // keys are held.
    const int how = (shift & ssCtrl) || button == mbRight ? 1 : (shift & ssShift) ? 2 : 0;
    if (OnAddSelectRow) OnAddSelectRow(how);
    if (button == mbRight && OnGetSelectRow) OnGetSelectRow();
    AfterMove();
    // The drag waits for the mouse to move, so a plain click stays a click.
    if (button != mbRight && !NoDrag) Grid.BeginDrag(false);
}

void TkdBrow::GridMouseMove(int x, int y) {
    int col = -1, row = -1;
    Grid.MouseToCell(x, y, col, row);
    bool hand = false;
    if (row >= 0 && row < Grid.FixedRows() && OnSortList2Key) {
        const int title = col - Grid.FixedCols();
        const int key = title >= 0 && title < 50 ? PrintInfo.ColumnKeys[static_cast<size_t>(title)] : 0;
        // Makes the same test as the title click in GridMouseDown, so the hand appears just where
        // a click finds a sort choice. Keep the two alike.
        for (int i = 0; key != 0 && i < static_cast<int>(SortCombo.Items().size()) && !hand; ++i) {
            std::string low, high;
            hand = OnSortList2Key(i, low, high) == key;
        }
    }
    Grid.SetHandCursor(hand);
}

void TkdBrow::GridDblClick() {
    // The owner's handler finds the record in the file's buffer; if it cannot be read, the handler
    // is not called.
    if (!ReadCurrent()) return;
    if (OnBrowDoppelKlick) OnBrowDoppelKlick();
}

void TkdBrow::MouseWheel(int delta) {
    // Moves one row per call, however large delta is; 0 does nothing.
    if (delta < 0)
        NextRow();
    else if (delta > 0)
        PrevRow();
}
