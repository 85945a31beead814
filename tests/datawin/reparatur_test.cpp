/*
 * Drives the repair window through button clicks and hand-made mouse events, then reads back
 * captions, font styles, visibility and geometry. Layout, own call, screen size and the hooks are
 * globals, so a test sets them before it builds a window, and they must be put back afterwards.
 * Most checks run on a window that is never shown; two tests go through OpenRepairWindow to see
 * how it and the main window change places. The small dialogs for logbook and project are checked
 * for layout and centring.
 */
#include "datawin/reparatur.h"

#include "datawin/logbuchwahl.h"
#include "datawin/projecteingabe.h"
#include "platform/vcl/screen.h"
#include "tests/datawin/datawin_fixture.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <string>
#include <utility>

namespace {

class TReparaturTest : public TDataWinTest {
protected:
    void TearDown() override {
        // A failed ASSERT leaves a test in the middle of its layout loop, so the globals are reset
        // here and not at the end of each test.
        ColouredLayoutOption = true;
        OwnCall.clear();
        TDataWinTest::TearDown();
    }
};

TEST_F(TReparaturTest, GroupCommandsShowTheirStateInBothLayouts) {
    OwnCall = "DL1QV";
    // Opening leaves an empty file behind for the repair to work on; it is closed again before the
    // window touches it.
    ASSERT_TRUE(OpenCallNoteFile());
    EXPECT_EQ(CallNoteFile->RecordCount(), 0);
    CloseCallNoteFile();
    for (const bool coloured : {true, false}) {
        // Set before the window is built, and each pass builds a new one.
        ColouredLayoutOption = coloured;
        TReparatur window;
        EXPECT_EQ(window.lCall.Caption(), "DL1QV");
        EXPECT_EQ(window.panelAuswahlQv3.Visible(), coloured);
        EXPECT_EQ(window.panelauswahl.Visible(), !coloured);
        // Both sets of controls exist whichever layout is visible, and their wording differs by
        // one space before the 1.
        EXPECT_EQ(window.ColouredLabels[6]->Caption(), "DOK, Gebiete1");
        EXPECT_EQ(window.ClassicButtons[6]->Caption(), "DOK, Gebiete 1");
        // The call notes: reorganised and rebuilt through the window.
        if (coloured)
            window.ColouredButtons[3]->Click();
        else
            window.ClassicButtons[3]->Click();
        // Both layouts receive the state whichever button was clicked. Group 4 staying empty shows
        // that only group 3 ran.
        EXPECT_EQ(window.ColouredStates[3]->Caption(), "Reparatur beendet");
        EXPECT_EQ(window.ClassicStates[3]->Caption(), "Reparatur beendet");
        EXPECT_EQ(window.ClassicStates[4]->Caption(), "");
        EXPECT_TRUE(Exists("QVCNOTE.DAT"));
    }
}

TEST_F(TReparaturTest, IndexRebuildsReportInTheWindowWhileItExists) {
    ASSERT_TRUE(OpenCallListFile());
    EXPECT_EQ(CallListFile->RecordCount(), 0);
    CloseCallListFile();
    // With the index gone, the rebuild has to make it anew. The ASSERT also stops the test if no
    // index of this name was there.
    ASSERT_EQ(unlink(Dir.File("QV3CBUCH.IX").c_str()), 0);
    {
        TReparatur window;
        // The hook itself is checked before it is called, as calling an empty one would end the
        // test run.
        ASSERT_NE(GetProgressBar, nullptr);
        EXPECT_NE(GetProgressBar(), nullptr);
        // Clicking a group's label starts its repair just as its button does.
        window.ColouredLabels[2]->Click();
        EXPECT_EQ(window.ColouredStates[2]->Caption(), "Reparatur beendet");
        EXPECT_FALSE(window.eFortschritt.Visible()) << "hidden again after the rebuild";
    }
    // Once the window is destroyed, the hook may be cleared or may return null; the order of the
    // two tests avoids calling an empty hook.
    EXPECT_TRUE(GetProgressBar == nullptr || GetProgressBar() == nullptr);
}

TEST_F(TReparaturTest, TheWholeRepairEndsWithItsInformation) {
    AutobackupOption = false;
    TReparatur window;
    // The answer has to be ready before the click, because the closing message comes up while
    // Click is still running.
    Responder.AnswerButton("OK");
    // Groups use the indexes 0 to RepairGroupCount - 1; the button one past them repairs them all.
    window.ColouredButtons[RepairGroupCount]->Click();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Reparatur der Dateien beendet"});
    for (int i = 0; i < RepairGroupCount; ++i)
        EXPECT_EQ(window.ClassicStates[static_cast<size_t>(i)]->Caption(), "Reparatur beendet") << i;
}

} // namespace

