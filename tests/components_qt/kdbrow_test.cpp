// The list panel over a real data file, offscreen: binding, header and footer, sort choice, keys,
// moves, scroll range, quick search and deleting.
#include "components/kdbrow.h"
#include "components/lookhelpers.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/screen.h"
#include "tests/components/browfile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <set>

namespace {

// A key as the operator presses it on a control.
void Press(TControl& control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = QString()) {
    // sendEvent delivers the key before it returns, so a test can check the effect right after the
    // call. The key goes straight to the given control, whichever one has the focus.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(control.Handle(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(control.Handle(), &release);
}

// Puts a panel on a form and plays the part of its owner. The handlers build rows, give titles and
// map sort choices to keys; Posted collects the commands the panel hands on, and Released counts
// how often it asks the owner to release its files. Tests add records first, then call Open, and
// call Show only where painting or focus matters.
class TkdBrowTest : public TBrowFileFixture {
protected:
    void SetUp() override {
        TBrowFileFixture::SetUp();
        Form = std::make_unique<TForm>();
        Form->SetClientSize(500, 300);
        Brow = std::make_unique<TkdBrow>(Form.get());
        Brow->SetBounds(0, 0, 500, 300);
        // The row is built from Rec, the buffer shared with the file, so it shows the record read
        // last. The semicolon separates the columns.
        Brow->OnBuildRow = [this](RowRec& RR) {
            RR.Strings[0] = BrowTestCall(Rec) + ";" + std::to_string(Rec.Number);
        };
        Brow->OnSetHeaderFooter = [this] {
            // Each entry ties a column to a file key: the first column sorts by key 1, the second
            // by key 2. A click on a title depends on this.
            std::array<uint8_t, 50> keys{}, flags{};
            keys[0] = 1;
            keys[1] = 2;
            Brow->SetHeaderFooter("Rufzeichen;Nummer", "\xFE", keys, flags);
        };
        // Sort choices count from 0 and keys from 1, so choice 1 selects key 2, the number.
        Brow->OnSortList2Key = [](int i, std::string&, std::string&) { return i + 1; };
        Brow->OnProcessPostCommand = [this] {
            Posted.push_back(Brow->GetLastCommand());
            return true;
        };
        Brow->OnEntf_brDats = [this] { ++Released; };
    }

    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the panel goes before the form it was built
        // on, and both go before the base fixture cleans up.
        Brow.reset();
        Form.reset();
        TBrowFileFixture::TearDown();
    }

    void Open(std::vector<std::string> sortNames = {"Rufzeichen", "Nummer"}) {
        // The names are captured by value because the handler stays set after Open has returned,
        // when the parameter no longer exists.
        Brow->OnInitSortList = [this, sortNames] {
            for (const std::string& s : sortNames)
                Brow->SortCombo.AddItem(s);
        };
        ASSERT_TRUE(Brow->OpenOnFile(File, 1, 0, 0, "", ""));
    }

    void Show() {
        Form->Show();
        // Activation and painting run through the event queue, so it is emptied here before a test
        // sets the focus or grabs the picture.
        QApplication::setActiveWindow(Form->Handle());
        QApplication::processEvents();
    }

    std::string Cell(int col, int row) const { return Brow->Grid.Cells(col, row); }

    std::unique_ptr<TForm> Form;
    std::unique_ptr<TkdBrow> Brow;
    std::vector<uint16_t> Posted;
    int Released = 0;
};

TEST_F(TkdBrowTest, OpenFillsHeaderAndLeavesTheSortChoiceOpen) {
    AddNumbered(30);
    Open();
    EXPECT_TRUE(Brow->Active);
    EXPECT_EQ(Brow->Grid.ColCount(), 2);
    EXPECT_EQ(Cell(0, 0), "Rufzeichen");
    EXPECT_EQ(Cell(1, 0), "Nummer");
    EXPECT_EQ(Brow->Footer, "") << "character 254 means no footer";
    EXPECT_TRUE(Brow->SortCombo.Enabled());
    // Although the file is opened by key 1, no entry is chosen yet; the combo shows the word
    // "Sortierung" instead.
    EXPECT_EQ(Brow->SortCombo.ItemIndex(), -1);
    EXPECT_EQ(ComboShownText(Brow->SortCombo), "Sortierung");
    EXPECT_GT(Brow->VisibleRows, 3);
    EXPECT_EQ(Brow->Engine->RowCount, Brow->VisibleRows);

    Brow->FirstPage();
    EXPECT_EQ(Cell(0, 1), NumberedCall(1));
    EXPECT_EQ(Cell(1, 1), "1");
    EXPECT_EQ(Cell(0, Brow->VisibleRows), NumberedCall(Brow->VisibleRows));
    // With one scroll position per record, 30 records give the positions 0 to 29.
    EXPECT_EQ(Brow->VScrollBar.Max(), 29);
    EXPECT_EQ(Brow->VScrollBar.Position(), 0);
}

