// The general contest logging window's entry line on small and common screens: at 800 pixels every
// caption and field stands clear of the others at a width that shows its usual content; at 1024 pixels
// the entry line stays as it always was.
#include "contest/contestlogwin.h"
#include "engine/numkeys.h"
#include "platform/vcl/qtext.h"
#include "platform/vcl/screen.h"
#include "tests/contest/contestlogger_fixture.h"
#include "tests/contest_qt/layoutcheck.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TLayoutCase {
    const char* Name;
    ContestCode Code;
    std::array<int32_t, 3> Kinds;
    bool TwoCall;
    const char* At1024; // the entry panel's controls at 1024 pixels: name (or #index), bounds, shown
};

// Serial only; three exchange parts (no save hint, the number on the frequency line); the listener
// mode with two calls; the 'I' contests with frequency, name and QTH.
const TLayoutCase LayoutCases[] = {
    {"serial", 'D', {ExchSerial, 0, 0}, false, R"(
lqsopartner 6 2 130 17 1
lcallname 110 2 200 17 0
#2 6 20 140 17 1
eCall 6 38 102 24 1
#4 114 20 60 17 1
eRSTs1 114 38 32 24 1
lRSTs1 114 40 44 20 0
eRSTs2 0 0 91 22 0
eRSTs3 0 0 91 22 0
eRSTs4 0 0 91 22 0
lRSTs2 152 40 110 20 1
#11 238 20 60 17 1
eRSTr1 238 38 32 24 1
lRSTr1 238 40 44 20 0
#14 276 20 150 17 1
eRSTr2 276 38 110 24 1
#16 348 20 90 17 0
eRSTr3 348 38 66 24 0
#18 419 20 90 17 0
eRSTr4 419 38 66 24 0
#20 6 66 140 17 0
eCall2 6 84 102 24 0
#22 6 112 100 17 0
eFreq 6 130 73 24 0
#24 85 112 180 17 0
eName 85 130 132 24 0
#26 222 112 180 17 0
eQTH 222 130 132 24 0
#28 6 158 104 17 1
eDatum 6 176 76 24 1
lDatum 6 178 104 20 0
#31 88 158 90 17 1
ezeit 88 176 66 24 1
lZeit 88 178 90 20 0
leMode 159 158 60 17 1
lMode 159 178 60 20 1
leband 207 158 70 17 1
lband 207 178 70 20 1
lCall 0 0 6 14 1
leNummer 263 158 60 17 1
lNummer 263 178 60 20 1
lQSLs 314 178 140 18 1
lenter 421 178 120 18 1
leqso 304 66 63 17 1
lqso 304 86 63 20 1
lemulti 367 66 66 17 1
lmulti 367 86 66 20 1
lePunkte 433 66 78 17 1
lPunkte 433 86 78 20 1
panelmulties 511 20 228 132 1
panelCAT 650 168 90 26 1
listband 284 20 90 156 0
listmode 218 20 90 156 0
panelEingabe 0 0 754 206
panelButtons 0 206 754 70
panelLog 0 281 754 393
)"},
    {"threeparts", 'D', {ExchSerial, ExchDok, ExchLocator}, false, R"(
lqsopartner 6 2 130 17 1
lcallname 110 2 200 17 0
#2 6 20 140 17 1
eCall 6 38 102 24 1
#4 114 20 60 17 1
eRSTs1 114 38 32 24 1
lRSTs1 114 40 44 20 0
eRSTs2 0 0 91 22 0
eRSTs3 0 0 91 22 0
eRSTs4 0 0 91 22 0
lRSTs2 152 40 110 20 1
#11 238 20 60 17 1
eRSTr1 238 38 32 24 1
lRSTr1 238 40 44 20 0
#14 276 20 90 17 1
eRSTr2 276 38 66 24 1
#16 348 20 90 17 1
eRSTr3 348 38 66 24 1
#18 419 20 90 17 1
eRSTr4 419 38 66 24 1
#20 6 66 140 17 0
eCall2 6 84 102 24 0
#22 6 112 100 17 0
eFreq 6 130 73 24 0
#24 85 112 180 17 0
eName 85 130 132 24 0
#26 222 112 180 17 0
eQTH 222 130 132 24 0
#28 6 158 104 17 1
eDatum 6 176 76 24 1
lDatum 6 178 104 20 0
#31 88 158 90 17 1
ezeit 88 176 66 24 1
lZeit 88 178 90 20 0
leMode 159 158 60 17 1
lMode 159 178 60 20 1
leband 207 158 70 17 1
lband 207 178 70 20 1
lCall 0 0 6 14 1
leNummer 365 112 60 17 1
lNummer 365 132 60 20 1
lQSLs 314 178 140 18 1
lenter 421 178 120 18 0
leqso 304 66 63 17 1
lqso 304 86 63 20 1
lemulti 367 66 66 17 1
lmulti 367 86 66 20 1
lePunkte 433 66 78 17 1
lPunkte 433 86 78 20 1
panelmulties 511 20 228 132 1
panelCAT 650 168 90 26 1
listband 284 20 90 156 0
listmode 218 20 90 156 0
panelEingabe 0 0 754 206
panelButtons 0 206 754 70
panelLog 0 281 754 393
)"},
    {"twocall", 'D', {ExchSerial, ExchDok, 0}, true, R"(
lqsopartner 6 2 130 17 1
lcallname 110 2 200 17 0
#2 6 20 140 17 1
eCall 6 38 102 24 1
#4 114 20 60 17 1
eRSTs1 114 38 32 24 1
lRSTs1 114 40 44 20 0
eRSTs2 152 38 66 24 1
eRSTs3 224 38 66 24 1
eRSTs4 295 38 66 24 0
lRSTs2 152 40 290 20 0
#11 114 66 60 17 1
eRSTr1 114 84 32 24 1
lRSTr1 114 86 44 20 0
#14 152 66 90 17 1
eRSTr2 152 84 66 24 1
#16 224 66 90 17 1
eRSTr3 224 84 66 24 1
#18 295 66 90 17 0
eRSTr4 295 84 66 24 0
#20 6 66 140 17 1
eCall2 6 84 102 24 1
#22 6 112 100 17 0
eFreq 6 130 73 24 0
#24 85 112 180 17 0
eName 85 130 132 24 0
#26 222 112 180 17 0
eQTH 222 130 132 24 0
#28 6 158 104 17 1
eDatum 6 176 76 24 1
lDatum 6 178 104 20 0
#31 88 158 90 17 1
ezeit 88 176 66 24 1
lZeit 88 178 90 20 0
leMode 159 158 60 17 1
lMode 159 178 60 20 1
leband 207 158 70 17 1
lband 207 178 70 20 1
lCall 0 0 6 14 1
leNummer 263 158 60 17 1
lNummer 263 178 60 20 1
lQSLs 314 178 140 18 1
lenter 421 178 120 18 1
leqso 304 112 63 17 1
lqso 304 132 63 20 1
lemulti 367 112 66 17 1
lmulti 367 132 66 20 1
lePunkte 433 112 78 17 1
lPunkte 433 132 78 20 1
panelmulties 511 20 228 132 1
panelCAT 650 168 90 26 1
listband 284 20 90 156 0
listmode 218 20 90 156 0
panelEingabe 0 0 754 206
panelButtons 0 206 754 70
panelLog 0 281 754 393
)"},
    {"freqnameqth", 'I', {ExchSerial, ExchDok, 0}, false, R"(
lqsopartner 6 2 130 17 1
lcallname 110 2 200 17 0
#2 6 20 140 17 1
eCall 6 38 102 24 1
#4 114 20 60 17 1
eRSTs1 114 38 32 24 1
lRSTs1 114 40 44 20 0
eRSTs2 0 0 91 22 0
eRSTs3 0 0 91 22 0
eRSTs4 0 0 91 22 0
lRSTs2 152 40 110 20 1
#11 238 20 60 17 1
eRSTr1 238 38 32 24 1
lRSTr1 238 40 44 20 0
#14 276 20 90 17 1
eRSTr2 276 38 66 24 1
#16 348 20 90 17 1
eRSTr3 348 38 66 24 1
#18 419 20 90 17 0
eRSTr4 419 38 66 24 0
#20 6 66 140 17 0
eCall2 6 84 102 24 0
#22 6 112 100 17 1
eFreq 6 130 73 24 1
#24 85 112 180 17 1
eName 85 130 132 24 1
#26 222 112 180 17 1
eQTH 222 130 132 24 1
#28 6 158 104 17 1
eDatum 6 176 76 24 1
lDatum 6 178 104 20 0
#31 88 158 90 17 1
ezeit 88 176 66 24 1
lZeit 88 178 90 20 0
leMode 159 158 60 17 1
lMode 159 178 60 20 1
leband 207 158 70 17 1
lband 207 178 70 20 1
lCall 0 0 6 14 1
leNummer 263 158 60 17 1
lNummer 263 178 60 20 1
lQSLs 314 178 140 18 1
lenter 421 178 120 18 1
leqso 304 66 63 17 1
lqso 304 86 63 20 1
lemulti 367 66 66 17 1
lmulti 367 86 66 20 1
lePunkte 433 66 78 17 1
lPunkte 433 86 78 20 1
panelmulties 511 20 228 132 1
panelCAT 650 168 90 26 1
listband 284 20 90 156 0
listmode 218 20 90 156 0
panelEingabe 0 0 754 206
panelButtons 0 206 754 70
panelLog 0 281 754 393
)"},
};