namespace {

TEST_F(TReparaturTest, TheMainWindowIsHiddenMeanwhileAndTakesTheRepairWindowsPlace) {
    TForm main;
    main.SetBounds(40, 30, 900, 650);
    main.Show();
    // Static, so that the lambda can reach it without a capture. The initialiser runs only once,
    // hence the separate assignment.
    static TForm* mainWindow = nullptr;
    mainWindow = &main;
    Responder.AnswerModal(mrOk, [] { EXPECT_FALSE(mainWindow->Visible()); });
    OpenRepairWindow(main);
    EXPECT_TRUE(main.Visible());
    EXPECT_EQ(main.Width(), 900);
    EXPECT_EQ(main.Height(), 650);
    ASSERT_EQ(Responder.Shown().size(), 1u);
    EXPECT_EQ(Responder.Shown()[0].Caption, "TReparatur");
    main.Hide();
}

} // namespace

namespace {

void MouseEnter(const TControl& control) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), control.Handle()->mapToGlobal(QPointF(2, 2)));
    // sendEvent delivers directly and returns when the handlers are done, so the effect can be
    // checked at once and the event may live on the stack.
    QApplication::sendEvent(control.Handle(), &event);
}

void MouseLeave(const TControl& control) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(control.Handle(), &event);
}

bool BoldUnderlined(const TLabel& label) {
    // An exact comparison: bold alone, or a further style added, does not count as marked.
    return label.Font().Style() == (fsBold | fsUnderline);
}

TEST_F(TReparaturTest, HoveringAGroupMarksItsLabelAlone) {
    TReparatur window;
    auto& labels = window.ColouredLabels;
    MouseEnter(*window.ColouredButtons[2]);
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(BoldUnderlined(*labels[i]), i == 2) << i;
    // No leave event is sent for button 2 first, so entering the next label must itself clear the
    // old mark.
    MouseEnter(*labels[RepairGroupCount]);
    EXPECT_FALSE(BoldUnderlined(*labels[2])) << "the others are reset";
    EXPECT_TRUE(BoldUnderlined(*labels[RepairGroupCount]));
    MouseLeave(*labels[RepairGroupCount]);
    for (const auto& label : labels)
        EXPECT_EQ(label->Font().Style(), 0u);
}

TEST_F(TReparaturTest, TheBackLabelTurnsOpaqueAndMenuLabelsTransparentAgain) {
    TReparatur window;
    // Three labels on the same panel, with tag 200, tag 150 and no tag set: only the first may be
    // made transparent.
    TLabel menu200(&window.panelLogCheckTitel);
    TLabel menu150(&window.panelLogCheckTitel);
    TLabel plain(&window.panelLogCheckTitel);
    menu200.SetTag(200);
    menu150.SetTag(150);
    EXPECT_TRUE(window.MenueBeenden.Transparent());
    MouseEnter(window.MenueBeenden);
    EXPECT_FALSE(window.MenueBeenden.Transparent());
    EXPECT_TRUE(menu200.Transparent());
    EXPECT_FALSE(menu150.Transparent());
    EXPECT_FALSE(plain.Transparent());
    MouseLeave(window.MenueBeenden);
    EXPECT_TRUE(window.MenueBeenden.Transparent());

    window.MenueBeenden.SetTag(98);
    // Made opaque again, so that the next enter has something to change.
    menu200.SetTransparent(false);
    MouseEnter(window.MenueBeenden);
    EXPECT_TRUE(window.MenueBeenden.Transparent()) << "Tag 98 keeps it transparent";
    EXPECT_TRUE(menu200.Transparent());
}

