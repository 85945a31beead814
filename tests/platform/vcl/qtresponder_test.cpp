// The real dialogs, answered by a timer that finds the open dialog and works it like an operator.
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/qtresponder.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Runs the responder that shows real Qt dialogs and checks what it returns for an operator's
// action. The calls that open a dialog block until it closes, so each test first arranges its
// action with WhenOpen or a timer, which then fires in the dialog's own event loop. The action
// reads the dialog's state into the test's variables, because the dialog is to be checked after it
// has closed, and ends it. The remaining tests check the conversion of filters and default
// extensions without a window.
class QtResponder : public testing::Test {
protected:
    // InstallResponder hands back the responder it replaces; the destructor puts that one in
    // again, so that other tests do not meet this one's.
    QtResponder() { Previous = InstallResponder(&Qt); }
    ~QtResponder() override { InstallResponder(Previous); }

    // Calls `work` with the first visible top-level widget of type T once it is open; gives up
    // (and closes whatever dialog is open) after about two seconds, so a fault cannot block.
    template <class T> void WhenOpen(std::function<void(T*)> work, int tries = 200) {
        // The timer is single and sets itself again on each miss: 200 more tries at 10 ms give the
        // two seconds. It must be started before the blocking call, as nothing after that call
        // runs while the dialog is open.
        QTimer::singleShot(10, [this, work, tries] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (T* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) {
                    work(dialog);
                    return;
                }
            }
            // Work and the count go on by value, since this closure ends with the call.
            if (tries > 0) return WhenOpen<T>(work, tries - 1);
            ADD_FAILURE() << "no dialog opened";
            // Without this the blocking call would never return after the failure was noted.
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
    }

    // The member does not hide Qt's namespace: a name before :: is looked up among namespaces and
    // types only, so Qt::Key_Escape still works inside the tests.
    TQtResponder Qt;
    TResponder* Previous = nullptr;
};

TEST_F(QtResponder, MessageBoxShowsTheRequestAndReturnsTheChosenIndex) {
    QString title, text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    WhenOpen<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        // The default button may be missing; the text then stays empty and the check below fails
        // without a crash.
        if (box->defaultButton()) defaultButton = box->defaultButton()->text();
        // The click comes last because it closes the box, after everything else has been read.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "&Nein") button->click();
    });
    // The request carries Windows-1252 bytes, while the box must show Unicode: \xE4 turns into the
    // a umlaut. The result is the index in the request's list, so "&Nein" gives 1.
    int chosen = Responder().Message(
        {"Best\xE4tigung", "Soll \"DL1ABC\" gel\xF6scht werden?", TMsgIcon::Question, {"&Ja", "&Nein"}, 0});
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(title, QString::fromUtf8("Bestätigung"));
    EXPECT_EQ(text, QString::fromUtf8("Soll \"DL1ABC\" gelöscht werden?"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons.size(), 2);
    // Only the presence of both captions is checked, not their order in the box.
    EXPECT_TRUE(buttons.contains("&Ja") && buttons.contains("&Nein"));
    EXPECT_EQ(defaultButton, "&Ja");
}

TEST_F(QtResponder, EscapeClosesAOneButtonBox) {
    WhenOpen<QMessageBox>([](QMessageBox* box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &escape);
    });
    // The only button has index 0, and Esc counts as pressing it.
    EXPECT_EQ(Responder().Message({"Information", "Fertig.", TMsgIcon::Information, {"OK"}, 0}), 0);
}

// Esc gives the cancelling answer: "Abbrechen" where the box has one, else "Nein".
TEST_F(QtResponder, EscapeGivesTheCancellingAnswer) {
    // Expected is an index into Buttons. With "&Ja", "&Nein" and "Abbrechen" it is 2 and not 1,
    // since "Abbrechen" goes before "&Nein"; -1 means that no button was chosen.
    struct {
        std::vector<std::string> Buttons;
        int Expected;
    } cases[] = {
        {{"&Ja", "&Nein"}, 1},
        {{"&Ja", "&Nein", "Abbrechen"}, 2},
        {{"&Yes", "&No"}, 1},
        {{"OK", "Cancel"}, 1},
        {{"&Speichern", "&Verwerfen"}, -1},
    };
    for (const auto& c : cases) {
        WhenOpen<QMessageBox>([](QMessageBox* box) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &escape);
            // A box without a cancelling answer stays open on Esc; close it so the test goes on.
            QTimer::singleShot(50, box, [box] {
                // The timer has the box as its context and is dropped if the box is destroyed
                // first. A box that Esc has closed but that still exists is left alone.
                if (box->isVisible()) box->done(0);
            });
        });
        EXPECT_EQ(Responder().Message({"Frage", "Weiter?", TMsgIcon::Question, c.Buttons, 0}), c.Expected)
            << c.Buttons[0] << " " << c.Buttons[1];
    }
}