class TContestLogWin800Test : public TContestLoggerTest {
protected:
    void SetUp() override {
        TContestLoggerTest::SetUp();
        InstallStdContestLogHooks();
    }
    void TearDown() override {
        Window.reset();
        SetScreenSize(0, 0);
        OwnCall.clear();
        TContestLoggerTest::TearDown();
    }

    // The window of a new log of the case, shown maximised on a screen of the size given.
    TContestLogStd& Show(const TLayoutCase& c, int screenWidth, int screenHeight) {
        Window.reset();
        SetScreenSize(screenWidth, screenHeight);
        OwnCall = "DL9ZZZ";
        TContestDefinition d = PlainDefinition();
        d.Bands = "bce";
        d.ModeNames = {"CW", "SSB"};
        d.RcvdKinds = c.Kinds;
        d.SentKinds = c.Kinds;
        d.TwoCallMode = c.TwoCall ? 1 : 0;
        const int32_t number = AddLog(c.Code, "Test");
        ContestHeaderFile->ReadFind(3, LongToKey5(number));
        ContestHeaderRec().RstSentEditable = 1;
        ContestHeaderRec().RstRcvdEditable = 1;
        ContestHeaderFile->UpdateRecord();
        Window = std::make_unique<TContestLogStd>(nullptr, number, d);
        TContestLogStd& w = *Window;
        EXPECT_TRUE(w.Opened);
        w.SetClientSize(screenWidth, screenHeight - 30);
        w.FormShow(&w);
        return w;
    }