TEST_F(TReparaturTest, TheMakersLabelIsUnderlinedUntilTheMouseIsOverThePicture) {
    TReparatur window;
    MouseEnter(window.lHersteller);
    EXPECT_EQ(window.lHersteller.Font().Style(), fsUnderline);
    // The label gets no leave event here; entering the picture alone must remove the underline.
    // The leave is tried separately below.
    MouseEnter(window.panelBild);
    EXPECT_EQ(window.lHersteller.Font().Style(), 0u);
    MouseEnter(window.lHersteller);
    MouseLeave(window.lHersteller);
    EXPECT_EQ(window.lHersteller.Font().Style(), 0u);
}

TEST_F(TReparaturTest, TheButtonsKeepToTheRightEdgeOfTheirPanel) {
    TReparatur window;
    // Shrinking and then growing shows that positions follow from the current width and do not add
    // up over several resizes.
    for (const int width : {600, 420, 910}) {
        window.panelSchalter.SetWidth(width);
        EXPECT_EQ(window.Bevel1.Width(), width);
        EXPECT_EQ(window.Bevel2.Width(), width);
        EXPECT_EQ(window.btnHilfe2.Left() + window.btnHilfe2.Width(), width);
        EXPECT_EQ(window.btnSchliessen2.Left() + window.btnSchliessen2.Width() + 10, window.btnHilfe2.Left());
    }
}

TEST_F(TReparaturTest, TheContentStaysBesideTheStripAndIsCentredInAWideWindow) {
    // The program's menu colours widen the picture strip.
    ApplyMenuFormColoursHook = [](TForm&, TControl& picture, TLabel&) { picture.SetWidth(170); };
    for (const bool coloured : {true, false}) {
        ColouredLayoutOption = coloured;
        TReparatur window;
        const TPanel& commands = coloured ? window.panelAuswahlQv3 : window.panelauswahl;
        const int strip = 170;
        for (const auto& [w, h] : {std::pair{780, 560}, std::pair{1400, 1000}, std::pair{900, 650}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (coloured ? " coloured" : " classic"));
            window.SetClientSize(w, h);
            EXPECT_EQ(window.panelBild.Width(), strip);
            EXPECT_EQ(window.lText1.Left(), commands.Left()) << "the explanation heads the commands";
            // At 1400 wide, the commands sit in the middle of the 1230 pixels beside the strip; at
            // 780, they start at 174.
            EXPECT_EQ(commands.Left(), w > 800 ? strip + (w - strip - commands.Width()) / 2 : strip + 4);
            EXPECT_LE(commands.Left() + commands.Width(), w);
            // Of the three heights, only 560 gets the compact positions; 650 and 1000 share the
            // roomy ones.
            EXPECT_EQ(window.lText1.Top(), h <= 600 ? 90 : 120);
            EXPECT_EQ(window.lText4.Top(), h <= 600 ? 135 : 174);
            EXPECT_EQ(commands.Top(), h <= 600 ? 150 : 240);
            EXPECT_EQ(window.panelLogCheckTitel.Left(), strip);
            EXPECT_EQ(window.panelLogCheckTitel.Width(), w - strip);
            EXPECT_EQ(window.panelStatus.Left() + window.panelStatus.Width(), w);
            EXPECT_EQ(window.panelStatus.Top() + window.panelStatus.Height(), h);
            EXPECT_LE(commands.Top() + commands.Height(), window.panelStatus.Top());
            EXPECT_LE(window.panelBild.Height(), window.lHersteller.Top());
        }
    }
    // TearDown does not clear this hook. Only EXPECTs stand above, so a failed check still gets
    // here.
    ApplyMenuFormColoursHook = nullptr;
}

// Shown when it and every panel around it up to the window are visible.
bool ShownIn(const TControl& control, const TForm& form) {
    // Stops before the form itself, whose own visibility is not asked: the dialogs tested below
    // are never shown.
    for (const TControl* c = &control; c != nullptr && c != &form; c = c->Parent())
        if (!c->Visible()) return false;
    return true;
}