TEST_F(TkdBrowTest, SortComboWithAtMostOneEntryIsDisabled) {
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{}, std::vector<std::string>{"Rufzeichen"}}) {
        // Each pass needs a fresh panel so that the entries do not add up. It carries none of the
        // handlers from SetUp; Open sets just the one that fills the combo.
        Brow = std::make_unique<TkdBrow>(Form.get());
        Brow->SetBounds(0, 0, 500, 300);
        Open(names);
        EXPECT_FALSE(Brow->SortCombo.Enabled()) << names.size();
        EXPECT_EQ(Brow->SortCombo.ItemIndex(), -1) << names.size();
        EXPECT_EQ(ComboShownText(Brow->SortCombo), "Sortierung") << names.size();
    }
    // A narrow list shows the word in the combo's own field.
    Brow->SetBounds(0, 0, 250, 300);
    EXPECT_EQ(Brow->SortCombo.Style(), csDropDown);
    EXPECT_EQ(Brow->SortCombo.Text(), "Sortierung");
    EXPECT_FALSE(Brow->SortLabel.Visible());
}

TEST_F(TkdBrowTest, HeaderTitlesGiveTheColumns) {
    Open();
    std::array<uint8_t, 50> none{};
    Brow->SetHeaderFooter("A;B;C", "Summe", none, none);
    EXPECT_EQ(Brow->Grid.ColCount(), 3);
    EXPECT_EQ(Brow->Footer, "Summe");
    // An empty title text still leaves one column.
    Brow->SetHeaderFooter("", "", none, none);
    EXPECT_EQ(Brow->Grid.ColCount(), 1);
    // Widths from the owner, the last column filling the grid.
    Brow->OnBrowColWidths = [](int i) { return i == 1 ? 40 : 0; };
    Brow->SetHeaderFooter("Call;Name", "", none, none);
    EXPECT_EQ(Brow->Grid.ColWidths(0), 40);
    EXPECT_GE(Brow->Grid.ColWidths(0) + Brow->Grid.ColWidths(1) + 7, Brow->Grid.ClientWidth());
}

TEST_F(TkdBrowTest, FailedStepsNameTheirNumber) {
    TDbFile* missing = TDbFile::ConstructInDataDir("NOFILE", "NOFILE", 0, 0, 0, 0, sizeof(TBrowTestRec), 2,
                                                   &Rec, sizeof(TBrowTestRec), BrowTestKeys, 32);
    // The file object exists although there is no data file behind it, so the failure comes from
    // opening it. That is step 4; a null pointer already fails at step 3.
    ASSERT_NE(missing, nullptr);
    missing->DefineKey(1, 12, false);
    missing->DefineKey(2, 5, false);
    try {
        Brow->OpenOnFile(missing, 1, 0, 0, "", "");
        ADD_FAILURE() << "no exception";
    } catch (const EConstructorInvalid& e) {
        EXPECT_STREQ(e.what(), "Fehler beim Erstellen der Liste! (FNr 4)");
    }
    EXPECT_EQ(Released, 1) << "the owner releases its files";
    // The panel does not take over the file object, so the test closes and deletes it itself.
    missing->Destroy();
    delete missing;

    TDbFile* none = nullptr;
    try {
        Brow->OpenOnFile(none, 1, 0, 0, "", "");
        ADD_FAILURE() << "no exception";
    } catch (const EConstructorInvalid& e) {
        EXPECT_STREQ(e.what(), "Fehler beim Erstellen der Liste! (FNr 3)");
    }
    // The owner's own preparation comes first: its refusal is reported as step 1 even though File
    // is good.
    Brow->OnInit_brDats = [] { return false; };
    try {
        Brow->OpenOnFile(File, 1, 0, 0, "", "");
        ADD_FAILURE() << "no exception";
    } catch (const EConstructorInvalid& e) {
        EXPECT_STREQ(e.what(), "Fehler beim Erstellen der Liste! (FNr 1)");
    }
    // Each of the three failures called the release handler once.
    EXPECT_EQ(Released, 3);
}

