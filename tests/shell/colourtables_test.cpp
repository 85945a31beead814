/*
 * Pins the colours that layout presets 0, 1 and 2 write into global colour variables, and sample
 * entries of three palette tables. The tests work on globals: the preset test puts back the preset
 * it found, while the palette test leaves the defaults loaded.
 */
#include "shell/colourtables.h"

#include <gtest/gtest.h>

namespace {

TEST(TColourTables, PresetsSetEveryColourOfTheirColumn) {
    const uint8_t saved = LayoutPreset;
    ApplyLayoutPreset(1);
    EXPECT_EQ(LayoutPreset, 1);
    EXPECT_EQ(PanelColour, 0x02D8CDCC);
    EXPECT_EQ(ListColour, 0x02D8CDCC);
    EXPECT_EQ(MenuColour, 0x02B1999A);
    EXPECT_EQ(DesktopColour, 0x00685758);
    EXPECT_EQ(EntryCaptionColour, 0x02AADFFF);
    // Zeroed first so that the value expected below has to come from preset 2 and not from preset
    // 1.
    StatWorkedColour = 0;
    ApplyLayoutPreset(2);
    EXPECT_EQ(MenuColour, 0x021D8C1D);
    EXPECT_EQ(DesktopColour, 0x02984E00);
    EXPECT_EQ(StatWorkedColour, 0x021DCD1D);
    ApplyLayoutPreset(0);
    EXPECT_EQ(PanelColour, 0x02F7D2C0);
    EXPECT_EQ(DesktopColour, 0x02CF9F7F);
    EXPECT_EQ(EntryCaptionColour, 0x0255BFFF);
    ApplyLayoutPreset(saved);
}

TEST(TColourTables, DefaultPalettes) {
    PoliticalPalettes = {};
    LoadDefaultPalettes();
    EXPECT_EQ(PoliticalPalettes[0][0], 0x0299D8ED);
    EXPECT_EQ(PoliticalPalettes[0][15], 0x00FF0000);
    EXPECT_EQ(PoliticalPalettes[0][16], 0x02C0C0C0);
    EXPECT_EQ(PhysicalPalettes[0][19], 0x00000000);
    EXPECT_EQ(DlPalettes[0][14], 0x02393939);
    // Political palette 4 is grey except its slots 11 to 16.
    EXPECT_EQ(PoliticalPalettes[3][0], 0x02C0C0C0);
    EXPECT_EQ(PoliticalPalettes[3][10], 0x000000FF);
    EXPECT_EQ(PoliticalPalettes[3][15], 0x00FF0000);
    EXPECT_EQ(DlPalettes[2][0], 0x02C0C0C0);
}

} // namespace