TEST_F(TReparaturTest, TheSmallDialogsShowTheirWholeContentsInBothLayouts) {
    for (const bool coloured : {true, false}) {
        ColouredLayoutOption = coloured;
        SCOPED_TRACE(coloured ? "coloured" : "classic");
        TLogbuchwahl choice;
        TProjectEingabe entry;
        for (const TForm* form : {static_cast<const TForm*>(&choice), static_cast<const TForm*>(&entry)}) {
            SCOPED_TRACE(form->Caption());
            const TControl* band = form->FindComponent("panelCaption1");
            const TControl* general = form->FindComponent("panelAllgemein");
            const TControl* buttons = form->FindComponent("panelButtons");
            // An ASSERT, because the pointers are dereferenced right after it.
            ASSERT_TRUE(band != nullptr && general != nullptr && buttons != nullptr);
            EXPECT_EQ(ShownIn(*band, *form), coloured) << "the classic layout has no caption band";
            if (ShownIn(*band, *form)) {
                EXPECT_LE(band->Top() + band->Height(), general->Top());
            }
            EXPECT_LE(general->Top() + general->Height(), buttons->Top());
            EXPECT_EQ(form->ClientHeight(), buttons->Top() + buttons->Height());
        }
        TLogbuchwahl2 copy;
        EXPECT_GE(copy.ClientHeight(), copy.BitBtn1.Top() + copy.BitBtn1.Height() + 8)
            << "room below the buttons";
        // sizeHint is the width Qt wants for the whole text.
        EXPECT_GE(copy.Label1.Width(), copy.Label1.Handle()->sizeHint().width()) << "the question is not cut";
        EXPECT_GE(copy.ClientWidth(), copy.Label1.Left() + copy.Label1.Width());
    }
}

class TCentredWindowTest : public TReparaturTest {
protected:
    void TearDown() override {
        // The screen size would outlive the test, so it is put back before the base fixture does
        // its own resets.
        SetScreenSize(0, 0);
        TReparaturTest::TearDown();
    }
};

TEST_F(TCentredWindowTest, RepairWindowOpensCentredAndTheMainWindowTakesItsPlace) {
    SetScreenSize(1280, 1024);
    TForm main;
    main.SetBounds(40, 30, 900, 650);
    main.Show();
    static QPoint seen;
    // A position that cannot equal the expected centre, so a window that was never found fails the
    // check.
    seen = QPoint(-1, -1);
    Responder.RunModal();
    // Queued before the call, since OpenRepairWindow returns only after its window closes. The
    // timer fires inside that window's event loop, finds it by title, notes its position and
    // closes it.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == "Quorvante - Datenreparatur") {
                seen = widget->pos();
                widget->close();
            }
    });
    OpenRepairWindow(main);
    // Gives 190, 187. The repair window is centred with the main window's size, and the main
    // window moves there from 40, 30.
    const QPoint centre((1280 - 900) / 2, (1024 - 650) / 2);
    EXPECT_EQ(seen, centre);
    EXPECT_EQ(main.Left(), centre.x());
    EXPECT_EQ(main.Top(), centre.y());
    EXPECT_EQ(main.Width(), 900);
    EXPECT_EQ(main.Height(), 650);
    main.Hide();
}

TEST_F(TCentredWindowTest, TheProjectEntryIsCentred) {
    SetScreenSize(1000, 800);
    TProjectEingabe window;
    window.Show();
    // Integer division: an odd remainder is rounded down, so a width of 401 would give 299.
    EXPECT_EQ(window.Left(), (1000 - window.Width()) / 2);
    EXPECT_EQ(window.Top(), (800 - window.Height()) / 2);
    window.Hide();
}

TEST_F(TCentredWindowTest, TheLogbookChoiceIsCentredToo) {
    SetScreenSize(1000, 800);
    TLogbuchwahl window;
    window.Show();
    EXPECT_EQ(window.Left(), (1000 - window.Width()) / 2);
    EXPECT_EQ(window.Top(), (800 - window.Height()) / 2);
    window.Hide();
}

} // namespace
