// The entry window's lower list as the operator sees and uses it: the coloured layout's cell colours,
// numbers to the right, the sort kept at once after a click on a column title, the popup menu on
// the right mouse button, and the QSL mark set on the QSO loaded for changing.
#include "tests/entry_qt/entry_window_fixture.h"

#include "components/lookhelpers.h"
#include "engine/numkeys.h"
#include "entry/qsosave.h"
#include "platform/vcl/graphics.h"
#include "stats/qsolistbrow.h"
#include "stats/statupkeep.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

QImage GridPicture(TStringGrid& grid) {
    return grid.Handle()->grab().toImage();
}

// The colour that fills most of the cell: its background, whatever text stands in it.
QColor CellBackground(const QImage& image, const TRect& cell) {
    return image.pixelColor(cell.Right - 3, cell.Bottom - 2);
}

// The leftmost column of the cell that holds a pixel differing from the background.
int FirstInkColumn(const QImage& image, const TRect& cell) {
    const QColor back = CellBackground(image, cell);
    for (int x = cell.Left + 1; x < cell.Right - 1; ++x)
        for (int y = cell.Top + 1; y < cell.Bottom - 1; ++y)
            if (image.pixelColor(x, y) != back) return x;
    return -1;
}

} // namespace

class TLowerListTest : public TEntryWindowTest {
protected:
    void SetUp() override {
        TEntryWindowTest::SetUp();
        if (HasFatalFailure()) return;
        SavedColoured = ColouredLayoutOption;
        SavedNumbersRight = NumbersRightOption;
        SavedFlags = FlagsInLogListOption;
        FlagsInLogListOption = false;
    }
    void TearDown() override {
        ColouredLayoutOption = SavedColoured;
        NumbersRightOption = SavedNumbersRight;
        FlagsInLogListOption = SavedFlags;
        QsoListSearchDialogHook = nullptr;
        QsoListColumnSetupHook = nullptr;
        TEntryWindowTest::TearDown();
    }

    // The grid row that shows this call, -1 when none.
    int RowOf(const std::string& call) {
        TStringGrid& grid = Window->BrowLogbuch.Grid;
        for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
            for (int col = 0; col < grid.ColCount(); ++col)
                if (grid.Cells(col, row).find(call) != std::string::npos) return row;
        return -1;
    }

    // Presses the mouse button on the row of this call (the browser makes it the current row); where.
    QPoint PressRow(const std::string& call, TMouseButton button) {
        Window->BrowLogbuch.SetBounds(0, 0, 900, 200);
        TStringGrid& grid = Window->BrowLogbuch.Grid;
        const int row = RowOf(call);
        EXPECT_GE(row, 0) << call;
        const TRect cell = grid.CellRect(grid.FixedCols(), std::max(row, grid.FixedRows()));
        const QPoint at(cell.Left + 4, cell.Top + 4);
        grid.OnMouseDown(&grid, button, 0, at.x(), at.y());
        return at;
    }

    // The logbook's sort key as the project file holds it.
    static uint8_t StoredLogSort() {
        std::vector<uint8_t> current(Proj(), Proj() + ProjectFixedLength);
        ProjectFile->ReadFind(1, LongToKey5(CurrentProject->ProjectNumber));
        const uint8_t stored = CurrentProject->Logbook.LogSort;
        std::memcpy(Proj(), current.data(), current.size());
        return stored;
    }

    bool SavedColoured = true, SavedNumbersRight = false, SavedFlags = false;
};

TEST_F(TLowerListTest, ColouredLayoutPaintsHeaderSortColumnCurrentAndOtherRowsInTheScheme) {
    ColouredLayoutOption = true;
    ListHeaderColour = 0x00204080;
    ListCursorColour = 0x00802010;
    BrowGridTextColour = clBlack;
    AddQso("DL1AAA", "01.12.2026", "10:00:00");
    AddQso("OK1BBB", "02.12.2026", "11:00:00");
    Create(1);
    Window->BrowLogbuch.SetBounds(0, 0, 900, 200);
    TStringGrid& grid = Window->BrowLogbuch.Grid;
    EXPECT_FALSE(grid.DefaultDrawing());
    const int current = grid.Row();
    const int other = current == grid.FixedRows() ? current + 1 : grid.FixedRows();
    ASSERT_LT(other, grid.RowCount());
    // The first visible column of each kind.
    int sortColumn = -1, plainColumn = -1;
    for (int col = 0; col < grid.ColCount(); ++col) {
        if (grid.CellRect(col, 0).Right >= grid.Width() - 2) continue;
        int& column = Window->BrowLogbuch.IsSortColumn(col) ? sortColumn : plainColumn;
        if (column < 0) column = col;
    }
    ASSERT_GE(sortColumn, 0);
    ASSERT_GE(plainColumn, 0);

    const QImage image = GridPicture(grid);
    EXPECT_EQ(CellBackground(image, grid.CellRect(sortColumn, 0)), ColorToQColor(ListCursorColour));
    EXPECT_EQ(CellBackground(image, grid.CellRect(plainColumn, 0)), ColorToQColor(ListHeaderColour));
    EXPECT_EQ(CellBackground(image, grid.CellRect(plainColumn, current)), ColorToQColor(ListCursorColour));
    EXPECT_EQ(CellBackground(image, grid.CellRect(plainColumn, other)), ColorToQColor(grid.Color()));
    // The list keeps the logbook's list colour for its rows.
    EXPECT_EQ(grid.Color(), Window->LowerListColour);
}