    std::unique_ptr<TContestLogStd> Window;
};

// The entry panel's controls, shown or not, one a line in the window's order (the panel's stacking),
// then the panels of the log area.
std::string EntryGeometry(TContestLogStd& w) {
    std::string lines = "\n";
    char line[160];
    int index = 0;
    std::vector<TControl*> onPanel;
    for (QObject* child : w.panelEingabe.Handle()->children())
        for (TControl* c : static_cast<TForm&>(w).Components())
            if (c->Handle() == child && c->Parent() == &w.panelEingabe) onPanel.push_back(c);
    for (TControl* c : onPanel) {
        const std::string name = c->Name().empty() ? "#" + std::to_string(index) : c->Name();
        ++index;
        std::snprintf(line, sizeof line, "%s %d %d %d %d %d\n", name.c_str(), c->Left(), c->Top(), c->Width(),
                      c->Height(), c->Visible() ? 1 : 0);
        lines += line;
    }
    for (TControl* c : std::initializer_list<TControl*>{&w.panelEingabe, &w.panelButtons, &w.panelLog}) {
        std::snprintf(line, sizeof line, "%s %d %d %d %d\n", c->Name().c_str(), c->Left(), c->Top(),
                      c->Width(), c->Height());
        lines += line;
    }
    return lines;
}

