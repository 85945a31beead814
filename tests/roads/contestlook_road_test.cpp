// How the contest logging windows look once the operator has opened them the operator's way: nothing
// drawn over anything else, no caption cut off, the colours of the program's colour scheme.
#include "contest/contestlogwin.h"
#include "contest/vhflog.h"
#include "contest/waglogwin.h"
#include "core/settings.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/screen.h"
#include "tests/roads/contest_road_fixture.h"

#include <QFontMetrics>

#include <string>

namespace {

// The rectangle of the control in the coordinates of its window.
QRect InWindow(const TControl& control) {
    QWidget* w = control.Handle();
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The captions are whole and not covered by the multiplier panel.
void ExpectCaptionsWhole(std::initializer_list<TLabel*> captions, const TPanel& multipliers) {
    const QRect panel = InWindow(multipliers);
    for (TLabel* label : captions) {
        QWidget* shown = label->Handle();
        const int needed = QFontMetrics(shown->font()).horizontalAdvance(shown->property("text").toString());
        EXPECT_GE(shown->width(), needed) << label->Caption() << " is cut off";
        QRect text = InWindow(*label);
        text.setWidth(needed);
        EXPECT_FALSE(text.intersects(panel)) << label->Caption() << " under the multiplier panel";
    }
}

class TContestLookRoadTest : public TContestRoadTest {};

// A logging window on the screens it shrinks or stretches its entry line for (the width).
class TScreenLookRoadTest : public TContestLookRoadTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        TContestLookRoadTest::TearDown();
        SetScreenSize(0, 0);
    }
};

class TWagLookRoadTest : public TScreenLookRoadTest {};
class TStdLookRoadTest : public TScreenLookRoadTest {};

TEST_P(TWagLookRoadTest, BandTimeStandsApartAndTheScoreAndEnterCaptionsAreWhole) {
    SetScreenSize(GetParam(), GetParam() * 3 / 4);
    SeedContestLog('W', "WAG 2026", [](TContestHeaderRec& h) {
        h.EntrantKind = 'D';
        h.Category = 3;
        SetFieldStr(h.OwnDok, "I05");
        h.DateFrom = EncodeDayNumber(17, 10, 2026);
    });
    InLoggingWindow("WAG-ContestLog", ContestLogWAGWindow, [&](TContestLogWAG& w) {
        // The first row of the multiplier cells, as wide as the panel.
        ASSERT_FALSE(w.MultCells.empty());
        QRect firstRow = InWindow(*w.MultCells.front());
        for (const auto& cell : w.MultCells)
            if (cell->Top() == w.MultCells.front()->Top()) firstRow = firstRow.united(InWindow(*cell));
        for (TLabel* label : {&w.leBandzeit, &w.lbandzeit})
            EXPECT_FALSE(InWindow(*label).intersects(firstRow))
                << label->Name() << " \"" << label->Caption() << "\" over the first multiplier row";

        // Whole: wide enough for the text and not covered by the multiplier panel; the hint for
        // Enter as well.
        EXPECT_EQ(w.lePunkte.Caption(), "Punkte 80 m");
        ExpectCaptionsWhole({&w.lePunkte, &w.lemulti, &w.leqso, &w.lenter}, w.panelmulties);
        EXPECT_EQ(w.lenter.Caption(), "<ET> = speichern als");
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, TWagLookRoadTest, ::testing::Values(800, 900, 940, 1024, 1280));

// The general logger on the screens it scales its entry line for: "Punkte 80 m" ends left of the
// multiplier panel.
TEST_P(TStdLookRoadTest, TheBandScoreCaptionsAreWhole) {
    SetScreenSize(GetParam(), GetParam() * 3 / 4);
    SeedContestLog('D', "DTC 2026", [](TContestHeaderRec& h) {
        h.Category = 1;
        SetFieldStr(h.OwnDok, "I05");
        h.DateFrom = EncodeDayNumber(28, 3, 2026);
    });
    InLoggingWindow("Deutschland - Contest des DTC", ContestLogStdWindow, [&](TContestLogStd& w) {
        EXPECT_EQ(w.lePunkte.Caption(), "Punkte 80 m");
        ExpectCaptionsWhole({&w.lePunkte, &w.lemulti, &w.leqso}, w.panelmulties);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, TStdLookRoadTest, ::testing::Values(800, 1024, 1280, 1600));

TEST_F(TContestLookRoadTest, VhfWindowTakesTheColourScheme) {
    SeedContestLog(0, "UKW-Aktivitaet", [](TContestHeaderRec& h) {
        SetFieldStr(h.OwnLocator, "JO33PI");
        SetFieldStr(h.BandText, "2m");
        h.PointsPerKm = 1;
        h.SingleOp = 255;
    });
    StartProgram();
    ASSERT_TRUE(ColouredLayoutOption);
    OpenContestLog("UKW- ContestLog", [&] {
        ASSERT_NE(ContestLogVHFWindow, nullptr);
        TContestLogVHF& w = *ContestLogVHFWindow;
        PutOnScreen(w, w.eCall);
        const QColor scheme = ColorToQColor(FormColour);
        EXPECT_EQ(ColorToQColor(w.Color()), scheme);
        for (TPanel* panel : {&w.panelEingabe, &w.panelListe, &w.panelUnten}) {
            QWidget* shown = panel->Handle();
            EXPECT_EQ(shown->palette().color(shown->backgroundRole()), scheme) << panel->Name();
        }
        Click(w.btnSchliessen);
    });
}

} // namespace