TEST_F(TLowerListTest, DigitsOnlyStandToTheRightWhenTheOptionIsOnInBothLayouts) {
    AddQso("DL1AAA", "01.12.2026", "10:00:00");
    for (const bool coloured : {true, false}) {
        for (const bool right : {true, false}) {
            ColouredLayoutOption = coloured;
            NumbersRightOption = right;
            Create(1);
            Window->BrowLogbuch.SetBounds(0, 0, 900, 200);
            TStringGrid& grid = Window->BrowLogbuch.Grid;
            const int row = RowOf("DL1AAA");
            ASSERT_GE(row, 0);
            // A wide visible column, given a text of digits only.
            int numberColumn = -1;
            for (int col = 1; col < grid.ColCount() && numberColumn < 0; ++col)
                if (grid.ColWidths(col) > 60 && grid.CellRect(col, row).Right < grid.Width() - 2)
                    numberColumn = col;
            ASSERT_GE(numberColumn, 0);
            grid.SetCells(numberColumn, row, "12345");
            const QImage image = GridPicture(grid);
            const TRect cell = grid.CellRect(numberColumn, row);
            const int ink = FirstInkColumn(image, cell);
            ASSERT_GE(ink, 0);
            const int middle = (cell.Left + cell.Right) / 2;
            if (right)
                EXPECT_GT(ink, middle) << "coloured " << coloured;
            else
                EXPECT_LT(ink, cell.Left + 8) << "coloured " << coloured;
            Window.reset();
            LogEingabeZX = nullptr;
        }
    }
}

TEST_F(TLowerListTest, ClickOnAColumnTitleKeepsTheNewSortInTheLogbookAtOnce) {
    AddQso("DL1AAA", "01.12.2026", "10:00:00");
    AddQso("OK1BBB", "02.12.2026", "11:00:00");
    Create(1);
    Window->BrowLogbuch.SetBounds(0, 0, 1400, 200);
    TkdBrow& brow = Window->BrowLogbuch;
    TStringGrid& grid = brow.Grid;
    const uint16_t before = brow.GetKeyNr();
    // A title whose sort is not the current one.
    int titleColumn = -1;
    for (int title = 0; title < 50 && titleColumn < 0; ++title) {
        const uint8_t key = brow.PrintInfo.ColumnKeys[static_cast<size_t>(title)];
        if (key != 0 && key != before && grid.FixedCols() + title < grid.ColCount())
            titleColumn = grid.FixedCols() + title;
    }
    ASSERT_GE(titleColumn, 0);
    grid.SetLeftCol(titleColumn);
    const TRect cell = grid.CellRect(titleColumn, 0);
    ASSERT_LT(cell.Left, grid.Width());
    grid.OnMouseDown(&grid, mbLeft, 0, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    ASSERT_NE(brow.GetKeyNr(), before) << "the click sorts by the column";
    EXPECT_EQ(CurrentProject->Logbook.LogSort, brow.GetKeyNr());
    // Stored in the project file, not only in memory.
    EXPECT_EQ(StoredLogSort(), brow.GetKeyNr());

    // A click into a row changes no sort and writes nothing.
    CurrentProject->Logbook.LogSort = 77;
    const TRect rowCell = grid.CellRect(grid.FixedCols(), grid.FixedRows());
    grid.OnMouseDown(&grid, mbLeft, 0, rowCell.Left + 3, rowCell.Top + 3);
    EXPECT_EQ(CurrentProject->Logbook.LogSort, 77);
}

TEST_F(TLowerListTest, RightButtonOnARowOpensTheCommandsThatWorkOnThatRow) {
    AddQso("DL1AAA", "01.12.2026", "10:00:00");
    AddQso("OK1BBB", "02.12.2026", "11:00:00");
    Create(1);
    TStringGrid& grid = Window->BrowLogbuch.Grid;
    const QPoint at = PressRow("DL1AAA", mbRight);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.Handle()->mapToGlobal(at));
    QApplication::sendEvent(grid.Handle(), &event);
    QMenu* menu = Window->PopupLogbuch.ShownMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> captions;
    for (QAction* action : menu->actions())
        captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(captions,
              (std::vector<std::string>{"\xC3\x84ndern", "L\xC3\xB6schen", "Eingang", "-", "Suche"}));
    EXPECT_EQ(Window->PopupLogbuch.HasLook(), ColouredLayoutOption);
    // "Ändern" loads the QSO under the mouse.
    menu->actions().front()->trigger();
    EXPECT_TRUE(Window->State.UpdateMode);
    EXPECT_EQ(Window->ecall.Text(), "DL1AAA");
    menu->close();
}

