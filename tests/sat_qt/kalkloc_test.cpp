// The locator calculator window: distance, coordinates of a locator and the locator of coordinates in
// the three notations, the invalid-input message and closing with Escape.
#include "sat/kalkloc.h"

#include "core/responder.h"
#include "core/settings.h"
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

namespace {

// Checks the locator calculator on two levels. The text functions are called directly with strings
// and their fixed-width results compared. The window is then driven as a user would drive it:
// edits are filled, a button is clicked and the captions are read back. Message boxes go to a
// scripted responder, so an answer has to be queued before the click that opens the box.
const char* const InvalidInput = "ung\xFCltige Eingabe";

class TKalkLocatorTest : public ::testing::Test {
protected:
    void SetUp() override { ProgLanguage = 1; }
    // An answer still queued here means that a message box the test counted on did not open.
    void TearDown() override { EXPECT_TRUE(Responder.AllAnswered()); }
    TScriptedResponder Responder;
    // Both members are constructed before SetUp runs, the responder first, so it is in place while
    // the window is built and outlives it. The language set in SetUp reaches only texts made after
    // construction.
    TKalkLocator Window;
};

} // namespace

TEST(KalkLocatorTextTest, DistancePictures) {
    const TLocatorDistanceTexts same = LocatorDistanceTexts("JO62MM", "jo62mm");
    EXPECT_TRUE(same.Valid);
    EXPECT_EQ(same.Qrb, "      0");
    EXPECT_EQ(same.Beam, "  0,00");
    const TLocatorDistanceTexts far = LocatorDistanceTexts("JO62MM", "JO40HC");
    EXPECT_TRUE(far.Valid);
    EXPECT_EQ(far.Qrb.size(), 7u);
    EXPECT_EQ(far.Beam.size(), 6u);
    EXPECT_EQ(far.Beam[3], ',');
    // XX lies beyond the last field letter R, and the second pair has an empty target. Both give
    // the same zero pictures as two equal locators, so only Valid tells the cases apart.
    for (const auto& [a, b] : {std::pair{"XX99", "JO62MM"}, std::pair{"JO62MM", ""}}) {
        const TLocatorDistanceTexts bad = LocatorDistanceTexts(a, b);
        EXPECT_FALSE(bad.Valid);
        EXPECT_EQ(bad.Qrb, "      0");
        EXPECT_EQ(bad.Beam, "  0,00");
    }
}

// Known distances and headings between subsquare centres: the great circle on the sphere of
// 111.12 km per degree, heading from the first towards the second (computed independently with the
// haversine and the two-argument arctangent).
TEST(KalkLocatorTextTest, DistanceAndBeamOfKnownPairs) {
    struct TCase {
        const char *From, *To, *Qrb, *Beam;
    };
    // The last row can be followed by hand: the centres lie at 89.979 degrees south and north,
    // 179.958 degrees apart, and times 111.12 that is 19997 km. Their longitudes differ by only
    // 0.083 degrees across the date line, so the heading is a hair west of north.
    const TCase cases[] = {
        {"JO62QM", "IO91WM", "    928", "268,50"},  // Berlin - London
        {"JN58TD", "KP20LE", "   1588", " 27,68"},  // Munich - Helsinki
        {"JO62QM", "FN31PR", "   6222", "296,09"},  // Berlin - New York
        {"FN31PR", "CM87WS", "   4187", "280,83"},  // New York - San Francisco
        {"IO91WM", "PM95VQ", "   9555", " 31,62"},  // London - Tokyo
        {"JO62QM", "BL11BH", "  11754", "351,53"},  // Berlin - Honolulu, over the pole
        {"FN31PR", "QF56OD", "  16091", "268,25"},  // New York - Sydney
        {"AA00AA", "RR99XX", "  19997", "359,96"},  // opposite corners of the grid
    };
    for (const TCase& c : cases) {
        const TLocatorDistanceTexts t = LocatorDistanceTexts(c.From, c.To);
        EXPECT_TRUE(t.Valid) << c.From << " " << c.To;
        EXPECT_EQ(t.Qrb, c.Qrb) << c.From << " " << c.To;
        EXPECT_EQ(t.Beam, c.Beam) << c.From << " " << c.To;
    }
}

// Numbers far outside any coordinate read as 0 instead of overflowing the whole degrees.
TEST(KalkLocatorTextTest, AbsurdNumbersReadAsZero) {
    // The longitude has to stay non-zero: an input that reads as zero throughout gives an empty
    // locator, and two empty strings would compare equal without showing anything.
    EXPECT_EQ(LocatorOfCoords(2, "1e300", "", "", "13,5", "", "", "Nord", "Ost"),
              LocatorOfCoords(2, "0", "", "", "13,5", "", "", "Nord", "Ost"));
    EXPECT_EQ(LocatorOfCoords(1, "52", "1e300", "", "13", "5e20", "", "Nord", "Ost"),
              LocatorOfCoords(1, "52", "0", "", "13", "0", "", "Nord", "Ost"));
    EXPECT_EQ(LocatorOfCoords(0, "52", "99999999999", "0", "13", "0", "0", "Nord", "Ost"),
              LocatorOfCoords(0, "52", "0", "0", "13", "0", "0", "Nord", "Ost"));
}

