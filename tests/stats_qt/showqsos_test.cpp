// The QSO list window offscreen: caption, count, stored bounds, its buttons' places, the bounds and
// widths written back when it is freed, and a list that cannot be bound.
#include "stats/showqsos.h"

#include "datafiles/catalogreference.h"
#include "engine/numkeys.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <QBuffer>
#include <QPixmap>
#include <QWidget>
#include <QImage>

#include <cstring>

namespace {

// Creates the list window for one list kind and compares it with the current project. Creating the
// window takes bounds and widths from the project record and destroying it writes them back, so
// the tests free the window first, then call ReloadProject and check the bytes. Word and PutWord
// reach the bounds by their byte offsets in the record.
class TShowQsosTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        SavedFlags = FlagsInLogListOption;
        SavedLocator = OwnLocator;
        OwnLocator = "JO62MM";
    }
    void TearDown() override {
        FlagsInLogListOption = SavedFlags;
        OwnLocator = SavedLocator;
        TLogbookTest::TearDown();
    }

    static uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(CurrentProject); }
    static int16_t Word(size_t offset) {
        int16_t v = 0;
        // Copied byte by byte, because offsets such as 2373 are odd and a direct 16-bit access
        // would not be aligned.
        std::memcpy(&v, Bytes() + offset, 2);
        return v;
    }
    static void PutWord(size_t offset, int16_t v) { std::memcpy(Bytes() + offset, &v, 2); }

    static void ReloadProject() {
        // Kept aside, because the next line wipes the record that holds the search key.
        const int32_t number = CurrentProject->ProjectNumber;
        std::memset(CurrentProject, 0, sizeof(TProjectRecord));
        ProjectFile->ReadFind(1, LongToKey5(number));
        ASSERT_EQ(DbShellStatus, 0);
    }

    bool SavedFlags = true;
    std::string SavedLocator;
};

TEST_F(TShowQsosTest, LogbookWindowTakesItsBoundsAndGivesThemBackWhenFreed) {
    // Without the flag column, the first data column is stored in entry 1 of the width table,
    // which the check near the end relies on.
    FlagsInLogListOption = false;
    ASSERT_TRUE(OpenLogbookQsoFile());
    for (const char* call : {"DL1ABC", "DL2XYZ"}) {
        NewQso(call, "01.02.2024", "12:00:00");
        AddQso(1, 1);
    }
    // The window has to open the logbook file itself, and for that it must be closed here.
    CloseLogbookQsoFile();
    ASSERT_EQ(LogbookFile, nullptr);
    PutWord(2373, 420); // height
    PutWord(2375, 700); // width
    PutWord(2377, 0);   // top: not stored, left as it is
    PutWord(2379, 35);  // left
    Bytes()[2372] = 0;

    auto w = Tshowqsos::CreateForList(nullptr, QsoListLogbook);
    ASSERT_TRUE(w->ListOpen());
    EXPECT_NE(LogbookFile, nullptr);
    // The list's own caption comes first; the window adds the format name and the file name in
    // brackets.
    EXPECT_EQ(w->Caption(), "Logbuch  (Neues Log - JO62MM )    (QUORVANTE3 : LB300001.DAT)");
    EXPECT_EQ(w->lLogbucheintraege.Caption(), "2");
    EXPECT_EQ(w->lLogbucheintraegeTitel.Caption(), "Logbucheintr\xE4ge:");
    EXPECT_EQ(w->Height(), 420);
    EXPECT_EQ(w->Width(), 700);
    EXPECT_EQ(w->Left(), 35);
    EXPECT_TRUE(w->BrowLog.NoDrag);

    // The buttons stay at the right of the lower panel.
    const int right = w->panelUnten.Width();
    // The places form a chain from the right edge: Help ends 5 pixels before it, OK ends 5 pixels
    // before Help, the search button starts 240 pixels left of OK, and the set-up button follows
    // the search button without a gap.
    EXPECT_EQ(w->btnHilfe.Left() + w->btnHilfe.Width(), right - 5);
    EXPECT_EQ(w->btnOK.Left() + w->btnOK.Width(), w->btnHilfe.Left() - 5);
    EXPECT_EQ(w->btnSuche.Left(), w->btnOK.Left() - 240);
    EXPECT_EQ(w->btnSetup.Left(), w->btnSuche.Left() + w->btnSuche.Width());

    // Left 60, top 50, width 640 and height 400 all differ from the values loaded above, so the
    // old ones cannot pass for newly stored ones.
    w->SetBounds(60, 50, 640, 400);
    // Must be read before the window is freed, since the grid goes with it.
    const int firstWidth = w->BrowLog.Grid.ColWidths(w->BrowLog.Grid.FixedCols());
    // Freeing the window is what saves bounds, widths and sort key and closes the logbook file.
    w.reset();
    EXPECT_EQ(LogbookFile, nullptr);
    ReloadProject();
    EXPECT_EQ(Bytes()[2372], 0);
    EXPECT_EQ(Word(2373), 400);
    EXPECT_EQ(Word(2375), 640);
    EXPECT_EQ(Word(2377), 50);
    EXPECT_EQ(Word(2379), 60);
    EXPECT_EQ(CurrentProject->Logbook.LogColumnWidths[1], firstWidth);
    EXPECT_EQ(CurrentProject->Logbook.LogSort, 2);
}

