#include "engine/opdate.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/menus.h"
#include "shell/hauptwin.h"
#include "tests/shell/shell_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct TEntryCall {
    uint8_t Kind;
    bool UpdateMode;
    bool ChangeWindow;
    std::string Call; // of the QSO in the record buffer
    TCursor Pointer;  // the screen pointer while the window would be built
};
std::vector<TEntryCall>* EntryCalls = nullptr;

class TLogbookListTest : public TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            CurrentLogbookNumber = AddProject("Funklog", "LB300001.DAT");
            ASSERT_TRUE(OpenLogbookQsoFile());
            const char* calls[] = {"DL1AAA", "DL2BBB", "DL3CCC"};
            for (int i = 0; i < 3; ++i) {
                ClearQsoRecord(1, 1);
                SetQsoField(1, 2, 1, calls[i]);
                SetQsoField(1, 1, 1, "0" + std::to_string(i + 1) + ".02.2024");
                SetQsoField(1, 44, 1, "10:00:00");
                SetQsoField(1, 12, 1, "y");
                AddQso(1, 1);
                ASSERT_EQ(DbShellStatus, 0);
            }
            CloseLogbookQsoFile();
            if (SecondLogbook) AddProject("Zweitlog", "LB300002.DAT");
            CloseProjectFile();
            StoreCurrentNumber(CurrentLogbookNumber);
        });
        EntryCalls = &Calls;
        TqvHauptWin::QsoEntryHook = [](TqvHauptWin&, uint8_t kind, bool update, bool change) {
            std::string call;
            GetQsoField(1, 2, 1, call);
            EntryCalls->push_back({kind, update, change, call, ScreenCursor()});
        };
        Window = std::make_unique<TqvHauptWin>();
        // After the start, which loads the settings.
        FlagsInLogListOption = false;
    }
    void TearDown() override {
        Window.reset();
        TqvHauptWin::QsoEntryHook = nullptr;
        EntryCalls = nullptr;
        FlagsInLogListOption = true;
        TShellTest::TearDown();
    }
    void Key(uint16_t key, TShiftState shift = 0) { Window->FormKeyDown(Window.get(), key, shift); }
    // A field of the list's current QSO, as stored.
    std::string CurrentField(int field) {
        EXPECT_TRUE(Window->BrowLogbuch->ReadCurrent());
        std::string value;
        GetQsoField(1, static_cast<TQsoFieldNo>(field), 1, value);
        return value;
    }

    std::unique_ptr<TqvHauptWin> Window;
    std::vector<TEntryCall> Calls;
    bool SecondLogbook = false;
};

TEST_F(TLogbookListTest, OpensOnTheLogbookAndEscClosesItAfterAsking) {
    Window->MenueLogOeffnenClick(Window.get());
    EXPECT_TRUE(Window->panelLogbuch.Visible());
    EXPECT_FALSE(Window->lCallmitte1.Visible());
    EXPECT_EQ(Window->lLogbucheintraege.Caption(), "3");
    EXPECT_NE(Window->lLogbuchCaption.Caption().find("Funklog"), std::string::npos);
    EXPECT_TRUE(Window->btnSetQSLsJ.Visible());
    EXPECT_FALSE(Window->btnLogbuchEingang.Visible());
    EXPECT_EQ(CurrentField(2), "DL3CCC"); // the list opens at its newest QSO

    // A menu key does nothing while the list is shown.
    TLabel* current = Window->CurrentMenuLabel;
    Key(VK_DOWN);
    EXPECT_EQ(Window->CurrentMenuLabel, current);

    Responder.AnswerButton("OK");
    Window->btnLogbuchDruckClick(nullptr);
    Responder.AnswerButton("&Nein");
    Key(VK_ESCAPE);
    EXPECT_TRUE(Window->panelLogbuch.Visible());
    Responder.AnswerButton("&Ja");
    Key(VK_ESCAPE);
    EXPECT_FALSE(Window->panelLogbuch.Visible());
    EXPECT_TRUE(Window->lCallmitte1.Visible());
    EXPECT_EQ(QsoFileHandle(1, 1), nullptr);
    ASSERT_EQ(Responder.Texts().size(), 3u);
    EXPECT_EQ(Responder.Texts()[0], "Nutzen Sie bitte zum Drucken der QSO das LogCheck-Modul.");
    EXPECT_EQ(Responder.Texts()[1], "Liste schlie\xDF"
                                    "en?");
}

