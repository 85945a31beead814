// Windows built from the layer's controls, driven the way the program's windows are: through Qt's
// own signals and events, with the responder scripted.
#include "core/messages.h"
#include "platform/vcl/forms.h"
#include "tests/support/scripted_responder.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// The texts are single-byte encoded, \xF6 being the o umlaut. A hex escape runs on as long as hex
// digits follow; here the "s" ends it.
const char* const Question = "Soll der Eintrag gel\xF6scht werden?";

// A small form with a result field, a button that asks a question and an OK button. The controls
// are members initialised with the form as parent, so they exist before the constructor's body
// places them.
class TLoeschFrage : public TForm {
public:
    TLoeschFrage() {
        SetCaption("Eintrag l\xF6schen");
        SetClientSize(260, 80);
        edtErgebnis.SetBounds(8, 8, 160, 21);
        btnLoeschen.SetBounds(176, 6, 75, 25);
        btnLoeschen.SetCaption("&L\xF6schen");
        btnLoeschen.OnClick = BindEvent(this, &TLoeschFrage::btnLoeschenClick);
        btnOk.SetBounds(176, 40, 75, 25);
        btnOk.SetCaption("OK");
        // A modal result on the button is enough to end ShowModal; OK needs no handler.
        btnOk.SetModalResult(mrOk);
    }

    TEdit edtErgebnis{this};
    TButton btnLoeschen{this};
    TButton btnOk{this};

    // Any outcome other than yes, a box closed without a choice included, ends in "behalten".
    void btnLoeschenClick(TObject*) { edtErgebnis.SetText(AskYesNo(Question) ? "gel\xF6scht" : "behalten"); }
};

// The cast holds only while a TButton is backed by a QPushButton. click() then goes through Qt's
// own signal, as a user's click does.
QPushButton* QtButton(TButton& button) {
    return static_cast<QPushButton*>(button.Handle());
}

TEST(Window, ScriptedAnswerDecidesWhatTheHandlerWrites) {
    struct {
        const char* Answer;
        std::string Expected;
    } cases[] = {{"&Ja", "gel\xF6scht"}, {"&Nein", "behalten"}};
    for (const auto& c : cases) {
        // Each case gets a fresh responder and form, so Shown holds exactly one entry.
        TScriptedResponder responder;
        // The answer is picked by the button's caption, ampersand included.
        responder.AnswerButton(c.Answer);
        TLoeschFrage form;
        QtButton(form.btnLoeschen)->click();

        ASSERT_EQ(responder.Shown().size(), 1u);
        const auto& shown = responder.Shown()[0];
        EXPECT_EQ(shown.Kind, "message");
        EXPECT_EQ(shown.Caption, "Best\xE4tigung");
        EXPECT_EQ(shown.Text, "Soll der Eintrag gel\xF6scht werden?");
        EXPECT_EQ(shown.Icon, TMsgIcon::Question);
        EXPECT_EQ(shown.Buttons, (std::vector<std::string>{"&Ja", "&Nein"}));
        EXPECT_EQ(form.edtErgebnis.Text(), c.Expected) << c.Answer;
        EXPECT_TRUE(responder.AllAnswered());
    }
}

TEST(Window, UnscriptedQuestionFailsAtOnce) {
    TScriptedResponder responder;
    TLoeschFrage form;
    // The responder reports an unscripted box as a test failure. This macro catches that failure
    // and passes only if there is exactly one and its text contains the given part.
    EXPECT_NONFATAL_FAILURE(QtButton(form.btnLoeschen)->click(),
                            "unexpected modal: Soll der Eintrag gel\xF6scht werden?");
    // The box counts as closed without a choice, which is no "yes".
    EXPECT_EQ(form.edtErgebnis.Text(), "behalten");
}

TEST(Window, ShowModalIsScriptedByClassName) {
    TScriptedResponder responder;
    TLoeschFrage form;
    // The step runs while the window counts as open, and the scripted mrOk becomes the result
    // without a click on OK.
    responder.AnswerModal(mrOk, [&] { form.edtErgebnis.SetText("gef\xFCllt"); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.ModalResult(), mrOk);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].Kind, "modal");
    EXPECT_EQ(responder.Shown()[0].Caption, "TLoeschFrage");
    EXPECT_EQ(form.edtErgebnis.Text(), "gef\xFCllt");
    EXPECT_FALSE(form.Visible());
}

// Runs `step` once the event loop of a modal window turns.
void Later(std::function<void()> step) {
    QTimer::singleShot(0, step);
}

