// Menus of a window worked with the mouse: an entry that opens a modal window finds its menu closed,
// and after that window the next click on the window reaches the window.
#include "platform/vcl/forms.h"
#include "platform/vcl/mainmenu.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/controls.h"
#include "tests/support/scripted_responder.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class TMenuWindow : public TForm {
public:
    TMenuWindow() {
        SetCaption("Men\xFC");
        SetClientSize(300, 200);
        btnWeiter.SetBounds(10, 60, 100, 25);
        btnWeiter.SetCaption("Weiter");
        btnWeiter.OnClick = [this](TObject*) { ++Clicks; };
    }
    TButton btnWeiter{this};
    TMainMenu MainMenu{this};
    int Clicks = 0;
};

// The modal window an entry opens; its OK closes it at once.
class TModalWindow : public TForm {
public:
    TModalWindow() {
        SetCaption("Dialog");
        SetClientSize(120, 60);
        btnOk.SetBounds(10, 10, 75, 25);
        btnOk.SetCaption("OK");
        btnOk.SetModalResult(mrOk);
    }
    TButton btnOk{this};
};

// What the entry saw of its menus when it ran: any popup menu still open, the bar still active.
struct TSeen {
    bool Ran = false;
    bool PopupOpen = true;
    bool BarActive = true;
};

// Opens the entry's modal window as a handler does, and records what was open then.
TNotifyEvent OpensAModalWindow(TSeen& seen, QMenuBar* bar) {
    return [&seen, bar](TObject*) {
        seen.Ran = true;
        seen.PopupOpen = QApplication::activePopupWidget() != nullptr;
        seen.BarActive = bar != nullptr && bar->activeAction() != nullptr;
        TModalWindow dialog;
        QTimer::singleShot(0, [&dialog] { static_cast<QPushButton*>(dialog.btnOk.Handle())->click(); });
        dialog.ShowModal();
    };
}

void ClickAt(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

// The popup menu the bar or a right click opened; nullptr when none came up.
QMenu* OpenPopup() {
    for (int i = 0; i < 100 && QApplication::activePopupWidget() == nullptr; ++i)
        QTest::qWait(10);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

TEST(Menus, AMenuBarEntryThatOpensAModalWindowFindsItsMenuClosed) {
    TScriptedResponder responder;
    responder.RunModal();
    TMenuWindow window;
    QMenuBar* bar = static_cast<QMenuBar*>(window.MainMenu.Handle());
    TSeen seen;
    TMainMenuItem& file = window.MainMenu.Add("mDatei", "&Datei");
    file.Add("mInfo", "&Info", OpensAModalWindow(seen, bar));
    window.MainMenu.Build();
    window.Show();
    QApplication::setActiveWindow(window.Handle());
    QApplication::processEvents();

    ClickAt(bar, bar->actionGeometry(bar->actions().at(0)).center());
    QMenu* menu = OpenPopup();
    ASSERT_NE(menu, nullptr) << "\"Datei\" opened no menu";
    ClickAt(menu, menu->actionGeometry(menu->actions().at(0)).center());
    ASSERT_TRUE(seen.Ran);
    EXPECT_FALSE(seen.PopupOpen) << "the menu was still open behind the modal window";
    EXPECT_FALSE(seen.BarActive) << "the bar still held its menu";

    ClickAt(window.btnWeiter.Handle(), QPoint(10, 10));
    EXPECT_EQ(window.Clicks, 1) << "the next click went to the menu";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(Menus, APopupMenuEntryThatOpensAModalWindowFindsItsMenuClosed) {
    TScriptedResponder responder;
    responder.RunModal();
    TMenuWindow window;
    TSeen seen;
    TPopupMenu popup;
    popup.Add("Info", OpensAModalWindow(seen, nullptr));
    window.Show();
    QApplication::setActiveWindow(window.Handle());
    QApplication::processEvents();

    const QPoint at = window.Handle()->mapToGlobal(QPoint(150, 150));
    popup.Popup(at.x(), at.y());
    QMenu* menu = OpenPopup();
    ASSERT_NE(menu, nullptr);
    ClickAt(menu, menu->actionGeometry(menu->actions().at(0)).center());
    ASSERT_TRUE(seen.Ran);
    EXPECT_FALSE(seen.PopupOpen);

    ClickAt(window.btnWeiter.Handle(), QPoint(10, 10));
    EXPECT_EQ(window.Clicks, 1);
}

} // namespace