TEST_F(TLogbookListTest, QslReceiptViewTogglesOnEnterAndAltJMarksTheSameQso) {
    Window->menueLogEingangClick(Window.get());
    EXPECT_TRUE(Window->btnLogbuchEingang.Visible());
    EXPECT_TRUE(Window->btnLogbuchLoeschen.Visible());
    EXPECT_FALSE(Window->btnSetQSLsJ.Visible());
    const std::string call = CurrentField(2);
    // The pop-up menu follows the buttons of the view.
    ASSERT_EQ(PopupMenuOf(Window->BrowLogbuch->Grid), &Window->PopupLogbuch);
    EXPECT_TRUE(Window->PopupLogbuch.Find("QSL-Eingang")->Visible);
    EXPECT_FALSE(Window->PopupLogbuch.Find("QSL sent = J")->Visible);
    Responder.AnswerButton("&Nein");
    Window->PopupLogbuch.Find("L\xF6schen")->Click();
    EXPECT_EQ(Responder.Texts().back(), "QSO " + call + " l\xF6schen?");

    Responder.AnswerButton("&Ja");
    Key(VK_RETURN);
    EXPECT_EQ(Responder.Texts().back(), "QSLr auf \"N\" setzen?");
    EXPECT_EQ(CurrentField(2), call);
    EXPECT_EQ(CurrentField(12), "N");
    // "N" turns into "J" without a question.
    Key(VK_RETURN);
    EXPECT_EQ(CurrentField(12), "J");
    EXPECT_EQ(Responder.Shown().size(), 2u);

    // The hidden QSL-sent buttons still answer their keys in this view.
    Key('J', ssAlt);
    EXPECT_EQ(CurrentField(13), "J");
    Key('S', ssAlt);
    EXPECT_EQ(CurrentField(13), "S");
    // Behind the start page the list is kept bound, but its QSO is not touched.
    Window->ShowStartPage();
    Key('J', ssAlt);
    Window->menueLogEingangClick(Window.get());
    EXPECT_EQ(CurrentField(13), "S");
}

TEST_F(TLogbookListTest, DeletingAsksForTheCallAndAlwaysRefreshesTheCount) {
    Window->MenueLogOeffnenClick(Window.get());
    Window->lLogbucheintraege.SetCaption("?");
    Responder.AnswerButton("&Nein");
    Window->btnLogbuchLoeschenClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "QSO DL3CCC l\xF6schen?");
    EXPECT_EQ(Window->lLogbucheintraege.Caption(), "3");

    Window->BrowLogbuch->PrevRow();
    Responder.AnswerButton("&Ja");
    Window->btnLogbuchLoeschenClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "QSO DL2BBB l\xF6schen?");
    EXPECT_EQ(Window->lLogbucheintraege.Caption(), "2");
    EXPECT_EQ(QsoCount(1, 1), 2);
    const int32_t stored = CurrentProject->Logbook.QsoCount;
    EXPECT_EQ(stored, 2);
    // The list stands on the QSO that followed.
    EXPECT_EQ(CurrentField(2), "DL3CCC");

    // The last QSO has none after it; the count still follows the delete.
    Responder.AnswerButton("&Ja");
    Window->btnLogbuchLoeschenClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "QSO DL3CCC l\xF6schen?");
    EXPECT_EQ(QsoCount(1, 1), 1);
    EXPECT_EQ(Window->lLogbucheintraege.Caption(), "1");
}