// The width the text takes in the control's font.
int TextWidthIn(const TControl& control, const std::string& text) {
    return QFontMetrics(control.Handle()->font()).horizontalAdvance(ToQt(text));
}

// On an 800x600 screen the entry line flows into rows: no caption, field or value label covers another
// or the multiplier cells and the rig button, each field shows its usual content, and the list keeps
// room below the buttons.
TEST_F(TContestLogWin800Test, EntryLineAt800PixelsStandsApartAndShowsItsContents) {
    for (const TLayoutCase& c : LayoutCases) {
        SCOPED_TRACE(c.Name);
        TContestLogStd& w = Show(c, 800, 600);
        const int inside = std::min(w.ClientWidth(), 800) - w.panelContLog.Left();
        ASSERT_LE(w.panelEingabe.Width(), inside);
        // lCall is an empty value label the window never places.
        ControlsApart(w, w.panelEingabe, w.panelEingabe.Width(), {&w.lCall});
        const struct {
            const TControl* Field;
            const char* Text;
        } contents[] = {
            {&w.eCall, "DL1ABC/QRP"}, {&w.eCall2, "DL1ABC/QRP"}, {&w.eRSTs1, "599"},
            {&w.eRSTr1, "599"},       {&w.eRSTr2, "B01JO6"},     {&w.eRSTr3, "B01JO6"},
            {&w.eRSTr4, "B01JO6"},    {&w.eRSTs2, "B01JO6"},     {&w.eRSTs3, "B01JO6"},
            {&w.lNummer, "1234"},     {&w.lRSTs2, "0001"},       {&w.eDatum, "15.12.2026"},
            {&w.ezeit, "23:59"},      {&w.lband, "160 m"},       {&w.lMode, "RTTY"},
            {&w.eFreq, "14000,000"},
        };
        for (const auto& f : contents) {
            if (!f.Field->Visible()) continue;
            // Room for the text inside the field's frame and margins.
            EXPECT_GE(f.Field->Width(), TextWidthIn(*f.Field, f.Text) + 6) << f.Field->Name();
        }
        for (TLabel* caption : {&w.leCall, &w.lersts, &w.lerstr, &w.lRST2Name, &w.lRST3Name, &w.lRST4Name,
                                &w.leqso, &w.lemulti, &w.lePunkte, &w.leNummer, &w.lQSLs}) {
            if (!caption->Visible()) continue;
            std::string shown;
            for (char ch : caption->Caption())
                if (ch != '&') shown += ch;
            EXPECT_GE(caption->Width(), TextWidthIn(*caption, shown)) << caption->Caption();
        }
        // The panels below make room for the rows; the list keeps a few lines.
        EXPECT_EQ(w.panelButtons.Top(), w.panelEingabe.Height());
        EXPECT_GE(w.panelLog.Top(), w.panelButtons.Top() + w.panelButtons.Height());
        EXPECT_GE(w.Brow.Height(), 60);
        EXPECT_LE(w.panelContLog.Top() + w.panelContLog.Height(), w.ClientHeight());
        // Shown once more (back from another window) the entry line stays as it is.
        const std::string flowed = EntryGeometry(w);
        w.FormShow(&w);
        EXPECT_EQ(EntryGeometry(w), flowed);
    }
}

// At 1024 pixels the entry line looked right before the rows could flow: it keeps its geometry.
TEST_F(TContestLogWin800Test, EntryLineAt1024PixelsKeepsItsGeometry) {
    for (const TLayoutCase& c : LayoutCases) {
        SCOPED_TRACE(c.Name);
        TContestLogStd& w = Show(c, 1024, 768);
        EXPECT_EQ(EntryGeometry(w), c.At1024);
    }
}

} // namespace
