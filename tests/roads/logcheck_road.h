// Road tests through LogCheck: the window from the main menu, as the operator opens and closes it.
#pragma once

#include "exchange/logcheckform.h"
#include "tests/roads/road_fixture.h"

#include <functional>

class TLogCheckRoadTest : public TRoadTest {
protected:
    // LogCheck from the main menu: the classic query for the calls beginning with JA, act on its
    // result list, then the result and the window closed by their buttons.
    void OnLogCheckResultOfJa(const std::function<void(TLogCheckForm&)>& act) {
        Responder.AnswerModal(mrCancel, [&] {
            TLogCheckForm* window = TLogCheckForm::Active;
            ASSERT_NE(window, nullptr);
            window->Show();
            QApplication::processEvents();
            window->pcLogCheck.SetActivePage(&window->tsKlassisch);
            QApplication::processEvents();
            Type(window->ClassicEdit("eCall"), "ja");
            Click(window->btnStart);
            ASSERT_TRUE(window->panelErgebnis.Visible());
            act(*window);
            Click(window->btnErgSchliessen);
            Click(window->btnSchliessen);
        });
        Click(Main->menueLogCheck);
    }
};