TEST_F(TLogbookListTest, EntryWindowFromTheMenuAndForAChangeFromTheList) {
    // "    QSO && QSL" is the current entry at start: Enter runs it.
    ASSERT_EQ(Window->CurrentMenuLabel, &Window->menueQSOEingabe);
    Key(VK_RETURN);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Kind, 1);
    EXPECT_FALSE(Calls[0].UpdateMode);
    EXPECT_FALSE(Calls[0].ChangeWindow);
    EXPECT_EQ(Calls[0].Pointer, crAppStart);
    EXPECT_EQ(ScreenCursor(), crDefault);

    Window->menueLogEingangClick(Window.get());
    Key(VK_F4);
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[1].Kind, 2);
    EXPECT_TRUE(Calls[1].UpdateMode);
    EXPECT_TRUE(Calls[1].ChangeWindow);
    EXPECT_EQ(Calls[1].Call, "DL3CCC");
    EXPECT_EQ(ScreenCursor(), crDefault);
    // The list stands on the changed QSO again.
    EXPECT_EQ(CurrentField(2), "DL3CCC");
}

TEST_F(TLogbookListTest, ReturningToTheStartPageKeepsTheColumnWidths) {
    Window->MenueLogOeffnenClick(Window.get());
    TStringGrid& grid = Window->BrowLogbuch->Grid;
    ASSERT_GE(grid.ColCount(), 3);
    grid.SetColWidths(0, 77);
    grid.SetColWidths(1, 55);
    Window->ShowStartPage();
    EXPECT_FALSE(Window->panelLogbuch.Visible());
    // Without the flag column the widths start at the second word.
    ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
    EXPECT_EQ(CurrentProject->Logbook.LogColumnWidths[1], 77);
    EXPECT_EQ(CurrentProject->Logbook.LogColumnWidths[2], 55);

    Window->menueLogEingangClick(Window.get());
    Window->BrowLogbuch->Grid.SetColWidths(0, 66);
    Window->ShowStartPage();
    ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
    EXPECT_EQ(CurrentProject->Logbook.QslInboxColumnWidths[0], 66);
}

} // namespace

namespace {

TEST_F(TLogbookListTest, BothListsKeepTheirBarsInsideWhenTheWindowChangesSize) {
    Window->MenueLogOeffnenClick(Window.get());
    for (auto size : {std::pair{1200, 900}, std::pair{800, 560}}) {
        Window->SetClientSize(size.first, size.second);
        Window->FormResize(Window.get());
        struct TCase {
            TPanel& Panel;
            TkdBrow& Brow;
            TPanel& Bar;
        };
        for (const TCase& c :
             {TCase{Window->panelLogbuch, *Window->BrowLogbuch, Window->panelLogbuchUnten},
              TCase{Window->panelProject, *Window->BrowProject, Window->panelProjectUnten}}) {
            EXPECT_EQ(c.Panel.Left() + c.Panel.Width(), Window->ClientWidth() - 15);
            EXPECT_EQ(c.Bar.Top() + c.Bar.Height(), c.Panel.Height()) << c.Panel.Name();
            EXPECT_EQ(c.Bar.Width(), c.Panel.Width()) << c.Panel.Name();
            EXPECT_EQ(c.Brow.Top() + c.Brow.Height(), c.Bar.Top()) << c.Panel.Name();
            EXPECT_EQ(c.Brow.Width(), c.Panel.Width()) << c.Panel.Name();
        }
        // The lower buttons end at the bar's right edge.
        EXPECT_EQ(Window->btnLogbuchHilfe.Left() + Window->btnLogbuchHilfe.Width(),
                  Window->panelLogbuchUnten.Width() - 4);
    }
}

} // namespace