TEST_F(TkdBrowTest, ScrollRangeFollowsTheRecordCount) {
    AddNumbered(3000);
    Open();
    Brow->FirstPage();
    EXPECT_EQ(Brow->VScrollBar.Max(), 2999);
    AddNumbered(0);
    for (int i = 3001; i <= 5000; ++i)
        Add(NumberedCall(i), i);
    Brow->LastPage();
    // Up to here each record had its own position. Now 5000 records share the positions 0 to 247,
    // about 20 records for each, so positions turn into estimates and the checks below allow some
    // play.
    EXPECT_EQ(Brow->VScrollBar.Max(), 247);
    EXPECT_EQ(Brow->VScrollMax, 247);
    EXPECT_GE(Brow->VScrollBar.Position(), 240);
    EXPECT_EQ(Brow->GetCurrentKey(), NumberedCall(5000));

    // Dragging the thumb to the middle shows the middle of the file.
    Brow->VScrollBar.Scroll(scPosition, 124);
    // The two letters in front of the number are cut off, as in "DL0002". Position 124 is half of
    // 247, so a record around 2500 is expected, within wide limits.
    const int32_t middle = std::stoi(Brow->GetCurrentKey().substr(2));
    EXPECT_GT(middle, 1000);
    EXPECT_LT(middle, 4000);
    EXPECT_NEAR(Brow->VScrollBar.Position(), 124, 12);
}

TEST_F(TkdBrowTest, KeysMoveTheListOrReachTheOwner) {
    AddNumbered(40);
    Open();
    Brow->FirstPage();
    Show();
    Brow->Grid.SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Brow->Grid.Focused());

    Press(Brow->Grid, Qt::Key_Down);
    EXPECT_EQ(Brow->GetCurrentKey(), NumberedCall(2));
    Press(Brow->Grid, Qt::Key_PageDown);
    // The first page ends with record VisibleRows, so the next one starts one record later,
    // without overlap.
    EXPECT_EQ(Cell(0, 1), NumberedCall(1 + Brow->VisibleRows));
    Press(Brow->Grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Brow->GetCurrentKey(), NumberedCall(40));
    Press(Brow->Grid, Qt::Key_Down);
    EXPECT_EQ(Brow->GetCurrentKey(), NumberedCall(40)) << "the cursor stays on the last record";
    Press(Brow->Grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Brow->GetCurrentKey(), NumberedCall(1));
    Press(Brow->Grid, Qt::Key_Up);
    EXPECT_EQ(Brow->GetCurrentKey(), NumberedCall(1));
    // Keys that move the list are used up by the panel and post no command.
    EXPECT_TRUE(Posted.empty());

    Press(Brow->Grid, Qt::Key_A, Qt::ControlModifier);
    Press(Brow->Grid, Qt::Key_F1, Qt::ShiftModifier);
    Press(Brow->Grid, Qt::Key_Escape);
    // The commands arrive in the order of the keys: 183 for Ctrl+A, 141 for Shift+F1 and 4 for
    // Escape.
    EXPECT_EQ(Posted, (std::vector<uint16_t>{183, 141, 4}));

    // In the search field Del goes to the owner and the text stays; F5 stays with the field.
    Posted.clear();
    Brow->SearchEdit.SetFocus();
    QApplication::processEvents();
    // Setting the text is enough to start the quick search, as QuickSearchAndSortKeepTheRecord
    // relies on, so the lock is held while the field is filled.
    Brow->SearchLock = true;
    Brow->SearchEdit.SetText("DL0002");
    Brow->SearchLock = false;
    Press(Brow->SearchEdit, Qt::Key_Delete);
    Press(Brow->SearchEdit, Qt::Key_F5);
    EXPECT_EQ(Posted, (std::vector<uint16_t>{188}));
    EXPECT_EQ(Brow->SearchEdit.Text(), "DL0002");
    File->ReadFind(1, NumberedCall(1));
    EXPECT_EQ(DbShellStatus, 0) << "nothing was deleted";

    // Up and Down in the sort combo leave the list alone.
    Brow->SortCombo.SetFocus();
    QApplication::processEvents();
    const std::string before = Brow->GetCurrentKey();
    Press(Brow->SortCombo, Qt::Key_Down);
    EXPECT_EQ(Brow->GetCurrentKey(), before);
}

