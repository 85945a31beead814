// A button that cannot be used looks so: in the label windows the operator opens, a disabled button's
// caption is drawn greyed beside an enabled one, so that "Kopieren" without a design does not seem dead.
#include "tests/roads/road_fixture.h"

#include "labels/auswlabl.h"
#include "labels/getvorl.h"
#include "labels/lablass1.h"
#include "labels/labelprintwin.h"

#include <QImage>
#include <QToolButton>

#include <algorithm>
#include <string>

namespace {

// The darkest grey of the button's picture: the ink of its caption.
int CaptionInk(QWidget* button) {
    const QImage picture = button->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    return darkest;
}

void ExpectGreyedBeside(QWidget* enabled, QWidget* disabled, const std::string& window) {
    ASSERT_NE(enabled, nullptr) << window;
    ASSERT_NE(disabled, nullptr) << window;
    ASSERT_TRUE(enabled->isEnabled()) << window;
    ASSERT_FALSE(disabled->isEnabled()) << window;
    EXPECT_GE(CaptionInk(disabled), CaptionInk(enabled) + 80)
        << window << ": the disabled button is drawn as dark as the enabled one";
}

QToolButton* ToolButtonIn(QWidget* window, const std::string& caption) {
    return window != nullptr ? ChildWithText<QToolButton>(window, caption) : nullptr;
}

class TDisabledLookRoadTest : public TRoadTest {};

} // namespace

TEST_F(TDisabledLookRoadTest, DisabledButtonsOfTheLabelWindowsLookDisabled) {
    StartProgram();
    int windows = 0;
    Responder.AnswerButton("OK"); // own name not yet set
    Responder.AnswerModal(mrOk, [&] {
        ASSERT_NE(LabelPrintWindow, nullptr);
        Tlabelalleform& w = *LabelPrintWindow;
        w.Show();
        QApplication::processEvents();

        // "Label-Liste" without any design: nothing to copy.
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(TAuswahlLabel::Active, nullptr);
            TAuswahlLabel& manager = *TAuswahlLabel::Active;
            manager.Show();
            QApplication::processEvents();
            ExpectGreyedBeside(manager.btnNeu.Handle(), manager.btnKopieren.Handle(), "Label-Liste");
            ++windows;
            Click(manager.btnCancel);
        });
        Click(w.lLabelListe);

        // "Neues Label": no step back from the first step.
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(TLabelAssi1::Active, nullptr);
            TLabelAssi1& assistant = *TLabelAssi1::Active;
            assistant.Show();
            QApplication::processEvents();
            ExpectGreyedBeside(assistant.btnAbbrechen.Handle(), assistant.btnZurueck.Handle(),
                               "Label - Assistent");
            ++windows;
            Click(assistant.btnAbbrechen);
        });
        Click(w.lNeuesLabel);

        // The template picker as the placeholder list opens it: no template chosen yet.
        Responder.AnswerModal(mrCancel, [&] {
            QWidget* picker = WindowTitled("Auswahl Vorlage");
            ASSERT_NE(picker, nullptr);
            picker->show();
            QApplication::processEvents();
            ExpectGreyedBeside(ToolButtonIn(picker, "Abbrechen"),
                               ToolButtonIn(picker, "\xDC"
                                                    "bernehmen"),
                               "Auswahl Vorlage");
            ++windows;
            picker->hide();
        });
        RunTemplatePicker(&w);
        Click(w.btnSchliessen);
    });
    Click(Main->menueExtrasLabel);
    EXPECT_EQ(windows, 3);
}