TEST(Window, RealModalLoopEndsWithTheButtonsModalResult) {
    TScriptedResponder responder;
    // From here ShowModal runs its real event loop instead of taking a scripted result.
    responder.RunModal();
    TLoeschFrage form;
    std::vector<std::string> events;
    form.OnShow = [&](TObject*) { events.push_back("show"); };
    form.OnClose = [&](TObject*, TCloseAction& action) {
        // The result is already set when OnClose runs, so the handler can tell how the window is
        // being closed: mrOk shows as 1.
        events.push_back("close " + std::to_string(form.ModalResult()));
        EXPECT_EQ(action, caHide);
    };
    // Must be queued before ShowModal, which does not return until the window is closed.
    Later([&] {
        EXPECT_TRUE(form.Visible());
        EXPECT_TRUE(form.Modal());
        QtButton(form.btnOk)->click();
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(events, (std::vector<std::string>{"show", "close 1"}));
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.Handle()->isVisible());
    EXPECT_FALSE(form.Modal());
}

TEST(Window, ModalWindowStaysOpenWhileHandlersSaySo) {
    TScriptedResponder responder;
    responder.RunModal();
    TLoeschFrage form;
    int clicks = 0;
    // First click: the handler takes the result back, as a check that fails does.
    form.btnOk.OnClick = [&](TObject*) {
        // Setting mrNone inside OnClick undoes the button's result, so the loop goes on and
        // OnClose is not asked.
        if (++clicks == 1) form.SetModalResult(mrNone);
    };
    int closes = 0;
    // Second click: OnClose refuses once.
    form.OnClose = [&](TObject*, TCloseAction& action) {
        if (++closes == 1) action = caNone;
    };
    // Queues itself again until the third click: the first is taken back by the handler, the
    // second is refused by OnClose, the third closes. Hence three clicks but two calls of OnClose.
    // The function captures itself by reference and must outlive ShowModal.
    std::function<void()> click = [&] {
        QtButton(form.btnOk)->click();
        if (clicks < 3) Later(click);
    };
    Later(click);
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(closes, 2);
}

TEST(Window, CloseEndsAModalWindowWithCancel) {
    TScriptedResponder responder;
    responder.RunModal();
    TLoeschFrage form;
    // Close chooses no result of its own, so the caller sees mrCancel.
    Later([&] { form.Close(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(Window, QuestionInsideARealModalWindow) {
    TScriptedResponder responder;
    responder.RunModal();
    // RunModal covers the window only; the question inside it still takes its answer from the
    // script.
    responder.AnswerButton("&Ja");
    TLoeschFrage form;
    Later([&] {
        // The question is answered within this click, so the field is filled before OK closes the
        // form.
        QtButton(form.btnLoeschen)->click();
        QtButton(form.btnOk)->click();
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.edtErgebnis.Text(), "gel\xF6scht");
    EXPECT_EQ(responder.Texts(), std::vector<std::string>{Question});
}

TEST(Window, NonModalCloseRunsOnCloseAndHides) {
    TForm form;
    std::vector<std::string> events;
    // OnCreate is attached after the constructor has run and is still called: it comes with the
    // first Show, ahead of OnShow, and not again with the second.
    form.OnCreate = [&](TObject*) { events.push_back("create"); };
    form.OnShow = [&](TObject*) { events.push_back("show"); };
    // Captured by reference, so changing it later changes what the next Close is told.
    TCloseAction answer = caNone;
    form.OnClose = [&](TObject* sender, TCloseAction& action) {
        EXPECT_EQ(sender, &form);
        events.push_back("close");
        action = answer;
    };
    form.Show();
    EXPECT_TRUE(form.Visible());
    form.Close();
    EXPECT_TRUE(form.Visible()); // caNone keeps it
    answer = caHide;
    form.Close();
    EXPECT_FALSE(form.Visible());
    form.Show();
    EXPECT_EQ(events, (std::vector<std::string>{"create", "show", "close", "close", "show"}));
}

TEST(Window, FormSizeCountsTheFrame) {
    TForm form;
    form.SetClientSize(300, 200);
    EXPECT_EQ(form.ClientWidth(), 300);
    // SetClientSize sets the inner area, SetBounds the outer one; the frame constants are the
    // whole difference between the two in each direction.
    EXPECT_EQ(form.Width(), 300 + TForm::FrameWidth);
    EXPECT_EQ(form.Height(), 200 + TForm::FrameHeight);
    form.SetBounds(10, 20, 400, 300);
    EXPECT_EQ(form.ClientWidth(), 400 - TForm::FrameWidth);
    EXPECT_EQ(form.ClientHeight(), 300 - TForm::FrameHeight);
    EXPECT_EQ(form.Width(), 400);
    EXPECT_EQ(form.Left(), 10);
}

TEST(Window, ClassNameIsThePlainClassName) {
    TLoeschFrage form;
    // The name comes without the unnamed namespace around the class. The responder records modal
    // windows under this name.
    EXPECT_EQ(form.ClassName(), "TLoeschFrage");
    EXPECT_EQ(form.btnOk.ClassName(), "TButton");
}

} // namespace