TEST_F(TkdBrowTest, QuickSearchAndSortKeepTheRecord) {
    int n = 0;
    // The numbers fall from 99 to 95 while the calls rise, so sorting by number reverses the list
    // and OE3X with 95 comes first.
    for (const char* call : {"DF1AA", "DK5XY", "DL1ABC", "DL7BB", "OE3X"})
        Add(call, 100 - ++n);
    Open();
    Brow->FirstPage();
    // Lower case finds the call as well, and the beginning of a call is enough.
    Brow->SearchEdit.SetText("dl7");
    EXPECT_EQ(Brow->GetCurrentKey(), "DL7BB");
    Brow->SearchEdit.SetText("DM");
    EXPECT_EQ(Brow->GetCurrentKey(), "DL7BB") << "the record just before where it would sort";
    Brow->SearchEdit.SetText("DK");
    EXPECT_EQ(Brow->GetCurrentKey(), "DK5XY");

    Brow->SortCombo.SetItemIndex(1);
    // Choosing the entry in code does not sort by itself; ApplyBrowSort carries the choice out.
    ApplyBrowSort(*Brow);
    EXPECT_EQ(Brow->GetKeyNr(), 2);
    // FetchCurrent reads the current record into Rec. The key has changed its form with the sort
    // order, so the record is recognised by its call.
    ASSERT_EQ(Brow->FetchCurrent(), 0);
    EXPECT_EQ(BrowTestCall(Rec), "DK5XY");
    EXPECT_EQ(Brow->SearchEdit.Text(), "");
    EXPECT_EQ(Cell(0, 1), "OE3X") << "sorted by number now";
}

TEST_F(TkdBrowTest, MouseSelectsRowsAndSortsByTitle) {
    for (int i = 1; i <= 20; ++i)
        Add(NumberedCall(i), 100 - i);
    Open();
    Brow->FirstPage();
    std::vector<int> selects;
    // The handler is told how the row was clicked: 0 for left, 1 for right and 2 for left with
    // Shift.
    Brow->OnAddSelectRow = [&](int how) { selects.push_back(how); };
    // Grid row 0 holds the titles, so grid row 3 is the third record.
    const TRect third = Brow->Grid.CellRect(1, 3);
    Brow->GridMouseDown(mbLeft, 0, third.Left + 2, third.Top + 2);
    EXPECT_EQ(Brow->GetCurrentKey(), NumberedCall(3));
    Brow->GridMouseDown(mbRight, 0, third.Left + 2, third.Top + 2);
    Brow->GridMouseDown(mbLeft, ssShift, third.Left + 2, third.Top + 2);
    EXPECT_EQ(selects, (std::vector<int>{0, 1, 2}));
    Brow->MouseWheel(-120);
    EXPECT_EQ(Brow->GetCurrentKey(), NumberedCall(4));
    Brow->MouseWheel(120);
    EXPECT_EQ(Brow->GetCurrentKey(), NumberedCall(3));

    // A click on the title of the number column sorts by number, keeping the record.
    const TRect title = Brow->Grid.CellRect(1, 0);
    Brow->GridMouseDown(mbLeft, 0, title.Left + 2, title.Top + 2);
    EXPECT_EQ(Brow->GetKeyNr(), 2);
    EXPECT_EQ(Brow->SortCombo.ItemIndex(), 1);
    // Record 3 was added with the number 100 - 3 = 97. The current key is now the five-byte form
    // of that number, not the call.
    EXPECT_EQ(Brow->GetCurrentKey(), LongToKey5(97));
    EXPECT_TRUE(Brow->IsSortColumn(1));
    EXPECT_FALSE(Brow->IsSortColumn(0));

    // Choosing the active order again changes nothing.
    Brow->NextRow();
    const std::string key = Brow->GetCurrentKey();
    const int row = Brow->Engine->CurrentRow;
    ApplyBrowSort(*Brow);
    EXPECT_EQ(Brow->GetCurrentKey(), key);
    EXPECT_EQ(Brow->Engine->CurrentRow, row);
}