namespace {

// The flag column draws the small flag of the number in the cell, from QVFK; a number without a
// record leaves the cell in the grid's colour.
TEST_F(TLogbookListTest, FlagColumnShowsTheSmallFlagOfItsNumber) {
    Window.reset();
    Prepare([&] {
        QImage flag(12, 8, QImage::Format_RGB32);
        flag.fill(QColor(255, 0, 0));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(flag.save(&buffer, "BMP"));
        ASSERT_TRUE(OpenSmallFlagFile());
        SmallFlagFile->ClearRecord();
        const int32_t length = static_cast<int32_t>(bytes.size());
        const int32_t number = 1;
        std::memcpy(SmallFlagBuffer + 4, &number, 4);
        std::memcpy(SmallFlagBuffer + 8, &length, 4);
        std::memcpy(SmallFlagBuffer + 24, bytes.constData(), bytes.size());
        SmallFlagFile->SetVarRecLength(static_cast<uint16_t>(std::max<int32_t>(1624, 24 + length)));
        SmallFlagFile->AddRecord();
        EXPECT_EQ(DbShellStatus, 0);
        CloseSmallFlagFile();
    });
    Window = std::make_unique<TqvHauptWin>();
    FlagsInLogListOption = true;
    Window->MenueLogOeffnenClick(Window.get());
    TStringGrid& grid = Window->BrowLogbuch->Grid;
    grid.SetColWidths(0, 30);
    grid.SetCells(0, 1, "1");
    grid.SetCells(0, 2, "5");
    grid.SetRow(3);
    const QImage shot = grid.Handle()->grab().toImage();
    const TRect first = grid.CellRect(0, 1);
    const TRect second = grid.CellRect(0, 2);
    EXPECT_EQ(shot.pixelColor(first.Left + 6, first.Top + 4), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(second.Left + 6, second.Top + 4), ColorToQColor(grid.Color()));
}

} // namespace

namespace {

TEST_F(TLogbookListTest, QuickSearchCompletesADateOnlyOnTheDateKey) {
    Window->MenueLogOeffnenClick(Window.get());
    TkdBrow& brow = *Window->BrowLogbuch;
    int year = 0, month = 0, day = 0, weekday = 0;
    TodayDMYW(year, month, day, weekday);
    brow.SetKeyNr(6);
    brow.SearchEdit.SetText("0105");
    EXPECT_EQ(Window->BrowLogbuchSuchFeld2KeyStr(),
              DayNumberKey(ParseDayNumber("dd.mm.yyyy", "01.05." + std::to_string(year))));
    brow.SetKeyNr(2);
    brow.SearchEdit.SetText("dl1\xE4");
    EXPECT_EQ(Window->BrowLogbuchSuchFeld2KeyStr(), "DL1\xC4");
}

} // namespace

namespace {

// The blank closing entries do nothing, and the windows that open over a list (still missing here)
// do not take the list away; the other commands return to the start page first.
TEST_F(TLogbookListTest, BlankEntriesAndWindowsOverTheListLeaveItShown) {
    Window->MenueLogOeffnenClick(Window.get());
    for (TLabel* entry :
         {&Window->Label10, &Window->menueExtrasLeer, &Window->menueHilfeleer, &Window->menueExtrasOptionen, &Window->MenueExtraLocator, &Window->MenueLabelStatWin}) {
        // The settings dialog opens over the list.
        if (entry == &Window->menueExtrasOptionen) Responder.AnswerModal(mrCancel);
        entry->Click();
        EXPECT_TRUE(Window->panelLogbuch.Visible()) << entry->Name();
    }
    // The data editor opens modally from the start page.
    Responder.AnswerModal(mrCancel);
    Window->menueExtrasDateneditoren.Click();
    EXPECT_FALSE(Window->panelLogbuch.Visible());
    EXPECT_TRUE(Window->lCallmitte1.Visible());
}

} // namespace

