/*
 * Checks the two colour helpers: shading by a signed percentage, which stops at white and black,
 * and the choice of white or black text for a given background.
 */
#include "components/lookhelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(LookColours, ShadeLightensAndDarkens) {
    EXPECT_EQ(ShadeColor(clWhite, -10), RGB(230, 230, 230));
    EXPECT_EQ(ShadeColor(clBlack, 50), RGB(127, 127, 127));
    EXPECT_EQ(ShadeColor(RGB(128, 128, 128), -10), RGB(57, 57, 57));
    EXPECT_EQ(ShadeColor(RGB(12, 200, 99), 0), RGB(12, 200, 99));
    EXPECT_EQ(ShadeColor(clWhite, 60), clWhite);
    EXPECT_EQ(ShadeColor(clBlack, -60), clBlack);
    // System and palette colours are resolved first.
    EXPECT_EQ(ShadeColor(clWindow, -10), RGB(230, 230, 230));
    EXPECT_EQ(ShadeColor(PaletteRGB(255, 255, 255), -10), RGB(230, 230, 230));
}

TEST(LookColours, ContrastTurnsAtThreeHundredEightyThree) {
    // The three channels add up to 127 + 128 + 127 = 382 here and to 383 in the next check, where
    // the text changes to black.
    EXPECT_EQ(ContrastTextColor(RGB(127, 128, 127)), clWhite);
    EXPECT_EQ(ContrastTextColor(RGB(128, 128, 127)), clBlack);
    EXPECT_EQ(ContrastTextColor(clNavy), clWhite);
    EXPECT_EQ(ContrastTextColor(clWindow), clBlack);
    EXPECT_EQ(ContrastTextColor(0x0055BFFF), clBlack);
}

} // namespace