TEST_F(TkdBrowTest, DeleteAsksAndClosesUp) {
    AddNumbered(5);
    Open();
    Brow->FirstPage();
    Brow->Engine->SetCurrentRow(2);
    // The answer must be prepared before the call, because DeleteCurrent asks and waits for it
    // within the call.
    Responder.AnswerButton("&Nein");
    EXPECT_FALSE(Brow->DeleteCurrent());
    Responder.AnswerButton("&Ja");
    EXPECT_TRUE(Brow->DeleteCurrent());
    EXPECT_EQ(Responder.Texts(),
              (std::vector<std::string>{" L\xF6schen Datensatz", " L\xF6schen Datensatz"}));
    // The gap closes from below: record 3 moves up into row 2 and becomes the current one.
    EXPECT_EQ(Brow->GetCurrentKey(), NumberedCall(3));
    EXPECT_EQ(Cell(0, 2), NumberedCall(3));
    EXPECT_EQ(File->RecordCount(), 4);

    Brow->LastPage();
    // The owner may name what is deleted; its word takes the place of "Datensatz" in the question.
    Brow->OnLoesch_Feld = [] { return std::string("QSO"); };
    Responder.AnswerButton("&Ja");
    EXPECT_TRUE(Brow->DeleteCurrent());
    EXPECT_EQ(Responder.Texts().back(), " L\xF6schen QSO");
    EXPECT_EQ(Brow->GetCurrentKey(), NumberedCall(4)) << "the new last record";
}

TEST_F(TkdBrowTest, OwnerDrawnCellsUseTheListColours) {
    AddNumbered(3);
    Open();
    Brow->FirstPage();
    Brow->Grid.SetDefaultDrawing(false);
    Show();
    QImage shot = Brow->Grid.Handle()->grab().toImage();
    const TRect current = Brow->Grid.CellRect(0, 1);
    const TRect other = Brow->Grid.CellRect(0, 2);
    // The pixel in the bottom right corner is sampled because the short texts do not reach it, so
    // it shows the background. After FirstPage, row 1 is the current row.
    EXPECT_EQ(shot.pixelColor(current.Right - 1, current.Bottom - 1), ColorToQColor(ListCursorColour));
    EXPECT_EQ(shot.pixelColor(other.Right - 1, other.Bottom - 1), ColorToQColor(ListRowColour));
}

// Marked rows show over the grid's default drawing too: red on white, red on navy as the current row.
TEST_F(TkdBrowTest, MarkedRowsAreDrawnRedOverTheDefaultDrawing) {
    AddNumbered(4);
    Open();
    std::set<int32_t> marked;
    // The result 0 means marked and 1 not marked. The set is captured by reference because the
    // record references are known only once the page has been filled.
    Brow->OnFindeSelectRow = [&marked](int ref) { return marked.count(ref) != 0 ? 0 : 1; };
    Brow->MarkedRowsRed = true;
    Brow->FirstPage();
    marked = {Brow->Engine->Row(1).Ref, Brow->Engine->Row(2).Ref};
    ASSERT_TRUE(Brow->Grid.DefaultDrawing());
    Show();
    const QImage shot = Brow->Grid.Handle()->grab().toImage();
    auto background = [&](int row) {
        const TRect r = Brow->Grid.CellRect(0, row);
        return shot.pixelColor(r.Right - 1, r.Bottom - 1);
    };
    auto hasRedText = [&](int row) {
        const TRect r = Brow->Grid.CellRect(0, row);
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The limits are wide because smoothed letter edges mix red with the background.
                // Neither white nor navy passes: white has too much green and blue, navy too
                // little red.
                if (c.red() > 150 && c.green() < 100 && c.blue() < 100) return true;
            }
        return false;
    };
    EXPECT_EQ(background(1), ColorToQColor(clNavy)) << "marked current row";
    EXPECT_TRUE(hasRedText(1));
    EXPECT_EQ(background(2), ColorToQColor(clWhite)) << "marked row";
    EXPECT_TRUE(hasRedText(2));
    EXPECT_FALSE(hasRedText(3)) << "a row not marked keeps the grid's look";

    Brow->MarkedRowsRed = false;
    Brow->Grid.Invalidate();
    QApplication::processEvents();
    const QImage plain = Brow->Grid.Handle()->grab().toImage();
    const TRect r = Brow->Grid.CellRect(0, 2);
    EXPECT_NE(plain.pixelColor(r.Right - 1, r.Bottom - 1), ColorToQColor(clNavy));
}

