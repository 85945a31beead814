// The log presets from the entry window in the coloured layout: a menu of panels beside the pages
// chooses them, as the arrows do; the tabs are hidden.
#include "tests/roads/entry_road_fixture.h"

#include "core/settings.h"
#include "entry/logvorgaben.h"

#include <QTabWidget>

namespace {

class TLogPresetsRoadTest : public TEntryRoadFixture {};

TEST_F(TLogPresetsRoadTest, TheMenuOfPanelsChoosesThePages) {
    ASSERT_TRUE(ColouredLayoutOption);
    StartProgram();
    bool reached = false;
    WalkEntry([&](TLogEingabeZX& w) {
        // The answer is set up before the click on btnLogVorgabe at the end of the walk, because
        // that click opens the dialog this callback works on.
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(TEingabeLogVorgabe::Active, nullptr);
            TEingabeLogVorgabe& d = *TEingabeLogVorgabe::Active;
            d.Show();
            QApplication::processEvents();
            // A failed ASSERT leaves only the callback, so this flag tells the test body that the
            // dialog was really there.
            reached = true;
            std::vector<std::string> captions;
            for (const auto& panel : d.MenuPanels)
                captions.push_back(panel->Caption());
            EXPECT_EQ(captions,
                      (std::vector<std::string>{"allgemein", "Vorgaben", "Datum && UTC", "Deaktivieren",
                                                "Farben && Schrift", "SWL, SAT, DOK", "Weitere"}));
            EXPECT_TRUE(d.panelMenue.Visible());
            auto* tabs = qobject_cast<QTabWidget*>(d.pcVorgaben.Handle());
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                EXPECT_FALSE(tabs->isTabVisible(i)) << i;
            EXPECT_EQ(d.pcVorgaben.ActivePage(), &d.tabAllg);
            // Panel 4, counted from 0, is "Farben && Schrift".
            Click(*d.MenuPanels[4]);
            EXPECT_EQ(d.pcVorgaben.ActivePage(), &d.tabFarben);
            // The key goes to a button, which has no list of its own to move in, so the arrow
            // steps the pages: from panel 4 to panel 5, whose page is tabWeitere.
            Key(d.btnOK, Qt::Key_Down);
            EXPECT_EQ(d.pcVorgaben.ActivePage(), &d.tabWeitere) << "Down steps to \"SWL, SAT, DOK\"";
            // Two steps back from panel 5: over "Farben && Schrift" (4) to "Deaktivieren" (3).
            Key(d.btnOK, Qt::Key_Up);
            Key(d.btnOK, Qt::Key_Up);
            EXPECT_EQ(d.pcVorgaben.ActivePage(), &d.tabDeaktivieren);
            // A list keeps its arrows.
            d.pcVorgaben.SetActivePage(&d.tabAllg);
            d.lbSets.SetFocus();
            QApplication::processEvents();
            Key(d.lbSets, Qt::Key_Down);
            EXPECT_EQ(d.pcVorgaben.ActivePage(), &d.tabAllg);
        });
        Click(w.btnLogVorgabe);
    });
    EXPECT_TRUE(reached);
}

} // namespace
