// What the entry window does while the operator types, as plain functions on characters and texts:
// the key filter of the entry fields with its conversions, the QSL mark toggled by a double click,
// the counties of a US state for the county completion, and the quick-search text of the lower list
// turned into a key. Texts are Windows-1252 bytes; the slashed zero is byte 216.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char SlashedZeroByte = '\xD8';

// The character set a field's key filter allows.
enum TKeyFilterKind : uint8_t {
    KeyFilterNone,      // every character
    KeyFilterCall,      // ecall
    KeyFilterDate,      // edate
    KeyFilterTime,      // eutcf, eutct
    KeyFilterSwlReport, // ersts in SWL mode (the partner call or "WKD")
    KeyFilterReference, // eloc, eiotanr, edok
    KeyFilterFrequency, // efreq1, efreq2
};

struct TKeyFilterInput {
    TKeyFilterKind Kind = KeyFilterNone;
    bool FilterOn = false;          // the logbook's key filter (project byte 4235)
    bool FieldSlashedZero = false;  // the field shows zeros slashed
    bool SlashedZeroOption = false; // the program's option (the SWL report converts "O" by it)
    size_t TextLength = 0;          // characters in the field before this key
};

// The key as the field takes it: converted, or 0 when it is dropped. beep is set when the operator is
// to hear the information sound (a dropped character, an "O" taken for a zero in the date or SWL
// report).
char FilterEntryKey(const TKeyFilterInput& input, char key, bool& beep);

// A double click on a QSL mark: "J" and "N" swap, an empty mark becomes "J", anything else stays.
std::string ToggledQslMark(const std::string& mark);
// A QSL mark typed into the field that sends the focus on to the next one.
bool QslMarkMovesOn(char key);

// The county names of a state in the county file "QVCTY" (open), sorted; empty for a state of fewer
// than 2 characters or a closed file.
std::vector<std::string> CountiesOfState(const std::string& state);

// Every slashed zero of a call or locator as the digit it stands for.
std::string WithoutSlashedZeros(const std::string& text);

// The quick-search text of the date key completed to "dd.mm.yyyy" by the number of characters typed
// (the current year filled in, two-digit years below 50 in the current century, others in 1900);
// lengths without a rule come back as typed.
std::string LowerListSearchDate(const std::string& typed, int currentYear);
// The key string the lower list searches for: the home call for the call key (5), the 4-character
// date key for the date key (6), otherwise the upper-cased text.
std::string LowerListSearchKey(uint16_t keyNr, const std::string& typed, int currentYear);