TEST(KalkLocatorTextTest, LocatorOfCoordinatesInEachNotation) {
    // 52 grd 31 min 0 sec Nord, 13 grd 25 min 0 sec Ost lies in field JO.
    const std::string dms = LocatorOfCoords(0, "52", "31", "0", "13", "25", "0", "Nord", "Ost");
    // Longitude 13.41667 + 180 = 193.41667 gives J (9 x 20), square 6 (x 2) and a rest of 1.41667
    // degrees, which is 17 subsquares of 5 minutes, hence R. Latitude 52.51667 + 90 gives O, 2 and
    // 0.51667 degrees, 12.4 subsquares of 2.5 minutes, hence M.
    EXPECT_EQ(dms, "JO62RM");
    EXPECT_EQ(LocatorOfCoords(1, "52", "31,0", "", "13", "25.0", "", "Nord", "Ost"), dms);
    // The longitude sits exactly on the western edge of subsquare R. The last digit is rounded up,
    // so the decimal value falls just inside it.
    EXPECT_EQ(LocatorOfCoords(2, "52,516666667", "", "", "13,416666667", "", "", "Nord", "Ost"), dms);
    // A sign typed into a field is dropped: the hemisphere comes from the combo boxes.
    EXPECT_EQ(LocatorOfCoords(0, "-52", "31", "0", "-13", "25", "0", "Nord", "Ost"), dms);
    // South is split into two literals because the d would otherwise be read as a further digit of
    // the hex escape. 33.87 south is 56.13 from the pole, which is F, and 331.2 degrees from 180
    // west is Q.
    EXPECT_EQ(LocatorOfCoords(0, "33", "52", "0", "151", "12", "0",
                              "S\xFC"
                              "d",
                              "Ost")
                  .substr(0, 2),
              "QF");
    EXPECT_EQ(LocatorOfCoords(0, "40", "45", "0", "73", "59", "0", "Nord", "West").substr(0, 2), "FN");
    // Empty text, 0,0 and the letter x read as zero, and a position that is zero throughout gives
    // no locator, although 0/0 is a point on the map.
    for (int notation = 0; notation < 3; ++notation)
        EXPECT_EQ(LocatorOfCoords(notation, "0", "", "0", "", "0,0", "x", "Nord", "Ost"), "") << notation;
}

TEST(KalkLocatorTextTest, CoordinatesOfALocator) {
    const TLocatorCoordTexts t = LocatorCoordTexts("JO62QM");
    ASSERT_TRUE(t.Valid);
    EXPECT_EQ(t.LatDeg1, "  52 grd");
    EXPECT_EQ(t.LatMin1, "  31 min");
    EXPECT_EQ(t.LonDeg1, "  13 grd");
    EXPECT_EQ(t.LonMin1.substr(4), " min");
    EXPECT_EQ(t.LatSec1.substr(4), " sec");
    // The position is the centre of the subsquare: 52 grd + 12 x 2.5 min + 1.25 min = 52 grd 31.25
    // min, or 52.521 as a decimal.
    EXPECT_EQ(t.LatMin2, "  31,250 min");
    EXPECT_EQ(t.LatDeg3, "  52,521 grd");
    EXPECT_EQ(t.LatHemisphere, "Nord");
    EXPECT_EQ(t.LonHemisphere, "Ost");
    const TLocatorCoordTexts south = LocatorCoordTexts("QF56OD");
    EXPECT_EQ(south.LatHemisphere, "S\xFC"
                                   "d");
    EXPECT_EQ(south.LatDeg1.find('-'), std::string::npos);
    EXPECT_EQ(LocatorCoordTexts("FN20").LonHemisphere, "West");
    const TLocatorCoordTexts bad = LocatorCoordTexts("XX99");
    EXPECT_FALSE(bad.Valid);
    EXPECT_EQ(bad.LatDeg1, "   0 grd");
    EXPECT_EQ(bad.LatDeg3, "   0,000 grd");
}

TEST_F(TKalkLocatorTest, OpensOnTheFirstNotationWithItsGroupsOnly) {
    EXPECT_EQ(Window.Caption(), "Locatorberechnungen");
    EXPECT_EQ(Window.eGradauswahl.ItemIndex(), 0);
    EXPECT_TRUE(Window.KeyPreview());
    EXPECT_TRUE(Window.Koordinaten1.Visible());
    EXPECT_TRUE(Window.Suchen1.Visible());
    for (TControl* hidden : {(TControl*)&Window.Koordinaten2, (TControl*)&Window.Koordinaten3,
                             (TControl*)&Window.Suchen2, (TControl*)&Window.Suchen3})
        EXPECT_FALSE(hidden->Visible());
    // Switching keeps what each group holds.
    Window.eSBgrad1.SetText("52");
    // The handler is called by hand, so the test does not depend on SetItemIndex raising the
    // change event.
    Window.eGradauswahl.SetItemIndex(2);
    Window.eGradauswahlChange(&Window.eGradauswahl);
    EXPECT_TRUE(Window.Koordinaten3.Visible());
    EXPECT_TRUE(Window.Suchen3.Visible());
    EXPECT_FALSE(Window.Suchen1.Visible());
    Window.eGradauswahl.SetItemIndex(0);
    Window.eGradauswahlChange(&Window.eGradauswahl);
    EXPECT_EQ(Window.eSBgrad1.Text(), "52");
}

