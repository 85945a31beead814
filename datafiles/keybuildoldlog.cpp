// Keys of the earlier product's logbooks: the 98 format (721-byte records) and the 99 and 2000
// formats (293-byte records), each as a logbook and as a file of selected QSOs.
#include "datafiles/keybuild.h"

#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/keyparts.h"
#include "engine/globrout.h"

namespace {

// The three formats share one record layout. The value decides which key numbers get built: up to
// 14 for Is99, 16 for Is2000 and 19 for Is2000Selected. It also decides the form of key 3.
enum class TZlxFormat { Is99, Is2000, Is2000Selected };

// The QSO keys of the 293-byte layouts.
void Zalix293Key(const void* record, TZlxFormat format, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 293);
    const std::string d = r.D(40), t = r.T(44);
    // The lambdas run only in the case that uses them, so a key without the home call costs no
    // call parsing.
    auto home = [&] {
        std::string part;
        GetCallsignPart(r.Text(4), CallPartHome, part);
        return PadStr(part, 14);
    };
    auto m = [&] { return std::string(1, ModeToModeClass(r.Text(71))); };
    auto b = [&] { return std::string(1, Zlx2000FrequencyToBandCode(r.Real48(52))); };
    auto group = [&](bool flag) { return std::string(1, ModeClassToStatGroup(r.Text(71), flag)); };
    // 'Y' and 'J' both become 'J', so records written with either letter fall under one key value.
    // Other characters pass unchanged, for example 'N' stays 'N'.
    auto q = [&] {
        const char c = static_cast<char>(r.Byte(169));
        return std::string(1, c == 'Y' ? 'J' : c);
    };
    // True for the selected-QSO format as well, which therefore gets keys 15 and 16 and the longer
    // key 3.
    const bool is2000 = format != TZlxFormat::Is99;
    switch (keyNr) {
    case 1:
        key = d + t;
        break;
    case 2:
        key = home() + d + t;
        break;
    case 3:
        // The 2000 formats read another field, at 281 with width 8, and append d and t. The 99
        // format uses the field at 19 and stops after the band.
        key = is2000 ? r.P(281, 8) + m() + b() + d + t : r.P(19, 6) + m() + b();
        break;
    case 4:
        key = r.P(196, 6) + m() + b() + d + t;
        break;
    case 5:
        key = r.C(272);
        break;
    case 6:
        key = r.P(265, 6) + m() + b() + d + t;
        break;
    case 7:
        key = r.P(255, 2) + m() + b();
        break;
    case 8:
        key = r.P(26, 6) + m() + b();
        break;
    case 9:
        key = r.P(258, 6) + m() + b();
        break;
    case 10:
        key = r.P(203, 2) + m() + b();
        break;
    case 11:
        key = r.P(209, 2) + m() + b();
        break;
    case 12:
        key = r.P(196, 6) + q() + b() + group(true) + d;
        break;
    case 13:
        // Same parts as key 12 with group and band swapped: key 12 walks by band first, this one
        // by mode group first.
        key = r.P(196, 6) + q() + group(true) + b() + d;
        break;
    case 14:
        key = r.P(4, 14) + d;
        break;
    case 15:
        // For Is99 nothing is assigned and key keeps the caller's value.
        if (is2000) key = r.P(281, 8) + q() + b() + group(false) + d;
        break;
    case 16:
        if (is2000) key = r.P(64, 6) + m() + b();
        break;
    case 17:
        if (format == TZlxFormat::Is2000Selected) key = r.P(19, 6) + d + t + home();
        break;
    case 18:
        if (format == TZlxFormat::Is2000Selected) key = d + t + home();
        break;
    case 19:
        if (format == TZlxFormat::Is2000Selected) key = r.P(4, 14) + d + t;
        break;
    default:
        break;
    }
}

} // namespace

// This layout has its own offsets and its own call, mode and band conversions, so it shares no
// code with Zalix293Key. A change to the key rules there does not reach this builder.
void Zalix98QsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 721);
    const std::string d = r.D(51), t = r.T(55);
    auto home = [&] {
        std::string part;
        Zlx98CallPart(r.Text(8), CallPartHome, part);
        return PadStr(part, 14);
    };
    // The braces make a string of exactly two characters, mode class then band code. Parentheses
    // would take the first value as a repeat count.
    auto mb = [&] { return std::string{Zlx98ModeClass(r.Text(82)), Zlx98FrequencyToBandCode(r.Real48(63))}; };
    switch (keyNr) {
    case 1:
        key = d + t;
        break;
    case 2:
        key = home() + d + t;
        break;
    case 3:
        key = r.P(23, 6) + mb();
        break;
    case 4:
        key = r.P(37, 6) + mb();
        break;
    case 5:
        key = r.P(255, 6) + mb() + d + t;
        break;
    case 6:
        key = r.P(262, 2) + mb();
        break;
    case 7:
        key = r.P(330, 2) + mb();
        break;
    case 8:
        // Just the value 1 counts as set. Any other byte, 0 included, gives a space, so the key
        // has one character either way.
        key = r.Byte(703) == 1 ? "1" : " ";
        break;
    case 9:
        key = r.C(216);
        break;
    case 10:
        key = r.P(696, 6) + mb() + d + t;
        break;
    case 11:
        key = r.P(686, 2) + mb();
        break;
    case 12:
        key = r.P(689, 6) + mb();
        break;
    default:
        break;
    }
}

void Zalix99QsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    // The limit agrees with the format tests in Zalix293Key, which assigns nothing for Is99 from
    // 15 on. Number 0 gets through and ends in the default case.
    if (keyNr <= 14) Zalix293Key(record, TZlxFormat::Is99, keyNr, key);
}

void Zalix2000QsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr <= 16) Zalix293Key(record, TZlxFormat::Is2000, keyNr, key);
}

// Needs no limit of its own, because the switch ignores numbers above 19.
void Zalix2000SelectedQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    Zalix293Key(record, TZlxFormat::Is2000Selected, keyNr, key);
}