class TDialog : public TForm {
public:
    TDialog() {
        SetCaption("Dialog");
        SetClientSize(200, 60);
        btnOk.SetBounds(60, 16, 75, 25);
        btnOk.SetCaption("OK");
        btnOk.SetModalResult(mrOk);
    }
    TButton btnOk{this};
};

TEST_F(QtResponder, ModalRunsTheRealWindow) {
    TDialog dialog;
    // Set before ShowModal, which blocks; the click then arrives in the loop of the open window
    // and its modal result ends it.
    QTimer::singleShot(10, [&] { static_cast<QPushButton*>(dialog.btnOk.Handle())->click(); });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
}

// The VCL form lists label and patterns in turn, parted by |. Semicolons become spaces, *.*
// becomes *, and a closing | adds no empty filter.
TEST(FileFilter, WindowsFormToQt) {
    struct {
        const char* Vcl;
        const char* Qt;
    } cases[] = {
        {"ADIF-Dateien|*.adi;*.adif|Alle Dateien|*.*", "ADIF-Dateien (*.adi *.adif);;Alle Dateien (*)"},
        {"Text (*.txt)|*.txt", "Text (*.txt) (*.txt)"},
        {"Cabrillo|*.cab|", "Cabrillo (*.cab)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VclFilterToQt(c.Vcl), QString::fromUtf8(c.Qt)) << c.Vcl;
}

// A leading dot or star is taken off; a pattern that names no particular extension gives an empty
// suffix.
TEST(FileFilter, DefaultExtensionBecomesTheSuffixAlone) {
    struct {
        const char* Vcl;
        const char* Qt;
    } cases[] = {{"exp", "exp"}, {".exp", "exp"}, {"*.exp", "exp"}, {"*.*", ""}, {"*", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(VclDefaultExtToQt(c.Vcl), QString::fromUtf8(c.Qt)) << c.Vcl;
}

// The operator types a name without an extension into a save dialog whose default extension is
// given as a pattern, and presses Enter.
TEST_F(QtResponder, SaveDialogAddsTheDefaultExtensionOfAPattern) {
    TTempDir dir;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        // This is the object name of the name field in Qt's own file dialog; a dialog of the
        // desktop would have no such child.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(dir.Path() + "meine"));
        // QFileDialog declares accept as protected, so it is called by name through the meta
        // object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    TFileDialogRequest request;
    request.Save = true;
    request.Filter = "Exporteinstellungsdatei (*.exp)|*.exp";
    request.DefaultExt = "*.exp";
    std::string fileName;
    ASSERT_TRUE(Responder().FileDialog(request, fileName));
    EXPECT_EQ(fileName, dir.Path() + "meine.exp");
}

TEST_F(QtResponder, FileDialogReturnsTheChosenNameInWindows1252) {
    TTempDir dir;
    // The name on disk is UTF-8. The literal is split before the "e", which would otherwise be
    // read as a further hex digit of \x9F. The temporary stream closes at the end of the
    // statement, so the file exists before the dialog opens.
    std::ofstream(dir.Path() + "Gr\xC3\xBC\xC3\x9F"
                               "e.adi")
        << "x";
    QStringList filters;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        dialog->selectFile(QString::fromUtf8("Grüße.adi"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    TFileDialogRequest request;
    request.Title = "Logbuch importieren";
    request.Filter = "ADIF|*.adi|Alle Dateien|*.*";
    request.InitialDir = dir.Path();
    std::string fileName;
    ASSERT_TRUE(Responder().FileDialog(request, fileName));
    // The two UTF-8 pairs C3 BC and C3 9F come back as the single bytes FC and DF.
    EXPECT_EQ(fileName, dir.Path() + "Gr\xFC\xDF"
                                     "e.adi");
    EXPECT_EQ(filters, (QStringList{"ADIF (*.adi)", "Alle Dateien (*)"}));
}

TEST_F(QtResponder, FileDialogOpensOnItsFilterIndex) {
    TTempDir dir;
    QString selected;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        selected = dialog->selectedNameFilter();
        QMetaObject::invokeMethod(dialog, "reject");
    });
    TOpenDialog open;
    open.Filter = "ADIF|*.adi|Text|*.txt|Alle Dateien|*.*";
    // The index counts from 1, so 3 is the third pair, "Alle Dateien".
    open.FilterIndex = 3;
    open.InitialDir = dir.Path();
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(selected, "Alle Dateien (*)");
}

} // namespace