TEST_F(TKalkLocatorTest, DistanceOfTheSameLocatorIsZeroAndAnInvalidOneIsReported) {
    Window.eLoc1.SetText("jo62mm");
    EXPECT_EQ(Window.eLoc1.Text(), "JO62MM"); // upper case as typed
    Window.eLoc2.SetText("JO62MM");
    Window.btnEntfernung.Click();
    EXPECT_EQ(Window.lQRB.Caption(), "      0");
    EXPECT_EQ(Window.lBeam.Caption(), "  0,00");
    Window.eLoc2.SetText("XX99");
    Responder.AnswerButton("OK");
    Window.btnEntfernung.Click();
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{InvalidInput}));
    EXPECT_EQ(Window.lQRB.Caption(), "      0");
}

TEST_F(TKalkLocatorTest, CoordinatesGroupKeepsTheHemispheresOfTheLastValidLocator) {
    Window.btnKoordinaten1.Click(); // empty: nothing
    EXPECT_EQ(Window.lKBGrad1.Caption(), "");
    Window.eKLoc1.SetText("JO62QM");
    Window.btnKoordinaten1.Click();
    EXPECT_EQ(Window.lKBGrad1.Caption(), "  52 grd");
    EXPECT_EQ(Window.lbricht1.Caption(), "Nord");
    EXPECT_EQ(Window.llricht1.Caption(), "Ost");
    Window.eKLoc1.SetText("XX99");
    Responder.AnswerButton("OK");
    Window.btnKoordinaten1.Click();
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{InvalidInput}));
    EXPECT_EQ(Window.lKBGrad1.Caption(), "   0 grd");
    EXPECT_EQ(Window.lKLsec1.Caption(), "   0 sec");
    EXPECT_EQ(Window.lbricht1.Caption(), "Nord");

    Window.eKLoc2.SetText("JO62QM");
    Window.btnKoordinaten2.Click();
    EXPECT_EQ(Window.lKBmin2.Caption(), "  31,250 min");
    Window.eKLoc3.SetText("JO62QM");
    Window.btnKoordinaten3.Click();
    EXPECT_EQ(Window.lKBgrad3.Caption(), "  52,521 grd");
}

TEST_F(TKalkLocatorTest, LocatorSearchInEachNotation) {
    Window.eSBgrad1.SetText("52");
    Window.eSBMin1.SetText("31");
    Window.eSLgrad1.SetText("13");
    Window.eSLmin1.SetText("25");
    Window.eSLRicht1.SetItemIndex(1); // Ost
    Window.btnSuchen1.Click();
    EXPECT_EQ(Window.lSLoc1.Caption(), "JO62RM");
    Window.eSBgrad2.SetText("52");
    Window.eSBmin2.SetText("31,5");
    Window.eSLgrad2.SetText("13");
    Window.eSLmin2.SetText("25,5");
    // The direction boxes of this group are left as they open, and JO62 can only come out if they
    // stand for north and east.
    Window.btnSuchen2.Click();
    EXPECT_EQ(Window.lSLoc2.Caption().substr(0, 4), "JO62");
    Window.eSBgrad3.SetText("40,75");
    Window.eSLgrad3.SetText("73,98");
    Window.eSLRicht3.SetItemIndex(0); // West
    Window.btnSuchen3.Click();
    // 180 - 73.98 = 106.02 gives F and square 3, 40.75 + 90 = 130.75 gives N and square 0.
    EXPECT_EQ(Window.lSLoc3.Caption().substr(0, 4), "FN30");
    // All zero clears the result.
    for (TEdit* e : {&Window.eSBgrad1, &Window.eSBMin1, &Window.eSLgrad1, &Window.eSLmin1})
        e->SetText("0");
    Window.btnSuchen1.Click();
    EXPECT_EQ(Window.lSLoc1.Caption(), "");
}

TEST_F(TKalkLocatorTest, EscapeClosesWithCancel) {
    uint16_t key = VK_ESCAPE;
    Window.FormKeyDown(&Window, key, {});
    EXPECT_EQ(Window.ModalResult(), mrCancel);
    EXPECT_EQ(Window.btnAbbrechen.ModalResult(), mrCancel);
}

TEST(KalkLocatorShowTest, ShowsModallyUnderItsClassName) {
    TScriptedResponder responder;
    responder.AnswerModal(mrCancel);
    ShowLocatorCalculator();
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].Kind, "modal");
    // The responder's record carries the class name in Caption and the window's own title in Text.
    EXPECT_EQ(responder.Shown()[0].Caption, "TKalkLocator");
    EXPECT_EQ(responder.Shown()[0].Text, "Locatorberechnungen");
}
