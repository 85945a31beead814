/*
 * Translates a key and its modifiers into a numeric command code. Shift is settled first with two
 * keys of its own, then F2 to F10 are computed, and the remaining keys are looked up in a table.
 */
#include "components/opcmd.h"

#include "platform/vcl/keys.h"

namespace {

// A 0 in Plain or Ctrl means that the key gives no command in that state.
struct TKeyCommand {
    uint16_t Key;
    uint16_t Plain;
    uint16_t Ctrl;
};

// The letters skip 1009, 1023 and 1024 (J, X, Y give nothing); C gives nothing either.
constexpr TKeyCommand KeyCommands[] = {
    {9, 179, 0},      {13, 3, 0},       {27, 4, 0},       {33, 14, 0},      {34, 15, 0},
    {38, 12, 0},      {40, 13, 0},      {45, 187, 0},     {46, 188, 0},     {'A', 1001, 183},
    {'B', 1002, 182}, {'D', 1003, 184}, {'E', 1004, 149}, {'F', 1005, 189}, {'G', 1006, 145},
    {'H', 1007, 143}, {'I', 1008, 180}, {'K', 1010, 193}, {'L', 1011, 181}, {'M', 1012, 191},
    {'N', 1013, 146}, {'O', 1014, 147}, {'P', 1015, 194}, {'Q', 1016, 199}, {'R', 1017, 190},
    {'S', 1018, 195}, {'T', 1019, 148}, {'U', 1020, 196}, {'V', 1021, 142}, {'W', 1022, 192},
    {'Z', 1025, 185}, {107, 197, 0},    {109, 198, 0},    {VK_F1, 0, 169},
};

} // namespace

void BrowKeyToCommand(uint16_t& code, unsigned shift, uint16_t key) {
    code = 0;
    if (shift == ssShift) {
        if (key == VK_F1) code = 141;
        if (key == VK_F4) code = 140;
        return;
    }
    if (shift != 0 && shift != ssCtrl) return;
    const bool ctrl = shift == ssCtrl;
    // The nine keys have consecutive codes: F5 lies 3 above F2 and gives 153 alone, 173 with Ctrl.
    if (key >= VK_F2 && key <= VK_F10) {
        code = static_cast<uint16_t>((ctrl ? 170 : 150) + (key - VK_F2));
        return;
    }
    for (const TKeyCommand& k : KeyCommands)
        if (k.Key == key) {
            code = ctrl ? k.Ctrl : k.Plain;
            return;
        }
}