namespace {

// The repair window opens only after the list has let go of the logbook; afterwards the start page
// shows alone.
TEST_F(TLogbookListTest, RepairClosesTheOpenListFirst) {
    Window->MenueLogOeffnenClick(Window.get());
    ASSERT_NE(QsoFileHandle(1, 1), nullptr);
    bool listClosed = false;
    Responder.AnswerModal(mrCancel, [&] { listClosed = QsoFileHandle(1, 1) == nullptr; });
    Window->MenueExtrasReparatur.Click();
    EXPECT_TRUE(listClosed);
    EXPECT_FALSE(Window->panelLogbuch.Visible());
    EXPECT_TRUE(Window->lCallmitte1.Visible());
    // The list opens again as usual.
    Window->MenueLogOeffnenClick(Window.get());
    EXPECT_TRUE(Window->panelLogbuch.Visible());
    EXPECT_EQ(Window->lLogbucheintraege.Caption(), "3");
}

// "  Logbuch kopieren" with the current logbook the only one: said so, and nothing is asked.
TEST_F(TLogbookListTest, CopyingWithoutAnotherLogbookSaysSo) {
    static int copies = 0;
    copies = 0;
    TqvHauptWin::LogbookCopyHook = [](TqvHauptWin&, int32_t) { ++copies; };
    Responder.AnswerButton("OK");
    Window->MenueLogKopieren.Click();
    ASSERT_EQ(Responder.Shown().size(), 1u);
    EXPECT_EQ(Responder.Shown()[0].Kind, "message");
    EXPECT_EQ(Responder.Shown()[0].Text, "Es gibt kein anderes Logbuch, aus dem QSOs in das aktuelle Logbuch "
                                         "kopiert werden k\xF6nnten.");
    EXPECT_EQ(copies, 0);
    TqvHauptWin::LogbookCopyHook = nullptr;
}

class TTwoLogbooksListTest : public TLogbookListTest {
protected:
    TTwoLogbooksListTest() { SecondLogbook = true; }
};

// "  Logbuch kopieren" asks for the other logbook; cancelled, or closed without a choice, nothing
// is copied and the start page stays as it is.
TEST_F(TTwoLogbooksListTest, CopyingWithoutAChosenLogbookDoesNothing) {
    static int copies = 0;
    copies = 0;
    TqvHauptWin::LogbookCopyHook = [](TqvHauptWin&, int32_t) { ++copies; };
    Window->MenueLogOeffnenClick(Window.get());
    Responder.AnswerModal(mrCancel);
    Window->MenueLogKopieren.Click();
    EXPECT_FALSE(Window->panelLogbuch.Visible());
    Responder.AnswerModal(mrOk);
    Window->MenueLogKopieren.Click();
    ASSERT_EQ(Responder.Shown().size(), 2u);
    EXPECT_EQ(Responder.Shown()[0].Kind, "modal");
    EXPECT_EQ(Responder.Shown()[0].Caption, "TLogbuchwahl2");
    EXPECT_EQ(copies, 0);
    TqvHauptWin::LogbookCopyHook = nullptr;
}

} // namespace

namespace {

// The QSO entry window makes the logbook view the list kind while the QSL receipt view is still
// bound behind the start page; letting go of that view later keeps the logbook view's layout.
TEST_F(TLogbookListTest, ReopeningAfterTheEntryWindowKeepsTheLogbookLayout) {
    Window->MenueLogOeffnenClick(Window.get());
    Window->ShowStartPage();
    const TLogbookDefinition before = CurrentProject->Logbook;

    Window->menueLogEingangClick(Window.get());
    TStringGrid& grid = Window->BrowLogbuch->Grid;
    for (int c = 0; c < grid.ColCount(); ++c)
        grid.SetColWidths(c, 66 + c);
    Window->menueQSOEingabeClick(Window.get());
    ASSERT_EQ(Calls.size(), 1u);
    Window->MenueLogOeffnenClick(Window.get());

    ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
    const TLogbookDefinition& after = CurrentProject->Logbook;
    EXPECT_EQ(int{after.LogSort}, int{before.LogSort});
    EXPECT_EQ(std::memcmp(after.LogColumnWidths, before.LogColumnWidths, sizeof before.LogColumnWidths), 0);
    const int qslWidth = after.QslInboxColumnWidths[0];
    EXPECT_EQ(qslWidth, 66);
}

} // namespace