TEST_F(TShowQsosTest, SelectedListNamesItselfAndLeavesItsFileOpen) {
    ASSERT_TRUE(OpenSelectedQsoFile());
    // Without a format name the caption shows only the file name in the brackets.
    PutShortStr(CurrentProject->Logbook.FormatName, 10, "");
    {
        // The inner block frees the window, so the checks behind it show what its end has left
        // open.
        auto w = Tshowqsos::CreateForList(nullptr, QsoListSelected);
        ASSERT_TRUE(w->ListOpen());
        EXPECT_EQ(w->Caption(), "Logbuch - ausgew\xE4hlte QSO    (LB300001.DAT)");
        EXPECT_EQ(w->lLogbucheintraege.Caption(), "0");
    }
    EXPECT_NE(SelectedQsoFile, nullptr);
    EXPECT_EQ(LogbookFile, nullptr);
}

TEST_F(TShowQsosTest, ListThatCannotBeBoundClosesTheWindowAndKeepsTheStoredLayout) {
    // The selected-QSO file is not open: the list cannot be bound.
    for (int e = 0; e < 52; ++e)
        CurrentProject->Logbook.SelectedColumnWidths[e] = 77;
    PutWord(2375, 555);
    // The marked layout has to be in the file, because the test compares with the file at the end.
    WriteCurrentProject();
    // The message appears while the window is being created, so its answer must be ready
    // beforehand.
    Responder.AnswerButton("OK");
    auto w = Tshowqsos::CreateForList(nullptr, QsoListSelected);
    EXPECT_FALSE(w->ListOpen());
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0].rfind("Fehler beim Erstellen der Liste!", 0), 0u) << Responder.Texts()[0];
    Responder.RunModal();
    EXPECT_EQ(w->ShowModal(), mrCancel);
    // After a failed start, freeing the window must not save anything: the 77s and the width 555
    // have to remain in the file.
    w.reset();
    ReloadProject();
    EXPECT_EQ(CurrentProject->Logbook.SelectedColumnWidths[0], 77);
    EXPECT_EQ(CurrentProject->Logbook.SelectedColumnWidths[51], 77);
    EXPECT_EQ(Word(2375), 555);
    EXPECT_EQ(SelectedQsoFile, nullptr);
}

TEST_F(TShowQsosTest, FlagColumnShowsTheSmallFlagOfTheNumberInFrame) {
    FlagsInLogListOption = true;
    ASSERT_TRUE(OpenSmallFlagFile());
    // A red 12 x 8 picture for entity 233; none for the maritime mobile number.
    QImage red(12, 8, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QByteArray bmp;
    QBuffer out(&bmp);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&out, "BMP"));
    SmallFlagFile->ClearRecord();
    const int32_t number = 233, length = static_cast<int32_t>(bmp.size());
    // The record holds the entity number at offset 4, the picture's length at 8 and the picture
    // itself from 24 on, so its total length is 24 plus the picture.
    std::memcpy(SmallFlagBuffer + 4, &number, 4);
    std::memcpy(SmallFlagBuffer + 8, &length, 4);
    std::memcpy(SmallFlagBuffer + 24, bmp.constData(), bmp.size());
    SmallFlagFile->SetVarRecLength(static_cast<uint16_t>(24 + length));
    SmallFlagFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);

    ASSERT_TRUE(OpenLogbookQsoFile());
    NewQso("ZB2AA", "01.02.2024", "12:00:00");
    // The prefix "ZB" leads to number 233, which has a picture. The second QSO, "/MM" with an
    // empty prefix, gets 10002, which has none.
    SetQsoField(1, 3, 1, "ZB");
    AddQso(1, 1);
    NewQso("DL1ABC/MM", "02.02.2024", "12:00:00");
    SetQsoField(1, 3, 1, "");
    AddQso(1, 1);
    {
        auto w = Tshowqsos::CreateForList(nullptr, QsoListLogbook);
        ASSERT_TRUE(w->ListOpen());
        w->BrowLog.FirstPage();
        TStringGrid& grid = w->BrowLog.Grid;
        int flagRow = -1, emptyRow = -1;
        // The rows are found by the number in their cell, so the test does not depend on the sort
        // order.
        for (int r = 1; r <= 2; ++r) {
            if (grid.Cells(0, r) == "233") flagRow = r;
            if (grid.Cells(0, r) == "10002") emptyRow = r;
        }
        ASSERT_GT(flagRow, 0);
        ASSERT_GT(emptyRow, 0);
        const QImage shot = grid.Handle()->grab().toImage();
        const TRect cell = grid.CellRect(0, flagRow);
        // The picture starts 2 pixels right of and 1 below the cell's corner, so this point lies 5
        // across and 4 down inside the 12 x 8 red area.
        EXPECT_EQ(shot.pixelColor(cell.Left + 2 + 5, cell.Top + 1 + 4), QColor(255, 0, 0));
        // The grey frame touches the picture on both sides: at Left + 1 just before it, and at
        // Left + 14, the first pixel after its 12 columns.
        EXPECT_EQ(shot.pixelColor(cell.Left + 1, cell.Top + 4), QColor(128, 128, 128));
        EXPECT_EQ(shot.pixelColor(cell.Left + 2 + 12, cell.Top + 4), QColor(128, 128, 128));
        // No picture for that number: the cell is filled and stays empty.
        const TRect none = grid.CellRect(0, emptyRow);
        const QColor back = ColorToQColor(grid.Color());
        // Runs along one line of pixels and leaves out the outermost one on each side of the cell.
        for (int x = none.Left + 1; x < none.Right - 1; ++x)
            ASSERT_EQ(shot.pixelColor(x, none.Top + 4), back) << x;
    }
    // Closed only after the window is gone, as the window draws its flags from this file.
    CloseSmallFlagFile();
}

} // namespace
