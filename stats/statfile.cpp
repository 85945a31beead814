/*
 * Turns a category mask into its record letter and its German caption. WinningCategory picks the
 * table entry for both, so letter and caption agree even when a mask has several bits. Captions
 * come from fixed texts, or from names in the settings for the area and user log categories.
 * InstallStatisticsHooks hands the letter lookup to other code through a function pointer.
 */
#include "stats/statfile.h"

#include "components/autoqsl.h"
#include "core/settings.h"

#include <array>

namespace {

// A text whose escape is followed by a hex digit is written as two literals, since "\xDFfe" would
// be read as one overlong escape.
struct TCategoryText {
    TStatCategory Bit;
    char Letter;
    // Fixed captions in forms 0..3; empty for the categories named by the settings.
    std::array<const char*, 4> Forms;
    int UserLog; // 0..5 for the user logs, -1 otherwise
};

// In the order of the mask bits.
const std::array<TCategoryText, 20> Categories{{
    {0x1, 'X', {"DXCC", "aktuelles DXCC", "alle DXCC", "DXCC"}, -1},
    {0x2, 'O', {"", "", "", ""}, -1},
    {0x4, 'Y', {"US-County", "aktuelles US-County", "alle US-Counties", "US-Counties"}, -1},
    {0x8, 'S', {"US-Staat", "aktueller US-Staat", "alle US-Staaten", "US-Staaten"}, -1},
    {0x10, 'I', {"IOTA", "aktuelle IOTA-Nr", "alle IOTA-Nummern", "IOTA"}, -1},
    {0x20,
     'G',
     {"Loc-Gro\xDF"
      "feld",
      "aktuelles Loc-Gro\xDF"
      "feld",
      "alle Loc-Gro\xDF"
      "felder",
      "Loc-Gro\xDF"
      "felder"},
     -1},
    {0x40, 'M', {"Locator", "aktueller Locator", "alle Locator", "Locator"}, -1},
    {0x80,
     'K',
     {"Loc-Kleinstfeld", "aktuelles Loc-Kleinstfeld", "alle Loc-Kleinstfelder", "Loc-Kleinstfelder"},
     -1},
    {0x100, 'W', {"CQ", "aktuelle CQ-Zone", "alle CQ-Zonen", "CQ-Zonen"}, -1},
    {0x200, 'E', {"WAE", "aktuelles WAE", "alle WAE", "WAE"}, -1},
    {0x400, 'C', {"Kontinent", "aktueller Kontinent", "alle Kontinente", "Kontinente"}, -1},
    {0x800,
     'Z',
     {"Special", "aktueller Special-Eintrag", "alle Special-Eintr\xE4ge", "Special-Eintr\xE4ge"},
     -1},
    {0x1000, 'L', {"", "", "", ""}, -1},
    {0x2000, 'U', {"ITU", "aktuelle ITU-Zone", "alle ITU-Zonen", "ITU-Zonen"}, -1},
    {0x4000, 'A', {"", "", "", ""}, 0},
    {0x8000, 'B', {"", "", "", ""}, 1},
    {0x10000, 'D', {"", "", "", ""}, 2},
    {0x20000, 'F', {"", "", "", ""}, 3},
    {0x40000, 'H', {"", "", "", ""}, 4},
    {0x80000, 'J', {"", "", "", ""}, 5},
}};

// The category of the mask that wins: the highest letter among its bits.
const TCategoryText* WinningCategory(TStatCategory mask) {
    // The table is in bit order, not letter order, so all of it is compared: 0x300 holds W and E,
    // and W wins though its bit is lower. A mask without a category bit, such as StatOverview
    // alone, gives null.
    const TCategoryText* best = nullptr;
    for (const TCategoryText& c : Categories)
        if ((mask & c.Bit) != 0 && (best == nullptr || c.Letter > best->Letter)) best = &c;
    return best;
}

std::string NamedCaption(const std::string& name, uint8_t form) {
    switch (form) {
    case 1:
        return "aktueller " + name + "-Eintrag";
    case 2:
        return "alle " + name + "-Eintr\xE4ge";
    case 3:
        return name + "-Eintr\xE4ge";
    default:
        return name;
    }
}

char LetterHook(uint32_t categoryBit) {
    return StatCategoryLetter(categoryBit);
}

} // namespace

char StatCategoryLetter(TStatCategory mask) {
    const TCategoryText* c = WinningCategory(mask);
    return c != nullptr ? c->Letter : '\0';
}

std::string StatCategoryCaption(TStatCategory mask, uint8_t form) {
    const TCategoryText* c = WinningCategory(mask);
    // StatOverview counts only in the absence of a category bit.
    if (c == nullptr)
        return (mask & StatOverview) != 0 ? std::string("\xDC"
                                                        "bersicht")
                                          : std::string();
    // The area categories go by the captions of the area fields ("DOK/Gebiet1", "LDK/Gebiet2"), not by
    // the short name "DOK" that the matrices and the DOK rule use.
    if (c->Letter == 'O') return NamedCaption(Area1Caption, form);
    if (c->Letter == 'L') return NamedCaption(Area2Caption, form);
    if (c->UserLog >= 0) {
        const std::string& name = LogFieldLabel[static_cast<size_t>(c->UserLog)];
        // Names are cut to 10 characters here, which keeps form 1 within 28 and form 2 within 24.
        // Form 3 keeps the name but cuts the finished caption: a name of 12 makes 21 characters
        // and loses the last two. Form 0 stays uncut.
        if (form == 1 || form == 2) return NamedCaption(name.substr(0, 10), form);
        std::string caption = NamedCaption(name, form);
        if (form == 3 && caption.size() > 19) caption.resize(19);
        return caption;
    }
    // Form numbers above 3 fall back to form 0, as in NamedCaption.
    return c->Forms[form <= 3 ? form : 0];
}

void InstallStatisticsHooks() {
    StatCategoryLetterHook = LetterHook;
}