// The current row's colour from the settings must differ from the rows' colour.
TEST(ListCursorShadeTest, StaysVisibleOverTheRows) {
    // Colour values hold blue in the high byte, so 0x00800000 is a dark blue. A positive
    // percentage lightens and a negative one darkens. White cannot get lighter, so the second case
    // has to take the darker shade; at 0 percent both shades equal the rows and navy steps in.
    const struct {
        TColor Panel, Rows;
        int Percent;
        TColor Expected;
    } cases[] = {
        {0x00800000, clWhite, 30, ShadeColor(0x00800000, 30)}, // a dark panel: lightened as it is
        {clWhite, clWhite, 30, ShadeColor(clWhite, -30)},      // a white panel over white rows
        {0x02F7D2C0, clWhite, 30, ShadeColor(0x02F7D2C0, -30)}, // the pale blue of the first start
        {0x02F7D2C0, 0x00404040, 30, ShadeColor(0x02F7D2C0, 30)}, // dark rows: the lighter shade shows
        {0x00808080, 0x00808080, 0, clNavy},                    // no shade tells them apart
    };
    for (const auto& c : cases) {
        const TColor got = ListCursorShade(c.Panel, c.Percent, c.Rows);
        EXPECT_EQ(got, c.Expected) << std::hex << c.Panel << " over " << c.Rows;
    }
    // Pins one shade as a number: 70 percent of 255 is 178.5, rounded to 179.
    EXPECT_EQ(ShadeColor(clWhite, -30), RGB(179, 179, 179));
}

