// Road tests through the QSO entry window: the program started with the settings the window would
// otherwise ask about, and the walk of the operator in the window from the main menu to "Beenden".
#pragma once

#include "entry/logeingabe.h"
#include "tests/roads/road_fixture.h"

#include <functional>

class TEntryRoadFixture : public TRoadTest {
protected:
    void StartProgram() {
        TRoadTest::StartProgram();
        // The settings the entry window would otherwise ask about when it opens and closes.
        OwnLocator = "JO62MM";
        OwnCall = "DL1XYZ";
        RememberAskedOption = true;
    }

    void TearDown() override {
        TRoadTest::TearDown();
        OwnLocator.clear();
        OwnCall.clear();
        RememberAskedOption = false;
    }

    // The main menu's "QSO && QSL" opens the entry window; the operator's walk runs in it, then the
    // window closes as after "Beenden".
    void WalkEntry(const std::function<void(TLogEingabeZX&)>& walk) {
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(LogEingabeZX, nullptr);
            TLogEingabeZX& window = *LogEingabeZX;
            window.Show();
            QApplication::setActiveWindow(window.Handle());
            QApplication::processEvents();
            walk(window);
            Click(window.btnLEEnde);
        });
        Click(Main->menueQSOEingabe);
        EXPECT_EQ(LogEingabeZX, nullptr);
    }
};