// The statistics file's counts, one text per record, sorted.
std::vector<std::string> StatisticsCounts() {
    std::vector<std::string> rows;
    EXPECT_TRUE(OpenStatisticsFile());
    for (StatisticsFile->ReadFirst(1); DbShellStatus == 0; StatisticsFile->ReadNext(1)) {
        const TStatRecord& r = *StatisticsBuffer;
        rows.push_back(std::string(1, r.Category) + GetShortStr(r.Entity, 8) + r.ModeClass + r.Band + " " +
                       std::to_string(r.Worked) + "/" + std::to_string(r.Confirmed));
    }
    CloseStatisticsFile();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// "Eingang" on the QSO loaded for changing, then F10: the new mark is kept, and the statistics count
// it once, as a rebuild does (a second QSO of the entity keeps its records in use).
TEST_F(TLowerListTest, IncomingOnTheLoadedQsoIsKeptByTheSaveAndCountedOnce) {
    for (const char* call : {"DL1AAA", "OK1BBB", "OK2CCC"}) {
        AddQso(call, "01.12.2026", "10:00:00");
        SetQsoField(1, 3, 1, std::string(call).substr(0, 2));
        SetQsoField(1, 16, 1, "CW");
        SetQsoField(1, 18, 1, "14.010");
        UpdateQso(1, 1);
    }
    RebuildStatistics();
    Create(1);
    PressRow("OK1BBB", mbLeft);
    Window->btnLogbuchAendernClick(nullptr);
    ASSERT_TRUE(Window->State.UpdateMode);
    ASSERT_EQ(Window->ecall.Text(), "OK1BBB");
    Window->btnLogbuchEingangClick(nullptr);
    EXPECT_EQ(Window->eqslr.Text(), "J");
    SaveEntryQso(*Window);
    EXPECT_TRUE(Responder.Texts().empty());
    TempSaveQsoRecord(1);
    std::vector<std::string> marks;
    for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1))
        GetQsoField(1, 12, 1, marks.emplace_back());
    TempRestoreQsoRecord(1);
    EXPECT_EQ(marks, (std::vector<std::string>{"", "J", ""}));
    const std::vector<std::string> kept = StatisticsCounts();
    RebuildStatistics();
    EXPECT_EQ(kept, StatisticsCounts());
}

TEST_F(TLowerListTest, IncomingIsOfferedOnlyOnTheLogbookList) {
    ASSERT_TRUE(OpenQsoFileChecked(1, 2));
    ClearQsoRecord(1, 2);
    SetQsoField(1, 2, 2, "DL1AAA");
    SetQsoField(1, 1, 2, "01.12.2026");
    ::AddQso(1, 2);
    Create(4);
    Window->PopupLogbuch.PopupFor(Window->BrowLogbuch.Grid, 10, 10);
    ASSERT_NE(Window->PopupLogbuch.Find("Eingang"), nullptr);
    EXPECT_FALSE(Window->PopupLogbuch.Find("Eingang")->Enabled);
    Window->PopupLogbuch.ShownMenu()->close();
}

namespace {
TkdBrow* HookBrow = nullptr;
TQsoListKind HookKind = 0;
int SearchCalls = 0, SetupCalls = 0;
} // namespace

TEST_F(TLowerListTest, SearchColumnsAndZoomOpenTheirWindowsForTheListAndTheEntryStays) {
    AddQso("DL1AAA", "01.12.2026", "10:00:00");
    SearchCalls = SetupCalls = 0;
    QsoListSearchDialogHook = [](TkdBrow& brow, TQsoListKind kind) {
        ++SearchCalls;
        HookBrow = &brow;
        HookKind = kind;
        // The search reads other QSOs into the record buffer.
        FirstQsoByKey(1, 1, 1);
    };
    QsoListColumnSetupHook = [](TkdBrow& brow, TQsoListKind kind) {
        ++SetupCalls;
        HookBrow = &brow;
        HookKind = kind;
    };
    Create(1);
    Window->ecall.SetText("OK1XYZ");
    Window->btnLogbuchSuche.Click();
    EXPECT_EQ(SearchCalls, 1);
    EXPECT_EQ(HookBrow, &Window->BrowLogbuch);
    EXPECT_EQ(HookKind, QsoListLogbook);
    EXPECT_EQ(Window->ecall.Text(), "OK1XYZ");
    HookBrow = nullptr;
    Window->btnLogbuchSetup.Click();
    EXPECT_EQ(SetupCalls, 1);
    EXPECT_EQ(HookBrow, &Window->BrowLogbuch);
    // "Zoom": the full QSO list of the same kind, modal; the entry keeps what was typed.
    Responder.AnswerModal(mrCancel);
    Window->btnLogbuchZoom.Click();
    ASSERT_FALSE(Responder.Shown().empty());
    EXPECT_EQ(Responder.Shown().back().Kind, "modal");
    EXPECT_EQ(Window->ecall.Text(), "OK1XYZ");
}