TEST_F(TkdBrowTest, ClickOnARowAsksForADragUnlessRightOrNoDrag) {
    AddNumbered(10);
    Open();
    Brow->FirstPage();
    Show();
    // The list is static so that the lambda can reach it without a capture.
    static std::vector<TControl*> started;
    DragStartHook = [](TControl& source) { started.push_back(&source); };
    QWidget* grid = Brow->Grid.Handle();
    // Qt treats a pull as a drag only once the mouse has moved by the start distance, so one pixel
    // more on both axes is surely enough.
    const int far = QApplication::startDragDistance() + 1;
    auto pressAndPull = [&](Qt::MouseButton button, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        const QPoint to = at + QPoint(far, far);
        // A move event has no button of its own; the pressed one is passed as the held state,
        // without which it would not count as a pull.
        QMouseEvent move(QEvent::MouseMove, to, grid->mapToGlobal(to), Qt::NoButton, button, Qt::NoModifier);
        QApplication::sendEvent(grid, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, grid->mapToGlobal(to), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(grid, &release);
    };
    const TRect row = Brow->Grid.CellRect(0, 2);
    const TRect title = Brow->Grid.CellRect(0, 0);
    struct Case {
        Qt::MouseButton button;
        bool noDrag;
        bool onTitle;
        bool drags;
    };
    const Case cases[] = {
        {Qt::LeftButton, false, false, true},   {Qt::MiddleButton, false, false, true},
        {Qt::RightButton, false, false, false}, {Qt::LeftButton, true, false, false},
        {Qt::MiddleButton, true, false, false}, {Qt::LeftButton, false, true, false},
    };
    for (const Case& c : cases) {
        started.clear();
        Brow->NoDrag = c.noDrag;
        const TRect& cell = c.onTitle ? title : row;
        pressAndPull(c.button, QPoint(cell.Left + 2, cell.Top + 2));
        EXPECT_EQ(started, c.drags ? std::vector<TControl*>{&Brow->Grid} : std::vector<TControl*>{})
            << "button " << c.button << " NoDrag " << c.noDrag << " title " << c.onTitle;
    }
    EXPECT_EQ(Brow->GetCurrentKey(), NumberedCall(2)) << "the row was still selected";
    // The hook is a global and would otherwise stay set for the tests that follow.
    DragStartHook = nullptr;
}

// The owner closed the list's file and let the list stay (hidden, as the main window's logbook
// list): neither the freed file nor the next file opened, which may take the freed memory, is read
// again, whatever reaches the list; opened anew, the list shows the new file.
TEST_F(TkdBrowTest, FileClosedUnderTheListIsNeverReadAgain) {
    AddNumbered(30);
    Open();
    Brow->FirstPage();
    Show();
    File->Destroy();
    delete File;
    // The new file takes the place of the old one in File, so the base fixture's teardown meets a
    // valid object. Its keys must be defined again with the same lengths, 12 and 5.
    File = TDbFile::ConstructInDataDir("BROWTEST", "BROWTEST", 0, 0, 0, 1, sizeof(TBrowTestRec), 2, &Rec,
                                       sizeof(TBrowTestRec), BrowTestKeys, 32);
    ASSERT_NE(File, nullptr);
    File->DefineKey(1, 12, false);
    File->DefineKey(2, 5, false);
    // Counts the rows built from now on. As long as it stays 0, the panel has not filled a row
    // from either file.
    int rowsBuilt = 0;
    Brow->OnBuildRow = [&](RowRec& RR) {
        ++rowsBuilt;
        RR.Strings[0] = BrowTestCall(Rec) + ";" + std::to_string(Rec.Number);
    };

    EXPECT_FALSE(Brow->IsActive());
    // The changing height alters how many rows fit, which for an open list would mean reading
    // records to fill them.
    for (int height : {150, 400, 300})
        Brow->SetBounds(0, 0, 500, height);
    Brow->Refresh();
    Brow->FirstPage();
    Brow->LastPage();
    Brow->GotoKey(NumberedCall(5), 0);
    Brow->NextRow();
    Brow->ScrollToPosition(10);
    Brow->UpdateVScrollBar();
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_End, Qt::Key_Home})
        Press(Brow->Grid, key);
    Brow->SortCombo.SetItemIndex(1);
    Brow->SortListChange();
    // A panel without its file reports status 5 instead of the 0 of a successful read.
    EXPECT_EQ(Brow->FetchCurrent(), 5);
    EXPECT_EQ(Brow->GetCurrentRef(), 0);
    EXPECT_EQ(rowsBuilt, 0);
    EXPECT_TRUE(Ends.empty()) << "the program would have ended";

    Open();
    Brow->FirstPage();
    EXPECT_TRUE(Brow->IsActive());
    EXPECT_EQ(Cell(0, 1), NumberedCall(1));
    EXPECT_GT(rowsBuilt, 0);
}

TEST(TkdBrowScreen, CharWidthIsOneLessOnAScreen640Wide) {
    struct Case {
        int width, height, less;
    };
    const Case cases[] = {{640, 480, 1}, {800, 600, 0}, {1024, 768, 0}};
    for (const Case& c : cases) {
        // The size is set before the panel is created, so that its character width is worked out
        // for this screen.
        SetScreenSize(c.width, c.height);
        TForm form;
        TkdBrow brow(&form);
        const int x = brow.Grid.Canvas().TextWidth("X");
        EXPECT_EQ(brow.CharWidth, x - c.less) << c.width;
        // Titles without an owner width are sized by it, measured in the grid's bold font.
        brow.Grid.Font().SetSize(14);
        TCanvas& canvas = brow.Grid.Canvas();
        canvas.Font.Assign(brow.Grid.Font());
        canvas.Font.SetStyle(fsBold);
        const int bold = canvas.TextWidth("X");
        std::array<uint8_t, 50> none{};
        brow.SetHeaderFooter("Call;Name;Ort", "", none, none);
        // The width is the title's length plus one, times the character width: "Call" has 4
        // letters, so 5 times the bold X, each one pixel less on the 640 screen.
        EXPECT_EQ(brow.Grid.ColWidths(0), 5 * (bold - c.less)) << c.width;
    }
    SetScreenSize(0, 0);
}

} // namespace
