/*
 * Holds the built-in colours and copies them into the program's global settings. The default
 * palettes are assembled once from three base tables and a grey filler, and LoadDefaultPalettes
 * assigns them to the global palette arrays. ApplyLayoutPreset works independently of that and
 * overwrites the interface colours, partly from a preset row and partly with values common to the
 * three presets.
 */
#include "shell/colourtables.h"

namespace {

constexpr TColor White = 0x00FFFFFF;
constexpr TColor Black = 0x00000000;
constexpr TColor Grey = 0x02C0C0C0;

constexpr TMapPalette Political1 = {0x0299D8ED, 0x02A2D002, 0x0299ED99, 0x02B4B9FE, 0x02ECECEC, 0x0299EDBD, 0x02C9ABBD,
                                    0x0299EDEC, 0x02939393, 0x02E6CCB7, 0x020146D3, 0x02494949, 0x025E9FE1, 0x02C080FF,
                                    0x000000FF, 0x00FF0000, Grey,       Grey,       Grey,       Grey};
constexpr TMapPalette Physical1 = {0x029C6B4A, 0x029C5A42, 0x02945239, 0x02844A31, 0x027B4229, 0x026B3929, 0x02D0B790,
                                   0x027A9C68, 0x0280A06F, 0x026FA080, 0x027BA97C, 0x0290BCBF, 0x02A0D7D0, 0x02B0E7EF,
                                   0x028FC7E0, 0x0270B8D0, 0x0262AFCC, 0x00FFFFFF, 0x000000FF, 0x00000000};
constexpr TMapPalette Dl1 = {0x0288A981, 0x026FA080, 0x0288A981, 0x0290B291, 0x029CB8B1, 0x02A7D2CD, 0x02B0E7EF,
                             0x028FC7E0, 0x0270B8D0, 0x02529FBC, 0x02A69559, 0x02D0B790, 0x026F83D9, 0x000000FF,
                             0x02393939, 0x00000000, Grey,       Grey,       Grey,       Grey};

TMapPalette AllGrey() {
    TMapPalette palette{};
    palette.fill(Grey);
    return palette;
}

TDefaultPalettes BuildDefaults() {
    TDefaultPalettes d{};
    // The further palettes start as copies of the first; the operator tunes them in the palette dialog.
    d.Political = {Political1, Political1, Political1, AllGrey()};
    const TColor political4[6] = {0x000000FF, 0x00000000, 0x00808080, 0x00808080, 0x000000FF, 0x00FF0000};
    // Fills entries 10 to 15 of the fourth political palette, the first value going to entry 10;
    // entries 0 to 9 and 16 to 19 stay grey.
    for (int i = 0; i < 6; ++i)
        d.Political[3][10 + i] = political4[i];
    d.Physical.fill(Physical1);
    d.Dl = {Dl1, Dl1, AllGrey(), AllGrey()};
    for (int p = 2; p < 4; ++p)
        for (int slot = 17; slot < 20; ++slot)
            d.Dl[p][slot] = Grey;
    return d;
}

struct TPreset {
    TColor Panel, List, Menu, Desktop, EntryCaption;
};
// The row number is the value kept in LayoutPreset, and the values in a row follow the field order
// of TPreset, so neither may be reordered alone.
constexpr TPreset Presets[3] = {
    {0x02F7D2C0, White, 0x02A66C50, 0x02CF9F7F, 0x0255BFFF},
    {0x02D8CDCC, 0x02D8CDCC, 0x02B1999A, 0x00685758, 0x02AADFFF},
    {0x02F7D2C0, 0x02EDF2F1, 0x021D8C1D, 0x02984E00, 0x02AADFFF},
};

} // namespace

const TDefaultPalettes& DefaultPalettes() {
    // Built on first use, so it does not depend on the initialisation order of other globals.
    static const TDefaultPalettes defaults = BuildDefaults();
    return defaults;
}

void LoadDefaultPalettes() {
    const TDefaultPalettes& d = DefaultPalettes();
    // These are copies: later changes to the global palettes leave the defaults intact, but
    // calling this again discards such changes.
    PoliticalPalettes = d.Political;
    PhysicalPalettes = d.Physical;
    DlPalettes = d.Dl;
}

void ApplyLayoutPreset(int preset) {
    // Must come before both the store and the table access; a preset of 7, for example, becomes 0
    // in LayoutPreset and selects row 0.
    if (preset < 0 || preset > 2) preset = 0;
    LayoutPreset = static_cast<uint8_t>(preset);
    const TPreset& p = Presets[preset];
    PanelColour = p.Panel;
    TextColour = White;
    HeadingColour = White;
    ListColour = p.List;
    ListTextColour = Black;
    MenuColour = p.Menu;
    DesktopColour = p.Desktop;
    EntryCaptionColour = p.EntryCaption;
    EntryPanelColour = White;
    EntryTextColour = Black;
    StatConfirmedColour = 0x0220BCFF;
    StatWorkedColour = 0x021DCD1D;
    EntryButtonColour = 0x02AADFFF;
}
